// A folder of the data folder that the user moved to another disk and linked
// back (a symbolic link at its name) is the data folder's own: a save through
// it is written, journalled with the data folder's saves, and undone after a
// kill as theirs are, at the start or at the first open of its files. One
// linked into another data folder is not this program's to write or repair.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace {

using velmora_test::DiskBytes;

// This process as a program freshly started on `data`.
void LinkedSaveStartOn(const std::string& data) {
  platform::ResetJournalState();
  platform::FolderLockSideRelease();
  platform::FolderLockRelease();
  ASSERT_TRUE(platform::FolderLockTake(data));
  platform::JournalHomeSet(data);
  const platform::Status st = platform::JournalRecoverWithSubfolders(data);
  ASSERT_TRUE(st) << st.Text();
}

void LinkedSavePut(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

class FolderLinkedSave : public testing::Test {
 protected:
  void TearDown() override {
    platform::ResetJournalState();
    platform::FolderLockRelease();
    platform::JournalHomeSet("");
  }
  velmora_test::DiskTempDir home;
};

// Rows: a save of the master list and a day file of the linked folder (its
// journal in the data folder), and one of day files alone (its journal in
// the linked folder, on the other disk). Killed after its writes, it is
// undone by the next start, or at the first open of a file there.
TEST_F(FolderLinkedSave, ASaveThroughTheLinkedFolderCutShortIsUndone) {
  const struct {
    const char* what;
    bool withList;
  } rows[] = {{"the master list and a day file", true}, {"day files alone", false}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string data = home / ("data" + std::to_string(n)), disk = home / ("disk" + std::to_string(n++));
    LinkedSavePut(data + "/list.dat", "aaaa");
    LinkedSavePut(disk + "/prices/Y1.dat", "bbbb");
    LinkedSavePut(disk + "/prices/Y2.dat", "cccc");
    std::filesystem::create_directory_symlink(disk + "/prices", data + "/株価");
    ASSERT_NO_FATAL_FAILURE(LinkedSaveStartOn(data));
    EXPECT_TRUE(platform::FolderLockCovers(data + "/株価"));

    platform::CrashNextCommitAfterWrites();
    {
      platform::RecordFile list(4), y1(4), y2(4);
      platform::Transaction tx;
      if (row.withList) {
        ASSERT_TRUE(list.Open(data + "/list.dat"));
        ASSERT_TRUE(list.Write(0, "AAAA"));
      }
      ASSERT_TRUE(y1.Open(data + "/株価/Y1.dat"));
      ASSERT_TRUE(y1.Write(0, "BBBB"));
      ASSERT_TRUE(y2.Open(data + "/株価/Y2.dat"));
      ASSERT_TRUE(y2.Write(0, "CCCC"));
      EXPECT_FALSE(tx.Commit());
    }
    // as the kill left them
    ASSERT_EQ("BBBB", DiskBytes(disk + "/prices/Y1.dat"));
    ASSERT_EQ(row.withList ? "AAAA" : "aaaa", DiskBytes(data + "/list.dat"));

    ASSERT_NO_FATAL_FAILURE(LinkedSaveStartOn(data));
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(data + "/株価/Y1.dat", bytes));
    EXPECT_EQ("bbbb", bytes);
    EXPECT_EQ("bbbb", DiskBytes(disk + "/prices/Y1.dat"));
    EXPECT_EQ("cccc", DiskBytes(disk + "/prices/Y2.dat"));
    EXPECT_EQ("aaaa", DiskBytes(data + "/list.dat"));
    EXPECT_TRUE(platform::FindFiles(data, "*.jnl").empty());
    EXPECT_TRUE(platform::FindFiles(disk + "/prices", "*.jnl").empty());

    // and saved again, whole
    platform::RecordFile y1(4);
    ASSERT_TRUE(y1.Open(data + "/株価/Y1.dat"));
    ASSERT_TRUE(y1.Write(0, "DDDD"));
    EXPECT_EQ("DDDD", DiskBytes(disk + "/prices/Y1.dat"));
  }
}

// A folder linked into another data folder is that folder's: not covered,
// and its files are not written, however they are named.
TEST_F(FolderLinkedSave, AFolderLinkedIntoAnotherDataFolderIsNotThisProgramsToRepair) {
  const std::string data = home / "data", theirs = home / "theirs";
  LinkedSavePut(theirs + "/" + platform::FolderLockFileName, "");
  LinkedSavePut(theirs + "/prices/Y1.dat", "bbbb");
  std::filesystem::create_directories(data);
  std::filesystem::create_directory_symlink(theirs + "/prices", data + "/株価");
  ASSERT_NO_FATAL_FAILURE(LinkedSaveStartOn(data));
  EXPECT_FALSE(platform::FolderLockCovers(data + "/株価"));
  EXPECT_FALSE(platform::FolderLockCovers(theirs + "/prices"));
  platform::RecordFile y1(4);
  ASSERT_TRUE(y1.Open(data + "/株価/Y1.dat"));  // read as ever
  const platform::Status st = y1.Write(0, "BBBB");
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find(platform::FolderPathKey(theirs)), std::string::npos) << st.Text();
  EXPECT_EQ("bbbb", DiskBytes(theirs + "/prices/Y1.dat"));
}

}  // namespace
