#pragma once
// The stock list window: one grid that shows the current list as the basic,
// detailed or Fai list (lists/MeigaraList.h builds the tables). Its close box
// hides it (its bounds kept under the layout's key); "Esc/F1終了" releases it;
// every builder finds a hidden window and rebuilds it in place.
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <string>

#include "lists/MeigaraList.h"
#include "lists/MeigaraListCmd.h"

class QAction;
class QMenu;
namespace platform {
class TextGridView;
}

class TMeigaraListForm : public QMainWindow {
  Q_OBJECT
 public:
  TMeigaraListForm();
  ~TMeigaraListForm() override;

  platform::TextGridView* Grid() const { return grid_; }
  // A menu item by its name ("ExitMeigara", "ListPrint2", ...); nullptr when none.
  QAction* Item(const std::string& name) const;
  QMenu* AdmMenu() const { return adm_; }

  // Sets menus, caption, grid and bounds from a builder's shape.
  void Apply(const MeigaraListShape& shape);
  // Fills and selects the grid after the rows were written.
  void ShowRows(const MeigaraListShape& shape);

  void FormCreate();
  void ExitMeigaraClick();
  void HelpClick();

  // The menu commands.
  void CrrctnAuthClick();
  void MeigaraJyogaiClick();
  void RegistAllKaijyoClick();
  void ListPrintClick();
  void PrintSetClick();
  void CSVMeigaraMakeClick();
  void YamaTaniYearRatioClick();
  void MenuHeikouSelctClick();
  void MenuKoteiKaijyoClick();
  void CSVMeigaraReadClick();
  // The pair list view's commands.
  void SortAClick();
  void SortBClick();
  void SayaCodeJunSortClick();
  void SortSayaMbrClick();
  void MenuSortSeisekiJunClick();
  void SayaNoClearClick();
  void DupeSakujyoClick();
  void MenuAllSakujyoClick();
  void MenuSakujyoClick();
  void SayaPairTourokuClick();
  void SayaListCSVMakeClick();
  // "逆日歩表示": nothing is shown for it.
  void GyakuHibuClick() {}
  // Hides the window and deletes it once the event in hand is over.
  void ReleaseNow();
  // A mouse-up on a body cell with the keys held (ClickShift | ClickCtrl | ClickAlt).
  void MeigaraGridMouseUp(int col, int row, uint8_t keys);
  // The window shows the pair list of `path`: its exit saves that list, or
  // refuses when another one is in hand.
  // the pair list the view was filled for (SayaListBuild fills it)
  void PairListShown(const store::SubjectHolder& list) { pairList_ = list; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  QAction* Add(QMenu* menu, const char* name, const char* text, int key = 0);
  void HeaderClick(int col, uint8_t keys);
  void ClickDone(const platform::Result<ListClickOutcome>& outcome);
  void Release();
  ListAsk Ask();
  bool WindowKey(int key);
  void FitGrid();

  platform::TextGridView* grid_ = nullptr;
  QWidget* body_ = nullptr;
  QMenu* adm_ = nullptr;
  QMenu* detect_ = nullptr;  // the pair list's detection menu
  std::string placeKey_;     // the window-position key of the layout shown
  std::map<std::string, QAction*> items_;
  // The pair list the window shows (filled by SayaListDisp): what its exit saves.
  store::SubjectHolder pairList_;
};

extern QPointer<TMeigaraListForm> MeigaraListForm;

// The builders the chart, the key map and the window's own commands call.
void MeigaraListDisp();
void ShosaiMeigaraListDisp();
void FaiListDisp();
// The pair list view: a new window filled from the open pair list (nothing
// when the list holds no pair); the window released when it exists.
void SayaListDisp();
void MeigaraListFormRelease();
// Deletes the current stock from the stock list (asked twice), then shows the
// list window (when open on a stock layout) and the chart on what is left.
void MeigaraSakujyoRun();

// Registers the three builders under their navigator keys.
void RegisterMeigaraListWindows();
