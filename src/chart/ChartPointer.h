#pragma once
// The chart under the mouse: an inverted crosshair with percentage and time
// ticks and a one-line read-out of the bar, the averages or the pane under
// the pointer; range measuring (day-count mode); picking, moving, drawing and
// deleting free lines; the crossing mode's marker. The crosshair and the
// rubber lines are drawn with inverting pens, so drawing them again erases
// them without a repaint.
#include <cstdint>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/Canvas.h"

struct ChartSegment {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct ChartPointerStateType {
  platform::Point CrosshairPos;      // where the crosshair was last drawn
  uint8_t PointerLabelShown = 0;     // a click wrote the price beside the pointer
  int32_t PointerLabelY = 0;
  int32_t MouseDownX = 0;            // x of the last left click
  platform::Point DragAnchor;        // fixed point of a measurement or a free-line drag
  platform::Point DragEnd;           // moving point of the rubber line; (0, 0) none
  int32_t RangeStartBar = 0, RangeStartPrice = 0, RangeStartDate = 0;
  int32_t FreeLineSelected = 0;      // 0 a new line (scratch entry 0), 1..50 a stored line
  uint8_t FreeLineDragKind = 0;      // 0 one end follows the pointer, 1 the whole line
  uint8_t FreeLineDragging = 0;
  uint8_t FreeLineHit = 0;           // the click picked a stored line
  uint8_t PrintInProgress = 0;       // a print job uses the chart's coordinates
  // The crosshair on the canvas, drawn again as it is to erase it.
  std::vector<ChartSegment> CrosshairFigure;
  int32_t SpreadCrosshairX = -1;     // its line on the spread chart (-1 none)
};
inline ChartPointerStateType ChartPointerState;
inline const app::StateReset ChartPointerStateReset{"chart/ChartPointer", [] { app::Renew(ChartPointerState); }, app::AtFolderChange::LetGoAll()};
inline platform::Point& CrosshairPos = ChartPointerState.CrosshairPos;
inline uint8_t& PointerLabelShown = ChartPointerState.PointerLabelShown;
inline int32_t& PointerLabelY = ChartPointerState.PointerLabelY;
inline int32_t& MouseDownX = ChartPointerState.MouseDownX;
inline platform::Point& DragAnchor = ChartPointerState.DragAnchor;
inline platform::Point& DragEnd = ChartPointerState.DragEnd;
inline int32_t& RangeStartBar = ChartPointerState.RangeStartBar;
inline int32_t& RangeStartPrice = ChartPointerState.RangeStartPrice;
inline int32_t& RangeStartDate = ChartPointerState.RangeStartDate;
inline int32_t& FreeLineSelected = ChartPointerState.FreeLineSelected;
inline uint8_t& FreeLineDragKind = ChartPointerState.FreeLineDragKind;
inline uint8_t& FreeLineDragging = ChartPointerState.FreeLineDragging;
inline uint8_t& FreeLineHit = ChartPointerState.FreeLineHit;
inline uint8_t& PrintInProgress = ChartPointerState.PrintInProgress;

// The date at an x pixel, carried on past the loaded bars over trading days
// (daily), weeks and months; 0 for yearly bars and impossible dates.
int32_t ChartXToDate(int32_t x);
// The price at a y pixel of the price area, untruncated; 0 when there is no scale.
float YToPriceFloat(int32_t y);
// The y pixel of (1 + k) times the price at y.
int32_t PriceStepToY(int32_t y, double k);

// The crosshair at (x, y): the one on the canvas is erased first.
void CrosshairDraw(int32_t x, int32_t y);
void CrosshairErase();
// The figure the crosshair draws at (x, y) with the present state.
std::vector<ChartSegment> CrosshairFigureAt(int32_t x, int32_t y);

// The read-out line for bar `bar` with the pointer at height y.
std::string ChartReadOut(int32_t bar, int32_t y);

// The window's mouse events; button is platform::ssLeft / ssRight / ssMiddle.
void ChartMouseMove(uint8_t shift, int32_t x, int32_t y);
void ChartMouseDown(int button, uint8_t shift, int32_t x, int32_t y);
void ChartMouseUp(int button, uint8_t shift, int32_t x, int32_t y);

// Day-count mode on and off; the free-line display and drawing modes in turn.
void DayCountModeToggle();
void FreeLineModeCycle();
