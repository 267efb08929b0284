// The fee by the order date, the posting of a line into the book's working
// copy, the accounts and brokers of the window head, the printed sheet and
// the date prompt to a bar.
#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "OrderFixture.h"
#include "RecordingPrinter.h"
#include "book/Kityo.h"
#include "book/TamaCho.h"
#include "book/TamaPstn.h"
#include "store/KabukaIO.h"
#include "trade/InputDateToBarIndex.h"
#include "util/TextAdm.h"

namespace order_test {
namespace {

using namespace ordercol;

// The book in memory saved into the book it was read from.
platform::Status BookSave() {
  store::SubjectHolder book;
  TamaSubjectFill(book);
  return TamaSave(book.Subject());
}

TEST_F(OrderTest, FeePromptTaxesByTheOrderDate) {
  Add(OrderAction::GenbutuBuy);
  velmora_test::ScriptedDialogs dlg;
  OrderClickOutcome out;
  struct Case {
    const char* date;
    const char* cell;
    const char* offered;
    const char* answer;
    const char* stored;
  } cases[] = {
      {"19/09/30", "1080", "1000", "1,000", "1080"},
      {"19/09/30", "1080", "1000", "999", "1078"},
      {"19/09/30", "1,078", "999", "999", "1078"},
      {"19/10/01", "1100", "1000", "1000", "1100"},
      {"19/10/01", "", "", "１０００", "1100"},
      {"14/03/31", "1050", "1000", "1000", "1050"},
      {"97/03/31", "1030", "1000", "999", "1028"},
      {"89/03/31", "1000", "1000", "1000", "1000"},
  };
  for (const auto& c : cases) {
    OrderGrid.Set(HattyuDate, 1, c.date);
    OrderGrid.Set(Tesuryo, 1, c.cell);
    dlg.Clear();
    dlg.Input(c.answer);
    ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), Tesuryo, 1, 1, out)) << c.date;
    ASSERT_EQ(dlg.Shown().size(), 1u);
    EXPECT_EQ(dlg.Shown()[0].kind, "input");
    EXPECT_EQ(Cell(Tesuryo, 1), c.stored) << c.date << " " << c.answer;
  }
  // The default offered is the fee without tax.
  OrderGrid.Set(HattyuDate, 1, "19/09/30");
  OrderGrid.Set(Tesuryo, 1, "1080");
  dlg.InputCancel();
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), Tesuryo, 1, 1, out));
  EXPECT_EQ(Cell(Tesuryo, 1), "1080");  // Cancel leaves the fee
  // a misplaced separator is no fee (it used to be read as 15): refused by name, the fee stays
  dlg.Input("1,5");
  const platform::Status refused = OrderGridMouseUp(velmora_test::TestAsker(), Tesuryo, 1, 1, out);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.Text().find("「1,5」は受け付けられません。"), std::string::npos) << refused.Text();
  EXPECT_EQ(Cell(Tesuryo, 1), "1080");
  EXPECT_EQ(OrderFeeWithoutTax(1080, EncodeDay(2019, 9, 30)), 1000);
  EXPECT_EQ(OrderFeeWithoutTax(1078, EncodeDay(2019, 9, 30)), 999);
  EXPECT_EQ(OrderFeeWithoutTax(1100, EncodeDay(2019, 10, 1)), 1000);
  // Every broker is asked (no broker is exempt by name).
  OrderGrid.Set(Syoken, 1, "証券B");
  dlg.Input("500");
  ASSERT_TRUE(OrderGridMouseUp(velmora_test::TestAsker(), Tesuryo, 1, 1, out));
  EXPECT_EQ(Cell(Tesuryo, 1), "540");
  // An answer that is no number ends the click with its message; the fee stays.
  dlg.Input("abc");
  EXPECT_FALSE(OrderGridMouseUp(velmora_test::TestAsker(), Tesuryo, 1, 1, out));
  EXPECT_EQ(Cell(Tesuryo, 1), "540");
}

TEST_F(OrderTest, PostingFillsTheWorkingCopyWithFeeTaxAndANewId) {
  // A book with ids 1 and 2.
  ASSERT_TRUE(TamaLoad());
  TamaRecCount = 2;
  for (int i = 1; i <= 2; ++i) {
    TamaRecClear(i);
    TamaRec(i).Pstn = i;
    TamaRec(i).Code = 1301;
    TamaRec(i).YakujoDate = EncodeDay(2019, 1, 4);
  }
  ASSERT_TRUE(BookSave());
  TamaRecCount = 0;

  WriteOrderFile({Line({{Name, "銘柄2001"}, {Code, "2001"}, {Kabusu, "  1000"}, {Torihiki, "仕掛"},
                        {Kubun, "信用"}, {Baibai, "売"}, {Jika, "   523"}, {Tesuryo, "1080"},
                        {HattyuDate, "19/09/30"}})});
  ASSERT_TRUE(OrderLoad());
  ASSERT_TRUE(OrderToTamaFill(1));
  ASSERT_EQ(TamaRecCount, 2);
  const TamaRecordType& e = TamaRec(TamaRecCount + 2);
  EXPECT_EQ(e.Code, 2001);
  EXPECT_EQ(e.Name.Get(), "銘柄2001");
  EXPECT_EQ(e.Kubun, 3);
  EXPECT_EQ(e.YakujoDate, EncodeDay(2019, 9, 30));
  EXPECT_EQ(e.Kabuka, 52300);
  EXPECT_EQ(e.Kabusu, 1000);
  EXPECT_EQ(e.Tesuryo, 1000);
  EXPECT_EQ(e.Shohizei, 80);
  EXPECT_EQ(e.Pstn, 3);
  EXPECT_EQ(TamaCurLine, 3);
  EXPECT_EQ(TamaCallerName, OpenerTag::OrderForm);
  EXPECT_EQ(TamaDispMode, 1);

  // From 2019-10-01 the fee of 1,100 holds 100 of tax.
  OrderGrid.Set(Tesuryo, 1, "1100");
  OrderGrid.Set(HattyuDate, 1, "19/10/01");
  OrderGrid.Set(Baibai, 1, "買");
  ASSERT_TRUE(OrderToTamaFill(1));
  EXPECT_EQ(TamaRec(TamaRecCount + 2).Tesuryo, 1000);
  EXPECT_EQ(TamaRec(TamaRecCount + 2).Shohizei, 100);
  EXPECT_EQ(TamaRec(TamaRecCount + 2).Kubun, 1);

  // A number that does not convert posts nothing.
  OrderGrid.Set(Kabusu, 1, "千");
  TamaRecClear(TamaRecCount + 2);
  EXPECT_FALSE(OrderToTamaFill(1));
  EXPECT_EQ(TamaRec(TamaRecCount + 2).Code, 0);
}

// The book holds the price in hundredths of a yen in 32 bits: a current price
// beyond what that holds is refused with the limit, and nothing is posted.
TEST_F(OrderTest, PostingRefusesAPriceTheBookCannotHold) {
  ASSERT_TRUE(TamaLoad());
  struct Case {
    const char* jika;
    bool posted;
    int32_t kabuka;
  } cases[] = {
      {"21474836", true, 2147483600},
      {"21,474,837", false, 0},
      {"99999999", false, 0},
      {"-21474837", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jika);
    WriteOrderFile({Line({{Name, "銘柄2001"}, {Code, "2001"}, {Kabusu, "   100"}, {Torihiki, "仕掛"}, {Kubun, "現物"},
                          {Baibai, "買"}, {Jika, c.jika}, {Tesuryo, "1100"}, {HattyuDate, "20/01/06"}})});
    ASSERT_TRUE(OrderLoad());
    TamaRecClear(TamaRecCount + 2);
    TamaCallerName = OpenerTag::None;
    const platform::Status st = OrderToTamaFill(1);
    ASSERT_EQ(st.Ok(), c.posted) << st.Text();
    EXPECT_EQ(TamaRec(TamaRecCount + 2).Kabuka, c.kabuka);
    if (c.posted) continue;
    EXPECT_EQ(TamaRec(TamaRecCount + 2).Code, 0);
    EXPECT_NE(TamaCallerName, OpenerTag::OrderForm);
    EXPECT_NE(st.Text().find("円は玉帳に記帳できません（記帳できる株価は 21,474,836 円までです）。"), std::string::npos)
        << st.Text();
  }
}

// An order line's negative current price or fee reaches the entry window's
// working copy as it stands; the store then refuses it as every road into
// the book refuses an entry it cannot hold, and the book file stays.
TEST_F(OrderTest, APostedLineTheBookCannotHoldIsRefusedAtTheStore) {
  ASSERT_TRUE(TamaLoad());
  ASSERT_TRUE(BookSave());
  const struct {
    const char* jika;
    const char* fee;
    const char* says;
  } cases[] = {
      {"  -523", "1100", "マイナス"},
      {"   523", "-1100", "手数料"},
      {"     0", "1100", "株価が 0 です"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.jika) + " " + c.fee);
    std::string before;
    ASSERT_TRUE(platform::ReadWholeFile(TamaFilePath, before));
    WriteOrderFile({Line({{Name, "銘柄2001"}, {Code, "2001"}, {Kabusu, "   100"}, {Torihiki, "仕掛"}, {Kubun, "現物"},
                          {Baibai, "買"}, {Jika, c.jika}, {Tesuryo, c.fee}, {HattyuDate, "20/01/06"}})});
    ASSERT_TRUE(OrderLoad());
    ASSERT_TRUE(OrderToTamaFill(1));
    store::SubjectHolder entry;  // the entry window filled on the posted line
    KityoSubjectFill(entry);
    const platform::Status st = KityoToTama(entry.Subject());
    ASSERT_FALSE(st);
    EXPECT_NE(st.Message().find(c.says), std::string::npos) << st.Text();
    EXPECT_EQ(TamaRecCount, 0);
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(TamaFilePath, after));
    EXPECT_EQ(after, before);
  }
}

TEST_F(OrderTest, PostingTakesTheFirstFreeIdOfTheBook) {
  // Ids 3, 1 and 0 (an entry not yet numbered): the posted entry gets 2, the
  // id the book itself would give, and no id of the book changes.
  ASSERT_TRUE(TamaLoad());
  TamaRecCount = 3;
  const int32_t ids[] = {3, 1, 0};
  for (int i = 1; i <= 3; ++i) {
    TamaRecClear(i);
    TamaRec(i).Pstn = ids[i - 1];
    TamaRec(i).Code = 1301;
    TamaRec(i).YakujoDate = EncodeDay(2019, 1, 4);
  }
  ASSERT_TRUE(BookSave());
  WriteOrderFile({Line({{Name, "銘柄2001"}, {Code, "2001"}, {Kabusu, "   100"}, {Torihiki, "仕掛"},
                        {Kubun, "現物"}, {Baibai, "買"}, {Jika, "  1250"}, {Tesuryo, "1100"},
                        {HattyuDate, "20/01/06"}})});
  ASSERT_TRUE(OrderLoad());
  ASSERT_TRUE(OrderToTamaFill(1));
  ASSERT_EQ(TamaRecCount, 3);
  EXPECT_EQ(TamaRec(TamaRecCount + 2).Pstn, 2);
  EXPECT_EQ(TamaRec(TamaRecCount + 2).Pstn, TamaPstnNewGet());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(TamaRec(i).Pstn, ids[i - 1]);
}

TEST_F(OrderTest, AccountsBrokersAndBalances) {
  OrderAccountFill(7);
  OrderAccountNext();
  EXPECT_EQ(OrderAccountShown(), 1);
  EXPECT_EQ(CurAccountNo, 1);  // the book opens on it next
  OrderAccountNext();
  EXPECT_EQ(OrderAccountShown(), 2);
  EXPECT_EQ(OrderAccountName(), "玉帳List_A");
  // the account in hand moved elsewhere (the settings window's account page
  // sets it to 0) leaves the window's account as it was
  CurAccountNo = 0;
  EXPECT_EQ(OrderAccountName(), "玉帳List_A");
  OrderAccountFill(0);
  EXPECT_EQ(OrderAccountName(), "玉帳List");

  CurSyokenNo = 4;  // D; E to H have no name
  OrderBrokerSelectNext();
  EXPECT_EQ(CurSyokenNo, 1);
  EXPECT_EQ(OrderBrokerName(), "証券A");
  EXPECT_EQ(OrderBrokerUrl(), "https://brokera.example/");

  ASSERT_TRUE(OrderBalanceStore(OrderBalance::Genkin, "1,234,567"));
  ASSERT_TRUE(OrderBalanceStore(OrderBalance::MMF, "１０００"));
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaGenkin, 1234567);
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaMMF, 1000);
  EXPECT_EQ(OrderBalanceText(OrderBalanceGet(OrderBalance::Genkin)), "       1,234,567");
  EXPECT_TRUE(platform::FileExists(TeisuFilePath));
  EXPECT_FALSE(OrderBalanceStore(OrderBalance::Soneki, "たくさん"));
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaSoneki, 0);
  // read by the one reader: full width with separators is that balance; a
  // misplaced separator or a fraction is refused naming the box and the text
  ASSERT_TRUE(OrderBalanceStore(OrderBalance::Soneki, "－１２，０００"));
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaSoneki, -12000);
  const struct {
    OrderBalance which;
    const char *typed, *box;
  } refused[] = {{OrderBalance::Genkin, "1,5", "現金残高は"},
                 {OrderBalance::MMF, "1000.5", "債権残高は"},
                 {OrderBalance::Soneki, "12,00", "損益残高は"}};
  for (const auto& c : refused) {
    const platform::Status st = OrderBalanceStore(c.which, c.typed);
    EXPECT_FALSE(st) << c.typed;
    EXPECT_NE(st.Text().find(std::string("「") + c.typed + "」"), std::string::npos) << st.Text();
    EXPECT_NE(st.Text().find(c.box), std::string::npos) << st.Text();
  }
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaGenkin, 1234567);
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaMMF, 1000);
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaSoneki, -12000);
  // a balance goes into the account the window shows, not the account in hand
  OrderAccountFill(3);
  CurAccountNo = 1;
  ASSERT_TRUE(OrderBalanceStore(OrderBalance::Genkin, "500"));
  EXPECT_EQ(TeisuRec.Kouza[2].KouzaGenkin, 500);
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaGenkin, 1234567);
}

TEST_F(OrderTest, SheetPrintsEachColumnAtItsPlace) {
  WriteOrderFile({Line({{SayaNo, "新番号"}, {Name, "銘柄1301"}, {Code, "1301"}, {Kabusu, "   100"},
                        {Torihiki, "仕掛"}, {Kubun, "現物"}, {Baibai, "買"}, {Jika, "  1250"},
                        {JikaSogaku, "    125000"}, {StopKabuka, "   1200"}, {StopHoukou, "以下　"},
                        {ordercol::Status, " ○"}})});
  ASSERT_TRUE(OrderLoad());
  velmora_test::RecordingPrinter printer;
  ASSERT_TRUE(OrderPrint(velmora_test::TestAsker(), EncodeDay(2019, 9, 30)));
  ASSERT_TRUE(OrderPrint(velmora_test::TestAsker(), EncodeDay(2019, 9, 30)));  // twice: the same sheet
  ASSERT_EQ(printer.documents.size(), 2u);
  ASSERT_EQ(printer.documents[0].pages.size(), 1u);
  EXPECT_EQ(printer.Setup().orientation, platform::Orientation::Landscape);
  const auto& page = printer.documents[0].pages[0];
  EXPECT_EQ(page.size(), printer.documents[1].pages[0].size());
  const float s = 3400 / 2878.0f;
  auto X = [s](int p) { return int(std::trunc(p * s)); };
  const int y0 = X(100), step = X(60);
  auto at = [&](int x, int y) {
    for (const auto& t : page)
      if (t.x == x && t.y == y) return t.text;
    return std::string("(none)");
  };
  EXPECT_EQ(at(X(1100), y0), "注文控え");
  EXPECT_EQ(at(X(2000), y0), "発注日：2019 年 9 月 30 日");
  EXPECT_EQ(at(X(250), y0 + 2 * step), "銘柄");
  const int y1 = y0 + 3 * step;
  EXPECT_EQ(at(X(50), y1), " 1");
  EXPECT_EQ(at(X(120), y1), "新番号");
  EXPECT_EQ(at(X(250), y1), "銘柄1301");
  EXPECT_EQ(at(X(600), y1), "1301");
  EXPECT_EQ(Trim(at(X(1290), y1)), "1,250");
  EXPECT_EQ(at(X(1440), y1), "    125,000");
  EXPECT_EQ(Trim(at(X(2450), y1)), "1,200");
  EXPECT_EQ(at(X(2400), y1), "以下　");
  EXPECT_EQ(at(X(2650), y1), " ○");
  EXPECT_EQ(OrderLineCount, 1);

  printer.refuse = true;
  const platform::Status st = OrderPrint(velmora_test::TestAsker(), EncodeDay(2019, 9, 30));
  EXPECT_FALSE(st);
  EXPECT_EQ(st.Message(), "Printer.GetPrinter エラー");
}

TEST_F(OrderTest, LongListsGoOnToAnotherPage) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 45; ++i) lines.push_back(Line({{Name, "銘柄"}, {Code, std::to_string(1300 + i)}}));
  WriteOrderFile(lines);
  ASSERT_TRUE(OrderLoad());
  velmora_test::RecordingPrinter printer;
  ASSERT_TRUE(OrderPrint(velmora_test::TestAsker(), EncodeDay(2019, 9, 30)));
  ASSERT_EQ(printer.documents.size(), 1u);
  const auto& pages = printer.documents[0].pages;
  ASSERT_EQ(pages.size(), 2u);
  int codes = 0;
  for (const auto& p : pages)
    for (const auto& t : p)
      if (t.text.size() == 4 && t.text[0] == '1' && t.text != "Code") ++codes;
  EXPECT_EQ(codes, 45);
}

TEST(InputDateToBarIndexTest, DateToBar) {
  // Bars 1..5 on trading days of June 2024 (the 8th and 9th a weekend).
  const int32_t d[] = {0, EncodeDay(2024, 6, 5), EncodeDay(2024, 6, 6), EncodeDay(2024, 6, 7),
                       EncodeDay(2024, 6, 10), EncodeDay(2024, 6, 11)};
  for (int i = 1; i <= 5; ++i) BarArray[i].Date = static_cast<uint16_t>(d[i]);
  struct Case {
    const char* answer;  // nullptr: cancelled
    int32_t defaultBar, lastBar, bar;
  } cases[] = {
      {nullptr, 3, 5, 3},     // cancelled: the default bar's own date
      {"24/06/06", 3, 5, 2},
      {"何か", 3, 5, 3},      // unreadable: refused, the default
      {"24/06/31", 3, 5, 3},  // a day that does not exist: refused, never the month's last day
      {"1", 3, 5, 3},         // no date in a form the prompt names: refused, never day 1
      {"0001", 3, 5, 3},
      {"", 3, 5, 3},          // nothing typed: the default
      {"24/07/01", 3, 5, 5},  // after the last bar
      {"24/06/08", 3, 5, 4},  // a Saturday: the next bar
      {"24/06/11", 3, 4, 4},  // after the last bar given
      {"24/06/06", 3, 0, 3},  // no bars: the default
  };
  for (const auto& c : cases) {
    velmora_test::ScriptedDialogs dlg;
    if (c.answer) dlg.Input(c.answer);
    else dlg.InputCancel();
    EXPECT_EQ(InputDateToBarIndex(velmora_test::TestAsker(), "日付", c.defaultBar, c.lastBar), c.bar) << (c.answer ? c.answer : "cancel");
    const std::string a = c.answer ? c.answer : "";
    const bool refused = a == "何か" || a == "24/06/31" || a == "1" || a == "0001";
    ASSERT_EQ(dlg.Shown().size(), refused ? 2u : 1u);
    EXPECT_EQ(dlg.Shown()[0].caption, "日付");
    if (refused) { EXPECT_EQ(dlg.Shown()[1].text, "「" + a + "」は受け付けられません。\n日付は YYMMDD か YY/MM/DD の形で、暦にある日を入力して下さい。"); }
  }
}

}  // namespace
}  // namespace order_test
