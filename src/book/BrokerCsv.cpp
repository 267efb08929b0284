#include "book/BrokerCsv.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <unordered_set>
#include <utility>

#include "app/AppState.h"
#include "book/TamaEntryCheck.h"
#include "book/TamaLink.h"
#include "book/TamaPstn.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "book/TamaView.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/MadeForSave.h"
#include "store/KabukaIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

bool Has(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }

platform::Status ConvError(const std::string& what) {
  return platform::Status::Error("数字「" + Trim(what) + "」を読めません。");
}

platform::Result<int64_t> CsvInt(const std::string& text) {
  const std::string t = Trim(DelComma(text));
  if (t.empty()) return ConvError(text);
  size_t i = 0;
  bool neg = false;
  if (t[0] == '-' || t[0] == '+') {
    neg = t[0] == '-';
    i = 1;
  }
  if (i >= t.size()) return ConvError(text);
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return ConvError(text);
    v = v * 10 + (t[i] - '0');
    if (v > (int64_t(1) << 50)) return ConvError(text);
  }
  return neg ? -v : v;
}

platform::Result<int32_t> CsvInt32(const std::string& text) {
  platform::Result<int64_t> v = CsvInt(text);
  if (!v) return v.status();
  if (v.Value() > INT32_MAX || v.Value() < INT32_MIN) return ConvError(text);
  return static_cast<int32_t>(v.Value());
}

bool IsCashRow(const BrokerCsvRecordType& r) {
  return r.Shubetsu == "入出金" || r.Shubetsu == "---" || r.Torihiki == "残高" || r.Torihiki == "入金" ||
         r.Torihiki == "振替" || r.Torihiki == "配当金";
}

bool IsClosingType(const std::string& t) { return t == "現引" || t == "現渡" || t == "返済買い" || t == "返済売り"; }

// Comb sort of rows a..b by `key`, row 0 the swap slot.
template <class Key>
void CombSort(std::vector<BrokerCsvRecordType>& rows, int32_t a, int32_t b, Key key) {
  const int32_t n = b - a + 1;
  if (n < 2) return;
  int32_t gap = n;
  for (;;) {
    gap = gap * 3 / 4;
    if (gap == 0) gap = 1;
    if (gap == 9 || gap == 10) gap = 11;
    bool swapped = false;
    for (int32_t i = a; i + gap <= b; ++i) {
      if (key(rows[i]) > key(rows[i + gap])) {
        rows[0] = std::move(rows[i]);
        rows[i] = std::move(rows[i + gap]);
        rows[i + gap] = std::move(rows[0]);
        swapped = true;
      }
    }
    if (gap == 1 && !swapped) break;
  }
}

// Each run of equal `same` within a..b sorted by `key`.
template <class Same, class Sort>
void ForRuns(std::vector<BrokerCsvRecordType>& rows, int32_t a, int32_t b, Same same, Sort sort) {
  int32_t s = a;
  while (s <= b) {
    int32_t e = s;
    while (e + 1 <= b && same(rows[s], rows[e + 1])) ++e;
    sort(s, e);
    s = e + 1;
  }
}

}  // namespace

platform::Result<int32_t> BrokerCsvPrice(const std::string& text) {
  const std::string t = Trim(DelComma(DelQuote(text)));
  if (t == "---") return 0;
  const size_t p = t.find('.');
  if (p == std::string::npos) {
    platform::Result<int64_t> v = CsvInt(t);
    // in hundredths, within the book's 32 bits either way
    if (!v || v.Value() > INT32_MAX / 100 || v.Value() < INT32_MIN / 100) return ConvError(text);
    return static_cast<int32_t>(v.Value() * 100);
  }
  platform::Result<int64_t> v = CsvInt(t.substr(0, p).empty() ? "0" : t.substr(0, p));
  if (v && (v.Value() > INT32_MAX / 100 + 1 || v.Value() < INT32_MIN / 100 - 1)) return ConvError(text);
  const std::string d = t.substr(p + 1);
  for (char c : d)
    if (c < '0' || c > '9') return ConvError(text);
  if (!v || d.empty()) return ConvError(text);
  if (d.size() > 2) return 0;
  const int64_t dec = d.size() == 1 ? (d[0] - '0') * 10 : (d[0] - '0') * 10 + (d[1] - '0');
  const int64_t r = v.Value() * 100 + (v.Value() < 0 ? -dec : dec);
  if (r > INT32_MAX || r < INT32_MIN) return ConvError(text);
  return static_cast<int32_t>(r);
}

platform::Status BrokerCsvParseRow(const std::string& row, BrokerCsvRecordType& r) {
  // thirteen fields; a field that begins with a double quote runs to the next one
  std::vector<std::string> f;
  size_t i = 0;
  while (f.size() < 13 && i <= row.size()) {
    std::string field;
    if (i < row.size() && row[i] == '"') {
      const size_t q = row.find('"', i + 1);
      if (q == std::string::npos) {
        field = row.substr(i + 1);
        i = row.size() + 1;
      } else {
        field = row.substr(i + 1, q - i - 1);
        i = q + 1;
        const size_t c = row.find(',', i);
        i = c == std::string::npos ? row.size() + 1 : c + 1;
      }
    } else if (f.size() == 12) {
      field = i < row.size() ? row.substr(i) : std::string();  // the remarks run to the end of the row
      i = row.size() + 1;
    } else {
      const size_t c = row.find(',', i);
      field = row.substr(i, c == std::string::npos ? std::string::npos : c - i);
      i = c == std::string::npos ? row.size() + 1 : c + 1;
    }
    f.push_back(DelQuote(field));
  }
  f.resize(13);
  for (int k = 7; k < 13; ++k) f[k] = DelComma(f[k]);
  r = BrokerCsvRecordType{};
  // both dates must exist: a date read as a neighbouring day would move the cut
  const std::string settle = Trim(f[0]), trade = Trim(f[1]);
  r.UkewatashiDate = StrToDay(settle);
  if (r.UkewatashiDate <= 1) return platform::Status::Error(BadDateMessage(settle));
  r.YakujoDate = trade == "---" ? r.UkewatashiDate : StrToDay(trade);
  if (r.YakujoDate <= 1) return platform::Status::Error(BadDateMessage(trade));
  r.Shubetsu = Trim(f[2]);
  r.Torihiki = Trim(f[3]);
  r.Meigara = Trim(f[4]);
  if (Trim(f[5]) == "-" || Trim(f[5]).empty()) {
    r.Code = 0;
  } else {
    platform::Result<int32_t> c = CsvInt32(f[5]);
    if (!c) return c.status();
    r.Code = c.Value();
  }
  const std::string koza = Trim(f[6]);
  if (koza == "特定" || koza == "一般") r.Koza = koza;
  else if (r.Torihiki == "配当金*") r.Koza = "特定";
  else if (r.Torihiki == "配当金") r.Koza = "一般";
  if (Trim(f[7]) != "---") {
    platform::Result<int32_t> v = CsvInt32(f[7]);
    if (!v) return v.status();
    r.Suryo = v.Value();
  }
  platform::Result<int32_t> price = BrokerCsvPrice(f[8]);
  if (!price) return price.status();
  r.Tanka = price.Value();
  for (auto [k, dst] : {std::pair{9, &r.Shiharai}, std::pair{10, &r.Uketori}, std::pair{11, &r.Zandaka}}) {
    const std::string t = Trim(f[k]);
    if (t == "---" || t == "<BR>" || t.empty()) continue;
    platform::Result<int64_t> v = CsvInt(t);
    if (!v) return v.status();
    *dst = v.Value();
  }
  r.Tekiyo = f[12];
  if (IsClosingType(r.Torihiki) && Has(r.Tekiyo, "建日")) {
    const size_t p = r.Tekiyo.find("建日") + std::string("建日").size() + 1;
    const std::string opened = p < r.Tekiyo.size() ? Trim(r.Tekiyo.substr(p, 8)) : std::string();
    r.Tatebi = opened.empty() ? 0 : StrToDay(opened);
    if (!opened.empty() && r.Tatebi <= 1) return platform::Status::Error("建日：" + BadDateMessage(opened));
    const size_t q = r.Tekiyo.find("建値");
    if (q != std::string::npos) {
      std::string t = r.Tekiyo.substr(std::min(r.Tekiyo.size(), q + std::string("建値").size() + 1));
      t = StrRemoveAll(StrRemoveAll(DelComma(t), "\""), "*");
      // the price runs to the next blank
      t = Trim(t);
      const size_t b = t.find_first_of(" \t");
      if (b != std::string::npos) t = t.substr(0, b);
      platform::Result<int32_t> tv = BrokerCsvPrice(t);
      if (!tv) return tv.status();
      r.Tatene = tv.Value();
    }
  }
  if (r.Torihiki == "入金" && Has(r.Tekiyo, "銀行"))
    r.Meigara = r.Tekiyo.substr(0, r.Tekiyo.find("銀行") + std::string("銀行").size());
  return {};
}

platform::Result<std::vector<BrokerCsvRecordType>> BrokerCsvRead(const std::vector<std::string>& lines) {
  std::vector<BrokerCsvRecordType> rows(1);
  int32_t lineNo = 0;  // of the file, the header line 1
  for (const std::string& line : lines) {
    ++lineNo;
    if (line == ",,,,,,,,,,,,") break;
    if (line.empty() || Has(line, "受渡日")) continue;
    size_t s = 0;
    for (int32_t sub = 0; s <= line.size(); ++sub) {
      const size_t e = line.find('\n', s);
      std::string row = line.substr(s, e == std::string::npos ? std::string::npos : e - s);
      if (!row.empty() && row.back() == '\r') row.pop_back();
      // a row of nothing but separators holds no trade
      if (row.find_first_not_of(", \t") != std::string::npos && !Has(row, "受渡日")) {
        if (static_cast<int>(rows.size()) > BrokerCsvRowMax)
          return platform::Status::Error("CSVの行が" + AddComma(std::to_string(BrokerCsvRowMax)) +
                                         "行を超えています。読み込みません。");
        BrokerCsvRecordType r;
        if (platform::Status st = BrokerCsvParseRow(row, r); !st) {
          const std::string shown = row.size() > 120 ? platform::CutToSjisBytes(row, 120) + "…" : row;
          return platform::Status::Error(
              "CSVの" + std::to_string(lineNo + sub) + "行目を読めません。" + st.Message() + st.Detail() +
              "\n読み込みません（玉帳は変更していません）。\n" + shown);
        }
        r.RowNo = lineNo + sub;
        rows.push_back(std::move(r));
      }
      if (e == std::string::npos) break;
      s = e + 1;
    }
  }
  return rows;
}

void BrokerCsvKubunSet(std::vector<BrokerCsvRecordType>& rows) {
  for (size_t i = 1; i < rows.size(); ++i) {
    BrokerCsvRecordType& r = rows[i];
    const std::string& s = r.Shubetsu;
    const std::string& t = r.Torihiki;
    int k = 0;
    if (s == "信用") {
      if (t == "新規買い") k = 3;
      else if (t == "新規売り") k = 5;
      else if (t == "返済買い") k = 6;
      else if (t == "返済売り") k = 7;
      else if (t == "現引") k = 4;
      else if (t == "現渡") k = 9;
      else if (t == "配当金" || t == "配当金*") k = r.Shiharai != 0 ? 11 : r.Uketori != 0 ? 10 : 0;
    } else if (s == "国内株式") {
      if (t == "買付" || t == "新規買い") k = 2;
      else if (t == "売却") k = 8;
      else if (t == "出庫") k = 15;
      else if (t == "株式分割") k = 16;
      else if (t == "配当金" || t == "配当金*") k = 10;
    } else if (s == "入出金") {
      if (t == "振替" && r.Tekiyo == "信用保証金へ") k = 12;
      else if (t == "振替" && r.Tekiyo == "信用保証金から") k = 1;
      else if (t == "入金") k = 1, r.Code = 1;
      else if (t == "出金") k = 12, r.Code = 9999;
    } else if (s == "---") {
      if (t == "残高") {
        k = 13;
        r.Code = 9999;
        r.Meigara = "残高確認";
      }
    } else {
      k = 14;
    }
    r.KubunNo = k;
  }
}

void BrokerCsvRowSort(std::vector<BrokerCsvRecordType>& rows) {
  const int32_t n = static_cast<int32_t>(rows.size()) - 1;
  if (n < 1) return;
  CombSort(rows, 1, n, [](const BrokerCsvRecordType& r) { return r.YakujoDate; });
  int32_t end = n;
  for (int32_t i = 1; i <= n; ++i)
    if (rows[i].YakujoDate == BrokerCsvMerged) {
      end = i - 1;
      break;
    }
  ForRuns(
      rows, 1, end, [](const auto& a, const auto& b) { return a.YakujoDate == b.YakujoDate; },
      [&](int32_t a, int32_t b) {
        CombSort(rows, a, b, [](const BrokerCsvRecordType& r) { return r.Code; });
        ForRuns(
            rows, a, b, [](const auto& x, const auto& y) { return x.Code == y.Code; },
            [&](int32_t c, int32_t d) {
              CombSort(rows, c, d, [](const BrokerCsvRecordType& r) { return r.KubunNo; });
              ForRuns(
                  rows, c, d, [](const auto& x, const auto& y) { return x.KubunNo == y.KubunNo; },
                  [&](int32_t e, int32_t f) {
                    CombSort(rows, e, f, [](const BrokerCsvRecordType& r) { return r.Tanka; });
                  });
            });
      });
}

void BrokerCsvCosts(std::vector<BrokerCsvRecordType>& rows) {
  for (size_t i = 1; i < rows.size(); ++i) {
    BrokerCsvRecordType& r = rows[i];
    const int64_t q = r.Suryo;
    const int64_t p = r.Tanka, o = r.Tatene;
    // price × 100 × quantity, then × 0.01 truncated toward zero
    auto value = [&](int64_t price100) { return price100 * q / 100; };
    int64_t h = 0;
    if (r.Shubetsu == "信用" && r.Torihiki == "返済買い") h = p < o ? value(o - p) - r.Uketori : r.Shiharai - value(p - o);
    else if (r.Shubetsu == "信用" && r.Torihiki == "返済売り") h = p < o ? r.Shiharai - value(o - p) : value(p - o) - r.Uketori;
    else if ((r.Shubetsu == "信用" && r.Torihiki == "現渡") || (r.Shubetsu == "国内株式" && r.Torihiki == "売却"))
      h = value(p) - r.Uketori;
    else if ((r.Shubetsu == "信用" && r.Torihiki == "現引") ||
             (r.Shubetsu == "国内株式" && (r.Torihiki == "買付" || r.Torihiki == "新規買い")))
      h = r.Shiharai - value(p);
    r.Hiyo = h;
  }
}

void BrokerCsvMerge(std::vector<BrokerCsvRecordType>& rows) {
  const int32_t n = static_cast<int32_t>(rows.size()) - 1;
  for (int32_t i = 2; i <= n; ++i) {
    if (IsCashRow(rows[i])) continue;
    BrokerCsvRecordType& p = rows[i - 1];
    if (p.YakujoDate == BrokerCsvMerged) continue;
    const std::string& t = p.Torihiki;
    const bool newPos = t == "新規買い" || t == "新規売り";
    const bool paid = t == "現引" || t == "買付" || t == "返済買い";
    const bool received = t == "現渡" || t == "売却" || t == "返済売り";
    const bool tatene = t == "返済買い" || t == "返済売り";
    if (!newPos && !paid && !received) continue;  // other row types stay rows of their own
    for (int32_t j = i; j <= n; ++j) {
      BrokerCsvRecordType& r = rows[j];
      if (r.Torihiki != p.Torihiki || r.Shubetsu != p.Shubetsu || r.Code != p.Code ||
          r.UkewatashiDate != p.UkewatashiDate || r.Tanka != p.Tanka)
        break;
      if (tatene && r.Tatene != p.Tatene) break;
      if (r.YakujoDate == BrokerCsvMerged || r.Koza != p.Koza) continue;
      if (int64_t{p.Suryo} + r.Suryo > INT32_MAX || int64_t{p.Suryo} + r.Suryo < INT32_MIN) break;  // stays a row of its own
      p.Suryo += r.Suryo;
      p.Hiyo += r.Hiyo;
      if (paid) p.Shiharai += r.Shiharai;
      if (received) p.Uketori += r.Uketori;
      r.YakujoDate = BrokerCsvMerged;
    }
  }
}

int32_t BrokerCsvCutDate(const std::vector<BrokerCsvRecordType>& rows) {
  int32_t cut = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    const int32_t d = rows[i].YakujoDate;
    if (d != 0 && d != BrokerCsvMerged && (cut == 0 || d < cut)) cut = d;
  }
  return cut;
}

// ---- settlement linking ------------------------------------------------------------------

namespace {

int32_t Sum4(const int32_t (&v)[4]) { return v[0] + v[1] + v[2] + v[3]; }
int32_t RemK(const TamaRecordType& r) { return r.Kabusu - Sum4(r.KesaiVol); }
int32_t RemR(const TamaRecordType& r) { return r.Kabusu - Sum4(r.RefVol); }

// The slot a link goes into: slots are taken in order, slot n (from the
// second) only while shares are left before it; -1 when none. With
// `count` > 0 the slot is used only when the shares left before it hold it.
int ChooseSlot(const int32_t (&ids)[4], const int32_t (&vols)[4], int32_t kabusu, int32_t need) {
  int32_t before = 0;
  for (int n = 0; n < 4; ++n) {
    const int32_t left = kabusu - before;
    if (n >= 1 && left <= 0) return -1;
    if (ids[n] == 0) return (need <= 0 || left >= need) ? n : -1;
    before += vols[n];
  }
  return -1;
}

// Back slot on K: settlement (`ref` false) or delivery slots; -1 when none free.
int BackSlot(const TamaRecordType& k, bool ref) {
  const int32_t rem = ref ? RemR(k) : RemK(k);
  if (rem <= 0) return -1;
  return ref ? ChooseSlot(k.Ref, k.RefVol, k.Kabusu, 0) : ChooseSlot(k.KesaiNo, k.KesaiVol, k.Kabusu, 0);
}

// J's slot `js` (settlement or delivery) and K's back slot, both written, or nothing.
void LinkBoth(TamaRecordType& j, bool jRef, int js, TamaRecordType& k, bool kRef, int32_t count) {
  if (js < 0 || count <= 0) return;
  const int ks = BackSlot(k, kRef);
  if (ks < 0) return;  // both sides need a free slot
  (jRef ? j.Ref : j.KesaiNo)[js] = k.Pstn;
  (jRef ? j.RefVol : j.KesaiVol)[js] = count;
  (kRef ? k.Ref : k.KesaiNo)[ks] = j.Pstn;
  (kRef ? k.RefVol : k.KesaiVol)[ks] = count;
}

void KesaiLink(TamaRecordType& j, TamaRecordType& k) {
  const int32_t rk = RemK(k);
  if (rk <= 0) return;
  const int32_t rj = RemK(j);
  const int32_t count = rj <= rk ? rj : rk;
  LinkBoth(j, false, ChooseSlot(j.KesaiNo, j.KesaiVol, j.Kabusu, count), k, false, count);
}

void GenbikiSaleLink(TamaRecordType& j, TamaRecordType& k) {
  const int32_t rj = RemK(j), rk = RemR(k);
  const int32_t count = rj <= rk ? rj : rk;
  LinkBoth(j, false, ChooseSlot(j.KesaiNo, j.KesaiVol, j.Kabusu, 0), k, true, count);
}

void RefLink(TamaRecordType& j, TamaRecordType& k, int32_t count, bool backRef) {
  LinkBoth(j, true, ChooseSlot(j.Ref, j.RefVol, j.Kabusu, RemR(j)), k, backRef, count);
}

bool OpeningMatches(const TamaRecordType& j, const TamaRecordType& k) {
  return k.Kabuka == j.Yobiint9 && k.YakujoDate == j.Yobiint8;
}

}  // namespace

void BrokerCsvLink() {
  const int32_t count = TamaCount();
  int32_t start = 0;
  for (int32_t i = 1; i <= count; ++i) {
    const TamaRecordType& r = TamaRec(i);
    if (r.Code < 1000) continue;
    if (RemK(r) != 0 || (tama::IsDeliveryKind(r.Kubun) && RemR(r) != 0)) {
      start = i;
      break;
    }
  }
  if (start == 0) return;
  for (int32_t jl = start; jl <= count; ++jl) {
    TamaRecordType& j = TamaRec(jl);
    if (j.Code < 1000) continue;
    const uint8_t jk = j.Kubun;
    const bool saleHad = RemK(j) != 0;
    for (int32_t kl = start; kl < jl; ++kl) {
      TamaRecordType& k = TamaRec(kl);
      if (k.Code != j.Code) continue;
      const uint8_t kk = k.Kubun;
      if (((jk == 5 || jk == 9) && kk == 3) || ((jk == 33 || jk == 11) && kk == 1)) {
        const bool ok = (jk == 5 || jk == 33) ? RemK(j) > 0 : RemK(j) != 0;
        if (ok && OpeningMatches(j, k)) KesaiLink(j, k);
      } else if ((jk == 5 && kk == 33) || (jk == 33 && kk == 5)) {
        if (RemR(j) != 0 && RemR(k) != 0) RefLink(j, k, std::min(RemR(j), RemR(k)), true);
      } else if ((jk == 5 && kk == 0) || (jk == 33 && kk == 2)) {
        if (RemR(j) != 0 && RemK(k) != 0) RefLink(j, k, std::min(RemR(j), RemK(k)), false);
      } else if (jk == 2 && kk == 0) {
        if (saleHad && RemK(k) > 0) KesaiLink(j, k);
      } else if (jk == 2 && kk == 33) {
        if (saleHad && RemR(k) > 0) GenbikiSaleLink(j, k);
      }
    }
  }
}

// ---- backup, cut, posting, the import ---------------------------------------------------

platform::Result<std::string> BrokerCsvBackup(const std::string& book) {
  const std::string folder = platform::FolderPrefixOf(book) + "退避/";
  if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  const std::string file = platform::PathLeaf(book);
  const size_t dot = file.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : file.substr(dot);
  const std::string stem = BareFileName(book) + DateToYyyymmdd(platform::Today());
  std::string to = folder + stem + ext;
  for (int n = 1;; ++n) {
    const platform::Result<bool> taken = TamaNameTaken(to);
    if (!taken) return taken.status();
    if (!taken.Value()) break;
    to = folder + stem + "-" + std::to_string(n) + ext;
  }
  if (platform::Status st = TamaSaveCopyMake(book, to); !st) return st;
  return to;
}

namespace {

// Removes lines `from`..count (book in date order), clearing the links the
// remaining lines hold to them.
void CutFrom(int32_t from) {
  const int32_t count = TamaCount();
  if (from < 1 || from > count) return;
  std::unordered_set<int32_t> gone;
  for (int32_t line = from; line <= count; ++line) gone.insert(TamaRec(line).Pstn);
  for (int32_t k = 1; k < from; ++k) {
    TamaRecordType& r = TamaRec(k);
    for (int n = 3; n >= 0; --n) {
      if (r.KesaiNo[n] != 0 && gone.count(r.KesaiNo[n])) TamaLinkRemove(r.KesaiNo, r.KesaiVol, r.KesaiNo[n]);
      if (r.Ref[n] != 0 && gone.count(r.Ref[n])) TamaLinkRemove(r.Ref, r.RefVol, r.Ref[n]);
    }
  }
  for (int32_t line = from; line <= count; ++line) TamaRecClear(line);
  TamaRecCount = from - 1;
}

// A 64-bit amount into a 32-bit field; `fits` false when it does not.
int32_t Narrow(int64_t v, bool& fits) {
  if (v < INT32_MIN || v > INT32_MAX) {
    fits = false;
    return 0;
  }
  return static_cast<int32_t>(v);
}

// The entry of one row; `fits` false when an amount does not fit its field.
// `known` false for a row of a kind the import does not book (then `post` is
// false too): such a row is never taken for a trade of another kind.
void Fill(TamaRecordType& e, const BrokerCsvRecordType& r, bool& post, bool& fits, bool& known) {
  post = true;
  fits = true;
  known = true;
  auto unknown = [&] {
    known = false;
    post = false;
  };
  e.UkewatashiDate = r.UkewatashiDate;
  e.YakujoDate = r.YakujoDate;
  e.Code = static_cast<uint16_t>(std::clamp(r.Code, 0, 65535));
  e.Name.Set(platform::CutToSjisBytes(r.Meigara, 46));
  e.Kabusu = r.Suryo;
  e.Kabuka = r.Tanka;
  e.KozaKubun = r.Koza == "特定" ? 1 : 0;
  const std::string& s = r.Shubetsu;
  const std::string& t = r.Torihiki;
  auto money = [&](int32_t code, const char* name, int64_t amount) {
    e.Code = static_cast<uint16_t>(code);
    e.Name.Set(name);
    e.Kabuka = Narrow(amount, fits);
    e.Kabusu = 0;
  };
  if (s == "信用" && (t == "新規買い" || t == "新規売り")) {
    e.Kubun = t == "新規買い" ? tama::ShinyoKai : tama::ShinyoUri;
  } else if (s == "信用" && IsClosingType(t)) {
    e.Kubun = t == "返済買い" ? tama::KaraUriKaiUme
              : t == "返済売り" ? tama::KaraKaiUriUme
              : t == "現渡"     ? tama::ShinaWatashi
                                : tama::GenbikiShinaUke;
    e.Kinri = Narrow(r.Hiyo, fits);
    e.Yobiint8 = r.Tatebi;
    e.Yobiint9 = r.Tatene;
  } else if (s == "信用" && (t == "配当金" || t == "配当金*")) {
    if (r.Shiharai != 0) {
      e.Kubun = tama::HaitouChosei;
      e.Kabuka = Narrow(r.Shiharai * 100, fits);  // amounts are read within ±2^50
    } else if (r.Uketori != 0) {
      e.Kubun = tama::Haitou;
      e.Kabuka = Narrow(r.Uketori * 100, fits);  // amounts are read within ±2^50
    } else {
      unknown();  // a dividend without an amount
    }
  } else if (s == "国内株式" && (t == "買付" || t == "新規買い" || t == "売却")) {
    e.Kubun = t == "売却" ? tama::GenbutsuUri : tama::GenbutsuKai;
    const int64_t tax = r.Hiyo / 11;  // commission and tax add up to the costs
    e.Shohizei = Narrow(tax, fits);
    e.Tesuryo = Narrow(r.Hiyo - tax, fits);
  } else if (s == "国内株式" && (t == "配当金" || t == "配当金*")) {
    e.Kubun = tama::Haitou;
    e.Kabuka = Narrow(r.Uketori * 100, fits);  // amounts are read within ±2^50
  } else if (s == "国内株式" && (t == "出庫" || t == "株式分割")) {
    e.Kubun = t == "出庫" ? tama::KabukenShukko : tama::BunkatsuZoushi;
    e.Kabuka = 0;
  } else if (s == "---" && t == "残高") {
    money(800, "残高確認", r.Zandaka);
  } else if (s == "入出金" && t == "振替" && r.Tekiyo == "信用保証金へ") {
    money(600, "信用保証差入", r.Shiharai);
  } else if (s == "入出金" && t == "振替" && r.Tekiyo == "信用保証金から") {
    money(601, "信用保証差戻", r.Uketori);
  } else if (s == "入出金" && t == "入金") {
    money(100, "元金入金", r.Uketori);
  } else if (s == "入出金" && t == "出金") {
    money(101, "元金引出", r.Shiharai);
  } else if (s == "MRF・MMFなど" && t == "一般から特定へ" && r.Suryo == 0) {
    post = false;
  } else {
    unknown();
  }
}

// A row's kind as the file writes it: category and trade type.
std::string KindText(const BrokerCsvRecordType& r) {
  auto part = [](const std::string& t) { return t.empty() ? std::string("（空欄）") : t; };
  std::string text = part(r.Shubetsu) + "／" + part(r.Torihiki);
  if (r.Code > 0) text += "　" + std::to_string(r.Code) + (r.Meigara.empty() ? "" : " " + r.Meigara);
  return text;
}

// The stock's planned entry and the pair holdings after one posted entry.
platform::Status PlanUpdate(const TamaRecordType& e, bool pairs) {
  const int k = e.Kubun;
  if (e.Code <= 1000 || !(k == 0 || k == 1 || k == 2 || k == 3 || k == 9 || k == 11)) return {};
  if (platform::Status st = MeigaraDataLoad(e.Code); !st) return st;
  if (MeigaraData.Code != e.Code) return {};
  if (!(MeigaraData.Shikake1Date == e.YakujoDate && MeigaraData.Shikake1Kabuka == e.Kabuka)) {
    MeigaraData.Shikake2Baibai = MeigaraData.Shikake1Baibai;
    MeigaraData.Shikake2Date = MeigaraData.Shikake1Date;
    MeigaraData.Shikake2Kabuka = MeigaraData.Shikake1Kabuka;
    MeigaraData.Shikake2Kabusu = MeigaraData.Shikake1Kabusu;
    MeigaraData.Shikake1Baibai = (k == 0 || k == 1 || k == 9) ? 1 : -1;
    MeigaraData.Shikake1Date = e.YakujoDate;
    MeigaraData.Shikake1Kabuka = e.Kabuka;
    MeigaraData.Shikake1Kabusu = e.Kabusu;
    // the stock of the entry posted
    const store::WriteSubject stock = store::RunStockSubject(e.Code);
    if (platform::Status st = MeigaraDataSave(stock); !st) return st;
  }
  if (!pairs || !(k == 0 || k == 1 || k == 3)) return {};
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    SayaPairRecordType& p = SayaListTable[i];
    const bool legA = p.PairCode / 10000 == e.Code;
    const bool legB = !legA && p.PairCode % 10000 == e.Code;
    if (!legA && !legB) continue;
    if (k != 0 && RemK(e) <= 0) continue;
    const bool set = legA ? k == 3 : k != 3;
    p.Flags = set ? (p.Flags | 2) : (p.Flags & ~2);
    p.ShikakeDate = e.YakujoDate;
    (legA ? p.ShikakeKabukaA : p.ShikakeKabukaB) = e.Kabuka;
    break;
  }
  return {};
}

// Moves the CSV into `folder` under its name, "-1", "-2", ... when taken.
platform::Result<std::string> MoveCsv(const std::string& path, const std::string& folder) {
  if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  const std::string name = platform::PathLeaf(path);
  if (platform::FolderPrefixOf(path) == folder) return std::string();
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (int n = 0; n < 10000; ++n) {
    const std::string to = folder + (n == 0 ? name : stem + "-" + std::to_string(n) + ext);
    // a name taken (whatever its case) is passed over: nothing is written over
    const platform::Result<bool> moved = platform::RenameFileNew(path, to);
    if (!moved) return moved.status();
    if (moved.Value()) return to;
  }
  return platform::Status::Error("CSVを移動できません。", path);
}

}  // namespace

namespace {

// The book in memory, the current stock record and the pair table as they
// were before the import changed them.
struct BookSnapshot {
  const int32_t oldCount = TamaRecCount;
  const uint8_t oldMode = TamaUkewatashiMode;
  const int32_t oldFileSize = TamaFileSize;
  const int32_t oldFocusKey = TamaFocusKey;
  const int32_t oldCode = CurMeigaraCode;
  const std::unique_ptr<std::vector<TamaRecordType>> saved = Slots(oldCount);
  const MeigaraDataRecordType oldMeigara = MeigaraData;
  const std::string oldSayaPath = SayaListPath;
  const int32_t oldSayaCount = SayaListCount;
  const std::unique_ptr<decltype(SayaState.SayaListTable)> oldSaya =
      std::make_unique<decltype(SayaState.SayaListTable)>(SayaListTable);

  static std::unique_ptr<std::vector<TamaRecordType>> Slots(int32_t count) {
    auto slots = std::make_unique<std::vector<TamaRecordType>>();
    for (int32_t k = 0; k <= std::min(count + 3, TamaSlotLast); ++k) slots->push_back(TamaRec(k));
    return slots;
  }

  void Restore() const {
    for (size_t k = 0; k < saved->size(); ++k) TamaRec(static_cast<int>(k)) = (*saved)[k];
    for (int32_t k = static_cast<int32_t>(saved->size()); k <= TamaRecCount + 3 && k <= TamaSlotLast; ++k) TamaRecClear(k);
    TamaRecCount = oldCount;
    TamaUkewatashiMode = oldMode;
    TamaFileSize = oldFileSize;
    TamaFocusKey = oldFocusKey;
    CurMeigaraCode = oldCode;
    MeigaraData = oldMeigara;
    SayaListPath = oldSayaPath;
    SayaListCount = oldSayaCount;
    SayaListTable = *oldSaya;
  }

  // After the save: the pair list and the current stock as the user left them.
  void StateBack(bool pairs) const {
    // The pair list in memory: when it is the holdings file just written, it
    // keeps the table as written (the list window saves it back on leaving);
    // another open list is put back as it was.
    if (!(pairs && oldSayaPath == SayaListPath)) {
      SayaListPath = oldSayaPath;
      if (pairs) {
        SayaListCount = oldSayaCount;
        SayaListTable = *oldSaya;
      }
    }
    // The current stock as it was, its record read again from the store (the
    // import may have changed its plans).
    CurMeigaraCode = oldCode;
    MeigaraData = oldMeigara;
    if (oldCode >= 1000 && oldCode < 9999)
      if (platform::Status st = MeigaraDataLoad(oldCode); !st) MeigaraData = oldMeigara;
  }
};

// One import as it runs: the outcome so far and the CSV's rows.
struct CsvImport {
  platform::Asker& ask;
  const std::function<bool()>& running;
  const std::string& book;  // the book file read into (the one the window shows)
  BrokerCsvOutcome out;
  std::vector<BrokerCsvRecordType> rows;
  int32_t cut = 0;
  int32_t posts = 0;

  bool Stopped() {
    if (running && !running()) out.Stopped = true;
    return out.Stopped;
  }

  // Read: the file's lines as rows of the history.
  platform::Status Read(const std::string& path) {
    const platform::Result<platform::FileLook> there = platform::LookAt(path);
    if (!there) return there.status();
    if (!there.Value().IsFile()) return platform::Status::FileError("読み込むCSVファイルがありません。", path, ENOENT);
    if (platform::Status st = TamaTextConversionCheck(); !st) return st;
    std::vector<std::string> lines;
    {
      std::string bytes;
      if (platform::Status st = platform::ReadWholeFile(path, bytes); !st) return st;
      for (const std::string& l : platform::SplitLines(bytes)) {
        // names the book cannot hold in its own code page are not booked
        platform::Result<std::string> line = platform::SjisToUtf8Strict(l);
        if (!line) return platform::Status::Error(line.status().Message(), path);
        lines.push_back(std::move(line).Value());
      }
    }
    platform::Result<std::vector<BrokerCsvRecordType>> read = BrokerCsvRead(lines);
    if (!read) return read.status();
    rows = std::move(read.Value());
    return {};
  }

  // Kinds, costs and merged rows, each step on rows in order.
  void Prepare() {
    BrokerCsvKubunSet(rows);
    BrokerCsvRowSort(rows);
    BrokerCsvCosts(rows);
    BrokerCsvRowSort(rows);
    BrokerCsvMerge(rows);
    BrokerCsvRowSort(rows);
  }

  // Refused before anything changes: a row of a kind the import does not
  // book, each such row named by its line and kind, in the file's order.
  platform::Status KindsCheck() const {
    constexpr size_t kNamed = 20;
    std::vector<const BrokerCsvRecordType*> odd;
    for (size_t i = 1; i < rows.size(); ++i) {
      TamaRecordType scratch{};
      bool post = true, fits = true, known = true;
      Fill(scratch, rows[i], post, fits, known);
      if (!known) odd.push_back(&rows[i]);
    }
    if (odd.empty()) return {};
    std::string text = "CSVに読み込めない種類の取引が " + AddComma(std::to_string(odd.size())) +
                       " 行あります。読み込みません（玉帳は変更していません）。";
    for (size_t k = 0; k < odd.size() && k < kNamed; ++k)
      text += "\n" + std::to_string(odd[k]->RowNo) + "行目：" + KindText(*odd[k]);
    if (odd.size() > kNamed) text += "\nほか " + AddComma(std::to_string(odd.size() - kNamed)) + " 行";
    return platform::Status::Error(text);
  }

  // Refused before anything changes: an entry the book cannot hold (an
  // amount beyond its fields, a trade without price or shares, a code, date
  // or fee the book does not take), each such row named by its line; counts
  // the trades to post.
  platform::Status AmountsCheck() {
    std::vector<std::string> faults;
    for (size_t i = 1; i < rows.size() && rows[i].YakujoDate != BrokerCsvMerged; ++i) {
      TamaRecordType scratch{};
      bool post = true, fits = true, known = true;
      Fill(scratch, rows[i], post, fits, known);
      if (!post) continue;
      const std::string row = "CSVの" + std::to_string(rows[i].RowNo) + "行目（" + std::to_string(rows[i].Code) +
                              " " + rows[i].Meigara + "）";
      // a trade without its price would book its whole amount as profit or
      // loss, one of no shares would stand against nothing
      if (!fits) faults.push_back(row + "の金額が大きすぎて玉帳に記入できません。");
      else if (tama::IsStockTrade(scratch) && scratch.Kabuka == 0) faults.push_back(row + "は単価のない取引です。");
      else if (tama::IsStockTrade(scratch) && scratch.Kabusu <= 0) faults.push_back(row + "は株数のない取引です。");
      else if (const std::string fault = TamaEntryFault(scratch); !fault.empty()) faults.push_back(row + "：" + fault);
      else ++posts;
    }
    if (faults.empty()) return {};
    posts = 0;
    if (faults.size() == 1) return platform::Status::Error(faults[0] + "読み込みません。");
    return TamaEntriesRefused("CSVに玉帳に記入できない取引が " + AddComma(std::to_string(faults.size())) +
                                  " 行あります。読み込みません（玉帳は変更していません）。",
                              faults);
  }

  // A book that would pass its capacity or cannot be saved, and the user's
  // word before entries are removed. False when the user declined.
  platform::Result<bool> BookCheck() {
    int32_t kept = 0;
    for (int32_t k = 1; k <= TamaCount(); ++k)
      if (cut == 0 || TamaRec(k).YakujoDate < cut) ++kept;
    if (kept + posts > TamaRecMax)
      return platform::Status::Error("玉帳の記帳数が上限（" + AddComma(std::to_string(TamaRecMax)) +
                                     "件）を超えるため読み込みません。");
    if (TamaSaveBlocked) return platform::Status::Error("この玉帳は読み込みが不完全なため保存できません。", book);
    if (const int32_t removing = TamaCount() - kept; removing > 0) {
      const std::string q = "玉帳の " + DateToYmdPad(cut) + " 以降の記帳 " + AddComma(std::to_string(removing)) +
                            " 件を削除し、CSVの取引 " + AddComma(std::to_string(posts)) +
                            " 件を記帳します。\n削除する前の玉帳は「" + platform::FolderPrefixOf(book) +
                            "退避/」に保存します。\nよろしいですか？";
      if (!ask.YesNo(q, BrokerCsvCaption)) {
        out.Declined = true;
        return false;
      }
    }
    return true;
  }

  // The cut: the entries from the cut date on leave the book. False when
  // stopped before.
  bool Cut() {
    TamaUkewatashiMode = 0;
    if (TamaCount() > 1) TamaDateShellSort(1, TamaCount(), 0, 1);
    int32_t from = 0;
    if (cut != 0)
      for (int32_t k = 1; k <= TamaCount(); ++k)
        if (TamaRec(k).YakujoDate >= cut) {
          from = k;
          break;
        }
    if (from > 0) {
      if (Stopped()) return false;
      out.Removed = TamaCount() - from + 1;
      CutFrom(from);
    }
    return true;
  }

  // The rows posted as entries, each with its plans and the pair holdings.
  platform::Result<bool> Post(bool pairs) {
    TamaRec(0) = TamaRecordType{};
    for (size_t i = 1; i < rows.size() && rows[i].YakujoDate != BrokerCsvMerged; ++i) {
      if (Stopped()) return false;
      const int32_t line = TamaRecCount + 1;
      TamaRecClear(line);
      bool post = true, fits = true, known = true;
      Fill(TamaRec(line), rows[i], post, fits, known);  // every kind and amount was checked above
      if (!post) {
        TamaRecClear(line);
        continue;
      }
      TamaRec(line).Pstn = TamaPstnNewGet();
      TamaRec(line).Kotei = 1;
      TamaFocusKey = TamaRec(line).Pstn;
      TamaRecCount = line;
      ++out.Posted;
      if (platform::Status st = PlanUpdate(TamaRec(line), pairs); !st) return st;
    }
    return true;
  }

};

}  // namespace

platform::Result<BrokerCsvOutcome> BrokerCsvImport(const store::WriteSubject& book, const std::string& path,
                                                   platform::Asker& ask, const std::function<bool()>& running) {
  // the book the window shows is the one read into: a book moved under the
  // window is told before anything is read or asked
  if (platform::Status st = TamaSubjectCheck(book); !st) return st;
  const std::string bookPath = TamaSubjectBook(book);
  CsvImport run{ask, running, bookPath, {}, {}};
  BrokerCsvOutcome& out = run.out;
  if (platform::Status st = run.Read(path); !st) return st;
  if (run.Stopped()) return out;
  if (platform::Status st = run.KindsCheck(); !st) return st;
  run.Prepare();
  if (run.Stopped()) return out;
  run.cut = BrokerCsvCutDate(run.rows);
  out.CutDate = run.cut;
  if (platform::Status st = run.AmountsCheck(); !st) return st;
  // a file without trades changes nothing: no backup, no cut, the file stays
  if (run.posts == 0) {
    out.NoTrades = true;
    return out;
  }
  platform::Result<bool> go = run.BookCheck();
  if (!go) return go.status();
  if (!go.Value()) return out;

  const BookSnapshot before;
  const std::string taihi = platform::FolderPrefixOf(bookPath) + "退避";
  const platform::Result<platform::FileLook> taihiThere = platform::LookAt(taihi);
  if (!taihiThere) return taihiThere.status();
  const bool hadTaihi = !taihiThere.Value().Absent();
  // the folder goes again with a backup that is not kept, when the import made it
  auto taihiBack = [&] {
    if (hadTaihi) return;
    (void)platform::RemoveFolderIfEmpty(taihi);
  };
  platform::Result<std::string> backup = BrokerCsvBackup(bookPath);
  if (!backup) {
    taihiBack();
    return backup.status();
  }
  out.BackupPath = backup.Value();

  // The backup stands under its pending name until the book is saved. After
  // a stop or a failed save it goes when the book file is as it was;
  // otherwise it stays under that name and the user is told where. The note
  // says which.
  auto backupBack = [&]() -> std::string {
    const std::string pending = TamaSaveCopyPending(out.BackupPath);
    std::string now, then;
    // A save undone after it wrote has removed the backup with its writes. A
    // backup that cannot be looked at stays: the book may be torn.
    const platform::Result<platform::FileLook> left = platform::LookAt(pending);
    const bool undone = left && left.Value().Absent();
    const bool same = undone || (left && platform::ReadWholeFile(bookPath, now).Ok() &&
                                 platform::ReadWholeFile(pending, then).Ok() && now == then);
    if (same) {
      TamaSaveCopyDrop(out.BackupPath);
      taihiBack();
      out.BackupPath.clear();
      return "玉帳は変更していません。";
    }
    // The book may be torn, its save's journal still on the disk: the copy
    // keeps the name that journal knows, so that the undo of the save takes
    // it (the book's next load settles one left otherwise).
    out.BackupPath = pending;
    return "読込前の玉帳の退避先：" + out.BackupPath;
  };
  platform::Transaction tx;
  // A save broken off (the process killed in it) is undone by the next
  // start, the backup with it: the book as it was needs none. One killed
  // before its journal leaves the pending copy, which the book's next load
  // removes (TamaSaveCopiesSettle).
  platform::MadeForSave(TamaSaveCopyPending(out.BackupPath));
  auto failed = [&](const platform::Status& st) -> platform::Result<BrokerCsvOutcome> {
    before.Restore();
    return platform::Status::Error(st.Message() + "\n" + backupBack(), st.Detail());
  };
  auto fail = [&](const platform::Status& st) -> platform::Result<BrokerCsvOutcome> {
    tx.Rollback();
    return failed(st);
  };
  auto stop = [&]() -> platform::Result<BrokerCsvOutcome> {
    tx.Rollback();
    before.Restore();
    (void)backupBack();
    return out;
  };
  if (!run.Cut()) return stop();

  // the pair holdings
  bool pairs = false;
  const std::string holdings = SayaFolder + "鞘保有.TRY";
  SayaListPath = holdings;
  const platform::Result<platform::FileLook> holdingsThere = platform::LookAt(holdings);
  if (!holdingsThere) return fail(holdingsThere.status());
  if (holdingsThere.Value().IsFile()) {
    SayaListClear(0, SayaListCount);
    if (platform::Status st = SayaListLoad(); !st) return fail(st);
    pairs = true;
  }
  platform::Result<bool> posted = run.Post(pairs);
  if (!posted) return fail(posted.status());
  if (!posted.Value()) return stop();
  // the holdings list the run read, written whole
  if (pairs)
    if (platform::Status st = SayaListSave(store::WholeListSubject(holdings)); !st) return fail(st);
  if (TamaCount() > 1) TamaHizukeJunSort(1, TamaCount(), 1, 1);
  BrokerCsvLink();
  if (platform::Status st = TamaSave(book); !st) return fail(st);
  if (platform::Status st = tx.Commit(); !st) return failed(st);
  // the book is saved: its backup takes its name
  if (!TamaSaveCopyKeep(out.BackupPath)) out.BackupPath = TamaSaveCopyPending(out.BackupPath);
  before.StateBack(pairs);

  // the CSV into its report folder, only after the save
  platform::Result<std::string> moved = MoveCsv(path, KabukaFolderGet() + "玉帳原稿/証券会社CSV/");
  if (!moved) {
    out.MoveError = moved.status().Text();
    return out;
  }
  out.MovedTo = moved.Value();
  return out;
}

std::string BrokerCsvReport(const BrokerCsvOutcome& out) {
  std::string t = "証券会社CSVを読み込みました。\n";
  t += out.Removed > 0 ? "削除した記帳：" + DateToYmdPad(out.CutDate) + " 以降の " +
                             AddComma(std::to_string(out.Removed)) + " 件\n"
                       : std::string("削除した記帳：なし\n");
  t += "記帳した取引：" + AddComma(std::to_string(out.Posted)) + " 件\n";
  t += "読込前の玉帳の退避先：" + out.BackupPath;
  if (!out.MovedTo.empty()) t += "\nCSVの移動先：" + out.MovedTo;
  if (!out.MoveError.empty()) t += "\nCSVファイルは移動できませんでした：" + out.MoveError;
  return t;
}
