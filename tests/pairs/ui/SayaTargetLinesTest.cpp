// Target and stop levels of an open position drawn on an offscreen canvas and
// probed at the y their levels map to; the date text of a stamped position
// number.
#include <gtest/gtest.h>

#include <memory>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaPanels.h"
#include "platform/ui/QtCanvas.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "TempDir.h"

namespace {

class SayaTargetLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    TeisuDefaultSet();
    canvas_ = std::make_unique<platform::QtCanvas>(1300, 800);
    ChartCanvas = canvas_.get();
    SayaListCount = 1;
    CurSayaIndex = 1;
    SayaListTable[1].PairCode = 13011338;
  }
  void TearDown() override { ChartCanvas = nullptr; }
  std::unique_ptr<platform::QtCanvas> canvas_;
};

TEST_F(SayaTargetLinesTest, RisingAimLevelsAtTheirY) {
  // entry: leg A 2,050 yen, leg B 1,950 yen, 100 shares each, one unit:
  // amounts 205,000 and 195,000 yen, entry spread 1,000, w 20,000
  SayaTaniKabusuA = SayaTaniKabusuB = 100;
  SayaUnitA = SayaUnitB = 1;
  SayaShikakeKabukaA = 205000;
  SayaShikakeKabukaB = 195000;
  SayaShikakeGakuSet();
  SayaTeisu.MokuhyoRatio = 10;
  SayaTeisu.SongiriRatio = 5;
  const SayaEntryFigures f = SayaEntryFiguresOf(1);
  EXPECT_EQ(1000, f.entrySpread);
  EXPECT_EQ(20000, f.average);
  EXPECT_EQ(2000, f.targetStep);
  EXPECT_EQ(1000, f.stopStep);
  EXPECT_EQ(3000, f.targetSpread);
  EXPECT_EQ(0, f.stopSpread);

  // a difference scale from -3,000 to 7,000 over the spread pane
  VisibleBarCount = 100;
  ViewFirstBar = 901;
  ViewLastBar = 1000;
  SayaTeisu.DispFlags = 0;
  SayaTeisu.RciFlags = 0x66;  // no panes
  SayaTouhiMode = 0;
  SayaPaneLayout(1300, 800);
  SayaMin = -3000;
  SayaMax = 7000;
  SayaScaleSet();
  const int32_t x1 = SayaBarToX(920), x2 = SayaBarToX(980), mid = (x1 + x2) / 2;
  TeisuRec.SayaChartFlags = 1;
  SayaTargetLines(x1, x2, f.entrySpread, f.stopStep, f.targetStep, 1);
  canvas_->Image().save(QString::fromStdString(velmora_test::OutputDir() + "/saya-target-lines.png"));
  const struct {
    int64_t level;
    platform::Color colour;
  } probes[] = {{3000, platform::clRed}, {5000, platform::clRed}, {0, platform::clBlue},
                {-1000, platform::clBlue}, {1000, platform::clAqua}};
  for (const auto& p : probes) {
    const int32_t y = SayaValueToY(p.level * 0.01);
    EXPECT_EQ(p.colour, canvas_->GetPixel(mid, y)) << p.level << " at y " << y;
    EXPECT_NE(p.colour, canvas_->GetPixel(mid, y - 3)) << p.level;
    EXPECT_NE(p.colour, canvas_->GetPixel(x2 + 5, y)) << p.level << ": the line ends at the exit x";
  }
  // a falling aim mirrors the levels
  canvas_ = std::make_unique<platform::QtCanvas>(1300, 800);
  ChartCanvas = canvas_.get();
  SayaTargetLines(x1, x2, f.entrySpread, f.stopStep, f.targetStep, -1);
  EXPECT_EQ(platform::clRed, canvas_->GetPixel(mid, SayaValueToY(-1000 * 0.01)));
  EXPECT_EQ(platform::clBlue, canvas_->GetPixel(mid, SayaValueToY(2000 * 0.01)));
  EXPECT_EQ(platform::clBlue, canvas_->GetPixel(mid, SayaValueToY(3000 * 0.01)));
}

TEST_F(SayaTargetLinesTest, PositionNumberText) {
  EXPECT_EQ("24-005", SayaTamaNoText(24005));
  EXPECT_EQ("24-150", SayaTamaNoText(24150));
  EXPECT_EQ("3-007", SayaTamaNoText(3007));
  // a date stamp shows as its date, never as "20240-510"
  EXPECT_EQ(DateToYmd(EncodeDay(2024, 5, 10)), SayaTamaNoText(20240510));
  EXPECT_EQ("24/5/10", SayaTamaNoText(20240510));
}

}  // namespace
