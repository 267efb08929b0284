/*
 * Keeps a table of web addresses by key, read from a text file of "key = address" lines in a given
 * folder, and builds page addresses from it. WebHostsLoad fills the shared map g_hosts through
 * WebHostsParse, or writes a template when the file is absent. Lookups go through WebHost, which
 * yields an empty string for a source that is not usable; WebUrl and HelpPageOpen pass that on as
 * "not configured". Until a load or parse has run, every lookup comes back empty.
 */
#include "store/WebHosts.h"

#include <map>

#include "app/State.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "store/StoreCommon.h"

const char* const WebHostsFileName = "WebHosts.txt";

namespace {

std::map<std::string, std::string> g_hosts;

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool IsWebUrl(const std::string& v) {
  return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
}

}  // namespace

const std::vector<std::string>& WebHostKeys() {
  static const std::vector<std::string> keys = {webhost::PriceShare, webhost::QuotePortal, webhost::QuoteHistory,
                                                webhost::QuoteFallback, webhost::MarketNews, webhost::StockInfo,
                                                webhost::Broker,     webhost::Archive,
                                                webhost::Newsletter, webhost::Help,       webhost::FreeData};
  return keys;
}

// Replaces the whole table, so keys absent from the lines are dropped. For a repeated key the last
// line wins, even if its value is empty.
void WebHostsParse(const std::vector<std::string>& lines) {
  g_hosts.clear();
  for (const std::string& raw : lines) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first '=' only, so an address may hold more: "K = u?a=b" gives key "K" and
    // value "u?a=b".
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (!key.empty()) g_hosts[key] = value;
  }
}

platform::Status WebHostsLoad(const std::string& folder) {
  std::string path = platform::IncludeTrailingSlash(folder) + WebHostsFileName;
  std::vector<std::string> lines;
  // A file that cannot be looked at is not written afresh over: every source
  // counts as not configured, and the failure says why.
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) {
    g_hosts.clear();
    return there.status();
  }
  if (there.Value()) {
    if (platform::Status st = platform::ReadTextLines(platform::ResolvePath(path), lines); !st) {
      g_hosts.clear();
      return st;
    }
    WebHostsParse(lines);
    return {};
  }
  g_hosts.clear();
  lines = {"# Velmora の Web 接続先 (キー = URL)。空欄の接続先は使いません。",
           "# PriceShare: 株価共有サービス / QuotePortal: 株価ポータル / QuoteHistory: 株価ポータルの旧時系列ページ",
           "# QuoteFallback: 予備の株価サイト",
           "# MarketNews: 市況ニュース / StockInfo: 株式情報サイト（指数出来高） / Broker: 証券会社ページ / Archive: 株価アーカイブ",
           "# Newsletter: QVZ通信 / Help: ヘルプページ / FreeData: 業績データの公開サイト"};
  // Values are left empty, so the fresh file reads back as no source configured, matching the
  // cleared map.
  for (const std::string& k : WebHostKeys()) lines.push_back(k + " =");
  return platform::WriteTextLines(path, lines);
}

// Unknown keys and values without a web prefix look the same to the caller: both give "".
std::string WebHost(const std::string& key) {
  auto it = g_hosts.find(key);
  if (it == g_hosts.end() || !IsWebUrl(it->second)) return "";
  return it->second;
}

bool WebHostConfigured(const std::string& key) { return !WebHost(key).empty(); }

const char* const HelpHostMissingText = "ヘルプページの接続先が設定されていません。（WebHosts.txt）";

bool HelpPageOpen(platform::Asker& ask, const std::string& page) {
  const std::string url = WebUrl(webhost::Help, page);
  if (url.empty()) {
    ask.Inform(HelpHostMissingText);
    return false;
  }
  platform::OpenWebPage(url);
  return true;
}

// Joins with exactly one slash at the seam: "h/" and "/p", "h" and "p", or "h/" and "p" all give
// "h/p".
std::string WebUrl(const std::string& key, const std::string& path) {
  std::string host = WebHost(key);
  if (host.empty()) return "";
  if (path.empty()) return host;
  bool hostSlash = host.back() == '/';
  bool pathSlash = path.front() == '/';
  if (hostSlash && pathSlash) return host + path.substr(1);
  if (!hostSlash && !pathSlash) return host + "/" + path;
  return host + path;
}

void WebHostsReset() { g_hosts.clear(); }

namespace {
const app::StateReset kWebHostsReset{"store/WebHosts", WebHostsReset, app::AtFolderChange::LetGoAll()};
}  // namespace

