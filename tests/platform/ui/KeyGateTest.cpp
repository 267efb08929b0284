// The key gate: an open drop-down list or calendar keeps its keys from the
// window's key handling, whichever way the window takes keys and whichever
// way the platform delivers them, and a key after the pop-up is the window's
// again. Real pop-ups, keys sent as the platform sends them (the shortcut
// check before each press, then the press, then the release).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/VirtualKeys.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/KeyPreview.h"

using namespace platform;

namespace {

// How a window of the program takes its keys.
enum class Taking {
  FilterOnEveryControl,  // an event filter put on every child once the controls are made
  KeyTable,              // keyPressEvent: what the controls leave
  Preview,               // platform::KeyPreview
  MenuShortcuts,         // QAction shortcuts of the window's menu bar
};

// A window with a name list (editable), a kind list, a date picker with its
// calendar and a key table: Return stores, Esc leaves, F5 steps, F12 helps.
class TableWindow : public QWidget {
 public:
  explicit TableWindow(Taking taking) : QWidget(nullptr, Qt::Window), taking_(taking) {
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    bar->setNativeMenuBar(false);
    lay->setMenuBar(bar);
    names = new QComboBox(this);
    names->setEditable(true);  // makes its list at once: the filter below goes on the list's parts too
    names->addItems({"元金元入", "元金引出", "信用保証入", "信用保証出"});
    kinds = new QComboBox(this);
    kinds->addItems({"買仕掛", "売決裁", "売仕掛", "買決裁"});
    date = new QDateEdit(QDate(2026, 12, 15), this);
    date->setCalendarPopup(true);
    typed = new QLineEdit(this);
    menu = bar->addMenu(QString::fromUtf8("表示"));
    for (const char* item : {"日足", "週足", "月足"})
      QObject::connect(menu->addAction(QString::fromUtf8(item)), &QAction::triggered,
                       [this, item] { picked.push_back(item); });
    for (QWidget* w : {static_cast<QWidget*>(names), static_cast<QWidget*>(kinds), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(typed)})
      lay->addWidget(w);
    QObject::connect(names, &QComboBox::textActivated, [this](const QString& s) { picked.push_back(s.toStdString()); });
    QObject::connect(kinds, &QComboBox::textActivated, [this](const QString& s) { picked.push_back(s.toStdString()); });
    QObject::connect(date, &QDateEdit::dateChanged, [this](QDate d) { picked.push_back(d.toString(Qt::ISODate).toStdString()); });
    switch (taking_) {
      case Taking::FilterOnEveryControl:
        for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
        break;
      case Taking::Preview:
        new KeyPreview(this, [this](int vk, uint8_t) { return Command(vk); });
        break;
      case Taking::MenuShortcuts:
        for (const auto& [caption, key] : {std::pair{"Esc終了", Qt::Key_Escape}, {"F5次", Qt::Key_F5}, {"F12Help", Qt::Key_F12}}) {
          QAction* a = bar->addAction(QString::fromUtf8(caption));
          a->setShortcut(QKeySequence(key));
          a->setShortcutContext(Qt::WindowShortcut);
          const int vk = key == Qt::Key_Escape ? VK_ESCAPE : key == Qt::Key_F5 ? VK_F5 : VK_F12;
          QObject::connect(a, &QAction::triggered, [this, vk] { Command(vk); });
        }
        break;
      case Taking::KeyTable: break;
    }
  }

  QComboBox* names;
  QComboBox* kinds;
  QDateEdit* date;
  QLineEdit* typed;
  QMenu* menu;
  std::vector<std::string> run;     // the commands the key table ran
  std::vector<std::string> picked;  // what the lists and the calendar set

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && KeyForWindow(watched, event) &&
        Command(QtKey(*static_cast<QKeyEvent*>(event))))
      return true;
    return QWidget::eventFilter(watched, event);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (taking_ != Taking::MenuShortcuts && Command(QtKey(*e))) return;
    QWidget::keyPressEvent(e);
  }

 private:
  static int QtKey(const QKeyEvent& e) {
    switch (e.key()) {
      case Qt::Key_Return: return VK_RETURN;
      case Qt::Key_Escape: return VK_ESCAPE;
      case Qt::Key_F5: return VK_F5;
      case Qt::Key_F12: return VK_F12;
      default: return 0;
    }
  }
  bool Command(int vk) {
    const char* name = vk == VK_RETURN ? "store" : vk == VK_ESCAPE ? "leave" : vk == VK_F5 ? "step" : vk == VK_F12 ? "help" : nullptr;
    if (!name) return false;
    run.push_back(name);
    if (vk == VK_ESCAPE) hide();
    return true;
  }
  Taking taking_;
};

// Where the platform sends a key: to the pop-up's own window while it holds
// the keyboard (X11), or always to the window that has the focus.
enum class Road { ToThePopup, ToTheFocusWindow };

struct Case {
  const char* name;
  Taking taking;
  Road road;
};

class KeyGateTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    w = std::make_unique<TableWindow>(GetParam().taking);
    w->resize(320, 200);
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  }
  void TearDown() override {
    if (QWidget* p = QApplication::activePopupWidget()) p->close();
    w.reset();
  }
  QWindow* Target() const {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && GetParam().road == Road::ToThePopup ? popup->windowHandle() : w->windowHandle();
  }
  // A key typed: the press and the release each where the platform sends it then.
  void Type(Qt::Key key) {
    QTest::keyPress(Target(), key);
    QTest::keyRelease(Target(), key);
  }
  void Open(QWidget* control) {
    control->setFocus();
    if (auto* box = qobject_cast<QComboBox*>(control)) {
      box->showPopup();
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
      menu->popup(w->mapToGlobal(QPoint(20, 20)));
    } else {
      // the picker's arrow
      QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(control->width() - 6, control->height() / 2));
    }
    ASSERT_TRUE(QApplication::activePopupWidget()) << "no pop-up opened";
  }
  std::unique_ptr<TableWindow> w;
};

// ↓ ↓ Return picks, Esc closes, an F-key does nothing: the window's key table
// runs nothing and the window stays; the list, calendar or menu did only
// what it is for.
TEST_P(KeyGateTest, AnOpenListOrCalendarPicksOrClosesAndTheWindowRunsNothing) {
  struct Popup {
    const char* name;
    QWidget* control;
    std::string pickedAfterDownDownReturn;
  } popups[] = {
      {"name list", w->names, "信用保証入"},
      {"kind list", w->kinds, "売仕掛"},
      {"calendar", w->date, "2026-12-29"},  // two weeks on
      {"menu", w->menu, "週足"},
  };
  for (const Popup& p : popups) {
    SCOPED_TRACE(p.name);
    w->picked.clear();
    ASSERT_NO_FATAL_FAILURE(Open(p.control));
    Type(Qt::Key_F5);
    Type(Qt::Key_F12);
    EXPECT_TRUE(QApplication::activePopupWidget()) << "an F-key closed the pop-up";
    Type(Qt::Key_Down);
    Type(Qt::Key_Down);
    Type(Qt::Key_Return);
    EXPECT_FALSE(QApplication::activePopupWidget());
    ASSERT_FALSE(w->picked.empty());
    EXPECT_EQ(p.pickedAfterDownDownReturn, w->picked.back());  // the calendar sets its picker as it moves
    ASSERT_NO_FATAL_FAILURE(Open(p.control));
    Type(Qt::Key_Escape);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_TRUE(w->isVisible()) << "Esc on the pop-up closed the window";
    EXPECT_EQ(std::vector<std::string>{}, w->run) << "the window's key table ran";
    w->run.clear();
  }
}

// A key held down on an open list closes it once; the repeats that follow
// reach the window below, and are not its; the next press is.
TEST_P(KeyGateTest, AKeyHeldOnAnOpenListIsNotTheWindowsAfterTheListCloses) {
  ASSERT_NO_FATAL_FAILURE(Open(w->kinds));
  QTest::keyPress(Target(), Qt::Key_Escape);
  ASSERT_FALSE(QApplication::activePopupWidget());
  for (int i = 0; i < 3; ++i) {
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w->kinds, &repeat);
  }
  EXPECT_EQ(std::vector<std::string>{}, w->run);
  EXPECT_TRUE(w->isVisible());
  QTest::keyRelease(Target(), Qt::Key_Escape);
  QApplication::setActiveWindow(w.get());  // offscreen, a pop-up closed leaves no window active
  w->kinds->setFocus();
  Type(Qt::Key_Escape);
  EXPECT_EQ(std::vector<std::string>{"leave"}, w->run);
}

// After the pop-up, the same keys are the window's again: Return stores, F5
// steps, Esc leaves (from the list that was open and from a box).
TEST_P(KeyGateTest, TheKeysAfterThePopupAreTheWindowsAgain) {
  ASSERT_NO_FATAL_FAILURE(Open(w->kinds));
  Type(Qt::Key_Down);
  Type(Qt::Key_Return);
  ASSERT_FALSE(QApplication::activePopupWidget());
  const bool table = GetParam().taking != Taking::MenuShortcuts;  // no Return among the menu's shortcuts
  Type(Qt::Key_Return);
  Type(Qt::Key_F5);
  std::vector<std::string> expected = {"step"};
  if (table) expected.insert(expected.begin(), "store");
  EXPECT_EQ(expected, w->run);
  ASSERT_NO_FATAL_FAILURE(Open(w->date));
  Type(Qt::Key_Escape);
  QApplication::setActiveWindow(w.get());  // offscreen, the calendar leaves no window active
  w->typed->setFocus();
  Type(Qt::Key_Escape);
  expected.push_back("leave");
  EXPECT_EQ(expected, w->run);
  EXPECT_FALSE(w->isVisible());
}

const Case kCases[] = {
    {"FilterOnEveryControl_ToThePopup", Taking::FilterOnEveryControl, Road::ToThePopup},
    {"FilterOnEveryControl_ToTheFocusWindow", Taking::FilterOnEveryControl, Road::ToTheFocusWindow},
    {"KeyTable_ToThePopup", Taking::KeyTable, Road::ToThePopup},
    {"KeyTable_ToTheFocusWindow", Taking::KeyTable, Road::ToTheFocusWindow},
    {"Preview_ToThePopup", Taking::Preview, Road::ToThePopup},
    {"Preview_ToTheFocusWindow", Taking::Preview, Road::ToTheFocusWindow},
    {"MenuShortcuts_ToThePopup", Taking::MenuShortcuts, Road::ToThePopup},
    {"MenuShortcuts_ToTheFocusWindow", Taking::MenuShortcuts, Road::ToTheFocusWindow},
};
INSTANTIATE_TEST_SUITE_P(EveryWay, KeyGateTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
