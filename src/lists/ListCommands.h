#pragma once
// What the lists offer the other areas through the navigator: the list makers
// the chart's keys and cycles run, the prefix and digit keys, the mark cycle,
// the key windows' toggles and the chart's list menus. Called once at start
// (RegisterListsWindows) and by tests that run the chart on the list code.
void RegisterListsCommands();
