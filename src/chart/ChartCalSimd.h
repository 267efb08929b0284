#pragma once
// The vector width the kernels' element-wise passes may use. Every width
// gives the same bits; tests narrow it to compare the wide paths with the
// plain loops.
#include <cstdint>

namespace chartcal {

// 512, 256 or 0 (plain loops): the passes use the widest the processor has
// up to this. Every test starts at 512.
void LimitKernelVectorWidth(int32_t bits);
int32_t KernelVectorWidthLimit();

}  // namespace chartcal
