#pragma once
// Today's quote of the current stock on the chart (current-quote mode): the
// quote page of the portal (the fallback site's page when the portal has
// none) read into bar 1001 and folded into the newest weekly or monthly bar.
// The fold lives in memory only and is undone before the next fold, when the
// mode is switched off, and whenever the bars it went into are not the ones
// in the bar array any more; a day that the price store already holds is not
// shown a second time.
#include <cstdint>
#include <string>

#include "app/Kinds.h"
#include "app/State.h"
#include "store/KabukaIO.h"

struct ChartQuoteStateType {
  // Bar 1000 as it was before the quote went into it; 0 when nothing is saved.
  int32_t MergeSavedClose = 0, MergeSavedHigh = 0, MergeSavedLow = 0;
  // The fold in force: whose bar, of which kind, and that bar as folded.
  bool Folded = false;
  int32_t FoldCode = 0;
  AshiType FoldAshi = AshiType::Day;
  KabukaBarRecordType FoldedBar{};
  // Code whose quote bar 1001 holds (0: none).
  int32_t QuoteCode = 0;
  // What the caption says of the last fetch ("" when it stored a quote).
  std::string QuoteNotice;
};
inline ChartQuoteStateType ChartQuoteState;
inline const app::StateReset ChartQuoteStateReset{"chart/ChartQuote", [] { app::Renew(ChartQuoteState); }, app::AtFolderChange::LetGoAll()};
inline int32_t& MergeSavedClose = ChartQuoteState.MergeSavedClose;
inline int32_t& MergeSavedHigh = ChartQuoteState.MergeSavedHigh;
inline int32_t& MergeSavedLow = ChartQuoteState.MergeSavedLow;
inline std::string& QuoteNotice = ChartQuoteState.QuoteNotice;

// The chart's page symbol of a code ("998407" for 1001, "998405" for 1002,
// the codes of the browser-only pages, else the code in decimal).
std::string ChartQuoteSymbol(int32_t code);
// A price text of a quote page in yen: commas removed, rounded half up;
// false for a text that is no price.
bool QuotePriceRead(const std::string& text, int32_t& yen);

// Fetches, checks and stores today's quote of `code` into bar 1001. A fetch
// that stores nothing leaves bar 1001, the stock's name and the change text
// as they were (for the same stock) and says why in QuoteNotice. The page's
// name becomes CurMeigaraName only for the current stock.
void KabukaJikaGet(int32_t code);
// The same for CurMeigaraCode (the callers that quote a stock of their own set it).
void KabukaJikaGet();
// The stock whose bars the bar array holds (the chart's), else CurMeigaraCode:
// the quote folded into the bars is that stock's, whatever the list position
// names meanwhile.
int32_t QuoteBarsCode();
// The merge step of the draw: undoes the last fold, fetches the quote of the
// bars' stock, and folds it into the newest weekly or monthly bar or shows it
// as a new bar.
void CurrentQuoteMerge();
// Puts the saved close, high and low back into bar 1000 when the fold is
// still in the bar array; forgets the fold either way.
void CurrentQuoteUnfold();
// Opens the portal's page of the current stock in the browser.
void QuotePageOpen();
// The chart's command: the page of the stock whose bars the chart shows.
void ChartQuotePageOpen();
