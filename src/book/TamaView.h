#pragma once
// The position book's views as the book window shows them: the column layout
// of every display, the period boxes, the ledger with its summary rows, the
// carry-over lines of a period, the open-position valuation list and the
// monthly and yearly closings. Everything is built into TamaGrid (the text
// grid); the window only draws it and the state below.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/State.h"
#include "book/TamaState.h"
#include "platform/Status.h"

struct TamaViewStateType {
  // display switches
  uint8_t TamaViewFlags = 9;       // 1 carry-over list, 2 lines before the period, 8 pair view lines
  uint8_t TamaShiteibiKessan = 0;  // 1: the closing ends on the chosen day
  uint8_t TamaGridReady = 0;       // 1 once a view is completely built
  uint8_t TamaKoteiPending = 0;    // the entry window duplicated an entry: mark all fixed at the next step back
  int32_t TamaPrevKoza = 0;        // account to go back to after an import opened another one
  uint8_t NearaiJikaChecked = 1;   // "値洗時価": today's quote values the open positions
  uint8_t RiekiHikiateChecked = 0;  // profit-provision entries (money code 702) in the closings
  // the period
  int32_t TamaKessanYear = 0, TamaKessanMonth = 0, TamaKessanDay = 0;
  int32_t TamaKishuDate = 0;   // start
  int32_t TamaKimatuDate = 0;  // end (the valuation day)
  int32_t TamaLastEntryDate = 0;
  // the period boxes: texts and drop-down items
  std::string YearText, MonthText, DayText, KishuMonthText, KishuDayText;
  std::vector<std::string> YearItems, MonthItems, DayItems;
  // texts of the window's labels
  std::string KozaEditText;  // the book's name
  std::string LabelTamaDir;  // "(玉口座：" slot path " )"
  std::string LabelGatuji;   // closing title
  // grid bookkeeping
  int32_t TamaFirstRow = 0, TamaLastSumRow = 0, TamaShowRows = 0, TamaNearaiStartRow = 0;
  int32_t TamaGridRowKeep = 0, TamaSectionUsed = 0;
  int32_t TamaGridClickRow = 0, TamaFocusKey = 0, TamaTopRowSave = 0;
  int32_t TamaTopRow = 1;          // the grid's top row a view asks for
  int32_t TamaGridHeightRows = 0;  // rows the grid shows
  int32_t TamaGridWidth = 0, TamaClientWidth = 0;
  uint8_t TamaGridWidthFitted = 0;
  int32_t TamaPrevSayaNo = 0;
  uint8_t TamaSayaGapPending = 0;
  // totals of the summary rows and the valuation list (64 bits: market values
  // in hundredths of yen pass 32 bits at about 21 million yen)
  int64_t TamaRiekiKimatu = 0, TamaKeihiKei = 0;
  int64_t TamaJikaSogaku = 0, TamaJikaSoneki = 0, TamaMikesaiSonekiKei = 0;
  int64_t TamaNearaiSonekiAll = 0;  // unrealised profit of the whole valuation list
  // account totals of the last view that computed the whole plain ledger
  bool KouzaTotalsDue = false;
  int64_t KouzaGenkinNew = 0, KouzaMMFNew = 0, KouzaSonekiNew = 0;
  // messages the last build has for the user (the window shows them)
  std::vector<std::string> Messages;
  // today's quote of a stock in yen; false when none could be had. Unset: the
  // chart's quote service.
  std::function<bool(int32_t code, int32_t& close)> QuoteFetch;
};
inline TamaViewStateType TamaViewState;
inline const app::StateReset TamaViewStateReset{"book/TamaView", [] { app::Renew(TamaViewState); }};

inline uint8_t& TamaViewFlags = TamaViewState.TamaViewFlags;
inline uint8_t& TamaShiteibiKessan = TamaViewState.TamaShiteibiKessan;
inline uint8_t& TamaGridReady = TamaViewState.TamaGridReady;
inline uint8_t& TamaKoteiPending = TamaViewState.TamaKoteiPending;
inline int32_t& TamaPrevKoza = TamaViewState.TamaPrevKoza;
inline int32_t& TamaKessanYear = TamaViewState.TamaKessanYear;
inline int32_t& TamaKessanMonth = TamaViewState.TamaKessanMonth;
inline int32_t& TamaKessanDay = TamaViewState.TamaKessanDay;
inline int32_t& TamaKishuDate = TamaViewState.TamaKishuDate;
inline int32_t& TamaKimatuDate = TamaViewState.TamaKimatuDate;
inline int32_t& TamaLastEntryDate = TamaViewState.TamaLastEntryDate;
inline int32_t& TamaFirstRow = TamaViewState.TamaFirstRow;
inline int32_t& TamaLastSumRow = TamaViewState.TamaLastSumRow;
inline int32_t& TamaShowRows = TamaViewState.TamaShowRows;
inline int32_t& TamaNearaiStartRow = TamaViewState.TamaNearaiStartRow;
inline int32_t& TamaGridRowKeep = TamaViewState.TamaGridRowKeep;
inline int32_t& TamaSectionUsed = TamaViewState.TamaSectionUsed;
inline int32_t& TamaGridClickRow = TamaViewState.TamaGridClickRow;
inline int32_t& TamaFocusKey = TamaViewState.TamaFocusKey;
inline int32_t& TamaTopRowSave = TamaViewState.TamaTopRowSave;
inline int64_t& TamaRiekiKimatu = TamaViewState.TamaRiekiKimatu;
inline int64_t& TamaKeihiKei = TamaViewState.TamaKeihiKei;
inline int64_t& TamaJikaSogaku = TamaViewState.TamaJikaSogaku;
inline int64_t& TamaJikaSoneki = TamaViewState.TamaJikaSoneki;
inline int64_t& TamaMikesaiSonekiKei = TamaViewState.TamaMikesaiSonekiKei;

// ---- layout ------------------------------------------------------------------------
// Cursor := 0, not ready, 33 columns, every title and width for the display.
void TamaGridHeaderSet(int& row);
// The period boxes from the book's first and last trade dates.
void TamaKessanComboSet();
// The day box of a month: its trading days; text = the day of `day` (0: the
// month's last trading day).
void TamaDayBoxFill(int year, int month, int day);
// Fits the grid's width to its columns and the window to the grid.
void TamaGridWidthFit();
// The first grid row whose column 29 holds the id, else 0; its line number.
int32_t TamaGridRowOfPstn(int32_t id);
int32_t TamaGridLineOfPstn(int32_t id);

// ---- rows ----------------------------------------------------------------------------
// The summary row on `row` ("期首残高", "当月累計", "当期累計": cumulative;
// "当月合計", "当期合計" and "": flow) and the stock-funds row below it.
void TamaPeriodSummaryRow(int& row, const std::string& label);
// Carry-over line of an opening entry dated before TamaKishuDate, through its
// settlement links (kinds 0, 1, 3, 128, 132) or delivery links (kind 33).
void TamaCarryOverKesaiCheck(int32_t line, int& row);
void TamaCarryOverRefCheck(int32_t line, int& row);
void TamaCarryOverLine(int32_t line, int level, int& row);
// Open shares of an entry at the valuation day D (TamaKimatuDate) through its
// settlement or delivery links; 0 when none are open.
int64_t TamaOpenSharesAt(const int32_t (&ids)[4], const int32_t (&vols)[4], int64_t shares, int32_t d);

// ---- views ---------------------------------------------------------------------------
// The valuation list after `row`; records each open position as its stock's
// plan 1 (only records that change are written, in one transaction).
platform::Status TamaNearaiShow(int32_t row);
// The monthly (TamaDispMode 4) or yearly (8) closing.
platform::Status TamaKessanShow();
// Rebuilds the grid for the current display; writes the account totals into
// the settings after a view of the whole plain ledger and saves them.
platform::Status TamaGridDispCore();
