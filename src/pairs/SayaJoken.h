#pragma once
// The spread conditions window's core: every check box shows one bit of the
// pair settings (SayaTeisu), every number edit one field; the entry methods'
// exclusivity, the standard settings, the period buttons, and the two
// condition presets in the pair folder.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/Saya_IO.h"

namespace sayajoken {
constexpr int Sim = 1, Det = 2, Both = 3;  // layouts a control belongs to
}

struct SayaJokenBoxType {
  const char* Name;
  const char* Caption;
  int Layout;
  uint8_t SayaTeisuRecordType::*Field;
  uint8_t Bit;
};
const std::vector<SayaJokenBoxType>& SayaJokenBoxes();
const SayaJokenBoxType* SayaJokenBoxFind(const std::string& name);
// What the box shows: its bit.
bool SayaJokenChecked(const SayaJokenBoxType& box);
// A click that leaves the box ticked (or not): the bit, the extra effects of
// the box, and the settings saved.
platform::Status SayaJokenCheck(const std::string& name, bool ticked);

// 増玉 radio buttons 1..4: ticked sets MasiDamaCount, unticked clears it.
platform::Status SayaMasiDamaRadio(int n, bool ticked);

struct SayaJokenEditType {
  const char* Name;
  const char* Caption;
  const char* Prompt;
  int32_t SayaTeisuRecordType::*Field;
  int32_t Default;  // shown (and kept in memory) when the field is 0; 0 none
};
const std::vector<SayaJokenEditType>& SayaJokenEdits();
const SayaJokenEditType* SayaJokenEditFind(const std::string& name);
// The edit's text as filled.
std::string SayaJokenEditText(const SayaJokenEditType& e);
// A click on a number edit: asks, writes the field, saves.
platform::Status SayaJokenEditClick(platform::Asker& ask, const SayaJokenEditType& e, std::string& text);

// The defaults of the fill written into the record in memory (fields that
// are 0), and 目標達成's bit set, as the window is filled.
void SayaJokenFillDefaults();

// The simulation entry methods: 1 古典手法, 2 ＱＶＺ＠法, 3 ＳＴＣＡＳ黒点法,
// 4 ＳＴＣＡＳ緑点法, 6 ＭＡＣＤ正順法.
void SayaShikakeMethodReset(int method);

// The standard settings, bulk release and move advice; `first`, `last`: the
// dates of the first and last spread bar shown.
platform::Status SayaSimHyojun(int32_t first, int32_t last);
platform::Status SayaSimIkkatuKaijyo(int32_t first, int32_t last);
platform::Status SayaTenpaiHyojun(int32_t newest);
platform::Status SayaTenpaiIkatuKaijyo();
platform::Status SayaSasiteSinan();

// --- dates -------------------------------------------------------------------------
// d moved by months / years; a day missing in the target month becomes the
// month's last day.
int32_t SayaAddMonths(int32_t d, int32_t months);
struct SayaPeriodType {
  int32_t Start = 0, End = 0;
  std::string YearTopCaption = "年初";
};
// ３月, 半年, １年, ２年 (months 3, 6, 12, 24) and ３年 (36, whole).
SayaPeriodType SayaPeriodButton(SayaPeriodType p, int32_t months, int32_t newest);
SayaPeriodType SayaPeriodYearTop(SayaPeriodType p);
SayaPeriodType SayaPeriodNextYear(SayaPeriodType p);
SayaPeriodType SayaPeriodToday(SayaPeriodType p, int32_t newest);
// "チャート表示期間": the dates of the first and the last dated spread bars
// among the bars shown (firstBar..lastBar); unchanged when none has a date.
SayaPeriodType SayaPeriodOfChart(SayaPeriodType p, int32_t firstBar, int32_t lastBar);
// The detection date's buttons: 年初/前年 by its caption, 翌日, 次年.
int32_t SayaTenpaiYearTop(int32_t d, std::string& caption);

// --- presets ---------------------------------------------------------------------
std::string SayaPresetPath(int n);  // 1 "SayaSymSetl.Dat", 2 "SayaSymSet2.Dat" in the pair folder
// The preset line (no line end) of the record with this name.
std::string SayaPresetLine(const std::string& name, const SayaTeisuRecordType& t);
// Reads a line into the record: all fields or nothing. False with the reason.
bool SayaPresetParse(const std::string& line, SayaTeisuRecordType& t, std::string& name, std::string& why);
// Stores preset n under `name` with the period shown (start, end); the file is
// written with the settings in one save: a failed write keeps the old preset
// and the old settings, in memory and on disk.
platform::Status SayaPresetStore(int n, const std::string& name, int32_t start, int32_t end);
// Calls preset n into SayaTeisu and saves; `caption` gets the call button's caption.
platform::Status SayaPresetCall(platform::Asker& ask, int n, std::string& caption);
std::string SayaPresetCaption(int n);
