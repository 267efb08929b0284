/*
 * Draws the indicator panes of the stock chart and runs the pass that puts overlays and panes on
 * the canvas. ChartOverlaysDraw draws the price area's overlays first, then gives each switched-on
 * pane a clip and a label band and calls its drawing function. Such a function typically runs its
 * kernel, finds the visible range, draws levels and labels and joins the values through a small
 * line struct. Text keeps labels apart by a shared list of used boxes and holds back those inside
 * the plot until the lines are drawn. The histogram and deviation panes only read tables, which
 * must be filled before them.
 */
#include "chart/ChartPane.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "chart/ChartCal.h"
#include "chart/ChartLegColour.h"
#include "chart/ChartLin.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartPointFigure.h"
#include "chart/ChartShown.h"
#include "app/AppState.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

using platform::Color;

namespace {

// ChartCanvas must be set before anything here draws; PlotLabelsDraw is the one function that
// tests it.
platform::Canvas& C() { return *ChartCanvas; }
// The band of the pane being drawn (top and bottom y; none when equal): its
// labels are kept inside it, where its clip lets them show whole.
struct {
  // ChartOverlaysDraw sets these for each pane; while they are equal, Text applies no band rules.
  int32_t top = 0, bottom = 0;
} LabelBand;
// The level labels of a pane's plot (「88%」, 「0」), written when the pane's
// lines are drawn (PlotLabelsDraw), on their own ground: the pane's lines
// ran through them.
struct PlotLabel {
  int32_t x = 0, y = 0;
  std::string text;
  Color colour = 0;
};
// The queue outlives a call, so the labels of one pane wait here until PlotLabelsDraw empties it.
std::vector<PlotLabel>& PlotLabels() {
  static std::vector<PlotLabel> labels;
  return labels;
}
void PlotLabelsDraw() {
  if (!ChartCanvas) return;
  for (const PlotLabel& l : PlotLabels()) {
    C().SetFontColor(l.colour);
    ChartTextOnGround(l.x, l.y, l.text);
  }
  // Emptied, or the next pane would write these labels again.
  PlotLabels().clear();
}
// Half the height of a digit in the current font, the spacing unit of the labels: a text 12 high
// gives 6. A new font size changes it, so the font has to be set first.
int32_t Q() { return ChartTrunc(ChartCanvas->TextHeight("0") * 0.5); }
int32_t Margin() { return ChartTrunc(ChartLeft * 0.1); }
// Halfway between this bar's left edge and the next one's, the same sum as BarCentreX.
int32_t MidX(int32_t i) { return ChartTrunc((ChartBarToX(i) + ChartBarToX(i + 1)) * 0.5); }
// Left edge plus half the bar width, used by the MACD, histogram and stochastics panes. Rounding
// can put it beside MidX, so one line should not mix the two.
int32_t HalfX(int32_t i) { return ChartBarToX(i) + ChartRound(BarWidth * 0.5); }
// The range test comes first, so an index outside 1 to 1001 never reaches BarArray.
bool HasDate(int32_t i) { return i >= 1 && i <= 1001 && BarArray[i].Date != 0; }
// Bit 8 makes the main lines bold; bit 64, below, does so for the signal and average lines.
int32_t LineWidth() { return (TeisuRec.LineBoldFlags & 8) ? 2 : 1; }
int32_t SignalWidth() { return (TeisuRec.LineBoldFlags & 64) ? 2 : 1; }
// Views of exactly 12 or 6 bars, for which several panes leave out their labels.
bool SmallChart() { return VisibleBarCount == 12 || VisibleBarCount == 6; }
// First and Last cut the view to the table rows 1 to 1001. If nothing is left, First is above Last
// and the loops do not run.
int32_t First() { return std::max(ViewFirstBar, 1); }
int32_t Last() { return std::min(ViewLastBar, 1001); }

void Solid(int32_t y, Color c) {
  C().SetPenWidth(1);
  C().SetPenColor(c);
  ChartLineDraw(ChartLeft, y, ChartRight, y);
}
void Dashed(int32_t y, Color c) {
  C().SetPenWidth(1);
  C().SetPenColor(c);
  DashDotLineDraw(ChartLeft, ChartRight, y, c);
}
// A pane label stays on the window, one of the left margin ends before the
// price axis (smaller when the margin is too narrow for it), and a label
// keeps off the labels written before it: in a short pane a label that does
// not fit is left out.
void Text(int32_t x, int32_t y, const std::string& s, Color c) {
  C().SetFontColor(c);
  x = std::max(x, 0);
  int32_t fontHeight = 0;
  platform::Rect box = ChartMarginTextBox(x, y, s, fontHeight);
  // Inside the pane's band, or the band's clip cuts the label (the top one
  // halved by the pane above, the bottom one by the frame). A level label
  // of the plot, written under its line, goes over the line instead; one
  // of the margin, beside the axis, moves just inside the band.
  const int32_t bandTop = LabelBand.top + 1, bandBottom = LabelBand.bottom;
  if (bandBottom > bandTop) {
    const int32_t h = box.bottom - box.top;
    int32_t top = box.top;
    // A box that leaves the band at the bottom moves up. With Q 6, a box from 206 to 218 and a
    // band ending at 210, a plot label goes to 182, as far above its line at 200 as it was below
    // it; a margin label goes to 198, flush with the band.
    if (box.bottom > bandBottom) top = box.left >= ChartLeft ? std::min(top - 2 * Q() - h, bandBottom - h) : bandBottom - h;
    // Applied last, so in a band shorter than the text the label's top still stays inside.
    top = std::max(top, bandTop);
    if (top != box.top) {
      // y moves by the same distance as the box, since the box need not start at y; the box is
      // then measured again.
      y += top - box.top;
      box = ChartMarginTextBox(x, y, s, fontHeight);
    }
  }
  // Holds with or without a band: a label crossing the canvas's top or bottom edge is dropped, not
  // cut.
  if (box.top < 0 || box.bottom > C().Height()) return;
  auto& taken = ChartPaneState.PaneLabels;
  // The label written first wins, so the order of the calls matters. The comparisons are strict: a
  // box ending at 20 and one starting at 20 only touch, and both stay.
  for (const platform::Rect& r : taken)
    if (box.left < r.right && r.left < box.right && box.top < r.bottom && r.top < box.bottom) return;
  // Taken even when the label is only queued below, so that later labels keep off its place.
  taken.push_back(box);
  // A label that was moved sideways or shrunk goes to the margin routine, one inside the plot of a
  // banded pane waits for PlotLabelsDraw, and the rest are written at once.
  if (box.left != x || fontHeight != 0) ChartMarginTextOut(x, y, s);
  else if (x >= ChartLeft && bandBottom > bandTop) PlotLabels().push_back({x, y, s, c});
  else ChartTextOut(x, y, s);
}
// A number of the left margin ending a little left of the chart's axis (its
// padding blanks dropped), so that no digit is cut at the window's edge.
void MarginNumber(int32_t y, std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  // Aligned to the right: with ChartLeft 60 and a text 30 wide it starts at 27 and ends 3 before
  // the axis.
  Text(ChartLeft - 3 - C().TextWidth(s), y, s, TeisuRec.MojiColor);
}
void Text(int32_t x, int32_t y, const std::string& s) { Text(x, y, s, TeisuRec.MojiColor); }

std::string Ashi() {
  std::string l;
  AshiLabel(CurAshi, l);
  return l;
}

// Min-max mapping of a band.
struct MinMax {
  double min = 0, max = 0;
  int32_t b = 0, h = 0;
  bool Empty() const { return max == min; }
  // min lies on the bottom b and max at b - h: with -2 to 6, b 300 and h 80, the value 0 lands at
  // 280. Callers must rule out Empty first, as it would divide by zero.
  int32_t Y(double v) const { return ChartTrunc(b - (v - min) / (max - min) * h); }
};

// A polyline over the visible bars with rising and falling colours.
struct RiseFallLine {
  Color up, down, first;
  bool useFirst = false;
  bool have = false;
  int32_t px = 0, py = 0;
  Color cur = 0;
  int segments = 0;
  SeriesLine line{};
  void Point(int32_t x, int32_t y) {
    if (have) {
      // Pixels are compared, and y grows downwards, so a smaller y is a rise. A level segment
      // keeps the last colour, which starts as the rising one.
      if (useFirst && segments == 0) cur = first;
      else if (y < py) cur = up;
      else if (y > py) cur = down;
      C().SetPenColor(cur);
      line.Segment(px, py, x, y);
      ++segments;
    } else {
      cur = up;
    }
    have = true;
    px = x;
    py = y;
  }
};

// Plain polyline in one colour.
struct PlainLine {
  Color colour;
  bool markFirst = false;
  bool have = false;
  int32_t px = 0, py = 0;
  SeriesLine line{};
  void Point(int32_t x, int32_t y) {
    C().SetPenColor(colour);
    if (have) line.Segment(px, py, x, y);
    else if (markFirst) C().SetPixel(x, y, colour);
    have = true;
    px = x;
    py = y;
  }
};

// Polyline with zone colours.
struct ZoneLine {
  // Only a pointer: the levels must outlive the line and have their colours set before the points
  // are drawn.
  const ZoneLevels* z;
  bool markFirst = false;
  // When set, a change across one level is placed at the later bar's left edge instead of halfway
  // between the points.
  bool laterBarSplit = false;
  bool have = false;
  int32_t px = 0, py = 0;
  double pv = 0;
  SeriesLine line{};
  void Point(int32_t x, int32_t y, double v, int32_t i) {
    if (have) {
      ZoneSegmentDraw(*z, px, py, pv, x, y, v, laterBarSplit ? ChartBarToX(i) : -1, line);
    } else if (markFirst) {
      // Without this dot a series with a single value would leave no trace.
      C().SetPixel(x, y, z->colour[ZoneOf(*z, v)]);
    }
    have = true;
    px = x;
    py = y;
    // The value is kept beside the pixel, because the zone at the start of the next segment is
    // judged by value.
    pv = v;
  }
};

// An upper and a lower level: zones above, between and below them.
ZoneLevels TwoLevels(double upper, int32_t yUpper, double lower, int32_t yLower, Color above,
                     Color between, Color below) {
  // Levels must run from top to bottom, as ZoneOf counts them. The flags make both limits part of
  // the middle zone: with 70 and 30, the values 70 and 30 themselves count as between.
  ZoneLevels z;
  z.count = 2;
  z.value[0] = upper;
  z.y[0] = yUpper;
  z.upper[0] = true;
  z.value[1] = lower;
  z.y[1] = yLower;
  z.upper[1] = false;
  z.colour[0] = above;
  z.colour[1] = between;
  z.colour[2] = below;
  return z;
}

}  // namespace

// ---- mappings -------------------------------------------------------------------------------------

std::string FormatN(double v, int w, int d) {
  // The magnitude is formatted and the sign added last: -1234.56 with one decimal becomes 1234.6,
  // then 1,234.6 and at the end -1,234.6.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", d, std::fabs(v));
  std::string s = buf;
  std::string frac;
  const size_t dot = s.find('.');
  if (dot != std::string::npos) {
    frac = s.substr(dot);
    s = s.substr(0, dot);
  }
  std::string out;
  int n = 0;
  for (auto it = s.rbegin(); it != s.rend(); ++it) {
    if (n && n % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), *it);
    ++n;
  }
  // The minus is left off when the value rounds to zero, so -0.04 with one decimal gives 0.0.
  out = (v < 0 && std::nearbyint(v * std::pow(10, d)) != 0 ? "-" : "") + out + frac;
  while (int(out.size()) < w) out = " " + out;
  return out;
}

// 0 lies on b and 100 at b - h: b 300, h 80 and v 25 give 280.
int32_t PercentBandY(int32_t b, int32_t h, double v) { return ChartTrunc(b - h * v / 100); }

int32_t CentredY(int32_t b, int32_t h, double v, double top) {
  // Zero lies in the middle and plus or minus top at the edges: b 300, h 80, v 50 and top 100 give
  // 240. top must not be 0.
  const int32_t half = ChartTrunc(h * 0.5), c = b - half;
  return ChartTrunc(c - half * v / top);
}

int32_t RsiPaneY(int32_t b, int32_t h, double v, int32_t lower, int32_t upper) {
  // The span between the limits takes half the pane, so values beyond them still have room. With b
  // 300, h 80 and limits 30 and 70, 30 lies at 278 and 70 at 238, leaving 22 pixels below and 18
  // above. The limits must differ.
  const int32_t hp = ChartTrunc(h * 0.5), bp = b - ChartTrunc(hp * 0.55);
  return ChartTrunc(bp - (v - lower) * hp / (upper - lower));
}

// Above 500 the excess counts for a tenth, so 700 becomes 520 and an extreme ratio stays nearer
// the pane.
double VrDisplayValue(double v) { return v > 500 ? 500 + (v - 500) * 0.1 : v; }

// lower lies on b and upper at b - h, which needs two different limits.
int32_t VrPaneY(int32_t b, int32_t h, double v, int32_t lower, int32_t upper) {
  return ChartTrunc(b - (VrDisplayValue(v) - lower) * h / (upper - lower));
}

// ---- zone colouring ----------------------------------------------------------------------------

int32_t ZoneOf(const ZoneLevels& z, double v) {
  // Counts the levels the value lies under, so n levels give zones 0 at the top to n at the
  // bottom. On a level's exact value the upper flag decides: an upper level puts it in the zone
  // below, a lower one keeps it in the zone above.
  int32_t zone = 0;
  for (int32_t k = 0; k < z.count; ++k) {
    if (z.upper[k]) {
      if (v <= z.value[k]) ++zone;
    } else if (v < z.value[k]) {
      ++zone;
    }
  }
  return zone;
}

void ZoneSegmentDraw(const ZoneLevels& z, int32_t x1, int32_t y1, double v1, int32_t x2, int32_t y2, double v2,
                     int32_t splitX) {
  // For a lone segment; a caller drawing a series passes its own line object to the other
  // overload.
  SeriesLine line{};
  ZoneSegmentDraw(z, x1, y1, v1, x2, y2, v2, splitX, line);
}

void ZoneSegmentDraw(const ZoneLevels& z, int32_t x1, int32_t y1, double v1, int32_t x2, int32_t y2, double v2,
                     int32_t splitX, SeriesLine& line) {
  const int32_t z1 = ZoneOf(z, v1), z2 = ZoneOf(z, v2);
  auto& c = C();
  if (z1 == z2) {
    c.SetPenColor(z.colour[z1]);
    line.Segment(x1, y1, x2, y2);
    return;
  }
  const int32_t step = z2 > z1 ? 1 : -1;
  const int32_t crossed = std::abs(z2 - z1);
  int32_t ax = x1, ay = y1;
  int32_t zone = z1;
  // One piece is drawn for each zone left behind, in that zone's colour. From zone 0 at x 100 to
  // zone 2 at x 130 the pieces meet at x 110 on level 0 and x 120 on level 1: even shares of the
  // way, not the exact crossings.
  for (int32_t k = 1; k <= crossed; ++k) {
    // level between zone and zone + step
    const int32_t level = step > 0 ? zone : zone - 1;
    // A given split place serves a single crossing only; several crossings need different places.
    int32_t bx = crossed == 1 && splitX >= 0 ? splitX : ChartTrunc(x1 + double(x2 - x1) * k / (crossed + 1));
    const int32_t by = z.y[level];
    c.SetPenColor(z.colour[zone]);
    line.Segment(ax, ay, bx, by);
    ax = bx;
    ay = by;
    zone += step;
  }
  c.SetPenColor(z.colour[z2]);
  line.Segment(ax, ay, x2, y2);
}

void AshiLabel(AshiType ashi, std::string& label) {
  switch (ashi) {
    case AshiType::Day: label = "日足"; break;
    case AshiType::Week: label = "週足"; break;
    case AshiType::Month: label = "月足"; break;
    case AshiType::Year: label = "年足"; break;
  }
}

// ---- MACD -----------------------------------------------------------------------------------------

void MacdPaneDraw(int32_t b, int32_t h) {
  MacdCalc(MacdShortPeriod, MacdLongPeriod);
  // Set before Q measures the font, as the label offsets depend on its height.
  C().SetFontSize(9);
  const int32_t q = Q();
  // max starts at 0 and min at the first value, so a MACD wholly below zero, say -4 to -1, keeps 0
  // as its maximum and has the zero line at the top. MACD and signal share one range and so one
  // scale.
  MinMax mm{0, 0, b, h};
  bool firstSet = false;
  for (int32_t i = First(); i <= Last(); ++i) {
    if (!HasDate(i)) continue;
    const auto& r = MacdTable[i];
    if (!firstSet) {
      mm.min = r.MacdValue;
      firstSet = true;
    }
    mm.max = std::max({mm.max, double(r.MacdValue), double(r.MacdSignalLine)});
    mm.min = std::min({mm.min, double(r.MacdValue), double(r.MacdSignalLine)});
  }
  const int32_t mid = b - ChartTrunc(h * 0.5);
  Text(Margin(), mid + q, Ashi());
  Text(Margin(), mid - q, "MACD");
  // A flat range has no scale, so only the two labels above remain.
  if (mm.Empty()) return;
  const int32_t zy = mm.Y(0);
  Solid(zy, TeisuRec.MojiColor);
  Text(ChartLeft + 2 * q, zy + q, "0");
  C().SetPenWidth(LineWidth());
  Color up = TeisuRec.ClrMacd[0], down = TeisuRec.ClrMacd[1], signal = TeisuRec.ClrMacdSignal, leg = 0;
  // A leg's colour replaces the rising, falling and signal colours alike.
  if (SayaLegPaneColour(leg)) up = down = signal = leg;
  RiseFallLine line{up, down, 0};
  // Bars without an open price and zero values are passed over, and the line runs straight on to
  // the next value.
  for (int32_t i = First(); i <= Last(); ++i)
    if (HasDate(i) && BarArray[i].Open != 0 && MacdTable[i].MacdValue != 0) line.Point(HalfX(i), mm.Y(MacdTable[i].MacdValue));
  line.line.Flush();
  SavedPenColor = line.cur;
  C().SetPenWidth(SignalWidth());
  PlainLine sig{signal};
  for (int32_t i = First(); i <= Last(); ++i)
    if (HasDate(i) && BarArray[i].Open != 0 && MacdTable[i].MacdSignalLine != 0)
      sig.Point(HalfX(i), mm.Y(MacdTable[i].MacdSignalLine));
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

void MacdHistPaneDraw(int32_t b, int32_t h, int32_t) {
  // Mode bit 2 draws columns, anything else a line, so an unset mode becomes the line. No kernel
  // runs here: the values are those MacdTable holds at this moment.
  if (MacdPaneMode == 0) MacdPaneMode = 1;
  const int32_t q = Q();
  MinMax mm{30000, 0, b, h};
  bool firstSet = false;
  for (int32_t i = First(); i <= Last(); ++i) {
    if (!HasDate(i) || BarArray[i].Open == 0) continue;
    const double v = MacdTable[i].MacdHistogram;
    if (!firstSet) {
      // Both extremes start at the first value (histograms of high-priced
      // stocks can lie wholly above 30,000).
      mm.max = mm.min = v;
      firstSet = true;
    }
    mm.max = std::max(mm.max, v);
    mm.min = std::min(mm.min, v);
  }
  const int32_t top = b - h, mid = b - ChartTrunc(h * 0.5);
  // A histogram all on one side has no zero inside its range: all negative puts the zero line at
  // the top, all positive at the bottom, and the columns start from there. A flat one gets it in
  // the middle.
  int32_t zy;
  if (mm.Empty()) zy = mid;
  else if (mm.max < 0 && mm.min < 0) zy = top;
  else if (mm.max > 0 && mm.min > 0) zy = b;
  else zy = mm.Y(0);
  Solid(zy, TeisuRec.MojiColor);
  Solid(top, TeisuRec.MojiColor);
  Solid(b, TeisuRec.MojiColor);
  Text(ChartLeft + 2 * q, zy + q, "0");
  if (!SmallChart()) {
    Text(Margin(), mid + q, Ashi());
    Text(Margin(), mid - q, "ﾋｽﾄｸﾞﾗﾑ");
    // Without a usable bar the range still holds its starting 30000 and 0, which must not be shown
    // as values.
    if (firstSet) {
      MarginNumber(top - q, FormatN(mm.max, 6, 1));
      MarginNumber(b + 2 * q, FormatN(mm.min, 5, 1));
    }
  }
  if (mm.Empty()) return;
  // The wholly negative case is measured down from the top: with -5 to -1, the value -1 lies on
  // the top line and -3 halfway down.
  auto Y = [&](double v) {
    if (mm.max < 0 && mm.min < 0) return ChartTrunc(top + (mm.max - v) / (mm.max - mm.min) * h);
    return mm.Y(v);
  };
  Color leg = 0;
  const bool legColour = SayaLegPaneColour(leg);
  if (MacdPaneMode & 2) {
    int32_t prevY = 0;
    bool have = false;
    for (int32_t i = First(); i <= Last(); ++i) {
      if (!HasDate(i) || BarArray[i].Open == 0) continue;
      const double v = MacdTable[i].MacdHistogram;
      const int32_t y = Y(v);
      // The first column has nothing to rise from and takes a falling colour. Zero is coloured
      // with the negative values.
      const bool rising = have && y < prevY;
      Color col;
      if (legColour) col = leg;
      else if (v > 0) col = rising ? TeisuRec.ClrMacdHist[0] : platform::clFuchsia;
      else col = rising ? platform::clBlue : TeisuRec.ClrMacdHist[1];
      // With a bar width of 8 the column runs from xl to xl + 7, one pixel short of the next bar.
      const int32_t xl = ChartBarToX(i), xr = xl + ChartRound(BarWidth) - 1, xm = xl + ChartRound(BarWidth * 0.5);
      C().SetPenColor(col);
      // A bar too narrow for a rectangle gets a plain line even when bold is set.
      if (TeisuRec.MacdHistBold == 1 && xr - xl >= 2) {
        const Color brush = C().BrushColor();
        C().SetBrushColor(col);
        // The extra row gives the rectangle a height even when y falls on the zero line.
        C().Rectangle(xl, std::min(zy, y), xr, std::max(zy, y) + 1);
        C().SetBrushColor(brush);
      } else {
        ChartLineDraw(xm, zy, xm, y);
      }
      SavedPenColor = col;
      prevY = y;
      have = true;
    }
  } else {
    C().SetPenWidth(LineWidth());
    bool have = false;
    int32_t px = 0, py = 0;
    // Starts one bar before the view, so that the first visible bar has a segment leading to it.
    for (int32_t i = std::max(ViewFirstBar - 1, 1); i <= Last(); ++i) {
      const double v = MacdTable[i].MacdHistogram;
      if (v == 0) continue;
      const int32_t x = HalfX(i), y = Y(v);
      if (have) {
        SavedPenColor = legColour ? leg : y > py ? platform::clNavy : platform::clRed;
        C().SetPenColor(SavedPenColor);
        ChartLineDraw(px, py, x, y);
      }
      have = true;
      px = x;
      py = y;
    }
  }
  C().SetPenWidth(SignalWidth());
  PlainLine avg{legColour ? leg : Color(TeisuRec.ClrMacdSignal)};
  for (int32_t i = First(); i <= Last(); ++i)
    if (HasDate(i) && BarArray[i].Open != 0 && MacdTable[i].MacdHistogramAverage != 0)
      avg.Point(HalfX(i), Y(MacdTable[i].MacdHistogramAverage));
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

// ---- stochastics ------------------------------------------------------------------------------------

void StcasPaneDraw(int32_t b, int32_t h, Color text) {
  // An unset margin means 88, giving levels at 88% and 100 - 88 = 12%.
  const int32_t m = TeisuRec.StcasMrgn != 0 ? TeisuRec.StcasMrgn : 88;
  const int32_t yu = ChartTrunc(b - h * m * 0.01), yl = ChartTrunc(b - h * (100 - m) * 0.01);
  const int32_t ym = ChartTrunc(b - h * 0.5);
  const int32_t q = Q();
  if (CurAshi != AshiType::Year) {
    Dashed(yu, text);
    Dashed(yl, text);
    Solid(ym, text);
    if (!SmallChart()) {
      Text(ChartLeft + 4 * q, yu + q, std::to_string(m) + "%", text);
      Text(ChartLeft + 4 * q, yl + q, std::to_string(100 - m) + "%", text);
      Text(ChartLeft + 2 * q, ym + q, "50%", text);
      Text(Margin(), ym + 2 * q, Ashi(), text);
      Text(Margin(), ym, "STCAS", text);
    }
  }
  Color leg = 0;
  const bool legColour = SayaLegPaneColour(leg);
  auto draw = [&](float IndicatorRecordType::*col, Color line, Color zone, int32_t width) {
    // Both outer zones share one colour, and a leg's colour replaces only the middle one.
    const ZoneLevels z = TwoLevels(m, yu, 100 - m, yl, zone, legColour ? leg : line, zone);
    C().SetPenWidth(width);
    ZoneLine zl{&z};
    zl.laterBarSplit = true;
    for (int32_t i = First(); i <= Last(); ++i) {
      if (!HasDate(i) || BarArray[i].Open == 0) continue;
      // Zero is drawn here, unlike in the MACD pane, because it is a real value on a scale of 0 to
      // 100.
      const double v = IndicatorTable[i].*col;
      zl.Point(HalfX(i), PercentBandY(b, h, v), v, i);
    }
  };
  // Bit 1 runs the kernel for the short pair, whose lines bits 2 and 4 switch on; bits 8, 16 and
  // 32 do the same for the long pair. The kernel has to come before its lines, which only read the
  // columns.
  if (StochLineFlags & 1) StochasticsCalc(16, StochShortPeriod);
  if (StochLineFlags & 2)
    draw(&IndicatorRecordType::StcasShortFast, TeisuRec.ClrStcas[0], TeisuRec.ClrStcasMrgn[0], LineWidth());
  if (StochLineFlags & 4)
    draw(&IndicatorRecordType::StcasShortSlow, TeisuRec.ClrStcas[1], TeisuRec.ClrStcasMrgn[1], SignalWidth());
  if (StochLineFlags & 8) StochasticsCalc(18, StochLongPeriod);
  if (StochLineFlags & 16)
    draw(&IndicatorRecordType::StcasLongFast, TeisuRec.ClrStcas[2], TeisuRec.ClrStcasMrgn[0], LineWidth());
  if (StochLineFlags & 32)
    draw(&IndicatorRecordType::StcasLongSlow, TeisuRec.ClrStcas[3], TeisuRec.ClrStcasMrgn[1], SignalWidth());
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

// ---- Elder ray --------------------------------------------------------------------------------------

void ElderPaneDraw(int32_t b, int32_t h) {
  // The average over 13 bars is read back from ExtraAverage. Highs minus it are the bull values,
  // lows minus it the bear values.
  QvzLineCalc(7, 13, 0, 1);
  // The first value starts both extremes, so powers of high-priced stocks
  // beyond +-30,000 keep their own range.
  double mx = -30000, mn = 30000;
  bool any = false;
  for (int32_t i = First(); i <= Last(); ++i) {
    if (!HasDate(i)) continue;
    const double a = IndicatorTable[i].ExtraAverage;
    if (a == 0) continue;
    const double bull = BarArray[i].High - a, bear = BarArray[i].Low - a;
    if (!any) {
      mx = mn = bull;
      any = true;
    }
    mx = std::max({mx, bull, bear});
    mn = std::min({mn, bull, bear});
  }
  // Also covers a view without averages, where the extremes are still -30000 and 30000.
  if (mx <= mn) return;
  // Both plots use one scale over 65% of the height, with the bull plot raised by the other 35%.
  // For h 100 the bear plot takes the lower 65 pixels and the bull plot about the upper 65,
  // overlapping in the middle.
  const int32_t hp = ChartTrunc(h * 0.65);
  const int32_t raise = ChartTrunc(hp / 0.65 * 0.35);
  auto Y = [&](double v) { return ChartTrunc(b - (v - mn) / (mx - mn) * hp); };
  const int32_t q = Q();
  const int32_t bearZero = Y(0), bullZero = Y(0) - raise;
  Solid(bearZero, TeisuRec.MojiColor);
  Text(Margin(), bearZero + q, "ベアライン 0");
  Solid(b, TeisuRec.MojiColor);
  Text(Margin() + 40, b - 2 * q, FormatN(mn, 7, 1));
  Solid(bullZero, TeisuRec.MojiColor);
  Text(Margin(), bullZero + q, "ブルライン 0");
  Text(Margin(), ChartTrunc((bearZero + bullZero) * 0.5), "エルダーライン");
  Solid(b - hp - raise, TeisuRec.MojiColor);
  Text(Margin() + 40, b - hp - raise + q, FormatN(mx, 7, 1));
  C().SetPenWidth(TeisuRec.ElderBold == 1 ? 2 : 1);
  for (int32_t i = First(); i <= Last(); ++i) {
    if (!HasDate(i)) continue;
    const double a = IndicatorTable[i].ExtraAverage;
    if (a == 0) continue;
    const int32_t x = MidX(i);
    if (x < ChartLeft) continue;
    const double bear = BarArray[i].Low - a, bull = BarArray[i].High - a;
    C().SetPenColor(bear > 0 ? TeisuRec.ClrElder[2] : TeisuRec.ClrElder[3]);
    ChartLineDraw(x, bearZero, x, Y(bear));
    C().SetPenColor(bull > 0 ? TeisuRec.ClrElder[0] : TeisuRec.ClrElder[1]);
    // Each stroke starts at its own plot's zero line, so the raise has to be taken off the bull
    // end as well.
    ChartLineDraw(x, bullZero, x, Y(bull) - raise);
  }
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

// ---- DMI ----------------------------------------------------------------------------------------

void DmiPaneDraw(int32_t b, int32_t h, int32_t period) {
  DmiCalc(period);
  // Two scales: the DI pair starts from its smallest value, while the ADX pair always includes 0.
  // Heights of lines from different pairs cannot be compared.
  MinMax di{30000, 0, b, h}, adx{0, 0, b, h};
  for (int32_t i = First(); i <= Last(); ++i) {
    if (!HasDate(i)) continue;
    const auto& r = IndicatorTable[i];
    di.max = std::max({di.max, double(r.DiPlus), double(r.DiMinus)});
    di.min = std::min({di.min, double(r.DiPlus), double(r.DiMinus)});
    adx.max = std::max({adx.max, double(r.Adx), double(r.Adxr)});
    adx.min = std::min({adx.min, double(r.Adx), double(r.Adxr)});
  }
  const int32_t flags = TeisuRec.DmiFlags;
  const int32_t q = Q();
  // Bits 4 and 8 switch the two ADX lines. The numbers give the ADX range, so with both off the
  // frame and its labels are left out.
  if (flags & 12) {
    const int32_t mid = b - ChartTrunc(h * 0.5);
    Solid(mid, TeisuRec.MojiColor);
    Text(Margin(), mid + q, "DMI ");
    Solid(b - h, TeisuRec.MojiColor);
    Text(Margin(), b - h + q, FormatN(adx.max, 7, 1));
    Solid(b, TeisuRec.MojiColor);
    Text(Margin(), b - 2 * q, FormatN(adx.min, 7, 1));
  }
  C().SetPenWidth(1);
  // Takes a column together with its scale; a flat scale draws nothing, and zero values are passed
  // over.
  auto draw = [&](float IndicatorRecordType::*col, const MinMax& mm, Color colour) {
    if (mm.Empty()) return;
    PlainLine l{colour};
    for (int32_t i = First(); i <= Last(); ++i) {
      if (!HasDate(i) || IndicatorTable[i].*col == 0) continue;
      const int32_t x = MidX(i);
      if (x < ChartLeft) continue;
      l.Point(x, mm.Y(IndicatorTable[i].*col));
    }
  };
  if (flags & 1) draw(&IndicatorRecordType::DiPlus, di, TeisuRec.ClrDmi[0]);
  if (flags & 2) draw(&IndicatorRecordType::DiMinus, di, TeisuRec.ClrDmi[1]);
  if (flags & 4) draw(&IndicatorRecordType::Adx, adx, TeisuRec.ClrDmi[2]);
  if (flags & 8) draw(&IndicatorRecordType::Adxr, adx, TeisuRec.ClrDmi[3]);
  C().SetPenColor(0);
}

// ---- momentum, ROC, S-ROC ---------------------------------------------------------------------------

namespace {
// Shared by momentum, ROC and S-ROC, which pass their columns as member pointers. avg may be null;
// then neither the range nor a second line uses it.
void MomentumLikeDraw(int32_t b, int32_t h, float IndicatorRecordType::*val, float IndicatorRecordType::*avg,
                      const std::string& title, Color up, Color down, Color first, bool useFirst, Color avgColour) {
  // Both extremes start at 0, so the zero line is always inside the pane: values of 2 to 10 give a
  // range of 0 to 10 with zero on the bottom.
  MinMax mm{0, 0, b, h};
  for (int32_t i = First(); i <= Last(); ++i) {
    if (!HasDate(i)) continue;
    mm.max = std::max(mm.max, double(IndicatorTable[i].*val));
    mm.min = std::min(mm.min, double(IndicatorTable[i].*val));
    if (avg) {
      mm.max = std::max(mm.max, double(IndicatorTable[i].*avg));
      mm.min = std::min(mm.min, double(IndicatorTable[i].*avg));
    }
  }
  const int32_t q = Q();
  Solid(b - h, TeisuRec.MojiColor);
  Solid(b, TeisuRec.MojiColor);
  if (mm.Empty()) {
    Text(Margin(), b - ChartTrunc(h * 0.5) + q, title);
    return;
  }
  const int32_t zy = mm.Y(0);
  Solid(zy, TeisuRec.MojiColor);
  Text(Margin(), zy + q, title);
  Text(Margin(), b - h + q, FormatN(mm.max, 7, 1));
  Text(Margin(), b - 2 * q, FormatN(mm.min, 7, 1));
  C().SetPenWidth(LineWidth());
  RiseFallLine line{up, down, first, useFirst};
  for (int32_t i = First(); i <= Last(); ++i) {
    if (!HasDate(i) || IndicatorTable[i].*val == 0) continue;
    const int32_t x = MidX(i);
    if (x < ChartLeft) continue;
    line.Point(x, mm.Y(IndicatorTable[i].*val));
  }
  line.line.Flush();
  if (avg) {
    C().SetPenWidth(SignalWidth());
    PlainLine a{avgColour};
    for (int32_t i = First(); i <= Last(); ++i) {
      if (!HasDate(i) || IndicatorTable[i].*avg == 0) continue;
      const int32_t x = MidX(i);
      if (x < ChartLeft) continue;
      a.Point(x, mm.Y(IndicatorTable[i].*avg));
    }
  }
  C().SetPenWidth(1);
  C().SetPenColor(0);
}
}  // namespace

void MomentumPaneDraw(int32_t b, int32_t h, int32_t n, int32_t a) {
  // The last argument must match the columns read afterwards: 1 for momentum, 2 for ROC.
  MomentumRocCalc(n, a, 1);
  MomentumLikeDraw(b, h, &IndicatorRecordType::Momentum, &IndicatorRecordType::MomentumAverage, "ﾓﾒﾝﾀﾑ 0",
                   TeisuRec.ClrMomentum[0], TeisuRec.ClrMomentum[1], 0, false, TeisuRec.ClrMomentumEma);
}

void RocPaneDraw(int32_t b, int32_t h, int32_t n, int32_t a) {
  MomentumRocCalc(n, a, 2);
  MomentumLikeDraw(b, h, &IndicatorRecordType::Roc, &IndicatorRecordType::RocAverage, "ROC 0", TeisuRec.ClrRoc[0],
                   TeisuRec.ClrRoc[1], TeisuRec.ClrRocAux, true, TeisuRec.ClrRocEma);
}

void SRocPaneDraw(int32_t b, int32_t h, int32_t n, int32_t k) {
  SRocCalc(n, k);
  // There is no average here, so the colour 0 passed last is not used.
  MomentumLikeDraw(b, h, &IndicatorRecordType::SRoc, nullptr, "S-ROC 0", TeisuRec.ClrSroc[0], TeisuRec.ClrSroc[1],
                   TeisuRec.ClrSrocAux, true, 0);
}

// ---- power line ----------------------------------------------------------------------------------

void SeiryokuPaneDraw(int32_t b, int32_t h) {
  // A yearly chart has no settings here, so both lines stay off and only the frame and a zero line
  // in the middle are drawn.
  const AshiTeisuRecordType* at = CurAshi == AshiType::Week ? &TeisuRec.Ashi[TeisuWeek]
                                  : CurAshi == AshiType::Month ? &TeisuRec.Ashi[TeisuMonth]
                                  : CurAshi == AshiType::Day ? &TeisuRec.Ashi[TeisuDay] : nullptr;
  const bool shortOn = at && SeiryokuShortShown(at->KairiFlags), longOn = at && (at->KairiFlags & 32);
  int32_t z = ChartTrunc(b - h * 0.5);
  if (shortOn || longOn) {
    SeiryokuLineCalc(SeiryokuPeriods[1], SeiryokuPeriods[2]);
    // Starting at 0 keeps zero inside both ranges.
    double smax = 0, smin = 0, lmax = 0, lmin = 0;
    for (int32_t i = First(); i <= Last(); ++i) {
      if (!HasDate(i)) continue;
      smax = std::max(smax, double(IndicatorTable[i].SeiryokuLineShort));
      smin = std::min(smin, double(IndicatorTable[i].SeiryokuLineShort));
      lmax = std::max(lmax, double(IndicatorTable[i].SeiryokuLineLong));
      lmin = std::min(lmin, double(IndicatorTable[i].SeiryokuLineLong));
    }
    auto splitDraw = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t zy, Color above, Color below) {
      // A point on the zero line takes the side of the other end, so only a true crossing is
      // split. With zero at 200, a segment from 190 to 200 is one piece in the upper colour and
      // one from 190 to 210 is two pieces.
      const bool a1 = y1 < zy || (y1 == zy && y2 < zy), a2 = y2 < zy || (y2 == zy && a1);
      if (a1 == a2 || y1 == zy || y2 == zy) {
        C().SetPenColor(a1 ? above : below);
        ChartLineDraw(x1, y1, x2, y2);
        return;
      }
      // The colour changes halfway along the segment, not at the exact crossing.
      const int32_t xm = ChartTrunc((x1 + x2) * 0.5);
      C().SetPenColor(a1 ? above : below);
      ChartLineDraw(x1, y1, xm, zy);
      C().SetPenColor(a2 ? above : below);
      ChartLineDraw(xm, zy, x2, y2);
    };
    C().SetPenWidth(LineWidth());
    if (shortOn) {
      // With both lines on, the zero line follows the long line's range, so that the two can share
      // it.
      const double rmax = longOn ? lmax : smax, rmin = longOn ? lmin : smin;
      if (rmax != rmin) {
        z = ChartTrunc(b - (0 - rmin) * h / (rmax - rmin));
        // The short line is stretched so that its largest magnitude S reaches F, the room on the
        // larger side of zero. With a long range of -20 to 60, b 300 and h 80, z is 280 and F is
        // 60; with S 5, a short value of 5 lands at 220.
        const double F = std::fabs(rmin) >= rmax ? b - z : z - (b - h);
        const double S = std::fabs(smin) >= smax ? std::fabs(smin) : smax;
        bool have = false;
        int32_t px = 0, py = 0;
        for (int32_t i = First(); i <= Last(); ++i) {
          if (!HasDate(i)) continue;
          const int32_t x = MidX(i);
          if (x < ChartLeft) continue;
          const int32_t y = S != 0 ? z - ChartTrunc(F * IndicatorTable[i].SeiryokuLineShort / S) : z;
          if (have) splitDraw(px, py, x, y, z, platform::clGreen, platform::clRed);
          have = true;
          px = x;
          py = y;
        }
      }
    }
    if (longOn && lmax != lmin) {
      // The same place as in the short block, worked out again because the short line may be off.
      z = ChartTrunc(b - h * (0 - lmin) / (lmax - lmin));
      bool have = false;
      int32_t px = 0, py = 0;
      for (int32_t i = First(); i <= Last(); ++i) {
        if (!HasDate(i)) continue;
        const int32_t x = MidX(i);
        if (x < ChartLeft) continue;
        const int32_t y = ChartTrunc(b - h * (IndicatorTable[i].SeiryokuLineLong - lmin) / (lmax - lmin));
        if (have) splitDraw(px, py, x, y, z, platform::clBlack, platform::clBlue);
        have = true;
        px = x;
        py = y;
      }
    }
  }
  // Drawn after the lines, as z is known only once they have been scaled.
  Solid(z, TeisuRec.MojiColor);
  Text(Margin(), z + Q(), "勢力線 0");
  Solid(b - h, TeisuRec.MojiColor);
  Solid(b, TeisuRec.MojiColor);
  C().SetPenColor(0);
}

// ---- RCI ----------------------------------------------------------------------------------------

void RciPaneDraw(int32_t b, int32_t h) {
  const int32_t half = ChartTrunc(h * 0.5), c = b - half;
  const int32_t m = TeisuRec.RciMrgn;
  const int32_t yu = CentredY(b, h, m, 100), yl = CentredY(b, h, -m, 100);
  const int32_t q = Q();
  Dashed(yu, TeisuRec.MojiColor);
  Dashed(yl, TeisuRec.MojiColor);
  DotLineDraw(ChartLeft, ChartRight, c, TeisuRec.MojiColor, 2);
  if (!SmallChart()) {
    Text(Margin(), yu + q, "RCI " + std::to_string(m) + "%");
    // above its line, as the upper one is below its own: inside the pane
    Text(Margin(), yl - q - C().TextHeight("R"), "RCI -" + std::to_string(m) + "%");
  }
  static float RciRecordType::*cols[4] = {&RciRecordType::RciLineShort, &RciRecordType::RciLineMiddle,
                                         &RciRecordType::RciLineLong, &RciRecordType::RciLineSuper};
  // The middle colour stays 0 only until the loop sets it for each line.
  ZoneLevels z = TwoLevels(m, yu, -m, yl, TeisuRec.ClrRciMrgn[0], 0, TeisuRec.ClrRciMrgn[1]);
  Color leg = 0;
  const bool legColour = SayaLegPaneColour(leg);
  C().SetPenWidth(LineWidth());
  for (int32_t k = 1; k <= 4; ++k) {
    if (!(RciLineFlags & (1 << (k - 1)))) continue;
    RciCalc(k, RciPeriods[k]);
    z.colour[1] = legColour ? leg : Color(TeisuRec.ClrRci[k - 1]);
    ZoneLine zl{&z};
    for (int32_t i = First(); i <= Last(); ++i) {
      if (!HasDate(i)) continue;
      const int32_t x = MidX(i);
      if (x < ChartLeft) continue;
      // Zero is kept, since it is a real value in the middle of a scale from -100 to 100.
      const double v = RciTable[i].*cols[k - 1];
      zl.Point(x, CentredY(b, h, v, 100), v, i);
    }
  }
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

// ---- RSI ----------------------------------------------------------------------------------------

void RsiPaneDraw(int32_t b, int32_t h, int32_t, Color line, int32_t) {
  RsiCalc(RsiPeriod);
  const int32_t L = TeisuRec.RsiShitaMrgn, U = TeisuRec.RsiUeMrgn;
  // Equal limits would divide by zero in RsiPaneY.
  if (U == L) return;
  auto Y = [&](double v) { return RsiPaneY(b, h, v, L, U); };
  const int32_t q = Q();
  const int32_t yu = Y(U), yl = Y(L);
  Dashed(yu, line);
  // Small charts lose the lower level line along with the labels.
  if (!SmallChart()) {
    Dashed(yl, line);
    Text(Margin(), yu + q, "RSI " + std::to_string(U) + "%", line);
    Text(Margin(), yl + q, "RSI " + std::to_string(L) + "%", line);
  }
  Color curve = TeisuRec.ClrRsi;
  SayaLegPaneColour(curve);  // in the chart of both legs, the leg's
  const ZoneLevels z = TwoLevels(U, yu, L, yl, TeisuRec.ClrRsiMrgn[0], curve, TeisuRec.ClrRsiMrgn[1]);
  C().SetPenWidth(LineWidth());
  ZoneLine zl{&z, true};
  for (int32_t i = First(); i <= Last(); ++i) {
    // A zero is passed over rather than drawn, and the line joins the values on either side.
    if (!HasDate(i) || IndicatorTable[i].Rsi == 0) continue;
    const int32_t x = MidX(i);
    if (x < ChartLeft) continue;
    zl.Point(x, Y(IndicatorTable[i].Rsi), IndicatorTable[i].Rsi, i);
  }
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

void RsiBollingerPaneDraw(int32_t rsiBottom, int32_t rsiHeight, int32_t bollBottom, int32_t bollHeight) {
  // Bands of the last 50 RSI values (mean and 2.1 sample standard deviations), from bar 50 on.
  constexpr int32_t n = 50;
  // The window reaches 49 bars before the view: the RSI of every loaded bar
  // (plain sums, so the view's values stay what they were).
  const uint8_t whole = CalcWholeRange;
  // Switched on for this one call and then put back, so that other kernels keep their range.
  CalcWholeRange = 1;
  RsiCalc(RsiPeriod);
  CalcWholeRange = whole;
  double pmax = -30000, pmin = 30000;
  // Bar 50 is the first whose window of 50 values starts at bar 1.
  for (int32_t i = std::max(First(), n); i <= Last(); ++i) {
    auto& r = IndicatorTable[i];
    // Cleared first: two zero bands mark a bar without bands, and the loops below skip it.
    r.RsiBandUpper = r.RsiBandLower = r.RsiPercentB = 0;
    if (!HasDate(i)) continue;
    double s = 0, s2 = 0;
    for (int32_t k = i - n + 1; k <= i; ++k) {
      s += IndicatorTable[k].Rsi;
      s2 += double(IndicatorTable[k].Rsi) * IndicatorTable[k].Rsi;
    }
    const double mean = s / n;
    if (mean == 0) continue;
    // When the RSI hardly moves, rounding can make the difference slightly negative; the floor of
    // 0 keeps sqrt from giving NaN.
    const double sd = std::sqrt(std::max(0.0, (s2 - n * mean * mean) / (n - 1)));
    r.RsiBandUpper = float(mean + 2.1 * sd);
    r.RsiBandLower = float(mean - 2.1 * sd);
    // %b is 0 on the lower band and 1 on the upper: with bands 39.5 and 60.5, an RSI of 50 gives
    // 0.5. Equal bands leave it at 0 instead of dividing by zero.
    if (r.RsiBandUpper != r.RsiBandLower)
      r.RsiPercentB = float((r.Rsi - r.RsiBandLower) / (double(r.RsiBandUpper) - r.RsiBandLower));
    pmax = std::max(pmax, double(r.RsiPercentB));
    pmin = std::min(pmin, double(r.RsiPercentB));
  }
  const int32_t L = TeisuRec.RsiShitaMrgn, U = TeisuRec.RsiUeMrgn;
  if (U != L) {
    auto Y = [&](double v) { return ChartTrunc(rsiBottom - (v - L) * rsiHeight / (U - L)); };
    C().SetPenWidth(1);
    PlainLine up{TeisuRec.ClrRsiBollinger}, mid{TeisuRec.ClrRsiBollinger}, lo{TeisuRec.ClrRsiBollinger};
    for (int32_t i = std::max(First(), n); i <= Last(); ++i) {
      const auto& r = IndicatorTable[i];
      if (r.RsiBandUpper == 0 && r.RsiBandLower == 0) continue;
      const int32_t x = MidX(i);
      up.Point(x, Y(r.RsiBandUpper));
      mid.Point(x, Y((double(r.RsiBandUpper) + r.RsiBandLower) * 0.5));
      lo.Point(x, Y(r.RsiBandLower));
    }
  }
  // No bands at all, or one constant %b, gives no scale.
  if (pmax <= pmin) return;
  MinMax mm{pmin, pmax, bollBottom, bollHeight};
  const int32_t x0 = ChartTrunc(ChartLeft * 0.25);
  // The places of the upper and the lower band; they lie inside the pane only if the visible %b
  // values reach them.
  Solid(mm.Y(1), TeisuRec.ClrRsiPercentB);
  Solid(mm.Y(0), TeisuRec.ClrRsiPercentB);
  Text(x0, mm.Y(1), "%b:" + FormatN(1, 5, 1), TeisuRec.ClrRsiPercentB);
  Text(x0, mm.Y(0.5), "RSIﾎﾞﾘﾝｼﾞｬｰ", TeisuRec.ClrRsiPercentB);
  Text(x0, mm.Y(0), "%b:" + FormatN(0, 5, 1), TeisuRec.ClrRsiPercentB);
  C().SetPenWidth(LineWidth());
  PlainLine pb{TeisuRec.ClrRsiPercentB};
  for (int32_t i = std::max(First(), n); i <= Last(); ++i)
    if (IndicatorTable[i].RsiBandUpper != 0 || IndicatorTable[i].RsiBandLower != 0)
      pb.Point(MidX(i), mm.Y(IndicatorTable[i].RsiPercentB));
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

// ---- deviation ------------------------------------------------------------------------------------

void KairiPaneDraw(int32_t b, int32_t h, Color text) {
  const bool santen = TeisuRec.SantenSignDisp == 1;
  // With the three-point sign on, the scale is fixed at 15% with levels at 12%, whatever the
  // margins say.
  const int32_t T = santen ? 15 : TeisuRec.KairiTopMrgn, U = santen ? 12 : TeisuRec.KairiUeMrgn;
  // T divides the value in CentredY.
  if (T == 0) return;
  const int32_t half = ChartTrunc(h * 0.5), c = b - half;
  auto Y = [&](double v) { return CentredY(b, h, v, T); };
  const int32_t q = Q();
  Dashed(Y(U), text);
  Dashed(Y(-U), text);
  Dashed(Y(-T), text);
  Solid(c, text);
  if (!SmallChart()) {
    Text(ChartLeft, Y(U) + q, std::to_string(U) + "%", text);
    Text(ChartLeft, Y(-U) + q, "-" + std::to_string(U) + "%", text);
    Text(ChartLeft, Y(T) + 2 * q, "乖離 " + std::to_string(T) + "%", text);
    Text(Margin(), Y(-T) - 2 * q, "乖離-" + std::to_string(T) + "%", text);
    Text(Margin(), c + q, "乖離率0％", text);
  }
  static float AverageRecordType::*cols[6] = {nullptr, nullptr, &AverageRecordType::Deviation2,
                                              &AverageRecordType::Deviation3, &AverageRecordType::Deviation4,
                                              &AverageRecordType::Deviation5};
  ZoneLevels z;
  // Four levels make five zones. A value exactly on a level belongs to the zone nearer zero.
  // Colour 2, the middle zone, is set for each line in the loop below.
  z.count = 4;
  const double vals[4] = {double(T), double(U), double(-U), double(-T)};
  for (int k = 0; k < 4; ++k) {
    z.value[k] = vals[k];
    z.y[k] = Y(vals[k]);
    z.upper[k] = k < 2;
  }
  z.colour[0] = TeisuRec.ClrKairiMrgn[0];
  z.colour[1] = TeisuRec.ClrKairiMrgn[1];
  z.colour[3] = TeisuRec.ClrKairiMrgn[2];
  z.colour[4] = TeisuRec.ClrKairiMrgn[3];
  C().SetPenWidth(LineWidth());
  for (int32_t k = 2; k <= 5; ++k) {
    const uint8_t bit = uint8_t(1 << (k - 1));
    if (!(DeviationLineFlags & bit) || !(QvzLineFlags & bit)) continue;
    z.colour[2] = TeisuRec.ClrKairi[k - 2];
    ZoneLine zl{&z, true};
    for (int32_t i = First(); i <= Last(); ++i) {
      if (!HasDate(i)) continue;
      const double v = AverageTable[i].*cols[k];
      if (v == 0) continue;
      const int32_t x = MidX(i);
      if (x < ChartLeft) continue;
      zl.Point(x, Y(v), v, i);
    }
  }
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

// ---- energy ----------------------------------------------------------------------------------------

void EnergyPaneDraw(int32_t h, int32_t b, Color text) {
  if (CurAshi == AshiType::Year) return;
  // The height comes before the bottom in this parameter list, the reverse of the other pane
  // functions, and a call with the two swapped would still compile.
  const int32_t half = ChartTrunc(h * 0.5), c = b - half;
  const int32_t m = TeisuRec.EnergyMrgn;
  const int32_t yu = CentredY(b, h, m, 100), yl = CentredY(b, h, -m, 100);
  const int32_t q = Q();
  Dashed(yu, text);
  Dashed(yl, text);
  Solid(c, text);
  if (!SmallChart()) {
    Text(Margin(), yu + q, "ｴﾈ " + std::to_string(m) + "%", text);
    Text(Margin(), yl + q, "ｴﾈ-" + std::to_string(m) + "%", text);
    Text(Margin(), c + q, "ｴﾈ 50%", text);
  }
  ZoneLevels z = TwoLevels(m, yu, -m, yl, TeisuRec.ClrEnergyMrgn[0], 0, TeisuRec.ClrEnergyMrgn[1]);
  C().SetPenWidth(LineWidth());
  for (int32_t kind = 1; kind <= 2; ++kind) {
    // Bit 4 switches the short line and bit 8 the long one; each runs its kernel just before it is
    // drawn.
    if (!(LineFlagsMisc & (kind == 1 ? 4 : 8))) continue;
    EnergyCalc(kind, EnergyPeriods[kind]);
    z.colour[1] = TeisuRec.ClrEnergy[kind - 1];
    float IndicatorRecordType::*col =
        kind == 1 ? &IndicatorRecordType::EnergyRatioShort : &IndicatorRecordType::EnergyRatioLong;
    ZoneLine zl{&z, true};
    for (int32_t i = First(); i <= Last(); ++i) {
      if (!HasDate(i) || IndicatorTable[i].*col == 0) continue;
      const int32_t x = MidX(i);
      if (x < ChartLeft) continue;
      const double v = IndicatorTable[i].*col;
      zl.Point(x, CentredY(b, h, v, 100), v, i);
    }
  }
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

// ---- VR ---------------------------------------------------------------------------------------------

void VrPaneDraw(int32_t b, int32_t h, Color text) {
  // A pane top within two pixels of the price area's bottom is moved onto it: with b 500, h 202
  // and a price area ending at 300, h becomes 200.
  if (std::abs((b - h) - PriceAreaBottom) <= 2) h = b - PriceAreaBottom;
  const int32_t L = TeisuRec.VrShitaMrgn, U = TeisuRec.VrUeMrgn;
  if (U == L) return;
  auto comp = [](double v) { return VrDisplayValue(v); };
  auto Y = [&](double v) { return VrPaneY(b, h, v, L, U); };
  const int32_t q = Q();
  const int32_t yu = Y(U), yl = Y(L);
  // Bit 16 is the RSI pane's switch in ChartOverlaysDraw; while it is on, the VR levels and labels
  // are left out.
  if (!(PanelFlagsB & 16)) {
    C().SetPenWidth(1);
    C().SetPenColor(platform::clBlack);
    DashDotLineDraw(ChartLeft, ChartRight, yl, platform::clBlack);
    C().SetPenColor(platform::clRed);
    DashDotLineDraw(ChartLeft, ChartRight, yu, platform::clRed);
    if (!SmallChart()) {
      Text(ChartTrunc(ChartLeft * 1.1), yl + q, "VR" + std::to_string(L) + "%", text);
      Text(Margin(), yu + q, "VR " + std::to_string(U) + "%", text);
    }
  }
  // The curve has a switch of its own, so the levels can stand alone.
  if (!(LineFlagsMisc & 1)) return;
  VrCalc(VrPeriod);
  const ZoneLevels z = TwoLevels(U, yu, L, yl, TeisuRec.ClrVrMrgn[0], TeisuRec.ClrVr, TeisuRec.ClrVrMrgn[1]);
  C().SetPenWidth(LineWidth());
  ZoneLine zl{&z, true};
  for (int32_t i = First(); i <= Last(); ++i) {
    if (!HasDate(i) || IndicatorTable[i].Vr == 0) continue;
    const int32_t x = MidX(i);
    if (x < ChartLeft) continue;
    const double v = IndicatorTable[i].Vr;
    // The zone is judged by the compressed value, the same one the y is made from.
    zl.Point(x, Y(v), comp(v), i);
  }
  C().SetPenWidth(1);
  C().SetPenColor(0);
}

// ---- the overlay and pane pass ----------------------------------------------------------------------

void PaneLabelReserve(const platform::Rect& box) { ChartPaneState.PaneLabels.push_back(box); }

void ChartOverlaysDraw() {
  auto& c = C();
  PriceAreaClip clip;
  if (CurAshi == AshiType::Day || CurAshi == AshiType::Week || CurAshi == AshiType::Month) {
    // Has to come before QvzLinesCalc: the monthly averages are worked out in columns 1 and 2 of
    // AverageTable and are not put back, so the chart's own averages must be filled in after it.
    if (OverlayFlags & 0x10) FiveMonthLineDraw();
    c.SetPenWidth((TeisuRec.LineBoldFlags & 2) ? 2 : 1);
    // Runs even when the lines themselves are hidden, since the channel and the deviation pane
    // read AverageTable later in the pass.
    QvzLinesCalc();
    if (OverlayFlags & 0x20)
      for (int32_t k = 1; k <= 6; ++k)
        if (QvzLineFlags & (1 << (k - 1))) QvzLineDraw(k);
    if (OverlayFlags & 0x40) {
      const MeigaraRecordType* shown = ChartShownEntry();
      const int32_t own = shown ? shown->Val98 : 0;
      // The shown stock's own width counts if it lies in 1 to 100; with 0, 101 or no entry the
      // general setting is used.
      ChannelWidthPercent = int16_t(own >= 1 && own <= 100 ? own : TeisuRec.ChanelPercent);
      c.SetPenWidth((TeisuRec.LineBoldFlags & 0x20) ? 2 : 1);
      ChannelDraw(2, ChannelWidthPercent);
    }
    if (TeisuRec.RosokuFlags & 0x10) {
      ChartCaptionAppend(" 上下線表示(JKey)");
      c.SetPenWidth((TeisuRec.LineBoldFlags & 0x10) ? 2 : 1);
      if (TeisuRec.HighLowFlags & 1) {
        // Both lengths go through the same two columns, so the short pair must be drawn before the
        // long one is computed.
        HighLowCloseCalc(TeisuRec.HighLowShort[TeisuDay]);
        HighLowLineDraw(1, 0);
        HighLowLineDraw(2, TeisuRec.MojiColor);
      }
      if (TeisuRec.HighLowFlags & 2) {
        HighLowCloseCalc(TeisuRec.HighLowLong[TeisuDay]);
        HighLowLineDraw(1, 0x0000FF);
        HighLowLineDraw(2, 0xFF0000);
      }
    }
    clip.End();  // the bands draw their own pane as well
    if (OverlayFlags & 2) BollingerDraw(PanelBottom[MfiPanel], PanelHeight[MfiPanel], BollingerPeriodCur);
    clip.Begin();
    if (OverlayFlags & (4 | 8)) {
      // the columns start at the chart's left edge, where the price labels are: they keep clear of them
      const int32_t left = std::max(ChartLeft, ChartLinState.ScaleLabelRight + 1);
      c.SetClip({left, ChartTop, c.Width(), PriceAreaBottom + 1});
    }
    if (OverlayFlags & 4) PointFigureOverlayDraw();
    if (OverlayFlags & 8) PointFigureLinearDraw();
    clip.End();
    c.SetPenWidth(1);
    if (TeisuRec.ZenGamenFlags & 1) {
      const Color t = TeisuRec.MojiColor;
      // Each pane draws in its own band (its labels at the left included): a
      // value far out of its scale stops at the band's edge instead of
      // running over the other panes and the price area.
      auto band = [&c](std::initializer_list<int> panes) {
        PlotLabelsDraw();  // the pane before's, over its lines
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        // Panes given together, such as RSI and its bands, get one band from the highest top to
        // the lowest bottom.
        for (int p : panes) {
          top = std::min(top, PanelBottom[p] - PanelHeight[p]);
          bottom = std::max(bottom, PanelBottom[p]);
        }
        // One row more, so that a level line drawn on the bottom y itself is not cut.
        c.SetClip({0, top, c.Width(), bottom + 1});
        LabelBand.top = top;
        LabelBand.bottom = bottom;
      };
      // Comes before the histogram, whose pane reads the table this one fills.
      if (PanelFlagsA & 8) {
        band({MacdPanel});
        MacdPaneDraw(PanelBottom[MacdPanel], PanelHeight[MacdPanel]);
      }
      if (PanelFlagsA & 4) {
        band({MacdHistPanel});
        MacdHistPaneDraw(PanelBottom[MacdHistPanel], PanelHeight[MacdHistPanel], VisibleBarCount);
      }
      if (PanelFlagsB & 2) {
        band({StcasPanel});
        StcasPaneDraw(PanelBottom[StcasPanel], PanelHeight[StcasPanel], t);
      }
      if ((PanelFlagsA & 1) && PanelPercent[ElderPanel] != 0) {
        band({ElderPanel});
        ElderPaneDraw(PanelBottom[ElderPanel], PanelHeight[ElderPanel]);
      }
      if (PanelFlagsA & 2) {
        band({DmiPanel});
        DmiPaneDraw(PanelBottom[DmiPanel], PanelHeight[DmiPanel], DmiPeriods[1]);
      }
      if (PanelFlagsA & 16) {
        band({SRocPanel});
        SRocPaneDraw(PanelBottom[SRocPanel], PanelHeight[SRocPanel], SRocPeriods[1], SRocPeriods[2]);
      }
      if (PanelFlagsA & 32) {
        band({RocPanel});
        RocPaneDraw(PanelBottom[RocPanel], PanelHeight[RocPanel], MomentumPeriod, MomentumAvgPeriod);
      }
      if (PanelFlagsA & 64) {
        band({MomentumPanel});
        MomentumPaneDraw(PanelBottom[MomentumPanel], PanelHeight[MomentumPanel], MomentumPeriod, MomentumAvgPeriod);
      }
      if (PanelFlagsA & 128) {
        band({SeiryokuPanel});
        SeiryokuPaneDraw(PanelBottom[SeiryokuPanel], PanelHeight[SeiryokuPanel]);
      }
      if (PanelFlagsB & 1) {
        band({RciPanel});
        RciPaneDraw(PanelBottom[RciPanel], PanelHeight[RciPanel]);
      }
      // in the chart of both legs the RSI pane is drawn for a leg of the pair only, in its colour
      Color rsi = t;
      // The leg colour is asked for only in the chart of both legs; elsewhere the first test
      // settles it and rsi stays the text colour.
      if ((PanelFlagsB & 16) && (ChartKind != ChartKindType::SayaChartAB || SayaLegPaneColour(rsi))) {
        band({RsiPanel, RsiBollingerPanel});
        RsiPaneDraw(PanelBottom[RsiPanel], PanelHeight[RsiPanel], PanelBottom[RsiBollingerPanel], rsi,
                    PanelHeight[RsiBollingerPanel]);
      }
      if (PanelFlagsB & 4) {
        band({KairiPanel});
        KairiPaneDraw(PanelBottom[KairiPanel], PanelHeight[KairiPanel], t);
      }
      if (PanelFlagsB & 8) {
        band({EnergyPanel});
        EnergyPaneDraw(PanelHeight[EnergyPanel], PanelBottom[EnergyPanel], t);
      }
      if (PanelFlagsB & 32) {
        band({VrPanel});
        VrPaneDraw(PanelBottom[VrPanel], PanelHeight[VrPanel], t);
      }
      // Draws into both panels, the bands over the RSI pane and %b into the panel kept for it, so
      // its clip spans the two.
      if (PanelFlagsB & 128) {
        band({RsiPanel, RsiBollingerPanel});
        RsiBollingerPaneDraw(PanelBottom[RsiPanel], PanelHeight[RsiPanel], PanelBottom[RsiBollingerPanel],
                             PanelHeight[RsiBollingerPanel]);
      }
      // The last pane's labels are written while its clip still holds. Clearing the band
      // afterwards keeps Text from moving labels written later.
      PlotLabelsDraw();
      c.ClearClip();
      LabelBand.top = LabelBand.bottom = 0;
    }
  } else if (CurAshi == AshiType::Year) {
    // The yearly chart has a single average line, which needs a switch of its own besides the
    // general one.
    if ((OverlayFlags & 0x20) && (LineFlagsMisc & 0x40)) {
      c.SetPenWidth((TeisuRec.LineBoldFlags & 2) ? 2 : 1);
      QvzLinesCalc();  // the yearly line, computed like the others before it is drawn
      QvzLineDraw(1);
    }
  }
  // The yearly branch arrives here with the clip still on.
  clip.End();
  // Drawn for every bar kind and after the clip has ended.
  if (TeisuRec.BaiBaiLineFlags & 0x20) RatiocatorDraw();
  c.SetPenWidth(1);
}
