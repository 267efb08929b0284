// Re-reading an issue folder of 3,700 handbook texts into a 4,000-stock store:
// the whole batch from the button to the saved results, stock data, list and
// dividend report. Target: under 20 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GeneratedStore.h"
#include "app/AppState.h"
#include "app/ResultsState.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "results/KihoImport.h"
#include "store/ListIO.h"

namespace {

using bench_store::CodeOf;
using bench_store::kStocks;
using bench_store::SlotOf;

// Times one BrokerKihoFolderRead over generated pages that differ only in code and name. The
// Fixture is built once and saves the global stock list; its Prepare then writes one Text page per
// stock while the clock is paused. List and pages both take their codes from CodeOf, so each page
// belongs to a listed stock. A failed read, or one that reports other than 3,700 pages, is marked
// as an error and does not pass for a fast time.
std::vector<std::string> Text(int32_t code) {
  const std::string c = std::to_string(code);
  return {"会社四季報ー【" + c + "】銘柄" + c + "／業績誌", "2024年5月15日更新", "業種コード", "3050", "株式",
          "普通 12,000千株 時価総額 350億", "単位100株 貸借", "資本金", "40,000", "自己資本", "50,000", "自己資本比率",
          "45.5%", "1株配", "連22.3", "100,000", "5,000", "6,000", "4,000", "120.5", "20", "連23.3", "1,200?1,400",
          "5,000", "6,500", "4,500", "130.0", "20～25", "連25.3予", "120,000", "5,500", "7,000", "5,000", "140.0", "25",
          "【配当】", "24.9予", "12", "25.3予", "13", "予想配当利回", "2.5%", "BPS(円)", "連24.3", "1,500(24.3)",
          "営業CF", "5,000(4,000)", "現金等", "20,000(18,000)"};
}

struct Fixture {
  // Declared first, so the store's constructor has finished before the body below uses DataFolder
  // and the list path.
  bench_store::GeneratedStore store;
  std::string folder;
  Fixture() {
    for (int n = 0; n < kStocks; ++n) {
      MeigaraRecordType& r = MeigaraList[n + 1];
      r = MeigaraRecordType{};
      r.Code = static_cast<uint16_t>(CodeOf(n));
      r.Slot = static_cast<uint16_t>(SlotOf(n));
      r.RecNo = static_cast<uint16_t>(n + 1);
      r.Name.Set("銘柄" + std::to_string(r.Code));
      r.Jika = 1000;
      r.Tani = 100;
    }
    MeigaraList[kStocks + 1] = MeigaraRecordType{};
    // The list counts from 1: stock n sits in row n + 1 with the same RecNo. This row after the
    // last carries code 9999 and is left out of MeigaraCount.
    MeigaraList[kStocks + 1].Code = 9999;
    MeigaraCount = kStocks;
    {
      platform::Transaction tx;
      platform::ThrowIfFailed(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
      platform::ThrowIfFailed(tx.Commit());
    }
    folder = DataFolder + "業績誌2024年第2集/";
    platform::ThrowIfFailed(platform::ForceDirectories(DataFolder + "株価"));
  }
  void Prepare() {
    platform::ThrowIfFailed(platform::ForceDirectories(folder));
    // 3,700 stocks from 1301 on (the batch passes over codes below it).
    for (int n = 0, written = 0; n < kStocks && written < 3700; ++n)
      if (CodeOf(n) >= 1301) {
        platform::ThrowIfFailed(platform::WriteTextLines(folder + KihoTextName(CodeOf(n)), Text(CodeOf(n))));
        ++written;
      }
    KihoStartCodeText.clear();
    KihoDoneFolder = folder + "退避/";
    std::error_code ec;
    // This folder lies inside the one that is read, so it goes before each timed read, with
    // whatever an earlier call left in it.
    std::filesystem::remove_all(KihoDoneFolder, ec);
  }
};

void BM_ReReadIssueFolder(benchmark::State& state) {
  static Fixture fx;
  for (auto _ : state) {
    state.PauseTiming();
    fx.Prepare();
    state.ResumeTiming();
    KihoUi ui;
    auto r = BrokerKihoFolderRead(fx.folder, "", ui);
    if (!r) state.SkipWithError(r.status().Text().c_str());
    else if (r.Value().Read != 3700)
      state.SkipWithError(("the batch read " + std::to_string(r.Value().Read) + " of 3700 pages").c_str());
  }
}
BENCHMARK(BM_ReReadIssueFolder)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
