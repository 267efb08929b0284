#pragma once
// The digit keys of the chart and the two key windows. With the number-key
// window closed, digits type a stock code (four digits open that stock; 1000
// asks for a code or a company name); with it open, each digit (alone or with
// Shift) narrows the current list after a question. K cycles the key windows:
// the key map, the number-key window, none.
#include <cstdint>
#include <functional>
#include <string>

#include "app/State.h"

// Bounds of the last closed key window, shared by both for the run (0: default).
struct KeyRefWindowPosType {
  int32_t Top = 0, Left = 0, Height = 0, Width = 0;
};

// The two key windows as the core sees them (installed by their UI).
struct KeyRefWindowLinkType {
  std::function<bool()> NumeroExists, AlfabtExists;
  std::function<void()> NumeroOpen, NumeroRelease, AlfabtOpen, AlfabtRelease;
};

struct KeyBdStateType {
  int32_t CodeInputBuffer = 0;  // the digits typed so far, 0 when empty
  KeyRefWindowPosType KeyRefWindowPos;
  KeyRefWindowLinkType KeyRefWindowLink;
};
inline KeyBdStateType KeyBdState;
inline const app::StateReset KeyBdStateReset{"lists/KeyBdNb", [] { app::Renew(KeyBdState); }, app::AtFolderChange::KeepAll("the key windows' links, place and the digits being typed: nothing of a folder")};
inline int32_t& CodeInputBuffer = KeyBdState.CodeInputBuffer;
inline KeyRefWindowPosType& KeyRefWindowPos = KeyBdState.KeyRefWindowPos;
inline KeyRefWindowLinkType& KeyRefWindowLink = KeyBdState.KeyRefWindowLink;

// key: the virtual-key code (numeric-pad digits are taken as digits), shift:
// the shift-state byte, code: the current stock code.
void NumberKeyCommand(int key, uint8_t shift, int32_t code);
void MeigaraCodeInput(int32_t code);
// Bisection over the current list (sorted by code): the position, or 9999.
int32_t MeigaraCodeSearch(int32_t code);

void KeyRefWindowToggle();

// A key the key windows do not use themselves: to the chart's key dispatcher.
void KeyWindowKey(int& key, uint8_t shift);
bool KeyRefNumeroOpen();
void KeyRefAlfabtRelease();

// Creation bounds of the key windows on a screen of the given width.
struct KeyWindowBounds {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
KeyWindowBounds KeyRefNumeroBounds(int32_t screenWidth);
KeyWindowBounds KeyRefAlfabtBounds(int32_t screenWidth);
// Bounds stored when the key map closes; the number-key window stores only its place.
void KeyRefWindowStore(int32_t left, int32_t top, int32_t width, int32_t height);
void KeyRefWindowStorePlace(int32_t left, int32_t top);
