#pragma once
// The spread chart's coordinate system: the pane layout, the value scales,
// rows to x and values to y, the value grid, the date axis and the two
// drawing primitives. The view (ViewFirstBar .. ViewLastBar, VisibleBarCount),
// the chart area (ChartLeft, ChartTop, ChartBottom, SayaChartRight), the
// panel heights and bottoms and the canvas (ChartCanvas) are the stock
// chart's own values: the spread chart draws in the same house. The spread
// print calls SayaScaleCalc and SayaScaleSet too.
//
// Vertical values are spread or leg values divided by 100: callers pass
// SayaClose x 0.01, CloseValueA x 0.01 and so on.
#include <cstdint>
#include <string>
#include <vector>

#include "app/PairsState.h"
#include "platform/Canvas.h"


// ---- conversions ---------------------------------------------------------------------------
int32_t SayaBarToX(int32_t i);
int32_t SayaXToBar(int32_t x);
int32_t SayaValueToY(double v);
int32_t SayaLegValueToY(double v);

// ---- primitives (on ChartCanvas) -----------------------------------------------------------
void SayaLineDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void SayaDotLineDraw(int32_t x, int32_t yBottom, int32_t yTop, int32_t step, platform::Color colour);

// ---- scale and layout ------------------------------------------------------------------------
// Limits over the view of the current series.
void SayaScaleCalc();
// Pane layout for a window `width` wide whose client area is `clientHeight` high.
void SayaPaneLayout(int32_t width, int32_t clientHeight);
void SayaScaleSet();

// The captions of the spread chart's menu items for a window width.
struct SayaMenuCaptionRow {
  const char* item;
  const char* narrow;  // width up to 1185
  const char* middle;  // 1186 to 1258
  const char* wide;    // above 1258
};
const std::vector<SayaMenuCaptionRow>& SayaMenuCaptionTable();
std::string SayaMenuCaption(const std::string& item, int32_t width);

// Grid step (in value / 100) for a scale range.
int32_t SayaGridStep(int32_t range);
// Spread share and the two pane factors for the display flags and scale mode.
struct SayaPaneShares {
  float sayaRatio = 0, legRatio = 0;
  int32_t spreadShare = 0;
};
SayaPaneShares SayaPaneSharesOf(uint8_t dispFlags, uint8_t touhiMode);

// ---- axes ---------------------------------------------------------------------------------
void SayaFrameDraw();
void SayaDateAxisDraw();

