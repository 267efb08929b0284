#pragma once
// What the results window and the results import keep for the life of the
// program: the window's base date and the import's resume point and folders.
#include <cstdint>
#include <string>

#include "app/State.h"

struct ResultsStateType {
  uint16_t GyosekiKijunDate = 0;  // results window's base date; 0 = unset (F2/F3 clear it)
  std::string ShikihoTextFile;    // the handbook text in hand
  std::string ShikihoStartCode;   // code text the next batch starts at ("" = "1301")
  std::string ShikihoDoneFolder;  // where read texts are moved
};
inline ResultsStateType ResultsState;
inline const app::StateReset ResultsStateReset{"results", [] { app::Renew(ResultsState); }};
inline uint16_t& GyosekiKijunDate = ResultsState.GyosekiKijunDate;
inline std::string& ShikihoTextFile = ResultsState.ShikihoTextFile;
inline std::string& ShikihoStartCode = ResultsState.ShikihoStartCode;
inline std::string& ShikihoDoneFolder = ResultsState.ShikihoDoneFolder;
