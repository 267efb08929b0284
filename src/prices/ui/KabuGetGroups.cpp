/*
 * Builds the control groups with fixed positions and object names, and connects their buttons to
 * the price commands. Each constructor leaves its group hidden; the Open methods show two of them
 * and fill in suggested values, while Preset only fills the margin fields. Loading and downloading
 * go through platform::RunCommand, and the stock names shown come from the global MeigaraList. The
 * groups also write shared state: CurAshi, RunFlag and KabukaStopFlag.
 */
#include "prices/ui/KabuGetGroups.h"
#include "platform/ui/DialogAsker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <exception>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "prices/KabuBunkatsu.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaGtCommands.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// Source literals are UTF-8, and fromStdString below decodes UTF-8 as well, so both overloads
// treat text alike.
QString Q(const char* s) { return QString::fromUtf8(s); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The helpers from here on return plain pointers because the Qt parent owns each widget and
// deletes it. Coordinates are relative to that parent.
QLabel* Label(QWidget* parent, const char* text, int x, int y) {
  auto* l = new QLabel(Q(text), parent);
  l->move(x, y);
  return l;
}
QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(x, y, w, 20);
  return e;
}
QPushButton* Button(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* b = new QPushButton(Q(text), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, 24);
  return b;
}
QDateEdit* Picker(QWidget* parent, const char* name, int x, int y) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setDisplayFormat("yyyy/MM/dd");
  d->setCalendarPopup(true);
  d->setGeometry(x, y, 110, 22);
  return d;
}

}  // namespace

// Start and Finish must be set before this call, because the click handlers copy the two pointers
// as they are now; pickers assigned later would not be seen. The object names are the same for
// every PeriodButtons, so a lookup by name has to start from the group that holds the buttons.
void PeriodButtons::Build(QWidget* parent, int x, int y) {
  Today = Button(parent, "ButtonToday", "本日", x, y, 45);
  StartYearMinus = Button(parent, "ButtonStartYearMinus", "前年", x + 50, y, 45);
  StartYearPlus = Button(parent, "ButtonStartYearPlus", "次年", x + 100, y, 45);
  DouNenGetu = Button(parent, "ButtonDouNenGetu", "同年月", x + 160, y, 55);
  EndYearMinus = Button(parent, "ButtonEndYearMinus", "前年", x + 220, y, 45);
  EndYearPlus = Button(parent, "ButtonEndYearPlus", "次年", x + 270, y, 45);
  // The button is also the connection's context object, so the handler goes away together with the
  // button.
  auto on = [&](QPushButton* b, auto fn) { QObject::connect(b, &QPushButton::clicked, b, fn); };
  QDateEdit* s = Start;
  QDateEdit* f = Finish;
  on(Today, [f] { PickerSet(f, PeriodThisMonth(platform::Today())); });
  // Copies the whole finish date to the start, day included, which makes the period a single day.
  on(DouNenGetu, [s, f] { PickerSet(s, PickerDay(f)); });
  on(StartYearMinus, [s] { PickerSet(s, PeriodYearBack(PickerDay(s))); });
  on(StartYearPlus, [s] { PickerSet(s, PeriodYearOn(PickerDay(s))); });
  on(EndYearMinus, [f] { PickerSet(f, PeriodYearBack(PickerDay(f))); });
  on(EndYearPlus, [f] { PickerSet(f, PeriodYearOn(PickerDay(f))); });
}

// ---- corporate actions ----------------------------------------------------------

KabuBunkatsuGroup::KabuBunkatsuGroup(QWidget* parent) : QGroupBox(Q("株式分割読込"), parent) {
  setObjectName("GroupBoxOrbelinBunkatu");
  resize(700, 270);
  Label(this, "対象年", 10, 25);
  EditOrbelinBunkatuYear = Edit(this, "EditOrbelinBunkatuYear", 60, 22, 60);
  ButtonThisYear = Button(this, "ButtonThisYear", "今年", 125, 20, 45);
  ButtonFormerYear = Button(this, "ButtonFormerYear", "前年", 175, 20, 45);
  ButtonNextYear = Button(this, "ButtonNextYear", "後年", 225, 20, 45);
  connect(ButtonThisYear, &QPushButton::clicked, this,
          [this] { EditOrbelinBunkatuYear->setText(QString::number(YearOf(platform::Today()))); });
  // Shared by the previous and next year buttons. Text that does not read as a number from 0 to
  // 65535 is left as typed. The lambda holds only this, so the connections can keep their own
  // copies after the constructor has returned.
  auto step = [this](int d) {
    const platform::Result<int64_t> typed = ReadNumber(EditOrbelinBunkatuYear->text().toStdString(), "", 0, 65535);
    if (!typed) return;
    const int32_t y = static_cast<int32_t>(typed.Value());
    // The cast keeps the result inside the range ReadNumber accepts by wrapping: 0 stepped back
    // gives 65535, and 65535 stepped on gives 0.
    EditOrbelinBunkatuYear->setText(QString::number(static_cast<uint16_t>(y + d)));
  };
  connect(ButtonFormerYear, &QPushButton::clicked, this, [step] { step(-1); });
  connect(ButtonNextYear, &QPushButton::clicked, this, [step] { step(1); });

  auto* kubunBox = new QGroupBox(Q("区分"), this);
  kubunBox->setObjectName("RadioGroupKabuBunkatsuKubun");
  kubunBox->setGeometry(10, 50, 260, 120);
  kubun_ = new QButtonGroup(this);
  // KubunItems has room for 5 buttons, so KabuBunkatsuKubunCount must not exceed that, and the
  // default chosen below needs at least 4.
  for (int i = 0; i < KabuBunkatsuKubunCount; ++i) {
    KubunItems[i] = new QRadioButton(Q(KabuBunkatsuKubun(i).Item), kubunBox);
    KubunItems[i]->setGeometry(8, 18 + i * 20, 245, 18);
    // The button id is the item's index, which lets Kubun() pass checkedId() straight to
    // KabuBunkatsuKubun().
    kubun_->addButton(KubunItems[i], i);
  }
  // Checking a button from code does not emit idClicked, so the download button's visibility is
  // not updated here; Open calls the click method itself for that.
  KubunItems[3]->setChecked(true);
  connect(kubun_, &QButtonGroup::idClicked, this, [this](int) { RadioGroupKabuBunkatsuKubunClick(); });

  ButtonOrbelinBunkatuDo = Button(this, "ButtonOrbelinBunkatuDo", "読込 実行", 280, 60, 90);
  ButtonSightshow = Button(this, "ButtonSightshow", "サイト表示", 280, 90, 90);
  ButtonOrbelinBunkatuEnd = Button(this, "ButtonOrbelinBunkatuEnd", "終了", 280, 120, 90);
  connect(ButtonOrbelinBunkatuDo, &QPushButton::clicked, this, [this] { ButtonOrbelinBunkatuDoClick(); });
  connect(ButtonSightshow, &QPushButton::clicked, this, [this] { ButtonSightShowClick(); });
  connect(ButtonOrbelinBunkatuEnd, &QPushButton::clicked, this, [this] {
    RunFlag = 0;
    hide();
  });

  Label(this, "開始銘柄", 10, 185);
  EditCodeStart = Edit(this, "EditCodeStart", 70, 182, 50);
  EditCoNameStart = Edit(this, "EditCoNameStart", 125, 182, 150);
  Label(this, "～  終了銘柄", 285, 185);
  EditCodeEnd = Edit(this, "EditCodeEnd", 360, 182, 50);
  EditCoNameEnd = Edit(this, "EditCoNameEnd", 415, 182, 150);
  CheckBoxKabuBunkatuUnique = new QCheckBox(Q("単一銘柄"), this);
  CheckBoxKabuBunkatuUnique->setObjectName("CheckBoxKabuBunkatuUnique");
  CheckBoxKabuBunkatuUnique->setGeometry(575, 182, 100, 20);
  CheckBoxKabuBunkatuUnique->setChecked(true);
  // QLineEdit has no signal for a mouse click, so both code fields are watched through
  // eventFilter.
  EditCodeStart->installEventFilter(this);
  EditCodeEnd->installEventFilter(this);

  Label(this, "期間", 10, 215);
  Period.Start = Picker(this, "DateTimePickerStart", 45, 212);
  Label(this, "～", 160, 215);
  // Both pickers have to exist before Period.Build on the next line.
  Period.Finish = Picker(this, "DateTimePickerFinish", 180, 212);
  Period.Build(this, 300, 211);
  ButtonYahoZoshiGet = Button(this, "ButtonYahoZoshiGet", "ＹＡＨＯＯファイナンス増資データー検索取得", 10, 240, 330);
  // A child that is not hidden explicitly would appear together with its parent window.
  hide();
}

// checkedId() is -1 when no button is checked; that case falls back to item 0, so the result can
// serve as an index.
int32_t KabuBunkatsuGroup::Kubun() const { return kubun_->checkedId() < 0 ? 0 : kubun_->checkedId(); }

void KabuBunkatsuGroup::Open(int left, int top) {
  move(left, top);
  show();
  raise();
  EditOrbelinBunkatuYear->setText(QString::number(YearOf(platform::Today())));
  // The steps inside depend on each other: the bar type is set before the load, and the finish
  // date is read from the loaded bars. If the load fails, the finish date, the button's visibility
  // and the stock list stay as they were. CurAshi is global and is not put back here, so the day
  // setting outlives this call.
  platform::RunCommand([this]() -> platform::Status {
    CurAshi = AshiType::Day;
    if (platform::Status st = KabukaLoad(CurMeigaraCode, CurMeigaraSlot, 1000, 1000); !st) return st;
    PickerSet(Period.Finish, BarArray[1000].Date);
    RadioGroupKabuBunkatsuKubunClick();
    return MeigaraListLoad();
  });
  // Needs the stock list loaded just above. A code that is not in the list gets an empty name, so
  // MeigaraNotFound is never used as an index.
  auto name = [](int32_t code) {
    const int32_t i = MeigaraIndexSearch(code);
    return i == MeigaraNotFound ? std::string() : MeigaraList[i].Name.Get();
  };
  EditCodeStart->setText("1301");
  EditCoNameStart->setText(Q(name(1301)));
  EditCodeEnd->setText("9997");
  EditCoNameEnd->setText(Q(name(9997)));
}

// Items without a download hide the run button, so it can only be clicked for an item that has
// one.
void KabuBunkatsuGroup::RadioGroupKabuBunkatsuKubunClick() {
  ButtonOrbelinBunkatuDo->setVisible(KabuBunkatsuKubun(Kubun()).Download);
}

// The year is passed on as typed, without a check here; the controls are read before the command
// starts, so later edits do not affect the run.
void KabuBunkatsuGroup::ButtonOrbelinBunkatuDoClick() {
  const std::string year = EditOrbelinBunkatuYear->text().toStdString();
  const int32_t item = Kubun();
  platform::RunCommand([&] {
    platform::DialogAsker ask;
    return KabuBunkatsuDownload(ask, item, year);
  });
}

void KabuBunkatsuGroup::ButtonSightShowClick() {
  platform::DialogAsker ask;
  KabuBunkatsuSiteShow(ask, Kubun(), EditOrbelinBunkatuYear->text().toStdString());
}

// Prompts for the start code with the current text as the default. The answer goes into the field
// first, so one that is no number stays visible, while the name and the end fields keep their old
// values. A number is replaced by the code and name that KabuBunkatsuRangeStock returns, which are
// what the field finally shows.
void KabuBunkatsuGroup::EditCodeStartMouseUp() {
  const std::string typed = EditCodeStart->text().toStdString();
  const std::string answer = platform::Dialogs().InputBox("開始銘柄：", typed, typed);
  EditCodeStart->setText(Q(answer));
  // These limits make the narrowing cast below lossless.
  const platform::Result<int64_t> read = ReadNumber(answer, "", INT32_MIN, INT32_MAX);
  if (!read) return;
  const int32_t code = static_cast<int32_t>(read.Value());
  const KabuCodeName s = KabuBunkatsuRangeStock(code, true);
  EditCodeStart->setText(Q(std::to_string(s.Code)));
  EditCoNameStart->setText(Q(s.Name));
  // In single-stock mode the end of the range follows the start, so both fields name the same
  // stock.
  if (CheckBoxKabuBunkatuUnique->isChecked()) {
    EditCodeEnd->setText(EditCodeStart->text());
    EditCoNameEnd->setText(EditCoNameStart->text());
  }
}

// In single-stock mode a click does not prompt but copies the start stock again. Otherwise it
// works like the start field, with false passed to KabuBunkatsuRangeStock to mark the end of the
// range.
void KabuBunkatsuGroup::EditCodeEndMouseUp() {
  if (CheckBoxKabuBunkatuUnique->isChecked()) {
    EditCodeEnd->setText(EditCodeStart->text());
    EditCoNameEnd->setText(EditCoNameStart->text());
    return;
  }
  const std::string typed = EditCodeEnd->text().toStdString();
  const std::string answer = platform::Dialogs().InputBox("終了銘柄：", typed, typed);
  EditCodeEnd->setText(Q(answer));
  const platform::Result<int64_t> read = ReadNumber(answer, "", INT32_MIN, INT32_MAX);
  if (!read) return;
  const int32_t code = static_cast<int32_t>(read.Value());
  const KabuCodeName s = KabuBunkatsuRangeStock(code, false);
  EditCodeEnd->setText(Q(std::to_string(s.Code)));
  EditCoNameEnd->setText(Q(s.Name));
}

// Reacts to the release of any mouse button. The input box opens before the field itself handles
// the release, and the event is then handed to the base class instead of being swallowed.
bool KabuBunkatsuGroup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == EditCodeStart)
      EditCodeStartMouseUp();
    else if (watched == EditCodeEnd)
      EditCodeEndMouseUp();
  }
  return QGroupBox::eventFilter(watched, event);
}

// ---- specific day ----------------------------------------------------------------

MeigarOudanPanel::MeigarOudanPanel(QWidget* parent) : QGroupBox(Q("株価特定日取得"), parent) {
  setObjectName("GroupBoxMeigarOudan");
  resize(560, 170);
  // The two radio buttons share this box as parent, which is what makes Qt keep them mutually
  // exclusive without a button group.
  auto* source = new QGroupBox(this);
  source->setObjectName("RadioGroupMujinzoMinkabu");
  source->setGeometry(10, 20, 200, 55);
  ItemMujinzo = new QRadioButton(Q("無尽蔵株価変換"), source);
  ItemMujinzo->setGeometry(8, 8, 185, 18);
  ItemMinkabu = new QRadioButton(Q("みんかぶ"), source);
  ItemMinkabu->setGeometry(8, 28, 185, 18);
  ItemMujinzo->setChecked(true);
  const QString hint = Q("過去株価をチェックをしてください。");
  Label(this, "株価期日", 220, 25);
  Period.Start = Picker(this, "DateTimePickerMujinzoKabukaStart", 280, 22);
  Label(this, "終了期日", 220, 55);
  Period.Finish = Picker(this, "DateTimePickerMujinZoKabukaEnd", 280, 52);
  Period.Start->setToolTip(hint);
  Period.Finish->setToolTip(hint);
  Period.Build(this, 10, 90);
  ButtonYahoKabukaOudanSyutoku = Button(this, "ButtonYahoKabukaOudanSyutoku", "実行", 400, 22, 70);
  ButtonYahooKabukaSyutokuEnd = Button(this, "ButtonYahooKabukaSyutokuEnd", "終了", 400, 52, 70);
  EditYahooSaisinDate = Edit(this, "EditYahooSaisinDate", 10, 130, 120);
  EditYahooSaisinDate->setToolTip(Q("取得可能な直近株価期日が表示されます。 期日変更は出来ません。"));
  EditYahooSaisinDate->setReadOnly(true);
  // Stays hidden even when the panel opens; Open still writes the latest available date into it.
  EditYahooSaisinDate->hide();
  hide();
}

// Shows the panel, reloads the stock list and presets the start date; the finish picker keeps its
// value.
void MeigarOudanPanel::Open() {
  move(100, 65);
  show();
  setEnabled(true);
  raise();
  platform::RunCommand([] { return MeigaraListLoad(); });
  int32_t latest = 0, start = 0;
  // Dividing by 3600 turns seconds into the hour of the day: 54000 gives 15. The suggestion
  // therefore depends on the time as well as the date.
  SpecificDaySuggest(platform::Today(), platform::TimeOfDaySeconds() / 3600, latest, start);
  int y, m, d;
  DecodeDay(latest, y, m, d);
  EditYahooSaisinDate->setText(QString::asprintf("%04d/%02d/%02d", y, m, d));
  PickerSet(Period.Start, start);
  // Clears the shared stop flag, so a stop left from an earlier run does not carry over to the
  // next one.
  KabukaStopFlag = 0;
}

// ---- margin fields ---------------------------------------------------------------

SinyouZanFields::SinyouZanFields(QWidget* parent) : QGroupBox(parent) {
  setObjectName("GroupBoxSinyouZan");
  EditDate = Edit(this, "EditSinyouZanDate", 10, 10, 100);
  // why the date offered is the Friday before last until Tuesday night
  Label(this, "火曜日に前週金曜日信用残が発表されます。", 120, 12)->setObjectName("LabelSinyouZanHappyo");
  EditCodeStart = Edit(this, "EditSinyouZanCodeStart", 10, 35, 50);
  EditNameStart = Edit(this, "EditSinyouZanNameStart", 65, 35, 150);
  EditCodeEnd = Edit(this, "EditSinyouZanCodeEnd", 10, 60, 50);
  EditNameEnd = Edit(this, "EditSinyouZanNameEnd", 65, 60, 150);
  hide();
}

// Unlike the Open methods, this does not load MeigaraList, so the list must already be in memory.
// The date is set even when the list is empty.
void SinyouZanFields::Preset() {
  EditDate->setText(Q(DateToYmdPad(SinyouZanPublishDate(platform::Today()))));
  // The list is counted from 1, so its first and last stocks are at 1 and MeigaraCount. With no
  // stocks the code and name fields are left alone.
  if (MeigaraCount < 1) return;
  EditCodeStart->setText(QString::number(MeigaraList[1].Code));
  EditNameStart->setText(Q(MeigaraList[1].Name.Get()));
  EditCodeEnd->setText(QString::number(MeigaraList[MeigaraCount].Code));
  EditNameEnd->setText(Q(MeigaraList[MeigaraCount].Name.Get()));
}
