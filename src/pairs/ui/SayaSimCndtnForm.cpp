/*
 * Lets the user set the conditions of a spread simulation and, in a second layout of the same
 * window, those of a detection run over the pair lists, and starts both kinds of run. Row tables
 * describe the controls; BuildRows makes them all once and LayOut shows the panels of the layout
 * in use. The settings live in the shared SayaTeisu, not in the controls: a click changes them
 * through the core once FolderHeld agrees, and Refill copies them back to the screen. The mode has
 * to be set before the matching JokenDisp call, because Refill shows the check boxes by mode.
 * Navigator keys registered at the end open the window, and Release takes it down.
 */
#include "pairs/ui/SayaSimCndtnForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "chart/ChartCal.h"
#include "pairs/SayaJoken.h"
#include "pairs/SayaKensyutu.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/WriteSubject.h"
#include "trade/SimRecord.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// The one window of this kind. The constructor sets it and Release clears it at once, ahead of the
// deferred deletion, so a new window can be made while the old one still waits to be destroyed.
QPointer<TSayaSimCndtnForm> SayaSimCndtnForm;

namespace {
// At a change of data folder. Its conditions are the pair settings in hand, which the spread chart's way out saves.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TSayaSimCndtnForm>()};
}  // namespace

namespace {
platform::DialogAsker gAsk;
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Day 0 means that no date is set and comes out as today. This is for display only: Refill blocks
// the pickers' handlers, so the setting itself stays 0.
QDate ToQDate(int32_t d) {
  if (d == 0) d = platform::Today();
  int y = 0, m = 0, day = 0;
  DecodeDay(d, y, m, day);
  return QDate(y, m, day);
}
int32_t FromQDate(const QDate& q) { return EncodeDay(q.year(), q.month(), q.day()); }
// Shows a failure to the user and drops the result, so callers carry on after a failed save or
// command.
void Report(const platform::Status& st) { (void)platform::ReportStatus(st, "鞘条件設定"); }
// The newest day there is price data for, or today while LatestDataDate is not above 0.
int32_t Newest() { return LatestDataDate > 0 ? LatestDataDate : platform::Today(); }

// The pair lists the detection scans, in the order of their boxes.
const char* const kLists[] = {"鞘保有.TRY", "鞘仕掛.TRY", "鞘注目.TRY", "鞘任意.TRY",
                              "鞘買候補.TRY", "鞘同業種.TRY", "鞘相関.TRY", "鞘基本.TRY"};
// Runs parallel to kLists and kListCaptions: entry i of all three belongs to the same list, so a
// list is added, removed or moved in all three, and in the loop of KensyutuJokenDisp that counts
// to 8.
const char* const kListBoxes[] = {"CheckBoxHoyu", "CheckBoxShikake", "CheckBoxCyumoku", "CheckBoxNini",
                                  "CheckBoxKaiKouho", "CheckBoxDouGyousyu", "CheckBoxSoukan", "CheckBoxKihon"};
// Left open at the bracket; the count and the closing bracket are added when the lists are
// counted, so 12 pairs in the first list give 保有銘柄(12).
const char* const kListCaptions[] = {"保有銘柄(", "仕掛銘柄(", "注目銘柄(", "任意銘柄(", "買候補(", "同業種(", "相関銘柄(", "基本銘柄("};

// The detection's bar: the detection date as a row of the spread series, 1..1000.
int32_t KensyutuBar() {
  // A date that is not set falls back to the newest data day. The row is then held inside the
  // series: 0 or a negative row becomes 1, and 1200 becomes 1000.
  int32_t e = SayaDateToBarIndex(SayaTeisu.TenpaiDate > 0 ? SayaTeisu.TenpaiDate : Newest());
  if (e < 1) e = 1;
  if (e > 1000) e = 1000;
  return e;
}
}  // namespace

namespace {

// The window's controls, panel by panel, row by row: each row's controls
// stand left to right from the row's x, each as wide as its text (or as
// given), so that every number box stands between its own name and unit,
// on the row of the check box it belongs to.
enum class Kind : uint8_t { Box, Edit, Label, Button, Picker, Radio };
// The table fills these fields by position, so their order matters. Edits and pickers have to give
// w, as BuildRows measures a width only for labels, buttons, boxes and radios. A negative dy
// raises a control above its row, which centres a taller box on its text.
struct Item {
  Kind kind;
  std::string name;       // the control's name
  const char* text = "";  // labels and buttons
  int w = 0;              // 0: as wide as its text
  int dy = 0;             // placed this far below the row's top
};
struct Row {
  const char* panel;
  int y, x;
  std::vector<Item> items;
};

// Panels of the two layouts: top, height and width (0: the window's).
struct PanelPlace {
  const char* name;
  int top, height, width;
};
// The tops are absolute and follow from the heights above them, give or take a pixel: 17 + 75 =
// 92, then 92 + 61 = 153. A panel that grows therefore means moving every panel below it, and
// kSimHeight if the stack of 450 outgrows it.
const PanelPlace kSimPanels[] = {
    {"PanelSymiltnDo", 0, 18, 0},   {"PanelSymDate", 17, 75, 0},  {"PanelSikakeDo", 92, 61, 0},
    {"PanelKesaiDo", 153, 74, 0},   {"PanelMasidamaDo", 226, 35, 0}, {"PanelMakeDo", 261, 46, 0},
    {"PanelPrintSet", 308, 59, 0},  {"PanelPreSettei", 367, 33, 0}, {"PanelDoButton", 400, 50, 0},
};
// PanelKesaiDo and PanelMakeDo are the same widgets as in the simulation table, placed anew at
// each change of layout. The exit panel is 61 high here against 74 there, so its last row, which
// starts at 58, gets only 3 pixels in this layout.
const PanelPlace kDetPanels[] = {
    {"PanelSymDate2", 0, 40, 0},       {"PanelSikakeDo2", 40, 61, 225}, {"PanelSikakeKesyutuList", 101, 62, 0},
    {"PanelKesaiDo", 163, 61, 0},      {"PanelMakeDo", 224, 46, 0},     {"PanelDoButton2", 270, 108, 225},
};
// The widths also serve the panels whose own width is 0.
constexpr int kSimWidth = 229, kSimHeight = 475, kDetWidth = 245, kDetHeight = 420;
// the key the window keeps its place under in the window-position file
constexpr const char* kPosKey = "鞘条件設定";

// The entry methods of a layout (`s`: "" or "2").
std::vector<Row> MethodRows(const char* panel, const std::string& s) {
  // The suffix keeps control names unique: the same row yields CheckBoxSikakeDo for the simulation
  // and CheckBoxSikakeDo2 for the detection. The names are the keys of Boxes and Edits, so a clash
  // would make one control replace the other there.
  auto n = [&](const std::string& base) { return base + s; };
  return {
      {panel, 0, 2, {{Kind::Box, n("CheckBoxSikakeDo")}}},
      {panel, 15, 2,
       {{Kind::Box, n("CheckBoxKakoShuhou")}, {Kind::Label, n("LabelKotenKikan"), "計算期間"},
        {Kind::Edit, n("EditKotenKikan"), "", 32}, {Kind::Label, n("LabelKotenNichi"), "日"}}},
      {panel, 30, 2, {{Kind::Box, n("CheckBoxParaBolic")}, {Kind::Box, n("CheckBoxStcasBlack")}}},
      {panel, 45, 2, {{Kind::Box, n("CheckBoxStcasGreen")}, {Kind::Box, n("CheckBoxMACDSeiJunHo")}}},
  };
}

const std::vector<Row>& LayoutRows() {
  // Built on the first call and kept until the program ends, so the reference handed out stays
  // valid.
  static const std::vector<Row> rows = [] {
    std::vector<Row> r = {
        {"PanelSymiltnDo", 0, 2, {{Kind::Button, "ButtonSymiltnDo", "鞘シュミレーション実行（Y）", 225}}},
        // the simulation period
        {"PanelSymDate", 1, 2,
         {{Kind::Label, "LabelKensyoKikan", "検証期間"}, {Kind::Button, "ButtonChartKikan", "チャート表示期間"}}},
        {"PanelSymDate", 19, 2,
         {{Kind::Label, "LabelKaisiKijitu", "開始期日"}, {Kind::Picker, "DateTimePickerSikakeDate", "", 76},
          {Kind::Label, "LabelKara", "～"}}},
        {"PanelSymDate", 37, 2,
         {{Kind::Label, "LabelSyuryoKijitu", "終了期日"}, {Kind::Picker, "DateTimePickerEndDate", "", 76},
          {Kind::Button, "ButtonSikakeToday", "本日"}, {Kind::Button, "ButtonSikakeYearTop", "年初"},
          {Kind::Button, "ButtonNextYear", "次年"}}},
        {"PanelSymDate", 55, 2,
         {{Kind::Button, "ButtonSim3month", "３月"}, {Kind::Button, "ButtonSim6month", "半年"},
          {Kind::Button, "ButtonSim1Year", "１年"}, {Kind::Button, "ButtonSim2Year", "２年"},
          {Kind::Button, "ButtonSim3Year", "３年"}}},
        // the exit, shared by both layouts
        {"PanelKesaiDo", 0, 2, {{Kind::Box, "CheckBoxKesaiDo"}}},
        {"PanelKesaiDo", 15, 2,
         {{Kind::Box, "CheckBoxMokhyoTasei"}, {Kind::Label, "LabelMokuhyoKizami", "目標刻"},
          {Kind::Edit, "EditMokuhyoRatio", "", 32, -3}, {Kind::Label, "LabelMokuhyoPct", "%"}}},
        {"PanelKesaiDo", 30, 2,
         {{Kind::Box, "CheckBoxLowProfitYearProfit1"}, {Kind::Label, "LabelTeiri1", "目標"},
          {Kind::Edit, "EditTeiri1", "", 26, -2}, {Kind::Label, "LabelNenri1", "%　年利"},
          {Kind::Edit, "EditNenri1", "", 32, -2}, {Kind::Label, "LabelNenri1Pct", "%"}}},
        {"PanelKesaiDo", 44, 2,
         {{Kind::Box, "CheckBoxLowProfitYearProfit2"}, {Kind::Label, "LabelTeiri2", "目標"},
          {Kind::Edit, "EditTeiri2", "", 26, -2}, {Kind::Label, "LabelNenri2", "%　年利"},
          {Kind::Edit, "EditNenri2", "", 32, -2}, {Kind::Label, "LabelNenri2Pct", "%"}}},
        {"PanelKesaiDo", 58, 17, {{Kind::Box, "CheckBoxKikanEndGoContinue"}}},
        // add-on positions
        {"PanelMasidamaDo", 1, 2,
         {{Kind::Box, "CheckBoxMasidamaDo"}, {Kind::Label, "LabelMasiDamaKizami", "増玉刻"},
          {Kind::Edit, "EditMasiDamaRatio", "", 32}, {Kind::Label, "LabelMasiDamaPct", "%"}}},
        {"PanelMasidamaDo", 18, 2,
         {{Kind::Label, "LabelJikkouKaisu", "実行回数"}, {Kind::Radio, "RadioButtonMasiDama1", "1"},
          {Kind::Radio, "RadioButtonMasiDama2", "2"}, {Kind::Radio, "RadioButtonMasiDama3", "3"},
          {Kind::Radio, "RadioButtonMasiDama4", "4"}}},
        // the withdrawal, shared by both layouts
        {"PanelMakeDo", 0, 2,
         {{Kind::Box, "CheckBoxMakeDo"}, {Kind::Box, "CheckBoxLossRecover"}, {Kind::Edit, "EditLossRcvrKikan", "", 30},
          {Kind::Label, "LabelLossRcvrNichi", "日以降"}}},
        {"PanelMakeDo", 15, 2,
         {{Kind::Box, "CheckBoxMakeTorikumiDaysKeika"}, {Kind::Label, "LabelTorikumiKikan", "取組期間"},
          {Kind::Edit, "EditTorikumiKikan", "", 30}, {Kind::Label, "LabelTorikumiNichi", "日"}}},
        {"PanelMakeDo", 30, 2,
         {{Kind::Box, "CheckBoxSonGiri"}, {Kind::Label, "LabelSongiriKizami", "損切刻"},
          {Kind::Edit, "EditSongiriRatio", "", 30}, {Kind::Label, "LabelSongiriPct", "%"},
          {Kind::Label, "LabelSLO", "SLO"}, {Kind::Edit, "EditStopLossOrderRatio", "", 30},
          {Kind::Label, "LabelSLOPct", "%"}}},
        // output
        {"PanelPrintSet", 0, 2, {{Kind::Box, "CheckBoxSayaSeisekiHyoRecord"}}},
        {"PanelPrintSet", 14, 2, {{Kind::Box, "CheckBoxSayaSeisekiHyoPrint"}}},
        {"PanelPrintSet", 28, 2, {{Kind::Box, "CheckBoxSayaSymAllSyukei"}}},
        {"PanelPrintSet", 42, 2, {{Kind::Box, "CheckBoxSayaChartAutoPrint"}}},
        // presets and runs
        {"PanelPreSettei", 0, 2,
         {{Kind::Button, "ButtonPreSet1Call", "Pre設定１呼出", 172}, {Kind::Button, "ButtonPreSet1", "設定", 50}}},
        {"PanelPreSettei", 16, 2,
         {{Kind::Button, "ButtonPreSet2Call", "Pre設定２呼出", 172}, {Kind::Button, "ButtonPreSet2", "設定", 50}}},
        {"PanelDoButton", 2, 2,
         {{Kind::Button, "ButtonHyojunSet", "標準設定"}, {Kind::Button, "ButtonIkkatuKaijyo", "一括解除"},
          {Kind::Button, "ButtonSimltnXnl", "保存/終了"}}},
        {"PanelDoButton", 26, 2,
         {{Kind::Button, "ButtonSimltnDo", "Sym個別実行（Y）"},
          {Kind::Button, "ButtonSimltnRenzokuDo", "LIST内一括実行"}}},
        // the detection date
        {"PanelSymDate2", 2, 2,
         {{Kind::Label, "LabelJissiKijitu", "実施期日"}, {Kind::Picker, "DateTimePickerTenpariDate", "", 76}}},
        {"PanelSymDate2", 21, 2,
         {{Kind::Button, "ButtonToday", "本日"}, {Kind::Button, "ButtonNextDay", "翌日"},
          {Kind::Button, "ButtonYearTop", "年初"}, {Kind::Button, "ButtonNextYear2", "次年"}}},
        // the lists scanned
        {"PanelSikakeKesyutuList", 0, 2, {{Kind::Box, "CheckBoxHoyu", "", 112}, {Kind::Box, "CheckBoxShikake", "", 112}}},
        {"PanelSikakeKesyutuList", 15, 2, {{Kind::Box, "CheckBoxCyumoku", "", 112}, {Kind::Box, "CheckBoxNini", "", 112}}},
        {"PanelSikakeKesyutuList", 30, 2,
         {{Kind::Box, "CheckBoxKaiKouho", "", 112}, {Kind::Box, "CheckBoxDouGyousyu", "", 112}}},
        {"PanelSikakeKesyutuList", 45, 2, {{Kind::Box, "CheckBoxSoukan", "", 112}, {Kind::Box, "CheckBoxKihon", "", 112}}},
        // the detection's options and runs
        {"PanelDoButton2", 0, 2, {{Kind::Box, "CheckBoxTenpaiAuto"}}},
        {"PanelDoButton2", 14, 2, {{Kind::Box, "CheckBoxTenpaiYusenHyoji"}}},
        {"PanelDoButton2", 28, 2, {{Kind::Box, "CheckBoxTenpaiSelctChartHyouji"}}},
        {"PanelDoButton2", 44, 2,
         {{Kind::Button, "ButtonGenListDo", "現リスト実行"}, {Kind::Button, "ButtonIkkatiDo", "一括実行"},
          {Kind::Button, "ButtonChushi", "保存/終了"}}},
        {"PanelDoButton2", 65, 2,
         {{Kind::Button, "ButtonTenpaiHyojunSettei", "標準設定"}, {Kind::Button, "ButtonTenpaiIkatuKaijyo", "設定一括解除"},
          {Kind::Button, "ButtonSasiteSinan", "指手指南"}}},
        {"PanelDoButton2", 86, 2,
         {{Kind::Button, "ButtonCyuusyutuKaijyo", "抽出銘柄解除"}, {Kind::Button, "Button1", "全抽出銘柄一括解除"}}},
    };
    // Both copies of the entry rows are added, so the controls of both layouts exist from the
    // start and a change of layout only hides and shows panels.
    for (const auto& [panel, s] : {std::pair{"PanelSikakeDo", ""}, std::pair{"PanelSikakeDo2", "2"}}) {
      std::vector<Row> m = MethodRows(panel, s);
      r.insert(r.end(), m.begin(), m.end());
    }
    return r;
  }();
  return rows;
}

// The hints of the controls that have one.
const std::pair<const char*, const char*> kHints[] = {
    {"CheckBoxKikanEndGoContinue", "シミュレーション期間後も決裁実行"},
    {"CheckBoxMakeTorikumiDaysKeika", "指定取組み期間が経過した時、撤退"},
    {"CheckBoxSonGiri", "損失が指定％を超えた時、撤退"},
    {"CheckBoxLossRecover", "増玉を打たずに指定期間経過した時、損失が０以下となった時に撤退"},
    {"RadioButtonMasiDama1", "増玉1回迄実行"},
    {"RadioButtonMasiDama2", "増玉２回迄実行"},
    {"RadioButtonMasiDama3", "増玉３回迄実行"},
    {"ButtonIkkatiDo", "日々の株価読込後自動実行します"},
};

// Rows of text stand about 15 apart in the tables, so a taller row height would make neighbouring
// rows overlap.
constexpr int kRowHeight = 15, kButtonHeight = 20, kPickerHeight = 17;

}  // namespace

// Finds the panel or makes it on first use. The reference points into the map, so the new panel is
// stored by assigning to it; later calls with the same name return the same widget. The form is
// the parent and so destroys it.
QWidget* TSayaSimCndtnForm::PanelMade(const std::string& name) {
  QWidget*& p = Panels[name];
  if (!p) {
    p = new QWidget(this);
    p->setObjectName(Q(name));
  }
  return p;
}

// Makes one control, wires its signals and enters it in the map for its kind, where Refill and
// Click look it up by name. The kind is a Kind passed as int, since that enum is local to this
// source. Object name, size and place are left to BuildRows. Labels and pickers enter no map.
QWidget* TSayaSimCndtnForm::ControlMade(int kind, const std::string& name, const char* text, QWidget* panel) {
  switch (static_cast<Kind>(kind)) {
    case Kind::Box: {
      // The core's table supplies the caption and wins over the row's text, which is empty for the
      // boxes in LayoutRows.
      const SayaJokenBoxType* b = SayaJokenBoxFind(name);
      auto* c = new QCheckBox(QString::fromUtf8(b ? b->Caption : text), panel);
      // Qt has already flipped the box when this runs. Refill then sets it from the settings, so a
      // change that the core refused, or that was stopped by the folder check, springs back. The
      // setChecked calls in Refill do not emit clicked, so this cannot loop.
      connect(c, &QCheckBox::clicked, this, [this, name](bool on) {
        if (filling_ || !FolderHeld()) return Refill();
        Report(SayaJokenCheck(name, on));
        Refill();
      });
      Boxes[name] = c;
      return c;
    }
    case Kind::Edit: {
      auto* ed = new QLineEdit(panel);
      // Nothing is typed into the box itself: a mouse release on it reaches Click through
      // eventFilter, and the core's edit command takes over from there.
      ed->setReadOnly(true);
      ed->installEventFilter(this);
      Edits[name] = ed;
      return ed;
    }
    case Kind::Label: return new QLabel(QString::fromUtf8(text), panel);
    case Kind::Button: {
      auto* w = new QPushButton(QString::fromUtf8(text), panel);
      connect(w, &QPushButton::clicked, this, [this, name] { Click(name); });
      Buttons[name] = w;
      return w;
    }
    case Kind::Picker: {
      // a date typed is taken when it is confirmed (Return, or the focus
      // leaving the picker), not at every digit; the keys and the wheel that
      // would step it do nothing (eventFilter)
      auto* p = new QDateEdit(panel);
      p->setDisplayFormat("yy/MM/dd");
      p->setKeyboardTracking(false);
      p->installEventFilter(this);
      return p;
    }
    case Kind::Radio: {
      // The caption doubles as the index, "3" giving MasiDama[3], so a radio's text in the table
      // has to start with a digit from 1 to 4.
      const int n = text[0] - '0';
      MasiDama[n] = new QRadioButton(QString::fromUtf8(text), panel);
      // Qt's own grouping would not let the checked button be cleared without checking another.
      // Turned off, all four can be clear, which is what Refill shows when the count is none of 1
      // to 4; Refill also keeps at most one checked.
      MasiDama[n]->setAutoExclusive(false);
      connect(MasiDama[n], &QRadioButton::clicked, this, [this, n](bool on) {
        if (filling_ || !FolderHeld()) return Refill();
        Report(SayaMasiDamaRadio(n, on));
        Refill();
      });
      return MasiDama[n];
    }
  }
  return nullptr;
}

// Walks the row tables once, making each control and setting it to the right of the one before. It
// relies on the constructor having set the font already, as the widths are measured with it.
void TSayaSimCndtnForm::BuildRows() {
  const QFontMetrics fm(font());
  for (const Row& row : LayoutRows()) {
    QWidget* panel = PanelMade(row.panel);
    int x = row.x;
    for (const Item& it : row.items) {
      QWidget* w = ControlMade(int(it.kind), it.name, it.text, panel);
      // The name is more than a label: findChild below, the hints and eventFilter all identify
      // controls by it.
      w->setObjectName(Q(it.name));
      int width = it.w, height = kRowHeight;
      switch (it.kind) {
        case Kind::Label: width = width ? width : fm.horizontalAdvance(QString::fromUtf8(it.text)) + 2; break;
        case Kind::Button:
          width = width ? width : fm.horizontalAdvance(QString::fromUtf8(it.text)) + 8;
          // Rows in these two panels stand only 16 to 18 apart, so their buttons are 16 high; at
          // the usual 20 they would cover the row beneath.
          height = row.panel == std::string("PanelSymDate") || row.panel == std::string("PanelPreSettei")
                       ? kPickerHeight - 1
                       : kButtonHeight;
          break;
        case Kind::Picker: height = kPickerHeight; break;
        case Kind::Box:
        case Kind::Radio: width = width ? width : w->sizeHint().width(); break;
        case Kind::Edit: break;
      }
      w->setGeometry(x, row.y + it.dy, width, height);
      // A label keeps 1 pixel to its number box, other controls 3. A label at x 2 that is 40 wide
      // puts the next control at 43; an edit there, 32 wide, puts the one after it at 78.
      x += width + (it.kind == Kind::Label ? 1 : 3);
    }
  }
  // These names have to match the picker rows in the table: the constructor connects the three
  // pointers without testing them.
  StartPicker = findChild<QDateEdit*>("DateTimePickerSikakeDate");
  EndPicker = findChild<QDateEdit*>("DateTimePickerEndDate");
  TenpaiPicker = findChild<QDateEdit*>("DateTimePickerTenpariDate");
  for (const auto& [name, hint] : kHints)
    if (QWidget* w = findChild<QWidget*>(name)) w->setToolTip(QString::fromUtf8(hint));
}

TSayaSimCndtnForm::TSayaSimCndtnForm() {
  setObjectName("SayaSimCndtnForm");
  setAttribute(Qt::WA_DeleteOnClose);
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  // The folder and pair this window belongs to. Later saves name this folder rather than whichever
  // is current, and FolderHeld checks against it first.
  Folder = DataFolder;
  Shown = SayaChartSubject;
  BuildRows();
  // The guard on filling_ matters in all three date handlers: Refill shows an unset date as today,
  // and without the guard that display value would be stored and saved as a real date.
  connect(StartPicker, &QDateEdit::dateChanged, this, [this](const QDate& q) {
    if (filling_ || !FolderHeld()) return;
    SayaTeisu.SimStartDate = FromQDate(q);
    Report(SayaTeisuSaveFor(Folder));
  });
  connect(EndPicker, &QDateEdit::dateChanged, this, [this](const QDate& q) {
    if (filling_ || !FolderHeld()) return;
    SayaTeisu.SimEndDate = FromQDate(q);
    Report(SayaTeisuSaveFor(Folder));
  });
  connect(TenpaiPicker, &QDateEdit::dateChanged, this, [this](const QDate& q) {
    if (filling_ || !FolderHeld()) return;
    SayaTeisu.TenpaiDate = FromQDate(q);
    Report(SayaTeisuSaveFor(Folder));
  });
  // Has to come before Place, which centres the window by its current size.
  resize(kSimWidth, kSimHeight);
  Place();
  SayaSimCndtnForm = this;
}

void TSayaSimCndtnForm::Place() {
  // where it was left; the first time beside the spread chart, or without
  // one centred across the screen
  QRect kept(QPoint(), size());
  platform::Result<bool> stored = FormPlaceLoad(kPosKey, kept);
  QPoint corner = kept.topLeft();
  // A failed read and a position never stored are treated alike: both lead to the default corner.
  if (!stored || !stored.Value()) {
    // room for either layout
    const QSize room(std::max(kSimWidth, kDetWidth), std::max(kSimHeight, kDetHeight));
    if (const std::optional<QPoint> side = SayaChartSideCorner(this, room)) {
      corner = *side;
    } else {
      const QRect area = platform::WorkArea();
      // Centred across, but with 40 percent of the free height above: on a work area 1000 high, a
      // window of 475 leaves 525 and starts at 210.
      corner = area.topLeft() + QPoint((area.width() - width()) / 2, int((area.height() - height()) * 0.5 * 0.8));
    }
  }
  // Only the corner is taken from the stored place. The size stays the current one, since it
  // belongs to the layout and not to the user.
  platform::PlaceKept(this, QRect(corner, size()));
}

// The gate in front of the commands and handlers that write settings: when the check fails the
// user is told, and the caller stops before changing anything.
bool TSayaSimCndtnForm::FolderHeld() { return platform::ReportStatus(store::HeldFolderCheck(Folder), "鞘条件設定"); }

// Hides every panel and then places and shows those of the current mode, so it can be called again
// whenever Detection changes. It does not touch the check boxes inside the panels; Refill does
// that.
void TSayaSimCndtnForm::LayOut() {
  for (auto& [name, panel] : Panels) panel->hide();
  const int width = Detection ? kDetWidth : kSimWidth;
  auto place = [&](const PanelPlace& p) {
    QWidget* w = PanelMade(p.name);
    w->setGeometry(0, p.top, p.width ? p.width : width, p.height);
    w->show();
  };
  if (Detection)
    for (const PanelPlace& p : kDetPanels) place(p);
  else
    for (const PanelPlace& p : kSimPanels) place(p);
  resize(width, Detection ? kDetHeight : kSimHeight);
}

TSayaSimCndtnForm::~TSayaSimCndtnForm() {
  // By the time the deferred deletion runs, the pointer may already hold a newer window, which
  // must not be cleared.
  if (SayaSimCndtnForm == this) SayaSimCndtnForm = nullptr;
}

// Copies the settings into the controls, never the other way; filling_ keeps the date handlers
// quiet meanwhile. Every name in the core's box and edit tables needs a row in LayoutRows, as the
// pointers looked up here are used untested. The boxes' Layout bits decide which of them show in
// the present mode, which matters in the panels that both layouts share.
void TSayaSimCndtnForm::Refill() {
  filling_ = true;
  for (const SayaJokenBoxType& b : SayaJokenBoxes()) {
    QCheckBox* c = Boxes[b.Name];
    c->setChecked(SayaJokenChecked(b));
    c->setVisible((b.Layout & (Detection ? sayajoken::Det : sayajoken::Sim)) != 0);
  }
  for (const SayaJokenEditType& e : SayaJokenEdits()) Edits[e.Name]->setText(Q(SayaJokenEditText(e)));
  for (int n = 1; n <= 4; ++n) MasiDama[n]->setChecked(SayaTeisu.MasiDamaCount == n);
  StartPicker->setDate(ToQDate(SayaTeisu.SimStartDate));
  EndPicker->setDate(ToQDate(SayaTeisu.SimEndDate));
  TenpaiPicker->setDate(ToQDate(SayaTeisu.TenpaiDate));
  Buttons["ButtonPreSet1Call"]->setText(Q(SayaPresetCaption(1)));
  Buttons["ButtonPreSet2Call"]->setText(Q(SayaPresetCaption(2)));
  filling_ = false;
}

// Does not show the window, unlike KensyutuModeSet: the opener shows it after the fill.
void TSayaSimCndtnForm::SimModeSet() {
  Detection = false;
  setWindowTitle(QString::fromUtf8("鞘シミュレーション設定"));
  LayOut();
}

// Binds the window to the current folder and chart pair before filling it. Defaults go into the
// settings first, so that Refill shows them.
void TSayaSimCndtnForm::SimJokenDisp() {
  Folder = DataFolder;
  Shown = SayaChartSubject;
  SayaJokenFillDefaults();
  Refill();
}

// Also turns an open simulation window into the detection one. Detection has to change before
// LayOut, which reads it.
void TSayaSimCndtnForm::KensyutuModeSet() {
  Detection = true;
  setWindowTitle(QString::fromUtf8("仕掛決裁検出設定"));
  LayOut();
  show();
}

void TSayaSimCndtnForm::KensyutuJokenDisp() {
  Folder = DataFolder;
  Shown = SayaChartSubject;
  SayaJokenFillDefaults();
  Refill();
  // the pair count of each list on its box, read from the files: the open
  // list in memory stays as it is
  for (int i = 0; i < 8; ++i) {
    // A count of 0 or less leaves the box's caption as it was, with no number added.
    const int32_t n = SayaListFileCount(SayaFolder + kLists[i]);
    if (n > 0) Boxes[kListBoxes[i]]->setText(Q(std::string(kListCaptions[i]) + std::to_string(n) + ")"));
  }
  show();
}

// The result is dropped on purpose: a position that cannot be saved only means a default place
// next time, and must not hold up a command or the closing.
void TSayaSimCndtnForm::StorePosition() {
  // the pair settings record keeps no place for the window: the position
  // file does
  (void)FormPlaceSave(kPosKey, this);
}

// Runs the command of the named control, a button or a number box. True means the click is used
// up, also when the folder check stopped it; false means that the name is no command. Most
// commands end in the Refill at the bottom, but the two that close the window return before it.
bool TSayaSimCndtnForm::Click(const std::string& name) {
  // every command writes the pair settings of the folder the window was filled from
  if (!FolderHeld()) return true;
  if (const SayaJokenEditType* e = SayaJokenEditFind(name)) {
    std::string text = Edits[name]->text().toStdString();
    Report(SayaJokenEditClick(gAsk, *e, text));
    Refill();
    return true;
  }
  // A working copy of the period in which an unset date counts as today. The period commands take
  // it and return a new one, which the lambda below stores and saves.
  SayaPeriodType p;
  p.Start = SayaTeisu.SimStartDate ? SayaTeisu.SimStartDate : platform::Today();
  p.End = SayaTeisu.SimEndDate ? SayaTeisu.SimEndDate : platform::Today();
  // The button's text is the only place where its state is kept between clicks, so it travels into
  // the period command and back out with the dates.
  p.YearTopCaption = Buttons["ButtonSikakeYearTop"]->text().toStdString();
  auto period = [&](const SayaPeriodType& q) {
    SayaTeisu.SimStartDate = q.Start;
    SayaTeisu.SimEndDate = q.End;
    Buttons["ButtonSikakeYearTop"]->setText(Q(q.YearTopCaption));
    Report(SayaTeisuSaveFor(Folder));
  };
  auto tenpai = [&](int32_t d) {
    SayaTeisu.TenpaiDate = d;
    Report(SayaTeisuSaveFor(Folder));
  };
  const int32_t newest = Newest();
  static const std::map<std::string, int32_t> months = {{"ButtonSim3month", 3}, {"ButtonSim6month", 6},
                                                        {"ButtonSim1Year", 12}, {"ButtonSim2Year", 24},
                                                        {"ButtonSim3Year", 36}};
  if (auto it = months.find(name); it != months.end()) period(SayaPeriodButton(p, it->second, newest));
  else if (name == "ButtonSikakeToday") period(SayaPeriodToday(p, newest));
  else if (name == "ButtonSikakeYearTop") period(SayaPeriodYearTop(p));
  else if (name == "ButtonNextYear") period(SayaPeriodNextYear(p));
  else if (name == "ButtonToday") {
    // Puts the caption back to its starting text, because SayaTenpaiYearTop reads it and the date
    // no longer stems from an earlier click there.
    Buttons["ButtonYearTop"]->setText(QString::fromUtf8("年初"));
    tenpai(newest);
  } else if (name == "ButtonNextDay") tenpai((SayaTeisu.TenpaiDate ? SayaTeisu.TenpaiDate : newest) + 1);
  else if (name == "ButtonYearTop") {
    // Passed in and then written back to the button, so the next click starts from what this one
    // left.
    std::string caption = Buttons["ButtonYearTop"]->text().toStdString();
    tenpai(SayaTenpaiYearTop(SayaTeisu.TenpaiDate ? SayaTeisu.TenpaiDate : newest, caption));
    Buttons["ButtonYearTop"]->setText(Q(caption));
  } else if (name == "ButtonNextYear2") tenpai(SayaAddMonths(SayaTeisu.TenpaiDate ? SayaTeisu.TenpaiDate : newest, 12));
  else if (name == "ButtonHyojunSet") Report(SayaSimHyojun(p.Start, p.End));
  else if (name == "ButtonIkkatuKaijyo") Report(SayaSimIkkatuKaijyo(p.Start, p.End));
  else if (name == "ButtonTenpaiHyojunSettei") Report(SayaTenpaiHyojun(newest));
  else if (name == "ButtonTenpaiIkatuKaijyo") Report(SayaTenpaiIkatuKaijyo());
  else if (name == "ButtonSasiteSinan") Report(SayaSasiteSinan());
  else if (name == "ButtonPreSet1" || name == "ButtonPreSet2") {
    const int n = name == "ButtonPreSet1" ? 1 : 2;
    std::string caption = SayaPreset1Name.empty() ? SayaPresetCaption(n) : SayaPreset1Name;
    caption = platform::Dialogs().InputBox("仕掛手法名称", "仕掛手法名称を記入", caption);
    setWindowTitle(Q(caption));
    // The dates come from the pickers rather than the settings, so a preset made while a date is
    // unset gets today, as shown, and not 0.
    Report(SayaPresetStore(n, caption, FromQDate(StartPicker->date()), FromQDate(EndPicker->date())));
  } else if (name == "ButtonPreSet1Call" || name == "ButtonPreSet2Call") {
    std::string caption;
    Report(SayaPresetCall(gAsk, name == "ButtonPreSet1Call" ? 1 : 2, caption));
  } else if (name == "ButtonSimltnDo") {
    StorePosition();
    Report(SayaTeisuSaveFor(Folder));
    // the pair the window was filled for, as it is in the list
    if (Shown.Filled()) Report(SayaListSave(Shown.Subject()));
  } else if (name == "ButtonSimltnRenzokuDo") {
    StorePosition();
    // Set before the save, so that the file and the run that follows agree; the other flag bits
    // stay, 0x01 becoming 0x51.
    SayaTeisu.OutputFlags |= 0x40 | 0x10;
    Report(SayaTeisuSaveFor(Folder));
    nav::Call(nav::SimRecordFormShow);
    RunFlag = 1;
    SayaSimSummaryStart(false);
    // Pause and Escape set RunFlag to 0 while processEvents delivers keys, and the run stops
    // before the next pair. The flag is not raised again for the second loop, so after a stop the
    // summary is still shown and sorted, but no rows are added.
    for (int32_t n = 1; n <= SayaListCount && RunFlag; ++n) {
      CurSayaIndex = n;
      nav::Call(nav::SayaChartReload);
      const platform::PumpTurn turn;
      QCoreApplication::processEvents();
    }
    // the summary in the results book: one row per pair, highest score first;
    // the pair the chart drew last stays current at its row in that order
    const SayaPairKeep drawn = SayaPairKeep::Take();
    // The sort has to come after the chart loop, which walks the list by index, and before the
    // rows are written, whose order is that of the sorted list.
    SayaSimSummaryDisp();
    SayaListKeySort(1, SayaListCount, 0);
    SayaSimSummaryStart(true);
    for (int32_t n = 1; n <= SayaListCount && RunFlag; ++n) {
      CurSayaIndex = n;
      (void)SayaSimSummaryRowAdd(n);
      const platform::PumpTurn turn;
      QCoreApplication::processEvents();
    }
    drawn.Follow();
    nav::Call(nav::SimRecordFormShow);
    Release();
    return true;
  } else if (name == "ButtonGenListDo" || name == "ButtonIkkatiDo") {
    const auto start = std::chrono::steady_clock::now();
    // Clears the upper four flag bits and keeps the lower four: 0xD3 becomes 0x03.
    SayaTeisu.OutputFlags &= uint8_t(~(0x10 | 0x20 | 0x40 | 0x80));
    RunFlag = 1;
    // Worked out once per run, since the detection below is given this row.
    KensyutuBarIndex = KensyutuBar();
    Report(SayaTeisuSaveFor(Folder));
    // Exit detection is limited to the current list and to bit 0x01 of the exit flags being set.
    // Both buttons then go on to open the list and draw its first pair.
    if (name == "ButtonGenListDo" && (SayaTeisu.KessaiFlags & 0x01)) {
      // A copy, because the detection may leave SayaListPath at another file; it is put back
      // afterwards so that the list opened next is the one the user had.
      const std::string path = SayaListPath;
      // A loader set in the shared state comes first; the one reading the price data is used when
      // there is none.
      Report(SayaKessaiKensyutu(path, PairsShikakeState.SayaSeriesLoad ? PairsShikakeState.SayaSeriesLoad
                                                                       : SayaSeriesLoaderFromPrices(),
                                KensyutuBarIndex));
      SayaListPath = path;
    }
    nav::Call(nav::SayaListOpen, uint8_t(1));
    CurSayaIndex = 1;
    nav::Call(nav::SayaChartReload);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The formatter takes a fraction of a day, hence the division: 43200 seconds are passed as
    // 0.5.
    setWindowTitle(windowTitle() + Q(", 所要時間：" + ElapsedToKanji(secs / 86400.0)));
  } else if (name == "ButtonCyuusyutuKaijyo") {
    const std::string path = SayaListPath;
    Report(SayaListChushutuClear(path));
  } else if (name == "Button1") {
    Report(SayaAllChushutuClear());
  } else if (name == "ButtonSimltnXnl" || name == "ButtonChushi") {
    // With the name empty, the next preset stored is offered its own caption as the starting text.
    SayaPreset1Name.clear();
    StorePosition();
    Report(SayaTeisuSaveFor(Folder));
    // Ends a run still going in the loops above, which test the flag before each pair.
    RunFlag = 0;
    Release();
    return true;
  } else if (name == "ButtonChartKikan") {
    period(SayaPeriodOfChart(p, ViewFirstBar, ViewLastBar));
  } else {
    return false;
  }
  Refill();
  return true;
}

// True means the key was used. Keys that lead to another window call Release first; this object is
// still valid afterwards, because deletion waits for the event loop.
bool TSayaSimCndtnForm::FormKeyDown(int vk, uint8_t shift) {
  using namespace platform;
  // Leaves just the three modifier bits, so that the comparison with ssShift below is exact.
  shift &= ssShift | ssCtrl | ssAlt;
  switch (vk) {
    case VK_PAUSE:
      RunFlag = 0;
      return true;
    case VK_ESCAPE:
      RunFlag = 0;
      Release();
      return true;
    case 'H': {
      const std::string help = DataFolder + "SayaKabu.Hlp";
      // a help text is saved back unchanged, into itself
      MemoTargetFile = help;
      nav::Call(nav::MemoFormOpen, help, std::string("ＨＥＬＰ：Velmora[鞘銘柄]の使い方"));
      return true;
    }
    case 'N':
      Release();
      nav::Call(nav::SayaShikakeTabDisp);
      return true;
    case 'Q':
      // The same command as the navigator key: it turns the simulation layout into the detection
      // one, and closes the window when detection is already showing.
      nav::Call(nav::SayaKensyutuJokenOpen);
      return true;
    case 'T':
      // Shift+T is used up without any effect, so it goes no further; T with other modifiers acts
      // like plain T.
      if (shift == ssShift) return true;
      Release();
      nav::Call(nav::SayaTeisuDisp);
      return true;
    case 'Y':
      Release();
      return true;
    default:
      return false;
  }
}

void TSayaSimCndtnForm::keyPressEvent(QKeyEvent* e) {
  // Escape is among the keys taken here, so QDialog's own handling of it does not run and the
  // window goes out through Release.
  if (FormKeyDown(platform::QtKeyToVk(*e), platform::ShiftStateOf(e->modifiers()))) return;
  QDialog::keyPressEvent(e);
}

// Installed on the number boxes and the date pickers only. For a picker it swallows the stepping
// events. For a number box, a mouse release runs the command named after it, and the event goes on
// to Qt only when Click knows no such name.
bool TSayaSimCndtnForm::eventFilter(QObject* watched, QEvent* event) {
  if (qobject_cast<QDateEdit*>(watched)) {
    if (platform::DatePickerStep(event)) return true;
    return QDialog::eventFilter(watched, event);
  }
  if (event->type() == QEvent::MouseButtonRelease && Click(watched->objectName().toStdString())) return true;
  return QDialog::eventFilter(watched, event);
}

// Safe to call twice: Escape during a run releases the window from inside processEvents, and the
// run's own call at its end then does nothing. The place is stored before hiding. Clearing the
// global pointer at once lets another window open, while deleteLater keeps this object alive for
// the code still running in it.
void TSayaSimCndtnForm::Release() {
  if (released_) return;
  released_ = true;
  StorePosition();  // however it closes, it opens again where it was left
  SayaSimCndtnForm = nullptr;
  hide();
  deleteLater();
}

void RegisterSayaSimCndtnWindows() {
  // Works as a switch: a visible detection window is closed, a simulation window is changed over,
  // and without a window one is made. The constructor sets the global pointer, which is why the
  // result of new is not kept.
  nav::Register(nav::SayaKensyutuJokenOpen, [] {
    if (SayaSimCndtnForm && SayaSimCndtnForm->isVisible() && SayaSimCndtnForm->Detection) {
      SayaSimCndtnForm->Release();
      return;
    }
    if (!SayaSimCndtnForm) new TSayaSimCndtnForm;
    // A first use gets the newest data day. It is set in memory here, before the fill, so that the
    // picker and the settings start out the same.
    if (SayaTeisu.TenpaiDate <= 0) SayaTeisu.TenpaiDate = Newest();
    SayaSimCndtnForm->KensyutuModeSet();
    SayaSimCndtnForm->KensyutuJokenDisp();
  });
  nav::Register(nav::SayaSimJokenOpen, [] {
    // A window already open, in either layout, stays as it is; the settings are read from file
    // only when a new one is made, so an open window's settings are not replaced under it.
    if (SayaSimCndtnForm) return;
    Report(SayaTeisuLoad());
    auto* f = new TSayaSimCndtnForm;
    f->SimModeSet();
    f->SimJokenDisp();
    f->show();
  });
  nav::Register(nav::SayaSimSummaryRowAdd, [] { (void)SayaSimSummaryRowAdd(CurSayaIndex); });
  // Hands over the texts as shown in the boxes, in a fixed order: target and yearly rate of the
  // first condition, then of the second. Without a window the list is empty, so a caller has to
  // check its size before indexing.
  nav::Register(nav::SayaSimCndtnRates, [] {
    std::vector<std::string> out;
    if (!SayaSimCndtnForm) return out;
    for (const char* n : {"EditTeiri1", "EditNenri1", "EditTeiri2", "EditNenri2"})
      out.push_back(SayaSimCndtnForm->Edits[n]->text().toStdString());
    return out;
  });
}
