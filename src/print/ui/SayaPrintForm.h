#pragma once
// The spread print window "印刷CSV出力設定": one of three panels at a time —
// the spread chart print settings, the pair-list output (file or print) and
// the registration of the current pair in a pair-list file. The jobs live in
// print/SayaPrint; the window keeps the choices and sends its buttons there.
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "print/SayaPrint.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TSayaPrintForm : public QWidget {
  Q_OBJECT
 public:
  TSayaPrintForm();
  ~TSayaPrintForm() override;

  // Shows one panel at the window's left edge and sizes the window.
  void ShowPanel(int32_t panel);
  int32_t PanelShown() const { return panel_; }

  // print settings
  QGroupBox *PanelSayaPrintSet = nullptr, *PanelPrintCsvOutPut = nullptr, *PaneNewlSayaListRegist = nullptr;
  QButtonGroup *RadioGroupPrintDirctn = nullptr, *RadioGroupPrintForm = nullptr, *RadioGroupDataPrint = nullptr;
  QPushButton *ButtonPrinTerSet2 = nullptr, *ButtonSayaPrintCancel = nullptr, *ButtonSayaPrintDo = nullptr;
  // list output
  QRadioButton *RadioButtonPrint = nullptr, *RadioButtonCSVOutPut = nullptr;
  QLabel *Labeloutputname = nullptr, *LabelKakucyousi = nullptr;
  QLineEdit* EditFileName = nullptr;
  QButtonGroup *RadioGroupHyojiDate = nullptr, *RadioGroupFileType = nullptr, *RadioGroupOutPutData = nullptr;
  QWidget* FileTypeBox = nullptr;
  QPushButton *ButtonPrinTerSet = nullptr, *ButtonDoOutPut = nullptr, *ButtonCancel = nullptr;
  // registration
  QLineEdit* EditSayaFile = nullptr;
  QDateEdit* DateTimePicker1 = nullptr;
  QPushButton *ButtonTrial = nullptr, *ButtonKariShikake = nullptr, *ButtonCyuumoku = nullptr, *ButtonBlank = nullptr,
              *Button6 = nullptr, *ButtonJikou = nullptr, *ButtonSayaListCancel = nullptr;

  SayaPrintChoice PrintChoice() const;
  void SetPrintChoice(const SayaPrintChoice& c);
  SpreadListChoice ListChoice() const;
  // The list panel's controls for the mode and the kept output name.
  void BuildName();
  void ProposeRegistPath();

  void SayaPrintDoClick();
  void DoOutPutClick();
  void JikouClick();
  void PrinTerSetClick();
  void CancelClick();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  int32_t panel_ = -1;
  bool building_ = false;
};

// The window while it exists (nullptr when released).
TSayaPrintForm* SayaPrintFormInstance();
// Releases the window (after the event in hand).
void SayaPrintFormRelease();
// Registers the spread print window's opener and the spread chart print.
void RegisterSayaPrintWindows();
