#pragma once
// What the list maker's value and trend screens write back to the master
// list: only the fields a screen computes, on the record of the same stock.
// The universe a screen runs over may come from a scratch list file or carry
// bytes the screen does not own; none of those reach the master list.
#include <cstdint>
#include <functional>

#include "platform/Status.h"
#include "store/ListIO.h"

// Loads the master list, lets `edit` change each entry and saves it in one
// transaction (joining the caller's when one is open), for the screen's run
// over the master list (`list`: store::WholeListSubject(MeigaraListPath())).
// The current list is the master list afterwards.
platform::Status MasterListEdit(const store::WriteSubject& list, const std::function<void(MeigaraRecordType&)>& edit);

// The target category bit of a screen (0..2 groups Ａ..Ｃ, 3 attention,
// 4 display, 5 rising and falling) cleared or set on a record.
void ScreenTargetClear(MeigaraRecordType& r, int32_t target);
void ScreenTargetSet(MeigaraRecordType& r, int32_t target, float value = 0);
