#pragma once
// The pair book (鞘玉帳): the legs of each spread trade shown together, pair
// by pair, in TamaGrid. Each entry is written as its ledger row and then gets
// the pair columns of its role (role label, units, theoretical price and
// spread, amounts, profit, expenses, rates); an open position gets a row that
// closes it at the valuation price (値洗) with its expected expenses. The
// book is shown in three sections (pairs closed before the period, closed
// pairs, open pairs at their valuation), each with a total row, and a closing
// block with the pair-trading principal and what is free to reinvest.
//
// The pair book computes no ledger totals: the account totals of the
// settings stay those of the plain book.
#include <cstdint>

#include "app/State.h"
#include "book/TamaState.h"
#include "platform/Status.h"

// Totals of one section of the pair book, as its total row shows them.
struct SayaSectionTotalsType {
  int64_t Funds = 0, Profit = 0, Keihi = 0, JitsuRieki = 0, Days = 0;
  int64_t Tesuryo = 0, Shohizei = 0, KanriKinri = 0, Taxes = 0;
};

// What the last build of the pair book found (for the window and tests).
struct SayaPairBookResultType {
  SayaSectionTotalsType Carried, Closed, Open, Grand;
  int64_t Principal = 0;       // 鞘取元金
  int64_t HeldCashStock = 0;   // cash stock held at cost at the valuation day
  double KinriNenritsu = 0;    // the book's average margin interest rate, percent
  int32_t ValuationDate = 0;   // the valuation day of the open section
};
inline SayaPairBookResultType SayaPairBookResult;
inline const app::StateReset SayaPairBookResultReset{"book/TamaPair", [] { app::Renew(SayaPairBookResult); }, app::AtFolderChange::LetGoAll()};

// Pair book columns: the titles and widths of the pair view over the layout
// TamaGridHeaderSet made.
void TamaPairHeaderSet();

// The average annual interest rate, percent, of the book's margin closings
// (kinds 5, 9, 11, 33 with a first settlement link); 0 when there is none.
double SayaKinriNenritsuGet();

// The pair book built into TamaGrid after the header row: the book is put in
// pair order first. The row cursor ends on the last row written.
platform::Status TamaPairBookShow(int& row);

// The pair-book view of TamaGridDisp: a closing view's period (the other
// views take the period the plain view set), the sections and the grid's
// size. Fails for a closing period that is not a date.
platform::Status TamaPairViewBuild(int& row);

// The book window's switch between the stock book and the pair book: a
// closing or report view goes back to the date order first; the pair book
// shows the carry-over list and the pair lines, the stock book in date order
// none of the lists.
void TamaSayaTamaSwitch();
