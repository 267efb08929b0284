// Keys typed on an open drop-down list, calendar or menu of the program's
// windows: the pop-up picks or closes, and that is all. The window's key
// table, key preview or menu shortcuts run nothing, the window stays, no
// window opens and no file of the data folder is written (read from the
// disk). Each key is sent as the platform sends it: the shortcut check, the
// press and the release, either to the pop-up's own window while it holds
// the keyboard (X11) or to the window that has the focus.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ChartDrive.h"
#include "FileHelpers.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaState.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "lists/ui/MeigaraListForm.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "prices/KabukaGtState.h"
#include "prices/ui/KabukaGtForm.h"
#include "prices/ui/KabukaJikeiretsuForm.h"
#include "prices/ui/KabukaOutPutForm.h"
#include "prices/ui/KabukaSyutokuSetteiForm.h"
#include "results/ui/GyskGetForm.h"
#include "trade/ui/OrderForm.h"
#include "trade/ui/SimRecordForm.h"

namespace {

using velmora_test::ChartItem;
using velmora_test::DiskBytes;
using velmora_test::Flush;
using velmora_test::StockAt;
namespace fs = std::filesystem;

// Every file of the data folder with its size and the time it was written.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> FolderFiles() {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(DataFolder))
    if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
  return files;
}
std::vector<std::string> ChangedOnPopup(const std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>& before) {
  std::vector<std::string> changed;
  const auto now = FolderFiles();
  for (const auto& [path, stamp] : now)
    if (!before.count(path) || before.at(path) != stamp) changed.push_back(path);
  for (const auto& [path, stamp] : before)
    if (!now.count(path)) changed.push_back(path + " (gone)");
  return changed;
}

// The windows on the screen (not the pop-ups).
std::set<QWidget*> ShownWindows() {
  std::set<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) shown.insert(w);
  return shown;
}

// Where the platform sends a key: to the pop-up's own window while it holds
// the keyboard (X11), or always to the window that has the focus.
enum class KeyRoad { ToThePopup, ToTheFocusWindow };

// A key typed on `window` or its pop-up: the press and the release each
// where the platform sends it then.
void TypeOnPopup(const QPointer<QWidget>& window, Qt::Key key, KeyRoad road) {
  auto target = [&]() -> QWindow* {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup && road == KeyRoad::ToThePopup) return popup->windowHandle();
    return window ? window->windowHandle() : nullptr;
  };
  if (QWindow* to = target()) QTest::keyPress(to, key);
  if (QWindow* to = target()) QTest::keyRelease(to, key);
  Flush();
}

// A click on the arrow of a drop-down list or date picker.
void ArrowClick(QWidget* box) {
  box->setFocus();
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
  Flush();
}

// A pop-up of a window, the way a user opens it.
struct Popup {
  std::string name;
  std::function<void()> open;
  bool menu = false;  // a menu: its keys pick items that run commands, so only Esc is typed
};

// The drop-down lists, calendars and menus the window shows.
std::vector<Popup> PopupsOf(QWidget* window) {
  std::vector<Popup> popups;
  for (QComboBox* box : window->findChildren<QComboBox*>())
    if (box->isVisibleTo(window) && box->isEnabled())
      popups.push_back({"list " + box->objectName().toStdString(), [box] {
                          box->setFocus();
                          box->showPopup();
                        }});
  for (QDateEdit* picker : window->findChildren<QDateEdit*>())
    if (picker->calendarPopup() && picker->isVisibleTo(window) && picker->isEnabled())
      popups.push_back({"calendar " + picker->objectName().toStdString(), [picker] { ArrowClick(picker); }});
  // the menus of the window's menu bar (a submenu opens from its menu)
  for (QMenu* menu : window->findChildren<QMenu*>()) {
    QWidget* bar = nullptr;
    for (QObject* o : menu->menuAction()->associatedObjects())
      if (auto* w = qobject_cast<QWidget*>(o); w && !qobject_cast<QMenu*>(w) && w->isVisibleTo(window)) bar = w;
    if (bar && menu->menuAction()->isVisible() && menu->menuAction()->isEnabled())
      popups.push_back({"menu " + menu->title().toStdString(),
                        [menu, bar] { menu->popup(bar->mapToGlobal(QPoint(0, bar->height()))); }, true});
  }
  return popups;
}

class KeysOnPopups;

struct PopupCase {
  const char* name;
  std::function<QWidget*(KeysOnPopups&)> open;  // the window opened (most over the chart of the first stock)
  // the date is written at once (the pair entry form's trade date): its calendar gets no ↓ Return
  bool pickWrites = false;
};

class KeysOnPopups : public velmora_test::DemoChartTest<::testing::TestWithParam<PopupCase>> {
 protected:
  void SetUp() override {
    DemoChartTest::SetUp();
    if (HasFatalFailure()) return;
    dialogs_.AllowUnexpected(true);
  }
  void TearDown() override {
    if (QWidget* p = QApplication::activePopupWidget()) p->close();
    DemoChartTest::TearDown();
  }
 public:
  void TypeOnPopup(Qt::Key key, KeyRoad road) { ::TypeOnPopup(window_, key, road); }
  void Chart() { ChartOn(StockAt(1)); }
  QPointer<QWidget> window_;
};

TEST_P(KeysOnPopups, TheOpenPopupPicksOrClosesAndTheWindowRunsNothing) {
  window_ = GetParam().open(*this);
  ASSERT_FALSE(HasFatalFailure());
  Flush();
  ASSERT_TRUE(window_);
  ASSERT_TRUE(window_->isVisible());
  const std::vector<Popup> popups = PopupsOf(window_);
  ASSERT_FALSE(popups.empty()) << "the window shows no drop-down list, calendar or menu";
  for (KeyRoad road : {KeyRoad::ToThePopup, KeyRoad::ToTheFocusWindow})
    for (const Popup& p : popups) {
      SCOPED_TRACE(p.name + (road == KeyRoad::ToThePopup ? ", keys to the pop-up" : ", keys to the focus window"));
      ASSERT_TRUE(window_ && window_->isVisible());
      // what is there once the pop-up is open (a menu may act as it opens)
      std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
      std::set<QWidget*> shown;
      size_t told = 0;
      auto open = [&] {
        p.open();
        Flush();
        files = FolderFiles();
        shown = ShownWindows();
        told = dialogs_.Shown().size();
      };
      auto nothingRan = [&](const char* keys) {
        ASSERT_TRUE(window_ && window_->isVisible()) << keys << " closed the window";
        EXPECT_EQ(shown, ShownWindows()) << keys << " opened or closed a window";
        EXPECT_EQ(std::vector<std::string>{}, ChangedOnPopup(files)) << keys << " wrote";
      };
      open();
      ASSERT_TRUE(QApplication::activePopupWidget()) << "it did not open";
      if (!p.menu) {
        for (Qt::Key f : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8,
                          Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12})
          TypeOnPopup(f, road);
        EXPECT_TRUE(QApplication::activePopupWidget()) << "an F-key closed it";
        EXPECT_EQ(told, dialogs_.Shown().size()) << "an F-key asked or told something";
        ASSERT_NO_FATAL_FAILURE(nothingRan("F1 to F12"));
        if (!GetParam().pickWrites) {
          TypeOnPopup(Qt::Key_Down, road);
          TypeOnPopup(Qt::Key_Return, road);
          EXPECT_FALSE(QApplication::activePopupWidget()) << "Return did not pick";
          ASSERT_NO_FATAL_FAILURE(nothingRan("↓ Return"));
          open();
          ASSERT_TRUE(QApplication::activePopupWidget()) << "it did not open again";
        }
      }
      TypeOnPopup(Qt::Key_Escape, road);
      EXPECT_FALSE(QApplication::activePopupWidget()) << "Esc did not close it";
      ASSERT_NO_FATAL_FAILURE(nothingRan("Esc"));
      // offscreen, a pop-up closed leaves no window active
      QApplication::setActiveWindow(window_);
    }
}

QWidget* Entry() {
  ChartItem("TamaCho");
  if (!TamaForm) return nullptr;
  TamaForm->AddLineClick();
  Flush();
  return KityoForm;
}

// 記帳's name list as a user met it: 玉帳 › F9 › a click on the 名称 arrow ›
// ↓ ↓ Return sets 元金引出 in the entry and stores nothing (the book file and
// 行/総数 as they were); Esc on the list opened again closes the list, and
// the window stays with its entry; a click on an item sets that name alone.
class EntryNameList : public velmora_test::DemoChartTest<::testing::TestWithParam<KeyRoad>> {};

TEST_P(EntryNameList, DownDownReturnSetsTheNameAndStoresNothingEscClosesOnlyTheList) {
  dialogs_.AllowUnexpected(true);
  ASSERT_NO_FATAL_FAILURE(ChartOn(StockAt(1)));
  QPointer<TKityoForm> entry = static_cast<TKityoForm*>(Entry());
  ASSERT_TRUE(entry);
  const std::string book = DiskBytes(TamaFilePath);
  const QString line = entry->EditLineNbr->text(), total = entry->EditTamaNbr->text();
  ArrowClick(entry->ConameEdit);
  ASSERT_TRUE(QApplication::activePopupWidget());
  for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) TypeOnPopup(entry.data(), k, GetParam());
  ASSERT_TRUE(entry) << "the pick closed the window";
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ("元金引出", entry->ConameEdit->currentText().toStdString());
  EXPECT_EQ("101", entry->CodeEdit->text().toStdString());
  EXPECT_TRUE(book == DiskBytes(TamaFilePath)) << "the pick stored the entry";
  EXPECT_EQ(line, entry->EditLineNbr->text());
  EXPECT_EQ(total, entry->EditTamaNbr->text());

  ArrowClick(entry->ConameEdit);
  ASSERT_TRUE(QApplication::activePopupWidget());
  TypeOnPopup(entry.data(), Qt::Key_Escape, GetParam());
  Flush();
  ASSERT_TRUE(entry && entry->isVisible()) << "Esc on the list closed the window";
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ("元金引出", entry->ConameEdit->currentText().toStdString());
  EXPECT_EQ("101", entry->CodeEdit->text().toStdString());
  EXPECT_TRUE(book == DiskBytes(TamaFilePath)) << "the book file was written";

  // a click on an item of the list picks it, and does no more
  ArrowClick(entry->ConameEdit);
  ASSERT_TRUE(QApplication::activePopupWidget());
  QAbstractItemView* list = entry->ConameEdit->view();
  const QModelIndex kinri = list->model()->index(entry->ConameEdit->findText("金利"), 0);
  ASSERT_TRUE(kinri.isValid());
  QTest::qWait(QApplication::doubleClickInterval() + 100);  // the list takes no click in its first moment
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(kinri).center());
  Flush();
  ASSERT_TRUE(entry && entry->isVisible());
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ("金利", entry->ConameEdit->currentText().toStdString());
  EXPECT_EQ("300", entry->CodeEdit->text().toStdString());
  EXPECT_TRUE(book == DiskBytes(TamaFilePath)) << "the click stored the entry";
  EXPECT_EQ(line, entry->EditLineNbr->text());
  EXPECT_EQ(total, entry->EditTamaNbr->text());
}

INSTANTIATE_TEST_SUITE_P(BothRoads, EntryNameList, ::testing::Values(KeyRoad::ToThePopup, KeyRoad::ToTheFocusWindow),
                         [](const ::testing::TestParamInfo<KeyRoad>& i) {
                           return std::string(i.param == KeyRoad::ToThePopup ? "KeysToThePopup" : "KeysToTheFocusWindow");
                         });

const PopupCase kPopupCases[] = {
    {"Title", [](KeysOnPopups&) { return static_cast<QWidget*>(VelmoraForm); }},
    {"Chart",
     [](KeysOnPopups& t) {
       t.Chart();
       return static_cast<QWidget*>(DremaltForm);
     }},
    {"Book",
     [](KeysOnPopups& t) {
       t.Chart();
       ChartItem("TamaCho");
       return static_cast<QWidget*>(TamaForm);
     }},
    {"Entry",
     [](KeysOnPopups& t) {
       t.Chart();
       return Entry();
     }},
    {"PairEntryForm",
     [](KeysOnPopups&) {
       nav::Call(nav::SayaShikakeOpen);
       return static_cast<QWidget*>(SayaShikakeForm);
     },
     true},
    {"PairScreening",
     [](KeysOnPopups&) {
       nav::Call(nav::SayaTekikakuSet);
       return static_cast<QWidget*>(SayaShikakeForm);
     }},
    {"PriceRead",
     [](KeysOnPopups&) {
       KabuGetFormInstall();
       KabuGetWindow.Create();
       KabuGetWindow.Show();
       return static_cast<QWidget*>(KabuGetForm);
     }},
    {"TimeSeries",
     [](KeysOnPopups&) {
       JikeiretuGouseiOpen();
       return static_cast<QWidget*>(KabukaJikeiretuForm);
     }},
    {"PriceOutput",
     [](KeysOnPopups& t) {
       t.Chart();
       nav::Call(nav::KabukaGrillDisp);
       KabukaOutPutOpen(1, 1000);
       return static_cast<QWidget*>(KabukaOutPutForm);
     }},
    {"List",
     [](KeysOnPopups& t) {
       t.Chart();
       nav::Call(nav::MeigaraListDisp);
       return static_cast<QWidget*>(MeigaraListForm);
     }},
    {"ResultsRead",
     [](KeysOnPopups& t) {
       t.Chart();
       nav::Call(nav::GyskGetForm);
       return static_cast<QWidget*>(GyskGetForm);
     }},
    {"Order",
     [](KeysOnPopups& t) {
       t.Chart();
       ChartItem("GenbutuBuy");
       return static_cast<QWidget*>(OrderForm);
     }},
    {"SimulationResults",
     [](KeysOnPopups& t) {
       t.Chart();
       ChartItem("SymRsltGrid");
       return static_cast<QWidget*>(SayaSimRecordForm);
     }},
    {"SpreadChart",
     [](KeysOnPopups&) {
       velmora_test::DemoSpreadChartOpen();
       return static_cast<QWidget*>(SayaChartForm);
     }},
    {"PriceReadSettings",
     [](KeysOnPopups&) {
       nav::Call(nav::KabukaSyutokuSetteiDisp, uint8_t(0));
       return static_cast<QWidget*>(KabukaSyutokuSetteiForm);
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryWindow, KeysOnPopups, ::testing::ValuesIn(kPopupCases),
                         [](const ::testing::TestParamInfo<PopupCase>& i) { return std::string(i.param.name); });

}  // namespace
