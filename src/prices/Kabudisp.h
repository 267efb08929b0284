#pragma once
// The price grid: the bars the chart has loaded for the current bar kind as a
// table of texts, one row per bar, and the grid commands that need no window
// (row order, split-adjusted / raw switch, deleting a stock's bars). The grid
// window shows a KabukaGridType; corrections of its cells are in KabukaAd.
#include <cstdint>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

// ---- process-wide state ------------------------------------------------------
struct KabudispStateType {
  uint8_t KabukaCrrctnAllowed = 0;  // 1: cell corrections and the delete command allowed
  int32_t KakudaiRow = 1;           // bar of the enlarged view, counted back from the newest
  int32_t KakudaiStartBar = 1;      // bar of the chart start date in the enlarged view
  // Name drawn for the stock on the enlarged view when it is not in the
  // current list (a stock chosen with F2 from the master list).
  std::string KakudaiMeigaraName;
};
inline KabudispStateType KabudispState;
inline const app::StateReset KabudispStateReset{"prices/Kabudisp", [] { app::Renew(KabudispState); }, app::AtFolderChange::LetGoAll()};
inline uint8_t& KabukaCrrctnAllowed = KabudispState.KabukaCrrctnAllowed;
inline int32_t& KakudaiRow = KabudispState.KakudaiRow;
inline int32_t& KakudaiStartBar = KabudispState.KakudaiStartBar;
inline std::string& KakudaiMeigaraName = KabudispState.KakudaiMeigaraName;

// ---- the table ---------------------------------------------------------------
constexpr int32_t KabukaGridRowMax = 1010;
constexpr int32_t KabukaGridColMax = 17;

// The cells live as long as the window: a cell that a fill does not write
// keeps its text.
struct KabukaGridType {
  std::string Caption;
  int32_t ColCount = 5;
  int32_t RowCount = 5;
  int32_t ColWidths[KabukaGridColMax];
  int32_t GridWidth = 650;
  int32_t Row = 1;  // the current row
  // The stock whose bars the last fill showed (the bar array's owner: its
  // code and slot) and the data folder they were read from: every write of
  // the grid goes to its files there, or is refused naming it.
  store::SubjectHolder Shown;
  bool SayaMode = false;    // the rows are the current pair's spread series
  // The grid wrote to the stock's files or changed the bars in memory since
  // it was opened: the chart reads them again when the grid closes.
  bool BarsChanged = false;
  std::vector<std::string> Cells;

  KabukaGridType();
  std::string& Cell(int32_t col, int32_t row) { return Cells[size_t(row) * KabukaGridColMax + size_t(col)]; }
  const std::string& Cell(int32_t col, int32_t row) const {
    return Cells[size_t(row) * KabukaGridColMax + size_t(col)];
  }
  bool Valid(int32_t col, int32_t row) const {
    return col >= 0 && col < KabukaGridColMax && row >= 0 && row < KabukaGridRowMax;
  }
  int32_t WindowWidth() const { return GridWidth + 30; }
  // The code and slot of the stock shown (0 when none).
  int32_t MeigaraCode() const { return Shown.Filled() ? Shown.Subject().Code() : 0; }
  int32_t MeigaraSlot() const { return Shown.Filled() ? Shown.Subject().Slot() : 0; }
};

// Caption of the grid window for the current list, bar kind and the stock of
// the code.
std::string KabukaGridCaption(int32_t code);
// Three-point-charge sign of a bar from its deviation rate, VR and RSI.
std::string KabukaSantenSign(float deviation, float vr, float rsi);
// Fills the table from the bar array, the chart's indicator tables and the
// margin balances (the whole fill, caption and shape included).
void KabukaGridFill(KabukaGridType& g);
// Writes the row that shows bar b again from the bar array (after a
// correction of the bar, or of the bar before it: the change column); nothing
// when no row shows a dated bar b.
void KabukaGridBarShow(KabukaGridType& g, int32_t b);
// Code of the current stock: the current list entry's, or CurMeigaraCode when
// the stock is not in the list.
int32_t KabukaGridStockCode();
// Fails, saying why, when an edit of the grid would not land on the stock it
// shows (its subject): the data folder is not the one the grid was filled
// from, the stock was deleted since, the grid shows a pair, or the bar array
// no longer holds the stock the grid shows (the enlarged view moved to
// another stock, another kind was loaded). Where the list position or the
// current code stand does not matter: the edits go to the stock shown.
platform::Status KabukaGridStockCheck(const KabukaGridType& g);
// The same, told through `ask`; false when the edit must not go on.
bool KabukaGridStockSame(const KabukaGridType& g, platform::Asker& ask);
// The bar a row shows (the number in its column 0; 0 stands for the newest
// bar); 0 when the row shows no bar.
int32_t KabukaGridRowBar(const KabukaGridType& g, int32_t row);
// The row that shows bar b in the current order.
int32_t KabukaGridBarRow(int32_t b);

// ---- commands ------------------------------------------------------------------
// F1: corrections allowed / not allowed; returns the new menu caption.
std::string KabukaCrrctnToggle();
std::string KabukaCrrctnCaption();
// F6: the bars sorted by date and the row order flipped.
void KabukaGridReverse(KabukaGridType& g);
// F7: split-adjusted / raw prices at the chart's next load.
void KabukaGridSplitSwitch(KabukaGridType& g);
// F10: deletes the stock's bars of the current kind after two confirmations.
platform::Status KabukaGridDelete(KabukaGridType& g, platform::Asker& ask);
// Space in the grid: the current row moves up by the kind's step.
void KabukaGridSpaceKey(KabukaGridType& g);
// F5: the enlarged view's bar from the grid's current row.
void KabukaGridKakudaiSet(const KabukaGridType& g);
// F11: the output window's period: date of the first dated bar and of the newest bar.
void KabukaGridPeriod(int32_t& start, int32_t& end);

// ---- the pair mode -------------------------------------------------------------------
// Fills the table from the current pair's spread series, newest row first:
// both legs' opens, closes and values, the opening and closing spreads and
// the spread average. With the live-quote row in view (ViewLastBar 1001) that
// row is listed too; LoadedBarCount stays as it was.
void SayaKabukaGridFill(KabukaGridType& g);
