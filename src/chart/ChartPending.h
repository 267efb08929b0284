#pragma once
// Drawing steps of the chart that are called in their place in the draw
// pipeline but not drawn yet: each does nothing for now.
#include <cstdint>

#include "app/State.h"
#include "platform/Canvas.h"

struct ChartPendingStateType {
  int16_t ChannelWidthPercent = 0;
  uint8_t ParabolicPosition = 0, ParabolicPositionPrev = 0;
  int32_t ChandelierLongStop = 0, ChandelierShortStop = 0;
  int32_t SafeZoneLongStop = 0, SafeZoneShortStop = 0;
};
inline ChartPendingStateType ChartPendingState;
inline const app::StateReset ChartPendingStateReset{"chart/ChartPending", [] { app::Renew(ChartPendingState); }};
inline int16_t& ChannelWidthPercent = ChartPendingState.ChannelWidthPercent;
inline uint8_t& ParabolicPosition = ChartPendingState.ParabolicPosition;
inline uint8_t& ParabolicPositionPrev = ChartPendingState.ParabolicPositionPrev;
inline int32_t& ChandelierLongStop = ChartPendingState.ChandelierLongStop;
inline int32_t& ChandelierShortStop = ChartPendingState.ChandelierShortStop;
inline int32_t& SafeZoneLongStop = ChartPendingState.SafeZoneLongStop;
inline int32_t& SafeZoneShortStop = ChartPendingState.SafeZoneShortStop;

// overlays on the price area
void FiveMonthLineDraw();
void QvzLineDraw(int32_t k);
void ChannelDraw(int32_t line, int32_t percent);
void HighLowLineDraw(int32_t which, platform::Color colour);
void BollingerDraw(int32_t bottom, int32_t height, int32_t period);
void PointFigureOverlayDraw();
void PointFigureLinearDraw();
void RatiocatorDraw();
void ParabolicDraw(uint8_t& position, uint8_t& previous);
// trailing stops: the newest short and long stops left in the last two
void ChandelierDraw(int32_t& shortStop, int32_t& longStop);
void SafeZoneLineDraw(int32_t m, int32_t& shortStop, int32_t& longStop);
void ChartMarksDraw();
void VolumeAverageLineDraw();
void SantenSignDraw();
// current quote
void CurrentQuoteMerge();
// the memo shown by itself on daily charts
void ChartMemoDisp();
