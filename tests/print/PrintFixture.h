#pragma once
// The chart print in the core tests: default settings, one stock of made-up
// daily bars, and a page canvas that keeps every pixel, line, box and ellipse
// drawn with its colour, at a chosen size and resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RecordingCanvas.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/PrintState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace print_test {

class PageCanvas : public velmora_test::RecordingCanvas {
 public:
  struct Line {
    int x1, y1, x2, y2;
    platform::Color colour;
    int width;
  };
  struct Box {
    int x1, y1, x2, y2;
    platform::Color pen, brush;
  };
  std::map<std::pair<int, int>, platform::Color> pixels;
  std::vector<Line> lines;
  std::vector<Box> boxes, ellipses;
  std::vector<platform::Color> textColours;  // font colour of each text, as texts

  PageCanvas(int w, int h, int ppi = 600) : RecordingCanvas(w, h), ppi_(ppi) {}
  int PixelsPerInch() const override { return ppi_; }
  void SetFontSize(int points) override {
    RecordingCanvas::SetFontSize(points);
    SetFontHeight(-points * ppi_ / 72);
  }
  void SetPixel(int x, int y, platform::Color c) override { pixels[{x, y}] = c; }
  void TextOut(int x, int y, const std::string& utf8) override {
    RecordingCanvas::TextOut(x, y, utf8);
    textColours.push_back(FontColor());
  }
  // The first text equal to `text`; nullptr when none.
  const Text* Find(const std::string& text) const {
    for (const Text& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }
  // Font colour of the first text equal to `text` (clInvalid when none).
  platform::Color ColourOf(const std::string& text) const {
    const size_t skip = textColours.size() - texts.size();  // texts cleared since
    for (size_t k = 0; k < texts.size(); ++k)
      if (texts[k].text == text) return textColours[k + skip];
    return platform::clInvalid;
  }
  // The text written right of the first text equal to `label` on its line.
  std::string ValueOf(const std::string& label) const {
    const Text* l = Find(label);
    if (!l) return "<none>";
    const Text* best = nullptr;
    for (const Text& t : texts)
      if (t.y == l->y && t.x > l->x && (!best || t.x < best->x)) best = &t;
    return best ? best->text : "<none>";
  }
  void LineTo(int x, int y) override {
    const platform::Point p = PenPos();
    lines.push_back({p.x, p.y, x, y, PenColor(), PenWidth()});
    RecordingCanvas::LineTo(x, y);
  }
  void Rectangle(int x1, int y1, int x2, int y2) override { boxes.push_back({x1, y1, x2, y2, PenColor(), BrushColor()}); }
  void Ellipse(int x1, int y1, int x2, int y2) override { ellipses.push_back({x1, y1, x2, y2, PenColor(), BrushColor()}); }

  int LinesIn(platform::Color c) const {
    return int(std::count_if(lines.begin(), lines.end(), [c](const Line& l) { return l.colour == c; }));
  }
  bool HasPixel(int x, int y) const { return pixels.count({x, y}) != 0; }

 private:
  int ppi_;
};

// Daily bars 1..last from 2019-01-07 on trading days: close(i), open the
// previous close, high and low 5 either side, volume 100,000 + i.
inline void MakeBars(int32_t last, const std::function<int32_t(int32_t)>& close) {
  for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i) BarArray[i] = KabukaBarRecordType{};
  int32_t d = TradingDayOnOrAfter(EncodeDay(2019, 1, 7));
  for (int32_t i = 1; i <= last; ++i) {
    auto& b = BarArray[i];
    b.Date = static_cast<uint16_t>(d);
    b.Close = close(i);
    b.Open = i > 1 ? close(i - 1) : b.Close;
    b.High = std::max(b.Open, b.Close) + 5;
    b.Low = std::max(1, std::min(b.Open, b.Close) - 5);
    b.Volume = float(100000 + i);
    d = NextTradingDay(d);
  }
  LoadedBarCount = 1000;
}

// Default settings in a fresh folder, one stock in hand on daily bars.
inline void StockSetUp(const std::string& folder) {
  app::ResetAllState();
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
  CurMeigaraSlot = 1;
}

class PrintTest : public ::testing::Test {
 protected:
  velmora_test::TempDir dir_;
  std::unique_ptr<PageCanvas> page_;

  void SetUp() override {
    StockSetUp(dir_.path());
    MakeBars(1000, [](int32_t i) { return 1000 + (i * 37) % 400; });
    Page(4000, 5600, 600);
  }
  void TearDown() override { PrintCanvas = nullptr; }

  // A page canvas of w x h dots as the page in hand.
  void Page(int w, int h, int ppi) {
    page_ = std::make_unique<PageCanvas>(w, h, ppi);
    PrintCanvas = page_.get();
    PageWidth = w;
    PageHeight = h;
  }
  // The page's geometry and the bars first..last, as a job sets them.
  void Range(int32_t first, int32_t last) {
    page_->SetFontSize(8);
    PrintPageGeometry(0, 100, 0, 100);
    PrintFirstBar = PrintChartStartBar = first;
    PrintLastBar = PrintEndBar = last;
    PrintBarCount = last - first + 1;
    VisibleBarCount = PrintBarCount;
    ViewFirstBar = first;
    ViewLastBar = last;
    PrintAshi = CurAshi;
  }
};

}  // namespace print_test
