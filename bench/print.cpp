// The chart print of the newest 1,000 daily bars on four sheets (横4枚), with
// the six moving-average lines, the Bollinger band with its %b/MFI panel and
// point-and-figure, on A3 landscape at 600 dpi, written as a PDF file.
// Target: under 3 s for the whole document.
// And one page with every panel and overlay on, the same 1,000 bars, A3
// landscape at 600 dpi, as PDF. Target: under 2 s.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "QtMain.h"
#include "app/AppState.h"
#include "app/PrintState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/QtPrinter.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

// Fills BarArray[1..m] with a random walk on successive trading days. The same seed gives the same
// bars, so runs print the same chart and their times can be compared.
void Walk(int32_t m, uint32_t seed) {
  uint32_t x = seed;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so the lowest eight are dropped
    // before the callers take remainders.
    return x >> 8;
  };
  int32_t d = TradingDayOnOrAfter(EncodeDay(2019, 1, 7));
  int32_t prev = 2500;
  for (int32_t i = 1; i <= m; ++i) {
    auto& b = BarArray[i];
    b = KabukaBarRecordType{};
    b.Date = uint16_t(d);
    // The cast to signed comes before the subtraction, so the step runs from -20 to 20 instead of
    // wrapping. With prev = 2500 and a remainder of 5 the bar opens at 2485; the floor is 50.
    b.Open = std::max(50, prev + int32_t(next() % 41) - 20);
    b.Close = std::max(50, b.Open + int32_t(next() % 81) - 40);
    b.High = std::max(b.Open, b.Close) + int32_t(next() % 25);
    // Open and close are at least 50 and at most 24 is taken off, so the low never falls under 26.
    b.Low = std::min(b.Open, b.Close) - int32_t(next() % 25);
    b.Volume = float(50000 + next() % 400000);
    prev = b.Close;
    d = NextTradingDay(d);
  }
  LoadedBarCount = m;
}

// Owns a temporary folder and puts the global chart state in place for one stock with 1,000 bars.
// Each benchmark holds its own static instance, so the second one's constructor resets what the
// first left behind.
struct Setup {
  std::string folder, pdf;
  Setup() {
    char tmpl[] = "/tmp/velmora_bench_print_XXXXXX";
    folder = mkdtemp(tmpl);
    app::ResetAllState();
    // Reset and defaults come before the assignments below, so that those have the last word.
    TeisuDefaultSet();
    SetDataFolder(folder);
    CurAshi = AshiType::Day;
    ChartKind = ChartKindType::Kabuka;
    MeigaraCount = 1;
    MeigaraList[1] = MeigaraRecordType{};
    MeigaraList[1].Code = 7203;
    MeigaraList[1].Slot = 1;
    CurMeigaraIndex = 1;
    CurMeigaraCode = 7203;
    Walk(1000, 11);
    VisibleBarCount = 1000;
    ViewFirstBar = 1;
    ViewLastBar = 1000;
    TeisuRec.ZenGamenFlags = 1;
    TeisuRec.BollingerFlags = 1 | 4 | 8;
    OverlayFlags = 2 | 4 | 0x20;
    QvzLineFlags = 0x3F;
    PanelFlagsB |= 0x40;
    // Raised for this one calculation, which needs the bars and flags set above, and lowered again
    // before any printing.
    CalcWholeRange = 1;
    QvzLinesCalc();
    CalcWholeRange = 0;
    pdf = folder + "/print-bench.pdf";
    platform::InstallQtPrinter();
    platform::QtPrinter()->PrintToPdf(pdf, 600);
    PrintPaperSet(PrintPaperButton::A3Land);
  }
  // The error_code form is used because an exception leaving a destructor would end the process.
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void BM_PrintFourSheetsA3Pdf(benchmark::State& state) {
  static Setup setup;
  for (auto _ : state) {
    // Armed inside the loop, so a pass does not rely on what the previous print left set.
    MultiSheetArm(4);
    platform::DialogAsker ask;
    const platform::Status st = GamenInsatuRun(ask);
    if (!st) state.SkipWithError(st.Text().c_str());
  }
  std::error_code ec;
  // Each pass writes to the same path, so this is the size of the last document.
  state.counters["pdf_bytes"] = double(std::filesystem::file_size(setup.pdf, ec));
}
BENCHMARK(BM_PrintFourSheetsA3Pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintEverySwitchA3Pdf(benchmark::State& state) {
  // Constructed before the assignments below, which then override the flags it sets.
  static Setup setup;
  // every panel and overlay
  TeisuRec.ZenGamenFlags = 1 | 2;
  TeisuRec.HitomeKinko = 0;
  TeisuRec.SantenSignDisp = 1;
  TeisuRec.Day5QvzFlags = 1 | 4 | 8 | 16 | 32;
  TeisuRec.SystemLineFlags = 0x10 | 0x20 | 0x40 | 4;
  TeisuRec.StopLossFlags = 0x7F;
  TeisuRec.BaiBaiLineFlags = 1 | 4 | 8 | 0x10;
  TeisuRec.RosokuFlags |= 0x10;
  TeisuRec.HighLowFlags = 3;
  TeisuRec.VolAvFlags = 7;
  TeisuRec.VolAvPeriod[0] = 25;
  TeisuRec.DmiFlags = 15;
  PanelFlagsA = 0xFF;
  PanelFlagsB = 0xFF;
  OverlayFlags = 2 | 4 | 0x10 | 0x20 | 0x40;
  QvzLineFlags = 0x3F;
  LineFlagsMisc = 1 | 4 | 8;
  RciLineFlags = 15;
  DeviationLineFlags = 0x1E;
  StochLineFlags = 0x3F;
  // Panels count from 1, and each gets the same share.
  for (int k = 1; k <= ChartPanelCount; ++k) PanelPercent[k] = 5;
  VisibleBarCount = 1000;
  ViewFirstBar = 1;
  ViewLastBar = 1000;
  for (auto _ : state) {
    platform::DialogAsker ask;
    const platform::Status st = PrintChartPageJob(ask, true);
    if (!st) state.SkipWithError(st.Text().c_str());
  }
  std::error_code ec;
  state.counters["pdf_bytes"] = double(std::filesystem::file_size(setup.pdf, ec));
}
// A fixed count of three keeps the library from searching for one with these long passes.
BENCHMARK(BM_PrintEverySwitchA3Pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

VELMORA_QT_BENCHMARK_MAIN();
