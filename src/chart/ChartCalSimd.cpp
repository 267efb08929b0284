// Element-wise passes of the kernels, four doubles at a time where the
// processor has AVX2, else two. Packed IEEE division, square root,
// subtraction, multiplication and conversion round exactly as the single
// operations do, so every pass gives the values of its plain loop; no fused
// multiply-add is used (it would round once instead of twice).
#include <cmath>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "chart/ChartCalWork.h"

namespace chartcal {

namespace {

#if defined(__x86_64__)
bool HasAvx2() {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return avx2;
}

__attribute__((target("avx2"))) int32_t DivideToFloatAvx2(const double* num, double den, float* out, int32_t count) {
  const __m256d d = _mm256_set1_pd(den);
  int32_t j = 0;
  for (; j + 4 <= count; j += 4) _mm_storeu_ps(out + j, _mm256_cvtpd_ps(_mm256_div_pd(_mm256_loadu_pd(num + j), d)));
  return j;
}

__attribute__((target("avx2"))) int32_t QuotientAvx2(const float* num, float den, float* out, int32_t count) {
  const __m256 d = _mm256_set1_ps(den);
  int32_t j = 0;
  for (; j + 8 <= count; j += 8) _mm256_storeu_ps(out + j, _mm256_div_ps(_mm256_loadu_ps(num + j), d));
  return j;
}

__attribute__((target("avx2"))) int32_t DeviationAvx2(const int32_t* price, const float* v, float* ave, float* dev,
                                                      int32_t stride, int32_t count) {
  const __m256d hundred = _mm256_set1_pd(100.0);
  int32_t j = 0;
  alignas(16) float a4[4], d4[4];
  for (; j + 4 <= count; j += 4) {
    const __m128 vs = _mm_loadu_ps(v + j);
    const __m256d a = _mm256_cvtps_pd(vs);
    const __m256d x = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(price + j)));
    const __m128 q = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_div_pd(_mm256_sub_pd(x, a), a), hundred));
    const __m128 none = _mm_cmpeq_ps(vs, _mm_setzero_ps());
    _mm_store_ps(d4, _mm_andnot_ps(none, q));
    _mm_store_ps(a4, _mm_andnot_ps(none, vs));
    for (int32_t k = 0; k < 4; ++k) {
      ave[(j + k) * stride] = a4[k];
      dev[(j + k) * stride] = d4[k];
    }
  }
  return j;
}

__attribute__((target("avx2"))) int32_t RootOfQuotientAvx2(const double* x, double den, double* out, int32_t count) {
  const __m256d d = _mm256_set1_pd(den);
  int32_t j = 0;
  for (; j + 4 <= count; j += 4) _mm256_storeu_pd(out + j, _mm256_sqrt_pd(_mm256_div_pd(_mm256_loadu_pd(x + j), d)));
  return j;
}
#endif

}  // namespace

void DivideToFloat(const double* num, double den, float* out, int32_t count) {
  int32_t j = 0;
#if defined(__x86_64__)
  if (HasAvx2()) j = DivideToFloatAvx2(num, den, out, count);
  const __m128d d = _mm_set1_pd(den);
  for (; j + 2 <= count; j += 2) {
    const __m128 q = _mm_cvtpd_ps(_mm_div_pd(_mm_loadu_pd(num + j), d));
    _mm_storel_pi(reinterpret_cast<__m64*>(out + j), q);
  }
#endif
  for (; j < count; ++j) out[j] = static_cast<float>(num[j] / den);
}

void QuotientToFloat(const float* num, float den, float* out, int32_t count) {
  int32_t j = 0;
#if defined(__x86_64__)
  if (HasAvx2()) j = QuotientAvx2(num, den, out, count);
#endif
  for (; j < count; ++j) out[j] = num[j] / den;
}

void DeviationPercent(const int32_t* price, const float* v, float* ave, float* dev, int32_t stride, int32_t count) {
  int32_t j = 0;
#if defined(__x86_64__)
  if (HasAvx2()) j = DeviationAvx2(price, v, ave, dev, stride, count);
#endif
  for (; j < count; ++j) {
    const float a = v[j];
    ave[j * stride] = a != 0.0f ? a : 0.0f;
    dev[j * stride] = a != 0.0f ? static_cast<float>((price[j] - static_cast<double>(a)) / a * 100.0) : 0.0f;
  }
}

void RootOfQuotient(const double* x, double den, double* out, int32_t count) {
  int32_t j = 0;
#if defined(__x86_64__)
  if (HasAvx2()) j = RootOfQuotientAvx2(x, den, out, count);
  const __m128d d = _mm_set1_pd(den);
  for (; j + 2 <= count; j += 2) _mm_storeu_pd(out + j, _mm_sqrt_pd(_mm_div_pd(_mm_loadu_pd(x + j), d)));
#endif
  for (; j < count; ++j) out[j] = std::sqrt(x[j] / den);
}

}  // namespace chartcal
