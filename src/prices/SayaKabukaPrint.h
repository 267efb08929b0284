#pragma once
// The pair-price table: the spread series over the bars the spread chart
// shows, both legs' prices, the spreads and the spread's 26-bar average,
// 100 bars to a portrait page.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Asker.h"
#include "platform/Status.h"

// One bar of the spread series as the table prints it (leg prices are yen x 100, as stored).
struct SayaPrintBarType {
  int32_t Date = 0;
  double OpenA = 0, CloseA = 0, CloseValueA = 0;
  double OpenB = 0, CloseB = 0, CloseValueB = 0;
  double SayaOpen = 0, SayaClose = 0;
  double Average26 = 0;  // 26-bar average of the closing spread
};

// What the table reads of the spread chart.
struct SayaPrintSourceType {
  int32_t SayaIndex = 0;  // the current pair's place in the pair list
  int32_t PairCode = 0;
  std::string NameA, NameB;
  int32_t FirstBar = 0, LastBar = -1;              // the bars the spread chart shows
  std::function<SayaPrintBarType(int32_t k)> Bar;  // bar k (k - 1 is read for the change)
};

// Prints the table (the grid window's "F11鞘株価印刷") from the series the
// spread chart offers through the navigator (nav::SayaPrintSource).
// Fails when the print fails; "no series" and a cancelled print dialog are
// told through `ask`.
platform::Status SayaKabukaPrint(platform::Asker& ask);
platform::Status SayaKabukaPrint(platform::Asker& ask, const SayaPrintSourceType& source);
