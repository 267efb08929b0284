/*
 * Builds and runs the screening face laid over the entry form: one panel with two layouts, for
 * eligible stocks (Tekikaku) and for pair combinations (Kumiawase). The set-up functions make or
 * find the form and the panel, choose the layout and place the result window beside it. Buttons,
 * menu items and function keys meet in Click, which starts the runs. A run copies the controls
 * into a parameter struct and shows its rows from a callback between batches. RunFlag and
 * SayaToriState are shared with the result window: a cleared RunFlag stops a run, and
 * SayaToriState.Running bars a second one.
 */
#include "pairs/ui/SayaSentakuFace.h"

#include <algorithm>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <cmath>
#include <cstdint>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "pairs/SayaKumiawase.h"
#include "pairs/SayaTekikaku.h"
#include "pairs/SayaTori.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "pairs/ui/SayaToriForm.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using saya::SayaToriState;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& q) { return q.toStdString(); }

QDate ToQDate(int32_t d) {
  // No date (0 or less) shows as 1 January 2000. The layouts take a date no later than that as
  // unset and put LatestDataDate in its place.
  if (d <= 0) return QDate(2000, 1, 1);
  int y = 0, m = 0, day = 0;
  DecodeDay(d, y, m, day);
  return QDate(y, m, day);
}
int32_t FromQDate(const QDate& q) { return EncodeDay(q.year(), q.month(), q.day()); }

// The condition boxes hold what their prompts took (Prompt below); empty: 0.
int32_t ToInt(const std::string& text, int32_t def = 0) {
  // Unreadable text gives def without a message, as Prompt has already told the user of a bad
  // answer. The range passed in keeps the cast from overflowing.
  const platform::Result<int64_t> v = ReadNumber(text, "", INT32_MIN, INT32_MAX);
  return v ? static_cast<int32_t>(v.Value()) : def;
}
double ToFloat(const std::string& text, double def = 0) {
  const platform::Result<double> v = ReadDecimal(text, "", INT32_MIN, INT32_MAX);
  return v ? v.Value() : def;
}

// What Prompt needs for one edit box. The caption heads the input dialog and also the warning
// about a bad answer; lo and hi are the range passed to the number reader.
struct PromptText {
  const char* caption;
  const char* prompt;
  bool decimal;  // a figure with places, else a whole number
  int64_t lo, hi;
};
// Keyed by the edit box's object name. The boxes take no typing, so a box can be changed by the
// user only if it has an entry here: Click looks the name up to decide whether to open a prompt.
const std::map<std::string, PromptText>& Prompts() {
  static const std::map<std::string, PromptText> table = {
      {"EditMinVol", {"最小出来高", "１日当たり最小出来高を記入（万株単位）", true, 0, 99999999}},
      {"EditKabukaHendouRitu", {"山谷変動率", "山谷の転換算出％", false, 0, 99999}},
      {"EditJikaSougaku", {"時価総額", "時価総額", false, 0, 99999999}},
      {"EditYamaTaniNbr", {"山谷数", "山谷数", false, 0, 99999}},
      {"EditMinRatio", {"高安値比", "高安値比下限", true, 0, 99999}},
      {"EditMaxRatio", {"高安値比", "高安値比上限", true, 0, 99999}},
      {"EditSoukanTop", {"相関係数上限", "相関係数上限", false, -100, 100}},
      {"EditSoukanLower", {"相関係数下限", "相関係数下限", false, -100, 100}},
      {"EditRironKabukaHi", {"理論株価比", "２銘柄の理論株価比○.○○", true, 0, 99999}},
      {"EditSayaSaHi", {"最大鞘差比", "２銘柄の最大鞘差比○○.○％", false, 0, 99999}},
  };
  return table;
}

}  // namespace

QGroupBox* TSayaSentakuPanel::MakeGroup(const char* name, const char* title) {
  // A direct child of the panel, since SayaSentakuPanelLayout works out the window size from
  // direct children alone.
  auto* g = new QGroupBox(QString::fromUtf8(title), this);
  g->setObjectName(name);
  return g;
}

QCheckBox* TSayaSentakuPanel::MakeCheck(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* c = new QCheckBox(QString::fromUtf8(text), parent);
  c->setObjectName(name);
  // The width given is a minimum: a caption that comes out wider in the font in use widens the box
  // instead of being cut.
  c->setGeometry(x, y, std::max(w, c->sizeHint().width()), 18);
  return c;
}

QLineEdit* TSayaSentakuPanel::MakeEdit(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* e = new QLineEdit(QString::fromUtf8(text), parent);
  e->setObjectName(name);
  e->setGeometry(x, y, w, 18);
  e->setReadOnly(true);
  // The filter turns a mouse release on the box into Click with the box's name, which opens its
  // prompt. With the box read-only, this is how the user changes the text.
  e->installEventFilter(this);
  Edits[name] = e;
  return e;
}

QWidget* TSayaSentakuPanel::MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(name);
  l->setGeometry(x, y, w, 18);
  Labels[name] = l;
  return l;
}

void TSayaSentakuPanel::MakeRadios(QGroupBox* g, QButtonGroup*& bg, const std::vector<const char*>& items, int colWidth,
                                   int perCol) {
  bg = new QButtonGroup(g);
  for (size_t k = 0; k < items.size(); ++k) {
    auto* r = new QRadioButton(QString::fromUtf8(items[k]), g);
    r->setObjectName(Q(S(g->objectName()) + "_" + std::to_string(k)));
    // With a single column a long caption may widen its button. With several it keeps to the
    // column, or it would lie over the next one.
    const int w = items.size() <= size_t(perCol) ? std::max(colWidth - 4, r->sizeHint().width()) : colWidth - 4;
    // Fills a column downwards, then starts the next: with 8 to a column 100 wide, item 9 goes to
    // x = 6 + 100 = 106 and y = 16 + 15 = 31.
    r->setGeometry(6 + int(k / size_t(perCol)) * colWidth, 16 + int(k % size_t(perCol)) * 15, w, 15);
    // The id is the index from 0. Handlers and runs add 1 where SayaTeisu or a limit function
    // counts from 1.
    bg->addButton(r, int(k));
  }
}

// The menu bar of the two screenings.
void TSayaSentakuPanel::BuildMenu() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  MainMenu1->setGeometry(0, 0, 400, 22);
  for (const char* caption : {"F2戻る", "F3戻る", "F2鞘適格銘柄", "F3鞘組合", "F4鞘基本銘柄", "Exit 終了"}) {
    // Each caption is also the object name, the key in Menu and the name Click compares with, so a
    // changed caption must be changed in Click, KeyDown and the two layouts as well.
    QAction* a = MainMenu1->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(caption));
    const std::string c = caption;
    connect(a, &QAction::triggered, this, [this, c] { Click(c); });
    Menu[caption] = a;
  }
}

// The universe: markets and the stock-list classes.
void TSayaSentakuPanel::BuildUniverse() {
  // universe
  GroupBoxMarket = MakeGroup("GroupBoxMarket", "上場市場");
  GroupBoxMarket->resize(150, 90);
  CheckBoxTyo1bu = MakeCheck(GroupBoxMarket, "CheckBoxTyo1bu", "東京１部", 8, 16, 130);
  CheckBoxNikkei225 = MakeCheck(GroupBoxMarket, "CheckBoxNikkei225", "日経２２５", 8, 34, 130);
  CheckBoxTOPIX100 = MakeCheck(GroupBoxMarket, "CheckBoxTOPIX100", "TOPIX１００", 8, 52, 130);
  CheckBoxMeigaraList = MakeCheck(GroupBoxMarket, "CheckBoxMeigaraList", "銘柄リスト", 8, 70, 130);
  // The numbers are the bits of SayaTeisu.TekikakuUniverse; TekikakuRun puts the same bits
  // together from the boxes.
  const std::pair<QCheckBox*, int> universe[] = {
      {CheckBoxTyo1bu, 1}, {CheckBoxNikkei225, 2}, {CheckBoxTOPIX100, 4}, {CheckBoxMeigaraList, 8}};
  // The signal is clicked and not toggled: setChecked does not emit it, so UniverseClick can
  // correct the other boxes without being called again.
  for (auto [box, bit] : universe)
    connect(box, &QCheckBox::clicked, this, [this, bit = bit] { UniverseClick(bit); });
  RadioGroupMeigarList2 = MakeGroup("RadioGroupMeigarList2", "銘柄区分");
  RadioGroupMeigarList2->resize(100, 140);
  MakeRadios(RadioGroupMeigarList2, MeigaraList2,
         {"所有銘柄", "発注銘柄", "買*:売候補", "注目銘柄", "表示銘柄", "元所有銘柄", "過去所有", "刮目銘柄"}, 100, 8);
  MeigaraList2->button(0)->setChecked(true);
}

// The search date and its two buttons.
void TSayaSentakuPanel::BuildSearchDate() {
  // search date
  GroupBoxKensakuDate = MakeGroup("GroupBoxKensakuDate", "検索期日");
  GroupBoxKensakuDate->resize(150, 66);
  DateTimePickerSayasakusei = new QDateEdit(GroupBoxKensakuDate);
  DateTimePickerSayasakusei->setObjectName("DateTimePickerSayasakusei");
  DateTimePickerSayasakusei->setDisplayFormat("yy/MM/dd");
  DateTimePickerSayasakusei->setGeometry(8, 16, 134, 20);
  // the keys belong to the entry form it lies on: a date is picked from the calendar
  DateTimePickerSayasakusei->setCalendarPopup(true);
  ButtonSaisinKijitu = new QPushButton(QString::fromUtf8("最新期日"), GroupBoxKensakuDate);
  ButtonSaisinKijitu->setObjectName("ButtonSaisinKijitu");
  ButtonSaisinKijitu->setGeometry(8, 40, 64, 20);
  ButtonCapodano = new QPushButton(QString::fromUtf8("年初"), GroupBoxKensakuDate);
  ButtonCapodano->setObjectName("ButtonCapodano");
  ButtonCapodano->setGeometry(78, 40, 64, 20);
  connect(ButtonSaisinKijitu, &QPushButton::clicked, this, [this] { Click("ButtonSaisinKijitu"); });
  connect(ButtonCapodano, &QPushButton::clicked, this, [this] { Click("ButtonCapodano"); });
}

// The output mode, the combination method and the unit class.
void TSayaSentakuPanel::BuildMethods() {
  // output mode
  RadioGroupMeigaraOutPut = MakeGroup("RadioGroupMeigaraOutPut", "銘柄出力");
  RadioGroupMeigaraOutPut->resize(150, 50);
  MakeRadios(RadioGroupMeigaraOutPut, MeigaraOutPut, {"　新規作成", "　既存に追加"}, 140, 2);
  MeigaraOutPut->button(0)->setChecked(true);
  // combination method
  RadioGroupSayaKumiawaseHou = MakeGroup("RadioGroupSayaKumiawaseHou", "鞘組合せ法");
  RadioGroupSayaKumiawaseHou->resize(150, 95);
  MakeRadios(RadioGroupSayaKumiawaseHou, KumiawaseHou,
         {saya::KumiawaseMethodCaptions[0], saya::KumiawaseMethodCaptions[1], saya::KumiawaseMethodCaptions[2],
          saya::KumiawaseMethodCaptions[3], saya::KumiawaseMethodCaptions[4]},
         140, 5);
  // The button ids run from 0 to 4, the stored method from 1 to 5. KumiawaseLayout turns it back
  // when it checks the button.
  connect(KumiawaseHou, &QButtonGroup::idClicked, this, [](int id) { SayaTeisu.KumiawaseHou = uint8_t(id + 1); });
  // unit class (captions set by the layouts)
  RadioGroupBaibaiUnit = MakeGroup("RadioGroupBaibaiUnit", "単位売買額");
  RadioGroupBaibaiUnit->resize(124, 185);
  MakeRadios(RadioGroupBaibaiUnit, BaibaiUnit, std::vector<const char*>(11, ""), 116, 11);  // "１００万円以下" whole
  connect(BaibaiUnit, &QButtonGroup::idClicked, this, [this](int id) {
    // Set while a layout fills the controls, so that a value put there by code is not stored and
    // saved as the user's choice.
    if (filling_) return;
    // Stored as 1 to 11 and saved at once, without waiting for a run. If the save fails the user
    // is told, and the choice still holds in memory.
    SayaTeisu.TaniKingakuClass = id + 1;
    (void)platform::ReportStatus(SayaTeisuSave(), "鞘銘柄選択");
  });
}

// The eligibility criteria.
void TSayaSentakuPanel::BuildCriteria() {
  // criteria
  GroupBoxSentakuJyoken = MakeGroup("GroupBoxSentakuJyoken", "選択条件");
  CheckBoxYamaTani = MakeCheck(GroupBoxSentakuJyoken, "CheckBoxYamaTani", "山谷数", 6, 16, 60);
  CheckBoxYamaTani->setChecked(true);
  MakeEdit(GroupBoxSentakuJyoken, "EditYamaTaniNbr", "  5", 68, 16, 30);
  MakeEdit(GroupBoxSentakuJyoken, "EditKabukaHendouRitu", "10", 102, 16, 26);
  MakeLabel(GroupBoxSentakuJyoken, "LabelHendou", "％", 130, 16, 20);
  CheckBoxTakaYasyHi = MakeCheck(GroupBoxSentakuJyoken, "CheckBoxTakaYasyHi", "高安値比", 6, 36, 70);
  CheckBoxTakaYasyHi->setChecked(true);
  MakeEdit(GroupBoxSentakuJyoken, "EditMinRatio", "1.3", 6, 56, 30);
  MakeLabel(GroupBoxSentakuJyoken, "LabelRatio", "～      倍", 38, 56, 50);
  MakeEdit(GroupBoxSentakuJyoken, "EditMaxRatio", "3.0", 70, 56, 30);
  MakeLabel(GroupBoxSentakuJyoken, "LabelMinVol", "最小出来高", 6, 76, 60);
  MakeEdit(GroupBoxSentakuJyoken, "EditMinVol", "1.0", 66, 76, 30);
  MakeLabel(GroupBoxSentakuJyoken, "LabelMinVolUnit", "万株～", 98, 76, 40);
  MakeLabel(GroupBoxSentakuJyoken, "LabelPerDay", "/日", 134, 76, 20);
  MakeLabel(GroupBoxSentakuJyoken, "LabelJika", "時価総額", 6, 96, 50);
  MakeEdit(GroupBoxSentakuJyoken, "EditJikaSougaku", "100", 58, 96, 46);
  MakeLabel(GroupBoxSentakuJyoken, "LabelOku", "億円～", 106, 96, 40);
  // A test switched off disables its boxes, and Prompt refuses a disabled box. The text stays, so
  // switching the test on again brings back the old figures.
  connect(CheckBoxYamaTani, &QCheckBox::toggled, this, [this](bool on) {
    Edits["EditYamaTaniNbr"]->setEnabled(on);
    Edits["EditKabukaHendouRitu"]->setEnabled(on);
  });
  connect(CheckBoxTakaYasyHi, &QCheckBox::toggled, this, [this](bool on) {
    Edits["EditMinRatio"]->setEnabled(on);
    Edits["EditMaxRatio"]->setEnabled(on);
  });
}

// The window period and the tests of a combination.
void TSayaSentakuPanel::BuildCombinationTests() {
  // window period
  RadioGroupSayaKikan = MakeGroup("RadioGroupSayaKikan", "検出期間");
  {
    auto* r = new QRadioButton(QString::fromUtf8("12ヶ月"), RadioGroupSayaKikan);
    r->setObjectName("RadioGroupSayaKikan_0");
    r->setGeometry(6, 14, 80, 15);
    r->setChecked(true);
  }
  // combination tests
  GroupBoxSoukan = MakeGroup("GroupBoxSoukan", "相関係数");
  CheckBoxSoukanKeisu = MakeCheck(GroupBoxSoukan, "CheckBoxSoukanKeisu", "係数範囲", 6, 16, 70);
  MakeEdit(GroupBoxSoukan, "EditSoukanLower", "70", 78, 16, 26);
  MakeLabel(GroupBoxSoukan, "LabelSoukan", "～", 106, 16, 14);
  MakeEdit(GroupBoxSoukan, "EditSoukanTop", "90", 120, 16, 26);
  GroupBoxRironKabuka = MakeGroup("GroupBoxRironKabuka", "理論株価比");
  CheckBoxRironKabukaHi = MakeCheck(GroupBoxRironKabuka, "CheckBoxRironKabukaHi", "", 6, 16, 20);
  CheckBoxRironKabukaHi->setChecked(true);
  MakeEdit(GroupBoxRironKabuka, "EditRironKabukaHi", "1.2", 30, 16, 40);
  GroupBoxSayaSaHi = MakeGroup("GroupBoxSayaSaHi", "最大鞘差比");
  CheckBoxSayaSaHi = MakeCheck(GroupBoxSayaSaHi, "CheckBoxSayaSaHi", "", 6, 16, 20);
  CheckBoxSayaSaHi->setChecked(true);
  MakeEdit(GroupBoxSayaSaHi, "EditSayaSaHi", "15", 30, 16, 40);
  // Each check box governs the edits of its own test. The names are copied into the lambda,
  // because the list built here is gone by the time the box is toggled.
  for (auto [box, edits] : {std::pair{CheckBoxSoukanKeisu, std::vector<std::string>{"EditSoukanLower", "EditSoukanTop"}},
                            std::pair{CheckBoxRironKabukaHi, std::vector<std::string>{"EditRironKabukaHi"}},
                            std::pair{CheckBoxSayaSaHi, std::vector<std::string>{"EditSayaSaHi"}}})
    connect(box, &QCheckBox::toggled, this, [this, edits = edits](bool on) {
      for (const std::string& e : edits) Edits[e]->setEnabled(on);
    });
  // The correlation test starts unchecked, so no toggled signal has come to disable its two boxes;
  // the other two tests start checked with theirs enabled.
  Edits["EditSoukanLower"]->setEnabled(false);
  Edits["EditSoukanTop"]->setEnabled(false);
}

// The run buttons.
void TSayaSentakuPanel::BuildRuns() {
  // runs
  ButtonSayaMeigaraSelctDo = new QPushButton(QString::fromUtf8("適格実行"), this);
  ButtonSayaMeigaraSelctDo->setObjectName("ButtonSayaMeigaraSelctDo");
  ButtonSayaKumiawase = new QPushButton(QString::fromUtf8("組合実行"), this);
  ButtonSayaKumiawase->setObjectName("ButtonSayaKumiawase");
  ButtonEsc = new QPushButton(QString::fromUtf8("中止"), this);
  ButtonEsc->setObjectName("ButtonEsc");
  for (QPushButton* b : {ButtonSayaMeigaraSelctDo, ButtonSayaKumiawase, ButtonEsc}) {
    b->resize(64, 24);
    // The object name is what Click tells the buttons apart by.
    const std::string name = S(b->objectName());
    connect(b, &QPushButton::clicked, this, [this, name] { Click(name); });
  }
}

TSayaSentakuPanel::TSayaSentakuPanel(QWidget* form) : QWidget(form) {
  setObjectName("PanelMeigaraSentaku");
  BuildMenu();
  BuildUniverse();
  BuildSearchDate();
  BuildMethods();
  BuildCriteria();
  BuildCombinationTests();
  BuildRuns();
  DateTimePickerSayasakusei->setDate(ToQDate(LatestDataDate));
  // The panel goes with the form that owns it, and the shared caption must not go on naming a face
  // that is gone. The lambda captures nothing, because the panel's members no longer exist when
  // destroyed is emitted.
  connect(this, &QObject::destroyed, [] { SayaToriState.FaceCaption.clear(); });
}

int32_t TSayaSentakuPanel::SearchDate() const { return FromQDate(DateTimePickerSayasakusei->date()); }
void TSayaSentakuPanel::SetSearchDate(int32_t d) { DateTimePickerSayasakusei->setDate(ToQDate(d)); }

void TSayaSentakuPanel::UniverseClick(int bit) {
  uint8_t& u = SayaTeisu.TekikakuUniverse;
  switch (bit) {
    // A click sets its bit and never clears it, so a box clicked off is checked again below and
    // some universe is always chosen. Bits 1 and 8 stand alone, while 2 and 4 may go together:
    // from 2 a click on 4 gives 6, and a click on 1 then gives (6 | 1) & ~14 = 1.
    case 1: u = uint8_t((u | 1) & ~(2 | 4 | 8)); break;
    case 2: u = uint8_t((u | 2) & ~(1 | 8)); break;
    case 4: u = uint8_t((u | 4) & ~(1 | 8)); break;
    default: u = 8; break;
  }
  filling_ = true;
  CheckBoxTyo1bu->setChecked(u & 1);
  CheckBoxNikkei225->setChecked(u & 2);
  CheckBoxTOPIX100->setChecked(u & 4);
  CheckBoxMeigaraList->setChecked(u & 8);
  filling_ = false;
  // The class list shows only with the stock list checked, so the columns to its right have to
  // move.
  SayaSentakuPanelLayout();
}

// Places the groups in columns, each from the edges of groups placed before it, so the order of
// the moves matters. Then it fits the panel and the form to the controls shown. The two layout
// methods call it last, because what is hidden does not count in the size.
void TSayaSentakuPanel::SayaSentakuPanelLayout() {
  const int top = 24;
  if (kumiawase_) {
    RadioGroupSayaKumiawaseHou->move(5, top);
    // bottom() is the last pixel row, y + height - 1: the method group, 95 high at 24, ends at
    // 118, and the date group goes to 127.
    GroupBoxKensakuDate->move(5, RadioGroupSayaKumiawaseHou->geometry().bottom() + 9);
    RadioGroupMeigaraOutPut->move(5, GroupBoxKensakuDate->geometry().bottom() + 9);
    RadioGroupBaibaiUnit->move(RadioGroupSayaKumiawaseHou->geometry().right() + 2, top);
    RadioGroupSayaKikan->setGeometry(RadioGroupBaibaiUnit->x(), RadioGroupBaibaiUnit->geometry().bottom() + 2,
                                     RadioGroupBaibaiUnit->width(), 32);
    GroupBoxSentakuJyoken->setGeometry(RadioGroupBaibaiUnit->geometry().right() + 2, top, 150, 60);
    int y = GroupBoxSentakuJyoken->geometry().bottom() + 5;
    for (QGroupBox* g : {GroupBoxSoukan, GroupBoxRironKabuka, GroupBoxSayaSaHi}) {
      g->setGeometry(GroupBoxSentakuJyoken->x(), y, 150, 40);
      y = g->geometry().bottom() + 5;
    }
    // the two buttons under the last test group, within the column's width
    const int buttons = std::max(RadioGroupSayaKikan->y(), y);
    ButtonSayaKumiawase->move(GroupBoxSentakuJyoken->x() + 4, buttons);
    ButtonEsc->move(ButtonSayaKumiawase->geometry().right() + 11, buttons);
  } else {
    GroupBoxMarket->move(5, top);
    GroupBoxKensakuDate->move(5, GroupBoxMarket->geometry().bottom() + 2);
    RadioGroupMeigaraOutPut->move(5, GroupBoxKensakuDate->geometry().bottom() + 2);
    const int right = GroupBoxMarket->geometry().right() + 2;
    const bool list = CheckBoxMeigaraList->isChecked();
    RadioGroupMeigarList2->setVisible(list);
    RadioGroupMeigarList2->move(right, top);
    // Takes the place of the class list when that is hidden: x is 257 beside the list and 156
    // without it.
    RadioGroupBaibaiUnit->move(list ? RadioGroupMeigarList2->geometry().right() + 2 : right, top);
    GroupBoxSentakuJyoken->setGeometry(RadioGroupBaibaiUnit->geometry().right() + 2, top, 155, 120);
    RadioGroupSayaKikan->setGeometry(GroupBoxSentakuJyoken->x(), GroupBoxSentakuJyoken->geometry().bottom() + 2, 155, 32);
    ButtonSayaMeigaraSelctDo->move(RadioGroupSayaKikan->x() + 10, RadioGroupSayaKikan->geometry().bottom() + 10);
    ButtonEsc->move(ButtonSayaMeigaraSelctDo->geometry().right() + 20, ButtonSayaMeigaraSelctDo->y());
  }
  // as large as the controls shown, so that the window cuts none at its edges
  QRect used;
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != MainMenu1 && !w->isHidden()) used |= w->geometry();
  resize(used.right() + 6, used.bottom() + 6);
  MainMenu1->resize(width(), 22);
  // The entry form takes the panel's size, and Place later works out the window positions from it.
  if (parentWidget()) parentWidget()->resize(size());
}

// Turns the panel to the eligibility screening. The same controls serve both faces, so it has to
// undo what KumiawaseLayout hid or disabled as well as hide the combination's own groups. Choices
// kept in SayaTeisu are put back into the controls before the panel is laid out.
void TSayaSentakuPanel::TekikakuLayout() {
  kumiawase_ = false;
  filling_ = true;
  // One item of each F2 and F3 pair shows, the same one that KeyDown runs for that key on this
  // face.
  Menu["F2戻る"]->setVisible(true);
  Menu["F3戻る"]->setVisible(false);
  Menu["F2鞘適格銘柄"]->setVisible(false);
  Menu["F3鞘組合"]->setVisible(true);
  for (QWidget* w : {static_cast<QWidget*>(RadioGroupSayaKumiawaseHou), static_cast<QWidget*>(GroupBoxSoukan),
                     static_cast<QWidget*>(GroupBoxRironKabuka), static_cast<QWidget*>(GroupBoxSayaSaHi),
                     static_cast<QWidget*>(ButtonSayaKumiawase)})
    w->hide();
  ButtonSayaKumiawase->setEnabled(false);
  GroupBoxMarket->show();
  GroupBoxMarket->setEnabled(true);
  const uint8_t u = SayaTeisu.TekikakuUniverse;
  CheckBoxTyo1bu->setChecked(u & 1);
  CheckBoxNikkei225->setChecked(u & 2);
  CheckBoxTOPIX100->setChecked(u & 4);
  CheckBoxMeigaraList->setChecked(u & 8);
  for (const char* l : {"LabelJika", "LabelOku", "LabelRatio", "LabelMinVol", "LabelPerDay", "LabelMinVolUnit"}) Labels[l]->show();
  for (const char* e : {"EditJikaSougaku", "EditMinRatio", "EditMaxRatio", "EditMinVol"}) Edits[e]->show();
  CheckBoxTakaYasyHi->show();
  Edits["EditYamaTaniNbr"]->setEnabled(CheckBoxYamaTani->isChecked());
  Edits["EditKabukaHendouRitu"]->setEnabled(CheckBoxYamaTani->isChecked());
  Edits["EditMinRatio"]->setEnabled(CheckBoxTakaYasyHi->isChecked());
  Edits["EditMaxRatio"]->setEnabled(CheckBoxTakaYasyHi->isChecked());
  // Both faces use these eleven buttons, each with its own captions and, in its run, its own
  // limits.
  for (int k = 0; k < 11; ++k) BaibaiUnit->button(k)->setText(QString::fromUtf8(saya::TekikakuUnitCaptions[k]));
  // A stored class outside 1 to 11 goes to the nearer end, as button() returns null for an id the
  // group does not have: 0 checks the first button, 20 the last.
  const int cls = std::clamp(SayaTeisu.TaniKingakuClass, 1, 11);
  BaibaiUnit->button(cls - 1)->setChecked(true);
  for (QWidget* w : {static_cast<QWidget*>(GroupBoxKensakuDate), static_cast<QWidget*>(RadioGroupBaibaiUnit),
                     static_cast<QWidget*>(GroupBoxSentakuJyoken), static_cast<QWidget*>(RadioGroupSayaKikan),
                     static_cast<QWidget*>(RadioGroupMeigaraOutPut), static_cast<QWidget*>(ButtonSayaMeigaraSelctDo),
                     static_cast<QWidget*>(ButtonEsc)})
    w->show();
  ButtonSayaMeigaraSelctDo->setEnabled(true);
  // Replaces only an unset date, so a day the user picked stays when the faces are switched.
  if (SearchDate() <= EncodeDay(2000, 1, 1) && LatestDataDate > 0) SetSearchDate(LatestDataDate);
  filling_ = false;
  SayaSentakuPanelLayout();
}

// Turns the panel to the pair combination, the counterpart of TekikakuLayout. The criteria group
// stays, reduced to the swing test, and the groups of the three combination tests appear under it.
void TSayaSentakuPanel::KumiawaseLayout() {
  kumiawase_ = true;
  filling_ = true;
  Menu["F2戻る"]->setVisible(false);
  Menu["F3戻る"]->setVisible(true);
  Menu["F2鞘適格銘柄"]->setVisible(true);
  Menu["F3鞘組合"]->setVisible(false);
  GroupBoxMarket->hide();
  GroupBoxMarket->setEnabled(false);
  for (const char* l : {"LabelJika", "LabelOku", "LabelRatio", "LabelMinVol", "LabelPerDay", "LabelMinVolUnit"}) Labels[l]->hide();
  for (const char* e : {"EditJikaSougaku", "EditMinRatio", "EditMaxRatio", "EditMinVol"}) Edits[e]->hide();
  CheckBoxTakaYasyHi->hide();
  ButtonSayaMeigaraSelctDo->hide();
  ButtonSayaMeigaraSelctDo->setEnabled(false);
  RadioGroupMeigarList2->hide();
  // The rate goes back to 10 each time this face is set up, while the swing count beside it keeps
  // its text.
  Edits["EditKabukaHendouRitu"]->setText("10");
  // The stored method is brought into 1 to 5 before it picks a button, for the same reason as the
  // unit class below.
  const int method = std::clamp(int(SayaTeisu.KumiawaseHou), 1, 5);
  KumiawaseHou->button(method - 1)->setChecked(true);
  for (int k = 0; k < 11; ++k) BaibaiUnit->button(k)->setText(QString::fromUtf8(saya::KumiawaseUnitCaptions[k]));
  const int cls = std::clamp(SayaTeisu.TaniKingakuClass, 1, 11);
  BaibaiUnit->button(cls - 1)->setChecked(true);
  // Shows the stored figure, which is the one KumiawaseRun works with.
  Edits["EditSayaSaHi"]->setText(Q(std::to_string(SayaTeisu.SayaRangeRatioMax)));
  for (QWidget* w : {static_cast<QWidget*>(RadioGroupSayaKumiawaseHou), static_cast<QWidget*>(GroupBoxKensakuDate),
                     static_cast<QWidget*>(RadioGroupMeigaraOutPut), static_cast<QWidget*>(RadioGroupBaibaiUnit),
                     static_cast<QWidget*>(RadioGroupSayaKikan), static_cast<QWidget*>(GroupBoxSentakuJyoken),
                     static_cast<QWidget*>(GroupBoxSoukan), static_cast<QWidget*>(GroupBoxRironKabuka),
                     static_cast<QWidget*>(GroupBoxSayaSaHi), static_cast<QWidget*>(ButtonSayaKumiawase),
                     static_cast<QWidget*>(ButtonEsc)}) {
    w->show();
    // Showing is not enough: TekikakuLayout disabled the combination's run button. The single edit
    // boxes are set after this loop, each by the check box of its test.
    w->setEnabled(true);
  }
  Edits["EditYamaTaniNbr"]->setEnabled(CheckBoxYamaTani->isChecked());
  Edits["EditKabukaHendouRitu"]->setEnabled(CheckBoxYamaTani->isChecked());
  Edits["EditSoukanLower"]->setEnabled(CheckBoxSoukanKeisu->isChecked());
  Edits["EditSoukanTop"]->setEnabled(CheckBoxSoukanKeisu->isChecked());
  Edits["EditRironKabukaHi"]->setEnabled(CheckBoxRironKabukaHi->isChecked());
  Edits["EditSayaSaHi"]->setEnabled(CheckBoxSayaSaHi->isChecked());
  if (SearchDate() <= EncodeDay(2000, 1, 1) && LatestDataDate > 0) SetSearchDate(LatestDataDate);
  filling_ = false;
  SayaSentakuPanelLayout();
}

// Asks for a new value for one box. An answer that cannot be read or is out of range brings a
// warning and leaves the box as it was; an empty one skips the check and empties the box.
void TSayaSentakuPanel::Prompt(const std::string& name) {
  auto it = Prompts().find(name);
  QLineEdit* e = Edits[name];
  // A disabled box belongs to a test that is switched off, so there is nothing to ask.
  if (it == Prompts().end() || !e || !e->isEnabled()) return;
  // The market value box is shown with commas, added further down; the dialog starts from the bare
  // digits.
  const std::string def = DelComma(S(e->text()));
  std::string answer = platform::Dialogs().InputBox(it->second.caption, it->second.prompt, def);
  if (!Trim(answer).empty()) {
    // what the run reads: a number in the box's range, else told and the box kept
    const PromptText& t = it->second;
    const platform::Status read = t.decimal ? ReadDecimal(answer, t.caption, t.lo, t.hi).status()
                                            : ReadNumber(answer, t.caption, t.lo, t.hi).status();
    if (!read) {
      platform::ShowWarning(read.Text(), t.caption);
      return;
    }
    answer = Trim(NumberInputText(answer));
  }
  if (name == "EditJikaSougaku") answer = AddComma(DelComma(Trim(answer)));
  // The run uses the stored figure and not this box's text, so an accepted answer has to be
  // written there as well.
  if (name == "EditSayaSaHi" && !Trim(answer).empty()) SayaTeisu.SayaRangeRatioMax = ToInt(answer);
  e->setText(Q(answer));
}

namespace {

// Ends both screening layouts as the launcher's Esc終了 does.
void EscEnd() {
  // The result window, when there is one, does the ending itself; otherwise only the entry form is
  // left to release.
  if (SayaToriForm) {
    SayaToriForm->EscEnd();
    return;
  }
  TSayaToriForm::AfterRun([] { nav::Call(nav::SayaShikakeFormRelease); });
}

// The basic pair list in the spread chart (the face's "F4鞘基本銘柄").
void KihonOpen() {
  // The menu can be clicked in the middle of a run, when Between serves the event queue. Releasing
  // the windows at that point would take them from under the run, so the work is handed to
  // AfterRun.
  TSayaToriForm::AfterRun([] {
    if (SayaToriForm) SayaToriForm->Release();
    nav::Call(nav::SayaShikakeFormRelease);
    // The path in use is kept before it is replaced, so these two lines cannot change places.
    SayaListPathPrev = SayaListPath;
    SayaListPath = saya::KumiawaseFilePath();
    nav::Call(nav::SayaListOpen, uint8_t(1));
  });
}

}  // namespace

// Acts on the object name of a button or edit box or on a menu caption. It returns true for a name
// it knows even when nothing came of it, as when a run bars the change of face, and false for
// others, so that the caller can pass the event on.
bool TSayaSentakuPanel::Click(const std::string& name) {
  if (Prompts().count(name)) {
    Prompt(name);
    return true;
  }
  if (name == "ButtonSayaMeigaraSelctDo") {
    TekikakuRun();
  } else if (name == "ButtonSayaKumiawase") {
    KumiawaseRun();
  } else if (name == "ButtonEsc") {
    // Stops nothing by itself: Between finds the 0 after the current batch and ends the run there.
    RunFlag = 0;
  } else if (name == "ButtonSaisinKijitu") {
    SetSearchDate(LatestDataDate);
    // Back at the newest date, the year button starts its cycle again.
    ButtonCapodano->setText(QString::fromUtf8("年初"));
  } else if (name == "ButtonCapodano") {
    int y = 0, m = 0, d = 0;
    DecodeDay(SearchDate(), y, m, d);
    // The button's caption is its state. From 15 March the first press gives 1 January of the same
    // year and changes the caption; each further press goes back one year, to 1 January of the
    // year before and so on.
    if (S(ButtonCapodano->text()) == "年初") {
      SetSearchDate(EncodeDay(y, 1, 1));
      ButtonCapodano->setText(QString::fromUtf8("前年"));
    } else {
      // 29 February a year back is the 28th.
      int32_t back = 0;
      if (!TryEncodeDay(y - 1, m, d, back)) back = EncodeDay(y - 1, m, 28);
      SetSearchDate(back);
    }
  } else if (name == "F2鞘適格銘柄") {
    // The set-up lays the result grid out anew, which must not happen while a run is filling it.
    if (!SayaToriState.Running) nav::Call(nav::SayaTekikakuSet);
  } else if (name == "F3鞘組合") {
    if (!SayaToriState.Running) nav::Call(nav::SayaKumiawaseSet);
  } else if (name == "F4鞘基本銘柄") {
    KihonOpen();
  } else if (name == "F2戻る" || name == "F3戻る" || name == "Exit 終了") {
    EscEnd();
  } else {
    return false;
  }
  return true;
}

// Takes the keys the entry form hands over through OverlayKeyDown. F2 and F3 depend on the face,
// in step with the menu items shown; false leaves the key to the form.
bool TSayaSentakuPanel::KeyDown(int vk, uint8_t) {
  using namespace platform;
  switch (vk) {
    case VK_ESCAPE: return Click("Exit 終了");
    // Pause stops a run just as the 中止 button does.
    case VK_PAUSE: RunFlag = 0; return true;
    case VK_F2: return Click(kumiawase_ ? "F2鞘適格銘柄" : "F2戻る");
    case VK_F3: return Click(kumiawase_ ? "F3戻る" : "F3鞘組合");
    case VK_F4: return Click("F4鞘基本銘柄");
    default: return false;
  }
}

bool TSayaSentakuPanel::eventFilter(QObject* watched, QEvent* event) {
  // Only the edit boxes are watched, by MakeEdit. Their names are all in the prompt table, so the
  // release ends here once Prompt has returned.
  if (event->type() == QEvent::MouseButtonRelease && Click(S(watched->objectName()))) return true;
  return QWidget::eventFilter(watched, event);
}

// ---- the runs ------------------------------------------------------------------------------------

namespace {

// Between two batches of a run: the launcher redrawn, the queue served; a
// cleared run flag is set back and stops the run.
bool Between() {
  if (SayaToriForm) SayaToriForm->Redraw();
  {
    const platform::PumpTurn turn;
    // This is what lets the 中止 button or Pause clear RunFlag while the run is looping. Any other
    // waiting event is served too, the closing of a window included, so after each batch the
    // caller must check again the windows it uses.
    QCoreApplication::processEvents();
  }
  if (RunFlag == 0) {
    RunFlag = 1;
    return false;
  }
  return true;
}

}  // namespace

// Copies the controls into p first, because the user can change them while the queue is served
// between batches. Then it prepares the result window and runs inside SayaToriRunGuard, showing
// the rows found so far after each batch. A call during a run does nothing.
void TSayaSentakuPanel::TekikakuRun() {
  if (SayaToriState.Running) return;
  saya::TekikakuParams p;
  p.SearchDate = SearchDate();
  // The stock list shuts out the markets: with it checked the value is 8 whatever the other boxes
  // say. Nikkei 225 and TOPIX 100 together give 2 | 4 = 6.
  p.Universe = uint8_t(CheckBoxMeigaraList->isChecked()
                           ? 8
                           : (CheckBoxTyo1bu->isChecked() ? 1 : 0) | (CheckBoxNikkei225->isChecked() ? 2 : 0) |
                                 (CheckBoxTOPIX100->isChecked() ? 4 : 0));
  p.SwingTest = CheckBoxYamaTani->isChecked();
  p.SwingMin = ToInt(S(Edits["EditYamaTaniNbr"]->text()));
  p.SwingRate = ToInt(S(Edits["EditKabukaHendouRitu"]->text()));
  p.RatioTest = CheckBoxTakaYasyHi->isChecked();
  p.RatioMin = ToFloat(S(Edits["EditMinRatio"]->text()));
  p.RatioMax = ToFloat(S(Edits["EditMaxRatio"]->text()));
  p.VolumeMin = saya::TekikakuVolumeThreshold(S(Edits["EditMinVol"]->text()));
  p.MarketMinOku = ToInt(S(Edits["EditJikaSougaku"]->text()));
  p.UnitLimit = saya::TekikakuUnitLimit(BaibaiUnit->checkedId() + 1);
  p.Append = MeigaraOutPut->checkedId() == 1;
  const int listKind = MeigaraList2->checkedId();
  TSayaToriForm& tori = SayaToriFormMade();
  if (saya::SayaToriView() != saya::ToriView::Tekikaku) saya::SayaTekikakuGridLayout();
  saya::SayaToriTextSet(650, 35, std::string(20, ' '));
  saya::SayaToriTextSet(140, 35, "基準山谷数：" + std::to_string(p.SwingMin));
  saya::SayaToriTextSet(250, 35, "山谷基準変動率：" + std::to_string(p.SwingRate) + "％");
  tori.Redraw();
  // Becomes null if the panel is deleted while the run serves events; after the run nothing of the
  // panel may be touched before this is checked.
  QPointer<TSayaSentakuPanel> self(this);
  SayaToriRunGuard([&] {
    // A stop pressed before this run must not end it at its first batch.
    RunFlag = 1;
    ButtonEsc->setText(QString::fromUtf8("中止"));
    const platform::Result<saya::TekikakuOutcome> run =
        saya::SayaTekikakuExecute(p, listKind, [&](const saya::TekikakuOutcome& soFar) {
          saya::SayaTekikakuRowsShow(soFar);
          saya::SayaToriTextSet(30, 35, "期日：" + DateToYmd(soFar.searchDate));
          return Between();
        });
    // Asks the global handle and not tori, since the result window may have been closed during the
    // run.
    if (SayaToriForm) SayaToriForm->Redraw();
    if (!self) return;
    if (!platform::ReportStatus(run.status(), "鞘銘柄選択")) return;
    // The picker takes the date the outcome reports, so that it agrees with the rows shown.
    SetSearchDate(run.Value().searchDate);
    ButtonEsc->setText(QString::fromUtf8("終了"));
  });
}

// Goes the same way as TekikakuRun, with the combination's own method and tests; the run guard and
// the checks after the run are there for the same reasons.
void TSayaSentakuPanel::KumiawaseRun() {
  if (SayaToriState.Running) return;
  saya::KumiawaseParams p;
  p.SearchDate = SearchDate();
  // Counted from 0 here, so the fifth method is 4, although SayaTeisu.KumiawaseHou holds 5 for it.
  p.Method = KumiawaseHou->checkedId();
  p.UnitLimit = saya::KumiawaseUnitLimit(BaibaiUnit->checkedId() + 1);
  p.SwingTest = CheckBoxYamaTani->isChecked();
  p.SwingMin = ToInt(S(Edits["EditYamaTaniNbr"]->text()));
  p.SwingRate = ToInt(S(Edits["EditKabukaHendouRitu"]->text()));
  p.ValueRatioTest = CheckBoxRironKabukaHi->isChecked();
  p.ValueRatioMax = ToFloat(S(Edits["EditRironKabukaHi"]->text()));
  p.RangeTest = CheckBoxSayaSaHi->isChecked();
  p.RangeMinPercent = SayaTeisu.SayaRangeRatioMax;
  p.SoukanTest = CheckBoxSoukanKeisu->isChecked();
  p.SoukanLower = ToInt(S(Edits["EditSoukanLower"]->text()));
  p.SoukanUpper = ToInt(S(Edits["EditSoukanTop"]->text()));
  p.Append = MeigaraOutPut->checkedId() == 1;
  TSayaToriForm& tori = SayaToriFormMade();
  if (saya::SayaToriView() != saya::ToriView::Kumiawase) saya::SayaKumiawaseGridLayout();
  std::string title;
  // Read from the shared state and not from the market boxes, which are hidden on this face.
  const int32_t u = SayaToriState.SayaUniverseFlags;
  // The first match gives the title. Method 4 goes before the universe flags, and these go before
  // method 2 and the correlation test: flags of 6 with method 2 still name both indices.
  if (p.Method == 4) title = "任意買い・売り銘柄ＬＩＳＴ組み合わせ";
  else if ((u & 2) && (u & 4)) title = "日経２２５・Ｔｏｐｉｘ銘柄作成";
  else if (u & 2) title = "日経２２５銘柄作成";
  else if (u & 4) title = "Ｔｏｐｉｘ銘柄作成";
  else if (p.Method == 2) title = "鞘同業種銘柄ＬＩＳＴ作成";
  else if (p.SoukanTest) title = "鞘相関銘柄ＬＩＳＴ作成";
  else title = "鞘基本銘柄ＬＩＳＴ作成";
  saya::SayaToriTextSet(10, 10, title);
  saya::SayaToriTextSet(150, 50,
                        "実行日：" + DateToYmd(p.SearchDate) + "、山谷基準変動率：" + std::to_string(p.SwingRate) +
                            "％、基準山谷数：" + std::to_string(p.SwingMin));
  saya::SayaToriTextSet(550, 50, "理論株価比： " + S(Edits["EditRironKabukaHi"]->text()));
  tori.Redraw();
  QPointer<TSayaSentakuPanel> self(this);
  SayaToriRunGuard([&] {
    RunFlag = 1;
    ButtonEsc->setText(QString::fromUtf8("中止"));
    const platform::Result<saya::KumiawaseOutcome> run =
        saya::SayaKumiawaseExecute(p, [&](const saya::KumiawaseOutcome& soFar) {
          saya::SayaKumiawaseRowsShow(soFar);
          return Between();
        });
    if (SayaToriForm) SayaToriForm->Redraw();
    if (!self) return;
    if (!platform::ReportStatus(run.status(), "鞘組合")) return;
    // A declined run is not an error. The button is set back, but the search date stays as the
    // user left it.
    if (run.Value().declined) {
      ButtonEsc->setText(QString::fromUtf8("終了"));
      return;
    }
    SetSearchDate(run.Value().searchDate);
    ButtonEsc->setText(QString::fromUtf8("終了"));
  });
}

// ---- set-ups -------------------------------------------------------------------------------------

namespace {

// Lays the face over the entry form, with the form's own panels hidden. The panel is looked up by
// object name, so a later call finds the same one with the user's entries still in it.
TSayaSentakuPanel& FaceMade(TSayaShikakeForm& form) {
  SayaShikakeLinked = 0;
  for (QWidget* w : {static_cast<QWidget*>(form.TabControlSikake), form.PanelSayaNbr, form.PanelA, form.PanelB,
                     form.PanelData, form.PanelTeisu})
    if (w) w->hide();
  auto* panel = form.findChild<TSayaSentakuPanel*>("PanelMeigaraSentaku");
  if (!panel) {
    // The form owns the panel as its Qt parent. The two hooks below are set once with it and are
    // members of the form they point to, so the pointer is good for as long as they are.
    panel = new TSayaSentakuPanel(&form);
    // the form hands its keys to the face while it shows, and hides it for its own faces
    form.OverlayKeyDown = [f = &form](int vk, uint8_t shift) { return SayaSentakuFormKeyDown(f, vk, shift); };
    form.OverlayHide = [f = &form] { SayaSentakuFaceHide(f); };
  }
  panel->move(0, 0);
  panel->show();
  // Brings the panel above the form's other children, some of which may have been made after it.
  panel->raise();
  return *panel;
}

TSayaShikakeForm& FormMade() {
  (void)platform::ReportStatus(SayaTeisuLoad(), "鞘銘柄選択");
  // Relies on the constructor to store the new form in SayaShikakeForm, which is dereferenced
  // next. If the settings cannot be loaded, the user is told and the set-up goes on with the
  // values in memory.
  if (!SayaShikakeForm) new TSayaShikakeForm;
  return *SayaShikakeForm;
}

void Place(TSayaShikakeForm& form, TSayaToriForm& tori, bool toriFirst) {
  // Moved first, since the form's place is worked out from this window's right edge. Both must
  // have their final size by now, because the heights are used as positions.
  tori.move(50, form.height());
  form.move(tori.geometry().right() + 10, toriFirst ? tori.height() : tori.y());
  // The window the user is to work with next is shown second: the entry form for a combination,
  // the result window for the eligibility screening.
  if (toriFirst) {
    tori.show();
    form.show();
  } else {
    form.show();
    tori.show();
  }
}

}  // namespace

void SayaTekikakuSetUi() {
  TSayaShikakeForm& form = FormMade();
  TSayaSentakuPanel& face = FaceMade(form);
  form.setWindowTitle(QString::fromUtf8(saya::kSentakuTekikakuCaption));
  // FormMade has loaded SayaTeisu by now, which the layout reads. The layout also sizes the form,
  // so it has to come before Place.
  face.TekikakuLayout();
  TSayaToriForm& tori = SayaToriFormMade();
  saya::SayaTekikakuGridLayout();
  SayaToriState.FaceCaption = saya::kSentakuTekikakuCaption;
  tori.LayOut();
  Place(form, tori, false);
}

void SayaKumiawaseSetUi() {
  TSayaShikakeForm& form = FormMade();
  TSayaSentakuPanel& face = FaceMade(form);
  form.setWindowTitle(QString::fromUtf8(saya::kSentakuKumiawaseCaption));
  face.KumiawaseLayout();
  TSayaToriForm& tori = SayaToriFormMade();
  saya::SayaKumiawaseGridLayout();
  SayaToriState.FaceCaption = saya::kSentakuKumiawaseCaption;
  // The button's id, counted from 0 like Method in the run's parameters.
  SayaToriState.FaceMethod = face.KumiawaseHou->checkedId();
  tori.LayOut();
  Place(form, tori, true);
}

bool SayaSentakuFormKeyDown(QWidget* form, int vk, uint8_t shift) {
  auto* panel = form ? form->findChild<TSayaSentakuPanel*>("PanelMeigaraSentaku") : nullptr;
  // With no form, no panel made yet or the panel hidden, the key is left to the entry form.
  if (!panel || panel->isHidden()) return false;
  return panel->KeyDown(vk, shift);
}

void SayaSentakuFaceHide(QWidget* form) {
  auto* panel = form ? form->findChild<TSayaSentakuPanel*>("PanelMeigaraSentaku") : nullptr;
  // A face already hidden is left alone: the form may by now carry the title of one of its own
  // faces, which must not be overwritten.
  if (!panel || panel->isHidden()) return;
  panel->hide();
  form->setWindowTitle(QString::fromUtf8("鞘仕掛設定"));
  SayaToriState.FaceCaption.clear();
}

void RegisterSayaSentakuWindows() {
  // From here on the faces are opened through the navigator, as Click does for F2 and F3, so
  // callers need not know this window code.
  nav::Register(nav::SayaTekikakuSet, [] { SayaTekikakuSetUi(); });
  nav::Register(nav::SayaKumiawaseSet, [] { SayaKumiawaseSetUi(); });
}
