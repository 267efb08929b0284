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
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

#include "TempDir.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/TextGridView.h"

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

// Cells of a text grid whose text is wider than the cell (2 px kept off
// either edge), every row of the model, scrolled into view or not.
void GridFaults(const platform::TextGridView* view, std::vector<std::string>& faults) {
  const TextGrid* g = view->Grid();
  if (!g) return;
  platform::QtCanvas cv(1, 1);
  cv.SetFontName(view->CellFontName());
  cv.SetFontHeight(view->CellFontHeight());
  int told = 0;
  for (int c = 0; c < g->ColCount(); ++c) {
    const int w = view->ColWidth(c);
    if (w <= 0) continue;
    for (int r = 0; r < g->RowCount(); ++r) {
      const std::string& t = g->Cell(c, r);
      if (t.empty()) continue;
      cv.SetFontBold(view->StyleOf && view->StyleOf(c, r).bold);
      const int need = cv.TextWidth(t) + 4;
      if (need <= w) continue;
      if (++told <= 8)
        faults.push_back(view->objectName().toStdString() + " cell " + std::to_string(c) + "," + std::to_string(r) +
                         " \"" + t + "\" needs " + std::to_string(need) + " px, has " + std::to_string(w));
    }
  }
  if (told > 8) faults.push_back(view->objectName().toStdString() + ": " + std::to_string(told - 8) + " more cut cells");
}

// A figure box (right-aligned) whose text is wider than the room inside its
// frame. Names and paths are left-aligned and scroll as the user reads them.
void BoxFault(const QLineEdit* e, std::vector<std::string>& faults) {
  if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal || !(e->alignment() & Qt::AlignRight)) return;
  // where the style puts the text, less the margins and the 2 px QLineEdit keeps either side
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.rect = e->contentsRect();
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  opt.state |= QStyle::State_Sunken;
  const QRect text = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
  const QMargins m = e->textMargins();
  const int room = text.width() - m.left() - m.right() - 2 * 2;
  const int need = e->fontMetrics().horizontalAdvance(e->text());
  if (need > room)
    faults.push_back(Name(e) + " shows \"" + e->text().toStdString() + "\" in " + std::to_string(room) +
                     " px, needs " + std::to_string(need));
}

// A control of a scroll area's contents that lies outside its view: the
// user scrolls to it.
bool ScrolledOut(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<const QScrollArea*>(p)) {
      const QWidget* view = area->viewport();
      return !view->rect().contains(w->mapTo(view, w->rect().center()));
    }
  return false;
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
    if (auto* grid = qobject_cast<platform::TextGridView*>(w)) {
      GridFaults(grid, faults);
      continue;
    }
    if (auto* box = qobject_cast<QLineEdit*>(w); box && !Control(w->parentWidget())) BoxFault(box, faults);
    const bool group = qobject_cast<QGroupBox*>(w) != nullptr;
    if (!Control(w) && !group) continue;
    // the control's own spinner or line edit inside it counts as the control
    if (Control(w->parentWidget()) && !qobject_cast<QGroupBox*>(w->parentWidget())) continue;
    if (!group && !ScrolledOut(w)) {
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
