#pragma once
// A data folder with the book folder, default settings saved to their file,
// a one-stock list (1301, unit 100) that is also the master list, 1,000
// daily bars ending on a Friday with every close 1,000 yen (1301's, in
// memory), an empty block owned by nobody, the window's subject 1301, and a
// fixed clock on the newest bar's date.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "trade/BaibaiState.h"
#include "util/DateCalc.h"

namespace baibai_test {

inline MeigaraRecordType StockRec(uint16_t code, uint8_t hoyu = 1, uint16_t tani = 100) {
  MeigaraRecordType r{};
  r.Code = code;
  r.Slot = static_cast<uint16_t>(code % 1000);
  r.Name.Set("銘柄" + std::to_string(code));
  r.Hoyu = hoyu;
  r.Tani = tani;
  return r;
}

// The master list file: record 0 unused, the stocks from record 1, an end record.
inline void MasterWrite(const std::vector<MeigaraRecordType>& stocks) {
  std::string bytes((stocks.size() + 2) * sizeof(MeigaraRecordType), '\0');
  for (size_t i = 0; i < stocks.size(); ++i) {
    MeigaraRecordType r = stocks[i];
    r.RecNo = static_cast<uint16_t>(i + 1);
    std::memcpy(bytes.data() + (i + 1) * sizeof r, &r, sizeof r);
  }
  MeigaraRecordType end{};
  end.Code = 9999;
  std::memcpy(bytes.data() + (stocks.size() + 1) * sizeof end, &end, sizeof end);
  ASSERT_TRUE(platform::WriteWholeFile(MeigaraListPath(), bytes));
}

class BaibaiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder(dir_.path());
    ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    TeisuDefaultSet();
    TeisuFilePath = DataFolder + "定数List141129.Dat";
    ASSERT_TRUE(TeisuSave(TeisuFilePath));
    newest_ = EncodeDay(2019, 9, 27);
    int32_t d = newest_;
    for (int i = 1000; i >= 1; --i) {
      BarArray[i] = {};
      BarArray[i].Date = static_cast<uint16_t>(d);
      BarArray[i].Open = BarArray[i].High = BarArray[i].Low = BarArray[i].Close = 1000;
      d = PrevTradingDay(d);
    }
    LoadedBarCount = 1000;
    ViewLastBar = 1000;
    CurBarIndex = 1000;
    CurAshi = AshiType::Day;
    SetList({StockRec(1301)});
    // the bars in memory are 1301's, as the chart's load leaves them
    BarArray.Owner = BarArrayOwnerType{1301, 301, AshiType::Day, KabukaGenerationNow()};
    CurMeigaraIndex = 1;
    CurMeigaraCode = 1301;
    shown_.FillStock(1301, 301);
    CurAccountNo = 1;
    platform::SetFixedClock(newest_, 10, 0);
    BaibaiClear(0, BaibaiBlockSize);
  }
  void TearDown() override { platform::SetClock(nullptr); }

  void SetList(const std::vector<MeigaraRecordType>& stocks) {
    MasterWrite(stocks);
    MeigaraCount = static_cast<int32_t>(stocks.size());
    for (size_t i = 0; i < stocks.size(); ++i) {
      MeigaraList[i + 1] = stocks[i];
      MeigaraList[i + 1].RecNo = static_cast<uint16_t>(i + 1);
    }
  }
  void Close(int32_t yen, int bar = 1000) { BarArray[bar].Close = yen; }
  // An entry of the block.
  static void Entry(int k, int32_t yen, uint16_t shares, int32_t date, uint8_t koza = 1, bool margin = false,
                    bool counted = true) {
    BaibaiRecordType& r = BaibaiBlock[k];
    r = {};
    r.Kabuka = yen * 100;
    r.Kabusu = shares;
    r.Hizuke = static_cast<uint16_t>(date);
    r.Koza = koza;
    r.Kubun = margin ? 1 : 0;
    r.Syukei = counted ? 1 : 0;
  }

  // The trade-record window's stock: 1301.
  const store::WriteSubject& Shown() const { return shown_.Subject(); }

  velmora_test::TempDir dir_;
  int32_t newest_ = 0;
  store::SubjectHolder shown_;
};

}  // namespace baibai_test
