#pragma once
// A price store of 4,000 stocks with 1,000 daily bars each, made once per
// benchmark run in a temporary folder: code n is (n / 445 + 1) x 1000 + n % 445 + 1
// with slot n % 445 + 1.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "store/KabukaIO.h"

namespace bench_store {

inline constexpr int kStocks = 4000;
inline constexpr int kPerGroup = 445;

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
      const int32_t code = (n / kPerGroup + 1) * 1000 + n % kPerGroup + 1;
      FillBars(code);
      (void)KabukaBlockWrite(code, n % kPerGroup + 1);
    }
    KabukaFileSetClose();
  }
  void Keep() { keep = true; }
  ~GeneratedStore() {
    if (keep) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

inline int32_t CodeOf(int n) { return (n / kPerGroup + 1) * 1000 + n % kPerGroup + 1; }
inline int32_t SlotOf(int n) { return n % kPerGroup + 1; }

}  // namespace bench_store
