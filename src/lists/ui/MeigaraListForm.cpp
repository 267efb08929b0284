/*
 * Draws the stock list and the pair list in one window and turns its menu items, keys and cell
 * clicks into list commands. A display call runs a builder, Apply sets menus, caption and bounds
 * from the shape it returns, and ShowRows places the cursor once the window is up. The cells live
 * in the shared MeigaraGrid, and ChartKind decides whether a command takes the stock or the pair
 * side. Clicks are queued and end in ClickDone, which may open a chart or release the window.
 * Display calls can replace the window, so code that follows one goes through the MeigaraListForm
 * pointer, not through its own members.
 */
#include "lists/ui/MeigaraListForm.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "app/AppState.h"
#include "app/ListState.h"
#include "app/PairsState.h"
#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "lists/MeigaraListOut.h"
#include "lists/MeigaraSakujyo.h"
#include "lists/MeigaraSayaCmd.h"
#include "lists/MeigaraSayaList.h"
#include "lists/MeigaraSort.h"
#include "lists/MeigaraYamaTani.h"
#include "platform/Printer.h"
#include "platform/Dialogs.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

// Release empties this before the window is really deleted, so a display call in between makes a
// new window. A window that was merely closed stays here, hidden, and the stock displays use it
// again.
QPointer<TMeigaraListForm> MeigaraListForm;

namespace {
// At a change of data folder. The list's edits are saved as they are made.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TMeigaraListForm>()};
}  // namespace

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void NotYet() { platform::ShowMessage(nav::NotAvailableText); }

void Tell(const std::string& line) { platform::ShowMessage(line); }

// The list window and the chart shown again after a stock was deleted.
void MeigaraSakujyoShow();
// The stock layout on show built again on the list in hand (the edit lock stays).
void ShownLayoutRebuild();
// After a command that failed: the window drawn again when the list in hand
// is no longer the one it shows, so that the next click acts on what it shows.
void RedrawWhenListMoved() {
  // A hidden window is left alone, and so is a pair list, because ShownLayoutRebuild handles the
  // stock layouts alone.
  if (MeigaraListForm && MeigaraListForm->isVisible() && !IsSayaKind(ChartKind) && !MeigaraListShownCheck(true))
    ShownLayoutRebuild();
}

// Packs the modifiers into the click bits, so Shift and Ctrl together give ClickShift | ClickCtrl.
// Callers take the value while the keys are still known and hand it to the command.
uint8_t KeysOf(Qt::KeyboardModifiers m) {
  uint8_t k = 0;
  if (m & Qt::ShiftModifier) k |= ClickShift;
  if (m & Qt::ControlModifier) k |= ClickCtrl;
  if (m & Qt::AltModifier) k |= ClickAlt;
  return k;
}

// The window's commands by the names of their menu items.
using Command = void (TMeigaraListForm::*)();
// The names must match those given to Add, since the constructor joins items and commands by name.
// Two items may share a command, as ListPrint and ListPrint2 do.
const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> table = {
      {"ExitMeigara", &TMeigaraListForm::ExitMeigaraClick},
      {"CrrctnAuth", &TMeigaraListForm::CrrctnAuthClick},
      {"RegistAllKaijyo", &TMeigaraListForm::RegistAllKaijyoClick},
      {"MeigaraJyogai", &TMeigaraListForm::MeigaraJyogaiClick},
      {"YamaTaniYearRatio", &TMeigaraListForm::YamaTaniYearRatioClick},
      {"MenuHeikouSelct", &TMeigaraListForm::MenuHeikouSelctClick},
      {"MenuKoteiKaijyo", &TMeigaraListForm::MenuKoteiKaijyoClick},
      {"CSVMeigaraRead", &TMeigaraListForm::CSVMeigaraReadClick},
      {"ListPrint", &TMeigaraListForm::ListPrintClick},
      {"ListPrint2", &TMeigaraListForm::ListPrintClick},
      {"CSVMeigaraMake", &TMeigaraListForm::CSVMeigaraMakeClick},
      {"PrintSet", &TMeigaraListForm::PrintSetClick},
      {"Help", &TMeigaraListForm::HelpClick},
      // the pair list view's commands
      {"SortA", &TMeigaraListForm::SortAClick},
      {"SortB", &TMeigaraListForm::SortBClick},
      {"SayaCodeJunSort", &TMeigaraListForm::SayaCodeJunSortClick},
      {"SortSayaMbr", &TMeigaraListForm::SortSayaMbrClick},
      {"MenuSortSeisekiJun", &TMeigaraListForm::MenuSortSeisekiJunClick},
      {"SayaNoClear", &TMeigaraListForm::SayaNoClearClick},
      {"DupeSakujyo", &TMeigaraListForm::DupeSakujyoClick},
      {"MenuAllSakujyo", &TMeigaraListForm::MenuAllSakujyoClick},
      {"MenuSakujyo", &TMeigaraListForm::MenuSakujyoClick},
      {"MenuSakujyoRow", &TMeigaraListForm::MenuSakujyoClick},
      {"MeigaraToroku", &TMeigaraListForm::SayaPairTourokuClick},
      {"SayaListCSVMake", &TMeigaraListForm::SayaListCSVMakeClick},
      {"GyakuHibu", &TMeigaraListForm::GyakuHibuClick},
  };
  return table;
}

// Items that do nothing when chosen, by their names: "逆日歩表示" has nothing
// to show, the MACD deviation detection has no rule, and "鞘リストCSV作成実行"
// (always hidden) has no command of its own: the list's output runs from the
// spread print window that "鞘銘柄印刷/ CSVFile作成　設定" opens.
// The pair list's detection menu: item name and caption.
const std::vector<std::pair<const char*, const char*>>& DetectionItems() {
  static const std::vector<std::pair<const char*, const char*>> items = {
      {"MenuShikakeKenshutuStcas", "仕掛検出ＳＴＣＡＳ"},
      {"MenuShikakeKenshutuMacd", "仕掛検出ＭＡＣＤ乖離"},
      {"MenuShikakeKenshutuPara", "仕掛検出パラボリック"},
      {"MenuShikakeKenshutuBoli", "仕掛検出ボリンジャー"},
      {"MenuKesaiKenshutu", "F8決裁検出"}};
  return items;
}

const std::set<std::string>& NoActionItems() {
  static const std::set<std::string> names = {"GyakuHibu", "MenuShikakeKenshutuMacd", "SayaListCSVMakeDo"};
  return names;
}

// The titles of the named lists whose bit "F3登録一括解除" clears.
bool ListBitTitle(const std::string& title) {
  static const char* const titles[] = {"買候補",   "売候補",   "保有候補",   "元保有候補", "過去保有候補",
                                       "上昇候補", "下降候補", "注目銘柄",   "表示銘柄",   "発注銘柄",
                                       "信用売銘柄", "信用買銘柄"};
  for (const char* t : titles)
    if (title == t) return true;
  // Unused group names are skipped, otherwise an empty title would match the first empty group and
  // show the item.
  for (const auto& name : TeisuRec.MeigaraGroupName)
    if (!name.Get().empty() && name.Get() == title) return true;
  return false;
}

}  // namespace

TMeigaraListForm::TMeigaraListForm() {
  setObjectName("MeigaraListForm");
  setWindowTitle(Q("銘柄リスト"));
  // Closing must hide the window and not destroy it, as the stock displays reuse the hidden one.
  // Release is the way to get rid of it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowFlag(Qt::WindowStaysOnTopHint);

  QMenuBar* bar = menuBar();
  // F1 is bound to the item itself; the Esc of the caption is taken by WindowKey. With a null menu
  // the item sits directly on the menu bar.
  Add(nullptr, "ExitMeigara", "Esc/F1終了", Qt::Key_F1);
  Add(nullptr, "CrrctnAuth", "F2登録修正不可", Qt::Key_F2);
  Add(nullptr, "RegistAllKaijyo", "F3登録一括解除", Qt::Key_F3);
  Add(nullptr, "MeigaraJyogai", "Ｆ4銘柄除外", Qt::Key_F4);
  Add(nullptr, "MeigaraToroku", "F6銘柄登録", Qt::Key_F6);
  Add(nullptr, "MenuSakujyo", "Del:銘柄削除", Qt::Key_Delete);
  adm_ = bar->addMenu(Q("管理"));
  adm_->setObjectName("MenuMeigaraAdm");
  Add(adm_, "YamaTaniYearRatio", "山谷年換算利益率");
  Add(adm_, "SayaListCSVMake", "鞘銘柄印刷/ CSVFile作成　設定");
  Add(adm_, "SayaListCSVMakeDo", "鞘リストCSV作成実行");
  Add(adm_, "SortA", "ＳＯＲＴ-A銘柄");
  Add(adm_, "SortB", "ＳＯＲＴ-Ｂ銘柄");
  Add(adm_, "SayaCodeJunSort", "ＳＯＲＴ-鞘ＣＯＤＥ順");
  Add(adm_, "SortSayaMbr", "ＳＯＲＴ-鞘番号");
  Add(adm_, "MenuSortSeisekiJun", "Ｓｏｒｔ成績順");
  Add(adm_, "MenuHeikouSelct", "平行ＳＯＲＴ");
  Add(adm_, "SayaNoClear", "鞘番号一括解除");
  Add(adm_, "MenuAllSakujyo", "鞘ＰＡＩＲ全削除");
  Add(adm_, "MenuSakujyoRow", "指定行鞘ＰＡＩＲ削除");
  Add(adm_, "DupeSakujyo", "重複（ＤＵＰＥ）削除");
  Add(adm_, "MenuKoteiKaijyo", "固定解除");
  Add(adm_, "GyakuHibu", "逆日歩表示");
  Add(nullptr, "CSVMeigaraRead", "鞘銘柄CSV File読込");
  Add(nullptr, "ListPrint", "F11銘柄印刷");
  Add(nullptr, "ListPrint2", "銘柄印刷");
  Add(nullptr, "CSVMeigaraMake", "銘柄CSV File作成", Qt::Key_F9)->setToolTip(Q("銘柄ファイルを作成します"));
  Add(nullptr, "PrintSet", "印刷設定", Qt::Key_F10);
  Add(nullptr, "Help", "F12Help");
  // The help item is hidden; its key still answers.
  auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F12), this);
  connect(helpKey, &QShortcut::activated, this, [this] { HelpClick(); });
  // F11 prints whenever the layout offers printing ("銘柄印刷"), its own item hidden or not.
  auto* printKey = new QShortcut(QKeySequence(Qt::Key_F11), this);
  connect(printKey, &QShortcut::activated, this, [this] {
    if (Item("ListPrint2")->isEnabled()) ListPrintClick();
  });
  // Every item runs its command; the items with no action are named above.
  for (auto& [name, a] : items_) {
    // The command table is asked first, so the no-action set counts just for names the table
    // lacks. A name in neither gets the "not available" message.
    auto it = Commands().find(name);
    if (it != Commands().end()) connect(a, &QAction::triggered, this, [this, run = it->second] { (this->*run)(); });
    else if (!NoActionItems().count(name)) connect(a, &QAction::triggered, this, [] { NotYet(); });
  }
  // The pair list's detection menu: the spread chart's detections, run by
  // the items' names ("仕掛検出ＭＡＣＤ乖離" has no action).
  detect_ = menuBar()->addMenu(Q("検出"));
  detect_->setObjectName("MenuKenshutu");
  // These items join items_ after the loop above has run. Were they added before it, those without
  // a command would be wired to NotYet there as well, and a choice would run both handlers.
  for (const auto& [name, text] : DetectionItems()) {
    QAction* a = Add(detect_, name, text);
    if (NoActionItems().count(name)) continue;
    connect(a, &QAction::triggered, this, [item = std::string(name)] {
      if (!SayaListDetect(item)) NotYet();
    });
  }

  body_ = new QWidget(this);
  setCentralWidget(body_);
  grid_ = new platform::TextGridView(body_);
  grid_->setObjectName("MeigaraGrid");
  grid_->SetDefaultRowHeight(MeigaraRowHeight);
  grid_->SetCellFont("ＭＳ ゴシック", -13);
  grid_->SetGrid(&MeigaraGrid);
  // Both are watched because mouse releases are taken from the viewport, while a key press may
  // arrive at the grid or at its viewport.
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  grid_->setFocus();
  // The list is shown again only after the click is over: the grid is never
  // rebuilt under its own mouse event.
  connect(
      grid_, &platform::TextGridView::HeaderClicked, this,
      [this](int col) { HeaderClick(col, KeysOf(QGuiApplication::keyboardModifiers())); }, Qt::QueuedConnection);
  // Has to come last: it works on the items, the management menu and the grid made above.
  FormCreate();
}

TMeigaraListForm::~TMeigaraListForm() {
  // The delayed deletion may run when a newer window is already in the pointer, so the pointer is
  // emptied just when it still names this one.
  if (MeigaraListForm == this) MeigaraListForm = nullptr;
}

// The name is the key under which Item and the command table find the action, so it has to be
// unique: a second Add with the same name would take over the entry in items_. A key of 0 means no
// shortcut.
QAction* TMeigaraListForm::Add(QMenu* menu, const char* name, const char* text, int key) {
  QAction* a = menu ? menu->addAction(Q(text)) : menuBar()->addAction(Q(text));
  a->setObjectName(name);
  if (key) a->setShortcut(QKeySequence(key));
  items_[name] = a;
  return a;
}

// Gives null for an unknown name. FormCreate tests for that, but Apply and CrrctnAuthClick use the
// result directly, so the names they list must have been added in the constructor.
QAction* TMeigaraListForm::Item(const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

// Puts lock and menus back to their starting state. It runs for a new window and again when Disp
// is called as fresh, and it locks editing each time; displays that must keep an open lock
// therefore avoid it.
void TMeigaraListForm::FormCreate() {
  MeigaraEditEnabled = 0;
  if (QAction* a = Item("CrrctnAuth")) a->setText(Q("F2登録修正不可"));
  auto show = [this](const char* name, bool visible, bool enabled = true) {
    if (QAction* a = Item(name)) {
      a->setVisible(visible);
      a->setEnabled(enabled);
    }
  };
  show("MeigaraJyogai", false);
  // Disabled as well as hidden, because the F11 shortcut asks whether ListPrint2 is enabled and
  // would otherwise print in a layout without output.
  for (const char* n : {"ListPrint2", "CSVMeigaraMake", "PrintSet", "ListPrint"}) show(n, false, false);
  show("CSVMeigaraRead", false);
  // Decided here by the list title at the time of the reset. Apply does not touch this item, so a
  // display that is not fresh keeps the earlier choice.
  show("RegistAllKaijyo", ListBitTitle(ListTitle));
  show("MeigaraToroku", false);
  show("MenuSakujyo", false);
  show("Help", false);
  adm_->menuAction()->setVisible(true);
  show("CrrctnAuth", true);
  show("CSVMeigaraRead", true);
  if (IsSayaKind(ChartKind)) {
    setWindowTitle(Q("鞘銘柄リスト" + SayaListPath));
    const MeigaraListShape s = SayaGridSetup(MeigaraListMode, SayaListCount);
    grid_->Refresh();
    // The shape's height covers the client area without the menu bar, so the bar's height is
    // added, here as in Apply.
    resize(s.ClientWidth, s.ClientHeight + menuBar()->sizeHint().height());
    FitGrid();
  }
}

// Expects a shape from a builder that succeeded. Menus come first, then the grid, then the bounds;
// the caller shows the window afterwards, so it appears already in place.
void TMeigaraListForm::Apply(const MeigaraListShape& s) {
  const MeigaraListMenus& m = s.Menus;
  adm_->menuAction()->setVisible(m.Adm);
  detect_->menuAction()->setVisible(m.SayaItems);
  for (const char* n : {"SayaListCSVMake", "SayaListCSVMakeDo", "MenuSortSeisekiJun", "SayaNoClear", "MenuSakujyo",
                        "MenuAllSakujyo", "DupeSakujyo", "MenuKoteiKaijyo", "MenuHeikouSelct", "SortA", "SortB",
                        "SayaCodeJunSort", "SortSayaMbr", "MenuSakujyoRow"})
    Item(n)->setVisible(m.SayaItems);
  Item("YamaTaniYearRatio")->setVisible(m.YamaTani);
  Item("CSVMeigaraRead")->setVisible(m.CsvRead);
  for (const char* n : {"ListPrint2", "CSVMeigaraMake", "PrintSet"}) {
    Item(n)->setVisible(m.Output);
    Item(n)->setEnabled(m.Output);
  }
  setWindowTitle(Q(s.Caption));
  grid_->SetGrid(&MeigaraGrid);
  grid_->Refresh();

  const int menuH = menuBar()->sizeHint().height();
  const int32_t cw = s.ClientWidth, ch = s.ClientHeight + menuH;
  int32_t h = ch, w = cw, l = x(), t = y();
  placeKey_ = s.PosKey;  // the key its bounds go back under when it closes
  const platform::Result<bool> stored = FormPositionLoad(s.PosKey, h, w, l, t);
  // A failed look-up and a key with nothing stored both end in the computed size, but just the
  // second is written back below.
  if (!stored || !stored.Value()) {
    // First time in this layout: the computed size, centred.
    const QRect area = platform::WorkArea();
    w = cw;
    h = ch;
    // Half of the space left over goes to each side. With a work area 1920 wide starting at 0 and
    // a window 801 wide, l becomes 559, the half pixel being cut off by the cast.
    l = area.x() + static_cast<int32_t>((area.width() - w) * 0.5);
    t = area.y() + static_cast<int32_t>((area.height() - h) * 0.5);
  } else if (s.Bounds == ListBoundsUse::PlaceOnly) {
    // The stored corner is kept and the stored size dropped. If 900 x 600 at (40, 30) was stored
    // and the shape asks for 700 x 500, the window opens 700 x 500 at (40, 30).
    w = cw;
    h = ch;
  }
  platform::PlaceKept(this, QRect(l, t, w, h));
  // A layout met the first time keeps where it stands now (centred), so that
  // it opens there again after an Esc, which leaves without storing bounds;
  // a folder that cannot be written keeps nothing, as the look-up above.
  if (stored && !stored.Value()) (void)FormPositionSave(s.PosKey, h, w, l, t);
  // Called outright, since Qt sends no resize event when the size stays the same and holds it back
  // while the window is hidden.
  FitGrid();
}

void TMeigaraListForm::ShowRows(const MeigaraListShape& s) {
  grid_->Refresh();
  // The cursor goes to the first column that is not fixed. The top row is set after it, so that
  // the shape's value decides the scroll position even if selecting the cell scrolls the grid.
  grid_->SetCurrent(MeigaraGrid.FixedCols, s.SelRow);
  grid_->SetTopRow(s.TopRow);
}

void TMeigaraListForm::FitGrid() {
  // The test covers a call made before the body exists. Below, the margin is taken off on both
  // sides and the result held at 0, so a very small window gives no negative size.
  if (!body_) return;
  const int w = std::max(0, body_->width() - 2 * MeigaraGridLeft);
  const int h = std::max(0, body_->height() - 2 * MeigaraGridLeft);
  grid_->setGeometry(MeigaraGridLeft, MeigaraGridLeft, w, h);
}

void TMeigaraListForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  FitGrid();
}

void TMeigaraListForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  raise();
}

// The object lives on and stays in MeigaraListForm. This is the way out that stores the bounds;
// Release hides the window without a close event and so passes this by.
void TMeigaraListForm::closeEvent(QCloseEvent* e) {
  // The close box only hides the window; its bounds are kept for the layout.
  e->accept();
  // under the key of the layout it shows, the one it was placed from
  const platform::Status st = FormPlaceSave(placeKey_.empty() ? MeigaraListPosKey(MeigaraListMode) : placeKey_, this);
  // Set even when the bounds could not be stored; the warning about that comes last and holds
  // nothing up.
  if (IsSayaKind(ChartKind)) SayaChartReady = 1;
  else ChartDrawDone = 1;
  if (!st) platform::ShowWarning(st.Text());
}

// F1, Esc and L all end here. A failed save of the pair list is reported, but the window goes all
// the same, and its bounds are not stored.
void TMeigaraListForm::ExitMeigaraClick() {
  if (IsSayaKind(ChartKind)) {
    // the pair list the window shows, refused when another one is in hand now
    if (pairList_.Filled()) platform::ReportStatus(SayaListSave(pairList_.Subject()));
    MeigaraEditEnabled = 0;
    const uint8_t m = MeigaraListMode;
    // These four modes fall back to 0 on leaving a pair list; other modes stay as they are.
    if (m == ListModeSayaBoli || m == ListModeSayaPara || m == ListModeSayaStoch || m == ListModeSayaKessai)
      MeigaraListMode = 0;
  }
  Release();
}

void TMeigaraListForm::ReleaseNow() { Release(); }

// The pointer is emptied first, so that a display call right afterwards makes a new window. The
// deletion is delayed because the call often comes from this window's own menu item or click,
// whose code is still running on the object.
void TMeigaraListForm::Release() {
  if (MeigaraListForm == this) MeigaraListForm = nullptr;
  hide();
  deleteLater();
}

void TMeigaraListForm::HelpClick() {
  // the help text shown is the one saved back: the data folder's, as every
  // help text of the program
  const std::string help = DataFolder + "Meigara.Hlp";
  MemoTargetFile = help;
  nav::Open(nav::MemoFormOpen, [](const std::string& line) { platform::ShowMessage(line); }, help,
            std::string("ＨＥＬＰ：Velmora[銘柄Ｌｉｓｔ]の使い方"));
}

// True means the key is used up; false lets it go on to the grid. Pause and Control set their
// flags and are passed on, so the grid still sees them.
bool TMeigaraListForm::WindowKey(int key) {
  switch (key) {
    case Qt::Key_Pause:
      RunFlag = 0;
      return false;
    case Qt::Key_Escape:
    case Qt::Key_L:
      ExitMeigaraClick();
      return true;
    case Qt::Key_Control:
      CtrlHeld = 1;
      return false;
    // On a pair list the key is left to the shortcut of the menu item, which that layout shows.
    case Qt::Key_Delete:
      // A stock layout keeps "Del:銘柄削除" hidden; its key still answers.
      if (IsSayaKind(ChartKind)) return false;
      MenuSakujyoClick();
      return true;
    default: return false;
  }
}

bool TMeigaraListForm::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && obj == grid_->viewport()) {
    auto* m = static_cast<QMouseEvent*>(e);
    int col = -1, row = -1;
    // Left clicks on body rows alone go on from here; the title rows are served by HeaderClicked.
    if (m->button() == Qt::LeftButton && grid_->CellAt(m->position().toPoint(), &col, &row) &&
        row >= MeigaraGrid.FixedRows) {
      // Read now, because the keys may have been let go by the time the queued call runs.
      const uint8_t keys = KeysOf(m->modifiers());
      // Run once the click is over: a command may release the window or rebuild the grid.
      QMetaObject::invokeMethod(
          this, [this, col, row, keys] { MeigaraGridMouseUp(col, row, keys); }, Qt::QueuedConnection);
    }
  }
  if (e->type() == QEvent::KeyPress && (obj == grid_ || obj == grid_->viewport()) && platform::KeyForWindow(obj, e)) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The & binds before the &&, so this reads: Alt or Shift is down, and the key is L. Alt+L and
    // Shift+L pass through to the grid, while a plain L leaves the window.
    if (k->modifiers() & (Qt::AltModifier | Qt::ShiftModifier) && k->key() == Qt::Key_L) return false;
    if (WindowKey(k->key())) return true;
  }
  return QMainWindow::eventFilter(obj, e);
}

void TMeigaraListForm::HeaderClick(int col, uint8_t keys) {
  if (IsSayaKind(ChartKind)) {
    ClickDone(SayaHeaderClick(col, keys));
    return;
  }
  platform::RunCommand([&] {
    const HeaderSortOutcome out = MeigaraHeaderSort(col, MeigaraGrid);
    if (!out.Reshow) return;
    // Noted beforehand because MeigaraListDisp shows the list as fresh, and FormCreate then locks
    // editing. The toggle below opens the lock again, and is skipped if it is already open.
    const bool editing = MeigaraEditEnabled == 1;
    MeigaraListDisp();
    // the list shown again in another order keeps the edit lock the user opened
    if (editing && MeigaraListForm && MeigaraEditEnabled != 1) MeigaraListForm->CrrctnAuthClick();
    // Comes after the list was built again, so that the build cannot undo the rewritten column.
    // The refresh then brings it to the screen.
    if (out.RewriteSimDates && MeigaraListForm) {
      SimDateColumnRewrite(MeigaraGrid);
      MeigaraListForm->Grid()->Refresh();
    }
  });
}

// ---- clicks and commands ----------------------------------------------------------

ListAsk TMeigaraListForm::Ask() {
  // The list commands receive their dialogs as callbacks, so they can ask and tell without knowing
  // this window.
  ListAsk a;
  a.InputBox = [](const std::string& c, const std::string& p, const std::string& d) {
    return platform::Dialogs().InputBox(c, p, d);
  };
  a.InputQuery = [](const std::string& c, const std::string& p, const std::string& d) {
    return platform::Dialogs().InputQuery(c, p, d);
  };
  a.YesNo = [](const std::string& t) { return platform::AskYesNo(t); };
  a.YesNoCancel = [](const std::string& t) { return platform::Dialogs().ConfirmYesNoCancel(t, "", {}); };
  a.OpenFile = [](const std::string& c, const std::string& f, const std::string& fl) {
    return platform::Dialogs().OpenFileName(c, f, fl);
  };
  a.Tell = Tell;
  // The callbacks may be called after the window has gone. The guarded pointer is null by then,
  // and the caption change does nothing.
  QPointer<TMeigaraListForm> self = this;
  a.Caption = [self](const std::string& t) {
    if (self) self->setWindowTitle(Q(t));
  };
  return a;
}

void TMeigaraListForm::MeigaraGridMouseUp(int col, int row, uint8_t keys) {
  const ListAsk ask = Ask();
  // The leading :: picks the free function; without it the name would mean this member. The asker
  // is passed by address and lives just until the call returns.
  ClickDone(::MeigaraGridMouseUp(ListClick{col, row, keys, &ask}));
}

void TMeigaraListForm::ClickDone(const platform::Result<ListClickOutcome>& outcome) {
  // Drawn before the status is looked at, as a command may have changed cells before it failed.
  grid_->Refresh();
  if (!platform::ReportStatus(outcome.status())) {
    RedrawWhenListMoved();
    return;
  }
  switch (outcome.Value()) {
    case ListClickOutcome::None:
    case ListClickOutcome::Repaint: break;
    case ListClickOutcome::OpenChart:
      // Release leaves without storing the bounds, whereas the next case uses close, which stores
      // them and keeps the window for reuse.
      Release();
      nav::Open(nav::ChartDisp, Tell);
      break;
    case ListClickOutcome::OpenChartFai:
      close();  // its bounds kept; the chart takes the screen
      PriceAxisBase = 0;
      nav::Open(nav::ChartDisp, Tell);
      break;
    case ListClickOutcome::OpenSpreadChart:
      ChartDrawDone = 0;
      Release();
      nav::Open(nav::SayaChartReload, Tell);
      break;
    case ListClickOutcome::SayaChartDraw: nav::Call(nav::SayaChartDraw); break;
    case ListClickOutcome::SayaListShow: nav::Open(nav::SayaListDisp, Tell); break;
  }
}

// The toggle flips the lock and returns the new caption; the menus then follow MeigaraEditEnabled.
// Locking hides the editing items and the management menu, but leaves print and file output as it
// was.
void TMeigaraListForm::CrrctnAuthClick() {
  const std::string caption = CrrctnAuthToggle();
  Item("CrrctnAuth")->setText(Q(caption));
  auto show = [this](const char* name, bool visible) { Item(name)->setVisible(visible); };
  auto output = [this](bool on) {
    for (const char* n : {"ListPrint2", "CSVMeigaraMake", "PrintSet"}) {
      Item(n)->setVisible(on);
      Item(n)->setEnabled(on);
    }
  };
  if (MeigaraEditEnabled != 1) {
    for (const char* n : {"MeigaraJyogai", "MenuSakujyo", "MenuAllSakujyo", "MeigaraToroku"}) show(n, false);
    adm_->menuAction()->setVisible(false);
    return;
  }
  if (IsSayaKind(ChartKind)) {
    for (const char* n : {"MenuSakujyo", "MenuAllSakujyo", "MeigaraToroku", "CSVMeigaraRead"}) show(n, true);
    adm_->menuAction()->setVisible(true);
    output(false);
  } else {
    show("MeigaraJyogai", true);
    show("CSVMeigaraRead", false);
    adm_->menuAction()->setVisible(false);
    output(true);
  }
}

void TMeigaraListForm::MeigaraJyogaiClick() {
  const ListAsk ask = Ask();
  platform::Result<bool> r = MeigaraJyogai(ask);
  // There are three ways on: a failure is reported and the window redrawn if its list is out of
  // date, false changes nothing, and true shows the list again with the edit lock kept.
  if (!platform::ReportStatus(r.status())) return RedrawWhenListMoved();
  if (!r.Value()) return;
  ShosaiMeigaraListDisp();
}

void TMeigaraListForm::RegistAllKaijyoClick() {
  const ListAsk ask = Ask();
  platform::Result<bool> r = RegistAllKaijyo(ask);
  if (!platform::ReportStatus(r.status())) return RedrawWhenListMoved();
  if (!r.Value()) return;
  nav::Open(nav::ChartDisp, Tell);
}

void TMeigaraListForm::ListPrintClick() {
  platform::DialogAsker ask;
  platform::RunCommand([&ask] { return MeigaraListPrint(ask); });
}

void TMeigaraListForm::PrintSetClick() { platform::Printer().SetupDialog(); }

void TMeigaraListForm::CSVMeigaraMakeClick() {
  const ListAsk ask = Ask();
  platform::RunCommand([&] { return CSVMeigaraMake(ask, [] { ShosaiMeigaraListDisp(); }); });
}

void TMeigaraListForm::YamaTaniYearRatioClick() {
  if (!platform::RunCommand([] { return YamaTaniYearRatio(); })) return;
  // A pair list just needs drawing again. A stock list is built anew as a fresh one below, which
  // closes the edit lock.
  if (IsSayaKind(ChartKind)) {
    grid_->Refresh();
    show();
    return;
  }
  MeigaraListDisp();
}

void TMeigaraListForm::MenuHeikouSelctClick() {
  if (!IsSayaKind(ChartKind)) return;
  if (!platform::RunCommand([] { return MenuHeikouSelct(); })) return;
  nav::Open(nav::SayaListDisp, Tell);
  // Has to follow the reopening, which puts a new window in place of this one. That is why the
  // refresh goes through MeigaraListForm and not through grid_.
  HeikouKeysShow();
  if (MeigaraListForm) MeigaraListForm->Grid()->Refresh();
}

void TMeigaraListForm::MenuKoteiKaijyoClick() {
  if (IsSayaKind(ChartKind) && !platform::ReportStatus(SayaListViewCheck())) return;
  MenuKoteiKaijyo();
}

// ---- the pair list view's commands ---------------------------------------------

namespace {
// A pair command on the open list, then the list shown again.
void PairCommand(const std::function<platform::Status()>& run) {
  // On success SayaListDisp releases the window the command came from and makes another, so
  // callers must not touch their members after this returns.
  if (!IsSayaKind(ChartKind)) return;
  if (!platform::RunCommand(run)) return;
  SayaListDisp();
}
}  // namespace

void TMeigaraListForm::SortAClick() { PairCommand([] { return SayaListSort(SayaListSortKind::LegA); }); }
void TMeigaraListForm::SortBClick() { PairCommand([] { return SayaListSort(SayaListSortKind::LegB); }); }
void TMeigaraListForm::SayaCodeJunSortClick() { PairCommand([] { return SayaListSort(SayaListSortKind::PairCode); }); }
void TMeigaraListForm::SortSayaMbrClick() { PairCommand([] { return SayaListSort(SayaListSortKind::TamaNo); }); }
// Runs whichever kind of chart is up, unlike the other sorts; the list is shown again just for a
// pair list.
void TMeigaraListForm::MenuSortSeisekiJunClick() {
  if (!platform::RunCommand([] { return SayaListSort(SayaListSortKind::Seiseki); })) return;
  if (IsSayaKind(ChartKind)) SayaListDisp();
}
void TMeigaraListForm::DupeSakujyoClick() { PairCommand([] { return SayaListDupeDelete(); }); }
void TMeigaraListForm::SayaNoClearClick() {
  platform::DialogAsker ask;
  PairCommand([&ask] { return SayaNoClear(ask); });
}

void TMeigaraListForm::MenuAllSakujyoClick() {
  if (!IsSayaKind(ChartKind)) return;  // a pair list's item
  platform::DialogAsker ask;
  const platform::Result<bool> done = SayaListAllDelete(ask);
  if (!platform::ReportStatus(done.status()) || !done.Value()) return;
  ReleaseNow();
  nav::Open(nav::SayaChartListOpen, Tell);
}

void TMeigaraListForm::MenuSakujyoClick() {
  if (!IsSayaKind(ChartKind)) {
    // a list drawn from a data folder the program has left deletes nothing
    if (!platform::ReportStatus(MeigaraListSubjectCheck(MeigaraListShown.List.Subject()))) return;
    platform::DialogAsker ask;
    const platform::Result<bool> done = MeigaraSakujyoAsk(ask);
    if (!platform::ReportStatus(ask, done.status(), "銘柄削除") || !done.Value()) return;
    MeigaraSakujyoShow();
    return;
  }
  platform::DialogAsker ask;
  if (!platform::RunCommand([&ask] { return SayaListRowDelete(ask); })) return;
  // When the last pair is gone SayaListDisp would return at once and leave the old row on the
  // screen, so the window is released instead.
  if (SayaListCount >= 1) SayaListDisp();
  else ReleaseNow();
}

void TMeigaraListForm::SayaPairTourokuClick() {
  if (!IsSayaKind(ChartKind) || MeigaraEditEnabled != 1) return;
  platform::DialogAsker ask;
  const platform::Result<bool> added = SayaPairTouroku(ask);
  if (!platform::ReportStatus(added.status()) || !added.Value()) return;
  SayaListDisp();
  nav::Open(nav::SayaChartListOpen, Tell);
}

void TMeigaraListForm::SayaListCSVMakeClick() { nav::Open(nav::SayaPrintFormOpen, Tell, int32_t(1)); }

void TMeigaraListForm::CSVMeigaraReadClick() {
  const ListAsk ask = Ask();
  platform::Result<bool> r = CSVMeigaraRead(ask);
  if (!platform::ReportStatus(r.status()) || !r.Value()) return;
  nav::Open(nav::SayaListDisp, Tell);
}

// ---- the builders --------------------------------------------------------------

namespace {

template <class Build>
void Disp(Build build, bool fresh) {
  if (MeigaraCount <= 0) {
    platform::ShowMessage(NoStockText);
    return;
  }
  // A new window has been through FormCreate in its constructor, so fresh matters just for one
  // that is reused. If the build fails, a new window stays hidden in the pointer until the next
  // display.
  if (!MeigaraListForm) MeigaraListForm = new TMeigaraListForm;
  else if (fresh) MeigaraListForm->FormCreate();  // as a new window would start
  platform::Result<MeigaraListShape> shape = build();
  if (!platform::ReportStatus(shape.status())) return;
  TMeigaraListForm* f = MeigaraListForm;
  f->Apply(shape.Value());
  f->show();
  f->ShowRows(shape.Value());
  f->raise();
  f->activateWindow();
}

}  // namespace

// Fresh, so the edit lock closes; the two displays below pass false and keep it as the user left
// it.
void MeigaraListDisp() { Disp(MeigaraListBuild, true); }
void ShosaiMeigaraListDisp() { Disp(ShosaiMeigaraListBuild, false); }
void FaiListDisp() { Disp(FaiListBuild, false); }

void MeigaraListFormRelease() {
  if (MeigaraListForm) MeigaraListForm->ReleaseNow();
}

void SayaListDisp() {
  // With no pairs nothing happens, not even to a window on show, so callers that may empty the
  // list have to release it themselves.
  if (SayaListCount < 1) return;
  MeigaraListFormRelease();
  MeigaraListForm = new TMeigaraListForm;
  platform::Result<MeigaraListShape> shape = SayaListBuild();
  if (!platform::ReportStatus(shape.status())) return;
  TMeigaraListForm* f = MeigaraListForm;
  // Noted after the build has succeeded; after a failed one the window has no subject, and leaving
  // it saves nothing.
  f->PairListShown(SayaListViewSubject);
  f->Apply(shape.Value());
  f->show();
  f->ShowRows(shape.Value());
  f->raise();
  f->activateWindow();
}

namespace {
// Callers must have checked that MeigaraListForm is set, since the empty case uses it untested.
void ShownLayoutRebuild() {
  // Handled here because Disp answers an empty list with a message and would leave the deleted
  // rows in view.
  if (MeigaraCount <= 0) {
    // nothing left to list: the titles over an empty row (the user was told)
    MeigaraGrid.ClearBody();
    MeigaraListShownTake();
    MeigaraListForm->Grid()->Refresh();
    return;
  }
  // the layout on show, built again on what is in hand (the edit lock stays)
  switch (MeigaraListMode) {
    case ListModeShosai: Disp(ShosaiMeigaraListBuild, false); break;
    case ListModeFai: Disp(FaiListBuild, false); break;
    // Calls Disp directly, as MeigaraListDisp would pass fresh and close the edit lock.
    default: Disp(MeigaraListBuild, false); break;
  }
}

void MeigaraSakujyoShow() {
  if (MeigaraListForm && MeigaraListForm->isVisible() && !IsSayaKind(ChartKind)) ShownLayoutRebuild();
  // No answer counts as no chart window. If there is one, the flag is cleared first and the chart
  // drawn again without the deleted stock.
  if (nav::Ask(nav::ChartWindowExists).value_or(false)) {
    ChartDrawDone = 0;
    ChartDispAny();
  }
}
}  // namespace

// The deletion as called through the navigator, with the shared command asker. It works without a
// list window too, as MeigaraSakujyoShow tests for one.
void MeigaraSakujyoRun() {
  platform::Asker& ask = platform::CommandAsker();
  const platform::Result<bool> done = MeigaraSakujyo(ask);
  if (!platform::ReportStatus(ask, done.status(), "銘柄削除") || !done.Value()) return;
  MeigaraSakujyoShow();
}

// Has to run before these commands are used, since this window itself reopens the pair list
// through the navigator. The close and refresh hooks act just while a pair list is up, so a stock
// list stays untouched.
void RegisterMeigaraListWindows() {
  nav::Register(nav::MeigaraSakujyoRun, [] { MeigaraSakujyoRun(); });
  nav::Register(nav::MeigaraListDisp, [] { MeigaraListDisp(); });
  nav::Register(nav::ShosaiMeigaraListDisp, [] { ShosaiMeigaraListDisp(); });
  nav::Register(nav::FaiListDisp, [] { FaiListDisp(); });
  nav::Register(nav::MeigaraListFormRelease, [] { MeigaraListFormRelease(); });
  nav::Register(nav::SayaListDisp, [] { SayaListDisp(); });
  nav::Register(nav::SayaListViewClose, [] {
    if (MeigaraListForm && IsSayaKind(ChartKind)) MeigaraListFormRelease();
  });
  SayaListViewRefreshSet([] {
    if (MeigaraListForm && IsSayaKind(ChartKind)) MeigaraListForm->Grid()->Refresh();
  });
}
