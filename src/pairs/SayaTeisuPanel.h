#pragma once
// The spread constants face of the pair entry form: the indicator periods of
// the pair settings (SayaTeisu), their standard values, the parabolic steps,
// and the spread chart's display period and scroll position.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/Saya_IO.h"

// One period box of the face.
struct SayaTeisuBoxType {
  const char* Name;     // the box
  const char* Label;    // caption beside it
  const char* Caption;  // input box caption
  const char* Prompt;
  bool Reload;          // the spread chart is rebuilt after the edit
  int32_t (*Get)(const SayaTeisuRecordType&);
  void (*Set)(SayaTeisuRecordType&, int32_t);
  int32_t Max;  // the largest period the field holds (a byte field 255)
};
const std::vector<SayaTeisuBoxType>& SayaTeisuBoxes();
const SayaTeisuBoxType* SayaTeisuBoxFind(const std::string& name);

// The standard values of "標準設定" (the record loaded first).
void SayaTeisuStandard(SayaTeisuRecordType& t);

// A period box clicked: asks the value (default: the field, or the box's
// text when the field is 0), writes it and saves; `boxText` shows the answer.
// A text that is not an integer fails and leaves the field.
platform::Status SayaTeisuPeriodEdit(platform::Asker& ask, const SayaTeisuBoxType& box, std::string& boxText);

// The spread chart's view: first and last bar shown and the display period.
struct SayaViewRangeType {
  int32_t First = 1, Last = 1000, Count = 1000;
  bool operator==(const SayaViewRangeType&) const = default;
};
SayaViewRangeType SayaKikanChange(SayaViewRangeType v, int32_t count);
SayaViewRangeType SayaScrollChange(SayaViewRangeType v, int32_t first);
SayaViewRangeType SayaViewToday(SayaViewRangeType v);
SayaViewRangeType SayaViewKishu(SayaViewRangeType v);
// The view the spread chart shows now, and the face's view made the chart's.
SayaViewRangeType SayaViewNow();
void SayaViewApply(const SayaViewRangeType& v);
// The scroll bar's highest start for a display period.
inline int32_t SayaScrollMax(int32_t count) { return 1001 - count; }

// "保存": the start screen (1 標準画面, 2 鞘取画面, 0 unchanged), both settings saved.
platform::Status SayaTeisuStore(int32_t startScreen);
