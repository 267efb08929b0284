#pragma once
// The spread conditions window: the simulation layout "鞘シミュレーション設定"
// and the detection layout "仕掛決裁検出設定". Every box shows one bit of the
// pair settings and every edit one field (pairs/SayaJoken.h).
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <map>
#include <string>

#include "store/WriteSubject.h"

class QCheckBox;
class QWidget;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TSayaSimCndtnForm : public QDialog {
  Q_OBJECT
 public:
  TSayaSimCndtnForm();
  ~TSayaSimCndtnForm() override;

  // The panels of both layouts by name, and the controls by name.
  std::map<std::string, QWidget*> Panels;
  std::map<std::string, QCheckBox*> Boxes;
  std::map<std::string, QLineEdit*> Edits;
  std::map<std::string, QPushButton*> Buttons;
  QRadioButton* MasiDama[5] = {};
  QDateEdit *StartPicker = nullptr, *EndPicker = nullptr, *TenpaiPicker = nullptr;
  bool Detection = false;  // the layout shown
  // The data folder the window was filled from: the pair settings it writes
  // are that folder's, and nothing is written once another one is in use.
  std::string Folder;
  // The pair the spread chart drew when the window was filled: the pair the
  // simulation runs on, and the only one the window writes.
  store::SubjectHolder Shown;

  void SimModeSet();
  void SimJokenDisp();
  void KensyutuModeSet();
  void KensyutuJokenDisp();
  bool Click(const std::string& name);
  bool FormKeyDown(int vk, uint8_t shift);
  void Release();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QWidget* PanelMade(const std::string& name);
  QWidget* ControlMade(int kind, const std::string& name, const char* text, QWidget* panel);
  // Every control at its place, in its panel.
  void BuildRows();
  // The panels of the layout shown at their places, the others hidden.
  void LayOut();
  // Whether the window's folder is still the one in use (else the user is told).
  bool FolderHeld();
  void Refill();
  // Where it opens, and what it keeps of it when it closes.
  void Place();
  void StorePosition();
  bool filling_ = false;
  bool released_ = false;
};

extern QPointer<TSayaSimCndtnForm> SayaSimCndtnForm;

void RegisterSayaSimCndtnWindows();
