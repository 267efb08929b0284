// Indicator panels under the printed price area, in the order of the page's
// panel pass. The VR panel is drawn; the other panels come with their own
// painters.
#include <algorithm>
#include <string>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

namespace {

int32_t PanelX(int32_t i) { return ChartTrunc((PrintBarX(i) + PrintBarX(i + 1)) * 0.5); }

void Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, platform::Color c) {
  PrintCanvas->SetPenColor(c);
  PrintLine(x1, y1, x2, y2);
}

}  // namespace

double PrintVrValue(float v) { return v > 500 ? (v - 500) * 0.1 + 500 : double(v); }

void PrintVrLine(int32_t height, int32_t bottom) {
  if (!PrintCanvas) return;
  const double L = TeisuRec.VrShitaMrgn, U = TeisuRec.VrUeMrgn;
  if (U == L) return;  // a scale of no height leaves the line out
  auto y = [&](double v) { return ChartTrunc(bottom - (v - L) * height / (U - L)); };
  const platform::Color line = TeisuRec.ClrVr, upper = TeisuRec.ClrVrMrgn[0], lower = TeisuRec.ClrVrMrgn[1];
  bool have = false;
  int32_t xp = 0, yp = 0;
  double p = 0;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (i < 1 || i > IndicatorLastRow) continue;
    const int32_t x = PanelX(i);
    if (x < PrintChartLeft) continue;
    const double v = PrintVrValue(IndicatorTable[i].Vr);
    if (v == 0) continue;
    const int32_t yv = y(v);
    if (!have) {
      PrintCanvas->SetPixel(x, yv, line);
    } else {
      const int32_t xm = ChartTrunc((xp + x) * 0.5);
      const int32_t x1 = ChartTrunc(xp + (x - xp) / 3.0), x2 = ChartTrunc(xp + 2.0 * (x - xp) / 3.0);
      const int32_t yU = y(U), yL = y(L);
      if (v > U) {
        if (p >= U) {
          Segment(xp, yp, x, yv, upper);
        } else if (p >= L) {
          Segment(xp, yp, xm, yU, line);
          Segment(xm, yU, x, yv, upper);
        } else {
          Segment(xp, yp, x1, yL, lower);
          Segment(x1, yL, x2, yU, line);
          Segment(x2, yU, x, yv, upper);
        }
      } else if (v == U) {
        Segment(xp, yp, x, yv, p >= U ? upper : line);
      } else if (v > L) {
        if (p >= U) {
          Segment(xp, yp, xm, yU, upper);
          Segment(x, yv, xm, yU, line);
        } else if (p >= L) {
          Segment(xp, yp, x, yv, line);
        } else {
          Segment(xp, yp, xm, yL, lower);
          Segment(x, yv, xm, yL, line);
        }
      } else if (v == L) {
        Segment(xp, yp, x, yv, p >= L ? line : lower);
      } else {
        if (p >= U) {
          Segment(xp, yp, x1, yU, upper);
          Segment(x1, yU, x2, yL, line);
          Segment(x2, yL, x, yv, lower);
        } else if (p >= L) {
          Segment(xp, yp, xm, yL, line);
          Segment(x, yv, xm, yL, lower);
        } else {
          Segment(xp, yp, x, yv, lower);
        }
      }
    }
    xp = x;
    yp = yv;
    p = v;
    have = true;
  }
}

void PrintVrPanel(int32_t bottom, int32_t height, platform::Color reference) {
  if (!PrintCanvas) return;
  platform::Canvas& c = *PrintCanvas;
  const int32_t d = (bottom - height) - PriceAreaBottom;
  if (d >= 1 && d <= 2) height += d;
  if (d >= -2 && d <= -1) height += -d;
  SetPrintPenWidth((TeisuRec.LineBoldFlags & 8) ? 1 : 0);
  if (LineFlagsMisc & 1) {
    const int k = CurAshi == AshiType::Day ? TeisuDay : CurAshi == AshiType::Week ? TeisuWeek : TeisuMonth;
    VrCalc(TeisuRec.Ashi[k].VrPeriod);
    PrintVrLine(height, bottom);
  }
  SetPrintPenWidth(0);
  c.SetPenColor(reference);
  c.SetFontColor(reference);
  const int32_t th = ChartTrunc(c.FontHeight() * 0.5);
  const bool rsiShown = (PanelFlagsB & 0x10) != 0;
  PrintTextOut(ChartTrunc(PrintChartLeft * 1.1), bottom + th, "VR" + std::to_string(TeisuRec.VrShitaMrgn) + "%");
  if (!rsiShown) PrintChainHLine(PrintChartLeft, ChartRight, bottom, platform::clBlack);
  const int32_t top = bottom - height;
  PrintTextOut(ChartTrunc(PrintChartLeft * 0.3), top + th, "VR " + std::to_string(TeisuRec.VrUeMrgn) + "%");
  if (!rsiShown) PrintChainHLine(PrintChartLeft, ChartRight, top, platform::clRed);
  c.SetPenColor(platform::clBlack);
  c.SetFontColor(platform::clBlack);
}

void PrintLowerPanels() {
  // MACD, histogram, stochastics, bull/bear power, DMI, S-ROC, ROC,
  // momentum, power line, RCI, RSI, deviation and energy come with their
  // own painters; the VR panel is drawn here.
  if (PanelFlagsB & 0x20) PrintVrPanel(PanelBottom[VrPanel], PanelHeight[VrPanel], platform::clBlack);
}
