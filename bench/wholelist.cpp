// The whole-list runs on 1, 2, 4 and 8 threads over one generated store of 4,000
// stocks with 1,000 daily bars each (GeneratedStore.h), each timed end to end
// with the reads of the price files: pair eligibility (鞘適確), same-industry
// pairs (同業種組合, 240,427 candidates), effective stocks (有効銘柄), the PBR
// method and the stochastics ranking (む) of a 2,000-pair list whose legs are
// spread over the whole store. The argument is the number of threads a run
// may use, the calling thread counted (platform::ParallelThreadLimit: the
// runs' own helpers beyond it are neither started nor woken), so the ratio
// shows in one run:
//
//   taskset -c 4-7 build-bench/bench_wholelist --benchmark_repetitions=5
//
// With --write-data <folder> it writes the same store (price files, master
// list, stock data) into the folder and ends, for a peer that reads the same
// price files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../tests/support/RecordingCanvas.h"
#include "GeneratedStore.h"
#include "YesDialogs.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "lists/ListMaker.h"
#include "lists/PbrScreen.h"
#include "pairs/SayaKumiawase.h"
#include "pairs/SayaRanking.h"
#include "pairs/SayaTekikaku.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Memory.h"
#include "platform/Parallel.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

using bench_store::CodeOf;
using bench_store::kStocks;
using bench_store::SlotOf;

struct Fixture {
  bench_store::GeneratedStore store;
  bench_dialogs::YesDialogs dialogs;
  std::vector<MeigaraRecordType> list;
  // The ranking's status line goes to a canvas that draws nothing.
  std::unique_ptr<velmora_test::RecordingCanvas> canvas = std::make_unique<velmora_test::RecordingCanvas>(1400, 1000);
  // The store's files other than the price files, as made: a run's saves
  // then change the same records on every repetition, as a run on new
  // prices would. A file a run makes (a list, the eligible-stock file) stays
  // as the last repetition left it, as it would from one day to the next.
  std::map<std::string, std::string> made;
  static constexpr uintmax_t kPriceFileSize = 8u << 20;  // the price files are larger
  Fixture() {
    platform::SetDialogService(&dialogs);
    bench_store::ListWrite();
    list.assign(&MeigaraList[1], &MeigaraList[1] + kStocks);
    ChartCanvas = canvas.get();
    for (const auto& e : std::filesystem::recursive_directory_iterator(store.folder))
      if (e.is_regular_file() && e.file_size() < kPriceFileSize)
        (void)platform::ReadWholeFile(e.path().string(), made[e.path().string()]);
    ::sync();  // no write of the store's making left for a timed save's flush to wait on
  }
  // Back in place and on the disk, so that a timed save's flush waits on nothing of it.
  static void PutBack(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t w = ::pwrite(fd, bytes.data() + at, bytes.size() - at, off_t(at));
      if (w <= 0) break;
      at += size_t(w);
    }
    (void)::ftruncate(fd, off_t(bytes.size()));
    (void)::fdatasync(fd);
    ::close(fd);
  }
  // The state a run leaves (its saves, the list it makes, the bar kind) put back.
  void Restore() {
    for (const auto& [path, bytes] : made) {
      std::string now;
      if (!platform::ReadWholeFile(path, now) || now != bytes) PutBack(path, bytes);
    }
    SetDataFolder(store.folder);
    for (int n = 0; n < kStocks; ++n) MeigaraList[n + 1] = list[size_t(n)];
    MeigaraList[kStocks + 1] = MeigaraRecordType{};
    MeigaraList[kStocks + 1].Code = 9999;
    MeigaraCount = kStocks;
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    TodayDate = 41000;
    LatestDataDate = 41000;
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

// CPU time of every thread of the process, ms.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Counts the CPU time of all threads over the timed part of a run.
struct AllCpu {
  benchmark::State& state;
  double spent = 0, from = 0;
  explicit AllCpu(benchmark::State& s) : state(s) {}
  void Start() { from = ProcessCpuMs(); }
  void Stop() {
    if (from > 0) spent += ProcessCpuMs() - from;
    from = 0;
  }
  ~AllCpu() {
    Stop(); state.counters["cpu_all_ms"] = benchmark::Counter(spent / double(state.iterations())); }
};

// The state a run leaves put back, outside the timed and counted part.
void Untimed(benchmark::State& state, AllCpu& cpu, Fixture& f) {
  state.PauseTiming();
  cpu.Stop();
  f.Restore();
  cpu.Start();
  state.ResumeTiming();
}

// The benchmark's threads for the run.
platform::ParallelThreadLimit Cores(const benchmark::State& state) {
  return platform::ParallelThreadLimit(int(state.range(0)));
}

void BM_Tekikaku(benchmark::State& state) {
  Fixture& f = TheFixture();
  const auto cores = Cores(state);
  AllCpu cpu(state);
  saya::TekikakuParams p;
  p.UnitLimit = saya::TekikakuUnitLimit(11);
  p.RatioMax = 100;
  p.RatioMin = 1.0;
  p.MarketMinOku = 0;
  for (auto _ : state) {
    Untimed(state, cpu, f);
    auto run = saya::SayaTekikakuRun(p);
    if (!run) state.SkipWithError(run.status().Text().c_str());
    else benchmark::DoNotOptimize(run.Value().passed.size());
  }
}

void BM_KumiawaseSameIndustry(benchmark::State& state) {
  Fixture& f = TheFixture();
  const auto cores = Cores(state);
  AllCpu cpu(state);
  saya::KumiawaseParams p;
  p.Method = 2;
  p.UnitLimit = saya::KumiawaseUnitLimit(11);
  saya::KumiawaseLists lists;
  lists.first = f.list;
  int64_t candidates = 0;
  for (auto _ : state) {
    Untimed(state, cpu, f);
    auto run = saya::SayaKumiawaseRun(p, lists);
    if (!run) state.SkipWithError(run.status().Text().c_str());
    else candidates = run.Value().candidates;
  }
  state.counters["candidates"] = double(candidates);
}

void BM_Yukou(benchmark::State& state) {
  Fixture& f = TheFixture();
  const auto cores = Cores(state);
  AllCpu cpu(state);
  const RatioGeometry g = RatioGeometryFor(1000, 720);
  for (auto _ : state) {
    Untimed(state, cpu, f);
    TextGrid grid;
    auto run = YukouRun({}, 41000, g, grid);
    if (!run) state.SkipWithError(run.status().Text().c_str());
    benchmark::DoNotOptimize(grid.RowCount());
  }
}

void BM_Pbr(benchmark::State& state) {
  Fixture& f = TheFixture();
  const auto cores = Cores(state);
  AllCpu cpu(state);
  PbrRunOptions o;
  PbrStandardPreset(o.conditions);
  o.conditions.hitoMin = "0";
  o.universe.genList = false;
  o.universe.all = true;
  o.baseDate = 41000;
  for (auto _ : state) {
    Untimed(state, cpu, f);
    TextGrid grid;
    auto run = PbrRun(o, grid);
    if (!run) state.SkipWithError(run.status().Text().c_str());
    benchmark::DoNotOptimize(grid.RowCount());
  }
}

// 2,000 pairs whose legs are spread over the whole store.
void RankingListMake() {
  SayaListPath = SayaFolder + "鞘基本.TRY";
  SayaListClear(0, SayaListMax);
  constexpr int kPairs = 2000;
  for (int p = 1; p <= kPairs; ++p) {
    const int a = (p * 2) % kStocks;
    int b = (p * 2 + 1 + (p * 7) % 97) % kStocks;
    if (b == a) b = (b + 1) % kStocks;
    SayaListTable[p] = SayaPairRecordType{};
    SayaListTable[p].PairCode = CodeOf(a) * 10000 + CodeOf(b);
    SayaListTable[p].UnitA = SayaListTable[p].UnitB = 1;
  }
  SayaListCount = kPairs;
  (void)SayaListSave(store::WholeListSubject(SayaListPath));
  VisibleBarCount = 242;
  ViewLastBar = 1000;
  ViewFirstBar = 759;
  SayaTeisu.StcasFlags = 1 | 2 | 4 | 8 | 0x10;
}

void BM_Ranking(benchmark::State& state) {
  Fixture& f = TheFixture();
  const auto cores = Cores(state);
  AllCpu cpu(state);
  f.Restore();
  RankingListMake();
  cpu.Start();
  for (auto _ : state) {
    platform::Status problem;
    auto ranks = SayaStcasRanks(problem);
    if (!problem) state.SkipWithError(problem.Text().c_str());
    benchmark::DoNotOptimize(ranks.data());
  }
  cpu.Stop();
}

#define CORES ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("cores")->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_Tekikaku) CORES->Iterations(3);
BENCHMARK(BM_KumiawaseSameIndustry) CORES->Iterations(3);
BENCHMARK(BM_Yukou) CORES->Iterations(3);
BENCHMARK(BM_Pbr) CORES->Iterations(3);
BENCHMARK(BM_Ranking) CORES->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  platform::AllocatorSetUp();  // as the program does
  if (argc == 3 && std::strcmp(argv[1], "--write-data") == 0) {
    // The store and its lists into the folder, kept.
    {
      bench_store::GeneratedStore store(argv[2]);
      bench_store::ListWrite();
      store.Keep();
    }
    std::printf("%s: 4000 stocks x 1000 daily bars\n", argv[2]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
