#pragma once
// The vector width the kernels' element-wise passes may use. Every width
// gives the same bits; tests narrow it to compare the wide paths with the
// plain loops.
#include <cstdint>

namespace chartcal {

// 512, 256, 128 or 0 (plain loops): the kernels use the widest the
// processor has up to this. With 0 the exponential moving-average lines
// also take their general loop, one line at a time, instead of the chains
// over plain rows side by side; the simple lines take the same four lanes in
// the compilers' own vectors with 128 and 0 (SSE2 on x86-64, where every
// processor has it). Every test starts at 512.
void LimitKernelVectorWidth(int32_t bits);
int32_t KernelVectorWidthLimit();
// The width in force: 512 (AVX-512 F, BW, DQ and VL), 256 (AVX2), 128 (SSE2)
// or 0, within the limit.
int32_t KernelVectorWidth();

}  // namespace chartcal
