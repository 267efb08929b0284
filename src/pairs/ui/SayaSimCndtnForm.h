#pragma once
// The spread conditions window: the simulation layout "鞘シミュレーション設定"
// and the detection layout "仕掛決裁検出設定". Every box shows one bit of the
// pair settings and every edit one field (pairs/SayaJoken.h).
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <map>
#include <string>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TSayaSimCndtnForm : public QDialog {
  Q_OBJECT
 public:
  TSayaSimCndtnForm();
  ~TSayaSimCndtnForm() override;

  std::map<std::string, QCheckBox*> Boxes;
  std::map<std::string, QLineEdit*> Edits;
  std::map<std::string, QPushButton*> Buttons;
  QRadioButton* MasiDama[5] = {};
  QDateEdit *StartPicker = nullptr, *EndPicker = nullptr, *TenpaiPicker = nullptr;
  bool Detection = false;  // the layout shown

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
  void Refill();
  void StorePosition();
  bool filling_ = false;
  bool released_ = false;
};

extern QPointer<TSayaSimCndtnForm> SayaSimCndtnForm;

void RegisterSayaSimCndtnWindows();
