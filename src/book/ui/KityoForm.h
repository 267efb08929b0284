#pragma once
// The bookkeeping entry window: one book entry (the working copy) shown and
// edited, stored with Enter, left with Esc. It draws what book/Kityo.h
// gives and sends the user's answers back there.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "book/KityoState.h"
#include "book/TamaLink.h"
#include "book/TamaStore.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
namespace platform {
class TextGridView;
}

class TKityoForm : public QWidget {
  Q_OBJECT
 public:
  explicit TKityoForm(QWidget* parent = nullptr);
  ~TKityoForm() override;

  QMenuBar* MainMenu;
  QAction *Esc1, *NextTama, *ExTama, *KityoHelp;
  QDateEdit *DateTimePicker1, *DateTimePicker2;
  QLineEdit *EditLineNbr, *EditTamaNbr, *EditKoza;
  QWidget* PanelSayaNbr;
  QCheckBox* CheckBoxSayaNbr;
  QLineEdit *EditSayaNen, *EditSayaNo;
  QWidget* PanelPrivateShow;
  QLineEdit *EditPstn, *EditSikake, *EditRef;
  QLabel *LabelConame, *LabelKabuka, *LabelVol, *LabelKubun, *LabelBaiBai;
  QLineEdit* CodeEdit;
  QComboBox* ConameEdit;
  QPushButton *MeigaraKensaku, *ButtonCHQAitai;
  QLineEdit *KabukaEdit, *VolEdit;
  QWidget* PanelBunkatuCopyDel;
  QPushButton *ButtonBunkatu, *ButtonCopyKicho, *ButtonDeleteKicho;
  QComboBox *KubunEditComb, *BaiBaiEdit;
  QWidget* PanelBaibaiSitei;
  QPushButton *ButtonGenKai, *ButtonGenUri, *ButtonSinKai, *ButtonSinUri;
  QWidget* PanelShikakeItem;
  QLineEdit *FeeEdit, *SyohiTaxEdit, *ShikinIdouEdit, *EditProfit, *EditPureProfit;
  QWidget* PanelKesaiItem;
  QLineEdit *SettleFeeEdit, *SettleSyohiTaxEdit, *AdmEdit, *KinriEdit, *JotoTaxEdit, *TorihikiTaxEdit;
  QLabel* LabelTorihikiTax;
  QWidget* PanelAction;
  QPushButton *ButtonKesai, *ButtonGenbikiWatasi, *ButtonAitaiKaijo, *ButtonAitaiHyoji, *KichoKotei;
  QWidget* PanelFundInOut;
  QPushButton *ButtonFundIn, *ButtonFundOut, *ButtonSinyoHosyouIn, *ButtonSinyoHosyouOut;
  QWidget* PanelAitaiGrid;
  QPushButton* ButtonAitaiNomi;
  platform::TextGridView* AitaiGrid;
  QLabel* LabelShikinIdou;
  // the matched lines: the openings (仕掛) and what a delivery delivers (決裁)
  struct LinesPanel {
    QWidget* Panel = nullptr;
    QLineEdit* Cell[4][11] = {};
    QWidget* Totals = nullptr;
    QLineEdit* Ttl[7] = {};
  };
  LinesPanel PanelShikake, PanelKesai;
  QWidget* PanelSayaData;
  QLineEdit *EditSayaUnit, *EditRironKabuka;

  // Records what the window shows: the book in memory and the working
  // copy's entry. Every edit and write of the window hands this to the book,
  // which refuses it once the book or the entry in memory is another. What
  // the window shows then is what nothing was typed over: what the window
  // holds not stored is judged against it until a store or the window's Esc.
  void Filled();
  // KityoDisp on the window already open. The opener has asked first
  // (KityoHandOver): for the entry it shows with typing not stored, the
  // typing stays and stays not stored; for another entry the typing was
  // stored by then and the window is filled anew. Opened without asking,
  // the same entry keeps what was typed.
  void Opened();
  // Drawn again over what it shows (the book window's 鞘玉帳 switched the
  // book's view): what was typed stays, not stored.
  void ShowAgain();
  const store::WriteSubject& Subject() const { return shown_.Subject(); }
  // Fills every control from the working copy and lays the window out.
  void Disp();
  // Enter: stores the working copy into the book.
  void KityoToTama();
  // A change of data folder: the entry typed and not stored yet is stored as
  // Enter stores it, and changes made in the book in memory (links) are saved;
  // refused, saying why, as Enter's store refuses.
  platform::Status FolderSave();
  // What FolderSave would refuse, with nothing written: every check of its
  // store (the book and entry it was filled for, the entry's fields).
  platform::Status FolderSaveCheck() const;
  // True while the window holds typing not stored: the entry shown differs
  // from what it was filled with or last stored, or the book in memory from
  // what it was then (links made on other entries).
  bool Holds() const;
  // The book's core asks before it hands the window another entry or reads
  // the book again under it (KityoHandOver): typing held for another entry
  // is stored into the entry it was typed for, as FolderSave stores it.
  platform::Result<KityoHandAct> HandOver(const KityoHandTarget& target);
  // After the book in memory was read again or changed (KityoBookChanged):
  // when the window was asked first and held nothing, it shows its entry
  // again from the book. With its book gone from memory (another account)
  // or its entry gone from the book it holds nothing more (what it held was
  // stored when it was asked); its edits are refused until it is opened again.
  void BookChanged();
  // The window's keys (Qt key codes, with key preview); true when handled.
  bool FormKeyDown(int key);
  void PauseKey();

 public slots:
  void Esc1Click();
  void NextTamaClick();
  void ExTamaClick();
  void KityoHelpClick();
  void CheckBoxSayaNbrClick();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  // the window's parts, built in this order
  void BuildMenu();
  void BuildHeader(QWidget* b);
  void BuildStock(QWidget* b);
  void BuildAmount(QWidget* b);
  void BuildKind(QWidget* b);
  void BuildFees(QWidget* b);
  void BuildActions(QWidget* b);
  void ConnectControls();
  void ClickBoxesSet();
  void FormCreate();
  void FundDisp();
  void StockDisp();
  void PackRow(QWidget* panel, const std::vector<std::pair<QPushButton*, int>>& buttons, int height);
  void SettleDateShow();
  // clicks on the read-only boxes
  void CodeEditMouseUp();
  void ConameEditChange(const QString& text);
  void ConameEditDblClick();
  void KubunEditCombChange();
  void BaiBaiEditChange();
  void KindButton(uint8_t kind);
  void DateTimePicker1Change();
  void DateTimePicker2Change();
  void MoneyButton(int32_t code);
  void KabukaEditMouseUp();
  void VolEditMouseUp();
  void FeeMouseUp(int which);
  void SayaNenMouseUp();
  void SayaNoMouseUp();
  void SayaUnitMouseUp();
  void RironMouseUp();
  void LinksDisp(bool stock);
  void FillLines(LinesPanel& p, const AitaiPanelType& d);
  void MakeLines(LinesPanel& p, QWidget* parent, const char* name, const char* prefix, const char* title);
  bool AskYes(const std::string& text, const std::string& caption = "");

 public:
  // the buttons of links and entries
  void ButtonAitaiNomiClick();
  void ButtonAitaiHyojiClick();
  void ButtonAitaiKaijoClick();
  void ButtonCHQAitaiClick();
  void AitaiGridMouseUp(int col, int row);
  void ButtonKesaiClick();
  void ButtonGenbikiWatasiClick();
  void ButtonBunkatuClick();
  void ButtonCopyKichoClick();
  void KichoKoteiClick();
  void ButtonDeleteKichoClick();
  const AitaiGridType& AitaiModel() const { return aitai_; }

 private:
  AitaiGridType aitai_;
  store::SubjectHolder shown_;
  // The window still shows the book and entry it was filled with; else the
  // user is told why nothing is done.
  bool Shown();
  std::string Ask(const std::string& caption, const std::string& prompt, const std::string& def);

  struct Click {
    QObject* box;
    std::function<void()> run;
  };
  std::vector<Click> clicks_;
  bool closing_ = false;
  // Esc's work (the bounds kept, the book read again): the window then closes.
  platform::Status Leave();
  // What the window showed when it was filled: W with the pickers' dates and
  // the book's entries in memory; taken by the first Disp after Filled.
  TamaRecordType WorkShown() const;
  // The book in memory as a set of entries, the orderings' own fields left out.
  std::string BookBytes() const;
  bool WorkTyped(const TamaRecordType& w) const;
  // The line the working copy is stored into: a new entry's, whatever a
  // command of the book window has done to TamaCurLine since (a re-sort, F3).
  void Seat() const;
  // The typing held stored, as Enter stores it (links on other entries: the
  // book saved); nothing held: nothing done. `stored` tells whether it wrote.
  platform::Status StoreHeld(bool* stored = nullptr);
  // After a store: the window names the entry stored. Once the write is on
  // disk, what the window holds is judged against what that store wrote
  // (while it still shows the entry stored: typing made since stays typing);
  // a write dropped with a larger save leaves the book in memory holding what
  // is in no file: the window holds it until a store writes the book, and
  // says which entry it was when it shows another one.
  void Stored();
  // The user told of the entries whose stores were dropped.
  static void DroppedTold(const std::string& entry);
  // The user told of a store made first, once it is on disk.
  void StoredTold(const std::string& caption);
  // Before the window itself puts another entry into the working copy that
  // needs the entry shown in the book (決裁, 現引): the typing held is
  // stored first, and the user told; false, told why, when it cannot be.
  bool StoreHeldFirst(const std::string& caption);
  // Before F5 and F6: the typing held is stored first (told) when Enter
  // would store it; else the user is asked whether to drop it (`move` goes
  // on) or to stay on it.
  enum class Held : uint8_t { Go, Dropped, Stay };
  Held StoreHeldOrAsk(const std::string& caption, const std::string& move);
  void Step(int dir, const std::string& move);
  TamaRecordType filledWork_{};
  std::string filledBook_;
  uint64_t fills_ = 0;       // counts the fills: which entry the window shows
  uint64_t stores_ = 0;      // numbers the stores
  uint64_t written_ = 0;     // the last store on disk
  bool unwritten_ = false;   // a store's write was dropped: the book in memory holds it, no file does
  bool fillPending_ = false;
  bool filledNew_ = false;  // the entry filled was a new one, not in the book
  bool let_ = false;        // its book or entry went from memory after it was asked: nothing held
  // The last hand-over the core asked for, until KityoDisp or the user's next edit.
  enum class Hand : uint8_t { None, Go, Keep, Refused };
  Hand hand_ = Hand::None;
  TamaRecordType handWork_{};  // the working copy when it was asked
  int32_t handLine_ = 0;
};

// Before a command of the book's windows reads the book in memory again or
// changes it: the entry window's typing not stored is stored first. False,
// having told the user under `caption`, when it could not be: the command
// then does nothing. KityoBookChanged() afterwards.
bool KityoBookChangeReady(const std::string& caption);

extern QPointer<TKityoForm> KityoForm;

// Creates the window when absent, fills it from the working copy, shows it.
void KityoDisp();
