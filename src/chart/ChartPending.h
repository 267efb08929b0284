#pragma once
// Drawing steps of the chart that are called in their place in the draw
// pipeline but not drawn yet: each does nothing for now.
#include <cstdint>

#include "platform/Canvas.h"

// caption, right-hand texts and panels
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
