/*
 * Handles the mouse on the chart: it turns pixels into dates and prices, draws the crosshair,
 * prints the values under the pointer, and runs period measuring and free-line editing. A press
 * stores the press point and sets up a drag, moves redraw a rubber line from that shared state,
 * and the release writes the line to the table and saves it. Crosshair and rubber lines are
 * painted by inverting, so erasing means repeating the very same strokes. Tool flag 16 selects
 * measuring and flag 4 line editing, and 16 is tested first. The coordinate functions use the
 * scale currently in the globals, which a split screen switches on each move.
 */
#include "chart/ChartPointer.h"
#include "platform/Asker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/ChartCal.h"
#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKeyBase.h"
#include "chart/ChartLin.h"
#include "chart/ChartFreeLine.h"
#include "chart/ChartPlan.h"
#include "chart/ChartSubject.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"
#include "store/FreeLineIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {
// An index outside the loaded bars gives 0, the same as a bar without a date.
int32_t BarDate(int32_t i) { return i >= 1 && i <= BarArrayLast ? BarArray[i].Date : 0; }
bool Linear() { return (TeisuRec.GraphType & 1) != 0; }
std::string Fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}
std::string F52(double v) { return Fmt("%5.2f", v); }
// x of the read-out line.
int32_t ReadOutX() { return ChartTrunc(ChartWindowWidth() * 0.8 * 0.7); }
int32_t FreeLineCode() { return ChartStockCode(); }
}  // namespace

// ---- coordinates ---------------------------------------------------------------------------

int32_t ChartXToDate(int32_t x) {
  // Inside the loaded bars the date is looked up; outside, it is counted on from the nearest end
  // in units of the bar kind. Year bars, or no dated bar at all, give 0.
  if (CurAshi == AshiType::Year) return 0;
  int32_t first = 0, last = 0;
  // Slot 1001 is left out, so a pointer on it is counted on from the last dated bar like one
  // further right.
  for (int32_t i = 1; i <= 1000; ++i) {
    if (BarArray[i].Date == 0) continue;
    if (first == 0) first = i;
    last = i;
  }
  if (first == 0) return 0;
  const int32_t b = ChartXToBar(x);
  if (b >= first && b <= last) return BarArray[b].Date;
  int y = 0, m = 0, d = 0;
  if (b > last) {
    const int32_t dl = BarArray[last].Date, k = b - last - 1;
    // trading days, as the bar index of a date counts them, so that an end
    // point drawn right of the bars comes back to the same bar
    if (CurAshi == AshiType::Day) return AddTradingDays(dl, b - last);
    if (CurAshi == AshiType::Week) return WeekLastTradingDay(dl + 7 * (b - last));
    DecodeDay(dl, y, m, d);
    // Month steps with a carry into the year: three bars right of a November bar, k is 2 and m
    // becomes 14, which is February of the next year.
    y += k / 12;
    m += k % 12 + 1;
    if (m > 12) {
      m -= 12;
      ++y;
    }
  } else {
    const int32_t df = BarArray[first].Date, k = first - b - 1;
    if (CurAshi == AshiType::Day) return AddTradingDays(df, b - first);
    if (CurAshi == AshiType::Week) return WeekLastTradingDay(df + 7 * (b - first));
    DecodeDay(df, y, m, d);
    // The mirror case: three bars left of a February bar, m becomes -1, which is November of the
    // year before.
    y -= k / 12;
    m -= k % 12 + 1;
    if (m < 1) {
      m += 12;
      --y;
    }
  }
  // A month bar is dated by its last trading day, so the first of the month serves only to name
  // the month. A failed encoding is passed on as 0.
  const int32_t day1 = EncodeDay(y, m, 1);
  return day1 == 0 ? 0 : MonthLastTradingDay(day1);
}

float YToPriceFloat(int32_t y) {
  // No scale has been set yet, and the division below needs one.
  if (YScale == 0) return 0;
  double v;
  if (Linear()) {
    // The vertical offset is taken off in price units here but in pixels in the logarithmic case,
    // so the two formulas cannot be merged. With a bottom of 400, a scale of 0.5, an axis base of
    // 1000 and no offset or shift, y 300 gives 100 / 0.5 + 1000 = 1200.
    v = (PriceAreaBottom - y - ChartShiftY) / double(YScale) + PriceAxisBase - ChartOffsetY;
  } else {
    // The logarithm needs a positive base, so an axis starting at 0 or below counts from 10.
    const int32_t base = PriceAxisBase > 0 ? PriceAxisBase : 10;
    v = LogScaleInverse(float((PriceAreaBottom - y - ChartOffsetY - ChartShiftY) / double(YScale) + LogScale(base)));
  }
  // The inverse logarithm can overflow far off the axis; callers then get 0 instead of infinity.
  return std::isfinite(v) ? float(v) : 0.0f;
}

// k is a fraction of the price at y: with 1000 there, 0.1 gives the y of 1100 and -0.1 that of
// 900.
int32_t PriceStepToY(int32_t y, double k) { return PriceToYFloat(float(YToPriceFloat(y) * (k + 1))); }

// ---- crosshair ------------------------------------------------------------------------------

std::vector<ChartSegment> CrosshairFigureAt(int32_t x, int32_t y) {
  std::vector<ChartSegment> f;
  f.push_back({x, ClientBottom, x, 0});
  // Lies on top of the full-height line, so the second inversion cancels the first and leaves a
  // gap around the pointer.
  f.push_back({x, y + 20, x, y - 10});
  // The side arms stay away while the price label of a press is showing beside the pointer.
  if (PointerLabelShown == 0) {
    f.push_back({x - 50, y, x - 10, y});
    f.push_back({x + 10, y, x + 50, y});
  }
  const int32_t h = ChartClientHeight();
  auto tick = [&](double k, int32_t from, int32_t to) {
    const int32_t ty = PriceStepToY(y, k);
    // ticks far off the canvas draw nothing
    if (ty >= -1 && ty <= h + 1) f.push_back({from, ty, to, ty});
  };
  // The side tells the steps apart: 1.5, 3 and 5 percent point left, the tens point right, and 50
  // percent and the multiples cross the line.
  for (double k : {0.015, 0.03, 0.05, -0.015, -0.03, -0.05}) tick(k, x - 15, x);
  for (double k : {0.1, 0.2, 0.3, 0.4, -0.1, -0.2, -0.3, -0.4, -0.6, -0.7, -0.8, -0.9}) tick(k, x, x + 10);
  for (double k : {0.5, 1.0, 2.0, 3.0, -0.5}) tick(k, x - 15, x + 15);
  if (TeisuRec.ChartToolFlags & 32) {
    f.push_back({ChartLeft, y, x - 50, y});
    f.push_back({x + 50, y, ChartRight, y});
    // Marks at fixed bar distances on both sides; with bars 5 pixels wide, 26 bars lie 130 pixels
    // away.
    for (int n : {9, 17, 26, 33, 42, 65, 76, 129, 172}) {
      const int32_t dx = ChartTrunc(double(BarWidth) * n);
      f.push_back({x + dx, y - 10, x + dx, y + 10});
      f.push_back({x - dx, y - 10, x - dx, y + 10});
    }
  }
  // The figure stays on the chart area: right of it stand the panel's rows,
  // which the arms and ticks struck, and which the plan panel repaints while
  // the pointer moves, so that erasing the figure there left marks behind.
  const int32_t right = ChartRightSaved > ChartLeftSaved ? ChartRightSaved : ChartRight;
  if (right <= 0) return f;  // no chart laid out yet
  std::vector<ChartSegment> kept;
  for (ChartSegment s : f) {
    // A vertical stroke is kept or dropped whole, while a horizontal one is cut at the edge and
    // dropped when nothing of it remains.
    if (s.x1 == s.x2) {
      if (s.x1 <= right) kept.push_back(s);
      continue;
    }
    if (s.y1 != s.y2) continue;
    s.x1 = std::min(s.x1, right);
    s.x2 = std::min(s.x2, right);
    if (s.x1 != s.x2) kept.push_back(s);
  }
  return kept;
}

namespace {
void Invert(const std::vector<ChartSegment>& figure) {
  auto& c = *ChartCanvas;
  // The caller's mode and width are put back at the end, since the canvas is shared with the other
  // drawing code.
  const auto mode = c.GetPenMode();
  const int width = c.PenWidth();
  // This mode ignores the pen colour and flips what is there, so a second run over the same
  // strokes restores the picture.
  c.SetPenMode(platform::PenMode::Not);
  c.SetPenWidth(1);
  for (const auto& s : figure) ChartLineDraw(s.x1, s.y1, s.x2, s.y2);
  c.SetPenWidth(width);
  c.SetPenMode(mode);
}
}  // namespace

void CrosshairErase() {
  // Uses the stored strokes instead of working them out again, because the scale or the label
  // state may have changed since they were drawn. Without the drawn flag, an erase with nothing on
  // screen would paint a crosshair.
  if (ChartCanvas && CrosshairDrawn == 1) Invert(ChartPointerState.CrosshairFigure);
  CrosshairDrawn = 0;
  ChartPointerState.CrosshairFigure.clear();
  if (ChartPointerState.SpreadCrosshairX >= 0) callsite::SayaCrosshairLine(ChartPointerState.SpreadCrosshairX, ChartBottom);
  // -1 means that no line is out on the spread side.
  ChartPointerState.SpreadCrosshairX = -1;
}

void CrosshairDraw(int32_t x, int32_t y) {
  if (!ChartCanvas) return;
  // The old figure has to go first, while its strokes are still stored.
  CrosshairErase();
  ChartPointerState.CrosshairFigure = CrosshairFigureAt(x, y);
  Invert(ChartPointerState.CrosshairFigure);
  CrosshairPos = {x, y};
  CrosshairDrawn = 1;
  callsite::SayaCrosshairLine(x, ChartBottom);
  ChartPointerState.SpreadCrosshairX = x;
  ChartCanvas->SetPenMode(platform::PenMode::Copy);
}

// ---- read-out ---------------------------------------------------------------------------------

namespace {
std::string PriceRow(int32_t bar) {
  const auto& b = BarArray[bar];
  std::string s = std::to_string(bar) + "  " + DateToYmd(b.Date) + "  " + FormatNum2(b.Open, 5) + "  " +
                  FormatNum2(b.High, 5) + "  " + FormatNum2(b.Low, 5) + "  " + FormatNum2(b.Close, 5) + "  V:" +
                  AddComma(Trim(Fmt("%5.0f", b.Volume)));
  if (VolumeMarkAverage != 0) {
    // The average counts in thousands: a volume of 3,000,000 against an average of 1500 prints
    // 2.00.
    s += "  基準比" + Trim(Fmt("%2.2f", b.Volume / (double(VolumeMarkAverage) * 1000)));
    // The day's range as a percentage of the high: 1000 and 950 print 5.0. A high of 0 would
    // divide by zero.
    if (b.High != 0) s += ", " + Trim(Fmt("%2.1f", double(b.High - b.Low) / b.High * 100)) + "% ";
  }
  return s + Spaces(47);
}

std::string AverageRow(int32_t bar) {
  static const char* const kLabels[6] = {"極短", "短", "中", "長", "超", "極長"};
  const auto& a = AverageTable[bar];
  const float v[6] = {a.Average1, a.Average2, a.Average3, a.Average4, a.Average5, a.Average6};
  std::string s = DateToYmd(BarArray[bar].Date) + "  QVZ:  ";
  for (int k = 0; k < 6; ++k) {
    // An average of 0 counts as absent and is left out together with its label.
    if (v[k] == 0) continue;
    s += std::string(kLabels[k]) + Fmt("%5.1f", v[k]) + (k == 4 ? "," + Spaces(14) : ", ");
  }
  return s;
}

bool InPane(int32_t panel, int32_t y, bool reachesBelow = false) {
  const int32_t b = PanelBottom[panel], h = PanelHeight[panel];
  // Both edges are exclusive. With a bottom of 500 and a height of 60, y 441 to 499 match; a pane
  // that also reaches below its baseline matches up to 559.
  return b - h < y && y < (reachesBelow ? b + h : b);
}

std::string PaneRow(int32_t bar, int32_t y) {
  const auto& t = IndicatorTable[bar];
  const auto& r = RciTable[bar];
  const auto& m = MacdTable[bar];
  const auto& av = AverageTable[bar];
  std::string s = DateToYmd(BarArray[bar].Date) + "  ";
  // One switch for the values of several panes further down; when it is off, they show the date
  // only.
  const bool misc1 = LineFlagsMisc & 1;
  // Each test asks for the pane's display flag before its position, so a hidden pane cannot claim
  // the pointer. A pointer in none of the panes gets just the date.
  if ((PanelFlagsA & 0x80) && InPane(SeiryokuPanel, y))
    return s + "勢力線: 短:" + Fmt("%5.0f", t.SeiryokuLineShort) + ", 長:" + Fmt("%5.0f", t.SeiryokuLineLong);
  if ((PanelFlagsB & 1) && InPane(RciPanel, y)) {
    s += "RCI:  ";
    if (RciLineFlags & 1) s += "短:" + F52(r.RciLineShort) + ", ";
    if (RciLineFlags & 2) s += "中: " + F52(r.RciLineMiddle) + ", ";
    if (RciLineFlags & 4) s += "長:" + F52(r.RciLineLong) + ", ";
    if (RciLineFlags & 8) s += "超:" + F52(r.RciLineSuper) + ",";
    return s;
  }
  if ((PanelFlagsB & 2) && InPane(StcasPanel, y)) {
    s += "ストキャス:  ";
    if (StochLineFlags & 1) s += "短:" + F52(t.StcasShortFast) + "/" + F52(t.StcasShortSlow) + ", ";
    if (StochLineFlags & 8) s += "長:" + F52(t.StcasLongFast) + "/" + F52(t.StcasLongSlow) + ", ";
    return s;
  }
  // Deviations run above and below zero, so the area under the baseline counts as well.
  if ((PanelFlagsB & 4) && InPane(KairiPanel, y, true)) {
    s += "乖離率:  ";
    if (DeviationLineFlags & 2) s += "短:" + FormatNum1R(av.Deviation2, 2) + ", ";
    if (DeviationLineFlags & 4) s += "中:" + FormatNum1R(av.Deviation3, 2) + ", ";
    if (DeviationLineFlags & 8) s += "長:" + FormatNum1R(av.Deviation4, 2) + ", ";
    if (DeviationLineFlags & 16) s += "超長:" + FormatNum1R(av.Deviation5, 2) + ", ";
    return s;
  }
  if ((PanelFlagsB & 8) && InPane(EnergyPanel, y, true)) {
    s += "出来高加重平均レシオ:  ";
    if (LineFlagsMisc & 4) s += "短:" + F52(t.EnergyRatioShort) + ", ";
    if (LineFlagsMisc & 8) s += "長:" + F52(t.EnergyRatioLong) + ",";
    return s;
  }
  if ((PanelFlagsB & 0x10) && InPane(RsiPanel, y)) {
    if (LineFlagsMisc & 2) s += "RSI:  " + F52(t.Rsi);
    return s;
  }
  if ((PanelFlagsB & 0x80) && InPane(RsiBollingerPanel, y))
    s += "RSIﾎﾞﾘﾝｼﾞｬｰ　%b:" + F52(t.RsiPercentB) + ",  2.1σ:" + F52(t.RsiBandUpper) + ", ,  -2.1σ:" +
         F52(t.RsiBandLower);
  if ((PanelFlagsB & 0x40) && InPane(MfiPanel, y)) {
    const int32_t b = PanelBottom[MfiPanel], h = PanelHeight[MfiPanel];
    // The pane holds two pairs of curves. With a bottom of 500 and a height of 80, a y above 460
    // on the screen reads %b and MFI, the rest band width and AD%.
    if (y < b - ChartTrunc(h * 0.5)) return s + "%b:  " + F52(t.BollPercentB) + ", MFI:" + F52(t.Mfi) + ", ";
    return s + "バンド幅:  " + F52(t.BollBandWidth) + ", AD%:" + F52(t.AdPercent) + ", ";
  }
  if ((PanelFlagsB & 0x20) && InPane(VrPanel, y)) return misc1 ? s + "VR:  " + F52(t.Vr) + "," : s;
  if ((PanelFlagsA & 1) && InPane(ElderPanel, y)) {
    if (!misc1) return s;
    const auto& bb = BarArray[bar];
    // Bull power is the high less the average, bear power the low less the same average.
    return s + "ﾌﾞﾙﾊﾟﾜｰ:  " + F52(bb.High - t.ExtraAverage) + " ベアパワ:" + F52(bb.Low - t.ExtraAverage);
  }
  if ((PanelFlagsA & 0x40) && InPane(MomentumPanel, y))
    return misc1 ? s + "ﾓﾒﾝﾀﾑ:  " + F52(t.Momentum) + ", ﾓﾒﾝﾀﾑEMA:" + F52(t.MomentumAverage) : s;
  if ((PanelFlagsA & 0x20) && InPane(RocPanel, y))
    return misc1 ? s + "ROC:  " + F52(t.Roc) + ", ROCEMA:" + F52(t.RocAverage) : s;
  if ((PanelFlagsA & 0x10) && InPane(SRocPanel, y)) return misc1 ? s + "S-ROC:  " + F52(t.SRoc) + "," : s;
  if ((PanelFlagsA & 8) && InPane(MacdPanel, y))
    return misc1 ? s + "MACD:  " + F52(m.MacdValue) + ", シグナル:" + F52(m.MacdSignalLine) + "," : s;
  if ((PanelFlagsA & 4) && InPane(MacdHistPanel, y)) return misc1 ? s + "MACDﾋｽﾄｸﾞﾗﾑ:  " + F52(m.MacdHistogram) + "," : s;
  if ((PanelFlagsA & 2) && InPane(DmiPanel, y) && misc1)
    return s + "ＤＭＩ： +DI:" + F52(t.DiPlus) + ", -DI:" + F52(t.DiMinus) + ", ADX:" + F52(t.Adx) + ", ADXR:" +
           F52(t.Adxr) + ",";
  return s;
}
}  // namespace

std::string ChartReadOut(int32_t bar, int32_t y) {
  if (bar < 1 || bar > 1001) return "";
  // The lowest tenth of the price area reads out the averages: with its bottom at 400, y below 360
  // gives the price row, 361 to 399 the averages, and 400 onward the panes.
  const int32_t band = ChartTrunc(PriceAreaBottom * 0.9);
  if (y < band) {
    if (BarArray[bar].Date == 0) return "";
    // today's quote only when it is the next trading day's
    if (bar == 1001 && BarArray[1001].Date != NextTradingDay(BarArray[1000].Date)) return "";
    return PriceRow(bar);
  }
  if (y > band && y < PriceAreaBottom) return AverageRow(bar);
  return PaneRow(bar, y);
}

// ---- mouse move ---------------------------------------------------------------------------------

namespace {
void ScaleSetApply(const ChartScaleSet& s) {
  // Overwrites the globals behind the pixel conversions, so it has to run before a bar or price is
  // read from the pointer. The bar count is not among them; the caller derives the first bar
  // itself.
  YScale = s.YScale;
  ChartOffsetY = s.ChartOffsetY;
  ChartShiftY = s.ChartShiftY;
  PriceAxisBase = s.PriceAxisBase;
  ViewHigh = s.ViewHigh;
  LogMultiplier = s.LogMultiplier;
  BarWidth = s.BarWidth;
  PriceAreaBottom = s.PriceAreaBottom;
}

// A rubber line drawn inverting: drawn again in the same colour it is gone.
void RubberLine(platform::Point a, platform::Point b, platform::Color colour, int width) {
  auto& c = *ChartCanvas;
  const int keepWidth = c.PenWidth();
  // Erasing works only with the same ends, colour and width as the first stroke; a difference
  // leaves traces.
  c.SetPenMode(platform::PenMode::NotXor);
  c.SetPenColor(colour);
  c.SetPenWidth(width);
  ChartLineDraw(a.x, a.y, b.x, b.y);
  c.SetPenWidth(keepWidth);
  c.SetPenMode(platform::PenMode::Copy);
}

// Slot 0 is the scratch line for one being newly drawn; a picked line has its own slot from 1 up.
// The clamp keeps a stale selection inside the table.
const FreeLineRecordType& EditedLine() { return FreeLineTable[std::clamp(FreeLineSelected, 0, FreeLineMax)]; }
int LineWidth(const FreeLineRecordType& l) { return l.Width > 0 ? l.Width : 1; }

void FreeLineRubber(int32_t x, int32_t y) {
  const auto& l = EditedLine();
  // Erases the previous rubber line before the ends change. An end at 0,0 means that none is out.
  if (!(DragEnd.x == 0 && DragEnd.y == 0)) RubberLine(DragAnchor, DragEnd, l.Color, LineWidth(l));
  if (FreeLineDragKind == 0) {
    DragEnd = {x, y};
  } else {
    // Moving a whole line shifts both ends so that its middle lands on the pointer. Ends 100,100
    // and 200,140 have the middle 150,120; a pointer at 160,110 moves them to 110,90 and 210,130.
    const int32_t mx = ChartTrunc((DragAnchor.x + DragEnd.x) * 0.5), my = ChartTrunc((DragAnchor.y + DragEnd.y) * 0.5);
    const int32_t dx = x - mx, dy = y - my;
    DragAnchor = {DragAnchor.x + dx, DragAnchor.y + dy};
    DragEnd = {DragEnd.x + dx, DragEnd.y + dy};
  }
  RubberLine(DragAnchor, DragEnd, l.Color, LineWidth(l));
}

bool PlanPresent() {
  // The what-if marker counts only on the chart of its own stock, while the dates in the stock
  // data count as they are.
  return (SikakeMark.ShikakeDay != 0 && SikakeMarkOfShownStock()) || MeigaraData.ShinanDate != 0 || MeigaraData.Shikake1Date != 0 ||
         MeigaraData.Shikake2Date != 0;
}
}  // namespace

void ChartMouseMove(uint8_t, int32_t x, int32_t y) {
  if (ChartPaintReady != 1 || !ChartCanvas) return;
  ChartDrawDone = 0;
  if (PrintInProgress == 1 || FreeLineEditBusy == 1) return;
  // The split below narrows one edge, so both are restored on each move before the half is chosen
  // again.
  ChartLeft = ChartLeftSaved;
  ChartRight = ChartRightSaved;
  if (ScreenSplitFlags & 1) {
    // The half under the pointer decides scale and first bar, and this must be settled before the
    // crosshair and the bar lookup. With last bar 1000 and 60 bars visible, the first is 941.
    if (x >= SplitChartLeft) {
      ScaleSetApply(SplitScaleSmall);
      ChartLeft = SplitChartLeft;
      ViewFirstBar = ViewLastBar - SplitScaleSmall.VisibleBarCount + 1;
    } else {
      ScaleSetApply(SplitScaleMain);
      ChartRight = SplitChartLeft;
      ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
    }
  }
  // The press label lapses once the pointer has moved up or down by more than a text line, and the
  // crosshair gets its side arms back.
  if (PointerLabelShown == 1 && std::abs(y - PointerLabelY) > std::abs(ChartCanvas->FontHeight()))
    PointerLabelShown = 0;
  CrosshairDraw(x, y);
  MarkerBarIndex = ChartXToBar(x);
  MarkerDate = BarDate(MarkerBarIndex);
  const int32_t a = ReadOutX();
  const bool inView = MarkerBarIndex >= ViewFirstBar && MarkerBarIndex <= ViewLastBar;
  if (TeisuRec.ChartToolFlags & 16) {
    if (inView) {
      if (RangeFirstPointSet == 1) {
        ChartStatusText(a + 40, 0, "自：" + DateToYmd(RangeStartDate) + Spaces(7));
        ChartStatusText(a + 102, 0, "[" + FormatNum2(RangeStartPrice, 5) + "]" + Spaces(2));
        ChartStatusText(a + 150, 0, "至：" + DateToYmd(MarkerDate) + Spaces(7));
        ChartStatusText(a + 212, 0, "[" + FormatNum2(YToPrice(y), 5) + "] ");
        // Same scheme as for free lines: the old line is inverted away, the new one drawn, and its
        // end kept for the next erase.
        if (!(DragEnd.x == 0 && DragEnd.y == 0)) RubberLine(DragAnchor, DragEnd, TeisuRec.MojiColor, 1);
        RubberLine(DragAnchor, {x, y}, TeisuRec.MojiColor, 1);
        DragEnd = {x, y};
      } else {
        ChartStatusText(a, 0, "(日柄)");
      }
    }
  } else if (inView) {
    ChartStatusText(a - 50, 0, "[" + FormatNum2(YToPrice(y), 5) + "]" + Spaces(42));
    ChartStatusText(a, 0, ChartReadOut(MarkerBarIndex, y));
  }
  // A line being dragged comes before the plan panel, which is not refreshed during the drag.
  if (FreeLineDragging == 1) FreeLineRubber(x, y);
  else if ((TeisuRec.SimDispFlags & 1) && PlanPresent()) PlanPanelHoverDraw(MarkerBarIndex);
  if (!(TeisuRec.Day5QvzFlags & 2)) ChartDrawDone = 1;
}

// ---- mouse down ---------------------------------------------------------------------------------

namespace {
std::string Percent1(double v) { return AddComma(Fmt("%.1f", v)); }

void RangeClick(int32_t x, int32_t y, int32_t a) {
  MarkerDate = BarDate(MarkerBarIndex);
  // The first click only stores the start; the second one measures from it.
  if (RangeFirstPointSet == 0) {
    RangeFirstPointSet = 1;
    FreeLineDragging = 0;
    RangeStartDate = MarkerDate;
    RangeStartPrice = MarkerPrice;
    RangeStartBar = MarkerBarIndex;
    ChartStatusText(a + 40, 0, "自：" + DateToYmd(MarkerDate) + Spaces(10));
    ChartStatusText(a + 102, 0, "[" + FormatNum2(MarkerPrice, 5) + "]" + Spaces(50));
    DragAnchor = {x, y};
    return;
  }
  // An end outside the bars is refused but the start is kept, so another click can still finish
  // the measurement.
  if (MarkerBarIndex < 1 || MarkerBarIndex > 1000) {
    ChartStatusText(a + 60, 0, "至：期間外です。" + std::string("　　　　　　　　　　　　"));
    return;
  }
  ChartStatusText(a + 40, 0, "自：" + DateToYmd(RangeStartDate) + Spaces(7));
  ChartStatusText(a + 102, 0, "[" + FormatNum2(RangeStartPrice, 5) + "]" + Spaces(2));
  ChartStatusText(a + 150, 0, "至：" + DateToYmd(MarkerDate) + Spaces(9));
  ChartStatusText(a + 212, 0, "[" + FormatNum2(MarkerPrice, 5) + "] ");
  // the period in calendar days whatever the bar kind (the bars are counted before it)
  if (CurAshi != AshiType::Year)
    ChartStatusText(a + 260, 0, "期間：" + std::to_string(MarkerBarIndex - RangeStartBar) + " 足," +
                                    std::to_string(MarkerDate - RangeStartDate) + " 日    ");
  // This is the ratio to the start, not the gain: from 1000 to 1200 prints 120.0% and [200]. A
  // start price of 0 has no ratio.
  const std::string change = RangeStartPrice != 0 ? Percent1(double(MarkerPrice) / RangeStartPrice * 100) + "%" : "---";
  ChartStatusText(a + 360, 0, "株価伸率：" + change + " [" + AddComma(std::to_string(MarkerPrice - RangeStartPrice)) + "]");
  DragEnd = {x, y};
  auto& c = *ChartCanvas;
  // The finished line is painted plainly, not inverted, and so stays until the chart is redrawn.
  c.SetPenMode(platform::PenMode::Copy);
  c.SetPenColor(TeisuRec.MojiColor);
  ChartLineDraw(DragAnchor.x, DragAnchor.y, x, y);
  // The next click starts a new period, and the zeroed end tells the move handler that no rubber
  // line is out.
  RangeFirstPointSet = 0;
  DragAnchor = {0, 0};
  DragEnd = {0, 0};
}

void Circle(int32_t x, int32_t y) { ChartCanvas->Ellipse(x - 3, y - 3, x + 4, y + 4); }

void FreeLinePick(int32_t x, int32_t y) {
  // The table is the stock's own as the file has it (a draw of another stock may have left another's).
  if (!platform::ReportStatus(platform::CommandAsker(), FreeLineLoad(FreeLineCode()))) return;
  // Sorted before the search because the hit is remembered as a table index, and the search stops
  // at the first empty slot.
  FreeLineSort(1, FreeLineMax);
  // A hit is a square reaching 5 pixels each way, not a circle.
  auto near = [](int32_t ax, int32_t ay, int32_t bx, int32_t by) { return std::abs(ax - bx) <= 5 && std::abs(ay - by) <= 5; };
  for (int32_t i = 1; i <= FreeLineMax; ++i) {
    const auto& l = FreeLineTable[i];
    if (l.DrawDate == 0) break;
    if (l.EndDate > 50000 || l.StartDate > 100000) continue;
    const platform::Point p1{FreeLineBarToX(DateToBarIndex(l.EndDate)), PriceToY(l.EndPrice)};
    const platform::Point p2{FreeLineBarToX(DateToBarIndex(l.StartDate)), PriceToY(l.StartPrice)};
    const platform::Point mid{ChartTrunc((p1.x + p2.x) * 0.5), ChartTrunc((p1.y + p2.y) * 0.5)};
    // The ends are tested before the middle, so on a very short line an end is taken. The anchor
    // becomes the opposite end, which stays put while the held one follows the pointer.
    if (near(x, y, p1.x, p1.y)) {
      DragAnchor = p2;
      DragEnd = p1;
      FreeLineDragKind = 0;
    } else if (near(x, y, p2.x, p2.y)) {
      DragAnchor = p1;
      DragEnd = p2;
      FreeLineDragKind = 0;
    } else if (near(x, y, mid.x, mid.y)) {
      DragAnchor = p2;
      DragEnd = p1;
      // Kind 1 moves the whole line; kind 0 moves one end.
      FreeLineDragKind = 1;
    } else {
      continue;
    }
    auto& c = *ChartCanvas;
    const auto pen = c.PenColor();
    const auto brush = c.BrushColor();
    // Red marks show that an end is held, green that the whole line will move.
    const platform::Color mark = FreeLineDragKind == 0 ? platform::clRed : platform::clGreen;
    c.SetPenColor(mark);
    c.SetBrushColor(mark);
    Circle(p1.x, p1.y);
    Circle(p2.x, p2.y);
    Circle(mid.x, mid.y);
    c.SetPenColor(pen);
    c.SetBrushColor(brush);
    FreeLineSelected = i;
    FreeLineHit = 1;
    FreeLineDragging = 1;
    return;
  }
  // Nothing was hit, so a new line starts in slot 0 with both ends at the press point. It enters
  // the list only on release.
  FreeLineSelected = 0;
  FreeLineDragKind = 0;
  auto& scratch = FreeLineTable[0];
  scratch = FreeLineRecordType{};
  scratch.Color = TeisuRec.NiniLineColor;
  scratch.Width = TeisuRec.NiniLineWidth != 0 ? TeisuRec.NiniLineWidth : 1;
  DragAnchor = {x, y};
  DragEnd = {x, y};
  FreeLineDragging = 1;
}
}  // namespace

void ChartMouseDown(int button, uint8_t, int32_t x, int32_t y) {
  if (!ChartCanvas || PrintInProgress == 1 || FreeLineEditBusy == 1) return;
  // Cleared for other buttons too, before they are turned away.
  FreeLineHit = 0;
  if (button != platform::ssLeft) return;
  PointerLabelShown = 1;
  // Kept with the label's y so that the release can tell a click from a drag.
  MouseDownX = x;
  // No split scale is chosen here; the conversions use the one that the last pointer move put in
  // place.
  MarkerBarIndex = ChartXToBar(x);
  MarkerPrice = YToPrice(y);
  ChartLastMouseY = y;
  const int32_t a = ReadOutX();
  if (TeisuRec.ChartToolFlags & 16) RangeClick(x, y, a);
  else if (TeisuRec.ChartToolFlags & 4) FreeLinePick(x, y);
  ChartStatusText(x, y + ChartTrunc(ChartCanvas->FontHeight() * 0.5), "[" + FormatNum2(MarkerPrice, 5) + "]");
  PointerLabelY = y;
}

// ---- mouse up -----------------------------------------------------------------------------------

namespace {
// A line moved out past the left end is held at the date of bar 1, while to the right the date is
// counted on.
int32_t DateAtX(int32_t x) { return ChartXToBar(x) < 1 ? BarArray[1].Date : ChartXToDate(x); }

void FreeLineFinish(int32_t x, int32_t y) {
  auto& e = FreeLineTable[std::clamp(FreeLineSelected, 0, FreeLineMax)];
  // Let go where it was pressed: a click, not a drag (the anchor of a picked
  // end is the other end, so the press point tells a click on a line apart).
  const bool still = std::abs(x - MouseDownX) < 5 && std::abs(y - PointerLabelY) < 5;
  if (still) {
    // A draw date of 0 marks a slot as empty.
    e.DrawDate = 0;  // a click on a line deletes it; a click on nothing makes nothing
  } else {
    // After moving a whole line both ends come from the drag points. Otherwise the pointer gives
    // the start and the anchor the end, so picking up a line by its end date swaps the two roles.
    if (FreeLineDragKind == 1) {
      e.StartDate = DateAtX(DragAnchor.x);
      e.StartPrice = YToPrice(DragAnchor.y);
      e.EndDate = DateAtX(DragEnd.x);
      e.EndPrice = YToPrice(DragEnd.y);
    } else {
      e.StartDate = ChartXToDate(x);
      e.StartPrice = YToPrice(y);
      e.EndDate = ChartXToDate(DragAnchor.x);
      e.EndPrice = YToPrice(DragAnchor.y);
    }
    e.DrawDate = platform::Today();
    // An edited line also takes the colour and width of the current settings.
    e.Color = TeisuRec.NiniLineColor;
    e.Width = TeisuRec.NiniLineWidth != 0 ? TeisuRec.NiniLineWidth : 1;
  }
  // A new line is moved in from the scratch slot. The shift runs from the back so that each line
  // is copied before its slot is overwritten.
  if (FreeLineSelected == 0) {
    if (e.DrawDate != 0) {
      // the new line comes first; the oldest of fifty goes
      for (int32_t i = FreeLineMax; i >= 2; --i) FreeLineTable[i] = FreeLineTable[i - 1];
      FreeLineTable[1] = FreeLineTable[0];
    }
  } else if (still) {
    // Sorted so that the emptied slot does not stay in the middle, where it would end the search
    // for a line too early.
    FreeLineSort(1, FreeLineMax);
  }
  platform::ReportStatus(platform::CommandAsker(), FreeLineSave(ChartStock()));
  FreeLineDragging = 0;
  // The edit is over: the table is sorted again by the next draw, so a number kept
  // from here would name another line.
  FreeLineSelected = 0;
  DragEnd = {0, 0};
  // An edited or deleted line needs the whole chart painted again to remove its old image and the
  // circles; a new one can be drawn on top.
  if (FreeLineHit == 1) {
    FreeLineHit = 0;
    ChartDraw();
  } else {
    FreeLineDraw(FreeLineCode());
  }
}
}  // namespace

void ChartMouseUp(int, uint8_t, int32_t x, int32_t y) {
  if (!ChartCanvas || PrintInProgress == 1 || FreeLineEditBusy == 1) return;
  // A click in this mode jumps to the bar and centres the view on it: bar 500 with 100 visible
  // gives 451 to 550. Clicks beyond either end go to the newest or the first bar.
  if (WatariMode == 1) {
    int32_t bar = ChartXToBar(x);
    MarkerPrice = YToPrice(y);
    if (bar > LoadedBarCount) {
      bar = LoadedBarCount;
      ViewLastBar = LoadedBarCount;
    } else if (bar < 1) {
      bar = 1;
      ViewLastBar = VisibleBarCount;
    } else {
      ViewLastBar = std::min(ChartTrunc(bar + VisibleBarCount * 0.5), LoadedBarCount);
    }
    MarkerBarIndex = bar;
    MarkerDate = BarDate(bar);
    ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
    // Near the start the window would begin before bar 1. Bar 20 with 100 visible gives -29 to 70,
    // which becomes 1 to 100.
    if (ViewFirstBar < 1) {
      ViewFirstBar = 1;
      ViewLastBar = std::min(VisibleBarCount, LoadedBarCount);
    }
    MarkerVisible = 1;
    ChartDraw();
  }
  // The button is not tested, so the release of any button ends the drag.
  if (FreeLineDragging == 1) FreeLineFinish(x, y);
}

// ---- modes --------------------------------------------------------------------------------------

void DayCountModeToggle() {
  auto& f = TeisuRec.ChartToolFlags;
  // Measuring and line editing both live on clicks, so turning measuring on turns editing off.
  if (!(f & 16)) f = uint8_t((f | 16) & ~4);
  else f &= uint8_t(~16);
  FreeLineDragging = 0;
  ChartOpen();
}

namespace {
void SimDispRestore() {
  // 0 means that nothing was saved; clearing it after use makes the restore happen once.
  if (SimDispFlagsSaved != 0) {
    TeisuRec.SimDispFlags = SimDispFlagsSaved;
    SimDispFlagsSaved = 0;
  }
}
}  // namespace

void FreeLineModeCycle() {
  auto& f = TeisuRec.ChartToolFlags;
  // Goes by the flags: hidden lines are shown (1), drawing is ended (4), and shown lines with 8
  // set are hidden. With only 1 set, nothing changes but the save at the end.
  if (!(f & 1)) {
    // Showing the lines also switches off measuring (16) and the extra crosshair marks (32), and a
    // half-finished period is dropped.
    f = uint8_t((f | 1) & ~(16 | 32));
    RangeFirstPointSet = 0;
    ChartDraw();
    ChartStatusText(50, 60, "任意線：表示  　　　            ");
  } else if (f & 4) {
    f &= uint8_t(~4);
    SimDispRestore();
    ChartStatusText(50, 60, "任意線：描画終了             ");
  } else if (f & 8) {
    f &= uint8_t(~(1 | 8 | 4));
    SimDispRestore();
    ChartDraw();
    ChartStatusText(50, 60, "任意線非表示　　　　　　　　　　");
  }
  ChartSettingsSave();
}
