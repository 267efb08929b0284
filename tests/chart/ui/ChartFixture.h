#pragma once
// Shared set-up of the chart tests: default settings, a generated stock of
// 1,000 trading days in the bar array, a one-stock list and an offscreen
// back buffer as the chart canvas.
#include <QString>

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
#include "../ChartSeries.h"
#include "TempDir.h"

namespace chart_test {

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ChartStockSetUp(dir_.path());
    MeigaraData.HakkoKabusu = 10000;  // thousands of shares
    MeigaraData.Shihonkin = 100000;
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
