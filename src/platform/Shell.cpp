/*
 * Checks a web address and hands it to the installed service, turning each refusal or failure into
 * a warning and a false result. OpenWebPage sorts out unset addresses first, then whatever
 * IsWebAddress refuses, and only then calls `current`. That pointer stays non-null: it starts at
 * noShell, and SetShellService goes back to noShell for nullptr.
 */
#include "platform/Shell.h"

#include <cctype>

#include "platform/Dialogs.h"

namespace platform {
namespace {

struct NoShell : ShellService {
  bool OpenUrl(const std::string&) override { return false; }
};
NoShell noShell;
ShellService* current = &noShell;

// `prefix` must be lower case, since only the characters of `s` are folded.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
  size_t hostStart;
  if (StartsWithNoCase(url, "http://"))
    hostStart = 7;
  else if (StartsWithNoCase(url, "https://"))
    hostStart = 8;
  else
    return false;
  // As unsigned char, UTF-8 bytes from 0x80 up don't turn negative and pass for control
  // characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return hostStart < url.size() && url[hostStart] != '/' && url[hostStart] != '?' && url[hostStart] != '#';
}

const char* const WebAddressMissingText = "接続先のアドレスが設定されていません。";
const char* const BrowserMissingText = "ブラウザを開けませんでした。ブラウザが使えるか確かめて下さい。";

bool OpenWebPage(const std::string& url) {
  if (url.empty() || url == "http://" || url == "https://") {
    ShowWarning(WebAddressMissingText);
    return false;
  }
  if (!IsWebAddress(url)) {
    ShowWarning("ウェブページのアドレスではないので開きません。\n" + url);
    return false;
  }
  if (!current->OpenUrl(url)) {
    ShowWarning(std::string(BrowserMissingText) + "\n" + url);
    return false;
  }
  return true;
}

void SetShellService(ShellService* service) { current = service ? service : &noShell; }

}  // namespace platform
