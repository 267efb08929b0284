// The PBR method over a 4,000-stock master list whose stocks have 1,000 daily
// bars each; every stock with a book value loads its bars for the base date's
// close (target: under 2 s per run).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "GeneratedStore.h"
#include "YesDialogs.h"
#include "lists/PbrScreen.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"

namespace {

using bench_store::CodeOf;
using bench_store::kStocks;
using bench_store::SlotOf;

struct Fixture {
  bench_store::GeneratedStore store;
  bench_dialogs::YesDialogs dialogs;
  Fixture() {
    platform::SetDialogService(&dialogs);
    TeisuDefaultSet();
    TodayDate = 41000;
    // All the stock data saves below share one transaction and become permanent with the single
    // Commit after the loop.
    platform::Transaction tx;
    for (int n = 0; n < kStocks; ++n) {
      MeigaraRecordType& r = MeigaraList[n + 1];
      r = MeigaraRecordType{};
      r.Code = static_cast<uint16_t>(CodeOf(n));
      r.Slot = static_cast<uint16_t>(SlotOf(n));
      r.RecNo = static_cast<uint16_t>(n + 1);
      r.Name.Set("銘柄" + std::to_string(r.Code));
      r.Torihiki = 2 | 8;
      r.Shijo = 1;
      r.Tani = 100;
      r.Jika = 1000;
      // Ratios from 0.00 to 0.99 in steps of 0.01: stock 137 gets 0.37, and one stock in a hundred
      // gets 0.
      r.PBR = float(n % 100) * 0.01f;
      // The global buffer still holds the previous stock, so it is cleared before being filled.
      std::memset(static_cast<void*>(&MeigaraData), 0, sizeof MeigaraData);
      MeigaraData.Code = r.Code;
      // From 1000 to 2999 and so never zero: every stock has a book value and its bars are loaded.
      // Stock 2500 gets 1500.
      MeigaraData.Bps = 1000 + n % 2000;
      MeigaraData.JikoShihonHi = float(50 + n % 50);
      MeigaraData.HakkoKabusu = 10000;
      MeigaraData.GenkinCur = 10000;
      store::SubjectHolder stock;  // each stock written as its own subject
      stock.FillStock(r.Code, r.Slot);
      platform::ThrowIfFailed(MeigaraDataSave(stock.Subject()));
    }
    platform::ThrowIfFailed(tx.Commit());
    MeigaraCount = kStocks;
    MeigaraList[kStocks + 1] = MeigaraRecordType{};
    MeigaraList[kStocks + 1].Code = 9999;
    platform::ThrowIfFailed(MeigaraListFileSave(MeigaraListPath()));
  }
};

void BM_PbrRun(benchmark::State& state) {
  static Fixture fixture;
  PbrRunOptions o;
  // The preset comes first; the next line then replaces one of its conditions, and in the other
  // order that change could be overwritten.
  PbrStandardPreset(o.conditions);
  o.conditions.hitoMin = "0";
  // Takes the whole master list as the universe.
  o.universe.genList = false;
  o.universe.all = true;
  // The same day as TodayDate in the fixture; change the two together.
  o.baseDate = 41000;
  for (auto _ : state) {
    TextGrid grid;
    auto run = PbrRun(o, grid);
    if (!run) state.SkipWithError(run.status().Text().c_str());
    benchmark::DoNotOptimize(grid.RowCount());
  }
}
BENCHMARK(BM_PbrRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
