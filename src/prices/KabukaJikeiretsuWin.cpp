// What the time-series window does beside its runs: the code-range prompts,
// the return to the chart after a single-stock synthesis, and the reset.
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "platform/Clock.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaJikeiretsu.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

namespace {

bool Listed(int32_t code) { return MeigaraIndexSearch(code) != MeigaraNotFound; }
std::string NameOf(int32_t code) {
  const int32_t i = MeigaraIndexSearch(code);
  return i == MeigaraNotFound ? std::string() : MeigaraList[i].Name.Get();
}
int32_t FirstCode() { return MeigaraCount >= 1 ? MeigaraList[1].Code : 0; }
int32_t LastCode() { return MeigaraCount >= 1 ? MeigaraList[MeigaraCount].Code : 0; }

// The next listed code at or above c (the last code beyond the list), or at
// or below c (the first code when none lies below).
int32_t StepUp(int32_t c) {
  for (; c < LastCode(); ++c)
    if (Listed(c)) return c;
  return LastCode();
}
int32_t StepDown(int32_t c) {
  for (; c > FirstCode(); --c)
    if (Listed(c)) return c;
  return FirstCode();
}

void Set(JikeiretuCodeField& f, int32_t code) {
  f.code = PadLeft(std::to_string(code), 4);
  f.name = NameOf(code);
}

struct Variant {
  bool start;          // edits the start field
  bool dotCut;         // the part before "." is the code
  int32_t high;        // highest accepted code (the lowest is 1001)
  bool clampLow;       // a code below 1001 becomes 1001
  bool clampHigh;      // a code above the highest becomes the highest
  bool missingText;    // "は有りません。" while stepping
  bool keepTyped;      // a listed code keeps the answer as typed
  // Single-stock mode: the start pair is copied to the end pair after a
  // listed code, after a stepped code, after an answer that is no code.
  bool copyListed, copyStepped, copyNoCode;
};

Variant VariantOf(CodePromptKind k) {
  switch (k) {
    case CodePromptKind::ReadStart: return {true, true, 9997, false, false, true, true, true, true, false};
    case CodePromptKind::SinyouStart: return {true, true, 9997, false, false, true, true, true, false, false};
    case CodePromptKind::ReadEnd:
    case CodePromptKind::SinyouEnd: return {false, false, 9997, false, false, true, true, false, false, false};
    case CodePromptKind::GouseiStart: return {true, true, 9997, true, false, false, false, true, true, true};
    case CodePromptKind::GouseiEnd: return {false, true, 9997, false, true, false, false, false, false, false};
    case CodePromptKind::HistoryStart: return {true, true, 9999, false, false, false, true, true, false, false};
    case CodePromptKind::HistoryEnd: return {false, true, 9999, false, false, false, true, false, false, false};
  }
  return {};
}

}  // namespace

void JikeiretuCodePrompt(platform::Asker& ask, CodePromptKind kind, bool unique, JikeiretuCodeField& start,
                         JikeiretuCodeField& end) {
  const Variant v = VariantOf(kind);
  if (!v.start && unique) {
    // The end field follows the start field in single-stock mode.
    if (kind == CodePromptKind::ReadEnd) end = start;
    return;
  }
  if (kind == CodePromptKind::HistoryStart) JikeiretuUniqueSymbol.clear();
  JikeiretuCodeField& f = v.start ? start : end;
  const JikeiretuCodeField remembered = f;
  const std::string answer = ask.Input(v.start ? "開始銘柄記入" : "終了銘柄記入",
                                       v.start ? "開始銘柄を記入" : "終了銘柄を記入", DelComma(f.code));
  auto copy = [&](bool when) {
    if (when && unique) end = start;
  };
  const bool hasDot = answer.find('.') != std::string::npos;
  const std::string codeText = v.dotCut && hasDot ? answer.substr(0, answer.find('.')) : answer;
  const platform::Result<int64_t> typed = ReadNumber(codeText, "", INT32_MIN, INT32_MAX);
  int32_t code = typed ? static_cast<int32_t>(typed.Value()) : 0;
  if (Trim(answer).empty() || !typed) {
    f = remembered;
    copy(v.copyNoCode);
    return;
  }
  if (kind == CodePromptKind::HistoryStart && unique && hasDot) JikeiretuUniqueSymbol = Trim(answer);
  if (code < 1001) {
    if (!v.clampLow) return;
    code = 1001;
  }
  if (code > v.high) {
    if (!v.clampHigh) return;
    code = v.high;
  }
  if (code > LastCode()) {
    Set(f, LastCode());
    return;
  }
  if (Listed(code)) {
    f.code = PadLeft(v.keepTyped ? Trim(NumberInputText(answer)) : std::to_string(code), 4);
    f.name = NameOf(code);
    copy(v.copyListed);
    return;
  }
  if (v.missingText) f.name = Trim(answer) + "は有りません。";
  Set(f, v.start ? StepUp(code) : StepDown(code));
  copy(v.copyStepped);
}

void JikeiretuChartReturn(int32_t code) {
  CurMeigaraIndex = MeigaraIndexSearch(code);
  if (CurMeigaraIndex != MeigaraNotFound) {
    CurMeigaraCode = code;
    CurMeigaraSlot = MeigaraList[CurMeigaraIndex].Slot;
  }
  CurAshi = AshiType::Day;
  HiashiGeneration = -1;
  ShuashiGeneration = -1;
  ChartKind = ChartKindType::Kabuka;
  PlanPanelFlags = 1;
  ChartClearOnDraw = 1;
  LowCoefSkip = 0;
  PrevMeigaraCode = 0;
  auto& t = TeisuRec;
  t.ChartToolFlags = 0;
  t.VolDispFlags = 1;
  t.SimDispFlags = static_cast<uint8_t>((t.SimDispFlags & ~32) | 1);
  t.RosokuFlags = static_cast<uint8_t>((t.RosokuFlags | 1) & ~(2 | 8 | 32 | 64));
  if (t.DayAsiCount < 30 || t.DayAsiCount > 1000) t.DayAsiCount = 242;
  VisibleBarCount = t.DayAsiCount;
  if (t.WeekAsiCount < 30 || t.WeekAsiCount > 1000) t.WeekAsiCount = 105;
  t.Day5QvzFlags = 0;
  // the chart window's daily bars; without the chart area, the chart state alone
  if (!nav::Call(nav::HiashiSelect)) HiashiSelect();
}
