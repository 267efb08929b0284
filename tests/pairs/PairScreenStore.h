#pragma once
// A generated market for the pair screenings: stock n has code
// (n / 445 + 1) x 1000 + n % 445 + 1 and slot n % 445 + 1 (stock 0 is the
// reference series 1001), 1,000 daily bars of a seeded walk ending on
// 2024-02-29, an industry of 33, issued shares, and marks that exercise the
// record tests. Everything is written in one transaction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StoreSetUp.h"
#include "StockShown.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"

namespace pairscreen_test {

inline int32_t CodeOf(int n) { return (n / 445 + 1) * 1000 + n % 445 + 1; }
inline int32_t SlotOf(int n) { return n % 445 + 1; }
inline int32_t LastDay() { return EncodeDay(2024, 2, 29); }

// Bar i (1..1000) of stock n: dates are the 1,000 weekdays up to LastDay().
inline std::vector<int32_t> Weekdays() {
  std::vector<int32_t> d(1001, 0);
  int32_t day = LastDay();
  for (int i = 1000; i >= 1; --i) {
    while (DayOfWeekNo(day) == 1 || DayOfWeekNo(day) == 7) --day;
    d[size_t(i)] = day--;
  }
  return d;
}

inline void FillBars(int n, const std::vector<int32_t>& dates) {
  BarArrayClear(BarArrayFirst, BarArrayLast);
  uint32_t s = uint32_t(CodeOf(n)) * 2654435761u + 7;
  // Levels from a few hundred yen to a few thousand, swings of several percent.
  double x = std::log(150.0 + (n * 37) % 2400);
  const double step = 0.01 + (n % 9) * 0.006;
  for (int i = 1; i <= 1000; ++i) {
    s = s * 1664525u + 1013904223u;
    const double u = ((s >> 8) & 0xFFFF) / 65535.0 - 0.5;
    x += step * (u + 0.5 * std::sin(i / (9.0 + n % 13)));
    const int32_t c = std::max(5, int32_t(std::exp(x)));
    KabukaBarRecordType& b = BarArray[i];
    b.Date = uint16_t(dates[size_t(i)]);
    b.Open = c - c / 90;
    b.Close = c;
    b.High = c + c / 40 + 1;
    b.Low = c - c / 40;
    b.Volume = float(2000 + (n * 131 + i * 71) % 60000);
    // Every 11th stock had one day without trading in the last year.
    if (n % 11 == 5 && i == 900) b.Volume = 0;
  }
}

class PairScreenStore {
 public:
  explicit PairScreenStore(int stocks) : count_(stocks) {
    SetDataFolder(dir_.path());
    EXPECT_TRUE(platform::ForceDirectories(SayaFolder));
    const std::vector<int32_t> dates = Weekdays();
    platform::Transaction tx;
    MeigaraCount = 0;
    for (int n = 0; n < stocks; ++n) {
      MeigaraRecordType& r = MeigaraList[n + 1];
      r = MeigaraRecordType{};
      r.Code = uint16_t(CodeOf(n));
      r.Name.Set("銘柄" + std::to_string(CodeOf(n)));
      r.Slot = uint16_t(SlotOf(n));
      r.RecNo = uint16_t(n + 1);
      r.Torihiki = uint8_t(n % 7 == 3 ? 1 : 2 | (n % 5 == 0 ? 128 : 0) | (n % 6 == 0 ? 64 : 0));
      r.Jyotai = uint8_t(n % 97 == 13 ? 8 : 0);
      r.FaiFlags3 = uint8_t(n % 89 == 17 ? 128 : 0);
      r.GyosekiKubun = uint8_t(n % 83 == 19 ? 12 : 1);
      r.Tani = uint16_t(n % 10 == 1 ? 1000 : n % 10 == 2 ? 10 : 100);
      r.PBR = 1.25f;   // the stock's own ratios, which the runs must keep
      r.PnCR = 0.75f;
      r.RecioValue = float((n % 7) * 0.2);
      MeigaraCount = n + 1;
      MeigaraData = MeigaraDataRecordType{};
      MeigaraData.Code = uint16_t(CodeOf(n));
      MeigaraData.HakkoKabusu = n % 13 == 4 ? 0 : 20000 + (n * 977) % 400000;
      MeigaraData.Gyosyu = uint8_t(n % 33 + 1);
      EXPECT_TRUE(MeigaraDataSave(velmora_test::StockShown(CodeOf(n))));
    }
    MeigaraList[MeigaraCount + 1] = MeigaraRecordType{};
    MeigaraList[MeigaraCount + 1].Code = 9999;
    EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    EXPECT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = LastDay();
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    EXPECT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    for (int n = 0; n < stocks; ++n) {
      FillBars(n, dates);
      EXPECT_TRUE(velmora_test::BarBlockPut(CodeOf(n), SlotOf(n)));
      EXPECT_TRUE(tx.CommitIfDue());
    }
    EXPECT_TRUE(tx.Commit());
    KabukaFileSetClose();
    BarArrayClear(BarArrayFirst, BarArrayLast);
    LatestDataDate = LastDay();
    EXPECT_TRUE(MeigaraListLoad());
  }
  int Count() const { return count_; }
  std::string Folder() const { return dir_.path(); }

 private:
  velmora_test::TempDir dir_;
  int count_;
};

inline std::string Bytes(const std::string& path) {
  std::string b;
  EXPECT_TRUE(platform::ReadWholeFile(path, b)) << path;
  return b;
}

}  // namespace pairscreen_test
