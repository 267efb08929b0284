#pragma once
// The trading unit as the lists and the chart show it. A unit of 0 is not
// known: a new listing (a stock that came back after a deletion among them)
// is registered without one until it is entered.
#include <cstdint>
#include <string>

constexpr const char* TaniUnknownText = "不明";

inline std::string TaniText(uint16_t tani) { return tani == 0 ? TaniUnknownText : std::to_string(tani); }
