/*
 * Links book entries that settle or deliver one another, and works out cash and profit of the
 * entry being edited from those links. A record carries two lists of four slots, KesaiNo/KesaiVol
 * and Ref/RefVol, holding a partner's Pstn and the shares matched; 0 marks a free slot and the
 * lists are kept packed from the front. AitaiGridBuild offers candidates for the work entry,
 * AitaiClick picks the lists that fit the two kinds and toggles the link in both records, and
 * AitaiKaijo drops the work entry's links at once. AitaiDetailDisp follows the links into the
 * shared AitaiTotals and computes the results; it can also correct counts and remove dead links in
 * the work entry. AitaiCheckText prints those totals as last filled.
 */
#include "book/TamaLink.h"

#include <algorithm>

#include "book/Kityo.h"
#include "book/TamaLine.h"
#include "book/TamaSettle.h"
#include "book/TamaStore.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using Ids = int32_t[4];

// Removes slot i (1-based) and moves the later ones up, ids and counts together, so no hole is
// left: ids {7,8,9,0} with i = 2 become {7,9,0,0}. An i outside 1 to 4 does nothing.
void SlotDel(int32_t (&ids)[4], int32_t (&vols)[4], int i) {
  if (i < 1 || i > 4) return;
  for (int n = i - 1; n < 3; ++n) {
    ids[n] = ids[n + 1];
    vols[n] = vols[n + 1];
  }
  ids[3] = vols[3] = 0;
}

// Empties slot i (1-based) and those after it. An i below 1 empties the whole list, and 5 empties
// nothing, which lets callers pass "the slot after the last one".
void SlotClear(int32_t (&ids)[4], int32_t (&vols)[4], int i) {
  for (int n = std::max(i, 1) - 1; n < 4; ++n) ids[n] = vols[n] = 0;
}

// Shares still free for slot i (1-based): the entry's count less the slots before i; slot i itself
// and later ones are not subtracted. With 1000 shares and counts {300,200,0,0}, slot 3 has 500
// left. The result goes negative when the earlier slots exceed the count.
int32_t LeftOf(const TamaRecordType& r, const int32_t (&vols)[4], int i) {
  int64_t left = r.Kabusu;
  for (int n = 0; n < i - 1 && n < 4; ++n) left -= vols[n];
  return static_cast<int32_t>(left);
}

// First slot (0-based) of the list holding id, else -1; the scan stops at
// the first empty slot when `toFree`.
int SlotOf(const int32_t (&ids)[4], int32_t id, bool toFree = false) {
  for (int n = 0; n < 4; ++n) {
    // The id is tested before the empty-slot stop, so a search for 0 returns the first free slot
    // rather than -1.
    if (ids[n] == id) return n;
    if (toFree && ids[n] == 0) return -1;
  }
  return -1;
}

// Gives -1 when all four slots are taken.
int FreeSlot(const int32_t (&ids)[4]) { return SlotOf(ids, 0); }

std::string Num(int64_t v) { return std::to_string(v); }
std::string Comma(int64_t v) { return AddComma(std::to_string(v)); }
std::string Cost(int64_t v) { return v ? PadLeft(Comma(v), 5) : std::string(); }
std::string Paren(int64_t v, int width) { return PadLeft("(" + Comma(v) + ")", width); }

bool Delivery(uint8_t k) { return tama::IsDeliveryKind(k); }

// The work entry sits two past the last book entry, so loops over 1 to TamaCount() never meet it
// and it cannot be offered as its own partner.
int32_t WorkSlot() { return TamaCount() + 2; }

}  // namespace

// --- slot routines ------------------------------------------------------------------

void TamaKesaiNoDel(int i, int32_t k) { SlotDel(TamaRec(k).KesaiNo, TamaRec(k).KesaiVol, i); }
void TamaRefDel(int i, int32_t k) { SlotDel(TamaRec(k).Ref, TamaRec(k).RefVol, i); }
void TamaKesaiNoClear(int i, int32_t k) { SlotClear(TamaRec(k).KesaiNo, TamaRec(k).KesaiVol, i); }
void TamaRefClear(int i, int32_t k) { SlotClear(TamaRec(k).Ref, TamaRec(k).RefVol, i); }

// With i = 1 this is the entry's whole count, with i = 5 what remains after all four slots.
int32_t TamaKesaiLeft(const TamaRecordType& r, int i) { return LeftOf(r, r.KesaiVol, i); }
int32_t TamaRefLeft(const TamaRecordType& r, int i) { return LeftOf(r, r.RefVol, i); }

// --- candidates -------------------------------------------------------------------------

bool AitaiIsCandidate(const TamaRecordType& w, const TamaRecordType& c) {
  if (c.Code != w.Code) return false;
  // Both tests include the same day, so entries traded on one date can pair in either role.
  const bool after = c.YakujoDate >= w.YakujoDate, before = c.YakujoDate <= w.YakujoDate;
  const bool samePrice = c.Kabuka == w.Kabuka;
  const uint8_t k = c.Kubun;
  // The pairs are symmetric: whenever w accepts c, c would accept w, with the date test mirrored.
  // A pair changed in one case needs the same change in the partner's case, or the link could be
  // made from one side only.
  switch (w.Kubun) {
    case 0: case 128: case 132:
      return after && (k == 2 || k == 5 || k == 130);
    case 1:
      // An 11 may settle a 1 at any price, but a 33 takes it over only at the position's own
      // price; 3 with 9 and 5 follows the same pattern.
      return after && (k == 11 || (k == 33 && samePrice));
    case 2: case 130:
      return before && (k == 0 || k == 33 || k == 128 || k == 132);
    case 3:
      return after && (k == 9 || (k == 5 && samePrice));
    case 5:
      return before && (k == 0 || k == 33 || k == 128 || k == 132 || (k == 3 && samePrice));
    case 9:
      return before && k == 3;
    case 11:
      return before && k == 1;
    case 33:
      // Kind 33 stands in the middle of a chain: it takes over an earlier 1 and is itself settled
      // by a later 2, 5 or 130.
      return (before && k == 1 && samePrice) || (after && (k == 2 || k == 5 || k == 130));
    default:
      return false;
  }
}

namespace {

// Shows the partners' places in the book, looked up from their Pstn, and stops at the first free
// slot.
std::string LineList(const int32_t (&ids)[4]) {
  if (ids[0] == 0) return "未設定";
  std::string s;
  for (int n = 0; n < 4 && ids[n] != 0; ++n) s += (n ? "," : "") + Num(TamaPstnSlot(ids[n]));
  return s;
}

// Shows the raw Pstn values up to the last used slot, so a hole inside the list stays visible:
// {7,0,9,0} gives "7,0,9".
std::string IdList(const int32_t (&ids)[4]) {
  int last = -1;
  for (int n = 0; n < 4; ++n)
    if (ids[n] != 0) last = n;
  std::string s;
  for (int n = 0; n <= last; ++n) s += (n ? "," : "") + Num(ids[n]);
  return s;
}

// Mode 2 keeps entries whose own lists name w; mode 4 keeps entries that w's lists do not name;
// other modes keep every candidate. Ref is consulted only on the side of a delivery kind.
bool Listed(uint8_t mode, const TamaRecordType& w, const TamaRecordType& c) {
  if (mode == 2) return SlotOf(c.KesaiNo, w.Pstn) >= 0 || (Delivery(c.Kubun) && SlotOf(c.Ref, w.Pstn) >= 0);
  if (mode == 4) return !(SlotOf(w.KesaiNo, c.Pstn) >= 0 || (Delivery(w.Kubun) && SlotOf(w.Ref, c.Pstn) >= 0));
  return true;
}

void Fill(AitaiGridType& g, uint8_t mode, bool sayaNo, bool detail) {
  TextGrid& t = g.Grid;
  t.SetSize(16, 2);
  t.FixedRows = 1;
  t.FixedCols = 4;
  const char* heads[16] = {" 行", "", "取引日", "Code", "", "  区分", " 株価", " 株数", "手数料", "消費税",
                           "管理他", " 相対1", " 相対2", "Pstn", "Aitai", "Ref"};
  // Width 0 hides a column: the sayaNo and detail options below open columns 1 and 13 to 15, while
  // column 4 is filled but stays hidden.
  const int widths[16] = {33, 0, 38, 27, 0, 48, 38, 38, 38, 38, 38, 38, 38, 0, 0, 0};
  for (int c = 0; c < 16; ++c) {
    t.Set(c, 0, heads[c]);
    t.SetColWidth(c, widths[c]);
  }
  if (sayaNo) {
    t.Set(1, 0, " 鞘No");
    t.SetColWidth(1, 33);
  }
  for (int c = 13; c <= 15; ++c) t.SetColWidth(c, detail ? 20 : 0);
  // Element 0 stands for the heading row, so RowSlot[row] gives the book slot of a grid row, and a
  // size of 1 means no candidate was found.
  g.RowSlot.assign(1, 0);
  const TamaRecordType& w = KityoWork();
  const int32_t n = TamaCount();
  int row = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const TamaRecordType& c = TamaRec(k);
    if (!AitaiIsCandidate(w, c) || !Listed(mode, w, c)) continue;
    ++row;
    if (t.RowCount() < row + 1) t.SetRowCount(row + 1);
    t.ClearRow(row);
    g.RowSlot.push_back(k);
    auto put = [&](int col, const std::string& s) {
      t.Set(col, row, s);
      // Only visible columns are widened; otherwise a long text would open a column that was
      // hidden with width 0.
      if (t.ColWidth(col) > 0) t.WidenCol(col, static_cast<int>(6 * s.size() + 7));
    };
    t.Set(0, row, FormatNum2(k, 4));
    if (sayaNo) t.Set(1, row, FormatNum2(c.SayaNo, 4));
    t.Set(2, row, DateToYymmdd(c.YakujoDate));
    t.Set(3, row, Num(c.Code));
    t.Set(4, row, c.Name.Get());
    t.Set(5, row, TamaKubunNameGet(c.Kubun));
    // Kabuka is kept in hundredths: 50050 stands for a price of 500.50.
    t.Set(6, row, FormatNum2(c.Kabuka / 100.0, 5));
    t.Set(7, row, PadLeft(Comma(c.Kabusu), 5));
    // Subtracts all four counts from the entry's shares: 1000 shares with 300 and 200 settled show
    // "(500)" in column 8. A fully matched entry shows a blank there, and a delivery kind shows
    // its undelivered rest in column 9 in the same way.
    int64_t open = c.Kabusu, undelivered = c.Kabusu;
    for (int s = 0; s < 4; ++s) {
      open -= c.KesaiVol[s];
      undelivered -= c.RefVol[s];
    }
    t.Set(8, row, open > 0 ? "(" + Num(open) + ")" : "");
    if (Delivery(c.Kubun))
      t.Set(9, row, undelivered > 0 ? "(" + Num(undelivered) + ")" : "");
    else
      t.Set(9, row, Cost(c.Shohizei));
    // Widened before adding, since the sum of two 32-bit fields may not fit in 32 bits.
    t.Set(10, row, Cost(int64_t(c.Kanrihi) + c.Kinri));
    put(11, LineList(c.KesaiNo));
    put(12, Delivery(c.Kubun) ? LineList(c.Ref) : "  －");
    if (detail) {
      put(13, Num(c.Pstn));
      put(14, IdList(c.KesaiNo));
      put(15, IdList(c.Ref));
    }
  }
  if (row > 0) t.SetRowCount(row + 1);
}

}  // namespace

AitaiGridType AitaiGridBuild(uint8_t mode, bool sayaNo, bool detail) {
  AitaiGridType g;
  g.Mode = mode;
  Fill(g, mode, sayaNo, detail);
  // An empty linked list falls back to the unlinked candidates and the reverse. This is tried
  // once, and g.Mode then names the list really shown, even if that one is empty too. The caption
  // is set only on such a switch.
  if (g.RowSlot.size() <= 1 && (mode == 2 || mode == 4)) {
    g.Mode = mode == 2 ? 4 : 2;
    g.Caption = mode == 2 ? "相対候補" : "相対銘柄";
    Fill(g, g.Mode, sayaNo, detail);
  }
  return g;
}

// --- link toggles --------------------------------------------------------------------------

AitaiOutcome AitaiVolCheck(const std::string& raw, int32_t most, int32_t& v) {
  // Checks the typed share count against 1 to most. v is written only when the answer is accepted,
  // and Linked here means no more than that: the caller still has to store the link.
  const std::string answer = KityoAnswer(raw);
  const std::string range = most >= 1 ? "1 から " + Comma(most) + " 株までで" : "";
  if (most < 1) return {AitaiAct::Refused, "相対出来る株数が残っていません。"};
  // no number at all: refused by the one reader, with the range that holds
  const platform::Result<int32_t> typed = KityoTyped(answer, "相対株数", -KityoSharesMax, KityoSharesMax);
  // The second reading serves only for its message, which then names the range 1 to most instead
  // of the wide one used to read the number.
  if (!typed) return {AitaiAct::Refused, KityoTyped(answer, "相対株数", 1, most).status().Text()};
  const int32_t n = typed.Value();
  if (n < 1 || n > most)
    return {AitaiAct::Refused, "相対株数 " + Comma(n) + " 株は指定出来ません。\r" + range + "指定して下さい。"};
  v = n;
  return {AitaiAct::Linked, ""};
}

namespace {

enum class Side { Kesai, Ref };
// Returns a reference to the record's own array, so what Toggle writes through it lands in the
// book entry.
int32_t (&IdsOf(TamaRecordType& r, Side s))[4] { return s == Side::Kesai ? r.KesaiNo : r.Ref; }
int32_t (&VolsOf(TamaRecordType& r, Side s))[4] { return s == Side::Kesai ? r.KesaiVol : r.RefVol; }

// The settlement toggle (item rules shared by the delivery toggle): a's
// slots on side sa against b's slots on side sb.
AitaiOutcome Toggle(int32_t a, int32_t b, Side sa, Side sb, bool lastTakesAll, const AitaiAskFn& ask) {
  TamaRecordType& A = TamaRec(a);
  TamaRecordType& B = TamaRec(b);
  int32_t(&ai)[4] = IdsOf(A, sa);
  int32_t(&av)[4] = VolsOf(A, sa);
  int32_t(&bi)[4] = IdsOf(B, sb);
  int32_t(&bv)[4] = VolsOf(B, sb);
  // One walk decides both ways: meeting b's Pstn first removes the link, meeting a free slot first
  // makes one. This relies on packed lists, since a hole before an existing link would lead to a
  // second link to the same partner.
  for (int i = 0; i < 4; ++i) {
    // A Pstn of 0 must not count as a match, because 0 is what free slots hold.
    if (ai[i] == B.Pstn && B.Pstn != 0) {
      const int j = SlotOf(bi, A.Pstn);
      // a's side is removed even when b no longer names a, so a one-sided link can still be
      // cleared.
      if (j >= 0) SlotDel(bi, bv, j + 1);
      SlotDel(ai, av, i + 1);
      return {AitaiAct::Unlinked, ""};
    }
    if (ai[i] != 0) continue;
    const int32_t leftA = i == 0 ? A.Kabusu : LeftOf(A, av, i + 1);
    // A fully matched a ends here without a question, as does a b with no free slot below.
    if (i > 0 && leftA <= 0) return {};
    const int j = FreeSlot(bi);
    if (j < 0) return {};
    const int32_t leftB = LeftOf(B, bv, j + 1);
    int32_t proposal = std::min(leftA, leftB);
    // The fourth slot is the last chance to complete a, so it has to take the whole rest. If a has
    // 1000 shares and three links of 300, b must have at least 100 free and the answer must be
    // exactly 100.
    if (lastTakesAll && i == 3) {
      if (leftB < leftA) return {AitaiAct::Refused, "相対候補は相対出来る株数が、" + Num(leftA) + "株又は以上を選んでください。"};
      proposal = leftA;
    }
    int32_t v = 0;
    AitaiOutcome checked = AitaiVolCheck(ask(std::max(proposal, 0)), std::min(leftA, leftB), v);
    if (checked.Act == AitaiAct::Refused) return checked;
    if (lastTakesAll && i == 3 && v != leftA)
      return {AitaiAct::Refused, "相対４件目は残りの " + Comma(leftA) + " 株全部を指定して下さい。"};
    // Written only after every refusal has been ruled out, so a refused answer leaves both records
    // untouched. Both sides get the same count, which the detail panels later read back from the
    // partner.
    bi[j] = A.Pstn;
    bv[j] = v;
    ai[i] = B.Pstn;
    av[i] = v;
    return {AitaiAct::Linked, ""};
  }
  return {};
}

}  // namespace

// Joins the settlement lists of both entries; a's fourth link must use up its remaining shares.
AitaiOutcome AitaiKesaiLink(int32_t a, int32_t b, const AitaiAskFn& ask) {
  return Toggle(a, b, Side::Kesai, Side::Kesai, true, ask);
}

// Joins the Ref lists of two delivery entries; here a fourth link may leave shares over.
AitaiOutcome AitaiRefLink(int32_t a, int32_t b, const AitaiAskFn& ask) {
  return Toggle(a, b, Side::Ref, Side::Ref, false, ask);
}

// Joins a's settlement list to b's Ref list, so the order of the arguments matters: b is the
// delivery entry and a the one on its other side.
AitaiOutcome AitaiKesaiRefLink(int32_t a, int32_t b, const AitaiAskFn& ask) {
  TamaRecordType& A = TamaRec(a);
  TamaRecordType& B = TamaRec(b);
  for (int i = 0; i < 4; ++i) {
    if (A.KesaiNo[i] == 0) {
      for (int j = 0; j < 4; ++j) {
        // b already names a although a does not name b: nothing is changed. The test reaches only
        // as far as b's first free slot.
        if (B.Ref[j] == A.Pstn) return {};
        if (B.Ref[j] != 0) continue;
        // The count may exceed neither what a has unsettled nor what b has undelivered: 400 and
        // 250 left allow at most 250.
        const int32_t most = std::min(TamaKesaiLeft(A, i + 1), TamaRefLeft(B, j + 1));
        int32_t v = 0;
        AitaiOutcome checked = AitaiVolCheck(ask(std::max(most, 0)), most, v);
        if (checked.Act == AitaiAct::Refused) return checked;
        A.KesaiNo[i] = B.Pstn;
        A.KesaiVol[i] = v;
        B.Ref[j] = A.Pstn;
        B.RefVol[j] = v;
        // Whatever stood behind the slots just filled is wiped in both lists, so the new link is
        // the last one. When slot 4 was filled, the index is 5 and nothing is cleared.
        TamaKesaiNoClear(i + 2, a);
        TamaRefClear(j + 2, b);
        return {AitaiAct::Linked, ""};
      }
      return {};
    }
    if (A.KesaiNo[i] == B.Pstn) {
      const int j = SlotOf(B.Ref, A.Pstn);
      // Unlinking needs both sides: if b does not name a, neither list is touched.
      if (j < 0) return {};
      TamaKesaiNoDel(i + 1, a);
      TamaRefDel(j + 1, b);
      return {AitaiAct::Unlinked, ""};
    }
  }
  return {};
}

// Toggles the link between the work entry and book entry c. The kinds are read through KityoWork()
// but the links are written through WorkSlot(), so both must name the same record.
AitaiOutcome AitaiClick(int32_t c, const AitaiAskFn& ask) {
  const int32_t w = WorkSlot();
  if (c < 1 || c > TamaCount() || !AitaiIsCandidate(KityoWork(), TamaRec(c))) return {};
  const uint8_t wk = KityoWork().Kubun, ck = TamaRec(c).Kubun;
  const bool same = KityoWork().Kabuka == TamaRec(c).Kabuka;
  auto in = [](uint8_t k, std::initializer_list<int> ks) { return std::find(ks.begin(), ks.end(), k) != ks.end(); };
  // The kinds decide which lists are joined. A delivery kind (5 or 33) keeps the plain purchase or
  // sale it is paired with in its Ref list, and is therefore always the second argument of
  // AitaiKesaiRefLink; 5 with 33 joins Ref to Ref; the margin position a delivery takes over goes
  // through the settlement lists.
  if (wk == 33) {
    if (ck == 1) return same ? AitaiKesaiLink(w, c, ask) : AitaiOutcome{};
    if (ck == 2 || ck == 130) return AitaiKesaiRefLink(c, w, ask);
    if (ck == 5) return AitaiRefLink(w, c, ask);
  } else if (wk == 5) {
    if (in(ck, {0, 128, 132})) return AitaiKesaiRefLink(c, w, ask);
    if (ck == 3) return same ? AitaiKesaiLink(w, c, ask) : AitaiOutcome{};
    if (ck == 33) return AitaiRefLink(w, c, ask);
  } else if (in(wk, {0, 128, 132}) && ck == 5) {
    return AitaiKesaiRefLink(w, c, ask);
  } else if (in(wk, {2, 130}) && ck == 33) {
    return AitaiKesaiRefLink(w, c, ask);
  } else if ((wk == 1 && ck == 33) || (wk == 3 && ck == 5)) {
    if (!same) return {};
  }
  // Pairs not returned above, such as 0 with 2, 1 with 11 or 3 with 9, settle each other directly,
  // and so do 1 with 33 and 3 with 5 seen from the position's side.
  if (in(wk, {0, 1, 2, 3, 5, 9, 11, 33, 128, 130, 132})) return AitaiKesaiLink(w, c, ask);
  return {};
}

bool AitaiKaijo() {
  TamaRecordType& w = KityoWork();
  // Looking at the first slots is enough as long as the lists are packed. False tells the caller
  // there was nothing to release.
  if (w.KesaiNo[0] == 0 && w.Ref[0] == 0) return false;
  for (int n = 0; n < 4; ++n) w.KesaiNo[n] = w.KesaiVol[n] = w.Ref[n] = w.RefVol[n] = 0;
  // An entry with Pstn 0 cannot be named by others, and searching the book for 0 would hit free
  // slots instead of links.
  if (w.Pstn == 0) return true;
  const int32_t count = TamaCount();
  for (int32_t k = 1; k <= count; ++k) {
    TamaRecordType& r = TamaRec(k);
    // The work entry's lists are already empty here, so partners are found by going through the
    // whole book, which also catches links that only the partner still held.
    if (const int s = SlotOf(r.KesaiNo, w.Pstn, true); s >= 0) TamaKesaiNoDel(s + 1, k);
    if (const int s = SlotOf(r.Ref, w.Pstn); s >= 0) TamaRefDel(s + 1, k);
  }
  return true;
}

// Text dump of the work entry's slots and of AitaiTotals; the totals are not recomputed here, so
// they date from the last time the detail was built.
std::string AitaiCheckText() {
  const TamaRecordType& w = KityoWork();
  const AitaiTotalsType& t = AitaiTotals;
  const char* kn[4] = {"相対１　：", "相対２　：", "相対３　：", "相対４　："};
  const char* kv[4] = {" ,相対株数１：", " ,相対株数２：", " ,相対株数３：", " ,相対株数４："};
  const char* rn[4] = {"Ｒｅｆ１：", "Ｒｅｆ２：", "Ｒｅｆ３：", "Ｒｅｆ４："};
  const char* rv[4] = {" ,Ｒｅｆ株数１：", " ,Ｒｅｆ株数２：", " ,Ｒｅｆ株数３：", " ,Ｒｅｆ株数４："};
  std::string s = "\rＰｏｓｔｎ：" + Comma(w.Pstn) + "\r総株数　：" + Comma(w.Kabusu);
  for (int n = 0; n < 4; ++n) s += "\r" + std::string(kn[n]) + Num(w.KesaiNo[n]) + kv[n] + Comma(w.KesaiVol[n]);
  for (int n = 0; n < 4; ++n) s += "\r" + std::string(rn[n]) + Num(w.Ref[n]) + rv[n] + Comma(w.RefVol[n]);
  auto line = [&](const char* name, int64_t v) { s += "\r" + std::string(name) + Num(v); };
  s += "\r\r相対表示";
  line("ShikakeVol =", t.ShikakeVol);
  line("ShikakeVolkAbu =", t.ShikakeVolkAbu);
  line("ShikakeHandleFeeTT =", t.ShikakeHandleFeeTT);
  line("ShikakeSyohiTax =", t.ShikakeSyohiTax);
  line("ShikakeAdmFee =", t.ShikakeAdmFee);
  line("ShikakeKinri =", t.ShikakeKinri);
  line("ShikakeTaxTTL =", t.ShikakeTaxTTL);
  s += "\r\rＲｅｆ表示";
  line("KesaiVolTTL =", t.KesaiVolTTL);
  line("KesaiVolkAbuTTL =", t.KesaiVolkAbuTTL);
  line("KesaiHandleFeeTTL =", t.KesaiHandleFeeTTL);
  line("KesaiSyohiTaxTTL =", t.KesaiSyohiTaxTTL);
  line("KesaiKanriHiTTL =", t.KesaiKanriHiTTL);
  line("KesaiKinriTTL =", t.KesaiKinriTTL);
  line("KesaiTaxTTL =", t.KesaiTaxTTL);
  s += "\r\r探索表示";
  line("TansakuHandleFeeTTL =", t.TansakuHandleFeeTTL);
  line("TansakuSyohiTaxTTL =", t.TansakuSyohiTaxTTL);
  line("TansakuKanriHiTTL =", t.TansakuKanriHiTTL);
  line("TansakuKinriTTL =", t.TansakuKinriTTL);
  line("TansakuTaxTTL =", t.TansakuTaxTTL);
  return s;
}

// --- matched lines ------------------------------------------------------------------------

namespace {

struct Costs {
  int64_t fee = 0, syohi = 0, kanri = 0, kinri = 0, tax = 0, amount = 0;
};

// The share of p's costs that falls on v of its shares: a fee of 900 on 1000 shares gives 270 for
// v = 300. Each cost is prorated by itself, while the two taxes are added first, in 64 bits, and
// so are rounded together. p.Kabusu is the divisor and must not be 0.
Costs Prorate(const TamaRecordType& p, int64_t v) {
  Costs c;
  c.fee = TamaProrateHalfUp(p.Tesuryo, v, p.Kabusu);
  c.syohi = TamaProrateHalfUp(p.Shohizei, v, p.Kabusu);
  c.kanri = TamaProrateHalfUp(p.Kanrihi, v, p.Kabusu);
  c.kinri = TamaProrateHalfUp(p.Kinri, v, p.Kabusu);
  c.tax = TamaProrateHalfUp(int64_t(p.JotoTax) + p.TorihikiTax, v, p.Kabusu);
  c.amount = TamaLineAmountOf(p.Kabuka, v);
  return c;
}

void Cells(AitaiRowType& row, int64_t v, const Costs& c) {
  row.AitaiKabuSu = v ? Paren(v, 6) : "";
  row.Fee = Cost(c.fee);
  row.SyohiTax = Cost(c.syohi);
  row.KanriHi = Cost(c.kanri);
  row.Kinri = Cost(c.kinri);
  row.Tax = Cost(c.tax);
}

void Totals(AitaiPanelType& p, const char* label, int64_t vol, int64_t fee, int64_t syohi, int64_t kanri,
            int64_t kinri, int64_t tax, bool zeros) {
  p.TotalsShown = true;
  p.TotalLabel = label;
  p.TTLAitaiKabuSu = vol ? PadLeft(Comma(vol), 6) : "";
  // A zero is blank unless zeroShown asks for it; only the fee and consumption tax cells can be
  // asked to show 0.
  auto cell = [&](int64_t x, bool zeroShown) { return x || zeroShown ? PadLeft(Comma(x), 5) : std::string(); };
  p.TTLFee = cell(fee, zeros);
  p.TTLSyohiTax = cell(syohi, zeros);
  p.TTLKanriHi = cell(kanri, false);
  p.TTLKinri = cell(kinri, false);
  p.TTLTax = cell(tax, false);
}

// Adds up the partners' entire share counts, not the matched parts, and skips ids that find no
// entry. Partners of 500 and 300 shares against an entry of 1000 are reported as 800 and 1000.
std::string MismatchText(const int32_t (&ids)[4], int64_t shares) {
  int64_t sum = 0;
  for (int n = 0; n < 4; ++n)
    if (const int32_t p = TamaPstnSlot(ids[n])) sum += TamaRec(p).Kabusu;
  return "相対決裁４件合計株数 " + Num(sum) + "株が仕掛株数 " + Num(shares) + "株と一致しません。\r" +
         "相対４件内で合計株数が一致するように変更して下さい。";
}

void RowHead(AitaiRowType& row, const TamaRecordType& p, int32_t slot, bool priceEmptyWhenZero) {
  row.Line = Num(slot);
  row.Date = p.YakujoDate ? DateToYmdPad(p.YakujoDate) : "";
  row.Kubun = TamaKubunNameGet(p.Kubun);
  row.Kabuka = (priceEmptyWhenZero && p.Kabuka == 0) ? "" : FormatNum2(p.Kabuka / 100.0, 6);
  row.KabuSu = PadLeft(Comma(p.Kabusu), 6);
}

AitaiRowType Unfinished(int64_t vol, int64_t shares, int rowNo, int64_t fee, int64_t syohi, int64_t kanri,
                        int64_t kinri, int64_t tax) {
  AitaiRowType r;
  r.Kubun = "記帳未了";
  r.Kabuka = "　⇒";
  r.KabuSu = PadLeft(Comma(vol), 6);
  // The difference is negative while shares are missing: 600 matched of 1000 shows (-400).
  r.AitaiKabuSu = Paren(vol - shares, 6);
  // In row 2 the sums would only repeat the single row above, so costs appear from row 3 on.
  if (rowNo >= 3) {
    r.Fee = Cost(fee);
    r.SyohiTax = Cost(syohi);
    r.KanriHi = Cost(kanri);
    r.Kinri = Cost(kinri);
    r.Tax = Cost(tax);
  }
  return r;
}

// The kinds AitaiIsCandidate can pair, and kind 4.
bool OpeningPanelKind(uint8_t k) {
  switch (k) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 9: case 11: case 33: case 128: case 130: case 132:
      return true;
    default:
      return false;
  }
}

std::string Fmt(int64_t v, int width) { return v ? FormatNum2(static_cast<double>(v), width) : ""; }

// The margin position behind a delivery partner, at the count it settles
// (the partner itself is not written): its costs into the Tansaku totals.
void TansakuCalc(AitaiTotalsType& T, const TamaRecordType& Pr, int s) {
  // KesaiPanel finds s in the partner's Ref list, and it is used here as an index into the
  // partner's KesaiNo. The costs count only if the position found is a margin opening that names
  // the partner in return.
  if (const int32_t m = TamaPstnSlot(Pr.KesaiNo[s])) {
    const TamaRecordType& M = TamaRec(m);
    const int ms = SlotOf(M.KesaiNo, Pr.Pstn);
    if (tama::IsMarginOpening(M.Kubun) && ms >= 0) {
      const Costs mc = Prorate(M, M.KesaiVol[ms]);
      T.TansakuHandleFeeTTL += mc.fee;
      T.TansakuSyohiTaxTTL += mc.syohi;
      T.TansakuKanriHiTTL += mc.kanri;
      T.TansakuKinriTTL += mc.kinri;
      T.TansakuTaxTTL += mc.tax;
    }
  }
}

// Opening-side panel: the openings W's settlement links name, each prorated
// to the count it matches, W's counts taken from its partners. False when a
// link of count 0 ended the display.
bool ShikakePanel(AitaiDetailType& d, AitaiTotalsType& T, int32_t k) {
  TamaRecordType& W = TamaRec(k);
  AitaiPanelType& P = d.Shikake;
  P.Shown = true;
  int i = 0;          // W's slot examined
  int64_t before = 0; // W's counts of the rows before
  // n counts the rows shown and i the slot of W being read. They part when a dead link is deleted:
  // the next link moves into slot i, so i stays while n goes on, which keeps the loop at four
  // rows.
  for (int n = 1; n <= 4; ++n) {
    if (i > 3 || W.KesaiNo[i] == 0) {
      // No link at all leaves the panel without rows; running out after at least one row means
      // shares are still unmatched, which the extra row reports.
      if (n == 1) break;
      P.Rows.push_back(Unfinished(T.ShikakeVol, W.Kabusu, n, T.ShikakeHandleFeeTT, T.ShikakeSyohiTax,
                                  T.ShikakeAdmFee, T.ShikakeKinri, T.ShikakeTaxTTL));
      break;
    }
    const int32_t p = TamaPstnSlot(W.KesaiNo[i]);
    if (p == 0) break;
    // A link without shares is deleted and the display given up; Ended and the false result make
    // AitaiDetailDisp return before any results are computed.
    if (W.KesaiVol[i] == 0) {
      TamaKesaiNoDel(i + 1, k);
      d.Ended = true;
      return false;
    }
    const TamaRecordType& Pr = TamaRec(p);
    AitaiRowType row;
    RowHead(row, Pr, p, n == 4);
    // Chooses the partner's list that can hold W, matching how AitaiClick stored the link: a
    // delivery partner names a plain purchase or sale in Ref, any other pairing uses KesaiNo.
    const bool viaRef = Delivery(Pr.Kubun) && (W.Kubun == 0 || W.Kubun == 2 || W.Kubun == 128 ||
                                               W.Kubun == 130 || W.Kubun == 132);
    const int s = SlotOf(viaRef ? Pr.Ref : Pr.KesaiNo, W.Pstn);
    int64_t v = 0;
    if (s >= 0) {
      v = viaRef ? Pr.RefVol[s] : Pr.KesaiVol[s];
      // The partner's count wins over the one stored in W, so this display writes to the work
      // entry.
      W.KesaiVol[i] = static_cast<int32_t>(v);
      const Costs c = Prorate(Pr, v);
      T.ShikakeVol += v;
      T.ShikakeVolkAbu += c.amount;
      T.ShikakeHandleFeeTT += c.fee;
      T.ShikakeSyohiTax += c.syohi;
      T.ShikakeAdmFee += c.kanri;
      T.ShikakeKinri += c.kinri;
      T.ShikakeTaxTTL += c.tax;
      Cells(row, v, c);
      ++i;
    } else {
      // the partner no longer returns the link: it goes, and the later
      // links move up into its slot
      TamaKesaiNoDel(i + 1, k);
    }
    P.Rows.push_back(row);
    // True when this row takes exactly what the earlier rows left. For 1000 shares in rows of 600
    // and 400, row 1 compares 1000 with 600 and goes on, and row 2 compares 400 with 400 and
    // closes with the totals.
    if (W.Kabusu - before == v) {
      Totals(P, " 仕掛合計", T.ShikakeVol, T.ShikakeHandleFeeTT, T.ShikakeSyohiTax, T.ShikakeAdmFee,
             T.ShikakeKinri, T.ShikakeTaxTTL, false);
      break;
    }
    before += v;
    if (n == 4) {
      Totals(P, "株数不一致", 0, T.ShikakeHandleFeeTT, T.ShikakeSyohiTax, T.ShikakeAdmFee, T.ShikakeKinri,
             T.ShikakeTaxTTL, false);
      // Four rows did not add up to W's shares: the total cell, left blank by the 0 passed above,
      // now gets the sum of W's slot counts in parentheses.
      int64_t sum = 0;
      for (int m = 0; m < 4; ++m) sum += W.KesaiVol[m];
      P.TTLAitaiKabuSu = T.ShikakeVol ? Paren(sum, 6) : "";
      d.Mismatch = MismatchText(W.KesaiNo, W.Kabusu);
    }
  }
  return true;
}

// Delivery-side panel: what a delivery entry delivers, and the margin
// positions behind delivery partners. False when a link of count 0 ended the
// display.
bool KesaiPanel(AitaiDetailType& d, AitaiTotalsType& T, int32_t k) {
  TamaRecordType& W = TamaRec(k);
  AitaiPanelType& P = d.Kesai;
  P.Shown = true;
  if (W.Ref[0] == 0) {
    // A delivery entry without Ref links still gets one empty row.
    P.Rows.emplace_back();
  } else {
    int i = 0;
    int64_t before = 0;
    for (int n = 1; n <= 4; ++n) {
      if (i > 3 || W.Ref[i] == 0) {
        if (n == 1) break;
        P.Rows.push_back(Unfinished(T.KesaiVolTTL, W.Kabusu, n, T.KesaiHandleFeeTTL, T.KesaiSyohiTaxTTL,
                                    T.KesaiKanriHiTTL, T.KesaiKinriTTL, T.KesaiTaxTTL));
        break;
      }
      const int32_t p = TamaPstnSlot(W.Ref[i]);
      if (p == 0) break;
      if (W.RefVol[i] == 0) {
        TamaRefDel(i + 1, k);
        d.Ended = true;
        return false;
      }
      const TamaRecordType& Pr = TamaRec(p);
      AitaiRowType row;
      RowHead(row, Pr, p, true);
      int64_t v = 0;
      // A delivery partner whose own first Ref slot is empty or has no shares cannot be naming W,
      // so W's link is dropped and i stays for the link that moves up.
      if (Delivery(Pr.Kubun) && (Pr.Ref[0] <= 0 || Pr.RefVol[0] <= 0)) {
        TamaRefDel(i + 1, k);
      } else {
        // A delivery partner answers through Ref, any other through KesaiNo. If it does not name
        // W, the link is kept, the row carries no matched count and i moves on, unlike in
        // ShikakePanel.
        const int s = SlotOf(Delivery(Pr.Kubun) ? Pr.Ref : Pr.KesaiNo, W.Pstn);
        if (s >= 0) {
          v = Delivery(Pr.Kubun) ? Pr.RefVol[s] : Pr.KesaiVol[s];
          // Replaces the partner's full count set by RowHead with the part matched to W.
          row.KabuSu = PadLeft(Comma(v), 6);
          const Costs c = Prorate(Pr, v);
          T.KesaiVolTTL += v;
          T.KesaiVolkAbuTTL += c.amount;
          T.KesaiHandleFeeTTL += c.fee;
          T.KesaiSyohiTaxTTL += c.syohi;
          T.KesaiKanriHiTTL += c.kanri;
          T.KesaiKinriTTL += c.kinri;
          T.KesaiTaxTTL += c.tax;
          Cells(row, v, c);
          if (Delivery(Pr.Kubun)) TansakuCalc(T, Pr, s);
        }
        ++i;
      }
      P.Rows.push_back(row);
      if (W.Kabusu - before == v) {
        Totals(P, " 決裁合計", T.KesaiVolTTL, T.KesaiHandleFeeTTL, T.KesaiSyohiTaxTTL, T.KesaiKanriHiTTL,
               T.KesaiKinriTTL, T.KesaiTaxTTL, n >= 2);
        break;
      }
      before += v;
      if (n == 4) {
        Totals(P, "株数不一致", 0, T.KesaiHandleFeeTTL, T.KesaiSyohiTaxTTL, T.KesaiKanriHiTTL, T.KesaiKinriTTL,
               T.KesaiTaxTTL, true);
        int64_t sum = 0;
        for (int m = 0; m < 4; ++m) sum += W.RefVol[m];
        P.TTLAitaiKabuSu = T.KesaiVolTTL ? Paren(sum, 6) : "";
        // A mismatch already reported by the opening panel is kept, since there is room for one
        // message.
        if (d.Mismatch.empty()) d.Mismatch = MismatchText(W.Ref, W.Kabusu);
      }
    }
  }
  return true;
}

// W's own values and the results by its kind (every field starts empty).
void Results(AitaiDetailType& d, const AitaiTotalsType& T, const TamaRecordType& W) {
  d.Results = true;
  const int64_t A = TamaLineAmountOf(W.Kabuka, W.Kabusu);
  const int64_t Fo = W.Tesuryo, So = W.Shohizei, Ko = W.Kanrihi, Io = W.Kinri, Jo = W.JotoTax, To = W.TorihikiTax;
  // C is the sum of all six costs of W itself. Below, SA and Sall are amount and costs of the
  // opening side, KA and Kall those of the delivery side, and Tall the costs of margin positions
  // behind delivery partners.
  const int64_t C = Fo + So + Ko + Io + Jo + To;
  d.Adm = Fmt(Ko, 8);
  d.Kinri = Fmt(Io, 8);
  d.JotoTax = Fmt(Jo, 8);
  d.TorihikiTax = Fmt(To, 8);
  const int64_t SA = T.ShikakeVolkAbu, SF = T.ShikakeHandleFeeTT, SS = T.ShikakeSyohiTax;
  const int64_t Sall = SF + SS + T.ShikakeAdmFee + T.ShikakeKinri + T.ShikakeTaxTTL;
  const int64_t KA = T.KesaiVolkAbuTTL;
  const int64_t Kall = T.KesaiHandleFeeTTL + T.KesaiSyohiTaxTTL + T.KesaiKanriHiTTL + T.KesaiKinriTTL + T.KesaiTaxTTL;
  const int64_t Tall = T.TansakuHandleFeeTTL + T.TansakuSyohiTaxTTL + T.TansakuKanriHiTTL + T.TansakuKinriTTL +
                       T.TansakuTaxTTL;
  // Fee and SyohiTax are for the opening side, SettleFee and SettleSyohiTax for the settling side.
  // Kinds that open therefore pass their own values first, and kinds that settle or deliver pass
  // the linked totals first.
  auto fees = [&](int64_t fee, int64_t syohi, int64_t settleFee, int64_t settleSyohi) {
    d.Fee = Fmt(fee, 9);
    d.SyohiTax = Fmt(syohi, 6);
    d.SettleFee = Fmt(settleFee, 9);
    d.SettleSyohiTax = Fmt(settleSyohi, 6);
  };
  // Keeps each figure both as a number and as text. A zero becomes a blank text, and without
  // hasPure the PureProfit text stays empty.
  auto set = [&](int64_t cash, int cw, int64_t profit, int pw, int64_t pure, int uw, bool hasPure) {
    d.ShikinIdouValue = cash;
    d.ProfitValue = profit;
    d.PureProfitValue = hasPure ? pure : 0;
    d.ShikinIdou = Fmt(cash, cw);
    d.Profit = Fmt(profit, pw);
    if (hasPure) d.PureProfit = Fmt(pure, uw);
  };
  switch (W.Kubun) {
    // Money goes out with fee and consumption tax on top: an amount of 100000 with 500 and 50
    // moves -100550 and shows a profit of -550.
    case 0: case 128: case 132:
      set(-A - Fo - So, 10, -Fo - So, 8, 0, 0, false);
      fees(Fo, So, SF, SS);
      break;
    // The amount is positive for kind 1 and negative for kind 3, and both texts stand in
    // parentheses under the ShinyoLabel flag; profit holds only W's own costs.
    case 1: case 3:
      d.ShinyoLabel = true;
      d.ShikinIdouValue = W.Kubun == 1 ? A : -A;
      d.ProfitValue = -C;
      if (A) d.ShikinIdou = PadLeft("(" + Comma(d.ShikinIdouValue) + ")", 10);
      if (C) d.Profit = PadLeft("(" + Comma(-C) + ")", 8);
      fees(Fo, So, SF, SS);
      break;
    // With A = 120000, C = 600, SA = 100000 and opening fee and tax of 500 and 50, cash is 119400,
    // profit 19400 and pure profit 18850.
    case 2: case 130:
      set(A - C, 10, A - C - SA, 6, A - C - SA - SF - SS, 6, true);
      fees(SF, SS, Fo, So);
      break;
    // Gains when the closing amount is below the opening one: SA = 100000, A = 90000, C = 500 and
    // Sall = 700 give 8800. Kind 11 below takes the two amounts the other way round.
    case 9: {
      const int64_t v = SA - A - C - Sall;
      set(v, 10, v, 8, 0, 0, false);
      fees(SF, SS, Fo, So);
      break;
    }
    case 11: {
      const int64_t v = A - C - SA - Sall;
      set(v, 10, v, 8, 0, 0, false);
      fees(SF, SS, Fo, So);
      break;
    }
    // The opening amount comes in less both sides' costs, then the delivered shares are set
    // against it: SA = 100000, Sall = 700 and C = 300 move 99000; KA = 90000 leaves a profit of
    // 9000; Kall = 400 and Tall = 100 leave a pure profit of 8500.
    case 5: {
      const int64_t p = SA - Sall - C;
      set(p, 10, p - KA, 8, p - KA - Kall - Tall, 8, true);
      fees(SF, SS, Fo, So);
      break;
    }
    // Pays the position's amount and all costs: SA = 100000, Sall = 700 and C = 300 move -101000,
    // of which only the -1000 of costs counts as profit.
    case 33:
      set(-SA - Sall - C, 10, -Sall - C, 8, 0, 0, false);
      fees(SF, SS, Fo, So);
      break;
    default:
      d.Results = false;
      break;
  }
}

}  // namespace

AitaiDetailType AitaiDetailDisp() {
  AitaiDetailType d;
  // The panels only add to these totals, so without the reset each call would pile onto the one
  // before.
  AitaiTotals = {};
  AitaiTotalsType& T = AitaiTotals;
  const int32_t k = WorkSlot();
  const TamaRecordType& W = TamaRec(k);
  // The opening panel has to run first, because Results needs its sums and its mismatch message
  // takes precedence. A delivery kind gets both panels. Links deleted before an early return stay
  // deleted.
  if (OpeningPanelKind(W.Kubun) && W.KesaiNo[0] != 0 && !ShikakePanel(d, T, k)) return d;
  if (Delivery(W.Kubun) && !KesaiPanel(d, T, k)) return d;
  Results(d, T, W);
  return d;
}
