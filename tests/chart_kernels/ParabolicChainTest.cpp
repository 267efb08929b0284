// The one-stock parabolic chain on a hand-made series: how it starts,
// accelerates and turns, the trends it reports at the last row, and the rows
// past the forecast it leaves alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/State.h"
#include "chart/ChartCalKernels.h"

namespace {

// Every table starts from the same stale values, so a row written where it
// should not be shows.
std::unique_ptr<IndicatorTables> StaleTables() {
  auto t = std::make_unique<IndicatorTables>();
  t->Clear();
  for (int32_t r = 0; r <= IndicatorLastRow; ++r) t->IndicatorTable[r].ParabolicSar = -1.0f - static_cast<float>(r);
  return t;
}

TEST(ParabolicChain, TheChainTurnsAndAccelerates) {
  app::ResetAllState();
  // A rise of 10 a bar accelerates 0.02 a bar up to 0.2; the fall that
  // follows turns it at once with the stop at the rise's highest high.
  auto bars = std::make_unique<BarArrayType>();
  *bars = BarArrayType{};
  for (int32_t i = 1; i <= 40; ++i) {
    KabukaBarRecordType& b = (*bars)[i];
    b.Date = static_cast<uint16_t>(40000 + i);
    const int32_t mid = i <= 30 ? 1000 + 10 * i : 1300 - 50 * (i - 30);
    b.High = mid + 5;
    b.Low = mid - 5;
  }
  KernelParams p;
  p.ParabolicStep = 20;
  p.ParabolicLimit = 20;
  // The whole series, and the series ending on the turn.
  const int32_t loaded[2] = {40, 31};
  std::unique_ptr<IndicatorTables> tables[2];
  int32_t trend[2], previous[2];
  for (int32_t k = 0; k < 2; ++k) {
    tables[k] = StaleTables();
    IndicatorKernels kernels;
    kernels.Bind(KernelSeries{bars.get(), loaded[k]}, p, *tables[k]);
    kernels.ParabolicCalc(trend[k], previous[k]);
  }
  const IndicatorRecordType* t = tables[0]->IndicatorTable;
  EXPECT_EQ(t[1].ParabolicSar, 1005.0f);  // the first low
  EXPECT_EQ(t[2].ParabolicSar, 1005.0f);  // af 0.02 x (EP - SAR) = 0
  // bar 2's high extends the extreme and af becomes 0.04
  EXPECT_FLOAT_EQ(t[3].ParabolicSar, static_cast<float>(1005.0 + 0.04 * (1025 - 1005.0)));
  EXPECT_EQ(t[31].ParabolicSar, static_cast<float>((*bars)[30].High));  // turned: the rise's highest high
  EXPECT_EQ(trend[0], 0);
  EXPECT_EQ(previous[0], 0);
  EXPECT_EQ(trend[1], 0);     // ends on the turn
  EXPECT_EQ(previous[1], 1);  // the bar before still rose
  EXPECT_EQ(tables[1]->IndicatorTable[33].ParabolicSar, -34.0f);  // past the forecast row: untouched
}

}  // namespace
