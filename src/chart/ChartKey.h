#pragma once
// The chart's keyboard. Every key pressed on the chart window and on the two
// key windows ends in ChartKeyCommand: the key, the modifier keys, the prefix
// mode and the chart's context (stock or pair leg, what-if mode, free-line
// drawing) choose the command.
#include <cstdint>
#include <functional>

#include "app/ListState.h"  // the prefix mode and the held Shift / Ctrl
#include "chart/ChartKeyBase.h"
#include "platform/Status.h"

// key: the virtual-key code; shift: the shift-state byte (1 Shift, 2 Alt, 4 Ctrl, mouse bits).
// The key runs the command of the chart's key table (ChartKeyTable.h).
void ChartKeyCommand(int& key, uint8_t shift);
// Whether a command runs when the chart's drawn stock cannot be put back
// (ChartDrawnGate): refused, or run anyway (leaving the chart writes nothing).
enum class ChartGate : uint8_t { Refuses, Leaving };
// Runs one command of the chart (a key, a menu item, a click): the drawn
// stock is put back first when another window moved the list position or the
// shared bars, else the command is refused; the status texts of the command
// before are forgotten, and a failure the command reports (or one raised
// below it) is told to the user, once, in a message box.
void ChartCommandDo(const std::function<platform::Status()>& command, ChartGate gate = ChartGate::Refuses);
// The release of a key on the chart window (Shift and Ctrl clear their flags).
void ChartKeyUp(int key);
// The chart's commands registered by name for the key windows and the menus
// of other parts (the program's start calls it).
void RegisterChartCommands();
