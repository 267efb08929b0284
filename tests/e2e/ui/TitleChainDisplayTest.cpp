// The title screen at the end of a chain of windows, on a real X display
// with a window manager, every key typed by xdotool into the window that has
// the keyboard there: when a window of the chain closes, a window on the
// screen has the keyboard (the window manager's active window is the
// program's, and Qt's too), and the title screen that comes back is the one
// the chain started from, as it draws itself: the pair-trading title with its
// 「Velmora」 label, the stock title without it. Offscreen, no window manager
// hands the keyboard over, and a window asked for the keyboard while it was
// being hidden keeps it from every other there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <string>

#include "OnDisplay.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/ui/TamaForm.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/ui/WindowShow.h"
#include "prices/ui/KabukaGtForm.h"
#include "prices/ui/KabukaJikeiretsuForm.h"
#include "results/ui/GyskGetForm.h"

namespace {

using velmora_test::Framed;

constexpr const char* kTitleChainFolderVar = "VELMORA_TITLE_CHAIN_FOLDER";

// The window of the program the window manager has made active, null when it
// is none of the program's.
QWidget* ActiveWindowOnDisplay() {
  QProcess p;
  p.start("xdotool", {"getactivewindow"});
  if (!p.waitForFinished(3000) || p.exitCode() != 0) return nullptr;
  const WId id = p.readAllStandardOutput().trimmed().toULongLong();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->internalWinId() == id) return w;
  return nullptr;
}

// Waits until `want()` names the window that has the keyboard, for the
// window manager and for Qt alike; that window, or null after five seconds.
QWidget* KeyboardOn(const std::function<QWidget*()>& want) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000) {
    QTest::qWait(50);
    QWidget* w = want();
    if (!w || !w->isVisible()) continue;
    if (ActiveWindowOnDisplay() == w && QApplication::activeWindow() == w && Framed(w)) return w;
  }
  return nullptr;
}

// A key typed where the keyboard is, then the window expected to have it.
void TypeThen(const char* key, const std::function<QWidget*()>& then, const char* what) {
  ASSERT_TRUE(velmora_test::Xdotool({"key", key})) << key;
  ASSERT_TRUE(KeyboardOn(then)) << "after " << key << " " << what << " does not have the keyboard (the window "
                                  << "manager's active window: "
                                  << (ActiveWindowOnDisplay() ? ActiveWindowOnDisplay()->objectName().toStdString() : "none")
                                  << ")";
}

QWidget* TitleWindow() { return VelmoraForm.data(); }
QWidget* SpreadWindow() { return SayaChartForm.data(); }
QWidget* BookWindow() { return TamaForm.data(); }
QWidget* Prices() { return KabuGetForm; }
QWidget* Series() { return KabukaJikeiretuForm; }
QWidget* Results() { return GyskGetForm.data(); }

// The title's frame on the screen, as text.
std::string TitleFrame() {
  const QRect r = VelmoraForm->frameGeometry();
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
         std::to_string(r.y());
}

// The title as it shows: the pair-trading title "Fenwarp" with the label
// 「Velmora」 drawn on the screen (its letters darker than the white ground),
// or the stock title "Velmora" without it.
void TitleShows(bool pair) {
  TVelmoraForm* f = VelmoraForm;
  ASSERT_TRUE(f && f->isVisible());
  EXPECT_EQ(f->LabelTiTle->text().toStdString(), pair ? "Fenwarp" : "Velmora");
  QLabel* label = f->LabelSayaHyuji;
  if (!pair) {
    EXPECT_FALSE(label->isVisible()) << "the stock title shows the pair title's label";
    return;
  }
  ASSERT_TRUE(label->isVisible()) << "the pair title without its 「Velmora」 label";
  EXPECT_EQ(label->text().toStdString(), "Velmora");
  const QRect at(label->mapTo(f, QPoint(0, 0)), label->size());
  ASSERT_TRUE(f->rect().contains(at));
  const QImage shot = f->grab(at).toImage();
  int dark = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 160;
  EXPECT_GT(dark, 20) << "the label 「Velmora」 is not drawn";
}

// The child: the program on the display, in the folder the parent made.
TEST(TitleChainOnDisplay, DISABLED_TypedRoads) {
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_NO_FATAL_FAILURE(velmora_test::ChildProgramStart(kTitleChainFolderVar, "TitleComesBackWithTheKeyboardAndItsLabels", dialogs));
  ASSERT_TRUE(KeyboardOn(TitleWindow)) << "the title screen does not have the keyboard at the start";
  ASSERT_NO_FATAL_FAILURE(TitleShows(true));
  // and where it started, at its size, after every window of the chain (it
  // grew from 1024 x 748 to 1032 x 756 a few dots up and left after F10)
  const std::string start = TitleFrame();
  auto back = [&start](bool pair) {
    TitleShows(pair);
    EXPECT_EQ(start, TitleFrame());
  };

  // the switch of modes at once (F10, F10: the title was never hidden yet)
  ASSERT_NO_FATAL_FAILURE(TypeThen("F10", TitleWindow, "the stock title"));
  ASSERT_NO_FATAL_FAILURE(back(false));
  ASSERT_NO_FATAL_FAILURE(TypeThen("F10", TitleWindow, "the pair title"));
  ASSERT_NO_FATAL_FAILURE(back(true));
  // the pair context of the spread chart (F8, Esc), the stock title (F10),
  // its book (F3, Esc: the title is made anew), 業績取得 (F2, Esc)
  ASSERT_NO_FATAL_FAILURE(TypeThen("F8", SpreadWindow, "the spread chart"));
  ASSERT_NO_FATAL_FAILURE(TypeThen("Escape", TitleWindow, "the title"));
  ASSERT_NO_FATAL_FAILURE(back(true));
  ASSERT_NO_FATAL_FAILURE(TypeThen("F10", TitleWindow, "the stock title"));
  ASSERT_NO_FATAL_FAILURE(back(false));
  ASSERT_NO_FATAL_FAILURE(TypeThen("F3", BookWindow, "the book"));
  ASSERT_NO_FATAL_FAILURE(TypeThen("Escape", TitleWindow, "the title"));
  ASSERT_NO_FATAL_FAILURE(back(false));
  // 業績取得 (F2, Esc)
  ASSERT_NO_FATAL_FAILURE(TypeThen("F2", Results, "業績取得"));
  ASSERT_NO_FATAL_FAILURE(TypeThen("Escape", TitleWindow, "the title"));
  ASSERT_NO_FATAL_FAILURE(back(false));

  // the walk: F1 株価取得, F6 週月年足作成, Esc (株価取得 again), Esc
  for (const bool pair : {false, true}) {
    SCOPED_TRACE(pair ? "from the pair title" : "from the stock title");
    ASSERT_NO_FATAL_FAILURE(TypeThen("F1", Prices, "株価取得"));
    ASSERT_NO_FATAL_FAILURE(TypeThen("F6", Series, "株価更新"));
    ASSERT_NO_FATAL_FAILURE(TypeThen("Escape", Prices, "株価取得"));
    ASSERT_NO_FATAL_FAILURE(TypeThen("Escape", TitleWindow, "the title"));
    ASSERT_NO_FATAL_FAILURE(back(pair));
    // F1 and Esc alone
    ASSERT_NO_FATAL_FAILURE(TypeThen("F1", Prices, "株価取得"));
    ASSERT_NO_FATAL_FAILURE(TypeThen("Escape", TitleWindow, "the title"));
    ASSERT_NO_FATAL_FAILURE(back(pair));
    if (!pair) { ASSERT_NO_FATAL_FAILURE(TypeThen("F10", TitleWindow, "the pair title")); }
  }
  velmora_test::WindowsRelease();
}

TEST(TitleChainOnDisplay, TitleComesBackWithTheKeyboardAndItsLabels) {
  velmora_test::TempDir dir;
  velmora_test::VirtualDisplay display;
  if (const std::string why = display.Start(dir.path() + "/wm-ready"); !why.empty())
    VELMORA_SKIP_WITHOUT_DISPLAY(why);
  if (const std::string why = velmora_test::XdotoolMissing(); !why.empty())
    GTEST_SKIP() << why << ": the keys are typed where the window manager has the keyboard";
  const std::string folder = dir.path() + "/data/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderRead(folder));
  ASSERT_NO_FATAL_FAILURE(
      velmora_test::RunOnDisplay(display, "TitleChainOnDisplay.DISABLED_TypedRoads", {{kTitleChainFolderVar, folder}}));
}

}  // namespace
