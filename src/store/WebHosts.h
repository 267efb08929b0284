#pragma once
// Hosts of the outside web sources, one per source, from "WebHosts.txt" in the
// data folder (Shift-JIS text, "key = value" lines, "#" starts a comment).
// An empty value means the source is not configured: callers skip its fetches.
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"

namespace webhost {
// Keys of the file.
inline constexpr const char* PriceShare = "PriceShare";        // price-sharing service
inline constexpr const char* QuotePortal = "QuotePortal";      // quote portal
inline constexpr const char* QuoteHistory = "QuoteHistory";    // quote portal's older history pages
inline constexpr const char* QuoteFallback = "QuoteFallback";  // fallback quote site
inline constexpr const char* MarketNews = "MarketNews";        // market news
inline constexpr const char* StockInfo = "StockInfo";          // stock-information site (index volume)
inline constexpr const char* Broker = "Broker";                // broker pages
inline constexpr const char* Archive = "Archive";              // free price-archive site
inline constexpr const char* Newsletter = "Newsletter";        // newsletter endpoint
inline constexpr const char* Help = "Help";                    // help pages
inline constexpr const char* FreeData = "FreeData";            // free results-data site
}  // namespace webhost

extern const char* const WebHostsFileName;  // "WebHosts.txt"

// Every key, in file order.
const std::vector<std::string>& WebHostKeys();
// Reads folder + "WebHosts.txt"; writes a template with every key empty when
// the file is missing. Fails when the file could not be read or written, or
// looked at (it is then neither read nor written: every source counts as not
// configured).
platform::Status WebHostsLoad(const std::string& folder);
// Parses the lines of a hosts file into the table (replacing it).
void WebHostsParse(const std::vector<std::string>& lines);
// The configured host of a key, "" when not configured. Only http:// and
// https:// values count; anything else is treated as not configured.
std::string WebHost(const std::string& key);
bool WebHostConfigured(const std::string& key);
// Host joined with a path ("a/" + "b" or "a" + "/b" both give "a/b"); "" when not configured.
std::string WebUrl(const std::string& key, const std::string& path);
// Opens a page of the help site in the browser; says through `ask` that the
// help host is not configured (HelpHostMissingText) when it is not, and
// returns false.
bool HelpPageOpen(platform::Asker& ask, const std::string& page);
extern const char* const HelpHostMissingText;
// Empties the table (every source not configured).
void WebHostsReset();
