/*
 * Turns the closes of the bars in view into point-and-figure boxes and paints them over the price
 * area. A walker holds the current level and column direction; a draw feeds it one bar at a time
 * and paints from its callbacks, so the reversal rules are shared by both chart styles. The column
 * chart walks the bars twice, first to measure its extent and then to paint at the offset that
 * brings it into view. Each draw starts with a fresh walker, so nothing carries over from one draw
 * to the next.
 */
#include "chart/ChartPointFigure.h"

#include <algorithm>
#include <cstdlib>

#include "chart/ChartLin.h"
#include "chart/ChartCal.h"
#include "platform/Asker.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

namespace {

// Boxes one bar may add: far more than any chart is high (a damaged close
// near the top of the price range would otherwise step for minutes).
constexpr int32_t kMaxBoxesPerBar = 2000;

// Drops the band start, which the walker has no use for.
int32_t FixedBox(int32_t price) {
  int32_t base = 0;
  return PriceTickStepFixed(price, base);
}

}  // namespace

int32_t PriceTickStepFixed(int32_t p, int32_t& bandBase) {
  struct Band {
    int32_t upTo, box, base;
  };
  // The first band whose limit is not below the price wins, so the rows must stay in rising order.
  // Limits are inclusive: 200 gives a box of 5, 201 a box of 10 with band start 200.
  static constexpr Band kBands[] = {{200, 5, 0}, {1000, 10, 200}, {5000, 20, 1000}, {10000, 100, 5000}, {20000, 200, 10000}};
  for (const Band& b : kBands) {
    if (p <= b.upTo) {
      bandBase = b.base;
      return b.box;
    }
  }
  bandBase = 20000;
  return 500;
}

int32_t PriceTickStep(int32_t p, int32_t& bandBase) {
  if (TeisuRec.WakuFlag != 1) return PriceTickStepFixed(p, bandBase);
  // Keeps small prices from getting a box of 0; a price of exactly 0 still gets 0, which
  // PriceToBox reports.
  if (p > 0 && p < 100) return 1;
  if (p < 0 && p > -10) return -1;
  return ChartTrunc(p * 0.01);
}

int32_t PriceToBox(int32_t price, const std::function<int32_t(int32_t)>& box) {
  const int64_t b = box(price);
  // Must come before the remainder, which would divide by zero.
  if (b == 0) {
    platform::CommandAsker().Inform("エラー Waku=0");
    return price;
  }
  if (price % b == 0) return price;
  // For 203 with a box of 10: (203 + 10) / 10 is 21, so 210. The sum is done in 64 bits and
  // clamped, so prices near the limit cannot overflow.
  const int64_t up = b * ((int64_t(price) + b) / b);
  return int32_t(std::clamp<int64_t>(up, INT32_MIN, INT32_MAX));
}

// ---- the columns ---------------------------------------------------------------------------

void PointFigureWalker::Boxes(int32_t target) {
  for (int32_t n = 0; n < kMaxBoxesPerBar; ++n) {
    // The box is read again at each level, so the step changes on crossing a band: from 190 to a
    // target of 230 the levels are 195, 200, 205, 215, 225, and the 5 left over is less than a
    // box.
    const int64_t b = std::abs(int64_t(box(level)));
    if (b == 0 || (int64_t(target) - level) / b == 0) return;
    if (target > level) {
      level = int32_t(level + b);
      direction = 1;
      ++net;
      if (onBox) onBox(true, level);
    } else {
      level = int32_t(level - b);
      direction = -1;
      --net;
      if (onBox) onBox(false, level);
    }
  }
}

void PointFigureWalker::Bar(int32_t previousClose, int32_t close) {
  // Until a first box sets the direction, each bar starts over from its own previous close.
  if (direction == 0) {
    level = PriceToBox(previousClose, box);
    const int32_t target = PriceToBox(close, box);
    if (level == 0) return;
    if (onStart) onStart(level);
    Boxes(target);
    return;
  }
  const int32_t target = PriceToBox(close, box);
  const int64_t b = box(level);
  // One full box continues a column, three turn it. In an X column at 300 with a box of 10, a
  // target of 310 adds a box, 280 does nothing, and 270 starts an O column of three.
  const bool onward = direction > 0 ? target >= level + b : level - b >= target;
  const bool reverse = direction > 0 ? level - 3 * b >= target : target >= level + 3 * b;
  if (onward) {
    Boxes(target);
  } else if (reverse) {
    // Copied from the back so that no count is overwritten before it has moved; the oldest drops
    // out.
    std::copy_backward(history, history + 9, history + 10);
    history[0] = net;
    if (onReverse) onReverse();
    Boxes(target);
  }
}

// ---- the column chart ------------------------------------------------------------------------

void PointFigureDraw(bool draw, int32_t yOffset, int32_t& bottomY, int32_t& topY, int32_t& bottomX, int32_t& topX) {
  auto& c = *ChartCanvas;
  bottomY = 0;
  // The extremes start at the opposite edges so that boxes can replace them.
  topY = ChartClientHeight();
  bottomX = topX = 0;
  c.SetPenWidth(TeisuRec.PnFBold != 0 ? 2 : 1);
  c.SetPenColor(TeisuRec.MojiColor);
  int32_t x = 0, y = 0, bar = 0;
  PointFigureWalker w;
  w.box = FixedBox;
  // The price places only the start; after it each box is 10 pixels high whatever its size in yen.
  w.onStart = [&](int32_t) {
    x = ChartBarToX(bar);
    y = PriceToY(BarArray[bar].Close) + yOffset - (draw ? ChartShiftY : 0);
  };
  w.onReverse = [&] { x += 10; };
  w.onBox = [&](bool isX, int32_t) {
    if (isX) {
      y -= 10;
      if (draw) {
        c.SetPenColor(platform::clRed);
        ChartLineDraw(x, y, x + 10, y + 10);
        ChartLineDraw(x, y + 10, x + 10, y);
      }
      // A tie keeps the x of the earlier column.
      if (y < topY) {
        topY = y;
        topX = x;
      }
    } else {
      y += 10;
      if (draw) {
        c.SetPenColor(TeisuRec.MojiColor);
        c.Ellipse(x, y, x + 10, y + 10);
      }
      if (y + 10 > bottomY) {
        bottomY = y + 10;
        bottomX = x;
      }
    }
  };
  // Starts at 1 at the earliest because the bar before is read too.
  for (bar = std::max(ViewFirstBar, 1); bar <= std::min(ViewLastBar, 1001); ++bar)
    if (BarArray[bar].Date != 0) w.Bar(BarArray[bar - 1].Close, BarArray[bar].Close);
}

int32_t PointFigureOffset(int32_t bottomY, int32_t topY, int32_t bottomX, int32_t topX, int32_t limit) {
  const int32_t above = std::abs(topY);
  if (bottomY <= limit) {
    if (topY >= 0) return 0;
    // only the top overflows: down by its overflow, unless the newer end is
    // the lowest box and has less room below
    if (bottomX > topX && limit - bottomY < above) return limit - bottomY;
    // With a limit of 500, a top at -30 and a bottom at 400, the columns move down 40.
    return above + 10;
  }
  // The lowest box lies below the limit: the end whose column stands further
  // right (the newer one) is brought into view.
  if (topY < 0) return bottomX >= topX ? limit - bottomY : above + 10;
  int32_t d = limit - bottomY;
  // With a limit of 500, a bottom at 600 and a newer top at 40, the move is -40 instead of -100,
  // which puts the top at 0.
  if (bottomX < topX) d = std::max(d, -topY);  // the highest box is newer: it stays in view
  return d;
}

void PointFigureOverlayDraw() {
  int32_t bottomY = 0, topY = 0, bottomX = 0, topX = 0;
  PointFigureDraw(false, 0, bottomY, topY, bottomX, topX);
  const int32_t d = PointFigureOffset(bottomY, topY, bottomX, topX, ChartClientHeight() - 60);
  PointFigureDraw(true, d, bottomY, topY, bottomX, topX);
}

// ---- the linear variant ------------------------------------------------------------------------

void PointFigureLinearDraw() {
  auto& c = *ChartCanvas;
  c.SetPenWidth(TeisuRec.PnFLiniaBold != 0 ? 2 : 1);
  c.SetPenColor(TeisuRec.MojiColor);
  int32_t x = 0;
  PointFigureWalker w;
  w.box = FixedBox;
  w.onBox = [&](bool isX, int32_t level) {
    const int32_t y = PriceToY(level);
    if (isX) {
      c.SetPenColor(platform::clRed);
      ChartLineDraw(x, y - 100, x + 5, y - 95);
      ChartLineDraw(x, y - 95, x + 5, y - 100);
    } else {
      c.SetPenColor(TeisuRec.MojiColor);
      c.Ellipse(x, y - 100, x + 5, y - 95);
    }
  };
  for (int32_t i = std::max(ViewFirstBar, 1); i <= std::min(ViewLastBar, 1001); ++i) {
    if (BarArray[i].Date == 0) continue;
    // The box callback reads this x, so it must be set before the bar is walked.
    x = ChartBarToX(i);
    w.Bar(BarArray[i - 1].Close, BarArray[i].Close);
  }
}
