#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QTest>
#include <QWidget>

#include <initializer_list>
#include <vector>

#include "platform/ui/CanvasWidget.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Keys.h"
#include "platform/Pump.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/QtPump.h"
#include "platform/VirtualKeys.h"

using namespace platform;

namespace {

TEST(Keys, QtKeysMapToVirtualKeys) {
  struct Case {
    int qt;
    Qt::KeyboardModifiers mods;
    quint32 scan;
    int vk;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, 0, 'A'},
      {Qt::Key_Z, Qt::ShiftModifier, 0, 'Z'},
      {Qt::Key_5, Qt::NoModifier, 0, '5'},
      {Qt::Key_Percent, Qt::ShiftModifier, 0, '5'},
      {Qt::Key_5, Qt::KeypadModifier, 0, VK_NUMPAD0 + 5},
      {Qt::Key_Asterisk, Qt::KeypadModifier, 0, VK_MULTIPLY},
      {Qt::Key_Asterisk, Qt::ShiftModifier, 0, 186},
      {Qt::Key_Colon, Qt::NoModifier, 0, 186},
      {Qt::Key_Semicolon, Qt::NoModifier, 0, 187},
      {Qt::Key_Plus, Qt::ShiftModifier, 0, 187},
      {Qt::Key_Comma, Qt::ControlModifier, 0, 188},
      {Qt::Key_Less, Qt::ShiftModifier, 0, 188},
      {Qt::Key_Minus, Qt::NoModifier, 0, 189},
      {Qt::Key_Equal, Qt::ShiftModifier, 0, 189},
      {Qt::Key_Period, Qt::NoModifier, 0, 190},
      {Qt::Key_Slash, Qt::NoModifier, 0, 191},
      {Qt::Key_At, Qt::NoModifier, 0, 192},
      {Qt::Key_BracketLeft, Qt::NoModifier, 0, 219},
      {Qt::Key_yen, Qt::NoModifier, 0, 220},
      {Qt::Key_Backslash, Qt::NoModifier, 132, 220},  // yen key
      {Qt::Key_Backslash, Qt::NoModifier, 97, 226},   // ろ key
      {Qt::Key_Underscore, Qt::ShiftModifier, 97, 226},
      {Qt::Key_Bar, Qt::ShiftModifier, 0, 220},
      {Qt::Key_BracketRight, Qt::NoModifier, 0, 221},
      {Qt::Key_AsciiCircum, Qt::NoModifier, 0, 222},
      {Qt::Key_Henkan, Qt::NoModifier, 0, 28},
      {Qt::Key_Muhenkan, Qt::NoModifier, 0, 29},
      {Qt::Key_Escape, Qt::NoModifier, 0, 27},
      {Qt::Key_Pause, Qt::NoModifier, 0, 19},
      {Qt::Key_F1, Qt::NoModifier, 0, 112},
      {Qt::Key_F12, Qt::NoModifier, 0, 123},
      {Qt::Key_Insert, Qt::NoModifier, 0, 45},
      {Qt::Key_Delete, Qt::NoModifier, 0, 46},
      {Qt::Key_Home, Qt::NoModifier, 0, 36},
      {Qt::Key_End, Qt::NoModifier, 0, 35},
      {Qt::Key_PageUp, Qt::ShiftModifier, 0, 33},
      {Qt::Key_PageDown, Qt::NoModifier, 0, 34},
      {Qt::Key_Left, Qt::NoModifier, 0, 37},
      {Qt::Key_Up, Qt::NoModifier, 0, 38},
      {Qt::Key_Right, Qt::ControlModifier, 0, 39},
      {Qt::Key_Down, Qt::NoModifier, 0, 40},
      {Qt::Key_Home, Qt::KeypadModifier, 0, 36},  // pad with NumLock off
      {Qt::Key_Shift, Qt::ShiftModifier, 0, 16},
      {Qt::Key_Control, Qt::ControlModifier, 0, 17},
      {Qt::Key_Menu, Qt::NoModifier, 0, 93},
      {Qt::Key_Space, Qt::NoModifier, 0, 32},
      {Qt::Key_Backspace, Qt::NoModifier, 0, 8},
      {Qt::Key_Return, Qt::NoModifier, 0, 13},
      {Qt::Key_unknown, Qt::NoModifier, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QtKeyToVk(c.qt, c.mods, c.scan), c.vk) << std::hex << c.qt;
}

TEST(Keys, VirtualKeysRoundTripThroughKeyEvents) {
  std::vector<int> vks;
  for (int v = 'A'; v <= 'Z'; ++v) vks.push_back(v);
  for (int v = '0'; v <= '9'; ++v) vks.push_back(v);
  for (int v = VK_NUMPAD0; v <= VK_NUMPAD0 + 9; ++v) vks.push_back(v);
  for (int v = VK_F1; v <= VK_F12; ++v) vks.push_back(v);
  for (int v : {8, 9, 13, 16, 17, 18, 19, 27, 28, 29, 32, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46, 93, 106, 107, 109,
                110, 111, 186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222, 226, 240, 242, 244})
    vks.push_back(v);
  for (int vk : vks)
    for (uint8_t shift : {uint8_t(0), ssShift, ssCtrl, ssAlt, uint8_t(ssShift | ssCtrl)}) {
      auto e = VkToQKeyEvent(vk, shift);
      EXPECT_EQ(QtKeyToVk(*e), vk) << "vk " << vk << " shift " << int(shift);
      // Qt reports a modifier key's own bit flipped: the state after the press
      if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) {
        EXPECT_EQ(ShiftStateOf(e->modifiers()), shift) << "vk " << vk;
      }
    }
}

TEST(Keys, ShiftStateBits) {
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier), ssShift | ssCtrl);
  EXPECT_EQ(ShiftStateOf(Qt::AltModifier, Qt::LeftButton | Qt::RightButton), ssAlt | ssLeft | ssRight);
  EXPECT_EQ(ShiftStateOf(Qt::KeypadModifier), 0);
  EXPECT_EQ(MouseButtonBit(Qt::MiddleButton), ssMiddle);
}

TEST(RunFlagKeys, EscAndPauseClearTheRunFlag) {
  for (int vk : {VK_ESCAPE, VK_PAUSE}) {
    RunFlag = 1;
    EXPECT_TRUE(RunFlagKeyCheck(vk));
    EXPECT_EQ(RunFlag, 0);
  }
  RunFlag = 1;
  EXPECT_FALSE(RunFlagKeyCheck('A'));
  EXPECT_EQ(RunFlag, 1);

  QWidget w;
  QWidget* child = new QWidget(&w);
  QWidget other;
  WatchRunFlagKeys(&w);
  auto esc = VkToQKeyEvent(VK_ESCAPE, 0);
  auto pause = VkToQKeyEvent(VK_PAUSE, 0);
  QApplication::sendEvent(&other, esc.get());
  EXPECT_EQ(RunFlag, 1);  // another window
  QApplication::sendEvent(child, pause.get());
  EXPECT_EQ(RunFlag, 0);
  RunFlag = 1;
  QApplication::sendEvent(&w, esc.get());
  EXPECT_EQ(RunFlag, 0);
}

TEST(QtPump, EscapeStateComesFromTheApplicationFilter) {
  InstallQtPlatform();
  EXPECT_NE(dynamic_cast<QtDialogs*>(&Dialogs()), nullptr);
  QWidget w;
  EXPECT_FALSE(EscapePressed());
  auto down = VkToQKeyEvent(VK_ESCAPE, 0, QEvent::KeyPress);
  auto up = VkToQKeyEvent(VK_ESCAPE, 0, QEvent::KeyRelease);
  QApplication::sendEvent(&w, down.get());
  EXPECT_TRUE(EscapePressed());
  EXPECT_TRUE(EscapePressed());  // still down
  QApplication::sendEvent(&w, up.get());
  EXPECT_FALSE(EscapePressed());
  // a short press between two queries is not lost
  QApplication::sendEvent(&w, down.get());
  QApplication::sendEvent(&w, up.get());
  EXPECT_TRUE(EscapePressed());
  EXPECT_FALSE(EscapePressed());
  ProcessMessages();
  UninstallQtPlatform();
  EXPECT_EQ(dynamic_cast<QtDialogs*>(&Dialogs()), nullptr);
}

TEST(QtDialogsFilter, OldFilterFormBecomesQtForm) {
  EXPECT_EQ(ToQtFileFilter("CSV (*.csv)|*.csv|全て|*.*").toStdString(), "CSV (*.csv) (*.csv);;全て (*.*)");
  EXPECT_EQ(ToQtFileFilter("テキスト|*.txt;*.csv").toStdString(), "テキスト (*.txt *.csv)");
  EXPECT_EQ(ToQtFileFilter("Images (*.png)").toStdString(), "Images (*.png)");
}

TEST(CanvasWidgetTest, BufferFollowsSizeAndPaintHookRunsOnRepaint) {
  CanvasWidget w;
  int paints = 0;
  int keys = 0;
  w.onPaint = [&] {
    ++paints;
    w.Canvas().SetBrushColor(clRed);
    w.Canvas().FillRect({0, 0, 10, 10});
  };
  w.onKeyDown = [&](int& vk, uint8_t shift) {
    if (vk == VK_OEM_5 && shift == ssShift) ++keys;
  };
  w.resize(120, 80);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.Canvas().Width(), 120);
  EXPECT_EQ(w.Canvas().Height(), 80);
  w.repaint();
  EXPECT_GE(paints, 1);
  EXPECT_EQ(w.Canvas().GetPixel(5, 5), clRed);
  int before = paints;
  w.repaint();  // a plain repaint shows the buffer without redrawing
  EXPECT_EQ(paints, before);
  w.Invalidate();
  w.repaint();
  EXPECT_EQ(paints, before + 1);
  QImage shown = w.grab().toImage();
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(255, 0, 0));
  auto bar = VkToQKeyEvent(VK_OEM_5, ssShift);
  QApplication::sendEvent(&w, bar.get());
  EXPECT_EQ(keys, 1);

  std::vector<std::string> mouse;
  w.onMouseDown = [&](int button, uint8_t shift, int x, int y) {
    mouse.push_back("down " + std::to_string(button) + " " + std::to_string(shift) + " " + std::to_string(x) + "," +
                    std::to_string(y));
  };
  w.onDoubleClick = [&](int x, int y) { mouse.push_back("dbl " + std::to_string(x) + "," + std::to_string(y)); };
  QTest::mouseClick(&w, Qt::RightButton, Qt::ShiftModifier, QPoint(30, 20));
  QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
  std::vector<std::string> expected{"down 16 17 30,20", "dbl 7,9", "down 8 72 7,9"};
  EXPECT_EQ(mouse, expected);
}

// A text or a filled rectangle drawn during a long run shows again only the
// area it changed, not the whole picture; a line drawn shows everything.
TEST(CanvasWidgetTest, DrawingRepaintsOnlyWhatChanged) {
  CanvasWidget w;
  w.resize(600, 400);
  w.show();
  QApplication::processEvents();
  struct PaintAreas : QObject {
    std::vector<QRect> areas;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) areas.push_back(static_cast<QPaintEvent*>(e)->rect());
      return false;
    }
  } seen;
  w.installEventFilter(&seen);
  auto drawn = [&](const std::function<void()>& draw) {
    seen.areas.clear();
    draw();
    QApplication::processEvents();
    QRect all;
    for (const QRect& r : seen.areas) all |= r;
    return all;
  };
  QtCanvas& c = w.Canvas();
  const QRect text = drawn([&] { c.TextOut(300, 200, "株価"); });
  EXPECT_TRUE(text.contains(QPoint(300 + c.TextWidth("株") , 200 + c.TextHeight("株") / 2)));
  EXPECT_LT(text.width() * text.height(), 600 * 400 / 20);
  const QRect fill = drawn([&] { c.FillRect({10, 10, 40, 30}); });
  EXPECT_EQ(fill, QRect(10, 10, 30, 20));
  const QRect line = drawn([&] {
    c.MoveTo(0, 0);
    c.LineTo(100, 100);
  });
  EXPECT_EQ(line, QRect(0, 0, 600, 400));
}

// A long run draws its status texts over and over between two turns of the
// loop: every area drawn before a turn is shown at that turn, however many
// draws fell inside an area already drawn, and an area drawn after a paint is
// shown at the next turn though it lies inside one shown before.
TEST(CanvasWidgetTest, EveryAreaDrawnBeforeATurnIsShownAtIt) {
  CanvasWidget w;
  w.resize(600, 400);
  w.show();
  QApplication::processEvents();
  struct Painted : QObject {
    QRegion region;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) {
        region += static_cast<QPaintEvent*>(e)->region();
        ++paints;
      }
      return false;
    }
  } seen;
  w.installEventFilter(&seen);
  QtCanvas& c = w.Canvas();
  auto turn = [&](const std::function<void()>& draw) {
    seen.region = QRegion();
    seen.paints = 0;
    draw();
    QApplication::processEvents();
  };
  turn([&] {
    for (int i = 0; i < 50; ++i) {
      c.FillRect({10, 10, 40 + i % 5, 30});  // the same place again and again, a little wider or not
      c.FillRect({12, 12, 20, 20});           // inside it
      c.TextOut(300, 200, std::to_string(i));
    }
    c.FillRect({500, 300, 580, 340});  // far from the others
    for (int k = 0; k < 20; ++k) c.FillRect({k * 28, 380, k * 28 + 4, 384});  // many small ones apart
  });
  EXPECT_EQ(seen.paints, 1);
  for (const QRect& r : {QRect(10, 10, 34, 20), QRect(500, 300, 80, 40), QRect(300, 200, c.TextWidth("49"), 10)})
    EXPECT_TRUE(seen.region.contains(r)) << r.x() << "," << r.y();
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(seen.region.contains(QRect(k * 28, 380, 4, 4))) << k;
  turn([&] { c.FillRect({14, 14, 30, 25}); });
  EXPECT_EQ(seen.paints, 1);
  EXPECT_TRUE(seen.region.contains(QRect(14, 14, 16, 11)));
  turn([] {});
  EXPECT_EQ(seen.paints, 0);  // nothing drawn, nothing shown again
}

// A window's key preview: each key goes to the window's handler before the
// control that has the focus; a key taken is not seen by the control, nor
// its release (a button clicks on the release of Space); a box typed into
// keeps its typing keys and the standard edit shortcuts; a date picker's
// text is no such box; a key the handler leaves reaches the control.
TEST(Keys, TheKeyPreviewGivesTheWindowEveryKeyFirst) {
  QWidget window;
  auto* typed = new QLineEdit(&window);
  auto* shown = new QLineEdit(&window);
  shown->setReadOnly(true);
  auto* picker = new QDateEdit(QDate(2024, 5, 10), &window);
  auto* button = new QPushButton("b", &window);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  // the releases of keys (not of bare modifiers) that reach a control
  struct Releases : QObject {
    int seen = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Shift && k != Qt::Key_Control && k != Qt::Key_Alt) ++seen;
      }
      return false;
    }
  } releases;
  for (QWidget* w : std::initializer_list<QWidget*>{&window, typed, shown, picker, button})
    w->installEventFilter(&releases);
  std::vector<int> handled;
  // the handler takes every key but Enter and the bare modifiers (which the
  // test clicks press before a key with Shift or Ctrl)
  new KeyPreview(&window, [&](int vk, uint8_t) {
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return false;
    handled.push_back(vk);
    return vk != VK_RETURN;
  });
  const struct {
    QWidget* control;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool toHandler;
  } cases[] = {
      {typed, Qt::Key_1, Qt::NoModifier, false},        {typed, Qt::Key_Minus, Qt::NoModifier, false},
      {typed, Qt::Key_Left, Qt::ShiftModifier, false},  {typed, Qt::Key_Backspace, Qt::NoModifier, false},
      {typed, Qt::Key_A, Qt::ControlModifier, false},   {typed, Qt::Key_Down, Qt::NoModifier, true},
      {typed, Qt::Key_Space, Qt::NoModifier, true},     {typed, Qt::Key_H, Qt::NoModifier, true},
      {typed, Qt::Key_Left, Qt::ControlModifier, true}, {typed, Qt::Key_Escape, Qt::NoModifier, true},
      {shown, Qt::Key_1, Qt::NoModifier, true},         {shown, Qt::Key_Left, Qt::NoModifier, true},
      {picker, Qt::Key_Down, Qt::NoModifier, true},     {picker, Qt::Key_1, Qt::NoModifier, true},
      {button, Qt::Key_Space, Qt::NoModifier, true},    {&window, Qt::Key_Left, Qt::NoModifier, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control->metaObject()->className() + std::string(" ") +
                 QKeySequence(c.key | c.mods).toString().toStdString());
    handled.clear();
    releases.seen = 0;
    typed->setText("12");
    typed->end(false);
    QTest::keyClick(c.control, c.key, c.mods);
    EXPECT_EQ(c.toHandler ? 1u : 0u, handled.size());
    EXPECT_EQ(c.toHandler ? 0 : 1, releases.seen);
  }
  // what the controls saw
  EXPECT_EQ(0, clicks);
  EXPECT_EQ(QDate(2024, 5, 10), picker->date());
  typed->setText("12");
  typed->end(false);
  QTest::keyClick(typed, Qt::Key_5);
  EXPECT_EQ("125", typed->text());
  // a key the handler leaves goes on to the control: Return clicks the default button
  button->setDefault(true);
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(1, clicks);
}

}  // namespace
