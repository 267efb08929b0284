/*
 * Reads typed numbers within bounds and carries the chart's current stock across list commands:
 * Take records it, Restore puts the same position back, and Follow searches the changed list for
 * it.
 */
#include "lists/ListClick.h"

#include "app/AppState.h"
#include "store/ListIO.h"
#include "util/TextAdm.h"

platform::Result<int32_t> ListAnswerInt(const std::string& answer, const std::string& box, int32_t lo, int32_t hi) {
  const platform::Result<int64_t> v = ReadNumber(answer, box, lo, hi);
  if (!v) return v.status();
  // The value lies within lo and hi, both int32_t, so the narrowing loses nothing.
  return static_cast<int32_t>(v.Value());
}

ChartStockKeep ChartStockKeep::Take() {
  ChartStockKeep k;
  k.index = CurMeigaraIndex;
  k.code = CurMeigaraCode;
  k.slot = CurMeigaraSlot;
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) {
    k.listCode = MeigaraList[CurMeigaraIndex].Code;
    k.listSlot = MeigaraList[CurMeigaraIndex].Slot;
  }
  k.data = MeigaraData;
  return k;
}

void ChartStockKeep::Restore() const {
  CurMeigaraIndex = index;
  CurMeigaraCode = code;
  CurMeigaraSlot = slot;
  if (MeigaraData.Code != data.Code) MeigaraData = data;
}

void ChartStockKeep::Follow() const {
  if (MeigaraData.Code != data.Code) MeigaraData = data;
  if (listCode == 0) {
    CurMeigaraIndex = index;
    CurMeigaraCode = code;
    CurMeigaraSlot = slot;
    return;
  }
  CurMeigaraIndex = MeigaraNotFound;
  for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i)
    if (MeigaraList[i].Code == listCode) {
      CurMeigaraIndex = i;
      break;
    }
  if (CurMeigaraIndex == MeigaraNotFound) {
    // The stock has left the list, so the code and slot its entry had at Take now identify it.
    CurMeigaraCode = listCode;
    CurMeigaraSlot = listSlot;
  } else {
    CurMeigaraCode = code;
    CurMeigaraSlot = slot;
  }
}
