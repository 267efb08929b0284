/*
 * Builds the tool window for spread chart printing, pair-list output and pair registration, and
 * ties it to the navigator. The opener makes the window if none exists, and ShowPanel brings up
 * one of three panels. Button clicks gather the controls into choice values and pass them to the
 * functions of print/SayaPrint, whose failures end in a warning box. The pointer instance tells
 * whether a window exists: a release clears it at once and deletes the widget later, so a handler
 * must test it after a job that may run dialogs. SpreadRegistKind, TeisuRec.ZenGamenFlags and
 * RunFlag are state shared beyond the window.
 */
#include "print/ui/SayaPrintForm.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/SayaPrintState.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

// A QPointer turns null by itself when the widget is destroyed by another route, so testing it is
// enough to know whether a window exists.
QPointer<TSayaPrintForm> instance;
// At a change of data folder. It prints or writes as it is told to.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TSayaPrintForm>()};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Day number <-> calendar date of the picker.
QDate ToQDate(int32_t d) { return QDate(1899, 12, 30).addDays(d); }
// Counts from the same day as ToQDate, so the two undo each other: 1900-01-01 is day 2.
int32_t FromQDate(const QDate& q) { return int32_t(QDate(1899, 12, 30).daysTo(q)); }

// Button ids are the positions in items, counted from 0, and the choice readers below depend on
// that order. The group belongs to the box, so both go with the panel. Setting a button from code
// does not emit idClicked, so the first choice runs no handler.
QButtonGroup* Radio(QWidget* parent, QGridLayout* grid, int row, const char* caption,
                    std::initializer_list<const char*> items, int checked) {
  auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
  auto* lay = new QHBoxLayout(box);
  lay->setContentsMargins(4, 2, 4, 2);
  auto* group = new QButtonGroup(box);
  int k = 0;
  for (const char* item : items) {
    auto* b = new QRadioButton(QString::fromUtf8(item), box);
    group->addButton(b, k);
    if (k == checked) b->setChecked(true);
    lay->addWidget(b);
    ++k;
  }
  grid->addWidget(box, row, 0, 1, 3);
  return group;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  return b;
}

struct PanelSize {
  int w, h;
};
// Indexed by panel number, in the order of the panels array in ShowPanel: print settings, list
// output, registration.
constexpr PanelSize kSizes[3] = {{280, 180}, {400, 200}, {390, 130}};

void Tell(const platform::Status& st, const char* caption) {
  if (!st) platform::ShowWarning(st.Text(), caption);
}

}  // namespace

TSayaPrintForm* SayaPrintFormInstance() { return instance.data(); }

void SayaPrintFormRelease() {
  if (!instance) return;
  TSayaPrintForm* f = instance.data();
  // Cleared before the deletion, so that an opener that runs in between makes a new window instead
  // of reusing the dying one.
  instance = nullptr;
  f->hide();
  // Releases come from the window's own button and key handlers; deleting at once would destroy
  // the object whose method is still running.
  f->deleteLater();
}

TSayaPrintForm::TSayaPrintForm() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("SayaPrintForm");
  setWindowTitle(QString::fromUtf8("印刷CSV出力設定"));
  // Closing goes through closeEvent, which refuses the close and releases the window itself; Qt
  // must not delete it as well.
  setAttribute(Qt::WA_DeleteOnClose, false);

  // ---- print settings
  PanelSayaPrintSet = new QGroupBox(QString::fromUtf8("鞘チャート印刷設定"), this);
  PanelSayaPrintSet->setObjectName("PanelSayaPrintSet");
  {
    auto* g = new QGridLayout(PanelSayaPrintSet);
    RadioGroupPrintDirctn = Radio(PanelSayaPrintSet, g, 0, "印刷方向", {"縦長", "横長"}, 0);
    RadioGroupPrintForm = Radio(PanelSayaPrintSet, g, 1, "印刷用紙", {"A３", "A４"}, 1);
    RadioGroupDataPrint = Radio(PanelSayaPrintSet, g, 2, "データー", {"印刷有", "印刷無"}, 0);
    ButtonPrinTerSet2 = Button(PanelSayaPrintSet, "ButtonPrinTerSet2", "Ｐｒｉｎｔｅｒ設定");
    ButtonSayaPrintCancel = Button(PanelSayaPrintSet, "ButtonSayaPrintCancel", "Esc/中止");
    ButtonSayaPrintDo = Button(PanelSayaPrintSet, "ButtonSayaPrintDo", "実行");
    g->addWidget(ButtonPrinTerSet2, 3, 0);
    g->addWidget(ButtonSayaPrintCancel, 3, 1);
    g->addWidget(ButtonSayaPrintDo, 3, 2);
    // This choice goes straight into the shared setting and is no part of SayaPrintChoice: 3
    // prints the data, 1 leaves it out.
    connect(RadioGroupDataPrint, &QButtonGroup::idClicked, this,
            [](int id) { TeisuRec.ZenGamenFlags = id == 0 ? 3 : 1; });
    connect(ButtonPrinTerSet2, &QPushButton::clicked, this, [this] { PrinTerSetClick(); });
    connect(ButtonSayaPrintCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(ButtonSayaPrintDo, &QPushButton::clicked, this, [this] { SayaPrintDoClick(); });
  }

  // ---- list output
  PanelPrintCsvOutPut = new QGroupBox(this);
  PanelPrintCsvOutPut->setObjectName("PanelPrintCsvOutPut");
  {
    auto* g = new QGridLayout(PanelPrintCsvOutPut);
    RadioButtonPrint = new QRadioButton(QString::fromUtf8("印刷"), PanelPrintCsvOutPut);
    RadioButtonCSVOutPut = new QRadioButton(QString::fromUtf8("ＣＳＶ出力"), PanelPrintCsvOutPut);
    // Buttons with the same parent exclude each other by default. With that switched off, both can
    // be unchecked, as they are at the start, and ListChoice then reports Mode::None. The click
    // handlers keep the pair exclusive.
    RadioButtonPrint->setAutoExclusive(false);
    RadioButtonCSVOutPut->setAutoExclusive(false);
    g->addWidget(RadioButtonPrint, 0, 0);
    g->addWidget(RadioButtonCSVOutPut, 0, 1);
    Labeloutputname = new QLabel(QString::fromUtf8("出力ＦＩＬＥ名"), PanelPrintCsvOutPut);
    EditFileName = new QLineEdit(PanelPrintCsvOutPut);
    EditFileName->setObjectName("EditFileName");
    g->addWidget(Labeloutputname, 1, 0);
    g->addWidget(EditFileName, 1, 1, 1, 2);
    RadioGroupHyojiDate = Radio(PanelPrintCsvOutPut, g, 2, "表示期日", {"仕掛達成日", "出力日"}, 0);
    RadioGroupFileType = Radio(PanelPrintCsvOutPut, g, 3, "Ｆｉｌｅ拡張子", {"．ＣＳＶ", "．ＴＸＴ"}, 0);
    // Radio returns just the group, so the box that BuildName shows and hides is reached through a
    // button's parent.
    FileTypeBox = RadioGroupFileType->button(0)->parentWidget();
    LabelKakucyousi = nullptr;
    RadioGroupOutPutData = Radio(PanelPrintCsvOutPut, g, 4, "出力範囲", {"仕掛達成銘柄", "第１ページのみ", "全銘柄"}, 0);
    ButtonPrinTerSet = Button(PanelPrintCsvOutPut, "ButtonPrinTerSet", "Ｐｒｉｎｔｅｒ設定");
    ButtonDoOutPut = Button(PanelPrintCsvOutPut, "ButtonDoOutPut", "実行");
    ButtonCancel = Button(PanelPrintCsvOutPut, "ButtonCancel", "Esc/中止");
    g->addWidget(ButtonPrinTerSet, 5, 0);
    g->addWidget(ButtonDoOutPut, 5, 1);
    g->addWidget(ButtonCancel, 5, 2);
    connect(RadioButtonPrint, &QRadioButton::clicked, this, [this] {
      // Without auto-exclusion a click on the checked button would uncheck it, so the state is set
      // again here.
      RadioButtonPrint->setChecked(true);
      RadioButtonCSVOutPut->setChecked(false);
      BuildName();
    });
    connect(RadioButtonCSVOutPut, &QRadioButton::clicked, this, [this] {
      RadioButtonCSVOutPut->setChecked(true);
      RadioButtonPrint->setChecked(false);
      BuildName();
    });
    connect(RadioGroupHyojiDate, &QButtonGroup::idClicked, this, [this](int) {
      // setText emits textChanged; the flag keeps a name made by the program from being passed to
      // SpreadEditNameChange as if the user had typed it.
      building_ = true;
      EditFileName->setText(Q(SpreadHyojiDateChange(ListChoice())));
      building_ = false;
    });
    connect(RadioGroupFileType, &QButtonGroup::idClicked, this, [this](int) {
      building_ = true;
      EditFileName->setText(Q(SpreadFileTypeChange(ListChoice())));
      building_ = false;
    });
    connect(RadioGroupOutPutData, &QButtonGroup::idClicked, this, [this](int) { BuildName(); });
    connect(EditFileName, &QLineEdit::textChanged, this, [this](const QString& t) {
      if (!building_) SpreadEditNameChange(t.toStdString(), ListChoice());
    });
    connect(ButtonPrinTerSet, &QPushButton::clicked, this, [this] { PrinTerSetClick(); });
    connect(ButtonDoOutPut, &QPushButton::clicked, this, [this] { DoOutPutClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  }

  // ---- registration
  PaneNewlSayaListRegist = new QGroupBox(QString::fromUtf8("鞘リスト登録"), this);
  PaneNewlSayaListRegist->setObjectName("PaneNewlSayaListRegist");
  {
    auto* g = new QGridLayout(PaneNewlSayaListRegist);
    g->addWidget(new QLabel(QString::fromUtf8("鞘リストＦＩＬＥ名"), PaneNewlSayaListRegist), 0, 0);
    EditSayaFile = new QLineEdit(PaneNewlSayaListRegist);
    EditSayaFile->setObjectName("EditSayaFile");
    g->addWidget(EditSayaFile, 0, 1, 1, 4);
    g->addWidget(new QLabel(QString::fromUtf8("表示期日"), PaneNewlSayaListRegist), 1, 0);
    DateTimePicker1 = new QDateEdit(ToQDate(platform::Today()), PaneNewlSayaListRegist);
    DateTimePicker1->setObjectName("DateTimePicker1");
    g->addWidget(DateTimePicker1, 1, 1, 1, 2);
    ButtonTrial = Button(PaneNewlSayaListRegist, "ButtonTrial", "Trial");
    ButtonKariShikake = Button(PaneNewlSayaListRegist, "ButtonKariShikake", "仮仕掛");
    ButtonCyuumoku = Button(PaneNewlSayaListRegist, "ButtonCyuumoku", "注目");
    ButtonBlank = Button(PaneNewlSayaListRegist, "ButtonBlank", "空白");
    Button6 = Button(PaneNewlSayaListRegist, "Button6", "本日");
    ButtonJikou = Button(PaneNewlSayaListRegist, "ButtonJikou", "実行");
    ButtonSayaListCancel = Button(PaneNewlSayaListRegist, "ButtonSayaListCancel", "Esc/中止");
    int col = 0;
    for (QPushButton* b : {ButtonTrial, ButtonKariShikake, ButtonCyuumoku, ButtonBlank, Button6})
      g->addWidget(b, 2, col++);
    g->addWidget(ButtonJikou, 1, 3);
    g->addWidget(ButtonSayaListCancel, 1, 4);
    // The kind is kept in the shared SpreadRegistKind, not in the window, so a later change of
    // date proposes a path with the same kind.
    auto kind = [this](const char* k) {
      SpreadRegistKind = k;
      ProposeRegistPath();
    };
    connect(ButtonTrial, &QPushButton::clicked, this, [kind] { kind("Trial"); });
    connect(ButtonKariShikake, &QPushButton::clicked, this, [kind] { kind("仮仕掛"); });
    connect(ButtonCyuumoku, &QPushButton::clicked, this, [kind] { kind("注目"); });
    connect(ButtonBlank, &QPushButton::clicked, this, [kind] { kind(""); });
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate&) { ProposeRegistPath(); });
    connect(Button6, &QPushButton::clicked, this, [this] {
      DateTimePicker1->setDate(ToQDate(platform::Today()));
      // setDate sends dateChanged just when the date differs. If the picker already shows today,
      // this call is what renews the path.
      ProposeRegistPath();
    });
    connect(ButtonJikou, &QPushButton::clicked, this, [this] { JikouClick(); });
    connect(ButtonSayaListCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  }
  for (QWidget* p : {static_cast<QWidget*>(PanelSayaPrintSet), static_cast<QWidget*>(PanelPrintCsvOutPut),
                     static_cast<QWidget*>(PaneNewlSayaListRegist)})
    p->hide();
  resize(kSizes[1].w, kSizes[1].h + 25);
}

TSayaPrintForm::~TSayaPrintForm() {
  // After a release the pointer is null or may already hold a newer window, which the end of the
  // old one must leave alone.
  if (instance == this) instance = nullptr;
}

void TSayaPrintForm::ShowPanel(int32_t panel) {
  // A number outside the three panels leaves the window as it is, before panel_ or any control has
  // changed.
  if (panel < 0 || panel > 2) return;
  panel_ = panel;
  QWidget* panels[3] = {PanelSayaPrintSet, PanelPrintCsvOutPut, PaneNewlSayaListRegist};
  for (int k = 0; k < 3; ++k) {
    panels[k]->setVisible(k == panel);
    if (k == panel) panels[k]->setGeometry(0, 0, kSizes[k].w, kSizes[k].h);
  }
  resize(kSizes[panel].w, kSizes[panel].h);
  if (panel == SayaPrintPanelList) BuildName();
  show();
  raise();
}

// Paper 0 is A3 and 1 is A4; direction 0 is portrait and 1 is landscape. A group with nothing
// checked has id -1 and reads as A4 or portrait.
SayaPrintChoice TSayaPrintForm::PrintChoice() const {
  SayaPrintChoice c;
  c.paper = RadioGroupPrintForm->checkedId() == 0 ? 0 : 1;
  c.direction = RadioGroupPrintDirctn->checkedId() == 1 ? 1 : 0;
  return c;
}

void TSayaPrintForm::SetPrintChoice(const SayaPrintChoice& c) {
  RadioGroupPrintForm->button(c.paper == 0 ? 0 : 1)->setChecked(true);
  RadioGroupPrintDirctn->button(c.direction == 1 ? 1 : 0)->setChecked(true);
}

SpreadListChoice TSayaPrintForm::ListChoice() const {
  SpreadListChoice c;
  c.mode = RadioButtonCSVOutPut->isChecked() ? SpreadListChoice::Mode::Csv
           : RadioButtonPrint->isChecked()   ? SpreadListChoice::Mode::Print
                                             : SpreadListChoice::Mode::None;
  c.dateKind = RadioGroupHyojiDate->checkedId() == 1 ? 1 : 0;
  c.fileType = RadioGroupFileType->checkedId() == 1 ? 1 : 0;
  // checkedId is -1 when nothing is checked; that counts as the first range.
  c.range = std::max(0, RadioGroupOutPutData->checkedId());
  return c;
}

// Sets the controls for the mode and fills in the name with building_ on, so the edit handler
// stays quiet. In file mode the extension box is shown; in print mode it is hidden and the same
// edit box holds the title. With neither mode chosen the controls stay as they are.
void TSayaPrintForm::BuildName() {
  const SpreadListChoice c = ListChoice();
  building_ = true;
  const std::string name = BuildSpreadCsvName(c);
  if (c.mode == SpreadListChoice::Mode::Csv) {
    FileTypeBox->show();
    Labeloutputname->setText(QString::fromUtf8("出力ＦＩＬＥ名"));
    EditFileName->setEnabled(true);
    EditFileName->setText(Q(name));
  } else if (c.mode == SpreadListChoice::Mode::Print) {
    // The paper choice lives in the radio groups of the settings panel, even while that panel is
    // hidden; PrintChoice reads it back from there.
    SetPrintChoice(SayaPrintPaperGet(PrintChoice()));
    FileTypeBox->hide();
    Labeloutputname->setText(QString::fromUtf8("印刷表題"));
    EditFileName->setText(Q(name));
  }
  building_ = false;
}

// Replaces whatever stands in the path box, including text typed by the user, at each change of
// kind or date.
void TSayaPrintForm::ProposeRegistPath() {
  EditSayaFile->setText(Q(SpreadRegistPath(SpreadRegistKind, FromQDate(DateTimePicker1->date()))));
}

void TSayaPrintForm::SayaPrintDoClick() {
  // Read before the release, since the controls belong to the window. Nothing after the release
  // touches a member, and the window, which stays on top, is hidden before any dialog opens.
  const SayaPrintChoice c = PrintChoice();
  SayaPrintFormRelease();
  platform::DialogAsker asker;
  Tell(SayaChartPrint(asker, c), "鞘チャート印刷");
}

void TSayaPrintForm::DoOutPutClick() {
  platform::DialogAsker asker;
  Tell(SpreadListOutput(asker, ListChoice()), "印刷CSV出力設定");
  // The window may have been released while the output's dialogs ran, so the pointer is compared
  // first and the controls are read after that. A file output is followed by a new name proposal.
  if (instance == this && ListChoice().mode == SpreadListChoice::Mode::Csv) BuildName();
}

void TSayaPrintForm::JikouClick() {
  platform::DialogAsker asker;
  bool done = false;
  Tell(SpreadRegistDo(asker, EditSayaFile->text().toStdString(), done), "鞘リスト登録");
  // As long as done stays false the window remains open with the typed path, ready for another
  // try.
  if (done) SayaPrintFormRelease();
}

void TSayaPrintForm::PrinTerSetClick() {
  platform::Printer().SetupDialog();
  SayaPrintFormRelease();
}

void TSayaPrintForm::CancelClick() {
  // RunFlag is also what the handbook import polls between pages, so cancelling here stops such a
  // run too.
  RunFlag = 0;
  SayaPrintFormRelease();
}

void TSayaPrintForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    CancelClick();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TSayaPrintForm::closeEvent(QCloseEvent* e) {
  // Refusing the event keeps Qt from closing the widget on its own; the window's close button then
  // does the same as Esc.
  e->ignore();
  CancelClick();
}

void RegisterSayaPrintWindows() {
  nav::Register(nav::SayaPrintFormOpen, [](int32_t panel) {
    if (!instance) instance = new TSayaPrintForm;
    TSayaPrintForm* f = instance.data();
    if (panel == SayaPrintPanelSettings) {
      f->SetPrintChoice(SayaPrintPaperGet(f->PrintChoice()));
      f->SetPrintChoice({1, 1});
      f->RadioGroupDataPrint->button(0)->setChecked(true);
      // Checking button 0 from code does not run its click handler, so the setting that belongs to
      // it is written by hand.
      TeisuRec.ZenGamenFlags = 3;
    }
    f->ShowPanel(panel);
    if (panel == SayaPrintPanelRegist) {
      // A new list is a trial until a kind button says otherwise; the date
      // picker's later proposals keep the kind.
      SpreadRegistKind = "Trial";
      // Has to follow the assignment of the kind, because the path is built from it.
      f->ProposeRegistPath();
    }
  });
  nav::Register(nav::SayaChartPrint, [] {
    // the window's paper choices when it is open, else those of a new window
    const SayaPrintChoice c = instance ? instance->PrintChoice() : SayaPrintChoice{};
    SayaPrintFormRelease();
    platform::DialogAsker asker;
    Tell(SayaChartPrint(asker, c), "鞘チャート印刷");
  });
}
