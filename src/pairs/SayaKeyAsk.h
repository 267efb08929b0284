#pragma once
// The asker of the spread chart's key in hand (the window's, or the one the
// caller gave), a failure told through it, and the status text the commands
// write on the chart. The key table (SayaChartKey.h) sets the key in hand;
// the command families below it ask and tell here.
#include <cstdint>
#include <functional>
#include <string>

#include "app/State.h"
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
inline const app::StateReset SayaKeyStateReset{"pairs/SayaChartKey", [] { app::Renew(SayaKeyState); }, app::AtFolderChange::KeepAll("the spread chart window's links and the asker of the key in hand: nothing of a folder")};
inline SayaKeyLinkType& SayaKeyLink = SayaKeyState.SayaKeyLink;

// The asker the commands of the key in hand put their questions to: the
// caller's, else the window's, else one that answers No and tells nothing.
platform::Asker& SayaAsk();

// A failure told through SayaAsk; true when the status is a success.
bool SayaTell(const platform::Status& status);

// Writes a status text on the spread chart's canvas (the window's when open).
void SayaKeyStatus(int32_t x, int32_t y, const std::string& text, platform::Color colour);
void SayaKeyStatus(int32_t x, int32_t y, const std::string& text);
