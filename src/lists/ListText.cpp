/*
 * Draws short texts straight onto the chart canvas and refreshes the chart; without a canvas,
 * drawing is skipped and the width is 0.
 */
#include "app/Navigator.h"
#include "lists/ListText.h"

#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "store/TeisuIO.h"

void ListStatusTextColor(int32_t x, int32_t y, const std::string& text, platform::Color colour) {
  if (!ChartCanvas) return;
  auto& c = *ChartCanvas;
  c.SetBrushColor(TeisuRec.GamenColor);
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetFontColor(colour);
  c.TextOut(x, y, text);
  c.SetFontColor(TeisuRec.MojiColor);
  nav::Call(nav::ChartRefresh);
}

void ListStatusText(int32_t x, int32_t y, const std::string& text) {
  ListStatusTextColor(x, y, text, TeisuRec.MojiColor);
}

int32_t ListChartWidth() { return ChartCanvas ? ChartCanvas->Width() : 0; }

// A width of 1010 gives 254.52, so x is 254.
int32_t KeyPromptX() { return ChartTrunc(ListChartWidth() * 0.8 * 0.315); }

