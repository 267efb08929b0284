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
#include "book/TamaViewBase.h"
#include "platform/Status.h"

// ---- layout ------------------------------------------------------------------------
// Cursor := 0, not ready, 33 columns, every title and width for the display.
void TamaGridHeaderSet(int& row);
// The period boxes from the book's first and last trade dates.
void TamaKessanComboSet();
// The day box of a month: its trading days; text = the day of `day` (0: the
// month's last trading day).
void TamaDayBoxFill(int year, int month, int day);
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

// ---- views ---------------------------------------------------------------------------
// The valuation list after `row`; records each open position as its stock's
// plan 1 (only records that change are written, in one transaction).
platform::Status TamaNearaiShow(int32_t row);
// The monthly (TamaDispMode 4) or yearly (8) closing.
platform::Status TamaKessanShow();
// Rebuilds the grid for the current display from the book in memory, which
// the window then shows (TamaViewState.Shown is filled for it); the purge of
// empty entries saves that book, and the account totals of a view of the
// whole plain ledger go into the settings of that book's account.
platform::Status TamaGridDispCore();
// The account whose book is in memory (the account in hand while none is
// loaded), and the label that names it with its file: what the book window
// shows, whatever the account in hand says.
int32_t TamaShownAccount();
std::string TamaBookLabel();
