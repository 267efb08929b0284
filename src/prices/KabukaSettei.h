#pragma once
// What the price-loading settings window does to the settings record: the
// start-time answers, the scheduled download, the save on leaving and the
// re-read over a chosen period.
#include <cstdint>
#include <string>

#include "platform/Asker.h"
#include "platform/Status.h"

// The window's choices, as its controls show them.
struct SetteiControls {
  int32_t Source = 0;  // 0 Y day files, 1 N day files
  bool AutoRun = false;  // start the read when the price-acquisition window opens
  bool Simultn = false, Santen = false, Month = false, Week = false, Day = false, QvzDay = false, QvzWeek = false;
  bool Pbr = false;
  bool NewMeigara = false, MeigaraData = false;  // the no-download tick is saved when clicked
};

// The answer to the hour / minute prompt: blanks removed, full-width digits
// made half-width. False with the reason for a text that is no whole number
// in 0..23 / 0..59; nothing is clamped to a value the time cannot take.
bool SetteiHourParse(const std::string& answer, int32_t& hour, std::string& why);
bool SetteiMinuteParse(const std::string& answer, int32_t& minute, std::string& why);
// The minute shown for an hour: at 15 o'clock nothing before 15:30.
int32_t SetteiMinuteFor(int32_t hour, int32_t minute);
// The time of day as a fraction of a day.
float SetteiTimeOfDay(int32_t hour, int32_t minute);
// Hour and minute of a stored time of day.
void SetteiTimeSplit(float time, int32_t& hour, int32_t& minute);

// "実行" (on) / "解除" (off): the schedule and its time into the live record,
// which is saved; other fields are kept as they are in memory. A failed save
// raises platform::IoError (the window shows its text).
platform::Status SetteiAutoGetSet(bool on, int32_t hour, int32_t minute);
// The source group: 0 -> 1 (Y), 1 -> 8 (N); saved at once.
platform::Status SetteiSourceSet(int32_t item);
// The settings as the window leaves them (Esc, the close box); saved.
platform::Status SetteiEscSave(const SetteiControls& c);
// The re-read over start..end: false when it was not started (end before
// start, or the N question answered No).
platform::Result<bool> SetteiReRead(platform::Asker& ask, int32_t start, int32_t end, const SetteiControls& c);
