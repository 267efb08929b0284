// The changes the program makes on the disk, seen step by step: the order
// of the flushes, the names put in place and the names removed (a flush that
// returns at once, as the test programs' does, cannot show it any other
// way), a move to another disk that fails, the answers of a lock that
// cannot be asked, where a file open is, and the cause a refusal names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Archive.h"
#include "platform/DiskChange.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace {

namespace fs = std::filesystem;
using platform::disk::Step;
using velmora_test::DiskBytes;

// The steps made while it lives.
class DiskStepLog {
 public:
  DiskStepLog() {
    platform::disk::WatchSteps([this](const Step& s) {
      const std::lock_guard<std::mutex> lock(mutex_);
      steps_.push_back(s);
    });
  }
  ~DiskStepLog() { platform::disk::WatchSteps({}); }
  std::vector<Step> Steps() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return steps_;
  }

 private:
  std::mutex mutex_;
  std::vector<Step> steps_;
};

const char* DiskStepName(Step::Kind k) {
  static const char* const names[] = {"make", "write", "flush", "flush folder", "place", "replace", "remove", "lock", "mark"};
  return names[k];
}

bool DiskStepEnds(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A step wanted: its kind, how the path it acts on ends, and (a place or a
// replace) how the path it puts the file at ends.
struct DiskStepWant {
  DiskStepWant(Step::Kind k, std::string p, std::string t = {}) : kind(k), path(std::move(p)), to(std::move(t)) {}
  Step::Kind kind;
  std::string path, to;
};

// Whether the steps hold the wanted ones in their order (others between
// them); the listing of the steps when they do not.
std::string DiskStepsInOrder(const std::vector<Step>& steps, const std::vector<DiskStepWant>& wants) {
  size_t at = 0;
  for (const DiskStepWant& w : wants) {
    while (at < steps.size() && !(steps[at].kind == w.kind && DiskStepEnds(steps[at].path, w.path) &&
                                  (w.to.empty() || DiskStepEnds(steps[at].to, w.to))))
      ++at;
    if (at == steps.size()) {
      std::string shown = std::string("no ") + DiskStepName(w.kind) + " of …" + w.path +
                          (w.to.empty() ? "" : " to …" + w.to) + " after the steps before it; the steps:\n";
      for (const Step& s : steps) shown += std::string("  ") + DiskStepName(s.kind) + " " + s.path + (s.to.empty() ? "" : " → " + s.to) + "\n";
      return shown;
    }
    ++at;
  }
  return {};
}

// A folder on another file system than the disk the test folders are on
// (the memory file system), removed with it; empty when there is none.
class DiskOtherFolder {
 public:
  explicit DiskOtherFolder(const std::string& near) {
    char made[] = "/dev/shm/velmora-other-XXXXXX";
    struct stat a{}, b{};
    if (::stat(near.c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) return;
    if (::mkdtemp(made)) path_ = made;
  }
  ~DiskOtherFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// ---- the order of the steps

struct DiskOrderRow {
  const char* name;
  bool otherDisk;  // the row needs another file system
  // makes the files, then the change watched; `d` a folder on a disk, `o` one on another
  std::function<void(const std::string& d, const std::string& o, std::unique_ptr<DiskStepLog>& log)> run;
  std::vector<DiskStepWant> wants;
  bool attributes = false;  // the row needs a file system that keeps the attributes set on files
};

class DiskStepOrder : public testing::TestWithParam<DiskOrderRow> {
 protected:
  void TearDown() override { platform::ResetJournalState(); }
};

TEST_P(DiskStepOrder, EachChangeMakesItsStepsInTheirOrder) {
  const DiskOrderRow& row = GetParam();
  velmora_test::DiskTempDir d;
  DiskOtherFolder other(d.path());
  if (row.otherDisk && other.path().empty()) GTEST_SKIP() << "no other file system here";
  if (row.attributes && !velmora_test::KeepsAttributes(d.path())) GTEST_SKIP() << "no attributes kept here";
  std::unique_ptr<DiskStepLog> log;
  row.run(d.path(), other.path(), log);
  ASSERT_NE(log, nullptr);
  const std::string wrong = DiskStepsInOrder(log->Steps(), row.wants);
  EXPECT_TRUE(wrong.empty()) << wrong;
}

using K = Step::Kind;

const DiskOrderRow kDiskOrderRows[] = {
    // the copy is whole on the other disk, and in place, before the file goes from where it was
    {"MoveToAnotherDisk", true,
     [](const std::string& d, const std::string& o, std::unique_ptr<DiskStepLog>& log) {
       velmora_test::Spit(d + "/day.csv", "new day");
       velmora_test::Spit(o + "/day.csv", "kept day");
       log = std::make_unique<DiskStepLog>();
       ASSERT_TRUE(platform::RenameFile(d + "/day.csv", o + "/day.csv"));
     },
     {{K::Make, "day.csv.tmp~"},
      {K::Flush, "day.csv.tmp~"},
      {K::Replace, "day.csv.tmp~", "/day.csv"},
      {K::FlushFolder, ""},
      {K::Remove, "/day.csv"},
      {K::Remove, "day.csv.kept.tmp~"}}},
    {"MoveToAnotherDiskOnlyWhereNothingStands", true,
     [](const std::string& d, const std::string& o, std::unique_ptr<DiskStepLog>& log) {
       velmora_test::Spit(d + "/report.txt", "report");
       log = std::make_unique<DiskStepLog>();
       const platform::Result<bool> moved = platform::RenameFileNew(d + "/report.txt", o + "/report.txt");
       ASSERT_TRUE(moved && moved.Value());
     },
     {{K::Flush, "report.txt.tmp~"}, {K::Place, "report.txt.tmp~", "/report.txt"}, {K::Remove, "/report.txt"}}},
    // a whole file: written beside, flushed, put in place, its folder flushed
    {"SaveOfAFile", false,
     [](const std::string& d, const std::string&, std::unique_ptr<DiskStepLog>& log) {
       velmora_test::Spit(d + "/memo.mem", "old");
       log = std::make_unique<DiskStepLog>();
       ASSERT_TRUE(platform::WriteFileAtomic(d + "/memo.mem", "new"));
     },
     {{K::Write, "memo.mem.tmp~"},
      {K::Flush, "memo.mem.tmp~"},
      {K::Replace, "memo.mem.tmp~", "/memo.mem"},
      {K::FlushFolder, ""}}},
    {"NewFileOfASave", false,
     [](const std::string& d, const std::string&, std::unique_ptr<DiskStepLog>& log) {
       log = std::make_unique<DiskStepLog>();
       platform::Transaction tx;
       ASSERT_TRUE(platform::WriteFileAtomic(d + "/new.txt", "new"));
       ASSERT_TRUE(tx.Commit());
     },
     {{K::Flush, "new.txt.tmp~"}, {K::Place, "new.txt.tmp~", "/new.txt"}, {K::FlushFolder, ""}}},
    // the journal: locked as soon as it is made, before anything is in it;
    // whole and in place before the file is written; removed once the file is flushed
    {"RecordsOfASave", false,
     [](const std::string& d, const std::string&, std::unique_ptr<DiskStepLog>& log) {
       velmora_test::Spit(d + "/r.dat", std::string(16, 'o'));
       platform::RecordFile f(8);
       ASSERT_TRUE(f.Open(d + "/r.dat"));
       log = std::make_unique<DiskStepLog>();
       platform::Transaction tx;
       ASSERT_TRUE(f.Write(1, "NNNNNNNN"));
       ASSERT_TRUE(tx.Commit());
     },
     {{K::Make, ".tmp~"},
      {K::Lock, ".tmp~"},
      {K::Write, ".tmp~"},
      {K::Flush, ".tmp~"},
      {K::Place, ".tmp~", "/r.dat.jnl"},
      {K::FlushFolder, ""},
      {K::Write, "/r.dat"},
      {K::Flush, "/r.dat"},
      {K::Remove, "/r.dat.jnl"}}},
    // a file outside the journal's folder: its mark whole on the disk before the file is written
    {"FileOutsideTheJournalsFolder", false,
     [](const std::string& d, const std::string&, std::unique_ptr<DiskStepLog>& log) {
       velmora_test::Spit(d + "/data/in.dat", std::string(8, 'i'));
       velmora_test::Spit(d + "/out/book.dat", std::string(8, 'b'));
       platform::JournalHomeSet(d + "/data");
       platform::RecordFile in(8), out(8);
       ASSERT_TRUE(in.Open(d + "/data/in.dat"));
       ASSERT_TRUE(out.Open(d + "/out/book.dat"));
       log = std::make_unique<DiskStepLog>();
       platform::Transaction tx;
       ASSERT_TRUE(in.Write(0, "IIIIIIII"));
       ASSERT_TRUE(out.Write(0, "BBBBBBBB"));
       ASSERT_TRUE(tx.Commit());
     },
     {{K::Place, ".tmp~", "/in.dat.jnl"},
      {K::Write, "/book.dat.jnlmark"},
      {K::Flush, "/book.dat.jnlmark"},
      {K::Write, "/book.dat"},
      {K::Flush, "/book.dat"},
      {K::Remove, "/in.dat.jnl"},
      {K::Remove, "/book.dat.jnlmark"}}},
    // a file of the data folder with a second name elsewhere: the mark on the
    // file itself set and flushed with it before it is written, taken off
    // after its journal goes
    {"FileWithASecondName", false,
     [](const std::string& d, const std::string&, std::unique_ptr<DiskStepLog>& log) {
       velmora_test::Spit(d + "/data/book.dat", std::string(8, 'b'));
       std::filesystem::create_directories(d + "/other");
       std::filesystem::create_hard_link(d + "/data/book.dat", d + "/other/book.dat");
       platform::JournalHomeSet(d + "/data");
       platform::RecordFile book(8);
       ASSERT_TRUE(book.Open(d + "/data/book.dat"));
       log = std::make_unique<DiskStepLog>();
       platform::Transaction tx;
       ASSERT_TRUE(book.Write(0, "BBBBBBBB"));
       ASSERT_TRUE(tx.Commit());
     },
     {{K::Place, ".tmp~", "/book.dat.jnl"},
      {K::Flush, "/book.dat.jnlmark"},
      {K::Mark, "/data/book.dat"},
      {K::Flush, "/data/book.dat"},
      {K::Write, "/data/book.dat"},
      {K::Flush, "/data/book.dat"},
      {K::Remove, "/book.dat.jnl"},
      {K::Mark, "/data/book.dat"}},
     true},
    {"CopyOfAFile", false,
     [](const std::string& d, const std::string&, std::unique_ptr<DiskStepLog>& log) {
       velmora_test::Spit(d + "/a.csv", "copied");
       log = std::make_unique<DiskStepLog>();
       ASSERT_TRUE(platform::CopyFile(d + "/a.csv", d + "/b.csv"));
     },
     // beside its place, whole, before it takes the place
     {{K::Make, "/b.csv.tmp~"},
      {K::Write, "/b.csv.tmp~"},
      {K::Flush, "/b.csv.tmp~"},
      {K::Replace, "/b.csv.tmp~", "/b.csv"},
      {K::FlushFolder, ""}}},
    {"NewTextFile", false,
     [](const std::string& d, const std::string&, std::unique_ptr<DiskStepLog>& log) {
       log = std::make_unique<DiskStepLog>();
       const platform::Result<bool> made = platform::WriteTextLinesNew(d + "/list.txt", {"1301"});
       ASSERT_TRUE(made && made.Value());
     },
     {{K::Flush, ".tmp~"}, {K::Place, ".tmp~", "/list.txt"}, {K::FlushFolder, ""}}},
    // an archive, and a file taken out of one: whole on the disk before they take their places
    {"Archive", false,
     [](const std::string& d, const std::string&, std::unique_ptr<DiskStepLog>& log) {
       velmora_test::Spit(d + "/in/Y240105.csv", "1301,100");
       velmora_test::Spit(d + "/a.lzh", "old archive");
       ASSERT_TRUE(platform::DeleteFile(d + "/a.lzh"));
       log = std::make_unique<DiskStepLog>();
       const platform::LzhResult r = platform::LzhPack(d + "/a.lzh", {{d + "/in/Y240105.csv", "Y240105.csv"}});
       ASSERT_TRUE(r.ok) << r.error;
     },
     {{K::Write, "a.lzh.packing"}, {K::Flush, "a.lzh.packing"}, {K::Replace, "a.lzh.packing", "/a.lzh"}}},
    {"FileTakenOutOfAnArchive", false,
     [](const std::string& d, const std::string&, std::unique_ptr<DiskStepLog>& log) {
       velmora_test::Spit(d + "/in/Y240105.csv", "1301,100");
       const platform::LzhResult packed = platform::LzhPack(d + "/a.lzh", {{d + "/in/Y240105.csv", "Y240105.csv"}});
       ASSERT_TRUE(packed.ok) << packed.error;
       log = std::make_unique<DiskStepLog>();
       const platform::LzhExtractResult r = platform::LzhExtract(d + "/a.lzh", d + "/out");
       ASSERT_TRUE(r.ok) << r.error;
     },
     {{K::Write, "Y240105.csv.extracting"},
      {K::Flush, "Y240105.csv.extracting"},
      {K::Replace, "Y240105.csv.extracting", "/out/Y240105.csv"}}},
};

INSTANTIATE_TEST_SUITE_P(Rows, DiskStepOrder, testing::ValuesIn(kDiskOrderRows),
                         [](const testing::TestParamInfo<DiskOrderRow>& i) { return std::string(i.param.name); });

// ---- a move to another disk that cannot remove its file from where it was

struct DiskMoveRow {
  const char* name;
  bool targetThere;
  bool onlyWhereNothingStands;  // RenameFileNew
};

class DiskMoveRefused : public testing::TestWithParam<DiskMoveRow> {
 protected:
  void TearDown() override {
    if (!fixed_.empty()) (void)std::system(("chattr -i '" + fixed_ + "' 2>/dev/null").c_str());
  }
  std::string fixed_;  // a folder made unchangeable (chattr +i)
};

// The file's folder may not be changed (made unchangeable here; a medium
// read-only or without permission alike): the file cannot go from where it
// was, so it is not moved, and the place on the other disk is as it was.
TEST_P(DiskMoveRefused, TheTargetStaysAsItWasAndTheFileWhereItWas) {
  const DiskMoveRow row = GetParam();
  velmora_test::DiskTempDir d;
  DiskOtherFolder other(d.path());
  if (other.path().empty()) GTEST_SKIP() << "no other file system here";
  const std::string from = d / "株価/Y240105.csv", to = other.path() + "/Y240105.csv";
  velmora_test::Spit(from, "the day read");
  if (row.targetThere) velmora_test::Spit(to, "the copy kept");
  if (std::system(("chattr +i '" + d / "株価" + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "chattr +i refused here";
  fixed_ = d / "株価";
  platform::Status st;
  if (row.onlyWhereNothingStands) {
    const platform::Result<bool> moved = platform::RenameFileNew(from, to);
    st = moved ? platform::Status() : moved.status();
  } else {
    st = platform::RenameFile(from, to);
  }
  EXPECT_FALSE(st) << "a move whose file stays where it was is told done";
  EXPECT_EQ(DiskBytes(to), row.targetThere ? "the copy kept" : "<missing>");
  EXPECT_EQ(DiskBytes(from), "the day read");
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(other.path())) beside.push_back(e.path().filename().string());
  EXPECT_EQ(beside, row.targetThere ? std::vector<std::string>{"Y240105.csv"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Rows, DiskMoveRefused,
                         testing::Values(DiskMoveRow{"OverAFile", true, false}, DiskMoveRow{"WhereNothingStands", false, false},
                                         DiskMoveRow{"OnlyWhereNothingStands", false, true}),
                         [](const testing::TestParamInfo<DiskMoveRow>& i) { return std::string(i.param.name); });

// A file moved to another disk keeps its mode, as a rename keeps it.
TEST(DiskMove, TheFileKeepsItsMode) {
  velmora_test::DiskTempDir d;
  DiskOtherFolder other(d.path());
  if (other.path().empty()) GTEST_SKIP() << "no other file system here";
  for (const mode_t mode : {0600u, 0640u, 0666u}) {
    const std::string from = d / "private.txt", to = other.path() + "/private.txt";
    velmora_test::Spit(from, "mine");
    ASSERT_EQ(::chmod(from.c_str(), mode), 0);
    ASSERT_TRUE(platform::RenameFile(from, to));
    struct stat st{};
    ASSERT_EQ(::stat(to.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

// Only where nothing stands: a name taken whatever its case, or by a link,
// is not moved onto; the file stays.
TEST(DiskMove, OnlyWhereNothingStandsLeavesANameTakenAsItIs) {
  velmora_test::DiskTempDir d;
  velmora_test::Spit(d / "a.txt", "moving");
  velmora_test::Spit(d / "done/A.TXT", "taken");
  fs::create_symlink(d / "done/A.TXT", d / "done/b.txt");
  velmora_test::Spit(d / "b.txt", "moving too");
  for (const auto& [from, to] : {std::pair{d / "a.txt", d / "done/a.txt"}, std::pair{d / "b.txt", d / "done/b.txt"}}) {
    const platform::Result<bool> moved = platform::RenameFileNew(from, to);
    ASSERT_TRUE(moved) << moved.status().Text();
    EXPECT_FALSE(moved.Value()) << to;
    EXPECT_TRUE(platform::FileExists(from)) << from;
  }
  EXPECT_EQ(DiskBytes(d / "done/A.TXT"), "taken");
  EXPECT_TRUE(fs::is_symlink(d / "done/b.txt"));
}

// ---- a lock the system cannot answer for is neither busy nor free

// A journal found in a folder whose lock cannot be asked: it may be a save
// under way; it stays, and its files are not read until it can be asked.
TEST(DiskLockUnknown, AJournalWhoseLockCannotBeAskedStays) {
  velmora_test::DiskTempDir d;
  const std::string file = d / "r.dat";
  velmora_test::Spit(file, std::string(16, 'o'));
  {
    platform::RecordFile f(8);
    ASSERT_TRUE(f.Open(file));
    platform::Transaction tx;
    ASSERT_TRUE(f.Write(0, "NNNNNNNN"));
    ASSERT_TRUE(f.Write(1, "NNNNNNNN"));
    platform::FailNextCommitApplyAfter(8, true);  // killed half way
    ASSERT_FALSE(tx.Commit());
  }
  platform::ResetJournalState();  // another run: the journal is another program's to it
  platform::disk::FailNextLocks(2);  // the recovery's ask, and the open's that tries again
  const platform::Status refused = platform::JournalRecover(d.path());
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Text().find(platform::SystemReason(ENOLCK)), std::string::npos) << refused.Text();
  EXPECT_TRUE(platform::FileExists(platform::JournalPathOf(file)));
  EXPECT_EQ(DiskBytes(file), "NNNNNNNNoooooooo");
  std::string bytes;
  EXPECT_FALSE(platform::ReadWholeFile(file, bytes)) << "a file of a save that may be under way is read";
  const platform::Status undone = platform::JournalRecover(d.path());
  EXPECT_TRUE(undone) << undone.Text();
  EXPECT_EQ(DiskBytes(file), std::string(16, 'o'));
  platform::ResetJournalState();
}

// A folder in the data folder whose lock cannot be asked may be a data
// folder another program holds: nothing is written into it on a guess.
TEST(DiskLockUnknown, AFolderWhoseLockCannotBeAskedIsNotWrittenInto) {
  velmora_test::DiskTempDir d;
  const std::string data = d / "data";
  ASSERT_TRUE(platform::ForceDirectories(data + "/sub"));
  ASSERT_TRUE(platform::FolderLockTake(data));
  platform::disk::FailNextLocks(1);
  const platform::Status refused = platform::WriteFileAtomic(data + "/sub/x.txt", "x");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Text().find(platform::SystemReason(ENOLCK)), std::string::npos) << refused.Text();
  EXPECT_FALSE(fs::exists(data + "/sub/x.txt"));
  EXPECT_TRUE(platform::WriteFileAtomic(data + "/sub/x.txt", "x"));
  platform::FolderLockRelease();
  platform::ResetJournalState();
}

// ---- where a file open is

struct DiskPlaceRow {
  const char* name;
  const char* folder;  // made below the test folder
  const char* file;
  bool openFolder;   // the folder itself opened, not its file
  bool removed;      // the file's name removed after it was opened
  bool secondName;   // it has another name, which stays
};

class DiskPlaceOfFd : public testing::TestWithParam<DiskPlaceRow> {};

// A name that merely ends in " (deleted)" is the file's own; a file whose
// name was removed is nowhere, even when it has another name.
TEST_P(DiskPlaceOfFd, AFileIsWhereItsNameIsAndARemovedOneNowhere) {
  const DiskPlaceRow row = GetParam();
  velmora_test::DiskTempDir d;
  const std::string folder = d / row.folder, path = folder + "/" + row.file;
  velmora_test::Spit(path, "x");
  if (row.secondName) {
    ASSERT_EQ(::link(path.c_str(), (folder + "/other").c_str()), 0);
  }
  const std::string opened = row.openFolder ? folder : path;
  const std::string where = fs::canonical(opened).string();
  const int fd = ::open(opened.c_str(), (row.openFolder ? O_PATH | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  if (row.removed) {
    ASSERT_EQ(::unlink(path.c_str()), 0);
  }
  const platform::Result<std::string> place = platform::PlaceOfFd(fd, path);
  ::close(fd);
  if (row.removed) {
    EXPECT_FALSE(place) << place.Value();
  } else {
    ASSERT_TRUE(place) << place.status().Text();
    EXPECT_EQ(place.Value(), where);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DiskPlaceOfFd,
                         testing::Values(DiskPlaceRow{"Plain", "old", "a.dat", false, false, false},
                                         DiskPlaceRow{"FolderNamedDeleted", "old (deleted)", "a.dat", true, false, false},
                                         DiskPlaceRow{"FileNamedDeleted", "old", "a.dat (deleted)", false, false, false},
                                         DiskPlaceRow{"Removed", "old", "a.dat", false, true, false},
                                         DiskPlaceRow{"RemovedNamedDeleted", "old", "a.dat (deleted)", false, true, false},
                                         DiskPlaceRow{"RemovedWithAnotherName", "old", "a.dat", false, true, true}),
                         [](const testing::TestParamInfo<DiskPlaceRow>& i) { return std::string(i.param.name); });

// Every file of a folder whose name ends in " (deleted)" is read, opened,
// written and saved as any other.
TEST(DiskPlace, AFolderNamedDeletedIsAFolderLikeAnyOther) {
  velmora_test::DiskTempDir d;
  const std::string dir = d / "old (deleted)", file = dir + "/a.dat";
  velmora_test::Spit(file, "12345678");
  std::string bytes;
  const platform::Status read = platform::ReadWholeFile(file, bytes);
  EXPECT_TRUE(read) << read.Text();
  platform::RecordFile f(8);
  const platform::Status open = f.Open(file);
  ASSERT_TRUE(open) << open.Text();
  const platform::Status written = f.Write(0, "ABCDEFGH");
  EXPECT_TRUE(written) << written.Text();
  const platform::Status saved = platform::WriteFileAtomic(dir + "/b.txt", "b");
  EXPECT_TRUE(saved) << saved.Text();
  EXPECT_EQ(DiskBytes(file), "ABCDEFGH");
  platform::ResetJournalState();
}

// ---- a refusal names its own cause

// Descriptors, all taken but those it needs, given back when it goes.
class DiskDescriptorsTaken {
 public:
  DiskDescriptorsTaken() {
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) taken_.push_back(null);
    ::getrlimit(RLIMIT_NOFILE, &was_);
    int highest = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) highest = std::max(highest, std::atoi(e.path().filename().c_str()));
    struct rlimit now = was_;
    now.rlim_cur = static_cast<rlim_t>(highest + 16);
    ::setrlimit(RLIMIT_NOFILE, &now);
    for (int fd; null >= 0 && (fd = ::dup(null)) >= 0;) taken_.push_back(fd);
  }
  ~DiskDescriptorsTaken() {
    for (const int fd : taken_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &was_);
  }

 private:
  struct rlimit was_{};
  std::vector<int> taken_;
};

// A save that meets no descriptor left is refused for that, not for a mark
// it could not read, an I/O error, or the failure of a look made before it.
TEST(DiskReason, ASaveWithNoDescriptorLeftNamesThatCause) {
  velmora_test::DiskTempDir d;
  const std::string file = d / "r.dat", loop = d / "loop";
  velmora_test::Spit(file, std::string(8, 'o'));
  fs::create_symlink(loop, loop);
  platform::RecordFile f(8);
  ASSERT_TRUE(f.Open(file));
  EXPECT_FALSE(platform::LookAtName(loop));  // a look that fails: too many links
  platform::Status st;
  {
    platform::Transaction tx;
    {
      DiskDescriptorsTaken taken;
      st = f.Write(0, "NNNNNNNN");
    }
    if (st) st = tx.Commit();
  }
  ASSERT_FALSE(st) << "a save with no descriptor left";
  EXPECT_NE(st.Text().find(platform::SystemReason(EMFILE)), std::string::npos) << st.Text();
  EXPECT_EQ(st.Text().find(platform::SystemReason(ELOOP)), std::string::npos) << st.Text();
  EXPECT_EQ(st.Text().find(platform::SystemReason(EIO)), std::string::npos) << st.Text();
  EXPECT_EQ(st.Text().find("読めない"), std::string::npos) << "a mark that was never read named as the cause: " << st.Text();
  EXPECT_EQ(DiskBytes(file), std::string(8, 'o'));
  platform::ResetJournalState();
}

// ---- a folder removed only when empty

TEST(DiskFolder, AFolderIsRemovedOnlyWhenItHoldsNothing) {
  velmora_test::DiskTempDir d;
  ASSERT_TRUE(platform::ForceDirectories(d / "empty"));
  velmora_test::Spit(d / "full/kept.txt", "kept");
  for (const char* name : {"empty", "full", "none"}) EXPECT_TRUE(platform::RemoveFolderIfEmpty(d / name)) << name;
  EXPECT_FALSE(fs::exists(d / "empty"));
  EXPECT_EQ(DiskBytes(d / "full/kept.txt"), "kept");
}

}  // namespace
