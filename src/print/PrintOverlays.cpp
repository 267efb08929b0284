// Overlays of the printed price area: the Bollinger band with its %b / MFI /
// AD% panel, the moving-average lines and the two point-and-figure forms, in
// the order of the page's overlay and panel pass.
#include <algorithm>
#include <cmath>
#include <string>

#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartPointFigure.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

namespace {

constexpr platform::Color kCyan = 0xFFFF00;

// The middle of a bar's slot, which runs from its own x to one pixel short of the next bar's x:
// 100 and 110 give 104.5 before ChartTrunc.
int32_t BandX(int32_t i) { return ChartTrunc((PrintBarX(i) + PrintBarX(i + 1) - 1) * 0.5); }

std::string Num(double v, int width, int decimals) {
  std::string s = FormatFixed(v, width, decimals, true);
  return s;
}

}  // namespace

// Each overlay hangs on its own flag bit, and what is drawn later lies over what was drawn before.
// The calls share one pen, so each group sets the width it needs first.
void PrintIndicatorPanels() {
  if (!PrintCanvas) return;
  PrintCanvas->SetFontSize(8);
  if (PrintAshi == AshiType::Year) {
    if ((OverlayFlags & 0x20) && (LineFlagsMisc & 0x40)) {
      SetPrintPenWidth((TeisuRec.LineBoldFlags & 2) ? 1 : 0);
      PrintQvzLine(1);
    }
    return;
  }
  // the lines over the prices stay in the price area, as on the screen: a
  // channel of a steep stretch ran up over the page's header line
  if (OverlayFlags & 0x10) {
    // The clip lives as long as this named object, so the drawing call has to stay inside the same
    // braces.
    const PrintPriceAreaClip clip;
    PrintFiveMonthLine();
  }
  SetPrintPenWidth((TeisuRec.LineBoldFlags & 2) ? 1 : 0);
  if (OverlayFlags & 0x20) {
    const PrintPriceAreaClip clip;
    // Line k hangs on bit k - 1: k = 3 tests the value 4.
    for (int32_t k = 1; k <= 6; ++k)
      if (QvzLineFlags & (1 << (k - 1))) PrintQvzLine(k);
  }
  if (OverlayFlags & 0x40) {
    // A stock's own percentage wins when it lies in 1 to 100; any other value, or no stock in
    // hand, falls back to the common setting. The index is tested first because the list is read
    // from 1 to MeigaraCount.
    const int32_t own =
        (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) ? MeigaraList[CurMeigaraIndex].Val98 : 0;
    PrintChannelPercent = int16_t(own >= 1 && own <= 100 ? own : TeisuRec.ChanelPercent);
    SetPrintPenWidth((TeisuRec.LineBoldFlags & 0x20) ? 1 : 0);
    PrintChannel(2, PrintChannelPercent);
  }
  if (TeisuRec.RosokuFlags & 0x10) {
    const PrintPriceAreaClip clip;
    PrintHighLowLines();
  }
  if (OverlayFlags & 2) PrintBollingerBand(PanelBottom[MfiPanel], PanelHeight[MfiPanel], BollingerPeriodCur);
  if (OverlayFlags & 4) PrintPointFigure();
  if (OverlayFlags & 8) PrintPointFigureLinear();
  // The same bit makes PrintPageGeometry end the price area above ChartBottom; without it
  // PanelAreaHeight is 0 and there is no room for panels.
  if (!(TeisuRec.ZenGamenFlags & 1)) return;
  PrintLowerPanels();
}

// ---- Bollinger band -------------------------------------------------------------------------------

namespace {

// The band over the price area and, with the panel on, its figures in the
// auxiliary panel: %b and band width in the upper half, MFI on the %b scale,
// AD% in the lower half.
struct BollingerRun {
  platform::Canvas& c;
  int32_t bottom, height, n;
  // The extremes start the wrong way round so that the first bar replaces both. PanelFigures alone
  // moves them, so Bands must run with the panel on before YP or YW is used.
  double pMax = -30000, pMin = 30000, wMax = -30000, wMin = 30000;
  // PercentBAndWidth sets th for the two methods after it, and AdPercent prints at the lx that Mfi
  // leaves behind.
  int32_t th = 0, lx = 0;

  // The upper half of the panel: pMin lies at its middle and pMax at its top. With bottom 1000,
  // height 200 and a range of 0 to 1, 0.8 gives 1000 - 100 - 80 = 820. Equal extremes would divide
  // by zero, which PrintBollingerBand rules out.
  int32_t YP(double v) const { return ChartTrunc(bottom - height * 0.5 - (v - pMin) / (pMax - pMin) * height * 0.5); }
  // The lower half: wMin lies on bottom and wMax at half the height. Callers test widthLine first,
  // as equal extremes would divide by zero.
  int32_t YW(double v) const { return ChartTrunc(bottom - (v - wMin) / (wMax - wMin) * height * 0.5); }
  void HLine(int32_t y) { PrintLine(PrintChartLeft, y, ChartRight, y); }

  // the band lines; with the panel on, %b and band width kept per bar
  void Bands(bool panel, uint8_t flags) {
    struct Pt {
      int32_t x;
      // The order must match kK below, since seg picks its lines by these indexes.
      int32_t y[9];  // m, m+0.5, m-0.5, m+1, m-1, m+2, m-2, m+3, m-3
    };
    Pt prev{};
    bool havePrev = false;
    for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
      if (i < 1 || i > IndicatorLastRow) continue;
      const int32_t x = BandX(i);
      if (x < PrintChartLeft) continue;
      float m = 0;
      const double s = BollingerSigmaCalc(i, n, m);
      // m stays 0 when no average was found, and a row below n has fewer than n rows up to it:
      // with n = 25 the first bar drawn is row 25.
      if (m == 0 || i < n) continue;
      Pt pt{x, {}};
      static constexpr double kK[9] = {0, 0.5, -0.5, 1, -1, 2, -2, 3, -3};
      for (int k = 0; k < 9; ++k) pt.y[k] = PrintPriceYFloat(float(m + kK[k] * s));
      // The figures go into IndicatorTable, where PercentBAndWidth reads them back in its own
      // pass, once the extremes of the whole page are known.
      if (panel) PanelFigures(IndicatorTable[i], BarArray[i].Close, m, s);
      // A skipped bar does not clear prev, so the lines run straight across a gap.
      if (havePrev) {
        auto seg = [&](int a, platform::Color col) {
          c.SetPenColor(col);
          PrintLine(prev.x, prev.y[a], x, pt.y[a]);
        };
        // Bits 2, 4, 8 and 16 stand for 0.5, 1, 2 and 3 sigma. The comma keeps both lines of a
        // pair under the one condition.
        if (flags & 2) seg(1, TeisuRec.ClrBollinger[1]), seg(2, TeisuRec.ClrBollinger[1]);
        if (flags & 4) seg(3, TeisuRec.ClrBollinger[2]), seg(4, TeisuRec.ClrBollinger[2]);
        if (flags & 8) seg(5, TeisuRec.ClrBollinger[3]), seg(6, TeisuRec.ClrBollinger[3]);
        if (flags & 16) seg(7, TeisuRec.ClrBollinger[4]), seg(8, TeisuRec.ClrBollinger[4]);
        // 30 is the sum of the four pair bits: the centre line is drawn only along with at least
        // one pair, so flags of 1 alone draw nothing.
        if ((flags & 1) && (flags & 30)) seg(0, TeisuRec.ClrBollinger[0]);
      }
      prev = pt;
      havePrev = true;
    }
  }
  // Both figures use the band of 2 sigma. With m = 1000, s = 20 and a close of 1020 the band is
  // 960 to 1040, so %b is 60 / 80 = 0.75 and the width 80 / 1000 = 0.08.
  void PanelFigures(IndicatorRecordType& row, int32_t close, float m, double s) {
    // With no spread %b would divide by zero; the row then keeps the figures it had, and these
    // still count for the extremes.
    if (s != 0) {
      row.BollPercentB = float((close - (m - 2 * s)) / ((m + 2 * s) - (m - 2 * s)));
      row.BollBandWidth = float(((m + 2 * s) - (m - 2 * s)) / m);
    }
    pMax = std::max<double>(pMax, row.BollPercentB);
    pMin = std::min<double>(pMin, row.BollPercentB);
    wMax = std::max<double>(wMax, row.BollBandWidth);
    wMin = std::min<double>(wMin, row.BollBandWidth);
  }

  // %b and band width, with their scales; equal width extremes: no band width
  void PercentBAndWidth() {
    const bool widthLine = wMax != wMin;
    const uint32_t* hojyo = TeisuRec.ClrBollingerHojyo;
    bool have = false;
    int32_t px = 0, pyP = 0, pyW = 0;
    for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
      // Rows below n are left out as in Bands, which computes no figures for them.
      if (i < 1 || i > IndicatorLastRow || BarArray[i].Date == 0 || i < n) continue;
      const int32_t x = BandX(i);
      if (x < PrintChartLeft) continue;
      const int32_t y1 = YP(IndicatorTable[i].BollPercentB);
      // The 0 only fills the variable: without widthLine no line uses it, and YW is not called
      // with equal extremes.
      const int32_t y2 = widthLine ? YW(IndicatorTable[i].BollBandWidth) : 0;
      if (have) {
        c.SetPenColor(hojyo[0]);
        PrintLine(px, pyP, x, y1);
        if (widthLine) {
          c.SetPenColor(hojyo[1]);
          PrintLine(px, pyW, x, y2);
        }
      }
      px = x;
      pyP = y1;
      pyW = y2;
      have = true;
    }
    // FontHeight can be negative, as ScaleLabelOut allows for; th then carries the sign, and
    // adding it moves a label up instead of down.
    th = ChartTrunc(c.FontHeight() * 0.7);
    SetPrintPenWidth(0);
    c.SetFontColor(hojyo[0]);
    c.SetPenColor(hojyo[0]);
    lx = ChartTrunc(PrintChartLeft * 0.25);
    HLine(YP(pMax));
    HLine(YP(0.8));
    PrintTextOut(lx, YP(0.8) + th, "%b:" + Num(0.8, 5, 1));
    HLine(YP(0.2));
    PrintTextOut(lx, YP(0.2) + th, "%b:" + Num(0.2, 5, 1));
    HLine(YP(pMin));
    if (widthLine) {
      c.SetFontColor(hojyo[1]);
      c.SetPenColor(hojyo[1]);
      lx = ChartTrunc(PrintChartLeft * 0.15);
      HLine(YW(wMax));
      PrintTextOut(lx, ChartTrunc(YW(wMax) - th * 0.5), "ﾊﾞﾝﾄﾞ幅:" + Num(wMax, 2, 2));
      HLine(YW(wMin));
      PrintTextOut(lx, YW(wMin) + 2 * th, "ﾊﾞﾝﾄﾞ幅:" + Num(wMin, 2, 2));
    }
    c.SetPenColor(platform::clBlack);
  }

  // MFI over 20 bars on the %b scale
  void Mfi() {
    const uint32_t* hojyo = TeisuRec.ClrBollingerHojyo;
    bool have = false;
    int32_t px = 0, py = 0;
    for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
      if (i < 1 || i > IndicatorLastRow || BarArray[i].Date == 0) continue;
      const int32_t x = BandX(i);
      if (x < PrintChartLeft) continue;
      // The value is stored for every row that passes the tests above, but drawn only from row 20
      // on, where 20 bars are there to compute it from.
      IndicatorTable[i].Mfi = float(MfiCalc(i, 20));
      if (i < 20) continue;
      // The factor 0.01 brings 0 to 100 onto the %b scale, so an MFI of 80 falls on the 0.8 line.
      // The scale is the one Bands found from %b, not from the MFI.
      const int32_t y = YP(IndicatorTable[i].Mfi * 0.01);
      if (have) {
        c.SetPenColor(hojyo[2]);
        PrintLine(px, py, x, y);
      }
      px = x;
      py = y;
      have = true;
    }
    c.SetFontColor(hojyo[2]);
    c.SetPenColor(platform::clBlack);
    // At 1.4 times the left margin the labels stand inside the chart, clear of the %b labels in
    // the margin. AdPercent uses the same x.
    lx = ChartTrunc(PrintChartLeft * 1.4);
    PrintTextOut(lx, YP(pMax) - ChartTrunc(th * 0.4), "MFI:100");
    // The pen is black by now, so this line and the one at 0.2 go over the coloured ones of
    // PercentBAndWidth.
    HLine(YP(0.8));
    PrintTextOut(lx, YP(0.8) + ChartTrunc(th * 0.6), "MFI:80");
    HLine(YP(0.2));
    PrintTextOut(lx, YP(0.2) + ChartTrunc(th * 0.6), "MFI:20");
    PrintTextOut(lx, YP(pMin) + th, "MFI:0");
  }

  // AD% over 10 bars in the lower half
  void AdPercent() {
    double aMax = -30000, aMin = 30000;
    for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
      if (i < 1 || i > IndicatorLastRow || BandX(i) < PrintChartLeft) continue;
      IndicatorTable[i].AdPercent = float(AdPercentCalc(i, 10));
      aMax = std::max<double>(aMax, IndicatorTable[i].AdPercent);
      aMin = std::min<double>(aMin, IndicatorTable[i].AdPercent);
    }
    // Equal extremes would make yA divide by zero, so a flat AD% gets neither line nor labels.
    if (aMax == aMin) {
      c.SetPenColor(platform::clBlack);
      return;
    }
    const uint32_t* hojyo = TeisuRec.ClrBollingerHojyo;
    // The lowest value lies on the panel's bottom and the highest at half its height, the same
    // half that YW uses.
    auto yA = [&](double v) { return ChartTrunc(bottom - (v - aMin) / (aMax - aMin) * height * 0.5); };
    bool have = false;
    int32_t px = 0, py = 0;
    for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
      if (i < 10 || i > IndicatorLastRow || BarArray[i].Date == 0) continue;
      const int32_t x = BandX(i);
      if (x < PrintChartLeft) continue;
      const int32_t y = yA(IndicatorTable[i].AdPercent);
      if (have) {
        c.SetPenColor(hojyo[3]);
        PrintLine(px, py, x, y);
      }
      px = x;
      py = y;
      have = true;
    }
    c.SetFontColor(hojyo[3]);
    c.SetPenColor(platform::clBlack);
    HLine(yA(0));
    PrintTextOut(lx, yA(0) + th, "AD%: 0");
    HLine(yA(aMax));
    PrintTextOut(lx, ChartTrunc(yA(aMax) - th * 0.5), "AD%:" + Num(aMax, 2, 2));
    HLine(yA(aMin));
    PrintTextOut(lx, yA(aMin) + 2 * th, "AD%:" + Num(aMin, 2, 2));
    c.SetPenColor(platform::clBlack);
  }
};

}  // namespace

// Bands runs first because it finds the extremes that the panel's scales rest on. The panel is
// then drawn in the order %b and width, MFI, AD%, each later method relying on th or lx from the
// one before.
void PrintBollingerBand(int32_t bottom, int32_t height, int32_t n) {
  if (!PrintCanvas) return;
  SetPrintPenWidth(0);
  const bool panel = (PanelFlagsB & 0x40) != 0;
  const uint8_t flags = TeisuRec.BollingerFlags;
  BollingerRun run{*PrintCanvas, bottom, height, n};
  {
    // the bands stay in the price area, as on the screen: those of a steep
    // stretch ran up over the page's header line
    const PrintPriceAreaClip clip;
    // The closing brace ends the clip before the panel is drawn; under it the panel's figures
    // would be cut to the price area.
    run.Bands(panel, flags);
  }
  // Guards the division in YP. With the panel off the extremes keep their unequal starting values,
  // so the run goes on to the pen reset below.
  if (run.pMax == run.pMin) return;
  if (!(flags & 30)) return;
  if (!panel) {
    run.c.SetPenColor(platform::clBlack);
    return;
  }
  run.PercentBAndWidth();
  run.Mfi();
  run.AdPercent();
}

// ---- moving-average lines -----------------------------------------------------------------------

void PrintQvzLine(int32_t k) {
  if (!PrintCanvas || k < 1 || k > 6) return;
  platform::Canvas& c = *PrintCanvas;
  SetPrintPenWidth((MvaBoldFlags & (1 << (k - 1))) ? 1 : 0);
  platform::Color up, down;
  if (k == 1) {
    up = TeisuRec.ClrMvaUltraShortUp;
    down = TeisuRec.ClrMvaUltraShortDown;
  } else if (k == 6) {
    up = TeisuRec.ClrMvaUltraLongUp;
    down = TeisuRec.ClrMvaUltraLongDown;
  } else {
    up = TeisuRec.ClrMvaUp[k - 2];
    down = TeisuRec.ClrMvaDown[k - 2];
  }
  // Black holds until the value first changes. After that, equal neighbours keep the colour of the
  // last move.
  platform::Color colour = platform::clBlack;
  bool have = false;
  int32_t px = 0, py = 0;
  float pv = 0;
  // Starts one bar before the page, to give the first segment a starting point where that bar's
  // middle is not left of the axis.
  for (int32_t i = PrintFirstBar - 1; i <= PrintLastBar; ++i) {
    if (i < 1 || i > IndicatorLastRow) continue;
    if (BarArray[i].Date == 0 || BarArray[i].Close == 0) continue;
    // Reads line k by counting floats on from Average1, so the six averages must stay next to each
    // other and in this order in the record.
    const float v = (&AverageTable[i].Average1)[k - 1];
    // Written this way round, the test drops NaN as well as zero and negative values.
    if (!(v > 0)) continue;
    const int32_t x = ChartTrunc((PrintBarX(i) + PrintBarX(i + 1)) * 0.5);
    if (x < PrintChartLeft) continue;
    const int32_t y = PrintPriceYFloat(v);
    if (have) {
      if (v < pv)
        colour = down;
      else if (v > pv)
        colour = up;
      c.SetPenColor(colour);
      PrintLine(px, py, x, y);
    }
    px = x;
    py = y;
    pv = v;
    have = true;
  }
  c.SetPenColor(platform::clBlack);
}

// ---- point and figure -------------------------------------------------------------------------------

namespace {

void XBox(int32_t x, int32_t y) {
  PrintLine(x, y, x + PrintBoxSize, y + PrintBoxSize);
  PrintLine(x + PrintBoxSize, y, x, y + PrintBoxSize);
}
void OBox(int32_t x, int32_t y) {
  // A clear brush keeps the circle from painting over what lies under it; later drawing finds the
  // solid one again.
  PrintCanvas->SetBrushStyle(platform::BrushStyle::Clear);
  PrintCanvas->Ellipse(x, y, x + PrintBoxSize, y + PrintBoxSize);
  PrintCanvas->SetBrushStyle(platform::BrushStyle::Solid);
}

// The two forms share the columns; `linear` puts every box at its bar's x
// and its level's y and takes its steps from the price bands alone.
void PointFigure(bool linear) {
  if (!PrintCanvas) return;
  platform::Canvas& c = *PrintCanvas;
  const uint8_t bold = linear ? TeisuRec.PnFLiniaBold : TeisuRec.PnFBold;
  SetPrintPenWidth((bold == 1 || (TeisuRec.LineBoldFlags & 8)) ? 1 : 0);
  c.SetPenColor(platform::clBlack);
  auto s = [linear](int32_t p) {
    int32_t base = 0;
    return linear ? PriceTickStepFixed(p, base) : PriceTickStep(p, base);
  };
  // A price raised to its box; 0 when it has no box (a 1 % step of 0).
  auto up = [&](int32_t p) -> int32_t {
    // The step is that of the price itself. With a step of 10, 1003 becomes 1013 / 10 * 10 = 1010,
    // while 1000 stays as it is.
    const int32_t b = s(p);
    if (b == 0) return 0;
    if (p % b == 0) return p;
    return (p + b) / b * b;
  };
  // Whole boxes from L to C, cut towards zero, with the sign giving the direction: at a step of
  // 10, 1000 to 975 gives -2. A step of 0 gives 0, which ends the loops.
  auto quot = [&](int32_t C, int32_t L, int32_t step) { return step == 0 ? 0 : (C - L) / step; };
  // dir is 1 in a rising column, -1 in a falling one and 0 before the first box. L is the level
  // reached, cnt the net number of boxes up, and h1 and h2 are cnt at the last turn and the one
  // before.
  int32_t dir = 0, L = 0, cnt = 0, h1 = 0, h2 = 0, x = 0, y = 0, firstX = 0, firstBar = 0;
  // The step is read again at each new level, so a loop need not close in on C steadily; this
  // bound makes it end.
  constexpr int32_t kMaxBoxes = 5000;
  // Must be called before L moves, because the linear form places the box at L. The other form
  // stacks boxes of fixed size from y, so only its starting point comes from the price scale.
  auto box = [&](int32_t i, bool isX, platform::Color col) {
    const int32_t bx = linear ? PrintBarX(i) : x;
    int32_t by;
    if (linear) {
      by = PrintPriceY(L);
    } else {
      y += isX ? -PrintBoxSize : PrintBoxSize;
      by = y;
    }
    c.SetPenColor(col);
    if (isX)
      XBox(bx, by);
    else
      OBox(bx, by);
    c.SetPenColor(platform::clBlack);
  };
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    // The first bar of the array is left out because the start of the chart reads the close of the
    // bar before.
    if (i < BarArrayFirst + 1 || i > BarArrayLast || BarArray[i].Date == 0 || BarArray[i].Close == 0) continue;
    const int32_t C = up(BarArray[i].Close);
    if (C == 0) continue;
    if (dir == 0) {
      L = up(BarArray[i - 1].Close);
      if (L == 0) continue;
      x = PrintBarX(i);
      firstX = x;
      firstBar = i;
      y = PrintPriceY(BarArray[i].Close);
      int32_t st = s(C);
      int32_t q = quot(C, L, st);
      // Less than one box of movement leaves dir at 0, and the next bar starts afresh from its own
      // predecessor.
      if (q == 0) continue;
      for (int32_t guard = 0; q != 0 && guard < kMaxBoxes; ++guard) {
        if (C > L) {
          box(i, true, platform::clBlack);
          ++cnt;
          dir = 1;
          L += st;
        } else {
          box(i, false, platform::clBlack);
          --cnt;
          dir = -1;
          L -= st;
        }
        st = s(L);
        q = quot(C, L, st);
      }
      continue;
    }
    int32_t st = s(L);
    int32_t q = quot(C, L, st);
    const bool firstColumn = linear ? i == firstBar : x == firstX;
    if (dir == 1) {
      // One box is enough to carry a column on, but a turn takes three: at L = 1050 and a step of
      // 10, a close of 1060 adds a box, 1030 does nothing and 1020 turns the column.
      if (L + st <= C) {
        for (int32_t guard = 0; q != 0 && guard < kMaxBoxes; ++guard) {
          // In a rising column h2 is cnt at the previous top. If that was 5 and the fall ended at
          // 2, the boxes at 2, 3 and 4 are black and those from 5 on, above the old top, red.
          box(i, true, !firstColumn && cnt >= h2 ? platform::clRed : platform::clBlack);
          ++cnt;
          L += st;
          st = s(L);
          q = quot(C, L, st);
        }
      } else if (L - 3 * st >= C) {
        // h2 has to take the old h1 before h1 is overwritten; in the falling column it then holds
        // the previous low, below which the boxes turn cyan.
        h2 = h1;
        h1 = cnt;
        if (!linear) x += PrintBoxSize;
        for (int32_t guard = 0; q != 0 && guard < kMaxBoxes; ++guard) {
          box(i, false, cnt <= h2 ? kCyan : platform::clBlack);
          --cnt;
          // Set inside the loop, which runs at least once here because C is three steps away.
          dir = -1;
          L -= st;
          st = s(L);
          q = quot(C, L, st);
        }
      }
    } else {
      // The mirror image of the rising case, with cyan for boxes below the previous low and red
      // after a turn upwards past the previous top.
      if (L - st >= C) {
        for (int32_t guard = 0; q != 0 && guard < kMaxBoxes; ++guard) {
          box(i, false, !firstColumn && cnt <= h2 ? kCyan : platform::clBlack);
          --cnt;
          L -= st;
          st = s(L);
          q = quot(C, L, st);
        }
      } else if (L + 3 * st <= C) {
        h2 = h1;
        h1 = cnt;
        if (!linear) x += PrintBoxSize;
        for (int32_t guard = 0; q != 0 && guard < kMaxBoxes; ++guard) {
          box(i, true, cnt >= h2 ? platform::clRed : platform::clBlack);
          ++cnt;
          dir = 1;
          L += st;
          st = s(L);
          q = quot(C, L, st);
        }
      }
    }
  }
  c.SetPenColor(platform::clBlack);
}

}  // namespace

void PrintPointFigure() { PointFigure(false); }

// The time-linear form takes its steps from the price bands and leaves the
// setting of the 1 % boxes as it was.
void PrintPointFigureLinear() { PointFigure(true); }
