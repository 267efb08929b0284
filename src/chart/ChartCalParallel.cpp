#include "chart/ChartCalParallel.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <condition_variable>
#include <mutex>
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

// A loaded stock on its way from the loader to a computation.
struct Slot {
  int32_t i = 0;
  int32_t loaded = 0;
  BarArrayType bars;
};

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

platform::Result<int32_t> ForEachStockParallel(int32_t count, const StockLoader& load, const KernelParams& params,
                                               const StockCompute& compute, const KernelSeries* index) {
  if (count <= 0) return 0;
  tbb::enumerable_thread_specific<Worker> workers;
  const int32_t cores = platform::ParallelCores();
  if (cores <= 1) {
    // One core: load and compute in turn.
    auto slot = std::make_unique<Slot>();
    int32_t computed = 0;
    for (int32_t i = 0; i < count; ++i) {
      slot->loaded = 0;
      platform::Result<bool> got = load(i, slot->bars, slot->loaded);
      if (!got) return got.status();
      if (!got.Value()) continue;
      ComputeOne(workers.local(), i, KernelSeries{&slot->bars, slot->loaded}, params, index, compute);
      ++computed;
    }
    return computed;
  }
  // The loads run here, on the calling thread (the store and its journal
  // belong to it); the computations run as tasks on the other cores. Enough
  // stocks are in flight to keep them busy while the next ones load.
  std::vector<std::unique_ptr<Slot>> slots;
  std::vector<Slot*> free;
  for (int32_t k = 0; k < 4 * cores; ++k) {
    slots.push_back(std::make_unique<Slot>());
    free.push_back(slots.back().get());
  }
  std::mutex lock;
  std::condition_variable freed;
  std::exception_ptr error;  // the first error of a computation: it ends the loads
  int32_t computed = 0;
  tbb::task_group tasks;
  auto release = [&](Slot* s) {
    {
      const std::lock_guard<std::mutex> hold(lock);
      free.push_back(s);
    }
    freed.notify_one();
  };
  platform::Status failure;  // the loader's: it ends the loads
  // The computations share the cores given to the run; the loads stay here.
  platform::ParallelRun([&] {
    // However the loads end (an exception from the loader included), the
    // computations under way use the slots, so they end first.
    struct Drain {
      tbb::task_group& tasks;
      ~Drain() { tasks.wait(); }
    } drain{tasks};
    for (int32_t i = 0; i < count; ++i) {
      Slot* s = nullptr;
      for (;;) {
        std::unique_lock<std::mutex> hold(lock);
        if (freed.wait_for(hold, std::chrono::milliseconds(2), [&] { return !free.empty() || error; })) {
          if (!error) {
            s = free.back();
            free.pop_back();
          }
          break;
        }
        // No core has freed a slot for a while (none may be free to run the
        // computations): this thread finishes them itself.
        hold.unlock();
        tasks.wait();
      }
      if (!s) break;  // a computation failed
      s->i = i;
      s->loaded = 0;
      platform::Result<bool> got = load(i, s->bars, s->loaded);
      if (!got || !got.Value()) release(s);
      if (!got) {
        failure = got.status();
        break;
      }
      if (!got.Value()) continue;
      tasks.run([&, s] {
        try {
          ComputeOne(workers.local(), s->i, KernelSeries{&s->bars, s->loaded}, params, index, compute);
          const std::lock_guard<std::mutex> hold(lock);
          ++computed;
        } catch (...) {
          const std::lock_guard<std::mutex> hold(lock);
          if (!error) error = std::current_exception();
        }
        release(s);
      });
    }
  });
  if (error) std::rethrow_exception(error);
  if (!failure) return failure;
  return computed;
}

void ForEachSeriesParallel(int32_t count, const SeriesSource& series, const KernelParams& params,
                           const StockCompute& compute, const KernelSeries* index) {
  if (count <= 0) return;
  tbb::enumerable_thread_specific<Worker> workers;
  platform::ParallelRun([&] {
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, count), [&](const tbb::blocked_range<int32_t>& r) {
      Worker& w = workers.local();
      for (int32_t i = r.begin(); i != r.end(); ++i) ComputeOne(w, i, series(i), params, index, compute);
    });
  });
}

namespace {
// One thread's kernels and tables for a batch.
struct BatchWorker {
  Worker w[kStockBatch];
  IndicatorKernels* kernels[kStockBatch];
  BatchWorker() {
    for (int32_t b = 0; b < kStockBatch; ++b) kernels[b] = &w[b].kernels;
  }
};
}  // namespace

void ForEachSeriesBatchParallel(int32_t count, const SeriesSource& series, const KernelParams& params,
                                const StockBatchCompute& compute, const KernelSeries* index) {
  if (count <= 0) return;
  tbb::enumerable_thread_specific<BatchWorker> workers;
  const int32_t batches = (count + kStockBatch - 1) / kStockBatch;
  platform::ParallelRun([&] {
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, batches), [&](const tbb::blocked_range<int32_t>& r) {
      BatchWorker& bw = workers.local();
      for (int32_t g = r.begin(); g != r.end(); ++g) {
        int32_t stock[kStockBatch];
        const int32_t n = std::min(kStockBatch, count - g * kStockBatch);
        for (int32_t b = 0; b < n; ++b) {
          stock[b] = g * kStockBatch + b;
          BindFresh(bw.w[b], series(stock[b]), params, index);
        }
        compute(stock, bw.kernels, n);
      }
    });
  });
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

// ---- parameters and the default set -----------------------------------------------------------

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

void DefaultKernelSetCalc(IndicatorKernels& k, const TeisuRecordType& t, KernelBarKind kind) {
  const int x = kind == KernelBarKind::Day ? TeisuDay : kind == KernelBarKind::Week ? TeisuWeek : TeisuMonth;
  const AshiTeisuRecordType& a = t.Ashi[x];
  float mx = 0, mn = 0;
  int32_t trend = 0, previous = 0;
  k.SeiryokuLineCalc(t.SeiryokuShort[x], t.SeiryokuLong[x]);
  k.SRocCalc(t.SrocPeriod[x], t.SrocEma[x]);
  k.QvzLinesCalc();
  k.QvzLineCalc(7, t.SantenMaPeriod, 1, 0);
  k.MacdRangeGet(mx, mn);
  k.MomentumRocCalc(t.MomentumPeriod[x], t.MomentumEma[x], 1);
  k.MomentumRocCalc(t.MomentumPeriod[x], t.MomentumEma[x], 2);
  k.ParabolicCalc(trend, previous);
  k.DmiCalc(t.DmiPeriod[x]);
  k.StochasticsCalc(16, a.StcasShort);
  k.StochasticsCalc(18, a.StcasLong);
  k.HighLowCloseCalc(t.HighLowShort[x]);
  k.HighLowCloseCalc(t.HighLowLong[x]);
  k.IchimokuCalc(9, 26, 52);
  k.RatiocatorCalc(mx);
  k.EnergyCalc(1, a.EnergyShort);
  k.EnergyCalc(2, a.EnergyLong);
  k.VrCalc(a.VrPeriod);
  k.RsiCalc(a.RsiPeriod);
  k.RciCalc(1, a.RciShort);
  k.RciCalc(2, a.RciMiddle);
  k.RciCalc(3, a.RciLong);
  k.RciCalc(4, a.RciSuper);
  // Per bar: AD% and MFI over their fixed windows, the Bollinger %b and band width.
  const int32_t last = std::min(k.Series().LoadedBarCount, IndicatorLastRow);
  if (last < 1 || !k.Series().Bars) return;
  const int32_t n = t.BollingerPeriod[x] != 0 ? t.BollingerPeriod[x] : 20;
  double sigma[IndicatorLastRow + 1], mfi[IndicatorLastRow + 1], ad[IndicatorLastRow + 1];
  float mean[IndicatorLastRow + 1];
  k.BollingerSigmaRun(1, last, n, sigma, mean);
  k.MfiRun(1, last, 20, mfi);
  k.AdPercentRun(1, last, 10, ad);
  const BarArrayType& bars = *k.Series().Bars;
  IndicatorRecordType* const table = k.Tables().IndicatorTable;
  for (int32_t i = 1; i <= last; ++i) {
    IndicatorRecordType& r = table[i];
    r.AdPercent = static_cast<float>(ad[i - 1]);
    r.Mfi = static_cast<float>(mfi[i - 1]);
    const double m = mean[i - 1], s = sigma[i - 1];
    if (m == 0.0) continue;
    const double lower = m - 2 * s, upper = m + 2 * s;
    if (upper - lower != 0.0) r.BollPercentB = static_cast<float>((bars[i].Close - lower) / (upper - lower));
    r.BollBandWidth = static_cast<float>((upper - lower) / m);
  }
}
