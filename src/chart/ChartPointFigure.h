#pragma once
// Point and figure over the price area: the box sizes shared with the
// point-and-figure screen and chart printing, the column chart and its linear
// variant whose marks stay at the bars that made them.
#include <cstdint>
#include <functional>

// Box size of a price by the fixed table (5 up to 200 yen, 10 to 1,000, 20 to
// 5,000, 100 to 10,000, 200 to 20,000, 500 above), or with WakuFlag 1 in the
// settings one percent of the price; bandBase is the table's band start (not
// set in percent mode).
int32_t PriceTickStep(int32_t price, int32_t& bandBase);
// The fixed table whatever the settings say (the chart's overlays).
int32_t PriceTickStepFixed(int32_t price, int32_t& bandBase);
// A price raised to the next multiple of its box when it is not one; a box
// of 0 says "エラー Waku=0" and leaves the price as it is.
int32_t PriceToBox(int32_t price, const std::function<int32_t(int32_t)>& box);

// The columns of closes: X boxes up, O boxes down, a new column after a
// reversal of three boxes. Each bar steps it; the callbacks say what it made.
struct PointFigureWalker {
  std::function<int32_t(int32_t price)> box;         // box size at a price
  std::function<void(int32_t level)> onStart;        // the first level is set (first column starts)
  std::function<void()> onReverse;                   // a new column starts
  std::function<void(bool x, int32_t level)> onBox;  // a box, ending at `level`

  int32_t level = 0;
  int32_t direction = 0;  // 0 none, +1 X column, -1 O column
  int32_t net = 0;        // X boxes minus O boxes
  int32_t history[10]{};  // net counts at the last ten reversals, newest first

  // One bar: its close and the close of the bar before it (the first level).
  void Bar(int32_t previousClose, int32_t close);

 private:
  void Boxes(int32_t target);
};

// The column chart. With draw false nothing is painted; the extent is
// measured: bottomY and topY the lowest and highest box edges, bottomX and
// topX the x of the columns holding them. yOffset moves every box down.
void PointFigureDraw(bool draw, int32_t yOffset, int32_t& bottomY, int32_t& topY, int32_t& bottomX, int32_t& topX);
// The offset that brings the measured columns into 0 .. limit.
int32_t PointFigureOffset(int32_t bottomY, int32_t topY, int32_t bottomX, int32_t topX, int32_t limit);
// The column chart as the overlay pass draws it: measured, then drawn at its offset.
void PointFigureOverlayDraw();
// The linear variant: 5 px marks at each bar's own x, 100 px above their prices.
void PointFigureLinearDraw();
