// The portfolio over 500 held stocks with five positions each: the build of
// the grid from the stocks' trade records and closes, and the whole make that
// reads each stock's 1,000 daily bars and trade records first.
// Target: each under 150 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "GeneratedStore.h"
#include "platform/Files.h"
#include "store/BaibaiIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "trade/Portfolio.h"

namespace {

// Shared by both benchmarks, so their times cover the same number of holdings.
constexpr int kHeld = 500;

// Fills records 1 to 4 and 6 of one stock's block, skips 5, and sets just two fields of record 12,
// so the caller has to pass a cleared block.
void Positions(BaibaiRecordType* block, int n) {
  for (int k = 1; k <= 5; ++k) {
    BaibaiRecordType& r = block[k == 5 ? 6 : k];
    r = {};
    // The price lies between 900 and 1299 before the factor of 100: n = 0, k = 1 gives 913, stored
    // as 91300.
    r.Kabuka = (900 + (n * 7 + k * 13) % 400) * 100;
    r.Kabusu = static_cast<uint16_t>(100 * k);
    r.Hizuke = static_cast<uint16_t>(40900 + k);
    r.Kubun = (k % 2) ? 0 : 1;
    if (k == 5) r.Kubun = 1;  // a margin sell
    r.Koza = 1;
    r.Syukei = 1;
  }
  block[12].Kabuka = 85000;
  block[12].Kabuka2 = 1400;
}

void BM_PortfolioBuild(benchmark::State& state) {
  std::vector<PortFolioStock> stocks(kHeld);
  for (int n = 0; n < kHeld; ++n) {
    PortFolioStock& s = stocks[n];
    s.Code = 2001 + n;
    s.Name = "銘柄" + std::to_string(n);
    s.Hoyu = 1;
    s.Price = 1000 + n % 300;
    s.NewestDate = 41000;
    Positions(s.Block, n);
  }
  PortFolioAccount a;
  a.Genkin = 10000000;
  for (auto _ : state) {
    PortFolioBuild(stocks, a, 41000);
    benchmark::DoNotOptimize(PortFolioRowCount);
  }
}
BENCHMARK(BM_PortfolioBuild)->Unit(benchmark::kMillisecond);

void BM_PortfolioMake(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the store is then generated once.
  static bench_store::GeneratedStore store;
  SetDataFolder(store.folder);
  TeisuDefaultSet();
  if (!platform::ForceDirectories(TamaKirokuFolder)) state.SkipWithError("no book folder");
  MeigaraCount = kHeld;
  for (int n = 0; n < kHeld; ++n) {
    MeigaraRecordType& e = MeigaraList[n + 1];
    e = {};
    e.Code = static_cast<uint16_t>(bench_store::CodeOf(n));
    e.Slot = static_cast<uint16_t>(bench_store::SlotOf(n));
    e.Hoyu = 1;
    // BaibaiBlock is reused for every stock, and Positions does not overwrite all of it, so
    // leftovers must go first.
    BaibaiClear(0, BaibaiBlockSize);
    Positions(BaibaiBlock, n);
    store::SubjectHolder stock;
    stock.FillStock(e.Code, e.Slot);
    if (!BaibaiWrite(stock.Subject())) state.SkipWithError("trade records not written");
  }
  // This entry sits one past MeigaraCount, after the last held stock.
  MeigaraList[kHeld + 1] = {};
  MeigaraList[kHeld + 1].Code = 9999;
  CurAccountNo = 1;
  for (auto _ : state) {
    // Set again on each pass so that every make starts from the same bar index.
    CurBarIndex = 1000;
    if (!PortFolioMake()) state.SkipWithError("make failed");
    benchmark::DoNotOptimize(PortFolioRowCount);
  }
}
BENCHMARK(BM_PortfolioMake)->Unit(benchmark::kMillisecond);

}  // namespace
