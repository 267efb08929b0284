// The stored free lines drawn plainly (a line and its two end points) until
// the chart's own free-line drawing takes this place.
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartPending.h"
#include "store/FreeLineIO.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

// With DekidakaChart on, positions come from BarXTable, and indexes above 1000 are extended from
// entry 1001: index 1003 lies two bar widths to its right. Otherwise the position is linear from
// ViewFirstBar, so bars outside the view get an x beyond the chart's edges.
int32_t FreeLineBarToX(int32_t index) {
  if (TeisuRec.DekidakaChart != 0) {
    if (index <= 1000) return index >= 0 ? BarXTable[index] : BarXTable[0];
    return ChartRound(double(BarWidth) * (index - 1001) + BarXTable[1001]);
  }
  return ChartRound((index - ViewFirstBar) * double(BarWidth) + ChartLeft);
}

namespace {
// Moves an end date to the last trading day of its week or month, so that a line set on any day is
// looked up by the date of a longer bar; yearly charts use the month's day too.
int32_t ForBarKind(int32_t d) {
  if (d == 0) return 0;
  if (CurAshi == AshiType::Week) return WeekLastTradingDay(d);
  if (CurAshi == AshiType::Month || CurAshi == AshiType::Year) return MonthLastTradingDay(d);
  return d;
}
}  // namespace

void FreeLineDraw(int32_t code) {
  if (!ChartCanvas || code < 1001 || code > 9999) return;
  auto& c = *ChartCanvas;
  const platform::Color keepColour = c.PenColor();
  const int keepWidth = c.PenWidth();
  // Loading and sorting refill the shared FreeLineTable on every draw.
  FreeLineLoad(code);
  FreeLineSort(1, FreeLineMax);
  for (int32_t i = 1; i <= FreeLineMax; ++i) {
    const FreeLineRecordType& l = FreeLineTable[i];
    if (l.DrawDate == 0) continue;
    int32_t d1 = ForBarKind(l.StartDate), d2 = ForBarKind(l.EndDate);
    int32_t p1 = l.StartPrice, p2 = l.EndPrice;
    if (d1 == 0 || d2 == 0 || d1 > 50000 || d2 > 50000) continue;
    const int32_t b1 = DateToBarIndex(d1), b2 = DateToBarIndex(d2);
    // A line is left out as a whole when either end has no bar.
    if (b1 == 9999 || b2 == 9999) continue;
    c.SetPenColor(l.Color);
    c.SetPenWidth(l.Width > 0 ? l.Width : 1);
    const int32_t x1 = FreeLineBarToX(b1), y1 = PriceToY(p1), x2 = FreeLineBarToX(b2), y2 = PriceToY(p2);
    ChartLineDraw(x1, y1, x2, y2);
    c.Ellipse(x1 - 2, y1 - 2, x1 + 3, y1 + 3);
    c.Ellipse(x2 - 2, y2 - 2, x2 + 3, y2 + 3);
  }
  c.SetPenColor(keepColour);
  c.SetPenWidth(keepWidth);
}
