// The second broker's saved handbook pages (F6): one EUC-JP page per stock.
#include "FileHelpers.h"
#include "ResultsFixture.h"
#include "platform/CodePage.h"
#include "platform/Journal.h"
#include "results/ResultsImports.h"
#include "util/TextAdm.h"
#include "util/jeuc.h"

namespace results_test {
namespace {

std::string Td(const std::string& s) { return "<td>" + s + "</td>"; }
// Only the label, the sales and the dividend vary. The other four figures are the same in each
// row, so a test tells rows apart by period and dividend.
std::string RowHtml(const std::string& label, const std::string& sales, const std::string& div) {
  return "<tr><td>&nbsp;" + label + "</td>" + Td(sales) + Td("100") + Td("110") + Td("60") + Td("30.5") +
         "<td><span>" + div + "</span></td></tr>";
}

// The default shape is a page that reads without error; a test changes just the fields it is
// about. The expected numbers in the tests come from these defaults, so a change here has to be
// followed there.
struct PageShape {
  std::string code = "1301";
  std::string name = "潮見　水産";
  std::string shares = "発行済　12,000千株 単位100株 貸借 時価総額 85億円";
  // The label decides where a row lands: 連 rows are looked up in GyosekiBuf 101 to 200 and 単 rows
  // in 1 to 100. 予 marks the forecast year. The dividends cover a plain number, a range, a number
  // in 万 and a range starting at zero.
  std::string rows = RowHtml("連22.3", "1,000", "10") + RowHtml("連23.3", "1,200", "10～12") +
                     RowHtml("連24.3予", "1,300", "1.5万") + RowHtml("単23.3", "900", "0～12");
  // The second cell carries both the period the figures belong to and their money unit, so
  // replacing it changes how the amounts after it are scaled.
  std::string finance = Td("内容") + Td("&lt;23.3&gt;百万円") + Td("総資産") + Td("500,000") + Td("株主資本") +
                        Td("200,000") + Td("株主資本比率") + Td("40.0%") + Td("資本金") + Td("50,000") +
                        Td("利益剰余金") + Td("100,000") + Td("有利子負債") + Td("30,000");
  std::string employees = "連40,000名 単800名";
  std::string cashUnit = "百万円";
  bool closing = true;
};

// The issue stands before the code cell, and TheIssueIsKnownBeforeTheFirstPage relies on that
// order: it cuts away all text before the code to get a page that names no issue.
std::string PageUtf8(const PageShape& p) {
  std::string s = "<html><body>会社情報 東洋経済　<b>2024年第2集</b>" + Td(p.code) + Td(p.name) + Td("x") + "\n";
  s += "【業種コード】" + Td("0050") + "【従業員】" + Td(p.employees) + "【株式】" + Td(p.shares);
  s += "【本社】" + Td("東京都") + "【業績】" + p.rows;
  s += "【配当】" + Td("予想配当利回: 2.5%") + "BPS(円):" + Td("連23.3&gt;1,500(1,400)");
  s += "【財務】" + p.finance;
  // Amounts come in pairs, the second in parentheses. The plain one is expected in CfCur and the
  // bracketed one in CfNext: 10,000 in CfCur[0], and -4,000 in CfNext[1] for the investment line.
  s += "【キャッシュフロー】" + Td(p.cashUnit) + Td("営業CF") + Td("10,000") + Td("(9,000)") + Td("投資CF") +
       Td("-5,000") + Td("(-4,000)") + Td("財務CF") + Td("-1,000") + Td("(-2,000)") + Td("現金等") + Td("24,000") +
       Td("(18,000)");
  if (p.closing) s += "【ご注意】" + Td("…") + "</body></html>";
  return s;
}

// Each test writes pages into a folder under the data folder, runs the import on it, then loads a
// stock back into the global records and checks those.
class Broker2Test : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    folder_ = DataFolder + "pages/";
    ASSERT_TRUE(platform::ForceDirectories(folder_));
    // The stop test sets this flag to 0 through its pump, so it has to be set again for each test.
    RunFlag = 1;
  }
  // The file name comes from the code argument and not from the page, so a test can store a page
  // under the name of another stock. The text goes from UTF-8 through Shift-JIS to EUC-JP, the
  // encoding of the saved pages.
  void Put(int code, const std::string& utf8) {
    ASSERT_TRUE(platform::WriteWholeFile(folder_ + Broker2PageName(code), SjisToEuc(platform::Utf8ToSjis(utf8)) + "\r\n"));
  }
  platform::Result<ImportOutcome> Run(int start = 1301) {
    // A failed status becomes a failed result, which carries no outcome. Tests that need the
    // counts or the unread pages after a failure look at out_ instead.
    if (auto s = Broker2KihoFolderRead(folder_, start, ui_, out_); !s) return s;
    return out_;
  }
  // Returns the first row of that period between lo and hi, or null. The pointer leads into
  // GyosekiBuf, so the next Load changes what it points at.
  const GyosekiRecordType* Find(int lo, int hi, int32_t period) {
    for (int i = lo; i <= hi; ++i)
      if (GyosekiBuf[i].Kessanki == period) return &GyosekiBuf[i];
    return nullptr;
  }
  // Looks the code up in the list in memory, so a test that wants the saved list calls
  // MeigaraListLoad first. Clearing the rows before the read keeps those of a stock loaded earlier
  // from being found by mistake.
  void Load(int code) {
    const int32_t i = MeigaraIndexFind(code);
    ASSERT_NE(i, MeigaraNotFound);
    Select(i);
    uint8_t flags = 0;
    GyosekiClear(0, 200);
    ASSERT_TRUE(GyosekiRead(CurMeigaraCode, CurMeigaraSlot, flags));
  }
  std::string folder_;
  KihoUi ui_;
  ImportOutcome out_;  // what the last run left, however it ended
};

TEST_F(Broker2Test, PageIntoRowsStockDataAndListEntry) {
  Put(1301, PageUtf8(PageShape{}));
  auto r = Run();
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 1);
  EXPECT_TRUE(platform::FileExists(folder_ + "業績誌読込済/" + Broker2PageName(1301)));
  EXPECT_FALSE(platform::FileExists(folder_ + Broker2PageName(1301)));
  ASSERT_TRUE(MeigaraListLoad());
  Load(1301);
  // The heading 2024年第2集 is expected to count as 1 April 2024.
  const int32_t issue = Day(2024, 4, 1);
  const auto* r22 = Find(101, 200, Day(2022, 3, 31));
  const auto* r23 = Find(101, 200, Day(2023, 3, 31));
  const auto* r24 = Find(101, 200, Day(2024, 3, 31));
  ASSERT_TRUE(r22 && r23 && r24);
  // Kubun is 2 for the older year, 4 for the latest actual year, and the issue date itself for the
  // forecast year.
  EXPECT_EQ(r22->Kubun, 2);
  EXPECT_EQ(r23->Kubun, 4);
  EXPECT_EQ(r24->Kubun, issue);
  EXPECT_FLOAT_EQ(r23->Haitou, 11);      // 10～12
  EXPECT_FLOAT_EQ(r24->Haitou, 15000);   // 1.5万
  // A large value is kept as its hundreds with a minus sign: 40,000 / 100 = 400, stored as -400.
  // The capital below works alike, 50,000 giving -500.
  EXPECT_EQ(r23->Shainsu, -400);         // 40,000 employees
  EXPECT_EQ(r23->Shihonkin, -500);       // 50,000 millions
  EXPECT_EQ(r23->Bps, 1500);
  const auto* t23 = Find(1, 100, Day(2023, 3, 31));
  ASSERT_TRUE(t23);
  EXPECT_EQ(t23->Kubun, 4);
  EXPECT_FLOAT_EQ(t23->Haitou, 0);  // a range with a zero bound
  // The page writes the name with a full-width space; both the stock data and the list entry hold
  // it without.
  EXPECT_EQ(MeigaraData.Name.Get(), "潮見水産");
  EXPECT_EQ(MeigaraList[1].Name.Get(), "潮見水産");
  EXPECT_EQ(MeigaraData.Gyosyu, 21);
  EXPECT_EQ(MeigaraData.HakkoKabusu, 12000);
  EXPECT_EQ(JikaSogakuOku(MeigaraData), 85);  // 85億円 is 85 in 億
  EXPECT_EQ(MeigaraData.Shihonkin, -500);
  EXPECT_FLOAT_EQ(MeigaraData.JikoShihonHi, 40);
  EXPECT_EQ(MeigaraData.CfCur[0], 10000);
  EXPECT_EQ(MeigaraData.CfNext[1], -4000);
  EXPECT_EQ(MeigaraData.GenkinCur, 24000);
  EXPECT_FLOAT_EQ(MeigaraData.IchikabuGenkin, 2000);  // 24,000 millions / 12,000 thousand shares
  EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, issue);
  EXPECT_EQ(MeigaraList[1].Tani, 100);
  // The low three bits hold the margin kind, and 貸借 on the page gives 2.
  EXPECT_EQ(MeigaraList[1].Torihiki & 7, 2);
}

TEST_F(Broker2Test, NumbersOfThePage) {
  struct Case {
    const char* what;
    PageShape shape;
    std::function<void()> check;
  };
  PageShape years;
  // Two-digit years turn at 50: 49 is read as 2049 and 50 as 1950.
  years.rows = RowHtml("連49.3", "1,000", "10") + RowHtml("連50.3", "1,000", "10");
  PageShape oku;
  // One 億 is 100 millions, so the capital of 500 becomes 50,000 millions, stored as -500, and
  // total assets of 5,000 become 500,000.
  oku.finance = Td("内容") + Td("&lt;23.3&gt;億円") + Td("総資産") + Td("5,000") + Td("株主資本") + Td("2,000") +
                Td("株主資本比率") + Td("40.0%") + Td("資本金") + Td("500") + Td("利益剰余金") + Td("1,000") +
                Td("有利子負債") + Td("300");
  PageShape trillion;
  // One 兆 is 10,000 億, so 1.5兆 is 15,000 in 億.
  trillion.shares = "発行済　12,000千株 単位100株 貸借 時価総額 1.5兆円";
  PageShape longName;
  longName.name = "A" + std::string() + [] {
    std::string s;
    for (int k = 0; k < 30; ++k) s += "株";
    return s;
  }();
  const Case cases[] = {
      {"years 49 and 50", years,
       [&] {
         EXPECT_TRUE(Find(101, 200, Day(2049, 3, 31)));
         EXPECT_TRUE(Find(101, 200, Day(1950, 3, 31)));
       }},
      {"a 億円 page's capital takes the unit", oku,
       [&] {
         EXPECT_EQ(MeigaraData.Shihonkin, -500);
         EXPECT_EQ(MeigaraData.SouShisanCur, 500000);
         const auto* r = Find(101, 200, Day(2023, 3, 31));
         ASSERT_TRUE(r);
         EXPECT_EQ(r->Shihonkin, -500);
       }},
      {"1.5兆円", trillion, [&] { EXPECT_EQ(JikaSogakuOku(MeigaraData), 15000); }},
      {"a long name is cut at a character", longName,
       [&] {
         // In Shift-JIS the name takes 1 + 30 × 2 = 61 bytes. The 45 that stay are the A and 22
         // whole characters, 1 + 22 × 2; the search for a question mark looks for a character cut
         // in half.
         EXPECT_EQ(MeigaraData.Name.Raw().size(), 45u);
         EXPECT_EQ(platform::SjisToUtf8(MeigaraData.Name.Raw()).find('?'), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases can share one file name because a page that was read is moved out of the folder.
    // They also share the stored data, each run going over what the one before left.
    Put(1301, PageUtf8(c.shape));
    auto r = Run();
    ASSERT_TRUE(r) << r.status().Text();
    ASSERT_TRUE(MeigaraListLoad());
    Load(1301);
    c.check();
  }
}

TEST_F(Broker2Test, MarginReportMismatchAndNumberError) {
  PageShape noMargin;
  noMargin.code = "2001";
  noMargin.shares = "発行済　1,000千株 単位100株 時価総額 1,234億円";
  Put(2001, PageUtf8(noMargin));
  PageShape other;
  other.code = "1301";  // the page of 3001 names 1301
  Put(3001, PageUtf8(other));
  // A page that names another stock does not fail the run: it is listed in NotRead and left in
  // place, while the page of 2001 is still read.
  auto r = Run();
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 1);
  ASSERT_EQ(r.Value().NotRead.size(), 1u);
  EXPECT_NE(r.Value().NotRead[0].find(Broker2PageName(3001)), std::string::npos);
  EXPECT_TRUE(platform::FileExists(folder_ + Broker2PageName(3001)));  // stays where it is
  std::string report;
  ASSERT_TRUE(platform::ReadWholeFile(folder_ + "業績誌読込レポート/貸借変更.txt", report));
  EXPECT_EQ(report, platform::Utf8ToSjis("銘柄コード,銘柄,旧信用,信用\r\n[の表示がない時, 時価総額 1,234億円,2001,潮見水産,貸借,=>,\r\n"));
  ASSERT_TRUE(MeigaraListLoad());
  // Without a margin kind on the page, the bit for 貸借 is cleared, while bit 8 is set.
  EXPECT_EQ(MeigaraList[2].Torihiki & 2, 0);
  EXPECT_EQ(MeigaraList[2].Torihiki & 8, 8);
  // Stock 3001 was not touched.
  ASSERT_TRUE(MeigaraDataLoad(3001));
  EXPECT_NE(MeigaraData.Name.Get(), "潮見水産");

  // A cell that is no number ends the run naming the file, the stock and the text.
  PageShape bad;
  bad.rows = RowHtml("連23.3", "1,2x0", "10");
  Put(1301, PageUtf8(bad));
  auto e = Run();
  ASSERT_FALSE(e);
  EXPECT_NE(e.status().Text().find("業績誌1301.txt"), std::string::npos);
  EXPECT_NE(e.status().Text().find("1,2x0"), std::string::npos);
  EXPECT_TRUE(platform::FileExists(folder_ + Broker2PageName(1301)));
  // So does a unit the list entry cannot hold.
  PageShape wide;
  wide.shares = "発行済　12,000千株 単位70000株 貸借 時価総額 85億円";
  // The failed run left the page of 1301 in the folder, so this replaces it.
  Put(1301, PageUtf8(wide));
  auto u = Run();
  ASSERT_FALSE(u);
  EXPECT_NE(u.status().Text().find("「70000」"), std::string::npos) << u.status().Text();
  EXPECT_EQ(MeigaraList[1].Tani, 100);
}

TEST_F(Broker2Test, EndlessAndOverlongPagesEnd) {
  // No 【ご注意】, text after the last heading without a tag: the scan ends
  // and the rows are still written.
  PageShape open;
  open.closing = false;
  std::string page = PageUtf8(open) + "【業種名】trailing text";
  Put(1301, page);
  auto r = Run();
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 1);
  // 205 consolidated rows: the ones beyond the half are dropped.
  PageShape many;
  many.rows.clear();
  // Labels run from 連10.1 through years 10 to 49 and months 1 to 12. They repeat after 120 rows,
  // so k = 120 gives 連10.1 again, and the 205 rows hold 120 different periods for a half of 100
  // places.
  for (int k = 0; k < 205; ++k) many.rows += RowHtml("連" + std::to_string(10 + k % 40) + "." + std::to_string(1 + k % 12), "1,000", "10");
  Put(2001, [&] {
    PageShape s = many;
    s.code = "2001";
    return PageUtf8(s);
  }());
  auto m = Run(2001);
  ASSERT_TRUE(m) << m.status().Text();
  EXPECT_EQ(m.Value().Read, 1);
}

TEST_F(Broker2Test, TheIssueIsKnownBeforeTheFirstPage) {
  // 1301's page does not name the issue; 2001's does. 1301's forecast row
  // still gets the issue date, and only 2001 takes it as its input date.
  std::string first = PageUtf8(PageShape{});
  first.erase(0, first.find("<td>1301</td>"));
  Put(1301, first);
  PageShape second;
  second.code = "2001";
  Put(2001, PageUtf8(second));
  auto r = Run();
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 2);
  ASSERT_TRUE(MeigaraListLoad());
  Load(1301);
  const auto* f = Find(101, 200, Day(2024, 3, 31));
  ASSERT_TRUE(f);
  // The date can only come from the second page, so the issue has to be looked for across the
  // pages before the first one is written.
  EXPECT_EQ(f->Kubun, Day(2024, 4, 1));
  EXPECT_NE(MeigaraData.GyosekiNyuryokubi, Day(2024, 4, 1));
  Load(2001);
  EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, Day(2024, 4, 1));
}

TEST_F(Broker2Test, EachPageTakesItsOwnMoneyUnit) {
  // 1301's page is in 億円 throughout; 2001's names no unit: its amounts are
  // millions, not the unit of the page before.
  PageShape oku;
  oku.finance = Td("内容") + Td("&lt;23.3&gt;億円") + Td("総資産") + Td("5,000") + Td("株主資本") + Td("2,000") +
                Td("株主資本比率") + Td("40.0%") + Td("資本金") + Td("500") + Td("利益剰余金") + Td("1,000") +
                Td("有利子負債") + Td("300");
  oku.cashUnit = "億円";
  Put(1301, PageUtf8(oku));
  PageShape plain = oku;
  plain.code = "2001";
  // Taking out 億円 leaves the period in the cell, so the figures still belong to a year but have no
  // unit.
  plain.finance = DelSubStr(oku.finance, "億円");
  plain.cashUnit = "&lt;23.3&gt;";
  Put(2001, PageUtf8(plain));
  auto r = Run();
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 2);
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.Shihonkin, -500);  // 50,000 millions
  // 10,000 億 is 1,000,000 millions. The same cell on the page of 2001 stays 10,000.
  EXPECT_EQ(MeigaraData.CfCur[0], 1000000);
  ASSERT_TRUE(MeigaraDataLoad(2001));
  EXPECT_EQ(MeigaraData.Shihonkin, 500);
  EXPECT_EQ(MeigaraData.SouShisanCur, 5000);
  EXPECT_EQ(MeigaraData.CfCur[0], 10000);
  EXPECT_EQ(MeigaraData.GenkinCur, 24000);
}

TEST_F(Broker2Test, AFailedSaveLeavesNoReportLineClaimingIt) {
  // 2001's page has no margin kind (a report line); its save fails.
  PageShape noMargin;
  noMargin.code = "2001";
  noMargin.shares = "発行済　1,000千株 単位100株 時価総額 1,234億円";
  Put(2001, PageUtf8(noMargin));
  auto bytes = [](const std::string& path) {
    std::string b;
    (void)platform::ReadWholeFile(path, b);  // "" when there is none yet
    return b;
  };
  // Both stores are copied before the run so that they can be compared byte by byte after the
  // failed save.
  const std::string data = bytes(MeigaraDataPath()), results = bytes(GyosekiFilePath(2));
  // With 0 the very next journal write fails, which is the save of this page.
  platform::FailNextJournalWriteAfter(0);
  auto r = Run();
  ASSERT_FALSE(r);
  EXPECT_EQ(out_.Read, 0);
  EXPECT_FALSE(platform::FileExists(folder_ + "業績誌読込レポート/貸借変更.txt"));
  EXPECT_TRUE(platform::FileExists(folder_ + Broker2PageName(2001)));  // stays for the next run
  EXPECT_EQ(MeigaraList[2].Torihiki & 2, 2);  // the list entry in memory is put back too
  EXPECT_EQ(MeigaraList[2].Name.Get(), "銘柄2001");
  EXPECT_EQ(bytes(MeigaraDataPath()), data);
  EXPECT_EQ(bytes(GyosekiFilePath(2)), results);
}

// The window handles its events while a batch of the run is open too; a save
// another window makes there is its own, on the disk when the pump returns.
TEST_F(Broker2Test, TheWindowHandlesItsEventsWhileABatchIsOpen) {
  for (const char* code : {"1301", "2001", "3001"}) {
    PageShape p;
    p.code = code;
    Put(std::stoi(code), PageUtf8(p));
  }
  ImportPumpProbe probe;
  // The probe has to be in place before the run, since it saves a file of its own from inside the
  // pump.
  ui_.Pump = probe.Pump();
  auto r = Run();
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 3);
  EXPECT_GT(probe.inBatch, 0) << "the window waits for the run's batch";
  EXPECT_TRUE(probe.ownSaveOnDisk);
  EXPECT_EQ(probe.OwnFileBytes(), "WWWWWWWW");
  EXPECT_FALSE(platform::Transaction::Active());
}

TEST_F(Broker2Test, PagesNotReadAreStillNamedAfterAFailureOrAStop) {
  PageShape other;
  other.code = "1301";  // the page of 2001 names 1301
  Put(2001, PageUtf8(other));
  PageShape bad;
  bad.code = "3001";
  bad.rows = RowHtml("連23.3", "1,2x0", "10");
  Put(3001, PageUtf8(bad));
  auto r = Run();
  ASSERT_FALSE(r);
  // The page of 2001 was passed over before 3001 ended the run, and its entry must survive that
  // failure.
  ASSERT_EQ(out_.NotRead.size(), 1u);
  EXPECT_NE(out_.NotRead[0].find(Broker2PageName(2001)), std::string::npos);

  // Stopped after 2001's page: the list is there too.
  KihoUi stopping;
  stopping.Pump = [] { RunFlag = 0; };
  // A stop is a success with Stopped set, not a failure. The same out_ is passed again, and one
  // entry rather than two shows that the list of the earlier run is not carried over.
  ASSERT_TRUE(Broker2KihoFolderRead(folder_, 1301, stopping, out_));
  EXPECT_TRUE(out_.Stopped);
  ASSERT_EQ(out_.NotRead.size(), 1u);
}

TEST_F(Broker2Test, StartCodeOfThePickedName) {
  // The code is taken from the digits in the file name; a name without them gives a failure, not a
  // code of 0.
  EXPECT_EQ(Broker2StartCodeOf("/x/業績誌7203.txt").Value(), 7203);
  EXPECT_FALSE(Broker2StartCodeOf("/x/page.txt"));
}

}  // namespace
}  // namespace results_test
