// Each step of the disk layer failing, seen from the roads that take it: a
// copy, the saves and the moves with each of their reads and flushes failing
// in turn; a place made without the rename that keeps a name taken; a move
// onto the file itself; a removal that checks what it removes; a lock the
// system cannot answer for.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CallSweep.h"
#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/DiskChange.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace {

namespace fs = std::filesystem;
using platform::disk::Step;
using velmora_test::CallSweepRoad;
using velmora_test::DiskBytes;
using velmora_test::DiskCall;
using velmora_test::FolderBytes;
using velmora_test::RoadOutcome;

RoadOutcome Outcome(const platform::Status& st) { return {st.Ok(), st ? std::string() : st.Text()}; }

// Bytes that are not all alike, `n` of them.
std::string Varied(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(seed)) % 26);
  return s;
}

// Every file and folder below `folder` gone (the folder stays what it is).
void Emptied(const std::string& folder) {
  fs::create_directories(folder);
  for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
}

// A folder on another file system than the disk the test folders are on
// (the memory file system), removed with it; empty when there is none.
class OtherDisk {
 public:
  explicit OtherDisk(const std::string& near) {
    char made[] = "/dev/shm/velmora-fail-XXXXXX";
    struct stat a{}, b{};
    if (::stat(near.c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) return;
    if (::mkdtemp(made)) path_ = made;
  }
  ~OtherDisk() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A folder whose names may not change while it lives (made unchangeable
// where the process may, else without write permission): `made` says
// whether it could be.
class Unchangeable {
 public:
  explicit Unchangeable(const std::string& folder) : folder_(folder) {
    if (::geteuid() == 0) {
      chattr_ = std::system(("chattr +i '" + folder + "' 2>/dev/null").c_str()) == 0;
      made_ = chattr_;
    } else {
      made_ = ::chmod(folder.c_str(), 0555) == 0;
    }
  }
  ~Unchangeable() {
    if (chattr_) (void)std::system(("chattr -i '" + folder_ + "'").c_str());
    else if (made_) (void)::chmod(folder_.c_str(), 0755);
  }
  bool made() const { return made_; }

 private:
  std::string folder_;
  bool chattr_ = false, made_ = false;
};

// ---- a copy, a save, a move: each read and each flush failing in turn

struct SweepRow {
  const char* name;
  bool otherDisk;
  bool reads;  // the road reads a file (a whole-file save reads none)
  // the road on a folder `d` (and `o` on another disk): its start and its run
  std::function<CallSweepRoad(const std::string& d, const std::string& o)> road;
};

class DiskSweep : public testing::TestWithParam<SweepRow> {
 protected:
  void TearDown() override { platform::ResetJournalState(); }
  // The road of the row, on a folder on the disk and one on another (a
  // row that needs one skips where there is none).
  void Sweep(DiskCall kind) {
    const SweepRow& row = GetParam();
    velmora_test::DiskTempDir d;
    OtherDisk other(d.path());
    if (row.otherDisk && other.path().empty()) GTEST_SKIP() << "no other file system here";
    velmora_test::SweepCallsEveryWay(row.road(d.path(), other.path()), kind);
  }
};
class DiskReadSweep : public DiskSweep {};
class DiskFlushSweep : public DiskSweep {};

// Every read the road makes failing in turn (an I/O error once or from
// there on, an interruption, a call that would wait): done with the files
// of the run without a failure, or told with every file as it was.
TEST_P(DiskReadSweep, EachReadFailingLeavesTheFilesAsTheyWereOrTheRoadDone) { Sweep(DiskCall::Read); }

// The same for every flush of a file or of a folder; and a flush that
// fails is told.
TEST_P(DiskFlushSweep, EachFlushFailingLeavesTheFilesAsTheyWereOrTheRoadDone) { Sweep(DiskCall::Flush); }

// A save told failed whose bytes are in place all the same (its name may
// not have reached the disk): each file as before or as the clean run left
// it, whole, and nothing else there.
bool BeforeOrSaved(const FolderBytes& before, const FolderBytes& clean, const FolderBytes& after) {
  if (after.size() != clean.size() && after.size() != before.size()) return false;
  for (const auto& [rel, bytes] : after) {
    const auto b = before.find(rel), c = clean.find(rel);
    if (!((b != before.end() && b->second == bytes) || (c != clean.end() && c->second == bytes))) return false;
  }
  return true;
}

const std::string kSource = Varied(200000, 1);  // read in more than one call

// What the next start does: a journal left in `folder` undone.
void NextStart(const std::string& folder) {
  platform::ResetJournalState();
  const platform::Status undone = platform::JournalRecover(folder);
  EXPECT_TRUE(undone) << undone.Text();
}

const SweepRow kSweepRows[] = {
    {"CopyOverAFile", false, true,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "CopyOverAFile";
       r.folders = {d};
       r.start = [d] {
         Emptied(d);
         velmora_test::Spit(d + "/in/day.csv", kSource);
         velmora_test::Spit(d + "/kept/day.csv", "the copy made last month");
       };
       r.run = [d] { return Outcome(platform::CopyFile(d + "/in/day.csv", d + "/kept/day.csv")); };
       return r;
     }},
    {"CopyWhereNothingStands", false, true,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "CopyWhereNothingStands";
       r.folders = {d};
       r.start = [d] {
         Emptied(d);
         velmora_test::Spit(d + "/in/day.csv", kSource);
         fs::create_directories(d + "/kept");
       };
       r.run = [d] { return Outcome(platform::CopyFile(d + "/in/day.csv", d + "/kept/day.csv")); };
       return r;
     }},
    // a file with a second name: written into, so that both names show the copy
    {"CopyOverAFileWithASecondName", false, true,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "CopyOverAFileWithASecondName";
       r.next = [d] { NextStart(d + "/kept"); };
       r.folders = {d};
       r.start = [d] {
         platform::ResetJournalState();
         Emptied(d);
         velmora_test::Spit(d + "/in/day.csv", kSource);
         velmora_test::Spit(d + "/kept/day.csv", "the copy made last month");
         fs::create_directories(d + "/other");
         fs::create_hard_link(d + "/kept/day.csv", d + "/other/day.csv");
       };
       r.run = [d] { return Outcome(platform::CopyFile(d + "/in/day.csv", d + "/kept/day.csv")); };
       return r;
     }},
    {"SaveOverAFile", false, false,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "SaveOverAFile";
       r.folders = {d};
       r.start = [d] {
         Emptied(d);
         velmora_test::Spit(d + "/memo.mem", "the old memo");
       };
       r.run = [d] { return Outcome(platform::WriteFileAtomic(d + "/memo.mem", "the new memo")); };
       r.toldMayLeave = BeforeOrSaved;
       return r;
     }},
    {"SaveOfANewFile", false, false,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "SaveOfANewFile";
       r.folders = {d};
       r.start = [d] { Emptied(d); };
       r.run = [d] {
         const platform::Result<bool> made = platform::WriteFileNew(d + "/new.txt", "new");
         if (!made) return Outcome(made.status());
         return RoadOutcome{made.Value(), made.Value() ? "" : "taken"};
       };
       return r;
     }},
    {"NewTextFile", false, false,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "NewTextFile";
       r.folders = {d};
       r.start = [d] { Emptied(d); };
       r.run = [d] {
         const platform::Result<bool> made = platform::WriteTextLinesNew(d + "/list.txt", {"1301", "7203"});
         if (!made) return Outcome(made.status());
         return RoadOutcome{made.Value(), made.Value() ? "" : "taken"};
       };
       return r;
     }},
    {"NewFileOfASave", false, false,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "NewFileOfASave";
       r.next = [d] { NextStart(d); };
       r.folders = {d};
       r.start = [d] {
         platform::ResetJournalState();
         Emptied(d);
       };
       r.run = [d] {
         platform::Transaction tx;
         if (platform::Status st = platform::WriteFileAtomic(d + "/new.txt", "new"); !st) return Outcome(st);
         return Outcome(tx.Commit());
       };
       return r;
     }},
    // the journal: its name on the disk before the file is written
    {"RecordsOfASave", false, true,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "RecordsOfASave";
       r.next = [d] { NextStart(d); };
       r.folders = {d};
       r.start = [d] {
         platform::ResetJournalState();
         Emptied(d);
         velmora_test::Spit(d + "/r.dat", std::string(16, 'o'));
       };
       r.run = [d] {
         platform::RecordFile f(8);
         if (platform::Status st = f.Open(d + "/r.dat"); !st) return Outcome(st);
         platform::Transaction tx;
         if (platform::Status st = f.Write(1, "NNNNNNNN"); !st) return Outcome(st);
         return Outcome(tx.Commit());
       };
       return r;
     }},
    // a file outside the journal's folder: its mark's name on the disk too
    {"FileOutsideTheJournalsFolder", false, true,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "FileOutsideTheJournalsFolder";
       r.next = [d] { NextStart(d + "/data"); };
       r.folders = {d};
       r.start = [d] {
         platform::ResetJournalState();
         Emptied(d);
         velmora_test::Spit(d + "/data/in.dat", std::string(8, 'i'));
         velmora_test::Spit(d + "/out/book.dat", std::string(8, 'b'));
         platform::JournalHomeSet(d + "/data");
       };
       r.run = [d] {
         platform::RecordFile in(8), out(8);
         if (platform::Status st = in.Open(d + "/data/in.dat"); !st) return Outcome(st);
         if (platform::Status st = out.Open(d + "/out/book.dat"); !st) return Outcome(st);
         platform::Transaction tx;
         if (platform::Status st = in.Write(0, "IIIIIIII"); !st) return Outcome(st);
         if (platform::Status st = out.Write(0, "BBBBBBBB"); !st) return Outcome(st);
         return Outcome(tx.Commit());
       };
       return r;
     }},
    // a save left by a program that died while writing, undone
    {"RecoveryOfASaveCutShort", false, true,
     [](const std::string& d, const std::string&) {
       CallSweepRoad r;
       r.name = "RecoveryOfASaveCutShort";
       // the journal's removal reaching the disk: a power cut leaves it to undo again
       r.mayPassOver = [d](const std::string& flushed) { return flushed == platform::LexicalPath(d); };
       r.folders = {d};
       r.start = [d] {
         platform::ResetJournalState();
         Emptied(d);
         velmora_test::Spit(d + "/r.dat", std::string(16, 'o'));
         platform::RecordFile f(8);
         ASSERT_TRUE(f.Open(d + "/r.dat"));
         platform::Transaction tx;
         ASSERT_TRUE(f.Write(0, "NNNNNNNN"));
         ASSERT_TRUE(f.Write(1, "NNNNNNNN"));
         platform::FailNextCommitApplyAfter(8, true);  // killed half way
         ASSERT_FALSE(tx.Commit());
         f.Close();
         platform::ResetJournalState();  // another run: the journal is another program's to it
       };
       r.run = [d] { return Outcome(platform::JournalRecover(d)); };
       // an undo told unfinished (its journal stays) is finished by the next start
       r.next = [d] { NextStart(d); };
       r.toldMayLeave = [](const FolderBytes&, const FolderBytes& clean, const FolderBytes& left) { return left == clean; };
       return r;
     }},
    {"MoveToAnotherDisk", true, true,
     [](const std::string& d, const std::string& o) {
       CallSweepRoad r;
       r.name = "MoveToAnotherDisk";
       // the first name's removal reaching the disk: a power cut leaves the file at both names
       r.mayPassOver = [d](const std::string& flushed) { return flushed == platform::LexicalPath(d); };
       r.folders = {d, o};
       r.start = [d, o] {
         Emptied(d);
         Emptied(o);
         velmora_test::Spit(d + "/day.csv", kSource);
         velmora_test::Spit(o + "/day.csv", "the day kept");
       };
       r.run = [d, o] { return Outcome(platform::RenameFile(d + "/day.csv", o + "/day.csv")); };
       return r;
     }},
    {"MoveToAnotherDiskOnlyWhereNothingStands", true, true,
     [](const std::string& d, const std::string& o) {
       CallSweepRoad r;
       r.name = "MoveToAnotherDiskOnlyWhereNothingStands";
       r.mayPassOver = [d](const std::string& flushed) { return flushed == platform::LexicalPath(d); };
       r.folders = {d, o};
       r.start = [d, o] {
         Emptied(d);
         Emptied(o);
         velmora_test::Spit(d + "/report.txt", kSource);
       };
       r.run = [d, o] {
         const platform::Result<bool> moved = platform::RenameFileNew(d + "/report.txt", o + "/report.txt");
         if (!moved) return Outcome(moved.status());
         return RoadOutcome{moved.Value(), moved.Value() ? "" : "taken"};
       };
       return r;
     }},
};

// The rows whose roads read a file (a whole-file save reads none).
std::vector<SweepRow> ReadingRows() {
  std::vector<SweepRow> rows;
  for (const SweepRow& row : kSweepRows)
    if (row.reads) rows.push_back(row);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, DiskFlushSweep, testing::ValuesIn(kSweepRows),
                         [](const testing::TestParamInfo<SweepRow>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Rows, DiskReadSweep, testing::ValuesIn(ReadingRows()),
                         [](const testing::TestParamInfo<SweepRow>& i) { return std::string(i.param.name); });

// A copy over a file keeps that file's mode; a copy where nothing stood
// takes the mode of the file copied.
TEST(DiskCopy, ACopyKeepsTheModeOfTheFileItReplaces) {
  velmora_test::DiskTempDir d;
  velmora_test::Spit(d / "in.csv", "new");
  velmora_test::Spit(d / "kept.csv", "old");
  ASSERT_EQ(::chmod((d / "in.csv").c_str(), 0640), 0);
  ASSERT_EQ(::chmod((d / "kept.csv").c_str(), 0600), 0);
  ASSERT_TRUE(platform::CopyFile(d / "in.csv", d / "kept.csv"));
  ASSERT_TRUE(platform::CopyFile(d / "in.csv", d / "made.csv"));
  struct stat kept{}, made{};
  ASSERT_EQ(::stat((d / "kept.csv").c_str(), &kept), 0);
  ASSERT_EQ(::stat((d / "made.csv").c_str(), &made), 0);
  EXPECT_EQ(kept.st_mode & 07777, 0600u);
  EXPECT_EQ(made.st_mode & 07777, 0640u);
  EXPECT_EQ(DiskBytes(d / "kept.csv"), "new");
  EXPECT_EQ(velmora_test::FilesUnder(d.path()), (std::vector<std::string>{"in.csv", "kept.csv", "made.csv"}));
}

// A copy over a file with a second name (another folder's name of it) is
// written into it: both names show the copy.
TEST(DiskCopy, AFileWithASecondNameShowsTheCopyAtEveryName) {
  velmora_test::DiskTempDir d;
  velmora_test::Spit(d / "in.csv", "new");
  velmora_test::Spit(d / "kept/day.csv", "old");
  fs::create_directories(d / "other");
  ASSERT_EQ(::link((d / "kept/day.csv").c_str(), (d / "other/day.csv").c_str()), 0);
  const platform::Status st = platform::CopyFile(d / "in.csv", d / "kept/day.csv");
  ASSERT_TRUE(st) << st.Text();
  EXPECT_EQ(DiskBytes(d / "kept/day.csv"), "new");
  EXPECT_EQ(DiskBytes(d / "other/day.csv"), "new");
  EXPECT_EQ(velmora_test::FilesUnder(d.path()), (std::vector<std::string>{"in.csv", "kept/day.csv", "other/day.csv"}));
  platform::ResetJournalState();
}

// A file is never copied over itself, by whatever name: it stays whole.
TEST(DiskCopy, AFileIsNeverCopiedOverItself) {
  velmora_test::DiskTempDir d;
  velmora_test::Spit(d / "a.csv", "the only copy");
  ASSERT_EQ(::link((d / "a.csv").c_str(), (d / "b.csv").c_str()), 0);
  for (const char* to : {"a.csv", "b.csv"}) {
    EXPECT_FALSE(platform::CopyFile(d / "a.csv", d / to)) << to;
    EXPECT_EQ(DiskBytes(d / "a.csv"), "the only copy") << to;
  }
  EXPECT_EQ(velmora_test::FilesUnder(d.path()), (std::vector<std::string>{"a.csv", "b.csv"}));
}

// ---- a place made where the file system has no rename that keeps a name taken

struct NoReplaceRow {
  const char* name;
  // the files, then the place; true when it is told done
  std::function<platform::Result<bool>(const std::string& d)> run;
  bool done;        // told placed
  bool fromStays;   // the file at its first name afterwards
  const char* from;  // the first name (nullptr: a file of the road's own)
  const char* to;
  const char* toBytes;  // what stands at `to` afterwards ("<missing>": nothing)
};

class DiskNoReplace : public testing::TestWithParam<NoReplaceRow> {
 protected:
  void TearDown() override {
    platform::disk::NoReplaceRefused(false);
    platform::ResetJournalState();
  }
};

// The place is made by a second name, the first removed: the file ends at
// one name, the one told; a name taken stays as it was; a file whose first
// name cannot be removed stays there alone, and the place is told failed.
TEST_P(DiskNoReplace, TheFileEndsAtTheOneNameTold) {
  const NoReplaceRow& row = GetParam();
  velmora_test::DiskTempDir d;
  std::vector<Step> steps;
  std::mutex m;
  platform::disk::NoReplaceRefused(true);
  platform::disk::WatchSteps([&](const Step& s) {
    const std::lock_guard<std::mutex> lock(m);
    steps.push_back(s);
  });
  const platform::Result<bool> placed = row.run(d.path());
  platform::disk::WatchSteps({});
  platform::disk::NoReplaceRefused(false);
  if (testing::Test::HasFatalFailure() || testing::Test::IsSkipped()) return;
  EXPECT_EQ(placed && placed.Value(), row.done) << (placed ? "" : placed.status().Text());
  if (!row.done && !row.fromStays) {
    EXPECT_TRUE(placed) << "a name taken is no failure: " << placed.status().Text();
  }
  if (row.from) {
    EXPECT_EQ(platform::FileExists(d / row.from), row.fromStays);
  }
  EXPECT_EQ(DiskBytes(d / row.to), row.toBytes);
  if (row.done) {
    // the other way was taken: a second name made before the first went
    bool linked = false;
    for (const Step& s : steps) {
      const std::string end = std::string("/") + row.to;
      linked = linked || (s.kind == Step::Make && s.path.size() >= end.size() &&
                          s.path.compare(s.path.size() - end.size(), end.size(), end) == 0);
    }
    EXPECT_TRUE(linked) << "the place was made by the rename the file system was said to lack";
  }
}

const NoReplaceRow kNoReplaceRows[] = {
    {"MovesWhereNothingStands",
     [](const std::string& d) {
       velmora_test::Spit(d + "/in/report.csv", "posted once");
       fs::create_directories(d + "/done");
       return platform::RenameFileNew(d + "/in/report.csv", d + "/done/report.csv");
     },
     true, false, "in/report.csv", "done/report.csv", "posted once"},
    {"KeepsANameTaken",
     [](const std::string& d) {
       velmora_test::Spit(d + "/in/report.csv", "posted twice");
       velmora_test::Spit(d + "/done/report.csv", "posted once");
       return platform::RenameFileNew(d + "/in/report.csv", d + "/done/report.csv");
     },
     false, true, "in/report.csv", "done/report.csv", "posted once"},
    {"LeavesAFileThatCannotGoAtItsName",
     [](const std::string& d) -> platform::Result<bool> {
       velmora_test::Spit(d + "/in/report.csv", "posted once");
       fs::create_directories(d + "/done");
       Unchangeable fixed(d + "/in");
       if (!fixed.made()) {
         ADD_FAILURE() << "the folder could not be made unchangeable";
         return false;
       }
       return platform::RenameFileNew(d + "/in/report.csv", d + "/done/report.csv");
     },
     false, true, "in/report.csv", "done/report.csv", "<missing>"},
    {"NewFileOfASave",
     [](const std::string& d) { return platform::WriteFileNew(d + "/made.txt", "made"); }, true, false, nullptr,
     "made.txt", "made"},
    {"NewTextFile",
     [](const std::string& d) { return platform::WriteTextLinesNew(d + "/list.txt", {"1301"}); }, true, false, nullptr,
     "list.txt", "1301\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, DiskNoReplace, testing::ValuesIn(kNoReplaceRows),
                         [](const testing::TestParamInfo<NoReplaceRow>& i) { return std::string(i.param.name); });

// ---- a move onto the file itself

struct OntoItselfRow {
  const char* name;
  bool secondName;  // onto another name of the file (else onto its own name)
  bool replace;     // a rename (else only where nothing stands)
  int answer;       // what the move answers
};

class DiskMoveOntoItself : public testing::TestWithParam<OntoItselfRow> {};

// The file is what stands at the place already: nothing moves, as a rename
// onto the file itself moves nothing (a place only where nothing stands
// finds the name taken); every name stays, and nothing is left beside.
TEST_P(DiskMoveOntoItself, NothingMovesAndEveryNameStays) {
  const OntoItselfRow& row = GetParam();
  velmora_test::DiskTempDir d;
  velmora_test::Spit(d / "day.csv", "the only copy");
  std::vector<std::string> names = {"day.csv"};
  std::string to = "day.csv";
  if (row.secondName) {
    ASSERT_EQ(::link((d / "day.csv").c_str(), (d / "copy.csv").c_str()), 0);
    names.push_back("copy.csv");
    to = "copy.csv";
  }
  const int answer = platform::disk::MoveAcross({AT_FDCWD, d / "day.csv"}, {AT_FDCWD, d / to}, row.replace);
  EXPECT_EQ(answer, row.answer) << platform::SystemReason(answer);
  for (const std::string& n : names) EXPECT_EQ(DiskBytes(d / n), "the only copy") << n;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(velmora_test::FilesUnder(d.path()), names);
}

INSTANTIATE_TEST_SUITE_P(Rows, DiskMoveOntoItself,
                         testing::Values(OntoItselfRow{"OntoItsOwnName", false, true, 0},
                                         OntoItselfRow{"OntoItsOwnNameOnlyWhereNothingStands", false, false, EEXIST},
                                         OntoItselfRow{"OntoAnotherNameOfIt", true, true, 0},
                                         OntoItselfRow{"OntoAnotherNameOfItOnlyWhereNothingStands", true, false, EEXIST}),
                         [](const testing::TestParamInfo<OntoItselfRow>& i) { return std::string(i.param.name); });

// One folder seen at two places (bound at a second one), which the system
// answers as two disks: a rename onto the file's own name there keeps it; a
// rename to another name there moves it.
TEST(DiskMoveOntoItselfMounted, ARenameThroughASecondMountOfTheFolderKeepsTheFile) {
  velmora_test::DiskTempDir t;
  fs::create_directories(t / "a");
  fs::create_directories(t / "b");
  if (::mount((t / "a").c_str(), (t / "b").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "a bind mount is refused here";
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{t / "b"};
  velmora_test::Spit(t / "a/day.csv", "the only copy");
  const platform::Status renamed = platform::RenameFile(t / "a/day.csv", t / "b/day.csv");
  EXPECT_TRUE(renamed) << renamed.Text();
  const platform::Result<bool> placed = platform::RenameFileNew(t / "a/day.csv", t / "b/DAY.CSV");
  ASSERT_TRUE(placed) << placed.status().Text();
  EXPECT_FALSE(placed.Value()) << "the name is taken (by the file itself)";
  EXPECT_EQ(DiskBytes(t / "a/day.csv"), "the only copy");
  EXPECT_EQ(velmora_test::FilesUnder(t / "a"), std::vector<std::string>{"day.csv"});
  ASSERT_TRUE(platform::RenameFile(t / "a/day.csv", t / "b/moved.csv"));
  EXPECT_EQ(velmora_test::FilesUnder(t / "a"), std::vector<std::string>{"moved.csv"});
  EXPECT_EQ(DiskBytes(t / "a/moved.csv"), "the only copy");
}

// A file put at the first name while the move copies (another program's):
// it is not the file copied, and it is not removed; the move fails and the
// place is as it was.
TEST(DiskMoveAcross, AFilePutAtTheFirstNameMeanwhileIsNotRemoved) {
  velmora_test::DiskTempDir d;
  OtherDisk other(d.path());
  if (other.path().empty()) GTEST_SKIP() << "no other file system here";
  const std::string from = d / "day.csv", to = other.path() + "/day.csv";
  velmora_test::Spit(from, "the day read");
  velmora_test::Spit(to, "the day kept");
  bool swapped = false;
  platform::disk::WatchSteps([&](const Step& s) {
    if (swapped || s.kind != Step::Replace) return;
    swapped = true;
    // another program's file at the first name now
    const std::string theirs = d / "theirs.csv";
    std::FILE* f = std::fopen(theirs.c_str(), "wb");
    std::fputs("another program's day", f);
    std::fclose(f);
    ASSERT_EQ(::rename(theirs.c_str(), from.c_str()), 0);
  });
  const platform::Status st = platform::RenameFile(from, to);
  platform::disk::WatchSteps({});
  ASSERT_TRUE(swapped);
  EXPECT_FALSE(st) << "told moved, and the file moved is not the one at the first name";
  EXPECT_EQ(DiskBytes(from), "another program's day");
  EXPECT_EQ(DiskBytes(to), "the day kept");
  EXPECT_EQ(velmora_test::FilesUnder(other.path()), std::vector<std::string>{"day.csv"});
}

// ---- a name removed only while it is still the file known

TEST(DiskRemoveIfStill, ANameIsRemovedOnlyWhileItIsTheFileKnown) {
  velmora_test::DiskTempDir d;
  velmora_test::Spit(d / "kept.dat", "known");
  const platform::Result<platform::FileLook> known = platform::LookAtName(d / "kept.dat");
  ASSERT_TRUE(known);
  const platform::FileId id = known.Value().id;
  const platform::disk::Place at{AT_FDCWD, d / "kept.dat"};
  // another file at the name now
  velmora_test::Spit(d / "new.dat", "another");
  ASSERT_EQ(::rename((d / "new.dat").c_str(), (d / "kept.dat").c_str()), 0);
  EXPECT_EQ(platform::disk::RemoveIfStill(at, id), ESTALE);
  EXPECT_EQ(DiskBytes(d / "kept.dat"), "another");
  // a link to the file known at the name: the link is another thing
  velmora_test::Spit(d / "file.dat", "known");
  const platform::Result<platform::FileLook> file = platform::LookAtName(d / "file.dat");
  ASSERT_TRUE(file);
  fs::create_symlink(d / "file.dat", d / "link.dat");
  EXPECT_EQ(platform::disk::RemoveIfStill({AT_FDCWD, d / "link.dat"}, file.Value().id), ESTALE);
  EXPECT_TRUE(fs::is_symlink(d / "link.dat"));
  // nothing there; an identity not known
  EXPECT_EQ(platform::disk::RemoveIfStill({AT_FDCWD, d / "none.dat"}, id), ENOENT);
  EXPECT_EQ(platform::disk::RemoveIfStill({AT_FDCWD, d / "file.dat"}, platform::FileId{}), ESTALE);
  EXPECT_EQ(DiskBytes(d / "file.dat"), "known");
  // the file known: removed
  EXPECT_EQ(platform::disk::RemoveIfStill({AT_FDCWD, d / "file.dat"}, file.Value().id), 0);
  EXPECT_FALSE(fs::exists(d / "file.dat"));
}

// ---- a lock the system cannot answer for

struct LockRow {
  const char* name;
  int err;  // what the system's lock answers (0: nothing made to fail)
  platform::disk::LockAnswer::Kind kind;
};

class DiskLockAnswer : public testing::TestWithParam<LockRow> {
 protected:
  void TearDown() override { platform::ResetJournalState(); }
};

// The system's answer taken as it is: an interruption asked again, a lock
// another holds busy, anything else not known (never taken).
TEST_P(DiskLockAnswer, TheSystemsAnswerIsTakenAsItIs) {
  const LockRow& row = GetParam();
  velmora_test::DiskTempDir d;
  velmora_test::Spit(d / "lock", "");
  const int fd = ::open((d / "lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  if (row.err != 0) platform::disk::FailNextLocks(1, row.err);
  const platform::disk::LockAnswer answer = platform::disk::TryLock(fd, LOCK_EX);
  platform::disk::FailNextLocks(0);
  EXPECT_EQ(answer.kind, row.kind);
  if (row.kind == platform::disk::LockAnswer::Unknown) {
    EXPECT_EQ(answer.err, row.err);
  }
  // taken: this description holds it (another cannot take it)
  const int other = ::open((d / "lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB) != 0, row.kind == platform::disk::LockAnswer::Taken);
  ::close(other);
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Rows, DiskLockAnswer,
                         testing::Values(LockRow{"Taken", 0, platform::disk::LockAnswer::Taken},
                                         LockRow{"Interrupted", EINTR, platform::disk::LockAnswer::Taken},
                                         LockRow{"HeldByAnother", EWOULDBLOCK, platform::disk::LockAnswer::Busy},
                                         LockRow{"NoLocksLeft", ENOLCK, platform::disk::LockAnswer::Unknown},
                                         LockRow{"IoError", EIO, platform::disk::LockAnswer::Unknown},
                                         LockRow{"NotSupported", EOPNOTSUPP, platform::disk::LockAnswer::Unknown}),
                         [](const testing::TestParamInfo<LockRow>& i) { return std::string(i.param.name); });

// The data folder taken, each of its locks answering in turn what the
// system may answer: taken only where a lock of its own is held (the
// folder's own lock not known, its lock file's holds it); a lock held by
// another refuses it as in use, one not known refuses it naming the reason;
// refused, nothing of it is held, and the folder can be taken after.
TEST(DiskLockTake, ADataFolderIsTakenOnlyOnALockHeld) {
  velmora_test::DiskTempDir d;
  const std::string data = d / "data";
  ASSERT_TRUE(platform::ForceDirectories(data));
  int lockCalls = 0;
  {
    platform::disk::WatchSteps([&](const Step& s) { lockCalls += s.kind == Step::Lock; });
    ASSERT_TRUE(platform::FolderLockTake(data));
    platform::disk::WatchSteps({});
    platform::FolderLockRelease();
  }
  ASSERT_GE(lockCalls, 2) << "the folder and its lock file";
  for (const int err : {ENOLCK, EIO, EWOULDBLOCK, EINTR}) {
    for (int k = 0; k < lockCalls; ++k) {
      SCOPED_TRACE("lock " + std::to_string(k + 1) + " answering " + platform::SystemReason(err));
      platform::disk::FailNextLocks(1, err, k);
      const platform::Status taken = platform::FolderLockTake(data);
      platform::disk::FailNextLocks(0);
      if (taken) {
        EXPECT_NE(err, EWOULDBLOCK) << "a folder another holds taken";
        // held: the lock file's lock stands against another description
        const int other = ::open((data + "/" + platform::FolderLockFileName).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "taken, and its lock file is not locked";
        ::close(other);
      } else {
        EXPECT_NE(err, EINTR) << taken.Text();
        if (err != EWOULDBLOCK) {
          EXPECT_NE(taken.Text().find(platform::SystemReason(err)), std::string::npos) << taken.Text();
        }
        EXPECT_EQ(platform::FolderLockHeld(), "");
      }
      platform::FolderLockRelease();
      const platform::Status after = platform::FolderLockTake(data);
      EXPECT_TRUE(after) << after.Text();
      platform::FolderLockRelease();
    }
  }
}

// A save whose journal's lock cannot be taken writes nothing and leaves
// nothing beside the file; one interrupted is asked again.
TEST(DiskLockTake, ASaveWhoseJournalCannotBeLockedWritesNothing) {
  for (const int err : {ENOLCK, EWOULDBLOCK, EINTR}) {
    SCOPED_TRACE(platform::SystemReason(err));
    velmora_test::DiskTempDir d;
    velmora_test::Spit(d / "r.dat", std::string(16, 'o'));
    platform::Status st;
    {
      platform::RecordFile f(8);
      ASSERT_TRUE(f.Open(d / "r.dat"));
      platform::Transaction tx;
      ASSERT_TRUE(f.Write(1, "NNNNNNNN"));
      platform::disk::FailNextLocks(1, err);
      st = tx.Commit();
      platform::disk::FailNextLocks(0);
    }
    EXPECT_EQ(st.Ok(), err == EINTR) << st.Text();
    EXPECT_EQ(DiskBytes(d / "r.dat"), err == EINTR ? std::string(8, 'o') + "NNNNNNNN" : std::string(16, 'o'));
    EXPECT_EQ(velmora_test::FilesUnder(d.path()), std::vector<std::string>{"r.dat"});
    platform::ResetJournalState();
  }
}

}  // namespace
