#include "chart/ChartDrawnGate.h"

#include <optional>
#include <string>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "platform/Asker.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKeyBase.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"

namespace {

// Where the drawn stock stands in the list in hand now: its drawn place when
// it is still there, else its place after a reorder, else outside the list.
int32_t DrawnPosition() {
  const ChartDrawnRecordType& d = ChartDrawn;
  if (ChartDrawnInList(d.Index) && MeigaraList[d.Index].Code == d.Code) return d.Index;
  // the list in hand may be in any order (a screen's, a sort's): looked through whole
  for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i)
    if (MeigaraList[i].Code == d.Code) return i;
  return ChartDrawnInList(d.Index) ? MeigaraNotFound : d.Index;
}

platform::Status Refusal() {
  return platform::Status::Error("チャートの銘柄 " + std::to_string(ChartDrawn.Code) + " と現在の銘柄 " +
                                 std::to_string(ChartDrawnPositionCode()) +
                                 " が違うため、実行できません。チャートで銘柄を表示し直して下さい。");
}

}  // namespace

platform::Status ChartDrawnGate() {
  const ChartDrawnRecordType d = ChartDrawn;
  // while the chart draws (or a long run of it pages on) the position is the one being drawn
  if (!d.Taken || !ChartDrawnWindowOpen() || ChartDrawing == 1 || ChartLongRun == 1) return {};
  if (IsSayaLegKind(d.Kind)) {
    // a leg chart shows a leg of the pair at its row: another window may have
    // put another pair there, or loaded another pair list, since
    const std::optional<std::string> why = nav::Ask(nav::SayaDrawnPairRefusal);
    if (why && !why->empty()) return platform::Status::Error(*why);
    if (CurSayaIndex != d.PairIndex)
      return platform::Status::Error("チャートの鞘と現在の鞘が違うため、実行できません。鞘チャートで表示し直して下さい。");
  }
  if (ChartDrawnIsCurrent()) return {};
  if (IsSayaLegKind(d.Kind)) {
    // the legs drawn again from the pair, as the leg keys draw them
    RedrawByKind();
    return ChartDrawnIsCurrent() ? platform::Status() : Refusal();
  }
  CurMeigaraIndex = DrawnPosition();
  CurMeigaraCode = d.Code;
  CurMeigaraSlot = d.Slot;
  if (MeigaraData.Code != d.DataCode)
    if (platform::Status st = MeigaraDataLoad(d.Code); !st) return st;
  if (ChartDrawnTradeOwner() != d.TradeOwner)
    if (platform::Status st = BaibaiRead(d.Code).status(); !st) return st;
  HoyuCaptionsSet(CurMeigaraIndex);
  if (BarArray.Owner.Code != d.BarsCode || BarArray.Owner.Slot != d.BarsSlot || BarArray.Owner.Ashi != d.BarsAshi) {
    // the bars in memory are taken for the drawn stock's: they are read again and drawn
    PrevMeigaraCode = d.Code;
    ChartBarsReload();
  } else {
    ChartDrawnTake();
  }
  return ChartDrawnIsCurrent() ? platform::Status() : Refusal();
}

bool ChartDrawnGatePass() { return platform::ReportStatus(platform::CommandAsker(), ChartDrawnGate()); }

void ChartDrawnRestore() {
  if (ChartDrawDone != 1) return;
  (void)ChartDrawnGate();  // a stock that cannot be put back is refused at the chart's next command
}
