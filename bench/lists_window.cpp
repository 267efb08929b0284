// The stock list window over a 4,000-stock list: the detailed list built
// into the grid model (one stock data record read per row), and one header
// sort of it (the status order of column 7, with its runs put in code order).
// Target: the build and the sort together under 100 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "chart/ChartDraw.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraSort.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"

namespace {

constexpr int kStocks = 4000;

// A temporary data folder holding one stock data file, plus an in-memory copy of the list that
// Reset puts back. The folder is removed by the destructor, which for the static in List() means
// at program exit.
struct GeneratedList {
  std::string folder;
  std::vector<MeigaraRecordType> stocks;
  GeneratedList() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/velmora_bench_listwin_XXXXXX";
    folder = mkdtemp(tmpl);
    // Set before MeigaraDataPath() is used below, so that the file lands in the temporary folder.
    SetDataFolder(folder);
    uint32_t x = 987654;
    // Drops the low eight bits, the ones with the shortest periods, and leaves a 24-bit value for
    // the modulo operations below.
    auto next = [&x] {
      x = x * 1664525u + 1013904223u;
      return x >> 8;
    };
    std::string data;
    // 1237 and 4000 have no common factor, so the formula below gives each code from 1301 to 5300
    // exactly once: n = 0 gives 1301, n = 1 gives 2538 and n = 4 wraps round to 2249.
    for (int n = 0; n < kStocks; ++n) {
      MeigaraRecordType r{};
      // Codes 1301.. in a shuffled order, so that the sort has work to do.
      r.Code = static_cast<uint16_t>(1301 + (n * 1237) % kStocks);
      r.RecNo = static_cast<uint16_t>(n + 1);
      r.Name.Set("銘柄" + std::to_string(r.Code));
      r.Torihiki = static_cast<uint8_t>(next());
      // Exactly one of the eight bits is set.
      r.Shijo = static_cast<uint8_t>(1u << (next() % 8));
      r.Jyotai = static_cast<uint8_t>(next());
      r.Hoyu = static_cast<uint8_t>(next() % 16);
      r.Flags59 = static_cast<uint8_t>(next());
      r.Kouho = static_cast<uint8_t>(next());
      r.GyosekiKubun = static_cast<uint8_t>(next() % 12);
      r.ScreenMark = static_cast<uint8_t>(next());
      r.Tani = 100;
      r.Jika = static_cast<int32_t>(next() % 100000);
      r.SortKey = static_cast<int32_t>(next() % 1000);
      r.RecioValue = static_cast<float>(next() % 1000) / 100.0f;
      stocks.push_back(r);
      MeigaraDataRecordType d{};
      d.Code = r.Code;
      d.Gyosyu = static_cast<uint8_t>(21 + next() % 30);
      d.Gakumen = 50;
      // A record's place in the file follows from its code, counted from 1000: code 1301 is record
      // 301.
      const size_t off = size_t(r.Code - 1000) * sizeof d;
      // Codes arrive shuffled, so a record may fall beyond the end or inside what is there.
      // Growing with zero bytes leaves unused places, such as records 0 to 300, as zero records.
      if (data.size() < off + sizeof d) data.resize(off + sizeof d, '\0');
      std::memcpy(data.data() + off, &d, sizeof d);
    }
    if (!platform::WriteWholeFile(MeigaraDataPath(), data)) std::abort();
    ListTitle = "総銘柄";
  }
  ~GeneratedList() { std::filesystem::remove_all(folder); }
  // Copies the stocks back in their shuffled order; without it a second sort would start from
  // sorted data.
  void Reset() const {
    for (int n = 0; n < kStocks; ++n) MeigaraList[n + 1] = stocks[n];
    MeigaraCount = kStocks;
    CurMeigaraIndex = 100;
  }
};

GeneratedList& List() {
  static GeneratedList list;
  return list;
}

void BM_DetailedListBuildAndHeaderSort(benchmark::State& state) {
  GeneratedList& list = List();
  for (auto _ : state) {
    state.PauseTiming();
    list.Reset();
    state.ResumeTiming();
    if (!ShosaiMeigaraListBuild()) state.SkipWithError("build failed");
    const HeaderSortOutcome out = MeigaraHeaderSort(7, MeigaraGrid);
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(MeigaraList[1].Code);
  }
  // Row 0 is the header and is not counted.
  state.counters["rows"] = MeigaraGrid.RowCount() - 1;
}
BENCHMARK(BM_DetailedListBuildAndHeaderSort)->Unit(benchmark::kMillisecond);

void BM_DetailedListBuild(benchmark::State& state) {
  GeneratedList& list = List();
  list.Reset();
  for (auto _ : state) {
    if (!ShosaiMeigaraListBuild()) state.SkipWithError("build failed");
    // Touches the last stock's row, so the built grid counts as used.
    benchmark::DoNotOptimize(MeigaraGrid.Cell(20, kStocks));
  }
}
BENCHMARK(BM_DetailedListBuild)->Unit(benchmark::kMillisecond);

void BM_HeaderSortStatusOrder(benchmark::State& state) {
  GeneratedList& list = List();
  list.Reset();
  // The grid is built once, outside the loop; between sorts just the list is put back, with the
  // clock stopped.
  if (!ShosaiMeigaraListBuild()) state.SkipWithError("build failed");
  for (auto _ : state) {
    state.PauseTiming();
    list.Reset();
    state.ResumeTiming();
    benchmark::DoNotOptimize(MeigaraHeaderSort(7, MeigaraGrid));
  }
}
BENCHMARK(BM_HeaderSortStatusOrder)->Unit(benchmark::kMillisecond);

}  // namespace
