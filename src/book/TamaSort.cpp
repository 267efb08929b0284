/*
 * Puts line ranges of the entry array into order in place and rewrites line and pair numbers to
 * match. The simple orders hand one key to a shared exchange sort; the composite orders sort by
 * their main key, then walk the runs of equal neighbours and sort inside each run by the next key.
 * SortKey is scratch space shared by these steps: the money, kind and pair orders overwrite it, so
 * its values hold only until the next of them runs. Since entries change slots, a particular one
 * is followed by its Pstn, not by its line.
 */
#include "book/TamaSort.h"

#include <utility>

#include "book/TamaStore.h"

namespace {

// Three quarters of the last gap, rounded down: 50 entries give 37, 27, 20, 15, 11, 8, 6, 4, 3, 2,
// 1. Gaps 12, 13 and 14 would lead to 9, 9 and 10 and lead to 11 instead. Above 1 the result is
// smaller than its input, so the sequence reaches 1.
int32_t NextGap(int32_t gap) {
  gap *= 3;
  if (gap < 4) return 1;
  if (gap >= 36 && gap <= 43) return 11;
  return gap / 4;
}

// One Shell sort over a..b; `after(x, y)` is true when x belongs after y.
// Equal keys are never exchanged.
template <class After>
void ShellSort(int32_t a, int32_t b, After after) {
  // A range outside the slots allowed here, or one with fewer than two entries, is left as it is,
  // and the caller gets no sign of it.
  if (a < 1 || b <= a || b > TamaRecMax + 3) return;
  auto pass = [&](int32_t gap) {
    bool exchanged = false;
    for (int32_t i = a; i <= b - gap; ++i) {
      if (after(TamaRec(i), TamaRec(i + gap))) {
        std::swap(TamaRec(i), TamaRec(i + gap));
        exchanged = true;
      }
    }
    return exchanged;
  };
  // Wide gaps can still carry an entry past its equals: keys 2, 2, 1 at gap 2 swap first and
  // third, which reverses the two 2s. An order among ties must therefore come from a further sort
  // inside the run, not from an earlier sort.
  bool exchanged = false;
  for (int32_t gap : TamaShellGaps(b - a + 1)) exchanged = pass(gap);
  while (exchanged) exchanged = pass(1);  // the last gap, 1, until a pass exchanges nothing
}

template <class Key>
void SortBy(int32_t a, int32_t b, uint8_t ascending, Key key) {
  // Any value but 1 sorts descending. Both comparisons must stay strict, as with >= or <= equal
  // neighbours would be exchanged on each closing pass and the sort would not end.
  if (ascending == 1)
    ShellSort(a, b, [&](const TamaRecordType& x, const TamaRecordType& y) { return key(x) > key(y); });
  else
    ShellSort(a, b, [&](const TamaRecordType& x, const TamaRecordType& y) { return key(x) < key(y); });
}

void Renumber(int32_t a, int32_t b) {
  for (int32_t k = a; k <= b; ++k) TamaRec(k).LineNo = k;
}

int32_t DateOf(const TamaRecordType& r, uint8_t settlement) {
  return settlement == 1 ? r.UkewatashiDate : r.YakujoDate;
}

// Calls f(first, last) for each run of two or more consecutive entries in
// a..b whose key is equal (and passes `take`).
template <class Key, class Take, class F>
void ForRuns(int32_t a, int32_t b, Key key, Take take, F f) {
  int32_t s = a;
  while (s <= b) {
    int32_t e = s;
    while (e + 1 <= b && key(TamaRec(e + 1)) == key(TamaRec(s))) ++e;
    // The run's end is fixed before f is called, so f may reorder its entries and even rewrite the
    // key that formed the run, as long as it stays within s..e. Only the run's first entry is
    // shown to take.
    if (e > s && take(TamaRec(s))) f(s, e);
    s = e + 1;
  }
}

// Code 1000 falls between the two groups: it is no stock here, and the stock order does not count
// it as money either.
bool IsStock(const TamaRecordType& r) { return r.Code >= 1001; }

// Kinds without a key of their own get one fixed key after every named kind.
constexpr int32_t UnkeyedKind = 99;

}  // namespace

std::vector<int32_t> TamaShellGaps(int32_t n) {
  std::vector<int32_t> gaps;
  int32_t gap = n;
  do {
    gap = NextGap(gap);
    gaps.push_back(gap);
  } while (gap != 1);
  return gaps;
}

// Small keys put a money code before the four-digit stock codes and keys from 10001 put it after
// them: codes 101, 7203 and 100 get 10001, 7203 and 1, so ascending order is 100, 7203, 101. An
// unlisted code below 1000 comes last of these.
int32_t TamaMoneyKey(int32_t code) {
  switch (code) {
    case 100: return 1;
    case 101: return 10001;
    case 200: return 2;
    case 201: return 10002;
    case 401: return 3;
    case 400: return 10003;
    case 411: return 4;
    case 410: return 10004;
    case 421: return 5;
    case 420: return 10005;
    case 431: return 6;
    case 430: return 10006;
    case 601: return 7;
    case 600: return 10007;
    case 300: return 44;
    case 500: return 10058;
    default: return code < 1000 ? 100010 : code;
  }
}

int32_t TamaKubunKey(uint8_t kind) {
  switch (kind) {
    case tama::KabukenNyuko: return 11;
    case tama::GenbutsuKai: return 12;
    case tama::ShinyoKai: return 13;
    case tama::TsunagiUri: return 14;
    case tama::TsunagiKesai: return 15;
    case tama::KaraKaiUriUme: return 16;
    case tama::GenbikiShinaUke: return 17;
    case tama::BunkatsuZoushi: return 18;
    case tama::GenbutsuUri: return 19;
    case tama::ShinyoUri: return 20;
    case tama::KaraUriKaiUme: return 21;
    case tama::ShinaWatashi: return 22;
    case tama::Haitou: return 24;
    case tama::HaitouChosei: return 25;
    case tama::KabukenShukko: return 33;
    default: return UnkeyedKind;
  }
}

// Differs from the date and stock order in more than its numbers: GenbutsuKai comes before
// KabukenNyuko here, and TsunagiUri, TsunagiKesai and KabukenShukko fall to the fixed last key.
int32_t TamaSayaKubunKey(uint8_t kind) {
  switch (kind) {
    case tama::KabukenNyuko: return 2;
    case tama::GenbutsuKai: return 1;
    case tama::ShinyoKai: return 5;
    case tama::KaraKaiUriUme: return 11;
    case tama::GenbikiShinaUke: return 6;
    case tama::BunkatsuZoushi: return 3;
    case tama::GenbutsuUri: return 10;
    case tama::ShinyoUri: return 15;
    case tama::KaraUriKaiUme: return 17;
    case tama::ShinaWatashi: return 18;
    case tama::Haitou: return 19;
    case tama::HaitouChosei: return 20;
    default: return UnkeyedKind;
  }
}

void TamaDateShellSort(int32_t a, int32_t b, uint8_t settlementDate, uint8_t ascending) {
  SortBy(a, b, ascending, [&](const TamaRecordType& r) { return DateOf(r, settlementDate); });
}

void TamaSortCode(int32_t a, int32_t b, uint8_t ascending) {
  SortBy(a, b, ascending, [](const TamaRecordType& r) { return int32_t(r.Code); });
}

void TamaSortByKey(int32_t a, int32_t b, uint8_t ascending) {
  SortBy(a, b, ascending, [](const TamaRecordType& r) { return r.SortKey; });
}

void TamaSortMoneyKey(int32_t a, int32_t b, uint8_t ascending) {
  for (int32_t k = a; k <= b; ++k) TamaRec(k).SortKey = TamaMoneyKey(TamaRec(k).Code);
  TamaSortByKey(a, b, ascending);
}

void TamaSortKabusu(int32_t a, int32_t b) {
  SortBy(a, b, 0, [](const TamaRecordType& r) { return r.Kabusu; });
}

void TamaSortKubunKey(int32_t a, int32_t b, uint8_t) {
  for (int32_t k = a; k <= b; ++k) {
    TamaRecordType& r = TamaRec(k);
    // Entries that are not stocks get 0, which is below each kind key.
    r.SortKey = IsStock(r) ? TamaKubunKey(r.Kubun) : 0;
  }
  TamaSortByKey(a, b, 1);
}

void TamaSortSayaKubunKey(int32_t a, int32_t b, uint8_t ascending) {
  for (int32_t k = a; k <= b; ++k) {
    TamaRecordType& r = TamaRec(k);
    r.SortKey = IsStock(r) ? TamaSayaKubunKey(r.Kubun) : 0;
  }
  TamaSortByKey(a, b, ascending);
}

void TamaSortPstn(int32_t a, int32_t b) {
  SortBy(a, b, 1, [](const TamaRecordType& r) { return r.Pstn; });
  Renumber(a, b);
}

// Closes gaps in the numbering: with a = 1, line numbers 3, 7, 9 become 1, 2, 3 in the same order.
void TamaSortLineNo(int32_t a, int32_t b) {
  SortBy(a, b, 1, [](const TamaRecordType& r) { return r.LineNo; });
  Renumber(a, b);
}

void TamaSortSayaNo(int32_t a, int32_t b, uint8_t ascending) {
  SortBy(a, b, ascending, [](const TamaRecordType& r) { return int32_t(r.SayaNo); });
  Renumber(a, b);
}

// Needs entries already ordered by SortKey, since only neighbours with equal keys form a group;
// ties are then settled by pair number.
void TamaSortKeyGroup(int32_t a, int32_t b) {
  ForRuns(
      a, b, [](const TamaRecordType& r) { return r.SortKey; }, [](const TamaRecordType&) { return true; },
      [](int32_t s, int32_t e) { TamaSortSayaNo(s, e, 1); });
  Renumber(a, b);
}

// With kindAscending 0 the whole order within a day turns round, money out first, but the kinds of
// one stock still ascend.
void TamaHizukeJunSort(int32_t a, int32_t b, uint8_t dateAscending, uint8_t kindAscending) {
  const uint8_t mode = TamaUkewatashiMode;
  TamaDateShellSort(a, b, mode, dateAscending);
  ForRuns(
      a, b, [&](const TamaRecordType& r) { return DateOf(r, mode); }, [](const TamaRecordType&) { return true; },
      [&](int32_t s, int32_t e) {
        TamaSortMoneyKey(s, e, kindAscending);
        ForRuns(
            s, e, [](const TamaRecordType& r) { return int32_t(r.Code); },
            [](const TamaRecordType& r) { return r.Code > 1000; },
            [](int32_t s2, int32_t e2) { TamaSortKubunKey(s2, e2, 1); });
      });
  for (int32_t k = a; k <= b; ++k) TamaRec(k).HizukeLine = k;
  Renumber(a, b);
}

void TamaMeigaraJunSort(int32_t a, int32_t b, uint8_t dateAscending, uint8_t codeAscending) {
  const uint8_t mode = TamaUkewatashiMode;
  TamaSortCode(a, b, codeAscending);
  // Money groups (codes below 1000) that a stock follows: by money key, and
  // each code's entries by date. A group at the end keeps the code order.
  int32_t k = a;
  while (k <= b) {
    if (TamaRec(k).Code >= 1000) {
      ++k;
      continue;
    }
    int32_t e = k;
    while (e + 1 <= b && TamaRec(e + 1).Code < 1000) ++e;
    // Only a group with a later entry behind it is reordered, so in descending code order, where
    // money comes last, this step does not apply.
    if (e + 1 <= b) {
      TamaSortMoneyKey(k, e, codeAscending);
      ForRuns(
          k, e, [](const TamaRecordType& r) { return int32_t(r.Code); }, [](const TamaRecordType&) { return true; },
          [&](int32_t s, int32_t t) { TamaDateShellSort(s, t, mode, dateAscending); });
    }
    k = e + 1;
  }
  ForRuns(
      a, b, [](const TamaRecordType& r) { return int32_t(r.Code); },
      [](const TamaRecordType& r) { return r.Code > 1000; },
      [&](int32_t s, int32_t e) {
        TamaDateShellSort(s, e, mode, dateAscending);
        ForRuns(
            s, e, [&](const TamaRecordType& r) { return DateOf(r, mode); },
            [](const TamaRecordType&) { return true; },
            [&](int32_t s2, int32_t e2) {
              TamaSortKubunKey(s2, e2, 1);
              // These runs rely on the kind keys that the sort just above wrote into SortKey.
              ForRuns(
                  s2, e2, [](const TamaRecordType& r) { return r.SortKey; },
                  [](const TamaRecordType&) { return true; }, [](int32_t s3, int32_t e3) { TamaSortKabusu(s3, e3); });
            });
      });
  Renumber(a, b);
}

namespace {

// Writes the two direction switches of the book's state and leaves them as last set. When the
// pair's first entry by date is a ShinyoUri, the sort is repeated with codes descending within
// each day.
void TamaSortSayaPair(int32_t s, int32_t e) {
  TamaHizukeSeiJun = 1;
  TamaMeigaraSeiJun = 1;
  TamaHizukeJunSort(s, e, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  if (TamaRec(s).Kubun == tama::ShinyoUri) {
    TamaMeigaraSeiJun = 0;
    TamaHizukeJunSort(s, e, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  }
  // Neighbours of one code may span several days, and here kind outranks date: a GenbutsuKai moves
  // ahead of a KabukenNyuko from an earlier day.
  ForRuns(
      s, e, [](const TamaRecordType& r) { return int32_t(r.Code); }, [](const TamaRecordType&) { return true; },
      [](int32_t s2, int32_t e2) { TamaSortSayaKubunKey(s2, e2, 1); });
}

}  // namespace

void TamaSayaJunSort(int32_t a, int32_t b) {
  for (int32_t k = a; k <= b; ++k) {
    TamaRecordType& r = TamaRec(k);
    // Tests for the name's beginning only. The 99999 for entries without a pair lies above any
    // 16-bit pair number, so they end up last.
    if (r.Name.Get().rfind("鞘取元金", 0) == 0)
      r.SortKey = 0;
    else
      r.SortKey = r.SayaNo != 0 ? int32_t(r.SayaNo) : 99999;
  }
  TamaSortByKey(a, b, 1);
  ForRuns(
      a, b, [](const TamaRecordType& r) { return r.SortKey; },
      [](const TamaRecordType& r) { return r.SortKey != 0 && r.SortKey != 99999; },
      [](int32_t s, int32_t e) { TamaSortSayaPair(s, e); });
}

void TamaSayaNoRenumber(bool keepCurrent) {
  const int32_t count = TamaCount();
  // While a new entry is being added the current line lies past the count, so kept stays 0 and the
  // line is not changed at the end.
  const int32_t kept = keepCurrent && TamaCurLine >= 1 && TamaCurLine <= count ? TamaRec(TamaCurLine).Pstn : 0;
  for (int32_t k = 1; k <= count; ++k) {
    TamaRecordType& r = TamaRec(k);
    // Must come before the pair sort, which then places these entries behind the numbered pairs.
    if (r.Kubun >= 34 || r.Code < 1000) r.SayaNo = 0;
    r.SortKey = 0;
  }
  TamaSayaJunSort(1, count);
  int32_t k = 1;
  while (k <= count) {
    if (TamaRec(k).SayaNo == 0) {
      ++k;
      continue;
    }
    // one year's run of pair lines
    const int32_t year = TamaRec(k).SayaNo / 1000;
    int32_t e = k;
    while (e + 1 <= count && TamaRec(e + 1).SayaNo != 0 && TamaRec(e + 1).SayaNo / 1000 == year) ++e;
    for (int32_t i = k; i <= e; ++i) {
      const uint16_t no = TamaRec(i).SayaNo;
      int32_t first = i;
      while (first > k && TamaRec(first - 1).SayaNo == no) --first;
      // All entries of a pair get the trade date of its first entry, so the date sort that follows
      // cannot pull the pair apart.
      TamaRec(i).SortKey = TamaRec(first).YakujoDate;
    }
    TamaSortByKey(k, e, 1);
    // Pairs that start on the same day would otherwise mix; sorting them by old number makes each
    // pair one block, which the counting below needs. If 24001 starts on day 200 and 24002 on day
    // 100, they swap numbers.
    TamaSortKeyGroup(k, e);
    int32_t n = 0;
    uint16_t prev = 0;
    for (int32_t i = k; i <= e; ++i) {
      TamaRecordType& r = TamaRec(i);
      if (i == k || r.SayaNo != prev) ++n;
      // Keeps the old number before it is overwritten, because the next entry still carries its
      // old one and is compared with it.
      prev = r.SayaNo;
      r.SayaNo = static_cast<uint16_t>(year * 1000 + n);
      r.SortKey = 0;
    }
    k = e + 1;
  }
  if (kept != 0) TamaCurLine = TamaPstnFind(kept);
}
