#pragma once
// A price store holding one stock's daily, weekly and monthly rings, made from
// a generated daily series, for the price-table tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PriceFixture.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "platform/Journal.h"
#include "prices/Kabudisp.h"
#include "prices/KabukaKakudai.h"
#include "prices/KabukaOutPut.h"

namespace prices_test {

inline KabukaBarRecordType MakeBar(int32_t date, int32_t o, int32_t h, int32_t l, int32_t c, float v, int16_t f = 0) {
  KabukaBarRecordType b{};
  b.Date = static_cast<uint16_t>(date);
  b.Open = o;
  b.High = h;
  b.Low = l;
  b.Close = c;
  b.Volume = v;
  b.SplitFactor = f;
  return b;
}

// Bars 1..n of a series (index 0 unused).
using Series = std::vector<KabukaBarRecordType>;

// n daily bars over the trading days ending at `last`, prices from a fixed walk.
inline Series DailySeries(int32_t last, int32_t n = 1000) {
  Series s(size_t(n) + 1);
  int32_t d = last;
  for (int32_t i = n; i >= 1; --i) {
    const int32_t base = 1000 + (i * 37) % 200;
    s[size_t(i)] = MakeBar(d, base, base + 15 + i % 7, base - 10 - i % 5, base + 5 - i % 11, float(1000 + i * 10));
    d = PrevTradingDay(d);
  }
  return s;
}

// Period bars of a daily series (key: the period's last trading day), oldest
// first, the newest at index n.
inline Series PeriodSeries(const Series& days, bool week, int32_t n = 1000) {
  std::vector<KabukaBarRecordType> out;
  for (size_t i = 1; i < days.size(); ++i) {
    const KabukaBarRecordType& d = days[i];
    const int32_t key = week ? WeekLastTradingDay(d.Date) : MonthLastTradingDay(d.Date);
    if (out.empty() || out.back().Date != key) {
      out.push_back(d);
      out.back().Date = static_cast<uint16_t>(key);
      continue;
    }
    KabukaBarRecordType& p = out.back();
    p.High = std::max(p.High, d.High);
    p.Low = std::min(p.Low, d.Low);
    p.Close = d.Close;
    p.Volume += d.Volume;
  }
  Series s(size_t(n) + 1);
  const int32_t k = static_cast<int32_t>(out.size());
  for (int32_t i = 0; i < k && i < n; ++i) s[size_t(n - i)] = out[size_t(k - 1 - i)];
  return s;
}

class TableStoreTest : public PriceStoreTest {
 protected:
  int32_t dayPos = 500, weekPos = 300, monthPos = 200, yearPos = 50;

  void SetUp() override {
    PriceStoreTest::SetUp();
    TeisuRec.KabukaHyojiJun = 1;
  }

  int32_t RingPos(int32_t kind) const {
    return kind == 1 ? dayPos : kind == 2 ? weekPos : kind == 3 ? monthPos : yearPos;
  }
  // Writes bar i of the series at ring position RingPos + i of the stock's block.
  void StoreRing(int32_t kind, int32_t code, int32_t slot, const Series& s) {
    static const char* names[] = {"", "株日_", "株週_", "株月_", "株年_"};
    static const char* exts[] = {"", ".DAY", ".WEK", ".MON", ".NEN"};
    const int32_t m = kind == 4 ? 100 : 1000;
    platform::Transaction tx;  // one commit for the whole ring
    platform::RecordFile f(24);
    ASSERT_TRUE(f.OpenOrCreate(df + names[kind] + std::to_string(code / 1000) + exts[kind]));
    for (int32_t i = 1; i <= m && i < int32_t(s.size()); ++i) {
      KabukaDiskRecordType r{};
      KabukaRecEncode(s[size_t(i)], r);
      const int32_t p = (RingPos(kind) + i - 1) % m + 1;
      ASSERT_TRUE(f.Write(int64_t(slot - 1) * (m + 1) + 2 + p, &r));
    }
    ASSERT_TRUE(tx.Commit());
  }
  // The stored bar i (in load order) of a stock's ring.
  KabukaBarRecordType Stored(int32_t kind, int32_t code, int32_t slot, int32_t i) const {
    const int32_t m = kind == 4 ? 100 : 1000;
    return PriceStoreTest::Bar(kind, code, slot, (RingPos(kind) + i - 1) % m + 1);
  }
  // The master list, the store header, and the stock's three rings from `days`.
  void MakeStore(int32_t code, int32_t slot, const Series& days, const std::vector<StockDef>& others = {}) {
    std::vector<StockDef> list = others;
    list.push_back({code, slot, "潮見"});
    std::sort(list.begin(), list.end(), [](const StockDef& a, const StockDef& b) { return a.code < b.code; });
    WriteList(list);
    WriteHeader(days.back().Date, dayPos, weekPos, monthPos, yearPos);
    StoreRing(1, code, slot, days);
    StoreRing(2, code, slot, PeriodSeries(days, true));
    StoreRing(3, code, slot, PeriodSeries(days, false));
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == code) CurMeigaraIndex = i;
    CurMeigaraCode = code;
    CurMeigaraSlot = slot;
  }
  void Load(AshiType ashi) {
    CurAshi = ashi;
    EXPECT_TRUE(KabukaLoad(CurMeigaraCode, CurMeigaraSlot, 1000, 1000));
  }
};

}  // namespace prices_test
