#pragma once
// Process state of the bookkeeping entry window, with one reset.
#include <cstdint>

#include "app/State.h"

struct KityoStateType {
  // Trade date of the last stored entry, or of a new entry left with Esc:
  // the next new entry's trade date (0 none yet).
  int32_t KityoLastDate = 0;
  // 1 while the matching panel is shown.
  uint8_t KityoAitaiShow = 0;
  // List mode of the matching grid: 2 the entry has links, else 4.
  uint8_t TamaAitaiMode = 0;
  // The id of the entry the book's grid brings into view after a store.
  int32_t TamaFocusKey = 0;
  // The book grid's row of the entry shown (0: found again by its id).
  int32_t TamaGridClickRow = 0;
};
inline KityoStateType KityoState;
inline const app::StateReset KityoStateReset{"book/Kityo", [] { app::Renew(KityoState); }};
inline int32_t& KityoLastDate = KityoState.KityoLastDate;
inline uint8_t& KityoAitaiShow = KityoState.KityoAitaiShow;
