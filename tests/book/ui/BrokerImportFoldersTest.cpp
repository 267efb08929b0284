// The broker CSV import from the book window and the folders around it: a
// CSV chosen in another program's data folder, and a save broken off by the
// end of the process, as the next start finds it.
#include <gtest/gtest.h>

#include "FileHelpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>

#include "WindowsRelease.h"
#include "../BookFixture.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/TamaStore.h"
#include "book/ui/DataKakuninForm.h"
#include "book/ui/TamaForm.h"
#include "frame/ui/Velmora.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;

namespace {

using velmora_test::DiskBytes;

class BrokerImportFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    platform::ResetJournalState();
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetDataFolder(dir_.path());
    // the program holds its data folder, as from its start
    ASSERT_TRUE(platform::FolderLockTake(dir_.path()));
    platform::SetFixedClock(EncodeDay(2024, 7, 1), 20, 0);
    RegisterFrameWindows();
    RegisterBookWindows();
    CurAccountNo = 1;
    dialogs_.AllowUnexpected(true);
    TamaChoOpen();
    ASSERT_TRUE(TamaForm);
    dialogs_.Clear();
    dialogs_.AllowUnexpected(false);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
    platform::FolderLockRelease();
    platform::ResetJournalState();
    app::ResetAllState();
  }
  std::string Csv(const std::string& folder) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(velmora_test::FixturePath("book/broker_trades.csv"), bytes));
    const std::string path = folder + "/trades.csv";
    EXPECT_TRUE(platform::WriteWholeFile(path, bytes));
    return path;
  }
  void Import() {
    QAction* a = TamaForm->findChild<QAction*>("BrokerTradeRead");
    ASSERT_TRUE(a);
    a->trigger();
    QApplication::processEvents();
  }
  void FiveEntries() {
    Book({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 3, 25), .kabuka = 2000000, .name = "元金入金"},
          {.pstn = 2, .code = 1305, .kind = 0, .date = EncodeDay(2024, 4, 2), .kabuka = 10000, .kabusu = 100},
          {.pstn = 3, .code = 1305, .kind = 0, .date = EncodeDay(2024, 4, 3), .kabuka = 10100, .kabusu = 100},
          {.pstn = 4, .code = 100, .date = EncodeDay(2024, 4, 8), .kabuka = 500000, .name = "元金入金"},
          {.pstn = 5, .code = 1305, .kind = 0, .date = EncodeDay(2024, 4, 9), .kabuka = 10200, .kabusu = 100}});
    ASSERT_TRUE(BookSave());
    TamaGridDisp();
  }
  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  QString oldDir_;
};

// The CSV lies in the data folder of another program, which is in the middle
// of a save there (its journal on the disk, its file half written). Reading
// the CSV leaves that save alone: the journal stays, the file keeps the bytes
// the other program is writing.
TEST_F(BrokerImportFolders, ACsvInAnotherProgramsFolderLeavesThatProgramsSaveAlone) {
  velmora_test::TempDir other;
  const std::string theirs = other / "株日_1.DAY";
  ASSERT_TRUE(platform::WriteWholeFile(theirs, std::string(48, 'a')));
  {
    // the other program's save, as this one sees it half way
    platform::RecordFile f(24);
    ASSERT_TRUE(f.Open(theirs));
    platform::Transaction tx;
    ASSERT_TRUE(f.WriteMany(0, std::string(48, 'z').data(), 2));
    platform::FailNextCommitApplyAfter(24, true);
    ASSERT_FALSE(tx.Commit());
  }
  platform::ResetJournalState();  // nothing of it is this program's
  const std::string journal = platform::JournalPathOf(theirs), saving = DiskBytes(theirs);
  ASSERT_TRUE(platform::FileExists(journal));

  FiveEntries();
  const std::string path = Csv(other.path());
  dialogs_.File(path).Yes();
  Import();
  EXPECT_TRUE(dialogs_.Saw("記帳した取引：8 件"));
  EXPECT_EQ(9, TamaRecCount);
  EXPECT_TRUE(platform::FileExists(journal));
  EXPECT_EQ(saving, DiskBytes(theirs));
}

// The process ends inside the import's save (the book half written, the
// journal on the disk). The next start undoes the save from the journal and
// takes the backup of the book with it: the book as it was needs none.
TEST_F(BrokerImportFolders, ASaveBrokenOffByTheEndOfTheProcessLeavesNoBackupAfterTheNextStart) {
  FiveEntries();
  const std::string book = ReadAll(TamaFilePath);
  const std::string taihi = platform::FolderPrefixOf(TamaFilePath) + "退避";
  const std::string path = Csv(dir_.path());
  // Where the break falls depends on the files written before the book: it
  // moves on until the book is left torn, the backup with it.
  int torn = 0;
  for (int64_t after = 300; after <= (1 << 20) && torn < 2; after *= 2) {
    SCOPED_TRACE(after);
    dialogs_.Clear();
    dialogs_.File(path).Yes();
    platform::FailNextCommitApplyAfter(after, true);  // as if the process died there
    Import();
    if (platform::FindFiles(taihi, "*").empty()) {
      platform::ResetJournalState();
      ASSERT_TRUE(platform::JournalRecoverWithSubfolders(DataFolder));
      ASSERT_TRUE(TamaLoad());
      continue;  // broken off before the book: nothing was left
    }
    ++torn;
    // the next start: nothing of the process is left but its files
    platform::ResetJournalState();
    ASSERT_TRUE(platform::JournalRecoverWithSubfolders(DataFolder));
    EXPECT_EQ(book, DiskBytes(TamaFilePath));
    EXPECT_EQ(std::vector<std::string>{}, platform::FindFiles(taihi, "*"));
    EXPECT_TRUE(platform::FileExists(path));
    // the book in memory as the next start loads it
    ASSERT_TRUE(TamaLoad());
    ASSERT_EQ(5, TamaRecCount);
  }
  EXPECT_GT(torn, 0);
}

}  // namespace
