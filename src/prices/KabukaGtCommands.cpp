#include "prices/KabukaGtCommands.h"

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "prices/KabukaGt.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"

void KabukaStatusAreaClear() {
  if (!KabuGetFormExists() || !KabuGetWindow.Canvas) return;
  platform::Canvas* c = KabuGetWindow.Canvas();
  if (!c) return;
  const auto& o = KabukaStatus;
  c->Rectangle(o.Left, o.AreaTop - 10, o.Left + o.AreaWidth, o.AreaTop + o.AreaHeight - 15);
  KabukaShownForget({o.Left, o.AreaTop - 10, o.Left + o.AreaWidth, o.AreaTop + o.AreaHeight - 15});
}

void SpecificDaySuggest(int32_t today, int32_t hour, int32_t& latest, int32_t& start) {
  if (!IsTradingDay(today)) {
    latest = start = PrevTradingDay(today);
  } else if (hour >= 22) {
    latest = start = today;
  } else if (hour >= 15) {
    latest = today;
    start = PrevTradingDay(today);
  } else {
    latest = start = PrevTradingDay(today);
  }
}

int32_t SinyouZanPublishDate(int32_t date) {
  const int32_t w = DayOfWeekNo(date);
  const int32_t hour = platform::TimeOfDaySeconds() / 3600;
  const bool weekBeforeLast = w <= 2 || (w == 3 && hour < 23);
  return date - (weekBeforeLast ? 14 : 7) + (6 - w);
}

std::string PercentEncode(const std::string& text) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : text) {
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                       ch == '.' || ch == '_' || ch == '~';
    if (plain) {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

std::string KabukaGetHelpUrl() {
  return WebUrl(webhost::Help, "index.php?" + PercentEncode("導入基礎編(目次)") + "#content_2_27");
}

platform::Status KabukaAutoGetOff() {
  // The file's settings are the ones switched off; a file that cannot be read
  // is not written over with the settings in memory.
  const platform::Result<platform::FileLook> look = platform::LookAt(TeisuFilePath);
  if (!look) return look.status();
  if (!look.Value().Absent()) {
    const platform::Status loaded = TeisuLoad(TeisuFilePath);
    if (!loaded) return loaded;
  }
  TeisuRec.KabukaAutoGet = 0;
  return TeisuSave(TeisuFilePath);
}
