/*
 * Applies the choices of the price-loading settings window to the live settings record and saves
 * it. The parse functions check a typed hour or minute, and the time is stored as a fraction of a
 * day that SetteiTimeSplit turns back. Most choices are single bits of two flag bytes, set or
 * cleared one at a time so that the other bits survive. The re-read sets its bits first and then
 * hands the period to HiashiKabukaRead.
 */
#include "prices/KabukaSettei.h"

#include <cmath>

#include "app/AppState.h"
#include "platform/Pump.h"
#include "prices/KabukaGt.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

namespace {

void Bit(uint8_t& field, uint8_t bit, bool on) {
  if (on) field |= bit;
  else field &= static_cast<uint8_t>(~bit);
}

// A blank answer returns false with an empty reason, which lets the caller tell it from a wrong
// entry, where the reason is filled. The value is written only on success.
bool ParseInRange(const std::string& answer, int32_t low, int32_t high, int32_t& v, std::string& why,
                  const char* what) {
  if (Trim(NumberInputText(answer)).empty()) {
    why.clear();
    return false;
  }
  const platform::Result<int64_t> typed = ReadNumber(answer, what, low, high);
  if (!typed) {
    why = typed.status().Text();
    return false;
  }
  v = static_cast<int32_t>(typed.Value());
  return true;
}

}  // namespace

bool SetteiHourParse(const std::string& answer, int32_t& hour, std::string& why) {
  return ParseInRange(answer, 0, 23, hour, why, "時間");
}

bool SetteiMinuteParse(const std::string& answer, int32_t& minute, std::string& why) {
  return ParseInRange(answer, 0, 59, minute, why, "分");
}

int32_t SetteiMinuteFor(int32_t hour, int32_t minute) { return hour == 15 && minute < 30 ? 30 : minute; }

float SetteiTimeOfDay(int32_t hour, int32_t minute) {
  return static_cast<float>((hour * 3600.0 + minute * 60.0) / 86400.0);
}

void SetteiTimeSplit(float time, int32_t& hour, int32_t& minute) {
  // Rounding to whole seconds undoes the loss of the float: 15:30 is 55800 s, stored as about
  // 0.645833, and comes back as 55800, not 55799. The remainder turns a stored 1.0 into 0:00.
  const int32_t s = static_cast<int32_t>(std::lround(static_cast<double>(time) * 86400.0)) % 86400;
  hour = s / 3600;
  minute = s / 60 % 60;
}

platform::Status SetteiAutoGetSet(bool on, int32_t hour, int32_t minute) {
  TeisuRec.KabukaAutoGet = on ? 1 : 0;
  TeisuRec.KabukaAutoGetTime = SetteiTimeOfDay(hour, minute);
  return TeisuSave(TeisuFilePath);
}

platform::Status SetteiSourceSet(int32_t item) {
  // The yearly header is read once, as a check that the price files open
  // and read: one that cannot be read stops the change, telling why.
  if (platform::Status st = KabukaFileSetOpen(); !st) return st;
  KabukaHeaderRecordType h{};
  const platform::Result<bool> read = KabukaFileSet[4][1].ReadOrEnd(1, &h);
  KabukaFileSetClose();
  if (!read) return read.status();
  // An item other than 0 or 1 leaves the source as it was, though the record is still saved.
  if (item == 0) TeisuRec.KabukaSource = 1;
  if (item == 1) TeisuRec.KabukaSource = 8;
  return TeisuSave(TeisuFilePath);
}

platform::Status SetteiEscSave(const SetteiControls& c) {
  RunFlag = 0;
  auto& t = TeisuRec;
  Bit(t.KabukaGetFlags, 1, c.NewMeigara);
  Bit(t.KabukaGetFlags, 16, false);
  Bit(t.KabukaGetFlags, 128, true);
  Bit(t.AfterLoadRunFlags, 128, false);
  t.KabukaSource = c.Source == 1 ? 8 : 1;
  Bit(t.KabukaGetFlags, 32, c.AutoRun);
  Bit(t.AfterLoadRunFlags, 1, c.Simultn);
  Bit(t.AfterLoadRunFlags, 2, c.Santen);
  Bit(t.AfterLoadRunFlags, 4, c.Month);
  Bit(t.AfterLoadRunFlags, 8, c.Week);
  Bit(t.AfterLoadRunFlags, 16, c.Day);
  Bit(t.AfterLoadRunFlags, 32, c.QvzDay);
  Bit(t.AfterLoadRunFlags, 64, c.QvzWeek);
  Bit(t.KabukaGetFlags, 4, c.Pbr);
  return TeisuSave(TeisuFilePath);
}

platform::Result<bool> SetteiReRead(platform::Asker& ask, int32_t start, int32_t end, const SetteiControls& c) {
  if (end < start) {
    ask.Inform("開始期日・終了期日を正しく指定して下さい。");
    return false;
  }
  auto& t = TeisuRec;
  Bit(t.KabukaGetFlags, 16, false);
  Bit(t.KabukaGetFlags, 64, true);
  Bit(t.KabukaGetFlags, 128, true);
  Bit(t.AfterLoadRunFlags, 128, false);
  if (c.Source == 1) {
    t.KabukaSource = 8;
    NikeiLastReadDate = start - 1;
    if (!ask.YesNo("日経マネー株価データーは最新期日のみＤＬ可能です。\r\r実行しますか？（期日訂正の場合は「Ｎｏ」）"))
      return false;
  } else {
    t.KabukaSource = 1;
  }
  Bit(t.KabukaGetFlags, 1, c.NewMeigara);
  Bit(t.KabukaGetFlags, 2, c.MeigaraData);
  // The destructor puts the mode back to 0 on the failing return as well as on the successful one.
  struct Mode {
    Mode() { KabukaSaiYomikomiMode = 1; }
    ~Mode() { KabukaSaiYomikomiMode = 0; }
  } mode;
  if (platform::Status read = HiashiKabukaRead(ask, 1, start, end); !read) return read;
  // Reached only after a read that succeeded, so a failed one leaves this bit as it was.
  Bit(t.KabukaGetFlags, 8, false);
  return true;
}
