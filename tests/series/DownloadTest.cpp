// Daily-history and margin-history downloads over the loopback server, from
// fixture pages, imported into the store and compared with the fixture values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FileHelpers.h"
#include "LoopbackServer.h"
#include "DialogsAsker.h"
#include "ScriptedDialogs.h"
#include "SeriesFixture.h"
#include "prices/KabukaPage.h"
#include "store/WebHosts.h"

using namespace series_test;

namespace {

// The end of a run that must not fail on a file; Failed when it did.
JikeiretuRunResult Outcome(const platform::Result<JikeiretuRunResult>& r) {
  // The failure text is printed here, and Value() is read only behind Ok(). A run that broke on a
  // file comes back as Failed, so the caller's comparison with Done, Stopped or Cancelled fails as
  // well.
  EXPECT_TRUE(r.Ok()) << r.status().Text();
  return r.Ok() ? r.Value() : JikeiretuRunResult::Failed;
}

std::string Page(const std::string& name) { return velmora_test::Slurp(velmora_test::FixturePath("series/" + name)); }

// Rows of a fixture CSV (heading dropped), split at commas.
std::vector<std::vector<std::string>> Csv(const std::string& name) {
  std::istringstream in(Page(name));
  std::vector<std::vector<std::string>> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    // An empty field between two commas is kept as an empty string, but a comma at the very end
    // adds nothing: "a,b," gives two fields. The tests index the columns directly, so the last
    // column of a fixture row must not be empty.
    for (std::string x; std::getline(ls, x, ',');) f.push_back(x);
    out.push_back(f);
  }
  return out;
}

// Reads fixed columns and skips the separators: "2024-06-28" gives 2024 from column 0, 06 from
// column 5 and 28 from column 8. Month and day therefore need two digits each.
int32_t IsoDay(const std::string& s) { return Day(std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2)), std::stoi(s.substr(8, 2))); }

// Each test gets the base class's store, a loopback server standing in for both web hosts, and a
// clock that does not move. Tests register their pages on the server first, then start a run, then
// read back the files and globals it left.
class DownloadTest : public prices_test::PriceStoreTest {
 protected:
  velmora_test::DialogsAsker asker;  // the runs' questions go to the scripted dialogs
  velmora_test::LoopbackServer server;
  void SetUp() override {
    PriceStoreTest::SetUp();
    // The wait hook is replaced by one that returns at once, so a run that calls it between pages
    // is not slowed down.
    CollectWaitLink = [](int) {};
    // The fixed day is also the last date the runs ask for and the 240628 in the folder and log
    // names, so no expected value depends on the day the tests are run.
    platform::SetFixedClock(Day(2024, 6, 28), 23, 0);
    // Each entry is code, slot and name. The slot picks the stock's block in the store files; the
    // tests below compute record numbers from it. 1332 is listed under another name than the one
    // its margin page gives, which shows which of the two a text comes from.
    WriteList({{1301, 1, "極洋"}, {1332, 2, "日本水産"}, {1333, 3, "他社"}, {1334, 4, "無信用"}});
    // Daily pages are served from the server's root, margin pages below /old. The paths registered
    // with Serve must match these two prefixes.
    WebHostsParse({"QuotePortal = " + server.Url("/"), "QuoteHistory = " + server.Url("/old")});
  }
  void TearDown() override {
    PriceStoreTest::TearDown();
    // The addresses point at this test's own server, which is gone afterwards, so they must not
    // stay set for the next test.
    WebHostsReset();
  }
};

TEST_F(DownloadTest, DailyHistoryOverSeveralPagesImportsToTheFixtureValues) {
  // The two dates repeat firstDate and lastDate of the parameters below, and the page number is
  // appended last. A change to one side leaves the request without a page.
  const std::string range = "history?from=20240501&to=20240628&timeFrame=d&page=";
  for (int n = 1; n <= 3; ++n) server.Serve("/quote/1301/" + range + std::to_string(n), {200, Page("history_1301_p" + std::to_string(n) + ".html")});
  // Only two pages are registered for 1332, so its request for page 3 finds nothing. That is the
  // other way a download ends, beside reaching the first date.
  for (int n = 1; n <= 2; ++n) server.Serve("/quote/1332/" + range + std::to_string(n), {200, Page("history_1332_p" + std::to_string(n) + ".html")});
  HistoryDownloadParams p;
  p.startCodeText = "1301";
  p.endCodeText = "1332";
  p.firstDate = Day(2024, 5, 1);
  p.lastDate = Day(2024, 6, 28);
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_EQ(Outcome(JikeiretuKabukaDownload(asker, p)), JikeiretuRunResult::Done);
  EXPECT_TRUE(dialogs.Saw("終わったよ！"));
  EXPECT_EQ(JikeiretuBusy, 0);
  const std::string folder = df + "時系列株価240628/";
  EXPECT_EQ(JikeiretuKabukaFolder(), folder);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(folder + "1301K.txt", lines));
  EXPECT_EQ(lines[0], "極洋(株) :1301.T, 東証PRM 自）2024年5月1日～至）2024年6月28日");
  EXPECT_EQ(lines[1].substr(0, 11), "2024/05/01,");
  EXPECT_FALSE(platform::FileExists(folder + "ZDayStock.txt"));
  // 1301 stops at the first date asked for; 1332 runs out of pages at page 3.
  int pages1301 = 0, page3of1332 = 0;
  for (const auto& r : server.Requests()) {
    // The comparison is true only when the target starts with the prefix, and a true result adds
    // 1.
    pages1301 += r.target.rfind("/quote/1301/", 0) == 0;
    // The two hosts write the page number differently, as "page=3" or as "p=3". Neither text
    // contains the other, and a request counts once whichever it holds.
    page3of1332 += r.target.find("1332") != std::string::npos && (r.target.find("page=3") != std::string::npos ||
                                                                   r.target.find("p=3") != std::string::npos);
  }
  EXPECT_EQ(pages1301, 3);
  EXPECT_EQ(page3of1332, 2);  // the page, then the older history page

  // The read asks for a confirmation, so the answer is queued before it starts.
  dialogs.Yes();
  WorkDate = Day(2024, 6, 28);
  JikeiretuReadParams rp{folder, 1301, 1332, 1};
  ASSERT_EQ(Outcome(JikeiretuKabukaRead(asker, rp)), JikeiretuRunResult::Done);
  for (int32_t code : {1301, 1332}) {
    SCOPED_TRACE(code);
    // KabukaLoad takes neither the bar kind nor the split setting as an argument, so both globals
    // are set before each load.
    CurAshi = AshiType::Day;
    SplitAdjustOff = 1;
    EXPECT_TRUE(KabukaLoad(code, code == 1301 ? 1 : 2, 1000, 1000));
    const auto want = Csv("history_" + std::to_string(code) + "_expected.csv");
    // This has to stop the test on a mismatch, because the bar index below is computed from the
    // number of rows.
    ASSERT_EQ(ValidBarCount, int32_t(want.size()));
    for (size_t k = 0; k < want.size(); ++k) {
      const auto& w = want[k];
      // The newest bar sits at index 1000 and older ones before it. With 40 rows, the first row is
      // compared with 1000 - 40 + 1 + 0 = 961 and the last with 1000.
      const KabukaBarRecordType& b = BarArray[1000 - int32_t(want.size()) + 1 + int32_t(k)];
      ASSERT_TRUE(SameBar(b, B(IsoDay(w[0]), std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4]),
                               std::stof(w[5]), int16_t(std::stoi(w[6])))))
          << BarText(b) << " row " << k;
    }
  }
  // The split row gives the factor of its day.
  CurAshi = AshiType::Day;
  EXPECT_TRUE(KabukaLoad(1301, 1, 1000, 1000));
  bool split = false;
  // A split of one share into two is stored as 2000, the ratio times 1000, on the bar of the split
  // day itself.
  for (int32_t i = 1; i <= 1000; ++i) split |= BarArray[i].Date == Day(2024, 6, 10) && BarArray[i].SplitFactor == 2000;
  EXPECT_TRUE(split);
}

// Drives the parser and its helpers on short strings, without server or store, so that each page
// layout and notice form is checked alone.
TEST_F(DownloadTest, HistoryParserCutsIndexAndSplitNotices) {
  struct Case {
    const char* notice;
    bool ok;
    int16_t factor;
  };
  // The factor is a 16-bit value. Ratios up to 32 are stored times 1000, so 1.5 gives 1500 and 32
  // gives 32000. Larger ones would overflow and are stored as the negated whole ratio instead: 100
  // gives -100, and 33.5 gives -33 with the fraction dropped. A notice without a number after the
  // arrow is refused.
  const Case cases[] = {{"分割: 1株→2株", true, 2000}, {"分割: 1株→1.5株", true, 1500}, {"分割: 1株->100株", true, -100},
                        {"分割: 1株→32株", true, 32000}, {"分割: 1株→33.5株", true, -33}, {"分割: 1株→株", false, 0}};
  for (const Case& c : cases) {
    int16_t f = 0;
    EXPECT_EQ(SplitNoticeFactor(c.notice, f), c.ok) << c.notice;
    if (c.ok) {
      EXPECT_EQ(f, c.factor) << c.notice;
    }
  }
  // An index page: market in an h3, symbol and name in the lines after it,
  // rows in td cells, rates in hundredths.
  HistoryParser p;
  p.code = 1003;
  p.Header("<table><tr><th class=\"symbol\"><h1>米ドル/円【USDJPY=X】</h1></th></tr>");
  EXPECT_EQ(p.market, "外国為替");
  p.code = 1003;
  int32_t limit = 1000;
  p.Table("<tr><th>日付</th><th>始値</th><th>高値</th><th>安値</th><th>終値</th></tr><tr><td>2024年6月28日</td>"
          "<td><span>160.81</span></td><td><span>161.27</span></td><td><span>160.39</span></td><td><span>160.88</span></td></tr></table>",
          1, limit);
  ASSERT_EQ(p.bars.size(), 1u);
  // Rates are kept as whole hundredths, so 160.81 becomes 16081. The table has no volume column,
  // and the volume is therefore 0.
  EXPECT_TRUE(SameBar(p.bars[0], B(Day(2024, 6, 28), 16081, 16127, 16039, 16088, 0)));
  HistoryParser q;
  q.code = 1001;
  // Two further paragraphs stand between symbol and name; neither may end up in the name.
  q.Header("<div><h3 class=\"m\">国内指数</h3><p>998407.O</p><p>a</p><p>b</p><span>日経平均株価</span></div>");
  EXPECT_EQ(q.market, "国内指数");
  EXPECT_EQ(q.symbol, "998407.O");
  EXPECT_EQ(q.name, "日経平均株価");
  // A regional listing gets no file.
  HistoryParser r;
  r.code = 3000;
  r.Header("<section class=\"x\"><span>名証メイン</span><h1>地方(株)</h1>");
  EXPECT_TRUE(r.regional);
  std::string mapped;
  // The same text maps differently by the first argument: with 3, "998407" becomes the index code
  // 1001, while with 20 it is cut to its first four characters, 9984. "8642.t" loses its suffix by
  // the same cut.
  HistorySymbolMap(3, "998407", mapped);
  EXPECT_EQ(mapped, "1001");
  HistorySymbolMap(20, "998407", mapped);
  EXPECT_EQ(mapped, "9984");
  HistorySymbolMap(20, "8642.t", mapped);
  EXPECT_EQ(mapped, "8642");
}

// Runs four stocks through one margin download: two with rows, one whose page belongs to another
// stock, and one without margin data. The text files, the weekly ring, the list flags and the log
// must agree on which of them had data.
TEST_F(DownloadTest, MarginHistoryTextFilesRingRecordsAndListFlags) {
  WriteHeader(Day(2024, 6, 28), 1000, 1000, 1000, 100);
  const std::string keys = "&sy=2024&sm=1&sd=5&ey=2024&em=6&ed=28";
  for (int32_t code : {1301, 1332}) {
    const std::string c = std::to_string(code);
    // The first page is asked for with a double slash and no page key, the later one with a single
    // slash and "p=2". Both spellings are part of the expected request.
    server.Serve("/old/history/margin//?code=" + c + keys, {200, Page("margin_" + c + "_p1.html")});
    server.Serve("/old/history/margin/?code=" + c + keys + "&tm=d&p=2", {200, Page("margin_" + c + "_p2.html")});
  }
  server.Serve("/old/history/margin//?code=1333" + keys, {200, Page("margin_1333_p1.html")});
  server.Serve("/old/history/margin//?code=1334" + keys, {200, Page("margin_1334_p1.html")});
  EXPECT_TRUE(MeigaraListLoad());
  SinyouZanParams p;
  p.startCodeText = "1301";
  p.endCodeText = "1334";
  p.firstDate = Day(2024, 1, 5);
  p.lastDate = Day(2024, 6, 28);
  p.textOut = true;
  p.directRead = true;
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_EQ(Outcome(JikeiretuSinyouZanDownload(asker, p)), JikeiretuRunResult::Done);
  EXPECT_FALSE(AnySetFileOpen());
  EXPECT_EQ(JikeiretuBusy, 0);

  const std::string folder = df + "時系列信用残240628/";
  const auto want = Csv("margin_expected.csv");
  for (int32_t code : {1301, 1332}) {
    SCOPED_TRACE(code);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(folder + std::to_string(code) + "S.txt", lines));
    EXPECT_EQ(lines[0], (code == 1301 ? "極洋(株)" : "ニッスイ") + std::string(" : ") + std::to_string(code) + ".T");
    size_t row = 1;
    platform::RecordFile f(12);
    ASSERT_TRUE(f.OpenRead(df + "信週_1.WEK"));
    const int32_t slot = code == 1301 ? 1 : 2;
    int32_t dated = 0;
    for (int32_t pos = 1; pos <= 1000; ++pos) {
      // A slot takes 1001 records and position 1 of slot 1 is record 3. Slot 2 at position 1000 is
      // therefore 1 * 1001 + 1000 + 2 = 2003. A record that cannot be read counts as undated, like
      // one with Date 0.
      SinyouZanRecordType r{};
      if (velmora_test::ReadRecord(f, int64_t(slot - 1) * 1001 + pos + 2, &r) && r.Date != 0) ++dated;
    }
    // The period from 5 January to 28 June 2024 spans 175 days, which is 25 weekly steps and so 26
    // dates.
    EXPECT_EQ(dated, 26);  // the row of 2004 lies beyond the weekly ring and is not written
    for (const auto& w : want) {
      // One fixture file holds the rows of both stocks. The line counter advances only for rows of
      // this code, so the text file must list them in the fixture's order.
      if (std::stoi(w[0]) != code) continue;
      const int32_t d = IsoDay(w[1]);
      ASSERT_LT(row, lines.size());
      EXPECT_EQ(lines[row++], DateToYyyymmdd(d) + "," + w[2] + "," + w[3]);
      // The ring position depends on the current bar kind, which is a global: it must be Week
      // before the position is computed.
      CurAshi = AshiType::Week;
      const int32_t pos = AshiRingPosCalc(d, Day(2024, 6, 28), 1000, 1000);
      SinyouZanRecordType r{};
      ASSERT_TRUE(velmora_test::ReadRecord(f, int64_t(slot - 1) * 1001 + pos + 2, &r));
      EXPECT_EQ(r.Date, d);
      EXPECT_EQ(r.UriZan, std::stof(w[2]));
      EXPECT_EQ(r.KaiZan, std::stof(w[3]));
    }
  }
  EXPECT_FALSE(platform::FileExists(folder + "1333S.txt"));
  EXPECT_FALSE(platform::FileExists(folder + "1334S.txt"));
  // The low three bits of the entry carry the margin state: the run leaves 4 on a stock with
  // balances and 1 on the one whose page had none. The list is indexed from 1 in the order written
  // by SetUp.
  EXPECT_EQ(MeigaraList[1].Torihiki & 7, 4);
  EXPECT_EQ(MeigaraList[4].Torihiki & 7, 1);
  std::vector<std::string> log;
  ASSERT_TRUE(platform::ReadTextLines(df + "Ｙａｈｏｏ信用残Ｄ／Ｌ/時系列信用残イレギュラー240628.csv", log));
  // Exactly one line for each irregular stock. 1301 had nothing to report and must not appear.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find("1332 日本水産 ：週足の保持期間外です。"), std::string::npos);
  EXPECT_NE(log[1].find("1333 他社 ：ページの銘柄が違います（1334.T）"), std::string::npos);
  EXPECT_NE(log[2].find("1334 無信用 ：信用残データーは有りません。"), std::string::npos);
  // Nothing of the other stock's page reached 1333's block.
  platform::RecordFile f(12);
  ASSERT_TRUE(f.OpenRead(df + "信週_1.WEK"));
  for (int32_t pos = 1; pos <= 1000; ++pos) {
    SinyouZanRecordType r{};
    // Slot 3 covers records 2005 to 3004 here. The file may end before them, so only records that
    // can be read are checked.
    if (velmora_test::ReadRecord(f, int64_t(3 - 1) * 1001 + pos + 2, &r)) {
      ASSERT_EQ(r.Date, 0) << pos;
    }
  }
}

// The margin run places each week by the weekly ring position of the store's
// header: a header it cannot read places nothing. The run stops, naming the
// file, and the margin file stays byte for byte (a program just started has
// no position in memory to fall back on).
TEST_F(DownloadTest, AMarginRunThatCannotReadTheHeaderWritesNoWeek) {
  WriteHeader(Day(2024, 6, 28), 1000, 500, 1000, 100);
  const std::string keys = "&sy=2024&sm=1&sd=5&ey=2024&em=6&ed=28";
  server.Serve("/old/history/margin//?code=1301" + keys, {200, Page("margin_1301_p1.html")});
  server.Serve("/old/history/margin/?code=1301" + keys + "&tm=d&p=2", {200, Page("margin_1301_p2.html")});
  EXPECT_TRUE(MeigaraListLoad());
  {
    // The margin file is created beforehand and closed at the end of this block, so the bytes
    // taken next are those of a finished file and not of a missing one.
    platform::RecordFile f(12);
    ASSERT_TRUE(f.OpenOrCreate(df + "信週_1.WEK"));
  }
  const std::string before = velmora_test::DiskBytes(df + "信週_1.WEK");
  ShuashiRingPos = ShuashiLastDate = HiashiRingPos = LatestDataDate = 0;
  SinyouZanParams p;
  p.startCodeText = p.endCodeText = "1301";
  p.firstDate = Day(2024, 1, 5);
  p.lastDate = Day(2024, 6, 28);
  p.directRead = true;
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  platform::FailReadsFrom(df + "株日_1.DAY", 24);
  const platform::Result<JikeiretuRunResult> run = JikeiretuSinyouZanDownload(asker, p);
  // The injected failure is lifted straight after the run, so that it cannot reach later reads in
  // this test or the following ones.
  platform::FailReadsFrom("", -1);
  ASSERT_FALSE(run.Ok()) << "told done";
  EXPECT_NE(run.status().Text().find("株日_1.DAY"), std::string::npos) << run.status().Text();
  EXPECT_TRUE(velmora_test::DiskBytes(df + "信週_1.WEK") == before);
  EXPECT_FALSE(AnySetFileOpen());
}

TEST_F(DownloadTest, StopDuringTheMarginRunClosesTheFileSet) {
  WriteHeader(Day(2024, 6, 28), 1000, 1000, 1000, 100);
  const std::string keys = "&sy=2024&sm=1&sd=5&ey=2024&em=6&ed=28";
  // One page is enough, because the stop comes before the run needs a second one.
  server.Serve("/old/history/margin//?code=1301" + keys, {200, Page("margin_1301_p1.html")});
  EXPECT_TRUE(MeigaraListLoad());
  SinyouZanParams p{"1301", "1334", Day(2024, 1, 5), Day(2024, 6, 28), false, true, true};
  prices_test::StopAfter pump(3);
  platform::SetEventPump(&pump);
  velmora_test::ScriptedDialogs dialogs;
  EXPECT_EQ(Outcome(JikeiretuSinyouZanDownload(asker, p)), JikeiretuRunResult::Stopped);
  // The pump is a local object, so it is detached before the test leaves it behind.
  platform::SetEventPump(nullptr);
  EXPECT_FALSE(AnySetFileOpen());
  EXPECT_EQ(JikeiretuBusy, 0);
  // A stopped run ends silently, without the closing message of a finished one.
  EXPECT_TRUE(dialogs.Shown().empty());
  // The rows of the page read before the stop are in the text file and in
  // the weekly margin ring alike.
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(df + "時系列信用残240628/1301S.txt", lines));
  // Without at least one row after the heading, the loop below would pass while checking nothing.
  ASSERT_GT(lines.size(), 1u);
  platform::RecordFile f(12);
  ASSERT_TRUE(f.OpenRead(df + "信週_1.WEK"));
  CurAshi = AshiType::Week;
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::string d8 = lines[i].substr(0, 8);
    const int32_t d = EncodeDay(std::stoi(d8.substr(0, 4)), std::stoi(d8.substr(4, 2)), std::stoi(d8.substr(6, 2)));
    SinyouZanRecordType r{};
    // 1301 has slot 1, so the block offset is zero and the record number is just the ring position
    // plus 2.
    ASSERT_TRUE(velmora_test::ReadRecord(f, AshiRingPosCalc(d, Day(2024, 6, 28), 1000, 1000) + 2, &r));
    EXPECT_EQ(r.Date, d);
  }
}

// Every figure of a history page is checked into its field: one that does not
// fit is read as none, never overflowed or cast out of range.
TEST_F(DownloadTest, HistoryFiguresOutOfRangeAreReadAsNone) {
  // Codes below 1300 are kept in hundredths: 21474836.47 becomes 2147483647, the largest 32-bit
  // value, while 99999999.5 would pass it and is read as 0. Stock prices are rounded to whole
  // numbers, 1234.5 to 1235, and 2147483648 is one too large. Price and volume are judged
  // separately, so a bad volume leaves a good close in place.
  const struct {
    int32_t code;
    const char* close;
    const char* volume;
    int32_t closeWanted;
    int64_t volumeWanted;
  } cases[] = {
      {1003, "160.81", "", 16081, 0},
      {1003, "21474836.47", "", 2147483647, 0},
      {1003, "99999999.5", "", 0, 0},
      {1008, "-99999999.5", "", 0, 0},
      {1301, "1,234.5", "1,234,567", 1235, 1234567},
      {1301, "2147483647", "99999999999999999999", 2147483647, 0},
      {1301, "2147483648", "-5", 0, 0},
      {1301, "1e300", "1e300", 0, 0},
      {1301, "100", "nan", 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.close) + " / " + c.volume);
    HistoryParser p;
    p.code = c.code;
    int32_t limit = 1000;
    // The two layouts differ: an index row has its date in a td cell and ends with the close,
    // while a stock row has the date in a th cell and adds a volume and an adjusted close.
    const std::string row =
        c.code < 1300
            ? std::string("<tr><td>2024年6月28日</td><td><span>1</span></td><td><span>1</span></td><td><span>1</span>"
                          "</td><td><span>") + c.close + "</span></td></tr>"
            : std::string("<tr><th>2024年6月28日</th><td><span>1</span></td><td><span>1</span></td><td><span>1</span>"
                          "</td><td><span>") + c.close + "</span></td><td><span>" + c.volume +
                  "</span></td><td><span>1</span></td></tr>";
    // The row is given twice, which makes two bars and, with the heading, three file lines.
    p.Table(std::string(c.code < 1300 ? "<th>終値</th>" : "<th>調整後終値*</th>") + row + row, 1, limit);
    ASSERT_EQ(p.bars.size(), 2u);
    EXPECT_EQ(p.bars[0].Close, c.closeWanted);
    const std::vector<std::string> lines = p.FileLines();
    ASSERT_EQ(lines.size(), 3u);
    std::vector<std::string> f;
    std::stringstream ls(lines[1]);
    for (std::string x; std::getline(ls, x, ',');) f.push_back(x);
    // The fields are the date, four prices, the volume and the split factor, so index 5 is the
    // volume.
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[5], std::to_string(c.volumeWanted));
  }
  // A volume that the field holds but no file figure can: written as none.
  HistoryParser p;
  p.code = 1301;
  // 1e20 fits a float but lies beyond the largest 64-bit integer, about 9.2e18; the other volume
  // is negative. FileLines must test both before converting.
  p.bars = {B(Day(2024, 6, 27), 1, 1, 1, 1, 1e20f), B(Day(2024, 6, 28), 1, 1, 1, 1, -1.0f)};
  const std::vector<std::string> lines = p.FileLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 4), ",0,0");
  EXPECT_EQ(lines[2].substr(lines[2].size() - 4), ",0,0");
}

// A pretty-printed page puts line feeds around the name: the file's heading
// stays one line.
TEST_F(DownloadTest, HeadingLosesControlCharacters) {
  HistoryParser p;
  p.code = 1301;
  ASSERT_TRUE(p.Header("<section class=\"stockMain\">\n <span class=\"market\">東証\tPRM</span>\n <h1>\n  極洋(株)\n </h1>"
                       "\n <span class=\"code\">1301</span><span class=\"symbol\">\n1301.T\r</span></section>"));
  // Control characters are removed and not turned into spaces, as the market shows: the tab inside
  // it leaves no gap. The blanks around the name are trimmed too.
  EXPECT_EQ(p.name, "極洋(株)");
  EXPECT_EQ(p.market, "東証PRM");
  EXPECT_EQ(p.symbol, "1301.T");
  p.name = "極洋\n(株)\x7f";  // the list's name goes through the same test
  p.bars = {B(Day(2024, 6, 27), 1, 1, 1, 1, 0), B(Day(2024, 6, 28), 1, 1, 1, 1, 0)};
  const std::vector<std::string> lines = p.FileLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "極洋(株) :1301.T, 東証PRM 自）2024年6月27日～至）2024年6月28日");
}

// An index page without the paragraphs its symbol stands in would put the
// whole page into the heading: it is refused, nothing is written, the user is told.
TEST_F(DownloadTest, IndexPageWithoutItsMarkersIsRefused) {
  HistoryParser q;
  q.code = 1001;
  // The market heading alone does not suffice for an index page; the symbol has to be found as
  // well.
  EXPECT_FALSE(q.Header("<html><body><h3 class=\"m\">国内指数</h3><div>メンテナンス中です</div></body></html>"));
  HistoryParser fx;
  fx.code = 1003;
  // The currency pair stands only in the page title here, and that is not accepted in place of the
  // h1 heading.
  EXPECT_FALSE(fx.Header("<html><title>米ドル/円【USDJPY=X】</title><body>メンテナンス中です</body></html>"));

  WriteList({{1001, 1, "日経平均"}, {1301, 1, "極洋"}});
  const std::string range = "history?from=20240501&to=20240628&timeFrame=d&page=";
  // These price rows are well formed, so the page can only be refused for its heading.
  const std::string rows =
      "<tr><th>日付</th><th>始値</th><th>高値</th><th>安値</th><th>終値</th></tr>"
      "<tr><td>2024年6月28日</td><td><span>1</span></td><td><span>1</span></td><td><span>1</span></td><td><span>1</span></td></tr>"
      "<tr><td>2024年6月27日</td><td><span>1</span></td><td><span>1</span></td><td><span>1</span></td><td><span>1</span></td></tr>";
  server.Serve("/quote/998407.o/" + range + "1", {200, "<html><body><h3 class=\"m\">国内指数</h3>" + rows + "</body></html>"});
  const std::string folder = df + "時系列株価240628/";
  ASSERT_TRUE(platform::ForceDirectories(folder));
  // A file from an earlier download is put in place first, to show that a refused page neither
  // overwrites nor removes it.
  ASSERT_TRUE(platform::WriteTextLines(folder + "1001K.txt", {"日経平均 :998407.O, 国内指数 自）2024年5月1日～至）2024年5月2日"}));
  velmora_test::ScriptedDialogs dialogs;
  // A refused page does not fail the run: it still ends as Done, and the refusal is told by dialog
  // with the code.
  ASSERT_EQ(Outcome(JikeiretuKabukaDownload(asker, {"1001", "1001", Day(2024, 5, 1), Day(2024, 6, 28)})),
            JikeiretuRunResult::Done);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(folder + "1001K.txt", lines));
  EXPECT_EQ(lines, std::vector<std::string>{"日経平均 :998407.O, 国内指数 自）2024年5月1日～至）2024年5月2日"});
  EXPECT_TRUE(dialogs.Saw("形式が違うため"));
  EXPECT_TRUE(dialogs.Saw("1001"));
  EXPECT_TRUE(dialogs.Saw("終わったよ！"));
  EXPECT_EQ(JikeiretuBusy, 0);
}

// The margin page's balances go into float fields: a figure beyond them is no balance.
TEST_F(DownloadTest, MarginBalancesAreCheckedIntoTheirField) {
  // Blanks around a figure are accepted. 1e300 exceeds what a float can hold, about 3.4e38, and
  // negative figures, infinity, empty text and dashes are no balances either. The value is
  // compared only where the text is accepted.
  const struct {
    const char* text;
    bool ok;
    float value;
  } cases[] = {{"12300", true, 12300.0f}, {" 0 ", true, 0.0f}, {"1e300", false, 0}, {"-1", false, 0},
               {"inf", false, 0},        {"", false, 0},        {"---", false, 0}};
  for (const auto& c : cases) {
    float v = 0;
    EXPECT_EQ(MarginBalance(c.text, v), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
  }
  const MarginTable t = MarginPageRows(Page("margin_1301_p1.html"));
  ASSERT_FALSE(t.rows.empty());
  EXPECT_GT(t.rows[0].date, 0);
  EXPECT_TRUE(MarginPageRows("<html>no table</html>").rows.empty());
}

// With the hosts from SetUp removed, both runs end as Cancelled, name the settings file in a
// dialog and leave the busy flag at 0, so a later run is not blocked.
TEST_F(DownloadTest, WithoutAHostTheRunsSaySo) {
  WebHostsReset();
  velmora_test::ScriptedDialogs dialogs;
  EXPECT_EQ(Outcome(JikeiretuKabukaDownload(asker, {"1301", "1332", Day(2024, 5, 1), Day(2024, 6, 28)})),
            JikeiretuRunResult::Cancelled);
  EXPECT_EQ(Outcome(JikeiretuSinyouZanDownload(asker, {"1301", "1332", Day(2024, 5, 1), Day(2024, 6, 28)})),
            JikeiretuRunResult::Cancelled);
  EXPECT_TRUE(dialogs.Saw("WebHosts.txt"));
  EXPECT_EQ(JikeiretuBusy, 0);
}

}  // namespace
