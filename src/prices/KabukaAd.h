#pragma once
// Corrections in the price grid: one value of one bar (date, prices, volume,
// split factor, margin balances) written back to its record at once, and the
// split carry that rebuilds the weekly and monthly bar holding a corrected
// split day from the daily bars.
#include <cstdint>

#include "platform/Asker.h"
#include "platform/Status.h"

struct KabukaGridType;

// A click on cell (col, row) of the grid while corrections are allowed. What
// the user is told (a refusal, a value that cannot be stored) is no failure;
// a file that cannot be written is, with the grid and the bars as before.
platform::Status KabukaGridMouseUp(platform::Asker& ask, KabukaGridType& g, int32_t col, int32_t row);

// Record number of bar b of the stock's loaded series of the current kind,
// placed by the store's ring position: a position that cannot be read is the
// failure, naming the file (never a place to write at).
platform::Result<int64_t> KabukaBarRecordNo(int32_t slot, int32_t b);

// The bar of kind CurAshi ("Week" or "Month") that holds daily bar s, built
// from the daily bars in the bar array (loaded raw) into the work bar 1004.
void BunkatuAshiBuild(int32_t s);
// BunkatuAshiBuild, then the target kind's bars of the stock (code, slot) are
// loaded and the bar of that period is replaced by the work bar and stored.
// The bar array holds the target kind's bars afterwards. False when the period
// has no bar in the target ring; a failure when the bars cannot be loaded or stored.
platform::Result<bool> BunkatuAshiCarry(int32_t s, int32_t code, int32_t slot);
