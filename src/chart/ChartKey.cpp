#include "chart/ChartKey.h"

#include <chrono>
#include <exception>
#include <thread>

#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartKeyTable.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartDraw.h"
#include "chart/ChartFreeLineKeys.h"
#include "chart/ChartKeyCmds.h"
#include "chart/ChartLin.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ChartModeCmds.h"
#include "chart/ChartPane.h"
#include "chart/ChartSystemLines.h"
#include "chart/ChartPointer.h"
#include "chart/ChartQuote.h"
#include "chart/ChartViewKeys.h"
#include "app/AppState.h"
#include "platform/Asker.h"
#include "platform/VirtualKeys.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

KeyShift KeyShiftOf(uint8_t shift) {
  switch (shift) {
    case 0: return KeyShift::None;
    case platform::ssShift: return KeyShift::Shift;
    case platform::ssAlt: return KeyShift::Alt;
    case platform::ssCtrl: return KeyShift::Ctrl;
    case platform::ssShift | platform::ssCtrl: return KeyShift::ShiftCtrl;
    default: return KeyShift::Other;
  }
}

void ChartKeyWait(int ms) {
  if (ChartKeyState.KeyWait) ChartKeyState.KeyWait(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ChartKeyUp(int key) {
  if (key == platform::VK_SHIFT) ShiftHeld = 0;
  else if (key == platform::VK_CONTROL) CtrlHeld = 0;
}

void ChartEscape() {
  if ((TeisuRec.SimDispFlags & 1) && SikakeMark.ShikakeDay != 0) {
    ChartMarkerClear();
    ChartDraw();
    return;
  }
  RunFlag = 0;
  if (SayaChartOrigin == 1) {
    if (IsSayaKind(ChartKind)) {
      ChartKind = ChartKindType::Saya;
      ChartDrawDone = 0;
      if (ChartWindowLink.Release) ChartWindowLink.Release();
      SayaLegChartMode = 0;
      SayaChartOrigin = 0;
      SayaChartResumed = 1;
      callsite::SayaChartEscReturn();
    }
    SayaEscHandled = 1;
    CurrentQuoteMode = 1;
    return;
  }
  if (CurMeigaraCode != 0 && ChartWindowLink.Close) ChartWindowLink.Close();
}

void ChartCommandDo(const std::function<platform::Status()>& command) {
  ChartCommandBegin();
  platform::Status status;
  try {
    status = command();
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
  ChartCommandDo([pressed, shift] { return ChartKeyDispatch(ChartKeys(), pressed, shift); });
}
