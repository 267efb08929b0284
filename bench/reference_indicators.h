#pragma once
// Benchmark baseline only: plain, careful C-style forms of five common
// indicators over double arrays (the way a general indicator library takes
// its input), to measure the chart's kernels against. Not used by the program.
#include <cmath>
#include <cstddef>

namespace reference {

// Simple moving average: out[i] for i >= n - 1.
inline void Sma(const double* x, int len, int n, double* out) {
  double total = 0.0;
  for (int i = 0; i < n - 1 && i < len; ++i) total += x[i];
  for (int i = n - 1; i < len; ++i) {
    total += x[i];
    out[i] = total / n;
    total -= x[i - n + 1];
  }
}

// The simple average with the percent deviation of the price from it (the
// outputs of the chart's moving-average line).
inline void SmaDeviation(const double* x, int len, int n, double* out, double* deviation) {
  double total = 0.0;
  for (int i = 0; i < n - 1 && i < len; ++i) total += x[i];
  for (int i = n - 1; i < len; ++i) {
    total += x[i];
    const double v = total / n;
    out[i] = v;
    deviation[i] = (x[i] - v) / v * 100.0;
    total -= x[i - n + 1];
  }
}

// The exponential average with the percent deviation of the price from it.
inline void EmaDeviation(const double* x, int len, int n, double* out, double* deviation) {
  if (len < n) return;
  const double k = 2.0 / (n + 1);
  double prev = 0.0;
  for (int i = 0; i < n; ++i) prev += x[i];
  prev /= n;
  out[n - 1] = prev;
  deviation[n - 1] = (x[n - 1] - prev) / prev * 100.0;
  for (int i = n; i < len; ++i) {
    prev = (x[i] - prev) * k + prev;
    out[i] = prev;
    deviation[i] = (x[i] - prev) / prev * 100.0;
  }
}

// Exponential moving average seeded with the simple average of the first n.
inline void Ema(const double* x, int len, int n, double* out) {
  if (len < n) return;
  const double k = 2.0 / (n + 1);
  double prev = 0.0;
  for (int i = 0; i < n; ++i) prev += x[i];
  prev /= n;
  out[n - 1] = prev;
  for (int i = n; i < len; ++i) {
    prev = (x[i] - prev) * k + prev;
    out[i] = prev;
  }
}

// Bollinger bands: middle (simple average), upper and lower at +-k population
// standard deviations, from running sums of x and x^2.
inline void Bollinger(const double* x, int len, int n, double k, double* middle, double* upper,
                      double* lower) {
  double sum = 0.0, sumSq = 0.0;
  for (int i = 0; i < n - 1 && i < len; ++i) {
    sum += x[i];
    sumSq += x[i] * x[i];
  }
  for (int i = n - 1; i < len; ++i) {
    sum += x[i];
    sumSq += x[i] * x[i];
    const double mean = sum / n;
    double var = sumSq / n - mean * mean;
    if (var < 0.0) var = 0.0;
    const double sd = std::sqrt(var);
    middle[i] = mean;
    upper[i] = mean + k * sd;
    lower[i] = mean - k * sd;
    const double old = x[i - n + 1];
    sum -= old;
    sumSq -= old * old;
  }
}

// Wilder's ADX: smoothed +DM, -DM and true range, DX, then ADX as Wilder's
// average of DX; out[i] from i = 2n - 1 on.
inline void Adx(const double* high, const double* low, const double* close, int len, int n, double* out) {
  if (len < 2 * n) return;
  double pdm = 0.0, mdm = 0.0, tr = 0.0;
  for (int i = 1; i < n; ++i) {
    const double up = high[i] - high[i - 1], down = low[i - 1] - low[i];
    if (up > down && up > 0) pdm += up;
    if (down > up && down > 0) mdm += down;
    tr += std::fmax(high[i] - low[i], std::fmax(std::fabs(high[i] - close[i - 1]), std::fabs(low[i] - close[i - 1])));
  }
  double adx = 0.0;
  for (int i = n; i < len; ++i) {
    const double up = high[i] - high[i - 1], down = low[i - 1] - low[i];
    pdm = pdm - pdm / n + ((up > down && up > 0) ? up : 0.0);
    mdm = mdm - mdm / n + ((down > up && down > 0) ? down : 0.0);
    tr = tr - tr / n +
         std::fmax(high[i] - low[i], std::fmax(std::fabs(high[i] - close[i - 1]), std::fabs(low[i] - close[i - 1])));
    double dx = 0.0;
    if (tr != 0.0) {
      const double pdi = 100.0 * pdm / tr, mdi = 100.0 * mdm / tr;
      if (pdi + mdi != 0.0) dx = 100.0 * std::fabs(pdi - mdi) / (pdi + mdi);
    }
    if (i < 2 * n - 1) {
      adx += dx;
    } else if (i == 2 * n - 1) {
      adx = (adx + dx) / n;
      out[i] = adx;
    } else {
      adx = (adx * (n - 1) + dx) / n;
      out[i] = adx;
    }
  }
}

// Wilder's parabolic stop-and-reverse with acceleration step and limit; the
// first trend from the first two bars' directional moves.
inline void Parabolic(const double* high, const double* low, int len, double step, double limit, double* out) {
  if (len < 2) return;
  const double up0 = high[1] - high[0], down0 = low[0] - low[1];
  bool longPos = !(down0 > 0 && down0 > up0);
  double af = step;
  double ep = longPos ? high[1] : low[1];
  double sar = longPos ? low[0] : high[0];
  for (int i = 1; i < len; ++i) {
    if (longPos) {
      if (low[i] <= sar) {
        longPos = false;
        sar = ep;
        if (sar < high[i - 1]) sar = high[i - 1];
        if (sar < high[i]) sar = high[i];
        out[i] = sar;
        af = step;
        ep = low[i];
        sar = sar + af * (ep - sar);
        if (sar < high[i - 1]) sar = high[i - 1];
        if (sar < high[i]) sar = high[i];
      } else {
        out[i] = sar;
        if (high[i] > ep) {
          ep = high[i];
          af += step;
          if (af > limit) af = limit;
        }
        sar = sar + af * (ep - sar);
        if (sar > low[i - 1]) sar = low[i - 1];
        if (sar > low[i]) sar = low[i];
      }
    } else {
      if (high[i] >= sar) {
        longPos = true;
        sar = ep;
        if (sar > low[i - 1]) sar = low[i - 1];
        if (sar > low[i]) sar = low[i];
        out[i] = sar;
        af = step;
        ep = high[i];
        sar = sar + af * (ep - sar);
        if (sar > low[i - 1]) sar = low[i - 1];
        if (sar > low[i]) sar = low[i];
      } else {
        out[i] = sar;
        if (low[i] < ep) {
          ep = low[i];
          af += step;
          if (af > limit) af = limit;
        }
        sar = sar + af * (ep - sar);
        if (sar < high[i - 1]) sar = high[i - 1];
        if (sar < high[i]) sar = high[i];
      }
    }
  }
}

}  // namespace reference
