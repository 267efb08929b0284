#pragma once
// Whole-list indicator runs on every core. The stocks' bars are read through
// one read-only snapshot of the price store (store/KabukaSnapshot.h) on every
// core, a block of stocks at a time in list order, and computed there with one
// IndicatorKernels object and one IndicatorTables per thread: each stock's
// computation calls the one-stock kernels the screen needs on that object
// (the list makers, simulations and value screens all run this way). A list
// maker over the price store:
//
//   KabukaSeriesLoader loader;                 // keeps the chart's bars meanwhile
//   BarArrayType index;
//   int32_t indexLoaded = 0;
//   if (auto got = loader.Load(1001, 1, index, indexLoaded); !got) return got.status();
//   const KernelSeries indexSeries{&index, indexLoaded};
//   std::vector<float> rsi(count);
//   platform::Result<int32_t> run = ForEachStockParallel(
//       count,
//       [&](int32_t i, KabukaStockRef& stock) -> platform::Result<bool> {
//         stock = {list[i].Code, list[i].Slot};
//         return true;
//       },
//       KernelParamsFromSettings(TeisuRec, KernelBarKind::Day),
//       [&](int32_t i, IndicatorKernels& k) {
//         k.RsiCalc(14);
//         rsi[i] = k.Tables().IndicatorTable[1000].Rsi;
//       },
//       &indexSeries);
#include <cstdint>
#include <functional>

#include "chart/ChartCalKernels.h"
#include "platform/Status.h"
#include "store/KabukaSnapshot.h"

// Stock i of a run: its code and slot in the price store; false leaves it
// out, a failure ends the run. Called on the calling thread in the order of
// i, a block of stocks ahead of their reads (it may pump events and look at
// the stop flag there).
using StockPick = std::function<platform::Result<bool>(int32_t i, KabukaStockRef& stock)>;
// Stock i's bars once read (hasBars: it has a dated row): false leaves it
// out. Called on the calling thread in the order of i.
using StockTake = std::function<bool(int32_t i, const BarArrayType& bars, int32_t loaded, bool hasBars)>;
// Stock i with the kernels bound to its bars, the run's parameters, the index
// and tables cleared to 0. Runs on any thread, several stocks at once: it may
// write only stock i's own results.
using StockCompute = std::function<void(int32_t i, IndicatorKernels& kernels)>;

// Reads and computes stocks 0..count-1 (the bars as the chart's full load of
// the current bar kind and generation gives them); the number of stocks
// computed, or the first failure of a pick or of opening a price file, which
// ends the run once the stocks picked before it are computed. Without `take`
// every picked stock is computed, one without bars on its empty bars. An
// exception from a computation ends the run and reaches the caller.
platform::Result<int32_t> ForEachStockParallel(int32_t count, const StockPick& pick, const KernelParams& params,
                                               const StockCompute& compute, const KernelSeries* index = nullptr,
                                               const StockTake& take = {});

// Stock i's bars for a computation that needs no kernels. Runs on any
// thread, several stocks at once: it may write only stock i's own results.
using StockBarsCompute = std::function<void(int32_t i, const BarArrayType& bars, int32_t loaded)>;
// ForEachStockParallel for such computations: the same reads, picks and takes,
// without binding kernels or clearing their tables for each stock.
platform::Result<int32_t> ForEachStockBarsParallel(int32_t count, const StockPick& pick,
                                                   const StockBarsCompute& compute, const StockTake& take = {});

// Loads stocks from the price store (the current bar kind and generation)
// for a run and gives the bar array, LoadedBarCount, ValidBarCount and the
// split events back to the current stock when it goes.
class KabukaSeriesLoader {
 public:
  KabukaSeriesLoader();
  ~KabukaSeriesLoader();
  KabukaSeriesLoader(const KabukaSeriesLoader&) = delete;
  KabukaSeriesLoader& operator=(const KabukaSeriesLoader&) = delete;
  // The stock's bars as the chart's load leaves them (bars outside the loaded
  // rows empty); false when it has none (or its price file is missing), and
  // then the bars are all empty; the failure when the price file cannot be read.
  platform::Result<bool> Load(int32_t code, int32_t slot, BarArrayType& bars, int32_t& loaded);

 private:
  struct Saved;
  Saved* saved_;
};
