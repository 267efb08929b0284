// One program per data folder, tried with separate processes: the one that
// holds the folder keeps it, a second is refused with the folder's name, and
// a holder that was killed leaves nothing behind that refuses the next.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"

namespace {

// A process that takes the folder and says so through the pipe (1 taken,
// 0 refused), then waits until it is killed (a refused one ends at once).
pid_t Holder(const std::string& folder, int& answer) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    platform::FolderLockRelease();  // a fresh program: nothing of the parent's held
    const char taken = platform::FolderLockTake(folder) ? 1 : 0;
    if (::write(fds[1], &taken, 1) != 1) _exit(3);
    if (!taken) _exit(1);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  char c = -1;
  answer = ::read(fds[0], &c, 1) == 1 ? c : -1;
  ::close(fds[0]);
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Kills the holders a test leaves when it ends early.
struct Holders {
  std::vector<pid_t> pids;
  ~Holders() {
    for (pid_t p : pids) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
  }
};

TEST(FolderLock, ASecondProgramOnTheFolderIsRefusedUntilTheFirstIsGone) {
  platform::FolderLockRelease();
  velmora_test::TempDir dir, other;
  Holders holders;

  int first = -1;
  const pid_t a = Holder(dir.path(), first);
  ASSERT_GT(a, 0);
  holders.pids.push_back(a);
  ASSERT_EQ(first, 1);

  // a second process on the same folder (named another way): refused, with the folder
  const platform::Status refused = platform::FolderLockTake(dir.path() + "/./");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.Text().find(dir.path()), std::string::npos) << refused.Text();
  EXPECT_NE(refused.Text().find("別に起動している Velmora が使用中です"), std::string::npos) << refused.Text();
  int second = -1;
  const pid_t b = Holder(dir.path(), second);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(WIFEXITED(Reap(b)));
  // another folder is free
  EXPECT_TRUE(platform::FolderLockTake(other.path()));

  // the first killed (no chance to tidy up): the folder is free at once,
  // though the lock file is still there
  ::kill(a, SIGKILL);
  Reap(a);
  holders.pids.clear();
  EXPECT_TRUE(platform::FileExists(dir / platform::FolderLockFileName));
  ASSERT_TRUE(platform::FolderLockTake(dir.path()));
  EXPECT_TRUE(platform::FolderLockTake(dir.path()));  // the holder again: nothing changes
  const pid_t c = Holder(dir.path(), second);
  EXPECT_EQ(second, 0);
  Reap(c);
  // taking another folder lets this one go
  ASSERT_TRUE(platform::FolderLockTake(other.path()));
  const pid_t d = Holder(dir.path(), second);
  holders.pids.push_back(d);
  EXPECT_EQ(second, 1);
  platform::FolderLockRelease();
}

}  // namespace
