#pragma once
// Commands the chart's keys and menus reach in other parts of the program,
// called by name through the navigator. Until the part that owns a command
// registers it, the call does nothing and the chart says so in one line; each
// entry below is the one place to change when its owner lands.
#include <cstdint>
#include <optional>
#include <string>

#include "app/ListState.h"
#include "app/Navigator.h"

namespace callsite {

// ---- list makers, marks, prefix modes and the key windows (the stock-list commands) ----
// The prefix modes decide a key first; true when the key has been dealt with.
bool KeyPrefixKey(int key, uint8_t shift);
void NumberKeyCommand(int key, uint8_t shift, int32_t code);
void KeyRefWindowToggle();
void KeyRefAlfabtRelease();
// Clears the typed code digits; true when there were any.
bool CodeInputBufferClear();
void HoldingCycle();
// A list maker (nav::UpMeigaraListMake, ...): whether it found stocks;
// nothing when the maker is not there.
using ListMaker = nav::Key<bool()>;
std::optional<bool> ListMake(ListMaker maker);
// True when the maker is there (else the chart says it is not).
bool ListMakerReady(ListMaker maker);
void MeigaraJyotaiSort(int32_t count, uint8_t mode);

// State of the list makers the chart's list cycles read and write.
inline ListMakeStateType& ListMakerState = ::ListMakeState;

// ---- hand-offs from the chart ------------------------------------------------------------
void GyosekiHyojiOpen();
void SayaChartADisp();
void SayaChartBDisp();
void SayaChartABDisp();
void SikakeFormDisp(const std::string& caption);  // planned-entry window
bool OrderFormExists();
void OrderDisp();
void SettingsWindowOpen();    // the settings window (its opener is set by the caller)
void KabukaGrillDisp();       // price grid of the stock
void ChartLineFormRelease();  // the QVZ band-method table window
void MeigaraTextoutIn();      // the list-making window's category read-in
// Results book: one leg of the pair opened; the direction of its last row.
void SayaLegSimRecordOpen();
void SimRecordLastDirection(int32_t direction);
// Printing.
void GamenInsatu();
void ChartPrintSetteiOpen();
void GetsuashiGensunPrint();
void HiashiGensunPrint();
void SayaChartPrint();

// ---- the spread chart --------------------------------------------------------------------
void SayaChartListOpen();
void SayaPrevDisp();
void SayaNextDisp();
void SayaHoukouToggle();
void SayaABHanten(int32_t n);
// Whether the current pair is the pair the spread chart draws (true while
// no spread chart is there); when not, the user is told to show it again.
bool SayaDrawnPairShown();
void SayaChartReload();
void SayaChartDraw();
void SayaPairDel();
void SayaShikakeOpen();
void SayaListDisp();
void SayaKariDel();
void SayaListMove(const std::string& path);
void SayaMemoOpen();
// The spread chart takes the screen back after Esc on a leg chart.
void SayaChartEscReturn();
// The crosshair's vertical line on the spread chart (drawn inverting).
void SayaCrosshairLine(int32_t x, int32_t bottom);

}  // namespace callsite
