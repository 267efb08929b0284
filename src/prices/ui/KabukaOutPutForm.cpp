/*
 * Gathers what the user wants put out (one stock's series or a list on one date, the period,
 * separator and print order) and hands it to KabukaOutPutRun. Choice() reads the controls afresh
 * each time, both for the run and for the file name shown. Whether the target is the file or the
 * printer is not part of that choice: the mode handlers keep it in the shared OutPutToPrinter, and
 * the line count in OutPutLineCount. The stock and bar come from the state of the chart side, so
 * the form only displays them.
 */
#include "prices/ui/KabukaOutPutForm.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <exception>

#include "app/AppState.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "prices/Kabudisp.h"
#include "prices/ui/FormParts.h"
#include "store/ListIO.h"
#include "util/TextAdm.h"
#include "platform/ui/WindowPlace.h"

QPointer<TKabukaOutPutForm> KabukaOutPutForm;

namespace {
// At a change of data folder. It writes its files as it is told to.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TKabukaOutPutForm>()};
}  // namespace

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

const char* const kHintSeries = "銘柄・足を前以てチャート画面で選んでください。";
const char* const kHintList = "銘柄リスト・足を前以てチャート画面で選んでください。";

}  // namespace

TKabukaOutPutForm::TKabukaOutPutForm() {
  setObjectName("KabukaOutPutForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setWindowTitle(Q("株価出力"));
  auto item = [this](const char* name, const char* caption, void (TKabukaOutPutForm::*slot)()) {
    return MenuBarItem(this, name, caption, slot);
  };
  // The item helper takes only void members of this class. close() returns bool and belongs to
  // QWidget, so it is connected by hand through a lambda.
  Owari = item("Owari", "Ｅｓｃ終了", nullptr);
  connect(Owari, &QAction::triggered, this, [this] { close(); });
  KabukaTextOutPut = item("KabukaTextOutPut", "Ｆ8株価ファイル出力", &TKabukaOutPutForm::KabukaTextOutPutClick);
  N3 = item("N3", "F9ＦＯＮＴ設定", &TKabukaOutPutForm::N3Click);
  F101 = item("F101", "F10プリンター設定", &TKabukaOutPutForm::F101Click);
  KabukaPrint = item("KabukaPrint", "F11株価印刷", &TKabukaOutPutForm::KabukaPrintClick);

  auto* client = new QWidget(this);
  setCentralWidget(client);
  auto group = [&](const char* name, const char* caption, int x, int y, int w, int h) {
    auto* g = new QGroupBox(Q(caption), client);
    g->setObjectName(name);
    g->setGeometry(x, y, w, h);
    return g;
  };
  auto label = [](QWidget* parent, const char* text, int x, int y) {
    auto* l = new QLabel(Q(text), parent);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  auto edit = [](QWidget* parent, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setGeometry(x, y, w, 20);
    return e;
  };
  auto date = [this](QWidget* parent, int x, int y) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat("yyyy/MM/dd");
    d->setCalendarPopup(true);
    d->setGeometry(x, y, 110, 22);
    // Connected after the picker is set up, so building it sends nothing. From then on a change of
    // either date rebuilds the shown file name.
    connect(d, &QDateEdit::dateChanged, this, [this] { FileNameShow(); });
    return d;
  };

  RadioGroupKabukaShurui = group("RadioGroupKabukaShurui", "株価の種類", 10, 5, 250, 55);
  KindSeries = new QRadioButton(Q("特定銘柄株価時系列出力"), RadioGroupKabukaShurui);
  KindSeries->setGeometry(8, 16, 235, 18);
  KindList = new QRadioButton(Q("銘柄リスト特定期日株価出力"), RadioGroupKabukaShurui);
  KindList->setGeometry(8, 34, 235, 18);
  kindGroup_ = new QButtonGroup(this);
  kindGroup_->addButton(KindSeries, 0);
  kindGroup_->addButton(KindList, 1);
  KindSeries->setChecked(true);
  // idClicked comes from a user's click and not from setChecked, so the line above does not run
  // the handler while the later controls are still null.
  connect(kindGroup_, &QButtonGroup::idClicked, this, [this](int) { RadioGroupKabukaShuruiClick(); });

  GroupBoxOutOutDate = group("GroupBoxOutOutDate", "出力期日", 270, 5, 275, 80);
  Label1 = label(GroupBoxOutOutDate, "自", 10, 22);
  DateTimePickerStart = date(GroupBoxOutOutDate, 40, 20);
  Label2 = label(GroupBoxOutOutDate, "至", 10, 52);
  DateTimePickerEnd = date(GroupBoxOutOutDate, 40, 50);

  GroupBoxMeigara = group("GroupBoxMeigara", "銘柄", 10, 62, 250, 45);
  Label5 = label(GroupBoxMeigara, "コード", 8, 20);
  Edit2 = edit(GroupBoxMeigara, 60, 18, 70);
  Label6 = label(GroupBoxMeigara, "銘柄名", 135, 20);
  Edit3 = edit(GroupBoxMeigara, 180, 18, 65);

  GroupBox1 = group("GroupBox1", "表示足", 270, 88, 120, 40);
  label(GroupBox1, "足", 8, 18);
  Edit5 = edit(GroupBox1, 30, 16, 80);

  // the file and print boxes under the bar-kind box (they share one place)
  GroupBoxOutPutFile = group("GroupBoxOutPutFile", "出力ファイル名", 10, 132, 535, 60);
  EditFileName = edit(GroupBoxOutPutFile, 8, 16, 380);
  label(GroupBoxOutPutFile, "区切記号", 395, 18);
  RadioButtonConma = new QRadioButton(Q("カンマ"), GroupBoxOutPutFile);
  RadioButtonConma->setGeometry(395, 34, 65, 18);
  RadioButtonTub = new QRadioButton(Q("タブ"), GroupBoxOutPutFile);
  RadioButtonTub->setGeometry(465, 34, 60, 18);
  RadioButtonConma->setChecked(true);

  // Same corner as the file box, so only one of the two may be visible at a time;
  // KabukaTextOutPutClick and KabukaPrintClick switch them.
  GroupBoxPrintLine = group("GroupBoxPrintLine", "印刷行数", 10, 132, 380, 60);
  label(GroupBoxPrintLine, "行数", 8, 22);
  LineNbrEdit = edit(GroupBoxPrintLine, 40, 20, 40);
  // Set before the signal is connected, so this text does not reach OutPutLineCount by itself; the
  // constructor stores the same 75 further down.
  LineNbrEdit->setText("75");
  connect(LineNbrEdit, &QLineEdit::textChanged, this, [this] { LineNbrEditChange(); });
  Label7 = label(GroupBoxPrintLine, "印刷順序", 95, 22);
  // Neither order is chosen here. RadioGroupKabukaShuruiClick picks RadioButtonSokyu when it finds
  // none set, and until then Choice() counts the order as newest first.
  RadioButtonJikeiretu = new QRadioButton(Q("時系列（過去→現在）"), GroupBoxPrintLine);
  RadioButtonJikeiretu->setGeometry(150, 12, 220, 18);
  RadioButtonSokyu = new QRadioButton(Q("遡及（現在→過去）"), GroupBoxPrintLine);
  RadioButtonSokyu->setGeometry(150, 32, 220, 18);

  ButtonOutPutDo = new QPushButton(Q("Ｆｉｌｅ出力実行"), client);
  ButtonOutPutDo->setObjectName("ButtonOutPutDo");
  // under the file and print boxes, clear of the separator choice
  ButtonOutPutDo->setGeometry(400, 198, 145, 28);
  connect(ButtonOutPutDo, &QPushButton::clicked, this, [this] { ButtonOutPutDoClick(); });
  Label8 = label(client, kHintSeries, 10, 204);
  Label8->setObjectName("Label8");

  // Esc, Pause and the function keys must work whichever control has the focus, so every child
  // gets the filter. A widget created below this line would not have it.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  installEventFilter(this);
  platform::PlaceWindowFrameAt(this, pos(), QSize(555, 290));
  ScratchText = KabukaOutPutLabel();
  Edit5->setText(Q(ScratchText));
  OutPutLineCount = 75;
  // The form starts in file mode, which also fills the code and name. KabukaOutPutOpen switches to
  // print mode afterwards.
  KabukaTextOutPutClick();
  int32_t start = 0, end = 0;
  KabukaGridPeriod(start, end);
  SetPeriod(start, end);
  KabukaOutPutForm = this;
}

TKabukaOutPutForm::~TKabukaOutPutForm() {
  if (KabukaOutPutForm == this) KabukaOutPutForm = nullptr;
}

void TKabukaOutPutForm::SetPeriod(int32_t start, int32_t end) {
  PickerSet(DateTimePickerStart, start);
  PickerSet(DateTimePickerEnd, end);
  // A picker sends dateChanged only when its date really changes. This last call sets the name
  // even if both dates were already right, and when both change it sees the final pair.
  FileNameShow();
}

KabukaOutPutChoice TKabukaOutPutForm::Choice() const {
  KabukaOutPutChoice c;
  // Anything but a checked KindList counts as the series kind, 0. StartDate is filled for the list
  // kind too, although its picker is hidden then.
  c.Kind = KindList->isChecked() ? 1 : 0;
  c.StartDate = PickerDay(DateTimePickerStart);
  c.EndDate = PickerDay(DateTimePickerEnd);
  c.Tab = RadioButtonTub->isChecked();
  c.NewestFirst = !RadioButtonJikeiretu->isChecked();
  return c;
}

void TKabukaOutPutForm::FileNameShow() {
  // The pickers whose signals lead here are created before the name field, so the field may still
  // be null during construction.
  if (!EditFileName) return;
  EditFileName->setText(Q(KabukaOutPutShownName(Choice())));
}

void TKabukaOutPutForm::KabukaTextOutPutClick() {
  GroupBoxOutPutFile->setVisible(true);
  GroupBoxOutPutFile->setEnabled(true);
  GroupBoxPrintLine->setVisible(false);
  GroupBoxPrintLine->setEnabled(false);
  ButtonOutPutDo->setText(Q("Ｆｉｌｅ出力実行"));
  OutPutToPrinter = 0;
  (void)platform::ReportStatus(KabukaOutPutFolderMake());
  FileNameShow();
  Edit2->setText(Q(KabukaOutPutCode()));
  Edit3->setText(Q(KabukaOutPutName()));
}

void TKabukaOutPutForm::KabukaPrintClick() {
  GroupBoxOutPutFile->setVisible(false);
  GroupBoxOutPutFile->setEnabled(false);
  ButtonOutPutDo->setText(Q("印刷実行"));
  OutPutToPrinter = 1;
  // Run again for print mode because it sets the order buttons, the labels and the code box for
  // the kind now chosen, and makes sure that one print order is selected.
  RadioGroupKabukaShuruiClick();
  GroupBoxPrintLine->setVisible(true);
  GroupBoxPrintLine->setEnabled(true);
  GroupBoxPrintLine->move(10, 132);
  // Takes the count from the field again, since OutPutLineCount is shared and need not still match
  // the text.
  LineNbrEditChange();
}

void TKabukaOutPutForm::RadioGroupKabukaShuruiClick() {
  const bool series = !KindList->isChecked();
  DateTimePickerStart->setVisible(series);
  DateTimePickerStart->setEnabled(series);
  // The list kind needs one date, and that is the end picker: it moves up from 50 to 24, beside
  // Label1, which then reads "期日". The start picker is only hidden and keeps its date.
  DateTimePickerEnd->move(DateTimePickerEnd->x(), series ? 50 : 24);
  Label2->setVisible(series);
  Label1->setText(Q(series ? "自" : "期日"));
  Label8->setText(Q(series ? kHintSeries : kHintList));
  Label7->setVisible(series);
  RadioButtonJikeiretu->setVisible(series);
  RadioButtonSokyu->setVisible(series);
  Edit3->setVisible(series);
  Label6->setVisible(series);
  if (series) {
    Edit2->setText(Q(KabukaOutPutCode()));
    Edit3->setText(Q(KabukaOutPutName()));
    Label5->setText(Q("コード"));
    // Only fills in a missing choice; an order the user has picked survives a change of kind.
    if (!RadioButtonJikeiretu->isChecked() && !RadioButtonSokyu->isChecked()) RadioButtonSokyu->setChecked(true);
  } else {
    Edit2->setText(Q(ListTitle));
    Label5->setText(Q("銘柄リスト"));
  }
  // The texts differ in length between the kinds, and the code box below is placed from the new
  // width of Label5, so the labels must be resized first.
  for (QLabel* l : {Label1, Label5, Label8}) l->adjustSize();
  // the code box, or the list title across the name's room, right of its label
  const int ex = std::max(60, Label5->x() + Label5->width() + 4);
  // With Label5 at 8 and 60 wide, ex is max(60, 72) = 72. The series kind gets a box of 70, the
  // list kind 250 - 8 - 72 = 170, which fills the group up to its margin.
  Edit2->setGeometry(ex, 18, series ? 70 : GroupBoxMeigara->width() - 8 - ex, 20);
  FileNameShow();
}

void TKabukaOutPutForm::F101Click() {
  GroupBoxOutPutFile->setVisible(false);
  OutPutToPrinter = 1;
  ButtonOutPutDo->setText(Q("印刷実行"));
  platform::Printer().SetupDialog();
}

void TKabukaOutPutForm::N3Click() {
  const platform::PumpTurn turn;  // the dialog's own loop
  QFontDialog::getFont(nullptr, font(), this);
}

void TKabukaOutPutForm::LineNbrEditChange() {
  // The int32 bounds make the narrowing cast on the next line exact.
  const platform::Result<int64_t> n = ReadNumber(LineNbrEdit->text().toStdString(), "", INT32_MIN, INT32_MAX);
  if (n) OutPutLineCount = static_cast<int32_t>(n.Value());  // a text that is no number (yet) is not taken
}

void TKabukaOutPutForm::ButtonOutPutDoClick() {
  // The bar may have been changed in the chart since the window opened, so its label is fetched
  // again just before the run.
  ScratchText = KabukaOutPutLabel();
  Edit5->setText(Q(ScratchText));
  platform::RunCommand([this] {
    platform::DialogAsker ask;
    return KabukaOutPutRun(ask, Choice());
  });
}

// Return also arrives here from eventFilter and matches neither case. The filter has swallowed it,
// so Enter does not reach the control with the focus.
void TKabukaOutPutForm::FormKeyDown(int vk) {
  if (vk == platform::VK_PAUSE)
    RunFlag = 0;
  else if (vk == platform::VK_ESCAPE)
    close();
}

bool TKabukaOutPutForm::eventFilter(QObject* watched, QEvent* event) {
  // KeyForWindow decides whether this press counts for the window; a press it turns down takes the
  // normal Qt path at the end.
  if (event->type() == QEvent::KeyPress && platform::KeyForWindow(watched, event)) {
    const int vk = platform::QtKeyToVk(*static_cast<QKeyEvent*>(event));
    if (vk == platform::VK_PAUSE || vk == platform::VK_ESCAPE || vk == platform::VK_RETURN) {
      FormKeyDown(vk);
      return true;
    }
    // F8 to F11 as their menu captions say
    if (platform::TriggerCaptionKey(menuBar(), vk)) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void KabukaOutPutOpen(int32_t start, int32_t end) {
  if (!KabukaOutPutForm) new TKabukaOutPutForm;
  TKabukaOutPutForm* f = KabukaOutPutForm;
  f->show();
  f->raise();
  // A new form has already set its own period from KabukaGridPeriod; the caller's dates replace
  // it, and on a window that is still open they replace the old ones.
  f->SetPeriod(start, end);
  f->KabukaPrintClick();
}
