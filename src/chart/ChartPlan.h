#pragma once
// The position-plan panel: in place of the info panel it shows a planned or
// what-if position (entry, add-ons, exit with profit and rates, and the
// mark-to-market of a bar) and draws its entry and exit marks, its price
// lines and the annual-rate curves on the price area. Prices are hundredths
// of yen unless yen is said.
#include <cstdint>
#include <string>

#include "app/State.h"

struct ChartPlanStateType {
  int32_t PlanEntryDay = 0, PlanEntryPrice = 0, PlanShares = 0;
  float PlanExitDay = 0;
  int32_t PlanExitPrice = 0;
  int32_t PlanEntryBar = 0, PlanEntryMarkX = 0, PlanLineX = 0;
  float PlanEntryYen = 0;
  int32_t PlanAvgPrice = 0;
  int32_t PlanTargetPct = 50, PlanZougyokuPct = 30, PlanStopPct = 50;  // tenths of a percent
  int32_t PlanTargetStep = 0, PlanZougyokuStep = 0, PlanStopStep = 0;
  int32_t PlanTargetPrice = 0, PlanZougyokuPrice = 0, PlanStopPrice = 0;
  int32_t PlanInvested = 0, PlanStepCount = 0, PlanProfit = 0;
  int32_t PlanExitBar = 0, PlanExitValue = 0, PlanExitMarkX = 0, PlanExitMarkY = 0;
  int32_t PlanPanelX = 0, PlanTextY = 0, PlanBlockTop = 0, PlanBlockBottom = 0;
  // The panel could not size the position (capital 0): said once in the panel.
  bool PlanCapitalMissing = false;
  // The stock the what-if marker's entry was set on (0: not known, shown with any stock).
  int32_t SikakeMarkCode = 0;
};
inline ChartPlanStateType ChartPlanState;
inline const app::StateReset ChartPlanStateReset{"chart/ChartPlan", [] { app::Renew(ChartPlanState); }, app::AtFolderChange::LetGoAll()};
inline int32_t& PlanEntryDay = ChartPlanState.PlanEntryDay;
inline int32_t& PlanEntryPrice = ChartPlanState.PlanEntryPrice;
inline int32_t& PlanShares = ChartPlanState.PlanShares;
inline float& PlanExitDay = ChartPlanState.PlanExitDay;
inline int32_t& PlanExitPrice = ChartPlanState.PlanExitPrice;
inline int32_t& PlanEntryBar = ChartPlanState.PlanEntryBar;
inline int32_t& PlanEntryMarkX = ChartPlanState.PlanEntryMarkX;
inline int32_t& PlanLineX = ChartPlanState.PlanLineX;
inline float& PlanEntryYen = ChartPlanState.PlanEntryYen;
inline int32_t& PlanAvgPrice = ChartPlanState.PlanAvgPrice;
inline int32_t& PlanTargetPct = ChartPlanState.PlanTargetPct;
inline int32_t& PlanZougyokuPct = ChartPlanState.PlanZougyokuPct;
inline int32_t& PlanStopPct = ChartPlanState.PlanStopPct;
inline int32_t& PlanTargetStep = ChartPlanState.PlanTargetStep;
inline int32_t& PlanZougyokuStep = ChartPlanState.PlanZougyokuStep;
inline int32_t& PlanStopStep = ChartPlanState.PlanStopStep;
inline int32_t& PlanTargetPrice = ChartPlanState.PlanTargetPrice;
inline int32_t& PlanZougyokuPrice = ChartPlanState.PlanZougyokuPrice;
inline int32_t& PlanStopPrice = ChartPlanState.PlanStopPrice;
inline int32_t& PlanInvested = ChartPlanState.PlanInvested;
inline int32_t& PlanStepCount = ChartPlanState.PlanStepCount;
inline int32_t& PlanProfit = ChartPlanState.PlanProfit;
inline int32_t& PlanExitBar = ChartPlanState.PlanExitBar;
inline int32_t& PlanExitValue = ChartPlanState.PlanExitValue;
inline int32_t& PlanExitMarkX = ChartPlanState.PlanExitMarkX;
inline int32_t& PlanExitMarkY = ChartPlanState.PlanExitMarkY;
inline int32_t& PlanPanelX = ChartPlanState.PlanPanelX;
inline int32_t& PlanTextY = ChartPlanState.PlanTextY;
inline int32_t& PlanBlockTop = ChartPlanState.PlanBlockTop;
inline int32_t& PlanBlockBottom = ChartPlanState.PlanBlockBottom;
inline int32_t& SikakeMarkCode = ChartPlanState.SikakeMarkCode;

// The what-if marker stays for the session, but it is a position in the
// stock it was set on: only that stock's chart draws and values it. A marker
// whose stock is not known (0) goes with any stock.
bool SikakeMarkOfShownStock();
// The marker has an entry, and it is the shown stock's.
bool SikakeMarkShown();

// The panel and the plan marks of a full chart draw.
void PlanPanelDraw();
// The panel again with the mark-to-market of `bar`.
void PlanPanelHoverDraw(int32_t bar);

// The newest bar at or before `bar` that has prices (a bar beyond the loaded
// ones, or today's slot before the day's prices are read, has none); 0 when
// no bar has.
int32_t PlanPricedBar(int32_t bar);
// Days a position entered on `entryDay` has been held on `day`: 0 for a day
// on or before the entry (a bar before it, or a mark at the newest bar when
// the entry is dated after it).
int32_t PlanHeldDays(int32_t entryDay, int32_t day);

// Shares for a capital: whole trading units at the entry price, one unit
// more when it costs at most the capital or less than 1.1 times it.
int32_t PlanSharesCalc(int32_t capital);
// Capital of the results book (300000 unless linked to it), kept in SimShikin.
int32_t PlanCapitalGet();
// The three steps of the entry price: target, add-on and stop (hundredths).
void PlanStepsSet(int32_t price, int32_t direction);
// Loss-cut level in yen of an entry (loss-cut mode, SimSonGiri in tenths of a percent).
int32_t PlanLossCutLevel(int32_t entryPrice, int32_t direction);
// Bar at which the loss-cut level is hit after the entry bar up to `last`,
// 0 when none; the exit price (hundredths) in `price`.
int32_t PlanLossCutScan(int32_t entryBar, int32_t last, int32_t level, int32_t direction, int32_t& price);
// Shares to reverse a position at the mark (途転株数): o now, n after the profit.
void PlanReversalShares(int32_t profit, int32_t direction, int32_t value, int32_t invested, int32_t steps,
                        double markYen, int32_t& o, int32_t& n);
// Records the marker in the results book ("仕掛" or "決裁"): only a marker
// the chart shows (set on the stock shown); another stock's is left as it is.
void PlanSimRecordAdd(const std::string& kind);
