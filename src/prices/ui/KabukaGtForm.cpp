/*
 * Runs the window in which prices are read, with a menu of read commands and a canvas that carries
 * the controls and the progress. KabukaShutokuStart installs the hooks, prepares the read, creates
 * and shows the window and, if the settings say so, starts reading at once. The read reaches the
 * window through the hooks in KabuGetWindow, which look up the global pointer at each call.
 * Closing and Escape both end in EscKabukaGetClick, which keeps the window while a stopped read is
 * still running. RunFlag and KabukaStopFlag are the shared state behind this.
 */
#include "prices/ui/KabukaGtForm.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <exception>

#include "app/Navigator.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/Shell.h"
#include "platform/ui/QtPump.h"
#include "platform/VirtualKeys.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaGtCommands.h"
#include "prices/ui/KabuGetGroups.h"
#include "prices/ui/KabukaGrillDispForm.h"
#include "prices/ui/KabukaJikeiretsuForm.h"
#include "prices/ui/KabukaSyutokuSetteiForm.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "platform/ui/WindowPlace.h"

// A plain pointer that does not clear itself, so ReleaseForm and the destructor have to set it to
// null.
TKabuGetForm* KabuGetForm = nullptr;

namespace {
// At a change of data folder. The price read writes as it reads.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TKabuGetForm>()};
}  // namespace

namespace {
const char* const kPosKey = "株価取得";

// The pointer is cleared first, so the hooks treat the window as gone from here on. Deletion is
// deferred because this is also called from the window's own event handlers, which still have to
// return.
void ReleaseForm() {
  if (!KabuGetForm) return;
  TKabuGetForm* f = KabuGetForm;
  KabuGetForm = nullptr;
  f->hide();
  f->deleteLater();
}

}  // namespace

TKabuGetForm::TKabuGetForm(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromUtf8("株価取得"));
  // Qt must not delete the window on close: closeEvent refuses the close and ReleaseForm does the
  // deleting.
  setAttribute(Qt::WA_DeleteOnClose, false);
  canvas_ = new platform::CanvasWidget(this);
  canvas_->setFocusPolicy(Qt::StrongFocus);
  setCentralWidget(canvas_);

  QMenuBar* bar = menuBar();
  // Adds one item, to the bar when menu is null. An empty key gives no shortcut, and a null slot
  // leaves the item without a connection.
  auto add = [&](QMenu* menu, const char* name, const char* text, QKeySequence key,
                 void (TKabuGetForm::*slot)()) {
    QAction* a = menu ? menu->addAction(QString::fromUtf8(text)) : bar->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    if (slot) connect(a, &QAction::triggered, this, slot);
    return a;
  };
  auto hidden = [](QAction* a) {
    a->setVisible(false);
    a->setEnabled(false);
    return a;
  };
  EscKabukaGet = add(nullptr, "EscKabukaGet", "F1ESC:終了", Qt::Key_F1, &TKabuGetForm::EscKabukaGetClick);
  // The second exit item shares its slot with the first. SetRunning shows exactly one of them, and
  // as F1 belongs to the first, that key does nothing while a read runs.
  ESCKabukaGetActn = add(nullptr, "ESCKabukaGetActn", "ESC", {}, &TKabuGetForm::EscKabukaGetClick);
  HiasiKabukaLoad = add(nullptr, "HiasiKabukaLoad", "F2 株価データー読込", Qt::Key_F2, &TKabuGetForm::HiasiKabukaLoadClick);
  HiasiKabukaLoadAgain =
      add(nullptr, "HiasiKabukaLoadAgain", "F4株価データー再読込", Qt::Key_F4, &TKabuGetForm::HiasiKabukaLoadAgainClick);
  TRYKBKDL = add(nullptr, "TRYKBKDL", "F3特定日株価読込", Qt::Key_F3, &TKabuGetForm::TRYKBKDLClick);
  IndvKabukaread = hidden(add(nullptr, "IndvKabukaread", "個別銘柄株価読込", {}, nullptr));
  YahooJikeiretu = bar->addMenu(QString::fromUtf8("F5Yａｈｏｏ時系列株価読込"));
  YahooJikeiretu->setObjectName("YahooJikeiretu");
  YahooJikeiretuKabuka = add(YahooJikeiretu, "YahooJikeiretuKabuka", "F5Yahoo時系列株価Ｄ／Ｌ", Qt::Key_F5,
                             &TKabuGetForm::YahooJikeiretuKabukaClick);
  YahooKabukaRead = add(YahooJikeiretu, "YahooKabukaRead", "Yahoo時系列株価読込", {}, &TKabuGetForm::YahooKabukaReadClick);
  YahooFileTougou =
      add(YahooJikeiretu, "YahooFileTougou", "Yahoo時系列株価File統合", {}, &TKabuGetForm::YahooFileTougouClick);
  YahooSinyouZanndakaSyutoku = add(YahooJikeiretu, "YahooSinyouZanndakaSyutoku", "Yahoo信用残高取得", {},
                                   &TKabuGetForm::YahooSinyouZanndakaSyutokuClick);
  YahooSinyouZannJikeiretuSyutoku = add(YahooJikeiretu, "YahooSinyouZannJikeiretuSyutoku", "Yahoo時系列信用残高Ｄ／Ｌ",
                                        {}, &TKabuGetForm::YahooSinyouZannJikeiretuSyutokuClick);
  GouseiAshiMake = add(nullptr, "GouseiAshiMake", "F6週月年足作成", Qt::Key_F6, &TKabuGetForm::GouseiAshiMakeClick);
  auto* gousei = new QMenu(bar);
  ShuashiSyusei = add(gousei, "ShuashiSyusei", "週足修正", Qt::SHIFT | Qt::Key_F6, nullptr);
  ShuashiSyusei->setEnabled(false);
  GouseiAshiMake->setMenu(gousei);
  N1 = bar->addMenu(QString::fromUtf8("ＣＤ－ＲＯＭ読込"));
  N1->setObjectName("N1");
  ToyoCDRMRead = add(N1, "ToyoCDRMRead", "東洋経済ＣＤ－ＲＯＭ読込", {}, nullptr);
  PanCDRMRead = add(N1, "PanCDRMRead", "ＰＡＮ ＣＤ－ＲＯＭ読込", {}, nullptr);
  // Its key "0" is taken by the canvas only, so that a typed year keeps its zeros.
  OrbelinBunkatuDL = add(nullptr, "OrbelinBunkatuDL", "株式分割読込", {}, &TKabuGetForm::OrbelinBunkatuDLClick);
  PanLoad = hidden(add(nullptr, "PanLoad", "Ｐａｎ株価ダウンロード", {}, nullptr));
  KabukaGetAdm = add(nullptr, "KabukaGetAdm", "F11株価読込設定", Qt::Key_F11, &TKabuGetForm::KabukaGetAdmClick);
  IndvMeigaraReadFrmMujinzou = add(nullptr, "IndvMeigaraReadFrmMujinzou", "個別銘柄日足読込", {}, nullptr);
  NikeiKabuka = hidden(add(nullptr, "NikeiKabuka", "日経日足読込", {}, nullptr));
  TachiaiKakunin = add(nullptr, "TachiaiKakunin", "立会確認", {}, nullptr);
  KabukaGetHelp = add(nullptr, "KabukaGetHelp", "F12Help", Qt::Key_F12, &TKabuGetForm::KabukaGetHelpClick);
  MenuRealSayaKabukaGet = add(nullptr, "MenuRealSayaKabukaGet", "リアル鞘株価取得", {}, nullptr);
  MenuRealSayaKabukaGet->setVisible(false);
  BuckUp2 = add(nullptr, "BuckUp2", "Cnt+Insバックアップ", Qt::CTRL | Qt::Key_Insert, nullptr);

  ButtonkabukaAutoGet = new QPushButton(QString::fromUtf8("株価自動ＤＬ取得"), canvas_);
  ButtonAutoReadSet = new QPushButton(QString::fromUtf8("株価定刻読込設定"), canvas_);
  LabelkabukaAutoGet = new QLabel(canvas_);
  LabelkabukaAutoGet2 = new QLabel(canvas_);
  CheckBoxMeigaraData = new QCheckBox(QString::fromUtf8("銘柄詳細情報取得"), canvas_);
  CheckBoxMeigaraData->move(20, 60);
  PanelKabukaUpLoad = new QFrame(canvas_);
  PanelKabukaUpLoad->setFrameShape(QFrame::Panel);
  PanelKabukaUpLoad->setAutoFillBackground(true);
  auto* title = new QLabel(QString::fromUtf8("株価Corvalleアップロード"), PanelKabukaUpLoad);
  title->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  title->move(10, 6);
  Label22 = new QLabel(PanelKabukaUpLoad);
  Label22->setWordWrap(true);
  Label22->setGeometry(10, 28, 370, 150);
  Label17 = new QLabel(PanelKabukaUpLoad);
  Label17->setWordWrap(true);
  Label17->setGeometry(10, 180, 370, 36);
  PanelKabukaUpLoad->hide();
  // The panel stays hidden and disabled until the UploadPanel hook fills and shows it.
  PanelKabukaUpLoad->setEnabled(false);
  connect(ButtonkabukaAutoGet, &QPushButton::clicked, this, [this] { ButtonkabukaAutoGetClick(); });
  GroupBoxOrbelinBunkatu = new KabuBunkatsuGroup(canvas_);
  GroupBoxMeigarOudan = new MeigarOudanPanel(canvas_);
  GroupBoxSinyouZan = new SinyouZanFields(canvas_);
  // The key is copied and set to 0 before the form handles it, so the canvas gets back 0 for each
  // key pressed.
  canvas_->onKeyDown = [this](int& vk, uint8_t shift) {
    const int key = vk;
    vk = 0;
    FormKeyDown(key, shift);
  };
  canvas_->onKeyUp = [this](int& vk, uint8_t) { FormKeyUp(vk); };
  platform::WatchRunFlagKeys(this);
  // Comes last because it positions and switches controls and menu items created above.
  FormCreate();
}

// A direct delete finds the pointer still set and clears it. After ReleaseForm it is already null
// or names a newer window, which must stay.
TKabuGetForm::~TKabuGetForm() {
  if (KabuGetForm == this) KabuGetForm = nullptr;
}

// Places the window and sets the starting state of its controls. The four numbers go into
// FormPositionLoad as defaults and come back as the stored position.
void TKabuGetForm::FormCreate() {
  int32_t h = 784, w = 1111, l = -109, t = 146;
  // An unreadable position file counts as no stored position.
  if (const platform::Result<bool> stored = FormPositionLoad(kPosKey, h, w, l, t); !stored || !stored.Value()) {
    // Sets the four values again, because a failed load may have changed some of them. The left
    // edge becomes 0 here, not the -109 passed in.
    h = 784, w = 1111, l = 0, t = 146;
  }
  platform::PlaceKept(this, QRect(l, t, w, h));
  // The third value is the height left below the menu bar: 784 with a bar of 22 gives 762. The
  // size hint is used because the bar has not been laid out yet.
  KabukaStatusOriginSet(w, h, h - menuBar()->sizeHint().height());
  ButtonkabukaAutoGet->hide();
  ButtonkabukaAutoGet->setGeometry(20, 20, 150, ButtonkabukaAutoGet->sizeHint().height());
  // Starts at 170, which is the left edge 20 plus the width 150 of the button beside it.
  ButtonAutoReadSet->setGeometry(170, 20, ButtonAutoReadSet->sizeHint().width(), ButtonAutoReadSet->sizeHint().height());
  ButtonAutoReadSet->hide();
  LabelkabukaAutoGet->hide();
  LabelkabukaAutoGet2->hide();
  EscKabukaGet->setEnabled(true);
  EscKabukaGet->setVisible(true);
  ESCKabukaGetActn->setEnabled(false);
  ESCKabukaGetActn->setVisible(false);
  YahooJikeiretu->menuAction()->setVisible(true);
  YahooJikeiretu->menuAction()->setEnabled(true);
  IndvKabukaread->setVisible(false);
  IndvKabukaread->setEnabled(false);
  MenuRealSayaKabukaGet->setVisible(false);
  TachiaiKakunin->setVisible(false);
  // Bit 2 of the flags drives this box. Flags of 34, which is 32 + 2, tick it, while 32 alone
  // leaves it clear.
  CheckBoxMeigaraData->setChecked((TeisuRec.KabukaGetFlags & 2) != 0);
}

// The common exit for both menu items, Escape and the close button. The window stays only if
// KabukaStopFlag is 1 and a read is running; a flag of 1 with no read running is reset to 0 and
// the window is released. The position is saved before that decision, so a held window saves it as
// well.
void TKabuGetForm::EscKabukaGetClick() {
  RunFlag = 0;
  // The window closes whether or not its position could be kept.
  if (platform::Status st = FormPlaceSave(kPosKey, this); !st) platform::ShowWarning(st.Text());
  // A stop holds the window only while the read it stopped is still running;
  // after a run that ended stopped (a re-read from the settings window, a read
  // started as the window opened) the window closes like after any other.
  if (KabukaStopFlag == 1 && !KabukaReadRunning()) KabukaStopFlag = 0;
  if (KabukaStopFlag != 1) {
    ReleaseForm();
    KabukaTitleBack();
  }
}

void TKabuGetForm::HiasiKabukaLoadClick() {
  // The button and the two panels lie on the canvas where the read draws its progress, so they are
  // hidden before it starts.
  ButtonAutoReadSet->hide();
  GroupBoxOrbelinBunkatu->hide();
  GroupBoxMeigarOudan->hide();
  platform::RunCommand([] {
    platform::DialogAsker ask;
    return KabukaShutokuRun(ask);
  });
  CurrentQuoteMode = 0;
  // Reset after the run, so a stop during this read does not hold the window at the next exit.
  KabukaStopFlag = 0;
}

void TKabuGetForm::HiasiKabukaLoadAgainClick() {
  ButtonAutoReadSet->hide();
  GroupBoxOrbelinBunkatu->hide();
  GroupBoxMeigarOudan->hide();
  SplitAdjustOff = 1;
  KabukaChartHandOverCode = 0;
  // Has to be 1 while the settings window is opened and goes back to 0 afterwards. The 1 passed
  // along matters too, because the registered handler clears this mode when it gets 0.
  KabukaSaiYomikomiMode = 1;
  platform::RunCommand([] { nav::Open(nav::KabukaSyutokuSetteiDisp, KabukaNotice, 1); });
  KabukaSaiYomikomiMode = 0;
  KabukaStopFlag = 0;
}

void TKabuGetForm::KabukaGetAdmClick() {
  // Opens the same settings window as the re-read, but with mode 0, so that it is taken as plain
  // settings.
  KabukaSaiYomikomiMode = 0;
  platform::RunCommand([] { nav::Open(nav::KabukaSyutokuSetteiDisp, KabukaNotice, 0); });
}

// This panel and the one of OrbelinBunkatuDLClick take turns: each command hides the other's panel
// and clears the status area before opening its own.
void TKabuGetForm::TRYKBKDLClick() {
  GroupBoxOrbelinBunkatu->hide();
  KabukaStatusAreaClear();
  GroupBoxMeigarOudan->Open();
}

void TKabuGetForm::OrbelinBunkatuDLClick() {
  show();
  GroupBoxMeigarOudan->hide();
  KabukaStatusAreaClear();
  // Placed relative to the status area, 100 to the right and 100 down: a Left of 20 and an AreaTop
  // of 90 give (120, 190).
  GroupBoxOrbelinBunkatu->Open(KabukaStatus.Left + 100, KabukaStatus.AreaTop + 100);
}

// The time-series window in one of its modes takes the window's place; no
// collector stop is pending after the hand-over.
void TKabuGetForm::YahooJikeiretuKabukaClick() {
  JikeiretuKabukaDLOpen();
  KabukaStopFlag = 0;
}

void TKabuGetForm::YahooKabukaReadClick() {
  JikeiretuKabukaReadOpen();
  KabukaStopFlag = 0;
}

void TKabuGetForm::YahooFileTougouClick() {
  JikeiretuTougouOpen();
  KabukaStopFlag = 0;
}

void TKabuGetForm::YahooSinyouZannJikeiretuSyutokuClick() {
  JikeiretuSinyouZanDLOpen();
  KabukaStopFlag = 0;
}

void TKabuGetForm::GouseiAshiMakeClick() { JikeiretuGouseiOpen(); }

// Sets up the margin-balance fields; their panel stays hidden, so what shows
// is the cleared status area.
void TKabuGetForm::YahooSinyouZanndakaSyutokuClick() {
  platform::RunCommand([] { return MeigaraListLoad(); });
  platform::Canvas& c = canvas_->Canvas();
  // The colours are set on the canvas before the status area is cleared and the fields are preset.
  c.SetPenColor(platform::clBlack);
  c.SetFontColor(platform::clBlack);
  KabukaStatusAreaClear();
  GroupBoxSinyouZan->Preset();
  KabukaStopFlag = 0;
}

void TKabuGetForm::KabukaGetHelpClick() {
  const std::string url = KabukaGetHelpUrl();
  // The address comes from the configured hosts. If it is empty, a message names the file to fill
  // in and no browser is opened.
  if (url.empty()) {
    platform::ShowMessage("ヘルプページの接続先が設定されていません。（" + std::string(WebHostsFileName) + "）");
    return;
  }
  platform::OpenWebPage(url);
}

void TKabuGetForm::ButtonkabukaAutoGetClick() {
  const platform::Status off = KabukaAutoGetOff();
  if (!off) platform::ShowWarning(off.Text());
  // The button goes away even if switching off failed; the user has then seen the warning.
  ButtonkabukaAutoGet->hide();
}

// Handles only the keys that are not menu shortcuts; the function keys come through their QAction.
// "0" counts only without a modifier.
void TKabuGetForm::FormKeyDown(int vk, uint8_t shift) {
  if (vk == platform::VK_PAUSE) RunFlag = 0;
  else if (vk == platform::VK_ESCAPE) EscKabukaGetClick();
  else if (vk == '0' && shift == 0) OrbelinBunkatuDL->trigger();
}

void TKabuGetForm::FormKeyUp(int vk) {
  // Release clears the flag as well as the press, so the stop still takes effect if RunFlag was
  // set again in between.
  if (vk == platform::VK_PAUSE || vk == platform::VK_ESCAPE) RunFlag = 0;
}

void TKabuGetForm::closeEvent(QCloseEvent* e) {
  // Closing the window stops a read; the exit command releases it.
  PanelKabukaUpLoad->hide();
  PanelKabukaUpLoad->setEnabled(false);
  // The stop is requested first, so that EscKabukaGetClick decides on the state after it.
  KabukaShutokuStop();
  // The event is refused so that Qt does not hide the window by itself. EscKabukaGetClick either
  // releases it or keeps it until the read has ended.
  e->ignore();
  EscKabukaGetClick();
}

// Fills the hook table through which the read works the window. The hooks capture nothing and find
// the window at each call, so one installation also serves windows created later, and installing
// again just sets the same functions. Those that touch the window do nothing when there is none.
void KabuGetFormInstall() {
  auto& w = KabuGetWindow;
  w.UploadPanel = [](bool show, const std::string& message, const std::string& note) {
    if (!KabuGetForm) return;
    QFrame* p = KabuGetForm->PanelKabukaUpLoad;
    if (!show) {
      p->hide();
      p->setEnabled(false);
      return;
    }
    p->setGeometry(374, 280, 390, 220);
    KabuGetForm->Label17->move(10, 180);
    // Carriage returns become line feeds, which a label shows as line breaks: "A\rB" gives two
    // lines.
    auto q = [](const std::string& t) { return QString::fromStdString(t).replace(QLatin1Char('\r'), QLatin1Char('\n')); };
    KabuGetForm->Label22->setText(q(message));
    KabuGetForm->Label17->setText(q(note));
    p->setEnabled(true);
    p->show();
    p->raise();
  };
  w.SetCaption = [](const std::string& caption) {
    if (KabuGetForm) KabuGetForm->setWindowTitle(QString::fromStdString(caption));
  };
  w.Exists = [] { return KabuGetForm != nullptr; };
  w.Create = [] {
    if (!KabuGetForm) KabuGetForm = new TKabuGetForm();
  };
  w.Show = [] {
    if (!KabuGetForm) return;
    KabuGetForm->show();
    KabuGetForm->raise();
  };
  w.Release = [] { ReleaseForm(); };
  // Opening through the table takes the same path as the main menu, including the preparation.
  w.Open = KabukaShutokuStart;
  // A turn of the message loop polls the display: a read turns it about 20
  // times a second, not at every line of a day file.
  w.PumpInterval = std::chrono::milliseconds(50);
  // Gives left, top, right and bottom, not a width and height: a window at (100, 146) of 1111 x
  // 784 gives 100, 146, 1211, 930. Without a window the result is an empty Rect.
  w.Frame = []() -> platform::Rect {
    if (!KabuGetForm) return {};
    return {KabuGetForm->x(), KabuGetForm->y(), KabuGetForm->x() + KabuGetForm->width(),
            KabuGetForm->y() + KabuGetForm->height()};
  };
  // The pointer belongs to the window and ends with it, so a caller has to test for null and ask
  // again after a release.
  w.Canvas = []() -> platform::Canvas* { return KabuGetForm ? &KabuGetForm->Canvas()->Canvas() : nullptr; };
  // Swaps the two exit items. Visibility and enabled state change together, so the hidden one
  // cannot be run by its shortcut either.
  w.SetRunning = [](bool running) {
    if (!KabuGetForm) return;
    KabuGetForm->EscKabukaGet->setEnabled(!running);
    KabuGetForm->EscKabukaGet->setVisible(!running);
    KabuGetForm->ESCKabukaGetActn->setEnabled(running);
    KabuGetForm->ESCKabukaGetActn->setVisible(running);
  };
  w.HideAutoGet = [] {
    if (!KabuGetForm) return;
    KabuGetForm->ButtonkabukaAutoGet->hide();
    KabuGetForm->LabelkabukaAutoGet->hide();
    KabuGetForm->LabelkabukaAutoGet2->hide();
  };
  // The arguments come as top, left, width, while setGeometry wants left before top.
  w.AutoGetButton = [](int32_t top, int32_t left, int32_t width, const std::string& caption) {
    if (!KabuGetForm) return;
    QPushButton* b = KabuGetForm->ButtonkabukaAutoGet;
    b->setGeometry(left, top, width, b->sizeHint().height());
    b->setText(QString::fromStdString(caption));
    b->show();
  };
  // The two lines sit 40 and 20 above the button: a button at 100 puts them at 60 and 80. The
  // button's position is read here, so AutoGetButton has to be called first.
  w.AutoGetLabels = [](const std::string& l1, const std::string& l2) {
    if (!KabuGetForm) return;
    const QRect g = KabuGetForm->ButtonkabukaAutoGet->geometry();
    KabuGetForm->LabelkabukaAutoGet->setGeometry(g.left(), g.top() - 40, 300, 18);
    KabuGetForm->LabelkabukaAutoGet->setText(QString::fromStdString(l1));
    KabuGetForm->LabelkabukaAutoGet->show();
    KabuGetForm->LabelkabukaAutoGet2->setGeometry(g.left(), g.top() - 20, 300, 18);
    KabuGetForm->LabelkabukaAutoGet2->setText(QString::fromStdString(l2));
    KabuGetForm->LabelkabukaAutoGet2->show();
  };
}

// The hooks are installed before the preparation, so they are in place for whatever runs next. If
// the preparation fails, its status is returned before a window is created or the main window
// hidden. An existing window is used again.
void KabukaShutokuStart() {
  KabuGetFormInstall();
  platform::RunCommand([]() -> platform::Status {
    if (platform::Status prepared = KabukaShutokuPrepare(); !prepared) return prepared;
    nav::Call(nav::DremaltFormRelease);
    if (!KabuGetForm) KabuGetForm = new TKabuGetForm();
    nav::Call(nav::HideMainForm);
    KabuGetForm->show();
    KabuGetForm->raise();
    KabuGetForm->activateWindow();
    // Bit 32 starts the read at once and makes its status the result. Flags of 34 do so, flags of
    // 2 only show the window with the current state.
    if (TeisuRec.KabukaGetFlags & 32) {
      platform::DialogAsker ask;
      return KabukaShutokuRun(ask);
    }
    // Reached only without an immediate read. Just the exact value 2 is changed, to 2 & 253 = 0; a
    // 3 stays as it is.
    if (TeisuRec.KabukaAutoGet == 2) TeisuRec.KabukaAutoGet &= static_cast<uint8_t>(~2);
    KabukaReadStatusDisp(1, KabukaStatus.AreaTop);
    return {};
  });
}

void RegisterPricesWindows() {
  nav::Register(nav::KabukaShutokuStart, KabukaShutokuStart);
  // Deletes at once, unlike ReleaseForm, so it must not be called from one of the window's own
  // handlers. With no window the delete does nothing, and otherwise the destructor clears the
  // pointer.
  nav::Register(nav::KabuGetFormRelease, [] { delete KabuGetForm; });
  nav::Register(nav::KabukaSyutokuSetteiDisp, [](uint8_t mode) {
    if (mode == 0) KabukaSaiYomikomiMode = 0;  // the settings, not a re-read
    KabukaSyutokuSetteiDisp(mode);
  });
  nav::Register(nav::KabukaGrillDisp, KabukaGrillDisp);
  RegisterSayaKabukaGrillWindows();
}
