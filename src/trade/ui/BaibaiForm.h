#pragma once
// The trade record window "売買記録" over the stock chart: the current
// stock's five buys and five sells (trade/BaibaiView.h), its order targets
// (trade/BaibaiTarget.h) and the window's commands.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <string>

#include "platform/Status.h"
#include "store/WriteSubject.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TBaibaiForm : public QMainWindow {
  Q_OBJECT
 public:
  TBaibaiForm();
  ~TBaibaiForm() override;

  // Row k (1..10): Edit(n) by the boxes' item names (Edit1..Edit100),
  // CheckBox(n) 1..20.
  QLineEdit* Edit(int n) const { return n >= 1 && n <= 100 ? edits_[n] : nullptr; }
  QCheckBox* CheckBox(int n) const { return n >= 1 && n <= 20 ? checks_[n] : nullptr; }
  QLineEdit *CodeEdit = nullptr, *CoNameEdit = nullptr, *JikaEdit = nullptr;
  QLineEdit *BuyAvgEdit = nullptr, *BuyTTlSu = nullptr, *ShikinKaiTTl = nullptr, *BuyRiekiTTlEdit = nullptr;
  QLineEdit *SellAvgEdit = nullptr, *SellTTlSu = nullptr, *ShikinUriTTl = nullptr, *SellRiekiTTlEdit = nullptr;
  QLineEdit* RiekiGrandTTiEdit = nullptr;
  QPushButton *NextDayButton = nullptr, *OrderGamenCAll = nullptr, *ButtonChartCall = nullptr, *ButtonLineErase = nullptr;
  // Order targets.
  QLineEdit *OrderSetei = nullptr, *OrderTringStop = nullptr, *HantenTrngStop = nullptr, *TuikaSettei = nullptr,
            *HantenSetei = nullptr, *StopDirctn = nullptr, *StopRegistEdit = nullptr, *StopSettei = nullptr,
            *IjyoIka = nullptr, *StopTringStop = nullptr, *EditGenzauJika = nullptr;
  QPushButton *OrderKabukaButton = nullptr, *TuikaKabukaButton = nullptr, *HantenKabukaButton = nullptr,
              *BtnOrder = nullptr, *ButtonOrdrClealr = nullptr;
  // Own channel width and safety multiplier.
  QCheckBox *CheckChanel = nullptr, *CheckSafetyBairitu = nullptr;
  QLineEdit *OwnChanelHaba = nullptr, *OwnSaftyBairitu = nullptr;

  // Fills the window for the current stock (the block already read) and
  // records it as the window's subject.
  void Open();
  // The stock the window was filled for.
  const store::WriteSubject& Subject() const { return subject_.Subject(); }
  // Before a command: the subject's block back in hand when another window
  // read another stock's into it (every edit is in the file at once, so
  // nothing of the subject's is lost); refused, told, when it cannot be.
  bool Follow();
  // The block written for the subject, the failure told.
  bool Save();
  // Rows and totals from the block.
  void BaibaiDisp();
  // Runs a command by name (menu items, buttons); false when there is none.
  bool Command(const std::string& name);
  bool FormKeyDown(int vk, uint8_t shift);
  // Saves the bounds and the block and releases the window (no chart redraw).
  void BaibaiFormClose();
  // Esc, F1, チャート, the close box: BaibaiFormClose and the chart redrawn.
  void BaiBaiEscClick();
  // A menu item's caption by its name ("AMeigara", ...).
  void SetItemCaption(const std::string& item, const std::string& caption);
  std::string ItemCaption(const std::string& item) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // The steps that build the window, in the order they run.
  void Build();
  QLabel* MakeLabel(const char* text, int x, int y, int w, const char* name = "");
  QLineEdit* MakeEdit(const char* name, int x, int y, int w, QWidget* parent = nullptr);
  QPushButton* MakeButton(const char* name, const char* text, int x, int y, int w, QWidget* parent = nullptr);
  void BuildHeader();
  void BuildHeadings();
  void BuildRows();
  void BuildTotals();
  void BuildOrderTargets();
  void BuildOwnBoxes();
  void EditClick(int n);
  void TargetsShow();
  void OwnBoxesShow();
  // The subject taken: the stock whose trade records are in hand.
  void Fill();
  void MarkCaptionsShow();
  void MarkCommand(int item);
  // True when the list position names the stock shown; else tells why a
  // command on the current stock is refused.
  bool ShownStockIsCurrent();
  void BookingClick(int k);
  void BookingSettle();
  int32_t WindowCode() const;
  store::SubjectHolder subject_;
  QWidget* body_ = nullptr;  // the central widget the controls lie on
  QLineEdit* edits_[101] = {};
  QCheckBox* checks_[21] = {};
  QPushButton* booking_[7] = {};
  bool closing_ = false;
  bool filling_ = false;
};

extern QPointer<TBaibaiForm> BaibaiForm;

// Opens the window for the current stock (created when absent).
void BaibaiFormOpen();
// Registers the trade record, planned-entry and portfolio windows.
void RegisterBaibaiWindows();
