// The book window's views at the book's capacity: a full rebuild of a
// 7,997-entry book (ledger, summary rows and the valuation of 300 open
// positions at stored closes) and its yearly closing. Target: each under
// 200 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "GeneratedStore.h"
#include "app/AppState.h"
#include "book/TamaCho.h"
#include "platform/Clock.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"

namespace {

constexpr int kOpen = 300;

// Has to give the same codes as bench_store::CodeOf, under which the bars were written: stock 444
// is 1445 and stock 445 starts the next group at 2001.
int32_t StoreCode(int n) { return (n / bench_store::kPerGroup + 1) * 1000 + n % bench_store::kPerGroup + 1; }

// The price store, the stock list of its stocks and a book of 7,997 entries:
// 300 purchases left open, the rest deposits and purchases sold in two parts.
struct Fixture {
  bench_store::GeneratedStore store;
  Fixture() {
    platform::SetFixedClock(41010);
    LatestDataDate = 41000;
    for (int n = 0; n < bench_store::kStocks; ++n) {
      MeigaraRecordType& m = MeigaraList[n + 1];
      m = MeigaraRecordType{};
      m.Code = static_cast<uint16_t>(StoreCode(n));
      m.Slot = static_cast<uint16_t>(n % bench_store::kPerGroup + 1);
    }
    MeigaraList[bench_store::kStocks + 1] = MeigaraRecordType{};
    MeigaraList[bench_store::kStocks + 1].Code = 9999;
    MeigaraCount = bench_store::kStocks;
    CurAccountNo = 1;
    if (!TamaLoad()) std::abort();
    int k = 0;
    auto add = [&](TamaRecordType r) {
      r.Pstn = ++k;
      r.Name.Set("ベンチ銘柄");
      TamaRec(k) = r;
    };
    for (int i = 0; i < kOpen; ++i) {
      TamaRecordType r{};
      // Steps of 13 give each open purchase a stock of its own, and the last, 299 x 13 = 3887, is
      // still inside the store's 4,000.
      r.Code = static_cast<uint16_t>(StoreCode(i * 13));
      r.YakujoDate = r.UkewatashiDate = 40200 + i;
      r.Kabuka = 100000 + i * 10;
      r.Kabusu = 100 * (1 + i % 5);
      r.Tesuryo = 300;
      r.KozaKubun = static_cast<uint8_t>(i % 2);
      add(r);
    }
    // Adds whole groups of three only, so that no purchase links to a sale that found no room.
    // With a maximum of 7,997, 2,565 groups follow the 300 open purchases and the book ends at
    // 7,995 entries.
    while (k + 3 <= TamaRecMax) {
      const int g = k;
      // At most 40979, so even the sale five days later comes before the last stored bar at 41000.
      const int32_t date = 40100 + (g * 7) % 880;
      TamaRecordType dep{};
      dep.Code = 100;
      dep.Kabuka = 1000000;
      dep.YakujoDate = dep.UkewatashiDate = date;
      add(dep);
      TamaRecordType buy{};
      buy.Code = static_cast<uint16_t>(StoreCode(g % bench_store::kStocks));
      buy.Kabuka = 50000 + g;
      buy.Kabusu = 1000;
      buy.Tesuryo = 500;
      buy.YakujoDate = buy.UkewatashiDate = date;
      // The deposit is already counted in k, so the purchase becomes k + 1 and its sale k + 2: in
      // the first group, deposit 301, purchase 302, sale 303.
      buy.KesaiNo[0] = k + 2;
      buy.KesaiVol[0] = 1000;
      add(buy);
      TamaRecordType sell = buy;
      sell.Kubun = 2;
      sell.Kabuka = 55000 + g;
      sell.YakujoDate = sell.UkewatashiDate = date + 5;
      // The copy still holds the purchase's link, which points to the sale itself; k is now the
      // purchase's own number. Shares, fee and link volume are kept from the copy.
      sell.KesaiNo[0] = k;
      add(sell);
    }
    TamaRecCount = k;
    TamaDispMode = 1;
    // The entries were added with dates that jump back and forth; they are put in order once here,
    // outside the timed loops.
    TamaHizukeJunSort(1, TamaRecCount, 1, 1);
    TamaKessanComboSet();
  }
};

// Built on the first call and shared, so either benchmark can run alone or first, and the store is
// made only once for both.
Fixture& Book() {
  static Fixture f;
  return f;
}

void BM_BookFullRebuild(benchmark::State& state) {
  Book();
  // Set here because the yearly closing works on the same book in memory and sets other values, 9
  // and 3.
  TamaDispMode = 1;
  TamaViewFlags = 9;
  for (auto _ : state) {
    if (!TamaGridDispCore()) state.SkipWithError("rebuild failed");
    benchmark::DoNotOptimize(TamaJikaSoneki);
  }
  state.counters["entries"] = TamaRecCount;
  state.counters["rows"] = TamaGrid.RowCount();
}
BENCHMARK(BM_BookFullRebuild)->Unit(benchmark::kMillisecond);

void BM_BookYearlyClosing(benchmark::State& state) {
  Book();
  // Day 41000 is the date of the last stored bar, so the year asked for is the one in which the
  // prices end.
  TamaViewState.YearText = std::to_string(YearOf(41000));
  for (auto _ : state) {
    TamaDispMode = 8 | 1;
    TamaViewFlags = 3;
    if (!TamaGridDispCore()) state.SkipWithError("closing failed");
    benchmark::DoNotOptimize(TamaRiekiKimatu);
  }
  state.counters["rows"] = TamaGrid.RowCount();
}
BENCHMARK(BM_BookYearlyClosing)->Unit(benchmark::kMillisecond);

}  // namespace
