// Indicator panels under the printed price area, in the order of the page's
// panel pass. Each panel computes its indicator with the chart's kernel and
// draws into its band (bottom y, height) on the page's bars. The zone colours
// above the upper level are red on paper; the settings keep their own.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <functional>
#include <string>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartLegColour.h"
#include "chart/ChartLin.h"
#include "chart/ChartPane.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;

// Dereferences PrintCanvas without a test; the panel functions below return early while it is
// null, before they come here.
platform::Canvas& C() { return *PrintCanvas; }

// Rows count from 1, so row 0 is refused along with those past IndicatorLastRow. It is the bounds
// check made before IndicatorTable and BarArray are indexed with a page bar.
bool InRow(int32_t i) { return i >= 1 && i <= IndicatorLastRow; }
// The row test has to come first: the short circuit keeps BarArray from being read outside its
// rows. A date of 0 marks a row without a bar.
bool Dated(int32_t i) { return InRow(i) && BarArray[i].Date != 0; }
// The point's x is halfway between the left edge of bar i and that of bar i + 1: edges at 100 and
// 108 give 104. It therefore needs a position for the bar after the last one too.
int32_t PanelX(int32_t i) { return ChartTrunc((PrintBarX(i) + PrintBarX(i + 1)) * 0.5); }
// Half a bar's width from the bar's left edge, so it does not depend on the next bar as PanelX
// does. The stochastics and MACD lines use this one; a curve compared with theirs must use the
// same function.
int32_t MidX(int32_t i) { return PrintBarX(i) + ChartRound(double(PrintBarWidth) * 0.5); }
// Half the font height, used as a step for placing labels. It takes the sign of FontHeight, which
// Label also allows to be negative, so adding it to y may move a label up or down.
int32_t Th() { return ChartTrunc(C().FontHeight() * 0.5); }

// The colour stays on the pen afterwards. A panel must therefore set its own colour before a later
// HLine or bare PrintLine, which draw with the pen as it is.
void Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color c) {
  C().SetPenColor(c);
  PrintLine(x1, y1, x2, y2);
}
// Bit 8 of LineBoldFlags asks for bold curves. Panels call this before their curves and set the
// width back to 0 before the frame, so that the level lines stay thin.
void LinePen() { SetPrintPenWidth((TeisuRec.LineBoldFlags & 8) ? 1 : 0); }
// A level line across the panel, solid or chained; its y is kept for the
// labels printed after it.
void HLine(int32_t y) {
  // Drawn in the current pen colour, unlike ChainLine, which is handed its colour.
  PrintLine(PrintChartLeft, y, ChartRight, y);
  PrintPaneLevels.push_back(y);
}
void ChainLine(int32_t y, Color c) {
  PrintChainHLine(PrintChartLeft, ChartRight, y, c);
  PrintPaneLevels.push_back(y);
}
std::string AshiText() {
  std::string s;
  AshiLabel(PrintAshi, s);
  return s;
}
// With 12 or 6 bars on view the stochastics and histogram panels leave their labels out.
bool SmallChart() { return VisibleBarCount == 12 || VisibleBarCount == 6; }

// A panel label: one of the left margin ends before the chart's axis (moved
// left, and smaller when the margin is too narrow for it), and a label that
// would stand on one printed before it on the panels is left out (in small
// panels the labels of a level and of the panel's title met).
void Label(int32_t x, int32_t y, const std::string& s) {
  platform::Canvas& c = C();
  // `room` is the furthest x a margin label may reach, one space short of the axis. The font
  // height is kept because the loop below may change it for this one label.
  const int32_t kept = c.FontHeight(), room = PrintChartLeft - c.TextWidth(" ");
  int32_t h = kept, w = c.TextWidth(s);
  if (x < PrintChartLeft && x + w > room) {
    // Works towards zero from either sign, one unit a step: -12 becomes -11, then -10, until the
    // text fits or the size reaches 6. At 6 the loop ends even if the text is still too wide.
    while (w > room && std::abs(h) > 6) {
      h += h < 0 ? 1 : -1;
      c.SetFontHeight(h);
      w = c.TextWidth(s);
    }
    // Puts the right end at `room`, but not left of the page. With room 56 and a text 40 wide, a
    // label asked for at x 30 would end at 70, so it moves to 16.
    x = std::max(0, std::min(x, room - w));
  }
  const std::array<int32_t, 4> box{x, y, x + w, y + c.TextHeight(s)};
  bool free = true;
  // The comparisons are strict, so boxes that merely touch do not count as overlapping.
  for (const auto& r : PrintPaneLabels)
    if (box[0] < r[2] && r[0] < box[2] && box[1] < r[3] && r[1] < box[3]) free = false;
  // The label printed first keeps its place, so the order of the calls is the order of priority. A
  // label that is left out is not recorded and blocks nothing later.
  if (free) {
    PrintPaneLabels.push_back(box);
    PrintTextOut(x, y, s);
  }
  // Without this a label shrunk for the margin would make the following ones small as well.
  if (h != kept) c.SetFontHeight(kept);
}
// A label of the level (or the middle) at `y`, standing above it: its foot on
// the line, so that the line runs under its letters, not through them; under
// it where the level line above would run through it (a small panel).
void LevelLabel(int32_t x, int32_t y, const std::string& s) {
  // The outer fifth of the text height, at least 2, may be touched by a line. For a height of 20
  // the inset is 4, and a line counts as crossing from top + 4 to top + 15.
  const int32_t h = C().TextHeight(s), inset = std::max(2, h / 5);
  // Looks only at lines already recorded in PrintPaneLevels, so a panel's lines should be drawn
  // before the labels that are to avoid them. The label's own level is exempt.
  auto crossed = [&](int32_t top) {
    for (int32_t l : PrintPaneLevels)
      if (l != y && l >= top + inset && l < top + h - inset) return true;
    return false;
  };
  const int32_t above = y - h, under = y + 2;
  const bool out = above < PrintPaneBandTop;  // above the panel's band
  // The label goes under its line only if the place above is bad and the place below is clear. If
  // both are crossed it stays above, since moving would gain nothing.
  Label(x, (out || crossed(above)) && !crossed(under) ? under : above, s);
}
// The label of the line at a panel's top, standing under it inside the panel.
void TopLabel(int32_t x, int32_t y, const std::string& s) { Label(x, y + 2, s); }

// A polyline over the page's bars: `value` gives the point of bar i (false: skipped).
template <class F, class D>
void Polyline(F point, D draw) {
  // Until a first point has been found there is nothing to join, so a page with a single usable
  // point draws no line at all.
  bool have = false;
  int32_t xp = 0, yp = 0;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    int32_t x = 0, y = 0;
    // A skipped bar leaves the previous point in place, so the next usable bar is joined straight
    // to it: the line bridges gaps instead of breaking.
    if (!point(i, x, y)) continue;
    if (have) draw(xp, yp, x, y);
    xp = x;
    yp = y;
    have = true;
  }
}

}  // namespace

// ---- zone colouring ---------------------------------------------------------------------------

void PrintThreeZoneSegment(int32_t xp, int32_t yp, int32_t x, int32_t y, int32_t yu, int32_t yl, Color line,
                           Color upper, Color lower, bool strict) {
  // Where a segment crosses a level it is bent to meet that level at half its width, not at the
  // true crossing: from x 100 to x 110 the colour changes at 105.
  const int32_t xm = ChartTrunc((xp + x) * 0.5);
  auto between = [&](int32_t v) { return v >= yu && v <= yl; };
  // below / above on the page: y larger is lower
  auto belowL = [&](int32_t v, bool onOk) { return onOk ? v >= yl : v > yl; };
  // In these helpers `onOk` tells whether a point exactly on the level counts as being on the
  // asked side.
  auto aboveL = [&](int32_t v, bool onOk) { return onOk ? v <= yl : v < yl; };
  auto aboveU = [&](int32_t v, bool onOk) { return onOk ? v <= yu : v < yu; };
  auto belowU = [&](int32_t v, bool onOk) { return onOk ? v >= yu : v > yu; };
  // `strict` matters when one end lies above yu and the other exactly on yl. With yu 20, yl 80 and
  // a segment from y 10 to y 80, the loose form splits at 80 into line and lower colour, the
  // strict form splits at 20 into upper and line colour.
  const bool loose = !strict;
  // This test comes first and includes both levels, so a segment running along a level takes the
  // line colour. The next two tests also include their level, which lets a segment that starts on
  // it and leaves outwards take the outer colour whole.
  if (between(yp) && between(y)) {
    Segment(xp, yp, x, y, line);
  } else if (yp <= yu && y <= yu) {
    Segment(xp, yp, x, y, upper);
  } else if (yp >= yl && y >= yl) {
    Segment(xp, yp, x, y, lower);
  } else if (aboveL(yp, false) && belowL(y, loose)) {
    // A fall from above yu to below yl lands here too. It is split once, at yl, and its first half
    // has the line colour. The opposite climb is handled the same way in the next branch.
    Segment(xp, yp, xm, yl, line);
    Segment(x, y, xm, yl, lower);
  } else if (belowL(yp, loose) && aboveL(y, false)) {
    Segment(xp, yp, xm, yl, lower);
    Segment(x, y, xm, yl, line);
  } else if (belowU(yp, false) && aboveU(y, loose)) {
    Segment(xp, yp, xm, yu, line);
    Segment(x, y, xm, yu, upper);
  } else if (aboveU(yp, loose) && belowU(y, false)) {
    Segment(xp, yp, xm, yu, upper);
    Segment(x, y, xm, yu, line);
  } else {
    Segment(xp, yp, x, y, line);
  }
}

// Numbers the zones from the top down, in the order of the colour table in PrintDeviationLine. A
// value on a level belongs to the zone nearer zero: with top 20 and ue 10, a value of 20 gives 1,
// 10 and -10 give 2, -20 gives 3 and -21 gives 4.
int32_t PrintDeviationZone(double v, double top, double ue) {
  if (v > top) return 0;
  if (v > ue) return 1;
  if (v >= -ue) return 2;
  if (v >= -top) return 3;
  return 4;
}

namespace {

// ---- VR ---------------------------------------------------------------------------------------

void Seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color c) { Segment(x1, y1, x2, y2, c); }

}  // namespace

// Above 500 the excess is squeezed to a tenth, so 800 is plotted as 530. The two parts meet at 500
// without a jump.
double PrintVrValue(float v) { return v > 500 ? (v - 500) * 0.1 + 500 : double(v); }

// Height comes before bottom here, the other way round from PrintVrPanel; both are int32_t, so a
// swap compiles unnoticed. VrCalc must have filled the Vr column first.
void PrintVrLine(int32_t height, int32_t bottom) {
  if (!PrintCanvas) return;
  const double L = TeisuRec.VrShitaMrgn, U = TeisuRec.VrUeMrgn;
  if (U == L) return;  // a scale of no height leaves the line out
  // Puts L on the bottom edge and U on the top edge. With L 50, U 150, bottom 400 and height 100,
  // a value of 100 lies at y 350. Values beyond the levels fall outside the band and are cut by
  // the clip set in PrintLowerPanels.
  auto y = [&](double v) { return ChartTrunc(bottom - (v - L) * height / (U - L)); };
  const Color line = TeisuRec.ClrVr, upper = platform::clRed, lower = TeisuRec.ClrVrMrgn[1];
  bool have = false;
  int32_t xp = 0, yp = 0;
  // The previous value is kept beside its y because zones are decided on the values themselves,
  // not on page positions that have lost their fractions.
  double p = 0;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (!InRow(i)) continue;
    const int32_t x = PanelX(i);
    if (x < PrintChartLeft) continue;
    const double v = PrintVrValue(IndicatorTable[i].Vr);
    // Zero is taken as no value; the line then joins the neighbours on either side.
    if (v == 0) continue;
    const int32_t yv = y(v);
    if (!have) {
      // The first point has no predecessor, so a dot marks it; a page with one usable bar still
      // shows something.
      C().SetPixel(x, yv, line);
    } else {
      // The middle is the bend where one level is crossed, the thirds below are the bends where
      // both are. From x 100 to x 130 the thirds lie at 110 and 120, giving equal parts to the
      // three colours.
      const int32_t xm = ChartTrunc((xp + x) * 0.5);
      const int32_t x1 = ChartTrunc(xp + (x - xp) / 3.0), x2 = ChartTrunc(xp + 2.0 * (x - xp) / 3.0);
      const int32_t yU = y(U), yL = y(L);
      if (v > U) {
        if (p >= U) {
          Seg(xp, yp, x, yv, upper);
        } else if (p >= L) {
          Seg(xp, yp, xm, yU, line);
          Seg(xm, yU, x, yv, upper);
        } else {
          // The climb starts under L and ends over U, so it takes three pieces: lower colour to L,
          // line colour to U, upper colour to the end.
          Seg(xp, yp, x1, yL, lower);
          Seg(x1, yL, x2, yU, line);
          Seg(x2, yU, x, yv, upper);
        }
      } else if (v == U) {
        // An end exactly on U is not split. The segment takes the upper colour when it comes from
        // U or above and the line colour otherwise, even when it started under L.
        Seg(xp, yp, x, yv, p >= U ? upper : line);
      } else if (v > L) {
        if (p >= U) {
          Seg(xp, yp, xm, yU, upper);
          Seg(x, yv, xm, yU, line);
        } else if (p >= L) {
          Seg(xp, yp, x, yv, line);
        } else {
          Seg(xp, yp, xm, yL, lower);
          Seg(x, yv, xm, yL, line);
        }
      } else if (v == L) {
        // The mirror case on L: line colour when it comes from L or above, lower colour from
        // beneath.
        Seg(xp, yp, x, yv, p >= L ? line : lower);
      } else {
        if (p >= U) {
          Seg(xp, yp, x1, yU, upper);
          Seg(x1, yU, x2, yL, line);
          Seg(x2, yL, x, yv, lower);
        } else if (p >= L) {
          Seg(xp, yp, xm, yL, line);
          Seg(x, yv, xm, yL, lower);
        } else {
          Seg(xp, yp, x, yv, lower);
        }
      }
    }
    xp = x;
    yp = yv;
    p = v;
    have = true;
  }
}

void PrintVrPanel(int32_t bottom, int32_t height, Color reference) {
  if (!PrintCanvas) return;
  platform::Canvas& c = C();
  const int32_t d = (bottom - height) - PriceAreaBottom;
  // Closes a gap of one or two units under the price area by making the panel taller. With the
  // price area ending at 400, bottom 500 and height 98, the gap is 2, the height becomes 100 and
  // the top meets 400.
  if (d >= 1 && d <= 2) height += d;
  if (d >= -2 && d <= -1) height += -d;
  LinePen();
  // The bit switches the calculation and the curve; the level labels below are printed either way.
  if (LineFlagsMisc & 1) {
    // Whatever is neither daily nor weekly uses the monthly settings, yearly bars included.
    const int k = CurAshi == AshiType::Day ? TeisuDay : CurAshi == AshiType::Week ? TeisuWeek : TeisuMonth;
    VrCalc(TeisuRec.Ashi[k].VrPeriod);
    PrintVrLine(height, bottom);
  }
  SetPrintPenWidth(0);
  c.SetPenColor(reference);
  c.SetFontColor(reference);
  // With the RSI panel switched on, the VR levels keep their labels but get no chain lines. They
  // are then not recorded in PrintPaneLevels either.
  const bool rsiShown = (PanelFlagsB & 0x10) != 0;
  LevelLabel(ChartTrunc(PrintChartLeft * 1.1), bottom, "VR" + std::to_string(TeisuRec.VrShitaMrgn) + "%");
  if (!rsiShown) ChainLine(bottom, platform::clBlack);
  const int32_t top = bottom - height;
  TopLabel(ChartTrunc(PrintChartLeft * 0.3), top, "VR " + std::to_string(TeisuRec.VrUeMrgn) + "%");
  if (!rsiShown) ChainLine(top, platform::clRed);
  // Back to black, so that a later panel which draws before choosing a colour does not take over
  // this one's.
  c.SetPenColor(platform::clBlack);
  c.SetFontColor(platform::clBlack);
}

// ---- RSI and its band -------------------------------------------------------------------------

void PrintRsiLine(int32_t height, int32_t bottom) {
  const double L = TeisuRec.RsiShitaMrgn, U = TeisuRec.RsiUeMrgn;
  if (U == L) return;
  auto y = [&](double v) { return ChartTrunc(bottom - (v - L) * height / (U - L)); };
  // The scale puts the upper level on the top edge and the lower one on the bottom edge, so the
  // panel's edges are at the same time the borders of the colour zones.
  const int32_t yu = bottom - height, yl = bottom;
  const Color line = TeisuRec.ClrRsi;
  bool have = false;
  int32_t xp = 0, yp = 0;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (!Dated(i)) continue;
    const int32_t x = PanelX(i);
    if (x < PrintChartLeft) continue;
    // No test for zero here, unlike the VR line: an RSI of 0 on a dated bar is plotted.
    const int32_t yv = y(IndicatorTable[i].Rsi);
    if (!have)
      C().SetPixel(x, yv, line);
    else
      PrintThreeZoneSegment(xp, yp, x, yv, yu, yl, line, platform::clRed, TeisuRec.ClrRsiMrgn[1], true);
    xp = x;
    yp = yv;
    have = true;
  }
}

void PrintRsiPanel(int32_t bottom, int32_t height, int32_t bollBottom, int32_t bollHeight, Color reference) {
  (void)bollBottom;
  (void)bollHeight;
  if (!PrintCanvas) return;
  if (TeisuRec.RsiUeMrgn == TeisuRec.RsiShitaMrgn) return;  // no scale: no panel
  // Fills the Rsi column for the curve below and also for PrintRsiBollingerPanel, which runs no
  // RSI calculation of its own. The equal-levels return above skips this step as well.
  RsiCalc(RsiPeriod);
  int32_t b = bottom, h = height;
  if (PanelFlagsB & 0x80) {
    // With the band panel switched on the RSI takes half its height and moves up: height 200 and
    // bottom 600 give h 100 and b 545, so the curve's scale runs from 445 to 545.
    h = ChartTrunc(height * 0.5);
    b = bottom - ChartTrunc(h * 0.55);
  }
  LinePen();
  PrintRsiLine(h, b);
  SetPrintPenWidth(0);
  ChainLine(b - h, reference);
  ChainLine(b, reference);
  C().SetFontColor(reference);
  const int32_t lx = ChartTrunc(PrintChartLeft * 0.3);
  TopLabel(lx, b - h, "RSI " + std::to_string(TeisuRec.RsiUeMrgn) + "%");
  LevelLabel(lx, b, "RSI " + std::to_string(TeisuRec.RsiShitaMrgn) + "%");
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
}

// Draws a mean and two bands over the RSI on the RSI panel's scale, then %b, the place of the RSI
// between the bands, on a scale of its own in the lower panel. It reads the Rsi column as it
// stands, so RsiCalc must have run.
void PrintRsiBollingerPanel(int32_t rsiBottom, int32_t rsiHeight, int32_t bollBottom, int32_t bollHeight, int32_t) {
  if (!PrintCanvas) return;
  const double L = TeisuRec.RsiShitaMrgn, U = TeisuRec.RsiUeMrgn;
  if (U == L) return;
  auto yR = [&](double v) { return ChartTrunc(rsiBottom - (v - L) * rsiHeight / (U - L)); };
  // Start values beyond the expected %b, so that the first bar replaces both.
  double pMax = -30000, pMin = 30000;
  bool have = false;
  int32_t xp = 0, ym = 0, yu = 0, yl = 0;
  LinePen();
  // The window takes 50 rows ending at bar i, so bar 50 is the first whose window starts at row 1.
  // A lower start would index rows at or below 0.
  for (int32_t i = std::max(PrintFirstBar, 50); i <= PrintLastBar; ++i) {
    if (!InRow(i)) continue;
    const int32_t x = PanelX(i);
    if (x < PrintChartLeft) continue;
    double sum = 0;
    for (int32_t j = i - 49; j <= i; ++j) sum += IndicatorTable[j].Rsi;
    const double m = sum / 50;
    // A mean of zero is taken as a window without RSI values and gives no band point.
    if (m == 0) continue;
    double sq = 0;
    for (int32_t j = i - 49; j <= i; ++j) sq += (IndicatorTable[j].Rsi - m) * (IndicatorTable[j].Rsi - m);
    // Divides by 49, one less than the window, which makes it the sample standard deviation.
    const double s = std::sqrt(sq / 49);
    auto& row = IndicatorTable[i];
    row.RsiBandUpper = float(m + 2.1 * s);
    row.RsiBandLower = float(m - 2.1 * s);
    // Guards the division when the bands coincide; the row then keeps the RsiPercentB it had, and
    // that value enters the range below. With an RSI of 60 between bands at 40 and 80, %b is 0.5;
    // it passes 1 or drops under 0 when the RSI leaves the bands.
    if (row.RsiBandUpper != row.RsiBandLower)
      row.RsiPercentB = float((row.Rsi - row.RsiBandLower) / (row.RsiBandUpper - row.RsiBandLower));
    pMax = std::max<double>(pMax, row.RsiPercentB);
    pMin = std::min<double>(pMin, row.RsiPercentB);
    const int32_t a = yR(m), u = yR(row.RsiBandUpper), l = yR(row.RsiBandLower);
    if (have) {
      Segment(xp, ym, x, a, TeisuRec.ClrRsiBollinger);
      Segment(xp, yu, x, u, TeisuRec.ClrRsiBollinger);
      Segment(xp, yl, x, l, TeisuRec.ClrRsiBollinger);
    }
    xp = x;
    ym = a;
    yu = u;
    yl = l;
    have = true;
  }
  if (!have || pMax == pMin) {
    C().SetPenColor(platform::clBlack);
    SetPrintPenWidth(0);
    return;  // no %b scale: the band stays, the %b line and its frame are left out
  }
  // Safe to divide only after the return above has ruled out equal extremes.
  auto yP = [&](double v) { return ChartTrunc(bollBottom - (v - pMin) * bollHeight / (pMax - pMin)); };
  Polyline(
      [&](int32_t i, int32_t& x, int32_t& y) {
        if (i < 50 || !InRow(i)) return false;
        x = PanelX(i);
        if (x < PrintChartLeft) return false;
        y = yP(IndicatorTable[i].RsiPercentB);
        return true;
      },
      [](int32_t a, int32_t b, int32_t c, int32_t d) { Segment(a, b, c, d, TeisuRec.ClrRsiPercentB); });
  SetPrintPenWidth(0);
  const int32_t th = ChartTrunc(C().FontHeight() * 0.7);
  C().SetFontColor(TeisuRec.ClrRsiPercentB);
  C().SetPenColor(platform::clBlack);
  const int32_t lx = ChartTrunc(PrintChartLeft * 0.3);
  HLine(yP(pMax));
  // The 0.8 and 0.2 lines go through the same scale as the curve. With extremes 0 and 1, bottom
  // 600 and height 100 they lie at 520 and 580; if the range does not reach them they fall outside
  // the lower panel.
  HLine(yP(0.8));
  Label(lx, yP(0.8) - th, "%b:" + FormatN(0.8, 5, 1));
  HLine(yP(0.2));
  Label(lx, yP(0.2) - th, "%b:" + FormatN(0.2, 5, 1));
  HLine(yP(pMin));
  // The title stands at the height of 0.5, where no line is drawn; the lines recorded above still
  // make it move if one would run through it.
  LevelLabel(lx, yP(0.5), "RSIﾎﾞﾘﾝｼﾞｬｰ");
  C().SetFontColor(platform::clBlack);
}

// ---- energy, deviation, RCI -------------------------------------------------------------------

namespace {

// Scale for indicators that swing around zero: a value equal to `scale` lies `half` above y0. With
// y0 300, half 100 and scale 100, 80 lies at 220 and -80 at 380. The scale must not be 0.
int32_t CentreY(int32_t y0, int32_t half, double v, double scale) { return ChartTrunc(y0 - v * half / scale); }

}  // namespace

void PrintEnergyLine(int32_t kind, int32_t half, int32_t y0, Color line) {
  const int32_t m = TeisuRec.EnergyMrgn;
  // The margin is used with both signs, so the two levels lie at equal distances from the centre
  // line.
  const int32_t yu = CentreY(y0, half, m, 100), yl = CentreY(y0, half, -m, 100);
  bool have = false;
  int32_t xp = 0, yp = 0;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (!Dated(i)) continue;
    const int32_t x = PanelX(i);
    if (x < PrintChartLeft) continue;
    // Kind 1 reads the short column and other kinds the long one; EnergyCalc for the same kind has
    // to run before.
    const float v = kind == 1 ? IndicatorTable[i].EnergyRatioShort : IndicatorTable[i].EnergyRatioLong;
    const int32_t y = CentreY(y0, half, v, 100);
    if (!have)
      C().SetPixel(x, y, line);
    else
      PrintThreeZoneSegment(xp, yp, x, y, yu, yl, line, platform::clRed, TeisuRec.ClrEnergyMrgn[1], false);
    xp = x;
    yp = y;
    have = true;
  }
}

// Takes height before bottom, unlike the other panel functions; the call in PrintLowerPanels
// follows that order.
void PrintEnergyPanel(int32_t height, int32_t bottom, Color reference) {
  if (!PrintCanvas) return;
  const int32_t half = ChartTrunc(height * 0.5), y0 = bottom - half;
  LinePen();
  if (LineFlagsMisc & 4) {
    EnergyCalc(1, EnergyPeriods[1]);
    PrintEnergyLine(1, half, y0, TeisuRec.ClrEnergy[0]);
  }
  if (LineFlagsMisc & 8) {
    EnergyCalc(2, EnergyPeriods[2]);
    PrintEnergyLine(2, half, y0, TeisuRec.ClrEnergy[1]);
  }
  SetPrintPenWidth(0);
  // A yearly chart gets the curves without levels and labels.
  if (PrintAshi == AshiType::Year) return;
  const int32_t m = TeisuRec.EnergyMrgn, lx = ChartTrunc(PrintChartLeft * 0.3);
  const int32_t yu = CentreY(y0, half, m, 100), yl = CentreY(y0, half, -m, 100);
  C().SetFontColor(reference);
  ChainLine(yu, reference);
  LevelLabel(lx, yu, "ｴﾈ " + std::to_string(m) + "%");
  ChainLine(yl, reference);
  LevelLabel(lx, yl, "ｴﾈ-" + std::to_string(m) + "%");
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
}

void PrintDeviationLine(int32_t k, int32_t half, int32_t y0) {
  const double top = TeisuRec.KairiTopMrgn, ue = TeisuRec.KairiUeMrgn;
  // `top` is the divisor of the scale, so without it nothing can be placed.
  if (top == 0) return;
  // Indexed by the result of PrintDeviationZone. Entry 2, the middle zone, has the line's own
  // colour; k runs from 2, hence the k - 2.
  const Color zone[5] = {platform::clRed, TeisuRec.ClrKairiMrgn[1], TeisuRec.ClrKairi[k - 2], TeisuRec.ClrKairiMrgn[2],
                         TeisuRec.ClrKairiMrgn[3]};
  // level[n] is the border between zones n and n + 1, and the crossing loop relies on that match.
  const double level[4] = {top, ue, -ue, -top};
  bool have = false;
  int32_t xp = 0, yp = 0;
  double vp = 0;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (!Dated(i)) continue;
    const int32_t x = PanelX(i);
    if (x < PrintChartLeft) continue;
    // Steps from Deviation1 to the k-th column by address, so the deviation columns must stay next
    // to each other, in order and of one type, in the row. k 2 reads the one after Deviation1.
    const double v = (&AverageTable[i].Deviation1)[k - 1];
    const int32_t y = CentreY(y0, half, v, top);
    if (have) {
      const int32_t za = PrintDeviationZone(vp, top, ue), zb = PrintDeviationZone(v, top, ue);
      // The difference between the zone numbers is the number of levels crossed, which gives n + 1
      // pieces of equal width.
      const int32_t n = std::abs(zb - za);
      if (n == 0) {
        Segment(xp, yp, x, y, zone[za]);
      } else {
        const int32_t step = zb > za ? 1 : -1;
        int32_t cx = xp, cy = yp, z = za;
        for (int32_t j = 1; j <= n; ++j) {
          // Going down, zone z is left through its lower border, level[z]; going up, through
          // level[z - 1].
          const int32_t lv = step > 0 ? z : z - 1;  // level crossed leaving zone z
          const int32_t nx = ChartTrunc(xp + double(j) * (x - xp) / (n + 1));
          const int32_t ny = CentreY(y0, half, level[lv], top);
          // Each piece ends on the level it crosses, in the colour of the zone it leaves. With top
          // 20 and ue 10, a fall from 25 to 0 between x 100 and x 130 is drawn in zone[0] to x 110
          // at level 20, in zone[1] to x 120 at level 10, and then in zone[2].
          Segment(cx, cy, nx, ny, zone[z]);
          cx = nx;
          cy = ny;
          z += step;
        }
        Segment(cx, cy, x, y, zone[zb]);
      }
    }
    xp = x;
    yp = y;
    vp = v;
    have = true;
  }
}

// Runs no calculation, so the deviation columns of AverageTable must be filled before the panel is
// printed.
void PrintDeviationPanel(int32_t bottom, int32_t height, Color reference) {
  if (!PrintCanvas) return;
  const int32_t half = ChartTrunc(height * 0.5), y0 = bottom - half;
  LinePen();
  // Line k is switched by bit k - 1, so k 2 answers to flag 2 and k 5 to flag 16. The lowest flag
  // selects nothing here.
  for (int32_t k = 2; k <= 5; ++k)
    if (DeviationLineFlags & (1 << (k - 1))) PrintDeviationLine(k, half, y0);
  SetPrintPenWidth(0);
  const int32_t top = TeisuRec.KairiTopMrgn, ue = TeisuRec.KairiUeMrgn;
  if (top == 0) return;
  const int32_t lx = ChartTrunc(PrintChartLeft * 0.3);
  C().SetFontColor(reference);
  // the lines first, then their labels, which keep off the lines
  const int32_t yLower = CentreY(y0, half, -ue, top), yUpper = CentreY(y0, half, ue, top), yTop = bottom - 2 * half;
  for (int32_t y : {yLower, bottom, yUpper, yTop}) ChainLine(y, reference);
  C().SetPenColor(platform::clBlack);
  // HLine draws with the current pen, so black has to be set after the chain lines.
  HLine(y0);
  // The inner levels are labelled inside the chart and the outer ones in the margin, so that close
  // levels do not push out each other's label.
  LevelLabel(PrintChartLeft, yLower, "-" + std::to_string(ue) + "%");
  LevelLabel(lx, bottom, "乖離-" + std::to_string(top) + "%");
  LevelLabel(PrintChartLeft, yUpper, std::to_string(ue) + "%");
  TopLabel(lx, yTop, "乖離 " + std::to_string(top) + "%");
  C().SetFontColor(platform::clBlack);
  LevelLabel(lx, y0, "乖離率0％");
}

namespace {

// The colours of the RCI lines; in the chart of both legs the leg's colour
// (neither leg: the line colours of the settings).
void RciColours(Color out[4]) {
  for (int k = 0; k < 4; ++k) out[k] = TeisuRec.ClrRci[k];
  Color leg = 0;
  // A false return leaves the colours of the settings copied above in force.
  if (SayaLegPaneColour(leg))
    for (int k = 0; k < 4; ++k) out[k] = leg;
}

}  // namespace

void PrintRciLine(int32_t k, int32_t half, int32_t y0, Color line) {
  const int32_t m = TeisuRec.RciMrgn;
  const int32_t yu = CentreY(y0, half, m, 100), yl = CentreY(y0, half, -m, 100);
  Polyline(
      [&](int32_t i, int32_t& x, int32_t& y) {
        if (!Dated(i)) return false;
        x = PanelX(i);
        if (x < PrintChartLeft) return false;
        // Steps through four columns starting at RciLineShort, k from 1 to 4; they must stay
        // adjacent and in order in the row. The columns are read as they stand, since no
        // calculation is run in this panel.
        y = CentreY(y0, half, (&RciTable[i].RciLineShort)[k - 1], 100);
        return true;
      },
      [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        PrintThreeZoneSegment(a, b, c, d, yu, yl, line, platform::clRed, TeisuRec.ClrRciMrgn[1], false);
      });
}

void PrintRciPanel(int32_t bottom, int32_t height) {
  if (!PrintCanvas) return;
  const int32_t half = ChartTrunc(height * 0.5), y0 = bottom - half;
  Color colours[4];
  RciColours(colours);
  LinePen();
  // Bit k - 1 of RciLineFlags switches line k, so the four lines answer to flags 1, 2, 4 and 8.
  for (int32_t k = 1; k <= 4; ++k)
    if (RciLineFlags & (1 << (k - 1))) PrintRciLine(k, half, y0, colours[k - 1]);
  SetPrintPenWidth(0);
  if (PrintAshi == AshiType::Year) return;
  const int32_t m = TeisuRec.RciMrgn, lx = ChartTrunc(PrintChartLeft * 0.3);
  const Color frame = IchimokuCloudColor;
  C().SetFontColor(frame);
  int32_t y = CentreY(y0, half, m, 100);
  ChainLine(y, frame);
  LevelLabel(lx, y, "RCI" + std::to_string(m) + "%");
  y = CentreY(y0, half, -m, 100);
  ChainLine(y, frame);
  LevelLabel(lx, y, "RCI-" + std::to_string(m) + "%");
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
}

// ---- stochastics ------------------------------------------------------------------------------

void PrintStochLine(int32_t kind, int32_t bottom, int32_t height, Color line) {
  const int32_t m = TeisuRec.StcasMrgn;
  auto y = [&](double v) { return ChartTrunc(bottom - v * height / 100); };
  // One setting gives both levels, mirrored about 50: a margin of 80 gives 80 and 20.
  const int32_t yu = y(m), yl = y(100 - m);
  // The fast lines, kinds 16 and 18, share one margin colour and the slow ones the other. It is
  // used on both sides, above the upper level and below the lower.
  const Color margin = (kind == 16 || kind == 18) ? TeisuRec.ClrStcasMrgn[0] : TeisuRec.ClrStcasMrgn[1];
  Polyline(
      [&](int32_t i, int32_t& x, int32_t& yy) {
        // A bar without a close is skipped here, where most other panels go by the date.
        if (!InRow(i) || BarArray[i].Close == 0) return false;
        x = MidX(i);
        const auto& r = IndicatorTable[i];
        const float v = kind == 16 ? r.StcasShortFast : kind == 17 ? r.StcasShortSlow : kind == 18 ? r.StcasLongFast
                                                                                               : r.StcasLongSlow;
        yy = y(v);
        return true;
      },
      [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        // A margin below 50 would turn the two levels round. Ordering them by page position keeps
        // yu above yl, as the zone tests require.
        PrintThreeZoneSegment(a, b, c, d, std::min(yu, yl), std::max(yu, yl), line, margin, margin, false);
      });
}

void PrintStochPanel(int32_t bottom, int32_t height, Color reference) {
  if (!PrintCanvas) return;
  LinePen();
  const int32_t m = TeisuRec.StcasMrgn, th = Th();
  auto y = [&](double v) { return ChartTrunc(bottom - v * height / 100); };
  // The frame is printed ahead of the curves, which then lie over the level lines.
  if (PrintAshi != AshiType::Year) {
    ChainLine(y(m), reference);
    ChainLine(y(100 - m), reference);
    C().SetPenColor(reference);
    HLine(y(50));
    if (!SmallChart()) {
      C().SetFontColor(reference);
      const int32_t lx = PrintChartLeft + 3 * th;
      LevelLabel(lx, y(m), std::to_string(m) + "%");
      LevelLabel(lx, y(100 - m), std::to_string(100 - m) + "%");
      LevelLabel(lx, y(50), "50%");
      Label(ChartTrunc(PrintChartLeft * 0.1), y(50) + 2 * th, AshiText());
      Label(ChartRight, y(50) + 2 * th, AshiText());
      Label(ChartTrunc(PrintChartLeft * 0.1), y(50) - th, "STCAS");
    }
  }
  // Flag 1 switches the short pair as a whole and flags 2 and 4 its two lines; 8, 0x10 and 0x20 do
  // the same for the long pair. One calculation serves both lines of a pair.
  if (StochLineFlags & 1) {
    StochasticsCalc(16, StochShortPeriod);
    if (StochLineFlags & 2) PrintStochLine(16, bottom, height, TeisuRec.ClrStcas[0]);
    if (StochLineFlags & 4) PrintStochLine(17, bottom, height, TeisuRec.ClrStcas[1]);
  }
  if (StochLineFlags & 8) {
    StochasticsCalc(18, StochLongPeriod);
    if (StochLineFlags & 0x10) PrintStochLine(18, bottom, height, TeisuRec.ClrStcas[2]);
    if (StochLineFlags & 0x20) PrintStochLine(19, bottom, height, TeisuRec.ClrStcas[3]);
  }
  SetPrintPenWidth(0);
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
}

// ---- lines coloured by direction --------------------------------------------------------------

namespace {

struct Scale {
  // Starting both ends at 0 keeps zero inside the range of a scale that is widened from here, so
  // its zero line falls inside the panel.
  double max = 0, min = 0;
  // Every mapping divides by max - min, so callers leave the panel out when this is true.
  bool Flat() const { return max == min; }
};

// A line in direction colours: up where the end is higher on the page.
void DirectionLine(const std::function<bool(int32_t, int32_t&, int32_t&)>& point, Color up, Color down,
                   Color start) {
  // The pen is kept from segment to segment, so a level stretch goes on in the colour of the last
  // move and `start` serves until the first one. Since y is compared and not the value, a change
  // too small to move the point keeps the colour as well.
  Color pen = start;
  Polyline(point, [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    if (d < b)
      pen = up;
    else if (d > b)
      pen = down;
    Segment(a, b, c, d, pen);
  });
}

// Needs a scale that is not flat. The zero label is printed first, so in a low panel it stands and
// the maximum or minimum gives way. Leaves width 0 and black behind for the next panel.
void ValueFrame(int32_t bottom, int32_t height, const Scale& s, const std::string& zeroLabel, int32_t lx) {
  SetPrintPenWidth(0);
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
  const int32_t y0 = ChartTrunc(bottom - (0 - s.min) * height / (s.max - s.min));
  HLine(y0);
  LevelLabel(lx, y0, zeroLabel);
  HLine(bottom - height);
  TopLabel(lx, bottom - height, FormatN(s.max, 7, 1));
  HLine(bottom);
  LevelLabel(lx, bottom, FormatN(s.min, 7, 1));
}

int32_t ScaleY(int32_t bottom, int32_t height, const Scale& s, double v) {
  // Minimum on the bottom edge, maximum on the top one. With bottom 500, height 100 and a range
  // from -50 to 150, zero lies at 475.
  return ChartTrunc(bottom - (v - s.min) * height / (s.max - s.min));
}

// Momentum (kind 1) or ROC (kind 2).
void MomentumLikePanel(int32_t bottom, int32_t height, int32_t n, int32_t a, int32_t kind) {
  // Fills both the value and the average columns of the kind, so it has to run before the range is
  // taken.
  MomentumRocCalc(n, a, kind);
  auto value = [kind](int32_t i) { return kind == 1 ? IndicatorTable[i].Momentum : IndicatorTable[i].Roc; };
  auto avg = [kind](int32_t i) { return kind == 1 ? IndicatorTable[i].MomentumAverage : IndicatorTable[i].RocAverage; };
  Scale s;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    // The same bars are left out here as in the point function below, so the range covers what is
    // drawn and both lines fit the band.
    if (!Dated(i) || PanelX(i) < PrintChartLeft) continue;
    s.max = std::max({s.max, double(value(i)), double(avg(i))});
    s.min = std::min({s.min, double(value(i)), double(avg(i))});
  }
  if (s.Flat()) return;  // no scale: no panel
  LinePen();
  auto pt = [&](auto f) {
    // `f` is captured by copy because it is a parameter of the outer lambda and would be gone when
    // the returned one is called. The rest lives in the panel function and may go by reference.
    return [&, f](int32_t i, int32_t& x, int32_t& y) {
      if (!Dated(i)) return false;
      x = PanelX(i);
      if (x < PrintChartLeft) return false;
      y = ScaleY(bottom, height, s, f(i));
      return true;
    };
  };
  // The starting colour differs: momentum begins with whatever colour the pen has, ROC with a
  // colour from the settings.
  if (kind == 1)
    DirectionLine(pt(value), TeisuRec.ClrMomentum[0], TeisuRec.ClrMomentum[1], C().PenColor());
  else
    DirectionLine(pt(value), TeisuRec.ClrRoc[0], TeisuRec.ClrRoc[1], TeisuRec.ClrRocAux);
  const Color ac = kind == 1 ? TeisuRec.ClrMomentumEma : TeisuRec.ClrRocEma;
  Polyline(pt(avg), [ac](int32_t a1, int32_t b1, int32_t c1, int32_t d1) { Segment(a1, b1, c1, d1, ac); });
  ValueFrame(bottom, height, s, kind == 1 ? "ﾓﾒﾝﾀﾑ 0" : "ROC 0",
             ChartTrunc(PrintChartLeft * (kind == 1 ? 0.3 : 0.1)));
}

}  // namespace

void PrintMomentumPanel(int32_t bottom, int32_t height, int32_t n, int32_t a) {
  if (PrintCanvas) MomentumLikePanel(bottom, height, n, a, 1);
}
void PrintRocPanel(int32_t bottom, int32_t height, int32_t n, int32_t a) {
  if (PrintCanvas) MomentumLikePanel(bottom, height, n, a, 2);
}

void PrintSRocPanel(int32_t bottom, int32_t height, int32_t n, int32_t k) {
  if (!PrintCanvas) return;
  SRocCalc(n, k);
  Scale s;
  // The range is taken over the whole load or the bars on view, cut off at the last printed bar.
  // The scale may therefore take in bars that are not on the page.
  const int32_t first = CalcWholeRange ? 1 : ViewFirstBar, last = std::min(CalcWholeRange ? LoadedBarCount : ViewLastBar,
                                                                            PrintLastBar);
  // Clamped at both ends, because the view's limits are not checked against the table before this.
  for (int32_t i = std::max(first, 1); i <= std::min(last, IndicatorLastRow); ++i) {
    s.max = std::max<double>(s.max, IndicatorTable[i].SRoc);
    s.min = std::min<double>(s.min, IndicatorTable[i].SRoc);
  }
  if (s.Flat()) return;
  LinePen();
  DirectionLine(
      [&](int32_t i, int32_t& x, int32_t& y) {
        if (!Dated(i)) return false;
        x = PanelX(i);
        if (x < PrintChartLeft) return false;
        y = ScaleY(bottom, height, s, IndicatorTable[i].SRoc);
        return true;
      },
      TeisuRec.ClrSroc[0], TeisuRec.ClrSroc[1], TeisuRec.ClrSrocAux);
  ValueFrame(bottom, height, s, "S-ROC 0", ChartTrunc(PrintChartLeft * 0.1));
}

void PrintSeiryokuPanel(int32_t bottom, int32_t height) {
  if (!PrintCanvas) return;
  SeiryokuLineCalc(SeiryokuPeriods[1], SeiryokuPeriods[2]);
  Scale s;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (!Dated(i) || PanelX(i) < PrintChartLeft) continue;
    // The range comes from the short line alone; the long line uses the same scale and may run
    // past the band, where the clip cuts it.
    s.max = std::max<double>(s.max, IndicatorTable[i].SeiryokuLineShort);
    s.min = std::min<double>(s.min, IndicatorTable[i].SeiryokuLineShort);
  }
  if (s.Flat()) return;  // no scale: no panel
  LinePen();
  const int32_t y0 = ScaleY(bottom, height, s, 0);
  auto pt = [&](bool shortLine) {
    // `shortLine` is copied for the same reason as `f` in the momentum panel: it ends with the
    // outer call.
    return [&, shortLine](int32_t i, int32_t& x, int32_t& y) {
      if (!InRow(i)) return false;
      x = PanelX(i);
      if (x < PrintChartLeft) return false;
      y = ScaleY(bottom, height, s, shortLine ? IndicatorTable[i].SeiryokuLineShort : IndicatorTable[i].SeiryokuLineLong);
      return true;
    };
  };
  // A larger y is lower on the page, so red is below zero and green above. The value 0xFFFFFFFF is
  // not drawn; it marks a point exactly on the zero line.
  auto side = [y0](int32_t y) { return y > y0 ? platform::clRed : y < y0 ? platform::clGreen : Color(0xFFFFFFFF); };
  Polyline(pt(true), [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    const Color sb = side(b), sd = side(d);
    if (sb == 0xFFFFFFFF && sd == 0xFFFFFFFF) {
      PrintLine(a, b, c, d);  // on the zero line: the pen as it is
    } else if (sb == 0xFFFFFFFF || sd == 0xFFFFFFFF || sb == sd) {
      // Both ends on one side, or one of them on the line: the segment has one colour, taken from
      // the end that is off the line.
      Segment(a, b, c, d, sb == 0xFFFFFFFF ? sd : sb);
    } else {
      // The ends lie on opposite sides, so the segment is bent to meet the zero line at half its
      // width and changes colour there.
      const int32_t xm = ChartTrunc((a + c) * 0.5);
      Segment(a, b, xm, y0, sb);
      Segment(xm, y0, c, d, sd);
    }
  });
  Polyline(pt(false), [](int32_t a, int32_t b, int32_t c, int32_t d) { Segment(a, b, c, d, platform::clBlue); });
  ValueFrame(bottom, height, s, "勢力線 0", ChartTrunc(PrintChartLeft * 0.3));
}

void PrintDmiPanel(int32_t bottom, int32_t height, int32_t period) {
  if (!PrintCanvas) return;
  DmiCalc(period);
  const int32_t f = TeisuRec.DmiFlags;
  if (!(f & 15)) return;  // no line switched on: no panel
  // Measures and draws one pair of lines. Both columns enter the range even when one of them is
  // switched off, so the scale stays the same when a line is hidden. The scale goes back through
  // `s` for the frame.
  auto block = [&](int32_t mask1, int32_t mask2, auto v1, auto v2, Color c1, Color c2, double minStart, Scale& s) {
    s.max = 0;
    s.min = minStart;
    for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
      if (!Dated(i) || PanelX(i) < PrintChartLeft) continue;
      s.max = std::max({s.max, double(v1(i)), double(v2(i))});
      s.min = std::min({s.min, double(v1(i)), double(v2(i))});
    }
    if (s.Flat()) return;
    LinePen();
    auto line = [&](auto v, Color c) {
      Polyline(
          [&](int32_t i, int32_t& x, int32_t& y) {
            if (!Dated(i)) return false;
            x = PanelX(i);
            if (x < PrintChartLeft) return false;
            y = ScaleY(bottom, height, s, v(i));
            return true;
          },
          [c](int32_t a, int32_t b, int32_t cc, int32_t d) { Segment(a, b, cc, d, c); });
    };
    if (f & mask1) line(v1, c1);
    if (f & mask2) line(v2, c2);
  };
  // The two pairs are drawn on separate scales over the same band, but there is one frame.
  Scale s;
  bool any = false;
  if (f & 3) {
    block(1, 2, [](int32_t i) { return IndicatorTable[i].DiPlus; }, [](int32_t i) { return IndicatorTable[i].DiMinus; },
          TeisuRec.ClrDmi[0], TeisuRec.ClrDmi[1], 30000, s);
    any = !s.Flat();
  }
  if (f & 12) {
    Scale s2;
    block(4, 8, [](int32_t i) { return IndicatorTable[i].Adx; }, [](int32_t i) { return IndicatorTable[i].Adxr; },
          TeisuRec.ClrDmi[2], TeisuRec.ClrDmi[3], 0, s2);
    if (!s2.Flat()) {
      // When both pairs are drawn the frame takes the ADX scale, so the printed limits do not
      // apply to the DI lines.
      s = s2;
      any = true;
    }
  }
  if (!any) return;
  SetPrintPenWidth(0);
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
  const int32_t lx = ChartTrunc(PrintChartLeft * 0.3);
  const int32_t ym = ScaleY(bottom, height, s, (s.max + s.min) / 2);
  HLine(ym);
  LevelLabel(lx, ym, "DMI ");
  HLine(bottom - height);
  TopLabel(lx, bottom - height, FormatN(s.max, 7, 1));
  HLine(bottom);
  LevelLabel(lx, bottom, FormatN(s.min, 7, 1));
}

void PrintElderPanel(int32_t bottom, int32_t height) {
  if (!PrintCanvas) return;
  // Runs before the ExtraAverage column is read in both loops below.
  QvzLineCalc(7, 13, 0, 1);
  double mx = -30000, mn = 30000;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (!Dated(i) || IndicatorTable[i].ExtraAverage == 0 || PanelX(i) < PrintChartLeft) continue;
    const double e = IndicatorTable[i].ExtraAverage;
    // The high and the low are each measured from the average; both go into one range so that the
    // two bar graphs share a scale.
    const double bull = BarArray[i].High - e, bear = BarArray[i].Low - e;
    mx = std::max({mx, bull, bear});
    mn = std::min({mn, bull, bear});
  }
  if (mx == mn) return;
  SetPrintPenWidth(TeisuRec.ElderBold == 1 ? 1 : 0);
  // Two graphs share the panel, each 65 percent of its height, and so they overlap in the middle.
  const int32_t hh = ChartTrunc(height * 0.65);
  auto f = [&](double v) { return (v - mn) * hh / (mx - mn); };
  const int32_t yb = ChartTrunc(bottom - f(0));
  // The upper graph's floor is raised by the remaining 35 percent. For a height of 200, hh is 130
  // and the floor lies 70 above the bottom, so the graph ends exactly at the panel's top.
  const double base = bottom - hh / 0.65 * 0.35;
  const int32_t yu = ChartTrunc(base - f(0));
  int32_t drawn = 0;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (!Dated(i) || IndicatorTable[i].ExtraAverage == 0) continue;
    const int32_t x = PanelX(i);
    if (x < PrintChartLeft) continue;
    const double e = IndicatorTable[i].ExtraAverage;
    // The first usable bar is counted but not drawn.
    if (++drawn < 2) continue;
    const int32_t y1 = ChartTrunc(bottom - f(BarArray[i].Low - e));
    // The colour tells on which side of its own zero line the bar lies: the third colour when the
    // low is above the average, the fourth otherwise.
    Segment(x, yb, x, y1, y1 < yb ? TeisuRec.ClrElder[2] : TeisuRec.ClrElder[3]);
    const int32_t y2 = ChartTrunc(base - f(BarArray[i].High - e));
    Segment(x, yu, x, y2, y2 < yu ? TeisuRec.ClrElder[0] : TeisuRec.ClrElder[1]);
  }
  SetPrintPenWidth(0);
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
  const int32_t lx = ChartTrunc(PrintChartLeft * 0.3);
  HLine(yb);
  LevelLabel(lx, yb, "ベアライン 0");
  HLine(bottom);
  // Moved right by 40 so that it keeps clear of the label of the lower zero line in the same
  // margin.
  LevelLabel(lx + 40, bottom, FormatN(mn, 7, 1));
  HLine(yu);
  LevelLabel(PrintChartLeft, yu, "ブルライン 0");
  LevelLabel(PrintChartLeft, ChartTrunc((yu + yb) * 0.5), "エルダーライン");
  const int32_t yt = ChartTrunc(base - hh);
  HLine(yt);
  TopLabel(PrintChartLeft, yt, FormatN(mx, 7, 1));
}

// ---- MACD -------------------------------------------------------------------------------------

void PrintMacdPanel(int32_t bottom, int32_t height) {
  if (!PrintCanvas) return;
  // The size is not put back at the end, so it holds for what is printed after this panel.
  C().SetFontSize(7);
  MacdCalc(MacdShortPeriod, MacdLongPeriod);
  float mx = 0, mn = 0;
  // Hands the range back through its two arguments, once MacdCalc has filled the table.
  MacdRangeGet(mx, mn);
  if (mx == mn) return;
  const Scale s{mx, mn};
  LinePen();
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
  const int32_t th = Th(), x0 = ChartTrunc(PrintChartLeft * 0.1), mid = bottom - ChartTrunc(height * 0.5);
  LevelLabel(PrintChartLeft + 2 * th, ScaleY(bottom, height, s, 0), "0");
  LevelLabel(x0, mid, AshiText());
  LevelLabel(ChartRight, mid, AshiText());
  Label(x0, mid - th, "MACD");
  HLine(bottom - height);
  Label(x0 - 2 * th, bottom - height - th, FormatN(mx, 6, 1));
  HLine(bottom);
  Label(x0 - 2 * th, bottom + 2 * th, FormatN(mn, 5, 1));
  auto pt = [&](bool signal) {
    return [&, signal](int32_t i, int32_t& x, int32_t& y) {
      // The limits are tested before BarArray and MacdTable are read; the order must stay.
      // MacdTable has a last row of its own, so InRow would not do here.
      if (i > ViewLastBar || i < 1 || i > MacdLastRow || BarArray[i].Close == 0) return false;
      x = MidX(i);
      y = ScaleY(bottom, height, s, signal ? MacdTable[i].MacdSignalLine : MacdTable[i].MacdValue);
      return true;
    };
  };
  DirectionLine(pt(false), TeisuRec.ClrMacd[0], TeisuRec.ClrMacd[1], C().PenColor());
  Polyline(pt(true), [](int32_t a, int32_t b, int32_t c, int32_t d) { Segment(a, b, c, d, TeisuRec.ClrMacdSignal); });
  SetPrintPenWidth(0);
  C().SetPenColor(platform::clBlack);
}

void PrintMacdHistPanel(int32_t bottom, int32_t height, int32_t visible) {
  if (!PrintCanvas) return;
  MacdCalc(MacdShortPeriod, MacdLongPeriod);
  // These limits decide the scale alone; the bars drawn further down are those on view.
  int32_t first = ViewFirstBar, last = ViewLastBar;
  if (CalcWholeRange) {
    first = 1;
    last = LoadedBarCount;
  } else if ((ScreenSplitFlags & 1) && (visible == 12 || visible == 6)) {
    // On a split screen with 12 or 6 bars the scale follows the last ones: with the view ending at
    // 300 and 12 visible it starts at 289.
    first = std::max(1, ViewLastBar - visible + 1);
  }
  double mx = 0, mn = 30000;
  for (int32_t i = std::max(first, 1); i <= std::min(last, 1000); ++i) {
    if (BarArray[i].Date == 0 || BarArray[i].Close == 0) continue;
    const double h = MacdTable[i].MacdHistogram;
    // Takes the first value in place of the starting 0, so a histogram that is negative throughout
    // gets a negative maximum. The zero line then lies above the panel's top.
    if (mx == 0) mx = h;
    mx = std::max(mx, h);
    mn = std::min(mn, h);
  }
  if (mx == mn) return;
  const Scale s{mx, mn};
  C().SetPenWidth(1);
  const int32_t y0 = ScaleY(bottom, height, s, 0);
  double prev = 0;
  bool havePrev = false;
  for (int32_t i = std::max(ViewFirstBar, 1); i <= std::min(ViewLastBar, MacdLastRow); ++i) {
    if (!InRow(i) || BarArray[i].Date == 0) continue;
    const double h = MacdTable[i].MacdHistogram;
    // The first bar is compared with itself and therefore counts as not higher, as does a later
    // bar equal to the one before.
    if (!havePrev) prev = h;
    const bool higher = h > prev;
    // Four colours, from direction and sign: rising above zero, rising at or below it in blue,
    // falling above zero in fuchsia, and falling at or below it.
    Color col = higher ? (h > 0 ? TeisuRec.ClrMacdHist[0] : platform::clBlue)
                       : (h > 0 ? platform::clFuchsia : TeisuRec.ClrMacdHist[1]);
    // The right edge stops one short of the bar's width, which leaves the next bar's first column
    // free. With x0 100 and a width of 6, xr is 105 and xc 103.
    const int32_t x0 = PrintBarX(i), xr = x0 + ChartRound(PrintBarWidth) - 1, xc = x0 + ChartRound(PrintBarWidth * 0.5);
    const int32_t y = ScaleY(bottom, height, s, h);
    // Boxes need at least three columns; narrower bars fall back to a single line.
    if (TeisuRec.MacdHistBold == 1 && xr - x0 >= 2) {
      C().SetPenColor(col);
      C().SetBrushColor(col);
      // The box hangs from or stands on the zero line according to sign, so top and bottom are
      // sorted.
      C().Rectangle(x0, std::min(y0, y), xr, std::max(y0, y));
    } else {
      Segment(xc, y0, xc, y, col);
    }
    prev = h;
    havePrev = true;
  }
  // The boxes left a bar's colour in the brush; white keeps it from filling what is drawn next.
  C().SetBrushColor(platform::clWhite);
  C().SetPenColor(TeisuRec.MojiColor);
  HLine(y0);
  HLine(bottom - height);
  HLine(bottom);
  if (!SmallChart()) {
    C().SetFontColor(TeisuRec.MojiColor);
    const int32_t th = Th(), x0 = ChartTrunc(PrintChartLeft * 0.1), mid = bottom - ChartTrunc(height * 0.5);
    LevelLabel(PrintChartLeft + 2 * th, y0, "0");
    LevelLabel(x0, mid, AshiText());
    LevelLabel(ChartRight + 5, mid, AshiText());
    Label(x0, mid - th, "ﾋｽﾄｸﾞﾗﾑ");
    Label(x0 - 2 * th, bottom - height - th, FormatN(mx, 6, 1));
    Label(x0 - 2 * th, bottom + 2 * th, FormatN(mn, 5, 1));
  }
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
}

// ---- the pass ---------------------------------------------------------------------------------

void PrintLowerPanels() {
  // a pair page prints leg B's panels over leg A's: their labels stand once
  if (ChartKind != ChartKindType::SayaChartAB || ChartClearOnDraw != 0) {
    PrintPaneLabels.clear();
    PrintPaneLevels.clear();
  }
  // Each panel prints in its own band, as on the screen: a value far beyond
  // its scale (a VR of thousands of percent) stops at the band's edge instead
  // of running over the other panels, the prices and the header line.
  struct Band {
    // Spans the outer edges of the panels named, so two panels can share one clip. The list must
    // not be empty, or the start values would go into the clip.
    explicit Band(std::initializer_list<int> panels) {
      int32_t top = INT32_MAX, bottom = INT32_MIN;
      for (int p : panels) {
        top = std::min(top, PanelBottom[p] - PanelHeight[p]);
        bottom = std::max(bottom, PanelBottom[p]);
      }
      C().SetClip({0, top, PageWidth, bottom + 1});
      // LevelLabel reads this to keep a label from standing above the band, where the clip would
      // cut it.
      PrintPaneBandTop = top;
    }
    // Runs on leaving the block, after whichever return the panel took, so a panel left out early
    // cannot pass its clip on to the next one.
    ~Band() {
      C().ClearClip();
      PrintPaneBandTop = 0;
    }
  };
  if (PanelFlagsA & 8) {
    const Band band{MacdPanel};
    PrintMacdPanel(PanelBottom[MacdPanel], PanelHeight[MacdPanel]);
  }
  if (PanelFlagsA & 4) {
    const Band band{MacdHistPanel};
    PrintMacdHistPanel(PanelBottom[MacdHistPanel], PanelHeight[MacdHistPanel], VisibleBarCount);
  }
  if (PanelFlagsB & 2) {
    const Band band{StcasPanel};
    PrintStochPanel(PanelBottom[StcasPanel], PanelHeight[StcasPanel], platform::clBlack);
  }
  // The three panels above print with ChartXOffset as it was and those below with 0 on daily and
  // weekly charts. Moving a panel across this line changes the offset it prints under.
  if (CurAshi == AshiType::Day || CurAshi == AshiType::Week) ChartXOffset = 0;
  // This panel needs its flag and also a share of the page that is not zero.
  if ((PanelFlagsA & 1) && PanelPercent[ElderPanel] != 0) {
    const Band band{ElderPanel};
    PrintElderPanel(PanelBottom[ElderPanel], PanelHeight[ElderPanel]);
  }
  if (PanelFlagsA & 2) {
    const Band band{DmiPanel};
    PrintDmiPanel(PanelBottom[DmiPanel], PanelHeight[DmiPanel], DmiPeriods[1]);
  }
  if (PanelFlagsA & 0x10) {
    const Band band{SRocPanel};
    PrintSRocPanel(PanelBottom[SRocPanel], PanelHeight[SRocPanel], SRocPeriods[1], SRocPeriods[2]);
  }
  // ROC and momentum are printed with the same two periods, so changing one setting moves both.
  if (PanelFlagsA & 0x20) {
    const Band band{RocPanel};
    PrintRocPanel(PanelBottom[RocPanel], PanelHeight[RocPanel], MomentumPeriod, MomentumAvgPeriod);
  }
  if (PanelFlagsA & 0x40) {
    const Band band{MomentumPanel};
    PrintMomentumPanel(PanelBottom[MomentumPanel], PanelHeight[MomentumPanel], MomentumPeriod, MomentumAvgPeriod);
  }
  if (PanelFlagsA & 0x80) {
    const Band band{SeiryokuPanel};
    PrintSeiryokuPanel(PanelBottom[SeiryokuPanel], PanelHeight[SeiryokuPanel]);
  }
  if (PanelFlagsB & 1) {
    const Band band{RciPanel};
    PrintRciPanel(PanelBottom[RciPanel], PanelHeight[RciPanel]);
  }
  if (PanelFlagsB & 0x10) {
    Color ref = TeisuRec.MojiColor;
    // On a pair chart the panel is printed only if the leg has a pane colour, which then replaces
    // the text colour in `ref`. On other charts the first test settles it and `ref` stays as it
    // was.
    if (ChartKind != ChartKindType::SayaChartAB || SayaLegPaneColour(ref)) {
      // The clip covers both RSI panels, because the band panel is printed over this one.
      const Band band{RsiPanel, RsiBollingerPanel};
      PrintRsiPanel(PanelBottom[RsiPanel], PanelHeight[RsiPanel], PanelBottom[RsiBollingerPanel],
                    PanelHeight[RsiBollingerPanel], ref);
    }
  }
  if (PanelFlagsB & 4) {
    const Band band{KairiPanel};
    PrintDeviationPanel(PanelBottom[KairiPanel], PanelHeight[KairiPanel], platform::clBlack);
  }
  if (PanelFlagsB & 8) {
    const Band band{EnergyPanel};
    PrintEnergyPanel(PanelHeight[EnergyPanel], PanelBottom[EnergyPanel], platform::clBlack);
  }
  if (PanelFlagsB & 0x20) {
    const Band band{VrPanel};
    PrintVrPanel(PanelBottom[VrPanel], PanelHeight[VrPanel], platform::clBlack);
  }
  // Must stay after the RSI block, whose calculation supplies the column the bands are built from.
  if (PanelFlagsB & 0x80) {
    const Band band{RsiPanel, RsiBollingerPanel};
    PrintRsiBollingerPanel(PanelBottom[RsiPanel], PanelHeight[RsiPanel], PanelBottom[RsiBollingerPanel],
                           PanelHeight[RsiBollingerPanel], 0);
  }
}
