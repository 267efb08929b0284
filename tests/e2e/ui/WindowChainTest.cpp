// Chains of windows on the demo data, driven as a user drives them: each
// window opened from another, each key typed into the window that has the
// keyboard. After every Esc a window must be on the screen with the
// keyboard, and the chain ends at the window it started from: the title
// screen, never a program running on without any window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WindowShow.h"
#include "prices/ui/KabukaGtForm.h"
#include "trade/Order.h"
#include "trade/ui/BaibaiForm.h"
#include "trade/ui/OrderForm.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

void Settle() {
  for (int k = 0; k < 3; ++k) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QApplication::processEvents();
}

// The window that has the keyboard, by name; empty when none on the screen has it.
std::string KeyboardWindow() {
  QWidget* w = QApplication::activeWindow();
  return platform::IsShownWindow(w) ? w->objectName().toStdString() : std::string();
}

// A key as the user types it: pressed in the window that has the keyboard
// (at its focus), let go wherever the keyboard is then.
void Press(int vk, uint8_t shift = 0) {
  auto target = [] {
    QWidget* w = QApplication::activeWindow();
    if (!platform::IsShownWindow(w)) return static_cast<QWidget*>(nullptr);
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == w ? f : w;
  };
  QWidget* down = target();
  ASSERT_TRUE(down) << "no window has the keyboard";
  auto press = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(down, press.get());
  QApplication::processEvents();
  if (QWidget* up = target()) {
    auto release = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
    QApplication::sendEvent(up, release.get());
  }
  Settle();
}

class WindowChain : public ::testing::Test {
 public:
  void SetUp() override {
    const std::string tool = std::string(VELMORA_BUILD_DIR) + "/velmora_demo";
    ASSERT_EQ(0, std::system((tool + " '" + dir_.path() + "/' > /dev/null").c_str()));
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    dialogs_.AllowUnexpected(true);
    dialogs_.Yes();  // the first-install confirmation
    RegisterAllWindows();
    new TVelmoraForm;
    ASSERT_TRUE(VelmoraForm);
    VelmoraForm->KabukaShutokuClick();
    ASSERT_TRUE(KabuGetForm);
    KabuGetForm->HiasiKabukaLoadClick();
    KabuGetForm->EscKabukaGetClick();
    Settle();
    ASSERT_EQ("VelmoraForm", KeyboardWindow());
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isWindow() && w->windowType() != Qt::Desktop) w->deleteLater();
    Settle();
    QDir::setCurrent(oldDir_);
  }
  // F7 on the title screen: the chart, with the keyboard.
  void Chart() {
    ASSERT_TRUE(VelmoraForm && VelmoraForm->isVisible());
    AppMode = 0;
    VelmoraForm->MenuChartDirectClick();
    Settle();
    ASSERT_TRUE(DremaltForm);
    ASSERT_EQ("DremaltForm", KeyboardWindow());
  }
  // In the order window: a line for the chart's stock when there is none,
  // then a click on its 銘柄: that stock's chart comes up.
  void OrderRowChart() {
    ASSERT_TRUE(OrderForm);
    if (OrderLineCount < 1) Press(platform::VK_F3);  // F3現物買
    ASSERT_TRUE(OrderForm);
    ASSERT_GE(OrderLineCount, 1);
    OrderForm->OrderGridMouseUp(ordercol::Name, 1);
    Settle();
    EXPECT_FALSE(OrderForm);
    ASSERT_TRUE(DremaltForm);
    ASSERT_EQ("DremaltForm", KeyboardWindow());
  }
  // Esc after Esc: after each, `windows[k]` has the keyboard.
  void EscDownTo(const std::vector<std::string>& windows) {
    for (size_t k = 0; k < windows.size(); ++k) {
      SCOPED_TRACE("Esc " + std::to_string(k + 1));
      Press(platform::VK_ESCAPE);
      EXPECT_EQ(windows[k], KeyboardWindow());
    }
  }

  TempDir dir_;
  QString oldDir_;
  ScriptedDialogs dialogs_;
};

// The walk of the finding: chart, 売買記録 (F1), 発注画面, a row's 銘柄 (its
// chart), then Esc three times: the chart goes and the order window comes
// back, the order window goes and 売買記録 has the keyboard, 売買記録 goes
// and the title screen is there.
TEST_F(WindowChain, TradeRecordOrderWindowAndItsStocksChartCloseBackToTheTitle) {
  Chart();
  Press(platform::VK_F1);
  ASSERT_EQ("BaibaiForm", KeyboardWindow());
  BaibaiForm->OrderGamenCAll->click();
  Settle();
  ASSERT_EQ("OrderForm", KeyboardWindow());
  OrderRowChart();
  EscDownTo({"OrderForm", "BaibaiForm", "VelmoraForm"});
  EXPECT_FALSE(DremaltForm);
  EXPECT_FALSE(OrderForm);
  EXPECT_FALSE(BaibaiForm);
}

// The other chains that start on the title screen: each window opened from
// the one before it, closed by Esc, down to the title screen again.
TEST_F(WindowChain, EveryChainClosedByEscEndsWithAWindowThatHasTheKeyboard) {
  struct Chain {
    const char* what;
    std::function<void(WindowChain&)> open;
    std::vector<std::string> escapes;  // who has the keyboard after each Esc
  };
  const std::vector<Chain> chains = {
      {"the order window from the chart, and a row's chart",
       [](WindowChain& t) {
         t.Chart();
         QAction* item = DremaltForm->MenuItem("OrderHyouji");  // F10発注 → オーダー表示
         ASSERT_TRUE(item);
         item->trigger();
         Settle();
         ASSERT_EQ("OrderForm", KeyboardWindow());
         t.OrderRowChart();
       },
       {"OrderForm", "VelmoraForm"}},
      {"the chart from the title once more: it returns to the title, not to an earlier opener",
       [](WindowChain& t) { t.Chart(); },
       {"VelmoraForm"}},
      {"the order window from 売買記録 gives the keyboard back to 売買記録",
       [](WindowChain& t) {
         t.Chart();
         Press(platform::VK_F1);
         ASSERT_EQ("BaibaiForm", KeyboardWindow());
         BaibaiForm->OrderGamenCAll->click();
         Settle();
         ASSERT_EQ("OrderForm", KeyboardWindow());
       },
       {"BaibaiForm", "DremaltForm", "VelmoraForm"}},
      {"the portfolio from the chart",
       [](WindowChain& t) {
         t.Chart();
         Press(platform::VK_F3, platform::ssShift);
         ASSERT_EQ("PortFolioForm", KeyboardWindow());
       },
       {"DremaltForm", "VelmoraForm"}},
      {"the planned entries from the chart",
       [](WindowChain& t) {
         t.Chart();
         Press('O');
         ASSERT_EQ("DateKansuForm", KeyboardWindow());
       },
       {"DremaltForm", "VelmoraForm"}},
      {"the spread chart's key map",
       [](WindowChain&) {
         AppMode = 1;
         VelmoraForm->MenuSayaChartDirectClick();
         Settle();
         ASSERT_EQ("SayaChartForm", KeyboardWindow());
         Press('K');
         ASSERT_EQ("SayaKBRForm", KeyboardWindow());
       },
       {"SayaChartForm", "VelmoraForm"}},
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.what);
    c.open(*this);
    if (HasFatalFailure()) return;
    EscDownTo(c.escapes);
    if (HasFailure()) return;  // the next chain starts on the title screen
  }
}

}  // namespace
