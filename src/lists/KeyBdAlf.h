#pragma once
// The on-screen key map: the chart's letter and punctuation keys as buttons on
// three pages (plain, Shift, Ctrl). A button runs the command of its key. The
// commands that other chart parts own are called by name (ChartCommands.h);
// the list, mark and key-window commands are called directly.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Canvas.h"

enum class KeyMapPage : uint8_t { Normal, Shift, Ctrl };

struct KeyMapButton {
  KeyMapPage page;
  std::string name;     // component name
  std::string caption;  // "" for a button without a caption
  std::string key;      // the key it stands for, as the label above it reads
  std::function<void()> action;  // empty: a label only
};
const std::vector<KeyMapButton>& KeyMapButtons();

// Captions and pressed states the buttons take when the window is shown.
struct KeyMapLook {
  std::map<std::string, std::string> captions;
  std::map<std::string, bool> pressed;
};
KeyMapLook KeyMapLookNow();

// "期間拡大" and "期間縮小": the visible bar count one step longer or shorter.
void SyukuSyoClick();
void KakuDaiClick();
// The free-line colour one step along its cycle; a sample line and the time
// on the chart. Returns the new colour (the buttons take it as font colour).
platform::Color NiniLineColorStep();
// The keyboard help page ("" when the help host is not configured).
std::string KeyMapHelpUrl();
// The EUC-JP percent-encoding of a UTF-8 text (page titles of the help site).
std::string EucPercentEncode(const std::string& utf8);
