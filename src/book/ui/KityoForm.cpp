/*
 * Runs the entry window of the trade book: it shows the shared working entry KityoWork(), takes
 * each edit into it at once and stores it on Enter. KityoDisp opens or reuses the one window.
 * Filled then marks a new entry as taken, and the Disp after it fills the boxes and records the
 * entry and the book as the baseline Holds compares against. Edit handlers begin with Shown, which
 * checks that the window's entry still belongs to the book in memory, and usually end in Disp.
 * Before another entry or book takes over, HandOver, StoreHeldFirst or StoreHeldOrAsk deal with
 * typing not yet stored, and closing_, let_ and hand_ record where that stands.
 */
#include "book/ui/KityoForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QAbstractItemView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/KityoOps.h"
#include "book/TamaPstn.h"
#include "book/ui/TamaRereadAsk.h"
#include "book/TamaStore.h"
#include "chart/ChartQuote.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Journal.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// The one entry window. The constructor sets it and the destructor clears it, and as a QPointer it
// also turns null when the widget is destroyed, so callers ask FormExists before using it.
QPointer<TKityoForm> KityoForm;

namespace {
// At a change of data folder. The entry typed, and links made in the book in memory, are stored as Enter stores them.
const platform::FolderWindowRule kFolderRule{
    platform::FolderWindowSaves(&TKityoForm::FolderSaveCheck, &TKityoForm::FolderSave, &TKityoForm::Holds)};
}  // namespace

namespace {

// Both conversions go through UTF-8, so a text read back from a box can be compared byte for byte
// with the Japanese literals in the source, as KubunEditCombChange does with KityoShinyo.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

const char* const kPlaceKey = "記帳";

// A write of the entry window told: a refusal because the book's file
// changed since it was read comes with the question to read the book again
// (はい leaves the window as Esc does, what was typed given up, and shows the
// book read again; いいえ keeps the window and its typing). True when it went.
bool Told(TKityoForm* form, const platform::Status& st, const std::string& caption) {
  if (st) return true;
  // The answer may be handled when the window is already gone, so the callback holds a guarded
  // pointer. With the window there, leaving it does the rereading; without it, the book is read
  // again here and the book window redrawn.
  QPointer<TKityoForm> self(form);
  if (!TamaRereadOffered(st, caption, [self] {
        if (self) {
          self->Esc1Click();
        } else {
          const platform::Status read = TamaReload();
          nav::Call(nav::TamaGridDisp);
          platform::ReportStatus(read, "記帳");
        }
      }))
    platform::ReportStatus(st, caption);
  // False also covers the case where the user chose to read the book again and the window is now
  // closing. A caller that goes on to redisplay has to look at closing_ first, as KindButton does.
  return false;
}
constexpr int kEditH = 17;

QDate DateOf(int32_t day) {
  int y = 0, m = 0, d = 0;
  DecodeDay(day, y, m, d);
  return QDate(y, m, d);
}
int32_t DayOf(const QDate& q) { return EncodeDay(q.year(), q.month(), q.day()); }

// Boxes are read-only, so typing never reaches them. Those that can be edited are listed in
// clicks_, where a click opens a prompt, and the rest are display only.
QLineEdit* Box(QWidget* parent, const char* name, int x, int y, int w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  e->setGeometry(x, y, w, kEditH);
  return e;
}

QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y, int w = 60) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(name);
  l->setGeometry(x, y, w, 15);
  return l;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  // Without a focus policy a click on a button leaves the keyboard focus where it was, so a button
  // does not become the receiver of the next Enter.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QWidget* Panel(QWidget* parent, const char* name) {
  auto* p = new QWidget(parent);
  p->setObjectName(name);
  return p;
}

void Show(QWidget* w, bool on) { w->setVisible(on); }

// QRect::bottom() and right() give the last pixel inside, hence the 1 added: a box at y 120 and 17
// high has bottom() 136, and Bottom gives 137, the first free row below it.
int Bottom(const QWidget* w) { return w->geometry().bottom() + 1; }
int Right(const QWidget* w) { return w->geometry().right() + 1; }

// Key -> command of the window.
struct KeyCommand {
  int key;
  void (TKityoForm::*run)();
};
// Return and the keypad's Enter are two different keys in Qt, so both are listed. FormKeyDown runs
// the first match, and its two callers pass on only keys pressed without a modifier or with the
// keypad one.
const KeyCommand kKeys[] = {
    {Qt::Key_Return, &TKityoForm::KityoToTama}, {Qt::Key_Enter, &TKityoForm::KityoToTama},
    {Qt::Key_Escape, &TKityoForm::Esc1Click},   {Qt::Key_F5, &TKityoForm::NextTamaClick},
    {Qt::Key_F6, &TKityoForm::ExTamaClick},     {Qt::Key_F12, &TKityoForm::KityoHelpClick},
    {Qt::Key_Pause, &TKityoForm::PauseKey},
};

}  // namespace

// The order of the steps matters. BuildFees measures with KabukaEdit, so it follows BuildAmount;
// ConnectControls and ClickBoxesSet use the controls' pointers, so they follow every Build method;
// and the key filter is put on the children once all of them exist. KityoForm is set first, so
// that KityoDisp can use it as soon as the constructor returns.
TKityoForm::TKityoForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  KityoForm = this;
  setObjectName("KityoForm");
  // Closing the window also deletes it, through Qt's deferred delete. Code that may run after a
  // close therefore holds a QPointer and tests it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8("記帳"));
  setToolTip(QString::fromUtf8("入力はコラムをクリックして下さい。"));

  BuildMenu();
  auto* body = new QWidget(this);
  body->setObjectName("KityoBody");
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->setMenuBar(MainMenu);
  lay->addWidget(body);
  BuildHeader(body);
  BuildStock(body);
  BuildAmount(body);
  BuildKind(body);
  BuildFees(body);
  BuildActions(body);
  ConnectControls();
  ClickBoxesSet();

  // keys, with the window's key preview: the window sees them before its controls
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  FormCreate();
}

// The menu bar: leave, next and previous entry, help.
void TKityoForm::BuildMenu() {
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName("MainMenu");
  // The bar stays inside the window on every platform. Disp and FundDisp add its height to that of
  // the body when they size the window.
  MainMenu->setNativeMenuBar(false);
  auto item = [&](const char* name, const char* caption, void (TKityoForm::*handler)()) {
    QAction* a = MainMenu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  Esc1 = item("Esc1", "終了Esc", &TKityoForm::Esc1Click);
  NextTama = item("NextTama", "F5次玉", &TKityoForm::NextTamaClick);
  ExTama = item("ExTama", "F6前玉", &TKityoForm::ExTamaClick);
  KityoHelp = item("KityoHelp", "F12Help", &TKityoForm::KityoHelpClick);
}

// The dates, the account, the line and the pair number.
void TKityoForm::BuildHeader(QWidget* b) {
  Label(b, "LabelYakujo", "約定期日", 4, 2);
  DateTimePicker1 = new QDateEdit(b);
  DateTimePicker1->setObjectName("DateTimePicker1");
  DateTimePicker1->setCalendarPopup(true);
  DateTimePicker1->setDisplayFormat("yyyy/MM/dd");
  DateTimePicker1->setGeometry(4, 18, 110, 21);
  Label(b, "LabelUkewatashi", "受渡期日", 120, 2);
  DateTimePicker2 = new QDateEdit(b);
  DateTimePicker2->setObjectName("DateTimePicker2");
  DateTimePicker2->setCalendarPopup(true);
  DateTimePicker2->setDisplayFormat("yyyy/MM/dd");
  DateTimePicker2->setGeometry(120, 18, 110, 21);
  EditKoza = Box(b, "EditKoza", 120, 41, 110);
  EditKoza->setFixedHeight(15);
  Label(b, "LabelLine", "行/総数", 236, 2);
  EditLineNbr = Box(b, "EditLineNbr", 236, 20, 45);
  EditTamaNbr = Box(b, "EditTamaNbr", 284, 20, 45);

  PanelSayaNbr = Panel(b, "PanelSayaNbr");
  PanelSayaNbr->setGeometry(336, 2, 120, 40);
  CheckBoxSayaNbr = new QCheckBox(QString::fromUtf8("鞘番号"), PanelSayaNbr);
  CheckBoxSayaNbr->setObjectName("CheckBoxSayaNbr");
  CheckBoxSayaNbr->setGeometry(0, 0, 58, 16);
  // Checked agrees with the year and number boxes being on show from the start.
  // CheckBoxSayaNbrClick hides both when the user clears it.
  CheckBoxSayaNbr->setChecked(true);
  EditSayaNen = Box(PanelSayaNbr, "EditSayaNen", 0, 18, 26);
  Label(PanelSayaNbr, "LabelSayaDash", "-", 28, 19, 8);
  EditSayaNo = Box(PanelSayaNbr, "EditSayaNo", 38, 18, 40);

  PanelPrivateShow = Panel(b, "PanelPrivateShow");
  PanelPrivateShow->setGeometry(336, 44, 120, 17);
  // The widths of 10 are placeholders: Disp measures the text of these three boxes and lays them
  // side by side again each time the link detail is shown.
  EditPstn = Box(PanelPrivateShow, "EditPstn", 0, 0, 10);
  EditSikake = Box(PanelPrivateShow, "EditSikake", 10, 0, 10);
  EditRef = Box(PanelPrivateShow, "EditRef", 20, 0, 10);
}

// The stock or money code and its name, the money buttons.
void TKityoForm::BuildStock(QWidget* b) {
  Label(b, "LabelCode", "Ｃｏｄｅ", 4, 62);
  CodeEdit = Box(b, "CodeEdit", 4, 78, 60);
  LabelConame = Label(b, "LabelConame", "銘柄", 68, 62, 120);
  ConameEdit = new QComboBox(b);
  ConameEdit->setObjectName("ConameEdit");
  ConameEdit->setEditable(true);
  // A name typed by the user must not join the list, which holds just the words of KityoMoneyList.
  ConameEdit->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& w : KityoMoneyList()) ConameEdit->addItem(Q(w));
  ConameEdit->setGeometry(68, 76, 200, 21);
  MeigaraKensaku = Button(b, "MeigaraKensaku", "銘柄検索");
  MeigaraKensaku->setGeometry(272, 76, 60, 21);
  ButtonCHQAitai = Button(b, "ButtonCHQAitai", "CHQ");
  ButtonCHQAitai->setGeometry(336, 76, 40, 21);
  // This panel lies on the same spot, 272 by 76, as the search button and beside it CHQ. FundDisp
  // shows the panel and hides those two, StockDisp does the reverse, so the two sets are not on
  // show together.
  PanelFundInOut = Panel(b, "PanelFundInOut");
  ButtonFundIn = Button(PanelFundInOut, "ButtonFundIn", "Fund入");
  ButtonFundOut = Button(PanelFundInOut, "ButtonFundOut", "出");
  ButtonSinyoHosyouIn = Button(PanelFundInOut, "ButtonSinyoHosyouIn", "信用保証入");
  ButtonSinyoHosyouOut = Button(PanelFundInOut, "ButtonSinyoHosyouOut", "出");
  ButtonFundIn->setGeometry(0, 0, 50, 21);
  ButtonFundOut->setGeometry(50, 0, 24, 21);
  ButtonSinyoHosyouIn->setGeometry(76, 0, 72, 21);
  ButtonSinyoHosyouOut->setGeometry(148, 0, 24, 21);
  PanelFundInOut->setGeometry(272, 76, 172, 21);
}

// Price and shares, split, copy and delete.
void TKityoForm::BuildAmount(QWidget* b) {
  LabelKabuka = Label(b, "LabelKabuka", "株価", 4, 104);
  KabukaEdit = Box(b, "KabukaEdit", 4, 120, 80);
  KabukaEdit->setAlignment(Qt::AlignRight);
  LabelVol = Label(b, "LabelVol", "株数", 90, 104);
  VolEdit = Box(b, "VolEdit", 90, 120, 70);
  VolEdit->setAlignment(Qt::AlignRight);
  // No geometry is given here because it depends on the entry: StockDisp, FundDisp and the
  // dividend case in Disp each arrange the three buttons in their own way.
  PanelBunkatuCopyDel = Panel(b, "PanelBunkatuCopyDel");
  ButtonBunkatu = Button(PanelBunkatuCopyDel, "ButtonBunkatu", "分割");
  ButtonCopyKicho = Button(PanelBunkatuCopyDel, "ButtonCopyKicho", "複製");
  ButtonDeleteKicho = Button(PanelBunkatuCopyDel, "ButtonDeleteKicho", "削除");
}

// Cash or margin, the trade kind and its buttons.
void TKityoForm::BuildKind(QWidget* b) {
  LabelKubun = Label(b, "LabelKubun", "区分", 4, 146);
  KubunEditComb = new QComboBox(b);
  KubunEditComb->setObjectName("KubunEditComb");
  KubunEditComb->addItems({QString::fromUtf8(KityoShinyo), QString::fromUtf8(KityoGenbutsu)});
  KubunEditComb->setGeometry(4, 162, 60, 21);
  LabelBaiBai = Label(b, "LabelBaiBai", "売買", 70, 146);
  BaiBaiEdit = new QComboBox(b);
  BaiBaiEdit->setObjectName("BaiBaiEdit");
  BaiBaiEdit->setGeometry(70, 162, 90, 21);
  PanelBaibaiSitei = Panel(b, "PanelBaibaiSitei");
  ButtonGenKai = Button(PanelBaibaiSitei, "ButtonGenKai", "現買");
  ButtonGenUri = Button(PanelBaibaiSitei, "ButtonGenUri", "現売");
  ButtonSinKai = Button(PanelBaibaiSitei, "ButtonSinKai", "信買");
  ButtonSinUri = Button(PanelBaibaiSitei, "ButtonSinUri", "信売");
}

// The fee, tax and result boxes of the opening and the settlement.
void TKityoForm::BuildFees(QWidget* b) {
  // every amount box as wide as the widest amount a record holds
  const int amountW = std::max(64, platform::BoxWidthFor(KabukaEdit, QStringLiteral("-2,147,483,648")));
  // Each box is followed by a gap of 4. With the least width of 64 the step is 68, so the third
  // box starts at 136 and the panel of five is 340 wide.
  const int step = amountW + 4;
  PanelShikakeItem = Panel(b, "PanelShikakeItem");
  PanelShikakeItem->setGeometry(4, 190, 5 * step, 36);
  // This table and shikakeBoxes are read by the same index, so their orders must agree: a box
  // added to one needs its partner at the same place in the other, and the 5 in the loop and the
  // panel width raised.
  const char* shikake[][2] = {{"FeeEdit", "仕掛手数料"}, {"SyohiTaxEdit", "消費税"}, {"ShikinIdouEdit", "資金移動"},
                              {"EditProfit", "損益"},    {"EditPureProfit", "純損益"}};
  // Holds the addresses of the member pointers, so that the loop can store each new box straight
  // into its member.
  QLineEdit** shikakeBoxes[] = {&FeeEdit, &SyohiTaxEdit, &ShikinIdouEdit, &EditProfit, &EditPureProfit};
  for (int i = 0; i < 5; ++i) {
    QLabel* l = Label(PanelShikakeItem, i == 2 ? "LabelShikinIdou" : "", shikake[i][1], i * step, 0, amountW + 2);
    // This label is kept because LinksDisp changes its words for margin holdings. The other
    // captions stay as they are and need no pointer.
    if (i == 2) LabelShikinIdou = l;
    *shikakeBoxes[i] = Box(PanelShikakeItem, shikake[i][0], i * step, 16, amountW);
    (*shikakeBoxes[i])->setAlignment(Qt::AlignRight);
  }
  PanelKesaiItem = Panel(b, "PanelKesaiItem");
  PanelKesaiItem->setGeometry(4, 230, 6 * step, 36);
  const char* kesai[][2] = {{"SettleFeeEdit", "決裁手数料"}, {"SettleSyohiTaxEdit", "消費税"}, {"AdmEdit", "管理費"},
                            {"KinriEdit", "金利他"},         {"JotoTaxEdit", "譲渡税"},         {"TorihikiTaxEdit", "取引税"}};
  QLineEdit** kesaiBoxes[] = {&SettleFeeEdit, &SettleSyohiTaxEdit, &AdmEdit, &KinriEdit, &JotoTaxEdit, &TorihikiTaxEdit};
  for (int i = 0; i < 6; ++i) {
    QLabel* l = Label(PanelKesaiItem, i == 5 ? "LabelTorihikiTax" : "", kesai[i][1], i * step, 0, amountW + 2);
    // Kept so that the label can be hidden together with its box, by Disp and by
    // DateTimePicker1Change.
    if (i == 5) LabelTorihikiTax = l;
    *kesaiBoxes[i] = Box(PanelKesaiItem, kesai[i][0], i * step, 16, amountW);
    (*kesaiBoxes[i])->setAlignment(Qt::AlignRight);
  }
}

// The link and entry buttons, the matching grid and the pair data (never shown here).
void TKityoForm::BuildActions(QWidget* b) {
  PanelAction = Panel(b, "PanelAction");
  ButtonKesai = Button(PanelAction, "ButtonKesai", "決裁");
  ButtonGenbikiWatasi = Button(PanelAction, "ButtonGenbikiWatasi", "現引");
  ButtonAitaiKaijo = Button(PanelAction, "ButtonAitaiKaijo", "相対解除");
  ButtonAitaiHyoji = Button(PanelAction, "ButtonAitaiHyoji", "相対表示");
  KichoKotei = Button(PanelAction, "KichoKotei", "記帳可");

  PanelAitaiGrid = Panel(b, "PanelAitaiGrid");
  AitaiGrid = new platform::TextGridView(PanelAitaiGrid);
  AitaiGrid->setObjectName("AitaiGrid");
  AitaiGrid->SetDefaultRowHeight(17);
  AitaiGrid->RowSelect = true;
  ButtonAitaiNomi = Button(PanelAitaiGrid, "ButtonAitaiNomi", "相対銘柄");
  PanelAitaiGrid->hide();
  // Both link panels share one builder and one layout: the first takes the opening entries, the
  // second the closing ones. They stay hidden until LinksDisp has links to put in them.
  MakeLines(PanelShikake, b, "PanelShikake", "Shikake", "仕掛");
  MakeLines(PanelKesai, b, "PanelKesai", "Kesai", "決裁");
  PanelSayaData = Panel(b, "PanelSayaData");
  EditSayaUnit = Box(PanelSayaData, "EditSayaUnit", 0, 0, 50);
  EditRironKabuka = Box(PanelSayaData, "EditRironKabuka", 54, 0, 60);
  PanelSayaData->hide();
}

// The user's edits only: program fills never run these.
void TKityoForm::ConnectControls() {
  connect(ConameEdit, &QComboBox::textActivated, this, &TKityoForm::ConameEditChange);
  connect(ConameEdit->lineEdit(), &QLineEdit::textEdited, this, &TKityoForm::ConameEditChange);
  connect(KubunEditComb, &QComboBox::activated, this, [this] { KubunEditCombChange(); });
  connect(BaiBaiEdit, &QComboBox::activated, this, [this] { BaiBaiEditChange(); });
  // every change of a date (keys, wheel, calendar, typing) is taken at once:
  // Enter stores what the boxes show
  connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TKityoForm::DateTimePicker1Change);
  // Unlike textActivated, textEdited and activated, dateChanged is also emitted when the program
  // calls setDate. For that reason each setDate in this code runs under a QSignalBlocker; without
  // it a fill would come back as an edit of the user.
  connect(DateTimePicker2, &QDateEdit::dateChanged, this, &TKityoForm::DateTimePicker2Change);
  connect(CheckBoxSayaNbr, &QCheckBox::clicked, this, &TKityoForm::CheckBoxSayaNbrClick);
  // The kinds do not follow the order of the buttons: 現買 is 0, 信買 1, 現売 2 and 信売 3. Disp tests the
  // same numbers when it tells an opening (0, 1, 3) from a closing.
  connect(ButtonGenKai, &QPushButton::clicked, this, [this] { KindButton(0); });
  connect(ButtonGenUri, &QPushButton::clicked, this, [this] { KindButton(2); });
  connect(ButtonSinKai, &QPushButton::clicked, this, [this] { KindButton(1); });
  connect(ButtonSinUri, &QPushButton::clicked, this, [this] { KindButton(3); });
  // These numbers become the entry's code as they stand: MoneyButton passes them to
  // KityoMoneyButton and writes them into the code box.
  connect(ButtonFundIn, &QPushButton::clicked, this, [this] { MoneyButton(400); });
  connect(ButtonFundOut, &QPushButton::clicked, this, [this] { MoneyButton(401); });
  connect(ButtonSinyoHosyouIn, &QPushButton::clicked, this, [this] { MoneyButton(600); });
  connect(ButtonSinyoHosyouOut, &QPushButton::clicked, this, [this] { MoneyButton(601); });
  // The search only reads the working code and hands it over in CurMeigaraCode. It changes nothing
  // in the entry, so it does not ask Shown.
  connect(MeigaraKensaku, &QPushButton::clicked, this, [] {
    CurMeigaraCode = KityoWork().Code;
    QuotePageOpen();
  });
  const std::pair<QPushButton*, void (TKityoForm::*)()> buttons[] = {
      {ButtonCHQAitai, &TKityoForm::ButtonCHQAitaiClick},       {ButtonBunkatu, &TKityoForm::ButtonBunkatuClick},
      {ButtonCopyKicho, &TKityoForm::ButtonCopyKichoClick},     {ButtonDeleteKicho, &TKityoForm::ButtonDeleteKichoClick},
      {ButtonKesai, &TKityoForm::ButtonKesaiClick},             {ButtonGenbikiWatasi, &TKityoForm::ButtonGenbikiWatasiClick},
      {ButtonAitaiKaijo, &TKityoForm::ButtonAitaiKaijoClick},   {ButtonAitaiHyoji, &TKityoForm::ButtonAitaiHyojiClick},
      {KichoKotei, &TKityoForm::KichoKoteiClick},               {ButtonAitaiNomi, &TKityoForm::ButtonAitaiNomiClick},
  };
  for (const auto& [button, run] : buttons) connect(button, &QPushButton::clicked, this, run);
  connect(AitaiGrid, &platform::TextGridView::CellClicked, this, &TKityoForm::AitaiGridMouseUp);
}

// The read-only boxes a click edits.
void TKityoForm::ClickBoxesSet() {
  // eventFilter looks a released mouse button up in this table by the box's address. All eight fee
  // and tax boxes share FeeMouseUp and differ in the KityoFee passed, so a new amount box needs an
  // entry here and a KityoFee of its own.
  clicks_ = {
      {CodeEdit, [this] { CodeEditMouseUp(); }},
      {KabukaEdit, [this] { KabukaEditMouseUp(); }},
      {VolEdit, [this] { VolEditMouseUp(); }},
      {FeeEdit, [this] { FeeMouseUp(int(KityoFee::Fee)); }},
      {SettleFeeEdit, [this] { FeeMouseUp(int(KityoFee::SettleFee)); }},
      {SyohiTaxEdit, [this] { FeeMouseUp(int(KityoFee::Syohi)); }},
      {SettleSyohiTaxEdit, [this] { FeeMouseUp(int(KityoFee::SettleSyohi)); }},
      {AdmEdit, [this] { FeeMouseUp(int(KityoFee::Adm)); }},
      {KinriEdit, [this] { FeeMouseUp(int(KityoFee::Kinri)); }},
      {JotoTaxEdit, [this] { FeeMouseUp(int(KityoFee::Joto)); }},
      {TorihikiTaxEdit, [this] { FeeMouseUp(int(KityoFee::Torihiki)); }},
      {EditSayaNen, [this] { SayaNenMouseUp(); }},
      {EditSayaNo, [this] { SayaNoMouseUp(); }},
      {EditSayaUnit, [this] { SayaUnitMouseUp(); }},
      {EditRironKabuka, [this] { RironMouseUp(); }},
  };
  // The constructor installs the same filter on all children afterwards. Qt moves a filter that is
  // installed again instead of adding it twice, so a click still runs its handler once.
  for (const Click& c : clicks_) c.box->installEventFilter(this);
  ConameEdit->lineEdit()->installEventFilter(this);
}

TKityoForm::~TKityoForm() {
  // Clears the global pointer only while it still names this window, so that a window opened since
  // is not lost by the end of the old one.
  if (KityoForm == this) KityoForm = nullptr;
  // The widget's own end closes the window and moves the focus: a date box
  // losing it would tell this window, already half gone, that its editing
  // finished. Nothing of the boxes reaches it from here on.
  for (QObject* child : findChildren<QObject*>()) {
    child->disconnect(this);
    child->removeEventFilter(this);
  }
}

void TKityoForm::FormCreate() {
  // bounds kept under the window's key, else beside the book window
  QRect bounds(620, 80, 460, 330);
  (void)FormPlaceLoad(kPlaceKey, bounds);  // an unreadable position file keeps the default
  platform::PlaceKept(this, bounds);
  // the kind lists by the entry's kind
  const bool shinyo = KityoShinyoGroup(KityoWork().Kubun);
  KubunEditComb->setCurrentText(QString::fromUtf8(shinyo ? KityoShinyo : KityoGenbutsu));
  BaiBaiEdit->clear();
  for (const std::string& s : KityoBaiBaiList(shinyo)) BaiBaiEdit->addItem(Q(s));
  for (QWidget* p : {PanelBaibaiSitei, PanelFundInOut, PanelShikakeItem, PanelKesaiItem, PanelAitaiGrid}) p->hide();
  // The matching grid starts closed for each new window. ButtonAitaiHyojiClick and
  // ButtonAitaiKaijoClick set this to 1, and LinksDisp builds the grid only then.
  KityoAitaiShow = 0;
  PanelAction->show();
}

// Lays the buttons side by side from the left, where a width of 0 hides the button and leaves no
// hole. Widths 28, 0, 28, 0 put the first button at 0 and the third at 28, and the panel becomes
// 56 wide, which Disp later uses to find the right edge of the window.
void TKityoForm::PackRow(QWidget* panel, const std::vector<std::pair<QPushButton*, int>>& buttons, int height) {
  int x = 0;
  for (const auto& [button, width] : buttons) {
    button->setGeometry(x, 0, width, height);
    Show(button, width > 0);
    x += width;
  }
  panel->resize(x, height);
}

// Brings the whole window into line with the working entry. KityoLayoutOf decides what is to be
// seen; FundDisp or StockDisp first sets the basic arrangement, and the stock branch then refines
// it by kind. Next come the pair number and the link detail, and last the window is sized around
// the blocks still shown. It may be called as often as wanted after an edit; just the first call
// after Filled also takes the baseline.
void TKityoForm::Disp() {
  TamaRecordType& w = KityoWork();
  // Runs before the boxes are filled and before the baseline is taken below, so that whatever it
  // sets in the entry is part of both and does not count as typing later.
  KityoDatesDefault(platform::Today());
  const KityoLayoutType l = KityoLayoutOf();

  // The blockers last until the end of the method. Without them, setting the dates would run the
  // date handlers in the middle of the fill, with half of the boxes still showing the entry
  // before.
  const QSignalBlocker b1(DateTimePicker1), b2(DateTimePicker2), b3(ConameEdit), b4(KubunEditComb), b5(BaiBaiEdit);
  KabukaEdit->setText(Q(Trim(l.PriceText)));  // right-aligned: the padding would only push the figure out
  KichoKotei->setText(QString::fromUtf8(w.Kotei ? "記帳固定" : "記帳可"));
  EditTamaNbr->setText(QString::number(TamaRecCount));
  EditLineNbr->setText(QString::number(w.LineNo));
  DateTimePicker1->setDate(DateOf(w.YakujoDate));
  DateTimePicker2->setDate(DateOf(w.UkewatashiDate));
  CodeEdit->setText(w.Code ? QString::number(w.Code) : QString());
  ConameEdit->setEditText(Q(w.Name.Get()));
  // Only the lowest bit of KozaKubun decides between the two account names; other bits are ignored
  // here.
  EditKoza->setText(QString::fromUtf8((w.KozaKubun & 1) ? "特定口座" : "一般口座"));
  if (!l.OriginLabel.empty()) LabelConame->setText(Q(l.OriginLabel));
  LabelKabuka->setText(Q(l.PriceLabel));

  if (l.Money) {
    FundDisp();
  } else {
    StockDisp();
    VolEdit->setText(Q(l.VolText));
    if (l.KindKnown) {
      if (KubunEditComb->currentText() != Q(l.Group)) {
        // the group changed: its words
        BaiBaiEdit->clear();
        for (const std::string& s : KityoBaiBaiList(l.Group == KityoShinyo)) BaiBaiEdit->addItem(Q(s));
      }
      KubunEditComb->setCurrentText(Q(l.Group));
      BaiBaiEdit->setEditable(false);
      // A word the list does not hold is added first, so that the second search finds it and the
      // box can show the entry's kind. It stays in the list until a change of group clears the
      // list.
      const int at = BaiBaiEdit->findText(Q(l.Word));
      if (at < 0) BaiBaiEdit->addItem(Q(l.Word));
      BaiBaiEdit->setCurrentIndex(BaiBaiEdit->findText(Q(l.Word)));
      PackRow(PanelBaibaiSitei,
              {{ButtonGenKai, l.HideGenKai ? 0 : 28},
               {ButtonGenUri, l.HideGenUri ? 0 : 28},
               {ButtonSinKai, l.HideSinKai ? 0 : 28},
               {ButtonSinUri, l.HideSinUri ? 0 : 28}},
              21);
      PanelBaibaiSitei->move(166, 162);
      Show(PanelBaibaiSitei, l.QuickRow);
      Show(PanelShikakeItem, l.FeePanels);
      Show(PanelKesaiItem, l.FeePanels);
      PackRow(PanelAction,
              {{ButtonKesai, l.Kesai.empty() ? 0 : 40},
               {ButtonGenbikiWatasi, l.Genbiki.empty() ? 0 : 40},
               {ButtonAitaiKaijo, l.AitaiKaijo ? 55 : 0},
               {ButtonAitaiHyoji, l.AitaiHyoji ? 55 : 0},
               {KichoKotei, 60}},
              21);
      if (!l.Kesai.empty()) ButtonKesai->setText(Q(l.Kesai));
      if (!l.Genbiki.empty()) ButtonGenbikiWatasi->setText(Q(l.Genbiki));
      if (l.Dividend) {
        // The narrower dividend arrangement is laid over what StockDisp has just set. It needs no
        // undoing, since StockDisp puts the sizes back and shows these controls again at the next
        // redisplay.
        KabukaEdit->resize(100, kEditH);
        for (QWidget* x : {static_cast<QWidget*>(VolEdit), static_cast<QWidget*>(LabelVol), PanelPrivateShow,
                           static_cast<QWidget*>(ButtonCHQAitai), static_cast<QWidget*>(ButtonBunkatu)})
          x->hide();
        // one row: 削除 where 分割 was
        ButtonCopyKicho->setGeometry(30, 0, 30, 18);
        ButtonDeleteKicho->setGeometry(0, 0, 30, 18);
        PanelBunkatuCopyDel->resize(60, 18);
      }
      Show(PanelAitaiGrid, !l.Dividend && KityoAitaiShow == 1);
    }
    Show(TorihikiTaxEdit, l.TorihikiTax);
    Show(LabelTorihikiTax, l.TorihikiTax);
    // the fee boxes: an opening's fee above, a closing's below
    const bool opening = w.Kubun == 0 || w.Kubun == 1 || w.Kubun == 3;
    FeeEdit->setText(Q(opening ? KityoAmountText(w.Tesuryo) : ""));
    SyohiTaxEdit->setText(Q(opening ? KityoAmountText(w.Shohizei) : ""));
    SettleFeeEdit->setText(Q(opening ? "" : KityoAmountText(w.Tesuryo)));
    SettleSyohiTaxEdit->setText(Q(opening ? "" : KityoAmountText(w.Shohizei)));
    AdmEdit->setText(Q(KityoAmountText(w.Kanrihi)));
    KinriEdit->setText(Q(KityoAmountText(w.Kinri)));
    JotoTaxEdit->setText(Q(KityoAmountText(w.JotoTax)));
    TorihikiTaxEdit->setText(Q(KityoAmountText(w.TorihikiTax)));
    // Looking at the first slot is enough, since links fill their four slots from the front. The
    // mode is 2 for an entry with links and 4 for one without, and ButtonAitaiNomiClick has to put
    // its own choice back after this.
    KityoState.TamaAitaiMode = (w.KesaiNo[0] || w.Ref[0]) ? 2 : 4;
    // Comes after the fee boxes because for a linked entry it can write the joined results over
    // them. The other way round, the entry's own amounts would hide those results.
    LinksDisp(l.KindKnown && !l.Dividend);
  }

  // the pair book's number, the link detail
  Show(PanelSayaNbr, SayaTamaMode == 1);
  // SayaNo packs the year and the number as year * 1000 + number: 5012 is year 5, number 12. Zero
  // means no number, and both boxes are then blank.
  EditSayaNen->setText(w.SayaNo ? Q(ZeroPad2(w.SayaNo / 1000)) : QString());
  EditSayaNo->setText(w.SayaNo ? Q(ZeroPad2(w.SayaNo % 1000)) : QString());
  EditSayaUnit->setText(w.SayaUnit ? QString::number(w.SayaUnit) : QString());
  // The theoretical price is held in hundredths, so 123400 is 1234.
  EditRironKabuka->setText(Q(FormatNum2(w.RironKabuka / 100.0, 0)));
  const bool detail = TamaState.TamaAitaiShosai == 1 && !l.Money;
  Show(PanelPrivateShow, detail);
  if (detail) {
    // Lists the ids up to the first slot that is zero or less: {12, 15, 0, 0} becomes "12,15", and
    // a record without links gives an empty text.
    auto join = [](const int32_t (&ids)[4]) {
      std::string s;
      for (int i = 0; i < 4 && ids[i] > 0; ++i) s += (s.empty() ? "" : ",") + std::to_string(ids[i]);
      return s;
    };
    int x = 0;
    for (auto [box, text] : {std::pair{EditPstn, std::to_string(w.Pstn)}, std::pair{EditSikake, join(w.KesaiNo)},
                             std::pair{EditRef, join(w.Ref)}}) {
      box->setText(Q(text));
      const int width = std::max(10, platform::BoxWidthFor(box, Q(text)));
      box->setGeometry(x, 0, width, kEditH);
      x += width;
    }
    PanelPrivateShow->resize(x, kEditH);
  }

  // the action row 10 below the lowest block; the window around the blocks
  if (!l.Money) {
    // The row of quick buttons and the kind box both start at 162 and are 21 high, so either way
    // the first bottom is 183. The blocks tested below can only push it down.
    int bottom = Bottom(PanelBaibaiSitei->isVisible() ? static_cast<QWidget*>(PanelBaibaiSitei) : BaiBaiEdit);
    int right = Right(PanelBaibaiSitei);
    for (QWidget* p : {PanelShikakeItem, PanelKesaiItem, PanelAitaiGrid, PanelShikake.Panel, PanelKesai.Panel})
      if (!p->isHidden()) {
        // The test above asks isHidden and not isVisible: until the window itself is shown, which
        // at the first display happens at the very end, isVisible is false for each child, even
        // one that is about to appear.
        bottom = std::max(bottom, Bottom(p));
        right = std::max(right, Right(p));
      }
    right = std::max({right, Right(ButtonCHQAitai), Right(EditTamaNbr)});
    if (!PanelSayaNbr->isHidden()) right = std::max(right, Right(PanelSayaNbr));
    PanelAction->move(4, bottom + 10);
    // The blocks are placed in the body, which begins under the menu bar, so the bar's height is
    // added to theirs.
    resize(right + 10, MainMenu->sizeHint().height() + Bottom(PanelAction) + 5);
  }
  // The baseline is taken once for each Filled, after the fill has finished changing the entry.
  // Later calls must leave it alone: if a redisplay after an edit took it again, Holds would find
  // no difference and the typing could be lost without a question.
  if (fillPending_) {
    fillPending_ = false;
    filledWork_ = WorkShown();
    filledBook_ = BookBytes();
  }
  show();
  raise();
}

// Puts back everything that FundDisp or the dividend arrangement may have hidden or moved. Disp
// therefore calls it first for every stock entry and hides what the kind does not need afterwards.
void TKityoForm::StockDisp() {
  PanelFundInOut->hide();
  KabukaEdit->setGeometry(4, 120, 80, kEditH);
  for (QWidget* x : {static_cast<QWidget*>(VolEdit), static_cast<QWidget*>(LabelVol), static_cast<QWidget*>(KubunEditComb),
                     static_cast<QWidget*>(BaiBaiEdit), static_cast<QWidget*>(LabelKubun), static_cast<QWidget*>(LabelBaiBai),
                     static_cast<QWidget*>(MeigaraKensaku), static_cast<QWidget*>(ButtonCHQAitai), PanelBunkatuCopyDel,
                     static_cast<QWidget*>(ButtonBunkatu)})
    x->show();
  for (QWidget* x : {PanelSayaData, PanelAitaiGrid}) x->hide();
  // 分割 and 複製 on top, 削除 60 wide below
  PanelBunkatuCopyDel->setGeometry(170, 104, 60, 38);
  ButtonBunkatu->setGeometry(0, 0, 30, 18);
  ButtonCopyKicho->setGeometry(30, 0, 30, 18);
  ButtonDeleteKicho->setGeometry(0, 20, 60, 18);
  ButtonAitaiHyoji->show();
}

// Sets the complete money arrangement, window size included, because ConameEditChange calls it
// without Disp. A control added for stock entries has to be hidden here too.
void TKityoForm::FundDisp() {
  LabelConame->setText(QString::fromUtf8("名称"));
  PanelFundInOut->setGeometry(272, 76, 172, 21);
  PanelFundInOut->show();
  LabelKabuka->setText(QString::fromUtf8("金額"));
  KabukaEdit->setGeometry(4, 120, 100, kEditH);
  // 削除 and 複製 in one row under the fund panel, 分割 hidden
  ButtonBunkatu->setGeometry(0, 0, 0, 18);
  ButtonBunkatu->hide();
  ButtonDeleteKicho->setGeometry(0, 0, 30, 18);
  ButtonCopyKicho->setGeometry(30, 0, 30, 18);
  PanelBunkatuCopyDel->setGeometry(272, 104, 60, 18);
  PanelBunkatuCopyDel->show();
  PackRow(PanelAction, {{ButtonKesai, 0}, {ButtonGenbikiWatasi, 0}, {ButtonAitaiKaijo, 0}, {ButtonAitaiHyoji, 0},
                        {KichoKotei, 60}},
          21);
  // The action panel goes to the right of the copy and delete buttons: they end at 272 + 60 = 332,
  // so it starts at 362.
  PanelAction->move(Right(PanelBunkatuCopyDel) + 30, 102);
  for (QWidget* x : {PanelSayaNbr, PanelSayaData, PanelPrivateShow, PanelShikakeItem, PanelKesaiItem,
                     static_cast<QWidget*>(VolEdit), static_cast<QWidget*>(LabelVol), static_cast<QWidget*>(KubunEditComb),
                     static_cast<QWidget*>(BaiBaiEdit), static_cast<QWidget*>(LabelKubun), static_cast<QWidget*>(LabelBaiBai),
                     PanelBaibaiSitei, static_cast<QWidget*>(MeigaraKensaku), static_cast<QWidget*>(ButtonCHQAitai),
                     PanelAitaiGrid, PanelShikake.Panel, PanelKesai.Panel})
    x->hide();
  // Here only these blocks can reach furthest. The fund panel ends at 272 + 172 = 444 and the
  // action panel at 362 + 60 = 422, so the window becomes 454 wide.
  const int right = std::max(Right(PanelFundInOut), Right(PanelAction));
  const int bottom = std::max(Bottom(PanelAction), Bottom(KabukaEdit));
  resize(right + 10, MainMenu->sizeHint().height() + bottom + 5);
}

// --- prompts --------------------------------------------------------------------

std::string TKityoForm::Ask(const std::string& caption, const std::string& prompt, const std::string& def) {
  return KityoAnswer(platform::Dialogs().InputBox(caption, prompt, def));
}

void TKityoForm::CodeEditMouseUp() {
  if (!Shown()) return;
  const std::string answer = Ask("銘柄Ｃｏｄｅ記入", "銘柄Ｃｏｄｅを記入", KityoCodeDefault(S(CodeEdit->text())));
  if (answer.empty()) return;
  const platform::Result<int32_t> typed = KityoTyped(answer, "銘柄Ｃｏｄｅ", 0, 9999);
  if (!typed) {
    platform::ShowWarning(typed.status().Text(), "銘柄検索結果");
    return;
  }
  const int32_t code = typed.Value();
  // Set for every number that can be read, even one that goes no further: 400 is remembered here,
  // while only codes from 1001 to 9998 are looked up and change the entry.
  CurMeigaraCode = code;
  if (code < 1001 || code > 9998) return;
  std::string vol;
  // Read before the code changes. When the share box was hidden, the window was in another
  // arrangement and needs a full Disp at the end; otherwise refilling the boxes touched is enough.
  const bool wasMoney = VolEdit->isHidden();
  platform::Status st = KityoMeigaraSet(code, S(VolEdit->text()), &vol);
  if (!st) {
    platform::ShowMessage(st.Message(), "銘柄検索結果");
    CodeEdit->clear();
    const QSignalBlocker block(ConameEdit);
    ConameEdit->setEditText(QString());
    return;
  }
  const QSignalBlocker block(ConameEdit);
  ConameEdit->setEditText(Q(KityoWork().Name.Get()));
  VolEdit->setText(Q(vol));
  CodeEdit->setText(QString::number(code));
  SettleDateShow();
  if (wasMoney) Disp();
}

// The settlement date box after W's settlement date followed a change.
void TKityoForm::SettleDateShow() {
  // Blocked so that a date the program worked out is not taken by DateTimePicker2Change as one the
  // user chose.
  const QSignalBlocker block(DateTimePicker2);
  DateTimePicker2->setDate(DateOf(KityoWork().UkewatashiDate));
}

// Runs at each key typed in the name box. KityoNameChange takes the name and can change the code
// passed to it, which then goes back to the code box. When the name is a money word just FundDisp
// runs, as it leaves the name box alone; Disp would refill that box while the user is typing in
// it.
void TKityoForm::ConameEditChange(const QString& text) {
  if (!Shown()) return;
  std::string code = S(CodeEdit->text());
  const bool money = KityoNameChange(S(text), code);
  CodeEdit->setText(Q(code));
  SettleDateShow();
  if (money) {
    const QSignalBlocker block(ConameEdit);
    FundDisp();
  }
}

void TKityoForm::ConameEditDblClick() {
  if (!Shown()) return;
  const QSignalBlocker block(ConameEdit);
  ConameEdit->setEditText(Q(KityoNameToggle(S(ConameEdit->currentText()))));
  const std::string answer = Trim(platform::Dialogs().InputBox("銘柄名", "銘柄名を記入", DelComma(S(ConameEdit->currentText()))));
  ConameEdit->setEditText(Q(answer));
}

void TKityoForm::KubunEditCombChange() {
  if (!Shown()) return;
  // Starts from kind 0; the call of BaiBaiEditChange at the end sets the real kind from the words
  // then shown. Every path, a refused margin check included, must reach that call, for it also
  // redraws the window.
  KityoKindSet(0);
  const std::string group = S(KubunEditComb->currentText());
  const bool shinyo = group == KityoShinyo;
  {
    const QSignalBlocker block(BaiBaiEdit);
    BaiBaiEdit->clear();
    for (const std::string& s : KityoBaiBaiList(shinyo)) BaiBaiEdit->addItem(Q(s));
    BaiBaiEdit->setCurrentText(QString::fromUtf8(shinyo ? "空売仕掛" : "買仕掛"));
  }
  if (shinyo) {
    platform::Status st = KityoShinyoCheck();
    if (!st) {
      // The case is told by the wording of the message, so these two texts must stay the same as
      // those KityoShinyoCheck returns. Only the refusal of the stock itself puts the box and its
      // list back to cash; without a stock chosen yet, the margin choice stands.
      const std::string caption = st.Message() == "先に銘柄を指定して下さい" ? "銘柄未設定" : "銘柄検索結果";
      if (st.Message() == "貸借・信用銘柄ではありません") {
        const QSignalBlocker block(KubunEditComb);
        KubunEditComb->setCurrentText(QString::fromUtf8(KityoGenbutsu));
        const QSignalBlocker block2(BaiBaiEdit);
        BaiBaiEdit->clear();
        for (const std::string& s : KityoBaiBaiList(false)) BaiBaiEdit->addItem(Q(s));
        BaiBaiEdit->setCurrentText(QString::fromUtf8("買仕掛"));
      }
      platform::ShowMessage(st.Message(), caption);
    }
  }
  BaiBaiEditChange();
}

void TKityoForm::BaiBaiEditChange() {
  if (!Shown()) return;
  const KityoKindChoice c = KityoBaiBaiChoose(S(KubunEditComb->currentText()), S(BaiBaiEdit->currentText()));
  KityoKindSet(c.Kind);
  // The kind chosen may belong to the other group, and then the group box follows it, blocked so
  // that KubunEditCombChange does not start the choice anew. Disp afterwards exchanges the word
  // list if it has to.
  if (c.Group != S(KubunEditComb->currentText())) {
    const QSignalBlocker block(KubunEditComb);
    KubunEditComb->setCurrentText(Q(c.Group));
  }
  Disp();
}

void TKityoForm::KindButton(uint8_t kind) {
  if (!Shown()) return;
  platform::Status st =
      KityoKindButton(kind, [](const std::string& text) { platform::ShowWarning(text, "記帳"); }, shown_.Subject());
  (void)Told(this, st, "記帳");
  // Told may have left the window through Esc1Click. Disp ends with show(), which would bring the
  // closing window back.
  if (!closing_) Disp();
}

// Runs on every change of the trade date; a date the user did not change
// runs nothing, so that a settlement date of its own is not rebuilt.
void TKityoForm::DateTimePicker1Change() {
  if (!Shown()) return;
  const int32_t day = DayOf(DateTimePicker1->date());
  if (day == KityoWork().YakujoDate) return;
  KityoTradeDateSet(day);
  const QSignalBlocker block(DateTimePicker2);
  DateTimePicker2->setDate(DateOf(KityoWork().UkewatashiDate));
  // Judged by the new date, already in the entry: 1999/03/31 shows the tax box and its label,
  // 1999/04/01 hides them. They are switched here directly because this handler does not run Disp.
  const bool before = KityoWork().YakujoDate < EncodeDay(1999, 4, 1);
  if (!KityoIsMoney(KityoWork())) {
    TorihikiTaxEdit->setVisible(before);
    LabelTorihikiTax->setVisible(before);
  }
}

void TKityoForm::DateTimePicker2Change() {
  if (!Shown()) return;
  KityoSettleDateSet(DayOf(DateTimePicker2->date()));
}

// No Disp is needed, as these buttons are on show only while the money arrangement is already up.
void TKityoForm::MoneyButton(int32_t code) {
  if (!Shown()) return;
  KityoMoneyButton(code);
  const QSignalBlocker block(ConameEdit);
  ConameEdit->setEditText(Q(KityoWork().Name.Get()));
  CodeEdit->setText(QString::number(code));
  SettleDateShow();
}

void TKityoForm::KabukaEditMouseUp() {
  if (!Shown()) return;
  // The label names what is asked for, so one handler serves the price of a stock and the amount
  // of a money entry, where FundDisp has set it to 金額.
  const std::string label = S(LabelKabuka->text());
  const std::string answer = Ask(label + "記入", label + "を記入", DelComma(Trim(S(KabukaEdit->text()))));
  // an answer that is no price in range changes nothing, and says why
  if (!platform::ReportStatus(KityoPriceAnswer(answer), label + "記入")) return;
  KityoPanelRule(!PanelAitaiGrid->isHidden());
  Disp();
}

void TKityoForm::VolEditMouseUp() {
  if (!Shown()) return;
  const std::string answer = Ask("株数記入", "株数を記入", DelComma(Trim(S(VolEdit->text()))));
  if (!platform::ReportStatus(KityoVolAnswer(answer), "株数記入")) return;
  Disp();
}

void TKityoForm::FeeMouseUp(int which) {
  if (!Shown()) return;
  const KityoFee f = static_cast<KityoFee>(which);
  // Both rows of boxes can be clicked, but a fee that does not belong to the entry's kind is left
  // alone without a message.
  if (!KityoFeeApplies(f, KityoWork().Kubun)) return;
  const std::string answer = Ask(KityoFeeCaption(f), KityoFeePrompt(f), KityoFeeDefault(f));
  if (!platform::ReportStatus(KityoFeeAnswer(f, answer), KityoFeeCaption(f))) return;
  KityoPanelRule(!PanelAitaiGrid->isHidden());
  Disp();
}

void TKityoForm::SayaNenMouseUp() {
  if (!Shown()) return;
  std::string answer = Trim(Ask("鞘玉番号", "仕掛実行年を記入", S(EditSayaNen->text())));
  // A year typed as a single 0 is shown with two digits, like the years Disp shows.
  if (answer == "0") answer = "00";
  EditSayaNen->setText(Q(answer));
  // A year alone stays in the box. The entry takes a new SayaNo only once both parts are there,
  // since they are packed into one value.
  if (answer.empty() || EditSayaNo->text().isEmpty()) return;
  platform::Result<uint16_t> n = KityoSayaNoCompose(answer, DelComma(Trim(S(EditSayaNo->text()))));
  if (!n) {
    platform::ShowWarning(n.status().Text(), "鞘玉番号");
    return;
  }
  KityoWork().SayaNo = n.Value();
}

void TKityoForm::SayaNoMouseUp() {
  if (!Shown()) return;
  const int32_t from = KityoWork().SayaNo;
  std::string answer = Trim(Ask("鞘玉番号", "鞘玉帳・鞘番号を記入(鞘玉番号を解除の時は「０」を記入)",
                                DelComma(Trim(S(EditSayaNo->text())))));
  // Zero and an empty answer both mean giving the number up. With no number before there is
  // nothing to release; otherwise the user is asked, and yes releases it through
  // KityoSayaNoRelease.
  if (answer == "0") answer.clear();
  if (answer.empty()) {
    EditSayaNo->clear();
    if (from == 0) return;
    const bool all = platform::AskYesNo(KityoSayaReleaseText(from), "鞘玉番号");
    if (all) KityoSayaNoRelease(true);
    return;
  }
  // With no year given, that of the trade date is used, so that the number can be composed at
  // once.
  if (EditSayaNen->text().isEmpty()) EditSayaNen->setText(Q(DateToYy(KityoWork().YakujoDate)));
  platform::Result<uint16_t> n = KityoSayaNoCompose(S(EditSayaNen->text()), answer);
  if (!n) {
    platform::ShowWarning(n.status().Text(), "鞘玉番号");
    return;
  }
  EditSayaNo->setText(Q(PadLeft(std::to_string(n.Value() % 1000), 4)));
  // with no number before only this entry takes it
  const bool all = from != 0 && platform::AskYesNo(KityoSayaNoAskText(from, n.Value()), "鞘玉番号");
  KityoSayaNoApply(from, n.Value(), all);
}

void TKityoForm::SayaUnitMouseUp() {
  if (!Shown()) return;
  if (!platform::ReportStatus(KityoSayaUnitAnswer(Ask("UNIT記入", "UNITを記入", S(EditSayaUnit->text()))), "UNIT記入"))
    return;
  KityoPanelRule(!PanelAitaiGrid->isHidden());
  Disp();
}

void TKityoForm::RironMouseUp() {
  if (!Shown()) return;
  const std::string answer = Ask("理論株価記入", "理論株価を記入", DelComma(S(EditRironKabuka->text())));
  if (!platform::ReportStatus(KityoRironAnswer(answer), "理論株価記入")) return;
  KityoPanelRule(!PanelAitaiGrid->isHidden());
  Disp();
}


// --- links, matched lines and the entry buttons ------------------------------------

namespace {

// The control's name is made of prefix, column and row, as in ShikakeFee2. The line number column
// has an empty name and gives Shikake2. The order is that of the cells in FillLines.
const char* const kCellNames[11] = {"", "Date", "Kubun", "Kabuka", "KabuSu", "AitaiKabuSu", "Fee", "SyohiTax",
                                    "KanriHi", "Kinri", "Tax"};
const int kCellWidths[11] = {30, 60, 56, 50, 50, 50, 42, 42, 42, 42, 42};
const char* const kTtlNames[7] = {"VolTTL", "TTLAitaiKabuSu", "TTLFee", "TTLSyohiTax", "TTLKanriHi", "TTLKinri", "TTLTax"};
constexpr int kLineRowH = 17;

// Returns the answer as typed. The book operation that asked through the callback does the reading
// and checking, with the proposal as the prompt's default.
std::string ShareAsk(const std::string& caption, const std::string& prompt, int32_t proposal) {
  return platform::Dialogs().InputBox(caption, prompt, std::to_string(proposal));
}

}  // namespace

// Creates all four rows of eleven boxes and the totals once; FillLines later only changes texts,
// visibility and sizes. Four rows match the four link slots of a record.
void TKityoForm::MakeLines(LinesPanel& p, QWidget* parent, const char* name, const char* prefix, const char* title) {
  p.Panel = Panel(parent, name);
  Label(p.Panel, (std::string("Label") + prefix).c_str(), title, 0, 0, 40);
  // the figure columns as wide as their widest figure: price, shares, fees
  int widths[11];
  {
    // A throwaway box, made in the panel so that it measures with the panel's font. Leaving the
    // block destroys it before it could ever be shown.
    QLineEdit probe(p.Panel);
    for (int c = 0; c < 11; ++c)
      widths[c] = std::max(kCellWidths[c], c < 3    ? 0
                                           : c == 3 ? platform::BoxWidthFor(&probe, QStringLiteral(" 99,999.9"))
                                                    : platform::BoxWidthFor(&probe, QStringLiteral(" 9,999,999")));
  }
  for (int n = 0; n < 4; ++n) {
    int x = 0;
    for (int c = 0; c < 11; ++c) {
      const std::string nm = std::string(prefix) + kCellNames[c] + std::to_string(n + 1);
      p.Cell[n][c] = Box(p.Panel, nm.c_str(), x, 16 + n * kLineRowH, widths[c]);
      if (c >= 3) p.Cell[n][c]->setAlignment(Qt::AlignRight);
      x += widths[c];
    }
  }
  p.Totals = Panel(p.Panel, (std::string("Panel") + prefix + "TTLKabuSu").c_str());
  int x = 0;
  for (int c = 0; c < 7; ++c) {
    const std::string nm = c == 0 ? std::string("Label") + prefix + kTtlNames[c] : std::string(prefix) + kTtlNames[c];
    // Each total is as wide as the column it sums. The first box is the label, 100 wide; total 1
    // belongs to column 5, total 2 to column 6 and so on up to total 6 for column 10.
    const int w = c == 0 ? 100 : widths[c == 1 ? 5 : c + 4];
    p.Ttl[c] = Box(p.Totals, nm.c_str(), x, 0, w);
    if (c >= 1) p.Ttl[c]->setAlignment(Qt::AlignRight);
    x += w;
  }
  p.Totals->resize(x, kEditH);
  p.Panel->hide();
}

void TKityoForm::FillLines(LinesPanel& p, const AitaiPanelType& d) {
  // At least one row stays visible, so a panel without lines shows one blank row above its totals.
  // Rows beyond the fourth have no boxes and are left out.
  const int rows = std::max<int>(1, static_cast<int>(d.Rows.size()));
  for (int n = 0; n < 4; ++n) {
    const AitaiRowType empty;
    const AitaiRowType& r = n < static_cast<int>(d.Rows.size()) ? d.Rows[static_cast<size_t>(n)] : empty;
    const std::string cells[11] = {r.Line, r.Date, r.Kubun, r.Kabuka, r.KabuSu, r.AitaiKabuSu,
                                   r.Fee,  r.SyohiTax, r.KanriHi, r.Kinri, r.Tax};
    for (int c = 0; c < 11; ++c) {
      p.Cell[n][c]->setText(Q(cells[c]));
      p.Cell[n][c]->setVisible(n < rows);
    }
  }
  const std::string ttl[7] = {d.TotalLabel, d.TTLAitaiKabuSu, d.TTLFee, d.TTLSyohiTax, d.TTLKanriHi, d.TTLKinri, d.TTLTax};
  for (int c = 0; c < 7; ++c) p.Ttl[c]->setText(Q(ttl[c]));
  // the totals under the matched-shares column
  p.Totals->move(p.Cell[0][5]->x() - 100, 16 + rows * kLineRowH);
  // The totals were moved 100 to the left of column 5, which is the width of their label, so that
  // the first sum stands exactly under the matched shares.
  p.Totals->setVisible(d.TotalsShown);
  const int width = p.Cell[0][10]->geometry().right() + 1;
  // Room for the title, the rows and one line of totals: with two rows, 16 + 3 * 17 = 67. The line
  // is counted even when the totals are hidden.
  p.Panel->resize(width, 16 + (rows + 1) * kLineRowH);
  p.Panel->setVisible(d.Shown);
}

// Shows the lines this entry is linked to, and below the entry the grid for matching when it is
// open. False, for a dividend or an unknown kind, just hides the two link panels. It is called at
// the end of the stock fill in Disp, and once more by ButtonAitaiNomiClick for a mode of its own.
void TKityoForm::LinksDisp(bool stock) {
  PanelShikake.Panel->hide();
  PanelKesai.Panel->hide();
  if (!stock) return;
  TamaRecordType& w = KityoWork();
  if (w.KesaiNo[0] != 0 || w.Ref[0] != 0) {
    const AitaiDetailType d = AitaiDetailDisp();
    FillLines(PanelShikake, d.Shikake);
    FillLines(PanelKesai, d.Kesai);
    // The link panels stand to the right of the header. The pair panel's place is kept free even
    // while it is hidden, so they do not jump when it appears.
    const int left = std::max(Right(EditTamaNbr), Right(PanelSayaNbr)) + 5;
    PanelShikake.Panel->move(left, 2);
    PanelKesai.Panel->move(left, PanelShikake.Panel->isHidden() ? 2 : Bottom(PanelShikake.Panel) + 5);
    if (d.ShinyoLabel) LabelShikinIdou->setText(QString::fromUtf8("信用持株"));
    if (d.Results) {
      const std::pair<QLineEdit*, const std::string*> fields[] = {
          {ShikinIdouEdit, &d.ShikinIdou}, {EditProfit, &d.Profit},           {EditPureProfit, &d.PureProfit},
          {FeeEdit, &d.Fee},               {SyohiTaxEdit, &d.SyohiTax},       {SettleFeeEdit, &d.SettleFee},
          {SettleSyohiTaxEdit, &d.SettleSyohiTax}, {AdmEdit, &d.Adm},        {KinriEdit, &d.Kinri},
          {JotoTaxEdit, &d.JotoTax},       {TorihikiTaxEdit, &d.TorihikiTax},
      };
      for (const auto& [box, text] : fields) box->setText(Q(*text));
    }
    if (!d.Mismatch.empty()) platform::ShowWarning(d.Mismatch, "記帳");
  } else {
    // Result boxes belong to linked entries. They are cleared so that the figures of the entry
    // shown before do not remain.
    for (QLineEdit* e : {ShikinIdouEdit, EditProfit, EditPureProfit}) e->clear();
  }

  if (KityoAitaiShow != 1) return;
  // Kept in a member for two reasons: the view is given the address of its grid, and
  // AitaiGridMouseUp needs its RowSlot to turn a clicked row into an entry of the book.
  aitai_ = AitaiGridBuild(KityoState.TamaAitaiMode, SayaTamaMode == 1 && CheckBoxSayaNbr->isChecked(),
                          TamaState.TamaAitaiShosai == 1);
  KityoState.TamaAitaiMode = aitai_.Mode;
  if (!aitai_.Caption.empty()) ButtonAitaiNomi->setText(Q(aitai_.Caption));
  AitaiGrid->SetGrid(&aitai_.Grid);
  AitaiGrid->Refresh();
  const int width = 30 + AitaiGrid->GridWidth();
  // Up to ten rows the grid is as high as its content, 10 * 17 + 15 = 185. Eleven would need 202
  // and are held at 200.
  const int height = std::min(aitai_.Grid.RowCount() * 17 + 15, 200);
  ButtonAitaiNomi->setGeometry(0, 0, 65, 21);
  AitaiGrid->setGeometry(0, 21, width, height);
  PanelAitaiGrid->resize(width, height + 21);
  PanelAitaiGrid->move(4, Bottom(PanelKesaiItem->isHidden() ? static_cast<QWidget*>(BaiBaiEdit) : PanelKesaiItem) + 5);
  PanelAitaiGrid->show();
}

bool TKityoForm::AskYes(const std::string& text, const std::string& caption) { return platform::AskYesNo(text, caption); }

void TKityoForm::ButtonAitaiNomiClick() {
  uint8_t& mode = KityoState.TamaAitaiMode;
  if (mode == 2) {
    mode = 4;
    ButtonAitaiNomi->setText(QString::fromUtf8("相対候補"));
  } else if (mode == 4) {
    mode = 2;
    ButtonAitaiNomi->setText(QString::fromUtf8("相対銘柄"));
  }
  const uint8_t keep = mode;
  Disp();
  // the redisplay sets the mode from W's links; the button's choice holds
  if (KityoState.TamaAitaiMode != keep) {
    KityoState.TamaAitaiMode = keep;
    LinksDisp(true);
  }
}

void TKityoForm::ButtonAitaiHyojiClick() {
  if (!Shown()) return;
  // The backup comes before the grid is opened, because clicks in it change links in the book.
  // Here and in ButtonAitaiKaijoClick a failed backup ends the command, while closing, delivery
  // and copy go on without one.
  if (!platform::ReportStatus(TamaBackupWrite(), "相対表示")) return;
  KityoAitaiShow = 1;
  Disp();
}

void TKityoForm::ButtonAitaiKaijoClick() {
  if (!Shown()) return;
  TamaRecordType& w = KityoWork();
  if (w.KesaiNo[0] == 0 && w.Ref[0] == 0) return;
  if (w.Kotei == 1) {
    if (!AskYes("この銘柄は固定されています。\r\r固定を解除しますか？")) return;
    w.Kotei = 0;
  }
  if (!AskYes("記帳銘柄の相対指定、記帳銘柄への相対指定は全て解除されます\r\r実行しますか？")) return;
  if (!platform::ReportStatus(TamaBackupWrite(), "相対解除")) return;
  AitaiKaijo();
  KityoAitaiShow = 1;
  // With the pair book on, the mode stays as it is; otherwise the released entry has no links
  // left, and the grid turns to candidates.
  if (SayaTamaMode != 1) {
    KityoState.TamaAitaiMode = 4;
    ButtonAitaiNomi->setText(QString::fromUtf8("相対候補"));
  }
  Disp();
}

void TKityoForm::ButtonCHQAitaiClick() { platform::ShowMessage(AitaiCheckText(), "相対CHQ"); }

void TKityoForm::AitaiGridMouseUp(int col, int row) {
  if (!Shown()) return;
  (void)col;
  // Row 0 is the heading, and a click below the last row has no slot. The column plays no part,
  // since a whole row is chosen.
  if (row < 1 || row >= static_cast<int>(aitai_.RowSlot.size())) return;
  const int32_t slot = aitai_.RowSlot[static_cast<size_t>(row)];
  const AitaiOutcome o =
      AitaiClick(slot, [](int32_t proposal) { return ShareAsk("相対株数記入", "相対株数を指定", proposal); });
  if (o.Act == AitaiAct::Refused) platform::ShowWarning(o.Message, "相対株数記入");
  Disp();
}

void TKityoForm::ButtonKesaiClick() {
  if (!Shown()) return;
  const std::string caption = S(ButtonKesai->text());
  // What was typed must reach the book first: KityoKesai puts the closing entry in place of the
  // working one, and the typing would be gone. If it cannot be stored, nothing is prepared.
  if (!StoreHeldFirst(caption)) return;
  if (KityoWork().Code == 0) {
    (void)AskYes("銘柄が指定されていません。");
    return;
  }
  (void)TamaBackupWrite();
  // The button's words are passed along, as Disp sets them from the layout and they tell the
  // operation which closing is meant.
  platform::Result<KityoPrepared> p = KityoKesai(caption, [](const std::string& word, int32_t proposal) {
    return ShareAsk(word + "株数記入", word + "株数を記入", proposal);
  });
  if (!platform::ReportStatus(p.status(), caption)) return;
  Filled();  // the closing prepared from it: a new entry of the same book
  {
    const QSignalBlocker block(BaiBaiEdit);
    if (p.Value().GenbutsuGroup) KubunEditComb->setCurrentText(QString::fromUtf8(KityoGenbutsu));
  }
  Disp();
  platform::ReportStatus(PostnDupeCheck([](const std::string& t) { platform::ShowWarning(t, "記帳"); }), "記帳");
}

void TKityoForm::ButtonGenbikiWatasiClick() {
  if (!Shown()) return;
  const std::string caption = S(ButtonGenbikiWatasi->text());
  if (!StoreHeldFirst(caption)) return;
  if (KityoWork().Code == 0) {
    (void)AskYes("銘柄が指定されていません。");
    return;
  }
  (void)TamaBackupWrite();
  // Takes the same way as ButtonKesaiClick: typing stored, code checked, backup, preparation, then
  // Filled before Disp so that the baseline is that of the prepared entry.
  platform::Result<KityoPrepared> p = KityoGenbikiWatasi(caption, [](const std::string& word, int32_t proposal) {
    return ShareAsk(word + "株数記入", word + "株数を記入", proposal);
  });
  if (!platform::ReportStatus(p.status(), caption)) return;
  Filled();
  platform::ReportStatus(PostnDupeCheck([](const std::string& t) { platform::ShowWarning(t, "記帳"); }), "記帳");
  Disp();
}

void TKityoForm::ButtonBunkatuClick() {
  if (!Shown()) return;
  if (VolEdit->isHidden()) return;
  const std::string shown = DelComma(Trim(S(VolEdit->text())));
  const std::optional<int32_t> n = KityoInt(shown);
  std::optional<std::string> answer =
      platform::Dialogs().InputQuery("売買分割", "分割する株数を入力", KityoSplitProposal(n.value_or(0)));
  int32_t a = 0;
  // Asks until the number passes KityoSplitCheck. A cancel, an unreadable answer or a number below
  // 1 ends the command. Any other refusal asks again, with the reason as the prompt and the last
  // answer as its default.
  while (true) {
    if (!answer) return;
    const platform::Result<int32_t> v = KityoTyped(KityoAnswer(*answer), "分割する株数", 0, KityoSharesMax);
    if (!v) {
      platform::ShowWarning(v.status().Text(), "売買分割");
      return;
    }
    a = v.Value();
    platform::Status st = KityoSplitCheck(a);
    if (st) break;
    if (a < 1) {
      platform::ShowWarning(st.Message(), "売買分割");
      return;
    }
    answer = platform::Dialogs().InputQuery("売買分割", st.Message(), *answer);
  }
  if (!AskYes(KityoSplitConfirmText(a))) return;
  if (!Told(this, KityoSplit(a, shown_.Subject()), "売買分割")) return;
  // After a split the window leaves the way Esc does; the entry it shows is not filled again with
  // the divided one.
  Esc1Click();
}

// The copy is made from what the window shows, typing included; nothing is
// stored: the entry typed over stays in the book as it was, and the copy
// reaches the book with Enter.
void TKityoForm::ButtonCopyKichoClick() {
  if (!Shown()) return;
  if (CodeEdit->text().isEmpty()) {
    (void)AskYes("銘柄が指定されていません。");
    return;
  }
  // Before the first Disp after a fill there is no baseline to compare with, and a window that has
  // let its book go holds nothing of it, so both cases count as no change.
  const bool bookHeld = !fillPending_ && !let_ && BookBytes() != filledBook_;
  if (bookHeld) {
    // changes made on the book's other entries (links, a kind taken over)
    // belong to the entry typed over, which is not stored: they go
    if (!AskYes("記帳画面の記帳について、玉帳の他の記帳への変更（相対指定など）を記帳していません。\n"
                "複製には引き継がれません。変更を取り消して複製しますか？",
                "複製"))
      return;
  }
  // A separate copy, dates as shown, because rereading the book below may replace the working
  // entry. It is put back just before KityoCopy works on it.
  const TamaRecordType w = WorkShown();
  const bool typed = !fillPending_ && !let_ && WorkTyped(w);
  TamaRecordType plain = filledWork_;  // the entry as it was filled, nothing typed
  (void)TamaBackupWrite();
  if (bookHeld) {
    if (!platform::ReportStatus(TamaReload(), "複製")) return;
    nav::Call(nav::TamaGridDisp);
  }
  KityoWork() = w;
  KityoCopy();
  Filled();  // the copy: a new entry of the same book
  Disp();
  if (typed) {
    // the copy carries what was typed: held (stored first, or asked about)
    // until Enter stores it or Esc leaves it, as against a copy of the entry
    // with nothing typed
    const TamaRecordType& copy = KityoWork();
    // These are fields in which the copy may differ from its original without any typing. Taking
    // them over leaves only what the user typed as a difference: with a price changed from 500 to
    // 510, plain holds 500 and the copy 510, so WorkTyped is true and the copy is held.
    plain.Pstn = copy.Pstn;
    plain.LineNo = copy.LineNo;
    plain.Kotei = copy.Kotei;
    plain.SortKey = copy.SortKey;
    plain.Origin = copy.Origin;
    for (int i = 0; i < 4; ++i) {
      plain.KesaiNo[i] = copy.KesaiNo[i];
      plain.KesaiVol[i] = copy.KesaiVol[i];
      plain.Ref[i] = copy.Ref[i];
      plain.RefVol[i] = copy.RefVol[i];
    }
    filledWork_ = plain;
  }
}

void TKityoForm::KichoKoteiClick() {
  if (!Shown()) return;
  TamaRecordType& w = KityoWork();
  w.YakujoDate = DayOf(DateTimePicker1->date());
  w.UkewatashiDate = DayOf(DateTimePicker2->date());
  const std::string code = Trim(S(CodeEdit->text()));
  if (code.empty() || code == "0") {
    platform::ShowMessage("銘柄ＣＯＤＥが有りません", "銘柄未指定");
    return;
  }
  platform::Result<KityoFixAct> r = KityoFix(shown_.Subject());
  if (!r) {
    platform::ShowMessage(r.status().Message(), r.status().Detail());
    return;
  }
  // Unlocking leaves the window open for editing. Any other successful result ends the work on
  // this entry, and the window closes.
  if (r.Value() == KityoFixAct::Unlocked) {
    KichoKotei->setText(QString::fromUtf8("記帳可"));
    return;
  }
  // Set before close() so that closeEvent does not run Leave, whose KityoEscape gives up an entry.
  // The deletion below does the same.
  closing_ = true;
  (void)FormPlaceSave(kPlaceKey, this);
  close();
}

void TKityoForm::ButtonDeleteKichoClick() {
  if (!Shown()) return;
  TamaRecordType& w = KityoWork();
  if (w.Kotei == 1) {
    if (!AskYes("この銘柄は固定されています。\r\r固定を解除しますか？")) return;
    w.Kotei = 0;
    KichoKotei->setText(QString::fromUtf8("記帳可"));
  }
  const std::string t = KityoDeleteText(S(EditLineNbr->text()), S(CodeEdit->text()), S(ConameEdit->currentText()));
  if (!AskYes(t)) return;
  // Deleting asks twice, the second time saying that it cannot be undone. Both questions name the
  // line, code and name as the boxes show them, before anything in the book is touched.
  if (!AskYes("本当に " + t + "\r" + "削除したデーターは復活できません。")) return;
  if (!Told(this, KityoDelete(shown_.Subject()), "削除")) return;
  closing_ = true;
  (void)FormPlaceSave(kPlaceKey, this);
  close();
}

// --- commands -------------------------------------------------------------------

void TKityoForm::KityoToTama() {
  if (!Shown()) return;
  TamaRecordType& w = KityoWork();
  w.YakujoDate = DayOf(DateTimePicker1->date());
  w.UkewatashiDate = DayOf(DateTimePicker2->date());
  // The leading :: picks the book's store function. Without it the name would mean this method
  // itself.
  if (!Told(this, ::KityoToTama(shown_.Subject()), "記帳")) return;
  Stored();  // the stored entry, with the id the store gave it
}

bool TKityoForm::FormKeyDown(int key) {
  for (const KeyCommand& k : kKeys)
    if (k.key == key) {
      (this->*k.run)();
      return true;
    }
  return false;
}

void TKityoForm::PauseKey() { RunFlag = 0; }

// Marks that the working entry has been replaced. It records which entry of which book the window
// now stands for, and the new count in fills_ tells callbacks of earlier stores that their entry
// is no longer shown. The baseline is still open until the next Disp, and until then Holds answers
// false, so a Disp has to follow each call.
void TKityoForm::Filled() {
  ++fills_;
  KityoSubjectFill(shown_);
  fillPending_ = true;
  let_ = false;
  filledNew_ = KityoIsNew();
}

// The working entry as Enter would store it, with the dates read from the boxes. It returns a copy
// and leaves the shared entry alone.
TamaRecordType TKityoForm::WorkShown() const {
  TamaRecordType w = KityoWork();
  w.YakujoDate = DayOf(DateTimePicker1->date());
  w.UkewatashiDate = DayOf(DateTimePicker2->date());
  return w;
}

namespace {

// An entry without the fields the orderings rewrite on their own.
TamaRecordType Unordered(TamaRecordType r) {
  // Line numbers and the sort key change when the book is put in another order. Left in, a mere
  // re-sort would look like typing. A new field that sorting rewrites belongs here as well.
  r.LineNo = 0;
  r.HizukeLine = 0;
  r.SortKey = 0;
  return r;
}

// Whole records are compared byte by byte, so a field added to the record takes part without being
// listed anywhere.
std::string BytesOf(const TamaRecordType& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

}  // namespace

std::string TKityoForm::BookBytes() const {
  // a re-sort (the book window's orders, its pair book) changes no entry
  std::vector<std::string> entries;
  for (int32_t k = 1; k <= TamaCount(); ++k) entries.push_back(BytesOf(Unordered(TamaRec(k))));
  // Sorting makes the result independent of the order of the entries: the same entries in another
  // order give the same bytes, while one changed link gives different ones.
  std::sort(entries.begin(), entries.end());
  std::string bytes;
  for (const std::string& e : entries) bytes += e;
  return bytes;
}

bool TKityoForm::WorkTyped(const TamaRecordType& w) const {
  return BytesOf(Unordered(w)) != BytesOf(Unordered(filledWork_));
}

bool TKityoForm::Holds() const {
  // A closing window, one just filled and one that has let its book go have nothing to store.
  // Otherwise any of three things counts: a store whose write failed, typing in this entry, or a
  // change elsewhere in the book since the baseline.
  if (closing_ || fillPending_ || let_) return false;
  return unwritten_ || WorkTyped(WorkShown()) || BookBytes() != filledBook_;
}

// A new entry has its place one past the last line: with 120 entries TamaCurLine must be 121. That
// line is shared with the rest of the program and may have moved, so it is put back before the
// entry is judged or stored. Nothing happens when the book is another one or the working entry no
// longer has the id the window was filled with.
void TKityoForm::Seat() const {
  if (!filledNew_ || !TamaSubjectCheck(shown_.Subject())) return;
  const std::vector<TamaLineKey>& lines = shown_.Subject().Lines();
  if (!lines.empty() && KityoWork().Pstn == lines.front().Pstn) TamaCurLine = TamaCount() + 1;
}

void TKityoForm::Stored() {
  // the window writes into the entry stored from now on
  KityoSubjectFill(shown_);
  // Once stored, an entry that was new is normally one of the book, and Seat must then stop
  // placing it past the end.
  filledNew_ = KityoIsNew();
  let_ = false;
  // What it stored counts as stored once the write is on disk, and only
  // that: typing made since (the write held by a longer save that commits
  // later) stays typing, and another entry shown since keeps its own fill.
  // A larger save it took part in that is undone (a change of data folder
  // refused at its commit, a long run's batch that fails) leaves it held.
  Disp();
  // The callbacks may run much later, so they take copies of what was stored and two numbers:
  // store orders the writes, and fill tells whether the window still shows that entry.
  const uint64_t store = ++stores_, fill = fills_;
  const TamaRecordType work = WorkShown();
  const std::string book = BookBytes();
  const std::string entry = std::to_string(work.Code) + "  " + work.Name.Get() + "  " + DateToYmdPad(work.YakujoDate);
  QPointer<TKityoForm> self(this);
  platform::WhenWrittenOrDropped(
      [self, store, fill, work, book] {
        // An older store reported after a newer one is ignored: with written_ at 4, the report of
        // store 3 must not bring back its older baseline.
        if (!self || self->closing_ || store < self->written_) return;
        self->written_ = store;
        self->unwritten_ = false;  // the book in memory, as that store wrote it whole
        // Only the baseline belongs to the entry. After another fill the book still counts as
        // written, but the new entry keeps the baseline its own Disp took.
        if (self->fills_ != fill || self->fillPending_) return;
        self->filledWork_ = work;
        self->filledBook_ = book;
      },
      [self, store, fill, entry] {
        // the window still on the entry keeps its typing held, and stores it again with Enter
        if (self && !self->closing_) {
          if (self->written_ > store) return;  // a later store wrote the book whole
          self->unwritten_ = true;
          // Still the same entry: its typing is simply held again, as unwritten_ makes Holds true,
          // and no message is needed. If another entry or no window is there, the user has to be
          // told by name.
          if (self->fills_ == fill) return;
        }
        DroppedTold(entry);
      });
}

void TKityoForm::DroppedTold(const std::string& entry) {
  // each entry once, all in one message
  static std::vector<std::string> entries;
  if (std::find(entries.begin(), entries.end(), entry) != entries.end()) return;
  entries.push_back(entry);
  // The first entry starts the timer and the later ones just join the list. With a delay of 0 it
  // runs when control returns to the event loop, so entries dropped by one failed save come in a
  // single message.
  if (entries.size() > 1) return;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    std::string list;
    for (const std::string& e : entries) list += "\n" + e;
    // Emptied before the message opens, as events go on running while it is up: an entry dropped
    // meanwhile starts a new list and a message of its own.
    entries.clear();
    platform::ShowWarning("記帳画面で記帳した次の記帳は、一緒に書き込んでいた保存が失敗したため、玉帳のファイルに書き込まれていません。" +
                              list +
                              "\n玉帳の画面に残っている記帳は、記帳画面で記帳（Enter）すると玉帳と一緒に書き込みます。",
                          "記帳");
  });
}

// Stores what the window holds without asking or telling the user, and leaves both to its callers.
// It returns success with *stored false when there was nothing to store. On a failure the typing
// stays as it was, still held.
platform::Status TKityoForm::StoreHeld(bool* stored) {
  if (stored) *stored = false;
  Seat();
  const TamaRecordType w = WorkShown();
  if (!Holds()) return {};
  const bool typed = WorkTyped(w);
  if (platform::Status st = KityoSubjectCheck(shown_.Subject()); !st) return st;
  // When only links on other entries changed, the book is saved as it stands. The working entry is
  // left out of it, since nothing in it differs from what was filled.
  if (!typed) {
    // links made on other entries
    if (platform::Status st = TamaSave(shown_.Subject()); !st) return st;
  } else {
    TamaRecordType& work = KityoWork();
    work.YakujoDate = w.YakujoDate;
    work.UkewatashiDate = w.UkewatashiDate;
    if (platform::Status st = ::KityoToTama(shown_.Subject()); !st) return st;
  }
  if (stored) *stored = true;
  Stored();  // the stored entry, as Enter leaves the window
  return {};
}

namespace {

// A store of the typing held that failed before the window was to take
// another entry (or the book was to change under it).
platform::Status HeldRefused(const platform::Status& st) {
  return platform::Status::Error(
      "記帳画面に記帳していない入力があります。先に記帳しようとしましたが、記帳できませんでした。\n" + st.Message() +
          "\n入力を直して記帳（Enter）するか、記帳画面の終了Esc で取り消してから、もう一度行って下さい。",
      st.Detail());
}

}  // namespace

// The user is told of a store made before another entry was taken: once it
// is on disk.
void TKityoForm::StoredTold(const std::string& caption) {
  const TamaRecordType& w = KityoWork();
  // The text is made now, while the stored entry is still the working one. By the time the write
  // is on disk the window may show another.
  const std::string text = "記帳画面の記帳していない入力を、先に玉帳へ記帳しました。\n" + std::to_string(w.Code) + "  " +
                           w.Name.Get() + "  " + DateToYmdPad(w.YakujoDate);
  platform::WhenWritten([text, caption] { platform::ShowMessage(text, caption); });
}

// For commands that replace the entry. True means the way is free, either because nothing was held
// or because it has been stored; on false the user has been told already, and the caller just
// stops.
bool TKityoForm::StoreHeldFirst(const std::string& caption) {
  bool stored = false;
  const platform::Status st = StoreHeld(&stored);
  if (!Told(this, st ? st : HeldRefused(st), caption)) return false;
  if (stored) StoredTold(caption);
  return true;
}

// The answer has three cases: Go when nothing is held or it was stored, Dropped when the user
// gives up typing that cannot be stored, and Stay otherwise. Dropped clears nothing here; the
// typing goes when the caller fills in the next entry.
TKityoForm::Held TKityoForm::StoreHeldOrAsk(const std::string& caption, const std::string& move) {
  Seat();
  if (!Holds()) return Held::Go;
  // Enter's checks, nothing written: what Enter would refuse is not stored
  if (const platform::Status check = FolderSaveCheck(); !check) {
    const std::string text = "記帳画面に記帳していない入力がありますが、記帳できません。\n" + check.Text() +
                             "\n\n入力を取り消して" + move + "しますか？\n"
                             "（「いいえ」で記帳画面に戻ります。入力を直して記帳（Enter）できます。）";
    return AskYes(text, caption) ? Held::Dropped : Held::Stay;
  }
  return StoreHeldFirst(caption) ? Held::Go : Held::Stay;
}

platform::Status TKityoForm::FolderSave() {
  if (closing_) return {};
  return StoreHeld();
}

// Foretells what StoreHeld would do and writes nothing. It follows the same two ways, links alone
// or a typed entry, so a change to one of the two methods has to be carried over to the other.
platform::Status TKityoForm::FolderSaveCheck() const {
  if (!Holds()) return {};
  Seat();
  if (!WorkTyped(WorkShown())) {
    if (platform::Status st = KityoSubjectCheck(shown_.Subject()); !st) return st;
    if (TamaSaveBlocked)
      return platform::Status::Error("この玉帳は読み込みが不完全なため保存できません。", TamaFilePath);
    return {};
  }
  // the pickers' dates are W's: every change of them is taken at once
  return KityoStoreCheck(shown_.Subject());
}

// Asked by whoever is about to put another entry into the working copy. Go frees it, after storing
// what was typed; Keep means the same entry is wanted and the typing stays; an error means the
// store failed. The answer is also left in hand_, where Opened and BookChanged find it.
platform::Result<KityoHandAct> TKityoForm::HandOver(const KityoHandTarget& target) {
  hand_ = Hand::None;
  if (closing_) return KityoHandAct::Go;
  Seat();
  handWork_ = WorkShown();
  handLine_ = TamaCurLine;
  if (!Holds()) {
    hand_ = Hand::Go;
    return KityoHandAct::Go;
  }
  // the same entry of the same book: what was typed stays, not stored
  const std::vector<TamaLineKey>& lines = shown_.Subject().Lines();
  const TamaLineKey filled = lines.empty() ? TamaLineKey{} : lines.front();
  // A new entry matches only a request for a new one. An entry of the book is compared by Pstn
  // when the target has one, and by the whole line key when it is 0.
  const bool same = KityoSubjectCheck(shown_.Subject()).Ok() &&
                    ((target.Kind == KityoHandKind::NewEntry && filledNew_) ||
                     (target.Kind == KityoHandKind::Entry && !filledNew_ &&
                      (target.Entry.Pstn != 0 ? target.Entry.Pstn == filled.Pstn : target.Entry == filled)));
  if (same) {
    hand_ = Hand::Keep;
    return KityoHandAct::Keep;
  }
  bool stored = false;
  if (platform::Status st = StoreHeld(&stored); !st) {
    hand_ = Hand::Refused;
    return HeldRefused(st);
  }
  if (stored) StoredTold("記帳");
  // Taken again, because storing can change the entry and its line, for instance by giving it its
  // id.
  handWork_ = WorkShown();
  handLine_ = TamaCurLine;
  hand_ = Hand::Go;
  return KityoHandAct::Go;
}

void TKityoForm::BookChanged() {
  // only after the window was asked and held nothing: else what it holds stays as it is
  if (closing_ || hand_ != Hand::Go) return;
  // another book in memory now (口座), or its entry gone from the book: the
  // window holds nothing of it (stored when it was asked) and its edits are
  // refused, naming what it shows, until it is opened again
  if (!TamaSubjectCheck(shown_.Subject())) {
    let_ = true;
    return;
  }
  // A new entry is not in the book, so it cannot be looked up there: the copy taken at the
  // hand-over is put back and placed one past the end of the changed book.
  if (filledNew_) {
    KityoWork() = handWork_;
    TamaCurLine = TamaCount() + 1;
  } else {
    const std::vector<TamaLineKey>& lines = shown_.Subject().Lines();
    const TamaLineKey key = lines.empty() ? TamaLineKey{} : lines.front();
    // The entry may stand on another line now, so it is searched by its id, or by its line key if
    // it has none. Lines count from 1; a result outside 1 to TamaCount() means it is gone, and the
    // window lets go.
    const int32_t line = key.Pstn != 0 ? TamaPstnFind(key.Pstn) : TamaLineSlot(key);
    if (line < 1 || line > TamaCount()) {
      let_ = true;
      return;
    }
    TamaCurLine = line;
    KityoWork() = TamaRec(line);
  }
  Filled();
  Disp();
}

void TKityoForm::Opened() {
  // An answer serves one opening only. It is cleared at once so that a later opening without a
  // question does not act on it.
  const Hand hand = hand_;
  hand_ = Hand::None;
  switch (hand) {
    case Hand::Keep:
      return;  // the entry it shows: the opener left the working copy alone
    case Hand::Refused:
      // the opener went on after the window refused: the typing held is put back
      KityoWork() = handWork_;
      TamaCurLine = handLine_;
      return;
    case Hand::Go:
      Filled();
      return;
    case Hand::None:
      break;
  }
  // opened without asking first: the entry it shows keeps what was typed
  Seat();
  // The same book and entry, and still new or still stored as it was filled: the baseline stays,
  // and so does the typing. Anything else counts as another entry and starts a new fill.
  if (KityoSubjectCheck(shown_.Subject()).Ok() && KityoIsNew() == filledNew_) return;
  Filled();
}

void TKityoForm::ShowAgain() {
  if (closing_ || let_) return;  // its book is not the one in memory: it stays as it is
  Disp();
  platform::ShowActive(this);
}

// The guard at the head of the edit handlers. It seats a new entry and checks that what the window
// shows is still the entry it was filled with. On false the refusal has been reported, and the
// handler must return without touching the working entry.
bool TKityoForm::Shown() {
  hand_ = Hand::None;  // the user's edit: a hand-over asked before is over
  Seat();
  const platform::Status st = KityoSubjectCheck(shown_.Subject());
  if (st) return true;
  platform::ReportStatus(st, "記帳");
  return false;
}

void TKityoForm::keyPressEvent(QKeyEvent* e) {
  if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier)
    if (FormKeyDown(e->key())) return;
  QWidget::keyPressEvent(e);
}

platform::Status TKityoForm::Leave() {
  // Set first, so that from here on Holds answers false and callbacks of earlier stores leave the
  // window alone.
  closing_ = true;
  (void)FormPlaceSave(kPlaceKey, this);
  const QDate shown = DateTimePicker1->date();
  // A new entry's trade date goes into the working entry before KityoEscape runs, so that the
  // escape finds the date last shown.
  if (KityoIsNew()) KityoWork().YakujoDate = DayOf(shown);
  // an entry stored in memory by a save that was undone (a change of data
  // folder refused at its commit) goes with the book read again: the book
  // window shows the book as read
  const std::string inMemory = BookBytes();
  platform::Status st = KityoEscape();
  if (BookBytes() != inMemory) nav::Call(nav::TamaGridDisp);
  return st;
}

void TKityoForm::Esc1Click() {
  // A second Esc while the window is closing does nothing. The closeEvent set off by close() below
  // also sees closing_ and does not leave again. The status is reported last, when the entry
  // window is already closed.
  if (closing_) return;
  const platform::Status st = Leave();
  close();
  platform::ReportStatus(st, "記帳");
}

// F5 and F6 show another entry: what was typed is stored into its own entry
// first, as when another window hands the window an entry, when Enter would
// store it. Typing that Enter would refuse is not stored: the user chooses
// to drop it or to stay on it.
void TKityoForm::NextTamaClick() { Step(+1, "次玉"); }

void TKityoForm::ExTamaClick() { Step(-1, "前玉"); }

void TKityoForm::Step(int dir, const std::string& move) {
  // Read before the store, since Stored sets filledNew_ anew and a new entry would no longer be
  // known as one.
  const bool wasNew = filledNew_;
  const Held held = StoreHeldOrAsk("記帳", move);
  if (held == Held::Stay) return;
  bool moved = false;
  if (!platform::ReportStatus(KityoStep(dir, &moved), "記帳")) return;
  // With no entry further on in that direction the step succeeds without moving, and the window
  // stays as it is, typing included.
  if (!moved) return;
  if (held == Held::Dropped && wasNew) nav::Call(nav::TamaGridDisp);  // the dropped entry's blank row goes
  Filled();
  Disp();
}

void TKityoForm::KityoHelpClick() {
  platform::DialogAsker ask;
  (void)HelpPageOpen(ask, "index.php?go=kityo");
}

void TKityoForm::CheckBoxSayaNbrClick() {
  const bool on = CheckBoxSayaNbr->isChecked();
  CheckBoxSayaNbr->setText(QString::fromUtf8(on ? "鞘番号" : "鞘銘柄"));
  // 58 is the width of the check box alone, so the panel shrinks to it when the number boxes go.
  // LinksDisp reads the same check when it next builds the matching grid.
  PanelSayaNbr->resize(on ? 120 : 58, PanelSayaNbr->height());
  EditSayaNen->setVisible(on);
  EditSayaNo->setVisible(on);
}

// The close box (and a change of data folder) leaves as Esc does, in this
// one close: the window is not closed again from inside its close.
void TKityoForm::closeEvent(QCloseEvent* e) {
  // Closed by a command, the window has already done its leaving and closing_ is set. Closed from
  // outside it does so now, before the base class handles the event.
  const platform::Status st = closing_ ? platform::Status() : Leave();
  QWidget::closeEvent(e);
  platform::ReportStatus(st, "記帳");
}

bool TKityoForm::eventFilter(QObject* obj, QEvent* e) {
  // the keys of an open drop-down list or calendar (the filter is on their
  // parts too) and a box's typing are not the window's
  if (e->type() == QEvent::KeyPress && platform::KeyForWindow(obj, e)) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) && FormKeyDown(k->key()))
      return true;
  }
  // The click boxes act when the button is released. The event is consumed here, so the read-only
  // box does not handle the release itself.
  if (e->type() == QEvent::MouseButtonRelease) {
    for (const Click& c : clicks_)
      if (c.box == obj) {
        c.run();
        return true;
      }
  }
  if (obj == ConameEdit->lineEdit() && e->type() == QEvent::MouseButtonDblClick) {
    ConameEditDblClick();
    return true;
  }
  return QWidget::eventFilter(obj, e);
}

// The way into the window, also registered under nav::KityoDisp. An open window decides in Opened
// whether its typing stays; a new one is simply filled. Either way Disp follows, which also takes
// the baseline after a fill.
void KityoDisp() {
  if (FormExists(KityoForm)) {
    KityoForm->Opened();
  } else {
    // The pointer need not be kept: the constructor stores it in KityoForm, and the window deletes
    // itself when closed.
    new TKityoForm;
    KityoForm->Filled();
  }
  KityoForm->Disp();
  platform::ShowActive(KityoForm);
}

// To be asked before the book is changed under the window. True means nothing stands in the way.
// On false the refusal has been told, possibly with the offer to read the book again, and the
// change must not go on.
bool KityoBookChangeReady(const std::string& caption) {
  const platform::Result<KityoHandAct> hand = KityoHandOver({});
  if (hand) return true;
  (void)Told(KityoForm, hand.status(), caption);
  return false;
}

void RegisterKityoWindows() {
  nav::Register(nav::KityoDisp, [] { KityoDisp(); });
  TamaState.KityoLink.HandOver = [](const KityoHandTarget& target) -> platform::Result<KityoHandAct> {
    // Without an entry window nothing can be held, so the caller may go ahead.
    if (!FormExists(KityoForm)) return KityoHandAct::Go;
    return KityoForm->HandOver(target);
  };
  TamaState.KityoLink.BookChanged = [] {
    if (FormExists(KityoForm)) KityoForm->BookChanged();
  };
}
