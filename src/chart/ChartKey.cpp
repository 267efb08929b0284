#include "chart/ChartKey.h"

#include <exception>

#include "chart/ChartDrawnGate.h"
#include "chart/ChartKeyTable.h"
#include "chart/ChartStatusText.h"
#include "app/AppState.h"
#include "platform/Asker.h"
#include "platform/VirtualKeys.h"

void ChartKeyUp(int key) {
  if (key == platform::VK_SHIFT) ShiftHeld = 0;
  else if (key == platform::VK_CONTROL) CtrlHeld = 0;
}

void ChartCommandDo(const std::function<platform::Status()>& command, ChartGate gate) {
  ChartCommandBegin();
  platform::Status status;
  try {
    // the command is for the stock the chart shows, whatever another window did meanwhile
    status = ChartDrawnGate();
    if (status || gate == ChartGate::Leaving) status = command();
  } catch (const std::exception& e) {
    // a failure raised below the chart (a file that could not be read or written)
    status = platform::Status::Error(e.what());
  }
  // the command could not finish: the user is told why; the chart stays as it is
  if (!status) platform::CommandAsker().Warn(status.Text());
}

void ChartKeyCommand(int& key, uint8_t shift) {
  // A long run of the chart takes no other key: Esc and Pause only stop it.
  if (ChartLongRun == 1) {
    platform::RunFlagKeyCheck(key);
    return;
  }
  const int pressed = key;
  // Esc leaves the chart (or drops the what-if marker): it writes no stock's records
  const ChartGate gate = pressed == platform::VK_ESCAPE && shift == 0 ? ChartGate::Leaving : ChartGate::Refuses;
  ChartCommandDo([pressed, shift] { return ChartKeyDispatch(ChartKeys(), pressed, shift); }, gate);
}
