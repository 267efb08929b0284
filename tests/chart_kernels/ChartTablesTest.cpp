// What the chart computes as it draws a stock equals, bit for bit, what the
// chart's kernel set (ChartKernelSet.h) computes for that stock on a kernel
// object: the per-bar values of the Bollinger bands and their pane (%b, band
// width, MFI, AD%), which the chart takes from runs over its view.
#include <cstring>
#include <memory>
#include <string>

#include "../chart/ChartCoreFixture.h"
#include "ChartKernelSet.h"
#include "chart/ChartCalKernels.h"
#include "chart/ChartCalParallel.h"
#include "chart/ChartOverlay.h"

namespace {

using chart_core_test::ChartCoreTest;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Stock {
  const char* name;
  void (*spoil)();  // what is done to the random walk
};

const Stock kStocks[] = {
    {"random walk", [] {}},
    {"undated bars, closes of 0, bars without range", [] {
       for (int32_t i = 450; i <= 1000; i += 41) BarArray[i] = KabukaBarRecordType{};
       for (int32_t i = 470; i <= 1000; i += 67) BarArray[i].Close = 0;
       for (int32_t i = 480; i <= 1000; i += 29) BarArray[i].High = BarArray[i].Low = BarArray[i].Close;
       for (int32_t i = 700; i <= 720; ++i) BarArray[i] = KabukaBarRecordType{};  // a halt
     }},
    {"a young stock", [] {
       for (int32_t i = 1; i < 760; ++i) BarArray[i] = KabukaBarRecordType{};
     }},
    {"volumes of 0", [] {
       for (int32_t i = 500; i <= 1000; i += 3) BarArray[i].Volume = 0;
     }},
};

class ChartAgainstDefaultSet : public ChartCoreTest {};

TEST_F(ChartAgainstDefaultSet, TheChartsBollingerValuesAreTheDefaultSets) {
  for (const Stock& s : kStocks) {
    SCOPED_TRACE(s.name);
    chart_core_test::MakeBars(1000, chart_core_test::Walk);
    s.spoil();
    const auto bars = std::make_unique<BarArrayType>(BarArray);
    // The bands with their pane (%b and band width, MFI, AD%) over a long view.
    for (auto& f : TeisuRec.OverlayFlags) f = 2;
    for (auto& f : TeisuRec.PanelFlagsA) f = 0x40;
    for (auto& p : TeisuRec.BollingerAuxPct) p = 30;
    TeisuRec.ZenGamenFlags |= 1;
    TeisuRec.BollingerFlags = 1 | 4 | 8;
    ChartTables.Clear();
    canvas_.texts.clear();
    Draw(600);
    ASSERT_TRUE(canvas_.Saw("MFI:100"));  // the pane was drawn
    ASSERT_EQ(std::memcmp(&BarArray, bars.get(), sizeof BarArray), 0);

    auto want = std::make_unique<IndicatorTables>();
    want->Clear();
    IndicatorKernels k;
    k.Bind(KernelSeries{bars.get(), LoadedBarCount}, KernelParamsFromSettings(TeisuRec, KernelBarKind::Day), *want);
    kernels_test::ChartKernelSetCalc(k, TeisuRec, KernelBarKind::Day);

    const int32_t n = BollingerPeriodCur;
    int32_t compared = 0;
    for (int32_t i = std::max(ViewFirstBar, 1); i <= std::min(ViewLastBar, 1000); ++i) {
      if (BarCentreX(i) < ChartLeft) continue;
      const IndicatorRecordType &got = IndicatorTable[i], &w = want->IndicatorTable[i];
      const std::string row = "row " + std::to_string(i);
      if (i >= n) {
        EXPECT_TRUE(SameBits(got.BollPercentB, w.BollPercentB)) << row << ": " << got.BollPercentB << " / " << w.BollPercentB;
        EXPECT_TRUE(SameBits(got.BollBandWidth, w.BollBandWidth)) << row << ": " << got.BollBandWidth << " / " << w.BollBandWidth;
      }
      if (i >= 20 && BarArray[i].Date != 0) {
        EXPECT_TRUE(SameBits(got.Mfi, w.Mfi)) << row << ": " << got.Mfi << " / " << w.Mfi;
      }
      if (i >= 10) {
        EXPECT_TRUE(SameBits(got.AdPercent, w.AdPercent)) << row << ": " << got.AdPercent << " / " << w.AdPercent;
      }
      compared += got.BollBandWidth != 0.0f;
    }
    EXPECT_GT(compared, 200);
  }
}

}  // namespace
