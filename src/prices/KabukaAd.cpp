#include "prices/KabukaAd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "app/AppState.h"
#include "chart/ChartQuote.h"
#include "platform/Journal.h"
#include "platform/Asker.h"
#include "prices/Kabudisp.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/StoreCommon.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// A correction typed into a cell, read by the one reader of typed numbers;
// nothing when it is refused (told, naming the box and the text).
std::optional<int64_t> TypedWhole(platform::Asker& ask, const std::string& answer, const char* box, int64_t hi) {
  const platform::Result<int64_t> v = ReadNumber(answer, box, 0, hi);
  if (!v) {
    ask.Inform(v.status().Text() + "\n修正しませんでした。");
    return std::nullopt;
  }
  return v.Value();
}
std::optional<double> TypedDecimal(platform::Asker& ask, const std::string& answer, const char* box, int64_t hi) {
  const platform::Result<double> v = ReadDecimal(answer, box, 0, hi);
  if (!v) {
    ask.Inform(v.status().Text() + "\n修正しませんでした。");
    return std::nullopt;
  }
  return v.Value();
}

// A correction prompt preset with the cell's text; nothing when cancelled, so
// a cancelled prompt writes nothing back.
std::optional<std::string> Ask(platform::Asker& ask, const char* caption, const char* prompt,
                               const std::string& preset) {
  return ask.InputQuery(caption, prompt, preset);
}

// The stored record of bar b of the current kind, or why it cannot be had.
platform::Result<KabukaDiskRecordType> StoredRecordGet(int32_t code, int32_t slot, int32_t b) {
  const std::string name = KabukaFileName(CurAshi, code / 1000);
  const auto opened = KabukaFileOpen(code);
  if (!opened) return opened.status();
  if (!opened.Value()) return platform::Status::Error("株価ファイルがありません。", name);
  const platform::Result<int64_t> at = KabukaBarRecordNo(slot, b);
  if (!at) {
    KabukaFile.Close();
    return at.status();
  }
  KabukaDiskRecordType rec{};
  const platform::Result<bool> read = KabukaFile.ReadOrEnd(at.Value(), &rec);
  KabukaFile.Close();
  if (!read) return read.status();
  if (!read.Value()) return platform::Status::Error("株価を読めません。", name);
  return rec;
}

// Writes a record at bar b of the current kind's file.
platform::Status StoredRecordPut(int32_t code, int32_t slot, int32_t b, const KabukaDiskRecordType& rec) {
  const std::string path = KabukaFolderGet() + KabukaFileName(CurAshi, code / 1000);
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  if (!look.Value().IsFile())
    return platform::Status::Error("株価ファイルがありません。", KabukaFileName(CurAshi, code / 1000));
  // where the bar's record is, before anything is opened for writing
  const platform::Result<int64_t> at = KabukaBarRecordNo(slot, b);
  if (!at) return at.status();
  KabukaFile.Close();
  KabukaFile.SetRecordSize(KabukaRecordSize);
  // A file that is there but cannot be opened for writing (a read-only
  // folder) says so, not that it is missing.
  if (platform::Status opened = KabukaFile.Open(path); !opened) return opened;
  const platform::Status written = KabukaFile.Write(at.Value(), &rec);
  KabukaFile.Close();
  return written;
}

platform::Status BarStore(int32_t code, int32_t slot, int32_t b) {
  KabukaRecClear(0, 0);
  if (platform::Status packed = KabukaRecPack(b, code); !packed) return packed;
  return StoredRecordPut(code, slot, b, KabukaDiskRec[0]);
}

// Product of the splits after bar b that the split-adjusted load applied to it.
double AdjustRatio(int32_t date) {
  double r = 1;
  for (int32_t k = 1; k <= SplitEventCount; ++k) {
    const SplitEventRecordType& e = SplitEventTable[k];
    if (e.Date <= date || e.Factor == 0) continue;
    r *= e.Factor > 0 ? e.Factor / 1000.0 : -double(e.Factor);
  }
  return r;
}

// Price fields by grid column.
int32_t KabukaBarRecordType::*PriceField(int32_t col) {
  switch (col) {
    case 2:
      return &KabukaBarRecordType::Open;
    case 3:
      return &KabukaBarRecordType::High;
    case 4:
      return &KabukaBarRecordType::Low;
    default:
      return &KabukaBarRecordType::Close;
  }
}

// Writes bar b of the stock (code, slot) after one change; false, with
// nothing written and the bar array as it was, when the record cannot hold
// the changed bar (a price difference above the record's cap) or the change
// does not fit its field. Bars loaded split-adjusted carry adjusted prices and
// a neutral factor, so the stored record is changed instead, in raw terms:
// later loads adjust it once. How the bars were loaded decides, not the switch
// (F7 flips the switch without reloading).
// A write that fails is the failure; the bar array is as it was then.
template <typename Change>
platform::Result<bool> CorrectedBarStore(int32_t code, int32_t slot, int32_t b, Change change) {
  KabukaBarRecordType shown = BarArray[b];
  if (!change(shown, 1.0)) return false;
  if (BarArrayAdjusted == 0) {
    if (!KabukaRecHolds(shown)) return false;
    const KabukaBarRecordType before = BarArray[b];
    BarArray[b] = shown;
    if (platform::Status stored = BarStore(code, slot, b); !stored) {
      BarArray[b] = before;
      return stored;
    }
    return true;
  }
  // The stored record is changed, not a blank one: one that cannot be read is left alone.
  auto stored = StoredRecordGet(code, slot, b);
  if (!stored) return stored.status();
  KabukaDiskRecordType rec = stored.Value();
  KabukaBarRecordType raw{};
  KabukaRecDecode(rec, raw);
  if (!change(raw, AdjustRatio(BarArray[b].Date)) || !KabukaRecHolds(raw)) return false;
  KabukaRecEncode(raw, rec);
  if (platform::Status stored = StoredRecordPut(code, slot, b, rec); !stored) return stored;
  BarArray[b] = shown;
  return true;
}

// Tells the user why nothing was changed; that is not a failure.
platform::Status Tell(platform::Asker& ask, const std::string& text) {
  ask.Inform(text);
  return {};
}

platform::Status NotStorable(platform::Asker& ask, const std::string& answer) {
  return Tell(ask, "「" + answer + "」は株価ファイルに記録できない値です。修正しませんでした。");
}

platform::Status DateCorrect(platform::Asker& ask, KabukaGridType& g, int32_t col, int32_t row, int32_t b,
                             const std::string& t) {
  const auto asked = Ask(ask, "日付訂正", "YY/MM/DD", t);
  if (!asked) return {};
  const std::string& answer = *asked;
  const platform::Result<int32_t> typed = ReadDate(answer, "日付");
  if (!typed) {
    ask.Inform(typed.status().Text() + "\n修正しませんでした。");
    return {};
  }
  const int32_t d = typed.Value();
  const platform::Result<bool> stored =
      CorrectedBarStore(g.MeigaraCode(), g.MeigaraSlot(), b, [d](KabukaBarRecordType& bar, double) {
        bar.Date = static_cast<uint16_t>(d);
        return true;
      });
  if (!stored) return stored.status();
  if (!stored.Value()) return NotStorable(ask, answer);
  g.BarsChanged = true;
  g.Cell(col, row) = DateToYmdPad(d);
  return {};
}

platform::Status PriceCorrect(platform::Asker& ask, KabukaGridType& g, int32_t col, int32_t b,
                              const std::string& t) {
  const auto asked = Ask(ask, "株価訂正", "株価", t);
  if (!asked) return {};
  const std::string answer = Trim(*asked);
  const std::optional<int64_t> typed = TypedWhole(ask, answer, "株価", INT32_MAX);
  if (!typed) return {};
  const int32_t v = static_cast<int32_t>(*typed);
  const KabukaBarRecordType& bar = BarArray[b];
  // An adjusted price left as it was is not written back: scaled up again it
  // could differ from the stored price by the rounding.
  if (BarArrayAdjusted != 0 && v == bar.*PriceField(col)) return {};
  if (col == 2 && v < bar.Low) return Tell(ask, "始値が安値より低いです。");
  if (col == 3 && v < bar.Low) return Tell(ask, "高値が安値より低いです。");
  if (col == 5 && v < bar.Low) return Tell(ask, "終値が安値より低いです。");
  const auto field = PriceField(col);
  const platform::Result<bool> stored =
      CorrectedBarStore(g.MeigaraCode(), g.MeigaraSlot(), b, [v, field](KabukaBarRecordType& x, double ratio) {
        const double y = std::round(v * ratio);
        if (!(y >= INT32_MIN && y <= INT32_MAX)) return false;
        x.*field = static_cast<int32_t>(y);
        return true;
      });
  if (!stored) return stored.status();
  if (!stored.Value()) return NotStorable(ask, answer);
  g.BarsChanged = true;
  // the cell as its neighbours, and the change columns of this bar and the next
  KabukaGridBarShow(g, b);
  KabukaGridBarShow(g, b + 1);
  return {};
}

platform::Status VolumeCorrect(platform::Asker& ask, KabukaGridType& g, int32_t b,
                               const std::string& t) {
  const auto asked = Ask(ask, "出来高訂正", "出来高", t);
  if (!asked) return {};
  const std::string answer = Trim(*asked);
  const std::optional<double> typed = TypedDecimal(ask, answer, "出来高", 999999999999999LL);
  if (!typed) return {};
  const double v = *typed;
  const platform::Result<bool> stored =
      CorrectedBarStore(g.MeigaraCode(), g.MeigaraSlot(), b, [v](KabukaBarRecordType& x, double ratio) {
        const double y = v / ratio;
        if (!std::isfinite(y) || std::fabs(y) > std::numeric_limits<float>::max()) return false;
        x.Volume = static_cast<float>(y);
        return true;
      });
  if (!stored) return stored.status();
  if (!stored.Value()) return NotStorable(ask, answer);
  g.BarsChanged = true;
  KabukaGridBarShow(g, b);
  return {};
}

platform::Status SplitCorrect(platform::Asker& ask, KabukaGridType& g, int32_t b,
                              const std::string& t) {
  if (SplitAdjustOff == 0) return Tell(ask, "株価平滑表示を解除（Ｆ７）して下さい。");
  if (CurAshi != AshiType::Day) return Tell(ask, "増資・株式分割データーは\n日足株価で記録して下さい。");
  // Bars loaded adjusted and switched to raw (F7) are still adjusted: stored
  // back they would lose every split.
  if (BarArrayAdjusted != 0)
    return Tell(ask, "分割割戻しで読み込んだ株価です。チャートで株価を読み直してから訂正して下さい。");
  const auto asked = Ask(ask, "株式分割訂正", "少数(XX．XX)で記入。 解除は「１」", t);
  if (!asked) return {};
  const std::string answer = Trim(*asked);
  if (answer.empty()) return {};
  const std::optional<double> typed = TypedDecimal(ask, answer, "株式分割", 32767);
  if (!typed) return {};
  const double x = *typed;
  const int32_t factor = x > 32.0 ? -static_cast<int32_t>(std::trunc(x)) : static_cast<int32_t>(std::trunc(x * 1000));
  const int32_t code = g.MeigaraCode(), slot = g.MeigaraSlot();
  // The daily bars come back from the files whatever happens below.
  struct DailyBarsBack {
    platform::Asker& ask;
    int32_t code, slot;
    bool stored = false;  // the correction is on the disk
    ~DailyBarsBack() {
      CurAshi = AshiType::Day;
      // A restore cannot hand its failure back: it is told here, with what
      // became of the correction.
      if (platform::Status st = KabukaLoad(code, slot, 1000, 1000); !st)
        ask.Warn(stored ? "株式分割を記録しましたが、日足株価を読み直せませんでした。\n" + st.Text() : st.Text());
    }
  } back{ask, code, slot};
  // The day's factor and the week and the month that hold the day are stored
  // together or not at all.
  platform::Transaction tx;
  BarArray[b].SplitFactor = static_cast<int16_t>(factor);
  if (platform::Status stored = BarStore(code, slot, b); !stored) return stored;
  std::string missing;
  for (AshiType target : {AshiType::Week, AshiType::Month}) {
    CurAshi = target;
    const platform::Result<bool> carried = BunkatuAshiCarry(b, code, slot);
    if (!carried) return carried.status();
    if (!carried.Value()) missing += CurAshi == AshiType::Week ? "週足" : "月足";
    CurAshi = AshiType::Day;
    if (platform::Status loaded = KabukaLoad(code, slot, 1000, 1000); !loaded) return loaded;
  }
  if (platform::Status committed = tx.Commit(); !committed) return committed;
  back.stored = true;
  g.BarsChanged = true;
  // the daily bars are read back above: the row shows the stored factor
  KabukaGridBarShow(g, b);
  if (!missing.empty()) ask.Inform(missing + "に分割日の足が無いため、" + missing + "は修正していません。");
  return {};
}

platform::Status MarginCorrect(platform::Asker& ask, KabukaGridType& g, int32_t col, int32_t b,
                               const std::string& t) {
  // The row is written whole: it must be the shown stock's own row.
  const BarArrayOwnerType& o = SinyouZanOwner;
  if (o.Code != g.MeigaraCode() || o.Slot != g.MeigaraSlot() || o.Ashi != CurAshi || o.Generation != KabukaGenerationNow())
    return Tell(ask, "信用残の表が表示中の銘柄のものではありません。株価表を開き直して下さい。");
  const auto asked = Ask(ask, "信用残訂正", col == 13 ? "信用買い残高" : "信用売り残高", t);
  if (!asked) return {};
  const std::string answer = Trim(*asked);
  const std::optional<int64_t> typed = TypedWhole(ask, answer, col == 13 ? "信用買い残高" : "信用売り残高", INT32_MAX);
  if (!typed) return {};
  const int32_t v = static_cast<int32_t>(*typed);
  if (b > 1000) return {};
  SinyouZanRecordType& z = SinyouZanTable[b];
  const SinyouZanRecordType before = z;
  (col == 13 ? z.KaiZan : z.UriZan) = static_cast<float>(v);
  // The row's record is placed by the ring position; a margin file that
  // cannot be looked at or opened is no missing file.
  const platform::Result<int64_t> at = KabukaBarRecordNo(g.MeigaraSlot(), b);
  if (!at) {
    z = before;
    return at.status();
  }
  const platform::Result<bool> opened = SinyouZanFileFind(g.MeigaraCode());
  if (!opened || !opened.Value()) {
    z = before;
    if (!opened) return opened.status();
    ask.Inform("信用残ファイルが無いため、記録できませんでした。");
    return {};
  }
  const platform::Status written = SinyouZanFile.Write(at.Value(), &z);
  SinyouZanFile.Close();
  if (!written) {
    z = before;
    return written;
  }
  g.BarsChanged = true;
  KabukaGridBarShow(g, b);
  return {};
}

}  // namespace

platform::Result<int64_t> KabukaBarRecordNo(int32_t slot, int32_t b) {
  const int32_t m = KabukaRingCapacity();
  const platform::Result<int32_t> pos = KabukaRingPosRead(0);
  if (!pos) return pos.status();
  int32_t p = pos.Value();
  if (p > m) p -= m;
  p = ((p + b - 1) % m + m) % m + 1;
  return int64_t(slot - 1) * (m + 1) + p + 2;
}

platform::Status KabukaGridMouseUp(platform::Asker& ask, KabukaGridType& g, int32_t col, int32_t row) {
  if (KabukaCrrctnAllowed != 1) return {};
  if (col <= 0 || !g.Valid(col, row)) return {};
  const int32_t b = KabukaGridRowBar(g, row);
  if (b == 0) return {};
  const std::string t = Trim(DelComma(g.Cell(col, row)));
  if (!platform::ReportStatus(ask, KabukaGridStockCheck(g))) return {};
  if (BarArrayMoved != 0)
    return Tell(ask, "株価の並びを変えたため、修正できません。チャートで株価を読み直してから修正して下さい。");
  if (b > KabukaRingCapacity()) return Tell(ask, "現在値の足は記録されていないため、修正できません。");
  // The newest weekly or monthly bar may carry today's quote, folded in for
  // the chart only: the stored bar is corrected, the quote never stored.
  if (ChartQuoteState.Folded) {
    CurrentQuoteUnfold();
    KabukaGridBarShow(g, 1000);
  }
  // Every write below goes to the stock shown.
  CurMeigaraCode = g.MeigaraCode();
  CurMeigaraSlot = g.MeigaraSlot();
  if (col == 1) return DateCorrect(ask, g, col, row, b, t);
  if (col >= 2 && col <= 5) return PriceCorrect(ask, g, col, b, t);
  if (col == 7) return VolumeCorrect(ask, g, b, t);
  if (col == 8) return SplitCorrect(ask, g, b, t);
  if (CurAshi == AshiType::Week && (col == 13 || col == 14)) return MarginCorrect(ask, g, col, b, t);
  return {};
}

void BunkatuAshiBuild(int32_t s) {
  const KabukaBarRecordType d = BarArray[s];
  KabukaBarRecordType& w = BarArray[1004];
  w = KabukaBarRecordType{};
  w.SplitFactor = d.SplitFactor;
  const int32_t f = d.SplitFactor > 0 ? d.SplitFactor : d.SplitFactor * -1000;
  const double q = f / 1000.0;
  auto adj = [&](int32_t x) { return f != 0 ? static_cast<int32_t>(std::trunc(x / q)) : x; };

  // The period's days: after the previous week's last trading day up to this
  // week's, or the trading days of the month.
  int32_t from, to;
  if (CurAshi == AshiType::Week) {
    from = WeekLastTradingDay(d.Date - 7) + 1;
    to = WeekLastTradingDay(d.Date);
  } else {
    from = MonthFirstTradingDay(d.Date);
    to = MonthLastTradingDay(d.Date);
  }
  w.Date = static_cast<uint16_t>(to);
  int32_t first = 0, last = 0;
  for (int32_t j = 1; j <= 1000; ++j) {
    const int32_t dj = BarArray[j].Date;
    if (dj == 0 || dj < from || dj > to) continue;
    if (first == 0) first = j;
    last = j;
  }
  if (first == 0 || first > s) first = s;
  if (last < s) last = s;

  // A day before the split carries pre-split prices; so does the split day
  // itself when nothing traded on it.
  const bool splitDayQuiet = d.Volume == 0;
  auto before = [&](int32_t j) { return j < s || (j == s && splitDayQuiet); };
  auto price = [&](int32_t j, int32_t v) { return before(j) ? adj(v) : v; };

  w.Open = s == first ? (splitDayQuiet ? adj(d.Open) : d.Open) : adj(BarArray[first].Open);
  int32_t high = 0, low = INT32_MAX;
  float volume = 0;
  for (int32_t j = first; j <= last; ++j) {
    const KabukaBarRecordType& b = BarArray[j];
    if (b.Date == 0) continue;
    high = std::max(high, price(j, b.High));
    low = std::min(low, price(j, b.Low));
    volume += j < s && f != 0 ? static_cast<float>(q * b.Volume) : b.Volume;
  }
  w.High = high;
  w.Low = low == INT32_MAX ? 0 : low;
  w.Close = last == s && splitDayQuiet ? adj(d.Close) : BarArray[last].Close;
  w.Volume = volume;
}

platform::Result<bool> BunkatuAshiCarry(int32_t s, int32_t code, int32_t slot) {
  const AshiType target = CurAshi;
  BunkatuAshiBuild(s);
  const KabukaBarRecordType w = BarArray[1004];
  const int32_t cap = KabukaRingCapacity();
  if (platform::Status loaded = KabukaLoad(code, slot, cap, cap); !loaded) return loaded;
  BarArray[1004] = w;
  int32_t g = 0;
  for (int32_t i = 1; i <= cap; ++i)
    if (BarArray[i].Date != 0 && (target == AshiType::Week ? WeekLastTradingDay(BarArray[i].Date)
                                                           : MonthLastTradingDay(BarArray[i].Date)) == w.Date)
      g = i;
  if (g == 0) return false;
  KabukaBarRecordType& bar = BarArray[g];
  bar.Date = w.Date;
  bar.Open = w.Open;
  bar.High = w.High;
  bar.Low = w.Low;
  bar.Close = w.Close;
  bar.Volume = w.Volume;
  bar.SplitFactor = w.SplitFactor;
  if (platform::Status stored = BarStore(code, slot, g); !stored) return stored;
  return true;
}
