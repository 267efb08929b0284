// The portfolio window over five stocks of a generated price store: the list
// it keeps while it is open and gives back at Esc, across a stock deleted on
// the chart meanwhile; where its positions come from when it shows none; and
// what a trial date (F3 特定日残高試算) changes, to the yen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "StoreSetUp.h"
#include "StockSubject.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/State.h"
#include "chart/ChartDrawState.h"
#include "chart/ui/Dremalt.h"
#include "lists/CategoryRegistry.h"
#include "lists/ui/ListMakeForm.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "trade/Portfolio.h"
#include "trade/ui/PortFolioForm.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

const std::vector<int> kAll = {1301, 1332, 1333, 1376, 1377};

class PortFolioFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    SetDataFolder(dir_.path());
    ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    TeisuDefaultSet();
    TeisuFilePath = DataFolder + "定数List141129.Dat";
    TeisuRec.Kouza[0].KouzaGenkin = 1000000;
    TeisuRec.Kouza[0].KouzaMMF = 0;
    TeisuRec.Kouza[0].KouzaSoneki = 0;
    ASSERT_TRUE(TeisuSave(TeisuFilePath));
    newest_ = PrevTradingDay(EncodeDay(2019, 9, 28));
    platform::SetFixedClock(newest_, 10, 0);
    // The master list: 1332 and 1333 held, 1376 bought on margin.
    std::string bytes(sizeof(MeigaraRecordType), '\0');
    for (size_t k = 0; k < kAll.size(); ++k) {
      MeigaraRecordType r{};
      r.Code = uint16_t(kAll[k]);
      r.Slot = uint16_t(k + 1);
      r.RecNo = uint16_t(k + 1);
      r.Name.Set("銘柄" + std::to_string(kAll[k]));
      r.Tani = 100;
      r.Hoyu = kAll[k] == 1332 || kAll[k] == 1333 ? 1 : kAll[k] == 1376 ? 4 : 0;
      bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
      MeigaraData = {};
      MeigaraData.Code = r.Code;
      MeigaraData.Bps = 100 * int32_t(k + 1);
      ASSERT_TRUE(MeigaraDataSave(velmora_test::StockSubject(r.Code)));
    }
    MeigaraRecordType end{};
    end.Code = 9999;
    bytes.append(reinterpret_cast<const char*>(&end), sizeof end);
    ASSERT_TRUE(platform::WriteWholeFile(MeigaraListPath(), bytes));
    StoreWrite();
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "保有銘柄";
    CurMeigaraIndex = 1;
    CurAccountNo = 1;
    CurBarIndex = 1000;
    ChartKind = ChartKindType::Kabuka;
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterTradeWindows();
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    platform::SetClock(nullptr);
  }
  // The close of bar i of a stock: 1333 climbs 2 yen a bar to 1,000 at the
  // newest bar, 1376 climbs 5 yen a bar to 1,300, the others stay at 500.
  static int32_t Close(int code, int i) {
    if (code == 1333) return 1000 + (i - 1000) * 2;
    if (code == 1376) return 1300 + (i - 1000) * 5;
    return 500;
  }
  void StoreWrite() {
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    ASSERT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = static_cast<uint16_t>(newest_);
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    for (size_t k = 0; k < kAll.size(); ++k) {
      int32_t d = newest_;
      for (int i = 1000; i >= 1; --i) {
        KabukaBarRecordType& b = BarArray[i];
        b = {};
        b.Date = static_cast<uint16_t>(d);
        b.Close = b.Open = Close(kAll[k], i);
        b.High = b.Close + 10;
        b.Low = b.Close - 10;
        b.Volume = 10000;
        d = PrevTradingDay(d);
      }
      ASSERT_TRUE(velmora_test::BarBlockPut(kAll[k], int32_t(k + 1)));
    }
    KabukaFileSetClose();
  }
  void Key(QWidget* w, int vk, uint8_t shift = 0) {
    auto e = platform::VkToQKeyEvent(vk, shift);
    QApplication::sendEvent(w, e.get());
    QApplication::processEvents();
  }
  static void Flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // The list in hand narrowed to the codes, each entry as the master list has it.
  static void ListOf(const std::vector<int>& codes, const std::string& title) {
    ASSERT_TRUE(MeigaraListLoad());
    int32_t n = 0;
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (std::find(codes.begin(), codes.end(), MeigaraList[i].Code) != codes.end()) MeigaraList[++n] = MeigaraList[i];
    MeigaraList[n + 1] = MeigaraRecordType{};
    MeigaraList[n + 1].Code = 9999;
    MeigaraCount = n;
    ListTitle = title;
  }
  static int32_t IndexOf(int code) {
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == code) return i;
    return 0;
  }
  static std::vector<MeigaraRecordType> MasterOnDisk() {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(MeigaraListPath(), b));
    std::vector<MeigaraRecordType> v;
    for (size_t k = 1; (k + 1) * sizeof(MeigaraRecordType) <= b.size(); ++k) {
      MeigaraRecordType r;
      std::memcpy(&r, b.data() + k * sizeof r, sizeof r);
      if (r.Code < 1000 || r.Code > 9998) break;
      v.push_back(r);
    }
    return v;
  }
  void ChartOpen() {
    PrevMeigaraCode = 0;
    ASSERT_TRUE(nav::Call(nav::ChartDisp));
    QApplication::processEvents();
    ASSERT_TRUE(DremaltForm);
  }
  // Shift+F3 on the chart, as the user presses it in the chart window.
  void PortfolioOpen() {
    DremaltForm->activateWindow();
    QApplication::processEvents();
    Key(DremaltForm->Surface(), platform::VK_F3, platform::ssShift);
    ASSERT_TRUE(PortFolioForm);
  }
  // A counted position of account 1 in the stock's trade records.
  static void Position(int code, int k, int32_t price100, int32_t shares, bool margin, int32_t stop100, int32_t day) {
    ASSERT_TRUE(BaibaiRead(code));
    BaibaiBlock[k].Kabuka = price100;
    BaibaiBlock[k].Kabusu = shares;
    BaibaiBlock[k].Hizuke = static_cast<uint16_t>(day);
    BaibaiBlock[k].Koza = 1;
    BaibaiBlock[k].Syukei = 1;
    BaibaiBlock[k].Kubun = margin ? 1 : 0;
    BaibaiBlock[12].Kabuka = stop100;
    ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(code)));
  }
  std::string Edit(QLineEdit* e) const { return Trim(e->text().toStdString()); }
  int RowOf(const std::string& label) const {
    for (int r = 1; r < PortFolioGrid.RowCount(); ++r)
      if (Trim(PortFolioGrid.Cell(pfcol::Name, r)) == label || Trim(PortFolioGrid.Cell(pfcol::Code, r)) == label)
        return r;
    return -1;
  }
  std::string Cell(const std::string& row, int col) const {
    const int r = RowOf(row);
    return r < 0 ? "(no row " + row + ")" : Trim(PortFolioGrid.Cell(col, r));
  }

  velmora_test::TempDir dir_;
  int32_t newest_ = 0;
};

// The portfolio keeps the list in hand while it shows the held stocks; a
// stock deleted on the chart meanwhile (Ctrl+Del) leaves the kept list too,
// and the records after it take their new numbers, so that a later save of
// the list (リスト作成 of the list maker window) writes every stock over its
// own record and brings the deleted one back nowhere.
TEST_F(PortFolioFormTest, AListKeptAcrossADeletionOnTheChartSavesEveryStockOverItsOwnRecord) {
  struct Case {
    const char* what;
    std::vector<int> list;  // the list in hand when the portfolio opens
    const char* title;
  };
  for (const Case& c : {Case{"a narrowed list", {1301, 1333, 1376}, "注目銘柄"}, Case{"the whole list", kAll, "総銘柄"}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    ListOf(c.list, c.title);
    CurMeigaraIndex = IndexOf(1333);
    ChartOpen();
    PortfolioOpen();
    ASSERT_EQ(MeigaraCount, 3);  // the held stocks 1332, 1333, 1376

    // On the chart: 1332 shown, then deleted after its two questions.
    CurMeigaraIndex = IndexOf(1332);
    ASSERT_EQ(CurMeigaraIndex, 1);
    ChartOpen();
    {
      velmora_test::ScriptedDialogs dialogs;
      dialogs.Yes().Yes();
      QAction* del = DremaltForm->findChild<QAction*>("KobetuMeigaraSakjyoKey");
      ASSERT_TRUE(del);
      del->trigger();
      QApplication::processEvents();
      EXPECT_TRUE(dialogs.Saw("1332"));
    }
    std::vector<MeigaraRecordType> master = MasterOnDisk();
    ASSERT_EQ(master.size(), 4u);

    // Esc: the list given back is the kept one without 1332, numbered as the
    // master list now stands, on the stock the chart showed.
    Key(PortFolioForm, platform::VK_ESCAPE);
    Flush();
    ASSERT_FALSE(PortFolioForm);
    EXPECT_EQ(ListTitle, c.title);
    std::vector<int> expect;
    for (int code : c.list)
      if (code != 1332) expect.push_back(code);
    std::vector<int> inHand;
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      inHand.push_back(MeigaraList[i].Code);
      const auto at = std::find_if(master.begin(), master.end(), [&](const auto& r) { return r.Code == MeigaraList[i].Code; });
      EXPECT_NE(at, master.end()) << MeigaraList[i].Code;
      EXPECT_EQ(int(MeigaraList[i].RecNo), int(at - master.begin()) + 1) << MeigaraList[i].Code;
    }
    EXPECT_EQ(inHand, expect);
    EXPECT_EQ(MeigaraList[MeigaraCount + 1].Code, 9999);
    ASSERT_GE(CurMeigaraIndex, 1);
    EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 1333);

    // 銘柄作成's リスト作成: the market segments read into the list in hand and saved.
    ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
    ASSERT_TRUE(platform::WriteTextLines(SegmentListPath(), {"h1", "h2", "h3", "1301,a,b,プライム市場",
                                                             "1333,a,b,スタンダード市場", "1376,a,b,グロース市場",
                                                             "1377,a,b,プライム市場"}));
    nav::Call(nav::ListMakeForm);
    ASSERT_TRUE(ListMakeForm);
    QAction* make = ListMakeForm->findChild<QAction*>("ListReadMake");
    ASSERT_TRUE(make);
    make->trigger();
    QApplication::processEvents();

    master = MasterOnDisk();
    std::vector<int> codes;
    for (const auto& r : master) codes.push_back(r.Code);
    EXPECT_EQ(codes, (std::vector<int>{1301, 1333, 1376, 1377}));
    for (size_t k = 0; k < master.size(); ++k) {
      const MeigaraRecordType& r = master[k];
      EXPECT_EQ(int(r.RecNo), int(k) + 1) << r.Code;
      EXPECT_EQ(r.Name.Get(), "銘柄" + std::to_string(r.Code));
      EXPECT_EQ(int(r.Slot), int(std::find(kAll.begin(), kAll.end(), r.Code) - kAll.begin()) + 1) << r.Code;
      const bool inList = std::find(expect.begin(), expect.end(), r.Code) != expect.end();
      const uint8_t segment = r.Code == 1333 ? 2 : r.Code == 1376 ? 4 : 1;
      EXPECT_EQ(int(r.Shijo), inList ? int(segment) : 0) << r.Code;
    }
    // The deleted stock's data record stays cleared.
    MeigaraData = {};
    ASSERT_TRUE(MeigaraDataLoad(1332));
    EXPECT_EQ(MeigaraData.Bps, 0);
    TearDown();
  }
}

// Marks set on the chart while the portfolio is open (1333 held → past
// holding 16, 1376 margin buy 4 → also held 5) stay: the list given back at
// Esc holds each stock's record as the master list now has it, and the next
// リスト作成 writes no older mark back.
TEST_F(PortFolioFormTest, MarksSetWhileItIsOpenSurviveTheListGivenBack) {
  ListOf({1301, 1333, 1376, 1377}, "注目銘柄");
  CurMeigaraIndex = IndexOf(1333);
  ChartOpen();
  PortfolioOpen();
  ASSERT_EQ(MeigaraCount, 3);  // the held stocks 1332, 1333, 1376
  auto mark = [&](int code, const char* item) {
    CurMeigaraIndex = IndexOf(code);
    ASSERT_GE(CurMeigaraIndex, 1) << code;
    ChartOpen();  // the chart shows the stock its item marks
    QAction* a = DremaltForm->findChild<QAction*>(item);
    ASSERT_TRUE(a) << item;
    a->trigger();
    QApplication::processEvents();
  };
  mark(1333, "SyoyuGenbutu");  // held → formerly held (8)
  mark(1333, "SyoyuKako");     // → past holding (16)
  mark(1376, "SyoyuGenbutu");  // margin buy → held as well (5)
  auto masterHoyu = [] {
    std::vector<int> v;
    for (const MeigaraRecordType& r : MasterOnDisk()) v.push_back(r.Hoyu);
    return v;
  };
  const std::vector<int> marked = {0, 1, 16, 5, 0};  // 1301, 1332, 1333, 1376, 1377
  ASSERT_EQ(masterHoyu(), marked);

  Key(PortFolioForm, platform::VK_ESCAPE);
  Flush();
  ASSERT_FALSE(PortFolioForm);
  std::vector<int> codes, hoyu;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    codes.push_back(MeigaraList[i].Code);
    hoyu.push_back(MeigaraList[i].Hoyu);
  }
  EXPECT_EQ(codes, (std::vector<int>{1301, 1333, 1376, 1377}));
  EXPECT_EQ(hoyu, (std::vector<int>{0, 16, 5, 0}));

  // 銘柄作成's リスト作成 saves the list in hand: the marks stay as set
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
  ASSERT_TRUE(platform::WriteTextLines(SegmentListPath(), {"h1", "h2", "h3", "1301,a,b,プライム市場"}));
  nav::Call(nav::ListMakeForm);
  ASSERT_TRUE(ListMakeForm);
  QAction* make = ListMakeForm->findChild<QAction*>("ListReadMake");
  ASSERT_TRUE(make);
  make->trigger();
  QApplication::processEvents();
  EXPECT_EQ(masterHoyu(), marked);
}

// Positions come from the trade records of the held stocks, not from the
// book: a portfolio without any says so under the grid, and where to enter
// them; a counted position makes the line go.
TEST_F(PortFolioFormTest, AnEmptyPortfolioSaysWhereItsPositionsComeFrom) {
  ChartOpen();
  PortfolioOpen();
  QLabel* notice = PortFolioForm->findChild<QLabel*>("HoyuNotice");
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());
  const std::string text = notice->text().toStdString();
  for (const char* part : {"売買記録がない", "値洗いする建玉がありません", "玉帳からではなく", "F1", "「売買記録」", "集計加算",
                           "F4所有銘柄", "F2"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // the book may hold open positions: the notice never says the account holds none
  EXPECT_EQ(text.find("）の建玉はありません"), std::string::npos) << text;
  EXPECT_EQ(text.find("買売"), std::string::npos) << text;  // the window is 売買記録
  // the rows the window keeps without positions
  EXPECT_EQ(Cell("現金預金", pfcol::JikaSogaku), "1,000,000");
  EXPECT_EQ(Cell("総合計", pfcol::JikaSogaku), "1,000,000");
  EXPECT_EQ(RowOf("現物取引収支"), -1);
  // the line sits under the grid, inside the window
  EXPECT_GE(notice->geometry().top(), PortFolioForm->PortFolioGridView->geometry().bottom());
  EXPECT_LE(notice->mapTo(PortFolioForm, notice->rect().bottomLeft()).y(), PortFolioForm->height());

  Key(PortFolioForm, platform::VK_ESCAPE);
  Flush();
  Position(1333, 1, 90000, 100, false, 85000, newest_ - 30);
  ChartOpen();
  PortfolioOpen();
  notice = PortFolioForm->findChild<QLabel*>("HoyuNotice");
  ASSERT_TRUE(notice);
  EXPECT_FALSE(notice->isVisible());
  EXPECT_EQ(Cell("1333", pfcol::Kubun), "現物買");
}

// F3 特定日残高試算: the positions are valued at the close of the chosen day;
// the market values, the profit, the totals, the 2 % and 6 % rules and the
// room under 6 % follow it; the cash, the entry amounts and the risks stay.
TEST_F(PortFolioFormTest, ATrialDateValuesThePositionsAtThatDaysClose) {
  Position(1333, 1, 90000, 100, false, 85000, newest_ - 60);   // 100 @ 900, stop 850
  Position(1376, 1, 120000, 200, true, 110000, newest_ - 60);  // 200 @ 1,200 on margin, stop 1,100
  ChartOpen();
  PortfolioOpen();
  TPortFolioForm& f = *PortFolioForm;
  const std::string newestCaption = "基準日：" + std::to_string(YearOf(newest_)) + " 年 " +
                                    std::to_string(MonthOf(newest_)) + " 月 " + std::to_string(DayOf(newest_)) + " 日";
  EXPECT_EQ(f.windowTitle().toStdString(), newestCaption);
  struct Figures {
    const char *jika1333, *sogaku1333, *soneki1333, *jika1376, *sogaku1376, *soneki1376;
    const char *genbutuJika, *goukeiJika, *goukeiSoneki, *sinyoSoneki, *sougoukeiJika, *sougoukeiSoneki;
    const char *p2, *p6, *yoyuu;
  };
  auto check = [&](const Figures& x) {
    EXPECT_EQ(Cell("1333", pfcol::Jika), x.jika1333);
    EXPECT_EQ(Cell("1333", pfcol::JikaSogaku), x.sogaku1333);
    EXPECT_EQ(Cell("1333", pfcol::Soneki), x.soneki1333);
    EXPECT_EQ(Cell("1376", pfcol::Jika), x.jika1376);
    EXPECT_EQ(Cell("1376", pfcol::JikaSogaku), x.sogaku1376);
    EXPECT_EQ(Cell("1376", pfcol::Soneki), x.soneki1376);
    EXPECT_EQ(Cell("現物取引収支", pfcol::JikaSogaku), x.genbutuJika);
    EXPECT_EQ(Cell("合計", pfcol::JikaSogaku), x.goukeiJika);
    EXPECT_EQ(Cell("合計", pfcol::Soneki), x.goukeiSoneki);
    EXPECT_EQ(Cell("信用買取引収支", pfcol::Soneki), x.sinyoSoneki);
    EXPECT_EQ(Cell("総合計", pfcol::JikaSogaku), x.sougoukeiJika);
    EXPECT_EQ(Cell("総合計", pfcol::Soneki), x.sougoukeiSoneki);
    EXPECT_EQ(Edit(f.Percnt2Edit), x.p2);
    EXPECT_EQ(Edit(f.Percnt6Edit), x.p6);
    EXPECT_EQ(Edit(f.ShikinYoyuu), x.yoyuu);
    // what the day does not change
    EXPECT_EQ(Cell("1333", pfcol::Shikake), "90,000");
    EXPECT_EQ(Cell("1376", pfcol::Shikake), "240,000");
    EXPECT_EQ(Cell("現金預金", pfcol::JikaSogaku), "1,000,000");
    EXPECT_EQ(Cell("合計", pfcol::Shikake), "1,090,000");
    EXPECT_EQ(Edit(f.Koza_Genkin), "1,000,000");
    EXPECT_EQ(Edit(f.RiskTTL), "25,000");
    EXPECT_EQ(Cell("1333", pfcol::Risk), "5,000");
    EXPECT_EQ(Cell("1376", pfcol::Risk), "20,000");
  };
  // At the newest close: 1333 at 1,000, 1376 at 1,300; capital 1,000,000 +
  // 100,000 = 1,100,000; 6 % 66,000 less the risk 25,000 is 41,000, / 0.06.
  check({"1,000", "100,000", "10,000", "1,300", "260,000", "20,000", "100,000", "1,100,000", "10,000",
         "20,000", "1,360,000", "30,000", "22,000", "66,000", "683,333"});

  // Twenty bars earlier: 1333 at 960, 1376 at 1,200.
  const int32_t day = BarArray[980].Date;
  ASSERT_NE(day, 0);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input(DateToYmd(day));
  Key(PortFolioForm, platform::VK_F3);
  ASSERT_TRUE(PortFolioForm);
  EXPECT_EQ(CurBarIndex, 980);
  EXPECT_EQ(Edit(f.KijyunDate), DateToYmd(day));
  EXPECT_EQ(f.windowTitle().toStdString(), "基準日：" + std::to_string(YearOf(day)) + " 年 " + std::to_string(MonthOf(day)) +
                                               " 月 " + std::to_string(DayOf(day)) + " 日");
  // capital 1,096,000: 2 % 21,920, 6 % 65,760, room (65,760 - 25,000) / 0.06
  check({"960", "96,000", "6,000", "1,200", "240,000", "0", "96,000", "1,096,000", "6,000", "0",
         "1,336,000", "6,000", "21,920", "65,760", "679,333"});
}

// F3 with a day before a position was opened leaves that position out of the
// day's figures (no loss on a stock not yet bought); one opened on the day
// itself counts. Back on the newest day both count again.
TEST_F(PortFolioFormTest, ATrialDateBeforeAPositionsTradeDateLeavesItOut) {
  ChartOpen();
  const int32_t day = BarArray[980].Date;  // twenty bars before the newest
  ASSERT_NE(day, 0);
  ASSERT_LT(day, newest_ - 10);
  Position(1376, 1, 120000, 200, true, 110000, newest_ - 60);  // opened before the day
  Position(1333, 1, 90000, 100, false, 85000, newest_ - 10);   // opened after it
  Position(1333, 2, 95000, 100, false, 85000, day);            // opened on it
  PortfolioOpen();
  TPortFolioForm& f = *PortFolioForm;
  auto rowsOf = [&](const std::string& code) {
    std::vector<std::string> prices;
    for (int r = 1; r < PortFolioGrid.RowCount(); ++r)
      if (Trim(PortFolioGrid.Cell(pfcol::Code, r)) == code) prices.push_back(Trim(PortFolioGrid.Cell(pfcol::Kabuka, r)));
    return prices;
  };
  EXPECT_EQ(rowsOf("1333"), (std::vector<std::string>{"900", "950"}));
  EXPECT_EQ(Edit(f.RiskTTL), "35,000");

  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input(DateToYmd(day));
  Key(PortFolioForm, platform::VK_F3);
  ASSERT_TRUE(PortFolioForm);
  ASSERT_EQ(Edit(f.KijyunDate), DateToYmd(day));
  // 1333 at 960 on the day: only the position of that day, 100 @ 950
  EXPECT_EQ(rowsOf("1333"), (std::vector<std::string>{"950"}));
  EXPECT_EQ(Cell("1333", pfcol::Soneki), "1,000");
  EXPECT_EQ(Cell("現物取引収支", pfcol::Kabusu), "100");
  EXPECT_EQ(Cell("現物取引収支", pfcol::Shikake), "95,000");
  EXPECT_EQ(Cell("現物取引収支", pfcol::JikaSogaku), "96,000");
  EXPECT_EQ(Cell("合計", pfcol::Shikake), "1,095,000");
  EXPECT_EQ(Cell("合計", pfcol::JikaSogaku), "1,096,000");
  EXPECT_EQ(Cell("1376", pfcol::Jika), "1,200");
  // risk: 1376's 20,000 and the day's 1333 position's 10,000
  EXPECT_EQ(Edit(f.RiskTTL), "30,000");

  dialogs.Input(DateToYmd(newest_));
  Key(PortFolioForm, platform::VK_F3);
  ASSERT_TRUE(PortFolioForm);
  EXPECT_EQ(rowsOf("1333"), (std::vector<std::string>{"900", "950"}));
  EXPECT_EQ(Edit(f.RiskTTL), "35,000");
}

}  // namespace
