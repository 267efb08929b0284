/*
 * Wraps the spread chart in a Qt main window and ties it to drawing and command code that knows
 * nothing of Qt. Calls towards the window go through link tables filled with lambdas, which look
 * up the one current window each time they run. Events go the other way: paint, resize, key, mouse
 * and close are handed on to the chart's own functions. Drawing waits on a shared ready flag,
 * which the window clears when it is built and when it is destroyed.
 */
#include "pairs/ui/SayaChartForm.h"

#include <QApplication>
#include <QCursor>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartHandoff.h"
#include "frame/MemoCore.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartKey.h"
#include "pairs/SayaChartRegister.h"
#include "pairs/SayaDraw.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "pairs/ui/SayaChartMouse.h"
#include "pairs/SayaMenu.h"
#include "pairs/ui/SayaChartMenu.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "store/FormPosIO.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

// Qt nulls this pointer when the window is deleted, so a null test is enough to know whether a
// window exists.
QPointer<TSayaChartForm> SayaChartForm;

namespace {
// At a change of data folder. Its way out saves the pair settings; the pair list is saved by each command that
// changes it, but for the typing its pairs hold in memory (a provisional entry marked, a price typed on the entry
// form and left there), which is saved into the list files it was typed for.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowSaves(&TSayaChartForm::FolderSaveCheck, &TSayaChartForm::FolderSave)};
}  // namespace

namespace {

QSize Screen() { return platform::WorkArea().size(); }

// The lambdas capture nothing and read SayaChartForm when called, so one installation serves every
// window opened later.
void LinkInstall() {
  SayaChartLink.Exists = [] { return !SayaChartForm.isNull(); };
  SayaChartLink.Create = [] {
    // The result is not stored here because the constructor puts itself into SayaChartForm.
    if (!SayaChartForm) new TSayaChartForm;
  };
  SayaChartLink.Show = [] {
    if (!SayaChartForm) return;
    // a window opened over the chart that changed its pair (the results
    // book's next pair) stays in front with the keyboard
    platform::RaiseUnderWorkingWindow(SayaChartForm);
  };
  SayaChartLink.Release = [] {
    if (!SayaChartForm) return;
    TSayaChartForm* f = SayaChartForm;
    // Cleared first because deleteLater only deletes once control is back in the event loop. Until
    // then Exists already answers false and Create can build a new window.
    SayaChartForm = nullptr;
    f->hide();
    f->deleteLater();
  };
  SayaChartLink.SetCaption = [](const std::string& c) {
    if (SayaChartForm) SayaChartForm->setWindowTitle(QString::fromStdString(c));
  };
  SayaChartLink.Caption = []() -> std::string {
    return SayaChartForm ? SayaChartForm->windowTitle().toStdString() : std::string();
  };
  SayaChartLink.SetMenuCaption = [](const std::string& item, const std::string& caption) {
    if (SayaChartForm)
      if (QAction* a = SayaChartForm->MenuItem(item)) a->setText(QString::fromStdString(caption));
  };
  SayaChartLink.SetMenuVisible = [](const std::string& item, bool visible) {
    if (SayaChartForm)
      if (QAction* a = SayaChartForm->MenuItem(item)) a->setVisible(visible);
  };
  SayaChartLink.Refresh = [] {
    if (SayaChartForm) SayaChartForm->Surface()->update();
  };
  SayaChartLink.Canvas = []() -> platform::Canvas* {
    return SayaChartForm ? &SayaChartForm->Surface()->Canvas() : nullptr;
  };
  SayaChartLink.GetBounds = [](int32_t& l, int32_t& t, int32_t& w, int32_t& h) {
    // Without a window the arguments keep the caller's values.
    if (!SayaChartForm) return;
    const QRect b = platform::KeptBounds(SayaChartForm);
    l = b.x(), t = b.y(), w = b.width(), h = b.height();
  };
  SayaChartLink.SetBounds = [](int32_t l, int32_t t, int32_t w, int32_t h) {
    if (SayaChartForm) platform::PlaceKept(SayaChartForm, QRect(l, t, w, h));
  };
  SayaChartLink.ScreenSize = [](int32_t& w, int32_t& h) {
    const QSize s = Screen();
    w = s.width(), h = s.height();
  };
  // the keys: questions to the window's dialogs, the menu's shortcuts first
  static platform::DialogAsker keyAsker;
  // The link keeps this address after the function returns, which is why the asker is static.
  SayaKeyLink.Ask = &keyAsker;
  SayaKeyLink.MenuShortcut = [](int key, uint8_t shift) { return SayaMenuKeyRun(key, shift); };
  SayaKeyLink.CursorMove = [](int32_t x, int32_t y) {
    if (SayaChartForm) QCursor::setPos(SayaChartForm->Surface()->mapToGlobal(QPoint(x, y)));
  };
  // Takes what SetBounds holds at this moment, so it has to come after the assignment above.
  HandoffLink.SayaChartBounds = SayaChartLink.SetBounds;
  HandoffLink.SayaChartSizeItem = [](const std::string& caption, bool visible) {
    SayaChartLink.SetMenuCaption("Sizechng", caption);
    SayaChartLink.SetMenuVisible("Sizechng", visible);
  };
}

}  // namespace

TSayaChartForm::TSayaChartForm() {
  setObjectName("SayaChartForm");
  setAttribute(Qt::WA_DeleteOnClose);
  // Keeps the paint and resize handlers from drawing while the window is still being put together.
  SayaChartReady = 0;
  SayaChartMenuWide = new QMenuBar(this);
  SayaChartMenuWide->setObjectName("SayaChartMenuWide");
  setMenuBar(SayaChartMenuWide);
  MenuBuild();
  // A stored colour of 0 counts as not set and gives the button face colour.
  canvas_ = new platform::CanvasWidget(this, TeisuRec.GamenColor != 0 ? TeisuRec.GamenColor : platform::clBtnFace);
  canvas_->setObjectName("SayaChartCanvas");
  setCentralWidget(canvas_);
  canvas_->Canvas().SetFontName("ＭＳ Ｐゴシック");
  canvas_->Canvas().SetFontHeight(-13);
  canvas_->Canvas().SetFontColor(TeisuRec.MojiColor);
  canvas_->onPaint = [this] { FormPaint(); };
  canvas_->onResize = [this](int, int) { FormResize(); };
  canvas_->onKeyDown = [this](int& vk, uint8_t shift) { FormKeyDown(vk, shift); };
  canvas_->onKeyUp = [this](int& vk, uint8_t shift) { FormKeyUp(vk, shift); };
  SayaChartMouseHook(canvas_, []() -> platform::CanvasWidget* {
    return SayaChartForm ? SayaChartForm->Surface() : nullptr;
  });
  canvas_->setAttribute(Qt::WA_InputMethodEnabled, false);
  canvas_->setFocusPolicy(Qt::StrongFocus);
  ChartKind = ChartKindType::Saya;
  SplitAdjustOff = 0;
  if (VisibleBarCount <= 0 || VisibleBarCount > ViewLastBar) VisibleBarCount = 242;
  if (SayaTeisu.BollingerShort == 0) SayaTeisu.BollingerShort = 26;
  if (SayaTeisu.BollingerLong == 0) SayaTeisu.BollingerLong = 104;
  const QSize scr = Screen();
  // Default bounds, used unless a stored position replaces them: a work area of 1920 by 1000 gives
  // height 990, width 1300, left 310, top 0.
  int32_t h = scr.height() - 10, w = int32_t(scr.height() * 1.3), l = int32_t((scr.width() - w) * 0.5), t = 0;
  (void)FormPositionLoad("鞘チャート", h, w, l, t);  // an unreadable position file leaves the default bounds
  // A stored position without a usable size gets the default size back but keeps its left and top.
  if (h <= 0 || w <= 0) {
    h = scr.height() - 10;
    w = int32_t(scr.height() * 1.3);
  }
  platform::PlaceKept(this, QRect(l, t, w, h));
  // Set last, so the links do not reach a half-built window.
  SayaChartForm = this;
}

// Finds where to put a window beside the chart, frames included. With the chart at left 100 and
// 800 wide, right() is 899 and the corner starts at x 900. In a 1920 wide area starting at 0, a
// window 400 wide stays there, while one 1200 wide is pulled back to x 720.
std::optional<QPoint> SayaChartSideCorner(const QWidget* window, const QSize& size) {
  if (!SayaChartForm || !SayaChartForm->isVisible()) return std::nullopt;
  const QRect kept = platform::KeptBounds(SayaChartForm);
  const QRect chart(kept.topLeft(), kept.size().grownBy(platform::FrameOf(SayaChartForm)));
  const QSize outer = size.grownBy(platform::FrameOf(window));
  QPoint corner(chart.right() + 1, chart.top());
  const QRect area = platform::WorkArea();
  if (corner.x() + outer.width() > area.right() + 1)
    corner.setX(std::max(area.left(), area.right() + 1 - outer.width()));
  // The window now overlaps the chart, so it is lowered below the menu bar to leave the menu
  // reachable.
  if (corner.x() <= chart.right()) {
    const QWidget* menu = SayaChartForm->menuBar();
    corner.setY(std::max(corner.y(), menu->mapToGlobal(QPoint(0, menu->height())).y()));
  }
  return corner;
}

platform::Status TSayaChartForm::FolderSaveCheck() const { return SayaPairsTypedSaveCheck(); }

platform::Status TSayaChartForm::FolderSave() { return SayaPairsTypedSave(); }

TSayaChartForm::~TSayaChartForm() {
  SayaChartReady = 0;
  // After a Release the pointer may already name a newer window, which this late destructor must
  // not clear.
  if (SayaChartForm == this) SayaChartForm = nullptr;
}

void TSayaChartForm::MenuBuild() { SayaChartMenuBuild(SayaChartMenuWide, items_); }

// Gives null for an unknown name, so callers test the result.
QAction* TSayaChartForm::MenuItem(const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

void TSayaChartForm::FormPaint() {
  if (SayaChartReady == 1) SayaChartDraw();
}

void TSayaChartForm::FormResize() {
  if (SayaChartReady == 1) SayaChartDraw();
}

void TSayaChartForm::FormKeyDown(int& key, uint8_t shift) {
  // Notes that this Esc was pressed here, which FormKeyUp checks on release.
  if (key == 27) escDown_ = true;
  // the key table sends the menu's shortcuts to the menu before its own keys
  SayaChartKeyDown(key, shift);
}

void TSayaChartForm::FormKeyUp(int& key, uint8_t) {
  if (key == 27) {
    // An Esc pressed in another window (the key map, a box, the memo, a leg
    // chart) closed that one; letting it go here does not close this one too.
    if (!escDown_) SayaEscSkip = 1;
    // Cleared on each release, or a later Esc pressed in another window would pass for one pressed
    // here.
    escDown_ = false;
  }
  // Runs after SayaEscSkip is set, so the skip already applies to this release.
  SayaChartKeyUp(key);
}

// Qt's own close is refused, so WA_DeleteOnClose does not act here; SayaChartClose decides whether
// the window goes.
void TSayaChartForm::closeEvent(QCloseEvent* e) {
  e->ignore();
  SayaChartClose();
}

void RegisterSayaChartWindows() {
  // Comes first so that the links are filled before any command is registered.
  LinkInstall();
  SayaChartMenuLinkInstall([](const std::string& name) -> QAction* {
    return SayaChartForm ? SayaChartForm->MenuItem(name) : nullptr;
  });
  RegisterSayaChartCommands();
  nav::Register(nav::SayaChartFormRelease, [] {
    if (SayaChartLink.Release) SayaChartLink.Release();
  });
}
