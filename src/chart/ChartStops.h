#pragma once
// Trailing stops over the price area: chandelier stops (a multiple of the
// average true range from the high and the low) and safe-zone stops (a
// multiple of the average penetration of the previous low or high,
// ratcheting). The newest stops stay here for the other windows.
#include <cstdint>

#include "app/State.h"

struct ChartStopsStateType {
  int32_t ChandelierLongStop = 0, ChandelierShortStop = 0;
  int32_t SafeZoneLongStop = 0, SafeZoneShortStop = 0;
};
inline ChartStopsStateType ChartStopsState;
inline const app::StateReset ChartStopsStateReset{"chart/ChartStops", [] { app::Renew(ChartStopsState); }, app::AtFolderChange::LetGoAll()};
inline int32_t& ChandelierLongStop = ChartStopsState.ChandelierLongStop;
inline int32_t& ChandelierShortStop = ChartStopsState.ChandelierShortStop;
inline int32_t& SafeZoneLongStop = ChartStopsState.SafeZoneLongStop;
inline int32_t& SafeZoneShortStop = ChartStopsState.SafeZoneShortStop;

// True range of bar i against the close of bar i - 1 (by index).
int32_t TrueRange(int32_t i);
// Mean true range of bars i - n + 1 .. i in single precision; 0 for n = 0.
float AverageTrueRange(int32_t i, int32_t n);
// Mean fall of the low below the previous low over bars i - n + 1 .. i,
// counting only the bars that fell; 0 when none did. Up: the rise of the high.
float AverageDownPenetration(int32_t i, int32_t n);
float AverageUpPenetration(int32_t i, int32_t n);

// Chandelier stops over the view (drawn when SystemLineFlags bit 64 is set):
// the last long and short stops in longStop and shortStop.
void ChandelierDraw(int32_t& shortStop, int32_t& longStop);
// Safe-zone stops with multiplier m in tenths (drawn when SystemLineFlags bit
// 32 is set); fills the SafeZone column with the long stops. A view of more
// than 900 bars computes nothing and leaves both results as they were.
void SafeZoneLineDraw(int32_t m, int32_t& shortStop, int32_t& longStop);
