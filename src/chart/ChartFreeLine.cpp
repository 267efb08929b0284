/*
 * Draws a stock's stored free lines on the current chart canvas and, when switched on, their
 * continuation past the newest bars. A draw that finds the lines file reloads the table from it,
 * turns both end dates into bar indexes for the current bar kind, and those into screen points.
 * The chart's scale, view and bar table must be set up beforehand, since the coordinates come from
 * them. Pen colour and width are borrowed and put back at the end.
 */
#include "chart/ChartFreeLine.h"

#include <exception>
#include <string>
#include <utility>

#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartSubject.h"
#include "app/AppState.h"
#include "platform/Files.h"
#include "store/FreeLineIO.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

// With volume spacing, indexes up to 1000 come from BarXTable, negative ones taking entry 0.
// Beyond that the position grows evenly from entry 1001, so index 1003 lies two bar widths to its
// right.
int32_t FreeLineBarToX(int32_t index) {
  if (TeisuRec.DekidakaChart != 0) {
    if (index <= 1000) return index >= 0 ? BarXTable[index] : BarXTable[0];
    return ChartRound(double(BarWidth) * (index - 1001) + BarXTable[1001]);
  }
  return ChartRound((index - ViewFirstBar) * double(BarWidth) + ChartLeft);
}

// Works in 64 bits so the product cannot overflow, and the division drops the fraction. Bars 991
// (500) and 1001 (530) give 500 + 11 * 30 / 10 = 533 at bar 1002. Two points on one bar have no
// slope, so pQ is returned.
int32_t FreeLineProjection(int32_t iQ, int32_t pQ, int32_t iP, int32_t pP, int32_t k) {
  const int64_t d = int64_t(iP) - iQ;
  if (d == 0) return pQ;
  return int32_t(int64_t(k - iQ) * (int64_t(pP) - pQ) / d + pQ);
}

namespace {

// A date on the bar kind's period end; 0 when it has none (no calendar date).
int32_t ForBarKind(int32_t d) {
  if (CurAshi == AshiType::Day) return d;
  static const int32_t first = EncodeDay(1, 1, 1), last = EncodeDay(9999, 12, 31);
  // Day numbers outside the years 1 to 9999 are stopped here, before the week and month functions
  // see them.
  if (d < first || d > last) return 0;
  if (CurAshi == AshiType::Week) return WeekLastTradingDay(d);
  return MonthLastTradingDay(d);
}

void Circle(int32_t x, int32_t y) { ChartCanvas->Ellipse(x - 2, y - 2, x + 2, y + 2); }

void ProjectionsDraw(int32_t iQ, int32_t pQ, int32_t iP, int32_t pP) {
  auto& c = *ChartCanvas;
  // The iQ terms cancel: this asks whether the later point lies past bar 1000.
  if (!(iP - iQ > 1000 - iQ)) return;
  const int32_t p1 = FreeLineProjection(iQ, pQ, iP, pP, 1001), p2 = FreeLineProjection(iQ, pQ, iP, pP, 1002);
  const platform::Color colour = p2 < p1 ? platform::clRed : platform::clBlue;
  c.SetPenColor(colour);
  c.SetFontColor(colour);
  const int32_t y1 = PriceToY(p1), y2 = PriceToY(p2);
  ChartLineDraw(FreeLineBarToX(1000), y1, FreeLineBarToX(1001), y1);
  ChartTextOut(FreeLineBarToX(1001) + 2, y1 - 6, std::to_string(p1));
  ChartLineDraw(FreeLineBarToX(1002), y2, FreeLineBarToX(1003), y2);
  ChartTextOut(FreeLineBarToX(1003) + 2, y2 - 6, std::to_string(p2));
  c.SetFontColor(TeisuRec.MojiColor);
}

}  // namespace

void FreeLineDraw(int32_t code) {
  if (ChartCanvas == nullptr || code < 1001 || code > 9999) return;
  // no lines file yet: nothing to draw, and a paint creates no file; one that
  // cannot be looked at is drawn as a failure, as one that cannot be read
  const platform::Result<platform::FileLook> file = platform::LookAt(FreeLinePath());
  if (file && !file.Value().IsFile()) return;
  auto& c = *ChartCanvas;
  const platform::Color keptColour = c.PenColor();
  const int keptWidth = c.PenWidth();
  // The lambda gathers every early exit into one status, so the pen is restored below whichever
  // step fails.
  const platform::Status st = [&]() -> platform::Status {
    if (!file) return file.status();
    FreeLineClear(0, FreeLineMax);
    if (platform::Status s = FreeLineLoad(code); !s) return s;
    FreeLineSort(1, FreeLineMax);
    bool deleted = false;
    for (int32_t i = 1; i <= FreeLineMax; ++i) {
      FreeLineRecordType& l = FreeLineTable[i];
      if (l.DrawDate == 0) continue;
      c.SetPenColor(l.Color);
      c.SetPenWidth(l.Width);
      int32_t d1 = ForBarKind(l.StartDate), d2 = ForBarKind(l.EndDate);
      if (CurAshi != AshiType::Day && (d1 == 0 || d2 == 0)) {
        // A zero DrawDate marks the record as empty for the check above. The table is saved once,
        // after the loop.
        l.DrawDate = l.StartDate = l.EndDate = 0;
        deleted = true;
        continue;
      }
      if (d1 == 0 || d2 == 0) continue;
      int32_t pP = l.EndPrice, pQ = l.StartPrice;
      if (d1 > d2) {
        std::swap(d1, d2);
        // The prices must follow their dates, or the line would slope the wrong way.
        std::swap(pP, pQ);
      }
      // d2 (with pP) is the later point P, d1 the earlier Q
      if (d2 > 50000) continue;
      const int32_t iP = DateToBarIndex(d2);
      // 9999 means no bar for the date; the line is skipped on this draw but stays stored.
      if (iP == 9999) continue;
      const int32_t xP = FreeLineBarToX(iP), yP = PriceToY(pP);
      if (d1 > 50000) continue;
      const int32_t iQ = DateToBarIndex(d1);
      if (iQ == 9999) continue;
      const int32_t xQ = FreeLineBarToX(iQ), yQ = PriceToY(pQ);
      ChartLineDraw(xP, yP, xQ, yQ);
      Circle(xQ, yQ);
      // A later point beyond bar 1000 gets a red circle, as does the midpoint; the earlier point
      // keeps the line's colour.
      if (xP > ChartBarToX(1000)) c.SetPenColor(platform::clRed);
      Circle(xP, yP);
      Circle((xP + xQ) / 2, (yP + yQ) / 2);
      c.SetPenColor(platform::clBlack);
      if (TeisuRec.ChartToolFlags & 2) ChartTextOut(xQ - 10, yQ - 5, std::to_string(i));
      if ((TeisuRec.ChartToolFlags & 8) && iP > LoadedBarCount) ProjectionsDraw(iQ, pQ, iP, pP);
    }
    return deleted ? FreeLineSave(ChartStock()) : platform::Status();
  }();
  if (!st) {
    c.SetFontColor(platform::clRed);
    ChartTextOut(ChartLeft + 5, ChartTop + 30, st.Text());
  }
  c.SetPenColor(keptColour);
  c.SetPenWidth(keptWidth);
}
