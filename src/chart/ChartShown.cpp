#include "chart/ChartShown.h"

#include "app/AppState.h"
#include "chart/ChartSubject.h"
#include "store/KabukaIO.h"

int32_t ChartShownCode() {
  if (BarArray.Owner.Code != 0) return BarArray.Owner.Code;
  if (ChartSubject.Stock.Filled()) return ChartStock().Code();
  return CurMeigaraCode;
}

int32_t ChartShownIndex() {
  const int32_t code = ChartShownCode();
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount && MeigaraList[CurMeigaraIndex].Code == code)
    return CurMeigaraIndex;
  // the list in hand may be in any order (a screen's, a sort's): looked through whole
  for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i)
    if (MeigaraList[i].Code == code) return i;
  return 0;
}

const MeigaraRecordType* ChartShownEntry() {
  const int32_t i = ChartShownIndex();
  return i != 0 ? &MeigaraList[i] : nullptr;
}
