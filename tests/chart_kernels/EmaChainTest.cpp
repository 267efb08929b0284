// The exponential chain run as segments side by side (EmaChain) against the
// chain step by step, bit for bit, on every vector width this processor
// has: periods short and long against the rows, prices small, near 2^24 and
// far above, jumps that no estimate foresees, values with fractions (as DX
// and the MACD's inputs), and warm-ups cut short so that the segments must
// be carried on step by step from the true value before they meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chart/ChartCalSimd.h"
#include "chart/ChartCalWork.h"

namespace {

enum class Kind { Walk, Near2p24, Huge, Jumps, Fractions, Flat };

std::vector<double> Values(Kind kind, int32_t count, uint32_t seed) {
  uint32_t x = seed;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  std::vector<double> v(size_t(count), 0.0);
  int64_t c = kind == Kind::Near2p24 ? 16777000 : kind == Kind::Huge ? 900000000 : 2500;
  for (int32_t j = 0; j < count; ++j) {
    switch (kind) {
      case Kind::Walk:
      case Kind::Near2p24:
        c = std::max<int64_t>(1, c + int64_t(next() % 61) - 30);
        v[size_t(j)] = double(c);
        break;
      case Kind::Huge:
        c = std::max<int64_t>(1, c + int64_t(next() % 20001) - 10000);
        v[size_t(j)] = double(c);
        break;
      case Kind::Jumps:
        // a price that leaps by a thousand times now and then
        v[size_t(j)] = (next() % 37 == 0) ? 3000000.0 + next() % 1000 : 3000.0 + next() % 100;
        break;
      case Kind::Fractions:
        v[size_t(j)] = double(static_cast<float>((next() % 100000) / 997.0f));
        break;
      case Kind::Flat:
        v[size_t(j)] = 777.0;
        break;
    }
  }
  return v;
}

std::vector<float> StepByStep(const std::vector<double>& x, double alpha, float start) {
  std::vector<float> v(x.size());
  float p = start;
  for (size_t j = 0; j < x.size(); ++j) v[j] = p = chartcal::EmaStep(p, x[j], alpha);
  return v;
}

struct EmaChainCase {
  const char* name;
  Kind kind;
  int32_t period;
  int32_t count;
  float start;
  int32_t warm;  // 0: the chain's own
};

const EmaChainCase kEmaChainCases[] = {
    {"walk, 20 days", Kind::Walk, 20, 980, 2500.0f, 0},
    {"walk, 12 and 26 days", Kind::Walk, 12, 975, 2490.5f, 0},
    {"walk, 26 days", Kind::Walk, 26, 975, 2490.5f, 0},
    {"walk, 75 days", Kind::Walk, 75, 926, 2510.25f, 0},
    {"walk, 150 days (too long for segments)", Kind::Walk, 150, 851, 2500.0f, 0},
    {"walk, 2 days", Kind::Walk, 2, 999, 2500.0f, 0},
    {"near 2^24", Kind::Near2p24, 20, 980, 16777001.0f, 0},
    {"far above 2^24", Kind::Huge, 20, 980, 900000000.0f, 0},
    {"jumps", Kind::Jumps, 14, 987, 3050.0f, 0},
    {"fractions (DX)", Kind::Fractions, 14, 987, 0.0f, 0},
    {"flat", Kind::Flat, 20, 980, 777.0f, 0},
    {"a start far off", Kind::Walk, 20, 980, 1.0e7f, 0},
    {"rows just enough for segments", Kind::Walk, 10, 200, 2500.0f, 0},
    {"rows too few for segments", Kind::Walk, 20, 60, 2500.0f, 0},
    {"no rows", Kind::Walk, 20, 0, 2500.0f, 0},
    {"warm-up of one step: carried on step by step", Kind::Walk, 20, 980, 2500.0f, 1},
    {"warm-up of three steps, jumps", Kind::Jumps, 20, 980, 3050.0f, 3},
    {"warm-up of one step, huge", Kind::Huge, 9, 990, 900000000.0f, 1},
};

TEST(EmaChain, SegmentsSideBySideGiveTheStepByStepBits) {
  for (const EmaChainCase& c : kEmaChainCases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> x = Values(c.kind, c.count, 17u + uint32_t(c.period));
    const double alpha = 2.0 / (c.period + 1);
    const std::vector<float> want = StepByStep(x, alpha, c.start);
    for (const int32_t width : {512, 256, 128, 0}) {
      chartcal::LimitKernelVectorWidth(width);
      std::vector<float> got(x.size() + 1, -1.0f);  // one past the end: never written
      chartcal::EmaChain(x.data(), c.count, alpha, c.start, got.data(), c.warm);
      ASSERT_TRUE(want.empty() || std::memcmp(want.data(), got.data(), want.size() * sizeof(float)) == 0)
          << "width " << width;
      EXPECT_EQ(got.back(), -1.0f) << "width " << width;
    }
    chartcal::LimitKernelVectorWidth(512);
  }
}

}  // namespace
