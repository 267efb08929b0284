/*
 * Turns bars, prices and volumes into pixel positions on ChartCanvas and draws the price axis, its
 * grid and the line and text primitives. The steps share their results through globals:
 * ChartLayoutCalc sets the edges, PanelLayoutCalc stacks the panels under the price area,
 * LogMultiplierChoose sets the log stretch, and PriceScaleDraw derives bar width, price scale,
 * offset and volume scale before it draws the grid. PriceToY, YToPrice and VolumeToY read those
 * globals, so they fit the current view once these steps have run in that order. The text helpers
 * put back the brush and font they change.
 */
#include "chart/ChartLin.h"
#include "platform/Asker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "chart/ChartCal.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartLegColour.h"
#include "chart/ChartShown.h"
#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "store/KabukaIO.h"
#include "store/MeigaraDataIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

int32_t ChartClientWidth() { return ChartCanvas ? ChartCanvas->Width() : 0; }
int32_t ChartClientHeight() { return ChartCanvas ? ChartCanvas->Height() : 0; }

void ChartCaptionAppend(const std::string& tag) { ChartCaption += tag; }

// ---- numbers ----------------------------------------------------------------------------

namespace {
constexpr double kIntMax = 2147483647.0;
// Casting a double outside the int32_t range is undefined, so the value is limited first and NaN
// becomes 0. The lower limit is min + 1, which can be negated without overflow.
int32_t Clamp32(double v) {
  if (std::isnan(v)) return 0;
  if (v > kIntMax) return std::numeric_limits<int32_t>::max();
  if (v < -kIntMax) return std::numeric_limits<int32_t>::min() + 1;
  return static_cast<int32_t>(v);
}
// Bit 1 of GraphType picks the linear price scale; without it prices go through the logarithm.
bool Linear() { return (TeisuRec.GraphType & 1) != 0; }
}  // namespace

int32_t ChartRound(double v) { return Clamp32(std::nearbyint(v)); }
// Cuts toward zero, so -2.7 gives -2.
int32_t ChartTrunc(double v) { return Clamp32(std::trunc(v)); }

// ---- layout -----------------------------------------------------------------------------

void ChartLayoutCalc(int32_t a, int32_t b, int32_t c, int32_t d) {
  // a and b place the top and bottom in percent of the height less 50 pixels, from row 20 down:
  // with h = 650, 0 and 100 give rows 20 and 620, the latter being ClientBottom. c and d are the
  // left and right percent of a split screen.
  const int32_t h = ChartClientHeight();
  const int32_t w = ChartClientWidth();
  ChartLeft = 50;
  ClientBottom = h - 30;
  ChartTop = ChartTrunc(20 + a * (h - 50) * 0.01);
  ChartBottom = ChartTrunc(20 + b * (h - 50) * 0.01);
  if (IsSayaKind(ChartKind) && SayaChartRight > 0) {
    ChartRight = SayaChartRight;
  } else if (TeisuRec.ZenGamenFlags & 2) {
    // The fewer bars in view, the wider the strip kept free at the right.
    if (VisibleBarCount <= 60) ChartRight = w - 210;
    else if (VisibleBarCount <= 100) ChartRight = w - 200;
    else if (VisibleBarCount <= 200) ChartRight = w - 190;
    else ChartRight = w - 180;
  } else {
    ChartRight = w - 100;
  }
  ChartLeftSaved = ChartLeft;
  ChartRightSaved = ChartRight;
  if (ScreenSplitFlags & 1) {
    // The left part ends 3 percent early to leave a gap before the right part. With edges 50 and
    // 1050, c = 0 and d = 50 put the right edge at 520, while c = 50 and d = 100 put the left edge
    // at 550. Other pairs keep the full width.
    if (c == 0) {
      ChartRight = ChartRightSaved - ChartTrunc((ChartRightSaved - ChartLeftSaved) * (103 - d) * 0.01);
    } else if (d == 100) {
      ChartLeft = ChartLeftSaved + ChartTrunc((ChartRightSaved - ChartLeftSaved) * c * 0.01);
      SplitChartLeft = ChartLeft;
      ChartRight = ChartRightSaved;
    }
  }
  if (TeisuRec.ZenGamenFlags & 1) {
    // A percentage of 0 counts as unset, and the 60 put in its place stays in the global for later
    // layouts.
    if (PriceAreaPercent == 0) PriceAreaPercent = 60;
    PriceAreaBottom = ChartTrunc((ChartBottom - ChartTop) * PriceAreaPercent * 0.01 + ChartTop);
  } else {
    PriceAreaBottom = ChartBottom;
  }
  PriceAreaMargin = ChartTrunc((PriceAreaBottom - ChartTop) * 0.15);
}

namespace {
// Maps a panel number to its bit in the two flag bytes; a number without a case counts as hidden.
bool PanelShown(int32_t p) {
  switch (p) {
    case ElderPanel: return PanelFlagsA & 1;
    case DmiPanel: return PanelFlagsA & 2;
    case StcasPanel: return PanelFlagsB & 2;
    case MacdHistPanel: return PanelFlagsA & 4;
    case MacdPanel: return PanelFlagsA & 8;
    case SRocPanel: return PanelFlagsA & 16;
    case RocPanel: return PanelFlagsA & 32;
    case MomentumPanel: return PanelFlagsA & 64;
    case SeiryokuPanel: return PanelFlagsA & 128;
    case RciPanel: return PanelFlagsB & 1;
    case KairiPanel: return PanelFlagsB & 4;
    case EnergyPanel: return PanelFlagsB & 8;
    case RsiBollingerPanel: return PanelFlagsB & 128;
    case RsiPanel: return PanelFlagsB & 16;
    case MfiPanel: return PanelFlagsB & 64;
    case VrPanel: return PanelFlagsB & 32;
  }
  return false;
}
}  // namespace

// Stacks the panels upward from ChartBottom, leaving 23 pixels under the price area. A hidden
// panel still gets a bottom but takes no room: with heights 100, 80 and 60 and the second hidden,
// a ChartBottom of 620 gives bottoms 620, 520 and 520. It reads the edges set by ChartLayoutCalc,
// which must run first.
void PanelLayoutCalc() {
  PanelAreaHeight = ChartBottom - (PriceAreaBottom + 23);
  for (int32_t p = 1; p <= ChartPanelCount; ++p)
    PanelHeight[p] = ChartTrunc(PanelAreaHeight * PanelPercent[p] / 100.0);
  int32_t bottom = ChartBottom;
  for (int32_t p = 1; p <= ChartPanelCount; ++p) {
    PanelBottom[p] = bottom;
    if (PanelShown(p)) bottom -= PanelHeight[p];
  }
}

// ---- coordinates --------------------------------------------------------------------------

int32_t ViewFirstBarOf(int32_t last, int32_t count) { return last == 1001 ? last - count : last - count + 1; }

// With DekidakaChart on, positions come from the table of BarXTableBuild, go on by BarWidth past
// bar 1001 and stay at entry 0 for negative bars. Otherwise bars are evenly spaced: first bar 901,
// width 9.5, left edge 50 and no offset put bar 903 at 69.
int32_t ChartBarToX(int32_t i) {
  if (TeisuRec.DekidakaChart != 0) {
    if (i >= 0 && i <= 1001) return BarXTable[i];
    if (i > 1001) return ChartRound(BarWidth * double(i - 1001) + BarXTable[1001]);
    return BarXTable[0];
  }
  return ChartRound(double(i - ViewFirstBar) * BarWidth) + ChartLeft + ChartXOffset;
}

int32_t ChartXToBar(int32_t x) {
  if (TeisuRec.DekidakaChart != 0) {
    // Each span includes its left end and excludes its right one, so a bar without width is passed
    // over and an x on a border belongs to the bar that starts there.
    for (int32_t n = 1000; n >= 1; --n)
      if (BarXTable[n] <= x && x < BarXTable[n + 1]) return n;
    return 0;
  }
  // BarWidth is 0 when no bars are visible; the test keeps the division below from running.
  if (BarWidth == 0) return 0;
  return ChartTrunc((x - ChartLeft) / double(BarWidth)) + ViewFirstBar;
}

// Works in whole log units: price 1000 with multiplier 1 gives 6.9077 * 100 + 100, cut to 790.
// Prices of 0 or less have no logarithm and give 0. On the linear scale the price comes back as it
// is.
int32_t LogScale(int32_t p) {
  if (Linear()) return p;
  if (p <= 0) return 0;
  return ChartTrunc(std::log(double(p)) * 100 * LogMultiplier + 100);
}

// Takes a fractional price but cuts the log value to a whole number as LogScale does, so both
// agree on whole prices.
float LogScaleFloat(float p) {
  if (Linear()) return p;
  if (p <= 0) return 0;
  return float(ChartTrunc(std::log(double(p)) * 100 * LogMultiplier + 100));
}

// Undoes the formula but not the cut to whole units: 790 with multiplier 1 gives about 992, not
// 1000. It does not test for the linear scale, so call it on the log scale.
float LogScaleInverse(float v) {
  if (LogMultiplier == 0) return 0;
  return float(std::exp((v - 100.0) / (double(LogMultiplier) * 100)));
}

namespace {
// A base of 0 or less has no usable logarithm, so 10 stands in.
int32_t LogBase() { return PriceAxisBase > 0 ? PriceAxisBase : 10; }

// The log scale's value of the axis base, asked for every price a redraw
// places on that scale: the logarithm is taken again only when the base or
// the multiplier changed. Called on the log scale only.
int32_t LogScaleOfBase() {
  // LogBase does not return 0, so a base of 0 marks the cache as empty. Each thread keeps its own
  // cache.
  thread_local int32_t base = 0, value = 0;
  thread_local float multiplier = 0;
  const int32_t b = LogBase();
  if (b != base || LogMultiplier != multiplier || base == 0) {
    base = b;
    multiplier = LogMultiplier;
    value = ChartTrunc(std::log(double(b)) * 100 * LogMultiplier + 100);
  }
  return value;
}
}

// ChartOffsetY has two units: on the linear scale it is an amount of price, added before scaling,
// and on the log scale it is pixels, subtracted after it. Linear example: area bottom 380, YScale
// 3.24, base 1000, offset 10 and no shift put price 1050 at 380 - 3.24 * 60, row 185.
int32_t PriceToY(int32_t p) {
  if (Linear())
    return ChartTrunc(PriceAreaBottom - double(YScale) * (double(p) + ChartOffsetY - PriceAxisBase)) -
           ChartShiftY;
  if (YScale == 0) YScale = 0.22f;
  return ChartTrunc(PriceAreaBottom - double(LogScale(p) - LogScaleOfBase()) * YScale) - ChartOffsetY -
         ChartShiftY;
}

// The same mapping for fractional prices; a change to either formula has to be made in both, or
// lines drawn from the two will part.
int32_t PriceToYFloat(float p) {
  if (Linear())
    return ChartTrunc(PriceAreaBottom - double(YScale) * (double(p) + ChartOffsetY - PriceAxisBase)) -
           ChartShiftY;
  if (YScale == 0) YScale = 0.22f;
  return ChartTrunc(PriceAreaBottom - (double(LogScaleFloat(p)) - LogScaleOfBase()) * YScale) -
         ChartOffsetY - ChartShiftY;
}

// Leaves out offset and shift because ScaleHighLowFind measures with it while the offset is still
// being worked out.
int32_t PriceToYPlain(int32_t p) {
  double d = Linear() ? double(p) - PriceAxisBase : double(LogScale(p) - LogScaleOfBase());
  return ChartTrunc(PriceAreaBottom - d * YScale);
}

// Runs PriceToY backward, offset units included: in its linear example row 185 gives 195 / 3.24,
// cut to 60, plus 1000 less 10, which is 1050. On the log scale the cuts to whole units make the
// result approximate.
int32_t YToPrice(int32_t y) {
  if (Linear()) {
    if (YScale == 0) return 0;
    return ChartTrunc((PriceAreaBottom - y - ChartShiftY) / double(YScale)) + PriceAxisBase - ChartOffsetY;
  }
  if (YScale == 0) return 0;
  double v = (PriceAreaBottom - y - ChartOffsetY - ChartShiftY) / double(YScale) + LogScaleOfBase();
  double r = LogScaleInverse(float(v));
  // The exponential overflows to infinity for rows far above the scale, and such a row reads as
  // price 0.
  if (!std::isfinite(r)) return 0;
  return ChartTrunc(r);
}

// Fits the log multiplier to the prices in view: it measures with a trial multiplier what share of
// the height the range from low to high takes, then scales by the inverse of that share. It leaves
// the trial value in LogMultiplier, which LogMultiplierChoose then replaces.
void LogMultiplierAuto() {
  YScale = float((PriceAreaBottom - ChartTop) * 0.75 / 1900);
  int32_t hi = 0, lo = 0;
  for (int32_t i = ViewFirstBar; i <= ViewLastBar && i <= LoadedBarCount; ++i) {
    if (i < BarArrayFirst) continue;
    const auto& b = BarArray[i];
    if (b.High > hi) hi = b.High;
    // A low of 0 means no price and must not become the minimum.
    if (b.Low != 0 && (lo == 0 || b.Low < lo)) lo = b.Low;
  }
  // The trial value has to be in place before PriceToY is called, since the log scale reads it.
  // Offset and shift cancel out in the difference of the two rows.
  LogMultiplier = 50;
  const double den = ChartBottom - ChartTop - PanelAreaHeight;
  float r = den != 0 ? float((PriceToY(lo) - PriceToY(hi)) / den) : 0.0f;
  // A range filling half the height (r = 0.5) gives 2 * 41.83, about 83.7. A flat or empty view
  // has r = 0 and keeps the earlier multiplier.
  if (r != 0 && std::isfinite(r)) AshiLogMultiplier = float((1.0 / r) * std::sqrt(1750.0));
}

namespace {
// Year bars share the month setting, and any kind not named here takes the day setting.
float FixedMultiplier() {
  if (CurAshi == AshiType::Week) return TeisuRec.TouhiBairitu[TeisuWeek];
  if (CurAshi == AshiType::Month || CurAshi == AshiType::Year) return TeisuRec.TouhiBairitu[TeisuMonth];
  return TeisuRec.TouhiBairitu[TeisuDay];
}
}  // namespace

// The GraphType bits are tested in the order 1, 2, 4 and the first one set decides; with none of
// them set the multipliers stay as they are.
void LogMultiplierChoose(std::optional<AshiType> prevAshi) {
  if (TeisuRec.GraphType & 1) {
    // An empty prevAshi compares unequal to any bar kind, so it loads the setting; with the same
    // kind as before, the current multiplier is kept.
    if (prevAshi != CurAshi) {
      AshiLogMultiplier = FixedMultiplier();
      LogMultiplier = AshiLogMultiplier;
    }
  } else if (TeisuRec.GraphType & 2) {
    LogMultiplierAuto();
    if (VisibleBarCount == 12) LogMultiplier = AshiLogMultiplier * 0.8f;
    else if (VisibleBarCount == 6) LogMultiplier = AshiLogMultiplier * 0.7f;
    else LogMultiplier = AshiLogMultiplier;
  } else if (TeisuRec.GraphType & 4) {
    AshiLogMultiplier = FixedMultiplier();
    // A setting of 0 would flatten the log scale to one row, so each bar kind has a default.
    if (AshiLogMultiplier == 0) AshiLogMultiplier = CurAshi == AshiType::Day ? 50.0f : CurAshi == AshiType::Week ? 25.0f : 20.0f;
    if (ScreenSplitFlags & 2) LogMultiplier = AshiLogMultiplier * 1.5f;
    else if (ScreenSplitFlags & 4) LogMultiplier = AshiLogMultiplier * 3;
    else LogMultiplier = AshiLogMultiplier;
  }
}

// Picks the data generation that covers a date for day or week bars, then reloads the stock's
// bars. The reload also runs when the generation did not change.
void DataGenerationSelect(int32_t date) {
  int ly, lm, ld, y, m, d;
  DecodeDay(LatestDataDate, ly, lm, ld);
  DecodeDay(date, y, m, d);
  if (CurAshi == AshiType::Day) {
    if (y > ly - 3) {
      HiashiGeneration = -1;
    } else if (m > 6) {
      // The loop writes each candidate straight into HiashiGeneration, so the one in use is kept
      // aside for a failed look.
      const int32_t shown = HiashiGeneration;
      // Tries the date's own two-digit year and the three after it, and the first folder that
      // exists wins: 2005 looks for 05, 06, 07 and 08. If none exists, -1 remains.
      for (int32_t n = y % 100; n <= y % 100 + 3; ++n) {
        HiashiGeneration = n;
        std::string nn = (n >= 1 && n <= 9) ? "0" + std::to_string(n) : std::to_string(n);
        // A generation folder that cannot be looked at is told; the chart
        // stays on the bars it shows.
        const platform::Result<platform::FileLook> look = platform::LookAt(DataFolder + "日足" + nn);
        if (!look) {
          HiashiGeneration = shown;
          platform::ReportStatus(platform::CommandAsker(), look.status());
          return;
        }
        if (look.Value().IsFolder()) break;
        HiashiGeneration = -1;
      }
    }
  } else if (CurAshi == AshiType::Week) {
    // Recent dates take -1; for older ones the first bound above the year wins, so 1985 takes 90.
    // The bounds must stay in rising order.
    if (LatestDataDate - 6650 < date && date <= LatestDataDate) ShuashiGeneration = -1;
    else if (y < 1954) ShuashiGeneration = 54;
    else if (y < 1972) ShuashiGeneration = 72;
    else if (y < 1990) ShuashiGeneration = 90;
    else if (y < 2008) ShuashiGeneration = 8;
  }
  platform::ReportStatus(platform::CommandAsker(),
                         KabukaLoad(CurMeigaraCode, CurMeigaraSlot, LoadedBarCount, LoadedBarCount));
}

// Gives each bar a width in proportion to its volume, laying them from ChartRight to the left.
// With BarWidth 10 and a yearly average of 1000, a volume of 2000 takes 10 * 2000 / 1000 * 1.5 =
// 30 pixels.
void BarXTableBuild() {
  for (int32_t n = 1; n <= 1000; ++n) BarXTable[n] = 0;
  VolumeYearAverage = DekidakaYearAvg();
  int32_t x = ChartRight;
  for (int32_t n = 1001; n >= 1; --n) {
    // Without an average there is nothing to divide by, and the entries for bars 1 to 1001 all
    // become 0.
    if (VolumeYearAverage == 0) {
      x = 0;
    } else {
      // a damaged volume (negative, infinite, not a number) takes no width
      const float v = BarArray[n].Volume;
      x = ChartRound(x - double(BarWidth) * (std::isfinite(v) && v > 0 ? v : 0) / VolumeYearAverage * 1.5);
    }
    BarXTable[n] = x;
  }
  // bar 1001 ends where the table started
  BarXTable[1002] = ChartRight;
  // The entry after the last bar in view is that bar's right end, so it is pinned to the chart's
  // edge; the test keeps the index inside the table.
  if (ViewLastBar + 1 >= 0 && ViewLastBar + 1 <= 1002) BarXTable[ViewLastBar + 1] = ChartRight;
}

// ---- primitives ----------------------------------------------------------------------------

void ChartLineDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ChartCanvas->MoveTo(x1, y1);
  ChartCanvas->LineTo(x2, y2);
}

// Compares the canvas pen with the one noted when the run began.
bool SeriesLine::SamePen() const {
  const platform::Canvas& c = *ChartCanvas;
  return c.PenColor() == colour_ && c.PenWidth() == width_ && c.GetPenStyle() == style_ && c.GetPenMode() == mode_;
}

// Collects points into one polyline for as long as the pen stays the same. The first call only
// sets the starting point.
void SeriesLine::To(int32_t x, int32_t y) {
  if (!started_) {
    Start(x, y);
    return;
  }
  // A changed pen ends the run. The next run begins at the last point (x_, y_), so the line stays
  // joined where its colour or width changes.
  if (!points_.empty() && !SamePen()) Flush();
  if (points_.empty()) {
    // The pen is read at the run's first segment rather than in Start, so a pen set between the
    // two calls counts.
    const platform::Canvas& c = *ChartCanvas;
    colour_ = c.PenColor();
    width_ = c.PenWidth();
    style_ = c.GetPenStyle();
    mode_ = c.GetPenMode();
    points_.push_back({x_, y_});
  }
  points_.push_back({x, y});
  x_ = x;
  y_ = y;
}

// Draws what is pending, then moves to the new point without a line, which leaves a gap in the
// series.
void SeriesLine::Start(int32_t x, int32_t y) {
  Flush();
  started_ = true;
  x_ = x;
  y_ = y;
}

// Draws the collected run. The caller must flush after the last point, or that run stays undrawn
// unless something else flushes it.
void SeriesLine::Flush() {
  if (points_.size() < 2 || !ChartCanvas) {
    points_.clear();
    return;
  }
  platform::Canvas& c = *ChartCanvas;
  // The run's pen, whatever was set since its last point.
  const platform::Color colour = c.PenColor();
  const int width = c.PenWidth();
  const platform::PenStyle style = c.GetPenStyle();
  const platform::PenMode mode = c.GetPenMode();
  const bool same = colour == colour_ && width == width_ && style == style_ && mode == mode_;
  if (!same) {
    c.SetPenColor(colour_);
    c.SetPenWidth(width_);
    c.SetPenStyle(style_);
    c.SetPenMode(mode_);
  }
  // Reverses the drawing direction only; x_ and y_ still hold the last point given, from which the
  // next run goes on.
  if (backward_) std::reverse(points_.begin(), points_.end());
  c.Polyline(points_);
  if (!same) {
    c.SetPenColor(colour);
    c.SetPenWidth(width);
    c.SetPenStyle(style);
    c.SetPenMode(mode);
  }
  // Leaves the canvas position at the end of the drawn line. After the reversal, back() is the
  // run's first point.
  c.MoveTo(backward_ ? points_.back().x : x_, backward_ ? points_.back().y : y_);
  points_.clear();
}

void DotLineDraw(int32_t x1, int32_t x2, int32_t y, platform::Color c, double step) {
  // A step of 0 would divide by zero below, and a negative one would run the dots the wrong way.
  if (step <= 0) return;
  // Both ends can get a dot: 50 to 90 in steps of 8 gives n = 5 and dots at 50, 58, 66, 74, 82 and
  // 90.
  const int32_t n = ChartTrunc((x2 - x1) / step);
  for (int32_t k = 0; k <= n; ++k) ChartCanvas->SetPixel(ChartTrunc(x1 + step * k), y, c);
}

// Repeats a dash of 5 pixels and a dot every 8 pixels, whole periods only: a width of 30 gives
// three and leaves the rest bare. Only the dots take c; the dashes use the canvas pen, which the
// caller sets.
void DashDotLineDraw(int32_t x1, int32_t x2, int32_t y, platform::Color c) {
  const int32_t n = ChartTrunc((x2 - x1) * 0.125);
  for (int32_t k = 0; k <= n - 1; ++k) {
    ChartLineDraw(x1 + 8 * k, y, x1 + 8 * k + 5, y);
    ChartCanvas->SetPixel(x1 + 8 * k + 6, y, c);
  }
}

// Takes the ends in either order and leaves both bare: 10 and 20 give dots at 12, 14, 16 and 18.
void DotColumnDraw(int32_t x, int32_t y1, int32_t y2, platform::Color c) {
  int32_t lo = std::min(y1, y2), hi = std::max(y1, y2);
  for (int32_t y = lo + 2; y < hi; y += 2) ChartCanvas->SetPixel(x, y, c);
}

void DashDotLineVDraw(int32_t x, int32_t yFrom, int32_t yTo, platform::Color c) {
  // Truncation toward zero would give a dash for yFrom just above yTo.
  if (yFrom < yTo) return;
  // Goes upward from yFrom in periods of 7, a dot and then a dash, with the dash in the canvas
  // pen. 100 to 86 gives dots at 100, 93 and 86; the last dash reaches past yTo, up to row 80.
  const int32_t n = ChartTrunc((yFrom - yTo) / 7.0);
  for (int32_t k = 0; k <= n; ++k) {
    const int32_t yk = yFrom - 7 * k;
    ChartCanvas->SetPixel(x, yk, c);
    ChartLineDraw(x, yk - 2, x, yk - 6);
  }
}

void DateAxisLineDraw(int32_t x, int32_t y1, int32_t y2, platform::Color c, int32_t step) {
  if (step <= 0) return;
  const int32_t n = ChartTrunc(double(y1 - y2) / step);
  // Counts from 1, so row y1 gets no dot: 100 up to 90 in steps of 3 gives 97, 94 and 91. With y1
  // above y2 nothing is drawn.
  for (int32_t k = 1; k <= n; ++k) ChartCanvas->SetPixel(x, ChartTrunc(y1 - double(step) * k), c);
}

void ChartTextOut(int32_t x, int32_t y, const std::string& text) {
  // A clear brush lets the letters stand on the chart without a filled box behind them; the
  // caller's style comes back afterwards.
  auto style = ChartCanvas->GetBrushStyle();
  ChartCanvas->SetBrushStyle(platform::BrushStyle::Clear);
  ChartCanvas->TextOut(x, y, text);
  ChartCanvas->SetBrushStyle(style);
}

void ChartTextOnGround(int32_t x, int32_t y, const std::string& text) {
  auto& c = *ChartCanvas;
  // Here the text does cover what lies beneath it, with the screen colour as its ground, so both
  // brush settings are saved and put back.
  const platform::BrushStyle style = c.GetBrushStyle();
  const platform::Color brush = c.BrushColor();
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(TeisuRec.GamenColor);
  c.TextOut(x, y, text);
  c.SetBrushColor(brush);
  c.SetBrushStyle(style);
}

void HungLabelsOnGround(platform::Canvas& c, const std::vector<HungLabel>& labels, int32_t left, int32_t right,
                        int32_t topInset, platform::Color ground) {
  if (labels.empty()) return;
  const platform::Color brush = c.BrushColor(), font = c.FontColor();
  const platform::BrushStyle style = c.GetBrushStyle();
  c.SetBrushColor(ground);
  c.SetBrushStyle(platform::BrushStyle::Solid);
  // All the grounds are filled before any text is written; in a single pass a label's ground could
  // cover the letters of its neighbour.
  for (const HungLabel& l : labels) {
    const int32_t w = c.TextWidth(l.text), h = c.TextHeight(l.text);
    const int32_t margin = std::max(1, h / 6);
    // The side margins stop at left and right, but the box still covers the text itself. With x =
    // 52 and a margin of 2, left = 51 starts the box at 51 and left = 60 starts it at 52.
    c.FillRect({std::min(l.x, std::max(l.x - margin, left)), l.y + topInset,
                std::max(l.x + w, std::min(l.x + w + margin, right)), l.y + h + margin});
  }
  // the letters over their grounds, on no ground of their own
  c.SetBrushStyle(platform::BrushStyle::Clear);
  for (const HungLabel& l : labels) {
    c.SetFontColor(l.colour);
    c.TextOut(l.x, l.y, l.text);
  }
  c.SetFontColor(font);
  c.SetBrushColor(brush);
  c.SetBrushStyle(style);
}

namespace {
// A note waiting to be drawn. It carries the font size and colour of the moment it was asked for,
// since the canvas font may have changed by the time it is drawn.
struct ChartNote {
  int32_t x = 0, y = 0;
  std::string text;
  int size = 0;
  platform::Color colour = 0;
};
std::vector<ChartNote>& ChartNotes() {
  static std::vector<ChartNote> notes;
  return notes;
}
}  // namespace

// While a chart is being drawn the note is queued, so that ChartNotesDraw can put it over what is
// drawn later; outside a drawing it goes out at once.
void ChartNoteOut(int32_t x, int32_t y, const std::string& text) {
  if (!ChartCanvas) return;
  if (ChartDrawing == 0) {
    ChartTextOnGround(x, y, text);
    return;
  }
  ChartNotes().push_back({x, y, text, ChartCanvas->FontSize(), ChartCanvas->FontColor()});
}

// Draws the queued notes in the order they came, so a later one lies over an earlier one where
// they meet.
void ChartNotesDraw() {
  if (ChartCanvas) {
    auto& c = *ChartCanvas;
    const int size = c.FontSize();
    const platform::Color colour = c.FontColor();
    for (const ChartNote& n : ChartNotes()) {
      c.SetFontSize(n.size);
      c.SetFontColor(n.colour);
      ChartTextOnGround(n.x, n.y, n.text);
    }
    c.SetFontSize(size);
    c.SetFontColor(colour);
  }
  // Emptied even without a canvas, so that old notes do not turn up in the next drawing.
  ChartNotes().clear();
}

// Drops the queued notes undrawn.
void ChartNotesForget() { ChartNotes().clear(); }

int32_t ChartFontHeight() { return ChartCanvas->FontHeight(); }

platform::Rect ChartMarginTextBox(int32_t x, int32_t y, const std::string& text, int32_t& fontHeight,
                                  int32_t end) {
  auto& c = *ChartCanvas;
  // 0 tells the caller that the text fits in the current font; any other value is the height to
  // set before drawing.
  fontHeight = 0;
  // two pixels of room before the axis line
  const int32_t room = (end >= 0 ? std::min(end, ChartLeft) : ChartLeft) - 2;
  int32_t w = c.TextWidth(text);
  // Text that starts right of the axis, or fits where it is, keeps its place and font.
  if (x >= ChartLeft || x + w <= room) return {x, y, x + w, y + c.TextHeight(text)};
  const int32_t kept = c.FontHeight();
  int32_t h = kept;
  // smaller, a pixel of height at a time, until the text fits the margin
  while (w > room && std::abs(h) > 6) {
    // Font heights may be negative, so the step goes toward 0 from either side: -12 becomes -11.
    // The loop stops at 6, where the text may still be too wide.
    h += h < 0 ? 1 : -1;
    c.SetFontHeight(h);
    w = c.TextWidth(text);
  }
  // Measured before the font is put back, so that the box has the height of the smaller letters.
  const int32_t th = c.TextHeight(text);
  if (h != kept) {
    fontHeight = h;
    c.SetFontHeight(kept);
  }
  // Moves the text left as far as needed, but not past the canvas edge. With the axis at 50 the
  // room is 48, so text 40 wide asked for at 20 starts at 8.
  const int32_t left = std::max(0, std::min(x, room - w));
  return {left, y, left + w, y + th};
}

// Draws with the place and font height that ChartMarginTextBox works out, and returns the box so
// that the caller knows the area used.
platform::Rect ChartMarginTextOut(int32_t x, int32_t y, const std::string& text, int32_t end) {
  auto& c = *ChartCanvas;
  int32_t h = 0;
  const platform::Rect box = ChartMarginTextBox(x, y, text, h, end);
  const int32_t kept = c.FontHeight();
  if (h != 0) c.SetFontHeight(h);
  ChartTextOut(box.left, y, text);
  if (h != 0) c.SetFontHeight(kept);
  return box;
}

void PriceAreaClip::Begin() {
  // Ends an earlier clip of this object first, so calling Begin twice is allowed.
  End();
  canvas_ = ChartCanvas;
  if (canvas_) canvas_->SetClip({ChartLeft, ChartTop, canvas_->Width(), PriceAreaBottom + 1});
}

void PriceAreaClip::End() {
  // If ChartCanvas has been switched since Begin, the old pointer is only compared and not used,
  // as that canvas may no longer exist.
  if (canvas_ && canvas_ == ChartCanvas) canvas_->ClearClip();
  canvas_ = nullptr;
}

// ---- price scale ---------------------------------------------------------------------------

void ScaleHighLowFind() {
  // Finds the high and low of the bars in view and derives axis base, YScale and ChartOffsetY from
  // them. On the log scale it reads LogMultiplier, which must be chosen before.
  ChartOffsetY = 0;
  ViewHigh = 0;
  ViewLow = 0;
  for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i) {
    if (i < 1 || i > LoadedBarCount) continue;
    const auto& b = BarArray[i];
    // A slot with date 0 holds no bar.
    if (b.Date == 0) continue;
    if (b.High > ViewHigh) ViewHigh = b.High;
    if (b.Low != 0 && (ViewLow == 0 || b.Low < ViewLow)) ViewLow = b.Low;
  }
  if (ViewHigh - ViewLow > 100) {
    // Widens the range to tens: a high of 1234 becomes 1240 and a low of 1017 becomes 1010. A high
    // already on a ten moves to the next one. The sum is made in 64 bits so that it cannot
    // overflow.
    ViewHigh = int32_t(std::min<int64_t>((int64_t(ViewHigh) + 10) / 10 * 10, std::numeric_limits<int32_t>::max()));
    ViewLow = ViewLow >= 20 ? ViewLow / 10 * 10 : 10;
  } else if (ViewHigh != 0 && ViewHigh == ViewLow) {
    // Bars at one price (a single bar of a new listing, a stock that never
    // moved): five yen either side, so that the price stands in the middle
    // of a grid with prices to read instead of on the bottom edge of a scale
    // of a fifth of a pixel per yen.
    ViewLow = std::max(1, ViewLow - 5);
    // A price of 3 gives the range 1 to 8, as the low stops at 1.
    ViewHigh = int32_t(std::min<int64_t>(int64_t(ViewHigh) + 5, std::numeric_limits<int32_t>::max()));
  }
  const int32_t r = ViewHigh - ViewLow;
  PriceAxisBase = ViewLow;
  if (Linear()) {
    ViewRange = r;
    // For a range of 1000 to 1100 in an area from row 20 to 380, YScale is 360 * 0.9 / 100 = 3.24
    // and the offset 10, which puts the low at row 347 and the high at 23. A range of 0, with no
    // bars in view, takes 0.22 instead of dividing.
    YScale = r != 0 ? float((PriceAreaBottom - ChartTop) * 0.9 / r) : 0.22f;
    ChartOffsetY = ChartTrunc(r * 0.1);
    return;
  }
  ViewRange = r;
  // On the log scale YScale depends on the area's height alone; LogMultiplier does the stretching.
  YScale = float((PriceAreaBottom - ChartTop) * 0.75 / 1900);
  const int32_t yH = PriceToYPlain(ViewHigh), yL = PriceToYPlain(ViewLow);
  // Centres the range: in an area from 20 to 380, a high at row 100 and a low at 380 give an
  // offset of 40, which moves them to 60 and 340.
  ChartOffsetY = ChartTrunc(((yH - ChartTop) + (yL - PriceAreaBottom)) * 0.5);
  if (TeisuRec.GraphType & 8) return;
  if (TeisuRec.GraphType & 4) {
    // the low's search starts above every storable price: from 30,000 a
    // stock priced above it never had its low kept in view
    int32_t h2 = 0, l2 = std::numeric_limits<int32_t>::max(), hi2 = 0, li2 = 0;
    // A fixed multiplier can make the range taller than the area, so the newer half of the view
    // decides what is kept visible.
    for (int32_t i = ChartTrunc((ViewFirstBar + ViewLastBar) * 0.5); i <= ViewLastBar; ++i) {
      if (i < 1 || i > BarArrayLast) continue;
      const auto& b = BarArray[i];
      if (b.High > h2) { h2 = b.High; hi2 = i; }
      if (b.Low != 0 && b.Low < l2) { l2 = b.Low; li2 = i; }
    }
    // A high at row -30 lowers the offset by 50 and so lands on row 20.
    if (PriceToY(h2) < 20) ChartOffsetY += PriceToY(h2) - 20;
    // If the low came after the high and lies below row 400, it is placed at row 500. PriceToY
    // already includes the correction above, so this one has the last word.
    if (hi2 < li2 && PriceToY(l2) > 400) ChartOffsetY += PriceToY(l2) - 500;
  }
}

namespace {
// Counts the digits of the magnitude; 0 has one digit.
int32_t DigitCount(int64_t v) {
  if (v < 0) v = -v;
  int32_t n = 1;
  while (v >= 10) { v /= 10; ++n; }
  return n;
}
}  // namespace

int32_t LinearGridStep(int32_t range) {
  // Splits the range into a leading digit and a power of ten, and the digit picks the step: 150
  // gives 25, 340 gives 50 and 800 gives 100. Ranges below 10 come out as 0 or 1, which
  // LinearGridDraw raises to 5.
  const int32_t pr = DigitCount(range) - 1;
  const double p10 = std::pow(10.0, pr);
  const int32_t d = ChartTrunc(range / p10);
  int32_t s;
  if (d < 0) s = d;
  else if (d == 0) s = ChartTrunc(p10 * 0.1);
  else if (d <= 2) s = ChartTrunc(p10 * 0.25);
  else if (d <= 7) s = ChartTrunc(p10 * 0.5);
  else s = ChartTrunc(p10);
  return s;
}

namespace {
// A grid line closer than this to the line drawn before it is left out with
// its label: a view of a few yen would pack the lines pixel by pixel.
constexpr int32_t kGridRowGap = 6;

// The label starts by the digit count of the tick (the font height is negative).
// `lastY` is the row of the grid line drawn before (INT32_MIN for none).
void GridTick(int32_t y, int32_t tickX2, int64_t tick, const std::string& label, int32_t labelShift,
              int32_t& lastY) {
  // Rows too close to the last drawn one are left out whole, line and label.
  if (lastY != std::numeric_limits<int32_t>::min() && std::abs(y - lastY) < kGridRowGap) return;
  lastY = y;
  const int32_t fh = ChartFontHeight();
  ChartCanvas->SetPenColor(platform::clBlack);
  ChartLineDraw(ChartLeft, y, tickX2, y);
  DotLineDraw(ChartLeft, ChartRight, y, TeisuRec.MojiColor, 8);
  const int32_t digits = DigitCount(tick);
  const int32_t top = y - 6, bottom = top + ChartCanvas->TextHeight(label);
  // The line is drawn by now; only the label is dropped when it would overlap one already placed,
  // which in the chart of both legs includes the other leg's.
  for (const auto& [t, b] : ChartLinState.ScaleLabels)
    if (top < b && t < bottom) return;
  ChartLinState.ScaleLabels.emplace_back(top, bottom);
  // the label ends left of its tick and the axis, which would cross its last digits
  const int32_t end = std::min(tickX2, ChartLeft) - 2 - ChartCanvas->TextWidth(label);
  const int32_t x = std::max(0, std::min(ChartTrunc(ChartLeft + (digits + 1) * fh * 0.5) + labelShift, end));
  ChartLinState.ScaleLabelRight = std::max(ChartLinState.ScaleLabelRight, x + ChartCanvas->TextWidth(label));
  ChartTextOut(x, top, label);
}

void LinearGridDraw() {
  // 10^pl x (low / 10^pl) with pl = digits of the low - 2 is the low itself
  int64_t base = ViewLow;
  int32_t s = LinearGridStep(ViewRange);
  // From here on ViewRange holds the grid step and no longer the price range.
  ViewRange = s;
  // Also keeps the division below from a step of 0 and lets the loop advance.
  if (s < 10) s = 5;
  // Starts on a multiple of the step: 1017 with a step of 25 starts at 1000.
  base = base / s * s;
  int32_t lastY = std::numeric_limits<int32_t>::min();
  for (int64_t k = 0;; ++k) {
    const int64_t tick = base + k * s;
    if (tick > ViewHigh * 1.25) break;
    if (tick < ViewLow * 0.9) continue;
    const int32_t y = PriceToY(int32_t(tick));
    if (y >= ChartTop && y <= PriceAreaBottom)
      GridTick(y, ChartTrunc(ChartLeft * 0.9), tick, AddComma(std::to_string(tick)), 0, lastY);
  }
}

// Formats a price label and sets how far to move it right. Shorter labels are padded with spaces
// in front so that they line up.
std::string LogLabel(int32_t tick, int32_t& shift) {
  shift = 0;
  char buf[64];
  if (CurrencyMode == 0) {
    if (const int32_t code = ChartShownCode(); code == 1003 || code == 1005 || code == 1008) {
      std::string t = AddComma(std::to_string(ChartRound(tick * 0.01)));
      while (t.size() < 5) t = " " + t;
      return t;
    }
    // Large prices are shown in thousands: 250000 reads 250千.
    if (tick >= 100000) {
      shift = 6;
      return AddComma(std::to_string(ChartTrunc(tick * 0.001))) + "千";
    }
    return AddComma(std::to_string(tick));
  }
  if (tick >= 10000) {
    std::string t = AddComma(std::to_string(ChartRound(tick * 0.01)));
    while (t.size() < 7) t = " " + t;
    return t;
  }
  // In the other currency modes the price is in hundredths: 1234 reads 12.34.
  std::snprintf(buf, sizeof buf, "%.2f", tick * 0.01);
  std::string t = buf;
  while (t.size() < (tick >= 100 ? 7u : 5u)) t = " " + t;
  return t;
}
}  // namespace

int32_t LogGridStartStep(int32_t range, int32_t low) {
  static const int32_t bounds[] = {10, 50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000, 50000,
                                   100000, 200000, 500000, 1000000, 2000000, 5000000, 10000000};
  static const int32_t steps[] = {1, 5, 10, 25, 50, 100, 250, 500, 1000, 2500, 5000,
                                  10000, 20000, 50000, 100000, 200000, 500000, 1000000};
  // The first bound above the range gives the step, so a range of 300 takes 50.
  int32_t s = 10000000;
  for (size_t k = 0; k < sizeof bounds / sizeof bounds[0]; ++k)
    if (range < bounds[k]) { s = steps[k]; break; }
  // A step larger than the low would be too coarse there, so the low picks it instead: range 300
  // with low 30 goes from 50 to 25.
  if (s > low) {
    static const int32_t lb[] = {10, 20, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000,
                                 20000, 25000, 50000};
    static const int32_t ls[] = {5, 10, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000,
                                 10000, 20000, 25000};
    s = 50000;
    for (size_t k = 0; k < sizeof lb / sizeof lb[0]; ++k)
      if (low < lb[k]) { s = ls[k]; break; }
  }
  return s;
}

namespace {
// The round step after `s` (1, 2, 5, 10, 25, 50, 100, 250, 500, 1000, ...).
int64_t NextRoundStep(int64_t s) {
  // From 10 up the middle step is 25, 250 and so on instead of 20, so 10 is followed by 25 and
  // 2000 by 2500.
  for (int64_t p = 1;; p *= 10) {
    for (int64_t k : {1, 2, 5}) {
      const int64_t step = p >= 10 && k == 2 ? p * 25 / 10 : p * k;
      if (step > s) return step;
    }
    if (p > std::numeric_limits<int64_t>::max() / 100) return s * 2;
  }
}

// Climbs from below the low to the top of the price area. Equal price steps draw closer together
// on a log scale, so the step grows on the way: n counts the rows, and m holds the count at which
// the step last changed.
void LogGridDraw() {
  const int32_t L = ViewLow;
  int64_t s = LogGridStartStep(ViewHigh - ViewLow, L);
  // Rows closer than a label's height (a scale of a fixed multiplier over a
  // narrow range, such as one bar's) would leave rows and labels out here
  // and there, so that the labels read at uneven steps: the step starts as
  // the first round one whose rows stand that far apart at the low, and
  // where the rows draw closer it grows to the next round one, on a multiple
  // of it.
  const int32_t rowGap = std::max(kGridRowGap, ChartCanvas->TextHeight("0"));
  while (L > 0 && s < L && PriceToY(L) - PriceToY(int32_t(std::min<int64_t>(L + s, INT32_MAX))) < rowGap)
    s = NextRoundStep(s);
  // Starts below the low on a multiple of the step, and the loop adds the step before it draws:
  // low 1010 with step 50 starts at 950, so the first row tried is 1000.
  int64_t tick = (L - s) - ((L - s) % s);
  int32_t n = 0, m = 0;
  bool havePrev = false;
  int32_t prevY = 0;
  int32_t lastY = std::numeric_limits<int32_t>::min();
  int64_t lastTick = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    if (s == 5 || s == 25 || s == 50) {
      // The step doubles only on a multiple of the doubled one, which keeps later ticks round. Two
      // counts are tried because every second tick is such a multiple.
      if ((n == m + 3 || n == m + 4) && tick % (2 * s) == 0) { s *= 2; m = n; }
    } else if (s == 100 || s == 250 || s == 500) {
      const int32_t a = m > 6 ? 3 : 6;
      if ((n == m + a || n == m + a + 1) && tick % (2 * s) == 0) { s *= 2; m = n; }
    } else if (s == 1 || s == 2 || s == 10) {
      if (n == m + 5) { s = s == 1 ? 2 : s == 2 ? 5 : 25; m = n; }
    } else if (s == 2500 || s == 5000 || s == 25000) {
      if ((n == m + 4 || n == m + 5) && tick % (2 * s) == 0) { s *= 2; m = n; }
    } else if (s == 1000 || s == 10000) {
      if ((m == 0 && n == 10) || (m > 0 && n == m + 6)) { s *= 2; m = n; }
    } else if (s == 2000 || s == 20000) {
      if (n >= m + 3 && n <= m + 6 && tick % (5 * s) == 0) { s = s == 2000 ? 2500 : 25000; m = n; }
    }
    tick += s;
    // Checked before the tick is narrowed to 32 bits.
    if (tick > std::numeric_limits<int32_t>::max()) break;
    const int32_t y = PriceToY(int32_t(tick));
    // A tick on the same row as the one before is counted but not drawn.
    if (havePrev && y == prevY) {
      ++n;
      continue;
    }
    havePrev = true;
    prevY = y;
    if (y >= ChartTop && y <= PriceAreaBottom) {
      if (lastY != std::numeric_limits<int32_t>::min() && std::abs(y - lastY) < rowGap) {
        s = NextRoundStep(s);
        // Goes back to the last drawn tick, rounded down to the larger step: after 1000, a tick of
        // 1050 that is too close raises the step from 50 to 100, and the next try is 1100.
        tick = lastTick - lastTick % s;
        m = n;
        continue;
      }
      lastTick = tick;
      int32_t shift = 0;
      std::string label = LogLabel(int32_t(tick), shift);
      // a tick as long as the linear grid's: the label left of it keeps its digits clear
      GridTick(y, ChartTrunc(ChartLeft * 0.9), tick, label, shift, lastY);
      ++n;
      continue;
    }
    // Ticks below the area are passed over uncounted; the first one above it ends the loop, since
    // later ticks lie higher still.
    if (y > PriceAreaBottom) continue;
    break;
  }
}
}  // namespace

void PriceScaleDraw() {
  auto& c = *ChartCanvas;
  // Both legs share one price area, each with its own scale: leg B's labels
  // (drawn over leg A's chart) keep off leg A's, and each leg's labels take
  // its colour so that a price is read on its leg's scale.
  const bool overOtherLeg = ChartKind == ChartKindType::SayaChartAB && ChartClearOnDraw == 0;
  if (!overOtherLeg) {
    ChartLinState.ScaleLabels.clear();
    ChartLinState.ScaleLabelRight = 0;
  }
  c.SetFontSize(9);
  platform::Color labelColour = TeisuRec.MojiColor;
  // The call leaves the colour alone when it returns false, so the text colour set above remains
  // the default.
  if (ChartKind == ChartKindType::SayaChartAB) SayaLegPaneColour(labelColour);
  c.SetFontColor(labelColour);
  RunFlag = 1;
  c.SetPenColor(platform::clBlack);
  ChartLineDraw(ChartLeft, ChartTop, ChartLeft, ChartBottom);
  ChartLineDraw(ChartLeft, ChartBottom, ChartRight, ChartBottom);
  ChartLineDraw(ChartLeft, PriceAreaBottom, ChartRight, PriceAreaBottom);
  // Without visible bars the width is 0, a value ChartXToBar tests for.
  BarWidth = VisibleBarCount != 0 ? float(ChartRight - ChartLeft) / float(VisibleBarCount) : 0.0f;
  ScaleHighLowFind();
  if (ScreenSplitFlags & 1) {
    // Both parts of a split screen are drawn through the same globals, so each part's scale is
    // copied here, after ScaleHighLowFind has set it. Views of 6 or 12 bars go to the small set,
    // which also notes its bar count.
    ChartScaleSet& s = (VisibleBarCount == 6 || VisibleBarCount == 12) ? SplitScaleSmall : SplitScaleMain;
    s.YScale = YScale;
    s.ChartOffsetY = ChartOffsetY;
    s.ChartShiftY = ChartShiftY;
    s.PriceAxisBase = PriceAxisBase;
    s.ViewHigh = ViewHigh;
    s.LogMultiplier = LogMultiplier;
    s.BarWidth = BarWidth;
    s.PriceAreaBottom = PriceAreaBottom;
    if (&s == &SplitScaleSmall) s.VisibleBarCount = VisibleBarCount;
  }
  float volMax = 0;
  for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i) {
    if (i < 1 || i > LoadedBarCount) continue;
    if (BarArray[i].Date != 0 && BarArray[i].Volume > volMax) volMax = BarArray[i].Volume;
  }
  const int32_t shares = MeigaraData.HakkoKabusu;
  const int32_t lx = ChartTrunc(ChartLeft * 0.15), ly = PriceAreaBottom - PriceAreaMargin;
  if ((TeisuRec.VolDispFlags & 4) && shares != 0) {
    if (TeisuRec.VolDispFlags & 1) ChartMarginTextOut(lx, ly, "発行株数比");
    double k = CurAshi == AshiType::Week ? 0.004 : CurAshi == AshiType::Month ? 0.001 : CurAshi == AshiType::Year ? 1.0 / 12000 : 0.02;
    // Measures volume against the issued shares, with a factor for each bar kind.
    VolumeScale = float(PriceAreaMargin / double(shares) * k);
  } else if (!(TeisuRec.VolDispFlags & 4) && volMax != 0) {
    if (TeisuRec.VolDispFlags & 1) ChartMarginTextOut(lx, ly, "最大出来高比");
    // The largest volume in view rises PriceAreaMargin pixels, which is 15 percent of the price
    // area's height.
    VolumeScale = float(PriceAreaMargin / double(volMax));
  } else if (volMax != 0) {
    // Reached when issued shares are asked for but their number is 0: the largest volume serves
    // instead, without a caption. With no volume either, VolumeScale keeps its earlier value.
    VolumeScale = float(PriceAreaMargin / double(volMax));
  }
  if (Linear()) LinearGridDraw();
  else LogGridDraw();
}

// The volume bars stand on the price area's bottom when the panels have their own room, the same
// flag that ChartLayoutCalc tests, and otherwise on the chart's bottom.
int32_t VolumeToY(float v) {
  const int32_t base = (TeisuRec.ZenGamenFlags & 1) ? PriceAreaBottom : ChartBottom;
  return ChartTrunc(base - double(v) * VolumeScale);
}
