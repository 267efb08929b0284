#pragma once
// Indicator panes below the price area and the pass that draws the overlays
// and panes of a chart. Each pane computes its indicator with a kernel and
// draws into its band: bottom y b and height h.
#include <cstdint>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"
#include "platform/Canvas.h"

class SeriesLine;

struct ChartPaneStateType {
  uint8_t MacdPaneMode = 0;             // 1 histogram line, 2 histogram bars (0 counts as 1)
  platform::Color SavedPenColor = 0;    // colour of the last MACD segment
  // Labels the panes wrote in this draw: a label that would cover one of
  // them is left out (short panes in a small window).
  std::vector<platform::Rect> PaneLabels;
};
inline ChartPaneStateType ChartPaneState;
inline const app::StateReset ChartPaneStateReset{"chart/ChartPane", [] { app::Renew(ChartPaneState); }, app::AtFolderChange::LetGoAll()};
inline uint8_t& MacdPaneMode = ChartPaneState.MacdPaneMode;
inline platform::Color& SavedPenColor = ChartPaneState.SavedPenColor;

void MacdPaneDraw(int32_t b, int32_t h);
void MacdHistPaneDraw(int32_t b, int32_t h, int32_t visibleBars);
void StcasPaneDraw(int32_t b, int32_t h, platform::Color text);
void ElderPaneDraw(int32_t b, int32_t h);
void DmiPaneDraw(int32_t b, int32_t h, int32_t period);
void SRocPaneDraw(int32_t b, int32_t h, int32_t n, int32_t k);
void RocPaneDraw(int32_t b, int32_t h, int32_t n, int32_t a);
void MomentumPaneDraw(int32_t b, int32_t h, int32_t n, int32_t a);
void SeiryokuPaneDraw(int32_t b, int32_t h);
void RciPaneDraw(int32_t b, int32_t h);
void RsiPaneDraw(int32_t b, int32_t h, int32_t bollBottom, platform::Color line, int32_t bollHeight);
void KairiPaneDraw(int32_t b, int32_t h, platform::Color text);
void EnergyPaneDraw(int32_t h, int32_t b, platform::Color text);
void VrPaneDraw(int32_t b, int32_t h, platform::Color text);
void RsiBollingerPaneDraw(int32_t rsiBottom, int32_t rsiHeight, int32_t bollBottom, int32_t bollHeight);
void AshiLabel(AshiType ashi, std::string& label);

// Overlays on the price area and the indicator panes, in their fixed order.
void ChartOverlaysDraw();
// A text of the chart drawn before the panes (a date label under them): no
// pane label is written over it. ChartDraw forgets them at its start.
void PaneLabelReserve(const platform::Rect& box);

// "%w.dn": thousands separators, d decimals, right-aligned in w characters.
std::string FormatN(double v, int w, int d);

// Value-to-y mappings of the panes.
int32_t PercentBandY(int32_t b, int32_t h, double v);                 // stochastics
int32_t CentredY(int32_t b, int32_t h, double v, double top);          // RCI, energy (100), deviation (T)
int32_t RsiPaneY(int32_t b, int32_t h, double v, int32_t lower, int32_t upper);  // middle half of the panel
double VrDisplayValue(double v);                                       // above 500 compressed
int32_t VrPaneY(int32_t b, int32_t h, double v, int32_t lower, int32_t upper);

// Zone colouring: the colour piece by piece of a segment from value v1 to v2
// across levels (upper levels count a value on them as inside, lower ones too).
struct ZoneLevels {
  int32_t count = 0;
  double value[4] = {};       // from the top
  int32_t y[4] = {};
  bool upper[4] = {};         // true: a level above the middle
  platform::Color colour[5] = {};  // zones from the top
};
int32_t ZoneOf(const ZoneLevels& z, double v);
// Draws the segment in pieces; splitX >= 0 places a single crossing there
// instead of at the middle of the x span.
void ZoneSegmentDraw(const ZoneLevels& z, int32_t x1, int32_t y1, double v1, int32_t x2, int32_t y2, double v2,
                     int32_t splitX = -1);
// The same as part of a series: the segments go on `line`.
void ZoneSegmentDraw(const ZoneLevels& z, int32_t x1, int32_t y1, double v1, int32_t x2, int32_t y2, double v2,
                     int32_t splitX, SeriesLine& line);
