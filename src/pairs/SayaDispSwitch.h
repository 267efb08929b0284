#pragma once
// The spread chart's display switches (bits of the pair settings record),
// the crossing mode, the live-quote release (the row itself: SayaJika.h), and the two commands
// that change the current pair's data: reverse the aim, release everything.
// Each is one command of the chart's command table (RegisterSayaDispSwitchCommands).
#include <cstdint>
#include <functional>
#include <string>

#include "pairs/SayaJika.h"
#include "platform/Asker.h"

struct SayaSwitchStep {
  uint8_t next = 0;        // the flag byte after the step
  const char* text = "";   // the status text of the step ("" none)
};
// The steps alone, from the byte before.
uint8_t SayaHeikinNext(uint8_t heikinSelect);
uint8_t SayaBollingerKikanNext(uint8_t bollingerFlags);
uint8_t SayaBollingerNext(uint8_t bollingerFlags);
uint8_t SayaBollingerBoldNext(uint8_t bollingerFlags);
uint8_t SayaParabolicNext(uint8_t parabolicFlags);
uint8_t SayaMacdNext(uint8_t macdFlags);
SayaSwitchStep SayaChartLayoutNext(uint8_t dispFlags);
SayaSwitchStep SayaLineBoldNext(uint8_t chartKindFlags);
SayaSwitchStep SayaChartStyleNext(uint8_t chartKindFlags);

// The commands (saved, redrawn or reloaded as each one says).
void SayaHeikinToggle();          // saved, reload
void SayaQvzBoldToggle();         // saved, redraw
void SayaBollingerKikanToggle();  // not saved; the caller redraws
void SayaBollingerToggle();       // not saved; the caller redraws
void SayaBollingerBoldToggle();   // not saved; the caller redraws
void SayaParabolicToggle();       // redraw
void SayaMacdToggle();            // redraw
void SayaChartLayoutToggle();     // saved, redraw, status text
void SayaLineBoldToggle();        // saved, redraw, status text
void SayaChartStyleToggle();      // saved, redraw, status text
void SayaTenpaiToggle(platform::Asker& ask);  // saved, tells the new state
void SayaAllBoldToggle();         // redraw
void SayaWatariToggle();
void SayaJikaRelease();
// Reverse the aim of the current pair (refused on fixed data); saves the list.
void SayaHoukouToggle(platform::Asker& ask);
// Clears the current pair's entry, exit, provisional trade and flags (asks
// first on fixed data); not saved.
void SayaShikakeIkkatsuDel(platform::Asker& ask);

void RegisterSayaDispSwitchCommands();
