#pragma once
// What the chart writes around the price area: the window caption and the two
// caption rows (list, bar kind, scale, the stock and its marks), the date
// range and current price at the top right, the info panel at the right-hand
// side (results, valuation, targets, open trades, indicator periods) and the
// labels of the order targets at the newest bar.
#include <cstdint>
#include <string>

#include "app/State.h"
#include "app/ListState.h"  // ListSubTitle, TrendListMode of the caption

struct ChartCaptionStateType {
  std::string SimSeisekiFilePath;  // the results file the caption row read
  int32_t TradeSign = 1;           // +1 a buy row, -1 a sell row of the info panel
  int32_t YearHighBar = 0, YearLowBar = 0;
};
inline ChartCaptionStateType ChartCaptionState;
inline const app::StateReset ChartCaptionStateReset{"chart/ChartCaption", [] { app::Renew(ChartCaptionState); }, app::AtFolderChange::LetGoAll()};
inline std::string& SimSeisekiFilePath = ChartCaptionState.SimSeisekiFilePath;
inline int32_t& TradeSign = ChartCaptionState.TradeSign;
inline int32_t& YearHighBar = ChartCaptionState.YearHighBar;
inline int32_t& YearLowBar = ChartCaptionState.YearLowBar;

// The window caption (ChartCaption) and the caption rows.
void ChartCaptionSet();
// Date range, bar count and current price; x the right-hand panel's left edge.
void DayCountPriceDraw(int32_t x, int32_t lineHeight);
// The info panel from line y on (y is advanced past its rows).
void InfoPanelDraw(int32_t x, int32_t colWidth, int32_t lineHeight, int32_t& y);
// Its first rows: targets, linear target, order targets and open trades.
void InfoTargetRowsDraw(int32_t x, int32_t colWidth, int32_t lineHeight, int32_t& y);
// Labels of the order targets at the newest bar.
void TargetPanelDraw();

// The text of the results summary the caption row shows for a first line of
// a results file of stock `code` ("" when the line is not one).
std::string SimSummaryText(const std::string& firstLine, int32_t code);
// EPS of the latest settled term and of the newest row, from the results buffer.
float LatestSettledEps();
float NewestRowEps();
