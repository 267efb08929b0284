// The publisher's exports: 3,700 stock texts with every section read into a
// 4,000-stock store, from the run's start to the saved results, stock data,
// list and reports. Target: under 20 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GeneratedStore.h"
#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "results/ResultsImports.h"
#include "store/ListIO.h"

namespace {

using bench_store::CodeOf;
using bench_store::kStocks;
using bench_store::SlotOf;

// Times PublisherExportRead over 3,700 generated texts with the same figures, only code and name
// changing. The Fixture saves the global stock list once, and Prepare rebuilds the text folder
// while the clock is paused. The folder comes from ResultsFetchFolder, and the same path is filled
// and then handed to the read. A failed status or a count other than 3,700 marks the run as an
// error.
std::vector<std::string> Text(int32_t code) {
  const std::string c = std::to_string(code);
  // Blank columns stay as bare tabs, because position alone tells the figures apart. Under
  // 【連結本決算業績】 the 連22.3 row has nine fields with the eighth empty and 1,400 in the ninth; the
  // 連24.3予 row also has nine, its last two empty. Dropping a tab would move the figures after it
  // one column.
  return {"会社四季報 東洋経済 2024年第2集",
          c + " (株)銘柄" + c + "（めいがら）",
          "【業種コード】\t3050",
          "【業種名】\t食料品",
          "【証券】\t[上]東京",
          "【株式】 12,000千株 単位100株 [貸借] 時価総額 350億円",
          "【外国人持株比率】\t12.5%【浮動株比率】\t30.0%",
          "【投資信託持株比率】\t5.0%【特定株比率】\t40.0%",
          "【業績】",
          "連22.3\t100,000\t5,000\t6,000\t4,000\t120.5\t20",
          "単23.3\t60,000\t3,000\t3,500\t2,000\t80.0\t10～12",
          "連23.3\t110,000\t5,000\t6,500\t4,500\t130.0\t22",
          "連24.3予\t120,000\t5,500\t7,000\t5,000\t140.0\t25",
          "【連結本決算業績】",
          "連22.3\t100,000\t5,000\t6,000\t4,000\t120.5\t20\t\t1,400",
          "連23.3\t110,000\t5,000\t6,500\t4,500\t130.0\t22\t\t1,500",
          "連24.3予\t120,000\t5,500\t7,000\t5,000\t140.0\t25\t\t",
          "【単独本決算業績】",
          "単22.3\t55,000\t2,800\t3,300\t1,900\t75.0\t10\t\t900",
          "単23.3\t60,000\t3,000\t3,500\t2,000\t80.0\t\t\t950",
          "【配当】",
          "23.9\t12",
          "24.3予\t13",
          "BPS\t連中23.9>1,550(1,500)",
          "【財務】",
          "\t内容\t<連23.3>百万円",
          "総資産\t500,000\tROE\t8.5%\t予連9.0%\t営業CF\t10,000\t(9,000)",
          "株主資本\t200,000\tROA\t3.0%\t予連3.5%\t投資CF\t-5,000\t(-4,000)",
          "株主資本比率\t40.0%\t調整１株益\t100.0\t財務CF\t-1,000\t(-2,000)",
          "資本金\t40,000\t最高純益\t0\t現金等\t24,000\t(18,000)",
          "利益剰余金\t100,000\t設備投資\t5,000\t予6,000",
          "有利子負債\t30,000\t減価償却\t3,000\t予3,500",
          "研究開発\t1,000\t予1,200",
          "この情報は東洋経済新報社から提供",
          "【ご注意】"};
}

struct Fixture {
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
      r.Torihiki = 2 | 8;
    }
    MeigaraList[kStocks + 1] = MeigaraRecordType{};
    MeigaraList[kStocks + 1].Code = 9999;
    MeigaraCount = kStocks;
    // The save is given a path but no rows, so the rows, the closing 9999 row and the count are
    // all set in the globals before it.
    platform::Transaction tx;
    platform::ThrowIfFailed(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    platform::ThrowIfFailed(tx.Commit());
    folder = ResultsFetchFolder();
  }
  void Prepare() {
    std::error_code ec;
    // The whole folder goes first, so texts left by an earlier call cannot add to the 3,700 the
    // benchmark checks for.
    std::filesystem::remove_all(folder, ec);
    platform::ThrowIfFailed(platform::ForceDirectories(folder));
    // No lower bound on the code here: the first 3,700 stocks of the list, n = 0 to 3699, each get
    // a text.
    for (int n = 0; n < 3700; ++n)
      platform::ThrowIfFailed(platform::WriteTextLines(folder + PublisherExportName(CodeOf(n)), Text(CodeOf(n))));
  }
};

void BM_PublisherExports(benchmark::State& state) {
  static Fixture fx;
  for (auto _ : state) {
    state.PauseTiming();
    fx.Prepare();
    state.ResumeTiming();
    KihoUi ui;
    auto r = PublisherExportRead(fx.folder, 1000, ui);
    if (!r) state.SkipWithError(r.status().Text().c_str());
    else if (r.Value().Read != 3700) state.SkipWithError("the run did not read every text");
  }
}
BENCHMARK(BM_PublisherExports)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
