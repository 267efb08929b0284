#pragma once
// Shared set-up of the chart tests: default settings, a generated stock of
// 1,000 trading days in the bar array, a one-stock list and an offscreen
// back buffer as the chart canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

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
#include "TempDir.h"
#include "../ChartCoreFixture.h"

namespace chart_test {

// A random walk over trading days ending at bar `last`; the same every run.
inline void MakeStock(int32_t last = 1000, int32_t start = 2500, uint32_t seed = 7, AshiType kind = AshiType::Day) {
  uint32_t x = seed;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  int32_t d = kind == AshiType::Day     ? TradingDayOnOrAfter(EncodeDay(2019, 1, 7))
              : kind == AshiType::Week  ? EncodeDay(2006, 1, 6)
              : kind == AshiType::Month ? EncodeDay(1960, 1, 31)
                                        : EncodeDay(1925, 12, 30);
  int32_t prev = start;
  for (int32_t i = 1; i <= last; ++i) {
    auto& b = BarArray[i];
    b = KabukaBarRecordType{};
    b.Date = static_cast<uint16_t>(d);
    const int32_t open = std::max(50, prev + static_cast<int32_t>(next() % 41) - 20);
    const int32_t close = std::max(50, open + static_cast<int32_t>(next() % 81) - 40);
    b.Open = open;
    b.Close = close;
    b.High = std::max(open, close) + static_cast<int32_t>(next() % 25);
    b.Low = std::min(open, close) - static_cast<int32_t>(next() % 25);
    b.Volume = static_cast<float>(50000 + next() % 400000);
    prev = close;
    d = kind == AshiType::Day    ? NextTradingDay(d)
        : kind == AshiType::Week ? d + 7
                                 : AddMonths(kind == AshiType::Month ? 1 : 12, d);
  }
  LoadedBarCount = last;
}

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart_core_test::OneStockChartSetUp(dir_.path());
    MeigaraList[1].Name.Set("テスト自動車");
    MeigaraData.HakkoKabusu = 10000;  // thousands of shares
    MeigaraData.Shihonkin = 100000;
    MakeStock();
    Canvas(1400, 1000);
  }
  void TearDown() override { ChartCanvas = nullptr; }

  void Canvas(int w, int h) {
    canvas_ = std::make_unique<platform::QtCanvas>(w, h);
    ChartCanvas = canvas_.get();
  }
  // The default daily view of `bars` bars ending at the newest bar, drawn.
  void DrawDaily(int32_t bars = 242) {
    VisibleBarCount = bars;
    ViewLastBar = 1000;
    DisplayPresetApply();
    ChartOpen();
  }
  void Save(const std::string& name) {
    canvas_->Image().save(QString::fromStdString(velmora_test::OutputDir() + "/" + name));
  }
  platform::Color Pixel(int x, int y) const { return canvas_->GetPixel(x, y); }
  // Pixels of colour c in the rectangle [x1, x2) x [y1, y2).
  int Count(int x1, int y1, int x2, int y2, platform::Color c) const {
    int n = 0;
    for (int y = std::max(0, y1); y < std::min(y2, canvas_->Height()); ++y)
      for (int x = std::max(0, x1); x < std::min(x2, canvas_->Width()); ++x)
        if (canvas_->GetPixel(x, y) == c) ++n;
    return n;
  }
  // Pixels that differ from the background in the rectangle.
  int Ink(int x1, int y1, int x2, int y2) const {
    const platform::Color bg = platform::SystemColorToRgb(TeisuRec.GamenColor);
    int n = 0;
    for (int y = std::max(0, y1); y < std::min(y2, canvas_->Height()); ++y)
      for (int x = std::max(0, x1); x < std::min(x2, canvas_->Width()); ++x)
        if (canvas_->GetPixel(x, y) != bg) ++n;
    return n;
  }

  velmora_test::TempDir dir_;
  std::unique_ptr<platform::QtCanvas> canvas_;
};

}  // namespace chart_test
