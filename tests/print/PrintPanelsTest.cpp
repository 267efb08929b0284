// The panels under the printed price area: the VR panel's scale and zones.
#include "PrintFixture.h"

namespace print_test {
namespace {

class VrTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    PrintScaleMode = 1;
    Range(991, 1000);
    page_->lines.clear();
    page_->pixels.clear();
    TeisuRec.VrUeMrgn = 250;
    TeisuRec.VrShitaMrgn = 70;
    TeisuRec.ClrVr = 0x000010;
    TeisuRec.ClrVrMrgn[0] = 0x000020;
    TeisuRec.ClrVrMrgn[1] = 0x000030;
    for (int32_t i = 1; i <= 1001; ++i) IndicatorTable[i].Vr = 0;
  }
  static constexpr int32_t kBottom = 3000, kHeight = 180;
};

TEST_F(VrTest, ValuesAbove500AreCompressed) {
  EXPECT_DOUBLE_EQ(PrintVrValue(600), 510);
  EXPECT_DOUBLE_EQ(PrintVrValue(1500), 600);
  EXPECT_DOUBLE_EQ(PrintVrValue(400), 400);
}

TEST_F(VrTest, FirstBarIsAPixelOnTheMarginScale) {
  IndicatorTable[995].Vr = 160;
  PrintVrLine(kHeight, kBottom);
  ASSERT_EQ(page_->pixels.size(), 1u);
  EXPECT_EQ(page_->pixels.begin()->first.second, kBottom - 90);  // 160 on 70..250 in 180 dots
  EXPECT_EQ(page_->pixels.begin()->second, 0x000010u);
  EXPECT_TRUE(page_->lines.empty());
}

// The upper zone is red on paper whatever the settings hold; the settings keep theirs.
TEST_F(VrTest, SegmentsAreColouredByZone) {
  constexpr platform::Color R = platform::clRed;
  struct Case {
    float p, v;
    std::vector<platform::Color> colours;
  };
  const Case cases[] = {
      {60, 300, {0x000030, 0x000010, R}},  // from below to above: thirds
      {300, 60, {R, 0x000010, 0x000030}},
      {100, 200, {0x000010}},
      {300, 400, {R}},
      {100, 300, {0x000010, R}},
      {100, 60, {0x000010, 0x000030}},
      {250, 200, {R, 0x000010}},
      {60, 70, {0x000030}},
      {100, 70, {0x000010}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p << " -> " << c.v);
    page_->lines.clear();
    IndicatorTable[995].Vr = c.p;
    IndicatorTable[996].Vr = c.v;
    PrintVrLine(kHeight, kBottom);
    std::vector<platform::Color> got;
    for (const auto& l : page_->lines) got.push_back(l.colour);
    EXPECT_EQ(got, c.colours);
  }
  // the thirds of a crossing of both levels
  page_->lines.clear();
  IndicatorTable[995].Vr = 60;
  IndicatorTable[996].Vr = 300;
  PrintVrLine(kHeight, kBottom);
  const int32_t xp = ChartTrunc((PrintBarX(995) + PrintBarX(996)) * 0.5);
  const int32_t x = ChartTrunc((PrintBarX(996) + PrintBarX(997)) * 0.5);
  ASSERT_EQ(page_->lines.size(), 3u);
  EXPECT_EQ(page_->lines[0].x2, ChartTrunc(xp + (x - xp) / 3.0));
  EXPECT_EQ(page_->lines[0].y2, kBottom);
  EXPECT_EQ(page_->lines[1].x2, ChartTrunc(xp + 2.0 * (x - xp) / 3.0));
  EXPECT_EQ(page_->lines[1].y2, kBottom - kHeight);
  EXPECT_EQ(TeisuRec.ClrVrMrgn[0], 0x000020u);  // the settings keep their own colour
}

TEST_F(VrTest, PanelLabelsAndLevelLinesWithoutTheRsiPanel) {
  LineFlagsMisc = 0;
  PanelFlagsB = 0x20;
  PriceAreaBottom = kBottom - kHeight - 2;  // two dots apart: the panel grows to meet it
  PrintVrPanel(kBottom, kHeight, platform::clBlack);
  EXPECT_TRUE(page_->Saw("VR70%"));
  EXPECT_TRUE(page_->Saw("VR 250%"));
  EXPECT_GT(page_->LinesIn(platform::clRed), 0);
  bool topAtPriceArea = false;
  for (const auto& l : page_->lines) topAtPriceArea |= l.colour == platform::clRed && l.y1 == PriceAreaBottom;
  EXPECT_TRUE(topAtPriceArea);
  page_->lines.clear();
  PanelFlagsB = 0x20 | 0x10;  // with the RSI panel no level lines
  PrintVrPanel(kBottom, kHeight, platform::clBlack);
  EXPECT_EQ(page_->LinesIn(platform::clRed), 0);
}

}  // namespace
}  // namespace print_test
