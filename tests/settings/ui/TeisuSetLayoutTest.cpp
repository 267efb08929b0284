// The settings window at its default size: a picture of every page and tab,
// and no control that covers another or reaches outside its box.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include "SettingsFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "settings/ui/TeisuSet.h"

namespace settings_test {
namespace {

// Tests on this fixture leave the base class's cleanup for last, after WindowsRelease has run.
class SettingsLayout : public SettingsTest {
 protected:
  // Since an override replaces the base version, the call to SettingsTest::TearDown has to stay as
  // the final step.
  void TearDown() override {
    velmora_test::WindowsRelease();
    SettingsTest::TearDown();
  }
};

// qobject_cast also accepts subclasses of these types. A plain QWidget used as a container is not
// in the list, so it is passed over together with its children.
bool Ours(QWidget* w) {
  return qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
         qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QGroupBox*>(w) ||
         qobject_cast<QScrollBar*>(w) || qobject_cast<QTabBar*>(w);
}

// A widget without an object name is told by its class and text, as in QLabel "abc". If it has no
// text property, the quotes stay empty.
std::string Name(QWidget* w) {
  std::string n = w->objectName().toStdString();
  if (n.empty()) n = std::string(w->metaObject()->className()) + " \"" + w->property("text").toString().toStdString() + "\"";
  return n;
}

// The controls laid out directly on a page or in one of its group boxes.
std::vector<QWidget*> Controls(QWidget* parent) {
  std::vector<QWidget*> out;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // isVisibleTo asks whether the control would show once its parent does, so a page not yet on
    // screen gives the same answer. Hidden controls may share a place with visible ones.
    if (w && w->isVisibleTo(parent) && Ours(w)) out.push_back(w);
  }
  return out;
}

// What does not fit: text wider or taller than its control.
std::string TextFits(QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  const QString text = w->property("text").toString();
  // This stays 0 for group boxes, scroll bars and tab bars, so the width test cannot fail for
  // them.
  int need = 0;
  // The size hint of a check box or radio button includes its indicator, which the text width
  // alone would miss.
  if (auto* c = qobject_cast<QCheckBox*>(w)) need = c->sizeHint().width();
  else if (auto* r = qobject_cast<QRadioButton*>(w)) need = r->sizeHint().width();
  else if (qobject_cast<QPushButton*>(w)) need = fm.horizontalAdvance(text) + 6;
  else if (qobject_cast<QLabel*>(w)) need = fm.horizontalAdvance(text) + 2;
  else if (qobject_cast<QLineEdit*>(w)) need = fm.horizontalAdvance(text) + 6;
  if (need > w->width()) return Name(w) + " needs " + std::to_string(need) + " px, has " + std::to_string(w->width());
  if (!qobject_cast<QGroupBox*>(w) && !qobject_cast<QScrollBar*>(w) && !qobject_cast<QTabBar*>(w) &&
      w->height() < fm.height())
    return Name(w) + " is lower than its text";
  return "";
}

// geometry() is in the parent's coordinates, as is parent->rect(), so the two compare directly.
// Group boxes are entered recursively and become the parent of their own controls.
void CheckParent(QWidget* parent, const std::string& where) {
  const std::vector<QWidget*> ws = Controls(parent);
  for (size_t i = 0; i < ws.size(); ++i) {
    EXPECT_TRUE(parent->rect().contains(ws[i]->geometry()))
        << where << ": " << Name(ws[i]) << " reaches outside " << Name(parent);
    EXPECT_EQ("", TextFits(ws[i])) << where;
    // Starting at i + 1 takes each pair once. Boxes that only touch, such as x 0 to 9 and x 10 to
    // 19, do not intersect.
    for (size_t j = i + 1; j < ws.size(); ++j)
      EXPECT_FALSE(ws[i]->geometry().intersects(ws[j]->geometry()))
          << where << ": " << Name(ws[i]) << " covers " << Name(ws[j]);
    if (auto* g = qobject_cast<QGroupBox*>(ws[i])) CheckParent(g, where);
  }
}

TEST_F(SettingsLayout, EveryPageAndTabFitsTheDefaultSize) {
  TeisuSetOpenerApply(TeisuOpenerKind::MainMenu);
  TeisuSetFormShow();
  TTeisuSetForm* f = TeisuSetForm;
  ASSERT_TRUE(f);
  // Pending show and layout events must be handled before sizes are read.
  QApplication::processEvents();
  EXPECT_EQ(QSize(421, 594), f->size());
  EXPECT_TRUE(f->rect().contains(f->PageControl1->geometry()));
  // The bar is a pointer to a member of the form, null for a page without inner tabs. Such a page
  // counts as one tab, so the loops check 19 layouts in all.
  const struct { int page; QTabBar* TTeisuSetForm::*bar; int tabs; const char* file; } shots[] = {
      {PageHyoji, &TTeisuSetForm::TabControl3, 8, "hyoji"},
      {PageShihyo1, &TTeisuSetForm::TabControl1, 4, "shihyo1"},
      {PageShihyo2, &TTeisuSetForm::TabControl2, 3, "shihyo2"},
      {PageBaibai, nullptr, 1, "baibai"},
      {PageKouza, nullptr, 1, "kouza"},
      {PageGamen, nullptr, 1, "gamen"},
      {PageMeigara, nullptr, 1, "meigara"},
  };
  for (const auto& s : shots) {
    f->ShowPage(s.page);
    for (int t = 0; t < s.tabs; ++t) {
      if (s.bar) (f->*s.bar)->setCurrentIndex(t);
      QApplication::processEvents();
      QWidget* page = f->Page(s.page);
      const std::string where = std::string(s.file) + " tab " + std::to_string(t);
      EXPECT_EQ(page, f->PageControl1->currentWidget());
      if (s.bar) {
        EXPECT_LE((f->*s.bar)->sizeHint().width(), page->width()) << where << ": tabs cut off";
      }
      CheckParent(page, where);
      // Pictures are saved for the first tab of a page and for all four tabs of shihyo1, ten files
      // in total.
      if (t == 0 || s.page == PageShihyo1)
        f->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/settings-" + s.file + "-" +
                                              std::to_string(t) + ".png"));
    }
  }
  EXPECT_LE(f->PageControl1->tabBar()->sizeHint().width(), f->PageControl1->width()) << "page tabs cut off";
}

}  // namespace
}  // namespace settings_test
