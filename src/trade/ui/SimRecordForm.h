#pragma once
// The results book window "値洗いシミュレーション": the book of one stock or one
// pair (trade/SimRecord.h) in a grid with its fields above, in stock or spread
// mode, and in spread mode the pair-list summary view.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <string>

#include "trade/SimRecord.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
namespace platform {
class TextGridView;
}

class TSayaSimRecordForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TSayaSimRecordForm(SimBookMode mode);
  ~TSayaSimRecordForm() override;

  platform::TextGridView* SayaSimGrid = nullptr;
  platform::TextGridView* SayaSimSummaryGrid = nullptr;
  QLabel *LabelMeigaraA = nullptr, *LabelMeigaraB = nullptr, *LabelSayaSimNo = nullptr, *LabelPrintWidth = nullptr;
  // Spread mode: the capital rule of the rows the spread chart records.
  QLabel* LabelSayaSimMode = nullptr;
  QLineEdit *EditMeigaraACode = nullptr, *EditMeigaraAConame = nullptr, *EditMaigaraAKabusu = nullptr;
  QLineEdit *EditMeigaraBCode = nullptr, *EditMeigaraBConame = nullptr, *EditMaigaraBKabusu = nullptr;
  QLineEdit *EditSayaShikin = nullptr, *EditFIXYearBaiRitu = nullptr, *EditFukuriBairitu = nullptr;
  QLineEdit *EditDate = nullptr, *EditFileName = nullptr;
  QCheckBox *CheckBoxSimSekisan = nullptr, *CheckBoxKabusuFix = nullptr, *CheckBoxDataFix = nullptr;
  QPushButton *ButtonShikin = nullptr, *ButtonPrint = nullptr, *ButtonDataCopy = nullptr, *ButtonRyokuTen = nullptr;
  QPushButton* ButtonDispHyouji = nullptr;  // "示": the memo of the record kind
  QWidget *PanelSayaSim1 = nullptr, *PanelSayaSim3 = nullptr;
  QCheckBox* CheckBoxSimSonGiri0 = nullptr;
  QLineEdit* EditSonGiri = nullptr;
  QPushButton *ButtonLastLineDupli = nullptr, *ButtonSayaSimStep = nullptr, *ButtonAutoSymDo = nullptr;

  SimBookMode Mode() const { return mode_; }
  // Runs a command by name ("MenuSaveQuit", "LineDelete", "Print", ...);
  // false when there is none of that name.
  bool Command(const std::string& name);
  // A key as a virtual-key code with the shift state; true when it was the window's.
  bool FormKeyDown(int vk, uint8_t shift);
  // Draws the book again from the model (fields, grid, view) and tells the
  // user what the last run left to say.
  void Redisplay();
  // A change of data folder: the corrections typed and not saved yet saved
  // as F2 saves the book (the window stays; the change closes it).
  platform::Status FolderSave();
  // Whether FolderSave can save what the window holds, writing nothing.
  platform::Status FolderSaveCheck() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // The steps that build the window, in the order they run.
  void BuildMenu(bool saya);
  void BuildFirstRow(QWidget* body, bool saya);
  void BuildThirdRow(QWidget* body);
  void BuildSecondRow(QWidget* body, bool saya);
  void BuildPanels(QWidget* body);
  void BuildGrids(QWidget* body);
  void Tell(const std::string& text);
  // A size the user gave: the shown grid follows the window's height, the
  // window's width follows the grid.
  void FollowSize();
  void MenuSaveQuitClick();
  void EscClick();
  void LineDelete(bool byKey);
  void PrintClick();
  void SummaryPrintClick();
  void ShowSummary();
  void ReturnKobetu();
  void SizeToGrid();
  void GridClick(int col, int row);
  void EditClick(QLineEdit* edit);
  void KindSet(uint8_t kind, const char* caption);
  void KindCycle(bool forward);
  void SakujyoExit();
  void CsvOut();
  void DataCopy();
  void YearSort();
  SimBookMode mode_;
  bool closing_ = false;
  bool laidOut_ = false;  // the creation has laid the window out
  bool sizing_ = false;   // the window sizes itself (no user resize)
};

// The window instance (null when there is none).
extern QPointer<TSayaSimRecordForm> SayaSimRecordForm;

// The openers below fill the book through SimBookFill: what is typed in it
// is saved into the file it was typed for first; when that is refused the
// user is told and the window stays as it is, its typing and mark kept.
//
// Opens the current stock's book (the chart's results command): the window
// created once at top 100 and 74 % of the screen's width, the book loaded.
void KabukaSimRecordOpen();
// The book following the spread chart for pair CurSayaIndex (the step
// button's second press): as SayaSimRecordLinkOpen, asking first.
void SayaSimRecordOpen();
// The book of one leg of the current pair, from a leg chart: created when
// absent (top 100, 72 % of the screen's width), laid out for that stock, shown.
void SayaLegSimRecordOpen();
// The book following the spread chart: created when absent (top 30, 72 %
// of the screen's width), the spread chart moved to the screen's left edge,
// primed for the current pair and shown. Priming clears the book's rows; an
// open book holding rows is cleared only when the user says Yes (with
// askBeforeClearing), else it stays as it is and false comes back (so too
// when its typing cannot be saved first).
bool SayaSimRecordLinkOpen(bool askBeforeClearing = true);
// The spread chart stepped to another pair: a book in spread mode primed
// for it; nothing otherwise.
void SayaSimRecordFollow();
// Ends the book session; the window released when it exists (its own 終了:
// corrections not saved are left).
void SimRecordFormClose();
// The same when another window ends it (the chart showing another stock, the
// spread chart's Esc): the corrections typed are saved into the book's file
// first; when that is refused the user is told and the window stays.
void SimRecordFormLeave();
// Shows the window (when it exists) with the book as it stands.
void SimRecordFormShow();
// Registers the book's openers and services with the navigator.
void RegisterSimRecordWindows();
