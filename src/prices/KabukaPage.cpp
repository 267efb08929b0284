/*
 * Fetches a stock's portal page and turns texts from such pages into day-file fields.
 * PortalFirstLine brackets its fetch with the pacer, and the saved file, not the fetch's return
 * value, decides whether there is a page. The field converters return false for a figure out of
 * range and leave the caller's output untouched. Irregular pages are logged by appending to a file
 * named after today.
 */
#include "prices/KabukaPage.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "store/HttpGet.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/NumCast.h"
#include "util/TextAdm.h"

// The deadline is on the steady clock, so a change of the system time cannot stretch the wait.
// Messages handled between the sleeps may run other window code before this returns.
void CollectWaitDefault(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    platform::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

namespace {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

platform::Result<bool> PortalFirstLine(const std::string& url, const std::string& path, PagePacer& pacer,
                                       std::string& first) {
  pacer.Before();
  if (!PageFetch(url, path)) (void)PageFetch(url, path);  // the page file tells
  pacer.Done();
  auto loaded = PageLoad(path);
  if (!loaded) return loaded.status();
  if (!loaded.Value()) return false;
  first = PageFirstLine(*loaded.Value());
  return first.find("ご覧になろうとしているページは現在表示できません。") == std::string::npos;
}

void PageFileDrop(const std::string& path) {
  if (path.empty()) return;
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (look && !look.Value().Absent()) (void)platform::DeleteFile(path);
}

bool QuotePriceField(int32_t code, const std::string& text, std::string& field) {
  const std::string t = CleanNumber(text);
  if (t.empty() || t == "---") {
    field = "0";
    return true;
  }
  double x = 0;
  if (!TryStrToFloat(t, x) || x < 0 || x > 2e9) return false;
  const bool point = t.find('.') != std::string::npos;
  // Only a rate written with a decimal point is scaled: 152.34 becomes 15234, while 152 stays 152.
  // For other codes 1234.5 plus 0.5 is cut to 1235.
  const double v = IsRateCode(code) && point ? x * 100 : x;
  int32_t n = 0;
  if (!TruncToInt32(v + 0.5, n)) return false;  // a price the bar's field cannot hold
  field = std::to_string(n);
  return true;
}

bool QuoteVolumeValue(const std::string& text, double& value) {
  double x = 0;
  if (!TryStrToFloat(text, x) || !std::isfinite(x) || x < 0 || x > QuoteVolumeMax) return false;
  value = x;
  return true;
}

std::string DayFieldText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : DelComma(text)) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b != 0x7F) out += ch;
  }
  return Utf8Clean(out);
}

void PagePacer::Before() {
  // A negative lastEnd means no page has ended yet, so the first one goes out at once. At 0.3 s
  // after the last page the full waitMs is waited, not the remainder.
  if (lastEnd >= 0 && SteadySeconds() - lastEnd < 0.432 && CollectWaitLink) CollectWaitLink(waitMs);
}
void PagePacer::Done() { lastEnd = SteadySeconds(); }

std::string CollectUrl(const char* hostKey, const std::string& path) { return WebUrl(hostKey, path); }

platform::Status CollectIrregularLog(const std::string& folder, const std::string& text, int32_t code,
                                     const std::string& what) {
  const std::string dir = DataFolder + folder;
  if (platform::Status st = platform::ForceDirectories(dir); !st) return st;
  return platform::AppendTextLine(
      dir + "株価イレギュラー" + DateToYymmdd(platform::Today()) + ".csv",
      DateToYmdPad(platform::Today()) + "," + text + "," + std::to_string(code) + " " + what);
}
