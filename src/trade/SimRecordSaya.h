#pragma once
// The results book following the spread chart: primed for the current pair
// (codes, names, units, trading units, path; the run started afresh) and
// given one trade row each time the chart closes a provisional trade by
// clicking. The grid and its recomputation are the book's (trade/SimRecord.h).
#include <cstdint>
#include <functional>
#include <string>

#include "app/State.h"
#include "platform/Status.h"
#include "store/Saya_IO.h"

// The book's window as the spread chart reaches it (empty: no window).
struct SayaSimWindowLinkType {
  // Created when absent (top 30, 72 % of the screen's width), primed for the
  // current pair, shown.
  std::function<void()> Open;
  // The chart stepped to another pair: a window in spread mode primed for it.
  std::function<void()> Follow;
  // The window shows the book as it stands (nothing when there is none).
  std::function<void()> Show;
};

struct SayaSimLinkStateType {
  SayaSimWindowLinkType SayaSimWindowLink;
  // The pair's legs in first-code order, whatever its swap bit.
  std::string SayaSimLegNameA, SayaSimLegNameB;
  int32_t SayaSimUnitA = 1, SayaSimUnitB = 1;  // units; the compounding rule lowers them
  int32_t SayaSimTaniA = 0, SayaSimTaniB = 0;  // trading units
  int32_t SayaSimSharesA = 0, SayaSimSharesB = 0;  // the shares of the last row written
  // The pair code the book was primed for (0: none); its rows and path are that pair's.
  int32_t SayaSimPairCode = 0;
  // What the window writes beside its fields: "資金量指定" or "積算複利/株数可変".
  std::string SayaSimModeText;
};
inline SayaSimLinkStateType SayaSimLinkState;
inline const app::StateReset SayaSimLinkStateReset{"trade/SimRecordSaya", [] { app::Renew(SayaSimLinkState); }, app::AtFolderChange::LetGoAllBut(
    "the simulation window's link",
    [] {
      auto window = std::move(SayaSimLinkState.SayaSimWindowLink);
      app::Renew(SayaSimLinkState);
      SayaSimLinkState.SayaSimWindowLink = std::move(window);
    })};
inline SayaSimWindowLinkType& SayaSimWindowLink = SayaSimLinkState.SayaSimWindowLink;

// Primes the book for pair `index` of the open pair list: spread layout when
// the book is in another mode, the pair's results path, the leg fields, the
// capital field from the first capital of the last run, and the trade rows
// emptied (a row of another pair is never left to be saved
// under this pair's file). The book is linked to the spread chart. Filled
// through SimBookFill: refused, the book as it was, when its typing cannot
// be saved into its own file first.
platform::Status SayaSimRecordPrime(int32_t index);

// The results path of pair `index` shown by a book in spread mode (the
// chart's reload while the book follows it); nothing in another mode. A book
// primed for another pair is primed afresh for this one (its rows never go
// under this pair's path); the link to the chart stays as it was. A move
// to another pair or file goes through SimBookFill: refused, the book as it
// was, when its typing cannot be saved into its own file first.
platform::Status SayaSimPathFollow(int32_t index);

// Writes the row of the pair's closed trade: its provisional trade when it
// has a provisional entry, else its entry and exit; `exitDate` is the exit
// the chart's exit block shows (0: nothing). Share counts by the capital rule
// in force, prices signed by the aim, first code in the A columns; then the
// book is recomputed and the pending mark cleared. A row the capital cannot
// pay for is refused with a notice "…の資金が足りません" for the window. The
// pair's SimDate is cleared on the first row of a run.
void SayaNearaiKiroku(SayaPairRecordType& pair, int32_t exitDate);
