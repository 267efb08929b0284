/*
 * Screens the stock list and shows the result: YukouRun reloads the master list, measures the
 * stocks' daily bars, marks those that fail the chosen tests, saves the marks and fills the grid.
 * The measuring helpers (YukouWindowFind, DekizuCountCalc, HendouCount, DisplayRatio) return plain
 * numbers; the run turns them into marks. ScreenUniverseMake narrows the current list for other
 * screens, and ScreenTargetMark and ScreenGridRowSet then work on entries of it by index. Much
 * passes through globals: MeigaraList and MeigaraCount, ListMakeMode for the columns, and
 * HiashiGeneration, which must be set before bars are loaded.
 */
#include "lists/ListMaker.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "chart/ChartCalParallel.h"
#include "chart/ChartLin.h"
#include "lists/ListMake.h"
#include "lists/MasterList.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// ---- execution date ------------------------------------------------------------------------

int32_t MonthStep(int32_t day, int32_t step) {
  // Keeps the day of the month where the target month has it, otherwise takes that month's last
  // day: 31 January plus 1 gives 29 February in a leap year and 28 February in others, 31 March
  // plus 1 gives 30 April.
  int y, m, d;
  DecodeDay(day, y, m, d);
  m += step;
  // Loops rather than a single correction, so steps of more than a year work too: month 3 with
  // step -15 gives -12, then 0, then 12, two years back.
  while (m < 1) {
    m += 12;
    --y;
  }
  while (m > 12) {
    m -= 12;
    ++y;
  }
  int32_t out = 0;
  if (TryEncodeDay(y, m, d, out)) return out;
  if (m == 2) {
    if (TryEncodeDay(y, m, 29, out)) return out;
    return EncodeDay(y, m, 28);
  }
  return EncodeDay(y, m, 30);
}

// ---- help ---------------------------------------------------------------------------------

std::string ListMakeHelpPage(const std::string& mode) {
  // The mode must match a table entry exactly; any other mode opens the contents page.
  static const struct {
    const char* mode;
    const char* page;
  } pages[] = {
      {"有効法", "有効銘柄選定"},
      {"基礎計算", "銘柄基礎計算"},
      {"成績計算", "成績銘柄"},
      {"月足評価", "月足評価"},
      {"ＰＢＲ法", "ＰＢＲ法銘柄選択"},
      {"相関法", "リニア相関法"},
      {"年足法", "年足１０年法"},
      {"銘柄区分", "銘柄区分登録・解除、同テキスト出力・読込み"},
  };
  for (const auto& p : pages)
    if (mode == p.mode) return p.page;
  return "リスト作成(目次)";
}

// Letters, digits and - _ . ~ pass as they are; other bytes become % and two hex digits, so あ
// (bytes E3 81 82) gives %E3%81%82. The bytes are read as unsigned because a negative char would
// index before the hex table.
std::string Utf8PercentEncode(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool ListMakeHelpOpen(const std::string& mode) {
  return HelpPageOpen(platform::CommandAsker(), "index.php?" + Utf8PercentEncode(ListMakeHelpPage(mode)));
}

// ---- price swings -------------------------------------------------------------------------

HendouResult HendouCount(const BarArrayType& bars, int32_t end, int32_t span, double percent) {
  // Counts alternating rises and falls of more than the given percent over the span bars up to
  // end. The two limits are reciprocals: for 10 percent, up is 210/190 = 1.105 and down is 190/210
  // = 0.905, so from a low of 1000 a close of 1106 is a rise, and from a high of 1106 a close of
  // 1000 is a fall.
  HendouResult out;
  const double up = (200 + percent) / (200 - percent);
  const double down = (200 - percent) / (200 + percent);
  int32_t first = std::max(end - span + 1, BarArrayFirst);
  const int32_t last = std::min(end, BarArrayLast);
  int64_t hi = 0, lo = 0;
  int32_t i = first;
  // The first bar with a date, a high and a low gives the starting extremes; without one there is
  // nothing to compare and the result goes back as constructed.
  for (; i <= last; ++i) {
    const auto& b = bars[i];
    if (b.Date != 0 && b.High != 0 && b.Low != 0) {
      hi = b.High;
      lo = b.Low;
      break;
    }
  }
  if (i > last) return out;
  // Both directions are open at the start, so the first swing may go either way; after that a
  // counted rise closes rises until a fall is counted, and the reverse.
  bool riseOpen = true, fallOpen = true;
  double sum = 0;
  for (++i; i <= last; ++i) {
    const auto& b = bars[i];
    if (b.Date == 0) continue;
    // Brings the running extremes to the price level after the split before they are compared with
    // this bar; otherwise the split itself would count as a swing. A factor of 2000 halves them
    // (3000 becomes 1500), and so does -2.
    if (b.SplitFactor != 0) {
      double factor = b.SplitFactor > 0 ? 1.0 / (b.SplitFactor * 0.001) : 1.0 / std::abs(int32_t(b.SplitFactor));
      hi = int64_t(std::trunc(double(hi) * factor));
      lo = int64_t(std::trunc(double(lo) * factor));
    }
    // The direction tells which extreme was renewed last; a bar that renews both leaves -1, as the
    // low is tested second.
    if (b.High > hi) {
      hi = b.High;
      out.direction = 1;
    }
    if (b.Low != 0 && b.Low < lo) {
      lo = b.Low;
      out.direction = -1;
    }
    // After a counted rise the high restarts from the close, so falls are measured from there. The
    // fall test below then compares the close with itself times down and cannot count the same bar
    // again.
    if (double(b.Close) > double(lo) * up && riseOpen) {
      ++out.count;
      if (hi != 0) sum += std::abs(double(hi - lo) / double(hi));
      riseOpen = false;
      fallOpen = true;
      hi = b.Close;
    }
    // A close of 0 is no price and would otherwise pass as a fall.
    if (b.Close != 0 && double(b.Close) < double(hi) * down && fallOpen) {
      ++out.count;
      if (lo != 0) sum += std::abs(double(hi - lo) / double(lo));
      fallOpen = false;
      riseOpen = true;
      lo = b.Close;
    }
  }
  if (out.count != 0) out.avgSwing = sum / out.count;
  return out;
}

// The same count over the global BarArray, which must hold the stock's bars already.
int32_t HendouCount(int32_t end, int32_t span, double percent, double& avgSwing, int32_t& direction) {
  const HendouResult r = HendouCount(BarArray, end, span, percent);
  avgSwing = r.avgSwing;
  direction = r.direction;
  return r.count;
}

// ---- display ratio ----------------------------------------------------------------------------

RatioGeometry RatioGeometryFor(int32_t width, int32_t height) {
  (void)width;  // the ratio reads only the vertical layout
  // Rebuilds the chart's vertical layout. With height 600, top is 20 and bottom 570; with panels
  // shown at 60 percent the price area ends at 350, the panels take 570 - 373 = 197, and the
  // denominator is 373. It comes to the price area's bottom plus 23, with or without panels.
  RatioGeometry g;
  const int32_t top = ChartTrunc(20 + 0 * (height - 50) * 0.01);
  const int32_t bottom = ChartTrunc(20 + 100 * (height - 50) * 0.01);
  int32_t priceBottom = bottom;
  if (TeisuRec.ZenGamenFlags & 1) {
    const int32_t percent = PriceAreaPercent == 0 ? 60 : PriceAreaPercent;
    priceBottom = ChartTrunc((bottom - top) * percent * 0.01 + top);
  }
  const int32_t panelArea = bottom - (priceBottom + 23);
  g.priceAreaBottom = priceBottom;
  g.yScale = float((priceBottom - top) * 0.75 / 1900);
  g.logMultiplier = 50;
  g.denominator = bottom - panelArea;
  g.visibleBarCount = VisibleBarCount == 0 ? 150 : VisibleBarCount;
  return g;
}

namespace {
// Prices of 0 or less have no logarithm and are put at 0.
int32_t LogScaleAt(int32_t p, float multiplier) {
  if (p <= 0) return 0;
  return ChartTrunc(std::log(double(p)) * 100 * multiplier + 100);
}
// Screen heights grow downward, so a price above the base gets a smaller value; the base itself
// lies on the bottom of the price area.
int32_t RatioY(int32_t p, int32_t base, const RatioGeometry& g) {
  float scale = g.yScale == 0 ? 0.22f : g.yScale;
  return ChartTrunc(g.priceAreaBottom -
                    double(LogScaleAt(p, g.logMultiplier) - LogScaleAt(base, g.logMultiplier)) * scale);
}
}  // namespace

// The flatter the stock's range on the chart, the larger the ratio. With 150 visible bars the root
// is about 33.9, so a range half the denominator high gives about 67.8 before truncation. 0 means
// no ratio: equal high and low, or an unusable geometry.
int32_t DisplayRatio(int32_t high, int32_t low, const RatioGeometry& g) {
  if (g.denominator == 0) return 0;
  const int32_t base = low > 0 ? low : 10;
  const double r = double(RatioY(low, base, g) - RatioY(high, base, g)) / g.denominator;
  if (r == 0 || !std::isfinite(r)) return 0;
  return ChartTrunc(std::sqrt(double(g.visibleBarCount) + 1000) * (1 / r));
}

// ---- effective-stock selection ------------------------------------------------------------

YukouWindow YukouWindowFind(const BarArrayType& bars, int32_t loaded, int32_t date) {
  // The end is the last dated bar on or before the date. The start is the nearest bar at least
  // 365.25 days older, which is itself part of the window, or bar 1 when the series is shorter.
  // Without an end bar the window goes back as constructed.
  YukouWindow w;
  int32_t e = std::min(loaded, 1000);
  while (e >= 1 && (bars[e].Date == 0 || bars[e].Date > date)) --e;
  if (e < 1) return w;
  const double from = double(bars[e].Date) - 365.25;
  int32_t s = e;
  while (s >= 1 && (bars[s].Date == 0 || double(bars[s].Date) > from)) --s;
  if (s < 1) s = 1;
  w.end = e;
  w.start = s;
  w.span = e - s + 1;
  return w;
}

// Counts the dated bars without volume and scales them up for the undated ones: 10 such days in a
// span of 250 with 50 undated bars give 10 * 250 / 200 = 12.5, cut to 12. The undated count goes
// to emptyOut when given.
int32_t DekizuCountCalc(const BarArrayType& bars, int32_t start, int32_t end, int32_t* emptyOut) {
  int32_t empty = 0, noTrade = 0;
  for (int32_t i = start; i <= end; ++i) {
    if (i < BarArrayFirst || i > BarArrayLast) continue;
    if (bars[i].Date == 0) ++empty;
    else if (bars[i].Volume == 0) ++noTrade;
  }
  if (emptyOut) *emptyOut = empty;
  const int32_t span = end - start + 1;
  if (empty == 0) return noTrade;
  // With nothing but undated bars there is no rate to scale, and the division below would be by
  // zero; the whole span counts instead.
  if (empty >= span) return empty;
  return ChartTrunc(double(noTrade) * span / double(span - empty));
}

// Chooses the daily folder for the date. Less than three calendar years back it is the current
// one, -1; further back it is the first year from the date's on that leaves 1 when divided by 3:
// for 2015 that is 2017, so generation 17. False means that folder is not there; a failed look is
// an error instead.
platform::Result<bool> YukouGenerationFor(int32_t date, int32_t today, int32_t& generation) {
  const int y = YearOf(date), now = YearOf(today);
  if (now - y < 3) {
    generation = -1;
    return true;
  }
  for (int g = y; g < now; ++g) {
    if (g % 3 != 1) continue;
    const platform::Result<platform::FileLook> folder = platform::LookAt(DataFolder + "日足" + YearToYy(g));
    if (!folder) return folder.status();
    if (!folder.Value().IsFolder()) return false;
    generation = g % 100;
    return true;
  }
  return false;
}

// The columns must keep the order in which the last branch of ScreenGridRowSet fills them.
void YukouGridSetup(TextGrid& grid) {
  static const int widths[] = {30, 32, 180, 75, 55, 75, 55, 55, 55, 55};
  static const char* titles[] = {"No.", "Code", "　　　　　銘柄", "出来申さず数", "表示倍率",
                                 "株価変動回数", "　 市場", "　 上場", "信用区分", " 　成績"};
  grid = TextGrid(10, 7);
  grid.FixedRows = 1;
  grid.FixedCols = 3;
  for (int c = 0; c < 10; ++c) {
    grid.SetColWidth(c, widths[c]);
    grid.Set(c, 0, titles[c]);
  }
}

namespace {
// What one stock's bars yield, kept until the marks are made in list order after the bars have
// been read.
struct YukouCalc {
  int32_t close = 0;
  int32_t empty = 0;
  int32_t dekizu = 0;
  int32_t high = 0, low = 0;
  int32_t hendou = 0;
};
}  // namespace

// Works in two passes: the bars of the stocks are measured first, then marks and rows are made in
// list order. A stop or a load failure in the first pass therefore returns before any mark is made
// or saved.
platform::Result<YukouOutcome> YukouRun(const YukouOptions& o, int32_t date, const RatioGeometry& g,
                                        TextGrid& grid) {
  YukouOutcome out;
  TeisuRec.GraphType = 4;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  // a run over the master list just read: what it marks goes back to it
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  CurAshi = AshiType::Day;
  LoadedBarCount = 1000;
  // Starts at the whole list and is counted down as stocks drop out.
  out.effective = MeigaraCount;
  int32_t generation = -1;
  const platform::Result<bool> found = YukouGenerationFor(date, TodayDate, generation);
  if (!found) return found.status();
  if (!found.Value()) {
    out.noFolder = true;
    return out;
  }
  HiashiGeneration = generation;
  YukouGridSetup(grid);
  if (MeigaraCount <= 0) return out;

  KabukaSeriesLoader loader;
  // The reference window, taken on the first stock of the list.
  auto first = std::make_unique<BarArrayType>();
  int32_t firstLoaded = 0;
  // The window's bar indexes come from the first stock and are used on the bars of the others, so
  // the run relies on one index meaning the same day in all series.
  if (auto got = loader.Load(MeigaraList[1].Code, MeigaraList[1].Slot, *first, firstLoaded); !got)
    return got.status();
  const YukouWindow w = YukouWindowFind(*first, firstLoaded == 0 ? 1000 : firstLoaded, date);
  // The months asked for, as a share of the year's window: 6 months of a span of 245 need 122
  // dated bars.
  const int32_t required = ChartTrunc(o.dataMonths * (1.0 / 12) * w.span);

  // The stocks that are tested, in list order.
  std::vector<int32_t> tested;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const auto& r = MeigaraList[i];
    // This condition must stay the same as the one in the marking pass, which takes the results in
    // this order.
    if (r.Code < 1011 || (r.Jyotai & (8 | 16))) continue;
    tested.push_back(i);
  }
  std::vector<YukouCalc> calc(tested.size());
  RunFlag = 1;
  bool stopped = false;
  auto run = ForEachStockBarsParallel(
      int32_t(tested.size()),
      [&](int32_t k, KabukaStockRef& stock) -> platform::Result<bool> {
        // Lets the user's stop come through: it shows as RunFlag 0 at the next stock.
        platform::ProcessMessages();
        if (RunFlag == 0) {
          stopped = true;
          return platform::Status::Error("中断しました。");
        }
        const auto& r = MeigaraList[tested[size_t(k)]];
        stock = {r.Code, r.Slot};
        return true;  // a stock without bars is tested on its empty bars
      },
      [&](int32_t k, const BarArrayType& bars, int32_t) {
        // Writes only the slot of its own stock, so the order in which stocks are finished does
        // not matter.
        YukouCalc& c = calc[size_t(k)];
        c.close = bars[1000].Close;
        if (w.span > 0) c.dekizu = DekizuCountCalc(bars, w.start, w.end, &c.empty);
        // High and low of the last 130 bars of the window. Lows of 0 are passed over, since one
        // bar without trade would pull the low to 0; with no window the loop does not run.
        for (int32_t i = std::max(1, w.end - 129); i <= w.end; ++i) {
          const auto& b = bars[i];
          if (b.High > c.high) c.high = b.High;
          if (b.Low != 0 && (c.low == 0 || b.Low < c.low)) c.low = b.Low;
        }
        if (o.hendou) c.hendou = HendouCount(bars, w.end, 261, o.hendoPercent).count;
      });
  // Tested before the run's status, because a stop also ends the run with an error and must be
  // told apart from a failed load.
  if (stopped) {
    RunFlag = 1;
    out.stopped = true;
    return out;
  }
  if (!run) return run.status();

  // Marks and rows in list order.
  int32_t row = 1;
  size_t next = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    auto& r = MeigaraList[i];
    HyojiBairituOf(r) = 0;
    r.Jyotai &= uint8_t(~(64 | 32));  // hold and no-trade are found again; exclusion stays the user's
    // Codes below 1011 skip the tests: they stay in the effective count and get a row.
    if (r.Code >= 1011) {
      if (r.Jyotai & (8 | 16)) {
        --out.effective;
        continue;
      }
      // Takes the next result, not the one at i, as skipped entries have none. The two bits tested
      // above are untouched by the clearing, so the pairing with the first pass holds.
      const YukouCalc& c = calc[next++];
      if (o.kabuka50 && c.close < 50) r.Jyotai |= 64;
      r.DekizuNissu = int16_t(c.dekizu);
      // The strictest rule: a single day without trade is enough to mark the stock.
      if (o.dekizebi && c.dekizu > 0) {
        r.Jyotai |= 32 | 64;
        --out.effective;
        continue;
      }
      if (o.jyogai && c.dekizu > o.jyogaiDays) {
        r.Jyotai |= 64;
        --out.effective;
        continue;
      }
      // Compares dated bars with the need: of a span of 245 with 130 undated bars 115 remain, too
      // few for 122.
      if (o.dataRyo && (w.span - c.empty) < required) {
        r.Jyotai |= 64;
        --out.effective;
        continue;
      }
      if (o.hyojiBairitu) {
        const int32_t ratio = DisplayRatio(c.high, c.low, g);
        if (ratio == 0) continue;  // neither counted down nor shown
        HyojiBairituOf(r) = ratio;
        if (ratio > o.touhiBaisu) {
          r.Jyotai |= 64;
          --out.effective;
          continue;
        }
      }
      if (o.hendou) {
        HendoCountOf(r) = uint8_t(c.hendou & 0xFF);
        if (o.hendouKaisu > c.hendou) {
          r.Jyotai |= 64;
          --out.effective;
          continue;
        }
      }
    }
    if (!(r.Jyotai & 64)) {
      grid.ClearRow(row);
      ScreenGridRowSet(grid, row, i);
      ++row;
    }
  }
  grid.ClearRow(row);
  if (grid.RowCount() < row + 1) grid.SetRowCount(row + 1);
  grid.Set(2, row, "有効株数：" + std::to_string(out.effective));
  {
    // The marks must be committed before the active list is made below, as that maker starts from
    // the master list.
    platform::Transaction tx;
    if (platform::Status st = MeigaraListSave(list); !st) return st;
    if (platform::Status st = tx.Commit(); !st) return st;
  }
  // Replaces the current list, so from here on the indexes used for the rows no longer apply to
  // it.
  KatsudouListMake();
  ListTitle = "活動銘柄";
  return out;
}

// ---- universe ------------------------------------------------------------------------------

bool UniverseTakes(const UniverseChoice& c, const MeigaraRecordType& r) {
  // These codes stay out even when all are chosen.
  if (r.Code <= 1300 || r.Code == 1319) return false;
  const uint8_t t = r.Torihiki, s = r.Shijo;
  if (c.all) return true;
  if (c.tyo1Taishaku && (t & 2) && (t & 8) && (s & 1)) return true;
  if (c.tyo1Gen && (s & 1) && (((t & 1) && (t & 8)) || ((t & 4) && (t & 8)))) return true;
  if (c.tyo2 && (s & 2) && (t & (8 | 16 | 32))) return true;
  // The remaining rules read the market byte and the pair flag only; the
  // exchange bits are not rewritten (the list entries go back to the master list).
  if (c.jsdq && (s & (32 | 128))) return true;
  if (c.mothr && (s & 8)) return true;
  // Market bit 16, which MarketText shows as REIT, is taken under any choice.
  if (s & 16) return true;
  if (c.saya && (r.SayaFlag & 1)) return true;
  return false;
}

// Leaves the stocks to be screened as the current list: a saved list as it stands, or the active
// or valid list narrowed by UniverseTakes. On false there is nothing to screen, and the caller
// should not go on.
bool ScreenUniverseMake(const UniverseChoice& c, const std::string& listFile) {
  if (c.genList) {
    if (!ListStepOk(MeigaraListFileLoad(listFile))) {
      ListEndAt(0);
      return false;
    }
    if (MeigaraCount > 0) return true;
    NoStockMessage("銘柄検索");  // no list saved, or an empty one
    return false;
  }
  if (c.yukouKatsudou == 1) KatsudouListMake();
  else YukouListMake();
  std::vector<int32_t> taken;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    // SortKey serves as the taken mark, 1 or 0, and overwrites whatever an earlier sort left
    // there.
    MeigaraList[i].SortKey = 0;
    if (UniverseTakes(c, MeigaraList[i])) {
      MeigaraList[i].SortKey = 1;
      taken.push_back(i);
    }
  }
  ListKeepFound(taken);
  if (MeigaraCount == 0) {
    NoStockMessage("銘柄検索");
    return false;
  }
  return true;
}

// ---- target marks ---------------------------------------------------------------------------

void ScreenTargetMark(int32_t index, int32_t target, float value) {
  // Only sets bits in the list in memory: marks of an earlier screen stay unless cleared
  // elsewhere, and nothing is saved here. Target 5 uses the same limits of 0.98 as the 相関法 rows;
  // values between them leave no mark.
  if (index < 1 || index > MeigaraCount) return;
  auto& r = MeigaraList[index];
  switch (target) {
    case 0: r.Hoyu |= 0x20; break;
    case 1: r.Hoyu |= 0x40; break;
    case 2: r.Hoyu |= 0x80; break;
    case 3: r.Kouho |= 0x40; break;
    case 4: r.Kouho |= 0x80; break;
    case 5:
      if (value >= 0.98f) r.Trend |= 1;
      if (value <= -0.98f) r.Trend |= 2;
      break;
    default: break;
  }
}

// ---- grid rows -------------------------------------------------------------------------------

std::string ExchangeText(const MeigaraRecordType& r, const std::string& old) {
  // Torihiki packs two things: bits 3 to 5 hold the exchange and bits 0 to 2 the kind of trade. A
  // value of 10 (8 + 2) reads as 東京 here and as 貸借 in MarginText. Other exchange values keep the
  // cell's old text.
  const int ex = (r.Torihiki >> 3) & 7;
  if (ex == 1) return "東京";
  if (ex == 0) return "";
  return old;
}

std::string MarketText(const MeigaraRecordType& r) {
  // Compares the whole byte, unlike UniverseTakes, which tests single bits; a byte with two bits
  // set gets no text.
  switch (r.Shijo) {
    case 1: return "プライム";
    case 2: return "スタンダード";
    case 4: return "グロース";
    case 8: return "ＥＴＦ";
    case 16: return "REIT";
    case 64: return "外国";
    default: return "";
  }
}

std::string MarginText(const MeigaraRecordType& r, const std::string& old) {
  // A combination of bits, such as 3, keeps the cell's old text.
  switch (r.Torihiki & 7) {
    case 0: return "";
    case 1: return "現物";
    case 2: return "貸借";
    case 4: return "信用";
    default: return old;
  }
}

std::string ResultsClassText(uint8_t kubun) {
  static const char* names[] = {"", "５期無配", "赤字", "無配", "減益", "普通", "基礎", "黒字化", "合格", "増益"};
  if (kubun <= 9) return names[kubun];
  return std::to_string(kubun);
}

namespace {
// The format must take exactly one double; text beyond 63 characters is cut.
std::string Fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}
std::string Commas(int64_t v, int pad) { return PadLeft(AddComma(std::to_string(v)), pad); }
float RecioLatestOf(const MeigaraDataRecordType& d) {
  float v;
  // Reads the float at byte 348 of the record, so any change to the record's layout before that
  // place breaks it. The copy avoids reading through a pointer of another type.
  std::memcpy(&v, reinterpret_cast<const char*>(&d) + 348, sizeof v);
  return v;
}
// The four numbers are the columns for exchange, market, margin and results class, which sit at
// different places in each mode.
void Common(TextGrid& grid, int32_t row, const MeigaraRecordType& r, int32_t ex, int32_t mk, int32_t mg,
            int32_t cls) {
  grid.Set(ex, row, ExchangeText(r, grid.Cell(ex, row)));
  grid.Set(mk, row, MarketText(r));
  grid.Set(mg, row, MarginText(r, grid.Cell(mg, row)));
  grid.Set(cls, row, ResultsClassText(r.GyosekiKubun));
}
}  // namespace

// Fills one row from list entry index, with columns chosen by ListMakeMode. The row number is not
// advanced; the caller steps it. An index outside the list leaves the grid as it is.
void ScreenGridRowSet(TextGrid& grid, int32_t& row, int32_t index, MeigaraDataBatch* stockData) {
  if (index < 1 || index > MeigaraCount) return;
  // Leaves one spare row below this one, which YukouRun uses for its total.
  grid.SetRowCount(row + 2);
  const MeigaraRecordType& r = MeigaraList[index];
  grid.Set(0, row, IntToStrRight(row, 4));
  grid.Set(1, row, std::to_string(r.Code));
  grid.Set(2, row, r.Name.Get());
  const std::string& mode = ListMakeMode;
  if (mode == "ＰＢＲ法") {
    // This mode also makes the stock the current one, so the caller's current index is changed
    // after the call.
    CurMeigaraIndex = index;
    CurMeigaraCode = r.Code;
    (void)(stockData ? stockData->Load(r.Code) : MeigaraDataLoad(r.Code));
    const auto& d = MeigaraData;
    grid.Set(3, row, PadLeft(Fmt("%5.1f", d.JikoShihonHi) + " ％", 9));
    grid.Set(4, row, Commas(d.Bps, 9));
    // Tani sets the scale: 0 or 1 shows a hundredth, 10 a tenth, 50 half, others the full value. A
    // Bps of 50000 with Tani 10 shows 5,000.
    int64_t scaled = d.Bps;
    if (r.Tani == 0 || r.Tani == 1) scaled = ChartTrunc(d.Bps * 0.01);
    else if (r.Tani == 10) scaled = ChartTrunc(d.Bps * 0.1);
    else if (r.Tani == 50) scaled = ChartTrunc(d.Bps * 0.5);
    grid.Set(5, row, Commas(scaled, 9));
    grid.Set(6, row, Commas(r.Jika, 9));
    if (r.PBR != 0) grid.Set(7, row, PadLeft(Fmt("%5.2f", r.PBR), 7));
    grid.Set(8, row, r.HaitouRimawari > 0 ? PadLeft(Fmt("%5.2f", r.HaitouRimawari), 7) : "　　－");
    const double e = d.JikoShihonHi * 0.01;
    // Cash per share less debts per share, the latter derived from Bps and the equity ratio. With
    // Bps 1000 and a ratio of 40 percent the debts are 1000 * 0.6 / 0.4 = 1500; with cash of 3000
    // per share, n is 1500. Without shares or ratio it is not a number, and a dash is shown.
    const double n = (d.HakkoKabusu != 0 && e != 0)
                         ? double(d.GenkinCur) * 1000 / d.HakkoKabusu - d.Bps * (1 - e) / e
                         : std::nan("");
    if (std::isfinite(n)) grid.Set(9, row, PadLeft(Fmt("%5.0f", n), 7));
    else grid.Set(9, row, "　　－");
    // The price divided by n also goes back into the list entry: a price of 1200 over 1500 gives
    // 0.80. PnCR 0 stands for no value.
    auto& w = MeigaraList[index];
    const double pncr = std::isfinite(n) && n != 0 ? r.Jika / n : std::nan("");
    if (std::isfinite(pncr)) {
      grid.Set(10, row, PadLeft(Fmt("%3.2f", pncr), 7));
      w.PnCR = float(pncr);
    } else {
      grid.Set(10, row, "　　－");
      w.PnCR = 0.0f;
    }
    Common(grid, row, r, 11, 12, 13, 14);
  } else if (mode == "相関法") {
    grid.Set(3, row, PadLeft(Fmt("%5.2f", r.SoutaiValue), 10));
    grid.Set(4, row, Commas(r.Val108, 10));
    // Between the two limits both cells keep what they held.
    if (r.SoutaiValue >= 0.98f) {
      grid.Set(5, row, "上昇銘柄");
      grid.Set(6, row, "");
    } else if (r.SoutaiValue <= -0.98f) {
      grid.Set(5, row, "");
      grid.Set(6, row, "下降銘柄");
    }
    Common(grid, row, r, 7, 8, 9, 10);
  } else if (mode == "レシオケーター") {
    (void)(stockData ? stockData->Load(r.Code) : MeigaraDataLoad(r.Code));
    grid.Set(3, row, ExchangeText(r, grid.Cell(3, row)));
    grid.Set(4, row, MarketText(r));
    grid.Set(5, row, MarginText(r, grid.Cell(5, row)));
    grid.Set(6, row, ResultsClassText(r.GyosekiKubun));
    grid.Set(7, row, Fmt("%2.2f", RecioLatestOf(MeigaraData)));
    grid.Set(8, row, Fmt("%2.2f", r.RecioValue));
  } else {
    // Shows only the last three digits of the stored day count.
    grid.Set(3, row, Commas(r.DekizuNissu % 1000, 9));
    grid.Set(4, row, PadLeft(AddComma(std::to_string(HyojiBairituOf(r))) + "％", 9));
    grid.Set(5, row, Commas(HendoCountOf(r), 9));
    Common(grid, row, r, 6, 7, 8, 9);
  }
}

// ---- past-year daily folders -------------------------------------------------------------------

namespace {
// A load that fails is no folder without the date: it is the failure.
platform::Result<int32_t> LoadAndFind(int32_t code, int32_t slot, int32_t date, int32_t generation) {
  // The generation must be set before the load. The search runs from the newest bar back, and
  // since bars start at 1, a result of 0 can only mean the date was not found.
  HiashiGeneration = generation;
  if (platform::Status st = KabukaLoad(code, slot, 1000, 1000); !st) return st;
  for (int32_t i = 1000; i >= 1; --i)
    if (BarArray[i].Date == date) return i;
  return 0;
}
}  // namespace

// Loads the stock's bars into BarArray from the first folder that has the date and returns its bar
// index. The current folder (-1) comes first, then two year folders, the later one before the
// earlier: for 2015 that is 20, then 17; for 1999 it is 02, then 99.
platform::Result<int32_t> KabukaGenerationLoad(int32_t code, int32_t slot, int32_t date, int32_t& generation) {
  CurAshi = AshiType::Day;
  generation = -1;
  const int y = YearOf(date);
  const int k = y % 3 == 0 ? 1 : y % 3 == 1 ? 0 : 2;
  const int32_t tried[] = {-1, (y % 100 + k + 3) % 100, (y % 100 + k) % 100};
  platform::Result<int32_t> found = 0;
  for (const int32_t g : tried) {
    generation = g;
    found = LoadAndFind(code, slot, date, generation);
    // A failed load ends the search at once. If no folder has the date the result is 0, and
    // generation and BarArray are left as the last try set them.
    if (!found || found.Value() != 0) return found;
  }
  return found;
}
