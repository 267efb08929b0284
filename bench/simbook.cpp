// A pair's results book of 250 trades opened from its file and computed by
// the spread engine. Target: under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/SimSeiseki.h"
#include "trade/SimRecord.h"
#include "util/DateCalc.h"

namespace {

void BM_SpreadBookOpenAndCompute(benchmark::State& state) {
  const std::string folder = std::filesystem::temp_directory_path().string() + "/velmora-bench-simbook";
  std::filesystem::create_directories(folder);
  SetDataFolder(folder);
  // A pair list of one entry, made current. The code holds both legs, 7233 * 10000 + 6771, and the
  // same number gives the file path below.
  SayaListCount = 1;
  SayaListTable[1].PairCode = 72336771;
  CurSayaIndex = 1;
  SayaTaniKabusuA = SayaTaniKabusuB = 100;
  TeisuRec.SimDispFlags = 8;
  const std::string path = SimSeisekiPathOf(true, SimPairFileNumber(72336771));
  std::vector<std::string> lines = {"24/03/01,7233,ベンチ自動車,1000,6771,ベンチ電機,2000,500000,24/3/1,,,",
                                    "行,仕掛日,Ａ株価,..."};
  for (int i = 0; i < 250; ++i) {
    // Entries are 20 days apart and each exit comes 15 days after its entry, so a trade closes
    // before the next one opens.
    const int32_t day = EncodeDay(2000, 1, 3) + i * 20;
    const int a = 500 + i % 37, b = 250 + i % 23;
    // The legs carry opposite signs, and the exit reverses them: for i = 1 the entry is 501 and
    // -251, the exit -502 and 250.
    lines.push_back(std::to_string(i + 1) + "," + DateToYmdPad(day) + "," + std::to_string(a) + ",1000,," +
                    std::to_string(-b) + ",2000,,,,,,," + DateToYmdPad(day + 15) + "," + std::to_string(-(a + i % 11)) +
                    "," + std::to_string(b - i % 7) + ",,,,,,,,,,");
  }
  // After SkipWithError the timed loop does not run, but the folder is still removed below.
  if (!SimSeisekiWrite(store::RunStockSubject(0), path, lines)) state.SkipWithError("the book could not be written");
  for (auto _ : state) {
    // Set again on every pass, so that each load starts from the same capital value, layout and
    // path.
    SimShikin = 0;
    SimRecordLayout(SimBookMode::Saya);
    SimRecordState.FilePath = path;
    const SimLoadOutcome o = SimSeisekiLoad();
    benchmark::DoNotOptimize(o.loaded);
    benchmark::DoNotOptimize(SimRecordState.Grid.Cell(22, 250));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SpreadBookOpenAndCompute)->Unit(benchmark::kMillisecond);

}  // namespace
