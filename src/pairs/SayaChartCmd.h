#pragma once
// The spread chart window's commands in the core: opening a pair list into
// the chart, the reload, stepping pairs (with the correlation pass), bar
// kinds, reversing a pair, the split switch, registering the pair or the
// whole list into another list, the sorts and the close. The window
// (pairs/ui/SayaChartForm) calls these and the other areas reach them through
// the navigator keys that RegisterSayaChartNavigatorKeys binds.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Status.h"

void SayaListOpen(uint8_t report);
void SayaChartListOpen();
void SayaChartReload();
void SayaChartClose();
void SayaNextDisp();
void SayaPrevDisp();
void SayaAshiLeftSet();
void SayaAshiRightSet();
void SayaABHanten(int32_t n);
void SayaBunkatsuToggle();
void SayaListAdd(const std::string& target);
// Appends the current pair to the target list and saves it; what went wrong is
// returned, not shown (the target being the open list is an error too).
platform::Status SayaListAddTo(const std::string& target);
// Appends the open list's pairs to the target list, leaving out the pairs it
// already holds (same position number, the same codes in either order), and
// writes the target whole in one transaction.
platform::Status SayaListAllTouroku(const std::string& target);
void SayaCodeSortClick();
void SortSayaDateClick();
void SayaChartPosSave();
// Esc released on the window.
void SayaChartKeyUp(int key);
// A view whose first bar would lie before row 1 moves right to start there
// (its last bar at most the loaded rows, plus the live row in quote mode).
void SayaViewWithinRows();
// The memo window on the current pair's memo.
void SayaMemoOpen();

// The window's commands by name (menu items and keys call them).
struct SayaChartCommand {
  const char* name;
  std::function<void()> run;
};
const std::vector<SayaChartCommand>& SayaChartCommands();
// Adds a family of commands to the table (each family registers its own at
// start); a name already in the table is replaced.
void SayaChartCommandsAdd(const std::vector<SayaChartCommand>& more);
// Runs a command by name; false when there is none.
bool SayaChartCommandDo(const std::string& name);
// What a menu item shows when its command or window is not registered.
inline constexpr const char* SayaNotYet = "この機能はまだ使えません。";

// Binds the navigator keys of the spread chart's own commands (at start the
// command families register first: RegisterSayaChartCommands, SayaChartRegister.h).
void RegisterSayaChartNavigatorKeys();
