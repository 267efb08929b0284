/*
 * Passes the chart's commands on to whichever part of the program has registered them under a
 * navigator key. Commands started by the user go through nav::Open with a function that shows a
 * line of text, questions go through nav::Ask and come back as an optional, and quiet
 * notifications go through nav::Call with nothing to show the user. No state is kept here, so each
 * wrapper only settles what the chart sees when no answer comes.
 */
#include "chart/ChartCallSites.h"

#include "app/Navigator.h"
#include "chart/ChartStatusText.h"
#include "platform/Asker.h"

namespace callsite {
namespace {
// Fits only keys without arguments; a command that takes some calls nav::Open itself with the
// arguments after ChartTell.
void Run(nav::Key<void()> key) { nav::Open(key, ChartTell); }
}  // namespace

// ---- list makers, marks, prefix modes and the key windows --------------------------------

bool KeyPrefixKey(int key, uint8_t shift) {
  // The test is for the presence of an answer, not its value: an answered false is returned as
  // false, so the key stays open for other handling.
  if (auto r = nav::Ask(nav::KeyPrefixKey, key, shift)) return *r;
  ChartTell(nav::NotAvailableText);
  // With no answer the key still counts as dealt with, so after the notice the caller does not act
  // on it a second time.
  return true;
}

void NumberKeyCommand(int key, uint8_t shift, int32_t code) {
  nav::Open(nav::NumberKeyCommand, ChartTell, key, shift, code);
}

void KeyRefWindowToggle() { Run(nav::KeyRefWindowToggle); }
void KeyRefAlfabtRelease() { nav::Call(nav::KeyRefAlfabtRelease); }

// No answer reads the same as no digits to clear.
bool CodeInputBufferClear() { return nav::Ask(nav::CodeInputBufferClear).value_or(false); }

void HoldingCycle() { Run(nav::HoldingCycle); }

// The optional is handed on whole, because callers must tell a missing maker (nothing) from one
// that found no stocks (false).
std::optional<bool> ListMake(ListMaker maker) { return nav::Ask(maker); }

bool ListMakerReady(ListMaker maker) { return nav::Ready(maker, ChartTell); }

void MeigaraJyotaiSort(int32_t count, uint8_t mode) { nav::Call(nav::MeigaraJyotaiSort, count, mode); }

// ---- hand-offs ---------------------------------------------------------------------------

void GyosekiHyojiOpen() { Run(nav::GyosekiHyojiOpen); }
void SayaChartADisp() { Run(nav::SayaChartADisp); }
void SayaChartBDisp() { Run(nav::SayaChartBDisp); }
void SayaChartABDisp() { Run(nav::SayaChartABDisp); }
void SikakeFormDisp(const std::string& caption) { nav::Open(nav::SikakeFormDisp, ChartTell, caption); }
bool OrderFormExists() { return nav::Ask(nav::OrderFormExists).value_or(false); }
void OrderDisp() { nav::Open(nav::OrderDisp, ChartTell); }
void SettingsWindowOpen() {
  // The notice goes to the command asker instead of ChartTell, here and in KabukaGrillDisp.
  nav::Open(nav::TeisuSetForm, [](const std::string& line) { platform::CommandAsker().Inform(line); });
}
void KabukaGrillDisp() {
  nav::Open(nav::KabukaGrillDisp, [](const std::string& line) { platform::CommandAsker().Inform(line); });
}
void ChartLineFormRelease() { nav::Call(nav::ChartLineFormRelease); }
void MeigaraTextoutIn() { Run(nav::MeigaraTextoutIn); }
void SayaLegSimRecordOpen() { Run(nav::SayaLegSimRecordOpen); }
void SimRecordLastDirection(int32_t direction) { nav::Call(nav::SimRecordLastDirection, direction); }
void GamenInsatu() { Run(nav::GamenInsatu); }
void ChartPrintSetteiOpen() { Run(nav::ChartPrintSetteiOpen); }
void GetsuashiGensunPrint() { Run(nav::GetsuashiGensunPrint); }
void HiashiGensunPrint() { Run(nav::HiashiGensunPrint); }
void SayaChartPrint() { Run(nav::SayaChartPrint); }

// ---- the spread chart --------------------------------------------------------------------

void SayaChartListOpen() { nav::Open(nav::SayaChartListOpen, ChartTell); }
void SayaPrevDisp() { Run(nav::SayaPrevDisp); }
void SayaNextDisp() { Run(nav::SayaNextDisp); }
void SayaHoukouToggle() { Run(nav::SayaHoukouToggle); }
void SayaABHanten(int32_t n) { nav::Open(nav::SayaABHanten, ChartTell, n); }
bool SayaDrawnPairShown() {
  const std::optional<std::string> why = nav::Ask(nav::SayaDrawnPairRefusal);
  // The answer is a refusal text: none, or an empty one, lets the caller go on, while any other
  // text is reported as an error and gives false.
  if (!why || why->empty()) return true;
  platform::ReportStatus(platform::CommandAsker(), platform::Status::Error(*why));
  return false;
}
void SayaChartReload() { Run(nav::SayaChartReload); }
void SayaChartDraw() { nav::Call(nav::SayaChartDraw); }
void SayaPairDel() { Run(nav::SayaPairDel); }
void SayaShikakeOpen() { Run(nav::SayaShikakeOpen); }
void SayaListDisp() { Run(nav::SayaListDisp); }
void SayaKariDel() { Run(nav::SayaKariDel); }
void SayaListMove(const std::string& path) { nav::Open(nav::SayaListMove, ChartTell, path); }
void SayaMemoOpen() { Run(nav::SayaMemoOpen); }
void SayaChartEscReturn() { nav::Call(nav::SayaChartEscReturn); }
void SayaCrosshairLine(int32_t x, int32_t bottom) { nav::Call(nav::SayaCrosshairLine, x, bottom); }

}  // namespace callsite
