#pragma once
// What the price collectors share: reading fetched pages, cutting values out
// of them, the error-page test, the page symbols of a code, the conversion of
// price texts into day-file fields, pacing and the irregular-page log.
//
// Pages are read as they arrived (UTF-8); the markers are UTF-8 too.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"

// ---- pages ------------------------------------------------------------------
// Lines of a page: a line ends at CR, a LF right after the CR is skipped, a
// LF without CR stays inside the line (a page of LF line ends is one line).
std::vector<std::string> PageLines(std::string_view bytes);
std::string PageFirstLine(std::string_view bytes);
// The bytes of a page file; false when there is none.
bool PageLoad(const std::string& path, std::string& bytes);
// Fetches url into path (a stale file of that name is removed first); true
// when a page file is there afterwards.
bool PageFetch(const std::string& url, const std::string& path);

// The portal's page of a stock, paced, fetched twice when the first fetch
// leaves no file: its first line, or false when the portal has no usable
// page (none saved, or its "page cannot be shown" text).
struct PagePacer;
bool PortalFirstLine(const std::string& url, const std::string& path, PagePacer& pacer, std::string& first);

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
// (`symbol`: the page symbol asked for). A bracket that is no code says nothing.
bool TitleNamesOtherCode(const std::string& bracket, int32_t code, const std::string& symbol);

// ---- error pages and symbols --------------------------------------------------------
// True when the page is an error page of a quote site; deletes the page file
// for most error texts.
bool ErrorPageCheck(int32_t code, const std::string& page, const std::string& pagePath);
// Page symbols; "" for a code that has no page there.
std::string PortalSymbol(int32_t code);
std::string FallbackSymbol(int32_t code);
// Exchange-rate codes, written in hundredths of a yen when quoted with decimals.
bool IsRateCode(int32_t code);

// ---- day-file fields -----------------------------------------------------------------
// A price text as the quote-page collectors write it: "0" for "---" or "";
// rates with a decimal point x 100, rounded half up; others rounded half up.
// False for a text that is no number.
bool QuotePriceField(int32_t code, const std::string& text, std::string& field);
// Market text of the second quote site: for codes up to 1300 the part before
// "&"; for stocks the part after the "&" and `skip` characters (code and
// blanks), normalised ("東証プライム" -> "東証PRM" ...). `labelCode` gets the
// text before the "&".
std::string FallbackMarket(int32_t code, const std::string& text, size_t skip, std::string* labelCode = nullptr);

// ---- pacing ---------------------------------------------------------------------------
// The wait between pages of one site: sleeps in short steps and lets the
// message loop run (tests replace it: CollectWaitLink below).
void CollectWaitDefault(int ms);
// Waits `ms` when the previous page of this pacer ended less than 0.432 s ago.
struct PagePacer {
  int waitMs;
  double lastEnd = -1;  // seconds on the steady clock
  void Before();
  void Done();
};

// ---- hosts and logs -------------------------------------------------------------------
// Address on a configured web host; "" when the host is not configured.
std::string CollectUrl(const char* hostKey, const std::string& path);
// One line in folder + "株価イレギュラー" + YYMMDD(today) + ".csv" (folder in
// the data folder, made when missing): today, the text, the code.
void CollectIrregularLog(const std::string& folder, const std::string& text, int32_t code, const std::string& what);

// Shared state of a collection run (the name of the stock in hand,
// CurMeigaraName, is in app/AppState.h).
struct KabukaPageStateType {
  uint8_t DayFileOpened = 0;   // 1 once the run's day is settled
  std::string JikaChangeText;  // the day's change of the last fallback page
  std::function<void(int ms)> CollectWaitLink = CollectWaitDefault;
};
inline KabukaPageStateType KabukaPageState;
inline const app::StateReset KabukaPageStateReset{"prices/KabukaPage", [] { app::Renew(KabukaPageState); }};
inline uint8_t& DayFileOpened = KabukaPageState.DayFileOpened;
inline std::string& JikaChangeText = KabukaPageState.JikaChangeText;
inline std::function<void(int ms)>& CollectWaitLink = KabukaPageState.CollectWaitLink;
