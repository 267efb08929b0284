#include "chart/ChartStops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartOverlay.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

namespace {

bool InArray(int32_t i) { return i >= BarArrayFirst && i <= BarArrayLast; }
int32_t LastRow() { return std::min(ViewLastBar, IndicatorLastRow); }
bool Dated(int32_t i) { return BarArray[i].Date != 0; }

int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Mean of the moves of one price over a window: `move` gives bar k's move
// against bar k - 1 when it counts.
template <class Move>
float AveragePenetration(int32_t i, int32_t n, Move move) {
  int64_t sum = 0;
  int32_t count = 0;
  for (int32_t k = i - n + 1; k <= i; ++k) {
    if (!InArray(k) || !InArray(k - 1)) continue;
    int64_t d = 0;
    if (move(BarArray[k], BarArray[k - 1], d)) {
      sum += d;
      ++count;
    }
  }
  return count == 0 ? 0.0f : float(sum) / float(count);
}

// One polyline of stops: a segment from the previous point when asked.
struct StopLine {
  int32_t x = 0, y = 0;
  bool set = false;
};

}  // namespace

// ---- chandelier ------------------------------------------------------------------------------

int32_t TrueRange(int32_t i) {
  if (!InArray(i) || !InArray(i - 1)) return 0;
  const int64_t h = BarArray[i].High, l = BarArray[i].Low, c = BarArray[i - 1].Close;
  return Clamp32(std::max({std::llabs(h - l), std::llabs(h - c), std::llabs(l - c)}));
}

float AverageTrueRange(int32_t i, int32_t n) {
  if (n <= 0) return 0;
  int64_t sum = 0;
  for (int32_t k = i - n + 1; k <= i; ++k) sum += TrueRange(k);
  return float(sum) / float(n);
}

void ChandelierDraw(int32_t& shortStop, int32_t& longStop) {
  auto& c = *ChartCanvas;
  const int32_t P = TeisuRec.ChandelierPeriod, M = TeisuRec.ChandelierBairitu;
  const bool drawn = TeisuRec.SystemLineFlags & 64;
  shortStop = longStop = 0;
  const int32_t s = std::max({ViewFirstBar, P, 1});
  // One side: the stop of a bar from its price and the true range; a segment
  // only from the third bar and while the close stays beyond the previous stop.
  auto side = [&](platform::Color colour, auto stopOf, auto beyond, int32_t& result) {
    c.SetPenColor(colour);
    SeriesLine line;  // the segments in one polyline where they join
    int32_t count = 0, prevStop = 0, prevX = 0;
    for (int32_t i = s; i <= LastRow(); ++i) {
      const auto& b = BarArray[i];
      int32_t stop = 0;
      if (!Dated(i) || !stopOf(b, double(AverageTrueRange(i, P)) * M, stop)) continue;
      if (drawn) {
        const int32_t x = ChartBarToX(i + 1);
        if (count >= 2 && prevStop > 0 && beyond(b.Close, prevStop))
          line.Segment(prevX, PriceToY(prevStop), x, PriceToY(stop));
        prevX = x;
      }
      prevStop = stop;
      ++count;
      result = stop;
    }
  };
  side(
      TeisuRec.ClrChandelier[0],
      [](const KabukaBarRecordType& b, double range, int32_t& stop) {
        if (b.High <= 0) return false;
        stop = ChartTrunc(b.High - range);
        return true;
      },
      [](int32_t close, int32_t prev) { return prev < close; }, longStop);
  side(
      TeisuRec.ClrChandelier[1],
      [](const KabukaBarRecordType& b, double range, int32_t& stop) {
        if (b.Low <= 0) return false;
        stop = ChartTrunc(range + b.Low);
        return true;
      },
      [](int32_t close, int32_t prev) { return prev > close; }, shortStop);
  c.SetPenColor(platform::clBlack);
}

// ---- safe zone ---------------------------------------------------------------------------------

float AverageDownPenetration(int32_t i, int32_t n) {
  return AveragePenetration(i, n, [](const KabukaBarRecordType& b, const KabukaBarRecordType& p, int64_t& d) {
    d = int64_t(p.Low) - b.Low;
    return b.Low < p.Low;
  });
}

float AverageUpPenetration(int32_t i, int32_t n) {
  return AveragePenetration(i, n, [](const KabukaBarRecordType& b, const KabukaBarRecordType& p, int64_t& d) {
    d = int64_t(b.High) - p.High;
    return b.High > p.High;
  });
}

void SafeZoneLineDraw(int32_t m, int32_t& shortStop, int32_t& longStop) {
  auto& c = *ChartCanvas;
  const int32_t P = TeisuRec.SafetyZonePeriod;
  int32_t s = ViewFirstBar - P;
  if (s < P) s = P;
  s = std::max(s, 1);
  if (ViewLastBar - s > 900) return;
  const bool drawn = TeisuRec.SystemLineFlags & 32;
  // One side: raw stops from the price and the penetration; the stop of a bar
  // is the tighter of its raw stop and the two before (it never gives way).
  auto side = [&](platform::Color colour, double divisor, auto raw, auto tighter, bool keepColumn, int32_t& result) {
    c.SetPenColor(colour);
    double r = 0, r1 = 0, r2 = 0;
    int32_t j = 0;
    bool computed = false;
    double g = 0;
    StopLine prev;
    SeriesLine line;  // the segments in one polyline where they join
    for (int32_t i = s; i <= LastRow(); ++i) {
      if (!Dated(i)) continue;
      const double next = raw(BarArray[i], divisor, i);
      if (std::isfinite(next)) r = std::trunc(next);  // a step that cannot be made keeps the raw stop
      ++j;
      if (r1 > 0 && r2 > 0) {
        g = tighter(r, tighter(r1, r2));
        computed = true;
        const int32_t x = BarCentreX(i), y = PriceToY(ChartTrunc(g));
        if (keepColumn) IndicatorTable[i].SafeZone = float(g);
        if (j > P && drawn && prev.set) line.Segment(prev.x, prev.y, x, y);
        prev = StopLine{x, y, true};
      }
      r2 = r1;
      r1 = r;
    }
    if (computed) result = ChartTrunc(g);
  };
  const auto& first = BarArray[s];
  const double longDivisor = first.High > 100000000 ? 100000 : first.Low > 1000000 ? 1000 : 1;
  side(
      TeisuRec.ClrSafetyZone[0], longDivisor,
      [m](const KabukaBarRecordType& b, double d, int32_t i) {
        return b.Low / d - double(AverageDownPenetration(i, TeisuRec.SafetyZonePeriod)) * m * 0.1;
      },
      [](double a, double b) { return std::max(a, b); }, true, longStop);
  const double shortDivisor = first.High > 1000000000 ? 1000000 : first.High > 1000000 ? 1000 : 1;
  side(
      TeisuRec.ClrSafetyZone[1], shortDivisor,
      [m](const KabukaBarRecordType& b, double d, int32_t i) {
        return b.High / d + double(AverageUpPenetration(i, TeisuRec.SafetyZonePeriod)) * m * 0.1;
      },
      [](double a, double b) { return std::min(a, b); }, false, shortStop);
  c.SetPenColor(platform::clBlack);
}
