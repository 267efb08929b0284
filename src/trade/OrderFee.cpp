// The order line's fee: kept with consumption tax, asked without it. The
// rate follows the line's order date; the tax of the cell is cut to whole
// yen, so that the fee asked again is the fee typed.
#include "util/Shohizei.h"
#include "trade/Order.h"

int32_t OrderTaxRate(int32_t day) { return ShohizeiRate(day); }

int64_t OrderFeeWithoutTax(int64_t feeWithTax, int32_t day) {
  const int64_t r = OrderTaxRate(day);
  return feeWithTax - feeWithTax * r / (100 + r);
}

int64_t OrderFeeWithTax(int64_t fee, int32_t day) { return fee * (100 + OrderTaxRate(day)) / 100; }
