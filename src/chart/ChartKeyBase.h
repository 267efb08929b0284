#pragma once
// What the chart's key commands share below the key table: the keyboard's
// state, the modifier classes the table tells apart and the short wait after
// some keys.
#include <cstdint>
#include <functional>
#include <string>

#include "app/State.h"

struct ChartKeyStateType {
  uint8_t PlanPanelFlagsSaved = 0;  // plan switches parked by PageUp and Apps
  std::string ChartModeText;        // the last mode text of the U key
  uint8_t SimDispFlagsSaved = 0;    // what-if bits parked while free lines are drawn
  uint8_t FreeLineDeleteRequest = 0;  // Del while drawing: the next double click clears the lines
  uint8_t SayaChartResumed = 0;     // the chart gave the screen back to the spread chart
  uint8_t SayaEscHandled = 0;       // ... by Esc: the spread chart ignores that Esc's release
  uint8_t ChartLongRun = 0;         // a long chart run is going: Esc and Pause only stop it
  // The window stands still for a moment after some keys (Ctrl); tests replace the wait.
  std::function<void(int ms)> KeyWait;
};
inline ChartKeyStateType ChartKeyState;
inline const app::StateReset ChartKeyStateReset{
    "chart/ChartKey", [] { app::Renew(ChartKeyState); },
    app::AtFolderChange::LetGoAllBut("the key wait the window or a test installs, a link", [] {
      auto wait = std::move(ChartKeyState.KeyWait);
      app::Renew(ChartKeyState);
      ChartKeyState.KeyWait = std::move(wait);
    })};
inline uint8_t& PlanPanelFlagsSaved = ChartKeyState.PlanPanelFlagsSaved;
inline std::string& ChartModeText = ChartKeyState.ChartModeText;
inline uint8_t& SimDispFlagsSaved = ChartKeyState.SimDispFlagsSaved;
inline uint8_t& FreeLineDeleteRequest = ChartKeyState.FreeLineDeleteRequest;
inline uint8_t& SayaChartResumed = ChartKeyState.SayaChartResumed;
inline uint8_t& SayaEscHandled = ChartKeyState.SayaEscHandled;
inline uint8_t& ChartLongRun = ChartKeyState.ChartLongRun;

// The modifier classes the key table tells apart. A state with any other
// combination (Ctrl+Alt, a mouse button held) is Other and takes the plain
// branch of every key.
enum class KeyShift : uint8_t { None, Shift, Alt, Ctrl, ShiftCtrl, Other };
KeyShift KeyShiftOf(uint8_t shift);

// Blocks the window for ms milliseconds (keys pressed meanwhile wait).
void ChartKeyWait(int ms);
