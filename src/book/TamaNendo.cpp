#include "book/TamaNendo.h"

#include <algorithm>

#include "book/TamaBookFile.h"
#include "book/TamaLine.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

int32_t DateOf(const TamaRecordType& r) { return TamaUkewatashiMode == 1 ? r.UkewatashiDate : r.YakujoDate; }
int32_t LinkDate(int32_t id) {
  if (id == 0) return 0;
  const int32_t l = TamaPstnSlot(id);
  return l ? DateOf(TamaRec(l)) : 0;
}

// Whether an opening with the links ids/v is open after day S, as the
// closing's carry-over lines decide it: a link dated after S, or shares left
// past the last link. `after` says a link's partner is dated after S.
template <class After>
bool OpenBy(int64_t K, const int32_t (&id)[4], const int32_t (&v)[4], After after) {
  int64_t left = K;
  for (int i = 0; i < 3; ++i) {
    if (id[i] == 0 || after(id[i])) return true;
    left -= v[i];
    if (left <= 0) return false;
  }
  if (id[3] == 0) return true;
  if (left != v[3]) return false;  // the links do not add up: the closing lists no line
  return after(id[3]);
}

bool NameLeavesFolder(const std::string& name) {
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return true;
  if (name.find("..") != std::string::npos || name.find(':') != std::string::npos) return true;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The new book as it is built: records by id (id - 1), and each old entry's
// new id (by slot; 0 not carried yet).
struct Roll {
  std::vector<TamaRecordType> out;
  std::vector<int32_t> saki;

  TamaRecordType& Rec(int32_t id) { return out[static_cast<size_t>(id - 1)]; }
  int32_t SlotOf(int32_t id) const { return id == 0 || id == TamaNendoLostLink ? 0 : TamaPstnSlot(id); }

  // The entry's id in the new book: given before (readBack), else the next one
  // with the entry copied.
  int32_t Give(int32_t slot, bool& readBack) {
    if (saki[static_cast<size_t>(slot)] != 0) {
      readBack = true;
      return saki[static_cast<size_t>(slot)];
    }
    readBack = false;
    out.push_back(TamaRec(slot));
    const int32_t id = static_cast<int32_t>(out.size());
    out.back().Pstn = id;
    out.back().LineNo = id;
    saki[static_cast<size_t>(slot)] = id;
    return id;
  }

  static bool HasOwnLink(const TamaRecordType& p) {
    return p.KesaiNo[0] != 0 || (tama::IsDeliveryKind(p.Kubun) && p.Ref[0] != 0);
  }

  // Both link lists of the old entry `slot` rewritten into the new record `id`,
  // each list while its slots are not 0, by `map`.
  template <class Map>
  void Rewrite(int32_t slot, int32_t id, Map map) {
    const TamaRecordType src = TamaRec(slot);
    for (int k = 0; k < 4 && src.KesaiNo[k] != 0; ++k) {
      const int32_t v = map(src.KesaiNo[k], true, k);
      Rec(id).KesaiNo[k] = v;
    }
    for (int k = 0; k < 4 && src.Ref[k] != 0; ++k) {
      const int32_t v = map(src.Ref[k], false, k);
      Rec(id).Ref[k] = v;
    }
  }

  // An entry of the first step (a position, or an entry of the new year).
  void Carry(int32_t e, bool newYear) {
    bool readBack = false;
    const int32_t id = Give(e, readBack);
    if (newYear && !readBack) Rec(id).Kotei = 1;
    Rewrite(e, id, [&](int32_t old, bool, int) { return Partner(old); });
  }

  // The partner P named by a link of a first-step entry: carried with its own
  // links rewritten; the new value of the link.
  int32_t Partner(int32_t old) {
    const int32_t p = SlotOf(old);
    if (p == 0 || !HasOwnLink(TamaRec(p))) return TamaNendoLostLink;
    bool readBack = false;
    const int32_t pid = Give(p, readBack);
    if (!readBack) Rec(pid).Kotei = 1;
    Rewrite(p, pid, [&](int32_t o, bool, int) {
      const int32_t q = SlotOf(o);
      if (q == 0) return TamaNendoLostLink;
      if (const int32_t s = saki[static_cast<size_t>(q)]; s != 0) return s;
      return Third(q, p, pid);
    });
    return pid;
  }

  // A third-step partner Q of P; its first settlement link to an entry not
  // carried yet brings that entry R as a fourth step.
  int32_t Third(int32_t q, int32_t p, int32_t pid) {
    bool readBack = false;
    const int32_t qid = Give(q, readBack);
    if (!readBack) Rec(qid).Kotei = 1;
    Rewrite(q, qid, [&](int32_t o, bool kesai, int k) -> int32_t {
      const int32_t t = SlotOf(o);
      if (t == p) return pid;
      if (t == 0) return TamaNendoLostLink;
      if (const int32_t s = saki[static_cast<size_t>(t)]; s != 0) return s;
      if (!(kesai && k == 0)) return TamaNendoLostLink;
      bool rb = false;
      const int32_t rid = Give(t, rb);
      Rewrite(t, rid, [&](int32_t x, bool, int) -> int32_t {
        const int32_t u = SlotOf(x);
        if (u == q) return qid;
        if (u != 0 && saki[static_cast<size_t>(u)] != 0) return saki[static_cast<size_t>(u)];
        return TamaNendoLostLink;
      });
      if (TamaRec(q).Kubun == tama::ShinyoUri && TamaRec(t).Kubun == tama::ShinaWatashi) {
        Rec(rid).Kubun = tama::KaraUriKaiUme;
        Rec(rid).KesaiNo[0] = qid;
      }
      return rid;
    });
    return qid;
  }

  void Balance(uint16_t code, const char* name, int64_t total, int32_t date) {
    if (total == 0) return;
    TamaRecordType r{};
    r.Code = code;
    r.Name.Set(name);
    r.Kabuka = static_cast<int32_t>(total);
    r.YakujoDate = r.UkewatashiDate = date;
    r.Kotei = 1;
    out.push_back(r);
    out.back().Pstn = out.back().LineNo = static_cast<int32_t>(out.size());
  }
};

}  // namespace

std::vector<int32_t> TamaNendoOpenPositions(int32_t yearStart) {
  std::vector<int32_t> slots;
  const int32_t S = yearStart - 1;
  const int32_t T = NextTradingDay(yearStart - 1);
  const int32_t n = TamaCount();
  for (int32_t k = 1; k <= n; ++k) {
    const TamaRecordType& r = TamaRec(k);
    if (r.Code <= 1000 || DateOf(r) >= yearStart) continue;
    bool open = false;
    switch (r.Kubun) {
      case tama::GenbutsuKai: case tama::ShinyoKai: case tama::ShinyoUri: case tama::KabukenNyuko:
      case tama::BunkatsuZoushi:
        open = OpenBy(r.Kabusu, r.KesaiNo, r.KesaiVol, [&](int32_t id) { return LinkDate(id) > S; });
        break;
      case tama::GenbikiShinaUke:
        open = r.Ref[0] != TamaNendoLostLink &&
               OpenBy(r.Kabusu, r.Ref, r.RefVol, [&](int32_t id) { return !(LinkDate(id) < T); });
        break;
      default: break;
    }
    if (open) slots.push_back(k);
  }
  return slots;
}

platform::Result<std::string> TamaNendoPath(const store::WriteSubject& book, const std::string& name) {
  const std::string n = Trim(name);
  if (n.empty() || NameLeavesFolder(n))
    return platform::Status::Error("この名前では新年度の玉帳を作れません。（空の名前、\\ / : .. や制御文字は使えません）", n);
  return platform::FolderPrefixOf(TamaSubjectBook(book)) + n + ".TAM";
}

platform::Status TamaNendoKoshin(const store::WriteSubject& book, int year, int month, const std::string& newPath) {
  if (month != 1)
    return platform::Status::Error("月の指定が違います。\n月次決算の「年月」を正しく設定してください。\n年度更新を終了します。");
  if (!TamaPathOk(newPath)) return platform::Status::Error("玉帳ファイルの名前ではありません（.TAM）。", newPath);
  if (platform::ResolvePath(newPath) == platform::ResolvePath(TamaSubjectBook(book)))
    return platform::Status::Error("新年度の玉帳は今の玉帳とは別の名前にしてください。\n「玉帳年度更新」を終了します。", newPath);
  // a name taken by a book with entries is refused; one that cannot be looked at is not written over
  const platform::Result<platform::FileLook> there = platform::LookAt(newPath);
  if (!there) return there.status();
  if (!there.Value().Absent() && (!there.Value().IsFile() || there.Value().size > 0)) {
    TamaHeaderRecordType h{};
    if (!TamaHeaderRead(newPath, h) || h.Count != 0)
      return platform::Status::Error("既に「" + newPath + "」は存在します。\n内容を確認して、不要なら削除をして再実行してください。\n" +
                                     "又はファイル名を変更してください。\n\n「玉帳年度更新」を終了します。");
  }
  const int32_t yearStart = EncodeDay(year, 1, 1);
  if (yearStart == 0) return platform::Status::Error("年の指定が違います。", std::to_string(year));
  // the entries in memory are the book the window shows
  if (platform::Status st = TamaSubjectCheck(book); !st) return st;

  // the book in memory is put back at the end
  const int32_t n = TamaCount();
  std::vector<TamaRecordType> kept;
  kept.reserve(static_cast<size_t>(n));
  for (int32_t k = 1; k <= n; ++k) kept.push_back(TamaRec(k));
  const TamaTotalsType keptTotals = TamaTotals;
  struct PutBack {
    std::vector<TamaRecordType>& e;
    const TamaTotalsType& t;
    ~PutBack() {
      for (size_t k = 0; k < e.size(); ++k) TamaRec(static_cast<int>(k + 1)) = e[k];
      TamaTotals = t;
    }
  } putBack{kept, keptTotals};

  TamaHizukeJunSort(1, n, 1, 1);  // ascending: the ledger meets the entries in date order
  const TamaPstnIndexScope index;
  Roll roll;
  roll.saki.assign(static_cast<size_t>(n) + 1, 0);

  // the positions open at the year start, with their partners
  for (const int32_t k : TamaNendoOpenPositions(yearStart)) roll.Carry(k, false);

  // The carried entries of the old year come before the balances in the new
  // book and move its cash on the way; the cash carried over makes up the rest.
  int row = 0;
  TamaTotalsClear();
  for (int32_t k = 1; k <= n; ++k)
    if (roll.saki[static_cast<size_t>(k)] != 0 && DateOf(TamaRec(k)) < yearStart) TamaLineCalc(0, k, row);
  const int64_t carriedCash = TamaTotals.TamaGenkin + TamaTotals.TamaGenkinChosei;

  // the balances at the year start, dated the day before
  bool anyBefore = false;
  TamaTotalsClear();
  for (int32_t k = 1; k <= n; ++k) {
    const TamaRecordType& r = TamaRec(k);
    if (DateOf(r) >= yearStart || r.Code == 702) continue;
    anyBefore = true;
    TamaLineCalc(0, k, row);
  }
  if (anyBefore) {
    const TamaTotalsType& t = TamaTotals;
    const int32_t d = yearStart - 1;
    roll.Balance(102, "元金繰入", t.TamaGankin, d);
    roll.Balance(104, "前期現金繰入", t.TamaGenkin + t.TamaGenkinChosei - carriedCash, d);
    roll.Balance(105, "前期持株繰入", t.TamaGenbutsuGaku, d);
    roll.Balance(402, "ＦＵＮＤ繰入", t.TamaFund, d);
    roll.Balance(602, "信用保証繰入", t.TamaHoshokin, d);
    roll.Balance(701, "利益合計繰入", t.TamaRieki, d);
    roll.Balance(501, "手数料計", t.TamaTesuryoRuikei, d);
    roll.Balance(502, "消費税計", t.TamaShohizeiRuikei, d);
    roll.Balance(503, "管理費計", t.TamaKanrihiRuikei, d);
    roll.Balance(504, "譲渡税計", t.TamaZeiRuikei, d);
  }

  // the entries of the new year
  for (int32_t k = 1; k <= n; ++k) {
    const TamaRecordType& r = TamaRec(k);
    if (DateOf(r) < yearStart) continue;
    switch (r.Kubun) {
      case 0: case 1: case 2: case 3: case 5: case 9: case 11: case 33: case 128: case 130: case 132:
        roll.Carry(k, true);
        break;
      default: break;
    }
  }

  if (roll.out.size() > static_cast<size_t>(TamaRecMax))
    return platform::Status::Error("新年度の玉帳が " + std::to_string(TamaRecMax) + " 件を超えます。", newPath);
  TamaHeaderRecordType h = TamaFreshHeader(newPath);
  h.Count = static_cast<uint16_t>(roll.out.size());
  h.FormatDate = TamaBookFormatDate;
  h.SaveDate = platform::Today();
  h.FileName.Set(BareFileName(newPath));
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.reserve((roll.out.size() + 1) * TamaRecordSize);
  for (const TamaRecordType& r : roll.out) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  const std::string folder = platform::FolderOfPath(newPath);
  if (!folder.empty())
    if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  if (platform::Status st = platform::WriteFileAtomic(newPath, bytes); !st)
    return platform::Status::Error("新年度の玉帳を書き込めませんでした。", st.Text());
  return {};
}
