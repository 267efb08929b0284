#include "chart/ChartStatusText.h"

#include "chart/ChartDrawState.h"
#include "chart/ChartLin.h"
#include "store/TeisuIO.h"

void ChartStatusText(int32_t x, int32_t y, const std::string& text) {
  ChartStatusText(x, y, text, TeisuRec.MojiColor);
}

namespace {
void StatusTextOut(int32_t x, int32_t y, const std::string& text, platform::Color colour) {
  auto& c = *ChartCanvas;
  const auto style = c.GetBrushStyle();
  const auto brush = c.BrushColor();
  // Opaque over the background, so that trailing blanks cover a longer text before.
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(TeisuRec.GamenColor);
  c.SetFontColor(colour);
  c.TextOut(x, y, text);
  c.SetFontColor(TeisuRec.MojiColor);
  c.SetBrushColor(brush);
  c.SetBrushStyle(style);
}
}  // namespace

void ChartStatusText(int32_t x, int32_t y, const std::string& text, platform::Color colour) {
  if (!ChartCanvas) return;
  StatusTextOut(x, y, text, colour);
  // A later text at the same place covers the earlier one, on screen and here.
  std::erase_if(CommandTexts,
                [&](const ChartStatusTextType& t) { return t.canvas == ChartCanvas && t.x == x && t.y == y; });
  CommandTexts.push_back({ChartCanvas, x, y, text, colour});
  if (ChartWindowLink.Refresh) ChartWindowLink.Refresh();
}

void ChartCommandBegin() { CommandTexts.clear(); }

void ChartStatusTextsReplay() {
  if (!ChartCanvas) return;
  for (const ChartStatusTextType& t : CommandTexts)
    if (t.canvas == ChartCanvas) StatusTextOut(t.x, t.y, t.text, t.colour);
}

void ChartTell(const std::string& line) { ChartStatusText(ChartPromptX(), 0, line, platform::clRed); }

namespace {
// The window's outer width or height; the client area's before the window is there.
int32_t WindowExtent(bool width) {
  if (ChartWindowLink.GetBounds) {
    int32_t l = 0, t = 0, w = 0, h = 0;
    ChartWindowLink.GetBounds(l, t, w, h);
    const int32_t v = width ? w : h;
    if (v > 0) return v;
  }
  return width ? ChartClientWidth() : ChartClientHeight();
}
}  // namespace

int32_t ChartWindowWidth() { return WindowExtent(true); }

int32_t ChartWindowHeight() { return WindowExtent(false); }

int32_t ChartPromptX() { return ChartTrunc(ChartWindowWidth() * 0.8 * 0.315); }
