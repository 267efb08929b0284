/*
 * Lets the user enter three trade plans for one stock and saves them to its record. The plans live
 * in the shared SikakeState: Take copies the typed shares and the chosen direction into it, the
 * Sikake functions work on it, and Show writes it back to the controls. Clicks are told apart by
 * object name in eventFilter, which runs that cycle for each. SikakeFormDisp opens the window, or
 * closes it when asked again for the same stock, and saves the plans before moving to another.
 */
#include "trade/ui/SikakeForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <utility>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/WindowPlace.h"
#include "store/ListIO.h"
#include "trade/Sikake.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

QPointer<TDateKansuForm> DateKansuForm;

namespace {
// At a change of data folder. The plans typed are saved as 保存終了 saves them.
const platform::FolderWindowRule kFolderRule{
    platform::FolderWindowSaves(&TDateKansuForm::FolderSaveCheck, &TDateKansuForm::FolderSave, &TDateKansuForm::Unsaved)
        .Named("売買データー記録")};
}  // namespace

namespace {
constexpr const char* kCaption = "売買データー記録";
QString Q(const std::string& s) { return QString::fromStdString(s); }
// The trading unit of the stock the window was filled for.
int32_t Tani() { return SikakeState.Tani; }
void ChartRedraw() {
  // A question nobody answers counts as no chart window, and nothing is drawn.
  if (!nav::Ask(nav::ChartWindowExists).value_or(false)) return;
  ChartDraw();
  nav::Call(nav::ChartRefresh);
}
}  // namespace

TDateKansuForm::TDateKansuForm() {
  setObjectName("DateKansuForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(platform::MakeQFont("ＭＳ Ｐゴシック", -12));
  LabelCode = new QLabel(this);
  LabelCode->setObjectName("LabelCode");
  LabelCode->setGeometry(8, 6, 50, 20);
  LabelConame = new QLabel(this);
  LabelConame->setObjectName("LabelConame");
  LabelConame->setGeometry(60, 6, 170, 20);
  static const char* const titles[4] = {"", "仕掛１", "仕掛２", "指南"};
  static const char* const panels[4] = {"", "PanelSikake1", "PanelSikakl2", "PanelSikake3"};
  // Plan is used from 1 to 3 so that n matches the number in the object names; SikakeState.Plans
  // counts from 0, hence the n - 1 elsewhere.
  for (int n = 1; n <= 3; ++n) {
    PlanControls& c = Plan[n];
    auto* g = new QGroupBox(QString::fromUtf8(titles[n]), this);
    g->setObjectName(panels[n]);
    // The panels stand 150 apart and are 146 high, so their tops are at 30, 180 and 330.
    g->setGeometry(4, 30 + (n - 1) * 150, 252, 146);
    auto label = [&](const char* t, int y) {
      auto* l = new QLabel(QString::fromUtf8(t), g);
      l->setGeometry(6, y, 56, 20);
    };
    auto button = [&](const std::string& name, const char* text, int x, int y, int w) {
      auto* b = new QPushButton(QString::fromUtf8(text), g);
      // The name with its panel number, such as ButtonVolUp2, is what eventFilter matches. No
      // clicked signal is connected, so a renamed button would stop working without an error.
      b->setObjectName(Q(name + std::to_string(n)));
      b->setGeometry(x, y, w, 22);
      b->installEventFilter(this);
      return b;
    };
    label("仕掛期日", 18);
    c.Date = new QLabel(g);
    c.Date->setObjectName(Q("DateTimePickerShikake" + std::to_string(n)));
    c.Date->setGeometry(64, 18, 70, 20);
    c.Date->setFrameShape(QFrame::Panel);
    c.DateButton = button("ButtonDateShikake", " 本日", 138, 17, 46);
    c.DateAdvance = button("ButtonDateShikakeAdvance", "＋", 186, 17, 23);
    label("仕掛株価", 44);
    c.Kabuka = new QLineEdit(g);
    c.Kabuka->setObjectName(Q("EditKabukaShikake" + std::to_string(n)));
    c.Kabuka->setGeometry(64, 44, 70, 20);
    c.Kabuka->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The price is not typed here: a click on the box asks for it in a dialog.
    c.Kabuka->setReadOnly(true);
    c.Kabuka->installEventFilter(this);
    c.JikaButton = button("ButtonJikaShikake", "時価", 138, 43, 46);
    label("仕掛株数", 70);
    c.Kabusu = new QLineEdit(g);
    c.Kabusu->setObjectName(Q("EditKabusu" + std::to_string(n)));
    c.Kabusu->setGeometry(64, 70, 70, 20);
    c.Kabusu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.Kabusu->setReadOnly(n != 3);  // the 指南 shares are typed
    c.Kabusu->installEventFilter(this);
    c.VolDown = button("ButtonVolDown", " 単位株", 138, 69, 48);
    c.VolUp = button("ButtonVolUp", "＋", 188, 69, 23);
    c.Fix = button("SpeedButtonFixKabusu", "解除", 188, 43, 40);
    label(" 売   買", 96);
    // One group for each panel, so a choice in one plan does not clear the choice in another.
    auto* group = new QButtonGroup(g);
    static const char* const dirs[3] = {"買", "売", "停止"};
    for (int i = 0; i < 3; ++i) {
      c.Baibai[i] = new QRadioButton(QString::fromUtf8(dirs[i]), g);
      c.Baibai[i]->setObjectName(Q("RadioGroupBaiBai" + std::to_string(n) + "_" + std::to_string(i)));
      c.Baibai[i]->setGeometry(64 + i * 52, 96, 50, 20);
      group->addButton(c.Baibai[i]);
    }
    c.Copy = button("ButtonDataCopy", "データ採録", 6, 118, 80);
    c.Erase = button("ButtonDataErase", "データ消去", 90, 118, 80);
  }
  auto wide = [&](QPushButton*& b, const char* name, const char* text, int x, int y, int w) {
    b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 24);
    b->installEventFilter(this);
  };
  // The height 30 + 150 + 118 = 298 puts it level with the copy and erase buttons of the second
  // panel. It is a child of the window and not of that panel, so it is raised to stay above the
  // group box.
  wide(ButtonDataTenki, "ButtonDataTenki", "データ転記", 176, 30 + 150 + 118, 78);
  ButtonDataTenki->raise();
  wide(ButtonDataEraseAll, "ButtonDataEraseAll", "全消去", 4, 484, 72);
  wide(ButtonDataSet, "ButtonDataSet", "保存終了", 80, 484, 76);
  wide(ButtonExit, "ButtonExit", "終 了", 160, 484, 76);
  setFixedSize(260, 514);
  DateKansuForm = this;
}

// When the window is reopened for another stock, the old one is destroyed after the new one has
// set the pointer; the comparison keeps the new one's pointer.
TDateKansuForm::~TDateKansuForm() {
  if (DateKansuForm == this) DateKansuForm = nullptr;
}

void TDateKansuForm::Show() {
  LabelCode->setText(QString::number(SikakeState.Code));
  LabelConame->setText(Q(SikakeState.Name));
  for (int n = 1; n <= 3; ++n) {
    const SikakePlan& p = SikakeState.Plans[n - 1];
    PlanControls& c = Plan[n];
    // A date of 0 means none is set and shows as blank.
    c.Date->setText(p.Date ? Q(DateToYmdPad(p.Date)) : QString());
    // While the date is being stepped, the today button turns into minus and the plus button
    // appears beside it; the unit buttons below work the same way.
    c.DateButton->setText(QString::fromUtf8(p.DateStepping ? "－" : " 本日"));
    c.DateAdvance->setVisible(p.DateStepping);
    c.Kabuka->setText(Q(p.Kabuka));
    c.JikaButton->setText(QString::fromUtf8(p.JikaSet ? "解除" : "時価"));
    c.Kabusu->setText(Q(p.Kabusu));
    c.VolDown->setText(QString::fromUtf8(p.UnitStepping ? "-" : " 単位株"));
    c.VolUp->setVisible(p.UnitStepping);
    c.Fix->setVisible(p.FixShown);
    for (int i = 0; i < 3; ++i) {
      // Button order to direction: 買 is 1, 売 is -1, 停止 is 0. Take holds the same mapping in
      // reverse, so the two must change together.
      const int32_t d = i == 0 ? 1 : i == 1 ? -1 : 0;
      c.Baibai[i]->setChecked(p.Direction == d);
    }
  }
}

// (const: it reads the controls; what it fills is the plans' process state)
void TDateKansuForm::Take() const {
  for (int n = 1; n <= 3; ++n) {
    SikakePlan& p = SikakeState.Plans[n - 1];
    // Only the shares and the direction are read back. The date and the price are not typed into
    // the controls but changed in the state by the Sikake functions.
    p.Kabusu = Plan[n].Kabusu->text().toStdString();
    // Stays so when no button is checked, which keeps an unmade choice apart from 停止.
    p.Direction = SikakeNoChoice;
    for (int i = 0; i < 3; ++i)
      if (Plan[n].Baibai[i]->isChecked()) p.Direction = i == 0 ? 1 : i == 1 ? -1 : 0;
  }
}

bool TDateKansuForm::FormKeyDown(int vk, uint8_t shift) {
  shift &= platform::ssShift | platform::ssCtrl | platform::ssAlt;
  if (vk == platform::VK_ESCAPE) {
    // Esc saves and closes; when the save is refused the window stays open. Returning true also
    // keeps QDialog from closing it by its own Esc handling.
    ButtonDataSetClick();
    return true;
  }
  // The shift state is compared as a whole: Shift alone or Ctrl alone leaves the key to others,
  // while no modifier, Alt or a combination of them closes the window.
  if ((vk == 'O' || vk == 192) && shift != platform::ssShift && shift != platform::ssCtrl) {
    // its own O closes it as 終 了, whatever stock the chart shows now
    ButtonExitClick();
    return true;
  }
  return false;
}

void TDateKansuForm::keyPressEvent(QKeyEvent* e) {
  if (FormKeyDown(platform::QtKeyToVk(*e), platform::ShiftStateOf(e->modifiers()))) return;
  QDialog::keyPressEvent(e);
}

bool TDateKansuForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && platform::KeyForWindow(watched, event)) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(platform::QtKeyToVk(*ke), platform::ShiftStateOf(ke->modifiers()))) return true;
  }
  // Past this point only mouse releases on the watched controls are handled.
  if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
  const std::string name = watched->objectName().toStdString();
  // The two closing buttons come before Take and Show: saving does its own Take, leaving drops
  // what was typed, and a released window needs no refill.
  if (name == "ButtonDataSet") {
    ButtonDataSetClick();
    return true;
  }
  if (name == "ButtonExit") {
    ButtonExitClick();
    return true;
  }
  // What was typed must reach the state before a plan function runs, or the Show at the end would
  // overwrite it with the old values.
  Take();
  const int32_t today = platform::Today();
  if (name == "ButtonDataTenki") SikakeTenki();
  else if (name == "ButtonDataEraseAll") SikakeEraseAll();
  // At most one panel's number matches the name, so one click acts on one plan.
  for (int n = 1; n <= 3; ++n) {
    const std::string s = std::to_string(n);
    if (name == "ButtonDateShikake" + s) SikakeDateButton(n, today);
    else if (name == "ButtonDateShikakeAdvance" + s) SikakeDateAdvance(n);
    else if (name == "ButtonJikaShikake" + s) platform::ReportStatus(SikakeJikaButton(n, today), kCaption);
    else if (name == "ButtonVolDown" + s) SikakeVolDown(n, Tani());
    else if (name == "ButtonVolUp" + s) SikakeVolUp(n, Tani());
    else if (name == "SpeedButtonFixKabusu" + s) SikakeFix(n);
    else if (name == "ButtonDataCopy" + s) platform::ReportStatus(SikakeCopy(n), kCaption);
    else if (name == "ButtonDataErase" + s) SikakeErase(n);
    else if (name == "EditKabukaShikake" + s) {
      // The price is offered without its commas, so 1,250 appears as 1250. A cancelled dialog
      // changes nothing.
      auto a = platform::Dialogs().InputQuery("株価記入", "株価を記入", DelComma(Trim(SikakeState.Plans[n - 1].Kabuka)));
      if (a) platform::ReportStatus(SikakePriceAnswer(n, *a), "株価記入");
    } else if (name == "EditKabusu" + s && n != 3) {
      // Reached for the first two plans only; the shares of the third are typed in the box and
      // read by Take.
      auto a = platform::Dialogs().InputQuery("株数記入", "株数を記入", Trim(SikakeState.Plans[n - 1].Kabusu));
      if (a) platform::ReportStatus(SikakeSharesAnswer(n, *a), "株数記入");
    } else {
      continue;
    }
  }
  Show();
  return true;
}

// Safe to call twice. The pointer is cleared at once while the object itself lives until Qt's
// event loop deletes it, since the caller is often one of its own handlers.
void TDateKansuForm::Release() {
  if (released_) return;
  released_ = true;
  DateKansuForm = nullptr;
  hide();
  deleteLater();
}

void TDateKansuForm::ButtonDataSetClick() {
  Take();
  // A refused save returns before the release, so the typed plans stay on screen.
  if (!platform::ReportStatus(SikakeSave(), kCaption)) return;
  Release();
  ChartRedraw();
}

// A window already released, or plans without changes, give an empty status and nothing is
// written.
platform::Status TDateKansuForm::FolderSave() {
  if (released_) return {};
  Take();
  if (!SikakeUnsaved()) return {};
  return SikakeSave();
}

bool TDateKansuForm::Unsaved() const {
  if (released_) return false;
  // Even this question updates the shared state, since changes can be judged only after the
  // controls have been read.
  Take();
  return SikakeUnsaved();
}

// Has the same early returns as FolderSave, so that it reports a refusal only where FolderSave
// would really try to write; keep the two in step.
platform::Status TDateKansuForm::FolderSaveCheck() const {
  if (released_) return {};
  Take();
  if (!SikakeUnsaved()) return {};
  return SikakeSaveCheck();
}

// Must run before SikakeFill loads the other stock, because the state holds the plans of one stock
// at a time. True means nothing is left to save; on a refusal the user is told both codes and the
// window keeps its stock.
bool TDateKansuForm::SavedBeforeAnother(int32_t other) {
  Take();
  if (!SikakeUnsaved()) return true;
  const platform::Status st = SikakeSave();
  if (st) return true;
  platform::ShowWarning("銘柄 " + std::to_string(SikakeState.Subject.Subject().Code()) +
                            " の売買データー記録を保存できないため、銘柄 " + std::to_string(other) +
                            " の記録は開きませんでした。\n" + st.Text(),
                        kCaption);
  return false;
}

void TDateKansuForm::PlaceFirst() {
  // The corner is asked for with the outer width, window frame included, because size() covers
  // only the inside.
  const QSize outer = size().grownBy(platform::FrameOf(this));
  const std::optional<std::optional<std::pair<int32_t, int32_t>>> corner = nav::Ask(nav::ChartSideCorner, outer.width());
  // The outer optional is empty when the question is not answered, the inner one when the answer
  // holds no corner; either way the window is not moved.
  if (corner && *corner) platform::PlaceKept(this, QRect(QPoint((*corner)->first, (*corner)->second), size()));
}

// Leaves without Take or a save, so changes not yet saved do not reach the record.
void TDateKansuForm::ButtonExitClick() {
  Release();
  ChartRedraw();
}

void SikakeFormDisp(const std::string& caption) {
  if (DateKansuForm) {
    const int32_t current = SikakeCurrentCode();
    // asked again for its own stock: it closes without saving, as 終 了
    if (current == 0 || current == SikakeState.Subject.Subject().Code()) {
      DateKansuForm->ButtonExitClick();
      return;
    }
    // asked for another stock (the chart has moved on): what was typed goes
    // into its own stock's record first, then the window shows the other
    if (!DateKansuForm->SavedBeforeAnother(current)) return;
    DateKansuForm->Release();
  }
  // Filled before the window is made, so a failure is told and no empty window appears.
  if (!platform::ReportStatus(SikakeFill(), kCaption)) return;
  auto* f = new TDateKansuForm;
  f->setWindowTitle(Q(caption));
  // Show fills the controls, and the lower-case show makes the window visible; filling and placing
  // come first, so it appears complete and in its place.
  f->Show();
  f->PlaceFirst();
  f->show();
}
