#pragma once
// Market-news price collection: the market-news site's company page of each
// stock (from the master list's eighth entry on), one line per stock into the
// N day file of the date asked for.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Status.h"

struct NewsPage {
  std::string code, market, name, close, open, high, low, volume;
  int32_t date = 0;  // the page's date (0 when it shows none)
};

enum class NewsVerdict {
  Ok,
  NoPrices,   // a marker of the page is missing: no line
  Skipped,    // a market the collection leaves out, or no name
  OtherCode,  // the page names another stock
};

// One company page, line by line. The page's date is read only when
// readDate is true (the first page of a run).
NewsVerdict NewsPageParse(int32_t code, const std::vector<std::string>& lines, bool readDate, NewsPage& p);
// The day-file line; false when a price is no number.
bool NewsDayLine(int32_t date, int32_t code, const NewsPage& p, std::string& line);
// The first list entry the collection works on (eighth on, not suspended);
// 0 when there is none.
int32_t NewsFirstCode();

platform::Status NewsKabukaShutoku(int32_t date, uint8_t& stop);
