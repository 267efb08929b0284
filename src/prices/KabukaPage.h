#pragma once
// What the price collectors share beyond the quote pages of store/QuotePage.h:
// the paced portal fetch, the conversion of price texts into day-file fields,
// pacing and the irregular-page log.
#include <cstdint>
#include <functional>
#include <string>

#include "app/AppState.h"
#include "app/State.h"
#include "platform/Status.h"
#include "store/QuotePage.h"

// The portal's page of a stock, paced, fetched twice when the first fetch
// leaves no file: true with its first line, or false when the portal has no
// usable page (none saved, or its "page cannot be shown" text); fails when
// the saved page cannot be read.
struct PagePacer;
platform::Result<bool> PortalFirstLine(const std::string& url, const std::string& path, PagePacer& pacer,
                                       std::string& first);

// ---- day-file fields -----------------------------------------------------------------
// A price text as the quote-page collectors write it: "0" for "---" or "";
// rates with a decimal point x 100, rounded half up; others rounded half up.
// False for a text that is no number.
bool QuotePriceField(int32_t code, const std::string& text, std::string& field);

// A volume figure a day file takes: a finite count from 0 up to
// QuoteVolumeMax; false for any other text.
inline constexpr double QuoteVolumeMax = 1e15;
bool QuoteVolumeValue(const std::string& text, double& value);
// Page text for a day-file field: commas and control characters (a line feed
// would end the line) removed, invalid UTF-8 replaced by "?".
std::string DayFieldText(const std::string& text);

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

// The file of a page a collector has read, removed when it is there (the
// next fetch removes one that stays before it writes). One that cannot be
// looked at is left alone: nothing is deleted on a guess.
void PageFileDrop(const std::string& path);

// ---- hosts and logs -------------------------------------------------------------------
// Address on a configured web host; "" when the host is not configured.
std::string CollectUrl(const char* hostKey, const std::string& path);
// One line in folder + "株価イレギュラー" + YYMMDD(today) + ".csv" (folder in
// the data folder, made when missing): today, the text, the code.
platform::Status CollectIrregularLog(const std::string& folder, const std::string& text, int32_t code,
                                     const std::string& what);

// Shared state of a collection run (the name of the stock in hand,
// CurMeigaraName, and the day's change shown with it, JikaChangeText, are in
// app/AppState.h).
struct KabukaPageStateType {
  uint8_t DayFileOpened = 0;   // 1 once the run's day is settled
  std::function<void(int ms)> CollectWaitLink = CollectWaitDefault;
};
inline KabukaPageStateType KabukaPageState;
inline const app::StateReset KabukaPageStateReset{
    "prices/KabukaPage", [] { app::Renew(KabukaPageState); },
    app::AtFolderChange::LetGoAllBut("the collectors' wait, a link", [] {
      auto wait = std::move(KabukaPageState.CollectWaitLink);
      app::Renew(KabukaPageState);
      KabukaPageState.CollectWaitLink = std::move(wait);
    })};
inline uint8_t& DayFileOpened = KabukaPageState.DayFileOpened;
inline std::function<void(int ms)>& CollectWaitLink = KabukaPageState.CollectWaitLink;
