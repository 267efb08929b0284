/*
 * Shows price rows in a table window, either the bars of a stock or, in spread mode, the series of
 * a pair. The core functions fill and change the text grid grid_, GridShow copies it into the Qt
 * table, and SetCurrentRow then selects a row, so an opener works in that order. Grid row 0 holds
 * the headings, which makes table row n the grid row n + 1 throughout. Keys and clicks reach the
 * window through an event filter on the table and end in the same commands as the menu items. One
 * instance at a time is reachable through the global pointer, and it switches between the two
 * modes.
 */
#include "prices/ui/KabukaGrillDispForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTableWidget>
#include <algorithm>
#include <exception>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtCanvas.h"
#include "prices/KabukaAd.h"
#include "prices/SayaKabukaPrint.h"
#include "prices/ui/FormParts.h"
#include "prices/ui/KabukaKakudaiDispForm.h"
#include "prices/ui/KabukaOutPutForm.h"
#include "store/TeisuIO.h"
#include "platform/ui/WindowPlace.h"

// A QPointer turns null by itself when the window is destroyed. closeEvent clears it earlier,
// because the deletion comes later than the close.
QPointer<TKabukaGrillDispForm> KabukaGrillDispForm;

namespace {
// At a change of data folder. Each correction is written to its record at once.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TKabukaGrillDispForm>()};
}  // namespace

TKabukaGrillDispForm::TKabukaGrillDispForm() {
  setObjectName("KabukaGrillDispForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setWindowTitle(QString::fromUtf8("株価表示"));
  // The enlarged view gets two callbacks that can outlive this window, so they look up the global
  // pointer when called instead of capturing this.
  KabukaKakudaiGridLink([] { if (KabukaGrillDispForm) KabukaGrillDispForm->Refill(); }, KabukaGrillRelease);

  auto item = [this](const char* name, const char* caption, void (TKabukaGrillDispForm::*slot)()) {
    return MenuBarItem(this, name, caption, slot);
  };
  Exit1 = item("Exit1", "Esc:終了", nullptr);
  // QWidget::close returns bool and does not fit the slot type that item takes, so Exit1 is
  // connected by hand.
  connect(Exit1, &QAction::triggered, this, [this] { close(); });
  KabukaCrrctnAuth = item("KabukaCrrctnAuth", "F1修正不可", &TKabukaGrillDispForm::KabukaCrrctnAuthClick);
  // These items are hidden in both modes. They are kept in hiddenInPairs_ so that ItemsFor can
  // still switch their enabled state.
  for (const char* hidden : {"F2:個別銘柄", "F3:前銘柄", "F4:次銘柄"}) {
    hiddenInPairs_.push_back(item("", hidden, nullptr));
    hiddenInPairs_.back()->setVisible(false);
  }
  Kakudai = item("Kakudai", "F5:株価拡大表示", &TKabukaGrillDispForm::KakudaiClick);
  Reverse = item("Reverse", "F6株価正逆表示", &TKabukaGrillDispForm::ReverseClick);
  ZousiWarimodosi = item("ZousiWarimodosi", "F7増資割戻", &TKabukaGrillDispForm::ZousiWarimodosiClick);
  for (int k = 0; k < 3; ++k) {
    QAction* a = item("", "", nullptr);
    a->setVisible(false);
    a->setEnabled(false);
  }
  KabukaSakujyo = item("KabukaSakujyo", "F10 株価全削除", &TKabukaGrillDispForm::KabukaSakujyoClick);
  KabukaOutPut = item("KabukaOutPut", "F11:株価OUT PUT", &TKabukaGrillDispForm::KabukaOutPutClick);
  MenuSayaPrint = item("MenuSayaPrint", "F11鞘株価印刷", &TKabukaGrillDispForm::MenuSayaPrintClick);
  MenuSayaPrint->setVisible(false);
  Help = item("Help", "F12:Help", nullptr);

  KabukaGrid = new QTableWidget(this);
  KabukaGrid->setObjectName("KabukaGrid");
  KabukaGrid->verticalHeader()->hide();
  KabukaGrid->verticalHeader()->setDefaultSectionSize(15);
  KabukaGrid->verticalHeader()->setMinimumSectionSize(10);
  KabukaGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  KabukaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  KabukaGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  KabukaGrid->setFont(platform::MakeQFont("ＭＳ ゴシック", -12));
  // Key events go to the table itself and mouse events to its viewport, so the filter has to sit
  // on both.
  KabukaGrid->installEventFilter(this);
  KabukaGrid->viewport()->installEventFilter(this);
  setCentralWidget(KabukaGrid);
  // Keeps grid_.Row in step when the user moves in the table: table row 0 gives Row 1. With no
  // current cell Qt reports -1, which gives Row 0.
  connect(KabukaGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { grid_.Row = row + 1; });

  // Grid 650 x 600 at (10, 10); the window 30 wider and 100 higher.
  platform::PlaceWindow(this, QRect(10, 100, 650 + 30, 600 + 100));
  // Set only when a window is created. Showing an existing window again leaves the value as it is.
  TeisuRec.KabukaHyojiJun = 1;
  CrrctnShow();
  // KabukaGrillDisp and SayaKabukaGrillDisp drop the result of new and read this pointer instead,
  // so the constructor has to set it.
  KabukaGrillDispForm = this;
}

// Deletion is deferred after a close, so the pointer may already name a newer window. It is
// cleared only if it still names this one.
TKabukaGrillDispForm::~TKabukaGrillDispForm() {
  if (KabukaGrillDispForm == this) KabukaGrillDispForm = nullptr;
}

// Brings the menu in line with the shared correction setting: the caption comes from the core, and
// the delete item shows only while KabukaCrrctnAllowed is 1.
void TKabukaGrillDispForm::CrrctnShow() {
  KabukaCrrctnAuth->setText(QString::fromStdString(KabukaCrrctnCaption()));
  KabukaSakujyo->setVisible(KabukaCrrctnAllowed == 1);
}

// Copies grid_ into the table and fits the columns and the window to the texts. With RowCount 101
// the table gets 100 rows, and grid row 5 lands in table row 4. Painting is held back until the
// widths are set. It does not select a row, which is left to SetCurrentRow.
void TKabukaGrillDispForm::GridShow() {
  setWindowTitle(QString::fromStdString(grid_.Caption));
  QTableWidget* t = KabukaGrid;
  t->setUpdatesEnabled(false);
  t->setColumnCount(grid_.ColCount);
  t->setRowCount(grid_.RowCount - 1);
  // Each column as wide as its widest text: the cells' texts come padded for
  // fixed-width columns; here they are right-aligned without the padding.
  const QFontMetrics cellFm(t->font());
  const QFontMetrics headFm(t->horizontalHeader()->font());
  // Room for the focus margin the style leaves on both sides of a cell's text. A margin of 2 gives
  // 2 * (2 + 1) + 2 = 8 pixels.
  const int cellPad = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + 2;
  // The lower limit of 0 keeps a negative ColCount from turning into a huge unsigned size.
  std::vector<int> widths(static_cast<size_t>(std::max(0, grid_.ColCount)));
  QStringList heads;
  for (int32_t c = 0; c < grid_.ColCount; ++c) {
    const QString head = QString::fromStdString(grid_.Cell(c, 0)).trimmed();
    heads << head;
    // The grid's own width is the minimum. A width of 60 with a heading 52 pixels wide gives
    // max(60, 52 + 12) = 64.
    widths[c] = std::max<int>(grid_.ColWidths[c], headFm.horizontalAdvance(head) + 12);
  }
  t->setHorizontalHeaderLabels(heads);
  for (int32_t r = 1; r < grid_.RowCount; ++r) {
    t->setRowHeight(r - 1, 15);
    for (int32_t c = 0; c < grid_.ColCount; ++c) {
      const QString text = QString::fromStdString(grid_.Cell(c, r)).trimmed();
      widths[c] = std::max(widths[c], cellFm.horizontalAdvance(text) + cellPad);
      // Existing items are reused, so a repeated show creates items only for new cells and sets
      // only texts that differ. Alignment is fixed at creation: column 1 to the left, the others
      // to the right.
      QTableWidgetItem* it = t->item(r - 1, c);
      if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(r - 1, c, it);
      }
      if (it->text() != text) it->setText(text);
    }
  }
  int total = 0;
  for (int32_t c = 0; c < grid_.ColCount; ++c) {
    t->setColumnWidth(c, widths[c]);
    total += widths[c];
  }
  t->setUpdatesEnabled(true);
  // The table needs the columns, the vertical scroll bar and the frame on both sides. Columns of
  // 600, a bar of 16 and a frame of 1 give 600 + 16 + 2 + 4 = 622. The window takes the larger of
  // this and the grid's own width, and its height stays.
  const int needed = total + t->verticalScrollBar()->sizeHint().width() + 2 * t->frameWidth() + 4;
  resize(std::max(grid_.WindowWidth(), needed), height());
  platform::RefitWindow(this);
}

// Takes a grid row, so 1 selects the first table row. A row outside the table is stored in
// grid_.Row without moving the selection. The column is kept, and column 0 is used when there is
// no current cell, for which Qt gives -1.
void TKabukaGrillDispForm::SetCurrentRow(int32_t row) {
  grid_.Row = row;
  if (row >= 1 && row <= KabukaGrid->rowCount())
    KabukaGrid->setCurrentCell(row - 1, std::max(0, KabukaGrid->currentColumn()));
}

void TKabukaGrillDispForm::Refill() {
  // Saved first, because shrinking the table in GridShow can move the current cell, and the
  // connected signal then overwrites grid_.Row.
  const int32_t row = grid_.Row;
  KabukaGridFill(grid_);
  GridShow();
  SetCurrentRow(row);
  show();
  raise();
}

void TKabukaGrillDispForm::KabukaCrrctnAuthClick() {
  KabukaCrrctnToggle();
  CrrctnShow();
}

void TKabukaGrillDispForm::KakudaiClick() {
  // The grid is handed over before the view opens, since KabukaKakudaiOpen takes no arguments.
  KabukaGridKakudaiSet(grid_);
  KabukaKakudaiOpen();
}

void TKabukaGrillDispForm::ReverseClick() {
  KabukaGridReverse(grid_);
  GridShow();
}

void TKabukaGrillDispForm::ZousiWarimodosiClick() {
  KabukaGridSplitSwitch(grid_);
  GridShow();
}

void TKabukaGrillDispForm::KabukaSakujyoClick() {
  // The same condition that shows the menu item is tested again, so a direct call deletes nothing
  // while corrections are off.
  if (KabukaCrrctnAllowed != 1) return;
  platform::DialogAsker ask;
  platform::RunCommand([this, &ask] { return KabukaGridDelete(grid_, ask); });
  // The outcome of the command is not looked at here, so the table is also redrawn after a delete
  // that was declined.
  GridShow();
}

void TKabukaGrillDispForm::KabukaOutPutClick() {
  int32_t start = 0, end = 0;
  KabukaGridPeriod(start, end);
  KabukaOutPutOpen(start, end);
}

void TKabukaGrillDispForm::MenuSayaPrintClick() {
  platform::DialogAsker ask;
  platform::RunCommand([&ask] { return SayaKabukaPrint(ask); });
}

// Takes a grid row, counted from 1. The core function has the same name as this method and is
// reached only with the leading "::". GridShow follows because a corrected cell can also change
// the column widths.
void TKabukaGrillDispForm::KabukaGridMouseUp(int col, int row) {
  if (grid_.SayaMode) return;  // the spread rows take no corrections
  platform::DialogAsker ask;
  platform::RunCommand([&] { return ::KabukaGridMouseUp(ask, grid_, col, row); });
  GridShow();
}

// Home and Ctrl+Left go on to the stock's results (not in the pair context);
// End and Ctrl+Right only leave.
void TKabukaGrillDispForm::Leave(bool toResults) {
  // close() runs closeEvent at once, so a chart reload that is due happens before the results
  // open. The object itself is deleted later, which keeps the rest of this method valid.
  close();
  if (toResults && ChartKind != ChartKindType::Saya)
    nav::Open(nav::GyosekiHyojiOpen, [](const std::string& line) { platform::ShowMessage(line); });
}

// Menu commands run through their QAction, so a key and a click take the same path. Escape stops
// by clearing RunFlag and closes, while Pause only clears the flag.
void TKabukaGrillDispForm::FormKeyDown(int vk, uint8_t shift) {
  using namespace platform;
  const bool ctrl = (shift & ssCtrl) != 0;
  // The spread rows: only leaving, the row step and the print answer.
  if (grid_.SayaMode && (vk == VK_F1 || vk == VK_F5 || vk == VK_F6 || vk == VK_F7 || vk == VK_F10)) return;
  switch (vk) {
    case VK_PAUSE:
      RunFlag = 0;
      break;
    case VK_ESCAPE:
      RunFlag = 0;
      close();
      break;
    case VK_SPACE:
      // The core changes the row in grid_, and SetCurrentRow then moves the table's selection to
      // it.
      KabukaGridSpaceKey(grid_);
      SetCurrentRow(grid_.Row);
      break;
    case VK_HOME:
    case VK_END:
      Leave(vk == VK_HOME);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (ctrl) Leave(vk == VK_LEFT);
      break;
    case VK_F1:
      KabukaCrrctnAuth->trigger();
      break;
    case VK_F5:
      Kakudai->trigger();
      break;
    case VK_F6:
      Reverse->trigger();
      break;
    case VK_F7:
      ZousiWarimodosi->trigger();
      break;
    case VK_F10:
      // The item is visible only while corrections are allowed, so the key follows the same rule.
      if (KabukaSakujyo->isVisible()) KabukaSakujyo->trigger();
      break;
    case VK_F11:
      // Two items share F11. ItemsFor shows the print item only for spread rows and the output
      // item only for stock rows, so visibility decides which one runs.
      if (MenuSayaPrint->isVisible())
        MenuSayaPrint->trigger();
      else if (KabukaOutPut->isVisible() && KabukaOutPut->isEnabled())
        KabukaOutPut->trigger();
      break;
    default:
      break;
  }
}

// Takes the window's keys before the table can use them for its own navigation, and turns left
// clicks into corrections. Left and Right are taken only with Ctrl, so plain arrows still move the
// cell.
bool TKabukaGrillDispForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && platform::KeyForWindow(watched, event)) {
    auto* k = static_cast<QKeyEvent*>(event);
    const int vk = platform::QtKeyToVk(*k);
    // This list has to match the cases in FormKeyDown: a key added only there would go to the
    // table instead.
    static const int handled[] = {platform::VK_PAUSE, platform::VK_ESCAPE, platform::VK_SPACE, platform::VK_HOME,
                                  platform::VK_END,   platform::VK_F1,     platform::VK_F5,    platform::VK_F6,
                                  platform::VK_F7,    platform::VK_F10,    platform::VK_F11};
    bool mine = false;
    for (int h : handled) mine = mine || h == vk;
    if ((vk == platform::VK_LEFT || vk == platform::VK_RIGHT) && (k->modifiers() & Qt::ControlModifier)) mine = true;
    if (mine) {
      FormKeyDown(vk, platform::ShiftStateOf(k->modifiers()));
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease && watched == KabukaGrid->viewport()) {
    auto* m = static_cast<QMouseEvent*>(event);
    const QModelIndex at = KabukaGrid->indexAt(m->position().toPoint());
    // The index is invalid for a click outside the cells, for example below the last row. The + 1
    // turns the table row into a grid row.
    if (at.isValid() && m->button() == Qt::LeftButton) KabukaGridMouseUp(at.column(), at.row() + 1);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TKabukaGrillDispForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  raise();
}

void TKabukaGrillDispForm::closeEvent(QCloseEvent* e) {
  // Cleared now because the deletion comes later; an open request in between has to create a new
  // window, not reuse the closing one.
  if (KabukaGrillDispForm == this) KabukaGrillDispForm = nullptr;
  QMainWindow::closeEvent(e);
  // The chart shows what is stored, not what it drew before the corrections.
  if (!grid_.SayaMode && grid_.BarsChanged) {
    // Cleared before the call, so a second close event does not reload the bars again.
    grid_.BarsChanged = false;
    nav::Call(nav::ChartBarsReload);
  }
}

// Has to run at each opening, because one window serves both modes and keeps the items of the last
// one. For stock rows the delete item is enabled here, but CrrctnShow decides whether it is seen.
void TKabukaGrillDispForm::ItemsFor(bool saya) {
  for (QAction* a : {KabukaCrrctnAuth, Kakudai, Reverse, ZousiWarimodosi, KabukaOutPut, Help}) {
    a->setVisible(!saya);
    a->setEnabled(!saya);
  }
  for (QAction* a : hiddenInPairs_) {
    a->setVisible(false);
    a->setEnabled(!saya);
  }
  if (saya) {
    KabukaSakujyo->setVisible(false);
    KabukaSakujyo->setEnabled(false);
  } else {
    KabukaSakujyo->setEnabled(true);
    CrrctnShow();
  }
  MenuSayaPrint->setVisible(saya);
  MenuSayaPrint->setEnabled(saya);
}

void KabukaGrillDisp() {
  if (!KabukaGrillDispForm) new TKabukaGrillDispForm;
  TKabukaGrillDispForm* f = KabukaGrillDispForm;
  f->ItemsFor(false);
  f->show();
  KabukaGridFill(f->Grid());
  f->GridShow();
  f->SetCurrentRow(1);
  f->activateWindow();
}

void KabukaGrillRelease() {
  // Goes through close() instead of deleting, so closeEvent still reloads the chart after
  // corrections.
  if (KabukaGrillDispForm) KabukaGrillDispForm->close();
}

void SayaKabukaGrillDisp() {
  if (!KabukaGrillDispForm) new TKabukaGrillDispForm;
  TKabukaGrillDispForm* f = KabukaGrillDispForm;
  f->ItemsFor(true);
  SayaKabukaGridFill(f->Grid());
  f->show();
  f->GridShow();
  // Window 30 wider than the grid.
  f->resize(std::max(f->width(), f->Grid().WindowWidth()), f->height());
  f->SetCurrentRow(1);
  f->activateWindow();
}

void RegisterSayaKabukaGrillWindows() {
  nav::Register(nav::SayaKabukaGrillDisp, SayaKabukaGrillDisp);
  // A refresh acts only on a visible window in spread mode. Without these tests it would open a
  // window nobody asked for or replace stock rows. It fills the grid anew and goes back to row 1.
  nav::Register(nav::SayaKabukaGrillRefresh, [] {
    if (KabukaGrillDispForm && KabukaGrillDispForm->isVisible() && KabukaGrillDispForm->Grid().SayaMode)
      SayaKabukaGrillDisp();
  });
}
