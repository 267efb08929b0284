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

// Trunc(v) held to the int32 range (NaN gives 0): for values computed from
// stored fields where an extreme input must not make the conversion undefined.
inline int32_t TruncSaturateInt32(double v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(t);
}

// Trunc(v) held to the int16 range (NaN gives 0).
inline int16_t TruncSaturateInt16(double v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t <= -32768.0) return -32768;
  if (t >= 32767.0) return 32767;
  return static_cast<int16_t>(t);
}
