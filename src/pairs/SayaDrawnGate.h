#pragma once
// The one check every command of the spread chart window passes before it
// runs: a key, a menu item, a key-map button, a click or a button-up on the
// chart. Other windows share the list in hand and its current row with the
// chart (the pair list window, the launcher, the screenings, the entry form)
// and may load another list, sort or thin it or make another row current
// while the chart still shows its pair. A command of the chart means the
// pair on the screen, so it runs only when the current row is the row drawn
// in the list drawn (SayaDrawnPairCheck); otherwise it is refused with the
// reason and the user shows the pair again (the reload key, ↑/↓, a code).
//
// The commands that choose what the chart shows (another pair, another list,
// the pair drawn again), close the chart, stop a run or only show help are
// not refused: they act on whatever is current by design and draw it. Nor is
// the memo, which takes the legs drawn themselves.
// Commands a command runs inside its own run are not checked again, nor are
// the chart's commands another window runs by name (the list window's
// detections work on the whole list in hand).
#include <functional>
#include <string_view>

#include "platform/Status.h"

// True when the command (a command, key row, menu handler or key-map button
// name) chooses what is shown, closes, helps or opens the memo drawn.
bool SayaCommandUnchecked(std::string_view name);

// The check alone: Ok when `name` chooses what is shown, when it runs inside
// another command of the chart, when no pair is current, or when the pair
// current is the pair drawn.
platform::Status SayaDrawnGate(std::string_view name);

// Runs `run` as the chart window's command `name` after the check; a refusal
// is returned and nothing runs. Commands `run` starts are not checked again.
platform::Status SayaChartDispatch(std::string_view name, const std::function<platform::Status()>& run);
