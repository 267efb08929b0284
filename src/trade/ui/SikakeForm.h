#pragma once
// The planned-entry window "売買データー記録": the three plans of the current
// stock (trade/Sikake.h), each with its date, price, shares and direction.
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string>

#include "platform/Status.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TDateKansuForm : public QDialog {
  Q_OBJECT
 public:
  TDateKansuForm();
  ~TDateKansuForm() override;

  struct PlanControls {
    QLabel* Date = nullptr;  // the plan date ("YY/MM/DD", empty for none)
    QPushButton *DateButton = nullptr, *DateAdvance = nullptr, *JikaButton = nullptr;
    QLineEdit *Kabuka = nullptr, *Kabusu = nullptr;
    QPushButton *Fix = nullptr, *VolDown = nullptr, *VolUp = nullptr, *Copy = nullptr, *Erase = nullptr;
    QRadioButton* Baibai[3] = {};  // 買, 売, 停止
  };
  PlanControls Plan[4];  // 1..3
  QLabel *LabelCode = nullptr, *LabelConame = nullptr;
  QPushButton *ButtonDataTenki = nullptr, *ButtonDataEraseAll = nullptr, *ButtonDataSet = nullptr, *ButtonExit = nullptr;

  // Shows the plans of SikakeState.
  void Show();
  bool FormKeyDown(int vk, uint8_t shift);
  void ButtonDataSetClick();  // 保存終了
  void ButtonExitClick();     // 終 了
  // A change of data folder: the plans typed and not saved yet, saved as
  // 保存終了 saves them (the window stays; the change closes it).
  platform::Status FolderSave();
  // What FolderSave would refuse, found without writing (nothing typed: Ok).
  platform::Status FolderSaveCheck() const;
  // Whether the window holds plans typed and not on disk yet.
  bool Unsaved() const;
  // Asked for the stock `other` while it shows another: its typing saved
  // into its own stock's record first; false, the user told why, when that
  // save is refused (the window stays as it is).
  bool SavedBeforeAnother(int32_t other);
  // The first place of an opening: beside the chart, its caption and menu
  // bar left in sight (the window manager's place while no chart is shown).
  void PlaceFirst();
  // Released without saving and without a chart redraw (the chart closing).
  void Release();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Take() const;  // the user's choices and typed texts into SikakeState
  bool released_ = false;
};

extern QPointer<TDateKansuForm> DateKansuForm;

// Closes the window when it is open; else opens it with the caption for the current stock.
void SikakeFormDisp(const std::string& caption);
