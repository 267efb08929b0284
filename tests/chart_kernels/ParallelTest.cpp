// Kernels on objects: two stocks computed at once on two threads, the
// whole-list runner over the price store (as the screens run it) and the
// price-store loader, each against the plain one-stock-at-a-time tables.
#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ChartKernelSet.h"
#include "KernelFixture.h"
#include "TempDir.h"
#include "app/State.h"
#include "chart/ChartCalParallel.h"
#include "platform/Files.h"

using namespace kernels_test;

namespace {

// A stock's bars: the random walk of the fixture with a few undated bars.
std::unique_ptr<BarArrayType> MakeParallelBars(uint32_t seed) {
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
                                              const KernelSeries* index, int32_t loaded = 1000) {
  auto t = std::make_unique<IndicatorTables>();
  t->Clear();
  IndicatorKernels k;
  k.Bind(KernelSeries{&bars, loaded}, p, *t);
  if (index) k.BindIndex(*index);
  ChartKernelSetCalc(k, TeisuRec, KernelBarKind::Day);
  return t;
}

bool SameTables(const IndicatorTables& a, const IndicatorTables& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// What a stock's run leaves: a digest of its whole tables.
uint64_t Digest(const IndicatorTables& t) {
  uint64_t h = 1469598103934665603ull;
  const auto* b = reinterpret_cast<const unsigned char*>(&t);
  for (size_t k = 0; k < sizeof t; ++k) h = (h ^ b[k]) * 1099511628211ull;
  return h;
}

// Bars of a stock written into its ring of the daily group file, newest at 1000.
void WriteStock(platform::RecordFile& f, int32_t slot, const BarArrayType& bars) {
  const int64_t base = int64_t(slot - 1) * 1001 + 2;
  std::vector<KabukaDiskRecordType> rows(1000);
  for (int i = 1; i <= 1000; ++i) {
    rows[size_t(i - 1)] = KabukaDiskRecordType{};
    KabukaRecEncode(bars[i], rows[size_t(i - 1)]);
  }
  ASSERT_TRUE(f.WriteMany(base + 1, rows.data(), 1000));
}

// A daily price store in the data folder `dir`: stock i at code 1301 + i, slot i + 1.
void WriteStore(const std::string& dir, const std::vector<std::unique_ptr<BarArrayType>>& stocks) {
  SetDataFolder(dir);
  platform::RecordFile f(KabukaRecordSize);
  ASSERT_TRUE(f.OpenOrCreate(dir + "/株日_1.DAY"));
  KabukaHeaderRecordType h{};
  h.DayRingPos = 1000;
  ASSERT_TRUE(f.Write(1, &h));
  for (size_t i = 0; i < stocks.size(); ++i) WriteStock(f, int32_t(i) + 1, *stocks[i]);
  f.Close();
}

class ParallelTest : public KernelTest {};

TEST_F(ParallelTest, TwoStocksOnTwoThreadsGiveTheSingleThreadedTables) {
  const KernelParams p = DailyParams();
  const auto a = MakeParallelBars(101), b = MakeParallelBars(202), index = MakeParallelBars(303);
  const KernelSeries indexSeries{index.get(), 1000};
  const auto wantA = SerialTables(*a, p, &indexSeries);
  const auto wantB = SerialTables(*b, p, &indexSeries);
  ASSERT_FALSE(SameTables(*wantA, *wantB));
  // Every kernel of the chart's set, both stocks at once, many rounds so the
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
      ChartKernelSetCalc(k, TeisuRec, KernelBarKind::Day);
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
  const auto a = MakeParallelBars(101);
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
  ChartKernelSetCalc(ChartKernels(), TeisuRec, KernelBarKind::Day);
  EXPECT_TRUE(SameTables(ChartTables, *want));
  EXPECT_EQ(std::memcmp(&BarArray, a.get(), sizeof BarArray), 0);
}

TEST_F(ParallelTest, WholeListRunFromThePriceStoreMatchesTheSerialRun) {
  // As the screens run it: stocks picked by code and slot, read from the
  // price store on every core, each computed on a thread's own kernels.
  const KernelParams p = DailyParams();
  velmora_test::TempDir dir;
  constexpr int32_t kCount = 60;
  std::vector<std::unique_ptr<BarArrayType>> stocks;
  for (int32_t i = 0; i < kCount; ++i) stocks.push_back(MakeParallelBars(2000 + 13 * i));
  WriteStore(dir.path(), stocks);
  const auto index = MakeParallelBars(7);
  const KernelSeries indexSeries{index.get(), 1000};
  // Each stock's tables from the chart's load of it on one object.
  std::vector<uint64_t> want(kCount);
  {
    KabukaSeriesLoader loader;
    auto bars = std::make_unique<BarArrayType>();
    for (int32_t i = 0; i < kCount; ++i) {
      int32_t loaded = 0;
      ASSERT_TRUE(loader.Load(1301 + i, i + 1, *bars, loaded).Value()) << "stock " << i;
      want[i] = Digest(*SerialTables(*bars, p, &indexSeries, loaded));
    }
  }
  ASSERT_NE(want[0], want[1]);
  // Picked in list order, one at a time; stock 5 is left out by its pick.
  std::vector<int32_t> order;
  std::vector<uint64_t> got(kCount, 0);
  const platform::Result<int32_t> run = ForEachStockParallel(
      kCount,
      [&](int32_t i, KabukaStockRef& stock) -> platform::Result<bool> {
        order.push_back(i);
        stock = {1301 + i, i + 1};
        return i != 5;
      },
      p,
      [&](int32_t i, IndicatorKernels& k) {
        ChartKernelSetCalc(k, TeisuRec, KernelBarKind::Day);
        got[i] = Digest(k.Tables());
      },
      &indexSeries);
  ASSERT_TRUE(run);
  EXPECT_EQ(run.Value(), kCount - 1);
  ASSERT_EQ(order.size(), static_cast<size_t>(kCount));
  for (int32_t i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
  for (int32_t i = 0; i < kCount; ++i) {
    if (i == 5) {
      EXPECT_EQ(got[i], 0u);
    } else {
      EXPECT_EQ(got[i], want[i]) << "stock " << i;
    }
  }
}

TEST_F(ParallelTest, AnErrorOfAPickOrAComputationReachesTheCaller) {
  const KernelParams p = DailyParams();
  velmora_test::TempDir dir;
  std::vector<std::unique_ptr<BarArrayType>> stocks;
  for (int32_t i = 0; i < 4; ++i) stocks.push_back(MakeParallelBars(11 + i));
  WriteStore(dir.path(), stocks);
  std::vector<int32_t> picks;
  auto pickAll = [&](int32_t i, KabukaStockRef& stock) -> platform::Result<bool> {
    picks.push_back(i);
    stock = {1301 + i % 4, 1 + i % 4};
    return true;
  };
  std::atomic<int32_t> done{0};
  auto rsi = [&](int32_t, IndicatorKernels& k) {
    k.RsiCalc(14);
    done.fetch_add(1);
  };
  // A computation that fails.
  EXPECT_THROW((void)ForEachStockParallel(
                   600, pickAll, p,
                   [&](int32_t i, IndicatorKernels& k) {
                     if (i == 7) throw std::runtime_error("計算できません");
                     rsi(i, k);
                   }),
               std::runtime_error);
  // A pick that throws: no more picks, and the run ends before the error goes on.
  picks.clear();
  EXPECT_THROW((void)ForEachStockParallel(
                   600,
                   [&](int32_t i, KabukaStockRef& stock) -> platform::Result<bool> {
                     if (i == 50) throw std::runtime_error("読めません");
                     return pickAll(i, stock);
                   },
                   p, rsi),
               std::runtime_error);
  EXPECT_EQ(picks.back(), 49);
  // A pick that reports a failure: no more picks, and the failure comes back.
  picks.clear();
  const platform::Result<int32_t> failed = ForEachStockParallel(
      600,
      [&](int32_t i, KabukaStockRef& stock) -> platform::Result<bool> {
        if (i == 50) return platform::Status::Error("読めません");
        return pickAll(i, stock);
      },
      p, rsi);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.status().Message(), "読めません");
  EXPECT_EQ(picks.back(), 49);
  // Runs go on working after a failed one.
  done = 0;
  EXPECT_EQ(ForEachStockParallel(30, pickAll, p, rsi).Value(), 30);
  EXPECT_EQ(done.load(), 30);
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
  BarArray = *MakeParallelBars(55);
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
