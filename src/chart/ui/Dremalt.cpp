#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "chart/ui/Dremalt.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "chart/ChartClick.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartDraw.h"
#include "chart/ChartDrawnGate.h"
#include "chart/ChartKey.h"
#include "chart/ChartHandoff.h"
#include "chart/ui/ChartLine.h"
#include "chart/ui/ChartListMenu.h"
#include "chart/ChartLin.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ChartModeCmds.h"
#include "chart/ChartPointer.h"
#include "chart/ChartCal.h"
#include "chart/ChartSystemLines.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/Openers.h"
#include "platform/ui/QtApplication.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/FolderWindows.h"

QPointer<TDremaltForm> DremaltForm;

namespace {
// The chart follows a change of data folder (ChartFolderFollow); a pair's
// leg shown from the spread chart closes with it instead, back to it.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowStays(&TDremaltForm::StaysOverFolderChange)};

QSize Screen() {
  return platform::WorkArea().size();
}
}  // namespace

TDremaltForm::TDremaltForm() {
  setObjectName("DremaltForm");
  setAttribute(Qt::WA_DeleteOnClose);
  ChartDrawDone = 0;
  ChartMenu = new QMenuBar(this);
  ChartMenu->setObjectName("ChartMenu");
  setMenuBar(ChartMenu);

  QMenu* m = TopMenu("DataRecord", "F1記入");
  Item(m, "BaiBaiRecord", "買売記録");
  Item(m, "BaiBaiRecord2", "買売記録")->setVisible(false);
  m->addSeparator();
  Item(m, "SyoyuGenbutu", "保有登録");
  Item(m, "SyoyuSinyoUri", "信用売登録");
  Item(m, "SyoyuSinyoKai", "信用買登録");
  Item(m, "SyoyuMoto", "元保有登録");
  Item(m, "SyoyuKako", "過去保有登録");
  Item(m, "SyoyuGroupA", "登録");
  Item(m, "SyoyuGroupB", "登録");
  Item(m, "SyoyuGroupC", "登録");
  TopMenu("MeigaraListKubun", "F2銘柄区分");
  TopMenu("TamaShow", "F3玉帳");
  TopMenu("KaiKouhoMeigara", "F4買");
  TopMenu("UriKouhoMeigara", "F5売");
  TopMenu("ChumokuMeigara", "F6注目");
  TopMenu("Hyouji", "F7表示");
  TopMenu("ChrtUpDown", "F8下");
  TopMenu("TouhiTousa", "F9拡大");
  TopMenu("Order", "F10発注");
  TopMenu("Printitm", "F11印刷設定");
  Item(TopMenu("Sonota", "他"), "tei1", "定数設定　　　　　　　　T", &TDremaltForm::tei1Click);
  Item(nullptr, "MemoShow", "Insﾒﾓ");
  Item(nullptr, "PreviousCode", "前", &TDremaltForm::PreviousCodeClick)->setToolTip("前銘柄（↑と同じ）");
  Item(nullptr, "NextCode", "次", &TDremaltForm::NextCodeClick);
  Item(nullptr, "HidariYa", "月足", &TDremaltForm::HidariYaClick)->setToolTip("週足表示（←と同じ）");
  Item(nullptr, "MigiYa", "週足", &TDremaltForm::MigiYaClick)->setToolTip("月足表示（→と同じ）");
  Item(nullptr, "NenAshi", "年足", &TDremaltForm::NenAshiClick)->setToolTip("年足表示（Ｓｈｉｆｔ＋→と同じ）");
  Item(nullptr, "MenuNil", "拡縮", &TDremaltForm::MenuNilClick);
  Item(nullptr, "Owari", "Esc", &TDremaltForm::OwariClick);
  CommandMenusBuild();

  canvas_ = new platform::CanvasWidget(this, TeisuRec.GamenColor != 0 ? TeisuRec.GamenColor : platform::clBtnFace);
  canvas_->setObjectName("ChartCanvas");
  setCentralWidget(canvas_);
  canvas_->onPaint = [this] { FormPaint(); };
  canvas_->onResize = [this](int, int) { FormResize(); };
  canvas_->onKeyDown = [this](int& vk, uint8_t shift) { FormKeyDown(vk, shift); };
  canvas_->onKeyUp = [this](int& vk, uint8_t shift) { FormKeyUp(vk, shift); };
  canvas_->onMouseDown = [this](int b, uint8_t shift, int x, int y) { FormMouseDown(b, shift, x, y); };
  canvas_->onMouseUp = [this](int b, uint8_t shift, int x, int y) { FormMouseUp(b, shift, x, y); };
  canvas_->onMouseMove = [this](uint8_t shift, int x, int y) { FormMouseMove(shift, x, y); };
  canvas_->onDoubleClick = [this](int, int) { FormDblClick(); };
  ChartCanvas = &canvas_->Canvas();
  if (ChartKind == ChartKindType::None) ChartKind = ChartKindType::Kabuka;
  canvas_->setAttribute(Qt::WA_InputMethodEnabled, false);

  // Bounds saved under "チャート"; without a left edge the window is centred.
  const QSize scr = Screen();
  int32_t h = height(), w = width(), l = x(), t = y();
  (void)FormPositionLoad("チャート", h, w, l, t);  // an unreadable position file leaves the given bounds
  if (h <= 0 || w <= 0) {
    h = scr.height();
    w = scr.width();
  }
  if (l == 0) {
    w = int32_t(scr.height() * 1.3);
    l = int32_t((scr.width() - w) * 0.5);
  }
  platform::PlaceKept(this, QRect(l, t, w, h));
  if (auto* a = MenuItem("MenuNil")) a->setText(QString::fromUtf8(int(scr.width() * 0.9) < w ? "縮小" : "左辺"));
  // group names in the menu captions; the prefix mode starts afresh
  static const char* const kGroupItems[3][3] = {{"GroupA", "GroupAChng", "SyoyuGroupA"},
                                                {"GroupB", "GroupBChng", "SyoyuGroupB"},
                                                {"GroupC", "GroupCChng", "SyoyuGroupC"}};
  static const char* const kMarks[3] = {"Ａ:", "Ｂ:", "Ｃ:"};
  for (int g = 0; g < 3; ++g)
    for (const char* item : kGroupItems[g])
      if (auto* a = MenuItem(item))
        a->setText(QString::fromStdString(kMarks[g] + TeisuRec.MeigaraGroupName[g + 1].Get()));
  KeyPrefixMode.clear();
  DremaltForm = this;
  const ChartMenuHost host{*this, ChartMenu, [this](const std::string& name) { return MenuItem(name); },
                           [this](const std::string& name, QAction* a) { RegisterItem(name, a); }};
  ChartListMenusBuild(host);
  ChartMenuKeysApply(host);
}

TDremaltForm::~TDremaltForm() {
  if (ChartCanvas == &canvas_->Canvas()) ChartCanvas = nullptr;
  ChartDrawDone = 0;
  ChartDrawn = ChartDrawnRecordType{};  // the next window starts from its own first draw
}

QMenu* TDremaltForm::TopMenu(const char* name, const char* caption) {
  QMenu* m = ChartMenu->addMenu(QString::fromUtf8(caption));
  m->setObjectName(name);
  items_[name] = m->menuAction();
  return m;
}

QAction* TDremaltForm::Item(QMenu* menu, const char* name, const char* caption, void (TDremaltForm::*handler)()) {
  QAction* a = menu ? menu->addAction(QString::fromUtf8(caption)) : ChartMenu->addAction(QString::fromUtf8(caption));
  a->setObjectName(name);
  // each item is a command of the chart (the drawn stock put back first); Esc
  // leaves the chart whatever another window did to the stock
  if (handler) {
    const ChartGate gate = handler == &TDremaltForm::OwariClick ? ChartGate::Leaving : ChartGate::Refuses;
    connect(a, &QAction::triggered, this, [this, handler, gate] {
      ChartCommandDo(
          [this, handler] {
            (this->*handler)();
            return platform::Status();
          },
          gate);
    });
  }
  items_[name] = a;
  return a;
}

QAction* TDremaltForm::MenuItem(const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

void TDremaltForm::FormPaint() { ChartPaint(); }

void TDremaltForm::FormResize() {
  platform::DialogAsker ask;
  ChartResize(width(), Screen().width(), ask);
}

void TDremaltForm::PreviousCodeClick() { MeigaraPrevDisp(); }
void TDremaltForm::NextCodeClick() { MeigaraNextDisp(); }
void TDremaltForm::NenAshiClick() { NenAshiToggle(); }

void TDremaltForm::HidariYaClick() { AshiStepLeft(); }
void TDremaltForm::MigiYaClick() { ::MigiYaClick(); }

void TDremaltForm::OwariClick() { CloseChart(); }

// The settings window, which comes back here when it is left.
void TDremaltForm::tei1Click() { SettingsWindowOpen(); }

void TDremaltForm::MenuNilClick() { ::MenuNilClick(); }

bool TDremaltForm::event(QEvent* e) {
  // Back to the chart from a window that moved the list position or read
  // other bars meanwhile: the stock shown is current again.
  if (e->type() == QEvent::WindowActivate) ChartDrawnRestore();
  return QMainWindow::event(e);
}

void TDremaltForm::closeEvent(QCloseEvent* e) {
  e->ignore();
  CloseChart();
}

// ---- keys and mouse ------------------------------------------------------------------------------

void TDremaltForm::FormKeyDown(int& key, uint8_t shift) {
  canvas_->setAttribute(Qt::WA_InputMethodEnabled, false);
  ChartKeyCommand(key, shift);
}

void TDremaltForm::FormKeyUp(int& key, uint8_t) { ChartKeyUp(key); }

void TDremaltForm::FormMouseDown(int button, uint8_t shift, int x, int y) {
  // the second press of a double click makes no click of its own
  leftPressed_ = false;
  // a click is a command of its own: the texts of the last one go with its
  // redraw, and it acts on the stock drawn (a refused press makes no click,
  // no drag and no release of its own)
  pressRefused_ = true;
  ChartCommandDo([this, button, shift, x, y] {
    pressRefused_ = false;
    leftPressed_ = button == platform::ssLeft && !(shift & platform::ssDouble);
    ChartMouseDown(button, shift, x, y);
    return platform::Status();
  });
}

void TDremaltForm::FormMouseUp(int button, uint8_t shift, int x, int y) {
  if (pressRefused_) return;
  QPointer<TDremaltForm> self(this);
  // the click and the end of a drag write what the press began: on the stock drawn
  if (!ChartDrawnGatePass()) {
    leftPressed_ = false;
    return;
  }
  if (!self) return;
  if (button == platform::ssLeft && leftPressed_ && canvas_->rect().contains(x, y)) {
    leftPressed_ = false;
    ChartClick();
    if (!self) return;
  }
  ChartMouseUp(button, shift, x, y);
}

void TDremaltForm::FormMouseMove(uint8_t shift, int x, int y) { ChartMouseMove(shift, x, y); }

void TDremaltForm::FormDblClick() {
  leftPressed_ = false;
  ChartCommandDo([] {
    platform::DialogAsker ask;
    ChartDblClick(ask);
    return platform::Status();
  });
}

// ---- the menu's commands ------------------------------------------------------------------------

QAction* TDremaltForm::Command(QMenu* menu, const char* name, const char* caption,
                               std::function<platform::Status()> command) {
  QAction* a = Item(menu, name, caption);
  if (command) connect(a, &QAction::triggered, this, [command] { ChartCommandDo(command); });
  return a;
}

namespace {
// A menu command that cannot fail, as the menu runs it.
std::function<platform::Status()> Done(std::function<void()> f) {
  return [f] {
    f();
    return platform::Status();
  };
}
}  // namespace

// The items' keys come from the chart's menu-key table (ChartMenuKeysApply).
void TDremaltForm::CommandMenusBuild() {
  auto menu = [this](const char* name) { return ChartMenu->findChild<QMenu*>(name); };
  QMenu* print = menu("Printitm");
  Command(print, "PrintGamen", "画面印刷", Done(PrintGamenClick));
  Command(print, "PrntSettei", "印刷設定", Done(PrntSetteiClick));
  Command(print, "GetsuashiGensun", "月足原寸印刷", Done(GetsuashiGensunClick));
  Command(print, "HiashiGensun", "日足原寸印刷", Done(HiashiGensunClick));
  Command(print, "AbortPrint", "連続印刷中断", Done(AbortPrintClick));
  QMenu* shift = menu("ChrtUpDown");
  Command(shift, "ChartDown", "下", Done(ChartDownClick));
  Command(shift, "ChartUp", "上", Done([] { ChartShiftUp(0.1); }));
  Command(shift, "ChartDownBit", "微下　", Done([] { ChartShiftDown(0.05); }));
  Command(shift, "ChartUpBit", "微上", Done([] { ChartShiftUp(0.05); }));
  QMenu* scale = menu("TouhiTousa");
  Command(scale, "touhislct", "等比/等差", Done(touhislctClick));
  Command(scale, "kakudai", "拡大", Done(kakudaiClick));
  Command(menu("Order"), "HatyuKaijo", "発注銘柄全解除", HatyuKaijoClick);
  QMenu* view = menu("Hyouji");
  Command(view, "HitomeKinkou", "一目均衡法", Done(HitomeKinkoToggle));
  Command(view, "ThreePointSign2", "３点チャージサイン表示", Done(SantenSignToggle));
  if (QMenu* kubun = menu("MeigaraListKubun"))
    connect(kubun, &QMenu::aboutToShow, this, [] { ChartCommandDo(Done(MeigaraListKubunClick)); });
  QMenu* other = menu("Sonota");
  Command(other, "Memo", "メモ自動表示設定", Done(MemoAutoToggle));
  Command(other, "HyojiHoryu", "銘柄否有効", HyojiHoryuClick);
  Command(other, "JYoJyoTeishi", "銘柄上場停止", {});
  Command(other, "MeigaraJyogai", "銘柄除外", MeigaraJyogaiClick);
  Command(other, "KabukaHendouRitu", "株価変動率検出", KabukaHendouRituClick);
  QMenu* groups = other->addMenu(QString::fromUtf8("銘柄グループ名変更"));
  groups->setObjectName("GroupNameChng");
  Command(groups, "GroupAChng", "GroupＡ銘柄", Done([] { GroupNameChange(1); }));
  Command(groups, "GroupBChng", "GroupＢ銘柄", Done([] { GroupNameChange(2); }));
  Command(groups, "GroupCChng", "GroupＣ銘柄", Done([] { GroupNameChange(3); }));
  Command(nullptr, "MenuDentaku", "電卓", Done([] { MenuDentakuClick(); }));
  Command(nullptr, "Help", "Help", Done(ChartHelpClick));
  if (QAction* memo = MenuItem("MemoShow"))
    connect(memo, &QAction::triggered, this, [] { ChartCommandDo(Done(MemoShowClick)); });
}

// ---- the core's view of the window ----------------------------------------------------------------

void DremaltLinkInstall() {
  auto& l = ChartWindowLink;
  l.Exists = [] { return !DremaltForm.isNull(); };
  l.Create = [] {
    auto* f = new TDremaltForm;
    const QSize scr = Screen();
    if (f->width() < scr.width()) {
      if (auto* a = f->MenuItem("MenuNil")) a->setText(QString::fromUtf8("縮小"));
      platform::PlaceWindow(f, QRect(0, 0, scr.width(), scr.height()));
    }
    // The back buffer takes the client size now, before the first layout.
    f->show();
    if (f->layout()) f->layout()->activate();
  };
  l.KeepOnScreen = [] {
    if (!DremaltForm) return;
    TDremaltForm* f = DremaltForm;
    const QSize scr = Screen();
    QRect g = f->geometry();
    if (g.width() > scr.width()) g.setWidth(scr.width());
    if (g.height() > scr.height()) g.setHeight(scr.height());
    if (g.top() > scr.height() * 0.8 || g.top() < -scr.height() * 0.8) g.moveTop(0);
    if (g.left() > scr.width() * 0.8 || g.left() < -scr.width() * 0.8) g.moveLeft(0);
    platform::PlaceWindow(f, g);
  };
  l.Show = [] {
    if (!DremaltForm) return;
    DremaltForm->show();
    if (DremaltForm->layout()) DremaltForm->layout()->activate();
    DremaltForm->Surface()->setAttribute(Qt::WA_InputMethodEnabled, false);
    ChartCanvas = &DremaltForm->Surface()->Canvas();
  };
  l.SetMenuCaption = [](const std::string& item, const std::string& caption) {
    if (!DremaltForm) return;
    if (auto* a = DremaltForm->MenuItem(item)) a->setText(QString::fromStdString(caption));
  };
  l.SetMenuVisible = [](const std::string& item, bool v) {
    if (!DremaltForm) return;
    if (auto* a = DremaltForm->MenuItem(item)) a->setVisible(v);
  };
  l.SetCaption = [](const std::string& caption) {
    if (DremaltForm) DremaltForm->setWindowTitle(QString::fromStdString(caption));
  };
  l.Refresh = [] {
    if (DremaltForm) DremaltForm->Surface()->update();
  };
  l.MoveCursor = [](int x, int y) {
    if (DremaltForm) QCursor::setPos(DremaltForm->Surface()->mapToGlobal(QPoint(x, y)));
  };
  l.ChartDispHook = [] { ChartDisp(); };
  l.Close = [] { CloseChart(); };
  l.Release = [] {
    if (!DremaltForm) return;
    TDremaltForm* f = DremaltForm;
    ChartCanvas = nullptr;
    f->hide();
    f->deleteLater();
    DremaltForm = nullptr;
  };
  l.GetBounds = [](int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    if (!DremaltForm) return;
    const QRect g = DremaltForm->geometry();
    left = g.left();
    top = g.top();
    width = g.width();
    height = g.height();
  };
  l.SetBounds = [](int32_t left, int32_t top, int32_t width, int32_t height) {
    if (DremaltForm) platform::PlaceWindow(DremaltForm, QRect(left, top, width, height));
  };
  l.ScreenSize = [](int32_t& width, int32_t& height) {
    const QSize scr = Screen();
    width = scr.width();
    height = scr.height();
  };
  l.MenuCaptionOf = [](const std::string& item) -> std::string {
    QAction* a = DremaltForm ? DremaltForm->MenuItem(item) : nullptr;
    return a ? a->text().toStdString() : std::string();
  };
}

void ChartFirstOpen() {
  DremaltLinkInstall();
  ChartFirstUseSetup();
}

void ChartDisp() {
  DremaltLinkInstall();
  ChartDispCore();
}

bool TDremaltForm::StaysOverFolderChange() const { return SayaChartOrigin != 1; }

void CloseChart() {
  SayaLegChartMode = 0;
  RunFlag = 0;
  if (SayaChartOrigin == 1) {
    if (!IsSayaKind(ChartKind)) return;
    ChartKind = ChartKindType::Saya;
    ChartDrawDone = 0;
    if (DremaltForm) DremaltForm->deleteLater();
    DremaltForm = nullptr;
    ChartCanvas = nullptr;
    SayaChartOrigin = 0;
    // the windows the leg chart opened (settings) do not bring it back
    OpenerGone(OpenerTag::Chart);
    SayaChartResume();
    return;
  }
  if (CurMeigaraCode == 0) return;
  // The windows that live on the chart's stock go with it: the planned
  // entries (unsaved, as its 終了) and the stock list, which stays on top and
  // would cover the title screen.
  nav::Call(nav::SikakeFormRelease);
  nav::Call(nav::MeigaraListFormRelease);
  TeisuRec.SimDispFlags = 0;
  CurAshi = AshiType::Day;
  TeisuRec.ChartToolFlags &= uint8_t(~4);
  // The forced scale of the index chart is not kept.
  if (CurMeigaraCode == 1001 && SavedScaleMode != 0 && (SavedScaleMode & 4)) TeisuRec.GraphType = SavedScaleMode;
  platform::ReportStatus(TeisuSave(TeisuFilePath));
  // The trade records stay open over the next window; each edit of them is in the file already.
  nav::Call(nav::ChartPrintSetteiRelease);
  if (DremaltForm) {
    TDremaltForm* f = DremaltForm;
    // The window closes whether or not its position could be kept.
    if (platform::Status st = FormPlaceSave("チャート", f); !st)
      platform::ShowWarning(st.Text());
    ChartDrawDone = 0;
    ChartCanvas = nullptr;
    f->hide();
    f->deleteLater();
    DremaltForm = nullptr;
  }
  // Back to the window that opened the chart (the title screen when that one
  // is not there). The tag is used up: a chart opened later by a window that
  // names none returns to the title screen, not to this opener.
  const OpenerTag back = ChartReturnTo;
  ChartReturnTo = OpenerTag::None;
  // The windows the chart opened (book, portfolio, settings) do not bring it back.
  OpenerGone(OpenerTag::Chart);
  switch (back) {
    case OpenerTag::OrderForm:
      ReturnMeigaraIndex = CurMeigaraIndex;
      PrevListTitle = ListTitle;
      break;
    case OpenerTag::SayaChart:
    case OpenerTag::TamaCho:
    case OpenerTag::RtDaylyKabuka:
      break;
    default:
      ChartDrawDone = 0;
      nav::Call(nav::KabuGetFormRelease);
      break;
  }
  nav::ReturnTo(back);
}

void RegisterChartWindows() {
  RegisterChartCommands();
  // The chart's window link is there from the start: the spread chart's leg
  // keys show a leg on the stock chart before the user ever opened it.
  DremaltLinkInstall();
  nav::Register(nav::ChartFirstUseSetup, ChartFirstOpen);
  nav::Register(nav::ChartDisp, ChartDisp);
  nav::Register(nav::HiashiSelect, [] {
    DremaltLinkInstall();
    HiashiSelect();
  });
  nav::Register(nav::DremaltFormRelease, [] {
    if (FormExists(DremaltForm)) delete DremaltForm.data();
  });
  nav::Register(nav::ChartFolderFollow, [] {
    if (!FormExists(DremaltForm)) return;
    // a pair's leg: its pair list went with the folder left, and the
    // windows it opened do not bring it back
    if (IsSayaLegKind(ChartKind)) {
      delete DremaltForm.data();
      OpenerGone(OpenerTag::Chart);
      return;
    }
    // The stock's trade records are read from the new folder's 玉帳記録,
    // which the change made when the folder came without it (BookFolderMake).
    CurMeigaraIndex = ChartFolderFollowIndex();
    PrevMeigaraCode = 0;
    ChartDisp();
    // A stock whose records the new folder cannot give (what went wrong was
    // told): the chart closes rather than go on showing the folder left's
    // picture as the new one's.
    if (ChartDrawDone != 1 && FormExists(DremaltForm)) {
      delete DremaltForm.data();
      OpenerGone(OpenerTag::Chart);
    }
  });
  nav::Register(nav::ChartMeigaraNext, MeigaraNextDisp);
  nav::Register(nav::ChartMeigaraPrev, MeigaraPrevDisp);
  nav::Register(nav::ChymokuListClick, [] {
    DremaltLinkInstall();
    nav::Call(nav::ChymokuListShow);
  });
  nav::Register(nav::ChartOrderValues, [] { return std::make_pair(int32_t(ViewLastBar), int32_t(StopOrderPrice)); });
  nav::Register(nav::ChartDrawDoneClear, [] { ChartDrawDone = 0; });
  nav::Register(nav::ChartPriceAxisReset, [] { PriceAxisBase = 0; });
  nav::Register(nav::ChartSideCorner,
                [](int32_t outerWidth) -> std::optional<std::pair<int32_t, int32_t>> {
                  if (!DremaltForm || !DremaltForm->isVisible()) return std::nullopt;
                  const QRect kept = platform::KeptBounds(DremaltForm);
                  const QRect chart(kept.topLeft(), kept.size().grownBy(platform::FrameOf(DremaltForm)));
                  const QRect area = platform::WorkArea();
                  QPoint corner(chart.right() + 1, chart.top());
                  if (corner.x() + outerWidth > area.right() + 1)
                    corner.setX(std::max(area.left(), area.right() + 1 - outerWidth));
                  if (corner.x() <= chart.right()) {
                    // over the chart: below its menu bar, the caption and the menu left in sight
                    const QWidget* menu = DremaltForm->menuBar();
                    corner.setY(std::max(corner.y(), menu->mapToGlobal(QPoint(0, menu->height())).y()));
                  }
                  return std::make_pair(int32_t(corner.x()), int32_t(corner.y()));
                });
  nav::Register(nav::ChartToFront, [] {
    if (DremaltForm && DremaltForm->isVisible()) platform::GiveKeyboard(DremaltForm);
  });
  RegisterChartLineWindow();
}
