#pragma once
// The position book window "玉帳": one account's book as a ledger in a grid
// of the text-grid model TamaGrid, with the period boxes, the display
// switches, the orders and the menu of the book's commands. The views are
// built by the book's core (book/TamaView.h, book/TamaBookCmd.h); the window
// draws them and hands the user's presses to the core.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <string>

#include "book/ui/TamaWindow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class TextGridView;
}

class TTamaForm : public QMainWindow, public TTamaWindow {
  Q_OBJECT
 public:
  TTamaForm();
  ~TTamaForm() override;

  // (the controls the commands reach too are TTamaWindow's)
  QLabel* LabelTamaTitle = nullptr;
  QLabel* LabelGatuji = nullptr;
  QLabel* LabelTamaDir = nullptr;
  QPushButton* ButtonSayaTama = nullptr;
  QPushButton* ButtonSayaHizukeJun = nullptr;          // 鞘日付順 (pair book)
  QPushButton* ButtonTamaCyoTakudaiSyuKusyo = nullptr;  // 拡大縮小
  QPushButton* ButtonMeigaraSortSeiGyaku = nullptr;
  QPushButton* ButtonDateSortSeiGyaku = nullptr;
  QPushButton* ButtonAitaiDataShow = nullptr;
  QCheckBox* CheckBoxZenGetuShow = nullptr;
  QCheckBox* CheckBoxNearaiJika = nullptr;
  QCheckBox* CheckBoxMikesaikabukaDate = nullptr;
  QCheckBox* CheckBoxRiekiHikiate = nullptr;
  QCheckBox* CheckBoxKenZanDisp = nullptr;  // the pair book's running totals after each pair
  QComboBox* TamaYearEdit = nullptr;
  QComboBox* TamaKishuMonthEdit = nullptr;
  QComboBox* TamaKishuDayEdit = nullptr;
  QComboBox* TamaKimatuMonthEdit = nullptr;
  QComboBox* TamaKimatuDayEdit = nullptr;
  QLabel* LabelKishu = nullptr;
  QLabel* LabelKimatu = nullptr;
  QLabel* LabelCodeYobidasi = nullptr;
  QDateEdit* DateTimePicker1 = nullptr;
  QPushButton* ButtonJIkko = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLabel* SyokenkaisyaMei = nullptr;
  QLabel* LabelURL = nullptr;

  QWidget* Widget() override { return this; }
  void Show() override;
  // One command by its menu item's component name ("KozaSitei", ...); false
  // when there is no such command.
  bool Run(const std::string& name);
  // Keys of the window as virtual-key codes; true when one was taken.
  bool FormKeyDown(int vk, uint8_t shift);
  // A press on the grid (row 0: the header).
  void TamaGridMouseDown(int col, int row);
  // Leaves the window for its opener; the entry window's typing not stored
  // is asked about first, and いいえ leaves both windows as they are.
  void TamaChoClose();
  void Rebuild() override;
  void RebataraDoneShow(const QString& text) override;

  // the commands
  void KozaSiteiClick();
  void KozaSiteiReverseClick();
  void TamaChoBack() override;
  void TouGetuHyojiClick();
  void YearKessanClick();
  void DataCrctnClick();
  void MeigaraJunClick();
  void AddLineClick();
  void ButtonSayaTamaClick() override;
  void ButtonSayaHizukeJunClick();
  void ButtonTamaCyoTakudaiSyuKusyoClick();
  void LookupsHide() override;
  void ButtonAitaiDataShowClick();
  void ButtonMeigaraSortSeiGyakuClick();
  void ButtonDateSortSeiGyakuClick();
  void KouzaKanriClick();
  void MenuSyokenCoClick();
  void MenuURLClick();
  void HelpClick();
  void HokokuChqClick();
  void EditYobidasiCodeMouseUp();
  void ButtonJIkkoClick();
  void KozaEditMouseUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // the window's parts, built in this order
  void BuildMenus();
  void BuildControls(QWidget* body);
  void BuildGrid(QWidget* body);
  void ConnectSwitches();
  void ConnectPeriodBoxes();
  void PlaceWindow();
  void PeriodRowShow(bool shown);
  void Scroll(int32_t row);
  void Tell(const std::string& text);
  // Whether the entry window's typing may go with the book: asked as the
  // program's end asks; true when there is none, or when the program's end
  // the user agreed to is closing the book (its question named the typing).
  bool KityoTypingLetGo();
  bool leaving_ = false;
  bool boundsStored_ = false;  // the window keeps the bounds the user left it at
};

extern QPointer<TTamaForm> TamaForm;

// Opens the book window (created when absent) on the current account.
void TamaChoOpen();
// The window's own navigator keys (the opener, the redraw, the load).
void RegisterTamaWindow();
