// An entry typed in 記帳 and not stored, 記帳 then opened again over it,
// then F2Dir設定. X is the demo folder the program started on (held, as the
// program entry holds it), Y a copy. The chart shows X's first stock; 玉帳,
// 新規, and in 記帳 its code, 500 and 100 typed; then the book window opens
// 記帳 again (its 鞘玉帳 draws the pair book and 記帳 with it, or 新規 once
// more); then the settings window's F2Dir設定 picks a file of Y. The entry
// is stored into X's book, the book of the folder it was typed in, and Y's
// book is not touched. Both books are read back from the disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "ChartDrive.h"
#include "DemoStart.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TwoDemoFolders.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaState.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartDrawState.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "platform/FolderLock.h"
#include "settings/ui/TeisuSet.h"
#include "store/ListIO.h"

namespace {

using velmora_test::Told;
using velmora_test::ReleaseOn;

using velmora_test::ChartItem;
using velmora_test::DiskBytes;
using velmora_test::Flush;
using velmora_test::StockAt;

// The entries of a book file (after its header record).
std::vector<TamaRecordType> Entries(const std::string& bytes) {
  std::vector<TamaRecordType> out;
  if (bytes.size() < TamaRecordSize) return out;
  TamaHeaderRecordType h;
  std::memcpy(&h, bytes.data(), sizeof h);
  for (size_t k = 1; k <= h.Count && (k + 1) * TamaRecordSize <= bytes.size(); ++k) {
    TamaRecordType r;
    std::memcpy(&r, bytes.data() + k * TamaRecordSize, sizeof r);
    out.push_back(r);
  }
  return out;
}

// What opens 記帳 again between the typing and F2Dir設定.
struct Again {
  const char* what;
  std::function<void()> open;
};

const Again kAgain[] = {
    {"nothing", [] {}},
    {"the book window's 鞘玉帳", [] { QTest::mouseClick(TamaForm->ButtonSayaTama, Qt::LeftButton); }},
    {"鞘玉帳 twice (the stock book again)",
     [] {
       QTest::mouseClick(TamaForm->ButtonSayaTama, Qt::LeftButton);
       Flush();
       QTest::mouseClick(TamaForm->ButtonSayaTama, Qt::LeftButton);
     }},
    {"新規 again", [] { TamaForm->AddLineClick(); }},
};

class BookEntryFolderChange : public ::testing::TestWithParam<int>, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }

};

TEST_P(BookEntryFolderChange, TheEntryTypedIsStoredIntoTheFolderLeft) {
  const Again& again = kAgain[GetParam()];
  SCOPED_TRACE(again.what);
  AppMode = 0;
  VelmoraForm->MenuChartDirectClick();
  Flush();
  ASSERT_TRUE(DremaltForm);
  ASSERT_TRUE(MeigaraListLoad().Ok());
  CurMeigaraIndex = StockAt(1);
  PrevMeigaraCode = 0;
  ChartDisp();
  Flush();
  const int32_t code = BarArray.Owner.Code;
  ChartItem("TamaCho");
  ASSERT_TRUE(TamaForm) << Told(dialogs_);
  TamaForm->AddLineClick();
  Flush();
  ASSERT_TRUE(KityoForm && KityoForm->isVisible()) << "新規 opened no 記帳";
  const std::string book = TamaFilePath;
  ASSERT_EQ(0u, book.rfind(x_, 0)) << book;
  const std::string yBook = y_ + book.substr(x_.size());
  const std::string before = DiskBytes(book), yBefore = DiskBytes(yBook);
  dialogs_.Input(std::to_string(code)).Input("500").Input("100");
  ReleaseOn(KityoForm->CodeEdit);
  ReleaseOn(KityoForm->KabukaEdit);
  ReleaseOn(KityoForm->VolEdit);
  ASSERT_EQ(std::to_string(code), KityoForm->CodeEdit->text().toStdString());

  again.open();
  Flush();
  ASSERT_TRUE(KityoForm && KityoForm->isVisible());
  EXPECT_EQ(std::to_string(code), KityoForm->CodeEdit->text().toStdString()) << "opening 記帳 again lost the typing";
  EXPECT_EQ(before, DiskBytes(book)) << "opening 記帳 again stored the entry";

  ASSERT_TRUE(SwitchTo(y_)) << Told(dialogs_);

  const std::vector<TamaRecordType> was = Entries(before), now = Entries(DiskBytes(book));
  ASSERT_EQ(was.size() + 1, now.size()) << "the entry typed is not in the book of the folder left" << Told(dialogs_);
  const TamaRecordType& added = now.back();
  EXPECT_EQ(code, added.Code);
  EXPECT_EQ(50000, added.Kabuka);
  EXPECT_EQ(100, added.Kabusu);
  EXPECT_EQ(yBefore, DiskBytes(yBook)) << "the entry went into the new folder";
}

INSTANTIATE_TEST_SUITE_P(Openers, BookEntryFolderChange, ::testing::Range(0, int(std::size(kAgain))));

}  // namespace
