#pragma once
// Process state of the bookkeeping entry window, with one reset.
#include <cstdint>
#include <functional>

#include "app/State.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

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
// What a caller is about to do under the entry window: hand it an entry of
// the book in memory (by its key), hand it a new entry (the book window's
// 新規), or anything else that puts another entry into its working copy or
// reads the book in memory again or changes it (a posting, a step to the
// next entry, another account, an import).
enum class KityoHandKind : uint8_t { Entry, NewEntry, Book };
struct KityoHandTarget {
  KityoHandKind Kind = KityoHandKind::Book;
  store::LineKey Entry;  // Entry: the entry to be shown
};
// Go: the window holds nothing not stored (or has just stored it): the
// caller goes on. Keep: the caller hands the window the entry it shows, with
// typing not stored: the working copy is left as it is.
enum class KityoHandAct : uint8_t { Go, Keep };

// The entry window as the book's core sees it (installed by the window's
// registration; empty while no window is registered).
struct KityoLinkType {
  std::function<platform::Result<KityoHandAct>(const KityoHandTarget&)> HandOver;
  std::function<void()> BookChanged;
};
inline KityoLinkType KityoLink;
inline const app::StateReset KityoLinkReset{"book/KityoLink", [] { app::Renew(KityoLink); },
                                            app::AtFolderChange::KeepAll("the entry window's link: nothing of a folder")};

// Asked before the caller touches the working copy or the book in memory:
// when the entry window is open and holds typing not stored for another
// entry than the one handed (or the book is to be read again or changed),
// it stores that typing into the entry it was typed for first, as its Enter
// does; a store that cannot be made fails, saying why, and the caller then
// hands nothing and changes nothing.
inline platform::Result<KityoHandAct> KityoHandOver(const KityoHandTarget& target) {
  if (!KityoLink.HandOver) return KityoHandAct::Go;
  return KityoLink.HandOver(target);
}
// Told after the book in memory was read again or changed under the entry
// window: it takes its entry again from the book.
inline void KityoBookChanged() {
  if (KityoLink.BookChanged) KityoLink.BookChanged();
}
