// The pair list view of a 2,000-pair list: every row with its results-file
// look-up and the list saved after (target: under 100 ms); and moving one pair
// from that list to another list, all files in one save (target: under 20 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraSayaList.h"
#include "pairs/SayaListFile.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

struct YesAsker : platform::Asker {
  bool YesNo(const std::string&, const std::string&) override { return true; }
  std::string Input(const std::string&, const std::string&, const std::string& def) override { return def; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string&, const std::string&) override {}
  void Warn(const std::string&, const std::string&) override {}
};

// A fresh data folder with its pair folder.
void Folder() {
  char tmpl[] = "/tmp/velmora_bench_XXXXXX";
  SetDataFolder(mkdtemp(tmpl));
  (void)platform::ForceDirectories(SayaFolder);
  TeisuDefaultSet();
}

void MakeList(int32_t pairs) {
  const int n = 100;
  for (int k = 0; k < n; ++k) {
    MeigaraRecordType& m = MeigaraList[k + 1];
    m = MeigaraRecordType{};
    m.Code = static_cast<uint16_t>(2001 + k);
    m.Tani = 100;
    m.Name.Set("ベンチ銘柄");
  }
  MeigaraList[n + 1] = MeigaraRecordType{};
  MeigaraList[n + 1].Code = 9999;
  MeigaraCount = n;
  SayaListPath = SayaFolder + "鞘基本.TRY";
  SayaListClear(0, SayaListMax);
  for (int32_t p = 1; p <= pairs; ++p) {
    SayaPairRecordType& r = SayaListTable[p];
    r.PairCode = (2001 + p % n) * 10000 + 2001 + (p * 7 + 1) % n;
    if (r.PairCode / 10000 == r.PairCode % 10000) r.PairCode += 1;
    r.UnitA = r.UnitB = 1;
    r.ShikakeDate = p % 3 == 0 ? 45000 : 0;
    r.ShikakeKabukaA = r.ShikakeKabukaB = 123400;
  }
  SayaListCount = pairs;
  (void)SayaListSave(store::WholeListSubject(SayaListPath));
}

void BM_SayaListView2000(benchmark::State& state) {
  Folder();
  MakeList(2000);
  MeigaraListMode = ListModeSaya;
  for (auto _ : state) {
    auto shape = SayaListBuild();
    benchmark::DoNotOptimize(shape);
  }
}
BENCHMARK(BM_SayaListView2000)->Unit(benchmark::kMillisecond);

void BM_SayaListMove(benchmark::State& state) {
  Folder();
  YesAsker yes;
  MakeList(2000);
  ChartKind = ChartKindType::Saya;
  const std::string target = SayaFolder + "鞘任意.TRY";
  for (auto _ : state) {
    CurSayaIndex = 1;
    SayaListName = "鞘基本";
    benchmark::DoNotOptimize(SayaListMove(target, yes));
    state.PauseTiming();
    MakeList(2000);  // the big list whole again for the next round
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SayaListMove)->Unit(benchmark::kMillisecond);

}  // namespace
