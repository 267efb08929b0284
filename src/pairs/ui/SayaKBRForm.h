#pragma once
// The spread chart's key map window: three pages of key tops (plain, Shift,
// Ctrl), one visible at a time, with the command buttons of the core's table
// (pairs/SayaKeyMap.h) beside their keys. A tool window beside the chart; its
// keys switch pages and close it.
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

class QGroupBox;
class QPushButton;

class TSayaKBRForm : public QWidget {
  Q_OBJECT
 public:
  TSayaKBRForm();
  ~TSayaKBRForm() override;

  QGroupBox* GroupBoxSayaNrmal = nullptr;
  QGroupBox* GroupBoxShiftSaya = nullptr;
  QGroupBox* GroupBoxCntSaya = nullptr;
  // Button by component name (nullptr when there is none).
  QPushButton* Button(const std::string& name) const;
  void PageShow(int page);
  void Release();

  void FormCreate();
  void FormKeyDown(int key);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::map<std::string, QPushButton*> buttons_;
};

extern QPointer<TSayaKBRForm> SayaKBRForm;

// Installs the key map's window link (called by RegisterPairsWindows).
void RegisterSayaKBRWindows();
