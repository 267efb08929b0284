// A data folder copied or moved keeps its own books: a trade entered in the
// copy lands in the copy's book, never in the folder it was copied from, and
// a moved folder finds its book where it now lies.
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include <filesystem>

#include "BookFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/ui/KityoForm.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

using namespace book_test;
using velmora_test::ScriptedDialogs;

namespace {

namespace fs = std::filesystem;

class BookFolderCopy : public ::testing::Test {
 protected:
  velmora_test::TempDir root;
  const std::string original = root / "株データ";

  void SetUp() override {
    platform::SetFixedClock(45300);
    // the original folder as the program leaves it: settings saved after
    // the book was opened and one trade stored in it
    StartOn(original, /*fresh=*/true);
    ASSERT_TRUE(TamaLoad());
    Book({{.pstn = 1, .code = 6771, .date = EncodeDay(2015, 5, 1), .kabuka = 100000, .kabusu = 100}});
    ASSERT_TRUE(BookSave());
    ASSERT_TRUE(TeisuSave(TeisuFilePath));
    app::ResetAllState();
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetClock(nullptr);
  }

  // A run on `folder`: the state of a fresh start, its settings read.
  void StartOn(const std::string& folder, bool fresh = false) {
    app::ResetAllState();
    platform::SetFixedClock(45300);
    SetDataFolder(folder);
    if (fresh) {
      ASSERT_TRUE(platform::ForceDirectories(folder));
      TeisuDefaultSet();
    } else {
      ASSERT_TRUE(TeisuLoad(TeisuFilePath));
    }
    CurAccountNo = 1;
    MeigaraCount = 1;
    MeigaraList[1] = MeigaraRecordType{};
    MeigaraList[1].Code = 7233;
    MeigaraList[1].Name.Set("ミナト自動車");
    MeigaraList[1].Tani = 100;
    MeigaraList[1].Torihiki = 1 | 2;
    nav::Register(nav::TamaGridDisp, [] {});
    RegisterKityoWindows();
  }

  // A purchase of 7233 entered through the entry window, as the book's F9 opens it.
  void EnterTrade() {
    TamaCurLine = TamaRecCount + 1;
    TamaRecClear(TamaRecCount + 1);
    TamaRecClear(TamaRecCount + 2);
    ASSERT_TRUE(nav::Call(nav::KityoDisp));
    ASSERT_TRUE(KityoForm);
    {
      ScriptedDialogs dialogs;
      dialogs.Input("7233").Input("2500").Input("100").Input("300");
      QTest::mouseClick(KityoForm->CodeEdit, Qt::LeftButton);
      KityoForm->DateTimePicker1->setDate(QDate(2015, 6, 1));
      emit KityoForm->DateTimePicker1->editingFinished();
      QTest::mouseClick(KityoForm->KabukaEdit, Qt::LeftButton);
      QTest::mouseClick(KityoForm->VolEdit, Qt::LeftButton);
      QTest::mouseClick(KityoForm->FeeEdit, Qt::LeftButton);
    }
    QTest::keyClick(KityoForm->KabukaEdit, Qt::Key_Return);
    delete KityoForm.data();
  }

  static std::string Main(const std::string& folder) { return folder + "/玉帳記録/玉帳List.TAM"; }
  static uint16_t Count(const std::string& book) {
    TamaHeaderRecordType h{};
    EXPECT_TRUE(TamaHeaderRead(book, h)) << book;
    return h.Count;
  }
};

TEST_F(BookFolderCopy, ATradeEnteredInACopyStaysInTheCopy) {
  const std::string copy = root / "株データ複写";
  fs::copy(original, copy, fs::copy_options::recursive);
  const std::string before = ReadAll(Main(original));

  StartOn(copy);
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(Main(copy), TamaFilePath);
  ASSERT_EQ(1, TamaRecCount);
  EnterTrade();

  EXPECT_TRUE(before == ReadAll(Main(original)));  // the original's book is untouched
  EXPECT_EQ(2, Count(Main(copy)));
  // and so it stays after the copy's settings are saved and read again
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  StartOn(copy);
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(Main(copy), TamaFilePath);
  EXPECT_EQ(2, TamaRecCount);
}

TEST_F(BookFolderCopy, AMovedFolderFindsItsBookWhereItNowLies) {
  const std::string moved = root / "移動先";
  fs::rename(original, moved);

  StartOn(moved);
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(Main(moved), TamaFilePath);
  ASSERT_EQ(1, TamaRecCount);  // the book moved with its folder
  EnterTrade();

  EXPECT_EQ(2, Count(Main(moved)));
  EXPECT_FALSE(fs::exists(original));  // nothing made where the folder was
}

}  // namespace
