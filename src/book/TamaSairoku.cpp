/*
 * Turns the book's openings into CSV lines and two planned entries for a stock, then stores both.
 * TamaSairokuBuild sorts the book and walks it once; Opening follows an entry's settlement and
 * delivery links and has Builder::Row write the rows, and Finish picks the plans when the stock
 * ends. TamaSimSeisekiWriteCore saves the result in one transaction, with the global MeigaraData
 * as its buffer, and moves WorkFolder and CurMeigaraCode after the commit, so a failed run leaves
 * those two alone.
 */
#include "book/TamaSairoku.h"

#include "app/AppState.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/SimSeiseki.h"
#include "util/DateCalc.h"

namespace {

// One stock's lines in the making; a fresh Builder at the next stock restarts the row counter.
// set1 and set2 hold day, price × 100, shares and direction.
struct Builder {
  TamaSairokuStock stock;
  int32_t counter = 0;
  int32_t set1[4] = {0, 0, 0, 0}, set2[4] = {0, 0, 0, 0};
  // the opening in hand
  int32_t entryDate = 0, entryYen = 0, dir = 0, openLine = 0;
  std::string text;

  // exitSlot 0 writes an open row. A closed row fills both sets, the exit with the opposite
  // direction; an open row replaces set2 alone, so set1 keeps the entry of the last closed row, or
  // zeros.
  void Row(int32_t shares, int32_t exitSlot) {
    ++counter;
    std::string line = std::to_string(counter) + "," + DateToYmdPad(entryDate) + "," + std::to_string(entryYen) +
                       "," + std::to_string(shares) + ",  ," + text + ",";
    if (exitSlot != 0) {
      const TamaRecordType& x = TamaRec(exitSlot);
      // Cut to whole yen: 123450 prints as 1234 and enters the plan as 123400.
      const int32_t exitYen = x.Kabuka / 100;
      line += DateToYmdPad(x.YakujoDate) + "," + std::to_string(exitYen) + "," + std::to_string(openLine) + "," +
              std::to_string(exitSlot);
      const int32_t a[4] = {entryDate, entryYen * 100, shares, dir};
      const int32_t b[4] = {x.YakujoDate, exitYen * 100, shares, -dir};
      std::copy(a, a + 4, set1);
      std::copy(b, b + 4, set2);
    } else {
      // The two empty fields stand for the exit's day and price and keep the opening's book line
      // in the ninth field, as in a closed row.
      line += ",," + std::to_string(openLine) + ",";
      const int32_t b[4] = {entryDate, entryYen * 100, shares, dir};
      std::copy(b, b + 4, set2);
    }
    stock.Lines.push_back(line);
  }

  // Plan1 takes the set with the later day, set2 on a tie. For a last row opened on day 100 and
  // closed on day 130, Plan1 is the exit and Plan2 the entry.
  void Finish() {
    const bool secondLater = set2[0] >= set1[0];
    std::copy(secondLater ? set2 : set1, (secondLater ? set2 : set1) + 4, stock.Plan1);
    std::copy(secondLater ? set1 : set2, (secondLater ? set1 : set2) + 4, stock.Plan2);
  }
};

int32_t SlotOf(int32_t id) { return id == 0 ? 0 : TamaPstnSlot(id); }
uint8_t KindAt(int32_t slot) { return slot ? TamaRec(slot).Kubun : 0xFF; }

// Delivery slot j of the delivery entry c: a closed row at the entry it
// leads to, when that entry is of the kinds (a; b then c) asked for.
void RefFollow(Builder& b, int32_t c, int j, uint8_t ka, uint8_t kb, uint8_t kc) {
  const TamaRecordType& C = TamaRec(c);
  const int32_t shares = C.RefVol[j];
  const int32_t t = SlotOf(C.Ref[j]);
  if (t == 0) return;
  if (KindAt(t) == ka) {
    b.Row(shares, t);
  } else if (KindAt(t) == kb) {
    const int32_t s = SlotOf(TamaRec(t).KesaiNo[0]);
    if (s == 0 || KindAt(s) != kc) return;
    const int32_t sd = TamaRec(s).YakujoDate;
    // A margin buy and a margin sale joined through a receipt and a delivery can be reached from
    // either opening. The earlier opening writes the row; on the same day < against <= leaves it
    // to the buy, so the pair is not written twice.
    if (kb == tama::GenbikiShinaUke ? b.entryDate < sd : b.entryDate <= sd) b.Row(shares, s);
  }
}

void DeliveryWalk(Builder& b, int32_t c, uint8_t openKind, int link, uint8_t ka, uint8_t kb, uint8_t kc) {
  const TamaRecordType& C = TamaRec(c);
  int64_t settled = 0;
  for (int j = 0; j < 4; ++j) {
    RefFollow(b, c, j, ka, kb, kc);
    settled += C.RefVol[j];
    const int64_t L = C.Kabusu - settled;
    if (L <= 0 || j == 3) return;
    const bool stopAtEmpty = (openKind == tama::ShinyoKai && link == 0) || openKind == tama::ShinyoUri;
    // For a delivery of 1000 shares with links of 300, 200 and nothing, the second pass finds 500
    // left and an empty next link, and writes an open row of 500. A margin buy that came here
    // through a later link gets no such row.
    if (stopAtEmpty && C.RefVol[j + 1] == 0) {
      b.Row(static_cast<int32_t>(L), 0);
      return;
    }
  }
}

void Opening(Builder& b, int32_t i) {
  const TamaRecordType& O = TamaRec(i);
  b.entryDate = O.YakujoDate;
  b.entryYen = O.Kabuka / 100;
  b.openLine = i;
  switch (O.Kubun) {
    case tama::GenbutsuKai: b.text = "↑現買"; b.dir = 1; break;
    case tama::ShinyoKai: b.text = "↑信買"; b.dir = 1; break;
    case tama::ShinyoUri: b.text = "↓信売"; b.dir = -1; break;
    default: return;
  }
  int64_t settled = 0;
  for (int k = 0; k < 4; ++k) {
    const int64_t rem = O.Kabusu - settled;
    if (k > 0 && rem <= 0) return;
    // A spot buy's link is absent when it has no shares, a margin opening's when it names no
    // entry. The first absent link ends the walk with an open row for the remainder.
    const bool absent = O.Kubun == tama::GenbutsuKai ? O.KesaiVol[k] == 0 : O.KesaiNo[k] == 0;
    if (absent) {
      b.Row(static_cast<int32_t>(rem), 0);
      return;
    }
    // Counted before the lookup, so the shares of a link whose entry is not found do not turn up
    // later as open.
    settled += O.KesaiVol[k];
    const int32_t c = SlotOf(O.KesaiNo[k]);
    if (c == 0) continue;
    const TamaRecordType& C = TamaRec(c);
    switch (O.Kubun) {
      case tama::GenbutsuKai:
        if (C.Kubun == tama::GenbutsuUri) {
          b.Row(O.KesaiVol[k], c);
        } else if (C.Kubun == tama::ShinaWatashi) {
          // Spot shares handed over in a delivery leave at the day and price of the margin sale it
          // settled, so the exit is that sale.
          const int32_t s = SlotOf(C.KesaiNo[0]);
          if (KindAt(s) == tama::ShinyoUri) b.Row(O.KesaiVol[k], s);
        }
        break;
      case tama::ShinyoKai:
        if (C.Kubun == tama::KaraKaiUriUme) {
          const int32_t v = k == 0 ? C.KesaiVol[0] : O.KesaiVol[k];
          if (v != 0) b.Row(v, c);
        } else if (C.Kubun == tama::GenbikiShinaUke) {
          // A receipt that has passed nothing on leaves the position open, with the receipt's own
          // shares for the first link and the remainder for a later one.
          if (C.RefVol[0] == 0) b.Row(k == 0 ? C.Kabusu : static_cast<int32_t>(rem), 0);
          else DeliveryWalk(b, c, O.Kubun, k, tama::GenbutsuUri, tama::ShinaWatashi, tama::ShinyoUri);
        }
        break;
      case tama::ShinyoUri:
        if (C.Kubun == tama::KaraUriKaiUme) {
          b.Row(O.KesaiVol[k], c);
        } else if (C.Kubun == tama::ShinaWatashi) {
          if (C.RefVol[0] == 0) b.Row(k == 0 ? O.KesaiVol[0] : static_cast<int32_t>(rem), 0);
          else DeliveryWalk(b, c, O.Kubun, k, tama::GenbutsuKai, tama::GenbikiShinaUke, tama::ShinyoKai);
        }
        break;
      default: break;
    }
  }
}

bool Held(int32_t code) {
  const int32_t idx = MeigaraIndexFind(code);
  if (idx == 9999) return false;
  return (MeigaraList[idx].Hoyu & 7) != 0 || (MeigaraList[idx].Flags59 & 1) != 0;
}

std::string ListName(int32_t code) {
  const int32_t idx = MeigaraIndexFind(code);
  return idx == 9999 ? std::string() : MeigaraList[idx].Name.Get();
}

}  // namespace

std::string TamaSairokuFolder() { return DataFolder + "ＳＩＭ成績Ｂ/"; }

std::vector<TamaSairokuStock> TamaSairokuBuild(int32_t code, bool allHeld) {
  std::vector<TamaSairokuStock> out;
  const int32_t n = TamaCount();
  // The sort has to come before the walk: rows carry book line numbers, which would point at other
  // entries if the book moved afterwards.
  TamaMeigaraJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  const TamaPstnIndexScope index;
  Builder b;
  bool open = false;
  int32_t prev = 1000;
  auto start = [&](int32_t c) {
    b = Builder{};
    b.stock.Code = c;
    b.stock.Lines.push_back("ＳＩＭ固定," + std::to_string(c) + "," + ListName(c));
    b.stock.Lines.push_back("行,仕掛日,株価,株数,資金,区分,決裁日,株価,損益,期間,損益率,年率,累計年率,損益累計,達成資金,達成率,DrawDwn,");
    open = true;
  };
  auto finish = [&] {
    if (!open) return;
    b.Finish();
    out.push_back(b.stock);
    open = false;
  };
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t c = TamaRec(i).Code;
    if (c <= 1000) continue;
    if (allHeld) {
      if (c != prev) {
        finish();
        prev = c;
        if (Held(c)) start(c);
      }
      if (open) Opening(b, i);
    } else {
      if (!open) {
        if (c != code || prev == code) continue;
        prev = c;
        start(c);
      } else if (c != code) {
        // Stock order keeps a code's entries together, so the first other code ends the work.
        break;
      }
      Opening(b, i);
    }
  }
  finish();
  return out;
}

platform::Result<int32_t> TamaSimSeisekiWriteCore(int32_t code, bool allHeld) {
  const std::vector<TamaSairokuStock> stocks = TamaSairokuBuild(code, allHeld);
  const std::string folder = TamaSairokuFolder();
  if (!platform::DirectoryExists(folder))
    if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  // MeigaraData is the current stock's record: the loop loads the others into
  // it, so on every way out the current stock's record is read back (after
  // the transaction has ended, so a failed run reads what is on disk)
  struct PutBack {
    const MeigaraDataRecordType kept = MeigaraData;
    ~PutBack() {
      if (!MeigaraDataLoad(CurMeigaraCode)) MeigaraData = kept;
    }
  } putBack;
  // Declared after putBack and therefore destroyed before it, which gives the order the put-back
  // needs.
  platform::Transaction tx;
  for (const TamaSairokuStock& s : stocks) {
    const std::string file = folder + std::to_string(s.Code) + "B.CSV";
    if (platform::Status st = SimSeisekiWrite(store::RunStockSubject(s.Code), file, s.Lines); !st) return st;
    // Read first, so that the save changes the eight plan fields and keeps the rest of the stored
    // record.
    if (platform::Status st = MeigaraDataLoad(s.Code); !st) return st;
    MeigaraData.Shikake1Date = s.Plan1[0];
    MeigaraData.Shikake1Kabuka = s.Plan1[1];
    MeigaraData.Shikake1Kabusu = s.Plan1[2];
    MeigaraData.Shikake1Baibai = s.Plan1[3];
    MeigaraData.Shikake2Date = s.Plan2[0];
    MeigaraData.Shikake2Kabuka = s.Plan2[1];
    MeigaraData.Shikake2Kabusu = s.Plan2[2];
    MeigaraData.Shikake2Baibai = s.Plan2[3];
    // the stock this step of the run walks
    const store::WriteSubject stock = store::RunStockSubject(s.Code);
    if (platform::Status st = MeigaraDataSave(stock); !st) return st;
  }
  if (platform::Status st = tx.Commit(); !st) return st;
  WorkFolder = folder;
  // putBack still runs after this and loads by CurMeigaraCode, so a successful run ends with the
  // last stock's record in MeigaraData.
  if (!stocks.empty()) CurMeigaraCode = stocks.back().Code;
  return static_cast<int32_t>(stocks.size());
}
