#pragma once
// Driving the chart window from a test as a user would: the posted events
// let through, a key typed on the chart, a menu item chosen.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <QDir>
#include <QLineEdit>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaState.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartDrawState.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "lists/MasterList.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "util/TextAdm.h"

namespace velmora_test {

// Posted events and deferred deletes let through, three rounds (a window's
// way out may post another).
inline void Flush() {
  for (int k = 0; k < 3; ++k) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

// A left button let go over the widget's top-left corner (a click's end,
// which is what the windows act on), and what it posted let through.
inline void ReleaseOn(QWidget* w) {
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QApplication::sendEvent(w, &up);
  Flush();
}

// What the dialogs showed, for a failure's message: each kind and the
// beginning of its text.
inline std::string Told(const ScriptedDialogs& d) {
  std::string told;
  for (const auto& s : d.Shown()) told += " [" + s.kind + ": " + s.text.substr(0, 300) + "]";
  return told.empty() ? " (nothing)" : told;
}

// A key typed on the chart while another window may keep the keyboard.
inline void ChartKey(int vk, uint8_t shift = 0) {
  ASSERT_TRUE(DremaltForm);
  auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(DremaltForm->Surface(), down.get());
  auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
  if (DremaltForm) QApplication::sendEvent(DremaltForm->Surface(), up.get());
  Flush();
}

// A key typed on the spread chart, the same way (a key whose press closes
// the spread chart gives its release to nothing).
inline void KeyOnSpreadChart(int vk, uint8_t shift = 0) {
  ASSERT_TRUE(SayaChartForm);
  auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(SayaChartForm->Surface(), down.get());
  auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
  if (SayaChartForm) QApplication::sendEvent(SayaChartForm->Surface(), up.get());
  Flush();
}

// The chart's menu item `name` chosen.
inline void ChartItem(const char* name) {
  ASSERT_TRUE(DremaltForm);
  QAction* a = DremaltForm->MenuItem(name);
  ASSERT_TRUE(a) << name;
  a->trigger();
  Flush();
}

// The list position of the n-th stock (1, 2, ...) of the master list in
// hand, after the index and currency codes it starts with.
inline int32_t StockAt(int n) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code > 1300 && --n == 0) return i;
  ADD_FAILURE() << "too few stocks";
  return 1;
}

// A test on the demo data folder, the title screen read in (the windows of
// the whole program registered), released the way the program releases its
// windows. `Base` is the Google Test fixture kind (plain or with parameters).
template <class Base>
class DemoChartTest : public Base {
 public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoFolderEnter(dir_.path() + "/", &oldDir_));
    RegisterAllWindows();
    ASSERT_NO_FATAL_FAILURE(DemoTitleRead(dialogs_));
    Flush();
  }
  void TearDown() override {
    WindowsRelease();
    Flush();
    QDir::setCurrent(oldDir_);
  }

  // F7 on the title screen, then the chart on the master list's stock `index`.
  void ChartOn(int32_t index) {
    AppMode = 0;
    if (!DremaltForm) {
      VelmoraForm->MenuChartDirectClick();
      Flush();
    }
    ASSERT_TRUE(DremaltForm);
    ASSERT_TRUE(MeigaraListLoad().Ok());
    ASSERT_GT(MeigaraCount, 6);
    CurMeigaraIndex = index;
    PrevMeigaraCode = 0;
    ChartDisp();
    Flush();
    ASSERT_EQ(MeigaraList[index].Code, BarArray.Owner.Code);
  }

  // The stocks `codes` marked held in the master list; with `only`, every
  // other stock's mark (and its held-list flag) cleared.
  static void Hold(const std::set<int32_t>& codes, bool only = false) {
    MasterListImage img;
    ASSERT_TRUE(img.Load());
    img.ForEach([&codes, only](MeigaraRecordType& r) {
      if (only) {
        r.Hoyu = codes.count(r.Code) ? 1 : 0;
        r.Flags59 &= uint8_t(~1);
      } else if (codes.count(r.Code)) {
        r.Hoyu |= 1;
      }
    });
    ASSERT_TRUE(img.Commit().Ok());
  }

  // The book over the chart, and an entry of `code` bought at `price`
  // stored in its entry window (F9, code, price, Enter; dated today); the
  // book's row of it (0 when it was not stored).
  int BookBuy(int32_t code, const std::string& price) {
    QAction* book = DremaltForm->MenuItem("TamaCho");
    if (!book) return 0;
    book->trigger();
    Flush();
    if (!TamaForm || !TamaForm->FormKeyDown(platform::VK_F9, 0)) return 0;
    Flush();
    if (!KityoForm) return 0;
    dialogs_.Input(std::to_string(code)).Input(price);
    QTest::mouseClick(KityoForm->CodeEdit, Qt::LeftButton);
    QTest::mouseClick(KityoForm->KabukaEdit, Qt::LeftButton);
    KityoForm->FormKeyDown(Qt::Key_Return);
    Flush();
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(TamaGrid.Cell(tamacol::Code, r)) == std::to_string(code)) return r;
    return 0;
  }

  TempDir dir_;
  QString oldDir_;
  ScriptedDialogs dialogs_;
};

}  // namespace velmora_test
