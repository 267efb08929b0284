#include "lists/MeigaraSort.h"

#include "store/ListIO.h"

namespace {
int32_t StatusKey(const MeigaraRecordType& r, bool mode1) {
  const bool attention = r.Flags59 & 8, released = r.Flags59 & 1;
  if (attention) {
    if (r.Hoyu & 1) return mode1 ? 120 : 170;
    if (r.Hoyu & 2) return 140;
    if (r.Hoyu & 4) return mode1 ? 130 : 150;
    if (r.Hoyu & 8) return 111;
    return mode1 ? 110 : 130;
  }
  if (released) {
    if (mode1 && r.Code == 1001) return 700;
    if (r.Kouho & 8) return mode1 ? 800 : 900;
    if (r.Kouho & 4) return mode1 ? 900 : 800;
    return mode1 ? 1000 : 200;
  }
  if (r.Hoyu & 1) return mode1 ? 200 : 700;
  if (r.Hoyu & 2) return 400;
  if (r.Hoyu & 4) return mode1 ? 300 : 500;
  if (r.Hoyu & 8) return 1100;
  return mode1 ? 1000 : 300;
}
}  // namespace

void MeigaraJyotaiSort(int32_t count, uint8_t mode) {
  if (count > MeigaraListMax) count = MeigaraListMax;
  if (count < 2) {
    if (count == 1) MeigaraList[1].SortKey = StatusKey(MeigaraList[1], mode == 1);
    return;
  }
  for (int32_t i = 1; i <= count; ++i) MeigaraList[i].SortKey = StatusKey(MeigaraList[i], mode == 1);
  MeigaraSortByKey(1, count, mode);
  // Each run of equal keys in code order.
  int32_t start = 1;
  for (int32_t i = 2; i <= count; ++i) {
    if (MeigaraList[i].SortKey == MeigaraList[i - 1].SortKey) continue;
    if (i - 1 > start) MeigaraSortByCode(start, i - 1);
    start = i;
  }
  if (start < count) MeigaraSortByCode(start, count);
}
