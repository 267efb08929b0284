// Damaged floating-point values read from the files (not a number, infinite,
// far out of range) are handled without an undefined conversion to an integer.
#include <cmath>
#include <limits>

#include "StoreFixture.h"
#include "store/KabukaIO.h"

namespace {
const float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST_F(StoreTest, YearVolumeAverageSkipsDamagedVolumes) {
  struct Case {
    const char* what;
    float first, damaged;
    float want;
  };
  for (const Case& c : {Case{"not a number", 100, kNan, 150}, Case{"infinite", 100, kInf, 150},
                        Case{"minus infinite", 100, -kInf, 150}, Case{"a sum beyond the float range", 3e38f, 3e38f, 0}}) {
    SCOPED_TRACE(c.what);
    BarArrayClear(-4, 1004);
    CurAshi = AshiType::Day;
    LoadedBarCount = 1000;
    for (int i = 998; i <= 1000; ++i) BarArray[i].Date = static_cast<uint16_t>(45000 + i - 1000);
    BarArray[998].Volume = c.first;
    BarArray[999].Volume = c.damaged;
    BarArray[1000].Volume = 200;
    const float avg = DekidakaYearAvg();
    // A sum that overflows gives no average rather than a wrapped one.
    EXPECT_EQ(avg, c.want);
  }
}

TEST_F(StoreTest, ResultsTidyTakesDamagedEpsAsDifferent) {
  struct Case {
    float eps;
    int rows;
  };
  // The same EPS as the older row: the older row goes (the newer is the
  // latest settled term). Any damaged EPS is a different one: both stay.
  for (const Case& c : {Case{12.5f, 1}, Case{kNan, 2}, Case{kInf, 2}, Case{3e38f, 2}, Case{-3e38f, 2}}) {
    SCOPED_TRACE(c.eps);
    GyosekiClear(0, 200);
    for (int i : {99, 100}) {
      auto& r = GyosekiBuf[i];
      r.Kessanki = 45000;
      r.Kubun = 2;
      r.Uriage = 1000;
      r.Keijo = 100;
      r.Rieki = 50;
      r.Haitou = 10;
    }
    GyosekiBuf[99].Eps = 12.5f;
    GyosekiBuf[100].Eps = c.eps;
    GyosekiTidy(0);
    int rows = 0;
    for (int i = 1; i <= 100; ++i) rows += GyosekiBuf[i].Kessanki != 0;
    EXPECT_EQ(rows, c.rows);
  }
}
