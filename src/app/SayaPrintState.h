#pragma once
// Process state of the spread chart print and the spread print window: the
// page's narrow mode and table rows, and the output and registration names
// the window keeps between openings.
#include <cstdint>
#include <string>

#include "app/State.h"

struct SayaPrintStateType {
  uint8_t SayaPrintNarrow = 0;        // 1: the spread page's chart narrowed to 95 %
  int32_t SpreadPrintRowHeight = 70;  // row step of the position table
  int32_t SpreadPrintTableY = 0;      // y of the table's last row
  std::string SpreadOutputName;       // output file path (list output) or print title
  std::string SpreadOutputDateText;   // YYYYMMDD last put into the output name
  std::string SpreadOutputListPrev;   // pair-list name last put into the output name
  std::string SpreadRegistKind;       // "Trial", "仮仕掛", "注目" or empty
};
inline SayaPrintStateType SayaPrintState;
inline const app::StateReset SayaPrintStateReset{"print/saya", [] { app::Renew(SayaPrintState); }, app::AtFolderChange::LetGoAll()};

inline uint8_t& SayaPrintNarrow = SayaPrintState.SayaPrintNarrow;
inline int32_t& SpreadPrintRowHeight = SayaPrintState.SpreadPrintRowHeight;
inline int32_t& SpreadPrintTableY = SayaPrintState.SpreadPrintTableY;
inline std::string& SpreadOutputName = SayaPrintState.SpreadOutputName;
inline std::string& SpreadOutputDateText = SayaPrintState.SpreadOutputDateText;
inline std::string& SpreadOutputListPrev = SayaPrintState.SpreadOutputListPrev;
inline std::string& SpreadRegistKind = SayaPrintState.SpreadRegistKind;
