/*
 * Runs the book's small helper window, which holds five panels laid over each other at the same
 * corner: fixed balance, line print, tax reports, range delete and execution mails. The
 * constructor builds and hides them all, and an opener then shows one, sizes the window around it
 * and fills it; the print panel can also sit below the tax panel. What the boxes show lives in
 * Fields and the report dates in period_: a handler changes those through the book's commands,
 * then calls FieldsShow or PeriodShow to copy them to the controls. Reports and prints are started
 * through nav, after the period or range has been stored where they read it. Release takes the
 * marks off the book grid, hides the window and deletes it later, so a window lives from its first
 * opener to its closing.
 */
#include "book/ui/TamaAssistForm.h"

#include <QButtonGroup>
#include <algorithm>
#include <functional>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaBookCmd.h"
#include "book/TamaSort.h"
#include "book/ui/TamaRereadAsk.h"
#include "book/TamaStore.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaWindow.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/TextGridView.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// The constructor sets it, and Release and the destructor clear it. Being a QPointer, it also
// turns null when the window is destroyed along with its parent.
QPointer<TTamaAssistForm> TamaAssistForm;

namespace {
// At a change of data folder. What it changes is saved as it is made.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TTamaAssistForm>()};
}  // namespace

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr const char* kCaption = "玉帳";

// Dates are kept as day numbers counted from 1899-12-30, so 2 is 1900-01-01 and 45292 is
// 2024-01-01.
QDate ToQDate(int32_t d) { return QDate(1899, 12, 30).addDays(d); }
// The exact inverse of ToQDate: 2024-01-01 gives 45292 again. Dates before 1899-12-30 come out
// negative.
int32_t FromQDate(const QDate& d) { return static_cast<int32_t>(QDate(1899, 12, 30).daysTo(d)); }

// Also handed to nav::Open and nav::Ready as the function through which they tell the user
// something, so their messages carry this window's caption.
void Tell(const std::string& s) { platform::ShowMessage(s, kCaption); }

// Rows of the book grid that hold data.
int32_t GridRows() { return std::max(1, TamaGrid.RowCount() - 1); }

// The parent widget owns the label, so nothing has to delete it. The height is fixed at one text
// line; a label that wraps needs its geometry set again, as the note of the range delete panel
// does.
QLabel* AssistLabel(QWidget* p, const char* name, const char* text, int l, int t, int w) {
  auto* x = new QLabel(Q(text), p);
  x->setObjectName(name);
  x->setGeometry(l, t, w, 18);
  return x;
}

// A box; a prompt box is read-only and its clicks go to `form`.
QLineEdit* AssistEdit(QObject* form, QWidget* p, const char* name, int l, int t, int w, bool prompt) {
  auto* x = new QLineEdit(p);
  x->setObjectName(name);
  x->setGeometry(l, t, w, 22);
  if (prompt) {
    x->setReadOnly(true);
    // A QLineEdit has no clicked signal, so the form watches the box's events and eventFilter
    // picks the prompt by comparing the box's pointer. A new prompt box therefore needs its own
    // branch there.
    x->installEventFilter(form);
  }
  return x;
}

// `form` is the context object of the connection: when the form is destroyed Qt drops the
// connection, so a handler that captured the form's pointer can't run after it. The handler itself
// is copied into the lambda.
QPushButton* AssistButton(QObject* form, QWidget* p, const char* name, const char* text, int l, int t, int w,
                          std::function<void()> handler) {
  auto* b = new QPushButton(Q(text), p);
  b->setObjectName(name);
  b->setGeometry(l, t, w, 24);
  QObject::connect(b, &QPushButton::clicked, form, [handler] { handler(); });
  return b;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

TTamaAssistForm::TTamaAssistForm(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("TamaAssistForm");
  setWindowTitle(Q("口座残高固定表示"));
  resize(350, 250);
  // All five panels have to exist before anything else runs, because OnlyPanel, FieldsShow and the
  // Esc handling touch the controls of every panel, whichever one is shown.
  BuildZandakaPanel();
  BuildLinePrintPanel();
  BuildTaxPanel();
  BuildRangeDeleteGroup();
  BuildMailGroup();

  // Showing a window also shows each child that was not hidden by a call, so without this all five
  // would appear on top of each other. The openers and handlers also rely on isHidden() telling
  // which panel is in use.
  for (QWidget* w : {PanelTamaZandaka, PanelLinePrint, PanelTaxSinkoku, static_cast<QWidget*>(GroupBoxKukanDEL),
                     static_cast<QWidget*>(GroupBoxYakujyoMail)})
    w->hide();
  // TamaAssistFormGet drops the result of its `new` and returns this pointer, so it must be set by
  // the time the constructor ends.
  TamaAssistForm = this;
}

// The fixed balance of a line.
void TTamaAssistForm::BuildZandakaPanel() {
  PanelTamaZandaka = new QWidget(this);
  PanelTamaZandaka->setObjectName("PanelTamaZandaka");
  PanelTamaZandaka->setGeometry(0, 0, 263, 85);
  KouzaKijitu = AssistLabel(PanelTamaZandaka, "KouzaKijitu", "口座期日", 8, 8, 120);
  KozaZandaka = AssistEdit(this, PanelTamaZandaka, "KozaZandaka", 130, 6, 120, false);
  // Made read-only here and not through `prompt`, so the box only displays: no event filter is
  // installed and a click on it asks nothing.
  KozaZandaka->setReadOnly(true);
  ButtonZandakaKotei = AssistButton(this, PanelTamaZandaka, "ButtonZandakaKotei", "口座残高固定", 8, 45, 95, [this] {
    ButtonZandakaKoteiClick();
  });
  ButtonKoteiKaijo = AssistButton(this, PanelTamaZandaka, "ButtonKoteiKaijo", "固定解除", 108, 45, 70, [this] { ButtonKoteiKaijoClick(); });
  // This button only closes the window; the balance is written by the two buttons beside it at the
  // moment they are clicked.
  syuryou = AssistButton(this, PanelTamaZandaka, "syuryou", "保存終了", 183, 45, 70, [this] { Release(); });
}

// The print of chosen lines or pages.
void TTamaAssistForm::BuildLinePrintPanel() {
  PanelLinePrint = new QWidget(this);
  PanelLinePrint->setObjectName("PanelLinePrint");
  PanelLinePrint->setGeometry(0, 0, 340, 100);
  AssistLabel(PanelLinePrint, "LabelPrintStrtLine", "開始行", 8, 4, 60);
  EditPrintStrtLine = AssistEdit(this, PanelLinePrint, "EditPrintStrtLine", 8, 22, 70, true);
  AssistLabel(PanelLinePrint, "LabelPrintEndLine", "終了行", 88, 4, 60);
  EditPrintEndLine = AssistEdit(this, PanelLinePrint, "EditPrintEndLine", 88, 22, 70, true);
  AssistLabel(PanelLinePrint, "LabelPrintStrtPage", "開始ページ", 168, 4, 70);
  EditPrintStrtPage = AssistEdit(this, PanelLinePrint, "EditPrintStrtPage", 168, 22, 70, true);
  AssistLabel(PanelLinePrint, "LabelPrintEndPage", "終了ページ", 248, 4, 70);
  EditPrintEndPage = AssistEdit(this, PanelLinePrint, "EditPrintEndPage", 248, 22, 70, true);
  ButtonPrintDo = AssistButton(this, PanelLinePrint, "ButtonPrintDo", "印刷", 8, 60, 60, [this] { ButtonPrintDoClick(); });
  ButtonTamaPrintCnl = AssistButton(this, PanelLinePrint, "ButtonTamaPrintCnl", "中止", 73, 60, 60, [this] { ButtonTamaPrintCnlClick(); });
  ButtonKaijo = AssistButton(this, PanelLinePrint, "ButtonKaijo", "解除", 138, 60, 60, [this] { ButtonKaijoClick(); });
  CheckBoxRyomen = new QCheckBox(Q("両面印刷"), PanelLinePrint);
  CheckBoxRyomen->setObjectName("CheckBoxRyomen");
  CheckBoxRyomen->setGeometry(210, 62, 100, 20);
  CheckBoxRyomen->setChecked(true);
  // `clicked` comes from the user only, not from setChecked. LinePrintShow can thus set the box
  // from TamaAssistState without running the handler that writes the state back.
  connect(CheckBoxRyomen, &QCheckBox::clicked, this, [this] { CheckBoxRyomenClick(); });
}

// The tax and dividend reports and the what-if export.
void TTamaAssistForm::BuildTaxPanel() {
  PanelTaxSinkoku = new QWidget(this);
  PanelTaxSinkoku->setObjectName("PanelTaxSinkoku");
  PanelTaxSinkoku->setGeometry(0, 0, 345, 165);
  AssistLabel(PanelTaxSinkoku, "LabelStartDate", "開始年月", 8, 4, 60);
  DateTimePickerStartDate = new QDateEdit(PanelTaxSinkoku);
  DateTimePickerStartDate->setObjectName("DateTimePickerStartDate");
  DateTimePickerStartDate->setDisplayFormat("yyyy/MM/dd");
  DateTimePickerStartDate->setGeometry(70, 2, 100, 22);
  AssistLabel(PanelTaxSinkoku, "LabelEndDate", "終了年月", 8, 56, 60);
  DateTimePickerEndDate = new QDateEdit(PanelTaxSinkoku);
  DateTimePickerEndDate->setObjectName("DateTimePickerEndDate");
  DateTimePickerEndDate->setDisplayFormat("yyyy/MM/dd");
  DateTimePickerEndDate->setGeometry(70, 54, 100, 22);
  // These step buttons share a width of 40 and differ only in the TamaZeimuButton they hand to
  // ZeimuButtonClick. ButtonEndDecember is built directly because its longer caption needs 70.
  auto zeimu = [&](const char* name, const char* text, int l, int t, TamaZeimuButton b) {
    return AssistButton(this, PanelTaxSinkoku, name, text, l, t, 40, [this, b] { ZeimuButtonClick(b); });
  };
  ButtonStartPrevYear = zeimu("ButtonStartPrevYear", "前年", 8, 28, TamaZeimuButton::StartPrevYear);
  ButtonStartNextYear = zeimu("ButtonStartNextYear", "次年", 50, 28, TamaZeimuButton::StartNextYear);
  ButtonStartPrevMonth = zeimu("ButtonStartPrevMonth", "前月", 92, 28, TamaZeimuButton::StartPrevMonth);
  ButtonStartNextMonth = zeimu("ButtonStartNextMonth", "次月", 134, 28, TamaZeimuButton::StartNextMonth);
  ButtonStartToday = zeimu("ButtonStartToday", "本日", 176, 28, TamaZeimuButton::StartToday);
  ButtonEndPrevMonth = zeimu("ButtonEndPrevMonth", "前月", 8, 80, TamaZeimuButton::EndPrevMonth);
  ButtonEndNextMonth = zeimu("ButtonEndNextMonth", "次月", 50, 80, TamaZeimuButton::EndNextMonth);
  ButtonEndSameMonth = zeimu("ButtonEndSameMonth", "同月", 92, 80, TamaZeimuButton::EndSameMonth);
  ButtonEndDecember = AssistButton(this, PanelTaxSinkoku, "ButtonEndDecember", "同年12月", 134, 80, 70,
                             [this] { ZeimuButtonClick(TamaZeimuButton::EndDecember); });
  // The five report buttons share one row at y 115, the same y TaxLayoutReports puts them back to;
  // change both together.
  auto report = [&](const char* name, const char* text, int l, int w, TamaReportKind k) {
    return AssistButton(this, PanelTaxSinkoku, name, text, l, 115, w, [this, k] { ReportClick(k); });
  };
  ButtonTaxSinkoku = report("ButtonTaxSinkoku", "税務申告", 4, 62, TamaReportKind::Sinkoku);
  ButtonTaxSinkokuDocumnt = report("ButtonTaxSinkokuDocumnt", "提出資料", 68, 62, TamaReportKind::SinkokuDocument);
  ButtonHaitouTyosei = report("ButtonHaitouTyosei", "配当調整", 134, 62, TamaReportKind::Haitou);
  ButtonHaitouTyoseiDocumnt =
      report("ButtonHaitouTyoseiDocumnt", "提出資料", 198, 62, TamaReportKind::HaitouDocument);
  ButtonHitouTyoseiCSV = report("ButtonHitouTyoseiCSV", "配当調整抽出", 262, 80, TamaReportKind::HaitouCsv);
  ButtonZeimuPrint = AssistButton(this, PanelTaxSinkoku, "ButtonZeimuPrint", "印刷", 4, 140, 62, [this] { ButtonZeimuPrintClick(); });
  ButtonTamaTaxCnl = AssistButton(this, PanelTaxSinkoku, "ButtonTamaTaxCnl", "中止", 68, 140, 62, [this] { ButtonTamaTaxCnlClick(); });
  RadioGroupKesaiKubun = new QGroupBox(Q("決裁区分"), PanelTaxSinkoku);
  RadioGroupKesaiKubun->setObjectName("RadioGroupKesaiKubun");
  RadioGroupKesaiKubun->setGeometry(222, 0, 118, 112);
  KesaiKubunItems = new QButtonGroup(this);
  {
    // `i` gives both the position and the button id, so the order of the captions is the meaning
    // of the ids: 信用売埋 is the third, gets id 2 and sits at y 16 + 2 * 18 = 52. TamaKesaiKubunOf
    // turns that id into the filter, so reordering the captions changes what is filtered.
    int i = 0;
    for (const char* t : {"決裁全項目", "現物売", "信用売埋", "信用買埋", "信用品渡"}) {
      auto* r = new QRadioButton(Q(t), RadioGroupKesaiKubun);
      r->setGeometry(6, 16 + i * 18, 108, 18);
      KesaiKubunItems->addButton(r, i++);
    }
    // setChecked does not emit idClicked, so building the panel leaves the stored filter
    // untouched.
    KesaiKubunItems->button(0)->setChecked(true);
    connect(KesaiKubunItems, &QButtonGroup::idClicked, this,
            [](int id) { TamaAssistState.TamaKesaiKubunFilter = TamaKesaiKubunOf(id); });
  }
  RadioGroupKouza = new QGroupBox(PanelTaxSinkoku);
  RadioGroupKouza->setObjectName("RadioGroupKouza");
  RadioGroupKouza->setGeometry(140, 140, 200, 24);
  KouzaItems = new QButtonGroup(this);
  {
    int i = 0;
    // The id goes into TamaZeimuKouza as it is: 0 for 一般口座 and 1 for 特定口座. ReportClick stores it
    // once more before a report.
    for (const char* t : {"一般口座", "特定口座"}) {
      auto* r = new QRadioButton(Q(t), RadioGroupKouza);
      r->setGeometry(4 + i * 95, 3, 90, 18);
      KouzaItems->addButton(r, i++);
    }
    KouzaItems->button(0)->setChecked(true);
    connect(KouzaItems, &QButtonGroup::idClicked, this, [](int id) { TamaAssistState.TamaZeimuKouza = id; });
  }
  RadioGroupRebatara = new QGroupBox(PanelTaxSinkoku);
  RadioGroupRebatara->setObjectName("RadioGroupRebatara");
  RadioGroupRebatara->setGeometry(160, 85, 120, 26);
  {
    // The two radio buttons exclude each other because they share a parent, so no QButtonGroup is
    // needed as long as nothing else checkable is put in this box.
    auto* a = new QRadioButton(Q("新規"), RadioGroupRebatara);
    a->setGeometry(4, 4, 55, 18);
    a->setChecked(true);
    auto* b = new QRadioButton(Q("追加"), RadioGroupRebatara);
    b->setGeometry(60, 4, 55, 18);
  }
  // This row starts at y 170, below the panel's normal height of 165, so it can't be seen until
  // ReportClick makes the panel 225 high for the 税務申告 report.
  LabelCode = AssistLabel(PanelTaxSinkoku, "LabelCode", "銘柄CODE", 4, 172, 60);
  EditRebataraCode = AssistEdit(this, PanelTaxSinkoku, "EditRebataraCode", 66, 170, 50, true);
  EditRebataraConame = AssistEdit(this, PanelTaxSinkoku, "EditRebataraConame", 118, 170, 140, false);
  ButtonRebataraDo = AssistButton(this, PanelTaxSinkoku, "ButtonRebataraDo", "採録実行", 262, 169, 70, [this] { ButtonRebataraDoClick(); });
  // TamaZeimuStartChanged works on the whole period, so both pickers are filled again afterwards.
  // PeriodShow blocks their signals, which keeps this handler from calling itself.
  connect(DateTimePickerStartDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    period_.Start = FromQDate(d);
    TamaZeimuStartChanged(period_);
    PeriodShow();
  });
  connect(DateTimePickerEndDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    period_.End = FromQDate(d);
    TamaZeimuEndChanged(period_);
  });
  // Set after the connections are made, yet no handler runs: PeriodShow fills the pickers with
  // their signals blocked, so the initial period stays exactly as it was returned.
  period_ = TamaZeimuPeriodInitial();
  PeriodShow();
}

// The deletion of a range of lines with a backup of the book.
void TTamaAssistForm::BuildRangeDeleteGroup() {
  GroupBoxKukanDEL = new QGroupBox(this);
  GroupBoxKukanDEL->setObjectName("GroupBoxKukanDEL");
  GroupBoxKukanDEL->setGeometry(0, 0, 340, 150);
  AssistLabel(GroupBoxKukanDEL, "LabelDELStrtLine", "開始行", 8, 6, 50);
  EditDELStrtLine = AssistEdit(this, GroupBoxKukanDEL, "EditDELStrtLine", 60, 4, 70, true);
  AssistLabel(GroupBoxKukanDEL, "LabelDELEndLine", "～　終了行", 140, 6, 70);
  EditDELEndLine = AssistEdit(this, GroupBoxKukanDEL, "EditDELEndLine", 212, 4, 70, true);
  AssistLabel(GroupBoxKukanDEL, "LabelHozonFile", "玉帳ＢａｃｋＵｐ　Ｆｉｌｅ", 8, 32, 200);
  EditHozonFile = AssistEdit(this, GroupBoxKukanDEL, "EditHozonFile", 8, 50, 324, false);
  EditHozonFile->setReadOnly(true);
  auto* note = AssistLabel(GroupBoxKukanDEL, "LabelDELNote", "玉帳の区間削除は、月次決算等以外の標準表示で行ってください。", 8, 78, 330);
  // The text is too long for the 18 high line AssistLabel makes, so it wraps and gets a height of
  // 34.
  note->setWordWrap(true);
  note->setGeometry(8, 76, 324, 34);
  ButtonExsec = AssistButton(this, GroupBoxKukanDEL, "ButtonExsec", "削除実行", 8, 116, 80, [this] { ButtonExsecClick(); });
  ButtonStop = AssistButton(this, GroupBoxKukanDEL, "ButtonStop", "中止", 94, 116, 70, [this] { ButtonStopClick(); });
  ButtonKaijyo = AssistButton(this, GroupBoxKukanDEL, "ButtonKaijyo", "解除", 170, 116, 70, [this] { ButtonKaijyoClick(); });
}

// The folder and month of the execution mails.
void TTamaAssistForm::BuildMailGroup() {
  GroupBoxYakujyoMail = new QGroupBox(this);
  GroupBoxYakujyoMail->setObjectName("GroupBoxYakujyoMail");
  GroupBoxYakujyoMail->setGeometry(0, 0, 340, 110);
  EditMailFolder = AssistEdit(this, GroupBoxYakujyoMail, "EditMailFolder", 8, 6, 324, false);
  EditMailFolder->setReadOnly(true);
  ButtonMailDirSitei = AssistButton(this, GroupBoxYakujyoMail, "ButtonMailDirSitei", "ＭＡＩＬフォルダー指定", 8, 34, 160,
                              [this] { ButtonMailDirSiteiClick(); });
  EditMailYear = AssistEdit(this, GroupBoxYakujyoMail, "EditMailYear", 176, 35, 50, false);
  AssistLabel(GroupBoxYakujyoMail, "LabelMailYear", "年", 228, 38, 16);
  EditMailMonth = AssistEdit(this, GroupBoxYakujyoMail, "EditMailMonth", 246, 35, 34, false);
  AssistLabel(GroupBoxYakujyoMail, "LabelMailMonth", "月", 282, 38, 16);
  // Year and month are typed straight into their boxes, not asked for by a prompt. The text has to
  // be taken into Fields first: otherwise the step would start from the older month and FieldsShow
  // would overwrite what was typed.
  ButtonPrivMonth = AssistButton(this, GroupBoxYakujyoMail, "ButtonPrivMonth", "前月", 176, 66, 50, [this] {
    Fields.MailYear = EditMailYear->text().toStdString();
    Fields.MailMonth = EditMailMonth->text().toStdString();
    TamaMailMonthStep(Fields, -1);
    FieldsShow();
  });
  ButtonNextMonth = AssistButton(this, GroupBoxYakujyoMail, "ButtonNextMonth", "次月", 230, 66, 50, [this] {
    Fields.MailYear = EditMailYear->text().toStdString();
    Fields.MailMonth = EditMailMonth->text().toStdString();
    TamaMailMonthStep(Fields, 1);
    FieldsShow();
  });
  // collecting the mails has no action of its own
  ButtonBaibaiMailRead = AssistButton(this, GroupBoxYakujyoMail, "ButtonBaibaiMailRead", "収集実行", 8, 66, 76, [] {});
  ButtonEnd = AssistButton(this, GroupBoxYakujyoMail, "ButtonEnd", "中止・終了", 90, 66, 80, [this] { ButtonEndClick(); });
}

// The window can also go without Release, for instance together with its parent, so the marks are
// taken off here too; after Release this is a second call. The pointer is cleared only while it
// still names this window, because a new one may have been opened between Release and the deferred
// deletion.
TTamaAssistForm::~TTamaAssistForm() {
  TamaMarksRestore();
  if (TamaAssistForm == this) TamaAssistForm = nullptr;
}

// Returns the window already open or makes one, so the openers share a single window and the
// Fields it holds. The book window becomes the parent when there is one, and the helper is then
// destroyed with it.
TTamaAssistForm* TamaAssistFormGet() {
  if (!FormExists(TamaAssistForm)) new TTamaAssistForm(TamaWindowGet() ? TamaWindowGet()->Widget() : nullptr);
  return TamaAssistForm;
}

// Mostly called from a click on one of the window's own buttons, so the window can't be deleted on
// the spot: the button's code is still running. deleteLater waits for the event loop. The pointer
// is cleared at once, so an opener called before the deletion makes a new window and doesn't reuse
// the dying one. The grid is refreshed last, with the marks already gone.
void TTamaAssistForm::Release() {
  TamaMarksRestore();
  hide();
  deleteLater();
  if (TamaAssistForm == this) TamaAssistForm = nullptr;
  if (TTamaWindow* w = TamaWindowGet()) w->TamaGridView->Refresh();
}

// ---- layout ------------------------------------------------------------------------------------

void TTamaAssistForm::OnlyPanel(QWidget* panel) {
  // A new panel must be added to this list and to the one in the constructor, or it would stay
  // visible under the others. The chosen panel is moved back to the corner because LinePrintShow
  // may have left it lower down.
  for (QWidget* w : {PanelTamaZandaka, PanelLinePrint, PanelTaxSinkoku, static_cast<QWidget*>(GroupBoxKukanDEL),
                     static_cast<QWidget*>(GroupBoxYakujyoMail)})
    w->setVisible(w == panel);
  panel->move(0, 0);
}

// Fixes the size to the panel's present size plus a margin, so any resize of the panel has to come
// first. The range delete panel of 340 x 150 with 10 and 30 extra gives a window of 350 x 180.
void TTamaAssistForm::SizeAround(QWidget* panel, int extraW, int extraH) {
  setFixedSize(panel->width() + extraW, panel->height() + extraH);
}

// Copies one way only, from Fields to the boxes, for all panels at once. A handler that needs what
// was typed into a box must read it into Fields before calling this.
void TTamaAssistForm::FieldsShow() {
  KouzaKijitu->setText(Q(Fields.KouzaKijitu));
  KozaZandaka->setText(Q(Fields.KozaZandaka));
  EditPrintStrtLine->setText(Q(Fields.PrintStartLine));
  EditPrintEndLine->setText(Q(Fields.PrintEndLine));
  EditPrintStrtPage->setText(Q(Fields.PrintStartPage));
  EditPrintEndPage->setText(Q(Fields.PrintEndPage));
  EditDELStrtLine->setText(Q(Fields.DelStartLine));
  EditDELEndLine->setText(Q(Fields.DelEndLine));
  EditHozonFile->setText(Q(Fields.HozonFile));
  EditMailFolder->setText(Q(Fields.MailFolder));
  EditMailYear->setText(Q(Fields.MailYear));
  EditMailMonth->setText(Q(Fields.MailMonth));
}

void TTamaAssistForm::PeriodShow() {
  // Without the blockers setDate would emit dateChanged, whose handlers write period_ and, for the
  // start date, call this method again. They last until the method returns, so both dates are set
  // in silence.
  const QSignalBlocker a(DateTimePickerStartDate), b(DateTimePickerEndDate);
  DateTimePickerStartDate->setDate(ToQDate(period_.Start));
  DateTimePickerEndDate->setDate(ToQDate(period_.End));
}

// The way back from PeriodShow: the pickers are read so that a step or a report works on the dates
// the user sees.
void TTamaAssistForm::PeriodTake() {
  period_.Start = FromQDate(DateTimePickerStartDate->date());
  period_.End = FromQDate(DateTimePickerEndDate->date());
}

// Asks for a number, offering the present text without its commas, so 1,200 appears as 1200. On
// true `n` holds the number and `answer` the text as typed; on false the user has been told and
// `n` is unchanged. For the delete range, `text` must be the Fields member itself and not a copy:
// the box named in the refusal is chosen by comparing addresses.
bool TTamaAssistForm::AskNumber(const char* caption, const char* prompt, const std::string& text, int64_t& n,
                                std::string& answer) {
  answer = platform::Dialogs().InputBox(caption, prompt, DelComma(text));
  // the delete range's end prompt keeps the print caption; its refusal names its own box
  const std::string box = &text == &Fields.DelEndLine ? "記録消去終了行" : caption;
  platform::Result<int64_t> v = TamaAssistNumber(answer, box);
  if (!v) {
    platform::ReportStatus(v.status(), kCaption);
    return false;
  }
  n = v.Value();
  return true;
}

bool TTamaAssistForm::eventFilter(QObject* watched, QEvent* event) {
  // The prompts open on the release of a mouse button. Returning true ends the event here, so the
  // box does not see it; releases on other watched objects and all other events take the normal
  // path.
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == EditPrintStrtLine) EditPrintStrtLineMouseUp();
    else if (watched == EditPrintEndLine) EditPrintEndLineMouseUp();
    else if (watched == EditPrintStrtPage) EditPrintStrtPageMouseUp();
    else if (watched == EditPrintEndPage) EditPrintEndPageMouseUp();
    else if (watched == EditDELStrtLine) EditDELStrtLineMouseUp();
    else if (watched == EditDELEndLine) EditDELEndLineMouseUp();
    else if (watched == EditRebataraCode) EditRebataraCodeMouseUp();
    else return QWidget::eventFilter(watched, event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- openers -------------------------------------------------------------------------------------

void TTamaAssistForm::ZandakaShow(int row) {
  // The caption and balance are reset before TamaZandakaPanelFill looks at the row, so nothing
  // from a row shown earlier remains if the fill leaves a field alone.
  OnlyPanel(PanelTamaZandaka);
  setFixedSize(273, 119);
  setWindowTitle(Q("口座残高固定表示"));
  Fields.KouzaKijitu = "口座期日";
  Fields.KozaZandaka.clear();
  TamaZandakaPanelFill(Fields, row);
  FieldsShow();
  show();
  raise();
}

void TTamaAssistForm::LinePrintShow() {
  // Decides between two uses: with the tax panel on show the print panel goes below it, otherwise
  // it has the window to itself. OnlyPanel is skipped in the first case because it would hide the
  // tax panel.
  const bool below = !PanelTaxSinkoku->isHidden();
  if (!below) OnlyPanel(PanelLinePrint);
  PanelLinePrint->show();
  PanelLinePrint->move(0, below ? PanelTaxSinkoku->height() : 0);
  setWindowTitle(Q(below ? "玉帳税務申告作成" : "特定行ページ印刷"));  // the menu item reads 特定行・頁印刷
  TamaPrintPanelOpen(Fields, GridRows());
  CheckBoxRyomen->setChecked(TamaAssistState.TamaRyomen == 1);
  CheckBoxRyomen->setText(Q(TamaAssistState.TamaRyomen == 1 ? "両面印刷" : "片面印刷"));
  // The window must hold both panels when they are stacked. Coming from ButtonZeimuPrintClick the
  // tax panel is 345 x 140 and the print panel 340 x 100 at y 140, which gives 355 x 250; alone,
  // the print panel gives 350 x 110.
  setFixedSize(std::max(PanelLinePrint->width(), below ? PanelTaxSinkoku->width() : 0) + 10,
               PanelLinePrint->y() + PanelLinePrint->height() + 10);
  FieldsShow();
  RunFlag = 1;
  show();
  raise();
}

void TTamaAssistForm::TaxLayoutReports() {
  // Puts the panel back to its state before a report. The height may be 225 after 税務申告 or 140
  // after the print button, and the lower buttons may have moved to y 145; both are undone here,
  // and the row of the stock code is hidden again.
  PanelTaxSinkoku->resize(PanelTaxSinkoku->width(), 165);
  for (QPushButton* b : {ButtonTaxSinkoku, ButtonTaxSinkokuDocumnt, ButtonHaitouTyosei, ButtonHaitouTyoseiDocumnt,
                         ButtonHitouTyoseiCSV})
    b->move(b->x(), 115);
  ButtonZeimuPrint->move(ButtonZeimuPrint->x(), 140);
  ButtonTamaTaxCnl->move(ButtonTamaTaxCnl->x(), 140);
  for (QWidget* w : {static_cast<QWidget*>(RadioGroupRebatara), static_cast<QWidget*>(LabelCode),
                     static_cast<QWidget*>(EditRebataraCode), static_cast<QWidget*>(EditRebataraConame),
                     static_cast<QWidget*>(ButtonRebataraDo)})
    w->hide();
  RadioGroupKouza->show();
}

void TTamaAssistForm::TaxShow() {
  OnlyPanel(PanelTaxSinkoku);
  setWindowTitle(Q("玉帳税務申告作成"));
  move(10, 10);
  TaxLayoutReports();
  // A filter of 0 is replaced before the panel is used; a value set earlier by the radio buttons
  // is kept.
  if (TamaAssistState.TamaKesaiKubunFilter == 0) TamaAssistState.TamaKesaiKubunFilter = 15;
  SizeAround(PanelTaxSinkoku, 0, 0);
  show();
  raise();
}

void TTamaAssistForm::RangeDeleteShow() {
  OnlyPanel(GroupBoxKukanDEL);
  setWindowTitle(Q("指定区間消去"));
  move(100, 100);
  SizeAround(GroupBoxKukanDEL, 10, 30);
  // A finished deletion leaves the caption at 終了, and the same window can be opened again without
  // being closed.
  ButtonStop->setText(Q("中止"));
  RunFlag = 1;
  // TamaRangeDelete is given a check of this value, so it must be 1 for a deletion to run;
  // ButtonStopClick sets it to 0.
  TamaAssistState.TamaRangeRun = 1;
  FieldsShow();
  show();
  raise();
}

void TTamaAssistForm::MailShow() {
  OnlyPanel(GroupBoxYakujyoMail);
  setWindowTitle(Q("約定ＭＡＩＬ収集"));
  SizeAround(GroupBoxYakujyoMail, 10, 30);
  RunFlag = 1;
  // Each opening starts from the stored folder and from the month of the book's view, replacing
  // whatever the three boxes held before.
  Fields.MailFolder = TeisuRec.YakujoMailDir.Get();
  Fields.MailYear = Trim(TamaViewState.YearText);
  Fields.MailMonth = Trim(TamaViewState.MonthText);
  FieldsShow();
  show();
  raise();
}

// Takes a row picked in the book grid for the panel that is open, and returns false when neither
// the delete nor the print panel wants it. isVisible() is asked as well because isHidden() looks
// only at the panel's own flag, which stays unset when the window around it is hidden.
bool TTamaAssistForm::GridPick(int row) {
  TamaPickFor target;
  if (!GroupBoxKukanDEL->isHidden() && isVisible()) target = TamaPickFor::Delete;
  else if (!PanelLinePrint->isHidden() && isVisible()) target = TamaPickFor::Print;
  else return false;
  TamaRangePick(target, row, Fields);
  FieldsShow();
  return true;
}

// ---- fixed balance -------------------------------------------------------------------------------

// The fixed balance saves the book in memory: what the entry window holds
// is stored first, and it shows its entry again with the balance.
void TTamaAssistForm::ButtonZandakaKoteiClick() {
  if (!KityoBookChangeReady(kCaption)) return;
  TamaReport(TamaZandakaKotei(Fields), kCaption);
  // Called whether or not the command succeeded, to pair with KityoBookChangeReady; the command's
  // own status has been reported by then.
  KityoBookChanged();
  FieldsShow();
  if (TTamaWindow* w = TamaWindowGet()) w->TamaGridView->Refresh();
}

void TTamaAssistForm::ButtonKoteiKaijoClick() {
  // Releasing the balance changes the book just as fixing it does, so it needs the same order: ask
  // the entry window, change, then tell it.
  if (!KityoBookChangeReady(kCaption)) return;
  TamaReport(TamaZandakaKaijo(Fields), kCaption);
  KityoBookChanged();
  FieldsShow();
  if (TTamaWindow* w = TamaWindowGet()) w->TamaGridView->Refresh();
}

// ---- line print ------------------------------------------------------------------------------------

void TTamaAssistForm::EditPrintStrtLineMouseUp() {
  int64_t n = 0;
  std::string a;
  if (!AskNumber("印刷開始行", "開始行を記入", Fields.PrintStartLine, n, a)) return;
  // The typed number goes to the command along with the count of data rows, and the box then shows
  // what the command left in Fields, not the raw answer. The other three print prompts work the
  // same way.
  TamaPrintStartLineSet(Fields, n, GridRows());
  FieldsShow();
}

void TTamaAssistForm::EditPrintEndLineMouseUp() {
  int64_t n = 0;
  std::string a;
  if (!AskNumber("印刷終了行", "終了行を記入", Fields.PrintEndLine, n, a)) return;
  TamaPrintEndLineSet(Fields, n, GridRows());
  FieldsShow();
}

void TTamaAssistForm::EditPrintStrtPageMouseUp() {
  int64_t n = 0;
  std::string a;
  if (!AskNumber("印刷開始ページ", "開始ページを記入", Fields.PrintStartPage, n, a)) return;
  TamaPrintStartPageSet(Fields, n, GridRows());
  FieldsShow();
}

void TTamaAssistForm::EditPrintEndPageMouseUp() {
  int64_t n = 0;
  std::string a;
  if (!AskNumber("印刷終了ページ", "終了ページを記入", Fields.PrintEndPage, n, a)) return;
  TamaPrintEndPageSet(Fields, n, GridRows());
  FieldsShow();
}

void TTamaAssistForm::ButtonPrintDoClick() {
  TamaMarksRestore();
  RunFlag = 0;
  // nav::Open is given no range, so the range in Fields has to be stored before the print is
  // opened.
  TamaPrintRangeStore(Fields);
  nav::Open(nav::TamaPrintRange, Tell);
  TamaMarksRestore();
  if (TTamaWindow* w = TamaWindowGet()) w->TamaGridView->Refresh();
}

void TTamaAssistForm::ButtonTamaPrintCnlClick() {
  RunFlag = 0;
  // With the tax panel on show, cancelling the print only takes the print panel away and gives the
  // tax panel back its 165 of height, which the print button had cut to 140. Alone, the print
  // panel closes the whole window.
  if (!PanelTaxSinkoku->isHidden()) {
    PanelTaxSinkoku->move(0, 0);
    PanelTaxSinkoku->resize(PanelTaxSinkoku->width(), 165);
    PanelLinePrint->hide();
    SizeAround(PanelTaxSinkoku, 0, 0);
    TamaMarksRestore();
  } else {
    // The object still exists after this call, since Release only schedules the deletion.
    Release();
  }
  if (TTamaWindow* w = TamaWindowGet()) w->TamaGridView->Refresh();
}

void TTamaAssistForm::ButtonKaijoClick() {
  // the line-print panel's release has no action of its own
}

void TTamaAssistForm::CheckBoxRyomenClick() {
  const bool on = CheckBoxRyomen->isChecked();
  // The choice is kept in TamaAssistState, where LinePrintShow reads it the next time, and is
  // copied with its caption to the book window's own check box so that the two agree.
  TamaAssistState.TamaRyomen = on ? 1 : 0;
  CheckBoxRyomen->setText(Q(on ? "両面印刷" : "片面印刷"));
  if (TTamaWindow* w = TamaWindowGet()) {
    w->CheckBoxRyomen->setChecked(on);
    w->CheckBoxRyomen->setText(Q(on ? "両面印刷" : "片面印刷"));
  }
}

// ---- tax and dividend reports -------------------------------------------------------------------------

void TTamaAssistForm::ZeimuButtonClick(TamaZeimuButton b) {
  // The pickers are read first so that the step starts from the dates on show; today's date is
  // passed along for the step to work with.
  PeriodTake();
  TamaZeimuStep(period_, b, platform::Today());
  PeriodShow();
}

void TTamaAssistForm::ReportClick(TamaReportKind k) {
  // a report nobody builds yet changes no display flags
  const bool ready = k == TamaReportKind::HaitouCsv ? nav::Ready(nav::TamaHaitouCsvWrite, Tell)
                     : (k == TamaReportKind::Sinkoku || k == TamaReportKind::SinkokuDocument)
                         ? nav::Ready(nav::TamaZeimuSinkokuDisp, Tell)
                         : nav::Ready(nav::TamaHaitouTyoseiDisp, Tell);
  // The period, the account and the plain layout are set even when the report isn't ready; only
  // the display flags and the report itself depend on `ready`. All of it has to come before the
  // nav calls, which are given no dates.
  PeriodTake();
  TamaZeimuPeriodStore(period_);
  // checkedId() is -1 when no button is checked; that counts as the first account, 0.
  TamaAssistState.TamaZeimuKouza = KouzaItems->checkedId() < 0 ? 0 : KouzaItems->checkedId();
  TaxLayoutReports();
  SizeAround(PanelTaxSinkoku, 0, 0);
  if (!ready) return;
  TamaReportFlagsSet(k);
  switch (k) {
    case TamaReportKind::Sinkoku:
      // Makes room for the row of the stock code. The two buttons at y 145 end at 169, just above
      // the row at 170, and the radio box at 196 ends at 222, inside the 225 of the panel.
      PanelTaxSinkoku->resize(PanelTaxSinkoku->width(), 225);
      ButtonZeimuPrint->move(ButtonZeimuPrint->x(), 145);
      ButtonTamaTaxCnl->move(ButtonTamaTaxCnl->x(), 145);
      RadioGroupRebatara->move(4, 196);  // under the code row it belongs to, clear of the buttons
      for (QWidget* w : {static_cast<QWidget*>(RadioGroupRebatara), static_cast<QWidget*>(LabelCode),
                         static_cast<QWidget*>(EditRebataraCode), static_cast<QWidget*>(EditRebataraConame),
                         static_cast<QWidget*>(ButtonRebataraDo)})
        w->show();
      setFixedSize(350, 250);
      // 税務申告 and its 提出資料 share one command, told apart by the argument: 0 for the report, 1 for
      // the document. The 配当調整 pair below works alike.
      nav::Call(nav::TamaZeimuSinkokuDisp, 0);
      break;
    case TamaReportKind::SinkokuDocument: nav::Call(nav::TamaZeimuSinkokuDisp, 1); break;
    case TamaReportKind::Haitou: nav::Call(nav::TamaHaitouTyoseiDisp, 0); break;
    case TamaReportKind::HaitouDocument: nav::Call(nav::TamaHaitouTyoseiDisp, 1); break;
    case TamaReportKind::HaitouCsv: nav::Call(nav::TamaHaitouCsvWrite); break;
  }
}

void TTamaAssistForm::ButtonZeimuPrintClick() {
  // At 140 the panel ends just below the report buttons (115 + 24 = 139), so its own print and
  // cancel buttons are cut off and the print panel's take their place. This must come before
  // LinePrintShow, which places the print panel by this height.
  PanelTaxSinkoku->resize(PanelTaxSinkoku->width(), 140);
  for (QWidget* w : {static_cast<QWidget*>(RadioGroupRebatara), static_cast<QWidget*>(LabelCode),
                     static_cast<QWidget*>(EditRebataraCode), static_cast<QWidget*>(EditRebataraConame),
                     static_cast<QWidget*>(ButtonRebataraDo)})
    w->hide();
  LinePrintShow();
}

// 中止 closes the panel, after a report as before one; a print panel shown
// below it is closed first, back to the report buttons.
void TTamaAssistForm::ButtonTamaTaxCnlClick() {
  if (!PanelLinePrint->isHidden()) {
    PanelLinePrint->hide();
    PanelLinePrint->move(0, 0);
    TaxLayoutReports();
    SizeAround(PanelTaxSinkoku, 0, 0);
    return;
  }
  Release();
}

void TTamaAssistForm::keyPressEvent(QKeyEvent* e) {
  // Only a plain Esc is handled here, the keypad flag being allowed; with Shift, Ctrl or Alt it
  // goes to the base class like any other key.
  if (e->key() != Qt::Key_Escape || (e->modifiers() != Qt::NoModifier && e->modifiers() != Qt::KeypadModifier)) {
    QWidget::keyPressEvent(e);
    return;
  }
  // The print panel is tested first because it can be shown together with the tax panel, and Esc
  // then closes just the print. Clicking the button rather than calling its handler keeps Esc and
  // the mouse on one path. The fixed balance panel has no cancel button and falls through to
  // Release.
  if (!PanelLinePrint->isHidden()) ButtonTamaPrintCnl->click();
  else if (!PanelTaxSinkoku->isHidden()) ButtonTamaTaxCnl->click();
  else if (!GroupBoxKukanDEL->isHidden()) ButtonStop->click();
  else if (!GroupBoxYakujyoMail->isHidden()) ButtonEnd->click();
  else Release();
}

void TTamaAssistForm::EditRebataraCodeMouseUp() {
  std::string answer = platform::Dialogs().InputBox("レバタラ採録銘柄記入", "レバタラ採録銘柄を記入",
                                                    EditRebataraCode->text().toStdString());
  answer = DelBlank(answer);
  // A text that isn't a number as typed is converted by ToHankaku before it is read. What follows
  // a dot is then cut off: 7203.1 is read as 7203, and without a dot the whole text is kept.
  if (!IsNumeric(answer)) answer = ToHankaku(answer);
  const std::string head = answer.substr(0, answer.find('.'));
  if (Trim(head).empty()) return;
  // not a code: told, naming the box and the text, and nothing changes
  const platform::Result<int64_t> typed = ReadNumber(head, "レバタラ採録銘柄", 0, 9999);
  if (!typed) {
    platform::ShowWarning(typed.status().Text(), "レバタラ採録銘柄記入");
    return;
  }
  const int32_t code = static_cast<int32_t>(typed.Value());
  // A number that can be read but lies outside 1001 to 9997 is dropped without a message: 1000
  // changes nothing, while 10000 has already been refused with a warning above.
  if (code < 1001 || code > 9997) return;
  // MeigaraIndexFind answers 9999 for a code it doesn't find, so this must be tested before the
  // answer is used as an index into MeigaraList.
  if (MeigaraIndexFind(code) == 9999) {
    EditRebataraConame->setText(Q(answer + "は有りません。"));
  } else {
    EditRebataraCode->setText(Q(PadLeft(std::to_string(code), 4)));
    EditRebataraConame->setText(Q(MeigaraList[MeigaraIndexFind(code)].Name.Get()));
  }
  // The book window has the same pair of boxes for a stock, and both are kept equal to the ones
  // here.
  if (TTamaWindow* w = TamaWindowGet()) {
    w->EditYobidasiCode->setText(EditRebataraCode->text());
    w->EditYobidasiConame->setText(EditRebataraConame->text());
  }
  // The recording command changes this caption once it has written something; a newly entered
  // stock starts again from the first one.
  ButtonRebataraDo->setText(Q("採録実行"));
}

void TTamaAssistForm::ButtonRebataraDoClick() {
  // always the one stock of the code field
  if (TTamaWindow* w = TamaWindowGet(); w && w->CheckBoxHoyuIkkatu) w->CheckBoxHoyuIkkatu->setChecked(false);
  // the command sets both buttons' captions when it has written something
  nav::Open(nav::TamaSimSeisekiWrite, Tell);
}

// ---- range delete -------------------------------------------------------------------------------------

void TTamaAssistForm::EditDELStrtLineMouseUp() {
  int64_t n = 0;
  std::string a;
  if (!AskNumber("記録消去開始行", "開始行を記入", Fields.DelStartLine, n, a)) return;
  // The typed text itself is handed over; `n` only served to have AskNumber refuse what is no
  // number.
  TamaDelStartSet(Fields, a);
  FieldsShow();
}

void TTamaAssistForm::EditDELEndLineMouseUp() {
  int64_t n = 0;
  std::string a;
  if (!AskNumber("印刷終了行", "終了行を記入", Fields.DelEndLine, n, a)) return;
  TamaDelEndSet(Fields, n, a);
  FieldsShow();
}

void TTamaAssistForm::ButtonExsecClick() {
  // the entry window edits a copy kept after the book's last line: lines
  // removed under it would leave it on another entry
  if (FormExists(KityoForm)) {
    Tell("記帳画面を閉じてから、売買行を削除して下さい。");
    return;
  }
  // Both flags are set again on every run, because the window may have stayed open since an
  // earlier run or refusal set them to 0.
  RunFlag = 1;
  TamaAssistState.TamaRangeRun = 1;
  TTamaWindow* book = TamaWindowGet();
  const bool kurikosi = book && book->CheckBoxKurikosiiHyoji->isChecked();
  // Only Ok and KurikosiOff lead on to the deletion. Standard puts the book back to its normal
  // view and Yakujo sorts it anew, and both return, so the user has to click again.
  switch (const TamaDelView v = TamaRangeDeleteViewCheck(kurikosi); v) {
    case TamaDelView::Standard:
      Tell(TamaDelViewText(v));
      if (book) book->TamaChoBack();
      return;
    case TamaDelView::KurikosiOff:
      Tell(TamaDelViewText(v));
      // Clears the lowest bit and keeps the others, so 5 becomes 4. The cast is there because ~1
      // makes the expression an int. The grid is rebuilt to match, and the deletion goes on in the
      // same click.
      TamaViewFlags = static_cast<uint8_t>(TamaViewFlags & ~1);
      if (book) book->Rebuild();
      break;
    case TamaDelView::Yakujo:
      Tell(TamaDelViewText(v));
      TamaUkewatashiMode = 0;
      TamaHizukeJunSort(1, TamaCount(), TamaHizukeSeiJun, TamaMeigaraSeiJun);
      if (book) book->Rebuild();
      // the lines were picked in another order: they name other entries now, so
      // the user picks them again in this one
      RunFlag = 0;
      TamaAssistState.TamaRangeRun = 0;
      return;
    case TamaDelView::Ok:
      break;
  }
  int32_t from = 0, to = 0;
  // Nothing has been deleted or backed up by this method up to here, so returning leaves the
  // book's lines as they are.
  if (!TamaRangeDeleteFields(Fields, from, to)) return;
  std::string backup;
  platform::Status st =
      TamaRangeDelete(Fields.DelShown.Subject(), from, to, backup, [] { return TamaAssistState.TamaRangeRun == 1; });
  // Taken before the status is looked at: if the deletion fails after a backup was named, the box
  // still shows the name of that file.
  if (!backup.empty()) Fields.HozonFile = backup;
  if (!st) {
    FieldsShow();
    TamaReport(st, kCaption);
    return;
  }
  // From here on the same button no longer cancels anything, it only closes the window.
  ButtonStop->setText(Q("終了"));
  if (book) {
    book->Rebuild();
    // Scrolls to the line before the gap so that the user sees where the lines went: from 20 gives
    // row 19, from 1 stays at 1. The grid has to be rebuilt first, as it still holds the deleted
    // rows until then.
    book->TamaGridView->SetTopRow(from > 1 ? from - 1 : from);
  }
  // The two numbers would name other lines now, so a second click must not find them still filled
  // in.
  Fields.DelStartLine.clear();
  Fields.DelEndLine.clear();
  TamaMarksRestore();
  FieldsShow();
}

void TTamaAssistForm::ButtonStopClick() {
  RunFlag = 0;
  // Set to 0 before the window closes, so that the check handed to TamaRangeDelete answers that
  // the run is over.
  TamaAssistState.TamaRangeRun = 0;
  Release();
}

void TTamaAssistForm::ButtonKaijyoClick() {
  // Drops the picked range and its marks but keeps the panel open for a new pick, unlike
  // ButtonStopClick.
  Fields.DelStartLine.clear();
  Fields.DelEndLine.clear();
  TamaMarksRestore();
  FieldsShow();
  if (TTamaWindow* w = TamaWindowGet()) w->TamaGridView->Refresh();
}

// ---- execution mails -----------------------------------------------------------------------------------

void TTamaAssistForm::ButtonMailDirSiteiClick() {
  // The box goes back to the stored folder first, and that is where the dialog is started.
  Fields.MailFolder = TeisuRec.YakujoMailDir.Get();
  FieldsShow();
  const std::optional<std::string> picked =
      platform::Dialogs().OpenFileName("ＭＡＩＬフォルダー指定", Fields.MailFolder, "*.*");
  // Leaving the dialog without a choice keeps the folder. Otherwise the path of the picked file
  // goes to TamaMailFolderSet, and the box shows what that leaves in Fields.
  if (!picked || picked->empty()) return;
  platform::ReportStatus(TamaMailFolderSet(Fields, *picked), kCaption);
  FieldsShow();
}

void TTamaAssistForm::ButtonEndClick() {
  // Without a settings path there is nowhere to save to and the step is skipped. A failed save is
  // reported, but the window closes all the same.
  if (!TeisuFilePath.empty()) platform::ReportStatus(TeisuSave(TeisuFilePath), kCaption);
  GroupBoxYakujyoMail->hide();
  Release();
}

// ---- registration ----------------------------------------------------------------------------------------

void RegisterTamaAssistWindows() {
  // Registers functions, not a window: each one looks the window up when it is called, so a window
  // closed and deleted in between is simply made again. ZandakaShow is not among them, as it needs
  // a row.
  nav::Register(nav::TamaRangeDeleteOpen, [] { TamaAssistFormGet()->RangeDeleteShow(); });
  nav::Register(nav::TamaPrintLines, [] { TamaAssistFormGet()->LinePrintShow(); });
  nav::Register(nav::TamaTaxPanelOpen, [] {
    // The book window's lookups are hidden before the tax panel comes up; without a book window
    // the panel opens all the same.
    if (TTamaWindow* w = TamaWindowGet()) w->LookupsHide();
    TamaAssistFormGet()->TaxShow();
  });
  nav::Register(nav::TamaYakujyoMailOpen, [] { TamaAssistFormGet()->MailShow(); });
}
