// The book window's two broker imports in its 管理 menu: the saved
// trade-report text (売買報告資金移動読込記帳) with the check window beside
// its questions, and the transaction-history CSV (証券会社CSV売買読込).
#include "book/ui/BrokerImportCmd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/BrokerCsv.h"
#include "book/BrokerReportPost.h"
#include "book/TamaBookCmd.h"
#include "book/ui/TamaRereadAsk.h"
#include "book/TamaView.h"
#include "book/ui/DataKakuninForm.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaWindow.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/ServiceAsker.h"
#include "platform/ui/TextGridView.h"
#include "util/TextAdm.h"

namespace {

platform::DialogPos QuestionPos() {
  return DataKakuninForm && DataKakuninForm->isVisible() ? DataKakuninForm->QuestionPos() : platform::DialogPos{};
}

std::string AccountName() {
  if (TTamaWindow* w = TamaWindowGet(); w && w->KozaEdit) return Trim(w->KozaEdit->text().toStdString());
  return Trim(TamaViewState.KozaEditText);
}

// While alive, user input to every window is swallowed (Esc only stops the
// run) and the cursor shows the wait; paint and timer events still run.
class ImportBusy : public QObject {
 public:
  ImportBusy() { Hold(); }
  ~ImportBusy() override { Release(); }
  void Hold() {
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  void Release() {
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) RunFlag = 0;
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Close:
      case QEvent::TouchBegin:
      case QEvent::InputMethod:
        return true;
      default:
        return false;
    }
  }
};

// The window's asker, with the busy state lifted while a question is open.
struct BusyAsker : platform::ServiceAsker {
  ImportBusy* busy = nullptr;
  bool YesNo(const std::string& q, const std::string& caption) override {
    if (busy) busy->Release();
    const bool yes = platform::ServiceAsker::YesNo(q, caption);
    if (busy) busy->Hold();
    return yes;
  }
};

}  // namespace

void BaibaiReportReadClick() {
  // the entries read go after the book's last one: what the entry window holds is stored first
  if (!KityoBookChangeReady("売買報告資金移動読込記帳")) return;
  if (TamaViewState.TamaKoteiPending) {
    TamaKoteiAllSet();
    TamaViewState.TamaKoteiPending = 0;
  }
  RunFlag = 1;
  const std::optional<std::string> path = platform::Dialogs().OpenFileName("", DataFolder + "株価", "*.txt");
  if (!path || path->empty()) return;
  BaibaiPostUi ui;
  ui.Confirm = [](const std::string& text) {
    return platform::Dialogs().ConfirmYesNo(text, "", QuestionPos()) == platform::DialogResult::Yes;
  };
  ui.Inform = [](const std::string& text) { platform::Dialogs().Information(text, "", QuestionPos()); };
  ui.FeeView = [](const BaibaiReportState& s) { DataKakuninGet()->FeeView(s); };
  ui.FeesTake = [](BaibaiReportState& s) { return !DataKakuninForm || DataKakuninForm->FeesRead(s); };
  ui.DupeView = [](const BaibaiReportState& s, int32_t line) {
    int top = 0, left = 0;
    if (TTamaWindow* w = TamaWindowGet()) {
      const QWidget* f = w->Widget();
      top = f->y() + f->frameGeometry().height() - f->height() + (w->TamaGridView ? w->TamaGridView->y() : 0);
      left = f->x();
    }
    DataKakuninGet()->DupeView(s, line, top, left);
  };
  ui.Release = [] { DataKakuninRelease(); };
  ui.Scroll = [](int32_t row) {
    if (TTamaWindow* w = TamaWindowGet(); w && w->TamaGridView) w->TamaGridView->SetTopRow(row);
  };
  ui.Redraw = [] { TamaGridDisp(); };
  ui.Running = [] { return RunFlag != 0; };
  ui.BeforeRead = [] {
    if (TTamaWindow* w = TamaWindowGet(); SayaTamaMode == 1 && w) w->ButtonSayaTamaClick();
  };
  // the book the window shows takes the report
  platform::Result<BaibaiImportOutcome> r = BaibaiReportImport(*path, TamaViewState.Shown.Subject(), AccountName(), ui);
  DataKakuninRelease();
  KityoBookChanged();
  TamaReport(r.status().Ok() ? platform::Status() : r.status(), "売買報告資金移動読込記帳");
}

void BrokerCsvReadClick() {
  if (!KityoBookChangeReady(BrokerCsvCaption)) return;
  RunFlag = 1;
  std::optional<std::string> path;
  try {
    path = platform::Dialogs().OpenFileName("", DataFolder, "*.CSV");
  } catch (...) {
    platform::ShowWarning("読込FILEが開かれています\rＦＩＬＥを閉じて下さい");
  }
  if (!path || path->empty()) return;
  platform::Result<BrokerCsvOutcome> r = [&] {
    // The import holds the book's transaction open: the window keeps
    // painting but takes no command until it is done; Esc stops it.
    ImportBusy busy;
    BusyAsker ask;
    ask.busy = &busy;
    return BrokerCsvImport(TamaViewState.Shown.Subject(), *path, ask, [] {
      const platform::PumpTurn turn;
      QApplication::processEvents();
      return RunFlag != 0;
    });
  }();
  KityoBookChanged();
  if (!r) {
    TamaReport(r.status(), BrokerCsvCaption);
    return;
  }
  const BrokerCsvOutcome& out = r.Value();
  // stopped after the backup was written: it went again, or the user is told where it is
  if (out.Stopped && !out.BackupPath.empty())
    platform::ShowWarning("読込を中止しました。\n読込前の玉帳の退避先：" + out.BackupPath, BrokerCsvCaption);
  if (out.Stopped || out.Declined) return;
  if (out.NoTrades) {
    platform::ShowMessage("CSVファイルに取引が見つかりませんでした。\n玉帳は変更していません。\n" + *path,
                          BrokerCsvCaption);
    return;
  }
  TamaGridDisp();
  if (!out.MoveError.empty()) {
    platform::ShowWarning(BrokerCsvReport(out), BrokerCsvCaption);
    return;
  }
  platform::ShowMessage(BrokerCsvReport(out), BrokerCsvCaption);
}

void RegisterBrokerImportCommands() {
  nav::Register(nav::TamaHokokuRead, [] { platform::RunCommand([] { BaibaiReportReadClick(); }); });
  nav::Register(nav::TamaBrokerTradeRead, [] { platform::RunCommand([] { BrokerCsvReadClick(); }); });
}
