// Loading a stock's ring from a price file: byte 0 picks the bar kind, byte 1
// the stock's slot (1..4), bytes 2..3 how many bars to load; the rest is the
// group-1 price file of that kind, header record included.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/AppState.h"
#include "store/KabukaIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const AshiType kinds[] = {AshiType::Day, AshiType::Week, AshiType::Month, AshiType::Year};
  const std::string& folder = fuzz::ScratchFolder();
  fuzz::Bytes in{data, size};
  CurAshi = kinds[in.Take(1) % 4];
  const int32_t slot = 1 + static_cast<int32_t>(in.Take(1) % 4);
  const int32_t n = static_cast<int32_t>(in.Take(2) % 1100);
  HiashiGeneration = ShuashiGeneration = -1;
  SplitAdjustOff = n % 2 == 0 ? 0 : 1;
  fuzz::ClearScratch();
  // Weekly positions live in the daily file's header.
  if (CurAshi == AshiType::Week) fuzz::PutFile(folder + KabukaFileName(AshiType::Day, 1), in.p, in.n);
  fuzz::PutFile(folder + KabukaFileName(CurAshi, 1), in.p, in.n);
  (void)KabukaLoad(1301, slot, n, KabukaRingCapacity());
  return 0;
}
