/*
 * Works out the cost of an entry's closings and deliveries in two separate computations.
 * TamaSettleProfit follows one entry's links, takes the share counts from the counterparts' links
 * back to it and fills the global TamaSettleResult; on the way it corrects the entry's own links
 * in memory. SayaPairCostSum leaves links as they are and adds prorated fees into the global
 * SayaPairCost. Both globals are overwritten by later computations, so a caller has to take its
 * values before the next one.
 */
#include "book/TamaSettle.h"

#include <array>

#include "book/TamaStore.h"

// The price is × 100, so one share at 12350 gives (12350 + 50) / 100 = 124.
int64_t TamaLineAmountOf(int64_t kabuka100, int64_t shares) {
  // Trunc(p × s / 100 + 0.5): integer division cuts toward zero as Trunc does.
  return (kabuka100 * shares + 50) / 100;
}

// Rounds each part by itself: fee 5 for 1 of 2 shares gives (10 + 2) / 4 = 3, and two such parts
// add up to 6, not 5. Use Prorate where parts must add up to the amount. The 128-bit product
// cannot overflow, and a whole of 0 gives 0.
int64_t TamaProrateHalfUp(int64_t fee, int64_t part, int64_t whole) {
  if (whole == 0) return 0;
  const __int128 v = (__int128(2) * fee * part + whole) / (__int128(2) * whole);
  return static_cast<int64_t>(v);
}

namespace {

TamaFeesType FeesOf(const TamaRecordType& r) {
  return {r.Tesuryo, r.Shohizei, r.Kanrihi, r.Kinri, r.JotoTax, r.TorihikiTax};
}

void AddProrated(TamaFeesType& to, const TamaRecordType& l, int64_t s) {
  const TamaFeesType f = FeesOf(l);
  to.Tesuryo += TamaProrateHalfUp(f.Tesuryo, s, l.Kabusu);
  to.Shohizei += TamaProrateHalfUp(f.Shohizei, s, l.Kabusu);
  to.Kanrihi += TamaProrateHalfUp(f.Kanrihi, s, l.Kabusu);
  to.Kinri += TamaProrateHalfUp(f.Kinri, s, l.Kabusu);
  to.JotoTax += TamaProrateHalfUp(f.JotoTax, s, l.Kabusu);
  to.TorihikiTax += TamaProrateHalfUp(f.TorihikiTax, s, l.Kabusu);
}

// Shares, cost and fees add up over the links, but the date is overwritten, so the last link
// counted decides it.
void KesaiAdd(int32_t line, int64_t s) {
  const TamaRecordType& l = TamaRec(line);
  TamaSettleResult.KesaiShares += s;
  TamaSettleResult.KesaiCost += TamaLineAmountOf(l.Kabuka, s);
  AddProrated(TamaSettleResult.Kesai, l, s);
  TamaSettleResult.KesaiDate = l.YakujoDate;
}

void RefAdd(int32_t line, int64_t s) {
  const TamaRecordType& l = TamaRec(line);
  TamaSettleResult.RefShares += s;
  TamaSettleResult.RefCost += TamaLineAmountOf(l.Kabuka, s);
  AddProrated(TamaSettleResult.RefFees, l, s);
}

void SinyoAdd(int32_t line, int64_t s) {
  const TamaRecordType& m = TamaRec(line);
  AddProrated(TamaSettleResult.Sinyo, m, s);
  TamaSettleResult.SinyoDate = m.YakujoDate;
}

// Kinds whose counterpart, when a delivery, names them in its delivery links.
bool DeliveredKind(uint8_t k) {
  return k == tama::GenbutsuKai || k == tama::GenbutsuUri || k == tama::KabukenNyuko ||
         k == tama::KabukenShukko || k == tama::BunkatsuZoushi;
}

// First of the four links (ids, shares) naming `id`: its index, or -1.
int SlotNaming(const int32_t (&ids)[4], int32_t id) {
  // Unused link slots hold 0, so searching for id 0 would match an empty one.
  if (id == 0) return -1;
  for (int i = 0; i < 4; ++i)
    if (ids[i] == id) return i;
  return -1;
}

// The shares counterpart L settles with entry k, read from L's link that
// names k; false when L names k nowhere.
bool BackLinkVolume(const TamaRecordType& k, const TamaRecordType& l, int64_t& s) {
  // A delivery keeps two sets of links: the entries whose shares it hands over are in Ref, the
  // position it settles is in KesaiNo. The kind of k tells which set must name it.
  const bool viaRef = tama::IsDeliveryKind(l.Kubun) && DeliveredKind(k.Kubun);
  const int j = SlotNaming(viaRef ? l.Ref : l.KesaiNo, k.Pstn);
  if (j < 0) return false;
  s = viaRef ? l.RefVol[j] : l.KesaiVol[j];
  return true;
}

void OwnPart(const TamaRecordType& r) {
  TamaSettleResult.Shares = r.Kabusu;
  TamaSettleResult.Amount = TamaLineAmountOf(r.Kabuka, r.Kabusu);
  TamaSettleResult.Own = FeesOf(r);
}

// Links 2..4 are read only while the links before leave shares open.
bool SharesOpen(const TamaRecordType& r, const int32_t (&vol)[4], int n, const std::array<int64_t, 4>& found) {
  switch (n) {
    // Compares what the earlier links left with the shares found for the link just before. With
    // 1000 shares and links of 600 and 400, link 2 is read because 1000 is not 600; link 3 is not,
    // because 1000 - 600 equals 400.
    case 1: return r.Kabusu != found[0];
    case 2: return int64_t(r.Kabusu) - vol[0] != found[1];
    case 3: return int64_t(r.Kabusu) - vol[0] - vol[1] != found[2];
    default: return false;
  }
}

// The settlement part; false when the computation stops early.
bool SettlePart(int32_t k) {
  TamaRecordType& r = TamaRec(k);
  std::array<int64_t, 4> found{};
  const int32_t l1 = TamaPstnSlot(r.KesaiNo[0]);
  if (l1 == 0) return true;  // a first link naming no entry is kept and skipped
  if (BackLinkVolume(r, TamaRec(l1), found[0])) {
    KesaiAdd(l1, found[0]);
  } else {
    // The counterpart exists but does not name this entry back, so the link is removed; the later
    // links are still read.
    r.KesaiNo[0] = r.KesaiVol[0] = 0;
  }
  for (int n = 1; n < 4; ++n) {
    if (r.KesaiNo[n] == 0) continue;
    if (!SharesOpen(r, r.KesaiVol, n, found)) break;
    if (r.KesaiVol[n] == 0) {
      // A link with an id but no shares ends the computation, and the false makes TamaSettleProfit
      // skip the delivery links too.
      r.KesaiNo[n] = 0;
      return false;
    }
    const int32_t l = TamaPstnSlot(r.KesaiNo[n]);
    int64_t s = 0;
    if (l != 0 && BackLinkVolume(r, TamaRec(l), s)) {
      // The counterpart's share count replaces this entry's own, so a later SharesOpen test
      // subtracts the corrected value.
      r.KesaiVol[n] = static_cast<int32_t>(s);
      found[n] = s;
      KesaiAdd(l, s);
    } else {
      r.KesaiNo[n] = r.KesaiVol[n] = 0;
    }
  }
  return true;
}

// The margin openings behind delivery entry `line`, found through its own
// settlement links.
void MarginBehind(int32_t line) {
  const TamaRecordType& l = TamaRec(line);
  for (int i = 0; i < 4; ++i) {
    if (l.KesaiNo[i] == 0) continue;
    const int32_t m = TamaPstnSlot(l.KesaiNo[i]);
    if (m == 0 || !tama::IsMarginOpening(TamaRec(m).Kubun)) continue;
    const int j = SlotNaming(TamaRec(m).KesaiNo, l.Pstn);
    if (j >= 0) SinyoAdd(m, TamaRec(m).KesaiVol[j]);
  }
}

void DeliveryPart(int32_t k) {
  TamaRecordType& r = TamaRec(k);
  std::array<int64_t, 4> found{};
  for (int n = 0; n < 4; ++n) {
    if (n > 0) {
      if (r.Ref[n] == 0) continue;
      if (!SharesOpen(r, r.RefVol, n, found)) return;
      if (r.RefVol[n] == 0) {
        r.Ref[n] = 0;
        return;
      }
    }
    const int32_t l = TamaPstnSlot(r.Ref[n]);
    const TamaRecordType* lr = l != 0 ? &TamaRec(l) : nullptr;
    // A delivery on the other side names this entry in its delivery links, another kind of entry
    // in its settlement links.
    if (lr && tama::IsDeliveryKind(lr->Kubun)) {
      const int j = SlotNaming(lr->Ref, r.Pstn);
      if (j >= 0) {
        found[n] = lr->RefVol[j];
        // RefFees may already hold fees of earlier links, so the difference around RefAdd isolates
        // what this delivery adds in Kanrihi and Kinri.
        const int64_t before = TamaSettleResult.RefFees.Kanrihi + TamaSettleResult.RefFees.Kinri;
        RefAdd(l, found[n]);
        TamaSettleResult.RefReceiptKanriKinri +=
            TamaSettleResult.RefFees.Kanrihi + TamaSettleResult.RefFees.Kinri - before;
        MarginBehind(l);
        continue;
      }
    } else if (lr) {
      const int j = SlotNaming(lr->KesaiNo, r.Pstn);
      if (j >= 0) {
        found[n] = lr->KesaiVol[j];
        RefAdd(l, found[n]);
        continue;
      }
    }
    // Reached when the link's entry is not found or does not name this one back. Unlike the first
    // settlement link, even a first delivery link with no entry is removed.
    r.Ref[n] = r.RefVol[n] = 0;
  }
}

}  // namespace

namespace {

// Links removed on the way leave no hole: the later ones move down, so the
// next computation reads what this one read.
void Compact(int32_t (&ids)[4], int32_t (&vols)[4]) {
  int w = 0;
  for (int i = 0; i < 4; ++i) {
    if (ids[i] == 0) continue;
    ids[w] = ids[i];
    vols[w] = vols[i];
    ++w;
  }
  for (; w < 4; ++w) ids[w] = vols[w] = 0;
}

}  // namespace

// An index outside 1 to TamaRecMax + 2 leaves a zeroed result. Compact and OwnPart run even after
// an early stop, so the entry's own shares, amount and fees are filled in whatever its links hold.
void TamaSettleProfit(int32_t k) {
  TamaSettleResult = TamaSettleResultType{};
  if (k < 1 || k > TamaRecMax + 2) return;
  TamaRecordType& r = TamaRec(k);
  bool go = true;
  if (r.KesaiNo[0] != 0) go = SettlePart(k);
  if (go && tama::IsDeliveryKind(r.Kubun) && r.Ref[0] != 0) DeliveryPart(k);
  Compact(r.KesaiNo, r.KesaiVol);
  Compact(r.Ref, r.RefVol);
  OwnPart(r);
}

namespace {

// Gives link n its share of what the earlier links left, cut toward zero. Amount 100 over 3 shares
// in links of 1, 1 and 1 gives 33, then 67 / 2 = 33, then 34, so the parts add up to the amount
// once the links cover the shares. With no shares left the part is 0.
int64_t Prorate(int64_t amount, int n, int64_t shares, const int32_t (&vol)[4]) {
  if (n < 1 || n > 4) return 0;
  int64_t left = amount, rest = shares, part = 0;
  for (int i = 0; i < n; ++i) {
    part = rest == 0 ? 0 : static_cast<int64_t>((__int128(vol[i]) * left) / rest);
    left -= part;
    rest -= vol[i];
  }
  return part;
}

}  // namespace

int64_t TamaKesaiProrate(int64_t amount, int n, int32_t line) {
  const TamaRecordType& r = TamaRec(line);
  return Prorate(amount, n, r.Kabusu, r.KesaiVol);
}

int64_t TamaRefProrate(int64_t amount, int n, int32_t line) {
  const TamaRecordType& r = TamaRec(line);
  return Prorate(amount, n, r.Kabusu, r.RefVol);
}

namespace {

using Four = std::array<int64_t, 4>;

Four FourOf(const TamaRecordType& r) {
  // Add relies on this order. Fees joined here are prorated as one sum and so rounded once; the
  // widening comes before the addition so it cannot overflow 32 bits.
  return {r.Tesuryo, r.Shohizei, int64_t(r.Kanrihi) + r.Kinri, int64_t(r.JotoTax) + r.TorihikiTax};
}

void Add(const Four& f) {
  SayaPairCost.Tesuryo += f[0];
  SayaPairCost.Shohizei += f[1];
  SayaPairCost.KanriKinri += f[2];
  SayaPairCost.Taxes += f[3];
}

// L's fees prorated over its settlement link that names `id` (nothing when none).
void AddKesaiShare(int32_t l, int32_t id) {
  if (l == 0) return;
  const int j = SlotNaming(TamaRec(l).KesaiNo, id);
  if (j < 0) return;
  const Four f = FourOf(TamaRec(l));
  Add({TamaKesaiProrate(f[0], j + 1, l), TamaKesaiProrate(f[1], j + 1, l), TamaKesaiProrate(f[2], j + 1, l),
       TamaKesaiProrate(f[3], j + 1, l)});
}

// A delivery receipt R passing shares on to `id`: the fees of the margin
// buy behind it (prorated to R) together with R's own, prorated over R's
// delivery link that names `id`.
void AddChainShare(int32_t r, int32_t id) {
  // Two steps: a margin buy of 1000 shares with a fee of 1000 gives a receipt of 500 shares 500;
  // with the receipt's own 100 that is 600, and passing on 250 of its 500 shares gives 300.
  const TamaRecordType& rr = TamaRec(r);
  const int j = SlotNaming(rr.Ref, id);
  if (j < 0) return;
  Four chain{};
  if (const int32_t m = TamaPstnSlot(rr.KesaiNo[0]); m != 0) {
    const int i = SlotNaming(TamaRec(m).KesaiNo, rr.Pstn);
    if (i >= 0) {
      const Four f = FourOf(TamaRec(m));
      for (int v = 0; v < 4; ++v) chain[static_cast<size_t>(v)] = TamaKesaiProrate(f[static_cast<size_t>(v)], i + 1, m);
    }
  }
  const Four own = FourOf(rr);
  Four out{};
  for (size_t v = 0; v < 4; ++v) out[v] = TamaRefProrate(chain[v] + own[v], j + 1, r);
  Add(out);
}

}  // namespace

bool SayaPairCostSum(int32_t line, TamaTaniLookup tani) {
  TamaRecordType& e = TamaRec(line);
  bool found = true;
  // An entry that fails this test, or whose kind is not listed, leaves SayaPairCost as the
  // previous call left it.
  if (e.Code > 999 && e.Kabusu != 0) {
    const uint8_t kind = e.Kubun;
    const bool listed = kind == tama::GenbutsuKai || kind == tama::ShinyoKai || kind == tama::ShinyoUri ||
                        kind == tama::GenbutsuUri || kind == tama::KaraUriKaiUme || kind == tama::KaraKaiUriUme ||
                        kind == tama::ShinaWatashi || kind == tama::GenbikiShinaUke;
    if (listed) {
      SayaPairCost = SayaPairCostType{};
      SayaPairCost.Shares = e.Kabusu;
      Add(FourOf(e));
      switch (kind) {
        case tama::GenbutsuUri:
          // Each opening it settles gives the share of its fees that falls on
          // this sale; a receipt passes on the margin buy's fees with its own.
          for (int i = 0; i < 4; ++i) {
            const int32_t l = e.KesaiNo[i] ? TamaPstnSlot(e.KesaiNo[i]) : 0;
            if (l == 0) continue;
            if (TamaRec(l).Kubun == tama::GenbikiShinaUke)
              AddChainShare(l, e.Pstn);
            else
              AddKesaiShare(l, e.Pstn);
          }
          break;
        case tama::KaraUriKaiUme:
        case tama::KaraKaiUriUme:
          for (int i = 0; i < 4; ++i)
            if (e.KesaiNo[i]) AddKesaiShare(TamaPstnSlot(e.KesaiNo[i]), e.Pstn);
          break;
        case tama::ShinaWatashi: {
          if (const int32_t l = TamaPstnSlot(e.KesaiNo[0]); l != 0 && TamaRec(l).Kubun == tama::ShinyoUri)
            AddKesaiShare(l, e.Pstn);
          for (int i = 0; i < 4; ++i) {
            if (e.Ref[i] <= 0) continue;
            const int32_t r = TamaPstnSlot(e.Ref[i]);
            if (r == 0) continue;
            if (TamaRec(r).Kubun == tama::GenbutsuKai)
              AddKesaiShare(r, e.Pstn);
            else if (TamaRec(r).Kubun == tama::GenbikiShinaUke)
              AddChainShare(r, e.Pstn);
          }
          break;
        }
        case tama::GenbikiShinaUke:
          // The opening's fees are taken whole, without proration, and so just when its share
          // count equals the receipt's.
          if (const int32_t l = TamaPstnSlot(e.KesaiNo[0]); l != 0 && TamaRec(l).Kabusu == e.Kabusu)
            Add(FourOf(TamaRec(l)));
          break;
        default:
          break;
      }
    }
  }
  // The lookup is asked only while the entry has no unit. A positive answer is stored in the
  // entry, a negative one makes the function return false, and 0 leaves the unit unset but still
  // returns true.
  if (e.Tani == 0 && tani && e.Code > 999) {
    const int32_t t = tani(e.Code);
    if (t > 0)
      e.Tani = t;
    else if (t < 0)
      found = false;
  }
  // Whole units only: 1550 shares with a unit of 100 give 15. Without a unit SayaUnit keeps its
  // old value, which also avoids dividing by 0.
  if (e.Tani != 0) e.SayaUnit = static_cast<int32_t>(int64_t(e.Kabusu) / e.Tani);
  return found;
}
