/*
 * Tests conversions from double to integers that cut the fraction towards zero and judge the range
 * after the cut, so 2147483647.9 still fits 32 bits. One family reports a misfit through its
 * return value, the other clamps to the nearer limit and turns NaN into 0. Both tests walk tables
 * of values placed around those limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/NumCast.h"

TEST(NumCast, TruncatesWhatFitsAndRefusesTheRest) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    double v;
    bool fits32, fits64;
    int64_t want;
  };
  const Case cases[] = {
      {1.9, true, true, 1},
      {-1.9, true, true, -1},
      {2147483647.9, true, true, 2147483647},
      {-2147483648.9, true, true, -2147483648LL},
      {2147483648.0, false, true, 2147483648LL},
      {-2147483649.0, false, true, -2147483649LL},
      {9.3e18, false, false, 0},
      {-9223372036854775808.0, false, true, std::numeric_limits<int64_t>::min()},
      {inf, false, false, 0},
      {-inf, false, false, 0},
      {nan, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    // Seven marks an untouched output: a refused conversion must leave it there.
    int32_t a = 7;
    int64_t b = 7;
    EXPECT_EQ(TruncToInt32(c.v, a), c.fits32);
    EXPECT_EQ(a, c.fits32 ? c.want : 7);
    EXPECT_EQ(TruncToInt64(c.v, b), c.fits64);
    EXPECT_EQ(b, c.fits64 ? c.want : 7);
  }
}

TEST(NumCast, SaturatingTruncHoldsToTheRange) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    double v;
    int32_t want32;
    int16_t want16;
  };
  // 40000 passes unchanged at 32 bits but is held to 32767 at 16.
  const Case cases[] = {
      {1.9, 1, 1},       {-1.9, -1, -1},       {32767.9, 32767, 32767},  {-32768.9, -32768, -32768},
      {40000, 40000, 32767}, {-40000, -40000, -32768}, {9e12, 2147483647, 32767}, {-9e12, -2147483647 - 1, -32768},
      {inf, 2147483647, 32767}, {-inf, -2147483647 - 1, -32768}, {nan, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(TruncSaturateInt32(c.v), c.want32);
    EXPECT_EQ(TruncSaturateInt16(c.v), c.want16);
  }
}
