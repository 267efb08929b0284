#pragma once
// The chart's list menus as a table the chart window builds them from: the
// top menus, then every item (parent, name, caption, command) in menu order.
// The commands are the list commands (lists/ListMenu.h), the marks
// (lists/MeigaraMark.h) and the chart's own.
#include <string>
#include <utility>
#include <vector>

#include "app/ListMenuItem.h"

// The top menus the table's items go into: component name and caption, in menu order.
const std::vector<std::pair<std::string, std::string>>& ListTopMenus();
const std::vector<ListMenuItem>& ListMenuItems();
// Captions that follow the settings: the group and user-list items take their
// names (item, caption); the chart window asks for them when it builds its menus.
std::vector<std::pair<std::string, std::string>> ListMenuGroupCaptions();
