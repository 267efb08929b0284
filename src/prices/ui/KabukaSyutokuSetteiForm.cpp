/*
 * Edits the settings of the price read, starts a re-read of a period and keeps the upload account.
 * The constructor builds the controls, measures them in LayOut and loads them from TeisuRec; Open
 * then arranges the same form for re-reading (mode 1) or for the settings. Many controls write
 * their bit into TeisuRec as they are clicked, while the rest is collected by Controls() when the
 * form is closed or a re-read starts. Esc, the close button and a change of data folder all save
 * through SetteiEscSave. The form is released by hiding it and deleting it later.
 */
#include "prices/ui/KabukaSyutokuSetteiForm.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QGuiApplication>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "prices/KabukaGt.h"
#include "prices/ui/FormParts.h"
#include "prices/KabukaUpload.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "store/WriteSubject.h"
#include "util/DateCalc.h"
#include "platform/ui/WindowPlace.h"

// A plain pointer, which Qt does not clear by itself: ReleaseForm and the destructor must set it
// to null, or KabukaSyutokuSetteiDisp would open a deleted form.
TKabukaSyutokuSetteiForm* KabukaSyutokuSetteiForm = nullptr;

namespace {
// At a change of data folder. The read settings typed are saved as its Esc saves them.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowSaves(&TKabukaSyutokuSetteiForm::FolderSaveCheck,
                                                                         &TKabukaSyutokuSetteiForm::FolderSave)};
}  // namespace

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Changes only the bits of the mask and keeps the others. With field 20 and bit 4, off gives 16
// and on leaves 20. The cast is there because ~ works on int.
void Bit(uint8_t& field, uint8_t bit, bool on) {
  if (on) field |= bit;
  else field &= static_cast<uint8_t>(~bit);
}

// Called from handlers of the form itself, so the form is hidden and deleted later rather than at
// once. The pointer is cleared first, so an opening right afterwards builds a new form, and a
// second call finds nothing to do.
void ReleaseForm() {
  if (!KabukaSyutokuSetteiForm) return;
  TKabukaSyutokuSetteiForm* f = KabukaSyutokuSetteiForm;
  KabukaSyutokuSetteiForm = nullptr;
  f->hide();
  f->deleteLater();
}

}  // namespace

// -1 means that the group is not built yet or that no button is chosen. The tests for index 0
// elsewhere therefore read an empty group as "not the first choice".
int SetteiRadioGroup::ItemIndex() const { return Buttons ? Buttons->checkedId() : -1; }

// Acts like a click from code. setChecked does not send idClicked, so OnClick is called by hand,
// and without RunCommand around it. If the index is already right nothing runs, so the handler's
// write to the record is left out too.
void SetteiRadioGroup::SetItemIndex(int i) {
  if (!Buttons || ItemIndex() == i) return;
  if (QAbstractButton* b = Buttons->button(i)) b->setChecked(true);
  if (OnClick) OnClick();
}

namespace {

QPushButton* SetteiButton(QWidget* owner, const char* text, int x, int y, int w) {
  auto* b = new QPushButton(Q(text), owner);
  b->setGeometry(x, y, w, 24);
  return b;
}

}  // namespace

// The order matters: BuildMenu creates canvas_, the parent of what the other builders add, LayOut
// measures all the finished controls, and FormCreate fills them last.
TKabukaSyutokuSetteiForm::TKabukaSyutokuSetteiForm(QWidget* parent) : QMainWindow(parent) {
  BuildMenu();
  BuildRadioGroups();
  BuildCheckBoxes();
  BuildScheduleBox();
  BuildDateBox();
  BuildButtons();
  BuildAccountBox();
  canvas_->onKeyDown = [this](int& vk, uint8_t) {
    if (vk == platform::VK_ESCAPE) {
      // The key is cleared before EscClick, which releases the form.
      vk = 0;
      RunFlag = 0;
      EscClick();
    }
  };
  LayOut();
  FormCreate();
}

// Builds the buttons in a column, with the position in items as the button id that ItemIndex
// returns. Rows start at 18 and are 20 apart, so two items end at 58 and the box is 64 high.
// LayOut later changes position and width but keeps this height.
void TKabukaSyutokuSetteiForm::AddRadioGroup(SetteiRadioGroup& g, QWidget* owner, const char* title,
                                             std::vector<const char*> items, int x, int y, int w,
                                             std::function<void()> click) {
  g.Box = new QGroupBox(Q(title), owner);
  g.Buttons = new QButtonGroup(g.Box);
  int yy = 18;
  for (size_t k = 0; k < items.size(); ++k) {
    auto* r = new QRadioButton(Q(items[k]), g.Box);
    r->move(8, yy);
    r->adjustSize();
    yy += 20;
    g.Buttons->addButton(r, static_cast<int>(k));
  }
  g.Box->setGeometry(x, y, w, yy + 6);
  g.OnClick = std::move(click);
  // The click handler keeps the address of the group, so the group must stay in place as long as
  // the form can send clicks. OnClick is looked up at each click, and an empty one is skipped.
  SetteiRadioGroup* gp = &g;
  connect(g.Buttons, &QButtonGroup::idClicked, this, [gp](int) {
    if (gp->OnClick) platform::RunCommand(gp->OnClick);
  });
}

// The canvas and the menu: Esc saves and closes, the first settings, help.
void TKabukaSyutokuSetteiForm::BuildMenu() {
  setWindowTitle(Q("株価読込設定"));
  canvas_ = new platform::CanvasWidget(this);
  setCentralWidget(canvas_);
  QMenuBar* bar = menuBar();
  Esc = bar->addAction(Q("Esc保存 終了"));
  connect(Esc, &QAction::triggered, this, [this] { EscClick(); });
  ShokiSettei = bar->addAction(Q("初期設定"));
  connect(ShokiSettei, &QAction::triggered, this, [this] { ShokiSetteiClick(); });
  F12Help1 = bar->addAction(Q("F12 Help"));
  F12Help1->setShortcut(QKeySequence(Qt::Key_F12));
  connect(F12Help1, &QAction::triggered, this, [] {
    const std::string url = WebUrl(webhost::Help, "index.php?%E6%A0%AA%E4%BE%A1%E8%AA%AD%E8%BE%BC%E8%A8%AD%E5%AE%9A");
    if (!url.empty()) platform::OpenWebPage(url);
  });
}

// The radio groups: the source, how the read runs, the screens after it and, in
// the panel, each analysis run after the read or by itself.
void TKabukaSyutokuSetteiForm::BuildRadioGroups() {
  AddRadioGroup(RadioGroupKabukSource, canvas_, "読込株価",
        {"① Y株価　　　　      （Y-File：日足）", "② 日経マネー株価  （Ｎ-File：日足）"}, 5, 5, 205, [this] {
          platform::ReportStatus(SetteiSourceSet(RadioGroupKabukSource.ItemIndex()));
        });
  // No handler: this choice is read by Controls() when the settings are saved.
  AddRadioGroup(RadioGroupAutoActn, canvas_, "株価読込", {"自動実行", "手動実行"}, 214, 5, 85, nullptr);
  AddRadioGroup(RadioGroupSimultn, canvas_, "シュミレーション", {"連続実行", "非実行"}, 303, 5, 100, [this] {
    // The first button, "連続実行", sets bit 1 and the other clears it. The panel groups below follow
    // the same rule, index 0 for on.
    Bit(TeisuRec.AfterLoadRunFlags, 1, RadioGroupSimultn.ItemIndex() == 0);
  });
  AddRadioGroup(RadioGroupAsiSakusei, canvas_, "週足・月足作成", {"毎回実行", "週末・月末", "実行せず"}, 5, 65, 120, nullptr);

  Panel1 = new QWidget(canvas_);
  Panel1->setGeometry(130, 65, 470, 115);
  Panel1->setToolTip(Q("株価読み込み後連続実施の選択"));
  // Each row ties a group to one bit of one record field. Bit 4 appears twice, for the month in
  // AfterLoadRunFlags and for PBR in KabukaGetFlags, so the field must go along with the bit.
  struct PanelGroup {
    SetteiRadioGroup* g;
    const char* title;
    uint8_t* field;
    uint8_t bit;
  } panel[] = {{&RadioGroupDay, "日足分析", &TeisuRec.AfterLoadRunFlags, 16},
               {&RadioGroupWeek, "週足分析", &TeisuRec.AfterLoadRunFlags, 8},
               {&RadioGroupMonth, "月足分析", &TeisuRec.AfterLoadRunFlags, 4},
               {&RadioGroup3TenChrg, "３点チャージ", &TeisuRec.AfterLoadRunFlags, 2},
               {&RadioGroupQVZHIstDay, "日足QVZヒスト", &TeisuRec.AfterLoadRunFlags, 32},
               {&RadioGroupQVZHIstWeek, "週足QVZヒスト", &TeisuRec.AfterLoadRunFlags, 64},
               {&RadioGroupPBR, "PBR法", &TeisuRec.KabukaGetFlags, 4}};
  int px = 0;
  for (const PanelGroup& p : panel) {
    // The table is local and gone when this method returns, so the handler captures copies of the
    // row's pointers and bit, not the row.
    SetteiRadioGroup* g = p.g;
    uint8_t* field = p.field;
    const uint8_t bit = p.bit;
    AddRadioGroup(*g, Panel1, p.title, {"連続実施", "個別実施"}, px, 0, 66, [g, field, bit] { Bit(*field, bit, g->ItemIndex() == 0); });
    g->Box->setToolTip(Q("株価読み込み後連続実施の選択"));
    // 66 for the box and 1 between boxes; LayOut sets the final widths from the font.
    px += 67;
  }
}

// The read's options: new listings, stock details, no download from the service.
void TKabukaSyutokuSetteiForm::BuildCheckBoxes() {
  // The handler hangs on clicked, which a user's click or click() sends but setChecked does not.
  // Loading the boxes from the record therefore writes nothing back. With save the record also
  // goes to its file at once; the other boxes wait for a later save.
  auto check = [&](const char* text, int x, int y, uint8_t bit, bool save) {
    auto* c = new QCheckBox(Q(text), canvas_);
    c->move(x, y);
    c->adjustSize();
    connect(c, &QCheckBox::clicked, this, [c, bit, save] {
      Bit(TeisuRec.KabukaGetFlags, bit, c->isChecked());
      if (save) platform::ReportStatus(TeisuSave(TeisuFilePath));
    });
    return c;
  };
  CheckBoxNewMeigara = check("新規上場銘柄検出", 10, 190, 1, false);
  CheckBoxMeigaraData = check("銘柄詳細情報取得", 150, 190, 2, false);
  CheckBoxNoDL = check("CorvalleＤ/Ｌ無し", 290, 190, 8, true);
}

// The scheduled read: its start time and on / off.
void TKabukaSyutokuSetteiForm::BuildScheduleBox() {
  GroupBoxKabukaAutoDL = new QGroupBox(Q("株価自動Ｄ／Ｌ"), canvas_);
  GroupBoxKabukaAutoDL->setGeometry(410, 5, 190, 55);
  auto* label3 = new QLabel(Q("開始時刻"), GroupBoxKabukaAutoDL);
  label3->setObjectName("Label3");
  label3->move(6, 24);
  EditKabukaGetStrtHr = new QLineEdit(Q("15"), GroupBoxKabukaAutoDL);
  EditKabukaGetStrtMin = new QLineEdit(Q("30"), GroupBoxKabukaAutoDL);
  for (QLineEdit* e : {EditKabukaGetStrtHr, EditKabukaGetStrtMin}) {
    // The fields cannot be typed into. The event filter catches the mouse press and asks for the
    // value in a prompt, so each new value passes the parser there.
    e->setReadOnly(true);
    e->setToolTip(Q("時間：分を「HH:MM」で指定してください。"));
    e->installEventFilter(this);
  }
  EditKabukaGetStrtHr->setGeometry(58, 20, 26, 22);
  EditKabukaGetStrtMin->setGeometry(88, 20, 26, 22);
  RadioButtonKabukaGetStrt = new QRadioButton(Q("実行"), GroupBoxKabukaAutoDL);
  RadioButtonKabukaGetStrt->move(118, 12);
  RadioButtonKabukaGetStrtX = new QRadioButton(Q("解除"), GroupBoxKabukaAutoDL);
  RadioButtonKabukaGetStrtX->move(118, 32);
  RadioButtonKabukaGetStrtX->setChecked(true);
  connect(RadioButtonKabukaGetStrt, &QRadioButton::clicked, this, [this] { RadioButtonKabukaGetStrtClick(); });
  connect(RadioButtonKabukaGetStrtX, &QRadioButton::clicked, this, [this] { RadioButtonKabukaGetStrtXClick(); });
}

// The re-read's period: the start and end dates with their year steps.
void TKabukaSyutokuSetteiForm::BuildDateBox() {
  GroupBoxKijituSitei = new QGroupBox(Q("株価読込期日指定"), canvas_);
  GroupBoxKijituSitei->setGeometry(130, 120, 310, 115);
  Label1 = new QLabel(Q("読済期日"), GroupBoxKijituSitei);
  Label1->move(8, 22);
  auto* label2 = new QLabel(Q("終了期日"), GroupBoxKijituSitei);
  label2->setObjectName("Label2");
  label2->move(8, 62);
  DateTimePickeStart = new QDateEdit(GroupBoxKijituSitei);
  DateTimePickerEnd = new QDateEdit(GroupBoxKijituSitei);
  for (QDateEdit* d : {DateTimePickeStart, DateTimePickerEnd}) {
    d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    d->setCalendarPopup(true);
  }
  DateTimePickeStart->setGeometry(70, 18, 110, 22);
  DateTimePickerEnd->setGeometry(70, 58, 110, 22);
  // Fires for changes from code as well, so the year buttons and SetEndDate also pull the start
  // date back when the end falls before it.
  connect(DateTimePickerEnd, &QDateEdit::dateChanged, this, [this] { DateTimePickerEndClick(); });
  ButtonToday = SetteiButton(GroupBoxKijituSitei, "本日", 185, 16, 38);
  ButtonStartYearMinus = SetteiButton(GroupBoxKijituSitei, "前年", 225, 16, 38);
  ButtonStartYearPlus = SetteiButton(GroupBoxKijituSitei, "次年", 265, 16, 38);
  ButtonDouNenGetu = SetteiButton(GroupBoxKijituSitei, "同年月", 185, 56, 48);
  ButtonEndYearMinus = SetteiButton(GroupBoxKijituSitei, "前年", 235, 56, 34);
  ButtonEndYearPlus = SetteiButton(GroupBoxKijituSitei, "次年", 271, 56, 34);
  // The start buttons do not step alike. From 2023/05/17, "前年" goes to the first of the same month
  // a year before, 2022/05/01, but "次年" goes to 1 January of the next year, 2024/01/01. "本日" gives
  // the first day of the current month.
  connect(ButtonToday, &QPushButton::clicked, this, [this] { SetStartDate(MonthFirstDay(platform::Today())); });
  connect(ButtonStartYearPlus, &QPushButton::clicked, this,
          [this] { SetStartDate(EncodeDay(YearOf(StartDate()) + 1, 1, 1)); });
  connect(ButtonStartYearMinus, &QPushButton::clicked, this,
          [this] { SetStartDate(AddMonths(-12, MonthFirstDay(StartDate()))); });
  connect(ButtonDouNenGetu, &QPushButton::clicked, this, [this] { SetEndDate(StartDate()); });
  // The end date moves by twelve months from the date itself, without going to the first of the
  // month as the start buttons do.
  connect(ButtonEndYearPlus, &QPushButton::clicked, this, [this] { SetEndDate(AddMonths(12, EndDate())); });
  connect(ButtonEndYearMinus, &QPushButton::clicked, this, [this] { SetEndDate(AddMonths(-12, EndDate())); });
}

// The re-read, the standard settings and the first file structure.
void TKabukaSyutokuSetteiForm::BuildButtons() {
  ButtonKabukaSaiYomikomi = SetteiButton(canvas_, "株価再読込", 450, 140, 110);
  connect(ButtonKabukaSaiYomikomi, &QPushButton::clicked, this, [this] { ButtonKabukaSaiYomikomiClick(); });
  GamenSetteiHyujunnSettei = SetteiButton(canvas_, "標準設定", 70, 140, 80);
  GamenSetteiHyujunnSettei->setToolTip(Q("Velmoraの株価読込を標準設定し指定します。"));
  connect(GamenSetteiHyujunnSettei, &QPushButton::clicked, this, [this] { GamenSetteiHyujunnSetteiClick(); });
  ButtonOriginFileStrctureMake = SetteiButton(canvas_, "初期ファイル構造設定", 200, 120, 180);
  // Hidden and disabled until ShokiSetteiClick shows it together with its warning.
  ButtonOriginFileStrctureMake->hide();
  ButtonOriginFileStrctureMake->setEnabled(false);
  connect(ButtonOriginFileStrctureMake, &QPushButton::clicked, this, [this] {
    platform::RunCommand([this] {
      // KabukaStoreCreate gets its screen work as functions: hiding this form, bringing back the
      // price window, asking and telling. It needs to know none of the windows itself.
      KabukaCreateView view;
      view.canvas = KabukaCanvas();
      view.HideWindows = [this] { hide(); };
      view.ReopenPriceRead = [] {
        // The price window may be absent, or its Show function not set; then nothing is reopened.
        if (KabuGetFormExists() && KabuGetWindow.Show) KabuGetWindow.Show();
      };
      view.Ask = [](const std::string& q) { return platform::AskYesNo(q); };
      view.Tell = [](const std::string& m) { platform::ShowMessage(m); };
      return KabukaStoreCreate(view);
    });
  });
}

// The account with the price-sharing service; the password goes to the keyring.
void TKabukaSyutokuSetteiForm::BuildAccountBox() {
  GroupBoxCorvalle = new QGroupBox(Q("株価Corvalle アップロード"), canvas_);
  GroupBoxCorvalle->setGeometry(615, 5, 280, 235);
  // edit is a reference to the member pointer, so the call both creates the field and stores it.
  // The five labels share one object name, by which LayOut finds them together to measure the
  // widest.
  auto field = [&](const char* label, int y, QLineEdit*& edit) {
    auto* l = new QLabel(Q(label), GroupBoxCorvalle);
    l->setObjectName("LabelCorvalle");
    l->move(8, y + 3);
    edit = new QLineEdit(GroupBoxCorvalle);
    edit->setGeometry(100, y, 170, 22);
  };
  field("FTPサーバー", 20, EditFtpServer);
  field("アカウント", 46, EditFtpUser);
  field("パスワード", 72, EditFtpPassword);
  field("名前（公開）", 98, EditUserName);
  field("メール（公開）", 124, EditMail);
  EditFtpServer->setPlaceholderText(QStringLiteral("ftp://host"));
  EditFtpPassword->setEchoMode(QLineEdit::Password);
  EditFtpPassword->setPlaceholderText(Q("キーリングに保存"));
  CheckBoxPublish = new QCheckBox(Q("名前とメールをアップロード記録で公開する"), GroupBoxCorvalle);
  CheckBoxPublish->move(8, 152);
  CheckBoxPublish->adjustSize();
  ButtonAccountSave = SetteiButton(GroupBoxCorvalle, "アカウント保存", 8, 176, 120);
  connect(ButtonAccountSave, &QPushButton::clicked, this, [this] { ButtonAccountSaveClick(); });
  LabelAccountState = new QLabel(GroupBoxCorvalle);
  LabelAccountState->setGeometry(8, 204, 265, 22);
}

namespace {

// The width a group box of radio buttons needs for its title and its items.
int GroupNeed(const QGroupBox* box) {
  // Starts from the title's width plus 20, and the loop then widens it for the button that reaches
  // furthest right. Only direct children count, as their x is relative to this box.
  int w = box->fontMetrics().horizontalAdvance(box->title()) + 20;
  for (const QAbstractButton* b : box->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    w = std::max(w, b->x() + b->sizeHint().width() + 6);
  return w;
}

// A button at least as wide as its text.
void FitButton(QPushButton* b) {
  // Only widens. A caller that wants a button to shrink to its text must set a small width first.
  b->resize(std::max(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 16), b->height());
}

// Both give the first pixel beyond the widget, unlike QRect::right() and bottom(), which name the
// last one inside. A gap can be added directly: x 5 and width 200 give 205, and the next box
// starts at 210.
int Right(const QWidget* w) { return w->x() + w->width(); }
int Bottom(const QWidget* w) { return w->y() + w->height(); }

}  // namespace

// Replaces the fixed positions of the builders with ones measured from the current font, so that
// longer text is not cut. It works from left to right and top to bottom, each step using the edges
// already set. The positions and window sizes that Open and DrawExplanation need later are kept in
// places_.
void TKabukaSyutokuSetteiForm::LayOut() {
  constexpr int kGap = 5;
  // First row: source, read, simulation and the timed download.
  int x = kGap;
  int row1Bottom = 0;
  for (QGroupBox* g : {RadioGroupKabukSource.Box, RadioGroupAutoActn.Box, RadioGroupSimultn.Box}) {
    g->setGeometry(x, kGap, GroupNeed(g), g->height());
    x = Right(g) + kGap;
    row1Bottom = std::max(row1Bottom, Bottom(g));
  }
  places_.autoActn = RadioGroupAutoActn.Box->pos();
  places_.simultn = RadioGroupSimultn.Box->pos();
  if (auto* label3 = GroupBoxKabukaAutoDL->findChild<QLabel*>("Label3")) {
    label3->adjustSize();
    label3->move(6, 24);
    const int ex = Right(label3) + 6;
    EditKabukaGetStrtHr->setGeometry(ex, 20, 30, 22);
    EditKabukaGetStrtMin->setGeometry(ex + 34, 20, 30, 22);
  }
  // The two radio buttons stand right of the minute field. With a label 50 wide, the hour starts
  // at 62, the minute at 96 and ends at 126, so rx is 132. The box is then made wide enough for
  // the title or the longer button.
  const int rx = Right(EditKabukaGetStrtMin) + 6;
  int autoWidth = GroupBoxKabukaAutoDL->fontMetrics().horizontalAdvance(GroupBoxKabukaAutoDL->title()) + 20;
  for (QRadioButton* r : {RadioButtonKabukaGetStrt, RadioButtonKabukaGetStrtX}) {
    r->adjustSize();
    autoWidth = std::max(autoWidth, rx + r->width() + 8);
  }
  RadioButtonKabukaGetStrt->move(rx, 14);
  RadioButtonKabukaGetStrtX->move(rx, 34);
  GroupBoxKabukaAutoDL->setGeometry(x, kGap, autoWidth, 58);
  row1Bottom = std::max(row1Bottom, Bottom(GroupBoxKabukaAutoDL));
  int leftPart = Right(GroupBoxKabukaAutoDL);

  // Second row: bar building and the screens run after a read.
  const int y2 = row1Bottom + kGap;
  QGroupBox* asi = RadioGroupAsiSakusei.Box;
  asi->setGeometry(kGap, y2, GroupNeed(asi), asi->height());
  places_.asiSakusei = asi->pos();
  int px = 0, panelHeight = 0;
  for (SetteiRadioGroup* g : {&RadioGroupDay, &RadioGroupWeek, &RadioGroupMonth, &RadioGroup3TenChrg,
                              &RadioGroupQVZHIstDay, &RadioGroupQVZHIstWeek, &RadioGroupPBR}) {
    g->Box->setGeometry(px, 0, GroupNeed(g->Box), g->Box->height());
    px = Right(g->Box) + 1;
    panelHeight = std::max(panelHeight, g->Box->height());
  }
  // px has ended one past the last box, which is the width the panel needs to show all seven
  // groups.
  Panel1->setGeometry(Right(asi) + kGap, y2, px, panelHeight);
  leftPart = std::max(leftPart, Right(Panel1));

  // The standard-settings button under the bar building; the dates beside it.
  FitButton(GamenSetteiHyujunnSettei);
  GamenSetteiHyujunnSettei->move(kGap, Bottom(asi) + kGap);
  places_.hyojun = GamenSetteiHyujunnSettei->pos();
  QLabel* label2 = GroupBoxKijituSitei->findChild<QLabel*>("Label2");
  int lw = 0;
  // Open changes Label1 between "読済期日" and "開始期日", so the column is measured for both texts and
  // for the end label. The pickers then need not move with the mode.
  for (const char* t : {"読済期日", "開始期日", "終了期日"}) lw = std::max(lw, Label1->fontMetrics().horizontalAdvance(Q(t)) + 4);
  Label1->setGeometry(8, 20, lw, 18);
  if (label2) label2->setGeometry(8, 60, lw, 18);
  const int dx = 8 + lw + 6;
  DateTimePickeStart->setGeometry(dx, 18, 110, 22);
  DateTimePickerEnd->setGeometry(dx, 58, 110, 22);
  int boxWidth = GroupBoxKijituSitei->fontMetrics().horizontalAdvance(GroupBoxKijituSitei->title()) + 20;
  for (const auto& row : {std::pair<int, std::vector<QPushButton*>>{16, {ButtonToday, ButtonStartYearMinus, ButtonStartYearPlus}},
                          std::pair<int, std::vector<QPushButton*>>{56, {ButtonDouNenGetu, ButtonEndYearMinus, ButtonEndYearPlus}}}) {
    int bx = dx + 110 + 6;
    for (QPushButton* b : row.second) {
      // The width from building would act as a minimum in FitButton, so it is set to 0 first and
      // the button takes just its text's width plus 16.
      b->resize(0, 24);
      FitButton(b);
      b->move(bx, row.first);
      bx = Right(b) + 3;
    }
    boxWidth = std::max(boxWidth, bx + 5);
  }
  const int periodTop = std::max(Bottom(Panel1), Bottom(asi)) + kGap;
  // The dates stand below the taller of the panel and the bar-building box, and right of whichever
  // reaches further, that box or the standard button under it.
  GroupBoxKijituSitei->setGeometry(std::max(Right(asi), Right(GamenSetteiHyujunnSettei)) + kGap, periodTop, boxWidth, 92);
  FitButton(ButtonKabukaSaiYomikomi);
  ButtonKabukaSaiYomikomi->move(Right(GroupBoxKijituSitei) + 10, periodTop + 18);
  places_.saiYomikomi = ButtonKabukaSaiYomikomi->pos();
  FitButton(ButtonOriginFileStrctureMake);

  // The tick boxes in a row under everything.
  int cx = 10;
  const int cy = std::max(Bottom(GroupBoxKijituSitei), Bottom(GamenSetteiHyujunnSettei)) + kGap;
  for (QCheckBox* c : {CheckBoxNewMeigara, CheckBoxMeigaraData, CheckBoxNoDL}) {
    c->adjustSize();
    c->move(cx, cy);
    cx = Right(c) + 14;
  }
  const int ticksBottom = Bottom(CheckBoxNoDL);
  // The right edge without the panel and the account box, which are hidden for a re-read. leftPart
  // includes the panel, because the account box must clear it.
  const int reReadRight =
      std::max({Right(GroupBoxKabukaAutoDL), Right(ButtonKabukaSaiYomikomi), Right(GroupBoxKijituSitei), cx});
  leftPart = std::max({leftPart, Right(ButtonKabukaSaiYomikomi), cx});

  // The account with the price-sharing service, right of all that.
  int labelWidth = 0;
  for (QLabel* l : GroupBoxCorvalle->findChildren<QLabel*>("LabelCorvalle")) {
    l->adjustSize();
    labelWidth = std::max(labelWidth, l->width());
  }
  int accountWidth = GroupBoxCorvalle->fontMetrics().horizontalAdvance(GroupBoxCorvalle->title()) + 20;
  for (QLineEdit* e : {EditFtpServer, EditFtpUser, EditFtpPassword, EditUserName, EditMail}) {
    e->setGeometry(8 + labelWidth + 8, e->y(), 170, 22);
    accountWidth = std::max(accountWidth, Right(e) + 8);
  }
  CheckBoxPublish->adjustSize();
  FitButton(ButtonAccountSave);
  accountWidth = std::max({accountWidth, Right(CheckBoxPublish) + 8, Right(ButtonAccountSave) + 8});
  LabelAccountState->setGeometry(8, LabelAccountState->y(), accountWidth - 16, 22);
  GroupBoxCorvalle->setGeometry(leftPart + 10, kGap, accountWidth, GroupBoxCorvalle->height());

  // The window height has to include the menu bar, since the controls sit on the canvas below it.
  const int bar = menuBar()->sizeHint().height();
  places_.settingsWidth = Right(GroupBoxCorvalle) + 10;
  places_.reReadWidth = reReadRight + 10;
  places_.explainTop = std::max(ticksBottom, Bottom(GroupBoxCorvalle)) + 14;
  // The explanation is laid out from y 250 to a last line at 597. Moved to explainTop, that last
  // line lies 347 below it, and 30 more leave room for the line itself. An explainTop of 260 gives
  // 637 plus the menu bar.
  places_.settingsHeight = places_.explainTop + (597 - 250) + 30 + bar;
  places_.reReadHeight = ticksBottom + 10 + bar;
}

TKabukaSyutokuSetteiForm::~TKabukaSyutokuSetteiForm() {
  // Deletion comes later than ReleaseForm, and a new form may be open by then; its pointer must
  // stay.
  if (KabukaSyutokuSetteiForm == this) KabukaSyutokuSetteiForm = nullptr;
}

SetteiControls TKabukaSyutokuSetteiForm::Controls() const {
  SetteiControls c;
  // Any index but 1, also -1 for no choice, counts as the first source. The tick box for no
  // download is not carried here, because its click writes and saves the record itself.
  c.Source = RadioGroupKabukSource.ItemIndex() == 1 ? 1 : 0;
  c.AutoRun = RadioGroupAutoActn.ItemIndex() == 0;
  c.Simultn = RadioGroupSimultn.ItemIndex() == 0;
  c.Santen = RadioGroup3TenChrg.ItemIndex() == 0;
  c.Month = RadioGroupMonth.ItemIndex() == 0;
  c.Week = RadioGroupWeek.ItemIndex() == 0;
  c.Day = RadioGroupDay.ItemIndex() == 0;
  c.QvzDay = RadioGroupQVZHIstDay.ItemIndex() == 0;
  c.QvzWeek = RadioGroupQVZHIstWeek.ItemIndex() == 0;
  c.Pbr = RadioGroupPBR.ItemIndex() == 0;
  c.NewMeigara = CheckBoxNewMeigara->isChecked();
  c.MeigaraData = CheckBoxMeigaraData->isChecked();
  return c;
}

int32_t TKabukaSyutokuSetteiForm::StartDate() const { return PickerDay(DateTimePickeStart); }
int32_t TKabukaSyutokuSetteiForm::EndDate() const { return PickerDay(DateTimePickerEnd); }
void TKabukaSyutokuSetteiForm::SetStartDate(int32_t d) {
  // A day of 0 or below is taken as no date, and the picker keeps what it shows.
  if (d > 0) PickerSet(DateTimePickeStart, d);
}
void TKabukaSyutokuSetteiForm::SetEndDate(int32_t d) {
  if (d > 0) PickerSet(DateTimePickerEnd, d);
}

void TKabukaSyutokuSetteiForm::FormCreate() {
  auto& t = TeisuRec;
  // These first ticks do not last: further down the boxes are set again from the flags, after the
  // one-shot bits may have been cleared.
  if (t.KabukaGetFlags & 1) {
    CheckBoxNewMeigara->setChecked(true);
  } else {
    CheckBoxNewMeigara->setChecked(false);
    CheckBoxNoDL->setChecked(false);
  }
  // The one-shot options start unticked unless a scheduled read waits for them.
  if ((t.KabukaAutoGet & 1) == 0) Bit(t.KabukaGetFlags, 1, false), Bit(t.KabukaGetFlags, 2, false);
  int32_t h = 0, m = 0;
  SetteiTimeSplit(t.KabukaAutoGetTime, h, m);
  EditKabukaGetStrtHr->setText(QString::number(h));
  EditKabukaGetStrtMin->setText(QString::number(m));
  SetSchedule(t.KabukaAutoGet & 1);
  // SetItemIndex runs the group's handler, which writes back the same bit that was just read: a
  // set bit gives index 0, and index 0 sets the bit.
  RadioGroupPBR.SetItemIndex((t.KabukaGetFlags & 4) ? 0 : 1);
  SetEndDate(platform::Today());
  if (EndDate() < StartDate()) SetEndDate(StartDate());
  CheckBoxNewMeigara->show();
  CheckBoxMeigaraData->show();
  // Must come after the clearing of the one-shot bits above, or the boxes would show ticks the
  // record no longer has.
  CheckBoxMeigaraData->setChecked(t.KabukaGetFlags & 2);
  CheckBoxNewMeigara->setChecked(t.KabukaGetFlags & 1);
  CheckBoxNoDL->setChecked(t.KabukaGetFlags & 8);
  // Writes the cleared one-shot bits to the file, so they do not come back with the next load.
  platform::ReportStatus(TeisuSave(TeisuFilePath));
  AccountFill();
}

// A file that cannot be read leaves the fields empty, and says so: the
// window then saves nothing over it.
void TKabukaSyutokuSetteiForm::AccountFill() {
  // account_ is filled here and given to ShareAccountSave later, which uses it to tell whether the
  // file is still the one the fields came from.
  platform::ReportStatus(ShareAccountFill(account_));
  EditFtpServer->setText(Q(ShareAccount.FtpServer));
  EditFtpUser->setText(Q(ShareAccount.FtpUser));
  // A stored password is not shown. An empty field on saving means that the password is left as it
  // is.
  EditFtpPassword->clear();
  EditUserName->setText(Q(ShareAccount.UserName));
  EditMail->setText(Q(ShareAccount.Mail));
  CheckBoxPublish->setChecked(ShareAccount.Publish);
  LabelAccountState->clear();
}

// The schedule buttons as the record says, without running their handlers
// (opening the window changes nothing but the one-shot options).
void TKabukaSyutokuSetteiForm::SetSchedule(bool on) {
  (on ? RadioButtonKabukaGetStrt : RadioButtonKabukaGetStrtX)->setChecked(true);
}

// Mode 1 is the re-read and any other value the settings. The form may already be open in the
// other mode or with its controls hidden by ShokiSetteiClick, so the shared controls are shown
// again first and each branch then sets what differs.
void TKabukaSyutokuSetteiForm::Open(int mode) {
  ShokiSettei->setVisible(true);
  KabukaRunningShow(false);  // the price window's idle menu
  resize(mode == 1 ? places_.reReadWidth : places_.settingsWidth, height());
  for (QWidget* w : {Panel1, static_cast<QWidget*>(RadioGroupSimultn.Box), static_cast<QWidget*>(RadioGroupKabukSource.Box),
                     static_cast<QWidget*>(RadioGroupAsiSakusei.Box), static_cast<QWidget*>(GroupBoxKijituSitei),
                     static_cast<QWidget*>(GroupBoxKabukaAutoDL)}) {
    w->setEnabled(true);
    w->show();
  }
  RadioGroupAutoActn.Box->setEnabled(true);
  // Proposes the days not loaded yet: a last date of 2024/05/17 gives a start of 2024/05/18 and an
  // end of today. With 0 both pickers keep their dates.
  if (HiashiLastDate != 0) {
    SetStartDate(HiashiLastDate + 1);
    SetEndDate(platform::Today());
  }
  RadioGroupAsiSakusei.SetItemIndex(0);
  // Source 1 is the first button and 8 the second; with any other value the group stays as it is.
  // If the index changes, the group's handler also passes it to SetteiSourceSet.
  if (TeisuRec.KabukaSource == 1) RadioGroupKabukSource.SetItemIndex(0);
  if (TeisuRec.KabukaSource == 8) RadioGroupKabukSource.SetItemIndex(1);
  RadioGroupAutoActn.SetItemIndex((TeisuRec.KabukaGetFlags & 32) ? 0 : 1);
  CheckBoxNoDL->show();
  ButtonKabukaSaiYomikomi->move(places_.saiYomikomi);
  ButtonKabukaSaiYomikomi->setEnabled(true);
  ButtonKabukaSaiYomikomi->show();
  if (mode == 1) {
    setWindowTitle(Q("株価データ再読込"));
    Panel1->hide();
    Panel1->setEnabled(false);
    GroupBoxCorvalle->hide();
    Label1->setText(Q("開始期日"));
    GamenSetteiHyujunnSettei->move(places_.hyojun);
    GamenSetteiHyujunnSettei->show();
    CheckBoxNoDL->setChecked(TeisuRec.KabukaGetFlags & 8);
    RadioGroupSimultn.SetItemIndex((TeisuRec.AfterLoadRunFlags & 1) ? 0 : 1);
    // Placed 180 right of and 300 below the corner of the price window; without that window the
    // form stays where it is.
    if (const std::optional<platform::Rect> g = KabuGetFormFrame()) move(g->left + 180, g->top + 300);
    resize(width(), places_.reReadHeight);
    platform::RefitWindow(this);
    show();
  } else {
    setWindowTitle(Q("株価読込設定"));
    Panel1->show();
    Panel1->setEnabled(true);
    GroupBoxCorvalle->show();
    Label1->setText(Q("読済期日"));
    GamenSetteiHyujunnSettei->move(places_.hyojun);
    GamenSetteiHyujunnSettei->show();
    RadioGroupAutoActn.Box->move(places_.autoActn);
    RadioGroupAutoActn.Box->show();
    RadioGroupSimultn.Box->move(places_.simultn);
    RadioGroupAsiSakusei.Box->move(places_.asiSakusei);
    SetEndDate(platform::Today());
    // Turns a bit into a button index: set gives 0, "連続実施", and clear gives 1. The handlers run by
    // SetItemIndex write the same bit back, so loading the groups leaves the flags unchanged.
    const auto flag = [](uint8_t bit) { return (TeisuRec.AfterLoadRunFlags & bit) ? 0 : 1; };
    RadioGroupDay.SetItemIndex(flag(16));
    RadioGroupWeek.SetItemIndex(flag(8));
    RadioGroupMonth.SetItemIndex(flag(4));
    RadioGroup3TenChrg.SetItemIndex(flag(2));
    RadioGroupQVZHIstDay.SetItemIndex(flag(32));
    RadioGroupQVZHIstWeek.SetItemIndex(flag(64));
    RadioGroupSimultn.SetItemIndex(flag(1));
    resize(width(), places_.settingsHeight);
    const QRect g = platform::WorkArea();
    platform::PlaceWindowFrameAt(this,
                                 QPoint(static_cast<int>((g.width() - width()) * 0.5),
                                        static_cast<int>((g.height() - height()) * 0.5 * 0.8)),
                                 size());
    show();
    // Only the settings mode draws the text, as only its window height leaves room for it.
    DrawExplanation();
  }
  RadioGroupPBR.SetItemIndex((TeisuRec.KabukaGetFlags & 4) ? 0 : 1);
}

void TKabukaSyutokuSetteiForm::DrawExplanation() {
  platform::Canvas& c = canvas_->Canvas();
  c.SetBrushColor(platform::clBtnFace);
  struct Line {
    int x, y;
    const char* text;
  } lines[] = {{20, 250, "株価読込ファイルの指定"},
               {30, 270, "通常は、「Ｙ日足株価」を指定します。"},
               {30, 290, "　Ｙ日足株価を読込み、週足株価・月足株価・年足株価（月末のみ）を自動作成します。"},
               {30, 310, "Ｙ日足株価の取得については、マニュアルの「株価Corvalle」を参照下さい。"},
               {30, 330, "個別に株価データーを取得する時は、該当の項目を指定してください。"},
               {20, 358, "月足・週足・年足作成"},
               {30, 381, "週足・月足は、日足から演繹自動作成されます。"},
               {30, 401, "　　年足は、月足から毎月末に演繹自動作成されます。"},
               {30, 421, "週足・月足作成は、日足読込時に毎回実行されます。（標準設定）"},
               {20, 449, "自動実行"},
               {30, 472, "「株価読込自動実行 」を指定すると「立上画面」の「Ｆ１株価読込」から、株価データーの"},
               {30, 492, "ダウンロード・読込を自動実行します。"},
               {30, 512, "株価読込に引続き連続して分析シュミレーションを行う時は、「シュミレーション連続実行 」を選びます。"},
               {30, 532, "毎日定時に株価のダウンロード・読込を行なうには、「株価自動Ｄ／Ｌ」の時間を指定して実行を"},
               {30, 552, "クリックして下さい。　（時間指定は１６時３０分をお勧めします）"},
               {30, 572, "「Velmora」の使い方を習熟した方のみ、「１５時３０分」を指定して、株価CorvalleＵＰＬＯＡＤにご協力下さい"}};
  // The y values in the table are drawing positions that start at 250, and the shift moves them
  // all below the measured controls. With explainTop 264 the first line goes to 264 and the red
  // one from 597 to 611.
  const int shift = places_.explainTop - 250;
  for (const Line& l : lines) c.TextOut(l.x, l.y + shift, l.text);
  c.SetFontColor(platform::clRed);
  c.TextOut(30, 597 + shift, "「株価読込」画面のその他のメニューを実行するときは「株価読込手動実行」を選びます。");
  // Back to black, because later text on this canvas, such as the warning in ShokiSetteiClick,
  // does not set a colour.
  c.SetFontColor(platform::clBlack);
  canvas_->update();
}

void TKabukaSyutokuSetteiForm::EscClick() {
  // closing_ is not set back, so a form saves and releases itself once. A second Esc or close that
  // comes in while the first is still saving stops here.
  if (closing_) return;
  closing_ = true;
  // The window closes whether or not the settings could be saved; a failure is told.
  platform::RunCommand([this] { return SetteiEscSave(Controls()); });
  ReleaseForm();
}

platform::Status TKabukaSyutokuSetteiForm::FolderSave() {
  // Once closing has begun, EscClick does the saving; a change of folder then gets a plain success
  // instead of a second save.
  return closing_ ? platform::Status() : SetteiEscSave(Controls());
}

void TKabukaSyutokuSetteiForm::closeEvent(QCloseEvent* e) {
  // Qt must not close the window itself. EscClick saves first, and ReleaseForm then hides and
  // deletes the form, so the close button and the Esc menu take the same path.
  e->ignore();
  EscClick();
}

bool TKabukaSyutokuSetteiForm::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    if (o == EditKabukaGetStrtHr) EditKabukaGetStrtHrMouseDown();
    if (o == EditKabukaGetStrtMin) EditKabukaGetStrtMinMouseDown();
  }
  // The press goes on to the field after the prompt, since the filter does not swallow it.
  return QMainWindow::eventFilter(o, e);
}

void TKabukaSyutokuSetteiForm::ShokiSetteiClick() {
  KabukaSaiYomikomiMode = 0;
  resize(width(), 210);
  // Centred in the present width: 900 wide with a button of 180 gives x = 360.
  ButtonOriginFileStrctureMake->move((width() - ButtonOriginFileStrctureMake->width()) / 2, 120);
  ButtonOriginFileStrctureMake->setEnabled(true);
  ButtonOriginFileStrctureMake->show();
  for (QWidget* w : {static_cast<QWidget*>(RadioGroupKabukSource.Box), Panel1, static_cast<QWidget*>(RadioGroupAutoActn.Box),
                     static_cast<QWidget*>(RadioGroupSimultn.Box), static_cast<QWidget*>(GroupBoxKijituSitei),
                     static_cast<QWidget*>(ButtonKabukaSaiYomikomi), static_cast<QWidget*>(GamenSetteiHyujunnSettei),
                     static_cast<QWidget*>(CheckBoxNewMeigara), static_cast<QWidget*>(CheckBoxMeigaraData),
                     static_cast<QWidget*>(CheckBoxNoDL), static_cast<QWidget*>(GroupBoxKabukaAutoDL),
                     static_cast<QWidget*>(GroupBoxCorvalle)}) {
    w->hide();
    w->setEnabled(false);
  }
  RadioGroupAsiSakusei.Box->hide();
  ShokiSettei->setVisible(false);
  platform::Canvas& c = canvas_->Canvas();
  c.SetBrushColor(platform::clBtnFace);
  // The explanation was drawn on this same canvas, so it is painted over before the warning is
  // written.
  c.FillRect({0, 0, c.Width(), c.Height()});
  c.TextOut(100, 30, "株価・業績等の全てのデーターファイルが削除更新されます。");
  c.TextOut(100, 50, "株価・業績等の全てのデーターが白紙化消失します。");
  c.TextOut(100, 70, "注意！！実行しないで下さい。");
  canvas_->update();
}

void TKabukaSyutokuSetteiForm::GamenSetteiHyujunnSetteiClick() {
  // Index 0 is the standard choice in each group. Going through SetItemIndex lets the handlers
  // run, so the bits in TeisuRec follow the buttons.
  for (SetteiRadioGroup* g : {&RadioGroupKabukSource, &RadioGroupAutoActn, &RadioGroupSimultn, &RadioGroupAsiSakusei,
                              &RadioGroupDay, &RadioGroupWeek, &RadioGroupMonth, &RadioGroup3TenChrg,
                              &RadioGroupQVZHIstDay, &RadioGroupQVZHIstWeek, &RadioGroupPBR})
    g->SetItemIndex(0);
  // click() rather than setChecked, because only a click runs the handler that clears the bit in
  // the record and, for the no-download box, saves it.
  for (QCheckBox* c : {CheckBoxNewMeigara, CheckBoxMeigaraData, CheckBoxNoDL})
    if (c->isChecked()) c->click();
  // The time must be in the fields before ScheduleOff, which reads it from there when it switches
  // a running schedule off.
  EditKabukaGetStrtHr->setText(QStringLiteral("16"));
  EditKabukaGetStrtMin->setText(QStringLiteral("30"));
  if (TeisuRec.KabukaAutoGet == 1) TeisuRec.KabukaAutoGet = 0;
  ScheduleOff();
  show();
}

void TKabukaSyutokuSetteiForm::ButtonKabukaSaiYomikomiClick() {
  // Taken once before the run and passed as a value, so the re-read works with the choices as they
  // were at the click.
  const SetteiControls c = Controls();
  if (c.Source == 1) setWindowTitle(Q("日経マネー株価データーは最新期日のみＤＬ可能です。"));
  if (const std::optional<platform::Rect> g = KabuGetFormFrame()) move(g->right - g->left - width(), y());
  bool started = false;
  platform::RunCommand([&] {
    platform::DialogAsker ask;
    platform::Result<bool> reread = SetteiReRead(ask, StartDate(), EndDate(), c);
    // Three outcomes: an error is handed back to RunCommand, a false answer means that the re-read
    // did not start, and only true lets the form close below. In the first two the window stays
    // open with its dates.
    started = reread.Ok() && reread.Value();
    return reread;
  });
  if (!started) return;
  // The form may have been released while SetteiReRead ran. The global then no longer points here,
  // and no member may be touched.
  if (KabukaSyutokuSetteiForm == this) {
    // setChecked sends no click, so the box's handler does not change the record here.
    CheckBoxNoDL->setChecked(false);
    ReleaseForm();
  }
}

namespace {
// One start-time prompt: false when the answer was refused or empty.
bool AskTime(QLineEdit* edit, const char* prompt, bool hour, int32_t& value) {
  // The field's present text is offered as the answer to edit. The parser writes the number into
  // value and gives its reason in why.
  const std::string answer = platform::Dialogs().InputBox("開始時間", prompt, edit->text().toStdString());
  std::string why;
  const bool ok = hour ? SetteiHourParse(answer, value, why) : SetteiMinuteParse(answer, value, why);
  // An empty reason means the refusal needs no message.
  if (!ok && !why.empty()) platform::ShowWarning(why);
  return ok;
}
}  // namespace

void TKabukaSyutokuSetteiForm::EditKabukaGetStrtHrMouseDown() {
  // Blank fields are filled before asking, so the prompt has something to offer and toInt below
  // does not read a blank minute as 0. They stay filled even if the prompt is refused.
  if (EditKabukaGetStrtHr->text().trimmed().isEmpty()) EditKabukaGetStrtHr->setText(QStringLiteral("15"));
  if (EditKabukaGetStrtMin->text().trimmed().isEmpty()) EditKabukaGetStrtMin->setText(QStringLiteral("30"));
  int32_t h = 0;
  if (!AskTime(EditKabukaGetStrtHr, "時間を記入", true, h)) return;
  EditKabukaGetStrtHr->setText(QString::number(h));
  const int32_t m = EditKabukaGetStrtMin->text().toInt();
  // Which minutes are allowed can depend on the hour, so the old minute goes through
  // SetteiMinuteFor again with the new hour. The minute prompt does the same from its side.
  EditKabukaGetStrtMin->setText(QString::number(SetteiMinuteFor(h, m)));
  // A changed time does not take over a running schedule: it is switched off, and the user has to
  // press "実行" again.
  ScheduleOff();
}

void TKabukaSyutokuSetteiForm::EditKabukaGetStrtMinMouseDown() {
  if (EditKabukaGetStrtMin->text().trimmed().isEmpty()) EditKabukaGetStrtMin->setText(QStringLiteral("30"));
  int32_t m = 0;
  if (!AskTime(EditKabukaGetStrtMin, "分を記入", false, m)) return;
  EditKabukaGetStrtMin->setText(QString::number(SetteiMinuteFor(EditKabukaGetStrtHr->text().toInt(), m)));
  ScheduleOff();
}

// Selects "解除" as a click does: the time is stored and the schedule is off.
void TKabukaSyutokuSetteiForm::ScheduleOff() {
  // With the schedule already off nothing is done, so the time in the fields is not stored by this
  // call.
  if (RadioButtonKabukaGetStrtX->isChecked()) return;
  // setChecked sends no clicked signal, so the handler is called by hand on the next line.
  RadioButtonKabukaGetStrtX->setChecked(true);
  RadioButtonKabukaGetStrtXClick();
}

void TKabukaSyutokuSetteiForm::RadioButtonKabukaGetStrtClick() {
  // Both schedule buttons hand over the two fields along with on or off, so switching off stores
  // the time as well.
  platform::RunCommand([this] {
    return SetteiAutoGetSet(true, EditKabukaGetStrtHr->text().toInt(), EditKabukaGetStrtMin->text().toInt());
  });
}

void TKabukaSyutokuSetteiForm::RadioButtonKabukaGetStrtXClick() {
  platform::RunCommand([this] {
    return SetteiAutoGetSet(false, EditKabukaGetStrtHr->text().toInt(), EditKabukaGetStrtMin->text().toInt());
  });
}

void TKabukaSyutokuSetteiForm::DateTimePickerEndClick() {
  // A start of 2024/05/10 with a new end of 2024/04/30 is pulled back to 04/30. The start picker
  // has no such handler, so this cannot run in a circle.
  if (EndDate() < StartDate()) SetStartDate(EndDate());
}

void TKabukaSyutokuSetteiForm::ButtonAccountSaveClick() {
  // Starts as a copy of the loaded account, so members without a field on the screen keep their
  // values when it is saved.
  ShareAccountType typed = ShareAccount;
  typed.FtpServer = EditFtpServer->text().trimmed().toStdString();
  typed.FtpUser = EditFtpUser->text().trimmed().toStdString();
  typed.UserName = EditUserName->text().trimmed().toStdString();
  typed.Mail = EditMail->text().trimmed().toStdString();
  typed.Publish = CheckBoxPublish->isChecked();
  // rfind with position 0 looks only at the beginning, so this tests the prefix, in small letters
  // only. An empty server passes, which allows an account without one.
  if (!typed.FtpServer.empty() && typed.FtpServer.rfind("ftp://", 0) != 0) {
    platform::ShowWarning("FTPサーバーは「ftp://」で始まるアドレスで入力して下さい。");
    return;
  }
  // written only over the file the fields were filled from, while it is
  // still that file: another writer's change (a proxy line added by hand) is
  // never written over; the typing (and the password) stays on the screen
  if (platform::Status st = ShareAccountSave(account_, typed); !st) {
    LabelAccountState->setText(Q("アカウントを保存しませんでした。"));
    // Two kinds of failure: if the file has not changed, the reason is shown. If someone else
    // changed it, the user may read it again, and AccountFill then replaces the typing and clears
    // the password; a no keeps everything on the screen.
    if (!ShareAccountFileChanged(account_))
      platform::ShowWarning("アカウントを保存できませんでした。\r" + st.Text());
    else if (platform::AskYesNo(store::FileRereadAsk(st.Text())))
      AccountFill();
    return;
  }
  // Reached only when the account has been saved. The password is taken out and the field cleared
  // before it is stored, so it does not stay on the screen whichever way the storing ends.
  const std::string pass = EditFtpPassword->text().toStdString();
  EditFtpPassword->clear();
  if (pass.empty()) {
    LabelAccountState->setText(Q("アカウントを保存しました。"));
  } else if (SharePasswordStore(pass)) {
    LabelAccountState->setText(Q("アカウントを保存し、パスワードをキーリングに保存しました。"));
  } else {
    LabelAccountState->setText(Q("キーリングが使えないため、パスワードはこの起動中だけ使います。"));
    platform::ShowMessage("キーリングが使えないため、パスワードはファイルに保存しません。\r"
                          "この起動中だけ使い、次の起動ではアップロードの時に一度尋ねます。");
  }
}

void KabukaSyutokuSetteiDisp(int mode) {
  // A form still open is used again and only rearranged by Open. After ReleaseForm the pointer is
  // null, so the next call builds a new one that loads the record afresh.
  if (!KabukaSyutokuSetteiForm) KabukaSyutokuSetteiForm = new TKabukaSyutokuSetteiForm();
  KabukaSyutokuSetteiForm->Open(mode);
}
