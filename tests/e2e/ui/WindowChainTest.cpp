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
#include <QRegularExpression>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../book/BookFixture.h"
#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaBookFile.h"
#include "book/TamaState.h"
#include "book/ui/TamaForm.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "lists/ui/ListMakeForm.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowShow.h"
#include "prices/ui/KabukaGtForm.h"
#include "trade/Order.h"
#include "trade/ui/BaibaiForm.h"
#include "trade/ui/OrderForm.h"
#include "trade/ui/PortFolioForm.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

void SettleChain() {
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

// A shown window of the program by name; null when none.
QWidget* FindWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) return w;
  return nullptr;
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
  SettleChain();
}

class WindowChain : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    RegisterAllWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
    SettleChain();
    ASSERT_EQ("VelmoraForm", KeyboardWindow());
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    SettleChain();
    QDir::setCurrent(oldDir_);
  }
  // F7 on the title screen: the chart, with the keyboard.
  void Chart() {
    ASSERT_TRUE(VelmoraForm && VelmoraForm->isVisible());
    AppMode = 0;
    VelmoraForm->MenuChartDirectClick();
    SettleChain();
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
    SettleChain();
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

  // The user's click on another window of the screen: it takes the keyboard.
  static void KeyboardTo(QWidget* w) {
    ASSERT_TRUE(w && w->isVisible());
    platform::GiveKeyboard(w);
    SettleChain();
    ASSERT_EQ(w->objectName().toStdString(), KeyboardWindow());
  }
  // 銘柄ＬＩＳＴ作成 (F5 on the stock title screen), then its F10 銘柄区分.
  void ListMakerKubun() {
    ASSERT_TRUE(VelmoraForm && VelmoraForm->isVisible());
    AppMode = 0;
    VelmoraForm->MeigaraSakuseiClick();
    SettleChain();
    ASSERT_TRUE(ListMakeForm);
    ASSERT_EQ("ListMakeForm", KeyboardWindow());
    Press(platform::VK_F10);
    ASSERT_EQ("銘柄区分", ListMakeMode);
  }
  // A click on the code of the registry grid's row `row`: that stock's chart.
  void KubunCodeClick(int row) {
    ASSERT_TRUE(ListMakeForm);
    platform::TextGridView* v = ListMakeForm->Grid();
    const QRect r = v->CellRect(1, row);
    ASSERT_FALSE(r.isEmpty());
    QMouseEvent press(QEvent::MouseButtonPress, r.center(), v->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, r.center(), v->viewport()->mapToGlobal(r.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &release);
    SettleChain();
    ASSERT_TRUE(DremaltForm);
    ASSERT_EQ("DremaltForm", KeyboardWindow());
  }
  // The book of account 1 with one buy of 1301, opened from the stock title screen.
  void BookFromTheTitle() {
    book_test::WriteBook(TamaKirokuFolder + TamaDefaultFileName(1),
                         book_test::Header(4, TamaBookFormatDate, TodayDate, "玉帳List"),
                         {book_test::Make({.pstn = 1, .code = 1301, .kind = 0, .date = TodayDate - 10,
                                           .kabuka = 50000, .kabusu = 100, .name = "青葉水産"})});
    AppMode = 0;
    VelmoraForm->TamaDispClick();
    SettleChain();
    ASSERT_TRUE(TamaForm);
    ASSERT_EQ("TamaForm", KeyboardWindow());
  }
  // A click on the 銘柄 of the book's first line: its chart.
  void BookStockChart() {
    ASSERT_TRUE(TamaForm);
    int row = 0;
    for (int r = 1; r < TamaGrid.RowCount() && row == 0; ++r)
      if (Trim(TamaGrid.Cell(tamacol::Code, r)) == "1301") row = r;
    ASSERT_GT(row, 0);
    TamaForm->TamaGridMouseDown(tamacol::Name, row);
    SettleChain();
    ASSERT_TRUE(DremaltForm);
    ASSERT_EQ("DremaltForm", KeyboardWindow());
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
  SettleChain();
  ASSERT_EQ("OrderForm", KeyboardWindow());
  OrderRowChart();
  EscDownTo({"OrderForm", "BaibaiForm", "VelmoraForm"});
  EXPECT_FALSE(DremaltForm);
  EXPECT_FALSE(OrderForm);
  EXPECT_FALSE(BaibaiForm);
}

// F7 on a folder where no stock is held: the first-use notice, and under
// it the chart of the valid stocks. Its caption names the list, the bar kind,
// the scale and the chart type as for any stock: the same as when the stock
// is shown again after the next one (the automatic scale's multiplier aside,
// which follows the bars drawn before).
TEST_F(WindowChain, TheChartAfterTheFirstUseNoticeHasTheCaptionOfAnyStock) {
  ASSERT_NO_FATAL_FAILURE(Chart());
  EXPECT_TRUE(dialogs_.Saw("初使用の方へ"));
  auto caption = [] {
    static const QRegularExpression multiplier("\\(倍数 [0-9.]+\\)");
    return DremaltForm->windowTitle().replace(multiplier, "(倍数)").toStdString();
  };
  const std::string first = caption();
  EXPECT_EQ(first.rfind("有効銘柄参考表示(新規ユーザーの方へ：最初に保有銘柄登録を行ってください) [日足242日] ", 0), 0u)
      << first;
  EXPECT_NE(first.find("等比"), std::string::npos) << first;
  EXPECT_NE(first.find("平均足(ＲKey)"), std::string::npos) << first;
  Press(platform::VK_DOWN);
  ASSERT_TRUE(DremaltForm);
  EXPECT_NE(CurMeigaraIndex, 1);
  Press(platform::VK_UP);
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(CurMeigaraIndex, 1);
  EXPECT_EQ(caption(), first);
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
         SettleChain();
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
         SettleChain();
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
         SettleChain();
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

// The registry of 銘柄ＬＩＳＴ作成 opens the chart two ways: 表示銘柄リスト選択
// and a click on a row's code. The chart's Esc gives the keyboard back to the
// registry both times, and the registry's own Esc to the title screen.
TEST_F(WindowChain, ChartsOfTheListMakersRegistryComeBackToIt) {
  ListMakerKubun();
  ListMakeForm->Button("ListSelct")->click();
  SettleChain();
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ("DremaltForm", KeyboardWindow());
  EscDownTo({"ListMakeForm"});
  ASSERT_TRUE(ListMakeForm);
  ASSERT_GE(ListMakeForm->GridModel().RowCount(), 3);
  KubunCodeClick(2);
  if (HasFatalFailure()) return;
  EscDownTo({"ListMakeForm", "VelmoraForm"});
  EXPECT_FALSE(DremaltForm);
  EXPECT_FALSE(ListMakeForm);
}

// A window that opened the chart and was closed while the chart stayed is
// not brought back by the chart's Esc: the keyboard goes to the title
// screen. The same holds for a window the chart opened when the chart goes
// first: its Esc does not bring the chart back.
TEST_F(WindowChain, AWindowClosedInBetweenIsNotOpenedAgain) {
  struct Chain {
    const char* what;
    std::function<void(WindowChain&)> open;
    std::function<QWidget*()> closedFirst;  // clicked, then closed by Esc
    std::string afterIt;                    // who has the keyboard then
    std::function<QWidget*()> closedLast;   // clicked (when not in front), then closed by Esc
  };
  const auto chart = [] { return static_cast<QWidget*>(DremaltForm.data()); };
  const std::vector<Chain> chains = {
      {"the book's stock chart, the book closed first",
       [](WindowChain& t) {
         t.BookFromTheTitle();
         t.BookStockChart();
       },
       [] { return static_cast<QWidget*>(TamaForm.data()); }, "DremaltForm", chart},
      {"the registry's chart, the registry closed first",
       [](WindowChain& t) {
         t.ListMakerKubun();
         ListMakeForm->Button("ListSelct")->click();
         SettleChain();
         ASSERT_TRUE(DremaltForm);
         ASSERT_EQ("DremaltForm", KeyboardWindow());
       },
       [] { return static_cast<QWidget*>(ListMakeForm.data()); }, "", chart},
      {"the order row's chart, the order window opened again from it and closed",
       [](WindowChain& t) {
         t.Chart();
         DremaltForm->MenuItem("OrderHyouji")->trigger();
         SettleChain();
         t.OrderRowChart();
         DremaltForm->MenuItem("OrderHyouji")->trigger();
         SettleChain();
         ASSERT_EQ("OrderForm", KeyboardWindow());
       },
       [] { return static_cast<QWidget*>(OrderForm.data()); }, "DremaltForm", chart},
      {"the book from the chart, the chart closed first",
       [](WindowChain& t) {
         t.Chart();
         Press(platform::VK_F3);
         ASSERT_EQ("TamaForm", KeyboardWindow());
       },
       chart, "", [] { return static_cast<QWidget*>(TamaForm.data()); }},
      {"the portfolio from the chart, the chart closed first",
       [](WindowChain& t) {
         t.Chart();
         Press(platform::VK_F3, platform::ssShift);
         ASSERT_EQ("PortFolioForm", KeyboardWindow());
       },
       chart, "", [] { return static_cast<QWidget*>(PortFolioForm.data()); }},
      {"the settings from the chart, the chart closed first",
       [](WindowChain& t) {
         t.Chart();
         DremaltForm->MenuItem("tei1")->trigger();
         SettleChain();
         ASSERT_EQ("TeisuSetForm", KeyboardWindow());
       },
       chart, "", [] { return FindWindow("TeisuSetForm"); }},
      {"the chart's 銘柄区分 registry, the chart closed first",
       [](WindowChain& t) {
         t.Chart();
         ASSERT_TRUE(nav::Call(nav::MeigaraTextoutIn));
         SettleChain();
         ASSERT_EQ("ListMakeForm", KeyboardWindow());
       },
       chart, "", [] { return static_cast<QWidget*>(ListMakeForm.data()); }},
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.what);
    c.open(*this);
    if (HasFatalFailure()) return;
    KeyboardTo(c.closedFirst());
    if (HasFatalFailure()) return;
    Press(platform::VK_ESCAPE);
    const std::string after = KeyboardWindow();
    EXPECT_FALSE(after.empty()) << "no window has the keyboard";
    if (!c.afterIt.empty()) {
      EXPECT_EQ(c.afterIt, after);
    }
    QWidget* last = c.closedLast();
    ASSERT_TRUE(last);
    if (after != last->objectName().toStdString()) KeyboardTo(last);
    if (HasFatalFailure()) return;
    Press(platform::VK_ESCAPE);
    EXPECT_EQ("VelmoraForm", KeyboardWindow());
    EXPECT_FALSE(DremaltForm);
    EXPECT_FALSE(TamaForm);
    EXPECT_FALSE(ListMakeForm);
    EXPECT_FALSE(OrderForm);
    EXPECT_FALSE(PortFolioForm);
    EXPECT_FALSE(FindWindow("TeisuSetForm"));
    if (HasFailure()) return;  // the next chain starts on the title screen
  }
}

}  // namespace
