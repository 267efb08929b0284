/*
 * Follows each stock's price as alternating peaks and troughs and turns the mean size and length
 * of the legs between them into two yearly rates. For a stock list, YamaTaniYearRatio loads one
 * stock's bars at a time into the shared BarArray and has YamaTaniCalc rate them before the next
 * load replaces them. The view range, the reversal percent, StopOrderPrice and the rate table are
 * globals shared with the chart and list code.
 */
#include "lists/MeigaraYamaTani.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartSystemLines.h"
#include "lists/MeigaraList.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

namespace {

// Start value of the trough, meaning none seen yet. The first fall has no real trough, Tstop or
// upAt behind it, so the down turn tests for this value and leaves that leg out of the sums.
constexpr int32_t NoTrough = 300000;

// To the nearest integer, halves to the even neighbour.
int32_t RoundEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

}  // namespace

void YamaTaniCalc(int32_t first, int32_t half, int32_t index) {
  if (YamaTaniBairitu == 0) YamaTaniBairitu = 8;
  const int32_t r = YamaTaniBairitu;
  const float down = float(200 - r) / float(200 + r);
  const float up = float(200 + r) / float(200 - r);
  if (first != 0) return;
  int32_t from = std::max(ViewFirstBar, 2 * half) + 1;
  const int32_t to = std::min(ViewLastBar, BarArrayLast);
  from = std::max(from, BarArrayFirst);

  // d is the direction: 0 before the first peak, 1 while a peak is followed, -1 while a trough is
  // followed.
  int32_t d = 0;
  int32_t P = 0, T = NoTrough, peakAt = 0, troughAt = 0, Pstop = 0, Tstop = 0;
  int32_t downAt = 0, upAt = 0, n = 0;
  float ratioSum = 0, superSum = 0;
  int64_t legSum = 0, gapSum = 0;
  for (int32_t k = from; k <= to; ++k) {
    const KabukaBarRecordType& b = BarArray[k];
    if (b.Date == 0) continue;
    if (const int32_t f = b.SplitFactor; f != 0) {
      const double m = f > 0 ? 1000.0 / f : -1.0 / f;
      P = RoundEven(P * m);
      // The trough's start value is no price: it stays as it is.
      if (T != NoTrough) T = RoundEven(T * m);
    }
    if (d >= 0) {
      if (b.High > P) {
        P = b.High;
        peakAt = k;
        Pstop = RoundEven(float(P) * down);
        d = 1;
        StopOrderPrice = std::max({StopOrderPrice, b.Open, b.Close});
      } else if (b.Close > 0 && b.Close < Pstop) {
        // With r = 8 a peak of 1000 gives Pstop 923 (1000 x 192 / 208): a close of 922 turns the
        // direction, a close of 923 does not.
        d = -1;
        downAt = k;
        if (T != 0 && T != NoTrough) {
          ratioSum += float(P - T) / float(T);
          superSum += float(Pstop - Tstop) / float(Tstop);
          legSum += peakAt - troughAt;
          gapSum += std::abs(downAt - upAt);
          ++n;
        }
        T = b.Low;
        troughAt = k;
        Tstop = RoundEven(float(T) * up);
        StopOrderPrice = std::min(b.Open, b.Close);
      } else {
        StopOrderPrice = std::max({StopOrderPrice, b.Open, b.Close});
      }
    }
    // Tested anew rather than as an else, so one bar can turn twice: after a peak of 1000, a bar
    // with low 800 and close 900 turns down, sets Tstop to 867 and turns up again.
    if (d < 0) {
      if (b.Low > 0 && b.Low < T) {
        T = b.Low;
        troughAt = k;
        Tstop = RoundEven(float(T) * up);
        StopOrderPrice = std::min({StopOrderPrice, b.Open, b.Close});
      } else if (b.Close > Tstop) {
        d = 1;
        upAt = k;
        if (P != 0) {
          ratioSum += float(P - T) / float(P);
          superSum += float(Pstop - Tstop) / float(Pstop);
          legSum += troughAt - peakAt;
          gapSum += std::abs(upAt - downAt);
          ++n;
        }
        P = b.High;
        peakAt = k;
        Pstop = RoundEven(float(P) * down);
        StopOrderPrice = std::max(b.Open, b.Close);
      } else {
        StopOrderPrice = std::min({StopOrderPrice, b.Open, b.Close});
      }
    }
  }
  if (n == 0) return;
  // The added 0.5 takes a fractional mean to the next whole number: 20.3 bars give 21.
  const int32_t L = RoundEven(double(legSum) / n + 0.5);
  const int32_t G = RoundEven(double(gapSum) / n + 0.5);
  const float meanRatio = ratioSum / float(n);
  const float meanSuper = superSum / float(n);
  YamaTaniRate& rate = YamaTaniRates[MeigaraList[index].Code];
  if (L != 0) rate.YearRate = RoundEven(double(meanRatio) / L * 250 * 1000 + 0.5);
  if (G != 0) rate.ChoYearRate = RoundEven(double(meanSuper) / G * 250 * 1000 + 0.5);
}

platform::Status YamaTaniYearRatio() {
  if (IsSayaKind(ChartKind)) {
    MeigaraSortName = "年利益率順";
    TextGrid& g = MeigaraGrid;
    if (g.ColCount() < 22) g.SetColCount(22);
    const char* heads[] = {" 山谷年率", "山谷超年率", ""};
    for (int c = 19; c <= 21; ++c) {
      g.SetColWidth(c, 60);
      g.Set(c, 0, heads[c - 19]);
    }
    return {};
  }
  if (TeisuRec.SimDispFlags & 1) return {};  // the simulation columns stay
  MeigaraSortName = "年利益率順";
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& e = MeigaraList[i];
    CurMeigaraCode = e.Code;
    CurMeigaraSlot = e.Slot;
    if (platform::Status st = KabukaLoad(e.Code, e.Slot, 1000, 1000); !st) return st;
    YamaTaniCalc(0, 130, i);
  }
  return {};
}
