#include "chart/ChartCommands.h"

#include <map>

#include "chart/ChartLin.h"
#include "store/TeisuIO.h"

namespace {
std::map<std::string, std::function<void()>>& Table() {
  static std::map<std::string, std::function<void()>> table;
  return table;
}
}  // namespace

void ChartCommandRegister(const std::string& name, std::function<void()> command) {
  Table()[name] = std::move(command);
}

bool ChartCommandRegistered(const std::string& name) { return Table().count(name) != 0; }

bool ChartCommandRun(const std::string& name) {
  auto it = Table().find(name);
  if (it == Table().end() || !it->second) {
    if (ChartCanvas) {
      ChartCanvas->SetBrushColor(TeisuRec.GamenColor);
      ChartCanvas->SetFontColor(TeisuRec.MojiColor);
      ChartCanvas->TextOut(50, 30, "この機能はまだ使えません（" + name + "）");
    }
    return false;
  }
  const auto command = it->second;  // the command may register others
  command();
  return true;
}

void ChartCommandsReset() { Table().clear(); }
