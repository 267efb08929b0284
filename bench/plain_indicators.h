#pragma once
// Benchmark baseline only: plain, careful C-style forms of eight common
// indicators over double arrays (the way a general indicator library takes
// its input and computes them, from their textbook definitions), to measure
// the chart's kernels against: simple and exponential averages, MACD,
// Bollinger bands, ADX, the parabolic, RSI and slow stochastics. Not used by
// the program.
#include <cmath>
#include <cstddef>

namespace plain {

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

// MACD: the fast and the slow exponential average (each seeded with the
// simple mean of its first closes), their difference from the slow one's
// first value on, the signal line as the exponential average of the
// difference (seeded with the mean of its first `signal` values) and the
// histogram (difference - signal) from the signal's first value on.
inline void Macd(const double* x, int len, int fast, int slow, int signal, double* macd, double* sig, double* hist) {
  if (fast > slow) {
    const int t = fast;
    fast = slow;
    slow = t;
  }
  if (len < slow + signal - 1) return;
  const double kf = 2.0 / (fast + 1), ks = 2.0 / (slow + 1), kg = 2.0 / (signal + 1);
  double ef = 0.0, es = 0.0;
  for (int i = 0; i < fast; ++i) ef += x[i];
  ef /= fast;
  for (int i = 0; i < slow; ++i) es += x[i];
  es /= slow;
  for (int i = fast; i < slow; ++i) ef = (x[i] - ef) * kf + ef;
  double seed = 0.0, g = 0.0;
  for (int i = slow - 1; i < len; ++i) {
    if (i >= slow) {
      ef = (x[i] - ef) * kf + ef;
      es = (x[i] - es) * ks + es;
    }
    const double m = ef - es;
    macd[i] = m;
    const int j = i - (slow - 1);  // values of the difference before this one
    if (j < signal - 1) {
      seed += m;
      continue;
    }
    if (j == signal - 1)
      g = (seed + m) / signal;
    else
      g = (m - g) * kg + g;
    sig[i] = g;
    hist[i] = m - g;
  }
}

// Wilder's RSI: the mean gain and loss of the first n changes, then each
// smoothed as (previous x (n - 1) + this change) / n; out[i] from i = n on.
inline void Rsi(const double* x, int len, int n, double* out) {
  if (len <= n) return;
  double gain = 0.0, loss = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double d = x[i] - x[i - 1];
    if (d > 0)
      gain += d;
    else
      loss -= d;
  }
  gain /= n;
  loss /= n;
  out[n] = gain + loss != 0.0 ? 100.0 * gain / (gain + loss) : 0.0;
  for (int i = n + 1; i < len; ++i) {
    const double d = x[i] - x[i - 1];
    gain = (gain * (n - 1) + (d > 0 ? d : 0.0)) / n;
    loss = (loss * (n - 1) + (d < 0 ? -d : 0.0)) / n;
    out[i] = gain + loss != 0.0 ? 100.0 * gain / (gain + loss) : 0.0;
  }
}

// Slow stochastics: the fast %K of the close within the highest high and the
// lowest low of the last n bars, slow %K as its simple average over kSlow
// values and slow %D as that one's over dSlow; both from bar
// n - 1 + kSlow - 1 + dSlow - 1 on. The window's extremes are kept with the
// bar they stand at and searched again only when that bar leaves the window.
inline void Stochastics(const double* high, const double* low, const double* close, int len, int n, int kSlow,
                        int dSlow, double* fastK, double* slowK, double* slowD) {
  const int first = n - 1 + kSlow - 1 + dSlow - 1;
  if (len <= first) return;
  int hiAt = -1, loAt = -1;
  double hi = 0.0, lo = 0.0;
  for (int i = n - 1; i < len; ++i) {
    const int from = i - n + 1;
    if (hiAt < from) {
      hiAt = from;
      for (int j = from + 1; j <= i; ++j)
        if (high[j] >= high[hiAt]) hiAt = j;
    } else if (high[i] >= high[hiAt]) {
      hiAt = i;
    }
    if (loAt < from) {
      loAt = from;
      for (int j = from + 1; j <= i; ++j)
        if (low[j] <= low[loAt]) loAt = j;
    } else if (low[i] <= low[loAt]) {
      loAt = i;
    }
    hi = high[hiAt];
    lo = low[loAt];
    const double range = hi - lo;
    fastK[i] = range > 0.0 ? (close[i] - lo) / range * 100.0 : 0.0;
  }
  double sumK = 0.0;
  for (int i = n - 1; i < len; ++i) {
    sumK += fastK[i];
    if (i >= n - 1 + kSlow) sumK -= fastK[i - kSlow];
    if (i >= n - 1 + kSlow - 1) slowK[i] = sumK / kSlow;
  }
  double sumD = 0.0;
  for (int i = n - 1 + kSlow - 1; i < len; ++i) {
    sumD += slowK[i];
    if (i >= n - 1 + kSlow - 1 + dSlow) sumD -= slowK[i - dSlow];
    if (i >= first) slowD[i] = sumD / dSlow;
  }
}

}  // namespace plain
