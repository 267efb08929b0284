// The order list at 1,000 lines: the file read back into the list, and the
// duplicate removal over it (marking, moving the marked lines, removing and
// writing the file). Target: each under 100 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "trade/Order.h"

namespace {

// 1,000 lines over 400 stocks: every stock two or three times, some marked.
struct GeneratedOrders {
  std::string folder;
  GeneratedOrders() {
    char tmpl[] = "/tmp/velmora_bench_orders_XXXXXX";
    folder = mkdtemp(tmpl);
    SetDataFolder(folder);
  }
  ~GeneratedOrders() { std::filesystem::remove_all(folder); }
  void Write() const {
    std::string bytes;
    static const char* marks[] = {"", "", " ○", " △", ""};
    for (int i = 0; i < 1000; ++i) {
      std::array<std::string, ordercol::Fields> f;
      f[ordercol::Name - 1] = "銘柄,名" + std::to_string(i % 400);
      f[ordercol::Code - 1] = std::to_string(1301 + i % 400);
      f[ordercol::Kabusu - 1] = "   1000";
      f[ordercol::Torihiki - 1] = i % 3 ? "仕掛" : "決裁";
      f[ordercol::Kubun - 1] = "現物";
      f[ordercol::Baibai - 1] = "買";
      f[ordercol::Jika - 1] = "  1250";
      f[ordercol::JikaSogaku - 1] = "   1250000";
      f[ordercol::Tesuryo - 1] = "1080";
      f[ordercol::HattyuDate - 1] = "24/06/28";
      f[ordercol::Status - 1] = marks[i % 5];
      bytes += platform::Utf8ToSjis(OrderFileLine(f)) + "\r\n";
    }
    if (!platform::WriteWholeFile(OrderFilePath(), bytes)) std::abort();
  }
};

void BM_OrderReload(benchmark::State& state) {
  GeneratedOrders g;
  g.Write();
  for (auto _ : state) {
    if (!OrderLoad()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(OrderLineCount);
  }
}
BENCHMARK(BM_OrderReload)->Unit(benchmark::kMillisecond);

void BM_OrderDuplicateRemove(benchmark::State& state) {
  GeneratedOrders g;
  for (auto _ : state) {
    state.PauseTiming();
    g.Write();
    if (!OrderLoad()) state.SkipWithError("load failed");
    state.ResumeTiming();
    if (!OrderDuplicateRemove()) state.SkipWithError("removal failed");
    benchmark::DoNotOptimize(OrderLineCount);
  }
}
BENCHMARK(BM_OrderDuplicateRemove)->Unit(benchmark::kMillisecond);

}  // namespace
