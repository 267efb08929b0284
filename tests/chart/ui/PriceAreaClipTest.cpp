// Price series stay in the price area: a damaged close far above the bars'
// highs draws nothing over the caption rows (neither do the panes, whose
// series follow the close), and the point-and-figure columns leave the price
// labels at the left edge readable. (The signal marks run from the chart's
// bottom to its top by design and are left off.)
#include <QImage>

#include "ChartFixture.h"
#include "chart/ChartLin.h"

namespace chart_test {
namespace {

class PriceAreaClipTest : public ChartTest {
 protected:
  // Every price-area series that the settings can switch on.
  void AllSeries() {
    auto& t = TeisuRec;
    t.GraphType = 1;
    t.ZenGamenFlags |= 2;  // info panel
    t.RosokuFlags = 1 | 0x10;  // candles and the high and low lines
    t.HighLowFlags = 3;
    t.SystemLineFlags = 16 | 32 | 64;  // parabolic, safe zone, chandelier
    t.BaiBaiLineFlags = 0xFF;
    t.VolAvFlags = 7;
    t.SantenSignDisp = 1;
    t.ZenGamenFlags |= 1;  // the panes: each keeps to its band
    VisibleBarCount = 242;
    ViewLastBar = 1000;
    DisplayPresetApply();
    OverlayFlags |= 2 | 0x10 | 0x20 | 0x40;  // bands, five-month line, averages, channel
    OverlayFlags2 |= 1;                       // marks
    QvzLineFlags = 0x3F;
    VolumeAveragePeriod = 25;
  }
  QImage DrawWithClose(int32_t close) {
    MakeStock();
    BarArray[1000].Close = close;  // the high stays: the scale does not take the close in
    ChartOpen();
    EXPECT_EQ(ChartDrawDone, 1);
    return canvas_->Image().copy();
  }
  // Pixels that differ in [x1, x2) x [y1, y2).
  static int Differ(const QImage& a, const QImage& b, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = std::max(0, y1); y < y2; ++y)
      for (int x = std::max(0, x1); x < x2; ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
  }
};

TEST_F(PriceAreaClipTest, DamagedCloseDrawsNothingAboveThePriceArea) {
  AllSeries();
  const QImage normal = DrawWithClose(BarArray[1000].Close);
  for (int32_t close : {328630, 50000000}) {
    const QImage damaged = DrawWithClose(close);
    EXPECT_EQ(Differ(normal, damaged, ChartLeft, 0, ChartRight + 1, ChartTop), 0)
        << "close " << close << " drawn into the caption rows";
    // nor into the volume bars between the price area and the panes
    EXPECT_EQ(Differ(normal, damaged, ChartLeft, PriceAreaBottom + 2, ChartRight + 1, PriceAreaBottom + 20), 0)
        << "close " << close << " drawn under the price area";
  }
  for (int32_t close : {-5000000, 1}) {
    const QImage damaged = DrawWithClose(close);
    // the date labels under the price area stay as they were
    EXPECT_EQ(Differ(normal, damaged, ChartLeft, PriceAreaBottom + 2, ChartRight + 1, PriceAreaBottom + 20), 0)
        << "close " << close << " drawn under the price area";
  }
}

TEST_F(PriceAreaClipTest, PointAndFigureLeavesThePriceLabels) {
  VisibleBarCount = 242;
  ViewLastBar = 1000;
  DisplayPresetApply();
  const QImage plain = DrawWithClose(BarArray[1000].Close);
  ASSERT_GT(ChartLinState.ScaleLabelRight, ChartLeft / 2);  // the labels are drawn, up to their ticks
  for (uint8_t pf : {4, 8}) {
    DisplayPresetApply();
    OverlayFlags |= pf;
    const QImage columns = DrawWithClose(BarArray[1000].Close);
    EXPECT_GT(Differ(plain, columns, ChartLinState.ScaleLabelRight + 1, ChartTop, ChartRight, PriceAreaBottom), 0)
        << "no columns drawn (" << int(pf) << ")";
    EXPECT_EQ(Differ(plain, columns, 0, ChartTop, ChartLinState.ScaleLabelRight + 1, PriceAreaBottom + 1), 0)
        << "columns over the price labels (" << int(pf) << ")";
  }
}

}  // namespace
}  // namespace chart_test
