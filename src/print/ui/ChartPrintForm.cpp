/*
 * Builds and runs the print settings window of the chart. Static tables describe the menu and two
 * columns of groups; a short-lived builder turns them into widgets, and the window then finds its
 * controls by object name. A click changes the model or the global settings through the print
 * functions, and Refresh writes the resulting values back to the controls without running their
 * handlers. One window exists at a time, held in a file-level pointer: the navigator entries
 * create it on demand, and closing saves the settings, keeps the bounds and releases it. The
 * controls must be built before the first Refresh, which uses their pointers unchecked.
 */
#include "print/ui/ChartPrintForm.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PrintState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "store/TeisuIO.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/ui/WindowPlace.h"
#include "print/ChrtPrnt.h"
#include "print/ui/SayaPrintForm.h"
#include "store/WebHosts.h"

namespace {

// The current window, or null when there is none. Ensure sets it, Release and the destructor clear
// it; the navigator entries read it at call time to learn whether a window exists.
TChartPrintForm* instance = nullptr;
// At a change of data folder. Its choices are settings, which its way out and the change save.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TChartPrintForm>()};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Formats one number with a printf format that must take a single double. The width in the format
// pads with blanks: 1.5 with "%5.2f" gives " 1.50". Output beyond 47 characters is cut off.
std::string Fixed(double v, const char* fmt) {
  char b[48];
  std::snprintf(b, sizeof b, fmt, v);
  return b;
}

// Clears the pointer before hiding, so code run by the hide already finds no current window.
// Deletion is deferred because the call comes from the window's own handlers, which still have to
// return through the object.
void Release() {
  if (!instance) return;
  TChartPrintForm* f = instance;
  instance = nullptr;
  f->hide();
  f->deleteLater();
}

// Creates the window without showing it. The pointer is assigned only after the constructor has
// finished, so code called from the constructor still finds it null.
TChartPrintForm* Ensure() {
  if (!instance) instance = new TChartPrintForm();
  return instance;
}

}  // namespace

// The line edit finishes its own mouse handling first, because a slot on clicked may open an input
// dialog before it returns. A disabled edit receives no mouse release and so emits nothing.
void PrintClickEdit::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  emit clicked();
}

// Button ids are the item positions from 0. The result is -1 before the group is built and also
// while no item is checked.
int PrintRadioGroup::ItemIndex() const { return Buttons ? Buttons->checkedId() : -1; }

// Checks item i without running OnClick, which lets Refresh use it freely. An i without a button
// leaves the selection as it was.
void PrintRadioGroup::ShowItemIndex(int i) {
  if (!Buttons) return;
  if (QAbstractButton* b = Buttons->button(i)) {
    // The earlier block state is put back rather than plain false, so a caller that had already
    // blocked the group keeps it blocked.
    const bool was = Buttons->blockSignals(true);
    b->setChecked(true);
    Buttons->blockSignals(was);
  }
}

// Selects by code as if the user had clicked: shows the item, then runs OnClick. Selecting the
// current item does nothing. The index should be that of an existing item, since OnClick receives
// it as given.
void PrintRadioGroup::SetItemIndex(int i) {
  if (!Buttons || ItemIndex() == i) return;
  ShowItemIndex(i);
  if (OnClick) OnClick(i);
}

TChartPrintForm* ChartPrintFormInstance() { return instance; }

// The order matters: Build makes the controls, PrintSetteiCreate fills the model, and only then
// can Refresh and the paper buttons show it.
TChartPrintForm::TChartPrintForm() {
  setObjectName("ChartPrintForm");
  setWindowTitle(Q("印刷設定"));
  // Closing does not delete the window by itself; its end goes through CloseNow and Release.
  setAttribute(Qt::WA_DeleteOnClose, false);
  Build();
  // FormCreate: repaired settings, the groups from the settings record
  PrintSetteiCreate(Model);
  Refresh();
  PrintPaperButtonsShow();
}

// With deferred deletion a new window may already be current when the old one is destroyed, so the
// pointer is cleared only if it still names this object.
TChartPrintForm::~TChartPrintForm() {
  if (instance == this) instance = nullptr;
}

// Searches the whole tree of children by object name and gives null when there is none. Labels
// carry no name and cannot be found this way.
QWidget* TChartPrintForm::Component(const std::string& name) const { return findChild<QWidget*>(Q(name)); }

std::vector<QGroupBox*> TChartPrintForm::Groups() const { return groups_; }

// The box starts without a parent; adding it to a column's layout gives it one. groups_ keeps
// creation order, the left column before the right. The inner box of the reference date is made
// elsewhere and is not in the list.
QGroupBox* TChartPrintForm::Group(const char* name, const char* caption) {
  auto* g = new QGroupBox(QString::fromUtf8(caption));
  g->setObjectName(name);
  groups_.push_back(g);
  return g;
}

// The handler is stored in the connection, and the wrapper drops the checked flag that clicked
// carries. Having the form as context ends the connection with the form.
QPushButton* TChartPrintForm::Button(QWidget* parent, const char* name, const char* caption, std::function<void()> fn) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this, [fn = std::move(fn)] { fn(); });
  return b;
}

// Refreshes after success and failure alike. After a refused change this returns the controls to
// what the model holds, for example a radio item the user has just clicked.
void TChartPrintForm::Report(const platform::Status& st) {
  if (!st) platform::ShowWarning(st.Text(), "印刷設定");
  Refresh();
}

// The window's controls, as tables: the menu's items, then the groups of the
// two columns in their order, each with its controls and where they sit.
// Controls are made in table order; the members are found by name after.
namespace {

enum class PrintCtl : uint8_t { Label, Edit, Button, Check };

// One control of a group: kind, object name, caption, its cell in the group's
// grid (a row group lays them side by side) and what a click does.
struct PrintControlDef {
  PrintControlDef(PrintCtl kind, std::string name, const char* caption, int row, int col, int rowSpan = 1,
                  int colSpan = 1, std::function<void(TChartPrintForm&)> click = {})
      : kind(kind), name(std::move(name)), caption(caption), row(row), col(col), rowSpan(rowSpan), colSpan(colSpan),
        click(std::move(click)) {}
  PrintCtl kind;
  std::string name;
  const char* caption;
  int row, col, rowSpan, colSpan;
  std::function<void(TChartPrintForm&)> click;
  // Starting state only. Refresh later switches some controls by name, so a control meant to stay
  // disabled must also be left out there.
  bool enabled = true;
};

// The radio items of a group; `name`/`caption` give their own box when the
// group also holds controls (the box then sits above them).
struct PrintRadioDef {
  PrintRadioDef() = default;
  PrintRadioDef(PrintRadioGroup TChartPrintForm::*group, std::vector<const char*> items, int perRow,
                std::function<void(TChartPrintForm&, int)> click, int disabledItem = -1, const char* name = nullptr,
                const char* caption = nullptr)
      : group(group), items(std::move(items)), perRow(perRow), click(std::move(click)), disabledItem(disabledItem),
        name(name), caption(caption) {}
  // A pointer to member, so that the tables can be written without a form; the builder applies it
  // to the form being built. Null means the group has no radio items.
  PrintRadioGroup TChartPrintForm::*group = nullptr;
  std::vector<const char*> items;
  int perRow = 1;
  std::function<void(TChartPrintForm&, int)> click;
  // Position of the item the user cannot click, -1 for none. Code can still check such an item
  // through ShowItemIndex.
  int disabledItem = -1;
  const char* name = nullptr;
  const char* caption = nullptr;
};

// Grid uses each control's cell and spans. Row ignores them and places the controls in table
// order.
enum class PrintBox : uint8_t { Grid, Row };

struct PrintGroupDef {
  PrintGroupDef(const char* name, const char* caption, PrintBox box = PrintBox::Grid,
                std::vector<PrintControlDef> controls = {})
      : name(name), caption(caption), box(box), controls(std::move(controls)) {}
  const char* name;
  const char* caption;
  PrintBox box = PrintBox::Grid;
  std::vector<PrintControlDef> controls;
  // Filled in after construction, through v.back().radio in the tables. Once its group pointer is
  // set, box is no longer looked at.
  PrintRadioDef radio;
};

struct PrintMenuDef {
  QAction* TChartPrintForm::*item;
  const char* caption;
  int key;  // 0: none
  std::function<void(TChartPrintForm&)> click;
};

PrintControlDef Label(const char* caption, int row, int col, int rowSpan = 1, int colSpan = 1) {
  return {PrintCtl::Label, "", caption, row, col, rowSpan, colSpan};
}

// The position in this table is both the button's column and the number at the end of its object
// name, so EditPrintStart0 is 前年 and EditPrintStart3 is 次月. Refresh and the added-print group rely
// on this order.
const std::pair<const char*, PrintDateStep> kDateSteps[] = {{"前年", PrintDateStep::PrevYear},
                                                            {"次年", PrintDateStep::NextYear},
                                                            {"前月", PrintDateStep::PrevMonth},
                                                            {"次月", PrintDateStep::NextMonth}};

}  // namespace

// Lives only as long as TChartPrintForm::Build. The handlers it connects therefore capture the
// form's address and not the builder.
struct ChartPrintBuild {
  TChartPrintForm& f;

  static std::vector<PrintMenuDef> MenuItems();
  static PrintGroupDef DateGroup(const char* name, const char* caption, PrintDateBox box, const char* editName,
                                 bool today);
  static std::vector<PrintGroupDef> LeftGroups();
  static std::vector<PrintGroupDef> RightGroups();

  void BuildMenu();
  QScrollArea* BuildClient();
  void BuildColumn(QVBoxLayout* column, const std::vector<PrintGroupDef>& groups);
  QGroupBox* BuildGroup(const PrintGroupDef& def);
  QGridLayout* BuildRadio(QGroupBox* g, const PrintRadioDef& def);
  QWidget* BuildControl(QGroupBox* g, const PrintControlDef& def);
  void FindMembers();
  void FitWindow(QScrollArea* scroll);
};

// Esc is named in the first caption but has no shortcut here; keyPressEvent handles it, and it
// acts differently from F11 while an actual-size print is under way.
std::vector<PrintMenuDef> ChartPrintBuild::MenuItems() {
  using F = TChartPrintForm;
  return {
      {&F::F11Exit, "Esc/F11終了", Qt::Key_F11, [](F& f) { f.F11Click(); }},
      {&F::F7Gamen, "F7画面印刷", Qt::Key_F7, [](F& f) { f.GamenInsatuClick(); }},
      {&F::F8Touhi, "F8月足等比印刷", Qt::Key_F8, [](F& f) { f.GensunClick(GensunKind::Touhi); }},
      {&F::F9Gensun, "F9月足原寸印刷", Qt::Key_F9, [](F& f) { f.GensunClick(GensunKind::Month); }},
      {&F::HiasGensun, "日足原寸印刷", 0, [](F& f) { f.GensunClick(GensunKind::Day); }},
      {&F::F10Owarine, "F10日足終値原寸印刷", Qt::Key_F10, [](F& f) { f.GensunClick(GensunKind::DayClose); }},
      {&F::Printersettei, "プリンター設定", 0,
       [](F& f) {
         // The paper may have been changed in the dialog, so the marked paper button is worked out
         // again afterwards.
         platform::Printer().SetupDialog();
         f.PrintPaperButtonsShow();
       }},
      {&F::F12Help, "F12Help", Qt::Key_F12,
       [](F&) {
         platform::DialogAsker ask;
         (void)HelpPageOpen(ask, PrintHelpPage);
       }},
  };
}

// 印刷開始日 (chart start), 印刷終了日: the date box, a year or month back
// or on, and for the end "本日"
PrintGroupDef ChartPrintBuild::DateGroup(const char* name, const char* caption, PrintDateBox box,
                                         const char* editName, bool today) {
  PrintGroupDef g{name, caption};
  // The edit must stay first and the four step buttons next: the added-print group changes
  // controls[0] and controls[1] by position.
  g.controls.push_back({PrintCtl::Edit, editName, "", 0, 0, 1, 2, [box](TChartPrintForm& f) { f.DateBoxClick(box); }});
  int c = 0;
  for (auto [cap, step] : kDateSteps) {
    // A plain copy, because before C++20 a lambda cannot capture a structured binding.
    const PrintDateStep s = step;
    g.controls.push_back({PrintCtl::Button, editName + std::to_string(c), cap, 1, c, 1, 1,
                          [box, s](TChartPrintForm& f) { f.Report(PrintDateStepClick(f.Model, box, s)); }});
    ++c;
  }
  if (today)
    g.controls.push_back({PrintCtl::Button, "ButtonToday", "本日", 0, 2, 1, 1,
                          [](TChartPrintForm& f) { f.Report(PrintTodayClick(f.Model)); }});
  return g;
}

// Table order is the order on screen from top to bottom. Each v.back() refers to the group pushed
// just before it, so a new group must not be put between a push and its additions.
std::vector<PrintGroupDef> ChartPrintBuild::LeftGroups() {
  using F = TChartPrintForm;
  std::vector<PrintGroupDef> v;
  v.push_back({"GroupColor", "印刷色指定"});
  v.back().radio = {&F::RadioGroupColor, {"カラ－", "モノクロ"}, 2,
                    [](F& f, int i) { f.Report(PrintColourSet(f.Model, i == 0)); }};
  v.push_back({"GroupYobidasi", "設定呼出", PrintBox::Row,
               {{PrintCtl::Button, "Yobidasi", "前回設定", 0, 0, 1, 1,
                 [](F& f) {
                   PrintYobidasi(f.Model);
                   f.Refresh();
                 }},
                {PrintCtl::Button, "ChartKijitu", "チャート期日", 0, 1, 1, 1, [](F& f) {
                   PrintChartKijitu(f.Model);
                   f.Refresh();
                 }}}});
  // 足の選択
  v.push_back({"GroupAshi", "足の選択", PrintBox::Grid,
               {{PrintCtl::Edit, "EditAshi", "", 0, 1}, {PrintCtl::Edit, "EditCount", "", 0, 2, 1, 2},
                Label("印刷足", 0, 0)}});
  const std::pair<const char*, AshiType> kinds[] = {
      {"日足", AshiType::Day}, {"週足", AshiType::Week}, {"月足", AshiType::Month}, {"年足", AshiType::Year}};
  static const char* const kindNames[] = {"ButtonDay", "ButtonWeek", "ButtonMonth", "ButtonYear"};
  int c = 0;
  for (auto [cap, a] : kinds) {
    const AshiType kind = a;
    v.back().controls.push_back({PrintCtl::Button, kindNames[c], cap, 1, c, 1, 1, [kind](F& f) {
                                   PrintAshiClick(f.Model, kind);
                                   f.Refresh();
                                 }});
    ++c;
  }
  v.push_back(DateGroup("GroupChartStart", "印刷開始日", PrintDateBox::ChartStart, "EditChartStart", false));
  v.push_back(DateGroup("GroupPrintEnd", "印刷終了日", PrintDateBox::PrintEnd, "EditPrintEnd", true));
  // 印刷期間指定: the reference date above the periods
  v.push_back({"GroupKikan", "印刷期間指定"});
  // The reference date has its own name and caption, which puts its radio items in an inner box
  // above the period buttons. The -1 leaves both items open to clicks.
  v.back().radio = {&F::RadioGroupKijun, {"チャート開始日", "印刷終了日"}, 2,
                    [](F& f, int i) { PrintReferenceSet(f.Model, i == 0); }, -1, "RadioGroupKijun", "基準期日指定"};
  static const char* const periods[] = {"20年",  "10年",  "5年",   "3年",   "2年",   "1年",   "6月",  "1000足",
                                        "750足", "500足", "264足", "250足", "233足", "150足", "100足"};
  int k = 0;
  for (const char* p : periods) {
    // Five buttons to a row: 264足 has k = 10 and lands in row 2, column 0. The caption itself is
    // passed on as the chosen period, so changing the text also changes what PrintPeriodClick
    // receives.
    v.back().controls.push_back({PrintCtl::Button, "Period" + std::to_string(k), p, k / 5, k % 5, 1, 1,
                                 [p](F& f) { f.Report(PrintPeriodClick(f.Model, p)); }});
    ++k;
  }
  v.push_back({"GroupKeisen", "株価印刷幅"});
  v.back().radio = {&F::RadioGroupKeisen, {"標準罫線", "１０円＝１ｍｍ", "５円＝１ｍｍ", "１円＝１ｍｍ"}, 2,
                    [](F& f, int i) { f.Report(PrintKeisenSet(f.Model, i)); }};
  return v;
}

std::vector<PrintGroupDef> ChartPrintBuild::RightGroups() {
  using F = TChartPrintForm;
  using A = PrintAdjust;
  // Takes the edit as a pointer to member because the form's edit pointers are not known when the
  // table is made. The click reads the pointer later, after FindMembers has set it.
  auto adjust = [](const char* name, PrintAdjust a, PrintClickEdit* F::*edit, int row) {
    return PrintControlDef{PrintCtl::Edit, name, "", row, 1, 1, 1, [a, edit](F& f) { f.AdjustClick(a, f.*edit); }};
  };
  auto paper = [](const char* name, const char* caption, PrintPaperButton b, int row, int col) {
    return PrintControlDef{PrintCtl::Button, name, caption, row, col, 1, 1, [b](F& f) { f.PaperClick(int(b)); }};
  };
  std::vector<PrintGroupDef> v;
  v.push_back({"GroupTouhi", "等比印刷", PrintBox::Row,
               {Label("等比倍率", 0, 0), {PrintCtl::Edit, "EditTouhi", "", 0, 1, 1, 1, [](F& f) {
                                           // The dialog starts from the current multiplier and not
                                           // from the text in the box.
                                           const std::string now = Fixed(AshiLogMultiplier, "%3.1f");
                                           const std::string a =
                                               platform::Dialogs().InputBox("等比印刷倍数変更", "等比印刷倍数変更", now);
                                           f.Report(PrintLogMultiplierSet(a));
                                         }}}});
  v.push_back({"GroupPrintSitei", "印刷指定"});
  // The closing 1 disables 追加印刷 for the user. Refresh still checks that item when the model says
  // the print is not a new one.
  v.back().radio = {&F::RadioGroupPrintSitei, {"新規印刷", "追加印刷"}, 2,
                    [](F& f, int i) {
                      PrintNewPrintSet(f.Model, i == 0);
                      f.Refresh();
                    },
                    1};
  v.push_back({"GroupNakanuki", "ローソク足中抜指定"});
  v.back().radio = {&F::RadioGroupNakanuki, {"陽線中抜・陰線中抜", "陽線中抜・陰線塗潰", "陽線塗潰・陰線塗潰"}, 1,
                    [](F& f, int i) { f.Report(PrintCandleFillSet(f.Model, i)); }};
  v.push_back({"GroupPrinter", "プリンター", PrintBox::Grid,
               {paper("ButtonA4Land", "Ａ４横長", PrintPaperButton::A4Land, 0, 0),
                paper("ButtonA3Land", "Ａ３横長", PrintPaperButton::A3Land, 0, 1),
                paper("ButtonA4Port", "Ａ４縦長", PrintPaperButton::A4Port, 1, 0),
                paper("ButtonA3Port", "Ａ３縦長", PrintPaperButton::A3Port, 1, 1)}});
  v.push_back({"GroupImage", "現寸印刷用紙ｲﾒｰｼﾞ"});
  v.back().radio = {&F::RadioGroupImage, {"等寸印刷", "Ａ２印刷", "分割印刷"}, 3,
                    [](F& f, int i) { f.Report(PrintPaperImageSet(f.Model, i)); }};
  // 1000足画面印刷: the sheets across, then the adjustments of the run
  v.push_back({"Group1000", "1000足画面印刷"});
  static const char* const sheets[] = {"横1枚", "横2枚", "横3枚", "横4枚"};
  // k counts from 0 and the sheets from 1: k = 2 makes Button3Paper, 横3枚, which arms three sheets.
  for (int k = 0; k < 4; ++k)
    v.back().controls.push_back({PrintCtl::Button, "Button" + std::to_string(k + 1) + "Paper", sheets[k], 0, k, 1,
                                 1, [k](F&) { MultiSheetArm(k + 1); }});
  // Appended below the sheet buttons, which take up row 0; these controls use rows 1 to 3.
  v.back().controls.insert(
      v.back().controls.end(),
      {{PrintCtl::Button, "ButtonPrintTopOnly", "Top単", 1, 0, 1, 1, [](F&) { MultiSheetTopOnly(); }},
           {PrintCtl::Button, "ButtonPrintNbrKaijo", "解除", 1, 1, 1, 1, [](F&) { MultiSheetRelease(); }},
           Label("右辺右へ", 2, 0), adjust("EditRightAdjust", A::RightEdge, &F::EditRightAdjust, 2), Label("mm", 2, 2),
           Label("低辺株価固定", 3, 0),
           {PrintCtl::Edit, "EditBottomFixed", "", 3, 1, 1, 1, [](F& f) {
              const std::string a = platform::Dialogs().InputBox("底辺株価設定：", "底辺株価設定：",
                                                                 f.EditBottomFixed->text().toStdString());
              f.Report(PrintBottomFixedSet(a));
            }}});
  v.push_back({"GroupPaperSize", "分割切出サイズ"});
  v.back().radio = {&F::RadioGroupPaperSize, {"Ａ４", "Ｂ４", "Ａ３", "Ａ０", "Ｂ１"}, 5,
                    [](F& f, int i) { f.Report(PrintCutSizeSet(f.Model, i)); }};
  // 月足原寸印刷: the adjustments of actual-size pages
  v.push_back({"GroupGensun", "月足原寸印刷", PrintBox::Grid,
               {{PrintCtl::Check, "CheckBoxFuchinasi", "縁無印刷微調整", 0, 0, 1, 4,
                 [](F& f) { PrintBorderlessAdjust = f.CheckBoxFuchinasi->isChecked() ? 1 : 0; }},
                adjust("EditHeight", A::Height, &F::EditHeight, 1), adjust("EditWidth", A::Width, &F::EditWidth, 2),
                adjust("EditUp", A::Up, &F::EditUp, 3), adjust("EditRight", A::Right, &F::EditRight, 4), Label("100円", 1, 0), Label("mm高を 100.0mm高へ", 1, 2, 1, 2),
                Label("5年", 2, 0), Label("mm巾を 180.0mm巾へ", 2, 2, 1, 2), Label("位置調節", 3, 0),
                Label("mm上へ", 3, 2), Label("mm右へ", 4, 2)}});
  v.push_back({"GroupKisen", "チャート基線"});
  v.back().radio = {&F::RadioGroupKisen, {"自動設定", "株価 ０ 円"}, 2,
                    [](F& f, int i) { f.Report(PrintBaseLineSet(f.Model, i == 0)); }};
  // 追加印刷開始日 (print start): only for an added print
  PrintGroupDef start = DateGroup("GroupPrintStart", "追加印刷開始日", PrintDateBox::PrintStart, "EditPrintStart", false);
  // This group has no 本日 button, so the date edit can take the third column as well.
  start.controls[0].colSpan = 3;
  // Replaces the click set by DateGroup: the print start can be typed only for an added print, the
  // same condition under which Refresh enables the edit.
  start.controls[0].click = [](F& f) {
    if (!f.Model.NewPrint) f.DateBoxClick(PrintDateBox::PrintStart);
  };
  // Stays disabled for added prints too, since the loop in Refresh starts at button 1.
  start.controls[1].enabled = false;  // 前年
  start.controls.push_back({PrintCtl::Button, "ButtonStartChart", "チャ-ト開始日", 2, 0, 1, 2,
                            [](F& f) { f.Report(PrintStartFromChartStart(f.Model)); }});
  start.controls.push_back({PrintCtl::Button, "ButtonStartEnd", "印刷終了日", 2, 2, 1, 2,
                            [](F& f) { f.Report(PrintStartFromEnd(f.Model)); }});
  v.push_back(std::move(start));
  // 等差印刷単位: the ruling of the price-ruling group once more
  v.push_back({"GroupTousa", "等差印刷単位", PrintBox::Row});
  // The number is the item in the price-ruling group, not the position here. The third button
  // sends 3, because ５円＝１ｍｍ, item 2, has no button in this group.
  const std::pair<const char*, int> units[] = {{"標準罫線", 0}, {"１０円＝１ｍｍ", 1}, {"　１円＝１ｍｍ", 3}};
  int c = 0;
  for (auto [cap, item] : units) {
    const int it = item;
    v.back().controls.push_back({PrintCtl::Button, "ButtonTousa" + std::to_string(c), cap, 0, c, 1, 1, [it](F& f) {
                                   // Selected directly because the Refresh inside Report updates
                                   // this group only while PrintKeisenHaba is not 0.
                                   f.RadioGroupKeisen.ShowItemIndex(it);
                                   f.Report(PrintKeisenSet(f.Model, it));
                                 }});
    ++c;
  }
  return v;
}

void ChartPrintBuild::BuildMenu() {
  QMenuBar* bar = f.menuBar();
  for (const PrintMenuDef& d : MenuItems()) {
    QAction* a = bar->addAction(Q(d.caption));
    // Stores the action in the form's member named by the table row.
    f.*d.item = a;
    if (d.key) {
      a->setShortcut(QKeySequence(d.key));
      a->setShortcutContext(Qt::WindowShortcut);
    }
    // A local pointer for the lambda to copy; capturing the builder would leave the handler with a
    // dead object once Build returns.
    TChartPrintForm* form = &f;
    QObject::connect(a, &QAction::triggered, form, [form, click = d.click] { click(*form); });
  }
}

// the groups scroll where the screen is lower than the window
QScrollArea* ChartPrintBuild::BuildClient() {
  auto* scroll = new QScrollArea(&f);
  scroll->setObjectName("ClientScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* central = new QWidget;
  central->setObjectName("Client");
  scroll->setWidget(central);
  f.setCentralWidget(scroll);
  auto* columns = new QHBoxLayout(central);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  // Left before right, which also fixes the order in groups_.
  BuildColumn(left, LeftGroups());
  BuildColumn(right, RightGroups());
  return scroll;
}

void ChartPrintBuild::BuildColumn(QVBoxLayout* column, const std::vector<PrintGroupDef>& groups) {
  for (const PrintGroupDef& def : groups) column->addWidget(BuildGroup(def));
  // The stretch takes the spare height, so the groups of the shorter column stay together at the
  // top.
  column->addStretch(1);
}

// Picks the layout by case: named radio items get an inner box with a separate grid below, unnamed
// ones fill the group's own grid, and otherwise the box kind decides. A group with both radio
// items and controls needs the name, or both would start at cell 0, 0 of the same grid.
QGroupBox* ChartPrintBuild::BuildGroup(const PrintGroupDef& def) {
  QGroupBox* g = f.Group(def.name, def.caption);
  QGridLayout* grid = nullptr;
  QHBoxLayout* row = nullptr;
  if (def.radio.group && def.radio.name) {  // its own box above the controls
    auto* v = new QVBoxLayout(g);
    auto* box = new QGroupBox(Q(def.radio.caption), g);
    box->setObjectName(def.radio.name);
    BuildRadio(box, def.radio);
    v->addWidget(box);
    grid = new QGridLayout;
    v->addLayout(grid);
  } else if (def.radio.group) {
    grid = BuildRadio(g, def.radio);
  } else if (def.box == PrintBox::Row) {
    row = new QHBoxLayout(g);
  } else {
    grid = new QGridLayout(g);
  }
  for (const PrintControlDef& c : def.controls) {
    QWidget* w = BuildControl(g, c);
    if (row) row->addWidget(w);
    else grid->addWidget(w, c.row, c.col, c.rowSpan, c.colSpan);
  }
  return g;
}

// Fills one radio group of the form and returns the grid it laid out, which BuildGroup keeps for
// the controls of the group.
QGridLayout* ChartPrintBuild::BuildRadio(QGroupBox* g, const PrintRadioDef& def) {
  PrintRadioGroup& rg = f.*def.group;
  rg.Box = g;
  rg.Buttons = new QButtonGroup(g);
  auto* grid = new QGridLayout(g);
  int k = 0;
  for (const char* it : def.items) {
    auto* b = new QRadioButton(QString::fromUtf8(it), g);
    // The id equals the position in the table. ItemIndex, ShowItemIndex and the handlers all count
    // on this.
    rg.Buttons->addButton(b, k);
    // With two items to a row, item 3 goes to row 1, column 1.
    grid->addWidget(b, k / def.perRow, k % def.perRow);
    ++k;
  }
  TChartPrintForm* form = &f;
  rg.OnClick = [form, click = def.click](int i) { click(*form, i); };
  // Holding rg by reference works because it is a member of the form, and the form is the context
  // of the connection. Clicking the item already checked also arrives here, so handlers must
  // accept an unchanged value.
  QObject::connect(rg.Buttons, &QButtonGroup::idClicked, form, [&rg](int id) {
    if (rg.OnClick) rg.OnClick(id);
  });
  if (def.disabledItem >= 0) rg.Buttons->button(def.disabledItem)->setEnabled(false);
  return grid;
}

// Makes one control and wires its click. Only buttons, edits and check boxes reach the naming and
// enabling at the end; a label returns at once, so its name and enabled flag have no effect.
QWidget* ChartPrintBuild::BuildControl(QGroupBox* g, const PrintControlDef& def) {
  TChartPrintForm* form = &f;
  auto click = [form, fn = def.click] {
    if (fn) fn(*form);
  };
  QWidget* w = nullptr;
  switch (def.kind) {
    case PrintCtl::Label:
      return new QLabel(Q(def.caption), g);
    case PrintCtl::Edit: {
      auto* e = new PrintClickEdit(g);
      e->setMinimumWidth(80);
      // An edit without a click function, such as EditAshi, gets no connection and only shows what
      // Refresh writes.
      if (def.click) QObject::connect(e, &PrintClickEdit::clicked, form, click);
      w = e;
      break;
    }
    case PrintCtl::Button:
      w = f.Button(g, "", def.caption, click);
      break;
    case PrintCtl::Check: {
      auto* box = new QCheckBox(Q(def.caption), g);
      // toggled also fires when code changes the check, so setting this box from code would run
      // its handler.
      QObject::connect(box, &QCheckBox::toggled, form, click);
      w = box;
      break;
    }
  }
  // Names must be unique within the window, because FindMembers and Component search by them. This
  // also replaces the empty name given to Button above.
  w->setObjectName(Q(def.name));
  if (!def.enabled) w->setEnabled(false);
  return w;
}

// the members by the names their controls carry
void ChartPrintBuild::FindMembers() {
  // Both type and name must match, otherwise the member becomes null, and Refresh uses most of
  // these pointers without a test. A control renamed in the tables has to be renamed here too.
  auto edit = [this](const char* name) { return f.findChild<PrintClickEdit*>(Q(name)); };
  auto button = [this](const char* name) { return f.findChild<QPushButton*>(Q(name)); };
  f.EditAshi = edit("EditAshi");
  f.EditCount = edit("EditCount");
  f.EditChartStart = edit("EditChartStart");
  f.EditPrintStart = edit("EditPrintStart");
  f.EditPrintEnd = edit("EditPrintEnd");
  f.EditTouhi = edit("EditTouhi");
  f.EditRightAdjust = edit("EditRightAdjust");
  f.EditBottomFixed = edit("EditBottomFixed");
  f.EditHeight = edit("EditHeight");
  f.EditWidth = edit("EditWidth");
  f.EditUp = edit("EditUp");
  f.EditRight = edit("EditRight");
  f.ButtonA4Land = button("ButtonA4Land");
  f.ButtonA3Land = button("ButtonA3Land");
  f.ButtonA4Port = button("ButtonA4Port");
  f.ButtonA3Port = button("ButtonA3Port");
  f.CheckBoxFuchinasi = f.findChild<QCheckBox*>("CheckBoxFuchinasi");
}

// the whole form, a scroll bar's width spare for a screen lower than it
void ChartPrintBuild::FitWindow(QScrollArea* scroll) {
  QWidget* central = scroll->widget();
  central->adjustSize();
  const int barW = f.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
  // The width includes a vertical scroll bar, so content 900 wide with a bar of 16 gives 916 and
  // needs no sideways scrolling when the bar appears. The menu bar lies outside the scroll area,
  // so its height is added.
  f.resize(central->sizeHint().width() + barW, central->sizeHint().height() + f.menuBar()->sizeHint().height());
  platform::RefitWindow(&f);
}

// The members can be found only after the client area has been built, and the size can be taken
// only once its content is complete.
void TChartPrintForm::Build() {
  ChartPrintBuild b{*this};
  b.BuildMenu();
  QScrollArea* scroll = b.BuildClient();
  b.FindMembers();
  b.FitWindow(scroll);
}

// Copies in one direction, from the model and the settings to the controls. The radio groups are
// set without their OnClick, so a handler can end in Refresh without starting itself again.
void TChartPrintForm::Refresh() {
  RadioGroupColor.ShowItemIndex(Model.Colour ? 0 : 1);
  RadioGroupNakanuki.ShowItemIndex(Model.CandleFill);
  RadioGroupImage.ShowItemIndex(Model.PaperImage);
  RadioGroupPaperSize.Box->setEnabled(Model.CutSizeEnabled);
  RadioGroupPaperSize.ShowItemIndex(Model.CutSize);
  RadioGroupKijun.ShowItemIndex(Model.ReferenceChartStart ? 0 : 1);
  RadioGroupKisen.ShowItemIndex(Model.BaseLineAuto ? 0 : 1);
  RadioGroupPrintSitei.ShowItemIndex(Model.NewPrint ? 0 : 1);
  // While PrintKeisenHaba is 0 the group keeps the item it last showed.
  if (TeisuRec.PrintKeisenHaba != 0) RadioGroupKeisen.ShowItemIndex(Model.Keisen);
  EditAshi->setText(Q(Model.AshiLabel));
  EditCount->setText(QString::number(Model.Count));
  EditChartStart->setText(Q(PrintBoxDate(Model.ChartStartDate)));
  EditPrintStart->setText(Q(PrintBoxDate(Model.PrintStartDate)));
  EditPrintEnd->setText(Q(PrintBoxDate(Model.PrintEndDate)));
  // The print start matters only for an added print. The edit and step buttons 1 to 3 follow the
  // model; button 0, 前年, is left disabled.
  EditPrintStart->setEnabled(!Model.NewPrint);
  for (int c = 1; c < 4; ++c)
    if (QWidget* w = Component("EditPrintStart" + std::to_string(c))) w->setEnabled(!Model.NewPrint);
  EditTouhi->setText(Q(Fixed(AshiLogMultiplier, "%3.1f")));
  EditRightAdjust->setText(Q(Fixed(TeisuRec.PrintRightAdjust, "%3.1f")));
  EditHeight->setText(Q(Fixed(TeisuRec.PrintHeightAdjust, "%5.2f")));
  EditWidth->setText(Q(Fixed(TeisuRec.PrintWidthAdjust, "%5.2f")));
  EditUp->setText(Q(Fixed(TeisuRec.PrintYAdjust, "%5.2f")));
  EditRight->setText(Q(Fixed(TeisuRec.PrintXAdjust, "%5.2f")));
  EditBottomFixed->setText(QString::number(PrintBottomFixed));
}

// Loads the model for the chart and brings the window to the front. If PrintSetteiOpen returns
// false, nothing is refreshed or shown.
void TChartPrintForm::OpenFromChart() {
  if (!PrintSetteiOpen(Model)) return;
  Refresh();
  // Only a hidden window is placed; one already on screen stays where the user put it.
  if (!isVisible()) {
    const auto& b = ChartPrintFormBounds;  // height, width, top, left
    // QRect wants left, top, width, height, so kept bounds of 800, 600, 20, 10 become QRect(10,
    // 20, 600, 800). A height or width of 0 means nothing usable was kept, and the window opens at
    // 50, 50 in its present size.
    if (b[0] > 0 && b[1] > 0) platform::PlaceKept(this, QRect(b[3], b[2], b[1], b[0]));
    else platform::PlaceKept(this, QRect(50, 50, width(), height()));
  }
  show();
  raise();
  activateWindow();
}

// The array must follow the numeric order of PrintPaperButton, since the position is compared with
// the marked value. A marked value outside 0 to 3 leaves all four buttons plain.
void TChartPrintForm::PrintPaperButtonsShow() {
  QPushButton* buttons[] = {ButtonA3Land, ButtonA4Land, ButtonA4Port, ButtonA3Port};
  const PrintPaperButton marked = PrintPaperMarked();
  for (int k = 0; k < 4; ++k) {
    QFont f = buttons[k]->font();
    const bool on = int(marked) == k;
    f.setBold(on);
    buttons[k]->setFont(f);
    buttons[k]->setStyleSheet(on ? "color: red;" : "color: black;");
  }
}

// button is the numeric value of a PrintPaperButton and indexes both arrays, so it must be 0 to 3
// and their order must match the enum.
void TChartPrintForm::PaperClick(int button) {
  static const char* captions[] = {"Ａ３横長", "Ａ４横長", "Ａ４縦長", "Ａ３縦長"};
  QPushButton* buttons[] = {ButtonA3Land, ButtonA4Land, ButtonA4Port, ButtonA3Port};
  PrintPaperSet(PrintPaperButton(button));
  // the cut size follows the paper, through its own handler
  const int cut = (button == int(PrintPaperButton::A3Land) || button == int(PrintPaperButton::A3Port)) ? 2 : 0;
  // Item 2 of the cut-size group is Ａ３ and item 0 is Ａ４: the Ａ３縦長 button gives 2, the Ａ４縦長 button
  // gives 0.
  RadioGroupPaperSize.ShowItemIndex(cut);
  // The status is held back until the end, so the captions and the marked button are updated even
  // when the cut size is refused.
  const platform::Status st = PrintCutSizeSet(Model, cut);
  // Rewrites all four captions, which removes the OK from the button pressed before: after button
  // 1 only Ａ４横長OK carries it.
  for (int k = 0; k < 4; ++k) buttons[k]->setText(Q(std::string(captions[k]) + (k == button ? "OK" : "")));
  PrintPaperButtonsShow();
  Report(st);
}

// Asks for a date, starting from the text now in the matching edit. The typed text goes to the
// model first; the edit is then rewritten from the model, so a refused date does not stay in the
// box.
void TChartPrintForm::DateBoxClick(PrintDateBox box) {
  const char* prompt = box == PrintDateBox::ChartStart ? "チャート開始期日："
                       : box == PrintDateBox::PrintStart ? "印刷開始期日："
                                                         : "印刷終了期日：";
  PrintClickEdit* e = box == PrintDateBox::ChartStart ? EditChartStart
                      : box == PrintDateBox::PrintStart ? EditPrintStart
                                                        : EditPrintEnd;
  const std::string a = platform::Dialogs().InputBox(prompt, prompt, e->text().toStdString());
  Report(PrintDateTyped(Model, box, a));
  Refresh();
}

// Three outcomes: a failed status is shown and the boxes are refreshed, a text that is no number
// is shown and kept, and an accepted number is refreshed into its fixed format.
void TChartPrintForm::AdjustClick(PrintAdjust a, PrintClickEdit* e) {
  const std::string text = platform::Dialogs().InputBox(PrintAdjustPrompt(a), PrintAdjustPrompt(a), e->text().toStdString());
  const platform::Result<bool> r = PrintAdjustSet(a, text);
  if (!r) {
    platform::ShowWarning(r.status().Text(), "印刷設定");
  } else if (!r.Value()) {
    platform::ShowWarning("「" + text + "」は数値ではありません。", "印刷設定");
    e->setText(Q(text));  // the box keeps the typed text, the field its value
    // Leaves before Refresh, which would overwrite the typed text with the stored value.
    return;
  }
  Refresh();
}

// The leading :: picks the free function; without it the method would call itself.
void TChartPrintForm::GamenInsatuClick() { ::GamenInsatuClick(); }

void TChartPrintForm::GensunClick(GensunKind kind) {
  platform::DialogAsker ask;
  const platform::Status st = GensunPrintStart(ask, kind, Model.Colour);
  if (!st) platform::ShowWarning(st.Text(), "原寸印刷");
  // The window may have been released while the print dialogs were open, so it is refreshed only
  // if it is still the current one.
  if (ChartPrintFormInstance() == this) Refresh();
}

namespace {
// True for an actual-size kind or 等比原寸 once the page number is above 0. F11 and the opening of the
// window then go on with that print.
bool ActualSizeRunning() { return (PrintKindActualSize() || PrintKind == "等比原寸") && PrintPageNo > 0; }
void ContinueReport() {
  platform::DialogAsker ask;
  const platform::Status st = ContinueActualSizePrint(ask);
  if (!st) platform::ShowWarning(st.Text(), "原寸印刷");
}
}  // namespace

// Closes even while an actual-size print is under way, unlike F11.
void TChartPrintForm::EscClick() { CloseNow(); }

// With an actual-size print under way the key continues it and the window stays; otherwise it
// closes the window. closing_ is tested first because the object outlives CloseNow until its
// deferred deletion.
void TChartPrintForm::F11Click() {
  if (closing_) return;
  if (ActualSizeRunning()) {
    ContinueReport();
    return;
  }
  CloseNow();
}

// The common way out for Esc, F11, the title bar and the release by the navigator. closing_ is set
// before anything else, since the warning box runs an event loop from which a second close could
// arrive. A failed save is reported but does not keep the window open.
void TChartPrintForm::CloseNow() {
  if (closing_) return;
  closing_ = true;
  const platform::Status st = PrintSetteiClose();
  if (!st) platform::ShowWarning(st.Text(), "印刷設定");
  // Taken while the window is still shown, before Release hides it. The array order is height,
  // width, top, left, as OpenFromChart reads it.
  const QRect kept = platform::KeptBounds(this);
  ChartPrintFormBounds[0] = kept.height();
  ChartPrintFormBounds[1] = kept.width();
  ChartPrintFormBounds[2] = kept.top();
  ChartPrintFormBounds[3] = kept.left();
  ChartDrawDone = 1;
  Release();
}

void TChartPrintForm::keyPressEvent(QKeyEvent* e) {
  // Pause clears RunFlag and goes no further; keys not handled here pass on to the base class.
  if (e->key() == Qt::Key_Pause) {
    RunFlag = 0;
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    EscClick();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

// Qt's own close is refused, and CloseNow hides and releases the window instead. Closing from the
// title bar thus saves the settings and bounds as well.
void TChartPrintForm::closeEvent(QCloseEvent* e) {
  e->ignore();
  CloseNow();
}

// Runs the screen print after a yes; any other answer ends it without a message. It uses nothing
// of the window, so the navigator can call it when none is open.
void GamenInsatuClick() {
  if (!platform::AskYesNo("チャート印刷を実行します。", "画面印刷")) return;
  platform::DialogAsker ask;
  const platform::Status st = GamenInsatuRun(ask);
  if (!st) platform::ShowWarning(st.Text(), "画面印刷");
}

// Connects the navigator's entries to this window. The handlers look up the window when they run,
// so registering creates none.
void RegisterPrintWindows() {
  RegisterSayaPrintWindows();
  nav::Register(nav::GamenInsatu, [] { GamenInsatuClick(); });
  nav::Register(nav::ChartPrintSetteiOpen, [] {
    // The window is created even if a print is under way, but in that case the print continues and
    // the window stays hidden or as it was.
    TChartPrintForm* f = Ensure();
    if (ActualSizeRunning()) return ContinueReport();
    f->OpenFromChart();
  });
  // the chart closing: the window goes with its settings saved
  nav::Register(nav::ChartPrintSetteiRelease, [] {
    if (instance) instance->CloseNow();
  });
  // from the chart's menu: the window's colour choice when it is open, else
  // the settings' own
  auto gensun = [](GensunKind kind) {
    // Without a window, bit 0 of NakanukiFlags decides: 3 gives colour, 2 does not.
    const bool colour = instance ? instance->Model.Colour : (TeisuRec.NakanukiFlags & 1) != 0;
    platform::DialogAsker ask;
    const platform::Status st = GensunPrintStart(ask, kind, colour);
    if (!st) platform::ShowWarning(st.Text(), "原寸印刷");
    // The pointer is read again, because the window may have been closed during the print.
    if (instance) instance->Refresh();
  };
  nav::Register(nav::GetsuashiGensunPrint, [gensun] { gensun(GensunKind::Month); });
  nav::Register(nav::HiashiGensunPrint, [gensun] { gensun(GensunKind::Day); });
}
