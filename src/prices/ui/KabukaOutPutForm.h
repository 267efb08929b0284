#pragma once
// The price output window "株価出力": a stock's series or one date of the
// whole list, to a text file or to the printer.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>

#include "prices/KabukaOutPut.h"

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;

class TKabukaOutPutForm : public QMainWindow {
  Q_OBJECT
 public:
  TKabukaOutPutForm();
  ~TKabukaOutPutForm() override;

  QAction *Owari = nullptr, *KabukaTextOutPut = nullptr, *N3 = nullptr, *F101 = nullptr, *KabukaPrint = nullptr;
  QGroupBox* RadioGroupKabukaShurui = nullptr;
  QRadioButton *KindSeries = nullptr, *KindList = nullptr;
  QGroupBox* GroupBoxOutOutDate = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr;
  QDateEdit *DateTimePickerStart = nullptr, *DateTimePickerEnd = nullptr;
  QGroupBox* GroupBoxOutPutFile = nullptr;
  QLineEdit* EditFileName = nullptr;
  QRadioButton *RadioButtonConma = nullptr, *RadioButtonTub = nullptr;
  QGroupBox* GroupBoxMeigara = nullptr;
  QLabel *Label5 = nullptr, *Label6 = nullptr;
  QLineEdit *Edit2 = nullptr, *Edit3 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QGroupBox* GroupBoxPrintLine = nullptr;
  QLineEdit* LineNbrEdit = nullptr;
  QLabel* Label7 = nullptr;
  QRadioButton *RadioButtonJikeiretu = nullptr, *RadioButtonSokyu = nullptr;
  QPushButton* ButtonOutPutDo = nullptr;
  QLabel* Label8 = nullptr;

  // The two pickers from day numbers.
  void SetPeriod(int32_t start, int32_t end);
  KabukaOutPutChoice Choice() const;

  void KabukaTextOutPutClick();
  void KabukaPrintClick();
  void RadioGroupKabukaShuruiClick();
  void F101Click();
  void N3Click();
  void LineNbrEditChange();
  void ButtonOutPutDoClick();
  void FileNameShow();
  void FormKeyDown(int vk);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QButtonGroup* kindGroup_ = nullptr;
};

extern QPointer<TKabukaOutPutForm> KabukaOutPutForm;

// F11 of the grid: creates the window when absent, sets the period of the
// loaded series and switches it to print mode.
void KabukaOutPutOpen(int32_t start, int32_t end);
