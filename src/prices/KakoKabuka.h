#pragma once
// Past-date price collection from history pages: the quote portal's history
// page of each stock for one date (the fallback site's daily table when the
// portal has none), and the daily volume of the Nikkei average from the
// stock-information site's index pages.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Status.h"

// What a history page gave for one stock and date.
struct HistoryRow {
  std::string name, market, open, high, low, close, volume;
  std::string split;  // new shares per old one x 1000, "" without a split notice
};

enum class HistoryVerdict {
  Ok,
  NoName,     // the portal's title holds no name
  Suspended,  // the market text says 上場停止
  OtherCode,  // a page for another stock
  NoDate,     // the page does not show the date asked for
  Skipped,    // a market the collection leaves out (名証)
};

// The portal's history page (its first line).
HistoryVerdict PortalHistoryParse(int32_t code, int32_t date, const std::string& firstLine, HistoryRow& r);
// The fallback site's daily table (all lines of the page).
HistoryVerdict FallbackHistoryParse(int32_t code, int32_t date, const std::vector<std::string>& lines, HistoryRow& r);
// The day-file line (always ending with "," after the volume, then the split);
// false when the row has no usable prices.
bool KakoDayLine(int32_t date, int32_t code, const HistoryRow& r, std::string& line);

// The index volume of one date on an index page (lines), in thousands of
// shares; false when the date is not on this page. quoteBlock: look for the
// day's quote block first (page 1).
bool IndexPageVolume(const std::vector<std::string>& lines, int32_t date, bool quoteBlock, std::string& volume);
// The index volume of a date over the first ten index pages ("0" when not
// found, unchanged when a page cannot be fetched). Fails when a fetched page
// cannot be read.
platform::Status IndexHistoryGet(int32_t date, const std::string& folder, std::string& volume);

// The run over the current list for one past date.
platform::Status KakoKabukaShutoku(int32_t date, uint8_t& stop);
