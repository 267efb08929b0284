#pragma once
// The order window "発注": the order list of trade/Order.h in a grid, the
// account balances and the broker at the top, and its commands.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "store/WriteSubject.h"
#include "trade/Order.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class TextGridView;
}

class TOrderForm : public QMainWindow {
  Q_OBJECT
 public:
  TOrderForm();
  ~TOrderForm() override;

  platform::TextGridView* OrderGridView = nullptr;
  QLabel* Kouzamei = nullptr;
  QLineEdit* Koza_Genkin = nullptr;
  QLineEdit* Koza_MMF = nullptr;
  QLineEdit* Koza_Shikin = nullptr;
  QLineEdit* Koza_Soneki = nullptr;
  QLabel* SyokenkaisyaMei = nullptr;
  QLineEdit* SyokenURL = nullptr;
  QPushButton* TamaChoCall = nullptr;
  QPushButton* ChartCall = nullptr;
  QPushButton* BauBaiGamenCall = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;

  // Runs a command of the window by name ("GenbutuBuy", "Syoukyo", ...);
  // false when there is none of that name.
  bool Command(const std::string& name);
  // An action handed by another window (the chart's or the trade records'
  // 現物買, ...): for `stock` when the window hands its own (the trade
  // records), else for the current stock as the window's own actions take it.
  void HandedAction(const std::string& name, const store::WriteSubject* stock = nullptr);
  // A key as a virtual-key code with the shift state; true when it was the window's.
  bool FormKeyDown(int vk, uint8_t shift);
  // The grid shown again from the list, the head from the settings.
  void Redisplay();
  // A click on a body cell of the grid.
  void OrderGridMouseUp(int col, int row);
  // The list loaded from the file and shown (lines not saved yet written
  // first; kept as shown when that is refused again).
  void LoadAndShow();
  // Closes: the list saved, the bounds kept, the window released.
  void OwariClick();
  // A change of data folder: the list saved as closing saves it (the close
  // that follows saves the same lines again).
  platform::Status FolderSave();
  // What FolderSave would refuse, found without writing.
  platform::Status FolderSaveCheck() const;
  // Whether the list shown holds lines its file does not (a save that failed).
  bool Unsaved() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void HeadShow();
  void Tell(const std::string& text);
  int SelectedRow() const;
  void BalanceInput(OrderBalance which);
  void ActionRun(OrderAction action);
  void SyoukyoClick();
  void MenuAllLineEraseClick();
  void JyufukuSakujyoClick();
  void LineCopyClick();
  void OrderPrintClick();
  void OrderToTamaTenkiClick();
  void F3URL1Click();
  void TamaChoCallClick();
  void BauBaiGamenCallClick();
  void ChartOpen(int32_t code);
  // A command of the window, its failure told; a save of it refused because
  // the order file changed since the window read it: the user may read the
  // file again (the lines not saved given up) or keep them shown.
  bool Run(const std::function<platform::Status()>& command, const std::string& caption = "発注");
  // Before the window goes: its lines not saved are saved; where the file
  // changed since the window read it, the user decides whether the window
  // closes without them. False: it stays.
  bool SavedBeforeClose();
  void Release();
  bool closing_ = false;
  const store::WriteSubject* handed_ = nullptr;  // the stock of an action handed over, while it runs
};

// The window instance (null when there is none).
extern QPointer<TOrderForm> OrderForm;

// Opens the window (created when absent), fills it for the stock in hand,
// loads the order file and shows it.
void OrderDisp();
