/*
 * Moves the visible bar range of the chart and then redraws or reloads it. A command sets one edge
 * of the range, derives the other from VisibleBarCount, and passes both through ViewRangeKeep,
 * which writes the shared ViewFirstBar and ViewLastBar. The month moves stop there and return a
 * status text, while the single-bar moves draw at once. Bar-kind and stock changes go through the
 * select and load calls instead.
 */
#include "chart/ChartViewKeys.h"

#include <algorithm>

#include "chart/ChartCal.h"
#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "app/AppState.h"
#include "frame/StartUp.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

// The upper limit is one slot past the loaded bars and at most 1001, the live quote's slot. A
// first bar below 1 restarts the range at bar 1 with a full screen of bars: last 100 with 150
// visible gives first -49, which becomes 1 to 150 if that many are loaded.
void ViewRangeKeep() {
  const int32_t upper = std::min(std::max(LoadedBarCount, 1) + 1, 1001);
  const int32_t count = VisibleBarCount > 0 ? VisibleBarCount : 150;
  if (ViewLastBar > upper) ViewLastBar = upper;
  if (ViewFirstBar < 1) {
    ViewFirstBar = 1;
    ViewLastBar = std::min(count, upper);
  }
  if (ViewLastBar < ViewFirstBar) ViewLastBar = ViewFirstBar;
}

namespace {
// 0 stands for a bar outside the array as well as for one without a date, so callers need only one
// test.
int32_t DateOfBar(int32_t i) { return i >= BarArrayFirst && i <= BarArrayLast ? BarArray[i].Date : 0; }
void FirstFromLast() { ViewFirstBar = ViewLastBar - VisibleBarCount + 1; }
void LastFromFirst() { ViewLastBar = ViewFirstBar + VisibleBarCount - 1; }
}  // namespace

void OneBarForward() {
  // The last bar is capped before the first is derived from it, so at the end of the data the view
  // stops without getting narrower.
  ViewLastBar = std::min(ViewLastBar + 1, LoadedBarCount);
  FirstFromLast();
  ViewRangeKeep();
  ChartDraw();
  ChartStatusText(50, 30, "１足進行       ");
}

void OneBarBack() {
  ViewFirstBar = std::max(ViewFirstBar - 1, 1);
  LastFromFirst();
  ViewRangeKeep();
  ChartDraw();
  ChartStatusText(50, 30, "１足遡行          ");
}

std::string MonthsForward(int32_t months) {
  const int32_t from = DateOfBar(ViewLastBar);
  if (from != 0) {
    // A date without a bar comes back as 9999, which the minimum turns into the last loaded bar.
    ViewLastBar = std::min(DateToBarIndex(AddMonths(months, from)), LoadedBarCount);
    FirstFromLast();
    ViewRangeKeep();
  }
  return months == 6 ? "半年進行" : "１年進行";
}

std::string MonthsBack(int32_t months) {
  const int32_t from = DateOfBar(ViewFirstBar);
  const int32_t i = from != 0 ? DateToBarIndex(AddMonths(-months, from)) : 9999;
  // a date in a gap of the data maps to no bar: the view stays
  if (i != 9999) {
    if (months == 6) {
      // The half-year step moves on past undated bars so that the view starts on a dated one; the
      // year step takes the index as it is, raised to at least 1.
      int32_t k = std::max(i, 1);
      while (k < LoadedBarCount && DateOfBar(k) == 0) ++k;
      ViewFirstBar = k;
    } else {
      ViewFirstBar = i <= 0 ? 1 : i;
    }
    LastFromFirst();
    ViewRangeKeep();
  }
  return months == 6 ? "半年遡行" : "１年遡行";
}

// The daily rungs are 126, 242, 487 and 733, the weekly ones 53, 105, 157 and 261. A count between
// rungs goes to the nearest rung in the chosen direction: 300 daily bars become 487 with more and
// 242 with fewer. The end rungs map to themselves.
int32_t BarsPerScreenLadder(int32_t n, bool more) {
  if (CurAshi == AshiType::Day) {
    if (more) return n <= 125 ? 126 : n <= 241 ? 242 : n <= 486 ? 487 : 733;
    return n > 733 ? 733 : n >= 488 ? 487 : n >= 243 ? 242 : 126;
  }
  if (CurAshi == AshiType::Week) {
    if (more) return n <= 52 ? 53 : n <= 104 ? 105 : n <= 156 ? 157 : 261;
    return n >= 262 ? 261 : n >= 158 ? 157 : n >= 106 ? 105 : 53;
  }
  return n;
}

namespace {
void BarsPerScreenStep(bool more) {
  if (CurAshi == AshiType::Day || CurAshi == AshiType::Week) {
    VisibleBarCount = BarsPerScreenLadder(VisibleBarCount, more);
    (CurAshi == AshiType::Day ? TeisuRec.DayAsiCount : TeisuRec.WeekAsiCount) = VisibleBarCount;
  }
  // The last bar stays in place and the first one moves, unless that would put it before bar 1.
  FirstFromLast();
  ViewRangeKeep();
  if (IsSayaLegKind(ChartKind)) callsite::SayaChartReload();
  else ChartOpen();
}
}  // namespace

void BarsPerScreenMore() { BarsPerScreenStep(true); }
void BarsPerScreenFewer() { BarsPerScreenStep(false); }

void LiveQuoteToggle() {
  if (CurrentQuoteMode != 0) {
    CurrentQuoteMode = 0;
    // The live slot is about to be emptied, so a view ending on it steps back to 1000.
    if (ViewLastBar == 1001) ViewLastBar = 1000;
    auto& q = BarArray[1001];
    q.Date = 0;
    q.Open = q.High = q.Low = q.Close = 0;
  } else {
    ViewLastBar = QuoteModeCheck(platform::CommandAsker()) ? 1001 : 1000;
  }
  FirstFromLast();
  ViewRangeKeep();
  if (SayaChartOrigin == 1) callsite::SayaChartDraw();
  else ChartDraw();
}

void AshiCycle() {
  switch (CurAshi) {
    case AshiType::Year:
      // The log multiplier in force is stored under the bar kind being left, before the switch to
      // the next kind.
      YearLogMultiplier = AshiLogMultiplier;
      TukiashiSelect();
      break;
    case AshiType::Month:
      MonthLogMultiplier = AshiLogMultiplier;
      ShuashiSelect();
      break;
    case AshiType::Week:
      WeekLogMultiplier = AshiLogMultiplier;
      HiashiSelect();
      break;
    case AshiType::Day:
      DayLogMultiplier = AshiLogMultiplier;
      NenashiSelect();
      break;
  }
}

void StandbyJump() {
  if (CurMeigaraIndex == 1) {
    // If no stock carries the flag the index stays at 1, and the stock is loaded again all the
    // same.
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      if (MeigaraList[i].Flags59 & 1) {
        CurMeigaraIndex = i;
        break;
      }
    }
  } else {
    CurMeigaraIndex = 1;
  }
  platform::ReportStatus(platform::CommandAsker(), ChartMeigaraLoad());
}
