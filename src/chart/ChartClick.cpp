/*
 * Turns mouse clicks on the chart into a simulated position or a guidance plan, and double clicks
 * into free-line deletion or bar-count labels. ChartClick picks the bar, price and date,
 * SikakeMarkClick stores them according to the Ctrl and Shift state, and the chart is then
 * redrawn. CrosshairPos, MouseDownX and the held-key flags are shared state that must be current
 * before a click is handled.
 */
#include "chart/ChartClick.h"
#include "platform/Asker.h"

#include <algorithm>
#include <string>

#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKey.h"
#include "chart/ChartLin.h"
#include "chart/ChartPlan.h"
#include "chart/ChartPointer.h"
#include "chart/ChartShown.h"
#include "chart/ChartSubject.h"
#include "app/AppState.h"
#include "store/FreeLineIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

int32_t SikakeDirection(int32_t index) {
  // An index outside the indicator table falls back to 1, a buy; an Rsi of exactly 50 is a buy
  // too.
  if (index < 0 || index > IndicatorLastRow) return 1;
  return IndicatorTable[index].Rsi > 50 ? -1 : 1;
}

int32_t SikakeShares(int32_t price) {
  // a bar without a price gives no shares
  if (price <= 0) return 0;
  // Rounds down to whole hundreds of shares within a 390000 budget: a price of 1500 gives 260,
  // then 2 hundreds, so 200; any price above 3900 gives 0.
  return ChartTrunc(ChartTrunc(390000.0 / price) * 0.01) * 100;
}

void SikakeMarkClick(int32_t index, int32_t price, int32_t date) {
  if (TeisuRec.ChartToolFlags & 4) return;
  auto& m = SikakeMark;
  if (CtrlHeld == 1) {
    // the guidance plan of the stock
    PlanAddOnX1 = 0;
    auto& d = MeigaraData;
    if (index > ViewLastBar) {
      d.ShinanDate = 0;
      d.ShinanKabuka = 0;
      d.ShinanBaibai = 0;
      d.ShinanKabusu = 0;
    } else {
      d.ShinanDate = static_cast<uint16_t>(date);
      d.ShinanKabuka = price * 100;
      d.ShinanBaibai = SikakeDirection(index);
      const MeigaraRecordType* entry = MeigaraEntryOf(ChartStock());
      // The stock's own planned share count wins, then the list entry's Tani, and 0 when the stock
      // has no entry.
      d.ShinanKabusu = d.Shikake1Kabusu != 0 ? d.Shikake1Kabusu : entry ? entry->Tani : 0;
    }
    // Codes below 1001 skip the save but still go on to set the panel flag.
    if (ChartStockCode() >= 1001 && !platform::ReportStatus(platform::CommandAsker(), MeigaraDataSave(ChartStock())))
      return;
    PlanPanelFlags |= 4;
    CtrlHeld = 0;
    return;
  }
  // A marker set on another stock is no position of this one: no add-on or
  // exit of it is taken here, and a click here starts this stock's own.
  const bool otherStock = m.ShikakeDay != 0 && !SikakeMarkOfShownStock();
  if (ShiftHeld == 1) {
    // an add-on, while an entry is open
    if (m.ShikakeDay != 0 && m.KessaiDay == 0 && !otherStock) {
      // Walks the filled add-ons to the first empty slot, which takes the click only if it is
      // later than the step before. With an entry on day 100 and one add-on on day 110, day 105 is
      // ignored and day 112 becomes the second add-on. The break keeps one click from filling
      // several slots.
      int32_t before = m.ShikakeDay;
      int32_t* const xs[3] = {&PlanAddOnX1, &PlanAddOnX2, &PlanAddOnX3};
      for (int k = 0; k < 3; ++k) {
        auto& step = m.Zougyoku[k];
        if (step.Day != 0) {
          before = step.Day;
          continue;
        }
        if (date > before) {
          step.Day = date;
          step.Price = price * 100;
          *xs[k] = MouseDownX;
          SimRecordPending = 1;
        }
        break;
      }
    }
    ShiftHeld = 0;
    return;
  }
  if (index >= BarArrayFirst && index <= BarArrayLast) SayaMarkerDate = BarArray[index].Date;
  // Emptying the other stock's days makes the code below treat this click as a first entry.
  if (otherStock) m.ShikakeDay = m.ShikakePrice = m.KessaiDay = m.KessaiPrice = 0;
  // A position already closed is cleared, and the same click then opens the next one.
  if (m.KessaiDay != 0) {
    if (m.ShikakeDay != 0) {
      m.ShikakeDay = 0;
      m.ShikakePrice = 0;
    }
    m.KessaiDay = 0;
    m.KessaiPrice = 0;
  }
  if (m.ShikakeDay == 0) {
    SikakeMarkCode = ChartShownCode();  // the position is in the stock it was set on
    m.ShikakeDay = date;
    m.ShikakePrice = price * 100;
    m.Kabusu = SikakeShares(price);
    m.KessaiDay = 0;
    m.KessaiPrice = 0;
    m.Direction = SikakeDirection(index);
    // Old add-on days must go, or they would count as the latest step when the exit date is
    // checked.
    for (auto& step : m.Zougyoku) step = {};
    m.KessaiDay2 = 0;
    m.NearaiPrice = 0;
    PlanExitX = PlanAddOnX1 = PlanAddOnX2 = PlanAddOnX3 = PlanAddOnXCur = 0;
    SikakeMarkState = 1;
    return;
  }
  // Add-ons are stored in rising date order, so the last filled one is the newest step, and an
  // exit must fall strictly after it.
  int32_t last = m.ShikakeDay;
  for (const auto& step : m.Zougyoku)
    if (step.Day != 0) last = step.Day;
  if (date > last) {
    m.KessaiDay = date;
    m.KessaiPrice = price * 100;
    PlanExitX = MouseDownX;
    SimRecordPending = 1;
    if (m.Zougyoku[2].Day != 0) m.KessaiDay2 = date;
  }
  SikakeMarkState = 2;
}

void ChartClick() {
  if (ChartKind == ChartKindType::SayaChartAB || !(TeisuRec.SimDispFlags & 1)) return;
  int32_t i = ChartXToBar(CrosshairPos.x);
  if (ChartWindowLink.MoveCursor) ChartWindowLink.MoveCursor(CrosshairPos.x, CrosshairPos.y);
  int32_t price = 0, date = 0;
  if (TeisuRec.SimDispFlags & 32) {
    // at the clicked bar's close
    if (i > ViewLastBar) i = ViewLastBar;
    i = std::clamp(i, 1, 1001);
    price = BarArray[i].Close;
    date = BarArray[i].Date;
  } else {
    // at the next bar's open
    if (i >= ViewLastBar) {
      // The last visible bar has no following bar in view, so its own close is used. With
      // ViewLastBar at 1000, a click on bar 998 takes the open of 999, and one on 1000 takes the
      // close of 1000.
      i = std::clamp(ViewLastBar, 1, 1001);
      price = BarArray[i].Close;
    } else {
      i = std::clamp(i + 1, 1, 1001);
      price = BarArray[i].Open;
    }
    date = BarArray[i].Date;
    // A weekly bar stands for several days, so the date moves to the first trading day of its
    // week; an undated bar is left at 0.
    if (CurAshi == AshiType::Week && date != 0) {
      date = WeekFirstTradingDay(date);
      while (!IsTradingDay(date)) ++date;
    }
  }
  // This is the bar whose price was taken, which can be the one after the clicked bar.
  MarkerBarIndex = i;
  SikakeMarkClick(i, price, date);
  if (!(TeisuRec.ChartToolFlags & 16)) ChartDraw();
}

void ChartDblClick(platform::Asker& ask) {
  if (ChartWindowLink.MoveCursor) ChartWindowLink.MoveCursor(CrosshairPos.x, CrosshairPos.y);
  MarkerBarIndex = ChartXToBar(CrosshairPos.x);
  if (TeisuRec.ChartToolFlags & 4) {
    // A pending delete request takes precedence over the selected line and clears the whole table.
    if (FreeLineDeleteRequest == 1) {
      FreeLineClear(1, FreeLineMax);
      platform::ReportStatus(ask, FreeLineSave(ChartStock()));
      FreeLineDeleteRequest = 0;
      ChartDraw();
      FreeLineEditBusy = 0;
    } else if (FreeLineSelected >= 1 && FreeLineSelected <= FreeLineMax &&
               FreeLineTable[FreeLineSelected].DrawDate != 0) {
      FreeLineEditBusy = 1;
      // A DrawDate of 0 marks a slot as empty; the table is sorted before saving so the file gets
      // the new order.
      FreeLineTable[FreeLineSelected].DrawDate = 0;
      FreeLineSort(1, FreeLineMax);
      platform::ReportStatus(ask, FreeLineSave(ChartStock()));
      ChartDraw();
      FreeLineEditBusy = 0;
    }
    DragEnd = {0, 0};
    return;
  }
  if ((TeisuRec.ChartToolFlags & 32) && ChartCanvas) {
    auto& c = *ChartCanvas;
    c.SetPenMode(platform::PenMode::Copy);
    const int32_t x = CrosshairPos.x, y = CrosshairPos.y - 12;
    for (int n : {9, 17, 26, 33, 42, 65, 76, 129, 172}) {
      // Shifts each number left by about half its width, more for more digits. With x 400 and
      // BarWidth 6, the 9 is written at 451 and 343.
      const double d = n == 9 ? 3 : n <= 76 ? 5 : 8;
      ChartTextOut(ChartTrunc(x + n * double(BarWidth) - d), y, std::to_string(n));
      ChartTextOut(ChartTrunc(x - n * double(BarWidth) - d), y, std::to_string(n));
    }
  }
}
