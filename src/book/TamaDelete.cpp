/*
 * Takes one entry out of the book in memory, drops the links other entries hold to it, closes the
 * gap, re-sorts and saves, undoing the entry changes if the save fails.
 */
#include "book/TamaDelete.h"

#include <vector>

#include "app/AppState.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"

platform::Status TamaRecDelete(const store::WriteSubject& book, int32_t line) {
  const int32_t count = TamaCount();
  // An out-of-range line counts as success and nothing is saved.
  if (line < 1 || line > count) return {};
  if (platform::Status st = TamaSubjectCheck(book); !st) return st;
  std::vector<TamaRecordType> before(static_cast<size_t>(count + 1));
  for (int32_t k = 1; k <= count; ++k) before[static_cast<size_t>(k)] = TamaRec(k);

  // Read before the shift below overwrites this slot.
  const int32_t id = TamaRec(line).Pstn;
  for (int32_t k = 1; k <= count; ++k) {
    if (k == line) continue;
    TamaRecordType& r = TamaRec(k);
    TamaLinkRemove(r.KesaiNo, r.KesaiVol, id);
    if (tama::IsDeliveryKind(r.Kubun)) TamaLinkRemove(r.Ref, r.RefVol, id);
  }
  for (int32_t k = line; k < count; ++k) TamaRec(k) = TamaRec(k + 1);
  TamaRecClear(count);
  TamaRecCount = count - 1;
  // Mode 0x10 sorts like 1; 4 keeps the shifted order.
  if (SayaTamaMode == 1 && (TamaDispMode & 1 || (TamaDispMode & 0xF) == 0))
    TamaSayaJunSort(1, TamaRecCount);
  else if (TamaDispMode & 1 || (TamaDispMode & 0xF) == 0)
    TamaHizukeJunSort(1, TamaRecCount, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  else if (TamaDispMode & 2)
    TamaMeigaraJunSort(1, TamaRecCount, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  TamaCurLine = 0;
  platform::Status st = TamaSave(book);
  if (!st) {
    for (int32_t k = 1; k <= count; ++k) TamaRec(k) = before[static_cast<size_t>(k)];
    TamaRecCount = count;
  }
  return st;
}
