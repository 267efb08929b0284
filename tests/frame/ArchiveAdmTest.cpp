#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "frame/ArchiveAdm.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/FileReader.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"

namespace fs = std::filesystem;
using velmora_test::FilesUnder;
using velmora_test::FixturePath;
using velmora_test::ScriptedDialogs;
using velmora_test::Slurp;
using velmora_test::Spit;
using velmora_test::TempDir;

namespace {

constexpr int32_t kDay20231011 = 45210;

class ArchiveAdmTest : public testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    AppFolderName = "Velmora";
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    platform::ResetLookFailures();
  }
  TempDir tmp;
};

}  // namespace

TEST_F(ArchiveAdmTest, AddThenExtractRoundTripsWithWildcards) {
  Spit(tmp / "day/Y231215.csv", Slurp(FixturePath("lzh/Y231215.csv")));
  Spit(tmp / "day/N231215.csv", "1301,a\r\n");
  Spit(tmp / "day/note.txt", "not packed");
  ASSERT_TRUE(ArchiveAdd(tmp / "day/*.csv", tmp / "Y231215.lzh"));
  ArchiveExtract(tmp / "Y231215.lzh", tmp / "out");
  EXPECT_EQ(FilesUnder(tmp / "out"), (std::vector<std::string>{"N231215.csv", "Y231215.csv"}));
  EXPECT_EQ(Slurp(tmp / "out/Y231215.csv"), Slurp(FixturePath("lzh/Y231215.csv")));
  EXPECT_TRUE(fs::exists(tmp / "Y231215.lzh"));  // a good archive stays

  ASSERT_TRUE(ArchiveAdd(tmp / "day/note.txt", tmp / "Y231215.lzh"));  // added to the same archive
  std::vector<platform::LzhEntry> entries;
  ASSERT_TRUE(platform::LzhTest(tmp / "Y231215.lzh", &entries).ok);
  EXPECT_EQ(entries.size(), 3u);

  for (const char* none : {"day/*.xls", "day/none.csv"}) {
    const platform::Status st = ArchiveAdd(tmp / none, tmp / "x.lzh");
    EXPECT_EQ(st.Message(), "書庫に入れるファイルがありません。") << none;
  }
  EXPECT_FALSE(platform::FileExists(tmp / "x.lzh"));
  EXPECT_FALSE(fs::exists(tmp / "x.lzh"));
}

// A damaged download is deleted so that the next read fetches it again.
TEST_F(ArchiveAdmTest, ExtractDeletesDamagedArchivesWithoutThrowing) {
  for (const char* file : {"Y231215-truncated.lzh", "Y231215-badcrc.lzh", "Y231216-errorpage.lzh"}) {
    SCOPED_TRACE(file);
    fs::create_directories(tmp / "in");
    const std::string archive = tmp / (std::string("in/") + file);
    fs::copy_file(FixturePath(std::string("lzh/") + file), archive, fs::copy_options::overwrite_existing);
    EXPECT_NO_THROW(ArchiveExtract(archive, tmp / "out"));
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_TRUE(FilesUnder(tmp / "out").empty());
  }
  EXPECT_NO_THROW(ArchiveExtract(tmp / "in/missing.lzh", tmp / "out"));
}

namespace {

// Runs fn in a child process whose files may not grow past `limit` bytes, so
// that writes fail as they do on a full disk; fn's result is the exit code.
int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& fn) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(99);
    ::_exit(fn());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0: failed on our side with a reason; 1: succeeded; 2: called damage; 3: no reason.
int ExtractOutcome(const platform::LzhExtractResult& r) {
  if (r.ok) return 1;
  if (r.damaged) return 2;
  return r.error.empty() ? 3 : 0;
}

}  // namespace

// A failure on our side leaves the user's archive in 株価/ as it was, with no
// half-written file beside it: a full disk, and a member over the size limit.
TEST_F(ArchiveAdmTest, ExtractKeepsTheArchiveWhenTheFailureIsOurs) {
  const std::string prices = tmp / "株価/";
  const std::string archive = prices + "Y231215.lzh";
  const std::string bytes = Slurp(FixturePath("lzh/Y231215-lh5-h1.lzh"));
  ASSERT_GT(fs::file_size(FixturePath("lzh/Y231215.csv")), 200u);

  Spit(archive, bytes);
  EXPECT_EQ(RunWithFileSizeLimit(200, [&] { return ExtractOutcome(ArchiveExtract(archive, prices)); }), 0);
  EXPECT_EQ(FilesUnder(prices), std::vector<std::string>{"Y231215.lzh"});
  EXPECT_EQ(Slurp(archive), bytes);

  const platform::LzhExtractResult big = ArchiveExtract(archive, prices, 100);
  EXPECT_EQ(ExtractOutcome(big), 0);
  EXPECT_EQ(big.refused, std::vector<std::string>{"Y231215.csv"});
  EXPECT_EQ(FilesUnder(prices), std::vector<std::string>{"Y231215.lzh"});

  // With room and within the limit the same archive extracts.
  EXPECT_TRUE(ArchiveExtract(archive, prices, 1 << 20).ok);
  EXPECT_EQ(Slurp(prices + "Y231215.csv"), Slurp(FixturePath("lzh/Y231215.csv")));
  EXPECT_TRUE(fs::exists(archive));
}

namespace {

// A read call of the archive failing: once, or from there on (a place gone
// bad). A read cut short by a signal is asked again.
struct ReadFailure {
  const char* name;
  int err;
  bool onward;
};
const ReadFailure kReadFailures[] = {
    {"EIO once", EIO, false}, {"EIO from there on", EIO, true}, {"EINTR once", EINTR, false}, {"EAGAIN once", EAGAIN, false}};

// Bytes that do not pack small: an archive of them is read in several calls.
std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return s;
}

}  // namespace

// The archive of a day, each read call of it failing in turn (liblhasa's own
// reads among them): one that could not be read is no damaged one and stays
// byte for byte, told why; only one read whole and found damaged goes.
TEST_F(ArchiveAdmTest, ExtractKeepsAnArchiveThatCouldNotBeRead) {
  const std::string prices = tmp / "株価/";
  const std::string archive = prices + "Y231215.lzh";
  const std::string bytes = Slurp(FixturePath("lzh/Y231215-lh5-h2.lzh"));
  const std::string day = Slurp(FixturePath("lzh/Y231215.csv"));
  Spit(archive, bytes);
  platform::FailFileReaderCall(archive, 0);
  ASSERT_TRUE(ArchiveExtract(archive, prices).ok);
  const int64_t calls = platform::FileReaderCallsMade();
  ASSERT_GT(calls, 1);
  for (const ReadFailure& f : kReadFailures) {
    for (int64_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("read call " + std::to_string(k) + ", " + f.name);
      fs::remove_all(prices);
      Spit(archive, bytes);
      platform::FailFileReaderCall(archive, k, f.err, f.onward);
      const platform::LzhExtractResult r = ArchiveExtract(archive, prices);
      platform::FailFileReaderCall("", 0);
      EXPECT_EQ(Slurp(archive), bytes);
      if (f.err == EINTR) {
        EXPECT_TRUE(r.ok) << r.error;
        continue;
      }
      EXPECT_FALSE(r.ok);
      EXPECT_FALSE(r.damaged);
      // the day file only whole, when it was read whole before the failure
      for (const std::string& name : FilesUnder(prices)) {
        if (name == "Y231215.lzh") continue;
        EXPECT_TRUE(name == "Y231215.csv" && Slurp(prices + name) == day) << name;
      }
    }
  }
}

// ArchiveAdd (a collected day file packed into its day archive) over an
// archive of two members, each read call of it failing in turn: the archive
// with its members and the new one, told done; or told why not, the archive
// byte for byte as it was. Never put back without members it could not read.
TEST_F(ArchiveAdmTest, AddNeverPutsBackAnArchiveWithoutMembersItCouldNotRead) {
  const std::string archive = tmp / "Y231215.lzh", day = tmp / "Y231215.csv";
  Spit(tmp / "a.csv", Noise(100000, 5));
  Spit(tmp / "b.csv", Noise(100000, 6));
  Spit(day, "20231215,1301,,x,x,1,1,1,1,1\r\n");
  const auto start = [&] {
    fs::remove(archive);
    ASSERT_TRUE(platform::LzhPack(archive, {{tmp / "a.csv", "a.csv"}, {tmp / "b.csv", "b.csv"}}).ok);
  };
  const auto members = [&] {
    std::vector<platform::LzhEntry> entries;
    std::string names;
    if (platform::LzhTest(archive, &entries).ok)
      for (const auto& e : entries) names += e.name + " ";
    return names;
  };
  start();
  platform::FailFileReaderCall(archive, 0);
  ASSERT_TRUE(ArchiveAdd(day, archive));
  const int64_t calls = platform::FileReaderCallsMade();
  ASSERT_EQ(members(), "a.csv b.csv Y231215.csv ");
  ASSERT_GT(calls, 2);
  for (const ReadFailure& f : kReadFailures) {
    int refused = 0;
    for (int64_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("read call " + std::to_string(k) + ", " + f.name);
      start();
      const std::string before = Slurp(archive);
      platform::FailFileReaderCall(archive, k, f.err, f.onward);
      const platform::Status st = ArchiveAdd(day, archive);
      platform::FailFileReaderCall("", 0);
      if (st) {
        EXPECT_EQ(members(), "a.csv b.csv Y231215.csv ");
        continue;
      }
      ++refused;
      EXPECT_TRUE(Slurp(archive) == before);
      EXPECT_NE(st.Text().find("書庫を読めません（" + platform::SystemReason(f.err) + "）"), std::string::npos)
          << st.Text();
    }
    EXPECT_EQ(refused, f.err == EINTR ? 0 : calls) << f.name;
  }
}

TEST_F(ArchiveAdmTest, ExtractNeverWritesOutsideItsFolder) {
  for (const char* file : {"Y231215-traversal.lzh", "Y231215-backslash.lzh", "Y231215-absolute.lzh"}) {
    SCOPED_TRACE(file);
    TempDir root;
    const std::string archive = tmp / file;  // a copy: extraction may delete what it is given
    fs::copy_file(FixturePath(std::string("lzh/") + file), archive);
    ArchiveExtract(archive, root / "a/b/c");
    EXPECT_TRUE(FilesUnder(root.path()).empty());
    EXPECT_FALSE(fs::exists("/tmp/velmora-evil.csv"));
  }
}

TEST_F(ArchiveAdmTest, BackupNamesFollowTheDateAndSkipUsedFolders) {
  // No drive letters here: the data folder's parent holds the backup folder.
  const std::string data = tmp / "Velmora/";
  const std::string backup = BackupFolderOf(data);
  EXPECT_EQ(backup, tmp / "Velmora保存/");
  EXPECT_EQ(BackupFolderOf(tmp / "Velmora"), backup);

  auto name = [&] {
    const platform::Result<std::string> n = BackupArchiveName(backup, kDay20231011);
    return n ? n.Value() : "<failed: " + n.status().Text() + ">";
  };
  EXPECT_EQ(name(), backup + "Velmora保存20231011/20231011.lzh");
  fs::create_directories(backup + "Velmora保存20231011");
  EXPECT_EQ(name(), backup + "Velmora保存20231011-1/20231011-1.lzh");
  fs::create_directories(backup + "Velmora保存20231011-1");
  EXPECT_EQ(name(), backup + "Velmora保存20231011-2/20231011-2.lzh");
  // a day's folder that cannot be looked at may hold that day's backup: no
  // name is proposed, so no archive is written over it
  platform::FailLooksAt(backup + "Velmora保存20231011-1", 1, EIO);
  const platform::Result<std::string> unknown = BackupArchiveName(backup, kDay20231011);
  platform::ResetLookFailures();
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.status().Detail().find("Velmora保存20231011-1"), std::string::npos) << unknown.status().Text();
}

namespace {

void MakeDataFolder(const std::string& data) {
  Spit(data + "定数List141129.Dat", std::string(3628, '\x01'));
  Spit(data + "株日_1.DAY", std::string(100000, '\x07'));
  Spit(data + "玉帳記録/玉帳List.TAM", std::string(248 * 3, 'T'));
  Spit(data + "株価/QVZTushin.txt", "通信\r\n");
  Spit(data + "株価/1301.txt", "<html>quote</html>");
  Spit(data + "株価/Y231215.csv", "day file");
  Spit(data + "株価/Y231215.lzh", "day archive");
  Spit(data + "株価/n231214.CSV", "day file");
  Spit(data + "鞘/鞘基本.TRY", std::string(300, 'S'));
}

}  // namespace

TEST_F(ArchiveAdmTest, BackupWritesTheWholeDataFolderAndReadsItBack) {
  const std::string data = tmp / "Velmora/";
  MakeDataFolder(data);
  SetDataFolder(data);
  ASSERT_TRUE(platform::FolderLockTake(data));  // the running program's hold is not data
  platform::SetFixedClock(kDay20231011);
  const std::string archive = tmp / "Velmora保存/Velmora保存20231011/20231011.lzh";

  std::vector<std::string> asked;
  auto yes = [&asked](const std::string& q) {
    asked.push_back(q);
    return true;
  };
  platform::Result<UserDataBackupDone> done = UserDataBackup(yes);
  ASSERT_TRUE(done) << done.status().Text();
  EXPECT_TRUE(done.Value().made);
  EXPECT_EQ(done.Value().Text(), UserDataBackupDoneText);
  EXPECT_EQ(asked, std::vector<std::string>{"「Velmora」データーを\n" + archive + "\nに圧縮保存します。"});

  std::vector<platform::LzhEntry> entries;
  ASSERT_TRUE(platform::LzhTest(archive, &entries).ok);
  std::set<std::string> names;
  for (auto& e : entries) names.insert(e.name);
  EXPECT_EQ(names, (std::set<std::string>{"定数List141129.Dat", "株日_1.DAY", "玉帳記録/玉帳List.TAM",
                                          "株価/QVZTushin.txt", "株価/1301.txt", "鞘/鞘基本.TRY"}));
  ArchiveExtract(archive, tmp / "restore");
  EXPECT_EQ(Slurp(tmp / "restore/株日_1.DAY"), Slurp(data + "株日_1.DAY"));
  EXPECT_EQ(Slurp(tmp / "restore/玉帳List.TAM"), Slurp(data + "玉帳記録/玉帳List.TAM"));

  // A second backup on the same day goes to the next free folder.
  done = UserDataBackup(yes);
  EXPECT_TRUE(done && done.Value().made);
  EXPECT_TRUE(platform::LzhTest(tmp / "Velmora保存/Velmora保存20231011-1/20231011-1.lzh").ok);
  platform::FolderLockRelease();
}

TEST_F(ArchiveAdmTest, BackupAnsweredNoWritesNothing) {
  const std::string data = tmp / "Velmora/";
  MakeDataFolder(data);
  SetDataFolder(data);
  platform::SetFixedClock(kDay20231011);
  int asked = 0;
  const platform::Result<UserDataBackupDone> done = UserDataBackup([&asked](const std::string&) {
    ++asked;
    return false;
  });
  ASSERT_TRUE(done);
  EXPECT_FALSE(done.Value().made);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(FilesUnder(tmp / "Velmora保存").empty());
}

TEST_F(ArchiveAdmTest, BackupThatCannotWriteSaysSoInsteadOfDone) {
  const std::string data = tmp / "Velmora/";
  MakeDataFolder(data);
  SetDataFolder(data);
  platform::SetFixedClock(kDay20231011);
  // A plain file where the backup's folder would go.
  Spit(tmp / "Velmora保存/Velmora保存20231011", "in the way");
  const platform::Result<UserDataBackupDone> done = UserDataBackup([](const std::string&) { return true; });
  ASSERT_FALSE(done);
  EXPECT_NE(done.status().Text().find("バックアップに失敗しました"), std::string::npos);
  EXPECT_EQ(Slurp(tmp / "Velmora保存/Velmora保存20231011"), "in the way");
}

// A folder of the data folder that cannot be listed (an I/O error, no
// descriptor left) ends the backup with a failure naming it; no archive
// without that folder's files is left behind as done.
TEST_F(ArchiveAdmTest, BackupOfAFolderThatCannotBeListedSaysSoInsteadOfDone) {
  const std::string data = tmp / "Velmora/";
  MakeDataFolder(data);
  SetDataFolder(data);
  platform::SetFixedClock(kDay20231011);
  platform::FailListingsOf(data + "玉帳記録");
  const platform::Result<UserDataBackupDone> done = UserDataBackup([](const std::string&) { return true; });
  platform::FailListingsOf("");
  ASSERT_FALSE(done);
  EXPECT_NE(done.status().Text().find("バックアップに失敗しました"), std::string::npos) << done.status().Text();
  EXPECT_NE(done.status().Text().find("玉帳記録"), std::string::npos) << done.status().Text();
  EXPECT_TRUE(FilesUnder(tmp / "Velmora保存").empty());
}

// A file of the data folder (or one to pack) that cannot be looked at ends
// the backup, or the packing, with a failure naming it: an archive without
// it is never left behind as done.
TEST_F(ArchiveAdmTest, AFileThatCannotBeLookedAtIsNeverLeftOutOfAnArchive) {
  const std::string data = tmp / "Velmora/";
  MakeDataFolder(data);
  SetDataFolder(data);
  platform::SetFixedClock(kDay20231011);
  platform::FailLooksAt(data + "玉帳記録/玉帳List.TAM", 1, EIO);
  const platform::Result<UserDataBackupDone> done = UserDataBackup([](const std::string&) { return true; });
  platform::ResetLookFailures();
  ASSERT_FALSE(done);
  EXPECT_NE(done.status().Text().find("バックアップに失敗しました"), std::string::npos) << done.status().Text();
  EXPECT_NE(done.status().Text().find("玉帳List.TAM"), std::string::npos) << done.status().Text();
  EXPECT_TRUE(FilesUnder(tmp / "Velmora保存").empty());

  for (const std::string& packed : {data + "株価/*.txt", data + "株価/QVZTushin.txt"}) {
    SCOPED_TRACE(packed);
    platform::FailLooksAt(data + "株価/QVZTushin.txt", 1, EIO);
    const platform::Status st = ArchiveAdd(packed, tmp / "day.lzh");
    platform::ResetLookFailures();
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find("QVZTushin.txt"), std::string::npos) << st.Text();
    EXPECT_FALSE(fs::exists(tmp / "day.lzh"));
  }
}
