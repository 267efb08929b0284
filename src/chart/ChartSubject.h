#pragma once
// What the stock chart was filled for: the stock whose records (stock data,
// trade records, free lines, list entry) it read with its bars, and on a leg
// chart the pair of the pair list whose leg it shows. Every write of the
// chart's commands hands these to the store, which writes that stock or pair
// or refuses naming it. The list position and the current pair choose what
// the chart shows next, never where its writes go.
#include <cstdint>

#include "app/State.h"
#include "store/WriteSubject.h"

struct ChartSubjectType {
  store::SubjectHolder Stock;  // filled when ChartMeigaraLoad reads a stock's records (empty: no stock)
  store::SubjectHolder Pair;   // a leg chart's pair, filled at each load of a leg (empty on a stock's chart)
};
inline ChartSubjectType ChartSubject;
// the records it names are the folder's left at a change: the next load fills it again
inline const app::StateReset ChartSubjectReset{"chart/ChartSubject", [] { app::Renew(ChartSubject); },
                                               app::AtFolderChange::LetGoAll()};

// The chart's stock, as every write of its commands names it.
inline const store::WriteSubject& ChartStock() { return ChartSubject.Stock.Subject(); }
// Its code; 0 while the chart has read no stock's records.
inline int32_t ChartStockCode() { return ChartSubject.Stock.Filled() ? ChartStock().Code() : 0; }
// A leg chart's pair.
inline const store::WriteSubject& ChartPair() { return ChartSubject.Pair.Subject(); }
