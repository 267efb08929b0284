/*
 * Shows the record book of a trading simulation and carries out the user's orders on it, either
 * for one stock or for a spread pair. Keys, menu items and most buttons become command names that
 * Command looks up; the handlers change the shared SimRecordState through the Sim functions, and
 * Redisplay then copies that state into the widgets. The widgets therefore hold hardly anything of
 * their own, and a change of state is not seen until Redisplay runs. The openers fill the book
 * inside SimBookFill, which refuses when typed corrections cannot be saved first.
 * RegisterSimRecordWindows has to run before other windows can reach the book through nav or
 * SayaSimWindowLink.
 */
#include "trade/ui/SimRecordForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPushButton>
#include <QScreen>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/SimRecordCmd.h"
#include "trade/SimRecordPrint.h"
#include "trade/SimRecordSaya.h"
#include "util/TextAdm.h"

// The one book window, whichever its mode. The pointer turns null by itself when the window is
// deleted, so code that has let events run or closed the book tests it again before use.
QPointer<TSayaSimRecordForm> SayaSimRecordForm;

namespace {
// At a change of data folder. The corrections typed into the book and not
// saved yet are saved as F2 saves the book; the rest of the book is the run's.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowSaves(
    &TSayaSimRecordForm::FolderSaveCheck, &TSayaSimRecordForm::FolderSave, [] { return SimRecordState.Typed; })};
}  // namespace

namespace {

// The narrowest window that shows its rows of controls whole.
constexpr int kMinWidth = 980;

// The name under which EscClick stores the window's place.
constexpr const char* kPosKey = "鞘ＳＩＭ";
constexpr const char* kCaption = "値洗いシミュレーション";

QString Q(const std::string& s) { return QString::fromStdString(s); }

using Command = std::function<void(TSayaSimRecordForm&)>;
const std::vector<std::pair<std::string, Command>>& Commands();

// One key of the window. The shift state must match exactly, and the command is a name for
// Command, so a misspelt one compiles and simply does nothing.
struct KeyBinding {
  int vk;
  uint8_t shift;
  const char* command;
  SimBookMode mode;  // None: both modes
};
// Searched from the top, and the first fit wins. A key may stand twice when the modes differ: K
// toggles the summary in the spread book and sets the kind in the stock book. A key left out for a
// mode, such as plain F1 in the spread book, stays unhandled and goes on to the widget.
const KeyBinding kKeys[] = {
    {platform::VK_ESCAPE, 0, "Close", SimBookMode::None},
    {platform::VK_F2, 0, "MenuSaveQuit", SimBookMode::None},
    {platform::VK_DELETE, 0, "LineDeleteKey", SimBookMode::None},
    {'P', 0, "PrintKey", SimBookMode::None},
    {'K', 0, "SummaryToggle", SimBookMode::Saya},
    {'S', 0, "SummaryToggle", SimBookMode::Saya},
    {'G', 0, "KindG", SimBookMode::Kabuka},
    {'W', 0, "KindW", SimBookMode::Kabuka},
    {'B', 0, "KindB", SimBookMode::Kabuka},
    {'D', 0, "KindD", SimBookMode::Kabuka},
    {'K', 0, "KindNone", SimBookMode::Kabuka},
    {'M', 0, "MonthNext", SimBookMode::None},
    {'M', platform::ssShift, "MonthPrev", SimBookMode::None},
    {'N', 0, "MonthPrev", SimBookMode::None},
    {'Y', 0, "SayaRedraw", SimBookMode::Saya},
    {'Y', platform::ssShift, "SayaSimJoken", SimBookMode::Saya},
    {platform::VK_OEM_2, 0, "SayaNext", SimBookMode::Saya},
    {platform::VK_OEM_2, platform::ssShift, "SayaPrev", SimBookMode::Saya},
    {platform::VK_SPACE, 0, "Space", SimBookMode::None},
    {platform::VK_F1, 0, "F1", SimBookMode::Kabuka},
    {platform::VK_F1, platform::ssCtrl, "SayaSimJoken", SimBookMode::None},
    {platform::VK_F3, 0, "Ruiseki", SimBookMode::None},
    {platform::VK_F4, 0, "KindForward", SimBookMode::None},
    {platform::VK_F4, platform::ssShift, "KindBackward", SimBookMode::None},
    {platform::VK_F5, 0, "Doten", SimBookMode::None},
    {platform::VK_F6, 0, "DataCopy", SimBookMode::Kabuka},
    {platform::VK_F7, 0, "SakujyoExit", SimBookMode::None},
    {platform::VK_OEM_5, platform::ssCtrl, "PrintWidth", SimBookMode::Saya},
    {platform::VK_OEM_5, 0, "BlindMode", SimBookMode::Saya},
};

struct MenuEntry {
  const char* caption;
  const char* command;  // nullptr: a submenu of the next entries with sub = true
  bool sub = false;
  bool stockOnly = false;
  bool sayaOnly = false;
};
// The order is the order on the bar. An entry without a command opens a submenu, and the entries
// marked sub must come after it, because BuildMenu puts them into the submenu opened last.
const MenuEntry kMenu[] = {
    {"Esc/終了", "Close"},
    {"F1", "F1", false, true},
    {"CntrlF1/鞘Ｓｙｍ条件設定", "SayaSimJoken"},
    {"F2/保存終了", "MenuSaveQuit"},
    {"F3/ＳＩＭ累積", "Ruiseki"},
    {"F4ＳＩＭ基盤変更", nullptr},
    {"基盤順行", "KindForward", true},
    {"基盤逆行", "KindBackward", true},
    {"F5/途転確認", "Doten"},
    {"F6売買転記", "DataCopy"},
    {"F7全行削除終了", "SakujyoExit"},
    {"ＣＳＶ出力", "CsvOut"},
};

// A second table, searched after the one inside Command. "Close" stands only here and enters
// Command again as "EscClick", so the Esc key and the first menu item both save the window's place
// before closing.
const std::vector<std::pair<std::string, Command>>& Commands() {
  static const std::vector<std::pair<std::string, Command>> table = {
      {"Close", [](TSayaSimRecordForm& f) { f.Command("EscClick"); }},
  };
  return table;
}

QLineEdit* Edit(QWidget* parent, const char* name, QRect r) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(r);
  // The box shows state and is not typed into. Where a value can be changed, a click opens a
  // prompt through EditClick; only the two code fields are made writable afterwards.
  e->setReadOnly(true);
  return e;
}
QLabel* Label(QWidget* parent, const char* name, const char* text, QRect r) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(name);
  l->setGeometry(r);
  return l;
}
QPushButton* Button(QWidget* parent, const char* name, const char* text, QRect r) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setGeometry(r);
  // A button that took the focus would also take the space bar as its own click, and Space is a
  // command of this window.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Decides which columns BuildGrids aligns to the right: all but the two dates and the Kubun
// column. The modes number their columns separately, so each is tested against its own constants.
bool NumericColumn(SimBookMode mode, int col) {
  if (mode == SimBookMode::Saya) return col != sayacol::ShikakeDate && col != sayacol::Kubun && col != sayacol::KessaiDate;
  return col != simcol::ShikakeDate && col != simcol::Kubun && col != simcol::KessaiDate;
}

}  // namespace

// The menu bar: the items of the book's mode.
void TSayaSimRecordForm::BuildMenu(bool saya) {
  menuBar()->setFont(font());
  QMenu* sub = nullptr;
  for (const MenuEntry& m : kMenu) {
    if ((m.stockOnly && saya) || (m.sayaOnly && !saya)) continue;
    if (!m.command) {
      sub = menuBar()->addMenu(QString::fromUtf8(m.caption));
      continue;
    }
    // The submenu pointer stays set after its entries are done, so the sub mark alone decides
    // where an item goes. "F5/途転確認" has no mark and returns to the bar. A marked entry with no
    // submenu before it would land on the bar too.
    QAction* a = m.sub && sub ? sub->addAction(QString::fromUtf8(m.caption))
                              : menuBar()->addAction(QString::fromUtf8(m.caption));
    a->setObjectName(QString::fromUtf8(m.caption));
    const std::string name = m.command;
    connect(a, &QAction::triggered, this, [this, name] { Command(name); });
  }
}

// First row: the stock (leg A), leg B, the capital and the switches.
void TSayaSimRecordForm::BuildFirstRow(QWidget* body, bool saya) {
  // The boxes of this row stand at fixed places up to the capital, then x runs on. In stock mode
  // it goes 262, 290, 365, 425, 510, 595, 680, 735, and the copy button ends at 795, just before
  // the book number at 800. In the spread book it starts at 505, and the print button spans 923 to
  // 973, inside kMinWidth.
  LabelMeigaraA = Label(body, "LabelMeigaraA", saya ? "銘柄Ａ" : "銘柄", QRect(5, 8, 33, 16));
  EditMeigaraACode = Edit(body, "EditMeigaraACode", QRect(40, 5, 40, 18));
  EditMeigaraAConame = Edit(body, "EditMeigaraAConame", QRect(82, 5, 120, 18));
  EditMaigaraAKabusu = Edit(body, "EditMaigaraAKabusu", QRect(204, 5, 40, 18));
  EditMaigaraAKabusu->setAlignment(Qt::AlignRight);
  LabelMeigaraB = Label(body, "LabelMeigaraB", saya ? "銘柄Ｂ" : "株", QRect(saya ? 250 : 245, 8, saya ? 33 : 14, 16));
  EditMeigaraBCode = Edit(body, "EditMeigaraBCode", QRect(285, 5, 40, 18));
  EditMeigaraBConame = Edit(body, "EditMeigaraBConame", QRect(327, 5, 120, 18));
  EditMaigaraBKabusu = Edit(body, "EditMaigaraBKabusu", QRect(449, 5, 50, 18));
  // Leg B's boxes are made in both modes and merely hidden for a stock, so Redisplay can fill them
  // without asking for the mode.
  for (QWidget* w : {static_cast<QWidget*>(EditMeigaraBCode), static_cast<QWidget*>(EditMeigaraBConame),
                     static_cast<QWidget*>(EditMaigaraBKabusu)})
    w->setVisible(saya);
  int x = saya ? 505 : 262;
  Label(body, "LabelSikin", "資金", QRect(x, 8, 26, 16));
  x += 28;
  EditSayaShikin = Edit(body, "EditSayaShikin", QRect(x, 5, 70, 18));
  EditSayaShikin->setAlignment(Qt::AlignRight);
  x += 75;
  ButtonShikin = Button(body, "ButtonShikin", "開始資金", QRect(x, 4, 55, 20));
  x += 60;
  // Made without a caption: Redisplay writes it, as the wording depends on the setting.
  CheckBoxSimSekisan = new QCheckBox(body);
  CheckBoxSimSekisan->setObjectName("CheckBoxSimSekisan");
  CheckBoxSimSekisan->setGeometry(x, 5, 80, 18);
  x += 85;
  CheckBoxKabusuFix = new QCheckBox(body);
  CheckBoxKabusuFix->setObjectName("CheckBoxKabusuFix");
  CheckBoxKabusuFix->setGeometry(x, 5, 80, 18);
  x += 85;
  CheckBoxDataFix = new QCheckBox(QString::fromUtf8("算出固定"), body);
  CheckBoxDataFix->setObjectName("CheckBoxDataFix");
  CheckBoxDataFix->setGeometry(x, 5, 80, 18);
  CheckBoxDataFix->setVisible(!saya);
  x += 85;
  ButtonPrint = Button(body, "ButtonPrint", "印刷", QRect(x, 4, 50, 20));
  x += 55;
  ButtonDataCopy = Button(body, "ButtonDataCopy", "売買転記", QRect(x, 4, 60, 20));
  ButtonDataCopy->setVisible(!saya);
  // The clicked signal comes from the user only. Redisplay calls setChecked, which would fire
  // toggled and lead back into the setter and Redisplay.
  connect(CheckBoxSimSekisan, &QCheckBox::clicked, this, [this](bool on) {
    SimSekisanSet(on);
    Redisplay();
  });
  connect(CheckBoxKabusuFix, &QCheckBox::clicked, this, [this](bool on) {
    SimKabusuFixSet(on);
    Redisplay();
  });
  connect(CheckBoxDataFix, &QCheckBox::clicked, this, [this] {
    SimDataFixToggle();
    Redisplay();
  });
  connect(ButtonShikin, &QPushButton::clicked, this, [this] { Command("ShikinStep"); });
  connect(ButtonDataCopy, &QPushButton::clicked, this, [this] { Command("DataCopy"); });
}

// Third row: the stop loss and the last-row copy.
void TSayaSimRecordForm::BuildThirdRow(QWidget* body) {
  CheckBoxSimSonGiri0 = new QCheckBox(QString::fromUtf8("退行損切"), body);
  CheckBoxSimSonGiri0->setObjectName("CheckBoxSimSonGiri0");
  CheckBoxSimSonGiri0->setGeometry(700, 27, 76, 18);
  EditSonGiri = Edit(body, "EditSonGiri", QRect(777, 28, 36, 16));
  EditSonGiri->setAlignment(Qt::AlignRight);
  Label(body, "LabelSonGiri", "％", QRect(815, 30, 14, 16));
  // The new switch is stored before SimSonGiriSwitch, which is given no argument. Redisplay then
  // shows the rate, or an empty box when the switch is off.
  connect(CheckBoxSimSonGiri0, &QCheckBox::clicked, this, [this](bool on) {
    SimRecordState.SonGiri = on;
    SimSonGiriSwitch();
    Redisplay();
  });
  ButtonLastLineDupli = Button(body, "ButtonLastLineDupli", "最終行複製", QRect(835, 27, 70, 18));
  connect(ButtonLastLineDupli, &QPushButton::clicked, this, [this] { Command("LastLineDupli"); });
  // The print button belongs to the first row, so BuildFirstRow must have run before this method;
  // otherwise there is no button to connect.
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { PrintClick(); });
}

// Second row: the multiples, the date, the base and the file.
void TSayaSimRecordForm::BuildSecondRow(QWidget* body, bool saya) {
  Label(body, "Label1", "単利年率", QRect(5, 30, 48, 16));
  EditFIXYearBaiRitu = Edit(body, "EditFIXYearBaiRitu", QRect(55, 28, 60, 16));
  Label(body, "LabelSekisanNenritu", "複利年率", QRect(120, 30, 48, 16));
  EditFukuriBairitu = Edit(body, "EditFukuriBairitu", QRect(170, 28, 60, 16));
  Label(body, "LabelDate", "算出日", QRect(235, 30, 36, 16));
  EditDate = Edit(body, "EditDate", QRect(273, 28, 60, 16));
  ButtonRyokuTen = Button(body, "ButtonRyokuTen", "", QRect(338, 27, 24, 18));
  ButtonRyokuTen->setToolTip(QString::fromUtf8("緑点法"));
  connect(ButtonRyokuTen, &QPushButton::clicked, this, [this] { Command("KindForward"); });
  ButtonDispHyouji = Button(body, "ButtonDispHyouji", "示", QRect(364, 27, 20, 18));
  connect(ButtonDispHyouji, &QPushButton::clicked, this, [this] { Command("KindMemo"); });
  EditFileName = Edit(body, "EditFileName", QRect(386, 28, 311, 16));
  // Stock mode: the code check's red text.
  auto* codeCheck = Edit(body, "EditYearPrftRatio", QRect(910, 28, 60, 16));  // after 最終行複製, above the grid
  codeCheck->setStyleSheet("color: red");
  codeCheck->setVisible(!saya);
  // The check follows the user's edits of the code fields only. The fields
  // take a typed code for the check (the book keeps its own); they take the
  // keys only once clicked, so the window's keys stay with the grid.
  for (QLineEdit* field : {EditMeigaraACode, EditMeigaraBCode}) {
    // Taken by value into the handler, because the loop variable is gone by the time the user
    // types.
    const bool legB = field == EditMeigaraBCode;
    field->setReadOnly(false);
    field->setFocusPolicy(Qt::ClickFocus);
    connect(field, &QLineEdit::textEdited, this, [this, codeCheck, legB](const QString& text) {
      codeCheck->setText(Q(SimCodeCheck(legB, text.toStdString(), EditMeigaraAConame->text().toStdString())));
    });
  }
  // the book's place, print width and mode after the last control of their row
  const QRect simNo = saya ? QRect(910, 30, 70, 16) : QRect(800, 8, 70, 16);
  // The two labels after this one are placed from its right edge, and QRect::right() is x + width
  // - 1. In the spread book that is 910 + 70 - 1 = 979, so the print width starts at 985 and the
  // mode at 1071; in stock mode the print width starts at 875.
  LabelSayaSimNo = Label(body, "LabelSayaSimNo", "", simNo);
  LabelPrintWidth = Label(body, "LabelPrintWidth", "", QRect(simNo.right() + 6, simNo.y(), 80, 16));
  LabelSayaSimMode = Label(body, "LabelSayaSimMode", "", QRect(simNo.right() + 92, 30, 110, 16));
  LabelSayaSimMode->setVisible(saya);
}

// Panel 1 (spread book view) and panel 3 (summary view).
void TSayaSimRecordForm::BuildPanels(QWidget* body) {
  // Panel 1 starts hidden and is shown by ReturnKobetu and hidden by ShowSummary. Redisplay leaves
  // it alone and switches only panel 3, so a new way of changing the view has to set panel 1
  // itself.
  PanelSayaSim1 = new QWidget(body);
  PanelSayaSim1->setObjectName("PanelSayaSim1");
  PanelSayaSim1->setGeometry(700, 2, 360, 24);
  ButtonSayaSimStep = Button(PanelSayaSim1, "ButtonSayaSimStep", "ｽﾃｯﾌﾟ実行", QRect(0, 0, 64, 22));
  ButtonAutoSymDo = Button(PanelSayaSim1, "ButtonAutoSymDo", "自動記録", QRect(66, 0, 64, 22));
  auto* erase = Button(PanelSayaSim1, "ButtonLineErase", "行削除", QRect(132, 0, 64, 22));
  auto* summary = Button(PanelSayaSim1, "ButtonShowSummary", "サマリー", QRect(198, 0, 64, 22));
  auto* exit1 = Button(PanelSayaSim1, "ButtonExit", "終了", QRect(264, 0, 64, 22));
  connect(ButtonSayaSimStep, &QPushButton::clicked, this, [this] { Command("Step"); });
  connect(ButtonAutoSymDo, &QPushButton::clicked, this, [this] { Command("AutoRecord"); });
  connect(erase, &QPushButton::clicked, this, [this] { LineDelete(false); });
  connect(summary, &QPushButton::clicked, this, [this] { ShowSummary(); });
  // Leaves at once through SimRecordFormClose. Unlike Esc, this way does not go through EscClick
  // and its saving of the window's place.
  connect(exit1, &QPushButton::clicked, this, [] { SimRecordFormClose(); });
  PanelSayaSim1->setVisible(false);
  PanelSayaSim3 = new QWidget(body);
  PanelSayaSim3->setObjectName("PanelSayaSim3");
  PanelSayaSim3->setGeometry(645, 5, 340, 24);
  Button(PanelSayaSim3, "ButtonSummaryLineErase", "行削除", QRect(0, 0, 60, 22));
  auto* sort = Button(PanelSayaSim3, "ButtonYearSort", "年率ｿｰﾄ", QRect(62, 0, 60, 22));
  auto* print = Button(PanelSayaSim3, "ButtonSayaSymSummaryPrint", "印刷", QRect(124, 0, 60, 22));
  auto* back = Button(PanelSayaSim3, "ButtonReturnKobetu", "個別集計表", QRect(186, 0, 80, 22));
  auto* exit3 = Button(PanelSayaSim3, "ButtonExit3", "終了", QRect(268, 0, 60, 22));
  connect(sort, &QPushButton::clicked, this, [this] { Command("YearSort"); });
  connect(print, &QPushButton::clicked, this, [this] { SummaryPrintClick(); });
  connect(back, &QPushButton::clicked, this, [this] { ReturnKobetu(); });
  connect(exit3, &QPushButton::clicked, this, [] { SimRecordFormClose(); });
  PanelSayaSim3->setVisible(false);
}

// The trade grid and the summary grid.
void TSayaSimRecordForm::BuildGrids(QWidget* body) {
  SayaSimGrid = new platform::TextGridView(body);
  SayaSimGrid->setObjectName("SayaSimGrid");
  SayaSimGrid->SetDefaultRowHeight(SimGridRowHeight);
  SayaSimGrid->SetCellFont("ＭＳ Ｐゴシック", -12);
  // The view is given the address of the grid in SimRecordState, not a filled table of its own.
  // After rows change, Refresh must be called, which Redisplay does for both grids.
  SayaSimGrid->SetGrid(&SimRecordState.Grid);
  const int cols = mode_ == SimBookMode::Saya ? sayacol::Count : simcol::Count;
  for (int c = 0; c < cols; ++c)
    if (NumericColumn(mode_, c)) SayaSimGrid->SetColAlign(c, platform::GridAlign::Right);
  // Keys and mouse events may arrive at the grid or at its viewport, so the filter is set on both.
  SayaSimGrid->installEventFilter(this);
  SayaSimGrid->viewport()->installEventFilter(this);
  connect(SayaSimGrid, &platform::TextGridView::CellClicked, this, [this](int col, int row) { GridClick(col, row); });
  // These four boxes are the ones EditClick has a prompt for. A further box needs the filter here,
  // a place in the test in eventFilter and a branch in EditClick.
  for (QLineEdit* e : {EditFileName, EditSayaShikin, EditMaigaraAKabusu, EditSonGiri}) e->installEventFilter(this);
  SayaSimSummaryGrid = new platform::TextGridView(body);
  SayaSimSummaryGrid->setObjectName("SayaSimSummaryGrid");
  SayaSimSummaryGrid->SetGrid(&SimRecordState.SummaryGrid);
  SayaSimSummaryGrid->setVisible(false);
  SayaSimSummaryGrid->installEventFilter(this);
}

// Builds everything in an order that matters. The first row comes before the other two, which use
// its print button and code fields, and the grids come last because they set filters on boxes from
// all the rows. Redisplay touches nearly every widget, so it can only run once all of them exist.
TSayaSimRecordForm::TSayaSimRecordForm(SimBookMode mode) : mode_(mode) {
  setObjectName("SayaSimRecordForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kCaption));
  setFont(platform::MakeQFont("ＭＳ Ｐゴシック", -12));
  const bool saya = mode == SimBookMode::Saya;
  BuildMenu(saya);
  auto* body = new QWidget(this);
  setCentralWidget(body);
  BuildFirstRow(body, saya);
  BuildThirdRow(body);
  BuildSecondRow(body, saya);
  BuildPanels(body);
  BuildGrids(body);
  LabelMeigaraA->installEventFilter(this);
  installEventFilter(this);
  Redisplay();
  // Set last, so that resize events arriving while the window is being built do not reach
  // FollowSize, which needs both grids.
  laidOut_ = true;
}

TSayaSimRecordForm::~TSayaSimRecordForm() = default;

// Runs the command of that name, looking first in the table here and then in Commands(). True
// means the name was known, not that the action succeeded or that the user agreed to it;
// FormKeyDown passes this on, so a bound key counts as handled even when its command does nothing.
bool TSayaSimRecordForm::Command(const std::string& name) {
  static const std::vector<std::pair<std::string, std::function<void(TSayaSimRecordForm&)>>> own = {
      {"EscClick", [](TSayaSimRecordForm& f) { f.EscClick(); }},
      {"MenuSaveQuit", [](TSayaSimRecordForm& f) { f.MenuSaveQuitClick(); }},
      {"LineDelete", [](TSayaSimRecordForm& f) { f.LineDelete(false); }},
      {"LineDeleteKey", [](TSayaSimRecordForm& f) { f.LineDelete(true); }},
      {"Print", [](TSayaSimRecordForm& f) { f.PrintClick(); }},
      {"SummaryPrint", [](TSayaSimRecordForm& f) { f.SummaryPrintClick(); }},
      {"PrintKey",
       [](TSayaSimRecordForm& f) {
         // P prints what is in view. Redisplay hides the print button while the summary is shown
         // and shows panel 3 instead, so those two tell which printout is meant. isHidden asks for
         // the widget's own setting, whatever the state of its parents.
         if (!f.ButtonPrint->isHidden()) f.PrintClick();
         else if (!f.PanelSayaSim3->isHidden()) f.SummaryPrintClick();
       }},
      {"ShowSummary", [](TSayaSimRecordForm& f) { f.ShowSummary(); }},
      {"KindG", [](TSayaSimRecordForm& f) { f.KindSet(1, "Ｇ"); }},
      {"KindW", [](TSayaSimRecordForm& f) { f.KindSet(2, "Ｗ"); }},
      {"KindB", [](TSayaSimRecordForm& f) { f.KindSet(4, "Ｂ"); }},
      {"KindD", [](TSayaSimRecordForm& f) { f.KindSet(8, "Ｄ"); }},
      {"KindNone", [](TSayaSimRecordForm& f) { f.KindSet(0, " □"); }},
      {"KindForward", [](TSayaSimRecordForm& f) { f.KindCycle(true); }},
      {"KindMemo",
       [](TSayaSimRecordForm& f) {
         SimKindMemoShow();
         f.Redisplay();
       }},
      {"LabelMeigaraAClick", [](TSayaSimRecordForm& f) { f.move(f.x() > 400 ? 400 : 980, f.y()); }},
      {"PrintWidth", [](TSayaSimRecordForm& f) { f.LabelPrintWidth->setText(Q(SayaPrintWidthToggle())); }},
      {"BlindMode",
       [](TSayaSimRecordForm&) {
         // the spread chart hides the bars right of its cursor, or shows them again
         if (SayaBlindMode == 0) {
           SayaBlindMode = 1;
         } else if (SayaBlindMode == 1) {
           SayaBlindMode = 0;
           nav::Call(nav::SayaChartDraw);
         }
       }},
      {"KindBackward", [](TSayaSimRecordForm& f) { f.KindCycle(false); }},
      {"MonthNext",
       [](TSayaSimRecordForm& f) {
         SimDateStep(1);
         f.Redisplay();
       }},
      {"MonthPrev",
       [](TSayaSimRecordForm& f) {
         SimDateStep(-1);
         f.Redisplay();
       }},
      {"ShikinStep",
       [](TSayaSimRecordForm& f) {
         SimShikinStep();
         f.Redisplay();
       }},
      {"Ruiseki",
       [](TSayaSimRecordForm& f) {
         SimRuisekiToggle();
         f.Redisplay();
       }},
      {"Doten",
       [](TSayaSimRecordForm& f) {
         SimDotenCheck();
         f.Redisplay();
       }},
      {"LastLineDupli",
       [](TSayaSimRecordForm& f) {
         SimLastLineDuplicate();
         f.Redisplay();
       }},
      {"Step",
       [](TSayaSimRecordForm& f) {
         // The step opens the spread book again through nav, and that path lets events run and
         // replaces a window of the other mode. The guarded pointer tells whether this window
         // still exists before it is redrawn.
         QPointer<TSayaSimRecordForm> self(&f);
         if (SimStepArm()) nav::Open(nav::SayaSimStepRecord, [self](const std::string& t) { platform::ShowMessage(t); });
         if (self) self->Redisplay();
       }},
      {"AutoRecord",
       [](TSayaSimRecordForm& f) {
         platform::RunCommand([] { return SimAutoRecordToggle(); }, kCaption);
         f.Redisplay();
       }},
      {"YearSort", [](TSayaSimRecordForm& f) { f.YearSort(); }},
      {"SakujyoExit", [](TSayaSimRecordForm& f) { f.SakujyoExit(); }},
      {"CsvOut", [](TSayaSimRecordForm& f) { f.CsvOut(); }},
      {"DataCopy", [](TSayaSimRecordForm& f) { f.DataCopy(); }},
      {"F1", [](TSayaSimRecordForm& f) { nav::Open(nav::BaibaiFormOpen, [&f](const std::string& t) { f.Tell(t); }); }},
      {"SayaSimJoken",
       [](TSayaSimRecordForm& f) { nav::Open(nav::SayaSimJokenOpen, [&f](const std::string& t) { f.Tell(t); }); }},
      {"SayaRedraw", [](TSayaSimRecordForm&) { nav::Call(nav::SayaChartDraw); }},
      {"SayaNext", [](TSayaSimRecordForm&) { nav::Call(nav::SayaNextDisp); }},
      {"SayaPrev", [](TSayaSimRecordForm&) { nav::Call(nav::SayaPrevDisp); }},
      {"Space",
       [](TSayaSimRecordForm&) {
         // The chart is redrawn only when the first call answers true.
         if (nav::Call(nav::SayaKariDel)) nav::Call(nav::SayaChartDraw);
       }},
      {"ReturnKobetu", [](TSayaSimRecordForm& f) { f.ReturnKobetu(); }},
      {"SummaryToggle",
       [](TSayaSimRecordForm& f) {
         if (SimRecordState.SummaryShown) f.ReturnKobetu();
         else f.ShowSummary();
       }},
  };
  for (const auto& [n, run] : own)
    if (n == name) {
      // The command may have deleted this window, as EscClick does through SimRecordFormClose. No
      // member may be touched after it; only the result is returned.
      run(*this);
      return true;
    }
  for (const auto& [n, run] : Commands())
    if (n == name) {
      run(*this);
      return true;
    }
  return false;
}

bool TSayaSimRecordForm::FormKeyDown(int vk, uint8_t shift) {
  // Other bits are dropped because the table is compared for equality. M alone gives MonthNext and
  // Shift+M gives MonthPrev, while Ctrl+M fits no entry and returns false.
  shift &= platform::ssShift | platform::ssCtrl | platform::ssAlt;
  for (const KeyBinding& k : kKeys)
    if (k.vk == vk && k.shift == shift && (k.mode == SimBookMode::None || k.mode == mode_)) return Command(k.command);
  return false;
}

// Sees the events of the window, the grids, the stock label and the clickable boxes before they
// do. A true result ends the event there, so a box that has opened its prompt does not handle that
// click as well. What is not used goes on to the base class.
bool TSayaSimRecordForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LabelMeigaraA && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Command("LabelMeigaraAClick");
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const bool down = event->type() == QEvent::MouseButtonPress;
    // The shares field answers the press; the others the release.
    if (edit && (edit == EditMaigaraAKabusu) == down &&
        (edit == EditFileName || edit == EditSayaShikin || edit == EditMaigaraAKabusu || edit == EditSonGiri)) {
      EditClick(edit);
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && platform::KeyForWindow(watched, event)) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // A key held down runs its command once. The repeats are dropped before the lookup, so those
    // of unbound keys meant for the window are dropped too.
    if (ke->isAutoRepeat()) return true;
    if (FormKeyDown(platform::QtKeyToVk(*ke), platform::ShiftStateOf(ke->modifiers()))) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TSayaSimRecordForm::event(QEvent* e) {
  // Runs each time the window loses activation while bit 4 of the flags is set, and that includes
  // the opening of a dialog of its own. The event still goes on to the base class.
  if (e->type() == QEvent::WindowDeactivate && (TeisuRec.SimDispFlags & 4))
    platform::RunCommand([] { return SimMethodNameTake(); }, kCaption);
  return QMainWindow::event(e);
}

void TSayaSimRecordForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  // Follows only a resize from outside. FollowSize and SizeToGrid resize the window themselves and
  // set sizing_ meanwhile; without that test they would call themselves again through this event.
  if (!sizing_ && laidOut_ && SimRecordState.SimRecordFormReady == 1) FollowSize();
}

// After the user drags the window, the visible grid takes the new height and the width springs
// back to what the grid needs. With a body 600 high the trade grid becomes 480 high. A grid 700
// wide asks for 730 and gets 980, while one 1000 wide gives 1030.
void TSayaSimRecordForm::FollowSize() {
  const int bodyH = centralWidget()->height();
  sizing_ = true;
  // the grid's width sets the window's; the book's never narrower than its
  // rows of controls above the grid (kMinWidth)
  if (SayaSimGrid->isVisibleTo(this)) {
    SayaSimGrid->resize(SayaSimGrid->width(), std::max(0, bodyH - 120));
    const int w = std::max(SayaSimGrid->width() + 30, kMinWidth);
    if (width() != w) resize(w, height());
  } else if (SayaSimSummaryGrid->isVisibleTo(this)) {
    SayaSimSummaryGrid->resize(SayaSimSummaryGrid->width(), std::max(0, bodyH - 125));
    if (width() != SayaSimSummaryGrid->width() + 35) resize(SayaSimSummaryGrid->width() + 35, height());
  }
  sizing_ = false;
}

void TSayaSimRecordForm::closeEvent(QCloseEvent* e) {
  // Lets the closing work run once from here however often close() is called. MenuSaveQuitClick
  // sets the flag beforehand and so skips it. SimRecordFormClose runs the same work and then calls
  // close(), so SimRecordFormCloseCore has to bear a second call.
  if (!closing_) {
    closing_ = true;
    SimRecordFormCloseCore();
  }
  e->accept();
}

// Once the window is closing there is nothing left to save and the answer is Ok. FolderSaveCheck
// makes the same exception, so that the check and the save agree.
platform::Status TSayaSimRecordForm::FolderSave() { return closing_ ? platform::Status() : SimTypedSave(); }

platform::Status TSayaSimRecordForm::FolderSaveCheck() const {
  return closing_ ? platform::Status() : SimTypedSaveCheck();
}

void TSayaSimRecordForm::Tell(const std::string& text) { platform::ShowMessage(text); }

// Copies the whole state into the widgets, fits the window to the grid and then tells the waiting
// notices. It is called after nearly every command and may be called at any time after the window
// is built, since it reads the state and does not compute the book.
void TSayaSimRecordForm::Redisplay() {
  auto& st = SimRecordState;
  auto& bk = SimSeisekiState;
  setWindowTitle(Q(st.Caption));
  EditMeigaraACode->setText(Q(st.CodeA));
  EditMeigaraAConame->setText(Q(st.NameA));
  EditMaigaraAKabusu->setText(Q(bk.SimBookSharesText));
  EditMeigaraBCode->setText(Q(st.CodeB));
  EditMeigaraBConame->setText(Q(st.NameB));
  EditMaigaraBKabusu->setText(Q(st.SharesB));
  EditSayaShikin->setText(Q(bk.SimBookCapitalText));
  EditFIXYearBaiRitu->setText(Q(st.SimpleMultiple));
  EditFukuriBairitu->setText(Q(st.CompoundMultiple));
  EditDate->setText(Q(bk.SimBookDateText));
  EditFileName->setText(Q(st.FileName));
  ButtonRyokuTen->setText(Q(st.BaseButton));
  LabelSayaSimNo->setText(Q(st.SayaSimNo));
  LabelSayaSimMode->setText(Q(SayaSimLinkState.SayaSimModeText));
  const bool cumulative = TeisuRec.SimDispFlags & 8, variable = TeisuRec.SimDispFlags & 64;
  CheckBoxSimSekisan->setChecked(cumulative);
  CheckBoxSimSekisan->setText(QString::fromUtf8(cumulative ? "累積算出" : "資金固定"));
  CheckBoxKabusuFix->setChecked(variable);
  CheckBoxKabusuFix->setText(QString::fromUtf8(variable ? "株数可変" : "株数固定"));
  CheckBoxDataFix->setChecked(SimRecordFlags & 1);
  CheckBoxSimSekisan->setText(Q(SimSekisanCaption()));
  CheckBoxKabusuFix->setText(Q(SimKabusuFixCaption()));
  CheckBoxSimSonGiri0->setChecked(st.SonGiri);
  EditSonGiri->setText(st.SonGiri ? Q(SimSonGiriText()) : QString());
  ButtonSayaSimStep->setText(Q(SimStepCaption()));
  ButtonAutoSymDo->setText(Q(SimAutoRecordCaption()));
  const bool summary = st.SummaryShown;
  SayaSimGrid->setVisible(!summary);
  SayaSimSummaryGrid->setVisible(summary);
  PanelSayaSim3->setVisible(summary);
  ButtonPrint->setVisible(!summary);
  // The label serves as the heading of the summary list too. It is fitted to its text, and the
  // boxes to its right, which begin at x = 40, are hidden in that view.
  if (summary) LabelMeigaraA->setText(Q(st.ListLabel));
  else LabelMeigaraA->setText(QString::fromUtf8(mode_ == SimBookMode::Saya ? "銘柄Ａ" : "銘柄"));
  LabelMeigaraA->adjustSize();
  for (QWidget* w : {static_cast<QWidget*>(EditMeigaraACode), static_cast<QWidget*>(EditMeigaraAConame),
                     static_cast<QWidget*>(EditMaigaraAKabusu), static_cast<QWidget*>(EditSayaShikin),
                     static_cast<QWidget*>(EditDate)})
    w->setVisible(!summary);
  SayaSimGrid->Refresh();
  SayaSimSummaryGrid->Refresh();
  SayaSimGrid->SetTopRow(std::max(1, st.GridTopRow));
  SizeToGrid();
  // The notices are taken out of the state before the first is shown. A message lets events run,
  // and a Redisplay called meanwhile would otherwise show the same ones again. They come last, so
  // the user reads them over a window already up to date.
  std::vector<std::string> notices;
  notices.swap(st.Notices);
  for (const std::string& n : notices) Tell(n);
}

void TSayaSimRecordForm::SizeToGrid() {
  auto& st = SimRecordState;
  sizing_ = true;
  // Clears sizing_ on both ways out, the early return of the summary included. Left set, it would
  // make resizeEvent ignore every later drag.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{sizing_};
  if (st.SummaryShown) {
    SayaSimSummaryGrid->setGeometry(10, 30, SayaSimSummaryGrid->GridWidth() + 24, 400);
    resize(SayaSimSummaryGrid->width() + 35, SayaSimSummaryGrid->height() + 125);
    return;
  }
  // The grid is at least as wide as SimGridWidth() and as its own columns plus 24. The height is
  // reckoned for 5 to 45 rows: 2 rows count as 5 and 200 as 45, and the rest is reached by
  // scrolling. A larger WindowHeight in the state wins. The menu bar's height is added at the end,
  // because winH is meant for the body below it.
  const int gridW = std::max(SimGridWidth(), SayaSimGrid->GridWidth() + 24);
  const int rows = std::max(5, st.Grid.RowCount());
  const int winH = std::max(st.WindowHeight, SimGridRowHeight * std::min(rows, 45) + 150);
  const int gridH = winH - 125;
  SayaSimGrid->setGeometry(5, 50, gridW, gridH);
  // no narrower than its rows of controls
  resize(std::max(gridW + (mode_ == SimBookMode::Saya ? 30 : 50), kMinWidth), winH + menuBar()->sizeHint().height());
  if (st.MoveToTop && y() > 0) move(x(), 0);
}

namespace {
// A save of the book refused because its file changed since the book read
// it (`told` says so): the user may read the file again, the typing given
// up, or keep the typing. False when the file is as the book read it.
bool RereadOffered(const std::string& told) {
  // True means that the user has been asked, whichever the answer, so the caller does not show the
  // refusal again. A message from the second reading only joins the notices, so the caller has to
  // Redisplay afterwards to make it seen.
  if (!SimBookFileChanged()) return false;
  if (platform::AskYesNo(store::FileRereadAsk(told), kCaption)) {
    const SimLoadOutcome l = SimBookReread();
    if (!l.message.empty()) SimRecordState.Notices.push_back(l.message);
  }
  return true;
}
}  // namespace

void TSayaSimRecordForm::MenuSaveQuitClick() {
  const SimSaveQuitOutcome o = SimRecordSaveQuit(x());
  // The offer to read the file again is made only when the book was neither saved nor is to be
  // closed. In the other cases the message is simply told.
  if (!o.message.empty() && (o.saved || o.close || !RereadOffered(o.message))) Tell(o.message);
  if (o.close) {
    // Set before close(), so that closeEvent does not run the closing work. The window is deleted
    // only later, from the event loop, and Redisplay is left out on this way.
    closing_ = true;
    close();
    return;
  }
  // A negative newLeft means the window stays where it is.
  if (o.newLeft >= 0) move(o.newLeft, y());
  Redisplay();
}

void TSayaSimRecordForm::EscClick() {
  // The place is saved while the window still exists, as the next call deletes it. A failed save
  // is reported but does not keep the window open.
  if (platform::Status s = FormPlaceSave(kPosKey, this); !s) platform::ShowWarning(s.Text());
  SimRecordFormClose();
}

// Deletes the selected row after two questions, and a No to either leaves the book as it was. Row
// 0 stands for no deletable row and ends it without a word. The flag tells the question and the
// deletion whether the key or the button was used.
void TSayaSimRecordForm::LineDelete(bool byKey) {
  const int32_t n = SimRecordDeletableRow(SimRecordState.SimSelectedRow);
  if (n == 0) return;
  if (!platform::AskYesNo(SimRecordDeleteAsk(n, byKey))) return;
  if (!platform::AskYesNo(SimRecordDeleteAsk2(n))) return;
  SimRecordLineDelete(n, byKey);
  Redisplay();
}

void TSayaSimRecordForm::PrintClick() {
  SayaSimGrid->clearFocus();
  platform::DialogAsker ask;
  platform::RunCommand([&ask] { return SimRecordPrint(ask); }, "印刷");
}

void TSayaSimRecordForm::SummaryPrintClick() {
  std::string notice;
  platform::DialogAsker ask;
  if (platform::RunCommand([&] { return SimRecordSummaryPrint(ask, &notice); }, "印刷") && !notice.empty()) Tell(notice);
}

// Only the spread book has a summary. The state is switched first, since Redisplay chooses the
// grid and the panel by SummaryShown; ReturnKobetu is the way back in the same order.
void TSayaSimRecordForm::ShowSummary() {
  if (mode_ != SimBookMode::Saya) return;
  SayaSimSummaryDisp();
  PanelSayaSim1->setVisible(false);
  Redisplay();
}

void TSayaSimRecordForm::ReturnKobetu() {
  if (mode_ != SimBookMode::Saya) return;
  SayaSimKobetuDisp();
  PanelSayaSim1->setVisible(true);
  Redisplay();
}

// SimGridClick decides what a click on the cell means. For a prompt the answer goes to
// SimGridAnswer with the same column and row, normalised first if the cell asks for it. Redisplay
// follows for anything but Nothing, even after a cancelled prompt, because the click itself may
// have changed the state.
void TSayaSimRecordForm::GridClick(int col, int row) {
  const SimCellAsk ask = SimGridClick(col, row);
  if (ask.action == SimCellAction::Prompt) {
    // a cancelled prompt is no answer: it says nothing and changes nothing
    if (const std::optional<std::string> typed = platform::Dialogs().InputQuery(ask.caption, ask.prompt, ask.def)) {
      const std::string answer = ask.normalized ? InputNormalized(*typed) : *typed;
      platform::RunCommand([&] { return SimGridAnswer(col, row, answer); }, kCaption);
    }
  }
  if (ask.action != SimCellAction::Nothing) Redisplay();
}

// The book's boxes that ask for their value. A cancelled prompt is no
// answer: it says nothing and changes nothing (not even the settings saved
// again with what they hold).
void TSayaSimRecordForm::EditClick(QLineEdit* edit) {
  auto& bk = SimSeisekiState;
  auto asked = [](const char* caption, const char* prompt, const std::string& def,
                  const std::function<platform::Status(const std::string&)>& take) {
    if (const std::optional<std::string> answer = platform::Dialogs().InputQuery(caption, prompt, def))
      platform::RunCommand([&] { return take(*answer); }, kCaption);
  };
  if (edit == EditFileName) {
    if (!SimKindMemoFixed())
      asked("レバタラ手法の覚え", "レバタラ手法の覚え（足、期間等）を記入",
            DelComma(EditFileName->text().toStdString()), SimKindMemoAnswer);
  } else if (edit == EditSayaShikin) {
    asked("資金記入", "資金を記入", DelComma(Trim(bk.SimBookCapitalText)), SimShikinAnswer);
  } else if (edit == EditMaigaraAKabusu) {
    asked("株数", "株数を記入。", SimSharesDefault(), SimSharesAnswer);
  } else if (edit == EditSonGiri) {
    asked("損切率", "損切率を記入", DelComma(SimSonGiriText()), SimSonGiriAnswer);
  }
  Redisplay();
}

void TSayaSimRecordForm::KindSet(uint8_t kind, const char* caption) {
  platform::RunCommand([&] { return SimRecordKindSet(kind, caption); }, kCaption);
  Redisplay();
}

void TSayaSimRecordForm::KindCycle(bool forward) {
  platform::RunCommand([&] { return SimRecordKindCycle(forward); }, kCaption);
  Redisplay();
}

void TSayaSimRecordForm::SakujyoExit() {
  // Three answers are possible: the test itself failed, which is reported; there is no file, which
  // ends quietly; or there is one, and the user is asked. The window closes only after the erasing
  // succeeded, so a failure leaves the book on the screen.
  const platform::Result<bool> there = SimFileExists();
  if (!there) return (void)platform::ReportStatus(there.status(), kCaption);
  if (!there.Value()) return;
  if (!platform::AskYesNo(SimRecordState.FilePath + " の売買記録をすべて削除して終了しますか？\n削除したデーターは復活できません。"))
    return;
  if (!platform::RunCommand([] { return SimFileErase(); }, kCaption)) return;
  SimRecordFormClose();
}

void TSayaSimRecordForm::CsvOut() {
  std::string path;
  const bool ok = platform::RunCommand(
      [&]() -> platform::Status {
        // The export returns a path or an error, while RunCommand takes a status. The path is put
        // aside here for the message that follows a success.
        platform::Result<std::string> r = SimCsvExport();
        if (r) path = r.Value();
        return r.status();
      },
      kCaption);
  if (ok) Tell(path + " に書き出しました。");
}

void TSayaSimRecordForm::DataCopy() {
  platform::RunCommand([] { return SimDataCopy(); }, kCaption);
}

void TSayaSimRecordForm::YearSort() {
  if (mode_ != SimBookMode::Saya) return;
  // RunFlag is the stop signal of the loop below: anything that sets it to 0 while events are
  // processed ends the filling. It is raised here so that an old stop does not end the new run.
  RunFlag = 1;
  // the rows are made pair by pair; the pair the spread chart draws is
  // current again afterwards, at its row in the new order
  const SayaPairKeep kept = SayaPairKeep::Take();
  const bool sorted = platform::RunCommand([] { return SimYearRateSort(); }, kCaption);
  // Called before the result is looked at, so the chart's pair is current again after a failed
  // sort too. The loop then moves CurSayaIndex through the list, which is why the same call stands
  // again after it.
  kept.Follow();
  if (!sorted) return;
  for (int32_t c = 1; c <= SayaListCount; ++c) {
    // A stop is taken up at the start of the next pair, and the flag is raised again for later
    // runs. The rows made so far stay and are shown by the Redisplay at the end.
    if (RunFlag == 0) {
      RunFlag = 1;
      break;
    }
    CurSayaIndex = c;
    if (!nav::Call(nav::SayaSimSummaryRowAdd)) break;
    const platform::PumpTurn turn;
    // Lets the window repaint and take input between pairs; without it a long list could not be
    // stopped. The PumpTurn lives until the end of each pass and so covers this call.
    QCoreApplication::processEvents();
  }
  kept.Follow();
  Redisplay();
}

// ---- openers and services ----------------------------------------------------------------------

namespace {
// Created at top 100 and `percent` of the screen's width when absent.
TSayaSimRecordForm* Create(SimBookMode mode, int percent = 74) {
  // A window is built for one mode, so one of the other mode is replaced. After close() the window
  // would be deleted only later, from the event loop; deleting it here makes the pointer null at
  // once, and the next test builds the new one.
  if (SayaSimRecordForm && SayaSimRecordForm->Mode() != mode) {
    SayaSimRecordForm->close();
    delete SayaSimRecordForm.data();
  }
  if (!SayaSimRecordForm) {
    SayaSimRecordForm = new TSayaSimRecordForm(mode);
    const QRect area = platform::WorkArea();
    // With a work area starting at 0 and 1920 wide, 74 percent gives 1420. An empty area, when no
    // screen is known, gives 600. A window that is already open keeps its place.
    const int left = area.isEmpty() ? 600 : area.x() + area.width() * percent / 100;
    SayaSimRecordForm->move(left, 100);
  }
  return SayaSimRecordForm;
}
}  // namespace

namespace {
// A filling of the book refused (its typing could not be saved first): the
// user told, the window shown as it stands with the typing and its mark.
void FillRefused(const platform::Status& s) {
  // Either the question about reading the file again or the warning is shown, not both. The book
  // is then redrawn, which also tells a notice left by that reading.
  if (!RereadOffered(s.Text())) platform::ShowWarning(s.Text(), kCaption);
  SimRecordFormShow();
  if (SayaSimRecordForm) SayaSimRecordForm->raise();
}
}  // namespace

void KabukaSimRecordOpen() {
  // While the spread chart of A and B is shown, the stock book is not opened.
  if (ChartKind == ChartKindType::SayaChartAB) return;
  const platform::Status s = SimBookFill([] {
    SimRecordLayout(SimBookMode::Kabuka);
    TSayaSimRecordForm* f = Create(SimBookMode::Kabuka);
    nav::Call(nav::ChartToLeftEdge);  // the chart makes room for the book
    (void)KabukaSimRecordOpenCore();  // nothing typed is left: it fills at once
    // Create may hand back a window that was already open, whose constructor does not run again,
    // so the grid is set anew after the filling.
    f->SayaSimGrid->SetGrid(&SimRecordState.Grid);
    f->Redisplay();
    f->show();
    f->raise();
  });
  if (!s) FillRefused(s);
}

void SayaSimRecordOpen() { (void)SayaSimRecordLinkOpen(); }

// Opens the stock form of the book for one leg of a pair. It goes the way of KabukaSimRecordOpen,
// but without the test of the chart kind, and a new window is placed at 72 percent of the screen.
void SayaLegSimRecordOpen() {
  const platform::Status s = SimBookFill([] {
    TSayaSimRecordForm* f = Create(SimBookMode::Kabuka, 72);
    nav::Call(nav::ChartToLeftEdge);  // the leg's chart makes room for the book
    (void)SayaLegSimRecordOpenCore();  // nothing typed is left: it fills at once
    f->SayaSimGrid->SetGrid(&SimRecordState.Grid);
    f->Redisplay();
    f->show();
    f->raise();
  });
  if (!s) FillRefused(s);
}

// Opens the spread book for the current pair, or fills an open one afresh. False means that the
// book was not primed, either because the user kept the rows or because the typing could not be
// saved; the window is shown in both cases.
bool SayaSimRecordLinkOpen(bool askBeforeClearing) {
  const bool fresh = !SayaSimRecordForm || SayaSimRecordForm->Mode() != SimBookMode::Saya;
  // Starting afresh clears the book's rows: without a question only when it
  // has none; otherwise the user decides, and No leaves the book as it is.
  if (!fresh && askBeforeClearing) {
    if (const int32_t rows = SimPrimeClearsRows(); rows > 0 && !platform::AskYesNo(SimPrimeAsk(rows), kCaption)) {
      SayaSimRecordForm->show();
      SayaSimRecordForm->raise();
      return false;
    }
  }
  // The flag is copied into the filling and not worked out again there, because after Create a
  // spread window exists in any case and the test would always say no.
  const platform::Status s = SimBookFill([fresh] {
    if (fresh) SimRecordLayout(SimBookMode::Saya);
    TSayaSimRecordForm* f = Create(SimBookMode::Saya);
    if (fresh) {
      // A new spread book overrides the place given by Create: at a width of 1920 it stands at
      // 1382 and 30 from the top. One that was already open stays where the user put it.
      const QRect area = platform::WorkArea();
      f->move(area.isEmpty() ? 600 : area.x() + area.width() * 72 / 100, 30);
    }
    nav::Call(nav::SayaChartToLeftEdge);  // the spread chart makes room for the book
    (void)SayaSimRecordPrime(CurSayaIndex);  // nothing typed is left: it fills at once
    f->SayaSimGrid->SetGrid(&SimRecordState.Grid);
    f->Redisplay();
    f->show();
    f->raise();
  });
  if (!s) {
    FillRefused(s);
    return false;
  }
  return true;
}

void SayaSimRecordFollow() {
  // With no book open, or a stock's, a change of pair does nothing, so it does not bring up a
  // window by itself. Typed corrections are still saved first, inside SimBookFill.
  if (!SayaSimRecordForm || SayaSimRecordForm->Mode() != SimBookMode::Saya) return;
  // another pair: the rows are not this pair's and cannot stay
  (void)SayaSimRecordLinkOpen(false);
}

// Closes without asking or saving typed corrections first; SimRecordFormLeave is the way that
// does. The closing work runs even when no window exists. The window is deleted at once, so a
// following open builds a new one.
void SimRecordFormClose() {
  SimRecordFormCloseCore();
  if (SayaSimRecordForm) {
    SayaSimRecordForm->close();
    delete SayaSimRecordForm.data();
  }
}

void SimRecordFormLeave() {
  // the corrections typed go into the book's own file first, as at a change
  // of data folder; a save refused keeps the window with them, saying why
  if (SayaSimRecordForm && SimRecordState.Typed) {
    const platform::Status st = SimTypedSave();
    if (!st) {
      // The window stays in either case. After a second reading of the file it shows the book as
      // read, and the user has to close it again.
      if (RereadOffered(st.Text())) SimRecordFormShow();
      else platform::ShowWarning(st.Text() + "\n値洗いシミュレーションの訂正を保存できないため、画面を閉じませんでした。", kCaption);
      return;
    }
  }
  SimRecordFormClose();
}

void SimRecordFormShow() {
  if (!SayaSimRecordForm) return;
  SayaSimRecordForm->Redisplay();
  SayaSimRecordForm->show();
}

// Connects the book to the rest of the program. Most entries test for the window themselves, so
// they may be called while the book is closed.
void RegisterSimRecordWindows() {
  nav::Register(nav::KabukaSimRecordOpen, [] { KabukaSimRecordOpen(); });
  nav::Register(nav::KabukaSimCalc, [] {
    // a book of another mode (a pair's) is laid out afresh only once its typing is saved
    const platform::Status laid = SimRecordState.Mode == SimBookMode::Kabuka
                                      ? platform::Status()
                                      : SimBookFill([] { SimRecordLayout(SimBookMode::Kabuka); });
    // A refused layout skips the calculation, since the book in the state is still the pair's.
    // Errors go to the notices and not into a message here; with no window open they wait in the
    // state until the next Redisplay.
    if (!laid) {
      SimRecordState.Notices.push_back(laid.Text());
    } else if (const platform::Status s = KabukaSimCalc(); !s) {
      SimRecordState.Notices.push_back(s.Message());
    }
    if (SayaSimRecordForm) SayaSimRecordForm->Redisplay();
  });
  nav::Register(nav::SimRecordFormShow, [] { SimRecordFormShow(); });
  // Callers from outside get the leaving that saves typed corrections first, not the plain close
  // of the same name.
  nav::Register(nav::SimRecordFormClose, [] { SimRecordFormLeave(); });
  nav::Register(nav::SayaLegSimRecordOpen, [] { SayaLegSimRecordOpen(); });
  nav::Register(nav::SimRecordLastDirection, [](int32_t direction) {
    SimRecordLastDirectionSet(direction);
    if (SayaSimRecordForm) SayaSimRecordForm->Redisplay();
  });
  // "ｽﾃｯﾌﾟ実行" pressed again: the book primed afresh for the chart's current pair
  nav::Register(nav::SayaSimStepRecord, [] { SayaSimRecordOpen(); });
  // Further entrances for the spread code. The result of Open is dropped, as a refusal has already
  // been told to the user.
  SayaSimWindowLink.Open = [] { (void)SayaSimRecordLinkOpen(); };
  SayaSimWindowLink.Follow = [] { SayaSimRecordFollow(); };
  SayaSimWindowLink.Show = [] { SimRecordFormShow(); };
}
