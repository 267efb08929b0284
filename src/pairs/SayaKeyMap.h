#pragma once
// The spread chart's key map: three pages of key tops (plain, Shift, Ctrl)
// with a button beside each key that has a command. A button runs the chart's
// command by name, the chart's own key (the key table's row), or one of the
// actions below where the button differs from its key. The window
// (pairs/ui/SayaKBRForm) draws the pages and passes the presses here.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Kinds.h"
#include "app/State.h"
#include "platform/Asker.h"

enum class SayaKBRPage : uint8_t { Normal = 0, Shift = 1, Cntrl = 2 };

struct SayaKBRButton {
  const char* name;
  SayaKBRPage page;
  const char* caption;  // "" none (the arrow buttons take theirs from the bar kind)
  const char* keyTop;   // the key top the button stands under
  // When the button releases the window: 0 never, 1 before its command, 2 after.
  uint8_t closes;
  std::function<void()> run;  // empty: the button does nothing
};

// Every command button of the three pages.
const std::vector<SayaKBRButton>& SayaKBRButtons();
const SayaKBRButton* SayaKBRButtonFind(const std::string& name);

// The page buttons: name, page it stands on, caption, page it shows.
struct SayaKBRPageButton {
  const char* name;
  SayaKBRPage page;
  const char* caption;
  SayaKBRPage shows;
};
const std::vector<SayaKBRPageButton>& SayaKBRPageButtons();

// Captions of the left and right arrow buttons (both pages) for a bar kind:
// the kinds the chart's two bar-kind commands switch to.
std::pair<const char*, const char*> SayaKBRAshiCaptions(AshiType kind);

// What the key map needs of its window and of the chart window.
struct SayaKBRLinkType {
  std::function<bool()> Exists;
  std::function<void()> Create;
  std::function<void()> Show;
  std::function<void()> Release;           // after the event in hand
  std::function<void(SayaKBRPage)> PageShow;  // exactly that page visible
  // Moves the screen pointer to a point of the chart's client area.
  std::function<void(int32_t x, int32_t y)> ChartCursorMove;
};
struct SayaKBRStateType {
  SayaKBRLinkType SayaKBRLink;
  SayaKBRPage Page = SayaKBRPage::Normal;
  // Runs the chart's key (virtual key, modifier bits 1 Shift, 2 Alt, 4 Ctrl);
  // empty: the chart's key handler.
  std::function<void(int key, uint8_t shift)> ChartKey;
};
inline SayaKBRStateType SayaKBRState;
inline const app::StateReset SayaKBRStateReset{"pairs/SayaKeyMap", [] { app::Renew(SayaKBRState); }, app::AtFolderChange::KeepAll("the spread key map's links and page: nothing of a folder")};
inline SayaKBRLinkType& SayaKBRLink = SayaKBRState.SayaKBRLink;

// Opens the window (made when absent) on its plain page.
void SayaKBROpen();
void SayaKBRRelease();
SayaKBRPage SayaKBRPageShown();
void SayaKBRPageSet(SayaKBRPage page);
// A key pressed on the window (code only).
void SayaKBRKeyDown(int key);
// A button pressed: its action with the window released before or after it
// as the button says. False when there is no such button.
bool SayaKBRButtonPress(const std::string& name);

// ---- the actions of the buttons that differ from their keys ---------------------------------

// Chart cursor one bar left (-1) or right (+1).
void SayaKBRCursorStep(int32_t direction);
// View moved by months (+6, +12, -6, -12); the view stays within the rows.
void SayaKBRPeriodStep(int32_t months);
// "右縮小" (-1) and "右拡大" (+1): bars per screen by 50 from the first bar.
void SayaKBRRightBarCount(int32_t step);
// "ストキャス": stochastics bits 0x0B -> 3 -> 9 -> 8 -> 0x0B.
void SayaKBRStcasStep();
// "目隠機能": blind simulation mode on (asked) or off (told).
void SayaKBRBlindToggle(platform::Asker& asker);
// "Ａ/B反転": asks when the pair's data are fixed, then reverses and saves.
void SayaKBRReverse(platform::Asker& asker);

// Binds the navigator keys and the commands of the key map.
void RegisterSayaKeyMapCommands();
