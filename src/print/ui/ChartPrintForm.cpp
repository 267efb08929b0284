#include "print/ui/ChartPrintForm.h"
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

TChartPrintForm* instance = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Fixed(double v, const char* fmt) {
  char b[48];
  std::snprintf(b, sizeof b, fmt, v);
  return b;
}

void Release() {
  if (!instance) return;
  TChartPrintForm* f = instance;
  instance = nullptr;
  f->hide();
  f->deleteLater();
}

TChartPrintForm* Ensure() {
  if (!instance) instance = new TChartPrintForm();
  return instance;
}

}  // namespace

void PrintClickEdit::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  emit clicked();
}

int PrintRadioGroup::ItemIndex() const { return Buttons ? Buttons->checkedId() : -1; }

void PrintRadioGroup::ShowItemIndex(int i) {
  if (!Buttons) return;
  if (QAbstractButton* b = Buttons->button(i)) {
    const bool was = Buttons->blockSignals(true);
    b->setChecked(true);
    Buttons->blockSignals(was);
  }
}

void PrintRadioGroup::SetItemIndex(int i) {
  if (!Buttons || ItemIndex() == i) return;
  ShowItemIndex(i);
  if (OnClick) OnClick(i);
}

TChartPrintForm* ChartPrintFormInstance() { return instance; }

TChartPrintForm::TChartPrintForm() {
  setObjectName("ChartPrintForm");
  setWindowTitle(Q("印刷設定"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  Build();
  // FormCreate: repaired settings, the groups from the settings record
  PrintSetteiCreate(Model);
  Refresh();
  PrintPaperButtonsShow();
}

TChartPrintForm::~TChartPrintForm() {
  if (instance == this) instance = nullptr;
}

QWidget* TChartPrintForm::Component(const std::string& name) const { return findChild<QWidget*>(Q(name)); }

std::vector<QGroupBox*> TChartPrintForm::Groups() const { return groups_; }

QGroupBox* TChartPrintForm::Group(const char* name, const char* caption) {
  auto* g = new QGroupBox(QString::fromUtf8(caption));
  g->setObjectName(name);
  groups_.push_back(g);
  return g;
}

QPushButton* TChartPrintForm::Button(QWidget* parent, const char* name, const char* caption, std::function<void()> fn) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this, [fn = std::move(fn)] { fn(); });
  return b;
}

void TChartPrintForm::Report(const platform::Status& st) {
  if (!st) platform::ShowWarning(st.Text(), "印刷設定");
  Refresh();
}

void TChartPrintForm::Build() {
  QMenuBar* bar = menuBar();
  F11Exit = bar->addAction(Q("Esc/F11終了"));
  F11Exit->setShortcut(QKeySequence(Qt::Key_F11));
  connect(F11Exit, &QAction::triggered, this, [this] { EscClick(); });
  F7Gamen = bar->addAction(Q("F7画面印刷"));
  F7Gamen->setShortcut(QKeySequence(Qt::Key_F7));
  connect(F7Gamen, &QAction::triggered, this, [this] { GamenInsatuClick(); });
  F8Touhi = bar->addAction(Q("F8月足等比印刷"));
  F8Touhi->setShortcut(QKeySequence(Qt::Key_F8));
  connect(F8Touhi, &QAction::triggered, this, [this] { GensunClick(GensunKind::Touhi); });
  F9Gensun = bar->addAction(Q("F9月足原寸印刷"));
  F9Gensun->setShortcut(QKeySequence(Qt::Key_F9));
  connect(F9Gensun, &QAction::triggered, this, [this] { GensunClick(GensunKind::Month); });
  HiasGensun = bar->addAction(Q("日足原寸印刷"));
  connect(HiasGensun, &QAction::triggered, this, [this] { GensunClick(GensunKind::Day); });
  F10Owarine = bar->addAction(Q("F10日足終値原寸印刷"));
  F10Owarine->setShortcut(QKeySequence(Qt::Key_F10));
  connect(F10Owarine, &QAction::triggered, this, [this] { GensunClick(GensunKind::DayClose); });
  for (QAction* a : {F8Touhi, F9Gensun, F10Owarine}) a->setShortcutContext(Qt::WindowShortcut);
  Printersettei = bar->addAction(Q("プリンター設定"));
  connect(Printersettei, &QAction::triggered, this, [this] {
    platform::Printer().SetupDialog();
    PrintPaperButtonsShow();
  });
  F12Help = bar->addAction(Q("F12Help"));
  F12Help->setShortcut(QKeySequence(Qt::Key_F12));
  connect(F12Help, &QAction::triggered, this, [] {
    platform::DialogAsker ask;
    (void)HelpPageOpen(ask, PrintHelpPage);
  });
  for (QAction* a : {F11Exit, F7Gamen, F12Help}) a->setShortcutContext(Qt::WindowShortcut);

  // the groups scroll where the screen is lower than the window
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("ClientScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* central = new QWidget;
  central->setObjectName("Client");
  scroll->setWidget(central);
  setCentralWidget(scroll);
  auto* columns = new QHBoxLayout(central);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  auto radio = [this](PrintRadioGroup& rg, QGroupBox* g, std::initializer_list<const char*> items, int perRow,
                      std::function<void(int)> fn) {
    rg.Box = g;
    rg.Buttons = new QButtonGroup(g);
    auto* grid = new QGridLayout(g);
    int k = 0;
    for (const char* it : items) {
      auto* b = new QRadioButton(QString::fromUtf8(it), g);
      rg.Buttons->addButton(b, k);
      grid->addWidget(b, k / perRow, k % perRow);
      ++k;
    }
    rg.OnClick = std::move(fn);
    connect(rg.Buttons, &QButtonGroup::idClicked, this, [&rg](int id) {
      if (rg.OnClick) rg.OnClick(id);
    });
    return grid;
  };
  auto edit = [](QWidget* parent, const char* name) {
    auto* e = new PrintClickEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(80);
    return e;
  };

  // 印刷色指定
  QGroupBox* g = Group("GroupColor", "印刷色指定");
  radio(RadioGroupColor, g, {"カラ－", "モノクロ"}, 2, [this](int i) { Report(PrintColourSet(Model, i == 0)); });
  left->addWidget(g);
  // 設定呼出
  g = Group("GroupYobidasi", "設定呼出");
  {
    auto* h = new QHBoxLayout(g);
    h->addWidget(Button(g, "Yobidasi", "前回設定", [this] {
      PrintYobidasi(Model);
      Refresh();
    }));
    h->addWidget(Button(g, "ChartKijitu", "チャート期日", [this] {
      PrintChartKijitu(Model);
      Refresh();
    }));
  }
  left->addWidget(g);
  // 足の選択
  g = Group("GroupAshi", "足の選択");
  {
    auto* grid = new QGridLayout(g);
    EditAshi = edit(g, "EditAshi");
    EditCount = edit(g, "EditCount");
    grid->addWidget(new QLabel(Q("印刷足"), g), 0, 0);
    grid->addWidget(EditAshi, 0, 1);
    grid->addWidget(EditCount, 0, 2, 1, 2);
    const std::pair<const char*, AshiType> kinds[] = {
        {"日足", AshiType::Day}, {"週足", AshiType::Week}, {"月足", AshiType::Month}, {"年足", AshiType::Year}};
    int c = 0;
    for (auto [cap, a] : kinds) {
      const AshiType kind = a;
      static const char* names[] = {"ButtonDay", "ButtonWeek", "ButtonMonth", "ButtonYear"};
      grid->addWidget(Button(g, names[c], cap, [this, kind] {
                        PrintAshiClick(Model, kind);
                        Refresh();
                      }),
                      1, c);
      ++c;
    }
  }
  left->addWidget(g);
  // 印刷開始日 (chart start) and 印刷終了日
  auto dateGroup = [&](const char* name, const char* caption, PrintDateBox box, PrintClickEdit*& e,
                       const char* editName, bool today) {
    QGroupBox* dg = Group(name, caption);
    auto* grid = new QGridLayout(dg);
    e = edit(dg, editName);
    grid->addWidget(e, 0, 0, 1, 2);
    connect(e, &PrintClickEdit::clicked, this, [this, box] { DateBoxClick(box); });
    const std::pair<const char*, PrintDateStep> steps[] = {{"前年", PrintDateStep::PrevYear},
                                                           {"次年", PrintDateStep::NextYear},
                                                           {"前月", PrintDateStep::PrevMonth},
                                                           {"次月", PrintDateStep::NextMonth}};
    int c = 0;
    for (auto [cap, st] : steps) {
      const PrintDateStep s = st;
      const std::string bn = std::string(editName) + std::to_string(c);
      QPushButton* b = Button(dg, "", cap, [this, box, s] { Report(PrintDateStepClick(Model, box, s)); });
      b->setObjectName(Q(bn));
      grid->addWidget(b, 1, c++);
    }
    if (today) grid->addWidget(Button(dg, "ButtonToday", "本日", [this] { Report(PrintTodayClick(Model)); }), 0, 2);
    return dg;
  };
  left->addWidget(dateGroup("GroupChartStart", "印刷開始日", PrintDateBox::ChartStart, EditChartStart, "EditChartStart", false));
  left->addWidget(dateGroup("GroupPrintEnd", "印刷終了日", PrintDateBox::PrintEnd, EditPrintEnd, "EditPrintEnd", true));
  // 印刷期間指定
  g = Group("GroupKikan", "印刷期間指定");
  {
    auto* v = new QVBoxLayout(g);
    auto* kijun = new QGroupBox(Q("基準期日指定"), g);
    kijun->setObjectName("RadioGroupKijun");
    radio(RadioGroupKijun, kijun, {"チャート開始日", "印刷終了日"}, 2,
          [this](int i) { PrintReferenceSet(Model, i == 0); });
    v->addWidget(kijun);
    auto* grid = new QGridLayout;
    v->addLayout(grid);
    static const char* periods[] = {"20年",   "10年",   "5年",    "3年",    "2年",    "1年",   "6月",  "1000足",
                                    "750足", "500足", "264足", "250足", "233足", "150足", "100足"};
    int k = 0;
    for (const char* p : periods) {
      const std::string name = std::string("Period") + std::to_string(k);
      QPushButton* b = Button(g, "", p, [this, p] { Report(PrintPeriodClick(Model, p)); });
      b->setObjectName(Q(name));
      grid->addWidget(b, k / 5, k % 5);
      ++k;
    }
  }
  left->addWidget(g);
  // 株価印刷幅
  g = Group("GroupKeisen", "株価印刷幅");
  radio(RadioGroupKeisen, g, {"標準罫線", "１０円＝１ｍｍ", "５円＝１ｍｍ", "１円＝１ｍｍ"}, 2,
        [this](int i) { Report(PrintKeisenSet(Model, i)); });
  left->addWidget(g);
  left->addStretch(1);

  // 等比印刷
  g = Group("GroupTouhi", "等比印刷");
  {
    auto* h = new QHBoxLayout(g);
    h->addWidget(new QLabel(Q("等比倍率"), g));
    EditTouhi = edit(g, "EditTouhi");
    h->addWidget(EditTouhi);
    connect(EditTouhi, &PrintClickEdit::clicked, this, [this] {
      const std::string now = Fixed(AshiLogMultiplier, "%3.1f");
      const std::string a = platform::Dialogs().InputBox("等比印刷倍数変更", "等比印刷倍数変更", now);
      Report(PrintLogMultiplierSet(a));
    });
  }
  right->addWidget(g);
  // 印刷指定
  g = Group("GroupPrintSitei", "印刷指定");
  radio(RadioGroupPrintSitei, g, {"新規印刷", "追加印刷"}, 2, [this](int i) {
    PrintNewPrintSet(Model, i == 0);
    Refresh();
  });
  RadioGroupPrintSitei.Buttons->button(1)->setEnabled(false);
  right->addWidget(g);
  // ローソク足中抜指定
  g = Group("GroupNakanuki", "ローソク足中抜指定");
  radio(RadioGroupNakanuki, g, {"陽線中抜・陰線中抜", "陽線中抜・陰線塗潰", "陽線塗潰・陰線塗潰"}, 1,
        [this](int i) { Report(PrintCandleFillSet(Model, i)); });
  right->addWidget(g);
  // プリンター
  g = Group("GroupPrinter", "プリンター");
  {
    auto* grid = new QGridLayout(g);
    ButtonA4Land = Button(g, "ButtonA4Land", "Ａ４横長", [this] { PaperClick(int(PrintPaperButton::A4Land)); });
    ButtonA3Land = Button(g, "ButtonA3Land", "Ａ３横長", [this] { PaperClick(int(PrintPaperButton::A3Land)); });
    ButtonA4Port = Button(g, "ButtonA4Port", "Ａ４縦長", [this] { PaperClick(int(PrintPaperButton::A4Port)); });
    ButtonA3Port = Button(g, "ButtonA3Port", "Ａ３縦長", [this] { PaperClick(int(PrintPaperButton::A3Port)); });
    grid->addWidget(ButtonA4Land, 0, 0);
    grid->addWidget(ButtonA3Land, 0, 1);
    grid->addWidget(ButtonA4Port, 1, 0);
    grid->addWidget(ButtonA3Port, 1, 1);
  }
  right->addWidget(g);
  // 現寸印刷用紙ｲﾒｰｼﾞ
  g = Group("GroupImage", "現寸印刷用紙ｲﾒｰｼﾞ");
  radio(RadioGroupImage, g, {"等寸印刷", "Ａ２印刷", "分割印刷"}, 3,
        [this](int i) { Report(PrintPaperImageSet(Model, i)); });
  right->addWidget(g);
  // 1000足画面印刷
  g = Group("Group1000", "1000足画面印刷");
  {
    auto* grid = new QGridLayout(g);
    static const char* sheets[] = {"横1枚", "横2枚", "横3枚", "横4枚"};
    for (int k = 0; k < 4; ++k) {
      const std::string name = "Button" + std::to_string(k + 1) + "Paper";
      QPushButton* b = Button(g, "", sheets[k], [k] { MultiSheetArm(k + 1); });
      b->setObjectName(Q(name));
      grid->addWidget(b, 0, k);
    }
    grid->addWidget(Button(g, "ButtonPrintTopOnly", "Top単", [] { MultiSheetTopOnly(); }), 1, 0);
    grid->addWidget(Button(g, "ButtonPrintNbrKaijo", "解除", [] { MultiSheetRelease(); }), 1, 1);
    grid->addWidget(new QLabel(Q("右辺右へ"), g), 2, 0);
    EditRightAdjust = edit(g, "EditRightAdjust");
    grid->addWidget(EditRightAdjust, 2, 1);
    grid->addWidget(new QLabel(Q("mm"), g), 2, 2);
    connect(EditRightAdjust, &PrintClickEdit::clicked, this,
            [this] { AdjustClick(PrintAdjust::RightEdge, EditRightAdjust); });
    grid->addWidget(new QLabel(Q("低辺株価固定"), g), 3, 0);
    EditBottomFixed = edit(g, "EditBottomFixed");
    grid->addWidget(EditBottomFixed, 3, 1);
    connect(EditBottomFixed, &PrintClickEdit::clicked, this, [this] {
      const std::string a = platform::Dialogs().InputBox("底辺株価設定：", "底辺株価設定：", EditBottomFixed->text().toStdString());
      Report(PrintBottomFixedSet(a));
    });
  }
  right->addWidget(g);
  // 分割切出サイズ
  g = Group("GroupPaperSize", "分割切出サイズ");
  radio(RadioGroupPaperSize, g, {"Ａ４", "Ｂ４", "Ａ３", "Ａ０", "Ｂ１"}, 5,
        [this](int i) { Report(PrintCutSizeSet(Model, i)); });
  right->addWidget(g);
  // 月足原寸印刷 (the adjustments of actual-size pages)
  g = Group("GroupGensun", "月足原寸印刷");
  {
    auto* grid = new QGridLayout(g);
    CheckBoxFuchinasi = new QCheckBox(Q("縁無印刷微調整"), g);
    CheckBoxFuchinasi->setObjectName("CheckBoxFuchinasi");
    connect(CheckBoxFuchinasi, &QCheckBox::toggled, this, [](bool on) { PrintBorderlessAdjust = on ? 1 : 0; });
    grid->addWidget(CheckBoxFuchinasi, 0, 0, 1, 4);
    EditHeight = edit(g, "EditHeight");
    EditWidth = edit(g, "EditWidth");
    EditUp = edit(g, "EditUp");
    EditRight = edit(g, "EditRight");
    grid->addWidget(new QLabel(Q("100円"), g), 1, 0);
    grid->addWidget(EditHeight, 1, 1);
    grid->addWidget(new QLabel(Q("mm高を 100.0mm高へ"), g), 1, 2, 1, 2);
    grid->addWidget(new QLabel(Q("5年"), g), 2, 0);
    grid->addWidget(EditWidth, 2, 1);
    grid->addWidget(new QLabel(Q("mm巾を 180.0mm巾へ"), g), 2, 2, 1, 2);
    grid->addWidget(new QLabel(Q("位置調節"), g), 3, 0);
    grid->addWidget(EditUp, 3, 1);
    grid->addWidget(new QLabel(Q("mm上へ"), g), 3, 2);
    grid->addWidget(EditRight, 4, 1);
    grid->addWidget(new QLabel(Q("mm右へ"), g), 4, 2);
    connect(EditHeight, &PrintClickEdit::clicked, this, [this] { AdjustClick(PrintAdjust::Height, EditHeight); });
    connect(EditWidth, &PrintClickEdit::clicked, this, [this] { AdjustClick(PrintAdjust::Width, EditWidth); });
    connect(EditUp, &PrintClickEdit::clicked, this, [this] { AdjustClick(PrintAdjust::Up, EditUp); });
    connect(EditRight, &PrintClickEdit::clicked, this, [this] { AdjustClick(PrintAdjust::Right, EditRight); });
  }
  right->addWidget(g);
  // チャート基線
  g = Group("GroupKisen", "チャート基線");
  radio(RadioGroupKisen, g, {"自動設定", "株価 ０ 円"}, 2, [this](int i) { Report(PrintBaseLineSet(Model, i == 0)); });
  right->addWidget(g);
  // 追加印刷開始日 (print start)
  g = Group("GroupPrintStart", "追加印刷開始日");
  {
    auto* grid = new QGridLayout(g);
    EditPrintStart = edit(g, "EditPrintStart");
    grid->addWidget(EditPrintStart, 0, 0, 1, 3);
    connect(EditPrintStart, &PrintClickEdit::clicked, this, [this] {
      if (!Model.NewPrint) DateBoxClick(PrintDateBox::PrintStart);
    });
    const std::pair<const char*, PrintDateStep> steps[] = {{"前年", PrintDateStep::PrevYear},
                                                           {"次年", PrintDateStep::NextYear},
                                                           {"前月", PrintDateStep::PrevMonth},
                                                           {"次月", PrintDateStep::NextMonth}};
    int c = 0;
    for (auto [cap, st] : steps) {
      const PrintDateStep s = st;
      QPushButton* b = Button(g, "", cap, [this, s] { Report(PrintDateStepClick(Model, PrintDateBox::PrintStart, s)); });
      b->setObjectName(Q("EditPrintStart" + std::to_string(c)));
      if (s == PrintDateStep::PrevYear) b->setEnabled(false);
      grid->addWidget(b, 1, c++);
    }
    grid->addWidget(Button(g, "ButtonStartChart", "チャ-ト開始日", [this] { Report(PrintStartFromChartStart(Model)); }),
                    2, 0, 1, 2);
    grid->addWidget(Button(g, "ButtonStartEnd", "印刷終了日", [this] { Report(PrintStartFromEnd(Model)); }), 2, 2, 1, 2);
  }
  right->addWidget(g);
  // 等差印刷単位: the ruling of the price-ruling group once more
  g = Group("GroupTousa", "等差印刷単位");
  {
    auto* h = new QHBoxLayout(g);
    const std::pair<const char*, int> units[] = {{"標準罫線", 0}, {"１０円＝１ｍｍ", 1}, {"　１円＝１ｍｍ", 3}};
    int c = 0;
    for (auto [cap, item] : units) {
      const int it = item;
      QPushButton* b = Button(g, "", cap, [this, it] {
        RadioGroupKeisen.ShowItemIndex(it);
        Report(PrintKeisenSet(Model, it));
      });
      b->setObjectName(Q("ButtonTousa" + std::to_string(c++)));
      h->addWidget(b);
    }
  }
  right->addWidget(g);
  right->addStretch(1);
  central->adjustSize();
  // the whole form, a scroll bar's width spare for a screen lower than it
  const int barW = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
  resize(central->sizeHint().width() + barW, central->sizeHint().height() + menuBar()->sizeHint().height());
  platform::RefitWindow(this);
}

void TChartPrintForm::Refresh() {
  RadioGroupColor.ShowItemIndex(Model.Colour ? 0 : 1);
  RadioGroupNakanuki.ShowItemIndex(Model.CandleFill);
  RadioGroupImage.ShowItemIndex(Model.PaperImage);
  RadioGroupPaperSize.Box->setEnabled(Model.CutSizeEnabled);
  RadioGroupPaperSize.ShowItemIndex(Model.CutSize);
  RadioGroupKijun.ShowItemIndex(Model.ReferenceChartStart ? 0 : 1);
  RadioGroupKisen.ShowItemIndex(Model.BaseLineAuto ? 0 : 1);
  RadioGroupPrintSitei.ShowItemIndex(Model.NewPrint ? 0 : 1);
  if (TeisuRec.PrintKeisenHaba != 0) RadioGroupKeisen.ShowItemIndex(Model.Keisen);
  EditAshi->setText(Q(Model.AshiLabel));
  EditCount->setText(QString::number(Model.Count));
  EditChartStart->setText(Q(PrintBoxDate(Model.ChartStartDate)));
  EditPrintStart->setText(Q(PrintBoxDate(Model.PrintStartDate)));
  EditPrintEnd->setText(Q(PrintBoxDate(Model.PrintEndDate)));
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

void TChartPrintForm::OpenFromChart() {
  if (!PrintSetteiOpen(Model)) return;
  Refresh();
  if (!isVisible()) {
    const auto& b = ChartPrintFormBounds;  // height, width, top, left
    if (b[0] > 0 && b[1] > 0) platform::PlaceWindow(this, QRect(b[3], b[2], b[1], b[0]));
    else platform::PlaceWindow(this, QRect(50, 50, width(), height()));
  }
  show();
  raise();
  activateWindow();
}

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

void TChartPrintForm::PaperClick(int button) {
  static const char* captions[] = {"Ａ３横長", "Ａ４横長", "Ａ４縦長", "Ａ３縦長"};
  QPushButton* buttons[] = {ButtonA3Land, ButtonA4Land, ButtonA4Port, ButtonA3Port};
  PrintPaperSet(PrintPaperButton(button));
  // the cut size follows the paper, through its own handler
  const int cut = (button == int(PrintPaperButton::A3Land) || button == int(PrintPaperButton::A3Port)) ? 2 : 0;
  RadioGroupPaperSize.ShowItemIndex(cut);
  const platform::Status st = PrintCutSizeSet(Model, cut);
  for (int k = 0; k < 4; ++k) buttons[k]->setText(Q(std::string(captions[k]) + (k == button ? "OK" : "")));
  PrintPaperButtonsShow();
  Report(st);
}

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

void TChartPrintForm::AdjustClick(PrintAdjust a, PrintClickEdit* e) {
  const std::string text = platform::Dialogs().InputBox(PrintAdjustPrompt(a), PrintAdjustPrompt(a), e->text().toStdString());
  const platform::Result<bool> r = PrintAdjustSet(a, text);
  if (!r) {
    platform::ShowWarning(r.status().Text(), "印刷設定");
  } else if (!r.Value()) {
    platform::ShowWarning("「" + text + "」は数値ではありません。", "印刷設定");
    e->setText(Q(text));  // the box keeps the typed text, the field its value
    return;
  }
  Refresh();
}

void TChartPrintForm::GamenInsatuClick() { ::GamenInsatuClick(); }

void TChartPrintForm::GensunClick(GensunKind kind) {
  platform::DialogAsker ask;
  const platform::Status st = GensunPrintStart(ask, kind, Model.Colour);
  if (!st) platform::ShowWarning(st.Text(), "原寸印刷");
  if (ChartPrintFormInstance() == this) Refresh();
}

namespace {
bool ActualSizeRunning() { return (PrintKindActualSize() || PrintKind == "等比原寸") && PrintPageNo > 0; }
void ContinueReport() {
  platform::DialogAsker ask;
  const platform::Status st = ContinueActualSizePrint(ask);
  if (!st) platform::ShowWarning(st.Text(), "原寸印刷");
}
}  // namespace

void TChartPrintForm::EscClick() {
  if (closing_) return;
  if (ActualSizeRunning()) {
    ContinueReport();
    return;
  }
  CloseNow();
}

void TChartPrintForm::CloseNow() {
  if (closing_) return;
  closing_ = true;
  const platform::Status st = PrintSetteiClose();
  if (!st) platform::ShowWarning(st.Text(), "印刷設定");
  ChartPrintFormBounds[0] = height();
  ChartPrintFormBounds[1] = width();
  ChartPrintFormBounds[2] = geometry().top();
  ChartPrintFormBounds[3] = geometry().left();
  ChartDrawDone = 1;
  Release();
}

void TChartPrintForm::keyPressEvent(QKeyEvent* e) {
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

void TChartPrintForm::closeEvent(QCloseEvent* e) {
  e->ignore();
  CloseNow();
}

void GamenInsatuClick() {
  if (!platform::AskYesNo("チャート印刷を実行します。", "画面印刷")) return;
  platform::DialogAsker ask;
  const platform::Status st = GamenInsatuRun(ask);
  if (!st) platform::ShowWarning(st.Text(), "画面印刷");
}

void RegisterPrintWindows() {
  RegisterSayaPrintWindows();
  nav::Register(nav::GamenInsatu, [] { GamenInsatuClick(); });
  nav::Register(nav::ChartPrintSetteiOpen, [] {
    TChartPrintForm* f = Ensure();
    if (ActualSizeRunning()) return ContinueReport();
    f->OpenFromChart();
  });
  // from the chart's menu: the window's colour choice when it is open, else
  // the settings' own
  auto gensun = [](GensunKind kind) {
    const bool colour = instance ? instance->Model.Colour : (TeisuRec.NakanukiFlags & 1) != 0;
    platform::DialogAsker ask;
    const platform::Status st = GensunPrintStart(ask, kind, colour);
    if (!st) platform::ShowWarning(st.Text(), "原寸印刷");
    if (instance) instance->Refresh();
  };
  nav::Register(nav::GetsuashiGensunPrint, [gensun] { gensun(GensunKind::Month); });
  nav::Register(nav::HiashiGensunPrint, [gensun] { gensun(GensunKind::Day); });
}
