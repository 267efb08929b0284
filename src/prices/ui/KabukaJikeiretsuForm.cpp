/*
 * Builds and drives the "株価更新" window, in which one of five group boxes is shown at a time. An
 * entry point at the end opens the window, takes the place of the price window, shows its box and
 * presets codes, dates or folders. The box's "実行" button then gathers the controls into parameters
 * and passes them to the core through Run, which lets one run go at a time. The core draws and
 * reports back through the JikeiretuWindow hooks, which look up the global window pointer at the
 * time of the call. Leaving during a run clears RunFlag and sets exitPending_, and the window goes
 * once the run has returned.
 */
#include "prices/ui/KabukaJikeiretsuForm.h"

#include <QAction>
#include <QRegularExpression>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <exception>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileLook.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/QtPump.h"
#include "platform/Shell.h"
#include "prices/KabukaGt.h"
#include "prices/ui/FormParts.h"
#include "store/ListIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"
#include "platform/ui/WindowPlace.h"

// Set by Open and cleared by Release or the destructor. Handlers compare it with this after a run
// or a message box, to learn whether the window was released in the meantime.
TKabukaJikeiretuForm* KabukaJikeiretuForm = nullptr;

namespace {
// At a change of data folder. The time series are written as they are read.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TKabukaJikeiretuForm>()};
}  // namespace

namespace {

// The core keeps its text as UTF-8 in std::string, and these two convert at the border to the Qt
// controls, so Japanese names survive the way there and back.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// A caption on one line: the line breaks a message keeps become one blank
// (a title bar shows them as boxes).
QString CaptionLine(const std::string& text) {
  // The + in the pattern takes a run of breaks as one match: "作成を\r\r1001" becomes "作成を 1001" with
  // a single blank. Breaks at either end become blanks that the trim removes.
  QString t = QString::fromStdString(text);
  t.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
  return t.trimmed();
}

// "～最新株価期日" beside the start-date picker.
constexpr int kLabel12Left = 460;

// Same month and day n years on; a 29 February that does not exist is refused.
bool YearStep(QDateEdit* e, int n) {
  // Steps by calendar fields and not by 365 days, so the month and day stay put in leap years too.
  // From 2020/02/29 with n = 1 the target is 2021/02/29, EncodeDay gives 0, the warning is shown
  // and the picker keeps its old date.
  int y, m, d;
  DecodeDay(PickerDay(e), y, m, d);
  const int32_t to = EncodeDay(y + n, m, d);
  if (to == 0) {
    platform::ShowWarning(std::to_string(y + n) + "年" + std::to_string(m) + "月" + std::to_string(d) +
                          "日は日付ではありません。");
    return false;
  }
  PickerSet(e, to);
  return true;
}

// Takes the window out of use before it is destroyed. The global pointer and the hooks are cleared
// first, so that nothing reaches the window through them afterwards. deleteLater and not delete,
// because the callers are often handlers of this same window, still on the stack: the object must
// last until control is back in the event loop. A second call finds the null pointer and does
// nothing.
void Release() {
  if (!KabukaJikeiretuForm) return;
  TKabukaJikeiretuForm* f = KabukaJikeiretuForm;
  KabukaJikeiretuForm = nullptr;
  JikeiretuWindow = JikeiretuWindowLink{};
  f->hide();
  f->deleteLater();
}

// Read-only is the default because the code and folder edits are filled by program: a click on a
// code edit opens the prompt through eventFilter, and the folder buttons fill the folders. setText
// still works on a read-only edit.
QLineEdit* Edit(QWidget* parent, int x, int y, int w, const char* text = "", bool readOnly = true) {
  auto* e = new QLineEdit(QString::fromUtf8(text), parent);
  e->setGeometry(x, y, w, 24);
  e->setReadOnly(readOnly);
  return e;
}
QPushButton* Button(QWidget* parent, int x, int y, int w, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setGeometry(x, y, w, 28);
  return b;
}
// No width is passed: adjustSize fits the box to its caption, so the font decides how far it
// reaches to the right.
QCheckBox* Check(QWidget* parent, int x, int y, const char* text) {
  auto* c = new QCheckBox(QString::fromUtf8(text), parent);
  c->move(x, y);
  c->adjustSize();
  return c;
}
QDateEdit* Picker(QWidget* parent, int x, int y) {
  auto* p = new QDateEdit(parent);
  p->setGeometry(x, y, 130, 24);
  p->setDisplayFormat("yyyy/MM/dd");
  p->setCalendarPopup(true);
  return p;
}

// The code and name edits of a box as the core's code field.
JikeiretuCodeField Field(QLineEdit* code, QLineEdit* name) { return {S(code->text()), S(name->text())}; }
void Put(QLineEdit* code, QLineEdit* name, const JikeiretuCodeField& f) {
  code->setText(Q(f.code));
  name->setText(Q(f.name));
}

// A code that is not in the stock list gives an empty name, which the callers show as a blank name
// edit. The list must be loaded first.
std::string ListName(int32_t code) {
  const int32_t i = MeigaraIndexSearch(code);
  return i == MeigaraNotFound ? std::string() : MeigaraList[i].Name.Get();
}

}  // namespace

// The order matters. The boxes are built first, because the filter loop and FormCreate use the
// control pointers, which are null until then. The loop puts the event filter on the eight code
// edits that eventFilter knows; a new code edit has to be added in both places, or a click on it
// opens no prompt.
TKabukaJikeiretuForm::TKabukaJikeiretuForm(QWidget* parent) : QMainWindow(parent) {
  BuildMenu();
  BuildGouseiBox();
  BuildReadBox();
  BuildDownloadBox();
  BuildSinyouZanBox();
  BuildTougouBox();
  for (QLineEdit* e : {EditAshiGouseiCodeStart, EditAshiGouseiCodeEnd, EditYomikomiCodeStart, EditYomikomiCodeEnd,
                       EditJikeiretuCodeStart, EditJikeiretuCodeEnd, EditSinyouZanCodeStart, EditSinyouZanCodeEnd})
    e->installEventFilter(this);
  platform::WatchRunFlagKeys(this);
  FormCreate();
}

// A button that runs a handler of the window.
void TKabukaJikeiretuForm::ClickTo(QPushButton* b, void (TKabukaJikeiretuForm::*h)()) {
  // The clicked signal carries a bool that the handlers do not take; Qt drops it when the slot has
  // fewer arguments.
  connect(b, &QPushButton::clicked, this, h);
}

// A box's "終了" button.
void TKabukaJikeiretuForm::EndButton(QGroupBox* box, int x, int y) {
  // The five boxes have an end button of their own, since ShowOnly hides the other boxes together
  // with their buttons.
  ClickTo(Button(box, x, y, 90, "終了"), &TKabukaJikeiretuForm::ButtonJIkeiretuEndClick);
}

// The canvas and the menu: Esc ends, F12 help.
void TKabukaJikeiretuForm::BuildMenu() {
  setWindowTitle(QString::fromUtf8("株価更新"));
  canvas_ = new platform::CanvasWidget(this);
  canvas_->setFocusPolicy(Qt::StrongFocus);
  setCentralWidget(canvas_);
  QMenuBar* bar = menuBar();
  MenuItem1 = bar->addAction(QString::fromUtf8("ESC:終了"));
  MenuItem1->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(MenuItem1, &QAction::triggered, this, &TKabukaJikeiretuForm::EscKabukaGet2Click);
  JIkeiretsuHelp = bar->addAction(QString::fromUtf8("F12Help"));
  JIkeiretsuHelp->setShortcut(QKeySequence(Qt::Key_F12));
  connect(JIkeiretsuHelp, &QAction::triggered, this, &TKabukaJikeiretuForm::JIkeiretsuHelpClick);
}

// The synthesis of weekly, monthly and yearly bars.
void TKabukaJikeiretuForm::BuildGouseiBox() {
  // The box is a child of the canvas, and the coordinates below are relative to the box. Its own
  // place is given later by ShowOnly.
  GroupBoxGouseAshiMake = new QGroupBox(QString::fromUtf8("合成足作成"), canvas_);
  GroupBoxGouseAshiMake->resize(760, 250);
  {
    QGroupBox* b = GroupBoxGouseAshiMake;
    auto* kinds = new QGroupBox(QString::fromUtf8("足指定"), b);
    kinds->setGeometry(10, 25, 235, 110);
    // The order of these captions is the index used elsewhere: 0 week, 1 month, 2 year. The arrays
    // in ButtonGouseiAshiMakeClick and JikeiretuGouseiOpen must follow the same order.
    const char* items[] = {"週足", "月足", "年足（月足作成後に実行）"};
    for (int i = 0; i < 3; ++i) {
      RadioGroupAshiSitei[i] = new QRadioButton(QString::fromUtf8(items[i]), kinds);
      RadioGroupAshiSitei[i]->move(10, 22 + 28 * i);
      RadioGroupAshiSitei[i]->adjustSize();
    }
    RadioGroupAshiSitei[0]->setChecked(true);
    EditAshiGouseiCodeStart = Edit(b, 250, 30, 70, "1001");
    EditAshiGouseiConameStart = Edit(b, 325, 30, 220, "日経平均株価");
    EditAshiGouseiCodeEnd = Edit(b, 250, 60, 70, "9997");
    EditAshiGouseiConameEnd = Edit(b, 325, 60, 220);
    CheckBoxAshiGouseiUnique = Check(b, 560, 30, "単一銘柄");
    CheckBox1 = Check(b, 560, 60, "ＦＩＬＥ更新");
    Label11 = new QLabel(QString::fromUtf8("開始期日"), b);
    Label11->move(250, 100);
    Label11->adjustSize();
    DateTimePickerAshiGouseiStart = Picker(b, 320, 96);
    PickerSet(DateTimePickerAshiGouseiStart, EncodeDay(2017, 1, 1));
    // Set by hand, because the picker got its first date before the signal below was connected.
    // From then on dateChanged keeps GouseiStartDate in step with the picker.
    GouseiStartDate = EncodeDay(2017, 1, 1);
    connect(DateTimePickerAshiGouseiStart, &QDateEdit::dateChanged, this,
            [this] { GouseiStartDate = PickerDay(DateTimePickerAshiGouseiStart); });
    Label12 = new QLabel(QString::fromUtf8("～最新株価期日"), b);
    Label12->move(kLabel12Left, 100);
    Label12->adjustSize();
    ButtonAshiGouseiFullKikan = Button(b, 250, 140, 90, "全期間");
    ButtonAshiGouseiThisYear = Button(b, 345, 140, 90, "本年01/01");
    ButtonFormerYear = Button(b, 440, 140, 70, "前年");
    ButtonNextYear = Button(b, 515, 140, 70, "次年");
    ButtonGouseiAshiMake = Button(b, 250, 200, 90, "実行");
    ClickTo(ButtonGouseiAshiMake, &TKabukaJikeiretuForm::ButtonGouseiAshiMakeClick);
    EndButton(b, 350, 200);
    connect(ButtonAshiGouseiThisYear, &QPushButton::clicked, this, [this] {
      // Undoes the layout of "全期間", which hides the picker and moves Label12 up against Label11.
      Label12->move(kLabel12Left, Label12->y());
      Label11->setText(QString::fromUtf8("開始期日"));
      DateTimePickerAshiGouseiStart->show();
      PickerSet(DateTimePickerAshiGouseiStart, YearFirstDay(platform::Today()));
      // Needed besides the dateChanged handler: after "全期間" the variable is 0 while the hidden
      // picker keeps its date. If that date is already 1 January of this year, no change is
      // signalled, and without this line the run would still take the whole history.
      GouseiStartDate = PickerDay(DateTimePickerAshiGouseiStart);
    });
    connect(ButtonAshiGouseiFullKikan, &QPushButton::clicked, this, [this] {
      Label11->setText(QString::fromUtf8("最ＯＬＤ株価期日"));
      Label11->adjustSize();
      // With the picker hidden, the second label closes up to the first, so that the two read as
      // one phrase. The width is right only after the adjustSize above.
      Label12->move(Label11->x() + Label11->width(), Label12->y());
      DateTimePickerAshiGouseiStart->hide();
      GouseiStartDate = 0;
    });
    connect(ButtonFormerYear, &QPushButton::clicked, this, [this] { YearStep(DateTimePickerAshiGouseiStart, -1); });
    connect(ButtonNextYear, &QPushButton::clicked, this, [this] { YearStep(DateTimePickerAshiGouseiStart, 1); });
  }
}

// The import of per-stock history files.
void TKabukaJikeiretuForm::BuildReadBox() {
  GroupBoxJikeiretuKabukaRead = new QGroupBox(QString::fromUtf8("時系列株価読込"), canvas_);
  GroupBoxJikeiretuKabukaRead->resize(760, 170);
  {
    QGroupBox* b = GroupBoxJikeiretuKabukaRead;
    ButtonJIkeiretuFolderShitei = Button(b, 10, 25, 200, "時系列株価フォルダー指定");
    ClickTo(ButtonJIkeiretuFolderShitei, &TKabukaJikeiretuForm::ButtonJIkeiretuFolderShiteiClick);
    // The one edit built for typing. A folder typed here may lack its closing slash, which the run
    // handler adds.
    EditJikeiretuKabukaFolder = Edit(b, 215, 27, 530, "", false);
    EditYomikomiCodeStart = Edit(b, 10, 65, 70, "1001");
    EditYomikomiConameStart = Edit(b, 85, 65, 220, "日経平均株価");
    EditYomikomiCodeEnd = Edit(b, 10, 95, 70, "9997");
    EditYomikomiConameEnd = Edit(b, 85, 95, 220);
    CheckBoxYomikomiUnique = Check(b, 320, 65, "単一銘柄");
    CheckBoxFileKousin = Check(b, 320, 95, "ＦＩＬＥ更新");
    ButtonJikeiretsuKabukaYomikomi = Button(b, 10, 130, 90, "実行");
    ClickTo(ButtonJikeiretsuKabukaYomikomi, &TKabukaJikeiretuForm::ButtonJikeiretsuKabukaYomikomiClick);
    EndButton(b, 110, 130);
  }
}

// The history download.
void TKabukaJikeiretuForm::BuildDownloadBox() {
  GroupBoxJikeiretu = new QGroupBox(QString::fromUtf8("Ｙａｈｏｏ株価時系列取得"), canvas_);
  GroupBoxJikeiretu->resize(760, 170);
  {
    QGroupBox* b = GroupBoxJikeiretu;
    EditJikeiretuCodeStart = Edit(b, 10, 30, 90);
    EditJikeiretuConameStart = Edit(b, 105, 30, 220);
    EditJikeiretuCodeEnd = Edit(b, 10, 60, 90);
    EditJikeiretuConameEnd = Edit(b, 105, 60, 220);
    CheckBoxJikeiretuUnique = Check(b, 340, 30, "単一銘柄");
    DateTimePickerYahooJiteiretuStart = Picker(b, 340, 60);
    DateTimePickerYahooJiteiretuEnd = Picker(b, 480, 60);
    CheckBoxJyojyoTeishi = Check(b, 620, 30, "上場停止含む");
    CheckBoxSinkiJyojo = Check(b, 620, 60, "新規上場含む");
    ButtonYear83 = Button(b, 340, 95, 90, "20/01/01");
    ButtonThisYear = Button(b, 435, 95, 90, "本年01/01");
    ButtonPrevYear = Button(b, 530, 95, 70, "前年");
    ButtonJikeiretuDo = Button(b, 10, 130, 90, "実行");
    ClickTo(ButtonJikeiretuDo, &TKabukaJikeiretuForm::ButtonJikeiretuDoClick);
    EndButton(b, 110, 130);
    connect(ButtonYear83, &QPushButton::clicked, this,
            [this] { PickerSet(DateTimePickerYahooJiteiretuStart, EncodeDay(2019, 1, 1)); });
    connect(ButtonThisYear, &QPushButton::clicked, this,
            [this] { PickerSet(DateTimePickerYahooJiteiretuStart, YearFirstDay(platform::Today())); });
    connect(ButtonPrevYear, &QPushButton::clicked, this, [this] { YearStep(DateTimePickerYahooJiteiretuStart, -1); });
    connect(DateTimePickerYahooJiteiretuStart, &QDateEdit::dateChanged, this, [this] {
      const int32_t s = PickerDay(DateTimePickerYahooJiteiretuStart);
      if (s > PickerDay(DateTimePickerYahooJiteiretuEnd)) PickerSet(DateTimePickerYahooJiteiretuEnd, s);
      // The start is rounded forward and the end, in the handler below, back, so that rounding to
      // trading days does not widen the chosen range.
      WorkDate = TradingDayOnOrAfter(s);
      if (WorkDate != s) PickerSet(DateTimePickerYahooJiteiretuStart, WorkDate);
    });
    connect(DateTimePickerYahooJiteiretuEnd, &QDateEdit::dateChanged, this, [this] {
      const int32_t s = PickerDay(DateTimePickerYahooJiteiretuStart), e = PickerDay(DateTimePickerYahooJiteiretuEnd);
      if (s > e) PickerSet(DateTimePickerYahooJiteiretuEnd, s);
      const int32_t end = PickerDay(DateTimePickerYahooJiteiretuEnd);
      WorkDate = TradingDayOnOrBefore(end);
      if (WorkDate != end) PickerSet(DateTimePickerYahooJiteiretuEnd, WorkDate);
      CheckBoxJyojyoTeishi->hide();
      CheckBoxSinkiJyojo->hide();
    });
  }
}

// The margin-history download.
void TKabukaJikeiretuForm::BuildSinyouZanBox() {
  GroupBoxJikeiretuSinyoZan = new QGroupBox(QString::fromUtf8("Ｙａｈｏｏ時系列信用残取得"), canvas_);
  GroupBoxJikeiretuSinyoZan->resize(760, 170);
  {
    QGroupBox* b = GroupBoxJikeiretuSinyoZan;
    EditSinyouZanCodeStart = Edit(b, 10, 30, 90);
    EditSinyouZanConameStart = Edit(b, 105, 30, 220);
    EditSinyouZanCodeEnd = Edit(b, 10, 60, 90);
    EditSinyouZanConameEnd = Edit(b, 105, 60, 220);
    CheckBoxSinyouZanUnique = Check(b, 340, 30, "単一銘柄");
    DateTimePickerYahooSinyoZanStart = Picker(b, 340, 60);
    DateTimePickerYahooSinyoZanEnd = Picker(b, 480, 60);
    CheckBoxSinyoZanJyojyoTeishi = Check(b, 620, 30, "上場停止含む");
    CheckBoxSiyoZanTextOut = Check(b, 620, 60, "テキスト出力");
    CheckBoxSinyopZanDirectRead = Check(b, 620, 90, "直接読込");
    ButtonSinyouZanSyutoku = Button(b, 10, 130, 90, "実行");
    ClickTo(ButtonSinyouZanSyutoku, &TKabukaJikeiretuForm::ButtonSinyouZanSyutokuClick);
    EndButton(b, 110, 130);
  }
}

// The folder merge and purification.
void TKabukaJikeiretuForm::BuildTougouBox() {
  GroupBoxDLFileTougou = new QGroupBox(QString::fromUtf8("ＤＬファイル統合"), canvas_);
  GroupBoxDLFileTougou->resize(760, 170);
  {
    QGroupBox* b = GroupBoxDLFileTougou;
    ButtonMainDirSitei = Button(b, 10, 25, 120, "主ＤＩＲ指定");
    ButtonSubDirSitei = Button(b, 10, 57, 120, "従ＤＩＲ指定");
    ButtonHozonDirSitei = Button(b, 10, 89, 120, "保存ＤＩＲ指定");
    // These three take no typing; DirPick or JikeiretuTougouOpen fills them, and the SetSaveFolder
    // hook can replace the last one.
    EditMainDir = Edit(b, 135, 27, 610);
    EditSubDir = Edit(b, 135, 59, 610);
    EditHozonDir = Edit(b, 135, 91, 610);
    connect(ButtonMainDirSitei, &QPushButton::clicked, this, [this] { DirPick(EditMainDir, true); });
    connect(ButtonSubDirSitei, &QPushButton::clicked, this, [this] { DirPick(EditSubDir, false); });
    connect(ButtonHozonDirSitei, &QPushButton::clicked, this, [this] { DirPick(EditHozonDir, false); });
    ButtonKabukaTougoDo = Button(b, 10, 130, 90, "実行");
    ClickTo(ButtonKabukaTougoDo, &TKabukaJikeiretuForm::ButtonKabukaTougoDoClick);
    ButtonKabukaPurize = Button(b, 110, 130, 120, "データー純正化");
    ClickTo(ButtonKabukaPurize, &TKabukaJikeiretuForm::ButtonKabukaPurizeClick);
    EndButton(b, 240, 130);
  }
}

TKabukaJikeiretuForm::~TKabukaJikeiretuForm() {
  // Compares before clearing: deletion comes late through deleteLater, and by then Open may have
  // made a new window whose pointer must stay.
  if (KabukaJikeiretuForm == this) KabukaJikeiretuForm = nullptr;
}

// Called once, at the end of the constructor, when the boxes and their signal connections exist.
// Setting a picker here can therefore already run its dateChanged handler.
void TKabukaJikeiretuForm::FormCreate() {
  platform::PlaceWindowFrameAt(this, QPoint(0, 0), QSize(1032, 776));
  GroupBoxJikeiretuSinyoZan->hide();
  GroupBoxJikeiretuSinyoZan->setEnabled(false);
  // The price window's idle menu: "F1ESC:終了" shown, "ESC" hidden.
  if (KabuGetFormExists() && KabuGetWindow.SetRunning) KabuGetWindow.SetRunning(false);
  // The history's last date: today from 22:00, else yesterday, back to a trading day.
  const int32_t today = platform::Today();
  // 22 * 3600 is 79200 seconds since midnight. At 21:30 the clock gives 77400, so yesterday is
  // taken; at 22:00 exactly the test holds and today is taken.
  PickerSet(DateTimePickerYahooJiteiretuEnd, platform::TimeOfDaySeconds() >= 22 * 3600 ? today : today - 1);
  WorkDate = TradingDayOnOrBefore(PickerDay(DateTimePickerYahooJiteiretuEnd));
  PickerSet(DateTimePickerYahooJiteiretuEnd, WorkDate);
  CheckBoxJyojyoTeishi->hide();
  CheckBoxSinkiJyojo->hide();
}

// The box must be one of the five listed; the others are both hidden and disabled. A box for a new
// mode has to join the list, or it stays on the canvas beside the chosen one. JIkeiretsuHelpClick
// relies on this state to tell which mode is up.
void TKabukaJikeiretuForm::ShowOnly(QGroupBox* box, int left, int top) {
  for (QGroupBox* b :
       {GroupBoxGouseAshiMake, GroupBoxJikeiretuKabukaRead, GroupBoxJikeiretu, GroupBoxJikeiretuSinyoZan, GroupBoxDLFileTougou}) {
    b->setVisible(b == box);
    b->setEnabled(b == box);
  }
  box->move(left, top);
}

// Turns a mouse click on a code edit into its prompt, with the table saying which prompt belongs
// to which edit. It acts on the release of the button and returns true, so the edit itself does
// not get that event. Other events and other objects go on to the base class.
bool TKabukaJikeiretuForm::eventFilter(QObject* watched, QEvent* event) {
  struct EditKind {
    QLineEdit* edit;
    CodePromptKind kind;
  };
  const EditKind edits[] = {{EditAshiGouseiCodeStart, CodePromptKind::GouseiStart},
                            {EditAshiGouseiCodeEnd, CodePromptKind::GouseiEnd},
                            {EditYomikomiCodeStart, CodePromptKind::ReadStart},
                            {EditYomikomiCodeEnd, CodePromptKind::ReadEnd},
                            {EditJikeiretuCodeStart, CodePromptKind::HistoryStart},
                            {EditJikeiretuCodeEnd, CodePromptKind::HistoryEnd},
                            {EditSinyouZanCodeStart, CodePromptKind::SinyouStart},
                            {EditSinyouZanCodeEnd, CodePromptKind::SinyouEnd}};
  if (event->type() == QEvent::MouseButtonRelease)
    for (const EditKind& e : edits)
      if (watched == e.edit) {
        CodeEdit(e.kind);
        return true;
      }
  return QMainWindow::eventFilter(watched, event);
}

// Serves the eight prompts with one piece of code: the kind selects the five controls of its box,
// start and end kinds sharing them. The values are copied out of the edits, handed to the prompt,
// and written back.
void TKabukaJikeiretuForm::CodeEdit(CodePromptKind kind) {
  struct Box {
    QLineEdit *code1, *name1, *code2, *name2;
    QCheckBox* unique;
  };
  Box b;
  switch (kind) {
    case CodePromptKind::GouseiStart:
    case CodePromptKind::GouseiEnd:
      b = {EditAshiGouseiCodeStart, EditAshiGouseiConameStart, EditAshiGouseiCodeEnd, EditAshiGouseiConameEnd,
           CheckBoxAshiGouseiUnique};
      break;
    case CodePromptKind::ReadStart:
    case CodePromptKind::ReadEnd:
      b = {EditYomikomiCodeStart, EditYomikomiConameStart, EditYomikomiCodeEnd, EditYomikomiConameEnd,
           CheckBoxYomikomiUnique};
      break;
    case CodePromptKind::HistoryStart:
    case CodePromptKind::HistoryEnd:
      b = {EditJikeiretuCodeStart, EditJikeiretuConameStart, EditJikeiretuCodeEnd, EditJikeiretuConameEnd,
           CheckBoxJikeiretuUnique};
      break;
    // Takes the two remaining kinds, SinyouStart and SinyouEnd. A new kind without a case of its
    // own would land here and change the margin box.
    default:
      b = {EditSinyouZanCodeStart, EditSinyouZanConameStart, EditSinyouZanCodeEnd, EditSinyouZanConameEnd,
           CheckBoxSinyouZanUnique};
  }
  JikeiretuCodeField start = Field(b.code1, b.name1), end = Field(b.code2, b.name2);
  // The click first: in single-stock mode the end follows the start.
  if (b.unique->isChecked()) end = start;
  // Both fields are written back whatever the prompt did. So in single-stock mode the click itself
  // counts: with 1301 to 9997 in the edits, the end is already 1301 before the prompt is asked.
  JikeiretuCodePrompt(ask_, kind, b.unique->isChecked(), start, end);
  Put(b.code1, b.name1, start);
  Put(b.code2, b.name2, end);
}

// The one gate through which the handlers start their work. Clicks can arrive while a run goes on,
// and running_ makes a second start return at once, without calling the function. An exit asked
// for during the run is carried out here, after running_ is false again. Callers must therefore
// expect the window to be released when this returns: the object still exists until the event loop
// deletes it, but KabukaJikeiretuForm no longer equals this.
template <typename F>
void TKabukaJikeiretuForm::Run(F&& run) {
  if (running_) return;
  running_ = true;
  platform::RunCommand(std::forward<F>(run));
  running_ = false;
  if (exitPending_) Exit();
}

void TKabukaJikeiretuForm::ButtonGouseiAshiMakeClick() {
  SplitAdjustOff = 1;
  // Week is what remains when neither month nor year is checked. With year checked the item is 2,
  // which picks AshiType::Year and a caption saying that yearly bars are made from monthly ones;
  // the monthly run has to come before it.
  const int item = RadioGroupAshiSitei[1]->isChecked() ? 1 : RadioGroupAshiSitei[2]->isChecked() ? 2 : 0;
  static const AshiType kinds[] = {AshiType::Week, AshiType::Month, AshiType::Year};
  static const char* const captions[] = {"日足から週足の作成を\r\r", "日足から月足の作成を\r\r", "月足から年足の作成を\r\r"};
  static const char* const titles[] = {"週足株価作成", "月足株価作成", "年足株価作成"};
  CurAshi = kinds[item];
  platform::Canvas& c = canvas_->Canvas();
  c.SetFontSize(12);
  c.TextOut(width() / 2 - 100, 70, titles[item]);
  c.SetFontSize(10);
  int32_t start = 0, end = 0;
  TryStrToInt(Trim(S(EditAshiGouseiCodeStart->text())), start);
  TryStrToInt(Trim(S(EditAshiGouseiCodeEnd->text())), end);
  const std::string caption = std::string(captions[item]) + std::to_string(start) + ":" +
                              S(EditAshiGouseiConameStart->text()) + "-" + std::to_string(end) + ":" +
                              S(EditAshiGouseiConameEnd->text()) + "までの銘柄を実行します。";
  // The title takes the question on one line, while the message box below gets it with its line
  // breaks. A "no" returns with the new title in place.
  setWindowTitle(CaptionLine(caption));
  if (!platform::AskYesNo(caption)) return;
  // Stays false both when the synthesis fails and when it reports false, so the code after the run
  // treats an error like a stop.
  bool finished = false;
  Run([&]() -> platform::Status {
    AshiGouseiParams p;
    p.startDate = GouseiStartDate;
    p.clearFlag = CheckBox1->isChecked() ? 1 : 0;
    platform::Result<bool> r = AshiGouseiRun(start, end, p);
    if (!r) return r.status();
    finished = r.Value();
    return {};
  });
  // Run may already have called Exit for a pending end. The pointer test below prevents a second
  // Exit, which would open the price window once more.
  if (!finished) {
    // A stopped run leaves the window.
    if (KabukaJikeiretuForm == this) Exit();
    return;
  }
  platform::ShowMessage("終わったよ！");
  // The message box lets other events in, so the window is checked again. Without "単一銘柄" the
  // handler ends here and the window stays open for another run.
  if (KabukaJikeiretuForm != this || !CheckBoxAshiGouseiUnique->isChecked()) return;
  if (!platform::AskYesNo(std::to_string(start) + ":" + S(EditAshiGouseiConameStart->text()) + "\r" +
                          "（Yes）： チャート表示に戻ります。" + "\r" + "（No） ： 終了。"))
    return;
  // Release and not Exit, since Exit would bring back the price window in place of the chart. The
  // code passed on is a local copy and does not depend on the window.
  Release();
  JikeiretuChartReturn(start);
}

// The common way out to the price window. The pending mark and the run flags are cleared first,
// then the window is released, and the price window opens last, when this one is already hidden.
// An empty Open hook is skipped.
void TKabukaJikeiretuForm::Exit() {
  exitPending_ = false;
  RunFlag = 0;
  JikeiretuBusy = 0;
  KabukaTitleBack();
  Release();
  if (KabuGetWindow.Open) KabuGetWindow.Open();  // the price window again
}

// Clearing the flags asks a run to stop, but does not end it. The window must outlive the run,
// which still uses its canvas and ask_, so here the end is only noted for Run.
void TKabukaJikeiretuForm::ButtonJIkeiretuEndClick() {
  RunFlag = 0;
  JikeiretuBusy = 0;
  // A run going on sees the stop first; the window goes when it has ended.
  if (running_) {
    exitPending_ = true;
    return;
  }
  Exit();
}

// Reached by Esc and, through closeEvent, by the title bar's close button. It ends as the end
// button does: with no run going on, Exit clears the same two flags itself.
void TKabukaJikeiretuForm::EscKabukaGet2Click() {
  if (running_) {
    RunFlag = 0;
    JikeiretuBusy = 0;
    exitPending_ = true;
    return;
  }
  Exit();
}

// Two modes have a help page, the history download and the synthesis. In the other three the page
// name stays empty and F12 does nothing.
void TKabukaJikeiretuForm::JIkeiretsuHelpClick() {
  std::string page;
  if (GroupBoxJikeiretu->isVisible()) page = "jikeiretu.html";
  else if (GroupBoxGouseAshiMake->isVisible()) page = "gouseiashi.html";
  if (page.empty()) return;
  const std::string url = WebUrl(webhost::Help, page);
  if (url.empty()) {
    platform::ShowMessage("ヘルプページの接続先が WebHosts.txt に設定されていません。");
    return;
  }
  platform::OpenWebPage(url);
}

// The user picks a text file, and its folder becomes the import folder. The file name also
// supplies the start code, and the end code comes from the folder's files or, in single-stock
// mode, from the start.
void TKabukaJikeiretuForm::ButtonJIkeiretuFolderShiteiClick() {
  const auto picked = platform::Dialogs().OpenFileName("時系列株価フォルダー指定", DataFolder, "*.txt");
  if (!picked || picked->empty()) return;
  const std::string file = *picked;
  EditJikeiretuKabukaFolder->setText(Q(platform::FolderPrefixOf(file)));
  const std::string name = platform::PathLeaf(file);
  const size_t k = name.find("K.txt");
  // Takes the four characters before "K.txt": for "1301K.txt" k is 4 and the code is "1301"; for
  // "x1301K.txt" k is 5 and the result is the same. With fewer than four characters in front, the
  // start edit keeps its text, and the k >= 4 test keeps k - 4 from wrapping round.
  if (k != std::string::npos && k >= 4) EditYomikomiCodeStart->setText(Q(name.substr(k - 4, 4)));
  // The list must be loaded before the searches below. If that fails, the folder and the code are
  // already filled in, but the names and the end code are left as they were.
  if (!platform::ReportStatus(MeigaraListLoad())) return;
  int32_t start = 0;
  TryStrToInt(Trim(S(EditYomikomiCodeStart->text())), start);
  if (MeigaraIndexSearch(start) == MeigaraNotFound) {
    EditYomikomiConameStart->setText(QString::fromUtf8("新規銘柄"));
  } else {
    // A known code is written back as a plain number, dropping blanks around it. An unknown one
    // keeps its text and is named "新規銘柄".
    EditYomikomiCodeStart->setText(Q(std::to_string(start)));
    EditYomikomiConameStart->setText(Q(ListName(start)));
  }
  if (CheckBoxYomikomiUnique->isChecked()) {
    EditYomikomiCodeEnd->setText(EditYomikomiCodeStart->text());
    EditYomikomiConameEnd->setText(EditYomikomiConameStart->text());
    return;
  }
  const platform::Result<int32_t> found = JikeiretuLastFileCode(S(EditJikeiretuKabukaFolder->text()), start);
  if (!platform::ReportStatus(found.status())) return;  // a folder that cannot be listed is told, not shown as none
  const int32_t last = found.Value();
  EditYomikomiCodeEnd->setText(Q(std::to_string(last)));
  EditYomikomiConameEnd->setText(MeigaraIndexSearch(last) == MeigaraNotFound ? QString::fromUtf8("新規銘柄")
                                                                               : Q(ListName(last)));
}

void TKabukaJikeiretuForm::ButtonJikeiretsuKabukaYomikomiClick() {
  JikeiretuReadParams p;
  p.folder = S(EditJikeiretuKabukaFolder->text());
  // An empty folder stays empty: adding the slash there would turn it into "/", the root. A folder
  // that already ends with a slash is left alone.
  if (!p.folder.empty() && p.folder.back() != '/') p.folder += "/";
  // The start edit keeps a code as typed, market suffix and all ("1301.T").
  p.startCode = JikeiretuTypedCode(S(EditYomikomiCodeStart->text()));
  p.endCode = JikeiretuTypedCode(S(EditYomikomiCodeEnd->text()));
  p.clearFlag = CheckBoxFileKousin->isChecked() ? 1 : 0;
  // Preset to Cancelled, so that a failed run, or one that Run refused because another is going
  // on, does not count as done and the window stays open.
  JikeiretuRunResult r = JikeiretuRunResult::Cancelled;
  Run([&] {
    platform::Result<JikeiretuRunResult> done = JikeiretuKabukaRead(ask_, p);
    if (done) r = done.Value();
    return done;
  });
  // The pointer test covers an exit asked for during the run: Run has then released the window and
  // opened the price window already, and this must not happen twice.
  if (r == JikeiretuRunResult::Done && KabukaJikeiretuForm == this) {
    Release();
    if (KabuGetWindow.Open) KabuGetWindow.Open();  // the price window again
  }
}

void TKabukaJikeiretuForm::ButtonJikeiretuDoClick() {
  HistoryDownloadParams p;
  p.startCodeText = S(EditJikeiretuCodeStart->text());
  p.endCodeText = S(EditJikeiretuCodeEnd->text());
  p.firstDate = PickerDay(DateTimePickerYahooJiteiretuStart);
  p.lastDate = PickerDay(DateTimePickerYahooJiteiretuEnd);
  p.unique = CheckBoxJikeiretuUnique->isChecked();
  // Capturing p by reference is sound because Run returns after the work has ended. The codes go
  // over as text, as they stand in the edits; the core turns them into numbers.
  Run([&] { return JikeiretuKabukaDownload(ask_, p); });
}

void TKabukaJikeiretuForm::ButtonSinyouZanSyutokuClick() {
  SinyouZanParams p;
  p.startCodeText = S(EditSinyouZanCodeStart->text());
  p.endCodeText = S(EditSinyouZanCodeEnd->text());
  p.firstDate = PickerDay(DateTimePickerYahooSinyoZanStart);
  p.lastDate = PickerDay(DateTimePickerYahooSinyoZanEnd);
  p.includeSuspended = CheckBoxSinyoZanJyojyoTeishi->isChecked();
  p.textOut = CheckBoxSiyoZanTextOut->isChecked();
  p.directRead = CheckBoxSinyopZanDirectRead->isChecked();
  Run([&] { return JikeiretuSinyouZanDownload(ask_, p); });
}

void TKabukaJikeiretuForm::ButtonKabukaTougoDoClick() {
  // Filled by position: main, sub, save folder. The three are strings alike, so a changed order
  // would still compile and send files to the wrong folder.
  TougouParams p{S(EditMainDir->text()), S(EditSubDir->text()), S(EditHozonDir->text())};
  Run([&] { return KabukaTougou(ask_, p); });
}

void TKabukaJikeiretuForm::ButtonKabukaPurizeClick() {
  // Works on the main folder alone; the sub and save folders play no part in this run.
  const std::string mainDir = S(EditMainDir->text());
  Run([&] { return KabukaPurize(ask_, mainDir); });
}

// A folder is chosen by picking a text file inside it. The main folder also sets the title and the
// save folder: "/data/a/" gives "/data/a/株価合成銘柄/", which relies on the prefix ending with a slash.
// Picking the main folder thus replaces a save folder chosen earlier.
void TKabukaJikeiretuForm::DirPick(QLineEdit* edit, bool main) {
  const auto picked = platform::Dialogs().OpenFileName("フォルダー指定", DataFolder, "*.txt");
  if (!picked || picked->empty()) return;
  const std::string folder = platform::FolderPrefixOf(*picked);
  edit->setText(Q(folder));
  if (main) {
    setWindowTitle(CaptionLine(folder));
    EditHozonDir->setText(Q(folder + "株価合成銘柄/"));
  }
}

void TKabukaJikeiretuForm::closeEvent(QCloseEvent* e) {
  // Refusing the event keeps Qt from closing the window itself. With a run going on it must stay
  // until the run ends; otherwise Exit hides it and schedules its deletion.
  e->ignore();
  EscKabukaGet2Click();
}

// ---- entry points ----------------------------------------------------------------------------

namespace {

// Creates the window when absent, releases the price-acquisition window and
// installs the window into the runs.
TKabukaJikeiretuForm* Open() {
  if (!KabukaJikeiretuForm) KabukaJikeiretuForm = new TKabukaJikeiretuForm();
  TKabukaJikeiretuForm* f = KabukaJikeiretuForm;
  // Must be read before the price window is released below, as its frame is the measure for the
  // new one. Without a price window the size 1111 by 784 is used.
  const std::optional<platform::Rect> g = KabuGetFormFrame();
  const int w = g ? g->right - g->left : 1111, h = g ? g->bottom - g->top : 784;
  if (KabuGetWindow.Release && KabuGetFormExists()) KabuGetWindow.Release();
  // The hooks look up the global pointer when they are called and do not hold f. After a release
  // they give a null canvas or do nothing, and do not touch a deleted window. Release empties the
  // link, so it is filled again at this point on the next opening.
  JikeiretuWindow.Canvas = [] {
    return KabukaJikeiretuForm ? &KabukaJikeiretuForm->Canvas()->Canvas() : static_cast<platform::Canvas*>(nullptr);
  };
  JikeiretuWindow.SetCaption = [](const std::string& c) {
    if (KabukaJikeiretuForm) KabukaJikeiretuForm->setWindowTitle(CaptionLine(c));
  };
  JikeiretuWindow.SetSaveFolder = [](const std::string& d) {
    if (KabukaJikeiretuForm) KabukaJikeiretuForm->EditHozonDir->setText(Q(d));
  };
  JikeiretuWindow.SetSinyouStartDate = [](int32_t d) {
    if (KabukaJikeiretuForm) PickerSet(KabukaJikeiretuForm->DateTimePickerYahooSinyoZanStart, d);
  };
  f->show();
  f->raise();
  // The frame is sized from the price window this one replaces, and drawn on
  // this window's canvas: no larger than the canvas, so that its four sides
  // stand inside the window when the price window was the larger.
  const QSize room = f->Canvas()->size();
  JikeiretuFrameSet(std::min(w, room.width()), std::min(h, room.height()));
  return f;
}

void FrameDraw() { JikeiretuFrameClear(); }

}  // namespace

void JikeiretuGouseiOpen() {
  // Loaded before Open, so that a list that cannot be read leaves the price window standing.
  if (!platform::ReportStatus(MeigaraListLoad())) return;
  TKabukaJikeiretuForm* f = Open();
  f->ShowOnly(f->GroupBoxGouseAshiMake, 100, 200);
  f->Label12->move(kLabel12Left, f->Label12->y());
  f->Label11->setText(QString::fromUtf8("開始期日"));
  f->DateTimePickerAshiGouseiStart->show();
  FrameDraw();
  const int item = f->RadioGroupAshiSitei[1]->isChecked() ? 1 : f->RadioGroupAshiSitei[2]->isChecked() ? 2 : 0;
  static const char* const titles[] = {"週足株価作成", "月足株価作成", "年足株価作成"};
  platform::Canvas& c = f->Canvas()->Canvas();
  // The larger size is for the title alone; the old one is put back for what is drawn later. The
  // title comes after FrameDraw, which would wipe it. For a window width of 1032 it starts at x =
  // 416.
  const int size = c.FontSize();
  c.SetFontSize(12);
  c.TextOut(f->width() / 2 - 100, 70, titles[item]);
  c.SetFontSize(size);
}

void JikeiretuKabukaReadOpen() {
  TKabukaJikeiretuForm* f = Open();
  if (!platform::ReportStatus(MeigaraListLoad())) return;
  f->ShowOnly(f->GroupBoxJikeiretuKabukaRead, 100, 100);
  f->move(0, 0);
  FrameDraw();
  JobStartTime = static_cast<float>(TimeOfDayNow());
  JText(100, 70, "個別銘柄ＹＡＨＯＯ株価フィルの連続読込");
}

void JikeiretuKabukaDLOpen() {
  TKabukaJikeiretuForm* f = Open();
  if (!platform::ReportStatus(MeigaraListLoad())) return;
  FrameDraw();
  f->ShowOnly(f->GroupBoxJikeiretu, 100, 100);
  const int32_t today = platform::Today();
  // The end is set before the start, because the start's handler compares with the end and would
  // pull it along if the start were later.
  PickerSet(f->DateTimePickerYahooJiteiretuEnd, platform::TimeOfDaySeconds() >= 22 * 3600 ? today : today - 1);
  PickerSet(f->DateTimePickerYahooJiteiretuStart, EncodeDay(2019, 7, 3));
  // With an empty stock list there is no code to offer, and the edits stay blank.
  if (MeigaraCount >= 1) {
    const int32_t first = JikeiretuStartCode("6087");
    f->EditJikeiretuCodeStart->setText(Q(std::to_string(first)));
    f->EditJikeiretuConameStart->setText(Q(ListName(first)));
    int32_t last = JikeiretuEndCode("3000", first);
    // Keeps the range from running backwards: if the start comes back as 6087 and the end as 3000,
    // the end is raised to 6087 and the range holds one stock.
    if (last < first) last = first;
    f->EditJikeiretuCodeEnd->setText(Q(std::to_string(last)));
    f->EditJikeiretuConameEnd->setText(Q(ListName(last)));
  }
  FrameDraw();
}

void JikeiretuTougouOpen() {
  TKabukaJikeiretuForm* f = Open();
  f->ShowOnly(f->GroupBoxDLFileTougou, 130, 300);
  // Both folders begin at the data folder and the save folder below it, named as DirPick names it.
  // The stock list is not loaded here, since this box shows folders and no codes or names.
  f->EditMainDir->setText(Q(DataFolder));
  f->EditSubDir->setText(Q(DataFolder));
  f->EditHozonDir->setText(Q(DataFolder + "株価合成銘柄/"));
  f->move(0, 0);
  JobStartTime = static_cast<float>(TimeOfDayNow());
  FrameDraw();
  const auto& fr = JikeiretuFrame;
  JText(270, 50, "ＹＡＨＯＯ株価フィルの統合");
  // Uses the time stored just above and the frame origin that Open set through JikeiretuFrameSet.
  // These texts must follow FrameDraw, which clears the frame.
  JText(fr.X0 + 600, fr.Y0 + 30, "開始時刻：" + TimeText(JobStartTime));
  JText(100, 150, "２つの時期の整形済みＹＡＨＯＯ読み込み株価ファイルを統合します。");
  JText(100, 170, "主ＤＩＲに無い従ＤＩＲの銘柄・株価を主ＤＩＲに追記します。");
  JText(100, 190, "統合実施済み株価ファイルは夫々の統合済みフォルダーに移動保管されます。");
}

void JikeiretuSinyouZanDLOpen() {
  TKabukaJikeiretuForm* f = Open();
  if (!platform::ReportStatus(MeigaraListLoad())) return;
  FrameDraw();
  f->ShowOnly(f->GroupBoxJikeiretuSinyoZan, 100, 100);
  PickerSet(f->DateTimePickerYahooSinyoZanStart, EncodeDay(1999, 3, 1));
  // The margin pickers have no dateChanged handlers, unlike those of the history box, so today
  // stands as it is even when it is not a trading day.
  PickerSet(f->DateTimePickerYahooSinyoZanEnd, platform::Today());
  f->EditSinyouZanCodeStart->setText("1001");
  // The codes 1001 and 9997 are offered whether or not the list holds them; if one is absent, its
  // name edit stays blank.
  f->EditSinyouZanConameStart->setText(Q(ListName(1001)));
  f->EditSinyouZanCodeEnd->setText("9997");
  f->EditSinyouZanConameEnd->setText(Q(ListName(9997)));
  FrameDraw();
}
