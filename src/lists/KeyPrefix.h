#pragma once
// The chart's one-key prefix modes: L arms list-membership mode, F
// list-building mode; the next list key toggles the current stock's
// membership of its list or builds the list, and clears the mode. The
// dispatcher asks KeyPrefixKey first for every key: when it answers true the
// key has been dealt with; false means the key's own command runs (the prefix
// does not apply to it in this state, or, for Delete, after the cancel).
#include <cstdint>
#include <string>

#include "app/ListState.h"  // KeyPrefixMode, ShiftHeld, CtrlHeld

// The list a list key stands for.
struct ListKey {
  char kind = 0;   // 'G' group or user list n (0..10), 'H' held, 'J' held in the past,
                   // 'M' formerly held, 'Y' benefit month n (1..12); 0 none
  int32_t n = 0;
  bool operator==(const ListKey&) const = default;
};
ListKey ListKeyOf(int vk);

enum class PrefixStep : uint8_t {
  NotPrefix,   // the key's own command runs
  Nothing,     // nothing happens; the mode stays armed
  ArmL,        // mode "L" with its prompt
  ArmF,        // mode "F" with its prompt
  ListWindow,  // L again in mode L: the stock list window, the key map released
  Cancel,      // Delete in mode L (the dispatcher goes on with the rest of Delete)
  Toggle,      // membership, holding mark or benefit month of the current stock
  Build,       // the list of the key
  BuildHeld,   // the held stocks, with the current list saved to Temp.Dat first (F, H)
  TeiiScreen,  // Shift+L in mode L: the low-priced stock screen
};
struct PrefixDecision {
  PrefixStep step = PrefixStep::NotPrefix;
  ListKey key;
  bool operator==(const PrefixDecision&) const = default;
};

// The chart's state that comes before the prefix for some keys.
struct KeyContext {
  bool pair = false;              // a pair context (IsSayaKind)
  bool fromSpreadChart = false;   // SayaChartOrigin = 1
  bool legChart = false;          // a leg chart (IsSayaLegKind)
  bool drawing = false;           // free-line drawing (a colour key)
};
KeyContext KeyContextNow();

// What the key does under the prefix mode (no state changes).
PrefixDecision KeyPrefixDecide(int vk, uint8_t shift, const std::string& mode, const KeyContext& ctx);
// Carries the decision out; true when the key has been dealt with.
bool KeyPrefixRun(const PrefixDecision& d);
// Both for the current mode and context.
bool KeyPrefixKey(int vk, uint8_t shift);
