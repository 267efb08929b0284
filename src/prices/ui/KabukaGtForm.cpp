#include "prices/ui/KabukaGtForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <exception>

#include "frame/Navigator.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/ui/QtPump.h"
#include "platform/VirtualKeys.h"
#include "prices/KabukaGt.h"
#include "prices/ui/KabukaJikeiretsuForm.h"
#include "prices/ui/KabukaSyutokuSetteiForm.h"
#include "store/FormPosIO.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

TKabuGetForm* KabuGetForm = nullptr;
KabuGetFormCommands KabuGetFormCommandLinks;

namespace {
const char* const kPosKey = "株価取得";

void ReleaseForm() {
  if (!KabuGetForm) return;
  TKabuGetForm* f = KabuGetForm;
  KabuGetForm = nullptr;
  f->hide();
  f->deleteLater();
}

// An error inside a command ends that command with its message; the program
// and the window go on (the read has already closed its files).
template <typename F>
void Guarded(F&& run) {
  try {
    run();
  } catch (const std::exception& ex) {
    platform::ShowWarning(ex.what());
  } catch (...) {
    platform::ShowWarning("処理中にエラーが発生しました。");
  }
}
}  // namespace

TKabuGetForm::TKabuGetForm(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromUtf8("株価取得"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  canvas_ = new platform::CanvasWidget(this);
  canvas_->setFocusPolicy(Qt::StrongFocus);
  setCentralWidget(canvas_);

  QMenuBar* bar = menuBar();
  auto add = [&](const char* text, int key, void (TKabuGetForm::*slot)()) {
    QAction* a = bar->addAction(QString::fromUtf8(text));
    if (key) a->setShortcut(QKeySequence(key));
    if (slot) connect(a, &QAction::triggered, this, slot);
    return a;
  };
  EscKabukaGet = add("F1ESC:終了", Qt::Key_F1, &TKabuGetForm::EscKabukaGetClick);
  ESCKabukaGetActn = add("ESC", 0, &TKabuGetForm::EscKabukaGetClick);
  HiasiKabukaLoad = add("F2 株価データー読込", Qt::Key_F2, &TKabuGetForm::HiasiKabukaLoadClick);
  TRYKBKDL = add("F3特定日株価読込", Qt::Key_F3, nullptr);
  connect(TRYKBKDL, &QAction::triggered, this, [] {
    if (KabuGetFormCommandLinks.SpecificDayRead) KabuGetFormCommandLinks.SpecificDayRead();
    else KabukaNotice(nav::NotAvailableText);
  });
  HiasiKabukaLoadAgain = add("F4株価データー再読込", Qt::Key_F4, &TKabuGetForm::HiasiKabukaLoadAgainClick);
  JikeiretuMenuAdd(bar);
  KabukaGetAdm = add("F11株価読込設定", Qt::Key_F11, &TKabuGetForm::KabukaGetAdmClick);
  KabukaGetHelp = add("F12Help", Qt::Key_F12, nullptr);
  connect(KabukaGetHelp, &QAction::triggered, this, [] {
    if (KabuGetFormCommandLinks.Help) KabuGetFormCommandLinks.Help();
    else KabukaNotice(nav::NotAvailableText);
  });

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
  PanelKabukaUpLoad->setEnabled(false);
  // The scheduled read is switched off by its button.
  connect(ButtonkabukaAutoGet, &QPushButton::clicked, this, [] {
    TeisuRec.KabukaAutoGet &= static_cast<uint8_t>(~1);
    RunFlag = 0;
  });
  canvas_->onKeyDown = [this](int& vk, uint8_t) {
    if (vk == platform::VK_ESCAPE) {
      vk = 0;
      EscKabukaGetClick();
    } else if (vk == platform::VK_PAUSE) {
      RunFlag = 0;
    }
  };
  platform::WatchRunFlagKeys(this);
  FormCreate();
}

TKabuGetForm::~TKabuGetForm() {
  if (KabuGetForm == this) KabuGetForm = nullptr;
}

void TKabuGetForm::FormCreate() {
  int32_t h = 784, w = 1111, l = -109, t = 146;
  if (!FormPositionLoad(kPosKey, h, w, l, t)) {
    h = 784, w = 1111, l = 0, t = 146;
  }
  resize(w, h);
  move(l, t);
  KabukaStatusOriginSet(w, h, h - menuBar()->sizeHint().height());
  ButtonkabukaAutoGet->hide();
  ButtonkabukaAutoGet->setGeometry(20, 20, 150, ButtonkabukaAutoGet->sizeHint().height());
  ButtonAutoReadSet->setGeometry(170, 20, ButtonAutoReadSet->sizeHint().width(), ButtonAutoReadSet->sizeHint().height());
  ButtonAutoReadSet->hide();
  LabelkabukaAutoGet->hide();
  LabelkabukaAutoGet2->hide();
  EscKabukaGet->setEnabled(true);
  EscKabukaGet->setVisible(true);
  ESCKabukaGetActn->setEnabled(false);
  ESCKabukaGetActn->setVisible(false);
  CheckBoxMeigaraData->setChecked((TeisuRec.KabukaGetFlags & 2) != 0);
}

void TKabuGetForm::EscKabukaGetClick() {
  RunFlag = 0;
  FormPositionSave(kPosKey, height(), width(), x(), y());
  if (KabukaStopFlag != 1) {
    ReleaseForm();
    KabukaTitleBack();
  }
}

void TKabuGetForm::HiasiKabukaLoadClick() {
  ButtonAutoReadSet->hide();
  Guarded([] { KabukaShutokuRun(); });
  CurrentQuoteMode = 0;
  KabukaStopFlag = 0;
}

void TKabuGetForm::HiasiKabukaLoadAgainClick() {
  SplitAdjustOff = 1;
  KabukaChartHandOverCode = 0;
  KabukaSaiYomikomiMode = 1;
  Guarded([] { nav::Open(nav::KabukaSyutokuSetteiDisp, KabukaNotice, 1); });
  KabukaSaiYomikomiMode = 0;
  KabukaStopFlag = 0;
}

void TKabuGetForm::KabukaGetAdmClick() {
  KabukaSaiYomikomiMode = 0;
  Guarded([] { nav::Open(nav::KabukaSyutokuSetteiDisp, KabukaNotice, 0); });
}

void TKabuGetForm::closeEvent(QCloseEvent* e) {
  // Closing the window stops a read; the exit command releases it.
  KabukaShutokuStop();
  e->ignore();
  EscKabukaGetClick();
}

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
  w.Canvas = []() -> platform::Canvas* { return KabuGetForm ? &KabuGetForm->Canvas()->Canvas() : nullptr; };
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
  w.AutoGetButton = [](int32_t top, int32_t left, int32_t width, const std::string& caption) {
    if (!KabuGetForm) return;
    QPushButton* b = KabuGetForm->ButtonkabukaAutoGet;
    b->setGeometry(left, top, width, b->sizeHint().height());
    b->setText(QString::fromStdString(caption));
    b->show();
  };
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

void KabukaShutokuStart() {
  KabuGetFormInstall();
  Guarded([] {
    KabukaShutokuPrepare();
    nav::Call(nav::DremaltFormRelease);
    if (!KabuGetForm) KabuGetForm = new TKabuGetForm();
    nav::Call(nav::HideMainForm);
    KabuGetForm->show();
    KabuGetForm->raise();
    KabuGetForm->activateWindow();
    if (TeisuRec.KabukaGetFlags & 32) {
      KabukaShutokuRun();
      return;
    }
    if (TeisuRec.KabukaAutoGet == 2) TeisuRec.KabukaAutoGet &= static_cast<uint8_t>(~2);
    KabukaReadStatusDisp(1, KabukaStatus.AreaTop);
  });
}

void RegisterPricesWindows() {
  nav::Register(nav::KabukaShutokuStart, KabukaShutokuStart);
  nav::Register(nav::KabuGetFormRelease, [] { delete KabuGetForm; });
  nav::Register(nav::KabukaSyutokuSetteiDisp, [](uint8_t mode) { KabukaSyutokuSetteiDisp(mode); });
}
