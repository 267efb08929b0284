// Writes the benchmarks' generated market (4,000 stocks x 1,000 daily bars,
// the list of bench/wholelist.cpp) as plain arrays
// for the NumPy peer (bench/peers/screens.py), together with what the program
// finds at every stage of the three whole-list screens it is compared on:
// pair eligibility, same-industry pairs and the effective-stock selection.
//
//   peers_export FOLDER
//
// FOLDER gets one .npy file per array (stocks x bars, little-endian) and
// program_*.txt files with one line per stock or per candidate pair.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GeneratedStore.h"
#include "YesDialogs.h"
#include "app/AppState.h"
#include "chart/ChartCalParallel.h"
#include "lists/ListMaker.h"
#include "pairs/SayaKumiawase.h"
#include "pairs/SayaTekikaku.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "platform/TextGrid.h"

namespace {

using bench_store::CodeOf;
using bench_store::kStocks;
using bench_store::SlotOf;

// Bars per stock, and so the distance between two stocks in the flat arrays below.
constexpr int kBars = 1000;
// Industry numbers are worked out here as n % 33 + 1, so this must agree with the industries the
// generated list was written with.
constexpr int kIndustries = 33;

// A .npy file (format 1.0) of a C-ordered array.
void WriteNpy(const std::string& path, const char* descr, const std::vector<size_t>& shape, const void* data,
              size_t bytes) {
  // A shape of one dimension needs a trailing comma to be a Python tuple: 4000 stocks give "4000,"
  // while the bar arrays give "4000,1000".
  std::string dims;
  for (size_t k = 0; k < shape.size(); ++k) dims += std::to_string(shape[k]) + (shape.size() == 1 || k + 1 < shape.size() ? "," : "");
  std::string header = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" + dims + "), }";
  // Ten bytes precede the header text (magic, version and length), and a newline ends it. Spaces
  // before the newline bring the start of the data to a multiple of 64. For "<i4" and shape
  // (4000,1000) the text is 64 bytes, the total 75, the padding 53, and the data starts at byte
  // 128. The outer modulo gives no padding, instead of 64, when the total already fits.
  const size_t total = 10 + header.size() + 1;
  header.append((64 - total % 64) % 64, ' ');
  header += '\n';
  std::ofstream out(path, std::ios::binary);
  // The length is given because the last byte is a zero, at which a plain string write would stop.
  out.write("\x93NUMPY\x01\x00", 8);
  // Written in the machine's byte order, as is the data, while the format and the descriptors say
  // little-endian; the export therefore has to run on a little-endian machine.
  const uint16_t len = uint16_t(header.size());
  out.write(reinterpret_cast<const char*>(&len), 2);
  out << header;
  out.write(static_cast<const char*>(data), std::streamsize(bytes));
  // Stream errors stick, so this one check covers all the writes above.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Nothing ties descr to T, so the caller must match them: "<i4" for int32_t, "<f4" for float,
// "<i2" for int16_t. The product of shape must equal the number of elements in v.
template <class T>
void Save(const std::string& folder, const char* name, const char* descr, const std::vector<T>& v,
          std::vector<size_t> shape) {
  WriteNpy(folder + "/" + name + ".npy", descr, shape, v.data(), v.size() * sizeof(T));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Floats written exactly.
std::string Hex(double v) {
  char b[64];
  // %a prints the value in hexadecimal with a binary exponent, 0.5 as 0x1p-1, so it can be read
  // back without rounding.
  std::snprintf(b, sizeof b, "%a", v);
  return b;
}

// Zero until the pair eligibility stage in main sets it. KumiawaseStages reads it, so that stage
// has to run first.
int g_refRow = 0;  // the search day's row, 1-based

// Works in two passes: first each stock's window is turned into a leg of dates and position
// values, then every same-industry pair of usable legs is tested. Failed pairs are written too,
// with the figures behind the verdict, so the peer can be compared stage by stage and not just on
// the final pairs.
void KumiawaseStages(const std::string& out, const std::vector<MeigaraRecordType>& list,
                     const std::vector<int32_t>& date, const std::vector<int32_t>& close,
                     const saya::KumiawaseParams& p) {
  constexpr int W = saya::kKumiawaseWindow;
  struct Leg {
    // Pairs with a leg that is not usable are skipped and get no line.
    bool usable = false;
    int32_t units = 0;
    std::vector<int32_t> date, value;
  };
  std::vector<Leg> legs(static_cast<size_t>(kStocks));
  for (int n = 0; n < kStocks; ++n) {
    Leg& leg = legs[size_t(n)];
    const MeigaraRecordType& e = list[size_t(n)];
    const size_t row0 = size_t(n) * kBars;
    // The row counts from 1 and the arrays from 0, hence the minus one.
    const int32_t now = close[row0 + size_t(g_refRow - 1)];
    leg.units = saya::KumiawaseUnits(now, e.Tani, p.UnitLimit);
    // A leg needs a price on the search day, at least one unit within the limit, and the lowest
    // bit of SayaFlag.
    leg.usable = now != 0 && leg.units > 0 && (e.SayaFlag & 1);
    for (int k = 0; k < W; ++k) {
      // The window's last entry, k = W - 1, falls on the search day's column, g_refRow - 1.
      // Columns before the first bar are negative and read as zero.
      const int i = g_refRow - W + k;  // 0-based column
      const int32_t d = i >= 0 ? date[row0 + size_t(i)] : 0;
      const int32_t c = i >= 0 ? close[row0 + size_t(i)] : 0;
      // One missing day rules the stock out. The loop still goes on, so both vectors end up with W
      // entries.
      if (d == 0) leg.usable = false;
      leg.date.push_back(d);
      // Position value in thousands, with the fraction cut off: 100 shares a unit at 1250 with 3
      // units is 375000, stored as 375. The product is formed in 64 bits and narrowed after the
      // division.
      leg.value.push_back(int32_t(int64_t(e.Tani) * c * leg.units / 1000));
    }
  }
  std::ostringstream text;
  for (int a = 0; a + 1 < kStocks; ++a) {
    if (!legs[size_t(a)].usable) continue;
    for (int b = a + 1; b < kStocks; ++b) {
      // Equal remainders mean the same industry, so stock 0 is paired with 33, 66 and so on.
      // Starting b after a gives each pair once, in list order.
      if (!legs[size_t(b)].usable || b % kIndustries != a % kIndustries) continue;
      const saya::KumiawaseVerdict v = saya::KumiawaseTest(
          saya::KumiawaseRows{legs[size_t(a)].date.data(), legs[size_t(a)].value.data(), legs[size_t(b)].value.data()},
          p);
      text << CodeOf(a) << ' ' << CodeOf(b) << ' ' << int(v.pass) << ' ' << v.avgA << ' ' << v.avgB << ' '
           << Hex(v.rangeRatio) << ' ' << v.swings << ' ' << Hex(v.soukan) << '\n';
    }
  }
  WriteText(out + "/program_kumiawase_stages.txt", text.str());
}

}  // namespace

// Generates the store and list, exports the bars and list fields, then runs the three screens in
// turn, restoring the global list before those that work on it. Returns 2 for a wrong command line
// and 1 when a load or a screen fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: peers_export FOLDER\n");
    return 2;
  }
  const std::string out = argv[1];
  std::filesystem::create_directories(out);

  bench_store::GeneratedStore store;
  bench_dialogs::YesDialogs dialogs;
  platform::SetDialogService(&dialogs);
  // The list of the whole-list benchmark (bench/wholelist.cpp).
  bench_store::ListWrite();
  // Copied before any screen can alter the global list. The exported fields, the stage files and
  // the later restores all start from this copy.
  const std::vector<MeigaraRecordType> list(&MeigaraList[1], &MeigaraList[1] + kStocks);

  // The bars as the program loads them, rows 1..1000.
  std::vector<int32_t> date(size_t(kStocks) * kBars), open(date.size()), high(date.size()), low(date.size()),
      close(date.size());
  std::vector<float> volume(date.size());
  std::vector<int16_t> split(date.size());
  {
    KabukaSeriesLoader loader;
    // One heap buffer is reused for all stocks; its values are copied out before the next load.
    auto bars = std::make_unique<BarArrayType>();
    for (int n = 0; n < kStocks; ++n) {
      int32_t loaded = 0;
      auto got = loader.Load(CodeOf(n), SlotOf(n), *bars, loaded);
      if (!got) {
        std::fprintf(stderr, "%s\n", got.status().Text().c_str());
        return 1;
      }
      // Takes rows 1 to kBars whatever the stock, so the store has to hold that many bars for
      // each.
      for (int i = 1; i <= kBars; ++i) {
        const KabukaBarRecordType& b = (*bars)[i];
        // Stock by stock, bars in order: stock 2, bar 5 is element 2 * 1000 + 4 = 2004.
        const size_t k = size_t(n) * kBars + size_t(i - 1);
        date[k] = b.Date;
        open[k] = b.Open;
        high[k] = b.High;
        low[k] = b.Low;
        close[k] = b.Close;
        volume[k] = b.Volume;
        split[k] = b.SplitFactor;
      }
    }
  }
  const std::vector<size_t> grid{size_t(kStocks), size_t(kBars)};
  Save(out, "date", "<i4", date, grid);
  Save(out, "open", "<i4", open, grid);
  Save(out, "high", "<i4", high, grid);
  Save(out, "low", "<i4", low, grid);
  Save(out, "close", "<i4", close, grid);
  Save(out, "volume", "<f4", volume, grid);
  Save(out, "split", "<i2", split, grid);
  {
    // Narrower record fields are widened to int32_t, so one descriptor serves them all.
    std::vector<int32_t> code, tani, torihiki, jyotai, flags73, kubun, sayaflag, hakko, industry;
    for (int n = 0; n < kStocks; ++n) {
      const MeigaraRecordType& r = list[size_t(n)];
      code.push_back(r.Code);
      tani.push_back(r.Tani);
      torihiki.push_back(r.Torihiki);
      jyotai.push_back(r.Jyotai);
      flags73.push_back(r.FaiFlags3);
      kubun.push_back(r.GyosekiKubun);
      sayaflag.push_back(r.SayaFlag);
      hakko.push_back(100000);  // as ListWrite makes them
      industry.push_back(n % kIndustries + 1);
    }
    const std::vector<size_t> one{size_t(kStocks)};
    Save(out, "code", "<i4", code, one);
    Save(out, "tani", "<i4", tani, one);
    Save(out, "torihiki", "<i4", torihiki, one);
    Save(out, "jyotai", "<i4", jyotai, one);
    Save(out, "flags73", "<i4", flags73, one);
    Save(out, "kubun", "<i4", kubun, one);
    Save(out, "sayaflag", "<i4", sayaflag, one);
    Save(out, "hakko", "<i4", hakko, one);
    Save(out, "industry", "<i4", industry, one);
  }

  std::ostringstream meta;
  // ---- pair eligibility -----------------------------------------------------------------
  {
    // The same p drives the stage figures and the full run below, and its values go into the meta
    // text, so the peer can work with identical limits.
    saya::TekikakuParams p;
    p.UnitLimit = saya::TekikakuUnitLimit(11);
    p.RatioMax = 100;
    p.RatioMin = 1.0;
    p.MarketMinOku = 0;
    KabukaSeriesLoader loader;
    auto ref = std::make_unique<BarArrayType>();
    int32_t d = 0;
    // Yields two results: the search day's date in d, and its row, counted from 1, as the returned
    // value.
    auto found = saya::SayaSearchBarFind(loader, *ref, p.SearchDate, d);
    if (!found) {
      std::fprintf(stderr, "%s\n", found.status().Text().c_str());
      return 1;
    }
    meta << "search_date " << d << "\nexempt_day " << saya::TekikakuExemptDay() << "\n";
    meta << "tekikaku_unit_limit " << p.UnitLimit << "\ntekikaku_volume_min " << p.VolumeMin
         << "\ntekikaku_market_min_oku " << p.MarketMinOku << "\ntekikaku_ratio_min " << p.RatioMin
         << "\ntekikaku_ratio_max " << p.RatioMax << "\ntekikaku_swing_min " << p.SwingMin
         << "\ntekikaku_swing_rate " << p.SwingRate << "\n";
    std::ostringstream stages;
    for (int n = 0; n < kStocks; ++n) {
      const MeigaraRecordType& e = list[size_t(n)];
      const size_t row0 = size_t(n) * kBars;
      // Column of this stock's bar on the search day, or -1 if it has none.
      int pos = -1;
      for (int i = 0; i < kBars; ++i)
        if (date[row0 + size_t(i)] == d) pos = i;
      std::vector<KabukaBarRecordType> window(saya::kTekikakuWindow);
      for (int k = 0; k < saya::kTekikakuWindow; ++k) {
        // The window ends at pos: its last entry, k = kTekikakuWindow - 1, gives i = pos.
        const int i = pos - saya::kTekikakuWindow + 1 + k;
        // Stays a zero record where the stock has no bar on the search day or the window reaches
        // back before the first bar.
        KabukaBarRecordType b{};
        if (pos >= 0 && i >= 0) {
          b.Date = uint16_t(date[row0 + size_t(i)]);
          b.Open = open[row0 + size_t(i)];
          b.High = high[row0 + size_t(i)];
          b.Low = low[row0 + size_t(i)];
          b.Close = close[row0 + size_t(i)];
          b.Volume = volume[row0 + size_t(i)];
        }
        window[size_t(k)] = b;
      }
      // A stock that fails the record check gets an empty verdict but still a line, so the file
      // keeps one line per stock. The 100000 is the share count also exported as hakko. The fourth
      // argument tells whether the stock's search-day bar lies in the reference row: a found row
      // of 1000 matches pos 999.
      const saya::TekikakuVerdict v =
          saya::TekikakuRecordOk(e) ? saya::TekikakuTest(e, 100000, window.data(), pos == found.Value() - 1, p)
                                    : saya::TekikakuVerdict{};
      stages << e.Code << ' ' << int(v.pass) << ' ' << v.close << ' ' << v.lowVolume << ' ' << v.millions << ' '
             << Hex(v.ratio) << ' ' << v.swings << ' ' << Hex(v.swingAvg) << '\n';
    }
    WriteText(out + "/program_tekikaku_stages.txt", stages.str());
    // The eligibility run takes no list argument and works on the global one, so that is filled
    // from the copy first.
    MeigaraCount = kStocks;
    for (int n = 0; n < kStocks; ++n) MeigaraList[n + 1] = list[size_t(n)];
    auto run = saya::SayaTekikakuRun(p);
    if (!run) {
      std::fprintf(stderr, "%s\n", run.status().Text().c_str());
      return 1;
    }
    std::ostringstream passed;
    for (const MeigaraRecordType& e : run.Value().passed) passed << e.Code << '\n';
    WriteText(out + "/program_tekikaku.txt", passed.str());
    meta << "tekikaku_ref_row " << found.Value() << "\n";
    // Kept for the pair stage, which builds its windows back from this row.
    g_refRow = found.Value();
  }

  // ---- same-industry pairs ----------------------------------------------------------------
  {
    saya::KumiawaseParams p;
    p.Method = 2;
    p.UnitLimit = saya::KumiawaseUnitLimit(11);
    meta << "kumiawase_unit_limit " << p.UnitLimit << "\nkumiawase_swing_min " << p.SwingMin
         << "\nkumiawase_swing_rate " << p.SwingRate << "\nkumiawase_value_ratio_max " << p.ValueRatioMax
         << "\nkumiawase_range_min_percent " << p.RangeMinPercent << "\nkumiawase_window " << saya::kKumiawaseWindow
         << "\nkumiawase_soukan_rows " << saya::kSoukanRows << "\n";
    // Every candidate's verdict: the legs as the run reads them, the same
    // industry's later stocks in list order.
    KumiawaseStages(out, list, date, close, p);
    // This run gets its stocks as an argument, so the global list needs no restoring here.
    saya::KumiawaseLists lists;
    lists.first = list;
    auto run = saya::SayaKumiawaseRun(p, lists);
    if (!run) {
      std::fprintf(stderr, "%s\n", run.status().Text().c_str());
      return 1;
    }
    std::ostringstream pairs;
    for (const saya::KumiawasePair& pair : run.Value().pairs)
      pairs << pair.rec.PairCode << ' ' << pair.rec.UnitA << ' ' << pair.rec.UnitB << ' ' << Hex(pair.rec.Soukan)
            << ' ' << int(pair.rec.GyoshuCode) << '\n';
    WriteText(out + "/program_kumiawase.txt", pairs.str());
    // The number of pairs considered, next to the passing pairs in the text file, lets the peer
    // check its candidate selection separately from its tests.
    meta << "kumiawase_candidates " << run.Value().candidates << "\n";
  }

  // ---- effective stocks ---------------------------------------------------------------------
  {
    // The marks are read back from the list file afterwards, so both memory and file are put into
    // their starting state before the run.
    for (int n = 0; n < kStocks; ++n) MeigaraList[n + 1] = list[size_t(n)];
    MeigaraCount = kStocks;
    platform::ThrowIfFailed(MeigaraListFileSave(MeigaraListPath()));
    const RatioGeometry g = RatioGeometryFor(1000, 720);
    // Default options, written to the meta text so that the peer need not repeat them.
    const YukouOptions o;
    meta << "yukou_date 41000\nratio_price_area_bottom " << g.priceAreaBottom << "\nratio_y_scale " << Hex(g.yScale)
         << "\nratio_log_multiplier " << Hex(g.logMultiplier) << "\nratio_denominator " << g.denominator
         << "\nratio_visible_bars " << g.visibleBarCount << "\nyukou_touhi_baisu " << o.touhiBaisu
         << "\nyukou_hendo_percent " << Hex(o.hendoPercent) << "\nyukou_hendou_kaisu " << o.hendouKaisu
         << "\nyukou_data_months " << o.dataMonths << "\n";
    TextGrid grid;
    // The date is also written out as yukou_date above; the two must stay equal.
    auto run = YukouRun(o, 41000, g, grid);
    if (!run) {
      std::fprintf(stderr, "%s\n", run.status().Text().c_str());
      return 1;
    }
    // Reloaded so that the marks come from the stored list.
    platform::ThrowIfFailed(MeigaraListLoad());
    std::ostringstream marks;
    for (int i = 1; i <= MeigaraCount; ++i) {
      const MeigaraRecordType& r = MeigaraList[i];
      // Jyotai is a byte, and without the cast to int it would be printed as a character.
      marks << r.Code << ' ' << int(r.Jyotai) << ' ' << r.DekizuNissu << ' ' << int(HendoCountOf(r)) << ' '
            << HyojiBairituOf(r) << '\n';
    }
    WriteText(out + "/program_yukou.txt", marks.str());
    meta << "yukou_effective " << run.Value().effective << "\n";
  }
  // Written last, once every stage has added its keys. A stage that returns early leaves no new
  // meta.txt.
  WriteText(out + "/meta.txt", meta.str());
  return 0;
}
