#pragma once
// The on-screen key map: the chart's keys as buttons on three pages (plain,
// Shift, Ctrl), laid out like the keyboard, each button under its key's label.
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

class QGroupBox;
class QPushButton;

class TKeyRefAlfabt : public QWidget {
  Q_OBJECT
 public:
  TKeyRefAlfabt();
  ~TKeyRefAlfabt() override;

  QGroupBox* Page(const std::string& name) const;  // GroupBoxNrmal, GroupBoxShift, GroupBoxCntrl
  QPushButton* Button(const std::string& name) const;
  void FormShow();  // labels and pressed states from the chart

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowPage(QGroupBox* page);
  void StoreBounds();
  std::map<std::string, QGroupBox*> pages_;
  std::map<std::string, QPushButton*> buttons_;
};

extern QPointer<TKeyRefAlfabt> KeyRefAlfabt;
void KeyRefAlfabtOpenWindow();
void KeyRefAlfabtReleaseWindow();
// Installs both key windows into the core's key-window link.
void KeyRefWindowsInstall();
