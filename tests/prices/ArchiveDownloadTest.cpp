// Day archives fetched from the price-sharing service over a loopback server.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "LoopbackServer.h"
#include "PriceFixture.h"
#include "RecordingCanvas.h"
#include "platform/FileReader.h"
#include "store/WebHosts.h"

using namespace prices_test;
using velmora_test::CannedResponse;

namespace {

std::string Fixture(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(velmora_test::FixturePath("lzh/" + name), bytes)) << name;
  return bytes;
}

class ArchiveDownloadTest : public PriceStoreTest {
 protected:
  velmora_test::LoopbackServer server;
  velmora_test::RecordingCanvas canvas{1200, 900};

  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1003, 2, "米ドル/円"}, {1301, 3, "極洋"}, {1332, 4, "ニッスイ"},
               {2914, 1, "ＨＭ"}, {6758, 1, "ミナモＧ"}, {7203, 1, "ミナト"}, {8035, 1, "青嶺エレ"},
               {9432, 1, "ＢＭＴ"}, {9997, 2, "ワカバヤ"}});
    TeisuRec.KabukaGetFlags = 0;  // downloads allowed
    KabukaShareBaseUrlOverride = server.Url("");
    KabuGetWindow.Exists = [] { return true; };
    KabuGetWindow.Canvas = [this]() -> platform::Canvas* { return &canvas; };
  }
  std::vector<std::string> Targets() const {
    std::vector<std::string> t;
    for (const auto& r : server.Requests()) t.push_back(r.target);
    return t;
  }
  void Read(int32_t stored, int32_t today) {
    WriteHeader(stored, 500, 300, 200, 50);
    platform::SetFixedClock(today, 18, 0);
    EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  }
};

TEST_F(ArchiveDownloadTest, FetchesAndImportsTheArchiveOfAMissingDay) {
  server.Serve("/KabukaY/2023/Y231215.lzh", {200, Fixture("Y231215-lh5-h2.lzh")});
  Read(Day(2023, 12, 14), Day(2023, 12, 15));
  EXPECT_EQ(Targets(), std::vector<std::string>{"/KabukaY/2023/Y231215.lzh"});
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Bar(1, 1301, 3, 501).Close, 4125);
  EXPECT_EQ(Bar(1, 9432, 1, 501).Close, 173);
  EXPECT_EQ(Bar(1, 8035, 1, 501).SplitFactor, 2000);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 15));
  EXPECT_TRUE(platform::FileExists(df + "株価待避/ＬＺＨＹ23/Y231215.lzh"));
  EXPECT_TRUE(platform::FileExists(df + "株価解凍/Ｙ23/Y231215.csv"));
  EXPECT_TRUE(platform::FindFiles(df + "株価", "*").empty());
  EXPECT_TRUE(canvas.Saw("株価読込終了"));
}

TEST_F(ArchiveDownloadTest, MissingArchiveIsAskedOncePerName) {
  Read(Day(2023, 12, 14), Day(2023, 12, 15));
  EXPECT_EQ(Targets(), (std::vector<std::string>{"/KabukaY/2023/Y231215.lzh", "/KabukaY/2023/Y231215.LZH"}));
  EXPECT_EQ(KabukaReadDone, 0);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
  EXPECT_TRUE(canvas.Saw("「Y231215.csv」は作られていません。"));
}

// A 404 is a definite answer for the name; a failed fetch (a cut transfer, a
// server error) is asked again, then the upper-case name once.
TEST_F(ArchiveDownloadTest, OnlyAFailedFetchIsAskedAgain) {
  const std::string lower = "/KabukaY/2023/Y231215.lzh", upper = "/KabukaY/2023/Y231215.LZH";
  const struct {
    const char* what;
    uint8_t source;
    CannedResponse answer;
    std::vector<std::string> targets;
  } cases[] = {
      {"Y not there", 1, {404, "<html>404 Not Found</html>"}, {lower, upper}},
      {"Y gone", 1, {410, "gone"}, {lower, upper}},
      {"Y cut off", 1, {.body = std::string(5000, 'x'), .cutAfter = 100}, {lower, lower, upper}},
      {"Y server error", 1, {500, "<html>busy</html>"}, {lower, lower, upper}},
      {"N not there", 8, {404, "<html>404 Not Found</html>"}, {"/KabukaN/2023/N231215.lzh"}},
      {"N cut off",
       8,
       {.body = std::string(5000, 'x'), .cutAfter = 100},
       {"/KabukaN/2023/N231215.lzh", "/KabukaN/2023/N231215.lzh", "/KabukaN/2023/N231215.lzh"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    velmora_test::LoopbackServer one;
    KabukaShareBaseUrlOverride = one.Url("");
    for (const char* path : {"/KabukaY/2023/Y231215.lzh", "/KabukaN/2023/N231215.lzh"}) one.Serve(path, c.answer);
    KabukaYomikomiDate = Day(2023, 12, 15);
    EXPECT_TRUE(KabukaArchiveDownload(c.source).Ok());
    std::vector<std::string> targets;
    for (const auto& r : one.Requests()) targets.push_back(r.target);
    EXPECT_EQ(targets, c.targets);
    EXPECT_TRUE(platform::FindFiles(df + "株価", "*").empty());
  }
}

TEST_F(ArchiveDownloadTest, UpperCaseArchiveIsImportedMovedAndDeleted) {
  server.Serve("/KabukaY/2023/Y231215.LZH", {200, Fixture("Y231215-lh6-h1.lzh")});
  Read(Day(2023, 12, 14), Day(2023, 12, 15));
  EXPECT_EQ(Targets().size(), 2u);
  EXPECT_EQ(Bar(1, 1301, 3, 501).Close, 4125);
  EXPECT_TRUE(platform::FileExists(df + "株価待避/ＬＺＨＹ23/Y231215.LZH"));
  EXPECT_TRUE(platform::FindFiles(df + "株価", "*").empty());
}

TEST_F(ArchiveDownloadTest, ErrorPageIsDeletedAfterOneRequest) {
  server.Serve("/KabukaY/2023/Y231215.lzh", {200, Fixture("Y231216-errorpage.lzh"), {}, 0, -1, "text/html"});
  Read(Day(2023, 12, 14), Day(2023, 12, 15));
  EXPECT_EQ(Targets().size(), 1u);
  EXPECT_FALSE(platform::FileExists(df + "株価/Y231215.lzh"));
  EXPECT_EQ(KabukaReadDone, 0);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
}

TEST_F(ArchiveDownloadTest, DamagedArchiveIsDeletedAndTheReadGoesOn) {
  server.Serve("/KabukaY/2023/Y231214.lzh", {200, Fixture("Y231215-truncated.lzh")});
  server.Serve("/KabukaY/2023/Y231215.lzh", {200, Fixture("Y231215-lh7-h0.lzh")});
  Read(Day(2023, 12, 13), Day(2023, 12, 15));
  EXPECT_FALSE(platform::FileExists(df + "株価/Y231214.lzh"));
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 15));
  EXPECT_EQ(Bar(1, 1301, 3, 502).Close, 4125);  // two trading days on
}

// An archive in 株価/ that cannot be extracted here, through no damage of its
// own, stays where it is, and the read stops at its day (header unchanged, the
// next day's file not read), saying why: a member declaring more than any day
// file holds, and a day file that cannot be written (a folder in its place).
TEST_F(ArchiveDownloadTest, ArchiveThatCannotBeExtractedHereStopsTheReadAndStays) {
  // The stored level-0 fixture with its declared length raised to 32 MiB
  // (header sum fixed, so that the header itself is sound).
  std::string bomb = Fixture("Y231215-lh0-h0.lzh");
  bomb[11] = 0, bomb[12] = 0, bomb[13] = 0, bomb[14] = 2;
  unsigned sum = 0;
  for (size_t i = 2; i < static_cast<unsigned char>(bomb[0]) + 2u; ++i) sum += static_cast<unsigned char>(bomb[i]);
  bomb[1] = static_cast<char>(sum);
  const struct {
    const char* what;
    std::string archive;
    bool folderInTheWay;
  } cases[] = {{"member over the limit", bomb, false}, {"day file cannot be written", Fixture("Y231215-lh5-h2.lzh"), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    canvas.texts.clear();
    const std::string archive = df + "株価/Y231215.lzh";
    ASSERT_TRUE(platform::WriteWholeFile(archive, c.archive));
    if (c.folderInTheWay) {
      ASSERT_TRUE(platform::ForceDirectories(DayFile(Day(2023, 12, 15)) + "/x"));
    }
    WriteDayFile(Day(2023, 12, 18), {"20231218,1301,,極洋,東証Ｐ,4100,4150,4090,4125,35000"});
    Read(Day(2023, 12, 14), Day(2023, 12, 18));
    EXPECT_TRUE(server.Requests().empty());
    std::string kept;
    ASSERT_TRUE(platform::ReadWholeFile(archive, kept));
    EXPECT_EQ(kept, c.archive);
    EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
    EXPECT_TRUE(platform::FileExists(DayFile(Day(2023, 12, 18))));
    EXPECT_TRUE(canvas.Saw("Y231215.lzhを展開できません: "));
    EXPECT_TRUE(canvas.Saw("株価読み込みが中断されました。"));
    EXPECT_FALSE(platform::FileExists(DayFile(Day(2023, 12, 15)) + ".extracting"));
    std::filesystem::remove_all(DayFile(Day(2023, 12, 15)));
  }
}

// The daily read over a day whose archive is in 株価/ without its day file,
// each read call of the archive failing in turn (liblhasa's own reads among
// them): the day is read and the archive kept in 株価待避/, or the archive
// stays in 株価/ byte for byte, the read tells that it could not be read and
// why, and stops at its day (header unchanged, the next day's file not
// read), so that the next read starts there and stores it. Never the
// archive deleted as a damaged one.
TEST_F(ArchiveDownloadTest, AnArchiveThatCouldNotBeReadStaysAndTheReadStopsAtItsDay) {
  const std::string fixture = Fixture("Y231215-lh5-h2.lzh");
  const std::string archive = df + "株価/Y231215.lzh", kept = df + "株価待避/ＬＺＨＹ23/Y231215.lzh";
  const int32_t d14 = Day(2023, 12, 14), d15 = Day(2023, 12, 15), d18 = Day(2023, 12, 18);
  // the data folder as the read finds it: the days to the 14th stored, the
  // 15th's archive in 株価/, the 18th's day file
  const auto start = [&] {
    TearDown();
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    SetUp();
    canvas.texts.clear();
    ASSERT_TRUE(platform::WriteWholeFile(archive, fixture));
    WriteDayFile(d18, {"20231218,1301,,極洋,東証Ｐ,4100,4150,4090,4125,35000"});
  };
  start();
  platform::FailFileReaderCall(archive, 0);
  Read(d14, d15);
  const int64_t calls = platform::FileReaderCallsMade();
  platform::FailFileReaderCall("", 0);
  ASSERT_EQ(Header(1).LastDate, d15);
  ASSERT_EQ(velmora_test::DiskBytes(kept), fixture);
  ASSERT_GT(calls, 1);
  const struct {
    const char* name;
    int err;
    bool onward;
  } failures[] = {
      {"EIO once", EIO, false}, {"EIO from there on", EIO, true}, {"EINTR once", EINTR, false}, {"EAGAIN once", EAGAIN, false}};
  for (const auto& f : failures) {
    int stopped = 0;
    for (int64_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("read call " + std::to_string(k) + ", " + f.name);
      start();
      platform::FailFileReaderCall(archive, k, f.err, f.onward);
      Read(d14, d18);
      ASSERT_GE(platform::FileReaderCallsMade(), k);
      platform::FailFileReaderCall("", 0);
      if (Header(1).LastDate != d14) {
        // read whole before the failure: the day is stored and its archive kept
        EXPECT_EQ(Header(1).LastDate, d15);
        EXPECT_EQ(velmora_test::DiskBytes(kept), fixture);
        continue;
      }
      ++stopped;
      EXPECT_EQ(velmora_test::DiskBytes(archive), fixture);
      EXPECT_TRUE(canvas.Saw("Y231215.lzhを展開できません: 書庫を読めません（" + platform::SystemReason(f.err) + "）"));
      EXPECT_TRUE(canvas.Saw("株価読み込みが中断されました。"));
      EXPECT_TRUE(platform::FileExists(DayFile(d18)));
      EXPECT_EQ(KabukaReadDone, 0);
      // the next read starts at the day, and reads it
      canvas.texts.clear();
      Read(d14, d18);
      EXPECT_EQ(Header(1).LastDate, d15);
      EXPECT_EQ(Bar(1, 1301, 3, 501).Close, 4125);
      EXPECT_EQ(velmora_test::DiskBytes(kept), fixture);
    }
    // a failure is told but where the day was read whole before it
    if (f.err == EINTR) {
      EXPECT_EQ(stopped, 0);
    } else {
      EXPECT_GT(stopped, 0) << f.name;
    }
  }
}

TEST_F(ArchiveDownloadTest, HostComesFromTheWebHostsFile) {
  KabukaShareBaseUrlOverride.clear();
  WebHostsParse({"PriceShare = " + server.Url("/share")});
  KabukaYomikomiDate = Day(2023, 12, 15);
  EXPECT_TRUE(KabukaArchiveDownload(1).Ok());
  EXPECT_EQ(Targets().front(), "/share/KabukaY/2023/Y231215.lzh");
  WebHostsParse({"PriceShare ="});  // not configured: no request
  EXPECT_TRUE(KabukaArchiveDownload(1).Ok());
  EXPECT_EQ(Targets().size(), 2u);
  WebHostsReset();
}

TEST_F(ArchiveDownloadTest, NoRequestBeforeTheFirstServedDays) {
  const struct {
    uint8_t source;
    int32_t date;
    size_t requests;
  } cases[] = {{1, Day(2007, 12, 28), 0}, {1, Day(2008, 1, 4), 2}, {8, Day(2009, 11, 26), 0}, {8, Day(2009, 11, 27), 1}};
  size_t seen = 0;
  for (const auto& c : cases) {
    KabukaYomikomiDate = c.date;
    EXPECT_TRUE(KabukaArchiveDownload(c.source).Ok());
    EXPECT_EQ(server.Requests().size() - seen, c.requests) << c.date;
    seen = server.Requests().size();
  }
  EXPECT_EQ(server.Requests().back().target, "/KabukaN/2009/N091127.lzh");  // the N name keeps its case
}

}  // namespace
