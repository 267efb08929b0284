// The pair list window's detection menus as spread chart commands: each runs
// over the open list on the bars the spread chart shows, leaves the list in
// its layout and asks the list window to show it again.
#include <string>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "chart/ChartCal.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraSayaList.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaKensyutu.h"
#include "platform/Asker.h"
#include "store/Saya_IO.h"

namespace {

// Layouts of the pair list window.
constexpr uint8_t kBollingerLayout = 5, kParabolicLayout = 6, kStcasLayout = 7, kKessaiLayout = 16;

SayaSeriesLoader Loader() {
  return PairsShikakeState.SayaSeriesLoad ? PairsShikakeState.SayaSeriesLoad : SayaSeriesLoaderFromPrices();
}

using DetectRun = platform::Status (*)(const store::WriteSubject&, const SayaSeriesLoader&, int32_t, int32_t);

void Detect(uint8_t layout, DetectRun run) {
  if (!IsSayaKind(ChartKind)) return;  // the list window shows no pair list
  // a detection orders the list: the pair the chart draws stays current at its new row
  const SayaPairKeep kept = SayaPairKeep::Take();
  // the list run over is the one the pair list window shows
  const platform::Status st = run(SayaListViewSubject.Subject(), Loader(), ViewFirstBar, ViewLastBar);
  kept.Follow();
  MeigaraListMode = layout;
  (void)platform::ReportStatus(platform::CommandAsker(), st, "鞘検出");
  nav::Call(nav::SayaListDisp);
}

}  // namespace

void RegisterSayaKensyutuCommands() {
  // the pair list window's detection menu runs these by their items' names
  SayaListDetectSet([](const std::string& item) { return SayaChartCommandDo(item); });
  SayaListParabolicSet([] { return SayaParabolicValuesAt(Loader(), ViewFirstBar, ViewLastBar); });
  SayaChartCommandsAdd({
      {"MenuShikakeKenshutuStcas", [] { Detect(kStcasLayout, SayaStcasDetect); }},
      {"MenuShikakeKenshutuPara", [] { Detect(kParabolicLayout, SayaParabolicDetect); }},
      {"MenuShikakeKenshutuBoli", [] { Detect(kBollingerLayout, SayaBollingerDetect); }},
      {"MenuKesaiKenshutu",
       [] {
         Detect(kKessaiLayout, [](const store::WriteSubject& list, const SayaSeriesLoader&, int32_t, int32_t) {
           return SayaKessaiViewPrepare(list);
         });
       }},
  });
}
