#pragma once
// The 5-day QVZ band method: around each close a buy level above and a sell
// level below at a distance from the true ranges of the last five bars; a bar
// that trades through a level reverses the simulated position. The levels are
// drawn as two band lines, each trade as a vertical line, and the trades are
// listed with their profit in the trade table window (TChartLineForm).
#include <cstdint>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/Canvas.h"

struct BandMethodStateType {
  // Levels of the last bar of the view with a date (yen); 0 before a computation.
  int32_t Day5QvzBuyTarget = 0, Day5QvzSellTarget = 0;
};
inline BandMethodStateType BandMethodState;
inline const app::StateReset BandMethodStateReset{"chart/ChartBandMethod", [] { app::Renew(BandMethodState); }, app::AtFolderChange::LetGoAll()};
inline int32_t& Day5QvzBuyTarget = BandMethodState.Day5QvzBuyTarget;
inline int32_t& Day5QvzSellTarget = BandMethodState.Day5QvzSellTarget;

enum class BandMethodKind : uint8_t { Pct85, Pct100, Pct120 };
// The method the settings select (Day5QvzFlags bits 64 and 128).
BandMethodKind BandMethodOf(int32_t flags);
// "５日ＱＶＺ８５％法", "５日ＱＶＺ１００％法", "５日ＱＶＺ１２０％法".
const char* BandMethodName(BandMethodKind kind);
// Half-width of the band at bar i (single precision); `lo` carries the last
// low found from bar to bar (0 at the start of a run).
float BandHalfWidth(int32_t i, BandMethodKind kind, int32_t& lo);

struct BandMethodLevel {
  int32_t Bar = 0, Buy = 0, Sell = 0;
  int32_t Counted = 0;  // 1 for the first bar with a date of the run
};
// One line of the trade table: a sell, a buy or the current row.
struct BandMethodRow {
  enum Kind : uint8_t { Sell, Buy, Current } Type = Sell;
  int32_t Bar = 0, Price = 0;
  bool HasProfit = false;
  int32_t Profit = 0, Cumulative = 0;
  bool HasRate = false;
  int32_t Rate = 0;  // Trunc(cumulative / capital x 100)
  bool CapitalShown = false;
  int32_t Capital = 0;
};
struct BandMethodRun {
  std::vector<BandMethodLevel> Levels;
  std::vector<BandMethodRow> Rows;
  int32_t BuyTarget = 0, SellTarget = 0;
};
// The run's trade table on the table window's canvas: titles, then a row per trade.
void BandMethodTableWrite(platform::Canvas& w, const BandMethodRun& run);

// Levels and trades over bars max(viewFirst - 5, 1) .. viewLast.
BandMethodRun BandMethodCompute(int32_t viewFirst, int32_t viewLast, BandMethodKind kind);

// Computes the method over the chart's view, leaves the two targets, draws
// the band lines (bit 1) and, with bit 2, the trade marks and the table.
void ShowBandMethodTrades();
// The table window's method step 100 % → 120 % → 85 % → 100 % on the settings;
// the new method's name.
std::string Day5QvzMethodStep();
