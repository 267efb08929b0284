#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/Shell.h"

namespace platform {
namespace {

struct QtShell : ShellService {
  bool OpenUrl(const std::string& url) override {
    QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    if (!u.isValid()) return false;
    return QDesktopServices::openUrl(u);
  }
};

}  // namespace

void InstallQtShell() {
  static QtShell shell;
  SetShellService(&shell);
}

}  // namespace platform
