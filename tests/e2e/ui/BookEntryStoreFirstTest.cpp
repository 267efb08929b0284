// 記帳 holding typing not stored, on the commands that store it first: a change
// of data folder (F2Dir設定) whose one transaction cannot be committed, and
// F5, F6 and F2Dir設定 on an entry Enter would refuse. X is the demo folder
// the program started on (held), Y a copy; the chart shows X's first stock,
// 玉帳, 新規, and 記帳 is typed into. X's book is read back from the disk.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <cstring>
#include <map>
#include <string>

#include "ChartDrive.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TwoDemoFolders.h"
#include "app/AppState.h"
#include "book/Kityo.h"
#include "book/TamaState.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartDrawState.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "platform/Journal.h"
#include "store/ListIO.h"

namespace {

using velmora_test::Told;
using velmora_test::ReleaseOn;

using velmora_test::ChartItem;
using velmora_test::DiskBytes;
using velmora_test::Flush;
using velmora_test::StockAt;

// A key typed to the open pop-up, else to the window.
void Type(const QPointer<QWidget>& window, Qt::Key key) {
  // The target is looked up anew for the press and for the release, because the press can close
  // the pop-up: Return on an open list goes down to the list, and its release then goes to the
  // window. A window deleted in between makes the QPointer null, and the release is not sent.
  auto target = [&]() -> QWindow* {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
    return window ? window->windowHandle() : nullptr;
  };
  if (QWindow* to = target()) QTest::keyPress(to, key);
  if (QWindow* to = target()) QTest::keyRelease(to, key);
  Flush();
}

// The entries of a book file by id.
std::map<int32_t, TamaRecordType> EntriesById(const std::string& bytes) {
  std::map<int32_t, TamaRecordType> out;
  // Bytes too short for a header record, as of a book file that is missing or empty, give an empty
  // map.
  if (bytes.size() < TamaRecordSize) return out;
  TamaHeaderRecordType h;
  std::memcpy(&h, bytes.data(), sizeof h);
  // Record 0 is the header, so entry k fills the bytes from k to k + 1 record sizes. Both bounds
  // are needed: with a Count of 3 and bytes for only three records, k = 3 would need a fourth, and
  // the loop ends after two entries.
  for (size_t k = 1; k <= h.Count && (k + 1) * TamaRecordSize <= bytes.size(); ++k) {
    TamaRecordType r;
    std::memcpy(&r, bytes.data() + k * TamaRecordSize, sizeof r);
    // Records with the same id fall together and the later one stays, so the size of the map
    // counts different ids.
    out[r.Pstn] = r;
  }
  return out;
}

// The steps shared by the three fixtures below. It is no Google Test fixture itself, so that each
// of them can join it to a plain or a parameterized test class and forward SetUp and TearDown to
// Enter and Leave.
class BookEntryStoreFirst : public velmora_test::TwoDemoFolders {
 public:
  void Enter() { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void Leave() {
    // The journal setting belongs to the whole process, so it is put back to -1 before the folders
    // are left, however the test ended.
    platform::FailNextJournalWriteAfter(-1);
    // A test that stopped at a failed assertion may have left the name list open.
    if (QWidget* p = QApplication::activePopupWidget()) p->close();
    FoldersLeave();
  }
  // The chart on X's first stock, 玉帳, 新規: 記帳 open on a new entry.
  void NewEntry() {
    AppMode = 0;
    VelmoraForm->MenuChartDirectClick();
    Flush();
    ASSERT_TRUE(DremaltForm);
    // StockAt searches the list in hand, so the list is loaded first.
    ASSERT_TRUE(MeigaraListLoad().Ok());
    CurMeigaraIndex = StockAt(1);
    PrevMeigaraCode = 0;
    ChartDisp();
    Flush();
    // Taken from the bars drawn, not from the list position, so it is the code of the stock the
    // chart really shows.
    code_ = BarArray.Owner.Code;
    ChartItem("TamaCho");
    ASSERT_TRUE(TamaForm) << Told(dialogs_);
    TamaForm->AddLineClick();
    Flush();
    ASSERT_TRUE(KityoForm && KityoForm->isVisible()) << "新規 opened no 記帳";
    book_ = TamaFilePath;
    // The book's path must begin with x_, as the next line cuts that many characters off and puts
    // y_ in their place to name the same book in the copy.
    ASSERT_EQ(0u, book_.rfind(x_, 0)) << book_;
    yBook_ = y_ + book_.substr(x_.size());
  }
  // Filled by NewEntry; 0 and empty until it has run.
  int32_t code_ = 0;
  std::string book_, yBook_;
};

class BookEntryEscAfterRefusal : public BookEntryStoreFirst, public ::testing::Test {
 public:
  void SetUp() override { Enter(); }
  void TearDown() override { Leave(); }
};

// --- a change refused at its commit, asked again ------------------------------------------

class BookEntryRefusedCommit : public BookEntryStoreFirst, public ::testing::TestWithParam<bool> {
 public:
  void SetUp() override { Enter(); }
  void TearDown() override { Leave(); }
};

TEST_P(BookEntryRefusedCommit, TheEntryTypedIsInTheFolderLeftOnceAfterTheChangeAskedAgain) {
  const bool failFirst = GetParam();
  ASSERT_NO_FATAL_FAILURE(NewEntry());
  // The answers are queued in the order the three fields are released on below: code, price,
  // quantity.
  dialogs_.Input(std::to_string(code_)).Input("500").Input("100");
  ReleaseOn(KityoForm->CodeEdit);
  ReleaseOn(KityoForm->KabukaEdit);
  ReleaseOn(KityoForm->VolEdit);
  ASSERT_EQ(std::to_string(code_), KityoForm->CodeEdit->text().toStdString());
  // Read after the typing, so the comparisons below show only what the folder changes wrote.
  const std::string before = DiskBytes(book_), yBefore = DiskBytes(yBook_);

  std::string toldFirst = " (not asked)";
  if (failFirst) {
    // the change's commit cannot write its journal (a full disk): refused
    platform::FailNextJournalWriteAfter(0);
    // The result is kept and not asserted at once: a failed assertion would leave the test with
    // the journal failure still set.
    const bool first = SwitchTo(y_);
    toldFirst = Told(dialogs_);
    platform::FailNextJournalWriteAfter(-1);
    ASSERT_FALSE(first) << "the change was not refused" << toldFirst;
    // Compared inside EXPECT_TRUE, which keeps the raw bytes of the book out of the failure
    // message.
    EXPECT_TRUE(before == DiskBytes(book_)) << "the refused change wrote" << toldFirst;
    ASSERT_TRUE(KityoForm && KityoForm->isVisible()) << "記帳 closed by the refused change";
    EXPECT_TRUE(KityoForm->Holds()) << "the typing counts as stored though nothing was written";
  }
  // The retry after the refusal or, without a failure, the only change asked for.
  const bool second = SwitchTo(y_);
  ASSERT_TRUE(second) << "the change was refused" << Told(dialogs_);
  const auto was = EntriesById(before), now = EntriesById(DiskBytes(book_));
  ASSERT_EQ(was.size() + 1, now.size()) << "the entry typed is not in the folder left exactly once\n first:"
                                        << toldFirst << "\n second:" << Told(dialogs_);
  // The size check above lets one new id through; the entry under it is the one typed.
  for (const auto& [id, r] : now)
    if (!was.count(id)) {
      EXPECT_EQ(code_, r.Code);
      // The price is kept in hundredths: 500 typed reads back as 50000, while the quantity stays
      // 100.
      EXPECT_EQ(50000, r.Kabuka);
      EXPECT_EQ(100, r.Kabusu);
    }
  EXPECT_TRUE(yBefore == DiskBytes(yBook_)) << "the entry went into the new folder";
}

// Esc after the refused change: the entry goes from the book in memory and
// from the book window's rows, and the disk holds nothing of it.
TEST_F(BookEntryEscAfterRefusal, EscAfterARefusedChangeLeavesTheBookAsOnDisk) {
  ASSERT_NO_FATAL_FAILURE(NewEntry());
  dialogs_.Input(std::to_string(code_)).Input("500").Input("100");
  ReleaseOn(KityoForm->CodeEdit);
  ReleaseOn(KityoForm->KabukaEdit);
  ReleaseOn(KityoForm->VolEdit);
  const std::string before = DiskBytes(book_);
  platform::FailNextJournalWriteAfter(0);
  const bool first = SwitchTo(y_);
  platform::FailNextJournalWriteAfter(-1);
  ASSERT_FALSE(first) << Told(dialogs_);
  ASSERT_TRUE(KityoForm);
  // The id is read before Esc, while the entry window still works on the entry.
  const std::string id = std::to_string(KityoWork().Pstn);
  KityoForm->Esc1Click();
  Flush();
  EXPECT_TRUE(before == DiskBytes(book_));
  // The count in memory must match the entries on the disk, or the refused entry is still in the
  // book.
  EXPECT_EQ(EntriesById(before).size(), size_t(TamaRecCount));
  for (int r = 1; r < TamaGrid.RowCount(); ++r) {
    std::string cell = TamaGrid.Cell(tamacol::Pstn, r);
    // Blanks are cut from both ends, so "  12 " compares as "12". An all-blank cell becomes empty,
    // as erasing up to npos takes the whole string.
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    EXPECT_NE(id, cell) << "row " << r << " still shows the entry that was not stored";
  }
}

INSTANTIATE_TEST_SUITE_P(Commit, BookEntryRefusedCommit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "FirstCommitFails" : "NoFailure");
                         });

// --- a withdrawal picked from the 名称 list, no amount typed ------------------------------

enum class NameStep { F6, F5, FolderChange };
struct NameRow {
  const char* name;
  NameStep step;
  const char* amount;  // typed after the pick (nullptr: nothing)
};

class BookEntryNamePicked : public BookEntryStoreFirst, public ::testing::TestWithParam<NameRow> {
 public:
  void SetUp() override { Enter(); }
  void TearDown() override { Leave(); }
};

TEST_P(BookEntryNamePicked, OnlyAWholeEntryIsStoredFirstAndTheUserIsTold) {
  const NameRow row = GetParam();
  ASSERT_NO_FATAL_FAILURE(NewEntry());
  // Follows this one window and becomes null if a step deletes it, which the last checks rely on.
  QPointer<TKityoForm> entry = KityoForm.data();
  const std::string before = DiskBytes(book_), yBefore = DiskBytes(yBook_);

  // the 名称 arrow; ↓ ↓ Return on the list
  QComboBox* names = entry->ConameEdit;
  names->setFocus();
  // Six pixels in from the right edge, at half height, to hit the arrow.
  QTest::mouseClick(names, Qt::LeftButton, Qt::NoModifier, QPoint(names->width() - 6, names->height() / 2));
  Flush();
  ASSERT_TRUE(QApplication::activePopupWidget()) << "the name list did not open";
  for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) Type(QPointer<QWidget>(entry.data()), k);
  ASSERT_TRUE(entry);
  ASSERT_EQ("元金引出", names->currentText().toStdString());
  ASSERT_EQ("101", entry->CodeEdit->text().toStdString());
  ASSERT_TRUE(before == DiskBytes(book_)) << "the pick itself stored the entry";
  if (row.amount) {
    dialogs_.Input(row.amount);
    ReleaseOn(entry->KabukaEdit);
  }
  // Cleared so that the dialogs looked at below come from the step and not from the typing.
  dialogs_.Clear();

  bool changed = false;
  switch (row.step) {
    case NameStep::F6: entry->ExTamaClick(); break;
    case NameStep::F5: entry->NextTamaClick(); break;
    case NameStep::FolderChange: changed = SwitchTo(y_); break;
  }
  Flush();
  const std::string told = Told(dialogs_);
  const auto was = EntriesById(before), now = EntriesById(DiskBytes(book_));
  // A row with an amount must be stored and reported; the checks after this block are for the
  // refused entries only.
  if (row.amount) {
    ASSERT_EQ(was.size() + 1, now.size()) << "the whole entry was not stored first" << told;
    for (const auto& [id, r] : now)
      if (!was.count(id)) {
        EXPECT_EQ(101, r.Code);
        // Unlike a stock's price, the amount of this entry is kept as typed: 5000 stays 5000.
        EXPECT_EQ(5000, r.Kabuka);
      }
    EXPECT_TRUE(dialogs_.Saw("記帳しました")) << "stored without a word:" << told;
    return;
  }
  EXPECT_TRUE(before == DiskBytes(book_)) << "an entry Enter refuses was stored" << told;
  EXPECT_TRUE(dialogs_.Saw("金額が 0 です")) << "nothing said of why it was not stored:" << told;
  if (row.step == NameStep::FolderChange) {
    EXPECT_FALSE(changed) << "the folder changed over typing that could not be stored" << told;
    EXPECT_TRUE(dialogs_.Saw("記帳")) << told;
    EXPECT_TRUE(yBefore == DiskBytes(yBook_));
  } else {
    // asked: the scripted answer No stays on the typing
    bool asked = false;
    // F5 and F6 must put a yes/no question before they drop the typing; the folder change is
    // checked by its refusal instead.
    for (const auto& s : dialogs_.Shown()) asked = asked || s.kind == "yesno";
    EXPECT_TRUE(asked) << told;
  }
  ASSERT_TRUE(entry && entry->isVisible());
  EXPECT_EQ("101", entry->CodeEdit->text().toStdString()) << "the typing is gone";
}

// The order is tied to the names in NameRowName, which are picked by index: a row added here needs
// its name at the same place there.
const NameRow kNameRows[] = {
    {"name only, F6", NameStep::F6, nullptr},
    {"name only, F5", NameStep::F5, nullptr},
    {"name only, F2Dir設定", NameStep::FolderChange, nullptr},
    {"name and 5000, F6", NameStep::F6, "5000"},
};

std::string NameRowName(const ::testing::TestParamInfo<NameRow>& i) {
  static const char* const names[] = {"NameOnly_F6", "NameOnly_F5", "NameOnly_FolderChange", "WithAmount_F6"};
  return names[i.index];
}

INSTANTIATE_TEST_SUITE_P(Steps, BookEntryNamePicked, ::testing::ValuesIn(kNameRows), NameRowName);

}  // namespace
