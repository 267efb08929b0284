// The price read on a data folder whose 株価/ the user moved to another disk
// and linked back (a symbolic link at its name): the data folder held as the
// program holds it, the read takes the day file and the day archive there,
// stores the days, and keeps the files read where a read keeps them.
#include <gtest/gtest.h>

#include <filesystem>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PriceFixture.h"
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
  WriteList({{1001, 1, "日経平均"}, {1003, 2, "米ドル/円"}, {1301, 3, "極洋"}, {1332, 4, "ニッスイ"},
             {2914, 1, "ＪＴ"}, {6758, 1, "ソニーＧ"}, {7203, 1, "トヨタ"}, {8035, 1, "東エレク"},
             {9432, 1, "ＮＴＴ"}, {9997, 2, "ベルーナ"}});
  WriteHeader(Day(2023, 12, 13), 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 15), 18, 0);
  // 2023-12-14 as a day file, 2023-12-15 as a day archive
  WriteDayFile(Day(2023, 12, 14), {"20231214,1001,,日経平均,指数,3280000,3300000,3270000,3290000,1500000000",
                                   "20231214,1003,,米ドル/円,為替,14300,14320,14200,14250,0",
                                   "20231214,1301,,極洋,東証Ｐ,4050,4110,4040,4100,52000",
                                   "20231214,1332,,ニッスイ,東証Ｐ,800,810,795,805,2000000",
                                   "20231214,2914,,ＪＴ,東証Ｐ,3640,3660,3630,3650,5000000",
                                   "20231214,6758,,ソニーＧ,東証Ｐ,13300,13420,13280,13400,6000000",
                                   "20231214,7203,,トヨタ,東証Ｐ,2660,2690,2650,2680,28000000",
                                   "20231214,8035,,東エレク,東証Ｐ,51000,52000,50800,51800,1600000",
                                   "20231214,9432,,ＮＴＴ,東証Ｐ,171.5,172.9,171.0,172.3,120000000",
                                   "20231214,9997,,ベルーナ,東証Ｐ,640,644,636,641,90000"});
  std::string archive;
  ASSERT_TRUE(platform::ReadWholeFile(velmora_test::FixturePath("lzh/Y231215-lh5-h2.lzh"), archive));
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価/Y231215.lzh", archive));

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
