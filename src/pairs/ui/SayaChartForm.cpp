#include "pairs/ui/SayaChartForm.h"

#include <QApplication>
#include <QCursor>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartHandoff.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartKey.h"
#include "pairs/SayaDraw.h"
#include "platform/ui/DialogAsker.h"
#include "pairs/ui/SayaChartMouse.h"
#include "platform/ui/WindowPlace.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "store/FormPosIO.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

QPointer<TSayaChartForm> SayaChartForm;

namespace {

// The menu as the window declares it: item, caption, shortcut, parent
// (empty: the bar), command of the core (empty: later work).
struct MenuRow {
  const char* name;
  const char* caption;
  const char* shortcut;
  const char* parent;
  const char* command;
};

const MenuRow kMenu[] = {
    {"Exit1", "Esc終", "", "", "SayaChartClose"},
    {"ChartChng", "F1銘柄AB", "", "", ""},
    {"AChart", "銘柄Ａ", "F1", "ChartChng", "AChartClick"},
    {"BChart", "銘柄B", "Shift+F1", "ChartChng", "BchartClick"},
    {"MenuSayaSimltn", "F2ＳＩＭ", "", "", ""},
    {"MenuSayaSimltn2", "シミュレーション成績表表示", "F2", "MenuSayaSimltn", ""},
    {"ShikakeKessaiKensyutu", "仕掛決裁銘柄検出 (Ｑ)", "Ctrl+F2", "MenuSayaSimltn", ""},
    {"MenuSikake", "F3設定", "", "", ""},
    {"MenuCallTamaCyo", "鞘玉帳", "F3", "MenuSikake", ""},
    {"MenuSayaSikakeSettei", "仕掛設定(Ｎ)", "Shift+F3", "MenuSikake", ""},
    {"MenuSayaTeisu", "鞘定数設定(Ｔ)", "Ctrl+F3", "MenuSikake", ""},
    {"SayaKihonMeigara", "F4基本鞘", "", "", ""},
    {"MenuKihonIdou", "基本鞘へ移動", "F4", "SayaKihonMeigara", ""},
    {"MenuKihonAllTouroku", "基本銘柄へ全Copy", "", "SayaKihonMeigara", ""},
    {"NiniMeigara", "F5任意鞘", "", "", ""},
    {"MenuNiniMeigaraIdou", "任意鞘へ移動", "F5", "NiniMeigara", ""},
    {"MenuSayaTyumoku", "F6注目鞘", "", "", ""},
    {"MenuSayaChumokuIdou", "注目鞘へ移動", "F6", "MenuSayaTyumoku", ""},
    {"MenuSayaKaiMeigara", "F7買候補", "", "", ""},
    {"N6MenuKaiKouhoIdou", "買候補へ移動", "F7", "MenuSayaKaiMeigara", ""},
    {"MenuSayaHoyuu", "F8仕掛候補", "", "", ""},
    {"MenuSayaShikakeIdou", "仕掛候補へ移動", "F8", "MenuSayaHoyuu", ""},
    {"MenuHoyuu", "F9保有鞘", "", "", ""},
    {"MenuSayaHoyuIdou", "鞘保有へ移動", "F9", "MenuHoyuu", ""},
    {"SayaListKouho", "リスト", "", "", ""},
    {"SayaFileNameSet", "鞘ファイル名指定", "Ctrl+F", "SayaListKouho", ""},
    {"MenuSayaPrint", "F11印刷", "", "", ""},
    {"MenuSayaChartPrint", "F11印刷", "F11", "MenuSayaPrint", ""},
    {"SortMeigara", "Sort", "", "", ""},
    {"SayaCodeSort", "ＣＯＤＥ順", "", "SortMeigara", "SayaCodeSortClick"},
    {"SortSayaDate", "仕掛日付順", "", "SortMeigara", "SortSayaDateClick"},
    {"SortBySayaNbr", "鞘番号順", "", "SortMeigara", ""},
    {"SanpuZuDraw", "散布図", "", "", ""},
    {"InsMemo", "Insメモ", "Ins", "", "SayaMemoOpen"},
    {"SayaKabukaHyoji", "End株価", "", "", ""},
    {"SayaIrase", "Dell削除", "Del", "", ""},
    {"MenuPreviousSaya", "↑前", "Ctrl+M", "", "SayaPrevDisp"},
    {"NenuNextSaya", "↓次", "", "", "SayaNextDisp"},
    {"MenuSayaLeftYa", "月足", "", "", "SayaAshiLeftSet"},
    {"MenuSayaRightYa", "週足", "", "", "SayaAshiRightSet"},
    {"SayaChartHelp", "F12Help", "F12", "", ""},
    {"Sizechng", "右辺", "", "", ""},
};

QSize Screen() { return platform::WorkArea().size(); }

void LinkInstall() {
  SayaChartLink.Exists = [] { return !SayaChartForm.isNull(); };
  SayaChartLink.Create = [] {
    if (!SayaChartForm) new TSayaChartForm;
  };
  SayaChartLink.Show = [] {
    if (!SayaChartForm) return;
    SayaChartForm->show();
    SayaChartForm->raise();
  };
  SayaChartLink.Release = [] {
    if (!SayaChartForm) return;
    TSayaChartForm* f = SayaChartForm;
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
    if (!SayaChartForm) return;
    l = SayaChartForm->x(), t = SayaChartForm->y(), w = SayaChartForm->width(), h = SayaChartForm->height();
  };
  SayaChartLink.SetBounds = [](int32_t l, int32_t t, int32_t w, int32_t h) {
    if (SayaChartForm) platform::PlaceWindow(SayaChartForm, QRect(l, t, w, h));
  };
  SayaChartLink.ScreenSize = [](int32_t& w, int32_t& h) {
    const QSize s = Screen();
    w = s.width(), h = s.height();
  };
  // the keys: questions to the window's dialogs, the menu's shortcuts first
  static platform::DialogAsker keyAsker;
  SayaKeyLink.Ask = &keyAsker;
  SayaKeyLink.MenuShortcut = [](int key, uint8_t shift) {
    if (!SayaChartForm) return false;
    const std::string text = SayaKeyText(key, shift);
    if (text.empty()) return false;
    const QKeySequence pressed(QString::fromStdString(text));
    for (QAction* a : SayaChartForm->findChildren<QAction*>())
      if (!a->shortcut().isEmpty() && a->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
        a->trigger();
        return true;
      }
    return false;
  };
  SayaKeyLink.CursorMove = [](int32_t x, int32_t y) {
    if (SayaChartForm) QCursor::setPos(SayaChartForm->Surface()->mapToGlobal(QPoint(x, y)));
  };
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
  SayaChartReady = 0;
  SayaChartMenuWide = new QMenuBar(this);
  SayaChartMenuWide->setObjectName("SayaChartMenuWide");
  setMenuBar(SayaChartMenuWide);
  MenuBuild();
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
  SayaChartMouseHook(*this);
  canvas_->setAttribute(Qt::WA_InputMethodEnabled, false);
  canvas_->setFocusPolicy(Qt::StrongFocus);
  ChartKind = ChartKindType::Saya;
  SplitAdjustOff = 0;
  if (VisibleBarCount <= 0 || VisibleBarCount > ViewLastBar) VisibleBarCount = 242;
  if (SayaTeisu.BollingerShort == 0) SayaTeisu.BollingerShort = 26;
  if (SayaTeisu.BollingerLong == 0) SayaTeisu.BollingerLong = 104;
  const QSize scr = Screen();
  int32_t h = scr.height() - 10, w = int32_t(scr.height() * 1.3), l = int32_t((scr.width() - w) * 0.5), t = 0;
  (void)FormPositionLoad("鞘チャート", h, w, l, t);  // an unreadable position file leaves the default bounds
  if (h <= 0 || w <= 0) {
    h = scr.height() - 10;
    w = int32_t(scr.height() * 1.3);
  }
  platform::PlaceWindow(this, QRect(l, t, w, h));
  SayaChartForm = this;
}

TSayaChartForm::~TSayaChartForm() {
  SayaChartReady = 0;
  if (SayaChartForm == this) SayaChartForm = nullptr;
}

void TSayaChartForm::MenuBuild() {
  for (const MenuRow& r : kMenu) {
    QAction* a = nullptr;
    const std::string parent = r.parent;
    bool isTop = false;
    for (const MenuRow& c : kMenu)
      if (parent.empty() && std::string(c.parent) == r.name) isTop = true;
    if (isTop) {
      QMenu* m = SayaChartMenuWide->addMenu(QString::fromUtf8(r.caption));
      m->setObjectName(r.name);
      a = m->menuAction();
    } else if (parent.empty()) {
      a = SayaChartMenuWide->addAction(QString::fromUtf8(r.caption));
    } else {
      QMenu* m = SayaChartMenuWide->findChild<QMenu*>(QString::fromUtf8(r.parent));
      a = m->addAction(QString::fromUtf8(r.caption));
      // the window's keys reach the canvas first; the items show them
      if (*r.shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(r.shortcut)));
      a->setShortcutContext(Qt::WidgetShortcut);
    }
    a->setObjectName(r.name);
    items_[r.name] = a;
    if (isTop) continue;
    const std::string command = r.command;
    connect(a, &QAction::triggered, this, [command] {
      if (command.empty() || !SayaChartCommandDo(command)) SayaChartKeyDown(-1, 0);
    });
  }
}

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

void TSayaChartForm::FormKeyDown(int& key, uint8_t shift) { SayaChartKeyDown(key, shift); }

void TSayaChartForm::FormKeyUp(int& key, uint8_t) { SayaChartKeyUp(key); }

void TSayaChartForm::closeEvent(QCloseEvent* e) {
  e->ignore();
  SayaChartClose();
}

void RegisterSayaChartWindows() {
  LinkInstall();
  RegisterSayaChartCommands();
  nav::Register(nav::SayaChartFormRelease, [] {
    if (SayaChartLink.Release) SayaChartLink.Release();
  });
}
