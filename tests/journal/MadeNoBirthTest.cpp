// A save that makes more files than it keeps descriptors for, on a file
// system that keeps no birth time: every file it made goes when it is not
// written, however long after they were made and however often the save
// wrote them, and a file another program put at the name of one of them
// stays. A made file is never known by its name, nor by times that another
// file made in the same second would share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/FileLook.h"
#include "platform/Files.h"
#include "platform/Journal.h"

namespace {

using velmora_test::DiskBytes;

struct MadeNoBirthRow {
  const char* name;
  int made;
  int waitMs;       // between the files made and the commit that fails
  bool replaceOne;  // another program's file put at the name of the last one made
};

class MadeNoBirth : public testing::TestWithParam<MadeNoBirthRow> {
 protected:
  void SetUp() override {
    platform::ResetJournalState();
    platform::LooksWithoutBirth(true);
  }
  void TearDown() override { platform::ResetJournalState(); }
};

int MadeNoBirthFilesIn(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

TEST_P(MadeNoBirth, EveryFileAFailedSaveMadeGoesAndNoOtherFile) {
  const MadeNoBirthRow row = GetParam();
  velmora_test::DiskTempDir dir;
  const std::string made = dir / "made", kept = dir / "kept.dat";
  ASSERT_TRUE(platform::ForceDirectories(made));
  velmora_test::Spit(kept, std::string(8, 'k'));
  platform::RecordFile keep(8);
  ASSERT_TRUE(keep.Open(kept));
  char name[64];
  std::snprintf(name, sizeof name, "/f%04d.dat", row.made - 1);
  const std::string last = made + name;  // made late: kept by no descriptor
  {
    platform::Transaction tx;
    for (int i = 0; i < row.made; ++i) {
      platform::RecordFile f(8);
      std::snprintf(name, sizeof name, "/f%04d.dat", i);
      ASSERT_TRUE(f.Create(made + name));
      ASSERT_TRUE(f.Write(0, "RRRRRRRR"));
    }
    if (row.replaceOne) {
      ASSERT_EQ(0, ::unlink(last.c_str()));
      velmora_test::Spit(last, "someone else's");
    }
    ASSERT_TRUE(keep.Write(0, "KKKKKKKK"));  // written last: the failure meets it
    std::this_thread::sleep_for(std::chrono::milliseconds(row.waitMs));
    platform::FailNextCommitApplyAfter(int64_t(row.made) * 8 + 4);
    EXPECT_FALSE(tx.Commit());
  }
  EXPECT_EQ(DiskBytes(kept), std::string(8, 'k'));
  EXPECT_EQ(MadeNoBirthFilesIn(made), row.replaceOne ? 1 : 0) << "files left by a save that failed";
  if (row.replaceOne) {
    EXPECT_EQ(DiskBytes(last), "someone else's");
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MadeNoBirth,
                         testing::Values(MadeNoBirthRow{"Made300", 300, 0, false},
                                         MadeNoBirthRow{"Made300Wait1100", 300, 1100, false},
                                         MadeNoBirthRow{"AFilePutAtTheNameOfAMadeOneStays", 300, 0, true}),
                         [](const testing::TestParamInfo<MadeNoBirthRow>& i) { return std::string(i.param.name); });

}  // namespace
