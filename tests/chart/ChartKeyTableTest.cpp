// The chart's key tables: one command per key and state, the plain row for
// the states a key has no row of, and one menu item per shortcut.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart/ChartKeyTable.h"
#include "platform/VirtualKeys.h"

namespace {

using platform::ssAlt;
using platform::ssCtrl;
using platform::ssShift;

TEST(ChartKeyTable, NoKeyIsBoundTwice) {
  for (const auto& [key, shift] : ChartKeys().Duplicates())
    ADD_FAILURE() << "key " << key << " is bound twice in class " << static_cast<int>(shift);
  // Every row is a command with a name, or a declared "nothing".
  for (const ChartKeyRow& r : ChartKeys().Rows())
    EXPECT_EQ(r.name.empty(), !r.run) << "key " << r.key << " class " << static_cast<int>(r.shift);
}

// "Shift+Ctrl+F8" and "Ctrl+Shift+F8" are the same key.
std::string KeyOf(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string p; std::getline(in, p, '+');) parts.push_back(p);
  std::sort(parts.begin(), parts.end() - 1);
  std::string k;
  for (const auto& p : parts) k += p + "+";
  return k;
}

TEST(ChartKeyTable, EachMenuKeyRunsOneItem) {
  std::map<std::string, std::string> itemOfKey;
  std::set<std::string> items;
  for (const ChartMenuKey& k : ChartMenuKeys()) {
    auto [at, fresh] = itemOfKey.emplace(KeyOf(k.key), k.item);
    EXPECT_TRUE(fresh) << k.key << " runs both " << at->second << " and " << k.item;
    EXPECT_TRUE(items.insert(k.item).second) << k.item << " has two keys";
  }
  // Ctrl+F10 clears the order marks; the order display keeps its menu item only.
  EXPECT_EQ(ChartMenuKeyOf("HatyuKaijo"), "Ctrl+F10");
  EXPECT_EQ(ChartMenuKeyOf("OrderHyouji"), "");
}

// A table of another chart, dispatched the same way.
TEST(ChartKeyTable, PlainRowTakesTheStatesWithoutARow) {
  std::vector<std::string> ran;
  auto cmd = [&ran](const char* name) {
    return [&ran, name](int key, uint8_t shift) {
      ran.push_back(std::string(name) + " " + std::to_string(key) + " " + std::to_string(shift));
      return platform::Status();
    };
  };
  const ChartKeyTable table({
      {'A', KeyShift::None, "plain", cmd("plain")},
      {'A', KeyShift::Shift, "shift", cmd("shift")},
      {'A', KeyShift::Alt, "", {}},  // Alt+A does nothing
      {'B', KeyShift::Ctrl, "ctrl", cmd("ctrl")},
      {'C', KeyShift::None, "fails", [](int, uint8_t) { return platform::Status::Error("保存できません。"); }},
  });
  struct Case {
    int key;
    uint8_t shift;
    const char* ran;  // "" nothing
  } cases[] = {
      {'A', 0, "plain 65 0"},
      {'A', ssShift, "shift 65 1"},
      {'A', ssCtrl, "plain 65 4"},                 // no Ctrl row: the plain one
      {'A', ssCtrl | ssAlt, "plain 65 6"},         // none of the classes: plain
      {'A', ssShift | platform::ssLeft, "plain 65 9"},  // a mouse button held: plain
      {'A', ssAlt, ""},
      {'B', 0, ""},  // no plain row: nothing
      {'B', ssCtrl, "ctrl 66 4"},
      {'Z', 0, ""},
  };
  for (const Case& c : cases) {
    ran.clear();
    EXPECT_TRUE(ChartKeyDispatch(table, c.key, c.shift).Ok());
    EXPECT_EQ(ran.empty() ? std::string() : ran.front(), c.ran) << c.key << " " << int(c.shift);
  }
  const platform::Status failed = ChartKeyDispatch(table, 'C', ssShift);
  EXPECT_FALSE(failed.Ok());
  EXPECT_EQ(failed.Message(), "保存できません。");
  EXPECT_EQ(table.Duplicates().size(), 0u);
  const ChartKeyTable twice({{'A', KeyShift::None, "a", cmd("a")}, {'A', KeyShift::None, "b", cmd("b")}});
  ASSERT_EQ(twice.Duplicates().size(), 1u);
  EXPECT_EQ(twice.Duplicates().front(), std::make_pair(int('A'), KeyShift::None));
}

}  // namespace
