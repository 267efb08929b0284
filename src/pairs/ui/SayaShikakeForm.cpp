/*
 * Builds the entry window of a pair and carries its clicks and keys to the pair's commands. The
 * constructor makes the controls once; two faces share the window, the tab face (TabDisp) and the
 * constants face (TeisuDisp), and ShikakeFace.Face tells which one shows. A click finds its
 * command by control name in Commands(), a key finds its row through ShikakeKeyFind, and both
 * execute inside Run, which then redraws the tab face or releases the window if the command asked
 * for that. Disp copies ShikakeFace into the controls while filling_ is set, so that the signal
 * handlers don't take the copying for input. The navigator reaches the window only after
 * RegisterSayaShikakeWindows has run.
 */
#include "pairs/ui/SayaShikakeForm.h"

#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaSimCndtnForm.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>

#include <algorithm>
#include <set>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "pairs/SayaMenu.h"
#include "pairs/SayaPost.h"
#include "pairs/SayaShikake.h"
#include "pairs/SayaShikakeKey.h"
#include "pairs/SayaTeisuPanel.h"
#include "platform/Dialogs.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// The one live form, or null. The constructor sets it; Release and the destructor clear it. As a
// QPointer it also turns null by itself when Qt deletes the form.
QPointer<TSayaShikakeForm> SayaShikakeForm;

namespace {
// At a change of data folder. The pair edited and not saved is saved as 更新保存 saves it, and the typing left on
// other pairs into their list files.
const platform::FolderWindowRule kFolderRule{
    platform::FolderWindowSaves(&TSayaShikakeForm::FolderSaveCheck, &TSayaShikakeForm::FolderSave, &TSayaShikakeForm::Unsaved)};
}  // namespace

namespace {
// Handed to the commands and key rows that may have to ask the user something, so that they all
// ask through one object.
platform::DialogAsker gAsk;
// The form's pair may be changed: else the user is told to show it again.
bool PairHeld() { return platform::ReportStatus(ShikakePairCheck(), "鞘仕掛設定"); }
}  // namespace

namespace {
// The key of the window's stored place: the constructor loads by it, closeEvent and Release save
// by it. With another text the places already stored would no longer be found.
constexpr const char* kPosKey = "鞘仕掛設定";
QString Q(const std::string& s) { return QString::fromStdString(s); }
// A day of zero or less means no date. The picker can't be empty, so it shows 1899-12-30 instead;
// PickerBack compares through this same mapping and so finds an unset date unchanged.
QDate ToQDate(int32_t d) {
  if (d <= 0) return QDate(1899, 12, 30);
  int y = 0, m = 0, day = 0;
  DecodeDay(d, y, m, day);
  return QDate(y, m, day);
}
int32_t FromQDate(const QDate& q) { return EncodeDay(q.year(), q.month(), q.day()); }
}  // namespace

namespace {

// One control of the form at its place: the leg panels' controls carry "%"
// in their name, which becomes the leg's letter.
enum class Ctl : uint8_t { Label, Edit, Button };
using Leg = TSayaShikakeForm::LegControls;
// One row of the table from which both leg panels are built. The member pointers name the field of
// LegControls that receives the control, so one row serves leg A and leg B. A label may leave its
// pointer null; a row of kind Edit or Button must give one, because BuildLegPanel writes through
// it without a test.
struct LegControlDef {
  Ctl kind;
  const char* name;
  const char* textA;  // the caption on leg A's panel ("" none)
  const char* textB;  // and on leg B's
  int x, y, w;
  QLineEdit* Leg::*edit = nullptr;      // where an edit is kept (null: nowhere)
  QLabel* Leg::*label = nullptr;        // where a label is kept
  QPushButton* Leg::*button = nullptr;  // where a button is kept
};

// The controls of a leg panel, in the order they are made.
const LegControlDef kLegControls[] = {
    {Ctl::Label, "LabelMeigar%", "銘柄A", "銘柄B", 4, 2, 40},
    {Ctl::Edit, "EditCode%", "", "", 46, 2, 40, &Leg::Code},
    {Ctl::Edit, "EditConame%", "", "", 88, 2, 124, &Leg::Coname},
    {Ctl::Edit, "EditMarket%", "", "", 46, 22, 166, &Leg::Market},
    {Ctl::Label, "LabelKabuka%", "株価", "株価", 4, 42, 40, nullptr, &Leg::LabelKabuka},
    {Ctl::Edit, "EditKabuka%", "", "", 46, 42, 70, &Leg::Kabuka},
    {Ctl::Label, "LabelTani%", "単位株数", "単位株数", 118, 42, 50},
    {Ctl::Edit, "EditTaniKabusu%", "", "", 170, 42, 42, &Leg::Tani},
    {Ctl::Label, "LabelUnit%", "仕掛数", "仕掛数", 4, 62, 40},
    {Ctl::Edit, "EditUnit%", "", "", 46, 62, 30, &Leg::Unit},
    {Ctl::Label, "LabelKabuSu%", "仕掛株数", "仕掛株数", 80, 62, 50},
    {Ctl::Edit, "EditKabuSu%", "", "", 132, 62, 80, &Leg::KabuSu},
    {Ctl::Label, "LabelUnitKingaku%", "単位金額", "単位金額", 4, 82, 50},
    {Ctl::Edit, "EditUnitKingaku%", "", "", 56, 82, 60, &Leg::UnitKingaku},
    {Ctl::Label, "LabelRiron%", "理論株価", "理論株価", 118, 82, 50},
    {Ctl::Edit, "EditRironKabuka%", "", "", 170, 82, 42, &Leg::Riron},
    {Ctl::Label, "LabelShikakeGaku%", "仕掛額", "仕掛額", 4, 102, 50},
    {Ctl::Edit, "EditShikakeGaku%", "", "", 56, 102, 80, &Leg::ShikakeGaku},
    {Ctl::Button, "ButtonBaibaiKubun%", "売買区分", "売買区分", 4, 122, 60, nullptr, nullptr, &Leg::KubunButton},
    {Ctl::Edit, "EditBaibaiKubun%", "", "", 66, 124, 70, &Leg::Kubun},
    {Ctl::Button, "ButtonSayaTama%", "鞘玉記帳A", "鞘玉記帳B", 4, 148, 70, nullptr, nullptr, &Leg::Tama},
    {Ctl::Button, "ButtonSaya%Order", "発注Ａ", "発注Ｂ", 76, 148, 50, nullptr, nullptr, &Leg::Order},
    {Ctl::Button, "ButtonFukkatu%", "復活", "復活", 128, 148, 40, nullptr, nullptr, &Leg::Fukkatu},
};

// The command panel's buttons, three to a row.
const struct {
  // Object name, key in Buttons and key in Commands() at once. A name that Commands() lacks would
  // give a button whose click does nothing.
  const char* name;
  const char* text;
} kCommandButtons[] = {
    {"ButtonHonjitu", "本日"},           {"ButtonKabukaSairoku", "株価採録"},   {"ButtonMeigaraIrekae", "銘柄入替"},
    {"ButtonSikakeGyakuten", "仕掛逆転"}, {"ButtonSikakeKaijo", "仕掛解除"},    {"ButtonOtherListSave", "他リスト保存"},
    {"ButtonKousinSave", "更新保存"},     {"ButtonExit", "Esc中止"},             {"ButtonSayaKotei", "データ固定"},
    {"ButtonSayaMeigaraSakujyo", "銘柄削除"}, {"ButtonIkatsuKaijo", "一括解除"}, {"ButtonTabSettei", "TAB位置"},
    {"ButtonCodeKensaku", "Code検索"},    {"ButtonDoten", "仕掛ドテン"}};

}  // namespace

// A read-only box works like a button: the event filter turns a mouse release on it into
// Click(name). An editable box is left alone by that filter and takes typing.
QLineEdit* TSayaShikakeForm::MakeEdit(QWidget* parent, const std::string& name, int x, int y, int w, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(Q(name));
  e->setGeometry(x, y, w, 18);
  e->setReadOnly(readOnly);
  e->installEventFilter(this);
  return e;
}

// The button is entered in Buttons because TabDisp and Disp look it up there by name to show, hide
// or recaption it. The click handler captures its own copy of the name, which has to outlive the
// caller's string.
QPushButton* TSayaShikakeForm::MakeButton(QWidget* parent, const std::string& name, const char* text, int x, int y,
                                          int w) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(Q(name));
  b->setGeometry(x, y, w, 22);
  connect(b, &QPushButton::clicked, this, [this, name] { Click(name); });
  Buttons[name] = b;
  return b;
}

// Labels get the event filter too, since some of them are commands, such as LabelKabukaA and
// LabeKotei. For a label without a command Click returns false and the mouse event goes on as
// usual.
QLabel* TSayaShikakeForm::MakeLabel(QWidget* parent, const std::string& name, const char* text, int x, int y, int w) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(Q(name));
  l->setGeometry(x, y, w, 18);
  l->installEventFilter(this);
  return l;
}

void TSayaShikakeForm::BuildTabs() {
  TabControlSikake = new QTabBar(this);
  TabControlSikake->setObjectName("TabControlSikake");
  for (const char* t : {"銘柄設定(I)", "仕掛(S)", "決裁(K)"}) TabControlSikake->addTab(QString::fromUtf8(t));
  TabControlSikake->setGeometry(0, 0, 216, 24);
  // Connected after the tabs are added: the first addTab moves the current index from -1 to 0, and
  // a handler already in place would run TabDisp before the panels exist. Later index changes made
  // by TabDisp and Disp are held off by filling_.
  connect(TabControlSikake, &QTabBar::currentChanged, this, [this](int i) {
    if (filling_) return;
    SayaShikakeTabSet(i);
    TabDisp();
    nav::Call(nav::SayaChartDraw);
  });
}

// The captions given here are only first values. Disp replaces those of ButtonSayaTamaNoKaijyo and
// LabeKotei with the texts in ShikakeFace.
void TSayaShikakeForm::BuildNumberPanel() {
  PanelSayaNbr = new QWidget(this);
  PanelSayaNbr->setObjectName("PanelSayaNbr");
  PanelSayaNbr->setGeometry(0, 25, 216, 24);
  MakeLabel(PanelSayaNbr, "LabelSayaBangou", "鞘番号", 4, 3, 40);
  EditSayaYear = MakeEdit(PanelSayaNbr, "EditSayaYear", 46, 3, 26);
  MakeLabel(PanelSayaNbr, "LabelHyphen", "-", 74, 3, 6);
  EditSayaNbr = MakeEdit(PanelSayaNbr, "EditSayaNbr", 82, 3, 34);
  MakeButton(PanelSayaNbr, "ButtonSayaTamaNoKaijyo", "日付", 120, 1, 44);
  LabeKotei = MakeLabel(PanelSayaNbr, "LabeKotei", "否固定", 170, 3, 44);
}

// Makes one leg's panel from kLegControls and stores the controls in c. The leg's letter replaces
// the "%" of each name, so "ButtonSaya%Order" becomes "ButtonSayaAOrder" on leg A, which is the
// key used in Commands(). A name without "%" would make replace throw.
QWidget* TSayaShikakeForm::BuildLegPanel(LegControls& c, const char* s, int top) {
  auto* p = new QWidget(this);
  p->setObjectName(Q(std::string("Panel") + s));
  p->setGeometry(0, top, 216, 196);
  const std::string L = s;
  const bool a = L == "A";
  for (const LegControlDef& d : kLegControls) {
    std::string name = d.name;
    name.replace(name.find('%'), 1, L);
    const char* text = a ? d.textA : d.textB;
    switch (d.kind) {
      case Ctl::Label: {
        QLabel* l = MakeLabel(p, name, text, d.x, d.y, d.w);
        if (d.label) c.*d.label = l;
        break;
      }
      // The number of units is the one box of a leg that is typed into directly; the others are
      // read-only and answer to clicks.
      case Ctl::Edit: c.*d.edit = MakeEdit(p, name, d.x, d.y, d.w, d.edit != &Leg::Unit); break;
      case Ctl::Button: c.*d.button = MakeButton(p, name, text, d.x, d.y, d.w); break;
    }
  }
  c.Unit->setText("1");
  // textEdited fires for typing only, not for the setText in Disp, so the face isn't written back
  // to itself. The text is stored at once and unchecked; without this the next Disp would
  // overwrite what was typed.
  connect(c.Unit, &QLineEdit::textEdited, this, [L](const QString& t) {
    (L == "A" ? ShikakeFace.A : ShikakeFace.B).Unit = t.toStdString();
  });
  c.Riron->setEnabled(false);
  c.Kubun->setText(QString::fromUtf8(a ? "現物買" : "信用売"));
  return p;
}

// The panels are 196 high and stand 198 apart (50 and 248), a step that TabDisp repeats when it
// moves them. The controls added here exist on one leg only and therefore aren't in the shared
// table.
void TSayaShikakeForm::BuildLegPanels() {
  PanelA = BuildLegPanel(A, "A", 50);
  PanelB = BuildLegPanel(B, "B", 248);
  EditSayaCondition = MakeEdit(PanelA, "EditSayaCondition", 140, 124, 72);
  MakeButton(PanelA, "ButtonTempTaihi", "一時退避", 4, 172, 70);
  LabelSaya = MakeLabel(PanelB, "LabelSaya", "仕掛鞘", 4, 172, 50);
  EditSaya = MakeEdit(PanelB, "EditSaya", 56, 172, 80);
  MakeButton(PanelB, "ButtonSoukanKeisu", "相関係数", 140, 170, 70);
}

void TSayaShikakeForm::BuildCommandPanel() {
  PanelData = new QWidget(this);
  PanelData->setObjectName("PanelData");
  PanelData->setGeometry(0, 446, 216, 115);
  LabelKijitu = MakeLabel(PanelData, "LabelKijitu", "売買期日", 4, 2, 60);
  DateTimePicker = new QDateEdit(PanelData);
  DateTimePicker->setObjectName("DateTimePicker");
  DateTimePicker->setGeometry(66, 0, 100, 20);
  DateTimePicker->setDisplayFormat("yy/MM/dd");
  // The keys belong to the form: a date is picked from the calendar, and
  // only a date picked there reaches the pair. The keys and the wheel that
  // would step the picker do nothing; a date shown any other way (the
  // calendar's own keys before a pick, an Esc on it) goes back to the date
  // the form holds.
  DateTimePicker->setCalendarPopup(true);
  DateTimePicker->installEventFilter(this);
  // calendarWidget() returns null unless the calendar popup has been switched on, so this has to
  // come after setCalendarPopup(true).
  QCalendarWidget* calendar = DateTimePicker->calendarWidget();
  // A date picked in the calendar. If the pair is no longer the one that may be changed, the old
  // date is put back; otherwise the change goes through Run, so the face is redrawn with the date
  // that was really taken.
  const auto picked = [this](const QDate& q) {
    if (filling_) return;
    if (!PairHeld()) return PickerBack();
    Run([&] { (void)platform::ReportStatus(ShikakeDateChange(gAsk, FromQDate(q)), "鞘仕掛設定"); });
  };
  connect(calendar, &QCalendarWidget::clicked, this, picked);
  connect(calendar, &QCalendarWidget::activated, this, picked);
  // With the calendar open, moving about in it is tolerated until it closes, when eventFilter
  // calls PickerBack. With it closed, any change not made by the form itself is undone at once.
  connect(DateTimePicker, &QDateEdit::dateChanged, this, [this, calendar] {
    if (!filling_ && !calendar->isVisible()) PickerBack();
  });
  // The calendar sits in a popup window of its own. That window is watched because its Hide event
  // is the sign that the choice has ended, with or without a date.
  calendarPopup_ = calendar->window();
  calendarPopup_->installEventFilter(this);
  // three to a row, each as wide as the widest caption
  int bw = 70;
  // At least 70 pixels, more if a caption needs it: a caption 90 pixels wide makes every button
  // 102 wide. The width depends on the font, so the panel and the window are sized from it
  // afterwards.
  for (const auto& c : kCommandButtons)
    bw = std::max(bw, PanelData->fontMetrics().horizontalAdvance(QString::fromUtf8(c.text)) + 12);
  int i = 0;
  for (const auto& c : kCommandButtons) {
    // Column is i % 3 and row is i / 3. With bw 70 the fifth button (i = 4) lands in column 1, row
    // 1, at x 73, y 45.
    MakeButton(PanelData, c.name, c.text, 2 + (i % 3) * (bw + 1), 22 + (i / 3) * 23, bw);
    ++i;
  }
  // Rounds the rows up: 14 buttons take (14 + 2) / 3 = 5 rows, a height of 22 + 115 + 2 = 139.
  // TabDisp derives the window's size from this panel, so a button added to the table needs no
  // other change of layout.
  PanelData->resize(4 + 3 * (bw + 1), 22 + (i + 2) / 3 * 23 + 2);
}

// Makes a label and a box for each entry of SayaTeisuBoxes(), then the four check boxes, and
// returns the y below them, where BuildTeisuScrolls goes on. The boxes are kept in TeisuEdits
// under the names by which Click looks them up.
int TSayaShikakeForm::BuildTeisuBoxes() {
  PanelTeisu = new QWidget(this);
  PanelTeisu->setObjectName("PanelTeisu");
  PanelTeisu->setGeometry(0, 0, 215, 450);
  MakeLabel(PanelTeisu, "LabelTeisuTitle", "鞘定数設定", 4, 0, 100);
  int y = 16;
  for (const SayaTeisuBoxType& b : SayaTeisuBoxes()) {
    MakeLabel(PanelTeisu, std::string("Label") + b.Name, b.Label, 4, y, 120);
    TeisuEdits[b.Name] = MakeEdit(PanelTeisu, b.Name, 130, y, 50);
    y += 18;
  }
  static const char* const stcas[] = {"CheckBoxStcasShortFast", "CheckBoxStcasShortSlow", "CheckBoxStcasLongFast",
                                      "CheckBoxStcasLongSlow"};
  // One bit of SayaTeisu.StcasFlags for each check box, in the order of the names above. TeisuDisp
  // has the same list for reading the flags back; the two must stay alike.
  static const uint8_t stcasBits[] = {2, 4, 8, 0x10};
  for (int k = 0; k < 4; ++k) {
    StcasChecks[k] = new QCheckBox(QString::fromUtf8(k % 2 ? "Slow" : "Fast"), PanelTeisu);
    StcasChecks[k]->setObjectName(stcas[k]);
    StcasChecks[k]->setGeometry(4 + k * 52, y, 50, 18);
    const uint8_t bit = stcasBits[k];
    connect(StcasChecks[k], &QCheckBox::toggled, this, [this, bit](bool on) {
      if (filling_) return;
      // Only this box's bit changes: flags 0x1E with bit 4 switched off become 0x1A. The cast is
      // needed because the operators work in int. The change stays in memory until the constants
      // are saved.
      SayaTeisu.StcasFlags = on ? uint8_t(SayaTeisu.StcasFlags | bit) : uint8_t(SayaTeisu.StcasFlags & ~bit);
    });
  }
  return y + 20;
}

void TSayaShikakeForm::BuildTeisuScrolls(int y) {
  // Makes a bar at the current y and then moves y down by 18, through the reference. An edit made
  // just before with the same y therefore shares the bar's row.
  auto scroll = [&](const char* name, int lo, int hi, int step) {
    auto* s = new QScrollBar(Qt::Horizontal, PanelTeisu);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setPageStep(step);
    s->setGeometry(60, y, 150, 16);
    y += 18;
    return s;
  };
  EditParabolicStep = MakeEdit(PanelTeisu, "EditParabolicStep", 4, y, 50, false);
  ScrollBar1 = scroll("ScrollBar1", -50, 100, 5);
  EditParabolicLimit = MakeEdit(PanelTeisu, "EditParabolicLimit", 4, y, 50, false);
  ScrollBar2 = scroll("ScrollBar2", -50, 100, 5);
  EditHyojiKikan = MakeEdit(PanelTeisu, "EditHyojiKikan", 4, y, 50, false);
  ScrollBarKikan = scroll("ScrollBarKikan", 100, 1000, 100);
  ScrollBarStart = scroll("ScrollBarStart", 1, 1000, 100);
  // Taken while typed, full-width digits too; a text that is no number yet is not taken.
  connect(EditParabolicStep, &QLineEdit::textEdited, this, [](const QString& t) {
    // The bar's range doesn't limit typing: a typed 150 is kept as 150, while the bar can stand at
    // 100 at most. When TeisuDisp sets the bar, filling_ keeps the cut value from coming back into
    // SayaTeisu.
    const platform::Result<int64_t> v = ReadNumber(t.toStdString(), "", INT32_MIN, INT32_MAX);
    if (v) SayaTeisu.ParabolicStep = static_cast<int>(v.Value());
  });
  connect(EditParabolicLimit, &QLineEdit::textEdited, this, [](const QString& t) {
    const platform::Result<int64_t> v = ReadNumber(t.toStdString(), "", INT32_MIN, INT32_MAX);
    if (v) SayaTeisu.ParabolicLimit = static_cast<int>(v.Value());
  });
  // The bars act on the spread chart only while it is ready (not while it
  // opens, reloads or prints); a bar moved meanwhile goes back to what is set.
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int v) {
    if (!ScrollReady(ScrollBar1, SayaTeisu.ParabolicStep)) return;
    SayaTeisu.ParabolicStep = v;
    EditParabolicStep->setText(QString::number(v));
    nav::Call(nav::SayaChartDraw);
  });
  connect(ScrollBar2, &QScrollBar::valueChanged, this, [this](int v) {
    if (!ScrollReady(ScrollBar2, SayaTeisu.ParabolicLimit)) return;
    SayaTeisu.ParabolicLimit = v;
    EditParabolicLimit->setText(QString::number(v));
    nav::Call(nav::SayaChartDraw);
  });
  connect(ScrollBarKikan, &QScrollBar::valueChanged, this, [this](int v) {
    if (!ScrollReady(ScrollBarKikan, SayaViewNow().Count)) return;
    // The new count is applied before the start bar's maximum changes. A lower maximum can push
    // that bar back and so run its handler at once, and the handler starts from SayaViewNow().
    SayaViewApply(SayaKikanChange(SayaViewNow(), v));
    ScrollBarStart->setMaximum(SayaScrollMax(v));
    EditHyojiKikan->setText(QString::number(v));
    nav::Call(nav::SayaChartDraw);
  });
  connect(ScrollBarStart, &QScrollBar::valueChanged, this, [this](int v) {
    if (!ScrollReady(ScrollBarStart, SayaViewNow().First)) return;
    SayaViewApply(SayaScrollChange(SayaViewNow(), v));
    nav::Call(nav::SayaChartDraw);
  });
}

// Tells a bar's handler whether it may act. While the form fills its controls the answer is no and
// the bar stays as set. While the chart isn't ready the answer is no as well, and the bar returns
// to `set`, the value in force.
bool TSayaShikakeForm::ScrollReady(QScrollBar* bar, int set) {
  if (filling_) return false;
  if (SayaChartReady == 1) return true;
  // Without the flag, setValue would call the bar's handler again, and that would come back here.
  filling_ = true;
  bar->setValue(set);
  filling_ = false;
  return false;
}

// The last rows of the constants face. The two radio buttons exclude each other because they share
// a parent; the second is checked when TeisuRec.StartScreen is 2, the first for any other value.
void TSayaShikakeForm::BuildTeisuFoot() {
  MakeButton(PanelTeisu, "ButtonKishu", "期首", 4, 370, 50);
  MakeButton(PanelTeisu, "ButtonToday", "本日", 60, 370, 50);
  RadioStandard = new QRadioButton(QString::fromUtf8("標準画面"), PanelTeisu);
  RadioStandard->setObjectName("RadioGroupSayaShitei2_0");
  RadioStandard->setGeometry(4, 392, 90, 18);
  RadioSaya = new QRadioButton(QString::fromUtf8("鞘取画面"), PanelTeisu);
  RadioSaya->setObjectName("RadioGroupSayaShitei2_1");
  RadioSaya->setGeometry(100, 392, 90, 18);
  MakeButton(PanelTeisu, "ButtonSikakeSettei", "仕掛設定", 2, 425, 52);
  MakeButton(PanelTeisu, "ButtonSayaHyojunSettei", "標準設定", 56, 425, 52);
  MakeButton(PanelTeisu, "ButtonSayaTeisuSave", "保存", 110, 425, 50);
  MakeButton(PanelTeisu, "ButtonTeisuExit", "Esc終了", 162, 425, 50);
  // A child made before the window is shown would appear with it, so the constants face is hidden
  // until TeisuDisp asks for it.
  PanelTeisu->hide();
  (TeisuRec.StartScreen == 2 ? RadioSaya : RadioStandard)->setChecked(true);
}

// The build steps depend on one another: the scroll bars start at the y that BuildTeisuBoxes
// returns, and the placing at the end needs the width BuildCommandPanel gave PanelData. The form
// has no parent; it is deleted by an accepted close or by Release.
TSayaShikakeForm::TSayaShikakeForm() {
  setObjectName("SayaShikakeForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8("鞘仕掛設定"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  BuildTabs();
  BuildNumberPanel();
  BuildLegPanels();
  BuildCommandPanel();
  BuildTeisuScrolls(BuildTeisuBoxes());
  BuildTeisuFoot();
  // every key of the form through its key table first, whatever control has the focus
  new platform::KeyPreview(this, [this](int vk, uint8_t shift) { return FormKeyDown(vk, shift); });
  // bounds: where it was left, else beside the spread chart
  int32_t h = 520, w = 220, l = 100, t = 100;
  // A load that fails counts as no stored place. Of a stored place only the corner is used, the
  // size stays 220 by 520, and a negative coordinate becomes 10: a corner at -30, 200 opens at 10,
  // 200.
  auto found = FormPositionLoad(kPosKey, h, w, l, t);
  const QSize size(220, 520);
  if (found && found.Value()) {
    platform::PlaceKept(this, QRect(l < 0 ? 10 : l, t < 0 ? 10 : t, size.width(), size.height()));
  } else {
    // as wide as its tab face will be
    const QSize face(std::max(size.width(), PanelData->width() + 4), size.height());
    if (const std::optional<QPoint> side = SayaChartSideCorner(this, face)) platform::PlaceKept(this, QRect(*side, size));
  }
  resize(size);
  SayaShikakeForm = this;
}

TSayaShikakeForm::~TSayaShikakeForm() {
  // Release clears the pointer long before the deletion happens, and a new form may have been made
  // meanwhile. The test keeps the old form from wiping out the pointer to the new one.
  if (SayaShikakeForm == this) SayaShikakeForm = nullptr;
  SayaShikakeLinked = 0;
}

// Runs one command of a click, a key or a picked date. A command never closes the window itself;
// it sets ShikakeFace.Released, which is cleared first so that an earlier request can't count.
// Afterwards the window is released, or the tab face is redrawn if it is the one showing.
void TSayaShikakeForm::Run(const std::function<void()>& command) {
  ShikakeFace.Released = false;
  command();
  if (ShikakeFace.Released) {
    Release();
    return;
  }
  if (ShikakeFace.Face == 0) Disp();
}

// Lays out and shows the tab face for ShikakeFace.Tab, then fills it. It can be called at any
// time, also to return from the constants face or after the tab bar changed sides.
void TSayaShikakeForm::TabDisp() {
  if (OverlayHide) OverlayHide();
  auto& f = ShikakeFace;
  f.Face = 0;
  // Setting the tab index below would otherwise fire the tab handler, which calls TabDisp again.
  filling_ = true;
  PanelTeisu->hide();
  TabControlSikake->show();
  PanelSayaNbr->show();
  PanelA->show();
  PanelB->show();
  PanelData->show();
  // With the tab bar on top the panels start at 25, giving 25, 50, 248 and 446 as when they were
  // built. With the bar at the bottom they all move up by 25 and the bar goes under PanelData.
  const int top = SayaTabBottom == 1 ? 0 : 25;
  PanelSayaNbr->move(0, top);
  PanelA->move(0, top + 25);
  PanelB->move(0, top + 25 + 198);
  PanelData->move(0, top + 25 + 198 * 2);
  TabControlSikake->move(0, SayaTabBottom == 1 ? PanelData->geometry().bottom() + 2 : 0);
  TabControlSikake->setCurrentIndex(f.Tab);
  const int tab = f.Tab;
  // Tab 0 sets up the pair, so posting, ordering and fixing are hidden there; tab 2 alone has the
  // ButtonDoten command. ButtonIkatsuKaijo isn't handled here, since Disp decides on it with each
  // refresh.
  Buttons["ButtonSayaKotei"]->setVisible(tab != 0);
  Buttons["ButtonSayaMeigaraSakujyo"]->setVisible(tab == 0);
  Buttons["ButtonTabSettei"]->setVisible(tab == 0);
  Buttons["ButtonCodeKensaku"]->setVisible(tab != 2);
  Buttons["ButtonDoten"]->setVisible(tab == 2);
  for (LegControls* c : {&A, &B}) {
    c->Order->setVisible(tab != 0);
    c->Tama->setVisible(tab != 0);
  }
  Buttons["ButtonTempTaihi"]->setVisible(tab == 0);
  // Only leg A's button and box for the kind of trade are hidden on tab 0. Those of leg B stay on
  // every tab.
  A.KubunButton->setVisible(tab != 0);
  A.Kubun->setVisible(tab != 0);
  Buttons["ButtonSoukanKeisu"]->setVisible(tab == 0);
  filling_ = false;
  SayaShikakeLinked = 1;
  show();
  // PanelData may be wider than 220 when its captions are long, so the window follows it. The 30
  // pixels below leave room for the tab bar at the bottom, which begins 2 below the panel and is
  // 24 high.
  resize(std::max(220, PanelData->width() + 4), PanelData->geometry().bottom() + 30);
  // Has to come before Disp, which calculates nothing and only shows what ShikakeFace holds.
  SayaShikakeFill();
  Disp();
}

// Copies ShikakeFace into the controls of the tab face. It runs after each command on that face,
// so a text set directly on one of these controls lasts only until the next command; lasting
// changes belong in ShikakeFace.
void TSayaShikakeForm::Disp() {
  auto& f = ShikakeFace;
  filling_ = true;
  TabControlSikake->setCurrentIndex(f.Tab);
  LabelKijitu->setText(Q(f.DateLabel).trimmed());  // the label's padding would only be cut
  Buttons["ButtonSikakeKaijo"]->setText(Q(f.KaijoCaption));
  LabelSaya->setText(Q(f.SayaLabel));
  Buttons["ButtonKousinSave"]->setText(Q(f.SaveCaption));
  Buttons["ButtonDoten"]->setText(Q(f.DotenCaption));
  Buttons["ButtonTempTaihi"]->setText(Q(f.TaihiCaption));
  Buttons["ButtonSayaTamaNoKaijyo"]->setText(Q(f.NbrButton));
  Buttons["ButtonSayaKotei"]->setText(Q(f.KoteiButton));
  // Needs both conditions: never on tab 0, and on the other tabs only while the face asks for it.
  Buttons["ButtonIkatsuKaijo"]->setVisible(f.Tab != 0 && f.IkkatsuShown);
  LabeKotei->setText(Q(f.KoteiLabel));
  EditSayaYear->setText(Q(f.SayaYear));
  EditSayaNbr->setText(Q(f.SayaNbr));
  EditSaya->setText(Q(f.Saya));
  EditSayaCondition->setText(Q(f.Condition));
  EditSayaCondition->setStyleSheet(f.ConditionFall ? "color: blue" : "color: red");
  DateTimePicker->setDate(ToQDate(f.Picker));
  // Pairs each leg's controls with the same leg's texts, so that one body fills both panels.
  for (auto [c, l] : {std::pair{&A, &f.A}, std::pair{&B, &f.B}}) {
    c->Code->setText(Q(l->Code));
    c->Coname->setText(Q(l->Name));
    c->Market->setText(Q(l->Market));
    c->Kabuka->setText(Q(l->Kabuka));
    c->Kabuka->setStyleSheet(l->KabukaRed ? "color: red" : "color: black");
    c->Tani->setText(Q(l->Tani));
    c->Unit->setText(Q(l->Unit));
    c->KabuSu->setText(Q(l->KabuSu));
    c->UnitKingaku->setText(Q(l->UnitKingaku));
    c->Riron->setText(Q(l->Riron));
    c->ShikakeGaku->setText(Q(l->ShikakeGaku));
    c->Kubun->setText(Q(l->Kubun));
    c->KubunButton->setText(Q(l->KubunButton));
  }
  filling_ = false;
}

// Shows the constants face. The constants are loaded anew each time; a failed load is reported and
// the face shows what SayaTeisu holds then. While filling_ is set, the bars and check boxes take
// their values without changing a constant or redrawing the chart.
void TSayaShikakeForm::TeisuDisp() {
  if (OverlayHide) OverlayHide();
  ShikakeFace.Face = 1;
  filling_ = true;
  TabControlSikake->hide();
  PanelSayaNbr->hide();
  PanelA->hide();
  PanelB->hide();
  PanelData->hide();
  PanelTeisu->show();
  resize(215, 450);
  (void)platform::ReportStatus(SayaTeisuLoad(), "鞘定数設定");
  for (const SayaTeisuBoxType& b : SayaTeisuBoxes()) TeisuEdits[b.Name]->setText(QString::number(b.Get(SayaTeisu)));
  EditParabolicStep->setText(QString::number(SayaTeisu.ParabolicStep));
  EditParabolicLimit->setText(QString::number(SayaTeisu.ParabolicLimit));
  ScrollBar1->setValue(SayaTeisu.ParabolicStep);
  ScrollBar2->setValue(SayaTeisu.ParabolicLimit);
  const SayaViewRangeType view = SayaViewNow();
  ScrollBarKikan->setValue(view.Count);
  EditHyojiKikan->setText(QString::number(view.Count));
  // The maximum goes first. A start of 700 set while the old maximum was still 500 would be cut to
  // 500.
  ScrollBarStart->setMaximum(SayaScrollMax(view.Count));
  ScrollBarStart->setValue(view.First);
  static const uint8_t bits[] = {2, 4, 8, 0x10};
  for (int k = 0; k < 4; ++k) StcasChecks[k]->setChecked((SayaTeisu.StcasFlags & bits[k]) != 0);
  filling_ = false;
  show();
}

namespace {
using Cmd = std::function<void(TSayaShikakeForm&)>;
void Report(const platform::Status& st) { (void)platform::ReportStatus(st, "鞘仕掛設定"); }
// A posting told by the book's windows: one refused because the book's file
// changed since it was read comes with the question to read the book again.
void PostReport(const platform::Status& st) {
  // When nobody answers the question through the navigator, Ask gives false and the status is
  // reported the ordinary way.
  if (!nav::Ask(nav::TamaReport, st, std::string("鞘仕掛設定"))) Report(st);
}
// The commands that leave the pair alone (the form's place, its exits, the
// constants face, the view and the boxes' own texts); every other one changes
// or posts the pair and runs only while it is the pair the chart draws.
bool LeavesThePair(const std::string& name) {
  // The list names the exceptions, so a command added to the table and not entered here is treated
  // as one that changes the pair and is refused when the pair isn't held.
  static const std::set<std::string> names = {
      "ButtonTabSettei", "ButtonExit",  "ButtonTeisuExit", "ButtonSikakeSettei", "ButtonSayaHyojunSettei",
      "ButtonSayaTeisuSave", "ButtonToday", "ButtonKishu", "ButtonHonjitu", "ButtonCodeKensaku",
      "ButtonFukkatuA", "ButtonFukkatuB"};
  return names.count(name) != 0;
}
// Exactly the Ctrl key held at the click.
bool CtrlAlone(const TSayaShikakeForm& f) {
  // The mask drops every other state bit before comparing. Ctrl with Shift therefore doesn't count
  // as Ctrl alone.
  return (f.ClickShift() & (platform::ssShift | platform::ssCtrl | platform::ssAlt)) == platform::ssCtrl;
}
// The commands by control name, built at the first use and kept for the whole run. Since the table
// outlives any single form, the form comes in as an argument and is never captured.
const std::map<std::string, Cmd>& Commands() {
  static const std::map<std::string, Cmd> table = {
      {"EditCodeA", [](TSayaShikakeForm& f) { Report(ShikakeCodeEdit(gAsk, true, CtrlAlone(f))); }},
      {"EditCodeB", [](TSayaShikakeForm& f) { Report(ShikakeCodeEdit(gAsk, false, CtrlAlone(f))); }},
      {"EditConameA", [](TSayaShikakeForm& f) { if (CtrlAlone(f)) Report(ShikakeNameMarkCycle(true)); }},
      {"EditConameB", [](TSayaShikakeForm& f) { if (CtrlAlone(f)) Report(ShikakeNameMarkCycle(false)); }},
      {"EditKabukaA", [](TSayaShikakeForm&) { ShikakePriceEdit(gAsk, true); }},
      {"EditKabukaB", [](TSayaShikakeForm&) { ShikakePriceEdit(gAsk, false); }},
      {"LabelKabukaA", [](TSayaShikakeForm&) { Report(ShikakePriceNegate(true)); }},
      {"LabelKabukaB", [](TSayaShikakeForm&) { Report(ShikakePriceNegate(false)); }},
      {"EditTaniKabusuA", [](TSayaShikakeForm&) { Report(ShikakeTaniEdit(gAsk, true)); }},
      {"EditTaniKabusuB", [](TSayaShikakeForm&) { Report(ShikakeTaniEdit(gAsk, false)); }},
      {"ButtonFukkatuA", [](TSayaShikakeForm&) { ShikakeRestore(true); }},
      {"ButtonFukkatuB", [](TSayaShikakeForm&) { ShikakeRestore(false); }},
      {"ButtonBaibaiKubunA", [](TSayaShikakeForm&) { ShikakeKubunCycle(gAsk, true); }},
      {"ButtonBaibaiKubunB", [](TSayaShikakeForm&) { ShikakeKubunCycle(gAsk, false); }},
      {"ButtonSoukanKeisu", [](TSayaShikakeForm&) { ShikakeSoukan(); }},
      {"ButtonSayaTamaA", [](TSayaShikakeForm&) { PostReport(SayaTamaPost(gAsk, true)); }},
      {"ButtonSayaTamaB", [](TSayaShikakeForm&) { PostReport(SayaTamaPost(gAsk, false)); }},
      {"ButtonDoten", [](TSayaShikakeForm&) { SayaDotenArm(gAsk); }},
      {"ButtonSayaAOrder", [](TSayaShikakeForm&) { Report(ShikakeOrder(gAsk, true)); }},
      {"ButtonSayaBOrder", [](TSayaShikakeForm&) { Report(ShikakeOrder(gAsk, false)); }},
      {"ButtonHonjitu", [](TSayaShikakeForm&) { ShikakeHonjitu(); }},
      {"ButtonKabukaSairoku", [](TSayaShikakeForm&) { Report(ShikakeKabukaSairoku(gAsk)); }},
      {"ButtonSikakeKaijo", [](TSayaShikakeForm&) { Report(ShikakeKaijo(gAsk)); }},
      {"ButtonSayaKotei", [](TSayaShikakeForm&) { Report(ShikakeKotei()); }},
      {"LabeKotei", [](TSayaShikakeForm&) { Report(ShikakeKotei()); }},
      {"ButtonKousinSave", [](TSayaShikakeForm&) { Report(ShikakeKousinSave(gAsk)); }},
      {"ButtonTempTaihi", [](TSayaShikakeForm&) { Report(ShikakeTaihi()); }},
      {"ButtonCodeKensaku", [](TSayaShikakeForm&) { ShikakeCodeKensaku(gAsk); }},
      {"ButtonSayaTamaNoKaijyo", [](TSayaShikakeForm&) { ShikakeNbrButton(gAsk); }},
      {"EditSayaYear", [](TSayaShikakeForm&) { ShikakeYearEdit(gAsk); }},
      {"EditSayaNbr", [](TSayaShikakeForm&) { ShikakeNbrEdit(gAsk); }},
      {"ButtonIkatsuKaijo",
       [](TSayaShikakeForm&) {
         // Asked before anything is touched: a refusal leaves the pair as it was.
         if (!ShikakeFixedAsk(gAsk)) return;
         SayaPairRecordType& p = ShikakePair();
         // Entry and settlement each have a date and two prices, once as such and once in the Kari
         // fields. All four sets go to zero together, so none of them is left with a price but no
         // date.
         p.ShikakeDate = p.ShikakeKabukaA = p.ShikakeKabukaB = 0;
         p.KessaiDate = p.KessaiKabukaA = p.KessaiKabukaB = 0;
         p.KariShikakeDate = p.KariShikakeKabukaA = p.KariShikakeKabukaB = 0;
         p.KariKessaiDate = p.KariKessaiKabukaA = p.KariKessaiKabukaB = 0;
         // The cleared pair is saved first, then the form goes to tab 1 and is filled from it, and
         // the chart is drawn last. A save that fails is reported, and the form is refreshed all
         // the same.
         Report(SayaPairSave(ShikakeSubject.Subject()));
         SayaShikakeTabSet(1);
         SayaShikakeFill();
         nav::Call(nav::SayaChartDraw);
       }},
      {"ButtonSayaMeigaraSakujyo",
       [](TSayaShikakeForm&) {
         // The sense is the reverse of ShikakeFixedAsk: true means refused, and the command ends
         // there.
         if (ShikakeFixedRefuse(gAsk)) return;
         nav::Call(nav::SayaPairDel);
         nav::Call(nav::SayaChartDraw);
       }},
      {"ButtonMeigaraIrekae",
       [](TSayaShikakeForm&) {
         if (!ShikakeFixedAsk(gAsk)) return;
         // If the navigator call gives false, the legs are exchanged here: the three low bits of
         // Flags are flipped (5 becomes 2) and the codes, unit sizes and unit counts of A and B
         // are swapped. These belong together; swapping only some would mix the two legs. The pair
         // is saved on either path, before the chart reloads.
         if (!nav::Call(nav::SayaABHanten, ShikakeSubject.Subject().Row())) {
           SayaPairRecordType& p = ShikakePair();
           p.Flags ^= uint8_t(1 | 2 | 4);
           std::swap(SayaCodeA, SayaCodeB);
           std::swap(SayaTaniKabusuA, SayaTaniKabusuB);
           std::swap(SayaUnitA, SayaUnitB);
         }
         Report(SayaPairSave(ShikakeSubject.Subject()));
         nav::Call(nav::SayaChartReload);
         SayaShikakeFill();
       }},
      {"ButtonSikakeGyakuten",
       [](TSayaShikakeForm&) {
         nav::Call(nav::SayaHoukouToggle);
         SayaShikakeFill();
       }},
      {"ButtonOtherListSave",
       [](TSayaShikakeForm&) {
         // The dialog opens at the list in SayaSaveListPath, or in SayaFolder when there is none.
         // If the dialog gives no file, SayaSaveListPath itself is the target, and only when that
         // is empty too does the command end without saving.
         const std::string folder = SayaSaveListPath.empty() ? SayaFolder : SayaSaveListPath;
         auto target = platform::Dialogs().OpenFileName("他リスト保存", folder, "鞘リスト (*.TRY)");
         const std::string path = target ? *target : SayaSaveListPath;
         if (path.empty()) return;
         std::string told;
         Report(ShikakeOtherListSave(gAsk, path, told));
         if (!told.empty()) platform::ShowMessage(told);
       }},
      {"ButtonTabSettei",
       [](TSayaShikakeForm& f) {
         SayaTabBottom = SayaTabBottom == 1 ? 0 : 1;
         f.TabDisp();
       }},
      {"ButtonExit", [](TSayaShikakeForm&) {
         // The release is only asked for here; Run carries it out once this command has returned.
         ShikakeStop();
         ShikakeFace.Released = true;
       }},
      // the constants face
      {"ButtonTeisuExit", [](TSayaShikakeForm&) { ShikakeFace.Released = true; }},
      {"ButtonSikakeSettei", [](TSayaShikakeForm& f) { f.TabDisp(); }},
      {"ButtonSayaHyojunSettei",
       [](TSayaShikakeForm& f) {
         // The standard values are saved before TeisuDisp runs, because TeisuDisp loads the
         // constants again and would otherwise bring back the old ones. It doesn't touch the radio
         // buttons, so the first is checked separately.
         Report(SayaTeisuLoad());
         SayaTeisuStandard(SayaTeisu);
         Report(SayaTeisuSave());
         f.TeisuDisp();
         f.RadioStandard->setChecked(true);
       }},
      {"ButtonSayaTeisuSave",
       [](TSayaShikakeForm& f) {
         // 1 for the first radio button, 2 for the second, 0 if neither is checked. BuildTeisuFoot
         // reads the 2 with the same meaning.
         const int32_t screen = f.RadioStandard->isChecked() ? 1 : f.RadioSaya->isChecked() ? 2 : 0;
         Report(SayaTeisuStore(screen));
         ShikakeFace.Released = true;
         nav::Call(nav::SayaChartDraw);
       }},
      {"ButtonToday",
       [](TSayaShikakeForm& f) {
         if (SayaChartReady != 1) return;
         const SayaViewRangeType v = SayaViewToday(SayaViewNow());
         SayaViewApply(v);
         // The maximum has to fit the new count before the value is set, or the value might be
         // cut. A count of 200 gives a maximum of 800. filling_ isn't set here, so a bar that
         // moves also runs its own handler.
         f.ScrollBarStart->setMaximum(1000 - v.Count);
         f.ScrollBarStart->setValue(v.First);
         nav::Call(nav::SayaChartDraw);
       }},
      {"ButtonKishu",
       [](TSayaShikakeForm& f) {
         if (SayaChartReady != 1) return;
         SayaViewApply(SayaViewKishu(SayaViewNow()));
         f.ScrollBarStart->setMaximum(1000 - SayaViewNow().Count);
         f.ScrollBarStart->setValue(1);
         nav::Call(nav::SayaChartDraw);
       }},
  };
  return table;
}
}  // namespace

// Runs the command that belongs to a control's name. True means the click is used up, and
// eventFilter then stops the mouse event; false means the name has no command.
bool TSayaShikakeForm::Click(const std::string& name) {
  // The boxes of the constants face aren't in the command table. Each is edited on a copy of its
  // text, which goes back into the box whatever the status, and Run isn't involved, so there is
  // neither a redraw nor a release.
  if (const SayaTeisuBoxType* b = SayaTeisuBoxFind(name)) {
    std::string text = TeisuEdits[name]->text().toStdString();
    Report(SayaTeisuPeriodEdit(gAsk, *b, text));
    TeisuEdits[name]->setText(Q(text));
    return true;
  }
  const auto& table = Commands();
  auto it = table.find(name);
  if (it == table.end()) return false;
  // PairHeld has already told the user why, so the refused click still counts as handled.
  if (!LeavesThePair(name) && !PairHeld()) return true;
  const bool teisu = ShikakeFace.Face == 1;
  Run([&] { it->second(*this); });
  (void)teisu;
  return true;
}

// Called by the key preview before the focused control sees the key. An overlay face is asked
// first, then the key table. False lets the key go on to the control, which is how typing reaches
// the editable boxes.
bool TSayaShikakeForm::FormKeyDown(int vk, uint8_t shift) {
  if (OverlayKeyDown && OverlayKeyDown(vk, shift)) return true;
  // A row is chosen by the key together with Shift, Ctrl and Alt, the face and the tab, so one key
  // can mean different things on different tabs.
  const ShikakeKeyAt at{uint8_t(shift & (platform::ssShift | platform::ssCtrl | platform::ssAlt)), ShikakeFace.Face,
                        ShikakeFace.Tab};
  const ShikakeKeyRow* row = ShikakeKeyFind(vk, at);
  if (!row) return false;
  // A row without an action is there to stop the key: it is reported as handled and never reaches
  // the focused control.
  if (!row->Run) return true;
  // a key that changes the pair: only on the pair the form shows
  if (row->ChangesPair && !PairHeld()) return true;
  // The key rows don't receive the form, so the few things they may need from it are passed as
  // functions. They capture this form and are used only during the call below.
  ShikakeKeyHooks hooks;
  hooks.TabDisp = [this] { TabDisp(); };
  hooks.TeisuDisp = [this] { TeisuDisp(); };
  hooks.OnScreen = [this] { OnScreen(); };
  Run([&] { Report(row->Run(vk, gAsk, hooks)); });
  return true;
}

// Brings a window back whose corner lies outside the work area. Each coordinate is judged alone:
// at 2500, 300 in an area 1920 wide the window goes to 100, 300. An area of width or height zero
// skips that upper check, and a window already in place isn't moved.
void TSayaShikakeForm::OnScreen() {
  const QRect b = platform::KeptBounds(this);
  const QRect screen = platform::WorkArea();
  int l = b.x(), t = b.y();
  if (l < 0 || (screen.width() > 0 && l > screen.width())) l = 100;
  if (t < 0 || (screen.height() > 0 && t > screen.height())) t = 100;
  if (l != b.x() || t != b.y()) platform::PlaceKept(this, QRect(l, t, b.width(), b.height()));
}

void TSayaShikakeForm::keyPressEvent(QKeyEvent* e) {
  // the keys came through the form's key table first (the key preview);
  // Esc does not close the dialog past it
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

// Puts the picker back to the date the form holds. It does nothing when they already agree;
// filling_ keeps the dateChanged handler from calling it again while the date is set.
void TSayaShikakeForm::PickerBack() {
  if (!DateTimePicker || DateTimePicker->date() == ToQDate(ShikakeFace.Picker)) return;
  filling_ = true;
  DateTimePicker->setDate(ToQDate(ShikakeFace.Picker));
  filling_ = false;
}

bool TSayaShikakeForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DateTimePicker) {
    // the picker's own steps: no date is picked by them
    if (platform::DatePickerStep(event)) return true;
  } else if (event->type() == QEvent::Hide && calendarPopup_ && watched == calendarPopup_.data()) {
    // the calendar closed: the date picked, or none
    PickerBack();
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    const std::string name = watched->objectName().toStdString();
    auto* ed = qobject_cast<QLineEdit*>(watched);
    // The modifier keys are kept only while Click runs, for commands that differ with Ctrl.
    // Clearing them afterwards keeps a later command from seeing an old Ctrl.
    clickShift_ = platform::ShiftStateOf(static_cast<QMouseEvent*>(event)->modifiers());
    // A release in an editable box is left to the box, so the cursor can be placed there.
    // Read-only boxes and labels go to Click.
    const bool done = (!ed || ed->isReadOnly()) && Click(name);
    clickShift_ = 0;
    if (done) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TSayaShikakeForm::closeEvent(QCloseEvent* e) {
  RunFlag = 0;
  // the pair settings changed on the form are kept; a save refused keeps the
  // window with them, saying why
  if (platform::Status st = SayaTeisuSave(); !st) {
    Report(platform::Status::Error(st.Message() + "\n鞘の設定を保存できなかったため、画面を閉じませんでした。",
                                   st.Detail()));
    // An ignored close also leaves the form undeleted. The saving is tried before the place is
    // stored and the pair is left, so a window that stays open is still linked to its pair.
    e->ignore();
    return;
  }
  (void)FormPlaceSave(kPosKey, this);
  SayaShikakeLinked = 0;
  ShikakeExit();
  QDialog::closeEvent(e);
}

// A released form lives on until its deferred deletion. By then it no longer speaks for the pair,
// so this and the two functions below answer that there is nothing to save.
platform::Status TSayaShikakeForm::FolderSave() {
  if (released_) return {};
  return ShikakeFolderSave();
}

bool TSayaShikakeForm::Unsaved() const { return !released_ && ShikakeUnsaved(); }

platform::Status TSayaShikakeForm::FolderSaveCheck() const {
  if (released_) return {};
  return ::ShikakeFolderSaveCheck();
}

// Takes the window down without a close event. It may be reached twice before the deletion, so the
// second call does nothing. Unlike closeEvent it goes on when the constants can't be saved and
// only reports it, and it calls ShikakeExit only if ShikakeNewFlag is set.
void TSayaShikakeForm::Release() {
  if (released_) return;
  released_ = true;
  (void)FormPlaceSave(kPosKey, this);
  // the pair settings changed on the form are kept, as when it is closed
  Report(SayaTeisuSave());
  SayaShikakeLinked = 0;
  if (ShikakeNewFlag) ShikakeExit();
  // Cleared at once, not at the deletion, so that the navigator sees no form from here on and a
  // new opening makes a fresh one.
  SayaShikakeForm = nullptr;
  hide();
  // Deferred because Run and the click or key handler of this same form may still be on the stack;
  // a direct delete would pull the object from under them.
  deleteLater();
}

namespace {
// The constructor stores the new form in SayaShikakeForm itself, so the result of new isn't needed
// here. Callers always get a live form.
TSayaShikakeForm& FormMade() {
  if (!SayaShikakeForm) new TSayaShikakeForm;
  return *SayaShikakeForm;
}
}  // namespace

// Connects the form to the chart menu and to the navigator. Each function looks at SayaShikakeForm
// when it is called and captures no form, so one registration serves all the forms opened later.
void RegisterSayaShikakeWindows() {
  // the chart menu's size cycle docks the chart beside the form
  SayaMenuLink.ShikakeBounds = [](int32_t& l, int32_t& t, int32_t& w, int32_t& h) {
    // False tells the menu that there is no form to dock to; the four values are then left
    // untouched.
    if (!SayaShikakeForm) return false;
    const QRect b = platform::KeptBounds(SayaShikakeForm);
    l = b.x(), t = b.y(), w = b.width(), h = b.height();
    return true;
  };
  SayaMenuLink.ShikakeMove = [](int32_t l, int32_t t) {
    if (SayaShikakeForm)
      platform::PlaceKept(SayaShikakeForm, QRect(l, t, SayaShikakeForm->width(), SayaShikakeForm->height()));
  };
  nav::Register(nav::SayaShikakeFormExists, [] { return !SayaShikakeForm.isNull(); });
  nav::Register(nav::SayaShikakeFormRelease, [] {
    if (SayaShikakeForm) SayaShikakeForm->Release();
  });
  // Works as a switch: with a form present it is released and nothing opens. Otherwise the state
  // is prepared before the form is made and shown.
  nav::Register(nav::SayaShikakeOpen, [] {
    if (SayaShikakeForm) {
      SayaShikakeForm->Release();
      return;
    }
    SayaShikakeOpenPrepare();
    FormMade().TabDisp();
  });
  nav::Register(nav::SayaShikakeTabDisp, [] {
    // Noted before FormMade creates the form. A form that is already there is only laid out again
    // and its state isn't prepared anew.
    const bool fresh = !SayaShikakeForm;
    if (fresh) SayaShikakeOpenPrepare();
    FormMade().TabDisp();
  });
  nav::Register(nav::SayaShikakeDisp, [] {
    // On the constants face there is nothing to refresh, because Disp fills the controls of the
    // tab face only.
    if (!SayaShikakeForm || ShikakeFace.Face != 0) return;
    SayaShikakeFollow();
    SayaShikakeForm->Disp();
  });
  nav::Register(nav::SayaTeisuDisp, [] { FormMade().TeisuDisp(); });
  RegisterSayaSimCndtnWindows();
}
