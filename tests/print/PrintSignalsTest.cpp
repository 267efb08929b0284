// Trading aids over the printed price area: peaks and troughs with the stop
// order, three-point marks, safety zone, order targets, QVZ marks, and what
// the overlays leave behind.
#include "PrintFixture.h"
#include "chart/ChartStops.h"
#include "chart/ChartSystemLines.h"
#include "store/BaibaiIO.h"
#include "util/TextAdm.h"

namespace print_test {
namespace {

class SignalTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    PrintScaleMode = 1;
    Range(951, 1000);
    page_->lines.clear();
    page_->texts.clear();
  }
  // Flat bars at 900 with a peak of 1000 at bar 350.
  void PeakBars() {
    for (int32_t i = 1; i <= 1000; ++i) {
      auto& b = BarArray[i];
      b.Open = b.Close = 900;
      b.High = 905;
      b.Low = 895;
    }
    BarArray[350] = {BarArray[350].Date, 0, 0, 900, 1000, 895, 990, 1000, 0, {}};
    BarArray[351] = {BarArray[351].Date, 0, 0, 960, 965, 950, 951, 1000, 0, {}};
    BarArray[352] = {BarArray[352].Date, 0, 0, 955, 958, 940, 950, 1000, 0, {}};
    TeisuRec.YamataniPercent = 5;
    YamaTaniMode = 1;
    PrintFirstBar = PrintChartStartBar = 300;
  }
};

TEST_F(SignalTest, PeakIsConfirmedByACloseBelowTheFallFactor) {
  PeakBars();
  PrintLastBar = 351;  // a close of 951 does not confirm (1000 x 195 / 205 = 951)
  PrintYamaTani(0, 130);
  EXPECT_FALSE(page_->Saw("山"));
  PrintLastBar = 352;  // 950 does
  const PrintYamaTaniResult r = PrintYamaTani(0, 130);
  EXPECT_TRUE(page_->Saw("1000山"));
  EXPECT_EQ(r.State, -1);
}

TEST_F(SignalTest, StopOrderIsMovedByThreePercent) {
  PeakBars();
  TeisuRec.SystemLineFlags = 4;
  const struct {
    int32_t last, stop;
    const char* word;
  } cases[] = {
      {350, 961, "961逆指値売"},  // rising: 990 / 1.03
      {352, 979, "979逆指値買"},  // falling after the peak: 950 x 1.03
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    page_->texts.clear();
    PrintLastBar = c.last;
    PrintYamaTani(0, 130);
    EXPECT_EQ(StopOrderPrice, c.stop);
    EXPECT_TRUE(page_->Saw(c.word));
  }
}

TEST_F(SignalTest, ThreePointColours) {
  const struct {
    double d, vr, r;
    platform::Color c;
  } cases[] = {
      {-16, 69.9, 24.9, platform::clRed},  {-16, 70, 24.9, platform::clPurple}, {-13, 10, 10, platform::clPurple},
      {16, 251, 10, platform::clBlack},    {16, 100, 71, platform::clBlack},    {16, 100, 10, platform::clLime},
      {13, 300, 90, platform::clLime},     {0, 0, 0, platform::clInvalid},      {-12, 0, 0, platform::clInvalid},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintSantenColour(c.d, c.vr, c.r), c.c) << c.d << " " << c.vr << " " << c.r;
}

TEST_F(SignalTest, SafetyZoneOverTooLongARangeDrawsNothing) {
  TeisuRec.SafetyZonePeriod = 10;
  TeisuRec.SystemLineFlags = 0x20;
  ViewFirstBar = 51;
  ViewLastBar = 1000;  // 950 bars
  int32_t shortStop = 111, longStop = 222;
  PrintSafetyZone(20, shortStop, longStop);
  EXPECT_EQ(shortStop, 111);
  EXPECT_EQ(longStop, 222);
  EXPECT_TRUE(page_->lines.empty());
  ViewFirstBar = 901;  // a short range draws and leaves the last stops
  PrintSafetyZone(20, shortStop, longStop);
  EXPECT_FALSE(page_->lines.empty());
  EXPECT_GT(shortStop, longStop);
}

TEST_F(SignalTest, OrderTargetsInYenAndHundredthsStandAtTheirPrice) {
  BaibaiBlock[11].Kubun = 1;
  BaibaiBlock[11].Kabuka2 = 1500;    // sell target in yen
  BaibaiBlock[11].Kabuka = 150000;   // buy target in hundredths
  PrintOrderTargets();
  const int32_t y = PrintPriceY(1500), x = PrintBarX(1000);
  const auto* sell = page_->Find("売目標株価" + FormatNum2(1500, 5));
  const auto* buy = page_->Find("買目標株価" + FormatNum2(1500, 5));
  ASSERT_NE(sell, nullptr);
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(sell->y, y - 6);
  EXPECT_EQ(buy->y, y - 6);
  EXPECT_EQ(buy->x, x - 250);
  int ticks = 0;
  for (const auto& l : page_->lines) ticks += l.y1 == y && l.y2 == y && l.x1 == x - 50 && l.x2 == x;
  EXPECT_EQ(ticks, 2);
}

TEST_F(SignalTest, QvzBuyStretchGetsOneFullLine) {
  for (int32_t d = 991; d <= 1000; ++d) {
    MacdTable[d].MacdHistogram = 1;
    AverageTable[d].Deviation3 = -5;
    RciTable[d].RciLineShort = -90;
    IndicatorTable[d].StcasShortFast = 10;
  }
  MacdTable[1000].MacdHistogram = -5;
  MacdTable[999].MacdHistogram = -3;
  MacdTable[998].MacdHistogram = -4;
  MacdTable[997].MacdHistogram = -2;
  PrintChartStartBar = 991;
  PrintEndBar = 1000;
  PrintQvzBuySigns();
  std::vector<int32_t> full, ticks;
  for (const auto& l : page_->lines) {
    EXPECT_EQ(l.colour, platform::clRed);
    if (l.y1 == ChartBottom && l.y2 == ChartTop) full.push_back(l.x1);
    if (l.y1 == ChartTop && l.y2 == ChartTop + 5) ticks.push_back(l.x1);
  }
  EXPECT_EQ(full, std::vector<int32_t>{PrintBarX(999)});
  EXPECT_EQ(ticks, (std::vector<int32_t>{PrintBarX(1000), PrintBarX(998), PrintBarX(997)}));
}

// The five-month line leaves the page's start bar and loaded count as they were.
TEST_F(SignalTest, FiveMonthLineKeepsThePageRange) {
  TeisuRec.FiveMonthHigh = 5;
  TeisuRec.FiveMonthLow = 5;
  PrintChartStartBar = 951;
  LoadedBarCount = 1001;  // the live quote bar loaded
  PrintFiveMonthLine();
  EXPECT_EQ(PrintChartStartBar, 951);
  EXPECT_EQ(LoadedBarCount, 1001);
  EXPECT_FALSE(page_->lines.empty());
}

// The caption gets the stop lines' words once for the job, not once per page.
TEST_F(SignalTest, CaptionWordsOncePerJob) {
  TeisuRec.SystemLineFlags = 0x20 | 0x40;
  TeisuRec.SafetyZonePeriod = 10;
  TeisuRec.ChandelierPeriod = 10;
  ViewFirstBar = 951;
  ChartCaption = "7203";
  PrintTradeSystemLines();
  PrintTradeSystemLines();
  auto count = [](const std::string& s, const std::string& w) {
    int n = 0;
    for (size_t p = s.find(w); p != std::string::npos; p = s.find(w, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(ChartCaption, " セーフティゾーン表示"), 1);
  EXPECT_EQ(count(ChartCaption, " シャンデリア表示"), 1);
}

}  // namespace
}  // namespace print_test

namespace print_test {
namespace {

// The stock's own channel width counts when it is 1..100; else the common one.
TEST_F(SignalTest, ChannelWidthOfTheStockOrTheCommonOne) {
  TeisuRec.ChanelPercent = 12;
  TeisuRec.ZenGamenFlags = 0;
  OverlayFlags = 0x40;
  const struct {
    int16_t own, used;
  } cases[] = {{0, 12}, {150, 12}, {100, 100}, {7, 7}};
  for (const auto& c : cases) {
    MeigaraList[1].Val98 = c.own;
    PrintIndicatorPanels();
    EXPECT_EQ(PrintChannelPercent, c.used) << c.own;
  }
}

}  // namespace
}  // namespace print_test
