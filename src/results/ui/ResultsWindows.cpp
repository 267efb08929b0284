// The results area's windows under their navigator keys.
#include "app/AppState.h"
#include "app/Navigator.h"
#include "platform/Dialogs.h"
#include "results/ui/GyosekiDispForm.h"
#include "results/ui/GyskGetForm.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"

namespace {
void GyosekiHyojiOpenRun() {
  // The price table's button comes here too: the stock's rows are read here.
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) {
    CurMeigaraCode = MeigaraList[CurMeigaraIndex].Code;
    CurMeigaraSlot = MeigaraList[CurMeigaraIndex].Slot;
  }
  uint8_t flags = 0;
  if (!platform::ReportStatus(GyosekiRead(CurMeigaraCode, CurMeigaraSlot, flags), "業績表示")) return;
  // The window shows and saves the stock data record with the rows: that of
  // this stock, not whatever record the chart or a list left in hand.
  if (!platform::ReportStatus(MeigaraDataLoad(CurMeigaraCode), "業績表示")) return;
  TGyosekiDispForm* form = GyosekiDispForm;
  if (!form || form->Releasing()) form = new TGyosekiDispForm;  // a closing window is left to go
  form->show();
  form->raise();
  form->OpenOn(flags);
}
}  // namespace

void RegisterResultsWindows() {
  nav::Register(nav::GyosekiHyojiOpen, GyosekiHyojiOpenRun);
  nav::Register(nav::GyosekiFormRelease, [] {
    if (GyosekiDispForm) GyosekiDispForm->Release();
  });
  nav::Register(nav::GyskGetForm, [] {
    CurAshi = AshiType::Day;
    TGyskGetForm* form = GyskGetForm;
    if (!form || form->Releasing()) form = new TGyskGetForm;
    form->show();
    form->raise();
  });
}
