// The portfolio build on plain inputs: positions of the account, the risk
// against the 2 % and 6 % rules, the summary rows, account stepping, balance
// corrections and the printed page.
#include <functional>

#include "BaibaiFixture.h"
#include "DialogsAsker.h"
#include "RecordingPrinter.h"
#include "platform/Files.h"
#include "trade/Portfolio.h"
#include "util/TextAdm.h"

namespace baibai_test {
namespace {

// Checks the portfolio build by filling stocks_ with held stocks, passing them with an account to
// PortFolioBuild, and reading the results back from the shared PortFolioGrid, PortFolioState,
// PortFolioRiskBase and sum records. Stock() adds an entry, Put() and Stop() fill its slots, and
// Build() must run before Cell() or RowOf() has anything to read. The later tests go beyond a
// plain build: they step between accounts, correct balances against the settings file and inspect
// a recorded printout.
class PortfolioTest : public BaibaiTest {
 public:
  // A held stock whose close is `close`; entries filled by the caller.
  PortFolioStock& Stock(int32_t code, int32_t close, uint8_t hoyu = 1) {
    PortFolioStock s;
    s.Code = code;
    s.Name = "銘柄" + std::to_string(code);
    s.Hoyu = hoyu;
    s.Price = close;
    s.NewestDate = newest_;
    s.Block[14].Hizuke = static_cast<uint16_t>(code);
    stocks_.push_back(s);
    return stocks_.back();
  }
  // Slots 1 to 3 serve as buys and slot 6 as a sell in these tests. The price is stored in yen x
  // 100, while Stock() stores the close in plain yen; shares are 16 bits wide, so 65,535 is the
  // limit.
  void Put(PortFolioStock& s, int k, int32_t yen, uint16_t shares, bool margin = false, uint8_t koza = 1,
           uint8_t counted = 1) {
    BaibaiRecordType& r = s.Block[k];
    r.Kabuka = yen * 100;
    r.Kabusu = shares;
    // An entry 73 days old is a fifth of a 365-day year, so the annual rate is five times the
    // profit rate: 10 % becomes 50 %.
    r.Hizuke = static_cast<uint16_t>(newest_ - 73);
    r.Kubun = margin ? 1 : 0;
    r.Koza = koza;
    r.Syukei = counted;
  }
  // Slot 12 holds both stops in different scales: the buy side's in yen x 100, the sell side's in
  // plain yen. A stop of 0 stands for none.
  static void Stop(PortFolioStock& s, int32_t buyStopYen, int32_t sellStopYen) {
    s.Block[12].Kabuka = buyStopYen * 100;
    s.Block[12].Kabuka2 = sellStopYen;
  }
  // Account number 1 matches the default koza of Put(), so entries made with the defaults belong
  // to this account.
  void Build(int64_t cash = 1000000, int64_t mmf = 0, int64_t soneki = 0) {
    PortFolioAccount a;
    a.No = 1;
    a.Name = "本口座";
    a.Genkin = cash;
    a.MMF = mmf;
    a.Soneki = soneki;
    PortFolioBuild(stocks_, a, newest_);
  }
  // Trimming takes off the cell's padding, so expected texts can be written without it.
  std::string Cell(int col, int row) { return Trim(PortFolioGrid.Cell(col, row)); }
  // The row whose name column reads `label`; 0 when none.
  int RowOf(const std::string& label) {
    // The search starts below the heading row, which leaves 0 free as the "not found" answer.
    for (int r = 1; r < PortFolioGrid.RowCount(); ++r)
      if (Cell(pfcol::Name, r) == label) return r;
    return 0;
  }
  std::vector<PortFolioStock> stocks_;
};

// The base is 1,000,000 cash plus 1,000 shares at the close of 1,100, or 2,100,000. The risk is
// (1,000 - 950) x 1,000 = 50,000, which is 2.38 % of the base.
TEST_F(PortfolioTest, CashBuyAgainstTheRules) {
  PortFolioStock& s = Stock(1301, 1100);
  Put(s, 1, 1000, 1000);
  Stop(s, 950, 0);
  Build();
  EXPECT_EQ(PortFolioRiskBase, 2100000);
  EXPECT_EQ(Cell(pfcol::Kubun, 1), "現物買");
  EXPECT_EQ(Cell(pfcol::Risk, 1), "50,000");
  EXPECT_EQ(Cell(pfcol::RiskPct, 1), "2.38");
  EXPECT_EQ(Cell(pfcol::Soneki, 1), "100,000");
  EXPECT_EQ(Cell(pfcol::SonekiPct, 1), "10.0");
  EXPECT_EQ(Cell(pfcol::Nenritsu, 1), "50");
  EXPECT_EQ(Trim(PortFolioState.Percnt2), "42,000");
  EXPECT_EQ(Trim(PortFolioState.Percnt6), "126,000");
  EXPECT_EQ(Trim(PortFolioState.RiskTTL), "50,000");
  // The 6 % limit leaves 126,000 - 50,000 = 76,000 of risk; divided by 0.06 that is 1,266,666 with
  // the fraction dropped.
  EXPECT_EQ(Trim(PortFolioState.ShikinYoyuu), "1,266,666");
  const int total = RowOf("合計");
  ASSERT_GT(total, 0);
  EXPECT_EQ(Cell(pfcol::Shikake, total), "2,000,000");
  EXPECT_EQ(Cell(pfcol::JikaSogaku, total), "2,100,000");
  EXPECT_GT(RowOf("現物取引収支"), 0);
}

// With 100 shares closing at 1,100 the base is 1,110,000. Without a stop the full 100,000 is at
// risk, giving 9.01 %; a stop at 900 risks 10,000, under 2 %, and shows a dash in place of a
// figure.
TEST_F(PortfolioTest, RowsAndRiskCases) {
  struct Case {
    const char* name;
    std::function<void(PortfolioTest&)> setup;
    int rows;               // position rows
    std::string riskPct;    // column 16 of the first row
    int64_t risk;           // the total risk
  };
  const Case cases[] = {
      {"no positions", [](PortfolioTest&) {}, 0, "", 0},
      {"stop equal to the entry: safe",
       [](PortfolioTest& t) {
         auto& s = t.Stock(1301, 1100);
         t.Put(s, 1, 1000, 100);
         Stop(s, 1000, 0);
       },
       1, "-Safe-", 0},
      {"no stop: the whole entry amount",
       [](PortfolioTest& t) { t.Put(t.Stock(1301, 1100), 1, 1000, 100); }, 1, "9.01", 100000},
      {"within 2 %",
       [](PortfolioTest& t) {
         auto& s = t.Stock(1301, 1100);
         t.Put(s, 1, 1000, 100);
         Stop(s, 900, 0);
       },
       1, "　－", 10000},
      {"other account, not counted, cash sell, no shares: no rows",
       [](PortfolioTest& t) {
         auto& s = t.Stock(1301, 1100);
         t.Put(s, 1, 1000, 100, false, 2);
         t.Put(s, 2, 1000, 100, false, 1, 0);
         t.Put(s, 6, 1000, 100, false);
         t.Put(s, 3, 1000, 0);
       },
       0, "", 0},
      {"formerly held alone: not in the build",
       [](PortfolioTest& t) { t.Put(t.Stock(1302, 1100, 8 | 16), 1, 1000, 100); }, 0, "", 0},
      {"the market index codes never",
       [](PortfolioTest& t) { t.Put(t.Stock(1001, 1100), 1, 1000, 100); }, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so the stocks of the previous case must go first.
    stocks_.clear();
    c.setup(*this);
    Build();
    int positions = 0;
    // Summary rows have an empty code column, so counting filled codes counts positions alone.
    for (int r = 1; r < PortFolioGrid.RowCount(); ++r)
      if (!Cell(pfcol::Code, r).empty()) ++positions;
    EXPECT_EQ(positions, c.rows);
    EXPECT_EQ(Cell(pfcol::RiskPct, 1), c.riskPct);
    EXPECT_EQ(GenbutuBuySum.Risk + SinyoBuySum.Risk + SinyoSellSum.Risk, c.risk);
    for (const char* always : {"現金預金", "合計", "現物信用仕掛総計", "総合計"}) EXPECT_GT(RowOf(always), 0) << always;
    // The four rows above appear even for an empty portfolio, whereas the cash and margin balance
    // rows need a position of their kind.
    if (c.rows == 0) {
      EXPECT_EQ(RowOf("現物取引収支"), 0);
      EXPECT_EQ(RowOf("信用取引収支合計"), 0);
    }
  }
}

// Cash 1,000,000 plus 100 shares at 1,000 gives 1,100,000. The loss of 100,000 is taken off, but
// the gain of 500,000 is not added.
TEST_F(PortfolioTest, RealisedLossLowersTheBaseAndAGainDoesNot) {
  Put(Stock(1301, 1000), 1, 1000, 100);
  Build(1000000, 0, -100000);
  EXPECT_EQ(PortFolioRiskBase, 1000000);
  Build(1000000, 0, 500000);
  EXPECT_EQ(PortFolioRiskBase, 1100000);
}

// For the short sale the signs turn round: a fall from 1,000 to 900 on 200 shares earns 20,000,
// and the stop above the entry risks (1,050 - 1,000) x 200 = 10,000.
TEST_F(PortfolioTest, MarginRows) {
  auto& a = Stock(1301, 1100);
  Put(a, 1, 1000, 100, true);  // 信用買
  Stop(a, 950, 0);
  auto& b = Stock(1302, 900, 2);
  Put(b, 6, 1000, 200, true);  // 信用売
  Stop(b, 0, 1050);
  Build();
  EXPECT_EQ(Cell(pfcol::Kubun, 1), "信用買");
  EXPECT_EQ(Cell(pfcol::Kubun, 2), "信用売");
  EXPECT_EQ(Cell(pfcol::Soneki, 2), "20,000");
  EXPECT_EQ(Cell(pfcol::Risk, 2), "10,000");
  EXPECT_EQ(SinyoBuySum.Soneki, 10000);
  EXPECT_EQ(SinyoSellSum.Shikake, 200000);
  EXPECT_EQ(SinyoSellSum.Risk, 10000);
  const int sum = RowOf("信用取引収支合計");
  ASSERT_GT(sum, 0);
  EXPECT_EQ(Cell(pfcol::Kabusu, sum), "300");
  EXPECT_EQ(Cell(pfcol::Soneki, sum), "30,000");
  EXPECT_EQ(RowOf("現物取引収支"), 0);
  const int all = RowOf("総合計");
  EXPECT_EQ(Cell(pfcol::Shikake, all), "1,300,000");  // cash + both margin entries
}

// Each entry amounts to 3,000,000,000 yen, already past a signed 32-bit integer, and the three
// together pass an unsigned one. The share count of 60,000 still fits its 16-bit field.
TEST_F(PortfolioTest, SumsBeyond32Bits) {
  for (int i = 0; i < 3; ++i) Put(Stock(2001 + i, 50000), 1, 50000, 60000);
  Build(0);
  // The leading int64_t makes the whole product 64-bit; 60000 * 50000 in int would overflow.
  EXPECT_EQ(GenbutuBuySum.Shikake, int64_t(3) * 60000 * 50000);
  EXPECT_EQ(Cell(pfcol::Shikake, RowOf("現物取引収支")), "9,000,000,000");
}

TEST_F(PortfolioTest, OrderColumnEmptiesTheLastRowToTheGridsEnd) {
  Put(Stock(1301, 1100), 1, 1000, 100);
  Build();
  const int last = PortFolioGrid.RowCount() - 1;
  // Filling the last row with a marker makes the clearing visible in each column from 1 to the
  // last, whatever the build had left there.
  for (int c = 1; c < pfcol::Count; ++c) PortFolioGrid.Set(c, last, "x");
  PortFolioOrderColumn();
  EXPECT_EQ(PortFolioGrid.ColCount(), pfcol::Count);
  EXPECT_EQ(PortFolioGrid.Cell(pfcol::Order, 0), "発注");
  for (int c = 1; c < pfcol::Count; ++c) EXPECT_EQ(PortFolioGrid.Cell(c, last), "") << c;
  EXPECT_EQ(Cell(pfcol::Code, 1), "1301");  // the position rows stay
}

// Account numbers are one above the Kouza index. From 3 the step skips the accounts without a file
// name to reach 6 (index 5), then wraps round to 1 (index 0). With no file names at all it fails
// and leaves the current number alone.
TEST_F(PortfolioTest, NextAccountStopsAfterOneRound) {
  for (auto& k : TeisuRec.Kouza) k.KouzaFile.Set("");
  CurAccountNo = 3;
  const platform::Status none = PortFolioNextAccount();
  EXPECT_FALSE(none);
  EXPECT_EQ(CurAccountNo, 3);
  TeisuRec.Kouza[5].KouzaFile.Set("Ｅ口座.dat");
  TeisuRec.Kouza[0].KouzaFile.Set("本口座.dat");
  ASSERT_TRUE(PortFolioNextAccount());
  EXPECT_EQ(CurAccountNo, 6);
  ASSERT_TRUE(PortFolioNextAccount());
  EXPECT_EQ(CurAccountNo, 1);
}

TEST_F(PortfolioTest, BalancesAreSavedWhenCorrectedNotByTheBuild) {
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, before));
  // This value differs from the file's, so a build that saved the settings would show up in the
  // comparison of before and after.
  TeisuRec.Kouza[0].KouzaGenkin = 777;  // in memory only
  TeisuRec.Kouza[0].KouzaMMF = 0;
  TeisuRec.Kouza[0].KouzaSoneki = 0;
  Put(Stock(1301, 1100), 1, 1000, 100);
  PortFolioBuild(stocks_, PortFolioAccountOf(1), newest_);
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, after));
  EXPECT_EQ(before, after);

  // Text that is not a plain number is refused and the balance in memory stays at 777. Index 0 is
  // the cash balance, index 2 the realised profit or loss.
  EXPECT_FALSE(PortFolioBalanceSet(0, "12万"));
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaGenkin, 777);
  ASSERT_TRUE(PortFolioBalanceSet(0, "2,000,000"));
  ASSERT_TRUE(PortFolioBalanceSet(2, "-50000"));
  EXPECT_EQ(Trim(PortFolioState.KozaShikin), "2,000,000");
  // Emptying the record before loading proves that the corrected balances come from the file and
  // not from memory.
  TeisuRec = {};
  ASSERT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaGenkin, 2000000);
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaSoneki, -50000);
  // The loss lowers the base of the last build at once.
  EXPECT_EQ(PortFolioRiskBase, 777 + 110000 - 50000);
}

TEST_F(PortfolioTest, PrintCarriesRowsToFurtherPages) {
  velmora_test::RecordingPrinter printer(2878, 4000);
  auto& s = Stock(1301, 1100);
  Put(s, 1, 1000, 1000);
  Stop(s, 950, 0);
  Build();
  ASSERT_TRUE(PortFolioPrint(velmora_test::TestAsker()));
  ASSERT_EQ(printer.documents.size(), 1u);
  // This reference is used only before the second print, which adds a document and may move the
  // recorded ones.
  const auto& page = printer.documents[0].pages[0];
  // u = 1: the first position row at y = 200 + 80 + 160 + 2 x 80, column 7 at x 1260.
  const std::vector<std::string> row1 = velmora_test::TextsAt(page, 600);
  ASSERT_FALSE(row1.empty());
  bool found = false;
  for (const auto& t : page)
    if (t.y == 600 && t.x == 1260) {
      EXPECT_EQ(Trim(t.text), "1,000,000");
      found = true;
    }
  EXPECT_TRUE(found);
  for (const auto& t : page)
    if (t.y == 600 && t.x == 600) { EXPECT_EQ(t.text, "買  "); }
  EXPECT_EQ(printer.documents[0].pages.size(), 1u);

  // 80 positions (a margin buy prints 買 too) go on to a second page.
  stocks_.clear();
  // Odd entries are margin buys, so 40 positions of each kind share the 80 rows.
  for (int i = 0; i < 80; ++i) Put(Stock(2000 + i, 1100), 1, 1000, 100, i % 2 == 1);
  Build();
  ASSERT_TRUE(PortFolioPrint(velmora_test::TestAsker()));
  const auto& doc = printer.documents[1];
  ASSERT_GE(doc.pages.size(), 2u);
  // Counting over all pages catches a row lost or printed twice at the page break. At x = 60 only
  // numeric texts count, so a heading or label there does not add to the codes.
  int kinds = 0, codes = 0;
  for (const auto& p : doc.pages)
    for (const auto& t : p) {
      if (t.text == "買  ") ++kinds;
      if (t.x == 60 && IsNumeric(Trim(t.text))) ++codes;
      EXPECT_LT(t.y, 4000);
    }
  EXPECT_EQ(kinds, 80);
  EXPECT_EQ(codes, 80);
}

}  // namespace
}  // namespace baibai_test
