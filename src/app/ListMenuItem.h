#pragma once
// One item of the chart's list menus, as the lists hand it to the chart window
// (nav::ListMenuItems): its parent menu (a top menu or a submenu, by
// component name), component name, caption and command (empty: the item
// does nothing). Items with `submenu` set are submenus that hold other
// items. The items' keys are in the chart's menu-key table.
#include <functional>
#include <string>

struct ListMenuItem {
  std::string parent;
  std::string name;
  std::string caption;
  bool visible = true;
  bool submenu = false;
  std::function<void()> command;
};
