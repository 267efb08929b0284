#pragma once
// The pair entry form's keys: a table of rows, each a key, the shift state
// and face it answers in, a name and its command. The form sees every key
// first; a key without a row goes on to the control that has the focus.
//
// A row that changes or posts the pair runs only while the form's pair is the
// pair in hand and the one the chart draws (ShikakePairCheck); otherwise it is
// refused with the reason and writes nothing. Rows that choose what is shown
// (another pair, another bar kind, a code typed) or only change the view run
// at once: the chart's reload makes the form follow the pair it draws.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"

// What the window does for its keys: its faces and its release.
struct ShikakeKeyHooks {
  std::function<void()> TabDisp;    // the tab face laid out and filled (SayaShikakeTabDisp)
  std::function<void()> TeisuDisp;  // the spread constants face (SayaTeisuDisp)
  std::function<void()> OnScreen;   // the form moved back onto the screen when it left it
};

// Where a key is pressed: the shift state (Shift, Ctrl and Alt bits of
// platform::ss*), the face shown (0 the tab face, 1 the constants face) and
// the tab (0, 1, 2).
struct ShikakeKeyAt {
  uint8_t Shift = 0;
  int32_t Face = 0;
  int32_t Tab = 0;
};

struct ShikakeKeyRow {
  int Key;                                  // virtual key
  std::function<bool(const ShikakeKeyAt&)> When;  // null: any state
  std::string Name;
  bool ChangesPair;  // runs only on the form's own pair
  // null: the key is taken and nothing happens
  std::function<platform::Status(int key, platform::Asker& ask, const ShikakeKeyHooks& form)> Run;
};

// The rows in the order they are looked up (the first that answers wins).
const std::vector<ShikakeKeyRow>& ShikakeKeyRows();
// The row of a key pressed there; null when no row answers it.
const ShikakeKeyRow* ShikakeKeyFind(int key, const ShikakeKeyAt& at);

// The steps of the form's B and O keys alone, from the byte before, with the
// status text of the step.
struct ShikakeKeyStep {
  uint8_t next = 0;
  const char* text = "";
};
// Shift+B: the band periods (bits 4 short, 8 long) none -> short -> short and
// long -> long -> short, a σ line (0x10) put on first when none shows.
ShikakeKeyStep ShikakeBollingerKikanStep(uint8_t bollingerFlags);
// B: the σ lines (0x10 1σ, 0x20 2σ) none -> 1σ -> 1σ and 2σ -> 2σ -> none.
ShikakeKeyStep ShikakeBollingerSigmaStep(uint8_t bollingerFlags);
// O: the chart layout bits 1, 2, 4 of DispFlags 0 -> 1 -> 3 -> 7 -> 1; other
// combinations stay.
uint8_t ShikakeLayoutStep(uint8_t dispFlags);
