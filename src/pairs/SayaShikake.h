#pragma once
// The pair entry form's core: the current pair's legs, prices, dates, kinds
// and position number as the form shows them (ShikakeFace), and the commands
// of its tab face. The window only draws ShikakeFace and calls these; a
// command that ends with the form released sets ShikakeFace.Released.
//
// The pair edited is the pair the form was filled for (ShikakeSubject): the
// pair the spread chart drew when it was filled. Every write goes to that
// pair or is refused; slot -2 keeps the copy the form was opened on.
// Prices of a pair are kept in code order (...A the first code's leg); the
// form shows them in shown order (leg A is the second code when the swap
// bit is set).
#include <cstdint>
#include <string>

#include "app/PairsShikakeState.h"
#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/Saya_IO.h"

struct MeigaraRecordType;

namespace sayaflag {
constexpr uint8_t Swapped = 1, Fall = 2, KariFall = 4, Fixed = 0x40;
}

// --- the pair slot ---------------------------------------------------------------
// The form's pair: the slot of the pair it was filled for (ShikakeSubject),
// whatever pair is in hand now.
SayaPairRecordType& ShikakePair();
// The pair the spread chart draws recorded as the form's (its folder, list,
// row and code): the form is filled for that pair.
void ShikakeSubjectTake();
// The legs of the form's pair in shown order: codes and units from its
// record (for a new pair not saved yet, from the codes and units typed),
// trading units from the legs' stock records.
struct ShikakeLegsType {
  int32_t CodeA = 0, CodeB = 0, UnitA = 0, UnitB = 0, TaniA = 0, TaniB = 0;
};
ShikakeLegsType ShikakeLegs();
// Whether the spread series drawn is the form's pair's (its legs in shown
// order): the form reads prices and the correlation only from it.
bool ShikakeSeriesIsTheForms();
// Whether the form's commands may change its pair: the store still holds the
// form's pair at its row (SayaPairSubjectCheck), and the spread chart draws
// it (the chart's pair subject is the form's, SayaChartPairCheck) unless it
// is the new pair the form is making after its leg code was changed. The
// refusal names the pair.
platform::Status ShikakePairCheck();
// The form follows the pair in hand after the chart drew another one (the
// chart's reload): it is filled again; a new pair being made is left.
void SayaShikakeFollow();
inline bool ShikakeSwapped(const SayaPairRecordType& p) { return (p.Flags & sayaflag::Swapped) != 0; }
// The date field of a tab (0 provisional entry, 1 entry, 2 exit).
int32_t& ShikakeDateField(SayaPairRecordType& p, int32_t tab);
// The price field of a tab for the shown leg A (or B): the ...B field when
// the legs are swapped.
int32_t& ShikakePriceField(SayaPairRecordType& p, int32_t tab, bool shownA);
// The aim bit of a tab: 4 on tab 0, else 2.
uint8_t ShikakeAimBit(int32_t tab);
// True when shown leg A is the long (bought) leg on this tab.
bool ShikakeLongIsA(const SayaPairRecordType& p, int32_t tab);

// A position number (year x 1000 + n) as opposed to a date stamp: a stamp
// is a month x 100 + day below 1232 or a full date YYYYMMDD.
bool SayaIsTamaStamp(int32_t v);
bool SayaIsTamaNumber(int32_t v);

// --- leg figures ----------------------------------------------------------------------
struct SayaLegFiguresType {
  int64_t Shares = 0;      // t x u
  int64_t Value = 0;       // p x t x u div 1000 (the spread unit)
  int64_t UnitAmount = 0;  // p x t / 100 in yen (truncated)
  double Amount = 0;       // p x t x u / 1,000,000 (万円)
};
SayaLegFiguresType SayaLegFigures(int64_t price100, int64_t tani, int64_t units);
// Texts of the value, unit-amount and entry-amount boxes.
std::string SayaValueText(int64_t value);  // value / 100, thousands separators
std::string SayaUnitAmountText(int64_t yen);
std::string SayaAmountText(double man);    // one decimal + "万円"
std::string SayaPriceText(int32_t price100);

// The market text of a stock-list record ("東証" "PRIM" "貸借" ...).
std::string MeigaraShijoText(const MeigaraRecordType& rec);

// --- filling the form -------------------------------------------------------------
// The tab shown, tab 2 falling back to tab 1 while the pair has no entry.
void SayaShikakeTabSet(int32_t tab);
// Fills ShikakeFace from the current pair and the leg values (SayaShikakeDisp).
void SayaShikakeFill();
// The leg boxes' value, unit-amount and entry-amount texts again from the
// price, unit-shares and units boxes; the spread box when both values show.
void ShikakeLegRecalc(bool legA);

// The fixed-data question for a fixed pair: true to go on.
bool ShikakeFixedAsk(platform::Asker& ask);
// The refusal of a fixed pair: true (after the message) when fixed.
bool ShikakeFixedRefuse(platform::Asker& ask);

// --- leg edits ---------------------------------------------------------------------
// Code edit (a click on the code box); `ctrl`: the holding-mark toggle.
platform::Status ShikakeCodeEdit(platform::Asker& ask, bool legA, bool ctrl);
// The name box's Ctrl click: the holding mark of the shown leg's stock
// cycles none -> 保有 -> 信売 -> none (信買 becomes 信売); saved, chart redrawn.
platform::Status ShikakeNameMarkCycle(bool legA);
// Price edit (a click on the price box).
void ShikakePriceEdit(platform::Asker& ask, bool legA);
// The price label: the price negated.
platform::Status ShikakePriceNegate(bool legA);
// Unit-shares edit.
platform::Status ShikakeTaniEdit(platform::Asker& ask, bool legA);
// "復活": the boxes of the last code edit back.
void ShikakeRestore(bool legA);
// The trade-kind button of a leg.
void ShikakeKubunCycle(platform::Asker& ask, bool legA);
// "相関係数" (tab 0).
void ShikakeSoukan();

// --- the command panel ---------------------------------------------------------
// The latest trade date the picker takes: a later pick falls back to the
// newest stored day.
int32_t ShikakeDateClamp(int32_t picked);
platform::Status ShikakeDateChange(platform::Asker& ask, int32_t picked);
void ShikakeHonjitu();
platform::Status ShikakeKabukaSairoku(platform::Asker& ask);
platform::Status ShikakeKaijo(platform::Asker& ask);
platform::Status ShikakeKotei();
// On a failed save the list, the current pair and the stock records in
// memory stay as they were.
platform::Status ShikakeKousinSave(platform::Asker& ask);
// What 更新保存 checks before it asks or writes anything: the codes and the
// units typed, the form's pair still at its row, room for a new pair.
platform::Status ShikakeKousinSaveCheck();
platform::Status ShikakeTaihi();
// The slot of the pair whose entry and exit the stash (SayaTaihiPair) holds,
// in the list in hand when that is the stash's own list: a pair of the
// stashed pair's code, the one of its number and position number first,
// then the entry form's pair; 0 when no slot holds that code, or when another
// list is in hand.
int32_t ShikakeTaihiOwner();
// The stash put back into its own pair (the entry form's 退避復活, and the
// spread chart's step to another pair): its Flags (with the fixed mark when
// `fixed`), entry and exit; the stash cleared. While another list is in hand
// the pair is written back in its own list's file, the list in hand left as
// it was; when that fails the stash stays held. Nothing while nothing is
// stashed.
platform::Status ShikakeTaihiRestore(bool fixed);
// The quote page address of "Code検索" ("" with the reason in `why`).
std::string ShikakeCodeKensakuUrl(std::string& why);
void ShikakeCodeKensaku(platform::Asker& ask);
// "発注Ａ" / "発注Ｂ": the lines of the kind added and saved in one step.
platform::Status ShikakeOrder(platform::Asker& ask, bool legA);
// "他リスト保存" into `target` (the file the dialog chose). `tell` gets the
// lines the spread chart shows.
platform::Status ShikakeOtherListSave(platform::Asker& ask, const std::string& target, std::string& told);

// --- keys and the number panel -------------------------------------------------
// Minus: a date stamp set on a pair without a number, or cleared; a number
// is never touched.
platform::Status ShikakeMinusKey();
// D: the number box cleared, or a month x 100 + day stamp of today.
void ShikakeDKey();
// The number button ("解除" / "日付" / "復活").
void ShikakeNbrButton(platform::Asker& ask);
// The year box and the number box of the number panel clicked: the answer
// shown, the pair's number from both boxes. A number beyond the book's
// 65535 is refused.
void ShikakeYearEdit(platform::Asker& ask);
void ShikakeNbrEdit(platform::Asker& ask);
// The exit: the new-pair state left. What was typed into the pair stays in
// the list in memory (the pair's typing, see SayaPairTyped).
void ShikakeExit();
// 中止 (Esc, "Esc中止"): the exit, and what was typed into the form's pair
// undone in memory (the pair as its list file holds it).
void ShikakeStop();
// A change of data folder. Whether the form holds what is not written: a new
// pair with both codes, its pair in memory unlike its row in the list file,
// or the typing of any pair left in the list in memory (every one judged
// against its list file).
bool ShikakeUnsaved();
// Whether ShikakeFolderSave can save everything it would, writing nothing.
platform::Status ShikakeFolderSaveCheck();
// The form's pair (or the new pair) saved as 更新保存 saves it, and every
// pair's typing saved into its own list file, in one save; the change is the
// go-ahead to add a new pair to the list, so nothing is asked.
platform::Status ShikakeFolderSave();
// The form opened on the current pair: the working copy in slot -2, the
// entry tab (the provisional tab for a pair with only a provisional entry).
void SayaShikakeOpenPrepare();
