#pragma once
// The settlement date (受渡期日) a new entry takes from its trade date.
#include <cstdint>

// The first trade date of two-day settlement: listed stocks settle on the
// second trading day after the trade from this day on, on the third before.
int32_t TamaTwoDaySettleFrom();
// The settlement day of a stock trade of that trade date, by the rule of its
// day; a trade on a closed day counts from it as from the day before.
int32_t TamaStockSettleDay(int32_t trade);
// An entry's settlement date by the rule of its trade date: the trade date
// itself for money entries and the index (codes up to 1001) and for the
// kinds from 127 on (deposits and withdrawals of shares, dividends, splits).
int32_t TamaUkewatashiOf(uint16_t code, uint8_t kind, int32_t trade);
