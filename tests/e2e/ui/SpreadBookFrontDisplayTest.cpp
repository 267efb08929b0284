// The spread chart's results book on a real X display with a window
// manager: the book opened from the chart (F2), its 資金 typed, then its `/`
// (the next pair) and Shift+`/` (the pair before): the chart draws the pair
// and the book follows it, and the book, where the user works, stays in
// front with the keyboard. The chart came over the book while the book kept
// the keyboard: the keys the user aimed at the chart went to the hidden
// book (Esc closed the book, not the chart).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "OnDisplay.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "frame/ui/Velmora.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "trade/ui/SimRecordForm.h"

namespace {

using velmora_test::Framed;
using velmora_test::Settle;

constexpr const char* kSpreadBookFolderVar = "VELMORA_SPREAD_BOOK_FOLDER";

// The program's window on top at the middle of `w` on the screen, as the
// window system stacks them.
QWidget* SpreadBookWindowAt(QWidget* w) {
  QTest::qWait(100);
  return QApplication::topLevelAt(w->frameGeometry().center());
}

void SpreadBookKey(int vk, uint8_t shift) {
  auto press = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(SayaSimRecordForm->SayaSimGrid->viewport(), press.get());
  Settle();
  QTest::qWait(300);
}

// The child: the spread chart, its results book, 資金, then `/` and Shift+`/`.
TEST(SpreadBookOnDisplay, DISABLED_NextPairFromTheBook) {
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_NO_FATAL_FAILURE(velmora_test::ChildProgramStart(kSpreadBookFolderVar, "TheBookStaysInFrontWhenItStepsThePair", dialogs));
  ASSERT_TRUE(Framed(VelmoraForm));
  AppMode = 1;
  VelmoraForm->MenuSayaChartDirectClick();
  ASSERT_TRUE(SayaChartForm);
  ASSERT_TRUE(Framed(SayaChartForm));
  ASSERT_TRUE(SayaChartCommandDo("SayaSimRecordOpen"));
  Settle();
  ASSERT_TRUE(SayaSimRecordForm) << "no results book";
  QWidget* book = SayaSimRecordForm;
  ASSERT_TRUE(Framed(book));
  book->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(book));
  dialogs.Input("3000000");
  QTest::mouseClick(SayaSimRecordForm->EditSayaShikin, Qt::LeftButton);
  Settle();
  ASSERT_EQ(book, SpreadBookWindowAt(book)) << "the book is not in front before its `/`";
  for (const uint8_t shift : {uint8_t(0), uint8_t(0), platform::ssShift}) {
    SCOPED_TRACE(shift ? "Shift+/" : "/");
    SpreadBookKey(platform::VK_OEM_2, shift);
    ASSERT_TRUE(SayaSimRecordForm) << "the book closed";
    EXPECT_EQ(static_cast<QWidget*>(SayaSimRecordForm), QApplication::activeWindow()) << "the book lost the keyboard";
    QWidget* top = SpreadBookWindowAt(SayaSimRecordForm);
    EXPECT_EQ(static_cast<QWidget*>(SayaSimRecordForm), top)
        << (top == static_cast<QWidget*>(SayaChartForm) ? "the chart" : "another window")
        << " lies over the book, which has the keyboard";
  }
  velmora_test::WindowsRelease();
}

TEST(SpreadBookOnDisplay, TheBookStaysInFrontWhenItStepsThePair) {
  velmora_test::TempDir dir;
  const std::string folder = dir.path() + "/read/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderRead(folder));
  velmora_test::VirtualDisplay display;
  if (const std::string why = display.Start(dir.path() + "/wm-ready"); !why.empty()) VELMORA_SKIP_WITHOUT_DISPLAY(why);
  ASSERT_NO_FATAL_FAILURE(
      velmora_test::RunOnDisplay(display, "SpreadBookOnDisplay.DISABLED_NextPairFromTheBook", {{kSpreadBookFolderVar, folder}}));
}

}  // namespace
