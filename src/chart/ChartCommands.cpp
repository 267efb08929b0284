#include "chart/ChartCommands.h"

#include <map>

#include "app/State.h"
#include "app/Navigator.h"
#include "chart/ChartDrawnGate.h"

namespace {
std::map<std::string, std::function<void()>>& Table() {
  static std::map<std::string, std::function<void()>> table;
  return table;
}
// Tests start with nothing registered; the program registers once at start.
const app::StateReset kChartCommandsReset{"chart/ChartCommands", [] { Table().clear(); }, app::AtFolderChange::KeepAll("the chart window's command table: registered by the window, nothing of a folder")};
}  // namespace

void ChartCommandRegister(const std::string& name, std::function<void()> command) {
  Table()[name] = std::move(command);
}

bool ChartCommandRegistered(const std::string& name) { return Table().count(name) != 0; }

bool ChartCommandRun(const std::string& name) {
  auto it = Table().find(name);
  if (it == Table().end() || !it->second) {
    ChartTell(nav::NotAvailableText);
    return false;
  }
  const auto command = it->second;  // the command may register others
  // a button of a key window is a command of the chart: for the stock it shows
  if (!ChartDrawnGatePass()) return true;
  command();
  return true;
}
