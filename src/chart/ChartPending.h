#pragma once
// Drawing steps of the chart that are called in their place in the draw
// pipeline but not drawn yet: each does nothing for now.
#include <cstdint>

#include "app/State.h"
#include "platform/Canvas.h"

struct ChartPendingStateType {
  // Peak/trough display: 1 marks, 2 excess marks, 4 decision levels, 8 statistics.
  uint8_t YamaTaniMode = 0;
};
inline ChartPendingStateType ChartPendingState;
inline const app::StateReset ChartPendingStateReset{"chart/ChartPending", [] { app::Renew(ChartPendingState); }};
inline uint8_t& YamaTaniMode = ChartPendingState.YamaTaniMode;

// caption, right-hand texts and panels
void ChartCaptionSet();
void RightSideTextsDraw(int32_t x, int32_t& offset);
void InfoPanelDraw(int32_t x, int32_t columnWidth, int32_t lineHeight, int32_t& offset);
void PlanPanelDraw(int32_t x, int32_t columnWidth, int32_t lineHeight, int32_t& offset);
void TargetsPanelDraw();
void TradeSystemLinesDraw(int32_t x, int32_t columnWidth, int32_t lineHeight, int32_t& offset);
void PlanPanelHoverDraw(int32_t barIndex);
// Peak/trough analysis: bar 0 over the visible bars, else that bar alone;
// rate the average swing rate, count the swings (0: nothing scanned).
void YamaTaniDraw(int32_t bar, int32_t span, float& rate, int32_t& count);
// free lines (FreeLineShow.cpp draws them plainly until their own drawing comes)
int32_t FreeLineBarToX(int32_t index);
void FreeLineDraw(int32_t code);
void ChartMemoDisp();
