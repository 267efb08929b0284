#pragma once
// Corporate actions from a broker's pages by year: trading-unit changes
// rewrite the stock's trading unit, delistings mark the stock as suspended.
// The pages come from the web host "Broker"; the group of the price window
// that drives this is KabuBunkatsuGroup (ui).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

// The categories of the radio group "区分", items 0..4.
struct KabuBunkatsuKubunType {
  const char* Item;     // text of the radio item
  const char* Heading;  // heading of the page's table
  const char* Path;     // page path; the year follows
  bool Download;        // read by the program (else the page is only shown)
};
constexpr int32_t KabuBunkatsuKubunCount = 5;
const KabuBunkatsuKubunType& KabuBunkatsuKubun(int32_t item);

// Address of a category's page for a year; "" when the host is not set or the
// year is not a year.
std::string KabuBunkatsuUrl(int32_t item, const std::string& year);
// The temporary page file (DataFolder + "株式分割/株式分割Data.txt").
std::string KabuBunkatsuTempPath();

// The download ("読込 実行") for category item and the year text. Draws its
// times on the price window's canvas, shows a message for every change.
// Fails when the list cannot be read or written, or a number of the page
// cannot be read (the changes stored before stay).
platform::Status KabuBunkatsuDownload(platform::Asker& ask, int32_t item, const std::string& yearText);
// "サイト表示": the category's page in the browser.
void KabuBunkatsuSiteShow(platform::Asker& ask, int32_t item, const std::string& yearText);

// The table rows of a category's page (lines as text) for the year: each row
// up to its "</tr>"; found says whether the page had the table of that year.
struct KabuBunkatsuPageRows {
  std::vector<std::string> rows;
  bool found = false;
};
KabuBunkatsuPageRows KabuBunkatsuPageRead(const std::vector<std::string>& lines, int32_t item,
                                          const std::string& year);

// Row readers, one table row each, changing the entries of the list in hand
// and writing them into `list`, the master list the download read (refused,
// naming it, when that is not the master list of the data folder in use);
// true when the stock list changed. A delisting marks the stock deleted for
// the windows filled for it before (store::StockDeletedMark).
platform::Result<bool> KabuBunkatsuUnitRow(platform::Asker& ask, const store::WriteSubject& list, std::string row);
platform::Result<bool> KabuBunkatsuDelistRow(platform::Asker& ask, const store::WriteSubject& list, std::string row);
void KabuBunkatsuMarketRow(std::string row);

// The code-range edits: the stock of the current list for a typed code (the
// code itself when listed, else the first stock above it for a start and the
// last stock below it for an end). Code 0 when none qualifies.
struct KabuCodeName {
  int32_t Code = 0;
  std::string Name;
};
KabuCodeName KabuBunkatsuRangeStock(int32_t code, bool start);

// The period buttons (day numbers).
int32_t PeriodThisMonth(int32_t today);  // "本日": first day of the month
int32_t PeriodYearBack(int32_t date);    // "前年": first of the month a year earlier
int32_t PeriodYearOn(int32_t date);      // "次年": 1 January of the next year
