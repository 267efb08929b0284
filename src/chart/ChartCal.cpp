// The chart's kernel object and its tables: each chart-facing kernel binds
// the object to the bar array and the chart state as they stand, then runs
// the kernel of ChartCalKernels.h.
#include "chart/ChartCal.h"

#include <cstring>

#include "app/AppState.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

// Holds the chart's indicator tables and chart state, and passes the chart-facing kernel calls on
// to one shared kernel object. A call goes through ChartKernels, which gathers the settings and
// chart state anew and binds the object again, so a changed view or period takes effect at the
// next call. Results land in ChartTables or in the caller's buffers. RatiocatorCalc also borrows
// the global bar array for the index and has to put the current stock back before it binds.
IndicatorTables ChartTables;
// References into ChartTables, not copies: a row written by a kernel is read here at once, and
// ChartTables.Clear() empties what these names show.
IndicatorRecordType (&IndicatorTable)[IndicatorLastRow + 1] = ChartTables.IndicatorTable;
AverageRecordType (&AverageTable)[IndicatorLastRow + 1] = ChartTables.AverageTable;
MacdRecordType (&MacdTable)[MacdLastRow + 1] = ChartTables.MacdTable;
RciRecordType (&RciTable)[IndicatorLastRow + 1] = ChartTables.RciTable;
IchimokuRecordType (&IchimokuTable)[IndicatorLastRow + 1] = ChartTables.IchimokuTable;
RatiocatorRecordType (&RatiocatorTable)[IndicatorLastRow + 1] = ChartTables.RatiocatorTable;
uint8_t CalcWholeRange = 0;

// ChartCalReset repeats these start values by hand, so a change here has to be made there too.
int32_t ViewFirstBar = 1;
int32_t ViewLastBar = 1000;
int32_t QvzLinePeriods[7] = {};
uint8_t QvzLineFlags = 0;
uint8_t DeviationLineFlags = 0;
uint8_t QvzLineKindFlags = 0;
uint8_t QvzLineUltraKindFlags = 0;
uint8_t MacdShortPeriod = 12;
uint8_t MacdLongPeriod = 26;

namespace {

// The chart's kernel object and the index bars its ratiocator reads.
struct ChartKernelState {
  IndicatorKernels kernels;
  // The kernels get the address of this copy, because BarArray holds the current stock again by
  // the time they run.
  BarArrayType indexBars;
  BarArrayType savedBars;
  SplitEventRecordType savedEvents[SplitEventMax + 1];
};

ChartKernelState gChart;

ChartKernelState& State() { return gChart; }

}  // namespace

// The returned reference is the one shared object, and the next forwarded call binds it again. A
// view changed after this call is not seen through a held reference until then.
IndicatorKernels& ChartKernels() {
  // The settings' values, then the chart state the display preset filled.
  KernelParams p = KernelParamsFromSettings(TeisuRec, CurAshi);
  // Assigned after the settings' values, so the chart state wins in these fields.
  p.CalcWholeRange = CalcWholeRange;
  p.ViewFirstBar = ViewFirstBar;
  p.ViewLastBar = ViewLastBar;
  // The byte count is the destination's, so both arrays must keep the same length and element
  // type.
  std::memcpy(p.QvzLinePeriods, QvzLinePeriods, sizeof p.QvzLinePeriods);
  p.QvzLineFlags = QvzLineFlags;
  p.DeviationLineFlags = DeviationLineFlags;
  p.QvzLineKindFlags = QvzLineKindFlags;
  p.QvzLineUltraKindFlags = QvzLineUltraKindFlags;
  p.MacdShortPeriod = MacdShortPeriod;
  p.MacdLongPeriod = MacdLongPeriod;
  IndicatorKernels& k = State().kernels;
  k.Bind(KernelSeries{&BarArray, LoadedBarCount}, p, ChartTables);
  return k;
}

void ChartCalReset() {
  ChartTables.Clear();
  CalcWholeRange = 0;
  ViewFirstBar = 1;
  ViewLastBar = 1000;
  std::memset(QvzLinePeriods, 0, sizeof QvzLinePeriods);
  QvzLineFlags = 0;
  DeviationLineFlags = 0;
  QvzLineKindFlags = 0;
  QvzLineUltraKindFlags = 0;
  MacdShortPeriod = 12;
  MacdLongPeriod = 26;
}

void ChartCalFolderLeave() { ChartTables.Clear(); }

// Row 1001 is out of reach: -5..1001 clears rows 1..1000. A start past the end clears nothing.
void IndicatorTableClear(int32_t start, int32_t end) {
  if (start < 0) start = 1;
  if (end > 1000) end = 1000;
  for (int32_t r = start; r <= end; ++r) {
    IndicatorRecordType& t = IndicatorTable[r];
    // The whole row is zeroed and the kept columns are put back, so a column added to the record
    // is cleared unless it is also restored here.
    const IndicatorRecordType keep = t;
    t = IndicatorRecordType{};
    t.Vr = keep.Vr;
    t.HighLine = keep.HighLine;
    t.LowLine = keep.LowLine;
    t.Dx = keep.Dx;
    t.SeiryokuRaw = keep.SeiryokuRaw;
    t.SeiryokuLineShort = keep.SeiryokuLineShort;
    // MfiDraw and AdPercentDraw store these two columns while they paint.
    t.Mfi = keep.Mfi;
    t.AdPercent = keep.AdPercent;
    t.Adx = keep.Adx;
    t.SafeZone = keep.SafeZone;
  }
}

// ---- the chart's kernels ----------------------------------------------------------------

double AdPercentCalc(int32_t a, int32_t n) { return ChartKernels().AdPercentCalc(a, n); }
double MfiCalc(int32_t a, int32_t n) { return ChartKernels().MfiCalc(a, n); }
double BollingerSigmaCalc(int32_t a, int32_t n, float& mean) {
  return ChartKernels().BollingerSigmaCalc(a, n, mean);
}
void AdPercentRun(int32_t a0, int32_t a1, int32_t n, double* out) { ChartKernels().AdPercentRun(a0, a1, n, out); }
void MfiRun(int32_t a0, int32_t a1, int32_t n, double* out) { ChartKernels().MfiRun(a0, a1, n, out); }
// Both buffers need a1 - a0 + 1 elements: bars 20..1001 take 982, with bar 25 at index 5.
void BollingerSigmaRun(int32_t a0, int32_t a1, int32_t n, double* sigma, float* mean) {
  ChartKernels().BollingerSigmaRun(a0, a1, n, sigma, mean);
}
void SeiryokuLineCalc(int32_t s, int32_t l) { ChartKernels().SeiryokuLineCalc(s, l); }
// Averages SeiryokuRaw, so SeiryokuLineCalc must have filled that column first. The result goes to
// WorkAverage, which SRocCalc overwrites as well.
void SeiryokuEmaCalc(int32_t n) { ChartKernels().SeiryokuEmaCalc(n); }
void SRocCalc(int32_t n, int32_t k) { ChartKernels().SRocCalc(n, k); }
void QvzLineCalc(int32_t line, int32_t n, int32_t basis, int32_t exponential) {
  ChartKernels().QvzLineCalc(line, n, basis, exponential);
}
void QvzLinesCalc() {
  ChartKernels().QvzLinesCalc();
}
// The dropped result is false for a line without a period; its columns then keep their earlier
// values.
void QvzLineOfKindCalc(int32_t k) { (void)ChartKernels().QvzLineOfKindCalc(k); }
// Rows up to the view's end are zeroed even when a period is 0 or less.
void MacdCalc(int32_t s, int32_t l) { ChartKernels().MacdCalc(s, l); }
// Runs MacdCalc with the chart's own periods first, replacing rows computed with others.
void MacdRangeGet(float& max, float& min) { ChartKernels().MacdRangeGet(max, min); }
// Kind 1 fills momentum, kind 2 ROC, others nothing. The bar itself counts in n, so n = 10
// compares with the close 9 rows back.
void MomentumRocCalc(int32_t n, int32_t a, int32_t kind) { ChartKernels().MomentumRocCalc(n, a, kind); }
void ParabolicCalc(int32_t& trend, int32_t& previousTrend) { ChartKernels().ParabolicCalc(trend, previousTrend); }
void ParabolicRun(int32_t a0, int32_t a1, int32_t& trend, int32_t& previousTrend, float* tested, uint8_t* reversed) {
  ChartKernels().ParabolicRun(a0, a1, trend, previousTrend, tested, reversed);
}
void DmiCalc(int32_t n) { ChartKernels().DmiCalc(n); }
void AdxCalc(int32_t kind, int32_t n) { ChartKernels().AdxCalc(kind, n); }
void StochasticsCalc(int32_t kind, int32_t n) { ChartKernels().StochasticsCalc(kind, n); }
void HighLowCloseCalc(int32_t n) { ChartKernels().HighLowCloseCalc(n); }
void IchimokuCalc(int32_t a, int32_t b, int32_t c) { ChartKernels().IchimokuCalc(a, b, c); }
void EnergyCalc(int32_t kind, int32_t n) { ChartKernels().EnergyCalc(kind, n); }
void VrCalc(int32_t n) { ChartKernels().VrCalc(n); }
void RsiCalc(int32_t n) { ChartKernels().RsiCalc(n); }
void RciCalc(int32_t column, int32_t n) { ChartKernels().RciCalc(column, n); }

void RatiocatorCalc(float& averageRatio) {
  // The index's bars (code 1001) are loaded through the bar array, which is
  // then given back to the current stock as it was.
  ChartKernelState& st = State();
  // The load replaces the bars, the split events and their counts. A further global written by it
  // would have to be saved and restored here too.
  st.savedBars = BarArray;
  std::memcpy(st.savedEvents, SplitEventTable, sizeof st.savedEvents);
  const int32_t savedLoaded = LoadedBarCount, savedValid = ValidBarCount, savedEventCount = SplitEventCount;
  // An index that cannot be read gives no index closes, as one with no bars
  // (like the five-month line, a paint draws no line it cannot compute).
  const bool read = KabukaLoad(1001, 1, 1000, 1000).Ok();
  st.indexBars = BarArray;
  // Read before LoadedBarCount is restored below; after that it would give the stock's count.
  const int32_t indexLoaded = read ? LoadedBarCount : 0;
  BarArray = st.savedBars;
  std::memcpy(SplitEventTable, st.savedEvents, sizeof st.savedEvents);
  LoadedBarCount = savedLoaded;
  ValidBarCount = savedValid;
  SplitEventCount = savedEventCount;

  // Bound only after the restore, since binding takes LoadedBarCount as it stands and would
  // otherwise pair the stock's bars with the index's count.
  IndicatorKernels& k = ChartKernels();
  k.BindIndex(KernelSeries{&st.indexBars, indexLoaded});
  k.RatiocatorCalc(averageRatio);
}
