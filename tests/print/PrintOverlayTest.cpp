// The printed overlays: point-and-figure columns and colours, the
// time-linear form's steps, the Bollinger band's switches and its panel,
// and the moving-average line's colours.
#include <set>

#include "PrintFixture.h"

namespace print_test {
namespace {

constexpr platform::Color kCyan = 0xFFFF00;

class PointFigureTest : public PrintTest {
 protected:
  // Bars 1..n with the given closes (bar 0 is the close before the first).
  void Closes(const std::vector<int32_t>& closes) {
    MakeBars(int32_t(closes.size()) - 1, [&](int32_t i) { return closes[size_t(i)]; });
    BarArray[0].Close = closes[0];
    PrintScaleMode = 1;
    Range(1, int32_t(closes.size()) - 1);
    PrintBarCount = 100;  // room to the right
    ViewLow = 0;
    PrintPriceScale();
    page_->lines.clear();
    page_->ellipses.clear();
  }
  // X boxes: pairs of diagonals; the colour and top-left of each.
  struct Mark {
    int x, y;
    platform::Color c;
  };
  std::vector<Mark> Xs() const {
    std::vector<Mark> out;
    for (const auto& l : page_->lines)
      if (l.x2 - l.x1 == PrintBoxSize && l.y2 - l.y1 == PrintBoxSize) out.push_back({l.x1, l.y1, l.colour});
    return out;
  }
  std::vector<Mark> Os() const {
    std::vector<Mark> out;
    for (const auto& e : page_->ellipses) out.push_back({e.x1, e.y1, e.pen});
    return out;
  }
};

TEST_F(PointFigureTest, CloseOf201CountsAs210) {
  Closes({201, 240});
  PrintPointFigure();
  EXPECT_EQ(Xs().size(), 3u);  // 210 -> 240: three boxes, not four
}

TEST_F(PointFigureTest, ColumnsReverseOnThreeBoxesAndColourNewExtremes) {
  // 450 -> 500 five X boxes; 480 adds nothing; 470 reverses (three boxes);
  // 520 reverses again and climbs past the first column's top.
  Closes({450, 500, 480, 470, 520});
  PrintPointFigure();
  const auto xs = Xs();
  const auto os = Os();
  ASSERT_EQ(xs.size(), 10u);
  ASSERT_EQ(os.size(), 3u);
  const int x0 = xs[0].x;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(xs[size_t(k)].x, x0);
    EXPECT_EQ(xs[size_t(k)].c, platform::clBlack);  // the first column is never coloured
  }
  // the O column stands one box to the right, its first box one below the top X
  EXPECT_EQ(os[0].x, x0 + PrintBoxSize);
  EXPECT_EQ(os[0].y, xs[4].y + PrintBoxSize);
  for (const auto& o : os) EXPECT_EQ(o.c, platform::clBlack);
  // the third column: red from the previous X column's top on
  std::vector<platform::Color> third;
  for (size_t k = 5; k < xs.size(); ++k) {
    EXPECT_EQ(xs[k].x, x0 + 2 * PrintBoxSize);
    third.push_back(xs[k].c);
  }
  EXPECT_EQ(third, (std::vector<platform::Color>{platform::clBlack, platform::clBlack, platform::clBlack,
                                                  platform::clRed, platform::clRed}));
}

TEST_F(PointFigureTest, OColumnBelowThePreviousBottomIsCyan) {
  // down 500 -> 450 (5 O), up to 490 (reversal, 4 X), down to 400 (9 O)
  Closes({500, 450, 490, 400});
  PrintPointFigure();
  const auto os = Os();
  ASSERT_EQ(os.size(), 14u);
  int cyan = 0;
  for (size_t k = 5; k < os.size(); ++k) cyan += os[k].c == kCyan;
  EXPECT_GT(cyan, 0);
  EXPECT_EQ(os.back().c, kCyan);
}

TEST_F(PointFigureTest, TimeLinearFormStandsAtTheBarsAndKeepsThePercentSetting) {
  TeisuRec.WakuFlag = 1;  // 1 % boxes on the chart
  Closes({450, 500, 480, 470});
  PrintPointFigureLinear();
  EXPECT_EQ(TeisuRec.WakuFlag, 1);
  const auto xs = Xs();
  const auto os = Os();
  // the band steps (10 yen here), not 1 % of the price
  ASSERT_EQ(xs.size(), 5u);
  ASSERT_EQ(os.size(), 3u);
  for (const auto& x : xs) EXPECT_EQ(x.x, PrintBarX(1));
  for (const auto& o : os) EXPECT_EQ(o.x, PrintBarX(3));  // the reversal does not move x
  EXPECT_EQ(xs[0].y, PrintPriceY(450));  // at the level before the box's move
  EXPECT_EQ(os[0].y, PrintPriceY(500));
}

TEST_F(PointFigureTest, APercentStepOfZeroCountsAsNoClose) {
  TeisuRec.WakuFlag = 1;
  Closes({0, 5, 0, 300, 330});
  PrintPointFigure();  // no crash, no endless loop
  EXPECT_LE(Xs().size() + Os().size(), 10u);
}

class BandTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    OverlayFlags = 2;
    PanelFlagsB = 0x40;
    TeisuRec.ZenGamenFlags = 1;
    PrintScaleMode = 1;
    Range(751, 1000);
    ViewLow = 0;
    PrintPriceScale();
    PanelLayoutCalc();
    page_->lines.clear();
    page_->texts.clear();
  }
  void Band() { PrintBollingerBand(PanelBottom[MfiPanel], PanelHeight[MfiPanel], 20); }
};

TEST_F(BandTest, BaseLineAloneDrawsNothing) {
  TeisuRec.BollingerFlags = 1;
  Band();
  EXPECT_TRUE(page_->lines.empty());
  EXPECT_TRUE(page_->texts.empty());
}

TEST_F(BandTest, BandLinesFromBarNAndThePanel) {
  TeisuRec.BollingerFlags = 1 | 8;
  for (int k = 0; k < 4; ++k) TeisuRec.ClrBollingerHojyo[k] = 0x010101u * uint32_t(k + 1);
  TeisuRec.ClrBollinger[3] = 0x00AA00;
  Band();
  EXPECT_EQ(page_->LinesIn(0x00AA00), 2 * 249);  // ±2σ from the second bar of 250
  EXPECT_TRUE(page_->Saw("MFI:80"));
  EXPECT_TRUE(page_->Saw("ﾊﾞﾝﾄﾞ幅:"));
  EXPECT_NE(IndicatorTable[1000].Mfi, 0);
  // without the panel: the band alone, nothing computed for it
  PanelFlagsB = 0;
  IndicatorTable[1000].BollPercentB = 0;
  page_->texts.clear();
  Band();
  EXPECT_EQ(IndicatorTable[1000].BollPercentB, 0);
  EXPECT_TRUE(page_->texts.empty());
}

TEST_F(BandTest, EqualBandWidthExtremesDrawNoBandWidthLine) {
  // closes alternating 1000 / 1010: constant mean and σ, %b swinging
  MakeBars(1000, [](int32_t i) { return i % 2 ? 1000 : 1010; });
  TeisuRec.BollingerFlags = 8;
  TeisuRec.ClrBollingerHojyo[0] = 0x000001;
  TeisuRec.ClrBollingerHojyo[1] = 0x000002;
  Band();
  EXPECT_GT(page_->LinesIn(0x000001), 0);
  EXPECT_EQ(page_->LinesIn(0x000002), 0);
  EXPECT_FALSE(page_->Saw("ﾊﾞﾝﾄﾞ幅:"));
}

TEST_F(PrintTest, AverageLineFlatFromItsStartIsBlack) {
  PrintScaleMode = 1;
  Range(901, 1000);
  ViewLow = 0;
  PrintPriceScale();
  page_->lines.clear();
  for (int32_t i = 1; i <= 1000; ++i) AverageTable[i].Average2 = i < 950 ? 1100.0f : 1100.0f + float(i - 950);
  TeisuRec.ClrMvaUp[0] = 0x0000AA;
  PrintQvzLine(2);
  std::set<platform::Color> before, after;
  for (const auto& l : page_->lines) (l.x1 < PrintBarX(950) ? before : after).insert(l.colour);
  EXPECT_EQ(before, std::set<platform::Color>{platform::clBlack});
  EXPECT_EQ(after, std::set<platform::Color>{0x0000AA});
}

}  // namespace
}  // namespace print_test
