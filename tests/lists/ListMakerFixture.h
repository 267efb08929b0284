#pragma once
// A data folder with a small master list and daily bars in the price store,
// for the list maker's runs.
#include <functional>
#include <map>

#include "StoreSetUp.h"
#include "ListFixture.h"
#include "lists/ListMaker.h"
#include "platform/Files.h"
#include "store/KabukaIO.h"

namespace lists_test {

// Bars 1..1000 dated first+1 .. first+1000, every day traded.
inline void Bars(BarArrayType& b, const std::function<void(int32_t i, KabukaBarRecordType& bar)>& set,
                 int32_t first = 44000) {
  for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i) b[i] = KabukaBarRecordType{};
  for (int32_t i = 1; i <= 1000; ++i) {
    KabukaBarRecordType& bar = b[i];
    bar.Date = uint16_t(first + i);
    bar.Open = bar.High = bar.Low = bar.Close = 100;
    bar.Volume = 1000;
    if (set) set(i, bar);
  }
}

// Prices swinging between 100 and 150 every ten bars.
inline void Swinging(int32_t i, KabukaBarRecordType& bar) {
  const int32_t p = (i / 10) % 2 ? 150 : 100;
  bar.Open = bar.High = bar.Low = bar.Close = p;
}

// Writes the daily bars of the stocks (code -> filler) into a new price store.
inline void WriteDailyStore(const std::vector<MeigaraRecordType>& stocks,
                            const std::map<int, std::function<void(int32_t, KabukaBarRecordType&)>>& fill,
                            int32_t newest = 45000) {
  CurAshi = AshiType::Day;
  HiashiGeneration = -1;
  ASSERT_TRUE(KabukaFileSetOpen());
  KabukaHeaderRecordType h{};
  h.LastDate = uint16_t(newest);
  h.DayRingPos = 1000;
  h.RingPos = 1000;
  ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
  for (const auto& r : stocks) {
    auto it = fill.find(r.Code);
    if (it == fill.end()) continue;
    Bars(BarArray, it->second, newest - 1000);
    ASSERT_TRUE(velmora_test::BarBlockPut(r.Code, r.Slot));
  }
  KabukaFileSetClose();
}

}  // namespace lists_test
