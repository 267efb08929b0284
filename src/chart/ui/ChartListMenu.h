#pragma once
// The chart's list menus (the "List" menu and the list and mark items of the
// F-key menus), built from the list commands' table into the chart window.
class TDremaltForm;

void ChartListMenusBuild(TDremaltForm& form);
// The shortcuts of the chart menu's items, from the chart's menu-key table
// (ChartKeyTable.h): a visible item takes its key itself, a hidden one keeps
// it through an action of the window.
void ChartMenuKeysApply(TDremaltForm& form);
