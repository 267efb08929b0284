// The messages of free-line drawing: starting to draw shows what the user is
// now doing and the line thickness beside it, both readable; ending shows its
// own message.
#include "KeyFixture.h"
#include "chart/ChartCommand.h"
#include "chart/ChartStatusText.h"

namespace chart_test {
namespace {

const std::string kStart = "任意線：描画・修正";
const std::string kEnd = "任意線：描画終了";

class FreeLineMessagesTest : public KeyTest {
 protected:
  // The box a text written at (x, y) takes on the chart.
  platform::Rect Box(int x, int y, const std::string& text) const {
    return {x, y, x + ChartCanvas->TextWidth(text), y + ChartCanvas->TextHeight(text)};
  }
  // Ink of a message where no other message of the key stands: the rows of
  // its box below the thickness text's box.
  int OwnInk(const std::string& text) const {
    const platform::Rect msg = Box(50, 60, text);
    const platform::Rect width = Box(150, 50, Thickness());
    return Ink(msg.left, std::max(msg.top, width.bottom), msg.right, msg.bottom);
  }
  int ThicknessInk() const {
    const platform::Rect width = Box(150, 50, Thickness());
    return Ink(width.left, width.top, width.right, width.bottom);
  }
  static std::string Thickness() { return "太さ：" + std::to_string(TeisuRec.NiniLineWidth); }

  void StartDrawing() {
    TeisuRec.ChartToolFlags = 0;
    TeisuRec.NiniLineWidth = 2;
    Press(187);  // free lines shown
    ASSERT_TRUE(TeisuRec.ChartToolFlags & 1);
    ASSERT_FALSE(TeisuRec.ChartToolFlags & 4);
    Press(187, platform::ssShift);  // drawing starts
    ASSERT_TRUE(TeisuRec.ChartToolFlags & 4);
  }
};

TEST_F(FreeLineMessagesTest, StartShowsItsMessageAndTheThicknessBesideIt) {
  StartDrawing();
  Save("free-line-start-messages.png");
  EXPECT_GT(OwnInk(kStart), 40) << "the start message was wiped by the thickness";
  EXPECT_GT(ThicknessInk(), 20) << "the thickness is not shown";
}

// A redraw inside the same command writes the command's texts again, in the
// order they were written: the start message stays, the thickness over it.
TEST_F(FreeLineMessagesTest, StartMessagesOutliveTheRedrawOfTheirCommand) {
  StartDrawing();
  const int own = OwnInk(kStart);
  const int width = ThicknessInk();
  ChartDraw();
  EXPECT_EQ(OwnInk(kStart), own);
  EXPECT_EQ(ThicknessInk(), width);
}

TEST_F(FreeLineMessagesTest, EndShowsItsMessageAlone) {
  StartDrawing();
  Press(187, platform::ssShift);  // drawing ends
  ASSERT_FALSE(TeisuRec.ChartToolFlags & 4);
  EXPECT_GT(OwnInk(kEnd), 40);
  EXPECT_EQ(ThicknessInk(), 0) << "the thickness of drawing still shown after it ended";
}

}  // namespace
}  // namespace chart_test
