#pragma once
// Drawing steps of the chart that are called in their place in the draw
// pipeline but not drawn yet: each does nothing for now.
#include <cstdint>

#include "app/State.h"
#include "platform/Canvas.h"

struct ChartPendingStateType {
  int16_t ChannelWidthPercent = 0;
  uint8_t ParabolicPosition = 0, ParabolicPositionPrev = 0;
};
inline ChartPendingStateType ChartPendingState;
inline const app::StateReset ChartPendingStateReset{"chart/ChartPending", [] { app::Renew(ChartPendingState); }};
inline int16_t& ChannelWidthPercent = ChartPendingState.ChannelWidthPercent;
inline uint8_t& ParabolicPosition = ChartPendingState.ParabolicPosition;
inline uint8_t& ParabolicPositionPrev = ChartPendingState.ParabolicPositionPrev;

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
void ChartMarksDraw();
void VolumeAverageLineDraw();
void SantenSignDraw();
// current quote, caption, right-hand texts and panels
void CurrentQuoteMerge();
void ChartCaptionSet();
void RightSideTextsDraw(int32_t x, int32_t& offset);
void InfoPanelDraw(int32_t x, int32_t columnWidth, int32_t lineHeight, int32_t& offset);
void PlanPanelDraw(int32_t x, int32_t columnWidth, int32_t lineHeight, int32_t& offset);
void TargetsPanelDraw();
void TradeSystemLinesDraw(int32_t x, int32_t columnWidth, int32_t lineHeight, int32_t& offset);
void PlanPanelHoverDraw(int32_t barIndex);
// free lines and the memo
void FreeLineDraw(int32_t code);
void ChartMemoDisp();
