// ChartDraw of the default daily layout (242 bars, price area, volume and
// the four panes of the first display preset) into a 1400 x 1000 back buffer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>

#include "QtMain.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "app/AppState.h"
#include "frame/StartUp.h"
#include "platform/ui/QtCanvas.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

void Prepare(platform::QtCanvas& canvas) {
  app::ResetAllState();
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
  uint32_t x = 7;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  int32_t d = TradingDayOnOrAfter(EncodeDay(2019, 1, 7)), prev = 2500;
  for (int32_t i = 1; i <= 1000; ++i) {
    auto& b = BarArray[i];
    b = KabukaBarRecordType{};
    b.Date = uint16_t(d);
    b.Open = std::max(50, prev + int32_t(next() % 41) - 20);
    b.Close = std::max(50, b.Open + int32_t(next() % 81) - 40);
    b.High = std::max(b.Open, b.Close) + int32_t(next() % 25);
    b.Low = std::min(b.Open, b.Close) - int32_t(next() % 25);
    b.Volume = float(50000 + next() % 400000);
    prev = b.Close;
    d = NextTradingDay(d);
  }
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
BENCHMARK(BM_ChartDrawDaily)->Unit(benchmark::kMillisecond);

}  // namespace

VELMORA_QT_BENCHMARK_MAIN()
