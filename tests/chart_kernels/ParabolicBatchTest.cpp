// The parabolic's batch entry point against the one-stock chain, bit for bit
// and trend for trend, on every path it may take (eight-lane and four-lane
// vectors, and the plain chains), over stocks that stress the lanes: splits
// of every kind, undated and empty bars, a late first bar, series of every
// length side by side, the live quote, parameters that differ by stock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/State.h"
#include "chart/ChartCalKernels.h"
#include "chart/ChartCalSimd.h"

namespace {

struct Rng {
  uint32_t x;
  uint32_t operator()() {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  }
};

// Bars 1..1001 of a random walk around `base`: trends long enough to
// accelerate to the limit and turns that reverse the stop.
void Walk(BarArrayType& b, uint32_t seed, int32_t base, int32_t step) {
  Rng r{seed};
  int32_t c = base, drift = 0;
  for (int32_t i = 1; i <= 1001; ++i) {
    if (r() % 40 == 0) drift = static_cast<int32_t>(r() % 5) - 2;
    c += drift * step / 4 + static_cast<int32_t>(r() % (2 * step + 1)) - step;
    if (c < 2) c = 2;
    KabukaBarRecordType& k = b[i];
    k.Date = static_cast<uint16_t>(40000 + i);
    k.Open = c;
    k.Close = c + static_cast<int32_t>(r() % (step + 1)) - step / 2;
    k.High = std::max(k.Open, k.Close) + static_cast<int32_t>(r() % (step + 1));
    k.Low = std::max(1, std::min(k.Open, k.Close) - static_cast<int32_t>(r() % (step + 1)));
    k.Volume = 1000.0f;
  }
}

struct Stock {
  const char* name;
  std::function<void(BarArrayType&)> make;
  int32_t loaded = 1000;
  int32_t step = 20, limit = 20;
};

const Stock kStocks[] = {
    {"plain", [](BarArrayType& b) { Walk(b, 1, 2000, 30); }},
    {"small prices", [](BarArrayType& b) { Walk(b, 2, 40, 3); }},
    {"prices near 2^31", [](BarArrayType& b) {
       Walk(b, 3, 2000, 30);
       for (int32_t i = 1; i <= 1001; ++i) {
         b[i].High = 2147000000 + std::min(b[i].High, 30000) * 16;
         b[i].Low = 2147000000 + std::min(b[i].Low, 30000) * 16;
       }
     }},
    {"splits of every kind", [](BarArrayType& b) {
       Walk(b, 4, 8000, 60);
       const int16_t f[] = {2000, 500, 1000, -2, -3, 1500, -30001, 3};
       for (int32_t k = 0; k < 8; ++k) b[60 + 110 * k].SplitFactor = f[k];
     }},
    {"split on the first row", [](BarArrayType& b) {
       Walk(b, 5, 3000, 40);
       b[1].SplitFactor = 2000;
       b[2].SplitFactor = -4;
     }},
    {"undated and empty bars", [](BarArrayType& b) {
       Walk(b, 6, 3000, 40);
       for (int32_t i = 5; i <= 1000; i += 37) b[i].Date = 0;
       for (int32_t i = 11; i <= 1000; i += 53) b[i] = KabukaBarRecordType{};
       for (int32_t i = 400; i < 420; ++i) b[i] = KabukaBarRecordType{};  // a long halt
     }},
    {"late first bar", [](BarArrayType& b) {
       Walk(b, 7, 1500, 20);
       for (int32_t i = 1; i < 640; ++i) b[i] = KabukaBarRecordType{};
     }},
    {"one dated bar", [](BarArrayType& b) {
       for (int32_t i = 1; i < 1000; ++i) b[i] = KabukaBarRecordType{};
       b[1000].Date = 40000;
       b[1000].High = 120;
       b[1000].Low = 100;
     }},
    {"no bars", [](BarArrayType&) {}},
    {"flat", [](BarArrayType& b) {
       for (int32_t i = 1; i <= 1001; ++i) {
         b[i].Date = static_cast<uint16_t>(40000 + i);
         b[i].Open = b[i].High = b[i].Low = b[i].Close = 777;
       }
     }},
    {"short history", [](BarArrayType& b) { Walk(b, 8, 900, 15); }, 12},
    {"two bars", [](BarArrayType& b) { Walk(b, 9, 900, 15); }, 2},
    {"nothing loaded", [](BarArrayType& b) { Walk(b, 10, 900, 15); }, 0},
    {"with the live quote", [](BarArrayType& b) { Walk(b, 11, 2500, 25); }, 1001},
    {"shorter", [](BarArrayType& b) { Walk(b, 12, 2500, 25); }, 963},
    {"fine steps", [](BarArrayType& b) { Walk(b, 13, 5000, 50); }, 1000, 5, 30},
    {"step 0", [](BarArrayType& b) { Walk(b, 14, 5000, 50); }, 1000, 0, 20},
    {"limit below one step", [](BarArrayType& b) { Walk(b, 15, 5000, 50); }, 1000, 30, 1},
    {"limit 0", [](BarArrayType& b) { Walk(b, 16, 5000, 50); }, 1000, 20, 0},
    {"coarse steps", [](BarArrayType& b) { Walk(b, 17, 5000, 50); }, 1000, 250, 90},
    {"step past the lanes' range", [](BarArrayType& b) { Walk(b, 18, 5000, 50); }, 1000, 3000000, 20},
};
constexpr int32_t kStockCount = sizeof kStocks / sizeof kStocks[0];

struct Computed {
  std::unique_ptr<IndicatorTables> tables;
  int32_t trend = -1, previous = -1;
};

// Every table starts from the same stale values, so a row written where it
// should not be shows.
std::unique_ptr<IndicatorTables> StaleTables() {
  auto t = std::make_unique<IndicatorTables>();
  t->Clear();
  for (int32_t r = 0; r <= IndicatorLastRow; ++r) t->IndicatorTable[r].ParabolicSar = -1.0f - static_cast<float>(r);
  return t;
}

class ParabolicBatch : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    app::ResetAllState();
    for (const Stock& s : kStocks) {
      bars_.push_back(std::make_unique<BarArrayType>());
      *bars_.back() = BarArrayType{};
      s.make(*bars_.back());
    }
  }
  void TearDown() override { chartcal::LimitKernelVectorWidth(512); }

  KernelParams Params(const Stock& s, bool whole) const {
    KernelParams p;
    p.CalcWholeRange = whole ? 1 : 0;
    p.ViewFirstBar = whole ? 1 : 700;
    p.ViewLastBar = s.loaded == 1001 ? 1001 : 1000;
    p.ParabolicStep = s.step;
    p.ParabolicLimit = s.limit;
    return p;
  }

  // Stock order[i] of kStocks on kernel i; one stock at a time, or through
  // the batch entry point in calls of `perCall` stocks.
  std::vector<Computed> Run(const std::vector<int32_t>& order, bool whole, int32_t perCall) const {
    const int32_t count = static_cast<int32_t>(order.size());
    std::vector<Computed> out(count);
    std::vector<std::unique_ptr<IndicatorKernels>> kernels;
    std::vector<IndicatorKernels*> ptr;
    for (int32_t i = 0; i < count; ++i) {
      const Stock& s = kStocks[order[i]];
      out[i].tables = StaleTables();
      kernels.push_back(std::make_unique<IndicatorKernels>());
      kernels.back()->Bind(KernelSeries{bars_[order[i]].get(), s.loaded}, Params(s, whole), *out[i].tables);
      ptr.push_back(kernels.back().get());
    }
    std::vector<int32_t> trend(count, -1), previous(count, -1);
    if (perCall == 0) {
      for (int32_t i = 0; i < count; ++i) ptr[i]->ParabolicCalc(trend[i], previous[i]);
    } else {
      for (int32_t i = 0; i < count; i += perCall)
        IndicatorKernels::ParabolicCalcBatch(ptr.data() + i, std::min(perCall, count - i), trend.data() + i,
                                             previous.data() + i);
    }
    for (int32_t i = 0; i < count; ++i) {
      out[i].trend = trend[i];
      out[i].previous = previous[i];
    }
    return out;
  }

  // The batch entry point at this test's width, `perCall` stocks a call,
  // against the one-stock chain at the widest: every row's bits, every
  // table's bytes and both trends.
  void ExpectTheOneStockChain(const std::vector<int32_t>& order, bool whole, int32_t perCall) const {
    chartcal::LimitKernelVectorWidth(512);
    const std::vector<Computed> want = Run(order, whole, 0);
    chartcal::LimitKernelVectorWidth(GetParam());
    const std::vector<Computed> got = Run(order, whole, perCall);
    for (size_t i = 0; i < order.size(); ++i) {
      const std::string where = std::string(kStocks[order[i]].name) + (whole ? ", whole series" : ", view") + ", " +
                                std::to_string(perCall) + " per call";
      EXPECT_EQ(got[i].trend, want[i].trend) << where;
      EXPECT_EQ(got[i].previous, want[i].previous) << where;
      for (int32_t r = 0; r <= IndicatorLastRow; ++r) {
        const float a = got[i].tables->IndicatorTable[r].ParabolicSar, b = want[i].tables->IndicatorTable[r].ParabolicSar;
        if (std::memcmp(&a, &b, sizeof a) != 0) {
          ADD_FAILURE() << where << ": row " << r << " is " << a << ", the one-stock chain gives " << b;
          break;
        }
      }
      EXPECT_EQ(std::memcmp(got[i].tables.get(), want[i].tables.get(), sizeof(IndicatorTables)), 0) << where;
    }
  }

  std::vector<std::unique_ptr<BarArrayType>> bars_;
};

TEST_P(ParabolicBatch, EveryPathGivesTheOneStockChain) {
  // Every stock beside every other: the list three times over in three
  // orders, so each stock shares a batch with stocks of other lengths.
  std::vector<int32_t> order;
  for (int32_t k = 0; k < 3; ++k)
    for (int32_t i = 0; i < kStockCount; ++i) order.push_back(k == 1 ? kStockCount - 1 - i : (i * 7 + k) % kStockCount);
  for (const bool whole : {true, false})
    for (const int32_t perCall : {16, 5, 40}) ExpectTheOneStockChain(order, whole, perCall);
}

TEST_P(ParabolicBatch, FullBatchesOfLongSeriesGiveTheOneStockChain) {
  // Sixteen stocks with long series in every call, so most steps run with
  // every lane live (the unchecked loads and stores), over the splits, the
  // undated and empty bars, the prices near 2^31 and every parameter case.
  const int32_t longOnes[] = {0, 1, 2, 3, 4, 5, 9, 13, 14, 15, 16, 17, 18, 19};
  std::vector<int32_t> order;
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t i = 0; i < 16; ++i) order.push_back(longOnes[(i * 3 + k * 5) % 14]);
  for (const bool whole : {true, false}) ExpectTheOneStockChain(order, whole, 16);
}

TEST_P(ParabolicBatch, TheChainTurnsAndAccelerates) {
  // The one-stock chain itself, so the comparison above stands on something:
  // a rise of 10 a bar accelerates 0.02 a bar up to 0.2; the fall that
  // follows turns it at once with the stop at the rise's highest high.
  chartcal::LimitKernelVectorWidth(GetParam());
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
  std::vector<std::unique_ptr<IndicatorTables>> tables;
  std::vector<std::unique_ptr<IndicatorKernels>> kernels;
  std::vector<IndicatorKernels*> ptr;
  for (int32_t k = 0; k < 3; ++k) {
    tables.push_back(StaleTables());
    kernels.push_back(std::make_unique<IndicatorKernels>());
    kernels.back()->Bind(KernelSeries{bars.get(), k == 2 ? 31 : 40}, p, *tables.back());
    ptr.push_back(kernels.back().get());
  }
  int32_t trend[3], previous[3];
  IndicatorKernels::ParabolicCalcBatch(ptr.data(), 3, trend, previous);
  const IndicatorRecordType* t = tables[0]->IndicatorTable;
  EXPECT_EQ(t[1].ParabolicSar, 1005.0f);  // the first low
  EXPECT_EQ(t[2].ParabolicSar, 1005.0f);  // af 0.02 x (EP - SAR) = 0
  // bar 2's high extends the extreme and af becomes 0.04
  EXPECT_FLOAT_EQ(t[3].ParabolicSar, static_cast<float>(1005.0 + 0.04 * (1025 - 1005.0)));
  EXPECT_EQ(t[31].ParabolicSar, static_cast<float>((*bars)[30].High));  // turned: the rise's highest high
  EXPECT_EQ(trend[0], 0);
  EXPECT_EQ(previous[0], 0);
  EXPECT_EQ(trend[2], 0);     // ends on the turn
  EXPECT_EQ(previous[2], 1);  // the bar before still rose
  EXPECT_EQ(tables[2]->IndicatorTable[33].ParabolicSar, -34.0f);  // past the forecast row: untouched
}

INSTANTIATE_TEST_SUITE_P(Widths, ParabolicBatch, ::testing::Values(512, 256, 0),
                         [](const ::testing::TestParamInfo<int32_t>& i) { return "width" + std::to_string(i.param); });

}  // namespace
