// The price read on a data folder whose 株価/ the user moved to another disk
// and linked back (a symbolic link at its name): the data folder held as the
// program holds it, the read takes the day file and the day archive there,
// stores the days, and keeps the files read where a read keeps them.
#include <gtest/gtest.h>

#include <filesystem>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PriceFixture.h"
#include "TempDir.h"
#include "platform/Archive.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

using namespace prices_test;

namespace {

class PriceReadLinkedFolder : public PriceStoreTest {
 protected:
  void TearDown() override {
    platform::FolderLockRelease();
    platform::ResetJournalState();
    platform::JournalHomeSet("");
    PriceStoreTest::TearDown();
  }
  velmora_test::TempDir otherDisk;
};

TEST_F(PriceReadLinkedFolder, ReadsTheDayFilesOfAPriceFolderLinkedToAnotherDisk) {
  // made-up stocks over several thousands; 9997 ends a complete day file
  WriteList({{1001, 1, "日経平均"}, {1003, 2, "米ドル/円"}, {1301, 3, "潮見水産"}, {1332, 4, "白浜食品"},
             {2963, 1, "丘陵物産"}, {6771, 1, "光陽電機"}, {7233, 1, "東和自動車"}, {8047, 1, "青嶺精機"},
             {9461, 1, "ベルモ通信"}, {9997, 2, "若葉ストア"}});
  WriteHeader(Day(2023, 12, 13), 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 15), 18, 0);
  // 2023-12-14 as a day file, 2023-12-15 as a day archive
  WriteDayFile(Day(2023, 12, 14), {"20231214,1001,,日経平均,指数,3280000,3300000,3270000,3290000,1500000000",
                                   "20231214,1003,,米ドル/円,為替,14300,14320,14200,14250,0",
                                   "20231214,1301,,潮見水産,東証Ｐ,4050,4110,4040,4100,52000",
                                   "20231214,1332,,白浜食品,東証Ｐ,800,810,795,805,2000000",
                                   "20231214,2963,,丘陵物産,東証Ｐ,3640,3660,3630,3650,5000000",
                                   "20231214,6771,,光陽電機,東証Ｐ,13300,13420,13280,13400,6000000",
                                   "20231214,7233,,東和自動車,東証Ｐ,2660,2690,2650,2680,28000000",
                                   "20231214,8047,,青嶺精機,東証Ｐ,51000,52000,50800,51800,1600000",
                                   "20231214,9461,,ベルモ通信,東証Ｐ,171.5,172.9,171.0,172.3,120000000",
                                   "20231214,9997,,若葉ストア,東証Ｐ,640,644,636,641,90000"});
  velmora_test::TempDir packing;
  ASSERT_TRUE(platform::WriteTextLines(packing / "Y231215.csv",
                                       {"20231215,1001,,日経平均,指数,3293480,3318310,3279410,3297050,1621000000",
                                        "20231215,1003,,米ドル/円,為替,14212,14258,14131,14205,0",
                                        "20231215,1301,,潮見水産,東証Ｐ,4105,4140,4080,4125,23400",
                                        "20231215,1332,,白浜食品,東証Ｐ,803,812,798,808,2214600",
                                        "20231215,2963,,丘陵物産,東証Ｐ,3651,3680,3640,3672,5230000",
                                        "20231215,6771,,光陽電機,東証Ｐ,13395,13540,13310,13470,6120500",
                                        "20231215,7233,,東和自動車,東証Ｐ,2675,2703,2664,2698,28456100",
                                        "20231215,8047,,青嶺精機,東証Ｐ,25900,26640,25750,26460,3201100,2000",
                                        "20231215,9461,,ベルモ通信,東証Ｐ,172.3,173.9,171.5,173.1,123456700",
                                        "20231215,9997,,若葉ストア,東証Ｐ,641,645,637,642,90100"}));
  const platform::LzhResult packed =
      platform::LzhPack(df + "株価/Y231215.lzh", {{packing / "Y231215.csv", "Y231215.csv"}});
  ASSERT_TRUE(packed.ok) << packed.error;

  // 株価/ moved to the other disk, a link left in its place; then the start
  const std::string moved = otherDisk / "株価";
  std::filesystem::rename(df + "株価", moved);
  std::filesystem::create_directory_symlink(moved, df + "株価");
  ASSERT_TRUE(platform::FolderLockTake(dir.path()));
  platform::JournalHomeSet(dir.path());

  EXPECT_TRUE(KabukaShutokuPrepare().Ok());
  const platform::Status read = HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0);
  EXPECT_TRUE(read) << read.Text();
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 15));
  EXPECT_EQ(Bar(1, 1301, 3, 501).Close, 4100);
  EXPECT_EQ(Bar(1, 1301, 3, 502).Close, 4125);
  // the files read are kept in the data folder, none is left on the other disk
  EXPECT_TRUE(platform::FileExists(df + "株価解凍/Ｙ23/Y231214.csv"));
  EXPECT_TRUE(platform::FileExists(df + "株価解凍/Ｙ23/Y231215.csv"));
  EXPECT_TRUE(platform::FileExists(df + "株価待避/ＬＺＨＹ23/Y231215.lzh"));
  EXPECT_EQ(std::vector<std::string>{}, velmora_test::FilesUnder(moved));
  EXPECT_TRUE(std::filesystem::is_symlink(df + "株価"));
}

}  // namespace
