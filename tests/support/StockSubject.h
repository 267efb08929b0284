#pragma once
// The subject a window filled for one stock hands its writes: for a test's
// set-up writes of a stock's records (and its checks of what a window names).
#include <cstdint>

#include "store/WriteSubject.h"

namespace velmora_test {

inline store::WriteSubject StockSubject(int32_t code, int32_t slot = 0) {
  store::SubjectHolder holder;
  holder.FillStock(code, slot);
  return holder.Subject();
}

}  // namespace velmora_test
