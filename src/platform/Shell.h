#pragma once
// Opening a web address in the user's browser. The UI installs the real
// service (InstallQtPlatform); without one nothing is opened.
// Only http and https addresses are passed on; anything else (a file, a
// program, another scheme) is refused with a warning.
#include <string>

namespace platform {

struct ShellService {
  virtual ~ShellService() = default;
  virtual bool OpenUrl(const std::string& url) = 0;  // true when handed over
};

// True for "http://host..." and "https://host..." (scheme in any case) with a
// host and no blanks or control characters.
bool IsWebAddress(const std::string& url);

// Opens `url` in the browser. False (after a warning) when no address is set,
// when it is not a web address, or when no browser could be started.
bool OpenWebPage(const std::string& url);
extern const char* const WebAddressMissingText;  // "接続先のアドレスが設定されていません。"
extern const char* const BrowserMissingText;     // no browser could be started

void SetShellService(ShellService* service);  // nullptr: opens nothing

}  // namespace platform
