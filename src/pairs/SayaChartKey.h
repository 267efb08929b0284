#pragma once
// The spread chart's keyboard: one table from a key and its modifier class
// to what runs (chart/ChartKeyTable.h's rules: Shift, Ctrl, Shift+Ctrl and Alt
// tested for exact equality, every other state takes the plain row). The keys
// that are shortcuts of the chart's menu go to the menu first and never reach
// the table. Most rows run a command of the chart's command table by name, so
// the key map window's buttons and the menus run the same thing; a key bound
// to a command that is not in the table yet says so.
#include <cstdint>
#include <functional>
#include <string>

#include "chart/ChartKeyTable.h"
#include "pairs/SayaKeyAsk.h"
#include "platform/Asker.h"

// The spread chart's key table.
const ChartKeyTable& SayaChartKeys();
// True when the key in that modifier class is a shortcut of the chart's menu
// (Ins, Del, Ctrl+M, Ctrl+N, Ctrl+T, Ctrl+F, Ctrl+H, Ctrl+K, Ctrl+Z, F1..F12).
bool SayaMenuKey(int key, uint8_t shift);

// A key pressed on the spread chart: the menu's shortcut, else the table's
// row; questions go to `ask`. A failure a row reports is told once.
void SayaChartKeyDown(int key, uint8_t shift, platform::Asker& ask);
// A key pressed on the window: questions to the window's asker.
void SayaChartKeyDown(int key, uint8_t shift);

// ---- the steps of the table that are no command of their own --------------------------------
// Bar count by 50 (plain "＜" up, plain "＞" down) and by class (Ctrl).
void SayaBarCountStep(bool up);
void SayaBarCountClassStep(bool up);
// The class ladder alone: the next count of a daily (week false) or weekly chart.
int32_t SayaBarCountClassNext(int32_t count, bool week, bool up);
// "ほ": the current pair's position number from a date, by the modifier class.
void SayaTamaNoStamp(uint8_t shift, platform::Asker& ask);
// Shift+Up / Shift+Down: the neighbouring pair list of the ring.
void SayaListRingStep(bool down, platform::Asker& ask);
// The ring's neighbour of a list path (a path off the ring: 鞘保有).
std::string SayaListRingNext(const std::string& path, bool down);
// Plain I: the live-quote switch.
void SayaJikaToggle();
// "￥": the blind simulation mode on or off.
void SayaBlindToggle(platform::Asker& ask);
// Registers the key commands by name in the chart's command table.
void RegisterSayaKeyCommands();
