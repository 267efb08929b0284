// A save that makes many files (whole files and record files) and is not
// written: every file it made goes, however many, and a file put at the name
// of one of them since stays.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/FileLook.h"
#include "platform/Files.h"
#include "platform/Journal.h"

namespace {

using velmora_test::DiskBytes;

int MadeManyOpenDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
  }
  return n;
}

int MadeManyFilesIn(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

struct MadeManyRow {
  int each;         // whole files made, and as many record files
  const char* end;  // how the save ends unwritten
};

class MadeManyFiles : public testing::TestWithParam<MadeManyRow> {
 protected:
  void SetUp() override { platform::ResetJournalState(); }
  void TearDown() override { platform::ResetJournalState(); }
};

TEST_P(MadeManyFiles, EveryFileASaveNotWrittenMadeGoes) {
  const MadeManyRow row = GetParam();
  velmora_test::DiskTempDir dir;
  const std::string whole = dir / "whole", recs = dir / "recs", kept = dir / "kept.dat";
  ASSERT_TRUE(platform::ForceDirectories(whole));
  ASSERT_TRUE(platform::ForceDirectories(recs));
  velmora_test::Spit(kept, std::string(16, 'k'));
  platform::RecordFile keep(8);
  ASSERT_TRUE(keep.Open(kept));
  const int descriptors = MadeManyOpenDescriptors();
  char name[64];
  std::snprintf(name, sizeof name, "/w%04d.txt", row.each - 1);
  const std::string last = whole + name;  // made late: kept by no descriptor
  {
    platform::Transaction tx;
    ASSERT_TRUE(keep.Write(0, "KKKKKKKK"));
    for (int i = 0; i < row.each; ++i) {
      std::snprintf(name, sizeof name, "/w%04d.txt", i);
      ASSERT_TRUE(platform::WriteFileAtomic(whole + name, "made"));
      platform::RecordFile f(8);
      std::snprintf(name, sizeof name, "/r%04d.dat", i);
      ASSERT_TRUE(f.Create(recs + name));
      ASSERT_TRUE(f.Write(0, "RRRRRRRR"));
    }
    EXPECT_LE(MadeManyOpenDescriptors(), descriptors + 300) << "the save keeps a descriptor for every file made";
    // another program's file at the name of the last one made
    ASSERT_EQ(0, ::unlink(last.c_str()));
    velmora_test::Spit(last, "someone else's");
    const std::string end = row.end;
    if (end == "journal fails") {
      platform::FailNextJournalWriteAfter(10);
      EXPECT_FALSE(tx.Commit());
    } else if (end == "writes fail") {
      platform::FailNextCommitApplyAfter(4);
      EXPECT_FALSE(tx.Commit());
    }  // "dropped": ended without a commit
  }
  EXPECT_EQ(MadeManyFilesIn(whole), 1);
  EXPECT_EQ(MadeManyFilesIn(recs), 0);
  EXPECT_EQ(DiskBytes(last), "someone else's");
  EXPECT_EQ(DiskBytes(kept), std::string(16, 'k'));
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
  EXPECT_LE(MadeManyOpenDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Rows, MadeManyFiles,
                         testing::Values(MadeManyRow{200, "dropped"}, MadeManyRow{300, "dropped"},
                                         MadeManyRow{200, "journal fails"}, MadeManyRow{300, "journal fails"},
                                         MadeManyRow{300, "writes fail"}),
                         [](const testing::TestParamInfo<MadeManyRow>& i) {
                           std::string end = i.param.end;
                           for (char& c : end)
                             if (c == ' ') c = '_';
                           return std::to_string(i.param.each) + "_" + end;
                         });

// A file made late in a long save (past the ones kept open) whose look fails
// as it is made, at each look in turn, with birth times and without: the
// make fails or the file is known, and none of the save's files stays when
// the save is not written.
TEST(MadeManyFilesLate, AFileWhoseLookFailsAsItIsMadeGoesWithTheSave) {
  constexpr int kMade = 270, kLate = 262;
  for (const bool birth : {true, false}) {
    SCOPED_TRACE(birth ? "with birth times" : "without birth times");
    int64_t looks = 0;
    for (int64_t k = -1; k < looks; ++k) {  // -1: the looks of the make counted
      SCOPED_TRACE("look " + std::to_string(k));
      platform::ResetJournalState();
      platform::LooksWithoutBirth(!birth);
      velmora_test::DiskTempDir dir;
      const std::string recs = dir / "recs";
      ASSERT_TRUE(platform::ForceDirectories(recs));
      {
        platform::Transaction tx;
        char name[64];
        for (int i = 0; i < kMade; ++i) {
          std::snprintf(name, sizeof name, "/r%04d.dat", i);
          platform::RecordFile f(8);
          const int64_t before = platform::LooksMade();
          if (i == kLate && k >= 0) platform::FailLookAfter(k);
          const platform::Status made = f.Create(recs + name);
          if (i == kLate && k < 0) looks = platform::LooksMade() - before;
          if (!made) break;
          ASSERT_TRUE(f.Write(0, "RRRRRRRR"));
        }
      }  // not committed
      EXPECT_EQ(MadeManyFilesIn(recs), 0);
      ASSERT_GT(looks, 0) << "the make looked at nothing";
    }
  }
  platform::ResetJournalState();
}

}  // namespace
