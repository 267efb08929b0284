/*
 * Holds the window on which the band method's trades are written, and hands its canvas to callers
 * through the navigator. Opening creates the window if needed and otherwise shows the existing one
 * again. The close box only hides it, while Escape releases it; both clear the table's bit in the
 * shared settings.
 */
#include "chart/ui/ChartLine.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "chart/ChartBandMethod.h"
#include "chart/ChartCommands.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/QtApplication.h"
#include "platform/VirtualKeys.h"
#include "store/TeisuIO.h"
#include "platform/ui/WindowPlace.h"

QPointer<TChartLineForm> ChartLineForm;

namespace {
// At a change of data folder. It shows the chart's lines of the stock drawn.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TChartLineForm>()};
}  // namespace

namespace {
void TableOff() { TeisuRec.Day5QvzFlags &= ~2; }
}  // namespace

TChartLineForm::TChartLineForm() : QWidget(nullptr, Qt::Window) {
  setObjectName("ChartLineForm");
  // The window must outlive a close, because closeEvent hides it for later use.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QString::fromUtf8("５日ＱＶＺ８５％法"));
  canvas_ = new platform::CanvasWidget(this, platform::clBtnFace);
  canvas_->setObjectName("ChartLineCanvas");
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(canvas_);
  canvas_->onKeyDown = [this](int& vk, uint8_t shift) { FormKeyDown(vk, shift); };
  ChartLineForm = this;
  FormCreate();
}

TChartLineForm::~TChartLineForm() = default;

void TChartLineForm::FormCreate() {
  platform::PlaceWindow(this, QRect(20, 0, 300, 776));
  auto& c = canvas_->Canvas();
  c.SetFontName("ＭＳ Ｐゴシック");
  c.SetFontHeight(-12);
  c.SetFontColor(platform::clWindowText);
}

void TChartLineForm::SyuryoClick() {
  TableOff();
  // Escape arrives through the window's own canvas, so deletion waits for the event loop; the
  // pointer is cleared at once so that the next opening creates a new window.
  deleteLater();
  ChartLineForm = nullptr;
}

void TChartLineForm::closeEvent(QCloseEvent* e) {
  TableOff();
  e->ignore();
  hide();
}

void TChartLineForm::FormKeyDown(int& vk, uint8_t shift) {
  if (vk == platform::VK_ESCAPE) {
    SyuryoClick();
  } else if (vk == platform::VK_PAUSE) {
    // Clearing RunFlag is all this key does here.
    RunFlag = 0;
  } else if (vk == platform::VK_OEM_5 && shift == platform::ssShift) {
    // The shifted key has to be tested first, or the plain test below would take it as well.
    ChartCommandRun("Day5QvzToggle");  // the chart's Shift+yen
  } else if (vk == platform::VK_OEM_5) {
    setWindowTitle(QString::fromStdString(Day5QvzMethodStep()));
    ShowBandMethodTrades();
  } else {
    return;
  }
  // A zero key marks it as handled; other keys leave above with their value untouched.
  vk = 0;
}

void RegisterChartLineWindow() {
  nav::Register(nav::ChartLineFormShow, [](const std::string& caption) -> platform::Canvas* {
    if (!FormExists(ChartLineForm)) new TChartLineForm;
    TChartLineForm* f = ChartLineForm;
    f->setWindowTitle(QString::fromStdString(caption));
    f->show();
    // The layout is applied now so that the canvas has its size before the caller draws on the
    // returned surface.
    if (f->layout()) f->layout()->activate();
    return &f->Surface()->Canvas();
  });
  nav::Register(nav::ChartLineFormRelease, [] {
    if (FormExists(ChartLineForm)) delete ChartLineForm.data();
  });
}
