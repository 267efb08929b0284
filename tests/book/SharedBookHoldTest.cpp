// A book two data folders reach, each by a name of its own, is held against
// a second program by the file itself (TamaBookHold, as the book's load takes
// it): a second name of it (a hard link), a symbolic link at its name or at
// its folder's, a folder bound into both data folders, its path outside both;
// and a book of the data folder's alone while whether another mount shows it
// cannot be told. This program (X) loads the book; another program (Z, a
// child process with its data folder of its own) then takes the book by its
// name of it and is refused, naming the book; after X's own whole save of
// the book Z is refused still (the hold stays on the file saved), and once X
// lets the book go Z takes it. A book no other program reaches is not held.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "book/TamaBookFile.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/SharedFile.h"

namespace shared_book_hold {

namespace fs = std::filesystem;

enum class Reach { SecondName, LinkAtItsName, LinkAtItsFolder, BoundFolder, OutsidePath, MountsUnreadable, OwnAlone };

struct HoldRow {
  const char* name;
  Reach reach;
};

const std::string kBook(248 * 2, '\1');

class SharedBookHold : public testing::TestWithParam<HoldRow> {
 protected:
  void SetUp() override {
    platform::ResetJournalState();
    oldFolder_ = DataFolder;
  }
  void TearDown() override {
    platform::MountTableFailsForTest(false);
    platform::SharedFileHoldRelease();
    platform::FolderLockSideRelease();
    platform::FolderLockRelease();
    for (const std::string& m : mounts_) ::umount2(m.c_str(), MNT_DETACH);
    platform::ResetJournalState();
    SetDataFolder(oldFolder_);
  }
  // Data folder `root`'s name of the book, made as the row reaches it; ""
  // when the row cannot be made here (a binding refused).
  std::string NameIn(const std::string& root) {
    const HoldRow row = GetParam();
    const std::string folder = root + "/玉帳記録", name = folder + "/口座2.TAM";
    switch (row.reach) {
      case Reach::SecondName:
        fs::create_directories(folder);
        fs::create_hard_link(books_ / "口座2.TAM", name);
        return name;
      case Reach::LinkAtItsName:
        fs::create_directories(folder);
        fs::create_symlink(books_ / "口座2.TAM", name);
        return name;
      case Reach::LinkAtItsFolder:
        fs::create_symlink(books_.path(), folder);
        return name;
      case Reach::BoundFolder:
        fs::create_directories(folder);
        if (::mount(books_.path().c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return "";
        mounts_.push_back(folder);
        return name;
      case Reach::OutsidePath:
        return books_ / "口座2.TAM";
      case Reach::MountsUnreadable:
      case Reach::OwnAlone:
        // X's own book, in its folder alone; Z names it by X's path
        if (root == x_.path()) {
          velmora_test::Spit(name, kBook);
          return name;
        }
        return x_ / "玉帳記録/口座2.TAM";
    }
    return "";
  }
  // Another program on data folder `root` takes the book `book` as its load
  // does: whether it is refused (and the refusal names the book).
  static std::string OtherTakes(const std::string& root, const std::string& book) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      platform::FolderLockRelease();  // a program of its own: nothing of the parent's held
      platform::ResetJournalState();
      SetDataFolder(root + "/");
      char c = 'f';
      if (platform::FolderLockTake(root)) {
        const platform::Status st = TamaBookHold(book);
        c = st ? 't' : st.Text().find("口座2.TAM") != std::string::npos ? 'r' : 'u';
      }
      if (::write(fds[1], &c, 1) != 1) ::_exit(3);
      ::_exit(0);
    }
    ::close(fds[1]);
    char c = 0;
    const bool read = ::read(fds[0], &c, 1) == 1;
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    if (!read) return "no answer";
    return c == 't' ? "taken" : c == 'r' ? "refused" : c == 'u' ? "refused without naming the book" : "no data folder";
  }
  // Whether any program could hold the file at `path` now.
  static bool Free(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
  }

  velmora_test::DiskTempDir x_, z_, books_;
  std::vector<std::string> mounts_;
  std::string oldFolder_;
};

TEST_P(SharedBookHold, ASecondProgramIsRefusedTheBookByWhateverNameItReachesIt) {
  const HoldRow row = GetParam();
  velmora_test::Spit(books_ / "口座2.TAM", kBook);
  const std::string inX = NameIn(x_.path());
  if (inX.empty()) GTEST_SKIP() << "a binding is refused here";
  const std::string inZ = NameIn(z_.path());
  ASSERT_FALSE(inZ.empty());
  SetDataFolder(x_.path() + "/");
  ASSERT_TRUE(platform::FolderLockTake(x_.path()));
  platform::JournalHomeSet(x_.path());
  if (row.reach == Reach::MountsUnreadable) platform::MountTableFailsForTest(true);
  const platform::Status held = TamaBookHold(inX);
  ASSERT_TRUE(held) << held.Text();
  if (row.reach == Reach::OwnAlone) {
    EXPECT_TRUE(Free(inX)) << "a book no other program reaches is held";
    return;
  }
  EXPECT_FALSE(Free(inX)) << "the book is not held";
  EXPECT_EQ("refused", OtherTakes(z_.path(), inZ));

  // X's own save of the book: the book file written, still held
  std::string saved = kBook;
  saved[300] = '\2';
  ASSERT_TRUE(platform::WriteFileAtomic(inX, saved));
  EXPECT_EQ(saved, velmora_test::DiskBytes(inZ)) << "X's save did not reach Z's name of the book";
  EXPECT_EQ("refused", OtherTakes(z_.path(), inZ)) << "after X's own save";

  // let go (the book's state renewed), another takes it (but a book of X's
  // own data folder, which no other program takes)
  platform::SharedFileHoldRelease();
  platform::FolderLockSideRelease();
  if (row.reach != Reach::MountsUnreadable) {
    EXPECT_EQ("taken", OtherTakes(z_.path(), inZ));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SharedBookHold,
                         testing::Values(HoldRow{"SecondName", Reach::SecondName},
                                         HoldRow{"LinkAtItsName", Reach::LinkAtItsName},
                                         HoldRow{"LinkAtItsFolder", Reach::LinkAtItsFolder},
                                         HoldRow{"BoundFolder", Reach::BoundFolder},
                                         HoldRow{"OutsidePath", Reach::OutsidePath},
                                         HoldRow{"MountsUnreadable", Reach::MountsUnreadable},
                                         HoldRow{"OwnAlone", Reach::OwnAlone}),
                         [](const testing::TestParamInfo<HoldRow>& i) { return std::string(i.param.name); });

}  // namespace shared_book_hold
