/*
 * Puts one price bar on a canvas that fills the window and lets keys and menu items change which
 * bar is shown. A key press reaches the canvas, goes on to FormKeyDown and from there to
 * KakudaiStep or to the handlers the menu uses. Those calls move state kept outside the form, and
 * the form redraws only when they answer true. One global pointer holds the live window, and two
 * callbacks from the grid tie its closing back to the grid.
 */
#include "prices/ui/KabukaKakudaiDispForm.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <exception>

#include "app/Navigator.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "prices/Kabudisp.h"
#include "prices/KabukaKakudai.h"
#include "prices/ui/FormParts.h"
#include "platform/ui/WindowPlace.h"

QPointer<TKabukaKakudaiDispForm> KabukaKakudaiDispForm;

namespace {
// At a change of data folder. It only shows one bar.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TKabukaKakudaiDispForm>()};
}  // namespace

namespace {
// Both stay empty until KabukaKakudaiGridLink fills them, so each call tests its function first:
// calling an empty std::function throws std::bad_function_call.
std::function<void()> GridRefill;
std::function<void()> GridRelease;

// The chart window takes the screen back.
void ChartOpen() {
  nav::Open(nav::ChartDisp, [](const std::string& line) { platform::ShowMessage(line); });
}
}  // namespace

TKabukaKakudaiDispForm::TKabukaKakudaiDispForm() {
  setObjectName("KabukaKakudaiDispForm");
  // close() now deletes the form later from the event loop, not on the spot, so a handler can go
  // on after close() to the grid or the chart.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setWindowTitle(QString::fromUtf8("株価拡大表示"));
  auto item = [this](const char* name, const char* caption, void (TKabukaKakudaiDispForm::*slot)()) {
    return MenuBarItem(this, name, caption, slot);
  };
  ExitKabuka1 = item("ExitKabuka1", "Esc終了", &TKabukaKakudaiDispForm::ExitKabuka1Click);
  TokuteiBi = item("TokuteiBi", "F1チャート開始日指定", &TKabukaKakudaiDispForm::TokuteiBiClick);
  KobetuMeigara = item("KobetuMeigara", "F2個別銘柄", &TKabukaKakudaiDispForm::KobetuMeigaraClick);
  PrevMeigara = item("PrevMeigara", "F3前銘柄", &TKabukaKakudaiDispForm::PrevMeigaraClick);
  NextMeigara = item("NextMeigara", "F4次銘柄", &TKabukaKakudaiDispForm::NextMeigaraClick);
  // Seven blank, disabled items take the places of F5 to F11, so Help stands where F12 belongs.
  for (int k = 5; k <= 11; ++k) item("", "", nullptr)->setEnabled(false);
  Help = item("Help", "F12Help", nullptr);

  canvas_ = new platform::CanvasWidget(this, platform::clMenu);
  canvas_->setObjectName("KakudaiCanvas");
  setCentralWidget(canvas_);
  // The leading :: picks the free function. The member of the same name also calls show(), which
  // has no place inside painting.
  canvas_->onPaint = [this] { ::KabukaKakudaiDraw(canvas_->Canvas(), canvas_->width(), canvas_->height()); };
  canvas_->onKeyDown = [this](int& vk, uint8_t shift) {
    FormKeyDown(vk, shift);
    vk = 0;
  };

  const QSize scr = platform::WorkArea().size();
  // Half the free width goes to the left and 40 percent of the free height above. A work area of
  // 1920 by 1040 gives x = 888 * 0.5 = 444 and y = 264 * 0.5 * 0.8 = 105.
  platform::PlaceWindow(this, QRect(int((scr.width() - 1032) * 0.5), int((scr.height() - 776) * 0.5 * 0.8), 1032, 776));
  KabukaKakudaiDispForm = this;
}

TKabukaKakudaiDispForm::~TKabukaKakudaiDispForm() {
  // A form deleted late must not clear the pointer of a newer one.
  if (KabukaKakudaiDispForm == this) KabukaKakudaiDispForm = nullptr;
}

void TKabukaKakudaiDispForm::KabukaKakudaiDraw() {
  show();
  setWindowTitle(QString::fromUtf8("株価拡大表示"));
  ::KabukaKakudaiDraw(canvas_->Canvas(), canvas_->width(), canvas_->height());
}

void TKabukaKakudaiDispForm::FormKeyDown(int vk, uint8_t shift) {
  using namespace platform;
  switch (vk) {
    case VK_PAUSE:
      RunFlag = 0;
      break;
    case VK_ESCAPE:
      RunFlag = 0;
      // The Esc key leads to the chart, while the Esc menu item runs ExitKabuka1Click and refills
      // the grid.
      close();
      ChartOpen();
      break;
    case VK_SPACE:
      if (KakudaiStep((shift & ssShift) ? 1 : -1, false)) KabukaKakudaiDraw();
      break;
    case VK_UP:
      if (KakudaiStep(1, true)) KabukaKakudaiDraw();
      break;
    case VK_DOWN:
      if (KakudaiStep(-1, true)) KabukaKakudaiDraw();
      break;
    case VK_PRIOR:
      if (KakudaiStep(12, true)) KabukaKakudaiDraw();
      break;
    case VK_NEXT:
      if (KakudaiStep(-12, true)) KabukaKakudaiDraw();
      break;
    case VK_PROCESSKEY:
    case VK_OEM_COPY:
      close();
      if (GridRelease) GridRelease();
      ChartOpen();
      break;
    case VK_F1:
      TokuteiBiClick();
      break;
    case VK_F2:
      KobetuMeigaraClick();
      break;
    case VK_F3:
      PrevMeigaraClick();
      break;
    case VK_F4:
      NextMeigaraClick();
      break;
    default:
      break;
  }
}

void TKabukaKakudaiDispForm::ExitKabuka1Click() {
  RunFlag = 0;
  close();
  if (GridRefill) GridRefill();
}

void TKabukaKakudaiDispForm::TokuteiBiClick() {
  platform::DialogAsker ask;
  if (KakudaiStartDateAsk(ask)) KabukaKakudaiDraw();
}

void TKabukaKakudaiDispForm::KobetuMeigaraClick() {
  bool found = false;
  // The lambda can return only a status, so the answer comes out through the captured found. That
  // needs RunCommand to finish the lambda before it returns; on a failure found stays false and
  // the old picture stays.
  platform::RunCommand([&]() -> platform::Status {
    platform::DialogAsker ask;
    platform::Result<bool> r = KakudaiMeigaraAsk(ask, &canvas_->Canvas());
    if (!r) return r.status();
    found = r.Value();
    return {};
  });
  if (found) KabukaKakudaiDraw();
}

void TKabukaKakudaiDispForm::PrevMeigaraClick() {
  bool ok = false;
  platform::RunCommand([&]() -> platform::Status {
    platform::Result<bool> r = KakudaiMeigaraStep(-1, &canvas_->Canvas());
    if (!r) return r.status();
    ok = r.Value();
    return {};
  });
  if (ok) KabukaKakudaiDraw();
}

void TKabukaKakudaiDispForm::NextMeigaraClick() {
  bool ok = false;
  platform::RunCommand([&]() -> platform::Status {
    platform::Result<bool> r = KakudaiMeigaraStep(1, &canvas_->Canvas());
    if (!r) return r.status();
    ok = r.Value();
    return {};
  });
  if (ok) KabukaKakudaiDraw();
}

void KabukaKakudaiOpen() {
  // The constructor stores the new form in the global, so the pointer is set by the next line. No
  // owner is needed, because closing deletes the form.
  if (!KabukaKakudaiDispForm) new TKabukaKakudaiDispForm;
  KabukaKakudaiDispForm->KabukaKakudaiDraw();
  KabukaKakudaiDispForm->raise();
  KabukaKakudaiDispForm->activateWindow();
}

void KabukaKakudaiGridLink(std::function<void()> refill, std::function<void()> release) {
  GridRefill = std::move(refill);
  GridRelease = std::move(release);
}
