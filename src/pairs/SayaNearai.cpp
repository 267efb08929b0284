#include "pairs/SayaNearai.h"

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartCaption.h"
#include "chart/ChartDraw.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/SimRecord.h"
#include "trade/SimRecordSaya.h"

namespace {
bool PairShown() { return CurSayaIndex != 0 && CurSayaIndex >= -2 && CurSayaIndex <= SayaListCount + 2; }
}  // namespace

void SayaSimRecordPairChanged() {
  if (SimRecordLinked == 1 && SayaSimWindowLink.Follow) SayaSimWindowLink.Follow();
}

void SayaSimRecordReloadPath() {
  if ((TeisuRec.SimDispFlags & (2 | 4)) == 0 || !PairShown()) return;
  // refused: the book stays with the pair it holds typing for, and says why
  if (const platform::Status s = SayaSimPathFollow(CurSayaIndex); !s) {
    SimRecordState.Notices.push_back(s.Text());
    if (SayaSimWindowLink.Show) SayaSimWindowLink.Show();
    return;
  }
  if (SimRecordState.Mode == SimBookMode::Saya) {
    SimSeisekiFilePath = SimRecordState.FilePath;
    if (SimRecordLinked == 1 && SayaSimWindowLink.Show) SayaSimWindowLink.Show();
  }
}

void SayaNearaiRecord() {
  if (SimRecordLinked != 1 || SimRecordPending != 1 || !PairShown()) return;
  if (SimRecordState.Mode != SimBookMode::Saya) return;
  // a book primed for another pair (the list opened or sorted, a code typed) starts afresh for this one
  if (SayaSimLinkState.SayaSimPairCode != SayaListTable[CurSayaIndex].PairCode) {
    // refused: the trade is not written into a book that holds another pair's typing
    if (const platform::Status s = SayaSimRecordPrime(CurSayaIndex); !s) {
      SimRecordState.Notices.push_back(s.Text());
      SimRecordPending = 0;
      if (SayaSimWindowLink.Show) SayaSimWindowLink.Show();
      return;
    }
  }
  SayaNearaiKiroku(SayaListTable[CurSayaIndex], SayaKessaiDate);
  if (SayaSimWindowLink.Show) SayaSimWindowLink.Show();
}
