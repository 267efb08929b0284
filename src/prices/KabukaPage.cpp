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
#include "util/TextAdm.h"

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

std::vector<std::string> PageLines(std::string_view b) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < b.size()) {
    const size_t cr = b.find('\r', i);
    if (cr == std::string_view::npos) {
      out.emplace_back(b.substr(i));
      break;
    }
    out.emplace_back(b.substr(i, cr - i));
    i = cr + 1;
    if (i < b.size() && b[i] == '\n') ++i;
  }
  return out;
}

std::string PageFirstLine(std::string_view b) { return std::string(b.substr(0, b.find('\r'))); }

bool PageLoad(const std::string& path, std::string& bytes) {
  const std::string p = platform::ResolvePath(path);
  return platform::FileExists(p) && platform::ReadWholeFile(p, bytes);
}

bool PageFetch(const std::string& url, const std::string& path) {
  // A page left from before that cannot be removed would pass for the new one.
  if (platform::FileExists(platform::ResolvePath(path)) && !platform::DeleteFile(platform::ResolvePath(path)))
    return false;
  if (!url.empty()) UrlDownload(url, path);
  return platform::FileExists(path);
}

bool PortalFirstLine(const std::string& url, const std::string& path, PagePacer& pacer, std::string& first) {
  pacer.Before();
  if (!PageFetch(url, path)) PageFetch(url, path);
  pacer.Done();
  std::string bytes;
  if (!PageLoad(path, bytes)) return false;
  first = PageFirstLine(bytes);
  return first.find("ご覧になろうとしているページは現在表示できません。") == std::string::npos;
}

bool CutTo(std::string& s, std::string_view m) {
  const size_t p = s.find(m);
  if (p == std::string::npos) {
    s.clear();
    return false;
  }
  s.erase(0, p);
  return true;
}

bool CutPast(std::string& s, std::string_view m) {
  const size_t p = s.find(m);
  if (p == std::string::npos) {
    s.clear();
    return false;
  }
  s.erase(0, p + m.size());
  return true;
}

std::string TextBefore(const std::string& s, std::string_view m) {
  const size_t p = s.find(m);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string CleanNumber(const std::string& s) { return Trim(DelComma(s)); }

std::string Utf8Clean(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n > 1) {
      // over-long forms and surrogates
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      if ((n == 2 && c < 0xC2) || (n == 3 && c == 0xE0 && c1 < 0xA0) || (n == 3 && c == 0xED && c1 >= 0xA0) ||
          (n == 4 && c == 0xF0 && c1 < 0x90) || (n == 4 && (c > 0xF4 || (c == 0xF4 && c1 >= 0x90))))
        ok = false;
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string TitleBracket(const std::string& page) {
  const size_t t = page.find("<title>");
  if (t == std::string::npos) return {};
  const size_t end = page.find("</title>", t);
  const size_t a = page.find("【", t);
  if (a == std::string::npos || (end != std::string::npos && a > end)) return {};
  const size_t b = page.find("】", a);
  if (b == std::string::npos) return {};
  return page.substr(a + 3, b - a - 3);
}

bool TitleNamesOtherCode(const std::string& bracket, int32_t code, const std::string& symbol) {
  if (bracket.empty()) return false;
  for (char c : bracket) {
    const bool codeChar = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '.' || c == '=';
    if (!codeChar) return false;  // a name, not a code
  }
  if (bracket == symbol || bracket == std::to_string(code)) return false;
  return !(symbol.size() > 2 && symbol.compare(symbol.size() - 2, 2, ".T") == 0 &&
           bracket == symbol.substr(0, symbol.size() - 2));
}

bool ErrorPageCheck(int32_t code, const std::string& page, const std::string& pagePath) {
  struct Row {
    const char* text;
    bool deleteFile;
  };
  static const Row rows[] = {
      {"指定されたページは表示できません。", true},
      {"ご覧になろうとしているページは現在表示できません。", true},
      {"【】：", true},
      {"該当する銘柄は見つかりませんでした", true},
      {"指定されたページまたは銘柄は存在しません", true},
      {"一致する銘柄は見つかりませんでした", true},
      {"時系列情報がありません", true},
      {"該当する期間のデータはありません。", true},
      {"この検索期間の価格データはありません。", true},
      {"障害が発生しているため", false},
      {"ページが表示できません", false},
      {"【お知らせ】市場統合により、旧大証銘柄は更新されません", false},
  };
  auto drop = [&] {
    const std::string p = platform::ResolvePath(pagePath);
    // A page that stays is removed before the next fetch of that path.
    if (!pagePath.empty() && platform::FileExists(p)) (void)platform::DeleteFile(p);
  };
  for (const Row& r : rows) {
    if (page.find(r.text) != std::string::npos) {
      if (r.deleteFile) drop();
      return true;
    }
  }
  if (code >= 1300 && page.find(std::to_string(code)) == std::string::npos) {
    drop();
    return true;
  }
  return false;
}

std::string PortalSymbol(int32_t code) {
  switch (code) {
    case 1001: return "998407.O";
    case 1002: return "998405.T";
    case 1003: return "USDJPY=X";
    case 1008: return "EURJPY=X";
    case 1004: case 1005: case 1006: case 1007: case 1011: return "";
    default: return std::to_string(code) + ".T";
  }
}

std::string FallbackSymbol(int32_t code) {
  switch (code) {
    case 1001: return "100000018";
    case 1002: return "KSISU1000";
    case 1003: case 1005: case 1008: return "";
    default: return std::to_string(code);
  }
}

bool IsRateCode(int32_t code) { return code == 1003 || code == 1005 || code == 1008; }

bool QuotePriceField(int32_t code, const std::string& text, std::string& field) {
  const std::string t = CleanNumber(text);
  if (t.empty() || t == "---") {
    field = "0";
    return true;
  }
  double x = 0;
  if (!TryStrToFloat(t, x) || x < 0 || x > 2e9) return false;
  const bool point = t.find('.') != std::string::npos;
  const double v = IsRateCode(code) && point ? x * 100 : x;
  field = std::to_string(static_cast<int64_t>(std::trunc(v + 0.5)));
  return true;
}

std::string FallbackMarket(int32_t code, const std::string& text, size_t skip, std::string* labelCode) {
  const size_t amp = text.find('&');
  if (labelCode) *labelCode = amp == std::string::npos ? std::string() : Trim(text.substr(0, amp));
  if (code >= 1001 && code <= 1300) return amp == std::string::npos ? std::string() : text.substr(0, amp);
  if (amp == std::string::npos) return text;
  const std::string m = amp + 1 + skip <= text.size() ? text.substr(amp + 1 + skip) : std::string();
  static const struct {
    const char* head;
    const char* written;
  } table[] = {{"東証プライム", "東証PRM"}, {"東証スタンダード", "東証STD"}, {"東証グロース", "東証GRT"}, {"東証", "東証"}};
  for (const auto& r : table)
    if (m.rfind(r.head, 0) == 0) return r.written;
  return m;
}

void PagePacer::Before() {
  if (lastEnd >= 0 && SteadySeconds() - lastEnd < 0.432 && CollectWaitLink) CollectWaitLink(waitMs);
}
void PagePacer::Done() { lastEnd = SteadySeconds(); }

std::string CollectUrl(const char* hostKey, const std::string& path) { return WebUrl(hostKey, path); }

void CollectIrregularLog(const std::string& folder, const std::string& text, int32_t code, const std::string& what) {
  const std::string dir = DataFolder + folder;
  platform::ThrowIfFailed(platform::ForceDirectories(dir));
  platform::ThrowIfFailed(
      platform::AppendTextLine(dir + "株価イレギュラー" + DateToYymmdd(platform::Today()) + ".csv",
                               DateToYmdPad(platform::Today()) + "," + text + "," + std::to_string(code) + " " + what));
}
