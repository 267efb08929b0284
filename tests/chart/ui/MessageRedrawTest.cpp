// What a command tells the user on the chart survives the redraw that ends
// the command; a narrowing that finds nothing leaves the chart drawn.
#include "KeyFixture.h"
#include "ScriptedDialogs.h"
#include "chart/ChartCommand.h"
#include "lists/Shiborikomi.h"

namespace chart_test {
namespace {

class MessageRedrawTest : public KeyTest {
 protected:
  // Red pixels of the prompt line (the line the chart tells the user on).
  int PromptRed() const {
    const int x = ChartPromptX();
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int px = x; px < x + 260; ++px) {
        const platform::Color c = Pixel(px, y);
        if ((c & 0xFF) > 150 && ((c >> 8) & 0xFF) < 90 && ((c >> 16) & 0xFF) < 90) ++n;
      }
    return n;
  }
};

// O opens the planned-entry window and redraws; with no window to open the
// chart says so, and the redraw keeps the line until the next command.
TEST_F(MessageRedrawTest, MessageOfOStaysAfterItsRedraw) {
  nav::Unregister(nav::SikakeFormDisp);
  ASSERT_EQ(PromptRed(), 0);
  Press('O');
  EXPECT_EQ(ChartDrawDone, 1);
  EXPECT_GT(PromptRed(), 20) << "\"この機能はまだ使えません。\" wiped by the redraw";
  Press('M');  // the next command redraws without it
  EXPECT_EQ(PromptRed(), 0);
}

// A status text of a command that draws again later in the same command.
TEST_F(MessageRedrawTest, StatusTextsOfTheCommandInHandOnly) {
  ChartCommandBegin();
  ChartTell("テスト");
  ChartDraw();
  EXPECT_GT(PromptRed(), 0);
  ChartCommandBegin();
  ChartDraw();
  EXPECT_EQ(PromptRed(), 0);
}

TEST_F(MessageRedrawTest, NarrowingWithNoStockLeavesTheChartDrawn) {
  velmora_test::ScriptedDialogs dialogs;
  ChartWindowLink.Exists = [] { return true; };
  for (int32_t i = 1; i <= MeigaraCount; ++i) {  // no signal anywhere
    MeigaraList[i].SihyoDay[0] = 0;
    MeigaraList[i].SihyoDay[1] = 0;
  }
  const int32_t count = MeigaraCount;
  EXPECT_FALSE(ShiborikomiStcasMinus());
  EXPECT_TRUE(dialogs.Saw("該当銘柄が有りません"));
  EXPECT_EQ(MeigaraCount, count);
  EXPECT_EQ(ChartDrawDone, 1);
  // bars in the price area, not a blank canvas
  EXPECT_GT(Ink(ChartLeft, ChartTop, ChartRight, PriceAreaBottom), 1000);
}

}  // namespace
}  // namespace chart_test
