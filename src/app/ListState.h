#pragma once
// What the stock lists hand the chart and the chart hands back: the list
// makers' titles and modes, and the key prefix mode with the held Shift and
// Ctrl. The lists own the values; the chart reads and sets them here, without
// reaching into the list code.
#include <cstdint>
#include <string>

#include "app/State.h"

struct ListMakeStateType {
  std::string ListSubTitle;      // second part of the title; narrowing appends to it
  std::string TempDatPath;       // "Temp.Dat" written for the running command ("" when none)
  uint8_t SantenChargeKind = 0;  // 1, 2, 4 or 8: the three-point list shown last
  uint8_t QvzSignalKind = 0;     // the QVZ signal bit QvzSignalListFilter keeps
  uint8_t TrendListMode = 0;     // 1 rising list, 2 falling list
};
inline ListMakeStateType ListMakeState;
inline const app::StateReset ListMakeStateReset{"lists/ListMake", [] { app::Renew(ListMakeState); }, app::AtFolderChange::LetGoAll()};
inline std::string& ListSubTitle = ListMakeState.ListSubTitle;
inline std::string& TempDatPath = ListMakeState.TempDatPath;
inline uint8_t& SantenChargeKind = ListMakeState.SantenChargeKind;
inline uint8_t& QvzSignalKind = ListMakeState.QvzSignalKind;
inline uint8_t& TrendListMode = ListMakeState.TrendListMode;

// The one-key prefix mode of the chart's list keys (lists/KeyPrefix.h).
struct KeyPrefixStateType {
  std::string KeyPrefixMode;      // "" none, "L" list-membership mode, "F" list-building mode
  uint8_t ShiftHeld = 0, CtrlHeld = 0;  // 1 while Shift / Ctrl is down (the key map's page buttons set them too)
};
inline KeyPrefixStateType KeyPrefixState;
inline const app::StateReset KeyPrefixStateReset{"lists/KeyPrefix", [] { app::Renew(KeyPrefixState); }, app::AtFolderChange::KeepAll("the prefix key and the Shift and Ctrl the keys hold: nothing of a folder")};
inline std::string& KeyPrefixMode = KeyPrefixState.KeyPrefixMode;
inline uint8_t& ShiftHeld = KeyPrefixState.ShiftHeld;
inline uint8_t& CtrlHeld = KeyPrefixState.CtrlHeld;

// The list maker window's run state (lists/ListMaker.h): the panel or screen
// started last.
struct ListMakerStateType {
  std::string ListMakeMode;       // "有効法", "基礎計算", ... ; "" after the window closes
};
inline ListMakerStateType ListMakerState;
inline const app::StateReset ListMakerStateReset{"lists/ListMaker", [] { app::Renew(ListMakerState); }, app::AtFolderChange::LetGoAll()};
inline std::string& ListMakeMode = ListMakerState.ListMakeMode;
