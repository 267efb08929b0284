// The matching grid and the matched lines of one entry of a full book
// (7,997 entries): the candidates listed with their link cells and the
// entry's matched lines and results computed. Target: under 20 ms.
#include <benchmark/benchmark.h>

#include "book/Kityo.h"
#include "book/TamaCho.h"
#include "book/TamaLink.h"

namespace {

// Purchases and their sales of 40 stocks, each sale linked to one purchase;
// the entry shown is a sale of the first stock.
void FillBook(int n) {
  for (int k = 1; k <= n; ++k) {
    TamaRecordType& r = TamaRec(k);
    r = TamaRecordType{};
    r.Pstn = k;
    r.Code = uint16_t(1301 + ((k - 1) / 2) % 40);
    r.YakujoDate = r.UkewatashiDate = 44000 + k / 10;
    r.Kabusu = 1000;
    r.Tesuryo = 999;
    r.Shohizei = 99;
    r.Name.Set("ベンチ銘柄");
    r.LineNo = k;
    const bool sale = (k % 2) == 0;
    r.Kubun = sale ? 2 : 0;
    r.Kabuka = sale ? 110000 : 100000;
    r.KesaiNo[0] = sale ? k - 1 : k + 1;
    r.KesaiVol[0] = 1000;
  }
  TamaRecCount = n;
  TamaDispMode = 1;
}

void BM_AitaiGridAndDetail(benchmark::State& state) {
  FillBook(TamaRecMax);
  const int32_t shown = TamaRecMax - 79;  // a sale of the first stock, late in the book
  for (auto _ : state) {
    TamaCurLine = shown;
    KityoWork() = TamaRec(shown);
    AitaiGridType g = AitaiGridBuild(4, false, true);
    AitaiDetailType d = AitaiDetailDisp();
    benchmark::DoNotOptimize(g.Grid.RowCount());
    benchmark::DoNotOptimize(d.ProfitValue);
  }
}
BENCHMARK(BM_AitaiGridAndDetail)->Unit(benchmark::kMillisecond);

}  // namespace
