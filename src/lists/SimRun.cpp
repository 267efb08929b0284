/*
 * Runs the five simulations over the whole stock list and delivers their results to the list
 * records, the canvas, CSV lines and a SimOutcome. Each run takes its date from the first stock
 * (the bar analysis with split adjustment switched on for its duration), then StocksRun loads the
 * stocks in order and computes them in parallel into one slot per stock. A serial pass afterwards
 * writes the records and draws the rows. The list is saved only by a run that was not stopped,
 * while the runs that write a CSV do so even then. RunFlag at 0 stops a run.
 */
#include "lists/SimRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/AppState.h"
#include "chart/ChartCalParallel.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

const char* const SantenCsvName = "三点チャージ.Csv";
const char* const QvzDayCsvName = "日足ＱＶＺ指標法.Csv";
const char* const QvzWeekCsvName = "週足ＱＶＺ指標法.Csv";
const char* const PnFCsvName = "PointFigur.Csv";
const char* const TKhouCsvName = "ＴＫ法.Csv";
const char* const SimDateOutsideText = "シミュレーション期日が先頭銘柄の株価データの範囲外です。";

// Under the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4. The
// value must fit in int32_t.
int32_t SimRound(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// A canvas of 1032 by 776 with eighths = 7.5 gives Fw 903, Fh 728, Left 64, Top 19 and Y0 92. The
// width is seven eighths of the canvas in any case; eighths sets the height alone.
SimFrame SimFrameOf(int32_t w, int32_t h, double eighths) {
  SimFrame f;
  f.W = w;
  f.H = h;
  f.Fw = SimRound(w * 7 * 0.125);
  f.Fh = SimRound(h * eighths * 0.125);
  f.Left = SimRound((w - f.Fw) * 0.5);
  f.Top = SimRound((h - f.Fh) * 0.5 - 5);
  f.Y0 = f.Top + SimRound(f.Fh * 0.1);
  return f;
}

// Ends in a slash so that CsvWrite can append the file name directly. DataFolder is joined as it
// is and has to bring its own separator.
std::string SimultnFolder() { return DataFolder + "Simultn/"; }

namespace {

using platform::Canvas;
using platform::Color;

constexpr const char* kStopMessage = "シミュレーションが中断されました。";

// Text on the run's canvas: white background, 12-pixel type, black unless told.
class Pen {
 public:
  // Without a canvas every drawing call returns at once, so a run can go through with no window
  // and still fill its records and CSV lines.
  explicit Pen(const SimView& v) : c_(v.Canvas) {
    if (!c_) return;
    c_->SetBrushStyle(platform::BrushStyle::Solid);
    c_->SetBrushColor(platform::clWhite);
    c_->SetFontName("ＭＳ Ｐゴシック");
    Normal();
    c_->SetFontColor(platform::clBlack);
  }
  void Normal() {
    if (c_) c_->SetFontHeight(-12);
  }
  void Points(int pt) {
    if (c_) c_->SetFontSize(pt);
  }
  // A row that a later row overwrites need not be drawn at all.
  void Mute(bool m) { muted_ = m; }
  void Text(int32_t x, int32_t y, const std::string& s, Color color = platform::clBlack) {
    if (!c_ || muted_) return;
    c_->SetFontColor(color);
    c_->TextOut(x, y, s);
    // Back to black, so a colour lasts for one call.
    c_->SetFontColor(platform::clBlack);
  }
  // The row's old text goes (the blanks of a row in proportional type do not
  // reach its last columns).
  void ClearRow(int32_t x1, int32_t y, int32_t x2) {
    if (!c_ || muted_) return;
    // The brush is set each time because other code draws on the same canvas with its own colours.
    // The height of 15 is the distance between rows.
    c_->SetBrushColor(platform::clWhite);
    c_->FillRect({x1, y, x2, y + 15});
  }
  // The fallback size keeps the layout arithmetic and the choice of row count working without a
  // canvas.
  int32_t W() const { return c_ ? c_->Width() : 1032; }
  int32_t H() const { return c_ ? c_->Height() : 776; }
  Canvas* canvas() const { return c_; }

 private:
  Canvas* c_;
  bool muted_ = false;
};

// A run's title line over its frame: the run's name, the stocks in the list
// and the simulation date (bar b and its day).
void SimTitleDraw(Pen& pen, const SimFrame& f, const std::string& title, int32_t b, int32_t refDate) {
  // The larger type is for the title alone; Normal() brings back the row type for the two texts
  // after it.
  pen.Points(11);
  pen.Text(f.Left + SimRound(f.Fw * 0.5 - 100), f.Y0 - 70, title);
  pen.Normal();
  pen.Text(f.Left + SimRound(f.Fw * 0.5 + 150), f.Y0 - 60, "銘柄数：" + std::to_string(MeigaraCount));
  pen.Text(f.Left + SimRound(f.Fw * 0.5 + 250), f.Y0 - 60, "期日：" + std::to_string(b) + ", " + DateToYmd(refDate));
}

// The rows of a run: how many there will be, and whether row n stays on the
// window (the rows wrap after `slots`).
struct RowPlan {
  // total must be known before the first row is drawn, so the runs count their rows in a pass of
  // their own. With 45 rows and 30 slots, rows 16 to 45 are shown and the first 15, which would be
  // overwritten, are muted. slots has to equal the row count given to Wrap.
  int32_t total = 0, slots = 30;
  bool Shown(int32_t n) const { return n > total - slots; }
};

std::string F51(double x) {
  char buf[64];
  // Pads to five characters, so 3.14 becomes two blanks and 3.1. The blanks also go into the CSV
  // fields made with it.
  std::snprintf(buf, sizeof buf, "%5.1f", x);
  return buf;
}
// n must not be negative: the cast would turn it into a huge length.
std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8); }
std::string NameBytes(const MeigaraRecordType& r, size_t n) { return platform::CutToSjisBytes(r.Name.Get(), n); }
std::string RightAt(const std::string& s, int n) { return PadLeft(s, n); }

// Rows that wrap to the top: index n mod rows, the last row for 0.
int32_t Wrap(int32_t n, int32_t rows) {
  // For 30 rows, 1 to 30 stay as they are, 31 goes back to 1 and 60 gives 30. Row numbers start at
  // 1.
  const int32_t m = n % rows;
  return m == 0 ? rows : m;
}

platform::Status CsvWrite(const std::string& name, const std::vector<std::string>& lines) {
  const std::string folder = SimultnFolder();
  // Makes sure the folder is there, so a first run on a new data folder can write its file.
  if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  const std::string path = folder + name;
  const platform::Result<platform::FileLook> left = platform::LookAt(path);
  if (!left) return left.status();
  // A missing old file is normal and goes straight to writing; failing to look or to delete ends
  // the call. Since the old file goes first, a write that fails afterwards leaves no earlier
  // result behind.
  if (!left.Value().Absent()) {
    if (platform::Status st = platform::DeleteFile(path); !st) return st;
  }
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return platform::WriteFileAtomic(path, bytes);
}

platform::Status ListSave() {
  platform::Transaction tx;
  // Commit is reached only when the save into the transaction succeeded.
  if (platform::Status st = MeigaraListSave(store::WholeListSubject(MeigaraListPath())); !st) return st;
  return tx.Commit();
}

int32_t KindIndex(AshiType kind) {
  // Any kind other than week or month gets the daily settings, so runs that accept fewer kinds
  // must refuse the others beforehand.
  return kind == AshiType::Week ? TeisuWeek : kind == AshiType::Month ? TeisuMonth : TeisuDay;
}

// The stocks from..to of the list, loaded here in list order and computed on
// every core. `reach` is the stock's turn before its bars are loaded (false:
// passed over); `take` says whether its bars are to be tested. The run flag
// is looked at before each stock; the first stock not reached comes back.
struct Reached {
  bool stopped = false;
  // One past the last stock handled. Result loops run while i < next, which fits both a full run
  // (to + 1) and a stopped one.
  int32_t next = 0;
};

platform::Result<Reached> StocksRun(int32_t from, int32_t to, const KernelParams& params,
                                    const std::function<bool(int32_t)>& reach,
                                    const std::function<bool(int32_t, const BarArrayType&, int32_t)>& take,
                                    const std::function<void(int32_t, IndicatorKernels&)>& compute) {
  Reached out;
  // For an empty range this is from, so the caller's result loop finds nothing to do.
  out.next = std::max(from, to + 1);
  if (to < from) return out;
  const platform::Result<int32_t> run = ForEachStockParallel(
      to - from + 1,
      [&](int32_t j, KabukaStockRef& stock) -> platform::Result<bool> {
        // The parallel loop counts from 0 while the list is indexed from `from`; every callback is
        // shifted the same way.
        const int32_t i = from + j;
        // Messages are handled before the flag is read, so that a stop requested in the window can
        // take effect at this stock.
        platform::ProcessMessages();
        if (RunFlag == 0) {
          out.stopped = true;
          out.next = i;
          // An error status is the way to end the parallel loop early. out.stopped tells this case
          // from a real failure.
          return platform::Status::Error(kStopMessage);
        }
        // reach comes before the stock is named for loading, so a stock it refuses costs no load.
        // It is also where the runs clear old results, which happens for refused stocks too.
        if (!reach(i)) return false;
        const MeigaraRecordType& r = MeigaraList[i];
        stock = {r.Code, r.Slot};
        return true;
      },
      params, [&](int32_t j, IndicatorKernels& k) { compute(from + j, k); }, nullptr,
      [&](int32_t j, const BarArrayType& bars, int32_t loaded, bool) { return take(from + j, bars, loaded); });
  // Has to stand before the check of run, which also carries an error after a stop; the other way
  // round a stop would be reported as a failure.
  if (out.stopped) return out;
  if (!run) return run.status();
  return out;
}

// The simulation bar's date in the first stock's bars, or the refusal.
platform::Result<int32_t> ReferenceDate(int32_t b) {
  // Loads the first stock into the shared BarArray and makes it the current stock. Its bar b
  // supplies the day that all but the point-and-figure run demand of every other stock.
  if (platform::Status st = SimFirstStockLoad(); !st) return st;
  // Bars are numbered from 1 to at most 1000, and a date of 0 means there is no bar at that
  // position.
  if (b < 1 || b > std::min(LoadedBarCount, 1000) || BarArray[b].Date == 0)
    return platform::Status::Error(SimDateOutsideText);
  return static_cast<int32_t>(BarArray[b].Date);
}

KernelParams ParamsOf(AshiType kind, int32_t first, int32_t last) {
  KernelParams p = KernelParamsFromSettings(TeisuRec, kind);
  p.CalcWholeRange = 0;
  // An early bar can put the start of the window below the first bar: b = 20 with b - 150 gives
  // -130, which becomes 1.
  p.ViewFirstBar = std::max(first, 1);
  p.ViewLastBar = last;
  return p;
}

std::string Summary(const char* const labels[4], const std::vector<int32_t>& counts, int32_t evaluated,
                    const char* evaluatedLabel) {
  std::string s = "「終了」、 ";
  for (int k = 0; k < 4; ++k) {
    // With nothing evaluated the share is 0.0 instead of a division by zero. 3 hits of 12 give
    // 25.0. counts must hold at least four values in the order of labels.
    const double share = evaluated > 0 ? counts[k] * 100.0 / evaluated : 0.0;
    s += std::string(k == 0 ? "" : ",  ") + labels[k] + std::to_string(counts[k]) + " " + F51(share) + "%";
  }
  return s + ",  " + evaluatedLabel + std::to_string(evaluated);
}

}  // namespace

void SimFrameDraw(const SimView& view, const SimFrame& f) {
  Canvas* c = view.Canvas;
  if (!c) return;
  c->SetPenStyle(platform::PenStyle::Solid);
  c->SetPenColor(platform::clBlack);
  c->SetBrushStyle(platform::BrushStyle::Solid);
  c->SetBrushColor(platform::clWhite);
  // The white brush fills the rectangle and covers what was there, so the frame has to be drawn
  // before any title, heading or row.
  c->Rectangle(f.Left, f.Top - 10, f.Left + f.Fw, f.Top + f.Fh - 15);
}

platform::Status SimFirstStockLoad() {
  // The list starts at index 1, so an empty one has no first stock to load.
  if (MeigaraCount < 1) return platform::Status::Error("銘柄リストが空です。");
  CurMeigaraCode = MeigaraList[1].Code;
  CurMeigaraSlot = MeigaraList[1].Slot;
  return KabukaLoad(CurMeigaraCode, CurMeigaraSlot, 1000, 1000);
}

int32_t SimBarOfDate(int32_t date) {
  int32_t d = date, found = 0;
  const int32_t b = KabukaBarFind("", d, found);
  // Checks the found bar against the bars now loaded and returns 0 when it cannot be used, which
  // is never a valid bar number here.
  if (b < 1 || b > std::min(LoadedBarCount, 1000) || BarArray[b].Date == 0) return 0;
  return b;
}

// ---- bar analysis --------------------------------------------------------------------------

platform::Result<SimOutcome> AshiBunsekiRun(const SimView& view, AshiType kind, int32_t b, bool validOnly) {
  // A yearly kind has to be refused here, because KindIndex and the record helpers would otherwise
  // treat it as daily and overwrite the daily results.
  if (kind != AshiType::Day && kind != AshiType::Week && kind != AshiType::Month)
    return platform::Status::Error("年足分析はありません。");
  CurAshi = kind;
  const uint8_t splitOff = SplitAdjustOff;
  // Set to 0 before the first load, so that the reference bars and the stocks in the run are read
  // under the same setting.
  SplitAdjustOff = 0;
  struct Restore {
    uint8_t v;
    // The destructor puts the old value back on every way out, including the early error returns.
    ~Restore() { SplitAdjustOff = v; }
  } restore{splitOff};
  platform::Result<int32_t> ref = ReferenceDate(b);
  if (!ref) return ref.status();
  const int32_t refDate = ref.Value();
  const char* word = kind == AshiType::Week ? "週足" : kind == AshiType::Month ? "月足" : "日足";

  Pen pen(view);
  const SimFrame f = SimFrameOf(pen.W(), pen.H());
  SimFrameDraw(view, f);
  pen.Text(SimRound(f.W * 0.5 - 100), f.Top + 20, std::string(word) + "データーの分析");
  pen.Text(f.Left + 40, f.Top + 45, std::string(validOnly ? "有効銘柄の" : "全銘柄の") + word + "を分析");
  pen.Text(f.Left + 700, f.Top + 45, "実行日： " + std::to_string(b) + " ： " + DateToYmd(refDate));
  const int32_t hy = f.Top + 75;
  pen.Text(f.Left + 30, hy, Blanks(10));
  const std::pair<int, const char*> heads[] = {{30, "Pstn"}, {60, "CODE"}, {95, "銘柄"},   {310, "QVZ"},
                                               {355, "QVZ2"}, {400, "Kairi"}, {445, "HighLow"}, {490, "PlusMinus"}};
  for (const auto& h : heads) pen.Text(f.Left + h.first, hy, h.second);
  const int32_t sx = SimRound(f.W * 1.1 * 0.5) + f.Left;
  const int32_t sy = f.Top + SimRound(f.H * 0.1);
  // Labels are drawn once, before the run; the counts join them at the end on the same row
  // heights.
  for (int32_t r = 1; r <= kAshiRows; ++r) {
    pen.Text(sx, sy + 15 * r, AshiLabel(r, 0));
    pen.Text(sx + 175, sy + 15 * r, AshiLabel(r, 1));
  }

  const int32_t k = KindIndex(kind);
  const AshiTeisuRecordType a = TeisuRec.Ashi[k];
  const uint8_t basisByte = TeisuRec.MvaBasis[k];
  const uint8_t ema = TeisuRec.MvaEmaFlags;
  const int32_t periods[4] = {a.MvaShort, a.MvaMiddle, a.MvaLong, a.MvaSuper};
  KernelParams params = ParamsOf(kind, b - 150, b);
  params.QvzLineKindFlags = basisByte;

  const int32_t count = MeigaraCount;
  // One slot per list index, with slot 0 unused. Each worker writes the slot of its own stock
  // only, so no lock is needed.
  std::vector<AshiSigns> signs(static_cast<size_t>(count + 1));
  // Bytes instead of a vector of bool: workers set neighbouring entries at the same time, and
  // packed bits would share memory.
  std::vector<uint8_t> tested(static_cast<size_t>(count + 1), 0);
  platform::Result<Reached> run = StocksRun(
      1, count, params,
      [&](int32_t i) {
        MeigaraRecordType& r = MeigaraList[i];
        // Cleared before any test, so a stock that is passed over does not keep signs from an
        // earlier run.
        AshiFieldsClear(r, kind);
        if (r.Jyotai & (8 | 16)) return false;
        return !(validOnly && (r.Jyotai & 64));
      },
      [&](int32_t, const BarArrayType& bars, int32_t) { return bars[b].Date != 0 && bars[b].Date == refDate; },
      [&](int32_t i, IndicatorKernels& kn) {
        for (int32_t n = 2; n <= 5; ++n) {
          const int32_t period = periods[n - 2];
          if (period <= 0) continue;
          const uint8_t pair = static_cast<uint8_t>((basisByte >> (2 * (n - 2))) & 3);
          const int32_t basis = (pair & 1) ? 1 : (pair & 2) ? 2 : 0;
          kn.QvzLineCalc(n, period, basis, (ema & (1u << (n - 1))) ? 1 : 0);
        }
        kn.StochasticsCalc(16, a.StcasShort);
        if (a.RciShort <= 150) kn.RciCalc(1, a.RciShort);
        kn.EnergyCalc(1, a.EnergyShort);
        kn.EnergyCalc(2, a.EnergyLong);
        // Equal start values mean no change of trend, so AshiSignsEval sets no parabolic sign
        // unless the calculation makes them differ.
        int32_t trend = 1, previous = 1;
        kn.ParabolicCalc(trend, previous);
        // Reads all the tables, so it has to come after every calculation above.
        signs[static_cast<size_t>(i)] = AshiSignsEval(kn.Tables(), b, trend, previous);
        tested[static_cast<size_t>(i)] = 1;
      });
  // A failure leaves here before the list is saved. The fields cleared so far are already changed
  // in memory.
  if (!run) return run.status();

  SimOutcome out;
  AshiCounts counts{};
  RowPlan plan;
  for (int32_t i = 1; i < run.Value().next && i <= count; ++i)
    plan.total += tested[static_cast<size_t>(i)] && AshiFieldsOf(signs[static_cast<size_t>(i)], kind).Any();
  // A second, serial pass in list order: the records, counters and canvas are shared and must not
  // be touched by the workers.
  for (int32_t i = 1; i < run.Value().next && i <= count; ++i) {
    if (!tested[static_cast<size_t>(i)]) continue;
    ++out.Evaluated;
    const AshiSigns& s = signs[static_cast<size_t>(i)];
    MeigaraRecordType& r = MeigaraList[i];
    // Counts the full signs, before the daily cut. A daily stock whose middle line is 15 above
    // sets Kairi 256 and is counted in the summary, even if it then gets no row because its stored
    // fields are all 0.
    AshiSignsCount(s, counts);
    AshiFieldsStore(r, kind, s);
    const AshiStored st = AshiFieldsOf(s, kind);
    if (!st.Any()) continue;
    ++out.Rows;
    // Dated only when a stored field is set; a stock without signs keeps the date it had.
    r.CalcDate = static_cast<uint16_t>(refDate);
    pen.Mute(!plan.Shown(out.Rows));
    // Wraps after 30 rows, the default number of slots in RowPlan.
    const int32_t y = sy + Wrap(out.Rows, 30) * 15;
    pen.ClearRow(f.Left + 30, y, f.Left + 560);
    const std::pair<int, uint32_t> fields[] = {
        {315, st.Direction}, {360, st.Turn}, {405, st.Kairi}, {450, st.HighLow}, {495, st.PlusMinus}};
    for (const auto& fv : fields) pen.Text(f.Left + fv.first, y, std::to_string(fv.second));
    pen.Text(f.Left + 30, y, Blanks(70));
    pen.Text(f.Left + 30, y, std::to_string(out.Rows));
    pen.Text(f.Left + 60, y, std::to_string(r.Code));
    pen.Text(f.Left + 90, y, NameBytes(r, 34));
  }
  pen.Mute(false);
  for (int32_t row = 1; row <= kAshiRows; ++row) {
    // These two rows are headings for the ratio row below each; their counters stay 0 and are not
    // shown.
    if (row == 21 || row == 23) continue;
    pen.Text(sx + 130, sy + 15 * row, std::to_string(counts[2 * (row - 1)]));
    pen.Text(sx + 290, sy + 15 * row, std::to_string(counts[2 * (row - 1) + 1]));
  }
  // Flat, in the order of AshiCounts: left and right of row 1, then of row 2, 50 numbers in all.
  out.Counts.assign(counts.begin(), counts.end());
  // A stopped run returns its partial counts without saving the list and without the closing word.
  // The stocks it reached have their new fields in memory.
  if (run.Value().stopped) {
    out.End = SimEnd::Stopped;
    out.StoppedAt = run.Value().next;
    return out;
  }
  if (platform::Status st = ListSave(); !st) return st;
  pen.Text(SimRound(f.W * 0.5 + 100), f.Top + 20, "終了", platform::clRed);
  return out;
}

// ---- three-point charge --------------------------------------------------------------------

platform::Result<SimOutcome> SantenChrgRun(const SimView& view, int32_t b, int32_t start) {
  CurAshi = AshiType::Day;
  platform::Result<int32_t> ref = ReferenceDate(b);
  if (!ref) return ref.status();
  const int32_t refDate = ref.Value();
  // A copy, so that the thresholds stay the same for all stocks even if messages handled during
  // the run change the settings.
  const TeisuRecordType t = TeisuRec;
  const int32_t vrPeriod = t.Ashi[TeisuDay].VrPeriod;

  Pen pen(view);
  const SimFrame f = SimFrameOf(pen.W(), pen.H());
  auto at = [&](double k) { return f.Left + SimRound(f.Fw * k); };
  SimFrameDraw(view, f);
  SimTitleDraw(pen, f, "三点チャージシミュレーション", b, refDate);
  const std::pair<double, const char*> heads[] = {{0.14, "CODE"}, {0.2, "銘柄"},   {0.4, "期日"}, {0.47, "売買"},
                                                  {0.67, "株価"}, {0.73, "乖離率"}, {0.79, "ＶＲ"}, {0.85, "ＲＳＩ"}};
  for (const auto& h : heads) pen.Text(at(h.first), f.Y0 - 45, h.second);

  struct Hit {
    uint8_t verdict = 0;
    float d = 0, rsi = 0, vr = 0;
    int32_t price = 0;
  };
  const int32_t count = MeigaraCount;
  std::vector<Hit> hits(static_cast<size_t>(count + 1));
  std::vector<uint8_t> tested(static_cast<size_t>(count + 1), 0);
  // Lets a run begin at a later stock, for example at the StoppedAt of an earlier one. Stocks
  // before it are neither cleared nor counted.
  const int32_t from = std::max(start, 1);
  platform::Result<Reached> run = StocksRun(
      from, count, ParamsOf(AshiType::Day, b - 2, b),
      [&](int32_t i) {
        MeigaraRecordType& r = MeigaraList[i];
        // Cleared for each stock reached, whether or not it is tested, so that no old verdict
        // remains.
        r.Flags93 = 0;
        r.SortKey = 0;
        if (r.Code <= 1299) return false;
        return !((r.Jyotai & (8 | 16)) || (r.FaiFlags3 & 128));
      },
      [&](int32_t i, const BarArrayType& bars, int32_t) {
        // Bar b must fall on the same day as in the first stock. A stock with missing days has
        // another date at the same index and would be judged on the wrong day.
        if (bars[b].Date != refDate || bars[b].Close == 0) return false;
        // Shows progress while loading: the list position and code of the stock just accepted.
        pen.Text(at(0.14) - 30, f.Y0 - 58, std::to_string(i));
        pen.Text(at(0.14), f.Y0 - 58, std::to_string(MeigaraList[i].Code));
        tested[static_cast<size_t>(i)] = 1;
        return true;
      },
      [&](int32_t i, IndicatorKernels& kn) {
        kn.QvzLineCalc(3, t.SantenMaPeriod, 1, 0);
        kn.RsiCalc(t.SantenRsiPeriod);
        kn.VrCalc(vrPeriod);
        const IndicatorTables& tb = kn.Tables();
        Hit h;
        h.d = tb.AverageTable[b].Deviation3;
        h.rsi = tb.IndicatorTable[b].Rsi;
        h.vr = tb.IndicatorTable[b].Vr;
        h.verdict = SantenChrgEval(h.d, h.rsi, h.vr, t);
        const BarArrayType& bars = *kn.Series().Bars;
        // The price to act on is the next bar's open, since the verdict uses the close of bar b.
        // When b is the last loaded bar, or bar 1000, there is no next bar and the close stands
        // in.
        h.price = b < kn.Series().LoadedBarCount && b < 1000 ? bars[b + 1].Open : bars[b].Close;
        hits[static_cast<size_t>(i)] = h;
      });
  if (!run) return run.status();

  SimOutcome out;
  out.Counts.assign(4, 0);
  out.CsvLines.push_back(Sjis("Code,銘柄,日付,Flag,買値,売値,乖離率,ＶＲ,ＲＳＩ"));
  // 40 rows on a canvas wider than 1000, otherwise 30. The same number goes to RowPlan and to
  // Wrap.
  const int32_t rowsN = pen.W() > 1000 ? 40 : 30;
  RowPlan plan{0, rowsN};
  for (int32_t i = from; i < run.Value().next && i <= count; ++i)
    plan.total += tested[static_cast<size_t>(i)] && hits[static_cast<size_t>(i)].verdict != 0;
  for (int32_t i = from; i < run.Value().next && i <= count; ++i) {
    if (!tested[static_cast<size_t>(i)]) continue;
    ++out.Evaluated;
    const Hit& h = hits[static_cast<size_t>(i)];
    MeigaraRecordType& r = MeigaraList[i];
    // Written for a verdict of 0 as well; such a stock counts as evaluated but gets no row.
    r.Flags93 = h.verdict;
    if (h.verdict == 0) continue;
    ++out.Rows;
    pen.Mute(!plan.Shown(out.Rows));
    // Row 1 lands at Y0 - 30, one row height below the headings at Y0 - 45.
    const int32_t y = f.Y0 + Wrap(out.Rows, rowsN) * 15 - 45;
    pen.ClearRow(at(0.1), y, at(0.92));
    const bool sell = h.verdict == 4 || h.verdict == 8;
    const std::string date = DateToYmd(refDate);
    pen.Text(at(0.1), y, std::to_string(out.Rows));
    pen.Text(at(0.14), y, std::to_string(r.Code));
    pen.Text(at(0.2), y, platform::CutToSjisBytes(r.Name.Get() + Blanks(33), 78));
    pen.Text(at(0.48), y, Blanks(55));
    // Maps the verdict bits 1, 2, 4 and 8 to the counters 0 to 3, in the order of the summary
    // labels below.
    const int slot = h.verdict == 1 ? 0 : h.verdict == 2 ? 1 : h.verdict == 4 ? 2 : 3;
    ++out.Counts[static_cast<size_t>(slot)];
    if (sell) {
      pen.Text(at(0.33), y, Blanks(40));
      pen.Text(at(0.4), y, date + Blanks(19));
      pen.Text(at(0.48), y, "売");
      pen.Text(at(0.52), y, h.verdict == 4 ? "フィーバー" : "セミフィーバー");
    } else {
      pen.Text(at(0.4), y, date + Blanks(17));
      pen.Text(at(0.48), y, "買");
      pen.Text(at(0.52), y, h.verdict == 1 ? "チャージ" : "セミチャージ");
    }
    pen.Text(at(0.65), y, FormatNum2(h.price, 8));
    pen.Text(at(0.73), y, Blanks(40));
    pen.Text(at(0.73), y, RightAt(F51(h.d), 5));
    pen.Text(at(0.79), y, RightAt(F51(h.vr), 5));
    pen.Text(at(0.85), y, RightAt(F51(h.rsi), 5));
    const std::string price = std::to_string(h.price);
    // The name goes in as its raw bytes, while text written in this source is converted by Sjis.
    // The price takes the buy or the sell column: a buy at 500 writes "500," and a sell ",500", so
    // the later columns keep their place.
    out.CsvLines.push_back(std::to_string(r.Code) + "," + std::string(r.Name.Raw()) + "," + date + "," +
                           Sjis(SantenLabel(h.verdict)) + "," + (sell ? "," + price : price + ",") + "," +
                           F51(h.d) + "," + F51(h.vr) + "," + F51(h.rsi));
  }
  pen.Mute(false);
  if (run.Value().stopped) {
    out.End = SimEnd::Stopped;
    out.StoppedAt = run.Value().next;
    // The rows found so far are still written to the file, but the list is not saved and no
    // summary is drawn.
    if (platform::Status st = CsvWrite(SantenCsvName, out.CsvLines); !st) return st;
    return out;
  }
  // Saved before the summary is drawn, so the closing line does not appear when the save fails.
  if (platform::Status st = ListSave(); !st) return st;
  static const char* const kLabels[4] = {"買チャージ：", "買セミチャージ：", "売フィーバー：", "売セミフィーバー："};
  pen.Text(f.Left + SimRound(f.Fw * 0.5 - 300), f.Top + SimRound(f.Fh * 9.5 * 0.1),
           Summary(kLabels, out.Counts, out.Evaluated, "有効銘柄数"), platform::clRed);
  if (platform::Status st = CsvWrite(SantenCsvName, out.CsvLines); !st) return st;
  return out;
}

// ---- QVZ indicator method ------------------------------------------------------------------

platform::Result<SimOutcome> QVZSihyoRun(const SimView& view, AshiType kind, int32_t b, int32_t start) {
  // The signal byte has room for two bar kinds, daily in the low half and weekly in the high half,
  // so the others are refused.
  if (kind == AshiType::Month) return platform::Status::Error("月足ＱＶＺ指標法はありません");
  if (kind != AshiType::Day && kind != AshiType::Week) return platform::Status::Error("年足ＱＶＺ指標法はありません");
  const bool weekly = kind == AshiType::Week;
  CurAshi = kind;
  platform::Result<int32_t> ref = ReferenceDate(b);
  if (!ref) return ref.status();
  const int32_t refDate = ref.Value();
  const int32_t k = KindIndex(kind);
  const TeisuRecordType& t = TeisuRec;
  // The settings the workers need are taken here as values, although t itself refers to the live
  // record.
  const int32_t macdShort = t.MacdShort[k], macdLong = t.MacdLong[k];
  const AshiTeisuRecordType a = t.Ashi[k];
  const bool showHeld = (t.HiHyojiFlags & 1) != 0;
  const uint8_t own = weekly ? 0xF0 : 0x0F;

  Pen pen(view);
  const SimFrame f = SimFrameOf(pen.W(), pen.H());
  auto at = [&](double x) { return f.Left + SimRound(f.Fw * x); };
  SimFrameDraw(view, f);
  // The weekly run is titled 週足ＱＶＺ指標法シミュレーション, as its caption.
  // A shorter 週ＱＶＺ指標法シミュレーション would stand in the frame only
  // while the prompts ask; the frame drawn again for the run covers it, so it
  // is not written at all (no run writes its title before its prompts).
  SimTitleDraw(pen, f, weekly ? "週足ＱＶＺ指標法シミュレーション" : "日足ＱＶＺ指標法シミュレーション", b, refDate);
  const std::pair<double, const char*> heads[] = {
      {0.049, "Ｎｏ"},      {0.08, "CODE"},       {0.15, "銘柄"},           {0.4, "区分"},
      {0.551, "株価"},      {0.62, "中期乖離率"}, {0.71, "短期ＲＣＩ"}, {0.78, "短期ストキャス"},
      {0.88, "ＭＡＣＤヒストグラム"}};
  for (const auto& h : heads) pen.Text(at(h.first), f.Y0 - 45, h.second);

  struct Hit {
    uint8_t marks = 0;
    float d = 0, r = 0, k = 0, h = 0;
    int32_t close = 0;
  };
  const int32_t count = MeigaraCount;
  std::vector<Hit> hits(static_cast<size_t>(count + 1));
  std::vector<uint8_t> tested(static_cast<size_t>(count + 1), 0);
  const int32_t from = std::max(start, 1);
  platform::Result<Reached> run = StocksRun(
      from, count, ParamsOf(kind, b - 100, b),
      [&](int32_t i) {
        MeigaraRecordType& r = MeigaraList[i];
        r.SortKey = 0;
        const bool passed = r.Code < 1300 || r.Code == 1319 || ((r.Jyotai & 64) && !showHeld) ||
                            (r.Jyotai & (8 | 16)) || (r.FaiFlags3 & 128);
        // The result pass does not visit a passed-over stock, so its marks for this bar kind are
        // cleared here. The other kind's half of the byte stays.
        if (passed) r.QvzSignal &= static_cast<uint8_t>(~own);
        return !passed;
      },
      [&](int32_t i, const BarArrayType& bars, int32_t) {
        if (bars[b].Date != refDate || bars[b].Close == 0) return false;
        tested[static_cast<size_t>(i)] = 1;
        return true;
      },
      [&](int32_t i, IndicatorKernels& kn) {
        kn.MacdCalc(macdShort, macdLong);
        if (a.RciShort <= 150) kn.RciCalc(1, a.RciShort);
        kn.StochasticsCalc(16, a.StcasShort);
        // The middle line with the settings' middle period; Deviation3 of this line is what the
        // rule tests.
        kn.QvzLineCalc(3, a.MvaMiddle, 0, 1);
        const IndicatorTables& tb = kn.Tables();
        Hit h;
        // Needs the four calculations above. Its window starts at b - 100 like the one given to
        // ParamsOf, and it must walk all those bars because the state of the histogram swing at b
        // depends on them.
        h.marks = QVZSihyoEval(tb, b - 100, b, kn.Series().LoadedBarCount, weekly);
        h.d = tb.AverageTable[b].Deviation3;
        h.r = tb.RciTable[b].RciLineShort;
        h.k = tb.IndicatorTable[b].StcasShortFast;
        h.h = tb.MacdTable[b].MacdHistogram;
        h.close = (*kn.Series().Bars)[b].Close;
        hits[static_cast<size_t>(i)] = h;
      });
  if (!run) return run.status();

  SimOutcome out;
  out.Counts.assign(4, 0);
  out.CsvLines.push_back(Sjis("Code,銘柄,日付,区分,買値,売値,中期乖離率,短期ＲＣＩ,短期ストキャス,ＭＡＣＤヒストグラム"));
  const int32_t rowsN = pen.W() > 1000 ? 40 : 30;
  const std::string date = DateToYmd(refDate);
  RowPlan plan{0, rowsN};
  for (int32_t i = from; i < run.Value().next && i <= count; ++i)
    plan.total += tested[static_cast<size_t>(i)] && hits[static_cast<size_t>(i)].marks != 0;
  for (int32_t i = from; i < run.Value().next && i <= count; ++i) {
    if (!tested[static_cast<size_t>(i)]) continue;
    ++out.Evaluated;
    const Hit& h = hits[static_cast<size_t>(i)];
    MeigaraRecordType& r = MeigaraList[i];
    // Merged before the test for 0, so that a stock without a signal today loses its old marks of
    // this kind.
    r.QvzSignal = QvzSihyoMerge(r.QvzSignal, h.marks, weekly);
    if (h.marks == 0) continue;
    ++out.Rows;
    pen.Mute(!plan.Shown(out.Rows));
    const int32_t y = f.Y0 + Wrap(out.Rows, rowsN) * 15 - 45;
    pen.ClearRow(at(0.05), y, at(0.99));
    pen.Text(at(0.05), y, Blanks(210));
    pen.Text(at(0.05), y, std::to_string(out.Rows));
    pen.Text(at(0.08), y, std::to_string(r.Code));
    pen.Text(at(0.13), y, NameBytes(r, 34));
    pen.Text(at(0.53), y, FormatNum2(h.close, 10));
    pen.Text(at(0.62), y, RightAt(F51(h.d), 7));
    pen.Text(at(0.7), y, RightAt(F51(h.r), 7));
    pen.Text(at(0.8), y, RightAt(F51(h.k), 7));
    pen.Text(at(0.92), y, RightAt(F51(h.h), 7));
    const int32_t verdict = QvzVerdictOf(h.marks, weekly);
    // -1 stands for no single verdict. It must not be used as an index, and such a row is drawn
    // without a label.
    if (verdict >= 0) {
      ++out.Counts[static_cast<size_t>(verdict)];
      pen.Text(at(0.4), y, QvzLabel(verdict));
    }
    out.CsvLines.push_back(std::to_string(r.Code) + "," + std::string(r.Name.Raw()) + "," + date + "," +
                           Sjis(QvzLabel(verdict)) + "," + std::to_string(h.close) + ",," + F51(h.d) + "," +
                           F51(h.r) + "," + F51(h.k) + "," + F51(h.h));
  }
  pen.Mute(false);
  // Daily and weekly results go to separate files, so one run does not replace the other's.
  const char* file = weekly ? QvzWeekCsvName : QvzDayCsvName;
  if (run.Value().stopped) {
    out.End = SimEnd::Stopped;
    out.StoppedAt = run.Value().next;
    if (platform::Status st = CsvWrite(file, out.CsvLines); !st) return st;
    return out;
  }
  if (platform::Status st = ListSave(); !st) return st;
  static const char* const kLabels[4] = {"買ＱＶＺヒスト：", "買ＱＶＺ：", "売ＱＶＺヒスト：", "売ＱＶＺ："};
  pen.Text(f.Left + SimRound(f.Fw * 0.5 - 300), f.Top + SimRound(f.Fh * 9.5 * 0.1),
           Summary(kLabels, out.Counts, out.Evaluated, "有効銘柄数："), platform::clRed);
  if (platform::Status st = CsvWrite(file, out.CsvLines); !st) return st;
  return out;
}

// ---- point and figure ----------------------------------------------------------------------

platform::Result<SimOutcome> PointFigureRun(const SimView& view, int32_t a) {
  // Sets the flag itself, so a stop left over from before does not end this run at its first
  // stock.
  RunFlag = 1;
  CurAshi = AshiType::Day;
  // The chart starts at bar 800 and the opening bar gives no signal, so 801 is the first bar that
  // can have one.
  if (a < 801 || a > 1000) return platform::Status::Error(SimDateOutsideText);
  if (platform::Status st = SimFirstStockLoad(); !st) return st;
  // Used for the heading only. The stocks are not compared with it; each row shows the stock's own
  // date at bar a.
  const int32_t firstDate = BarArray[a].Date;
  const uint8_t wanted = TeisuRec.PnFSimParam;
  const bool percent = TeisuRec.WakuFlag == 1;

  Pen pen(view);
  if (view.Canvas) {
    // Leaves the shared canvas with a silver brush. SimFrameDraw and the constructor of the second
    // Pen set it back to white before text is written.
    view.Canvas->SetBrushColor(platform::clSilver);
    view.Canvas->FillRect({4, 0, pen.W(), pen.H()});
  }
  const SimFrame f = SimFrameOf(pen.W(), pen.H(), 7.5);
  SimFrameDraw(view, f);
  Pen text(view);
  text.Points(10);
  text.Text(SimRound(f.W * 0.5 - 100), f.Y0 - 50, "ポイント＆フィギュアー　シミュレーション");
  text.Normal();
  text.Text(SimRound(f.W * 0.5 + 200), f.Y0 - 20, "期日：" + DateToYmd(firstDate));

  SimOutcome out;
  int32_t valid = 0;
  const int32_t count = MeigaraCount;
  for (int32_t i = 1; i <= count; ++i) {
    MeigaraRecordType& r = MeigaraList[i];
    // All flags are cleared before the run starts, so after a stop the stocks not reached hold 0
    // and no old signals.
    PnFFlagsOf(r) = 0;
    const bool stock = r.Code > 1299 && !(r.FaiFlags3 & 128) && !(r.Jyotai & (8 | 16));
    // SortKey carries the choice to StocksRun, which takes the stocks with 1. Some Hoyu bits let a
    // stock in that fails the other tests. It is then run but not counted in valid, so Evaluated
    // can be larger than the number in the heading.
    r.SortKey = ((r.Hoyu & (1 | 2 | 4 | 32 | 64 | 128)) || stock) ? 1 : 0;
    if (stock) ++valid;
  }
  text.Text(SimRound(f.W * 0.5 + 50), f.Y0 - 20, "有効銘柄数：" + std::to_string(valid));
  auto at = [&](double k) { return f.Left + SimRound(f.Fw * k); };
  const std::pair<double, const char*> heads[] = {{0.1, "CODE"},    {0.14, "銘柄"},    {0.42, "仕掛日"},
                                                  {0.48, "決裁日"}, {0.555, "売買"},   {0.72, "仕掛株価"},
                                                  {0.8, "決裁株価"}, {0.9, "枠数"}};
  for (const auto& h : heads) text.Text(at(h.first), f.Y0, h.second);

  struct Hit {
    PnFResult res;
    int32_t price = 0;
    int32_t date = 0;
  };
  std::vector<Hit> hits(static_cast<size_t>(count + 1));
  std::vector<uint8_t> tested(static_cast<size_t>(count + 1), 0);
  platform::Result<Reached> run = StocksRun(
      1, count, ParamsOf(AshiType::Day, 800, 1000), [&](int32_t i) { return MeigaraList[i].SortKey == 1; },
      [&](int32_t i, const BarArrayType& bars, int32_t) {
        // Asks for a close at bar a and not for a common date, unlike the other runs.
        if (bars[a].Close == 0) return false;
        tested[static_cast<size_t>(i)] = 1;
        return true;
      },
      [&](int32_t i, IndicatorKernels& kn) {
        const BarArrayType& bars = *kn.Series().Bars;
        const int32_t loaded = kn.Series().LoadedBarCount;
        Hit h;
        h.res = PointFigureEval(bars, loaded, a, wanted, percent);
        // The next bar's open, or the close of bar a when no bar follows it, as in the three-point
        // run.
        h.price = a < loaded && a < 1000 ? bars[a + 1].Open : bars[a].Close;
        h.date = bars[a].Date;
        hits[static_cast<size_t>(i)] = h;
      });
  if (!run) return run.status();

  out.Counts.assign(1, valid);
  out.CsvLines.push_back(Sjis("Code,銘柄,日付,Flag,買値,売値,枠数"));
  // Rows use a frame of 7 eighths in height and headings one of 7.5. At 1032 by 776 that puts Y0
  // at 112 against 92, so the first row starts 20 pixels below the headings. The widths are equal,
  // so the columns line up.
  const SimFrame rowsFrame = SimFrameOf(pen.W(), pen.H(), 7.0);
  const int32_t rowsN = pen.W() > 1000 ? 40 : 30;
  auto rowAt = [&](double k) { return rowsFrame.Left + SimRound(rowsFrame.Fw * k); };
  RowPlan plan{0, rowsN};
  for (int32_t i = 1; i < run.Value().next && i <= count; ++i)
    plan.total += tested[static_cast<size_t>(i)] && hits[static_cast<size_t>(i)].res.Flags != 0;
  for (int32_t i = 1; i < run.Value().next && i <= count; ++i) {
    if (!tested[static_cast<size_t>(i)]) continue;
    ++out.Evaluated;
    const Hit& h = hits[static_cast<size_t>(i)];
    MeigaraRecordType& r = MeigaraList[i];
    PnFFlagsOf(r) = h.res.Flags;
    if (h.res.Flags == 0) continue;
    ++out.Rows;
    text.Mute(!plan.Shown(out.Rows));
    // The - 1 puts row 1 exactly at Y0 of the rows' frame.
    const int32_t y = rowsFrame.Y0 + (Wrap(out.Rows, rowsN) - 1) * 15;
    text.ClearRow(rowAt(0.1), y, rowAt(0.95));
    const std::string date = DateToYmd(h.date);
    text.Text(rowAt(0.1), y, Blanks(200));
    text.Text(rowAt(0.1), y, std::to_string(r.Code));
    text.Text(rowAt(0.14), y, NameBytes(r, 34));
    // The sell signals are 4 and 8, the buy signals 1 and 2, and a bar gives at most one of them.
    const bool sell = h.res.Flags >= 4;
    if (sell) {
      text.Text(rowAt(0.48), y, date + Blanks(19));
      text.Text(rowAt(0.55), y, "売");
      if (h.res.Flags == 4 || h.res.Flags == 8) text.Text(rowAt(0.58), y, h.res.Flags == 4 ? "反転下降" : "ダブルボトム");
      text.Text(rowAt(0.81), y, RightAt(std::to_string(h.price), 4));
    } else {
      text.Text(rowAt(0.42), y, date + Blanks(17));
      text.Text(rowAt(0.55), y, "買");
      text.Text(rowAt(0.58), y, h.res.Flags == 1 ? "反転上昇" : "ダブルトップ");
      text.Text(rowAt(0.73), y, RightAt(std::to_string(h.price), 4));
    }
    text.Text(rowAt(0.9), y, RightAt(std::to_string(h.res.Box), 4));
    const char* label = PnFLabel(h.res.Flags);
    // PnFLabel gives an empty text for anything but a single signal, and such a row gets no CSV
    // line.
    if (*label) {
      const std::string price = std::to_string(h.price);
      out.CsvLines.push_back(std::to_string(r.Code) + "," + std::string(r.Name.Raw()) + "," + date + "," +
                             Sjis(label) + "," + (sell ? "," + price : price + ",") + ",");
    }
  }
  text.Mute(false);
  if (run.Value().stopped) {
    // The stop came from RunFlag being 0. This run sets it back to 1; the others leave it as they
    // find it.
    RunFlag = 1;
    out.End = SimEnd::Stopped;
    out.StoppedAt = run.Value().next;
    if (platform::Status st = CsvWrite(PnFCsvName, out.CsvLines); !st) return st;
    return out;
  }
  if (platform::Status st = ListSave(); !st) return st;
  text.Text(SimRound(f.W * 0.5 + 150), f.Top + 30, "終了", platform::clRed);
  if (platform::Status st = CsvWrite(PnFCsvName, out.CsvLines); !st) return st;
  return out;
}

// ---- TK method -----------------------------------------------------------------------------

platform::Result<SimOutcome> TKhouRun(const SimView& view, int32_t b) {
  CurAshi = AshiType::Day;
  platform::Result<int32_t> ref = ReferenceDate(b);
  if (!ref) return ref.status();
  const int32_t refDate = ref.Value();
  // Shares the byte Parabolic with the bar analysis, whose three pairs take the bits up to 32.
  // Both sides change only their own bits, so either run can follow the other.
  constexpr uint8_t kMark = 64;  // the daily TK mark

  Pen pen(view);
  const SimFrame f = SimFrameOf(pen.W(), pen.H());
  auto at = [&](double k) { return f.Left + SimRound(f.Fw * k); };
  SimFrameDraw(view, f);
  SimTitleDraw(pen, f, "ＴＫ法シミュレーション", b, refDate);
  const std::pair<double, const char*> heads[] = {{0.1, "Ｎｏ"},   {0.14, "CODE"},     {0.2, "銘柄"},
                                                  {0.45, "期日"},  {0.55, "終値"},     {0.65, "９本高値"},
                                                  {0.75, "出来高"}, {0.86, "平均出来高"}};
  for (const auto& h : heads) pen.Text(at(h.first), f.Y0 - 45, h.second);

  struct Hit {
    TKhouResult res;
    int32_t close = 0;
    double volume = 0;
  };
  const int32_t count = MeigaraCount;
  std::vector<Hit> hits(static_cast<size_t>(count + 1));
  std::vector<uint8_t> tested(static_cast<size_t>(count + 1), 0);
  platform::Result<Reached> run = StocksRun(
      1, count, ParamsOf(AshiType::Day, b - 10, b),
      [&](int32_t i) {
        MeigaraRecordType& r = MeigaraList[i];
        // Removes an old mark from every stock reached, before any test can pass it over.
        r.Parabolic &= static_cast<uint8_t>(~kMark);
        if (r.Code <= 1299) return false;
        return !(r.Jyotai & (8 | 16));
      },
      [&](int32_t i, const BarArrayType& bars, int32_t) {
        if (bars[b].Date != refDate || bars[b].Close == 0) return false;
        tested[static_cast<size_t>(i)] = 1;
        return true;
      },
      [&](int32_t i, IndicatorKernels& kn) {
        const BarArrayType& bars = *kn.Series().Bars;
        Hit h;
        // Works from the bars alone; no indicator has to be calculated for this rule.
        h.res = TKhouEval(bars, kn.Series().LoadedBarCount, b);
        h.close = bars[b].Close;
        h.volume = bars[b].Volume;
        hits[static_cast<size_t>(i)] = h;
      });
  if (!run) return run.status();

  SimOutcome out;
  out.Counts.assign(1, 0);
  out.CsvLines.push_back(Sjis("Code,銘柄,日付,終値,９本高値,出来高,平均出来高"));
  const int32_t rowsN = pen.W() > 1000 ? 40 : 30;
  const std::string date = DateToYmd(refDate);
  RowPlan plan{0, rowsN};
  // Hit is set only after the nine bars passed their test, so this counts the same stocks the loop
  // below draws.
  for (int32_t i = 1; i < run.Value().next && i <= count; ++i)
    plan.total += tested[static_cast<size_t>(i)] && hits[static_cast<size_t>(i)].res.Hit;
  auto number = [](double v) {
    char buf[64];
    // Volumes are held as double and written without decimals: 1234.6 becomes 1235.
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return std::string(buf);
  };
  for (int32_t i = 1; i < run.Value().next && i <= count; ++i) {
    // A stock with a gap in the nine bars before b is not counted as evaluated, so it does not
    // lower the share of hits.
    if (!tested[static_cast<size_t>(i)] || !hits[static_cast<size_t>(i)].res.Tested) continue;
    ++out.Evaluated;
    const Hit& h = hits[static_cast<size_t>(i)];
    if (!h.res.Hit) continue;
    MeigaraRecordType& r = MeigaraList[i];
    r.Parabolic |= kMark;
    ++out.Counts[0];
    ++out.Rows;
    pen.Mute(!plan.Shown(out.Rows));
    const int32_t y = f.Y0 + Wrap(out.Rows, rowsN) * 15 - 45;
    pen.ClearRow(at(0.1), y, at(0.97));
    pen.Text(at(0.1), y, std::to_string(out.Rows));
    pen.Text(at(0.14), y, std::to_string(r.Code));
    pen.Text(at(0.2), y, NameBytes(r, 34));
    pen.Text(at(0.45), y, date);
    pen.Text(at(0.53), y, FormatNum2(h.close, 8));
    pen.Text(at(0.63), y, FormatNum2(h.res.High9, 8));
    pen.Text(at(0.73), y, RightAt(number(h.volume), 10));
    pen.Text(at(0.85), y, RightAt(number(h.res.VolumeAvg), 10));
    out.CsvLines.push_back(std::to_string(r.Code) + "," + std::string(r.Name.Raw()) + "," + date + "," +
                           std::to_string(h.close) + "," + std::to_string(h.res.High9) + "," + number(h.volume) +
                           "," + number(h.res.VolumeAvg));
  }
  pen.Mute(false);
  if (run.Value().stopped) {
    out.End = SimEnd::Stopped;
    out.StoppedAt = run.Value().next;
    if (platform::Status st = CsvWrite(TKhouCsvName, out.CsvLines); !st) return st;
    return out;
  }
  if (platform::Status st = ListSave(); !st) return st;
  // Hits as a percentage of the evaluated stocks, 0.0 when there were none.
  const double share = out.Evaluated > 0 ? out.Counts[0] * 100.0 / out.Evaluated : 0.0;
  pen.Text(f.Left + SimRound(f.Fw * 0.5 - 300), f.Top + SimRound(f.Fh * 9.5 * 0.1),
           "「終了」、 ＴＫ法：" + std::to_string(out.Counts[0]) + " " + F51(share) + "%,  有効銘柄数" +
               std::to_string(out.Evaluated),
           platform::clRed);
  if (platform::Status st = CsvWrite(TKhouCsvName, out.CsvLines); !st) return st;
  return out;
}

// ---- the continuous-run switch -------------------------------------------------------------

SimSwitchText SimRenzokuToggle(const std::string& caption, uint8_t& flags) {
  struct Of {
    const char* caption;
    uint8_t bit;
  };
  // Each caption owns one bit of flags. The texts must match the window captions byte for byte,
  // full-width digits included.
  static const Of kOf[] = {{"３点チャージシミュレーション", 2},
                           {"月足分析シミュレーション", 4},
                           {"週足分析シミュレーション", 8},
                           {"日足分析シミュレーション", 16}};
  SimSwitchText out;
  for (const Of& o : kOf) {
    // A caption not in the table changes nothing: flags stays as it was and the result holds its
    // default texts.
    if (caption != o.caption) continue;
    // The bit is flipped and the others stay: with flags 10, the three-point caption (bit 2) gives
    // 8, and a second call gives 10 again.
    if (flags & o.bit) {
      flags = static_cast<uint8_t>(flags & ~o.bit);
      // The first two switches report the removal as done, the weekly and daily ones word it in
      // the present tense.
      out.First = o.bit <= 4 ? "株価読込に引き続きシミュレーションを連続実施する設定を解除しました。"
                             : "株価読込に引き続きシミュレーションを連続実施する設定を解除します。";
    } else {
      flags = static_cast<uint8_t>(flags | o.bit);
      out.First = "株価読込に引き続き、シミュレーションを連続実施します。";
    }
    out.Second = "この設定は記憶され、次回から有効となります。　　　　";
  }
  return out;
}
