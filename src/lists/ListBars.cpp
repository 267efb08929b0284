/*
 * Loads one stock at a time through the chart's global bar array and hands out a copy, with the
 * constructor saving the chart's bars, counts and split table and the destructor putting them
 * back.
 */
#include "lists/ListBars.h"

#include <algorithm>

struct ListBarLoader::Saved {
  BarArrayType bars;
  int32_t loaded = 0, valid = 0, splitCount = 0;
  SplitEventRecordType splits[SplitEventMax + 1];
};

ListBarLoader::ListBarLoader() : saved_(std::make_unique<Saved>()) {
  saved_->bars = BarArray;
  saved_->loaded = LoadedBarCount;
  saved_->valid = ValidBarCount;
  saved_->splitCount = SplitEventCount;
  std::copy(std::begin(SplitEventTable), std::end(SplitEventTable), std::begin(saved_->splits));
}

ListBarLoader::~ListBarLoader() {
  BarArray = saved_->bars;
  LoadedBarCount = saved_->loaded;
  ValidBarCount = saved_->valid;
  SplitEventCount = saved_->splitCount;
  std::copy(std::begin(saved_->splits), std::end(saved_->splits), std::begin(SplitEventTable));
}

bool ListBarLoader::Load(int32_t code, int32_t slot, BarArrayType& bars, int32_t& loaded) {
  BarArrayClear(BarArrayFirst, BarArrayLast);
  // Cleared before the slot test, so a stock without a slot yields false and empty bars, not the
  // bars of the stock loaded before it.
  ValidBarCount = 0;
  // A slot of 0 would make the store take the current list entry instead.
  if (slot >= 1) {
    const int32_t m = KabukaRingCapacity();
    KabukaLoad(code, slot, m, m);
  }
  bars = BarArray;
  loaded = LoadedBarCount;
  return ValidBarCount > 0;
}
