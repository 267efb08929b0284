#pragma once
// Consumption tax on fees, by the trade date.
//
//   before 1989-04-01          none
//   1989-04-01 .. 1997-03-31   3 %, cut toward zero
//   1997-04-01 .. 2014-03-31   5 %, cut toward zero
//   2014-04-01 .. 2019-09-30   8 %, rounded half up
//   from 2019-10-01           10 %, rounded half up
//
// Everything is in whole yen and worked in integers, so a product that is a
// whole number is never cut to the number below it.
#include <cstdint>

// The rate in percent on the day (a day number): 0, 3, 5, 8 or 10.
int32_t ShohizeiRate(int32_t day);

// The tax of an amount (yen) on the day.
int32_t ShohizeiOf(int64_t amount, int32_t day);

// The tax of a trade's fee on the day. The same as ShohizeiOf, except that
// in the 8 % years the brokers' fees of exactly 360 and 190 yen carried 28
// and 16 yen.
int32_t ShohizeiOfFee(int64_t fee, int32_t day);
