#include "book/TamaViewBase.h"

#include <algorithm>

#include "book/TamaStore.h"

namespace {

int32_t DateOf(const TamaRecordType& r) { return TamaUkewatashiMode == 1 ? r.UkewatashiDate : r.YakujoDate; }
int32_t LinkDate(int32_t id) {
  if (id == 0) return 0;
  const int32_t l = TamaPstnSlot(id);
  return l ? DateOf(TamaRec(l)) : 0;
}

}  // namespace

void TamaGridWidthFit() {
  TamaViewStateType& V = TamaViewState;
  int width = 40;
  for (int c = 0; c < TamaGrid.ColCount(); ++c) width += std::max(0, TamaGrid.ColWidth(c));
  V.TamaGridWidth = width;
}

int64_t TamaOpenSharesAt(const int32_t (&ids)[4], const int32_t (&vols)[4], int64_t K, int32_t D) {
  int64_t settled = 0;
  for (int i = 0; i < 4; ++i) {
    if (ids[i] == 0) return K - settled;
    if (settled + vols[i] == K) return D < LinkDate(ids[i]) ? K - settled : 0;
    settled += vols[i];
  }
  return 0;
}
