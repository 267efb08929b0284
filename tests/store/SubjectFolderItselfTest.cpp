// A window's subject names the data folder it was filled in as that folder
// itself, not by its name: the data folder renamed while this program holds
// it (a backup restored under the old name, a sync tool), a stock's save
// through a subject filled before is never written into whatever has the
// old name now, and the refusal says where the folder held is now. Files
// are read back from the disk.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "FileHelpers.h"
#include "StoreFixture.h"
#include "platform/FolderLock.h"
#include "store/WriteSubject.h"

namespace {

namespace fs = std::filesystem;

class SubjectFolderItself : public StoreTest {
 protected:
  void TearDown() override {
    platform::FolderLockRelease();
    StoreTest::TearDown();
  }
  // The stock data of 7203 saved as a window filled for it saves it.
  static platform::Status SaveStock(const store::WriteSubject& s, uint8_t fill) {
    std::memset(static_cast<void*>(&MeigaraData), fill, sizeof MeigaraData);
    MeigaraData.Code = 7203;
    return MeigaraDataSave(s);
  }
};

TEST_F(SubjectFolderItself, ASaveThroughASubjectFilledBeforeTheFolderMovedIsRefusedWhereverTheOldNameLeads) {
  const std::string root = dir.path(), moved = root + ".moved";
  ASSERT_TRUE(platform::FolderLockTake(root));
  store::SubjectHolder shown;
  shown.FillStock(7203);
  ASSERT_TRUE(SaveStock(shown.Subject(), 0x11));
  const std::string saved = velmora_test::DiskBytes(MeigaraDataPath());

  // renamed, and a folder of the old name put in its place (a backup restored)
  fs::rename(root, moved);
  fs::create_directories(root);
  const std::string backup = root + "/" + fs::path(MeigaraDataPath()).filename().string();
  {
    FILE* f = std::fopen(backup.c_str(), "wb");  // as the user's copy writes it
    ASSERT_TRUE(f);
    std::fputs("the backup's own bytes", f);
    std::fclose(f);
  }
  for (const auto& [what, st] :
       {std::pair<const char*, platform::Status>{"the subject's folder", store::SubjectFolderCheck(shown.Subject())},
        {"the folder records were read from", store::HeldFolderCheck(DataFolder)},
        {"the stock's save", SaveStock(shown.Subject(), 0x22)}}) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find(platform::FolderPathKey(moved)), std::string::npos) << st.Text();
  }
  EXPECT_EQ("the backup's own bytes", velmora_test::DiskBytes(backup));
  EXPECT_EQ(saved, velmora_test::DiskBytes(moved + "/" + fs::path(backup).filename().string()));
  // a window filled now, from the folder of the old name, is refused too:
  // it is not the folder held
  store::SubjectHolder after;
  after.FillStock(7203);
  EXPECT_FALSE(SaveStock(after.Subject(), 0x33));
  EXPECT_EQ("the backup's own bytes", velmora_test::DiskBytes(backup));

  // the backup moved away and the folder back under its name: written again
  fs::remove_all(root);
  fs::rename(moved, root);
  const platform::Status again = SaveStock(shown.Subject(), 0x44);
  EXPECT_TRUE(again) << again.Text();
  EXPECT_NE(saved, velmora_test::DiskBytes(MeigaraDataPath()));
}

// The data folder named another way (a link to it) is the same folder: a
// subject filled by one name writes through the other.
TEST_F(SubjectFolderItself, TheSameFolderByAnotherNameIsTheSameSubjectFolder) {
  const std::string root = dir.path(), link = root + ".link";
  fs::create_directory_symlink(root, link);
  ASSERT_TRUE(platform::FolderLockTake(root));
  store::SubjectHolder shown;
  shown.FillStock(7203);
  SetDataFolder(link);
  const platform::Status st = SaveStock(shown.Subject(), 0x55);
  EXPECT_TRUE(st) << st.Text();
  fs::remove(link);
}

}  // namespace
