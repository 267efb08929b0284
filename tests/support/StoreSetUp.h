#pragma once
// A test's set-up of the price store: a stock's whole block of bars written
// into the open price-file set (KabukaFileSetOpen), as the store's creation
// writes it. The store's block writes are its own (store/RecordWrites.h);
// the tests of other areas reach them here, for their fixtures only.
#include <cstdint>

#include "platform/Status.h"

namespace velmora_test {

// The bar array (bars 1..1000, of the bar kind CurAshi) into the stock's block.
platform::Status BarBlockPut(int32_t code, int32_t slot);

}  // namespace velmora_test
