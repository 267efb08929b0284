#pragma once
// A price store of 4,000 stocks with 1,000 daily bars each, made once per
// benchmark run in a temporary folder: code n is (n / 445 + 1) x 1000 + n % 445 + 1
// with slot n % 445 + 1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "StoreSetUp.h"  // the price store's block write, as the tests' fixtures make a store

namespace bench_store {

inline constexpr int kStocks = 4000;
inline constexpr int kPerGroup = 445;

inline int32_t CodeOf(int n) { return (n / kPerGroup + 1) * 1000 + n % kPerGroup + 1; }
inline int32_t SlotOf(int n) { return n % kPerGroup + 1; }

inline void FillBars(int32_t code) {
  const int32_t first = 40000;
  for (int i = 1; i <= 1000; ++i) {
    const int32_t low = 500 + (code * 7 + i * 13) % 20000;
    KabukaBarRecordType& b = BarArray[i];
    b = {};
    b.Date = static_cast<uint16_t>(first + i);
    b.Low = low;
    b.Open = low + i % 50;
    b.High = low + 60 + i % 40;
    b.Close = low + i % 60;
    b.Volume = float(code + i * 100);
  }
}

// A benchmark that would time a store other than the one it says ends here,
// before it times anything.
[[noreturn]] inline void StoreIsNotWhatItSays(const std::string& what) {
  std::fprintf(stderr, "the benchmark's store is not what it says: %s\n", what.c_str());
  std::exit(2);
}

// The last stock's bars read back from the store: every stock was written.
inline void CheckBars() {
  const int32_t code = CodeOf(kStocks - 1);
  if (platform::Status st = KabukaLoad(code, SlotOf(kStocks - 1), 1000, 1000); !st)
    StoreIsNotWhatItSays("the bars of stock " + std::to_string(code) + " cannot be read: " + st.Message());
  if (ValidBarCount < 1000)
    StoreIsNotWhatItSays("stock " + std::to_string(code) + " has " + std::to_string(ValidBarCount) + " bars, not 1000");
}

// A store of 4000 stocks with 1000 daily bars each, built once per run.
struct GeneratedStore {
  std::string folder;
  bool keep = false;
  // In a temporary folder, removed at the end; or in the given folder (made when missing).
  explicit GeneratedStore(const std::string& in = "") {
    if (in.empty()) {
      char tmpl[] = "/tmp/velmora_bench_XXXXXX";
      folder = mkdtemp(tmpl);
    } else {
      folder = in;
      std::filesystem::create_directories(folder);
    }
    SetDataFolder(folder);
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    (void)KabukaFileSetOpen();
    KabukaHeaderRecordType h{};
    h.LastDate = 41000;
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    platform::ThrowIfFailed(KabukaFileSet[1][1].Write(1, &h));
    for (int n = 0; n < kStocks; ++n) {
      FillBars(CodeOf(n));
      if (platform::Status st = velmora_test::BarBlockPut(CodeOf(n), SlotOf(n)); !st)
        StoreIsNotWhatItSays("the bars of stock " + std::to_string(CodeOf(n)) + " were not written: " + st.Message());
    }
    KabukaFileSetClose();
    CheckBars();
  }
  void Keep() { keep = true; }
  ~GeneratedStore() {
    if (keep) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};


// The master list read back from the disk holds the 4,000 stocks; the list in
// memory is left as the benchmark made it.
inline void CheckList() {
  std::vector<MeigaraRecordType> made(&MeigaraList[1], &MeigaraList[1] + kStocks + 1);
  const int32_t count = MeigaraCount;
  if (platform::Status st = MeigaraListLoad(); !st) StoreIsNotWhatItSays("the master list cannot be read: " + st.Message());
  if (MeigaraCount != kStocks)
    StoreIsNotWhatItSays("the master list holds " + std::to_string(MeigaraCount) + " stocks, not " + std::to_string(kStocks));
  for (int n = 0; n < kStocks; ++n)
    if (MeigaraList[n + 1].Code != CodeOf(n))
      StoreIsNotWhatItSays("entry " + std::to_string(n + 1) + " of the master list is " +
                           std::to_string(MeigaraList[n + 1].Code) + ", not " + std::to_string(CodeOf(n)));
  std::copy(made.begin(), made.end(), &MeigaraList[1]);
  MeigaraCount = count;
}

// The master list and stock data every run reads: the 4,000 stocks, first
// section, 100 shares a unit, 33 industries, book values for the PBR method.
inline void ListWrite() {
  TeisuDefaultSet();
  SayaTeisuDefault();
  TodayDate = 41000;
  LatestDataDate = 41000;
  (void)platform::ForceDirectories(SayaFolder);
  platform::Transaction tx;
  for (int n = 0; n < kStocks; ++n) {
    MeigaraRecordType& r = MeigaraList[n + 1];
    r = MeigaraRecordType{};
    r.Code = static_cast<uint16_t>(CodeOf(n));
    r.Slot = static_cast<uint16_t>(SlotOf(n));
    r.RecNo = static_cast<uint16_t>(n + 1);
    r.Name.Set("銘柄" + std::to_string(r.Code));
    r.Torihiki = 2 | 8;
    r.Shijo = 1;
    r.Tani = 100;
    r.Jika = 1000;
    r.PBR = float(n % 100) * 0.01f;
    r.SayaFlag = 1;
    std::memset(static_cast<void*>(&MeigaraData), 0, sizeof MeigaraData);
    MeigaraData.Code = r.Code;
    MeigaraData.HakkoKabusu = 100000;
    MeigaraData.Gyosyu = static_cast<uint8_t>(n % 33 + 1);
    MeigaraData.Bps = 1000 + n % 2000;
    MeigaraData.JikoShihonHi = float(50 + n % 50);
    MeigaraData.GenkinCur = 10000;
    store::SubjectHolder stock;  // each stock written as its own subject
    stock.FillStock(r.Code, r.Slot);
    platform::ThrowIfFailed(MeigaraDataSave(stock.Subject()));
  }
  MeigaraCount = kStocks;
  MeigaraList[kStocks + 1] = MeigaraRecordType{};
  MeigaraList[kStocks + 1].Code = 9999;
  platform::ThrowIfFailed(MeigaraListFileSave(MeigaraListPath()));  // with the stocks' data, in one save
  platform::ThrowIfFailed(tx.Commit());
  CheckList();
}

}  // namespace bench_store
