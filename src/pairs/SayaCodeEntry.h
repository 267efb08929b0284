#pragma once
// Typing on the spread chart: a pair code of two four-digit stock codes
// (shown as pair -1), the leg code while the pair entry form is open, and the
// past bars of both legs in the older price generations.
#include <cstdint>

#include "platform/Asker.h"
#include "platform/Status.h"

// One digit key (main row 48..57 or keypad 96..105); the entry steps follow.
void SayaCodeKeyIn(int key, platform::Asker& ask);
void SayaPairCodeEntry(platform::Asker& ask);
void SayaLegCodeEntry(platform::Asker& ask);

// Past bars for both legs: newer (Backspace) and older (Shift+Backspace)
// generations of the daily or weekly price files.
void SayaKakoAshiSet();
void SayaKakoAshiRevSet();
// The generation stepping of the current stock (CurMeigaraCode, CurMeigaraSlot)
// for the current bar kind: true when a generation with bars was found; false
// after one full round without bars, the generation then back on the live files.
bool SayaKakoAshiNewer();
bool SayaKakoAshiOlder();
// The generation's four-digit year (two-digit 50..99 are 19xx).
int32_t SayaGenerationYear(int32_t generation);

void RegisterSayaCodeEntryCommands();
