/*
 * Runs the stock-list making window: a menu bar over one canvas, on which panels and a text grid
 * are laid by hand. A menu handler typically hides what is showing, then either lays out its panel
 * or runs a calculation that draws on the canvas. Runs write their rows into grid_, and
 * GridRefresh brings them to the view. ListMakeMode records which part is in use and decides what
 * a click in the grid does. ChartReturnTo and ListMakeCaller are set before a chart opens, so that
 * ListMakeFormOpen can restore the right view afterwards. OwariClick saves the settings and hands
 * control back to the opener.
 */
#include "lists/ui/ListMakeForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppState.h"
#include "app/ListState.h"
#include "app/Navigator.h"
#include "app/Openers.h"
#include "chart/ChartLin.h"
#include "lists/CategoryRegistry.h"
#include "lists/ListMake.h"
#include "lists/ListMaker.h"
#include "lists/ListMakerReport.h"
#include "lists/ListMakerScreens.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/CanvasWidget.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "settings/TeisuSetCore.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

QPointer<TListMakeForm> ListMakeForm;

namespace {
// At a change of data folder. Its choices are settings, which the change saves; its lists are saved as they are made.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TListMakeForm>()};
}  // namespace

namespace {

const char* const kCaption = "銘柄ＬＩＳＴ作成";
// The date panel sits right of the condition rows, inside the condition panel.
constexpr int kDatePanelLeft = 330;

QString Q(const std::string& s) { return QString::fromStdString(s); }

int32_t ToDay(const QDate& d) { return EncodeDay(d.year(), d.month(), d.day()); }
QDate ToDate(int32_t day) {
  int y, m, d;
  DecodeDay(day, y, m, d);
  return QDate(y, m, d);
}

// A number box of a run: an empty box gives the fallback; a text that is no
// whole number is refused naming the box and the text.
platform::Result<int32_t> EditInt(QLineEdit* e, const char* field, int32_t fallback) {
  // A missing box counts as an empty one and gives the fallback too.
  const std::string text = e ? e->text().toStdString() : std::string();
  if (Trim(text).empty()) return fallback;
  // The limits are those of int32_t, so the cast at the end loses nothing.
  const platform::Result<int64_t> v = ReadNumber(text, field, INT32_MIN, INT32_MAX);
  if (!v) return v.status();
  return static_cast<int32_t>(v.Value());
}

void Tell(const std::string& line) { platform::ShowMessage(line); }

// The first stock's daily bars up to bar 1000 (the date panel reads them).
void FirstStockBars() {
  // Switches the shared bar type to daily, and it stays so afterwards. The stock list counts from
  // 1; with an empty list nothing is loaded and the bars stay as they were.
  CurAshi = AshiType::Day;
  if (MeigaraCount >= 1) (void)KabukaLoad(MeigaraList[1].Code, MeigaraList[1].Slot, 1000, 1000);
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------------

TListMakeForm::TListMakeForm() {
  setObjectName("ListMakeForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kCaption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menu_ = new QMenuBar(this);
  // Keeps the menu inside the window's own layout, also on platforms with a global menu bar. The
  // size calculations below count on its height.
  menu_->setNativeMenuBar(false);
  layout->addWidget(menu_);
  surface_ = new platform::CanvasWidget(this);
  layout->addWidget(surface_, 1);
  // The grid and the panels are children of the canvas, so their positions are canvas coordinates
  // and they cover what is drawn there.
  gridView_ = new platform::TextGridView(surface_);
  gridView_->setObjectName("MeigaraGrid");
  // The view works on this form's grid_; whoever changes grid_ must call GridRefresh afterwards.
  gridView_->SetGrid(&grid_);
  gridView_->hide();
  connect(gridView_, &platform::TextGridView::CellClicked, this, [this](int c, int r) { MeigaraGridMouseUp(c, r); });
  // A header click is passed on as row 0, which MeigaraGridMouseUp ignores.
  connect(gridView_, &platform::TextGridView::HeaderClicked, this, [this](int c) { MeigaraGridMouseUp(c, 0); });
  BuildMenu();
  BuildYukouPanel();
  BuildDatePanel();
  BuildKubunPanel();
  BuildSakuseiPanel();
  BuildRecioPanel();
  // The panels are built once and start hidden; the menu handlers show the one they need.
  HideAll();
  // 1000 x 750, centred across, a little above the middle.
  const QRect area = platform::WorkArea();
  resize(1000, 750);
  // On a work area of 1920 x 1040 at the origin this gives 460 across and 290 * 0.5 * 0.8 = 116
  // down.
  move(area.left() + int((area.width() - 1000) * 0.5), area.top() + int((area.height() - 750) * 0.5 * 0.8));
  // Notes at opening where to go back to, since ListTitle may have changed by the time OwariClick
  // reads TeisuOpener.
  TeisuOpener = ListTitle == "初期画面" ? OpenerTag::Title : OpenerTag::Chart;
}

TListMakeForm::~TListMakeForm() {
  // OwariClick deletes with a delay, and by then a new window may stand in the pointer. The test
  // keeps the old window's end from clearing the new one's entry.
  if (ListMakeForm == this) ListMakeForm = nullptr;
}

void TListMakeForm::BuildMenu() {
  // Items by component name: caption and handler; the F-key of a caption is its shortcut.
  using Handler = void (TListMakeForm::*)();
  const struct {
    const char* name;
    const char* caption;
    Handler handler;
  } items[] = {
      {"Owari", "Esc終了", &TListMakeForm::OwariClick},
      {"YukouMeigaraSelct", "F1有効銘柄選定", &TListMakeForm::YukouMeigaraSelctClick},
      {"RecioCal", "F2レシオケーター算出", &TListMakeForm::RcioctorCalClick},
      {"KisoCal", "F3銘柄基礎計算", &TListMakeForm::KisoCalClick},
      {"Modoru", "F4戻る", &TListMakeForm::OwariClick},
      {"Seiseki", "F5成績銘柄", &TListMakeForm::SeisekiClick},
      {"TukiashiHyoka", "F6月足評価", &TListMakeForm::TukiashiHyokaClick},
      {"PBRHou", "F7ＰＢＲ法", &TListMakeForm::PBRSelectClick},
      {"LinearSoukan", "F8リニア相関法", &TListMakeForm::LinerHouDoClick},
      {"Nenashi10Year", "F9年足１０年法", &TListMakeForm::Nenashi10YearClick},
      {"MeigaraTextoutIn", "F10銘柄区分・入出力", &TListMakeForm::MeigaraTextoutInClick},
      {"Help", "F12Help", &TListMakeForm::HelpClick},
      {"ListReadMake", "リスト作成", &TListMakeForm::ListReadMakeClick},
  };
  for (const auto& it : items) {
    QAction* a = menu_->addAction(QString::fromUtf8(it.caption));
    a->setObjectName(it.name);
    actions_[it.name] = a;
    const Handler h = it.handler;
    // The handler is captured by value because the items table is gone once this function returns.
    connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); });
  }
}

// Places the box at a fixed spot and files it under its name. For the categories that name comes
// from the registry, which is how CheckedCategories finds the box again.
QCheckBox* TListMakeForm::AddCheck(QWidget* parent, const char* name, const char* caption, bool on, int x, int y,
                                   int w) {
  auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
  c->setObjectName(name);
  c->setChecked(on);
  c->setGeometry(x, y, w, 20);
  checks_[name] = c;
  return c;
}

QLineEdit* TListMakeForm::AddEdit(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* e = new QLineEdit(QString::fromUtf8(text), parent);
  e->setObjectName(name);
  e->setGeometry(x, y, w, 20);
  // Lets eventFilter see keys typed in the box before the box does.
  e->installEventFilter(this);
  edits_[name] = e;
  return e;
}

QPushButton* TListMakeForm::AddButton(QWidget* parent, const char* name, const char* caption, int x, int y, int w,
                                      void (TListMakeForm::*handler)()) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, 24);
  // An edit box keeps its focus when a button is clicked.
  b->setFocusPolicy(Qt::NoFocus);
  connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  buttons_[name] = b;
  return b;
}

void TListMakeForm::BuildYukouPanel() {
  auto* p = new QGroupBox(QString::fromUtf8("有効銘柄選択条件"), surface_);
  p->setObjectName("GBYukoMeigaSlct");
  p->resize(530, 190);
  panels_["GBYukoMeigaSlct"] = p;
  auto label = [p](const char* text, int x, int y, int w = 60) {
    auto* l = new QLabel(QString::fromUtf8(text), p);
    l->setGeometry(x, y, w, 20);
  };
  label("対象計算期間は過去一ヵ年", 10, 18, 200);
  AddCheck(p, "CheckBoxDekizebi", "出来申さず日", true, 10, 40);
  AddEdit(p, "DakizuDayNBR", "0", 165, 40);
  label("日未満", 210, 40);
  AddCheck(p, "CheckBoxMeigaraJyogai", "基準以上を除外銘柄指定", false, 10, 62, 180);
  AddEdit(p, "EditJyogaiDayNBR", "12", 195, 62);
  label("日以上", 240, 62);
  AddCheck(p, "CheckBoxHyojiBairitu", "等比倍率", true, 10, 84);
  AddEdit(p, "TouhiBaisu", "50", 165, 84);
  label("倍以下", 210, 84);
  AddCheck(p, "CheckBoxHendouritu", "株価変動率", true, 10, 106);
  AddEdit(p, "HendoPerCnt", "20", 165, 106);
  label("％", 210, 106, 20);
  AddEdit(p, "HendouKaisu", "5", 235, 106);
  label("回以上", 280, 106);
  AddCheck(p, "CheckBoxDataRyo", "株価データ", true, 10, 128);
  AddEdit(p, "KabukaDataNbr", "6", 165, 128);
  label("ヶ月以上", 210, 128);
  AddCheck(p, "CheckBoxKabuka50", "株価５０以下除外指定", false, 10, 150, 180);
  AddButton(p, "ButtonYuukoDo", "実行", 350, 150, 70, &TListMakeForm::ButtonYuukoDoClick);
  AddButton(p, "ButtonExit", "終了", 430, 150, 70, &TListMakeForm::ButtonExitClick);
  // The result's order, shown after a run.
  AddRadioGroup(p, "RadioGroupSortYuukou", "ソート", {"CODE順", "表示倍率順", "株価変動回数順"}, 0, 530, 15, 120, 90);
  // At x = 540 the button lies beyond the panel's first width of 530. It comes into view when
  // ButtonYuukoDoClick widens the panel to 660.
  AddButton(p, "Button5", "ソート実行", 540, 150, 100, &TListMakeForm::Button5Click);
}

void TListMakeForm::BuildDatePanel() {
  auto* p = new QGroupBox(QString::fromUtf8("実行期日"), surface_);
  p->setObjectName("GroupBoxDateSet");
  p->resize(190, 85);
  panels_["GroupBoxDateSet"] = p;
  datePicker_ = new QDateEdit(p);
  datePicker_->setObjectName("DateTimePicker");
  datePicker_->setDisplayFormat("yyyy/MM/dd");
  datePicker_->setGeometry(5, 22, 100, 24);
  // Esc and the function keys then work while the date field has the focus.
  datePicker_->installEventFilter(this);
  AddButton(p, "ButtonSaiSinTachiaiDate", "最新立会日", 108, 22, 77, &TListMakeForm::ButtonSaiSinTachiaiDateClick);
  AddButton(p, "ButtonPrevMonth", "前月", 5, 52, 88, &TListMakeForm::ButtonPrevMonthClick);
  AddButton(p, "ButtonNextMonth", "次月", 97, 52, 88, &TListMakeForm::ButtonNextMonthClick);
}

void TListMakeForm::BuildKubunPanel() {
  auto* p = new QGroupBox(QString::fromUtf8("銘柄登録管理"), surface_);
  p->setObjectName("MeigaraTouroku");
  p->resize(985, 205);
  panels_["MeigaraTouroku"] = p;
  kubunLabel_ = new QLabel(p);
  kubunLabel_->setObjectName("MeigaraKubunLabel");
  kubunLabel_->setGeometry(10, 18, 160, 20);
  AddButton(p, "ListSelct", "表示銘柄リスト選択", 175, 16, 150, &TListMakeForm::ListSelctClick);
  const char* notes[] = {"「表示銘柄リスト選択」は、一旦チャートを表示し、チャートメニューの銘柄リストで選択します。",
                         "その後、チャートを「終了Ｅｓｃ」すると、その銘柄リストが、表示されます。",
                         "「全銘柄」「有効銘柄」等の銘柄数が多いリストの時は、表示に時間がかかります。"};
  for (int k = 0; k < 3; ++k) {
    auto* l = new QLabel(QString::fromUtf8(notes[k]), p);
    l->setObjectName(QString("Label1%1").arg(k + 1));
    l->setGeometry(335, 14 + 15 * k, 640, 15);
  }
  // The thirty category check boxes, six columns of five.
  int k = 0;
  for (const auto& c : MeigaraCategories()) {
    // Filled column by column: k = 7 is column 1, row 2, so x = 130 and y = 106.
    const int x = 10 + (k / 5) * 120, y = 64 + (k % 5) * 21;
    AddCheck(p, c.checkBox, c.caption, false, x, y, 118);
    ++k;
  }
  AddButton(p, "ButtonAllSitei", "全指定", 10, 172, 80, &TListMakeForm::ButtonAllSiteiClick);
  AddButton(p, "ButtonAllKaijo", "全解除", 95, 172, 80, &TListMakeForm::ButtonAllKaijoClick);
  // This box and the one below are not filed in panels_; they show and hide with the panel that
  // holds them.
  auto* bulk = new QGroupBox(QString::fromUtf8("銘柄区分"), p);
  bulk->setGeometry(705, 60, 120, 105);
  AddButton(bulk, "ButtonIkkatuTourku", "一括登録", 10, 18, 100, &TListMakeForm::ButtonIkkatuTourkuClick);
  AddButton(bulk, "ButtonIkkatuRelease", "一括解除", 10, 46, 100, &TListMakeForm::ButtonIkkatuReleaseClick);
  AddButton(bulk, "ButtonZenKaijyo", "全該当解除", 10, 74, 100, &TListMakeForm::ButtonZenKaijyoClick)
      ->setToolTip(QString::fromUtf8("全銘柄の該当区分を解除します。"));
  auto* io = new QGroupBox(QString::fromUtf8("銘柄登録入出力"), p);
  io->setGeometry(830, 60, 150, 80);
  AddButton(io, "TextReadIn", "ＴＥＸＴファイル読込", 5, 18, 140, &TListMakeForm::TextReadInClick);
  AddButton(io, "TextOutPut", "ＴＥＸＴファイル出力", 5, 46, 140, &TListMakeForm::TextoutPutClick);
  AddButton(p, "ButtonLlistCall", "Ｌ銘柄リスト", 705, 172, 120, &TListMakeForm::ButtonLlistCallClick);
  AddButton(p, "Button4", "終了", 830, 172, 150, &TListMakeForm::Button4Click);
}

// ---- components ------------------------------------------------------------------------------------------

QAction* TListMakeForm::MenuItem(const std::string& name) const {
  // A name that was not filed gives null, here and in the lookups below. Many handlers use the
  // result unchecked with a literal name, so a component must be renamed in both places.
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}
QCheckBox* TListMakeForm::CheckBox(const std::string& name) const {
  auto it = checks_.find(name);
  return it == checks_.end() ? nullptr : it->second;
}
QLineEdit* TListMakeForm::Edit(const std::string& name) const {
  auto it = edits_.find(name);
  return it == edits_.end() ? nullptr : it->second;
}
QPushButton* TListMakeForm::Button(const std::string& name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}
// Looks among the panels first and then in boxes_, so one call serves both. HideAll walks panels_
// alone; a box inside a panel keeps its own visible state.
QGroupBox* TListMakeForm::Panel(const std::string& name) const {
  auto it = panels_.find(name);
  if (it != panels_.end()) return it->second;
  auto jt = boxes_.find(name);
  return jt == boxes_.end() ? nullptr : jt->second;
}
platform::Canvas& TListMakeForm::Canvas() { return surface_->Canvas(); }
int32_t TListMakeForm::PickerDay() const { return ToDay(datePicker_->date()); }
void TListMakeForm::SetPickerDay(int32_t day) {
  // A bar without a date has day 0; the picker then keeps the date it shows.
  if (day > 0) datePicker_->setDate(ToDate(day));
}

void TListMakeForm::HideAll() {
  for (auto& [name, p] : panels_) p->hide();
  gridView_->hide();
}

void TListMakeForm::ShowGrid(int left, int top, int width, int height) {
  // In a low window the height worked out by a caller can fall below zero; the floor of 50 keeps
  // the grid visible.
  gridView_->setGeometry(left, top, std::max(width, 50), std::max(height, 50));
  gridView_->show();
  GridRefresh();
}

// Needed after a change to grid_, since the view is not told of one by itself.
void TListMakeForm::GridRefresh() {
  gridView_->SetGrid(&grid_);
  gridView_->Refresh();
}

// ---- keys -----------------------------------------------------------------------------------------------

bool TListMakeForm::KeyCommand(int vk) {
  // True means the key is used up. Pause clears the shared RunFlag and leaves the window open.
  // What is not handled here is looked up among the menu captions, so a new F-key needs no entry
  // in this function.
  if (vk == platform::VK_PAUSE) {
    RunFlag = 0;
    return true;
  }
  if (vk == platform::VK_ESCAPE) {
    OwariClick();
    return true;
  }
  if (vk == 'H') {
    HelpClick();
    return true;
  }
  return platform::TriggerCaptionKey(menu_, vk);
}

void TListMakeForm::keyPressEvent(QKeyEvent* e) {
  if (!KeyCommand(platform::QtKeyToVk(*e))) QWidget::keyPressEvent(e);
}

bool TListMakeForm::eventFilter(QObject* o, QEvent* e) {
  // A click on the name of group Ａ, Ｂ or Ｃ (its box or its label) renames it.
  if (e->type() == QEvent::MouseButtonRelease) {
    const QString n = o->objectName();
    for (int g = 0; g < 3; ++g) {
      const QString tag(QChar('A' + g));
      // With g = 1 the names GroupBoxB and LabelB match, and GroupBoxClick gets 1.
      if (n == "GroupBox" + tag || n == "Label" + tag) {
        GroupBoxClick(g);
        return true;
      }
    }
  }
  // The form sees every key first, also while an edit box has the focus.
  if (e->type() == QEvent::KeyPress && platform::KeyForWindow(o, e)) {
    auto* k = static_cast<QKeyEvent*>(e);
    const int vk = platform::QtKeyToVk(*k);
    // Just these keys are taken from the focused box. A digit still reaches the edit box, while F3
    // starts the basic calculation; the letter H opens the help and so cannot be typed there.
    if (vk == platform::VK_PAUSE || vk == platform::VK_ESCAPE || vk == 'H' ||
        (vk >= platform::VK_F1 && vk <= platform::VK_F12)) {
      if (KeyCommand(vk)) return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void TListMakeForm::closeEvent(QCloseEvent* e) {
  // A close from the window frame is refused at first and turned into OwariClick, so that the
  // settings are saved and the opener comes back on this way out too.
  if (!closing_) {
    e->ignore();
    OwariClick();
    return;
  }
  QWidget::closeEvent(e);
}

// ---- frame -------------------------------------------------------------------------------------------------

void TListMakeForm::OwariClick() {
  // Keeps a second Esc or a close event during the shutdown from running these steps twice.
  if (closing_) return;
  closing_ = true;
  ListMakeMode.clear();
  RunFlag = 0;
  platform::ReportStatus(TeisuSave(TeisuFilePath));
  // back to the chart that opened this window while it is there, else the title screen
  const OpenerTag back = TeisuOpener == OpenerTag::Chart ? OpenerTag::Chart : OpenerTag::Title;
  hide();
  // Deletion waits for the event loop, because this often runs inside an event of the window
  // itself.
  deleteLater();
  // The object lives on until the delayed deletion, so the pointer is cleared by hand. Otherwise
  // ListMakeFormOpen could bring the dying window back.
  ListMakeForm = nullptr;
  // These are the two tags this window leaves in ChartReturnTo and ListMakeCaller as the place to
  // come back to.
  OpenerGone(OpenerTag::ListSelct);
  OpenerGone(OpenerTag::Liner);
  // Comes last, when the settings are saved and this window no longer counts as open.
  nav::ReturnTo(back);
}

void TListMakeForm::HelpClick() { ListMakeHelpOpen(ListMakeMode); }

// ---- effective-stock selection ----------------------------------------------------------------------------------

void TListMakeForm::YukouMeigaraSelctClick() {
  // Opens the selection part afresh: settings and stock list are read again, the canvas is
  // cleared, and the panel, the date and an empty result grid are laid out. The mode set here is
  // what later makes a click on a result row open its chart.
  ListMakeMode = "有効法";
  platform::ReportStatus(TeisuLoad(TeisuFilePath));
  platform::ReportStatus(MeigaraListLoad());
  RunFlag = 0;
  ListMakeCanvasClear(&Canvas());
  surface_->update();
  HideAll();
  QGroupBox* p = Panel("GBYukoMeigaSlct");
  p->setTitle(QString::fromUtf8("有効法"));
  // An earlier run may have left the panel at 660; it goes back to 530 until there is a result to
  // sort.
  p->resize(530, p->height());
  // On a canvas 1000 wide the panel starts at 235 and the date panel at 235 + 330 = 565.
  const int left = (surface_->width() - 530) / 2;
  p->move(left, 10);
  p->show();
  QGroupBox* d = Panel("GroupBoxDateSet");
  d->move(left + kDatePanelLeft, 30);
  d->show();
  // The date panel is a sibling of the condition panel, not its child. It has to be moved along
  // with it and raised above it to be seen.
  d->raise();
  if (CurBarIndex == 0) CurBarIndex = 1000;
  // The range is tested before the date, so BarArray is not read outside its bounds. An index out
  // of range or a bar without a date falls back to bar 1000 of the first stock.
  if (CurBarIndex < BarArrayFirst || CurBarIndex > BarArrayLast || BarArray[CurBarIndex].Date == 0) {
    CurBarIndex = 1000;
    FirstStockBars();
  }
  SetPickerDay(BarArray[CurBarIndex].Date);
  Panel("RadioGroupSortYuukou")->hide();
  Button("Button5")->hide();
  YukouGridSetup(grid_);
  const int top = p->height() + 20;
  // The panel is 190 high, so the grid starts at 210. With a canvas of 728 and a menu of 22 its
  // height is 728 - 210 - 80 + 22 = 460.
  ShowGrid(20, top, surface_->width() - 40, surface_->height() - top - 80 + menu_->height());
}

// Collects the ticks and numbers into YukouOptions and starts the run for the picker's date. The
// numbers are checked first; a refused one ends the click with a warning, before the grid is
// touched.
void TListMakeForm::ButtonYuukoDoClick() {
  YukouOptions o;
  o.dekizebi = CheckBox("CheckBoxDekizebi")->isChecked();
  o.jyogai = CheckBox("CheckBoxMeigaraJyogai")->isChecked();
  o.hyojiBairitu = CheckBox("CheckBoxHyojiBairitu")->isChecked();
  o.hendou = CheckBox("CheckBoxHendouritu")->isChecked();
  o.dataRyo = CheckBox("CheckBoxDataRyo")->isChecked();
  o.kabuka50 = CheckBox("CheckBoxKabuka50")->isChecked();
  int32_t hendoPercent = 20;
  const struct {
    const char* box;
    const char* field;
    int32_t fallback;
    int32_t* to;
  } boxes[] = {{"EditJyogaiDayNBR", "除外日数", 12, &o.jyogaiDays}, {"TouhiBaisu", "等比倍率", 50, &o.touhiBaisu},
               {"HendoPerCnt", "株価変動率", 20, &hendoPercent},      {"HendouKaisu", "変動回数", 5, &o.hendouKaisu},
               {"KabukaDataNbr", "株価データ月数", 6, &o.dataMonths}};
  // Stops at the first box that is refused, so one warning appears at a time. An empty box takes
  // its fallback, such as 12 for the excluded days.
  for (const auto& b : boxes) {
    const platform::Result<int32_t> v = EditInt(Edit(b.box), b.field, b.fallback);
    if (!v) return platform::ShowWarning(v.status().Text());  // nothing run
    *b.to = v.Value();
  }
  o.hendoPercent = hendoPercent;
  // Lets -199 to 199 through; negative rates are accepted as well.
  if (o.hendoPercent <= -200 || o.hendoPercent >= 200) {
    platform::ShowWarning("株価変動率は 200 未満で指定してください。");
    return;
  }
  const RatioGeometry g = RatioGeometryFor(width(), height() - menu_->height());
  platform::RunCommand([&]() -> platform::Status {
    auto run = YukouRun(o, PickerDay(), g, grid_);
    // Comes before the test of the result, so rows written by a failed or stopped run are shown
    // too.
    GridRefresh();
    if (!run) return run.status();
    if (run.Value().noFolder) platform::ShowMessage(YukouNoFolderText);
    // The sort controls appear after a run that went to its end with its folder present. In the
    // other cases the panel stays as it was.
    if (!run.Value().stopped && !run.Value().noFolder) {
      QGroupBox* p = Panel("GBYukoMeigaSlct");
      p->resize(660, p->height());
      // Centred again for the new width: on a canvas of 1000 the panel moves to 170 and the date
      // panel follows to 500.
      const int left = (surface_->width() - 660) / 2;
      p->move(left, 10);
      Panel("GroupBoxDateSet")->move(left + kDatePanelLeft, 30);
      Panel("RadioGroupSortYuukou")->show();
      Button("Button5")->show();
    }
    // A stopped run or a missing folder counts as no error here; the folder case has had its
    // message above.
    return platform::Status();
  });
}

// Ends this part but leaves the window open; the settings are saved at once rather than at the
// final exit.
void TListMakeForm::ButtonExitClick() {
  RunFlag = 0;
  HideAll();
  platform::ReportStatus(TeisuSave(TeisuFilePath));
}

void TListMakeForm::ButtonSaiSinTachiaiDateClick() {
  // Moves the shared bar index back to 1000 and loads the first stock again, so the date no longer
  // depends on the bar the chart was at.
  CurBarIndex = 1000;
  FirstStockBars();
  SetPickerDay(BarArray[1000].Date);
}

// Steps from the date now in the picker, so repeated clicks go further month by month.
void TListMakeForm::ButtonPrevMonthClick() { SetPickerDay(MonthStep(PickerDay(), -1)); }
void TListMakeForm::ButtonNextMonthClick() { SetPickerDay(MonthStep(PickerDay(), 1)); }

// ---- whole-list screens ---------------------------------------------------------------------------------------

namespace {
// Common frame of the whole-list screens. A template, because it accepts a run with a result type
// of its own, provided that type can be tested and has a status. The canvas is repainted before
// the test, so what a failed run drew is still shown.
template <class Run>
void ScreenRun(TListMakeForm* f, platform::CanvasWidget* surface, Run run) {
  platform::RunCommand([&]() -> platform::Status {
    auto got = run(&f->Canvas());
    surface->update();
    return got ? platform::Status() : got.status();
  });
}
}  // namespace

void TListMakeForm::KisoCalClick() {
  // The panels and the grid lie over the canvas and would cover the drawing, so they go first.
  HideAll();
  ScreenRun(this, surface_, KisoCalcRun);
}
void TListMakeForm::SeisekiClick() {
  HideAll();
  ScreenRun(this, surface_, SeisekiRun);
}
void TListMakeForm::TukiashiHyokaClick() {
  HideAll();
  ScreenRun(this, surface_, TukiashiHyokaRun);
}
void TListMakeForm::Nenashi10YearClick() {
  HideAll();
  ScreenRun(this, surface_, Nenashi10YearRun);
}

void TListMakeForm::ListReadMakeClick() { platform::RunCommand([] { return SegmentImport(); }); }

// ---- category registry ------------------------------------------------------------------------------------------

void TListMakeForm::MeigaraTextoutInClick() {
  HideAll();
  // This text is compared literally in MeigaraGridMouseUp and ListMakeFormOpen; it must be the
  // same in those places.
  ListMakeMode = "銘柄区分";
  setWindowTitle(QString::fromUtf8("銘柄区分"));
  kubunLabel_->setText(Q(ListTitle));
  QGroupBox* p = Panel("MeigaraTouroku");
  // MeigaraKubunGridDisp reads the panel's position to place the grid, so the move has to come
  // first: 10 + 205 + 5 puts the grid at 220.
  p->move(5, 10);
  p->show();
  ListMakeCanvasClear(&Canvas());
  surface_->update();
  show();
  MeigaraKubunGridDisp();
}

void TListMakeForm::MeigaraKubunGridDisp() {
  // The group names can be changed by the user, so the captions are fetched again at each refill.
  // The box names below must stand in the order of these captions, for they are paired by index.
  const auto captions = KubunGroupCaptions();
  static const char* boxes[] = {"CheckBoxA",   "CheckBoxB",   "CheckBoxC",   "CheckBoxLI",
                                "CheckBoxLO",  "CheckBoxLP",  "CheckBoxLK",  "CheckBoxLre",
                                "CheckBoxLne", "CheckBoxLru", "CheckBoxLme"};
  for (int k = 0; k < 11; ++k)
    if (QCheckBox* c = CheckBox(boxes[k])) c->setText(Q(captions[size_t(k)]));
  ::MeigaraKubunGridDisp(grid_);
  // kubunList_ has to be refilled together with the grid, because KubunGridClick uses it along
  // with the clicked row.
  KubunListFill(kubunList_);
  QGroupBox* p = Panel("MeigaraTouroku");
  const int top = p->y() + p->height() + 5;
  GridRefresh();  // the view's widths: as wide as the texts need
  const int w = 60 + gridView_->GridWidth();
  // A grid width of 1100 gives w = 1160 and a window of 1190. With a narrow grid the window goes
  // to 1000.
  resize(std::max(w + 30, 1000), height());
  ShowGrid(5, top, w, surface_->height() - top - 80 + menu_->height());
  show();
}

void TListMakeForm::MeigaraGridMouseUp(int col, int row) {
  // A row's stock becomes current only for the chart that opens on it: a
  // grid row is no place in the stock list, and a click that marks a stock
  // or does nothing leaves the current stock (the chart's) as it was.
  if (row <= 0 || col < 0) return;
  const std::string& mode = ListMakeMode;
  // In these four modes the grid holds a run's results, and a click in columns 0 to 2 opens the
  // stock's chart. The code is read from column 1; a row without a number there, or with a stock
  // not in the list, does nothing.
  if (mode == "有効法" || mode == "ＰＢＲ法" || mode == "相関法" || mode == "レシオケーター") {
    if (col > 2) return;
    int32_t code = 0;
    if (!TryStrToInt(Trim(grid_.Cell(1, row)), code)) return;
    const int32_t i = MeigaraIndexFind(code);
    if (i == MeigaraNotFound) return;
    CurMeigaraIndex = i;
    // The chart's Esc gives the screen back to this window.
    ChartReturnTo = OpenerTag::Liner;
    ListMakeCaller = OpenerTag::Liner;
    PriceAxisBase = 0;
    // Hidden before the chart opens, and shown again if the opening is refused, so the user is not
    // left without a window.
    hide();
    if (!nav::Open(nav::ChartDisp, Tell)) show();
    return;
  }
  if (mode != "銘柄区分") return;
  if (col <= 2) {
    // The stock whose code the row shows (after a CSV import the rows are the imported stocks).
    int32_t code = 0;
    if (!TryStrToInt(Trim(grid_.Cell(1, row)), code)) return;
    // Usually the row number is also the list index, and the code confirms it. If not, the list is
    // searched from 1: row 5 may show the stock at index 8. Index 0 is free to mean not found, as
    // the list starts at 1.
    int32_t index = row <= MeigaraCount && MeigaraList[row].Code == code ? row : 0;
    for (int32_t i = 1; index == 0 && i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == code) index = i;
    if (index == 0) return;
    CurMeigaraIndex = index;
    // The chart's Esc comes back here with the grid refilled, as after a list choice.
    ChartReturnTo = OpenerTag::ListSelct;
    ListMakeCaller = OpenerTag::ListSelct;
    nav::Open(nav::ChartDisp, Tell);
    return;
  }
  // Columns from 3 on are the category cells. The grid is redrawn afterwards even when the click
  // was refused.
  auto got = KubunGridClick(grid_, kubunList_.Subject(), col, row);
  if (!got) platform::ShowWarning(got.status().Text());
  GridRefresh();
}

void TListMakeForm::ListSelctClick() {
  // Asked first, so that a refusal leaves the list and the return tags untouched.
  if (!nav::Ready(nav::HiashiSelect, Tell)) return;
  if (MeigaraCount == 0) TaisyakuListMake();
  // Both tags are set before the call. ListMakeFormOpen looks at ListMakeCaller to decide whether
  // the grid must be refilled with the chosen list.
  ChartReturnTo = OpenerTag::ListSelct;
  ListMakeCaller = OpenerTag::ListSelct;
  nav::Call(nav::HiashiSelect);
  kubunLabel_->setText(Q(ListTitle));
}

// Gives the column numbers of the ticked categories, in ascending order and empty when nothing is
// ticked. The bulk commands and the export both work from it.
std::set<int> TListMakeForm::CheckedCategories() const {
  std::set<int> cols;
  for (const auto& c : MeigaraCategories())
    if (QCheckBox* b = CheckBox(c.checkBox); b && b->isChecked()) cols.insert(c.col);
  return cols;
}

// Shared by the three bulk buttons; kind is a KubunBulk value passed as int and cast back here.
// The grid is redrawn whatever the outcome, since rows may have changed before an error.
void TListMakeForm::Bulk(int kind) {
  platform::DialogAsker ask;
  platform::RunCommand([&] { return KubunBulkRun(ask, KubunBulk(kind), CheckedCategories(), grid_); });
  GridRefresh();
}
void TListMakeForm::ButtonIkkatuTourkuClick() { Bulk(int(KubunBulk::Register)); }
void TListMakeForm::ButtonIkkatuReleaseClick() { Bulk(int(KubunBulk::Release)); }
void TListMakeForm::ButtonZenKaijyoClick() { Bulk(int(KubunBulk::ClearAll)); }

// The Nikkei and Topix columns are left out, here and in the clearing below, so those two ticks
// stay as the user set them.
void TListMakeForm::ButtonAllSiteiClick() {
  for (const auto& c : MeigaraCategories())
    if (c.col != KubunNikkeiCol && c.col != KubunTopixCol) CheckBox(c.checkBox)->setChecked(true);
}
void TListMakeForm::ButtonAllKaijoClick() {
  for (const auto& c : MeigaraCategories())
    if (c.col != KubunNikkeiCol && c.col != KubunTopixCol) CheckBox(c.checkBox)->setChecked(false);
}

void TListMakeForm::TextoutPutClick() {
  platform::DialogAsker ask;
  platform::RunCommand([&] { return KubunCsvExport(ask, CheckedCategories(), TodayDate); });
}

void TListMakeForm::TextReadInClick() {
  platform::RunCommand([&]() -> platform::Status {
    const std::string folder = KubunCsvFolder();
    // The folder is created first because the file dialog starts in it; if that fails, no dialog
    // appears.
    if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
    std::optional<std::string> path = platform::Dialogs().OpenFileName(
        "", folder, "テキスト files(*.CSV;*.TXT)|*.CSV;*.TXT|全 files(*.*)|*.*");
    // The status is kept rather than returned at once, so the list behind the rows is refilled
    // after a failed import too. The path is handed on as the dialog gave it, also when it holds
    // no value.
    platform::Status read = KubunCsvImport(path, grid_);
    KubunListFill(kubunList_);  // the rows now are the imported stocks of the master list
    return read;
  });
  GridRefresh();
}

void TListMakeForm::ButtonLlistCallClick() {
  // Set before the opening, so the settings window can find the wanted page when it starts.
  TeisuSetPage = 7;
  nav::Open(nav::TeisuSetForm, Tell);
}

// Hides the registry panel and its grid but keeps the mode and the window title. Nothing is saved
// here; that is left to OwariClick.
void TListMakeForm::Button4Click() {
  RunFlag = 0;
  Panel("MeigaraTouroku")->hide();
  gridView_->hide();
}

// ---- opening ----------------------------------------------------------------------------------------------------

void ListMakeFormOpen() {
  // An existing window is reused with its mode, ticks and rows, since it was merely hidden or
  // covered while the chart was open.
  if (ListMakeForm) {
    // Back from the chart: after a list choice the grid shows the chosen list
    // (and keeps doing so at every later return, until the window opens the
    // chart from another part); after a screen's list the label names it.
    if (ListMakeCaller == OpenerTag::ListSelct && ListMakeMode == "銘柄区分") {
      ListMakeForm->KubunLabel()->setText(Q(ListTitle));
      ListMakeForm->MeigaraKubunGridDisp();
    } else if (ListMakeCaller == OpenerTag::Liner) {
      ListMakeForm->KubunLabel()->setText(Q(ListTitle));
    }
    ListMakeForm->show();
    ListMakeForm->raise();
    ListMakeForm->activateWindow();
    return;
  }
  ListMakeForm = new TListMakeForm();
  ListMakeForm->show();
}

void ListMakeKubunOpen() {
  // Works from a window in whatever state: a missing one is created first, and a hidden one is
  // shown again by MeigaraTextoutInClick itself.
  if (!ListMakeForm) {
    ListMakeForm = new TListMakeForm();
    ListMakeForm->show();
  }
  ListMakeForm->MeigaraTextoutInClick();
}

// Has to run before the navigator is asked for either of these two screens.
void RegisterListMakeWindows() {
  nav::Register(nav::ListMakeForm, ListMakeFormOpen);
  nav::Register(nav::MeigaraTextoutIn, ListMakeKubunOpen);
}
