#pragma once
// Process state of the bookkeeping entry window, with one reset.
#include <cstdint>
#include <functional>

#include "app/State.h"
#include "book/TamaState.h"
#include "platform/Status.h"

// The matched-lines totals of the entry shown, kept for the link check.
struct AitaiTotalsType {
  int64_t ShikakeVol = 0, ShikakeVolkAbu = 0, ShikakeHandleFeeTT = 0, ShikakeSyohiTax = 0, ShikakeAdmFee = 0,
          ShikakeKinri = 0, ShikakeTaxTTL = 0;
  int64_t KesaiVolTTL = 0, KesaiVolkAbuTTL = 0, KesaiHandleFeeTTL = 0, KesaiSyohiTaxTTL = 0, KesaiKanriHiTTL = 0,
          KesaiKinriTTL = 0, KesaiTaxTTL = 0;
  int64_t TansakuHandleFeeTTL = 0, TansakuSyohiTaxTTL = 0, TansakuKanriHiTTL = 0, TansakuKinriTTL = 0,
          TansakuTaxTTL = 0;
};

struct KityoStateType {
  // Trade date of the last stored entry, or of a new entry left with Esc:
  // the next new entry's trade date (0 none yet).
  int32_t KityoLastDate = 0;
  // 1 while the matching panel is shown.
  uint8_t KityoAitaiShow = 0;
  // List mode of the matching grid: 2 the entry has links, else 4.
  uint8_t TamaAitaiMode = 0;
  // The totals of the last matched-lines display.
  AitaiTotalsType AitaiTotals;
  // The book window's width while its zoom button has narrowed it.
  int32_t TamaFormFullWidth = 0;
};
inline KityoStateType KityoState;
inline const app::StateReset KityoStateReset{"book/Kityo", [] { app::Renew(KityoState); }, app::AtFolderChange::LetGoAll()};
inline int32_t& KityoLastDate = KityoState.KityoLastDate;
inline uint8_t& KityoAitaiShow = KityoState.KityoAitaiShow;
inline AitaiTotalsType& AitaiTotals = KityoState.AitaiTotals;

// --- handing the entry window another entry ------------------------------------------
// (the kinds of hand-over and the window's link are in book/TamaState.h)
//
// Asked before the caller touches the working copy or the book in memory:
// when the entry window is open and holds typing not stored for another
// entry than the one handed (or the book is to be read again or changed),
// it stores that typing into the entry it was typed for first, as its Enter
// does; a store that cannot be made fails, saying why, and the caller then
// hands nothing and changes nothing.
inline platform::Result<KityoHandAct> KityoHandOver(const KityoHandTarget& target) {
  if (!TamaState.KityoLink.HandOver) return KityoHandAct::Go;
  return TamaState.KityoLink.HandOver(target);
}
// Told after the book in memory was read again or changed under the entry
// window: it takes its entry again from the book.
inline void KityoBookChanged() {
  if (TamaState.KityoLink.BookChanged) TamaState.KityoLink.BookChanged();
}
