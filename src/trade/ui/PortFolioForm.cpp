/*
 * Shows the portfolio grid with the account's balances and risk figures, and runs the window's
 * commands. Menu items and keys both end in Command, which looks the name up in one table; clicks
 * on a balance or a grid cell take their own paths. A command changes the shared PortFolioState
 * and then either rebuilds through Make or only repaints through Redisplay. PortFolioDisp puts the
 * stock list in hand aside before narrowing it, and ExitPortFoliClick restores it, while a click
 * through to the chart gives it up.
 */
#include "trade/ui/PortFolioForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "lists/ListMake.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "trade/Portfolio.h"
#include "util/TextAdm.h"

QPointer<TPortFolioForm> PortFolioForm;

namespace {
// At a change of data folder. It shows the stocks held.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TPortFolioForm>()};
}  // namespace

std::function<std::optional<PortFolioFontChoice>(const PortFolioFontChoice&)> PortFolioFontAsk =
    [](const PortFolioFontChoice& now) -> std::optional<PortFolioFontChoice> {
  bool ok = false;
  // Points become pixels at 96 dots per inch, passed as a negative size: 12 points give -12 * 96 /
  // 72 = -16.
  QFont initial = platform::MakeQFont(now.Name, -now.Points * 96 / 72);
  // The lambda ends the pump turn as soon as the dialog returns, before its answer is looked at.
  const QFont f = [&] {
    const platform::PumpTurn turn;  // the dialog's own loop
    return QFontDialog::getFont(&ok, initial);
  }();
  if (!ok) return std::nullopt;
  // QFont::pointSize is -1 for a font sized in pixels, so the point size in use is kept then.
  return PortFolioFontChoice{f.family().toStdString(), f.pointSize() > 0 ? f.pointSize() : now.Points};
};

namespace {

constexpr const char* kCaption = "Ｐｏｒｔ Ｆｏｌｉｏ";
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The list in hand before the portfolio narrowed it, put back at the exit.
struct SavedList {
  // Tells an empty list put aside from no list put aside; the count alone could not.
  bool saved = false;
  // Holds count stocks and then the end record, so entries[count] is always valid while saved is
  // true.
  std::vector<MeigaraRecordType> entries;
  int32_t count = 0;
};
// Kept outside the window object, which is deleted at each closing.
SavedList& Saved() {
  static SavedList s;
  return s;
}

// The first text is both the action's object name and the command name, so it must match an entry
// of Commands() exactly; otherwise the menu item does nothing.
const std::pair<const char*, const char*> kMenu[] = {
    {"ExitPortFoli", "ESC/終了"},    {"KouzaSelct", "F2:口座選択"},   {"TokuteibiSisan", "F3:特定日残高試算"},
    {"N1", "F4戻る"},                {"OrderDisp", "F5発注表示"},     {"FontSetUp", "F8フォント設定"},
    {"PrinterSetUp", "F9プリンター設定"}, {"PortFolioPrint", "F11:印刷"},
};
struct Key {
  int vk;
  const char* command;
};
// Esc and F4 both leave the window, and Pause is reached by key only, having no menu item.
const Key kKeys[] = {{platform::VK_ESCAPE, "ExitPortFoli"}, {platform::VK_F4, "N1"},
                     {platform::VK_F2, "KouzaSelct"},       {platform::VK_F3, "TokuteibiSisan"},
                     {platform::VK_F5, "OrderDisp"},        {platform::VK_F8, "FontSetUp"},
                     {platform::VK_F9, "PrinterSetUp"},     {platform::VK_F11, "PortFolioPrint"},
                     {platform::VK_PAUSE, "Pause"}};

// Makes a label with a read-only box to its right. Both belong to the parent widget, so the
// pointer returned must not be deleted by hand.
QLineEdit* Box(QWidget* parent, const char* name, const char* label, int x, int y) {
  auto* l = new QLabel(QString::fromUtf8(label), parent);
  l->setGeometry(x, y, 90, 22);
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(x + 92, y, 130, 22);
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return e;
}

}  // namespace

TPortFolioForm::TPortFolioForm() {
  setObjectName("PortFolioForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kCaption));
  setFont(platform::MakeQFont("ＭＳ Ｐゴシック", -12));
  menuBar()->setFont(font());
  for (const auto& [name, caption] : kMenu) {
    QAction* a = menuBar()->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    const std::string n = name;
    connect(a, &QAction::triggered, this, [this, n] { Command(n); });
  }
  auto* body = new QWidget(this);
  setCentralWidget(body);
  Kouzamei = new QLabel(QString::fromUtf8("本口座"), body);
  Kouzamei->setObjectName("Kouzamei");
  Kouzamei->setGeometry(5, 6, 150, 22);
  KijyunDate = Box(body, "KijyunDate", "基準日", 5, 34);
  Koza_Genkin = Box(body, "Koza_Genkin", "現金残高", 240, 6);
  Koza_MMF = Box(body, "Koza_MMF", "債権残高", 240, 34);
  Koza_Shikin = Box(body, "Koza_Shikin", "資金残高", 240, 62);
  Koza_Soneki = Box(body, "Koza_Soneki", "損益残高", 475, 6);
  Percnt2Edit = Box(body, "Percnt2Edit", "２％ルール", 475, 34);
  Percnt6Edit = Box(body, "Percnt6Edit", "６％ルール", 475, 62);
  RiskTTL = Box(body, "RiskTTL", "リスク合計", 710, 34);
  ShikinYoyuu = Box(body, "ShikinYoyuu", "仕掛資金余裕", 710, 62);
  // These three balances can be changed by a click, which eventFilter turns into Balance; the
  // other boxes only show values.
  for (QLineEdit* e : {Koza_Genkin, Koza_MMF, Koza_Soneki}) e->installEventFilter(this);

  PortFolioGridView = new platform::TextGridView(body);
  PortFolioGridView->setObjectName("PortFolioGrid");
  PortFolioGridView->SetDefaultRowHeight(18);
  PortFolioGridView->SetCellFont(PortFolioState.PrintFontName, -13);
  for (int c : {pfcol::Kabusu, pfcol::Kabuka, pfcol::Shikake, pfcol::Jika, pfcol::JikaSogaku, pfcol::Soneki,
                pfcol::SonekiPct, pfcol::Nenritsu, pfcol::Stop, pfcol::Risk, pfcol::RiskPct, pfcol::Order})
    PortFolioGridView->SetColAlign(c, platform::GridAlign::Right);
  // The view is given the address of the shared grid, so after a build a Refresh is enough to show
  // the new contents.
  PortFolioGridView->SetGrid(&PortFolioGrid);
  PortFolioGridView->setGeometry(5, 100, 933, 525);
  PortFolioGridView->installEventFilter(this);
  // In a Qt scroll area the mouse events go to the viewport and the keys to the view itself, hence
  // a filter on each.
  PortFolioGridView->viewport()->installEventFilter(this);
  connect(PortFolioGridView, &platform::TextGridView::CellClicked, this, [this](int col, int row) { GridClick(col, row); });
  HoyuNotice = new QLabel(body);
  HoyuNotice->setObjectName("HoyuNotice");
  HoyuNotice->setWordWrap(true);
  HoyuNotice->setGeometry(5, 627, 933, 36);
  HoyuNotice->hide();

  const QRect area = platform::WorkArea();
  const int w = 960, h = 700;
  // Centres the window in the work area: a width of 1920 gives (1920 - 960) / 2 = 480 from its
  // left edge. The max keeps the left edge inside an area narrower than the window.
  const int l = area.isEmpty() ? 0 : area.x() + std::max(0, (area.width() - w) / 2);
  const int t = area.isEmpty() ? 0 : area.y() + std::max(0, (area.height() - h) / 2);
  platform::PlaceWindow(this, QRect(l, t, w, h));
  PortFolioForm = this;
}

TPortFolioForm::~TPortFolioForm() {
  // A released window is destroyed later, when the pointer may already name a newer one, so it is
  // cleared only if it is still this window.
  if (PortFolioForm == this) PortFolioForm = nullptr;
}

// The window is shown before the build, and the controls are refilled even when the build fails,
// from whatever state it left.
void TPortFolioForm::Make() {
  show();
  platform::RunCommand([] { return PortFolioMake(); }, kCaption);
  Redisplay();
}

void TPortFolioForm::Redisplay() {
  const PortFolioStateType& s = PortFolioState;
  // With no caption in the state, the title set earlier stays.
  if (!s.Caption.empty()) setWindowTitle(Q(s.Caption));
  Kouzamei->setText(Q(s.Kouzamei));
  KijyunDate->setText(Q(PadLeft(s.KijyunDate, 15)));
  Koza_Genkin->setText(Q(s.KozaGenkin));
  Koza_MMF->setText(Q(s.KozaMMF));
  Koza_Shikin->setText(Q(s.KozaShikin));
  Koza_Soneki->setText(Q(s.KozaSoneki));
  Percnt2Edit->setText(Q(s.Percnt2));
  Percnt6Edit->setText(Q(s.Percnt6));
  RiskTTL->setText(Q(s.RiskTTL));
  ShikinYoyuu->setText(Q(s.ShikinYoyuu));
  HoyuNotice->setText(Q(s.Notice));
  HoyuNotice->setVisible(!s.Notice.empty());
  // Adding 36, half of 72, rounds the pixel size to the nearest: 11 points give (1056 + 36) / 72 =
  // 15, where plain division would give 14.
  PortFolioGridView->SetCellFont(s.PrintFontName, -(s.PrintFontSize * 96 + 36) / 72);
  PortFolioGridView->Refresh();
}

namespace {
using FormCommand = std::function<void(TPortFolioForm&)>;
// Built at the first call and kept. A command added here is reachable by name at once, but needs
// its own line in kMenu or kKeys to be offered to the user.
const std::vector<std::pair<std::string, FormCommand>>& Commands() {
  static const std::vector<std::pair<std::string, FormCommand>> table = {
      {"ExitPortFoli", [](TPortFolioForm& f) { f.ExitPortFoliClick(); }},
      {"N1", [](TPortFolioForm& f) { f.ExitPortFoliClick(); }},
      {"Pause", [](TPortFolioForm&) { RunFlag = 0; }},
      {"KouzaSelct",
       [](TPortFolioForm& f) {
         // When the change of account is refused, the portfolio shown is left without a rebuild.
         if (!platform::ReportStatus(PortFolioNextAccount(), kCaption)) return;
         f.Make();
       }},
      {"TokuteibiSisan",
       [](TPortFolioForm& f) {
         auto tell = [](const std::string& t) { platform::ShowMessage(t, kCaption); };
         if (!nav::Ready(nav::InputDateToBarIndex, tell)) return;
         // A question left without an answer keeps the current bar, and the portfolio is still
         // rebuilt for it.
         CurBarIndex = nav::Ask(nav::InputDateToBarIndex, std::string("ＰＯＲＴＦＯＬＩＯ実施期日"), CurBarIndex,
                                LoadedBarCount)
                           .value_or(CurBarIndex);
         f.Make();
       }},
      {"OrderDisp",
       [](TPortFolioForm& f) {
         // Only the grid's order column is filled here, so a repaint does and no rebuild is run.
         PortFolioOrderColumn();
         f.Redisplay();
       }},
      {"FontSetUp",
       [](TPortFolioForm& f) {
         auto& s = PortFolioState;
         auto c = PortFolioFontAsk(PortFolioFontChoice{s.PrintFontName, s.PrintFontSize});
         if (!c) return;
         s.PrintFontName = c->Name;
         s.PrintFontSize = c->Points;
         f.Redisplay();
       }},
      {"PrinterSetUp", [](TPortFolioForm&) { (void)platform::Printer().SetupDialog(); }},
      {"PortFolioPrint",
       [](TPortFolioForm&) {
         platform::DialogAsker ask;
         platform::RunCommand([&ask] { return PortFolioPrint(ask); }, kCaption);
       }},
  };
  return table;
}
}  // namespace

bool TPortFolioForm::Command(const std::string& name) {
  for (const auto& [n, run] : Commands())
    if (n == name) {
      run(*this);
      return true;
    }
  return false;
}

bool TPortFolioForm::FormKeyDown(int vk, uint8_t shift) {
  // Bits other than Shift, Ctrl and Alt are dropped first, so they cannot make a plain key look
  // modified. A key with one of the three held is left to Qt.
  shift &= platform::ssShift | platform::ssCtrl | platform::ssAlt;
  if (shift != 0) return false;
  for (const Key& k : kKeys)
    if (k.vk == vk) return Command(k.command);
  return false;
}

bool TPortFolioForm::eventFilter(QObject* watched, QEvent* event) {
  // Keys are caught here before the focused child handles them; returning true keeps a command key
  // from being acted on twice.
  if (event->type() == QEvent::KeyPress && platform::KeyForWindow(watched, event)) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(platform::QtKeyToVk(*ke), platform::ShiftStateOf(ke->modifiers()))) return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    // The numbers must agree with those Balance, PortFolioBalancePromptOf and PortFolioBalanceSet
    // take: 0 cash, 1 MMF, 2 profit and loss.
    if (watched == Koza_Genkin) Balance(0);
    else if (watched == Koza_MMF) Balance(1);
    else if (watched == Koza_Soneki) Balance(2);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TPortFolioForm::Balance(int kind) {
  const PortFolioBalancePrompt p = PortFolioBalancePromptOf(kind);
  QLineEdit* e = kind == 0 ? Koza_Genkin : kind == 1 ? Koza_MMF : Koza_Soneki;
  auto a = platform::Dialogs().InputQuery(p.Caption, p.Prompt, Trim(e->text().toStdString()));
  if (!a || Trim(*a) == Trim(e->text().toStdString())) return;  // cancelled or unchanged
  // After a refusal the reason is told, and the repaint shows the state as it then stands.
  platform::ReportStatus(PortFolioBalanceSet(kind, *a), kCaption);
  Redisplay();
}

void TPortFolioForm::GridClick(int col, int row) {
  const int32_t code = PortFolioCodeAt(col, row);
  if (code == 0) return;
  // The list is loaded again because the current one may be narrowed to the holdings; a failure
  // leaves the window open and the kept list untouched.
  if (!platform::ReportStatus(MeigaraListLoad(), kCaption)) return;
  // The list just loaded takes the place of the one put aside, which a later exit must not write
  // over it.
  Saved() = {};
  const int32_t index = MeigaraIndexFind(code);
  // 9999 is the answer for a code not in the list; the window then stays open.
  if (index == 9999) return;
  CurMeigaraIndex = index;
  PriceAxisBase = 0;
  Release();
  nav::Call(nav::ChartDisp);
}

// Deletion is deferred because this runs inside the window's own event handlers. The pointer is
// cleared at once, so the next PortFolioDisp makes a new window, and the flag makes a second call
// do nothing.
void TPortFolioForm::Release() {
  if (released_) return;
  released_ = true;
  PortFolioForm = nullptr;
  hide();
  deleteLater();
}

void TPortFolioForm::ExitPortFoliClick() {
  SavedList& s = Saved();
  if (s.saved) {
    // The list kept at the opening, each stock's record as the master list
    // now stands: marks set while the portfolio was open stay, a stock
    // deleted meanwhile (from the chart) leaves it and the records after it
    // take their new numbers, so that a later save of the list writes each
    // stock over its own record and brings nothing older back.
    std::vector<MeigaraRecordType> kept(s.entries.begin(), s.entries.begin() + s.count);
    const int32_t back = ReturnMeigaraIndex;
    // List positions count from 1 and the vector from 0. The code is remembered because the
    // position may shift when stocks were deleted; 0 means there is no valid place to return to.
    const uint16_t backCode = back >= 1 && back <= s.count ? kept[size_t(back - 1)].Code : 0;
    MeigaraRecordType end = s.entries[size_t(s.count)];
    // The end record must carry at least 9999, so a lower code is raised.
    if (end.Code < 9999) end.Code = 9999;
    if (platform::ReportStatus(MeigaraListFromMaster(kept), kCaption) && backCode != 0) {
      // the stock to return to, or the one that took its place
      ReturnMeigaraIndex = std::min<int32_t>(back, std::max<int32_t>(1, int32_t(kept.size())));
      // Looks for the stock at its new place. With 10, 20, 30 kept and a return to 2, deleting 10
      // moves stock 20 to place 1; deleting 20 finds nothing, and the place stays 2, now stock 30.
      for (size_t k = 0; k < kept.size(); ++k)
        if (kept[k].Code == backCode) ReturnMeigaraIndex = int32_t(k) + 1;
    }
    MeigaraCount = int32_t(kept.size());
    for (int32_t i = 0; i < MeigaraCount; ++i) MeigaraList[i + 1] = kept[size_t(i)];
    // The end record follows the last stock directly, even when the list has become shorter.
    MeigaraList[MeigaraCount + 1] = end;
    // Emptied so that a later exit does not restore the same list again.
    s = {};
  }
  // Set after the restore, since ReturnMeigaraIndex may have been moved above and counts in the
  // restored list.
  CurMeigaraIndex = ReturnMeigaraIndex;
  Release();
  ListTitle = PrevListTitle;
  PrevMeigaraCode = 0;
  nav::ReturnTo(PortFolioCallerName);
}

void TPortFolioForm::keyPressEvent(QKeyEvent* e) {
  if (FormKeyDown(platform::QtKeyToVk(*e), platform::ShiftStateOf(e->modifiers()))) return;
  QMainWindow::keyPressEvent(e);
}

void TPortFolioForm::closeEvent(QCloseEvent* e) {
  // the close box leaves as Esc does: the list and the stock put back, the caller shown
  if (!released_) ExitPortFoliClick();
  e->accept();
}

void PortFolioDisp() {
  if (!PortFolioForm) new TPortFolioForm;
  // A list counts as holdings by its title alone: the fixed one or one of the three group names.
  // An unnamed group is skipped, or an empty title would match it.
  bool holdingList = ListTitle == "保有銘柄";
  for (int g = 0; g < 3; ++g)
    if (!TeisuRec.MeigaraGroupName[g].Get().empty() && ListTitle == TeisuRec.MeigaraGroupName[g].Get()) holdingList = true;
  if (!holdingList) {
    SavedList& s = Saved();
    s.saved = true;
    s.count = MeigaraCount;
    // Records 1 to count + 1 are copied: with 3 stocks, places 1 to 4, the fourth being the end
    // record.
    s.entries.assign(&MeigaraList[1], &MeigaraList[1] + MeigaraCount + 1);  // the end record too
    // When the holdings list is not made, nothing is kept aside and the exit leaves the list as it
    // is.
    if (!SyoyuListMake()) s = {};
  }
  PortFolioForm->Make();
}
