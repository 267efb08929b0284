#pragma once
// Registration of a new listing met by the day-file import: the next free slot
// of the code group, empty blocks in every slot- or code-addressed file, a
// stock data record and the code in the sorted master list.
#include <cstdint>
#include <string>

#include "platform/Status.h"

// An index code 1001..1008 takes its own slot instead when no other stock
// holds it, and keeps whatever its files hold there (prices, past years,
// trade records, free lines, stock data). 1001 is never put anywhere but
// slot 1: with that slot held by another stock the registration fails, with
// the reason, before anything is written.
platform::Status NewMeigaraRegister(int32_t code, const std::string& name);

// Empty blocks of a slot in the open price-file set; the block header holds
// the slot in its volume field (price files), its field at +4 (margin file) or
// its first 16-bit field (results file).
platform::Status KabukaBlockInit(int32_t slot, int32_t m, int32_t kind, int32_t group);
platform::Status SinyouZanBlockInit(int32_t slot, int32_t m, int32_t group);
platform::Status GyosekiBlockInit(int32_t slot, int32_t group);
