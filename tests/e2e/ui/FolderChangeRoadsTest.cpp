// F2Dir設定 on the ways in which a change of data folder used to lose or
// half-do something. X is the demo folder the program started on (held, as
// the program entry holds it, so the change's lock is exercised); Y a copy
// of it. The chart shows one of X's stocks; Ctrl+T opens the settings
// window, F2Dir設定 picks a file of Y. Files are read back from the disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ChartDrive.h"
#include "DemoStart.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TwoDemoFolders.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartSubject.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "settings/ui/TeisuSet.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "trade/ui/SikakeForm.h"

namespace {

using velmora_test::Told;

using velmora_test::ChartItem;
using velmora_test::ChartKey;
using velmora_test::DiskBytes;
using velmora_test::Flush;
using velmora_test::StockAt;
namespace fs = std::filesystem;

struct Plans {
  int32_t price1 = 0, shares1 = 0, price2 = 0;
};

// The plans of `code` in the stock data file of `folder`.
Plans PlansOnDisk(const std::string& folder, int32_t code) {
  MeigaraDataRecordType r{};
  const std::string bytes = DiskBytes(folder + MeigaraDataFileName);
  const size_t at = size_t(code - 1000) * sizeof r;
  if (at + sizeof r <= bytes.size()) std::memcpy(static_cast<void*>(&r), bytes.data() + at, sizeof r);
  return {r.Shikake1Kabuka, r.Shikake1Kabusu, r.Shikake2Kabuka};
}

// A key as the user types it: into the control that has the keyboard, in
// the active window.
void TypeOnRoad(Qt::Key key) {
  QWidget* w = QApplication::activeWindow();
  ASSERT_TRUE(w) << "no window has the keyboard";
  QWidget* f = QApplication::focusWidget();
  QTest::keyClick(f && f->window() == w ? f : w, key);
  Flush();
}

void Click(QPushButton* b) {
  ASSERT_TRUE(b);
  QTest::mouseClick(b, Qt::LeftButton);
  Flush();
}

class FolderChangeRoads : public ::testing::Test, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }
  // F7 on the stock title, the chart on the list's n-th stock.
  void ChartOn(int n) {
    AppMode = 0;
    VelmoraForm->MenuChartDirectClick();
    Flush();
    ASSERT_TRUE(DremaltForm);
    ASSERT_TRUE(MeigaraListLoad().Ok());
    CurMeigaraIndex = StockAt(n);
    PrevMeigaraCode = 0;
    ChartDisp();
    Flush();
    ASSERT_EQ(MeigaraList[StockAt(n)].Code, BarArray.Owner.Code);
  }
  void SettingsOpen() {
    ChartKey('T', platform::ssCtrl);
    ASSERT_TRUE(TeisuSetForm);
  }
};

// The plan window holds a plan typed and not saved (時価, 単位株, 買): the
// change saves it into X, the folder it was filled from, before the window
// closes; nothing of it goes into Y.
TEST_F(FolderChangeRoads, APlanTypedIsSavedIntoTheFolderLeft) {
  ASSERT_NO_FATAL_FAILURE(ChartOn(1));
  const int32_t a = BarArray.Owner.Code;
  const Plans before = PlansOnDisk(x_, a), yBefore = PlansOnDisk(y_, a);
  ChartKey('O');
  ASSERT_TRUE(DateKansuForm);
  Click(DateKansuForm->Plan[1].JikaButton);
  Click(DateKansuForm->Plan[1].VolDown);
  QTest::mouseClick(DateKansuForm->Plan[1].Baibai[0], Qt::LeftButton);
  Flush();
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  ASSERT_TRUE(SwitchTo(y_)) << Told(dialogs_);
  EXPECT_FALSE(DateKansuForm);
  const Plans x = PlansOnDisk(x_, a), y = PlansOnDisk(y_, a);
  EXPECT_NE(before.price1, x.price1) << "the plan typed was not saved into the folder left";
  EXPECT_NE(0, x.shares1);
  EXPECT_EQ(yBefore.price1, y.price1);
  EXPECT_EQ(yBefore.shares1, y.shares1);
}

// With the book window and its 記帳 (新規, nothing typed yet) open, the
// first F2Dir設定 goes through: 記帳 closes at the first try, as its Esc
// leaves it. Which window the change meets first must not matter, so the
// change is made back and forth between X and Y, each time with the two
// windows at new addresses.
TEST_F(FolderChangeRoads, TheEntryWindowClosesAtTheFirstChange) {
  ASSERT_NO_FATAL_FAILURE(ChartOn(1));
  const std::string folders[] = {y_, x_};
  std::vector<std::unique_ptr<char[]>> held;
  for (int round = 0; round < 8; ++round) {
    for (size_t size : {sizeof(TTamaForm), sizeof(TKityoForm)}) held.push_back(std::make_unique<char[]>(size));
    const std::string& to = folders[round % 2];
    ChartItem("TamaCho");
    ASSERT_TRUE(TamaForm) << Told(dialogs_);
    TamaForm->AddLineClick();
    Flush();
    ASSERT_TRUE(KityoForm && KityoForm->isVisible()) << "新規 opened no 記帳";
    ASSERT_NO_FATAL_FAILURE(SettingsOpen());
    const bool changed = SwitchTo(to);
    ASSERT_TRUE(changed) << "round " << round + 1 << ": the first F2Dir設定 was refused" << Told(dialogs_);
    EXPECT_FALSE(KityoForm && KityoForm->isVisible());
    EXPECT_FALSE(TamaForm && TamaForm->isVisible());
    if (TeisuSetForm) TeisuSetForm->EscClick();
    Flush();
    ASSERT_TRUE(DremaltForm);
  }
}

// 記帳 (新規) holds an entry half typed: a code, no price. Its store refuses
// it, so the change is refused naming 記帳 and why, before any window has
// closed: 記帳 still shows the code typed, the book window and the memo are
// still there, and the program is still on X.
TEST_F(FolderChangeRoads, AnEntryThatCannotBeStoredRefusesTheChangeBeforeAnyWindowCloses) {
  ASSERT_NO_FATAL_FAILURE(ChartOn(1));
  const int32_t code = BarArray.Owner.Code;
  ChartItem("MemoShow");
  ASSERT_TRUE(MemoForm);
  ChartItem("TamaCho");
  ASSERT_TRUE(TamaForm);
  TamaForm->AddLineClick();
  Flush();
  ASSERT_TRUE(KityoForm);
  const std::string book = TamaFilePath, bookBefore = DiskBytes(book);
  dialogs_.Input(std::to_string(code));
  QTest::mouseClick(KityoForm->CodeEdit, Qt::LeftButton);
  Flush();
  ASSERT_EQ(std::to_string(code), KityoForm->CodeEdit->text().toStdString());
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  EXPECT_FALSE(SwitchTo(y_));
  EXPECT_TRUE(dialogs_.Saw("「記帳」")) << Told(dialogs_);
  EXPECT_TRUE(dialogs_.Saw("データフォルダーは変更しません")) << Told(dialogs_);
  ASSERT_TRUE(KityoForm && KityoForm->isVisible());
  EXPECT_EQ(std::to_string(code), KityoForm->CodeEdit->text().toStdString());
  EXPECT_TRUE(TamaForm && TamaForm->isVisible());
  EXPECT_TRUE(MemoForm && MemoForm->isVisible());
  EXPECT_EQ(x_, DataFolder);
  EXPECT_EQ(bookBefore, DiskBytes(book));
  EXPECT_TRUE(platform::FolderLockHolds(x_.substr(0, x_.size() - 1)));
  EXPECT_FALSE(platform::FolderLockHolds(y_.substr(0, y_.size() - 1)));
}

// Input that cannot be saved, with other windows' input that can: the change
// is decided before anything is written. Row A: the plan window's 指南
// shares box holds "12x". Row B: 記帳 (新規, only the code typed) opened
// first, then the plan window with a valid plan (時価, 単位株, 買), which is
// saved first (shown last). Either way the change is refused naming the
// window that cannot and why; X's plan record and book are as before, read
// back from the disk (also after the plan window's 終 了, which saves
// nothing); the program stays on X with every window and what was typed.
struct Refusal {
  const char* what;
  bool entryFirst;
  const char* named;
  bool planValid = true;   // with the entry: a valid plan, else "12x" in the 指南 shares box too
  const char* alsoNamed = nullptr;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class FolderChangeRefused : public FolderChangeRoads, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FolderChangeRefused, ARefusedChangeWritesNothingOfAnyWindow) {
  const Refusal& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(ChartOn(1));
  const int32_t code = BarArray.Owner.Code;
  std::string book, bookBefore;
  if (c.entryFirst) {
    ChartItem("TamaCho");
    ASSERT_TRUE(TamaForm);
    TamaForm->AddLineClick();
    Flush();
    ASSERT_TRUE(KityoForm);
    book = TamaFilePath;
    bookBefore = DiskBytes(book);
    dialogs_.Input(std::to_string(code));
    QTest::mouseClick(KityoForm->CodeEdit, Qt::LeftButton);
    Flush();
  }
  ChartKey('O');
  ASSERT_TRUE(DateKansuForm);
  const std::string dataBefore = DiskBytes(x_ + MeigaraDataFileName);
  if (c.entryFirst) {
    Click(DateKansuForm->Plan[1].JikaButton);
    Click(DateKansuForm->Plan[1].VolDown);
    DateKansuForm->Plan[1].Baibai[0]->setChecked(true);
  }
  if (!c.entryFirst || !c.planValid) DateKansuForm->Plan[3].Kabusu->setText("12x");
  Flush();
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  EXPECT_FALSE(SwitchTo(y_));
  EXPECT_EQ(x_, DataFolder);
  EXPECT_TRUE(platform::FolderLockHolds(x_.substr(0, x_.size() - 1)));
  EXPECT_FALSE(platform::FolderLockHolds(y_.substr(0, y_.size() - 1)));
  EXPECT_TRUE(dialogs_.Saw(c.named)) << Told(dialogs_);
  if (c.alsoNamed) {
    EXPECT_TRUE(dialogs_.Saw(c.alsoNamed)) << "every window that cannot save is named:" << Told(dialogs_);
  }
  EXPECT_TRUE(dialogs_.Saw("データフォルダーは変更しません")) << Told(dialogs_);
  EXPECT_EQ(dataBefore, DiskBytes(x_ + MeigaraDataFileName)) << "the refused change saved the plan window";
  ASSERT_TRUE(DateKansuForm) << "the plan window closed at a refused change";
  if (!c.entryFirst || !c.planValid) {
    EXPECT_EQ("12x", DateKansuForm->Plan[3].Kabusu->text().toStdString());
  }
  if (!c.entryFirst) return;
  EXPECT_EQ(bookBefore, DiskBytes(book));
  ASSERT_TRUE(KityoForm && KityoForm->isVisible());
  EXPECT_EQ(std::to_string(code), KityoForm->CodeEdit->text().toStdString());
  // the plan window's 終 了 closes it without saving
  Click(DateKansuForm->ButtonExit);
  EXPECT_EQ(dataBefore, DiskBytes(x_ + MeigaraDataFileName)) << "the plan window's 終 了 saved";
}

INSTANTIATE_TEST_SUITE_P(SavePhase, FolderChangeRefused,
                         ::testing::Values(Refusal{"A: 指南 shares '12x'", false, "指南の株数"},
                                           Refusal{"B: 記帳 code only, opened first, then a valid plan", true, "「記帳」"},
                                           Refusal{"C: 記帳 code only, then a plan with 指南 shares '12x'", true,
                                                   "「記帳」", false, "指南の株数"}),
                         [](const ::testing::TestParamInfo<Refusal>& i) {
                           if (!i.param.entryFirst) return std::string("PlanBadShinanShares");
                           return std::string(i.param.planValid ? "EntryHalfTypedAndAPlan" : "EntryHalfTypedAndABadPlan");
                         });

// The memo window holds text typed and not saved: the change saves it into
// X's memo of the stock (dated, as its save dates it).
TEST_F(FolderChangeRoads, TheMemosUnsavedTextIsSavedIntoTheFolderLeft) {
  ASSERT_NO_FATAL_FAILURE(ChartOn(1));
  const int32_t code = BarArray.Owner.Code;
  ChartItem("MemoShow");
  ASSERT_TRUE(MemoForm);
  MemoForm->MemoText->setPlainText(MemoForm->MemoText->toPlainText() + QString::fromUtf8("\n未保存のメモ"));
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  ASSERT_TRUE(SwitchTo(y_)) << Told(dialogs_);
  EXPECT_FALSE(MemoForm);
  const std::string memo = platform::SjisToUtf8(DiskBytes(x_ + "メモ/" + std::to_string(code) + ".mem"));
  EXPECT_NE(std::string::npos, memo.find("未保存のメモ")) << memo;
  EXPECT_EQ(std::string::npos,
            platform::SjisToUtf8(DiskBytes(y_ + "メモ/" + std::to_string(code) + ".mem")).find("未保存のメモ"));
}

// The settings cannot be saved into X (a folder stands at the settings
// file's name): F2Dir設定 is refused before anything closes, and the chart
// still shows the stock it showed (the fifth), not the list's first.
TEST_F(FolderChangeRoads, ARefusedChangeLeavesTheChartOnItsStock) {
  ASSERT_NO_FATAL_FAILURE(ChartOn(5));
  const int32_t shown = BarArray.Owner.Code;
  ChartItem("MemoShow");
  ASSERT_TRUE(MemoForm);
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  const std::string settings = TeisuFilePath;
  const std::string kept = DiskBytes(settings);
  fs::remove(settings);
  fs::create_directory(settings);
  const bool changed = SwitchTo(y_);
  const std::string during = Told(dialogs_);
  fs::remove(settings);
  ASSERT_TRUE(platform::WriteFileAtomic(settings, kept));
  ASSERT_FALSE(changed) << "the change went through: " << during;
  EXPECT_TRUE(dialogs_.Saw("設定ファイルを保存できませんでした")) << during;
  EXPECT_TRUE(MemoForm) << "a window closed for a change that was refused";
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(shown, BarArray.Owner.Code) << "the refused change moved the chart";
  EXPECT_TRUE(platform::FolderLockHolds(x_.substr(0, x_.size() - 1)));
}

// Y's pair settings cannot be read or written (a folder stands at the
// file's name): the start on Y cannot do its pair settings. The program is
// on Y then, and says so plainly, with what could not be done.
TEST_F(FolderChangeRoads, AStartOnTheNewFolderThatFailsSaysWhichFolderTheProgramIsOn) {
  ASSERT_NO_FATAL_FAILURE(ChartOn(1));
  const std::string pairSettings = y_ + "鞘定数180101.Dat";
  fs::remove(pairSettings);
  fs::create_directory(pairSettings);
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  const bool changed = SwitchTo(y_);
  ASSERT_TRUE(changed) << Told(dialogs_);
  EXPECT_TRUE(dialogs_.Saw("データフォルダーは " + y_ + " に変わりました")) << Told(dialogs_);
  EXPECT_TRUE(platform::FolderLockHolds(y_.substr(0, y_.size() - 1)));
  EXPECT_FALSE(platform::FolderLockHolds(x_.substr(0, x_.size() - 1)));
}

// Y's settings file is cut short. The change enters Y as a start does: it
// asks whether to set the damaged file aside; いいえ starts with the settings
// not saved. The settings window is then left with Esc, and (opened again)
// with its close box; nothing is written into the damaged file.
TEST_F(FolderChangeRoads, AFolderWhoseSettingsCannotBeReadStillLetsTheUserLeaveTheSettingsWindow) {
  ASSERT_NO_FATAL_FAILURE(ChartOn(1));
  const std::string settings = y_ + "定数List141129.Dat";
  const std::string whole = DiskBytes(settings);
  ASSERT_GT(whole.size(), 100u);
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << whole.substr(0, 100);
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  // the question whether to set the damaged file aside gets いいえ (unanswered questions do)
  ASSERT_TRUE(SwitchTo(y_)) << Told(dialogs_);
  ASSERT_TRUE(TeisuSetForm);
  dialogs_.Clear();
  TeisuSetForm->EscClick();
  Flush();
  EXPECT_FALSE(TeisuSetForm && TeisuSetForm->isVisible()) << "Esc does not leave the settings window" << Told(dialogs_);
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  TeisuSetForm->close();
  Flush();
  EXPECT_FALSE(TeisuSetForm && TeisuSetForm->isVisible()) << "the close box does not leave the settings window";
  EXPECT_EQ(whole.substr(0, 100), DiskBytes(settings)) << "the damaged settings file was written over";
}

// Pair mode's spread chart on X's basic pair list, F1 shows leg A on the
// stock chart; Ctrl+T there, F2Dir設定 to Y. The change goes through (the
// spread chart closes with its leg chart), or a refusal leaves the leg
// chart as it was: its kind and its caption.
TEST_F(FolderChangeRoads, AChangeFromALegChartGoesThroughOrLeavesTheLegChartAsItWas) {
  velmora_test::DemoSpreadChartOpen();
  ASSERT_TRUE(SayaChartForm);
  {
    auto down = platform::VkToQKeyEvent(platform::VK_F1, 0, QEvent::KeyPress);
    QApplication::sendEvent(SayaChartForm->Surface(), down.get());
    auto up = platform::VkToQKeyEvent(platform::VK_F1, 0, QEvent::KeyRelease);
    if (SayaChartForm) QApplication::sendEvent(SayaChartForm->Surface(), up.get());
    Flush();
  }
  ASSERT_TRUE(DremaltForm) << "F1 showed no leg chart";
  ASSERT_TRUE(IsSayaLegKind(ChartKind));
  const ChartKindType kindBefore = ChartKind;
  const std::string titleBefore = DremaltForm->windowTitle().toStdString();
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  const bool changed = SwitchTo(y_);
  const std::string during = Told(dialogs_);
  if (TeisuSetForm) TeisuSetForm->EscClick();
  Flush();
  if (changed) {
    EXPECT_FALSE(SayaChartForm && SayaChartForm->isVisible()) << during;
    EXPECT_EQ(y_, DataFolder);
    return;
  }
  ASSERT_TRUE(DremaltForm) << during;
  EXPECT_EQ(int(kindBefore), int(ChartKind)) << "the refused change turned the leg chart into another kind of chart";
  EXPECT_EQ(titleBefore, DremaltForm->windowTitle().toStdString());
}

// The road of the pair trader: pair mode's spread chart, F1 shows leg A on
// the stock chart, Ctrl+T there, F2Dir設定 to Y. The leg chart and the
// spread chart go with X's pair list; the user is still on the settings
// window, with the keyboard: the next F2 is its F2Dir設定 (back to X here).
// Esc then goes down to a window that exists, the title screen, not to a
// chart of a stock the user never had; when a chart is there it names its
// stock and fills its window.
TEST_F(FolderChangeRoads, AfterAChangeFromALegChartTheUserStaysOnTheSettingsWindowAndEscGoesDownToTheTitle) {
  velmora_test::DemoSpreadChartOpen();
  ASSERT_TRUE(SayaChartForm);
  {
    auto down = platform::VkToQKeyEvent(platform::VK_F1, 0, QEvent::KeyPress);
    QApplication::sendEvent(SayaChartForm->Surface(), down.get());
    auto up = platform::VkToQKeyEvent(platform::VK_F1, 0, QEvent::KeyRelease);
    if (SayaChartForm) QApplication::sendEvent(SayaChartForm->Surface(), up.get());
    Flush();
  }
  ASSERT_TRUE(DremaltForm && IsSayaLegKind(ChartKind)) << "F1 showed no leg chart";
  ASSERT_NO_FATAL_FAILURE(SettingsOpen());
  ASSERT_TRUE(SwitchTo(y_)) << Told(dialogs_);
  ASSERT_TRUE(TeisuSetForm && TeisuSetForm->isVisible());
  EXPECT_EQ(static_cast<QWidget*>(TeisuSetForm), QApplication::activeWindow())
      << "the keyboard is not on the settings window the user was on";
  // the next F2, as the user types it: F2Dir設定 back to X
  dialogs_.Clear();
  dialogs_.File(x_ + "銘柄Data.dat");
  ASSERT_NO_FATAL_FAILURE(TypeOnRoad(Qt::Key_F2));
  EXPECT_EQ(x_, DataFolder) << "F2 did not reach the settings window" << Told(dialogs_);
  ASSERT_TRUE(TeisuSetForm && TeisuSetForm->isVisible());
  EXPECT_EQ(static_cast<QWidget*>(TeisuSetForm), QApplication::activeWindow());
  // Esc: down to the title screen, with the keyboard
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(TypeOnRoad(Qt::Key_Escape));
  EXPECT_FALSE(TeisuSetForm && TeisuSetForm->isVisible());
  EXPECT_FALSE(DremaltForm && DremaltForm->isVisible()) << "Esc opened a chart the user did not have: "
                                                         << (DremaltForm ? DremaltForm->windowTitle().toStdString() : "");
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());
  EXPECT_EQ(static_cast<QWidget*>(VelmoraForm), QApplication::activeWindow());
}

// The settings window opened from the title screen, the chart, or the book
// window over the chart; F2Dir設定 to Y. The user is still on the settings
// window with the keyboard; its Esc goes down to the window below that is
// still there (the book went with X: the chart, which shows Y's stock), and
// that window has the keyboard.
TEST_F(FolderChangeRoads, AfterAChangeTheSettingsWindowKeepsTheKeyboardAndEscGoesToTheWindowBelow) {
  struct Case {
    const char* from;
    std::function<void(FolderChangeRoads&)> open;
    bool chartBelow;  // else the title screen
  };
  const Case cases[] = {
      {"the stock title",
       [](FolderChangeRoads&) {
         AppMode = 0;
         nav::Call(nav::TitleDisp);
         Flush();
         VelmoraForm->TeisuSetClick();
         Flush();
       },
       false},
      {"the chart",
       [](FolderChangeRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.ChartOn(1));
         ASSERT_NO_FATAL_FAILURE(t.SettingsOpen());
       },
       true},
      {"the book window over the chart",
       [](FolderChangeRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.ChartOn(1));
         ChartItem("TamaCho");
         ASSERT_TRUE(TamaForm);
         TamaForm->KouzaKanriClick();
         Flush();
       },
       true},
  };
  const std::string folders[] = {y_, x_};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ASSERT_NO_FATAL_FAILURE(c.open(*this));
    ASSERT_TRUE(TeisuSetForm && TeisuSetForm->isVisible());
    const int32_t shown = DremaltForm ? BarArray.Owner.Code : 0;
    const std::string& to = folders[round++ % 2];
    ASSERT_TRUE(SwitchTo(to)) << Told(dialogs_);
    ASSERT_TRUE(TeisuSetForm && TeisuSetForm->isVisible());
    EXPECT_EQ(static_cast<QWidget*>(TeisuSetForm), QApplication::activeWindow());
    EXPECT_FALSE(TamaForm && TamaForm->isVisible());
    ASSERT_NO_FATAL_FAILURE(TypeOnRoad(Qt::Key_Escape));
    EXPECT_FALSE(TeisuSetForm && TeisuSetForm->isVisible());
    if (c.chartBelow) {
      ASSERT_TRUE(DremaltForm && DremaltForm->isVisible());
      EXPECT_EQ(shown, BarArray.Owner.Code);
      EXPECT_EQ(to, ChartStock().Folder());
      EXPECT_EQ(static_cast<QWidget*>(DremaltForm), QApplication::activeWindow());
      // the chart's own way out, back to the title
      ChartKey(platform::VK_ESCAPE);
    } else {
      EXPECT_FALSE(DremaltForm && DremaltForm->isVisible()) << "Esc opened a chart the user did not have";
      ASSERT_TRUE(VelmoraForm && VelmoraForm->isVisible());
      EXPECT_EQ(static_cast<QWidget*>(VelmoraForm), QApplication::activeWindow());
    }
    Flush();
  }
}

}  // namespace
