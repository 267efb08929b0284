#pragma once
// Latest-price collection from quote pages: the quote portal's page of each
// stock (the fallback site's page when the portal has none), one day-file
// line per stock for the quote date, and the stock details on request. The
// pages are parsed by store/QuotePage.h.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/QuotePage.h"

// The previous close's month and day ("MM/DD") on a page; false when the
// page settles nothing (no marker, "---", a part that is no number).
bool PortalPrevCloseDate(const std::string& firstLine, int& month, int& day);
bool FallbackPrevCloseDate(const std::vector<std::string>& lines, int& month, int& day);
// The quote date: the trading day after the previous close's date (its year
// is today's, or the year before for a December date seen in January).
int32_t QuoteDateOf(int month, int day, int32_t today);

// The day-file line of a stock; false when the page gave no usable prices
// (no close, or a text that is no number): no line is written for it.
bool SaishinDayLine(int32_t quoteDate, int32_t code, const QuotePage& q, std::string& line);

// Whether the prices of the quote date may be collected now (draws why not).
bool SaishinDateCheck(int32_t quoteDate);

// Stock details from the page text after the volume cell, into MeigaraData
// and the stock's entry listIndex of MeigaraList (9999: not in the list).
// gyosyu 12 (ETF) and 13 (REIT) read their own items.
void MeigaraDetailParse(const std::string& rest, int32_t listIndex, int32_t gyosyu);
// The industry number of an industry text (0 when unknown).
int32_t GyosyuNumberOf(const std::string& text);

// The run. stop is set to 1 when the user stopped it, the date check
// refused the collection or the quote site answered with its error page
// (told through `ask`).
platform::Status SaishinKabukaShutoku(platform::Asker& ask, uint8_t& stop);
