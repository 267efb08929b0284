#pragma once
// The chart's keys as tables. A key table gives, for a key and a modifier
// class, the command that runs (by name); the dispatcher looks the press up
// and runs it. The stock chart has its table here; another chart (the
// spread chart) can dispatch its own table the same way.
//
// The plain row of a key (KeyShift::None) is taken for every state the key
// has no row of its own for, and for any state that is none of the five
// classes (Ctrl+Alt, a mouse button held). A row without a command does
// nothing in its state. A key without rows does nothing.
//
// The menu keys of the chart window are a second table: each shortcut names
// the one menu item it runs. A key that is a menu shortcut reaches the menu
// before the keyboard table (Qt hands shortcuts to the menu first).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chart/ChartKeyBase.h"  // KeyShift
#include "platform/Status.h"

// What a key runs; it gets the key and the shift-state byte as pressed.
using ChartKeyFn = std::function<platform::Status(int key, uint8_t shift)>;

struct ChartKeyRow {
  int key = 0;                      // virtual-key code
  KeyShift shift = KeyShift::None;  // None: the plain row
  std::string name;                 // the command, by name
  ChartKeyFn run;                   // empty: nothing in this state
};

class ChartKeyTable {
 public:
  explicit ChartKeyTable(std::vector<ChartKeyRow> rows);
  // The row that a press of key in the shift state takes (nullptr: none).
  const ChartKeyRow* Find(int key, uint8_t shift) const;
  const std::vector<ChartKeyRow>& Rows() const { return rows_; }
  // Keys bound twice in the same class (key, class), for the table's test.
  std::vector<std::pair<int, KeyShift>> Duplicates() const;

 private:
  std::vector<ChartKeyRow> rows_;
  std::map<std::pair<int, KeyShift>, size_t> index_;
};

// Runs the command that the table gives the press (nothing for none).
platform::Status ChartKeyDispatch(const ChartKeyTable& table, int key, uint8_t shift);

// The stock chart's keyboard.
const ChartKeyTable& ChartKeys();

// ---- menu keys ----------------------------------------------------------------------------
// A shortcut of the chart window's menu: the item (component name) and its
// key as text ("Ctrl+F10").
struct ChartMenuKey {
  const char* item;
  const char* key;
};
const std::vector<ChartMenuKey>& ChartMenuKeys();
// The shortcut of a menu item ("" when it has none).
std::string ChartMenuKeyOf(const std::string& item);
