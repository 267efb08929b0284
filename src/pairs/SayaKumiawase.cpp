// Pair combination screening over stock lists.
#include "pairs/SayaKumiawase.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include "app/AppState.h"
#include "chart/ChartCalParallel.h"
#include "pairs/SayaTekikaku.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Parallel.h"
#include "store/KabukaIO.h"
#include "store/KabukaSnapshot.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace saya {

// Indexed by Method, 0 to 4; the same numbers pick the rules in FirstOk, SecondOk, CandidateIndex
// and PairRecord, so a change of order must be made in all of them.
const char* const KumiawaseMethodCaptions[5] = {"選出鞘銘柄", "日経*選出鞘", "同業種組合", "レシオケター", "買*売 銘柄"};
const char* const KumiawaseUnitCaptions[11] = {"１０万円",  "２０万円",  "３０万円",  "４０万円",  "５０万円", "７５万円",
                                               "１００万円", "１２５万円", "１５０万円", "１７５万円", "２００万円"};

// Classes count from 1, and each limit is one step above its caption: class 1 reads １０万円 and
// allows 200000. A class outside 1..11 gives 0, which SayaKumiawaseCheck refuses as a UnitLimit.
int64_t KumiawaseUnitLimit(int32_t cls) {
  static const int64_t limits[11] = {200000,  300000,  400000,  500000,  750000, 1000000,
                                     1250000, 1500000, 1750000, 2000000, 2250000};
  return cls >= 1 && cls <= 11 ? limits[cls - 1] : 0;
}

// A close of 650 and a tani of 100 make 65000, so a limit of 200000 gives 3 units. 0 means the
// stock cannot be used: no price, or one unit already above the limit.
int32_t KumiawaseUnits(int64_t close, int32_t tani, int64_t limit) {
  const int64_t amount = close * tani;
  if (amount <= 0 || amount > limit) return 0;
  return int32_t(std::max<int64_t>(1, limit / amount));
}

// Counts the turns of the spread A minus B. A turn needs a move larger than a share of both legs'
// summed value, not of the spread, which may be near zero. With a steady sum of 1000 and r = 20,
// spreads of 100, 350 and 100 count 2: 350 passes 100 + 222, then 100 falls under 350 - 181.
int32_t SayaYamaTaniCount(const KumiawaseRows& rows, int32_t r) {
  if (r <= 0 || r >= 200) return 0;
  // r is a percentage of the midpoint: 90 and 110 lie 20 per cent of 100 apart, which is 0.222
  // going up and 0.182 going down. At 200 the divisor would be zero.
  const float up = float(200 + r) / float(200 - r) - 1, down = 1 - float(200 - r) / float(200 + r);
  auto spread = [&](int32_t k) { return rows.valueA[k] - rows.valueB[k]; };
  auto gross = [&](int32_t k) { return float(rows.valueA[k]) + float(rows.valueB[k]); };
  int32_t peak = spread(0), trough = peak;
  int32_t troughLimit = int32_t(std::trunc(float(peak) - gross(0) * down));
  int32_t peakLimit = int32_t(std::trunc(float(trough) + gross(0) * up));
  // Both directions are open until the first turn; after that one is watched at a time.
  bool peakWatch = true, troughWatch = true;
  int32_t count = 0;
  for (int32_t k = 0; k < kKumiawaseWindow; ++k) {
    if (rows.date[k] <= 0) continue;
    const int32_t s = spread(k);
    const float v = gross(k);
    if (peakWatch) {
      if (s > peak) {
        peak = s;
        troughLimit = int32_t(std::trunc(float(peak) - v * down));
      } else if (s < troughLimit) {
        peakWatch = false;
        troughWatch = true;
        // The turn is taken either way, but counted only when the low held so far is not 0.
        if (trough != 0) ++count;
        trough = s;
        peakLimit = int32_t(std::trunc(float(trough) + v * up));
      }
    }
    if (troughWatch) {
      if (s < trough) {
        trough = s;
        peakLimit = int32_t(std::trunc(float(trough) + v * up));
      } else if (s > peakLimit) {
        troughWatch = false;
        peakWatch = true;
        if (peak != 0) ++count;
        peak = s;
        troughLimit = int32_t(std::trunc(float(peak) - v * down));
      }
    }
  }
  return count;
}

// Correlation of the two legs over rows from..to, both included: the means in a first pass, the
// products of the deviations in a second. 1, 2, 3 against 2, 4, 6 gives 4 / (√2 × √8) = 1. An
// empty range or a leg that does not move gives 0 and no division by zero.
float SayaSoukanCalc(const KumiawaseRows& rows, int32_t from, int32_t to) {
  const int32_t n = to - from + 1;
  if (n <= 0) return 0;
  int32_t sx = 0, sy = 0;
  for (int32_t k = from; k <= to; ++k) {
    sx += rows.valueA[k];
    sy += rows.valueB[k];
  }
  const float mx = float(sx) / float(n), my = float(sy) / float(n);
  float sxy = 0, sxx = 0, syy = 0;
  for (int32_t k = from; k <= to; ++k) {
    const float dx = float(rows.valueA[k]) - mx, dy = float(rows.valueB[k]) - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  const float den = std::sqrt(sxx) * std::sqrt(syy);
  return den == 0 ? 0.0f : sxy / den;
}

bool SoukanWithin(float c, int32_t lower, int32_t upper) {
  // The coefficient in percent taken to 4 decimals, so that a bound is met exactly.
  const double pc = std::round(double(c) * 100 * 1e4) / 1e4;
  // 0.7 as a float is slightly under 0.7 and gives 69.9999988; rounded to 70, it meets a lower
  // bound of 70.
  return pc >= lower && pc <= upper;
}

// Returns at the first failed test, with pass false and the later fields not yet worked out.
// Range, swings and correlation are calculated even when their tests are off, because Cells prints
// them.
KumiawaseVerdict KumiawaseTest(const KumiawaseRows& rows, const KumiawaseParams& p) {
  KumiawaseVerdict v;
  int64_t sumA = 0, sumB = 0;
  int32_t counted = 0;
  for (int32_t k = 0; k < kKumiawaseWindow; ++k)
    if (rows.valueA[k] > 0 && rows.valueB[k] > 0) {
      sumA += rows.valueA[k];
      sumB += rows.valueB[k];
      ++counted;
    }
  if (counted == 0) return v;
  // Averages over the rows where both legs have a value.
  v.avgA = sumA / counted;
  v.avgB = sumB / counted;
  if (v.avgA <= 0 || v.avgB <= 0) return v;
  if (p.ValueRatioTest) {
    // Both quotients are tested, so the order of the legs does not matter: 300 against 100 gives 3
    // and 0.33.
    const double ab = double(v.avgA) / double(v.avgB), ba = double(v.avgB) / double(v.avgA);
    if (ab > p.ValueRatioMax || ba > p.ValueRatioMax) return v;
  }
  v.diff = std::llabs(v.avgA - v.avgB);
  v.maxAbs = 0;
  v.high = INT32_MIN;
  v.low = INT32_MAX;
  for (int32_t k = 0; k < kKumiawaseWindow; ++k) {
    const int32_t s = rows.valueA[k] - rows.valueB[k];
    v.maxAbs = std::max(v.maxAbs, s < 0 ? -s : s);
    v.high = std::max(v.high, s);
    v.low = std::min(v.low, s);
  }
  // The last row is the search date. A high of 300, a low of -100 and a sum of 2000 give 0.2,
  // which passes a minimum of 15 per cent.
  const int64_t gross = int64_t(rows.valueA[kKumiawaseWindow - 1]) + rows.valueB[kKumiawaseWindow - 1];
  if (gross == 0) return v;  // no position value on the search date
  v.rangeRatio = double(int64_t(v.high) - v.low) / double(gross);
  if (p.RangeTest && v.rangeRatio < p.RangeMinPercent * 0.01) return v;
  v.swings = SayaYamaTaniCount(rows, p.SwingRate);
  if (p.SwingTest && v.swings < p.SwingMin) return v;
  v.soukan = SayaSoukanCalc(rows, kKumiawaseWindow - kSoukanRows, kKumiawaseWindow - 1);
  if (p.SoukanTest && !SoukanWithin(v.soukan, p.SoukanLower, p.SoukanUpper)) return v;
  v.pass = true;
  return v;
}

// Counting, reading and saving all take the path from here, so they agree on one file even when
// SayaFolder is empty and the data folder stands in.
std::string KumiawaseFilePath() {
  const std::string folder = SayaFolder.empty() ? DataFolder + "鞘/" : SayaFolder;
  return folder + "鞘基本.TRY";
}

platform::Status SayaKumiawaseCheck(const KumiawaseParams& p) {
  if (p.Method < 0 || p.Method > 4) return platform::Status::Error("鞘組合せ法を選んで下さい。");
  // The range keeps the divisor in SayaYamaTaniCount above zero. It is checked with the swing test
  // off too, since the swings are counted all the same.
  if (p.SwingRate < 1 || p.SwingRate > 199)
    return platform::Status::Error("山谷変動率は 1 から 199 ％の間で指定して下さい。");
  if (p.UnitLimit <= 0) return platform::Status::Error("単位売買額を選んで下さい。");
  return {};
}

namespace {

// List headers are copied at this size as well, so header and pair records must have the same
// size.
constexpr size_t kPair = sizeof(SayaPairRecordType);
// The size at which a block of the run is closed, not a maximum: the first leg that crosses it is
// still taken whole.
constexpr int64_t kBlockCandidates = 16384;

// One stock as the run reads it once.
struct Leg {
  // Stays true in ReadLegs only when each window row has a dated bar; otherwise date and value may
  // be filled in part.
  bool usable = false;
  MeigaraRecordType entry{};
  int32_t close = 0, units = 0, industry = 0;
  int64_t amount = 0, theory = 0;
  int32_t date[kKumiawaseWindow] = {};
  int32_t value[kKumiawaseWindow] = {};
};

class DataTable {
 public:
  platform::Status Load() {
    const std::string path = MeigaraDataPath();
    const platform::Result<platform::FileLook> there = platform::LookAt(path);
    if (!there) return there.status();
    if (there.Value().Absent()) return {};
    return platform::ReadWholeFile(path, bytes_);
  }
  // 0 when the code's record holds another stock (or none).
  int32_t Industry(int32_t code) const {
    // Records lie by code from 1000 on, so code 1200 is record 200. The code is tested before the
    // offset, which would wrap for smaller codes.
    const size_t rec = size_t(code - 1000) * sizeof(MeigaraDataRecordType);
    if (code < 1000 || rec + sizeof(MeigaraDataRecordType) > bytes_.size()) return 0;
    MeigaraDataRecordType d;
    std::memcpy(&d, bytes_.data() + rec, sizeof d);
    return d.Code == code ? d.Gyosyu : 0;
  }

 private:
  std::string bytes_;
};

bool Eligible(const MeigaraRecordType& e) { return e.SayaFlag & 1; }
bool RecioOk(const MeigaraRecordType& e) { return e.RecioValue > 0 && e.RecioValue <= 1; }

bool FirstOk(int32_t method, const MeigaraRecordType& e) {
  if (method == 1 || method == 2) return Eligible(e);
  if (method == 3) return Eligible(e) && RecioOk(e);
  return true;
}
// The partner's own rule: for method 1 it alone needs bit 128 or 64, and method 4 takes stocks
// without a test on either side.
bool SecondOk(int32_t method, const MeigaraRecordType& e) {
  if (method == 4) return true;
  if (!Eligible(e)) return false;
  if (method == 1) return (e.Torihiki & (128 | 64)) != 0;
  if (method == 3) return RecioOk(e);
  return true;
}

std::string Name(int32_t method, const MeigaraRecordType& e) {
  return (method == 1 && (e.Torihiki & 128) ? "η" : "") + e.Name.Get();
}

// Called for passed verdicts only, whose averages are above 0, so the two quotients below cannot
// divide by zero. The legs come in run order, so the first name may belong to the second code of
// the pair.
std::vector<std::string> Cells(int32_t n, const SayaPairRecordType& rec, const Leg& a, const Leg& b,
                               const KumiawaseVerdict& v, const KumiawaseParams& p) {
  std::vector<std::string> c(23);
  const int32_t spreadNow = a.value[kKumiawaseWindow - 1] - b.value[kKumiawaseWindow - 1];
  c[0] = IntToStrRight(n, 4);
  c[1] = IntToStrRight(rec.PairCode, 9);
  c[2] = Name(p.Method, a.entry);
  c[3] = IntToStrRight(a.units, 3);
  c[4] = FormatNum2(double(a.amount), 0);
  c[5] = FormatNum2(double(a.theory), 5);
  c[6] = FormatNum2(double(v.avgA), 6);
  c[7] = Name(p.Method, b.entry);
  c[8] = IntToStrRight(b.units, 3);
  c[9] = FormatNum2(double(b.amount), 0);
  c[10] = FormatNum2(double(b.theory), 5);
  c[11] = FormatNum2(double(v.avgB), 6);
  c[12] = p.Method == 2 ? GyosyuName(a.industry) : "  －";
  c[13] = IntToStrRight(v.swings, 4);
  c[14] = IntToStrRight(v.diff, 7);
  c[15] = FormatNum2(spreadNow, 5);
  c[16] = FormatNum2(v.maxAbs, 5);
  c[17] = FormatNum2(v.high, 5);
  c[18] = FormatNum2(v.low, 5);
  c[19] = FormatNum2(double(v.soukan) * 100, 2);
  c[20] = PadLeft(FormatCommaFloat(double(v.avgA) / double(v.avgB), 2) + "/" +
                      FormatCommaFloat(double(v.avgB) / double(v.avgA), 2),
                  2);
  c[21] = PadLeft(FormatCommaFloat(v.rangeRatio, 2), 6);
  c[22] = FormatNum2(double(p.UnitLimit) / 10000, 2) + "万円";
  return c;
}

// The pair record: the smaller code first, the swap bit when leg A is the
// second code; each stock keeps its units.
SayaPairRecordType PairRecord(const Leg& a, const Leg& b, const KumiawaseVerdict& v, const KumiawaseParams& p) {
  SayaPairRecordType r{};
  r.UnitA = r.UnitB = 1;
  const int32_t ca = a.entry.Code, cb = b.entry.Code;
  // One order for both ways round makes PairCode fit to find duplicates: A 3400 with B 1200 is
  // stored as 12003400 with flag 1, and UnitA then holds B's units.
  if (cb > ca) {
    r.PairCode = ca * 10000 + cb;
    r.UnitA = a.units;
    r.UnitB = b.units;
  } else {
    r.PairCode = cb * 10000 + ca;
    r.Flags = 1;
    r.UnitA = b.units;
    r.UnitB = a.units;
  }
  r.Soukan = v.soukan;
  if (p.Method == 2) r.GyoshuCode = uint8_t(a.industry);
  if (p.Method == 3) r.KumiawaseScore = 2 - b.entry.RecioValue;
  return r;
}

// The same header stands before and after the pairs, so 2 pairs make 4 records. ReadExisting and
// KumiawaseFilePairCount know the file by its mark of 128.
std::string ListBytes(const std::vector<SayaPairRecordType>& pairs, int32_t today) {
  SayaListHeaderRecordType h{};
  h.Count = int32_t(pairs.size());
  h.SaveDate = today;
  h.EndCode = SayaDeletedCode;
  h.Mark = 128;
  std::string bytes((pairs.size() + 2) * kPair, '\0');
  std::memcpy(bytes.data(), &h, kPair);
  for (size_t k = 0; k < pairs.size(); ++k) std::memcpy(bytes.data() + (k + 1) * kPair, &pairs[k], kPair);
  std::memcpy(bytes.data() + (pairs.size() + 1) * kPair, &h, kPair);
  return bytes;
}

platform::Status ReadExisting(std::vector<SayaPairRecordType>& out) {
  out.clear();
  const std::string path = KumiawaseFilePath();
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) return {};
  std::string bytes;
  if (platform::Status s = platform::ReadWholeFile(path, bytes); !s) return s;
  if (bytes.size() < kPair) return {};
  SayaListHeaderRecordType h;
  std::memcpy(&h, bytes.data(), kPair);
  if (h.Mark != 128) return {};  // no pair list: started anew
  if (h.Count > kKumiawaseMaxPairs)
    return platform::Status::Error("既抽出鞘銘柄が２０００ＰＡＩＲ以上です。\r抽出済みＦＩＬＥを一旦退避して新規に実行して下さい。");
  // Stops at the header's count, which leaves out the closing header, or earlier where a cut-off
  // file has no whole record left.
  for (int32_t k = 1; k <= h.Count && size_t(k + 1) * kPair <= bytes.size(); ++k) {
    SayaPairRecordType r;
    std::memcpy(&r, bytes.data() + size_t(k) * kPair, kPair);
    out.push_back(r);
  }
  return {};
}

// The legs of every stock of the lists, each once (the first list first, in
// list order), their bars read on every core through one snapshot; the leg of
// each position of the two lists.
platform::Status ReadLegs(const KumiawaseLists& lists, int32_t ref, const KumiawaseParams& p, const DataTable& data,
                          std::vector<std::unique_ptr<Leg>>& legs, std::vector<int32_t>& firstLeg,
                          std::vector<int32_t>& secondLeg) {
  auto opened = KabukaSnapshot::Open();
  if (!opened) return opened.status();
  KabukaSnapshot& snap = *opened.Value();
  // One slot for each 16-bit code, -1 until the stock is met; a stock in both lists gets one leg,
  // with the entry met first.
  std::vector<int32_t> legOf(size_t(UINT16_MAX) + 1, -1);
  for (const std::vector<MeigaraRecordType>* list : {&lists.first, &lists.second}) {
    std::vector<int32_t>& at = list == &lists.first ? firstLeg : secondLeg;
    at.clear();
    for (const MeigaraRecordType& e : *list) {
      int32_t& leg = legOf[e.Code];
      if (leg < 0) {
        if (platform::Status s = snap.Prepare(e.Code); !s) return s;
        leg = int32_t(legs.size());
        legs.push_back(std::make_unique<Leg>());
        legs.back()->entry = e;
        legs.back()->industry = data.Industry(e.Code);
      }
      at.push_back(leg);
    }
  }
  tbb::enumerable_thread_specific<std::unique_ptr<BarArrayType>> work(
      [] { return std::make_unique<BarArrayType>(); });
  platform::ParallelRun([&] {
    tbb::parallel_for(size_t(0), legs.size(), [&](size_t n) {
      Leg& leg = *legs[n];
      const MeigaraRecordType& e = leg.entry;
      BarArrayType& bars = *work.local();
      int32_t valid = 0;
      const platform::Result<bool> read = snap.Read(e.Code, e.Slot, bars, valid);
      // Without this flag, bars left in a reused array could be taken for this stock's.
      const bool has = read && read.Value();  // a failure: ReadFailure() below
      const KabukaBarRecordType& now = bars[ref];
      leg.close = now.Close;
      leg.units = KumiawaseUnits(now.Close, e.Tani, p.UnitLimit);
      leg.usable = has && now.Close != 0 && leg.units > 0;
      leg.amount = int64_t(now.Close) * e.Tani;
      // In thousands: 65000 for one unit times 3 units is stored as 195; value below uses the same
      // scale.
      leg.theory = leg.amount * leg.units / 1000;
      for (int32_t k = 0; k < kKumiawaseWindow && leg.usable; ++k) {
        // The last k falls on ref, the search row. A row outside the array reads as a blank bar,
        // and one blank date ends the loop and drops the stock.
        const int32_t i = ref - kKumiawaseWindow + 1 + k;
        const KabukaBarRecordType b = (i >= BarArrayFirst && i <= BarArrayLast) ? bars[i] : KabukaBarRecordType{};
        if (b.Date == 0) leg.usable = false;
        leg.date[k] = b.Date;
        leg.value[k] = int32_t(int64_t(e.Tani) * b.Close * leg.units / 1000);
      }
    });
  });
  // A leg whose ring could not be read is not a leg without bars.
  return snap.ReadFailure();
}

// The candidates of each first leg, in list order: the positions of the
// candidate list whose stock may be a second leg and has its bars, kept once
// (in one bucket per industry for 同業種組合, in one bucket otherwise), so
// that a first leg walks only its own.
class CandidateIndex {
 public:
  // Keeps references, so the parameters, lists and legs must outlive the index. Methods 1 and 4
  // pair the first list with the second, the others the first with itself.
  CandidateIndex(const KumiawaseParams& p, const KumiawaseLists& lists, const std::vector<int32_t>& firstLeg,
                 const std::vector<int32_t>& secondLeg, const std::vector<std::unique_ptr<Leg>>& legs)
      : p_(p), lists_(lists), firstLeg_(firstLeg), legs_(legs), fromSecond_(p.Method == 1 || p.Method == 4) {
    const std::vector<MeigaraRecordType>& cands = fromSecond_ ? lists.second : lists.first;
    const std::vector<int32_t>& candLeg = fromSecond_ ? secondLeg : firstLeg;
    for (size_t j = 0; j < cands.size(); ++j) {
      const Leg& b = *legs[size_t(candLeg[j])];
      if (!SecondOk(p.Method, cands[j]) || !b.usable) continue;
      // Same industry: both stocks of one known industry (0 is none).
      if (p.Method == 2 && b.industry == 0) continue;
      // Added in rising position, the order lower_bound in ForEach relies on.
      buckets_[Bucket(b)].push_back({int32_t(j), candLeg[j], cands[j].Code});
    }
  }
  // f(leg A, leg B) for each candidate of first-list position i, in order.
  template <class F>
  void ForEach(int32_t i, F f) const {
    const MeigaraRecordType& ea = lists_.first[size_t(i)];
    const int32_t a = firstLeg_[size_t(i)];
    const Leg& leg = *legs_[size_t(a)];
    if (!FirstOk(p_.Method, ea) || !leg.usable || (p_.Method == 2 && leg.industry == 0)) return;
    const std::vector<Entry>& bucket = buckets_[Bucket(leg)];
    // Within one list the walk starts after position i, so a pair of positions comes up once: in a
    // list of four, position 1 meets 2 and 3.
    const int32_t from = fromSecond_ ? 0 : i + 1;
    auto it = std::lower_bound(bucket.begin(), bucket.end(), from,
                               [](const Entry& e, int32_t pos) { return e.pos < pos; });
    for (; it != bucket.end(); ++it)
      if (it->code != ea.Code) f(a, it->leg);
  }
  // Counts by way of ForEach itself, so the number is exactly what the run later writes for i; its
  // block offsets depend on that.
  int64_t Count(int32_t i) const {
    int64_t n = 0;
    ForEach(i, [&](int32_t, int32_t) { ++n; });
    return n;
  }

 private:
  struct Entry {
    int32_t pos, leg;
    uint16_t code;
  };
  size_t Bucket(const Leg& l) const { return p_.Method == 2 ? size_t(uint8_t(l.industry)) : 0; }
  const KumiawaseParams& p_;
  const KumiawaseLists& lists_;
  const std::vector<int32_t>& firstLeg_;
  const std::vector<std::unique_ptr<Leg>>& legs_;
  bool fromSecond_;
  std::vector<Entry> buckets_[256];
};

}  // namespace

platform::Result<int32_t> KumiawaseFilePairCount() {
  const std::string path = KumiawaseFilePath();
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) return 0;
  std::string bytes;
  if (platform::Status s = platform::ReadWholeFile(path, bytes); !s) return s;
  if (bytes.size() < kPair) return 0;
  SayaListHeaderRecordType h;
  std::memcpy(&h, bytes.data(), kPair);
  return h.Mark == 128 ? std::max<int32_t>(0, h.Count) : 0;
}

// Works block by block: gather candidates in parallel, test them in parallel, then accept in order
// on one thread. The save comes at the end, so an earlier failure leaves the list file as it was.
platform::Result<KumiawaseOutcome> SayaKumiawaseRun(const KumiawaseParams& p, const KumiawaseLists& lists,
                                                    const KumiawaseBetween& between) {
  if (platform::Status s = SayaKumiawaseCheck(p); !s) return s;
  std::vector<SayaPairRecordType> existing;
  if (p.Append)
    if (platform::Status s = ReadExisting(existing); !s) return s;
  KumiawaseOutcome out;
  out.kept = int32_t(existing.size());
  int32_t d = 0;
  platform::Result<int32_t> found = [&] {
    KabukaSeriesLoader loader;
    auto bars = std::make_unique<BarArrayType>();
    return SayaSearchBarFind(loader, *bars, p.SearchDate, d);
  }();
  if (!found) return found.status();
  const int32_t ref = found.Value();
  out.searchDate = d;
  DataTable data;
  if (platform::Status s = data.Load(); !s) return s;

  // Every stock of the lists read once.
  std::vector<std::unique_ptr<Leg>> legs;
  std::vector<int32_t> firstLeg, secondLeg;
  if (platform::Status s = ReadLegs(lists, ref, p, data, legs, firstLeg, secondLeg); !s) return s;
  const CandidateIndex index(p, lists, firstLeg, secondLeg, legs);

  std::set<int32_t> codes;
  for (const SayaPairRecordType& r : existing) codes.insert(r.PairCode);
  std::vector<SayaPairRecordType> written = existing;
  const int32_t firstCount = int32_t(lists.first.size());
  out.firstTotal = std::max(0, firstCount - 1);
  // The candidates of every first leg, counted on every core.
  std::vector<int64_t> counts(size_t(out.firstTotal));
  platform::ParallelRun([&] {
    tbb::parallel_for(int32_t(0), out.firstTotal, [&](int32_t i) { counts[size_t(i)] = index.Count(i); });
  });
  struct Cand {
    int32_t a, b;
  };
  std::vector<Cand> block;
  std::vector<int64_t> offsets;
  std::vector<KumiawaseVerdict> verdicts;
  std::vector<size_t> fresh;  // the block's candidates that became pairs
  bool done = false;
  for (int32_t i = 0; i + 1 < firstCount && !done;) {
    // A block of first legs, closed once it holds kBlockCandidates; their
    // candidates in order, gathered on every core.
    offsets.clear();
    int64_t size = 0;
    int32_t next = i;
    // Counts of 10000, 5000 and 4000 give offsets 0, 10000 and 15000 and a block of 19000, since
    // 15000 was still under the limit.
    while (next + 1 < firstCount && size < kBlockCandidates) {
      offsets.push_back(size);
      size += counts[size_t(next++)];
    }
    block.resize(size_t(size));
    platform::ParallelRun([&] {
      tbb::parallel_for(i, next, [&](int32_t f) {
        // Each first leg writes from its own offset, so the threads need no lock.
        Cand* at = block.data() + offsets[size_t(f - i)];
        index.ForEach(f, [&](int32_t a, int32_t b) { *at++ = {a, b}; });
      });
    });
    verdicts.assign(block.size(), {});
    platform::ParallelRun([&] {
      tbb::parallel_for(size_t(0), block.size(), [&](size_t k) {
        const Leg& a = *legs[size_t(block[k].a)];
        const Leg& b = *legs[size_t(block[k].b)];
        verdicts[k] = KumiawaseTest(KumiawaseRows{a.date, a.value, b.value}, p);
      });
    });
    fresh.clear();
    // Kept on one thread: numbers, duplicates and the cap then follow list order, whatever order
    // the tests finished in.
    for (size_t k = 0; k < block.size(); ++k) {
      if (!verdicts[k].pass) continue;
      const Leg& a = *legs[size_t(block[k].a)];
      const Leg& b = *legs[size_t(block[k].b)];
      const SayaPairRecordType rec = PairRecord(a, b, verdicts[k], p);
      if (codes.count(rec.PairCode)) continue;  // already listed
      // Tested after the duplicate check, so capped is set only when a new pair had to be left
      // out.
      if (int32_t(written.size()) >= kKumiawaseMaxPairs) {
        out.capped = true;
        done = true;
        break;
      }
      codes.insert(rec.PairCode);
      written.push_back(rec);
      // Numbering goes on from the kept pairs: with 5 kept, the first new one is 6.
      written.back().Number = int32_t(written.size());
      KumiawasePair pair;
      pair.rec = written.back();
      out.pairs.push_back(std::move(pair));
      fresh.push_back(k);
      // Shared globals; after the run they hold the Tani of the last pair accepted, in leg order.
      SayaTaniKabusuA = a.entry.Tani;
      SayaTaniKabusuB = b.entry.Tani;
    }
    // The block's new pairs' cells, on every core.
    const size_t freshFrom = out.pairs.size() - fresh.size();
    // out.pairs does not grow during this step, so the threads can fill their own elements.
    platform::ParallelRun([&] {
      tbb::parallel_for(size_t(0), fresh.size(), [&](size_t f) {
        KumiawasePair& pair = out.pairs[freshFrom + f];
        const size_t k = fresh[f];
        pair.cells = Cells(pair.rec.Number, pair.rec, *legs[size_t(block[k].a)], *legs[size_t(block[k].b)],
                           verdicts[k], p);
      });
    });
    out.candidates += int64_t(block.size());
    out.firstDone = next;
    i = next;
    // A false answer ends the run early, yet the pairs found so far are saved below.
    if (!done && between && !between(out)) {
      out.stopped = true;
      done = true;
    }
  }

  // The pair list whole, with the search date in the settings, in one step.
  // A new list file is made empty first, so that the transaction holds its
  // contents; it goes again when the save fails.
  const std::string path = KumiawaseFilePath();
  if (platform::Status s = platform::ForceDirectories(platform::FolderOfPath(path)); !s) return s;
  bool made = false;
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) {
    if (platform::Status s = platform::WriteWholeFile(path, std::string()); !s) return s;
    made = true;
  }
  const int32_t tenpaiBefore = SayaTeisu.TenpaiDate;
  platform::Status saved = [&]() -> platform::Status {
    platform::Transaction tx;
    // Set before SayaTeisuSave, which takes no argument; a failure below puts the old date back.
    SayaTeisu.TenpaiDate = d;
    if (platform::Status s = SayaTeisuSave(); !s) return s;
    if (platform::Status s = platform::WriteFileAtomic(path, ListBytes(written, platform::Today())); !s) return s;
    return tx.Commit();
  }();
  if (!saved) {
    SayaTeisu.TenpaiDate = tenpaiBefore;
    if (made) (void)platform::DeleteFile(path);
    return saved;
  }
  // Shared list state changes only after a successful save, so a failed one leaves the list in
  // memory alone.
  SayaListPath = path;
  SayaListCount = int32_t(written.size());
  SayaListTable[0] = SayaPairRecordType{};
  for (int32_t k = 0; k < SayaListCount; ++k) SayaListTable[k + 1] = written[size_t(k)];
  if (p.SoukanTest) SayaListSoukanSort(1);
  return out;
}

}  // namespace saya
