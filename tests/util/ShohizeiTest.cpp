// The consumption tax of a fee by its trade date.
#include <gtest/gtest.h>

#include "util/Shohizei.h"
#include "util/DateCalc.h"

namespace {

struct Case {
  int y, m, d;
  int64_t amount;
  bool fee;  // a trade's fee (the 360 and 190 yen rule) or a plain amount
  int32_t tax;
};

TEST(Shohizei, TaxByDate) {
  const Case cases[] = {
      {1989, 3, 31, 1000, true, 0},      // before the tax
      {1989, 4, 1, 1000, true, 30},      // 3 %
      {1989, 4, 1, 999, true, 29},       // 29.97 cut
      {1997, 3, 31, 1000, true, 30},
      {1997, 4, 1, 1000, true, 50},      // 5 %
      {1997, 4, 1, 39, true, 1},         // 1.95 cut
      {2014, 3, 31, 360, true, 18},      // still 5 %, no 360 rule
      {2014, 4, 1, 1000, true, 80},      // 8 %
      {2015, 6, 1, 360, true, 28},       // the brokers' 360 yen fee
      {2015, 6, 1, 360, false, 29},      // 28.8 + 0.5 as an amount
      {2015, 6, 1, 190, true, 16},       // the brokers' 190 yen fee
      {2015, 6, 1, 190, false, 15},
      {2015, 6, 1, 361, true, 29},       // 29.38 + 0.5 cut
      {2019, 9, 30, 500, true, 40},
      {2019, 10, 1, 360, true, 36},      // 10 %, no 360 rule
      {2019, 10, 1, 15, true, 2},        // 1.5 rounds up
      {2019, 10, 1, 14, true, 1},
      {2020, 1, 10, 500 + 300, false, 80},  // fee 500 with management fee 300
      {2020, 1, 10, 0, true, 0},
      {2024, 5, 1, 1234567, true, 123457},
  };
  for (const Case& c : cases) {
    const int32_t day = EncodeDay(c.y, c.m, c.d);
    const int32_t got = c.fee ? ShohizeiOfFee(c.amount, day) : ShohizeiOf(c.amount, day);
    EXPECT_EQ(got, c.tax) << c.y << "-" << c.m << "-" << c.d << " amount " << c.amount << (c.fee ? " fee" : "");
  }
}

TEST(Shohizei, RateSteps) {
  EXPECT_EQ(ShohizeiRate(0), 0);
  EXPECT_EQ(ShohizeiRate(EncodeDay(1989, 3, 31)), 0);
  EXPECT_EQ(ShohizeiRate(EncodeDay(1989, 4, 1)), 3);
  EXPECT_EQ(ShohizeiRate(EncodeDay(1997, 4, 1)), 5);
  EXPECT_EQ(ShohizeiRate(EncodeDay(2014, 4, 1)), 8);
  EXPECT_EQ(ShohizeiRate(EncodeDay(2019, 9, 30)), 8);
  EXPECT_EQ(ShohizeiRate(EncodeDay(2019, 10, 1)), 10);
}

}  // namespace
