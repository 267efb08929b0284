#pragma once
// The list position: the entry of the current list the windows show
// (CurMeigaraIndex), and the one a window returning to the chart puts back
// (ReturnMeigaraIndex). It chooses what a window shows, never where a write
// goes, so the stores never see it: their sources are built with
// VELMORA_STORE_UNIT (CMakeLists.txt), under which app/AppState.h leaves
// these names out and poisons them, and this header does not compile.
// Everything else has it through app/AppState.h.
#ifdef VELMORA_STORE_UNIT
#error "a store finds its records through the subject handed to it, not through the list position"
#endif
#include <cstdint>

#include "app/State.h"

struct ListPositionStateType {
  int32_t CurMeigaraIndex = 9999;  // index in the current list; 9999: none
  int32_t ReturnMeigaraIndex = 0;  // list index a window returning to the chart restores
};

inline ListPositionStateType ListPositionState;
// A position in the list of the folder left means nothing in the next one (the
// change of folder sets the current stock anew).
inline const app::StateReset ListPositionReset{"app/ListPosition", [] { app::Renew(ListPositionState); },
                                               app::AtFolderChange::LetGoAll()};

inline int32_t& CurMeigaraIndex = ListPositionState.CurMeigaraIndex;
inline int32_t& ReturnMeigaraIndex = ListPositionState.ReturnMeigaraIndex;
