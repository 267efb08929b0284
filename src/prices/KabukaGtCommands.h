#pragma once
// Further commands of the price-acquisition window that need no widgets: the
// status-area clear, the specific-day date suggestion, the margin publish
// date, the help page and the switch that turns the scheduled read off.
#include <cstdint>
#include <string>

#include "platform/Status.h"

// Clears the status area of the window's canvas with its current pen and brush.
void KabukaStatusAreaClear();

// Specific-day panel: the latest day whose prices can be had and the start
// picker's date, by the exchange calendar and the hour of the day.
void SpecificDaySuggest(int32_t today, int32_t hour, int32_t& latest, int32_t& start);

// The Friday of the newest published weekly margin balances for a date; the
// hour is that of the current time (publication moves on at Tuesday 23:00).
int32_t SinyouZanPublishDate(int32_t date);

// Address of the help page of the price window; "" when the help host is not set.
std::string KabukaGetHelpUrl();
// Percent-encoded UTF-8 (everything but letters, digits and "-._~").
std::string PercentEncode(const std::string& text);

// "株価自動ＤＬ取得": the settings reloaded, the scheduled read switched off and
// the settings saved; the failure when they could not be read or saved.
platform::Status KabukaAutoGetOff();
