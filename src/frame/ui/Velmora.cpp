#include "frame/ui/Velmora.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QUrl>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "frame/FolderChange.h"
#include "frame/ui/Memo.h"
#include "frame/ui/SeasonPictures.h"
#include "platform/Canvas.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtCanvas.h"
#include "platform/Shell.h"
#include "frame/ArchiveAdm.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "platform/ui/QtApplication.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"

QPointer<TVelmoraForm> VelmoraForm;

namespace {
// The title screen holds nothing of a data folder: it stays over a change.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowStays<TVelmoraForm>()};
}  // namespace

namespace {

const char* const kTitleFont = "HG正楷書体-PRO";
const char* const QuitQuestionText = "「Velmora」を終了しますか？";

// The question of the program's end: the windows holding typing not on disk
// yet (the memo, a pair's prices, an entry...) are named first, as the end
// lets their typing go; いいえ keeps every window as it is.
std::vector<std::string> UnsavedAtEnd() {
  // the pairs' typing left in the pair lists in memory, whether or not a pair window is open
  return platform::UnsavedFolderWindows({{"鞘リスト", {}, {}, SayaPairsTypedUnsaved}});
}
std::string QuitQuestion(const std::vector<std::string>& unsaved) {
  if (unsaved.empty()) return QuitQuestionText;
  return platform::WindowNamesText(unsaved) + "の入力は保存されていません。\r終了すると、保存されていない入力は失われます。\r\r" +
         QuitQuestionText;
}

// Set while the program ends: no title screen comes back for the windows it closes.
bool ProgramEnding = false;

// The program's end, agreed to: every window on the screen is asked to close,
// as the loop's end does, there and then. A window that keeps itself open
// (its save refused and its typing kept) keeps the program running: the end
// is then over, and closing that window later brings a window back as ever.
void EndProgram() {
  ProgramEnding = true;
  RunFlag = 0;
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
  if (!quit.isAccepted()) ProgramEnding = false;
}
// Set while the main window's creation runs the start-up (the installation,
// its question and messages): the title screen comes up when the start-up is
// done, not as soon as one of its boxes closes, so it takes no command while
// the start-up still runs.
bool StartingUp = false;

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const char* s) { return QString::fromUtf8(s); }

QColor FromBgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }


void SetFontSize(QLabel* l, int points) {
  QFont f = l->font();
  f.setPointSize(points);
  l->setFont(f);
  l->adjustSize();
}

void SetFontColor(QLabel* l, uint32_t bgr) {
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, FromBgr(bgr));
  l->setPalette(p);
}

}  // namespace

// ---------------------------------------------------------------- canvas

// Texts written on the window show over its pictures, as drawing on a window
// does; the layer holds them above the picture components.
class TitleTextLayer : public QWidget {
 public:
  explicit TitleTextLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }
  QImage image;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image);
  }
};

TitleCanvasWidget::TitleCanvasWidget(QWidget* parent) : platform::CanvasWidget(parent, platform::clWhite) {
  layer_ = new TitleTextLayer(this);
  setFocusPolicy(Qt::NoFocus);
  platform::Canvas& c = Canvas();
  c.SetFontName(kTitleFont);
  c.SetFontHeight(19);
  c.SetFontBold(true);
  c.SetFontColor(platform::clTeal);
  c.SetBrushColor(platform::clWhite);
}

QString TitleCanvasWidget::ResolvedFontName() const {
  return QFontInfo(platform::MakeQFont(FontName().toStdString(), 0)).family();
}

void TitleCanvasWidget::ClearCanvas() {
  platform::Canvas& c = Canvas();
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(platform::clWhite);
  c.FillRect({0, 0, c.Width(), c.Height()});
  layer_->image.fill(Qt::transparent);
  layer_->update();
  written_.clear();
  writtenLines_.clear();
}

QRect TitleCanvasWidget::WriteLines(QPoint preferred, const QStringList& lines) {
  constexpr int kStep = 20, kMargin = 4;
  platform::Canvas& c = Canvas();
  // the same lines again (a refused item tried once more) go over themselves
  for (size_t k = 0; k < written_.size(); ++k)
    if (writtenLines_[k] == lines) {
      for (int i = 0; i < lines.size(); ++i) TextOut(written_[k].x(), written_[k].y() + kStep * i, lines[i]);
      return written_[k];
    }
  int w = 0;
  for (const QString& l : lines) w = std::max(w, c.TextWidth(l.toStdString()));
  const int h = kStep * (static_cast<int>(lines.size()) - 1) + (lines.isEmpty() ? 0 : c.TextHeight(lines.back().toStdString()));
  std::vector<QRect> taken = written_;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisibleTo(this) || (!qobject_cast<QLabel*>(child) && !qobject_cast<QAbstractButton*>(child))) continue;
    taken.push_back(child->geometry());
  }
  auto fits = [&](QPoint at) {
    const QRect box = QRect(at, QSize(w, h)).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    if (!rect().contains(QRect(at, QSize(w, h)))) return false;
    return std::none_of(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(box); });
  };
  // the preferred column first, going down, then every column from the left
  QPoint at = preferred;
  bool found = fits(at);
  for (int y = preferred.y(); !found && y + h <= height(); y += 10)
    if (fits({preferred.x(), y})) at = {preferred.x(), y}, found = true;
  for (int y = preferred.y(); !found && y + h <= height(); y += 10)
    for (int x = 10; !found && x + w <= width(); x += 20)
      if (fits({x, y})) at = {x, y}, found = true;
  for (int y = 0; !found && y < preferred.y(); y += 10)
    for (int x = 10; !found && x + w <= width(); x += 20)
      if (fits({x, y})) at = {x, y}, found = true;
  if (!found) at = preferred;
  for (int i = 0; i < lines.size(); ++i) TextOut(at.x(), at.y() + kStep * i, lines[i]);
  written_.push_back(QRect(at, QSize(w, h)));
  writtenLines_.push_back(lines);
  return written_.back();
}

void TitleCanvasWidget::RaiseTextLayer() { layer_->raise(); }

void TitleCanvasWidget::CanvasResize(int w, int h) {
  QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  if (!layer_->image.isNull()) {
    QPainter p(&img);
    p.drawImage(0, 0, layer_->image);
  }
  layer_->image = img;
  layer_->setGeometry(0, 0, w, h);
  platform::CanvasWidget::CanvasResize(w, h);
}

void TitleCanvasWidget::TextOut(int x, int y, const QString& text) {
  platform::Canvas& c = Canvas();
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(platform::clWhite);
  const std::string s = text.toStdString();
  c.TextOut(x, y, s);
  // the same pixels on the layer above the pictures (glyphs may reach a pixel
  // or two around the text's cell)
  const QRect r = QRect(x - 2, y - 2, c.TextWidth(s) + 4, c.TextHeight(s) + 4) & layer_->image.rect();
  if (r.isEmpty()) return;
  QPainter p(&layer_->image);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(r, Canvas().Image(), r);
  p.end();
  layer_->update(r);
}

// ---------------------------------------------------------------- helpers

void HideMainForm() {
  if (!FormExists(VelmoraForm)) return;
  TVelmoraForm* f = VelmoraForm;
  QSize scr = ScreenSize();
  const QRect g = platform::KeptBounds(f);
  MainFormRemember({g.y(), g.x(), g.width(), g.height()}, scr.width(), scr.height());
  f->hide();
}

bool MainFormRestore() {
  if (!FormExists(VelmoraForm)) {
    VelmoraForm = new TVelmoraForm;
    return false;
  }
  // A title on the screen (a switch of modes, a window that did not hide it)
  // stays where it stands: the bounds remembered are those of a title
  // hidden, and without them those of a title never placed (1032 x 756, not
  // the 1024 x 748 it starts with).
  if (VelmoraForm->isHidden()) {
    QSize scr = ScreenSize();
    FormBounds b = MainFormRestoreBounds(scr.width(), scr.height());
    platform::PlaceKept(VelmoraForm, QRect(b.left, b.top, b.width, b.height));
  }
  VelmoraForm->setEnabled(true);
  VelmoraForm->show();
  platform::GiveKeyboard(VelmoraForm);  // the title screen comes back with the keyboard
  return true;
}

namespace {

// True while a window of the program other than the main window is on the screen.
bool OtherWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == VelmoraForm.data() || !w->isVisible()) continue;
    const Qt::WindowType t = w->windowType();
    if (t == Qt::Window || t == Qt::Dialog || t == Qt::Tool) return true;
  }
  return false;
}

// A hand-off from the title screen. The main window is hidden for the window
// it opens; when that window did not come up (its opener showed its messages
// and gave up, or threw), the main window comes back as it was, so that the
// program never runs on without a window.
class HandOff {
 public:
  HandOff() = default;
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;
  ~HandOff() {
    try {
      if (FormExists(VelmoraForm) && !VelmoraForm->isVisible() && !OtherWindowShown()) MainFormRestore();
    } catch (...) {
    }
  }
};

}  // namespace

void AppShutDown() {
  ProgramEnding = true;  // the windows released first bring no title back
  // the chart, the pair-trading launcher, the price window and the spread chart first
  nav::Call(nav::DremaltFormRelease);
  nav::Call(nav::SayaToriFormRelease);
  nav::Call(nav::KabuGetFormRelease);
  nav::Call(nav::SayaChartFormRelease);
  if (FormExists(VelmoraForm)) VelmoraForm->deleteLater();
  EndProgram();
}


namespace {

// Title layout shared by both modes.
void TitleLayout(TVelmoraForm* f) {
  const int W = f->Canvas()->width(), H = f->Canvas()->height();
  QLabel* sub = f->LabelTiTleSub;
  // The title's box ends above the version line 100 px below its top (the
  // spare room under the letters is cut).
  for (QLabel* l : {sub, f->LabelTiTle}) {
    l->adjustSize();
    l->resize(l->width(), std::min(l->height(), 100));
  }
  int sl = (W - sub->width()) / 2 + 30;
  int st = (H - sub->height()) / 2 - 50;
  sub->move(sl, st);
  SetFontColor(sub, platform::clBlack);
  f->LabelTiTle->move(sl - 3, st - 1);
  SetFontColor(f->LabelTiTle, 0x00FFFF0A);  // RGB(10, 255, 255)
  // Ends above the title; wide enough that a label placed 10 px right of it
  // clears the title.
  f->LabelQVZ->setGeometry(sl - 10, st - 50, 280, 48);
  SetFontColor(f->LabelQVZ, platform::clNavy);
  f->LabelVer->move(sl + 7, st + 100);
  SetFontColor(f->LabelVer, platform::clNavy);
  f->LabelEdition->move(sl + 10, st + 140);
  SetFontColor(f->LabelEdition, platform::clRed);
  f->LabelEdition->setText(Q(EditionCaption));
  f->LabelEdition->adjustSize();
  f->LabelSayaHyuji->move(f->LabelQVZ->x() + 30, st - 100);
  for (QLabel* l : {f->LabelTiTle, f->LabelTiTleSub, f->LabelQVZ, f->LabelVer, f->LabelEdition}) l->show();
  f->LabelSayaHyuji->setVisible(AppMode == 1);
  f->LabelTiTle->raise();
}

void TitleModeLabels(TVelmoraForm* f, bool setSayaText) {
  if (AppMode == 1) {
    for (QLabel* l : {f->LabelTiTle, f->LabelTiTleSub}) {
      l->setText("Fenwarp");
      SetFontSize(l, 48);
    }
    if (setSayaText) f->LabelSayaHyuji->setText("Velmora");
    SetFontSize(f->LabelSayaHyuji, 30);  // sized to its text
    f->LabelSayaHyuji->show();
  } else {
    for (QLabel* l : {f->LabelTiTle, f->LabelTiTleSub}) {
      l->setText("Velmora");
      SetFontSize(l, 72);
    }
    f->LabelSayaHyuji->hide();
  }
  f->AttachMenu();
}

}  // namespace

void TitleCompose(TVelmoraForm* f) {
  f->LayoutClient();
  f->Canvas()->ClearCanvas();
  TitleModeLabels(f, true);
  TitleLayout(f);
  const int W = f->Canvas()->width(), H = f->Canvas()->height();
  f->ButtonQVZTsusin->setGeometry(static_cast<int>(W * 0.8), static_cast<int>(H * 0.8) - 50, 90, 25);
  f->ButtonYoboIken->setGeometry(static_cast<int>(W * 0.8), static_cast<int>(H * 0.8) - 20, 90, 25);
  f->ButtonQVZTsusin->show();
  f->ButtonYoboIken->show();
  SeasonDecorDisp(TodayDate, *f);
  if (!f->LabelFont->isHidden()) f->FontHintPlace();  // the first start's hint clear of the greetings
  // a start that left its take-over or installation unfinished: the folder
  // is read only until a start finishes it
  if (!StartUpState.Unfinished.empty()) {
    f->Canvas()->SetFontSize(16);
    f->Canvas()->WriteLines({200, 100}, QStringList{Q(StartUpState.Unfinished)} + Q(UnfinishedAdvice).split('\r'));
    return;
  }
  // what the title shows only: a mark that cannot be looked at shows nothing
  if (const platform::Result<bool> pending = InstallPending(DataFolder); pending && pending.Value()) {
    f->Canvas()->SetFontSize(16);
    f->Canvas()->WriteLines({200, 100}, {Q(InstallPendingText)});
  }
}

void TitleDisp() {
  // The stock title is no pair context: a window opened from it (the price
  // window) comes back to it, not to the pair title of an earlier spread chart.
  if (AppMode != 1 && IsSayaKind(ChartKind)) ChartKind = ChartKindType::Kabuka;
  if (!MainFormRestore()) return;
  TitleCompose(VelmoraForm);
  VelmoraForm->show();
}

void SayaTitleDisp() {
  if (!MainFormRestore()) return;
  TVelmoraForm* f = VelmoraForm;
  uint8_t keep = AppMode;
  AppMode = 1;
  TitleModeLabels(f, false);
  AppMode = keep;
  f->LabelSayaHyuji->show();
  f->LabelEdition->setText(Q(EditionCaption));
  f->MainMenuKabu->hide();
  f->MainMenuSaya->show();
  f->show();
  ChartKind = ChartKindType::Saya;
}

void SayaChartOpenFirstList() {
  nav::Call(nav::SayaLegChartEnd);
  ChartKind = ChartKindType::Saya;
  SayaListTitle.clear();
  if (!platform::ReportStatus(MeigaraListLoad())) return;
  SayaBlindMode = 0;
  SayaListCount = 0;
  SayaTouhiMode = 0;
  for (const char* name : {"鞘保有.TRY", "鞘仕掛.TRY", "鞘買候補.TRY", "鞘注目.TRY", "鞘任意.TRY", "鞘元保有.TRY",
                           "鞘成績.TRY", "鞘同業種.TRY", "鞘相関.TRY", "鞘基本.TRY"}) {
    SayaListPath = SayaFolder + name;
    nav::Call(nav::SayaListOpen, 0);
    if (SayaListCount > 0) return;
  }
  platform::ShowMessage("鞘取銘柄は未だ作成されていません。");
  if (!nav::Call(nav::SayaChartClose)) TitleDisp();
}

namespace {

// What a change of folder asks of the start when the main window is not
// there to draw on: the questions and messages in boxes, nothing drawn.
struct BoxStartView : StartUpView {
  bool StartAsk(const std::string& question, const std::string& caption) override {
    return platform::AskYesNo(question, caption);
  }
  void StartInform(const std::string& text, const std::string& caption) override { platform::ShowMessage(text, caption); }
  void StartWarn(const std::string& text, const std::string& caption) override { platform::ShowWarning(text, caption); }
  int FormWidth() override { return 1024; }
  int FormHeight() override { return 748; }
  int CanvasFontSize() override { return 12; }
  void SetCanvasFontSize(int) override {}
  std::string CanvasFontName() override { return kTitleFont; }
  void SetCanvasFontName(const std::string&) override {}
  void CanvasTextOut(int, int, const std::string&) override {}
  platform::Canvas* MainCanvas() override { return nullptr; }
  void ShowFontHint(const std::string&) override {}
  void ShowNewsletter(const std::string& text) override { platform::ShowMessage(text); }
};

// The change of data folder: the new folder taken; then, while the folder in
// use is still held, the edits the windows hold and the settings in hand
// saved into it, all or nothing (one that cannot stops the change before
// anything is written or any window closes); then every window of the folder closed through its own way out;
// then the new folder entered as at a start, and the chart following it.
platform::Status DataFolderChangeRun(const std::string& folder) {
  if (FolderChangeIsCurrent(folder)) return {};
  if (platform::Status st = FolderChangeTake(folder); !st) return st;
  // the pairs' prices and dates typed and left in the pair lists in memory
  // are saved whether or not a pair window is still open
  const platform::Status saved = platform::SaveFolderWindows(
      {{"鞘リスト", SayaPairsTypedSaveCheck, SayaPairsTypedSave, SayaPairsTypedUnsaved},
       {"定数設定", {}, FolderChangeSettingsSave, {}}});
  if (!saved) {
    FolderChangeDrop();
    return saved;
  }
  (void)platform::CloseFolderWindows();
  const std::string left = DataFolder;
  BoxStartView boxes;
  StartUpView& view = FormExists(VelmoraForm) ? static_cast<StartUpView&>(*VelmoraForm) : boxes;
  const platform::Status st = FolderChangeEnter(view);
  if (DataFolder == left) return st;  // not entered: the folder in use is still the one
  if (FormExists(VelmoraForm)) {
    VelmoraForm->setWindowTitle(Q(AppFolderName + VersionText));
    // the title of the folder entered, as at a start: nothing its start drew
    // on it (an install's texts) stays
    TitleCompose(VelmoraForm);
  }
  nav::Call(nav::ChartFolderFollow);
  if (!st)
    return platform::Status::Error("データフォルダーは " + DataFolder + " に変わりました。その読込で次のことができませんでした。\n" +
                                       st.Message(),
                                   st.Detail());
  return {};
}

}  // namespace

void RegisterFrameWindows() {
  ProgramEnding = false;
  StartingUp = false;
  // A chain of windows closed down to none (the window a closing one came
  // from was gone): the title screen comes back rather than no window at all.
  platform::WhenNoWindowLeft([] {
    if (ProgramEnding || StartingUp || !FormExists(VelmoraForm)) return;
    TitleDisp();
  });
  nav::Register(nav::TitleDisp, TitleDisp);
  nav::Register(nav::SayaTitleDisp, SayaTitleDisp);
  nav::Register(nav::HideMainForm, HideMainForm);
  nav::Register(nav::MainFormRestore, MainFormRestore);
  nav::Register(nav::ProgramEnding, [] { return ProgramEnding; });
  nav::Register(nav::MemoFormOpen, MemoFormOpen);
  nav::Register(nav::MemoFormRelease, MemoFormRelease);
  nav::Register(nav::DataFolderChange, DataFolderChangeRun);
}

// ---------------------------------------------------------------- the window

TVelmoraForm::TVelmoraForm(QWidget* parent) : QWidget(parent) {
  VelmoraForm = this;
  // fonts the window names that this machine lacks
  for (const char* name : {kTitleFont, "有澤楷書 標準"}) {
    if (QFont::substitutes(Q(name)).isEmpty() && !QFontDatabase::hasFamily(Q(name)))
      QFont::insertSubstitution(Q(name), QStringLiteral("IPAPMincho"));
  }
  setObjectName("VelmoraForm");
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
  QFont f(Q(kTitleFont));
  f.setPixelSize(19);
  f.setBold(true);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, FromBgr(platform::clTeal));
  setPalette(pal);
  setAutoFillBackground(true);
  BuildMenus();
  BuildComponents();
  FormCreate();
}

TVelmoraForm::~TVelmoraForm() = default;

MainMenuBar::MainMenuBar(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  setPalette(p);
}

void MainMenuBar::Rebuild() {
  for (QWidget* b : buttons_) delete b;
  buttons_.clear();
  for (QAction* a : actions()) {
    if (!a->isVisible()) continue;
    auto* b = new QToolButton(this);
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(font());
    if (a->menu()) {
      b->setPopupMode(QToolButton::InstantPopup);
      b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    }
    buttons_.push_back(b);
  }
}

int MainMenuBar::Arrange(int width) {
  int x = 0, y = 0, rowH = 0;
  for (QWidget* b : buttons_) {
    QSize sz = b->sizeHint();
    if (x > 0 && x + sz.width() > width) {
      x = 0;
      y += rowH;
    }
    b->setGeometry(x, y, sz.width(), sz.height());
    b->show();
    x += sz.width();
    rowH = std::max(rowH, sz.height());
  }
  return y + rowH;
}

QAction* TVelmoraForm::Item(MainMenuBar* bar, QMenu* menu, const char* name, const char* caption,
                            const char* shortcut, const char* hint, void (TVelmoraForm::*handler)()) {
  QAction* a = new QAction(Q(caption), this);
  a->setObjectName(name);
  if (shortcut && *shortcut) {
    a->setShortcut(QKeySequence(Q(shortcut)));
    a->setShortcutContext(Qt::WindowShortcut);
  }
  if (hint && *hint) {
    a->setToolTip(Q(hint));
    a->setStatusTip(Q(hint));
  }
  if (handler) connect(a, &QAction::triggered, this, handler);
  if (menu) menu->addAction(a);
  else bar->addAction(a);
  return a;
}

namespace {

QMenu* SubMenu(MainMenuBar* bar, QWidget* owner, const char* name, const char* caption, const char* hint) {
  QMenu* m = new QMenu(QString::fromUtf8(caption), owner);
  m->setObjectName(name);
  m->menuAction()->setObjectName(name);
  if (hint && *hint) {
    m->menuAction()->setToolTip(QString::fromUtf8(hint));
    m->menuAction()->setStatusTip(QString::fromUtf8(hint));
  }
  bar->addAction(m->menuAction());
  return m;
}

}  // namespace


void TVelmoraForm::BuildMenus() {
  using F = TVelmoraForm;
  MainMenuKabu = new MainMenuBar(this);
  MainMenuKabu->setObjectName("MainMenuKabu");
  MainMenuBar* k = MainMenuKabu;
  ExitFinal = Item(k, nullptr, "ExitFinal", "Esc終了", "", "「Velmora」終了", &F::ExitFinalClick);
  ChartDisplay = Item(k, nullptr, "ChartDisplay", "F7チャート", "F7", "チャートを表示", &F::MenuChartDirectClick);
  MenuSayaChartDirect = Item(k, nullptr, "MenuSayaChartDirect", "F8鞘チャート", "F8", "", &F::MenuSayaChartDirectClick);
  KabukaShutoku = Item(k, nullptr, "KabukaShutoku", "F1株価読込", "F1", "株価データ-取得読込", &F::KabukaShutokuClick);
  Gyoseki = Item(k, nullptr, "Gyoseki", "F2業績読込", "F2", "業績データ-取得読込", &F::GyosekiClick);
  TamaDisp = Item(k, nullptr, "TamaDisp", "F3玉帳", "F3", "", &F::TamaDispClick);
  PortFolioShow = Item(k, nullptr, "PortFolioShow", "F4ポートフォリオ", "F4", "", &F::PortFolioShowClick);
  MeigaraSakusei = Item(k, nullptr, "MeigaraSakusei", "F5ﾘｽﾄ作成", "F5", "銘柄リスト作成", &F::MeigaraSakuseiClick);
  MenuSimltion = SubMenu(k, this, "MenuSimltion", "F6シミュレーション", "足分析");
  QMenu* s = MenuSimltion;
  HiAsiBunseki = Item(k, s, "HiAsiBunseki", "日足分析", "Shift+F6", "", &F::HiAsiBunsekiClick);
  ShuAsiBunseki = Item(k, s, "ShuAsiBunseki", "週足分析", "", "", &F::ShuAsiBunsekiClick);
  TukiAsiBunseki = Item(k, s, "TukiAsiBunseki", "月足分析", "", "", &F::TukiAsiBunsekiClick);
  SantenChrg = Item(k, s, "SantenChrg", "三点チャージ法", "", "３点チャージ法銘柄抽出", &F::SantenChrgClick);
  WeekEnergy = Item(k, s, "WeekEnergy", "週足エネルギー", "Ctrl+F6", "", &F::WeekEnergyClick);
  DayQVZSihyoSim = Item(k, s, "DayQVZSihyoSim", "日足ＱＶＺ指標", "", "", &F::DayQVZSihyoSimClick);
  WeekQVZSihyoSim = Item(k, s, "WeekQVZSihyoSim", "週足ＱＶＺ指標", "", "", &F::WeekQVZSihyoSimClick);
  TKhouSim = Item(k, s, "TKhouSim", "ＴＫ法　", "", "", &F::TKhouSimClick);
  TKhouSim->setVisible(false);
  TKhouSim->setEnabled(false);
  TukiasiLinerHou = Item(k, s, "TukiasiLinerHou", "月足リニア法", "", "", nullptr);
  TukiasiLinerHou->setVisible(false);
  TukiasiLinerHou->setEnabled(false);
  AshibunsekiRenzoku = Item(k, s, "AshibunsekiRenzoku", "足分析連続", "F6", "", &F::AshibunsekiRenzokuClick);
  PointFigureSim = Item(k, s, "PointFigureSim", "Ｐｏｉｎｔ  Ｆｉｇｕｒe", "", "", &F::PointFigureSimClick);
  SayaChartSlct = Item(k, nullptr, "SayaChartSlct", "F10Fenwarp", "F10", "鞘取り機能実行", &F::SayaChartSlctClick);
  TeisuSet = Item(k, nullptr, "TeisuSet", "F11指標定数設定", "F11", "指標パラメーター設定", &F::TeisuSetClick);
  KabukaSettei = Item(k, nullptr, "KabukaSettei", "株価読込設定", "", "", &F::KabukaSetteiClick);
  Help = Item(k, nullptr, "Help", "F12Help", "F12", "Ｈｅｌｐ表示", &F::HelpClick);
  VelmoraBuckUp1 = Item(k, nullptr, "VelmoraBuckUp1", "Cntl+Insバックアップ", "", "", &F::VelmoraBuckUpClick);
  // hidden items
  auto hidden = [&](const char* name, const char* caption, const char* hint, bool enabled) {
    QAction* a = Item(k, nullptr, name, caption, "", hint, nullptr);
    a->setVisible(false);
    a->setEnabled(enabled);
    return a;
  };
  BackTestMeigaraKensaku = hidden("BackTestMeigaraKensaku", "F7バックテスト/銘柄検索", "", false);
  BachoDispPrint = hidden("BachoDispPrint", "場帳", "", true);
  MeigaraSentaku = hidden("MeigaraSentaku", "銘柄選択", "", false);
  StcasMeigaraSelect = SubMenu(k, this, "StcasMeigaraSelect", "ｽﾄｷｬｽ選択", "ストキャス分析");
  StcasMeigaraSelect->addAction(Q("ストキャス銘柄選択"));
  StcasMeigaraSelect->menuAction()->setVisible(false);
  StcasMeigaraSelect->menuAction()->setEnabled(false);
  QVZSimltn = hidden("QVZSimltn", "QVZ", "", false);
  F81 = SubMenu(k, this, "F81", "出来高", "");
  F81->addAction(Q("出来高"));
  F81->addAction(Q("シミュレーション実行"));
  F81->menuAction()->setVisible(false);
  F81->menuAction()->setEnabled(false);
  Energy = hidden("Energy", "ｴﾈﾙｷﾞｰ", "", false);
  Install = hidden("Install", "初期設定", "Velmora導入の為の初期設定を行います", false);
  GyosekiRenewal = hidden("GyosekiRenewal", "業績転記", "", false);
  MenuMeigaraListTenki = hidden("MenuMeigaraListTenki", "銘柄LIST転記", "", true);

  MainMenuSaya = new MainMenuBar(this);
  MainMenuSaya->setObjectName("MainMenuSaya");
  MainMenuBar* p = MainMenuSaya;
  ExitSaya = Item(p, nullptr, "ExitSaya", "Esc終了", "", "", &F::ExitSayaClick);
  MenuChartDirect = Item(p, nullptr, "MenuChartDirect", "F7チャート直行", "F7", "", &F::MenuChartDirectClick);
  ChatSayaDisply = Item(p, nullptr, "ChatSayaDisply", "F8鞘チャート", "F8", "", &F::MenuSayaChartDirectClick);
  MenuItem1 = Item(p, nullptr, "MenuItem1", "F1株価読込", "F1", "", &F::KabukaShutokuClick);
  N1 = SubMenu(p, this, "N1", "F2鞘適格銘柄", "");
  SayaTekikakuMeigara = Item(p, N1, "SayaTekikakuMeigara", "F2鞘適格銘柄", "F2", "", &F::SayaTekikakuMeigaraClick);
  SayaKumiawase = Item(p, N1, "SayaKumiawase", "鞘組合", "Shift+F2", "", &F::SayaKumiawaseClick);
  SayaTamaDisp = Item(p, nullptr, "SayaTamaDisp", "F3鞘玉帳", "F3", "", &F::SayaTamaDispClick);
  SayaKihonKumiawase = Item(p, nullptr, "SayaKihonKumiawase", "F4基本鞘", "F4", "", &F::SayaKihonKumiawaseClick);
  NiniMeigaraSaya = Item(p, nullptr, "NiniMeigaraSaya", "F5任意鞘", "F5", "", &F::NiniMeigaraSayaClick);
  MenuSayaTyumoku = Item(p, nullptr, "MenuSayaTyumoku", "F6注目鞘", "F6", "", &F::MenuSayaTyumokuClick);
  SayaKaikouhoList = Item(p, nullptr, "SayaKaikouhoList", "鞘買候補", "", "", &F::SayaKaikouhoListClick);
  SayaShikake = Item(p, nullptr, "SayaShikake", "仕掛候補", "", "", &F::SayaShikakeClick);
  SyoyuSaya = Item(p, nullptr, "SyoyuSaya", "F9保有鞘", "F9", "", &F::SyoyuSayaClick);
  Velmora = Item(p, nullptr, "Velmora", "F10Velmora", "F10", "", &F::VelmoraClick);
  MotoSyoyuSaya = Item(p, nullptr, "MotoSyoyuSaya", "元保有鞘", "", "", &F::MotoSyoyuSayaClick);
  Dougyoshu = Item(p, nullptr, "Dougyoshu", "同業種鞘", "", "", &F::DougyoshuClick);
  SoukanKeisuuMeigara = Item(p, nullptr, "SoukanKeisuuMeigara", "相関係数鞘銘柄", "", "", &F::SoukanKeisuuMeigaraClick);
  SayaSimltn = Item(p, nullptr, "SayaSimltn", "鞘シミュミレーション", "", "", nullptr);
  SayaSimltn->setVisible(false);
  SayaSimltn->setEnabled(false);
  SayaSet = Item(p, nullptr, "SayaSet", "鞘セット", "", "", nullptr);
  SayaSet->setVisible(false);
  SayaSet->setEnabled(false);
  SayatoriHelp = Item(p, nullptr, "SayatoriHelp", "F12Help", "F12", "", &F::SayatoriHelpClick);
  VelmoraBuckUp = Item(p, nullptr, "VelmoraBuckUp", "Cntl+Insバックアップ", "", "", &F::VelmoraBuckUpClick);
  MainMenuSaya->hide();
  QFont menuFont(QStringLiteral("IPAPGothic"));
  menuFont.setPixelSize(13);
  menuFont.setBold(false);
  for (MainMenuBar* bar : {MainMenuKabu, MainMenuSaya}) {
    bar->setFont(menuFont);
    bar->Rebuild();
  }
}

QLabel* TVelmoraForm::MakeLabel(const char* name) {
  QLabel* l = new QLabel(canvas_);
  l->setObjectName(name);
  l->setAttribute(Qt::WA_TranslucentBackground);
  l->hide();
  components_[name] = l;
  return l;
}

void TVelmoraForm::BuildComponents() {
  canvas_ = new TitleCanvasWidget(this);
  canvas_->setObjectName("Canvas");
  LabelTiTleSub = MakeLabel("LabelTiTleSub");
  LabelTiTle = MakeLabel("LabelTiTle");
  for (QLabel* l : {LabelTiTle, LabelTiTleSub}) {
    QFont f(Q(kTitleFont));
    f.setBold(true);
    f.setPointSize(48);
    l->setFont(f);
  }
  LabelSayaHyuji = MakeLabel("LabelSayaHyuji");
  LabelSayaHyuji->setText("Velmora");  // its own text: the pair title shows it whoever draws the title
  LabelQVZ = MakeLabel("LabelQVZ");
  LabelQVZ->setText(Q("ベルモラ工房"));
  LabelVer = MakeLabel("LabelVer");
  LabelEdition = MakeLabel("LabelEdition");
  LabelFont = MakeLabel("LabelFont");
  LabelSeikaishotai = MakeLabel("LabelSeikaishotai");
  LabelGreetng1 = MakeLabel("LabelGreetng1");
  LabelGreetng2 = MakeLabel("LabelGreetng2");
  LabelGreetng3 = MakeLabel("LabelGreetng3");
  LabelGreetng4 = MakeLabel("LabelGreetng4");
  LabelSeasonMarkSub = MakeLabel("LabelSeasonMarkSub");
  for (int i = 0; i < SeasonPictureCount; ++i) {
    QLabel* img = MakeLabel(SeasonPictureNames[i]);
    QPixmap pm = SeasonPicture(SeasonPictureNames[i]);
    pictures_[SeasonPictureNames[i]] = pm;
    img->setPixmap(pm);
    img->setScaledContents(true);
    img->resize(pm.size());
    img->lower();
  }
  auto button = [&](const char* name, const char* caption, void (TVelmoraForm::*handler)()) {
    QPushButton* b = new QPushButton(Q(caption), canvas_);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    QFont bf = b->font();
    bf.setPixelSize(12);
    bf.setBold(false);
    b->setFont(bf);
    b->resize(90, 25);
    b->hide();
    connect(b, &QPushButton::clicked, this, handler);
    components_[name] = b;
    return b;
  };
  ButtonQVZTsusin = button("ButtonQVZTsusin", "QVZ通信表示", &TVelmoraForm::ButtonQVZTsusinClick);
  ButtonYoboIken = button("ButtonYoboIken", "要望質問発信", &TVelmoraForm::ButtonYoboIkenClick);
  ButtonChartShow = button("ButtonChartShow", "↓チャート表示", &TVelmoraForm::ButtonChartShowClick);
  canvas_->RaiseTextLayer();
  LayoutClient();
}

QWidget* TVelmoraForm::Component(const std::string& name) const {
  auto it = components_.find(name);
  return it == components_.end() ? nullptr : it->second;
}

MainMenuBar* TVelmoraForm::AppModeMenu() const { return AppMode == 1 ? MainMenuSaya : MainMenuKabu; }

void TVelmoraForm::AttachMenu() {
  MainMenuKabu->setVisible(AppMode != 1);
  MainMenuSaya->setVisible(AppMode == 1);
  LayoutClient();
}

void TVelmoraForm::LayoutClient() {
  int mh = AppModeMenu()->Arrange(width());
  MainMenuKabu->setGeometry(0, 0, width(), mh);
  MainMenuSaya->setGeometry(0, 0, width(), mh);
  canvas_->setGeometry(0, mh, width(), std::max(1, height() - mh));
}

void TVelmoraForm::resizeEvent(QResizeEvent*) { LayoutClient(); }

void TVelmoraForm::closeEvent(QCloseEvent* e) {
  // closing the main window ends the program: typing not saved yet is named
  // first, and いいえ keeps the program as it is
  if (ProgramEnding) {  // one of the windows the end closes
    e->accept();
    return;
  }
  if (const std::vector<std::string> unsaved = UnsavedAtEnd();
      !unsaved.empty() && !platform::AskYesNo(QuitQuestion(unsaved), "Velmora")) {
    e->ignore();
    return;
  }
  e->accept();
  EndProgram();
}

// ---------------------------------------------------------------- creation

void TVelmoraForm::FormCreate() {
  if (StartupDone != 1) {
    QSize scr = ScreenSize();
    FormBounds b = MainFormStartBounds(scr.width(), scr.height());
    resize(b.width, b.height);  // the install texts are placed by the window size
    struct Starting {
      Starting() { StartingUp = true; }
      ~Starting() { StartingUp = false; }
    } starting;
    // the window still comes up, as after any failed creation step
    platform::RunCommand([this] { return StartUpOnce(QDir::currentPath().toStdString(), *this); });
  }
  EveryRunBlock();
}

void TVelmoraForm::EveryRunBlock() {
  QSize scr = ScreenSize();
  FormBounds b = MainFormStartBounds(scr.width(), scr.height());
  platform::PlaceKept(this, QRect(b.left, b.top, b.width, b.height));
  LayoutClient();
  TitleDisp();
  LabelVer->setText(Q(VersionText));
  LabelVer->adjustSize();
  LabelVer->show();
  platform::RunCommand([] { return EveryRunStores(); });
  SetFontSize(LabelEdition, 20);
  b = MainFormStartBounds(scr.width(), scr.height());
  platform::PlaceKept(this, QRect(b.left, b.top, b.width, b.height));
  TitleCompose(this);
  setWindowTitle(Q(AppFolderName + VersionText));
  // an unreadable or unwritable pair settings file must not stop the window
  // (nor is a folder the start left read only told again)
  platform::RunCommand([] { return UnlessUnfinished(PairSettingsEveryRun()); });
}

// ---------------------------------------------------------------- StartUpView

int TVelmoraForm::CanvasFontSize() { return canvas_->FontSize(); }
void TVelmoraForm::SetCanvasFontSize(int size) { canvas_->SetFontSize(size); }
std::string TVelmoraForm::CanvasFontName() { return canvas_->ResolvedFontName().toStdString(); }
void TVelmoraForm::SetCanvasFontName(const std::string& name) { canvas_->SetFontName(Q(name)); }
void TVelmoraForm::CanvasTextOut(int x, int y, const std::string& text) { canvas_->TextOut(x, y, Q(text)); }

void TVelmoraForm::ShowFontHint(const std::string& fontName) {
  LabelFont->setText(Q("現在の表示フォント：" + fontName));
  LabelFont->adjustSize();
  LabelSeikaishotai->setText(Q("パソコンのフォントに「HG正楷書体-PRO」を搭載するとタイトル等が美しく表示されます。"));
  LabelSeikaishotai->adjustSize();
  LabelFont->show();
  LabelSeikaishotai->show();
  FontHintPlace();
}

void TVelmoraForm::FontHintPlace() {
  // Beside the season's picture; where the season's greetings stand there
  // (the days before Christmas), at the bottom left, under the title.
  int x = 275, y = 50;
  for (QLabel* g : {LabelGreetng1, LabelGreetng2, LabelGreetng3, LabelGreetng4})
    if (!g->isHidden() && g->geometry().intersects(QRect(x, y, LabelSeikaishotai->width(), 40))) {
      x = 20;
      y = canvas_->height() - 70;
    }
  LabelFont->move(x, y);
  LabelSeikaishotai->move(x, y + 20);
}

platform::Canvas* TVelmoraForm::MainCanvas() { return &canvas_->Canvas(); }

void TVelmoraForm::ShowNewsletter(const std::string& text) { platform::ShowMessage(text); }
bool TVelmoraForm::StartAsk(const std::string& question, const std::string& caption) {
  return platform::AskYesNo(question, caption);
}
void TVelmoraForm::StartInform(const std::string& text, const std::string& caption) {
  platform::ShowMessage(text, caption);
}
void TVelmoraForm::StartWarn(const std::string& text, const std::string& caption) {
  platform::ShowWarning(text, caption);
}

// ---------------------------------------------------------------- DecoTarget

int TVelmoraForm::ScreenHeight() { return ScreenSize().height(); }
int TVelmoraForm::Width(const std::string& n) { QWidget* w = Component(n); return w ? w->width() : 0; }
int TVelmoraForm::Height(const std::string& n) { QWidget* w = Component(n); return w ? w->height() : 0; }
int TVelmoraForm::Left(const std::string& n) { QWidget* w = Component(n); return w ? w->x() : 0; }
int TVelmoraForm::Top(const std::string& n) { QWidget* w = Component(n); return w ? w->y() : 0; }
bool TVelmoraForm::Shown(const std::string& n) {
  QWidget* w = Component(n);
  return w && !w->isHidden();  // while the window itself may be hidden
}

void TVelmoraForm::Show(const std::string& n, bool autoSize) {
  QWidget* w = Component(n);
  if (!w) return;
  if (autoSize) {
    auto it = pictures_.find(n);
    if (it != pictures_.end()) w->resize(it->second.size());
  }
  w->setEnabled(true);
  w->show();
}

void TVelmoraForm::Hide(const std::string& n) {
  if (QWidget* w = Component(n)) {
    w->hide();
    if (pictures_.count(n)) w->setEnabled(false);
  }
}

void TVelmoraForm::SetPos(const std::string& n, int left, int top) {
  if (QWidget* w = Component(n)) w->move(left, top);
}

void TVelmoraForm::SetSize(const std::string& n, int width, int height) {
  if (QWidget* w = Component(n)) w->resize(width, height);
}

void TVelmoraForm::SetText(const std::string& n, const std::string& text) {
  if (auto* l = qobject_cast<QLabel*>(Component(n))) {
    l->setText(Q(text));
    l->adjustSize();
  }
}

// ---------------------------------------------------------------- guards

// The guards' refusal says what is missing, the installation or the price
// read; refused again, it is written again in its place.
void TVelmoraForm::PriceGuardTell(QPoint preferred) {
  QStringList lines;
  for (const std::string& l : PriceGuardLines(DataFolder)) lines << Q(l);
  canvas_->SetFontSize(16);
  canvas_->WriteLines(preferred, lines);
}

bool TVelmoraForm::PriceGuard() {
  if (InstalledPricesReady(DataFolder)) return true;
  PriceGuardTell({200, 100});
  return false;
}

bool TVelmoraForm::PriceGuardB() {
  // what the menu offers only: a file that cannot be looked at counts as not installed
  if (const platform::Result<bool> there = store::FileAt(KabukaFolderGet() + "株日_1.DAY"); there && there.Value())
    return true;
  PriceGuardTell({100, 100});
  return false;
}

// ---------------------------------------------------------------- items

// The menus' 終了: typing not saved yet is named first, and いいえ goes back.
void TVelmoraForm::ExitFinalClick() {
  if (const std::vector<std::string> unsaved = UnsavedAtEnd();
      !unsaved.empty() && !platform::AskYesNo(QuitQuestion(unsaved), "Velmora"))
    return;
  AppShutDown();
}
void TVelmoraForm::ExitSayaClick() { ExitFinalClick(); }

// Each item asks the navigator whether the window it opens is there before it
// prepares anything: a window that is not registered leaves one line on this
// window.

void TVelmoraForm::Notice(const std::string& line) {
  canvas_->SetFontSize(16);
  canvas_->WriteLines({200, 140}, {Q(line)});
}

nav::Tell TVelmoraForm::Tell() {
  QPointer<TVelmoraForm> self(this);
  return [self](const std::string& line) {
    if (self) self->Notice(line);
  };
}

namespace {

// The live price files and daily bars.
void LiveDailyBars() {
  HiashiGeneration = -1;
  ShuashiGeneration = -1;
  CurAshi = AshiType::Day;
}

}  // namespace

void TVelmoraForm::MenuChartDirectClick() {
  if (!PriceGuard() || !nav::Ready(nav::ChartFirstUseSetup, Tell())) return;
  HandOff handOff;
  HideMainForm();
  platform::DialogAsker ask;
  (void)QuoteModeCheck(ask);
  nav::Call(nav::ChartFirstUseSetup);
}

void TVelmoraForm::MenuSayaChartDirectClick() {
  if (!PriceGuard() || !nav::Ready(nav::SayaListOpen, Tell())) return;
  SayaTeisu.OutputFlags &= static_cast<uint8_t>(~2);
  HandOff handOff;
  HideMainForm();
  platform::DialogAsker ask;
  (void)QuoteModeCheck(ask);
  SayaChartOpenFirstList();
}

void TVelmoraForm::KabukaShutokuClick() {
  HandOff handOff;
  nav::Open(nav::KabukaShutokuStart, Tell());
}

void TVelmoraForm::GyosekiClick() {
  if (!PriceGuard() || !nav::Ready(nav::GyskGetForm, Tell())) return;
  HandOff handOff;
  HideMainForm();
  LiveDailyBars();
  nav::Call(nav::GyskGetForm);
}

void TVelmoraForm::TamaDispClick() {
  if (!PriceGuard() || !nav::Ready(nav::TamaChoOpen, Tell())) return;
  LiveDailyBars();
  TamaCallerName = OpenerTag::Title;
  if (CurAccountNo == 0) CurAccountNo = 1;
  SayaTamaMode = 0;
  if (!platform::ReportStatus(MeigaraListLoad())) return;
  {
    HandOff handOff;
    nav::Call(nav::TamaChoOpen, 1);
    if (!OtherWindowShown()) return;  // the book did not open: the title stays
    HideMainForm();
  }
  // the book's exit creates the main window again (MainFormRestore)
  deleteLater();
}

void TVelmoraForm::PortFolioShowClick() {
  if (!PriceGuard()) return;
  if (nav::Ask(nav::SayaShikakeFormExists).value_or(false)) return;
  if (!nav::Ready(nav::PortFolioDisp, Tell())) return;
  LiveDailyBars();
  nav::Call(nav::ChartPrevAshiSet, AshiType::Day);
  if (CurBarIndex == 0) CurBarIndex = 1000;
  ReturnMeigaraIndex = CurMeigaraIndex;
  PrevListTitle = ListTitle;
  HandOff handOff;
  HideMainForm();
  PortFolioCallerName = OpenerTag::Title;
  nav::Call(nav::PortFolioDisp);
}

void TVelmoraForm::MeigaraSakuseiClick() {
  if (!PriceGuard() || !nav::Ready(nav::ListMakeForm, Tell())) return;
  LiveDailyBars();
  ListTitle = "初期画面";
  TeisuOpener = OpenerTag::Title;
  MeigaraCount = 0;
  HandOff handOff;
  HideMainForm();
  nav::Call(nav::ListMakeForm);
}

void TVelmoraForm::TeisuSetClick() {
  if (!PriceGuard() || !nav::Ready(nav::TeisuSetForm, Tell())) return;
  TeisuOpener = OpenerTag::Title;
  nav::Call(nav::TeisuSetForm);  // the main window stays visible
}

void TVelmoraForm::KabukaSetteiClick() {
  if (!nav::Ready(nav::KabukaSyutokuSetteiDisp, Tell())) return;
  LiveDailyBars();
  nav::Call(nav::KabukaSyutokuSetteiDisp, uint8_t{0});
}

namespace {
// The chained-run flags after a run that held `standIn` in their place: the
// user's own value, with the follow-on bits the simulation window's switch
// changed during the run taken over from the stand-in.
uint8_t RunFlagsBack(uint8_t own, uint8_t standIn) {
  const uint8_t switched = static_cast<uint8_t>((standIn ^ TeisuRec.AfterLoadRunFlags) & 0x7E);
  return static_cast<uint8_t>((own & ~switched) | (TeisuRec.AfterLoadRunFlags & switched));
}
}  // namespace

// The screens of the simulation menu: the item's bit of the chained-run flags
// and bit 1 are off in the settings file for the run and back in memory after it.
void TVelmoraForm::SimulationItem(uint8_t bit, AshiType ashi, bool preset, const nav::Key<void(uint8_t)>& run) {
  if (!PriceGuard() || !nav::Ready(run, Tell())) return;
  LiveDailyBars();
  HandOff handOff;
  HideMainForm();
  const uint8_t keep = TeisuRec.AfterLoadRunFlags;
  TeisuRec.AfterLoadRunFlags &= static_cast<uint8_t>(~(1 | bit));
  const uint8_t standIn = TeisuRec.AfterLoadRunFlags;
  CurAshi = ashi;
  if (preset) nav::Call(nav::DisplayPresetApply);
  platform::ReportStatus(TeisuSave(TeisuFilePath));
  RunFlag = 1;
  nav::Call(run, 0);
  TeisuRec.AfterLoadRunFlags = RunFlagsBack(keep, standIn);
}

void TVelmoraForm::HiAsiBunsekiClick() {
  if (width() == 123 && height() == 34) {
    if (PriceGuard()) nav::Open(nav::ChymokuListClick, Tell());
    return;
  }
  SimulationItem(16, AshiType::Day, false, nav::AshiBunsekiSimRun);
}
void TVelmoraForm::ShuAsiBunsekiClick() { SimulationItem(8, AshiType::Week, false, nav::AshiBunsekiSimRun); }
void TVelmoraForm::TukiAsiBunsekiClick() { SimulationItem(4, AshiType::Month, false, nav::AshiBunsekiSimRun); }
void TVelmoraForm::SantenChrgClick() { SimulationItem(2, AshiType::Day, false, nav::SantenChrgSimRun); }
void TVelmoraForm::DayQVZSihyoSimClick() { SimulationItem(32, AshiType::Day, true, nav::QVZSihyoSimRun); }
void TVelmoraForm::WeekQVZSihyoSimClick() { SimulationItem(64, AshiType::Week, true, nav::QVZSihyoSimRun); }

// A screen without chained-run bit of its own: bits 1 and 128 are off for the run.
void TVelmoraForm::PlainSimulationItem(const std::function<void()>& run) {
  HandOff handOff;
  HideMainForm();
  const uint8_t keep = TeisuRec.AfterLoadRunFlags;
  TeisuRec.AfterLoadRunFlags &= static_cast<uint8_t>(~(1 | 128));
  const uint8_t standIn = TeisuRec.AfterLoadRunFlags;
  RunFlag = 1;
  run();
  TeisuRec.AfterLoadRunFlags = RunFlagsBack(keep, standIn);
}

void TVelmoraForm::WeekEnergyClick() {
  if (!PriceGuard() || !nav::Ready(nav::WeekEnergySimRun, Tell())) return;
  LiveDailyBars();
  PlainSimulationItem([] { nav::Call(nav::WeekEnergySimRun); });
}

void TVelmoraForm::PointFigureSimClick() {
  if (!PriceGuardB() || !nav::Ready(nav::PointFigureSimRun, Tell())) return;
  LiveDailyBars();
  PlainSimulationItem([] { nav::Call(nav::PointFigureSimRun, 1000); });
}

void TVelmoraForm::TKhouSimClick() {
  if (!nav::Ready(nav::TKhouSimRun, Tell())) return;
  HandOff handOff;
  HideMainForm();
  RunFlag = 1;
  LiveDailyBars();
  nav::Call(nav::TKhouSimRun);
}

// Three-point charge, the bar analysis of days, weeks and months and the two
// QVZ screens in one run, on the simulation date.
void TVelmoraForm::AshibunsekiRenzokuClick() {
  if (!PriceGuard()) return;
  if (!nav::Registered(nav::SimultnForm) || !nav::Registered(nav::SimKijituInput) ||
      !nav::Registered(nav::SantenChrgSimRun) || !nav::Registered(nav::AshiBunsekiSimRun) ||
      !nav::Registered(nav::QVZSihyoSimRun)) {
    Notice(nav::NotAvailableText);
    return;
  }
  LiveDailyBars();
  HandOff handOff;
  HideMainForm();
  nav::Call(nav::SimultnForm);
  // nothing runs: the window opened for the run goes, the title comes back
  const auto nothingRuns = [this] {
    nav::Call(nav::SimultnFormRelease);
    TitleDisp();
  };
  if (!platform::ReportStatus(MeigaraListLoad())) {
    nothingRuns();
    return;
  }
  const uint8_t flags = TeisuRec.AfterLoadRunFlags;
  int32_t bar = KabukaRingCapacity();  // settings asking for chained runs: the newest bar
  if (!((flags & 1) && (flags & 0xFE))) bar = nav::Ask(nav::SimKijituInput, 0).value_or(0);
  if (bar == 0) {  // the date prompt was cancelled
    nothingRuns();
    return;
  }
  CurBarIndex = bar;
  WorkDate = BarArray[CurBarIndex].Date;
  TeisuRec.AfterLoadRunFlags = 255;
  RunFlag = 1;
  CurAshi = AshiType::Day;
  nav::Call(nav::SantenChrgSimRun, 0);
  for (AshiType a : {AshiType::Day, AshiType::Week, AshiType::Month}) {
    CurAshi = a;
    nav::Call(nav::AshiBunsekiSimRun, 1);
  }
  for (AshiType a : {AshiType::Day, AshiType::Week}) {
    CurAshi = a;
    nav::Call(nav::DisplayPresetApply);
    nav::Call(nav::QVZSihyoSimRun, 1);
  }
  // The switch saved the stand-in with its change; the file gets the user's
  // own value with that change instead.
  const bool switched = TeisuRec.AfterLoadRunFlags != 255;
  TeisuRec.AfterLoadRunFlags = RunFlagsBack(flags, 255);
  if (switched) platform::ReportStatus(TeisuSave(TeisuFilePath));
  RunFlag = 1;
}

void TVelmoraForm::SayaTekikakuMeigaraClick() {
  if (!PriceGuardB() || !nav::Ready(nav::SayaTekikakuSet, Tell())) return;
  HandOff handOff;
  HideMainForm();
  nav::Call(nav::SayaTekikakuSet);
}

void TVelmoraForm::SayaKumiawaseClick() {
  if (!PriceGuardB() || !nav::Ready(nav::SayaKumiawaseSet, Tell())) return;
  HandOff handOff;
  HideMainForm();
  nav::Call(nav::SayaKumiawaseSet);
}

void TVelmoraForm::SayaTamaDispClick() {
  if (!PriceGuard() || !nav::Ready(nav::TamaChoOpen, Tell())) return;
  LiveDailyBars();
  TamaCallerName = OpenerTag::SayaTitle;
  if (CurAccountNo == 0) CurAccountNo = 1;
  SayaTamaMode = 1;
  HandOff handOff;
  nav::Call(nav::TamaChoOpen, 1);
  HideMainForm();
}

// A pair list opened in the spread chart; the main window is hidden once the
// list holds pairs.
void TVelmoraForm::PairListItem(const char* fileName, bool releaseShikake, bool hideMain) {
  if (!PriceGuard() || !nav::Ready(nav::SayaListOpen, Tell())) return;
  SayaTeisu.OutputFlags &= static_cast<uint8_t>(~2);
  if (releaseShikake) nav::Call(nav::SayaShikakeFormRelease);
  SayaListPathPrev.clear();
  SayaListPath = SayaFolder + fileName;
  HandOff handOff;
  nav::Call(nav::SayaListOpen, 1);
  if (hideMain && SayaListCount > 0) HideMainForm();
}
void TVelmoraForm::SayaKihonKumiawaseClick() { PairListItem("鞘基本.TRY", true, true); }
void TVelmoraForm::NiniMeigaraSayaClick() { PairListItem("鞘任意.TRY", true, true); }
void TVelmoraForm::MenuSayaTyumokuClick() { PairListItem("鞘注目.TRY", true, true); }
void TVelmoraForm::SayaKaikouhoListClick() { PairListItem("鞘買候補.TRY", true, false); }
void TVelmoraForm::SayaShikakeClick() { PairListItem("鞘仕掛.TRY", true, true); }
void TVelmoraForm::SyoyuSayaClick() { PairListItem("鞘保有.TRY", true, true); }
void TVelmoraForm::MotoSyoyuSayaClick() { PairListItem("鞘元保有.TRY", false, true); }
void TVelmoraForm::DougyoshuClick() { PairListItem("鞘同業種.TRY", false, true); }
void TVelmoraForm::SoukanKeisuuMeigaraClick() { PairListItem("鞘相関.TRY", false, true); }

void TVelmoraForm::SayaChartSlctClick() {
  if (!PriceGuard()) return;
  HiashiGeneration = -1;
  ShuashiGeneration = -1;
  CurAshi = AshiType::Day;
  AppMode = 1;
  platform::ReportStatus(StartScreenSave(2));
  TitleDisp();
}

void TVelmoraForm::VelmoraClick() {
  if (!PriceGuard()) return;
  platform::ReportStatus(StartScreenSave(1));
  AppMode = 0;
  nav::Call(nav::SayaShikakeFormRelease);
  TitleDisp();
}

void TVelmoraForm::HelpClick() {
  platform::DialogAsker ask;
  (void)HelpPageOpen(ask, AppMode == 1 ? "saya/index.html" : "qvz/index.html");
}
void TVelmoraForm::SayatoriHelpClick() { HelpClick(); }
void TVelmoraForm::ButtonYoboIkenClick() {
  platform::DialogAsker ask;
  (void)HelpPageOpen(ask, "mailformreqst/request.html");
}

void TVelmoraForm::VelmoraBuckUpClick() {
  const platform::Result<UserDataBackupDone> done =
      UserDataBackup([](const std::string& q) { return platform::AskYesNo(q); });
  if (!done)
    platform::ShowWarning(done.status().Text());
  else if (done.Value().made)
    platform::ShowMessage(done.Value().Text(), "", platform::DialogPos{300, 250});
}

void TVelmoraForm::ButtonQVZTsusinClick() {
  ScratchText = NewsletterButtonText(DataFolder);
  platform::ShowMessage(ScratchText);
}

void TVelmoraForm::ButtonChartShowClick() { MenuChartDirectClick(); }

// ---------------------------------------------------------------- keys

void TVelmoraForm::keyPressEvent(QKeyEvent* e) {
  int vk = platform::QtKeyToVk(*e);
  if (vk == 0) {
    QWidget::keyPressEvent(e);
    return;
  }
  if (e->isAutoRepeat() && vk == 27) return;  // a held Esc asks once
  FormKeyDown(vk);
}

void TVelmoraForm::FormKeyDown(int vk) {
  switch (vk) {
    case 13: case 32: case 34: case 40:
      if (IsSayaLegKind(ChartKind)) MenuSayaChartDirectClick();
      else MenuChartDirectClick();
      return;
    case 38:
      if (IsSayaLegKind(ChartKind)) MenuChartDirectClick();
      else MenuSayaChartDirectClick();
      return;
    case 27:
      // a second Esc meant for a box just closed does not end the program unasked
      if (!platform::AskYesNo(QuitQuestion(UnsavedAtEnd()), "Velmora")) return;
      EndProgram();
      return;
    case 72:
      HelpClick();
      return;
    default:
      break;
  }
  if (VerKeyFeed(ScratchText, vk)) {
    canvas_->SetFontSize(12);
    auto lines = VersionLines(AppMode, VersionText, BuildDateNo);
    for (size_t i = 0; i < lines.size(); ++i) canvas_->TextOut(50, 500 + 20 * static_cast<int>(i), Q(lines[i]));
  }
}
