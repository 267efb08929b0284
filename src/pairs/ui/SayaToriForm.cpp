#include "pairs/ui/SayaToriForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaKumiawase.h"
#include "pairs/SayaTori.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/Dialogs.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/TextGridView.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

QPointer<TSayaToriForm> SayaToriForm;

namespace {
// At a change of data folder. The launcher shows runs over the folder; what they make is saved as they run.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TSayaToriForm>()};
}  // namespace

namespace {

using saya::SayaToriState;

// The largest size the launcher is shown at; its grid and texts are laid
// out to show whole in it.
constexpr int kShownWidthMax = 1032, kShownHeightMax = 776;

// The canvas above and below the grid: the texts the core keeps. A text
// that would run past the window's right edge (the counts at the end of a
// run) is moved left to end inside it.
class ToriSurface : public QWidget {
 public:
  explicit ToriSurface(QWidget* parent) : QWidget(parent) {
    setObjectName("SayaToriCanvas");
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    platform::QtCanvas canvas(&painter);
    canvas.SetFontName("ＭＳ ゴシック");
    for (const saya::ToriText& t : SayaToriState.Texts) {
      canvas.SetFontSize(t.size);
      canvas.SetFontColor(t.red ? platform::clRed : platform::clBlack);
      const int right = width() - 8;
      canvas.TextOut(std::max(0, std::min(t.x, right - canvas.TextWidth(t.text))), t.y, t.text);
    }
  }
};

// The grid's columns and letters made as small as they need to be for the
// whole grid to show in the grid's width.
void GridFit(platform::TextGridView& g) {
  TextGrid& grid = SayaToriState.Grid;
  const int room = g.width() - 2 * g.frameWidth() - g.verticalScrollBar()->sizeHint().width();
  // The layout's widths, narrowed together when they add up to more than
  // the room (a column still widens to its widest text); then letters of 13
  // pixels, or smaller ones while the texts need more room than there is.
  int sum = 0;
  for (int col = 0; col < grid.ColCount(); ++col) sum += saya::SayaToriLayoutColWidth(col) + 1;
  const double k = sum > room && sum > 0 ? double(room) / sum : 1.0;
  for (int col = 0; col < grid.ColCount(); ++col) {
    const int w = saya::SayaToriLayoutColWidth(col);
    grid.SetColWidth(col, w > 0 ? std::max(1, int(w * k)) : 0);
  }
  for (int px = 13; px >= 10; --px) {
    g.SetCellFont("ＭＳ ゴシック", -px);
    if (g.GridWidth() <= room) break;
  }
}

// Steps that wait for the running screening (Esc終了, close, F4基本鞘).
std::vector<std::function<void()>>& Pending() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

}  // namespace

TSayaToriForm::TSayaToriForm() {
  setObjectName("SayaToriForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(saya::kToriCaption));
  setAttribute(Qt::WA_InputMethodEnabled, false);
  SplitAdjustOff = 0;
  const QSize screen = ScreenSize();
  setGeometry((screen.width() - 600) / 2, int(((screen.height() - 500) / 2) * 0.8), 600, 500);
  const struct {
    const char* caption;
    const char* shortcut;
  } items[] = {{"Esc終了", ""}, {"F2鞘適格銘柄", ""}, {"F3鞘組合", ""}, {"F4基本鞘", "F4"}, {"F5 抽出再表示", "F5"}};
  for (const auto& it : items) {
    QAction* a = menuBar()->addAction(QString::fromUtf8(it.caption));
    a->setObjectName(QString::fromUtf8(it.caption));
    if (*it.shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(it.shortcut)));
    const std::string caption = it.caption;
    connect(a, &QAction::triggered, this, [this, caption] { Command(caption); });
  }
  Surface = new ToriSurface(this);
  setCentralWidget(Surface);
  QPalette pal = Surface->palette();
  pal.setColor(QPalette::Window, platform::ToQColor(platform::clMenu));
  Surface->setPalette(pal);
  StringGridSayaMeigaraMake = new platform::TextGridView(Surface);
  StringGridSayaMeigaraMake->setObjectName("StringGridSayaMeigaraMake");
  StringGridSayaMeigaraMake->SetDefaultRowHeight(20);
  StringGridSayaMeigaraMake->SetGrid(&SayaToriState.Grid);
  auto click = [this](int col, int row) {
    platform::ReportStatus(saya::SayaToriGridClick(col, row), "鞘取");
    Redraw();
  };
  connect(StringGridSayaMeigaraMake, &platform::TextGridView::CellClicked, this, click);
  connect(StringGridSayaMeigaraMake, &platform::TextGridView::HeaderClicked, this, [this](int col) {
    // Header row 0 (both header rows of the combination view sort alike).
    platform::ReportStatus(saya::SayaToriGridClick(col, 0), "鞘取");
    Redraw();
  });
  StringGridSayaMeigaraMake->installEventFilter(this);
  SayaToriForm = this;
}

TSayaToriForm::~TSayaToriForm() {
  if (SayaToriForm == this) SayaToriForm = nullptr;
}

void TSayaToriForm::LayOut() {
  const bool kumiawase = saya::SayaToriView() == saya::ToriView::Kumiawase;
  setWindowTitle(QString::fromStdString(SayaToriState.Caption));
  const int width =
      std::min(std::max(saya::SayaToriGridWidth(), StringGridSayaMeigaraMake->GridWidth() + 25) + 20, kShownWidthMax);
  int height = 500;
  const QSize screen = ScreenSize();
  if (height > screen.height() * 0.8) height = int(screen.height() * 0.8);
  resize(width, height + menuBar()->height());
  StringGridSayaMeigaraMake->setGeometry(5, kumiawase ? 70 : 50, width - (kumiawase ? 10 : 5) - 10,
                                         height - (kumiawase ? 190 : 150));
  Redraw();
}

void TSayaToriForm::Redraw() {
  StringGridSayaMeigaraMake->SetGrid(&SayaToriState.Grid);
  GridFit(*StringGridSayaMeigaraMake);
  StringGridSayaMeigaraMake->SetTopRow(std::max(SayaToriState.Grid.FixedRows, SayaToriState.TopRow));
  Surface->update();
}

void TSayaToriForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (!StringGridSayaMeigaraMake) return;
  const int h = Surface->height();
  // the grid follows the window's width too: all its columns show in it
  const int w = std::max(40, width() - 15);
  switch (saya::SayaToriView()) {
    case saya::ToriView::Tekikaku: StringGridSayaMeigaraMake->resize(w, std::max(40, h - 150)); break;
    case saya::ToriView::Kumiawase: StringGridSayaMeigaraMake->resize(w - 5, std::max(40, h - 250)); break;
    default: return;
  }
  GridFit(*StringGridSayaMeigaraMake);
}

void TSayaToriForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (height() > kShownHeightMax || width() > kShownWidthMax)
    resize(std::min(width(), kShownWidthMax), std::min(height(), kShownHeightMax));
}

void TSayaToriForm::AfterRun(std::function<void()> step) {
  if (SayaToriState.Running) {
    RunFlag = 0;  // the run stops before its next stock or candidate
    Pending().push_back(std::move(step));
    return;
  }
  step();
}

void SayaToriRunGuard(const std::function<void()>& run) {
  run();
  std::vector<std::function<void()>> steps;
  steps.swap(Pending());
  for (auto& s : steps) s();
}

void TSayaToriForm::EscEnd() {
  AfterRun([] {
    RunFlag = 0;
    platform::ReportStatus(TeisuSave(TeisuFilePath));  // a settings save refused is told
    if (SayaToriForm) SayaToriForm->Release();
    nav::Call(nav::SayaShikakeFormRelease);
    if (!SayaChartForm) nav::Call(nav::TitleDisp);
  });
}

bool TSayaToriForm::Command(const std::string& caption) {
  if (caption == "Esc終了") {
    EscEnd();
  } else if (caption == "F2鞘適格銘柄") {
    if (!SayaToriState.Running) nav::Call(nav::SayaTekikakuSet);
  } else if (caption == "F3鞘組合") {
    if (!SayaToriState.Running) nav::Call(nav::SayaKumiawaseSet);
  } else if (caption == "F4基本鞘") {
    AfterRun([] {
      if (SayaToriForm) SayaToriForm->Release();
      nav::Call(nav::SayaShikakeFormRelease);
      SayaListPathPrev = SayaListPath;
      SayaListPath = saya::KumiawaseFilePath();
      nav::Call(nav::SayaListOpen, uint8_t(1));
    });
  } else if (caption == "F5 抽出再表示") {
    if (SayaToriState.Running) return true;  // the run owns the lists until it ends
    platform::ReportStatus(saya::SayaToriRedisp(), "鞘取");
    Redraw();
  } else {
    return false;
  }
  return true;
}

bool TSayaToriForm::FormKeyDown(int vk, uint8_t shift) {
  using namespace platform;
  switch (vk) {
    case VK_PAUSE:
      RunFlag = 0;
      return true;
    case VK_ESCAPE:
      EscEnd();
      return true;
    case VK_HOME:
      if ((shift & (ssShift | ssCtrl | ssAlt)) == ssShift) return true;
      nav::Call(nav::TitleDisp);
      SayaToriHide();
      return true;
    case 'P': {
      const QSize screen = ScreenSize();
      ShowMessage("鞘銘柄作成一時停止", "", DialogPos{screen.width() - 200, screen.height() - 180});
      return true;
    }
    case VK_F2: return Command("F2鞘適格銘柄");
    case VK_F3: return Command("F3鞘組合");
    default: return false;
  }
}

void TSayaToriForm::keyPressEvent(QKeyEvent* e) {
  if (FormKeyDown(platform::QtKeyToVk(*e), platform::ShiftStateOf(e->modifiers()))) return;
  QMainWindow::keyPressEvent(e);
}

void TSayaToriForm::closeEvent(QCloseEvent* e) {
  if (released_) {
    QMainWindow::closeEvent(e);
    return;
  }
  e->ignore();
  EscEnd();
}

void TSayaToriForm::Release() {
  if (released_) return;
  released_ = true;
  RunFlag = 0;
  SayaToriForm = nullptr;
  hide();
  deleteLater();
}

void SayaToriHide() {
  if (!SayaToriForm) return;
  TSayaToriForm& f = *SayaToriForm;
  auto& b = SayaToriState.SayaToriBounds;
  const QSize screen = ScreenSize();
  if (f.y() < screen.height() && f.x() > 0) {
    b[0] = f.height();
    b[1] = f.width();
    b[2] = f.y();
    b[3] = f.x();
  } else if (b[0] == 0) {
    b[0] = f.height();
    b[1] = f.width();
    b[2] = (screen.height() - f.height()) / 2;
    b[3] = (screen.width() - f.width()) / 2;
  }
  f.hide();
  f.setEnabled(false);
}

TSayaToriForm& SayaToriFormMade() {
  if (!SayaToriForm) new TSayaToriForm;
  // Shown again by a set-up, the launcher takes input again.
  SayaToriForm->setEnabled(true);
  return *SayaToriForm;
}

void RegisterSayaToriWindows() {
  nav::Register(nav::SayaToriFormRelease, [] {
    if (SayaToriForm) SayaToriForm->Release();
  });
  nav::Register(nav::SayaToriHide, [] { SayaToriHide(); });
}
