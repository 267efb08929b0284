// The book window's views without a window: opening and account steps, the
// ledger with its summary rows, carry-over lines, the valuation list over a
// small price store, the closings and the grid commands.
#include <filesystem>
#include <gtest/gtest.h>

#include "StoreSetUp.h"
#include "BookFixture.h"
#include "book/Kityo.h"
#include "book/TamaBookCmd.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using namespace tamacol;

namespace {

std::string GridAt(int col, int row) { return Trim(TamaGrid.Cell(col, row)); }

// The first row whose column 4 reads `label` (trimmed), else 0.
int RowOf(const std::string& label, int col = Name) {
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (GridAt(col, r) == label) return r;
  return 0;
}

int64_t GridNum(const std::string& s) { return CommaTextToInt(DelComma(Trim(s))); }

void Disp() {
  platform::Status st = TamaGridDispCore();
  ASSERT_TRUE(st) << st.Text();
}

class BookView : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    f_ = std::make_unique<DataFolderFixture>();
    CurAccountNo = 1;
    ASSERT_TRUE(TamaLoad());
    TamaGrid.FixedRows = 1;
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  // The period boxes as the user set them.
  void Period(int y, int m, int d) {
    TamaViewState.YearText = std::to_string(y);
    TamaViewState.MonthText = std::to_string(m);
    TamaViewState.DayText = std::to_string(d);
  }
  // The book, saved, as the loaded one.
  void Saved(std::initializer_list<E> entries) {
    Book(entries);
    ASSERT_TRUE(BookSave());
  }
  std::unique_ptr<DataFolderFixture> f_;
};

// ---- opening and accounts ---------------------------------------------------------

TEST_F(BookView, OpeningStepsOverEmptyBooksAndEndsOnTheFirstAccount) {
  WriteBook(f_->BookPath(1), Header(1, TamaBookFormatDate, 45000, "玉帳List"),
            {Make({.pstn = 1, .kind = 0, .date = 45100, .kabuka = 10000, .kabusu = 100})});
  CurAccountNo = 3;
  ASSERT_TRUE(TamaChoOpenCore());
  EXPECT_EQ(1, CurAccountNo);
  EXPECT_EQ(1, TamaRecCount);
  EXPECT_EQ(1, TamaDispMode);
  EXPECT_EQ(9, TamaViewFlags);

  // every book empty: the first account, shown empty
  WriteBook(f_->BookPath(1), Header(0, TamaBookFormatDate, 45000, "玉帳List"), {});
  CurAccountNo = 5;
  ASSERT_TRUE(TamaChoOpenCore());
  EXPECT_EQ(1, CurAccountNo);
  EXPECT_EQ(0, TamaRecCount);
  Disp();
  EXPECT_EQ(1, TamaGridReady);
}

TEST_F(BookView, AccountStepsFindBooksWithEntriesOrAUsersName) {
  WriteBook(f_->BookPath(1), Header(2, TamaBookFormatDate, 45000, "玉帳List"),
            {Make({.pstn = 1, .date = EncodeDay(2021, 3, 1), .kabuka = 10000, .kabusu = 100}),
             Make({.pstn = 2, .date = EncodeDay(2024, 5, 1), .kabuka = 10000, .kabusu = 100})});
  WriteBook(f_->BookPath(3), Header(1, TamaBookFormatDate, 45000, "玉帳List_B"),
            {Make({.pstn = 1, .date = 45100, .kabuka = 10000, .kabusu = 100})});
  CurAccountNo = 7;
  ASSERT_TRUE(TamaKozaStep(true));
  EXPECT_EQ(1, CurAccountNo);
  // the year box: the last year, and from the year after down to the year before the first
  EXPECT_EQ("2024", Trim(TamaViewState.YearText));
  ASSERT_EQ(6u, TamaViewState.YearItems.size());
  EXPECT_EQ("2025", Trim(TamaViewState.YearItems.front()));
  EXPECT_EQ("2020", Trim(TamaViewState.YearItems.back()));
  ASSERT_TRUE(TamaKozaStep(true));
  EXPECT_EQ(3, CurAccountNo);

  // backward from 1: account 7 carries a name of the user's, empty as it is
  TeisuRec.Kouza[6].KouzaFile.Set(TamaKirokuFolder + "信用口座.TAM");
  CurAccountNo = 1;
  ASSERT_TRUE(TamaKozaStep(false));
  EXPECT_EQ(7, CurAccountNo);
  EXPECT_EQ(0, TamaRecCount);
}

// ---- the plain ledger --------------------------------------------------------------

TEST_F(BookView, PlainLedgerLayoutHidesProvisionsAndWritesTheAccountTotals) {
  Saved({{.pstn = 1, .code = 100, .date = 45000, .kabuka = 1000000},
         {.pstn = 2, .code = 1301, .kind = 0, .date = 45001, .kabuka = 50000, .kabusu = 1000, .t = 500,
          .kesai = {3}, .kesaiVol = {1000}},
         {.pstn = 3, .code = 1301, .kind = 2, .date = 45010, .kabuka = 60000, .kabusu = 1000, .t = 600,
          .kesai = {2}, .kesaiVol = {1000}},
         {.pstn = 4, .code = 702, .date = 45011, .kabuka = 5000},
         {.pstn = 5, .code = 1302, .kind = 0, .date = 45012, .kabuka = 20000, .kabusu = 100}});
  TamaViewFlags = 9;
  Disp();
  EXPECT_EQ(27, TamaGrid.ColWidth(Line));
  EXPECT_EQ("約定日", TamaGrid.Cell(Date, 0));
  EXPECT_EQ(70, TamaGrid.ColWidth(Fund));  // balance columns with the carry-over list
  for (int r = 1; r < TamaGrid.RowCount(); ++r) EXPECT_NE("702", GridAt(Code, r)) << r;
  // a money entry names no trade kind; a press on its (empty) kind cell still opens it
  const int deposit = RowOf("100", Code);
  ASSERT_GT(deposit, 0);
  EXPECT_EQ("", GridAt(Kind, deposit));
  EXPECT_EQ("現物買", GridAt(Kind, RowOf("1302", Code)));
  EXPECT_EQ(TamaRowAction::Entry, TamaRowCommand(Kind, deposit));
  EXPECT_EQ(100, KityoWork().Code);
  const int sum = RowOf("当期累計");
  ASSERT_GT(sum, 0);
  // cash 1,000,000 - 500,500 + 599,400 - 20,000; realised 99,400 - 500 (the purchase's fee)
  EXPECT_EQ(1078900, GridNum(GridAt(CashBalance, sum)));
  const KouzaRecordType& k = TeisuRec.Kouza[0];
  EXPECT_EQ(1078900, k.KouzaGenkin);
  EXPECT_EQ(0, k.KouzaMMF);
  EXPECT_EQ(98900, k.KouzaSoneki);  // the realised profit, not the unrealised total of the list
  EXPECT_GT(RowOf("元利計"), sum);  // the list was built
  // saved with the settings
  ASSERT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(98900, TeisuRec.Kouza[0].KouzaSoneki);
  // a refresh with the same totals leaves the settings file alone; changed totals write it
  // (the file removed by the program itself: one another program removed is not written again)
  ASSERT_TRUE(platform::DeleteFile(TeisuFilePath));
  Disp();
  EXPECT_FALSE(std::filesystem::exists(TeisuFilePath));
  TeisuRec.Kouza[0].KouzaSoneki = 5;
  Disp();
  EXPECT_TRUE(std::filesystem::exists(TeisuFilePath));
  EXPECT_EQ(98900, TeisuRec.Kouza[0].KouzaSoneki);

  // the totals are the book's shown: with the account in hand moved elsewhere
  // (the settings window's account page, another window's 口座) they still go
  // to account 1, and the label names the book shown
  for (const int inHand : {0, 5}) {
    CurAccountNo = inHand;
    TeisuRec.Kouza[0].KouzaSoneki = 11;
    TeisuRec.Kouza[4].KouzaSoneki = 13;
    Disp();
    EXPECT_EQ(98900, TeisuRec.Kouza[0].KouzaSoneki) << inHand;
    EXPECT_EQ(13, TeisuRec.Kouza[4].KouzaSoneki) << inHand;
    EXPECT_NE(std::string::npos, TamaViewState.LabelTamaDir.find("玉口座：1 ")) << TamaViewState.LabelTamaDir;
    EXPECT_EQ(1, TamaViewState.Shown.Subject().Account());
  }
  CurAccountNo = 1;

  // a closing does not compute the whole ledger: the totals stay as stored
  TeisuRec.Kouza[0].KouzaSoneki = 7;
  TamaMonthlySet();
  Period(2023, 3, 31);
  Disp();
  EXPECT_EQ(7, TeisuRec.Kouza[0].KouzaSoneki);
}

TEST_F(BookView, ABookOfMoreThanAThousandEntriesWidensTheLineColumn) {
  for (int k = 1; k <= 1001; ++k) TamaRec(k) = Make({.pstn = k, .code = 100, .date = 45000 + k, .kabuka = 1});
  TamaRecCount = 1001;
  int row = 0;
  TamaGridHeaderSet(row);
  EXPECT_EQ(30, TamaGrid.ColWidth(Line));
}

// ---- carry-over lines ----------------------------------------------------------------

TEST_F(BookView, CarryOverLevelsFollowTheLinksBeforeThePeriod) {
  const int32_t start = EncodeDay(2024, 4, 1);
  const int32_t before = start - 10, after = start + 10;
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> links;  // date, shares
    int64_t open;                                    // -1: no line
  } cases[] = {
      {"no link", {}, 400},
      {"link 1 in the period", {{after, 100}}, 400},
      {"settled before", {{before, 400}}, -1},
      {"link 1 before, no link 2", {{before, 100}}, 300},
      {"link 1 before, link 2 after", {{before, 100}, {after, 300}}, 300},
      {"three before, fourth empty", {{before, 100}, {before, 100}, {before, 100}}, 100},
      {"four links, the last after", {{before, 100}, {before, 100}, {before, 100}, {after, 100}}, 100},
      {"four links that do not add up", {{before, 100}, {before, 100}, {before, 100}, {after, 50}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    E open{.pstn = 1, .kind = 0, .date = before - 5, .kabuka = 10000, .kabusu = 400};
    std::vector<E> all;
    int id = 10;
    for (size_t i = 0; i < c.links.size(); ++i) {
      open.kesai[i] = id;
      open.kesaiVol[i] = c.links[i].second;
      all.push_back({.pstn = id++, .kind = 2, .date = c.links[i].first, .kabuka = 11000, .kabusu = c.links[i].second});
    }
    int32_t k = 0;
    TamaRec(++k) = Make(open);
    for (const E& e : all) TamaRec(++k) = Make(e);
    TamaRecCount = k;
    TamaKishuDate = start;
    TamaViewState.Messages.clear();
    int row = 0;
    TamaGridHeaderSet(row);
    TamaGrid.ClearBody();
    TamaCarryOverKesaiCheck(1, row);
    if (c.open < 0) {
      EXPECT_EQ(0, row);
    } else {
      ASSERT_EQ(1, row);
      EXPECT_EQ(c.open, GridNum(GridAt(Shares, 1)));
      EXPECT_EQ(c.open * 100, GridNum(GridAt(Holdings, 1)));
    }
  }
  EXPECT_EQ(1u, TamaViewState.Messages.size());  // the mismatch was told
}

TEST_F(BookView, DeliveryReceiptsCarryTheirSharesLessTheDeliveriesBefore) {
  // the period starts on a holiday; its first trading day is 2024-01-04
  const int32_t start = EncodeDay(2024, 1, 1);
  auto carried = [&](int32_t ref, int32_t refDate) -> int64_t {
    Book({{.pstn = 1, .kind = 33, .date = start - 30, .kabuka = 10000, .kabusu = 400, .ref = {ref}, .refVol = {100}},
          {.pstn = 2, .kind = 2, .date = refDate, .kabuka = 11000, .kabusu = 100}});
    TamaRec(2).UkewatashiDate = refDate;
    TamaKishuDate = start;
    int row = 0;
    TamaGridHeaderSet(row);
    TamaGrid.ClearBody();
    TamaCarryOverRefCheck(1, row);
    return row == 0 ? -1 : GridNum(GridAt(Shares, 1));
  };
  EXPECT_EQ(300, carried(2, start - 5));
  EXPECT_EQ(400, carried(2, start + 10));
  EXPECT_EQ(300, carried(2, EncodeDay(2024, 1, 3)));  // before the first trading day of the period
  EXPECT_EQ(-1, carried(99999, start - 5));
}

// ---- the valuation list -----------------------------------------------------------

class BookValuation : public BookView {
 protected:
  void SetUp() override {
    BookView::SetUp();
    platform::SetFixedClock(EncodeDay(2024, 6, 20));
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    ASSERT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = static_cast<uint16_t>(EncodeDay(2024, 6, 14));
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    // closes: 1301 at 600 yen, 1302 at 300, 1303 at 100,000; one bar a trading day up to 2024-06-14
    int slot = 0;
    for (auto [code, close] : {std::pair{1301, 600}, {1302, 300}, {1303, 100000}}) {
      BarArrayClear(BarArrayFirst, BarArrayLast);
      int32_t d = EncodeDay(2024, 6, 14);
      for (int32_t i = 1000; i >= 1; --i) {
        auto& b = BarArray[i];
        b.Date = static_cast<uint16_t>(d);
        b.Open = b.High = b.Low = b.Close = close;
        b.Volume = 1000;
        d = PrevTradingDay(d);
      }
      ++slot;
      ASSERT_TRUE(velmora_test::BarBlockPut(code, slot));
      MeigaraList[slot] = MeigaraRecordType{};
      MeigaraList[slot].Code = static_cast<uint16_t>(code);
      MeigaraList[slot].Slot = static_cast<uint16_t>(slot);
    }
    KabukaFileSetClose();
    MeigaraList[4] = MeigaraRecordType{};
    MeigaraList[4].Code = 9999;
    MeigaraCount = 3;
    LatestDataDate = EncodeDay(2024, 6, 14);
    TamaKimatuDate = EncodeDay(2024, 6, 14);
  }
  // The row of the section total `label`.
  int Section(const char* label) { return RowOf(label); }
};

TEST_F(BookValuation, OpenPositionsAreValuedAtTheStoredClosesAndRecordedAsPlanOne) {
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 50000, .kabusu = 1000,
         .kesai = {4}, .kesaiVol = {400}},
        {.pstn = 2, .code = 1302, .kind = 1, .date = EncodeDay(2024, 5, 2), .kabuka = 25000, .kabusu = 200},
        {.pstn = 3, .code = 1302, .kind = 3, .date = EncodeDay(2024, 5, 3), .kabuka = 40000, .kabusu = 100},
        {.pstn = 4, .code = 1301, .kind = 2, .date = EncodeDay(2024, 5, 20), .kabuka = 60000, .kabusu = 400,
         .kesai = {1}, .kesaiVol = {400}},
        {.pstn = 5, .code = 1301, .kind = 132, .date = EncodeDay(2024, 5, 25), .kabuka = 0, .kabusu = 600},
        {.pstn = 6, .code = 1301, .kind = 128, .date = EncodeDay(2024, 5, 26), .kabuka = 40000, .kabusu = 100}});
  ASSERT_TRUE(TamaNearaiShow(0));
  // cash: 600 bought at 500 (+60,000), 600 split shares (+360,000), 100 deposited at 400 (+20,000)
  const int cash = Section("現物買未決裁");
  ASSERT_GT(cash, 0);
  EXPECT_EQ(1300, GridNum(GridAt(Shares, cash)));
  EXPECT_EQ(780000, GridNum(GridAt(Margin, cash)));  // market value 1,300 × 600
  EXPECT_EQ(440000, GridNum(GridAt(Holdings, cash)));  // unrealised profit
  const int buys = Section("信用買未決裁");
  EXPECT_EQ(60000, GridNum(GridAt(Margin, buys)));
  EXPECT_EQ(10000, GridNum(GridAt(Holdings, buys)));
  const int sells = Section("信用売未決裁");
  EXPECT_EQ(10000, GridNum(GridAt(Holdings, sells)));  // sold at 400, valued at 300
  EXPECT_EQ(460000, GridNum(GridAt(Holdings, RowOf("一般口座合計"))));
  EXPECT_GT(RowOf("元利計"), sells);
  EXPECT_EQ(RowOf("元利計"), TamaLastSumRow);
  // costs whole in the 総額 column, the lines' and the sections'
  const int first = RowOf("1301", Code);
  EXPECT_EQ("", GridAt(AitaiDate, first));
  EXPECT_EQ("300,000", GridAt(AitaiPrice, first));
  EXPECT_EQ("", GridAt(AitaiDate, cash));
  EXPECT_EQ("340,000", GridAt(AitaiPrice, cash));  // 300,000 + 0 (split) + 40,000
  EXPECT_EQ("50,000", GridAt(AitaiPrice, buys));
  // and the column is as wide as the market values' of the same width, so that
  // a cost of millions is not cut on the screen or the page
  EXPECT_GE(TamaGrid.ColWidth(AitaiPrice), TamaGrid.ColWidth(Margin));

  // plan 1 of 1301 holds its last listed position, plan 2 the one before
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(EncodeDay(2024, 5, 26), MeigaraData.Shikake1Date);
  EXPECT_EQ(40000, MeigaraData.Shikake1Kabuka);
  EXPECT_EQ(1, MeigaraData.Shikake1Baibai);
  ASSERT_TRUE(MeigaraDataLoad(1302));
  EXPECT_EQ(-1, MeigaraData.Shikake1Baibai);
  // a second build with the book unchanged writes nothing
  const std::string before = ReadAll(MeigaraDataPath());
  ASSERT_TRUE(TamaNearaiShow(0));
  EXPECT_EQ(before, ReadAll(MeigaraDataPath()));
}

TEST_F(BookValuation, AFailedQuoteValuesAtTheStoredCloseAndLargeValuesStayExact) {
  Book({{.pstn = 1, .code = 1303, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 9000000, .kabusu = 30000}});
  CurrentQuoteMode = 1;
  platform::SetFixedClock(EncodeDay(2024, 6, 14));
  TamaKimatuDate = EncodeDay(2024, 6, 14);
  BarArray[1001].Close = 12345;  // what the live bar was left holding
  int asked = 0;
  TamaViewState.QuoteFetch = [&](int32_t, int32_t&) {
    ++asked;
    return false;
  };
  ASSERT_TRUE(TamaNearaiShow(0));
  EXPECT_EQ(1, asked);
  const int cash = RowOf("現物買未決裁");
  // 30,000 shares at 100,000 yen: three billion yen, past 32 bits
  EXPECT_EQ(3000000000LL, std::stoll(DelComma(GridAt(Margin, cash))));
  EXPECT_EQ(300000000LL, std::stoll(DelComma(GridAt(Holdings, cash))));

  // a quote that came in values at it
  TamaViewState.QuoteFetch = [](int32_t, int32_t& close) {
    close = 110000;
    return true;
  };
  ASSERT_TRUE(TamaNearaiShow(0));
  EXPECT_EQ(600000000LL, std::stoll(DelComma(GridAt(Holdings, RowOf("現物買未決裁")))));
}

TEST_F(BookValuation, AStockOutsideTheCurrentListIsValuedFromTheMasterList) {
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  // the current list holds 1302 only
  MeigaraList[1] = MeigaraList[2];
  MeigaraList[2] = MeigaraRecordType{};
  MeigaraList[2].Code = 9999;
  MeigaraCount = 1;
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 50000, .kabusu = 100}});
  ASSERT_TRUE(TamaNearaiShow(0));
  EXPECT_EQ(60000, GridNum(GridAt(Margin, RowOf("現物買未決裁"))));
  EXPECT_EQ(1, MeigaraCount);
  EXPECT_EQ(1302, MeigaraList[1].Code);
}

// A stock in neither the current list nor the master list (deleted from it)
// has no prices to value it at: its line shows 0 and the user is told which
// stock, once per build, instead of the totals dropping without a word.
TEST_F(BookValuation, AStockInNoListIsValuedAtZeroAndTheUserIsTold) {
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  Book({{.pstn = 1, .code = 1309, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 50000, .kabusu = 100},
        {.pstn = 2, .code = 1309, .kind = 0, .date = EncodeDay(2024, 5, 2), .kabuka = 50000, .kabusu = 100},
        {.pstn = 3, .code = 1301, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 50000, .kabusu = 100}});
  TamaViewState.Messages.clear();
  ASSERT_TRUE(TamaNearaiShow(0));
  EXPECT_EQ(60000, GridNum(GridAt(Margin, RowOf("現物買未決裁"))));  // 1301: 100 at 600; 1309 at 0
  ASSERT_EQ(TamaViewState.Messages.size(), 1u);
  EXPECT_NE(TamaViewState.Messages[0].Text.find("銘柄 1309 は銘柄リストにないため、株価を読めません。"), std::string::npos);
}

TEST_F(BookValuation, ARemovedMiddleLinkLeavesTheLaterLinksCounted) {
  Saved({{.pstn = 1, .code = 1301, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 50000, .kabusu = 400,
          .kesai = {11, 12, 13, 14}, .kesaiVol = {100, 100, 100, 50}},
         {.pstn = 11, .code = 1301, .kind = 2, .date = EncodeDay(2024, 5, 10), .kabuka = 55000, .kabusu = 100, .kesai = {1}, .kesaiVol = {100}},
         {.pstn = 12, .code = 1301, .kind = 2, .date = EncodeDay(2024, 5, 11), .kabuka = 55000, .kabusu = 100, .kesai = {1}, .kesaiVol = {100}},
         {.pstn = 13, .code = 1301, .kind = 2, .date = EncodeDay(2024, 5, 12), .kabuka = 55000, .kabusu = 100, .kesai = {1}, .kesaiVol = {100}},
         {.pstn = 14, .code = 1301, .kind = 2, .date = EncodeDay(2024, 5, 13), .kabuka = 55000, .kabusu = 50, .kesai = {1}, .kesaiVol = {50}}});
  ASSERT_TRUE(TamaRecDelete(BookShown(), Slot(12)));
  const TamaRecordType& buy = TamaRec(Slot(1));
  EXPECT_EQ(14, buy.KesaiNo[2]);
  // 400 less 100, 100 and 50 are open at the valuation day
  EXPECT_EQ(150, TamaOpenSharesAt(buy.KesaiNo, buy.KesaiVol, buy.Kabusu, TamaKimatuDate));
  ASSERT_TRUE(TamaNearaiShow(0));
  EXPECT_EQ(150, GridNum(GridAt(Shares, RowOf("現物買未決裁"))));
  // and a closing of June carries them in
  TamaMonthlySet();
  TamaViewFlags |= 2;
  Period(2024, 6, 14);
  ASSERT_TRUE(TamaKessanShow());
  bool found = false;
  for (int r = 1; r < TamaFirstRow; ++r)
    if (GridAt(Code, r) == "1301" && GridAt(Kind, r) == "現物買") {
      found = true;
      EXPECT_EQ(150, GridNum(GridAt(Shares, r)));
    }
  EXPECT_TRUE(found);
}

// ---- closings -------------------------------------------------------------------------

TEST_F(BookView, ClosingPeriodEnds) {
  // today Thursday 2024-06-20; prices stored up to 2024-06-14
  platform::SetFixedClock(EncodeDay(2024, 6, 20));
  LatestDataDate = EncodeDay(2024, 6, 14);
  TamaViewFlags = 0;
  Book({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 5), .kabuka = 1000}});
  struct Case {
    const char* what;
    int mode, y, m, quote;
    int32_t end;
  } cases[] = {
      {"a past month ends on its last trading day", 4, 2024, 3, 0, EncodeDay(2024, 3, 29)},
      {"the current month with the quote shown ends today", 4, 2024, 6, 1, EncodeDay(2024, 6, 20)},
      {"the current month without the quote ends on the last stored day", 4, 2024, 6, 0, EncodeDay(2024, 6, 14)},
      {"a year stored up to a day ends on it", 8, 2024, 12, 0, EncodeDay(2024, 6, 14)},
      {"a past year ends on its last trading day", 8, 2023, 12, 0, EncodeDay(2023, 12, 29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TamaDispMode = c.mode | 1;
    CurrentQuoteMode = static_cast<uint8_t>(c.quote);
    Period(c.y, c.m, 31);
    ASSERT_TRUE(TamaKessanShow());
    EXPECT_EQ(c.end, TamaKimatuDate);
    EXPECT_EQ(1, TamaGridReady);
  }
}

// The period boxes are typed into: full-width digits (the input method's
// default) are the same period; a text that is no whole number is refused by
// name. A full-width year used to be refused as no year at all.
TEST_F(BookView, PeriodBoxesTypedInFullWidthAreThePeriod) {
  platform::SetFixedClock(EncodeDay(2024, 6, 20));
  LatestDataDate = EncodeDay(2024, 6, 14);
  TamaViewFlags = 0;
  Book({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 5), .kabuka = 1000}});
  TamaDispMode = 4 | 1;
  TamaViewState.YearText = "２０２４";
  TamaViewState.MonthText = "３";
  TamaViewState.DayText = "３１";
  ASSERT_TRUE(TamaKessanShow());
  EXPECT_EQ(EncodeDay(2024, 3, 29), TamaKimatuDate);
  EXPECT_EQ(2024, TamaKessanYear);
  EXPECT_EQ(3, TamaKessanMonth);
  TamaViewState.YearText = "2O24";
  const platform::Status st = TamaKessanShow();
  ASSERT_FALSE(st);
  EXPECT_EQ("決算年が正しくありません。", st.Message());
  EXPECT_EQ("2O24", st.Detail());
}

TEST_F(BookView, ASaturdayMonthEndFallsInItsMonthsClosingAndNoOther) {
  // 2024-08-31 is a Saturday: August's last trading day is the 30th
  platform::SetFixedClock(EncodeDay(2024, 12, 20));
  LatestDataDate = EncodeDay(2024, 12, 20);
  TamaViewFlags = 0;
  Book({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 8, 1), .kabuka = 1000},
        {.pstn = 2, .code = 100, .date = EncodeDay(2024, 8, 31), .kabuka = 500}});
  auto shown = [&](int month) {
    TamaDispMode = 4 | 1;
    Period(2024, month, 31);
    EXPECT_TRUE(TamaKessanShow());
    int n = 0;
    for (int r = RowOf("当月売買"); r > 0 && r < RowOf("当月合計"); ++r)
      if (GridAt(Code, r) == "100") ++n;
    return n;
  };
  EXPECT_EQ(2, shown(8));
  EXPECT_EQ(EncodeDay(2024, 8, 30), TamaKimatuDate);
  EXPECT_EQ(0, shown(9));
}

TEST_F(BookView, CashAndSharesCarriedIntoAClosingCountOnce) {
  platform::SetFixedClock(EncodeDay(2024, 12, 20));
  LatestDataDate = EncodeDay(2024, 12, 20);
  TamaViewFlags = 2;  // before-period lines, no valuation list
  Book({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 5, 1), .kabuka = 1000000},
        {.pstn = 2, .code = 1301, .kind = 0, .date = EncodeDay(2024, 5, 2), .kabuka = 50000, .kabusu = 1000},
        {.pstn = 3, .code = 1301, .kind = 0, .date = EncodeDay(2024, 6, 3), .kabuka = 10000, .kabusu = 100}});
  TamaDispMode = 4 | 1;
  Period(2024, 6, 30);
  ASSERT_TRUE(TamaKessanShow());
  // the purchase before the period is carried with its shares
  const int carried = RowOf("2", Line);
  ASSERT_GT(carried, 0);
  EXPECT_EQ(1000, GridNum(GridAt(Shares, carried)));
  const int flow = RowOf("当月合計");
  EXPECT_EQ(500000, GridNum(GridAt(Cash, flow)));          // the cash carried in
  EXPECT_EQ(490000, GridNum(GridAt(CashBalance, flow)));   // and after the period's purchase
  const int cum = RowOf("当月累計");
  EXPECT_EQ(490000, GridNum(GridAt(Cash, cum)));
  EXPECT_EQ(490000, GridNum(GridAt(CashBalance, cum)));
  EXPECT_EQ(1100, GridNum(GridAt(Shares, cum)));  // 現物株: the carried shares once, plus the period's
}

TEST_F(BookView, AMonthWithoutEntriesShowsItsTotalLabelOnlyAndLongViewsAreCut) {
  platform::SetFixedClock(EncodeDay(2024, 12, 20));
  LatestDataDate = EncodeDay(2024, 12, 20);
  TamaViewFlags = 0;
  Book({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 5, 1), .kabuka = 1000}});
  TamaDispMode = 4 | 1;
  Period(2024, 6, 30);
  ASSERT_TRUE(TamaKessanShow());
  const int flow = RowOf("当月合計");
  ASSERT_GT(flow, 0);
  for (int c = 6; c < Count; ++c) EXPECT_EQ("", GridAt(c, flow)) << c;

  // 80 open positions under the month: 50 rows shown, the top one 45 rows above the last total
  int32_t k = 0;
  for (int n = 1; n <= 80; ++n)
    TamaRec(++k) = Make({.pstn = n, .code = 1301, .kind = 0, .date = EncodeDay(2024, 5, 7), .kabuka = 10000, .kabusu = 100});
  TamaRecCount = k;
  TamaViewFlags = 1;
  Period(2024, 6, 30);
  ASSERT_TRUE(TamaKessanShow());
  EXPECT_EQ(50, TamaShowRows);
  EXPECT_EQ(TamaLastSumRow - 45, TamaFirstRow);
}

// ---- commands ---------------------------------------------------------------------------

TEST_F(BookView, RowMarksToggleBetweenReleaseAndFix) {
  TamaGrid.SetSize(Count, 20);
  TamaGrid.Set(Line, 12, " 12");
  TamaMarkToggle(12);
  EXPECT_EQ("解除12", TamaGrid.Cell(Line, 12));
  EXPECT_EQ("解除", TamaGrid.Cell(Expenses, 12));
  TamaMarkToggle(12);
  EXPECT_EQ("固定12", TamaGrid.Cell(Line, 12));
  EXPECT_EQ("固定", TamaGrid.Cell(Expenses, 12));
}

TEST_F(BookView, StepBackGoesToTheImportsPreviousAccountOnce) {
  WriteBook(f_->BookPath(2), Header(1, TamaBookFormatDate, 45000, "玉帳List_A"),
            {Make({.pstn = 1, .date = 45100, .kabuka = 10000, .kabusu = 100})});
  TamaPrevKoza = 2;
  TamaDispMode = 1;
  platform::Status st;
  EXPECT_FALSE(TamaChoBackCore(st));
  ASSERT_TRUE(st) << st.Text();
  EXPECT_EQ(2, CurAccountNo);
  EXPECT_EQ(1, TamaRecCount);
  EXPECT_EQ(0, TamaPrevKoza);
  EXPECT_TRUE(TamaChoBackCore(st));  // the next F3 leaves

  // from a closing or the stock order one step goes back to the date order
  TamaDispMode = 8 | 1;
  EXPECT_FALSE(TamaChoBackCore(st));
  EXPECT_EQ(1, TamaDispMode & 0xF);
  TamaDispMode = 2;
  EXPECT_FALSE(TamaChoBackCore(st));
  EXPECT_EQ(1, TamaDispMode & 0xF);
  EXPECT_EQ("F8銘柄順ソート", TamaCmdState.F8Caption);
}

TEST_F(BookView, HeaderTogglesAndLookups) {
  Saved({{.pstn = 1, .code = 100, .date = 45000, .kabuka = 1000000},
         {.pstn = 2, .code = 1301, .kind = 0, .date = 45001, .kabuka = 50000, .kabusu = 100},
         {.pstn = 3, .code = 1301, .kind = 0, .date = 45003, .kabuka = 50000, .kabusu = 100},
         {.pstn = 4, .code = 1302, .kind = 0, .date = 45005, .kabuka = 50000, .kabusu = 100}});
  TamaViewFlags = 0;
  Disp();
  platform::Status st;
  // the date basis
  ASSERT_TRUE(TamaHeaderCommand(Date, st));
  EXPECT_EQ("受渡日", TamaGrid.Cell(Date, 0));
  EXPECT_EQ(DateToYymmdd(45003), GridAt(Date, 1));  // settlement dates shown
  ASSERT_TRUE(TamaHeaderCommand(Date, st));
  EXPECT_EQ("約定日", TamaGrid.Cell(Date, 0));
  // the fund columns collapse and expand
  ASSERT_TRUE(TamaHeaderCommand(Funds, st));
  EXPECT_EQ(70, TamaGrid.ColWidth(Fund));
  EXPECT_EQ(0, TamaGrid.ColWidth(Funds));
  ASSERT_TRUE(TamaHeaderCommand(Fund, st));
  EXPECT_EQ(-1, TamaGrid.ColWidth(Fund));
  EXPECT_EQ(70, TamaGrid.ColWidth(Funds));
  // the real-profit columns
  ASSERT_TRUE(TamaHeaderCommand(Profit, st));
  EXPECT_EQ(70, TamaGrid.ColWidth(RealProfit));
  ASSERT_TRUE(TamaHeaderCommand(RealProfit, st));
  EXPECT_LE(TamaGrid.ColWidth(RealProfit), 0);
  // line numbers hidden
  ASSERT_TRUE(TamaHeaderCommand(Line, st));
  EXPECT_EQ("", GridAt(Line, 2));
  ASSERT_TRUE(TamaHeaderCommand(Line, st));
  EXPECT_EQ("2", GridAt(Line, 2));
  // the link column
  ASSERT_TRUE(TamaHeaderCommand(LinkStatus, st));
  EXPECT_EQ("未決裁", GridAt(LinkStatus, 2));

  // lookups: a stock's first and last line, a date's line
  std::string name;
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1301;
  MeigaraList[1].Name.Set("潮見水産");
  MeigaraList[2] = MeigaraRecordType{};
  MeigaraList[2].Code = 9999;
  MeigaraCount = 1;
  EXPECT_EQ(2, TamaCodeLookup(1301, true, name));
  EXPECT_EQ("潮見水産", name);
  EXPECT_EQ(3, TamaCodeLookup(1301, false, name));
  EXPECT_EQ(3, TamaDateLookup(45002, true));
  EXPECT_EQ(3, TamaDateLookup(45003, false));
  EXPECT_EQ(0, TamaDateLookup(45010, true));
}

}  // namespace

// Old books hold entries without ids: F7 on such a row takes the entry the
// row shows, in the stock order as in the date order, never the grid row's number.
TEST_F(BookView, AnEntryWithoutAnIdIsFoundByWhatItsRowShows) {
  Saved({{.pstn = 0, .code = 1302, .date = 45001, .kabuka = 50000, .kabusu = 100},
         {.pstn = 0, .code = 1301, .date = 45002, .kabuka = 40000, .kabusu = 200},
         {.pstn = 0, .code = 1301, .date = 45003, .kabuka = 30000, .kabusu = 300}});
  TamaViewFlags = 0;
  auto rowOfDate = [](int32_t date) {
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (GridAt(Date, r) == DateToYymmdd(date) && !GridAt(Code, r).empty()) return r;
    return 0;
  };
  for (int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    TamaDispMode = mode;
    Disp();
    for (int32_t date : {45001, 45002, 45003}) {
      const int row = rowOfDate(date);
      ASSERT_GT(row, 0);
      ASSERT_TRUE(TamaEntryPrepare(row));
      EXPECT_EQ(date, TamaRec(TamaCurLine).YakujoDate);
    }
  }
  // a row that shows no entry of the book
  TamaGrid.Set(Code, 1, "9999");
  EXPECT_FALSE(TamaEntryPrepare(1));
}

// A yearly closing closes each month another month follows with its running
// total since the year's start; the last month closes with the year's totals.
TEST_F(BookView, AYearlyClosingShowsEachMonthsRunningTotal) {
  platform::SetFixedClock(EncodeDay(2024, 12, 20));
  LatestDataDate = EncodeDay(2024, 12, 20);
  TamaViewFlags = 0;
  Book({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 10), .kabuka = 1000000},
        {.pstn = 2, .code = 1301, .kind = 0, .date = EncodeDay(2024, 3, 4), .kabuka = 50000, .kabusu = 1000},
        {.pstn = 3, .code = 1301, .kind = 0, .date = EncodeDay(2024, 3, 5), .kabuka = 10000, .kabusu = 100},
        {.pstn = 4, .code = 1302, .kind = 0, .date = EncodeDay(2024, 5, 7), .kabuka = 20000, .kabusu = 100}});
  TamaDispMode = 8 | 1;
  Period(2024, 12, 31);
  ASSERT_TRUE(TamaKessanShow());
  const int jan = RowOf("2024年1月"), mar = RowOf("2024年3月");
  ASSERT_GT(jan, 0);
  ASSERT_GT(mar, jan);
  EXPECT_EQ(0, RowOf("2024年5月"));
  EXPECT_EQ("累計", GridAt(Kind, mar));
  // each month row comes after its month's last line and before the next month's first
  EXPECT_LT(RowOf("1", Line), jan);
  EXPECT_LT(RowOf("3", Line), mar);
  EXPECT_GT(RowOf("4", Line), mar);
  EXPECT_EQ(1000000, GridNum(GridAt(CashBalance, jan)));
  EXPECT_EQ(1000000 - 500000 - 10000, GridNum(GridAt(CashBalance, mar)));
  EXPECT_EQ(1000000 - 500000 - 10000 - 20000, GridNum(GridAt(CashBalance, RowOf("当期累計"))));
  // a monthly closing has none
  TamaDispMode = 4 | 1;
  Period(2024, 3, 31);
  ASSERT_TRUE(TamaKessanShow());
  EXPECT_EQ(0, RowOf("2024年3月"));
}

// The pair-number heading turns the order round: ascending becomes descending and back.
TEST_F(BookView, ThePairNumberHeadingTurnsTheOrderRound) {
  Saved({{.pstn = 1, .code = 1301, .date = 45001, .kabuka = 50000, .kabusu = 100},
         {.pstn = 2, .code = 1302, .date = 45002, .kabuka = 50000, .kabusu = 100},
         {.pstn = 3, .code = 1303, .date = 45003, .kabuka = 50000, .kabusu = 100}});
  for (int k = 1; k <= 3; ++k) TamaRec(k).SayaNo = static_cast<uint16_t>(24000 + k);
  TamaViewFlags = 0;
  Disp();
  platform::Status st;
  ASSERT_TRUE(TamaHeaderCommand(SayaNo, st));
  EXPECT_EQ(24003, TamaRec(1).SayaNo);
  EXPECT_EQ(24001, TamaRec(3).SayaNo);
  ASSERT_TRUE(TamaHeaderCommand(SayaNo, st));
  EXPECT_EQ(24001, TamaRec(1).SayaNo);
  EXPECT_EQ(24003, TamaRec(3).SayaNo);
}
