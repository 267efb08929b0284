#pragma once
// Deleting an entry of the position book: its links go with it, the book is
// put back in the order shown and saved.
#include <cstdint>

#include "platform/Status.h"
#include "store/WriteSubject.h"

// Removes the entry on `line` (1..count): every settlement link naming it is
// removed from the other entries, and the delivery links of 信用品渡 and
// 現引品受 entries too, the later links of each list moving down so that no
// list keeps a hole; the book is put back in the order shown (date, stock
// or pair order) and saved into `book` (TamaSave: refused unless the entries
// in memory are that book's). On a failed save the book in memory is left as
// it was. Line 0 (or out of range) does nothing. TamaCurLine := 0.
platform::Status TamaRecDelete(const store::WriteSubject& book, int32_t line);
