#pragma once
// Checked conversions of floating-point values (from files and pages) to
// integers: a value that is not a number, infinite or out of the target's
// range is refused instead of converted (the conversion would be undefined).
#include <cmath>
#include <cstdint>
#include <limits>

// Trunc(v) as an int32; false (out untouched) when it does not fit.
inline bool TruncToInt32(double v, int32_t& out) {
  if (!std::isfinite(v)) return false;
  const double t = std::trunc(v);
  if (t < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      t > static_cast<double>(std::numeric_limits<int32_t>::max()))
    return false;
  out = static_cast<int32_t>(t);
  return true;
}

// Trunc(v) as an int64; false (out untouched) when it does not fit.
inline bool TruncToInt64(double v, int64_t& out) {
  if (!std::isfinite(v)) return false;
  const double t = std::trunc(v);
  // 2^63 is exactly representable; the largest int64 is not.
  if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return false;
  out = static_cast<int64_t>(t);
  return true;
}
