#pragma once
// The enlarged price view: one bar of the current stock in very large type,
// drawn on a canvas in units of a 1032 x 776 area, with the steps through
// the bars and the stocks that its keys and menu run.
#include <cstdint>
#include <string>

#include "platform/Asker.h"
#include "platform/Canvas.h"
#include "platform/Status.h"

// The bar shown: LoadedBarCount - KakudaiRow + 1 kept within 1..LoadedBarCount.
int32_t KakudaiBar();
// Millimetres per bar on the chart paper; 0 for kinds without a scale.
int32_t KakudaiMmPerBar();
// Draws the view on a canvas of width x height pixels.
void KabukaKakudaiDraw(platform::Canvas& c, int32_t width, int32_t height);

// Steps the shown bar by delta (positive = older). With needDate the step is
// taken back when the bar reached has no date. True when the view must be redrawn.
bool KakudaiStep(int32_t delta, bool needDate);
// F1: asks for the chart start date. True when the view must be redrawn.
bool KakudaiStartDateAsk(platform::Asker& ask);
// F3 (direction -1) and F4 (+1): the neighbouring stock of the current list,
// from the stock on the view. False when that stock has no prices (the message
// is drawn on the chart's canvas, or on `fallback` when there is no chart).
platform::Result<bool> KakudaiMeigaraStep(int32_t direction, platform::Canvas* fallback);
// F2: any stock by code or name. False when it is not listed (the message is
// drawn on `view`, of the given width).
platform::Result<bool> KakudaiMeigaraAsk(platform::Asker& ask, platform::Canvas* view);
