// The list maker window's value and trend screens: the panel the PBR method
// and the linear correlation share (universe, conditions, target list, sort),
// the ratiocator panel, the group names and the run after a daily price read.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "app/AppState.h"
#include "app/ListState.h"
#include "app/Navigator.h"
#include "chart/ChartLin.h"
#include "lists/LinerScreen.h"
#include "lists/ListMake.h"
#include "lists/ListMakerReport.h"
#include "lists/ListMakerSort.h"
#include "lists/PbrScreen.h"
#include "lists/RecioScreen.h"
#include "lists/ui/ListMakeForm.h"
#include "platform/Dialogs.h"
#include "platform/ui/CanvasWidget.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/TextGridView.h"
#include "prices/SaishinKabuka.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

constexpr int kSakuseiHeight = 205;
// Left edges inside the shared panel ("銘柄リスト", "有効/活動", "ＰＢＲデフレーター",
// "抽出条件", "銘柄抽出先" side by side for the PBR method).
constexpr int kListLeft = 10, kListWidth = 130;
// The columns chain from left to right, so changing one width shifts all that follow: 10 + 130
// puts this one at 140, the deflator at 220, the conditions at 370 and the target list at 710,
// which ends at 840.
constexpr int kYkLeft = kListLeft + kListWidth, kYkWidth = 80;
constexpr int kDeflLeft = kYkLeft + kYkWidth, kDeflWidth = 150;
constexpr int kCondLeft = kDeflLeft + kDeflWidth, kCondWidth = 340;
constexpr int kOutLeft = kCondLeft + kCondWidth, kOutWidth = 130;
// Tops of the date box, which is positioned in the surface's coordinates and not inside the shared
// panel, so these do not count from the panel's own top.
constexpr int kDateTopPbr = 160, kDateTopLiner = 140;

// The order must match the captions array in BuildSakuseiPanel, which pairs name and caption by
// index. Index 6, CheckBoxGenList, is the box ticked at the start.
const char* const kUniverseBoxes[] = {"CheckBoxTyo1Taishaku", "CheckBoxTyo1Gen", "CheckBoxTyo2", "CheckBoxJSDQ",
                                      "CheckBoxMothr",        "CheckBoxAll",     "CheckBoxGenList", "CheckBoxSaya"};

// Masks in TeisuRec.BaiBaiLineFlags. They are separate bits, so setting or clearing one chart line
// leaves the other line and the remaining flags alone.
int32_t PbrLineBit() { return 8; }
int32_t LinerLineBit() { return 16; }

}  // namespace

// ---- building ---------------------------------------------------------------------------------------

QGroupBox* TListMakeForm::AddRadioGroup(QWidget* parent, const char* name, const char* caption,
                                        const std::vector<const char*>& items, int chosen, int x, int y, int w, int h,
                                        void (TListMakeForm::*handler)()) {
  // Builds a titled box with one radio button per item and uses the item's index as its button id,
  // so RadioIndex returns positions in the items list. Reordering the items therefore changes what
  // the run and sort functions receive.
  auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
  box->setObjectName(name);
  box->setGeometry(x, y, w, h);
  auto* group = new QButtonGroup(box);
  // Spreads the buttons over the height left below the title, but never closer than 16 pixels: 7
  // items in a height of 150 give 126 / 7 = 18. Too many items for the height run out of the box
  // at the bottom.
  const int step = std::max(16, (h - 24) / std::max<int>(1, int(items.size())));
  for (size_t k = 0; k < items.size(); ++k) {
    auto* b = new QRadioButton(QString::fromUtf8(items[k]), box);
    b->setObjectName(QString::fromUtf8(name) + QString::number(k));
    b->setGeometry(8, 18 + int(k) * step, w - 12, 18);
    // Without focus on the radio buttons, clicking one leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    group->addButton(b, int(k));
  }
  // An index outside the items finds no button, so nothing is checked and RadioIndex returns -1.
  // The handler does not run for this first choice, because idClicked reports clicks and not
  // setChecked.
  if (QAbstractButton* b = group->button(chosen)) b->setChecked(true);
  if (handler) connect(group, &QButtonGroup::idClicked, this, [this, handler](int) { (this->*handler)(); });
  // The box goes into boxes_ and not panels_, so that HideAll does not hide it; SakuseiPanelShow
  // sets the visibility of the groups in the shared panel itself.
  radios_[name] = group;
  boxes_[name] = box;
  return box;
}

// The label is registered under its name for Label(); using a name twice would replace the earlier
// entry in the map while both widgets stay on the panel.
QLabel* TListMakeForm::AddLabel(QWidget* parent, const char* name, const std::string& text, int x, int y, int w) {
  auto* l = new QLabel(Q(text), parent);
  l->setObjectName(name);
  l->setGeometry(x, y, w, 18);
  labels_[name] = l;
  return l;
}

QLabel* TListMakeForm::Label(const std::string& name) const {
  auto it = labels_.find(name);
  return it == labels_.end() ? nullptr : it->second;
}

// Returns -1 both for an unknown name and for a group with nothing checked. Callers that pass the
// index on wrap it in std::max(0, ...), which turns that case into the first item.
int TListMakeForm::RadioIndex(const std::string& name) const {
  auto it = radios_.find(name);
  return it == radios_.end() ? -1 : it->second->checkedId();
}

void TListMakeForm::SetRadio(const std::string& name, int index) {
  auto it = radios_.find(name);
  if (it == radios_.end()) return;
  // Uses click() instead of setChecked() so that idClicked fires and the group's handler runs as
  // it does for the user. An index without a button is ignored.
  if (QAbstractButton* b = it->second->button(index)) b->click();
}

// Creates the controls of both the PBR method and the linear correlation on one panel. Several
// overlap on purpose; SakuseiPanelShow later shows one set, hides the other and moves the shared
// controls into place.
void TListMakeForm::BuildSakuseiPanel() {
  auto* p = new QGroupBox(QString::fromUtf8("PBR法"), surface_);
  p->setObjectName("GroupBoxMeigaraSakusei");
  p->resize(900, kSakuseiHeight);
  panels_["GroupBoxMeigaraSakusei"] = p;

  // The universe.
  auto* list = new QGroupBox(QString::fromUtf8("銘柄リスト"), p);
  list->setObjectName("GroupBoxMeigaraList");
  list->setGeometry(kListLeft, 15, kListWidth, 185);
  boxes_["GroupBoxMeigaraList"] = list;
  const char* captions[] = {"東証１部貸借銘柄", "東証１部現物銘柄", "２部銘柄", "JASDAQ",
                            "MOTHER",           "全銘柄",           "現銘柄リスト", "鞘銘柄"};
  for (int k = 0; k < 8; ++k) {
    QCheckBox* c = AddCheck(list, kUniverseBoxes[k], captions[k], k == 6, 6, 16 + 20 * k, kListWidth - 10);
    const std::string n = kUniverseBoxes[k];
    // toggled also fires when code changes a box, so the presets and the automatic run get the
    // same exclusion rules as a user's click. It is connected after AddCheck has set the first
    // state, so building the panel does not trigger it.
    connect(c, &QCheckBox::toggled, this, [this, n](bool) { UniverseBoxClick(n); });
  }
  AddRadioGroup(p, "RadioGroupYukouKatsudou", "有効/活動", {"有効銘柄", "活動銘柄"}, 0, kYkLeft, 15, kYkWidth, 70);

  // PBR deflator.
  auto* defl = new QGroupBox(QString::fromUtf8("ＰＢＲデフレーター"), p);
  defl->setObjectName("GroupBoXTyo1buAvrgPBR");
  defl->setGeometry(kDeflLeft, 15, kDeflWidth, 110);
  boxes_["GroupBoXTyo1buAvrgPBR"] = defl;
  AddLabel(defl, "LabelTosho1PBR", "東証１部平均PBR", 6, 20, 100);
  AddEdit(defl, "EditTosho1PBR", "", 106, 20, 38);
  // textChanged fires for typed and for fetched text alike, so the floor PBR follows the average
  // whichever way it arrives.
  connect(Edit("EditTosho1PBR"), &QLineEdit::textChanged, this, [this] { EditTosho1PBRChange(); });
  AddLabel(defl, "LabelSokonePBR", "底値ＰＢＲ", 6, 46, 100);
  AddEdit(defl, "EditSokonePBR", "", 106, 46, 38);
  AddButton(defl, "ButtonTYOPBRGet", "最新取得", 40, 76, 100, &TListMakeForm::ButtonTYOPBRGetClick);

  // Conditions.
  auto* cond = new QGroupBox(QString::fromUtf8("抽出条件"), p);
  cond->setObjectName("GroupBoxSelctCondtn");
  cond->setGeometry(kCondLeft, 15, kCondWidth, 145);
  boxes_["GroupBoxSelctCondtn"] = cond;
  // One line of the condition table: the check box, its lower and upper edit, and the unit text.
  // The names must agree with those in PbrConditionsRead and PbrConditionsShow, which look the
  // controls up by string.
  struct Row {
    const char* check;
    const char* caption;
    const char* min;
    const char* minText;
    const char* max;
    const char* maxText;
    const char* unit;
    bool on;
  } rows[] = {
      {"CheckBoxJikoShihonHI", "自己資本比率", "EditJiikoShihonMin", "75", "EditJiikoShihonMax", "100", "％", true},
      {"CheckBoxHitoKabuShisan", "一株純資産", "EditHitoKabuShisanMin", "1500", "EditHitoKabuShisanMax", "",
       "円/株(最大値はＮＵＬ)", true},
      {"CheckBoxSafetyPoint", "安全ポイント", "EditSaftyPointMin", "1125", "EditSaftyPointMax", "",
       "円/株(最大値はＮＵＬ)", false},
      {"CheckBoxPBR", "ＰＢＲ", "EditPBRMin", "0", "EditPBRMax", "0.5", "倍", false},
      {"CheckBoxPnCR", "ＰｎＣＲ", "EditPnCRMin", "0", "EditPnCRMax", "2.4", "倍", false},
  };
  // Rows start at 16 and step by 21, giving 16, 37, 58, 79 and 100. The y left after the loop,
  // 121, places the two preset buttons, so a sixth row would push them towards the bottom of the
  // 145 high box.
  int y = 16;
  for (const auto& r : rows) {
    AddCheck(cond, r.check, r.caption, r.on, 6, y, 98);
    AddEdit(cond, r.min, r.minText, 104, y, 44);
    auto* tilde = new QLabel(QString::fromUtf8("～"), cond);
    tilde->setGeometry(150, y, 14, 18);
    AddEdit(cond, r.max, r.maxText, 164, y, 44);
    auto* unit = new QLabel(QString::fromUtf8(r.unit), cond);
    unit->setGeometry(212, y, 126, 18);
    y += 21;
  }
  // Whether the safety point can be chosen depends on the other conditions, so it is worked out
  // again from the whole panel when this box or the next one changes.
  connect(CheckBox("CheckBoxJikoShihonHI"), &QCheckBox::toggled, this, [this](bool) {
    CheckBox("CheckBoxSafetyPoint")->setEnabled(PbrSafetyEnabled(PbrConditionsRead()));
  });
  connect(CheckBox("CheckBoxHitoKabuShisan"), &QCheckBox::toggled, this, [this](bool) {
    CheckBox("CheckBoxSafetyPoint")->setEnabled(PbrSafetyEnabled(PbrConditionsRead()));
  });
  // A click of the user's (not a preset filling the boxes) moves the line bit.
  connect(CheckBox("CheckBoxPBR"), &QCheckBox::clicked, this, [this] { CheckBoxPBRClick(); });
  AddButton(cond, "ButtonHyojunSettei", "標準設定", 60, y, 100, &TListMakeForm::ButtonHyojunSetteiClick);
  AddButton(cond, "ButtonKakudaiSettei", "拡大設定", 170, y, 100, &TListMakeForm::ButtonKakudaiSetteiClick);

  // Target lists: the PBR method's five, the linear correlation's six.
  AddRadioGroup(p, "RadioGroupListOut", "銘柄抽出先", {"A：", "B：", "C：", "注目銘柄", "表示銘柄"}, 3, kOutLeft, 15,
                kOutWidth, 130);
  // Shares its place with RadioGroupListOut and has one more target. The first three captions stop
  // after the colon because the group names are laid over them as separate labels.
  AddRadioGroup(p, "RadioGroupListOut2", "銘柄抽出先",
                {"A：", "B：", "C：", "注目銘柄", "表示銘柄", "上昇下降銘柄"}, 2, kOutLeft, 15, kOutWidth, 145);
  // The names of the groups Ａ to Ｃ sit in borderless boxes that are children of the panel, not of
  // a radio group, so one set serves both target lists. GroupLabelsShow moves them onto whichever
  // list is visible.
  for (int g = 0; g < 3; ++g) {
    const std::string tag(1, char('A' + g));
    auto* box = new QGroupBox(p);
    box->setObjectName(Q("GroupBox" + tag));
    box->resize(kOutWidth - 50, 18);
    box->setFlat(true);
    box->setStyleSheet("QGroupBox{border:0;margin:0;padding:0}");
    // The filter is put on the box here and on the label below, since the label covers the box and
    // would otherwise receive the mouse events unseen by the window's eventFilter.
    box->installEventFilter(this);
    boxes_["GroupBox" + tag] = box;
    QLabel* l = AddLabel(box, ("Label" + tag).c_str(), TeisuRec.MeigaraGroupName[g].Get(), 0, 0, kOutWidth - 50);
    l->installEventFilter(this);
    l->setCursor(Qt::PointingHandCursor);
  }

  // The chart lines and the basic data.
  AddCheck(p, "CheckBoxPBRDisp", "基準ＢＰＲチャート非表示", false, kYkLeft + 10, 150, 200);
  // Runs on any change of state, by the user or by code, and writes the settings file at once.
  // Code that only wants to display the stored state must block the signals, as PBRHouDisp does.
  connect(CheckBox("CheckBoxPBRDisp"), &QCheckBox::toggled, this, [this](bool on) {
    CheckBox("CheckBoxPBRDisp")->setText(QString::fromUtf8(on ? "基準ＢＰＲチャート表示" : "基準ＢＰＲチャート非表示"));
    if (on) TeisuRec.BaiBaiLineFlags |= PbrLineBit();
    else TeisuRec.BaiBaiLineFlags &= ~PbrLineBit();
    platform::ReportStatus(TeisuSave(TeisuFilePath));
  });
  AddButton(p, "ButtonMeigaraKiDataGet", "銘柄基礎データー取得", kYkLeft + 10, 175, 160,
            &TListMakeForm::ButtonMeigaraKiDataGetClick);
  AddCheck(p, "CheckBoxLinerMokuhyo", "Ｌｉｎｅｒ目標株価非表示", false, kYkLeft + 10, 120, 200);
  // The counterpart for the target price line: same immediate save, other bit. LinerHouDoClick
  // blocks this signal while it shows the stored state.
  connect(CheckBox("CheckBoxLinerMokuhyo"), &QCheckBox::toggled, this, [this](bool on) {
    CheckBox("CheckBoxLinerMokuhyo")
        ->setText(QString::fromUtf8(on ? "Ｌｉｎｅｒ目標株価表示" : "Ｌｉｎｅｒ目標株価非表示"));
    if (on) TeisuRec.BaiBaiLineFlags |= LinerLineBit();
    else TeisuRec.BaiBaiLineFlags &= ~LinerLineBit();
    platform::ReportStatus(TeisuSave(TeisuFilePath));
  });

  // The linear correlation's own choices.
  AddRadioGroup(p, "RadioGroupAsi", "足選択", {"日足", "週足", "月足"}, 2, 0, 15, 80, 100,
                &TListMakeForm::RadioGroupAsiClick);
  auto* count = new QGroupBox(QString::fromUtf8("データー数"), p);
  count->setObjectName("GroupBoxDataNmber");
  count->resize(140, 70);
  boxes_["GroupBoxDataNmber"] = count;
  // The text is not checked while typing; LinerDoClick validates it when the run starts.
  AddEdit(count, "EditDataNmber", "3", 10, 20, 50);
  AddLabel(count, "LabelDataNmber", "（標準個数：３）", 10, 44, 125);

  // Run, close and the sorts.
  AddButton(p, "PBRGet", "実行", 0, 165, 55, &TListMakeForm::PBRGetClick);
  // Lies exactly over PBRGet; SakuseiPanelShow makes one of the two visible.
  AddButton(p, "LinerDo", "実行", 0, 165, 55, &TListMakeForm::LinerDoClick);
  AddButton(p, "ButtonEnd", "終了", 0, 165, 55, &TListMakeForm::ButtonEndClick);
  // The item order is the sort number handed to PbrResultSort. The group and its button stay
  // hidden until a run has finished, when PBRHouCalc places them at the right edge.
  AddRadioGroup(p, "RadioGroupSortPBR", "ソート",
                {"ＣＯＤＥ順", "自己資本比順", "一株資産順", "ＰＢＲ順", "ＰｎＣＲ順", "配当性向順", "成績順"}, 0, 0,
                15, 100, 150);
  AddButton(p, "ButtonSortPBRDo", "ソート実行", 0, 170, 90, &TListMakeForm::ButtonSortPBRDoClick);
  AddRadioGroup(p, "RadioGroupSortLiner", "ソート", {"CODE順", "相関係数順", "成績順"}, 0, 0, 15, 100, 100);
  AddButton(p, "ButtonSortLinerDo", "ソート実行", 0, 165, 90, &TListMakeForm::ButtonSortLinerDoClick);
}

// Builds the ratiocator's panel with its own date picker, recioPicker_, which is independent of
// the date box used by the other two screens here.
void TListMakeForm::BuildRecioPanel() {
  auto* p = new QGroupBox(QString::fromUtf8("レシオケーター算出"), surface_);
  p->setObjectName("GroupBoxReciocatorCal");
  p->resize(840, 135);
  panels_["GroupBoxReciocatorCal"] = p;
  AddLabel(p, "LabelRecioNote", "有効銘柄のレシオケーターを算出します。", 10, 18, 250);
  auto* date = new QGroupBox(QString::fromUtf8("実行期日"), p);
  date->setGeometry(10, 36, 250, 70);
  recioPicker_ = new QDateEdit(date);
  recioPicker_->setObjectName("DateTimePickerRecioctr");
  recioPicker_->setDisplayFormat("yyyy/MM/dd");
  recioPicker_->setGeometry(5, 18, 100, 22);
  recioPicker_->installEventFilter(this);
  AddButton(date, "ButtonYearTop", "チャート左端期日", 108, 17, 137, &TListMakeForm::ButtonYearTopClick);
  AddButton(date, "ButtonYearStart", "年初", 5, 43, 40, &TListMakeForm::ButtonYearStartClick);
  AddButton(date, "ButtonPrevYear", "前年", 47, 43, 40, &TListMakeForm::ButtonPrevYearClick);
  AddButton(date, "ButtonNextYear", "次年", 89, 43, 40, &TListMakeForm::ButtonNextYearClick);
  AddButton(date, "ButtonPrevMonthRecioctr", "前月", 131, 43, 40, &TListMakeForm::ButtonPrevMonthRecioctrClick);
  AddButton(date, "ButtonNextMonthRecioctr", "次月", 173, 43, 40, &TListMakeForm::ButtonNextMonthRecioctrClick);
  AddButton(p, "ButtonNewestDate", "最新株価期日日", 265, 14, 110, &TListMakeForm::ButtonNewestDateClick);
  // ButtonRecioctrDoClick tests both this group and the next one for index 1, so the order of the
  // two items decides how the calculation runs.
  AddRadioGroup(p, "RadioGroupKisokikan", "対比期間", {"１ 年間", "基準日当日"}, 0, 265, 40, 110, 66);
  AddRadioGroup(p, "RadioGroupReciocatrCalKikabn", "レシオケータ計算期間", {"実行期日以降１年", "最新株価迄の１年"}, 0,
                380, 14, 125, 66);
  // Eight items at the minimum step of 16 would put the last button at 18 + 7 * 16 = 130, below
  // the box height of 94. The buttons are therefore set again in two columns just after.
  AddRadioGroup(p, "RadioGroupReciocatrOutput", "表示銘柄リスト",
                {"有効銘柄", "活動銘柄", "鞘銘柄", "日経２２５銘柄", "東証１部銘柄", "東証２部銘柄", "新興市場銘柄",
                 "現銘柄リスト"},
                0, 508, 8, 192, 94);
  // Eight items: two columns of four.
  if (QButtonGroup* g = radios_["RadioGroupReciocatrOutput"])
    for (int k = 0; k < 8; ++k) g->button(k)->setGeometry(4 + (k / 4) * 93, 16 + (k % 4) * 19, 93, 18);
  AddRadioGroup(p, "RadioGroupSort", "ソート", {"レシオケーター正順", "レシオケーター逆順", "銘柄ＣＯＤＥ順"}, 0, 703,
                8, 134, 94);
  recioProgress_ = new QProgressBar(p);
  recioProgress_->setObjectName("ProgressBarRecioCtr");
  // The range matches the clamp to 0..100 applied to the progress values in ButtonRecioctrDoClick.
  recioProgress_->setRange(0, 100);
  recioProgress_->setGeometry(380, 110, 170, 16);
  AddButton(p, "ButtonRecioctrDo", "実行", 558, 106, 55, &TListMakeForm::ButtonRecioctrDoClick);
  AddButton(p, "ButtonRecioctrSortDo", "ソート実行・リスト表示", 618, 106, 155,
            &TListMakeForm::ButtonRecioctrSortDoClick);
  AddButton(p, "ButtonRecioctrFinish", "終了", 778, 106, 55, &TListMakeForm::ButtonRecioctrFinishClick);
}

// ---- the shared panel -----------------------------------------------------------------------------------

int TListMakeForm::GridTop() const { return gridView_->y(); }

// Lays the three group names beside the first three radio buttons of the given target list. The
// list must already be at its final place, since the positions are taken from it.
void TListMakeForm::GroupLabelsShow(QGroupBox* listOut) {
  for (int g = 0; g < 3; ++g) {
    const std::string tag(1, char('A' + g));
    QGroupBox* box = Panel("GroupBox" + tag);
    // With the list at y = 15 the names land at 34, 54 and 74, against radio buttons at 33, 54 and
    // 75 in the five-item list. Changing that list's height or item count changes its step and
    // needs new numbers here.
    box->move(listOut->x() + 40, listOut->y() + 11 + 20 * g + 8);
    box->show();
    // The boxes are siblings of the radio group, so they must be raised or the group would cover
    // them.
    box->raise();
    // The name is taken from the settings again at each showing, so a changed name appears without
    // rebuilding the panel.
    Label("Label" + tag)->setText(Q(TeisuRec.MeigaraGroupName[g].Get()));
  }
}

// While ticked, the box names the list it stands for by the current ListTitle. It has to be called
// again after anything that may change the title, as the runs and the sort below do.
void TListMakeForm::GenListCaption() {
  QCheckBox* gen = CheckBox("CheckBoxGenList");
  if (gen->isChecked()) gen->setText(Q("現リスト（" + ListTitle + ")"));
  else gen->setText(QString::fromUtf8("現銘柄リスト"));
}

// Keeps the universe boxes consistent: all stocks excludes the other seven, the current list
// excludes the other seven, and a market or CheckBoxSaya excludes just those two. Tyo2 and JSDQ
// may thus be ticked together, but ticking All clears both.
void TListMakeForm::UniverseBoxClick(const std::string& name) {
  if (universeGuard_) return;
  QCheckBox* box = CheckBox(name);
  // Unticking never ticks another box, so all eight may end up off; the current-list box still
  // needs its plain caption back.
  if (!box || !box->isChecked()) {
    if (name == "CheckBoxGenList") GenListCaption();
    return;
  }
  // Each setChecked below fires toggled and enters this method again. The guard makes those calls
  // return at once, so one click is handled once.
  universeGuard_ = true;
  auto off = [this](const char* n) { CheckBox(n)->setChecked(false); };
  if (name == "CheckBoxAll") {
    for (const char* n : {"CheckBoxTyo1Taishaku", "CheckBoxTyo1Gen", "CheckBoxTyo2", "CheckBoxJSDQ", "CheckBoxMothr",
                          "CheckBoxSaya", "CheckBoxGenList"})
      off(n);
  } else if (name == "CheckBoxGenList") {
    for (const char* n : kUniverseBoxes)
      if (name != n) off(n);
  } else {
    off("CheckBoxAll");
    off("CheckBoxGenList");
  }
  universeGuard_ = false;
  // If the current-list box was cleared under the guard, its own call returned before touching the
  // caption, so it is refreshed here.
  GenListCaption();
}

// Snapshot of the universe boxes for a run. It relies on UniverseBoxClick for the exclusions and
// does not check them again.
UniverseChoice TListMakeForm::UniverseRead() const {
  UniverseChoice c;
  c.tyo1Taishaku = CheckBox("CheckBoxTyo1Taishaku")->isChecked();
  c.tyo1Gen = CheckBox("CheckBoxTyo1Gen")->isChecked();
  c.tyo2 = CheckBox("CheckBoxTyo2")->isChecked();
  c.jsdq = CheckBox("CheckBoxJSDQ")->isChecked();
  c.mothr = CheckBox("CheckBoxMothr")->isChecked();
  c.all = CheckBox("CheckBoxAll")->isChecked();
  c.genList = CheckBox("CheckBoxGenList")->isChecked();
  c.saya = CheckBox("CheckBoxSaya")->isChecked();
  c.yukouKatsudou = std::max(0, RadioIndex("RadioGroupYukouKatsudou"));
  return c;
}

// Copies the limits as the text that stands in the edits, without parsing, so an empty field stays
// distinguishable from a zero.
PbrConditions TListMakeForm::PbrConditionsRead() const {
  PbrConditions c;
  auto text = [this](const char* n) { return S(Edit(n)->text()); };
  c.jiko = CheckBox("CheckBoxJikoShihonHI")->isChecked();
  c.hito = CheckBox("CheckBoxHitoKabuShisan")->isChecked();
  c.safety = CheckBox("CheckBoxSafetyPoint")->isChecked();
  c.pbr = CheckBox("CheckBoxPBR")->isChecked();
  c.pncr = CheckBox("CheckBoxPnCR")->isChecked();
  c.jikoMin = text("EditJiikoShihonMin");
  c.jikoMax = text("EditJiikoShihonMax");
  c.hitoMin = text("EditHitoKabuShisanMin");
  c.hitoMax = text("EditHitoKabuShisanMax");
  c.safetyMin = text("EditSaftyPointMin");
  c.safetyMax = text("EditSaftyPointMax");
  c.pbrMin = text("EditPBRMin");
  c.pbrMax = text("EditPBRMax");
  c.pncrMin = text("EditPnCRMin");
  c.pncrMax = text("EditPnCRMax");
  return c;
}

// Fills the panel from a set of conditions. setChecked does not emit clicked, so showing a preset
// or the stored conditions leaves the PBR line bit as it was.
void TListMakeForm::PbrConditionsShow(const PbrConditions& c) {
  CheckBox("CheckBoxJikoShihonHI")->setChecked(c.jiko);
  CheckBox("CheckBoxHitoKabuShisan")->setChecked(c.hito);
  CheckBox("CheckBoxSafetyPoint")->setChecked(c.safety);
  CheckBox("CheckBoxPBR")->setChecked(c.pbr);
  CheckBox("CheckBoxPnCR")->setChecked(c.pncr);
  auto set = [this](const char* n, const std::string& v) { Edit(n)->setText(Q(v)); };
  set("EditJiikoShihonMin", c.jikoMin);
  set("EditJiikoShihonMax", c.jikoMax);
  set("EditHitoKabuShisanMin", c.hitoMin);
  set("EditHitoKabuShisanMax", c.hitoMax);
  set("EditSaftyPointMin", c.safetyMin);
  set("EditSaftyPointMax", c.safetyMax);
  set("EditPBRMin", c.pbrMin);
  set("EditPBRMax", c.pbrMax);
  set("EditPnCRMin", c.pncrMin);
  set("EditPnCRMax", c.pncrMax);
  // Repeated at the end because the toggled handlers above read a half-filled panel, and do not
  // run at all when neither of their boxes changes.
  CheckBox("CheckBoxSafetyPoint")->setEnabled(PbrSafetyEnabled(c));
}

// Sets the date picker from the current bar. When that bar is out of range, undated or later than
// today, it switches to daily bars and loads the first stock of the list, so the list must be
// loaded beforehand.
void TListMakeForm::BaseDateSet() {
  if (CurBarIndex == 0) CurBarIndex = 1000;
  // The range tests come first so that BarArray is not read with an index outside first..last.
  if (CurBarIndex < BarArrayFirst || CurBarIndex > BarArrayLast || BarArray[CurBarIndex].Date == 0 ||
      BarArray[CurBarIndex].Date > TodayDate) {
    // Pulls the index into 1..1000 before it is used again below: 1200 becomes 1000, while an
    // index of 500 that merely had no date stays 500.
    CurBarIndex = std::clamp(CurBarIndex, 1, 1000);
    CurAshi = AshiType::Day;
    if (MeigaraCount >= 1) {
      CurMeigaraCode = MeigaraList[1].Code;
      CurMeigaraSlot = MeigaraList[1].Slot;
      (void)KabukaLoad(MeigaraList[1].Code, MeigaraList[1].Slot, 1000, 1000);
    }
  }
  SetPickerDay(BarArray[CurBarIndex].Date);
}

// Turns the shared panel into the PBR screen (true) or the linear correlation (false) and resets
// it to the state before a run: narrow, with the sort controls hidden. Everything is hidden first,
// so the caller shows the grid afterwards.
void TListMakeForm::SakuseiPanelShow(bool pbr) {
  HideAll();
  ListMakeCanvasClear(&Canvas());
  surface_->update();
  QGroupBox* p = Panel("GroupBoxMeigaraSakusei");
  const int width = pbr ? 900 : 600;
  p->setTitle(QString::fromUtf8(pbr ? "PBR法" : "リニア相関法"));
  p->resize(width, kSakuseiHeight);
  // Centres the panel: on a surface 1200 wide the PBR panel starts at 150. On a surface narrower
  // than the panel it starts at 0 so the left controls stay reachable.
  p->move(std::max(0, int((surface_->width() - width) * 0.5)), 10);
  // The controls of each screen.
  for (const char* n : {"GroupBoXTyo1buAvrgPBR", "GroupBoxSelctCondtn", "RadioGroupListOut"})
    Panel(n)->setVisible(pbr);
  for (const char* n : {"RadioGroupAsi", "GroupBoxDataNmber", "RadioGroupListOut2"}) Panel(n)->setVisible(!pbr);
  for (const char* n : {"CheckBoxPBRDisp"}) CheckBox(n)->setVisible(pbr);
  CheckBox("CheckBoxLinerMokuhyo")->setVisible(!pbr);
  Button("ButtonMeigaraKiDataGet")->setVisible(pbr);
  Button("PBRGet")->setVisible(pbr);
  Button("LinerDo")->setVisible(!pbr);
  // Sorting works on the result of a run, so its controls come back only after one succeeds.
  for (const char* n : {"RadioGroupSortPBR", "RadioGroupSortLiner"}) Panel(n)->hide();
  Button("ButtonSortPBRDo")->hide();
  Button("ButtonSortLinerDo")->hide();
  QGroupBox* out = Panel(pbr ? "RadioGroupListOut" : "RadioGroupListOut2");
  QGroupBox* yk = Panel("RadioGroupYukouKatsudou");
  if (pbr) {
    yk->move(kYkLeft, 15);
    out->move(kOutLeft, 15);
  } else {
    // "銘柄リスト", "有効/活動", "足選択", "データー数", "銘柄抽出先" from the left.
    yk->move(kYkLeft, 15);
    // The period group lands at 220, the data count at 300 and the target list at 440; that ends
    // at 570, inside the 600 wide panel.
    Panel("RadioGroupAsi")->move(kYkLeft + kYkWidth, 15);
    Panel("GroupBoxDataNmber")->move(kYkLeft + kYkWidth + 80, 15);
    out->move(kYkLeft + kYkWidth + 80 + 140, 15);
    CheckBox("CheckBoxLinerMokuhyo")->move(kYkLeft + 10, 117);
  }
  GroupLabelsShow(out);
  Button(pbr ? "PBRGet" : "LinerDo")->move(out->x() + (pbr ? 0 : 0), 165 + (pbr ? 8 : 8));
  Button("ButtonEnd")->move(out->x() + 60, 173);
  p->show();
  // The date box lies on the surface over the panel, hence the panel's x is added and the box is
  // raised. Moving the panel later means moving this box too.
  QGroupBox* d = Panel("GroupBoxDateSet");
  const int dateLeft = pbr ? kCondLeft : kListLeft + kListWidth + 20;
  d->move(p->x() + dateLeft, pbr ? kDateTopPbr : kDateTopLiner);
  d->show();
  d->raise();
  // The current list still excludes the other boxes when a screen is opened, so they are cleared
  // here by the same rule as in UniverseBoxClick.
  if (CheckBox("CheckBoxGenList")->isChecked()) {
    universeGuard_ = true;
    for (const char* n : kUniverseBoxes)
      if (std::string(n) != "CheckBoxGenList") CheckBox(n)->setChecked(false);
    universeGuard_ = false;
  }
  GenListCaption();
}

// Writes a run's progress on the canvas just above the grid. The 73 spaces overwrite what is left
// of a longer previous message.
void TListMakeForm::ProgressText(const std::string& text) {
  platform::Canvas& c = Canvas();
  c.SetBrushColor(platform::clBtnFace);
  c.SetFontColor(platform::clBlack);
  c.TextOut(50, std::max(0, GridTop() - 20), text + std::string(73, ' '));
}

// ---- PBR method -----------------------------------------------------------------------------------------

void TListMakeForm::PBRSelectClick() { PBRHouDisp(); }

// Opens the PBR screen. The stock list is loaded before the base date, which may need its first
// stock, and the panel is laid out before the grid, whose top depends on the panel's height.
void TListMakeForm::PBRHouDisp() {
  ListMakeMode = "ＰＢＲ法";
  platform::ReportStatus(MeigaraListLoad());
  RunFlag = 0;
  SakuseiPanelShow(true);
  BaseDateSet();
  PbrGridSetup(grid_);
  const int top = Panel("GroupBoxMeigaraSakusei")->height() + 40;
  ShowGrid(20, top, surface_->width() - 40, surface_->height() - top - 100 + menu_->height());
  // A narrowed list is shown at once, before any run. Under either of the two whole-list titles
  // the grid stays empty until the run fills it.
  if (CheckBox("CheckBoxGenList")->isChecked() && ListTitle != "全銘柄" && ListTitle != "総銘柄") {
    // MeigaraList counts from 1, so the loop includes MeigaraCount and starts each stock at the
    // row of its own number.
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      int32_t row = i;
      ScreenGridRowSet(grid_, row, i);
    }
    GridRefresh();
  }
  const bool lines = TeisuRec.BaiBaiLineFlags & PbrLineBit();
  {
    // Without the blocker a changed state would fire toggled and save the settings merely for
    // opening the screen. The caption is normally set by that handler, so it is set by hand below.
    QSignalBlocker hold(CheckBox("CheckBoxPBRDisp"));
    CheckBox("CheckBoxPBRDisp")->setChecked(lines);
  }
  CheckBox("CheckBoxPBRDisp")
      ->setText(QString::fromUtf8(lines ? "基準ＢＰＲチャート表示" : "基準ＢＰＲチャート非表示"));
  // Replaces the limits the panel was built with by the stored ones, which ButtonEndClick writes
  // back.
  PbrConditionsShow(PbrConditionsLoad(TeisuRec));
}

// Drives the same bit as CheckBoxPBRDisp, but without saving.
void TListMakeForm::CheckBoxPBRClick() {
  if (CheckBox("CheckBoxPBR")->isChecked()) TeisuRec.BaiBaiLineFlags |= PbrLineBit();
  else TeisuRec.BaiBaiLineFlags &= ~PbrLineBit();
}

void TListMakeForm::PBRGetClick() { PBRHouCalc(false); }

// Runs the PBR method with what the panel shows, then widens the panel for the sort controls.
// Because the choices are read from the widgets, an unattended caller has to set them first.
void TListMakeForm::PBRHouCalc(bool unattended) {
  PbrRunOptions o;
  o.conditions = PbrConditionsRead();
  o.universe = UniverseRead();
  // The unattended run marks attention stocks, as a new window's target is.
  o.target = unattended ? 3 : std::max(0, RadioIndex("RadioGroupListOut"));
  o.baseDate = PickerDay();
  o.unattended = unattended;
  // Stays false when the run fails, finds an empty universe or rejects the date; in those cases
  // the panel keeps its layout and no sort is offered.
  bool ran = false;
  platform::RunCommand([&]() -> platform::Status {
    auto run = PbrRun(o, grid_, [this](const std::string& s) { ProgressText(s); });
    // Refreshed before the status is checked, so the grid on screen agrees with grid_ even when
    // the run returns an error.
    GridRefresh();
    surface_->update();
    if (!run) return run.status();
    ran = !run.Value().emptyUniverse && !run.Value().badDate;
    if (run.Value().badDate) platform::ShowMessage(PbrBadDateText);
    return platform::Status();
  });
  if (!ran) return;
  GenListCaption();
  QGroupBox* p = Panel("GroupBoxMeigaraSakusei");
  // The sort group starts at 840 and is 100 wide, so it ends at 940 and needs more than the 900 of
  // the opened panel.
  p->resize(950, p->height());
  p->move(std::max(0, int((surface_->width() - 950) * 0.5)), 10);
  QGroupBox* sort = Panel("RadioGroupSortPBR");
  sort->move(kOutLeft + kOutWidth, 15);
  sort->show();
  Button("ButtonSortPBRDo")->move(kOutLeft + kOutWidth + 5, 170);
  Button("ButtonSortPBRDo")->show();
  // Recentring the wider panel changed its x, for example from 150 to 125 on a surface 1200 wide,
  // so the date box has to follow.
  Panel("GroupBoxDateSet")->move(p->x() + kCondLeft, kDateTopPbr);
}

void TListMakeForm::ButtonTYOPBRGetClick() {
  platform::RunCommand([&]() -> platform::Status {
    auto got = AveragePbrFetch();
    if (!got) return got.status();
    // An empty answer keeps the value already in the field. Otherwise setText triggers
    // EditTosho1PBRChange, which updates the floor PBR.
    if (!got.Value().empty()) Edit("EditTosho1PBR")->setText(Q(got.Value()));
    return platform::Status();
  });
}

void TListMakeForm::EditTosho1PBRChange() {
  Edit("EditSokonePBR")->setText(Q(PbrFloorText(S(Edit("EditTosho1PBR")->text()))));
}

// The preset is applied to the conditions read from the panel, so whatever PbrStandardPreset does
// not set keeps the user's entry.
void TListMakeForm::ButtonHyojunSetteiClick() {
  PbrConditions c = PbrConditionsRead();
  PbrStandardPreset(c);
  PbrConditionsShow(c);
  // Ticking these goes through UniverseBoxClick and so clears the all-stocks and current-list
  // boxes. Other markets that are ticked stay ticked.
  CheckBox("CheckBoxTyo1Taishaku")->setChecked(true);
  CheckBox("CheckBoxTyo1Gen")->setChecked(true);
}

void TListMakeForm::ButtonKakudaiSetteiClick() {
  PbrConditions c = PbrConditionsRead();
  // The extended preset also takes the floor PBR as it stands in the panel, so fetching or typing
  // the average beforehand changes its result.
  PbrExtendedPreset(c, S(Edit("EditSokonePBR")->text()));
  PbrConditionsShow(c);
  CheckBox("CheckBoxTyo1Taishaku")->setChecked(true);
  CheckBox("CheckBoxTyo1Gen")->setChecked(true);
}

// Closes the shared panel for both screens and keeps the conditions in the settings, where
// PBRHouDisp finds them the next time.
void TListMakeForm::ButtonEndClick() {
  RunFlag = 0;
  Panel("GroupBoxDateSet")->hide();
  Panel("GroupBoxMeigaraSakusei")->hide();
  gridView_->hide();
  PbrConditionsStore(PbrConditionsRead(), TeisuRec);
  platform::ReportStatus(TeisuSave(TeisuFilePath));
}

void TListMakeForm::ButtonMeigaraKiDataGetClick() {
  // The details on and the new-listing detection off for this collection only;
  // the price settings' own choice comes back afterwards.
  const uint8_t kept = TeisuRec.KabukaGetFlags & 3;
  TeisuRec.KabukaGetFlags |= 2;
  TeisuRec.KabukaGetFlags &= uint8_t(~1);
  const QPoint at = pos();
  // The window steps aside while the collection runs; its old position was kept just before and is
  // restored at the end.
  move(80, 300);
  if (KisoDataFetch) KisoDataFetch();
  else
    platform::RunCommand([]() -> platform::Status {
      platform::DialogAsker ask;
      uint8_t stop = 0;
      return SaishinKabukaShutoku(ask, stop);
    });
  // Puts back just the two low bits, so changes the collection made to the higher ones survive.
  // Flags of 5 give kept = 1, run as 6 and return to 5. A failed collection reaches this line as
  // well.
  TeisuRec.KabukaGetFlags = uint8_t((TeisuRec.KabukaGetFlags & ~3) | kept);
  move(at);
  show();
}

void TListMakeForm::ButtonSortPBRDoClick() {
  platform::RunCommand([&] { return PbrResultSort(std::max(0, RadioIndex("RadioGroupSortPBR")), grid_); });
  GridRefresh();
}

// ---- linear correlation --------------------------------------------------------------------------------

void TListMakeForm::LinerHouDoClick() {
  ListMakeMode = "相関法";
  // Opens the linear correlation in the same order as PBRHouDisp: list, panel, base date, grid.
  platform::ReportStatus(MeigaraListLoad());
  RunFlag = 0;
  SakuseiPanelShow(false);
  // Takes the bar type from the radio group, so the screen starts with its own choice and not the
  // one left by the chart.
  RadioGroupAsiClick();
  // Kept across the load below and put back afterwards, so the chosen bar type holds whatever the
  // load does to CurAshi.
  const AshiType ashi = CurAshi;
  if (CurBarIndex == 0) CurBarIndex = 1000;
  // Falls back to bar 1000 of the list's first stock when the current bar has no usable date.
  // Unlike BaseDateSet it accepts a date after today and does not switch to daily bars.
  if (CurBarIndex < BarArrayFirst || CurBarIndex > BarArrayLast || BarArray[CurBarIndex].Date == 0) {
    CurBarIndex = 1000;
    if (MeigaraCount >= 1) (void)KabukaLoad(MeigaraList[1].Code, MeigaraList[1].Slot, 1000, 1000);
  }
  CurAshi = ashi;
  SetPickerDay(BarArray[CurBarIndex].Date);
  const bool lines = TeisuRec.BaiBaiLineFlags & LinerLineBit();
  {
    QSignalBlocker hold(CheckBox("CheckBoxLinerMokuhyo"));
    CheckBox("CheckBoxLinerMokuhyo")->setChecked(lines);
  }
  CheckBox("CheckBoxLinerMokuhyo")
      ->setText(QString::fromUtf8(lines ? "Ｌｉｎｅｒ目標株価表示" : "Ｌｉｎｅｒ目標株価非表示"));
  platform::ReportStatus(TeisuSave(TeisuFilePath));
  LinerGridSetup(grid_);
  const int top = Panel("GroupBoxMeigaraSakusei")->height() + 20;
  ShowGrid(20, top, surface_->width() - 40, surface_->height() - top - 100 + menu_->height());
  if (CheckBox("CheckBoxGenList")->isChecked() && ListTitle != "全銘柄" && ListTitle != "総銘柄") {
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      int32_t row = i;
      ScreenGridRowSet(grid_, row, i);
    }
    GridRefresh();
  }
}

void TListMakeForm::RadioGroupAsiClick() {
  const int k = RadioIndex("RadioGroupAsi");
  // Anything but 0 or 1, including -1 for no choice, counts as monthly, the default of the group.
  CurAshi = k == 0 ? AshiType::Day : k == 1 ? AshiType::Week : AshiType::Month;
}

void TListMakeForm::LinerDoClick() {
  LinerOptions o;
  o.universe = UniverseRead();
  const int k = RadioIndex("RadioGroupAsi");
  o.ashi = k == 0 ? AshiType::Day : k == 1 ? AshiType::Week : AshiType::Month;
  // The count is read with 2 and 99999 as its limits. A refused entry ends here with a warning,
  // before the result grid or any list is touched.
  const platform::Result<int64_t> n = ReadNumber(S(Edit("EditDataNmber")->text()), "データー数", 2, 99999);
  if (!n) {
    platform::ShowWarning(n.status().Text());
    return;
  }
  o.count = static_cast<int32_t>(n.Value());
  o.target = std::max(0, RadioIndex("RadioGroupListOut2"));
  o.date = PickerDay();
  // Both are set inside the command and evaluated after it, so that closing the window or changing
  // the layout happens once RunCommand has returned.
  bool ran = false, stopped = false;
  platform::RunCommand([&]() -> platform::Status {
    auto run = LinerRun(o, grid_);
    GridRefresh();
    if (!run) return run.status();
    // The run may settle on another reference date than the one asked for; the picker then shows
    // the date really used.
    if (run.Value().referenceDate > 0) SetPickerDay(run.Value().referenceDate);
    stopped = run.Value().stopped;
    ran = !run.Value().emptyUniverse && !stopped;
    return platform::Status();
  });
  if (stopped) {
    // Esc or Pause: the window goes.
    OwariClick();
    // Nothing of the panel is touched after the window has been told to close.
    return;
  }
  if (!ran) return;
  GenListCaption();
  QGroupBox* p = Panel("GroupBoxMeigaraSakusei");
  // The target list ends at 570 and the sort group takes 100 more, which fits in 700.
  p->resize(700, p->height());
  p->move(std::max(0, int((surface_->width() - 700) * 0.5)), 10);
  QGroupBox* out = Panel("RadioGroupListOut2");
  QGroupBox* sort = Panel("RadioGroupSortLiner");
  sort->move(out->x() + out->width(), 15);
  sort->show();
  Button("ButtonSortLinerDo")->move(sort->x() + 10, 165);
  Button("ButtonSortLinerDo")->show();
  Panel("GroupBoxDateSet")->move(p->x() + kListLeft + kListWidth + 20, kDateTopLiner);
}

void TListMakeForm::ButtonSortLinerDoClick() {
  platform::RunCommand([&]() -> platform::Status {
    // The sort also receives the chosen target list, so changing that radio button between run and
    // sort changes what is passed.
    auto got = LinerResultSort(std::max(0, RadioIndex("RadioGroupListOut2")),
                               std::max(0, RadioIndex("RadioGroupSortLiner")), grid_);
    return got ? platform::Status() : got.status();
  });
  GenListCaption();
  GridRefresh();
}

// ---- effective-stock sort, group names ---------------------------------------------------------------------

void TListMakeForm::Button5Click() {
  platform::RunCommand([&] { return YukouResultSort(std::max(0, RadioIndex("RadioGroupSortYuukou")), grid_); });
  GridRefresh();
}

// group counts from 0 and selects Ａ, Ｂ or Ｃ; the letter is derived from it to find the label,
// whose text is offered as the default answer.
void TListMakeForm::GroupBoxClick(int group) {
  const std::string tag(1, char('A' + group));
  QLabel* l = Label("Label" + tag);
  const std::string answer =
      platform::Dialogs().InputBox("銘柄グループ名の変更", "銘柄グループ名を記入", l ? S(l->text()) : "");
  platform::RunCommand([&]() -> platform::Status {
    auto got = GroupRename(group, answer);
    if (!got) return got.status();
    // Shows the name GroupRename returns rather than the typed text, so the label agrees with what
    // was accepted. On an error the old name stays.
    if (l) l->setText(Q(got.Value()));
    return platform::Status();
  });
}

// ---- ratiocator ----------------------------------------------------------------------------------------------

namespace {
int32_t DayOf(const QDate& d) { return EncodeDay(d.year(), d.month(), d.day()); }
QDate DateOf(int32_t day) {
  int y, m, d;
  DecodeDay(day, y, m, d);
  return QDate(y, m, d);
}
}  // namespace

// Opens the ratiocator screen. TempDatPath is pointed at the temporary list file before the stock
// list is loaded, and that order should be kept.
void TListMakeForm::RcioctorCalClick() {
  TempDatPath = DataFolder + TempListFileName;
  platform::ReportStatus(MeigaraListLoad());
  ListMakeMode = "レシオケーター";
  RunFlag = 0;
  HideAll();
  ListMakeCanvasClear(&Canvas());
  surface_->update();
  QGroupBox* p = Panel("GroupBoxReciocatorCal");
  p->move(std::max(0, int((surface_->width() - 840) * 0.5)), 10);
  p->show();
  if (CurBarIndex == 0) CurBarIndex = 1000;
  // Replaces an unusable current bar by the last one, 1000, of the first stock in daily bars, to
  // have a starting date.
  if (CurBarIndex < BarArrayFirst || CurBarIndex > BarArrayLast || BarArray[CurBarIndex].Date == 0) {
    CurBarIndex = 1000;
    CurAshi = AshiType::Day;
    if (MeigaraCount >= 1) (void)KabukaLoad(MeigaraList[1].Code, MeigaraList[1].Slot, 1000, 1000);
  }
  // If there is still no date, for instance with an empty list, the picker keeps the one it had.
  if (BarArray[CurBarIndex].Date > 0) recioPicker_->setDate(DateOf(BarArray[CurBarIndex].Date));
  recioProgress_->setValue(0);
  RecioGridSetup(grid_);
  const int top = p->height() + 20;
  ShowGrid(20, top, surface_->width() - 40, surface_->height() - top - 100 + menu_->height());
}

// Calculates for the picked date and, if that worked, lists the result at once with the selected
// output and sort.
void TListMakeForm::ButtonRecioctrDoClick() {
  RecioOptions o;
  o.date = DayOf(recioPicker_->date());
  o.baseOnDay = RadioIndex("RadioGroupKisokikan") == 1;
  o.toNewest = RadioIndex("RadioGroupReciocatrCalKikabn") == 1;
  bool listed = false;
  platform::RunCommand([&]() -> platform::Status {
    auto run = RecioRun(o, [this](int32_t v) { recioProgress_->setValue(std::clamp(v, 0, 100)); });
    if (!run) return run.status();
    // The run can return a different date, which replaces the one in the picker.
    if (run.Value().pickerDate > 0) recioPicker_->setDate(DateOf(run.Value().pickerDate));
    // A date out of range or a missing base leaves nothing to list, so the grid keeps its former
    // content. The first of the two also gives a message.
    listed = !run.Value().outOfRange && !run.Value().noBase;
    if (run.Value().outOfRange) platform::ShowMessage(RecioOutOfRangeText);
    return platform::Status();
  });
  if (listed) ButtonRecioctrSortDoClick();
}

// Lists and sorts without calling RecioRun, so output and order can be changed after one
// calculation.
void TListMakeForm::ButtonRecioctrSortDoClick() {
  platform::RunCommand([&]() -> platform::Status {
    auto got = RecioList(std::max(0, RadioIndex("RadioGroupReciocatrOutput")), std::max(0, RadioIndex("RadioGroupSort")),
                         grid_);
    return got ? platform::Status() : got.status();
  });
  GridRefresh();
}

void TListMakeForm::ButtonRecioctrFinishClick() {
  RunFlag = 0;
  Panel("GroupBoxReciocatorCal")->hide();
  gridView_->hide();
}

void TListMakeForm::ButtonYearTopClick() {
  // A chart that has not set its visible bar count yet is taken as showing 150 bars.
  const int32_t visible = VisibleBarCount == 0 ? 150 : VisibleBarCount;
  // Index of the leftmost visible bar: with bar 1000 current and 150 visible it is 851. Near the
  // start, 100 - 150 + 1 = -49 is raised to 1.
  const int32_t k = std::clamp(CurBarIndex - visible + 1, 1, 1000);
  if (BarArray[k].Date > 0) recioPicker_->setDate(DateOf(BarArray[k].Date));
}
void TListMakeForm::ButtonYearStartClick() {
  // Starts from the picked date and not from today, so it can be combined with the year buttons.
  recioPicker_->setDate(DateOf(YearFirstTradingDay(DayOf(recioPicker_->date()))));
}
void TListMakeForm::ButtonPrevYearClick() { recioPicker_->setDate(DateOf(YearStep(DayOf(recioPicker_->date()), -1))); }
void TListMakeForm::ButtonNextYearClick() { recioPicker_->setDate(DateOf(YearStep(DayOf(recioPicker_->date()), 1))); }
void TListMakeForm::ButtonPrevMonthRecioctrClick() {
  recioPicker_->setDate(DateOf(MonthStep(DayOf(recioPicker_->date()), -1)));
}
void TListMakeForm::ButtonNextMonthRecioctrClick() {
  recioPicker_->setDate(DateOf(MonthStep(DayOf(recioPicker_->date()), 1)));
}
void TListMakeForm::ButtonNewestDateClick() {
  // Set before the load so that the prices are read as daily bars. The shared bar index and type
  // stay changed afterwards, and ButtonYearTopClick then counts from bar 1000.
  CurAshi = AshiType::Day;
  if (MeigaraCount >= 1) (void)KabukaLoad(MeigaraList[1].Code, MeigaraList[1].Slot, 1000, 1000);
  CurBarIndex = 1000;
  if (BarArray[1000].Date > 0) recioPicker_->setDate(DateOf(BarArray[1000].Date));
}

// ---- the run after a daily price read --------------------------------------------------------------------------

void PbrScreenAutoRun() {
  // Remembered so that a window the user already had open is kept at the end.
  const bool created = !ListMakeForm;
  // Saved and restored around the construction, so an unattended run does not change where the
  // window returns to.
  const OpenerTag opener = TeisuOpener;
  if (created) ListMakeForm = new TListMakeForm();
  TeisuOpener = opener;
  QPointer<TListMakeForm> f = ListMakeForm.data();
  // Done before PBRHouDisp, which would otherwise fill the grid from the current list. Ticking the
  // all-stocks box unticks CheckBoxGenList through UniverseBoxClick.
  if (f->CheckBox("CheckBoxGenList")->isChecked()) f->CheckBox("CheckBoxAll")->setChecked(true);
  f->PBRHouDisp();
  // Without a market-news host there is no page to read: the floor PBR stays.
  if (WebHostConfigured(webhost::MarketNews)) f->ButtonTYOPBRGetClick();
  // Has to follow PBRHouDisp, which loads the stored conditions and would overwrite the preset. It
  // also ticks the two first-section boxes, and that clears CheckBoxAll before the universe is
  // read.
  f->ButtonHyojunSetteiClick();
  f->PBRHouCalc(true);
  // f is a QPointer and turns null if the window was destroyed during the run, so the window is
  // not deleted twice.
  if (created && f) {
    ListMakeMode.clear();
    f->hide();
    delete f.data();
    ListMakeForm = nullptr;
  }
}

void RegisterValueScreenWindows() { nav::Register(nav::PbrScreen, PbrScreenAutoRun); }
