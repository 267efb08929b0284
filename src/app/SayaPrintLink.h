#pragma once
// What the spread chart lends the spread print: its scale and layout
// operations, date look-up, band and oscillator kernels and the pair-list
// registration, all working on the current pair's series in PairsState. The
// spread chart fills SayaPrintLink when it registers its commands; the print
// takes a copy at the start of a job. An empty member: not offered.
#include <cstdint>
#include <functional>
#include <string>

// app stays below the other areas: the outcome type is only named here; who
// fills or calls ListAdd includes platform/Status.h.
namespace platform { class Status; }

struct SayaPrintLinkType {
  std::function<void()> ScaleCalc;                    // SayaScaleCalc
  std::function<void()> ScaleSet;                     // SayaScaleSet
  std::function<int32_t(double v)> ValueToY;          // SayaValueToY
  std::function<int32_t(double v)> LegValueToY;       // SayaLegValueToY
  std::function<int32_t(int32_t date)> DateToBar;     // SayaDateToBar
  std::function<void(int32_t kind)> BollingerCalc;    // SayaBollingerCalc
  std::function<void(int32_t kind, int32_t first, int32_t last, int32_t n)> StcasCalc;
  std::function<void()> MacdCalc;
  std::function<void()> HeikinCalc;
  std::function<void()> ParabolicCalc;
  std::function<platform::Status(const std::string& path)> ListAdd;  // SayaListAddTo: an error when nothing was saved
  std::function<std::string(int32_t index)> TenpaiText;  // SayaTenpaiText
};

// What the spread chart offers: set at registration and kept across the
// state resets, like the navigator's openers (it is wiring, not state).
inline SayaPrintLinkType& SayaPrintLinkStore() {
  static SayaPrintLinkType link;
  return link;
}
inline SayaPrintLinkType& SayaPrintLink = SayaPrintLinkStore();
