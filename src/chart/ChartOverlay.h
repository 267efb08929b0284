#pragma once
// Overlays on the price area of the stock chart: moving-average lines and the
// channel around one of them, Bollinger bands with their %b / MFI pane, the
// high/low close lines, the five-month line, the ratiocator, the marks at the
// turns of the averages, the volume-average line, the three-point sign and
// the parabolic line. They draw on ChartCanvas with the coordinates of
// ChartLin.h from the kernels' tables; none of them changes the bars, the
// settings or the current stock.
#include <cstdint>
#include <optional>

#include "app/State.h"
#include "platform/Canvas.h"

struct ChartOverlayStateType {
  int16_t ChannelWidthPercent = 0;  // the channel width in force (also the trade-system lines')
  // Parabolic state after the last bar and before it: 1 long, 0 short.
  uint8_t ParabolicPosition = 0, ParabolicPositionPrev = 0;
};
inline ChartOverlayStateType ChartOverlayState;
inline const app::StateReset ChartOverlayStateReset{"chart/ChartOverlay", [] { app::Renew(ChartOverlayState); }, app::AtFolderChange::LetGoAll()};
inline int16_t& ChannelWidthPercent = ChartOverlayState.ChannelWidthPercent;
inline uint8_t& ParabolicPosition = ChartOverlayState.ParabolicPosition;
inline uint8_t& ParabolicPositionPrev = ChartOverlayState.ParabolicPositionPrev;

// Centre x of bar i: halfway between its left edge and the next bar's.
int32_t BarCentreX(int32_t i);

// ---- lines -------------------------------------------------------------------------
// Period of moving-average line k as the display computes it; 0 when the
// line is not computed (its column then holds no values of it).
int32_t QvzLinePeriodInForce(int32_t k);
// Moving-average line k (1..6); the caller sets the pen width.
void QvzLineDraw(int32_t k);
// Factors of the channel of width a percent: (200 + a) / (200 - a) and its
// inverse, in single precision; false for a width that has no channel.
bool ChannelFactors(int32_t a, float& up, float& down);
// Upper and lower channel lines around moving-average line k.
void ChannelDraw(int32_t k, int32_t a);
// The upper (kind 1) or lower (2) high/low close line computed last.
void HighLowLineDraw(int32_t kind, platform::Color colour);
// Exponential averages of the monthly highs and lows over a chart of any kind.
void FiveMonthLineDraw();
// Volume average of n bars in the volume area (fills VolumeAverage).
void VolumeAverageDraw(int32_t n);
// The ratiocator's y: ratio 1 at half the price area, independent of the price scale.
int32_t RatiocatorToY(float v);
void RatiocatorDraw();

// ---- Bollinger bands ---------------------------------------------------------------
// Bands of period n; the %b / band width / MFI / AD% pane at bottom b, height h.
void BollingerDraw(int32_t b, int32_t h, int32_t n);

// ---- marks -------------------------------------------------------------------------
// Circles and triangles where moving-average lines 2..5 turn.
void ChartMarksDraw();
// Colour of the three-point sign for deviation d, VR vr and RSI r; none
// when the bar gets no mark.
std::optional<platform::Color> SantenSignColor(double d, double vr, double r);
void SantenSignDraw();
// Parabolic stop-and-reverse of the loaded bars up to the view's end: fills
// the ParabolicSar column and draws the dots and the line.
void ParabolicDraw(uint8_t& position, uint8_t& previous);
