#include "chart/ChartCallSites.h"

#include "chart/ChartCommand.h"
#include "chart/KeyBdNb.h"
#include "lists/MeigaraSort.h"
#include "app/Navigator.h"
#include "platform/Dialogs.h"

namespace callsite {
namespace {
using Void = nav::Key<void()>;

void Run(Void key) { nav::Open(key, ChartTell); }
}  // namespace

// ---- list makers, marks, prefix modes and the key windows --------------------------------

bool KeyPrefixKey(int key, uint8_t shift) {
  constexpr nav::Key<bool(int, uint8_t)> k{"KeyPrefixKey"};
  if (auto r = nav::Ask(k, key, shift)) return *r;
  ChartTell(nav::NotAvailableText);
  return true;
}

void NumberKeyCommand(int key, uint8_t shift, int32_t code) {
  nav::Open(nav::Key<void(int, uint8_t, int32_t)>{"NumberKeyCommand"}, ChartTell, key, shift, code);
}

void KeyRefWindowToggle() { Run(Void{"KeyRefWindowToggle"}); }
void KeyRefAlfabtRelease() { ::KeyRefAlfabtRelease(); }

bool CodeInputBufferClear() {
  if (CodeInputBuffer == 0) return false;
  CodeInputBuffer = 0;
  return true;
}

void HoldingCycle() { Run(Void{"HoldingCycle"}); }

std::optional<bool> ListMake(const char* name) { return nav::Ask(nav::Key<bool()>{name}); }

bool ListMakerReady(const char* name) { return nav::Ready(nav::Key<bool()>{name}, ChartTell); }

void MeigaraJyotaiSort(int32_t count, uint8_t mode) { ::MeigaraJyotaiSort(count, mode); }

// ---- hand-offs ---------------------------------------------------------------------------

void GyosekiHyojiOpen() { Run(nav::GyosekiHyojiOpen); }
void SayaChartADisp() { Run(Void{"SayaChartADisp"}); }
void SayaChartBDisp() { Run(Void{"SayaChartBDisp"}); }
void SayaChartABDisp() { Run(Void{"SayaChartABDisp"}); }
void SikakeFormDisp(const std::string& caption) {
  nav::Open(nav::Key<void(const std::string&)>{"SikakeFormDisp"}, ChartTell, caption);
}
bool OrderFormExists() { return nav::Ask(nav::Key<bool()>{"OrderFormExists"}).value_or(false); }
void OrderDisp() { nav::Open(nav::OrderDisp, ChartTell); }
void SettingsWindowOpen() {
  nav::Open(nav::TeisuSetForm, [](const std::string& line) { platform::ShowMessage(line); });
}
void KabukaGrillDisp() {
  nav::Open(nav::KabukaGrillDisp, [](const std::string& line) { platform::ShowMessage(line); });
}
void ChartLineFormRelease() { nav::Call(nav::ChartLineFormRelease); }
void MeigaraTextoutIn() { Run(Void{"MeigaraTextoutIn"}); }
void SayaLegSimRecordOpen() { Run(Void{"SayaLegSimRecordOpen"}); }
void SimRecordLastDirection(int32_t direction) {
  nav::Call(nav::Key<void(int32_t)>{"SimRecordLastDirection"}, direction);
}
void GamenInsatu() { Run(Void{"GamenInsatu"}); }
void ChartPrintSetteiOpen() { Run(Void{"ChartPrintSetteiOpen"}); }
void SayaChartPrint() { Run(Void{"SayaChartPrint"}); }

// ---- the spread chart --------------------------------------------------------------------

void SayaChartListOpen() { nav::Open(nav::SayaChartListOpen, ChartTell); }
void SayaPrevDisp() { Run(Void{"SayaPrevDisp"}); }
void SayaNextDisp() { Run(Void{"SayaNextDisp"}); }
void SayaHoukouToggle() { Run(Void{"SayaHoukouToggle"}); }
void SayaABHanten(int32_t n) { nav::Open(nav::Key<void(int32_t)>{"SayaABHanten"}, ChartTell, n); }
void SayaChartReload() { Run(Void{"SayaChartReload"}); }
void SayaChartDraw() { nav::Call(Void{"SayaChartDraw"}); }
void SayaPairDel() { Run(Void{"SayaPairDel"}); }
void SayaShikakeOpen() { Run(Void{"SayaShikakeOpen"}); }
void SayaListDisp() { Run(Void{"SayaListDisp"}); }
void SayaKariDel() { Run(Void{"SayaKariDel"}); }
void SayaListMove(const std::string& path) {
  nav::Open(nav::Key<void(const std::string&)>{"SayaListMove"}, ChartTell, path);
}
void SayaMemoOpen() { Run(Void{"SayaMemoOpen"}); }
void SayaChartEscReturn() { nav::Call(Void{"SayaChartEscReturn"}); }
void SayaCrosshairLine(int32_t x, int32_t bottom) {
  nav::Call(nav::Key<void(int32_t, int32_t)>{"SayaCrosshairLine"}, x, bottom);
}

}  // namespace callsite
