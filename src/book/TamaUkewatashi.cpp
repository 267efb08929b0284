/*
 * Derives an entry's settlement date from its trade date, counting two trading days from 16 July
 * 2019 on and three before it.
 */
#include "book/TamaUkewatashi.h"

#include "util/DateCalc.h"

int32_t TamaTwoDaySettleFrom() {
  static const int32_t from = EncodeDay(2019, 7, 16);
  return from;
}

int32_t TamaStockSettleDay(int32_t trade) {
  return AddTradingDays(trade, trade >= TamaTwoDaySettleFrom() ? 2 : 3);
}

int32_t TamaUkewatashiOf(uint16_t code, uint8_t kind, int32_t trade) {
  if (code <= 1001 || kind >= 127) return trade;
  return TamaStockSettleDay(trade);
}
