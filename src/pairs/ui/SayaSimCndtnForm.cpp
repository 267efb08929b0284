#include "pairs/ui/SayaSimCndtnForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <functional>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "chart/ChartCal.h"
#include "pairs/SayaJoken.h"
#include "pairs/SayaKensyutu.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "trade/SimRecord.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

QPointer<TSayaSimCndtnForm> SayaSimCndtnForm;

namespace {
platform::DialogAsker gAsk;
QString Q(const std::string& s) { return QString::fromStdString(s); }
QDate ToQDate(int32_t d) {
  if (d == 0) d = platform::Today();
  int y = 0, m = 0, day = 0;
  DecodeDay(d, y, m, day);
  return QDate(y, m, day);
}
int32_t FromQDate(const QDate& q) { return EncodeDay(q.year(), q.month(), q.day()); }
void Report(const platform::Status& st) { (void)platform::ReportStatus(st, "鞘条件設定"); }
int32_t Newest() { return LatestDataDate > 0 ? LatestDataDate : platform::Today(); }

// The pair lists the detection scans, in the order of their boxes.
const char* const kLists[] = {"鞘保有.TRY", "鞘仕掛.TRY", "鞘注目.TRY", "鞘任意.TRY",
                              "鞘買候補.TRY", "鞘同業種.TRY", "鞘相関.TRY", "鞘基本.TRY"};
const char* const kListBoxes[] = {"CheckBoxHoyu", "CheckBoxShikake", "CheckBoxCyumoku", "CheckBoxNini",
                                  "CheckBoxKaiKouho", "CheckBoxDouGyousyu", "CheckBoxSoukan", "CheckBoxKihon"};
const char* const kListCaptions[] = {"保有銘柄(", "仕掛銘柄(", "注目銘柄(", "任意銘柄(", "買候補(", "同業種(", "相関銘柄(", "基本銘柄("};

// The detection's bar: the detection date as a row of the spread series, 1..1000.
int32_t KensyutuBar() {
  int32_t e = SayaDateToBarIndex(SayaTeisu.TenpaiDate > 0 ? SayaTeisu.TenpaiDate : Newest());
  if (e < 1) e = 1;
  if (e > 1000) e = 1000;
  return e;
}
}  // namespace

TSayaSimCndtnForm::TSayaSimCndtnForm() {
  setObjectName("SayaSimCndtnForm");
  setAttribute(Qt::WA_DeleteOnClose);
  int y = 4;
  for (const SayaJokenBoxType& b : SayaJokenBoxes()) {
    auto* c = new QCheckBox(QString::fromUtf8(b.Caption), this);
    c->setObjectName(b.Name);
    c->setGeometry(4, y, 200, 16);
    y += 16;
    const std::string name = b.Name;
    connect(c, &QCheckBox::clicked, this, [this, name](bool on) {
      if (filling_) return;
      Report(SayaJokenCheck(name, on));
      Refill();
    });
    Boxes[name] = c;
  }
  for (const SayaJokenEditType& e : SayaJokenEdits()) {
    auto* ed = new QLineEdit(this);
    ed->setObjectName(e.Name);
    ed->setReadOnly(true);
    ed->setGeometry(210, 4 + int(Edits.size()) * 16, 50, 15);
    ed->installEventFilter(this);
    Edits[e.Name] = ed;
  }
  for (int n = 1; n <= 4; ++n) {
    MasiDama[n] = new QRadioButton(QString::number(n), this);
    MasiDama[n]->setObjectName(Q("RadioButtonMasiDama" + std::to_string(n)));
    MasiDama[n]->setAutoExclusive(false);
    MasiDama[n]->setGeometry(210 + (n - 1) * 24, 200, 24, 16);
    connect(MasiDama[n], &QRadioButton::clicked, this, [this, n](bool on) {
      if (filling_) return;
      Report(SayaMasiDamaRadio(n, on));
      Refill();
    });
  }
  auto picker = [&](const char* name, int yy) {
    auto* p = new QDateEdit(this);
    p->setObjectName(name);
    p->setDisplayFormat("yy/MM/dd");
    p->setGeometry(210, yy, 100, 18);
    return p;
  };
  StartPicker = picker("DateTimePickerSikakeDate", 220);
  EndPicker = picker("DateTimePickerEndDate", 240);
  TenpaiPicker = picker("DateTimePickerTenpariDate", 260);
  connect(StartPicker, &QDateEdit::dateChanged, this, [this](const QDate& q) {
    if (filling_) return;
    SayaTeisu.SimStartDate = FromQDate(q);
    Report(SayaTeisuSave());
  });
  connect(EndPicker, &QDateEdit::dateChanged, this, [this](const QDate& q) {
    if (filling_) return;
    SayaTeisu.SimEndDate = FromQDate(q);
    Report(SayaTeisuSave());
  });
  connect(TenpaiPicker, &QDateEdit::dateChanged, this, [this](const QDate& q) {
    if (filling_) return;
    SayaTeisu.TenpaiDate = FromQDate(q);
    Report(SayaTeisuSave());
  });
  const struct {
    const char* name;
    const char* text;
  } buttons[] = {
      {"ButtonSikakeToday", "本日"},      {"ButtonSikakeYearTop", "年初"},   {"ButtonNextYear", "次年"},
      {"ButtonChartKikan", "チャート表示期間"}, {"ButtonSim3month", "３月"},   {"ButtonSim6month", "半年"},
      {"ButtonSim1Year", "１年"},         {"ButtonSim2Year", "２年"},        {"ButtonSim3Year", "３年"},
      {"ButtonToday", "本日"},            {"ButtonNextDay", "翌日"},         {"ButtonYearTop", "年初"},
      {"ButtonNextYear2", "次年"},        {"ButtonHyojunSet", "標準設定"},   {"ButtonIkkatuKaijyo", "一括解除"},
      {"ButtonSimltnDo", "Sym個別実行（Y）"}, {"ButtonSimltnRenzokuDo", "LIST内一括実行"},
      {"ButtonSimltnXnl", "保存/終了"},  {"ButtonChushi", "保存/終了"},    {"ButtonPreSet1Call", "Pre設定１呼出"},
      {"ButtonPreSet1", "設定"},          {"ButtonPreSet2Call", "Pre設定２呼出"}, {"ButtonPreSet2", "設定"},
      {"ButtonGenListDo", "現リスト実行"}, {"ButtonIkkatiDo", "一括実行"},  {"ButtonTenpaiHyojunSettei", "標準設定"},
      {"ButtonTenpaiIkatuKaijyo", "設定一括解除"}, {"ButtonSasiteSinan", "指手指南"},
      {"ButtonCyuusyutuKaijyo", "抽出銘柄解除"}, {"Button1", "全抽出銘柄一括解除"},
  };
  int k = 0;
  for (const auto& b : buttons) {
    auto* w = new QPushButton(QString::fromUtf8(b.text), this);
    w->setObjectName(b.name);
    w->setGeometry(210 + (k % 2) * 110, 290 + (k / 2) * 22, 108, 20);
    const std::string name = b.name;
    connect(w, &QPushButton::clicked, this, [this, name] { Click(name); });
    Buttons[name] = w;
    ++k;
  }
  resize(440, 640);
  SayaSimCndtnForm = this;
}

TSayaSimCndtnForm::~TSayaSimCndtnForm() {
  if (SayaSimCndtnForm == this) SayaSimCndtnForm = nullptr;
}

void TSayaSimCndtnForm::Refill() {
  filling_ = true;
  for (const SayaJokenBoxType& b : SayaJokenBoxes()) {
    QCheckBox* c = Boxes[b.Name];
    c->setChecked(SayaJokenChecked(b));
    const bool shown = (b.Layout & (Detection ? sayajoken::Det : sayajoken::Sim)) != 0;
    c->setVisible(shown);
  }
  for (const SayaJokenEditType& e : SayaJokenEdits()) Edits[e.Name]->setText(Q(SayaJokenEditText(e)));
  for (int n = 1; n <= 4; ++n) {
    MasiDama[n]->setChecked(SayaTeisu.MasiDamaCount == n);
    MasiDama[n]->setVisible(!Detection);
  }
  StartPicker->setDate(ToQDate(SayaTeisu.SimStartDate));
  EndPicker->setDate(ToQDate(SayaTeisu.SimEndDate));
  TenpaiPicker->setDate(ToQDate(SayaTeisu.TenpaiDate));
  StartPicker->setVisible(!Detection);
  EndPicker->setVisible(!Detection);
  TenpaiPicker->setVisible(Detection);
  Buttons["ButtonPreSet1Call"]->setText(Q(SayaPresetCaption(1)));
  Buttons["ButtonPreSet2Call"]->setText(Q(SayaPresetCaption(2)));
  static const char* const simOnly[] = {"ButtonSikakeToday", "ButtonSikakeYearTop", "ButtonNextYear", "ButtonChartKikan",
                                        "ButtonSim3month", "ButtonSim6month", "ButtonSim1Year", "ButtonSim2Year",
                                        "ButtonSim3Year", "ButtonHyojunSet", "ButtonIkkatuKaijyo", "ButtonSimltnDo",
                                        "ButtonSimltnRenzokuDo", "ButtonSimltnXnl", "ButtonPreSet1Call", "ButtonPreSet1",
                                        "ButtonPreSet2Call", "ButtonPreSet2"};
  for (auto& [name, b] : Buttons) {
    bool sim = false;
    for (const char* s : simOnly) sim = sim || name == s;
    b->setVisible(sim != Detection);
  }
  filling_ = false;
}

void TSayaSimCndtnForm::SimModeSet() {
  Detection = false;
  setWindowTitle(QString::fromUtf8("鞘シミュレーション設定"));
}

void TSayaSimCndtnForm::SimJokenDisp() {
  SayaJokenFillDefaults();
  Refill();
}

void TSayaSimCndtnForm::KensyutuModeSet() {
  Detection = true;
  setWindowTitle(QString::fromUtf8("仕掛決裁検出設定"));
  show();
}

void TSayaSimCndtnForm::KensyutuJokenDisp() {
  SayaJokenFillDefaults();
  Refill();
  // the pair count of each list on its box, read from the files: the open
  // list in memory stays as it is
  for (int i = 0; i < 8; ++i) {
    const int32_t n = SayaListFileCount(SayaFolder + kLists[i]);
    if (n > 0) Boxes[kListBoxes[i]]->setText(Q(std::string(kListCaptions[i]) + std::to_string(n) + ")"));
  }
  show();
}

void TSayaSimCndtnForm::StorePosition() {
  // the pair settings record keeps no place for the window: the position
  // file does
  (void)FormPlaceSave("鞘条件設定", this);
}

bool TSayaSimCndtnForm::Click(const std::string& name) {
  if (const SayaJokenEditType* e = SayaJokenEditFind(name)) {
    std::string text = Edits[name]->text().toStdString();
    Report(SayaJokenEditClick(gAsk, *e, text));
    Refill();
    return true;
  }
  SayaPeriodType p;
  p.Start = SayaTeisu.SimStartDate ? SayaTeisu.SimStartDate : platform::Today();
  p.End = SayaTeisu.SimEndDate ? SayaTeisu.SimEndDate : platform::Today();
  p.YearTopCaption = Buttons["ButtonSikakeYearTop"]->text().toStdString();
  auto period = [&](const SayaPeriodType& q) {
    SayaTeisu.SimStartDate = q.Start;
    SayaTeisu.SimEndDate = q.End;
    Buttons["ButtonSikakeYearTop"]->setText(Q(q.YearTopCaption));
    Report(SayaTeisuSave());
  };
  auto tenpai = [&](int32_t d) {
    SayaTeisu.TenpaiDate = d;
    Report(SayaTeisuSave());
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
    Buttons["ButtonYearTop"]->setText(QString::fromUtf8("年初"));
    tenpai(newest);
  } else if (name == "ButtonNextDay") tenpai((SayaTeisu.TenpaiDate ? SayaTeisu.TenpaiDate : newest) + 1);
  else if (name == "ButtonYearTop") {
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
    Report(SayaPresetStore(n, caption, FromQDate(StartPicker->date()), FromQDate(EndPicker->date())));
  } else if (name == "ButtonPreSet1Call" || name == "ButtonPreSet2Call") {
    std::string caption;
    Report(SayaPresetCall(gAsk, name == "ButtonPreSet1Call" ? 1 : 2, caption));
  } else if (name == "ButtonSimltnDo") {
    StorePosition();
    Report(SayaTeisuSave());
    if (!SayaListPath.empty()) Report(SayaListSave());
  } else if (name == "ButtonSimltnRenzokuDo") {
    StorePosition();
    SayaTeisu.OutputFlags |= 0x40 | 0x10;
    Report(SayaTeisuSave());
    nav::Call(nav::SimRecordFormShow);
    RunFlag = 1;
    SayaSimSummaryStart(false);
    for (int32_t n = 1; n <= SayaListCount && RunFlag; ++n) {
      CurSayaIndex = n;
      nav::Call(nav::SayaChartReload);
      QCoreApplication::processEvents();
    }
    // the summary in the results book: one row per pair, highest score first;
    // the pair the chart drew last stays current at its row in that order
    const SayaPairKeep drawn = SayaPairKeep::Take();
    SayaSimSummaryDisp();
    SayaListKeySort(1, SayaListCount, 0);
    SayaSimSummaryStart(true);
    for (int32_t n = 1; n <= SayaListCount && RunFlag; ++n) {
      CurSayaIndex = n;
      (void)SayaSimSummaryRowAdd(n);
      QCoreApplication::processEvents();
    }
    drawn.Follow();
    nav::Call(nav::SimRecordFormShow);
    Release();
    return true;
  } else if (name == "ButtonGenListDo" || name == "ButtonIkkatiDo") {
    const auto start = std::chrono::steady_clock::now();
    SayaTeisu.OutputFlags &= uint8_t(~(0x10 | 0x20 | 0x40 | 0x80));
    RunFlag = 1;
    KensyutuBarIndex = KensyutuBar();
    Report(SayaTeisuSave());
    if (name == "ButtonGenListDo" && (SayaTeisu.KessaiFlags & 0x01)) {
      const std::string path = SayaListPath;
      Report(SayaKessaiKensyutu(path, PairsShikakeState.SayaSeriesLoad ? PairsShikakeState.SayaSeriesLoad
                                                                       : SayaSeriesLoaderFromPrices(),
                                KensyutuBarIndex));
      SayaListPath = path;
    }
    nav::Call(nav::SayaListOpen, uint8_t(1));
    CurSayaIndex = 1;
    nav::Call(nav::SayaChartReload);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setWindowTitle(windowTitle() + Q(", 所要時間：" + ElapsedToKanji(secs / 86400.0)));
  } else if (name == "ButtonCyuusyutuKaijyo") {
    const std::string path = SayaListPath;
    Report(SayaListChushutuClear(path));
  } else if (name == "Button1") {
    Report(SayaAllChushutuClear());
  } else if (name == "ButtonSimltnXnl" || name == "ButtonChushi") {
    SayaPreset1Name.clear();
    StorePosition();
    Report(SayaTeisuSave());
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

bool TSayaSimCndtnForm::FormKeyDown(int vk, uint8_t shift) {
  using namespace platform;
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
      nav::Call(nav::MemoFormOpen, help, std::string("ＨＥＬＰ：Velmora[鞘銘柄]の使い方"));
      return true;
    }
    case 'N':
      Release();
      nav::Call(nav::SayaShikakeTabDisp);
      return true;
    case 'Q':
      nav::Call(nav::SayaKensyutuJokenOpen);
      return true;
    case 'T':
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
  if (FormKeyDown(platform::QtKeyToVk(*e), platform::ShiftStateOf(e->modifiers()))) return;
  QDialog::keyPressEvent(e);
}

bool TSayaSimCndtnForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && Click(watched->objectName().toStdString())) return true;
  return QDialog::eventFilter(watched, event);
}

void TSayaSimCndtnForm::Release() {
  if (released_) return;
  released_ = true;
  SayaSimCndtnForm = nullptr;
  hide();
  deleteLater();
}

void RegisterSayaSimCndtnWindows() {
  nav::Register(nav::SayaKensyutuJokenOpen, [] {
    if (SayaSimCndtnForm && SayaSimCndtnForm->isVisible() && SayaSimCndtnForm->Detection) {
      SayaSimCndtnForm->Release();
      return;
    }
    if (!SayaSimCndtnForm) new TSayaSimCndtnForm;
    if (SayaTeisu.TenpaiDate <= 0) SayaTeisu.TenpaiDate = Newest();
    SayaSimCndtnForm->KensyutuModeSet();
    SayaSimCndtnForm->KensyutuJokenDisp();
  });
  nav::Register(nav::SayaSimJokenOpen, [] {
    if (SayaSimCndtnForm) return;
    Report(SayaTeisuLoad());
    auto* f = new TSayaSimCndtnForm;
    f->SimModeSet();
    f->SimJokenDisp();
    f->show();
  });
  nav::Register(nav::SayaSimSummaryRowAdd, [] { (void)SayaSimSummaryRowAdd(CurSayaIndex); });
  nav::Register(nav::SayaSimCndtnRates, [] {
    std::vector<std::string> out;
    if (!SayaSimCndtnForm) return out;
    for (const char* n : {"EditTeiri1", "EditNenri1", "EditTeiri2", "EditNenri2"})
      out.push_back(SayaSimCndtnForm->Edits[n]->text().toStdString());
    return out;
  });
}
