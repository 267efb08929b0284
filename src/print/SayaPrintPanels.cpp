// The spread page's indicator panels: stochastics of the spread close (short
// and long, %K and %D, with margin colouring and extreme ticks), the MACD
// with its signal line, and the MACD histogram.
#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/SayaPrintState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "print/ChrtPrnt.h"
#include "print/SayaPrint.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;
constexpr Color kGreen = 0x008000, kFuchsia = 0xFF00FF;

// Rows before the series' first row, past the table, or with date 0 hold no bar. The range tests
// come first so that the table is never read with an index outside it.
bool Dated(int32_t i) { return i >= std::max(SayaSeries.FirstRow, 0) && i < SayaTableRows && SayaBarTable[i].Date != 0; }
void Pen(Color c) {
  if (PrintCanvas) PrintCanvas->SetPenColor(c);
}
void Line(Color c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Pen(c);
  PrintLine(x1, y1, x2, y2);
}
int32_t HalfFont() { return PrintCanvas ? ChartTrunc(PrintCanvas->FontHeight() * 0.5) : 0; }
// Strips the leading blanks of the formatted number so that it can be joined into labels; an
// all-blank result becomes an empty string.
std::string Num0(double v) {
  std::string s = FormatNum2(v, 0);
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a);
}
// The last bar the panels may show. In blind mode the bars from SayaBlindBar on stay hidden: with
// ViewLastBar 300 and SayaBlindBar 250 the result is 249. The range scans use the same limit, so
// hidden bars do not influence the scale either.
int32_t LastDrawn() {
  int32_t last = std::min(ViewLastBar, SayaTableRows - 1);
  if (SayaBlindMode == 1 && SayaBlindBar > 0) last = std::min(last, SayaBlindBar - 1);
  return last;
}

float StcasValue(int32_t kind, int32_t i) {
  const SayaOscRecordType& r = SayaOscTable[i];
  switch (kind) {
    case 16: return r.StcasShortFast;
    case 17: return r.StcasShortSlow;
    case 18: return r.StcasLongFast;
    default: return r.StcasLongSlow;
  }
}

// The margin lines of the stochastics panel in hand (yM above yA on the page).
struct StcasMargins {
  // Written by SpreadPrintStcasPanel and read by SpreadPrintStcasLine, so the panel must run
  // before a line is drawn; until then both margins are 0.
  int32_t yM = 0, yA = 0;
} margins;

}  // namespace

// Pulls both ends of the scale inward by the factor 0.7, so the largest values plot beyond the
// panel's edges. A high of 1000 and a low of -500 give 700 and -350; a low of 70 gives 100, since
// a positive low has to be divided to move inward.
SpreadPanelRange SpreadPanelRangeOf(double hi, double lo) {
  SpreadPanelRange r;
  r.hi = int64_t(std::trunc(hi * 0.7));
  r.lo = lo >= 0 ? int64_t(std::trunc(lo / 0.7)) : int64_t(std::trunc(lo * 0.7));
  return r;
}

// ---- stochastics ----------------------------------------------------------------------------------

void SpreadPrintStcasPanel(int32_t h, int32_t b) {
  if (!PrintCanvas || h <= 0) return;
  const int32_t m = TeisuRec.StcasMrgn;
  SetPrintPenWidth(0);
  Pen(kGreen);
  // Page y grows downward from the panel's bottom b. With h 1000, b 5000 and StcasMrgn 80, yM is
  // 4200, y50 4500, yT 4000 and yA 4800. The line colouring expects yM above yA, which holds for a
  // margin over 50.
  const int32_t y0 = b, yM = ChartTrunc(b - int64_t(h) * m * 0.01), y50 = ChartTrunc(b - h * 0.5), yT = b - h,
                yA = ChartTrunc(b - (100 - m) * h * 0.01);
  for (int32_t y : {y0, yM, y50, yT, yA}) PrintLine(PrintChartLeft, y, SayaChartRight, y);
  margins = {yM, yA};
  SpreadPrintText(ChartTrunc(PrintChartLeft * 0.1), yM - 5, "ストキャス" + std::to_string(100 - m) + "%");
  SpreadPrintText(ChartTrunc(PrintChartLeft - ChartLeft * 0.9), y50 - ChartTrunc(PrintCanvas->PixelsPerInch() / 15.0) - 5,
               "ストキャス50%");
  SpreadPrintText(ChartTrunc(PrintChartLeft * 0.1), yA - 5, "ストキャス" + std::to_string(m) + "%");
  // Clears old results first, so rows that StcasCalc does not write, or all of them when that hook
  // is not set, plot as 0 on the bottom line.
  for (int32_t i = 1; i <= SayaRowNewest; ++i) {
    SayaOscRecordType& r = SayaOscTable[i];
    r.StcasShortFast = r.StcasShortSlow = r.StcasLongFast = r.StcasLongSlow = 0;
  }
  const SayaPrintLinkType& ops = SayaPrintOps();
  const uint8_t f = SayaTeisu.StcasFlags;
  if (f & 2) {
    // An unset length, or one longer than ViewLastBar, falls back to 7. The setting itself is
    // overwritten, so the fallback outlasts this page.
    if (SayaTeisu.StcasShort == 0 || SayaTeisu.StcasShort > ViewLastBar) SayaTeisu.StcasShort = 7;
    // The calculation has to come after the clearing loop and before the drawing, because the line
    // routine reads its values from SayaOscTable.
    if (ops.StcasCalc) ops.StcasCalc(16, ViewFirstBar, ViewLastBar, SayaTeisu.StcasShort);
    SpreadPrintStcasLine(16, h, b, TeisuRec.MojiColor, yT, y0);
  }
  if (f & 4) SpreadPrintStcasLine(17, h, b, TeisuRec.MojiColor, yT, y0);
  if (f & 8) {
    if (SayaTeisu.StcasLong == 0) SayaTeisu.StcasLong = 65;
    if (ops.StcasCalc) ops.StcasCalc(18, ViewFirstBar, ViewLastBar, SayaTeisu.StcasLong);
    SpreadPrintStcasLine(18, h, b, kGreen, yT, y0);
  }
  if (f & 16) SpreadPrintStcasLine(19, h, b, kGreen, yT, y0);
  SetPrintPenWidth(0);
  Pen(TeisuRec.MojiColor);
}

// Joins each dated bar to the previous dated one, so undated rows are bridged without a gap. C
// colours the stretch between the margins and M the stretch beyond them; a segment that crosses a
// margin is drawn in two pieces.
void SpreadPrintStcasLine(int32_t kind, int32_t h, int32_t b, Color C, int32_t yT, int32_t y0) {
  if (!PrintCanvas) return;
  const bool shortLine = kind == 16 || kind == 17;
  const Color E = kind == 16 ? Color(platform::clRed) : Color(TeisuRec.ClrStcasMrgn[1]);
  // The long line's extreme ticks move 30 dots further out, which keeps them clear of the short
  // line's ticks at the same bar.
  if (kind == 18) yT -= 30, y0 += 30;
  const uint8_t bold = (SayaTeisu.StcasFlags & (shortLine ? 32 : 64)) ? 1 : 0;
  const Color M = shortLine ? TeisuRec.ClrStcasMrgn[0] : TeisuRec.ClrStcasMrgn[1];
  const int32_t yM = margins.yM, yA = margins.yA;
  SetPrintPenWidth(bold);
  bool have = false;
  int32_t xp = 0, yp = 0;
  for (int32_t i = std::max(ViewFirstBar, 0); i <= LastDrawn(); ++i) {
    if (!Dated(i)) continue;
    const int32_t x = SayaPrintBarX(i);
    const double v = StcasValue(kind, i);
    const int32_t y = ChartTrunc(b - h * v * 0.01);
    if (have) {
      // The change of colour is placed midway between the two bars instead of at the true crossing
      // point, so a split segment bends slightly at the margin.
      const int32_t D = ChartTrunc((x + xp) * 0.5);
      const bool inside = yM <= yp && yp <= yA && yM <= y && y <= yA;
      // True unless both ends lie beyond the same margin. With margins 4200 and 4800, a move from
      // 4100 to 4500 spans: it is M down to 4200 at D, then C.
      const bool spans = (yp > yM || y > yM) && (yp < yA || y < yA);
      if (inside) {
        Line(C, xp, yp, x, y);
      } else if (spans) {
        // The lower margin is tested first, so a segment crossing both margins is split at yA
        // alone: 4100 to 4900 is C as far as 4800 and M after it.
        if (yp <= yA && yA <= y) {
          Line(C, xp, yp, D, yA);
          Line(M, x, y, D, yA);
        } else if (yp >= yA && yA >= y) {
          Line(M, xp, yp, D, yA);
          Line(C, x, y, D, yA);
        } else if (yp >= yM && yM >= y) {
          Line(C, xp, yp, D, yM);
          Line(M, x, y, D, yM);
        } else if (yp <= yM && yM <= y) {
          Line(M, xp, yp, D, yM);
          Line(C, x, y, D, yM);
        }
      } else {
        Line(M, xp, yp, x, y);
      }
    }
    // Ticks belong to the two fast lines. Values from 97 up or 3 down use E, those from 90 up or
    // 10 down use C; high ticks stand above the panel and low ones below it.
    if (kind == 16 || kind == 18) {
      SetPrintPenWidth(1);
      if (v >= 97) Line(E, x, yT - 3, x, yT - 8);
      else if (v >= 90) Line(C, x, yT - 3, x, yT - 8);
      else if (v <= 3) Line(E, x, y0 + 3, x, y0 + 8);
      else if (v <= 10) Line(C, x, y0 + 3, x, y0 + 8);
      // The tick changed the pen width, so the line's own width is put back before the next
      // segment.
      SetPrintPenWidth(bold);
    }
    have = true;
    xp = x;
    yp = y;
  }
}

// ---- MACD --------------------------------------------------------------------------------------

void SpreadPrintMacdPanel(int32_t h, int32_t b) {
  if (!PrintCanvas || h <= 0) return;
  // Starting hi at 0 keeps zero inside the scale when all values are negative.
  double hi = 0, lo = 30000;
  for (int32_t i = std::max(ViewFirstBar, 0); i <= LastDrawn(); ++i) {
    if (!Dated(i)) continue;
    for (double v : {double(SayaOscTable[i].MacdValue), double(SayaOscTable[i].MacdSignalLine)}) {
      hi = std::max(hi, v);
      lo = std::min(lo, v);
    }
  }
  const SpreadPanelRange r = SpreadPanelRangeOf(hi, lo);
  // Equal ends would make the mapping below divide by zero, as when all values are 0; the panel
  // then stays empty.
  if (r.hi == r.lo) return;
  // Maps r.lo to the bottom b and r.hi to b - h. With r.lo -350, r.hi 700, h 1050 and b 5000, zero
  // lands at 4650 and 700 at 3950, while a value of 1000 lands at 3650, above the panel.
  auto y = [&](double v) { return ChartTrunc(b - (v - double(r.lo)) / double(r.hi - r.lo) * h); };
  const int32_t lx = SayaPrintNarrow == 1 ? ChartTrunc(PrintChartLeft - ChartLeft * 0.6)
                                          : ChartTrunc(PrintChartLeft - ChartLeft * 0.9);
  SetPrintPenWidth(0);
  Pen(TeisuRec.MojiColor);
  for (double v : {0.0, double(r.hi), double(r.lo)}) PrintLine(PrintChartLeft, y(v), SayaChartRight, y(v));
  SpreadPrintText(lx, y(0) + HalfFont(), "MACD 0");
  // The scale is in hundredths, so an r.hi of 700 is labelled 7.
  SpreadPrintText(lx, y(double(r.hi)) + HalfFont(), Num0(r.hi * 0.01));
  SpreadPrintText(lx, y(double(r.lo)) + HalfFont(), Num0(r.lo * 0.01));
  SetPrintPenWidth((TeisuRec.LineBoldFlags & 8) ? 1 : 0);
  const int32_t half = ChartRound(SayaBarWidth * 0.5);
  auto line = [&](bool signal) {
    bool have = false;
    int32_t px = 0, py = 0;
    for (int32_t i = std::max(ViewFirstBar, 0); i <= LastDrawn(); ++i) {
      if (!Dated(i)) continue;
      const int32_t x = SayaPrintBarX(i) + half;
      const int32_t yy = y(signal ? SayaOscTable[i].MacdSignalLine : SayaOscTable[i].MacdValue);
      if (have) {
        // A smaller y is a rise. A flat segment changes nothing and keeps the previous segment's
        // colour, or before the first change the pen that was set ahead of the pass.
        if (yy < py) Pen(signal ? kFuchsia : Color(TeisuRec.ClrMacd[0]));
        else if (yy > py) Pen(signal ? kGreen : Color(TeisuRec.ClrMacd[1]));
        PrintLine(px, py, x, yy);
      }
      have = true;
      px = x;
      py = yy;
    }
  };
  // This bit decides which line lies on top: when set, the signal goes first and the MACD line
  // covers it; otherwise the signal is drawn last.
  if (SayaTeisu.MacdFlags & 4) {
    Pen(TeisuRec.ClrMacdSignal);
    line(true);
    line(false);
  } else {
    line(false);
    Pen(TeisuRec.ClrMacdSignal);
    line(true);
  }
  SetPrintPenWidth(0);
  Pen(TeisuRec.MojiColor);
}

void SpreadPrintHistPanel(int32_t h, int32_t b, int32_t n) {
  if (!PrintCanvas || h <= 0) return;
  const bool small = VisibleBarCount == 12 || VisibleBarCount == 6;
  // With the split flag and 6 or 12 visible bars, the scale comes from the last n bars:
  // ViewLastBar 200 and n 30 start at 171. The drawing loop still begins at ViewFirstBar, so
  // earlier bars can exceed the scale.
  const int32_t start = (ScreenSplitFlags & 1) && small ? ViewLastBar - n + 1 : ViewFirstBar;
  double hi = 0, lo = 30000;
  for (int32_t i = std::max(start, 0); i <= LastDrawn(); ++i) {
    if (!Dated(i)) continue;
    hi = std::max(hi, double(SayaOscTable[i].MacdHistogram));
    lo = std::min(lo, double(SayaOscTable[i].MacdHistogram));
  }
  const SpreadPanelRange r = SpreadPanelRangeOf(hi, lo);
  if (r.hi == r.lo) return;
  auto y = [&](double v) { return ChartTrunc(b - (v - double(r.lo)) / double(r.hi - r.lo) * h); };
  const int32_t y0 = y(0);
  const int32_t half = ChartRound(SayaBarWidth * 0.5);
  bool have = false;
  int32_t px = 0, py = 0;
  for (int32_t i = std::max(ViewFirstBar, 0); i <= LastDrawn(); ++i) {
    if (!Dated(i)) continue;
    const int32_t x = SayaPrintBarX(i) + half, yy = y(SayaOscTable[i].MacdHistogram);
    // The colour follows the change from the previous bar, not the sign of the value. The first
    // bar is compared with py 0, so a positive y gives it ClrMacdHist[1]; an unchanged height
    // keeps the current pen.
    if (yy > py) Pen(TeisuRec.ClrMacdHist[1]);
    else if (yy < py) Pen(TeisuRec.ClrMacdHist[0]);
    // The width is set anew for each bar because the thin line joining the bar tips, drawn below,
    // resets it to 0.
    SetPrintPenWidth(TeisuRec.MacdHistBold == 1 ? 1 : 0);
    PrintLine(x, y0, x, yy);
    if (have) {
      SetPrintPenWidth(0);
      PrintLine(px, py, x, yy);
    }
    have = true;
    px = x;
    py = yy;
  }
  SetPrintPenWidth(0);
  Pen(TeisuRec.MojiColor);
  // The scale lines come after the bars so that they stay visible across them.
  for (double v : {0.0, double(r.hi), double(r.lo)}) PrintLine(PrintChartLeft, y(v), SayaChartRight, y(v));
  const int32_t lx = SayaPrintNarrow == 1 ? ChartTrunc(PrintChartLeft * 0.6) : ChartTrunc(PrintChartLeft - ChartLeft * 0.9);
  if (!small) {
    SpreadPrintText(lx, y0 + HalfFont(), "ﾋｽﾄｸﾞﾗﾑ 0");
    SpreadPrintText(lx + 300, y(double(r.hi)) + HalfFont(), Num0(r.hi * 0.01));
    SpreadPrintText(lx + 300, y(double(r.lo)) + HalfFont(), Num0(r.lo * 0.01));
  }
  Pen(TeisuRec.MojiColor);
}
