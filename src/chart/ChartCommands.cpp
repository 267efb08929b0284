#include "chart/ChartCommands.h"

#include <map>

#include "app/State.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "store/TeisuIO.h"

namespace {
std::map<std::string, std::function<void()>>& Table() {
  static std::map<std::string, std::function<void()>> table;
  return table;
}
// Tests start with nothing registered; the program registers once at start.
const app::StateReset kChartCommandsReset{"chart/ChartCommands", [] { Table().clear(); }};
}  // namespace

nav::Tell ChartTell() {
  return [](const std::string& line) {
    if (!ChartCanvas) return;
    ChartCanvas->SetBrushColor(TeisuRec.GamenColor);
    ChartCanvas->SetBrushStyle(platform::BrushStyle::Solid);
    ChartCanvas->SetFontColor(TeisuRec.MojiColor);
    ChartCanvas->TextOut(50, 30, line);
    if (ChartWindowLink.Refresh) ChartWindowLink.Refresh();
  };
}

void ChartCommandRegister(const std::string& name, std::function<void()> command) {
  Table()[name] = std::move(command);
}

bool ChartCommandRegistered(const std::string& name) { return Table().count(name) != 0; }

bool ChartCommandRun(const std::string& name) {
  auto it = Table().find(name);
  if (it == Table().end() || !it->second) {
    ChartTell()(nav::NotAvailableText);
    return false;
  }
  const auto command = it->second;  // the command may register others
  command();
  return true;
}
