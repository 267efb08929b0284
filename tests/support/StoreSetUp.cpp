#include "StoreSetUp.h"

#include "store/RecordWrites.h"  // the block write of the store's creation, for fixtures

namespace velmora_test {

platform::Status BarBlockPut(int32_t code, int32_t slot) { return KabukaBlockWrite(code, slot); }

}  // namespace velmora_test
