#pragma once
// The basic calculation's verdict on one stock: what the screen computes
// (ListMakerScreens) and what its report box shows (ListMakerReport).
#include <cstdint>

// What the basic calculation finds for one stock from its list and data
// records and its results rows (the Dovrane range aside).
struct KisoVerdict {
  uint8_t screenMark = 0;       // bits 0 黒字化 1 資産割 2 低位 3 Pasket 4 Dovrane 5 Quellin 6 Morvith 7 経常30
  uint8_t faiBits = 0;          // FaiFlags1 bits 0, 1
  bool belowAverage = false;    // Flags75 bit 2
  bool evaluated = false;       // reached the results rows
  bool saveData = false;        // the data record is written back
  bool dovraneCandidate = false;  // the half-year range decides bit 4
  double growth = 0;            // ordinary-profit growth %, when computed
  bool growthTested = false;
  int32_t j = 0, f = 0;         // rows of the latest settled period and of the forecast
  int32_t capital = 0;          // S
};
