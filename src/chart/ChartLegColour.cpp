/*
 * Splits a pair's packed code into its two legs and tells which leg colour a stock code, a pane
 * line or a price bar takes. The chart-level functions hand SayaLegCode to the lookup, and a false
 * result leaves the caller's colour untouched.
 */
#include "chart/ChartLegColour.h"

#include "app/AppState.h"
#include "chart/ChartHandoffState.h"
#include "store/Saya_IO.h"

int32_t SayaLegCodeOf(int32_t pairCode, uint8_t flags, bool legA) {
  // The pair code packs both stock codes as a * 10000 + b: 12345678 gives 1234 and 5678, and with
  // flag 1 set leg A is 5678.
  const int32_t a = pairCode / 10000, b = pairCode % 10000;
  const bool swapped = flags & 1;
  return legA != swapped ? a : b;
}

bool SayaLegColourOf(int32_t code, platform::Color& colour) {
  if (CurSayaIndex < 1 || CurSayaIndex > SayaListCount || code == 0) return false;
  const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
  if (code == SayaLegCodeOf(p.PairCode, p.Flags, true)) {
    colour = LegAColor;
    return true;
  }
  if (code == SayaLegCodeOf(p.PairCode, p.Flags, false)) {
    colour = LegBColor;
    return true;
  }
  return false;
}

bool SayaLegPaneColour(platform::Color& colour) {
  return ChartKind == ChartKindType::SayaChartAB && SayaLegColourOf(SayaLegCode, colour);
}

bool SayaLegBarColour(platform::Color& colour) {
  switch (ChartKind) {
    case ChartKindType::SayaChartA:
      colour = LegAColor;
      return true;
    case ChartKindType::SayaChartB:
      colour = LegBColor;
      return true;
    case ChartKindType::SayaChartAB:
      return SayaLegColourOf(SayaLegCode, colour);
    default:
      return false;
  }
}
