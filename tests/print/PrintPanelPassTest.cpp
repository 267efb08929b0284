// The panel pass under the printed price area: zone colouring, the panels'
// scales and labels, the dispatcher's choices, and what a page leaves behind.
#include "PrintFixture.h"
#include "chart/ChartHandoff.h"
#include "store/Saya_IO.h"

namespace print_test {
namespace {

constexpr platform::Color kLine = 0x000010, kLower = 0x000030, R = platform::clRed;

// Colours of the segments drawn, in order.
std::vector<platform::Color> Colours(const PageCanvas& p) {
  std::vector<platform::Color> out;
  for (const auto& l : p.lines) out.push_back(l.colour);
  return out;
}

class PanelTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    PrintScaleMode = 1;
    Range(951, 1000);
    page_->lines.clear();
    page_->pixels.clear();
    page_->texts.clear();
  }
  bool SawAt(const std::string& text, int y) const {
    for (const auto& t : page_->texts)
      if (t.text == text && t.y == y) return true;
    return false;
  }
};

// The three-zone rules, upper level at y 100, lower at y 200 (y grows downward).
TEST_F(PanelTest, ThreeZoneRulesPickOneSplitPerSegment) {
  struct Case {
    int yp, y;
    bool strict;
    std::vector<platform::Color> colours;
    int splitY;  // y of the split point, 0 = not split
  };
  const Case cases[] = {
      {120, 180, true, {kLine}, 0},          // 1 inside, levels included
      {100, 200, true, {kLine}, 0},
      {90, 50, true, {R}, 0},                // 2 both above
      {210, 250, true, {kLower}, 0},         // 3 both below
      {150, 250, true, {kLine, kLower}, 200},  // 4 crosses the lower level downward
      {250, 150, true, {kLower, kLine}, 200},  // 5 crosses it upward
      {150, 50, true, {kLine, R}, 100},      // 6 crosses the upper level upward
      {50, 150, true, {R, kLine}, 100},      // 7 downward
      {50, 250, true, {kLine, kLower}, 200},  // both levels: split once, by rule 4
      {250, 50, true, {kLower, kLine}, 200},  // by rule 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.yp << " -> " << c.y);
    page_->lines.clear();
    PrintThreeZoneSegment(1000, c.yp, 1100, c.y, 100, 200, kLine, R, kLower, c.strict);
    EXPECT_EQ(Colours(*page_), c.colours);
    if (c.splitY != 0) {
      ASSERT_EQ(page_->lines.size(), 2u);
      EXPECT_EQ(page_->lines[0].x2, 1050);
      EXPECT_EQ(page_->lines[0].y2, c.splitY);
    }
  }
}

TEST_F(PanelTest, DeviationZonesAndEqualCuts) {
  EXPECT_EQ(PrintDeviationZone(25, 20, 15), 0);
  EXPECT_EQ(PrintDeviationZone(20, 20, 15), 1);  // on a level: the inner zone
  EXPECT_EQ(PrintDeviationZone(0, 20, 15), 2);
  EXPECT_EQ(PrintDeviationZone(-15, 20, 15), 2);
  EXPECT_EQ(PrintDeviationZone(-16, 20, 15), 3);
  EXPECT_EQ(PrintDeviationZone(-21, 20, 15), 4);
  // a segment from +25 % to -25 % crosses four levels: five equal parts
  TeisuRec.KairiTopMrgn = 20;
  TeisuRec.KairiUeMrgn = 15;
  TeisuRec.ClrKairi[0] = kLine;
  TeisuRec.ClrKairiMrgn[0] = 0x000040;
  for (int32_t i = 1; i <= 1001; ++i) AverageTable[i].Deviation2 = 0;
  AverageTable[990].Deviation2 = 25;
  AverageTable[991].Deviation2 = -25;
  PrintFirstBar = 990;
  PrintLastBar = 991;
  PrintDeviationLine(2, 500, 3000);
  ASSERT_EQ(page_->lines.size(), 5u);
  EXPECT_EQ(page_->lines[0].colour, R);  // red on paper, whatever the settings hold
  EXPECT_EQ(page_->lines[2].colour, kLine);
  EXPECT_EQ(page_->lines[0].y2, 3000 - 500);  // the +20 % level at the panel top
  EXPECT_EQ(TeisuRec.ClrKairiMrgn[0], 0x000040u);
}

TEST_F(PanelTest, RciMarginLinesAreLabelledWithTheMargin) {
  TeisuRec.RciMrgn = 70;
  RciLineFlags = 0;
  PrintRciPanel(3000, 200);
  // each label stands on its line (its foot on the line, which ran through
  // its letters when it was written half a font height above it)
  EXPECT_TRUE(SawAt("RCI70%", 2900 - 70 - page_->TextHeight("RCI70%")));   // +70 % of a half height of 100
  EXPECT_TRUE(SawAt("RCI-70%", 2900 + 70 - page_->TextHeight("RCI-70%")));
  PrintAshi = AshiType::Year;  // a yearly page has no frame
  page_->texts.clear();
  PrintRciPanel(3000, 200);
  EXPECT_FALSE(page_->Saw("RCI"));
}

TEST_F(PanelTest, RsiReferenceColourFollowsTheLegOfThePair) {
  ChartKind = ChartKindType::SayaChartAB;
  SayaListCount = 1;
  CurSayaIndex = 1;
  SayaListTable[1].PairCode = 72036758;
  LegAColor = 0x000050;
  LegBColor = 0x000060;
  PanelFlagsA = 0;
  PanelFlagsB = 0x10;
  PanelBottom[RsiPanel] = 3000;
  PanelHeight[RsiPanel] = 300;
  TeisuRec.RsiUeMrgn = 70;
  TeisuRec.RsiShitaMrgn = 30;
  const struct {
    int32_t leg;
    bool shown;
    platform::Color colour;
  } cases[] = {{7203, true, 0x000050}, {6758, true, 0x000060}, {1234, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.leg);
    SayaLegCode = c.leg;
    page_->texts.clear();
    page_->lines.clear();
    PrintLowerPanels();
    EXPECT_EQ(page_->Saw("RSI 70%"), c.shown);
    if (c.shown) {
      EXPECT_GT(page_->LinesIn(c.colour), 0);
    }
  }
}

TEST_F(PanelTest, FirstHistogramBarIsComparedWithItself) {
  MacdShortPeriod = 12;
  MacdLongPeriod = 26;
  TeisuRec.ClrMacdHist[0] = 0x000070;
  TeisuRec.ClrMacdHist[1] = 0x000080;
  TeisuRec.MacdHistBold = 0;
  PrintMacdHistPanel(3000, 300, VisibleBarCount);
  // the first bar of the view: magenta above zero, the falling colour at or below
  const double h = MacdTable[ViewFirstBar].MacdHistogram;
  const int32_t xc = PrintBarX(ViewFirstBar) + ChartRound(PrintBarWidth * 0.5);
  bool found = false;
  for (const auto& l : page_->lines)
    if (l.x1 == xc && l.x2 == xc) {
      EXPECT_EQ(l.colour, h > 0 ? platform::clFuchsia : 0x000080u);
      found = true;
      break;
    }
  EXPECT_TRUE(found);
}

TEST_F(PanelTest, LabelsAfterAMacdPanelAreSizeSeven) {
  MacdShortPeriod = 12;
  MacdLongPeriod = 26;
  EXPECT_EQ(page_->FontSize(), 8);
  PrintMacdPanel(3000, 300);
  EXPECT_EQ(page_->FontSize(), 7);
  EXPECT_TRUE(page_->Saw("MACD"));
}

TEST_F(PanelTest, YearlyPageHasOnlyTheYearlyAverage) {
  PrintAshi = AshiType::Year;
  TeisuRec.ZenGamenFlags = 1;
  PanelFlagsA = 0xFF;
  PanelFlagsB = 0xFF;
  OverlayFlags = 0x20;
  LineFlagsMisc = 0;
  PanelLayoutCalc();
  PrintIndicatorPanels();
  EXPECT_TRUE(page_->texts.empty());
  EXPECT_TRUE(page_->lines.empty());
}

// A scale of no width leaves the panel out, as the MACD panel does.
TEST_F(PanelTest, ZeroWidthScalesLeaveThePanelOut) {
  for (int32_t i = 1; i <= 1001; ++i) BarArray[i].Close = BarArray[i].Open = 1000;  // flat prices: momentum 0
  PrintMomentumPanel(3000, 300, 10, 5);
  PrintRocPanel(3000, 300, 10, 5);
  PrintSeiryokuPanel(3000, 300);
  EXPECT_TRUE(page_->lines.empty());
  EXPECT_TRUE(page_->texts.empty());
  TeisuRec.DmiFlags = 0;  // no DMI line switched on
  PrintDmiPanel(3000, 300, 14);
  TeisuRec.RsiUeMrgn = TeisuRec.RsiShitaMrgn = 50;
  PrintRsiPanel(3000, 300, 0, 0, platform::clBlack);
  EXPECT_TRUE(page_->texts.empty());
}

// Printing leaves the zone colours of the settings as they were.
TEST_F(PanelTest, PanelsNeverRewriteTheSettings) {
  TeisuRec.ZenGamenFlags = 1;
  PanelFlagsA = 0xFF;
  PanelFlagsB = 0xFF;
  LineFlagsMisc = 1 | 4 | 8;
  RciLineFlags = 15;
  DeviationLineFlags = 0x1E;
  StochLineFlags = 0x3F;
  PanelPercent[ElderPanel] = 5;
  const TeisuRecordType before = TeisuRec;
  PanelLayoutCalc();
  PrintIndicatorPanels();
  EXPECT_EQ(std::memcmp(&before, &TeisuRec, sizeof before), 0);
  EXPECT_GT(page_->lines.size(), 100u);
}

}  // namespace
}  // namespace print_test
