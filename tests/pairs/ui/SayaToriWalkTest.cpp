// The pair screenings on the demo data, as a new user meets them: F2鞘適格銘柄
// on the pair-mode title screen shows the screening face beside the
// launcher; 適格実行 lists the eligible stocks in the launcher; F3鞘組合 and
// 組合実行 write 鞘基本.TRY; F4基本鞘 opens it in the spread chart. Then the
// launcher's window rules: Home with Shift alone does nothing, Home hides it
// and a set-up shows it again, enabled; a window too large is brought back
// when shown; Esc終了 during a run waits for the run's end.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QCheckBox>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <cstdlib>
#include <string>
#include <vector>

#include "DemoStart.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "frame/ui/Velmora.h"
#include "pairs/SayaKumiawase.h"
#include "pairs/SayaTori.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaSentakuFace.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "pairs/ui/SayaToriForm.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/TextGridView.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

// The screening face on the entry form, while it shows (found as the form's
// own key hook finds it).
TSayaSentakuPanel* ShownSentakuFace() {
  auto* face = SayaShikakeForm ? SayaShikakeForm->findChild<TSayaSentakuPanel*>("PanelMeigaraSentaku") : nullptr;
  return face && face->isVisible() ? face : nullptr;
}

// The launcher's text at (x, y); "" when none is there.
std::string ToriTextAt(int32_t x, int32_t y, bool* red = nullptr) {
  for (const saya::ToriText& t : saya::SayaToriState.Texts)
    if (t.x == x && t.y == y) {
      if (red) *red = t.red;
      return t.text;
    }
  return "";
}

void ToriKey(int vk, uint8_t shift = 0) {
  ASSERT_TRUE(SayaToriForm);
  auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(SayaToriForm.data(), down.get());
  QApplication::processEvents();
}

TEST(SayaToriWalk, EligibleStocksThenPairsThenTheBasicListOnTheDemoData) {
  // a new user's start: no pair window left over from an earlier test of the
  // same program
  nav::Call(nav::SayaShikakeFormRelease);
  nav::Call(nav::SayaToriFormRelease);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TempDir dir;
  const std::string df = dir.path() + "/";
  QString oldDir;
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(df, &oldDir));

  ScriptedDialogs dialogs;
  RegisterFrameWindows();
  RegisterChartWindows();
  RegisterListsWindows();
  RegisterPricesWindows();
  RegisterPairsWindows();
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs));

  // pair mode's title screen: F2鞘適格銘柄
  AppMode = 1;
  VelmoraForm->SayaTekikakuMeigaraClick();
  QApplication::processEvents();
  ASSERT_TRUE(SayaToriForm);
  ASSERT_TRUE(SayaShikakeForm);
  TSayaSentakuPanel* face = ShownSentakuFace();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(SayaToriForm->windowTitle().toStdString(), "鞘適格銘柄");
  EXPECT_EQ(SayaShikakeForm->windowTitle().toStdString(), "鞘銘柄選択");
  EXPECT_TRUE(SayaToriForm->isVisible());
  EXPECT_FALSE(SayaShikakeForm->TabControlSikake->isVisible());
  EXPECT_TRUE(face->CheckBoxTyo1bu->isChecked());
  EXPECT_EQ(saya::SayaToriState.Grid.Cell(2, 0), "　　　　　銘柄");
  EXPECT_EQ(face->SearchDate(), LatestDataDate);

  // 適格実行 with the panel's defaults
  face->ButtonSayaMeigaraSelctDo->click();
  QApplication::processEvents();
  EXPECT_EQ(face->ButtonEsc->text().toStdString(), "終了");
  ASSERT_GT(MeigaraCount, 3) << "no demo stock passed the screening";
  const TextGrid& grid = saya::SayaToriState.Grid;
  for (int32_t r = 1; r <= MeigaraCount; ++r) {
    EXPECT_EQ(grid.Cell(1, r), IntToStrRight(MeigaraList[r].Code, 5)) << r;
    EXPECT_EQ(grid.Cell(3, r), "") << r;
    EXPECT_TRUE(MeigaraList[r].SayaFlag & 1) << r;
    // the demo has no issued shares: the market value is not known, and the
    // result says so rather than "0億円" under a minimum of 100 億円
    EXPECT_NE(grid.Cell(10, r).find("不明"), std::string::npos) << r;
  }
  EXPECT_TRUE(platform::FileExists(saya::TekikakuFilePath()));
  SayaToriForm->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/saya-tori-tekikaku.png"));

  // the category cell unmarks and marks again
  const int32_t code = MeigaraList[1].Code;
  ASSERT_TRUE(saya::SayaToriGridClick(3, 1));
  EXPECT_EQ(grid.Cell(3, 1), "適格解除");
  ASSERT_TRUE(saya::SayaToriGridClick(3, 1));
  EXPECT_EQ(grid.Cell(3, 1), "鞘適格");
  EXPECT_EQ(MeigaraList[1].Code, code);

  // F3鞘組合 from the launcher's menu, then 組合実行 (method 選出鞘銘柄)
  ASSERT_TRUE(SayaToriForm->Command("F3鞘組合"));
  QApplication::processEvents();
  face = ShownSentakuFace();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(SayaToriForm->windowTitle().toStdString(), "鞘組合");
  EXPECT_TRUE(face->Kumiawase());
  EXPECT_TRUE(face->ButtonSayaKumiawase->isVisible());
  EXPECT_FALSE(face->GroupBoxMarket->isVisible());
  // 新規作成 over the five demo pairs asks first; "no" keeps the file as it was
  const std::string kihon = saya::KumiawaseFilePath();
  std::string kihonBefore;
  ASSERT_TRUE(platform::ReadWholeFile(kihon, kihonBefore));
  ASSERT_EQ(5, saya::KumiawaseFilePairCount().Value());
  dialogs.Clear();
  dialogs.No();
  face->ButtonSayaKumiawase->click();
  QApplication::processEvents();
  EXPECT_TRUE(dialogs.Saw("鞘基本.TRYの鞘銘柄 5 組を、組合の結果で置き換えます。"));
  std::string kihonAfter;
  ASSERT_TRUE(platform::ReadWholeFile(kihon, kihonAfter));
  EXPECT_EQ(kihonBefore, kihonAfter);
  EXPECT_EQ(face->ButtonEsc->text().toStdString(), "終了");
  // "yes": the run replaces them
  dialogs.Yes();
  face->ButtonSayaKumiawase->click();
  QApplication::processEvents();
  ASSERT_TRUE(platform::FileExists(kihon));
  ASSERT_GT(SayaListCount, 0) << "no demo pair passed";
  EXPECT_EQ(grid.Cell(1, 2), IntToStrRight(SayaListTable[1].PairCode, 9));
  SayaToriForm->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/saya-tori-kumiawase.png"));
  const int32_t pairs = SayaListCount;
  const int32_t firstPair = SayaListTable[1].PairCode;
  // the two counts say what each counts: the stocks combined, the pairs found
  EXPECT_EQ(ToriTextAt(10, 50), "対象銘柄数：" + std::to_string(MeigaraCount) + "銘柄");
  bool red = false;
  EXPECT_EQ(ToriTextAt(980, 50, &red), "合格鞘数：" + std::to_string(pairs) + "組");
  EXPECT_TRUE(red);
  // 既存に追加 with the same stocks: no new pair; the pairs kept are named apart
  face->MeigaraOutPut->button(1)->click();
  face->ButtonSayaKumiawase->click();
  QApplication::processEvents();
  EXPECT_EQ(SayaListCount, pairs);
  EXPECT_EQ(ToriTextAt(980, 50), "合格鞘数：0組、既存" + std::to_string(pairs) + "組");
  SayaToriForm->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/saya-tori-kumiawase-append.png"));
  {
    // At its default size the launcher shows its whole grid, 理論株価比,
    // 鞘最大最小差比 and 価額帯 included, and the red lines of the run's end
    // whole: they ran past its right edge.
    TSayaToriForm& tori = *SayaToriForm;
    EXPECT_LE(tori.width(), 1032);
    platform::TextGridView& g = *tori.StringGridSayaMeigaraMake;
    EXPECT_LE(g.geometry().right(), tori.Surface->width());
    EXPECT_LE(g.GridWidth(), g.viewport()->width());
    for (int col : {20, 21, 22}) {
      const QRect cell = g.CellRect(col, 1);
      EXPECT_FALSE(cell.isEmpty()) << col;
      EXPECT_LE(cell.right(), g.viewport()->width()) << col;
    }
    // the red pixels of the two lines, and the rightmost of them
    auto red = [&tori](int* rightmost) {
      const QImage im = tori.Surface->grab().toImage();
      int n = 0;
      *rightmost = -1;
      for (int y = 25; y < 70 && y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
          const QColor c = im.pixelColor(x, y);
          if (c.red() > 150 && c.green() < 110 && c.blue() < 110) {
            ++n;
            *rightmost = std::max(*rightmost, x);
          }
        }
      return n;
    };
    int right = 0, wideRight = 0;
    const int atDefault = red(&right);
    EXPECT_LT(right, tori.Surface->width() - 2);
    const QSize size = tori.size();
    tori.resize(1500, size.height());
    QApplication::processEvents();
    const int wide = red(&wideRight);
    tori.resize(size);
    QApplication::processEvents();
    EXPECT_GT(wide, 0);
    EXPECT_EQ(atDefault, wide) << "the red lines are cut at the default width";
  }
  face->MeigaraOutPut->button(0)->click();

  // F4基本鞘: the launcher and the face go, the spread chart opens the list
  ASSERT_TRUE(SayaToriForm->Command("F4基本鞘"));
  QApplication::processEvents();
  EXPECT_FALSE(SayaToriForm);
  EXPECT_FALSE(SayaShikakeForm);
  ASSERT_TRUE(SayaChartForm);
  EXPECT_EQ(SayaListPath, kihon);
  EXPECT_EQ(SayaListCount, pairs);
  EXPECT_EQ(SayaListTable[1].PairCode, firstPair);
  EXPECT_EQ(1, CurSayaIndex);

  nav::Call(nav::SayaChartFormRelease);
  delete VelmoraForm.data();
  QApplication::processEvents();
  QDir::setCurrent(oldDir);
}

TEST(SayaToriWalk, TheLaunchersWindowRules) {
  TempDir dir;
  SetDataFolder(dir.path());
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  RegisterPairsWindows();
  nav::Call(nav::SayaTekikakuSet);
  QApplication::processEvents();
  ASSERT_TRUE(SayaToriForm);
  TSayaToriForm* tori = SayaToriForm.data();

  // Home with Shift alone does nothing; Home hides the launcher, disabled.
  ToriKey(platform::VK_HOME, platform::ssShift);
  EXPECT_TRUE(tori->isVisible());
  ToriKey(platform::VK_HOME);
  EXPECT_FALSE(tori->isVisible());
  EXPECT_FALSE(tori->isEnabled());
  EXPECT_GT(saya::SayaToriState.SayaToriBounds[0], 0);
  // A set-up shows it again and it takes input again.
  nav::Call(nav::SayaKumiawaseSet);
  QApplication::processEvents();
  ASSERT_EQ(SayaToriForm.data(), tori);
  EXPECT_TRUE(tori->isVisible());
  EXPECT_TRUE(tori->isEnabled());
  EXPECT_EQ(saya::SayaToriState.Grid.Cell(3, 0), "Un");
  EXPECT_EQ(saya::SayaToriState.Grid.Cell(3, 1), "it");

  // Too large: brought back to 1032 x 776 when shown.
  tori->hide();
  tori->resize(1300, 900);
  tori->show();
  QApplication::processEvents();
  EXPECT_LE(tori->width(), 1032);
  EXPECT_LE(tori->height(), 776);

  // Esc終了 while a screening runs: the run is told to stop, the windows
  // stay until it has returned, then both go.
  SayaToriRunGuard([&] {
    saya::SayaToriState.Running = true;
    RunFlag = 1;
    ToriKey(platform::VK_ESCAPE);
    EXPECT_EQ(RunFlag, 0);
    EXPECT_TRUE(SayaToriForm);
    EXPECT_TRUE(SayaShikakeForm);
    saya::SayaToriState.Running = false;
  });
  QApplication::processEvents();
  EXPECT_FALSE(SayaToriForm);
  EXPECT_FALSE(SayaShikakeForm);
}

// The controls of a window that it, or the group they stand in, cuts: not
// wholly inside the client area or the group. The line edit inside a date
// box counts as that box.
std::vector<std::string> CutControls(QWidget* window) {
  std::vector<std::string> cut;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->window() != window) continue;
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w) ||
                         (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()));
    if (!control) continue;
    const std::string name = w->objectName().toStdString() + " \"" +
                             (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                              : qobject_cast<QGroupBox*>(w)    ? qobject_cast<QGroupBox*>(w)->title()
                                                               : QString())
                                 .toStdString() +
                             "\"";
    if (!window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
      cut.push_back(name + " is cut by the window's edge");
    else if (qobject_cast<QGroupBox*>(w->parentWidget()) && !w->parentWidget()->rect().contains(w->geometry()))
      cut.push_back(name + " is cut by its group");
  }
  return cut;
}

// Both screening faces of the form on a 1600 x 1000 screen show every
// control whole: 既存に追加, 終了 and the 検出期間 group were cut at the
// form's edges.
TEST(SayaToriWalk, TheScreeningFacesShowEveryControlWhole) {
  TempDir dir;
  SetDataFolder(dir.path());
  const QRect screen(0, 0, 1600, 1000);
  SetScreenSizeForTest(screen.size());
  platform::SetAvailableAreaForTest(screen);
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  RegisterPairsWindows();
  struct Face {
    const char* what;
    nav::Key<void()> open;
  } faces[] = {{"鞘組合", nav::SayaKumiawaseSet}, {"鞘適格銘柄", nav::SayaTekikakuSet}, {"鞘組合 again", nav::SayaKumiawaseSet}};
  for (const Face& f : faces) {
    SCOPED_TRACE(f.what);
    nav::Call(f.open);
    QApplication::processEvents();
    ASSERT_TRUE(SayaShikakeForm);
    EXPECT_TRUE(screen.contains(SayaShikakeForm->frameGeometry()));
    for (const std::string& c : CutControls(SayaShikakeForm)) ADD_FAILURE() << c;
    SayaShikakeForm->grab().save(
        QString::fromStdString(velmora_test::OutputDir() + "/saya-face-" + std::to_string(&f - faces) + ".png"));
  }
  nav::Call(nav::SayaShikakeFormRelease);
  nav::Call(nav::SayaToriFormRelease);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetScreenSizeForTest({});
  platform::SetAvailableAreaForTest({});
}

}  // namespace
