// The whole-list runs of the golden test, on the demo data of a fixed day.
// Each case starts from the master list as the current list and the daily
// bars; the cases run in the table's order and each sees what the ones
// before it left (the same in every revision, the order being fixed).
#include "GoldenRuns.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "DialogsAsker.h"
#include "RecordingCanvas.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/ListState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "frame/StartUp.h"
#include "lists/LinerScreen.h"
#include "lists/ListMake.h"
#include "lists/ListMaker.h"
#include "lists/ListMakerScreens.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraYamaTani.h"
#include "lists/PbrScreen.h"
#include "lists/RecioScreen.h"
#include "lists/SimRun.h"
#include "pairs/SayaKensyutu.h"
#include "pairs/SayaKumiawase.h"
#include "pairs/SayaRanking.h"
#include "pairs/SayaTekikaku.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/TextGrid.h"
#include "prices/KabukaGt.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace golden {

int DemoMake(const std::string& folder);  // DemoMake.cpp

namespace {

namespace fs = std::filesystem;

// The demo is made as on this day (a Saturday): its day files end on the
// Friday before, 2025-02-28, fourteen months after the first one.
constexpr int kDemoYear = 2025, kDemoMonth = 3, kDemoDay = 1;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An FNV-style hash over 8-byte words (the last one zero-padded), then the
// length: quick enough for the price files in a sanitizer build.
uint64_t Fnv(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  const size_t n = bytes.size();
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + k, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  uint64_t w = 0;
  std::memcpy(&w, bytes.data() + k, n - k);
  h = (h ^ w) * 1099511628211ull;
  return (h ^ n) * 1099511628211ull;
}

// Every file of the data folder: size, modification time and content hash.
struct FileState {
  uintmax_t size = 0;
  fs::file_time_type time{};
  uint64_t hash = 0;
};
using Snapshot = std::map<std::string, FileState>;

// A file whose size and time did not change keeps its hash from `before`.
Snapshot Take(const std::string& root, const Snapshot* before) {
  Snapshot out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), root).generic_string();
    FileState st;
    st.size = e.file_size();
    st.time = e.last_write_time();
    if (before) {
      auto it = before->find(rel);
      if (it != before->end() && it->second.size == st.size && it->second.time == st.time) {
        st.hash = it->second.hash;
        out[rel] = st;
        continue;
      }
    }
    std::string bytes = ReadAll(e.path());
    // the record of the files read says in its first record which data
    // folder wrote it (what the folder is on this disk): not the run's
    if (rel == "株価読込記録.dat") bytes.replace(0, std::min<size_t>(bytes.size(), 40), std::min<size_t>(bytes.size(), 40), '\0');
    st.hash = Fnv(bytes);
    out[rel] = st;
  }
  return out;
}

std::string Hex(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Answers Yes to every question and keeps every text shown.
struct YesDialogs : platform::DialogService {
  std::string shown;
  platform::DialogResult ConfirmYesNo(const std::string& t, const std::string& c, platform::DialogPos) override {
    shown += "yesno\t" + c + "\t" + t + "\n";
    return platform::DialogResult::Yes;
  }
  platform::DialogResult ConfirmYesNoCancel(const std::string& t, const std::string& c, platform::DialogPos) override {
    shown += "yesnocancel\t" + c + "\t" + t + "\n";
    return platform::DialogResult::Yes;
  }
  void Information(const std::string& t, const std::string& c, platform::DialogPos) override {
    shown += "info\t" + c + "\t" + t + "\n";
  }
  void Warning(const std::string& t, const std::string& c, platform::DialogPos) override {
    shown += "warning\t" + c + "\t" + t + "\n";
  }
  std::string InputBox(const std::string& c, const std::string& p, const std::string& def) override {
    shown += "input\t" + c + "\t" + p + "\t" + def + "\n";
    return def;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// The start-up's view: no window, every question answered Yes.
struct HeadlessView : StartUpView {
  bool StartAsk(const std::string&, const std::string&) override { return true; }
  void StartInform(const std::string&, const std::string&) override {}
  void StartWarn(const std::string&, const std::string&) override {}
  int FormWidth() override { return 1024; }
  int FormHeight() override { return 768; }
  int CanvasFontSize() override { return font_; }
  void SetCanvasFontSize(int size) override { font_ = size; }
  std::string CanvasFontName() override { return name_; }
  void SetCanvasFontName(const std::string& name) override { name_ = name; }
  void CanvasTextOut(int, int, const std::string&) override {}
  platform::Canvas* MainCanvas() override { return nullptr; }
  void ShowFontHint(const std::string&) override {}
  void ShowNewsletter(const std::string&) override {}
  int font_ = 10;
  std::string name_ = "ＭＳ ゴシック";
};

// What a case leaves besides its files.
struct Texts {
  std::vector<Item> items;
  void Add(const std::string& name, const std::string& text) { items.push_back({name, text}); }
};

std::string StatusText(const platform::Status& s) { return s ? std::string("ok") : "error: " + s.Text(); }

std::string GridText(const TextGrid& g) {
  std::string out;
  for (int r = 0; r < g.RowCount(); ++r) {
    std::string line;
    for (int c = 0; c < g.ColCount(); ++c) line += (c ? "\t" : "") + g.Cell(c, r);
    out += line + "\n";
  }
  return out;
}

std::string CanvasText(const velmora_test::RecordingCanvas& c) {
  std::string out;
  for (const auto& t : c.texts) out += std::to_string(t.x) + "," + std::to_string(t.y) + "\t" + t.text + "\n";
  return out;
}

std::string ListText() {
  std::string out = "title\t" + ListTitle + "\ncount\t" + std::to_string(MeigaraCount) + "\n";
  for (int32_t i = 1; i <= MeigaraCount; ++i) out += std::to_string(MeigaraList[i].Code) + "\n";
  return out;
}

std::string SimText(const platform::Result<SimOutcome>& r) {
  if (!r) return "error: " + r.status().Text() + "\n";
  const SimOutcome& o = r.Value();
  std::string out = "end\t" + std::to_string(int(o.End)) + "\nstoppedAt\t" + std::to_string(o.StoppedAt) +
                    "\nevaluated\t" + std::to_string(o.Evaluated) + "\nrows\t" + std::to_string(o.Rows) + "\ncounts";
  for (int32_t c : o.Counts) out += "\t" + std::to_string(c);
  out += "\ncsv\n";
  for (const std::string& l : o.CsvLines) out += l + "\n";
  return out;
}

int32_t LastDay() { return PrevTradingDay(EncodeDay(kDemoYear, kDemoMonth, kDemoDay)); }

// ---- the list maker's runs -------------------------------------------------------------------

void Yukou(Texts& t) {
  TextGrid grid;
  YukouGridSetup(grid);
  YukouOptions o;
  auto r = YukouRun(o, LastDay(), RatioGeometryFor(1000, 750), grid);
  std::string out = StatusText(r.status());
  if (r) out += "\nstopped\t" + std::to_string(r.Value().stopped) + "\nnoFolder\t" + std::to_string(r.Value().noFolder) +
                "\neffective\t" + std::to_string(r.Value().effective);
  t.Add("outcome.txt", out + "\n");
  t.Add("grid.txt", GridText(grid));
}

void TaisyakuKatsudou(Texts& t) {
  CurAshi = AshiType::Day;
  t.Add("outcome.txt", std::string(TaisyakuKatsudouListMake() ? "true" : "false") + "\n");
}

void ScreenOutcome(Texts& t, const platform::Result<ScreenRunOutcome>& r, const velmora_test::RecordingCanvas& c) {
  t.Add("outcome.txt", StatusText(r.status()) + "\n");
  t.Add("canvas.txt", CanvasText(c));
}

// A screen that draws its progress: run on a recording canvas, its outcome and drawing kept.
template <class Run>
void CanvasScreen(Texts& t, Run run) {
  velmora_test::RecordingCanvas c(1000, 750);
  ScreenOutcome(t, run(&c), c);
}
void Kiso(Texts& t) { CanvasScreen(t, KisoCalcRun); }
void Seiseki(Texts& t) { CanvasScreen(t, SeisekiRun); }
void Tukiashi(Texts& t) { CanvasScreen(t, TukiashiHyokaRun); }
void Nenashi(Texts& t) { CanvasScreen(t, Nenashi10YearRun); }

UniverseChoice AllStocks() {
  UniverseChoice u;
  u.genList = false;
  u.all = true;
  return u;
}

// The default tests (equity ratio, book value) or the ratio of the close on
// the base day to the book value, which reads the bars.
void Pbr(Texts& t, bool ratio) {
  TextGrid grid;
  PbrGridSetup(grid);
  PbrRunOptions o;
  if (ratio) {
    o.conditions.jiko = o.conditions.hito = false;
    o.conditions.pbr = true;
    o.conditions.pbrMax = "1.2";
    o.target = 4;
    o.baseDate = EncodeDay(2024, 10, 1);  // before the new listing: it has no close there
  }
  o.universe = AllStocks();
  if (!ratio) o.baseDate = LastDay();
  auto r = PbrRun(o, grid);
  std::string out = StatusText(r.status());
  if (r) out += "\nemptyUniverse\t" + std::to_string(r.Value().emptyUniverse) + "\nbadDate\t" +
                std::to_string(r.Value().badDate) + "\nhits\t" + std::to_string(r.Value().hits);
  t.Add("outcome.txt", out + "\n");
  t.Add("grid.txt", GridText(grid));
}

void Liner(Texts& t, AshiType ashi, int32_t count, int32_t target) {
  TextGrid grid;
  LinerGridSetup(grid);
  LinerOptions o;
  o.universe = AllStocks();
  o.ashi = ashi;
  o.count = count;
  o.target = target;
  o.date = LastDay();
  auto r = LinerRun(o, grid);
  std::string out = StatusText(r.status());
  if (r) {
    const LinerOutcome& v = r.Value();
    out += "\nemptyUniverse\t" + std::to_string(v.emptyUniverse) + "\nstopped\t" + std::to_string(v.stopped) +
           "\nreferenceDate\t" + std::to_string(v.referenceDate) + "\nevaluated\t" + std::to_string(v.evaluated) +
           "\nrising\t" + std::to_string(v.rising) + "\nfalling\t" + std::to_string(v.falling);
  }
  t.Add("outcome.txt", out + "\n");
  t.Add("grid.txt", GridText(grid));
}

void Recio(Texts& t, const RecioOptions& o, int32_t group, int32_t sort) {
  auto r = RecioRun(o);
  std::string out = StatusText(r.status());
  if (r) {
    const RecioOutcome& v = r.Value();
    out += "\noutOfRange\t" + std::to_string(v.outOfRange) + "\nnoBase\t" + std::to_string(v.noBase) +
           "\npickerDate\t" + std::to_string(v.pickerDate) + "\ncomputed\t" + std::to_string(v.computed);
  }
  TextGrid grid;
  RecioGridSetup(grid);
  auto listed = RecioList(group, sort, grid);
  out += "\nlisted\t" + (listed ? std::to_string(listed.Value()) : "error: " + listed.status().Text());
  t.Add("outcome.txt", out + "\n");
  t.Add("grid.txt", GridText(grid));
}

// The peak-and-trough yearly rates of every stock over the last 250 bars.
void YamaTani(Texts& t) {
  ViewLastBar = 1000;
  ViewFirstBar = 750;
  YamaTaniRates.clear();
  std::string out = StatusText(YamaTaniYearRatio()) + "\n";
  for (const auto& [code, r] : YamaTaniRates)
    out += std::to_string(code) + "\t" + std::to_string(r.YearRate) + "\t" + std::to_string(r.ChoYearRate) + "\n";
  t.Add("outcome.txt", out);
}

// ---- the simulations ---------------------------------------------------------------------------

// The simulation bar of the date on the first stock's bars of the kind.
int32_t SimBar(AshiType kind, int32_t date) {
  CurAshi = kind;
  if (!SimFirstStockLoad()) return 0;
  return SimBarOfDate(date);
}

void Sim(Texts& t, const std::function<platform::Result<SimOutcome>(const SimView&)>& run) {
  velmora_test::RecordingCanvas c(1000, 750);
  SimView view;
  view.Canvas = &c;
  std::string caption;
  view.SetCaption = [&](const std::string& s) { caption += s + "\n"; };
  t.Add("outcome.txt", SimText(run(view)));
  t.Add("canvas.txt", CanvasText(c));
  t.Add("caption.txt", caption);
}

const int32_t kSimDate = EncodeDay(2025, 1, 31);

// ---- the pair screens ---------------------------------------------------------------------------

std::string BasicPairList() { return SayaFolder + "鞘基本.TRY"; }

std::string PairListText() {
  std::string out = "path\t" + fs::path(SayaListPath).filename().string() + "\ncount\t" + std::to_string(SayaListCount) +
                    "\n";
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    const SayaPairRecordType& p = SayaListTable[i];
    out += std::to_string(p.Number) + "\t" + std::to_string(p.PairCode) + "\t" + std::to_string(p.SortKey) + "\n";
  }
  return out;
}

// The basic pair list as the open list, the daily bars, the last 120 bars in view.
bool PairListOpen(const std::string& path, AshiType ashi = AshiType::Day) {
  SayaListPath = path;
  if (!SayaListLoad()) return false;
  CurSayaIndex = 1;
  CurAshi = ashi;
  ViewLastBar = 1000;
  VisibleBarCount = 120;
  ViewFirstBar = 881;
  return true;
}

void Ranking(Texts& t, AshiType ashi) {
  if (!PairListOpen(BasicPairList(), ashi)) return t.Add("outcome.txt", "no pair list\n");
  platform::Status problem;
  const std::vector<SayaRankResult> r = SayaStcasRanks(problem);
  std::string out = StatusText(problem) + "\n";
  for (size_t i = 0; i < r.size(); ++i)
    out += std::to_string(i + 1) + "\t" + std::to_string(r[i].SortKey) + "\t" + std::to_string(r[i].Reverse) + "\n";
  t.Add("outcome.txt", out);
}

void Detect(Texts& t, const std::function<platform::Status(const SayaSeriesLoader&)>& run) {
  if (!PairListOpen(BasicPairList())) return t.Add("outcome.txt", "no pair list\n");
  const platform::Status s = run(SayaSeriesLoaderFromPrices());
  t.Add("outcome.txt", StatusText(s) + "\n");
  t.Add("pairs.txt", PairListText());
}

// The exit rule a pair hit, as the outcome names it.
const char* RuleName(SayaKessaiRule r) {
  switch (r) {
    case SayaKessaiRule::Target: return "目標達成";
    case SayaKessaiRule::LowProfit1: return "薄利年利1";
    case SayaKessaiRule::LowProfit2: return "薄利年利2";
    case SayaKessaiRule::StopLoss: return "損切";
    case SayaKessaiRule::Period: return "期間経過";
    case SayaKessaiRule::LossRecover: return "損失回復";
    default: return "";
  }
}

void KessaiDetect(Texts& t) {
  if (!PairListOpen(BasicPairList())) return t.Add("outcome.txt", "no pair list\n");
  std::vector<SayaKessaiRule> hits;
  const platform::Result<bool> done = SayaKessaiDetect(SayaSeriesLoaderFromPrices(), 1000, &hits);
  std::string out = std::string(done && done.Value() ? "true" : "false") + "\n";
  for (SayaKessaiRule h : hits) out += std::to_string(int(h)) + "\t" + RuleName(h) + "\n";
  t.Add("outcome.txt", out);
  t.Add("pairs.txt", PairListText());
}

// Entries for the exit detections: pair i entered 20 to 79 bars before the
// newest at the legs' closes of that bar, every other pair reversed; the list saved.
void Entries(Texts& t) {
  if (!PairListOpen(BasicPairList())) return t.Add("outcome.txt", "no pair list\n");
  const SayaSeriesLoader load = SayaSeriesLoaderFromPrices();
  std::string out;
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    SayaPairRecordType& p = SayaListTable[i];
    SayaKSeriesType s;
    if (!load(p, s)) {
      out += std::to_string(i) + "\tno series\n";
      continue;
    }
    const SayaKBarType& b = s.Bars[size_t(1000 - 20 - i * 7 % 60)];
    const bool swapped = (p.Flags & 1) != 0;
    p.ShikakeDate = b.Date;
    p.ShikakeKabukaA = swapped ? b.CloseB : b.CloseA;
    p.ShikakeKabukaB = swapped ? b.CloseA : b.CloseB;
    if (i % 2) p.Flags = uint8_t(p.Flags | 2);
    out += std::to_string(i) + "\t" + std::to_string(b.Date) + "\t" + std::to_string(b.CloseA) + "\t" +
           std::to_string(b.CloseB) + "\t" + std::to_string(b.SayaClose) + "\n";
  }
  t.Add("outcome.txt", StatusText(SayaListSave(store::WholeListSubject(SayaListPath))) + "\n" + out);
}

void Tekikaku(Texts& t, uint8_t universe) {
  saya::TekikakuParams p;
  p.Universe = universe;
  p.SearchDate = 0;
  auto r = saya::SayaTekikakuRun(p);
  std::string out = StatusText(r.status()) + "\n";
  if (r) {
    const saya::TekikakuOutcome& v = r.Value();
    out += "searchDate\t" + std::to_string(v.searchDate) + "\nscreened\t" + std::to_string(v.screened) + "\ndone\t" +
           std::to_string(v.done) + "\ntotal\t" + std::to_string(v.total) + "\nkept\t" + std::to_string(v.kept) + "\n";
    for (size_t i = 0; i < v.passed.size(); ++i)
      out += std::to_string(v.passed[i].Code) + "\t" + std::to_string(v.marketOku[i]) + "\n";
  }
  t.Add("outcome.txt", out);
}

void Kumiawase(Texts& t, int32_t method, bool soukan) {
  saya::KumiawaseParams p;
  p.Method = method;
  p.SoukanTest = soukan;
  p.UnitLimit = 1500000;
  saya::KumiawaseLists lists;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& r = MeigaraList[i];
    if (r.Code <= 1300) continue;
    if (method == 1 || method == 4) (r.Code < 5000 ? lists.first : lists.second).push_back(r);
    else lists.first.push_back(r);
  }
  auto r = saya::SayaKumiawaseRun(p, lists);
  std::string out = StatusText(r.status()) + "\n";
  if (r) {
    const saya::KumiawaseOutcome& v = r.Value();
    out += "searchDate\t" + std::to_string(v.searchDate) + "\nfirst\t" + std::to_string(v.firstDone) + "/" +
           std::to_string(v.firstTotal) + "\ncandidates\t" + std::to_string(v.candidates) + "\nstopped\t" +
           std::to_string(v.stopped) + "\ncapped\t" + std::to_string(v.capped) + "\nkept\t" + std::to_string(v.kept) +
           "\ndeclined\t" + std::to_string(v.declined) + "\n";
    for (const saya::KumiawasePair& pr : v.pairs) {
      out += std::to_string(pr.rec.PairCode);
      for (const std::string& c : pr.cells) out += "\t" + c;
      out += "\n";
    }
  }
  t.Add("outcome.txt", out);
}

struct Case {
  const char* name;
  std::function<void(Texts&)> run;
};

std::vector<Case> Cases() {
  const int32_t last = LastDay();
  RecioOptions recioNewest;
  recioNewest.date = EncodeDay(2025, 1, 10);
  recioNewest.toNewest = true;
  RecioOptions recioDay;
  recioDay.date = EncodeDay(2024, 2, 1);
  recioDay.baseOnDay = true;
  return {
      {"yukou", Yukou},
      {"taisyaku_katsudou", TaisyakuKatsudou},
      {"kiso", Kiso},
      {"seiseki", Seiseki},
      {"tukiashi_hyoka", Tukiashi},
      {"nenashi_10year", Nenashi},
      {"pbr", [](Texts& t) { Pbr(t, false); }},
      {"pbr_ratio", [](Texts& t) { Pbr(t, true); }},
      {"liner_month", [](Texts& t) { Liner(t, AshiType::Month, 3, 2); }},
      {"liner_week", [](Texts& t) { Liner(t, AshiType::Week, 8, 5); }},
      {"liner_day", [](Texts& t) { Liner(t, AshiType::Day, 20, 3); }},
      {"recio_newest", [=](Texts& t) { Recio(t, recioNewest, 0, 0); }},
      {"recio_day", [=](Texts& t) { Recio(t, recioDay, 7, 1); }},
      {"yamatani", YamaTani},
      {"sim_ashi_day", [](Texts& t) {
         const int32_t b = SimBar(AshiType::Day, kSimDate);
         Sim(t, [=](const SimView& v) { return AshiBunsekiRun(v, AshiType::Day, b, false); });
       }},
      {"sim_ashi_week", [](Texts& t) {
         const int32_t b = SimBar(AshiType::Week, kSimDate);
         Sim(t, [=](const SimView& v) { return AshiBunsekiRun(v, AshiType::Week, b, true); });
       }},
      {"sim_santen", [](Texts& t) {
         const int32_t b = SimBar(AshiType::Day, kSimDate);
         Sim(t, [=](const SimView& v) { return SantenChrgRun(v, b, 1); });
       }},
      {"sim_qvz_day", [](Texts& t) {
         const int32_t b = SimBar(AshiType::Day, kSimDate);
         Sim(t, [=](const SimView& v) { return QVZSihyoRun(v, AshiType::Day, b, 1); });
       }},
      {"sim_qvz_week", [](Texts& t) {
         const int32_t b = SimBar(AshiType::Week, kSimDate);
         Sim(t, [=](const SimView& v) { return QVZSihyoRun(v, AshiType::Week, b, 1); });
       }},
      {"sim_pnf", [](Texts& t) {
         const int32_t a = SimBar(AshiType::Day, EncodeDay(2024, 9, 2));
         Sim(t, [=](const SimView& v) { return PointFigureRun(v, a); });
       }},
      {"sim_tk", [=](Texts& t) {
         const int32_t b = SimBar(AshiType::Day, last);
         Sim(t, [=](const SimView& v) { return TKhouRun(v, b); });
       }},
      {"saya_ranking_demo", [](Texts& t) { Ranking(t, AshiType::Day); }},
      {"saya_tekikaku_tokyo1", [](Texts& t) { Tekikaku(t, 1); }},
      {"saya_tekikaku_list", [](Texts& t) { Tekikaku(t, 8); }},
      {"saya_kumiawase_0", [](Texts& t) { Kumiawase(t, 0, false); }},
      {"saya_kumiawase_1", [](Texts& t) { Kumiawase(t, 1, false); }},
      {"saya_kumiawase_2", [](Texts& t) { Kumiawase(t, 2, true); }},
      {"saya_kumiawase_4", [](Texts& t) { Kumiawase(t, 4, false); }},
      // the ranking and the detections over the pairs this one leaves
      {"saya_kumiawase_3", [](Texts& t) { Kumiawase(t, 3, false); }},
      {"saya_ranking", [](Texts& t) { Ranking(t, AshiType::Day); }},
      {"saya_ranking_week", [](Texts& t) { Ranking(t, AshiType::Week); }},
      {"saya_detect_stcas", [](Texts& t) {
         Detect(t, [](const SayaSeriesLoader& l) {
           return SayaStcasDetect(store::WholeListSubject(SayaListPath), l, ViewFirstBar, ViewLastBar);
         });
       }},
      {"saya_detect_parabolic", [](Texts& t) {
         Detect(t, [](const SayaSeriesLoader& l) {
           return SayaParabolicDetect(store::WholeListSubject(SayaListPath), l, ViewFirstBar, ViewLastBar);
         });
       }},
      {"saya_detect_bollinger", [](Texts& t) {
         Detect(t, [](const SayaSeriesLoader& l) {
           return SayaBollingerDetect(store::WholeListSubject(SayaListPath), l, ViewFirstBar, ViewLastBar);
         });
       }},
      {"saya_entries", Entries},
      {"saya_kessai", KessaiDetect},
      {"saya_kessai_file", [](Texts& t) {
         Detect(t, [](const SayaSeriesLoader& l) { return SayaKessaiKensyutu(BasicPairList(), l, 1000); });
       }},
  };
}

// A file up to kWholeFile bytes is kept whole; a larger one as its size and
// the hash of every 4 KiB block (the offset of a difference is then known).
constexpr size_t kWholeFile = 16 * 1024, kBlock = 4096;

Item FileItem(const std::string& rel, const std::string& bytes) {
  if (bytes.size() <= kWholeFile) return {"files/" + rel, bytes};
  std::string out = "size\t" + std::to_string(bytes.size()) + "\nhash\t" + Hex(Fnv(bytes)) + "\n";
  for (size_t at = 0; at < bytes.size(); at += kBlock)
    out += std::to_string(at) + "\t" + Hex(Fnv(bytes.substr(at, kBlock))) + "\n";
  return {"files/" + rel + ".blocks", out};
}

// The demo has no company data: every stock gets an industry (its code
// thousand, so that the same-industry pairs have candidates), a book value
// per share, an equity ratio, its issued shares and (in the list) a PBR, made
// up from its code, for the value screens to find something.
platform::Status StockDataSeed() {
  if (platform::Status s = MeigaraListLoad(); !s) return s;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const int32_t code = MeigaraList[i].Code;
    if (code <= 1300 || code >= 9999) continue;
    if (platform::Status s = MeigaraDataLoad(code); !s) return s;
    if (MeigaraData.Code != code) {
      MeigaraData = MeigaraDataRecordType{};
      MeigaraData.Code = uint16_t(code);
    }
    // named as the list names it, whichever stock the list has in hand (a
    // record read while its stock was not the current one came unnamed before)
    MeigaraData.Name.SetRaw(MeigaraList[i].Name.Raw().substr(0, 46));
    MeigaraData.Gyosyu = uint8_t(code / 1000);
    MeigaraData.Bps = 800 + code * 37 % 3000;
    MeigaraData.JikoShihonHi = float(50 + code * 13 % 50);
    MeigaraData.HakkoKabusu = 5000 + code * 101 % 200000;
    store::SubjectHolder stock;  // each stock of the run written as its own subject
    stock.FillStock(code, MeigaraList[i].Slot);
    if (platform::Status s = MeigaraDataSave(stock.Subject()); !s) return s;
    MeigaraList[i].PBR = float(code * 7 % 150) / 100;
  }
  return MeigaraListSave(store::WholeListSubject(MeigaraListPath()));
}

std::string DigestText(const Snapshot& s) {
  std::string out;
  for (const auto& [rel, st] : s) out += rel + "\t" + std::to_string(st.size) + "\t" + Hex(st.hash) + "\n";
  return out;
}

}  // namespace

std::vector<CaseResult> RunAll(const std::string& folder, std::string& failure) {
  std::vector<CaseResult> results;
  const std::string df = platform::IncludeTrailingSlash(folder);
  YesDialogs dialogs;
  platform::SetDialogService(&dialogs);
  struct Restore {
    ~Restore() { platform::SetDialogService(nullptr); }
  } restore;

  // The demo data as `make run` makes it on the fixed day.
  platform::SetFixedClock(EncodeDay(kDemoYear, kDemoMonth, kDemoDay), 9, 0);
  if (DemoMake(df) != 0) {
    failure = "the demo data could not be made";
    return results;
  }
  // A first start in the folder, then the read of every day file on the
  // evening of the last one.
  platform::SetFixedClock(LastDay(), 20, 0);
  if (::chdir(folder.c_str()) != 0) {
    failure = "cannot enter " + folder;
    return results;
  }
  HeadlessView view;
  if (platform::Status s = StartUpOnce(df, view); !s) {
    failure = "start-up: " + s.Text();
    return results;
  }
  // what the main window runs after the start-up, and the price window before its F2
  if (platform::Status s = EveryRunStores(); !s) {
    failure = "stores: " + s.Text();
    return results;
  }
  if (platform::Status s = PairSettingsEveryRun(); !s) {
    failure = "pair settings: " + s.Text();
    return results;
  }
  if (platform::Status s = KabukaShutokuPrepare(); !s) {
    failure = "price window: " + s.Text();
    return results;
  }
  if (platform::Status s = KabukaShutokuRun(velmora_test::TestAsker()); !s) {
    failure = "price read: " + s.Text();
    return results;
  }
  if (platform::Status s = StockDataSeed(); !s) {
    failure = "stock data: " + s.Text();
    return results;
  }
  Snapshot before = Take(df, nullptr);
  results.push_back({"input", {{"digest.txt", DigestText(before)}, {"dialogs.txt", dialogs.shown}}});

  for (const Case& c : Cases()) {
    dialogs.shown.clear();
    if (!MeigaraListLoad()) {
      failure = std::string(c.name) + ": the master list cannot be read";
      return results;
    }
    ListTitle = "活動銘柄";
    CurAshi = AshiType::Day;
    RunFlag = 1;
    Texts t;
    c.run(t);
    t.Add("list.txt", ListText());
    t.Add("dialogs.txt", dialogs.shown);
    Snapshot after = Take(df, &before);
    CaseResult r{c.name, t.items};
    std::string deleted;
    for (const auto& [rel, st] : after) {
      auto it = before.find(rel);
      if (it != before.end() && it->second.hash == st.hash && it->second.size == st.size) continue;
      r.items.push_back(FileItem(rel, ReadAll(fs::path(df) / rel)));
    }
    for (const auto& [rel, st] : before)
      if (!after.count(rel)) deleted += rel + "\n";
    if (!deleted.empty()) r.items.push_back({"deleted.txt", deleted});
    results.push_back(std::move(r));
    before = std::move(after);
  }
  return results;
}

bool WriteExpected(const std::vector<CaseResult>& results, const std::string& root, std::string& failure) {
  std::error_code ec;
  for (const CaseResult& c : results) {
    const fs::path dir = fs::path(root) / c.name;
    fs::remove_all(dir, ec);
    for (const Item& i : c.items) {
      const fs::path p = dir / i.name;
      fs::create_directories(p.parent_path(), ec);
      std::ofstream out(p, std::ios::binary);
      out.write(i.bytes.data(), std::streamsize(i.bytes.size()));
      if (!out) {
        failure = "cannot write " + p.string();
        return false;
      }
    }
  }
  return true;
}

}  // namespace golden
