// Clicks and the mouse on the chart: the what-if marker and the guidance
// plan, double clicks, the inverted crosshair, the read-out line, range
// measuring, free lines drawn, moved and deleted with the mouse, and the
// crossing mode's marker.
#include <QImage>

#include "StockSubject.h"
#include "DialogsAsker.h"
#include "KeyFixture.h"
#include "ScriptedDialogs.h"
#include "chart/ChartClick.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartFreeLine.h"
#include "chart/ChartPointer.h"
#include "platform/Clock.h"
#include "store/FreeLineIO.h"
#include "store/MeigaraDataIO.h"
#include "util/TextAdm.h"

namespace chart_test {
namespace {

class Clicks : public KeyTest {
 protected:
  void SetUp() override {
    KeyTest::SetUp();
    TeisuRec.SimDispFlags = 1;
    TeisuRec.ChartToolFlags = 0;
    MeigaraData.Code = 7203;
  }
  // A click on bar i (the pointer's last place is where the click lands).
  void ClickBar(int32_t i) {
    CrosshairPos = {ChartBarToX(i) + 1, 300};
    MouseDownX = CrosshairPos.x;
    ChartClick();
  }
};

TEST_F(Clicks, EntryAtTheNextOpenOrTheClose) {
  BarArray[801].Open = 1300;
  ClickBar(800);
  EXPECT_EQ(SikakeMark.ShikakeDay, BarArray[801].Date);
  EXPECT_EQ(SikakeMark.ShikakePrice, 130000);
  EXPECT_EQ(SikakeMark.Kabusu, 300);
  EXPECT_EQ(SikakeMarkState, 1);
  ChartMarkerClear();
  BarArray[1000].Close = 4000;
  ClickBar(1000);  // the last bar shown: its close
  EXPECT_EQ(SikakeMark.ShikakeDay, BarArray[1000].Date);
  EXPECT_EQ(SikakeMark.Kabusu, 0);
  ChartMarkerClear();
  TeisuRec.SimDispFlags |= 32;  // at the clicked bar's close
  ClickBar(850);
  EXPECT_EQ(SikakeMark.ShikakePrice, BarArray[850].Close * 100);
  EXPECT_EQ(SikakeMark.ShikakeDay, BarArray[850].Date);
}

TEST_F(Clicks, BarWithoutPriceGivesNoShares) {
  BarArray[861].Open = 0;
  ClickBar(860);
  EXPECT_EQ(SikakeMark.Kabusu, 0);
  EXPECT_EQ(SikakeMark.ShikakePrice, 0);
}

TEST_F(Clicks, DirectionFromTheRsiOfTheBar) {
  IndicatorTable[801].Rsi = 50.1f;
  ClickBar(800);
  EXPECT_EQ(SikakeMark.Direction, -1);
  ChartMarkerClear();
  IndicatorTable[861].Rsi = 50.0f;
  ClickBar(860);
  EXPECT_EQ(SikakeMark.Direction, 1);
}

TEST_F(Clicks, WeeklyEntryOnTheWeeksFirstTradingDay) {
  MakeStock(1000, 2500, 7, AshiType::Week);
  CurAshi = AshiType::Week;
  PrevAshi = AshiType::Week;
  DrawDaily(150);
  ClickBar(900);
  EXPECT_EQ(SikakeMark.ShikakeDay, WeekFirstTradingDay(BarArray[901].Date));
  EXPECT_NE(SikakeMark.ShikakeDay, BarArray[901].Date);
}

TEST_F(Clicks, AddOnsAndExit) {
  ClickBar(800);  // entry on bar 801
  const int32_t entry = SikakeMark.ShikakeDay;
  ShiftHeld = 1;
  ClickBar(790);  // before the entry: nothing
  EXPECT_EQ(SikakeMark.Zougyoku[0].Day, 0);
  EXPECT_EQ(ShiftHeld, 0);
  for (int32_t i : {820, 830, 840, 850}) {
    ShiftHeld = 1;
    ClickBar(i);
  }
  EXPECT_EQ(SikakeMark.Zougyoku[0].Day, BarArray[821].Date);
  EXPECT_EQ(SikakeMark.Zougyoku[2].Day, BarArray[841].Date);  // the fourth took nothing
  EXPECT_EQ(PlanAddOnX3, ChartBarToX(840) + 1);
  EXPECT_EQ(SimRecordPending, 1);
  ClickBar(835);  // an exit before the last add-on: the trade stays open
  EXPECT_EQ(SikakeMark.KessaiDay, 0);
  EXPECT_EQ(SikakeMarkState, 2);
  ClickBar(900);
  EXPECT_EQ(SikakeMark.KessaiDay, BarArray[901].Date);
  EXPECT_EQ(SikakeMark.KessaiDay2, BarArray[901].Date);  // after the third add-on
  EXPECT_EQ(PlanExitX, ChartBarToX(900) + 1);
  ClickBar(780);  // a complete trade: the next click starts again
  EXPECT_EQ(SikakeMark.ShikakeDay, BarArray[781].Date);
  EXPECT_NE(SikakeMark.ShikakeDay, entry);
  EXPECT_EQ(SikakeMark.KessaiDay, 0);
  EXPECT_EQ(SikakeMark.Zougyoku[0].Day, 0);
}

TEST_F(Clicks, CtrlClickStoresTheGuidancePlan) {
  MeigaraList[2].Tani = 100;
  CtrlHeld = 1;
  BarArray[871].Open = 2000;
  ClickBar(870);
  EXPECT_EQ(MeigaraData.ShinanDate, BarArray[871].Date);
  EXPECT_EQ(MeigaraData.ShinanKabuka, 200000);
  EXPECT_EQ(MeigaraData.ShinanKabusu, 100);
  EXPECT_TRUE(PlanPanelFlags & 4);
  EXPECT_EQ(CtrlHeld, 0);
  EXPECT_EQ(SikakeMark.ShikakeDay, 0);  // the marker is not touched
  EXPECT_TRUE(MeigaraDataLoad(7203));
  EXPECT_EQ(MeigaraData.ShinanKabuka, 200000);  // saved
}

TEST_F(Clicks, NothingOutsideWhatIfModeOrOnBothLegs) {
  TeisuRec.SimDispFlags = 0;
  ClickBar(800);
  EXPECT_EQ(SikakeMark.ShikakeDay, 0);
  TeisuRec.SimDispFlags = 1;
  ChartKind = ChartKindType::SayaChartAB;
  ClickBar(800);
  EXPECT_EQ(SikakeMark.ShikakeDay, 0);
  ChartKind = ChartKindType::Kabuka;
  TeisuRec.ChartToolFlags = 4;  // drawing free lines
  ClickBar(800);
  EXPECT_EQ(SikakeMark.ShikakeDay, 0);
}

// ---- crosshair and read-out ---------------------------------------------------------------------

class Pointer : public KeyTest {
 protected:
  QImage Image() const { return canvas_->Image().copy(); }
};

TEST_F(Pointer, CrosshairDrawnAndErasedLeavesTheBufferAsItWas) {
  TeisuRec.ChartToolFlags = 32;  // the time axis adds its lines and ticks
  const QImage clean = Image();
  CrosshairDraw(700, 300);
  EXPECT_NE(Image(), clean);
  CrosshairDraw(705, 320);  // the first is erased as the second comes
  CrosshairErase();
  EXPECT_EQ(Image(), clean);
  // the same through pointer moves (left of the bars: no read-out)
  ChartMouseMove(0, 20, 300);
  ChartMouseMove(0, 30, 310);
  EXPECT_EQ(CrosshairPos.x, 30);
  CrosshairErase();
  EXPECT_EQ(Image(), clean);
}

// Over the bars each move writes the read-out again: moved away and back, the
// surface (the read-out and every panel text) is as it was, no text thickened
// by being written over itself.
TEST_F(Pointer, MovesOverTheBarsAndBackLeaveTheSurfaceAsItWas) {
  ChartMouseMove(0, 700, 300);
  const QImage here = Image();
  for (int i = 0; i < 5; ++i) {
    ChartMouseMove(0, 705 + 3 * i, 320);
    ChartMouseMove(0, 700, 300);
  }
  EXPECT_EQ(Image(), here);
}

TEST_F(Pointer, CrosshairFigure) {
  const auto arms = CrosshairFigureAt(500, 300);
  PointerLabelShown = 1;
  const auto label = CrosshairFigureAt(500, 300);
  EXPECT_EQ(arms.size(), label.size() + 2);  // no arms beside a price label
  EXPECT_EQ(arms[0].x1, 500);
  EXPECT_EQ(arms[0].y1, ClientBottom);
  EXPECT_EQ(arms[0].y2, 0);
  // a tick 10 % up lies where 1.1 times the price is
  const int32_t up10 = PriceStepToY(300, 0.1);
  EXPECT_NEAR(YToPriceFloat(up10), YToPriceFloat(300) * 1.1, YToPriceFloat(300) * 0.01);
}

TEST_F(Pointer, ReadOutLines) {
  auto& b = BarArray[800];
  b.Open = 1200;
  b.High = 1250;
  b.Low = 1000;
  b.Close = 1234;
  b.Volume = 1234567;
  VolumeMarkAverage = 0;
  const std::string plain = ChartReadOut(800, 100);
  EXPECT_EQ(plain.rfind("800  " + DateToYmd(b.Date) + "  ", 0), 0u) << plain;
  EXPECT_NE(plain.find("1,234  V:1,234,567"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("基準比"), std::string::npos);
  VolumeMarkAverage = 1000;
  const std::string ratio = ChartReadOut(800, 100);
  EXPECT_NE(ratio.find("基準比1.23, 20.0% "), std::string::npos) << ratio;
  b.High = 0;
  EXPECT_EQ(ChartReadOut(800, 100).find("%"), std::string::npos);
  // the live quote only when it is the next trading day's
  BarArray[1001] = BarArray[1000];
  BarArray[1001].Date = static_cast<uint16_t>(NextTradingDay(BarArray[1000].Date) + 1);
  EXPECT_EQ(ChartReadOut(1001, 100), "");
  BarArray[1001].Date = static_cast<uint16_t>(NextTradingDay(BarArray[1000].Date));
  EXPECT_NE(ChartReadOut(1001, 100), "");
  // the average band
  AverageTable[800].Average2 = 1111.25f;
  AverageTable[800].Average5 = 999;
  const std::string band = ChartReadOut(800, PriceAreaBottom - 2);
  EXPECT_NE(band.find("QVZ:  短1111.2, "), std::string::npos) << band;
  EXPECT_NE(band.find("超999.0," + Spaces(14)), std::string::npos) << band;
  EXPECT_EQ(band.find("極短"), std::string::npos);
  // a pane: RSI, with its line shown
  TeisuRec.ZenGamenFlags |= 1;
  ChartLayoutCalc(0, 100, 0, 100);
  PanelFlagsB = 0x10;
  PanelFlagsA = 0;
  PanelPercent[RsiPanel] = 30;
  LineFlagsMisc = 2;
  PanelLayoutCalc();
  IndicatorTable[800].Rsi = 61.5f;
  const int32_t y = PanelBottom[RsiPanel] - 2;
  EXPECT_NE(ChartReadOut(800, y).find("RSI:  61.50"), std::string::npos) << ChartReadOut(800, y);
}

// ---- range measuring ------------------------------------------------------------------------------

TEST_F(Pointer, DayCountMeasuresBetweenTwoClicks) {
  TeisuRec.ChartToolFlags = 16;
  const int32_t x1 = ChartBarToX(800) + 1, x2 = ChartBarToX(820) + 1;
  ChartMouseDown(platform::ssLeft, 0, x1, 300);
  EXPECT_EQ(RangeFirstPointSet, 1);
  EXPECT_EQ(RangeStartBar, 800);
  EXPECT_EQ(DragAnchor.x, x1);
  ChartMouseMove(0, x2, 320);  // the rubber line follows
  EXPECT_EQ(DragEnd.x, x2);
  ChartMouseDown(platform::ssLeft, 0, ChartRight + 150, 300);  // past bar 1000: the first point stays
  EXPECT_EQ(RangeFirstPointSet, 1);
  ChartMouseDown(platform::ssLeft, 0, x2, 320);
  EXPECT_EQ(RangeFirstPointSet, 0);
  EXPECT_EQ(DragAnchor.x, 0);
  EXPECT_EQ(DragEnd.x, 0);
}

// ---- free lines -----------------------------------------------------------------------------------

class FreeLines : public Pointer {
 protected:
  void SetUp() override {
    Pointer::SetUp();
    TeisuRec.ChartToolFlags = 1 | 4;
    TeisuRec.NiniLineColor = 0x0000FF;
    TeisuRec.NiniLineWidth = 0;
    platform::SetFixedClock(EncodeDay(2024, 6, 17));
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    Pointer::TearDown();
  }
  platform::Point At(int32_t bar, int32_t price) { return {ChartBarToX(bar) + 1, PriceToY(price)}; }
  void Drag(platform::Point a, platform::Point b) {
    ChartMouseDown(platform::ssLeft, 0, a.x, a.y);
    ChartMouseMove(0, (a.x + b.x) / 2, (a.y + b.y) / 2);
    ChartMouseMove(0, b.x, b.y);
    ChartMouseUp(platform::ssLeft, 0, b.x, b.y);
  }
  std::vector<FreeLineRecordType> Stored() {
    EXPECT_TRUE(FreeLineLoad(7203));
    std::vector<FreeLineRecordType> out;
    for (int32_t i = 1; i <= FreeLineMax; ++i)
      if (FreeLineTable[i].DrawDate != 0) out.push_back(FreeLineTable[i]);
    return out;
  }
};

TEST_F(FreeLines, DrawnWithTheMouseAndSaved) {
  const int32_t p1 = BarArray[800].Close, p2 = BarArray[900].Close;
  Drag(At(800, p1), At(900, p2));
  const auto lines = Stored();
  ASSERT_EQ(lines.size(), 1u);
  const auto& l = lines[0];
  EXPECT_EQ(l.StartDate, BarArray[900].Date);  // where the pointer was let go
  EXPECT_EQ(l.EndDate, BarArray[800].Date);
  EXPECT_NEAR(l.StartPrice, p2, p2 * 0.02);
  EXPECT_NEAR(l.EndPrice, p1, p1 * 0.02);
  EXPECT_EQ(l.DrawDate, EncodeDay(2024, 6, 17));
  EXPECT_EQ(l.Color, 0x0000FFu);
  EXPECT_EQ(l.Width, 1);  // width 0 is stored as 1
  EXPECT_EQ(FreeLineDragging, 0);
  // drawn past the newest bar, the end keeps its trading day
  Drag(At(990, p1), At(1010, p2));
  EXPECT_EQ(DateToBarIndex(Stored()[0].StartDate), 1010);
}

TEST_F(FreeLines, ClickOnAnEndDeletesAClickOnNothingMakesNothing) {
  Drag(At(800, 3000), At(900, 3100));
  ASSERT_EQ(Stored().size(), 1u);
  ChartMouseDown(platform::ssLeft, 0, At(780, 2000).x, At(780, 2000).y);  // nothing there
  ChartMouseUp(platform::ssLeft, 0, At(780, 2000).x, At(780, 2000).y);
  ASSERT_EQ(Stored().size(), 1u);
  const platform::Point end = At(900, 3100);
  ChartMouseDown(platform::ssLeft, 0, end.x, end.y);
  EXPECT_EQ(FreeLineHit, 1);
  ChartMouseUp(platform::ssLeft, 0, end.x, end.y);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(FreeLines, TheWholeLineMovesByItsMiddle) {
  Drag(At(800, 3000), At(900, 3000));
  EXPECT_TRUE(FreeLineLoad(7203));
  const auto before = FreeLineTable[1];
  const int32_t x1 = FreeLineBarToX(DateToBarIndex(before.StartDate)), x2 = FreeLineBarToX(DateToBarIndex(before.EndDate));
  const platform::Point mid{(x1 + x2) / 2, PriceToY(before.StartPrice)};
  ChartMouseDown(platform::ssLeft, 0, mid.x, mid.y);
  EXPECT_EQ(FreeLineDragKind, 1);
  const int32_t dx = ChartBarToX(850) - ChartBarToX(800);
  ChartMouseMove(0, mid.x + dx, mid.y);
  ChartMouseUp(platform::ssLeft, 0, mid.x + dx, mid.y);
  const auto lines = Stored();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(DateToBarIndex(lines[0].StartDate) - DateToBarIndex(before.StartDate), 50, 1);
  EXPECT_NEAR(DateToBarIndex(lines[0].EndDate) - DateToBarIndex(before.EndDate), 50, 1);
}

TEST_F(FreeLines, TheFiftyFirstPushesTheOldestOut) {
  for (int32_t i = 1; i <= FreeLineMax; ++i) {
    auto& l = FreeLineTable[i];
    l = FreeLineRecordType{};
    l.DrawDate = 44000 - i;  // line 1 newest
    l.StartDate = BarArray[100 + i].Date;
    l.EndDate = BarArray[110 + i].Date;
    l.StartPrice = 100;
    l.EndPrice = 200;
  }
  EXPECT_TRUE(FreeLineSave(velmora_test::StockSubject(7203)));
  Drag(At(800, 3000), At(900, 3100));
  const auto lines = Stored();
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0].DrawDate, EncodeDay(2024, 6, 17));
  EXPECT_EQ(lines[1].DrawDate, 44000 - 1);
  EXPECT_EQ(lines[49].DrawDate, 44000 - 49);  // line 50 is gone
}

TEST_F(FreeLines, DeleteThenDoubleClickClearsTheStock) {
  Drag(At(800, 3000), At(900, 3100));
  Drag(At(770, 3000), At(790, 3100));
  ASSERT_EQ(Stored().size(), 2u);
  FreeLineDeleteRequest = 1;
  ChartDblClick(velmora_test::TestAsker());
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(FreeLineDeleteRequest, 0);
}

TEST_F(FreeLines, DoubleClickOnALineDeletesThatLineOnly) {
  Drag(At(800, 3000), At(900, 3100));
  Drag(At(860, 2000), At(880, 2100));
  ASSERT_EQ(Stored().size(), 2u);
  // a double click on the end of the newer line: the first click deletes it,
  // the second deletes nothing else
  const platform::Point end = At(880, 2100);
  ChartMouseDown(platform::ssLeft, 0, end.x, end.y);
  ChartMouseUp(platform::ssLeft, 0, end.x, end.y);
  ChartDblClick(velmora_test::TestAsker());
  ChartMouseDown(platform::ssLeft, platform::ssDouble, end.x, end.y);
  ChartMouseUp(platform::ssLeft, 0, end.x, end.y);
  const auto lines = Stored();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].EndDate, BarArray[800].Date);
}

TEST_F(FreeLines, ModeCycleShowsDrawsAndHides) {
  TeisuRec.ChartToolFlags = 16;
  FreeLineModeCycle();  // shown, day-count mode off
  EXPECT_EQ(TeisuRec.ChartToolFlags, 1);
  TeisuRec.ChartToolFlags |= 4;
  SimDispFlagsSaved = 1;
  TeisuRec.SimDispFlags = 0;
  FreeLineModeCycle();  // drawing ends, what-if mode back
  EXPECT_EQ(TeisuRec.ChartToolFlags, 1);
  EXPECT_EQ(TeisuRec.SimDispFlags, 1);
  FreeLineModeCycle();  // shown and nothing else: no change
  EXPECT_EQ(TeisuRec.ChartToolFlags, 1);
  TeisuRec.ChartToolFlags = 1 | 8;
  FreeLineModeCycle();
  EXPECT_EQ(TeisuRec.ChartToolFlags, 0);
}

TEST_F(FreeLines, ShiftSemicolonDrawsWhileWhatIfRests) {
  TeisuRec.ChartToolFlags = 1;
  TeisuRec.SimDispFlags = 1 | 32;
  Press(187, platform::ssShift);
  EXPECT_EQ(TeisuRec.ChartToolFlags, 1 | 4);
  EXPECT_EQ(TeisuRec.SimDispFlags, 32);
  for (uint8_t want : {1, 2, 1}) {  // Alt: the width from 0 on, 2 back to 1
    Press(187, platform::ssAlt);
    EXPECT_EQ(TeisuRec.NiniLineWidth, want);
  }
  TeisuRec.NiniLineWidth = 0;
  Press(187, platform::ssCtrl);  // colour cycle while drawing
  EXPECT_EQ(TeisuRec.NiniLineColor, 0x008000u);
  EXPECT_EQ(TeisuRec.NiniLineWidth, 2);  // width 0 became 2 first
  Press(187, 0);  // hidden, drawing ended, what-if mode back
  EXPECT_EQ(TeisuRec.ChartToolFlags, 0);
  EXPECT_EQ(TeisuRec.SimDispFlags, 1 | 32);
}

// ---- crossing mode -------------------------------------------------------------------------------

TEST_F(Pointer, CrossingModeClickCentresTheChart) {
  WatariMode = 1;
  ChartMouseUp(platform::ssLeft, 0, ChartBarToX(850) + 1, 300);
  EXPECT_EQ(MarkerBarIndex, 850);
  EXPECT_EQ(ViewLastBar, 850 + 121);
  EXPECT_EQ(MarkerVisible, 1);
  ChartMouseUp(platform::ssLeft, 0, ChartRight + 400, 300);  // right of the last bar
  EXPECT_EQ(MarkerBarIndex, LoadedBarCount);
  EXPECT_EQ(ViewLastBar, LoadedBarCount);
  EXPECT_EQ(ViewFirstBar, LoadedBarCount - VisibleBarCount + 1);
}

}  // namespace
}  // namespace chart_test
