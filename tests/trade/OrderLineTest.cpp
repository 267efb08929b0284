// The order line model: the texts an order kind gives a line, which order
// actions a stock refuses, the cell cycles from every state, the broker
// steps, the order date by the clock, and the cell prompts.
#include "DialogsAsker.h"
#include "OrderFixture.h"
#include "StoreSetUp.h"
#include "chart/ChartSubject.h"
#include "app/Navigator.h"
#include "platform/FileLook.h"
#include "store/KabukaIO.h"

namespace order_test {
namespace {

TEST(OrderKindText, TextsOfEachKind) {
  struct Case {
    uint8_t kind;
    const char *torihiki, *kubun, *baibai, *stop;
  } cases[] = {
      {0x41, "仕掛", "現物", "買", "以下　"},      // cash buy
      {0x00, "決裁", "現物", "売", "以上　"},      // cash sell
      {0x61, "仕掛", "信用", "買", "以上　"},      // margin buy
      {0x60, "仕掛", "信用", "売", "以下　"},      // margin sell
      {0x23, "決裁", "信用", "買埋決裁", "以上　"},  // margin buy close-out
      {0x26, "決裁", "信用", "売埋決裁", "以下　"},  // margin sell close-out (the delivery bit yields)
      {0x24, "決裁", "信用", "品渡", "以下　"},
      {0x28, "決裁", "信用", "品受", "以下　"},
      {0x2D, "決裁", "信用", "品渡", "以上　"},    // delivery before receipt
      {0x43, "仕掛", "現物", "買", "以下　"},      // close-out means nothing for cash
      {0x41 | 0x80 | 0x10, "仕掛", "現物", "買", "以下　"},  // other bits ignored
  };
  for (const auto& c : cases) {
    const OrderKindTexts t = OrderKindText(c.kind);
    EXPECT_EQ(t.torihiki, c.torihiki) << int(c.kind);
    EXPECT_EQ(t.kubun, c.kubun) << int(c.kind);
    EXPECT_EQ(t.baibai, c.baibai) << int(c.kind);
    EXPECT_EQ(t.stop, c.stop) << int(c.kind);
  }
}

TEST(OrderActionKind, KindsAndRefusalsByTheStocksFlags) {
  using A = OrderAction;
  struct Case {
    A action;
    uint8_t torihiki, hoyu;
    int kind;  // -1 refused
    const char *caption, *text;
  } cases[] = {
      {A::GenbutuBuy, 0, 0, 0x41, "", ""},
      {A::GenbutuSell, 0, 1, 0, "", ""},
      {A::GenbutuSell, 6, 6, -1, "売買発注", "現物保有銘柄ではありません"},
      {A::SinyoBuy, 2, 0, 0x61, "", ""},
      {A::SinyoBuy, 4, 0, 0x61, "", ""},
      {A::SinyoBuy, 1, 7, -1, "買発注", "信用銘柄ではありません"},
      {A::SinyoSell, 2, 0, 0x60, "", ""},
      {A::SinyoSell, 4, 0, -1, "売発注", "貸借銘柄ではありません"},
      {A::SinyoSettle, 2, 2, 0x23, "", ""},
      {A::SinyoSettle, 4, 2 | 4, 0x23, "", ""},  // margin sold is settled first
      {A::SinyoSettle, 4, 4, 0x26, "", ""},
      {A::SinyoSettle, 1, 2, -1, "売買発注", "信用銘柄ではありません"},
      {A::SinyoSettle, 2, 1, -1, "売買発注", "貸借取引実施銘柄ではありません"},
  };
  for (const auto& c : cases) {
    uint8_t kind = 0xFF;
    const auto refusal = OrderActionKind(c.action, c.torihiki, c.hoyu, kind);
    if (c.kind < 0) {
      ASSERT_TRUE(refusal) << int(c.action);
      EXPECT_EQ(refusal->caption, c.caption);
      EXPECT_EQ(refusal->text, c.text);
      EXPECT_EQ(kind, 0xFF) << "a refusal sets no kind";
    } else {
      EXPECT_FALSE(refusal) << int(c.action) << " " << int(c.torihiki) << " " << int(c.hoyu);
      EXPECT_EQ(kind, c.kind);
    }
  }
}

TEST(OrderCycleNext, EveryCycleFromEveryState) {
  using namespace ordercol;
  struct Case {
    int col;
    const char* kubun;
    const char* from;
    const char* to;
  } cases[] = {
      {Torihiki, "", "仕掛", "決裁"}, {Torihiki, "", "決裁", "仕掛"}, {Torihiki, "", "", ""},
      {Torihiki, "", "他", "他"},
      {Kubun, "", "信用", "現物"}, {Kubun, "", "現物", "信用"}, {Kubun, "", "", "信用"}, {Kubun, "", "他", "信用"},
      {Baibai, "信用", "買", "売"}, {Baibai, "信用", "売", "品受"}, {Baibai, "信用", "品受", "品渡"},
      {Baibai, "信用", "品渡", "買埋"}, {Baibai, "信用", "買埋", "売埋"}, {Baibai, "信用", "売埋", "買"},
      {Baibai, "信用", "買埋決裁", "買"}, {Baibai, "信用", "", "買"},
      {Baibai, "現物", "買", "売"}, {Baibai, "現物", "売", "買"}, {Baibai, "現物", "品受", "買"},
      {Baibai, "", "売", "買"}, {Baibai, "他", "買", "買"},
      {HattyuKubun, "", "逆指値", "指値"}, {HattyuKubun, "", "指値", "成行"}, {HattyuKubun, "", "成行", ""},
      {HattyuKubun, "", "", "逆指値"}, {HattyuKubun, "", "他", "他"},
      {StopHoukou, "", "以上", "以下"}, {StopHoukou, "", "以下", "成行"}, {StopHoukou, "", "成行", ""},
      {StopHoukou, "", "", "以上"}, {StopHoukou, "", "以上　", "以上　"}, {StopHoukou, "", "以下　", "以下　"},
      {StopHoukou, "", "他", "他"},
      {ordercol::Status, "", "", " ○"}, {ordercol::Status, "", " ○", " △"}, {ordercol::Status, "", "○", " △"},
      {ordercol::Status, "", " △", " ×"}, {ordercol::Status, "", " ×", ""}, {ordercol::Status, "", "他", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OrderCycleNext(c.col, c.from, c.kubun), c.to) << c.col << " [" << c.from << "]";
}

TEST(OrderBrokerNext, StepsThroughTheNamedBrokersAndBack) {
  const std::array<std::string, 8> names = {"A社", "B社", "C社", "D社", "", "", "", ""};
  // Not the top row, broker C in use: A, B, C, D, then the broker in use.
  std::string cell = "A社";
  std::vector<std::string> seen;
  for (int k = 0; k < 5; ++k) seen.push_back(cell = OrderBrokerNext(cell, false, 3, names));
  EXPECT_EQ(seen, (std::vector<std::string>{"B社", "C社", "D社", "C社", "D社"}));
  // An empty cell takes the broker in use, on the top row broker A.
  EXPECT_EQ(OrderBrokerNext("", false, 2, names), "B社");
  EXPECT_EQ(OrderBrokerNext("", true, 2, names), "A社");
  // Brokers G and H are not offered: the empty cell stays empty when A is empty too.
  const std::array<std::string, 8> onlyB = {"", "B社", "", "", "", "", "G社", "H社"};
  EXPECT_EQ(OrderBrokerNext("", false, 7, onlyB), "B社");
  EXPECT_EQ(OrderBrokerNext("B社", false, 7, onlyB), "B社");
  // A text no broker has becomes A; F's name empties the cell.
  EXPECT_EQ(OrderBrokerNext("他社", false, 1, names), "A社");
  const std::array<std::string, 8> six = {"A", "B", "C", "D", "E", "F", "", ""};
  EXPECT_EQ(OrderBrokerNext("F", false, 1, six), "");
  // No broker named at all: empty, and no endless stepping.
  EXPECT_EQ(OrderBrokerNext("X", false, 1, std::array<std::string, 8>{}), "");
}

TEST(OrderDateAt, SixteenHundredMovesToTheNextTradingDay) {
  const int32_t fri = EncodeDay(2024, 6, 28), mon = EncodeDay(2024, 7, 1);
  EXPECT_EQ(OrderDateAt(fri, 15 * 3600 + 59 * 60), fri);
  EXPECT_EQ(OrderDateAt(fri, 16 * 3600), mon);
  // Saturday morning and a holiday Monday (2024-09-16) move on as well.
  EXPECT_EQ(OrderDateAt(EncodeDay(2024, 6, 29), 9 * 3600), mon);
  EXPECT_EQ(OrderDateAt(EncodeDay(2024, 9, 13), 17 * 3600), EncodeDay(2024, 9, 17));
}

TEST_F(OrderTest, ActionsAddLinesForTheCurrentStock) {
  Add(OrderAction::GenbutuBuy);  // no chart: no stop price
  CurMeigaraIndex = 1;           // 5001
  nav::Register(nav::ChartOrderValues, [] { return std::make_pair(1000, 980); });
  Add(OrderAction::SinyoBuy);
  nav::Unregister(nav::ChartOrderValues);
  ASSERT_EQ(OrderLineCount, 2);
  using namespace ordercol;
  EXPECT_EQ(Cell(No, 1), "1");
  EXPECT_EQ(Cell(Name, 1), "銘柄1301");
  EXPECT_EQ(Cell(Code, 1), "1301");
  EXPECT_EQ(Trim(Cell(Kabusu, 1)), "100");
  EXPECT_EQ(Cell(Torihiki, 1), "仕掛");
  EXPECT_EQ(Cell(Kubun, 1), "現物");
  EXPECT_EQ(Cell(Baibai, 1), "買");
  EXPECT_EQ(Cell(Syoken, 1), "証券A");
  EXPECT_EQ(Cell(HattyuDate, 1), "19/09/27");
  EXPECT_EQ(Cell(StopKabuka, 1), "");
  EXPECT_EQ(Cell(StopHoukou, 1), "");
  EXPECT_EQ(Cell(Code, 2), "5001");
  EXPECT_EQ(Cell(Kubun, 2), "信用");
  EXPECT_EQ(Trim(Cell(StopKabuka, 2)), "980");
  EXPECT_EQ(Cell(StopHoukou, 2), "以上　");
  EXPECT_EQ(OrderFileLines().size(), 2u);

  // A refused action adds nothing.
  std::optional<OrderRefusal> refused;
  ChartShows(1301, 301);  // not a margin stock
  ASSERT_TRUE(OrderActionRun(OrderAction::SinyoSell, refused));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text, "貸借銘柄ではありません");
  EXPECT_EQ(OrderLineCount, 2);
}

// A line takes the close of the chart's last bar shown and keeps it as the
// stock's latest close in the master list. A close that cannot be read (the
// store's header or the stock's record) is no stock without a close: no line
// is added and nothing is written, the user told which file and why.
TEST_F(OrderTest, AnActionWhoseCloseCannotBeReadAddsNoLine) {
  CurAshi = AshiType::Day;
  ASSERT_TRUE(KabukaFileSetOpen());
  KabukaHeaderRecordType h{};
  h.LastDate = uint16_t(EncodeDay(2019, 9, 26));
  h.DayRingPos = 1000;
  ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
  BarArrayClear(BarArrayFirst, BarArrayLast);
  for (int32_t i = 1; i <= 1000; ++i) {
    BarArray[i].Date = uint16_t(EncodeDay(2019, 9, 26) - 1000 + i);
    BarArray[i].Open = BarArray[i].High = BarArray[i].Low = BarArray[i].Close = 1250;
    BarArray[i].Volume = 100;
  }
  ASSERT_TRUE(velmora_test::BarBlockPut(1301, 301));
  KabukaFileSetClose();
  BarArrayClear(BarArrayFirst, BarArrayLast);
  const std::string master = velmora_test::DiskBytes(MeigaraListPath());
  const std::string prices = DataFolder + "株日_1.DAY";
  for (const int64_t from : {int64_t(24), (int64_t(300) * 1001 + 2 + 1000) * 24}) {
    SCOPED_TRACE(from == 24 ? "the store's header" : "1301's newest bar");
    ChartShows(1301, 301);
    std::optional<OrderRefusal> refused;
    platform::FailReadsFrom(prices, from);
    const platform::Status st = OrderActionRun(OrderAction::GenbutuBuy, refused);
    platform::FailReadsFrom("", -1);
    EXPECT_FALSE(st);
    EXPECT_NE(st.Text().find("株日_1.DAY"), std::string::npos) << st.Text();
    EXPECT_EQ(OrderLineCount, 0);
    EXPECT_EQ(velmora_test::DiskBytes(MeigaraListPath()), master);
    EXPECT_TRUE(OrderFileLines().empty());
  }
  Add(OrderAction::GenbutuBuy);
  ASSERT_EQ(OrderLineCount, 1);
  EXPECT_EQ(Trim(Cell(ordercol::Jika, 1)), "1,250");
  EXPECT_EQ(MasterRec(1301).Jika, 1250);
}

// An order list that was never read from its file (the read failed) takes no
// new line: it could not be saved, and the line would vanish at the next load.
TEST_F(OrderTest, ActionsRefuseAListThatWasNotLoaded) {
  Add(OrderAction::GenbutuBuy);
  const std::string kept = velmora_test::Slurp(OrderFilePath());
  OrderLoaded = 0;
  OrderGridInit();
  std::optional<OrderRefusal> refused;
  const platform::Status st = OrderActionRun(OrderAction::GenbutuBuy, refused);
  EXPECT_FALSE(st);
  EXPECT_FALSE(refused);
  EXPECT_EQ(OrderLineCount, 0);
  EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), kept);
}

// An order for the current stock is for the stock the chart shows when the
// action runs, wherever the list position stands (other windows move it
// without the chart loading it) and whichever stock the chart showed when
// the window opened. Only that stock's line takes the chart's stop price.
// With no chart showing a stock the action is refused, saying why, and the
// list position is not taken for the current stock.
TEST_F(OrderTest, ActionsGoToTheStockTheChartShowsNow) {
  using namespace ordercol;
  nav::Register(nav::ChartOrderValues, [] { return std::make_pair(1000, 777); });
  CurMeigaraIndex = 1;  // 5001 at the list position, whatever the chart shows
  CurMeigaraCode = 5001;
  const struct {
    int32_t shown;   // the stock the chart shows now
    const char* code;  // the line added ("" none)
    const char* said;  // the refusal names ("" none)
  } rows[] = {
      {1301, "1301", ""},
      {2001, "2001", ""},  // the chart moved on: the next line is for the stock it shows now
      {9001, "9001", ""},  // a stock only the master list holds
      {4321, "", "4321"},  // a stock no list holds
      {0, "", "チャートに銘柄が表示されていない"},
  };
  int lines = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.shown);
    ChartShows(r.shown, r.shown % 1000);
    const std::string before = velmora_test::Slurp(OrderFilePath());
    std::optional<OrderRefusal> refused;
    const platform::Status st = OrderActionRun(OrderAction::GenbutuBuy, refused);
    EXPECT_FALSE(refused);
    if (*r.code) {
      ASSERT_TRUE(st) << st.Text();
      ++lines;
      ASSERT_EQ(OrderLineCount, lines);
      EXPECT_EQ(Cell(Code, lines), r.code);
      EXPECT_EQ(Trim(Cell(StopKabuka, lines)), "777");
      EXPECT_EQ(OrderFileLines().size(), size_t(lines));
    } else {
      ASSERT_FALSE(st);
      EXPECT_NE(st.Text().find(r.said), std::string::npos) << st.Text();
      EXPECT_EQ(OrderLineCount, lines);
      EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), before);
    }
  }
  // a stock handed over by a window that shows it (the trade records'), the
  // chart on another: its line, without the other stock's stop price
  ChartShows(1301, 301);
  store::SubjectHolder handed;
  handed.FillStock(5001, 1);
  std::optional<OrderRefusal> refused;
  ASSERT_TRUE(OrderActionRunFor(OrderAction::SinyoBuy, handed.Subject(), refused));
  ASSERT_FALSE(refused) << refused->text;
  EXPECT_EQ(Cell(Code, lines + 1), "5001");
  EXPECT_EQ(Cell(StopKabuka, lines + 1), "");
  nav::Unregister(nav::ChartOrderValues);
}

// The five actions act on the chart's stock by its own record (its flags
// decide, not those of the stock at the list position); a stock deleted from
// the list since the chart showed it is refused by name, nothing added.
TEST_F(OrderTest, TheFiveActionsTakeTheChartsStocksOwnRecord) {
  CurMeigaraIndex = 3;  // 1301, which takes no margin order and is not margin sold
  CurMeigaraCode = 1301;
  ChartShows(2001, 1);  // loan-eligible margin, held in cash and margin sold
  const OrderAction all[] = {OrderAction::GenbutuBuy, OrderAction::GenbutuSell, OrderAction::SinyoBuy,
                             OrderAction::SinyoSell, OrderAction::SinyoSettle};
  for (OrderAction a : all) {
    std::optional<OrderRefusal> refused;
    ASSERT_TRUE(OrderActionRun(a, refused));
    EXPECT_FALSE(refused) << refused->text;
  }
  ASSERT_EQ(OrderLineCount, 5);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(Cell(ordercol::Code, r), "2001") << r;
  EXPECT_EQ(Cell(ordercol::Baibai, 5), "買埋決裁");
  EXPECT_EQ(OrderFileLines().size(), 5u);
  store::StockDeletedMark(2001);
  std::optional<OrderRefusal> refused;
  const platform::Status st = OrderActionRun(OrderAction::GenbutuBuy, refused);
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find("2001"), std::string::npos) << st.Text();
  EXPECT_EQ(OrderLineCount, 5);
  EXPECT_EQ(OrderFileLines().size(), 5u);
}

// A leg chart's line is for the leg it shows, with its pair's position number
// and the leg's units times its trading unit, taken from the pair's row of
// the list in hand; a row that holds another pair now is refused. The chart
// of both legs and the spread chart alone name no stock.
TEST_F(OrderTest, PairLegsTakeTheLegTheLegChartShows) {
  using namespace ordercol;
  SayaListPath = DataFolder + "鞘注目.TRY";
  SayaListCount = 2;
  SayaListTable[1] = SayaPairRecordType{};
  SayaListTable[1].PairCode = 2001 * 10000 + 9001;
  SayaListTable[1].TamaNo = 24 * 1000 + 7;
  SayaListTable[1].UnitA = 2;
  SayaListTable[1].UnitB = 3;
  SayaListTable[2] = SayaPairRecordType{};
  SayaListTable[2].PairCode = 5001 * 10000 + 1301;
  CurSayaIndex = 2;  // the current pair moved on; the leg chart still shows pair 1's leg B
  ChartKind = ChartKindType::SayaChartB;
  ChartShows(9001, 1, 1);
  std::optional<OrderRefusal> refused;
  ASSERT_TRUE(OrderActionRun(OrderAction::SinyoSell, refused));  // 9001: loan-eligible in the master list
  ASSERT_FALSE(refused) << refused->text;
  EXPECT_EQ(Trim(Cell(SayaNo, 1)), "24-007");
  EXPECT_EQ(Cell(Code, 1), "9001");
  EXPECT_EQ(Cell(Name, 1), "銘柄9001");
  EXPECT_EQ(Trim(Cell(Kabusu, 1)), "3,000");
  EXPECT_EQ(CurMeigaraCode, 9001);
  // leg B of a swapped pair is its first code: the units stay with the code
  SayaListTable[1].Flags = 1;
  ChartKind = ChartKindType::SayaChartB;
  ChartShows(2001, 1, 1);
  ASSERT_TRUE(OrderActionRun(OrderAction::GenbutuBuy, refused));
  EXPECT_EQ(Cell(Code, 2), "2001");
  EXPECT_EQ(Trim(Cell(Kabusu, 2)), "200");
  EXPECT_EQ(Trim(Cell(SayaNo, 2)), "24-007");

  const std::string before = velmora_test::Slurp(OrderFilePath());
  // the pair's row holds another pair now (the list sorted under the chart)
  std::swap(SayaListTable[1], SayaListTable[2]);
  ASSERT_FALSE(OrderActionRun(OrderAction::GenbutuBuy, refused));
  std::swap(SayaListTable[1], SayaListTable[2]);
  const struct {
    ChartKindType kind;
    int32_t shown;
  } none[] = {{ChartKindType::SayaChartAB, 9001}, {ChartKindType::Saya, 0}};
  for (const auto& n : none) {
    ChartKind = n.kind;
    ChartShows(n.shown, 1, n.shown ? 1 : 0);
    const platform::Status st = OrderActionRun(OrderAction::GenbutuBuy, refused);
    EXPECT_FALSE(st);
    EXPECT_EQ(st.Message(), "銘柄Ａ・Bの個別チャートを開いてください");
  }
  EXPECT_EQ(OrderLineCount, 2);
  EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), before);
  ChartKind = ChartKindType::None;
}

// Letters or numbers too large in a price or share cell are refused with the
// cell's range; the cell keeps its value.
TEST_F(OrderTest, PriceAndShareCellsRefuseWhatIsNoNumberInRange) {
  using namespace ordercol;
  Add(OrderAction::GenbutuBuy);
  velmora_test::ScriptedDialogs dlg;
  OrderClickOutcome out;
  dlg.Input("1,250");
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), HattyuKabuka, 1, 1, out));
  ASSERT_EQ(Cell(HattyuKabuka, 1), "1250");
  const struct {
    int col;
    const char* typed;
    const char* range;
  } cases[] = {
      {HattyuKabuka, "xyz", "発注株価は 0～9,999,999 の範囲"},
      {HattyuKabuka, "99999999999", "発注株価は 0～9,999,999 の範囲"},
      {StopKabuka, "abc", "ＳＴＯＰ株価は 0～9,999,999 の範囲"},
      {Kabusu, "9999999999", "株数は 0～999,999,999 の範囲"},
  };
  for (const auto& c : cases) {
    const std::string before = Cell(c.col, 1);
    dlg.Input(c.typed);
    const platform::Status st = OrderGridMouseUp(velmora_test::TestAsker(), c.col, 1, 1, out);
    ASSERT_FALSE(st) << c.typed;
    EXPECT_NE(st.Text().find(c.range), std::string::npos) << st.Text();
    EXPECT_EQ(Cell(c.col, 1), before) << c.typed;
  }
}

// Clicks with scripted answers: prompts, the market value, the cycles and
// what a click that cannot convert leaves.
TEST_F(OrderTest, CellClicksPromptAndCycle) {
  using namespace ordercol;
  Add(OrderAction::GenbutuBuy);
  velmora_test::ScriptedDialogs dlg;
  OrderClickOutcome out;
  dlg.Input("1,250");
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), Jika, 1, 1, out));
  EXPECT_TRUE(out.saved);
  EXPECT_EQ(Cell(Jika, 1), "1250");
  EXPECT_EQ(Trim(Cell(JikaSogaku, 1)), "125,000");
  dlg.Input("２００");  // full-width digits
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), Kabusu, 1, 1, out));
  EXPECT_EQ(Cell(Kabusu, 1), "200");
  EXPECT_EQ(Trim(Cell(JikaSogaku, 1)), "250,000");
  dlg.Input("");  // an emptied price empties the value too
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), Jika, 1, 1, out));
  EXPECT_EQ(Cell(Jika, 1), "");
  EXPECT_EQ(Cell(JikaSogaku, 1), "");
  // Shares with no price: the conversion fails, the shares keep the answer, nothing is saved.
  dlg.Input("300");
  const platform::Status st = OrderGridMouseUp(velmora_test::TestAsker(), Kabusu, 1, 1, out);
  EXPECT_FALSE(st);
  EXPECT_FALSE(out.saved);
  EXPECT_EQ(Cell(Kabusu, 1), "300");
  EXPECT_EQ(Trim(OrderFileFields(OrderFileLines()[0])[Kabusu - 1]), "200");

  dlg.Input("1,111");
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), StopKabuka, 1, 1, out));
  EXPECT_EQ(Cell(StopKabuka, 1), "1111");
  const std::string ordered = Cell(HattyuKabuka, 1);
  dlg.Input("abc");  // not a number: refused, the cell keeps its price
  EXPECT_FALSE(OrderGridMouseUp(velmora_test::TestAsker(), HattyuKabuka, 1, 1, out));
  EXPECT_EQ(Cell(HattyuKabuka, 1), ordered);

  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), Kubun, 1, 1, out));
  EXPECT_EQ(Cell(Kubun, 1), "信用");
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), ordercol::Status, 1, 1, out));
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), ordercol::Status, 1, 1, out));
  EXPECT_EQ(Cell(ordercol::Status, 1), " △");
  EXPECT_EQ(OrderNote1, "「△」の行の銘柄発注は集計に含まれません。");
  EXPECT_EQ(OrderNote2, "");

  dlg.Input("0105");
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), HattyuDate, 1, 1, out));
  EXPECT_EQ(Cell(HattyuDate, 1), "19/01/05");
  // a date that cannot be read or does not exist is refused by name; the cell keeps its date
  for (const char* bad : {"何", "25/02/30", "0230", "26/13/45"}) {
    dlg.Input(bad);
    const platform::Status st = OrderGridMouseUp(velmora_test::TestAsker(), HattyuDate, 1, 1, out);
    ASSERT_FALSE(st) << bad;
    EXPECT_NE(std::string::npos, st.Text().find(std::string("「") + bad + "」は受け付けられません")) << st.Text();
    EXPECT_EQ(Cell(HattyuDate, 1), "19/01/05");
  }
  dlg.Input("");
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), HattyuDate, 1, 1, out));
  EXPECT_EQ(Cell(HattyuDate, 1), "");

  // The stock's cells ask for the chart, saving nothing.
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), Name, 1, 1, out));
  EXPECT_TRUE(out.openChart);
  EXPECT_EQ(out.chartCode, 1301);
  EXPECT_FALSE(out.saved);
}

TEST_F(OrderTest, StatusAndStopDirectionOnlyOnStockLines) {
  using namespace ordercol;
  Add(OrderAction::GenbutuBuy);
  OrderClickOutcome out;
  for (const char* code : {"1000", "9999"}) {
    OrderGrid.Set(Code, 1, code);
    ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), ordercol::Status, 1, 1, out));
    ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), StopHoukou, 1, 1, out));
    EXPECT_EQ(Cell(ordercol::Status, 1), "") << code;
    EXPECT_EQ(Cell(StopHoukou, 1), "") << code;
  }
  OrderGrid.Set(Code, 1, "");
  EXPECT_FALSE(OrderGridMouseUp(velmora_test::TestAsker(), ordercol::Status, 1, 1, out));
}

TEST_F(OrderTest, BrokerCellStepsOnALineOffTheTopRow) {
  using namespace ordercol;
  Add(OrderAction::GenbutuBuy);
  Add(OrderAction::GenbutuBuy);
  CurSyokenNo = 2;
  OrderGrid.Set(Syoken, 2, "証券A");
  OrderClickOutcome out;
  std::vector<std::string> seen;
  for (int k = 0; k < 5; ++k) {
    ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), Syoken, 2, 1, out));
    seen.push_back(Cell(Syoken, 2));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"証券B", "証券C", "証券D", "証券B", "証券C"}));
}

}  // namespace
}  // namespace order_test
