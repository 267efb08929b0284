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
#include "app/State.h"
#include "platform/Canvas.h"

// With the legs shown each leg has a panel of its own above the spread's
// (index 0 the shown leg A, 1 leg B), with its own scale over the view.
struct SayaPanelStateType {
  int32_t SayaSpreadTop = 0;  // top of the spread's panel
  int32_t LegPanelTop[2] = {}, LegPanelBottom[2] = {};
  int32_t LegPanelMax[2] = {}, LegPanelMin[2] = {}, LegPanelAverage[2] = {};
};
inline SayaPanelStateType SayaPanelState;
inline const app::StateReset SayaPanelStateReset{"pairs/SayaGeometry", [] { app::Renew(SayaPanelState); }, app::AtFolderChange::LetGoAll()};
inline int32_t& SayaSpreadTop = SayaPanelState.SayaSpreadTop;


// ---- conversions ---------------------------------------------------------------------------
int32_t SayaBarToX(int32_t i);
int32_t SayaXToBar(int32_t x);
int32_t SayaValueToY(double v);
int32_t SayaLegValueToY(double v);
// Whether the legs are drawn, each in its own panel above the spread's.
bool SayaLegPanelsShown();
// The y of a value of the shown leg A (leg 0) or B (leg 1) in its own panel.
int32_t SayaLegPanelY(int32_t leg, double v);
// The panels' rectangles on the chart area (for clipping).
platform::Rect SayaSpreadPanelRect();
platform::Rect SayaLegPanelRect(int32_t leg);

// The chart's messages are written on the line at y 30 (ChartStatusText, on
// their own ground); the plot's texts near its top stand below that line,
// where a message cuts none of them. The line's bottom y.
int32_t SayaMessageLineBottom();

// ---- primitives (on ChartCanvas) -----------------------------------------------------------
void SayaLineDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void SayaDotLineDraw(int32_t x, int32_t yBottom, int32_t yTop, int32_t step, platform::Color colour);

// ---- scale and layout ------------------------------------------------------------------------
// Limits over the view of the current series.
void SayaScaleCalc();
// Pane layout for a window `width` wide whose client area is `clientHeight` high.
void SayaPaneLayout(int32_t width, int32_t clientHeight);
void SayaScaleSet();
// The chart's own step after SayaScaleSet: with the legs in panels of their
// own, the spread's scale fits the spread's panel (the print keeps the
// shared pane).
void SayaLegPanelsScaleSet();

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
// The date axis: its dotted lines at once, its month labels written last
// (SayaLateTexts), over the first pane's lines.
void SayaDateAxisDraw();

