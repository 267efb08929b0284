/*
 * Queues the chart texts that must be written last, then places and draws them in one pass. The
 * two label functions only add to Texts(), and SayaTextTaken adds boxes to Taken().
 * SayaLateTextsDraw settles the month labels first, then moves each other label off the boxes
 * taken so far, and empties both lists at its end, so boxes have to be reported before it runs.
 */
#include "pairs/SayaLateTexts.h"

#include <algorithm>
#include <vector>

#include "chart/ChartLin.h"
#include "store/TeisuIO.h"

namespace {

struct LateText {
  int32_t x = 0, y = 0;
  std::string text;
  platform::Color colour = 0;
  bool placed = false;  // moved off the texts taken
  platform::Rect area{};
};

std::vector<LateText>& Texts() {
  static std::vector<LateText> texts;
  return texts;
}
std::vector<platform::Rect>& Taken() {
  static std::vector<platform::Rect> taken;
  return taken;
}

// The edges are compared strictly, so boxes that only touch do not meet: one ending at 20 and one
// starting at 20 are both free.
bool Meets(const platform::Rect& a, const platform::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Free(const platform::Rect& box) {
  for (const platform::Rect& r : Taken())
    if (Meets(box, r)) return false;
  return true;
}

// The box of `t` at its own place or the nearest free one in its area; false
// when there is none.
bool Place(platform::Canvas& c, LateText& t) {
  const int32_t w = c.TextWidth(t.text), h = c.TextHeight(t.text);
  auto box = [&](int32_t top) { return platform::Rect{t.x, top, t.x + w, top + h}; };
  if (!t.placed) {
    // A month label takes its place untested, and its box then counts against the labels placed
    // later.
    Taken().push_back(box(t.y));
    return true;
  }
  const platform::Rect& a = t.area;
  const int32_t step = std::max(1, h / 2);
  for (int32_t k = 0; k <= 2 * (a.bottom - a.top) / step + 2; ++k) {
    // For k = 0, 1, 2, 3, 4 the offset is 0, +1, -1, +2, -2 steps: with h 12 the step is 6, and
    // from y 100 the tops tried are 100, 106, 94, 112, 88.
    const int32_t top = t.y + (k % 2 ? 1 : -1) * ((k + 1) / 2) * step;
    if (top < a.top || top + h > a.bottom) continue;
    if (!Free(box(top))) continue;
    t.y = top;
    Taken().push_back(box(top));
    return true;
  }
  return false;
}

}  // namespace

void SayaLateTextsForget() {
  Texts().clear();
  Taken().clear();
}

void SayaTextTaken(const platform::Rect& box) { Taken().push_back(box); }

void SayaLateMonthLabel(int32_t x, int32_t y, const std::string& text, platform::Color colour) {
  Texts().push_back({x, y, text, colour, false, {}});
}

void SayaLateLabel(int32_t x, int32_t y, const std::string& text, platform::Color colour, const platform::Rect& area) {
  Texts().push_back({x, y, text, colour, true, area});
}

void SayaLateTextsDraw() {
  if (ChartCanvas) {
    platform::Canvas& c = *ChartCanvas;
    // the month labels at their own places first: the labels move off them
    std::vector<HungLabel> months;
    for (LateText& t : Texts())
      if (!t.placed && Place(c, t)) months.push_back({t.x, t.y, t.text, t.colour});
    HungLabelsOnGround(c, months, ChartLeft + 2, SayaChartRight - 2, 0, TeisuRec.GamenColor);
    for (LateText& t : Texts()) {
      if (!t.placed || !Place(c, t)) continue;
      c.SetFontColor(t.colour);
      ChartTextOnGround(t.x, t.y, t.text);
    }
    c.SetFontColor(TeisuRec.MojiColor);
  }
  SayaLateTextsForget();
}
