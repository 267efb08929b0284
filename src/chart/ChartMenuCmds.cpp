#include "chart/ChartMenuCmds.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "chart/ChartCal.h"
#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKeyBase.h"
#include "chart/ChartLin.h"
#include "chart/ChartSubject.h"
#include "chart/ChartSystemLines.h"
#include "app/PrintState.h"
#include "app/AppState.h"
#include "frame/MemoCore.h"
#include "app/Navigator.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Programs.h"
#include "platform/Pump.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/TextAdm.h"

namespace {
void MenuCaption(const std::string& item, const std::string& caption) {
  if (ChartWindowLink.SetMenuCaption) ChartWindowLink.SetMenuCaption(item, caption);
}
std::string MenuCaptionOf(const std::string& item) {
  return ChartWindowLink.MenuCaptionOf ? ChartWindowLink.MenuCaptionOf(item) : std::string();
}
void WindowCaption(const std::string& text) {
  ChartCaption = text;
  if (ChartWindowLink.SetCaption) ChartWindowLink.SetCaption(text);
}
bool StockShown() { return CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount; }
}  // namespace

// ---- printing and bar kinds -----------------------------------------------------------------

void PrintGamenClick() {
  if (SayaChartOrigin != 1) callsite::GamenInsatu();
  else callsite::SayaChartPrint();
}

void PrntSetteiClick() {
  // what the print settings window's チャート期日 comes back to
  ReturnMeigaraIndex = CurMeigaraIndex;
  ChartPrintReturnBarCount = VisibleBarCount;
  ChartPrintReturnLastBar = ViewLastBar;
  PrintAshiPrev = CurAshi;
  callsite::ChartPrintSetteiOpen();
}

void GetsuashiGensunClick() { callsite::GetsuashiGensunPrint(); }
void HiashiGensunClick() { callsite::HiashiGensunPrint(); }

void MigiYaClick() {
  GensunPrintMode.clear();
  AshiStepRight();
}

// ---- vertical shift, scale, split screen --------------------------------------------------------

namespace {
void ShiftedDraw() {
  // the scale keeps the shifted origin for this draw
  TeisuRec.GraphType |= 8;
  ChartDraw();
  TeisuRec.GraphType &= uint8_t(~8);
}
}  // namespace

void ChartShiftUp(double k) {
  RunFlag = 0;
  const int32_t a = PriceToY(ViewHigh), b = PriceToY(PriceAxisBase);
  if (b <= ChartTrunc(ChartWindowHeight() * 0.2)) return;
  ChartShiftY -= ChartTrunc((a - b) * k);
  ShiftedDraw();
}

void ChartShiftDown(double k) {
  RunFlag = 0;
  const int32_t a = PriceToY(ViewHigh), b = PriceToY(PriceAxisBase);
  if (a >= ChartTrunc(ChartWindowHeight() * 0.4)) return;
  ChartShiftY += ChartTrunc((a - b) * k);
  ShiftedDraw();
}

void ChartDownClick() {
  if (ChartKind == ChartKindType::SayaChartAB) callsite::SayaListMove(SayaFolder + "鞘仕掛.TRY");
  else ChartShiftDown(0.1);
}

void touhislctClick() {
  auto& g = TeisuRec.GraphType;
  if (g & 4) g = uint8_t((g & ~4) | 2);
  else g = uint8_t((g & ~3) | 4);
  SavedScaleMode = g;
  platform::ReportStatus(platform::CommandAsker(), ChartMeigaraLoad());
}

void kakudaiClick() {
  if (ChartKind == ChartKindType::SayaChartAB) {
    callsite::SayaListMove(SayaFolder + "鞘保有.TRY");
    return;
  }
  if (ChartDrawing == 1 || CurAshi == AshiType::Year) return;
  int32_t& saved = CurAshi == AshiType::Week ? WeekBarCount : CurAshi == AshiType::Month ? MonthBarCount : DayBarCount;
  if (ScreenSplitFlags & (2 | 4)) VisibleBarCount = saved;
  else saved = VisibleBarCount;
  if (!(ScreenSplitFlags & 1)) ScreenSplitFlags = 1 | 2;
  else if (ScreenSplitFlags & 2) ScreenSplitFlags = 1 | 4;
  else ScreenSplitFlags = 0;
  ChartDispAny();
}

platform::Status HatyuKaijoClick() {
  if (platform::Status s = MeigaraListLoad(); !s) return s;
  const store::WriteSubject master = store::WholeListSubject(MeigaraListPath());
  std::vector<int32_t> cleared;
  platform::Status saved;
  {
    platform::Transaction tx;  // every mark cleared, or none
    for (int32_t i = 1; i <= MeigaraCount && saved; ++i) {
      if (!(MeigaraList[i].Jyotai & 1)) continue;
      MeigaraList[i].Jyotai &= uint8_t(~1);
      cleared.push_back(i);
      saved = MeigaraRecSave(master, i);
      if (saved) ChartStatusText(0, 0, "発注解除　 ");
    }
    if (saved) saved = tx.Commit();
  }
  if (!saved) {
    // the file keeps every mark: so does the list
    for (int32_t i : cleared) MeigaraList[i].Jyotai |= 1;
    return saved;
  }
  ChartStatusText(ChartTrunc(ChartWindowWidth() * 0.35), 0, "発注銘柄全解除　 ", platform::clRed);
  return {};
}

// ---- memo ---------------------------------------------------------------------------------------

void MemoAutoToggle() {
  if (MemoAutoDisplay == 1) {
    MemoAutoDisplay = 0;
    MenuCaption("Memo", "メモ自動表示停止");
    WindowCaption(ChartCaptionBase);
  } else {
    MemoAutoDisplay = 1;
    MenuCaption("Memo", "メモ自動表示実施");
    WindowCaption(ChartCaptionBase + "メモPopUp");
  }
}

namespace {
// The stock whose bars the chart shows; the current stock when no stock's
// bars are in hand. The list position may have moved to another stock
// without the chart loading it: its memo is not the one the user looks at.
int32_t MemoStockCode() {
  if (ChartKind == ChartKindType::Kabuka && BarArray.Owner.Code >= 1001 && BarArray.Owner.Code < 9999)
    return BarArray.Owner.Code;
  return CurMeigaraCode;
}
std::string MemoStockName(int32_t code) {
  if (StockShown() && MeigaraList[CurMeigaraIndex].Code == code) return MeigaraList[CurMeigaraIndex].Name.Get();
  for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i)
    if (MeigaraList[i].Code == code) return MeigaraList[i].Name.Get();
  return "";
}
}  // namespace

void ChartMemoDisp() {
  const int32_t code = MemoStockCode();
  if (code < 1001) return;
  const std::string file = MemoPathOf(code);
  // the memo window takes the file (MemoFile) when it opens on it: typing it
  // holds for another stock is saved into that stock's memo first
  MemoTargetFile.clear();
  // The memo's own stock's name, not that of another one at the list position.
  std::string caption = std::to_string(code) + MemoStockName(code);
  std::string text;
  if (MemoAutoDisplay == 1 && MemoLoad(file, text) && !text.empty() && text.front() != '\n')
    caption += "(保有株自動表示)";
  nav::Open(nav::MemoFormOpen, ChartTell, file, caption);
}

void MemoShowClick() {
  if (IsSayaLegKind(ChartKind)) {
    callsite::SayaMemoOpen();
    return;
  }
  const uint8_t kept = MemoAutoDisplay;
  MemoAutoDisplay = 0;
  ChartMemoDisp();
  MemoAutoDisplay = kept;
}

// ---- status marks -------------------------------------------------------------------------------

namespace {
platform::Status StatusMarkToggle(uint8_t bit, const char* on, const char* off) {
  // the mark is kept in the chart's stock's entry of the list in hand
  MeigaraRecordType* entry = MeigaraEntryOf(ChartStock());
  if (!entry) return {};
  auto& j = entry->Jyotai;
  const uint8_t before = j;
  j ^= bit;
  if (platform::Status s = MeigaraRecSave(ChartStock()); !s) {
    j = before;  // the mark stays as the file has it
    return s;
  }
  ChartStatusText(ChartTrunc(ChartWindowWidth() * 0.8 * 0.31), 15, (j & bit) ? on : off);
  return {};
}
}  // namespace

platform::Status HyojiHoryuClick() { return StatusMarkToggle(64, "保留銘柄　　", "活動銘柄"); }
platform::Status MeigaraJyogaiClick() { return StatusMarkToggle(16, "銘柄除外　　　", "銘柄除外解除"); }

// ---- price volatility -----------------------------------------------------------------------------

platform::Status KabukaHendouRituClick() {
  // The swings over the stock's loaded bars: the detector scans the view, so
  // the view spans them while it runs (one bar alone would scan nothing).
  return KabukaHendouRituRun([](float& rate, int32_t& count) {
    struct ViewKept {
      int32_t first = ViewFirstBar, last = ViewLastBar;
      ~ViewKept() {
        ViewFirstBar = first;
        ViewLastBar = last;
      }
    } kept;
    ViewFirstBar = 1;
    ViewLastBar = LoadedBarCount;
    YamaTaniDraw(0, 65, rate, count);
  });
}

platform::Status KabukaHendouRituRun(const SwingRateDetector& detect) {
  RunFlag = 1;
  LoadedBarCount = KabukaRingCapacity();
  ChartStatusText(100, 80, "現在のリストの銘柄の株価変動率を算出します");
  const std::string answer = platform::CommandAsker().Input(
      "株価変動率算出", "銘柄表示保留にする基準変動率（基準未満を保留銘柄とする）", "20");
  if (Trim(answer).empty()) return {};  // no figure, no run
  const platform::Result<int64_t> typed = ReadNumber(answer, "基準変動率", INT32_MIN, INT32_MAX);
  if (!typed) return typed.status();
  const int32_t threshold = static_cast<int32_t>(typed.Value());
  const auto mode = platform::CommandAsker().YesNoCancel("現在の銘柄表示保留に追記して新規記録", "");
  if (mode == platform::DialogResult::Cancel) return {};
  ChartDispAny();

  // The run borrows two settings and gives them back however it ends (Esc included).
  struct Borrowed {
    uint8_t lines = TeisuRec.SystemLineFlags, percent = TeisuRec.YamataniPercent;
    Borrowed() {
      TeisuRec.SystemLineFlags = 0;
      TeisuRec.YamataniPercent = 20;
      ChartLongRun = 1;
    }
    ~Borrowed() {
      TeisuRec.SystemLineFlags = lines;
      TeisuRec.YamataniPercent = percent;
      ChartLongRun = 0;
    }
  } borrowed;
  const store::WriteSubject master = store::WholeListSubject(MeigaraListPath());
  platform::Status saved;
  {
    platform::Transaction tx;  // the marks go to the file in whole batches
    for (int32_t i = 1; i <= MeigaraCount && saved; ++i) {
      if (RunFlag == 0) {
        RunFlag = 1;
        break;
      }
      MeigaraRecordType& r = MeigaraList[i];
      CurMeigaraIndex = i;
      CurMeigaraCode = r.Code;
      CurMeigaraSlot = r.Slot;
      ChartStatusText(200, 100, Spaces(35) + "％");
      ChartStatusText(100, 100, std::to_string(i));
      ChartStatusText(150, 100, std::to_string(r.Code));
      IndicatorTableClear(1, LoadedBarCount);
      saved = KabukaLoad(r.Code, r.Slot, LoadedBarCount, LoadedBarCount);
      if (!saved) break;
      float rate = 0;
      int32_t swings = 0;
      detect(rate, swings);
      // a stock without a single swing keeps its key and its mark
      if (swings > 0) {
        char pct[32];
        std::snprintf(pct, sizeof pct, "%3.1f", double(rate) * 100);
        ChartStatusText(200, 100, r.Name.Get() + Spaces(6) + pct);
        const int32_t v = ChartTrunc(double(rate) * 100);
        r.SortKey = v;
        if (threshold >= v) r.Jyotai |= 64;
        else if (mode == platform::DialogResult::No) r.Jyotai &= uint8_t(~64);
        saved = MeigaraRecSave(master, i);
        if (saved) saved = tx.CommitIfDue();
      }
      platform::ProcessMessages();
    }
    if (saved) saved = tx.Commit();
  }
  // the bars in memory are the last stock's: the next load reads afresh
  PrevMeigaraCode = 0;
  // a failed batch is not in the file; the batches before it are
  if (!saved) return saved;
  ChartStatusText(100, 140, "リストを表示して、順位でソートして下さい。");
  return {};
}

// ---- group names, settings, calculator, help ------------------------------------------------------

void GroupNameChange(int32_t group) {
  if (group < 1 || group > 3) return;
  static const char* const kChng[] = {"GroupAChng", "GroupBChng", "GroupCChng"};
  static const char* const kList[] = {"GroupA", "GroupB", "GroupC"};
  static const char* const kReg[] = {"SyoyuGroupA", "SyoyuGroupB", "SyoyuGroupC"};
  static const char* const kMark[] = {"Ａ：", "Ｂ：", "Ｃ："};
  const std::string def = MenuCaptionOf(kChng[group - 1]);
  const std::string answer = platform::CommandAsker().Input("銘柄グループ名の変更", "銘柄グループ名を記入", def);
  // a prompt left as it was (or cancelled) keeps the name
  if (answer == def) return;
  TeisuRec.MeigaraGroupName[group].Set(answer);
  const std::string name = TeisuRec.MeigaraGroupName[group].Get();
  MenuCaption(kChng[group - 1], name);
  MenuCaption(kList[group - 1], name);
  MenuCaption(kReg[group - 1], kMark[group - 1] + name);
  ChartSettingsSave();
}

void SettingsWindowOpen() {
  TeisuOpener = OpenerTag::Chart;
  callsite::SettingsWindowOpen();
  callsite::KeyRefAlfabtRelease();
}

bool MenuDentakuClick() {
  for (const char* name : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk"}) {
    const std::string path = platform::FindOnPath(name);
    if (!path.empty()) return platform::StartProgram(path);
  }
  platform::CommandAsker().Inform("電卓がインストールされていません。");
  return false;
}

void ChartHelpClick() { HelpPageOpen(platform::CommandAsker(), "qvz/chart.html"); }

// ---- window sizes -----------------------------------------------------------------------------------

void MenuNilClick() {
  auto& w = ChartWindowLink;
  if (!w.GetBounds || !w.SetBounds || !w.ScreenSize) return;
  ChartDrawDone = 0;
  int32_t sw = 0, sh = 0, left = 0, top = 0, width = 0, height = 0;
  w.ScreenSize(sw, sh);
  w.GetBounds(left, top, width, height);
  const std::string cap = MenuCaptionOf("MenuNil");
  height = sh - 10;
  top = 0;
  const int32_t centred = ChartTrunc(sh * 1.3);
  std::string next;
  if (width == ChartTrunc(sw * 0.5) || cap == "拡大") {
    width = sw;
    left = 0;
    next = "中央";
  } else if (width == sw || cap == "中央" || cap == "縮小" || !(width == centred || cap == "左辺")) {
    width = centred;
    left = ChartTrunc((sw - width) * 0.5);
    next = "左辺";
  } else {
    width = ChartTrunc(sw * 0.9 * 0.5);
    left = 0;
    next = "拡大";
  }
  w.SetBounds(left, top, width, height);
  MenuCaption("MenuNil", next);
  int32_t m = 100;
  if (TeisuRec.ZenGamenFlags & 2)
    m = VisibleBarCount <= 60 ? 210 : VisibleBarCount <= 100 ? 200 : VisibleBarCount <= 200 ? 190 : 180;
  ChartRight = width - m;
  ChartDraw();
}

// ---- stock lists from pair lists ------------------------------------------------------------------

namespace {
// The pair list read for this command only: the spread chart's list stays loaded.
class PairListPeek {
 public:
  explicit PairListPeek(const std::string& path)
      : path_(SayaListPath), count_(SayaListCount), index_(CurSayaIndex),
        table_(&SayaListTable[-2], &SayaListTable[-2] + (SayaListMax + 5)) {
    SayaListPath = path;
    loaded_ = SayaListLoad();
  }
  ~PairListPeek() {
    std::copy(table_.begin(), table_.end(), &SayaListTable[-2]);
    SayaListPath = path_;
    SayaListCount = count_;
    CurSayaIndex = index_;
  }
  PairListPeek(const PairListPeek&) = delete;
  PairListPeek& operator=(const PairListPeek&) = delete;
  // The read of the list; on failure the table is not to be used.
  const platform::Status& status() const { return loaded_; }

 private:
  platform::Status loaded_;
  std::string path_;
  int32_t count_, index_;
  std::vector<SayaPairRecordType> table_;
};

bool Valid(const MeigaraRecordType& r) { return !(r.Jyotai & (8 | 16)); }
// Position of a code in the current list (in whatever order the list is).
int32_t IndexOfCode(int32_t code) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return i;
  return MeigaraNotFound;
}

void ListReplace(const std::vector<MeigaraRecordType>& found, const std::string& title) {
  for (size_t k = 0; k < found.size(); ++k) MeigaraList[int32_t(k) + 1] = found[k];
  MeigaraCount = int32_t(found.size());
  MeigaraList[MeigaraCount + 1] = MeigaraRecordType{};
  MeigaraList[MeigaraCount + 1].Code = 9999;
  CurMeigaraIndex = 1;
  ListTitle = title;
  ChartDispAny();
}
}  // namespace

void PairListStockList(const std::string& name) {
  const std::string path = SayaFolder + name + ".TRY";
  std::vector<MeigaraRecordType> found;
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!platform::ReportStatus(platform::CommandAsker(), look.status())) return;
  if (look.Value().IsFile()) {
    PairListPeek peek(path);
    if (!platform::ReportStatus(platform::CommandAsker(), peek.status())) return;
    for (int32_t i = 1; i <= SayaListCount; ++i) {
      const int32_t pair = SayaListTable[i].PairCode;
      for (int32_t code : {pair / 10000, pair % 10000}) {
        const int32_t at = IndexOfCode(code);
        if (at == MeigaraNotFound || !Valid(MeigaraList[at])) continue;
        bool taken = false;
        for (const auto& f : found) taken = taken || f.Code == code;
        if (!taken) found.push_back(MeigaraList[at]);
      }
    }
  }
  if (found.empty()) {
    platform::CommandAsker().Inform("銘柄無し");
    return;
  }
  ListReplace(found, name + "銘柄");
}

void PairHoldingStockList() {
  // the list in force comes back when no leg is marked
  std::vector<MeigaraRecordType> kept(&MeigaraList[1], &MeigaraList[1] + std::max(MeigaraCount, 0));
  const std::string keptTitle = ListTitle;
  const int32_t keptIndex = CurMeigaraIndex;
  auto giveBack = [&] {
    for (size_t k = 0; k < kept.size(); ++k) MeigaraList[int32_t(k) + 1] = kept[k];
    MeigaraCount = int32_t(kept.size());
    MeigaraList[MeigaraCount + 1] = MeigaraRecordType{};
    MeigaraList[MeigaraCount + 1].Code = 9999;
    ListTitle = keptTitle;
    CurMeigaraIndex = keptIndex;
  };
  // A failed read or save shows why and gives the list in force back.
  auto failed = [&](const platform::Status& st) {
    if (st) return false;
    giveBack();
    platform::ReportStatus(platform::CommandAsker(), st);
    return true;
  };
  if (failed(MeigaraListLoad())) return;
  for (int32_t i = 1; i <= MeigaraCount; ++i) MeigaraList[i].SayaFlag &= uint8_t(~2);
  const std::string path = SayaFolder + "鞘保有.TRY";
  // A pair list that cannot be looked at is no list without pairs: the marks
  // are not saved cleared.
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (failed(look.status())) return;
  if (look.Value().IsFile()) {
    PairListPeek peek(path);
    if (failed(peek.status())) return;
    for (int32_t p = 1; p <= SayaListCount; ++p) {
      const int32_t pair = SayaListTable[p].PairCode;
      for (int32_t code : {pair / 10000, pair % 10000}) {
        const int32_t at = IndexOfCode(code);
        if (at == MeigaraNotFound || !Valid(MeigaraList[at])) continue;
        MeigaraList[at].SayaFlag |= 2;
        MeigaraList[at].Hoyu |= 1;
      }
    }
  }
  if (failed(MeigaraListSave(store::WholeListSubject(MeigaraListPath())))) return;
  std::vector<MeigaraRecordType> found;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].SayaFlag & 2) found.push_back(MeigaraList[i]);
  if (found.empty()) {
    // the list in force comes back as the master list now stands: the pair
    // marks just cleared stay cleared when it is saved later
    if (failed(MeigaraListFromMaster(kept))) return;
    giveBack();
    platform::CommandAsker().Inform("銘柄無し");
    return;
  }
  ListReplace(found, "鞘保有銘柄");
}
