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

#include "app/State.h"
#include "chart/ChartKeyTable.h"
#include "platform/Asker.h"
#include "platform/Canvas.h"
#include "platform/Status.h"

// What the window gives the keys: the shortcut of its menu (true when a menu
// item took the key), and the asker its questions go to.
struct SayaKeyLinkType {
  std::function<bool(int key, uint8_t shift)> MenuShortcut;
  platform::Asker* Ask = nullptr;
  // Moves the screen cursor to a point of the chart's client area (a test or
  // a platform without cursor warping keeps it as the last point only).
  std::function<void(int32_t x, int32_t y)> CursorMove;
};
struct SayaKeyStateType {
  SayaKeyLinkType SayaKeyLink;
  // The asker of the key in hand (the window's, or the one the caller gave).
  platform::Asker* AskInHand = nullptr;
};
inline SayaKeyStateType SayaKeyState;
inline const app::StateReset SayaKeyStateReset{"pairs/SayaChartKey", [] { app::Renew(SayaKeyState); }};
inline SayaKeyLinkType& SayaKeyLink = SayaKeyState.SayaKeyLink;

// The asker the commands of the key in hand put their questions to: the
// caller's, else the window's, else one that answers No and tells nothing.
platform::Asker& SayaAsk();

// A failure told through SayaAsk; true when the status is a success.
bool SayaTell(const platform::Status& status);

// The spread chart's key table.
const ChartKeyTable& SayaChartKeys();
// True when the key in that modifier class is a shortcut of the chart's menu
// (Ins, Del, Ctrl+M, Ctrl+N, Ctrl+T, Ctrl+F, Ctrl+H, Ctrl+K, Ctrl+Z, F1..F12).
bool SayaMenuKey(int key, uint8_t shift);
// The key as a shortcut text ("Ctrl+M", "Shift+F1", "Ins", "Del").
std::string SayaKeyText(int key, uint8_t shift);

// A key pressed on the spread chart: the menu's shortcut, else the table's
// row; questions go to `ask`. A failure a row reports is told once.
void SayaChartKeyDown(int key, uint8_t shift, platform::Asker& ask);

// Writes a status text on the spread chart's canvas (the window's when open).
void SayaKeyStatus(int32_t x, int32_t y, const std::string& text, platform::Color colour);
void SayaKeyStatus(int32_t x, int32_t y, const std::string& text);

// A view whose first bar would lie before row 1 moves right to start there
// (its last bar at most the loaded rows, plus the live row in quote mode).
void SayaViewWithinRows();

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
