#pragma once
// What the results window and the results import keep for the life of the
// program: the window's base date and the import's resume point and folders.
#include <cstdint>
#include <string>

#include "app/State.h"

struct ResultsStateType {
  uint16_t GyosekiKijunDate = 0;  // results window's base date; 0 = unset (F2/F3 clear it)
  std::string KihoTextFile;       // the handbook text in hand
  std::string KihoStartCodeText;  // code text the next batch starts at ("" = "1301")
  std::string KihoDoneFolder;     // where read texts are moved
  std::string Broker2PagePath;    // the second broker's page picked last (F6)
};
inline ResultsStateType ResultsState;
inline const app::StateReset ResultsStateReset{"results", [] { app::Renew(ResultsState); }, app::AtFolderChange::LetGoAll()};
inline uint16_t& GyosekiKijunDate = ResultsState.GyosekiKijunDate;
inline std::string& KihoTextFile = ResultsState.KihoTextFile;
inline std::string& KihoStartCodeText = ResultsState.KihoStartCodeText;
inline std::string& KihoDoneFolder = ResultsState.KihoDoneFolder;
inline std::string& Broker2PagePath = ResultsState.Broker2PagePath;
