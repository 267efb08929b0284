#pragma once
// Chart commands by name. Menu items and the key windows' buttons call the
// commands of other chart parts (display switches, the dispatcher's own
// commands, pair-list commands) through this table; each part registers its
// commands when the program starts. A command that is not registered yet
// says so on the chart instead of doing nothing silently.
#include <functional>
#include <string>

#include "chart/ChartStatusText.h"

void ChartCommandRegister(const std::string& name, std::function<void()> command);
bool ChartCommandRegistered(const std::string& name);
// Runs the command; false when it is not registered.
bool ChartCommandRun(const std::string& name);
