// The settings window as a whole: its four ways in, F1登録 and Esc (both
// save), the keys, F2Dir設定 and help, the standard-settings buttons against
// the defaults of the settings store, and the chart drawn again afterwards.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include <QAction>
#include <QDir>
#include <QMenuBar>

#include "FileHelpers.h"
#include "WindowsRelease.h"
#include "../../chart/ui/ChartFixture.h"
#include "WindowFixture.h"
#include "chart/ui/Dremalt.h"
#include "app/Navigator.h"
#include "frame/ui/Velmora.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Shell.h"
#include "store/Saya_IO.h"

namespace settings_test {
namespace {

class Frame : public WindowTest {
 protected:
  // The record in the settings file (record 1).
  std::string SavedRecord() {
    std::string bytes;
    if (!platform::ReadWholeFile(TeisuFilePath, bytes) || bytes.size() < 2 * TeisuRecordSize) return "";
    return bytes.substr(TeisuRecordSize, TeisuRecordSize);
  }
  void Press(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }
  // Gives the window the focus and a control in it.
  void FocusOn(QWidget* w) {
    F()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(F()));
    w->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(w, QApplication::focusWidget());
  }
};

TEST_F(Frame, OpenersChooseThePageAndTheReturn) {
  // the first opening of a run shows 表示設定
  Open(TeisuOpenerKind::MainMenu);
  EXPECT_EQ(OpenerTag::Title, TeisuOpener);
  EXPECT_EQ(PageHyoji, F()->ActivePage());
  EXPECT_EQ("定数設定（指標パラメーター設定）", F()->windowTitle().toStdString());
  const QList<QAction*> menu = F()->MainMenu1->actions();
  ASSERT_EQ(4, menu.size());
  EXPECT_EQ("Esc終了", menu[0]->text().toStdString());
  EXPECT_EQ("F1登録", menu[1]->text().toStdString());
  EXPECT_EQ(QKeySequence(Qt::Key_F1), menu[1]->shortcut());
  EXPECT_EQ("F2Dir設定", menu[2]->text().toStdString());
  EXPECT_EQ("F12Help", menu[3]->text().toStdString());
  F()->EscClick();
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  // creating the window filled 指標１, so the next opening shows it
  Open(TeisuOpenerKind::Chart);
  EXPECT_EQ(OpenerTag::Chart, TeisuOpener);
  EXPECT_EQ(PageShihyo1, F()->ActivePage());
  // an open window is only brought up again: its page stays
  F()->ShowPage(PageBaibai);
  TTeisuSetForm* same = F();
  Open(TeisuOpenerKind::MainMenu);
  EXPECT_EQ(same, F());
  EXPECT_EQ(PageBaibai, F()->ActivePage());
  F()->EscClick();
  QApplication::processEvents();
  // the page the user went to is the next opening's page
  Open(TeisuOpenerKind::Chart);
  EXPECT_EQ(PageBaibai, F()->ActivePage());
  F()->EscClick();
  QApplication::processEvents();
  Open(TeisuOpenerKind::TamaCho);
  EXPECT_EQ(OpenerTag::TamaCho, TeisuOpener);
  EXPECT_EQ(PageKouza, F()->ActivePage());
  F()->EscClick();
  QApplication::processEvents();
  Open(TeisuOpenerKind::ListMaker);
  EXPECT_EQ(OpenerTag::TamaCho, TeisuOpener);  // the list maker leaves the tag as it was
  EXPECT_EQ(PageMeigara, F()->ActivePage());
}

TEST_F(Frame, TheMainMenuItemOpensTheWindowThroughTheNavigator) {
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  RegisterFrameWindows();
  RegisterSettingsWindows();
  const QString oldDir = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir_.path()));
  new TVelmoraForm;
  ASSERT_TRUE(platform::WriteWholeFile(DataFolder + "株日_9.DAY", std::string(24, '\1')));
  VelmoraForm->TeisuSet->trigger();
  ASSERT_FALSE(TeisuSetForm.isNull());
  EXPECT_EQ(OpenerTag::Title, TeisuOpener);
  EXPECT_TRUE(VelmoraForm->isVisible());  // the main window stays
  F()->TeisuTouroku->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  EXPECT_TRUE(VelmoraForm->isVisible());
  delete VelmoraForm.data();
  QDir::setCurrent(oldDir);
}

TEST_F(Frame, TourokuSavesTheRecordAndItsFrameFields) {
  Open();
  F()->ShowPage(PageShihyo1);
  Type("MVAShort", "8");
  Radio("RadioGroupSayaShitei", 1)->click();
  K("CheckBoxSyokiGamen")->click();
  ASSERT_TRUE(K("CheckBoxSyokiGamen")->isChecked());
  F()->TeisuTouroku->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  EXPECT_EQ(2, TeisuRec.StartScreen);
  EXPECT_EQ(128, TeisuRec.RosokuFlags & 128);
  EXPECT_EQ(RecordBytes(), SavedRecord());
  EXPECT_EQ(8, TeisuRec.Ashi[TeisuDay].MvaShort);
  EXPECT_EQ(int64_t(2 * TeisuRecordSize), platform::FileSize(TeisuFilePath));
}

TEST_F(Frame, LeavingReturnsToThePositionBookByItsTag) {
  int loads = 0, grids = 0, memos = 0;
  nav::Register(nav::TamaLoad, [&] { ++loads; });
  nav::Register(nav::TamaGridDisp, [&] { ++grids; });
  nav::Register(nav::MemoFormRelease, [&] { ++memos; });
  Open(TeisuOpenerKind::TamaCho);
  F()->Esc->trigger();  // Esc does not redraw the book
  QApplication::processEvents();
  EXPECT_EQ(0, loads + grids + memos);
  // F1 reloads account 1 when no account was edited, and releases the memo window
  Open(TeisuOpenerKind::TamaCho);
  F()->TeisuTouroku->trigger();
  QApplication::processEvents();
  EXPECT_EQ(1, CurAccountNo);
  EXPECT_EQ(1, loads);
  EXPECT_EQ(1, grids);
  EXPECT_EQ(1, memos);
  // an account renamed in the window is redrawn without a reload
  Open(TeisuOpenerKind::TamaCho);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input("現物口座");
  Click(E("BKouza"));
  EXPECT_EQ(3, CurAccountNo);
  F()->TeisuTouroku->trigger();
  EXPECT_EQ(1, loads);
  EXPECT_EQ(2, grids);
}

TEST_F(Frame, TourokuOnThePresetPageNeedsTheBarKindBox) {
  CurAshi = AshiType::Week;
  Open();
  ASSERT_EQ(PageHyoji, F()->ActivePage());
  Tab(F()->TabControl3, 4);  // preset 5 holds panes, so the total is not 0
  if (K("CheckBoxShuAsi")->isChecked()) K("CheckBoxShuAsi")->click();
  velmora_test::ScriptedDialogs dialogs;
  F()->TeisuTouroku->trigger();
  EXPECT_TRUE(dialogs.Saw("週足チェックボックスをクリックしてください。"));
  EXPECT_FALSE(platform::FileExists(TeisuFilePath));
  ASSERT_FALSE(TeisuSetForm.isNull());
  K("CheckBoxShuAsi")->click();
  F()->TeisuTouroku->trigger();
  EXPECT_EQ(16, TeisuRec.ActivePreset[TeisuWeek]);
  EXPECT_EQ(1, TeisuRec.ActivePreset[TeisuDay]);
  EXPECT_TRUE(platform::FileExists(TeisuFilePath));
}

TEST_F(Frame, EscAndTheCloseBoxSaveAndRememberThePlace) {
  Open();
  F()->move(33, 44);
  Type("EditMACD", "40");
  F()->Esc->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  EXPECT_EQ(RecordBytes(), SavedRecord());
  EXPECT_EQ(33, TeisuFormLeft);
  EXPECT_EQ(44, TeisuFormTop);
  Open();
  EXPECT_EQ(QPoint(33, 44), F()->pos());
  EXPECT_EQ(QSize(421, 594), F()->size());
  Type("EditMACD", "30");
  F()->close();
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  EXPECT_EQ(30, static_cast<uint8_t>(SavedRecord()[2904]));
}

// A save that fails asks whether to leave without it: いいえ keeps the
// window (F1登録 keeps it too), はい leaves it. The window can always be left.
TEST_F(Frame, AFailedSaveAsksAndTheWindowStaysOrIsLeftWithoutIt) {
  Open();
  ASSERT_TRUE(platform::ForceDirectories(TeisuFilePath));  // a folder where the file should be
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  F()->Esc->trigger();
  QApplication::processEvents();
  ASSERT_FALSE(TeisuSetForm.isNull());
  EXPECT_TRUE(F()->isVisible());
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_EQ("yesno", dialogs.Shown().back().kind);
  EXPECT_TRUE(dialogs.Saw("保存できませんでした"));
  F()->TeisuTouroku->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(TeisuSetForm.isNull());
  dialogs.Yes();
  F()->close();
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  EXPECT_TRUE(platform::DirectoryExists(TeisuFilePath));
}

TEST_F(Frame, TheLetterTLeavesOnlyOutsideTheBoxes) {
  int chartShown = 0;
  nav::Register(nav::ChartDisp, [&chartShown] { ++chartShown; });
  Open(TeisuOpenerKind::Chart);
  F()->ShowPage(PageShihyo1);
  // typed into a period box, T is a letter there: nothing stored, the window stays
  FocusOn(E("VR"));
  Press(E("VR"), Qt::Key_T);
  ASSERT_FALSE(TeisuSetForm.isNull());
  EXPECT_EQ("25t", E("VR")->text().toStdString());
  EXPECT_EQ(25, TeisuRec.Ashi[TeisuDay].VrPeriod);
  // Pause only stops a run
  RunFlag = 1;
  Press(E("VR"), Qt::Key_Pause);
  EXPECT_EQ(0, RunFlag);
  ASSERT_FALSE(TeisuSetForm.isNull());
  // on a check box T leaves, once, back to the chart
  FocusOn(K("CheckVR"));
  Press(K("CheckVR"), Qt::Key_T);
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  EXPECT_EQ(1, chartShown);
  EXPECT_TRUE(platform::FileExists(TeisuFilePath));
}

TEST_F(Frame, TTypedAloneIntoTheShortAverageLeavesOnce) {
  int chartShown = 0;
  nav::Register(nav::ChartDisp, [&chartShown] { ++chartShown; });
  Open(TeisuOpenerKind::Chart);
  F()->ShowPage(PageShihyo1);
  Tab(F()->TabControl1, 2);
  // a letter puts the stored period back
  Type("MVAShort", "x");
  EXPECT_EQ("  5", E("MVAShort")->text().toStdString());
  EXPECT_EQ(5, TeisuRec.Ashi[TeisuMonth].MvaShort);
  E("MVAShort")->clear();
  FocusOn(E("MVAShort"));
  Press(E("MVAShort"), Qt::Key_T);
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  EXPECT_EQ(1, chartShown);
}

TEST_F(Frame, EscKeyLeavesFromAnyControl) {
  Open();
  F()->ShowPage(PageShihyo2);
  FocusOn(E("MomentmEdit"));
  Press(E("MomentmEdit"), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  EXPECT_TRUE(platform::FileExists(TeisuFilePath));
}

TEST_F(Frame, DirSetteiMovesTheDataFolderAndHelpOpensOnlyAConfiguredPage) {
  RegisterFrameWindows();  // the change of data folder is the frame's
  Open();
  velmora_test::TempDir away;  // a folder outside the data folder in use
  const std::string other = away / "other";
  ASSERT_TRUE(platform::ForceDirectories(other));
  velmora_test::ScriptedDialogs dialogs;
  dialogs.File(other + "/x.dat");
  F()->DirSettei->trigger();
  EXPECT_EQ(other + "/", DataFolder);
  F()->TeisuTouroku->trigger();
  EXPECT_TRUE(platform::FileExists(other + "/定数List141129.Dat"));
  // what is written later lands in the new folder, none of it in the old one
  ASSERT_TRUE(SayaTeisuSave());
  EXPECT_TRUE(platform::FileExists(other + "/鞘定数180101.Dat"));
  EXPECT_FALSE(platform::FileExists(dir_ / "鞘定数180101.Dat"));
  Open();
  {
    // the whole folder in the hint; the label shows it shortened in the middle when it is too long for it
    const QLabel* label = F()->C<QLabel>("LabelKozaDir");
    const QString book = QString::fromStdString(other + "/玉帳記録/");
    EXPECT_EQ(book, label->toolTip());
    EXPECT_EQ(label->fontMetrics().elidedText(book, Qt::ElideMiddle, label->width()), label->text());
    EXPECT_TRUE(label->text().endsWith("玉帳記録/")) << label->text().toStdString();
  }
  F()->EscClick();
  QApplication::processEvents();

  struct Shell : platform::ShellService {
    std::vector<std::string> opened;
    bool OpenUrl(const std::string& url) override {
      opened.push_back(url);
      return true;
    }
  } shell;
  platform::SetShellService(&shell);
  Open();
  F()->Help->trigger();
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_TRUE(dialogs.Saw("ヘルプページの接続先が設定されていません"));
  WebHostsParse({"Help = https://help.example.jp/"});
  F()->Help->trigger();
  ASSERT_EQ(1u, shell.opened.size());
  EXPECT_EQ("https://help.example.jp/qvz/teisu.html", shell.opened[0]);
  platform::SetShellService(nullptr);
}

// The folder chosen is taken for this program as the start folder is: while
// another program works in it the choice is refused and the data folder stays;
// once taken, the folder left is free for another program.
TEST_F(Frame, DirSetteiTakesTheNewFolderOnlyWhenNoOtherProgramUsesIt) {
  RegisterFrameWindows();
  Open();
  const std::string before = DataFolder;
  velmora_test::TempDir away;  // a folder outside the data folder in use
  const std::string other = away / "other";
  ASSERT_TRUE(platform::ForceDirectories(other));
  ASSERT_TRUE(platform::FolderLockTake(before));
  // another program's hold: a lock of its own on the folder's lock file
  auto hold = [](const std::string& folder) {
    const int fd = ::open((folder + "/" + platform::FolderLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  };
  const int otherProgram = hold(other);
  ASSERT_GE(otherProgram, 0);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.File(other + "/x.dat");
  F()->DirSettei->trigger();
  EXPECT_EQ(before, DataFolder);
  EXPECT_TRUE(dialogs.Saw("別に起動している Velmora が使用中です"));
  ::close(otherProgram);

  dialogs.File(other + "/x.dat");
  F()->DirSettei->trigger();
  EXPECT_EQ(other + "/", DataFolder);
  EXPECT_EQ(-1, hold(other));  // this program holds it now
  const int left = hold(before);
  EXPECT_GE(left, 0);  // the folder left is free
  if (left >= 0) ::close(left);
  F()->EscClick();
  QApplication::processEvents();
  platform::FolderLockRelease();
}

// Once the folder is changed the folder left is free for another program:
// no save of the settings writes its file again, Esc of the window as little
// as the other windows' saves; the new folder's file takes them.
TEST_F(Frame, AfterDirSetteiNoSettingsSaveWritesTheFolderLeft) {
  RegisterFrameWindows();
  Open();
  const std::string before = DataFolder;
  velmora_test::TempDir away;  // a folder outside the data folder in use
  const std::string other = away / "other";
  ASSERT_TRUE(platform::ForceDirectories(other));
  ASSERT_TRUE(platform::FolderLockTake(before));
  velmora_test::ScriptedDialogs dialogs;
  dialogs.File(other + "/x.dat");
  F()->DirSettei->trigger();
  ASSERT_EQ(other + "/", DataFolder);
  // the folder left, as another program taking it over would find it
  std::filesystem::remove(before + "定数List141129.Dat");
  TeisuRec.SafetyZoneBairitu = 37;
  F()->EscClick();
  QApplication::processEvents();
  EXPECT_FALSE(platform::FileExists(before + "定数List141129.Dat"));
  EXPECT_EQ(other + "/定数List141129.Dat", TeisuFilePath);
  TeisuRec = {};
  ASSERT_TRUE(TeisuLoad(other + "/定数List141129.Dat"));
  EXPECT_EQ(37, TeisuRec.SafetyZoneBairitu);
  platform::FolderLockRelease();
}

// ---- standard settings ------------------------------------------------------------------------

struct Span {
  int off, size;
};

class Standard : public Frame {
 protected:
  void SetUp() override {
    Frame::SetUp();
    app::Renew(TeisuState);
    TeisuDefaultSet();
    defaults_ = RecordBytes();
    std::memset(&TeisuRec, 0x5A, sizeof TeisuRec);  // nothing like a default
    TeisuRec.GamenColor = 0x5A5A5A;
  }
  // The spans hold the defaults; every other byte is as it was before the button.
  void Expect(const std::string& before, std::initializer_list<Span> spans, const std::string& what,
              std::initializer_list<int> skip = {}) {
    const std::string now = RecordBytes();
    std::vector<bool> inGroup(TeisuRecordSize, false);
    for (int i : skip) inGroup[i] = true;  // checked by the caller
    for (const Span& s : spans)
      for (int i = s.off; i < s.off + s.size; ++i) {
        inGroup[i] = true;
        EXPECT_EQ(int(uint8_t(defaults_[i])), int(uint8_t(now[i]))) << what << ": byte " << i;
      }
    for (size_t i = 0; i < TeisuRecordSize; ++i)
      if (!inGroup[i]) {
        EXPECT_EQ(int(uint8_t(before[i])), int(uint8_t(now[i]))) << what << ": byte " << i << " outside the group";
      }
  }
  std::string defaults_;
};

TEST_F(Standard, PresetButtonResetsTheSelectedPresetOnly) {
  Open();
  F()->ShowPage(PageHyoji);
  Tab(F()->TabControl3, 1);
  const std::string before = RecordBytes();
  B("ButtonHyojiHyojunnSettei")->click();
  // preset 2's element of each per-preset array
  std::vector<Span> spans;
  for (int base : {3096, 3104, 3112, 3120, 3128, 2540, 2564, 2616, 2658, 2688, 2716, 2752, 2792, 2820, 2856, 2876,
                   2904, 2944, 2956, 2988, 3032})
    spans.push_back({base + 1, 1});
  const std::string now = RecordBytes();
  for (int m = 2069; m <= 2071; ++m) EXPECT_EQ(0x5A | 2, uint8_t(now[m])) << "mask " << m;  // bit 2 set, the rest kept
  std::string adjusted = before;
  for (int m = 2069; m <= 2071; ++m) adjusted[m] = char(0x5A | 2);
  // the page shows preset 2 as it now is
  EXPECT_EQ("20", E("EditRCI")->text().toStdString());
  EXPECT_TRUE(K("CheckBoxVR")->isChecked());
  std::vector<bool> in(TeisuRecordSize, false);
  for (const Span& sp : spans) {
    in[sp.off] = true;
    EXPECT_EQ(int(uint8_t(defaults_[sp.off])), int(uint8_t(now[sp.off]))) << "byte " << sp.off;
  }
  for (size_t i = 0; i < TeisuRecordSize; ++i)
    if (!in[i]) {
      EXPECT_EQ(int(uint8_t(adjusted[i])), int(uint8_t(now[i]))) << "byte " << i << " outside preset 2";
    }
}

TEST_F(Standard, Shihyo1ButtonResetsColoursAndTheTabsBarKind) {
  Open();
  F()->ShowPage(PageShihyo1);
  Tab(F()->TabControl1, 1);
  const std::string before = RecordBytes();
  B("Shihyo1HyojunnSettei")->click();
  // the week's block, its elements and flag bytes, every colour and margin of the page, the volume average
  Expect(before,
         {{2132, 59}, {2044, 4}, {2048, 4}, {2257, 1}, {2761, 1}, {3041, 1}, {3044, 1}, {2028, 2},
          {2024, 4},  {2032, 4}, {2332, 4}, {2340, 4}, {2584, 32}, {2624, 34}, {2668, 16}, {2680, 8},
          {2696, 20}, {2724, 28}, {2764, 28}, {2800, 20}, {2572, 9}, {3046, 4}},
         "週足", {1977});
  const std::string now = RecordBytes();
  EXPECT_EQ(uint8_t((0x5A | 8) & ~64), uint8_t(now[1977]));
  EXPECT_EQ("13", E("MVAShort")->text().toStdString());
}

TEST_F(Standard, Shihyo2ButtonResetsColoursAndTheTabsPeriods) {
  Open();
  F()->ShowPage(PageShihyo2);
  Tab(F()->TabControl2, 2);
  const std::string before = RecordBytes();
  B("Shihyo2HyojunnSettei")->click();
  Expect(before,
         {{2513, 1}, {2516, 1}, {2520, 20}, {2548, 16}, {2830, 1}, {2833, 1}, {2836, 8}, {2844, 1}, {2848, 8},
          {2868, 8}, {2886, 1}, {2889, 1}, {2896, 8}, {2914, 1}, {2917, 1}, {2918, 2}, {2924, 20}, {2966, 1},
          {2968, 20}, {2998, 1}, {3000, 17}, {3017, 1}, {3020, 12}, {2276, 4}, {2280, 4}, {2292, 8}, {2456, 1},
          {2466, 2}},
         "月足", {2288});
  // beyond the defaults: bit 1 of the chart lines, the month's high/low bits 16 on and 32 off
  EXPECT_EQ(0x5A5A5A5Bu, Field(2288, 4));
}

TEST_F(Standard, TradingLineButtonResetsEveryFieldOfItsPage) {
  Open();
  F()->ShowPage(PageBaibai);
  const std::string before = RecordBytes();
  B("BaiBaiHyojunnSettei")->click();
  Expect(before,
         {{2060, 4}, {2288, 4}, {2461, 4}, {2068, 1}, {3056, 40}, {2472, 8}, {2300, 8}},
         "売買指標");
  EXPECT_EQ("3", E("StopLossPrcntEdit")->text().toStdString());
  EXPECT_EQ("3", E("SaftyZoneBairituEdit")->text().toStdString());
}

TEST_F(Standard, ScreenButtonLeavesTheStatedEndStateAndSaves) {
  app::Renew(TeisuState);
  TeisuDefaultSet();
  TeisuRec.RosokuFlags = 2;        // average bars shown before
  TeisuRec.NakanukiFlags = 7;
  TeisuRec.HiHyojiFlags = 8 | 7;
  Open();
  F()->ShowPage(PageGamen);
  ChartDrawDone = 1;
  B("GamenSetteiHyujunnSettei")->click();
  const auto& r = TeisuRec;
  EXPECT_EQ(TeisuBtnFaceColor, r.GamenColor);
  EXPECT_EQ(0u, r.MojiColor);
  EXPECT_EQ(255u, r.RosokuColor);
  EXPECT_EQ(4, r.GraphType);
  EXPECT_EQ(3, r.ZenGamenFlags);
  EXPECT_EQ(1 | 64 | 128, r.RosokuFlags);
  EXPECT_EQ(1, r.NakanukiFlags);
  EXPECT_EQ(0, r.LineBoldFlags & 1);
  EXPECT_EQ(2 | 4, r.LineBoldFlags & 6);
  EXPECT_EQ(4, r.VolDispFlags & 4);
  EXPECT_EQ(1, r.SantenSignDisp);
  EXPECT_EQ(0, r.KabukaHyojiJun);
  EXPECT_EQ(8, r.HiHyojiFlags);
  EXPECT_FLOAT_EQ(20.0f, r.TouhiBairitu[0]);
  EXPECT_FLOAT_EQ(20.0f, r.TouhiBairitu[1]);
  EXPECT_FLOAT_EQ(10.0f, r.TouhiBairitu[2]);
  EXPECT_EQ(126, r.DayAsiCount);  // the count the box shows
  EXPECT_EQ(105, r.WeekAsiCount);
  EXPECT_EQ(126, VisibleBarCount);
  EXPECT_EQ(105, WeekBarCount);
  EXPECT_EQ(1, RenkouTimeMode);
  EXPECT_EQ(0, SplitAdjustOff);
  EXPECT_EQ(RecordBytes(), SavedRecord());
  // the page shows it
  EXPECT_EQ(0, RadioItem("RadioGroupRosoku"));
  EXPECT_EQ(3, RadioItem("RadioGroupNakanukiSitei"));
  EXPECT_EQ(0, RadioItem("RadioGroupSayaShitei"));
  EXPECT_EQ("126", E("EditDayAsi")->text().toStdString());
  EXPECT_EQ("10", E("EditMonthBauritu")->text().toStdString());
  for (const char* n : {"CheckBoxHyojiHoryu", "CheckBoxHyoujiJyogai", "CheckBoxHyojiHijyoujyou"}) {
    EXPECT_FALSE(K(n)->isChecked()) << n;
    EXPECT_EQ("非表示", K(n)->text().toStdString()) << n;
  }
  EXPECT_TRUE(K("CheckBoxSyokiGamen")->isChecked());
  EXPECT_EQ("設定画面適用", K("CheckBoxSyokiGamen")->text().toStdString());
}

// ---- back to the chart --------------------------------------------------------------------------

class BackToChart : public chart_test::ChartTest {
 protected:
  void SetUp() override {
    chart_test::ChartTest::SetUp();
    RegisterChartWindows();
    RegisterListsWindows();
    ChartCanvas = nullptr;  // the window's buffer
    ChartReturnTo = OpenerTag::RtDaylyKabuka;
    TeisuFilePath = DataFolder + "定数List141129.Dat";
    MeigaraList[2] = MeigaraRecordType{};
    MeigaraList[2].Code = 9999;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    chart_test::ChartTest::TearDown();
  }
  QImage Picture() { return DremaltForm->Surface()->Canvas().Image().copy(); }
};

TEST_F(BackToChart, TourokuRedrawsTheChartWithTheNewPaneHeightAndAveragePeriod) {
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(1, ChartDrawDone);
  const int32_t macdHeight = PanelHeight[MacdPanel];
  const QImage before = Picture();
  EXPECT_EQ(5, QvzLinePeriods[2]);

  // the chart's own command opens the settings window through the navigator
  RegisterSettingsWindows();
  DremaltForm->MenuItem("tei1")->trigger();
  EXPECT_EQ(OpenerTag::Chart, TeisuOpener);
  TTeisuSetForm* f = TeisuSetForm;
  ASSERT_TRUE(f);
  f->ShowPage(PageHyoji);
  f->TabControl3->setCurrentIndex(0);
  auto* macd = f->C<QLineEdit>("EditMACD");
  macd->setText("60");
  emit macd->textEdited("60");
  f->ShowPage(PageShihyo1);
  f->TabControl1->setCurrentIndex(0);
  auto* shortAverage = f->C<QLineEdit>("MVAShort");
  shortAverage->setText("30");
  emit shortAverage->textEdited("30");
  f->TeisuTouroku->trigger();
  QApplication::processEvents();

  EXPECT_TRUE(TeisuSetForm.isNull());
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(1, ChartDrawDone);
  EXPECT_EQ(60, PanelPercent[MacdPanel]);
  EXPECT_GT(PanelHeight[MacdPanel], macdHeight);
  EXPECT_EQ(30, QvzLinePeriods[2]);
  double sum = 0;
  for (int i = 971; i <= 1000; ++i) sum += BarArray[i].Close;
  EXPECT_NEAR(sum / 30.0, AverageTable[1000].Average2, 0.5);
  EXPECT_NE(before, Picture());
  Picture().save(QString::fromStdString(velmora_test::OutputDir() + "/settings-chart-after-touroku.png"));
  // and the file holds the new values
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, bytes));
  EXPECT_EQ(60, uint8_t(bytes[TeisuRecordSize + 2904]));
  EXPECT_EQ(30, uint8_t(bytes[TeisuRecordSize + 2072]));
}

TEST_F(BackToChart, WithoutTheWindowRegisteredTheChartSaysSo) {
  ChartDisp();
  velmora_test::ScriptedDialogs dialogs;
  DremaltForm->MenuItem("tei1")->trigger();
  EXPECT_TRUE(TeisuSetForm.isNull());
  EXPECT_TRUE(dialogs.Saw(nav::NotAvailableText));
}

TEST_F(BackToChart, EscAlsoRedrawsTheChart) {
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  TeisuSetOpenerApply(TeisuOpenerKind::Chart);
  TeisuSetFormShow();
  TeisuSetForm->ShowPage(PageShihyo1);
  auto* vr = TeisuSetForm->C<QLineEdit>("VR");
  vr->setText("9");
  emit vr->textEdited("9");
  ChartDrawDone = 0;
  TeisuSetForm->Esc->trigger();
  QApplication::processEvents();
  EXPECT_EQ(1, ChartDrawDone);
  EXPECT_EQ(9, VrPeriod);
}

}  // namespace
}  // namespace settings_test
