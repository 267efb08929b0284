// The Bollinger run against its window kernel, bit for bit, on every path the
// run may take (the widest SIMD lanes of this processor, four lanes, and the
// plain sliding form), over series that stress each of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "chart/ChartCalKernels.h"
#include "chart/ChartCalSimd.h"

namespace {

// Deterministic close series are fed to two routes of the same calculation, and the results must
// agree to the last bit. Each entry of the case table fills a freshly reset bar array, then the
// kernels are bound to it and run under each vector width, period and bar range. One call fills
// arrays for the whole range, and the single-bar kernel then recomputes each bar as the reference.
// The generator is seeded explicitly, so a failing case repeats with the same closes.
struct Rng {
  uint32_t x;
  uint32_t operator()() {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  }
};

// Bars 1..1000 dated, a random walk around `base` with steps up to `step`.
void Walk(BarArrayType& b, uint32_t seed, int32_t base, int32_t step) {
  Rng r{seed};
  int32_t c = base;
  for (int32_t i = 1; i <= 1000; ++i) {
    // The remainder spans 0 to 2*step, so the move is symmetric: a step of 30 gives 0..60, then
    // -30..30.
    c += static_cast<int32_t>(r() % (2 * step + 1)) - step;
    if (c < 1) c = 1;
    b[i].Date = static_cast<uint16_t>(40000 + i);
    b[i].Open = b[i].High = b[i].Low = b[i].Close = c;
    b[i].Volume = 1000.0f;
  }
}

// The maker receives an array already reset, so it sets only the fields its series needs; the name
// identifies the series in a failure message.
struct Case {
  const char* name;
  std::function<void(BarArrayType&)> make;
};

const Case kCases[] = {
    {"plain walk", [](BarArrayType& b) { Walk(b, 1, 2000, 30); }},
    {"whole array", [](BarArrayType& b) {
       Walk(b, 2, 500, 5);
       for (int32_t i = BarArrayFirst; i <= 0; ++i) b[i].Close = 480 + i;  // before bar 1
       b[1001].Close = 501;                                                 // the live quote
       b[1002].Close = b[1003].Close = b[1004].Close = 499;
     }},
    {"undated bars", [](BarArrayType& b) {
       Walk(b, 3, 3000, 40);
       for (int32_t i = 5; i <= 1000; i += 37) b[i].Date = 0;  // close carried
       for (int32_t i = 11; i <= 1000; i += 53) b[i] = KabukaBarRecordType{};  // empty bar: close 0
     }},
    {"splits", [](BarArrayType& b) {
       Walk(b, 4, 8000, 60);
       for (int32_t i = 1; i <= 400; ++i) b[i].Close *= 2;
       b[401].SplitFactor = 2000;
       // Bars 1 to 400 are scaled twice, by 20 in all, and bars 401 to 700 by 10, so the raw
       // closes drop at both bars that carry a split factor.
       for (int32_t i = 1; i <= 700; ++i) b[i].Close *= 10;
       b[701].SplitFactor = -10;
     }},
    {"closes of 0", [](BarArrayType& b) {
       Walk(b, 5, 1500, 20);
       for (const int32_t i : {1, 2, 30, 31, 32, 33, 100, 499, 500, 777, 1000}) b[i].Close = 0;
       for (int32_t i = 600; i <= 640; ++i) b[i].Close = 0;
     }},
    {"near 2^24", [](BarArrayType& b) {
       Rng r{6};
       // Closes lie within 50 of 2^24, above which a float can no longer hold every whole number.
       for (int32_t i = 1; i <= 1000; ++i) b[i].Close = (1 << 24) - 50 + static_cast<int32_t>(r() % 101);
     }},
    {"near and above 2^25", [](BarArrayType& b) {
       Rng r{7};
       for (int32_t i = 1; i <= 1000; ++i)
         b[i].Close = (1 << 25) - 3000 + static_cast<int32_t>(r() % 6001) + (i % 3 == 0 ? (1 << 25) : 0);
     }},
    {"largest closes", [](BarArrayType& b) {
       Rng r{8};
       // Two of these closes already overflow a 32-bit sum, and three of their squares exceed a
       // signed 64-bit one.
       for (int32_t i = 1; i <= 1000; ++i) b[i].Close = 2147483647 - static_cast<int32_t>(r() % 1000000);
     }},
    {"huge spread", [](BarArrayType& b) {
       Rng r{9};
       for (int32_t i = 1; i <= 1000; ++i) b[i].Close = i % 2 ? 1 + static_cast<int32_t>(r() % 3) : 2000000000;
     }},
    {"tiny closes", [](BarArrayType& b) {
       Rng r{10};
       for (int32_t i = 1; i <= 1000; ++i) b[i].Close = 1 + static_cast<int32_t>(r() % 3);  // fine fractions
     }},
    {"flat", [](BarArrayType& b) {
       for (int32_t i = 1; i <= 1000; ++i) b[i].Close = 777;
     }},
    {"short series", [](BarArrayType& b) {
       // The closes run from 102 to 106, since 996 % 7 is 2.
       for (int32_t i = 996; i <= 1000; ++i) b[i].Close = 100 + i % 7;  // five bars, the rest empty
     }},
    {"damaged signs", [](BarArrayType& b) {
       Rng r{11};
       for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i) b[i].Close = -2000 + static_cast<int32_t>(r() % 4001);
     }},
};

class BollingerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    bars_ = std::make_unique<BarArrayType>();
    tables_ = std::make_unique<IndicatorTables>();
    tables_->Clear();
  }
  std::unique_ptr<BarArrayType> bars_;
  std::unique_ptr<IndicatorTables> tables_;
};

TEST_F(BollingerRun, EveryPathGivesTheWindowKernelsBits) {
  struct Range {
    int32_t a0, a1;
  };
  // The ranges cross both ends of bars 1 to 1000; 17 to 29 is 13 bars, which leaves a remainder
  // with eight lanes and with four.
  const Range ranges[] = {{-10, 1010}, {1, 1000}, {17, 29}, {995, 1004}, {500, 500}, {-4, 3}};
  for (const Case& c : kCases) {
    *bars_ = BarArrayType{};
    c.make(*bars_);
    IndicatorKernels k;
    k.Bind(KernelSeries{bars_.get(), 1000}, KernelParams{}, *tables_);
    for (const int32_t lanes : {8, 4, 1}) {
      chartcal::LimitKernelVectorWidth(lanes == 8 ? 512 : lanes == 4 ? 256 : 0);
      for (const int32_t n : {1, 2, 3, 7, 8, 9, 20, 21, 75, 80, 81, 200, 300, 301, 1009, 1010}) {
        for (const Range r : ranges) {
          const size_t len = static_cast<size_t>(r.a1 - r.a0 + 1);
          // A standard deviation is never negative, so an element the run skipped keeps -7.5 and
          // fails the comparison.
          std::vector<double> sigma(len, -7.5);
          std::vector<float> mean(len, -7.5f);
          k.BollingerSigmaRun(r.a0, r.a1, n, sigma.data(), mean.data());
          for (int32_t a = r.a0; a <= r.a1; ++a) {
            float m = -1.0f;
            const double s = k.BollingerSigmaCalc(a, n, m);
            // Comparing bytes also tells 0.0 from -0.0, which == would accept as equal. Element 0
            // belongs to bar a0, hence the offset.
            ASSERT_EQ(std::memcmp(&s, &sigma[a - r.a0], sizeof s), 0)
                << c.name << " lanes " << lanes << " n " << n << " a " << a << ": " << s << " vs "
                << sigma[a - r.a0];
            ASSERT_EQ(std::memcmp(&m, &mean[a - r.a0], sizeof m), 0)
                << c.name << " lanes " << lanes << " n " << n << " a " << a << ": " << m << " vs "
                << mean[a - r.a0];
          }
        }
      }
    }
  }
}

// Nothing to do writes nothing; a period of 0 or less gives 0 everywhere.
TEST_F(BollingerRun, EmptyRangesAndPeriods) {
  Walk(*bars_, 12, 1000, 10);
  IndicatorKernels k;
  k.Bind(KernelSeries{bars_.get(), 1000}, KernelParams{}, *tables_);
  double sigma[3] = {5.0, 5.0, 5.0};
  float mean[3] = {5.0f, 5.0f, 5.0f};
  // The end lies before the start, so the 5.0 fill must survive.
  k.BollingerSigmaRun(10, 9, 20, sigma, mean);
  EXPECT_EQ(sigma[0], 5.0);
  EXPECT_EQ(mean[0], 5.0f);
  for (const int32_t n : {0, -3}) {
    k.BollingerSigmaRun(100, 102, n, sigma, mean);
    for (int32_t j = 0; j < 3; ++j) {
      EXPECT_EQ(sigma[j], 0.0) << n;
      EXPECT_EQ(mean[j], 0.0f) << n;
    }
  }
}

}  // namespace
