#pragma once
// Chart commands by name. Menu items and the key windows' buttons call the
// commands of other chart parts (display switches, the dispatcher's own
// commands, pair-list commands) through this table; each part registers its
// commands when the program starts. A command that is not registered yet
// says so on the chart instead of doing nothing silently.
#include <functional>
#include <string>

#include "frame/Navigator.h"

// What a chart command tells the user (a window not there yet): a line on the chart.
nav::Tell ChartTell();

void ChartCommandRegister(const std::string& name, std::function<void()> command);
bool ChartCommandRegistered(const std::string& name);
// Runs the command; false when it is not registered.
bool ChartCommandRun(const std::string& name);
