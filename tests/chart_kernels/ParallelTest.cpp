// Kernels on objects: two stocks computed at once on two threads, the
// whole-list runner and its price-store loader, each against the plain
// one-stock-at-a-time tables.
#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "KernelFixture.h"
#include "TempDir.h"
#include "app/State.h"
#include "chart/ChartCalParallel.h"
#include "chart/ChartCalSimd.h"
#include "platform/Files.h"

using namespace kernels_test;

namespace {

// A stock's bars: the random walk of the fixture with a few undated bars.
std::unique_ptr<BarArrayType> MakeBars(uint32_t seed) {
  const Series s = MakeSeries(seed);
  auto bars = std::make_unique<BarArrayType>();
  *bars = BarArrayType{};
  for (int32_t i = 1; i <= 1000; ++i) {
    KabukaBarRecordType& b = (*bars)[i];
    b.Date = static_cast<uint16_t>(40000 + i);
    b.Open = s.open[i];
    b.High = s.high[i];
    b.Low = s.low[i];
    b.Close = s.close[i];
    b.Volume = s.volume[i];
    if ((i * seed) % 97 == 0) b = KabukaBarRecordType{};
  }
  return bars;
}

KernelParams DailyParams() {
  app::ResetAllState();
  TeisuDefaultSet();
  return KernelParamsFromSettings(TeisuRec, KernelBarKind::Day);
}

std::unique_ptr<IndicatorTables> SerialTables(const BarArrayType& bars, const KernelParams& p,
                                              const KernelSeries* index) {
  auto t = std::make_unique<IndicatorTables>();
  t->Clear();
  IndicatorKernels k;
  k.Bind(KernelSeries{&bars, 1000}, p, *t);
  if (index) k.BindIndex(*index);
  DefaultKernelSetCalc(k, TeisuRec, KernelBarKind::Day);
  return t;
}

bool SameTables(const IndicatorTables& a, const IndicatorTables& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class ParallelTest : public KernelTest {};

TEST_F(ParallelTest, TwoStocksOnTwoThreadsGiveTheSingleThreadedTables) {
  const KernelParams p = DailyParams();
  const auto a = MakeBars(101), b = MakeBars(202), index = MakeBars(303);
  const KernelSeries indexSeries{index.get(), 1000};
  const auto wantA = SerialTables(*a, p, &indexSeries);
  const auto wantB = SerialTables(*b, p, &indexSeries);
  ASSERT_FALSE(SameTables(*wantA, *wantB));
  // Every kernel of the default set, both stocks at once, many rounds so the
  // two threads overlap in every kernel.
  for (int round = 0; round < 20; ++round) {
    auto gotA = std::make_unique<IndicatorTables>(), gotB = std::make_unique<IndicatorTables>();
    std::atomic<int> ready{0};
    auto run = [&](const BarArrayType& bars, IndicatorTables& out) {
      out.Clear();
      IndicatorKernels k;
      k.Bind(KernelSeries{&bars, 1000}, p, out);
      k.BindIndex(indexSeries);
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      DefaultKernelSetCalc(k, TeisuRec, KernelBarKind::Day);
    };
    std::thread ta(run, std::cref(*a), std::ref(*gotA));
    std::thread tb(run, std::cref(*b), std::ref(*gotB));
    ta.join();
    tb.join();
    ASSERT_TRUE(SameTables(*gotA, *wantA)) << "round " << round;
    ASSERT_TRUE(SameTables(*gotB, *wantB)) << "round " << round;
  }
}

TEST_F(ParallelTest, ChartKernelsAreTheObjectKernelsOnTheBarArray) {
  const KernelParams p = DailyParams();
  const auto a = MakeBars(101);
  const auto want = SerialTables(*a, p, nullptr);
  // The chart's tables through the chart's names, with the same state.
  BarArray = *a;
  LoadedBarCount = 1000;
  CurAshi = AshiType::Day;
  CalcWholeRange = 1;
  ViewFirstBar = 1;
  ViewLastBar = 1000;
  std::memcpy(QvzLinePeriods, p.QvzLinePeriods, sizeof QvzLinePeriods);
  QvzLineFlags = p.QvzLineFlags;
  DeviationLineFlags = p.DeviationLineFlags;
  QvzLineKindFlags = p.QvzLineKindFlags;
  QvzLineUltraKindFlags = p.QvzLineUltraKindFlags;
  MacdShortPeriod = p.MacdShortPeriod;
  MacdLongPeriod = p.MacdLongPeriod;
  SetDataFolder("/nonexistent-velmora-test/");  // the chart's index load finds no file
  DefaultKernelSetCalc(ChartKernels(), TeisuRec, KernelBarKind::Day);
  EXPECT_TRUE(SameTables(ChartTables, *want));
  EXPECT_EQ(std::memcmp(&BarArray, a.get(), sizeof BarArray), 0);
}

TEST_F(ParallelTest, WholeListRunMatchesTheSerialRun) {
  const KernelParams p = DailyParams();
  constexpr int32_t kCount = 60;
  std::vector<std::unique_ptr<BarArrayType>> stocks;
  for (int32_t i = 0; i < kCount; ++i) stocks.push_back(MakeBars(1000 + 17 * i));
  const auto index = MakeBars(7);
  const KernelSeries indexSeries{index.get(), 1000};
  // What each stock's run leaves: a digest of its whole tables.
  auto digest = [](const IndicatorTables& t) {
    uint64_t h = 1469598103934665603ull;
    const auto* b = reinterpret_cast<const unsigned char*>(&t);
    for (size_t k = 0; k < sizeof t; ++k) h = (h ^ b[k]) * 1099511628211ull;
    return h;
  };
  std::vector<uint64_t> want(kCount);
  for (int32_t i = 0; i < kCount; ++i) want[i] = digest(*SerialTables(*stocks[i], p, &indexSeries));

  // Loaded in list order, one at a time; stock 5 has no bars and is skipped.
  std::vector<int32_t> order;
  std::vector<uint64_t> got(kCount, 0);
  const int32_t computed = ForEachStockParallel(
      kCount,
      [&](int32_t i, BarArrayType& bars, int32_t& loaded) {
        order.push_back(i);
        if (i == 5) return false;
        bars = *stocks[i];
        loaded = 1000;
        return true;
      },
      p,
      [&](int32_t i, IndicatorKernels& k) {
        DefaultKernelSetCalc(k, TeisuRec, KernelBarKind::Day);
        got[i] = digest(k.Tables());
      },
      &indexSeries).Value();
  EXPECT_EQ(computed, kCount - 1);
  ASSERT_EQ(order.size(), static_cast<size_t>(kCount));
  for (int32_t i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
  for (int32_t i = 0; i < kCount; ++i) {
    if (i == 5) {
      EXPECT_EQ(got[i], 0u);
    } else {
      EXPECT_EQ(got[i], want[i]) << "stock " << i;
    }
  }

  // The same over series in memory.
  std::vector<uint64_t> inMemory(kCount, 0);
  ForEachSeriesParallel(
      kCount, [&](int32_t i) { return KernelSeries{stocks[i].get(), 1000}; }, p,
      [&](int32_t i, IndicatorKernels& k) {
        DefaultKernelSetCalc(k, TeisuRec, KernelBarKind::Day);
        inMemory[i] = digest(k.Tables());
      },
      &indexSeries);
  EXPECT_EQ(inMemory, want);
}

TEST_F(ParallelTest, BatchedKernelsGiveTheOneStockTables) {
  KernelParams p = DailyParams();
  // 40 stocks: most with every bar dated (their lines run side by side),
  // some with undated bars, splits or a short history (their lines take the
  // one-stock path), and loaded counts that end the side-by-side rows at
  // different places; the parabolic runs side by side through all of them.
  constexpr int32_t kCount = 40;
  std::vector<std::unique_ptr<BarArrayType>> stocks;
  std::vector<int32_t> loaded;
  for (int32_t i = 0; i < kCount; ++i) {
    auto bars = MakeBars(500 + 13 * i);
    if (i % 5 != 1) {
      for (int32_t r = 1; r <= 1000; ++r) {
        if ((*bars)[r].Date != 0) continue;
        (*bars)[r] = (*bars)[r - 1];
        (*bars)[r].Date = static_cast<uint16_t>(40000 + r);
      }
    }
    if (i % 7 == 3) (*bars)[400 + i].SplitFactor = 2000;
    if (i % 7 == 5) (*bars)[650].SplitFactor = -3;
    if (i == 8) (*bars)[300].SplitFactor = 1000;  // no rescaling: still side by side
    if (i == 2)
      for (int32_t r = 1; r <= 3; ++r) (*bars)[r] = KabukaBarRecordType{};  // a later first dated bar
    stocks.push_back(std::move(bars));
    loaded.push_back(i == 12 ? 12 : i == 9 ? 0 : 1000 - 37 * (i % 4));
  }
  struct Line {
    int32_t line, n, basis, exponential;
  };
  const Line lines[] = {{2, 20, 0, 1}, {7, 26, 1, 1}, {4, 75, 2, 1}, {3, 25, 0, 0}, {1, 5, 0, 1}};
  // the batch's rows in eight-lane and four-lane vector registers and in
  // plain lanes
  for (const int32_t run : {0, 1, 2, 3, 4, 5}) {
    const int32_t whole = run % 2, width = run < 2 ? 512 : run < 4 ? 256 : 128;
    chartcal::LimitKernelVectorWidth(width);
    p.CalcWholeRange = static_cast<uint8_t>(whole);
    p.ViewFirstBar = whole ? 1 : 700;
    p.ViewLastBar = 1000;
    std::vector<std::unique_ptr<IndicatorTables>> want;
    std::vector<int32_t> trend(kCount), previousTrend(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
      want.push_back(std::make_unique<IndicatorTables>());
      want.back()->Clear();
      IndicatorKernels k;
      k.Bind(KernelSeries{stocks[i].get(), loaded[i]}, p, *want.back());
      for (const Line& l : lines) k.QvzLineCalc(l.line, l.n, l.basis, l.exponential);
      k.ParabolicCalc(trend[i], previousTrend[i]);
    }
    std::vector<int32_t> seen(kCount, 0);
    ForEachSeriesBatchParallel(
        kCount, [&](int32_t i) { return KernelSeries{stocks[i].get(), loaded[i]}; }, p,
        [&](const int32_t* stock, IndicatorKernels* const* kernels, int32_t count) {
          for (const Line& l : lines)
            IndicatorKernels::QvzLineCalcBatch(kernels, count, l.line, l.n, l.basis, l.exponential);
          int32_t t[kStockBatch], pt[kStockBatch];
          IndicatorKernels::ParabolicCalcBatch(kernels, count, t, pt);
          for (int32_t b = 0; b < count; ++b) {
            ++seen[stock[b]];
            EXPECT_EQ(t[b], trend[stock[b]]);
            EXPECT_EQ(pt[b], previousTrend[stock[b]]);
            EXPECT_TRUE(SameTables(kernels[b]->Tables(), *want[stock[b]])) << "stock " << stock[b] << " whole " << whole << " width " << width;
          }
        });
    EXPECT_EQ(seen, std::vector<int32_t>(kCount, 1));
  }
  chartcal::LimitKernelVectorWidth(512);
}

TEST_F(ParallelTest, AnErrorOfALoadOrAComputationReachesTheCaller) {
  const KernelParams p = DailyParams();
  const auto bars = MakeBars(11);
  auto loadAll = [&](int32_t, BarArrayType& out, int32_t& loaded) {
    out = *bars;
    loaded = 1000;
    return true;
  };
  std::atomic<int32_t> done{0};
  auto rsi = [&](int32_t, IndicatorKernels& k) {
    k.RsiCalc(14);
    done.fetch_add(1);
  };
  // A computation that fails.
  EXPECT_THROW((void)ForEachStockParallel(
                   200, loadAll, p,
                   [&](int32_t i, IndicatorKernels& k) {
                     if (i == 7) throw std::runtime_error("計算できません");
                     rsi(i, k);
                   }),
               std::runtime_error);
  // A load that fails: no more loads, and the run ends before the error goes on.
  std::vector<int32_t> loads;
  EXPECT_THROW((void)ForEachStockParallel(
                   200,
                   [&](int32_t i, BarArrayType& out, int32_t& loaded) {
                     loads.push_back(i);
                     if (i == 50) throw std::runtime_error("読めません");
                     return loadAll(i, out, loaded);
                   },
                   p, rsi),
               std::runtime_error);
  EXPECT_EQ(loads.back(), 50);
  // A load that reports a failure: no more loads, and the failure comes back.
  loads.clear();
  const platform::Result<int32_t> failed = ForEachStockParallel(
      200,
      [&](int32_t i, BarArrayType& out, int32_t& loaded) -> platform::Result<bool> {
        loads.push_back(i);
        if (i == 50) return platform::Status::Error("読めません");
        return loadAll(i, out, loaded);
      },
      p, rsi);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.status().Message(), "読めません");
  EXPECT_EQ(loads.back(), 50);
  // Runs go on working after a failed one.
  done = 0;
  EXPECT_EQ(ForEachStockParallel(30, loadAll, p, rsi).Value(), 30);
  EXPECT_EQ(done.load(), 30);
}

// Bars of a stock written into its ring of the daily group file, newest at 1000.
void WriteStock(platform::RecordFile& f, int32_t slot, const BarArrayType& bars) {
  const int64_t base = int64_t(slot - 1) * 1001 + 2;
  for (int i = 1; i <= 1000; ++i) {
    KabukaDiskRecordType r{};
    KabukaRecEncode(bars[i], r);
    ASSERT_TRUE(f.Write(base + i, &r));
  }
}

TEST_F(ParallelTest, StoreLoaderGivesTheChartLoadAndLeavesTheCurrentStock) {
  velmora_test::TempDir dir;
  SetDataFolder(dir.path());
  // Plain bars (no undated bar, which a load would turn into a carried close).
  auto stock = std::make_unique<BarArrayType>(), index = std::make_unique<BarArrayType>();
  *stock = BarArrayType{};
  *index = BarArrayType{};
  for (int32_t i = 1; i <= 1000; ++i) {
    (*stock)[i] = KabukaBarRecordType{};
    (*stock)[i].Date = (*index)[i].Date = static_cast<uint16_t>(40000 + i + i / 5 * 2);
    (*stock)[i].Open = (*stock)[i].Low = 500 + i % 37;
    (*stock)[i].High = (*stock)[i].Close = 520 + i % 41;
    (*stock)[i].Volume = 1000;
    (*index)[i].Open = (*index)[i].High = (*index)[i].Low = (*index)[i].Close = 20000 + i % 300;
    (*index)[i].Volume = 1;
  }
  {
    platform::RecordFile f(KabukaRecordSize);
    ASSERT_TRUE(f.OpenOrCreate(dir.path() + "/株日_1.DAY"));
    KabukaHeaderRecordType h{};
    h.DayRingPos = 1000;
    ASSERT_TRUE(f.Write(1, &h));
    WriteStock(f, 1, *index);
    WriteStock(f, 2, *stock);
    f.Close();
  }
  // What the chart's own load gives for the stock.
  EXPECT_TRUE(KabukaLoad(1301, 2, 1000, 1000));
  const BarArrayType chartLoad = BarArray;

  // The chart's current stock, which the run must leave in place.
  BarArray = *MakeBars(55);
  BarArray[1001] = BarArray[1000];
  LoadedBarCount = 1000;
  ValidBarCount = 990;
  const BarArrayType chartBars = BarArray;

  BarArrayType got, gotIndex, missing;
  int32_t loaded = 0, indexLoaded = 0, missingLoaded = 0;
  {
    KabukaSeriesLoader loader;
    ASSERT_TRUE(loader.Load(1301, 2, got, loaded).Value());
    ASSERT_TRUE(loader.Load(1001, 1, gotIndex, indexLoaded).Value());
    EXPECT_FALSE(loader.Load(2001, 1, missing, missingLoaded).Value());  // no group-2 file
  }
  EXPECT_EQ(loaded, 1000);
  EXPECT_EQ(std::memcmp(&got[1], &chartLoad[1], sizeof(KabukaBarRecordType) * 1000), 0);
  EXPECT_EQ(got[1001].Date, 0);  // no live quote of the chart in a loaded series
  EXPECT_EQ(gotIndex[1000].Close, (*index)[1000].Close);
  EXPECT_EQ(missing[1000].Date, 0);
  EXPECT_EQ(std::memcmp(&BarArray, &chartBars, sizeof BarArray), 0) << "the chart's bars changed";
  EXPECT_EQ(LoadedBarCount, 1000);
  EXPECT_EQ(ValidBarCount, 990);
}

}  // namespace
