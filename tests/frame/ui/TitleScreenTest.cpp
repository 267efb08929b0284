// The program frame end to end on the offscreen platform: start-up on a fresh
// data folder with a delivered distribution, mode switches, the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <stdexcept>
#include <sstream>

#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "chart/ui/Dremalt.h"
#include "book/ui/TamaForm.h"
#include "prices/ui/KabukaGtForm.h"
#include "results/ui/GyskGetForm.h"
#include "app/AppState.h"
#include "frame/ui/Memo.h"
#include "frame/MemoCore.h"
#include "frame/StartUp.h"
#include "app/Navigator.h"
#include "frame/TitleDeco.h"
#include "frame/ui/Velmora.h"
#include "platform/ui/WindowPlace.h"
#include "lists/ui/SimultnForm.h"
#include "platform/ui/QtApplication.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

constexpr int32_t kTitleDay20231011 = 45210;

class FrameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    // the windows the program registers at start
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    df_ = dir_.path() + "/";
    platform::SetFixedClock(kTitleDay20231011, 10, 0);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    SetScreenSizeForTest({});
    platform::SetClock(nullptr);
    app::ResetAllState();
  }

  // A delivered distribution: new master list, settings, pair settings marker and basic pair list.
  void Deliver() {
    SetDataFolder(dir_.path());
    const struct { uint16_t code; const char* name; } stocks[] = {{1001, "日経平均"}, {1301, "潮見水産"}, {7203, "東和自動車"}};
    int i = 0;
    for (auto s : stocks) {
      ++i;
      MeigaraList[i] = MeigaraRecordType{};
      MeigaraList[i].Code = s.code;
      MeigaraList[i].Name.Set(s.name);
      MeigaraList[i].Slot = 1;
      MeigaraList[i].Tani = 100;
      MeigaraList[i].Hoyu = 1;  // a delivered list carries no user marks: cleared by the take-over
    }
    MeigaraList[i + 1] = MeigaraRecordType{};
    MeigaraList[i + 1].Code = 9999;
    MeigaraCount = i;
    EXPECT_TRUE(MeigaraListFileSave(df_ + "銘柄New.dat"));
    TeisuDefaultSet();
    TeisuRec.DayAsiCount = 300;
    TeisuRec.StartScreen = 0;
    ASSERT_TRUE(TeisuSave(df_ + "定数New.dat"));
    EXPECT_TRUE(platform::WriteWholeFile(df_ + "鞘定数New.Dat", "x"));
    EXPECT_TRUE(platform::WriteWholeFile(df_ + "鞘基本New.dat", std::string(200, '\0')));
    app::ResetAllState();
  }

  void InstallPrices() { EXPECT_TRUE(platform::WriteWholeFile(df_ + "株日_9.DAY", std::string(24, '\1'))); }

  void Shot(const char* name) {
    QApplication::processEvents();
    VelmoraForm->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/" + name));
  }

  // Runs the message loop until the program ends (false after `ms`, 10 s unless given).
  bool RunUntilQuit(std::function<void()> action, int ms = 10000) {
    bool timedOut = false;
    QTimer::singleShot(0, action);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      timedOut = true;
      QCoreApplication::exit(99);
    });
    guard.start(ms);
    QCoreApplication::exec();
    return !timedOut;
  }

  TempDir dir_;
  std::string df_;
  QString oldDir_;
};

TEST_F(FrameEndToEnd, FreshFolderTakesTheDistributionOverAndShowsThePairTitle) {
  Deliver();
  ScriptedDialogs dialogs;
  dialogs.Yes();  // the first-install confirmation
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(dialogs.Saw("株式データーの格納領域を作成します"));

  // the list became the master list, the delivered file is gone
  EXPECT_FALSE(platform::FileExists(df_ + "銘柄New.dat"));
  ASSERT_TRUE(platform::FileExists(df_ + "銘柄List070615.dat"));
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_EQ(3, MeigaraCount);
  EXPECT_EQ(7203, MeigaraList[3].Code);
  EXPECT_EQ(0, MeigaraList[3].Hoyu);
  EXPECT_EQ("活動銘柄", ListTitle);

  // settings forced and saved
  app::Renew(TeisuState);
  EXPECT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(242, TeisuRec.DayAsiCount);
  EXPECT_EQ(105, TeisuRec.WeekAsiCount);
  EXPECT_EQ(4, TeisuRec.GraphType);
  EXPECT_EQ(1, TeisuRec.NakanukiFlags);
  EXPECT_EQ(1, TeisuRec.KabukaSource);
  EXPECT_EQ(128, TeisuRec.RosokuFlags & 128);
  EXPECT_FLOAT_EQ(30.0f, TeisuRec.TouhiBairitu[0]);
  EXPECT_FLOAT_EQ(25.0f, TeisuRec.TouhiBairitu[1]);
  EXPECT_FLOAT_EQ(10.0f, TeisuRec.TouhiBairitu[2]);
  EXPECT_EQ(2, TeisuRec.StartScreen);

  // folders and first-install files
  for (const std::string& sub : InstallSubFolders()) EXPECT_TRUE(platform::DirectoryExists(df_ + sub)) << sub;
  EXPECT_EQ(1001 * 8, platform::FileSize(df_ + "低位_1.Day"));
  EXPECT_EQ(1001 * 8, platform::FileSize(df_ + "低位_1.Wek"));
  EXPECT_EQ(1001 * 32, platform::FileSize(df_ + "騰落.day"));
  EXPECT_TRUE(platform::FileExists(df_ + "玉帳記録/売買070920.dat"));
  EXPECT_TRUE(platform::FileExists(df_ + "RegFreeLine.dat"));
  EXPECT_TRUE(platform::FileExists(df_ + "鞘/鞘基本.TRY"));
  EXPECT_FALSE(platform::FileExists(df_ + "鞘基本New.dat"));
  EXPECT_FALSE(platform::FileExists(df_ + "鞘定数New.Dat"));
  EXPECT_TRUE(platform::FileExists(df_ + "鞘定数180101.Dat"));
  EXPECT_TRUE(platform::FileExists(df_ + "WebHosts.txt"));
  EXPECT_EQ(7, SayaTeisu.DispFlags);

  // the pair-trading title screen
  EXPECT_EQ(1, StartupDone);
  EXPECT_EQ(kTitleDay20231011, TodayDate);
  EXPECT_EQ(1, AppMode);
  EXPECT_TRUE(VelmoraForm->isVisible());
  EXPECT_TRUE(VelmoraForm->MainMenuSaya->isVisible());
  EXPECT_FALSE(VelmoraForm->MainMenuKabu->isVisible());
  EXPECT_EQ("Fenwarp", VelmoraForm->LabelTiTle->text());
  EXPECT_TRUE(VelmoraForm->LabelSayaHyuji->isVisible());
  EXPECT_EQ("VelmoraVer231001", VelmoraForm->windowTitle());
  EXPECT_TRUE(VelmoraForm->Component("ImageKuri")->isVisible());  // October
  Shot("title-install.png");
}

// A take-over that stops (a delivered file that cannot be looked at): the
// title comes up with its version, its lines say the take-over is
// unfinished and that the folder is not written until the next start, and
// the failure is told once (not again by what the start could not write
// after it). The next start finishes the take-over, and the title says
// nothing of it any more.
TEST_F(FrameEndToEnd, ATakeOverThatStopsIsToldOnTheTitleUntilTheNextStartFinishesIt) {
  Deliver();
  {
    ScriptedDialogs dialogs;
    platform::FailLooksAt(df_ + "鞘基本New.dat", 100, EIO);
    new TVelmoraForm;
    platform::ResetLookFailures();
    ASSERT_TRUE(VelmoraForm);
    EXPECT_TRUE(platform::FileExists(df_ + "銘柄New.dat"));
    EXPECT_FALSE(platform::FileExists(df_ + "銘柄List070615.dat"));
    ASSERT_EQ(1u, dialogs.Shown().size()) << dialogs.Texts().back();
    EXPECT_EQ("warning", dialogs.Shown()[0].kind);
    EXPECT_NE(std::string::npos, dialogs.Shown()[0].text.find(UnfinishedTakeOverText)) << dialogs.Shown()[0].text;
    ASSERT_EQ(1u, VelmoraForm->Canvas()->WrittenLines().size());
    const QStringList lines = VelmoraForm->Canvas()->WrittenLines()[0];
    ASSERT_EQ(3, lines.size());
    EXPECT_EQ(QString::fromUtf8(UnfinishedTakeOverText), lines[0]);
    EXPECT_EQ("VelmoraVer231001", VelmoraForm->windowTitle());
    Shot("title-take-over-unfinished.png");
    delete VelmoraForm.data();
  }
  app::ResetAllState();
  ScriptedDialogs dialogs;
  dialogs.Yes();  // the first-install confirmation
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  EXPECT_FALSE(platform::FileExists(df_ + "銘柄New.dat"));
  EXPECT_TRUE(platform::FileExists(df_ + "銘柄List070615.dat"));
  EXPECT_TRUE(VelmoraForm->Canvas()->WrittenBoxes().empty());
  delete VelmoraForm.data();
}

// Answered No, the first installation creates nothing, the title says so and
// the next start asks again; the take-over before the question is done.
TEST_F(FrameEndToEnd, DeclinedFirstInstallCreatesNothingAndAsksAgain) {
  Deliver();
  const std::vector<std::string> made = {"低位_1.Day", "低位_1.Wek", "騰落.day", "玉帳記録/売買070920.dat",
                                         "RegFreeLine.dat"};
  {
    ScriptedDialogs dialogs;
    dialogs.No();
    new TVelmoraForm;
    ASSERT_TRUE(VelmoraForm);
    EXPECT_TRUE(dialogs.Saw("株式データーの格納領域を作成します"));
    for (const std::string& f : made) EXPECT_FALSE(platform::FileExists(df_ + f)) << f;
    EXPECT_FALSE(platform::FileExists(df_ + "銘柄New.dat"));
    EXPECT_TRUE(platform::FileExists(df_ + "銘柄List070615.dat"));
    EXPECT_TRUE(platform::DirectoryExists(df_ + "玉帳記録"));
    EXPECT_TRUE(InstallPending(df_).Value());
    // the title screen says it
    ASSERT_EQ(1u, VelmoraForm->Canvas()->WrittenBoxes().size());
    Shot("title-install-declined.png");
    delete VelmoraForm.data();
  }
  app::ResetAllState();
  {
    ScriptedDialogs dialogs;
    dialogs.Yes();
    new TVelmoraForm;
    EXPECT_TRUE(dialogs.Saw("株式データーの格納領域を作成します"));
    for (const std::string& f : made) EXPECT_TRUE(platform::FileExists(df_ + f)) << f;
    EXPECT_FALSE(InstallPending(df_).Value());
    EXPECT_FALSE(platform::FileExists(df_ + InstallPendingFileName));
    EXPECT_TRUE(VelmoraForm->Canvas()->WrittenBoxes().empty());
    delete VelmoraForm.data();
  }
  // installed: nothing is asked any more
  app::ResetAllState();
  ScriptedDialogs dialogs;
  new TVelmoraForm;
  EXPECT_FALSE(dialogs.Saw("株式データーの格納領域を作成します"));
}

// The installation writes its progress on the title window: the lines and
// counters of the trade-record and free-line files it makes. When it ends
// they are gone from where they were written, whatever the window's menu
// takes of its height; only the installation's own two lines stay.
TEST_F(FrameEndToEnd, InstallationProgressIsGoneFromTheTitleWhenItEnds) {
  Deliver();
  {
    ScriptedDialogs dialogs;
    dialogs.Yes();  // the first-install confirmation
    new TVelmoraForm;
  }
  ASSERT_TRUE(VelmoraForm && VelmoraForm->isVisible());
  // the files are made again, this time with the window on the screen
  ASSERT_TRUE(platform::DeleteFile(df_ + "玉帳記録/売買070920.dat"));
  ASSERT_TRUE(platform::DeleteFile(df_ + "RegFreeLine.dat"));
  TitleCanvasWidget* canvas = VelmoraForm->Canvas();
  QApplication::processEvents();
  ASSERT_LT(canvas->height(), VelmoraForm->height());  // the menu takes its part
  {
    ScriptedDialogs dialogs;
    dialogs.Yes();
    platform::Result<bool> installed = FirstInstall(*VelmoraForm);
    ASSERT_TRUE(installed.Ok());
    EXPECT_TRUE(installed.Value());
  }
  ASSERT_TRUE(platform::FileExists(df_ + "RegFreeLine.dat"));
  QApplication::processEvents();
  // the window as it shows its canvas (the labels over it left out)
  QImage shown(canvas->size(), QImage::Format_RGB32);
  canvas->render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  shown.save(QString::fromStdString(velmora_test::OutputDir() + "/title-after-installation.png"));
  // where the progress was written: its two lines from the middle less 50 at
  // 15 % of the height, its counter 50 below
  const int W = canvas->width(), H = canvas->height();
  const QRect progress(QPoint(W / 2 - 60, static_cast<int>(H * 0.15) - 4),
                       QPoint(W - 1, static_cast<int>(H * 0.15) + 50 + 24));
  int ink = 0;
  for (int y = progress.top(); y <= progress.bottom(); ++y)
    for (int x = progress.left(); x <= progress.right(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
  EXPECT_EQ(ink, 0) << "progress texts left on the title";
  delete VelmoraForm.data();
}

TEST_F(FrameEndToEnd, F10SwitchesModesAndEscAsksBeforeItEnds) {
  Deliver();
  ScriptedDialogs dialogs;
  dialogs.Yes();
  EditionCaption = "個人投資家版";
  new TVelmoraForm;
  VelmoraForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(VelmoraForm));

  // without installed prices the switch refuses
  QTest::keyClick(VelmoraForm, Qt::Key_F10);
  EXPECT_EQ(1, AppMode);
  Shot("title-guard.png");

  InstallPrices();
  QTest::keyClick(VelmoraForm, Qt::Key_F10);
  EXPECT_EQ(0, AppMode);
  EXPECT_TRUE(VelmoraForm->MainMenuKabu->isVisible());
  EXPECT_FALSE(VelmoraForm->MainMenuSaya->isVisible());
  EXPECT_EQ("Velmora", VelmoraForm->LabelTiTle->text());
  EXPECT_FALSE(VelmoraForm->LabelSayaHyuji->isVisible());
  app::Renew(TeisuState);
  EXPECT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(1, TeisuRec.StartScreen);
  VelmoraForm->Canvas()->ClearCanvas();
  Shot("title-stock.png");

  QTest::keyClick(VelmoraForm, Qt::Key_F10);
  EXPECT_EQ(1, AppMode);
  EXPECT_EQ("Fenwarp", VelmoraForm->LabelTiTle->text());
  EXPECT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(2, TeisuRec.StartScreen);
  Shot("title-pair.png");

  // V-E-R shows the version on the canvas
  for (auto k : {Qt::Key_V, Qt::Key_E, Qt::Key_R}) QTest::keyClick(VelmoraForm, k);
  EXPECT_EQ("", ScratchText);
  Shot("title-version.png");

  // Esc asks first: いいえ (or a second Esc on the question) and the program runs on
  dialogs.No();
  EXPECT_FALSE(RunUntilQuit([] { QTest::keyClick(VelmoraForm, Qt::Key_Escape); }, 300));
  EXPECT_TRUE(dialogs.Saw("「Velmora」を終了しますか？"));
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());
  dialogs.Yes();
  EXPECT_TRUE(RunUntilQuit([] { QTest::keyClick(VelmoraForm, Qt::Key_Escape); }));
}

TEST_F(FrameEndToEnd, ExitItemReleasesTheMainWindowAndEnds) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  DremaltForm = new TDremaltForm;  // an open chart is destroyed before the main window goes
  RunFlag = 1;
  bool chartGoneFirst = false;
  EXPECT_TRUE(RunUntilQuit([&] {
    VelmoraForm->ExitSaya->trigger();
    chartGoneFirst = DremaltForm.isNull() && !VelmoraForm.isNull();
  }));
  EXPECT_TRUE(chartGoneFirst);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(VelmoraForm);
  EXPECT_EQ(0, RunFlag);
  if (DremaltForm) delete DremaltForm.data();
}

TEST_F(FrameEndToEnd, MainWindowComesBackWithRememberedBoundsWithoutStartingAgain) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  VelmoraForm->setGeometry(120, 60, 900, 650);
  const QRect kept = platform::KeptBounds(VelmoraForm);  // the frame's corner, as every kept window
  nav::Call(nav::HideMainForm);
  EXPECT_FALSE(VelmoraForm->isVisible());
  EXPECT_EQ(900, MainFormWidth);
  EXPECT_EQ(kept.x(), MainFormLeft);
  EXPECT_EQ(nav::Ask(nav::MainFormRestore), true);
  EXPECT_TRUE(VelmoraForm->isVisible());
  HideMainForm();
  // a released main window is created again by the restore; start-up is not repeated
  delete VelmoraForm.data();
  TeisuRec.DayAsiCount = 777;
  TitleDisp();
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());
  EXPECT_EQ(777, TeisuRec.DayAsiCount);
  EXPECT_EQ(900, VelmoraForm->width());
  EXPECT_EQ(650, VelmoraForm->height());
  EXPECT_EQ(120, VelmoraForm->geometry().x());
}

// The title keeps its bounds through the windows it hides and shows again
// and through the switch of modes: at its start place and size, and after
// the user moved and sized it. It grew once (1024 x 748 to 1032 x 756, its
// corner moved up and left) after F10 and F2 業績取得, Esc: a title shown again
// while it stood on the screen took the bounds of one never hidden.
TEST_F(FrameEndToEnd, TitleKeepsItsBoundsThroughTheWindowsItHides) {
  Deliver();
  // a stock of the last code group too, so that the price store made below
  // counts as installed
  SetDataFolder(dir_.path());
  const uint16_t codes[] = {1001, 1301, 7203, 9101};
  for (int i = 1; i <= 4; ++i) {
    MeigaraList[i] = MeigaraRecordType{};
    MeigaraList[i].Code = codes[i - 1];
    MeigaraList[i].Name.Set("銘柄" + std::to_string(codes[i - 1]));
    MeigaraList[i].Slot = 1;
    MeigaraList[i].Tani = 100;
  }
  MeigaraList[5] = MeigaraRecordType{};
  MeigaraList[5].Code = 9999;
  MeigaraCount = 4;
  ASSERT_TRUE(MeigaraListFileSave(df_ + "銘柄New.dat"));
  app::ResetAllState();
  RegisterFrameWindows();
  RegisterPricesWindows();
  RegisterResultsWindows();
  RegisterBookWindows();
  ScriptedDialogs dialogs;
  dialogs.Yes();
  dialogs.AllowUnexpected(true);
  EditionCaption = "個人投資家版";
  SetScreenSizeForTest(QSize(1366, 768));
  new TVelmoraForm;
  // an empty price store, as its creation in the price window makes it
  KabukaCreateView store;
  store.Ask = [](const std::string&) { return true; };
  store.Tell = [](const std::string&) {};
  const platform::Result<bool> made = KabukaStoreCreate(store);
  ASSERT_TRUE(made && made.Value()) << made.status().Text();
  ASSERT_TRUE(InstalledPricesReady(DataFolder));
  QApplication::processEvents();
  ASSERT_TRUE(VelmoraForm && VelmoraForm->isVisible());
  ASSERT_EQ(1, AppMode);
  auto bounds = [] {
    const QRect r(platform::KeptBounds(VelmoraForm).topLeft(), VelmoraForm->size());
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
  };
  const struct Road {
    const char* what;
    std::function<void()> go;
  } roads[] = {
      {"F10 to the stock title", [] { QTest::keyClick(VelmoraForm, Qt::Key_F10); }},
      {"F2 業績取得, Esc",
       [] {
         QTest::keyClick(VelmoraForm, Qt::Key_F2);
         ASSERT_TRUE(GyskGetForm);
         EXPECT_FALSE(VelmoraForm->isVisible());
         QTest::keyClick(GyskGetForm, Qt::Key_Escape);
       }},
      {"F1 株価取得, Esc",
       [] {
         QTest::keyClick(VelmoraForm, Qt::Key_F1);
         ASSERT_TRUE(KabuGetForm);
         EXPECT_FALSE(VelmoraForm->isVisible());
         KabuGetForm->EscKabukaGetClick();  // F1ESC:終了
       }},
      {"F3 玉帳, Esc (the title is made again)",
       [] {
         QTest::keyClick(VelmoraForm, Qt::Key_F3);
         ASSERT_TRUE(TamaForm);
         QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         EXPECT_FALSE(VelmoraForm);
         TamaForm->TamaChoClose();  // Esc終了
       }},
      {"F10 to the pair title", [] { QTest::keyClick(VelmoraForm, Qt::Key_F10); }},
      {"F1 株価読込 of the pair title, Esc",
       [] {
         QTest::keyClick(VelmoraForm, Qt::Key_F1);
         ASSERT_TRUE(KabuGetForm);
         KabuGetForm->EscKabukaGetClick();  // F1ESC:終了
       }},
  };
  for (const bool moved : {false, true}) {
    if (moved) VelmoraForm->setGeometry(300, 120, 900, 640);  // the user's place and size
    const std::string kept = bounds();
    if (!moved) {
      EXPECT_EQ(QSize(1024, 748), VelmoraForm->size());
    }
    for (const Road& r : roads) {
      SCOPED_TRACE(std::string(r.what) + (moved ? ", moved" : ""));
      r.go();
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ASSERT_TRUE(VelmoraForm);
      EXPECT_TRUE(VelmoraForm->isVisible());
      EXPECT_EQ(kept, bounds());
    }
  }
}

TEST_F(FrameEndToEnd, GuardedItemsOnlyDrawTheRefusal) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  EXPECT_TRUE(platform::WriteWholeFile(df_ + "株日_9.DAY", ""));  // present but empty
  VelmoraForm->Canvas()->ClearCanvas();
  QApplication::processEvents();
  QImage before = VelmoraForm->Canvas()->Canvas().Image().copy();
  VelmoraForm->SayaTamaDisp->trigger();
  QImage after = VelmoraForm->Canvas()->Canvas().Image();
  EXPECT_NE(before, after);
  EXPECT_TRUE(VelmoraForm->isVisible());
  EXPECT_EQ(1, AppMode);
  VelmoraForm->Velmora->trigger();
  EXPECT_EQ(1, AppMode);
}

// Before the first price read the guarded items of the title refuse with
// the words of what is missing, the installation or the read, written once
// in one place however many items are tried: F7, F10, F11 and F2 on the pair
// title.
void GuardRefusalRoad(bool install, const std::vector<std::string>& lines) {
  {
    ScriptedDialogs dialogs;
    if (install) dialogs.Yes();
    else dialogs.No();
    new TVelmoraForm;
  }
  ASSERT_TRUE(VelmoraForm);
  ASSERT_EQ(1, AppMode);
  ASSERT_FALSE(platform::FileExists(DataFolder + "株日_9.DAY"));
  TVelmoraForm* f = VelmoraForm;
  f->Canvas()->ClearCanvas();
  QStringList expected;
  for (const std::string& l : lines) expected << QString::fromStdString(l);
  for (QAction* item : {f->MenuChartDirect, f->Velmora, f->TeisuSet, f->SayaTekikakuMeigara}) {
    SCOPED_TRACE(item->objectName().toStdString());
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(VelmoraForm);
    EXPECT_EQ(1, AppMode);
    ASSERT_EQ(1u, f->Canvas()->WrittenBoxes().size());
    EXPECT_EQ(expected, f->Canvas()->WrittenLines().back());
  }
}

TEST_F(FrameEndToEnd, GuardRefusalOnceInItsPlaceAsksForTheReadWhenInstalled) {
  Deliver();
  ASSERT_NO_FATAL_FAILURE(GuardRefusalRoad(true, {GuardReadText1, GuardReadText2}));
  Shot("title-guard-not-read.png");
}

TEST_F(FrameEndToEnd, GuardRefusalOnceInItsPlaceAsksForTheInstallationWhenNotInstalled) {
  Deliver();
  ASSERT_NO_FATAL_FAILURE(GuardRefusalRoad(false, {GuardText1, GuardText2}));
  Shot("title-guard-not-installed.png");
}

// Ink in the band of the line the main window writes for a command that is not available.
bool NoticeShown() {
  const std::vector<QRect>& boxes = VelmoraForm->Canvas()->WrittenBoxes();
  if (boxes.empty()) return false;
  const QImage img = VelmoraForm->Canvas()->Canvas().Image();
  const QRect box = boxes.back() & img.rect();
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

// Every item whose window is not built yet tells so in one line and prepares
// nothing: the main window stays, no setting is saved.
TEST_F(FrameEndToEnd, ItemsOfWindowsNotBuiltYetSaySoAndDoNothingElse) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  InstallPrices();
  ASSERT_TRUE(platform::WriteWholeFile(df_ + "株日_1.DAY", std::string(24, '\1')));  // the pair-screening guard
  nav::Unregister(nav::ChartFirstUseSetup);
  nav::Unregister(nav::KabukaShutokuStart);
  nav::Unregister(nav::ListMakeForm);
  ASSERT_TRUE(platform::DeleteFile(TeisuFilePath));
  TVelmoraForm* f = VelmoraForm;
  // (the simulation items open the simulation window, registered by the lists area)
  const std::vector<QAction*> items = {
      f->ChartDisplay,    f->MenuSayaChartDirect, f->KabukaShutoku,    f->Gyoseki,           f->TamaDisp,
      f->PortFolioShow,   f->MeigaraSakusei,      f->TeisuSet,
      f->SayaTekikakuMeigara, f->SayaKumiawase,
      f->SayaTamaDisp,    f->SayaKihonKumiawase,  f->NiniMeigaraSaya,  f->MenuSayaTyumoku,   f->SayaKaikouhoList,
      f->SayaShikake,     f->SyoyuSaya,           f->MotoSyoyuSaya,    f->Dougyoshu,         f->SoukanKeisuuMeigara};
  for (QAction* item : items) {
    SCOPED_TRACE(item->objectName().toStdString());
    f->Canvas()->ClearCanvas();
    ASSERT_FALSE(NoticeShown());
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(VelmoraForm);
    EXPECT_TRUE(NoticeShown());
    EXPECT_TRUE(VelmoraForm->isVisible());
  }
  EXPECT_FALSE(platform::FileExists(TeisuFilePath));
  EXPECT_EQ(1, AppMode);
}

// The weekly energy item has no screen: it runs nothing, says so in one
// line and the title screen is back. The hidden TK item runs its screen in
// the simulation window.
TEST_F(FrameEndToEnd, WeeklyEnergySaysItHasNoScreenAndTheTKItemRunsItsScreen) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  InstallPrices();
  TVelmoraForm* f = VelmoraForm;
  f->Canvas()->ClearCanvas();
  f->WeekEnergy->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"週足エネルギーの画面はありません。"});
  EXPECT_FALSE(SimultnForm);

  dialogs.Clear();
  f->TKhouSimClick();  // hidden and disabled in the menu
  QApplication::processEvents();
  ASSERT_TRUE(SimultnForm);
  EXPECT_EQ(SimultnForm->windowTitle().toStdString(), "ＴＫ法シミュレーション");
  EXPECT_FALSE(dialogs.Saw(nav::NotAvailableText));
  delete SimultnForm;
}

// 足分析連続 opens the simulation window before its date prompt: cancelling
// the prompt, or a list that cannot be read, gives the title back without the
// empty window behind it.
TEST_F(FrameEndToEnd, TheChainsDatePromptCancelledLeavesNoEmptySimulationWindow) {
  for (bool listThere : {false, true}) {
    SCOPED_TRACE(listThere ? "prompt cancelled" : "no list to read");
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    new TVelmoraForm;
    InstallPrices();
    if (listThere) {
      SetDataFolder(dir_.path());
      MeigaraList[1] = MeigaraRecordType{};
      MeigaraList[1].Code = 1001;
      MeigaraList[1].Slot = 1;
      MeigaraList[2] = MeigaraRecordType{};
      MeigaraList[2].Code = 9999;
      MeigaraCount = 1;
      ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
      dialogs.InputCancel();
    }
    TVelmoraForm* f = VelmoraForm;
    f->show();
    TeisuRec.AfterLoadRunFlags = 0;
    f->AshibunsekiRenzoku->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    if (listThere) {
      EXPECT_TRUE(dialogs.Saw("シュミレーション設定期日"));
    }
    EXPECT_TRUE(!SimultnForm || !SimultnForm->isVisible()) << SimultnForm->windowTitle().toStdString();
    ASSERT_TRUE(VelmoraForm);
    EXPECT_TRUE(VelmoraForm->isVisible());
    delete SimultnForm;
    delete VelmoraForm.data();
    QApplication::processEvents();
  }
}

// Once its area registers the window, an item opens it after the menu's own
// steps, without a change to the main window.
TEST_F(FrameEndToEnd, ItemsOpenRegisteredWindowsAfterTheirOwnSteps) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  InstallPrices();
  TVelmoraForm* f = VelmoraForm;
  std::vector<std::string> opened;
  // each opener brings up a window of its own (the title hides only for one)
  QWidget window;
  auto mark = [&](const char* what) {
    opened.push_back(what);
    window.show();
  };

  // the settings window: the main window stays visible
  nav::Register(nav::TeisuSetForm, [&] { mark("settings"); });
  f->TeisuSet->trigger();
  EXPECT_EQ(TeisuOpener, OpenerTag::Title);
  EXPECT_TRUE(f->isVisible());

  // the price-loading settings in settings mode
  nav::Register(nav::KabukaSyutokuSetteiDisp, [&](uint8_t mode) { mark(mode == 0 ? "loading 0" : "loading 1"); });
  CurAshi = AshiType::Week;
  f->KabukaSettei->trigger();
  EXPECT_EQ(CurAshi, AshiType::Day);

  // the pair book from the pair menu
  nav::Register(nav::TamaChoOpen, [&](int32_t) { mark("book"); });
  f->SayaTamaDisp->trigger();
  EXPECT_EQ(TamaCallerName, OpenerTag::SayaTitle);
  EXPECT_EQ(CurAccountNo, 1);
  EXPECT_EQ(SayaTamaMode, 1);
  EXPECT_FALSE(f->isVisible());
  f->show();
  window.hide();

  // a screen: the chained-run bits are off in the file for the run, back in memory after it
  TeisuRec.AfterLoadRunFlags = 1 | 2 | 16;
  uint8_t during = 0;
  nav::Register(nav::AshiBunsekiSimRun, [&](uint8_t chained) {
    during = TeisuRec.AfterLoadRunFlags;
    mark(chained == 0 ? "bar analysis" : "chained");
  });
  f->HiAsiBunseki->trigger();
  EXPECT_EQ(during, 2);
  EXPECT_EQ(TeisuRec.AfterLoadRunFlags, 1 | 2 | 16);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, bytes));
  EXPECT_EQ(static_cast<uint8_t>(bytes.at(TeisuRecordSize + 2397)), 2);
  EXPECT_EQ(RunFlag, 1);
  // the window's switch turns the weekly follow-on run on during the run: the
  // user's own value keeps that change
  nav::Register(nav::AshiBunsekiSimRun, [&](uint8_t) { TeisuRec.AfterLoadRunFlags |= 8; });
  f->show();
  f->HiAsiBunseki->trigger();
  EXPECT_EQ(TeisuRec.AfterLoadRunFlags, 1 | 2 | 8 | 16);
  // in the chain, the switch turning the daily run off reaches the user's own
  // value and the file, and nothing else does
  f->show();
  nav::Register(nav::SimultnForm, [] {});
  nav::Register(nav::SimKijituInput, [](int32_t) -> int32_t { return 1; });
  nav::Register(nav::SantenChrgSimRun, [](uint8_t) {});
  nav::Register(nav::QVZSihyoSimRun, [](uint8_t) {});
  nav::Register(nav::AshiBunsekiSimRun, [&](uint8_t) {
    if (CurAshi == AshiType::Day) {
      TeisuRec.AfterLoadRunFlags &= static_cast<uint8_t>(~16);
      ASSERT_TRUE(TeisuSave(TeisuFilePath));  // as the window's switch saves
    }
  });
  TeisuRec.AfterLoadRunFlags = 2 | 16;
  f->AshibunsekiRenzoku->trigger();
  EXPECT_EQ(TeisuRec.AfterLoadRunFlags, 2);
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, bytes));
  EXPECT_EQ(static_cast<uint8_t>(bytes.at(TeisuRecordSize + 2397)), 2);
  nav::Unregister(nav::SimultnForm);
  nav::Unregister(nav::SimKijituInput);
  nav::Unregister(nav::SantenChrgSimRun);
  nav::Unregister(nav::QVZSihyoSimRun);
  f->show();
  window.hide();

  // pair lists: the spread chart opens the list, the pair set-up window goes
  // for most of them, the main window hides when the list holds pairs
  int released = 0;
  nav::Register(nav::SayaShikakeFormRelease, [&] { ++released; });
  nav::Register(nav::SayaListOpen, [&](uint8_t report) {
    mark(report == 1 ? "list" : "first list");
    SayaListCount = SayaListPath.ends_with("鞘注目.TRY") ? 2 : 0;
  });
  f->SoukanKeisuuMeigara->trigger();
  EXPECT_EQ(SayaListPath, SayaFolder + "鞘相関.TRY");
  EXPECT_EQ(released, 0);
  EXPECT_TRUE(f->isVisible());  // an empty list
  window.hide();
  f->MenuSayaTyumoku->trigger();
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(f->isVisible());
  f->show();
  window.hide();

  // the stock menu's spread chart: the first list with pairs
  ChartKind = ChartKindType::Kabuka;
  opened.clear();
  f->MenuSayaChartDirect->trigger();
  EXPECT_EQ(opened, (std::vector<std::string>{"first list", "first list", "first list", "first list"}));
  EXPECT_EQ(SayaListPath, SayaFolder + "鞘注目.TRY");
  EXPECT_EQ(ChartKind, ChartKindType::Saya);
  EXPECT_FALSE(f->isVisible());
  f->show();
  window.hide();

  // the portfolio does nothing while the pair set-up window is open
  nav::Register(nav::SayaShikakeFormExists, [] { return true; });
  nav::Register(nav::PortFolioDisp, [&] { mark("portfolio"); });
  opened.clear();
  f->Canvas()->ClearCanvas();
  f->PortFolioShow->trigger();
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(NoticeShown());
  EXPECT_TRUE(f->isVisible());
}

// A window that does not come up (its opener showed its messages and gave up,
// as the chart does on a data folder it cannot write, or threw) leaves the
// title screen on the screen; one that comes up hides it.
TEST_F(FrameEndToEnd, FailedHandOffLeavesTheTitleVisible) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  InstallPrices();
  TVelmoraForm* f = VelmoraForm;
  ASSERT_TRUE(f->isVisible());

  int calls = 0;
  nav::Register(nav::ChartFirstUseSetup, [&] {
    ++calls;
    platform::ShowWarning("設定ファイルを保存できません。");
    platform::ShowWarning("チャートを表示できません。");
  });
  f->MenuChartDirect->trigger();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(f->isVisible());

  nav::Register(nav::ChartFirstUseSetup, [] { throw std::runtime_error("チャートを表示できません。"); });
  EXPECT_THROW(f->MenuChartDirectClick(), std::runtime_error);
  EXPECT_TRUE(f->isVisible());

  // the other hand-offs alike: a pair list with pairs whose chart did not open,
  // a screen that ended without a window
  nav::Register(nav::SayaListOpen, [](uint8_t) { SayaListCount = 3; });
  f->SyoyuSaya->trigger();
  EXPECT_TRUE(f->isVisible());
  nav::Register(nav::AshiBunsekiSimRun, [](uint8_t) {});
  f->ShuAsiBunseki->trigger();
  EXPECT_TRUE(f->isVisible());

  QWidget chart;
  nav::Register(nav::ChartFirstUseSetup, [&] { chart.show(); });
  f->MenuChartDirect->trigger();
  EXPECT_TRUE(chart.isVisible());
  EXPECT_FALSE(f->isVisible());
}

TEST_F(FrameEndToEnd, MenusCarryEveryItem) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  auto captions = [](QWidget* bar, bool visibleOnly) {
    std::vector<std::string> out;
    for (QAction* a : bar->actions())
      if (!visibleOnly || a->isVisible()) out.push_back(a->text().toStdString());
    return out;
  };
  EXPECT_EQ((std::vector<std::string>{"Esc終了", "F7チャート", "F8鞘チャート", "F1株価読込", "F2業績読込", "F3玉帳",
                                      "F4ポートフォリオ", "F5ﾘｽﾄ作成", "F6シミュレーション", "F10Fenwarp",
                                      "F11指標定数設定", "株価読込設定", "F12Help", "Cntl+Insバックアップ"}),
            captions(VelmoraForm->MainMenuKabu, true));
  EXPECT_EQ(24u, captions(VelmoraForm->MainMenuKabu, false).size());
  EXPECT_EQ((std::vector<std::string>{"Esc終了", "F7チャート直行", "F8鞘チャート", "F1株価読込", "F2鞘適格銘柄",
                                      "F3鞘玉帳", "F4基本鞘", "F5任意鞘", "F6注目鞘", "鞘買候補", "仕掛候補", "F9保有鞘",
                                      "F10Velmora", "元保有鞘", "同業種鞘", "相関係数鞘銘柄", "F12Help",
                                      "Cntl+Insバックアップ"}),
            captions(VelmoraForm->MainMenuSaya, true));
  EXPECT_EQ(QKeySequence("Shift+F6"), VelmoraForm->HiAsiBunseki->shortcut());
  EXPECT_EQ(QKeySequence("Ctrl+F6"), VelmoraForm->WeekEnergy->shortcut());
  EXPECT_EQ(QKeySequence("Shift+F2"), VelmoraForm->SayaKumiawase->shortcut());
  EXPECT_EQ("「Velmora」終了", VelmoraForm->ExitFinal->toolTip().toStdString());
  EXPECT_FALSE(VelmoraForm->TKhouSim->isVisible());
  EXPECT_FALSE(VelmoraForm->TKhouSim->isEnabled());
  EXPECT_FALSE(VelmoraForm->BachoDispPrint->isVisible());
  EXPECT_FALSE(VelmoraForm->Install->isEnabled());
}

TEST_F(FrameEndToEnd, SeasonalTitleScreens) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  const struct { int32_t day; const char* file; const char* picture; } cases[] = {
      {44928, "title-20230102.png", "ImageUsagi"},  // New Year 2023
      {45284, "title-20231224.png", "ImageNoel"},
      {45158, "title-20230820.png", "ImageTaki"},
  };
  for (const auto& c : cases) {
    app::ResetAllState();
    platform::SetFixedClock(c.day, 10, 0);
    EditionCaption = "個人投資家版";
    new TVelmoraForm;
    EXPECT_TRUE(VelmoraForm->Component(c.picture)->isVisible()) << c.file;
    Shot(c.file);
    delete VelmoraForm.data();
  }
}

// The memo window on a stock memo.
TEST_F(FrameEndToEnd, MemoDeleteEditsAndSaveStampsOnce) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  SetDataFolder(dir_.path());
  EXPECT_TRUE(platform::ForceDirectories(df_ + "メモ"));
  std::string file = MemoPathOf(1301);
  EXPECT_TRUE(platform::WriteTextLines(file, {"2023/10/10", "買い候補"}));
  MemoFormOpen(file, "1301 潮見水産");
  ASSERT_TRUE(MemoForm);
  EXPECT_EQ("2023/10/10\n買い候補", MemoForm->MemoText->toPlainText().toStdString());
  MemoForm->activateWindow();
  MemoForm->MemoText->setFocus();
  MemoForm->MemoText->moveCursor(QTextCursor::End);
  QTest::keyClick(MemoForm->MemoText, Qt::Key_Left);
  QTest::keyClick(MemoForm->MemoText, Qt::Key_Delete);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(MemoForm);  // Delete edits; the window stays
  EXPECT_EQ("2023/10/10\n買い候", MemoForm->MemoText->toPlainText().toStdString());
  MemoForm->Save->trigger();
  MemoForm->Save->trigger();
  std::vector<std::string> lines;
  EXPECT_TRUE(platform::ReadTextLines(file, lines));
  EXPECT_EQ((std::vector<std::string>{"2023/10/11", "買い候"}), lines);
  // Esc leaves without saving
  MemoForm->MemoText->setPlainText("捨てる");
  QTest::keyClick(MemoForm->MemoText, Qt::Key_Escape);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(MemoForm);
  EXPECT_TRUE(platform::ReadTextLines(file, lines));
  EXPECT_EQ((std::vector<std::string>{"2023/10/11", "買い候"}), lines);
  EXPECT_EQ(1, SayaEscSkip);
  EXPECT_GT(MemoFormWidth, 0);
}

// A memo that cannot be read is told to the user and never saved over: the
// window opens empty and read-only, and no save, Ins or leg switch writes it.
TEST_F(FrameEndToEnd, UnreadableMemoIsToldAndNotSavedOver) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  SetDataFolder(dir_.path());
  const std::string file = MemoPathOf(1301);
  ASSERT_TRUE(platform::ForceDirectories(file));  // a folder of the memo's name: cannot be read
  ASSERT_TRUE(platform::WriteTextLines(file + "/中身.txt", {"残す"}));
  MemoFormOpen(file, "1301 潮見水産");
  ASSERT_TRUE(MemoForm);
  ASSERT_EQ(1u, dialogs.Texts().size());
  const std::string shown = dialogs.Texts()[0];
  EXPECT_NE(std::string::npos, shown.find("メモを読み込めません。")) << shown;
  EXPECT_NE(std::string::npos, shown.find("1301.mem")) << shown;
  EXPECT_NE(std::string::npos, shown.find("保存できません")) << shown;
  EXPECT_EQ("", MemoForm->MemoText->toPlainText().toStdString());
  EXPECT_TRUE(MemoForm->MemoText->isReadOnly());
  EXPECT_FALSE(MemoForm->Save->isEnabled());
  EXPECT_FALSE(MemoForm->Ins->isEnabled());
  MemoForm->MemoText->setPlainText("上書き");
  MemoForm->SaveClick();
  MemoForm->InsClick();
  EXPECT_FALSE(MemoForm->MemoSaveWithDate());
  EXPECT_TRUE(platform::DirectoryExists(file));
  std::vector<std::string> lines;
  EXPECT_TRUE(platform::ReadTextLines(file + "/中身.txt", lines));
  EXPECT_EQ((std::vector<std::string>{"残す"}), lines);
  EXPECT_EQ(1u, dialogs.Texts().size());  // nothing else reported, nothing reported saved

  // a missing memo on the same window is editable again and saving creates it
  const std::string other = MemoPathOf(7203);
  MemoFormOpen(other, "7203 東和自動車");
  EXPECT_EQ(1u, dialogs.Texts().size());
  EXPECT_FALSE(MemoForm->MemoText->isReadOnly());
  EXPECT_TRUE(MemoForm->Save->isEnabled());
  EXPECT_TRUE(MemoForm->Ins->isEnabled());
  MemoForm->MemoText->setPlainText("買い候補");
  MemoForm->Save->trigger();
  EXPECT_TRUE(platform::ReadTextLines(other, lines));
  EXPECT_EQ((std::vector<std::string>{"2023/10/11", "買い候補"}), lines);
}

TEST_F(FrameEndToEnd, MemoOnATargetFileSavesUnchanged) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  SetDataFolder(dir_.path());
  MemoTargetFile = df_ + "list.txt";
  EXPECT_TRUE(platform::WriteTextLines(MemoTargetFile, {"2023/10/10", "一覧"}));
  MemoFormOpen(MemoTargetFile, "一覧");
  EXPECT_EQ("Esc/F12:終了", MemoForm->Exitmemo->text().toStdString());
  EXPECT_FALSE(MemoForm->Help->isEnabled());
  EXPECT_FALSE(MemoForm->Ins->isEnabled());
  EXPECT_FALSE(MemoForm->MenuReadFile->isVisible());
  MemoForm->MemoText->setPlainText("2023/10/10\n一覧\n追加");
  MemoForm->Save->trigger();
  std::vector<std::string> lines;
  EXPECT_TRUE(platform::ReadTextLines(MemoTargetFile, lines));
  EXPECT_EQ((std::vector<std::string>{"2023/10/10", "一覧", "追加"}), lines);
  MemoTargetFile.clear();
}

// The refusal text written on the window shows, beside the season's picture
// rather than over it.
TEST_F(FrameEndToEnd, RefusalTextShowsBesideTheSeasonPicture) {
  platform::SetFixedClock(45272, 10, 0);  // 2023-12-12: the picture at the top left
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  TitleCanvasWidget* c = VelmoraForm->Canvas();
  QWidget* pic = VelmoraForm->Component("ImageC11");
  ASSERT_TRUE(pic->isVisible());
  ASSERT_TRUE(QRect(200, 100, 300, 40).intersects(pic->geometry()));  // where the text would go first
  EXPECT_FALSE(VelmoraForm->PriceGuard());
  QApplication::processEvents();
  ASSERT_EQ(1u, c->WrittenBoxes().size());
  const QRect box = c->WrittenBoxes().back();
  EXPECT_FALSE(box.intersects(pic->geometry()));
  const QImage shown = c->grab().toImage();
  const QImage& drawn = c->Canvas().Image();
  int differ = 0, ink = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      if ((shown.pixel(x, y) & 0xFFFFFF) != (drawn.pixel(x, y) & 0xFFFFFF)) ++differ;
      if ((drawn.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
    }
  EXPECT_EQ(0, differ);
  EXPECT_GT(ink, 100);
  Shot("title-refusal.png");
}

// An empty delivered list is not taken over while the user's master list has
// stocks: the list, its marks and the settings stay as they are.
TEST_F(FrameEndToEnd, EmptyDeliveredListLeavesTheUserListAlone) {
  SetDataFolder(dir_.path());
  const uint16_t codes[] = {1001, 1301, 7203};
  int i = 0;
  for (uint16_t c : codes) {
    ++i;
    MeigaraList[i] = MeigaraRecordType{};
    MeigaraList[i].Code = c;
    MeigaraList[i].RecNo = static_cast<uint16_t>(i);
    MeigaraList[i].Slot = 1;
    MeigaraList[i].Hoyu = 1;
  }
  MeigaraList[i + 1] = MeigaraRecordType{};
  MeigaraList[i + 1].Code = 9999;
  MeigaraCount = i;
  EXPECT_TRUE(MeigaraListFileSave(df_ + "銘柄List070615.dat"));
  TeisuDefaultSet();
  TeisuRec.DayAsiCount = 300;
  ASSERT_TRUE(TeisuSave(df_ + "定数List141129.Dat"));
  // the delivered file: record 0 and an end record only
  MeigaraRecordType recs[2] = {};
  recs[1].Code = 9999;
  EXPECT_TRUE(platform::WriteWholeFile(df_ + "銘柄New.dat", std::string(reinterpret_cast<const char*>(recs), sizeof recs)));
  app::ResetAllState();

  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(dialogs.Saw("に銘柄がありません"));
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_EQ(3, MeigaraCount);
  EXPECT_EQ(1, MeigaraList[2].Hoyu);
  app::Renew(TeisuState);
  EXPECT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(300, TeisuRec.DayAsiCount);
  EXPECT_TRUE(platform::FileExists(df_ + "銘柄New.dat"));

  // with no master list there is nothing to lose: the delivery is taken over
  EXPECT_FALSE(DeliveredListTakeable(df_).Value());
  EXPECT_TRUE(platform::DeleteFile(df_ + "銘柄List070615.dat"));
  EXPECT_TRUE(DeliveredListTakeable(df_).Value());
}

// A master list that puts the reference index 1001 at another slot: the
// start-up moves it back to slot 1 with its records, says so, and the bars it
// loads for 1001 are the index's own.
TEST_F(FrameEndToEnd, StartUpPutsTheIndexBackAtSlotOneBeforeItsBarsAreLoaded) {
  SetDataFolder(dir_.path());
  const struct { uint16_t code, slot; } stocks[] = {{1001, 2}, {1301, 9}, {7203, 1}};
  int i = 0;
  for (auto s : stocks) {
    ++i;
    MeigaraList[i] = MeigaraRecordType{};
    MeigaraList[i].Code = s.code;
    MeigaraList[i].RecNo = static_cast<uint16_t>(i);
    MeigaraList[i].Slot = s.slot;
  }
  MeigaraList[i + 1] = MeigaraRecordType{};
  MeigaraList[i + 1].Code = 9999;
  MeigaraCount = i;
  EXPECT_TRUE(MeigaraListFileSave(df_ + "銘柄List070615.dat"));
  {
    // the daily file: ring place 10 is the newest day; 1001's day at slot 2
    platform::RecordFile f(24);
    ASSERT_TRUE(f.OpenOrCreate(df_ + "株日_1.DAY"));
    KabukaHeaderRecordType h{};
    h.LastDate = static_cast<uint16_t>(kTitleDay20231011 - 1);
    h.DayRingPos = 10;
    ASSERT_TRUE(f.Write(1, &h));
    KabukaBarRecordType b{};
    b.Date = static_cast<uint16_t>(kTitleDay20231011 - 1);
    b.Open = b.High = b.Low = b.Close = 33333;
    KabukaDiskRecordType r{};
    KabukaRecEncode(b, r);
    ASSERT_TRUE(f.Write(1001 + 2 + 10, &r));
  }
  app::ResetAllState();

  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(dialogs.Saw("銘柄リストで指数 1001 の株価の位置が 2 番になっています（正しくは 1 番）。"));
  EXPECT_TRUE(dialogs.Saw("1 番に戻しました"));
  EXPECT_EQ(BarArray[1000].Date, kTitleDay20231011 - 1);
  EXPECT_EQ(BarArray[1000].Close, 33333);
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].Slot, 1);
  EXPECT_EQ(MeigaraList[2].Slot, 9);
}

// A pair settings file that cannot be written is reported; the window still comes up.
TEST_F(FrameEndToEnd, UnwritablePairSettingsDoNotStopTheMainWindow) {
  ASSERT_TRUE(platform::ForceDirectories(df_ + "鞘定数180101.Dat"));
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());
  EXPECT_TRUE(dialogs.Saw("鞘定数180101.Dat"));
}

// The memo window opened again on another stock shows that stock's memo only.
TEST_F(FrameEndToEnd, MemoReopenedOnAnotherStockDropsTheOtherText) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  SetDataFolder(dir_.path());
  EXPECT_TRUE(platform::ForceDirectories(df_ + "メモ"));
  MemoTargetFile = df_ + "help.txt";
  EXPECT_TRUE(platform::WriteTextLines(MemoTargetFile, {"使い方"}));
  MemoFormOpen(MemoTargetFile, "ＨＥＬＰ");
  MemoTargetFile.clear();
  std::string a = MemoPathOf(1301), b = MemoPathOf(7203);
  EXPECT_TRUE(platform::WriteTextLines(a, {"2023/10/10", "買い候補"}));
  MemoFormOpen(a, "1301 潮見水産");
  EXPECT_EQ("Esc:終了", MemoForm->Exitmemo->text().toStdString());
  EXPECT_TRUE(MemoForm->Ins->isEnabled());
  EXPECT_TRUE(MemoForm->Help->isEnabled());
  EXPECT_EQ("2023/10/10\n買い候補", MemoForm->MemoText->toPlainText().toStdString());
  MemoFormOpen(b, "7203 東和自動車");
  EXPECT_EQ("", MemoForm->MemoText->toPlainText().toStdString());
  MemoForm->Save->trigger();
  EXPECT_FALSE(platform::FileExists(b));
  // the same file opened again keeps what is being typed when it has no file yet
  MemoForm->MemoText->setPlainText("様子見");
  MemoFormOpen(b, "7203 東和自動車");
  EXPECT_EQ("様子見", MemoForm->MemoText->toPlainText().toStdString());
}

// The title screen at the default window size (1024 x 748 on a 1366 x 768
// screen): in every season and both modes no text covers another text or a
// picture.
struct Item {
  QString name;
  QRect box;
};

std::string Describe(const Item& a) {
  std::ostringstream s;
  s << a.name.toStdString() << " (" << a.box.x() << "," << a.box.y() << " " << a.box.width() << "x"
    << a.box.height() << ")";
  return s.str();
}

// The main window started on `day` (the season's pictures are placed by the
// date the program starts on).
TVelmoraForm* TitleOn(int32_t day, QSize screen) {
  if (VelmoraForm) delete VelmoraForm.data();
  app::ResetAllState();
  platform::SetFixedClock(day, 10, 0);
  SetScreenSizeForTest(screen);
  EditionCaption = "個人投資家版";
  new TVelmoraForm;
  return VelmoraForm;
}

// The title of `f` laid out again in `mode` at the default bounds for
// `screen`, as a mode switch does; the texts the previous case wrote on it
// go first.
void TitleAgain(TVelmoraForm* f, uint8_t mode, QSize screen) {
  f->LabelFont->hide();
  f->LabelSeikaishotai->hide();
  SetScreenSizeForTest(screen);
  AppMode = mode;
  const FormBounds b = MainFormStartBounds(screen.width(), screen.height());
  f->setGeometry(b.left, b.top, b.width, b.height);
  TitleCompose(f);
  QApplication::processEvents();
}

TEST_F(FrameEndToEnd, NoTextCoversAnotherTextOrAPictureAtTheDefaultSize) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  // One date in each season window; the eve of a holiday adds its "明日は" text.
  const struct { int y, m, d; } dates[] = {
      {2023, 1, 2},  {2024, 1, 3},   {2023, 1, 20}, {2023, 2, 2},   {2023, 2, 10},  {2023, 2, 13},
      {2023, 3, 2},  {2023, 3, 10},  {2023, 3, 20}, {2023, 4, 10},  {2023, 4, 28},  {2023, 5, 3},
      {2023, 5, 20}, {2023, 6, 5},   {2023, 6, 20}, {2023, 7, 5},   {2023, 7, 25},  {2023, 8, 15},
      {2023, 8, 25}, {2023, 9, 15},  {2023, 10, 11}, {2023, 11, 15}, {2023, 12, 12}, {2023, 12, 24},
      {2023, 2, 20}, {2023, 12, 28},
  };
  const QSize screens[] = {QSize(1366, 768), QSize(1600, 1000)};
  std::set<SeasonWindow> windows;
  // One start per date; both screens and both modes lay that window out again.
  for (const auto& dt : dates) {
    const int32_t day = EncodeDay(dt.y, dt.m, dt.d);
    windows.insert(SeasonWindowOfDate(day));
    TVelmoraForm* f = TitleOn(day, screens[0]);
    ASSERT_TRUE(f);
    for (QSize screen : screens) {
      for (uint8_t mode : {uint8_t(1), uint8_t(0)}) {
        TitleAgain(f, mode, screen);
        const std::string what = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " " +
                                 std::to_string(dt.y) + "-" + std::to_string(dt.m) + "-" + std::to_string(dt.d) +
                                 (mode == 1 ? " pair" : " stock");
        ASSERT_EQ(QSize(1024, 748), f->size()) << what;
        std::vector<Item> texts, pictures;
        for (QLabel* l : f->Canvas()->findChildren<QLabel*>()) {
          if (!l->isVisible()) continue;
          if (!l->text().isEmpty()) texts.push_back({l->objectName(), l->geometry()});
          else if (!l->pixmap().isNull()) pictures.push_back({l->objectName(), l->geometry()});
        }
        ASSERT_GE(texts.size(), 4u) << what;
        ASSERT_GE(pictures.size(), 1u) << what;
        for (size_t i = 0; i < texts.size(); ++i) {
          for (size_t j = i + 1; j < texts.size(); ++j) {
            // the title and its shadow are one text
            const QString a = texts[i].name, b = texts[j].name;
            if (a.startsWith("LabelTiTle") && b.startsWith("LabelTiTle")) continue;
            EXPECT_FALSE(texts[i].box.intersects(texts[j].box))
                << what << ": " << Describe(texts[i]) << " ~ " << Describe(texts[j]);
          }
          for (const Item& p : pictures) {
            // A season's caption placed on its picture's corner ("明日は",
            // "昭和の日"): the picture starts inside the caption whatever its size.
            if (texts[i].name == "LabelSeasonMarkSub" && texts[i].box.contains(p.box.topLeft())) continue;
            EXPECT_FALSE(texts[i].box.intersects(p.box)) << what << ": " << Describe(texts[i]) << " ~ " << Describe(p);
          }
        }
        // The texts written on the window: the font hint of a first
        // installation, the prices guard's refusal and a not-yet-built notice.
        f->ShowFontHint("IPAPMincho");
        std::vector<Item> all = pictures;
        all.insert(all.end(), texts.begin(), texts.end());
        for (QLabel* l : {f->LabelFont, f->LabelSeikaishotai}) all.push_back({l->objectName(), l->geometry()});
        for (QWidget* b : {static_cast<QWidget*>(f->ButtonQVZTsusin), static_cast<QWidget*>(f->ButtonYoboIken)})
          all.push_back({b->objectName(), b->geometry()});
        EXPECT_FALSE(f->PriceGuard()) << what;
        f->Notice("この機能はまだ使えません。");
        const std::vector<QRect>& written = f->Canvas()->WrittenBoxes();
        ASSERT_EQ(2u, written.size()) << what;
        EXPECT_FALSE(written[0].intersects(written[1])) << what;
        for (const QRect& w : written) {
          EXPECT_TRUE(f->Canvas()->rect().contains(w)) << what;
          for (const Item& o : all)
            EXPECT_FALSE(w.intersects(o.box)) << what << ": written text (" << w.x() << "," << w.y() << " "
                                              << w.width() << "x" << w.height() << ") ~ " << Describe(o);
        }
        if (dt.m == 12 && dt.d == 12) {
          f->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/title-layout-december-" +
                                                (mode == 1 ? "pair-" : "stock-") + std::to_string(screen.height()) +
                                                ".png"));
        }
      }
    }
  }
  SetScreenSizeForTest({});
  EXPECT_EQ(24u, windows.size());  // every window but None
}

// The title's two buttons 「QVZ通信表示」 and 「要望質問発信」 on every season's
// title, both screens and both modes: no picture shown stands under either
// of them (at the New Year of a year other than 2023 「QVZ通信表示」 stood on
// the right kadomatsu), they stay on the window, and where the pictures leave
// their places free they stand there: 2023's New Year places, else the
// title's.
TEST_F(FrameEndToEnd, TitleButtonsStandOnNoSeasonPicture) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  const struct { int y, m, d; } dates[] = {
      {2023, 1, 2},  {2027, 1, 4},  {2024, 1, 7},   {2027, 1, 20},  {2027, 2, 2},   {2027, 2, 10},
      {2027, 2, 13}, {2027, 3, 2},  {2027, 3, 10},  {2027, 3, 20},  {2027, 4, 10},  {2027, 4, 28},
      {2027, 5, 3},  {2027, 5, 20}, {2027, 6, 5},   {2027, 6, 20},  {2027, 7, 5},   {2027, 7, 25},
      {2027, 8, 15}, {2027, 8, 25}, {2027, 9, 15},  {2027, 10, 11}, {2027, 11, 15}, {2027, 12, 12},
      {2027, 12, 24}, {2028, 2, 29}, {2027, 12, 28},
  };
  const QSize screens[] = {QSize(1366, 768), QSize(1600, 1000)};
  std::set<SeasonWindow> windows;
  int moved = 0;
  for (const auto& dt : dates) {
    const int32_t day = EncodeDay(dt.y, dt.m, dt.d);
    windows.insert(SeasonWindowOfDate(day));
    TVelmoraForm* f = TitleOn(day, screens[0]);
    ASSERT_TRUE(f);
    for (QSize screen : screens) {
      for (uint8_t mode : {uint8_t(1), uint8_t(0)}) {
        TitleAgain(f, mode, screen);
        const std::string what = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " " +
                                 std::to_string(dt.y) + "-" + std::to_string(dt.m) + "-" + std::to_string(dt.d) +
                                 (mode == 1 ? " pair" : " stock");
        std::vector<Item> pictures;
        for (QLabel* l : f->Canvas()->findChildren<QLabel*>())
          if (l->isVisible() && l->text().isEmpty() && !l->pixmap().isNull())
            pictures.push_back({l->objectName(), l->geometry()});
        ASSERT_GE(pictures.size(), 1u) << what;
        const Item buttons[] = {{"ButtonQVZTsusin", f->ButtonQVZTsusin->geometry()},
                                {"ButtonYoboIken", f->ButtonYoboIken->geometry()}};
        // the places they are given: 2023's New Year's, else the title's
        const int W = f->Canvas()->width(), H = f->Canvas()->height();
        QRect places[2] = {QRect(int(W * 0.8), int(H * 0.8) - 50, 90, 25), QRect(int(W * 0.8), int(H * 0.8) - 20, 90, 25)};
        if (dt.y == 2023 && SeasonWindowOfDate(day) == SeasonWindow::NewYear) {
          const int bx = int(f->width() * 0.8) - 200, by = int(f->height() * 0.8) + 30;
          places[0] = QRect(bx, by, 90, 25);
          places[1] = QRect(bx + 100, by, 90, 25);
        }
        bool free = true;
        for (int k = 0; k < 2; ++k) {
          EXPECT_TRUE(f->Canvas()->rect().contains(buttons[k].box)) << what << ": " << Describe(buttons[k]);
          for (const Item& p : pictures) {
            EXPECT_FALSE(buttons[k].box.intersects(p.box)) << what << ": " << Describe(buttons[k]) << " ~ " << Describe(p);
            if (places[k].intersects(p.box)) free = false;
          }
        }
        if (dt.y == 2027 && dt.m == 1 && dt.d == 4 && screen == screens[0])
          f->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/title-new-year-buttons-" +
                                                (mode == 1 ? "pair" : "stock") + ".png"));
        if (free) {
          EXPECT_EQ(places[0], buttons[0].box) << what;
          EXPECT_EQ(places[1], buttons[1].box) << what;
        } else {
          ++moved;
          // moved together, as they stand
          EXPECT_EQ(places[1].topLeft() - places[0].topLeft(), buttons[1].box.topLeft() - buttons[0].box.topLeft()) << what;
        }
      }
    }
  }
  SetScreenSizeForTest({});
  EXPECT_EQ(24u, windows.size());  // every window but None
  EXPECT_GT(moved, 0);  // the kadomatsu of a year other than 2023 stand in the buttons' places
}

}  // namespace

#include <QPainter>

#include "frame/ui/SeasonPictures.h"
#include "frame/TitleDeco.h"

namespace {

TEST(SeasonPictures, EveryPictureIsDrawn) {
  QImage gallery(6 * 270, 5 * 270, QImage::Format_ARGB32);
  gallery.fill(Qt::white);
  QPainter g(&gallery);
  for (int i = 0; i < SeasonPictureCount; ++i) {
    QPixmap pm = SeasonPicture(SeasonPictureNames[i]);
    ASSERT_FALSE(pm.isNull()) << SeasonPictureNames[i];
    QImage img = pm.toImage();
    // the emoji glyph drew coloured pixels in the middle of the picture
    int coloured = 0;
    for (int y = img.height() / 4; y < img.height() * 3 / 4; y += 2)
      for (int x = img.width() / 4; x < img.width() * 3 / 4; x += 2) {
        QColor c = img.pixelColor(x, y);
        if (c.alpha() > 0 && c.saturation() > 60) ++coloured;
      }
    EXPECT_GT(coloured, 20) << SeasonPictureNames[i];
    g.drawPixmap((i % 6) * 270, (i / 6) * 270, pm);
  }
  g.end();
  gallery.save(QString::fromStdString(velmora_test::OutputDir() + "/season-pictures.png"));
}

}  // namespace
