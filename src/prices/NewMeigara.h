#pragma once
// Registration of a new listing met by the day-file import: the next free slot
// of the code group, empty blocks in every slot- or code-addressed file, a
// stock data record and the code in the sorted master list.
#include <cstdint>
#include <string>

#include "platform/Status.h"

platform::Status NewMeigaraRegister(int32_t code, const std::string& name);

// Empty blocks of a slot in the open price-file set; the block header holds
// the slot in its volume field (price files), its field at +4 (margin file) or
// its first 16-bit field (results file).
platform::Status KabukaBlockInit(int32_t slot, int32_t m, int32_t kind, int32_t group);
platform::Status SinyouZanBlockInit(int32_t slot, int32_t m, int32_t group);
platform::Status GyosekiBlockInit(int32_t slot, int32_t group);
