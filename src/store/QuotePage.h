#pragma once
// Pages of the quote sites as the price collectors and the chart's live
// quote both read them: fetching a page into a file, splitting it into lines,
// cutting values out of it, the error-page test, the page symbols of a code
// and the parse of a quote page.
//
// Pages are read as they arrived (UTF-8); the markers are UTF-8 too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

// ---- pages ------------------------------------------------------------------
// Lines of a page: a line ends at CR, at LF or at CR LF, whichever the site
// sends (a page may mix them). The first line ends the same way.
std::vector<std::string> PageLines(std::string_view bytes);
std::string PageFirstLine(std::string_view bytes);
// The bytes of a page file: none when no page was fetched into it; fails when
// a page is there but cannot be read (told apart from a missing page: the
// site gave nothing there, the disk failed here).
platform::Result<std::optional<std::string>> PageLoad(const std::string& path);
// Fetches url into path (a stale file of that name is removed first); fails
// unless a page file is there afterwards.
platform::Status PageFetch(const std::string& url, const std::string& path);

// ---- cutting ---------------------------------------------------------------------
// s := s from the marker on / from just after it; "" and false when missing.
bool CutTo(std::string& s, std::string_view marker);
bool CutPast(std::string& s, std::string_view marker);
// The text before the marker; "" when the marker is missing.
std::string TextBefore(const std::string& s, std::string_view marker);
// Commas removed, blanks trimmed.
std::string CleanNumber(const std::string& s);
// Invalid UTF-8 bytes replaced by "?", so that page text can go into files.
std::string Utf8Clean(std::string_view s);
// The contents of the first 【...】 after the title tag; "" when none.
std::string TitleBracket(const std::string& page);
// Whether a page's title bracket names another stock than `code`
// (`symbol`: the page symbol asked for; a symbol with its market suffix, as
// "998407.O", also matches its bare form). A bracket that is no code says nothing.
bool TitleNamesOtherCode(const std::string& bracket, int32_t code, const std::string& symbol);

// ---- error pages and symbols --------------------------------------------------------
// True when the page is an error page of a quote site; deletes the page file
// for most error texts (nothing is deleted for an empty path).
bool ErrorPageCheck(int32_t code, const std::string& page, const std::string& pagePath);
// The portal's "cannot be shown now" text: the fallback site is asked instead.
inline constexpr const char* PortalUnavailableText = "ご覧になろうとしているページは現在表示できません。";
// Page symbols of the price collection; "" for a code that has no page there.
std::string PortalSymbol(int32_t code);
std::string FallbackSymbol(int32_t code);
// Exchange-rate codes, written in hundredths of a yen when quoted with decimals.
bool IsRateCode(int32_t code);
// Market text of the second quote site: for codes up to 1300 the part before
// "&"; for stocks the part after the "&" and `skip` characters (code and
// blanks), normalised ("東証プライム" -> "東証PRM" ...). `labelCode` gets the
// text before the "&".
std::string FallbackMarket(int32_t code, const std::string& text, size_t skip, std::string* labelCode = nullptr);

// ---- quote pages --------------------------------------------------------------------------
// What a quote page gave for one stock (texts as cut from the page).
struct QuotePage {
  std::string name, market, open, high, low, close, volume;
  std::string industry;  // industry link text, when the page has one
  std::string rest;      // the page text after the volume cell (details)
  // The text shown with the live price: on the portal page the text after the
  // delay marker (indices) or in the time tag (stocks), on the fallback page
  // the day's change; changeFound says whether the page had that place at all.
  std::string change;
  bool changeFound = false;
};

enum class QuoteVerdict {
  Ok,
  ErrorPage,  // an error page of the site
  OtherCode,  // a page for another stock
  NoPrice,    // no close on the page
  NotFound,   // the fallback site has no page for it
};

// Who reads a quote page: the price collectors take no price from index pages
// other than 1001, 1002, 1003 and 1008; the chart's live quote reads those as
// it reads a stock's page (the price after the name, the change in <time>).
enum class QuoteReader { Collector, LiveQuote };
// The quote portal's page (its first line). The volume of 1001 is left empty
// (it comes from the index pages).
QuoteVerdict PortalQuoteParse(int32_t code, const std::string& firstLine, QuotePage& q,
                              QuoteReader reader = QuoteReader::Collector);
// The fallback site's page, line by line.
QuoteVerdict FallbackQuoteParse(int32_t code, const std::vector<std::string>& lines, QuotePage& q);
