#pragma once
// The book assistant dialog: five panels of which the book window shows one
// at a time (the line-print panel also below the tax panel): the fixed
// account balance of a line, the printing of chosen lines or pages, the tax
// and dividend reports, the deletion of a range of lines with a backup of the
// book, and the folder and month of the execution mails. Its work is done by
// book/TamaAssist.h; the reports and the print job run through the navigator.
#include <QPointer>
#include <QWidget>
#include <string>

#include "book/TamaAssist.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TTamaAssistForm : public QWidget {
  Q_OBJECT
 public:
  explicit TTamaAssistForm(QWidget* parent = nullptr);
  ~TTamaAssistForm() override;

  // fixed balance
  QWidget* PanelTamaZandaka = nullptr;
  QLabel* KouzaKijitu = nullptr;
  QLineEdit* KozaZandaka = nullptr;
  QPushButton *ButtonZandakaKotei = nullptr, *ButtonKoteiKaijo = nullptr, *syuryou = nullptr;
  // line print
  QWidget* PanelLinePrint = nullptr;
  QLineEdit *EditPrintStrtLine = nullptr, *EditPrintEndLine = nullptr, *EditPrintStrtPage = nullptr,
            *EditPrintEndPage = nullptr;
  QPushButton *ButtonPrintDo = nullptr, *ButtonTamaPrintCnl = nullptr, *ButtonKaijo = nullptr;
  QCheckBox* CheckBoxRyomen = nullptr;
  // tax and dividend reports
  QWidget* PanelTaxSinkoku = nullptr;
  QDateEdit *DateTimePickerStartDate = nullptr, *DateTimePickerEndDate = nullptr;
  QPushButton *ButtonStartPrevYear = nullptr, *ButtonStartNextYear = nullptr, *ButtonStartPrevMonth = nullptr,
              *ButtonStartNextMonth = nullptr, *ButtonStartToday = nullptr;
  QPushButton *ButtonEndPrevMonth = nullptr, *ButtonEndNextMonth = nullptr, *ButtonEndSameMonth = nullptr,
              *ButtonEndDecember = nullptr;
  QPushButton *ButtonTaxSinkoku = nullptr, *ButtonTaxSinkokuDocumnt = nullptr, *ButtonHaitouTyosei = nullptr,
              *ButtonHaitouTyoseiDocumnt = nullptr, *ButtonHitouTyoseiCSV = nullptr, *ButtonZeimuPrint = nullptr,
              *ButtonTamaTaxCnl = nullptr;
  QGroupBox *RadioGroupKesaiKubun = nullptr, *RadioGroupKouza = nullptr, *RadioGroupRebatara = nullptr;
  QButtonGroup *KesaiKubunItems = nullptr, *KouzaItems = nullptr;
  QLabel* LabelCode = nullptr;
  QLineEdit *EditRebataraCode = nullptr, *EditRebataraConame = nullptr;
  QPushButton* ButtonRebataraDo = nullptr;
  // range delete
  QGroupBox* GroupBoxKukanDEL = nullptr;
  QLineEdit *EditDELStrtLine = nullptr, *EditDELEndLine = nullptr, *EditHozonFile = nullptr;
  QPushButton *ButtonExsec = nullptr, *ButtonStop = nullptr, *ButtonKaijyo = nullptr;
  // execution mails
  QGroupBox* GroupBoxYakujyoMail = nullptr;
  QLineEdit *EditMailFolder = nullptr, *EditMailYear = nullptr, *EditMailMonth = nullptr;
  QPushButton *ButtonMailDirSitei = nullptr, *ButtonBaibaiMailRead = nullptr, *ButtonEnd = nullptr,
              *ButtonPrivMonth = nullptr, *ButtonNextMonth = nullptr;

  TamaAssistFields Fields;

  // The book window's openers: one panel shown at the dialog's top left.
  void ZandakaShow(int row);
  void LinePrintShow();
  void TaxShow();
  void RangeDeleteShow();
  void MailShow();
  // A press on column 0 of the book grid while the range-delete group or the
  // line-print panel is shown; false when neither takes it.
  bool GridPick(int row);
  // The fields drawn from Fields.
  void FieldsShow();

  // the handlers
  void ButtonZandakaKoteiClick();
  void ButtonKoteiKaijoClick();
  void EditPrintStrtLineMouseUp();
  void EditPrintEndLineMouseUp();
  void EditPrintStrtPageMouseUp();
  void EditPrintEndPageMouseUp();
  void ButtonPrintDoClick();
  void ButtonTamaPrintCnlClick();
  void ButtonKaijoClick();
  void CheckBoxRyomenClick();
  void ZeimuButtonClick(TamaZeimuButton b);
  void ReportClick(TamaReportKind k);
  void ButtonZeimuPrintClick();
  void ButtonTamaTaxCnlClick();
  void EditRebataraCodeMouseUp();
  void ButtonRebataraDoClick();
  void EditDELStrtLineMouseUp();
  void EditDELEndLineMouseUp();
  void ButtonExsecClick();
  void ButtonStopClick();
  void ButtonKaijyoClick();
  void ButtonMailDirSiteiClick();
  void ButtonEndClick();
  void Release();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Esc: the 中止 of the panel shown (the print panel's first when it is shown below the tax panel)
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // the panels, built in this order
  void BuildZandakaPanel();
  void BuildLinePrintPanel();
  void BuildTaxPanel();
  void BuildRangeDeleteGroup();
  void BuildMailGroup();
  void OnlyPanel(QWidget* panel);
  void SizeAround(QWidget* panel, int extraW, int extraH);
  void TaxLayoutReports();
  void PeriodShow();
  void PeriodTake();
  // An input box for a number; false when cancelled or not a number (told).
  bool AskNumber(const char* caption, const char* prompt, const std::string& text, int64_t& n, std::string& answer);
  TamaZeimuPeriod period_;
};

extern QPointer<TTamaAssistForm> TamaAssistForm;

// The dialog, created when needed (a child window of the book window).
TTamaAssistForm* TamaAssistFormGet();
// The book window's commands that open the dialog's panels, registered
// under their navigator keys.
void RegisterTamaAssistWindows();
