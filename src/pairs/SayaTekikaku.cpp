// Eligible-stock screening over the current list.
#include "pairs/SayaTekikaku.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "app/AppState.h"
#include "chart/ChartCalParallel.h"
#include "lists/MasterList.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Parallel.h"
#include "store/KabukaSnapshot.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace saya {

namespace {

constexpr size_t kRec = sizeof(MeigaraRecordType);
constexpr size_t kDataRec = sizeof(MeigaraDataRecordType);

std::string Fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

}  // namespace

int32_t TekikakuExemptDay() {
  static const int32_t d = EncodeDay(2020, 10, 1);
  return d;
}

const char* const TekikakuUnitCaptions[11] = {"１０万円以下",  "２０万円以下",  "３０万円以下",  "４０万円以下",
                                              "５０万円以下",  "７５万円以下",  "１００万円以下", "１２５万円以下",
                                              "１５０万円以下", "１７５万円以下", "２００万円以下"};

int64_t TekikakuUnitLimit(int32_t cls) {
  static const int64_t limits[11] = {100000,  200000,  300000,  400000,  500000, 750000,
                                     1000000, 1250000, 1500000, 1750000, 2000000};
  return cls >= 1 && cls <= 11 ? limits[cls - 1] : 0;
}

int64_t TekikakuVolumeThreshold(const std::string& text) {
  const platform::Result<double> typed = ReadDecimal(text, "最小出来高", 0, 99999999);
  const double v = typed ? typed.Value() : 0;  // the box's prompt has refused anything else
  if (!(v > 0) || !std::isfinite(v)) return 0;
  return int64_t(std::trunc(v)) * 10000;
}

int32_t KabukaYamaTaniCount(const KabukaBarRecordType* bars, int32_t n, int32_t r, float& avg) {
  avg = 0;
  if (n <= 0 || r <= 0 || r >= 200) return 0;
  const float up = float(200 + r) / float(200 - r), down = float(200 - r) / float(200 + r);
  float hi = float(bars[0].High), lo = float(bars[0].Low);
  bool troughArmed = true, peakArmed = true;
  int32_t count = 0;
  float sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const KabukaBarRecordType& b = bars[i];
    hi = std::max(hi, float(b.High));
    if (b.Low != 0) lo = std::min(lo, float(b.Low));
    const float close = float(b.Close);
    if (close > lo * up && troughArmed) {
      troughArmed = false;
      peakArmed = true;
      if (hi != 0) sum += std::fabs(hi - lo) / hi;
      ++count;
      hi = close;
    }
    if (close < hi * down && close != 0 && peakArmed) {
      peakArmed = false;
      troughArmed = true;
      if (lo != 0) sum += std::fabs(hi - lo) / lo;
      ++count;
      lo = close;
    }
  }
  if (count > 0) avg = sum / float(count);
  return count;
}

bool TekikakuRecordOk(const MeigaraRecordType& e) {
  if (e.Code < 1300 || e.Code >= 9999) return false;
  if (e.Jyotai & (8 | 16)) return false;
  if (e.FaiFlags3 & 128) return false;
  if (e.GyosekiKubun > 9) return false;
  return (e.Torihiki & 2) != 0;
}

TekikakuVerdict TekikakuTest(const MeigaraRecordType& e, int32_t hakko, const KabukaBarRecordType* w, bool aligned,
                             const TekikakuParams& p) {
  TekikakuVerdict v;
  const KabukaBarRecordType& last = w[kTekikakuWindow - 1];
  if (!aligned || last.Close == 0) return v;
  v.close = last.Close;
  if (int64_t(v.close) * e.Tani > p.UnitLimit) return v;
  const int64_t millions = int64_t(hakko) * v.close / 1000;
  v.valued = true;
  v.millions = millions;
  if (millions > 0) {
    v.marketOku = millions / 100;
    if (v.marketOku < p.MarketMinOku) return v;
  }
  int32_t high = -32000, low = 32000000, zero = 0;
  double lowVol = 3.2e7;
  const int32_t exempt = TekikakuExemptDay();
  for (int32_t k = 0; k < kTekikakuWindow; ++k) {
    const KabukaBarRecordType& b = w[k];
    high = std::max(high, b.Close);
    if (b.Close != 0) low = std::min(low, b.Close);
    if (b.Volume == 0) {
      if (b.Date != exempt || b.Date == 0) ++zero;
    } else {
      lowVol = std::min(lowVol, double(b.Volume));
    }
  }
  if (zero > 0) return v;
  int64_t vol = int64_t(lowVol);
  if (e.Tani < 100 && e.Tani > 0) vol = vol * 100 / e.Tani;
  v.lowVolume = vol;
  if (!(vol > p.VolumeMin)) return v;
  if (low <= 0 || low == 32000000) return v;
  const double ratio = double(high) / double(low);
  v.ratio = float(ratio);
  if (p.RatioTest && (ratio < p.RatioMin || ratio > p.RatioMax)) return v;
  const int32_t n = KabukaYamaTaniCount(w, kTekikakuWindow, p.SwingRate, v.swingAvg);
  v.swings = std::min(n, 255);
  if (p.SwingTest && n < p.SwingMin) return v;
  v.pass = true;
  return v;
}

std::vector<std::string> TekikakuGridRow(int32_t m, const MeigaraRecordType& e, int64_t marketOku) {
  std::vector<std::string> c(12);
  c[0] = IntToStrRight(m, 4);
  c[1] = IntToStrRight(e.Code, 5);
  c[2] = e.Name.Get();
  if (e.HendoCount != 0) {
    c[4] = IntToStrRight(e.HendoCount, 6);
    c[5] = PadLeft(Fmt("%3.1f", e.Val132 * 0.01), 5);
  } else {
    c[4] = c[5] = "　　-";
  }
  c[6] = PadLeft(AddComma(std::to_string(e.Jika)), 6);
  c[7] = PadLeft(AddComma(std::to_string(e.Tani)), 6);
  c[8] = e.PnCR != 0 ? PadLeft(Fmt("%.2f", e.PnCR), 6) : "　　　-";
  const double vol = double(e.PBR) * 0.0001;
  c[9] = e.Tani < 100 ? PadLeft(Fmt("%.1f", vol), 7) + "百株" : PadLeft(Fmt("%.1f", vol), 8) + "万株";
  // a stock without issued shares has no market value: the condition was not
  // tested on it, and the cell says so instead of "0億円"
  c[10] = marketOku > 0 ? PadLeft(AddComma(std::to_string(marketOku)), 7) + "億円" : "　　　不明";
  c[11] = PadLeft(Fmt("%.1f", double(e.Jika) * e.Tani * 0.0001), 7) + "万円";
  return c;
}

std::string TekikakuFilePath() { return DataFolder + "鞘適確銘柄.Dat"; }

platform::Status TekikakuFileRead(std::vector<MeigaraRecordType>& out) {
  out.clear();
  const std::string path = TekikakuFilePath();
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) return {};
  std::string bytes;
  if (platform::Status s = platform::ReadWholeFile(path, bytes); !s) return s;
  for (size_t k = 1; (k + 1) * kRec <= bytes.size(); ++k) {
    MeigaraRecordType r;
    std::memcpy(&r, bytes.data() + k * kRec, kRec);
    if (r.Code == 9999) break;
    out.push_back(r);
  }
  return {};
}

platform::Status SayaTekikakuCheck(const TekikakuParams& p) {
  for (const char* name : {MeigaraNewFileName, "銘柄NEW.DAT"}) {
    const platform::Result<platform::FileLook> delivered = platform::LookAt(DataFolder + name);
    if (!delivered) return delivered.status();
    if (delivered.Value().IsFile())
      return platform::Status::Error("インストール直後には実行できません。\r一旦プログラムを終了して再起動して下さい。");
  }
  if (p.Universe == 0) return platform::Status::Error("上場市場の指定をして下さい");
  if (p.SwingRate < 1 || p.SwingRate > 199)
    return platform::Status::Error("山谷変動率は 1 から 199 ％の間で指定して下さい。");
  return {};
}

namespace {

// The issued shares (thousands) of every code, read once.
class HakkoTable {
 public:
  platform::Status Load() {
    const std::string path = MeigaraDataPath();
    const platform::Result<platform::FileLook> there = platform::LookAt(path);
    if (!there) return there.status();
    if (there.Value().Absent()) return {};
    return platform::ReadWholeFile(path, bytes_);
  }
  // 0 when the code's record holds another stock (or none).
  int32_t Of(int32_t code) const {
    const size_t rec = size_t(code - 1000) * kDataRec;
    if (code < 1000 || rec + kDataRec > bytes_.size()) return 0;
    MeigaraDataRecordType d;
    std::memcpy(&d, bytes_.data() + rec, kDataRec);
    return d.Code == code ? d.HakkoKabusu : 0;
  }
  // Notes the code's market value (億円) for Save. Only a value of at least
  // 1 億円 is kept: a stock without issued shares, or worth less, keeps what
  // the file holds (the publisher's import may have set it).
  void SetMillions(int32_t code, int64_t millions) {
    MeigaraDataRecordType d{};
    JikaSogakuSetMillions(d, double(millions));
    if (d.JikaSogakuBase <= 0) return;
    values_[code] = d.JikaSogakuBase;
  }
  // Inside the run's transaction: the file is read again there, into the
  // table's own buffer, so that what other windows saved while the run went
  // on stays. Only the records whose market value changes are written.
  platform::Status Save() {
    if (values_.empty()) return {};
    const std::string path = MeigaraDataPath();
    const platform::Result<platform::FileLook> there = platform::LookAt(path);
    if (!there) return there.status();
    if (there.Value().Absent()) return {};
    platform::RecordFile f(kDataRec);
    if (platform::Status s = f.OpenRead(path); !s) return s;
    const platform::Result<int64_t> count = f.RecordCount();
    if (!count) return count.status();
    const int64_t n = count.Value();
    bytes_.resize(size_t(n) * kDataRec);
    const platform::Result<int64_t> read = f.ReadUpTo(0, bytes_.data(), n);
    if (!read) return read.status();
    if (read.Value() != n) return platform::CannotRead(path);
    bool writable = false;
    for (const auto& [code, value] : values_) {
      const size_t rec = size_t(code - 1000) * kDataRec;
      if (code < 1000 || rec + kDataRec > bytes_.size()) continue;
      MeigaraDataRecordType d;
      std::memcpy(&d, bytes_.data() + rec, kDataRec);
      if (d.Code != code || d.JikaSogakuBase == value) continue;
      d.JikaSogakuBase = value;
      if (!writable) {
        f.Close();
        if (platform::Status s = f.Open(path); !s) return s;
        writable = true;
      }
      if (platform::Status s = f.Write(code - 1000, &d); !s) return s;
    }
    return {};
  }

 private:
  std::string bytes_;
  std::map<int32_t, int32_t> values_;  // code -> market value, 億円
};

// A file the run is about to write for the first time is made empty before
// the transaction, so that the transaction holds its contents with the other
// writes; the empty file goes again when the run fails.
class NewFileGuard {
 public:
  explicit NewFileGuard(std::string path) : path_(std::move(path)) {}
  platform::Status Prepare() {
    // a file that cannot be looked at is not missing: it is never emptied
    const platform::Result<platform::FileLook> there = platform::LookAt(path_);
    if (!there) return there.status();
    if (!there.Value().Absent()) return {};
    if (platform::Status s = platform::WriteWholeFile(path_, std::string()); !s) return s;
    made_ = true;
    return {};
  }
  void Keep() { made_ = false; }
  ~NewFileGuard() {
    if (made_) (void)platform::DeleteFile(path_);
  }

 private:
  std::string path_;
  bool made_ = false;
};

// The newest bar at or before the day (0 when none).
int32_t BarAtOrBefore(const BarArrayType& bars, int32_t d) {
  for (int32_t i = 1000; i >= 1; --i)
    if (bars[i].Date != 0 && bars[i].Date <= d) return i;
  return 0;
}

void CopyWindow(const BarArrayType& bars, int32_t ref, KabukaBarRecordType* out) {
  for (int32_t k = 0; k < kTekikakuWindow; ++k) {
    const int32_t i = ref - kTekikakuWindow + 1 + k;
    out[k] = (i >= BarArrayFirst && i <= BarArrayLast) ? bars[i] : KabukaBarRecordType{};
  }
}

std::string FileBytes(const std::vector<MeigaraRecordType>& recs) {
  std::string bytes((recs.size() + 2) * kRec, '\0');
  for (size_t k = 0; k < recs.size(); ++k) std::memcpy(bytes.data() + (k + 1) * kRec, &recs[k], kRec);
  const uint16_t end = 9999;
  std::memcpy(bytes.data() + (recs.size() + 1) * kRec, &end, sizeof end);
  return bytes;
}

}  // namespace

platform::Result<int32_t> SayaSearchBarFind(KabukaSeriesLoader& loader, BarArrayType& bars, int32_t searchDate,
                                            int32_t& date) {
  int32_t loaded = 0;
  platform::Result<bool> got = loader.Load(1001, 1, bars, loaded);
  if (!got) return got.status();
  int32_t newest = LatestDataDate;
  if (newest <= 0) newest = bars[1000].Date;
  int32_t d = searchDate;
  if (d <= 0 || d > newest) d = newest;
  while (d > 0 && !IsTradingDay(d)) --d;
  const int32_t ref = got.Value() ? BarAtOrBefore(bars, d) : 0;
  if (ref <= 0) return platform::Status::Error("検索期日の株価がありません。", DateToYmd(d));
  date = bars[ref].Date;
  return ref;
}

namespace {
// The search bar in the reference series, read with the chart's bars kept.
platform::Result<int32_t> SearchBarOf(int32_t searchDate, int32_t& d) {
  KabukaSeriesLoader loader;
  auto refBars = std::make_unique<BarArrayType>();
  return SayaSearchBarFind(loader, *refBars, searchDate, d);
}
}  // namespace

platform::Result<TekikakuOutcome> SayaTekikakuRun(const TekikakuParams& p, const TekikakuBetween& between) {
  if (platform::Status s = SayaTekikakuCheck(p); !s) return s;
  TekikakuOutcome out;
  // The reference series and the search date.
  int32_t d = 0;
  platform::Result<int32_t> found = SearchBarOf(p.SearchDate, d);
  if (!found) return found.status();
  auto opened = KabukaSnapshot::Open();
  if (!opened) return opened.status();
  KabukaSnapshot& snap = *opened.Value();
  const int32_t ref = found.Value();
  out.searchDate = d;
  HakkoTable hakko;
  if (platform::Status s = hakko.Load(); !s) return s;

  // "既存に追加": the file's stocks stay first, with their marks.
  std::vector<MeigaraRecordType> kept;
  if (p.Append)
    if (platform::Status s = TekikakuFileRead(kept); !s) return s;
  std::map<uint16_t, size_t> keptAt;
  for (size_t k = 0; k < kept.size(); ++k) keptAt[kept[k].Code] = k;
  std::vector<MeigaraRecordType> fileRecs = kept, listRecs = kept;
  std::vector<int64_t> oku(kept.size(), 0);
  std::vector<MeigaraRecordType> masterMarks;  // what each passing stock leaves in the master list

  const int32_t count = MeigaraCount;
  out.total = count;
  std::vector<MeigaraRecordType> batchEntry(kTekikakuBatch);
  std::vector<KabukaBarRecordType> windows(size_t(kTekikakuBatch) * kTekikakuWindow);
  std::vector<uint8_t> aligned(kTekikakuBatch);
  std::vector<int32_t> batchHakko(kTekikakuBatch);
  std::vector<TekikakuVerdict> verdicts(kTekikakuBatch);
  tbb::enumerable_thread_specific<std::unique_ptr<BarArrayType>> work(
      [] { return std::make_unique<BarArrayType>(); });
  for (int32_t first = 1; first <= count; first += kTekikakuBatch) {
    // The batch's stocks in list order on this thread.
    int32_t b = 0;
    const int32_t last = std::min(count, first + kTekikakuBatch - 1);
    for (int32_t i = first; i <= last; ++i) {
      const MeigaraRecordType& e = MeigaraList[i];
      if (!TekikakuRecordOk(e)) continue;
      if (platform::Status st = snap.Prepare(e.Code); !st) return st;
      batchEntry[size_t(b)] = e;
      batchHakko[size_t(b)] = hakko.Of(e.Code);
      ++b;
    }
    // Read and test them on every core.
    platform::ParallelRun([&] {
      tbb::parallel_for(int32_t(0), b, [&](int32_t k) {
        const MeigaraRecordType& e = batchEntry[size_t(k)];
        BarArrayType& bars = *work.local();
        int32_t valid = 0;
        const platform::Result<bool> read = snap.Read(e.Code, e.Slot, bars, valid);
        const bool has = read && read.Value();  // a failure: ReadFailure() below
        aligned[size_t(k)] = has && bars[ref].Date == d && bars[ref].Close != 0;
        CopyWindow(bars, ref, &windows[size_t(k) * kTekikakuWindow]);
        verdicts[size_t(k)] = TekikakuTest(e, batchHakko[size_t(k)], &windows[size_t(k) * kTekikakuWindow],
                                           aligned[size_t(k)], p);
      });
    });
    // A ring that could not be read is not a stock without bars: the run ends.
    if (platform::Status st = snap.ReadFailure(); !st) return st;
    // Apply the verdicts in list order.
    for (int32_t k = 0; k < b; ++k) {
      const TekikakuVerdict& v = verdicts[size_t(k)];
      if (v.valued) hakko.SetMillions(batchEntry[size_t(k)].Code, v.millions);
      if (!v.pass) continue;
      MeigaraRecordType e = batchEntry[size_t(k)];
      e.SayaFlag |= 1;
      e.Jika = v.close;
      e.DekizuNissu = 0;
      if (p.SwingTest) {
        e.HendoCount = uint8_t(v.swings);
        e.Val132 = uint16_t(std::min<double>(65535, std::trunc(double(v.swingAvg) * 10000)));
      }
      masterMarks.push_back(e);
      // The file and the list carry the ratio and the lowest volume in their
      // screening fields; the master list keeps its own ratios there.
      if (p.RatioTest) e.PnCR = v.ratio;
      e.PBR = float(v.lowVolume);
      MeigaraRecordType shown = e;
      if (!p.SwingTest) {
        shown.HendoCount = uint8_t(v.swings);
        shown.Val132 = uint16_t(std::min<double>(65535, std::trunc(double(v.swingAvg) * 10000)));
      }
      if (!p.RatioTest) shown.PnCR = v.ratio;
      auto at = keptAt.find(e.Code);
      if (at != keptAt.end()) {
        fileRecs[at->second] = e;
        listRecs[at->second] = shown;
        oku[at->second] = v.marketOku;
      } else {
        keptAt[e.Code] = fileRecs.size();
        fileRecs.push_back(e);
        listRecs.push_back(shown);
        oku.push_back(v.marketOku);
      }
    }
    out.screened += b;
    out.done = last;
    if (!between) continue;
    out.passed = listRecs;
    out.marketOku = oku;
    if (!between(out)) {
      out.stopped = true;
      break;
    }
  }

  // The master list, the eligible-stock file and the market values, whole
  // and in one step.
  std::set<uint16_t> keepMarks;
  for (const MeigaraRecordType& r : kept) keepMarks.insert(r.Code);
  NewFileGuard newFile(TekikakuFilePath());
  if (platform::Status s = newFile.Prepare(); !s) return s;
  {
    platform::Transaction tx;
    MasterListImage image;
    if (platform::Status s = image.Load(); !s) return s;
    // The file's stocks and the passing ones as the master list now stands: a
    // stock deleted since the file was written (or since the list was made)
    // leaves them, the others take their record numbers, so that the list
    // left in hand saves each stock over its own record.
    size_t w = 0;
    int32_t keptLeft = 0;
    for (size_t k = 0; k < fileRecs.size(); ++k) {
      MeigaraRecordType r;
      int64_t recNo = 0;
      if (!image.Find(fileRecs[k].Code, r, recNo)) continue;
      if (k < kept.size()) ++keptLeft;
      fileRecs[w] = fileRecs[k];
      listRecs[w] = listRecs[k];
      oku[w] = oku[k];
      fileRecs[w].RecNo = listRecs[w].RecNo = static_cast<uint16_t>(recNo);
      ++w;
    }
    fileRecs.resize(w);
    listRecs.resize(w);
    oku.resize(w);
    out.passed = listRecs;
    out.marketOku = oku;
    out.kept = keptLeft;
    image.ForEach([&](MeigaraRecordType& r) {
      if (!keepMarks.count(r.Code)) r.SayaFlag &= uint8_t(~1);
    });
    for (const MeigaraRecordType& m : masterMarks) {
      MeigaraRecordType r;
      int64_t recNo = 0;
      if (!image.Find(m.Code, r, recNo)) continue;
      r.SayaFlag |= 1;
      r.Jika = m.Jika;
      r.DekizuNissu = 0;
      if (p.SwingTest) {
        r.HendoCount = m.HendoCount;
        r.Val132 = m.Val132;
      }
      image.Put(r);
    }
    if (platform::Status s = image.Commit(); !s) return s;
    if (platform::Status s = platform::WriteFileAtomic(TekikakuFilePath(), FileBytes(fileRecs)); !s) return s;
    if (platform::Status s = hakko.Save(); !s) return s;
    if (platform::Status s = tx.Commit(); !s) return s;
  }
  newFile.Keep();
  // The current list: the passing stocks with the end record behind them.
  const int32_t m = std::min<int32_t>(int32_t(listRecs.size()), MeigaraListMax);
  for (int32_t k = 0; k < m; ++k) MeigaraList[k + 1] = listRecs[size_t(k)];
  MeigaraList[m + 1] = MeigaraRecordType{};
  MeigaraList[m + 1].Code = 9999;
  MeigaraCount = m;
  return out;
}

}  // namespace saya
