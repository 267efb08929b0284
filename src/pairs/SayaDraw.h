#pragma once
// The spread chart's full redraw on ChartCanvas: background, caption, scales
// and layout, position blocks, bands, the legs, status line, frame, spread
// line, parabolic, date axis, moving average, the indicator panes, swings,
// the leg chart when one is shown and the crossing-mode marker.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/State.h"
#include "pairs/SayaKernels.h"
#include "platform/Canvas.h"

// ---- the window as the core sees it ------------------------------------------------------------
// Only the spread chart window's own needs (empty members: no window; the
// core then draws on ChartCanvas alone, as in tests and printing).
struct SayaChartLinkType {
  std::function<bool()> Exists;
  std::function<void()> Create;  // creates the window when absent
  std::function<void()> Show;
  std::function<void()> Release;  // the window released after the event in hand
  std::function<void(const std::string& caption)> SetCaption;
  std::function<std::string()> Caption;
  std::function<void(const std::string& item, const std::string& caption)> SetMenuCaption;
  std::function<void(const std::string& item, bool visible)> SetMenuVisible;
  std::function<void()> Refresh;  // shows the back buffer
  std::function<platform::Canvas*()> Canvas;  // the window's back buffer
  std::function<void(int32_t& left, int32_t& top, int32_t& width, int32_t& height)> GetBounds;
  std::function<void(int32_t left, int32_t top, int32_t width, int32_t height)> SetBounds;
  std::function<void(int32_t& width, int32_t& height)> ScreenSize;
};
struct SayaChartLinkStateType {
  SayaChartLinkType SayaChartLink;
};
inline SayaChartLinkStateType SayaChartLinkState;
inline const app::StateReset SayaChartLinkStateReset{"pairs/SayaDraw", [] { app::Renew(SayaChartLinkState); }, app::AtFolderChange::KeepAll("the spread chart window's links: nothing of a folder")};
inline SayaChartLinkType& SayaChartLink = SayaChartLinkState.SayaChartLink;

// While one lives, ChartCanvas is the spread chart window's canvas (when
// there is a window): the status texts and the drawing go there, and the
// stock chart gets its canvas back afterwards.
class SayaCanvasUse {
 public:
  SayaCanvasUse();
  ~SayaCanvasUse();
  SayaCanvasUse(const SayaCanvasUse&) = delete;
  SayaCanvasUse& operator=(const SayaCanvasUse&) = delete;

 private:
  platform::Canvas* saved_ = nullptr;
};

// Outer width of the window (the canvas width without one).
int32_t SayaWindowWidth();

void SayaChartDraw();
void SayaCaptionSet();
void SayaStatusLineDraw();
// Record number 1..count of the pair (either code order) in a pair-list
// file; 9999 when the file is missing, empty or without it.
int32_t SayaListFind(const std::string& path, int32_t pairCode);
// The ready-signal text: a pair's provisional exit set by the exit detection,
// else `text`; empty when the settings turn the signal off.
std::string SayaTenpaiText(int32_t index, const std::string& text);
// The list-membership text of the status line ("鞘保有に銘柄有り"), with
// "メモ有 " before it when the pair's memo file has a first line.
std::string SayaMembershipText();

// Series and indicator drawing.
void SayaLineSeriesDraw(int32_t mode, platform::Color colour);
// The mean labels of the spread and of the legs' panels, at the left of
// their mean lines: written after every line of those panels (the series,
// the bands, the parabolic, the date axis, the average) on their own ground,
// so that none runs through them.
void SayaMeanLabelsDraw();
void SayaHeikinDraw(platform::Color up, platform::Color down);
void SayaBollingerDraw(int32_t k);
void SayaParabolicDraw();
void SayaRciDraw(int32_t a, int32_t b);
void SayaStcasDraw(int32_t a, int32_t b);
void SayaMacdDraw(int32_t a, int32_t b);
void SayaMacdHistDraw(int32_t a, int32_t b, int32_t count);
// The swing scan drawn by the bits of YamaTaniMode: 0x10 turning levels,
// 0x20 confirmation levels, 0x40 the summary of averages, 0x80 a block of
// figures at every confirmation that completes a swing.
void SayaYamaTaniDraw(int32_t n);
// A text at its place on the chart.
struct SayaPlacedText {
  int32_t x = 0, y = 0;
  std::string text;
  platform::Color colour = 0;
};
// The five lines of a completed swing's block (none for a turn that completes
// no swing): navy above a peak, red below a trough.
std::vector<SayaPlacedText> SayaSwingBlockTexts(const SayaSwingEvent& e);
// The summary of the swings in view on a chart of width x height, written in
// `colour`; none without a completed swing.
std::vector<SayaPlacedText> SayaSwingSummaryTexts(const SayaSwingResult& r, int32_t width, int32_t height,
                                                  platform::Color colour);
