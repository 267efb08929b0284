#include "pairs/SayaNearai.h"

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartCaption.h"
#include "chart/ChartDraw.h"
#include "chart/ChartCommand.h"
#include "pairs/SayaDraw.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/SimRecord.h"
#include "trade/SimRecordSaya.h"

namespace {
bool PairShown() { return CurSayaIndex != 0 && CurSayaIndex >= -2 && CurSayaIndex <= SayaListCount + 2; }
}  // namespace

void SayaSimRecordMenuOpen() {
  TeisuRec.SimDispFlags |= 2;
  if (!PairShown()) return;
  if (!SayaSimWindowLink.Open) {
    SayaCanvasUse use;
    ChartStatusText(50, 30, nav::NotAvailableText, platform::clRed);
    if (SayaChartLink.Refresh) SayaChartLink.Refresh();
    return;
  }
  SayaSimWindowLink.Open();
  int32_t l = 0, t = 0, w = 0, h = 0;
  if (SayaChartLink.GetBounds) SayaChartLink.GetBounds(l, t, w, h);
  if (SayaChartLink.SetBounds && w > 0 && h > 0) SayaChartLink.SetBounds(0, t, w, h);
}

void SayaSimRecordPairChanged() {
  if (SimRecordLinked == 1 && SayaSimWindowLink.Follow) SayaSimWindowLink.Follow();
}

void SayaSimRecordReloadPath() {
  if ((TeisuRec.SimDispFlags & (2 | 4)) == 0 || !PairShown()) return;
  SayaSimPathFollow(CurSayaIndex);
  if (SimRecordState.Mode == SimBookMode::Saya) {
    SimSeisekiFilePath = SimRecordState.FilePath;
    if (SimRecordLinked == 1 && SayaSimWindowLink.Show) SayaSimWindowLink.Show();
  }
}

void SayaNearaiRecord() {
  if (SimRecordLinked != 1 || SimRecordPending != 1 || !PairShown()) return;
  if (SimRecordState.Mode != SimBookMode::Saya) return;
  // a book primed for another pair (the list opened or sorted, a code typed) starts afresh for this one
  if (SayaSimLinkState.SayaSimPairCode != SayaListTable[CurSayaIndex].PairCode) SayaSimRecordPrime(CurSayaIndex);
  SayaNearaiKiroku(SayaListTable[CurSayaIndex], SayaKessaiDate);
  if (SayaSimWindowLink.Show) SayaSimWindowLink.Show();
}
