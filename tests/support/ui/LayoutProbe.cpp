#include "LayoutProbe.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

#include "TempDir.h"

namespace velmora_test {
namespace {

std::string Name(const QWidget* w) {
  std::string n = w->objectName().toStdString();
  const QString text = w->property("text").toString();
  const QString title = w->property("title").toString();
  n += std::string(" (") + w->metaObject()->className();
  if (!text.isEmpty()) n += " \"" + text.toStdString() + "\"";
  else if (!title.isEmpty()) n += " \"" + title.toStdString() + "\"";
  return n + ")";
}

bool Control(const QWidget* w) {
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w);
}

// The widest line of a text.
int TextWidth(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
  return w;
}

// The width a control's text needs, 0 when it has none to check.
int Needed(const QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  if (auto* c = qobject_cast<const QCheckBox*>(w)) return c->text().isEmpty() ? 0 : c->sizeHint().width();
  if (auto* r = qobject_cast<const QRadioButton*>(w)) return r->text().isEmpty() ? 0 : r->sizeHint().width();
  if (auto* b = qobject_cast<const QPushButton*>(w)) {
    if (b->text().isEmpty()) return 0;
    return TextWidth(fm, b->text()) + 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) + 2;
  }
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text())) return 0;
    const QMargins m = l->contentsMargins();
    return TextWidth(fm, l->text()) + m.left() + m.right() + 2 * l->margin();
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    if (g->title().isEmpty()) return 0;
    // where the style puts the title, and the title's own width from there
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    return std::max(0, label.left()) + fm.horizontalAdvance(g->title());
  }
  return 0;
}

}  // namespace

std::vector<std::string> LayoutFaults(QWidget* window) {
  std::vector<std::string> faults;
  QApplication::processEvents();
  for (QChar ch : window->windowTitle())
    if (ch.unicode() < 0x20) {
      faults.push_back("window title \"" + window->windowTitle().toStdString() + "\" holds a control character");
      break;
    }
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->window() != window) continue;
    if (auto* bar = qobject_cast<QStatusBar*>(w)) {
      if (bar->height() < bar->fontMetrics().height())
        faults.push_back(Name(w) + " is " + std::to_string(bar->height()) + " px high");
      continue;
    }
    const bool group = qobject_cast<QGroupBox*>(w) != nullptr;
    if (!Control(w) && !group) continue;
    // the control's own spinner or line edit inside it counts as the control
    if (Control(w->parentWidget()) && !qobject_cast<QGroupBox*>(w->parentWidget())) continue;
    if (!group) {
      const QPoint centre = w->mapTo(window, w->rect().center());
      QWidget* hit = window->childAt(centre);
      // a label under a label of the same text is that label's drop shadow
      const auto* label = qobject_cast<const QLabel*>(w);
      const auto* over = qobject_cast<const QLabel*>(hit);
      const bool shadow = label && over && label->text() == over->text();
      if (hit != w && !w->isAncestorOf(hit) && !shadow)
        faults.push_back(Name(w) + " is covered at its centre by " + (hit ? Name(hit) : std::string("nothing")));
    }
    const int need = Needed(w);
    if (need > w->width())
      faults.push_back(Name(w) + " needs " + std::to_string(need) + " px for its text, has " +
                       std::to_string(w->width()));
  }
  return faults;
}

void ShowAndShoot(QWidget* window, const std::string& file) {
  window->show();
  QApplication::processEvents();
  const QString dir = QString::fromStdString(OutputDir());
  QDir().mkpath(dir);
  window->grab().save(dir + "/" + QString::fromStdString(file));
}

}  // namespace velmora_test
