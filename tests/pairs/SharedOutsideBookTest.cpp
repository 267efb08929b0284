// One pair book file kept outside two data folders, X and Z (both name it as
// the book of account 1): by its own path, or as a book of each folder that
// a symbolic link leads to (a link at the book's name, or a linked book
// folder 玉帳記録); or shared with no link out of either folder: a second
// name of the file in each (hard links), or each 玉帳記録 a binding of the
// folder it is in. A posting on X is killed at every point of its save; a
// program on Z then loads the book and posts; then X starts again. Each
// program is a process of its own. Files are read back from the disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "ShikakeFixture.h"
#include "TempDir.h"
#include "pairs/SayaPost.h"
#include "platform/FolderLock.h"
#include "platform/SharedFile.h"

using namespace shikake_test;

namespace {

namespace fs = std::filesystem;

velmora_test::DialogsAsker bookAsk;

// The entry form of the current pair with both legs priced, the legs bought and sold.
void OutsideEntryTab(int32_t date) {
  SayaListTable[CurSayaIndex].ShikakeDate = date;
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  ShikakeFace.Picker = date;
  ShikakeFace.A.Kabuka = "3,000";
  ShikakeFace.B.Kabuka = "8,000";
  ShikakeFace.A.Kubun = "現物買";
  ShikakeFace.B.Kubun = "信用売";
}

std::vector<SayaPairRecordType> Pairs() { return {Pair(7233, 9963), Pair(6771, 8317, 0, 24003)}; }

// The files of a data folder as the disk has them (no journal is undone by
// reading them), but for its journals and its lock file.
std::map<std::string, std::string> DataFiles(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name == platform::FolderLockFileName || e.path().extension() == ".jnl") continue;
    out[fs::relative(e.path(), root).string()] = velmora_test::DiskBytes(e.path().string());
  }
  return out;
}

// The same but for the shared book's name in the book folder (a second name
// of the book, or the book in a bound folder, is Z's too).
std::map<std::string, std::string> OwnFiles(const std::string& root) {
  std::map<std::string, std::string> files = DataFiles(root);
  files.erase("玉帳記録/鞘口座.TAM");
  return files;
}

// Writes a file as another program would, past this one's checks.
void PutBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A program started on `root`, as the start takes it.
bool StartOn(const std::string& root) {
  platform::ResetJournalState();
  platform::FolderLockSideRelease();
  platform::SharedFileHoldRelease();
  platform::FolderLockRelease();
  if (!platform::FolderLockTake(root)) return false;
  platform::JournalHomeSet(root);
  return true;
}

// Runs `program` in a child process; what it wrote into the pipe (one
// character), or 'k' when it was killed before.
char RunProgram(const std::function<char()>& program) {
  int fds[2];
  if (::pipe(fds) != 0) return '?';
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const char c = program();
    if (::write(fds[1], &c, 1) != 1) _exit(3);
    _exit(0);
  }
  ::close(fds[1]);
  char c = 'k';
  if (::read(fds[0], &c, 1) != 1) c = 'k';
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return c;
}

// X's posting: the program on X loads the book and posts, its save stopped
// by `cut` as if the process died there. 'd': the save ran to its end.
char PostOnX(const std::string& root, const std::function<void()>& cut) {
  if (!StartOn(root) || !platform::JournalRecoverWithSubfolders(root) || !TamaLoad()) return 'x';
  BookWindowShows();
  velmora_test::ScriptedDialogs d;
  d.AllowUnexpected(true);
  OutsideEntryTab(EncodeDay(2024, 5, 9));
  cut();
  if (SayaTamaPost(bookAsk, true)) return 'd';
  ::raise(SIGKILL);  // killed with the save's journal on the disk
  return 'x';
}

// How the two folders name the book; whether Z loading the book meets the
// marks X's save left beside it and on it, or (the marks deleted, as a
// program of an earlier version would have left none) loads what X's posting
// left and posts over it. The mark beside the book stands beside the name
// X's save wrote through: a second name of the file in Z has none beside
// it, and meets the mark on the file itself (where the file system keeps
// attributes).
enum class BookNamed { ByItsPath, LinkAtItsName, LinkedFolder, SecondName, BoundFolder };
struct SharedBookRow {
  BookNamed named;
  bool markKept;
};

// The book's name in the data folder `root` (its link, second name or
// binding made as the row says); "" when a binding is refused here.
std::string SharedBookIn(const std::string& root, const std::string& book, BookNamed named) {
  if (named == BookNamed::ByItsPath) return book;
  const std::string folder = root + "/玉帳記録";
  if (named == BookNamed::LinkedFolder) {
    fs::remove_all(folder);
    fs::create_directory_symlink(fs::path(book).parent_path(), folder);
  } else if (named == BookNamed::BoundFolder) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    if (::mount(fs::path(book).parent_path().c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return "";
  } else {
    fs::create_directories(folder);
    fs::remove(folder + "/鞘口座.TAM");
    if (named == BookNamed::SecondName) fs::create_hard_link(book, folder + "/鞘口座.TAM");
    else fs::create_symlink(book, folder + "/鞘口座.TAM");
  }
  return folder + "/鞘口座.TAM";
}

// The binding of a data folder's 玉帳記録 undone before the folder goes.
struct Unbind {
  std::string root;
  BookNamed named;
  ~Unbind() {
    if (named == BookNamed::BoundFolder) ::umount2((root + "/玉帳記録").c_str(), MNT_DETACH);
  }
};

// Z's posting: a data folder of its own, the same book as account 1's.
// 'R': the book was not loaded; 'S': told it saved; 'F': told it did not.
char PostOnZ(const std::string& outside, BookNamed named) {
  char answer = 'x';
  platform::FolderLockRelease();
  platform::ResetJournalState();
  {
    ShikakeFixture z(velmora_test::kOnDisk, Pairs());
    const std::string book = SharedBookIn(z.dir.path(), outside, named);
    const Unbind unbind{z.dir.path(), named};
    if (!book.empty() && StartOn(z.dir.path())) {
      velmora_test::ScriptedDialogs d;
      d.AllowUnexpected(true);
      TeisuRec.Kouza[0].KouzaFile.Set(book);
      if (!TamaLoad() || TamaFilePath != book) {
        answer = 'R';
      } else {
        BookWindowShows();
        OutsideEntryTab(EncodeDay(2024, 5, 8));
        answer = SayaTamaPost(bookAsk, true) ? 'S' : 'F';
      }
    }
    platform::FolderLockSideRelease();
    platform::SharedFileHoldRelease();
    platform::FolderLockRelease();
  }
  return answer;
}

class SharedOutsideBook : public testing::TestWithParam<SharedBookRow> {};

std::string SharedBookRowName(const SharedBookRow& row) {
  const std::string named = row.named == BookNamed::ByItsPath       ? "ByItsPath"
                            : row.named == BookNamed::LinkAtItsName ? "LinkAtItsName"
                            : row.named == BookNamed::LinkedFolder  ? "LinkedFolder"
                            : row.named == BookNamed::SecondName    ? "SecondName"
                                                                    : "BoundFolder";
  return named + (row.markKept ? "MarkKept" : "MarkDeleted");
}

// Z saves nothing over a save X's next start undoes: it refuses the book
// while X's save is cut short (and tells so) wherever it meets X's mark.
// Whatever Z was told it saved is what the book holds after X's start, which
// says so; otherwise the book is as it was before X's posting. X's own files
// are as before its posting either way.
TEST_P(SharedOutsideBook, APostingKilledOnOneFolderIsNeverUndoneOverAnotherFoldersSave) {
  const bool markKept = GetParam().markKept;
  const BookNamed named = GetParam().named;
  ShikakeFixture f(velmora_test::kOnDisk, Pairs());
  velmora_test::DiskTempDir elsewhere;
  const std::string root = DataFolder.substr(0, DataFolder.size() - 1);
  // the book where it is, and the name X knows it by
  const std::string book = elsewhere / "鞘口座.TAM";
  ASSERT_TRUE(platform::CopyFile(TamaFilePath, book));
  const std::string inX = SharedBookIn(root, book, named);
  if (inX.empty()) GTEST_SKIP() << "a binding is refused here";
  const Unbind unbind{root, named};
  // the file as X's save names it (where it is), and its mark beside it:
  // Z's meets that only where the two names are one place, and the mark on
  // the file by any name
  const std::string written = named == BookNamed::SecondName ? inX : book, mark = written + ".jnlmark";
  const bool zMeetsMark =
      markKept && (named != BookNamed::SecondName || velmora_test::KeepsAttributes(elsewhere.path()));
  ShikakeFixture::WriteList(SayaFolder + "鞘保有.TRY", {Pair(6771, 8317, 0, 24003)});
  MeigaraList[1].SayaNo = 24003;  // 6771: renumbered by the posting
  ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 1));
  TeisuRec.Kouza[0].KouzaFile.Set(inX);
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(inX, TamaFilePath);
  {
    const auto entry = [](int32_t pstn, uint16_t code, uint8_t kind, int32_t sayaNo) {
      TamaRecordType r{};
      r.Pstn = pstn;
      r.Code = code;
      r.Kubun = kind;
      r.SayaNo = uint16_t(sayaNo);
      r.Kabusu = 100;
      r.YakujoDate = EncodeDay(2024, 1, 10) + pstn;
      r.Kabuka = 100000;
      return r;
    };
    const TamaRecordType entries[] = {entry(1, 6771, 0, 24001), entry(2, 8317, 3, 24001), entry(3, 6771, 0, 24003),
                                      entry(4, 8317, 3, 24003)};
    TamaRecCount = 0;
    for (const TamaRecordType& r : entries) TamaRec(++TamaRecCount) = r;
    store::SubjectHolder holder;
    TamaSubjectFill(holder);
    ASSERT_TRUE(TamaSave(holder.Subject()));
  }
  if (named == BookNamed::SecondName && fs::hard_link_count(book) == 1) {
    // the whole book's save outside a posting put a file of its own at X's
    // name: the two names made one file again, holding what was saved
    fs::copy_file(inX, book, fs::copy_options::overwrite_existing);
    fs::remove(inX);
    fs::create_hard_link(book, inX);
  }
  platform::FolderLockSideRelease();
  platform::SharedFileHoldRelease();

  // the kill points: after every write of the save, then places in its
  // writes, close together at the start of each file's, then every 128 bytes
  std::vector<std::function<void()>> cuts = {[] { platform::CrashNextCommitAfterWrites(); }};
  for (int64_t after = 1; after < 128; after *= 2)
    cuts.push_back([after] { platform::FailNextCommitApplyAfter(after, true); });
  for (int64_t after = 128; after < (int64_t(1) << 20); after += 128)
    cuts.push_back([after] { platform::FailNextCommitApplyAfter(after, true); });
  int points = 0, refused = 0, savedOver = 0;
  const std::string bookBefore = velmora_test::DiskBytes(book);
  for (const auto& cut : cuts) {
    SCOPED_TRACE(points);
    // each point from the same book (one Z saved over is not X's to undo)
    PutBytes(book, bookBefore);
    const auto xBefore = OwnFiles(root);
    const char x = RunProgram([&] { return PostOnX(root, cut); });
    ASSERT_TRUE(x == 'k' || x == 'd') << x;
    if (x == 'd') break;  // the save ran to its end: no point left
    ++points;
    const std::vector<std::string> journals = platform::FindFiles(root, "*.jnl");
    ASSERT_EQ(1u, journals.size());
    ASSERT_TRUE(platform::FileExists(mark)) << "nothing beside the book";
    if (!markKept) velmora_test::ForgetMarks(written);
    const std::string bookAfterX = velmora_test::DiskBytes(book);

    const char z = RunProgram([&] { return PostOnZ(book, named); });
    ASSERT_TRUE(z == 'R' || z == 'S' || z == 'F') << z;
    const std::string bookAfterZ = velmora_test::DiskBytes(book);
    if (zMeetsMark) {
      EXPECT_EQ('R', z) << "Z loaded a book whose save X's start undoes";
      EXPECT_EQ(bookAfterX, bookAfterZ);
    }
    refused += z == 'R';
    savedOver += z == 'S';

    // X starts again
    ASSERT_TRUE(StartOn(root));
    const platform::Status start = platform::JournalRecoverWithSubfolders(root);
    EXPECT_TRUE(OwnFiles(root) == xBefore) << "X's own files are as before its posting";
    EXPECT_TRUE(platform::FindFiles(root, "*.jnl").empty());
    EXPECT_FALSE(platform::FileExists(mark));
    EXPECT_FALSE(velmora_test::HasFileMark(book));
    if (z == 'S') {
      EXPECT_EQ(bookAfterZ, velmora_test::DiskBytes(book)) << "Z's save was undone by X's start";
      ASSERT_FALSE(start) << "X's start left Z's save without saying so";
      EXPECT_NE(start.Text().find(written), std::string::npos) << start.Text();
    } else {
      EXPECT_TRUE(start) << start.Text();
      EXPECT_EQ(bookBefore, velmora_test::DiskBytes(book));
    }
    EXPECT_TRUE(TamaLoad());
    platform::FolderLockSideRelease();
    platform::SharedFileHoldRelease();
    platform::FolderLockRelease();
  }
  EXPECT_GE(points, 8);
  if (zMeetsMark) {
    EXPECT_EQ(points, refused);
  } else {
    EXPECT_GE(savedOver, 1) << "no point where Z saved over X's posting";
  }
  std::printf("%d kill points: Z refused the book at %d, saved over X's posting at %d\n", points, refused, savedOver);
  platform::JournalHomeSet("");
}

INSTANTIATE_TEST_SUITE_P(Rows, SharedOutsideBook,
                         testing::Values(SharedBookRow{BookNamed::ByItsPath, true}, SharedBookRow{BookNamed::ByItsPath, false},
                                         SharedBookRow{BookNamed::LinkAtItsName, true},
                                         SharedBookRow{BookNamed::LinkedFolder, true},
                                         SharedBookRow{BookNamed::SecondName, true},
                                         SharedBookRow{BookNamed::BoundFolder, true}),
                         [](const testing::TestParamInfo<SharedBookRow>& i) { return SharedBookRowName(i.param); });

}  // namespace
