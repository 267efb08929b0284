#pragma once
// The print settings window "印刷設定": what a chart print covers, how it
// looks and on which paper, and the screen print (F7). The logic lives in
// print/PrintSettei and print/ChrtPrnt; every group writes its field there.
#include <QLineEdit>
#include <QMainWindow>
#include <functional>
#include <map>
#include <string>

#include "print/ChrtPrnt.h"
#include "print/PrintSettei.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

// An edit box whose click opens a prompt (dates, adjustments).
class PrintClickEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit PrintClickEdit(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// A radio group with an item index; set from code it runs its handler only
// when the index changes, as a click does.
struct PrintRadioGroup {
  QGroupBox* Box = nullptr;
  QButtonGroup* Buttons = nullptr;
  std::function<void(int)> OnClick;
  int ItemIndex() const;
  void SetItemIndex(int i);      // runs OnClick when the index changes
  void ShowItemIndex(int i);     // shows the index without the handler
};

class TChartPrintForm : public QMainWindow {
  Q_OBJECT
 public:
  TChartPrintForm();
  ~TChartPrintForm() override;

  PrintSetteiModel Model;

  // the groups, by their captions' names
  PrintRadioGroup RadioGroupColor, RadioGroupKijun, RadioGroupKeisen, RadioGroupPrintSitei, RadioGroupNakanuki,
      RadioGroupImage, RadioGroupPaperSize, RadioGroupKisen;
  PrintClickEdit *EditAshi = nullptr, *EditCount = nullptr, *EditChartStart = nullptr, *EditPrintStart = nullptr,
                 *EditPrintEnd = nullptr, *EditTouhi = nullptr, *EditRightAdjust = nullptr, *EditBottomFixed = nullptr,
                 *EditHeight = nullptr, *EditWidth = nullptr, *EditUp = nullptr, *EditRight = nullptr;
  QPushButton *ButtonA4Land = nullptr, *ButtonA3Land = nullptr, *ButtonA4Port = nullptr, *ButtonA3Port = nullptr;
  QCheckBox* CheckBoxFuchinasi = nullptr;
  QAction *F11Exit = nullptr, *F7Gamen = nullptr, *Printersettei = nullptr, *F12Help = nullptr;
  // the actual-size items
  QAction *F8Touhi = nullptr, *F9Gensun = nullptr, *HiasGensun = nullptr, *F10Owarine = nullptr;

  // A component by its object name (buttons, groups, boxes); nullptr when none.
  QWidget* Component(const std::string& name) const;
  // The groups of the window, for the layout check.
  std::vector<QGroupBox*> Groups() const;

  void Refresh();  // the model into the controls
  void OpenFromChart();
  void GamenInsatuClick();
  // An actual-size item: its run's next sheet, or a new run.
  void GensunClick(GensunKind kind);
  // Esc: closing, also during an actual-size run (the chart's print key
  // goes on with it).
  void EscClick();
  // F11: the next sheet of an actual-size run, else closing.
  void F11Click();
  void CloseNow();
  void PrintPaperButtonsShow();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  friend struct ChartPrintBuild;  // the controls, built from their tables
  void Build();
  QGroupBox* Group(const char* name, const char* caption);
  QPushButton* Button(QWidget* parent, const char* name, const char* caption, std::function<void()> fn);
  void Report(const platform::Status& st);
  void PaperClick(int button);
  void DateBoxClick(PrintDateBox box);
  void AdjustClick(PrintAdjust a, PrintClickEdit* edit);
  std::vector<QGroupBox*> groups_;
  bool closing_ = false;
};

// The open window; nullptr when none.
TChartPrintForm* ChartPrintFormInstance();
// The chart's 画面印刷: asks, prints, tells a failure.
void GamenInsatuClick();
