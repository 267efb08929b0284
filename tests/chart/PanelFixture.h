#pragma once
// The chart drawn on a recording canvas: default settings, a generated stock
// of 1,000 trading days, a one-stock list and a data folder of its own.
#include <gtest/gtest.h>

#include <string>

#include "ChartSeries.h"
#include "RecordingCanvas.h"
#include "TempDir.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartSubject.h"
#include "app/AppState.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace chart_test {

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ChartStockSetUp(dir_.path());
    MeigaraList[1].Tani = 100;
    MeigaraList[2] = MeigaraRecordType{};
    MeigaraList[2].Code = 9999;
    MeigaraData.Code = 7203;
    MeigaraData.Name.Set("テスト自動車");
    // the chart filled for the stock, as its load of the stock's records does
    ChartSubject.Stock.FillStock(7203, MeigaraList[1].Slot);
    ChartCanvas = &canvas_;
  }
  void TearDown() override { ChartCanvas = nullptr; }

  // The daily view of `bars` bars ending at the newest bar, drawn.
  void Draw(int32_t bars = 242) {
    VisibleBarCount = bars;
    ViewLastBar = 1000;
    DisplayPresetApply();
    canvas_.texts.clear();
    ChartOpen();
  }
  // The text written at or right of x on the line y ("" when none).
  std::string TextAt(int x, int y) const {
    for (const auto& t : canvas_.texts)
      if (t.y == y && t.x >= x && t.x < x + 200) return t.text;
    return "";
  }
  // The first text that starts with `head` (empty when none), and its line.
  const velmora_test::RecordingCanvas::Text* Find(const std::string& head) const {
    for (const auto& t : canvas_.texts)
      if (t.text.rfind(head, 0) == 0) return &t;
    return nullptr;
  }
  // The text written next right of label `label` on its line.
  std::string ValueOf(const std::string& label) const {
    const auto* l = Find(label);
    if (!l) return "<no " + label + ">";
    const velmora_test::RecordingCanvas::Text* v = nullptr;
    for (const auto& t : canvas_.texts)
      if (&t != l && t.y == l->y && t.x > l->x && t.x < l->x + 200 && (!v || t.x < v->x)) v = &t;
    return v ? v->text : "";
  }

  velmora_test::TempDir dir_;
  velmora_test::RecordingCanvas canvas_{1400, 1000};
};

}  // namespace chart_test
