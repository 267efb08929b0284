#include "platform/ui/MenuBarHints.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QMenuBar>
#include <QToolTip>

namespace platform {
namespace {

// The caption as Qt turns it into a tool tip when none was given: without
// its mnemonic marks and a trailing ellipsis.
QString CaptionAsTip(QString caption) {
  for (int i = 0; i < caption.size(); ++i)
    if (caption[i] == QLatin1Char('&')) caption.remove(i, 1);  // "&&" leaves one "&"
  if (caption.endsWith(QLatin1String("..."))) caption.chop(3);
  else if (caption.endsWith(QChar(0x2026))) caption.chop(1);
  return caption;
}

class MenuBarHints : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::ToolTip) return false;
    auto* bar = qobject_cast<QMenuBar*>(o);
    if (!bar) return false;
    const auto* help = static_cast<QHelpEvent*>(e);
    QAction* item = bar->actionAt(help->pos());
    const QString hint = item && item->isVisible() ? MenuItemHint(item) : QString();
    if (hint.isEmpty()) {
      QToolTip::hideText();
      e->ignore();
    } else {
      // the hint stays while the pointer is on the item
      QToolTip::showText(help->globalPos(), hint, bar, bar->actionGeometry(item));
    }
    return true;
  }
};

}  // namespace

QString MenuItemHint(const QAction* item) {
  if (!item) return {};
  const QString tip = item->toolTip();
  return tip == CaptionAsTip(item->text()) ? QString() : tip;
}

void InstallMenuBarHints() {
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(new MenuBarHints(app));
}

}  // namespace platform
