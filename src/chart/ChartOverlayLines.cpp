// Line overlays of the price area: moving averages, the channel, the high/low
// close lines, the five-month line, the volume average and the ratiocator.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartPane.h"
#include "app/AppState.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

using platform::Color;

namespace {

platform::Canvas& C() { return *ChartCanvas; }

// The overlay range: the view and the bar left of it, so that the first
// visible segment has a start point.
int32_t OverlayFirst() { return std::max(ViewFirstBar - 1, 1); }
int32_t OverlayLast() { return std::min(ViewLastBar, IndicatorLastRow); }
int32_t VisibleFirst() { return std::max(ViewFirstBar, 1); }

float AverageOf(int32_t i, int32_t k) {
  static constexpr float AverageRecordType::*kColumns[] = {
      &AverageRecordType::Average1, &AverageRecordType::Average2, &AverageRecordType::Average3,
      &AverageRecordType::Average4, &AverageRecordType::Average5, &AverageRecordType::Average6};
  if (k < 1 || k > 6) return 0;
  return AverageTable[i].*kColumns[k - 1];
}

// Rising and falling colours of moving-average line k.
void AverageColours(int32_t k, Color& up, Color& down) {
  const auto& t = TeisuRec;
  if (k == 1) {
    up = t.ClrMvaUltraShortUp;
    down = t.ClrMvaUltraShortDown;
  } else if (k == 6) {
    up = t.ClrMvaUltraLongUp;
    down = t.ClrMvaUltraLongDown;
  } else {
    up = t.ClrMvaUp[k - 2];
    down = t.ClrMvaDown[k - 2];
  }
}

// The last point of a series drawn as polylines.
struct LinePoint {
  SeriesLine line{};
  int32_t x = 0, y = 0;
  bool set = false;
  // A segment from the last point (none for the first point).
  void To(int32_t nx, int32_t ny) {
    line.To(nx, ny);
    x = nx;
    y = ny;
    set = true;
  }
  // The series goes on from (nx, ny), with no segment to it.
  void Restart(int32_t nx, int32_t ny) {
    line.Start(nx, ny);
    x = nx;
    y = ny;
    set = true;
  }
};

}  // namespace

int32_t BarCentreX(int32_t i) { return ChartTrunc((ChartBarToX(i) + ChartBarToX(i + 1)) * 0.5); }

int32_t QvzLinePeriodInForce(int32_t k) {
  if (CurAshi == AshiType::Year) return k == 1 && (TeisuRec.Ashi[TeisuMonth].OscFlags & 64) ? TeisuRec.MvaYear : 0;
  if (k < 1 || k > 6) return 0;
  if (TeisuRec.OwarineChart == 1 && k <= 3) return k == 1 ? 5 : k == 2 ? 13 : 20;
  return QvzLinePeriods[k];
}

// ---- moving averages and the channel ----------------------------------------------------

void QvzLineDraw(int32_t k) {
  // a line of period 0 is not computed: its column holds nothing of it
  if (k < 1 || k > 6 || QvzLinePeriodInForce(k) == 0) return;
  Color up = 0, down = 0;
  AverageColours(k, up, down);
  Color remembered = platform::clBlack;  // until the line first rises or falls
  float p = 0;
  LinePoint prev;
  for (int32_t i = OverlayFirst(); i <= OverlayLast(); ++i) {
    const auto& b = BarArray[i];
    if (b.Date == 0 || b.Open == 0) continue;
    float v = AverageOf(i, k);
    if (v <= 0) continue;
    const int32_t x = BarCentreX(i);
    if (x < ChartLeft) continue;
    int32_t y = PriceToYFloat(v);
    if (y > 100000) {
      // beyond any drawable place: drawn at the previous value
      v = prev.set ? p : 0;
      if (v <= 0) continue;
      y = PriceToYFloat(v);
    }
    if (prev.set) {
      if (v < p) remembered = down;
      else if (v > p) remembered = up;
    }
    C().SetPenColor(remembered);
    if (!prev.set) prev.Restart(x, y);
    prev.To(x, y);
    p = v;
  }
}

bool ChannelFactors(int32_t a, float& up, float& down) {
  if (a <= -200 || a >= 200) return false;
  up = float(200 + a) / float(200 - a);
  down = float(200 - a) / float(200 + a);
  return true;
}

void ChannelDraw(int32_t k, int32_t a) {
  float up = 0, down = 0;
  if (k < 1 || k > 6 || QvzLinePeriodInForce(k) == 0 || !ChannelFactors(a, up, down)) return;
  // A centre line that its own display did not compute holds stale values
  // (another stock's, or the five-month lines'): compute it here as that
  // display would.
  const uint8_t bit = uint8_t(1u << (k - 1));
  if (CurAshi != AshiType::Year && !(QvzLineFlags & bit) && !(k >= 2 && k <= 5 && (DeviationLineFlags & bit)))
    QvzLineOfKindCalc(k);
  const int32_t entry = std::clamp(k, 1, 4) - 1;  // Short, Middle, Long, Super
  Color remembered = platform::clBlack;
  LinePoint upper, lower;
  for (int32_t i = OverlayFirst(); i <= OverlayLast() && i <= LoadedBarCount; ++i) {
    const float v = AverageOf(i, k);
    if (v <= 0) continue;
    const int32_t x = BarCentreX(i);
    if (x < ChartLeft) continue;
    const int32_t yU = PriceToYFloat(v * up), yL = PriceToYFloat(v * down);
    if (upper.set) {
      if (upper.y < yU) remembered = TeisuRec.ClrMvaDown[entry];
      else if (upper.y > yU) remembered = TeisuRec.ClrMvaUp[entry];
    }
    C().SetPenColor(remembered);
    upper.To(x, yU);
    lower.To(x, yL);
  }
}

// ---- high/low close lines ---------------------------------------------------------------

void HighLowLineDraw(int32_t kind, Color colour) {
  C().SetPenColor(colour);
  LinePoint prev;
  for (int32_t i = VisibleFirst(); i <= OverlayLast(); ++i) {
    const float v = kind == 1 ? IndicatorTable[i].HighLine : IndicatorTable[i].LowLine;
    if (v <= 0) continue;
    const int32_t x = BarCentreX(i);
    if (x < ChartLeft) continue;
    const int32_t y = PriceToYFloat(v);
    if (!prev.set) C().SetPixel(x, y, colour);
    prev.To(x, y);
  }
}

// ---- five-month line ----------------------------------------------------------------------

namespace {
struct MonthLine {
  int32_t key;  // year x 100 + month
  float high, low;
};
int32_t MonthKey(int32_t date) { return YearOf(date) * 100 + MonthOf(date); }

// The monthly bars' high and low averages, read with the monthly bars in the
// bar array; the chart's own bars are given back as they were (a live quote
// folded into them included).
std::vector<MonthLine> MonthLinesCalc() {
  std::vector<MonthLine> lines;
  static BarArrayType savedBars;
  static SplitEventRecordType savedEvents[SplitEventMax + 1];
  const AshiType savedAshi = CurAshi;
  const int32_t savedLoaded = LoadedBarCount, savedValid = ValidBarCount, savedEventCount = SplitEventCount;
  const int32_t savedFirst = ViewFirstBar, savedLast = ViewLastBar;
  const bool own = CurAshi == AshiType::Month;
  if (!own) {
    savedBars = BarArray;
    std::memcpy(savedEvents, SplitEventTable, sizeof savedEvents);
  }
  auto giveBack = [&] {
    if (!own) {
      BarArray = savedBars;
      std::memcpy(SplitEventTable, savedEvents, sizeof savedEvents);
      ValidBarCount = savedValid;
      SplitEventCount = savedEventCount;
    }
    CurAshi = savedAshi;
    LoadedBarCount = savedLoaded;
    ViewFirstBar = savedFirst;
    ViewLastBar = savedLast;
  };
  // monthly bars that cannot be read give no line; the chart stays as it was
  LoadedBarCount = 1000;
  bool read = true;
  if (!own) {
    CurAshi = AshiType::Month;
    read = KabukaLoad(CurMeigaraCode, CurMeigaraSlot, 1000, 1000).Ok();
  }
  if (read) {
    ViewFirstBar = 1;
    ViewLastBar = LoadedBarCount;
    QvzLineCalc(1, TeisuRec.FiveMonthHigh, 1, 1);
    QvzLineCalc(2, TeisuRec.FiveMonthLow, 2, 1);
    for (int32_t m = 1; m <= LoadedBarCount && m <= IndicatorLastRow; ++m)
      if (BarArray[m].Date != 0)
        lines.push_back({MonthKey(BarArray[m].Date), AverageTable[m].Average1, AverageTable[m].Average2});
  }
  giveBack();
  return lines;
}
}  // namespace

void FiveMonthLineDraw() {
  const std::vector<MonthLine> months = MonthLinesCalc();
  C().SetPenWidth(TeisuRec.FiveMonthBold != 0 ? 2 : 1);
  size_t found = 0;
  int32_t yH = 0, yL = 0, px = 0;
  bool first = true;
  SeriesLine high, low;
  for (int32_t i = OverlayFirst(); i <= OverlayLast(); ++i) {
    if (BarArray[i].Date == 0) continue;
    const int32_t x = BarCentreX(i);
    if (x < ChartLeft) continue;
    const int32_t key = MonthKey(BarArray[i].Date);
    size_t p = found;
    while (p < months.size() && months[p].key < key) ++p;
    const int32_t pyH = yH, pyL = yL;
    if (p < months.size() && months[p].key == key) {
      found = p;
      // a month without an average yet keeps the values before it
      if (months[p].high > 0) yH = PriceToY(ChartTrunc(months[p].high));
      if (months[p].low > 0) yL = PriceToY(ChartTrunc(months[p].low));
    }
    if (!first) {
      if (pyH > 0 && yH > 0) {
        C().SetPenColor(platform::clBlue);
        high.Segment(px, pyH, x, yH);
      }
      if (pyL > 0 && yL > 0) {
        C().SetPenColor(platform::clFuchsia);
        low.Segment(px, pyL, x, yL);
      }
    }
    first = false;
    px = x;
  }
  high.Flush();
  low.Flush();
  C().SetPenWidth(1);
}

// ---- volume average ------------------------------------------------------------------------

void VolumeAverageDraw(int32_t n) {
  if (n <= 0) return;
  auto volume = [](int32_t i) -> double {
    if (i < BarArrayFirst || i > BarArrayLast) return 0;
    const float v = BarArray[i].Volume;
    return std::isfinite(v) && v > 0 ? v : 0;  // a damaged volume counts nothing
  };
  const int32_t s = std::max({ViewFirstBar - n, n, 1});
  int32_t j = 0, k = 0;
  double sum = 0;
  LinePoint prev;
  for (int32_t i = s; i <= OverlayLast(); ++i) {
    if (BarArray[i].Date == 0) continue;
    ++j;
    sum += volume(i);
    if (j > n) sum -= volume(i - n);
    IndicatorTable[i].VolumeAverage = j < n ? 0.0f : float(sum / n);
    const int32_t x = BarCentreX(i);
    if (x < ChartLeft) continue;
    const int32_t y = VolumeToY(IndicatorTable[i].VolumeAverage);
    ++k;
    if (k > 1 && j > n) {
      C().SetPenColor(TeisuRec.ClrVolAv);
      prev.To(x, y);
    } else {
      prev.Restart(x, y);
    }
  }
  C().SetPenWidth(1);
}

// ---- ratiocator ----------------------------------------------------------------------------

int32_t RatiocatorToY(float v) {
  return ChartTrunc(PriceAreaBottom * (1 - v) * 0.3f + ChartTrunc(PriceAreaBottom * 0.5)) - ChartShiftY;
}

void RatiocatorDraw() {
  auto& c = C();
  const int32_t keptWidth = c.PenWidth();
  const Color keptColour = c.PenColor();
  c.SetPenWidth(2);
  float avg = 0;
  RatiocatorCalc(avg);
  if (avg != 0) {
    const int32_t xa = ChartBarToX(ViewFirstBar), xb = ChartBarToX(ViewLastBar);
    const int32_t h = ChartTrunc(c.FontHeight() * 0.5);
    const int32_t y1 = RatiocatorToY(1);
    c.SetPenColor(platform::clRed);
    c.SetFontColor(platform::clRed);
    ChartLineDraw(xa, y1, xb, y1);
    ChartTextOut(xa, y1 + h, "レシオケーター=1");
    const int32_t ya = RatiocatorToY(avg);
    c.SetPenColor(platform::clGreen);
    c.SetFontColor(platform::clGreen);
    ChartLineDraw(xa, ya, xb, ya);
    ChartTextOut(xa, ya + h, "平均レシオケーター" + FormatN(avg, 2, 2));
    c.SetPenColor(platform::clBlack);
    LinePoint prev;
    for (int32_t i = VisibleFirst(); i <= OverlayLast() && i <= LoadedBarCount; ++i) {
      if (BarArray[i].Date == 0) continue;
      const float r = RatiocatorTable[i].RelativeRatio;
      if (r == 0) continue;  // no index close for this bar
      const int32_t x = BarCentreX(i);
      if (x < ChartLeft) continue;
      prev.To(x, RatiocatorToY(r));
    }
  }
  c.SetPenWidth(keptWidth);
  c.SetPenColor(keptColour);
}
