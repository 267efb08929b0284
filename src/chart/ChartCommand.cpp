/*
 * Redraws the chart by its kind, saves the settings while letting the command go on after a
 * failure, and shows the current list again.
 */
#include "chart/ChartCommand.h"

#include "chart/ChartCallSites.h"
#include "chart/ChartDraw.h"
#include "app/AppState.h"
#include "platform/Asker.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

void RedrawByKind() {
  switch (ChartKind) {
    case ChartKindType::SayaChartA: callsite::SayaChartADisp(); break;
    case ChartKindType::SayaChartB: callsite::SayaChartBDisp(); break;
    case ChartKindType::SayaChartAB: callsite::SayaChartABDisp(); break;
    default: ChartDraw(); break;
  }
}

void ChartSettingsSave() {
  (void)platform::ReportStatus(platform::CommandAsker(), TeisuSave(TeisuFilePath), kTeisuSaveCaption);
}

void ChartListShow() {
  // Positions count from 1; a 0 or a position past MeigaraCount goes to 1, also when the list is
  // empty.
  if (CurMeigaraIndex < 1 || CurMeigaraIndex > MeigaraCount) CurMeigaraIndex = 1;
  ChartDispAny();
}
