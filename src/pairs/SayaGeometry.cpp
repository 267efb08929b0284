/*
 * Turns bar rows and values into pixels of the spread chart, divides the window into panes, fits
 * the scales to the rows in view, and draws the frame, grid and date axis. The steps pass results
 * on through shared chart globals, so order matters: SayaScaleCalc finds the limits and averages,
 * SayaPaneLayout the pane edges, bar width and ratios, SayaScaleSet the pixels per unit from both,
 * and SayaLegPanelsScaleSet then refits that scale when the legs have panels of their own. The
 * frame and date axis read the finished state. Table values and limits are in hundredths, while
 * the value-to-pixel conversions take whole units.
 */
#include "pairs/SayaGeometry.h"

#include <algorithm>
#include <vector>
#include <climits>
#include <cmath>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaLateTexts.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// ---- conversions -----------------------------------------------------------------------------

int32_t SayaBarToX(int32_t i) { return ChartRound((i - ViewFirstBar) * double(SayaBarWidth)) + ChartLeft; }

// The inverse of SayaBarToX: with ChartLeft 50, a bar width of 8 and ViewFirstBar 101, x = 74
// gives 24 / 8 + 101 = 104. The result is not clamped, so an x outside the chart area gives a row
// outside the view; before a layout has set the bar width it is 0.
int32_t SayaXToBar(int32_t x) {
  if (SayaBarWidth == 0) return 0;
  return ChartRound((x - ChartLeft) / double(SayaBarWidth)) + ViewFirstBar;
}

// Pixels grow downward, so a larger value gives a smaller y. With the pane bottom at 400, SayaMin
// 10000 (100.00), a scale of 2 and a ratio of 1, the value 150 lies 50 * 2 pixels up, at 300,
// before the offset and the two shifts are applied.
int32_t SayaValueToY(double v) {
  return ChartTrunc(SayaPaneBottom - (v - SayaMin * 0.01 + SayaYOffset) * double(SayaYScale) * double(SayaPaneRatio)) -
         SayaCenterShift - SayaShiftY;
}

// Measured down from ChartTop, where LegMax lies, with the spread's pixels per unit but the legs'
// own ratio; the centring shift of the spread does not apply here.
int32_t SayaLegValueToY(double v) {
  return ChartTrunc((LegMax * 0.01 - v) * double(SayaYScale) * double(LegPaneRatio) + ChartTop);
}

bool SayaLegPanelsShown() { return (SayaTeisu.DispFlags & 2) != 0; }

// Linear between the panel's own limits, so each leg fills its panel whatever its price level.
// With a panel from 35 to 135 and limits 1000 and 2000 (10.00 and 20.00), the value 15 gives 135 -
// 5 * 100 / 10 = 85. Equal limits, as a panel without rows has, give the middle instead of a
// division by zero.
int32_t SayaLegPanelY(int32_t leg, double v) {
  leg = std::clamp(leg, 0, 1);
  const auto& st = SayaPanelState;
  const int32_t top = st.LegPanelTop[leg], bottom = st.LegPanelBottom[leg];
  const double hi = st.LegPanelMax[leg] * 0.01, lo = st.LegPanelMin[leg] * 0.01;
  if (hi <= lo) return (top + bottom) / 2;
  return ChartTrunc(bottom - (v - lo) * (bottom - top) / (hi - lo));
}

// The panels run across the whole window: their labels stand left of the
// chart area and their last values right of it.
constexpr int32_t kPanelRight = 1 << 20;

platform::Rect SayaSpreadPanelRect() { return {0, SayaSpreadTop, kPanelRight, SayaPaneBottom + 1}; }

// Any leg other than 0 or 1 is clamped to the nearer one, since it indexes two-element state.
platform::Rect SayaLegPanelRect(int32_t leg) {
  leg = std::clamp(leg, 0, 1);
  return {0, SayaPanelState.LegPanelTop[leg], kPanelRight, SayaPanelState.LegPanelBottom[leg] + 1};
}

// ---- primitives --------------------------------------------------------------------------------

int32_t SayaMessageLineBottom() {
  constexpr int32_t kMessageY = 30;
  // Without a canvas there is no text to measure and the line counts as having no height.
  return kMessageY + (ChartCanvas ? ChartCanvas->TextHeight("鞘") : 0);
}

// Uses whatever pen colour and width the caller has set.
void SayaLineDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!ChartCanvas) return;
  ChartCanvas->MoveTo(x1, y1);
  ChartCanvas->LineTo(x2, y2);
}

// Dots go upward from the first step above yBottom: 100 to 80 in steps of 5 sets pixels at 95, 90,
// 85 and 80. A yTop below yBottom gives a negative count and draws nothing.
void SayaDotLineDraw(int32_t x, int32_t yBottom, int32_t yTop, int32_t step, platform::Color colour) {
  if (!ChartCanvas || step <= 0) return;
  const int32_t n = ChartTrunc(double(yBottom - yTop) / step);
  for (int32_t k = 1; k <= n; ++k) ChartCanvas->SetPixel(x, yBottom - step * k, colour);
}

// ---- scale and layout ----------------------------------------------------------------------------

namespace {
// Saturates rather than wraps, so sums and margins worked out in 64 bits cannot change sign when
// stored.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

// One pass over the rows in view gives the limits and averages of the spread and both legs, a
// second pass per leg gives the limits of its panel. With no dated row the spread's limits keep
// their start values and end up inverted, maximum below minimum.
void SayaScaleCalc() {
  int64_t sayaMax = -100000000, legAMax = -100000000, legBMax = -100000000;
  int64_t sayaMin = 100000000, legAMin = 100000000, legBMin = 100000000;
  LegAAverage = LegBAverage = 0;
  // Bit 1 of the list row's flags exchanges the sides: the table's B values then feed the LegA
  // figures and its A values the LegB figures.
  const bool swapped = (SayaListTable[CurSayaIndex].Flags & 1) != 0;
  int64_t sum = 0, sumA = 0, sumB = 0;
  int32_t count = 0;
  // The view may reach beyond the loaded series, so it is cut to the rows the series holds.
  const int32_t first = std::max(ViewFirstBar, SayaSeries.FirstRow);
  const int32_t last = std::min(ViewLastBar, SayaRowLast);
  for (int32_t i = first; i <= last; ++i) {
    const SayaBarRecordType& r = SayaBarTable[i];
    if (r.Date == 0) continue;
    sayaMax = std::max(sayaMax, r.SayaClose);
    sayaMin = std::min(sayaMin, r.SayaClose);
    sum += r.SayaClose;
    ++count;
    const int64_t a = swapped ? r.CloseValueB : r.CloseValueA;
    const int64_t b = swapped ? r.CloseValueA : r.CloseValueB;
    legAMax = std::max(legAMax, a);
    legAMin = std::min(legAMin, a);
    legBMax = std::max(legBMax, b);
    legBMin = std::min(legBMin, b);
    sumA += a;
    sumB += b;
  }
  if (count != 0) {
    SayaAverage = Clamp32(sum / count);
    LegAAverage = Clamp32(sumA / count);
    LegBAverage = Clamp32(sumB / count);
  }
  // A tenth of the range is added on each side: limits of 10000 and 12000 become 9800 and 12200.
  // The legs' limits below get no such margin.
  const int64_t m = (sayaMax - sayaMin) / 10;
  SayaMax = Clamp32(sayaMax + m);
  SayaMin = Clamp32(sayaMin - m);
  LegAMax = Clamp32(legAMax);
  LegAMin = Clamp32(legAMin);
  LegBMax = Clamp32(legBMax);
  LegBMin = Clamp32(legBMin);
  // One pair of limits over both legs, for the scale they share when drawn together.
  LegMax = std::max(LegAMax, LegBMax);
  LegMin = std::min(LegAMin, LegBMin);
  // Each leg's panel: the shown leg's values over the rows its line draws,
  // with a tenth of the range as margin on each side.
  auto& st = SayaPanelState;
  for (int32_t leg = 0; leg < 2; ++leg) {
    int64_t hi = INT64_MIN, lo = INT64_MAX, legSum = 0;
    int32_t n = 0;
    for (int32_t i = first; i <= last; ++i) {
      const SayaBarRecordType& r = SayaBarTable[i];
      // A row lacking either leg's close is left out of both panels, so the two cover the same
      // rows.
      if (r.Date == 0 || r.CloseA == 0 || r.CloseB == 0) continue;
      const int64_t v = leg == 0 ? r.CloseValueA : r.CloseValueB;
      hi = std::max(hi, v);
      lo = std::min(lo, v);
      legSum += v;
      ++n;
    }
    // Zero limits mark an empty panel: SayaLegPanelY then answers with the middle and the panel's
    // grid is skipped.
    if (n == 0) {
      st.LegPanelMax[leg] = st.LegPanelMin[leg] = st.LegPanelAverage[leg] = 0;
      continue;
    }
    // At least 1, so that a leg that never moved still has a range: a flat 50000 gets limits 49999
    // and 50001.
    const int64_t margin = std::max<int64_t>((hi - lo) / 10, 1);
    st.LegPanelMax[leg] = Clamp32(hi + margin);
    st.LegPanelMin[leg] = Clamp32(lo - margin);
    st.LegPanelAverage[leg] = Clamp32(legSum / n);
  }
}

// Built on the first call and kept, so the returned reference stays valid.
const std::vector<SayaMenuCaptionRow>& SayaMenuCaptionTable() {
  static const std::vector<SayaMenuCaptionRow> table = {
      {"ChartChng", "1AB", "1銘柄AB", "F1銘柄AB"},   {"MenuSayaSimltn", "2Sim", "F2Sim", "F2Sim"},
      {"MenuSikake", "3設定", "F3設定", "F3設定"},     {"SayaKihonMeigara", "4基本", "4基本鞘", "F4基本鞘"},
      {"NiniMeigara", "5任意", "5任意鞘", "F5任意鞘"}, {"MenuSayaTyumoku", "6注目", "6注目鞘", "F6注目鞘"},
      {"MenuSayaKaiMeigara", "7買候補", "F7買候補", "F7買候補"},
      {"MenuSayaHoyuu", "8仕掛", "8仕掛鞘", "F8仕掛鞘"}, {"MenuHoyuu", "9保有", "9保有鞘", "F9保有鞘"},
      {"SayaListKouho", "List", "List", "List"},       {"MenuSayaPrint", "11印刷", "F11印刷", "F11印刷"},
      {"SayaChartHelp", "12Hlp", "F12Hlp", "F12Hlp"},  {"SanpuZuDraw", "散布", "散布", "散布"},
      {"InsMemo", "Insﾒﾓ", "Insﾒﾓ", "Insﾒﾓ"},
  };
  return table;
}

// Up to 1185 pixels the narrow caption is taken, up to 1258 the middle one, beyond that the wide
// one: MenuHoyuu at 1200 gives 9保有鞘. An item not in the table gives an empty text.
std::string SayaMenuCaption(const std::string& item, int32_t width) {
  for (const SayaMenuCaptionRow& r : SayaMenuCaptionTable())
    if (item == r.item) return width <= 1185 ? r.narrow : width <= 1258 ? r.middle : r.wide;
  return "";
}

// The two ratios divide the spread area between spread and legs; the last figure is that area's
// weight against the 15 of each indicator pane. Without bit 2 the legs get nothing. With it, bit 4
// chooses the smaller share for the legs, and otherwise the area's weight rises from 40 to 60 to
// make room for them.
SayaPaneShares SayaPaneSharesOf(uint8_t dispFlags, uint8_t touhiMode) {
  if ((dispFlags & 2) == 0) return {touhiMode == 1 ? 1.8f : 1.0f, 0.0f, 40};
  if (dispFlags & 4) return {touhiMode == 1 ? 1.5f : 1.2f, 0.7f, 40};
  return {1.2f, 1.0f, 60};
}

// Needs VisibleBarCount and the display settings in place, and must run before the scales are set,
// which divide the pane heights found here.
void SayaPaneLayout(int32_t width, int32_t clientHeight) {
  ChartLeft = 50;
  // The right margin narrows as more bars are shown. A width of 1200 with 100 bars ends the chart
  // at 1000, which makes each bar (1000 - 50) / 100 = 9.5 pixels wide.
  SayaChartRight = width - (VisibleBarCount <= 100 ? 200 : VisibleBarCount <= 200 ? 195 : 190);
  ChartTop = 35;
  ChartBottom = ChartTrunc(35 + (clientHeight - 30 - 35) * 100 * 0.01);
  // With no visible bars the former width stays, as there is nothing to divide by.
  if (VisibleBarCount != 0) SayaBarWidth = float(SayaChartRight - ChartLeft) / float(VisibleBarCount);
  const SayaPaneShares shares = SayaPaneSharesOf(SayaTeisu.DispFlags, SayaTouhiMode);
  SayaPaneRatio = shares.sayaRatio;
  LegPaneRatio = shares.legRatio;
  PanelAreaHeight = ChartBottom - ChartTop - 8;
  PanelPercent[MfiPanel] = PanelPercent[RciPanel] = PanelPercent[MacdPanel] = PanelPercent[MacdHistPanel] = 15;
  // the spread chart lays out no %b pane
  if ((SayaTeisu.BollingerFlags & (4 | 8)) && (SayaTeisu.BollingerFlags & (0x10 | 0x20)))
    SayaTeisu.BollingerFlags &= static_cast<uint8_t>(~0x40);
  // Zero counts as not set; 0x67 includes bit 1, so the RCI pane is then shown.
  if (SayaTeisu.RciFlags == 0) SayaTeisu.RciFlags = 0x67;
  const bool rci = SayaTeisu.RciFlags & 1, macd = SayaTeisu.MacdFlags & 1, hist = SayaTeisu.MacdFlags & 2,
             stoch = SayaTeisu.StcasFlags & 1;
  // Heights follow the weights of the panes that are on. With weight 40, two indicator panes and
  // 700 pixels the total is 70: the spread area gets 400 and each pane 150.
  const int32_t total = shares.spreadShare + 15 * (int(rci) + int(macd) + int(hist) + int(stoch));
  const int32_t spreadHeight = ChartTrunc(double(PanelAreaHeight) * shares.spreadShare / total);
  const int32_t paneHeight = ChartTrunc(double(PanelAreaHeight) * 15 / total);
  SayaPaneBottom = ChartTop + spreadHeight;
  // The legs' panels take the top of the spread area in the share of their
  // factor, one above the other; the spread keeps the rest.
  SayaSpreadTop = ChartTop;
  if (SayaLegPanelsShown() && shares.legRatio > 0) {
    // For 450 pixels and ratios 1.2 and 1.0 the legs get 204, so 102 each: panels from 35 to 133
    // and from 137 to 235, with the spread starting at 239. The 4 pixels kept free under each
    // panel hold its separator line.
    const int32_t legs =
        ChartTrunc(double(spreadHeight) * shares.legRatio / (double(shares.sayaRatio) + shares.legRatio));
    const int32_t each = legs / 2;
    for (int32_t leg = 0; leg < 2; ++leg) {
      SayaPanelState.LegPanelTop[leg] = ChartTop + leg * each;
      SayaPanelState.LegPanelBottom[leg] = ChartTop + (leg + 1) * each - 4;
    }
    SayaSpreadTop = ChartTop + 2 * each;
  } else {
    // Panels of no height, so nothing of an earlier layout remains.
    for (int32_t leg = 0; leg < 2; ++leg) SayaPanelState.LegPanelTop[leg] = SayaPanelState.LegPanelBottom[leg] = ChartTop;
  }
  SayaSubPaneFlag = 0;
  int32_t bottom = SayaPaneBottom;
  // Places the panes downward in call order. A pane that is off takes the bottom reached so far,
  // unless keepWhenOff leaves its former place untouched.
  auto stack = [&](ChartPanel p, bool on, bool keepWhenOff) {
    if (on) {
      PanelHeight[p] = paneHeight;
      bottom += paneHeight;
      PanelBottom[p] = bottom;
      SayaSubPaneFlag = 1;
    } else if (!keepWhenOff) {
      PanelBottom[p] = bottom;
    }
  };
  stack(RciPanel, rci, false);
  stack(MacdPanel, macd, false);
  stack(MacdHistPanel, hist, false);
  stack(StcasPanel, stoch, true);
}

// Mode 1 scales by the legs' average price level, the other mode by the range of values in view. A
// zero divisor gives a scale of 0, which the grid loop tests for.
void SayaScaleSet() {
  SayaYOffset = 0;
  const int32_t paneHeight = SayaPaneBottom - ChartTop;
  if (SayaTouhiMode == 1) {
    const int64_t s = int64_t(LegAAverage) + LegBAverage;
    if (SayaTeisu.TouhiBairitsu == 0) SayaTeisu.TouhiBairitsu = 100;
    // The averages are in hundredths, so a multiplier of 100 is neutral: 500 pixels with averages
    // 100000 and 150000 give 500 / 250000 * 100 = 0.2 pixels per unit.
    SayaYScale = s == 0 ? 0.0f : float(double(paneHeight) / double(s) * SayaTeisu.TouhiBairitsu);
  } else {
    int64_t range = int64_t(SayaMax) - SayaMin;
    if ((SayaTeisu.DispFlags & 3) == 3) range += int64_t(LegMax) - LegMin;
    SayaValueRange = ChartTrunc(range * 0.01);
    SayaYScale = SayaValueRange == 0 ? 0.0f : float(double(paneHeight) / SayaValueRange);
  }
  if (SayaPaneRatio + LegPaneRatio != 0) {
    // Both calls subtract the same SayaCenterShift, so the one left from an earlier draw cancels
    // out of the difference.
    const int32_t h = SayaValueToY(SayaMin * 0.01) - SayaValueToY(SayaMax * 0.01);
    SayaCenterShift =
        ChartTrunc((SayaPaneBottom * double(SayaPaneRatio) / (double(SayaPaneRatio) + LegPaneRatio) - h) * 0.5);
  }
}

// Runs after SayaScaleSet and replaces its scale and shift, because the spread now has only the
// part from SayaSpreadTop down.
void SayaLegPanelsScaleSet() {
  if (!SayaLegPanelsShown()) return;
  const double h = SayaPaneBottom - SayaSpreadTop;
  const double range = (int64_t(SayaMax) - SayaMin) * 0.01;
  // Divided by the ratio because SayaValueToY multiplies by it again: 240 pixels, a range of 100
  // and a ratio of 1.2 give 2, and 100 * 2 * 1.2 fills the 240.
  const double fit = range <= 0 || SayaPaneRatio == 0 ? 0.0 : h / range / SayaPaneRatio;
  if (SayaTouhiMode != 1) {
    // the spread's range alone fills its panel
    SayaValueRange = ChartTrunc(range);
    SayaYScale = float(fit);
  } else if (fit > 0 && SayaYScale > fit) {
    // the geometric scale as far as the spread's range fits its panel
    SayaYScale = float(fit);
  }
  // the spread's drawn range centred in its panel
  SayaCenterShift = 0;
  const int32_t drawn = SayaValueToY(SayaMin * 0.01) - SayaValueToY(SayaMax * 0.01);
  // Half the unused height lifts the drawn range off the pane bottom; a range that fills the panel
  // gets no shift.
  SayaCenterShift = ChartTrunc((h - drawn) * 0.5);
}

// Takes the range and returns the step in whole units: 1000 gives 100, about ten lines. The result
// is never 0, which matters because the caller takes a remainder by it.
int32_t SayaGridStep(int32_t r) {
  if (r <= 0) return 100;
  if (r < 300) return 25;
  if (r < 750) return 50;
  if (r < 1200) return 100;
  if (r < 2000) return 200;
  if (r < 4000) return 500;
  if (r < 7500) return 1000;
  if (r < 15000) return 1500;
  return 10000;
}

// ---- axes -------------------------------------------------------------------------------------------

namespace {
// A figure of the scale, ending before its tick (which starts at nine tenths
// of the margin) and the axis: a long negative figure ran over both. The
// figure of a row at the foot of the spread stays above the foot, off the
// first pane's labels under it.
// The figures this draw of the frame wrote: a figure that would stand on
// one of them (rows closer than a text's height, or the spread's grid
// meeting a leg panel's) is left out; its grid line stays.
std::vector<platform::Rect> GridFigures;

void GridLabel(int32_t y, int64_t v, platform::Color colour) {
  std::string label = FormatNum2(v * 0.01, 7);
  // Only the figure itself may count in the width, or the padding would push it away from the
  // tick.
  label.erase(0, label.find_first_not_of(' '));
  const int32_t end = ChartTrunc(ChartLeft * 0.9);
  // The figure starts 5 pixels above its line to stand level with it, but not above the foot of
  // the message line.
  int32_t top = std::max((y <= 18 ? 10 : y) - 5, SayaMessageLineBottom());
  if (y <= SayaPaneBottom) top = std::min(top, SayaPaneBottom - ChartCanvas->TextHeight(label));
  const int32_t x = end - 2 - ChartCanvas->TextWidth(label);
  int32_t fontHeight = 0;
  const platform::Rect box = ChartMarginTextBox(x, top, label, fontHeight, end);
  for (const platform::Rect& r : GridFigures)
    if (box.left < r.right && r.left < box.right && box.top < r.bottom && r.top < box.bottom) return;
  // Recorded only when written, so a figure left out does not block later ones. On a clash the
  // figure drawn first stays.
  GridFigures.push_back(box);
  ChartCanvas->SetFontColor(colour);
  ChartMarginTextOut(x, top, label, end);
  ChartCanvas->SetFontColor(TeisuRec.MojiColor);
}

// Starts at nine tenths of the left margin, so the part left of the axis forms the tick.
void GridLine(int32_t y, platform::Color colour) {
  ChartCanvas->SetPenColor(colour);
  SayaLineDraw(ChartTrunc(ChartLeft * 0.9), y, SayaChartRight, y);
}
}  // namespace

namespace {
// Each leg's panel: a silver line under it and a grid whose labels are
// at least two text lines apart.
void SayaLegPanelGridDraw() {
  const platform::Color grey = 0x808080;
  // A canvas reporting no font size counts as 10 and the size is taken as at least 8, so lines are
  // never closer than 16 pixels.
  const int32_t minGap = 2 * std::max(ChartCanvas->FontSize() > 0 ? ChartCanvas->FontSize() : 10, 8);
  for (int32_t leg = 0; leg < 2; ++leg) {
    const int32_t top = SayaPanelState.LegPanelTop[leg], bottom = SayaPanelState.LegPanelBottom[leg];
    ChartCanvas->SetPenColor(0xC0C0C0);
    SayaLineDraw(ChartLeft, bottom + 2, SayaChartRight, bottom + 2);
    const int64_t hi = SayaPanelState.LegPanelMax[leg], lo = SayaPanelState.LegPanelMin[leg];
    // An empty or very low panel keeps only its separator line.
    if (hi <= lo || bottom - top < minGap) continue;
    // a step of 1, 2 or 5 times a power of ten (value x 100) that leaves room for the labels
    const double perPixel = double(hi - lo) / double(bottom - top);
    int64_t step = 100;
    for (int64_t p = 1; step < INT64_MAX / 10; p *= 10) {
      bool found = false;
      for (int64_t m : {1, 2, 5})
        if (double(m * p * 100) / perPixel >= minGap) {
          // The smallest step that fits wins. A range of 50000 over 100 pixels is 500 per pixel;
          // with a gap of 20 the first step to reach it is 10000, which is 100.00.
          step = m * p * 100;
          found = true;
          break;
        }
      if (found) break;
    }
    for (int64_t w = (lo / step + 1) * step; w < hi; w += step) {
      const int32_t y = SayaLegPanelY(leg, w * 0.01);
      // Lines within 5 pixels of the top edge are dropped to keep their figures inside the panel.
      if (y <= top + 5 || y >= bottom) continue;
      GridLine(y, grey);
      GridLabel(y, w, TeisuRec.MojiColor);
    }
  }
}
}  // namespace

// The spread's grid comes before the panels' grids, so its figures take precedence where they
// would meet.
void SayaFrameDraw() {
  if (!ChartCanvas) return;
  platform::Canvas& c = *ChartCanvas;
  c.SetPenWidth(1);
  c.SetPenColor(TeisuRec.MojiColor);
  SayaLineDraw(ChartLeft, ChartTop, ChartLeft, ChartBottom);
  SayaLineDraw(ChartLeft, ChartBottom, SayaChartRight, ChartBottom);
  // Figures of the previous redraw would otherwise keep this one's from being written.
  GridFigures.clear();
  const int32_t s = SayaGridStep(SayaValueRange);
  const int64_t g = int64_t(s) * 100;
  const platform::Color grey = 0x808080;
  const bool panels = SayaLegPanelsShown();
  const bool legs = !panels && (SayaTeisu.DispFlags & 3) == 3;
  // the spread's grid stays in the spread's panel
  const int32_t gridTop = panels ? SayaSpreadTop + 5 : 30;
  // The remainder brings the start to a multiple of the step: 10300 with g = 2500 starts at 10000.
  // A negative minimum keeps its sign in the remainder, so -10300 starts at -10000.
  int64_t v = SayaMin - (SayaMin % g);
  int32_t lastY = ChartBottom;
  // the spread's grid, rising; a scale without rows (limits at their start values) draws none
  for (int guard = 0; guard < 10000; ++guard) {
    const int32_t y = SayaValueToY(v * 0.01);
    if (y > gridTop && (!panels || y <= SayaPaneBottom)) {
      // The line where the spread changes sign stands out in red.
      if (v == 0) {
        GridLine(y, platform::clRed);
        GridLabel(y, v, platform::clRed);
      } else {
        GridLine(y, grey);
        GridLabel(y, v, TeisuRec.MojiColor);
      }
      lastY = y;
    }
    if (legs && v > int64_t(SayaMax) - SayaMax % g + g) break;
    // With a scale of 0 every value has the same y and the loop would never climb past the top.
    if (y < (panels ? gridTop : 20) || SayaYScale == 0) break;
    v += g;
  }
  if (panels) SayaLegPanelGridDraw();
  if (legs) {
    const int64_t g2 = (SayaTeisu.DispFlags & 4) ? 2 * g : g;
    LegMin -= static_cast<int32_t>((LegMin % s) * 10);
    for (int64_t w = int64_t(LegMax) - LegMax % g2 + g2, guard = 0; guard < 10000; w -= g2, ++guard) {
      const int32_t y = SayaLegValueToY(w * 0.01);
      if (y > lastY) break;
      if (y > SayaPaneBottom) break;
      GridLine(y, grey);
      GridLabel(y, w, TeisuRec.MojiColor);
      if (SayaYScale == 0) break;
    }
  }
  // Gives later drawing the normal pen colour back after the grey and red lines.
  c.SetPenColor(TeisuRec.MojiColor);
}

// Marks each step to the following month with a dotted line and, where it fits, a label; how many
// months qualify depends on the bar period and the number of visible bars.
void SayaDateAxisDraw() {
  if (!ChartCanvas) return;
  platform::Canvas& c = *ChartCanvas;
  const int32_t n = VisibleBarCount;
  const AshiType ashi = CurAshi;
  const bool longLabel = ashi == AshiType::Day || (ashi == AshiType::Week && n <= 200) ||
                         (ashi == AshiType::Month && n <= 100);
  const int32_t fontSize = c.FontSize() > 0 ? c.FontSize() : 10;
  int32_t prevMonth = 0;
  bool first = true;
  // A label starts right of the axis (left of it stand the scale's and the
  // panes' labels: 「26/9」 was written over 「RCI 80%」 and struck by the
  // axis); one that would then run into the label before it is left out.
  int32_t labelRight = INT32_MIN;
  const int32_t from = std::max(ViewFirstBar, SayaSeries.FirstRow);
  const int32_t to = std::min(ViewLastBar, SayaRowLast);
  for (int32_t i = from; i <= to; ++i) {
    const int32_t date = SayaBarTable[i].Date;
    if (date == 0) continue;
    const int32_t month = MonthOf(date);
    // The first dated row only sets the month to compare with. December to January counts as a
    // step too.
    const bool change = prevMonth != 0 && (month == prevMonth + 1 || (prevMonth == 12 && month == 1));
    prevMonth = month;
    if (!change) continue;
    const int32_t x = SayaBarToX(i);
    platform::Color colour = TeisuRec.MojiColor;
    std::string label;
    bool draw = true;
    // The first change in view names its year even when it is not January, so a view without a
    // January still shows which year it is.
    if (first || month == 1) {
      colour = month == 1 ? platform::clRed : TeisuRec.MojiColor;
      label = longLabel ? DateToYm(date) : DateToYy(date);
    } else if (month == 4 || month == 7 || month == 10) {
      if (ashi == AshiType::Day) {
        colour = n <= 400 ? platform::clRed : TeisuRec.MojiColor;
        label = DateToM(date);
      } else if ((ashi == AshiType::Week && n <= 200) || (ashi == AshiType::Month && n <= 100)) {
        label = DateToM(date);
      } else {
        draw = false;
      }
    } else if ((ashi == AshiType::Day && n <= 500) || (ashi == AshiType::Week && n <= 100)) {
      label = DateToM(date);
    } else {
      draw = false;
    }
    first = false;
    if (!draw) continue;
    // Drawn before the label's place is tested, so the line stays when the label is left out.
    SayaDotLineDraw(x, ChartBottom, ChartTop, 5, colour);
    // Centred on the bar by an estimated width of one font size per byte of the label, then held
    // at least 2 pixels right of the axis.
    const int32_t lx =
        std::max(ChartRound(x + (SayaBarWidth - double(fontSize) * label.size()) * 0.5), ChartLeft + 2);
    if (lx < labelRight + 2) continue;
    labelRight = lx + c.TextWidth(label);
    SayaLateMonthLabel(lx, SayaPaneBottom, label, c.FontColor());
    // With indicator panes under the spread the label is repeated at the foot of the whole chart.
    if (SayaSubPaneFlag == 1) SayaLateMonthLabel(lx, ChartBottom, label, c.FontColor());
  }
}
