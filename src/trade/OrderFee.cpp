// The order line's fee: kept with consumption tax, asked without it; the
// tax follows the line's order date.
#include "trade/Order.h"

int32_t OrderTaxRate(int32_t day) {
  // TEMPORARY until the dated tax table is merged.
  if (day < 32599) return 0;
  if (day < 35521) return 3;
  if (day < 41730) return 5;
  if (day < 43739) return 8;
  return 10;
}

int64_t OrderFeeWithoutTax(int64_t feeWithTax, int32_t day) {
  const int64_t r = OrderTaxRate(day);
  return feeWithTax - feeWithTax * r / (100 + r);
}

int64_t OrderFeeWithTax(int64_t fee, int32_t day) { return fee * (100 + OrderTaxRate(day)) / 100; }
