#pragma once
// A small market for the value and trend screens: the index 1001 and a few
// first-section stocks with daily bars and stock data records.
#include <functional>
#include <map>

#include "ListMakerFixture.h"
#include "platform/Journal.h"
#include "store/MeigaraDataIO.h"

namespace lists_test {

inline void WriteData(int32_t code, const std::function<void(MeigaraDataRecordType&)>& set) {
  std::memset(static_cast<void*>(&MeigaraData), 0, sizeof MeigaraData);
  MeigaraData.Code = uint16_t(code);
  if (set) set(MeigaraData);
  platform::Transaction tx;
  store::SubjectHolder written;
  written.FillStock(code);
  ASSERT_TRUE(MeigaraDataSave(written.Subject()));
  ASSERT_TRUE(tx.Commit());
}

// A first-section loan stock.
inline MeigaraRecordType Tyo1(uint16_t code, const std::function<void(MeigaraRecordType&)>& set = {}) {
  return Rec(code, [&](MeigaraRecordType& r) {
    r.Torihiki = 2 | 8;
    r.Shijo = 1;
    r.Tani = 100;
    r.Jika = 1000;
    if (set) set(r);
  });
}

// A value stock: BPS 2000 (unit 100), equity ratio, PBR as given.
inline void ValueData(int32_t code, float jiko, int32_t bps = 2000) {
  WriteData(code, [&](MeigaraDataRecordType& d) {
    d.Bps = bps;
    d.JikoShihonHi = jiko;
    d.HakkoKabusu = 10000;
    d.GenkinCur = 10000;
    d.Haitou = 20;
  });
}

// Lows rising, falling or flat over the last bars (daily bars up to 45000).
inline void Rising(int32_t i, KabukaBarRecordType& b) { b.Open = b.High = b.Low = b.Close = 100 + i; }
inline void Falling(int32_t i, KabukaBarRecordType& b) { b.Open = b.High = b.Low = b.Close = 2000 - i; }
inline void Flat(int32_t, KabukaBarRecordType& b) { b.Open = b.High = b.Low = b.Close = 500; }

}  // namespace lists_test
