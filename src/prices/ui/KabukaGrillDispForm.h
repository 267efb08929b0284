#pragma once
// The price grid window "株価表示": the loaded bars of the current stock as a
// table, with the enlarged view, the output window, the row order, the
// split-adjusted switch, the delete command and cell corrections.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "prices/Kabudisp.h"

class QAction;
class QTableWidget;

class TKabukaGrillDispForm : public QMainWindow {
  Q_OBJECT
 public:
  TKabukaGrillDispForm();
  ~TKabukaGrillDispForm() override;

  QTableWidget* KabukaGrid = nullptr;
  QAction* Exit1 = nullptr;
  QAction* KabukaCrrctnAuth = nullptr;
  QAction* Kakudai = nullptr;
  QAction* Reverse = nullptr;
  QAction* ZousiWarimodosi = nullptr;
  QAction* KabukaSakujyo = nullptr;
  QAction* KabukaOutPut = nullptr;
  QAction* MenuSayaPrint = nullptr;
  QAction* Help = nullptr;

  KabukaGridType& Grid() { return grid_; }
  // Shows the table's texts (after the core changed them).
  void GridShow();
  // The grid's current row (1 = first bar row) and the cell under a click.
  void SetCurrentRow(int32_t row);
  // Fills the grid again from the bar array and shows it, keeping the current
  // row: the enlarged view may have loaded another stock meanwhile.
  void Refill();

  // Keys of the window and the grid, as virtual-key codes.
  void FormKeyDown(int vk, uint8_t shift);
  void KabukaGridMouseUp(int col, int row);

  void KabukaCrrctnAuthClick();
  void KakudaiClick();
  void ReverseClick();
  void ZousiWarimodosiClick();
  void KabukaSakujyoClick();
  void KabukaOutPutClick();
  void MenuSayaPrintClick();
  // The menu items of the stock rows (false) or of the spread rows (true).
  void ItemsFor(bool saya);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void CrrctnShow();
  void Leave(bool toResults);
  KabukaGridType grid_;
  std::vector<QAction*> hiddenInPairs_;
};

// The window instance (null when there is none).
extern QPointer<TKabukaGrillDispForm> KabukaGrillDispForm;

// Opens the grid (creating it when absent) and fills it from the current state.
void KabukaGrillDisp();
// Opens the grid on the current pair's spread series (created when absent).
void SayaKabukaGrillDisp();
// Registers the pair grid's navigator keys.
void RegisterSayaKabukaGrillWindows();
// Releases the grid window when it exists.
void KabukaGrillRelease();
