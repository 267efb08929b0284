/*
 * Shows the trade book as a grid in its own window and turns menus, keys, buttons and grid presses
 * into calls on the book's functions. Tables describe the commands, keys and controls; a key is
 * bound to a command's component name, which Run looks up. Handlers change the shared view state,
 * then Rebuild computes the grid anew and Show copies that state into the controls. Commands that
 * replace the book in hand ask KityoBookChangeReady first and end with KityoBookChanged, so that
 * the entry window keeps in step. Esc, the window's close and a step back with nothing left all
 * end in TamaChoClose, which saves the settings and returns to the opener.
 */
#include "book/ui/TamaForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <variant>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/Openers.h"
#include "book/KityoOps.h"
#include "book/TamaBookCmd.h"
#include "book/TamaPair.h"
#include "book/TamaSort.h"
#include "book/TamaReport.h"
#include "book/ui/TamaRereadAsk.h"
#include "book/TamaStore.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "frame/StartUp.h"
#include "platform/Clock.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaAssistForm.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// The one open book window, or null. The constructor sets it as soon as the window is built, and
// TamaChoClose clears it before the object is really deleted, so a new window can be made in
// between.
QPointer<TTamaForm> TamaForm;

namespace {
// At a change of data folder. The book is saved by each command that changes it (記帳 holds the entry being typed).
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TTamaForm>()};
}  // namespace

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// Short name for the shared view state. It is global and outlives the window, so the lambdas below
// may keep pointers into it.
TamaViewStateType& V = TamaViewState;

// Number of broker slots that MenuSyokenCoClick steps through. The current number runs from 1 to
// 8, so the arrays are read at the number less one.
constexpr int kCurSyokenMax = 8;

// The window's own commands, by component name.
using Handler = void (TTamaForm::*)();
struct Command {
  const char* name;
  const char* caption;
  Handler handler;
};
// The order here is the order on the menu bar. The caption of MeigaraJun is only its first one:
// Show replaces it from TamaCmdState.F8Caption.
const Command kCommands[] = {
    {"TamaExit", "終了Esc", &TTamaForm::TamaChoClose},
    {"KozaSitei", "F2口座選択", &TTamaForm::KozaSiteiClick},
    {"KozaSiteiReverse", "SF2口座逆指定", &TTamaForm::KozaSiteiReverseClick},
    {"TamaBack", "F3戻る", &TTamaForm::TamaChoBack},
    {"TouGetuHyoji", "F5月次決算", &TTamaForm::TouGetuHyojiClick},
    {"YearKessan", "F6年次決算", &TTamaForm::YearKessanClick},
    {"DataCrctn", "F7データ訂正", &TTamaForm::DataCrctnClick},
    {"MeigaraJun", "F8銘柄順ソート", &TTamaForm::MeigaraJunClick},
    {"AddLine", "F9記帳追加", &TTamaForm::AddLineClick},
};

// The items after the menus; F12 is the help the menu names.
const Command kTail[] = {
    {"MenuSyokenCo", "証券会社", &TTamaForm::MenuSyokenCoClick},
    {"MenuURL", "URL接続", &TTamaForm::MenuURLClick},
    {"TamaHelp", "F12 Help", &TTamaForm::HelpClick},
};

// Menu items whose windows live in other files of the area: they go through
// the navigator.
struct Deferred {
  const char* name;
  const char* caption;
  nav::Key<void()> key;
  const char* menu;  // "" on the bar itself
  const char* hint = nullptr;  // shown when the pointer rests on the item
};
// A menu is added to the bar when a row first names it, so the order of the rows also places the
// menus. TamaLineDelete, with an empty menu, therefore stands on the bar itself, between F11印刷 and
// 管理.
const Deferred kDeferred[] = {
    {"TamaPrintAll", "全頁印刷", nav::TamaPrintAll, "F11印刷"},
    {"MenuTamaLinePrint", "特定行・頁印刷", nav::TamaPrintLines, "F11印刷"},
    {"TamaPrintSettei", "印刷設定", nav::TamaPrintSettei, "F11印刷"},
    {"TamaPrintLastPage", "最終頁印刷", nav::TamaPrintLastPage, "F11印刷"},  // hidden, Shift+F11
    {"MenuNearaiPrint", "未決裁値洗印刷", nav::TamaNearaiPrint, "F11印刷"},   // hidden, Ctrl+F11
    {"TamaLineDelete", "Del 売買行消去", nav::TamaRangeDeleteOpen, ""},
    {"YakujyoRead", "約定ＭＡＩＬ読込", nav::TamaYakujyoMailOpen, "管理"},
    {"HokokuRead", "売買報告資金移動読込記帳", nav::TamaHokokuRead, "管理"},
    {"BrokerTradeRead", "証券会社CSV売買読込", nav::TamaBrokerTradeRead, "管理"},
    {"TaxHandling", "税務申告", nav::TamaTaxPanelOpen, "管理"},
    {"TextRead", "テキストファイル読込", nav::TamaTextRead, "管理", "玉帳で出力した書式での再読込"},
    {"TextWrite", "テキストファイル出力", nav::TamaTextWrite, "管理"},
    {"NendoKoshin", "玉帳年度更新", nav::TamaNendoKoshin, "管理"},
    {"TamaAddLoad", "玉帳追加読込", nav::TamaAddLoad, "管理"},
    {"TamaDupRemove", "玉帳重複排除", nav::TamaDupRemove, "管理"},
};

// Keys: (virtual key, shift) -> component name of the command.
struct KeyBind {
  int vk;
  uint8_t shift;
  // Must be the name of a row in kCommands, kDeferred or kTail. With an unknown name Run returns
  // false and the key is treated as not handled.
  const char* name;
};
const KeyBind kKeys[] = {
    {platform::VK_F2, 0, "KozaSitei"},          {platform::VK_F2, platform::ssShift, "KozaSiteiReverse"},
    {platform::VK_F3, 0, "TamaBack"},           {platform::VK_F5, 0, "TouGetuHyoji"},
    {platform::VK_F6, 0, "YearKessan"},         {platform::VK_F7, 0, "DataCrctn"},
    {platform::VK_F8, 0, "MeigaraJun"},         {platform::VK_F9, 0, "AddLine"},
    {platform::VK_F10, 0, "TamaPrintSettei"},   {platform::VK_F11, 0, "TamaPrintAll"},
    {platform::VK_F11, platform::ssShift, "TamaPrintLastPage"}, {platform::VK_F11, platform::ssCtrl, "MenuNearaiPrint"},
    {platform::VK_ESCAPE, 0, "TamaExit"},       {platform::VK_DELETE, 0, "TamaLineDelete"},
    {platform::VK_F12, 0, "TamaHelp"},
    {platform::VK_F12, platform::ssShift, "TextWrite"},
};

const char* const kBoundsKey = "玉帳";  // the window's bounds in the position file
// The window opens showing at least this many grid rows: a short or empty
// book does not make (nor keep, through its stored bounds) a window of two rows.
constexpr int kLeastRows = 12;


void Place(QWidget* w, int left, int top, int width, int height) { w->setGeometry(left, top, width, height); }

// The window's controls, in the order they are made: member, name, caption,
// bounds (left, top, width, height) and, for a button, its command.
template <class W>
using Slot = W* TTamaForm::*;
// The alternative held by the variant fixes the widget's class: BuildControls makes whatever type
// the member points to, so a row can't create one kind of widget and store it as another.
struct Control {
  std::variant<Slot<QLabel>, Slot<QPushButton>, Slot<QCheckBox>, Slot<QComboBox>, Slot<QLineEdit>, Slot<QDateEdit>> member;
  const char* name;
  const char* text;
  QRect bounds;
  // Connected for push buttons alone; on a row of another class it would have no effect.
  Handler command = nullptr;
};
// Some bounds overlap on purpose, because Show makes one of the two visible at a time.
// ButtonSayaHizukeJun and ButtonMeigaraSortSeiGyaku share left 65 (pair book or plain book),
// EditYobidasiCode and ButtonJIkko share left 858 (stock order or date order).
const Control kControls[] = {
    {&TTamaForm::LabelTamaTitle, "LabelTamaTitle", "玉 帳", {5, 2, 70, 26}},
    {&TTamaForm::LabelGatuji, "LabelGatuji", "", {440, 5, 230, 22}},
    {&TTamaForm::ButtonSayaTama, "ButtonSayaTama", "鞘玉帳", {5, 30, 60, 22}, &TTamaForm::ButtonSayaTamaClick},
    {&TTamaForm::ButtonSayaHizukeJun, "ButtonSayaHizukeJun", "鞘日付順", {65, 30, 60, 22}, &TTamaForm::ButtonSayaHizukeJunClick},
    {&TTamaForm::ButtonTamaCyoTakudaiSyuKusyo, "ButtonTamaCyoTakudaiSyuKusyo", "拡大縮小", {740, 50, 70, 20}, &TTamaForm::ButtonTamaCyoTakudaiSyuKusyoClick},
    {&TTamaForm::ButtonMeigaraSortSeiGyaku, "ButtonMeigaraSortSeiGyaku", "銘柄正順", {65, 30, 60, 22}, &TTamaForm::ButtonMeigaraSortSeiGyakuClick},
    {&TTamaForm::ButtonDateSortSeiGyaku, "ButtonDateSortSeiGyaku", "日付正順", {125, 30, 60, 22}, &TTamaForm::ButtonDateSortSeiGyakuClick},
    {&TTamaForm::ButtonAitaiDataShow, "ButtonAitaiDataShow", "相対表示", {185, 30, 60, 22}, &TTamaForm::ButtonAitaiDataShowClick},
    {&TTamaForm::KozaEdit, "KozaEdit", "", {255, 30, 110, 22}},
    {&TTamaForm::LabelTamaDir, "LabelTamaDir", "", {5, 52, 600, 16}},
    {&TTamaForm::LabelKishu, "LabelKishu", "期首", {155, 5, 25, 20}},
    {&TTamaForm::TamaYearEdit, "TamaYearEdit", "", {80, 5, 65, 22}},
    {&TTamaForm::TamaKishuMonthEdit, "TamaKishuMonthEdit", "", {180, 5, 40, 22}},
    {&TTamaForm::TamaKishuDayEdit, "TamaKishuDayEdit", "", {220, 5, 40, 22}},
    {&TTamaForm::LabelKimatu, "LabelKimatu", "期末", {270, 5, 25, 20}},
    {&TTamaForm::TamaKimatuMonthEdit, "TamaKimatuMonthEdit", "", {150, 5, 45, 22}},
    {&TTamaForm::TamaKimatuDayEdit, "TamaKimatuDayEdit", "", {210, 5, 45, 22}},
    {&TTamaForm::CheckBoxKurikosiiHyoji, "CheckBoxKurikosiiHyoji", "繰越表示", {380, 30, 90, 20}},
    {&TTamaForm::CheckBoxZenGetuShow, "CheckBoxZenGetuShow", "期間前非表示", {465, 30, 100, 20}},
    {&TTamaForm::CheckBoxNearaiJika, "CheckBoxNearaiJika", "値洗時価", {565, 30, 90, 20}},
    {&TTamaForm::CheckBoxMikesaikabukaDate, "CheckBoxMikesaikabukaDate", "決算月末株価", {655, 30, 110, 20}},
    {&TTamaForm::CheckBoxRiekiHikiate, "CheckBoxRiekiHikiate", "利益処分引当", {765, 30, 110, 20}},
    {&TTamaForm::CheckBoxRyomen, "CheckBoxRyomen", "片面印刷", {875, 30, 90, 20}},
    // under the row of check boxes, right of 拡大/縮小
    {&TTamaForm::CheckBoxKenZanDisp, "CheckBoxKenZanDisp", "検算非表示", {815, 50, 90, 18}},
    // the lookups on the check boxes' row, right of them (shown only where those end at 値洗時価/決算月末株価)
    {&TTamaForm::LabelCodeYobidasi, "LabelCodeYobidasi", "取引日表示行", {770, 34, 84, 14}},
    {&TTamaForm::EditYobidasiCode, "EditYobidasiCode", "", {858, 30, 50, 22}},
    {&TTamaForm::EditYobidasiConame, "EditYobidasiConame", "", {910, 30, 150, 22}},
    {&TTamaForm::ButtonRebataraDo, "ButtonRebataraDo", "採録実行", {1064, 30, 70, 22}},
    {&TTamaForm::CheckBoxHoyuIkkatu, "CheckBoxHoyuIkkatu", "保有一括", {1138, 31, 80, 20}},
    {&TTamaForm::ButtonJIkko, "ButtonJIkko", "実行", {858, 30, 40, 22}, &TTamaForm::ButtonJIkkoClick},
    {&TTamaForm::DateTimePicker1, "DateTimePicker1", "", {900, 30, 100, 22}},
    {&TTamaForm::CheckBox1, "CheckBox1", "開始行", {1004, 31, 70, 20}},
    {&TTamaForm::SyokenkaisyaMei, "SyokenkaisyaMei", "", {680, 5, 160, 16}},
    {&TTamaForm::LabelURL, "LabelURL", "", {845, 5, 300, 16}},
};

// One control of the table: buttons and check boxes take no focus, the
// period boxes are editable, dates read yyyy/MM/dd.
template <class W>
W* MakeControl(const Control& c, QWidget* body) {
  W* w = nullptr;
  // Decided at compile time, since a combo box or date edit can't be constructed from a caption;
  // the text of such a row is not used.
  if constexpr (std::is_same_v<W, QLabel> || std::is_same_v<W, QPushButton> || std::is_same_v<W, QCheckBox>)
    w = new W(Q(c.text), body);
  else
    w = new W(body);
  w->setObjectName(c.name);
  // A click on a button or check box leaves the keyboard where it was, so the grid keeps getting
  // the function keys.
  if constexpr (std::is_same_v<W, QPushButton> || std::is_same_v<W, QCheckBox>) w->setFocusPolicy(Qt::NoFocus);
  if constexpr (std::is_same_v<W, QComboBox>) w->setEditable(true);
  if constexpr (std::is_same_v<W, QDateEdit>) w->setDisplayFormat("yyyy/MM/dd");
  return w;
}

// A period box (year, month, day) as typed; 0 when it holds no whole number
// (the closing then refuses the period by name).
int PeriodNumber(const std::string& text) {
  // A failed reading is not reported here, hence the empty field name; the caller just receives 0.
  const platform::Result<int64_t> v = ReadNumber(text, "", 0, 99999);
  return v ? static_cast<int>(v.Value()) : 0;
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

TTamaForm::TTamaForm() {
  setObjectName("TamaForm");
  // An accepted close also frees the object. Nothing may keep a plain pointer to the window beyond
  // that; the global is a QPointer for this reason.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Q("玉帳"));
  BuildMenus();
  auto* body = new QWidget(this);
  setCentralWidget(body);
  BuildControls(body);
  BuildGrid(body);
  // The switches and period boxes are connected after BuildControls, which fills the member
  // pointers used as senders.
  ConnectSwitches();
  ConnectPeriodBoxes();
  PeriodRowShow(false);
  PlaceWindow();
  // Set after the controls and the grid exist, so code that reaches the window through this
  // pointer finds it complete.
  TamaForm = this;
  WindowReady();
}

// The menu bar: the window's own commands, the navigator's and the tail items.
void TTamaForm::BuildMenus() {
  std::map<std::string, QMenu*> menus;
  // Returns the menu with this caption, making it at the first request. An empty caption gives
  // null, which the caller takes as the bar itself.
  auto menuOf = [&](const std::string& caption) -> QMenu* {
    if (caption.empty()) return nullptr;
    auto it = menus.find(caption);
    if (it != menus.end()) return it->second;
    QMenu* m = menuBar()->addMenu(Q(caption));
    return menus[caption] = m;
  };
  for (const Command& c : kCommands) {
    QAction* a = menuBar()->addAction(Q(c.caption));
    a->setObjectName(c.name);
    const Handler h = c.handler;
    connect(a, &QAction::triggered, this, [this, h] { platform::RunCommand([&] { (this->*h)(); }); });
  }
  menuOf("F11印刷");
  for (const Deferred& d : kDeferred) {
    QMenu* m = menuOf(d.menu);
    QAction* a = m ? m->addAction(Q(d.caption)) : menuBar()->addAction(Q(d.caption));
    a->setObjectName(d.name);
    const nav::Key<void()> key = d.key;
    connect(a, &QAction::triggered, this, [this, key] { nav::Open(key, [this](const std::string& s) { Tell(s); }); });
    // Hidden, but still reachable by Shift+F11 and Ctrl+F11: Run searches the table by name and
    // doesn't look at the menu action.
    if (std::string(d.name) == "TamaPrintLastPage" || std::string(d.name) == "MenuNearaiPrint") a->setVisible(false);
    if (d.hint) {
      a->setToolTip(Q(d.hint));
      a->setStatusTip(Q(d.hint));
      // Qt menus do not show the tool tips of their items unless this is switched on for the menu.
      if (m) m->setToolTipsVisible(true);
    }
    // Two more items follow 税務申告 in the same menu; they call methods of this window and so have no
    // navigator key. The place is found by the caption, so a changed caption in kDeferred would
    // drop both items.
    if (std::string(d.caption) == "税務申告") {
      QAction* k = menuOf("管理")->addAction(Q("口座管理"));
      k->setObjectName("KouzaKanri");
      k->setToolTip(Q("定数設定画面口座管理を直接呼出し"));
      connect(k, &QAction::triggered, this, &TTamaForm::KouzaKanriClick);
      QAction* chq = menuOf("管理")->addAction(Q("売買報告読込済CHQ"));
      chq->setObjectName("HokokuChq");
      // Qt flips the check mark at the press by itself; HokokuChqClick flips the flag in
      // TamaState.
      chq->setCheckable(true);
      connect(chq, &QAction::triggered, this, &TTamaForm::HokokuChqClick);
    }
  }
  for (const Command& c : kTail) {
    QAction* a = menuBar()->addAction(Q(c.caption));
    a->setObjectName(c.name);
    // The tail items run without platform::RunCommand, unlike those of kCommands. Run keeps the
    // same difference for the keys.
    connect(a, &QAction::triggered, this, c.handler);
  }
}

// The controls of the window from kControls, then what sets some apart.
void TTamaForm::BuildControls(QWidget* body) {
  for (const Control& c : kControls) {
    std::visit(
        [&](auto member) {
          // The widget type is read off the member pointer: for a QLabel* member this becomes
          // MakeControl<QLabel>.
          auto* w = MakeControl<std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>>(c, body);
          if (c.command) {
            // The test must be made at compile time, because this body is also compiled for
            // widgets that have no clicked signal.
            if constexpr (std::is_same_v<decltype(w), QPushButton*>) {
              const Handler h = c.command;
              connect(w, &QPushButton::clicked, this, [this, h] { platform::RunCommand([&] { (this->*h)(); }); });
            }
          }
          w->setGeometry(c.bounds);
          this->*member = w;
        },
        c.member);
  }
  LabelTamaTitle->setFont(platform::MakeQFont("HG正楷書体-PRO", -20, true));
  ButtonSayaHizukeJun->hide();
  KozaEdit->setReadOnly(true);
  // The box is read-only, so a press on it is the way to rename the account; eventFilter sends the
  // mouse release to KozaEditMouseUp.
  KozaEdit->installEventFilter(this);
  CheckBoxNearaiJika->setToolTip(Q("保有株式時価総額を表示します。"));
  CheckBoxRyomen->hide();
  EditYobidasiCode->installEventFilter(this);
  // Connected here and not through the table, since its work is a navigator command and not a
  // method of the window.
  connect(ButtonRebataraDo, &QPushButton::clicked, this,
          [this] { nav::Open(nav::TamaSimSeisekiWrite, [this](const std::string& s) { Tell(s); }); });
  // Matches the caption 開始行 given in the table; the caption is otherwise changed only by a user's
  // click.
  CheckBox1->setChecked(true);
}

// The book's grid: the text-grid model drawn, its presses taken.
void TTamaForm::BuildGrid(QWidget* body) {
  TamaGridView = new platform::TextGridView(body);
  TamaGridView->setObjectName("TamaGrid");
  // The view draws the shared TamaGrid and holds a pointer to it. A change in the model appears
  // after Refresh.
  TamaGridView->SetGrid(&TamaGrid);
  TamaGridView->SetDefaultRowHeight(18);
  TamaGridView->SetCellFont("ＭＳ ゴシック", -12);
  TamaGridView->RowSelect = true;
  // Lets eventFilter see key presses before the grid uses them for its own movement.
  TamaGridView->installEventFilter(this);
  for (int c : {0, 6, 7, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28})
    TamaGridView->SetColAlign(c, platform::GridAlign::Right);
  Place(TamaGridView, 5, 70, 900, 500);
  // A header press reports a column alone; it is passed on as row 0, which TamaGridMouseDown
  // treats as the header.
  connect(TamaGridView, &platform::TextGridView::HeaderClicked, this,
          [this](int col) { TamaGridMouseDown(col, 0); });
  connect(TamaGridView, &platform::TextGridView::CellClicked, this,
          [this](int col, int row) { TamaGridMouseDown(col, row); });
}

// The display switches: each sets its flag and builds the view again.
void TTamaForm::ConnectSwitches() {
  // The clicked signal comes from the user and not from setChecked, so Show can set the boxes
  // without starting a rebuild.
  connect(CheckBoxKurikosiiHyoji, &QCheckBox::clicked, this, [this](bool on) {
    // Bit 1 of the flags is this switch, and the other bits must stay: flags 2 become 3 when
    // switched on, and 3 become 2 when switched off.
    TamaViewFlags = static_cast<uint8_t>(on ? TamaViewFlags | 1 : TamaViewFlags & ~1);
    platform::DialogAsker ask;
    // With the current-price switch on, the quote mode is set directly. Otherwise QuoteModeCheck
    // runs with a dialog to ask through, and its result is not used here.
    if (V.NearaiJikaChecked) CurrentQuoteMode = 1;
    else QuoteModeCheck(ask);
    Rebuild();
  });
  connect(CheckBoxZenGetuShow, &QCheckBox::clicked, this, [this](bool on) {
    TamaViewFlags = static_cast<uint8_t>(on ? TamaViewFlags | 2 : TamaViewFlags & ~2);
    Rebuild();
  });
  connect(CheckBoxNearaiJika, &QCheckBox::clicked, this, [this](bool on) {
    platform::DialogAsker ask;
    // The switch stays on only if QuoteModeCheck agrees. After a refusal the flag is 0, and the
    // Show below takes the check mark off again.
    V.NearaiJikaChecked = on && QuoteModeCheck(ask) ? 1 : 0;
    if (!V.NearaiJikaChecked) CurrentQuoteMode = 0;
    Show();
  });
  connect(CheckBoxMikesaikabukaDate, &QCheckBox::clicked, this, [this](bool on) {
    TamaShiteibiKessan = on ? 1 : 0;
    // Back from a chosen day to the month's end, the day box gets the last trading day of the
    // month, but no later than today. With May 2024 chosen while today is 20 May 2024, the day
    // becomes 20.
    if (!on) {
      const int y = PeriodNumber(V.YearText), m = PeriodNumber(V.MonthText);
      // A day number of 0 is taken as no valid date, for example when the year or month box holds
      // no number; the day box then stays as it is.
      if (const int32_t first = EncodeDay(y, m, 1); first != 0) {
        int32_t end = MonthLastTradingDay(first);
        if (end > platform::Today()) end = platform::Today();
        TamaDayBoxFill(y, m, DayOf(end));
      }
    }
    Rebuild();
  });
  connect(CheckBoxRiekiHikiate, &QCheckBox::clicked, this, [this](bool on) {
    V.RiekiHikiateChecked = on ? 1 : 0;
    Rebuild();
  });
  connect(CheckBoxKenZanDisp, &QCheckBox::clicked, this, [this](bool on) {
    V.SayaKenzanShow = on ? 1 : 0;
    Rebuild();
  });
  connect(CheckBoxRyomen, &QCheckBox::clicked, this,
          [this](bool on) { CheckBoxRyomen->setText(Q(on ? "両面印刷" : "片面印刷")); });
  connect(CheckBox1, &QCheckBox::clicked, this,
          [this](bool on) { CheckBox1->setText(Q(on ? "開始行" : "末尾行")); });
}

// The period boxes: a closing is built again for the period chosen.
void TTamaForm::ConnectPeriodBoxes() {
  // Joins one box to its text in the view state. The pointer is kept in the connection, which
  // works because the texts live in the global state and not in this function.
  auto period = [this](QComboBox* box, std::string* text, bool monthBox) {
    connect(box, &QComboBox::textActivated, this, [this, text, monthBox](const QString& s) {
      *text = s.toStdString();
      // Another month needs another list of days. In the mode of a chosen day the present day is
      // handed on, say 20; otherwise 0 is passed and TamaDayBoxFill is given no particular day.
      if (monthBox) {
        const int y = PeriodNumber(V.YearText), m = PeriodNumber(V.MonthText);
        int day = 0;
        if (TamaShiteibiKessan == 1) day = PeriodNumber(V.DayText);
        TamaDayBoxFill(y, m, day);
      }
      // Both numbers are read from the texts again whichever box was used, so the closing's period
      // can't lag behind what the boxes show.
      TamaKessanYear = PeriodNumber(V.YearText);
      TamaKessanMonth = PeriodNumber(V.MonthText);
      // Bits 4 and 8 of the mode mark a closing. Outside a closing the grid is not computed anew
      // and the controls alone are refreshed.
      if (TamaDispMode & 0xC) Rebuild();
      else Show();
    });
  };
  period(TamaYearEdit, &V.YearText, false);
  period(TamaKimatuMonthEdit, &V.MonthText, true);
  period(TamaKimatuDayEdit, &V.DayText, false);
}

// The window's bounds: kept under its key; without them it fits its grid.
void TTamaForm::PlaceWindow() {
  // This size stays in force when no usable bounds are stored: size() below reads it back.
  resize(960, 640);
  int32_t h = 640, w = 960, left = 0, top = 0;
  const platform::Result<bool> stored = FormPositionLoad(kBoundsKey, h, w, left, top);
  // Stored bounds count only if they are taller than 100 and wider than 200; a stored height of
  // 80, for example, leads to the default place.
  if (stored && stored.Value() && h > 100 && w > 200) {
    platform::PlaceKept(this, QRect(left, top, w, h));
    // From now on Show respects the window's size instead of fitting the window to its grid.
    boundsStored_ = true;
  } else {
    // near the area's corner, not where the window manager finds room; by
    // its frame's corner, as a kept place is put back
    const QRect area = platform::WorkArea();
    platform::PlaceKept(this, QRect(area.topLeft() + QPoint(10, 10), size()));
  }
}

TTamaForm::~TTamaForm() {
  // The comparison matters because deletion is deferred: a new book window may already be open
  // when the old one is destroyed, and its pointer must not be cleared.
  if (TamaForm == this) TamaForm = nullptr;
}

// ---- drawing ------------------------------------------------------------------------------

void TTamaForm::PeriodRowShow(bool shown) {
  // A closing shows the start of its period as well. Those boxes take the space from 180 to 260,
  // so the end month and day move right to 295 and 352; without them they return to 150 and 210,
  // next to the year.
  for (QWidget* w : std::initializer_list<QWidget*>{LabelKishu, TamaKishuMonthEdit, TamaKishuDayEdit, LabelKimatu})
    w->setVisible(shown);
  if (shown) {
    Place(TamaKimatuMonthEdit, 295, 5, 40, 22);
    Place(TamaKimatuDayEdit, 352, 5, 45, 22);
  } else {
    Place(TamaKimatuMonthEdit, 150, 5, 45, 22);
    Place(TamaKimatuDayEdit, 210, 5, 45, 22);
  }
}

// Copies the shared state into the controls and sizes the grid; it computes no book data. It can
// be called at any time after the state has changed, and it sets the visibility of controls by
// mode and order.
void TTamaForm::Show() {
  auto fill = [](QComboBox* box, const std::vector<std::string>& items, const std::string& text) {
    // Clearing and filling the box would otherwise send its change signals while the state is only
    // half shown.
    const QSignalBlocker block(box);
    box->clear();
    for (const std::string& s : items) box->addItem(Q(s));
    box->setMaxVisibleItems(std::max<int>(1, static_cast<int>(items.size())));
    // Set after the items, because adding the first item to an editable box puts that item's text
    // into the edit field.
    box->setEditText(Q(text));
  };
  fill(TamaYearEdit, V.YearItems, V.YearText);
  fill(TamaKimatuMonthEdit, V.MonthItems, V.MonthText);
  fill(TamaKimatuDayEdit, V.DayItems, V.DayText);
  fill(TamaKishuMonthEdit, {}, V.KishuMonthText);
  fill(TamaKishuDayEdit, {}, V.KishuDayText);
  // The mode is a set of bits: 2 is stock order, 4 or 8 a closing. A mode of 2 is the plain book
  // in stock order, while 6 is a closing in stock order.
  const bool closing = (TamaDispMode & 0xC) != 0;
  const bool stockOrder = (TamaDispMode & 2) != 0;
  PeriodRowShow(closing);
  LabelGatuji->setText(Q(V.LabelGatuji));
  LabelTamaDir->setText(Q(V.LabelTamaDir));
  KozaEdit->setText(Q(V.KozaEditText));
  ButtonMeigaraSortSeiGyaku->setText(Q(TamaMeigaraSeiJun ? "銘柄正順" : "銘柄逆順"));
  ButtonDateSortSeiGyaku->setText(Q(TamaHizukeSeiJun ? "日付正順" : "日付逆順"));
  ButtonAitaiDataShow->setText(Q(TamaAitaiShosai ? "相対詳細" : "相対表示"));
  if (QAction* f8 = findChild<QAction*>("MeigaraJun")) f8->setText(Q(TamaCmdState.F8Caption));
  {
    const QSignalBlocker a(CheckBoxKurikosiiHyoji), b(CheckBoxZenGetuShow), c(CheckBoxNearaiJika),
        d(CheckBoxMikesaikabukaDate), e(CheckBoxRiekiHikiate);
    CheckBoxKurikosiiHyoji->setChecked(TamaViewFlags & 1);
    CheckBoxKurikosiiHyoji->setText(Q((TamaViewFlags & 1) ? "繰越表示" : "繰越非表示"));
    CheckBoxZenGetuShow->setVisible(closing);
    CheckBoxZenGetuShow->setChecked(closing && (TamaViewFlags & 2));
    CheckBoxZenGetuShow->setText(Q(closing && (TamaViewFlags & 2) ? "期間前表示" : "期間前非表示"));
    CheckBoxNearaiJika->setChecked(V.NearaiJikaChecked);
    CheckBoxNearaiJika->setText(Q(V.NearaiJikaChecked ? "値洗時価" : "終値値洗"));
    // Shown when bit 1 is set, or when bit 8 is set during a closing. Flags 1 show it in both
    // views, flags 8 only in a closing, and flags 2 alone never.
    CheckBoxMikesaikabukaDate->setVisible((TamaViewFlags & 9) != 0 && (closing || (TamaViewFlags & 1)));
    CheckBoxMikesaikabukaDate->setChecked(TamaShiteibiKessan == 1);
    CheckBoxMikesaikabukaDate->setText(Q(TamaShiteibiKessan == 1 ? "指定日決算" : "決算月末株価"));
    CheckBoxRiekiHikiate->setVisible(closing);
    CheckBoxRiekiHikiate->setChecked(V.RiekiHikiateChecked);
    const QSignalBlocker k(CheckBoxKenZanDisp);
    CheckBoxKenZanDisp->setChecked(V.SayaKenzanShow == 1);
    CheckBoxKenZanDisp->setText(Q(V.SayaKenzanShow == 1 ? "検算表示" : "検算非表示"));
    CheckBoxKenZanDisp->setVisible(SayaTamaMode == 1);
  }
  // the pair book: its own title, the renumbering in place of the directions
  {
    const bool pair = SayaTamaMode == 1;
    LabelTamaTitle->setText(Q(pair ? "鞘玉帳" : "玉 帳"));
    ButtonSayaTama->setText(Q(pair ? "玉 帳" : "鞘玉帳"));
    ButtonSayaHizukeJun->setVisible(pair);
    ButtonMeigaraSortSeiGyaku->setVisible(!pair);
    ButtonDateSortSeiGyaku->setVisible(!pair);
    // In the pair book one button, at 65, replaces the two direction buttons at 65 and 125, so
    // this one moves left to close the gap.
    Place(ButtonAitaiDataShow, pair ? 125 : 185, 30, 60, 22);
    if (pair) {
      // the pair book's closings show the lines before the period on request
      CheckBoxZenGetuShow->setVisible(closing);
      // Has to come after the general rule above, which may just have made the box visible.
      CheckBoxMikesaikabukaDate->hide();
    }
  }
  // the lookups by order
  LabelCodeYobidasi->setVisible(!closing);
  LabelCodeYobidasi->setText(Q(stockOrder ? "銘柄表示行" : "取引日表示行"));
  EditYobidasiCode->setVisible(!closing && stockOrder);
  EditYobidasiConame->setVisible(!closing && stockOrder);
  // Ticks 保有一括 when the stock-order lookups are about to appear. While they stay visible the
  // user's own choice is kept, so this test must run before the button's visibility is set on the
  // next line.
  if (!closing && stockOrder && ButtonRebataraDo->isHidden()) CheckBoxHoyuIkkatu->setChecked(true);
  ButtonRebataraDo->setVisible(!closing && stockOrder);
  CheckBoxHoyuIkkatu->setVisible(!closing && stockOrder);
  ButtonJIkko->setVisible(!closing && !stockOrder);
  DateTimePicker1->setVisible(!closing && !stockOrder);
  CheckBox1->setVisible(!closing);
  // Dates are day numbers counted from 30 December 1899, which is day 0; day 45292 is 1 January
  // 2024. ButtonJIkkoClick converts back in the same way.
  if (!closing && !stockOrder) DateTimePicker1->setDate(QDate(1899, 12, 30).addDays(WorkDate));

  TamaGridView->Refresh();
  if (TamaGridReady) {
    const int rowH = TamaGridView->DefaultRowHeight();
    // Height for the rows and one more, plus 4 pixels. With rows of 18 pixels, 30 book rows give
    // 31 * 18 + 4 = 562, and an empty book gives the least height of 12 * 18 + 4 = 220.
    const int gridH = std::max(kLeastRows, V.TamaGridHeightRows + 1) * rowH + 4;
    const int gridW = std::max({200, V.TamaGridWidth, TamaGridView->GridWidth() + 40});
    if (boundsStored_) {
      // A kept window is only ever made taller here: with rows of 18 pixels it gets at least 220 +
      // 90 = 310. The 90 pixels cover the controls above the grid and the margin.
      if (height() < kLeastRows * rowH + 4 + 90) resize(width(), kLeastRows * rowH + 4 + 90);
      TamaGridView->setGeometry(5, 70, std::max(200, width() - 10), std::max(4 * rowH, height() - 90));
    } else {
      TamaGridView->setGeometry(5, 70, gridW, gridH);
      // Without stored bounds the window follows the grid. The least width of 1225 leaves room for
      // the row of lookups, whose last box ends at 1138 + 80 = 1218.
      resize(std::max(gridW + 10, 1225), gridH + 80 + menuBar()->sizeHint().height());
    }
    // A row kept for the end of the view wins over the kept top row. The top row is at least 1,
    // since row 0 is the header.
    if (V.TamaEndKeepRow > 0) TamaGridView->ShowEnd(V.TamaEndKeepRow);
    else TamaGridView->SetTopRow(std::max(1, V.TamaTopRow));
  }
}

void TTamaForm::Tell(const std::string& text) { platform::ShowMessage(text, "玉帳"); }

// The way to redraw after a change of mode, order or book. Messages gathered during the
// computation are shown and then cleared, so a later rebuild does not repeat them, and the status
// is reported last, when the new grid is already drawn.
void TTamaForm::Rebuild() {
  platform::Status st = TamaGridDispCore();
  for (const auto& m : V.Messages) platform::ShowWarning(m.Text, m.Caption);
  V.Messages.clear();
  Show();
  TamaReport(st, "玉帳");
}

void TTamaForm::Scroll(int32_t row) {
  const TamaScrollPos p = TamaGridScrollPos(row, TamaGridView->VisibleRowCount());
  TamaGridView->SetTopRow(p.top);
  // The current row moves only if it lies within the book, below the header. A negative column,
  // meaning that none is current yet, is replaced by column 0.
  if (p.current >= 1 && p.current < TamaGrid.RowCount()) TamaGridView->SetCurrent(std::max(0, TamaGridView->Col()), p.current);
}

// True means that the name was found, not that the command succeeded. A handler that gives up
// early has still used up its key.
bool TTamaForm::Run(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.name) {
      platform::RunCommand([&] { (this->*c.handler)(); });
      return true;
    }
  for (const Deferred& d : kDeferred)
    if (name == d.name) {
      nav::Open(d.key, [this](const std::string& s) { Tell(s); });
      return true;
    }
  for (const Command& c : kTail)
    if (name == c.name) {
      (this->*c.handler)();
      return true;
    }
  return false;
}

bool TTamaForm::FormKeyDown(int vk, uint8_t shift) {
  // Other state bits are dropped, and the rest must then match exactly: Ctrl+F11 finds
  // MenuNearaiPrint, while Ctrl+Shift+F11 finds nothing.
  shift &= platform::ssShift | platform::ssCtrl | platform::ssAlt;
  for (const KeyBind& k : kKeys)
    if (k.vk == vk && k.shift == shift) return Run(k.name);
  return false;
}

void TTamaForm::keyPressEvent(QKeyEvent* e) {
  if (FormKeyDown(platform::QtKeyToVk(*e), platform::ShiftStateOf(e->modifiers()))) return;
  QMainWindow::keyPressEvent(e);
}

// Keys typed in the grid are tried as commands of the window first, and those not bound go on to
// the grid. A mouse release on the code box or the account box opens its question instead of
// reaching the box.
bool TTamaForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == TamaGridView && platform::KeyForWindow(watched, event)) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(platform::QtKeyToVk(*k), platform::ShiftStateOf(k->modifiers()))) return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == EditYobidasiCode) {
      EditYobidasiCodeMouseUp();
      return true;
    }
    if (watched == KozaEdit) {
      KozaEditMouseUp();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TTamaForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  // the grid stays inside the window; what does not fit scrolls
  if (!TamaGridView) return;
  // The grid is only ever shrunk here. In a window 400 high a grid of 500 is cut to 310; a later
  // larger window does not stretch it until Show sets its geometry again.
  const int room = std::max(4 * TamaGridView->DefaultRowHeight(), height() - 90);
  if (TamaGridView->height() > room) TamaGridView->resize(TamaGridView->width(), room);
}

// ---- leaving --------------------------------------------------------------------------------

void TTamaForm::closeEvent(QCloseEvent* e) {
  // TamaChoClose sets leaving_ once it goes ahead. If it is still false after the call, the user
  // chose to keep the typed entry and the close event is refused.
  if (!leaving_) {
    TamaChoClose();
    if (!leaving_) {
      e->ignore();  // the entry's typing kept, with both windows
      return;
    }
  }
  e->accept();
}

// Returns true when the book may close: no entry window is open, it holds nothing, the whole
// program is ending, or the user accepts the loss. It changes nothing itself, so on a refusal
// everything stays as it was.
bool TTamaForm::KityoTypingLetGo() {
  if (!FormExists(KityoForm) || !KityoForm->Holds()) return true;
  // the program's end, agreed to, named the typing already: one question for one end
  if (nav::Ask(nav::ProgramEnding).value_or(false)) return true;
  const std::string names = platform::WindowNamesText({KityoForm->windowTitle().toStdString()});
  if (platform::AskYesNo(names + "の入力は保存されていません。\r閉じると、保存されていない入力は失われます。\r\r" +
                             "「玉帳」を閉じますか？",
                         "玉帳"))
    return true;
  platform::ShowActive(this);  // いいえ: the book as it was, with the keyboard
  return false;
}

// Leaves the book in a fixed order: question, saving, the dependent windows, this window, and last
// the way back to the opener. The question comes first because nothing after it can be taken back.
void TTamaForm::TamaChoClose() {
  if (leaving_) return;
  if (!KityoTypingLetGo()) return;
  // Set before anything else is closed, so a second call that arrives on the way, also through
  // closeEvent, returns at once.
  leaving_ = true;
  platform::ReportStatus(FormPlaceSave(kBoundsKey, this), "玉帳");
  RunFlag = 0;
  // A pending change of the fixed balances is carried out now, before the settings are written
  // below.
  if (TamaKoteiPending) {
    TamaKoteiAllSet();
    TamaKoteiPending = 0;
  }
  SayaTeisu.RecordNo = TamaShownAccount();  // the account the window shows, not the account in hand
  platform::ReportStatus(SayaTeisuSave(), "玉帳");
  if (!TeisuFilePath.empty()) platform::ReportStatus(TeisuSave(TeisuFilePath), "玉帳");
  if (FormExists(TamaAssistForm)) TamaAssistForm->Release();
  // the entry window goes with the book, as its own Esc leaves it (the
  // entry not stored is dropped)
  if (FormExists(KityoForm)) KityoForm->Esc1Click();
  hide();
  // Deferred, because this method usually runs inside an action or key event of the very window;
  // deleting it at once would pull the object away from under its callers.
  deleteLater();
  TamaForm = nullptr;
  WindowGone();  // leaving: the commands no longer reach it
  OpenerGone(OpenerTag::TamaCho);  // a chart opened from the book does not bring it back
  const OpenerTag to = TamaCallerName;
  switch (to) {
    case OpenerTag::Chart:
      // A chart opened from a row of the book has moved this index, so the caller's stock is put
      // back before its chart returns.
      CurMeigaraIndex = ReturnMeigaraIndex;
      nav::ReturnTo(to);
      ChartDrawDone = 1;
      return;
    case OpenerTag::SayaChart:
    case OpenerTag::OrderForm:
      nav::ReturnTo(to);
      return;
    default:
      break;
  }
  // a chart still open stays in front; otherwise the title screen of the opener's mode
  if (nav::Ask(nav::ChartWindowExists).value_or(false)) {
    nav::Call(nav::ChartRefresh);
    return;
  }
  // If the pair title can't be shown the call gives false, and the ordinary title screen is opened
  // instead.
  if (to == OpenerTag::SayaTitle && nav::Call(nav::SayaTitleDisp)) return;
  nav::ReturnTo(OpenerTag::Title);
}

void TTamaForm::TamaChoBack() {
  platform::Status st;
  // True means there is no earlier view to return to, so stepping back leaves the book. The close
  // can still be refused by the user, and the window then stays.
  if (TamaChoBackCore(st)) {
    TamaChoClose();
    return;
  }
  for (const auto& m : V.Messages) platform::ShowWarning(m.Text, m.Caption);
  V.Messages.clear();
  Show();
  // The line in focus is searched by its key after the redraw, as its row number may differ in the
  // view just restored.
  if (TamaFocusKey != 0) Scroll(TamaPstnFind(TamaFocusKey));
  TamaReport(st, "玉帳");
}

// ---- commands -------------------------------------------------------------------------------

void TTamaForm::KozaSiteiClick() {
  // The entry window's content belongs to the present account, so it must be settled before
  // another account's book is loaded. If that fails, the account does not change.
  if (!KityoBookChangeReady("玉帳")) return;
  platform::ReportStatus(TamaKozaStep(true), "玉帳");
  Rebuild();
  KityoBookChanged();
}

void TTamaForm::KozaSiteiReverseClick() {
  if (!KityoBookChangeReady("玉帳")) return;
  platform::ReportStatus(TamaKozaStep(false), "玉帳");
  Rebuild();
  KityoBookChanged();
}

void TTamaForm::TouGetuHyojiClick() {
  TamaMonthlySet();
  Rebuild();
}

void TTamaForm::YearKessanClick() {
  TamaYearlySet();
  Rebuild();
}

void TTamaForm::MeigaraJunClick() {
  TamaOrderSwitch();
  Rebuild();
}

void TTamaForm::ButtonMeigaraSortSeiGyakuClick() {
  // False means the direction was not changed, and the grid is left alone.
  if (!TamaMeigaraDirToggle()) return;
  Rebuild();
  // The sort gives the lines new row numbers, so the focused line is found again by its key and
  // brought into view.
  if (TamaFocusKey) Scroll(TamaPstnFind(TamaFocusKey));
}

void TTamaForm::ButtonDateSortSeiGyakuClick() {
  if (!TamaHizukeDirToggle()) return;
  Rebuild();
  if (TamaFocusKey) Scroll(TamaPstnFind(TamaFocusKey));
}

void TTamaForm::ButtonAitaiDataShowClick() {
  // Remembered before the rebuild, which sets a top row of its own; Scroll then returns to about
  // the same place.
  TamaGridRowKeep = TamaGridView->TopRow() + 2;
  TamaAitaiShosai = TamaAitaiShosai ? 0 : 1;
  Rebuild();
  Scroll(TamaGridRowKeep);
}

void TTamaForm::ButtonSayaTamaClick() {
  TamaSayaTamaSwitch();
  Rebuild();
  if (FormExists(KityoForm)) KityoForm->ShowAgain();  // the entry it shows, with what was typed
}

void TTamaForm::ButtonSayaHizukeJunClick() {
  TamaSayaNoRenumber(true);
  Rebuild();
}

void TTamaForm::ButtonTamaCyoTakudaiSyuKusyoClick() {
  std::string caption;
  const int32_t w = TamaZoomWidth(ButtonTamaCyoTakudaiSyuKusyo->x(), width(), caption);
  ButtonTamaCyoTakudaiSyuKusyo->setText(Q(caption));
  resize(w, height());
}

// The hiding lasts until the next Show, which sets the visibility of all these controls again by
// mode and order.
void TTamaForm::LookupsHide() {
  for (QWidget* w : std::initializer_list<QWidget*>{LabelCodeYobidasi, EditYobidasiCode, EditYobidasiConame, ButtonJIkko,
                                                    DateTimePicker1, CheckBox1})
    w->hide();
}

// Keeps the button here and its twin in the assistant dialog at the same text. The dialog is not
// created for this.
void TTamaForm::RebataraDoneShow(const QString& text) {
  if (ButtonRebataraDo) ButtonRebataraDo->setText(text);
  if (FormExists(TamaAssistForm) && TamaAssistForm->ButtonRebataraDo) TamaAssistForm->ButtonRebataraDo->setText(text);
}

void TTamaForm::DataCrctnClick() {
  const int row = TamaGridClickRow;
  // The row comes from the last grid press, so it may be the header, or a row beyond the end after
  // the book has become shorter. A row without a code is no entry to correct.
  if (row < 1 || row >= TamaGrid.RowCount() || TamaGrid.Cell(tamacol::Code, row).empty()) return;
  // Asked before anything is prepared, so an entry window that can't open leaves the state
  // unchanged.
  if (!nav::Ready(nav::KityoDisp, [this](const std::string& s) { Tell(s); })) return;
  TamaGridView->SetTopRow(row);
  TamaGridRowKeep = row;
  platform::Status refused;
  if (!TamaEntryPrepare(row, refused)) {
    TamaReport(refused, "玉帳");
    return;
  }
  nav::Call(nav::KityoDisp);
}

void TTamaForm::AddLineClick() {
  if (!nav::Ready(nav::KityoDisp, [this](const std::string& s) { Tell(s); })) return;
  // The entry window opens only after the new entry has been prepared; a failure is reported and
  // ends the command.
  if (!platform::ReportStatus(TamaNewEntryPrepare(), "玉帳")) return;
  nav::Call(nav::KityoDisp);
}

void TTamaForm::KouzaKanriClick() {
  if (!nav::Ready(nav::TeisuSetForm, [this](const std::string& s) { Tell(s); })) return;
  TeisuOpener = OpenerTag::TamaCho;
  nav::Call(nav::TeisuSetTamaChoOpener);  // the account page
  nav::Call(nav::TeisuSetForm);
}

void TTamaForm::MenuSyokenCoClick() {
  int& n = TamaCmdState.CurSyokenNo;
  // Steps to the next broker with a name, from 8 back to 1, in at most eight steps. With names in
  // slots 1 and 3 only, a press at 1 goes to 3 and the next one to 1. If all names are empty the
  // loop still ends.
  for (int i = 0; i < kCurSyokenMax; ++i) {
    n = (n >= 1 && n < kCurSyokenMax) ? n + 1 : 1;
    const std::string name = TeisuRec.SyokenName[n - 1].Get();
    SyokenkaisyaMei->setText(Q(name));
    LabelURL->setText(Q("(ＵＲＬ：" + TeisuRec.SyokenUrl[n - 1].Get() + ")"));
    if (!name.empty()) break;
  }
}

void TTamaForm::MenuURLClick() {
  int& n = TamaCmdState.CurSyokenNo;
  // Before a broker has been chosen, or with a number out of range, the first slot's address is
  // used.
  if (n < 2 || n > kCurSyokenMax) n = 1;
  // only web addresses are opened (the shell refuses anything else)
  platform::OpenWebPage(Trim(TeisuRec.SyokenUrl[n - 1].Get()));
}

void TTamaForm::HelpClick() {
  platform::DialogAsker ask;
  (void)HelpPageOpen(ask, "tamacho.html");
}

void TTamaForm::HokokuChqClick() { TamaState.TamaHokokuMarkShow = TamaState.TamaHokokuMarkShow ? 0 : 1; }

void TTamaForm::EditYobidasiCodeMouseUp() {
  std::string answer =
      platform::Dialogs().InputBox("銘柄ＬＩＮＥ呼び出し", "銘柄Ｃｏｄｅを記入", EditYobidasiCode->text().toStdString());
  answer = Trim(answer);
  // A cancelled and a blank input both end here without changing anything.
  if (answer.empty()) return;
  const platform::Result<int64_t> typed = ReadNumber(answer, "銘柄Ｃｏｄｅ", 0, 9999);
  if (!typed) {
    platform::ShowWarning(typed.status().Text(), "銘柄ＬＩＮＥ呼び出し");
    return;
  }
  const int32_t code = static_cast<int32_t>(typed.Value());
  EditYobidasiCode->setText(Q(std::to_string(code)));
  CurMeigaraCode = code;
  // Only codes from 1001 to 9998 that are in the stock list are looked up; 9999 is the index
  // returned for one not found. The code has already become the current one by then, even if the
  // lookup stops here.
  if (code <= 1000 || code > 9998 || MeigaraIndexFind(code) == 9999) return;
  std::string name;
  const int32_t row = TamaCodeLookup(code, CheckBox1->isChecked(), name);
  // Row 0 is the header, so it can serve as the answer for no trade in this stock.
  if (row == 0) {
    EditYobidasiConame->setText(Q("売買データーは有りません。"));
    return;
  }
  EditYobidasiConame->setText(Q(name));
  TamaGridView->SetTopRow(row);
}

void TTamaForm::ButtonJIkkoClick() {
  const int32_t d = static_cast<int32_t>(QDate(1899, 12, 30).daysTo(DateTimePicker1->date()));
  const int32_t line = TamaDateLookup(d, CheckBox1->isChecked());
  if (line == 0) {
    EditYobidasiConame->setText(Q("売買データーは有りません。"));
    return;
  }
  TamaGridView->SetTopRow(line);
}

void TTamaForm::KozaEditMouseUp() {
  // the account of the book shown is renamed, not the account in hand
  const std::optional<std::string> asked =
      nav::Ask(nav::KouzaNameAsk, static_cast<uint8_t>(TamaShownAccount()), KozaEdit->text().toStdString());
  // No value means that the naming command is not available, which differs from a name that is
  // returned unchanged or empty.
  if (!asked) {
    Tell(nav::NotAvailableText);
    return;
  }
  const std::string name = *asked;
  KozaEdit->setText(Q(name));
  // The state must follow the box, or the next Show would bring back the old name. The book label
  // is computed anew for the same reason.
  V.KozaEditText = name;
  V.LabelTamaDir = TamaBookLabel();
  LabelTamaDir->setText(Q(V.LabelTamaDir));
}

// ---- grid presses ---------------------------------------------------------------------------

void TTamaForm::TamaGridMouseDown(int col, int row) {
  // Stored before the tests, since DataCrctnClick works on the last pressed row and checks it for
  // itself.
  TamaGridClickRow = row;
  if (col < 0 || row < 0) return;
  auto tell = [this](const std::string& s) { Tell(s); };
  if (row == 0) {
    // In the date column the report gets the press first; if it takes it, the ordinary header
    // command does not run.
    if (col == tamacol::Date && TamaReportDateHeaderClick()) return Show();
    platform::Status st;
    if (TamaHeaderCommand(col, st)) Show();
    TamaReport(st, "玉帳");
    return;
  }
  // column 0 picks the range of the assistant's range delete or line print
  if (col == tamacol::Line && FormExists(TamaAssistForm) && TamaAssistForm->GridPick(row)) {
    TamaGridView->Refresh();
    return;
  }
  platform::Status refused;
  // TamaRowCommand does the book's part and says which window must act; the cases below only
  // redraw or open something.
  switch (TamaRowCommand(col, row, refused)) {
    case TamaRowAction::None:
      TamaReport(refused, "玉帳");  // the entry window could not store what it holds
      return;
    case TamaRowAction::Redraw:
      Show();
      return;
    case TamaRowAction::Chart: {
      if (!nav::Ready(nav::HiashiSelect, tell)) return;
      nav::Ask(nav::SyoyuListMake);
      // The list is searched after SyoyuListMake has run. A code that is not found, index 9999,
      // opens no chart and must not be used as an index.
      CurMeigaraIndex = MeigaraIndexFind(CurMeigaraCode);
      if (CurMeigaraIndex == 9999) return;
      CurMeigaraSlot = MeigaraList[CurMeigaraIndex].Slot;
      // These settings must be in place before HiashiSelect is called below. This one names the
      // book as the window to return to.
      ChartReturnTo = OpenerTag::TamaCho;
      ChartClearOnDraw = 1;
      RenkouTimeMode = 1;
      nav::Call(nav::HiashiSelect);
      return;
    }
    case TamaRowAction::Entry:
      nav::Open(nav::KityoDisp, tell);
      return;
    case TamaRowAction::SpreadChart: {
      // a pair no list holds opens nothing: the user is told where it would have to be
      const int32_t no = TamaPairNoOfRow(row);
      // The missing list is reported for a real pair number only; 0 goes on to the check of the
      // navigator.
      if (no != 0 && TamaSpreadListOf(no).empty()) return Tell(TamaSpreadMissingText(no));
      if (nav::Ready(nav::SayaListOpen, tell)) (void)TamaSpreadChartOpen(no);
      return;
    }
    case TamaRowAction::BalancePanel:
      TamaAssistFormGet()->ZandakaShow(TamaCurLine);
      return;
  }
}

// ---- openers ----------------------------------------------------------------------------------

void TamaChoOpen() {
  // the pair-mode opening shows the pair book (loading the book resets the switch)
  const bool pair = SayaTamaMode == 1;
  // the book is read again: what the entry window holds goes into its own book first
  if (!KityoBookChangeReady("玉帳")) return;
  // One window is used again for each opening. The constructor puts the new window into TamaForm,
  // so its address need not be kept here.
  if (!FormExists(TamaForm)) new TTamaForm;
  TTamaForm* f = TamaForm;
  platform::Status st = TamaChoOpenCore();
  // Put back after the load and before Rebuild, so that the first grid drawn is already that of
  // the pair book.
  if (pair) SayaTamaMode = 1;
  KityoBookChanged();
  // Each opening starts with the current-price switch on, whatever it was when the book was last
  // left.
  V.NearaiJikaChecked = 1;
  platform::DialogAsker ask;
  (void)QuoteModeCheck(ask);
  // Filled and sized before it is shown, so an empty window does not appear first. The status of
  // the load is reported at the very end, over the finished window.
  f->Rebuild();
  f->show();
  f->raise();
  f->activateWindow();
  TamaReport(st, "玉帳");
}

void RegisterTamaWindow() {
  nav::Register(nav::TamaChoOpen, [](int32_t) { TamaChoOpen(); });
  // A window that exists but is hidden answers no.
  nav::Register(nav::TamaFormExists, [] { return FormExists(TamaForm) && TamaForm->isVisible(); });
  nav::Register(nav::TamaGridDisp, [] { TamaGridDisp(); });
  nav::Register(nav::TamaLoad, [] {
    // The same order as in the account commands: settle the entry, load, then tell the entry
    // window. The grid is not redrawn here.
    if (!KityoBookChangeReady("玉帳")) return;
    platform::ReportStatus(TamaLoad(), "玉帳");
    KityoBookChanged();
  });
}
