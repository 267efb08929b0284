/*
 * Turns mouse movement and clicks on the spread chart into a crosshair, a price read-out and trade
 * dates and prices on the pair being drawn. A move erases the crosshair, writes the read-out and
 * puts the crosshair back; a click starts from the point the last press or move left in
 * SayaMousePoint, picks the bar the trade takes and hands its prices to the real or the
 * provisional entry. Changes to the pair first pass ChangeAllowed, then either go through
 * SaveOrRestore, which undoes them when the save fails, or are only marked as typed in memory.
 * Failures travel back as a Status and are told once by the outermost caller. The release commands
 * step the same fields back and are registered by name at the end.
 */
#include "pairs/SayaMouse.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaDrawnGate.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaPanels.h"
#include "pairs/SayaSeries.h"
#include "pairs/SayaShikake.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/SimRecordSaya.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;

constexpr const char* kFixedAsk = "鞘データーが固定されています。\r\r実行しますか？";

// Index 0 means no pair; the other indexes from -2 to SayaListCount + 2 are accepted. Entry points
// return quietly when this is false, before they touch Pair().
bool HasPair() { return CurSayaIndex != 0 && CurSayaIndex >= -2 && CurSayaIndex <= SayaListCount + 2; }
// The pair the chart draws: its click entries write that pair, wherever the
// pair in hand has moved.
SayaPairRecordType& Pair() { return SayaChartPair(); }
// Bit 1 means the chart shows the two codes in the opposite order to the one the record stores.
bool Swapped() { return (Pair().Flags & 1) != 0; }

bool RowIn(int32_t row) { return row >= SayaRowFirst && row <= SayaRowLast; }
bool RowDated(int32_t row) { return RowIn(row) && SayaBarTable[row].Date != 0; }
// Returns 0 for a row outside the table, the same value an empty row has, so callers test for 0
// alone.
int32_t DateOf(int32_t row) { return RowIn(row) ? SayaBarTable[row].Date : 0; }
// For the indicator and oscillator tables, which are indexed from 0 to SayaTableRows - 1; a row
// beyond either end reads the nearest valid one.
int32_t TableRow(int32_t row) { return std::clamp(row, 0, SayaTableRows - 1); }

// Shown-order prices into the pair's first-code fields.
void StorePrices(int32_t pa, int32_t pb, int32_t& first, int32_t& second) {
  // With swapped codes, shown prices 500 and 300 are stored as first 300 and second 500; otherwise
  // they go in as they come.
  first = Swapped() ? pb : pa;
  second = Swapped() ? pa : pb;
}

// No answer from the navigator counts as a closed form.
bool EntryFormOpen() { return nav::Ask(nav::SayaShikakeFormExists).value_or(false); }

// The window's asker, or one that answers No and tells nothing.
platform::Asker& AskerOf() {
  // Static, because a reference to it is returned and must outlive this call.
  static platform::DecliningAsker silent;
  return SayaMouseLink.Asker ? *SayaMouseLink.Asker : silent;
}

// A command's failure told once, in the window's words.
void Tell(const platform::Status& st) {
  if (!st) AskerOf().Warn(st.Text());
}

// ---- the crosshair ----------------------------------------------------------------------------

void Invert(platform::Canvas& c, const std::vector<SayaCrossSegment>& figure) {
  const auto mode = c.GetPenMode();
  const int width = c.PenWidth();
  // The Not pen inverts what is under it, so drawing the same segments a second time restores the
  // picture. That is how the crosshair is erased without redrawing the chart; the caller's pen
  // mode and width are put back afterwards.
  c.SetPenMode(platform::PenMode::Not);
  c.SetPenWidth(1);
  for (const SayaCrossSegment& s : figure) {
    c.MoveTo(s.x1, s.y1);
    c.LineTo(s.x2, s.y2);
  }
  c.SetPenWidth(width);
  c.SetPenMode(mode);
}

// The stock chart's canvas while it shows a leg (null otherwise); read
// outside SayaCanvasUse.
platform::Canvas* LegCanvas() {
  if (SayaLegChartMode != 1 || !ChartCanvas) return nullptr;
  if (!nav::Ask(nav::ChartWindowExists).value_or(false)) return nullptr;
  // ChartCanvas may at this moment be the spread chart's own canvas; taking it for the leg's would
  // invert the vertical line twice on one picture and cancel it.
  if (SayaChartLink.Canvas && SayaChartLink.Canvas() == ChartCanvas) return nullptr;
  return ChartCanvas;
}

// The same call draws and removes the line, so the caller has to know whether one is showing;
// SayaCrossLegX holds its x, or -1 for none.
void LegLine(platform::Canvas* leg, int32_t x) {
  if (!leg) return;
  Invert(*leg, {{x, ChartBottom, x, 0}});
  if (ChartWindowLink.Refresh) ChartWindowLink.Refresh();
}

// Erases the crosshair of the spread canvas `c` (the stock chart's line too).
void EraseOn(platform::Canvas* c, platform::Canvas* leg) {
  // Inverts the stored segments instead of computing them again: the ruler step may have changed
  // since they were drawn, and a different figure would leave stray lines behind.
  if (SayaCrossShown == 1 && c) Invert(*c, SayaMouseState.CrossFigure);
  if (SayaCrossLegX >= 0) LegLine(leg, SayaCrossLegX);
  SayaCrossLegX = -1;
  SayaMouseState.CrossFigure.clear();
  SayaCrossShown = 0;
}

// Erases first, so a repeated call moves the cross and does not pile up a second one. The new
// figure is kept in SayaMouseState for the erase that follows.
void DrawOn(platform::Canvas* c, platform::Canvas* leg, int32_t x, int32_t y) {
  EraseOn(c, leg);
  if (!c) return;
  SayaMouseState.CrossFigure = SayaCrosshairFigure(x, y);
  Invert(*c, SayaMouseState.CrossFigure);
  if (leg) {
    LegLine(leg, x);
    SayaCrossLegX = x;
  }
  c->SetPenMode(platform::PenMode::Copy);
  SayaCrossShown = 1;
}

// ---- the read-out -----------------------------------------------------------------------------

std::string Num(double v) { return Trim(FormatNum2(v, 0)); }

// Needs a ChartCanvas; both callers check it beforehand.
void Clear(const platform::Rect& r) {
  platform::Canvas& c = *ChartCanvas;
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(TeisuRec.GamenColor);
  c.FillRect(r);
}

// A piece of the read-out on the background, its place noted so that the
// next read-out takes it away first.
void Out(int32_t x, int32_t y, const std::string& text, Color colour) {
  if (!ChartCanvas) return;
  platform::Canvas& c = *ChartCanvas;
  // One pixel wider and higher than the text, and stored in that size, so ReadOutClear wipes
  // exactly the area painted here.
  const platform::Rect r{x, y, x + c.TextWidth(text) + 1, y + c.TextHeight(text) + 1};
  Clear(r);
  SayaMouseState.ReadOutRects.push_back(r);
  c.SetFontColor(colour);
  ChartTextOut(x, y, text);
}

// The last read-out taken away (the window's background again).
void ReadOutClear() {
  // Without a canvas the noted places are still dropped, so they cannot be wiped later on a
  // picture they do not belong to.
  if (ChartCanvas)
    for (const platform::Rect& r : SayaMouseState.ReadOutRects) Clear(r);
  SayaMouseState.ReadOutRects.clear();
}

// Indexes SayaBarTable directly, so the bar must satisfy RowIn; SayaMouseMove checks that. Stored
// prices are scaled by 0.01 before formatting: 12300 is shown from the value 123.
void ReadOut(int32_t bar) {
  ReadOutClear();
  const int32_t w = SayaWindowWidth();
  const std::string gap(5, ' ');
  const SayaBarRecordType& r = SayaBarTable[bar];
  const Color t = TeisuRec.MojiColor;
  Out(w - 460, 0, "日付：" + std::to_string(bar) + ", " + DateToYmd(r.Date) + gap, t);
  // Writes just the label again in red over the black-and-white line above it; the date behind it
  // stays because Out clears only the width of its own text.
  if (CurrentQuoteMode == 1) Out(w - 460, 0, "日付：", platform::clRed);
  Out(w - 460, 15, "鞘 　：" + Num(double(r.SayaClose) * 0.01) + gap, t);
  Out(w - 342, 0, "Ａ初値：" + Num(r.OpenA * 0.01) + gap, LegAColor);
  Out(w - 267, 0, ", 終値：" + Num(r.CloseA * 0.01) + gap, LegAColor);
  Out(w - 342, 15, "Ｂ初値：" + Num(r.OpenB * 0.01) + gap, LegBColor);
  Out(w - 267, 15, ", 終値：" + Num(r.CloseB * 0.01) + gap, LegBColor);
  const int32_t c = ChartTrunc(w * 0.25);
  // The indicator values are left out when the window is too narrow for them. At width 1200, c is
  // 300 and 500 >= 430 returns; at width 1400, c is 350 and 550 >= 630 fails, so they are written.
  if (c + 200 >= w - 770) return;
  const int32_t k = TableRow(bar);
  if ((SayaTeisu.BollingerFlags & (0x10 | 0x20)) && SayaChartRight > 800) {
    // σ in the read-out's unit, as the spread above it
    const double s = SayaIndicatorArray[k].BollingerSigma * 0.01;
    Out(c + 300, 15, "σ１：" + Num(s) + ",   ", t);
    Out(c + 385, 15, "σ２：" + Num(2 * s) + "　　", t);
  }
  if (SayaTeisu.StcasFlags & 1) {
    const double p = SayaOscTable[k].StcasShortFast, q = SayaOscTable[k].StcasLongFast;
    Out(c + 300, 30, "StcasP：" + Trim(FormatNum1R(p, 0)) + ",     ", t);
    Out(c + 385, 30, "StcasR：" + Trim(FormatNum1R(q, 0)) + ",     ", t);
    Out(c + 470, 30, "Stcas平均：" + Trim(FormatNum1R((p + q) * 0.5, 0)), t);
  }
}

// ---- click entries ----------------------------------------------------------------------------

int32_t TradeDate(int32_t bar) { return DateOf(SayaClickTradeBar(bar)); }

void ClearKari(SayaPairRecordType& p) {
  p.KariShikakeDate = p.KariShikakeKabukaA = p.KariShikakeKabukaB = 0;
  p.KariKessaiDate = p.KariKessaiKabukaA = p.KariKessaiKabukaB = 0;
}
void ClearKariExit(SayaPairRecordType& p) { p.KariKessaiDate = p.KariKessaiKabukaA = p.KariKessaiKabukaB = 0; }
void ClearExit(SayaPairRecordType& p) { p.KessaiDate = p.KessaiKabukaA = p.KessaiKabukaB = 0; }
void ClearEntry(SayaPairRecordType& p) { p.ShikakeDate = p.ShikakeKabukaA = p.ShikakeKabukaB = 0; }

// Bit 0x40 marks the pair as fixed, and a change then needs a Yes. Without a window asker the
// answer is No, so a fixed pair stays as it is.
bool FixedGoOn(platform::Asker& asker) {
  if ((Pair().Flags & 0x40) == 0) return true;
  return asker.YesNo(kFixedAsk);
}

// The bit set means a falling spread, cleared a rising one. Bit 2 carries the direction of the
// real entry, bit 4 that of the provisional one.
void AimBit(SayaPairRecordType& p, uint8_t bit, bool fall) {
  if (fall) p.Flags |= bit;
  else p.Flags &= uint8_t(~bit);
}

// The chart's pair changed in the list in memory and not saved: its typing
// until the pair's own save or a change of data folder.
void Typed() { SayaPairTyped(SayaChartSubject.Subject()); }

// The entry form refilled from the pair (when it is open).
void FormRefresh() {
  if (EntryFormOpen()) nav::Call(nav::SayaShikakeDisp);
}

// Whether the pair's settings may be changed from the chart: not while its
// entry and exit are stashed (一時退避; they would be saved as cleared), nor
// when the current slot is no longer the pair drawn.
platform::Status ChangeAllowed() {
  if (SayaTaihiFlag == 1)
    return platform::Status::Error("一時退避中は仕掛・決済を変更できません。退避復活してから実行してください。");
  return SayaChartPairCheck();
}

// Saves the list; when the save fails the pair (and the provisional mark)
// go back to what they were, so memory stays as the file is.
platform::Status SaveOrRestore(const SayaPairRecordType& before, uint8_t kariClosedBefore) {
  // The copy in `before` must be taken ahead of the first field change, otherwise a failed save
  // would put back a half-changed pair.
  platform::Status st = SayaChartPairSave();
  if (!st) {
    Pair() = before;
    SayaKariClosed = kariClosedBefore;
  }
  return st;
}

}  // namespace

// ---- crosshair --------------------------------------------------------------------------------

std::vector<SayaCrossSegment> SayaCrosshairFigure(int32_t x, int32_t y) {
  // A full-height vertical line, a horizontal one reaching 50 to each side, and ruler marks above
  // and below the pointer. With a step of 8, the marks for k = 2 lie 16 above and below y. Marks 1
  // and 3 are half length, ending at x; a step of 0 gives no marks.
  std::vector<SayaCrossSegment> f;
  f.push_back({x, ChartBottom, x, 0});
  f.push_back({x - 50, y, x + 50, y});
  const int32_t step = SayaRulerStep;
  if (step > 0)
    for (int32_t k = 1; k <= 5; ++k) {
      const int32_t right = (k == 1 || k == 3) ? x : x + 20;
      f.push_back({x - 20, y + k * step, right, y + k * step});
      f.push_back({x - 20, y - k * step, right, y - k * step});
    }
  return f;
}

// Works as a toggle on the x last shown, with -1 for none. Calls with 100 and then 140 leave a
// line at 140; a further call with 140 removes it.
void SayaStockCrosshairLine(int32_t x, int32_t bottom) {
  platform::Canvas* c = SayaChartLink.Canvas ? SayaChartLink.Canvas() : nullptr;
  if (!c) return;
  int32_t& shown = SayaMouseState.StockCrossX;
  if (shown == x) {
    Invert(*c, {{x, bottom, x, 0}});
    shown = -1;
  } else {
    // a line left from before is taken away first, so one line at most shows
    if (shown >= 0) Invert(*c, {{shown, bottom, shown, 0}});
    Invert(*c, {{x, bottom, x, 0}});
    shown = x;
  }
  if (SayaChartLink.Refresh) SayaChartLink.Refresh();
}

// ---- mouse events -----------------------------------------------------------------------------

void SayaMouseDown(int32_t x, int32_t y) { SayaMousePoint = {x, y}; }

void SayaMouseMove(int32_t x, int32_t y) {
  if (!HasPair() || SayaValidBarCount == 0) return;
  // Has to come before SayaCanvasUse: LegCanvas reads ChartCanvas, which from there on stands for
  // the spread chart's canvas.
  platform::Canvas* leg = LegCanvas();
  SayaCanvasUse use;
  if (!ChartCanvas) return;
  platform::Canvas& c = *ChartCanvas;
  // the chart is not ready while the handler draws; it is again afterwards
  struct Busy {
    // Done by constructor and destructor so that the early return for a bar of 1002 or more also
    // leaves the chart ready again.
    Busy() { SayaChartReady = 0; }
    ~Busy() { SayaChartReady = 1; }
  } busy;
  const int32_t bar = SayaXToBar(x);
  MarkerBarIndex = bar;
  // Computed only while the step is 0 and then kept. If the row has no date it stays 0, the
  // crosshair shows without ruler marks, and the next move tries again.
  if (SayaRulerStep == 0) {
    const int32_t row = std::clamp(bar, std::max(ViewFirstBar, SayaRowFirst), std::min(ViewLastBar, SayaRowLast));
    if (RowDated(row)) {
      const SayaBarRecordType& r = SayaBarTable[row];
      // Example: close values adding up to 20000, scale 1 and ratio 10 give 20000 * 0.01 * 10 *
      // 0.005 = 10, so the ruler marks stand 10 apart.
      SayaRulerStep = ChartTrunc(double(r.CloseValueA + r.CloseValueB) * double(SayaYScale) * 0.01 *
                                 SayaTeisu.MokuhyoRatio * 0.005);
    }
  }
  // The crosshair goes first and comes back last, so that the read-out
  // written between never lies under an inverted line.
  const bool cross = SayaCrossReady == 1;
  if (cross) EraseOn(&c, leg);
  // Declared last and therefore destroyed first: the crosshair comes back while the canvas is
  // still in use and the chart still marked busy. Being a destructor, it also covers the early
  // return below.
  struct CrossAgain {
    bool on;
    platform::Canvas* c;
    platform::Canvas* leg;
    int32_t x, y;
    ~CrossAgain() {
      if (on) DrawOn(c, leg, x, y);
      if (SayaChartLink.Refresh) SayaChartLink.Refresh();
    }
  } again{cross, &c, leg, x, y};
  c.SetPenColor(TeisuRec.MojiColor);
  c.SetFontColor(TeisuRec.MojiColor);
  SayaMousePoint = {x, y};
  // That far to the right there is no bar to read: the marker goes to 0, the former read-out
  // stays, and only the crosshair follows the pointer.
  if (bar >= 1002) {
    MarkerBarIndex = 0;
    return;
  }
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
  // not allow.
  MarkerBarIndex = std::clamp(bar, ViewFirstBar, std::max(ViewFirstBar, ViewLastBar));
  if (RowIn(MarkerBarIndex)) ReadOut(MarkerBarIndex);
  // ReadOut leaves the colour of its last text behind, so the font colour is set again before the
  // position blocks.
  c.SetFontColor(TeisuRec.MojiColor);
  SayaPositionBlocks(0);
  c.SetFontColor(TeisuRec.MojiColor);
}

// Outside WatariMode 1 this only notes the bar under the pointer. In that mode it moves the view
// so that the clicked bar sits in its middle, then reloads the chart.
void SayaMouseUp(int32_t x, int32_t) {
  MarkerBarIndex = SayaXToBar(x);
  if (WatariMode != 1) return;
  // the click before it told the refusal
  if (!SayaDrawnGate("SayaMouseUp")) return;
  int32_t marker = MarkerBarIndex;
  if (marker > LoadedBarCount) {
    marker = LoadedBarCount;
    ViewLastBar = LoadedBarCount;
  } else if (marker < 1) {
    marker = 1;
    ViewLastBar = VisibleBarCount;
  } else {
    // With 1000 bars loaded and 200 visible, a click on bar 600 shows 501 to 700. Bar 950 would
    // end at 1050 and is cut to 801 to 1000; bar 30 would start at -69 and becomes 1 to 200.
    ViewLastBar = ChartTrunc(marker + VisibleBarCount * 0.5);
  }
  MarkerBarIndex = marker;
  MarkerDate = SayaMarkerDate = DateOf(marker);
  ViewLastBar = std::min(ViewLastBar, LoadedBarCount);
  ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
  if (ViewFirstBar < 1) {
    ViewFirstBar = 1;
    ViewLastBar = VisibleBarCount;
  }
  MarkerVisible = 1;
  // Makes the next EraseOn skip the old figure; inverting it on a freshly drawn chart would paint
  // a cross where none is.
  SayaCrossShown = 0;
  SayaChartReload();
}

void SayaSimRecordMenuOpen() {
  // Set before the checks, so the flag stays on even when there is no pair or no window to open.
  TeisuRec.SimDispFlags |= 2;
  if (!HasPair()) return;
  if (!SayaSimWindowLink.Open) {
    SayaCanvasUse use;
    ChartStatusText(50, 30, nav::NotAvailableText, platform::clRed);
    if (SayaChartLink.Refresh) SayaChartLink.Refresh();
    return;
  }
  SayaSimWindowLink.Open();
  // Moves the chart window to the left edge, keeping its top and size. If no bounds were obtained,
  // width and height are still 0 and the window is left alone.
  int32_t l = 0, t = 0, w = 0, h = 0;
  if (SayaChartLink.GetBounds) SayaChartLink.GetBounds(l, t, w, h);
  if (SayaChartLink.SetBounds && w > 0 && h > 0) SayaChartLink.SetBounds(0, t, w, h);
}

namespace {

void ClickAt() {
  if (!HasPair() || SayaValidBarCount == 0) return;
  SayaCursorMove(SayaMousePoint.X, SayaMousePoint.Y);
  // The table has one row more to click on, 1001, while the quote mode is 1.
  const int32_t top = CurrentQuoteMode == 1 ? 1001 : 1000;
  int32_t bar = std::min(SayaXToBar(SayaMousePoint.X), top);
  // A click beside the drawn bars counts for the nearest visible one: with bars 801 to 1000 in
  // view, a click right of the last takes 1000.
  bar = std::clamp(bar, ViewFirstBar, std::max(ViewFirstBar, std::min(ViewLastBar, top)));
  MarkerBarIndex = bar;
  int32_t pa = 0, pb = 0;
  if (!SayaClickPrices(bar, pa, pb)) return;  // the bar the trade takes is empty: nothing is set
  if (EntryFormOpen()) {
    // Tabs 1 and 2 of the open form write the real entry and exit; another tab, or no form, writes
    // the provisional trade.
    const int32_t tab = ShikakeFace.Tab;
    Tell(tab == 1 || tab == 2 ? SayaShikakeClickSet(bar, pa, pb, AskerOf()) : SayaKariClickSet(bar, pa, pb));
    nav::Call(nav::SayaShikakeDisp);
  } else {
    Tell(SayaKariClickSet(bar, pa, pb));
  }
  TeisuRec.SayaChartFlags |= 1;
  SayaChartDraw();
}

}  // namespace

// ClickAt tells its own failures and the body returns an empty Status, so what Tell reports here
// can only come from the dispatch itself.
void SayaChartClick() {
  Tell(SayaChartDispatch("SayaChartClick", [] {
    ClickAt();
    return platform::Status{};
  }));
}

// ---- click entries ----------------------------------------------------------------------------

int32_t SayaHoukouJudge(int32_t a) {
  // Returns 1 for a rising spread, -1 for a falling one and 0 when the close equals the parabolic
  // value. Callers test only for -1, so 0 is stored as rising.
  auto close = [](int32_t i) { return RowIn(i) ? double(SayaBarTable[i].SayaClose) : 0.0; };
  if (SayaTeisu.ParabolicFlags & 1) {
    auto sar = [](int32_t i) { return double(SayaOscTable[TableRow(i)].Parabolic); };
    const double c = close(a), s = sar(a);
    if (c == s) return 0;
    const bool below = c < s;
    // Looks back three bars. If one of them was on the other side or level, the crossing is recent
    // and its direction is followed: close 90 under 100 today, 105 over 95 yesterday gives -1. If
    // the close has been below on all four bars, a turn is expected and the result is 1.
    for (int32_t i = a - 1; i >= a - 3; --i)
      if ((close(i) < sar(i)) != below || close(i) == sar(i)) return below ? -1 : 1;
    return below ? 1 : -1;
  }
  // With neither method chosen, the oscillator is switched on in the settings in memory, so later
  // calls find it chosen.
  if ((SayaTeisu.ListFlags & (0x20 | 0x40)) == 0) SayaTeisu.ListFlags |= 0x40;
  const int32_t k = TableRow(a);
  // Bit 0x20 wins when both are set. Both methods go against the move: a close above the mean, or
  // an oscillator value above 50, gives -1; exactly 50 gives 1.
  if (SayaTeisu.ListFlags & 0x20) return close(a) > SayaIndicatorArray[k].BollingerMean ? -1 : 1;
  return SayaOscTable[k].StcasShortFast > 50 ? -1 : 1;
}

// A decision made on one bar is carried out on the next. With the newest row at 1000, a click on
// 700 trades on 701 and a click on 1000 stays on 1000.
int32_t SayaClickTradeBar(int32_t bar) { return bar < SayaRowNewest ? bar + 1 : bar; }

bool SayaClickPrices(int32_t bar, int32_t& pa, int32_t& pb) {
  pa = pb = 0;
  const int32_t t = SayaClickTradeBar(bar);
  if (!RowDated(t)) return false;
  const SayaBarRecordType& r = SayaBarTable[t];
  // The last row takes the closes, earlier rows the opens. A price of 0 on either leg makes the
  // result false, and the click sets nothing.
  if (t >= SayaRowLast) pa = r.CloseA, pb = r.CloseB;
  else pa = r.OpenA, pb = r.OpenB;
  return pa != 0 && pb != 0;
}

platform::Status SayaShikakeClickSet(int32_t a, int32_t pa, int32_t pb, platform::Asker& asker) {
  if (!HasPair()) return {};
  if (platform::Status ok = ChangeAllowed(); !ok) return ok;
  if (!FixedGoOn(asker)) return {};
  SayaPairRecordType& p = Pair();
  const SayaPairRecordType before = p;
  const uint8_t kariClosed = SayaKariClosed;
  int32_t tab = ShikakeFace.Tab;
  // Brings the tab in line with the pair: once an entry exists the click means the exit, and
  // without one it means the entry, whichever tab was showing.
  if (tab == 1 && p.ShikakeDate != 0) SayaShikakeTabSet(tab = 2);
  else if (tab == 2 && p.ShikakeDate == 0) SayaShikakeTabSet(tab = 1);
  const int32_t date = TradeDate(a);
  if (date == 0) return {};
  if (tab == 1) {
    if (p.ShikakeDate != 0) return {};
    p.ShikakeDate = date;
    StorePrices(pa, pb, p.ShikakeKabukaA, p.ShikakeKabukaB);
    AimBit(p, 2, SayaHoukouJudge(a) == -1);
    PlanPanelState = 0;
    return SaveOrRestore(before, kariClosed);
  }
  if (p.KessaiDate != 0) {
    // a click after the exit takes it back (in memory)
    if (p.KessaiDate < DateOf(a)) {
      ClearExit(p);
      Typed();
    }
    return {};
  }
  // The exit must be later than the entry, so clicking the same bar twice does not close the trade
  // on its own entry date.
  if (date <= p.ShikakeDate) return {};
  p.KessaiDate = date;
  StorePrices(pa, pb, p.KessaiKabukaA, p.KessaiKabukaB);
  return SaveOrRestore(before, kariClosed);
}

// Successive clicks set the provisional entry, then its exit, then begin the next trade. Entry and
// exit stay in memory; only the third case saves, through SayaKariDel. The fixed-pair question is
// not asked here.
platform::Status SayaKariClickSet(int32_t a, int32_t pa, int32_t pb) {
  if (!HasPair()) return {};
  if (platform::Status ok = ChangeAllowed(); !ok) return ok;
  SayaPairRecordType& p = Pair();
  const int32_t date = TradeDate(a);
  if (date == 0) return {};
  if (p.KariShikakeDate == 0 || SayaKariClosed == 1) {
    const bool closed = SayaKariClosed == 1;
    p.KariShikakeDate = date;
    StorePrices(pa, pb, p.KariShikakeKabukaA, p.KariShikakeKabukaB);
    // After a trade marked closed, the direction flips instead of being judged: a falling trade is
    // followed by a rising one.
    if (closed) p.Flags ^= 4;
    else AimBit(p, 4, SayaHoukouJudge(a) == -1);
    ClearKariExit(p);
    SayaKessaiDate = 0;
    SayaKariClosed = 0;
    Typed();
    return {};
  }
  if (p.KariKessaiDate == 0) {
    if (date <= p.KariShikakeDate) return {};
    p.KariKessaiDate = date;
    StorePrices(pa, pb, p.KariKessaiKabukaA, p.KariKessaiKabukaB);
    SimRecordPending = 1;
    Typed();
    return {};
  }
  // a closed trade not yet shown as closed: the next one starts here
  const auto prevExit = SayaKariPrevExit;
  const auto prevDir = SayaKariPrevDir;
  // Must be noted before SayaKariDel, which clears the exit date that the direction test below
  // needs.
  SayaKariPrevExit = p.KariKessaiDate;
  SayaKariPrevDir = (p.Flags & 4) ? -1 : 1;
  if (platform::Status st = SayaKariDel(); !st) {
    // the release was not saved (it put the pair back): nothing of this click stays
    SayaKariPrevExit = prevExit;
    SayaKariPrevDir = prevDir;
    return st;
  }
  p.KariShikakeDate = date;
  StorePrices(pa, pb, p.KariShikakeKabukaA, p.KariShikakeKabukaB);
  // An entry on the very date of the last exit is a reversal: after a rising trade, bit 4 is set
  // for falling. On another date the indicators decide.
  if (date == SayaKariPrevExit) AimBit(p, 4, SayaKariPrevDir == 1);
  else AimBit(p, 4, SayaHoukouJudge(a) == -1);
  Typed();
  return {};
}

// ---- release commands -------------------------------------------------------------------------

platform::Status SayaKariDel() {
  // Clears dates and prices but leaves the direction bit 4 as it was. SayaKariClickSet also calls
  // this between two trades and relies on the returned Status to drop its click.
  if (!HasPair()) return {};
  if (platform::Status ok = ChangeAllowed(); !ok) return ok;
  const SayaPairRecordType before = Pair();
  const uint8_t kariClosed = SayaKariClosed;
  ClearKari(Pair());
  SayaKariClosed = 0;
  return SaveOrRestore(before, kariClosed);
}

platform::Status SayaKariLastDel() {
  if (!HasPair()) return {};
  if (platform::Status ok = ChangeAllowed(); !ok) return ok;
  SayaPairRecordType& p = Pair();
  const SayaPairRecordType before = p;
  const uint8_t kariClosed = SayaKariClosed;
  // One step back per call: the exit goes first and the entry stays; with no exit, the entry goes.
  if (p.KariKessaiDate != 0) {
    ClearKariExit(p);
    SayaKariClosed = 0;
  } else if (p.KariShikakeDate != 0) {
    ClearKari(p);
  }
  return SaveOrRestore(before, kariClosed);
}

platform::Status SayaShikakeAllDel(platform::Asker& asker) {
  if (!HasPair() || !EntryFormOpen()) return {};
  if (platform::Status ok = ChangeAllowed(); !ok) return ok;
  if (!FixedGoOn(asker)) return {};
  SayaPairRecordType& p = Pair();
  const SayaPairRecordType before = p;
  const uint8_t kariClosed = SayaKariClosed;
  ClearKari(p);
  ClearExit(p);
  ClearEntry(p);
  SayaKariClosed = 0;
  platform::Status st = SaveOrRestore(before, kariClosed);
  // Runs whether or not the save succeeded: the form is then refilled from the pair as it now
  // stands, cleared or restored, with the picker on the last visible bar's date.
  ShikakeFace.Picker = DateOf(std::min(ViewLastBar, SayaRowLast));
  FormRefresh();
  return st;
}

platform::Status SayaShikakeLastDel(platform::Asker& asker) {
  if (!HasPair()) return {};
  if (platform::Status ok = ChangeAllowed(); !ok) return ok;
  if (!FixedGoOn(asker)) return {};
  SayaPairRecordType& p = Pair();
  const SayaPairRecordType before = p;
  const uint8_t kariClosed = SayaKariClosed;
  // Undoes the latest step in the order provisional exit, provisional entry, real exit, real
  // entry. A pair with all four set needs four calls to become empty.
  if (p.KariKessaiDate != 0) {
    ClearKariExit(p);
    SayaKariClosed = 0;
  } else if (p.KariShikakeDate != 0) {
    ClearKari(p);
  } else if (p.KessaiDate != 0) {
    ClearExit(p);
  } else if (p.ShikakeDate != 0) {
    ClearEntry(p);
  }
  platform::Status st = SaveOrRestore(before, kariClosed);
  FormRefresh();
  return st;
}

// ---- registration -----------------------------------------------------------------------------

void RegisterSayaMouseCommands() {
  // Wraps a command so that its failure is told and the chart is drawn again in either case. The
  // function pointer is captured by value, since the returned lambda outlives this helper's call.
  auto withDraw = [](platform::Status (*command)()) {
    return [command] {
      Tell(command());
      SayaChartDraw();
    };
  };
  auto asking = [](platform::Status (*command)(platform::Asker&)) {
    return [command] {
      Tell(command(AskerOf()));
      SayaChartDraw();
    };
  };
  SayaChartCommandsAdd({
      {"SayaKariDel", withDraw(SayaKariDel)},
      {"SayaKariLastDel", withDraw(SayaKariLastDel)},
      {"SayaShikakeAllDel", asking(SayaShikakeAllDel)},
      {"SayaShikakeLastDel", asking(SayaShikakeLastDel)},
      {"SayaSimRecordOpen", SayaSimRecordMenuOpen},
      {"MenuSayaSimltn2Click", SayaSimRecordMenuOpen},
  });
  // Reached through the navigator, the release tells a failure but does not redraw the chart,
  // unlike the command of the same name above.
  nav::Register(nav::SayaKariDel, [] { Tell(SayaKariDel()); });
  // the stock chart's crosshair reaches the spread chart with its vertical line
  nav::Register(nav::SayaCrosshairLine, SayaStockCrosshairLine);
}
