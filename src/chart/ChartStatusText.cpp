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

namespace {
platform::Rect BoxOf(const ChartStatusTextType& t) {
  auto& c = *ChartCanvas;
  return {t.x, t.y, t.x + c.TextWidth(t.text), t.y + c.TextHeight(t.text)};
}
bool Meets(const platform::Rect& a, const platform::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

void ChartStatusText(int32_t x, int32_t y, const std::string& text, platform::Color colour) {
  if (!ChartCanvas) return;
  const ChartStatusTextType shown{ChartCanvas, x, y, text, colour};
  const platform::Rect box = BoxOf(shown);
  // A message takes the place of the ones it would be written over: they
  // are cleared first (a shorter one at another x left the start of the
  // one before standing), and not written again by a redraw.
  auto under = [&](const ChartStatusTextType& t) {
    return t.canvas == ChartCanvas && ((t.x == x && t.y == y) || Meets(BoxOf(t), box));
  };
  auto& c = *ChartCanvas;
  const auto style = c.GetBrushStyle();
  const auto brush = c.BrushColor();
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(TeisuRec.GamenColor);
  for (const ChartStatusTextType& t : ShownTexts)
    if (under(t)) c.FillRect(BoxOf(t));
  c.SetBrushColor(brush);
  c.SetBrushStyle(style);
  std::erase_if(ShownTexts, under);
  std::erase_if(CommandTexts, under);
  StatusTextOut(x, y, text, colour);
  CommandTexts.push_back(shown);
  ShownTexts.push_back(shown);
  if (ChartWindowLink.Refresh) ChartWindowLink.Refresh();
}

void ChartStatusTextBeside(int32_t x, int32_t y, const std::string& text) {
  if (!ChartCanvas) return;
  const ChartStatusTextType shown{ChartCanvas, x, y, text, TeisuRec.MojiColor};
  auto here = [&](const ChartStatusTextType& t) { return t.canvas == ChartCanvas && t.x == x && t.y == y; };
  std::erase_if(ShownTexts, here);
  std::erase_if(CommandTexts, here);
  StatusTextOut(x, y, text, shown.colour);
  CommandTexts.push_back(shown);
  ShownTexts.push_back(shown);
  if (ChartWindowLink.Refresh) ChartWindowLink.Refresh();
}

void ChartCommandBegin() { CommandTexts.clear(); }

void ChartStatusTextsReplay() {
  if (!ChartCanvas) return;
  // the redraw painted over whatever was shown before
  std::erase_if(ShownTexts, [](const ChartStatusTextType& t) { return t.canvas == ChartCanvas; });
  for (const ChartStatusTextType& t : CommandTexts)
    if (t.canvas == ChartCanvas) {
      StatusTextOut(t.x, t.y, t.text, t.colour);
      ShownTexts.push_back(t);
    }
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
