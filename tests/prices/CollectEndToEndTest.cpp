// Days without an archive collected from pages served over loopback, checked,
// packed, read back, imported; the upload to a real local FTP server.
#include <gtest/gtest.h>

#include <filesystem>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "HangGuard.h"
#include "LocalFtpServer.h"
#include "LoopbackServer.h"
#include "PriceFixture.h"
#include "QuotePages.h"
#include "ScriptedDialogs.h"
#include "platform/Archive.h"
#include "platform/Secrets.h"
#include "prices/KabukaDayFile.h"
#include "prices/KabukaPage.h"
#include "prices/KabukaUpload.h"
#include "prices/NewsKabuka.h"
#include "store/QuotePage.h"
#include "store/WebHosts.h"

using namespace prices_test;
using namespace quote_pages;
namespace fs = std::filesystem;

namespace {

struct FakeKeyring : platform::SecretStore {
  std::map<std::string, std::string> entries;
  platform::SecretStatus Read(const std::string& k, std::string& v) override {
    auto it = entries.find(k);
    if (it == entries.end()) return platform::SecretStatus::NotFound;
    v = it->second;
    return platform::SecretStatus::Ok;
  }
  platform::SecretStatus Write(const std::string& k, const std::string& v) override {
    entries[k] = v;
    return platform::SecretStatus::Ok;
  }
  platform::SecretStatus Remove(const std::string& k) override {
    entries.erase(k);
    return platform::SecretStatus::Ok;
  }
};

const std::vector<Stock> kStocks = {
    {1001, "日経平均株価", "", "32,900", "33,100", "32,800", "33,000", ""},
    {1003, "米ドル/円", "", "", "", "", "148.52", ""},
    {1301, "潮見", "東証PRM", "4,100", "4,150", "4,080", "4,125", "52,300"},
    {1332, "シラハマ", "東証PRM", "880", "890", "870", "885", "1,200,000"},
    {7203, "ミナト自動車", "東証PRM", "2,600", "2,650", "2,590", "2,640", "20,000,000"},
    {9997, "ワカバヤ", "東証STD", "640", "650", "630", "645", "300,000"},
};

int32_t ToInt(const std::string& s) { return std::stoi(DelCommas(s)); }

class CollectEndToEnd : public PriceStoreTest {
 protected:
  velmora_test::LoopbackServer server;
  std::vector<int> waits;

  void SetUp() override {
    PriceStoreTest::SetUp();
    // Entries 1..7 are indices and rates; the market-news pass starts at the eighth.
    WriteList({{1001, 1, "日経平均"}, {1002, 2, "TOPIX"}, {1003, 3, "米ドル"}, {1004, 4, "x"}, {1005, 5, "x"},
               {1006, 6, "x"}, {1008, 7, "ユーロ"}, {1301, 8, "潮見"}, {1332, 9, "シラハマ"}, {7203, 1, "ミナト"},
               {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 14), 500, 300, 200, 50);
    platform::SetFixedClock(Day(2023, 12, 15), 18, 0);
    TeisuRec.KabukaGetFlags = 0;
    WebHostsParse({"PriceShare = " + server.Url("/share"), "QuotePortal = " + server.Url("/portal"),
                   "QuoteFallback = " + server.Url("/fallback"), "StockInfo = " + server.Url("/info"),
                   "MarketNews = " + server.Url("/news")});
    CollectWaitLink = [this](int ms) { waits.push_back(ms); };
    const std::string today = "23/12/15";
    server.Serve("/info/stock/kabuka?code=0000&ashi=day&page=1", {200, IndexPage(&today, "1,500,000,000", {})});
  }
  void TearDown() override {
    WebHostsReset();
    PriceStoreTest::TearDown();
  }
  int32_t Slot(int32_t code) {
    EXPECT_TRUE(MeigaraListLoad());
    return MeigaraList[MeigaraIndexSearch(code)].Slot;
  }
};

TEST(CollectSourceChoice, ByTheTimeOfDay) {
  const int32_t fri = EncodeDay(2023, 12, 15), thu = EncodeDay(2023, 12, 14), wed = EncodeDay(2023, 12, 13);
  const int32_t sat = EncodeDay(2023, 12, 16), sun = EncodeDay(2023, 12, 17);
  struct Case {
    uint8_t pass;
    int32_t day, today;
    int hour, minute;
    KabukaCollect want;
  } cases[] = {
      {1, fri, fri, 8, 0, KabukaCollect::LaterToday},   {1, fri, fri, 9, 0, KabukaCollect::LaterToday},
      {1, fri, fri, 15, 0, KabukaCollect::LaterToday},  {1, fri, fri, 15, 21, KabukaCollect::LaterToday},
      {1, fri, fri, 15, 29, KabukaCollect::LaterToday}, {1, fri, fri, 15, 30, KabukaCollect::Latest},
      {1, fri, fri, 22, 0, KabukaCollect::Latest},      {1, fri, fri, 23, 0, KabukaCollect::Latest},
      {1, thu, fri, 7, 59, KabukaCollect::Latest},      {1, thu, fri, 8, 0, KabukaCollect::Past},
      {1, thu, fri, 15, 30, KabukaCollect::Past},       {1, wed, fri, 7, 0, KabukaCollect::Past},
      {1, fri, sat, 9, 0, KabukaCollect::Latest},       {1, fri, sun, 23, 0, KabukaCollect::Latest},
      {1, thu, sun, 9, 0, KabukaCollect::Past},         {1, sat + 2, fri, 22, 0, KabukaCollect::Future},
      {8, fri, fri, 15, 20, KabukaCollect::News},       {8, wed, fri, 8, 0, KabukaCollect::News},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KabukaSourceChoice(c.pass, c.day, c.today, c.hour * 60 + c.minute), c.want)
        << DateToYmd(c.day) << " on " << DateToYmd(c.today) << " " << c.hour << ":" << c.minute;
}

TEST_F(CollectEndToEnd, LatestPricesOfADayWithoutArchive) {
  for (const Stock& s : kStocks) {
    const std::string path = s.code == 1003 ? "/portal/stocks/detail/?code=USDJPY=X"
                                            : "/portal/quote/" + PortalSymbol(s.code);
    server.Serve(path, {200, PortalQuote(s, "12/14"), {}, 0, -1, "text/html"});
  }
  // 1332's portal page is unavailable: the fallback site's page is used.
  server.Serve("/portal/quote/1332.T", {200, "<html><title>ご覧になろうとしているページは現在表示できません。</title></html>"});
  server.Serve("/fallback/stock/1332", {200, FallbackQuote(kStocks[3], "12/14", "東証プライム")});

  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 15));
  // The day file passed the check, was packed, imported and kept.
  const std::string kept = df + "株価解凍/Ｙ23/Y231215.csv";
  const std::string archive = df + "株価待避/ＬＺＨＹ23/Y231215.lzh";
  ASSERT_TRUE(platform::FileExists(kept));
  ASSERT_TRUE(platform::FileExists(archive));
  std::vector<platform::LzhEntry> entries;
  ASSERT_TRUE(platform::LzhTest(archive, &entries).ok);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "Y231215.csv");
  velmora_test::TempDir out;
  ASSERT_TRUE(platform::LzhExtract(archive, out.path()).ok);
  EXPECT_EQ(velmora_test::Slurp(out / "Y231215.csv"), velmora_test::Slurp(kept));
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(kept, lines));
  EXPECT_EQ(lines.front(), "20231215,1001,,日経平均株価,国内指数,32900,33100,32800,33000,1500000");
  EXPECT_EQ(lines.back(), "20231215,9997,,ワカバヤ,東証STD,640,650,630,645,300000");

  for (const Stock& s : kStocks) {
    SCOPED_TRACE(s.code);
    const KabukaBarRecordType b = Bar(1, s.code, Slot(s.code), 501);
    EXPECT_EQ(b.Date, Day(2023, 12, 15));
    if (s.code == 1003) {
      EXPECT_EQ(b.Close, 14852);
      continue;
    }
    EXPECT_EQ(b.Open, ToInt(s.open));
    EXPECT_EQ(b.High, ToInt(s.high));
    EXPECT_EQ(b.Low, ToInt(s.low));
    EXPECT_EQ(b.Close, ToInt(s.close));
    if (s.code != 1001) {
      EXPECT_EQ(b.Volume, static_cast<float>(ToInt(s.volume)));
    }
  }
  EXPECT_FALSE(waits.empty());  // the portal was paced
  for (int w : waits) EXPECT_EQ(w, 300);
  EXPECT_TRUE(platform::FindFiles(df + "株価", "*.txt").empty());  // no page file left
}

// The quote site answering with its error page stops the collection with a
// message; the day read before it stays stored.
TEST_F(CollectEndToEnd, ErrorPageStopsTheCollectionAndKeepsTheDaysRead) {
  WriteHeader(Day(2023, 12, 13), 500, 300, 200, 50);
  WriteDayFile(Day(2023, 12, 14), {"20231214,1001,,日経平均,国内指数,32900,33100,32800,33000,1500000",
                                   "20231214,1301,,潮見,東証PRM,4100,4150,4080,4125,52300",
                                   "20231214,9997,,ワカバヤ,東証STD,640,650,630,645,300000"});
  server.Serve("/portal/quote/" + PortalSymbol(1001),
               {200, "<html><title>指定されたページは表示できません。</title></html>", {}, 0, -1, "text/html"});
  LookingDialogs dialogs;
  int32_t onDisk = 0;  // while the message waits
  dialogs.look = [&] { onDisk = DiskLastDate(df); };
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_EQ(KabukaReadDone, 0);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
  EXPECT_EQ(onDisk, Day(2023, 12, 14));
  EXPECT_EQ(HiashiLastDate, Day(2023, 12, 14));
  EXPECT_EQ(Bar(1, 1301, Slot(1301), 501).Close, 4125);
  bool told = false;
  for (const auto& shown : dialogs.Shown()) {
    EXPECT_NE(shown.kind, "warning") << shown.text;
    if (shown.text.find("株価ポータルが壊れているようです。") != std::string::npos) told = told || shown.kind == "info";
  }
  EXPECT_TRUE(told);
  EXPECT_FALSE(platform::FileExists(DayFile(Day(2023, 12, 15))));
}

// A page that came but cannot be read here (a folder, not empty, stands where
// the page file goes) is no missing page: the read ends with the reason, for its
// window to tell once, instead of logging the stock as having no page; the
// days stored before stay as they were.
TEST_F(CollectEndToEnd, APageThatCannotBeReadEndsTheReadWithItsReason) {
  for (const Stock& s : kStocks) {
    const std::string path =
        s.code == 1003 ? "/portal/stocks/detail/?code=USDJPY=X" : "/portal/quote/" + PortalSymbol(s.code);
    server.Serve(path, {200, PortalQuote(s, "12/14"), {}, 0, -1, "text/html"});
  }
  ASSERT_TRUE(platform::ForceDirectories(df + "株価/1332.txt/中"));
  velmora_test::ScriptedDialogs dialogs;
  const platform::Status read = HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0);
  ASSERT_FALSE(read.Ok());
  EXPECT_EQ(read.Message(), "ファイルを読み込めません。");
  EXPECT_NE(read.Detail().find("1332.txt"), std::string::npos) << read.Detail();
  for (const auto& shown : dialogs.Shown())
    EXPECT_EQ(shown.text.find("読み込めません"), std::string::npos) << shown.text;
  EXPECT_EQ(KabukaReadDone, 0);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
  EXPECT_FALSE(platform::FileExists(DayFile(Day(2023, 12, 15))));
}

TEST_F(CollectEndToEnd, PastDateFromHistoryPages) {
  platform::SetFixedClock(Day(2023, 12, 18), 12, 0);  // Monday: the 15th is two trading days back
  WriteHeader(Day(2023, 12, 14), 500, 300, 200, 50);
  for (const Stock& s : kStocks) {
    const std::string q = "?from=20231215&to=20231215&timeFrame=d";
    server.Serve("/portal/quote/" + PortalSymbol(s.code) + "/history" + q,
                 {200, PortalHistory(s, 2023, 12, 15, s.code == 7203 ? "2" : "")});
  }
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 1, Day(2023, 12, 15), Day(2023, 12, 15)).Ok());
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Bar(1, 1301, Slot(1301), 501).Close, 4125);
  EXPECT_EQ(Bar(1, 7203, 1, 501).SplitFactor, 2000);
  EXPECT_EQ(Bar(1, 1001, 1, 501).Volume, 1500000.0f);
  for (int w : waits) EXPECT_EQ(w, 500);
}

TEST_F(CollectEndToEnd, MarketNewsPassImportsTheCollectedFile) {
  for (const Stock& s : kStocks)
    if (s.code > 1300)
      server.Serve("/news/markets/company/?scode=" + std::to_string(s.code),
                   {200, NewsCompany({s.code, s.name, s.market == "東証STD" ? "東証スタンダード" : "東証プライム",
                                      s.open, s.high, s.low, s.close, s.volume},
                                     "2023年12月15日")});
  TeisuRec.KabukaSource = 8;
  NikeiLastReadDate = Day(2023, 12, 14);
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 1, Day(2023, 12, 15), Day(2023, 12, 15)).Ok());
  EXPECT_EQ(KabukaReadDone, 8);
  ASSERT_TRUE(platform::FileExists(df + "株価待避/ＬＺＨＮ23/N231215.lzh"));
  EXPECT_TRUE(platform::LzhTest(df + "株価待避/ＬＺＨＮ23/N231215.lzh").ok);
  EXPECT_EQ(Bar(1, 1301, Slot(1301), 501).Close, 4125);
  EXPECT_EQ(Bar(1, 9997, 1, 501).Volume, 300000.0f);
  // The service was asked for its N archive first.
  EXPECT_EQ(server.Requests().front().target, "/share/KabukaN/2023/N231215.lzh");

  // A site that shows another day: nothing is written, the read ends.
  platform::SetFixedClock(Day(2023, 12, 18), 18, 0);
  NikeiLastReadDate = Day(2023, 12, 17);
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 1, Day(2023, 12, 18), Day(2023, 12, 18)).Ok());
  EXPECT_EQ(KabukaStopFlag, 1);
  EXPECT_FALSE(platform::FileExists(df + "株価/N231218.csv"));
}

// A site that ends its lines with LF alone (or CR alone) is read as one that
// ends them with CR LF: the pass ends and every stock gets its line.
TEST_F(CollectEndToEnd, MarketNewsPassReadsPagesOfAnyLineEnd) {
  TeisuRec.KabukaSource = 8;
  for (const char* end : {"\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    for (const Stock& s : kStocks) {
      if (s.code <= 1300) continue;
      std::string page;
      for (const std::string& l : PageLines(NewsCompany({s.code, s.name, "東証プライム", s.open, s.high, s.low, s.close,
                                                         s.volume},
                                                        "2023年12月15日")))
        page += l + end;
      server.Serve("/news/markets/company/?scode=" + std::to_string(s.code), {200, page});
    }
    uint8_t stop = 0;
    RunFlag = 1;
    {
      HangGuard guard("the market-news pass", std::chrono::seconds(60));
      ASSERT_TRUE(NewsKabukaShutoku(Day(2023, 12, 15), stop).Ok());
    }
    EXPECT_EQ(stop, 0);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(df + "株価/N231215.csv", lines));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "20231215,1301,,潮見,東証プライム,4100,4150,4080,4125,52300");
    EXPECT_EQ(lines[3], "20231215,9997,,ワカバヤ,東証プライム,640,650,630,645,300000");
  }
}

// ---- upload -------------------------------------------------------------------------

class UploadTest : public PriceStoreTest {
 protected:
  FakeKeyring keyring;
  std::string archive;
  void SetUp() override {
    PriceStoreTest::SetUp();
    if (!velmora_test::LocalFtpServer::Available()) GTEST_SKIP() << "python3-pyftpdlib is not installed";
    platform::SetSecretStore(&keyring);
    CollectWaitLink = [](int) {};
    platform::SetFixedClock(Day(2023, 12, 15), 18, 0);
    VersionText = "Ver231001";
    KabukaYomikomiDate = Day(2023, 12, 15);
    WriteDayFile(Day(2023, 12, 15), {"20231215,1001,,日経平均,国内指数,1,1,1,1,1", "20231215,9997,,ワカバヤ,東証STD,1,1,1,1,1"});
    archive = df + "株価/Y231215.lzh";
    ArchiveAddForTest();
    ShareAccount.FtpUser = "velmora";
  }
  void TearDown() override {
    platform::SetSecretStore(nullptr);
    WebHostsReset();
    PriceStoreTest::TearDown();
  }
  void ArchiveAddForTest() {
    ASSERT_TRUE(platform::LzhPack(archive, {{DayFile(Day(2023, 12, 15)), "Y231215.csv"}}).ok);
  }
  void UseServer(const velmora_test::LocalFtpServer& ftp) {
    WebHostsParse({"PriceShare = " + ftp.HttpUrl()});
    ShareAccount.FtpServer = ftp.Url();
    keyring.entries[SharePasswordKey()] = "s3cret-pass";
  }
};

TEST_F(UploadTest, ArchiveAndRecordGoUpAndTheSecondUploadFindsTheCollision) {
  velmora_test::TempDir ftpDir;
  std::string cert, key;
  if (!velmora_test::MakeTestCertificate(ftpDir / "tls", cert, key)) GTEST_SKIP() << "openssl is not installed";
  fs::create_directories(ftpDir / "root/public_html/KabukaY");  // the year folder is missing
  velmora_test::LocalFtpServer ftp(
      {.root = ftpDir / "root", .httpRoot = ftpDir / "root/public_html", .certFile = cert, .keyFile = key});
  UseServer(ftp);
  ShareFtpCaFile = cert;
  ShareAccount.UserName = "山田";
  ShareAccount.Mail = "yamada@example.jp";  // not published: Publish is off

  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes();
  KabukaUploadOffer(velmora_test::TestAsker(), 1, Day(2023, 12, 15), archive);
  const std::string year = ftpDir / "root/public_html/KabukaY/2023/";
  ASSERT_TRUE(fs::exists(year + "Y231215.lzh"));
  EXPECT_EQ(velmora_test::Slurp(year + "Y231215.lzh"), velmora_test::Slurp(archive));
  std::vector<std::string> record;
  ASSERT_TRUE(platform::ReadTextLines(year + "Y231215Upload.Txt", record));
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0], ",　,  VelmoraＶＥＲ231001,　Ｕ／Ｌ日時：23/12/15/18:00");
  EXPECT_TRUE(dialogs.Saw("ディレクトリの作成が終了しました"));
  EXPECT_TRUE(dialogs.Saw("公開される内容："));
  EXPECT_FALSE(dialogs.Saw("山田"));
  EXPECT_FALSE(platform::FileExists(df + "株価/Y231215Upload.Txt"));

  // The same day again: the name is taken, the next free one is used; the
  // year folder exists, so no folder is made.
  dialogs.Clear();
  ShareAccount.Publish = true;
  KabukaArchiveUpload(velmora_test::TestAsker(), 1, archive);
  EXPECT_TRUE(fs::exists(year + "Y231215-1.lzh"));
  ASSERT_TRUE(platform::ReadTextLines(year + "Y231215-1Upload.Txt", record));
  EXPECT_EQ(record[0], "山田,　yamada@example.jp,  VelmoraＶＥＲ231001,　Ｕ／Ｌ日時：23/12/15/18:00");
  EXPECT_FALSE(dialogs.Saw("ディレクトリの作成"));
  EXPECT_TRUE(platform::FileExists(archive));  // its own name again
  EXPECT_FALSE(platform::FileExists(df + "株価/Y231215-1.lzh"));
}

TEST_F(UploadTest, PlainServerRefusedLoginAndDroppedConnection) {
  velmora_test::TempDir ftpDir;
  fs::create_directories(ftpDir / "root/public_html/KabukaY/2023");
  velmora_test::LocalFtpServer ftp(
      {.root = ftpDir / "root", .httpRoot = ftpDir / "root/public_html", .dropOn = "Y231215.lzh"});
  UseServer(ftp);
  velmora_test::ScriptedDialogs dialogs;
  // No TLS: the user is told and declines plain FTP: nothing is sent.
  dialogs.No();
  KabukaArchiveUpload(velmora_test::TestAsker(), 1, archive);
  EXPECT_TRUE(dialogs.Saw("暗号化（TLS）に対応していません"));
  EXPECT_FALSE(fs::exists(ftpDir / "root/public_html/KabukaY/2023/Y231215.lzh"));

  // Agreed (a new run): the connection drops on the archive; the retry question, Abort.
  ResetKabukaUpload();
  UseServer(ftp);
  ShareAccount.FtpUser = "velmora";
  dialogs.Clear();
  dialogs.Yes().Abort();
  KabukaArchiveUpload(velmora_test::TestAsker(), 1, archive);
  EXPECT_TRUE(dialogs.Saw("ＵＰＬＯＡＤの再実行"));
  EXPECT_TRUE(platform::FileExists(archive));

  // A refused login is said as such, without the retry loop.
  ResetKabukaUpload();
  UseServer(ftp);
  ShareAccount.FtpUser = "velmora";
  keyring.entries[SharePasswordKey()] = "wrong";
  dialogs.Clear();
  dialogs.Yes();
  KabukaArchiveUpload(velmora_test::TestAsker(), 1, archive);
  EXPECT_TRUE(dialogs.Saw("受け付けられませんでした"));
  EXPECT_FALSE(fs::exists(ftpDir / "root/public_html/KabukaY/2023/Y231215Upload.Txt"));
}

// An answer to plain FTP holds for one server within one upload: the archive,
// its record and the year folder go with one question; the next upload asks again.
TEST_F(UploadTest, PlainFtpConsentHoldsForOneUpload) {
  velmora_test::TempDir ftpDir;
  fs::create_directories(ftpDir / "root/public_html/KabukaY/2023");
  velmora_test::LocalFtpServer ftp({.root = ftpDir / "root", .httpRoot = ftpDir / "root/public_html"});
  UseServer(ftp);
  const std::string year = ftpDir / "root/public_html/KabukaY/2023/";
  velmora_test::ScriptedDialogs dialogs;
  auto asked = [&] {
    int n = 0;
    for (const std::string& t : dialogs.Texts()) n += t.find("暗号化（TLS）に対応していません") != std::string::npos;
    return n;
  };
  dialogs.Yes();
  KabukaArchiveUpload(velmora_test::TestAsker(), 1, archive);
  EXPECT_EQ(asked(), 1);
  EXPECT_TRUE(fs::exists(year + "Y231215.lzh"));
  EXPECT_TRUE(fs::exists(year + "Y231215Upload.Txt"));

  dialogs.Clear();
  dialogs.No();
  KabukaArchiveUpload(velmora_test::TestAsker(), 1, archive);
  EXPECT_EQ(asked(), 1);
  EXPECT_FALSE(fs::exists(year + "Y231215-1.lzh"));
  EXPECT_TRUE(platform::FileExists(archive));

  // Outside an upload (the backup command) the answer holds for one transfer.
  dialogs.Clear();
  dialogs.Yes().Yes();
  EXPECT_TRUE(FtpFileUpload(velmora_test::TestAsker(), ftp.Url(), "velmora", "s3cret-pass", archive, "/b1.lzh"));
  EXPECT_TRUE(FtpFileUpload(velmora_test::TestAsker(), ftp.Url(), "velmora", "s3cret-pass", archive, "/b2.lzh"));
  EXPECT_EQ(asked(), 2);
}

TEST_F(UploadTest, AProbeThatCannotConnectUploadsNothing) {
  WebHostsParse({"PriceShare = http://127.0.0.1:" + std::to_string(velmora_test::LoopbackServer::UnusedPort())});
  ShareAccount.FtpServer = "ftp://127.0.0.1:" + std::to_string(velmora_test::LoopbackServer::UnusedPort());
  keyring.entries[SharePasswordKey()] = "x";
  velmora_test::ScriptedDialogs dialogs;
  KabukaArchiveUpload(velmora_test::TestAsker(), 1, archive);
  EXPECT_TRUE(dialogs.Saw("確かめられません"));
  EXPECT_TRUE(platform::FileExists(archive));
  EXPECT_FALSE(platform::FileExists(df + "株価/Y231215Upload.Txt"));
}

// The account file: missing is an empty account; there but unreadable is a
// failure (with nothing of an earlier account kept), so that the settings
// window says so instead of showing empty fields as if none were set.
TEST_F(PriceStoreTest, ShareAccountMissingIsEmptyUnreadableFails) {
  ShareAccount.FtpServer = "ftp://前の値";
  ASSERT_TRUE(ShareAccountLoad().Ok());
  EXPECT_EQ(ShareAccount.FtpServer, "");
  ShareAccountHeld held;
  ASSERT_TRUE(ShareAccountFill(held).Ok());
  ShareAccountType typed;
  typed.FtpServer = "ftp://example.jp";
  typed.UserName = "山田";
  ASSERT_TRUE(ShareAccountSave(held, typed).Ok());
  ShareAccount = {};
  ASSERT_TRUE(ShareAccountLoad().Ok());
  EXPECT_EQ(ShareAccount.FtpServer, "ftp://example.jp");
  EXPECT_EQ(ShareAccount.UserName, "山田");

  ASSERT_TRUE(platform::DeleteFile(df + ShareAccountFileName));
  ASSERT_TRUE(platform::ForceDirectories(df + ShareAccountFileName));  // a folder where the file goes
  ShareAccount.FtpServer = "ftp://example.jp";
  const platform::Status bad = ShareAccountLoad();
  ASSERT_FALSE(bad.Ok());
  EXPECT_NE(bad.Detail().find(ShareAccountFileName), std::string::npos) << bad.Detail();
  EXPECT_EQ(ShareAccount.FtpServer, "");
  // the window's fill fails the same way, and its save writes nothing there
  ShareAccount.FtpServer = "ftp://example.jp";
  const platform::Status badFill = ShareAccountFill(held);
  ASSERT_FALSE(badFill.Ok());
  EXPECT_NE(badFill.Text().find(ShareAccountFileName), std::string::npos) << badFill.Text();
  EXPECT_EQ(ShareAccount.FtpServer, "");
  const platform::Status refused = ShareAccountSave(held, typed);
  EXPECT_FALSE(refused.Ok());
  EXPECT_NE(refused.Text().find(ShareAccountFileName), std::string::npos) << refused.Text();
  EXPECT_TRUE(platform::LookAt(df + ShareAccountFileName).Value().IsFolder());
}

// What a save of the account writes: the file's own lines with the values
// of the window's fields set where their lines stand, and those the file
// lacks added at its end (only where they say more than none). Comments,
// lines without "=", keys the program does not know and the proxy (which
// the window does not show) stay as they are; a line that says what the
// window shows stays as it is written. A new file gets the whole account.
TEST(ShareAccountFile, TheSaveKeepsEveryLineItDoesNotSet) {
  ShareAccountType typed;
  typed.FtpServer = "ftp://new.example.invalid";
  typed.FtpUser = "yamada";
  typed.UserName = "";
  typed.Mail = "y@example.invalid";
  typed.Publish = true;
  const struct {
    const char* what;
    std::vector<std::string> read, written;
  } cases[] = {
      {"a hand-kept file",
       {"# 自分用のメモ", "FtpServer=ftp://old.example.invalid", "  FtpUser = yamada  ", "FtpProxy = http://proxy:8080",
        "Timeout = 30", "メモ書き", "", "Publish = 0"},
       {"# 自分用のメモ", "FtpServer = ftp://new.example.invalid", "  FtpUser = yamada  ",
        "FtpProxy = http://proxy:8080", "Timeout = 30", "メモ書き", "", "Publish = 1", "Mail = y@example.invalid"}},
      {"a key twice: both say the new value",
       {"FtpServer = ftp://a.example.invalid", "FtpUser = yamada", "FtpServer = ftp://b.example.invalid",
        "Mail = y@example.invalid", "Publish = 1", "UserName = 山田"},
       {"FtpServer = ftp://new.example.invalid", "FtpUser = yamada", "FtpServer = ftp://new.example.invalid",
        "Mail = y@example.invalid", "Publish = 1", "UserName = "}},
      {"a new file",
       {},
       {"# 株価Corvalle アップロード用アカウント（パスワードはキーリングに保存）",
        "FtpServer = ftp://new.example.invalid", "FtpUser = yamada", "UserName = ", "Mail = y@example.invalid",
        "Publish = 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShareAccountLines(c.read, typed), c.written);
  }
}

TEST(UploadVersion, Comparison) {
  struct Case {
    const char* distributed;
    const char* ours;
    bool outdated;
  } cases[] = {{"231001", "231001", false}, {"231015", "231001", true},  {"230901", "231001", false},
               {"231001-2", "231001", true}, {"231001-1", "231001-2", false}, {"abc", "231001", false}};
  for (const Case& c : cases) EXPECT_EQ(VersionOutdated(c.distributed, c.ours), c.outdated) << c.distributed;
}

}  // namespace
