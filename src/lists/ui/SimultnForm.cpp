/*
 * Runs the stock simulations in one shared progress window, either singly or as a chain after data
 * has been read. A typical run loads the stock master, shows the window, settles on a bar, and
 * passes the work through InWindow, which brackets it with RunStarted and RunEnded. The steps
 * share the globals RunFlag, CurAshi, CurBarIndex and WorkDate, so they must be set before the
 * step that reads them. Leaving or quitting during a run is only noted, and RunEnded carries it
 * out. A bar or start entry of 0 means the run does not start.
 */
#include "lists/ui/SimultnForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMetaObject>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "lists/SimRun.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"
#include "platform/ui/FolderWindows.h"

// Null while there is no window to reuse. It is a plain pointer, so each path that gives the
// window up has to clear it.
TSimultnForm* SimultnForm = nullptr;

namespace {
// At a change of data folder. It shows the runs' progress.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TSimultnForm>()};
}  // namespace

std::function<void()> SimultnQuitRequest = [] {
  // Queued, so the quit is handled by the event loop after the key handler or RunEnded that asked
  // for it has returned.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
};

namespace {

const char* const kStartValue = "1001 日経平均";
const char* const kStartPrompt = "ＣＯＤＥ 銘柄(開始銘柄のコードを記入して下さい。)";

// The frame of a run again, as a cancelled prompt leaves the window.
void FrameAgain(TSimultnForm* f) {
  const SimView v = f->View();
  if (v.Canvas) SimFrameDraw(v, SimFrameOf(v.Canvas->Width(), v.Canvas->Height()));
}

// The start entry from the prompt; 0 when cancelled or not a number.
int32_t StartStockInput(const std::string& caption) {
  std::string prompt = kStartPrompt;
  for (;;) {
    // The result is a position in the stock list, not a code. The unchanged default text gives
    // entry 1 without a lookup. An unknown code asks again with that code in the prompt, while
    // text that is not a number from 0 to 9999 warns and gives up with 0.
    const std::optional<std::string> answer = platform::Dialogs().InputQuery(caption, prompt, kStartValue);
    if (!answer) return 0;
    if (*answer == kStartValue) return 1;
    const platform::Result<int64_t> code = ReadNumber(*answer, "開始銘柄", 0, 9999);
    if (!code) {
      platform::ShowWarning(code.status().Text());
      return 0;
    }
    const int32_t i = MeigaraIndexFind(static_cast<int32_t>(code.Value()));
    if (i != MeigaraNotFound && i >= 1 && i <= MeigaraCount) return i;
    prompt = *answer + "は銘柄リストに有りません。";
  }
}

// The simulation bar of a chained run: the bar of WorkDate in the first
// stock's bars of the current bar kind; 0 after telling the user.
int32_t ChainedBar() {
  if (!platform::ReportStatus(SimFirstStockLoad())) return 0;
  const int32_t b = SimBarOfDate(WorkDate);
  if (b == 0) platform::ShowWarning(SimDateOutsideText);
  return b;
}

// Runs one simulation in the window; a failure is told once.
template <class F>
void InWindow(TSimultnForm* form, F run) {
  // RunEnded may release the window and clear SimultnForm, so callers make this their last use of
  // the form.
  form->RunStarted();
  platform::RunCommand([&] { return run(form->View()); });
  form->RunEnded();
}

void RenzokuCaption(TSimultnForm* form, const char* word, uint8_t bit) {
  // The title names what F2 would do next: a set bit offers "連続解除", a clear one "連続実施".
  const bool on = (TeisuRec.AfterLoadRunFlags & bit) != 0;
  form->SimRenzoku->setTitle(QString::fromUtf8("F２:") + QString::fromUtf8(word) +
                             QString::fromUtf8(on ? "連続解除" : "連続実施"));
}

bool MasterLoaded() { return platform::ReportStatus(MeigaraListLoad()); }

}  // namespace

// ---- the window ----------------------------------------------------------------------------

TSimultnForm::TSimultnForm(QWidget* parent) : QMainWindow(parent) {
  // Closing must not delete the window, because a run may still be drawing in it; Release deletes
  // it instead.
  setAttribute(Qt::WA_DeleteOnClose, false);
  canvas_ = new platform::CanvasWidget(this, platform::clSilver);
  setCentralWidget(canvas_);
  QMenuBar* bar = menuBar();
  Exit1 = bar->addAction(QString::fromUtf8("Esc終了"));
  Exit1->setObjectName("Exit1");
  connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
  SimExcute = bar->addAction(QString::fromUtf8("Ｆ１シミュレーション実行"));
  SimExcute->setObjectName("SimExcute");
  SimRenzoku = bar->addMenu(QString::fromUtf8("連続／個別 設定"));
  SimRenzoku->setObjectName("SimRenzoku");
  SimRebnzoku = SimRenzoku->addAction(QString::fromUtf8("連続実施"));
  SimRebnzoku->setObjectName("SimRebnzoku");
  connect(SimRebnzoku, &QAction::triggered, this, [this] { SimRebnzokuClick(); });
  SimKobetu = SimRenzoku->addAction(QString::fromUtf8("個別実施"));
  SimKobetu->setObjectName("SimKobetu");
  // The key is copied before vk is zeroed, so the caller gets 0 back even for keys that
  // FormKeyDown ignores.
  canvas_->onKeyDown = [this](int& vk, uint8_t shift) {
    const int key = vk;
    vk = 0;
    FormKeyDown(key, shift);
  };
  FormCreate();
}

TSimultnForm::~TSimultnForm() {
  if (SimultnForm == this) SimultnForm = nullptr;
}

void TSimultnForm::FormCreate() {
  setWindowTitle(QStringLiteral("Simultn"));
  setGeometry(0, 0, 1032, 776);
  SimExcute->setVisible(false);
  SimRebnzoku->setVisible(false);
  SimKobetu->setVisible(false);
  SimRenzoku->menuAction()->setVisible(false);
}

SimView TSimultnForm::View() {
  SimView v;
  // The view borrows the canvas and captures this, so it must not outlive the window.
  v.Canvas = &canvas_->Canvas();
  v.SetCaption = [this](const std::string& c) { setWindowTitle(QString::fromStdString(c)); };
  return v;
}

void TSimultnForm::FormKeyDown(int vk, uint8_t) {
  switch (vk) {
    case platform::VK_PAUSE:
      // the program ends once a run in hand has finished and saved
      if (running_) quitPending_ = true;
      else SimultnQuitRequest();
      break;
    case platform::VK_ESCAPE:
      Exit1Click();
      break;
    case 'H':
      SimultnHelpDisp();
      break;
    case platform::VK_F2:  // the hidden item still answers its key
      SimRebnzokuClick();
      break;
    default:
      break;
  }
}

void TSimultnForm::Exit1Click() {
  // A run in hand stops before its next stock, however often Esc is pressed.
  if (running_) {
    // Both are needed: the cleared flag ends the run and stops SimAfterRead before its next step,
    // and the pending mark lets RunEnded release the window once the runner has returned.
    RunFlag = 0;
    releasePending_ = true;
    return;
  }
  // With no run Esc turns the run flag over: a flag the continuous-run
  // switch cleared is set again for what runs next.
  RunFlag = RunFlag == 0 ? 1 : 0;
  Release();
}

// The pointer is cleared at once but deletion waits for the event loop: SimultnFormShow then
// builds a new window instead of reviving this one, and the handler that led here can still finish
// on a live object.
void TSimultnForm::Release() {
  hide();
  if (SimultnForm == this) SimultnForm = nullptr;
  deleteLater();
  nav::Call(nav::TitleDisp);
}

void TSimultnForm::RunEnded() {
  // Cleared first, so the window counts as idle for what follows. Each pending mark is reset
  // before it is acted on, and with both set the quit is requested before the release.
  running_ = false;
  if (quitPending_) {
    quitPending_ = false;
    SimultnQuitRequest();
  }
  if (releasePending_) {
    releasePending_ = false;
    Release();
  }
}

void TSimultnForm::closeEvent(QCloseEvent* e) {
  // Qt must not close the window itself; the close box takes the same way as Esc, so during a run
  // the window stays until the run ends.
  e->ignore();
  Exit1Click();
}

void TSimultnForm::SimRebnzokuClick() {
  platform::Canvas& c = canvas_->Canvas();
  const int w = c.Width(), h = c.Height();
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(platform::clSilver);
  c.FillRect({0, 0, w, h});
  c.SetFontColor(platform::clBlack);
  // Centres the 550 by 500 box: a canvas of 1032 by 776 puts its corner at 241, 138. A canvas
  // narrower than 550 gives a negative x0, and the box is cut at both sides.
  const int x0 = SimRound((w - 550) * 0.5), y0 = SimRound((h - 500) * 0.5);
  c.SetBrushColor(platform::clWhite);
  c.SetPenColor(platform::clBlack);
  c.Rectangle(x0, y0, x0 + 550, y0 + 500);
  RunFlag = 0;
  uint8_t flags = TeisuRec.AfterLoadRunFlags;
  // The window title is all that tells the toggle which simulation is meant, so the titles set by
  // the run functions matter here. The flags go through a local copy and are written back before
  // the save.
  const SimSwitchText text = SimRenzokuToggle(windowTitle().toStdString(), flags);
  TeisuRec.AfterLoadRunFlags = flags;
  if (!text.First.empty()) {
    c.SetFontName("ＭＳ Ｐゴシック");
    c.SetFontHeight(-12);
    c.TextOut(x0 + 100, y0 + 30, text.First);
    c.TextOut(x0 + 100, y0 + 50, text.Second);
  }
  // Saved so that the switch outlasts the session; the next SimAfterRead takes its steps from
  // these flags.
  platform::ReportStatus(TeisuSave(TeisuFilePath));
}

void TSimultnForm::SimultnHelpDisp() {
  // a help text is saved back unchanged, into itself, never into another text a former opening named
  MemoTargetFile = DataFolder + "Simultn.Hlp";
  nav::Open(nav::MemoFormOpen, [](const std::string& line) { platform::ShowMessage(line); },
            DataFolder + "Simultn.Hlp", std::string("ＨＥＬＰ：Velmora[Simultn]の使い方"));
}

// ---- the runs ------------------------------------------------------------------------------

TSimultnForm* SimultnFormShow() {
  if (!SimultnForm) SimultnForm = new TSimultnForm();
  SimultnForm->show();
  SimultnForm->raise();
  SimultnForm->activateWindow();
  // Keys reach FormKeyDown through the canvas, so without the focus there Esc, F2 and Pause would
  // not be answered.
  SimultnForm->Canvas()->setFocus();
  return SimultnForm;
}

int32_t SimKijituInput(int32_t preset) {
  // Set before the load, whose result may move it; the value found afterwards is the bar offered
  // when preset is 0. Callers therefore set CurBarIndex to their own bar only after this function
  // returns.
  CurBarIndex = 1000;
  if (!platform::ReportStatus(SimFirstStockLoad())) return 0;
  const int32_t offered = preset != 0 ? preset : CurBarIndex;
  // Bars count from 1 to 1000; an offer outside that range leaves WorkDate at 0. WorkDate is
  // overwritten even when the prompt is then cancelled.
  WorkDate = (offered >= 1 && offered <= 1000) ? BarArray[offered].Date : 0;
  const std::optional<std::string> answer =
      platform::Dialogs().InputQuery("シュミレーション設定期日", "YY/MM/DD", DateToYmdPad(WorkDate));
  if (!answer) return 0;
  // An entry that NumberInputText reduces to nothing skips the date check and goes straight to the
  // bar search.
  if (!NumberInputText(*answer).empty()) {
    if (const platform::Result<int32_t> typed = ReadDate(*answer, "シュミレーション設定期日"); !typed) {
      platform::ShowWarning(typed.status().Text(), "シュミレーション設定期日");  // never a neighbouring day
      return 0;
    }
  }
  int32_t found = 0;
  const int32_t b = KabukaBarFind(*answer, WorkDate, found);
  // The bar must lie within the loaded ones and carry a date. With 300 bars loaded, 301 is
  // refused; with 1200 loaded, the limit is still 1000.
  if (b < 1 || b > std::min(LoadedBarCount, 1000) || BarArray[b].Date == 0) {
    platform::ShowWarning(SimDateOutsideText);
    return 0;
  }
  return b;
}

void AshiBunsekiSimRun(uint8_t chained) {
  if (chained && RunFlag == 0) return;  // Esc ended the chain
  const AshiType kind = CurAshi;
  if (kind != AshiType::Day && kind != AshiType::Week && kind != AshiType::Month) {
    platform::ShowMessage("年足分析はありません");
    return;
  }
  if (!MasterLoaded()) return;
  TSimultnForm* form = SimultnFormShow();
  const char* word = kind == AshiType::Week ? "週足" : kind == AshiType::Month ? "月足" : "日足";
  const uint8_t bit = kind == AshiType::Week ? 8 : kind == AshiType::Month ? 4 : 16;
  form->setWindowTitle(QString::fromUtf8(word) + QString::fromUtf8("分析シミュレーション"));
  RenzokuCaption(form, kind == AshiType::Week ? "週足分析" : kind == AshiType::Month ? "月足分析" : "日足分析", bit);
  FrameAgain(form);
  const uint8_t flags = TeisuRec.AfterLoadRunFlags;
  // Bit 1 is the master switch, and one of 4 (month), 8 (week) or 16 (day) must join it. Flags 9
  // (1+8) run without questions, while 8 alone still asks for the date.
  const bool unattended = (flags & 1) && (flags & (4 | 8 | 16));
  int32_t b = 0;
  if (chained) b = ChainedBar();
  else if (unattended) b = KabukaRingCapacity();
  else b = SimKijituInput(0);
  if (b == 0) {
    FrameAgain(form);
    return;
  }
  bool validOnly = true;
  // Yes to the first question keeps to valid stocks, no followed by yes takes the whole list, and
  // two refusals cancel the run.
  if (!unattended && !chained) {
    std::string valid = "有効銘柄の", whole = "全銘柄の";
    valid.append(word).append("を分析します。");
    whole.append(word).append("を分析します。　　　　　　");
    if (!platform::AskYesNo(valid)) {
      if (!platform::AskYesNo(whole)) {
        FrameAgain(form);
        return;
      }
      validOnly = false;
    }
  }
  // Set only now, since SimKijituInput leaves its own value in CurBarIndex.
  CurBarIndex = b;
  InWindow(form, [&](const SimView& v) { return AshiBunsekiRun(v, kind, b, validOnly); });
}

void SantenChrgSimRun(uint8_t chained) {
  if (chained && RunFlag == 0) return;  // Esc ended the chain
  if (!MasterLoaded()) return;
  CurAshi = AshiType::Day;
  TSimultnForm* form = SimultnFormShow();
  form->setWindowTitle(QString::fromUtf8("３点チャージシミュレーション"));
  const uint8_t flags = TeisuRec.AfterLoadRunFlags;
  form->SimRenzoku->setTitle(QString::fromUtf8((flags & 2) ? "F２:３点チャージ連続解除" : "F２:３点チャージ連続実施"));
  FrameAgain(form);
  const bool unattended = (flags & 1) && (flags & 2);
  int32_t b = 0;
  if (chained) {
    // A chained run looks the bar up from WorkDate, while an unattended one trusts CurBarIndex if
    // it is within 1 to 1000. Otherwise the date is asked for, and WorkDate follows the chosen
    // bar.
    b = ChainedBar();
  } else if (unattended && CurBarIndex >= 1 && CurBarIndex <= 1000) {
    // the chain of the main menu has chosen the date already
    b = CurBarIndex;
  } else {
    b = SimKijituInput(0);
    if (b != 0) WorkDate = BarArray[b].Date;
  }
  if (b == 0) return;
  const int32_t start = (chained || unattended) ? 1 : StartStockInput("三点チャージシュミレーション開始銘柄");
  if (start == 0) return;
  CurBarIndex = b;
  InWindow(form, [&](const SimView& v) { return SantenChrgRun(v, b, start); });
}

void QVZSihyoSimRun(uint8_t chained) {
  if (chained && RunFlag == 0) return;  // Esc ended the chain
  const AshiType kind = CurAshi;
  if (kind == AshiType::Month || kind == AshiType::Year) {
    platform::ShowMessage(kind == AshiType::Month ? "月足ＱＶＺ指標法はありません" : "年足ＱＶＺ指標法はありません");
    return;
  }
  if (!MasterLoaded()) return;
  TSimultnForm* form = SimultnFormShow();
  form->setWindowTitle(QString::fromUtf8(kind == AshiType::Week ? "週足ＱＶＺ指標法シミュレーション"
                                                                : "日足ＱＶＺ指標法シミュレーション"));
  FrameAgain(form);
  const uint8_t flags = TeisuRec.AfterLoadRunFlags;
  int32_t b = 0;
  if (chained) b = ChainedBar();
  else if ((flags & 1) && (flags & (32 | 64))) b = KabukaRingCapacity();
  else b = SimKijituInput(0);
  if (b == 0) return;
  // Skipping the start prompt needs both QVZ bits, though one is enough to skip the date prompt.
  // Flags 33 (1+32) still ask for the start stock; 97 (1+32+64) ask nothing.
  const bool allSet = (flags & 1) && (flags & 32) && (flags & 64);
  const int32_t start = (chained || allSet) ? 1 : StartStockInput("ＱＶＺ指標法シミュレーション開始銘柄");
  if (start == 0) return;
  CurBarIndex = b;
  InWindow(form, [&](const SimView& v) { return QVZSihyoRun(v, kind, b, start); });
}

void PointFigureSimRun(int32_t lastBar) {
  if (!MasterLoaded()) return;
  TSimultnForm* form = SimultnFormShow();
  form->setWindowTitle(QString::fromUtf8("ポイント＆フィギュアー　シミュレーション"));
  // The caller supplies the last bar, so no prompt comes before the run.
  InWindow(form, [&](const SimView& v) { return PointFigureRun(v, lastBar); });
}

void TKhouSimRun() {
  if (!MasterLoaded()) return;
  CurAshi = AshiType::Day;
  TSimultnForm* form = SimultnFormShow();
  form->setWindowTitle(QString::fromUtf8("ＴＫ法シミュレーション"));
  FrameAgain(form);
  const int32_t b = SimKijituInput(0);
  if (b == 0) return;
  // Both follow the chosen bar, replacing what SimKijituInput left for the date it offered.
  CurBarIndex = b;
  WorkDate = BarArray[b].Date;
  InWindow(form, [&](const SimView& v) { return TKhouRun(v, b); });
}

void WeekEnergySimRun() {
  nav::Call(nav::TitleDisp);
  platform::ShowMessage(WeekEnergyNoneText);
}

void SimAfterRead() {
  const uint8_t flags = TeisuRec.AfterLoadRunFlags;
  if (!(flags & 1)) return;
  if (!MasterLoaded()) return;
  CurAshi = AshiType::Day;
  if (!platform::ReportStatus(SimFirstStockLoad())) return;
  // Starts at the last loaded bar, at most 1000, and walks back over slots without a date. The
  // date found is what the chained steps look up in their own bars, daily or weekly or monthly.
  int32_t newest = std::min(LoadedBarCount, 1000);
  while (newest >= 1 && BarArray[newest].Date == 0) --newest;
  if (newest < 1) return;
  WorkDate = BarArray[newest].Date;
  // Must be set before the first step, as a chained run returns at once while the flag is 0.
  RunFlag = 1;
  struct Step {
    uint8_t bit;
    AshiType kind;
    void (*run)(uint8_t);
  };
  // The table order is the running order, and the kind is stored because one function serves
  // several. Flags 25 (1+8+16) run the daily analysis, then the weekly one.
  static const Step kSteps[] = {
      {2, AshiType::Day, SantenChrgSimRun},    {16, AshiType::Day, AshiBunsekiSimRun},
      {8, AshiType::Week, AshiBunsekiSimRun},  {4, AshiType::Month, AshiBunsekiSimRun},
      {32, AshiType::Day, QVZSihyoSimRun},     {64, AshiType::Week, QVZSihyoSimRun},
  };
  for (const Step& s : kSteps) {
    if (!(flags & s.bit)) continue;
    if (RunFlag == 0) break;  // Esc ended the chain
    // Set before the call, because the step reads CurAshi to choose its bars and titles.
    CurAshi = s.kind;
    s.run(1);
  }
  // Reached after a broken chain too, so the weekly or monthly kind of the last step does not
  // linger.
  CurAshi = AshiType::Day;
}

void RegisterSimultnWindows() {
  nav::Register(nav::SimultnForm, [] { (void)SimultnFormShow(); });
  nav::Register(nav::SimultnFormRelease, [] {
    // a window opened for a run that never started: gone without a trace
    if (!SimultnForm || SimultnForm->Running()) return;
    TSimultnForm* form = SimultnForm;
    // Unlike Release, this does not call up the title screen, so whoever asks for it decides what
    // is shown next.
    SimultnForm = nullptr;
    form->hide();
    form->deleteLater();
  });
  nav::Register(nav::SimKijituInput, SimKijituInput);
  nav::Register(nav::AshiBunsekiSimRun, AshiBunsekiSimRun);
  nav::Register(nav::SantenChrgSimRun, SantenChrgSimRun);
  nav::Register(nav::QVZSihyoSimRun, QVZSihyoSimRun);
  nav::Register(nav::PointFigureSimRun, PointFigureSimRun);
  nav::Register(nav::TKhouSimRun, TKhouSimRun);
  nav::Register(nav::WeekEnergySimRun, WeekEnergySimRun);
  nav::Register(nav::AfterReadScreens, SimAfterRead);
}
