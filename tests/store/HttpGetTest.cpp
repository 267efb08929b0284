#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "LoopbackServer.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "store/HttpGet.h"

namespace fs = std::filesystem;
using velmora_test::CannedResponse;
using velmora_test::LoopbackServer;
using velmora_test::Slurp;
using velmora_test::Spit;
using velmora_test::TempDir;

namespace {

std::string Bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

struct CountingPump : platform::EventPump {
  int calls = 0;
  bool clearRunFlag = false;
  void ProcessMessages() override {
    ++calls;
    if (clearRunFlag) RunFlag = 0;
  }
  bool EscapePressed() override { return false; }
};

class UrlDownloadTest : public testing::Test {
 protected:
  void TearDown() override { platform::SetEventPump(nullptr); }
  LoopbackServer server;
  TempDir tmp;
};

}  // namespace

// What is left at the path after a download, with and without an older file there.
TEST_F(UrlDownloadTest, LeavesTheBodyOnlyForAWholeSuccessfulAnswer) {
  const std::string exact1024 = Bytes(1024, 1);
  const std::string big = Bytes(300000, 2);
  server.Serve("/ok.csv", {200, "1301,潮見\r\n"});
  server.Serve("/exact", {200, exact1024});
  server.Serve("/empty", {200, ""});
  server.Serve("/big", {200, big});
  server.Serve("/missing", {404, "<html>404 Not Found</html>"});
  server.Serve("/broken", {500, "<html>error</html>"});
  server.Serve("/cut", {.body = big, .cutAfter = 100000});
  server.Serve("/moved", {.status = 302, .headers = {{"Location", "/ok.csv"}}});
  server.Serve("/slow", {.body = "late but whole", .delayMs = 300});
  const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()) + "/x";

  struct Case {
    std::string url;
    bool oldFile;            // a file is at the path before the call
    bool expectFile;
    std::string expectBody;  // when expectFile
  } cases[] = {
      {server.Url("/ok.csv"), false, true, "1301,潮見\r\n"},
      {server.Url("/ok.csv"), true, true, "1301,潮見\r\n"},
      {server.Url("/exact"), false, true, exact1024},
      {server.Url("/empty"), true, true, ""},
      {server.Url("/big"), false, true, big},
      {server.Url("/moved"), false, true, "1301,潮見\r\n"},
      {server.Url("/slow"), false, true, "late but whole"},
      {server.Url("/missing"), false, false, ""},
      {server.Url("/missing"), true, false, ""},
      {server.Url("/broken"), true, false, ""},
      {server.Url("/cut"), false, false, ""},
      {server.Url("/cut"), true, false, ""},
      {refused, true, true, "old contents"},  // never opened: the old file stays
      {refused, false, false, ""},
      {"http://no-such-host.invalid/x", true, true, "old contents"},
      {"file:///etc/hostname", false, false, ""},  // not a web address
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + (c.oldFile ? " over an old file" : ""));
    const std::string path = tmp / ("f" + std::to_string(i++) + ".dat");
    if (c.oldFile) {
      ASSERT_TRUE(platform::WriteWholeFile(path, "old contents"));
    }
    UrlDownload(c.url, path);
    ASSERT_EQ(fs::exists(path), c.expectFile);
    if (c.expectFile) {
      EXPECT_EQ(fs::file_size(path), c.expectBody.size());
      EXPECT_TRUE(Slurp(path) == c.expectBody);
    }
  }
  // No temporary files are left beside the targets.
  for (auto& e : fs::directory_iterator(tmp.path())) EXPECT_EQ(e.path().extension(), ".dat") << e.path();
}

TEST_F(UrlDownloadTest, AsksForAFreshCopyWithOurUserAgent) {
  server.Serve("/page", {200, "x"});
  UrlDownload(server.Url("/page?code=1301"), tmp / "p.txt");
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/page?code=1301");
  EXPECT_EQ(requests[0].Header("cache-control"), "no-cache");
  EXPECT_EQ(requests[0].Header("pragma"), "no-cache");
  EXPECT_NE(requests[0].Header("user-agent").find("Velmora"), std::string::npos);
}

// The download pumps messages between chunks, runs to its end even when a key
// clears RunFlag meanwhile, and never sets a cleared RunFlag again.
TEST_F(UrlDownloadTest, PumpsMessagesAndLeavesRunFlagAlone) {
  const std::string body = Bytes(20 * 1024, 3);
  server.Serve("/data", {200, body});
  CountingPump pump;
  platform::SetEventPump(&pump);

  RunFlag = 0;
  UrlDownload(server.Url("/data"), tmp / "a.bin");
  EXPECT_EQ(RunFlag, 0);
  EXPECT_GE(pump.calls, 10);
  EXPECT_TRUE(Slurp(tmp / "a.bin") == body);

  RunFlag = 1;
  pump.clearRunFlag = true;
  UrlDownload(server.Url("/data"), tmp / "b.bin");
  EXPECT_EQ(RunFlag, 0);
  EXPECT_TRUE(Slurp(tmp / "b.bin") == body);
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

// A pump that ends the process, as a kill would, once the body being
// downloaded into `file` holds bytes.
struct KillWhenWritten : platform::EventPump {
  std::string file;
  void ProcessMessages() override {
    struct stat st{};
    if (::stat(file.c_str(), &st) == 0 && st.st_size > 0) ::raise(SIGKILL);
  }
  bool EscapePressed() override { return false; }
};

}  // namespace

// A body that cannot be saved here says nothing of the file there: it stays
// as it was, and nothing is left beside it. Its file cannot be made (a
// folder stands at its name), or a write of it fails (a full disk).
TEST_F(UrlDownloadTest, ABodyThatCannotBeSavedLeavesTheFileThereAsItWas) {
  server.Serve("/big", {200, Bytes(300000, 4)});
  const std::string path = tmp / "Y231215.lzh", old = "old contents";
  const std::string beside = path + ".download.tmp~";

  ASSERT_TRUE(platform::WriteWholeFile(path, old));
  fs::create_directories(beside + "/x");
  EXPECT_EQ(UrlFetch(server.Url("/big"), path).outcome, UrlFetchOutcome::Failed);
  EXPECT_EQ(Slurp(path), old);
  fs::remove_all(beside);

  const int outcome = RunWithFileSizeLimit(1000, [&] { return static_cast<int>(UrlFetch(server.Url("/big"), path).outcome); });
  EXPECT_EQ(outcome, static_cast<int>(UrlFetchOutcome::Failed));
  EXPECT_EQ(Slurp(path), old);
  EXPECT_EQ(velmora_test::FilesUnder(tmp.path()), std::vector<std::string>{"Y231215.lzh"});

  // with room the same download is saved
  EXPECT_EQ(UrlFetch(server.Url("/big"), path).outcome, UrlFetchOutcome::Saved);
  EXPECT_TRUE(Slurp(path) == Bytes(300000, 4));
}

// A download cut short by the end of the process (killed while its body
// comes) leaves the file there as it was and its body beside it, under a
// name the start's sweep of leftovers removes; so is the body an earlier
// version's download left ("<file>.download").
TEST_F(UrlDownloadTest, ADownloadKilledMidwayLeavesTheFileThereAndItsBodyIsSwept) {
  server.Serve("/big", {200, Bytes(300000, 5)});
  const std::string path = tmp / "株価/Y231215.lzh", old = "old contents";
  const std::string beside = path + ".download.tmp~";
  Spit(path, old);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    KillWhenWritten kill;
    kill.file = beside;
    platform::SetEventPump(&kill);
    (void)UrlFetch(server.Url("/big"), path);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(Slurp(path), old);
  ASSERT_TRUE(fs::exists(beside));
  EXPECT_GT(fs::file_size(beside), 0u);
  EXPECT_LT(fs::file_size(beside), 300000u);

  Spit(tmp / "株価/Y231214.lzh.download", "an earlier version's body");
  ASSERT_TRUE(platform::RemoveAtomicSaveLeftovers(tmp.path()));
  EXPECT_EQ(velmora_test::FilesUnder(tmp / "株価"), std::vector<std::string>{"Y231215.lzh"});
  EXPECT_EQ(Slurp(path), old);
}

TEST(CopyFileToFolder, CopiesUnderTheSameNameWithOrWithoutTrailingSlash) {
  TempDir tmp;
  fs::create_directories(tmp / "a");
  fs::create_directories(tmp / "x");
  ASSERT_TRUE(platform::WriteWholeFile(tmp / "a/b.txt", "bee"));
  for (const std::string& folder : {tmp / "x", tmp / "x/"}) {
    fs::remove(tmp / "x/b.txt");
    EXPECT_TRUE(CopyFileToFolder(tmp / "a/b.txt", folder));
    EXPECT_EQ(Slurp(tmp / "x/b.txt"), "bee") << folder;
  }
  ASSERT_TRUE(platform::WriteWholeFile(tmp / "a/b.txt", "new"));
  EXPECT_TRUE(CopyFileToFolder(tmp / "a/b.txt", tmp / "x"));
  EXPECT_EQ(Slurp(tmp / "x/b.txt"), "new");
  // A missing source or folder fails and makes nothing.
  EXPECT_FALSE(CopyFileToFolder(tmp / "a/none.txt", tmp / "x"));
  EXPECT_FALSE(CopyFileToFolder(tmp / "a/b.txt", tmp / "nowhere"));
  EXPECT_FALSE(fs::exists(tmp / "x/none.txt"));
  EXPECT_FALSE(fs::exists(tmp / "nowhere"));
}

TEST(FileSizeOf, GivesBytesAndZeroForMissingFilesAndFoldersAndFailsWhenItCannotTell) {
  TempDir tmp;
  ASSERT_TRUE(platform::WriteWholeFile(tmp / "empty", ""));
  ASSERT_TRUE(platform::WriteWholeFile(tmp / "some", std::string(1234, 'x')));
  const struct {
    std::string path;
    int64_t bytes;
  } cases[] = {{tmp / "missing", 0}, {tmp / "empty", 0}, {tmp / "some", 1234}, {tmp.path(), 0}};
  for (const auto& c : cases) {
    const platform::Result<int64_t> size = FileSizeOf(c.path);
    ASSERT_TRUE(size) << c.path;
    EXPECT_EQ(size.Value(), c.bytes) << c.path;
  }
  // a file that cannot be looked at has no size: it is neither missing nor empty
  platform::FailLooksAt(tmp / "some", 1, EIO);
  const platform::Result<int64_t> failed = FileSizeOf(tmp / "some");
  platform::ResetLookFailures();
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.status().Detail().find("some"), std::string::npos);
}
