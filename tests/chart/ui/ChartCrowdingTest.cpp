// What a crowded chart still has to show whole, drawn offscreen: the
// crosshair stays off the right-hand panel (and leaves nothing there when it
// goes), the panes' scale labels stand inside their bands, the labels of two
// close decision levels keep off each other's lines, and the what-if marker
// is shown only on the chart of the stock it was set on.
#include "ChartFixture.h"
#include "TextProbe.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "chart/ChartClick.h"
#include "chart/ChartPane.h"
#include "chart/ChartPlan.h"
#include "chart/ChartPointer.h"
#include "chart/ChartSystemLines.h"

namespace chart_test {
namespace {

using velmora_test::TextProbe;

// A probe that also notes each text written partly outside the clip in
// force: a text its own band or area cuts.
class ClipProbe : public TextProbe {
 public:
  struct Cut {
    std::string text;
    platform::Rect box, clip;
  };
  explicit ClipProbe(platform::Canvas& on) : TextProbe(on), on_(on) { clip_ = {0, 0, on.Width(), on.Height()}; }
  void SetClip(const platform::Rect& r) override {
    clip_ = r;
    TextProbe::SetClip(r);
  }
  void ClearClip() override {
    clip_ = {0, 0, on_.Width(), on_.Height()};
    TextProbe::ClearClip();
  }
  void TextOut(int x, int y, const std::string& utf8) override {
    const std::string shown = Trim(utf8);
    if (!shown.empty()) {
      const int lead = on_.TextWidth(utf8.substr(0, utf8.find(shown)));
      const platform::Rect box{x + lead, y, x + lead + on_.TextWidth(shown), y + on_.TextHeight(shown)};
      if (box.top < clip_.top || box.bottom > clip_.bottom || box.left < clip_.left || box.right > clip_.right)
        cuts.push_back({shown, box, clip_});
    }
    TextProbe::TextOut(x, y, utf8);
  }
  std::vector<Cut> cuts;

 private:
  static std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
  }
  platform::Canvas& on_;
  platform::Rect clip_;
};

class CrowdingTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    MeigaraList[1].Tani = 100;
    TeisuRec.ZenGamenFlags |= 2;  // the right-hand panel
  }
  // Pixels that differ between `before` and the canvas now in [x1, x2) x [y1, y2).
  int Changed(const QImage& before, int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = std::max(0, y1); y < std::min(y2, canvas_->Height()); ++y)
      for (int x = std::max(0, x1); x < std::min(x2, canvas_->Width()); ++x)
        if (before.pixel(x, y) != canvas_->Image().pixel(x, y)) ++n;
    return n;
  }
  void MarkerAt(int32_t bar) {
    SikakeMark = {};
    SikakeMark.ShikakeDay = BarArray[bar].Date;
    SikakeMark.ShikakePrice = BarArray[bar].Close * 100;
    SikakeMark.Direction = 1;
    SikakeMark.Kabusu = 100;
  }
};

// The pointer on the newest bar at the height of the panel's 「配当」 row: the
// crosshair's arms and ticks stop at the chart's right edge instead of
// striking the row; with the plan panel, which is drawn again at each move,
// the pointer's going leaves the panel's edge as it was (tick marks stayed
// there, one for each pane).
TEST_F(CrowdingTest, CrosshairStaysOffTheRightHandPanel) {
  {
    TextProbe probe(*canvas_);
    ChartCanvas = &probe;
    DrawDaily();
    const auto dividend = probe.Find("配当");
    ASSERT_FALSE(dividend.empty());
    ChartPaintReady = 1;
    const int32_t x = ChartBarToX(1000) + 1, y = (dividend[0].top + dividend[0].bottom) / 2;
    ChartMouseMove(0, x, y);
    ChartCanvas = canvas_.get();
    Save("crowding_crosshair_panel.png");
    for (const std::string& f : probe.Overprints([](const TextProbe::Box& b) { return b.left >= ChartRight; }))
      ADD_FAILURE() << f;
  }
  CrosshairErase();
  TeisuRec.SimDispFlags = 1;
  PlanPanelFlags = 1;
  MarkerAt(900);
  DrawDaily();
  ChartPaintReady = 1;
  const QImage before = canvas_->Image().copy();
  const int32_t panelLeft = ChartClientWidth() - 175;
  for (int32_t y = PriceAreaBottom - 60; y <= PriceAreaBottom + 10; y += 35) {
    ChartMouseMove(0, ChartBarToX(1000) + 1, y);
    ChartMouseMove(0, ChartBarToX(800) + 1, y);
  }
  CrosshairErase();
  Save("crowding_crosshair_plan_panel.png");
  EXPECT_EQ(Changed(before, panelLeft, 43, panelLeft + 5, canvas_->Height()), 0);
}

// Every label of the panes stands whole inside its pane's band: the top
// label of the MACD histogram showed its lower half only (the pane above
// covered the rest) and its bottom one nothing; the stochastics' bottom level
// label was cut by the frame.
TEST_F(CrowdingTest, PaneLabelsStandWholeInsideTheirBands) {
  for (const bool small : {false, true}) {
    SCOPED_TRACE(small ? "small window" : "large window");
    if (small) Canvas(1000, 640);
    ClipProbe probe(*canvas_);
    ChartCanvas = &probe;
    DrawDaily();
    ChartCanvas = canvas_.get();
    Save(small ? "crowding_pane_labels_small.png" : "crowding_pane_labels.png");
    ASSERT_TRUE(PanelFlagsA & 4) << "the histogram pane is shown";
    ASSERT_TRUE(PanelFlagsB & 2) << "the stochastics pane is shown";
    const int32_t histTop = PanelBottom[MacdHistPanel] - PanelHeight[MacdHistPanel];
    int histNumbers = 0;
    for (const TextProbe::Box& b : probe.texts) {
      std::string t = b.text;
      t.erase(std::remove(t.begin(), t.end(), ','), t.end());
      char* end = nullptr;
      std::strtod(t.c_str(), &end);
      const bool number = !t.empty() && *end == 0 && t.find('.') != std::string::npos;
      if (number && b.left < ChartLeft && b.top >= histTop && b.bottom <= PanelBottom[MacdHistPanel] + 1) ++histNumbers;
    }
    if (!small) {
      EXPECT_EQ(histNumbers, 2) << "the histogram's highest and lowest value";
    }
    const int32_t m = TeisuRec.StcasMrgn != 0 ? TeisuRec.StcasMrgn : 88;
    if (!small) {
      EXPECT_FALSE(probe.Find(std::to_string(100 - m) + "%").empty());
    }
    for (const ClipProbe::Cut& c : probe.cuts)
      if (c.box.top > PriceAreaBottom + 20 && c.box.top < ChartBottom - 2 && c.box.left < ChartRight)
        ADD_FAILURE() << "「" << c.text << "」 at " << c.box.left << "," << c.box.top << "-" << c.box.right << ","
                      << c.box.bottom << " cut by the band " << c.clip.top << "-" << c.clip.bottom;
  }
}

// Y with the two decision levels a few pixels apart: each label keeps off
// the other level's line (both were written into each other's lines), and
// neither is written over the other.
TEST_F(CrowdingTest, LabelsOfTwoCloseDecisionLevelsKeepOffEachOthersLines) {
  YamaTaniMode = 4;
  DrawDaily();
  const BarArrayType kept = BarArray;
  bool met = false;
  // Lows and highs brought near the bodies until the stop level and the
  // decided level lie a few pixels apart.
  for (double f = 0.980; f <= 0.996 && !met; f += 0.001) {
    for (int32_t i = 1; i <= 1001; ++i) {
      auto& b = BarArray[i];
      b = kept[i];
      if (b.Date == 0) continue;
      b.Low = int32_t(std::min(b.Open, b.Close) * f);
      b.High = int32_t(std::max(b.Open, b.Close) * (2 - f));
    }
    TextProbe probe(*canvas_);
    ChartCanvas = &probe;
    ChartDraw();
    ChartCanvas = canvas_.get();
    const auto stops = probe.Find("逆指値");
    const auto decided = probe.Find("決定");
    if (stops.empty() || decided.size() != 1) continue;
    const int32_t ys = PriceToY(std::atoi(stops[0].text.c_str())), yd = PriceToY(std::atoi(decided[0].text.c_str()));
    const int32_t th = canvas_->TextHeight("0");
    if (std::abs(ys - yd) < 3 || std::abs(ys - yd) > th - 2) continue;
    met = true;
    Save("crowding_close_decision_levels.png");
    std::vector<TextProbe::Box> labels = stops;
    labels.push_back(decided[0]);
    for (const TextProbe::Box& b : labels) {
      SCOPED_TRACE(b.text + " at " + std::to_string(b.left) + "," + std::to_string(b.top));
      const int32_t own = b.text.find("決定") != std::string::npos ? yd : ys, other = own == yd ? ys : yd;
      EXPECT_FALSE(b.top <= other && other < b.bottom) << "over the other level's line at " << other;
      for (const std::string& under : probe.Under(b)) ADD_FAILURE() << "over \"" << under << "\"";
    }
  }
  EXPECT_TRUE(met) << "no data put the two levels a few pixels apart";
}

// A what-if entry set on this stock's chart is kept for the session but is
// its own: another stock's chart neither draws it nor values it (1301's
// entry was valued at 1638's close); back on its stock it shows again.
TEST_F(CrowdingTest, WhatIfMarkerShowsOnItsOwnStockOnly) {
  TeisuRec.SimDispFlags = 1;
  PlanPanelFlags = 1;
  DrawDaily();
  const int32_t own = CurMeigaraCode, other = CurMeigaraCode + 1;
  SikakeMark = {};
  CrosshairPos = {ChartBarToX(900) + 1, 300};
  MouseDownX = CrosshairPos.x;
  ChartClick();
  ASSERT_GT(SikakeMark.ShikakePrice, 0);
  const platform::Color entryMark = 0xFFFF00;
  // the chart of another stock (its code; the bars stay as they are), then
  // the marker's own stock again
  for (const int32_t code : {other, own}) {
    SCOPED_TRACE(code == own ? "its own stock" : "another stock");
    CurMeigaraCode = code;
    TextProbe probe(*canvas_);
    ChartCanvas = &probe;
    ChartDraw();
    ChartPaintReady = 1;
    ChartMouseMove(0, ChartBarToX(950) + 1, 300);  // the plan follows the pointer
    ChartCanvas = canvas_.get();
    CrosshairErase();
    Save(code == own ? "crowding_whatif_own.png" : "crowding_whatif_other.png");
    EXPECT_EQ(!probe.Find("仕掛株価").empty(), code == own);
    EXPECT_EQ(!probe.Find("値洗").empty(), code == own);
    EXPECT_EQ(!probe.Find("自己資本比").empty(), code != own) << "the info panel in the plan's place";
    EXPECT_EQ(Count(ChartLeft, ChartTop, ChartRight, PriceAreaBottom, entryMark) > 0, code == own);
  }
  // A click on another stock's chart starts that stock's own entry: it adds
  // no exit to the marker of the stock it came from.
  CurMeigaraCode = other;
  const int32_t firstDay = SikakeMark.ShikakeDay;
  CrosshairPos = {ChartBarToX(960) + 1, 300};
  MouseDownX = CrosshairPos.x;
  ChartClick();
  EXPECT_EQ(SikakeMark.KessaiDay, 0);
  EXPECT_NE(SikakeMark.ShikakeDay, firstDay);
  CurMeigaraCode = own;
}

}  // namespace
}  // namespace chart_test
