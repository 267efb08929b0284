// Where windows and boxes open, the keys their captions name, and Qt's own
// dialogs in Japanese.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QTreeView>
#include <QMenu>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateTime>
#include <QLocale>
#include <QToolButton>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

#include <malloc.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "FileHelpers.h"
#include "LayoutProbe.h"
#include "TempDir.h"
#include "WindowsRelease.h"

#include "platform/Journal.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/MenuBarHints.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"

namespace {

TEST(WindowPlace, BoundsAreFittedToTheFreeArea) {
  const QRect area(0, 0, 1366, 728);  // 1366 x 768 less a task bar
  const QMargins frame(4, 28, 4, 4);
  struct Case {
    const char* what;
    QRect wanted, expected;
  } cases[] = {
      {"inside stays", {100, 100, 800, 600}, {100, 100, 800, 600}},
      {"off the right edge moves left", {700, 100, 998, 600}, {364, 100, 998, 600}},
      {"title bar above the screen moves down", {100, 0, 800, 600}, {100, 28, 800, 600}},
      {"left of the screen moves right", {-300, 50, 800, 600}, {4, 50, 800, 600}},
      {"below the screen moves up", {100, 500, 800, 600}, {100, 124, 800, 600}},
      {"wider and higher than the screen shrinks", {50, 0, 1800, 1000}, {4, 28, 1358, 696}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect got = platform::FitToArea(c.wanted, area, frame);
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(area.contains(got.marginsAdded(frame)));
  }
  // an area that does not start at 0, 0 (a task bar on the left)
  EXPECT_EQ(platform::FitToArea({0, 0, 400, 300}, {60, 0, 1306, 768}, {}), QRect(60, 0, 400, 300));
}

TEST(WindowPlace, PlaceWindowUsesTheAreaSetForTests) {
  platform::SetAvailableAreaForTest({0, 0, 1366, 728});
  QWidget w;
  platform::PlaceWindow(&w, {900, -40, 1400, 900});
  EXPECT_TRUE(QRect(0, 0, 1366, 728).contains(w.frameGeometry()));
  EXPECT_EQ(w.width(), 1366 - platform::FrameOf(&w).left() - platform::FrameOf(&w).right());
  platform::SetAvailableAreaForTest({});
}

// The one fit rule: a window shown where its frame would leave the area,
// or moved or resized past its edge by the program once shown, is fitted;
// menus and pop-ups are left where they put themselves.
TEST(WindowPlace, EveryWindowIsFittedWhenShownAndWhenTheProgramMovesIt) {
  const QRect area(0, 0, 1600, 1000);
  platform::SetAvailableAreaForTest(area);
  struct Case {
    const char* what;
    QRect wanted;
  } cases[] = {
      {"opened at 1186 with a width of 927", {1186, 200, 927, 600}},
      {"opened at 1331 with 431 wide", {1331, 300, 431, 900}},
      {"1,110 px high on a 1,000 px screen", {50, 50, 700, 1110}},
      {"client at the top edge, title bar above it", {100, -20, 1032, 776}},
      {"at the bottom edge", {20, 840, 960, 640}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool dialog : {false, true}) {
      std::unique_ptr<QWidget> w = dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
      w->setGeometry(c.wanted);
      w->show();
      QApplication::processEvents();
      EXPECT_TRUE(area.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
                                                     << w->frameGeometry().width() << "x" << w->frameGeometry().height();
      EXPECT_EQ(w->width(), std::min(c.wanted.width(), area.width()));
      // the program moves and grows it past the edges once shown
      w->move(1500, 900);
      QApplication::processEvents();
      EXPECT_TRUE(area.contains(w->frameGeometry()));
      w->resize(1700, 1200);
      QApplication::processEvents();
      EXPECT_TRUE(area.contains(w->frameGeometry()));
    }
  }
  // a menu places itself
  QMenu menu;
  menu.addAction("x");
  menu.popup(QPoint(1590, 990));
  QApplication::processEvents();
  const QPoint where = menu.pos();
  menu.move(1595, 995);
  QApplication::processEvents();
  EXPECT_EQ(menu.pos(), QPoint(1595, 995)) << where.x();
  menu.hide();
  platform::SetAvailableAreaForTest({});
}

// The pointer at rest on a menu-bar item (the tool-tip event Qt sends the
// bar): the item's hint comes up beside it; an item without a hint of its
// own shows nothing, not its caption. Qt's menu bar showed no hint at all.
TEST(MenuBarHints, AnItemsHintShowsWhereThePointerRests) {
  QMainWindow w;
  QMenuBar* bar = w.menuBar();
  QAction* prev = bar->addAction(QString::fromUtf8("前"));
  prev->setToolTip(QString::fromUtf8("前銘柄（↑と同じ）"));
  QAction* next = bar->addAction(QString::fromUtf8("次"));
  QAction* file = bar->addAction(QString::fromUtf8("&File..."));
  QMenu* sub = bar->addMenu(QString::fromUtf8("Esc終了"));
  sub->menuAction()->setToolTip(QString::fromUtf8("「Velmora」終了"));
  w.resize(600, 300);
  w.show();
  QApplication::processEvents();
  // the shown hint put away at once (QToolTip::hideText waits a moment)
  auto putAway = [] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->inherits("QTipLabel")) t->hide();
    QApplication::processEvents();
  };
  auto tip = [&](QAction* item) {
    putAway();
    const QPoint at = bar->actionGeometry(item).center();
    QHelpEvent e(QEvent::ToolTip, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &e);
    QApplication::processEvents();
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  EXPECT_EQ(tip(prev), "前銘柄（↑と同じ）");
  EXPECT_EQ(tip(next), "");
  EXPECT_EQ(tip(file), "");
  EXPECT_EQ(tip(sub->menuAction()), "「Velmora」終了");
  EXPECT_EQ(platform::MenuItemHint(next).toStdString(), "");
  EXPECT_EQ(platform::MenuItemHint(prev).toStdString(), "前銘柄（↑と同じ）");
  putAway();
}

// A box sized for the widest text its range allows shows that text whole.
TEST(WindowPlace, BoxWidthForShowsTheWidestTextWhole) {
  QWidget w;
  auto* e = new QLineEdit(&w);
  e->setAlignment(Qt::AlignRight);
  e->setText("-2,147,483,648");
  const int need = platform::BoxWidthFor(e, e->text());
  e->setGeometry(4, 4, need, 21);
  w.resize(need + 8, 40);
  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(velmora_test::LayoutFaults(&w).empty()) << velmora_test::LayoutFaults(&w).front();
  // a few pixels less cuts it: the probe sees it
  e->resize(need - 6, 21);
  QApplication::processEvents();
  EXPECT_FALSE(velmora_test::LayoutFaults(&w).empty());
  // a combo box the same
  auto* c = new QComboBox(&w);
  c->addItem("2,147,483,647");
  EXPECT_GT(platform::BoxWidthFor(c, c->itemText(0)), c->fontMetrics().horizontalAdvance(c->itemText(0)));
}

// Between two boxes no window is active: a box opens over the program's
// always-on-top window, else it would open beneath it.
TEST(DialogParent, BoxesOpenOverTheAlwaysOnTopWindow) {
  QWidget chart;
  chart.show();
  QMainWindow grid;
  grid.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  grid.show();
  QWidget hidden;
  const QWidgetList tops{&hidden, &chart, &grid};
  EXPECT_EQ(platform::DialogParentAmong(nullptr, tops), &grid);
  // the chart active: the grid would still cover the box
  EXPECT_EQ(platform::DialogParentAmong(&chart, tops), &grid);
  // the grid itself active, or no window on top: the active window
  EXPECT_EQ(platform::DialogParentAmong(&grid, tops), &grid);
  grid.hide();
  EXPECT_EQ(platform::DialogParentAmong(&chart, tops), &chart);
  EXPECT_EQ(platform::DialogParentAmong(nullptr, tops), &chart);
  chart.hide();
  EXPECT_EQ(platform::DialogParentAmong(nullptr, tops), nullptr);
}

// A box opens centred over the window it belongs to, wherever that window
// stands, and never with its frame outside the free area.
TEST(DialogPlace, ABoxOpensOverItsWindowInsideTheArea) {
  const QRect area(0, 0, 1600, 1000);
  const QMargins frame(4, 28, 4, 4);
  const QSize box(300, 120);
  struct Case {
    const char* what;
    QRect owner;   // the window's outer bounds
    QRect expect;  // the box's client bounds
  } cases[] = {
      {"in the middle of the screen", {500, 300, 600, 400}, {650, 452, 300, 120}},
      {"at the top left corner", {0, 0, 200, 100}, {4, 28, 300, 120}},
      {"off the right edge", {1500, 850, 400, 300}, {1296, 876, 300, 120}},
      {"a full-screen chart", {0, 0, 1600, 1000}, {650, 452, 300, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect got = platform::BoxBoundsOver(c.owner, box, frame, area);
    EXPECT_EQ(got, c.expect);
    EXPECT_TRUE(area.contains(got.marginsAdded(frame)));
  }
  // no area known (a headless screen): centred, nothing fitted
  EXPECT_EQ(platform::BoxBoundsOver({0, 0, 200, 100}, box, frame, {}), QRect(-50, 2, 300, 120));
}

// The first start's question comes before any window is shown: the box opens
// in the middle of the screen, not where the window manager puts a box
// without a parent (its top left corner).
TEST(DialogPlace, ABoxWithNoWindowShownOpensInTheMiddleOfTheScreen) {
  for (QWidget* w : QApplication::topLevelWidgets()) ASSERT_FALSE(w->isVisible()) << w->metaObject()->className();
  const QRect area(0, 0, 1600, 1000);
  platform::SetAvailableAreaForTest(area);
  platform::QtDialogs dialogs;
  QRect outer;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    outer = box->geometry().marginsAdded(platform::FrameOf(box));
    box->reject();
  });
  (void)dialogs.ConfirmYesNo("株式データーの格納領域を作成します。", "", {});
  platform::SetAvailableAreaForTest({});
  ASSERT_FALSE(outer.isEmpty());
  EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1) << outer.x() << "," << outer.y();
  EXPECT_LE(std::abs(outer.center().y() - area.center().y()), 1) << outer.x() << "," << outer.y();
}

// The file dialog's list on a machine whose locale is C: the entries' kinds,
// sizes and dates in Japanese, as the program's other texts.
TEST(QtCatalogue, TheFileDialogsListIsInJapanese) {
  ASSERT_TRUE(platform::LoadQtJapanese(*QCoreApplication::instance()));
  velmora_test::TempDir dir;
  const QString folder = QString::fromStdString(dir.path());
  ASSERT_TRUE(QDir(folder).mkdir(QString::fromUtf8("株価")));
  QFile csv(folder + "/Y261214.csv");
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write(QByteArray(485, 'x'));
  csv.close();
  const QDateTime when(QDate(2026, 12, 14), QTime(11, 41));
  ASSERT_TRUE(csv.open(QIODevice::ReadWrite));
  ASSERT_TRUE(csv.setFileTime(when, QFileDevice::FileModificationTime));
  csv.close();

  std::map<QString, QStringList> rows;  // name -> size, kind, date as the list shows them
  QTimer reader;
  reader.setInterval(20);
  int ticks = 0;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    auto* view = dlg->findChild<QTreeView*>("treeView");
    QAbstractItemModel* m = view ? view->model() : nullptr;
    const QModelIndex root = view ? view->rootIndex() : QModelIndex();
    if (m && m->rowCount(root) >= 2) {
      for (int r = 0; r < m->rowCount(root); ++r) {
        QStringList cells;
        for (int c = 1; c <= 3; ++c) cells << m->index(r, c, root).data().toString();
        rows[m->index(r, 0, root).data().toString()] = cells;
      }
    }
    if (!rows.empty() || ++ticks > 200) dlg->reject();
  });
  reader.start();
  platform::QtDialogs dialogs;
  EXPECT_FALSE(dialogs.OpenFileName("株価ファイル", dir.path() + "/", "CSV|*.csv|All|*.*").has_value());
  reader.stop();
  ASSERT_EQ(rows.count(QString::fromUtf8("株価")), 1u);
  ASSERT_EQ(rows.count("Y261214.csv"), 1u);
  EXPECT_EQ(rows[QString::fromUtf8("株価")][1], QString::fromUtf8("フォルダー"));
  const QStringList file = rows["Y261214.csv"];
  EXPECT_EQ(file[1], QString::fromUtf8("CSV ファイル"));
  EXPECT_EQ(file[2], "2026/12/14 11:41");
  EXPECT_FALSE(file[0].contains("bytes")) << file[0].toStdString();
}

// The tests' end releases the windows as the program does: a combo box's
// list (a window of its own, belonging to the box) goes with its window and
// is never deleted before it; the box would read the freed list when its
// window hides. Freed memory is overwritten here, so that such a read fails
// at once instead of now and then.
TEST(WindowsRelease, AComboBoxsListGoesWithItsWindow) {
  std::vector<QPointer<QWidget>> windows, lists;
  for (bool open : {false, true}) {
    auto* w = new QWidget;
    auto* box = new QComboBox(w);
    box->setEditable(true);
    box->addItems({"a", "b", "c"});
    w->show();
    box->showPopup();
    QApplication::processEvents();
    if (!open) box->hidePopup();
    QWidget* list = box->view()->window();
    ASSERT_TRUE(list->isWindow());
    ASSERT_NE(list, w);
    windows.emplace_back(w);
    lists.emplace_back(list);
  }
  mallopt(M_PERTURB, 0xA5);
  velmora_test::WindowsRelease();
  mallopt(M_PERTURB, 0);
  for (const auto& w : windows) EXPECT_FALSE(w);
  for (const auto& l : lists) EXPECT_FALSE(l);
}

// A window opened over another takes the keyboard and gives it back when it
// goes, hidden or closed; opened again, it takes it again.
TEST(ShowActive, TheWindowShownTakesTheKeyboardAndItsOpenerGetsItBack) {
  QWidget opener;
  opener.show();
  opener.activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(&opener, QApplication::activeWindow());
  auto* shown = new QWidget;
  shown->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QWidget> alive(shown);
  platform::ShowActive(shown);
  QApplication::processEvents();
  EXPECT_EQ(shown, QApplication::activeWindow());
  shown->hide();
  QApplication::processEvents();
  EXPECT_EQ(&opener, QApplication::activeWindow());
  platform::ShowActive(shown);
  QApplication::processEvents();
  EXPECT_EQ(shown, QApplication::activeWindow());
  shown->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(&opener, QApplication::activeWindow());
}

TEST(CaptionKeys, FunctionKeyOfACaption) {
  const struct {
    const char* caption;
    int vk;
  } cases[] = {{"Ｆ8株価ファイル出力", platform::VK_F8}, {"F9ＦＯＮＴ設定", platform::VK_F9},
               {"F10プリンター設定", platform::VK_F10}, {"F11株価印刷", platform::VK_F11},
               {"F1ESC:終了", platform::VK_F1},        {"F12Help", platform::VK_F12},
               {"Ｆ１０全角", platform::VK_F10},        {"F11:株価OUT PUT", platform::VK_F11},
               {"Esc終了", 0},                          {"Ｆｉｌｅ出力", 0},
               {"F13", 0},                              {"F0", 0},
               {"", 0},                                 {"FONT", 0}};
  for (const auto& c : cases) EXPECT_EQ(platform::CaptionFunctionKey(QString::fromUtf8(c.caption)), c.vk) << c.caption;
}

TEST(CaptionKeys, TheShownItemOfTheKeyRuns) {
  QMainWindow w;
  QAction* hidden = w.menuBar()->addAction(QString::fromUtf8("F11鞘株価印刷"));
  hidden->setVisible(false);
  QAction* shown = w.menuBar()->addAction(QString::fromUtf8("F11株価印刷"));
  QAction* off = w.menuBar()->addAction(QString::fromUtf8("F10プリンター設定"));
  off->setEnabled(false);
  QSignalSpy hiddenSpy(hidden, &QAction::triggered), shownSpy(shown, &QAction::triggered),
      offSpy(off, &QAction::triggered);
  EXPECT_TRUE(platform::TriggerCaptionKey(w.menuBar(), platform::VK_F11));
  EXPECT_FALSE(platform::TriggerCaptionKey(w.menuBar(), platform::VK_F10));
  EXPECT_FALSE(platform::TriggerCaptionKey(w.menuBar(), platform::VK_F9));
  EXPECT_EQ(hiddenSpy.count(), 0);
  EXPECT_EQ(shownSpy.count(), 1);
  EXPECT_EQ(offSpy.count(), 0);
}

TEST(DialogCaption, AShortMessageKeepsItsCaptionWhole) {
  platform::QtDialogs dialogs;
  int width = 0, need = 0;
  QString title;
  QTimer::singleShot(0, [&] {
    QWidget* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w) && w->isVisible()) box = w;
    if (!box) return;
    width = box->width();
    title = box->windowTitle();
    need = platform::CaptionWidth(*box);
    box->close();
  });
  dialogs.Information("終わったよ", "証券会社CSV売買読込", {});
  EXPECT_EQ(QString::fromUtf8("証券会社CSV売買読込"), title);
  EXPECT_GT(need, 140);
  EXPECT_GE(width, need);
}

// The prompts of the simulation and portfolio dates (and a password prompt)
// show their captions whole: the prompt is as wide as its title bar needs.
TEST(DialogCaption, APromptKeepsItsCaptionWhole) {
  platform::QtDialogs dialogs;
  for (const char* caption : {"シュミレーション設定期日", "ＰＯＲＴＦＯＬＩＯ実施期日"}) {
    for (bool password : {false, true}) {
      SCOPED_TRACE(std::string(caption) + (password ? " (password)" : ""));
      int width = 0, need = 0;
      QString title;
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        width = box->width();
        title = box->windowTitle();
        need = platform::CaptionWidth(*box);
        box->reject();
      });
      if (password) (void)dialogs.PasswordBox(caption, "YY/MM/DD");
      else (void)dialogs.InputQuery(caption, "YY/MM/DD", "26/12/14");
      EXPECT_EQ(QString::fromUtf8(caption), title);
      EXPECT_GT(need, 140);
      EXPECT_GE(width, need);
    }
  }
}

// The file dialog's kind, size and date columns are as wide as what they
// show: "フォルダー" and "2026/12/14 11:41" are not cut.
TEST(QtCatalogue, TheFileDialogsColumnsShowTheirTextsWhole) {
  ASSERT_TRUE(platform::LoadQtJapanese(*QCoreApplication::instance()));
  velmora_test::TempDir dir;
  const QString folder = QString::fromStdString(dir.path());
  ASSERT_TRUE(QDir(folder).mkdir(QString::fromUtf8("株価")));
  QFile csv(folder + "/Y261214.csv");
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write(QByteArray(485, 'x'));
  csv.close();

  struct Column {
    int width = 0, needs = 0;
    QString widest;
  };
  std::map<int, Column> columns;
  bool loaded = false;
  QTimer reader;
  reader.setInterval(20);
  int ticks = 0;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    auto* view = dlg->findChild<QTreeView*>("treeView");
    QAbstractItemModel* m = view ? view->model() : nullptr;
    const QModelIndex root = view ? view->rootIndex() : QModelIndex();
    // a tick after the rows came, so that the view has laid them out
    if (m && m->rowCount(root) >= 2 && !loaded) {
      loaded = true;
      return;
    }
    if (loaded) {
      for (int c = 1; c <= 3; ++c) {
        Column& col = columns[c];
        col.width = view->header()->sectionSize(c);
        col.needs = view->header()->sectionSizeHint(c);
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        for (int r = 0; r < m->rowCount(root); ++r) {
          const QModelIndex i = m->index(r, c, root);
          const int need = view->itemDelegateForIndex(i)->sizeHint(opt, i).width();
          if (need > col.needs) {
            col.needs = need;
            col.widest = i.data().toString();
          }
        }
      }
    }
    if (loaded || ++ticks > 200) dlg->reject();
  });
  reader.start();
  platform::QtDialogs dialogs;
  EXPECT_FALSE(dialogs.OpenFileName("株価ファイル", dir.path() + "/", "CSV|*.csv|All|*.*").has_value());
  reader.stop();
  ASSERT_TRUE(loaded);
  for (const auto& [c, col] : columns) {
    SCOPED_TRACE("column " + std::to_string(c) + ": " + col.widest.toStdString());
    EXPECT_GT(col.needs, 0);
    EXPECT_GE(col.width, col.needs);
  }
}

TEST(QtCatalogue, QtsOwnDialogsSpeakJapanese) {
  ASSERT_TRUE(platform::LoadQtJapanese(*QCoreApplication::instance()))
      << "Qt's Japanese catalogue is missing (scripts/install-deps.sh installs it)";
  const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
  EXPECT_NE(cancel, QStringLiteral("Cancel"));
  EXPECT_EQ(cancel, QString::fromUtf8("キャンセル"));
}

// A machine whose locale is C still gets Japanese month and day names in the
// date pickers' calendars and Japanese dates and sizes in the file dialogs.
TEST(QtCatalogue, WidgetsSpeakJapaneseOnAMachineOfAnotherLocale) {
  const QLocale machine;
  QLocale::setDefault(QLocale::c());
  ASSERT_TRUE(platform::LoadQtJapanese(*QCoreApplication::instance()));
  QCalendarWidget calendar;
  calendar.setSelectedDate(QDate(2026, 11, 20));
  EXPECT_EQ(calendar.locale().language(), QLocale::Japanese);
  auto* month = calendar.findChild<QToolButton*>("qt_calendar_monthbutton");
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text(), QString::fromUtf8("11月"));
  EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QString::fromUtf8("月"));
  const QString when = QLocale().toString(QDateTime(QDate(2026, 12, 13), QTime(21, 41, 44)), QLocale::ShortFormat);
  EXPECT_TRUE(when.startsWith("2026/12/13")) << when.toStdString();
  EXPECT_FALSE(QLocale().formattedDataSize(485).contains("bytes")) << QLocale().formattedDataSize(485).toStdString();
  QLocale::setDefault(machine);
}

}  // namespace

// The windows of a data folder at a change of folder: first every window
// that holds edits saves them (one that cannot stops the change, naming
// itself, before any window has closed), then every window not staying
// closes through its own way out, the one shown last first.
namespace {
std::vector<std::string> g_events;

// A window that saves what it holds (or fails to) and records its close.
class EditWindow : public QWidget {
 public:
  explicit EditWindow(const char* name, bool saves = true) : saves_(saves) { setWindowTitle(QString::fromUtf8(name)); }
  platform::Status FolderSave() {
    g_events.push_back("save " + windowTitle().toStdString());
    if (saves_) return {};
    return platform::Status::Error("保存先に書けません。");
  }
  void closeEvent(QCloseEvent* e) override {
    g_events.push_back("close " + windowTitle().toStdString());
    e->accept();
  }

 private:
  bool saves_;
};
// A window that hides itself instead of closing (one the program keeps), or
// one whose way out leaves it shown.
class KeptWindow : public QWidget {
 public:
  explicit KeptWindow(bool hides) : hides_(hides) {}
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (hides_) hide();
  }

 private:
  bool hides_;
};
class StayingWindow : public QWidget {
 public:
  bool Stays() const { return stays; }
  bool stays = true;
};
class UnsaidWindow : public QWidget {};

// A window whose input is checked before any window saves: it writes `text`
// over its file (or fails to save), and its check says whether it can.
class CheckedWindow : public QWidget {
 public:
  CheckedWindow(const char* name, std::string file, std::string text, const char* cannot = nullptr,
                const char* failsAtSave = nullptr)
      : file_(std::move(file)), text_(std::move(text)), cannot_(cannot), failsAtSave_(failsAtSave) {
    setWindowTitle(QString::fromUtf8(name));
  }
  platform::Status FolderSaveCheck() const {
    g_events.push_back("check " + windowTitle().toStdString());
    return cannot_ ? platform::Status::Error(cannot_) : platform::Status();
  }
  platform::Status FolderSave() {
    g_events.push_back("save " + windowTitle().toStdString());
    if (failsAtSave_) return platform::Status::Error(failsAtSave_);
    return platform::WriteFileAtomic(file_, text_);
  }

 private:
  std::string file_, text_;
  const char* cannot_;
  const char* failsAtSave_;
};

// A window with typing marked as not saved: its save writes the typing over
// its file and clears the mark once the write is on disk.
class MarkedWindow : public QWidget {
 public:
  MarkedWindow(const char* name, std::string file) : file_(std::move(file)) { setWindowTitle(QString::fromUtf8(name)); }
  void Type(const std::string& text) {
    text_ = text;
    marked_ = true;
  }
  bool Unsaved() const { return marked_; }
  platform::Status FolderSaveCheck() const { return {}; }
  platform::Status FolderSave() {
    if (!marked_) return {};
    if (platform::Status st = platform::WriteFileAtomic(file_, text_); !st) return st;
    platform::ClearMarkWhenWritten(this, [](MarkedWindow& w) { w.marked_ = false; });
    return {};
  }

 private:
  std::string file_, text_;
  bool marked_ = false;
};

const platform::FolderWindowRule kEdit{platform::FolderWindowSaves(&EditWindow::FolderSave)};
const platform::FolderWindowRule kMarked{
    platform::FolderWindowSaves(&MarkedWindow::FolderSaveCheck, &MarkedWindow::FolderSave, &MarkedWindow::Unsaved)
        .Named("入力画面")};
const platform::FolderWindowRule kChecked{
    platform::FolderWindowSaves(&CheckedWindow::FolderSaveCheck, &CheckedWindow::FolderSave)};
const platform::FolderWindowRule kKept{platform::FolderWindowCloses<KeptWindow>()};
const platform::FolderWindowRule kStaying{platform::FolderWindowStays(&StayingWindow::Stays)};
}  // namespace

TEST(FolderWindows, EveryWindowSavesBeforeAnyClosesAndTheWindowShownLastClosesFirst) {
  g_events.clear();
  QPointer<EditWindow> first = new EditWindow("一");
  QPointer<EditWindow> second = new EditWindow("二");
  QPointer<StayingWindow> stays = new StayingWindow;
  first->show();
  stays->show();
  second->show();
  ASSERT_TRUE(platform::SaveFolderWindows());
  EXPECT_TRUE(first && second);
  EXPECT_TRUE(platform::CloseFolderWindows().empty());
  EXPECT_EQ((std::vector<std::string>{"save 二", "save 一", "close 二", "close 一"}), g_events);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  ASSERT_TRUE(stays);
  EXPECT_TRUE(stays->isVisible());
  // a window that stays only while it says so closes when it does not
  stays->stays = false;
  EXPECT_TRUE(platform::CloseFolderWindows().empty());
  EXPECT_FALSE(stays);
  velmora_test::WindowsRelease();
}

TEST(FolderWindows, AWindowThatCannotSaveStopsTheChangeNamingItselfBeforeAnyCloses) {
  g_events.clear();
  QPointer<EditWindow> saves = new EditWindow("保存する画面");
  QPointer<EditWindow> fails = new EditWindow("保存できない画面", false);
  fails->show();
  saves->show();
  const platform::Status st = platform::SaveFolderWindows();
  ASSERT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find("保存できない画面")) << st.Text();
  EXPECT_NE(std::string::npos, st.Text().find("保存先に書けません。")) << st.Text();
  EXPECT_EQ((std::vector<std::string>{"save 保存する画面", "save 保存できない画面"}), g_events);
  EXPECT_TRUE(saves && saves->isVisible());
  EXPECT_TRUE(fails && fails->isVisible());
  velmora_test::WindowsRelease();
}

// The windows are asked first whether they can save; when any cannot, the
// change is refused naming every one that cannot, with why, and no window
// (nor a step beside the windows) has saved anything.
TEST(FolderWindows, EveryWindowIsAskedBeforeAnySavesAndEachThatCannotIsNamed) {
  velmora_test::TempDir dir;
  const std::string file = dir.path() + "/記録.txt";
  ASSERT_TRUE(platform::WriteFileAtomic(file, "前"));
  struct Case {
    const char* what;
    std::vector<const char*> cannot;  // per window 一, 二, 三 (nullptr: can)
    const char* stepCannot;
    std::vector<std::string> named, notNamed;
  };
  const Case cases[] = {
      {"one window", {nullptr, "株数がありません。", nullptr}, nullptr, {"「二」", "株数がありません。"}, {"「一」", "「三」"}},
      {"two windows",
       {"銘柄コードだけです。", nullptr, "価格がありません。"},
       nullptr,
       {"「一」", "銘柄コードだけです。", "「三」", "価格がありません。"},
       {"「二」"}},
      {"the step beside them", {nullptr, nullptr, nullptr}, "設定を書けません。", {"「設定」", "設定を書けません。"}, {"「一」"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_events.clear();
    QPointer<CheckedWindow> one = new CheckedWindow("一", file, "一の入力", c.cannot[0]);
    QPointer<CheckedWindow> two = new CheckedWindow("二", file, "二の入力", c.cannot[1]);
    QPointer<CheckedWindow> three = new CheckedWindow("三", file, "三の入力", c.cannot[2]);
    one->show();
    two->show();
    three->show();
    bool stepSaved = false;
    const platform::Status st = platform::SaveFolderWindows(
        {{"設定",
          [&c]() { return c.stepCannot ? platform::Status::Error(c.stepCannot) : platform::Status(); },
          [&stepSaved]() {
            stepSaved = true;
            return platform::Status();
          }}});
    ASSERT_FALSE(st);
    EXPECT_NE(std::string::npos, st.Text().find("データフォルダーは変更しません")) << st.Text();
    for (const std::string& n : c.named) EXPECT_NE(std::string::npos, st.Text().find(n)) << n << " in " << st.Text();
    for (const std::string& n : c.notNamed) EXPECT_EQ(std::string::npos, st.Text().find(n)) << n << " in " << st.Text();
    for (const std::string& e : g_events) EXPECT_EQ(0u, e.rfind("check ", 0)) << "saved before every check: " << e;
    EXPECT_EQ(3u, g_events.size());
    EXPECT_FALSE(stepSaved);
    EXPECT_EQ("前", velmora_test::DiskBytes(file));
    EXPECT_TRUE(one && one->isVisible() && two && two->isVisible() && three && three->isVisible());
    velmora_test::WindowsRelease();
  }
}

// A save that fails after the checks (the disk refuses it) undoes the saves
// before it: every file is as before the change, the windows are all still
// there, and the refusal says which failed and that the others' writes were
// undone. When every save gets through, the files hold them.
TEST(FolderWindows, ASaveFailingMidWayUndoesTheSavesBeforeIt) {
  velmora_test::TempDir dir;
  const std::string a = dir.path() + "/一.txt", b = dir.path() + "/二.txt";
  ASSERT_TRUE(platform::WriteFileAtomic(a, "一の前"));
  ASSERT_TRUE(platform::WriteFileAtomic(b, "二の前"));
  g_events.clear();
  // shown first, saved last
  QPointer<CheckedWindow> fails = new CheckedWindow("三", a, "", nullptr, "ディスクに書けません。");
  QPointer<CheckedWindow> two = new CheckedWindow("二", b, "二の入力");
  QPointer<CheckedWindow> one = new CheckedWindow("一", a, "一の入力");
  fails->show();
  two->show();
  one->show();
  const platform::Status st = platform::SaveFolderWindows();
  ASSERT_FALSE(st);
  EXPECT_EQ((std::vector<std::string>{"check 一", "check 二", "check 三", "save 一", "save 二", "save 三"}), g_events);
  EXPECT_EQ("一の前", velmora_test::DiskBytes(a)) << "a save before the failure stayed written";
  EXPECT_EQ("二の前", velmora_test::DiskBytes(b)) << "a save before the failure stayed written";
  EXPECT_NE(std::string::npos, st.Text().find("「三」の入力を保存できないため、データフォルダーは変更しません")) << st.Text();
  EXPECT_NE(std::string::npos, st.Text().find("ディスクに書けません。")) << st.Text();
  EXPECT_NE(std::string::npos, st.Text().find("「一」と「二」の書き込みは取り消しました")) << st.Text();
  EXPECT_TRUE(fails && two && one);
  // without the failing window every save is written
  delete fails.data();
  g_events.clear();
  ASSERT_TRUE(platform::SaveFolderWindows());
  EXPECT_EQ("一の入力", velmora_test::DiskBytes(a));
  EXPECT_EQ("二の入力", velmora_test::DiskBytes(b));
  velmora_test::WindowsRelease();
}

// A change whose commit cannot be written (the journal fails, as on a full
// disk) is refused naming the windows whose typing it could not write: no
// file is written, every window keeps its typing marked as not saved, and
// the program's end would name them. Asked again, the change writes the
// typing and then nothing is marked.
TEST(FolderWindows, ACommitThatFailsLeavesEveryMarkAndTheChangeAskedAgainSaves) {
  velmora_test::TempDir dir;
  const std::string a = dir.path() + "/一.txt", b = dir.path() + "/二.txt";
  ASSERT_TRUE(platform::WriteFileAtomic(a, "一の前"));
  ASSERT_TRUE(platform::WriteFileAtomic(b, "二の前"));
  QPointer<MarkedWindow> one = new MarkedWindow("一", a);
  QPointer<MarkedWindow> two = new MarkedWindow("二", b);
  QPointer<MarkedWindow> calm = new MarkedWindow("三", b);  // nothing typed
  calm->show();
  two->show();
  one->show();
  EXPECT_EQ(std::vector<std::string>{}, platform::UnsavedFolderWindows());
  one->Type("一の入力");
  two->Type("二の入力");
  bool stepTyped = true;
  const std::vector<platform::FolderSaveStep> steps = {{"設定", {}, [] { return platform::Status(); }, [&stepTyped] {
                                                          return stepTyped;
                                                        }}};
  const std::vector<std::string> marked = {"入力画面 一", "入力画面 二", "設定"};
  EXPECT_EQ(marked, platform::UnsavedFolderWindows(steps));

  platform::FailNextJournalWriteAfter(0);
  const platform::Status st = platform::SaveFolderWindows(steps);
  platform::FailNextJournalWriteAfter(-1);
  ASSERT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find("データフォルダーは変更しません")) << st.Text();
  EXPECT_NE(std::string::npos, st.Text().find("「入力画面 一」、「入力画面 二」と「設定」の入力は保存されていません")) << st.Text();
  EXPECT_EQ("一の前", velmora_test::DiskBytes(a));
  EXPECT_EQ("二の前", velmora_test::DiskBytes(b));
  ASSERT_TRUE(one && two && calm);
  EXPECT_EQ(marked, platform::UnsavedFolderWindows(steps)) << "a mark was cleared for a write that is not on disk";

  stepTyped = false;
  ASSERT_TRUE(platform::SaveFolderWindows(steps));
  EXPECT_EQ("一の入力", velmora_test::DiskBytes(a));
  EXPECT_EQ("二の入力", velmora_test::DiskBytes(b));
  EXPECT_EQ(std::vector<std::string>{}, platform::UnsavedFolderWindows(steps));
  velmora_test::WindowsRelease();
}

TEST(FolderWindows, AWindowOfAKindThatSaysNothingStopsTheChange) {
  g_events.clear();
  QPointer<EditWindow> edit = new EditWindow("入力中");
  QPointer<UnsaidWindow> unsaid = new UnsaidWindow;
  unsaid->setWindowTitle(QString::fromUtf8("新しい画面"));
  edit->show();
  unsaid->show();
  const platform::Status st = platform::SaveFolderWindows();
  ASSERT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find("新しい画面")) << st.Text();
  EXPECT_TRUE(g_events.empty()) << "a window saved for a change that is refused";
  // a window of Qt's own (a message box of the dialogs) closes as it is
  unsaid->hide();
  delete unsaid.data();
  QPointer<QWidget> plain = new QWidget;
  plain->show();
  EXPECT_TRUE(platform::SaveFolderWindows());
  EXPECT_TRUE(platform::CloseFolderWindows().empty());
  EXPECT_FALSE(plain);
  velmora_test::WindowsRelease();
}

TEST(FolderWindows, AWindowThatHidesItselfIsOutOfTheWayAndOneStillShownGoesAllTheSameAndIsNamed) {
  QPointer<KeptWindow> kept = new KeptWindow(true);
  QPointer<KeptWindow> stuck = new KeptWindow(false);
  stuck->setWindowTitle(QString::fromUtf8("閉じない画面"));
  kept->show();
  stuck->show();
  EXPECT_EQ(std::vector<std::string>{"閉じない画面"}, platform::CloseFolderWindows());
  EXPECT_FALSE(kept);
  EXPECT_FALSE(stuck);
  velmora_test::WindowsRelease();
}
