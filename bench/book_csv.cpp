// The book CSV at the book's capacity: 7,997 entries written to the book CSV
// and read back into a new account (parse, new ids, link rebuilding, save).
// Target: export and import together under 2 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "book/TamaCho.h"
#include "book/TamaCsv.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

// Purchases each sold in two parts, with deposits between.
struct GeneratedBook {
  std::string folder;
  explicit GeneratedBook(int n) {
    // mkdtemp writes the folder's name over the X's in place, so the template has to be a writable
    // array and not a string literal.
    char tmpl[] = "/tmp/velmora_bench_bookcsv_XXXXXX";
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
      // The dates jump from group to group but rise inside one, so a purchase is dated before its
      // sales: entries 1 to 4 fall on 44000 to 44003, entries 5 to 8 on 44419 to 44422 (7919 %
      // 1500 = 419).
      r.YakujoDate = r.UkewatashiDate = 44000 + (group * 7919) % 1500 + (k - 1) % 4;
      r.Code = uint16_t(1301 + group % 3000);
      switch ((k - 1) % 4) {
        case 0:
          r.Code = 100;
          r.Kabuka = 1000000;
          break;
        // The two link volumes add up to the 1,000 shares bought, so the purchase is fully closed:
        // entry 2 links to entry 3 with 300 and to entry 4 with 700.
        case 1:
          r.Kabuka = 100000 + group;
          r.Kabusu = 1000;
          r.KesaiNo[0] = k + 1;
          r.KesaiVol[0] = 300;
          r.KesaiNo[1] = k + 2;
          r.KesaiVol[1] = 700;
          break;
        default:
          r.Kubun = 2;
          r.Kabuka = 110000 + group;
          r.Kabusu = (k - 1) % 4 == 2 ? 300 : 700;
          // Both sales point back to the same purchase: entry 3 gives 3 - (2 - 1) = 2 and entry 4
          // gives 4 - (3 - 1) = 2.
          r.KesaiNo[0] = k - ((k - 1) % 4 - 1);
          r.KesaiVol[0] = r.Kabusu;
          break;
      }
      // The comma in the name is also the CSV's field separator, so the export and the import have
      // to cope with it.
      r.Name.Set("ベンチ,銘柄");
      bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    const std::string path = TamaKozaFileGet(1);
    if (!platform::ForceDirectories(platform::FolderOfPath(path)) || !platform::WriteFileAtomic(path, bytes))
      std::abort();
  }
  ~GeneratedBook() { std::filesystem::remove_all(folder); }
};

void BM_BookCsvOutAndBack(benchmark::State& state) {
  static GeneratedBook book(TamaRecMax);
  const std::string csv = book.folder + "/bench.csv";
  for (auto _ : state) {
    // Untimed: account 1 is loaded afresh and the bench.TAM of an earlier pass deleted, so that
    // each import starts from the same state. Removing a file that does not exist is no error,
    // which lets the first pass through.
    state.PauseTiming();
    CurAccountNo = 1;
    TeisuRec.Kouza[1].KouzaFile.Set("");
    std::filesystem::remove(TamaKirokuFolder + "bench.TAM");
    if (!TamaLoad()) state.SkipWithError("load failed");
    std::vector<int32_t> ids;
    for (int32_t k = 1; k <= TamaRecCount; ++k) ids.push_back(TamaRec(k).Pstn);
    state.ResumeTiming();
    if (!TamaCsvWrite(csv, ids)) state.SkipWithError("export failed");
    if (!TamaCsvImport(csv)) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(TamaRec(2).KesaiVol[1]);
  }
  state.counters["entries"] = TamaRecCount;
}
BENCHMARK(BM_BookCsvOutAndBack)->Unit(benchmark::kMillisecond);

}  // namespace
