/*
 * Runs the window that lists stock orders, shows an account's balances and broker, and takes
 * commands on them. Menu items, keys and buttons are turned into command names, and Command finds
 * the code for each. Most commands that change the lines go through Run, which tells a failure,
 * and then through Redisplay, which draws the state held in memory. The order lines, the account
 * and the current stock live outside the window's own controls and are shared with other code. On
 * the way out the lines are saved first, then closing_ is set, then Release runs once.
 */
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "trade/ui/OrderForm.h"

#include "chart/ChartDrawnGate.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/Openers.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/ListIO.h"
#include "store/WebHosts.h"
#include "util/TextAdm.h"

// Set at the end of the constructor. Being a QPointer it turns null when the window is deleted,
// which is how OrderDisp knows it must create a new one.
QPointer<TOrderForm> OrderForm;

namespace {
// At a change of data folder. The order lines are saved as its way out saves them.
const platform::FolderWindowRule kFolderRule{
    platform::FolderWindowSaves(&TOrderForm::FolderSaveCheck, &TOrderForm::FolderSave, &TOrderForm::Unsaved)};
}  // namespace

namespace {

using namespace ordercol;
// Used both to load the position in the constructor and to save it in Release; the two must agree
// or the kept place is not found.
constexpr const char* kPosKey = "ＯＲＤＥＲフオーム";
constexpr const char* kCaption = "発注";  // its own, whatever list the chart shows
constexpr int kRowHeight = 18;
constexpr int kShownRows = 30;  // the headings and 29 lines; more lines scroll

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The window's commands by name.
using Command = std::function<void(TOrderForm&)>;
const std::vector<std::pair<std::string, Command>>& Commands();

// Keys: virtual key, shift state, command.
struct KeyBinding {
  int vk;
  uint8_t shift;
  const char* command;
};
// FormKeyDown takes the first entry whose key and shift state both match exactly, so F1 and
// Shift+F1 are separate commands and a pair should appear once only.
const KeyBinding kKeys[] = {
    {platform::VK_ESCAPE, 0, "Owari"},
    {'P', 0, "Owari"},
    {'H', 0, "Help"},
    {platform::VK_PAUSE, 0, "Pause"},
    {platform::VK_F1, 0, "KouzaSyokenSentaku"},
    {platform::VK_F1, platform::ssShift, "SyokenSelect"},
    {platform::VK_F2, 0, "F3URL1"},
    {platform::VK_F3, 0, "GenbutuBuy"},
    {platform::VK_F4, 0, "GenbutuSell"},
    {platform::VK_F5, 0, "SinyoBuy"},
    {platform::VK_F6, 0, "SinyoSell"},
    {platform::VK_F7, 0, "SinyoSettle"},
    {platform::VK_DELETE, 0, "Syoukyo"},
    {platform::VK_DELETE, platform::ssCtrl, "MenuAllLineErase"},
    {platform::VK_F8, 0, "JyufukuSakujyo"},
    {'C', platform::ssCtrl, "LineCopy"},
    {platform::VK_F9, 0, "OrderHyouji"},
    {platform::VK_F10, 0, "Return"},
    {platform::VK_F11, 0, "OrderPrint"},
    {platform::VK_F12, 0, "Help"},
    {platform::VK_INSERT, 0, "OrderToTamaTenki"},
};

// The menu bar in its order: caption and command (submenus: items under a caption).
struct MenuEntry {
  const char* caption;
  const char* command;  // nullptr: a submenu of the next entries with sub = true
  // True puts the entry under the latest caption that had no command. The next entry with false
  // goes back to the bar itself, so a submenu's items must directly follow their caption.
  bool sub = false;
};
const MenuEntry kMenu[] = {
    {"Esc:終了", "Owari"},
    {"F1口座選択", "KouzaSyokenSentaku"},
    {"F１S証券会社", "SyokenSelect"},
    {"F2URL接続", "F3URL1"},
    {"F3現物買", "GenbutuBuy"},
    {"F4現物売", "GenbutuSell"},
    {"F5信用買", "SinyoBuy"},
    {"F6信用売", "SinyoSell"},
    {"F7信用精算", "SinyoSettle"},
    {"Del行消去", nullptr},
    {"行消去", "Syoukyo", true},
    {"全行消去", "MenuAllLineErase", true},
    {"F8重複削除", "JyufukuSakujyo"},
    {"CntＣ行複製", "LineCopy"},
    {"F9表再表示", "OrderHyouji"},
    {"F10戻る", "Return"},
    {"F11印刷", "OrderPrint"},
    {"F12Help", "Help"},
    {"Ins玉帳転記", "OrderToTamaTenki"},
};

// The parent widget owns the box. It is read-only because balances are not typed in place: a click
// on one leads to BalanceInput.
QLineEdit* HeadEdit(QWidget* parent, const char* name, QRect r) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(r);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setReadOnly(true);
  return e;
}

QLabel* HeadLabel(QWidget* parent, const char* name, const char* text, QRect r) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(name);
  l->setGeometry(r);
  return l;
}

}  // namespace

TOrderForm::TOrderForm() {
  setObjectName("OrderForm");
  // An accepted close also deletes the window, through Qt's deferred delete, so a later opening
  // starts from a fresh object.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kCaption));
  setFont(platform::MakeQFont("ＭＳ Ｐゴシック", -12));
  menuBar()->setFont(font());
  menuBar()->setStyleSheet("QMenuBar::item { padding: 2px 4px; }");  // every item in view

  QMenu* sub = nullptr;
  for (const MenuEntry& m : kMenu) {
    if (!m.command) {
      sub = menuBar()->addMenu(QString::fromUtf8(m.caption));
      continue;
    }
    QAction* a = m.sub && sub ? sub->addAction(QString::fromUtf8(m.caption))
                              : menuBar()->addAction(QString::fromUtf8(m.caption));
    a->setObjectName(m.command);
    // A copy for the lambda to hold by value; the action can fire long after this loop has ended.
    const std::string name = m.command;
    connect(a, &QAction::triggered, this, [this, name] { Command(name); });
  }

  auto* body = new QWidget(this);
  setCentralWidget(body);
  auto* title = new QLabel(QString::fromUtf8("株式売買発注"), body);
  title->setObjectName("Title");
  title->setFont(platform::MakeQFont("HG正楷書体-PRO", -27, true));
  title->setStyleSheet("color: navy");
  title->setGeometry(20, 8, 260, 40);

  Kouzamei = HeadLabel(body, "Kouzamei", "本口座", QRect(300, 8, 160, 22));
  HeadLabel(body, "LabelGenkin", "現金残高", QRect(470, 8, 60, 22));
  Koza_Genkin = HeadEdit(body, "Koza_Genkin", QRect(532, 8, 130, 22));
  HeadLabel(body, "LabelMMF", "債権残高", QRect(672, 8, 60, 22));
  Koza_MMF = HeadEdit(body, "Koza_MMF", QRect(734, 8, 130, 22));
  HeadLabel(body, "LabelShikin", "資金残高", QRect(470, 36, 60, 22));
  Koza_Shikin = HeadEdit(body, "Koza_Shikin", QRect(532, 36, 130, 22));
  HeadLabel(body, "LabelSoneki", "損益残高", QRect(672, 36, 60, 22));
  Koza_Soneki = HeadEdit(body, "Koza_Soneki", QRect(734, 36, 130, 22));
  SyokenkaisyaMei = HeadLabel(body, "SyokenkaisyaMei", "証券会社", QRect(880, 8, 250, 22));
  HeadLabel(body, "LabelURL", "ＵＲＬ", QRect(880, 36, 40, 22));
  // Made without HeadEdit so that it stays editable. F3URL1Click opens whatever text is in the
  // box, and the next HeadShow puts the broker's own address back.
  SyokenURL = new QLineEdit(body);
  SyokenURL->setObjectName("SyokenURL");
  SyokenURL->setGeometry(922, 36, 208, 22);
  // Koza_Shikin is left out: it shows the sum of cash and bonds, so there is nothing of its own to
  // enter.
  for (QLineEdit* e : {Koza_Genkin, Koza_MMF, Koza_Soneki}) e->installEventFilter(this);

  // Set up only when the columns are not there yet; a grid that already has them keeps its
  // contents.
  if (OrderGrid.ColCount() != Count) OrderGridInit();
  OrderGridView = new platform::TextGridView(body);
  OrderGridView->setObjectName("OrderGrid");
  OrderGridView->SetDefaultRowHeight(kRowHeight);
  OrderGridView->SetCellFont("ＭＳ Ｐゴシック", -12);
  OrderGridView->RowSelect = false;
  for (int c : {No, Kabusu, ShikakeKabuka, Jika, JikaSogaku, Rieki, RiekiRitsu, Gensen, Zeiritsu, Tesuryo,
                HattyuKabuka, StopKabuka})
    OrderGridView->SetColAlign(c, platform::GridAlign::Right);
  // The view is given the grid's address, so commands change OrderGrid and Redisplay has only to
  // refresh the view.
  OrderGridView->SetGrid(&OrderGrid);
  const int gridW = OrderGridView->GridWidth() + 24;
  // Each row takes one pixel more than its height: 30 * (18 + 1) = 570, plus the frame at top and
  // bottom.
  const int gridH = kShownRows * (kRowHeight + 1) + 2 * OrderGridView->frameWidth();
  OrderGridView->setGeometry(20, 66, gridW, gridH);
  // Both are watched because in a Qt scroll area the viewport is a widget of its own, with its own
  // events.
  OrderGridView->installEventFilter(this);
  OrderGridView->viewport()->installEventFilter(this);
  connect(OrderGridView, &platform::TextGridView::CellClicked, this, [this](int col, int row) {
    OrderGridMouseUp(col, row);
  });

  const int below = 66 + gridH + 5;
  // The buttons take no focus, so after a click the keyboard stays where it was and the shortcut
  // keys go on reaching the event filter.
  auto button = [&](QPushButton*& b, const char* name, const char* text, int x) {
    b = new QPushButton(QString::fromUtf8(text), body);
    b->setObjectName(name);
    b->setGeometry(x, below, 80, 24);
    b->setFocusPolicy(Qt::NoFocus);
  };
  button(ChartCall, "ChartCall", "チャート", 20);
  button(BauBaiGamenCall, "BauBaiGamenCall", "売買画面", 110);
  button(TamaChoCall, "TamaChoCall", "玉帳", 200);
  connect(ChartCall, &QPushButton::clicked, this, [this] { Command("Owari"); });
  connect(BauBaiGamenCall, &QPushButton::clicked, this, [this] { Command("BauBaiGamenCall"); });
  connect(TamaChoCall, &QPushButton::clicked, this, [this] { Command("TamaChoCall"); });
  Label7 = HeadLabel(body, "Label7", "", QRect(300, below, 560, 18));
  Label8 = HeadLabel(body, "Label8", "", QRect(300, below + 15, 560, 18));

  // The address box ends at 922 + 208 = 1130, so 1150 is the least width that shows the whole
  // heading with a margin of 20, however narrow the grid is.
  const int w = std::max(20 + gridW + 20, 1150), h = below + 40 + menuBar()->sizeHint().height();
  int32_t sh = h, sw = w, sl = 10, st = 10;
  (void)FormPositionLoad(kPosKey, sh, sw, sl, st);  // an unreadable position file keeps the defaults
  // Only the left and top from the position file are used. The size is always the one worked out
  // above, so a stored height or width has no effect.
  platform::PlaceKept(this, QRect(sl, st, w, h));
  // Accounts run from 1 to 7. Anything else falls back to 1 before the number is used to fill the
  // account.
  if (CurAccountNo < 1 || CurAccountNo > 7) CurAccountNo = 1;
  OrderAccountFill(CurAccountNo);  // the window keeps this account until its own F1
  HeadShow();
  OrderForm = this;
}

TOrderForm::~TOrderForm() {
  // The pointer is cleared only if it still means this window; one that names another instance is
  // left alone.
  if (OrderForm == this) OrderForm = nullptr;
}

namespace {
// The short commands, in a table built on first use. The buy, sell and settle names only pass on
// to Action0 to Action4, which Command resolves last, and F3URL1 passes on to OpenUrl in the
// member table.
const std::vector<std::pair<std::string, Command>>& Commands() {
  static const std::vector<std::pair<std::string, Command>> table = {
      {"Owari", [](TOrderForm& f) { f.OwariClick(); }},
      {"Return", [](TOrderForm& f) { f.OwariClick(); }},
      {"Help", [](TOrderForm&) {
         platform::DialogAsker ask;
         (void)HelpPageOpen(ask, "qvz/order.html");
       }},
      {"Pause", [](TOrderForm&) { RunFlag = 0; }},
      {"KouzaSyokenSentaku",
       [](TOrderForm& f) {
         // The account must change before the totals are worked out, and both must be done before
         // the redraw, or the heading and the notes would show the previous account's figures.
         OrderAccountNext();
         OrderTotalCalc();
         f.Redisplay();
       }},
      {"SyokenSelect",
       [](TOrderForm& f) {
         OrderBrokerSelectNext();
         OrderTotalCalc();
         f.Redisplay();
       }},
      {"F3URL1", [](TOrderForm& f) { f.Command("OpenUrl"); }},
      {"GenbutuBuy", [](TOrderForm& f) { f.Command("Action0"); }},
      {"GenbutuSell", [](TOrderForm& f) { f.Command("Action1"); }},
      {"SinyoBuy", [](TOrderForm& f) { f.Command("Action2"); }},
      {"SinyoSell", [](TOrderForm& f) { f.Command("Action3"); }},
      {"SinyoSettle", [](TOrderForm& f) { f.Command("Action4"); }},
      {"OrderHyouji",
       [](TOrderForm& f) {
         // The stock and list title of this moment become what the window goes back to: closeEvent
         // restores the index and Release the title.
         ReturnMeigaraIndex = CurMeigaraIndex;
         PrevListTitle = ListTitle;
         f.LoadAndShow();
       }},
  };
  return table;
}
}  // namespace

// Looks the name up in three steps: the table of short commands, the table of members, then the
// Action names. False means that no step knows it, which lets FormKeyDown leave the key unhandled.
bool TOrderForm::Command(const std::string& name) {
  for (const auto& [n, run] : Commands())
    if (n == name) {
      run(*this);
      return true;
    }
  // The commands with their own members.
  static const std::vector<std::pair<std::string, void (TOrderForm::*)()>> members = {
      {"Syoukyo", &TOrderForm::SyoukyoClick},
      {"MenuAllLineErase", &TOrderForm::MenuAllLineEraseClick},
      {"JyufukuSakujyo", &TOrderForm::JyufukuSakujyoClick},
      {"LineCopy", &TOrderForm::LineCopyClick},
      {"OrderPrint", &TOrderForm::OrderPrintClick},
      {"OrderToTamaTenki", &TOrderForm::OrderToTamaTenkiClick},
      {"OpenUrl", &TOrderForm::F3URL1Click},
      {"TamaChoCall", &TOrderForm::TamaChoCallClick},
      {"BauBaiGamenCall", &TOrderForm::BauBaiGamenCallClick},
  };
  for (const auto& [n, fn] : members)
    if (n == name) {
      (this->*fn)();
      return true;
    }
  // The order is fixed by the digit in the name: Action2 picks the third entry, SinyoBuy.
  // Reordering the list would make a key place a different kind of order.
  static const OrderAction actions[] = {OrderAction::GenbutuBuy, OrderAction::GenbutuSell, OrderAction::SinyoBuy,
                                        OrderAction::SinyoSell, OrderAction::SinyoSettle};
  // The length is tested first, so reading name[6] is within the string and a name such as
  // "Action10" is turned down.
  if (name.size() == 7 && name.rfind("Action", 0) == 0 && name[6] >= '0' && name[6] <= '4') {
    ActionRun(actions[name[6] - '0']);
    return true;
  }
  return false;
}

// Runs a command for a stock given by the caller instead of the current one. The pointer is only
// borrowed and is dropped right after, so that the next key press or menu choice works on the
// current stock again.
void TOrderForm::HandedAction(const std::string& name, const store::WriteSubject* stock) {
  handed_ = stock;
  Command(name);
  handed_ = nullptr;
}

bool TOrderForm::FormKeyDown(int vk, uint8_t shift) {
  // Other modifier bits are dropped before the comparison. The three kept must match exactly, so
  // Ctrl+F3 does not run the F3 command.
  shift &= platform::ssShift | platform::ssCtrl | platform::ssAlt;
  for (const KeyBinding& k : kKeys)
    if (k.vk == vk && k.shift == shift) return Command(k.command);
  return false;
}

bool TOrderForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && platform::KeyForWindow(watched, event)) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // Swallowed, not passed on: holding F3 down must not enter one order after another.
    if (ke->isAutoRepeat()) return true;  // each key acts once
    if (FormKeyDown(platform::QtKeyToVk(*ke), platform::ShiftStateOf(ke->modifiers()))) return true;
  }
  // The balance boxes open their input on the release of the button. The event still goes on to
  // the base class afterwards.
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == Koza_Genkin) BalanceInput(OrderBalance::Genkin);
    else if (watched == Koza_MMF) BalanceInput(OrderBalance::MMF);
    else if (watched == Koza_Soneki) BalanceInput(OrderBalance::Soneki);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TOrderForm::closeEvent(QCloseEvent* e) {
  // When closing_ is already set, ChartOpen has saved and released the window itself. Doing it
  // again here would put the old stock back and drop the chart's way back to this window.
  if (!closing_) {
    if (!SavedBeforeClose()) {
      e->ignore();
      return;
    }
    closing_ = true;
    // Zero means that no stock was noted to go back to, and the current one is then kept.
    if (ReturnMeigaraIndex != 0) CurMeigaraIndex = ReturnMeigaraIndex;
    // a chart still open shows the stock it moved to meanwhile: that one stays current
    ChartDrawnRestore();
    Release();
    OpenerGone(OpenerTag::OrderForm);  // closed by the user: a chart it opened does not bring it back
  }
  e->accept();
}

// The last step before the window goes. A failed save of the lines or of the place is told but
// does not stop the closing; refusing to close is decided earlier, in SavedBeforeClose.
void TOrderForm::Release() {
  platform::RunCommand([] { return OrderSave(); }, "発注");
  if (platform::Status st = FormPlaceSave(kPosKey, this); !st)
    platform::ShowWarning(st.Text());
  ListTitle = PrevListTitle;
}

void TOrderForm::OwariClick() { close(); }

// Once closing_ is set, a change of data folder gets nothing from this window: here and in the two
// members below it reports nothing to save and no failure.
platform::Status TOrderForm::FolderSave() { return closing_ ? platform::Status() : OrderSave(); }

bool TOrderForm::Unsaved() const { return !closing_ && OrderUnsaved(); }

platform::Status TOrderForm::FolderSaveCheck() const { return closing_ ? platform::Status() : OrderSaveCheck(); }

void TOrderForm::Tell(const std::string& text) { platform::ShowMessage(text); }

int TOrderForm::SelectedRow() const { return OrderGridView->Row(); }

void TOrderForm::HeadShow() {
  Kouzamei->setText(Q(OrderAccountName()));
  const int64_t cash = OrderBalanceGet(OrderBalance::Genkin), bond = OrderBalanceGet(OrderBalance::MMF);
  Koza_Genkin->setText(Q(OrderBalanceText(cash)));
  Koza_MMF->setText(Q(OrderBalanceText(bond)));
  Koza_Shikin->setText(Q(OrderBalanceText(cash + bond)));
  Koza_Soneki->setText(Q(OrderBalanceText(OrderBalanceGet(OrderBalance::Soneki))));
  SyokenkaisyaMei->setText(Q(OrderBrokerName()));
  SyokenURL->setText(Q(OrderBrokerUrl()));
}

// Draws what is in memory and reads no file. Commands call it after a failure too, since Run may
// have read the lines again.
void TOrderForm::Redisplay() {
  HeadShow();
  Label7->setText(Q(OrderNote1));
  Label8->setText(Q(OrderNote2));
  OrderGridView->Refresh();
}

// Runs a command that may write the order file and returns true only if it went through. An
// exception and an ordinary failure are told. When the file was changed by someone else since it
// was read, the user is asked whether to read it again; the result is false even after a Yes,
// because the command itself was not carried out.
bool TOrderForm::Run(const std::function<platform::Status()>& command, const std::string& caption) {
  platform::Status st;
  // an exception is told as any command's
  if (!platform::RunCommand([&] { st = command(); }, caption)) return false;
  if (st) return true;
  if (!OrderFileChanged()) return platform::ReportStatus(st, caption);
  if (platform::AskYesNo(store::FileRereadAsk(st.Text()), caption)) platform::RunCommand([] { return OrderLoad(); }, caption);
  return false;
}

// Says whether the window may go. It may when nothing is unsaved, when the save succeeds, or when
// it fails for a reason other than a changed file. Only for a changed file is the user asked, and
// a No keeps the window open with its lines.
bool TOrderForm::SavedBeforeClose() {
  if (!OrderUnsaved()) return true;
  const platform::Status st = OrderSave();
  // another failure is told as the window goes (Release)
  if (st || !OrderFileChanged()) return true;
  return platform::AskYesNo(store::FileLeaveAsk(st.Text()), "発注");
}

void TOrderForm::LoadAndShow() {
  // lines its last save could not write are written first: read again
  // from the file they would be gone; a save refused again keeps them shown
  // (a file changed since the window read it is read again if the user says so)
  const bool kept = OrderUnsaved() && !Run([] { return OrderSave(); });
  // Skipped whenever the save above did not succeed. That includes the case where the user chose
  // to reread, as Run has then already loaded the file.
  if (!kept) platform::RunCommand([] { return OrderLoad(); }, "発注");
  Redisplay();
  OrderGridView->SetTopRow(1);
  // in front with the keyboard, which goes back to the window it came from
  platform::ShowActive(this);
}

void TOrderForm::OrderGridMouseUp(int col, int row) {
  OrderClickOutcome out;
  const int top = OrderGridView->TopRow();
  platform::DialogAsker ask;
  // The leading :: calls the free function; without it the name would mean this member.
  Run([&] { return ::OrderGridMouseUp(ask, col, row, top, out); });
  Redisplay();
  // Comes last because opening the chart may close this window.
  if (out.openChart) ChartOpen(out.chartCode);
}

// Everything that can refuse comes before the window is given up: the chart must be available, the
// stock found and the lines dealt with. Up to that point a return leaves the window open.
void TOrderForm::ChartOpen(int32_t code) {
  if (!nav::Ready(nav::ChartDisp, [this](const std::string& t) { Tell(t); })) return;
  const platform::Result<bool> found = OrderChartStockSelect(code);
  if (!found) {
    platform::ReportStatus(found.status(), "発注");
    return;
  }
  if (!found.Value()) {
    Tell("銘柄が見つかりません。");
    return;
  }
  // The window goes; the chart returns to it.
  if (!SavedBeforeClose()) return;
  // Set before close() so that closeEvent accepts at once and does not put the earlier stock back
  // over the one just selected for the chart.
  closing_ = true;
  Release();
  close();
  // Set after the window has closed, and from here on no member is touched, since the object is
  // already due for deletion.
  ChartReturnTo = OpenerTag::OrderForm;
  nav::Call(nav::ChartPriceAxisReset);
  nav::Call(nav::ChartDisp);
  nav::Call(nav::ChartToFront);  // the stock asked for is what the user looks at now
}

void TOrderForm::BalanceInput(OrderBalance which) {
  QLineEdit* edit = which == OrderBalance::Genkin ? Koza_Genkin : which == OrderBalance::MMF ? Koza_MMF : Koza_Soneki;
  const std::string name = OrderAccountName();
  const char* caption = which == OrderBalance::Soneki ? "損益残高訂正" : "資金残高訂正";
  const char* what = which == OrderBalance::Genkin ? " 現金残高を記入します"
                     : which == OrderBalance::MMF  ? " 債権残高を記入します"
                                                   : " 損益残高を記入します";
  const auto answer = platform::Dialogs().InputQuery(caption, name + what, Trim(edit->text().toStdString()));
  // A cancelled input changes nothing. Otherwise the text goes to OrderBalanceStore as typed, and
  // the heading is drawn again whether or not it was stored.
  if (!answer) return;
  platform::RunCommand([&] { return OrderBalanceStore(which, *answer); }, caption);
  HeadShow();
}

// Enters one kind of order, for the handed stock if there is one and otherwise for the current
// stock. A refusal comes back in refused, apart from the Status that Run reports, and is shown
// here with its own caption.
void TOrderForm::ActionRun(OrderAction action) {
  std::optional<OrderRefusal> refused;
  const store::WriteSubject* stock = handed_;
  Run([&] { return stock ? OrderActionRunFor(action, *stock, refused) : OrderActionRun(action, refused); });
  if (refused) {
    // The window's labels are red while the refusal is shown; the empty style sheet afterwards
    // returns them to normal.
    setStyleSheet("QLabel { color: red }");
    // the stock is named: the current stock may not be the one the user last looked at here
    const std::string which = refused->stock.empty() ? "" : "\n（" + refused->stock + "）";
    platform::ShowMessage(refused->text + which, refused->caption);
    setStyleSheet("");
  }
  Redisplay();
  // Without lines there is no row to go to, as row 0 holds the headings.
  if (OrderLineCount > 0) OrderGridView->SetCurrent(Name, OrderLineCount);
  show();
  raise();
}

void TOrderForm::SyoukyoClick() {
  const int r = SelectedRow();
  // Rows below 1 are not order lines, and a row without a stock name has nothing to delete.
  if (r < 1 || OrderGrid.Cell(Name, r).empty()) return;
  // Taken before the deletion and set again after the redraw, so the list does not jump away from
  // where the user was working.
  const int top = OrderGridView->TopRow();
  if (!platform::AskYesNo(std::to_string(r) + "行： " + OrderGrid.Cell(Name, r) + OrderGrid.Cell(SayaNo, r) +
                          "の売買記録を削除しますか？"))
    return;
  Run([r] { return OrderLineDelete(r); });
  Redisplay();
  OrderGridView->SetTopRow(top);
}

void TOrderForm::MenuAllLineEraseClick() {
  if (!platform::AskYesNo("発注画面の全売買記録を削除しますか？")) return;
  Run([] { return OrderAllLineErase(); });
  Redisplay();
  OrderGridView->SetTopRow(1);
}

void TOrderForm::JyufukuSakujyoClick() {
  if (OrderLineCount < 1 || OrderGrid.Cell(Code, 1).empty()) return;
  if (!platform::AskYesNo("重複注文銘柄の売買記録を削除しますか？")) return;
  // Only a successful removal is followed by a fresh read. After a failure the lines in memory are
  // merely shown again.
  if (!Run([] { return OrderDuplicateRemove(); })) {
    Redisplay();
    return;
  }
  LoadAndShow();
  // Brings the last 20 lines into view: with 25 lines the top row becomes 25 - 19 = 6. With
  // exactly 20 it is 1, and with fewer the top stays where LoadAndShow put it.
  if (OrderLineCount + 1 > 20) OrderGridView->SetTopRow(std::max(1, OrderLineCount - 19));
}

void TOrderForm::LineCopyClick() {
  const int r = SelectedRow();
  if (r < 1 || r > OrderLineCount) return;
  Run([r] { return OrderLineCopy(r); });
  Redisplay();
  // The cursor goes to the row under the copied line. The column is held at 0 or more in case none
  // is selected.
  OrderGridView->SetCurrent(std::max(0, OrderGridView->Col()), r + 1);
}

void TOrderForm::OrderPrintClick() {
  platform::DialogAsker ask;
  const auto date = OrderPrintDateAsk(ask);
  // No date means the question was cancelled, and nothing is printed.
  if (!date) return;
  platform::RunCommand([&] { return OrderPrint(ask, *date); }, "注文控え");
}

void TOrderForm::OrderToTamaTenkiClick() {
  const int r = SelectedRow();
  if (r < 1 || r > OrderLineCount || Trim(OrderGrid.Cell(Code, r)).empty()) return;
  auto tell = [this](const std::string& t) { Tell(t); };
  // Checked first, so the user is not asked to confirm a posting whose entry window cannot be
  // opened.
  if (!nav::Ready(nav::KityoDisp, tell)) return;
  // A line without a real order date, shares or its fee is refused before the question.
  if (platform::Status st = OrderPostCheck(r); !st) {
    platform::ShowWarning(st.Text(), "玉帳転記");
    return;
  }
  if (!platform::AskYesNo(std::to_string(r) + "行： 「" + OrderGrid.Cell(Code, r) + " " + OrderGrid.Cell(Name, r) +
                          "」 の売買記録を記帳しますか？"))
    return;
  // The entry must be filled before its window is shown; if the filling fails, that window is not
  // opened.
  if (!platform::RunCommand([r] { return OrderToTamaFill(r); }, "玉帳転記")) return;
  nav::Call(nav::KityoDisp);
}

void TOrderForm::F3URL1Click() {
  // Only a web address goes to the browser; anything else is refused with a warning.
  (void)platform::OpenWebPage(Trim(SyokenURL->text().toStdString()));
}

void TOrderForm::TamaChoCallClick() {
  auto tell = [this](const std::string& t) { Tell(t); };
  if (!nav::Ready(nav::TamaChoOpen, tell)) return;
  // The caller and the account are set before the call, so that they are in place when the book
  // opens. This window stays open behind it.
  TamaCallerName = OpenerTag::OrderForm;
  CurAccountNo = OrderAccountShown();  // the book opens on the account the window shows
  nav::Call(nav::TamaChoOpen, 1);
}

void TOrderForm::BauBaiGamenCallClick() {
  nav::Open(nav::BaibaiFormOpen, [this](const std::string& t) { Tell(t); });
}

void OrderDisp() {
  // The result of new need not be kept: the constructor stores itself in OrderForm, and the window
  // deletes itself on close.
  if (!OrderForm) new TOrderForm;
  // Noted at each opening, also when the window already exists, so that closing it goes back to
  // the stock that was current at the latest call.
  ReturnMeigaraIndex = CurMeigaraIndex;
  OrderForm->LoadAndShow();
}
