/*
 * Writes the two legs' current quotes into the newest row of the spread series, so that a redraw
 * in quote mode shows the live spread. SayaJikaDrawStep picks the view and calls SayaJikaRowSet,
 * which fetches leg A, then leg B, and hands both to SayaJikaRowFill. The fill leaves the series
 * alone unless both legs have a dated quote.
 */
#include "pairs/SayaJika.h"

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartQuote.h"
#include "pairs/SayaSeries.h"
#include "store/KabukaIO.h"

// ---- the live-quote row --------------------------------------------------------------------------

void SayaJikaRowFill(SayaSeriesType& series, bool week, bool haveA, const SayaQuote& a, bool haveB,
                     const SayaQuote& b) {
  // A leg without a quote leaves the row as it was: a spread of one live leg
  // and nothing for the other would be no spread.
  if (!haveA || !haveB || a.Date == 0 || b.Date == 0) return;
  const int32_t rowNo = week ? SayaRowNewest : SayaRowLast;
  SayaBarRecordType& row = series.Bars[rowNo];
  const SayaLegsType& legs = series.Legs;
  const int32_t ua = legs.UnitA == 0 ? 1 : legs.UnitA, ub = legs.UnitB == 0 ? 1 : legs.UnitB;
  // The weekly row keeps the open it holds; only the daily row takes today's open.
  if (!week) {
    row.OpenA = a.Open * 100;
    row.OpenValueA = SayaLegValue(legs.TaniKabusuA, row.OpenA, ua);
    row.OpenB = b.Open * 100;
    row.OpenValueB = SayaLegValue(legs.TaniKabusuB, row.OpenB, ub);
    row.SayaOpen = row.OpenValueA - row.OpenValueB;
  }
  row.CloseA = a.Close * 100;
  row.CloseValueA = SayaLegValue(legs.TaniKabusuA, row.CloseA, ua);
  row.CloseB = b.Close * 100;
  row.CloseValueB = SayaLegValue(legs.TaniKabusuB, row.CloseB, ub);
  row.SayaClose = row.CloseValueA - row.CloseValueB;
  row.Date = b.Date;
  row.Split = 0;
  series.ValidBarCount = rowNo;
}

namespace {
bool FetchQuote(int32_t code, SayaQuote& q) {
  if (SayaJikaState.QuoteFetch) return SayaJikaState.QuoteFetch(code, q);
  // KabukaJikaGet takes no code, so CurMeigaraCode is lent to the leg for the fetch and put back
  // for the chart.
  const int32_t keep = CurMeigaraCode;
  CurMeigaraCode = code;
  KabukaJikaGet();  // a failed fetch leaves the quote bar as it was
  CurMeigaraCode = keep;
  const KabukaBarRecordType& bar = BarArray[1001];
  if (bar.Date == 0 || bar.Close <= 0) return false;
  q.Date = bar.Date;
  q.Open = bar.Open > 0 ? bar.Open : bar.Close;
  q.Close = bar.Close;
  return true;
}
}  // namespace

void SayaJikaRowSet() {
  if (CurrentQuoteMode != 1 || SayaCodeA == 0 || SayaCodeB == 0) return;
  SayaQuote a, b;
  const bool haveA = FetchQuote(SayaCodeA, a);
  const bool haveB = FetchQuote(SayaCodeB, b);
  SayaJikaRowFill(SayaSeries, CurAshi == AshiType::Week, haveA, a, haveB, b);
}

void SayaJikaDrawStep() {
  if (QuoteFetchPending != 0 || CurrentQuoteMode != 1) return;
  if (CurAshi == AshiType::Day) {
    // A view ending at 1000 is moved first, so the next test sees 1001 and fills the row in the
    // same pass.
    if (ViewLastBar == 1000) ViewLastBar = 1001;
    if (ViewLastBar == 1001) SayaJikaRowSet();
  } else if (CurAshi == AshiType::Week) {
    if (ViewLastBar == 1000) SayaJikaRowSet();
  }
}
