// Bollinger bands on the price area and their auxiliary pane: %b and band
// width, MFI on the %b scale and AD% in the lower half. Each draw computes
// its series over the view in one run (BollingerSigmaRun, MfiRun,
// AdPercentRun), which gives the values of the one-bar kernels.
#include <algorithm>
#include <cmath>

#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartPane.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

using platform::Color;

namespace {

platform::Canvas& C() { return *ChartCanvas; }
int32_t LastRow() { return std::min(ViewLastBar, IndicatorLastRow); }
bool Dated(int32_t i) { return BarArray[i].Date != 0; }

// The band lines of one bar: mean and mean +- 0.5, 1, 2, 3 sigma.
struct BandYs {
  int32_t x = 0, m = 0;
  int32_t up[4]{}, down[4]{};
};
constexpr double kSigmas[4] = {0.5, 1, 2, 3};

void Reference(int32_t y) { ChartLineDraw(ChartLeft, y, ChartRight, y); }

// The auxiliary pane's scales: %b in the upper half, band width and AD% in the lower.
struct AuxPane {
  int32_t b, h;
  double pMax, pMin, wMax, wMin;
  int32_t PercentB(double v) const { return ChartTrunc(b - h * 0.5 - (v - pMin) / (pMax - pMin) * h * 0.5); }
  int32_t Width(double w) const {
    if (wMax == wMin) return b;
    return ChartTrunc(b - (w - wMin) / (wMax - wMin) * h * 0.5);
  }
};

// A line of the pane through the dated bars on the chart from bar `first`
// to the view's end; yOf(i) gives bar i's y.
template <class YOf>
void PaneLineDraw(int32_t first, Color colour, YOf yOf) {
  bool have = false;
  int32_t px = 0, py = 0;
  SeriesLine line;
  for (int32_t i = first; i <= LastRow(); ++i) {
    if (!Dated(i)) continue;
    const int32_t x = BarCentreX(i);
    if (x < ChartLeft) continue;
    const int32_t y = yOf(i);
    if (have) {
      C().SetPenColor(colour);
      line.Segment(px, py, x, y);
    }
    have = true;
    px = x;
    py = y;
  }
}

// Values of a run over bars first..LastRow (), by bar.
struct ViewRun {
  int32_t first = 1;
  double v[IndicatorLastRow + 1];
  double operator[](int32_t i) const { return v[i - first]; }
};

void MfiDraw(const AuxPane& pane, int32_t t) {
  auto& c = C();
  ViewRun mfi;
  mfi.first = std::max({ViewFirstBar, 20, 1});
  MfiRun(mfi.first, LastRow(), 20, mfi.v);
  PaneLineDraw(mfi.first, TeisuRec.ClrBollingerHojyo[2], [&](int32_t i) {
    IndicatorTable[i].Mfi = float(mfi[i]);
    return pane.PercentB(IndicatorTable[i].Mfi * 0.01);
  });
  const int32_t x3 = ChartTrunc(ChartLeft * 1.4);
  c.SetPenWidth(1);
  c.SetFontColor(TeisuRec.ClrBollingerHojyo[2]);
  c.SetPenColor(TeisuRec.MojiColor);
  ChartTextOut(x3, pane.PercentB(pane.pMax) - ChartTrunc(t * 0.4), "MFI:100");
  for (const auto& [level, text] : {std::pair{0.8, "MFI:80"}, std::pair{0.2, "MFI:20"}}) {
    const int32_t y = pane.PercentB(level);
    Reference(y);
    ChartTextOut(x3, y + ChartTrunc(t * 0.6), text);
  }
  ChartTextOut(x3, pane.PercentB(pane.pMin) + t, "MFI:0");
}

void AdPercentDraw(const AuxPane& pane, int32_t t) {
  auto& c = C();
  const int32_t first = std::max({ViewFirstBar, 10, 1});
  ViewRun ad;
  ad.first = first;
  AdPercentRun(first, LastRow(), 10, ad.v);
  double aMax = -30000, aMin = 30000;
  for (int32_t i = first; i <= LastRow(); ++i) {
    if (BarCentreX(i) < ChartLeft) continue;
    IndicatorTable[i].AdPercent = float(ad[i]);
    aMax = std::max(aMax, double(IndicatorTable[i].AdPercent));
    aMin = std::min(aMin, double(IndicatorTable[i].AdPercent));
  }
  if (aMax <= aMin) return;
  auto y = [&](double v) { return ChartTrunc(pane.b - (v - aMin) / (aMax - aMin) * pane.h * 0.5); };
  PaneLineDraw(first, TeisuRec.ClrBollingerHojyo[3], [&](int32_t i) { return y(IndicatorTable[i].AdPercent); });
  const int32_t x3 = ChartTrunc(ChartLeft * 1.4);
  c.SetPenWidth(1);
  c.SetFontColor(TeisuRec.ClrBollingerHojyo[3]);
  c.SetPenColor(TeisuRec.MojiColor);
  Reference(y(0));
  ChartTextOut(x3, y(0) + t, "AD%: 0");
  Reference(y(aMax));
  ChartTextOut(x3, ChartTrunc(y(aMax) - t * 0.5), "AD%:" + FormatN(aMax, 2, 2));
  Reference(y(aMin));
  ChartTextOut(x3, y(aMin) + 2 * t, "AD%:" + FormatN(aMin, 2, 2));
}

}  // namespace

void BollingerDraw(int32_t b, int32_t h, int32_t n) {
  auto& c = C();
  c.SetPenWidth(1);
  if (n <= 0) return;
  const uint8_t flags = TeisuRec.BollingerFlags;
  const bool aux = PanelFlagsB & 0x40;
  const int32_t s = std::max({ViewFirstBar, n, 1});
  AuxPane pane{b, h, -30000, 30000, -30000, 30000};
  BandYs prev;
  int32_t reached = 0;
  PriceAreaClip clip;  // the bands stay in the price area; the %b pane below draws unclipped
  // sigma and mean of every bar of the view, in one run
  double sigmas[IndicatorLastRow + 1];
  float means[IndicatorLastRow + 1];
  BollingerSigmaRun(s, LastRow(), n, sigmas, means);
  SeriesLine ups[4], downs[4], middle;
  for (int32_t i = s; i <= LastRow(); ++i) {
    const int32_t x = BarCentreX(i);
    if (x < ChartLeft) continue;
    const float mean = means[i - s];
    const double sigma = sigmas[i - s];
    if (mean == 0) continue;
    BandYs cur;
    cur.x = x;
    cur.m = PriceToYFloat(mean);
    for (int k = 0; k < 4; ++k) {
      cur.up[k] = PriceToYFloat(float(mean + kSigmas[k] * sigma));
      cur.down[k] = PriceToYFloat(float(mean - kSigmas[k] * sigma));
    }
    if (aux) {
      auto& row = IndicatorTable[i];
      const double upper = mean + 2 * sigma, lower = mean - 2 * sigma;
      // a division that cannot be made leaves the column as it was
      if (upper - lower != 0) row.BollPercentB = float((BarArray[i].Close - lower) / (upper - lower));
      row.BollBandWidth = float((upper - lower) / mean);
      pane.pMax = std::max(pane.pMax, double(row.BollPercentB));
      pane.pMin = std::min(pane.pMin, double(row.BollPercentB));
      pane.wMax = std::max(pane.wMax, double(row.BollBandWidth));
      pane.wMin = std::min(pane.wMin, double(row.BollBandWidth));
    }
    if (++reached >= 2) {
      for (int k = 0; k < 4; ++k) {
        if (!(flags & (2 << k))) continue;
        c.SetPenColor(TeisuRec.ClrBollinger[k + 1]);
        ups[k].Segment(prev.x, prev.up[k], x, cur.up[k]);
        downs[k].Segment(prev.x, prev.down[k], x, cur.down[k]);
      }
      if ((flags & 1) && (flags & 30)) {
        c.SetPenColor(TeisuRec.ClrBollinger[0]);
        middle.Segment(prev.x, prev.m, x, cur.m);
      }
    }
    prev = cur;
  }
  // in the order the segments of one bar were drawn
  for (int k = 0; k < 4; ++k) {
    ups[k].Flush();
    downs[k].Flush();
  }
  middle.Flush();
  clip.End();

  if (pane.pMax == pane.pMin) return;
  if (!aux || !(flags & 30)) {
    c.SetPenColor(platform::clBlack);
    return;
  }
  const int32_t t = ChartTrunc(c.FontHeight() * 0.7);
  // %b and band width lines
  {
    bool have = false;
    int32_t px = 0, pb = 0, pw = 0;
    SeriesLine percentB, width;
    for (int32_t i = s; i <= LastRow(); ++i) {
      if (!Dated(i)) continue;
      const int32_t x = BarCentreX(i);
      if (x < ChartLeft || i < n) continue;
      const int32_t yb = pane.PercentB(IndicatorTable[i].BollPercentB);
      const int32_t yw = pane.Width(IndicatorTable[i].BollBandWidth);
      if (have) {
        c.SetPenColor(TeisuRec.ClrBollingerHojyo[0]);
        percentB.Segment(px, pb, x, yb);
        c.SetPenColor(TeisuRec.ClrBollingerHojyo[1]);
        width.Segment(px, pw, x, yw);
      }
      have = true;
      px = x;
      pb = yb;
      pw = yw;
    }
  }
  // %b scale
  c.SetPenWidth(1);
  c.SetFontColor(TeisuRec.ClrBollingerHojyo[0]);
  c.SetPenColor(TeisuRec.ClrBollingerHojyo[0]);
  const int32_t x1 = ChartTrunc(ChartLeft * 0.25);
  Reference(pane.PercentB(pane.pMax));
  Reference(pane.PercentB(0.8));
  Reference(pane.PercentB(0.2));
  Reference(pane.PercentB(pane.pMin));
  ChartTextOut(x1, pane.PercentB(0.8) + t, "%b:" + FormatN(0.8, 5, 1));
  ChartTextOut(x1, pane.PercentB(0.2) + t, "%b:" + FormatN(0.2, 5, 1));
  // band-width scale
  c.SetFontColor(TeisuRec.ClrBollingerHojyo[1]);
  c.SetPenColor(TeisuRec.ClrBollingerHojyo[1]);
  const int32_t x2 = ChartTrunc(ChartLeft * 0.15);
  Reference(pane.Width(pane.wMax));
  ChartTextOut(x2, ChartTrunc(pane.Width(pane.wMax) - t * 0.5), "ﾊﾞﾝﾄﾞ幅:" + FormatN(pane.wMax, 2, 2));
  Reference(pane.Width(pane.wMin));
  ChartTextOut(x2, pane.Width(pane.wMin) + 2 * t, "ﾊﾞﾝﾄﾞ幅:" + FormatN(pane.wMin, 2, 2));
  c.SetPenColor(platform::clBlack);
  MfiDraw(pane, t);
  AdPercentDraw(pane, t);
  c.SetPenColor(platform::clBlack);
}
