#pragma once
// The chart's list menus (the "List" menu and the list and mark items of the
// F-key menus), built from the list commands' table into the chart window.
class TDremaltForm;

void ChartListMenusBuild(TDremaltForm& form);
