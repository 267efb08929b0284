// The tax-filing report over a book at its capacity: 7,997 entries with
// 2,000 closings (cash sales and buy-backs, each closing one or two
// openings), built into the grid from the entries in memory. Target: under
// 200 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "book/TamaCho.h"
#include "book/TamaReport.h"
#include "platform/Clock.h"

namespace {

// Slots 1..n: groups of four (a deposit, a purchase, a sale in two parts
// from the purchase's two links) until 2,000 closings, then deposits.
void FillBook(int n) {
  platform::SetFixedClock(46000);
  int closings = 0;
  int k = 1;
  for (int group = 0; k + 3 <= n && closings < 2000; ++group, k += 4) {
    const uint16_t code = uint16_t(1301 + group % 3000);
    const int32_t date = 44000 + (group * 7) % 700;
    TamaRecordType& money = TamaRec(k);
    money = TamaRecordType{};
    money.Pstn = k;
    money.Code = 100;
    money.Kabuka = 1000000;
    money.YakujoDate = money.UkewatashiDate = date;
    TamaRecordType& buy = TamaRec(k + 1);
    buy = TamaRecordType{};
    buy.Pstn = k + 1;
    buy.Code = code;
    buy.Kubun = group % 2 ? tama::ShinyoUri : tama::GenbutsuKai;
    buy.Kabuka = 100000 + group;
    buy.Kabusu = 1000;
    buy.Tesuryo = 999;
    buy.YakujoDate = buy.UkewatashiDate = date + 1;
    buy.KesaiNo[0] = k + 2;
    buy.KesaiVol[0] = 300;
    buy.KesaiNo[1] = k + 3;
    buy.KesaiVol[1] = 700;
    for (int part = 0; part < 2; ++part) {
      TamaRecordType& sale = TamaRec(k + 2 + part);
      sale = TamaRecordType{};
      sale.Pstn = k + 2 + part;
      sale.Code = code;
      sale.Kubun = group % 2 ? tama::KaraUriKaiUme : tama::GenbutsuUri;
      sale.Kabuka = 110000 + group;
      sale.Kabusu = part ? 700 : 300;
      sale.Tesuryo = 500;
      sale.YakujoDate = sale.UkewatashiDate = date + 2 + part;
      sale.KesaiNo[0] = k + 1;
      sale.KesaiVol[0] = sale.Kabusu;
      ++closings;
    }
  }
  for (; k <= n; ++k) {
    TamaRecordType& money = TamaRec(k);
    money = TamaRecordType{};
    money.Pstn = k;
    money.Code = 100;
    money.Kabuka = 1000;
    money.YakujoDate = money.UkewatashiDate = 44800;
  }
  TamaRecCount = n;
  TamaState.Assist.TamaZeimuFrom = 44000;
  TamaState.Assist.TamaZeimuTo = 45000;
  TamaState.Assist.TamaZeimuKouza = 0;
  TamaState.Assist.TamaKesaiKubunFilter = 0;
}

void BM_TaxFilingReport(benchmark::State& state) {
  FillBook(TamaRecMax);
  for (auto _ : state) {
    TamaZeimuSinkokuDisp(false);
    benchmark::DoNotOptimize(TamaGrid.RowCount());
  }
  state.counters["entries"] = TamaRecCount;
  state.counters["rows"] = TamaGrid.RowCount();
}
BENCHMARK(BM_TaxFilingReport)->Unit(benchmark::kMillisecond);

}  // namespace
