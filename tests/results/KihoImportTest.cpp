// The handbook pages: address, start code, issue, page filter, parser,
// batch and the download over the loopback server.
#include <cstring>

#include "FileHelpers.h"
#include "LoopbackServer.h"
#include "ResultsFixture.h"
#include "platform/Journal.h"
#include "results/KihoImport.h"
#include "store/WebHosts.h"
#include "util/TextAdm.h"

namespace results_test {
namespace {

// The text of one stock as the page filter leaves it.
std::vector<std::string> StockText(int code, const std::string& salesCell = "1,200?1,400") {
  return {"会社四季報ー【" + std::to_string(code) + "】銘柄" + std::to_string(code) + "／業績誌",
          "2024年5月15日更新",
          "業種コード",
          "3050",
          "業種名",
          "食料品",
          "従業員",
          "連1,200名 単800名",
          "株式",
          "普通 12,000千株 時価総額 350億",
          "単位100株 貸借",
          "時価総額1.2兆",
          "資本金",
          "40,000",
          "自己資本",
          "50,000",
          "自己資本比率",
          "45.5%",
          "1株配",
          "連22.3",
          "100,000",
          "5,000",
          "6,000",
          "4,000",
          "120.5",
          "20",
          "連23.3",
          salesCell,
          "5,000",
          "6,500",
          "4,500",
          "130.0",
          "20～25",
          "連24.3予",
          "120,000",
          "5,500",
          "7,000",
          "5,000",
          "140.0",
          "1万～1.5万",
          "【配当】",
          "23.9予",
          "12",
          "24.3予",
          "13",
          "予想配当利回",
          "2.5%",
          "BPS(円)",
          "連24.3",
          "1,500(24.3)"};
}

class KihoTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    WebHostsParse({"Broker = https://broker.example"});
    ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
    folder_ = DataFolder + "issue/";
    ASSERT_TRUE(platform::ForceDirectories(folder_));
    KihoDoneFolder = folder_ + "done/";
    ui_.Draw = [this](int, int, const std::string& t) { drawn_.push_back(t); };
    RunFlag = 1;
  }
  void TearDown() override {
    WebHostsReset();
    ResultsTest::TearDown();
  }
  void Text(int code, const std::vector<std::string>& lines) {
    ASSERT_TRUE(platform::WriteTextLines(folder_ + KihoTextName(code), lines));
  }
  std::vector<std::string> Report() {
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::ReadTextLines(KihoReportPath(), lines));
    return lines;
  }
  std::string folder_;
  KihoUi ui_;
  std::vector<std::string> drawn_;
};

TEST_F(KihoTest, AddressTemplate) {
  // The page number is the character before the first "&".
  auto a = KihoUrlSplit("https://broker.example/k?p=2&sid=SECRET&CODE=7203&y=2");
  ASSERT_TRUE(a);
  EXPECT_EQ(KihoPageUrl(a.Value(), 1, 1301), "https://broker.example/k?p=1&sid=SECRET&CODE=1301&y=2");
  EXPECT_EQ(KihoPageUrl(a.Value(), 2, 1301), "https://broker.example/k?p=2&sid=SECRET&CODE=1301&y=2");
  auto b = KihoUrlSplit("https://broker.example/k?p=2&sid=SECRET&y=2");
  ASSERT_TRUE(b);
  EXPECT_EQ(KihoPageUrl(b.Value(), 1, 1301), "https://broker.example/k?p=11301&sid=SECRET&y=2");
  // Another host is refused, and the message does not show the address.
  auto other = KihoUrlSplit("https://elsewhere.example/k?p=2&sid=SECRET&CODE=1&y=2");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.status().Text().find("SECRET"), std::string::npos);
  WebHostsReset();
  EXPECT_FALSE(KihoUrlSplit("https://broker.example/k?p=2&a=1"));
}

TEST_F(KihoTest, StartCodeAndIssue) {
  for (const char* t : {"1001", "", "1200", "1301"}) {
    auto r = KihoStartCode(t);
    ASSERT_TRUE(r && r.Value()) << t;
    EXPECT_EQ(*r.Value(), 1301) << t;
  }
  EXPECT_EQ(*KihoStartCode("2001").Value(), 2001);
  auto end = KihoStartCode("9998");
  ASSERT_TRUE(end);
  EXPECT_FALSE(end.Value());
  EXPECT_FALSE(KihoStartCode("abc"));

  auto is = KihoIssueParse("会社四季報 2023年4集");
  ASSERT_TRUE(is);
  EXPECT_EQ(DateToIso(is->Date), "2023-10-01");
  EXPECT_EQ(is->Folder, DataFolder + "業績誌2023年第4集/");
  EXPECT_EQ(is->DoneFolder, DataFolder + "業績誌2023年第4集/業績誌2023年第4集/");
  EXPECT_EQ(KihoIssueParse("会社四季報 2024年１集")->Date, Day(2024, 1, 1));
  EXPECT_FALSE(KihoIssueParse("会社四季報 ../../年4集"));
  EXPECT_FALSE(KihoIssueParse("会社四季報 2023年9集"));
}

TEST_F(KihoTest, PageFilter) {
  KihoPageState st;
  std::vector<std::string> out;
  KihoPageConv("<title>会社四季報ー【1301】銘柄1301／業績誌</title>\n基礎／財務情報\n2024年5月15日更新\n"
               "<外国>12.5%\n・特色 水産\n単位100株 貸借 です円以上\n<div>\nvar x=1;\n売上</p>\n",
               st, out);
  EXPECT_EQ(st.Headings, 1);
  EXPECT_FALSE(st.Invalid);
  const std::vector<std::string> want = {"会社四季報ー【1301】銘柄1301／業績誌", "2024年5月15日更新", "外国", "12.5%",
                                         "特色 水産", "単位100株 貸借 です円", "売上"};
  EXPECT_EQ(out, want);
  KihoPageState gone;
  out.clear();
  KihoPageConv("<p>四季報データは存在しません。</p>\n", gone, out);
  EXPECT_TRUE(gone.Invalid);
  KihoPageState early;
  KihoPageConv("2024年5月15日更新\n", early, out);
  EXPECT_TRUE(early.Invalid);  // an update line before any heading
}

TEST_F(KihoTest, CellNumbers) {
  EXPECT_FLOAT_EQ(KihoNumberParse("1,200?1,400"), 1300);
  EXPECT_FLOAT_EQ(KihoNumberParse("?"), 0);
  EXPECT_FLOAT_EQ(KihoNumberParse("1200"), 0);
  const struct {
    const char* cell;
    float v;
  } div[] = {{"20～25", 25}, {"1万～1.5万", 15000}, {"0～5", 0}, {"2万", 20000}, {"‥", 0}, {"(5)", 0},
             {"10?20", 15}, {"*記念12.5", 0},     {"12.5", 12.5f}, {"", 0}};
  for (const auto& c : div) EXPECT_FLOAT_EQ(KihoDividendParse(c.cell), c.v) << c.cell;
}

TEST_F(KihoTest, DividendBlockLines) {
  struct Case {
    std::vector<std::string> block;
    int32_t today;
    const char* line;
  } cases[] = {
      {{"24.3予", "25", "25.3予", "30"}, Day(2024, 3, 1), "1301, 銘柄1301, 24/3, 25, ,,25"},
      {{"24.3予", "25", "25.3予", "30"}, Day(2024, 4, 5), "1301, 銘柄1301, 25/3, 30, ,,30"},
      {{"23.9予", "12", "24.3予", "13"}, Day(2023, 9, 1), "1301, 銘柄1301, 23/9, 12, 24/3, 13,  25"},
      {{"23.9予", "12", "24.3予", "13", "24.9予", "14"}, Day(2023, 10, 2), "1301, 銘柄1301, 24/3, 13, 24/9, 14,  27"},
      {{"23.9予", "12", "24.3予", "13"}, Day(2023, 10, 2), "1301, 銘柄1301, 24/3, 13, 23/9, 12,  25"},
      {{"24.3予", "10?20"}, Day(2024, 3, 1), "1301, 銘柄1301, 24/3, 15, ,,15"},
  };
  for (const auto& c : cases) {
    platform::SetFixedClock(c.today);
    std::vector<std::string> lines = {"会社四季報ー【1301】銘柄1301／業績誌", "【配当】"};
    lines.insert(lines.end(), c.block.begin(), c.block.end());
    lines.insert(lines.end(), {"予想配当利回", "2.5%"});
    auto r = BrokerKihoParse(lines, 1, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.Value().ReportLine, c.line);
  }
  auto none = BrokerKihoParse({"会社四季報ー【1301】銘柄1301／業績誌", "【配当】", "無配"}, 1, nullptr);
  ASSERT_TRUE(none);
  EXPECT_EQ(none.Value().ReportLine, "");
}

TEST_F(KihoTest, ParserFillsRowsAndStockData) {
  RunFlag = 1;
  GyosekiClear(0, 200);
  MeigaraData = MeigaraDataRecordType{};
  auto r = BrokerKihoParse(StockText(1301), 1, nullptr);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_FALSE(r.Value().OtherStock);
  const uint16_t update = D16(2024, 5, 15);
  EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, update);
  EXPECT_EQ(MeigaraData.Gyosyu, 24);
  EXPECT_EQ(MeigaraData.HakkoKabusu, 12000);
  EXPECT_EQ(MeigaraData.JikaSogakuBase, 12000);  // 1.2兆 in 億
  EXPECT_EQ(MeigaraData.Shihonkin, 40000);
  EXPECT_FLOAT_EQ(MeigaraData.JikoShihonHi, 45.5f);
  EXPECT_EQ(MeigaraList[1].Tani, 100);
  EXPECT_EQ(MeigaraList[1].Torihiki & 7, 2);
  EXPECT_FLOAT_EQ(MeigaraList[1].HaitouRimawari, 2.5f);
  EXPECT_EQ(GyosekiBuf[101].Kubun, 2);  // a settled row followed by another becomes past
  EXPECT_EQ(GyosekiBuf[102].Kubun, 4);
  EXPECT_EQ(GyosekiBuf[103].Kubun, update);  // forecast: the page's update date
  EXPECT_EQ(DateToYmd(GyosekiBuf[102].Kessanki), "23/3/31");
  EXPECT_EQ(GyosekiBuf[102].Uriage, 1300);
  EXPECT_FLOAT_EQ(GyosekiBuf[102].Haitou, 25);
  EXPECT_FLOAT_EQ(GyosekiBuf[103].Haitou, 15000);
  EXPECT_EQ(GyosekiBuf[102].Bps, 1500);
  EXPECT_EQ(GyosekiBuf[102].Shihonkin, -400);  // capital 40,000 in the rows
  EXPECT_EQ(GyosekiBuf[102].Shainsu, 1200);
  EXPECT_EQ(GyosekiBuf[101].Bps, 0);  // a past row keeps its own
  EXPECT_EQ(r.Value().ReportLine, "1301, 銘柄1301, 24/3, 13, 23/9, 12,  25");

  // Market value in 億 as printed.
  auto oku = BrokerKihoParse({"時価総額350億"}, 1, nullptr);
  ASSERT_TRUE(oku);
  EXPECT_EQ(MeigaraData.JikaSogakuBase, 350);
  // A cell that must be a number and is none: the message names stock and text.
  auto lines = StockText(1301);
  lines[22] = "六千";  // ordinary profit of the first row
  auto bad = BrokerKihoParse(lines, 1, nullptr);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.status().Message().find("1301"), std::string::npos);
  EXPECT_NE(bad.status().Message().find("六千"), std::string::npos);
  // A unit the list entry cannot hold is no number either; the entry keeps its unit.
  lines = StockText(1301);
  lines[10] = "単位70000株 貸借";
  auto unit = BrokerKihoParse(lines, 1, nullptr);
  ASSERT_FALSE(unit);
  EXPECT_NE(unit.status().Message().find("単位70000株"), std::string::npos);
  EXPECT_EQ(MeigaraList[1].Tani, 100);
}

TEST_F(KihoTest, BatchWritesEachStockAndTheReport) {
  Text(1301, StockText(1301));
  auto other = StockText(2001);
  other[0] = "会社四季報ー【9999】他銘柄／業績誌";  // another stock's page
  Text(2001, other);
  Text(3001, StockText(3001));
  ASSERT_TRUE(platform::WriteTextLines(KihoReportPath(), {"old"}));
  auto r = BrokerKihoFolderRead(folder_, "", ui_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 2);
  EXPECT_TRUE(platform::FileExists(KihoDoneFolder + KihoTextName(1301)));
  EXPECT_FALSE(platform::FileExists(folder_ + KihoTextName(1301)));
  EXPECT_TRUE(platform::FileExists(folder_ + KihoTextName(2001)));  // unmoved
  EXPECT_FALSE(platform::FileExists(KihoDoneFolder + KihoTextName(2001)));
  const std::vector<std::string> want = {KihoReportHeader, "1301, 銘柄1301, 24/3, 13, 23/9, 12,  25",
                                         "3001, 銘柄3001, 24/3, 13, 23/9, 12,  25"};
  EXPECT_EQ(Report(), want);
  uint8_t flags = 0;
  ASSERT_TRUE(GyosekiRead(1301, 301, flags));
  EXPECT_EQ(GyosekiBuf[200].Kubun, D16(2024, 5, 15));
  EXPECT_EQ(GyosekiBuf[199].Kubun, 4);
  EXPECT_EQ(GyosekiBuf[199].Bps, 1500);
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.JikaSogakuBase, 12000);
  ASSERT_TRUE(MeigaraDataLoad(2001));
  EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, 0);  // unwritten
  EXPECT_EQ(KihoStartCodeText, "3001");

  // A batch that reads no page keeps the report.
  ASSERT_TRUE(platform::WriteTextLines(KihoReportPath(), {"kept"}));
  auto none = BrokerKihoFolderRead(folder_ + "empty/", "", ui_);
  ASSERT_TRUE(none);
  EXPECT_EQ(Report(), std::vector<std::string>{"kept"});
  // A start code typed with a separator where none belongs starts nothing: refused by name.
  auto misplaced = BrokerKihoFolderRead(folder_ + "empty/", "30,01", ui_);
  ASSERT_FALSE(misplaced);
  EXPECT_NE(misplaced.status().Text().find("「30,01」"), std::string::npos) << misplaced.status().Text();
  EXPECT_EQ(KihoStartCodeText, "3001");

  // A non-numeric cell ends the run; the stocks before keep what was written.
  KihoStartCodeText.clear();
  auto bad = StockText(3001);
  bad[22] = "x";
  Text(1301, StockText(1301));
  Text(3001, bad);
  auto stop = BrokerKihoFolderRead(folder_, "", ui_);
  ASSERT_FALSE(stop);
  EXPECT_NE(stop.status().Message().find("3001"), std::string::npos);
  EXPECT_FALSE(platform::FileExists(folder_ + KihoTextName(1301)));
  EXPECT_TRUE(platform::FileExists(folder_ + KihoTextName(3001)));
  EXPECT_EQ(Report().size(), 2u);  // written with what was read
}

TEST_F(KihoTest, AFailedSaveClaimsNoStockOfItsBatch) {
  Text(1301, StockText(1301));
  Text(3001, StockText(3001));
  ASSERT_TRUE(platform::WriteTextLines(KihoReportPath(), {"old"}));
  const std::string dataBefore = DataFileBytes();
  platform::FailNextJournalWriteAfter(0);
  auto r = BrokerKihoFolderRead(folder_, "", ui_);
  ASSERT_FALSE(r);
  EXPECT_TRUE(platform::FileExists(folder_ + KihoTextName(1301)));
  EXPECT_TRUE(platform::FileExists(folder_ + KihoTextName(3001)));
  EXPECT_EQ(Report(), std::vector<std::string>{"old"});
  EXPECT_EQ(DataFileBytes(), dataBefore);
  EXPECT_EQ(MeigaraList[1].Name.Get(), "銘柄1301");
  EXPECT_EQ(MeigaraList[1].Tani, 100);
  EXPECT_EQ(KihoStartCodeText, "1301");  // the next run starts at the first stock not written
}

// The window handles its events while a batch of the run is open too: a save
// another window makes there is its own, on the disk when the pump returns,
// never held in (and lost with) the run's batch.
TEST_F(KihoTest, TheWindowHandlesItsEventsWhileABatchIsOpen) {
  for (int code : {1301, 2001, 3001}) {
    auto lines = StockText(code);
    lines.insert(lines.begin() + 2, "見出しでない行");  // no rule: the parser pumps here
    Text(code, lines);
  }
  ImportPumpProbe probe;
  ui_.Pump = probe.Pump();
  auto r = BrokerKihoFolderRead(folder_, "", ui_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 3);
  EXPECT_GT(probe.inBatch, 0) << "the window waits for the run's batch";
  EXPECT_TRUE(probe.ownSaveOnDisk);
  EXPECT_EQ(probe.OwnFileBytes(), "WWWWWWWW");
  EXPECT_FALSE(platform::Transaction::Active());
  EXPECT_EQ(KihoStartCodeText, "3001");

  // A stop while a batch is open (Esc seen elsewhere) still writes the stocks
  // held; the stock in hand is not written.
  for (int code : {1301, 3001}) Text(code, StockText(code));
  ui_.Draw = [&](int, int, const std::string& t) {
    if (t == folder_ + KihoTextName(3001)) RunFlag = 0;
  };
  auto stopped = BrokerKihoFolderRead(folder_, "1301", ui_);
  ASSERT_TRUE(stopped) << stopped.status().Text();
  EXPECT_TRUE(stopped.Value().Stopped);
  EXPECT_EQ(stopped.Value().Read, 1);
  EXPECT_FALSE(platform::FileExists(folder_ + KihoTextName(1301)));
  EXPECT_TRUE(platform::FileExists(folder_ + KihoTextName(3001)));
  EXPECT_EQ(KihoStartCodeText, "1301");  // the last written stock (its text is gone: a rerun goes on to 3001)
  EXPECT_FALSE(platform::Transaction::Active());
}

TEST_F(KihoTest, StopInTheMiddleOfAPageWritesNothingOfIt) {
  auto lines = StockText(1301);
  lines.insert(lines.begin() + 2, "見出しでない行");  // no rule: the parser pumps here
  Text(1301, lines);
  Text(3001, StockText(3001));
  ASSERT_TRUE(platform::WriteTextLines(KihoReportPath(), {"old"}));
  const std::string dataBefore = DataFileBytes();
  ui_.Pump = [] { RunFlag = 0; };  // Esc or Pause seen at the first pump
  auto r = BrokerKihoFolderRead(folder_, "", ui_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_TRUE(r.Value().Stopped);
  EXPECT_EQ(r.Value().Read, 0);
  EXPECT_TRUE(platform::FileExists(folder_ + KihoTextName(1301)));  // read again next time
  EXPECT_FALSE(platform::FileExists(KihoDoneFolder + KihoTextName(1301)));
  EXPECT_TRUE(platform::FileExists(folder_ + KihoTextName(3001)));
  EXPECT_TRUE(DataFileBytes() == dataBefore);
  std::string results;
  (void)platform::ReadWholeFile(GyosekiFilePath(1), results);
  EXPECT_EQ(results.find_first_not_of('\0'), std::string::npos);  // no row written
  EXPECT_EQ(Report(), std::vector<std::string>{"old"});
  EXPECT_EQ(KihoStartCodeText, "1301");
}

// A page of the broker's site as the loopback server gives it.
std::string Page(int code, int page, int headings = 3) {
  std::string s = "<html><head><title>会社四季報ー【" + std::to_string(code) + "】銘柄" + std::to_string(code) +
                  "／業績誌</title></head><body>\n<p>会社四季報 2023年4集・最新号</p>\n";
  const char* h[] = {"基礎／財務情報", "業績／株主構成", "資本異動／役員等"};
  if (page == 1) {
    for (int k = 0; k < headings; ++k) s += std::string(h[k]) + "\n";
    s += "2024年5月15日更新\n";
    for (const auto& l : StockText(code)) {
      if (l.rfind("会社四季報ー", 0) == 0 || l.find("更新") != std::string::npos) continue;
      if (l == "1株配") break;
      s += "<p>" + l + "</p>\n";
    }
  } else {
    bool table = false;
    for (const auto& l : StockText(code)) {
      if (l == "1株配") table = true;
      if (table) s += l + "\n";
    }
  }
  return s + "</body></html>\n";
}

TEST_F(KihoTest, DownloadOverLoopback) {
  velmora_test::LoopbackServer server;
  WebHostsParse({"Broker = " + server.Url("/")});
  WriteMaster({Rec(1301), Rec(1332), Rec(2001), Rec(3001), Rec(4001)});
  auto url = [&](int page, int code) {
    return "/kiho?p=" + std::to_string(page) + "&sid=S&CODE=" + std::to_string(code) + "&z=1";
  };
  for (int code : {1301, 1332, 2001, 3001, 4001})
    for (int page : {1, 2}) server.Serve(url(page, code), {200, Page(code, page)});
  server.Serve(url(1, 1332), {404, "<html>not found</html>"});  // fails twice: skipped
  server.Serve(url(1, 2001), {200, "<p>四季報データは存在しません。</p>\n"});
  server.Serve(url(1, 3001), {200, Page(3001, 1, 2)});  // two headings: dropped
  int confirms = 0;
  ui_.Confirm = [&](const std::string& title, const std::string&, const std::string& preset) {
    ++confirms;
    EXPECT_FALSE(platform::Transaction::Active());
    EXPECT_EQ(title, "業績誌：");
    EXPECT_EQ(preset, "2023年10月 第4集");
    return true;
  };
  std::vector<std::string> messages;
  ui_.Message = [&](const std::string& m) {
    EXPECT_FALSE(platform::Transaction::Active());
    messages.push_back(m);
  };
  int pumps = 0;  // the window's events are handled along the run, a batch open or not
  ui_.Pump = [&] { ++pumps; };
  auto r = BrokerKihoDownload(server.Url(url(2, 1301)), "", ui_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_GT(pumps, 0);
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(r.Value().Read, 2);  // 1301 and 4001
  const std::string issue = DataFolder + "業績誌2023年第4集/";
  EXPECT_TRUE(platform::FileExists(issue + "業績誌2023年第4集/" + KihoTextName(1301)));
  EXPECT_TRUE(platform::FileExists(issue + "業績誌2023年第4集/" + KihoTextName(4001)));
  EXPECT_FALSE(platform::FileExists(issue + KihoTextName(3001)));
  EXPECT_FALSE(platform::FileExists(issue + KihoTextName(2001)));
  int tries1332 = 0;
  for (const auto& q : server.Requests())
    if (q.target == url(1, 1332)) ++tries1332;
  EXPECT_EQ(tries1332, 2);  // one retry
  EXPECT_EQ(messages.back(), "終わったよ！");
  ASSERT_TRUE(MeigaraDataLoad(4001));
  EXPECT_EQ(MeigaraData.HakkoKabusu, 12000);
  // Nothing written holds the pasted login.
  for (const auto& f : platform::FindFiles(issue + "業績誌2023年第4集", "*")) {
    std::string b;
    ASSERT_TRUE(platform::ReadWholeFile(issue + "業績誌2023年第4集/" + f, b));
    EXPECT_EQ(b.find("sid=S"), std::string::npos);
  }

  // Esc after the first stock's pages: the next stock is not fetched.
  KihoStartCodeText.clear();
  const size_t before = server.Requests().size();
  ui_.Pump = [&] {
    if (platform::FileExists(issue + KihoTextName(1301))) RunFlag = 0;
  };
  auto stopped = BrokerKihoDownload(server.Url(url(2, 1301)), "", ui_);
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped.Value().Stopped);
  std::vector<std::string> after;
  for (size_t k = before; k < server.Requests().size(); ++k) after.push_back(server.Requests()[k].target);
  for (const auto& t : after) EXPECT_EQ(t.find("CODE=1332"), std::string::npos) << t;
}

// A page fetched that cannot be read stops the run, naming it: it is never
// taken for an empty page (a stock left out, the run said done).
TEST_F(KihoTest, APageThatCannotBeReadStopsTheRunNamingIt) {
  velmora_test::LoopbackServer server;
  WebHostsParse({"Broker = " + server.Url("/")});
  WriteMaster({Rec(1301), Rec(4001)});
  auto url = [&](int page, int code) {
    return "/kiho?p=" + std::to_string(page) + "&sid=S&CODE=" + std::to_string(code) + "&z=1";
  };
  for (int code : {1301, 4001})
    for (int page : {1, 2}) server.Serve(url(page, code), {200, Page(code, page)});
  ui_.Confirm = [](const std::string&, const std::string&, const std::string&) { return true; };
  // 4001's first page, once it is fetched and before it is read
  std::string unread;
  ui_.Draw = [&](int, int, const std::string& text) {
    if (text.rfind("業績誌ＤＯＷＮＬＯＡＤ", 0) != 0 || !unread.empty()) return;
    for (const std::string& f : velmora_test::FilesUnder(DataFolder))
      if (f.find("業績誌4001-1.txt") != std::string::npos) unread = DataFolder + f;
    if (!unread.empty()) platform::FailReadsFrom(unread, 0);
  };
  auto r = BrokerKihoDownload(server.Url(url(2, 1301)), "", ui_);
  platform::FailReadsFrom("", -1);
  ASSERT_FALSE(unread.empty()) << "4001's page was not fetched";
  ASSERT_FALSE(r) << "said done with 4001's page unread";
  EXPECT_NE(r.status().Text().find("業績誌4001-1.txt"), std::string::npos) << r.status().Text();
}

}  // namespace
}  // namespace results_test
