/*
 * Carries out the larger operations on the entry in the working copy W: split, copy, fix, delete,
 * settle and deliver. Split, fix and delete check the window's subject first and write through to
 * the book's file. Copy, settle and deliver save nothing: they build a new entry in W with
 * TamaCurLine at count + 1, and the caller has it stored later. Settle and deliver also write the
 * new id into the source entry in memory, so source and W belong together until that store or a
 * reload. Entries refer to each other by Pstn, because ordering the book changes their slots.
 */
#include "book/KityoOps.h"

#include <cstring>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/TamaDelete.h"
#include "book/TamaEntryCheck.h"
#include "book/TamaLink.h"
#include "book/TamaPstn.h"
#include "book/TamaStore.h"
#include "book/TamaView.h"
#include "platform/Asker.h"
#include "platform/Journal.h"
#include "store/BaibaiIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

std::string Num(int64_t v) { return std::to_string(v); }

// The whole array around a change that ends in a save, put back on failure.
struct Snapshot {
  std::vector<TamaRecordType> slots;
  int32_t count = 0, cur = 0;
  // Copies slots 0 to count + 3, which takes in W at count + 2 along with the counted entries.
  // Take it before the first change to the array, since links in partner entries are changed too.
  Snapshot() {
    count = TamaCount();
    cur = TamaCurLine;
    for (int32_t k = 0; k <= count + 3 && TamaSlotValid(k); ++k) slots.push_back(TamaRec(k));
  }
  // Slots beyond the copied ones are cleared while TamaCount() still gives the raised count, so
  // the old count goes back last.
  void Restore() {
    for (size_t k = 0; k < slots.size(); ++k) TamaRec(static_cast<int>(k)) = slots[k];
    for (int32_t k = static_cast<int32_t>(slots.size()); k <= TamaCount() + 3 && TamaSlotValid(k); ++k) TamaRecClear(k);
    TamaRecCount = count;
    TamaCurLine = cur;
  }
};

// Removes W's links and every link naming W (the lists stay compact).
void Dissolve(TamaRecordType& w) {
  // Both lists are walked up to their first 0, which is why they must stay compact. A partner
  // loses W from both of its own lists, whichever list of W named it; an id no longer in the book
  // is skipped.
  for (int32_t(*ids)[4] : {&w.KesaiNo, &w.Ref})
    for (int n = 0; n < 4 && (*ids)[n] != 0; ++n)
      if (const int32_t p = TamaPstnSlot((*ids)[n])) {
        TamaLinkRemove(TamaRec(p).KesaiNo, TamaRec(p).KesaiVol, w.Pstn);
        TamaLinkRemove(TamaRec(p).Ref, TamaRec(p).RefVol, w.Pstn);
      }
  for (int n = 0; n < 4; ++n) w.KesaiNo[n] = w.KesaiVol[n] = w.Ref[n] = w.RefVol[n] = 0;
}

// The six fee and tax fields by number, n from 0 to 5, so that a split can treat them alike in a
// loop.
int32_t* Amounts(TamaRecordType& r, int n) {
  int32_t* f[6] = {&r.Tesuryo, &r.Shohizei, &r.Kanrihi, &r.Kinri, &r.JotoTax, &r.TorihikiTax};
  return f[n];
}

}  // namespace

// --- split -----------------------------------------------------------------------------

std::string KityoSplitProposal(int64_t shares) {
  // The largest of 1000, 100 and 1 that the shares reach: 2500 gives 1000, 350 gives 100, 40 gives
  // 1, and 0 gives an empty text.
  if (shares >= 1000) return "1000";
  if (shares >= 100) return "100";
  if (shares >= 1) return "1";
  return "";
}

// Keeps 1 <= a < Kabusu, so both parts get at least one share. KityoSplit relies on this when it
// divides by the share count.
platform::Status KityoSplitCheck(int32_t a) {
  const int32_t n = KityoWork().Kabusu;
  if (a < 1) return platform::Status::Error("分割する株数は、1 以上にして下さい。");
  if (a >= n) return platform::Status::Error("分割する株数は、" + Num(n) + "\r\rより小さくして下さい");
  return {};
}

std::string KityoSplitConfirmText(int32_t a) {
  return "売買分割を実行しますか？\r" + Num(a) + "：" + Num(int64_t(KityoWork().Kabusu) - a);
}

// The part of a shares stays in W's own entry, or becomes the first new one, and the rest becomes
// a second entry with a new id. Each refusal comes before the snapshot, while the array is still
// unchanged; after it, a failed save puts the whole array back.
platform::Status KityoSplit(int32_t a, const store::WriteSubject& shown) {
  if (platform::Status st = KityoSubjectCheck(shown); !st) return st;
  if (platform::Status st = KityoSplitCheck(a); !st) return st;
  // both parts are stored: a trade without its price is refused as the store refuses it
  if (platform::Status st = KityoPriceCheck(KityoWork()); !st) return st;
  if (platform::Status st = TamaEntryCheck(KityoWork()); !st) return st;
  if (TamaSaveBlocked)
    return platform::Status::Error("この玉帳は読み込みが不完全なため記帳できません。", TamaFilePath);
  const bool adding = KityoIsNew();
  // Splitting a stored entry adds one record, splitting an unstored one adds two.
  if (platform::Status st = TamaRoomFor(adding ? 2 : 1); !st) return st;
  // A copy by value, because W's slot depends on TamaRecCount and is cleared further down. The
  // second part, its amounts and the stock code are all taken from it afterwards.
  const TamaRecordType w0 = KityoWork();
  int32_t line = 0;
  if (!adding && (line = TamaPstnSlot(w0.Pstn)) == 0)
    return platform::Status::Error("訂正する記帳が玉帳に見つかりません。分割しませんでした。");
  if (platform::Status st = TamaBackupWrite(); !st) return st;

  Snapshot snap;
  const int32_t n = w0.Kabusu;
  TamaRecordType first = w0;
  first.Kabusu = a;
  // Each fee and tax is shared by shares and rounded down, multiplied in 64 bits so the product
  // cannot overflow. With 300 shares, a = 100 and a fee of 1000, this part gets 333.
  for (int f = 0; f < 6; ++f) *Amounts(first, f) = static_cast<int32_t>(int64_t(a) * *Amounts(first, f) / n);
  // Must run before the id can change below, since partners are searched for the id W came with.
  Dissolve(first);
  const int32_t count = TamaCount();
  if (adding) {
    // A new entry keeps the id it carries if that is positive and not used in the book; otherwise
    // it gets a new one.
    if (first.Pstn <= 0 || TamaPstnSlot(first.Pstn) != 0) first.Pstn = TamaPstnNewGet();
    line = count + 1;
    TamaRec(line) = first;
    TamaRecCount = count + 1;
  } else {
    TamaRec(line) = first;
  }
  TamaRecordType second = w0;
  // Clearing the lists is enough here: the partners' links back were already removed with those of
  // the first part.
  for (int i = 0; i < 4; ++i) second.KesaiNo[i] = second.KesaiVol[i] = second.Ref[i] = second.RefVol[i] = 0;
  second.Pstn = TamaPstnNewGet();
  second.Kabusu = n - a;
  // The remainder, not a second division, so the two parts add up to the old amount exactly: 1000
  // - 333 = 667. The cast serves reading alone; w0 is not changed.
  for (int f = 0; f < 6; ++f) *Amounts(second, f) = *Amounts(const_cast<TamaRecordType&>(w0), f) - *Amounts(first, f);
  second.Origin = static_cast<uint8_t>(second.Origin | 2);
  TamaRec(TamaCount() + 1) = second;
  TamaRecCount = TamaCount() + 1;
  // This range includes W's slot under the new count, so W is empty after a split.
  for (int k = TamaCount() + 1; k <= TamaCount() + 3; ++k) TamaRecClear(k);
  KityoOrderAsShown();
  if (platform::Status st = TamaSave(shown); !st) {
    snap.Restore();
    return st;
  }
  TamaKoteiPending = 1;
  // The first part is remembered by id, as the ordering above may have moved it to another line.
  TamaFocusKey = first.Pstn;
  TamaCurLine = 0;
  CurMeigaraCode = w0.Code;
  return {};
}

// --- copy -------------------------------------------------------------------------------

void KityoCopy() {
  // Taken by value before slot count + 1 is written. TamaRecCount is not raised, so the copy
  // counts as a new entry until it is stored; it starts unlocked, without links and under its own
  // id.
  const TamaRecordType w = KityoWork();
  const int32_t slot = TamaCount() + 1;
  TamaCurLine = slot;
  TamaRecClear(slot);
  TamaRecordType& r = TamaRec(slot);
  r = w;
  r.Pstn = TamaPstnNewGet();
  r.LineNo = 0;
  r.Kotei = 0;
  r.SortKey = 0;
  r.Origin = 1;
  for (int i = 0; i < 4; ++i) r.KesaiNo[i] = r.KesaiVol[i] = r.Ref[i] = r.RefVol[i] = 0;
  KityoState.TamaAitaiMode = 2;
  KityoWork() = r;
  TamaKoteiPending = 1;
}

// --- fix -----------------------------------------------------------------------------------

platform::Status KityoBaibaiPost(const store::WriteSubject& shown, const TamaRecordType& r) {
  const int32_t accountNo = shown.Account();
  int kindByte = -1;
  bool buy = true;
  // Kinds 9 and 11 close margin positions and are posted like 1 and 3, on the buy and the sell
  // side. A kind not listed here succeeds without a posting.
  switch (r.Kubun) {
    case 0: kindByte = 0; break;
    case 1: case 9: kindByte = 1; break;
    case 2: kindByte = 2; buy = false; break;
    case 3: case 11: kindByte = 3; buy = false; break;
    default: return {};
  }
  platform::Result<uint16_t> owner = BaibaiRead(r.Code);
  if (!owner) return owner.status();
  // Buys stand in rows 1 to 5 and sells in rows 6 to 10. A row with the same date, price and
  // shares counts as this trade already posted, so fixing an entry again does not post it twice.
  const int first = buy ? 1 : 6;
  for (int k = first; k < first + 5; ++k) {
    const BaibaiRecordType& b = BaibaiBlock[k];
    if (b.Hizuke == static_cast<uint16_t>(r.YakujoDate) && b.Kabuka == r.Kabuka && b.Kabusu == r.Kabusu) return {};
  }
  // the entry's own stock, of the book the window was filled for: its trade
  // records, read just now, take the posting
  const store::WriteSubject stock = store::BookEntryStockSubject(shown, r.Code);
  BaibaiRecordType rec{};
  // A count the record's field cannot hold is told and not posted; the book
  // entry is fixed all the same.
  if (!platform::ReportStatus(platform::CommandAsker(), BaibaiKabusuSet(rec, r.Kabusu), kBaibaiCaption)) return {};
  rec.Hizuke = static_cast<uint16_t>(r.YakujoDate);
  rec.Kabuka = r.Kabuka;
  rec.Kubun = static_cast<uint8_t>(kindByte);
  rec.Koza = static_cast<uint8_t>(accountNo);
  rec.Syukei = 1;
  rec.LineFlags = 0;
  // The posting takes the last row of its side, 5 or 10, replacing what stood there; the sort then
  // covers that side's five rows.
  BaibaiBlock[first + 4] = rec;
  BaibaiSort(first, first + 4);
  return BaibaiWrite(stock);
}

void KityoLinkDateOrder(TamaRecordType& r) {
  auto pass = [](int32_t(&ids)[4], int32_t(&vols)[4]) {
    auto date = [](int32_t id) {
      const int32_t k = TamaPstnSlot(id);
      return k ? TamaRec(k).YakujoDate : 0;
    };
    // Shares are swapped together with their id, so each count stays with its link. A partner
    // missing from the book reads as date 0 and moves forward.
    for (int n = 1; n < 4 && ids[n] != 0 && ids[n - 1] != 0; ++n)
      if (date(ids[n - 1]) > date(ids[n])) {
        std::swap(ids[n - 1], ids[n]);
        std::swap(vols[n - 1], vols[n]);
      }
  };
  pass(r.KesaiNo, r.KesaiVol);
  pass(r.Ref, r.RefVol);
}

platform::Result<KityoFixAct> KityoFix(const store::WriteSubject& shown) {
  if (platform::Status st = KityoSubjectCheck(shown); !st) return st;
  TamaRecordType& w = KityoWork();
  // A fixed entry is unlocked in W alone; nothing is posted or saved on this path.
  if (w.Kotei == 1) {
    w.Kotei = 0;
    return KityoFixAct::Unlocked;
  }
  const int32_t code = w.Code;
  bool post = false;
  if (code == 0) return platform::Status::Error("銘柄ＣＯＤＥが有りません", "銘柄未指定");
  // Money entries need an amount and are not posted; stock entries need a trading day and are.
  // Codes outside both ranges, such as 1000, go straight to the store.
  if (code >= 102 && code <= 999) {
    if (w.Kabuka == 0) return platform::Status::Error("金額が有りません", "金額未指定");
    w.Kubun = 0;
  } else if (code >= 1001 && code <= 9997) {
    if (!IsTradingDay(w.YakujoDate)) return platform::Status::Error("市場立会日では有りません。");
    post = true;
  }
  // the trade posting and the book save are kept or dropped together
  platform::Transaction tx;
  const TamaRecordType unposted = w;
  if (post) {
    switch (w.Kubun) {
      case 0: case 1: case 2: case 3: case 129: case 133:
        w.Kanrihi = 0;
        w.Kinri = 0;
        break;
      default:
        break;
    }
    if (platform::Status st = KityoBaibaiPost(shown, w); !st) {
      KityoWork() = unposted;
      return st;
    }
  }
  // Set before the store, so that the lock and the cleared Origin are saved with the entry.
  w.Kotei = 1;
  w.Origin = 0;
  KityoLinkDateOrder(w);
  platform::Status st = KityoToTama(shown);
  if (st) st = tx.Commit();
  if (!st) {
    // W is fetched anew, not through w, because the store can change the count that W's slot
    // depends on.
    KityoWork() = unposted;
    return st;
  }
  KityoAitaiShow = 0;
  return KityoFixAct::Fixed;
}

// --- delete -------------------------------------------------------------------------------

std::string KityoDeleteText(const std::string& line, const std::string& code, const std::string& name) {
  return line + "行  " + code + "  " + name + " の記帳データーを削除しますか？";
}

platform::Status KityoDelete(const store::WriteSubject& shown) {
  if (platform::Status st = KityoSubjectCheck(shown); !st) return st;
  const TamaRecordType& w = KityoWork();
  const int32_t line = KityoIsNew() ? 0 : TamaPstnSlot(w.Pstn);
  if (line == 0) return platform::Status::Error("削除する記帳が玉帳に見つかりません。");
  platform::Status st = TamaRecDelete(shown, line);
  if (!st) return st;
  // the book shows the ledger without it at once
  TamaGridClickRow = 0;
  nav::Call(nav::TamaGridDisp);
  return st;
}

// --- settle and deliver ----------------------------------------------------------------------

namespace {

// The first free slot (0-based) of a list: link and count 0 and shares left.
int FreeOf(const TamaRecordType& s, const int32_t (&ids)[4], const int32_t (&vols)[4]) {
  // Counts down the shares the links have used. With 1000 shares and one link of 400 the answer is
  // slot 1; with links of 400 and 600 nothing is left and it is -1, as it is when all four slots
  // are taken.
  int64_t left = s.Kabusu;
  for (int i = 0; i < 4; ++i) {
    if (ids[i] == 0 && vols[i] == 0 && left >= 1) return i;
    left -= vols[i];
  }
  return -1;
}

platform::Result<int32_t> Source(const std::string& caption) {
  if (KityoWork().Code == 0) return platform::Status::Error("銘柄が指定されていません。");
  if (TamaCurLine > TamaCount() || KityoIsNew())
    return platform::Status::Error("この玉帳データーは未記帳の新規データーです。\r\r" + caption +
                                   "の元となる取引を先に記帳して下さい。");
  const int32_t s = TamaPstnSlot(KityoWork().Pstn);
  if (s < 1) return platform::Status::Error("元の記帳が玉帳に見つかりません。" + caption + "しませんでした。");
  return s;
}

const char* kInconsistent = "データーが不整合です。";

// Asks how many shares to take, proposing those left. With none left it refuses before the prompt
// is shown.
platform::Result<int32_t> Shares(const KityoShareAskFn& ask, const std::string& word, int32_t proposal) {
  if (proposal < 1) return platform::Status::Error("相対出来る株数が残っていません。");
  const std::string raw = ask(word, proposal);
  if (KityoAnswer(raw).empty()) return proposal;  // an emptied answer keeps the proposal
  int32_t v = 0;
  AitaiOutcome o = AitaiVolCheck(raw, proposal, v);
  if (o.Act == AitaiAct::Refused) return platform::Status::Error(o.Message);
  return v;
}

}  // namespace

platform::Result<KityoPrepared> KityoKesai(const std::string& caption, const KityoShareAskFn& ask) {
  platform::Result<int32_t> src = Source(caption);
  if (!src) return src.status();
  const int32_t s = src.Value();
  const TamaRecordType S = TamaRec(s);
  KityoPrepared p;
  uint8_t kind = 0;
  // The closing kind follows from the source's: holdings are sold as 2, a margin buy is closed by
  // 11, a margin sale by 9.
  switch (S.Kubun) {
    case 0: case 128: case 132: p.Word = "売決裁"; kind = 2; break;
    case 1: p.Word = "売埋"; kind = 11; break;
    case 3: p.Word = "買埋"; kind = 9; break;
    case 33: p.Word = "売決裁"; kind = 2; p.GenbutsuGroup = true; break;
    default: return platform::Status::Error("この区分の記帳は決裁出来ません。");
  }
  // An entry of kind 33 came from a margin buy and already names it in KesaiNo, as
  // KityoGenbikiWatasi sets it. Its later sales are therefore kept in Ref, and counted there.
  const bool viaRef = S.Kubun == 33;
  const int slot = viaRef ? FreeOf(S, S.Ref, S.RefVol) : FreeOf(S, S.KesaiNo, S.KesaiVol);
  if (slot < 0) return platform::Status::Error(kInconsistent);
  int64_t left = S.Kabusu;
  for (int i = 0; i < 4; ++i) left -= viaRef ? S.RefVol[i] : S.KesaiVol[i];
  platform::Result<int32_t> v = Shares(ask, p.Word, static_cast<int32_t>(std::max<int64_t>(left, 0)));
  if (!v) return v.status();

  const int32_t count = TamaCount();
  TamaCurLine = count + 1;
  // Starts from zeros, so the dates are empty and KityoDatesDefault fills them; the price is
  // proposed from the source.
  TamaRecordType w{};
  w.Pstn = TamaPstnNewGet();
  w.SayaNo = S.SayaNo;
  w.Code = S.Code;
  w.Name = S.Name;
  w.Kabuka = S.Kabuka;
  w.Kotei = 0;
  w.Origin = 4;
  w.Kubun = kind;
  w.Kabusu = v.Value();
  w.KesaiNo[0] = S.Pstn;
  w.KesaiVol[0] = v.Value();
  w.LineNo = TamaCurLine;
  // The link is written on both sides with the same count. From here the entry in memory differs
  // from its file until W is stored or the book reloaded.
  TamaRecordType& src2 = TamaRec(s);
  if (viaRef) {
    src2.Ref[slot] = w.Pstn;
    src2.RefVol[slot] = v.Value();
  } else {
    src2.KesaiNo[slot] = w.Pstn;
    src2.KesaiVol[slot] = v.Value();
  }
  TamaRecClear(count + 1);
  KityoWork() = w;
  return p;
}

platform::Result<KityoPrepared> KityoGenbikiWatasi(const std::string& caption, const KityoShareAskFn& ask) {
  platform::Result<int32_t> src = Source(caption);
  if (!src) return src.status();
  const int32_t s = src.Value();
  const TamaRecordType S = TamaRec(s);
  KityoPrepared p;
  // Starts as a full copy, unlike a settlement, so the source's dates and price carry over unless
  // cleared below.
  TamaRecordType w = S;
  if (S.Kubun == 1) {
    p.Word = "現引";
    w.Kubun = 33;
    w.Origin = 8;
  } else if (S.Kubun == 3) {
    p.Word = "品渡";
    w.Kubun = 5;
    w.Origin = 16;
  } else {
    return platform::Status::Error("信用買・信用売の記帳だけが現引・現渡出来ます。");
  }
  const int slot = FreeOf(S, S.KesaiNo, S.KesaiVol);
  if (slot < 0) return platform::Status::Error(kInconsistent);
  int64_t left = S.Kabusu;
  for (int i = 0; i < 4; ++i) left -= S.KesaiVol[i];
  platform::Result<int32_t> v = Shares(ask, p.Word, static_cast<int32_t>(std::max<int64_t>(left, 0)));
  if (!v) return v.status();

  const int32_t count = TamaCount();
  TamaCurLine = count + 1;
  w.Pstn = TamaPstnNewGet();
  w.LineNo = TamaCurLine;
  w.Kotei = 0;
  for (int i = 0; i < 4; ++i) w.KesaiNo[i] = w.KesaiVol[i] = w.Ref[i] = w.RefVol[i] = 0;
  w.Tesuryo = w.Shohizei = w.Kanrihi = w.Kinri = w.JotoTax = w.TorihikiTax = 0;
  w.KubunFlag = 0;
  // Clears all bytes from Tani to the end of Reserved241 by their place in the record. A field
  // added between them is cleared too, and must be plain data.
  std::memset(reinterpret_cast<char*>(&w) + offsetof(TamaRecordType, Tani), 0,
              offsetof(TamaRecordType, Reserved241) + 4 - offsetof(TamaRecordType, Tani));
  w.Kabusu = v.Value();
  w.KesaiNo[0] = S.Pstn;
  w.KesaiVol[0] = v.Value();
  TamaRecordType& src2 = TamaRec(s);
  src2.KesaiNo[slot] = w.Pstn;
  src2.KesaiVol[slot] = v.Value();
  // Delivering locks the source entry, which settling does not do.
  src2.Kotei = 1;
  TamaRecClear(count + 1);
  KityoWork() = w;
  return p;
}

// --- zoom -------------------------------------------------------------------------------------

int32_t TamaZoomWidth(int32_t buttonLeft, int32_t width, std::string& caption) {
  // Switches between two widths. With the button at 600 and a width of 900 it gives 650 and
  // remembers 900; called again at 650 it gives 900 back. The caption names what the next press
  // does in the first case; without a remembered width the current one stays.
  if (buttonLeft + 50 < width) {
    KityoState.TamaFormFullWidth = width;
    caption = "拡大";
    return buttonLeft + 50;
  }
  caption = "縮小";
  return KityoState.TamaFormFullWidth > 0 ? KityoState.TamaFormFullWidth : width;
}
