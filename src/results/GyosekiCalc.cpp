/*
 * Works out the derived figures of one stock: growth rates between two result rows, a grade, an
 * expected price, a bargain score and the latest dividend. The functions work on a GyosekiSubject,
 * which bundles the row buffer, the stock's data record, its list entry and today's date; the
 * overloads without it build one for the current stock. Growth rates go into the data record
 * first, and both grading and the expected price read them from there, so they have to be up to
 * date before either runs. Rows 100 and 200 hold the newest figures of the two halves of the
 * buffer.
 */
#include "results/GyosekiCalc.h"

#include <cmath>
#include <cstdlib>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "util/DateCalc.h"
#include "util/NumCast.h"
#include "util/TextAdm.h"

namespace {

// The list entry the rules use when no stock of the list is current.
thread_local MeigaraRecordType BlankEntry{};

// Rate of cur against prev where either may be a loss: a loss base counts
// the change against it, and a current loss always gives a negative rate.
template <class T>
float SignedGrowth(T cur, T prev) {
  // Stays 0 when prev is zero, so a missing base reads as no growth and nothing is divided by it.
  long double z = 0;
  const long double c = cur, p = prev;
  if (p > 0)
    z = c / p - 1;
  else if (p < 0)
    z = (c - p) / p + 1;
  // Two losses divide to a positive number, so the sign is forced: -50 after -100 gives 0.5,
  // returned as -0.5.
  if (c < 0) z = -std::fabs(z);
  return static_cast<float>(z);
}

bool IsSettledOrEmpty(const GyosekiRecordType& r) { return r.Kubun == 0 || r.Kubun == 2 || r.Kubun == 4; }

// The first matching test wins, so the order is part of the rule: strict grades come first, and
// the later tests rely on the earlier ones having failed. With EPS 12, dividend 5, sales up 1%,
// Keijo up 30% and Rieki up 20%, the first test fails on EPS and the second returns GradeGokaku.
int32_t Grade(const GyosekiRecordType& cur, const GyosekiRecordType& prev, const MeigaraDataRecordType& d) {
  // The rates are compared as the stored single floats.
  const float uriZou = d.UriageZou[0], keiZou = d.UriageZou[1], riZou = d.UriageZou[2];
  const float dataEps = d.Eps;
  if (cur.Eps >= 20 && cur.Eps >= prev.Eps + 5 && cur.Haitou >= 5 && uriZou >= 0.07f && keiZou >= 0.3f && riZou >= 0.3f)
    return GradeZoueki;
  if (dataEps >= 10 && cur.Haitou >= 5 && uriZou > 0 && keiZou >= 0.3f && riZou >= 0.2f) return GradeGokaku;
  if ((prev.Keijo < 0 || prev.Rieki < 0) && cur.Keijo > 0 && cur.Rieki > 0) return GradeKurojika;
  if (dataEps > 5 && cur.Haitou > 0 && uriZou > 0 && keiZou > 0 && riZou > 0) return GradeKiso;
  // Written as a negation so that zero counts as failing too; below this line EPS and both profits
  // are positive.
  if (!(dataEps > 0 && cur.Keijo > 0 && cur.Rieki > 0)) return GradeAkaji;
  if (keiZou < 0 || riZou < 0) return GradeGenneki;
  if (cur.Haitou > 0) return GradeFutsu;
  return GradeMuhai;
}

void Zoueki(MeigaraDataRecordType& d, const GyosekiRecordType& cur, const GyosekiRecordType& prev) {
  d.Eps = cur.Eps;
  d.Haitou = cur.Haitou;
  // Cleared first because the guarded lines below write only when the base is positive; otherwise
  // a rate from an earlier calculation would remain.
  d.UriageZou[0] = d.UriageZou[1] = d.UriageZou[2] = 0;
  d.EpsZou = d.HaitouZou = 0;
  if (prev.Uriage > 0) d.UriageZou[0] = static_cast<float>(static_cast<long double>(cur.Uriage) / prev.Uriage - 1);
  d.UriageZou[1] = SignedGrowth<int32_t>(cur.Keijo, prev.Keijo);
  d.UriageZou[2] = SignedGrowth<int32_t>(cur.Rieki, prev.Rieki);
  d.EpsZou = SignedGrowth<float>(cur.Eps, prev.Eps);
  if (prev.Haitou > 0) d.HaitouZou = static_cast<float>(static_cast<long double>(cur.Haitou) / prev.Haitou - 1);
}

// A negative stored value counts in units of one hundred, so -50 becomes 5000. The product is
// formed in 64 bits and capped, since it can exceed 32 bits.
int32_t CapitalMillions(int32_t stored) { return stored < 0 ? static_cast<int32_t>(std::min<int64_t>(int64_t(stored) * -100, INT32_MAX)) : stored; }

}  // namespace

// The grade number is the index, so the order of the names must match the grade values.
// Out-of-range grades give an empty view.
std::string_view GyosekiGradeName(int32_t grade) {
  static constexpr std::string_view names[] = {"",     "５期無配", "赤字", "無配", "減益",
                                               "普通", "基礎",     "黒字化", "合格", "増益"};
  return grade >= 0 && grade <= 9 ? names[grade] : std::string_view{};
}

GyosekiSubject CurGyosekiSubject() { return GyosekiSubjectAt(CurMeigaraIndex); }

// Only Entry follows the index; Buf and Data are the shared globals, so they must already hold the
// same stock. An index outside the list gets the per-thread blank entry, reset on each such call
// so that a grade written to it earlier does not carry over.
GyosekiSubject GyosekiSubjectAt(int32_t index) {
  MeigaraRecordType* entry = &BlankEntry;
  if (index >= 0 && index <= MeigaraListMax) entry = &MeigaraList[index];
  else BlankEntry = MeigaraRecordType{};
  return {GyosekiBuf, &MeigaraData, entry, platform::Today()};
}

void GyosekiZouekirituCalc(const GyosekiSubject& s, int32_t cur, int32_t prev) {
  Zoueki(*s.Data, s.Buf[cur], s.Buf[prev]);
}
void GyosekiZouekirituCalc(int32_t cur, int32_t prev) { GyosekiZouekirituCalc(CurGyosekiSubject(), cur, prev); }

// Takes the rates and EPS as they stand in s.Data, so these must already belong to the same pair
// of rows.
int32_t GyosekiSeisekiCalc(const GyosekiSubject& s, int32_t cur, int32_t prev) {
  return Grade(s.Buf[cur], s.Buf[prev], *s.Data);
}
int32_t GyosekiSeisekiCalc(int32_t cur, int32_t prev) { return GyosekiSeisekiCalc(CurGyosekiSubject(), cur, prev); }

// Searches from cur down to stop for the row to compare with, then stores the grade in row cur.
// Only rows 100 and 200 also refresh the data record and the list entry, as those describe the
// stock's newest state.
void GyosekiSeisekiUpdate(const GyosekiSubject& s, int32_t cur, int32_t stop) {
  static const GyosekiRecordType empty{};
  const GyosekiRecordType* c = &empty;  // no settled or empty row: compare with an empty row
  int32_t p = cur;
  while (p >= stop && !IsSettledOrEmpty(s.Buf[p])) --p;
  if (p >= stop) {
    c = &s.Buf[p];
    const uint16_t curDate = s.Buf[cur].Kessanki;
    if (curDate != 0 && s.Buf[p].Kessanki != 0 && YearOf(curDate) - YearOf(s.Buf[p].Kessanki) == 2) {
      // A forecast two years ahead compares with the forecast of the year between.
      for (int32_t i = cur; i >= p; --i)
        if (s.Buf[i].Kessanki < curDate) {
          // For example, with cur in 2026 and the row found in 2024, a 2025 row between them
          // becomes the base.
          c = &s.Buf[i];
          break;
        }
    }
  }
  const bool newest = cur == 100 || cur == 200;
  // Has to precede Grade, which reads the rates written here.
  if (newest) Zoueki(*s.Data, s.Buf[cur], *c);
  const int32_t grade = Grade(s.Buf[cur], *c, *s.Data);
  s.Buf[cur].Seiseki = static_cast<uint8_t>(grade);
  if (newest) s.Entry->GyosekiKubun = static_cast<uint8_t>(grade);
}
void GyosekiSeisekiUpdate(int32_t cur, int32_t stop) { GyosekiSeisekiUpdate(CurGyosekiSubject(), cur, stop); }

// The listed Torihiki values are one of the bits 8, 16 or 32 joined with 1, 2 or 4. They are
// matched exactly, so any other combination falls to 0.54.
double YosouMarketFactor(const MeigaraRecordType& entry) {
  const int s = entry.Shijo & 7, t = entry.Torihiki & 63;
  if (s == 1) {
    switch (t) {
      case 9: case 12: case 17: case 20: case 33: case 36: return 1.0;
      case 10: case 18: case 34: return 1.199;
      default: return 0.54;
    }
  }
  if (s == 2) {
    switch (t) {
      case 9: case 10: case 12: case 17: case 18: case 20: case 33: case 34: case 36: return 0.86;
      default: return 0.54;
    }
  }
  return 0.54;
}

// Multiplies EPS by a market factor and several power terms. A term whose input is zero or
// negative stays at 1 and drops out, as do all of them when there is no update date. EPS 100 with
// market factor 0.86 and the rest at 1 gives 20.2 * 100 * 0.86, stored as 1737.
void YosouKabukaCalc(const GyosekiSubject& s) {
  const MeigaraDataRecordType& d = *s.Data;
  long double r = 1, g1 = 1, g2 = 1, e = 1, sh = 1;
  if (d.GyosekiKoshinbi != 0) {
    if (s.Today - static_cast<long double>(d.GyosekiKoshinbi) <= 182.5L) r = 1.167L;
    if (d.UriageZou[1] > 0) g1 = Power(d.UriageZou[1], 0.0847);
    if (d.UriageZou[2] > 0) g2 = Power(d.UriageZou[2], 0.0381);
    if (d.JikoShihonHi > 0) e = Power(d.JikoShihonHi, 0.151);
    if (d.HakkoKabusu > 0) sh = Power(d.HakkoKabusu, -0.188);
  }
  const long double m = YosouMarketFactor(*s.Entry);
  const long double price = 20.2L * d.Eps * m * g1 * g2 * e * sh * r;
  int32_t v = 0;
  if (!TruncToInt32(static_cast<double>(price), v)) v = 0;  // outside 32 bits: no expected price
  s.Data->YosoKabuka = v;
}
void YosouKabukaCalc() { YosouKabukaCalc(CurGyosekiSubject()); }

// Scales n by Tani / 1000 for the listed units, making prices with different trading units
// comparable: 3000 at unit 100 becomes 300. Other units leave n unchanged, and results too large
// for 32 bits saturate.
int32_t TaniScale(const MeigaraRecordType& entry, int32_t n) {
  double v;
  switch (entry.Tani) {
    case 1: v = n * 0.001; break;
    case 10: v = n * 0.01; break;
    case 100: v = n * 0.1; break;
    case 500: v = n * 0.5; break;
    case 1000: return n;
    case 2000: v = 2.0 * n; break;
    case 3000: v = 3.0 * n; break;
    default: return n;
  }
  return TruncSaturateInt32(v);
}
int32_t TaniScale(int32_t n) { return TaniScale(*CurGyosekiSubject().Entry, n); }

// Sums points for market, capital, PER, PBR and unit price, 24 at most. A result of 0 also means
// the forecast was missing, out of date or below a settled EPS.
int32_t WariyasuPointCalc(const GyosekiSubject& s, std::string_view half) {
  const int32_t base = half == "連" ? 100 : 0;
  const GyosekiRecordType& f = s.Buf[base + 100];
  if (f.Kessanki == 0 || f.Kessanki < s.Today) return 0;  // no forecast row
  // The forecast EPS must not fall below the settled periods'.
  int32_t i = base + 100;
  while (i > base && s.Buf[i].Kubun != 4) --i;
  // Searches for Kubun 2 only below the Kubun 4 row, and not at all if there is none. An equal EPS
  // passes.
  if (i > base) {
    if (s.Buf[i].Eps > f.Eps) return 0;
    while (i > base && s.Buf[i].Kubun != 2) --i;
    if (i > base && s.Buf[i].Eps > f.Eps) return 0;
  }
  const MeigaraRecordType& entry = *s.Entry;
  const MeigaraDataRecordType& d = *s.Data;
  int32_t points = 0;
  if (entry.Torihiki & (8 | 16 | 32)) {
    if ((entry.Shijo & 3) == 1) points = 2;
    else if ((entry.Shijo & 3) == 2) points = 1;
  }
  const int32_t capital = CapitalMillions(d.Shihonkin);
  points += capital < 5000 ? 4 : capital < 10000 ? 3 : capital < 20000 ? 2 : capital < 50000 ? 1 : 0;
  if (d.Eps > 0) {
    const double per = entry.Jika / static_cast<double>(d.Eps);
    static constexpr double edges[] = {10, 14, 18, 23, 28, 35, 42, 50};
    // Starts at the maximum and loses a point per edge reached: price 300 with EPS 20 is PER 15,
    // which passes 10 and 14 and leaves 6.
    int32_t add = 8;
    for (double e : edges)
      if (per >= e) --add;
    points += add;
  }
  // Zero means no PBR is known and earns nothing, rather than the full score of a very low ratio.
  if (entry.PBR != 0) {
    const float pbr = entry.PBR;
    static constexpr float edges[] = {1.0f, 1.5f, 2.0f, 2.7f, 3.4f, 4.2f};
    int32_t add = 6;
    for (float e : edges)
      if (pbr >= e) --add;  // float edges: a stored 4.2 counts as 4.2
    points += add;
  }
  const int32_t u = TaniScale(entry, entry.Jika);
  points += u < 800 ? 4 : u < 1500 ? 3 : u < 2500 ? 2 : u < 4000 ? 1 : 0;
  return points;
}
int32_t WariyasuPointCalc(std::string_view half) { return WariyasuPointCalc(CurGyosekiSubject(), half); }

void HaitouLatestTake(const GyosekiSubject& s) {
  MeigaraDataRecordType& d = *s.Data;
  const uint16_t dS = s.Buf[100].Kessanki, dC = s.Buf[200].Kessanki;
  // The later of rows 100 and 200 decides, and a tie goes to row 200. If that row is recent enough
  // but its Kubun is not 4, the dividend already in the record is kept.
  if (dS <= dC) {
    if (dC == 0 || dC < d.GyosekiNyuryokubi)
      d.Haitou = 0;
    else if (s.Buf[200].Kubun == 4)
      d.Haitou = s.Buf[200].Haitou > 0 ? s.Buf[200].Haitou : 0.0f;
    return;
  }
  if (dS < d.GyosekiNyuryokubi) {
    d.Haitou = 0;
    return;
  }
  for (int32_t i = 100; i >= 1; --i) {
    if (s.Buf[i].Kubun > 30000) continue;
    d.Haitou = (s.Buf[i].Kubun == 4 && s.Buf[i].Haitou > 0) ? s.Buf[100].Haitou : 0.0f;
    return;
  }
}
void HaitouLatestTake() { HaitouLatestTake(CurGyosekiSubject()); }
