#pragma once
// The subject of a window showing one stock: a test writes that stock's
// records as such a window does.
#include <cstdint>

#include "store/WriteSubject.h"

namespace velmora_test {

inline store::WriteSubject StockShown(int32_t code) {
  store::SubjectHolder shown;
  shown.FillStock(code);
  return shown.Subject();
}

}  // namespace velmora_test
