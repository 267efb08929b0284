/*
 * Changes the master list on behalf of the screens: MasterListEdit reloads it, applies the
 * caller's edit to each entry and saves, while the two target functions, usable inside such an
 * edit, touch only the bits of one category.
 */
#include "lists/ScreenWriteBack.h"

#include "platform/Journal.h"

platform::Status MasterListEdit(const store::WriteSubject& list, const std::function<void(MeigaraRecordType&)>& edit) {
  if (platform::Status st = MeigaraListSubjectCheck(list); !st) return st;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  for (int32_t i = 1; i <= MeigaraCount; ++i) edit(MeigaraList[i]);
  platform::Transaction tx;
  if (platform::Status st = MeigaraListSave(list); !st) return st;
  return tx.Commit();
}

void ScreenTargetClear(MeigaraRecordType& r, int32_t target) {
  switch (target) {
    case 0: r.Hoyu &= uint8_t(~0x20); break;
    case 1: r.Hoyu &= uint8_t(~0x40); break;
    case 2: r.Hoyu &= uint8_t(~0x80); break;
    case 3: r.Kouho &= uint8_t(~0x40); break;
    case 4: r.Kouho &= uint8_t(~0x80); break;
    case 5: r.Trend &= uint8_t(~3); break;
    default: break;
  }
}

// Bits are only added, so old marks need ScreenTargetClear first. For target 5, 0.98 sets bit 1,
// -0.98 sets bit 2 and 0.5 sets neither.
void ScreenTargetSet(MeigaraRecordType& r, int32_t target, float value) {
  switch (target) {
    case 0: r.Hoyu |= 0x20; break;
    case 1: r.Hoyu |= 0x40; break;
    case 2: r.Hoyu |= 0x80; break;
    case 3: r.Kouho |= 0x40; break;
    case 4: r.Kouho |= 0x80; break;
    case 5:
      if (value >= 0.98f) r.Trend |= 1;
      if (value <= -0.98f) r.Trend |= 2;
      break;
    default: break;
  }
}
