#pragma once
// The spread chart's menu bar, built from the menu table of the core
// (pairs/SayaMenu.h): submenus, items with their captions, shortcuts shown
// beside them, hidden items; a click runs the item through the chart's
// command table.
#include <map>
#include <string>

class QAction;
class QMenuBar;
class QWidget;

// Fills `bar` and records every item by component name.
void SayaChartMenuBuild(QMenuBar* bar, std::map<std::string, QAction*>& items);
// Installs what the menu's commands need of the windows (captions of the
// items, the entry form's bounds) and the window's Asker.
void SayaChartMenuLinkInstall();
