#pragma once
// Links between book entries (settlement links KesaiNo/KesaiVol, delivery
// links Ref/RefVol) as the entry window makes them: the four slot routines
// that keep each list compact, the candidates of the matching grid, the
// link toggles of a click, the release of every link of the entry shown,
// the link check text, and the matched lines with the realised profit of
// the entry shown.
//
// W is the entry window's working copy (slot TamaRecCount + 2). A toggle
// writes W and its partner at once; the partner's change is in the book in
// memory, saved or dropped with the whole book.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "book/KityoState.h"
#include "book/TamaState.h"
#include "platform/TextGrid.h"

// --- slot routines (i = 1..4, k = array slot) ------------------------------------
// Removes settlement link i of entry k: later links and counts move down.
void TamaKesaiNoDel(int i, int32_t k);
void TamaRefDel(int i, int32_t k);
// Clears settlement links i..4 of entry k with their counts (5: nothing).
void TamaKesaiNoClear(int i, int32_t k);
void TamaRefClear(int i, int32_t k);

// Shares of r left for settlement slot i (1..4): Kabusu minus the counts of
// the slots before it. The same over the delivery counts.
int32_t TamaKesaiLeft(const TamaRecordType& r, int i);
int32_t TamaRefLeft(const TamaRecordType& r, int i);

// --- the matching grid -------------------------------------------------------------
// Whether entry c is a candidate of w (same code, kinds and dates as the
// matching table asks).
bool AitaiIsCandidate(const TamaRecordType& w, const TamaRecordType& c);

struct AitaiGridType {
  TextGrid Grid{16, 2};
  std::vector<int32_t> RowSlot;  // row -> the candidate's array slot (row 0 unused)
  uint8_t Mode = 0;              // the list mode after the build
  std::string Caption;           // the mode button's caption ("" unchanged)
};
// Builds the 16-column grid of W's candidates in list mode `mode` (2 linked,
// 4 unlinked, 0 all); an empty list switches 2 <-> 4 once. `sayaNo`: the pair
// number column shown; `detail`: the id columns 13 to 15 shown.
AitaiGridType AitaiGridBuild(uint8_t mode, bool sayaNo, bool detail);

// --- link toggles ---------------------------------------------------------------------
// The share question: gets the proposal, gives the user's raw answer (a
// cancelled prompt gives the proposal back).
using AitaiAskFn = std::function<std::string(int32_t proposal)>;

enum class AitaiAct { None, Linked, Unlinked, Refused };
struct AitaiOutcome {
  AitaiAct Act = AitaiAct::None;
  std::string Message;  // for Refused: what to tell the user
};
// The answer to a share question checked against the shares free on both
// sides: a number from 1 to `most`; else the refusal's text.
AitaiOutcome AitaiVolCheck(const std::string& raw, int32_t most, int32_t& v);

AitaiOutcome AitaiKesaiLink(int32_t a, int32_t b, const AitaiAskFn& ask);
AitaiOutcome AitaiRefLink(int32_t a, int32_t b, const AitaiAskFn& ask);
AitaiOutcome AitaiKesaiRefLink(int32_t a, int32_t b, const AitaiAskFn& ask);
// A click on the candidate in slot c: the toggle W's and c's kinds call for.
AitaiOutcome AitaiClick(int32_t c, const AitaiAskFn& ask);

// Every link of W and every link to W removed (the other entries keep their
// remaining links in order). False when W has none.
bool AitaiKaijo();

// The link check message (W's links and the last matched-lines totals).
std::string AitaiCheckText();

// --- matched lines and realised profit ------------------------------------------

struct AitaiRowType {
  std::string Line, Date, Kubun, Kabuka, KabuSu, AitaiKabuSu, Fee, SyohiTax, KanriHi, Kinri, Tax;
};
struct AitaiPanelType {
  bool Shown = false;
  std::vector<AitaiRowType> Rows;  // 1..4 rows shown
  bool TotalsShown = false;
  std::string TotalLabel, TTLAitaiKabuSu, TTLFee, TTLSyohiTax, TTLKanriHi, TTLKinri, TTLTax;
};
struct AitaiDetailType {
  AitaiPanelType Shikake, Kesai;
  // the result fields, as shown
  std::string ShikinIdou, Profit, PureProfit, Fee, SyohiTax, SettleFee, SettleSyohiTax, Adm, Kinri, JotoTax,
      TorihikiTax;
  bool ShinyoLabel = false;   // the cash-movement label reads 信用持株
  bool Ended = false;         // a link of count 0 was dropped: no results
  bool Results = false;       // the result fields were computed
  std::string Mismatch;       // the message of a share mismatch ("" none)
  // the figures behind the fields
  int64_t ShikinIdouValue = 0, ProfitValue = 0, PureProfitValue = 0;
};
// Computes the matched lines of W (the totals into AitaiTotals) and brings
// W's links in line with its partners' links through the slot routines; the
// partners are never written.
AitaiDetailType AitaiDetailDisp();
