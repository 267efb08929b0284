#pragma once
// The settings window opened offscreen, with helpers that act on its controls
// as a user does.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include "SettingsFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "settings/ui/TeisuSet.h"

namespace settings_test {

class WindowTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    TeisuFilePath = DataFolder + "定数List141129.Dat";
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    SettingsTest::TearDown();
  }
  TTeisuSetForm* Open(TeisuOpenerKind opener = TeisuOpenerKind::MainMenu) {
    TeisuSetOpenerApply(opener);  // as the opener does before it opens the window
    TeisuSetFormShow();
    QApplication::processEvents();
    return TeisuSetForm;
  }
  TTeisuSetForm* F() { return TeisuSetForm; }
  QLineEdit* E(const std::string& n) { return F()->C<QLineEdit>(n); }
  QCheckBox* K(const std::string& n) { return F()->C<QCheckBox>(n); }
  QPushButton* B(const std::string& n) { return F()->C<QPushButton>(n); }
  TeisuColorBox* Clr(const std::string& n) { return F()->C<TeisuColorBox>(n); }
  // A user's edit: the box gets the text and reports it as typed.
  void Type(const std::string& n, const std::string& text) {
    QLineEdit* e = E(n);
    ASSERT_TRUE(e) << n;
    e->setText(QString::fromStdString(text));
    emit e->textEdited(e->text());
  }
  void Finish(const std::string& n) { emit E(n)->editingFinished(); }
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  void Tab(QTabBar* bar, int t) { bar->setCurrentIndex(t); }
  // Refill a tabbed page by leaving its tab and coming back.
  void Refill(QTabBar* bar) {
    const int t = bar->currentIndex();
    bar->setCurrentIndex(t == 0 ? 1 : 0);
    bar->setCurrentIndex(t);
  }
  QRadioButton* Radio(const char* group, int item) {
    auto* g = F()->Component(group);
    return g ? g->findChildren<QRadioButton*>().value(item) : nullptr;
  }
  int RadioItem(const char* group) {
    auto* g = F()->Component(group);
    if (!g) return -2;
    const auto items = g->findChildren<QRadioButton*>();
    for (int i = 0; i < items.size(); ++i)
      if (items[i]->isChecked()) return i;
    return -1;
  }
};

}  // namespace settings_test
