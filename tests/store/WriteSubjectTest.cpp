// A window's write is checked against what the window was filled for: the
// folder it read and the stock it shows, not what is current at the write.
#include "StoreFixture.h"
#include "platform/FolderLock.h"
#include "store/WriteSubject.h"

TEST_F(StoreTest, AWriteGoesOnlyToTheStockAndFolderTheWindowShows) {
  const store::StockSubject shown = store::StockSubjectOf(1338);
  EXPECT_TRUE(store::StockSubjectCheck(shown, 1338));
  EXPECT_FALSE(store::StockSubjectCheck(shown, 1375));   // the record in memory moved on
  EXPECT_FALSE(store::StockSubjectCheck(shown, 0));      // an empty record is not the stock's
  EXPECT_TRUE(store::StockSubjectCheck(shown, 0, true)); // ... unless the store fills empty ones
  EXPECT_FALSE(store::StockSubjectCheck(store::StockSubject{}, 1338));

  const platform::Status other = store::StockSubjectCheck(shown, 1375);
  EXPECT_NE(other.Message().find("1338"), std::string::npos);
  EXPECT_NE(other.Message().find("1375"), std::string::npos);

  // The data folder changed after the window was filled: its folder is not written.
  velmora_test::TempDir next;
  SetDataFolder(next.path());
  const platform::Status left = store::StockSubjectCheck(shown, 1338);
  ASSERT_FALSE(left);
  EXPECT_NE(left.Message().find(shown.Folder), std::string::npos);
  EXPECT_TRUE(store::StockSubjectCheck(store::StockSubjectOf(1338), 1338));
}

TEST_F(StoreTest, AFolderThisProgramDoesNotHoldIsNotASubjectToWrite) {
  velmora_test::TempDir held;
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  // The data folder named is not the one held (a folder left behind).
  EXPECT_FALSE(store::SubjectFolderCheck(DataFolder));
  SetDataFolder(held.path());
  EXPECT_TRUE(store::SubjectFolderCheck(DataFolder));
  platform::FolderLockRelease();
  EXPECT_FALSE(store::SubjectFolderCheck(""));
}
