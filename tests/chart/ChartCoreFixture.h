#pragma once
// The chart in the core tests: default settings, one stock in the list, bars
// made by the test, and a recording canvas (texts with their places) as the
// chart canvas, laid out as a 1400 x 1000 window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "RecordingCanvas.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace chart_core_test {

// Bars 1..last of trading days from 2019-01-07; price(i) gives the close,
// the open is the previous close, high and low spread by spread(i).
inline void MakeBars(int32_t last, const std::function<int32_t(int32_t)>& price,
                     const std::function<int32_t(int32_t)>& spread = [](int32_t i) { return 5 + i % 7; }) {
  for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i) BarArray[i] = KabukaBarRecordType{};
  int32_t d = TradingDayOnOrAfter(EncodeDay(2019, 1, 7));
  for (int32_t i = 1; i <= last; ++i) {
    auto& b = BarArray[i];
    b.Date = static_cast<uint16_t>(d);
    b.Close = price(i);
    b.Open = i > 1 ? price(i - 1) : b.Close;
    b.High = std::max(b.Open, b.Close) + spread(i);
    b.Low = std::max(1, std::min(b.Open, b.Close) - spread(i));
    b.Volume = static_cast<float>(100000 + (i * 7919) % 50000);
    d = NextTradingDay(d);
  }
  LoadedBarCount = 1000;
}

// Default settings in a fresh data folder; stock 7203 alone in the list and
// in hand on a daily stock chart, its bars counting as loaded.
inline void OneStockChartSetUp(const std::string& folder) {
  app::ResetAllState();
  TeisuDefaultSet();
  SetDataFolder(folder);
  CurAshi = AshiType::Day;
  PrevAshi = AshiType::Day;
  ChartKind = ChartKindType::Kabuka;
  MeigaraCount = 1;
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 7203;
  MeigaraList[1].Slot = 1;
  CurMeigaraIndex = 1;
  CurMeigaraCode = PrevMeigaraCode = 7203;
  CurMeigaraSlot = 1;
}

// A random walk that is the same every run.
inline int32_t Walk(int32_t i) {
  uint32_t x = 12345;
  int32_t p = 2000;
  for (int32_t k = 1; k <= i; ++k) {
    x = x * 1664525u + 1013904223u;
    p = std::max(100, p + static_cast<int32_t>((x >> 8) % 61) - 30);
  }
  return p;
}

class ChartCoreTest : public ::testing::Test {
 protected:
  velmora_test::TempDir dir_;
  velmora_test::RecordingCanvas canvas_{1400, 1000};

  void SetUp() override {
    OneStockChartSetUp(dir_.path());
    ChartCanvas = &canvas_;
  }
  void TearDown() override { ChartCanvas = nullptr; }

  // Lays the chart out and draws the view of `bars` bars ending at `last`.
  void Draw(int32_t bars, int32_t last = 1000) {
    DisplayPreset = 0;
    DisplayPresetApply();
    VisibleBarCount = bars;
    ViewLastBar = last;
    ChartOpen();
    ASSERT_EQ(ChartDrawDone, 1);
  }

  // The text written last that starts with `head`; y -1 when none.
  velmora_test::RecordingCanvas::Text LastText(const std::string& head) const {
    for (auto it = canvas_.texts.rbegin(); it != canvas_.texts.rend(); ++it)
      if (it->text.rfind(head, 0) == 0) return *it;
    return {-1, -1, ""};
  }
};

}  // namespace chart_core_test
