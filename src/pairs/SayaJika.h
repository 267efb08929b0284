#pragma once
// The spread chart's live-quote row: today's quotes of both legs written into
// the newest row of the series while quote mode is on, and the redraw's step
// that moves a daily view onto it.
#include <cstdint>
#include <functional>

#include "app/PairsState.h"
#include "app/State.h"

// The live-quote row: today's quotes of both legs into row 1001 (days) or
// row 1000 (weeks) of the series, with the quote of each leg as fetch gives
// it (open and close in yen; false: none, the row keeps what it held).
struct SayaQuote {
  int32_t Date = 0, Open = 0, Close = 0;
};
void SayaJikaRowFill(SayaSeriesType& series, bool week, bool haveA, const SayaQuote& a, bool haveB,
                     const SayaQuote& b);
// Process form: fetches the quotes of SayaCodeA and SayaCodeB (only with
// CurrentQuoteMode 1).
void SayaJikaRowSet();

// The redraw's live-quote step: in quote mode a daily view ending at 1000
// moves to 1001, and the live row is written when the view shows it.
void SayaJikaDrawStep();

// Where the live row's quotes come from (tests give their own; empty: the
// quote page of each leg through the chart's quote fetch).
struct SayaJikaStateType {
  std::function<bool(int32_t code, SayaQuote& quote)> QuoteFetch;
};
inline SayaJikaStateType SayaJikaState;
inline const app::StateReset SayaJikaStateReset{"pairs/SayaDispSwitch", [] { app::Renew(SayaJikaState); }, app::AtFolderChange::KeepAll("the live row's quote source, a link: nothing of a folder")};
