#pragma once
// Shared set-up for the price store tests: a data folder per test, a fixed
// clock, and helpers that write and read raw price records.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"

namespace kabuka_test {

inline int32_t Day(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return int32_t((sys_days{year{y} / month{m} / day{d}} - sys_days{year{1899} / December / 30}).count());
}

// n trading days ending on the last one on or before `last`, oldest first.
inline std::vector<int32_t> TradingDays(int32_t last, int n) {
  std::vector<int32_t> d(n);
  d[n - 1] = TradingDayOnOrBefore(last);
  for (int i = n - 2; i >= 0; --i) d[i] = PrevTradingDay(d[i + 1]);
  return d;
}

inline KabukaBarRecordType Bar(int32_t date, int32_t o, int32_t h, int32_t l, int32_t c,
                               float vol = 0, int16_t split = 0) {
  KabukaBarRecordType b{};
  b.Date = static_cast<uint16_t>(date);
  b.Open = o;
  b.High = h;
  b.Low = l;
  b.Close = c;
  b.Volume = vol;
  b.SplitFactor = split;
  return b;
}

inline KabukaDiskRecordType Rec(const KabukaBarRecordType& b) {
  KabukaDiskRecordType r{};
  KabukaRecEncode(b, r);
  return r;
}

// Escape key state scripted by the test.
struct FakePump : platform::EventPump {
  int escAfter = -1;  // EscapePressed() turns true after this many calls (-1 never)
  int calls = 0;
  void ProcessMessages() override {}
  bool EscapePressed() override { return escAfter >= 0 && ++calls > escAfter; }
};

class KabukaStoreTest : public ::testing::Test {
 protected:
  velmora_test::TempDir dir;
  FakePump pump;
  void SetUp() override {
    app::ResetAllState();
    SetDataFolder(dir.path());
    CurAshi = AshiType::Day;
    platform::SetFixedClock(Day(2024, 6, 17), 18, 0);
    platform::SetEventPump(&pump);
    RunFlag = 1;
  }
  void TearDown() override {
    app::ResetAllState();  // closes the files a test left open
    platform::SetEventPump(nullptr);
    platform::SetClock(nullptr);
  }
  std::string Path(const std::string& name) const { return DataFolder + name; }

  // Raw record access to a price file (24-byte records). A loop of puts runs
  // inside one platform::Transaction (one flush for the lot).
  void PutRecord(const std::string& file, int64_t n, const void* rec) {
    platform::RecordFile f(KabukaRecordSize);
    ASSERT_TRUE(f.OpenOrCreate(Path(file)));
    ASSERT_TRUE(f.Write(n, rec));
  }
  KabukaDiskRecordType GetRecord(const std::string& file, int64_t n) {
    KabukaDiskRecordType r{};
    platform::RecordFile f(KabukaRecordSize);
    if (f.OpenRead(Path(file))) velmora_test::ReadRecord(f, n, &r);
    return r;
  }
  void PutHeader(const std::string& file, int16_t at2, int16_t at4, uint16_t date = 0,
                 int32_t periodDate = 0) {
    KabukaHeaderRecordType h{};
    h.LastDate = date;
    h.DayRingPos = at2;
    h.RingPos = at4;
    h.PeriodDate = periodDate;
    PutRecord(file, 1, &h);
  }
  KabukaHeaderRecordType GetHeader(const std::string& file) {
    KabukaDiskRecordType r = GetRecord(file, 1);
    KabukaHeaderRecordType h;
    std::memcpy(&h, &r, sizeof h);
    return h;
  }
  // Record number of ring position p of a slot for ring capacity m.
  static int64_t RecNo(int32_t slot, int32_t p, int32_t m = 1000) {
    return int64_t(slot - 1) * (m + 1) + 2 + p;
  }
  std::string Bytes(const std::string& file) {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(Path(file), b));
    return b;
  }
};

}  // namespace kabuka_test
