// The first start on a delivered folder (the demo folder `make run` makes),
// with one failure at each step of its take-over: each look failing in
// turn, each delivered file failing its reads, each file or folder the
// take-over changes refusing its first change (an I/O error of the disk).
// A start without failures then finishes the take-over: the folder ends as
// a take-over without failures leaves it, file for file and folder for
// folder; and a start that did not get there said so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DialogsAsker.h"
#include "StartViewStub.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/State.h"
#include "frame/StartUp.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "prices/KabukaGt.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

// the demo generator of `make run`, built in so that it runs on the test's clock
#define main TakeOverDemoToolMain
#include "../../tools/velmora_demo.cpp"
#undef main

namespace take_over_finish {

namespace fs = std::filesystem;

// ---- a disk that refuses one change ----------------------------------------------------------

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kArch = 0;
#endif

// The calls that change a file or folder, and which of their arguments name
// what they change: a path (with the folder descriptor it is relative to,
// or -1 for none) or a descriptor open on it. A flush changes nothing a
// refusal counts (no place of its own), but a kill may come there.
struct ChangeCall {
  long nr;
  int dirArg, pathArg;   // a path changed (-1: none)
  int dir2Arg, path2Arg; // a second one (rename, link: the new name)
  int fdArg;             // a descriptor written through (-1: none)
  bool flush = false;
};
const std::vector<ChangeCall>& ChangeCalls() {
  static const std::vector<ChangeCall> calls = {
      {SYS_fsync, -1, -1, -1, -1, 0, true},
      {SYS_fdatasync, -1, -1, -1, -1, 0, true},
      {SYS_syncfs, -1, -1, -1, -1, 0, true},
      {SYS_sync_file_range, -1, -1, -1, -1, 0, true},
      {SYS_write, -1, -1, -1, -1, 0},
      {SYS_pwrite64, -1, -1, -1, -1, 0},
      {SYS_writev, -1, -1, -1, -1, 0},
      {SYS_pwritev, -1, -1, -1, -1, 0},
      {SYS_pwritev2, -1, -1, -1, -1, 0},
      {SYS_ftruncate, -1, -1, -1, -1, 0},
      {SYS_fallocate, -1, -1, -1, -1, 0},
      {SYS_fsetxattr, -1, -1, -1, -1, 0},
      {SYS_fremovexattr, -1, -1, -1, -1, 0},
      {SYS_sendfile, -1, -1, -1, -1, 0},
      {SYS_copy_file_range, -1, -1, -1, -1, 2},
      {SYS_truncate, -1, 0, -1, -1, -1},
      {SYS_setxattr, -1, 0, -1, -1, -1},
      {SYS_lsetxattr, -1, 0, -1, -1, -1},
      {SYS_removexattr, -1, 0, -1, -1, -1},
      {SYS_lremovexattr, -1, 0, -1, -1, -1},
      {SYS_mkdirat, 0, 1, -1, -1, -1},
      {SYS_unlinkat, 0, 1, -1, -1, -1},
      {SYS_renameat, 0, 1, 2, 3, -1},
      {SYS_renameat2, 0, 1, 2, 3, -1},
      {SYS_linkat, 0, 1, 2, 3, -1},
      {SYS_symlinkat, -1, -1, 1, 2, -1},
#ifdef SYS_rename
      {SYS_mkdir, -1, 0, -1, -1, -1},
      {SYS_rmdir, -1, 0, -1, -1, -1},
      {SYS_unlink, -1, 0, -1, -1, -1},
      {SYS_rename, -1, 0, -1, 1, -1},
      {SYS_link, -1, 0, -1, 1, -1},
      {SYS_symlink, -1, -1, -1, 1, -1},
      {SYS_creat, -1, 0, -1, -1, -1},
#endif
  };
  return calls;
}

// Opens for writing are changes too (the path at argument 1 of openat, at 0 of open).
constexpr uint32_t kWriteOpen = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;

// The filter: every change call, and every open for writing, goes to the
// watcher; everything else runs.
std::vector<sock_filter> ChangeFilter() {
  std::vector<sock_filter> f;
  f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  // jumps to "watch" and "run" are set once their places are known
  std::vector<size_t> toWatch, toRun;
  for (const ChangeCall& c : ChangeCalls()) {
    toWatch.push_back(f.size());
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(c.nr), 0, 0));
  }
  struct Open {
    long nr;
    int flagsArg;
  };
  std::vector<Open> opens = {{SYS_openat, 2}};
#ifdef SYS_open
  opens.push_back({SYS_open, 1});
#endif
  for (const Open& o : opens) {
    // not this open: on to the next test, the number still loaded
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(o.nr), 0, 3));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, uint32_t(offsetof(seccomp_data, args) + 8 * size_t(o.flagsArg))));
    toWatch.push_back(f.size());
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kWriteOpen, 0, 0));
    toRun.push_back(f.size());
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JA, 0, 0, 0));
  }
  const size_t run = f.size();
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const size_t watch = f.size();
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  for (size_t at : toWatch) f[at].jt = uint8_t(watch - at - 1);
  for (size_t at : toRun) f[at].k = uint32_t(run - at - 1);
  return f;
}

std::string FdPath(long fd) {
  char buf[PATH_MAX];
  const std::string link = fd == AT_FDCWD ? "/proc/self/cwd" : "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  return n < 0 ? std::string() : std::string(buf, size_t(n));
}

std::string NamedPath(long dir, const char* name) {
  if (!name) return {};
  std::string p = name;
  if (p.empty() || p[0] != '/') p = FdPath(dir < 0 ? AT_FDCWD : dir) + "/" + p;
  return fs::path(p).lexically_normal().string();
}

// Whether the call flushes (changes nothing of its own).
bool IsFlush(const seccomp_data& d) {
  for (const ChangeCall& c : ChangeCalls())
    if (c.nr == long(d.nr)) return c.flush;
  return false;
}

// What a call changes, by the paths its arguments name.
std::vector<std::string> Changed(const seccomp_data& d) {
  std::vector<std::string> out;
  if (d.nr == SYS_openat) return {NamedPath(long(int(d.args[0])), reinterpret_cast<const char*>(d.args[1]))};
#ifdef SYS_open
  if (d.nr == SYS_open) return {NamedPath(-1, reinterpret_cast<const char*>(d.args[0]))};
#endif
  for (const ChangeCall& c : ChangeCalls()) {
    if (c.nr != long(d.nr)) continue;
    if (c.fdArg >= 0) out.push_back(FdPath(long(int(d.args[c.fdArg]))));
    if (c.pathArg >= 0)
      out.push_back(NamedPath(c.dirArg < 0 ? -1 : long(int(d.args[c.dirArg])),
                              reinterpret_cast<const char*>(d.args[c.pathArg])));
    if (c.path2Arg >= 0)
      out.push_back(NamedPath(c.dir2Arg < 0 ? -1 : long(int(d.args[c.dir2Arg])),
                              reinterpret_cast<const char*>(d.args[c.path2Arg])));
  }
  return out;
}

// Runs `program` in a child process whose disk refuses, with an I/O error,
// the first change to the `refused`-th place changed below `folder` (counted
// from 0 in the order they are first changed; past the last, none), and
// that is killed at its `killed`-th call changing or flushing anything
// below `folder` (counted from 0; before the call is made; past the last,
// none). What the program hands back, the places changed in their order
// and the calls made; "unsupported" when the system has no such filter.
struct ChildRun {
  std::string out;
  std::vector<std::string> places;
  size_t calls = 0;
  bool refusedOne = false;
  bool killed = false;
  bool unsupported = false;
};
ChildRun RunRefusing(const std::string& folder, size_t refused, const std::function<std::string()>& program,
                     size_t killed = SIZE_MAX) {
  int fds[2];
  ChildRun run;
  if (::pipe(fds) != 0) return run;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(300);
    const std::string base = fs::path(folder).lexically_normal().string();
    std::error_code ec;
    const std::string real = fs::canonical(folder, ec).string();
    std::vector<std::string> places;
    size_t calls = 0;
    bool refusedOne = false;
    int listener = -1;
    std::atomic<int> handed{-2};
    // the watcher, made before the filter: its own calls are never watched
    std::thread watcher([&] {
      while (handed.load() == -2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int fd = handed.load();
      if (fd < 0) return;
      seccomp_notif_sizes sizes{};
      if (::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) return;
      std::vector<char> reqBytes(std::max<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
      std::vector<char> respBytes(std::max<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
      for (;;) {
        auto* req = reinterpret_cast<seccomp_notif*>(reqBytes.data());
        auto* resp = reinterpret_cast<seccomp_notif_resp*>(respBytes.data());
        std::fill(reqBytes.begin(), reqBytes.end(), 0);
        if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, req) != 0) {
          if (errno == EINTR) continue;
          return;
        }
        bool refuse = false;
        for (const std::string& p : Changed(req->data)) {
          const bool below = (p.compare(0, base.size() + 1, base + "/") == 0) ||
                             (!real.empty() && p.compare(0, real.size() + 1, real + "/") == 0);
          const bool itself = p == base || (!real.empty() && p == real);  // the folder flushed
          if (!below && !itself) continue;
          // the process ends here, the call not made: as a kill, nothing after it runs
          if (calls++ == killed) ::kill(::getpid(), SIGKILL);
          if (!below || IsFlush(req->data)) break;
          if (std::find(places.begin(), places.end(), p) == places.end()) {
            places.push_back(p);
            if (places.size() - 1 == refused) refuse = refusedOne = true;
          }
          break;
        }
        std::fill(respBytes.begin(), respBytes.end(), 0);
        resp->id = req->id;
        if (refuse) {
          resp->error = -EIO;
        } else {
          resp->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        }
        (void)::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, resp);
      }
    });
    std::vector<sock_filter> filter = ChangeFilter();
    sock_fprog prog{static_cast<unsigned short>(filter.size()), filter.data()};
    if (kArch != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
      listener = int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog));
    handed = listener;
    std::string out = listener < 0 ? std::string("\x01unsupported") : program();
    out += '\0';
    out += refusedOne ? "1" : "0";
    out += '\0' + std::to_string(calls);
    for (const std::string& p : places) out += '\0' + p;
    const char* at = out.data();
    for (size_t left = out.size(); left > 0;) {
      const ssize_t n = ::write(fds[1], at, left);
      if (n <= 0) _exit(3);
      at += n;
      left -= size_t(n);
    }
    _exit(0);  // the watcher goes with the process
  }
  ::close(fds[1]);
  std::string all;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) all.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::vector<std::string> parts;
  std::string part;
  for (char ch : all) {
    if (ch == '\0') {
      parts.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  parts.push_back(part);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (parts.size() < 3) {
    run.out = "the child ended with status " + std::to_string(status);
    return run;
  }
  run.out = parts[0];
  run.unsupported = run.out == "\x01unsupported";
  run.refusedOne = parts[1] == "1";
  run.calls = std::stoul(parts[2]);
  run.places.assign(parts.begin() + 3, parts.end());
  return run;
}

// ---- the start --------------------------------------------------------------------------------

// The installation's question answered as `install` says; at which of the
// start's looks it asked, and told the installation done.
struct FirstStartView : velmora_test::StartViewStub {
  bool install = true;
  int64_t first = 0, asked = -1, installed = -1;
  bool StartAsk(const std::string&, const std::string&) override {
    asked = platform::LooksMade() - first;
    return install;
  }
  void CanvasTextOut(int, int, const std::string& text) override {
    if (text.rfind("インストールが終了しました。", 0) == 0) installed = platform::LooksMade() - first;
  }
  std::string informed;  // what it told besides its warnings
  void StartInform(const std::string& text, const std::string&) override { informed += text + "\n"; }
};

const int32_t kDemoDay = EncodeDay(2024, 1, 12);

struct StartRun {
  std::string said;  // "" when it got through saying nothing
  int64_t looks = 0, asked = -1, installed = -1;
  std::string informed;
};

// A start of the program on `df`, as the main window's creation makes it,
// the installation's question answered `install`; with `failing` >= 0 that
// look of it fails (an I/O error).
StartRun Start(const std::string& df, bool install = true, int64_t failing = -1) {
  app::ResetAllState();
  platform::SetFixedClock(kDemoDay, 16, 0);
  FirstStartView view;
  view.install = install;
  view.first = platform::LooksMade();
  if (failing >= 0) platform::FailLookAfter(failing, EIO);
  const platform::Status st = StartUpOnce(df, view);
  platform::ResetLookFailures();
  StartRun run{"", platform::LooksMade() - view.first, view.asked, view.installed, view.informed};
  for (const std::string& t : view.warned) run.said += t + "\n";
  if (!st) run.said += st.Text() + "\n";
  platform::SetClock(nullptr);
  app::ResetAllState();
  return run;
}

// Every folder and file below `root` by its path there, with the file's bytes.
using Folder = std::map<std::string, std::string>;
Folder FolderOf(const std::string& root) {
  Folder out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).generic_string();
    if (e.is_directory()) {
      out[name + "/"] = "";
    } else {
      std::string bytes;
      EXPECT_TRUE(platform::ReadWholeFile(e.path().string(), bytes)) << e.path();
      out[name] = bytes;
    }
  }
  return out;
}

// What differs between two folders, by name.
std::string Unlike(const Folder& got, const Folder& want) {
  std::string out;
  for (const auto& [name, bytes] : want) {
    const auto it = got.find(name);
    if (it == got.end()) out += name + " is missing\n";
    else if (it->second != bytes) out += name + " differs\n";
  }
  for (const auto& [name, bytes] : got)
    if (!want.count(name)) out += name + " should not be there\n";
  return out;
}

class TakeOverFinish : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    // the demo folder made on a day whose read asks for a few day files only
    platform::SetFixedClock(kDemoDay, 16, 0);
    std::string arg0 = "velmora_demo", arg1 = model;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    ASSERT_EQ(0, TakeOverDemoToolMain(2, argv));
    platform::SetClock(nullptr);
    app::ResetAllState();
    delivered = FolderOf(model);
    ASSERT_TRUE(delivered.count("銘柄New.dat") && delivered.count("鞘基本New.dat") && delivered.count("定数New.dat"));
    // the take-over without failures, the installation made
    cleanRun = Start(Fresh("clean"));
    ASSERT_EQ("", cleanRun.said);
    clean = FolderOf(base / "clean");
    ASSERT_FALSE(clean.count("銘柄New.dat"));
    ASSERT_TRUE(clean.count("低位_1.Day") && clean.count("玉帳記録/売買070920.dat") && clean.count("RegFreeLine.dat"));
    ASSERT_LT(0, cleanRun.asked);
    ASSERT_LT(cleanRun.asked, cleanRun.installed);
    // and the installation declined: its mark kept for the next start
    declinedRun = Start(Fresh("declined"), false);
    ASSERT_EQ("", declinedRun.said);
    declined = FolderOf(base / "declined");
    ASSERT_FALSE(declined.count("銘柄New.dat"));
    ASSERT_TRUE(declined.count(InstallPendingFileName));
  }
  void TearDown() override {
    platform::FolderLockRelease();
    platform::ResetLookFailures();
    platform::FailReadsFrom("", -1);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  // A copy of the delivered folder.
  std::string Fresh(const std::string& name) {
    const std::string df = base / name;
    fs::remove_all(df);
    fs::copy(model, df, fs::copy_options::recursive);
    return df + "/";
  }
  // After a first start that said `said`, a start without failures (the
  // question answered as `install` says) leaves `df` as `finished`; and
  // the first start, unless it left it so, said so.
  void Finished(const std::string& df, const std::string& said, const Folder& finished, bool install = true) {
    // A save whose journal could not be removed is done all the same: its
    // journal is left empty (it undoes nothing), and the next start sweeps it.
    Folder now = FolderOf(df);
    std::erase_if(now, [](const auto& e) { return e.first.ends_with(".jnl") && e.second.empty(); });
    const std::string unlike = Unlike(now, finished);
    if (!unlike.empty()) {
      EXPECT_NE("", said) << "a start that left the take-over unfinished said nothing:\n" << unlike;
    }
    const StartRun next = Start(df, install);
    EXPECT_EQ("", next.said) << "the start after it";
    EXPECT_EQ("", Unlike(FolderOf(df), finished)) << "after the first start, which said: " << said;
  }

  velmora_test::DiskTempDir base;
  const std::string model = base / "delivered/";
  Folder delivered, clean, declined;
  StartRun cleanRun, declinedRun;
};

// One look failing at each look of the first start, in turn, the
// installation declined (its mark kept for the next start).
TEST_F(TakeOverFinish, ALookThatFailsAtAnyStepIsFinishedByTheNextStart) {
  const int64_t looks = declinedRun.looks;
  std::printf("the first start makes %lld looks\n", static_cast<long long>(looks));
  for (int64_t i = 0; i < looks; ++i) {
    SCOPED_TRACE("look " + std::to_string(i) + " of " + std::to_string(looks) + " failing");
    const std::string run = Fresh("run");
    ASSERT_NO_FATAL_FAILURE(Finished(run, Start(run, false, i).said, declined, false));
    if (HasFailure()) break;
  }
}

// One look failing at each look of the installation (from its question to
// its end), in turn.
TEST_F(TakeOverFinish, ALookThatFailsInTheInstallationIsFinishedByTheNextStart) {
  std::printf("the installation makes %lld looks\n", static_cast<long long>(cleanRun.installed - cleanRun.asked));
  for (int64_t i = cleanRun.asked; i < cleanRun.installed; ++i) {
    SCOPED_TRACE("look " + std::to_string(i) + " failing, the installation's from " + std::to_string(cleanRun.asked));
    const std::string run = Fresh("run");
    ASSERT_NO_FATAL_FAILURE(Finished(run, Start(run, true, i).said, clean));
    if (HasFailure()) break;
  }
}

// Each delivered file failing every read of it.
TEST_F(TakeOverFinish, ADeliveredFileThatCannotBeReadIsTakenOverByTheNextStart) {
  for (const auto& [name, bytes] : delivered) {
    if (name.back() == '/') continue;
    SCOPED_TRACE(name + " cannot be read");
    const std::string run = Fresh("run");
    platform::FailReadsFrom(run + name, 0);
    const std::string said = Start(run).said;
    platform::FailReadsFrom("", -1);
    ASSERT_NO_FATAL_FAILURE(Finished(run, said, clean));
  }
}

// Each file or folder the first start changes refusing its first change:
// the installation declined, every place; the installation made, the
// places only it changes.
TEST_F(TakeOverFinish, AChangeRefusedAtAnyStepIsFinishedByTheNextStart) {
  std::vector<std::string> changed;  // by the start that declines, each by its name in the folder
  for (const bool install : {false, true}) {
    SCOPED_TRACE(install ? "the installation made" : "the installation declined");
    const auto first = [install](const std::string& run) { return [run, install] { return Start(run, install).said; }; };
    const ChildRun all = RunRefusing(base / "all", SIZE_MAX, first(Fresh("all")));
    if (all.unsupported) GTEST_SKIP() << "no filter of system calls here";
    ASSERT_EQ("", all.out);
    ASSERT_GT(all.places.size(), 10u);
    size_t refusals = 0;
    for (size_t i = 0; i < all.places.size(); ++i) {
      const std::string place = fs::relative(all.places[i], base / "all").generic_string();
      if (!install) changed.push_back(place);
      else if (std::find(changed.begin(), changed.end(), place) != changed.end()) continue;
      SCOPED_TRACE(place + " refusing its first change");
      ++refusals;
      const std::string run = Fresh("run");
      const ChildRun refused = RunRefusing(base / "run", i, first(run));
      ASSERT_TRUE(refused.refusedOne) << "the first start changed other places than before";
      ASSERT_NO_FATAL_FAILURE(Finished(run, refused.out, install ? clean : declined, install));
    }
    std::printf("%s: the first start changes %zu places, %zu refused in turn\n",
                install ? "the installation made" : "the installation declined", all.places.size(), refusals);
  }
}

// The first start killed at each call that changes or flushes anything in
// the folder, in turn (before the call is made: what the end of the process
// leaves there), the installation made: a start without failures then
// finishes the take-over and the installation, and the folder ends as a
// first start without a kill leaves it, every file whole. The calls are
// taken in slices, each slice a test of its own (every slice-th call).
constexpr int kKillSlices = 8;
class TakeOverKilled : public TakeOverFinish, public ::testing::WithParamInterface<int> {};

TEST_P(TakeOverKilled, AKillAtAnyChangeOfTheFirstStartIsFinishedByTheNextStart) {
  const auto first = [](const std::string& run) { return [run] { return Start(run).said; }; };
  const ChildRun all = RunRefusing(base / "all", SIZE_MAX, first(Fresh("all")));
  if (all.unsupported) GTEST_SKIP() << "no filter of system calls here";
  ASSERT_EQ("", all.out);
  ASSERT_FALSE(all.killed);
  ASSERT_GT(all.calls, 50u);
  size_t kills = 0;
  for (size_t k = size_t(GetParam()); k < all.calls; k += kKillSlices) {
    SCOPED_TRACE("killed at call " + std::to_string(k) + " of " + std::to_string(all.calls));
    const std::string run = Fresh("run");
    const ChildRun killed = RunRefusing(base / "run", SIZE_MAX, first(run), k);
    ASSERT_TRUE(killed.killed) << "the first start made other calls than before: " << killed.out;
    ++kills;
    const StartRun next = Start(run);
    EXPECT_EQ("", next.said) << "the start after the kill";
    EXPECT_EQ("", Unlike(FolderOf(run), clean)) << "after the start that finished it";
    if (HasFailure()) break;
  }
  std::printf("the first start makes %zu calls that change the folder; %zu killed here\n", all.calls, kills);
}

INSTANTIATE_TEST_SUITE_P(Slices, TakeOverKilled, ::testing::Range(0, kKillSlices));

// An installation that the end of a run cut short before its files were
// made whole (as an earlier version left it: the files made before the
// kill empty, "低位_1.Day", which marks it made, among them), or a file of
// it made short since: the next start finishes every file (what a file
// holds stays; the rest as the installation makes it), and says which it
// made. With the delivered list still there the take-over goes on as well,
// the installation not asked for again. A file of a finished installation
// gone since (its folder removed) stays gone: what uses it makes it.
TEST_F(TakeOverFinish, AnInstallationLeftShortIsFinishedByTheNextStart) {
  const std::vector<std::string> files = {"玉帳記録/売買070920.dat", "RegFreeLine.dat", "低位_1.Wek", "騰落.day",
                                          "低位_1.Day"};
  struct Case {
    const char* what;
    bool takenOver;                     // the take-over was done before the cut
    std::map<std::string, int64_t> cut;  // a file and the bytes left of it (-1: none there)
  };
  const Case cases[] = {
      {"every file empty, the take-over done", true,
       {{files[0], 0}, {files[1], 0}, {files[2], 0}, {files[3], 0}, {files[4], 0}}},
      {"every file empty, the take-over not done", false,
       {{files[0], 0}, {files[1], 0}, {files[2], 0}, {files[3], 0}, {files[4], 0}}},
      {"the trade records cut half way, a record written at their head", true, {{files[0], 3000000}}},
      {"the free lines cut short, the trade records gone", true, {{files[1], 2000}, {files[0], -1}}},
      {"the side files short and empty", true, {{files[2], 0}, {files[3], 1000}, {files[4], 12}}},
  };
  // a record the user wrote at the head of a file that is then cut (what it holds stays)
  const std::string own(480, '\x5A');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = Fresh("run");
    if (c.takenOver) ASSERT_EQ("", Start(run).said);
    else ASSERT_TRUE(fs::create_directories(run + "玉帳記録"));
    Folder want = clean;
    for (const auto& [name, left] : c.cut) {
      const std::string path = run + name;
      if (left < 0) {
        ASSERT_TRUE(platform::DeleteFile(path));
        want.erase(name);
        continue;
      }
      std::string bytes = want.at(name).substr(0, size_t(left));
      if (bytes.size() >= own.size() * 2) bytes.replace(0, own.size(), own);
      want[name].replace(0, bytes.size(), bytes);
      ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
    }
    const StartRun next = Start(run);
    EXPECT_EQ("", next.said);
    EXPECT_EQ("", Unlike(FolderOf(run), want));
    EXPECT_EQ(-1, next.asked) << "the installation was asked for again";
    for (const auto& [name, left] : c.cut)
      EXPECT_EQ(left >= 0, next.informed.find(name) != std::string::npos) << name << ": " << next.informed;
    // a start that finds it whole says nothing of it
    EXPECT_EQ("", Start(run).informed);
  }
}

// A take-over that stops (the look at the delivered basic pair list
// failing) leaves the program started on the folder to be read only, the
// folder held as the program holds it: the title's line says the take-over
// is unfinished, and what writes the folder (the price read, a settings
// save, a memo) refuses as a folder that refuses writes refuses, saying
// why, nothing of the folder changed. The next start finishes the take-over, as
// a start without a failure does, and the price read then takes the days in.
TEST_F(TakeOverFinish, ATakeOverLeftUnfinishedLeavesTheFolderToBeReadUntilTheNextStart) {
  const std::string run = Fresh("run");
  const auto start = [&](bool failing) {
    app::ResetAllState();
    platform::SetFixedClock(kDemoDay, 16, 0);
    FirstStartView view;
    if (failing) platform::FailLooksAt(run + "鞘基本New.dat", 100, EIO);
    const platform::Status st = StartUpOnce(run, view);
    platform::ResetLookFailures();
    return st;
  };
  ASSERT_TRUE(platform::FolderLockTake(run));
  const platform::Status stopped = start(true);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.Message(), UnfinishedTakeOverText) << stopped.Text();
  EXPECT_EQ(StartUpState.Unfinished, UnfinishedTakeOverText);
  EXPECT_EQ(1, StartupDone) << "the program runs on the folder";
  EXPECT_FALSE(VersionText.empty());
  const Folder before = FolderOf(run);
  ASSERT_TRUE(before.count("銘柄New.dat"));
  ASSERT_FALSE(before.count("銘柄List070615.dat"));

  struct Road {
    const char* what;
    std::function<platform::Status()> go;
  };
  const Road roads[] = {
      {"the price read", [] { return HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0); }},
      {"a settings save", [] { return TeisuSave(TeisuFilePath); }},
      {"a memo saved", [&] { return platform::WriteTextLines(run + "メモ/見本.txt", {"メモ"}); }},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.what);
    const platform::Status st = r.go();
    EXPECT_FALSE(st) << "written";
    EXPECT_NE(std::string::npos, st.Text().find(UnfinishedTakeOverText)) << st.Text();
    EXPECT_EQ("", Unlike(FolderOf(run), before));
  }

  // the next start of the program
  platform::SetClock(nullptr);
  app::ResetAllState();
  platform::FolderLockRelease();
  ASSERT_TRUE(platform::FolderLockTake(run));
  ASSERT_TRUE(start(false));
  EXPECT_EQ("", StartUpState.Unfinished);
  Folder now = FolderOf(run);
  now.erase(platform::FolderLockFileName);
  EXPECT_EQ("", Unlike(now, clean));
  ASSERT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0));
  ASSERT_TRUE(MeigaraListLoad());
  ASSERT_GT(MeigaraCount, 10);
  int32_t closed = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) closed += MeigaraList[i].Jika != 0 ? 1 : 0;
  EXPECT_GT(closed, MeigaraCount / 2) << "the stocks' latest closes";
  EXPECT_FALSE(fs::exists(run + MeigaraOldFileName));
  platform::SetClock(nullptr);
  app::ResetAllState();
  platform::FolderLockRelease();
}

}  // namespace take_over_finish
