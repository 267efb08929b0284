/*
 * Shows one stock's results in a header line, a summary grid and two results grids, and lets the
 * user change them through cell clicks, keys and prompts. Grids and canvas draw from one view
 * model held by the window: a handler has the results functions change that model, passes their
 * status to Report and repaints with ShowAll. OpenOn follows construction, fills the model and
 * picks the visible grids. Release only marks and hides the window; the object goes later through
 * the event loop, so a handler still running can finish.
 */
#include "results/ui/GyosekiDispForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <map>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/ResultsState.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/CanvasWidget.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

QPointer<TGyosekiDispForm> GyosekiDispForm;

namespace {
// At a change of data folder. It only shows the results.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TGyosekiDispForm>()};
}  // namespace

namespace {
// Prompts through the dialog service: empty when cancelled.
std::optional<std::string> Ask(const std::string& caption, const std::string& prompt, const std::string& def) {
  return platform::Dialogs().InputQuery(caption, prompt, def);
}
constexpr int kKihoTop = 20, kGridLeft = 7, kGridWidth = 977;
}  // namespace

// The surface comes before the grids and buttons, which are its children. The grids get pointers
// into model_, so the model has to stay in place while they exist. Layout follows setGeometry
// because it reads the window's height.
TGyosekiDispForm::TGyosekiDispForm() {
  setObjectName("GyosekiDispForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8("業績表示"));
  setFont(platform::MakeQFont("ＭＳ Ｐゴシック", -15));

  // The menu: name, caption, shortcut, command.
  struct Item {
    const char* name;
    const char* caption;
    int key;
    void (TGyosekiDispForm::*run)();
  };
  static const Item items[] = {
      {"ExitGyoseki", "Esc:終了", 0, &TGyosekiDispForm::ExitGyosekiClick},
      {"shihoninput", "F1資本金/率", Qt::Key_F1, &TGyosekiDispForm::shihoninputClick},
      {"PrevCode", "F2:前銘柄", Qt::Key_F2, &TGyosekiDispForm::PrevCodeClick},
      {"NextCode", "F3:次銘柄", Qt::Key_F3, &TGyosekiDispForm::NextCodeClick},
      {"TaMeigara", "F4:他銘柄", Qt::Key_F4, &TGyosekiDispForm::TaMeigaraClick},
      {"JikiGyoseki", "F5:次期", Qt::Key_F5, &TGyosekiDispForm::JikiGyosekiClick},
      {"ToukiGyoseki", "F6:当期", Qt::Key_F6, &TGyosekiDispForm::ToukiGyosekiClick},
      {"ZenkiGyoseki", "F7前期", Qt::Key_F7, &TGyosekiDispForm::ZenkiGyosekiClick},
      {"KijunDateSet", "F8:基準日", Qt::Key_F8, &TGyosekiDispForm::KijunDateSetClick},
      {"RenzokuJiki", "F9:連続次期", Qt::Key_F9, &TGyosekiDispForm::RenzokuJikiClick},
      {"RenzokuTouki", "F10:連続当期", Qt::Key_F10, &TGyosekiDispForm::RenzokuToukiClick},
      {"F12Help1", "F12:Help", Qt::Key_F12, nullptr},
  };
  for (const Item& it : items) {
    QAction* a = menuBar()->addAction(QString::fromUtf8(it.caption));
    a->setObjectName(it.name);
    // Esc has key 0 and so no shortcut; FormKeyDown handles it together with Pause, Home and End.
    if (it.key) a->setShortcut(QKeySequence(it.key));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    if (it.run) connect(a, &QAction::triggered, this, it.run);
  }

  auto* surface = new platform::CanvasWidget(this);
  surface->setObjectName("Surface");
  Surface = surface;
  setCentralWidget(surface);
  surface->onPaint = [this, surface] {
    platform::Canvas& c = surface->Canvas();
    c.SetBrushColor(platform::clBtnFace);
    c.FillRect({0, 0, c.Width(), c.Height()});
    c.SetFontName("ＭＳ Ｐゴシック");
    c.SetFontHeight(-15);
    c.SetFontColor(platform::clBlack);
    // Header, base date, legend and messages survive every repaint; the
    // header line's texts never overprint one another.
    const auto width = [&c](const std::string& text) { return c.TextWidth(text); };
    // A text that is to stay visible must be in model_.Header: each paint first fills the whole
    // surface, which wipes whatever was drawn on it directly.
    for (const OverlayText& t : OverlayLayout(model_.Header, width)) {
      if (t.white) {
        c.SetBrushColor(platform::clWhite);
        c.FillRect({t.x, t.y, t.x + c.TextWidth(t.text), t.y + c.TextHeight(t.text)});
      }
      c.TextOut(t.x, t.y, t.text);
    }
  };

  auto grid = [this](const char* name, const TextGrid* model, int rowHeight) {
    auto* g = new platform::TextGridView(Surface);
    g->setObjectName(name);
    g->SetGrid(model);
    g->SetDefaultRowHeight(rowHeight);
    g->SetCellFont("ＭＳ Ｐゴシック", -13);
    g->installEventFilter(this);
    return g;
  };
  KihoGrid = grid("KihoGrid", &model_.Kiho, 20);
  GyosekiGrid = grid("GyosekiGrid", &model_.Gyoseki, 18);
  RenketuGrid = grid("RenketuGrid", &model_.Renketu, 18);
  connect(KihoGrid, &platform::TextGridView::CellClicked, this, [this](int col, int row) {
    Report(KihoCellEdit(model_, col, row, Ask, ScreenWidth(), height()));
    ShowAll();
  });
  connect(RenketuGrid, &platform::TextGridView::CellClicked, this, [this](int col, int row) {
    Report(RenketuCellEdit(model_, col, row, Ask, ScreenWidth(), height()));
    ShowAll();
    // the stored row may have moved to its period's place: shown and selected there
    if (model_.RenketuEditedRow > 0) RenketuGrid->SetCurrent(col, model_.RenketuEditedRow);
  });
  auto button = [this](const char* name, const char* caption, void (TGyosekiDispForm::*run)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption), Surface);
    b->setObjectName(name);
    b->resize(25, 125);
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, run);
    return b;
  };
  TanketuBtn = button("TanketuBtn", "単", &TGyosekiDispForm::TanketuBtnClick);
  BothBtn = button("BothBtn", "両", &TGyosekiDispForm::BothBtnClick);
  RenketuBtn = button("RenketuBtn", "連", &TGyosekiDispForm::RenketuBtnClick);

  // 1030 x 700, centred a little above the middle.
  const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1280, 1024);
  setGeometry(static_cast<int>((screen.width() - 1030) * 0.5), static_cast<int>((screen.height() - 700) * 0.5 * 0.8), 1030, 700);
  Layout();
  GyosekiDispForm = this;
}

TGyosekiDispForm::~TGyosekiDispForm() {
  // A newer window may have taken the global pointer while this one waited for its deletion; then
  // the pointer must stay.
  if (GyosekiDispForm == this) GyosekiDispForm = nullptr;
}

int TGyosekiDispForm::ScreenWidth() const {
  return QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry().width() : 1280;
}

int TGyosekiDispForm::FreeHeight() const { return height() - KihoGrid->height() - 80; }

// The two-grid arrangement. In a window 700 high the summary grid takes 11 * 20 = 220 from y 20,
// so the results begin at 240. FreeHeight gives 700 - 220 - 80 = 400; half of it, 200, is cut to
// 198, a multiple of the 18 pixel rows, and the second grid begins at 438. The summary grid must
// be sized first, since FreeHeight reads its height.
void TGyosekiDispForm::Layout() {
  KihoGrid->setGeometry(kGridLeft, kKihoTop, kGridWidth, (10 + 1) * KihoGrid->DefaultRowHeight());
  const int top = KihoGrid->y() + KihoGrid->height();
  int h = std::max(36, FreeHeight() / 2);
  h -= h % 18;
  GyosekiGrid->setGeometry(kGridLeft, top, kGridWidth, h);
  RenketuGrid->setGeometry(kGridLeft, top + h, kGridWidth, h);
  const int bx = kGridLeft + kGridWidth;
  TanketuBtn->move(bx, static_cast<int>(GyosekiGrid->y() + (GyosekiGrid->height() - TanketuBtn->height()) * 0.5));
  RenketuBtn->move(bx, static_cast<int>(RenketuGrid->y() + (RenketuGrid->height() - RenketuBtn->height()) * 0.5));
  BothBtn->move(bx, static_cast<int>((TanketuBtn->y() + RenketuBtn->y()) * 0.5));
}

// Brings the last rows into view and selects row 100. The top row depends on the grid's present
// height, so the grid must be sized before the call: 198 / 18 = 11 rows gives 103 - 11 = 92, and
// 400 / 18 = 22 gives 81. A row height of 0 counts as 1 to avoid dividing by zero.
void TGyosekiDispForm::ScrollToEnd(platform::TextGridView* g) {
  g->Refresh();
  g->SetTopRow(std::max(1, 103 - g->height() / std::max(1, g->DefaultRowHeight())));
  g->SetCurrent(1, 100);
}

void TGyosekiDispForm::TanketuBtnClick() {
  const int top = KihoGrid->y() + KihoGrid->height();
  GyosekiGrid->setGeometry(kGridLeft, top, kGridWidth, FreeHeight());
  GyosekiGrid->show();
  RenketuGrid->hide();
  ScrollToEnd(GyosekiGrid);
}

void TGyosekiDispForm::RenketuBtnClick() {
  const int top = KihoGrid->y() + KihoGrid->height();
  GyosekiGrid->hide();
  RenketuGrid->setGeometry(kGridLeft, top, kGridWidth, FreeHeight());
  RenketuGrid->show();
  ScrollToEnd(RenketuGrid);
}

void TGyosekiDispForm::BothBtnClick() {
  // Takes back the full height that a single-grid view gave to one grid; without this the two
  // grids would overlap.
  Layout();
  GyosekiGrid->show();
  RenketuGrid->show();
  ScrollToEnd(GyosekiGrid);
  ScrollToEnd(RenketuGrid);
}

// Only the two low bits of flags count: 1 shows the first results grid, 2 the second, 3 both. With
// 0 the arrangement stays as it is and only the summary is filled. The stock is taken into the
// model before any grid is built from it.
void TGyosekiDispForm::OpenOn(uint8_t flags) {
  GyosekiShownTake(model_);  // the stock whose rows the opening read
  const int h = height();
  if ((flags & 3) == 1) {
    TanketuBtnClick();
    GyosekiGridDisp(model_, h);
  } else if ((flags & 3) == 2) {
    RenketuBtnClick();
    RenketuGridDisp(model_);
  } else if ((flags & 3) == 3) {
    BothBtnClick();
    GyosekiGridDisp(model_, h);
    RenketuGridDisp(model_);
  }
  Report(KihoGridShosaiDisp(model_, ScreenWidth()));
  ShowAll();
  // The button handlers above scrolled before the model was filled; the position is set again now
  // that the grids show this stock's rows.
  if (flags & 1) ScrollToEnd(GyosekiGrid);
  if (flags & 2) ScrollToEnd(RenketuGrid);
}

void TGyosekiDispForm::ShowAll() {
  if (releasing_) return;
  setWindowTitle(QString::fromStdString(model_.Caption.empty() ? "業績表示" : model_.Caption));
  KihoGrid->Refresh();
  GyosekiGrid->Refresh();
  RenketuGrid->Refresh();
  static_cast<platform::CanvasWidget*>(Surface)->Invalidate();
}

void TGyosekiDispForm::Report(const platform::Status& s) {
  if (!s && !releasing_) platform::ShowWarning(s.Text(), "業績表示");
}

// Takes effect once; later calls return at the flag. From then on ShowAll and Report do nothing,
// so a handler that finishes late needs no check of its own before calling them.
void TGyosekiDispForm::Release() {
  if (releasing_) return;
  releasing_ = true;
  RunFlag = 0;
  hide();
  deleteLater();  // after the running handler has returned
}

void TGyosekiDispForm::ExitGyosekiClick() { Release(); }

void TGyosekiDispForm::closeEvent(QCloseEvent* e) {
  RunFlag = 0;
  // Set before the base class handles the close, so that a walk resuming after its event pump
  // finds the flag and leaves the display alone.
  releasing_ = true;
  QMainWindow::closeEvent(e);
}

// Pause only clears RunFlag. Esc, Home and Ctrl+Left close the window; End and Ctrl+Right close it
// and go on to KabukaGrillDisp. That call can follow Release because the deletion is only queued.
void TGyosekiDispForm::FormKeyDown(int vk, bool ctrlOnly) {
  switch (vk) {
    case platform::VK_PAUSE: RunFlag = 0; break;
    case platform::VK_ESCAPE: RunFlag = 0; ExitGyosekiClick(); break;
    case platform::VK_HOME: Release(); break;
    case platform::VK_END:
      Release();
      nav::Call(nav::KabukaGrillDisp);
      break;
    case platform::VK_LEFT:
      if (ctrlOnly) Release();
      break;
    case platform::VK_RIGHT:
      if (ctrlOnly) {
        Release();
        nav::Call(nav::KabukaGrillDisp);
      }
      break;
    default: break;
  }
}

bool TGyosekiDispForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && platform::KeyForWindow(watched, event)) {
    auto* k = static_cast<QKeyEvent*>(event);
    const int vk = platform::QtKeyToVk(*k);
    // Plain arrows stay with the focused grid. The modifier must be exactly Ctrl, so
    // Ctrl+Shift+Left passes through as well. Returning true ends the event here; otherwise it
    // could travel up to keyPressEvent and be handled a second time.
    if (vk == platform::VK_PAUSE || vk == platform::VK_ESCAPE || vk == platform::VK_HOME || vk == platform::VK_END ||
        ((vk == platform::VK_LEFT || vk == platform::VK_RIGHT) && k->modifiers() == Qt::ControlModifier)) {
      FormKeyDown(vk, k->modifiers() == Qt::ControlModifier);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TGyosekiDispForm::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(platform::QtKeyToVk(*e), e->modifiers() == Qt::ControlModifier);
}

void TGyosekiDispForm::shihoninputClick() {
  // Unlike Ask, this prompt has no empty result for a cancel: ShihonInput is handed a text in
  // either case.
  auto promptOrDefault = [](const std::string& caption, const std::string& prompt, const std::string& def) {
    return std::optional<std::string>(platform::Dialogs().InputBox(caption, prompt, def));
  };
  Report(ShihonInput(model_, promptOrDefault));
  ShowAll();
}

void TGyosekiDispForm::PrevCodeClick() {
  // The base date is shared state that outlives this window; it is cleared before the move so that
  // it does not carry over to the neighbouring stock.
  GyosekiKijunDate = 0;
  nav::Call(nav::ChartMeigaraPrev);  // the chart releases this window
}

void TGyosekiDispForm::NextCodeClick() {
  GyosekiKijunDate = 0;
  nav::Call(nav::ChartMeigaraNext);
}

void TGyosekiDispForm::TaMeigaraClick() {
  auto answer = platform::Dialogs().InputQuery("個別銘柄", "ＣＯＤＥを記入", std::to_string(CurMeigaraCode));
  if (!answer) return;
  auto r = TaMeigaraSelect(*answer);
  if (!r) return Report(r.status());
  if (r.Value().show) {
    nav::Call(nav::ChartDisp);  // the chart releases this window
    return;
  }
  if (!r.Value().message.empty()) {
    // the header line is full: the message goes on the legend's line, right of it
    platform::QtCanvas measure(1, 1);
    // This canvas only measures. Its font must match the one set in onPaint, or the computed
    // widths would differ from the drawn ones.
    measure.SetFontName("ＭＳ Ｐゴシック");
    measure.SetFontHeight(-15);
    int x = kGridLeft, y = Surface->height() - 22;
    for (const OverlayText& t : model_.Header)
      if (t.y > Surface->height() / 2) {
        y = t.y;
        // Keeps the message right of the texts in the lower half: one at x 7 and 300 wide moves it
        // to 327. With no such text it stays at the left edge, 22 pixels above the bottom.
        x = std::max(x, t.x + measure.TextWidth(t.text) + 20);
      }
    OverlayPut(model_.Header, x, y, r.Value().message, true);
    ShowAll();
  }
}

void TGyosekiDispForm::RowEntry(RowEntryKind kind) {
  auto r = GyosekiRowEntry(model_, kind, Ask, ScreenWidth(), height());
  if (!r) Report(r.status());
  ShowAll();
}
void TGyosekiDispForm::JikiGyosekiClick() { RowEntry(RowEntryKind::Jiki); }
void TGyosekiDispForm::ToukiGyosekiClick() { RowEntry(RowEntryKind::Touki); }
void TGyosekiDispForm::ZenkiGyosekiClick() { RowEntry(RowEntryKind::Zenki); }

void TGyosekiDispForm::KijunDateSetClick() {
  // A stored 0 means no base date, and today is proposed instead. Cancel and a text that is no
  // date both return before the stored value is touched.
  const std::string def = GyosekiKijunDate ? DateToYmd(GyosekiKijunDate) : DateToYmd(platform::Today());
  const std::string form = "YYMMDD か YY/MM/DD で記入してください。";
  auto answer = platform::Dialogs().InputQuery("入力基準日：", form, def);
  if (!answer) return;
  int32_t day = 0;  // an empty answer clears the date
  if (!NumberInputText(*answer).empty()) {
    const platform::Result<int32_t> typed = ReadDate(*answer, "入力基準日");
    if (!typed) {
      platform::ShowWarning(typed.status().Text(), "入力基準日：");  // the date stays
      return;
    }
    day = typed.Value();
  }
  GyosekiKijunDate = static_cast<uint16_t>(day);
  OverlayPut(model_.Header, 700, 5, KijunDateText());
  ShowAll();
}

void TGyosekiDispForm::RenzokuJikiClick() {
  QPointer<TGyosekiDispForm> self(this);
  const WalkEnd end = GyosekiRenzokuWalk([] { platform::ProcessMessages(); });
  // The walk pumps events, so the window may be closed or destroyed meanwhile. self is tested
  // first because releasing_ is a member and can be read only while the object exists.
  if (!self || releasing_ || end == WalkEnd::Rearmed) return;
  Report(GyosekiShowCurrent(model_, ScreenWidth(), height()));
  ShowAll();
  // A walk that stopped on a stock leads straight into its entry, first the results row and then
  // the prompts of F1; other ends only refresh the display.
  if (end == WalkEnd::StoppedOn) {
    RowEntry(RowEntryKind::Touki);
    shihoninputClick();
  }
}
void TGyosekiDispForm::RenzokuToukiClick() { RenzokuJikiClick(); }
