// ChartDraw of the default daily layout (242 bars, price area, volume and
// the four panes of the first display preset) into a 1400 x 1000 back buffer;
// the same with every overlay of the price area on (the five-month line and
// the ratiocator reading their bars from price files); a key that pages the
// view by one bar, and a pointer move. Times are wall times (the user's
// wait), whatever threads the drawing uses.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "QtMain.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKey.h"
#include "chart/ChartPointer.h"
#include "chart/ChartLin.h"
#include "app/AppState.h"
#include "frame/StartUp.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/QtCanvas.h"
#include "store/FreeLineIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

// Bars 1..m of a random walk of the given kind.
void Walk(AshiType kind, int32_t m, uint32_t seed) {
  uint32_t x = seed;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  int32_t d = kind == AshiType::Day ? TradingDayOnOrAfter(EncodeDay(2019, 1, 7)) : EncodeDay(1940, 1, 31);
  int32_t prev = 2500;
  for (int32_t i = 1; i <= m; ++i) {
    auto& b = BarArray[i];
    b = KabukaBarRecordType{};
    b.Date = uint16_t(d);
    b.Open = std::max(50, prev + int32_t(next() % 41) - 20);
    b.Close = std::max(50, b.Open + int32_t(next() % 81) - 40);
    b.High = std::max(b.Open, b.Close) + int32_t(next() % 25);
    b.Low = std::min(b.Open, b.Close) - int32_t(next() % 25);
    b.Volume = float(50000 + next() % 400000);
    prev = b.Close;
    d = kind == AshiType::Day ? NextTradingDay(d) : AddMonths(1, d);
  }
}

// The bar array as a stock's ring in the data folder (bar i at ring position i).
void WriteRing(AshiType kind, int32_t code) {
  platform::RecordFile f(KabukaRecordSize);
  if (!f.OpenOrCreate(DataFolder + KabukaFileName(kind, code / 1000))) std::abort();
  std::vector<KabukaDiskRecordType> recs(1000);
  for (int32_t i = 1; i <= 1000; ++i) KabukaRecEncode(BarArray[i], recs[i - 1]);
  if (!f.WriteMany(2 + 1, recs.data(), 1000)) std::abort();
}

// A data folder of its own: drawing reads the stock's free lines, and the
// free-line file is made where it is missing.
struct BenchDataFolder {
  std::string folder;
  BenchDataFolder() {
    char tmpl[] = "/tmp/velmora_chartbench_XXXXXX";
    folder = mkdtemp(tmpl);
  }
  ~BenchDataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void Prepare(platform::QtCanvas& canvas) {
  static BenchDataFolder data;
  app::ResetAllState();
  SetDataFolder(data.folder);
  TeisuDefaultSet();
  CurAshi = AshiType::Day;
  PrevAshi = AshiType::Day;
  ChartKind = ChartKindType::Kabuka;
  MeigaraCount = 1;
  MeigaraList[1].Code = 7203;
  MeigaraList[1].Slot = 1;
  CurMeigaraIndex = 1;
  CurMeigaraCode = PrevMeigaraCode = 7203;
  CurMeigaraSlot = 1;
  MeigaraData.HakkoKabusu = 10000;
  Walk(AshiType::Day, 1000, 7);
  LoadedBarCount = 1000;
  ChartCanvas = &canvas;
  VisibleBarCount = 242;
  ViewLastBar = 1000;
  DisplayPresetApply();
  ChartOpen();
}

void BM_ChartDrawDaily(benchmark::State& state) {
  platform::QtCanvas canvas(1400, 1000);
  Prepare(canvas);
  for (auto _ : state) {
    ChartDraw();
    benchmark::DoNotOptimize(canvas.GetPixel(700, 500));
  }
  state.counters["panes"] = __builtin_popcount(PanelFlagsA) + __builtin_popcount(PanelFlagsB);
  ChartCanvas = nullptr;
}
BENCHMARK(BM_ChartDrawDaily)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every overlay of the price area: moving averages 1..6, channel, Bollinger
// bands with the %b / MFI pane, high/low close lines, five-month line,
// ratiocator, turn marks, volume average, three-point sign, the
// point-and-figure columns, the parabolic, safety-zone and chandelier lines.
void BM_ChartDrawDailyAllOverlays(benchmark::State& state) {
  char folder[] = "/tmp/velmora-bench-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  platform::QtCanvas canvas(1400, 1000);
  Prepare(canvas);
  SetDataFolder(folder);
  CurAshi = AshiType::Month;
  Walk(AshiType::Month, 1000, 11);
  WriteRing(AshiType::Month, 7203);
  WriteRing(AshiType::Month, 1001);  // the monthly files' header with the ring position
  CurAshi = AshiType::Day;
  Walk(AshiType::Day, 1000, 5);
  WriteRing(AshiType::Day, 1001);
  Walk(AshiType::Day, 1000, 7);
  // as the start-up makes it in every data folder
  if (!FreeLineFileCreate(nullptr)) std::abort();
  auto& t = TeisuRec;
  for (auto& f : t.OverlayFlags) f = 2 | 4 | 0x10 | 0x20 | 0x40;
  for (auto& f : t.TenSokoHanten) f = 1;
  for (auto& f : t.PanelFlagsA) f |= 0x40;
  for (auto& p : t.BollingerAuxPct) p = 20;
  t.MvaFlagsDay = 0x3F;
  t.MvaUltraShort[0] = 3;
  t.MvaUltraLong[0] = 150;
  t.Ashi[0].MvaSuper = 100;
  t.RosokuFlags |= 0x10;
  t.HighLowFlags = 3;
  t.BaiBaiLineFlags |= 0x20;
  t.BollingerFlags = 31;
  t.VolAvFlags = 7;
  t.SantenSignDisp = 1;
  t.SystemLineFlags |= 0x10 | 0x20 | 0x40;  // parabolic, safety zone, chandelier
  DisplayPreset = 0;
  DisplayPresetApply();
  ChartOpen();
  for (auto _ : state) {
    ChartDraw();
    benchmark::DoNotOptimize(canvas.GetPixel(700, 500));
  }
  ChartCanvas = nullptr;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ChartDrawDailyAllOverlays)->Unit(benchmark::kMillisecond)->UseRealTime();

// A key that only moves the view: Shift+Left and Shift+Right, one bar each,
// through the key dispatcher (the redraw and the key's status text).
void BM_ChartKeyOneBar(benchmark::State& state) {
  platform::QtCanvas canvas(1400, 1000);
  Prepare(canvas);
  ViewLastBar = 900;
  ChartOpen();
  bool back = true;
  for (auto _ : state) {
    int key = back ? platform::VK_LEFT : platform::VK_RIGHT;
    ChartKeyCommand(key, platform::ssShift);
    back = !back;
    benchmark::DoNotOptimize(canvas.GetPixel(700, 500));
  }
  ChartCanvas = nullptr;
}
BENCHMARK(BM_ChartKeyOneBar)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pointer move: the crosshair moved and the read-out line written.
void BM_ChartPointerMove(benchmark::State& state) {
  platform::QtCanvas canvas(1400, 1000);
  Prepare(canvas);
  int x = 400;
  for (auto _ : state) {
    ChartMouseMove(0, x, 300);
    x = x == 400 ? 404 : 400;
    benchmark::DoNotOptimize(canvas.GetPixel(700, 500));
  }
  ChartCanvas = nullptr;
}
BENCHMARK(BM_ChartPointerMove)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

VELMORA_QT_BENCHMARK_MAIN()
