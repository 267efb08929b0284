#pragma once
// The spread chart's menu bar, built from the menu table of the core
// (pairs/SayaMenu.h): submenus, items with their captions, shortcuts shown
// beside them, hidden items; a click runs the item through the chart's
// command table.
#include <functional>
#include <map>
#include <string>

class QAction;
class QMenuBar;
class QWidget;

// Fills `bar` and records every item by component name.
void SayaChartMenuBuild(QMenuBar* bar, std::map<std::string, QAction*>& items);
// Installs what the menu's commands need of the chart window (the captions
// of its items, found by `item`; null: no window) and the window's Asker. The
// entry form installs its own part (RegisterSayaShikakeWindows).
void SayaChartMenuLinkInstall(std::function<QAction*(const std::string& name)> item);
