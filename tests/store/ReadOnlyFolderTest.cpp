// A data folder that cannot be written (a read-only medium, a folder of
// another user): the stores still read it, and a write says that the folder
// cannot be written.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "FileHelpers.h"
#include "StoreFixture.h"
#include "StockSubject.h"

namespace {

namespace fs = std::filesystem;

// What the run as a user without write access found, one bit each.
enum : int {
  kListRead = 1,
  kStockDataRead = 2,
  kFreeLinesRead = 4,
  kPairListRead = 8,
  kListSaveRefused = 16,
  kNewFileRefused = 32,
  kAll = 63,
};

int ReadOnlyRun(int32_t code) {
  int found = 0;
  if (MeigaraListLoad() && MeigaraCount == 2 && MeigaraList[2].Code == code) found |= kListRead;
  if (MeigaraDataLoad(code) && MeigaraData.Code == code && MeigaraData.Gakumen == 50) found |= kStockDataRead;
  if (FreeLineLoad(code) && FreeLineTable[1].DrawDate == 0) found |= kFreeLinesRead;
  if (SayaListLoad() && SayaListCount == 0) found |= kPairListRead;
  const platform::Status save = MeigaraListSave(store::WholeListSubject(MeigaraListPath()));
  if (!save && save.Message() == "フォルダーに書き込めません。") found |= kListSaveRefused;
  const platform::Status create = FormPositionSave("株価", 400, 500, 10, 20);
  if (!create && create.Message() == "フォルダーに書き込めません。") found |= kNewFileRefused;
  return found;
}

TEST_F(StoreTest, ReadOnlyDataFolderIsReadAndWritesSayTheFolderCannotBeWritten) {
  // The files as a normal run leaves them.
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1301;
  MeigaraList[2] = MeigaraRecordType{};
  MeigaraList[2].Code = 7203;
  MeigaraList[3] = MeigaraRecordType{};
  MeigaraList[3].Code = 9999;
  MeigaraCount = 2;
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  MeigaraData = MeigaraDataRecordType{};
  MeigaraData.Code = 7203;
  MeigaraData.Gakumen = 50;
  ASSERT_TRUE(MeigaraDataSave(velmora_test::StockSubject(7203)));
  app::Renew(ListState);

  // Nothing in the folder may be written by the user who runs the program.
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    fs::permissions(e.path(), e.is_directory() ? fs::perms(0555) : fs::perms(0444));
  fs::permissions(dir.path(), fs::perms(0555));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The administrator writes anywhere: the run goes on as an ordinary user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(ReadOnlyRun(7203));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::permissions(dir.path(), fs::perms(0755));
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kAll);
  // Nothing was made or left behind.
  EXPECT_FALSE(platform::FileExists(dir / "FormPostn.Dat"));
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*~").empty());
}

}  // namespace
