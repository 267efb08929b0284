// A results book file: byte 0 picks the mode (even: stock 7203, odd: the pair
// 7203 / 6758); the rest is the file, loaded into the book and computed.
#include <cstdint>

#include "FuzzSupport.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/SimRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  fuzz::Bytes in{data, size};
  const uint32_t pick = in.Take(1);
  const bool spread = pick & 1;
  TeisuRec.SimDispFlags = static_cast<uint8_t>(pick & (8 | 64));
  SimRecordFlags = 0;
  SimShikin = 0;
  MeigaraCount = 1;
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 7203;
  MeigaraList[1].Tani = 100;
  CurMeigaraIndex = 1;
  SayaListCount = 1;
  SayaListTable[1] = SayaPairRecordType{};
  SayaListTable[1].PairCode = 72036758;
  CurSayaIndex = 1;
  SayaTaniKabusuA = SayaTaniKabusuB = 100;
  SayaListPath.clear();
  SimRecordLayout(spread ? SimBookMode::Saya : SimBookMode::Kabuka);
  SimRecordState.CodeA = "7203";
  SimRecordState.FilePath = SimSeisekiPathOf(spread, spread ? SimPairFileNumber(72036758) : 7203);
  fuzz::PutFile(SimRecordState.FilePath, in.p, in.n);
  (void)SimSeisekiLoad();
  (void)SimSeisekiLines();
  if (SimRecordCount > 0) SimRecordLineDelete(1, (pick & 2) != 0);
  SimRecordState.Notices.clear();
  return 0;
}
