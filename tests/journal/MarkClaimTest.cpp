// Two data folders X and Z whose "sub/file.dat" are two names of one file (a
// file elsewhere with a second name in each), each used by a program of its
// own. A save of the file marks it (on the file itself, where the file system
// keeps attributes, and beside its name) and holds it (the system's lock on
// the file) before it writes it; another program's save or read of it by its
// own name meets either and is refused, never a save under way taken for a
// file saved. The mark on the file is claimed: set only where none stands,
// so that a mark another save set after this one's checks refuses this one,
// and a stale mark (its journal gone) is taken off first. The order of the
// two programs is the step watcher's (disk::WatchSteps): nothing is timed.
// Files are read back from the disk.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/DiskChange.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/SharedFile.h"

namespace mark_claim {

namespace fs = std::filesystem;
using platform::disk::Step;
using velmora_test::DiskBytes;

constexpr char kAttr[] = "user.velmora.jnlmark";
// 8-byte records; the first and the last are written far enough apart to be
// two writes into the file: between them it is half written
constexpr int kRecords = 1024;
const std::string kBefore(size_t(kRecords) * 8, 'o');

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

void Send(int fd, char c) { (void)!::write(fd, &c, 1); }

// The next byte on `fd` (0 when the other end closed, or none came in a
// minute: a program that never answers ends the test instead of hanging it).
char Next(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 60000) <= 0) return 0;
  char c = 0;
  return ::read(fd, &c, 1) == 1 ? c : 0;
}

// This program on data folder `root`, on a file system that keeps the marks
// on files or not.
void StartOn(const std::string& root, bool attributes) {
  platform::ResetJournalState();
  platform::FolderLockRelease();
  ASSERT_TRUE(platform::FolderLockTake(root));
  platform::JournalHomeSet(root);
  platform::disk::MarksRefused(!attributes);
}

void Clean() {
  platform::disk::WatchSteps({});
  platform::FolderLockRelease();
  platform::JournalHomeSet("");
  platform::ResetJournalState();
}

// X and Z: "sub/file.dat" of each, two names of elsewhere/file.dat.
struct TwoFolders {
  velmora_test::DiskTempDir x, z, elsewhere;
  std::string inX, inZ, file;
  TwoFolders() {
    file = elsewhere / "file.dat";
    inX = x / "sub/file.dat";
    inZ = z / "sub/file.dat";
    velmora_test::Spit(file, kBefore);
    fs::create_directories(x / "sub");
    fs::create_directories(z / "sub");
    fs::create_hard_link(file, inX);
    fs::create_hard_link(file, inZ);
  }
};

// X's save: the first and the last record.
platform::Status SaveFirstAndLast(const std::string& path, char c) {
  platform::RecordFile f(8);
  platform::Status st = f.Open(path);
  platform::Transaction tx;
  if (st) st = f.WriteMany(0, std::string(8, c).data(), 1);
  if (st) st = f.WriteMany(kRecords - 1, std::string(8, c).data(), 1);
  if (st) st = tx.Commit();
  return st;
}

std::string FirstAndLast(char c) {
  std::string b = kBefore;
  b.replace(0, 8, std::string(8, c));
  b.replace(b.size() - 8, 8, std::string(8, c));
  return b;
}

// ---- two programs, ordered by the step watcher ----------------------------

enum class ZDoes { Saves, Reads };

struct RaceRow {
  const char* name;
  bool attributes;  // the file system keeps the marks set on files
  ZDoes z;
};

class MarkRace : public testing::TestWithParam<RaceRow> {
 protected:
  void TearDown() override {
    if (child > 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    Clean();
  }
  pid_t child = -1;
};

// Z (a child forked before anything is held) waits for X's word, then saves
// the file by its own name (its first two records) or reads it whole; X's
// save stops when it has made the first of its two writes into the file
// (its journal placed, the file marked and held: half written), Z does what
// it does, then X goes on. Z is refused, and says so; X's save is whole.
TEST_P(MarkRace, AnotherProgramNeverMeetsASaveUnderWayAsDone) {
  const RaceRow row = GetParam();
  TwoFolders t;
  if (row.attributes && !velmora_test::KeepsAttributes(t.elsewhere.path())) GTEST_SKIP() << "no attributes kept here";
  int toZ[2], toX[2];
  ASSERT_EQ(0, ::pipe(toZ));
  ASSERT_EQ(0, ::pipe(toX));
  Clean();
  child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (Next(toZ[0]) != 'g') ::_exit(3);
    platform::ResetJournalState();
    if (!platform::FolderLockTake(t.z.path())) ::_exit(4);
    platform::JournalHomeSet(t.z.path());
    platform::disk::MarksRefused(!row.attributes);
    char answer = '?';
    if (row.z == ZDoes::Saves) {
      platform::RecordFile g(8);
      platform::Status st = g.Open(t.inZ);
      platform::Transaction tx;
      if (st) st = g.WriteMany(0, std::string(16, 'Z').data(), 2);
      if (st) st = tx.Commit();
      answer = st ? 'D' : 'R';
    } else {
      std::string bytes;
      const platform::Status st = platform::ReadWholeFile(t.inZ, bytes);
      answer = !st ? 'R' : bytes == kBefore ? 'B' : bytes == FirstAndLast('X') ? 'A' : 'T';
    }
    Send(toX[1], answer);
    ::_exit(0);
  }
  ASSERT_NO_FATAL_FAILURE(StartOn(t.x.path(), row.attributes));
  char zSays = 0;
  int writes = 0;
  platform::disk::WatchSteps([&](const Step& s) {
    if (zSays != 0 || s.kind != Step::Write || !EndsWith(s.path, "/file.dat")) return;
    if (++writes < 2) return;  // the first write made: the file half written
    Send(toZ[1], 'g');
    zSays = Next(toX[0]);
  });
  const platform::Status xSave = SaveFirstAndLast(t.inX, 'X');
  platform::disk::WatchSteps({});
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  child = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(xSave) << xSave.Text();
  EXPECT_EQ(2, writes) << "X's save wrote the file in other steps than two";
  EXPECT_EQ('R', zSays) << (zSays == 'D'   ? "Z's save went while X's was under way"
                            : zSays == 'T' ? "Z read the file half written, told read"
                            : zSays == 'B' || zSays == 'A' ? "Z read the file while X's save was under way"
                                                           : "Z gave no answer");
  EXPECT_EQ(FirstAndLast('X'), DiskBytes(t.file));
  EXPECT_FALSE(velmora_test::HasFileMark(t.file));
  EXPECT_FALSE(platform::FileExists(t.inX + ".jnlmark"));
  EXPECT_FALSE(platform::FileExists(t.inZ + ".jnlmark"));
}

INSTANTIATE_TEST_SUITE_P(Rows, MarkRace,
                         testing::Values(RaceRow{"Saves", true, ZDoes::Saves},
                                         RaceRow{"SavesNoAttributes", false, ZDoes::Saves},
                                         RaceRow{"Reads", true, ZDoes::Reads},
                                         RaceRow{"ReadsNoAttributes", false, ZDoes::Reads}),
                         [](const testing::TestParamInfo<RaceRow>& i) { return std::string(i.param.name); });

// ---- a mark that comes between a save's checks and its claim --------------

enum class Where { OnTheFile, BesideTheName };

struct ClaimRow {
  const char* name;
  Where where;
  bool live;        // the journal the mark names is there (its save cut short)
  bool attributes;  // the file system keeps the marks set on files
};

class MarkClaim : public testing::TestWithParam<ClaimRow> {
 protected:
  void TearDown() override { Clean(); }
};

// Z's save of the file by its own name is cut short (its journal and marks
// left); its marks are put aside, so that X's opens of the file and its
// commit's checks find none; they are put back (on the file, or beside X's
// name) when X's commit makes its journal: after every check of X's and
// before its claim. A live mark refuses X's save there, naming Z's journal,
// nothing of it written and the mark left as it was; a stale one (Z's
// journal gone) is taken off, and X's save goes and leaves no mark.
TEST_P(MarkClaim, AMarkSetAfterTheChecksIsMetByTheClaim) {
  const ClaimRow row = GetParam();
  TwoFolders t;
  if (!velmora_test::KeepsAttributes(t.elsewhere.path())) GTEST_SKIP() << "no attributes kept here";
  // Z's save, cut short after its writes
  ASSERT_NO_FATAL_FAILURE(StartOn(t.z.path(), true));
  platform::CrashNextCommitAfterWrites();
  ASSERT_FALSE(SaveFirstAndLast(t.inZ, 'Z'));
  const std::vector<std::string> zJournals = platform::FindFiles(t.z.path(), "*.jnl");
  ASSERT_EQ(1u, zJournals.size());
  const std::string zJournal = t.z / zJournals[0];
  const std::string sideMark = DiskBytes(t.inZ + ".jnlmark");
  ASSERT_NE("<missing>", sideMark);
  std::string onFile(4200, '\0');
  const ssize_t n = ::getxattr(t.file.c_str(), kAttr, onFile.data(), onFile.size());
  ASSERT_GT(n, 0) << std::strerror(errno);
  onFile.resize(size_t(n));
  ASSERT_TRUE(fs::remove(t.inZ + ".jnlmark"));
  ASSERT_EQ(0, ::removexattr(t.file.c_str(), kAttr));
  if (!row.live) {
    ASSERT_TRUE(fs::remove(zJournal));
  }
  const std::string before = DiskBytes(t.file);

  ASSERT_NO_FATAL_FAILURE(StartOn(t.x.path(), row.attributes));
  bool put = false;
  platform::disk::WatchSteps([&](const Step& s) {
    if (put || s.kind != Step::Make || !EndsWith(s.path, ".tmp~") || s.path.find(".jnl.") == std::string::npos) return;
    put = true;
    if (row.where == Where::OnTheFile) {
      ASSERT_EQ(0, ::setxattr(t.file.c_str(), kAttr, onFile.data(), onFile.size(), 0)) << std::strerror(errno);
    } else {
      std::ofstream(t.inX + ".jnlmark", std::ios::binary) << sideMark;
    }
  });
  const platform::Status xSave = SaveFirstAndLast(t.inX, 'X');
  platform::disk::WatchSteps({});
  ASSERT_TRUE(put) << "X's commit made no journal";
  if (row.live) {
    ASSERT_FALSE(xSave) << "X's save went over the mark of a save under way";
    EXPECT_NE(xSave.Text().find(zJournal), std::string::npos) << xSave.Text();
    EXPECT_EQ(before, DiskBytes(t.file)) << "X's refused save wrote the file";
    if (row.where == Where::OnTheFile) {
      std::string now(4200, '\0');
      const ssize_t m = ::getxattr(t.file.c_str(), kAttr, now.data(), now.size());
      EXPECT_EQ(onFile, now.substr(0, m < 0 ? 0 : size_t(m))) << "Z's mark on the file was not left as it was";
      EXPECT_FALSE(platform::FileExists(t.inX + ".jnlmark"));
    } else {
      EXPECT_EQ(sideMark, DiskBytes(t.inX + ".jnlmark")) << "Z's mark beside the name was not left as it was";
      EXPECT_FALSE(velmora_test::HasFileMark(t.file)) << "X's own mark on the file was left";
    }
  } else {
    ASSERT_TRUE(xSave) << xSave.Text();
    std::string expected = before;
    expected.replace(0, 8, std::string(8, 'X'));
    expected.replace(expected.size() - 8, 8, std::string(8, 'X'));
    EXPECT_EQ(expected, DiskBytes(t.file));
    EXPECT_FALSE(velmora_test::HasFileMark(t.file)) << "a mark left on the file";
    EXPECT_FALSE(platform::FileExists(t.inX + ".jnlmark")) << "a mark left beside the name";
  }
  EXPECT_TRUE(platform::FindFiles(t.x.path(), "*.jnl").empty());
  EXPECT_TRUE(platform::FindFiles(t.x.path(), "*~").empty()) << "the journal's file made under its own name was left";
}

INSTANTIATE_TEST_SUITE_P(Rows, MarkClaim,
                         testing::Values(ClaimRow{"LiveOnTheFile", Where::OnTheFile, true, true},
                                         ClaimRow{"StaleOnTheFile", Where::OnTheFile, false, true},
                                         ClaimRow{"LiveBesideTheName", Where::BesideTheName, true, true},
                                         ClaimRow{"StaleBesideTheName", Where::BesideTheName, false, true},
                                         ClaimRow{"LiveBesideTheNameNoAttributes", Where::BesideTheName, true, false},
                                         ClaimRow{"StaleBesideTheNameNoAttributes", Where::BesideTheName, false, false}),
                         [](const testing::TestParamInfo<ClaimRow>& i) { return std::string(i.param.name); });

// ---- a hold that cannot be told ------------------------------------------

struct UntoldRow {
  const char* name;
  bool save;        // X saves the file (else reads it)
  bool attributes;  // the file system keeps the marks set on files
};

class HoldUntold : public testing::TestWithParam<UntoldRow> {
 protected:
  void TearDown() override { Clean(); }
};

// Whether another program holds the shared file cannot be told (the system
// fails to answer the lock asked). Where the file system keeps the marks on
// files, the mark claimed (a save) and the mark read (a read) keep another
// save off, and X goes on; where it keeps none, the hold is all there is:
// X refuses, saying so, and writes nothing.
TEST_P(HoldUntold, WhereNoMarkIsKeptAHoldThatCannotBeToldRefuses) {
  const UntoldRow row = GetParam();
  TwoFolders t;
  if (row.attributes && !velmora_test::KeepsAttributes(t.elsewhere.path())) GTEST_SKIP() << "no attributes kept here";
  ASSERT_NO_FATAL_FAILURE(StartOn(t.x.path(), row.attributes));
  std::string read;
  platform::Status st;
  if (row.save) {
    platform::RecordFile f(8);
    ASSERT_TRUE(f.Open(t.inX));
    platform::Transaction tx;
    ASSERT_TRUE(f.WriteMany(0, std::string(8, 'X').data(), 1));
    platform::SharedAsksFailForTest(1, ENOLCK);
    st = tx.Commit();
  } else {
    platform::SharedAsksFailForTest(1, ENOLCK);
    st = platform::ReadWholeFile(t.inX, read);
  }
  platform::SharedAsksFailForTest(0);
  if (row.attributes) {
    EXPECT_TRUE(st) << st.Text();
  } else {
    ASSERT_FALSE(st) << "a shared file was " << (row.save ? "saved" : "read") << " while no hold could be told";
    EXPECT_NE(st.Text().find("調べられない"), std::string::npos) << st.Text();
  }
  std::string expected = kBefore;
  if (row.save && row.attributes) expected.replace(0, 8, std::string(8, 'X'));
  EXPECT_TRUE(expected == DiskBytes(t.file)) << "the file is not as the save left it";
  if (!row.save && row.attributes) {
    EXPECT_TRUE(kBefore == read) << "the file read is not the file";
  }
  EXPECT_FALSE(velmora_test::HasFileMark(t.file));
  EXPECT_FALSE(platform::FileExists(t.inX + ".jnlmark"));
  EXPECT_TRUE(platform::FindFiles(t.x.path(), "*.jnl").empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, HoldUntold,
                         testing::Values(UntoldRow{"Save", true, true}, UntoldRow{"SaveNoAttributes", true, false},
                                         UntoldRow{"Read", false, true}, UntoldRow{"ReadNoAttributes", false, false}),
                         [](const testing::TestParamInfo<UntoldRow>& i) { return std::string(i.param.name); });

// ---- the commit's own checks, and the marks it takes off ------------------

// Z's save of the shared file by its own name, cut short after its writes:
// its journal left in Z's folder, its marks taken up (`onFile`, `beside`)
// and off the file, so that X meets them only where a row puts them back.
struct CutShort {
  std::string journal, beside, onFile;
};
void CutZShort(const TwoFolders& t, CutShort& z) {
  ASSERT_NO_FATAL_FAILURE(StartOn(t.z.path(), true));
  platform::CrashNextCommitAfterWrites();
  ASSERT_FALSE(SaveFirstAndLast(t.inZ, 'Z'));
  const std::vector<std::string> journals = platform::FindFiles(t.z.path(), "*.jnl");
  ASSERT_EQ(1u, journals.size());
  z.journal = t.z / journals[0];
  z.beside = DiskBytes(t.inZ + ".jnlmark");
  ASSERT_NE("<missing>", z.beside);
  z.onFile.assign(4200, '\0');
  const ssize_t n = ::getxattr(t.file.c_str(), kAttr, z.onFile.data(), z.onFile.size());
  ASSERT_GT(n, 0) << std::strerror(errno);
  z.onFile.resize(size_t(n));
  ASSERT_TRUE(fs::remove(t.inZ + ".jnlmark"));
  ASSERT_EQ(0, ::removexattr(t.file.c_str(), kAttr));
}

struct AtCommitRow {
  const char* name;
  Where where;
  bool oneName;  // X's name is the file's only one (the other names removed): no mark of X's own, no claim
};

class MarkAtCommit : public testing::TestWithParam<AtCommitRow> {
 protected:
  void TearDown() override { Clean(); }
};

// The mark of Z's save under way put back (on the file, or beside X's name)
// after X has written the file's records and before X commits: X's commit
// asks the marks of the file it opens to write, and refuses, naming Z's
// journal; nothing of X's save is written and Z's mark stays. A file of one
// name is marked by nobody else and claims no mark: its commit's own check
// is all that sees Z's.
TEST_P(MarkAtCommit, AMarkPutBetweenTheWritesAndTheCommitRefusesIt) {
  const AtCommitRow row = GetParam();
  TwoFolders t;
  if (!velmora_test::KeepsAttributes(t.elsewhere.path())) GTEST_SKIP() << "no attributes kept here";
  CutShort z;
  ASSERT_NO_FATAL_FAILURE(CutZShort(t, z));
  if (row.oneName) {
    ASSERT_TRUE(fs::remove(t.file));
    ASSERT_TRUE(fs::remove(t.inZ));
    ASSERT_EQ(1u, fs::hard_link_count(t.inX));
  }
  const std::string before = DiskBytes(t.inX);
  ASSERT_NO_FATAL_FAILURE(StartOn(t.x.path(), true));
  platform::Status xSave;
  {
    platform::RecordFile f(8);
    ASSERT_TRUE(f.Open(t.inX));
    platform::Transaction tx;
    ASSERT_TRUE(f.WriteMany(0, std::string(8, 'X').data(), 1));
    if (row.where == Where::OnTheFile) {
      ASSERT_EQ(0, ::setxattr(t.inX.c_str(), kAttr, z.onFile.data(), z.onFile.size(), 0)) << std::strerror(errno);
    } else {
      std::ofstream(t.inX + ".jnlmark", std::ios::binary) << z.beside;
    }
    xSave = tx.Commit();
  }
  ASSERT_FALSE(xSave) << "X's save went over the mark of a save under way";
  EXPECT_NE(xSave.Text().find(z.journal), std::string::npos) << xSave.Text();
  EXPECT_EQ(before, DiskBytes(t.inX)) << "X's refused save wrote the file";
  if (row.where == Where::OnTheFile) {
    std::string now(4200, '\0');
    const ssize_t m = ::getxattr(t.inX.c_str(), kAttr, now.data(), now.size());
    EXPECT_EQ(z.onFile, now.substr(0, m < 0 ? 0 : size_t(m))) << "Z's mark on the file was not left as it was";
  } else {
    EXPECT_EQ(z.beside, DiskBytes(t.inX + ".jnlmark")) << "Z's mark beside the name was not left as it was";
  }
  EXPECT_TRUE(platform::FindFiles(t.x.path(), "*.jnl").empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, MarkAtCommit,
                         testing::Values(AtCommitRow{"OnTheFile", Where::OnTheFile, false},
                                         AtCommitRow{"BesideTheName", Where::BesideTheName, false},
                                         AtCommitRow{"OnTheFileOfOneName", Where::OnTheFile, true},
                                         AtCommitRow{"BesideTheNameOfOneName", Where::BesideTheName, true}),
                         [](const testing::TestParamInfo<AtCommitRow>& i) { return std::string(i.param.name); });

// X's save marks the shared file beside its name; while X writes the file,
// another mark is put at that name in place of X's (another program's save,
// after X's was taken for ended). X's save takes off only its own mark: the
// one standing there now stays, whatever its bytes.
TEST(MarkTakenOff, OnlyTheMarkTheSaveMadeGoesWithIt) {
  TwoFolders t;
  ASSERT_NO_FATAL_FAILURE(StartOn(t.x.path(), velmora_test::KeepsAttributes(t.elsewhere.path())));
  const std::string theirs = "a mark made at this name since";
  bool put = false;
  platform::disk::WatchSteps([&](const Step& s) {
    if (put || s.kind != Step::Write || !EndsWith(s.path, "/file.dat")) return;
    put = true;
    velmora_test::Spit(t.x / "sub/theirs", theirs);
    ASSERT_EQ(0, ::rename((t.x / "sub/theirs").c_str(), (t.inX + ".jnlmark").c_str())) << std::strerror(errno);
  });
  const platform::Status xSave = SaveFirstAndLast(t.inX, 'X');
  platform::disk::WatchSteps({});
  ASSERT_TRUE(put) << "X's save wrote no file";
  EXPECT_TRUE(xSave) << xSave.Text();
  EXPECT_EQ(FirstAndLast('X'), DiskBytes(t.file));
  EXPECT_EQ(theirs, DiskBytes(t.inX + ".jnlmark")) << "X's save took off a mark that was not its own";
  EXPECT_FALSE(velmora_test::HasFileMark(t.file));
  Clean();
}

}  // namespace mark_claim
