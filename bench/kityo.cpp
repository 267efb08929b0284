// Storing one new entry into a book at its capacity less one (7,996 entries
// plus the new one: 7,997): the id, the backup copy, the order as shown, the
// save and the ledger grid rebuilt. Target: under 150 ms per store.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/TamaCho.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/velmora_bench_kityo_XXXXXX";
    path = mkdtemp(tmpl);
    SetDataFolder(path);
    platform::SetFixedClock(46000);
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

// n entries: deposits, purchases and their sales, dates spread, linked.
void FillBook(int n) {
  for (int k = 1; k <= n; ++k) {
    TamaRecordType& r = TamaRec(k);
    r = TamaRecordType{};
    r.Pstn = k;
    const int group = (k - 1) / 3;
    r.YakujoDate = r.UkewatashiDate = 44000 + (group * 7919) % 1500;
    switch ((k - 1) % 3) {
      case 0:
        r.Code = 100;
        r.Kabuka = 1000000;
        break;
      case 1:
        r.Code = uint16_t(1301 + group % 3000);
        r.Kabuka = 100000 + group;
        r.Kabusu = 1000;
        r.Tesuryo = 999;
        r.KesaiNo[0] = k + 1;
        r.KesaiVol[0] = 1000;
        break;
      default:
        r.Code = uint16_t(1301 + group % 3000);
        r.Kubun = 2;
        r.Kabuka = 110000 + group;
        r.Kabusu = 1000;
        r.KesaiNo[0] = k - 1;
        r.KesaiVol[0] = 1000;
        break;
    }
    r.Name.Set("ベンチ銘柄");
  }
  TamaRecCount = n;
}

void BM_KityoStoreNewEntry(benchmark::State& state) {
  Folder folder;
  CurAccountNo = 1;
  if (!TamaLoad()) state.SkipWithError("load failed");
  TamaDispMode = 1;
  TamaViewFlags = 0;
  // The window's redraw, without the window: the ledger view it shows.
  nav::Register(nav::TamaGridDisp, [] { (void)TamaGridDispCore(); });
  for (auto _ : state) {
    state.PauseTiming();
    FillBook(TamaRecMax - 1);
    TamaHizukeJunSort(1, TamaRecCount, 1, 1);
    TamaCurLine = TamaRecCount + 1;
    TamaRecClear(TamaRecCount + 1);
    TamaRecClear(TamaRecCount + 2);
    TamaRecordType& w = KityoWork();
    w.Code = 7203;
    w.Name.Set("ミナト自動車");
    w.YakujoDate = 44700;
    w.UkewatashiDate = 44703;
    w.Kabuka = 250000;
    w.Kabusu = 100;
    store::SubjectHolder entry;  // what the entry window shows, as it fills for it
    KityoSubjectFill(entry);
    state.ResumeTiming();
    if (!KityoToTama(entry.Subject())) state.SkipWithError("store failed");
  }
  state.counters["entries"] = TamaRecCount;
}
BENCHMARK(BM_KityoStoreNewEntry)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

