// Corrections in the price grid: single values written to their records, the
// split factor carried into the week and the month, and corrections made in
// the split-adjusted display.
#include <gtest/gtest.h>

#include <filesystem>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "DialogsAsker.h"
#include "ScriptedDialogs.h"
#include "TableFixture.h"
#include "TempDir.h"
#include "chart/ChartQuote.h"
#include "platform/Journal.h"
#include "prices/KabukaAd.h"

using namespace prices_test;

namespace {

// The answer of a stock change that must not fail.
bool StockChangeWent(const platform::Result<bool>& r) {
  EXPECT_TRUE(r.Ok()) << r.status().Text();
  return r.Ok() && r.Value();
}

class PriceCorrectionTest : public TableStoreTest {
 protected:
  const int32_t last = Day(2023, 10, 27);  // a Friday
  Series days;
  KabukaGridType g;

  void SetUp() override {
    TableStoreTest::SetUp();
    ListTitle = "活動銘柄";
    days = DailySeries(last);
  }
  void Open(AshiType ashi = AshiType::Day) {
    MakeStore(1301, 2, days, {{1001, 1, "日経平均"}});
    Load(ashi);
    KabukaGridFill(g);
    KabukaCrrctnAllowed = 1;
  }
  int32_t BarOf(int32_t date) const {
    for (int32_t i = 1; i <= 1000; ++i)
      if (days[size_t(i)].Date == date) return i;
    return 0;
  }
  // Clicks the cell of bar b in column col, answering the prompt with `answer`.
  void Click(int32_t col, int32_t b, const std::string& answer, velmora_test::ScriptedDialogs& d) {
    d.Input(answer);
    EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, col, KabukaGridBarRow(b)).Ok());
  }
};

void ExpectBar(const KabukaBarRecordType& got, const KabukaBarRecordType& want) {
  EXPECT_EQ(got.Date, want.Date);
  EXPECT_EQ(got.Open, want.Open);
  EXPECT_EQ(got.High, want.High);
  EXPECT_EQ(got.Low, want.Low);
  EXPECT_EQ(got.Close, want.Close);
  EXPECT_FLOAT_EQ(got.Volume, want.Volume);
  EXPECT_EQ(got.SplitFactor, want.SplitFactor);
}

// The period bar of days from..to (inclusive) with a split of ratio q on day s,
// worked out the plain way.
KabukaBarRecordType Naive(const Series& days, int32_t from, int32_t to, int32_t s, double q, int16_t factor,
                          int32_t date) {
  const bool quiet = days[size_t(s)].Volume == 0;
  auto before = [&](int32_t j) { return j < s || (j == s && quiet); };
  auto price = [&](int32_t j, int32_t v) { return before(j) ? static_cast<int32_t>(v / q) : v; };
  KabukaBarRecordType w{};
  w.Date = static_cast<uint16_t>(date);
  w.SplitFactor = factor;
  w.Open = price(from, days[size_t(from)].Open);
  w.High = 0;
  w.Low = INT32_MAX;
  for (int32_t j = from; j <= to; ++j) {
    w.High = std::max(w.High, price(j, days[size_t(j)].High));
    w.Low = std::min(w.Low, price(j, days[size_t(j)].Low));
    w.Volume += j < s ? static_cast<float>(q * days[size_t(j)].Volume) : days[size_t(j)].Volume;
  }
  w.Close = price(to, days[size_t(to)].Close);
  return w;
}

TEST_F(PriceCorrectionTest, SplitCarriedIntoWeekAndMonthEqualsAPlainRecomputation) {
  struct Case {
    const char* what;
    int32_t splitDay;
    bool quiet;  // no trades on the split day
  };
  const Case cases[] = {
      {"Wednesday split", Day(2023, 10, 25), false},
      {"split on the week's first day, traded", Day(2023, 10, 23), false},
      {"split on the week's first day, no trades", Day(2023, 10, 23), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    days = DailySeries(last);
    const int32_t s = BarOf(c.splitDay);
    if (c.quiet) days[size_t(s)].Volume = 0;
    Open();
    velmora_test::ScriptedDialogs d;
    Click(8, s, "2", d);
    EXPECT_EQ(g.Cell(8, KabukaGridBarRow(s)), " 2.000");  // as the fill writes a factor

    KabukaBarRecordType day = days[size_t(s)];
    day.SplitFactor = 2000;
    ExpectBar(Stored(1, 1301, 2, s), day);
    ExpectBar(Stored(1, 1301, 2, s - 1), days[size_t(s - 1)]);

    const int32_t mon = BarOf(Day(2023, 10, 23)), fri = BarOf(Day(2023, 10, 27));
    ExpectBar(Stored(2, 1301, 2, 1000), Naive(days, mon, fri, s, 2.0, 2000, fri == 0 ? 0 : last));
    const int32_t firstOfMonth = BarOf(Day(2023, 10, 2));
    ExpectBar(Stored(3, 1301, 2, 1000), Naive(days, firstOfMonth, fri, s, 2.0, 2000, Day(2023, 10, 31)));
    // The week before is untouched.
    ExpectBar(Stored(2, 1301, 2, 999), PeriodSeries(days, true)[999]);
    // The daily bars are back in the array.
    EXPECT_EQ(CurAshi, AshiType::Day);
    EXPECT_EQ(BarArray[1000].Date, last);
    EXPECT_EQ(BarArray[s].SplitFactor, 2000);
  }
}

// A split whose writes cannot all be made leaves the day, the week and the
// month as they were, and the grid shows the stored bars.
TEST_F(PriceCorrectionTest, SplitCarryIsStoredWholeOrNotAtAll) {
  Open();
  const int32_t s = BarOf(Day(2023, 10, 25));
  const KabukaBarRecordType week = Stored(2, 1301, 2, 1000), month = Stored(3, 1301, 2, 1000);
  platform::FailNextCommitApplyAfter(30);
  {
    velmora_test::ScriptedDialogs d;
    d.Input("2");
    EXPECT_FALSE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 8, KabukaGridBarRow(s)).Ok());
  }
  platform::ResetJournalState();
  ExpectBar(Stored(1, 1301, 2, s), days[size_t(s)]);
  ExpectBar(Stored(2, 1301, 2, 1000), week);
  ExpectBar(Stored(3, 1301, 2, 1000), month);
  EXPECT_EQ(CurAshi, AshiType::Day);
  EXPECT_EQ(BarArray[s].SplitFactor, 0);
}

// The split's writes fail, and so does the reload of the daily bars that
// follows while the error unwinds: the first error still reaches the caller,
// the second is reported, and the program goes on.
TEST_F(PriceCorrectionTest, AFailingReloadAfterAFailedSplitIsReported) {
  Open();
  {
    platform::RecordFile f(24);  // the stock's last daily records are missing
    ASSERT_TRUE(f.OpenOrCreate(df + "株日_1.DAY"));
    ASSERT_TRUE(f.Truncate(int64_t(2) * 1001 + 2 - 5));
  }
  const int32_t s = BarOf(Day(2023, 10, 25));
  platform::FailNextJournalWriteAfter(0);
  platform::FailNextCommitApplyAfter(0);
  velmora_test::ScriptedDialogs d;
  d.Input("2");
  EXPECT_FALSE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 8, KabukaGridBarRow(s)).Ok());
  platform::ResetJournalState();
  EXPECT_EQ(d.Shown().size(), 2u);  // the prompt and the reload's warning
  EXPECT_EQ(CurAshi, AshiType::Day);
  ExpectBar(Stored(1, 1301, 2, s), days[size_t(s)]);
}

TEST_F(PriceCorrectionTest, SplitAnswers) {
  struct Case {
    const char* answer;
    int16_t stored;
  };
  const Case cases[] = {{"2", 2000}, {"1.5", 1500}, {"32", 32000}, {"32.5", -32}, {"50", -50}, {"1", 1000}};
  Open();
  const int32_t s = BarOf(Day(2023, 10, 25));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    velmora_test::ScriptedDialogs d;
    Click(8, s, c.answer, d);
    EXPECT_EQ(Stored(1, 1301, 2, s).SplitFactor, c.stored);
    EXPECT_EQ(Stored(2, 1301, 2, 1000).SplitFactor, c.stored);
  }
  {
    velmora_test::ScriptedDialogs d;  // an empty answer changes nothing
    Click(8, s, "", d);
    EXPECT_EQ(Stored(1, 1301, 2, s).SplitFactor, 1000);
  }
  // Not a number, negative, or beyond the field: refused with a message.
  for (const char* bad : {"abc", "-2", "40000"}) {
    velmora_test::ScriptedDialogs d;
    const int16_t before = Stored(1, 1301, 2, s).SplitFactor;
    Click(8, s, bad, d);
    EXPECT_EQ(Stored(1, 1301, 2, s).SplitFactor, before) << bad;
    EXPECT_TRUE(d.Saw(std::string("「") + bad + "」は受け付けられません。")) << bad;
  }
}

TEST_F(PriceCorrectionTest, RefusedCorrectionsChangeNothing) {
  Open();
  const int32_t b = 990;
  const KabukaBarRecordType before = Stored(1, 1301, 2, b);
  {
    velmora_test::ScriptedDialogs d;
    Click(2, b, std::to_string(before.Low - 1), d);
    EXPECT_TRUE(d.Saw("始値が安値より低いです。"));
    Click(3, b, std::to_string(before.Low - 1), d);
    EXPECT_TRUE(d.Saw("高値が安値より低いです。"));
    Click(5, b, std::to_string(before.Low - 1), d);
    EXPECT_TRUE(d.Saw("終値が安値より低いです。"));
    Click(2, b, "x12", d);
    EXPECT_TRUE(d.Saw("「x12」は受け付けられません。"));
    Click(1, b, "not a date", d);
    EXPECT_TRUE(d.Saw("「not a date」は受け付けられません。"));
  }
  ExpectBar(Stored(1, 1301, 2, b), before);
  ExpectBar(BarArray[b], before);

  SplitAdjustOff = 0;  // the split-adjusted display
  {
    velmora_test::ScriptedDialogs d;
    EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 8, KabukaGridBarRow(b)).Ok());
    EXPECT_TRUE(d.Saw("株価平滑表示を解除（Ｆ７）して下さい。"));
  }
  SplitAdjustOff = 1;
  Load(AshiType::Week);
  KabukaGridFill(g);
  {
    velmora_test::ScriptedDialogs d;
    EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 8, 3).Ok());
    EXPECT_TRUE(d.Saw("日足株価で記録して下さい。"));
  }
  // Nothing happens without the permit, on the bar numbers and on the trailing row.
  KabukaCrrctnAllowed = 0;
  EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 2, 3).Ok());
  KabukaCrrctnAllowed = 1;
  EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 0, 3).Ok());
  EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 2, 1001).Ok());
  ExpectBar(Stored(1, 1301, 2, b), before);
}

// A correction that the record cannot hold (a price above the low by more
// than the record's cap, a volume beyond single precision, a price beyond 32
// bits) is refused with a message: the file, the bar, the grid and the
// anomaly report stay as they were.
TEST_F(PriceCorrectionTest, CorrectionsTheRecordCannotHoldAreRefused) {
  Open();
  const int32_t b = 990;
  const std::string file = DataFolder + KabukaFileName(AshiType::Day, 1);
  const std::string bytes = velmora_test::Slurp(file);
  const KabukaBarRecordType bar = BarArray[b];
  const struct {
    int32_t col;
    std::string answer;
  } cases[] = {
      {5, "2147483647"},                                    // the close of the report
      {3, std::to_string(bar.Low + 327671)},                // one yen above the cap
      {2, "2,000,000"},
      {4, "-2000000"},                                      // a low that takes the high beyond the cap
      {5, "99999999999"},                                   // beyond 32 bits
      {7, "1e300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string cell = g.Cell(c.col, KabukaGridBarRow(b));
    velmora_test::ScriptedDialogs d;
    Click(c.col, b, c.answer, d);
    EXPECT_TRUE(d.Saw("記録できない値です。修正しませんでした。") || d.Saw("は受け付けられません。"));
    EXPECT_EQ(g.Cell(c.col, KabukaGridBarRow(b)), cell);
    ExpectBar(BarArray[b], bar);
  }
  EXPECT_TRUE(velmora_test::Slurp(file) == bytes);
  EXPECT_FALSE(platform::DirectoryExists(DataFolder + "株価ＩＲＥＧ"));
  // The largest difference the record holds is still taken.
  velmora_test::ScriptedDialogs d;
  Click(3, b, std::to_string(bar.Low + 327670), d);
  EXPECT_EQ(Stored(1, 1301, 2, b).High, bar.Low + 327670);
}

// Numbers typed through an input method come full-width.
TEST_F(PriceCorrectionTest, FullWidthDigitsAreNumbers) {
  Open();
  const int32_t b = 990;
  KabukaBarRecordType want = days[size_t(b)];
  velmora_test::ScriptedDialogs d;
  Click(3, b, "１，９７０", d);
  want.High = 1970;
  Click(5, b, " １０２５ ", d);
  want.Close = 1025;
  Click(7, b, "４３２１．５", d);
  want.Volume = 4321.5f;
  EXPECT_FALSE(d.Saw("は受け付けられません"));
  ExpectBar(Stored(1, 1301, 2, b), want);
  EXPECT_EQ(g.Cell(5, KabukaGridBarRow(b)), "    1,025");  // as the fill writes a price
}

TEST_F(PriceCorrectionTest, ValueCorrectionsWriteTheirBarsRecord) {
  Open();
  const int32_t b = 990;
  KabukaBarRecordType want = days[size_t(b)];
  velmora_test::ScriptedDialogs d;
  Click(4, b, "1", d);  // the low is never refused
  want.Low = 1;
  Click(3, b, "2,000", d);
  want.High = 2000;
  Click(7, b, "4321", d);
  want.Volume = 4321;
  Click(1, b, "23/10/10", d);
  want.Date = static_cast<uint16_t>(Day(2023, 10, 10));
  ExpectBar(Stored(1, 1301, 2, b), want);
  EXPECT_EQ(g.Cell(1, KabukaGridBarRow(b)), "23/10/10");
  EXPECT_EQ(g.Cell(3, KabukaGridBarRow(b)), "    2,000");
  // Its neighbours are untouched.
  ExpectBar(Stored(1, 1301, 2, b + 1), days[size_t(b + 1)]);
  ExpectBar(Stored(1, 1301, 2, b - 1), days[size_t(b - 1)]);
}

TEST_F(PriceCorrectionTest, CorrectionInTheSplitAdjustedDisplayStoresTheRawPrice) {
  const int32_t split = 900;
  for (int32_t i = 1; i < split; ++i) {  // raw prices before a 2-for-1 split
    KabukaBarRecordType& x = days[size_t(i)];
    x.Open *= 2, x.High *= 2, x.Low *= 2, x.Close *= 2;
  }
  days[size_t(split)].SplitFactor = 2000;
  KabukaBarRecordType& odd = days[801];  // halved and doubled again it would lose a yen
  odd.Close = odd.High = odd.High + 1;
  MakeStore(1301, 2, days);
  SplitAdjustOff = 0;
  Load(AshiType::Day);
  ASSERT_EQ(BarArray[800].Close, days[800].Close / 2);
  ASSERT_EQ(BarArray[split].SplitFactor, 1000);
  KabukaGridFill(g);
  KabukaCrrctnAllowed = 1;
  velmora_test::ScriptedDialogs d;
  Click(5, 800, std::to_string(days[800].Close / 2 + 10), d);
  Click(7, 800, "3000", d);
  Click(5, split, "1234", d);
  EXPECT_EQ(Stored(1, 1301, 2, 800).Close, days[800].Close + 20);
  EXPECT_EQ(Stored(1, 1301, 2, 800).Volume, 1500);
  EXPECT_EQ(Stored(1, 1301, 2, 800).Open, days[800].Open);
  EXPECT_EQ(Stored(1, 1301, 2, split).Close, 1234);
  EXPECT_EQ(Stored(1, 1301, 2, split).SplitFactor, 2000);  // the split stays recorded

  Load(AshiType::Day);  // adjusted once
  EXPECT_EQ(BarArray[800].Close, days[800].Close / 2 + 10);
  EXPECT_EQ(BarArray[800].Volume, 3000);
  EXPECT_EQ(BarArray[split].Close, 1234);

  // Cancelled prompts, and an adjusted price answered as it was, write nothing.
  KabukaGridFill(g);
  for (int32_t col : {1, 2, 5, 7}) {
    d.InputCancel();
    EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, col, KabukaGridBarRow(801)).Ok());
  }
  Click(5, 801, std::to_string(BarArray[801].Close), d);
  ExpectBar(Stored(1, 1301, 2, 801), days[801]);
}

// F7 flips the switch for the next load but leaves the bars as they were
// loaded: corrections go by what the array holds.
TEST_F(PriceCorrectionTest, CorrectionsAfterTheSplitSwitchGoByHowTheBarsWereLoaded) {
  const int32_t split = 900;
  for (int32_t i = 1; i < split; ++i) {
    KabukaBarRecordType& x = days[size_t(i)];
    x.Open *= 2, x.High *= 2, x.Low *= 2, x.Close *= 2;
  }
  days[size_t(split)].SplitFactor = 2000;
  MakeStore(1301, 2, days);
  KabukaCrrctnAllowed = 1;

  // Loaded adjusted, then switched to raw.
  SplitAdjustOff = 0;
  Load(AshiType::Day);
  KabukaGridFill(g);
  KabukaGridSplitSwitch(g);
  ASSERT_EQ(SplitAdjustOff, 1);
  velmora_test::ScriptedDialogs d;
  Click(1, 800, DateToYmdPad(days[800].Date), d);
  Click(5, 800, std::to_string(days[800].Close / 2 + 10), d);
  Click(7, 800, "3000", d);
  Click(5, split, "1234", d);
  KabukaBarRecordType want = days[800];
  want.Close = days[800].Close + 20;
  want.Volume = 1500;
  ExpectBar(Stored(1, 1301, 2, 800), want);
  EXPECT_EQ(Stored(1, 1301, 2, split).SplitFactor, 2000);
  EXPECT_EQ(Stored(1, 1301, 2, split).Close, 1234);
  // A split correction would store the adjusted series: refused.
  EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 8, KabukaGridBarRow(split)).Ok());
  EXPECT_TRUE(d.Saw("チャートで株価を読み直してから訂正して下さい。"));
  EXPECT_EQ(Stored(1, 1301, 2, split).SplitFactor, 2000);
  ExpectBar(Stored(1, 1301, 2, 700), days[700]);

  // Loaded raw, then switched to adjusted: the answers are raw prices.
  SplitAdjustOff = 1;
  Load(AshiType::Day);
  KabukaGridFill(g);
  KabukaGridSplitSwitch(g);
  ASSERT_EQ(SplitAdjustOff, 0);
  Click(5, 700, std::to_string(days[700].Close), d);  // as it was: written unchanged
  Click(2, 700, std::to_string(days[700].Low + 4), d);
  EXPECT_EQ(Stored(1, 1301, 2, 700).Close, days[700].Close);
  EXPECT_EQ(Stored(1, 1301, 2, 700).Open, days[700].Low + 4);
}

// The enlarged view steps to another stock and loads its bars; the grid still
// shows the first one. Edits and the delete would land on the other stock.
TEST_F(PriceCorrectionTest, NoEditsWhileTheBarsAreAnotherStocksThanTheGridShows) {
  MakeStore(1301, 2, days, {{1332, 3, "白浜"}});
  Series other = DailySeries(last);
  for (size_t i = 1; i < other.size(); ++i) other[i].Close += 3;
  StoreRing(1, 1332, 3, other);
  Load(AshiType::Day);
  KabukaGridFill(g);
  KabukaCrrctnAllowed = 1;
  ASSERT_TRUE(StockChangeWent(KakudaiMeigaraStep(1, nullptr)));
  ASSERT_EQ(CurMeigaraCode, 1332);

  velmora_test::ScriptedDialogs d;  // refused before any prompt
  EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 5, KabukaGridBarRow(990)).Ok());
  EXPECT_TRUE(d.Saw("株価表を開き直して下さい。"));
  velmora_test::DialogsAsker asker;
  EXPECT_TRUE(KabukaGridDelete(g, asker));
  ExpectBar(Stored(1, 1332, 3, 990), other[990]);
  ExpectBar(Stored(1, 1332, 3, 1000), other[1000]);
  ExpectBar(Stored(1, 1301, 2, 990), days[990]);

  // Filled again for the stock now loaded, the grid takes edits for it.
  KabukaGridFill(g);
  Click(5, 990, std::to_string(other[990].Close + 1), d);
  EXPECT_EQ(Stored(1, 1332, 3, 990).Close, other[990].Close + 1);
}

// Every write of the grid goes to the stock whose bars it shows, wherever the
// list position or the current code stand; none is made while the bars are
// of another kind than the grid shows, or once the stock shown has left the
// master list.
TEST_F(PriceCorrectionTest, EveryWriterActsOnTheStockShownOrRefuses) {
  Series index = DailySeries(last);
  for (size_t i = 1; i < index.size(); ++i) {
    index[i].Open += 28000;
    index[i].High += 28000;
    index[i].Low += 28000;
    index[i].Close += 28000;
  }
  struct Case {
    const char* what;
    int col;              // 0: the delete command
    const char* answer;   // of an edit that is made
    const char* refusal;  // nullptr: the edit is made, on 1301
  };
  const Case cases[] = {
      {"close, position on 1001", 5, "1500", nullptr},
      {"split, position on 1001", 8, "2", nullptr},
      {"close, 1301 deleted from the list since", 5, "1500",
       "銘柄コード 1301 は、この画面を開いた後で銘柄リストから削除されました。"},
      {"delete, 1301 deleted from the list since", 0, "", "銘柄コード 1301 は、この画面を開いた後で"},
      {"close, weekly bars loaded since", 5, "1500", "株価表を開き直して下さい。"},
      {"close, position outside the list", 5, "1500", nullptr},
      {"split, current code another stock's", 8, "2", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    days = DailySeries(last);
    g.Shown.Clear();  // the table opened anew for each case
    Open();
    StoreRing(1, 1001, 1, index);
    const std::string what = c.what;
    ASSERT_EQ(MeigaraList[2].Code, 1301);
    if (what.find("position on 1001") != std::string::npos) {
      CurMeigaraIndex = 1;  // moved to 1001 without the chart loading it, as a list window could
      CurMeigaraCode = 1001;
      CurMeigaraSlot = 1;
      KabukaGridFill(g);  // the table opened afterwards: 1301's bars
      EXPECT_NE(g.Caption.find("1301  潮見"), std::string::npos) << g.Caption;
    } else if (what.find("weekly") != std::string::npos) {
      Load(AshiType::Week);
      CurAshi = AshiType::Day;
    } else if (what.find("deleted") != std::string::npos) {
      store::StockDeletedMark(1301);  // as the list window's deletion marks it
    } else if (what.find("outside") != std::string::npos) {
      CurMeigaraIndex = MeigaraNotFound;
      KabukaGridFill(g);
    } else {
      CurMeigaraCode = 1001;  // only the code moved: the list position is 1301's
      CurMeigaraSlot = 1;
    }
    velmora_test::ScriptedDialogs d;  // a refusal comes before any prompt
    if (c.col == 0) {
      velmora_test::DialogsAsker asker;
      EXPECT_TRUE(KabukaGridDelete(g, asker));
    } else if (c.refusal) {
      EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, c.col, KabukaGridBarRow(1000)).Ok());
    } else {
      Click(c.col, 1000, c.answer, d);
    }
    if (c.refusal) {
      EXPECT_TRUE(d.Saw(c.refusal));
      ExpectBar(Stored(1, 1301, 2, 1000), days[1000]);
      ExpectBar(Stored(2, 1301, 2, 1000), PeriodSeries(days, true)[1000]);
    } else if (c.col == 5) {
      EXPECT_EQ(Stored(1, 1301, 2, 1000).Close, 1500);
    } else {
      EXPECT_EQ(Stored(1, 1301, 2, 1000).SplitFactor, 2000);
      EXPECT_EQ(Stored(2, 1301, 2, 1000).SplitFactor, 2000);  // the week of 1301
      EXPECT_EQ(Stored(3, 1301, 2, 1000).SplitFactor, 2000);
      EXPECT_EQ(BarArray.Owner.Code, 1301);  // 1301's daily bars back in hand
    }
    // Nothing ever lands on the index.
    ExpectBar(Stored(1, 1001, 1, 1000), index[1000]);
    EXPECT_EQ(Stored(2, 1001, 1, 1000).Date, 0);
    EXPECT_EQ(Stored(3, 1001, 1, 1000).Date, 0);
  }
}

// The margin columns write their row whole: the table must be the shown
// stock's own, as the chart loads it with the weekly bars of each stock.
TEST_F(PriceCorrectionTest, MarginBalancesOfAnotherStockAreNotWritten) {
  Open(AshiType::Week);
  platform::RecordFile f(12);
  ASSERT_TRUE(f.OpenOrCreate(df + "信週_1.WEK"));
  f.Close();
  ASSERT_TRUE(SinyouZanLoad(1001, 1, 1000, 1000));  // another stock's balances in hand
  KabukaGridFill(g);
  const std::string before = velmora_test::Slurp(df + "信週_1.WEK");
  {
    velmora_test::ScriptedDialogs d;  // refused before the prompt
    EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 13, KabukaGridBarRow(1000)).Ok());
    EXPECT_TRUE(d.Saw("信用残の表が表示中の銘柄のものではありません。"));
  }
  EXPECT_EQ(velmora_test::Slurp(df + "信週_1.WEK"), before);

  ASSERT_TRUE(SinyouZanLoad(1301, 2, 1000, 1000));
  velmora_test::ScriptedDialogs d;
  Click(13, 1000, "5000", d);
  ASSERT_TRUE(f.OpenRead(df + "信週_1.WEK"));
  SinyouZanRecordType z{};
  ASSERT_TRUE(velmora_test::ReadRecord(f, int64_t(2 - 1) * 1001 + 2 + (weekPos + 1000 - 1) % 1000 + 1, &z));
  EXPECT_EQ(z.KaiZan, 5000);
  f.Close();
}

// F6 sorts the bars by date. Bars already in date order stay where they
// were loaded; an empty bar between dated ones moves to the front and shifts
// the older bars off their records, so corrections are refused until a load.
TEST_F(PriceCorrectionTest, CorrectionsAfterTheRowOrderFlipWriteOnlyBarsStillAtTheirRecords) {
  Open();
  KabukaGridReverse(g);
  velmora_test::ScriptedDialogs d;
  Click(5, 990, std::to_string(days[990].Close + 1), d);
  EXPECT_EQ(Stored(1, 1301, 2, 990).Close, days[990].Close + 1);

  days = DailySeries(last);
  days[500] = KabukaBarRecordType{};
  Open();
  KabukaGridReverse(g);
  ASSERT_EQ(BarArray[1].Date, 0);
  EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 5, KabukaGridBarRow(400)).Ok());
  EXPECT_TRUE(d.Saw("株価の並びを変えたため、修正できません。"));
  ExpectBar(Stored(1, 1301, 2, 400), days[400]);
  ExpectBar(Stored(1, 1301, 2, 401), days[401]);
  Load(AshiType::Day);  // loaded again: the bars are at their records
  KabukaGridFill(g);
  Click(5, 400, std::to_string(days[400].Close + 1), d);
  EXPECT_EQ(Stored(1, 1301, 2, 400).Close, days[400].Close + 1);
}

TEST_F(PriceCorrectionTest, MarginBalancesOfTheWeeklyGrid) {
  Open(AshiType::Week);
  EXPECT_TRUE(SinyouZanLoad(1301, 2, 1000, 1000));
  KabukaGridFill(g);
  velmora_test::ScriptedDialogs d;
  Click(13, 1000, "5000", d);
  Click(14, 1000, "2500", d);
  platform::RecordFile f(12);
  ASSERT_TRUE(f.OpenRead(df + "信週_1.WEK"));
  SinyouZanRecordType z{};
  ASSERT_TRUE(velmora_test::ReadRecord(f, int64_t(2 - 1) * 1001 + 2 + (weekPos + 1000 - 1) % 1000 + 1, &z));
  EXPECT_EQ(z.KaiZan, 5000);
  EXPECT_EQ(z.UriZan, 2500);
  EXPECT_EQ(g.Cell(14, 1), "    2,500");  // as the fill writes a balance
  f.Close();

  ASSERT_TRUE(platform::DeleteFile(df + "信週_1.WEK"));
  Click(13, 999, "7000", d);
  EXPECT_TRUE(d.Saw("信用残ファイルが無い"));
  EXPECT_EQ(g.Cell(13, 2), "        0");
}

TEST_F(PriceCorrectionTest, TheLiveQuoteBarIsNotStored) {
  Open();
  BarArray[1001] = MakeBar(Day(2023, 10, 30), 1, 2, 1, 2, 3);
  ViewLastBar = 1001;
  KabukaGridFill(g);
  velmora_test::ScriptedDialogs d;
  EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 5, 1).Ok());
  EXPECT_TRUE(d.Saw("現在値の足は記録されていない"));
  ExpectBar(Stored(1, 1301, 2, 1), days[1]);
}

}  // namespace

// 日付訂正 takes a date in the form its prompt names and a day of the
// calendar; "1", "01" or "0001" once became day 1 (shown 99/12/31) and was
// written to the record.
TEST_F(PriceCorrectionTest, TypedDatesAreReadStrictly) {
  Open();
  const int32_t b = 990;
  const KabukaBarRecordType before = Stored(1, 1301, 2, b);
  for (const char* typed : {"1", "01", "0001", "0", "23/2/30", "231331", "abc", "23/10"}) {
    SCOPED_TRACE(typed);
    velmora_test::ScriptedDialogs d;
    Click(1, b, typed, d);
    EXPECT_TRUE(d.Saw(std::string("「") + typed + "」は受け付けられません。"));
    EXPECT_TRUE(d.Saw("日付は YYMMDD か YY/MM/DD"));
    EXPECT_EQ(Stored(1, 1301, 2, b).Date, before.Date);
    EXPECT_EQ(g.Cell(1, KabukaGridBarRow(b)), DateToYmdPad(before.Date));
  }
  for (const char* typed : {"231016", "23/10/16", "２３／１０／１６"}) {
    SCOPED_TRACE(typed);
    velmora_test::ScriptedDialogs d;
    Click(1, b, typed, d);
    EXPECT_EQ(Stored(1, 1301, 2, b).Date, Day(2023, 10, 16));
    EXPECT_EQ(g.Cell(1, KabukaGridBarRow(b)), "23/10/16");
  }
}

namespace {

// The grid was filled from a data folder the program has left: no correction
// goes into the folder in use (at the slot of the bars in hand), nor into the
// one left; a refill of the same bars keeps that. A grid filled afresh after
// the bars were read in the folder in use takes corrections there.
TEST_F(PriceCorrectionTest, AGridFilledFromAFolderLeftWritesNothing) {
  Open();
  velmora_test::TempDir next;
  const std::string to = next.path() + "/";
  std::error_code ec;
  std::filesystem::copy(std::filesystem::path(df), std::filesystem::path(to),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::string left = velmora_test::Slurp(df + "株日_1.DAY"), copied = velmora_test::Slurp(to + "株日_1.DAY");
  SetDataFolder(to);
  for (int fill = 0; fill < 2; ++fill) {
    velmora_test::ScriptedDialogs d;  // refused before the prompt
    EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), g, 5, KabukaGridBarRow(1000)).Ok());
    EXPECT_TRUE(d.Saw(df)) << "the refusal names the folder the grid shows";
    velmora_test::DialogsAsker asker;
    EXPECT_TRUE(KabukaGridDelete(g, asker));
    EXPECT_EQ(velmora_test::Slurp(df + "株日_1.DAY"), left);
    EXPECT_EQ(velmora_test::Slurp(to + "株日_1.DAY"), copied);
    KabukaGridFill(g);  // the same bars shown again
  }
  Load(AshiType::Day);
  KabukaGridType fresh;
  KabukaGridFill(fresh);
  velmora_test::ScriptedDialogs d;
  d.Input(std::to_string(days[1000].Close + 1));
  EXPECT_TRUE(KabukaGridMouseUp(velmora_test::TestAsker(), fresh, 5, KabukaGridBarRow(1000)).Ok());
  EXPECT_EQ(velmora_test::Slurp(df + "株日_1.DAY"), left);
  EXPECT_NE(velmora_test::Slurp(to + "株日_1.DAY"), copied);
}

// The chart folds today's quote into the newest weekly bar in memory; a
// correction of that bar stores the week as stored, with the value typed,
// never the quote.
TEST_F(PriceCorrectionTest, TheQuoteFoldedIntoTheNewestBarIsNotStored) {
  Open(AshiType::Week);
  const KabukaBarRecordType week = PeriodSeries(days, true)[1000];
  // the fold as the chart's draw leaves it
  KabukaBarRecordType& b = BarArray[1000];
  MergeSavedClose = b.Close;
  MergeSavedHigh = b.High;
  MergeSavedLow = b.Low;
  b.Close = b.High + 40;
  b.High = b.Close;
  ChartQuoteState.Folded = true;
  ChartQuoteState.FoldCode = 1301;
  ChartQuoteState.FoldAshi = AshiType::Week;
  ChartQuoteState.FoldedBar = b;
  KabukaGridFill(g);
  velmora_test::ScriptedDialogs d;
  Click(7, 1000, "12345", d);
  const KabukaBarRecordType stored = Stored(2, 1301, 2, 1000);
  EXPECT_EQ(stored.Close, week.Close);
  EXPECT_EQ(stored.High, week.High);
  EXPECT_EQ(stored.Low, week.Low);
  EXPECT_FLOAT_EQ(stored.Volume, 12345);
}

}  // namespace
