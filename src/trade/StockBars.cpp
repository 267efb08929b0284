/*
 * Chooses the bars a window's stock is read from: the shared array when it already holds them,
 * otherwise a private copy read through a price store snapshot.
 */
#include "trade/StockBars.h"

#include <string>

#include "store/KabukaSnapshot.h"
#include "store/ListIO.h"

platform::Status StockBars::Take(const store::WriteSubject& stock) {
  own_.reset();
  loaded_ = LoadedBarCount;
  if (stock.Kind() != store::SubjectKind::Stock || stock.Code() == 0)
    return platform::Status::Error("表示中の銘柄がないため、株価を読めません。");
  const int32_t code = stock.Code();
  int32_t slot = stock.Slot();
  if (slot == 0)
    if (const MeigaraRecordType* e = MeigaraEntryOf(stock)) slot = e->Slot;
  // the bars in memory: the stock's own (of a slot not known here, its own too)
  if (BarArrayHolds(code, slot != 0 ? slot : BarArray.Owner.Slot)) return {};
  if (slot < 1)
    return platform::Status::Error(store::SubjectText(stock) + " の株価の場所が分からないため、株価を読めません。");
  auto snap = KabukaSnapshot::Open();
  if (!snap) return snap.status();
  if (platform::Status st = snap.Value()->Prepare(code); !st) return st;
  // Made before the read, which fills it in place. A failed read drops it again, since Bars()
  // gives the private copy whenever there is one.
  own_ = std::make_unique<BarArrayType>();
  int32_t valid = 0;
  if (const platform::Result<bool> read = snap.Value()->Read(code, slot, *own_, valid); !read) {
    own_.reset();
    return read.status();
  }
  loaded_ = snap.Value()->Capacity();
  return {};
}
