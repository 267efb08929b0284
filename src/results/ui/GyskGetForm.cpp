/*
 * Lets the user start the results imports and downloads, asks for the files, codes and
 * confirmations they need and shows their progress. A command collects its answers first and then
 * passes a function to RunImport or RunFileImport, which allow one run at a time and give it the
 * callbacks from Ui. Runs pump events, so the window can be closed in the middle of one: Release
 * then clears RunFlag and hides the window, and the runner queues the deletion once the run has
 * returned. Progress texts are kept in a list that each paint draws again.
 */
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "results/ui/GyskGetForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/ResultsState.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/CanvasWidget.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "store/ListIO.h"
#include "store/WebHosts.h"
#include "util/TextAdm.h"

QPointer<TGyskGetForm> GyskGetForm;

namespace {
// At a change of data folder. The imports write as they read.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TGyskGetForm>()};
}  // namespace

TGyskGetForm::TGyskGetForm() {
  setObjectName("GyskGetForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8("業績取得"));
  setFont(platform::MakeQFont("ＭＳ Ｐゴシック", -12));

  // The menu: caption, name, shortcut, command, shown. Hidden items keep their keys.
  struct Item {
    const char* caption;
    const char* name;
    int key;
    void (TGyskGetForm::*run)();
    bool visible;
  };
  // A null menu puts the item on the menu bar itself. An item without a command is shown but does
  // nothing, and key 0 means no shortcut.
  auto add = [this](QMenu* menu, const Item& it) {
    QAction* a = menu ? menu->addAction(QString::fromUtf8(it.caption)) : menuBar()->addAction(QString::fromUtf8(it.caption));
    a->setObjectName(it.name);
    if (it.key) a->setShortcut(QKeySequence(it.key));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    a->setVisible(it.visible);
    if (it.run) connect(a, &QAction::triggered, this, it.run);
    // Qt turns off the shortcut of an invisible action; a hidden item's key
    // still runs it through an action of the window that no menu shows.
    if (!it.visible && it.key && it.run) {
      // The suffix Key keeps the two actions apart, so Action still finds the menu item under its
      // own name. F6 works this way: Broker2KihoYomikomi is hidden, and its key runs through
      // Broker2KihoYomikomiKey.
      auto* key = new QAction(this);
      key->setObjectName(QString::fromUtf8(it.name) + "Key");
      key->setShortcut(QKeySequence(it.key));
      key->setShortcutContext(Qt::WindowShortcut);
      addAction(key);
      connect(key, &QAction::triggered, this, it.run);
    }
  };
  add(nullptr, {"Esc終了", "Esc1", 0, &TGyskGetForm::Esc1Click, true});
  add(nullptr, {"F2業績データ読込", "FreeDataGyoseki", Qt::Key_F2, nullptr, true});
  add(nullptr, {"F3業績ダウンロード", "FreeDataGyosekiDL", Qt::Key_F3, &TGyskGetForm::FreeDataClick, true});
  add(nullptr, {"F4業績旧読込", "GyoSekiOldRead", Qt::Key_F4, &TGyskGetForm::GyoSekiOldReadClick, true});
  add(nullptr, {"F5業績修整", "GyoSyusei", Qt::Key_F5, nullptr, true});
  QMenu* kiho = menuBar()->addMenu(QString::fromUtf8("業績誌"));
  kiho->setObjectName("Kiho");
  add(kiho, {"Broker業績誌ＤＬ読込", "BrokerKihoDownLoad", 0, &TGyskGetForm::BrokerKihoPanelClick, true});
  add(kiho, {"Broker2業績誌ダウンロード", "Broker2KihoDownLoad", 0, &TGyskGetForm::Broker2KihoPanelClick, false});
  add(kiho, {"F6Broker2業績誌読込", "Broker2KihoYomikomi", Qt::Key_F6, &TGyskGetForm::Broker2KihoReadClick, false});
  add(kiho, {"Publisherエクセル読込", "PublisherReadFromExcel", 0, &TGyskGetForm::PublisherExportReadClick, true});
  add(kiho, {"Broker3業績誌ＤＬ", "Broker3KihoDL", 0, &TGyskGetForm::Broker3KihoPanelClick, false});
  add(nullptr, {"F7取引所１貸借", "TosyoTaisyaku", Qt::Key_F7, &TGyskGetForm::Exchange1LendingClick, true});
  add(nullptr, {"F8取引所２貸借", "DaisyoTaisyaku", Qt::Key_F8, &TGyskGetForm::Exchange2LendingClick, true});
  add(nullptr, {"F9自己資本比読込", "JikohiRead", Qt::Key_F9, &TGyskGetForm::JikohiReadClick, true});
  add(nullptr, {"F12Help", "GyskgetHelp", Qt::Key_F12, &TGyskGetForm::HelpClick, true});
  add(nullptr, {"業績記録位置修正", "crctn", 0, nullptr, false});

  Surface = new platform::CanvasWidget(this);
  Surface->setObjectName("Surface");
  setCentralWidget(Surface);
  Surface->onPaint = [this] {
    platform::Canvas& c = Surface->Canvas();
    c.SetBrushColor(platform::clBtnFace);
    c.FillRect({0, 0, c.Width(), c.Height()});
    c.SetFontName("ＭＳ Ｐゴシック");
    c.SetFontHeight(-12);
    c.SetFontColor(platform::clBlack);
    // ClearSurface resets the frame to zeros, which fails this test, so a cleared surface shows no
    // frame.
    if (frame_.right > frame_.left && frame_.bottom > frame_.top) {
      c.SetPenColor(platform::clBlack);
      c.SetPenWidth(1);
      c.SetPenStyle(platform::PenStyle::Solid);
      c.Rectangle(frame_.left, frame_.top, frame_.right, frame_.bottom);
    }
    for (const OverlayText& t : texts_) c.TextOut(t.x, t.y, t.text);
  };

  GroupBoxBroker = new QGroupBox(QString::fromUtf8("Broker業績誌URL暗証"), Surface);
  GroupBoxBroker->setObjectName("GroupBoxBroker");
  GroupBoxBroker->setGeometry(0, 128, 913, 130);
  Label1 = new QLabel(QString::fromUtf8("任意の銘柄のBroker業績誌ＵＲＬ全文を此処に転記する。"), GroupBoxBroker);
  Label1->setObjectName("Label1");
  Label1->setGeometry(32, 32, 700, 18);
  EditBrokerKihoURL1 = new QLineEdit(GroupBoxBroker);
  EditBrokerKihoURL1->setObjectName("EditBrokerKihoURL1");
  EditBrokerKihoURL1->setGeometry(0, 52, 800, 20);
  auto* label2 = new QLabel(QString::fromUtf8("読込開始銘柄"), GroupBoxBroker);
  label2->setGeometry(48, 80, 80, 18);
  EditKaisiMeigara = new QLineEdit(GroupBoxBroker);
  EditKaisiMeigara->setObjectName("EditKaisiMeigara");
  EditKaisiMeigara->setGeometry(128, 75, 50, 20);
  auto button = [this](const char* name, const char* caption, int x, void (TGyskGetForm::*run)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption), GroupBoxBroker);
    b->setObjectName(name);
    b->setGeometry(x, 100, 105, 24);
    if (run) connect(b, &QPushButton::clicked, this, run);
    return b;
  };
  ButtonBrokerKihoExit = button("ButtonBrokerKihoExit", "中止", 70, &TGyskGetForm::BrokerKihoExitClick);
  ButtonBrokerKiho = button("ButtonBrokerKiho", "ＤＬ/読込一括実行", 150, &TGyskGetForm::BrokerKihoClick);
  ButtonBrokerSaiYomikomi = button("ButtonBrokerSaiYomikomi", "ファイル再読込", 260, &TGyskGetForm::BrokerSaiYomikomiClick);
  ButtonBrokerUrl = button("ButtonBrokerUrl", "BrokerＵＲＬ", 370, &TGyskGetForm::BrokerUrlClick);
  // "URL削除" and "業績FILE圧縮" do nothing.
  ButtonUrlSakujyo = button("ButtonUrlSakujyo", "URL削除", 480, nullptr);
  ButtonGyosekiFileFreez = button("ButtonGyosekiFileFreez", "業績FILE圧縮", 590, nullptr);
  GroupBoxBroker->hide();

  // The second and third brokers' panels hold their addresses only; their
  // "中止" and "実行" do nothing.
  auto edit = [](QWidget* parent, const char* name, int y, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(8, y, width, 20);
    return e;
  };
  auto inert = [](QWidget* parent, const char* name, const char* caption, int x) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setGeometry(x, 100, 80, 24);
    return b;
  };
  GroupBoxBroker2 = new QGroupBox(QString::fromUtf8("Broker2業績誌URL暗証"), Surface);
  GroupBoxBroker2->setObjectName("GroupBoxBroker2");
  GroupBoxBroker2->setGeometry(0, 0, 601, 130);
  EditBroker2KihoURL1 = edit(GroupBoxBroker2, "EditBroker2KihoURL1", 20, 585);
  EditBroker2KihoURL2 = edit(GroupBoxBroker2, "EditBroker2KihoURL2", 46, 585);
  EditBroker2KihoURL2->setText(QString::fromUtf8("Broker2業績誌ＵＲＬ 暗証"));
  EditBroker2KihoURL3 = edit(GroupBoxBroker2, "EditBroker2KihoURL3", 72, 585);
  inert(GroupBoxBroker2, "ButtonBroker2KihoExit", "中止", 150);
  inert(GroupBoxBroker2, "ButtonBroker2Kiho", "実行", 250);
  GroupBoxBroker2->hide();
  GroupBoxBroker3 = new QGroupBox(QString::fromUtf8("Broker3業績誌URL暗証"), Surface);
  GroupBoxBroker3->setObjectName("GroupBoxBroker3");
  GroupBoxBroker3->setGeometry(0, 264, 737, 130);
  Label3 = new QLabel(QString::fromUtf8("Broker3業績誌ＵＲＬ"), GroupBoxBroker3);
  Label3->setObjectName("Label3");
  Label3->setGeometry(32, 18, 700, 16);
  // No host of that broker is configured anywhere: the addresses start empty.
  EditBroker3KihoURL1 = edit(GroupBoxBroker3, "EditBroker3KihoURL1", 38, 720);
  EditBroker3KihoURL2 = edit(GroupBoxBroker3, "EditBroker3KihoURL2", 64, 720);
  inert(GroupBoxBroker3, "ButtonBroker3KihoExit", "中止", 150);
  inert(GroupBoxBroker3, "ButtonBroker3Kiho", "実行", 250);
  GroupBoxBroker3->hide();
  // Has to come after the three panels are complete, since findChildren sees only the widgets that
  // exist by now. Without the filter, Esc or Pause pressed in an address field would go to that
  // field first.
  for (QGroupBox* box : {GroupBoxBroker, GroupBoxBroker2, GroupBoxBroker3})
    for (QWidget* w : box->findChildren<QWidget*>()) w->installEventFilter(this);

  const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1280, 1024);
  // On a free area of 1280 x 1024 this gives x = 248 * 0.5 = 124 and y = 248 * 0.5 * 0.8 = 99
  // after truncation, a little above the middle.
  setGeometry(static_cast<int>((screen.width() - 1032) * 0.5), static_cast<int>((screen.height() - 776) * 0.5 * 0.8), 1032, 776);
  GyskGetForm = this;
}

TGyskGetForm::~TGyskGetForm() {
  // Only the window that the global pointer names clears it; a newer window keeps its entry.
  if (GyskGetForm == this) GyskGetForm = nullptr;
}

// Looks the action up by object name and gives null when no action has it.
QAction* TGyskGetForm::Action(const char* name) const { return findChild<QAction*>(name); }

// Only empties the stored texts and the frame. The screen changes at the next repaint, which a
// following Draw requests; a caller that draws nothing must invalidate the surface itself.
void TGyskGetForm::ClearSurface() {
  texts_.clear();
  frame_ = {};
}

void TGyskGetForm::Draw(int x, int y, const std::string& text, bool white) {
  if (releasing_) return;  // a released window is not drawn on
  // Stored as well as shown: the paint handler draws from this list, so the text survives a
  // repaint.
  OverlayPut(texts_, x, y, text, white);
  Surface->Invalidate();
}

// Builds the callbacks through which a run reaches the window. They hold a QPointer instead of
// this, because the run can outlast the window; Draw and Message then do nothing. Width and Height
// are taken once, so resizing during a run does not change them.
KihoUi TGyskGetForm::Ui() {
  QPointer<TGyskGetForm> self(this);
  KihoUi ui;
  ui.Width = width();
  ui.Height = height();
  ui.Draw = [self](int x, int y, const std::string& t) {
    if (self) self->Draw(x, y, t);
  };
  ui.Pump = [] { platform::ProcessMessages(); };
  ui.Confirm = [self](const std::string& title, const std::string& text, const std::string& preset) {
    // A window that is gone or leaving answers no without asking. Otherwise any answer but a
    // cancel counts as yes, and the text typed is not used.
    if (!self || self->releasing_) return false;
    return platform::Dialogs().InputQuery(title, text, preset).has_value();
  };
  ui.Message = [self](const std::string& m) {
    if (self && !self->releasing_) platform::ShowMessage(m, "業績取得");
  };
  return ui;
}

// Runs one import at a time. The run pumps events, so a menu command can arrive while it works;
// running_ turns that second call away. The flag also tells Release and closeEvent to leave the
// object alone until the run is back.
void TGyskGetForm::RunImport(const std::function<platform::Result<KihoBatchOutcome>(const KihoUi&)>& run) {
  if (running_) return;
  QPointer<TGyskGetForm> self(this);
  running_ = true;
  move(0, 0);
  ClearSurface();
  GroupBoxBroker->hide();
  auto r = run(Ui());
  // Must precede every use of a member: if the window was destroyed during the run, even resetting
  // running_ would write to freed memory.
  if (!self) return;
  running_ = false;
  if (!r && !releasing_) platform::ShowWarning(r.status().Text(), "業績取得");
  // Release skipped the deletion because the import was running, so it is made up for here.
  if (releasing_) deleteLater();
}

// RunFlag is cleared on repeated calls too, while hiding and the return to the title happen once.
// During a run the object must survive, since the runner's frame on the stack still uses it.
void TGyskGetForm::Release() {
  RunFlag = 0;
  if (releasing_) return;
  releasing_ = true;
  hide();
  nav::Call(nav::TitleDisp);
  if (!running_) deleteLater();  // a running import returns first, then the window goes
}

void TGyskGetForm::Esc1Click() { Release(); }

void TGyskGetForm::closeEvent(QCloseEvent* e) {
  // Accepting the close would let WA_DeleteOnClose delete the window while the import still works
  // with it. The event is refused, and Release hides the window and asks the run to stop.
  if (running_) {
    e->ignore();
    Release();
    return;
  }
  RunFlag = 0;
  // After Release the title has already been called; the flag keeps it from being called twice.
  if (!releasing_) {
    releasing_ = true;
    nav::Call(nav::TitleDisp);
  }
  QMainWindow::closeEvent(e);
}

void TGyskGetForm::keyPressEvent(QKeyEvent* e) {
  const int vk = platform::QtKeyToVk(*e);
  if (vk == platform::VK_PAUSE) RunFlag = 0;
  else if (vk == platform::VK_ESCAPE || vk == platform::VK_SPACE) Release();
}

bool TGyskGetForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && platform::KeyForWindow(watched, event)) {
    const int vk = platform::QtKeyToVk(*static_cast<QKeyEvent*>(event));
    // Space closes the window in keyPressEvent but is not taken here, because the fields and
    // buttons of the panels need it themselves.
    if (vk == platform::VK_PAUSE || vk == platform::VK_ESCAPE) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TGyskGetForm::FreeDataClick() {
  show();
  // The frame covers 80 percent of the window, centred. At 1032 x 776 it is 825 x 620 with its
  // corner at 103, 78, and the text offsets below count from that corner.
  const int w = static_cast<int>(0.8 * width()), h = static_cast<int>(0.8 * height());
  const int x1 = static_cast<int>((width() - w) * 0.5), y1 = static_cast<int>((height() - h) * 0.5);
  ClearSurface();
  // Set after ClearSurface, which would reset it, and before the first Draw, which requests the
  // repaint.
  frame_ = {x1, y1, x1 + w, y1 + h};
  Draw(x1 + 270, y1 + 50, "業績データのダウンロード" + std::string(15 * 3, ' '));
  const std::pair<int, const char*> lines[] = {
      {90, "ホームページにアクセスします。"},
      {110, "ダウンロードのページから希望の年月の業績データをダウンロードをして下さい。"},
      {420, "業績データは、毎週末、その週に発表された業績データーが、同じ名前のファイルに書き加えられます。"},
      {440, "業績データを、毎週及び月末に読込上書きをして下さい。"},
      {460, "ダウンロードは、通常のインターネット操作で行って下さい。"},
      {480, "ダウンロードファイルの格納先は、データフォルダーの「株価」フォルダーを指定してください。"},
      {500, "ダウンロードが終了したら、インターネット画面を閉じてください。"}};
  for (const auto& [dy, text] : lines) Draw(x1 + 100, y1 + dy, text);
  if (!platform::AskYesNo("業績データーの一般公開は停止されました。\n\n業績データーを利用したい方は、公開サイトをご確認下さい。",
                          "業績取得"))
    return;
  if (!WebHostConfigured(webhost::FreeData)) {
    platform::ShowMessage("業績データの公開サイト（WebHosts.txt の FreeData）が設定されていません。", "業績取得");
    return;
  }
  platform::OpenWebPage(WebHost(webhost::FreeData));
}

void TGyskGetForm::BrokerKihoPanelClick() {
  GroupBoxBroker2->hide();
  GroupBoxBroker3->hide();
  GroupBoxBroker->move(50, 15);
  // BrokerKihoExitClick disables the panel as well as hiding it, so showing it again has to enable
  // it.
  GroupBoxBroker->setEnabled(true);
  GroupBoxBroker->show();
  EditBrokerKihoURL1->setEnabled(true);
  EditBrokerKihoURL1->move(10, 52);
  EditBrokerKihoURL1->clear();
}

void TGyskGetForm::Broker2KihoPanelClick() {
  ClearSurface();  // the panel stands on a cleared surface
  Surface->Invalidate();
  GroupBoxBroker->hide();
  GroupBoxBroker3->hide();
  GroupBoxBroker2->move(150, 15);
  for (QLineEdit* e : {EditBroker2KihoURL1, EditBroker2KihoURL2, EditBroker2KihoURL3}) e->setEnabled(true);
  GroupBoxBroker2->show();
}

void TGyskGetForm::Broker3KihoPanelClick() {
  GroupBoxBroker->hide();
  GroupBoxBroker2->hide();
  GroupBoxBroker3->move(150, 15);
  GroupBoxBroker3->setEnabled(true);
  EditBroker3KihoURL1->setEnabled(true);
  EditBroker3KihoURL1->show();
  GroupBoxBroker3->show();
}

void TGyskGetForm::BrokerKihoExitClick() {
  // Also reaches an import in progress, since this is the same flag that Pause and Release clear.
  RunFlag = 0;
  GroupBoxBroker->hide();
  GroupBoxBroker->setEnabled(false);
}

void TGyskGetForm::BrokerKihoClick() {
  const std::string url = EditBrokerKihoURL1->text().toStdString();
  const std::string start = EditKaisiMeigara->text().toStdString();
  // Capturing the local texts by reference works because RunImport calls the function before it
  // returns. They are passed on as typed, without a check here.
  RunImport([&](const KihoUi& ui) { return BrokerKihoDownload(url, start, ui); });
}

// Reads files already downloaded. The picked file only serves to name the folder and the start
// code text; the run then goes over the folder.
void TGyskGetForm::BrokerSaiYomikomiClick() {
  move(0, 0);
  Label1->setText(QString::fromUtf8("読込するＤＬファイルを指定して下さい。"));
  auto picked = platform::Dialogs().OpenFileName("読込するＤＬファイル", DataFolder, "*.*");
  if (!picked) return;  // cancelled: nothing runs
  const std::string folder = platform::IncludeTrailingSlash(platform::FolderOfPath(*picked));
  EditBrokerKihoURL1->setText(QString::fromStdString(folder));
  // This text and the folder for finished files must be set before RunImport: the call below
  // passes only the folder and the text of the start field.
  KihoStartCodeText = DelSubStr(BareFileName(*picked), "業績誌");
  KihoDoneFolder = folder + "退避/";
  const std::string start = EditKaisiMeigara->text().toStdString();
  RunImport([&](const KihoUi& ui) { return BrokerKihoFolderRead(folder, start, ui); });
}

void TGyskGetForm::BrokerUrlClick() {
  if (!WebHostConfigured(webhost::Broker)) {
    platform::ShowMessage("証券会社ページ（WebHosts.txt の Broker）が設定されていません。", "業績取得");
    return;
  }
  platform::OpenWebPage(WebHost(webhost::Broker));
}

void TGyskGetForm::HelpClick() {
  platform::DialogAsker ask;
  (void)HelpPageOpen(ask, "gyoseki.html");
}

// ---- the file imports -----------------------------------------------------------------

std::optional<ImportOutcome> TGyskGetForm::RunFileImport(
    const std::function<platform::Result<ImportOutcome>(const KihoUi&)>& run, const std::function<std::string()>& more) {
  // Like RunImport, but with a result: an outcome comes back only from a run that finished while
  // the window stayed open. Busy, failed, stopped and closed all give nothing, and except for busy
  // the user has been told by then, so a caller adds a message only for success.
  if (running_) return std::nullopt;
  QPointer<TGyskGetForm> self(this);
  running_ = true;
  show();
  move(0, 0);
  ClearSurface();
  GroupBoxBroker->hide();
  const int w = static_cast<int>(0.8 * width()), h = static_cast<int>(0.8 * height());
  const int x0 = static_cast<int>((width() - w) * 0.5), y0 = static_cast<int>((height() - h) * 0.5);
  Draw(x0, y0, "");  // the frame's corner
  auto r = run(Ui());
  // Asked before the window is tested, because its text belongs in the message even when the
  // window is gone. The function must therefore use the caller's data and nothing of the window.
  const std::string tail = more ? more() : std::string();
  if (!self) {
    platform::ShowMessage("中断しました。" + tail, "業績取得");
    return std::nullopt;
  }
  running_ = false;
  if (!r) {
    platform::ShowWarning(r.status().Text() + tail, "業績取得");
    if (releasing_) deleteLater();
    return std::nullopt;
  }
  if (releasing_ || r.Value().Stopped) {
    // Esc leaves the window; the stop (what was read before it is saved) and
    // what the run left to know are still told.
    platform::ShowMessage("中断しました。" + tail, "業績取得");
    if (releasing_) deleteLater();
    return std::nullopt;
  }
  return r.Value();
}

// Gives nothing on cancel, on a text that is no number from 0 to 9999, when the stock list cannot
// be loaded, or when the user declines. A code missing from the list is confirmed with an empty
// name if confirmUnlisted is set; otherwise it is accepted without a question.
std::optional<int32_t> TGyskGetForm::AskStartCode(int32_t proposed, bool confirmUnlisted) {
  auto answer = platform::Dialogs().InputQuery("開始銘柄", "ＣＯＤＥを記入", std::to_string(proposed));
  if (!answer) return std::nullopt;
  const platform::Result<int64_t> typed = ReadNumber(*answer, "開始銘柄", 0, 9999);
  if (!typed) {
    platform::ShowWarning(typed.status().Text(), "業績取得");
    return std::nullopt;
  }
  const int32_t code = static_cast<int32_t>(typed.Value());
  if (auto s = MeigaraListLoad(); !s) {
    platform::ShowWarning(s.Text(), "業績取得");
    return std::nullopt;
  }
  const int32_t i = MeigaraIndexSearch(code);
  if (i == MeigaraNotFound && !confirmUnlisted) return code;
  // MeigaraNotFound is a marker and no position, so the list must not be indexed with it.
  const std::string name = i == MeigaraNotFound ? std::string() : MeigaraList[i].Name.Get();
  if (!platform::AskYesNo("開始銘柄: " + std::to_string(code) + " " + name, "業績取得")) return std::nullopt;
  return code;
}

// The result can be dropped: RunFileImport reports failures and stops itself, and a normal end
// shows no message from here.
void TGyskGetForm::GyoSekiOldReadClick() {
  (void)RunFileImport([](const KihoUi& ui) { return GyosekiImportDatesDisp(ui); });
}

void TGyskGetForm::Broker2KihoReadClick() {
  GroupBoxBroker->hide();
  auto picked = platform::Dialogs().OpenFileName("業績誌の頁", DataFolder, "業績誌*.txt");
  // The path is kept from one call to the next. Cancelling the dialog therefore goes on with the
  // page picked earlier, and the command ends only if there is none.
  if (picked) Broker2PagePath = *picked;
  if (Broker2PagePath.empty()) return;  // nothing picked yet
  auto proposed = Broker2StartCodeOf(Broker2PagePath);
  if (!proposed) {
    platform::ShowWarning(proposed.status().Text(), "業績取得");
    return;
  }
  const auto start = AskStartCode(proposed.Value(), true);
  if (!start) return;
  const std::string folder = platform::FolderOfPath(Broker2PagePath);
  // Lives in this function and is filled by reference, so the pages left unread are known even
  // after a failure, when the returned Result carries no outcome.
  ImportOutcome out;
  // The pages not read stay where they are; the user is told of them however the run ends.
  auto notRead = [&out]() {
    std::string text;
    // With nothing left unread the text is empty and the end messages stay as they are.
    if (out.NotRead.empty()) return text;
    text = "\n\n銘柄コードがファイル名と違うため読込まなかった頁：";
    for (const std::string& n : out.NotRead) text += "\n" + n;
    return text;
  };
  const auto ran = RunFileImport(
      [&](const KihoUi& ui) -> platform::Result<ImportOutcome> {
        if (auto s = Broker2KihoFolderRead(folder, *start, ui, out); !s) return s;
        return out;
      },
      notRead);
  // Only a complete run gets here; for the other ends RunFileImport has already added the same
  // list to its own message.
  if (ran) platform::ShowMessage("終わったよ！" + notRead(), "業績取得");
}

void TGyskGetForm::PublisherExportReadClick() {
  (void)platform::ForceDirectories(ResultsFetchFolder());
  // The folder was created just before, so that the dialog has a place to open in even on first
  // use.
  auto picked = platform::Dialogs().OpenFileName("業績誌データ", ResultsFetchFolder(), "*G.txt");
  if (!picked) return;  // cancelled: the command ends
  auto proposed = PublisherStartCodeOf(*picked);
  if (!proposed) {
    platform::ShowWarning(proposed.status().Text(), "業績取得");
    return;
  }
  // Unlike F6, a start code outside the stock list is accepted here without a question.
  const auto start = AskStartCode(proposed.Value(), false);
  if (!start) return;
  const std::string folder = platform::FolderOfPath(*picked);
  if (RunFileImport([&](const KihoUi& ui) { return PublisherExportRead(folder, *start, ui); }))
    platform::ShowMessage("終わったよ！", "業績取得");
}

void TGyskGetForm::Exchange1LendingClick() {
  (void)RunFileImport([](const KihoUi& ui) { return Exchange1LendingRead(ui); });
}

void TGyskGetForm::Exchange2LendingClick() {
  (void)RunFileImport([](const KihoUi& ui) { return Exchange2LendingRead(ui); });
}

// Asks for the first and the last code, each with its own confirmation. A cancel, a text that is
// no number from 0 to 9999 or a no at either one ends the command before any file is read.
void TGyskGetForm::JikohiReadClick() {
  auto ask = [this](const char* caption, const char* def) -> std::optional<int32_t> {
    auto answer = platform::Dialogs().InputQuery(caption, "ＣＯＤＥを記入", def);
    if (!answer) return std::nullopt;
    const platform::Result<int64_t> typed = ReadNumber(*answer, caption, 0, 9999);
    if (!typed) {
      platform::ShowWarning(typed.status().Text(), "業績取得");
      return std::nullopt;
    }
    const int32_t v = static_cast<int32_t>(typed.Value());
    const std::string q = std::string(caption) + "=" + std::to_string(v) + "で宜しいか？";
    // The question also goes into the window's title, where it can be read beside the dialog.
    setWindowTitle(QString::fromStdString(q));
    if (!platform::AskYesNo(q, "業績取得")) return std::nullopt;
    return v;
  };
  const auto s = ask("開始銘柄", "1301");
  if (!s) return;
  const auto e = ask("終了銘柄", "9998");
  if (!e) return;
  (void)RunFileImport([&](const KihoUi& ui) { return EquityRatioRead(*s, *e, ui); });
}
