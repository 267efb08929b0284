/*
 * Paints the spread chart of the current pair: the spread and leg lines with their means, moving
 * average, bands, parabolic, oscillator panes, swing marks, caption and status line. SayaChartDraw
 * runs the whole redraw; it borrows the chart canvas, fixes scales and panes, then calls the
 * drawing functions in an order that decides what lies on top. They share global state: rows come
 * from SayaBarTable, indicator values from tables that a Calc call must fill first, and prices in
 * hundredths become pixels through SayaValueToY or SayaLegPanelY. Labels that must avoid other
 * texts are queued and written near the end, using the rectangles reported through SayaTextTaken.
 * Most drawing functions return at once without a canvas, while small helpers such as Pen rely on
 * their caller having checked.
 */
#include "pairs/SayaDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "chart/ChartSystemLines.h"
#include "pairs/SayaJika.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaKensyutu.h"
#include "pairs/SayaKernels.h"
#include "pairs/SayaLateTexts.h"
#include "pairs/SayaPointer.h"
#include "pairs/SayaPanels.h"
#include "pairs/SayaSeries.h"
#include "platform/Files.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;

// Colours hold red in the lowest byte and blue in the highest, so 0x800000 is navy and 0x00FFFF is
// yellow.
constexpr Color kGreen = 0x008000, kNavy = 0x800000, kYellow = 0x00FFFF;

// Looked up afresh at each call, because SayaCanvasUse exchanges ChartCanvas while a draw runs.
// The result can be null.
platform::Canvas* Cv() { return ChartCanvas; }
// Falls back to 10 without a canvas or with a size that is not positive, so layout sums based on
// it never see zero.
int32_t FontSize() { return Cv() && Cv()->FontSize() > 0 ? Cv()->FontSize() : 10; }

// Leaves the font colour at TeisuRec.MojiColor, not at what it was before; a caller that needs
// another colour afterwards must set it again.
void Text(int32_t x, int32_t y, const std::string& s, Color c) {
  if (!Cv()) return;
  Cv()->SetFontColor(c);
  ChartTextOut(x, y, s);
  Cv()->SetFontColor(TeisuRec.MojiColor);
}

// A label of a pane's level or scale in the left margin: it ends before the
// axis (smaller when the margin is too narrow for it), clear of the axis and
// of the level line it names, which starts there.
void MarginText(int32_t x, int32_t y, const std::string& s, Color c) {
  if (!Cv()) return;
  Cv()->SetFontColor(c);
  ChartMarginTextOut(x, y, s);
  Cv()->SetFontColor(TeisuRec.MojiColor);
}

// Has no null check: call it only once Cv() is known to be set. Colour and width stay in force for
// later lines.
void Pen(Color c, int32_t w) {
  Cv()->SetPenColor(c);
  Cv()->SetPenWidth(w);
}

// The range tests come first, so SayaBarTable is not read for a row outside the series. A date of
// 0 marks a row without a bar.
bool Dated(int32_t i) { return i >= SayaSeries.FirstRow && i <= SayaRowLast && SayaBarTable[i].Date != 0; }

// Last row drawn: the view's, or the row before the blind bar in blind mode.
int32_t DrawLast() {
  // With a view ending at row 500 and the blind bar at 480, the last row drawn is 479. The loops
  // take their end from here, so the hidden bars stay hidden in each of them.
  int32_t last = std::min(ViewLastBar, SayaRowLast);
  if (SayaBlindMode == 1 && SayaBlindBar > 0) last = std::min(last, SayaBlindBar - 1);
  return last;
}
int32_t DrawFirst() { return std::max(ViewFirstBar, SayaSeries.FirstRow); }

// Clamping keeps the read inside the table but returns a neighbour's values for a row outside it.
// Loops therefore test InTable as well before they trust Ind or Osc.
int32_t TableRow(int32_t i) { return std::clamp(i, 0, SayaTableRows - 1); }
const SayaIndicatorRecordType& Ind(int32_t i) { return SayaIndicatorArray[TableRow(i)]; }
const SayaOscRecordType& Osc(int32_t i) { return SayaOscTable[TableRow(i)]; }
bool InTable(int32_t i) { return i >= 0 && i < SayaTableRows; }

std::string Fmt51(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%5.1f", v);
  return b;
}
std::string Trimmed(const std::string& s) {
  const size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? "" : s.substr(p);
}

// At most `bytes` bytes of the name as the files count them (two per wide character).
std::string NameHead(const std::string& name, int bytes) {
  // Walks the UTF-8 text one character at a time, so a character is never cut in two. With a limit
  // of 18, nine wide characters fit; if 17 are used and a wide one follows, the result stops at
  // 17.
  std::string out;
  int used = 0;
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = name[i];
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Half-width kana take three bytes in UTF-8 with the lead pairs EF BD and EF BE, yet count as
    // one here like ASCII.
    const bool halfKana = len == 3 && c == 0xEF && i + 1 < name.size() &&
                          (static_cast<unsigned char>(name[i + 1]) == 0xBD || static_cast<unsigned char>(name[i + 1]) == 0xBE);
    const int w = (len == 1 || halfKana) ? 1 : 2;
    if (used + w > bytes) break;
    out += name.substr(i, len);
    used += w;
    i += len;
  }
  return out;
}

// The index counts from 1, and one outside the list gives no mark. Bits 1 and 4 win over bit 2
// when both are set.
std::string HoldMark(int32_t index) {
  if (index < 1 || index > MeigaraCount) return "";
  const uint8_t h = MeigaraList[index].Hoyu;
  if (h & (1 | 4)) return "○";
  if (h & 2) return "●";
  return "";
}

// An oscillator line in a pane between two guide levels (percent values).
struct OscLine {
  // The pane's height and the y of its bottom edge; y grows downwards, so the top edge is b - a.
  int32_t a = 0, b = 0;
  bool rci = false;          // RCI scale (-100..100) or stochastics (0..100)
  double upper = 0, lower = 0;  // guide levels
  Color line = 0, zone = 0;
  bool ticks = false;
  // Extra distance of the ticks from the pane, so that two lines' ticks can stand in separate
  // rows.
  int32_t tickShift = 0;
};

// Maps the scale onto the whole pane height. With a = 100 and b = 300, an RCI value of 80 gives
// 300 - 50 - 40 = 210 and -80 gives 290, while a stochastics value of 88 gives 212.
int32_t OscY(const OscLine& o, double v) {
  if (o.rci) return ChartTrunc(o.b - o.a / 2.0 - (o.a / 2.0) * v * 0.01);
  return ChartTrunc(o.b - o.a * v * 0.01);
}

// Joins the values of successive dated rows, in the line colour between the guides and the zone
// colour beyond them. It sets only the pen's colour, so the caller chooses the width beforehand. A
// skipped row leaves no gap: the next point joins to the last one drawn.
template <class ValueFn>
void OscDraw(const OscLine& o, ValueFn value) {
  platform::Canvas& c = *Cv();
  const int32_t yUp = OscY(o, o.upper), yLow = OscY(o, o.lower);
  bool have = false;
  int32_t px = 0, py = 0;
  for (int32_t i = DrawFirst(); i <= DrawLast(); ++i) {
    if (!Dated(i) || !InTable(i)) continue;
    const double v = value(i);
    const int32_t x = SayaBarToX(i), y = OscY(o, v);
    if (o.ticks) {
      // Ticks outside the pane flag extreme values, above it for high and below it for low. For
      // RCI the low limits mirror the high ones at -90 and -97; for stochastics they are 10 and 3.
      if (v >= 90) {
        c.SetPenColor(v >= 97 ? o.zone : o.line);
        SayaLineDraw(x, o.b - o.a - 3 - o.tickShift, x, o.b - o.a - 6 - o.tickShift);
      } else if (v <= (o.rci ? -90 : 10)) {
        c.SetPenColor(v <= (o.rci ? -97 : 3) ? o.zone : o.line);
        SayaLineDraw(x, o.b + 3 + o.tickShift, x, o.b + 6 + o.tickShift);
      }
    }
    if (have) {
      // Smaller y means a higher value, so yUp is the lesser number. A segment lying exactly on a
      // guide meets both tests and is drawn as inside, because that branch comes first.
      const bool inside = py >= yUp && py <= yLow && y >= yUp && y <= yLow;
      const bool beyondUp = py <= yUp && y <= yUp, beyondLow = py >= yLow && y >= yLow;
      if (inside) {
        c.SetPenColor(o.line);
        SayaLineDraw(px, py, x, y);
      } else if (beyondUp || beyondLow) {
        c.SetPenColor(o.zone);
        SayaLineDraw(px, py, x, y);
      } else {
        // split at the middle x and the crossed guide's y
        const int32_t gy = (py < yUp || y < yUp) ? yUp : yLow;
        // The bend is set at half the distance between the bars, not at the true crossing: from x
        // 100 to x 110 it lies at 105.
        const int32_t mx = (px + x) / 2;
        const bool firstOutside = py < yUp || py > yLow;
        c.SetPenColor(firstOutside ? o.zone : o.line);
        SayaLineDraw(px, py, mx, gy);
        c.SetPenColor(firstOutside ? o.line : o.zone);
        SayaLineDraw(mx, gy, x, y);
      }
    }
    have = true;
    px = x;
    py = y;
  }
}

void Guide(int32_t y, Color c, const std::string& label) {
  Cv()->SetPenColor(c);
  SayaLineDraw(ChartLeft, y, SayaChartRight, y);
  if (!label.empty()) MarginText(ChartTrunc(ChartLeft * 0.1), y - 5, label, TeisuRec.MojiColor);
}

// Drawing kept inside one panel for the life of the object.
class PanelClip {
 public:
  // No earlier clip is remembered, and the end of the object clears whatever clip is set. Keep the
  // lifetimes of two clips apart, and keep the canvas the same while one lives.
  explicit PanelClip(const platform::Rect& r) {
    if (Cv()) Cv()->SetClip(r);
  }
  ~PanelClip() {
    if (Cv()) Cv()->ClearClip();
  }
  // A copy would clear the clip at its own end, while the first object still counts on it.
  PanelClip(const PanelClip&) = delete;
  PanelClip& operator=(const PanelClip&) = delete;
};

}  // namespace

// Remembers the canvas in use and puts the spread chart's own in its place. If the link has no
// canvas to give, ChartCanvas stays as it is.
SayaCanvasUse::SayaCanvasUse() : saved_(ChartCanvas) {
  if (SayaChartLink.Canvas)
    if (platform::Canvas* c = SayaChartLink.Canvas()) ChartCanvas = c;
}

// Puts the remembered canvas back, so it has to outlive the drawing done in between. When the
// canvas was exchanged and the chart window is reported gone, or nobody answers the question, null
// is stored instead of a pointer that may dangle.
SayaCanvasUse::~SayaCanvasUse() {
  // A stock chart closed meanwhile took its canvas with it.
  if (saved_ != nullptr && ChartCanvas != saved_ && !nav::Ask(nav::ChartWindowExists).value_or(false)) saved_ = nullptr;
  ChartCanvas = saved_;
}

// A missing link or a width of 0 falls back to the canvas width, and without a canvas the result
// is 0.
int32_t SayaWindowWidth() {
  if (SayaChartLink.GetBounds) {
    int32_t l = 0, t = 0, w = 0, h = 0;
    SayaChartLink.GetBounds(l, t, w, h);
    if (w > 0) return w;
  }
  return Cv() ? Cv()->Width() : 0;
}

// ---- series lines ------------------------------------------------------------------------------

namespace {

// The top a text of a panel's plot may start at: inside the panel and below
// the message line.
int32_t PlotTextTop(const platform::Rect& panel) { return std::max(panel.top, SayaMessageLineBottom()); }

// A panel's mean label stands at the left of the plot, inside the panel,
// above its line where there is room.
constexpr int32_t kMeanLabelX = 50;
// Prefers 15 pixels above the line and moves under it when that would leave the top. With font
// size 10, a top of 100 and a bottom of 300, a line at 120 gives 105, but a line at 110 gives 112.
// The last max lets the top win in a panel too low for both.
int32_t MeanLabelTop(const platform::Rect& panel, int32_t lineY) {
  const int32_t textHeight = FontSize() + 4;
  const int32_t top = PlotTextTop(panel);
  int32_t ty = lineY - 15;
  if (ty < top) ty = std::min(lineY + 2, panel.bottom - textHeight);
  return std::max<int32_t>(ty, top);
}

// Drawing the label and keeping clear of it both take the text from here, so the width measured is
// that of the text written.
std::string SpreadMeanText() { return "鞘平均:" + Trimmed(FormatNum2(SayaAverage * 0.01, 0)); }

// y of the mean line of a series (1 the spread, 2 leg A, 3 leg B): the mean
// of the values its panel draws.
int32_t MeanLineY(int32_t mode) {
  // SayaAverage and LegPanelAverage are in hundredths like the bars. SayaMeanLabelsDraw uses this
  // same y, which keeps a label beside its line.
  if (mode == 1) return SayaValueToY(SayaAverage * 0.01);
  const int32_t leg = mode == 2 ? 0 : 1;
  return SayaLegPanelY(leg, SayaPanelState.LegPanelAverage[leg] * 0.01);
}

// Where a text at (x, y) would have to move right to, not to be written over
// the spread's mean label; x itself when it is clear of it.
int32_t ClearOfSpreadMeanLabel(int32_t x, int32_t y, const std::string& text) {
  // Works out where the mean label will stand instead of reading it back, since SayaChartDraw
  // writes that label after the moving average. A change to the label's place or text in
  // SayaMeanLabelsDraw must be matched here. Needs a canvas.
  const std::string label = SpreadMeanText();
  const int32_t ly = MeanLabelTop(SayaSpreadPanelRect(), SayaValueToY(SayaAverage * 0.01));
  const int32_t right = kMeanLabelX + Cv()->TextWidth(label);
  const bool over = x < right && x + Cv()->TextWidth(text) > kMeanLabelX && y < ly + Cv()->TextHeight(label) &&
                    y + Cv()->TextHeight(text) > ly;
  return over ? right + Cv()->TextWidth("00") : x;
}

}  // namespace

void SayaLineSeriesDraw(int32_t mode, Color colour) {
  if (!Cv()) return;
  platform::Canvas& c = *Cv();
  const uint8_t kind = SayaTeisu.ChartKindFlags;
  // Bit 1 makes the spread line bold and bit 2 the leg lines.
  Pen(colour, ((mode == 1 && (kind & 1)) || (mode != 1 && (kind & 2))) ? 2 : 1);
  LegMin = std::min(LegAMin, LegBMin);
  // Rounds down to a multiple of 50, below zero too: 1234 becomes 1200, and -30 has the remainder
  // 20 and becomes -50. The second modulo is needed because % keeps the sign of a negative number
  // in C++.
  LegMin -= ((LegMin % 50) + 50) % 50;
  const bool bars = mode == 1 && (kind & 8);
  const Color brush = c.BrushColor();
  if (bars) {
    Pen(platform::clBlack, 1);
    c.SetBrushColor(kYellow);
    // The filled shape runs between the close and the mean of band 2. Both bands use the same
    // table fields, so they are calculated again here in case band 1 was the last to fill them.
    SayaBollingerCalc(2);
  }
  const int32_t leg = mode == 2 ? 0 : 1;
  const platform::Rect panel = mode == 1 ? SayaSpreadPanelRect() : SayaLegPanelRect(leg);
  PanelClip clip(panel);
  bool have = false;
  int32_t px = 0, py = 0;
  for (int32_t i = DrawFirst(); i <= DrawLast(); ++i) {
    if (!Dated(i)) continue;
    const SayaBarRecordType& r = SayaBarTable[i];
    if (r.CloseA == 0 || r.CloseB == 0) continue;
    // A spread of 0 is skipped only until the line has begun. Later a 0 is a real value, the two
    // legs being equal, and is drawn.
    if (!have && r.SayaClose == 0) continue;
    const int32_t x = SayaBarToX(i);
    if (mode == 1 && bars) {
      const int32_t y1 = SayaValueToY(Ind(i).BollingerMean * 0.01), y2 = SayaValueToY(r.SayaClose * 0.01);
      // The first shape has no earlier row to start from, so it begins one bar width to the left
      // at this row's mean.
      if (!have) {
        px = x - ChartRound(SayaBarWidth);
        py = y1;
      }
      const int32_t yo = (kind & 0x10) ? SayaValueToY(r.SayaOpen * 0.01) : y2;
      // The corners run from the old mean at the previous x up or down to the open (or the close,
      // without bit 0x10), on to this close, and back to this mean. Successive shapes therefore
      // share an edge.
      c.Polygon({{px, py}, {px, yo}, {x, y2}, {x, y1}});
      py = y1;
      px = x;
      have = true;
      continue;
    }
    int32_t y = 0;
    if (mode == 1) y = SayaValueToY(r.SayaClose * 0.01);
    else y = SayaLegPanelY(leg, (mode == 2 ? r.CloseValueA : r.CloseValueB) * 0.01);
    if (have) {
      // With bit 0x10 the step between two closes shows the opening gap: a vertical move to this
      // row's open at the previous x, then a slope to this close.
      if (mode == 1 && (kind & 0x10)) {
        const int32_t yo = SayaValueToY(r.SayaOpen * 0.01);
        SayaLineDraw(px, py, px, yo);
        SayaLineDraw(px, yo, x, y);
      } else {
        SayaLineDraw(px, py, x, y);
      }
    }
    // The split mark appears only while prices are split-adjusted. Its rectangle is reported so
    // that labels placed later can keep off it.
    if (mode == 1 && SplitAdjustOff == 0 && r.Split != 0) {
      Text(x, panel.top + 15, "▽", colour);
      SayaTextTaken({x, panel.top + 15, x + c.TextWidth("▽"), panel.top + 15 + c.TextHeight("▽")});
    }
    have = true;
    px = x;
    py = y;
  }
  // The yellow brush was set on the shared canvas, so it must be put back before others fill with
  // it.
  if (bars) c.SetBrushColor(brush);
  Pen(colour, 1);
  // In blind mode the mean line stops at the blind bar, even if the view reaches further.
  const int32_t xEnd = SayaBarToX(SayaBlindMode == 1 && SayaBlindBar > 0 ? SayaBlindBar : ViewLastBar);
  const int32_t y = MeanLineY(mode);
  SayaLineDraw(ChartLeft, y, xEnd, y);
}

// Kept apart from the lines so that SayaChartDraw can write the labels after all lines of the
// panels, moving average included. LegAColor and LegBColor must be set by then. The spread comes
// last, and the legs are left out unless bit 2 of DispFlags shows their panels.
void SayaMeanLabelsDraw() {
  if (!Cv()) return;
  platform::Canvas& c = *Cv();
  for (const int32_t mode : {2, 3, 1}) {
    if (mode != 1 && (SayaTeisu.DispFlags & 2) == 0) continue;
    const platform::Rect panel = mode == 1 ? SayaSpreadPanelRect() : SayaLegPanelRect(mode - 2);
    std::string label = SpreadMeanText();
    Color colour = TeisuRec.MojiColor;
    if (mode != 1) {
      label = (mode == 2 ? "銘柄Ａ平均株価:" : "銘柄Ｂ平均株価:") +
              Trimmed(FormatNum2(SayaPanelState.LegPanelAverage[mode - 2] * 0.01, 0));
      colour = mode == 2 ? LegAColor : LegBColor;
    }
    PanelClip clip(panel);
    c.SetFontColor(colour);
    const int32_t top = MeanLabelTop(panel, MeanLineY(mode));
    ChartTextOnGround(kMeanLabelX, top, label);
    // Only the spread's label is reported as taken, since the band names and the period are placed
    // in that panel.
    if (mode == 1) SayaTextTaken({kMeanLabelX, top, kMeanLabelX + c.TextWidth(label), top + c.TextHeight(label)});
  }
  c.SetFontColor(TeisuRec.MojiColor);
}

void SayaHeikinDraw(Color up, Color down) {
  if (!Cv()) return;
  // the average starts from the bars before the view: it stops at the axis,
  // off the scale's figures in the margin
  platform::Rect plot = SayaSpreadPanelRect();
  plot.left = ChartLeft;
  PanelClip clip(plot);
  const int32_t p = SayaHeikinKikan;
  Cv()->SetPenWidth((SayaTeisu.HeikinSelect & 0x20) ? 2 : 1);
  // where the line is first seen: its first point inside the plot
  bool have = false, seen = false;
  int32_t px = 0, py = 0, x0 = 0, y0 = 0;
  // Starts p rows before the view so that the line enters from the left edge: with the view at row
  // 100 and p = 25 it starts at row 75. A value of 0 means that the row has no average.
  for (int32_t i = std::max(ViewFirstBar - p, 1); i <= DrawLast(); ++i) {
    if (i <= p || !InTable(i) || Ind(i).Heikin == 0) continue;
    const int32_t x = SayaBarToX(i), y = SayaValueToY(Ind(i).Heikin * 0.01);
    if (!seen && x >= plot.left && y >= plot.top && y < plot.bottom) {
      seen = true;
      x0 = x;
      y0 = y;
    }
    if (have) {
      // A smaller y is a higher price, hence the rising colour. Equal heights keep the colour of
      // the segment before.
      if (y < py) Cv()->SetPenColor(up);
      else if (y > py) Cv()->SetPenColor(down);
      SayaLineDraw(px, py, x, y);
    }
    have = true;
    px = x;
    py = y;
  }
  Cv()->SetPenWidth(1);
  if (!seen) return;
  // The period above the line's start, inside the plot and two digits clear
  // of the scale's labels left of it (a "52" right after "300" read as
  // 300.52), past the spread's mean label when it would cover it; written
  // after the lines on its own ground, so that none runs through it. A line
  // that starts above the plot (its first values off the scale) is labelled
  // where it comes into the plot: the label stood above the plot's top,
  // where the clip took it away.
  const std::string period = std::to_string(p);
  const platform::Rect panel = SayaSpreadPanelRect();
  const int32_t h = Cv()->TextHeight(period);
  int32_t ty = y0 - h - 1;
  if (ty < PlotTextTop(panel)) ty = std::min(y0 + 2, panel.bottom - h);
  ty = std::max<int32_t>(ty, PlotTextTop(panel));
  const int32_t tx = ClearOfSpreadMeanLabel(std::max(x0 - 20, ChartLeft + Cv()->TextWidth("00")), ty, period);
  platform::Canvas& c = *Cv();
  // The period's ground is painted with the brush, so style and colour are saved here and restored
  // after the text.
  const platform::BrushStyle style = c.GetBrushStyle();
  const Color brush = c.BrushColor();
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(TeisuRec.GamenColor);
  c.SetFontColor(TeisuRec.MojiColor);
  c.TextOut(tx, ty, period);
  c.SetBrushColor(brush);
  c.SetBrushStyle(style);
  SayaTextTaken({tx, ty, tx + c.TextWidth(period), ty + h});
}

namespace {
// The name of a band line, above its first point inside the plot (the
// margin holds the scale's figures), written last where it covers no other
// text of the spread's panel.
void BandName(int32_t lineY, const std::string& name) {
  if (!Cv()) return;
  const platform::Rect panel = SayaSpreadPanelRect();
  const platform::Rect area{ChartLeft, PlotTextTop(panel), panel.right, panel.bottom};
  // Aims one pixel clear above the line, then keeps to the area: a text 12 high over a line at 200
  // starts at 187. The label is only queued here and is written by SayaLateTextsDraw.
  const int32_t top = std::max(area.top, std::min(lineY - Cv()->TextHeight(name) - 1, area.bottom));
  SayaLateLabel(ChartLeft + Cv()->TextWidth("00"), top, name, TeisuRec.MojiColor, area);
}
}  // namespace

// Draws band 1 (short) or 2 (long); other values are ignored. Mean and sigma are in hundredths: a
// mean of 12000 and a sigma of 500 put the mean at 120, the inner lines at 125 and 115 and the
// outer ones at 130 and 110.
void SayaBollingerDraw(int32_t k) {
  if (!Cv() || (k != 1 && k != 2)) return;
  platform::Canvas& c = *Cv();
  PanelClip clip(SayaSpreadPanelRect());
  const std::string label = k == 1 ? "短期" : "長期";
  const int32_t width = (SayaTeisu.BollingerFlags & 1) ? 2 : 1;
  // Has to run right before the loop. Both bands are read from the same fields, so the values
  // there belong to whichever band was calculated last.
  SayaBollingerCalc(k);
  const uint8_t f = SayaTeisu.BollingerFlags;
  const Color t = TeisuRec.MojiColor;
  bool first = true;
  int32_t px = 0, pm = 0, pu1 = 0, pl1 = 0, pu2 = 0, pl2 = 0;
  float prevMean = 0;
  // Compares pixels, not prices: a larger y is a lower value and takes the fall colour. Level
  // lines take the text colour.
  auto trend = [&](int32_t from, int32_t to, Color fall, Color rise) { return to > from ? fall : to < from ? rise : t; };
  for (int32_t i = DrawFirst(); i <= DrawLast(); ++i) {
    if (!Dated(i) || !InTable(i)) continue;
    const int32_t x = SayaBarToX(i);
    // Rows left of the axis or without a sigma are passed over, and the next usable row is joined
    // to the last one drawn.
    if (x < ChartLeft || Ind(i).BollingerSigma == 0) continue;
    const double m = Ind(i).BollingerMean, s = Ind(i).BollingerSigma;
    const int32_t ym = SayaValueToY(m * 0.01), yu1 = SayaValueToY((m + s) * 0.01), yl1 = SayaValueToY((m - s) * 0.01),
                  yu2 = SayaValueToY((m + 2 * s) * 0.01), yl2 = SayaValueToY((m - 2 * s) * 0.01);
    // The first usable row becomes its own predecessor, so its lines have no length and its mean
    // has no trend. The names are queued here, once per band.
    if (first) {
      px = x, pm = ym, pu1 = yu1, pl1 = yl1, pu2 = yu2, pl2 = yl2;
      prevMean = Ind(i).BollingerMean;
      if (f & 0x10) {
        if (yu1 > 50) BandName(yu1, "1σBlngr" + label);
        BandName(yl1, "-1σBlngr" + label);
      }
      if (f & 0x20) {
        if (yu2 > 50) BandName(yu2, "2σBlngr" + label);
        BandName(yl2, "-2σBlngr" + label);
      }
      first = false;
    }
    const Color meanColour = Ind(i).BollingerMean < prevMean ? platform::clBlue
                             : Ind(i).BollingerMean > prevMean ? platform::clRed : t;
    const Color brush = c.BrushColor();
    if (f & 0x10) {
      // The fill goes down before the lines, since a polygon would cover lines already there.
      if (f & 2) {
        const Color fill = 0xF2F2E6;
        c.SetBrushColor(fill);
        Pen(fill, 1);
        c.Polygon({{px, pm}, {px, pu1}, {x, yu1}, {x, ym}});
        c.Polygon({{px, pm}, {px, pl1}, {x, yl1}, {x, ym}});
        c.SetBrushColor(brush);
      }
      Pen(trend(pu1, yu1, platform::clBlue, platform::clRed), width);
      SayaLineDraw(px, pu1, x, yu1);
      Pen(meanColour, width);
      SayaLineDraw(px, pm, x, ym);
      Pen(trend(pl1, yl1, platform::clBlue, platform::clRed), width);
      SayaLineDraw(px, pl1, x, yl1);
      // The figures stand to the right of the view's last row. In blind mode the loop can end
      // before that row, and then none are written.
      if (i == ViewLastBar) {
        Text(x + ChartRound(SayaBarWidth), yu1 - 5, Fmt51((m + s) * 0.01), t);
        Text(x + ChartRound(SayaBarWidth), yl1 - 5, Fmt51((m - s) * 0.01), t);
      }
    }
    if (f & 0x20) {
      if (f & 2) {
        const Color fill = 0xFFF5E1;
        c.SetBrushColor(fill);
        Pen(fill, 1);
        c.Polygon({{px, pu1}, {px, pu2}, {x, yu2}, {x, yu1}});
        c.Polygon({{px, pl1}, {px, pl2}, {x, yl2}, {x, yl1}});
        c.SetBrushColor(brush);
      }
      // The inner lines are drawn again when both widths are on, because the outer fill has just
      // painted over their edge. With only the outer width on, they are drawn here for the first
      // time.
      Pen(trend(pu1, yu1, platform::clBlue, platform::clRed), width);
      SayaLineDraw(px, pu1, x, yu1);
      Pen(trend(pl1, yl1, platform::clBlue, platform::clRed), width);
      SayaLineDraw(px, pl1, x, yl1);
      Pen(trend(pu2, yu2, kGreen, platform::clRed), width);
      SayaLineDraw(px, pu2, x, yu2);
      Pen(trend(pl2, yl2, kGreen, platform::clRed), width);
      SayaLineDraw(px, pl2, x, yl2);
      Pen(meanColour, width);
      SayaLineDraw(px, pm, x, ym);
      if (i == ViewLastBar) {
        Text(x + ChartRound(SayaBarWidth), yu2 - 5, Fmt51((m + 2 * s) * 0.01), t);
        Text(x + ChartRound(SayaBarWidth), yl2 - 5, Fmt51((m - 2 * s) * 0.01), t);
        Text(x + ChartRound(SayaBarWidth), ym - 5, Fmt51(m * 0.01), t);
      }
    }
    px = x, pm = ym, pu1 = yu1, pl1 = yl1, pu2 = yu2, pl2 = yl2;
    prevMean = Ind(i).BollingerMean;
  }
  c.SetPenWidth(1);
}

void SayaParabolicDraw() {
  if (!Cv()) return;
  PanelClip clip(SayaSpreadPanelRect());
  // Fills the Parabolic values that the loop reads, so it must come before it.
  SayaParabolicCalc();
  Pen(platform::clRed, (SayaTeisu.ParabolicFlags & 2) ? 2 : 1);
  bool have = false;
  int32_t px = 0, py = 0;
  for (int32_t i = std::max(ViewFirstBar, 1); i <= DrawLast(); ++i) {
    if (!InTable(i) || !Dated(i)) continue;
    const int32_t x = SayaBarToX(i), y = SayaValueToY(Osc(i).Parabolic * 0.01);
    // The first point has nothing to join to and becomes a single pixel. Segments that would start
    // left of the axis are left out, which keeps the margin free for the scale.
    if (!have) Cv()->SetPixel(x, y, platform::clRed);
    else if (px >= ChartLeft) SayaLineDraw(px, py, x, y);
    have = true;
    px = x;
    py = y;
  }
  Cv()->SetPenWidth(1);
}

// ---- panes --------------------------------------------------------------------------------------

void SayaRciDraw(int32_t a, int32_t b) {
  // A pane without height has no room on the chart, and nothing is calculated or drawn for it.
  if (!Cv() || a <= 0) return;
  Cv()->SetPenWidth(1);
  // A stored margin of 0 means unset and gives 80, so the guides lie at 80 and -80. OscLine takes
  // the same level, which makes the colours change exactly at the guides.
  const int32_t level = TeisuRec.RciMrgn != 0 ? TeisuRec.RciMrgn : 80;
  OscLine o;
  o.a = a, o.b = b, o.rci = true, o.upper = level, o.lower = -level, o.ticks = true;
  Guide(b, kGreen, "");
  Guide(OscY(o, level), platform::clRed, "RCI " + std::to_string(level) + "%");
  Guide(OscY(o, 0), platform::clRed, "RCI 0%");
  Guide(b - a, kNavy, "");
  Guide(OscY(o, -level), kYellow, "RCI -" + std::to_string(level) + "%");
  if (SayaTeisu.RciFlags & 2) {
    SayaRciCalc(1, SayaTeisu.RciShort != 0 ? SayaTeisu.RciShort : 7);
    o.line = TeisuRec.MojiColor, o.zone = platform::clRed;
    Cv()->SetPenWidth((SayaTeisu.RciFlags & 0x20) ? 2 : 1);
    OscDraw(o, [](int32_t i) { return double(Osc(i).RciShort); });
  }
  if (SayaTeisu.RciFlags & 4) {
    SayaRciCalc(2, SayaTeisu.RciLong != 0 ? SayaTeisu.RciLong : 65);
    // The shift of 5 puts this line's ticks 8 to 11 pixels outside the pane, clear of the short
    // line's at 3 to 6.
    o.line = kGreen, o.zone = platform::clFuchsia, o.tickShift = 5;
    Cv()->SetPenWidth((SayaTeisu.RciFlags & 0x40) ? 2 : 1);
    OscDraw(o, [](int32_t i) { return double(Osc(i).RciLong); });
  }
  Cv()->SetPenWidth(1);
}

void SayaStcasDraw(int32_t a, int32_t b) {
  if (!Cv() || a <= 0) return;
  Pen(kGreen, 1);
  const int32_t m = TeisuRec.StcasMrgn != 0 ? TeisuRec.StcasMrgn : 88;
  OscLine o;
  // The two guides mirror each other around 50: a margin of 88 gives 88 and 12.
  o.a = a, o.b = b, o.upper = m, o.lower = 100 - m;
  Guide(b, kGreen, "");
  Guide(OscY(o, m), kGreen, "ストキャス" + std::to_string(100 - m) + "%");
  Guide(OscY(o, 50), kGreen, "ストキャス50%");
  Guide(b - a, kGreen, "");
  Guide(OscY(o, 100 - m), kGreen, "ストキャス" + std::to_string(m) + "%");
  // Old values are wiped from row 0 to the view's end before the flags are looked at, so nothing
  // from an earlier period stays in the table even when no line is drawn.
  for (int32_t i = 0; i <= std::min(ViewLastBar, SayaTableRows - 1); ++i) {
    SayaOscRecordType& r = SayaOscTable[i];
    r.StcasShortFast = r.StcasShortSlow = r.StcasLongFast = r.StcasLongSlow = 0;
  }
  const uint8_t f = SayaTeisu.StcasFlags;
  if ((f & 1) == 0) return;
  const Color zoneShort = TeisuRec.ClrStcasMrgn[0], zoneLong = TeisuRec.ClrStcasMrgn[1];
  // One calculation gives both the fast and the slow line of a pair, so it runs if either is
  // shown. 16 selects the short pair and 18 the long one.
  if (f & (2 | 4)) SayaStcasCalc(16, ViewFirstBar, ViewLastBar, SayaTeisu.StcasShort != 0 ? SayaTeisu.StcasShort : 7);
  if (f & (8 | 0x10)) SayaStcasCalc(18, ViewFirstBar, ViewLastBar, SayaTeisu.StcasLong != 0 ? SayaTeisu.StcasLong : 65);
  Cv()->SetPenWidth((f & 0x20) ? 2 : 1);
  o.line = TeisuRec.MojiColor, o.zone = zoneShort;
  if (f & 2) {
    // Only the fast lines carry ticks; they are switched off again before the slow line is drawn
    // with the same settings.
    o.ticks = true;
    OscDraw(o, [](int32_t i) { return double(Osc(i).StcasShortFast); });
  }
  o.ticks = false;
  if (f & 4) OscDraw(o, [](int32_t i) { return double(Osc(i).StcasShortSlow); });
  Cv()->SetPenWidth((f & 0x40) ? 2 : 1);
  o.line = kGreen, o.zone = zoneLong;
  if (f & 8) {
    o.ticks = true;
    OscDraw(o, [](int32_t i) { return double(Osc(i).StcasLongFast); });
  }
  o.ticks = false;
  if (f & 0x10) OscDraw(o, [](int32_t i) { return double(Osc(i).StcasLongSlow); });
  Cv()->SetPenWidth(1);
}

namespace {
// Highest and lowest over the view with the 0.7 reduction; false when equal.
template <class ValueFn>
bool PaneRange(int32_t first, int32_t last, ValueFn value, double& hi, double& lo) {
  // Starting from 0, the upper limit never falls below zero, so the zero line is not pushed off
  // the top by negative values alone.
  hi = 0;
  lo = 30000;
  for (int32_t i = first; i <= last; ++i) {
    if (!Dated(i) || !InTable(i)) continue;
    value(i, hi, lo);
  }
  // Narrows the scale so that ordinary movements fill more of the pane: extremes of 1000 and -500
  // become 700 and -350. Values past these limits map beyond the pane's edges.
  hi = std::trunc(hi * 0.7);
  lo = lo >= 0 ? std::trunc(lo / 0.7) : std::trunc(lo * 0.7);
  return hi != lo;
}
}  // namespace

void SayaMacdDraw(int32_t a, int32_t b) {
  if (!Cv() || a <= 0) return;
  double hi = 0, lo = 0;
  // Both lines go into one range so that they share a scale and their crossings are true. Equal
  // limits end the draw here, as the scale below divides by their difference.
  if (!PaneRange(DrawFirst(), DrawLast(),
                 [](int32_t i, double& h, double& l) {
                   for (double v : {double(Osc(i).MacdValue), double(Osc(i).MacdSignalLine)}) {
                     h = std::max(h, v);
                     l = std::min(l, v);
                   }
                 },
                 hi, lo))
    return;
  // With limits 700 and -350, a height of 105 and the bottom at 400, zero falls at 400 - 350 /
  // 1050 * 105 = 365.
  auto y = [&](double v) { return ChartTrunc(b - (v - lo) / (hi - lo) * a); };
  const Color t = TeisuRec.MojiColor;
  Pen(t, 1);
  const int32_t y0 = y(0);
  SayaLineDraw(ChartLeft, y0, SayaChartRight, y0);
  // The font height can be negative by Windows convention, hence the absolute value.
  const int32_t zeroTop = y0 + ChartTrunc(std::abs(Cv()->FontHeight()) * 0.5);
  MarginText(ChartTrunc(ChartLeft * 0.1), zeroTop, "MACD 0", t);
  SayaLineDraw(ChartLeft, b - a, SayaChartRight, b - a);
  SayaLineDraw(ChartLeft, b, SayaChartRight, b);
  // the highest and lowest figures give way to 「MACD 0」 when the zero line
  // lies so near them that one would be written over the other
  const int32_t h = Cv()->TextHeight("MACD 0");
  for (const auto& [top, value] : {std::pair{b - a - 5, hi}, std::pair{b - 5, lo}})
    if (std::abs(top - zeroTop) >= h) MarginText(ChartTrunc(ChartLeft * 0.1), top, Trimmed(FormatNum2(value * 0.01, 0)), t);
  const int32_t width = (SayaTeisu.MacdFlags & 8) ? 2 : 1;
  auto line = [&](bool signal) {
    bool have = false;
    int32_t px = 0, py = 0;
    Cv()->SetPenColor(signal ? Color(TeisuRec.ClrMacdSignal) : Color(TeisuRec.ClrMacd[0]));
    for (int32_t i = DrawFirst(); i <= DrawLast(); ++i) {
      if (!Dated(i) || !InTable(i)) continue;
      const int32_t x = SayaBarToX(i), yy = y(signal ? Osc(i).MacdSignalLine : Osc(i).MacdValue);
      if (have) {
        // The pen changes only when the line moves up or down, so a level stretch keeps the colour
        // before it.
        if (yy < py) Cv()->SetPenColor(signal ? platform::clFuchsia : Color(TeisuRec.ClrMacd[0]));
        else if (yy > py) Cv()->SetPenColor(signal ? kGreen : Color(TeisuRec.ClrMacd[1]));
        SayaLineDraw(px, py, x, yy);
      }
      have = true;
      px = x;
      py = yy;
    }
  };
  Cv()->SetPenWidth(width);
  // What is drawn last lies on top: bit 4 puts the MACD line over the signal line, otherwise the
  // signal is on top.
  if (SayaTeisu.MacdFlags & 4) {
    line(true);
    line(false);
  } else {
    line(false);
    line(true);
  }
  Cv()->SetPenWidth(1);
}

void SayaMacdHistDraw(int32_t a, int32_t b, int32_t count) {
  if (!Cv() || a <= 0) return;
  int32_t first = DrawFirst();
  // In a split screen the pane shows the last count rows: with the last row at 500 and a count of
  // 100 it starts at 401. The range is taken over the same rows, so the scale fits what is shown.
  if (ScreenSplitFlags & (2 | 4)) first = std::max(DrawLast() - count + 1, SayaSeries.FirstRow);
  double hi = 0, lo = 0;
  if (!PaneRange(first, DrawLast(),
                 [](int32_t i, double& h, double& l) {
                   h = std::max(h, double(Osc(i).MacdHistogram));
                   l = std::min(l, double(Osc(i).MacdHistogram));
                 },
                 hi, lo))
    return;
  auto y = [&](double v) { return ChartTrunc(b - (v - lo) / (hi - lo) * a); };
  const int32_t y0 = y(0);
  Pen(TeisuRec.MojiColor, 1);
  SayaLineDraw(ChartLeft, y0, SayaChartRight, y0);
  Color colour = TeisuRec.ClrMacdHist[0];
  bool have = false;
  int32_t px = 0, py = 0;
  float prev = 0;
  for (int32_t i = first; i <= DrawLast(); ++i) {
    if (!Dated(i) || !InTable(i)) continue;
    const float v = Osc(i).MacdHistogram;
    // Colour follows the change from the row before, not the sign: a bar below zero that is
    // shrinking towards it counts as rising. An equal value keeps the colour.
    if (have && v > prev) colour = TeisuRec.ClrMacdHist[1];
    else if (have && v < prev) colour = TeisuRec.ClrMacdHist[0];
    const int32_t x = SayaBarToX(i), yy = y(v);
    Pen(colour, TeisuRec.MacdHistBold == 1 ? 2 : 1);
    SayaLineDraw(x, y0, x, yy);
    if (have) {
      // The line joining the bar tips stays thin even when the bars are bold.
      Cv()->SetPenWidth(1);
      SayaLineDraw(px, py, x, yy);
    }
    have = true;
    px = x;
    py = yy;
    prev = v;
  }
  Cv()->SetPenWidth(1);
}

namespace {

// "%5.1n": one decimal, thousands separators, five characters at least.
std::string Num51(double v) { return FormatFixed(v, 5, 1, true); }

// A short level line with its label: "<level>:山<row>" and the like.
void SwingMarkDraw(int32_t x, int64_t level, const std::string& kind, int32_t row, Color c) {
  const int32_t y = SayaValueToY(level * 0.01);
  Pen(c, 1);
  SayaLineDraw(x, y, x + 50, y);
  Text(x + 50, y - 6, Num51(level * 0.01) + kind + std::to_string(row), c);
}

void PlacedTextsDraw(const std::vector<SayaPlacedText>& texts) {
  for (const SayaPlacedText& t : texts) Text(t.x, t.y, t.text, t.colour);
}

}  // namespace

std::vector<SayaPlacedText> SayaSwingBlockTexts(const SayaSwingEvent& e) {
  // A swing not yet complete has no figures to show and gives an empty list.
  if (!e.Completes) return {};
  const int32_t x = SayaBarToX(e.Row) - 20;
  // Used only as the divisor below; the text still prints e.Days as it is. A ratio of 0.10 over 20
  // days becomes 0.10 / 20 * 250 * 100 = 125 percent a year, taking 250 trading days.
  const int32_t days = std::max(e.Days, 1);  // a swing spans a row at least
  const int32_t date = e.Row >= 0 && e.Row <= SayaRowLast ? SayaBarTable[e.Row].Date : 0;
  const std::string lines[5] = {
      PadLeft(DateToYmdPad(date), 10),
      PadLeft(std::to_string(e.Days) + "日   ", 10),
      PadLeft(Num51(e.Gain * 0.01) + "円   ", 10),
      PadLeft(Num51(double(e.Ratio) * 100) + "％   ", 10),
      PadLeft(Num51(double(e.Ratio) / days * 250 * 100) + "％/年   ", 10),
  };
  // Above a peak the block ends 20 pixels over it; below a trough it starts
  // 28 pixels under it.
  const bool peak = e.Kind > 0;
  const int32_t top = peak ? SayaValueToY(e.Level * 0.01) - 72 : SayaValueToY(e.Level * 0.01) + 80 - 52;
  std::vector<SayaPlacedText> out;
  for (int32_t k = 0; k < 5; ++k) out.push_back({x, top + 13 * k, lines[k], peak ? kNavy : platform::clRed});
  return out;
}

std::vector<SayaPlacedText> SayaSwingSummaryTexts(const SayaSwingResult& r, int32_t width, int32_t height,
                                                  platform::Color colour) {
  std::vector<SayaPlacedText> out;
  // Without swings there are no averages to report, and the caller gets an empty list.
  if (r.Count <= 0) return out;
  // The block scales with the window but its columns are fixed distances from x0: a width of 1000
  // gives x0 = 350, labels at 170 or 165 and values at 250 or 270.
  const int32_t x0 = ChartTrunc(width * 0.35), y0 = ChartTrunc(height * 0.6);
  // An empty value writes the label alone. This serves the headings and the yearly rates that have
  // no days to divide by.
  auto line = [&](int32_t dy, int32_t lx, const std::string& label, int32_t vx, const std::string& value) {
    out.push_back({lx, y0 + dy, label, colour});
    if (!value.empty()) out.push_back({vx, y0 + dy, PadLeft(value, 10), colour});
  };
  const int32_t L = x0 - 180, W = x0 - 185, V = x0 - 100, R = x0 - 80;
  line(-13, L, "山谷ベース", 0, "");
  line(0, L, "平均日数　：", V, std::to_string(r.AverageDays) + "日");
  line(13, L, "発生回数　：", V, std::to_string(r.Count) + "回");
  line(26, L, "平均利益　：", V, std::to_string(r.AverageGain) + "円");
  line(39, L, "平均利益率： ", R, Num51(double(r.AverageRatio) * 100) + "％   ");
  line(52, W, "年換算利益率：", R,
       r.AverageDays != 0 ? Num51(double(r.AverageRatio) / r.AverageDays * 250 * 100) + "％   " : "");
  line(78, L, "山谷超ベース", 0, "");
  line(91, L, "平均日数　：", V, std::to_string(r.AverageConfirmDays) + "日");
  line(104, L, "平均利益　：", V, std::to_string(r.AverageExceedGain) + "円");
  line(117, L, "平均利益率： ", R, Num51(double(r.AverageExceedRatio) * 100) + "％   ");
  line(130, W, "年換算利益率：", R,
       r.AverageConfirmDays != 0
           ? Num51(double(r.AverageExceedRatio) / r.AverageConfirmDays * 250 * 100) + "％   "
           : "");
  // Both end rows count: rows 301 to 500 make 200 days.
  line(156, W, "期間：", V, std::to_string(ViewLastBar - r.FirstRow + 1) + "日間");
  // Widened before the multiplication so that the product cannot overflow 32 bits.
  line(169, W, "平均日数*回数：", V, std::to_string(int64_t(r.Count) * r.AverageDays) + "日間");
  line(182, W, "平均株価", V, std::to_string(int64_t(r.MeanValue * 0.01)) + "円");
  return out;
}

void SayaYamaTaniDraw(int32_t n) {
  if (!Cv()) return;
  // Adds to the caption already shown, so it depends on SayaCaptionSet having written a fresh one
  // earlier in the same redraw.
  if (SayaChartLink.SetCaption && SayaChartLink.Caption)
    SayaChartLink.SetCaption(SayaChartLink.Caption() + " 山谷表示(Y Key)");
  const SayaSwingResult r = SayaYamaTaniCalc(n);
  Text(10, 26, "山谷算出変動率" + std::to_string(r.Rate) + "%", Cv()->FontColor());
  // Marks and blocks are written at size 8; the former size comes back before the summary.
  const int32_t size = Cv()->FontSize();
  Cv()->SetFontSize(8);
  for (const SayaSwingEvent& e : r.Events) {
    const bool peak = e.Kind > 0;
    const Color c = peak ? platform::clBlue : platform::clRed;
    // The bits of YamaTaniMode choose the parts independently: 0x80 the figures, 0x10 the turning
    // levels, 0x20 the crossing levels and 0x40 the summary.
    if (YamaTaniMode & 0x80) PlacedTextsDraw(SayaSwingBlockTexts(e));
    // A TurnRow of 0 means that the swing has no turning mark to place.
    if ((YamaTaniMode & 0x10) && e.TurnRow != 0)
      SwingMarkDraw(SayaBarToX(e.TurnRow - 1), e.Level, peak ? ":山" : ":谷", e.Row, c);
    if (YamaTaniMode & 0x20) SwingMarkDraw(SayaBarToX(e.Row - 1), e.CrossLevel, peak ? ":山超" : ":谷超", e.Row, c);
  }
  Cv()->SetFontSize(size);
  if (YamaTaniMode & 0x40) PlacedTextsDraw(SayaSwingSummaryTexts(r, Cv()->Width(), Cv()->Height(), Cv()->FontColor()));
  Cv()->SetFontSize(size);
  Cv()->SetPenColor(platform::clBlack);
}

// ---- caption and status line -------------------------------------------------------------------------

void SayaCaptionSet() {
  if (Cv()) Cv()->SetFontColor(TeisuRec.MojiColor);
  std::string kind;
  switch (CurAshi) {
    case AshiType::Day:
      // A generation of -1 stands for the current data and shows no year.
      kind = HiashiGeneration == -1 ? " [日足] " : " [" + std::to_string(HiashiGeneration) + "年:日足] ";
      kind += " [" + std::to_string(VisibleBarCount) + "日] ";
      break;
    case AshiType::Week:
      kind = ShuashiGeneration == -1 ? " [週足] " : " [" + std::to_string(ShuashiGeneration) + "年:週足] ";
      kind += " [" + std::to_string(VisibleBarCount) + "週] ";
      break;
    case AshiType::Month: kind = " [月足]  [" + std::to_string(VisibleBarCount) + "月] "; break;
    case AshiType::Year: kind = " [年足] "; break;
  }
  // Kept in a global because SayaStatusLineDraw builds its caption from it again. The split and
  // quote additions below go only into the local copy.
  SayaChartCaption = "鞘チャート " + kind + SayaListTitle + ":" + SayaListName + "銘柄 ";
  std::string caption = SayaChartCaption;
  // Without bars the message is handed to ChartStatusText now, though SayaChartDraw fills the
  // window afterwards; the replay that follows the fill brings it back.
  if (SayaValidBarCount == 0) {
    if (SayaChartLink.SetCaption) SayaChartLink.SetCaption(SayaChartCaption);
    ChartStatusText(50, 30, "株価データーがありません。               ");
    return;
  }
  const uint8_t g = TeisuRec.GraphType;
  SayaChartCaption += (g & 1) ? "等差 " : (g & 2) ? "等比自動 " : (g & 4) ? "等比固定 " : "";
  caption = SplitAdjustOff == 0 ? SayaChartCaption + "分割割戻チャート " : SayaChartCaption;
  if (CurrentQuoteMode == 1) caption += " 時価 ";
  if (SayaChartLink.SetCaption) SayaChartLink.SetCaption(caption);
}

std::string SayaTenpaiText(int32_t index, const std::string& text) {
  // Bit 2 of OutputFlags silences the text altogether, an exit hit included. An index outside the
  // list falls through to the given text.
  if (SayaTeisu.OutputFlags & 2) return "";
  // A pair the exit detection hit shows its provisional exit.
  if (index >= 1 && index <= SayaListCount) {
    std::string hit = SayaTenpaiTextOf(SayaListTable[index]);
    if (!hit.empty()) return hit;
  }
  return text;
}

int32_t SayaListFind(const std::string& path, int32_t pairCode) {
  // only shown: a list that cannot be looked at holds nothing to show
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  // 9999 means not found, whether the file is missing, unreadable or lacks the pair. Callers
  // compare with it, so it must not become a valid position.
  if (!there || !there.Value().IsFile()) return 9999;
  platform::RecordFile f(sizeof(SayaPairRecordType));
  if (!f.OpenRead(path)) return 9999;
  SayaPairRecordType header{};
  const platform::Result<bool> head = f.ReadOrEnd(0, &header);
  if (!head || !head.Value()) return 9999;
  // A pair code is two four-digit codes side by side, and the same pair may be stored the other
  // way round: 12345678 is also looked for as 56781234.
  const int32_t reverse = (pairCode % 10000) * 10000 + pairCode / 10000;
  SayaPairRecordType rec{};
  // Record 0 is the header with the count, so pairs start at 1. A file shorter than its count ends
  // the search quietly.
  for (int32_t i = 1; i <= header.Number; ++i) {
    const platform::Result<bool> read = f.ReadOrEnd(i, &rec);
    if (!read || !read.Value()) break;
    if (rec.PairCode == pairCode || rec.PairCode == reverse) return i;
  }
  return 9999;
}

std::string SayaMembershipText() {
  const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
  std::string text;
  // The order is a priority: the first list that holds the pair is named and the rest are not
  // opened. The list on display is skipped, since the pair is known to be in it.
  for (const char* name : {"鞘保有.TRY", "鞘仕掛.TRY", "鞘売買.TRY", "鞘買候補.TRY", "鞘注目.TRY", "鞘任意.TRY",
                           "鞘元保有.TRY", "日経TPX.TRY", "鞘同業種.TRY", "鞘ストキャス.TRY", "鞘相関.TRY",
                           "鞘基本.TRY", "鞘箸棒.TRY"}) {
    const std::string path = SayaFolder + name;
    if (path == SayaListPath) continue;
    if (SayaListFind(path, p.PairCode) != 9999) {
      std::string bare = name;
      // Drops the four characters of the extension.
      bare = bare.substr(0, bare.size() - 4);
      text = bare + "に銘柄有り";
      break;
    }
  }
  // the memo's first line only: no memo window is opened for a redraw
  const std::string memo = SayaMemoFilePath(p.PairCode);
  // only shown: a memo that cannot be looked at is not marked
  const platform::Result<platform::FileLook> memoThere = platform::LookAt(memo);
  if (memoThere && memoThere.Value().IsFile()) {
    std::vector<std::string> lines;
    if (platform::ReadTextLines(memo, lines) && !lines.empty() && !lines.front().empty()) text = "メモ有 " + text;
  }
  return text;
}

void SayaStatusLineDraw() {
  if (!Cv()) return;
  const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
  // Only in this chart kind is the caption written again, now with the exit text of the pair.
  if (ChartKind == ChartKindType::Kabuka && SayaChartLink.SetCaption)
    SayaChartLink.SetCaption(SayaChartCaption + ":" + SayaTenpaiText(CurSayaIndex, ""));
  const int32_t fs = FontSize();
  // lengths as the files count them: two per wide character
  auto len = [](const std::string& s) {
    // Skips UTF-8 continuation bytes and counts each character at its lead byte, with the same
    // widths as NameHead.
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = s[i];
      if ((c & 0xC0) == 0x80) continue;
      const bool halfKana = c == 0xEF && i + 1 < s.size() &&
                            (static_cast<unsigned char>(s[i + 1]) == 0xBD || static_cast<unsigned char>(s[i + 1]) == 0xBE);
      n += (c < 0x80 || halfKana) ? 1 : 2;
    }
    return n;
  };
  std::string head = std::to_string(CurSayaIndex) + "/" + std::to_string(SayaListCount) + " ";
  if (p.TamaNo != 0) head += SayaTamaNoText(p.TamaNo);
  Text(10, 1, head, platform::clBlack);
  // Positions are estimated from the character count and font size, not measured: a head of 6
  // characters at size 10 moves x to 50. Each piece advances x for the next, so their order
  // matters.
  int32_t x = ChartTrunc((len(head) - 1) * double(fs));
  int32_t a = 0, b = 0;
  // Bit 1 means that the entry prices are stored for the legs the other way round. The sign of the
  // price is all that is used below: a negative one turns the code red.
  const bool swapped = p.Flags & 1;
  a = swapped ? p.ShikakeKabukaB : p.ShikakeKabukaA;
  b = swapped ? p.ShikakeKabukaA : p.ShikakeKabukaB;
  for (bool legA : {true, false}) {
    const Color c = legA ? LegAColor : LegBColor;
    const std::string mark = HoldMark(legA ? SayaMeigaraIndexA : SayaMeigaraIndexB) + (legA ? " Ａ" : " Ｂ");
    Text(x, 1, mark, c);
    x += len(mark) * fs;
    const std::string code = std::to_string(legA ? SayaCodeA : SayaCodeB) + ": ";
    Text(x, 1, code, (legA ? a : b) < 0 ? platform::clRed : c);
    x += (len(code) - 2) * fs;
    const std::string name = NameHead(legA ? SayaMeigaraNameA : SayaMeigaraNameB, 18) + "＊" +
                             std::to_string(legA ? SayaUnitA : SayaUnitB) + (legA ? ", " : "");
    Text(x, 1, name, c);
    x += ChartTrunc(fs * (len(name) * 0.5 + (legA ? 1 : 2)));
  }
  if (p.Soukan != 0) {
    const std::string s = "相関係数：" + Trimmed(FormatNum2(p.Soukan * 100.0, 0));
    Text(x, 0, s, TeisuRec.MojiColor);
    x += ChartTrunc(fs * (len(s) * 0.5 + 1));
  }
  if (p.SimDate != 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, ", 単利 %3.1f倍, 複利 %3.1f倍", p.TanriBairitsu, p.FukuriBairitsu);
    Text(x, 15, DateToYmdPad(p.SimDate) + buf, TeisuRec.MojiColor);
  }
  const std::string member = SayaMembershipText();
  if (!member.empty()) Text(50, 15, member, platform::clRed);
  Cv()->SetFontColor(TeisuRec.MojiColor);
}

// ---- the redraw ---------------------------------------------------------------------------------------

void SayaChartDraw() {
  // Must come before the first Cv(), and lives to the end of the function so that Refresh still
  // runs on the chart's own canvas.
  SayaCanvasUse use;
  if (!Cv()) return;
  platform::Canvas& c = *Cv();
  // The former value is put back at the end, so a draw started while the window was not ready does
  // not make it ready.
  const uint8_t ready = SayaChartReady;  // 0 while the draw runs; a window at rest stays ready
  SayaChartReady = 0;
  SayaMouseState.ReadOutRects.clear();  // the whole window is painted again
  SayaJikaDrawStep();  // quote mode: the live-quote row
  SayaCrosshairForget();  // the redraw wipes the crosshairs
  SayaLateTextsForget();
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(TeisuRec.GamenColor);
  SayaCaptionSet();
  // Wipes the window, so everything written before this point is lost unless it is replayed.
  c.FillRect({0, 0, c.Width(), c.Height()});
  if (SayaValidBarCount == 0) ChartStatusTextsReplay();
  if ((SayaTeisu.DispFlags & 0x40) && SayaChartLink.SetCaption && SayaChartLink.Caption)
    SayaChartLink.SetCaption(SayaChartLink.Caption() + "相関合格 ");
  SayaScaleCalc();
  // Sets the panes' places; the scales after it and the PanelHeight and PanelBottom values passed
  // on below depend on it.
  SayaPaneLayout(SayaWindowWidth(), c.Height());
  if (SayaChartLink.SetMenuCaption)
    for (const SayaMenuCaptionRow& r : SayaMenuCaptionTable())
      SayaChartLink.SetMenuCaption(r.item, SayaMenuCaption(r.item, SayaWindowWidth()));
  SayaCenterShift = 0;
  SayaScaleSet();
  SayaLegPanelsScaleSet();
  SayaPositionBlocks(1);
  const uint8_t bf = SayaTeisu.BollingerFlags;
  // The bands come before the price lines because their fills would otherwise cover them.
  if (bf & (0x10 | 0x20)) {
    c.SetPenWidth(2);
    if (bf & 4) SayaBollingerDraw(1);
    if (bf & 8) SayaBollingerDraw(2);
  }
  const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
  // A provisional trade has its own direction bit (4), which replaces the pair's bit (2) as long
  // as a provisional date is set. The leg colours must be settled before the lines, status line
  // and labels that use them.
  const bool reversed = p.KariShikakeDate != 0 ? (p.Flags & 4) : (p.Flags & 2);
  LegAColor = reversed ? kGreen : platform::clBlue;
  LegBColor = reversed ? platform::clBlue : kGreen;
  if (SayaTeisu.DispFlags & 2) {
    SayaLineSeriesDraw(2, LegAColor);
    SayaLineSeriesDraw(3, LegBColor);
  }
  SayaStatusLineDraw();
  SayaFrameDraw();
  // Drawn after the frame and the legs, so that the spread lies on top of them.
  SayaLineSeriesDraw(1, TeisuRec.MojiColor);
  if (SayaTeisu.ParabolicFlags & 1) SayaParabolicDraw();
  SayaDateAxisDraw();
  SayaHeikinKikan = SayaHeikinKikanOf(SayaTeisu);
  if (SayaHeikinKikan > 0) {
    SayaHeikinCalc();
    SayaHeikinDraw(platform::clFuchsia, platform::clBlue);
  }
  // Follows the moving average, the last line of these panels before the panes, so that no line
  // runs through the labels.
  SayaMeanLabelsDraw();
  if (SayaTeisu.StcasFlags & 1) SayaStcasDraw(PanelHeight[StcasPanel], PanelBottom[StcasPanel]);
  if (SayaTeisu.RciFlags & 1) SayaRciDraw(PanelHeight[RciPanel], PanelBottom[RciPanel]);
  if (SayaTeisu.MacdFlags & 3) {
    // One calculation feeds both the line pane and the histogram pane, so it runs if either is on.
    SayaMacdCalc();
    if (SayaTeisu.MacdFlags & 1) SayaMacdDraw(PanelHeight[MacdPanel], PanelBottom[MacdPanel]);
    if (SayaTeisu.MacdFlags & 2) SayaMacdHistDraw(PanelHeight[MacdHistPanel], PanelBottom[MacdHistPanel], VisibleBarCount);
  }
  // The mask covers the four part bits that SayaYamaTaniDraw tests; without one of them the swings
  // need no calculation.
  if (YamaTaniMode & 0xF0) SayaYamaTaniDraw(130);
  // Comes after the panes and swing marks so that the queued labels can take account of all the
  // texts reported so far.
  SayaLateTextsDraw();
  if (SayaTeisu.TorikumiDays == 0) SayaTeisu.TorikumiDays = 45;
  if (SayaLegChartReturn == 0) {
    if (ChartKind == ChartKindType::SayaChartA) callsite::SayaChartADisp();
    else if (ChartKind == ChartKindType::SayaChartB) callsite::SayaChartBDisp();
    else if (ChartKind == ChartKindType::SayaChartAB) callsite::SayaChartABDisp();
  }
  if (WatariMode == 1) {
    Text(ChartTrunc(SayaWindowWidth() * 0.8 * 0.54), 15, "渡り    ", TeisuRec.MojiColor);
    if (MarkerVisible) {
      const int32_t x = SayaBarToX(MarkerBarIndex);
      Pen(platform::clAqua, 1);
      SayaLineDraw(x, ChartBottom, x, ChartTop);
      // The marker is shown for one redraw only; the next one wipes it unless it has been set
      // again.
      MarkerVisible = 0;
      // the pointer follows the marker, at the height it had on the chart
      SayaCursorMove(x + 4, SayaMousePoint.Y);
    }
  }
  // Texts go back on top of the finished chart. With no bars this was already done right after the
  // fill.
  if (SayaValidBarCount != 0) ChartStatusTextsReplay();
  c.SetFontColor(TeisuRec.MojiColor);
  SayaChartReady = ready;
  if (SayaChartLink.Refresh) SayaChartLink.Refresh();
}
