// The spread page: ruling steps, the layout on the page, leg and header
// colours, the zero ruling, the sheet shared with the leg chart, the date
// axis, the indicator panels and the position drawing.
#include "SayaPrintFixture.h"
#include "chart/ChartLin.h"
#include "util/TextAdm.h"

namespace print_test {
namespace {

// Colours hold blue in the high byte and red in the low one: 0xFFFF00 is aqua, from blue and
// green, and 0x008080 is olive, from green and red.
constexpr platform::Color kLime = 0x00FF00, kGreen = 0x008000, kAqua = 0xFFFF00, kOlive = 0x008080;

TEST(SpreadPrintSteps, RulingStepByRange) {
  // Each row is a range and its step. Steps up to 50000 serve ranges below thirty times
  // themselves, so 1499 still gets 50 and 1500 gets 100; from 1500000 on the step stays at 100000.
  const int32_t cases[][2] = {{0, 50},         {1499, 50},        {1500, 100},     {2999, 100},
                              {7499, 250},     {14999, 500},      {29999, 1000},   {74999, 2500},
                              {149999, 5000},  {299999, 10000},   {749999, 25000}, {1499999, 50000},
                              {1500000, 100000}, {90000000, 100000}};
  for (const auto& c : cases) EXPECT_EQ(SpreadPrintStep(c[0]), c[1]) << c[0];
}

TEST_F(SayaPrintTest, RightEdgeByDataSwitchAndNarrowPrint) {
  struct Case {
    uint8_t zen, narrow;
    int32_t right;
  };
  // The right edges are shares of a width of 4960 dots: 85 % gives 4216 and 94.5 % gives 4687.2;
  // the narrow print takes 95 % of either, 4005.2 and 4452.84. Fractions are cut off. The left
  // edge, 5 % or 248, is the same in all four cases.
  for (const Case& c : {Case{3, 0, 4216}, Case{1, 0, 4687}, Case{3, 1, 4005}, Case{1, 1, 4452}}) {
    TeisuRec.ZenGamenFlags = c.zen;
    SayaPrintNarrow = c.narrow;
    SpreadPrintLayout();
    EXPECT_EQ(SayaChartRight, c.right) << int(c.zen) << "/" << int(c.narrow);
    EXPECT_EQ(PrintChartLeft, 248);
  }
}

TEST_F(SayaPrintTest, SmallLegPaneWithMacdAndHistogramSharesSeventy) {
  SayaTeisu.DispFlags = 2 | 4;
  SayaTeisu.MacdFlags = 1 | 2;
  SayaTeisu.StcasFlags = 0;
  SpreadPrintLayout();
  // The parts share this height as 40 + 15 + 15 = 70. An area of 7000 would give 4000 to the
  // spread pane and 1500 to each of the two panels; each share is truncated by itself.
  const int32_t area = ChartBottom - ChartTop - 8;
  EXPECT_EQ(PanelAreaHeight, area);
  EXPECT_EQ(SayaPaneBottom, ChartTrunc(40.0 * area / 70) + ChartTop);
  EXPECT_EQ(PanelHeight[MacdPanel], ChartTrunc(area * 15.0 / 70));
  EXPECT_EQ(PanelBottom[MacdPanel], SayaPaneBottom + PanelHeight[MacdPanel]);
  EXPECT_EQ(PanelBottom[MacdHistPanel], PanelBottom[MacdPanel] + PanelHeight[MacdHistPanel]);
  EXPECT_FLOAT_EQ(SayaPaneRatio, 1.5f);
  EXPECT_FLOAT_EQ(LegPaneRatio, 0.3f);
  EXPECT_EQ(SayaSubPaneFlag, 1);
  // the bands exclude the conversion-line pane
  SayaTeisu.BollingerFlags = 4 | 16 | 64;
  // The layout has to run again, since it is the layout that corrects the setting: 4 | 16 | 64 =
  // 84 goes in and 20 comes back in SayaTeisu itself.
  SpreadPrintLayout();
  EXPECT_EQ(SayaTeisu.BollingerFlags, 4 | 16);
}

// The heading stands above the chart, the legs get a band of their own above
// the spread's (a quarter of the pane at least), their ruling labels do not
// print over each other, and the footer ends on the page.
TEST_F(SayaPrintTest, HeadingLegBandAndFooterAreReadable) {
  SayaTeisu.DispFlags = 1 | 2;  // legs with their ruling
  SayaTeisu.MacdFlags = 1 | 2;
  SayaTeisu.StcasFlags = 1;
  SayaListName = "26鞘基本3";
  SayaTeisu.HeikinSelect = 0;
  SayaTeisu.BollingerFlags = 0;
  SayaTeisu.ParabolicFlags = 0;
  // a spread of wide swings against legs that move little
  MakeSpread([](int32_t i) { return 500 + (i * 37) % 250; }, [](int32_t i) { return 450 + (i * 11) % 20; });
  SpreadPage(4960, 7016);
  PrintSpreadChartPage();
  const int32_t textHeight = 9 * 600 / 72;
  const auto* a = Starting("Ａ：");
  ASSERT_NE(a, nullptr);
  EXPECT_LE(a->y + textHeight, ChartTop);
  // the legs' lines and the spread's
  int32_t legTop = INT32_MAX, legBottom = INT32_MIN, spreadTop = INT32_MAX;
  for (const PageCanvas::Line& l : page_->lines) {
    // Leaves out strokes that start beside the chart and those that reach the panels below the
    // pane, so that the colour is enough to tell the legs' lines.
    if (l.x1 < PrintChartLeft || l.x1 > SayaChartRight || l.y1 >= SayaPaneBottom || l.y2 >= SayaPaneBottom) continue;
    if (l.colour == kLime || l.colour == platform::clBlue) {
      legTop = std::min({legTop, l.y1, l.y2});
      legBottom = std::max({legBottom, l.y1, l.y2});
    }
  }
  // y grows downwards, so the smallest y is the spread's highest point. The bar values are kept in
  // hundredths, hence the 0.01.
  for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i) spreadTop = std::min(spreadTop, Y(SayaBarTable[i].SayaClose * 0.01));
  // Fails too when no leg line was found, because the two then still hold their opposite start
  // values.
  ASSERT_LT(legTop, legBottom);
  EXPECT_GE(legTop, ChartTop);
  EXPECT_LT(legBottom, spreadTop);
  EXPECT_GE(legBottom - legTop, (SayaPaneBottom - ChartTop) / 4);
  // ruling labels of the price pane at least a text line apart
  const int32_t lx = PrintChartLeft - ChartLeft;
  std::vector<int32_t> ys;
  for (const auto& t : page_->texts)
    if (t.x == lx && t.y < SayaPaneBottom) ys.push_back(t.y);
  // Once sorted by height, each label need only be compared with its neighbour. The gap of 8 * 600
  // / 72 is 66 in whole dots, an 8-point line at 600 dots per inch.
  std::sort(ys.begin(), ys.end());
  ASSERT_GE(ys.size(), 4u);
  for (size_t k = 1; k < ys.size(); ++k) EXPECT_GE(ys[k] - ys[k - 1], 8 * 600 / 72) << ys[k];
  // the footer: the date, then the list's name, both on the page
  const auto* printed = Starting("印刷：");
  const auto* name = page_->Find("26鞘基本3");
  ASSERT_NE(printed, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_GE(name->x, printed->x + page_->TextWidth(printed->text));
  EXPECT_LE(name->x + page_->TextWidth(name->text), PageWidth);
  EXPECT_LE(printed->y + 8 * 600 / 72, PageHeight);
}

TEST_F(SayaPrintTest, LegColoursFollowTheDirectionAndHeaderTheSwap) {
  SayaTeisu.DispFlags = 2;
  struct Case {
    uint8_t flags;
    platform::Color legA, header;
  };
  // The two bits work apart: 2 turns leg A's line from blue to lime, and 1 turns both headings
  // from blue to green. With 3 both happen.
  for (const Case& c : {Case{2, kLime, platform::clBlue}, Case{0, platform::clBlue, platform::clBlue},
                        Case{1 | 2, kLime, kGreen}, Case{1, platform::clBlue, kGreen}}) {
    SayaListTable[1].Flags = c.flags;
    // A new page for each case, so that a line from the case before cannot satisfy the check.
    SpreadPage(4960, 7016);
    PrintSpreadChartPage();
    const int32_t x1 = SayaPrintBarCentre(751), x2 = SayaPrintBarCentre(752);
    const int32_t y1 = SpreadLegY(0, SayaBarTable[751].CloseValueA * 0.01),
                  y2 = SpreadLegY(0, SayaBarTable[752].CloseValueA * 0.01);
    EXPECT_TRUE(HasLine(x1, y1, x2, y2, c.legA)) << int(c.flags);
    const auto* a = Starting("Ａ：7203 ");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ColourOfText(a), c.header) << int(c.flags);
    EXPECT_EQ(ColourOfText(Starting("Ｂ：7267 ")), c.header);
  }
}

TEST_F(SayaPrintTest, ZeroIsRuledInRedOthersGrey) {
  // Leg A runs from 1000 to 1199 against a fixed 1100, so the spread goes from -100 to 99 and zero
  // falls inside the pane.
  MakeSpread([](int32_t i) { return 1000 + (i % 200); }, [](int32_t) { return 1100; });
  SpreadPage(4960, 7016);
  PrintSpreadChartPage();
  const int32_t y0 = Y(0);
  const int32_t from = ChartTrunc(PrintChartLeft - ChartLeft * 0.1);
  EXPECT_TRUE(HasLine(from, y0, SayaChartRight, y0, platform::clRed));
  const auto* zero = page_->Find(FormatNum2(0, 7));
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(ColourOfText(zero), platform::clRed);
  // The first ruling above zero: one step, times 100 for the hundredths that the 0.01 below takes
  // out again.
  const int64_t L = int64_t(SpreadPrintStep(SayaValueRange)) * 100;
  EXPECT_TRUE(HasLine(from, Y(L * 0.01), SayaChartRight, Y(L * 0.01), 0x808080));
}

TEST_F(SayaPrintTest, SheetWithLegsStartsAtFiftyFivePercentWithoutFooter) {
  // Given values so that the single page prints both figures; their absence on the shared sheet
  // then means something.
  SayaListTable[1].Soukan = 0.8f;
  SayaListTable[1].TanriBairitsu = 1.5f;
  PrintSpreadChartPage();
  EXPECT_NE(Starting("印刷："), nullptr);
  EXPECT_NE(Starting("相関係数："), nullptr);
  EXPECT_NE(Starting("年益率:"), nullptr);
  SayaChartOrigin = 1;
  SpreadPage(7016, 4960);
  PrintSpreadChartPage();
  // 7016 * 0.55 = 3858.8, cut to 3858.
  EXPECT_EQ(PrintChartLeft, ChartTrunc(7016 * 0.55));
  EXPECT_EQ(Starting("印刷："), nullptr);
  EXPECT_EQ(Starting("相関係数："), nullptr);
  EXPECT_EQ(Starting("年益率:"), nullptr);
  SayaChartOrigin = 0;
}

TEST_F(SayaPrintTest, FirstMonthStartIsLabelledAndWeeklyPagesHaveNoQuarterLines) {
  // a day page: the first month start gets its year label whatever the month
  PrintSpreadChartPage();
  int32_t first = 0;
  // Compares with the bar before, so the first visible bar can itself be a month start; this needs
  // ViewFirstBar to be at least 1.
  for (int32_t i = ViewFirstBar; i <= ViewLastBar && first == 0; ++i)
    if (MonthOf(SayaBarTable[i].Date) != MonthOf(SayaBarTable[i - 1].Date)) first = i;
  ASSERT_NE(first, 0);
  // Months 1, 4, 7 and 10 leave 1 when divided by 3. The test stops if the view's first month
  // start is one of them, since its label would prove nothing about the other months.
  ASSERT_NE(MonthOf(SayaBarTable[first].Date) % 3, 1) << "choose a view whose first month start is no quarter";
  EXPECT_NE(page_->Find(DateToYm(SayaBarTable[first].Date)), nullptr);
  // a weekly page of 201 bars: year labels only, no quarter month lines
  MakeSpread([](int32_t i) { return 1000 + i % 50; }, [](int32_t) { return 900; }, true);
  CurAshi = AshiType::Week;
  VisibleBarCount = 201;
  // 800 + 201 - 1 = 1000, so the page ends at the newest bar.
  ViewFirstBar = 800;
  SpreadPage(4960, 7016);
  PrintSpreadChartPage();
  bool firstStart = true;
  for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i) {
    const int32_t m = MonthOf(SayaBarTable[i].Date), mp = MonthOf(SayaBarTable[i - 1].Date);
    if (m == mp) continue;
    if (firstStart) {  // the first month start is always labelled
      firstStart = false;
      continue;
    }
    if (m != 4 && m != 7 && m != 10) continue;
    EXPECT_FALSE(page_->HasPixel(SayaPrintBarX(i), ChartBottom - 5)) << "quarter line at bar " << i;
  }
  for (const auto& t : page_->texts)
    if (t.y == SayaPaneBottom) { EXPECT_EQ(t.text.size(), 2u) << t.text; }
}

// ---- panels --------------------------------------------------------------------------------------

class SpreadPanelTest : public SayaPrintTest {
 protected:
  // The panel is 1000 high and ends at y 5000, so one percent is 10 dots and the top, yT, is 4000.
  int32_t h = 1000, b = 5000;
  int32_t yT() const { return b - h; }
  void Short(int32_t i, float v) { SayaOscTable[i].StcasShortFast = v; }
};

TEST_F(SpreadPanelTest, MarginLabelsAsTheSpreadChartDraws) {
  SayaTeisu.StcasFlags = 1;
  SpreadPrintStcasPanel(h, b);
  const auto* upper = page_->Find("ストキャス12%");
  const auto* lower = page_->Find("ストキャス88%");
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  // 88 lies at 5000 - 880 = 4120 and 12 at 5000 - 120 = 4880. The text with 12% goes with the
  // upper line and the one with 88% with the lower, each 5 dots above it.
  const int32_t yM = ChartTrunc(b - 88000 * 0.01), yA = ChartTrunc(b - 12 * h * 0.01);
  EXPECT_EQ(upper->y, yM - 5);
  EXPECT_EQ(lower->y, yA - 5);
  EXPECT_TRUE(HasLine(PrintChartLeft, yM, SayaChartRight, yM, kGreen));
}

TEST_F(SpreadPanelTest, ExtremeTicksAndTheLongLineStandsHigher) {
  SayaTeisu.StcasFlags = 1;
  TeisuRec.ClrStcasMrgn[1] = 0x123456;
  SpreadPrintStcasPanel(h, b);
  struct Case {
    float v;
    bool upper;
    platform::Color colour;
  };
  // At 97 and at 3 the tick is red; 96.9 and 10 still get one, but in the line's own colour. Upper
  // ticks run from 3997 to 3992, above the panel, and lower ones from 5003 to 5008, below it.
  const Case cases[] = {{97, true, platform::clRed}, {96.9f, true, platform::Color(TeisuRec.MojiColor)},
                        {10, false, platform::Color(TeisuRec.MojiColor)}, {3, false, platform::clRed}};
  int32_t bar = 800;
  for (const Case& c : cases) Short(bar++, c.v);
  SpreadPrintStcasLine(16, h, b, TeisuRec.MojiColor, yT(), b);
  bar = 800;
  for (const Case& c : cases) {
    const int32_t x = SayaPrintBarX(bar++);
    if (c.upper) { EXPECT_TRUE(HasLine(x, yT() - 3, x, yT() - 8, c.colour)) << c.v; }
    else EXPECT_TRUE(HasLine(x, b + 3, x, b + 8, c.colour)) << c.v;
  }
  SayaOscTable[900].StcasLongFast = 97;
  // The long line's tick stands 30 dots higher than the short line's, from 3967 to 3962, and takes
  // the margin colour set above instead of red.
  SpreadPrintStcasLine(18, h, b, kGreen, yT(), b);
  const int32_t x = SayaPrintBarX(900);
  EXPECT_TRUE(HasLine(x, yT() - 33, x, yT() - 38, 0x123456));
}

TEST_F(SpreadPanelTest, CrossingTheUpperMarginSplitsAtTheMiddle) {
  SayaTeisu.StcasFlags = 1;
  TeisuRec.ClrStcasMrgn[0] = 0x00AA00;
  SpreadPrintStcasPanel(h, b);
  Short(800, 95);
  Short(801, 50);
  SpreadPrintStcasLine(16, h, b, platform::clBlack, yT(), b);
  // The two pieces meet halfway between the bars and not where a straight line would cross: from
  // 95 down to 50 that would be 7/45 of the way, yet both end at D on the margin's y of 4120. The
  // piece above takes the margin's colour, the one below the line's.
  const int32_t x0 = SayaPrintBarX(800), x1 = SayaPrintBarX(801), D = ChartTrunc((x0 + x1) * 0.5);
  const int32_t yM = ChartTrunc(b - 88000 * 0.01);
  EXPECT_TRUE(HasLine(x0, ChartTrunc(b - h * 95.0 * 0.01), D, yM, 0x00AA00));
  EXPECT_TRUE(HasLine(x1, ChartTrunc(b - h * 50.0 * 0.01), D, yM, platform::clBlack));
}

TEST(SpreadPanelRange, InnerSeventyPercent) {
  // Both ends shrink towards zero: 200 * 0.7 = 140 and -50 * 0.7 = -35.
  EXPECT_EQ(SpreadPanelRangeOf(200, -50).hi, 140);
  EXPECT_EQ(SpreadPanelRangeOf(200, -50).lo, -35);
  // A low above zero is divided instead, 100 / 0.7 = 142 in whole numbers; multiplying would give
  // 70 and widen the range.
  EXPECT_EQ(SpreadPanelRangeOf(500, 100).lo, 142);
}

TEST_F(SpreadPanelTest, MacdLabelsTheNarrowedRangeAndSmallSplitHistogramHasNone) {
  for (int32_t i = 751; i <= 1000; ++i) {
    // Both lines have their low at 100, which the panel's range raises to 142; in hundredths that
    // is the label 1.42 below.
    SayaOscTable[i].MacdValue = float(100 + (i % 40) * 10);
    SayaOscTable[i].MacdSignalLine = float(100 + (i % 30) * 10);
    SayaOscTable[i].MacdHistogram = float((i % 9) * 10 - 20);
  }
  SpreadPrintMacdPanel(h, b);
  EXPECT_NE(page_->Find("1.42"), nullptr);
  EXPECT_NE(page_->Find("MACD 0"), nullptr);
  SpreadPrintHistPanel(h, b, VisibleBarCount);
  EXPECT_NE(page_->Find("ﾋｽﾄｸﾞﾗﾑ 0"), nullptr);
  page_->texts.clear();
  page_->textColours.clear();
  ScreenSplitFlags = 1;
  VisibleBarCount = 12;
  ViewFirstBar = 989;
  SpreadPrintHistPanel(h, b, 12);
  EXPECT_EQ(page_->Find("ﾋｽﾄｸﾞﾗﾑ 0"), nullptr);
  EXPECT_FALSE(page_->lines.empty());
  ScreenSplitFlags = 0;
}

// ---- positions ---------------------------------------------------------------------------------

class SpreadPositionTest : public SayaPrintTest {
 protected:
  void SetUp() override {
    SayaPrintTest::SetUp();
    SayaTeisu.MokuhyoRatio = 10;
    SayaTeisu.TorikumiDays = 45;
    TeisuRec.SayaChartFlags = 1;
    TeisuRec.ZenGamenFlags = 1;
    // Comes after the settings, because the layout that goes with the page depends on them.
    SpreadPage(4960, 7016);
  }
  // Makes pair 1 an open position entered at the given bar, by default at 1000.00 against 800.00,
  // and hands back the record so that a test can add an exit or flags.
  SayaPairRecordType& Entry(int32_t bar, int32_t a = 100000, int32_t b = 80000) {
    SayaPairRecordType& p = SayaListTable[1];
    p.ShikakeDate = SayaBarTable[bar].Date;
    p.ShikakeKabukaA = a;
    p.ShikakeKabukaB = b;
    return p;
  }
  // Length of the first level red line at that y, or -1 when there is none, so a check for more
  // than 0 also fails on a missing line.
  int32_t TargetLineLength(int32_t y) const {
    for (const PageCanvas::Line& l : page_->lines)
      if (l.colour == platform::clRed && l.y1 == y && l.y2 == y) return std::abs(l.x2 - l.x1);
    return -1;
  }
};

TEST_F(SpreadPositionTest, TargetIsATenthOfHalfTheCapitalAboveTheEntry) {
  // Prices are in hundredths. The mean of 100000 and 80000 is 90000, and 10 % of that is 9000: the
  // target is 20000 + 9000 = 29000 for direction 1 and 20000 - 9000 = 11000 for -1. On the page
  // these stand at 290 and 110.
  const SpreadPositionFigures f = SpreadPositionFiguresOf(100000, 80000, 1);
  EXPECT_EQ(f.capitalA, 1000000);
  EXPECT_EQ(f.capitalB, 800000);
  EXPECT_EQ(f.spread, 20000);
  EXPECT_EQ(f.half, 90000);
  EXPECT_EQ(f.target, 29000);
  EXPECT_EQ(SpreadPositionFiguresOf(100000, 80000, -1).target, 11000);
  Entry(800);
  SpreadPrintPositions();
  EXPECT_GT(TargetLineLength(Y(290)), 0);
  EXPECT_TRUE(HasLine(SayaPrintBarX(800), ChartBottom, SayaPrintBarX(800), ChartTop, kAqua));
  ASSERT_NE(page_->Find("上昇狙い"), nullptr);
  ASSERT_NE(Starting("仕掛条件"), nullptr);
  // beside the chart at its full width the column is too narrow for the
  // value: it takes the next line and ends at the page's edge
  EXPECT_EQ(page_->Find("上昇狙い")->x, PageWidth - page_->TextWidth("上昇狙い"));
  EXPECT_EQ(page_->Find("上昇狙い")->y, Starting("仕掛条件")->y + SpreadPrintRowHeight);
  // beside the narrowed chart the value stands 350 dots right of its label
  TeisuRec.ZenGamenFlags = 3;
  SpreadPage(4960, 7016);
  SpreadPrintPositions();
  EXPECT_EQ(page_->Find("上昇狙い")->x, SayaChartRight + 100 + 350);
  EXPECT_EQ(page_->Find("上昇狙い")->y, Starting("仕掛条件")->y);
}

TEST_F(SpreadPositionTest, MarksOffKeepLinesAndTable) {
  // This switch takes away the upright entry line and the crosses only; the target line and the
  // table must still print.
  TeisuRec.SayaChartFlags = 0;
  Entry(800);
  SpreadPrintPositions();
  EXPECT_FALSE(HasLine(SayaPrintBarX(800), ChartBottom, SayaPrintBarX(800), ChartTop, kAqua));
  EXPECT_EQ(page_->LinesIn(kGreen), 0);  // no crosses
  EXPECT_GT(TargetLineLength(Y(290)), 0);
  EXPECT_NE(page_->Find("上昇狙い"), nullptr);
}

TEST_F(SpreadPositionTest, ShortHoldGetsATargetLineOf500AndTicksStopAtTheEnd) {
  SayaPairRecordType& p = Entry(900);
  // An exit three bars after the entry leaves little width, so the target line gets 500 dots,
  // while the ticks have to end before the exit bar.
  p.KessaiDate = SayaBarTable[903].Date;
  p.KessaiKabukaA = 100000;
  p.KessaiKabukaB = 80000;
  SpreadPrintPositions();
  EXPECT_EQ(TargetLineLength(Y(290)), 500);
  const int32_t end = SayaPrintBarCentre(903), y = Y(200);
  for (const PageCanvas::Line& l : page_->lines)
    if (l.colour == kAqua && l.x1 == l.x2 && l.y1 == y + 10) { EXPECT_LT(l.x1, end); }
}

TEST_F(SpreadPositionTest, InterestCurvesOliveOneDot) {
  TeisuRec.SayaChartFlags = 152;
  SayaTeisu.Nenri1 = 3;
  SayaTeisu.Nenri2 = 10;
  Entry(800);
  SpreadPrintPositions();
  int olive = 0;
  for (const PageCanvas::Line& l : page_->lines)
    if (l.colour == kOlive) {
      ++olive;
      EXPECT_EQ(l.width, 1);
    }
  EXPECT_GE(olive, 100);
  EXPECT_EQ(SpreadCurveColour(152), kOlive);
}

TEST_F(SpreadPositionTest, OpenPositionGetsPlanLinesForEitherAim) {
  for (uint8_t flags : {uint8_t(0), uint8_t(2)}) {
    SpreadPage(4960, 7016);
    SayaKessaiDate = 0;
    SayaPairRecordType& p = Entry(800);
    p.Flags = flags;
    SpreadPrintPositions();
    const int32_t dir = flags ? -1 : 1;
    const SpreadPositionFigures f = SpreadPositionFiguresOf(100000, 80000, dir);
    // The plan runs TorikumiDays = 45 bars from the entry, from 800 to 845, at 290 for direction 1
    // and at 110 for -1.
    const int32_t a = SayaPrintBarX(800), end = SayaPrintBarCentre(845), ty = Y(f.target * 0.01);
    EXPECT_TRUE(HasLine(a, ty, end, ty, platform::clRed)) << int(flags);
  }
  // the plan length stops at the newest bar
  SpreadPage(4960, 7016);
  // 990 + 45 would be bar 1035, past the newest, so the line ends at bar 1000.
  Entry(990);
  SpreadPrintPositions();
  const int32_t y = Y(200);
  EXPECT_TRUE(HasLine(SayaPrintBarX(990), y, SayaPrintBarCentre(1000), y, kAqua));
}

TEST_F(SpreadPositionTest, ProvisionalExitValuesTheLegsAtItsDate) {
  Entry(800);
  SayaKessaiDate = SayaBarTable[990].Date;
  SayaKessaiKabukaA = -123456789;  // what an earlier draw left
  SayaKessaiKabukaB = 987654321;
  SpreadPrintPositions();
  EXPECT_EQ(SayaKessaiKabukaA, SayaBarTable[990].CloseA);
  EXPECT_EQ(SayaKessaiKabukaB, SayaBarTable[990].CloseB);
  const SpreadPositionFigures exit = SpreadPositionFiguresOf(SayaBarTable[990].CloseA, SayaBarTable[990].CloseB, 1);
  // The exit mark stands one bar width to the right of the bar's centre and is 200 dots wide.
  const int32_t x = SayaPrintBarCentre(990) + ChartRound(SayaBarWidth), y = Y(exit.spread * 0.01);
  EXPECT_TRUE(HasLine(x - 100, y, x + 100, y, platform::clRed));
  EXPECT_NE(page_->Find("仮決裁"), nullptr);
}

TEST_F(SpreadPositionTest, NoEntryOrNegativeProvisionalEntryPrintsNothing) {
  SpreadPrintPositions();
  EXPECT_TRUE(page_->lines.empty());
  // A negative date counts as no entry, and the drawing also sets it back to 0 in the list itself.
  SayaListTable[1].KariShikakeDate = -5;
  SpreadPrintPositions();
  EXPECT_TRUE(page_->lines.empty());
  EXPECT_EQ(SayaListTable[1].KariShikakeDate, 0);
}

}  // namespace
}  // namespace print_test
