#pragma once
// The chart's list menus (the "List" menu and the list and mark items of the
// F-key menus), built from the list commands' table into the chart window.
#include <functional>
#include <string>

class QAction;
class QMenuBar;
class QWidget;

// What the menus need of the chart window: the window (it holds the actions
// of hidden items), its menu bar, its items by component name (nullptr when
// there is none) and the registration of an item added here.
struct ChartMenuHost {
  QWidget& window;
  QMenuBar* bar = nullptr;
  std::function<QAction*(const std::string& name)> item;
  std::function<void(const std::string& name, QAction* action)> registerItem;
};

void ChartListMenusBuild(const ChartMenuHost& host);
// The shortcuts of the chart menu's items, from the chart's menu-key table
// (ChartKeyTable.h): a visible item takes its key itself, a hidden one keeps
// it through an action of the window.
void ChartMenuKeysApply(const ChartMenuHost& host);
