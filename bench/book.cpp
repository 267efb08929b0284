// The position book at its capacity: 7,997 entries loaded from their file,
// put in date order and shown as the book window's ledger (TamaGridDispCore,
// what the window runs: the lines with their cells, the period's summary
// rows; the valuation list of open positions is off here, book_view.cpp
// times it over a price store). Target: the three together under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "book/TamaCho.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

// A book of n entries: cash purchases each sold in two parts, with deposits
// and expenses between, dates shuffled.
struct GeneratedBook {
  std::string folder;
  explicit GeneratedBook(int n) {
    char tmpl[] = "/tmp/velmora_bench_book_XXXXXX";
    folder = mkdtemp(tmpl);
    SetDataFolder(folder);
    platform::SetFixedClock(46000);
    CurAccountNo = 1;
    TamaHeaderRecordType h{};
    h.Count = static_cast<uint16_t>(n);
    h.FormatDate = TamaBookFormatDate;
    h.SaveDate = 46000;
    h.FileName.Set("玉帳List");
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (int k = 1; k <= n; ++k) {
      TamaRecordType r{};
      r.Pstn = k;
      r.LineNo = k;
      const int group = (k - 1) / 4;
      r.YakujoDate = r.UkewatashiDate = 44000 + (group * 7919) % 1500 + (k - 1) % 4;
      switch ((k - 1) % 4) {
        case 0:
          r.Code = 100;
          r.Kabuka = 1000000;
          break;
        case 1:
          r.Code = uint16_t(1301 + group % 3000);
          r.Kubun = 0;
          r.Kabuka = 100000 + group;
          r.Kabusu = 1000;
          r.Tesuryo = 999;
          r.Shohizei = 79;
          r.KesaiNo[0] = k + 1;
          r.KesaiVol[0] = 300;
          r.KesaiNo[1] = k + 2;
          r.KesaiVol[1] = 700;
          break;
        default:
          r.Code = uint16_t(1301 + group % 3000);
          r.Kubun = 2;
          r.Kabuka = 110000 + group;
          r.Kabusu = (k - 1) % 4 == 2 ? 300 : 700;
          r.Tesuryo = 500;
          r.KesaiNo[0] = k - ((k - 1) % 4 - 1);
          r.KesaiVol[0] = r.Kabusu;
          break;
      }
      r.Name.Set("ベンチ銘柄");
      bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    const std::string path = TamaKozaFileGet(1);
    if (!platform::ForceDirectories(platform::FolderOfPath(path)) || !platform::WriteFileAtomic(path, bytes))
      std::abort();
  }
  ~GeneratedBook() { std::filesystem::remove_all(folder); }
};

void BM_BookLoadDateOrderLedger(benchmark::State& state) {
  static GeneratedBook book(TamaRecMax);
  for (auto _ : state) {
    if (!TamaLoad()) state.SkipWithError("load failed");
    TamaDispMode = 1;
    TamaViewFlags = 0;
    TamaHizukeJunSort(1, TamaRecCount, 1, 1);
    if (!TamaGridDispCore()) state.SkipWithError("ledger failed");
    benchmark::DoNotOptimize(TamaTotals.TamaJitsuRieki);
  }
  state.counters["entries"] = TamaRecCount;
}
BENCHMARK(BM_BookLoadDateOrderLedger)->Unit(benchmark::kMillisecond);

}  // namespace
