#include "chart/ChartCalParallel.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Parallel.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

namespace {

// One thread's kernels and tables, reused from stock to stock.
struct Worker {
  IndicatorKernels kernels;
  std::unique_ptr<IndicatorTables> tables = std::make_unique<IndicatorTables>();
};

void BindFresh(Worker& w, const KernelSeries& series, const KernelParams& params, const KernelSeries* index) {
  // Cleared for every stock, so no value of an earlier stock on this thread shows.
  w.tables->Clear();
  w.kernels.Bind(series, params, *w.tables);
  w.kernels.BindIndex(index ? *index : KernelSeries{});
}

void ComputeOne(Worker& w, int32_t i, const KernelSeries& series, const KernelParams& params,
                const KernelSeries* index, const StockCompute& compute) {
  BindFresh(w, series, params, index);
  compute(i, w.kernels);
}

// Stocks picked, read and computed at a time.
constexpr int32_t kReadBlock = 256;

}  // namespace

platform::Result<int32_t> ForEachStockBarsParallel(int32_t count, const StockPick& pick,
                                                   const StockBarsCompute& compute, const StockTake& take) {
  if (count <= 0) return 0;
  auto opened = KabukaSnapshot::Open();
  if (!opened) return opened.status();
  KabukaSnapshot& files = *opened.Value();
  const KabukaSnapshot& snap = files;
  const int32_t loaded = snap.Capacity();
  const int32_t block = std::min(count, kReadBlock);
  const size_t slots = static_cast<size_t>(block);
  // Without a take each thread reads into its own bars, which stay in its
  // cache for the computation; a take looks at a whole block's bars here.
  tbb::enumerable_thread_specific<std::unique_ptr<BarArrayType>> own;
  std::unique_ptr<BarArrayType[]> bars(take ? new BarArrayType[slots] : nullptr);
  std::vector<int32_t> stock(slots), valid(slots);
  std::vector<KabukaStockRef> refs(slots);
  std::vector<uint8_t> taken(slots);
  int32_t computed = 0;
  platform::Status failure;  // a pick's, or a price file's: it ends the run
  for (int32_t from = 0; from < count && failure; from += block) {
    // The block's stocks in list order on this thread.
    int32_t n = 0;
    for (int32_t i = from; i < std::min(count, from + block); ++i) {
      KabukaStockRef ref;
      platform::Result<bool> got = pick(i, ref);
      if (!got) {
        failure = got.status();
        break;
      }
      if (!got.Value()) continue;
      if (platform::Status st = files.Prepare(ref.Code); !st) {
        failure = st;
        break;
      }
      stock[size_t(n)] = i;
      refs[size_t(n)] = ref;
      ++n;
    }
    if (!take) {
      // Read and computed on every core.
      platform::ParallelRun([&] {
        tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 4), [&](const tbb::blocked_range<int32_t>& r) {
          std::unique_ptr<BarArrayType>& mine = own.local();
          if (!mine) mine = std::make_unique<BarArrayType>();
          // Isolated: a computation that waits on parallel work of its own
          // takes no other stock of this run onto these bars meanwhile.
          tbb::this_task_arena::isolate([&] {
            for (int32_t k = r.begin(); k != r.end(); ++k) {
              int32_t v = 0;
              (void)snap.Read(refs[size_t(k)].Code, refs[size_t(k)].Slot, *mine, v);
              compute(stock[size_t(k)], *mine, loaded);
            }
          });
        });
      });
      computed += n;
      if (failure) failure = snap.ReadFailure();  // a ring that could not be read ends the run
      continue;
    }
    platform::ParallelRun([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 4), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t k = r.begin(); k != r.end(); ++k)
          (void)snap.Read(refs[size_t(k)].Code, refs[size_t(k)].Slot, bars[size_t(k)], valid[size_t(k)]);
      });
    });
    if (failure) {
      failure = snap.ReadFailure();  // never taken for a stock without bars
      if (!failure) break;
    }
    int32_t t = 0;
    for (int32_t k = 0; k < n; ++k) {
      taken[size_t(k)] = take(stock[size_t(k)], bars[size_t(k)], loaded, valid[size_t(k)] > 0) ? 1 : 0;
      t += taken[size_t(k)];
    }
    platform::ParallelRun([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 4), [&](const tbb::blocked_range<int32_t>& r) {
        tbb::this_task_arena::isolate([&] {
          for (int32_t k = r.begin(); k != r.end(); ++k)
            if (taken[size_t(k)]) compute(stock[size_t(k)], bars[size_t(k)], loaded);
        });
      });
    });
    computed += t;
  }
  if (!failure) return failure;
  return computed;
}

platform::Result<int32_t> ForEachStockParallel(int32_t count, const StockPick& pick, const KernelParams& params,
                                               const StockCompute& compute, const KernelSeries* index,
                                               const StockTake& take) {
  tbb::enumerable_thread_specific<Worker> workers;
  return ForEachStockBarsParallel(
      count, pick,
      [&](int32_t i, const BarArrayType& bars, int32_t loaded) {
        ComputeOne(workers.local(), i, KernelSeries{&bars, loaded}, params, index, compute);
      },
      take);
}

// ---- loading from the price store ---------------------------------------------------------

struct KabukaSeriesLoader::Saved {
  BarArrayType bars;
  SplitEventRecordType events[SplitEventMax + 1];
  int32_t loaded = 0, valid = 0, eventCount = 0;
};

KabukaSeriesLoader::KabukaSeriesLoader() : saved_(new Saved) {
  saved_->bars = BarArray;
  std::memcpy(saved_->events, SplitEventTable, sizeof saved_->events);
  saved_->loaded = LoadedBarCount;
  saved_->valid = ValidBarCount;
  saved_->eventCount = SplitEventCount;
}

KabukaSeriesLoader::~KabukaSeriesLoader() {
  BarArray = saved_->bars;
  std::memcpy(SplitEventTable, saved_->events, sizeof saved_->events);
  LoadedBarCount = saved_->loaded;
  ValidBarCount = saved_->valid;
  SplitEventCount = saved_->eventCount;
  delete saved_;
}

platform::Result<bool> KabukaSeriesLoader::Load(int32_t code, int32_t slot, BarArrayType& bars, int32_t& loaded) {
  if (platform::Status st = KabukaLoad(code, slot, 1000, 1000); !st) return st;
  loaded = LoadedBarCount;
  // Only the loaded rows: the live quote and the work bars belong to the chart.
  bars = BarArray;
  const int32_t last = std::max(0, std::min(loaded, 1000));
  for (int32_t i = BarArrayFirst; i < 1; ++i) bars[i] = KabukaBarRecordType{};
  for (int32_t i = last + 1; i <= BarArrayLast; ++i) bars[i] = KabukaBarRecordType{};
  return ValidBarCount > 0;
}

// ---- parameters -----------------------------------------------------------------------------

KernelParams KernelParamsFromSettings(const TeisuRecordType& t, KernelBarKind kind) {
  KernelParams p;
  p.CalcWholeRange = 1;
  p.ViewFirstBar = 1;
  p.ViewLastBar = 1000;
  p.BarKind = kind;
  p.OwarineChart = t.OwarineChart;
  p.MvaEmaFlags = t.MvaEmaFlags;
  p.YearLineFlags = t.Ashi[TeisuMonth].OscFlags;
  p.QvzLineParam = t.QvzLineParam;
  p.MvaYear = t.MvaYear;
  p.MacdSignal = t.MacdSignal;
  p.MacdHistSignal = t.MacdHistSignal;
  p.ParabolicStep = t.ParabolicStep;
  p.ParabolicLimit = t.ParabolicLimit;
  if (kind == KernelBarKind::Year) {
    p.QvzLinePeriods[2] = t.MvaYear;
    p.QvzLineKindFlags = t.MvaBasisYear;
    p.ViewLastBar = 100;
    return p;
  }
  const int k = kind == KernelBarKind::Week ? TeisuWeek : kind == KernelBarKind::Month ? TeisuMonth : TeisuDay;
  const AshiTeisuRecordType& a = t.Ashi[k];
  p.QvzLinePeriods[1] = t.MvaUltraShort[k];
  p.QvzLinePeriods[2] = a.MvaShort;
  p.QvzLinePeriods[3] = a.MvaMiddle;
  p.QvzLinePeriods[4] = a.MvaLong;
  p.QvzLinePeriods[5] = a.MvaSuper;
  p.QvzLinePeriods[6] = t.MvaUltraLong[k];
  p.QvzLineKindFlags = t.MvaBasis[k];
  p.QvzLineFlags = k == TeisuDay ? t.MvaFlagsDay : k == TeisuWeek ? t.MvaFlagsWeek : t.MvaFlagsMonth;
  p.DeviationLineFlags = a.KairiFlags;
  p.QvzLineUltraKindFlags = k == TeisuMonth ? t.MvaUltraBasisMonth : t.MvaUltraBasis[k];
  p.MacdShortPeriod = t.MacdShort[k];
  p.MacdLongPeriod = t.MacdLong[k];
  return p;
}
