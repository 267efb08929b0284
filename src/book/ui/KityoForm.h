#pragma once
// The bookkeeping entry window: one book entry (the working copy) shown and
// edited, stored with Enter, left with Esc. It draws what book/Kityo.h
// gives and sends the user's answers back there.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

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
  // which refuses it once the book or the entry in memory is another.
  void Filled();
  const store::WriteSubject& Subject() const { return shown_.Subject(); }
  // Fills every control from the working copy and lays the window out.
  void Disp();
  // Enter: stores the working copy into the book.
  void KityoToTama();
  // A change of data folder: the entry typed and not stored yet is stored as
  // Enter stores it, and changes made in the book in memory (links) are saved;
  // refused, saying why, as Enter's store refuses.
  platform::Status FolderSave();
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
  std::string BookBytes() const;
  TamaRecordType filledWork_{};
  std::string filledBook_;
  bool fillPending_ = false;
};

extern QPointer<TKityoForm> KityoForm;

// Creates the window when absent, fills it from the working copy, shows it.
void KityoDisp();
