// The order window's own order actions (F3現物買 ... typed on its grid) add a
// line for the current stock: the stock the chart shows when the key is
// typed, wherever the list position stands and whichever stock the chart
// showed when the window opened; on a leg chart the leg shown, with its
// pair's position number. With no chart showing a stock the action is
// refused, saying why, and nothing is added. Each case reads the order file
// back from the disk. Runs offscreen on the demo data folder.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <string>
#include <vector>

#include "ChartDrive.h"
#include "FileHelpers.h"
#include "app/AppState.h"
#include "chart/ChartSubject.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowShow.h"
#include "store/ListIO.h"
#include "trade/Order.h"
#include "trade/ui/OrderForm.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::ChartItem;
using velmora_test::ChartKey;
using velmora_test::Flush;
using velmora_test::StockAt;

class OrderCurrentStock : public velmora_test::DemoChartTest<::testing::Test> {
 public:
  void SetUp() override {
    DemoChartTest::SetUp();
    dialogs_.AllowUnexpected(true);
  }
};

// The order file's lines as the disk holds them: code and pair number of each.
struct FileLine {
  std::string code, sayaNo;
};
std::vector<FileLine> FileLines() {
  const std::string bytes = velmora_test::DiskBytes(OrderFilePath());
  std::vector<FileLine> out;
  if (bytes == "<missing>") return out;
  for (const std::string& line : platform::SplitLines(bytes)) {
    if (line.empty()) continue;
    const auto f = OrderFileFields(platform::SjisToUtf8(line));
    out.push_back({Trim(f[ordercol::Code - 1]), Trim(f[ordercol::SayaNo - 1])});
  }
  return out;
}

void KeyOn(QWidget* w, int vk) {
  ASSERT_TRUE(w);
  auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
  QApplication::sendEvent(w, down.get());
  auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
  if (w) QApplication::sendEvent(w, up.get());
  Flush();
}

// F3現物買 typed on the order window's grid, the window taken in front with
// the keyboard first (it previews the keys of its controls).
void OrderF3() {
  ASSERT_TRUE(OrderForm);
  platform::GiveKeyboard(OrderForm);
  Flush();
  KeyOn(OrderForm->OrderGridView, platform::VK_F3);
}

// The chart's 現物買 on its stock: the order window opened, its first line for that stock.
void OrderOpenedFromTheChart() {
  const size_t lines = FileLines().size();
  ChartItem("GenbutuBuy");
  ASSERT_TRUE(OrderForm) << "現物買 opened no order window";
  const std::vector<FileLine> after = FileLines();
  ASSERT_EQ(after.size(), lines + 1);
  ASSERT_EQ(std::to_string(ChartStockCode()), after.back().code);
}

TEST_F(OrderCurrentStock, ItsOwnActionAddsTheLineForTheStockTheChartShowsNow) {
  struct Mover {
    const char* what;
    std::function<void()> move;
  };
  const std::vector<Mover> movers = {
      {"chart ↓", [] { ChartKey(platform::VK_DOWN); }},
      {"chart ↑", [] { ChartKey(platform::VK_UP); }},
      {"four digits typed on the chart",
       [] {
         for (char ch : std::to_string(MeigaraList[StockAt(4)].Code)) ChartKey(ch);
       }},
  };
  for (const Mover& m : movers) {
    SCOPED_TRACE(m.what);
    ChartOn(StockAt(2));
    ASSERT_NO_FATAL_FAILURE(OrderOpenedFromTheChart());
    const int32_t opened = ChartStockCode();
    m.move();
    const int32_t now = ChartStockCode();
    ASSERT_NE(now, opened) << "the chart did not move on";
    ASSERT_EQ(now, BarArray.Owner.Code);
    ASSERT_TRUE(OrderForm) << "the order window was closed by the move";
    // the list position put elsewhere by a window that shows no stock
    CurMeigaraIndex = StockAt(5);
    const size_t lines = FileLines().size();
    ASSERT_NO_FATAL_FAILURE(OrderF3());
    const std::vector<FileLine> after = FileLines();
    ASSERT_EQ(after.size(), lines + 1) << "F3 added no line: " << ::testing::PrintToString(dialogs_.Texts());
    EXPECT_EQ(std::to_string(now), after.back().code) << "opened on " << opened;
    EXPECT_EQ(std::to_string(now), Trim(OrderGrid.Cell(ordercol::Code, OrderLineCount)));
    if (OrderForm) OrderForm->close();
    Flush();
  }
}

// On a leg chart the line is for the leg it shows when the key is typed, with
// its pair's position number: after the leg chart switched legs (F1), and
// after the spread chart stepped to the next pair under it (↓).
TEST_F(OrderCurrentStock, OnALegChartTheLineIsForTheLegShownNow) {
  velmora_test::DemoSpreadChartOpen();
  ASSERT_TRUE(SayaChartForm);
  KeyOn(SayaChartForm->Surface(), platform::VK_F1);  // leg A on the stock chart
  ASSERT_TRUE(DremaltForm);
  ASSERT_TRUE(IsSayaLegKind(ChartKind));
  ASSERT_NO_FATAL_FAILURE(OrderOpenedFromTheChart());
  ASSERT_FALSE(FileLines().back().sayaNo.empty()) << "a leg's line carries its pair's number";
  struct Mover {
    const char* what;
    std::function<void()> move;
  };
  const std::vector<Mover> movers = {
      {"the leg chart switched to the other leg (銘柄Ａ・Ｂ)", [] { ChartItem("BaiBaiRecord"); }},
      {"the spread chart stepped on (↓) under the leg chart",
       [] {
         ASSERT_TRUE(SayaChartForm);
         KeyOn(SayaChartForm->Surface(), platform::VK_DOWN);
       }},
  };
  for (const Mover& m : movers) {
    SCOPED_TRACE(m.what);
    const int32_t before = ChartStockCode();
    m.move();
    ASSERT_TRUE(DremaltForm);
    const int32_t now = ChartStockCode();
    ASSERT_NE(now, before) << "the leg chart did not move on";
    ASSERT_TRUE(ChartSubject.Pair.Filled());
    const size_t lines = FileLines().size();
    ASSERT_NO_FATAL_FAILURE(OrderF3());
    const std::vector<FileLine> after = FileLines();
    ASSERT_EQ(after.size(), lines + 1) << "F3 added no line: " << ::testing::PrintToString(dialogs_.Texts());
    EXPECT_EQ(std::to_string(now), after.back().code);
    EXPECT_FALSE(after.back().sayaNo.empty());
  }
}

// The chart closed (or never opened: the order window from the spread chart's
// menu), the list position on a stock: F3 is refused saying why, the order
// file keeps its bytes.
TEST_F(OrderCurrentStock, WithNoChartShowingAStockTheActionIsRefusedSayingWhy) {
  ChartOn(StockAt(2));
  ASSERT_NO_FATAL_FAILURE(OrderOpenedFromTheChart());
  ChartKey(platform::VK_ESCAPE);  // the chart closed, back on the title screen
  ASSERT_FALSE(DremaltForm && DremaltForm->isVisible());
  ASSERT_TRUE(OrderForm) << "closing the chart closed the order window";
  CurMeigaraIndex = StockAt(3);
  const std::string kept = velmora_test::DiskBytes(OrderFilePath());
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(OrderF3());
  EXPECT_EQ(kept, velmora_test::DiskBytes(OrderFilePath()));
  EXPECT_TRUE(dialogs_.Saw("チャートに銘柄が表示されていない")) << ::testing::PrintToString(dialogs_.Texts());
  if (OrderForm) OrderForm->close();
  Flush();

  velmora_test::DemoSpreadChartOpen();
  ASSERT_TRUE(SayaChartForm);
  QAction* show = SayaChartForm->MenuItem("SayaOrdrShow");
  ASSERT_TRUE(show);
  show->trigger();
  Flush();
  ASSERT_TRUE(OrderForm);
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(OrderF3());
  EXPECT_EQ(kept, velmora_test::DiskBytes(OrderFilePath()));
  EXPECT_TRUE(dialogs_.Saw("銘柄Ａ・Bの個別チャートを開いてください")) << ::testing::PrintToString(dialogs_.Texts());
}

}  // namespace
