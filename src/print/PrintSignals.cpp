// Trading aids over the printed price area: parabolic, five-month lines,
// channel, close lines, volume average, Ichimoku, three-point marks, the
// peak/trough analysis with its stop order, the 5-day band method with its
// trade table, safety-zone and chandelier stops, order targets, the TK and
// QVZ marks, and the trade-system pass that strings them together. The values
// come from the chart's kernels; only the drawing is the printer's.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartBandMethod.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartPane.h"
#include "chart/ChartStops.h"
#include "chart/ChartSystemLines.h"
#include "platform/Pump.h"
#include "print/ChrtPrnt.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;

// The reference is taken without a null test, so whatever reaches it must run with PrintCanvas
// set. The larger drawing routines return early when it is null; PrintPixelVLine leaves that to
// its caller.
platform::Canvas& C() { return *PrintCanvas; }
// Guards the table index and the content at once: false for a bar number outside
// 1..IndicatorLastRow, so the Date read behind it stays within the rows in use, and false for a
// row that holds no bar.
bool Dated(int32_t i) { return i >= 1 && i <= IndicatorLastRow && BarArray[i].Date != 0; }
// Midway between this bar's left edge and the next one's. With edges at 100 and 107 the value
// before truncation is 103.5.
int32_t CentreX(int32_t i) { return ChartTrunc((PrintBarX(i) + PrintBarX(i + 1)) * 0.5); }
// Takes the bar's last pixel column as its right end, one less than the next bar's edge: edges 100
// and 107 give (100 + 106) / 2 = 103.
int32_t CentreX1(int32_t i) { return ChartTrunc((PrintBarX(i) + PrintBarX(i + 1) - 1) * 0.5); }
// The centre of the bar after i, for levels worked out from bar i that are plotted against the
// following one.
int32_t NextCentreX(int32_t i) { return ChartTrunc((PrintBarX(i + 1) + PrintBarX(i + 2) - 1) * 0.5); }
// Tests the left border only; the right end is bounded by the callers' loops.
bool Visible(int32_t x) { return x >= PrintChartLeft; }
void IndicatorPen() { SetPrintPenWidth((TeisuRec.LineBoldFlags & 8) ? 1 : 0); }
void Seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color c) {
  C().SetPenColor(c);
  PrintLine(x1, y1, x2, y2);
}
std::string MonthDay(int32_t i) {
  if (!Dated(i)) return "";
  int y = 0, m = 0, d = 0;
  DecodeDay(BarArray[i].Date, y, m, d);
  return ZeroPad2(m) + "/" + ZeroPad2(d);
}
// Null when the current index is outside 1..MeigaraCount, so callers must test the pointer before
// using a stock's own settings.
const MeigaraRecordType* Stock() {
  return (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) ? &MeigaraList[CurMeigaraIndex] : nullptr;
}

}  // namespace

// A dotted vertical line in either direction. y is advanced before the pixel is set, so the upper
// end stays blank and the last pixel may lie one past the lower end: 10 to 15 sets 12, 14 and 16.
// Equal ends draw nothing.
void PrintPixelVLine(int32_t x, int32_t y1, int32_t y2, Color c) {
  int32_t y = std::min(y1, y2);
  const int32_t e = std::max(y1, y2);
  while (y < e) {
    y += 2;
    C().SetPixel(x, y, c);
  }
}

void PrintRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  PrintLine(x1, y1, x1, y2);
  PrintLine(x2, y1, x2, y2);
  PrintLine(x1, y1, x2, y1);
  PrintLine(x1, y2, x2, y2);
}

// ---- parabolic --------------------------------------------------------------------------------

void PrintParabolic() {
  if (!PrintCanvas) return;
  // Named so that it lives until the function returns; an unnamed temporary would end on this
  // line, before anything is drawn.
  const PrintPriceAreaClip clip;
  const Color colour = TeisuRec.ClrParabolic;
  const uint8_t s = TeisuRec.ParabolicStyle;
  C().SetPenColor(colour);
  // the kernel's stops of the printed bars, computed from the first bar as the chart draws them
  int32_t trend = 1, previousTrend = 1;
  // The run goes one bar past the last printed one where the loaded bars and the table allow it.
  // It leaves its stops in IndicatorTable, which the loop below reads, so it has to come first.
  ParabolicRun(1, std::min({PrintLastBar + 1, LoadedBarCount, IndicatorLastRow}), trend, previousTrend, nullptr,
               nullptr);
  int32_t count = 0, px = 0, py = 0;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (!Dated(i)) continue;
    ++count;
    const int32_t x = CentreX(i);
    if (!Visible(x)) continue;
    const int32_t y = PrintPriceY(ChartTrunc(IndicatorTable[i].ParabolicSar));
    auto block = [&] {
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) C().SetPixel(x + dx, y + dy, colour);
    };
    // Bit 1 wins over bit 2: a 3 by 3 block alone, or the block inside five rings of radius 3 to
    // 7. The brush is cleared for the rings because each larger one is drawn later and a filled
    // one would cover those inside it; it goes back to solid for later drawing.
    if (s & 1) {
      block();
    } else if (s & 2) {
      C().SetBrushStyle(platform::BrushStyle::Clear);
      for (int32_t j = 3; j <= 7; ++j) C().Ellipse(x + j, y + j, x - j, y - j);
      C().SetBrushStyle(platform::BrushStyle::Solid);
      block();
    }
    // The first dated bar has no predecessor to join. Bit 4 joins the stops with pen width 0 and
    // wins over bit 8, which uses width 1; with neither bit the stops stand alone.
    if (count > 1) {
      if (s & 4) {
        SetPrintPenWidth(0);
        Seg(x, y, px, py, colour);
      } else if (s & 8) {
        SetPrintPenWidth(1);
        Seg(x, y, px, py, colour);
      }
    }
    px = x;
    py = y;
  }
}

// ---- five-month lines, channel, close lines ----------------------------------------------------

void PrintFiveMonthLine() {
  if (!PrintCanvas) return;
  // The averages over the loaded bars; the page's own range and the live
  // quote bar stay as they were.
  const int32_t keepStart = PrintChartStartBar, keepLoaded = LoadedBarCount;
  // QvzLineCalc is to work over the full 1000 bars, while Average1 and Average2 also hold the
  // averages other routines draw. Both columns are therefore copied first, row 0 included so that
  // indexes match, and put back at the end.
  LoadedBarCount = 1000;
  std::vector<float> keep1(IndicatorLastRow + 1), keep2(IndicatorLastRow + 1);
  for (int32_t i = 0; i <= IndicatorLastRow; ++i) {
    keep1[i] = AverageTable[i].Average1;
    keep2[i] = AverageTable[i].Average2;
  }
  QvzLineCalc(1, TeisuRec.FiveMonthHigh, 1, 0);
  QvzLineCalc(2, TeisuRec.FiveMonthLow, 2, 0);
  SetPrintPenWidth(TeisuRec.FiveMonthBold ? 1 : 0);
  int32_t search = 1, points = 0, px = 0, py1 = 0, py2 = 0, y1 = 0, y2 = 0;
  for (int32_t i = PrintFirstBar - 1; i <= PrintLastBar; ++i) {
    if (i < 1 || i > IndicatorLastRow) continue;
    const int32_t x = CentreX(i);
    if (!Visible(x)) continue;
    if (BarArray[i].Date != 0) {
      int yy = 0, mm = 0, dd = 0;
      DecodeDay(BarArray[i].Date, yy, mm, dd);
      // Finds the first dated bar of the printed bar's year and month and takes both levels from
      // it, so the bars of one month share one level. search stays on the match: later bars of
      // that month hit at once and a new month is looked for from there on, not from bar 1. When
      // nothing matches, y1 and y2 keep the previous levels.
      for (int32_t j = search; j <= LoadedBarCount; ++j) {
        if (BarArray[j].Date == 0) continue;
        int y2_ = 0, m2 = 0, d2 = 0;
        DecodeDay(BarArray[j].Date, y2_, m2, d2);
        if (y2_ == yy && m2 == mm) {
          y1 = PrintPriceY(ChartTrunc(AverageTable[j].Average1));
          y2 = PrintPriceY(ChartTrunc(AverageTable[j].Average2));
          search = j;
          break;
        }
      }
    }
    // Counts visible bars. Joining begins with the third, so the first segment runs from the
    // second point to the third; a previous y of 0 means no level was found yet and draws nothing.
    ++points;
    if (points >= 3) {
      if (py1 > 0) Seg(px, py1, x, y1, platform::clBlue);
      if (py2 > 0) Seg(px, py2, x, y2, platform::clFuchsia);
    }
    px = x;
    py1 = y1;
    py2 = y2;
  }
  // Without this, whatever reads these columns next, such as PrintChannel with k = 2, would draw
  // the five-month values instead of its own average.
  for (int32_t i = 0; i <= IndicatorLastRow; ++i) {
    AverageTable[i].Average1 = keep1[i];
    AverageTable[i].Average2 = keep2[i];
  }
  PrintChartStartBar = keepStart;
  LoadedBarCount = keepLoaded;
  C().SetPenColor(platform::clBlack);
}

void PrintChannel(int32_t k, int32_t w) {
  if (!PrintCanvas) return;
  // the channel of a steep stretch stays in the price area (it ran up over
  // the page's header line)
  const PrintPriceAreaClip clip;
  // The two factors are reciprocals, so the lines lie at equal ratios above and below the average.
  // Each differs from it by w percent of the midpoint between the two: w = 10 gives 210/190 =
  // 1.105 and 190/210 = 0.905, so an average of 1000 gets lines near 1105 and 905. w must stay
  // under 200, where the divisor reaches zero.
  const float u = float(w + 200) / float(200 - w), l = float(200 - w) / float(200 + w);
  float v = 0;
  int32_t pu = 0, pl = 0, px = 0;
  Color pen = C().PenColor();
  for (int32_t i = PrintFirstBar - 1; i <= PrintLastBar; ++i) {
    if (i < 1 || i > IndicatorLastRow) continue;
    // Steps from Average1 to the k-th average by pointer, which relies on Average1 to Average4
    // lying next to each other in the record. Another k leaves v at 0, and the test below then
    // skips every bar.
    if (k >= 1 && k <= 4) v = (&AverageTable[i].Average1)[k - 1];
    const int32_t x = CentreX(i);
    if (!(v > 0) || !Visible(x)) continue;
    const int32_t yu = PrintPriceY(ChartTrunc(v * u)), yl = PrintPriceY(ChartTrunc(v * l));
    if (pu > 0 || pl > 0) {
      // y grows downward, so a smaller previous y means the upper line has fallen and takes the
      // down colour. A level stretch keeps the last colour, and the lower line uses the colour
      // chosen for the upper one.
      if (pu < yu)
        pen = TeisuRec.ClrMvaDown[std::clamp(k, 1, 4) - 1];
      else if (pu > yu)
        pen = TeisuRec.ClrMvaUp[std::clamp(k, 1, 4) - 1];
      Seg(px, pu, x, yu, pen);
      Seg(px, pl, x, yl, pen);
    }
    px = x;
    pu = yu;
    pl = yl;
  }
  C().SetPenColor(platform::clBlack);
}

void PrintHighLowLine(int32_t kind, Color colour) {
  if (!PrintCanvas) return;
  C().SetPenColor(colour);
  int32_t placed = 0, px = 0, py = 0;
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    // RunFlag at 0 is a request to stop. It is set back to 1 before leaving, so the request ends
    // this line only and a following call draws again.
    if (RunFlag == 0) {
      RunFlag = 1;
      return;
    }
    if (i < 1 || i > IndicatorLastRow) continue;
    const float v = kind == 1 ? IndicatorTable[i].HighLine : IndicatorTable[i].LowLine;
    const int32_t x = CentreX(i);
    if (!(v > 0) || !Visible(x)) continue;
    const int32_t y = PrintPriceY(ChartTrunc(v));
    // The first two points are set as single pixels and lines start with the third. Only points
    // with y above 0 count toward that.
    if (placed < 2)
      C().SetPixel(x, y, colour);
    else
      Seg(x, y, px, py, colour);
    if (y > 0) ++placed;
    px = x;
    py = y;
  }
}

void PrintHighLowLines() {
  SetPrintPenWidth((TeisuRec.LineBoldFlags & 0x10) ? 1 : 0);
  if (TeisuRec.HighLowFlags & 1) {
    // Both settings share the HighLine and LowLine columns, so each pair has to be drawn before
    // the next calculation overwrites it. Moving the two calculations together would print the
    // long lines twice.
    HighLowCloseCalc(TeisuRec.HighLowShort[0]);
    PrintHighLowLine(1, platform::clBlack);
    PrintHighLowLine(2, platform::clBlack);
  }
  if (TeisuRec.HighLowFlags & 2) {
    HighLowCloseCalc(TeisuRec.HighLowLong[0]);
    PrintHighLowLine(1, platform::clRed);
    PrintHighLowLine(2, platform::clBlue);
  }
}

// ---- volume average ---------------------------------------------------------------------------

void PrintVolumeAverage(int32_t n) {
  if (!PrintCanvas || n <= 0) return;
  IndicatorPen();
  double sum = 0;
  int32_t j = 0, k = 0, px = 0, py = 0;
  // Starts n bars early so that the first printed bar already has a full sum. For n = 5 and a
  // first bar of 100 it starts at 95: bar 99 completes the first five volumes, and bar 100 adds
  // its own and drops bar 95's. The start is never below n.
  for (int32_t i = std::max(PrintFirstBar - n, n); i <= PrintLastBar; ++i) {
    if (!Dated(i)) continue;
    ++j;
    sum += BarArray[i].Volume;
    if (j > n && i - n >= 1) sum -= BarArray[i - n].Volume;
    // Rows with fewer than n volumes behind them are stored as 0. Drawing waits for j > n, so that
    // both ends of a segment are full averages.
    IndicatorTable[i].VolumeAverage = j < n ? 0.0f : float(sum / n);
    const int32_t x = CentreX1(i);
    if (!Visible(x)) continue;
    const int32_t y = PrintVolumeY(IndicatorTable[i].VolumeAverage);
    ++k;
    if (k > 1 && j > n) Seg(px, py, x, y, TeisuRec.ClrVolAv);
    px = x;
    py = y;
  }
  C().SetPenColor(platform::clBlack);
}

// ---- Ichimoku ---------------------------------------------------------------------------------

void PrintIchimoku(int32_t a, int32_t s, int32_t b) {
  if (!PrintCanvas) return;
  // Fills IchimokuTable, which the loop only reads, so the periods must be passed here before any
  // drawing.
  IchimokuCalc(a, s, b);
  IndicatorPen();
  bool c1 = false, c2 = false, c3 = false;
  int32_t px = 0, pg = 0, ph = 0, yConvP = 0, yBaseP = 0, yAP = 0, yCP = 0, yBP = 0;
  // Begins 51 bars before the chart start, or at bar 1, because the spans are plotted s bars to
  // the right: a row left of the page can still put a cloud point on it.
  for (int32_t i = std::max(PrintChartStartBar - 52 + 1, 1); i <= PrintLastBar; ++i) {
    if (RunFlag == 0) {
      RunFlag = 1;
      return;
    }
    if (i > IndicatorLastRow) break;
    const auto& r = IchimokuTable[i];
    // One row is drawn at three places: conversion and base at its own bar, the spans s bars
    // later, the close s bars earlier. With s = 26, row 200 puts its cloud at bar 226 and its
    // close at bar 174.
    const int32_t x = CentreX(i), g = PrintBarX(i + s), h = PrintBarX(i - s);
    if (r.IchimokuConversion != 0 && Visible(x)) {
      const int32_t y = PrintPriceY(ChartTrunc(r.IchimokuConversion));
      if (!c1)
        C().SetPixel(x, y, platform::clLime);
      else
        Seg(px, yConvP, x, y, platform::clLime);
      c1 = true;
      yConvP = y;
    }
    if (r.IchimokuBase != 0 && Visible(g)) {
      const int32_t yB = PrintPriceY(ChartTrunc(r.IchimokuBase)), yA = PrintPriceY(ChartTrunc(r.IchimokuSpanA));
      const int32_t yC = PrintPriceY(BarArray[i].Close);
      // Each of c1, c2 and c3 marks whether its lines have started. The first point is a pixel
      // because there is no earlier point to join, and the spans can start at different rows than
      // the conversion line.
      if (!c2) {
        C().SetPixel(x, yB, platform::clRed);
        C().SetPixel(g, yA, platform::clLime);
        C().SetPixel(h, yC, platform::clGreen);
      } else {
        Seg(px, yBaseP, x, yB, platform::clRed);
        Seg(pg, yAP, g, yA, platform::clLime);
        if (Visible(ph)) Seg(ph, yCP, h, yC, platform::clGreen);
      }
      c2 = true;
      yBaseP = yB;
      yAP = yA;
      yCP = yC;
      if (r.IchimokuSpanB != 0) {
        const int32_t yS = PrintPriceY(ChartTrunc(r.IchimokuSpanB));
        if (!c3)
          C().SetPixel(g, yS, platform::clBlue);
        else
          Seg(pg, yBP, g, yS, platform::clBlue);
        c3 = true;
        yBP = yS;
        // The larger y is lower on the page, so lime marks rows where span A lies under span B,
        // and blue the rest. PrintPixelVLine sets every second pixel, so the paper shows through
        // the cloud.
        IchimokuCloudColor = yA > yS ? platform::clLime : platform::clBlue;
        PrintPixelVLine(g, yA, yS, IchimokuCloudColor);
      }
    }
    px = x;
    pg = g;
    ph = h;
    // Lets waiting window messages run during a long print, which gives RunFlag a chance to be
    // cleared; the test at the top of the loop then ends the drawing.
    platform::ProcessMessages();
  }
  C().SetPenColor(platform::clBlack);
}

// ---- three-point marks ------------------------------------------------------------------------

// The mark's colour on paper for deviation d, VR vr and RSI r; 0xFFFFFFFF none.
Color PrintSantenColour(double d, double vr, double r) {
  // On the low side all three conditions are needed for the stronger colour: d = -16, vr = 60, r =
  // 20 gives red, but r = 30 gives purple. On the high side VR or RSI alone is enough: d = 16, vr
  // = 100, r = 75 gives black. Deviations from -12 to 12, both included, give no mark.
  if (d < -12) return (d < -15 && vr < 70 && r < 25) ? platform::clRed : platform::clPurple;
  if (d > 12) return (d > 15 && (vr > 250 || r > 70)) ? platform::clBlack : platform::clLime;
  return platform::clInvalid;
}

void PrintSantenSigns() {
  if (!PrintCanvas) return;
  const Color pen = C().PenColor(), brush = C().BrushColor();
  IndicatorPen();
  // The marks hang below the price area or below the whole chart, depending on the flag. Pages
  // wider than 4000 get larger marks, 8 by 18 instead of 2 by 8.
  const int32_t base = (TeisuRec.ZenGamenFlags & 1) ? PriceAreaBottom : ChartBottom;
  const bool wide = PageWidth > 4000;
  for (int32_t i = std::max(PrintFirstBar, 1); i <= std::min(PrintLastBar, LoadedBarCount); ++i) {
    if (!Dated(i)) continue;
    const int32_t x = CentreX(i);
    if (!Visible(x)) continue;
    const auto& row = IndicatorTable[i];
    const Color c = PrintSantenColour(row.ExtraDeviation, row.Vr, row.Rsi);
    if (c == platform::clInvalid) continue;
    C().SetPenColor(c);
    C().SetBrushColor(c);
    if (wide)
      C().Rectangle(x - 4, base + 2, x + 4, base + 20);
    else
      C().Rectangle(x - 1, base + 2, x + 1, base + 10);
  }
  SetPrintPenWidth(0);
  C().SetPenColor(pen);
  C().SetBrushColor(brush);
}

// ---- peaks and troughs ------------------------------------------------------------------------

namespace {

// One pass of the peak/trough analysis over the page: a turn is a close past
// the last peak less, or the last trough more, than the settings' percentage.
// q: 1 rising (last turn a trough), -1 falling, 0 not yet turned.
struct YamaTaniRun {
  // H and L are the current peak and trough, at bars d and e. HtoL = H * lo is the price a close
  // must fall under to confirm the peak, LtoH = L * up the one it must exceed to confirm the
  // trough. L = 300000 stands for no trough yet. stopBar is the bar that set the extreme held in
  // StopOrderPrice.
  float lo = 0, up = 0;
  int32_t H = 0, L = 300000, HtoL = 0, LtoH = 0, d = 0, e = 0, q = 0, stopBar = 0;
  double rateSum = 0, absSum = 0, daySum = 0;
  int32_t count = 0, markX = 0, markY = 0;

  void Mark(int32_t x, int32_t y) {
    markX = x;
    markY = y;
  }
  // the first dated bar of the lead-in opens the peak and the trough
  void Seed(int32_t start, int32_t n) {
    // Peak and trough both start from the same bar, the first dated one of the 2n bars that end at
    // start, so d equals e until the loop moves one of them. With no dated bar there the initial
    // values stay.
    for (int32_t i = std::max(start - 2 * n + 1, 1); i <= start; ++i) {
      if (!Dated(i)) continue;
      H = BarArray[i].High;
      L = BarArray[i].Low;
      HtoL = ChartTrunc(H * double(lo));
      LtoH = ChartTrunc(L * double(up));
      d = e = i;
      return;
    }
  }
  void SplitAdjust(const KabukaBarRecordType& b) {
    if (b.SplitFactor == 0) return;
    // A positive factor is in thousandths and a negative one is a whole divisor: 2000 turns a peak
    // of 1000 into 500, -10 turns it into 100.
    const double f = b.SplitFactor > 0 ? b.SplitFactor / 1000.0 : -double(b.SplitFactor);
    H = ChartTrunc(H / f);
    L = ChartTrunc(L / f);
  }
  // rising: a new high, or a close under the peak's turn
  void Rising(int32_t i, const KabukaBarRecordType& b, int32_t hiOC, int32_t loOC) {
    // Also entered with q = 0, so the first move is looked for upward: a new high sets q to 1, a
    // close under HtoL sets it to -1. StopOrderPrice here is still the highest open or close since
    // the turn, not an order price; stopBar is compared before the maximum is taken, or it would
    // never move.
    if (b.High > H) {
      H = b.High;
      HtoL = ChartTrunc(H * double(lo));
      d = i;
      q = 1;
      if (hiOC > StopOrderPrice) stopBar = i;
      StopOrderPrice = std::max(StopOrderPrice, hiOC);
    } else if (b.Close > 0 && b.Close < HtoL) {
      q = -1;
      // The finished rise is counted before L and e are replaced, since Count reads H and L
      // itself. A trough of 0 would divide by zero, and 300000 means none was found, so neither is
      // counted.
      if (L != 0 && L != 300000) Count(double(H - L) / L, i - e);
      L = b.Low;
      e = i;
      LtoH = ChartTrunc(L * double(up));
      // After the turn the tracking starts over in the other direction, from this bar's lower open
      // or close. Keeping the old value would carry the peak's price into the falling phase.
      StopOrderPrice = std::min(300000, loOC);
      stopBar = i;
      MarkPeak(i);
    } else {
      if (hiOC > StopOrderPrice) stopBar = i;
      StopOrderPrice = std::max(StopOrderPrice, hiOC);
    }
  }
  // falling: a new low, or a close over the trough's turn
  void Falling(int32_t i, const KabukaBarRecordType& b, int32_t hiOC, int32_t loOC) {
    // The mirror of Rising, entered only with q = -1: a new low moves the trough down, and a close
    // over LtoH confirms it, counts the fall relative to H and starts the rise. A low of 0 is not
    // taken as a price.
    if (b.Low > 0 && b.Low < L) {
      L = b.Low;
      LtoH = ChartTrunc(L * double(up));
      e = i;
      if (loOC < StopOrderPrice) stopBar = i;
      StopOrderPrice = std::min(StopOrderPrice, loOC);
    } else if (b.Close > LtoH) {
      q = 1;
      if (H != 0) Count(double(H - L) / H, i - d);
      H = b.High;
      d = i;
      HtoL = ChartTrunc(H * double(lo));
      StopOrderPrice = std::max(0, hiOC);
      stopBar = i;
      MarkTrough(i);
    } else {
      if (loOC < StopOrderPrice) stopBar = i;
      StopOrderPrice = std::min(StopOrderPrice, loOC);
    }
  }
  // days is a difference of bar numbers, so on weekly or monthly bars it counts weeks or months.
  // absSum adds the swing in price, rateSum its share of the starting extreme.
  void Count(double rate, int32_t days) {
    ++count;
    rateSum += std::fabs(rate);
    absSum += std::abs(H - L);
    daySum += days;
  }
  void MarkPeak(int32_t i) {
    C().SetPenColor(platform::clBlue);
    C().SetFontColor(platform::clBlue);
    // Bit 1 labels the extreme at its own bar d, bit 2 the turn price at bar i where the close
    // confirmed it. With both set the second Mark replaces the first, and Summary is placed under
    // the turn.
    if (YamaTaniMode & 1) {
      const int32_t x = CentreX(d), y = PrintPriceY(H);
      PrintLine(x - 250, y, x, y);
      PrintTextOut(x - 500, y - 6, std::to_string(H) + "山" + MonthDay(d));
      Mark(x, y);
    }
    if (YamaTaniMode & 2) {
      const int32_t x = CentreX(i), y = PrintPriceY(HtoL);
      PrintLine(x, y, x - 250, y);
      PrintTextOut(x - 500, y - 6, std::to_string(HtoL) + "山超" + MonthDay(i));
      Mark(x, y);
    }
  }
  void MarkTrough(int32_t i) {
    C().SetPenColor(platform::clRed);
    C().SetFontColor(platform::clRed);
    if (YamaTaniMode & 1) {
      const int32_t x = CentreX(e), y = PrintPriceY(L);
      PrintLine(x + 250, y, x, y);
      PrintTextOut(x + 250, y - 6, std::to_string(L) + "谷" + MonthDay(e));
      Mark(x, y);
    }
    if (YamaTaniMode & 2) {
      const int32_t x = CentreX(i), y = PrintPriceY(LtoH);
      PrintLine(x, y, x + 250, y);
      PrintTextOut(x + 250, y - 6, std::to_string(LtoH) + "谷超" + MonthDay(i));
      Mark(x, y);
    }
  }
  // at the last bar: the turn that would decide the next peak or trough
  void Decision() {
    // The later of the two extremes is the one awaiting confirmation. If neither moved since Seed,
    // d equals e and the trough is taken.
    const bool peak = e < d;
    const int32_t x = PrintBarX(peak ? d : e), y = PrintPriceY(peak ? HtoL : LtoH);
    const Color col = peak ? platform::clNavy : platform::clRed;
    const std::string word = peak ? std::to_string(HtoL) + "山決定" : std::to_string(LtoH) + "谷決定";
    C().SetPenColor(col);
    C().SetFontColor(col);
    PrintLine(x - 250, y, x + 250, y);
    PrintLine(PrintChartLeft, y, PrintChartLeft + 400, y);
    // Called before the label is written, because it returns the height at which the label clears
    // the stop order's own. It changes the font colour too, hence the second SetFontColor.
    const int32_t wordY = StopOrder(col, y);
    C().SetFontColor(col);
    PrintTextOut(x + 215, wordY, word);
  }
  // The stop order 3% past the extreme since the last turn; the y of the
  // decision's label at `yd` comes back. Each label stands on its own line;
  // two levels closer than a label's height would have each label over the
  // other's line: the upper label then goes above its line, the lower one
  // below its own.
  int32_t StopOrder(Color col, int32_t yd) {
    const int32_t sx = PrintBarX(stopBar);
    if (q > 0) {
      // 0.9708737864 is 1/1.03, so the sell stop lies about 3% under the highest body price and
      // the buy stop 3% over the lowest; 0.5 rounds to the nearest yen. An extreme of 1000 gives
      // 971 when rising and 1030 when falling. This overwrites the tracked extreme, so it must run
      // after the last bar has been handled.
      StopOrderPrice = ChartTrunc(StopOrderPrice * 0.9708737864 + 0.5);
      col = platform::clNavy;
    } else if (q < 0) {
      StopOrderPrice = ChartTrunc(StopOrderPrice * 1.03 + 0.5);
      col = platform::clRed;
    }
    // With no turn yet there is no direction for an order: nothing is drawn and the decision label
    // keeps its usual place.
    if (q == 0) return yd - 4;
    C().SetPenColor(col);
    C().SetFontColor(col);
    const int32_t ys = PrintPriceY(StopOrderPrice);
    const std::string t = std::to_string(StopOrderPrice) + (q > 0 ? "逆指値売" : "逆指値買");
    int32_t atLeft = ys - 4, atBar = ys - 6, decision = yd - 4;
    const int32_t th = C().TextHeight(t);
    // For ys = 200, yd = 205 and a label height of 12, the levels are too close: the stop order's
    // label goes to 200 - 13 = 187 and the decision's to 205 + 2 = 207. At equal heights the stop
    // order takes the upper place.
    if (std::abs(ys - yd) <= th) {
      const int32_t upper = std::min(ys, yd) - th - 1, lower = std::max(ys, yd) + 2;
      atLeft = atBar = ys <= yd ? upper : lower;
      decision = ys <= yd ? lower : upper;
    }
    PrintLine(PrintChartLeft, ys, PrintChartLeft + 400, ys);
    PrintTextOut(PrintChartLeft, atLeft, t);
    if (ChartKind != ChartKindType::Kabuka && q > 0) {
      PrintLine(sx - 300, ys, sx + 215, ys);
      PrintTextOut(sx - 350, atBar, t);
    } else if (ChartKind != ChartKindType::Kabuka) {
      PrintLine(sx - 200, ys, sx + 200, ys);
      PrintTextOut(sx - 350, atBar, t);
    } else {
      PrintLine(sx - 300, ys, sx + 300, ys);
      PrintTextOut(sx + 215, atBar, t);
    }
    return decision;
  }
  // the averages of the swings, under the last mark
  void Summary(int32_t start, int32_t end, float rate) {
    // Divides by count, so it may only be called after at least one finished swing; PrintYamaTani
    // tests for that.
    const int32_t avgSwing = ChartTrunc(absSum / count + 0.5), avgDays = ChartTrunc(daySum / count + 0.5);
    C().SetFontColor(platform::clBlack);
    const int32_t x = markX, y = markY;
    const int32_t D = Dated(end) && Dated(start) ? BarArray[end].Date - BarArray[start].Date + 1 : 0;
    PrintTextOut(x - 180, y + 37, "平均日数　：");
    PrintTextOut(x - 100, y + 37, PadLeft(std::to_string(avgDays), 10) + "日   ");
    PrintTextOut(x - 180, y + 50, "発生回数　：");
    PrintTextOut(x - 100, y + 50, PadLeft(std::to_string(count), 10) + "回   ");
    PrintTextOut(x - 180, y + 63, "平均利益　：");
    PrintTextOut(x - 100, y + 63, PadLeft(std::to_string(avgSwing), 10) + "円   ");
    PrintTextOut(x - 180, y + 78, "平均利益率： ");
    PrintTextOut(x - 100, y + 78, PadLeft(FormatN(rate * 100.0, 5, 1), 10) + "％   ");
    // An average length that rounds to 0 bars cannot be divided by, so this row is left out.
    if (avgDays != 0) {
      PrintTextOut(x - 185, y + 91, "年換算利益率：");
      PrintTextOut(x - 100, y + 91, PadLeft(FormatN(rate * 100.0 / avgDays * D, 5, 1), 10) + "％   ");
    }
  }
};

}  // namespace

PrintYamaTaniResult PrintYamaTani(int32_t bar, int32_t n) {
  (void)bar;
  PrintYamaTaniResult res;
  if (!PrintCanvas) return res;
  const int32_t fontKeep = C().FontSize();
  C().SetFontSize(8);
  const int32_t Y = TeisuRec.YamataniPercent;
  YamaTaniRun run;
  // For a setting of 10, lo = 190/210 = 0.905 and up = 210/190 = 1.105: after a high of 1000 a
  // close under about 904 confirms the peak. The setting must stay under 200 to keep both factors
  // positive and the divisor nonzero.
  run.lo = float(200 - Y) / float(200 + Y);
  run.up = float(200 + Y) / float(200 - Y);
  // A global that outlives the call; left from an earlier print it would act as an extreme this
  // page never reached.
  StopOrderPrice = 0;
  // A start of at least 2 * n keeps Seed's lead-in from being cut short at bar 1: with n = 130 the
  // first page bar used is 260 or later.
  const int32_t start = std::max(PrintChartStartBar, 2 * n), end = std::min(PrintLastBar, 1001);
  run.Seed(start, n);
  for (int32_t i = start + 1; i <= end; ++i) {
    if (!Dated(i)) continue;
    const auto& b = BarArray[i];
    run.SplitAdjust(b);
    const int32_t hiOC = std::max(b.Open, b.Close), loOC = std::min(b.Open, b.Close);
    // q is read afresh for each bar, so the bar that confirms a turn is handled once, and the
    // other direction takes over with the next bar.
    if (run.q >= 0)
      run.Rising(i, b, hiOC, loOC);
    else
      run.Falling(i, b, hiOC, loOC);
    // Reached only when the last bar is dated, because undated bars leave the loop body earlier.
    // It must follow Rising or Falling so that this bar counts toward the extreme.
    if (i == end && (TeisuRec.SystemLineFlags & 4)) run.Decision();
  }
  if (run.count > 0) {
    res.AverageRate = float(run.rateSum / run.count);
    if (YamaTaniMode & 8) run.Summary(start, end, res.AverageRate);
  }
  res.State = run.q;
  res.Count = run.count;
  C().SetFontSize(fontKeep);
  C().SetPenColor(platform::clBlack);
  C().SetFontColor(platform::clBlack);
  return res;
}

// ---- 5-day band method ------------------------------------------------------------------------

void PrintBandMethodTrades() {
  if (!PrintCanvas) return;
  const int32_t F = TeisuRec.Day5QvzFlags;
  const BandMethodKind kind = BandMethodOf(F);
  // The chart's kernel over the print range, from two bars before its start.
  const BandMethodRun run = BandMethodCompute(PrintChartStartBar + 3, PrintLastBar, kind);
  // The targets and the rows are stored whatever the drawing flags say, so they are available even
  // when neither lines nor table are asked for. The rows are cleared first, or a second call would
  // append to the old ones.
  Day5QvzBuyTarget = run.BuyTarget;
  Day5QvzSellTarget = run.SellTarget;
  PrintBandRows.clear();
  for (const BandMethodRow& r : run.Rows) {
    PrintBandRowType b;
    b.Kind = r.Type == BandMethodRow::Sell ? 'S' : r.Type == BandMethodRow::Buy ? 'B' : 'C';
    b.Date = Dated(r.Bar) ? BarArray[r.Bar].Date : 0;
    b.Price = r.Price;
    b.HasProfit = r.HasProfit;
    b.Profit = r.Profit;
    b.Cumulative = r.Cumulative;
    PrintBandRows.push_back(b);
  }
  IndicatorPen();
  const Color buy = TeisuRec.ClrFiveDayQvz[0], sell = TeisuRec.ClrFiveDayQvz[1];
  if (F & 1) {
    const int32_t start = run.Levels.empty() ? 0 : run.Levels.front().Bar;
    int32_t px = 0, pys = 0, pyb = 0;
    for (const BandMethodLevel& l : run.Levels) {
      const int32_t ys = PrintPriceY(l.Sell), yb = PrintPriceY(l.Buy), x = NextCentreX(l.Bar);
      // The lines begin five bars after the first level, and only with four or more bars counted.
      // The first piece is halved: with the first level at bar 100, bar 105 is joined to the
      // midpoint between it and the level before, and bar 106 on to the full previous point.
      if (l.Counted >= 4 && l.Bar >= start + 5) {
        const bool half = l.Bar == start + 5;
        const int32_t tx = half ? (x + px) / 2 : px;
        Seg(x, ys, tx, half ? (ys + pys) / 2 : pys, sell);
        Seg(x, yb, tx, half ? (yb + pyb) / 2 : pyb, buy);
      }
      px = x;
      pys = ys;
      pyb = yb;
    }
  }
  if (F & 2) {
    for (const BandMethodRow& r : run.Rows) {
      // The Current row is the present state and not a trade, so it gets no line, nor do trades up
      // to the bar after the chart start.
      if (r.Type == BandMethodRow::Current || r.Bar <= PrintChartStartBar + 1) continue;
      const int32_t x = CentreX1(r.Bar);
      Seg(x, ChartTop, x, ChartBottom, r.Type == BandMethodRow::Sell ? sell : buy);
    }
    std::string name;
    if (const MeigaraRecordType* m = Stock()) name = m->Name.Get();
    const auto window = nav::Ask(nav::ChartLineFormShow, std::to_string(CurMeigaraCode) + " " + name);
    // Two tests, because the request may return nothing at all or an empty canvas pointer; the
    // table is written only when both are present.
    if (window && *window) {
      platform::Canvas& w = **window;
      w.SetBrushColor(platform::clMenu);
      w.SetFontColor(platform::clBlack);
      BandMethodTableWrite(w, run);
    }
  }
  C().SetPenColor(platform::clBlack);
}

// ---- safety zone and chandelier ---------------------------------------------------------------

void PrintSafetyZone(int32_t M, int32_t& shortStop, int32_t& longStop) {
  if (!PrintCanvas) return;
  const int32_t N = TeisuRec.SafetyZonePeriod;
  const int32_t start = std::max(ViewFirstBar - N, N);
  if (ViewLastBar - start > 900) return;  // too long a range: the stops stay as they were
  IndicatorPen();
  for (int side = 0; side < 2; ++side) {
    const bool lng = side == 0;
    const Color pen = TeisuRec.ClrSafetyZone[side];
    double D = 1;
    if (start >= 1 && start <= 1001) {
      const auto& b = BarArray[start];
      if (lng)
        D = b.High > 100000000 ? 100000 : b.Low > 1000000 ? 1000 : 1;
      else
        D = b.High > 1000000000 ? 1000000 : b.High > 1000000 ? 1000 : 1;
    }
    int32_t prevS = 0, count = 0, px = 0, py = 0, s = 0;
    for (int32_t i = std::max(start, 1); i <= std::min(PrintLastBar, 1001); ++i) {
      if (!Dated(i)) continue;
      const auto& b = BarArray[i];
      // The stop is the bar's low less, or its high plus, the average penetration times M, where M
      // is in tenths. With a divisor D of 1, a low of 1000, a penetration of 8 and M = 25 give
      // 1000 - 8 * 2.5 = 980.
      const double pen_ = lng ? AverageDownPenetration(i, N) : AverageUpPenetration(i, N);
      const double v = lng ? b.Low / D - pen_ * M * 0.1 : b.High / D + pen_ * M * 0.1;
      // A result that is not a finite number cannot become a price, so the previous bar's stop is
      // carried on.
      s = std::isfinite(v) ? ChartTrunc(v) : prevS;
      ++count;
      if (prevS > 0) {
        // The drawn line takes the tighter of two neighbouring stops: the higher one for longs,
        // the lower one for shorts. The value handed back through longStop and shortStop is the
        // last bar's own stop, without this comparison.
        const int32_t plotted = lng ? std::max(s, prevS) : std::min(s, prevS);
        const int32_t x = NextCentreX(i), y = PrintPriceY(plotted);
        // The first N bars are lead-in and not drawn. The flag is tested here and not at the top,
        // because the stops are also needed when no lines are wanted.
        if (count > N && (TeisuRec.SystemLineFlags & 0x20) && px != 0) Seg(px, py, x, y, pen);
        px = x;
        py = y;
      }
      prevS = s;
    }
    (lng ? longStop : shortStop) = s;
  }
  C().SetPenColor(platform::clBlack);
}

void PrintChandelier(int32_t& shortStop, int32_t& longStop) {
  // Cleared before the canvas test, so a caller gets 0 rather than an old stop when nothing can be
  // computed; PrintSafetyZone, by contrast, leaves its arguments alone on an early return.
  shortStop = longStop = 0;
  if (!PrintCanvas) return;
  const int32_t N = TeisuRec.ChandelierPeriod;
  const double k = TeisuRec.ChandelierBairitu;
  const int32_t start = std::max(PrintChartStartBar, N);
  IndicatorPen();
  int32_t prevS = 0;
  for (int side = 0; side < 2; ++side) {
    const bool lng = side == 0;
    int32_t px = 0, count = 0, s = 0;
    for (int32_t i = std::max(start, 1); i <= std::min(PrintLastBar, 1001); ++i) {
      if (!Dated(i)) continue;
      const auto& b = BarArray[i];
      if (lng ? b.High <= 0 : b.Low <= 0) continue;
      // Uses this bar's own extreme, not the highest of the period: with k = 3 and an average
      // range of 20, a high of 1000 gives a long stop of 940, and a low of 980 a short stop of
      // 1040.
      s = lng ? ChartTrunc(b.High - AverageTrueRange(i, N) * k) : ChartTrunc(b.Low + AverageTrueRange(i, N) * k);
      const int32_t x = PrintBarX(i + 1);
      // A piece is drawn only while the previous stop is still on its side of the close, below it
      // for longs and above it for shorts, so the line breaks where the price went through. count
      // restarts per side, which keeps the long side's last prevS out of the short side's first
      // segment.
      if ((TeisuRec.SystemLineFlags & 0x40) && count > 1 && prevS > 0 && (lng ? prevS < b.Close : prevS > b.Close))
        Seg(px, PrintPriceY(prevS), x, PrintPriceY(s), TeisuRec.ClrChandelier[side]);
      px = x;
      prevS = s;
      ++count;
    }
    (lng ? longStop : shortStop) = s;
  }
  C().SetPenColor(platform::clBlack);
}

// ---- order targets ----------------------------------------------------------------------------

namespace {

// Says where in BaibaiBlock a target price is kept. word is tested first and reads Hizuke as a
// price, then second picks Kabuka2, otherwise Kabuka. Only Kabuka is in hundredths of a yen; the
// others are whole yen.
struct TargetField {
  int rec;
  bool second;  // +40 (yen); else +4 (hundredths), or +0 with word
  bool word;    // +0
  const char* label;
};

int32_t FieldRaw(const TargetField& f) {
  const BaibaiRecordType& r = BaibaiBlock[f.rec];
  if (f.word) return r.Hizuke;
  return f.second ? r.Kabuka2 : r.Kabuka;
}
bool Hundredths(const TargetField& f) { return !f.word && !f.second; }

// Records 11 to 14 hold targets, apart from the trades in 1 to 10. PrintOrderTargets and
// TargetAndStopLossLines both walk this table, so an entry added here appears in both.
constexpr TargetField kOverlayTargets[] = {
    {11, false, false, "買目標株価"}, {11, true, false, "売目標株価"},          {12, false, false, "買ストップ株価"},
    {12, true, false, "売ストップ株価"}, {14, true, false, "ｽﾄｯﾌﾟﾄﾚｰﾘﾝｸﾞ"},      {13, false, false, "追加仕込"},
    {14, false, false, "反転仕込"},   {13, true, false, "目標株価ﾄﾚｰﾘﾝｸﾞ"}, {12, false, true, "反転仕込ﾄﾚｰﾘﾝｸﾞ"},
};

}  // namespace

// The price scale takes whole yen: a raw 123456 in hundredths is 1234.56 and is placed at 1235.
int32_t PrintTargetY(int32_t raw, bool hundredths) { return PrintPriceY(hundredths ? ChartRound(raw * 0.01) : raw); }

void PrintOrderTargets() {
  if (!PrintCanvas || !OrderTargetsShown()) return;
  IndicatorPen();
  const int32_t x = PrintBarX(1000);
  for (const TargetField& f : kOverlayTargets) {
    // Zero means the target is not set; drawing it would put a line at price 0.
    const int32_t v = FieldRaw(f);
    if (v == 0) continue;
    const bool h = Hundredths(f);
    const int32_t y = PrintTargetY(v, h);
    PrintLine(x - 50, y, x, y);
    const int32_t tx = f.rec == 14 && f.second ? x - 750 : x - 250;
    PrintTextOut(tx, y - 6, std::string(f.label) + FormatNum2(h ? v * 0.01 : v, 5));
  }
}

// ---- TK and QVZ marks -------------------------------------------------------------------------

void PrintTkSigns() {
  if (!PrintCanvas) return;
  // Starts at bar 10 so that nine earlier bars exist. A mark needs a close above the highest high
  // of those nine and more than twice their average volume: with 9000 traded over the nine bars,
  // the volume must exceed 2000. The bar itself is not part of either figure.
  for (int32_t i = std::max(PrintChartStartBar, 10); i <= std::min(PrintEndBar, 1000); ++i) {
    double h9 = 0, vol = 0;
    for (int32_t j = i - 9; j <= i - 1; ++j) {
      h9 = std::max<double>(h9, BarArray[j].High);
      vol += BarArray[j].Volume;
    }
    if (BarArray[i].Close > h9 && BarArray[i].Volume > vol * (1.0 / 9) * 2)
      PrintPixelVLine(CentreX1(i), ChartTop, ChartBottom, platform::clRed);
  }
}

namespace {

void QvzMarks(bool buySide) {
  if (!PrintCanvas) return;
  C().SetPenColor(buySide ? platform::clRed : platform::clNavy);
  int32_t flag = 1;
  double c = 0;
  // Runs from the newest bar back to the oldest, so c holds the histogram's extreme among later
  // bars, and flag = 1 means a full-height line may still be drawn. Reversing the loop would put
  // the lines on other bars.
  for (int32_t d = std::min(PrintEndBar, 1000); d >= std::max(PrintChartStartBar, 1); --d) {
    const double hist = MacdTable[d].MacdHistogram, dev = AverageTable[d].Deviation3, rci = RciTable[d].RciLineShort,
                 st = IndicatorTable[d].StcasShortFast;
    const int32_t x = PrintBarX(d);
    auto mark = [&] {
      // A full line needs a histogram less extreme than a later bar's; otherwise a short tick is
      // set at the top. Buy side, going back in time with -5 and then -3: at -5, c is 0 and a tick
      // is drawn; at -3, c is -5 and the full line follows, after which only ticks come until flag
      // is set again.
      if (flag == 1 && (buySide ? c < hist : c > hist)) {
        PrintLine(x, ChartBottom, x, ChartTop);
        flag = 0;
      } else {
        PrintLine(x, ChartTop, x, ChartTop + 5);
      }
    };
    if (buySide) {
      // A histogram at or above zero ends the stretch: the extreme and the permission for a full
      // line start over.
      if (hist >= 0) {
        c = 0;
        flag = 1;
        continue;
      }
      if (dev < 0) {
        if (rci < -80) {
          // With RCI under -80 the wider limit decides, so any value under 50 marks the bar; with
          // RCI between -80 and 0 it has to be under 20. The sell side mirrors this with 50 and
          // 80.
          if (st < 20 || st < 50)
            mark();
          else
            flag = 1;
        } else if (rci < 0) {
          if (st < 20)
            mark();
          else
            flag = 1;
        }
      }
      c = std::min(c, hist);
    } else {
      if (hist > 0 && dev > 0) {
        if (rci > 80) {
          if (st > 80 || st > 50)
            mark();
          else
            flag = 1;
        } else if (rci > 0) {
          if (st > 80)
            mark();
          else
            flag = 1;
        }
      }
      // The sell side starts over sooner than the buy side: a histogram not above c clears c and
      // allows a full line again at once. Going back through 5, 3, 2: tick at 5, full line at 3,
      // then c is 0 and 2 gets a tick.
      if (hist > c) {
        c = hist;
      } else {
        c = 0;
        flag = 1;
      }
    }
  }
  C().SetPenColor(platform::clBlack);
}

}  // namespace

void PrintQvzBuySigns() { QvzMarks(true); }
void PrintQvzSellSigns() { QvzMarks(false); }

// ---- the trade-system pass --------------------------------------------------------------------

namespace {

int32_t SplitAdjusted(int32_t price, int32_t date) {
  for (int32_t k = 1; k <= SplitEventCount; ++k) {
    const auto& e = SplitEventTable[k];
    // Stops at the first split not after the trade's date, which relies on SplitEventTable running
    // from newest to oldest; in another order later splits would be missed. Each split after the
    // trade divides the price: a factor of 2000 turns 200000 into 100000.
    if (!(date < e.Date)) break;
    if (e.Factor != 0) price = ChartTrunc(price / (e.Factor * 0.001));
  }
  return price;
}

bool OpenRecord(const BaibaiRecordType& r) { return r.Syukei == 1 && r.Kabuka > 0 && r.Hizuke != 0 && r.Kabusu != 0; }

// 1. PBR lines
void PbrLines() {
  const int32_t bps = MeigaraData.Bps;
  const std::pair<int32_t, const char*> lines[] = {{bps, "PBR1.0"},
                                                   {ChartTrunc(bps * 0.6), "PBR0.6"},
                                                   {ChartTrunc(bps * 0.5), "PBR0.5"},
                                                   {ChartTrunc(bps * 0.45), "PBR0.45"},
                                                   {ChartTrunc(bps * 0.25), "PBR0.25"}};
  C().SetPenColor(platform::clBlack);
  for (const auto& [p, label] : lines) {
    // Without a book value all five prices are 0 and nothing is drawn. A value of 1000 gives lines
    // at 1000, 600, 500, 450 and 250.
    if (p == 0) continue;
    const int32_t y = PrintPriceY(p);
    PrintLine(PrintChartLeft, y, ChartRight, y);
    PrintTextOut(PrintChartLeft + 5, y - 5, label);
  }
}

// 2. peaks and troughs, their figures kept for the free column
void SwingLines() {
  const PrintYamaTaniResult yt = PrintYamaTani(0, 130);
  // Kept in globals because the result object ends here, while the free column needs the figures
  // later.
  PrintSwingRate = yt.AverageRate;
  PrintSwingCount = yt.Count;
  PrintSwingShown = true;
}

// 5.-7. safety zone, channel, chandelier
void StopZones(const MeigaraRecordType* stock) {
  const TeisuRecordType& t = TeisuRec;
  // The stops are computed when either the lines or the stop-loss use them, but the caption is
  // added only when the lines are shown.
  if ((t.SystemLineFlags | t.StopLossFlags) & 0x20) {
    if ((t.SystemLineFlags & 0x20) && !PrintCaptionDone) ChartCaptionAppend(" セーフティゾーン表示");
    // A stock's own multiplier from 1 to 100 goes before the general setting; 0, no stock or
    // anything outside that range falls back to it. The channel below follows the same rule.
    const int32_t own = stock ? stock->SafetyBairitu : 0;
    PrintSafetyZone(own >= 1 && own <= 100 ? own : t.SafetyZoneBairitu, SafeZoneShortStop, SafeZoneLongStop);
  }
  if (OverlayFlags & 0x40) {
    const int32_t own = stock ? stock->Val98 : 0;
    PrintChannelPercent = int16_t(own >= 1 && own <= 100 ? own : t.ChanelPercent);
    SetPrintPenWidth((t.LineBoldFlags & 0x20) ? 1 : 0);
    PrintChannel(2, PrintChannelPercent);
    SetPrintPenWidth(0);
  }
  if ((t.SystemLineFlags | t.StopLossFlags) & 0x40) {
    if ((t.SystemLineFlags & 0x40) && !PrintCaptionDone) ChartCaptionAppend(" シャンデリア表示");
    PrintChandelier(ChandelierShortStop, ChandelierLongStop);
  }
  // Set only after both blocks, so one pass can add both captions while a later pass adds neither
  // again.
  if ((t.SystemLineFlags | t.StopLossFlags) & 0x60) PrintCaptionDone = true;
}

// 8. order targets, then the stop-loss of the open buys and sells
void TargetAndStopLossLines() {
  platform::Canvas& c = C();
  const TeisuRecordType& t = TeisuRec;
  c.SetPenColor(platform::clBlack);
  c.SetFontColor(platform::clBlack);
  if (OrderTargetsShown()) {
    const int32_t x = PrintBarX(1000);
    for (const TargetField& f : kOverlayTargets) {
      const int32_t v = FieldRaw(f);
      if (v == 0) continue;
      const int32_t y = PrintTargetY(v, Hundredths(f));
      PrintLine(x - 50, y, x, y);
    }
  }
  if (!(t.StopLossFlags & 1)) return;
  for (int side = 0; side < 2; ++side) {
    int32_t P = 0;
    // Counts down without leaving the loop, so the lowest-numbered open record of the side
    // supplies the price: 1 to 5 for buys, 6 to 10 for sells.
    for (int32_t k = side == 0 ? 5 : 10; k >= (side == 0 ? 1 : 6); --k)
      if (OpenRecord(BaibaiBlock[k])) P = BaibaiBlock[k].Kabuka;
    // With no open trade the side's stored stop-loss price is left as it was, not cleared.
    if (P == 0) continue;
    int32_t& stop = side == 0 ? StopLossBuyPrice : StopLossSellPrice;
    // Under the price for a buy, over it for a sell, in hundredths like Kabuka: a buy at 100000
    // (1000 yen) with 5 percent gives 95000, drawn and labelled as 950.
    stop = ChartTrunc(P * (1 + (side == 0 ? -1 : 1) * t.StopLossPercent * 0.01));
    c.SetPenColor(t.ClrBaiBaiLineSell);
    c.SetFontColor(t.ClrBaiBaiLineSell);
    const int32_t yen = ChartRound(stop * 0.01), y = PrintPriceY(yen);
    PrintLine(ChartRight - 50, y, ChartRight, y);
    PrintTextOut(ChartRight - 70, y - 6, "S/O" + std::to_string(yen));
  }
}

// the pen and text colour of trade record k (1-5 buys, 6-10 sells)
Color TradePen(int32_t k) {
  // Sets the canvas colours and also returns the pen colour, since the dotted-line helpers take
  // theirs as an argument.
  const TeisuRecordType& t = TeisuRec;
  const Color pen = k <= 5 ? t.ClrBaiBaiLineBuy : t.ClrBaiBaiLineSell;
  C().SetPenColor(pen);
  C().SetFontColor(k <= 5 ? platform::clBlack : t.ClrBaiBaiLineSell);
  return pen;
}

// 9. solid trade lines
void SolidTradeLines() {
  platform::Canvas& c = C();
  const int keepWidth = c.PenWidth();
  SetPrintPenWidth(0);
  // Counts down so that the buys, 1 to 5, are drawn over the sells where lines meet.
  for (int32_t k = 10; k >= 1; --k) {
    const BaibaiRecordType& r = BaibaiBlock[k];
    if (!(r.LineFlags & 1)) continue;
    TradePen(k);
    const int32_t price = SplitAdjusted(r.Kabuka, r.Hizuke);
    const int32_t y = PrintPriceY(ChartRound(price * 0.01));
    PrintLine(PrintChartLeft, y, ChartRight, y);
    if (r.Hizuke != 0) {
      const int32_t x = PrintBarX(DateToBarIndex(r.Hizuke));
      PrintLine(x, ChartBottom, x, ChartTop);
    }
    PrintTextOut(PrintChartLeft + 5, y - 5, FormatNum2(price * 0.01, 5));
  }
  c.SetPenWidth(keepWidth);
}

// 10. dotted trade lines
void DottedTradeLines() {
  for (int32_t k = 10; k >= 1; --k) {
    const BaibaiRecordType& r = BaibaiBlock[k];
    if (r.Kabuka <= 0) continue;
    const Color pen = TradePen(k);
    if (r.Hizuke != 0) {
      const int32_t price = SplitAdjusted(r.Kabuka, r.Hizuke);
      const int32_t y = PrintPriceY(ChartRound(price * 0.01)), x = PrintBarX(DateToBarIndex(r.Hizuke));
      // Leaves out dated records that have both a share count and Syukei set, so the open trades
      // behind the stop-loss get no dotted lines.
      if (r.Kabusu == 0 || r.Syukei == 0) {
        PrintChainHLine(PrintChartLeft, ChartRight, y, pen);
        PrintChainVLine(x, ChartBottom, ChartTop, pen);
        PrintTextOut(PrintChartLeft + 5, y - 5, FormatNum2(price * 0.01, 5));
      }
    } else {
      // An undated record has no bar for a vertical line and no date to compare with splits, so
      // its price is used as entered and the line has a pattern of its own.
      const int32_t y = PrintPriceY(ChartRound(r.Kabuka * 0.01));
      PrintDotDotDashHLine(PrintChartLeft, ChartRight, y, pen);
      PrintTextOut(PrintChartLeft + 5, y - 5, FormatNum2(r.Kabuka * 0.01, 5));
    }
  }
}

// 11. yearly levels
void YearlyLevels() {
  const TeisuRecordType& t = TeisuRec;
  static const char* const labels[6] = {"前年比高値", "前年比安値", "当年比高値", "当年比安値", "過去最高比高値", "過去最低比安値"};
  for (int k = 0; k < 6; ++k) {
    const int32_t level = MeigaraData.HikakuRatio[k];
    if (level == 0) continue;
    // Even entries are highs and odd ones lows, in the order of labels; HikakuRatio and labels
    // must keep that order together.
    const bool high = k % 2 == 0;
    const Color col = high ? t.ClrBaiBaiLineBuy : t.ClrBaiBaiLineSell;
    C().SetPenColor(col);
    C().SetFontColor(col);
    const int32_t y = PrintPriceY(level);
    // A high this close to the top of the page is skipped; lows are not tested.
    if (high && y <= 110) continue;
    PrintLine(PrintChartLeft + 50, y, PrintChartLeft, y);
    PrintTextOut(PrintChartLeft + 50, y - 6, labels[k] + std::to_string(level));
  }
}

// 12. calculation-date line
void CalcDateLine(const MeigaraRecordType& stock) {
  const int32_t cd = stock.CalcDate;
  const int32_t cur = (CurBarIndex >= 1 && CurBarIndex <= 1001) ? BarArray[CurBarIndex].Date : 0;
  // On weekly and monthly charts the calculation date is moved to its period's last trading day
  // before the comparison with the current bar's date. When they match, no line is drawn.
  const int32_t due = PrintAshi == AshiType::Day ? cd : PrintAshi == AshiType::Week ? WeekLastTradingDay(cd)
                                                                                    : MonthLastTradingDay(cd);
  if (due == cur) return;
  // Bit 8 goes before bit 4; with neither set, the line keeps the pen colour the preceding step
  // left.
  if (stock.Kouho & 8)
    C().SetPenColor(platform::clRed);
  else if (stock.Kouho & 4)
    C().SetPenColor(platform::clLime);
  const int32_t x = PrintBarX(DateToBarIndex(cd));
  PrintLine(x, ChartBottom, x, ChartTop);
}

}  // namespace

// Runs the steps in a fixed order, each drawing over those before it. Steps leave their own pen
// colours and widths behind, so a new one should set its own; font size and black colours are put
// back at the end.
void PrintTradeSystemLines() {
  if (!PrintCanvas) return;
  platform::Canvas& c = C();
  const int32_t fontKeep = c.FontSize();
  SetPrintPenWidth(0);
  const TeisuRecordType& t = TeisuRec;
  const MeigaraRecordType* stock = Stock();
  if (t.BaiBaiLineFlags & 8) PbrLines();
  if (YamaTaniMode & 0x70) SwingLines();
  if (t.Day5QvzFlags & 7) PrintBandMethodTrades();  // 3. 5-day band
  if (t.SystemLineFlags & 0x10) PrintParabolic();   // 4. parabolic
  StopZones(stock);
  TargetAndStopLossLines();
  c.SetFontSize(8);
  // Both kinds of trade line are left out unless CurrencyMode is 0, whatever their flags say.
  if ((t.BaiBaiLineFlags & 0x40) && CurrencyMode == 0) SolidTradeLines();
  if ((t.BaiBaiLineFlags & 0x80) && CurrencyMode == 0) DottedTradeLines();
  if (t.BaiBaiLineFlags & 1) YearlyLevels();
  // stock is tested before CalcDate is read, and yearly charts are excluded here because
  // CalcDateLine treats anything but day and week as month.
  if ((t.BaiBaiLineFlags & 4) && stock && stock->CalcDate != 0 && PrintAshi != AshiType::Year) CalcDateLine(*stock);
  c.SetFontSize(fontKeep);
  c.SetPenColor(platform::clBlack);
  c.SetFontColor(platform::clBlack);
}
