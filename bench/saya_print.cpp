// The spread chart page over 1,000 daily bars with all three panels (two
// stochastics lines, MACD, histogram), the legs, average, bands, parabolic,
// an open position with its plan lines, interest curves and table, on A4
// landscape at 600 dpi, written as a PDF file. Target: under 1 s.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "QtMain.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaPrintLink.h"
#include "platform/ui/QtPrinter.h"
#include "print/SayaPrint.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

// Times SayaChartPrint on a chart built straight in the global tables, without reading price
// files. Setup makes the bars, one open pair, the indicator settings and the view range, then
// installs the printer and directs it to a PDF in a temporary folder. The benchmark prints that
// same state in each round, with YesAsker agreeing to any question so that nothing waits for a
// user. The folder is deleted when the static Setup is destroyed at exit.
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

struct Setup {
  std::string folder, pdf;
  Setup() {
    // A writable array, since mkdtemp replaces the X's in place; the result is copied into folder
    // because the array ends with the constructor.
    char tmpl[] = "/tmp/velmora_bench_saya_print_XXXXXX";
    folder = mkdtemp(tmpl);
    app::ResetAllState();
    TeisuDefaultSet();
    SetDataFolder(folder);
    CurAshi = AshiType::Day;
    ChartKind = ChartKindType::Saya;
    uint32_t x = 7;
    auto next = [&x] {
      // A fixed seed and unsigned wrap-around give the same prices on every run. The shift leaves
      // a non-negative number, so next() % 41 - 20 lies in -20..20. The first x is 1025555898,
      // next() gives 4006077, the step is 8 - 20 = -12, and a goes from 2500 to 2488.
      x = x * 1664525u + 1013904223u;
      return int32_t(x >> 8);
    };
    int32_t d = TradingDayOnOrBefore(EncodeDay(2026, 11, 30));
    int32_t days[1000];
    // Filled from the newest day backwards, so days[0] is the oldest and bar i takes days[i - 1]
    // in rising date order.
    for (int k = 999; k >= 0; --k) days[k] = d, d = PrevTradingDay(d);
    int32_t a = 2500, b = 2000;
    for (int32_t i = 1; i <= 1000; ++i) {
      a = std::max(100, a + next() % 41 - 20);
      b = std::max(100, b + next() % 41 - 20);
      SayaBarRecordType& r = SayaBarTable[i];
      r.Date = days[i - 1];
      r.CloseA = a * 100, r.CloseB = b * 100;
      r.CloseValueA = r.CloseA, r.CloseValueB = r.CloseB;
      r.SayaClose = r.CloseValueA - r.CloseValueB;
    }
    SayaSeries.FirstRow = 1;
    SayaValidBarCount = 1000;
    SayaListCount = CurSayaIndex = 1;
    SayaPairRecordType& p = SayaListTable[1];
    p = SayaPairRecordType{};
    // Leg A's code times 10000 plus leg B's; it must agree with SayaCodeA and SayaCodeB below.
    p.PairCode = 72037267;
    p.UnitA = p.UnitB = 1;
    p.ShikakeDate = SayaBarTable[900].Date;
    p.ShikakeKabukaA = SayaBarTable[900].CloseA;
    p.ShikakeKabukaB = SayaBarTable[900].CloseB;
    SayaCodeA = 7203, SayaCodeB = 7267;
    SayaTaniKabusuA = SayaTaniKabusuB = 1000;
    SayaUnitA = SayaUnitB = 1;
    SayaTeisu.DispFlags = 2;
    SayaTeisu.HeikinSelect = 1;
    SayaTeisu.BollingerFlags = 4 | 8 | 16 | 32;
    SayaTeisu.BollingerShort = 20, SayaTeisu.BollingerLong = 60, SayaTeisu.BollingerFactor = 2;
    SayaTeisu.ParabolicFlags = 1, SayaTeisu.ParabolicStep = 20, SayaTeisu.ParabolicLimit = 20;
    SayaTeisu.StcasFlags = 1 | 2 | 8 | 16;  // bit 4 would leave the positions out
    SayaTeisu.MacdFlags = 1 | 2;
    SayaTeisu.MacdShort = 12, SayaTeisu.MacdLong = 26, SayaTeisu.MacdSignal = 9;
    SayaTeisu.MokuhyoRatio = 10, SayaTeisu.TorikumiDays = 45, SayaTeisu.Nenri1 = 3, SayaTeisu.Nenri2 = 10;
    TeisuRec.SayaChartFlags = 1 | 8;
    TeisuRec.ZenGamenFlags = 3;
    TeisuRec.StcasMrgn = 88;
    VisibleBarCount = 1000;
    ViewFirstBar = 1;
    ViewLastBar = 1000;
    CurBarIndex = 1000;
    RegisterSayaPrintCommands();
    pdf = folder + "/saya-print-bench.pdf";
    platform::InstallQtPrinter();
    // Needs the printer installed on the line above, and is set once for all rounds.
    platform::QtPrinter()->PrintToPdf(pdf, 600);
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void BM_SpreadPageA4LandscapePdf(benchmark::State& state) {
  // A function static is built when the benchmark first runs, not before main as a global would
  // be.
  static Setup setup;
  YesAsker asker;
  for (auto _ : state) {
    const platform::Status st = SayaChartPrint(asker, {1, 1});
    if (!st) state.SkipWithError(st.Text().c_str());
  }
  std::error_code ec;
  // With an error code file_size does not throw; if the file is missing it returns the largest
  // unsigned value, so the counter shows about 1.8e19.
  state.counters["pdf_bytes"] = double(std::filesystem::file_size(setup.pdf, ec));
}
BENCHMARK(BM_SpreadPageA4LandscapePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

VELMORA_QT_BENCHMARK_MAIN();
