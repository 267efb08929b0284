// Links made in the entry window: the slot routines, the candidates and the
// matching grid, the link toggles with their share checks, the release, the
// matched lines with the realised profit, and the entry operations (split,
// copy, fix, delete, settle, deliver) on small books.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "BookFixture.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/KityoOps.h"
#include "book/TamaLink.h"
#include "book/TamaPstn.h"
#include "book/TamaView.h"
#include "store/BaibaiIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using velmora_test::ScriptedDialogs;

namespace {

// Desk for the entry operations that save or post. It loads account 1 in the fixture's folder
// first, then books the given entries and saves them, so memory and file agree before a test
// starts. Tests that touch only links in memory call Book directly and do without it.
struct LinkDesk : DataFolderFixture {
  explicit LinkDesk(std::initializer_list<E> entries = {}) {
    CurAccountNo = 1;
    TeisuRec.Kouza[0].KouzaFile.Set("");
    EXPECT_TRUE(TamaLoad());
    Book(entries);
    for (int32_t k = 1; k <= TamaRecCount; ++k) TamaRec(k).LineNo = k;
    EXPECT_TRUE(BookSave());
    // An empty handler takes the place of the grid screen, so an operation that asks for it has
    // something to call and nothing is drawn.
    nav::Register(nav::TamaGridDisp, [] {});
  }
};

// W := the entry with this id, opened for correction.
void Open(int32_t id) {
  // Slot gives 0 for an id that is not in the book. The ASSERT below leaves this helper only, not
  // the calling test, so a wrong id shows as a failure here and the test goes on with the W it
  // had.
  const int32_t k = Slot(id);
  ASSERT_NE(0, k);
  // Both assignments are needed: TamaCurLine says which line is open, and W is a copy of that
  // record. Changes made to W afterwards do not show in TamaRec until something stores them.
  TamaCurLine = k;
  KityoWork() = TamaRec(k);
}

// Scripted reply to the share question. The proposed count is written through the pointer when one
// is given; the callback keeps that pointer, so the variable must live until the click has
// returned.
AitaiAskFn Answer(std::string a, int32_t* proposal = nullptr) {
  return [a, proposal](int32_t p) {
    if (proposal) *proposal = p;
    return a;
  };
}
// For clicks that must be decided without a question. Being asked is itself the failure; the
// returned text only satisfies the signature.
AitaiAskFn Never() {
  return [](int32_t) -> std::string {
    ADD_FAILURE() << "no question expected";
    return "";
  };
}

// Takes an array of exactly four, so it serves the id lists and the share counts alike and gives
// gtest something it can compare and print.
std::vector<int32_t> Ids(const int32_t (&a)[4]) { return {a[0], a[1], a[2], a[3]}; }

// Every link of the book and of W: both sides, equal counts, no holes,
// counts within shares, every link resolves.
void ExpectSound(const char* where) {
  // The label, such as a step number, is attached to each failure below, since the same checks run
  // for many states of the book.
  SCOPED_TRACE(where);
  const int32_t n = TamaRecCount;
  auto check = [&](int32_t k, bool withW) {
    const TamaRecordType& r = TamaRec(k);
    for (int side = 0; side < 2; ++side) {
      const int32_t* ids = side ? r.Ref : r.KesaiNo;
      const int32_t* vols = side ? r.RefVol : r.KesaiVol;
      // Summed in 64 bits, so four large 32-bit counts cannot wrap round and slip under the share
      // limit.
      int64_t sum = 0;
      bool ended = false;
      for (int i = 0; i < 4; ++i) {
        if (ids[i] == 0) {
          ended = true;
          EXPECT_EQ(0, vols[i]) << "slot " << k << " count without link";
          continue;
        }
        // The first zero id ends a list. With {11, 0, 13, 0} the flag is set at index 1 and the 13
        // at index 2 is reported as a hole.
        EXPECT_FALSE(ended) << "hole in slot " << k;
        EXPECT_GT(vols[i], 0);
        sum += vols[i];
        int32_t p = Slot(ids[i]);
        const TamaRecordType* q = p ? &TamaRec(p) : nullptr;
        if (!q && withW && KityoWork().Pstn == ids[i]) q = &KityoWork();
        // A link to an entry that is gone would leave q null, so the ASSERT ends the check of this
        // entry before q is read. The loop over the other entries continues.
        ASSERT_NE(nullptr, q) << "link " << ids[i] << " of " << r.Pstn << " does not resolve";
        // the partner returns it with the same count
        int found = 0;
        // Both lists of the partner are searched, because a delivery pair is stored crosswise: the
        // id can stand in Ref on one side and in KesaiNo on the other. Exactly one match is
        // wanted, so a link entered twice fails just as a missing one does.
        for (int j = 0; j < 4; ++j) {
          if (q->KesaiNo[j] == r.Pstn && q->KesaiVol[j] == vols[i]) ++found;
          if (q->Ref[j] == r.Pstn && q->RefVol[j] == vols[i]) ++found;
        }
        EXPECT_EQ(1, found) << r.Pstn << " -> " << ids[i];
      }
      // The limit holds for each list by itself. A received delivery of 1,000 shares may have 600
      // in its settlement list and 600 in its delivery list, as one of the display tests has.
      EXPECT_LE(sum, r.Kabusu) << "slot " << k;
    }
  };
  for (int32_t k = 1; k <= n; ++k) check(k, false);
}

}  // namespace

TEST(TamaLinkSlots, DeleteAndClearKeepTheListsCompact) {
  Book({{.pstn = 1, .kabusu = 1000, .kesai = {11, 12, 13, 14}, .kesaiVol = {100, 200, 300, 400},
         .ref = {21, 22, 23, 0}, .refVol = {1, 2, 3, 0}}});
  // Slots are counted from 1. Del takes out one slot and moves the later ones up, ids and counts
  // together: deleting slot 1 of 11, 12, 13, 14 leaves 12, 13, 14, 0. Clear empties the given slot
  // and those behind it: clearing slot 2 leaves just 11. Clearing slot 5 lies past the end and
  // changes nothing.
  const struct {
    void (*op)(int, int32_t);
    int i;
    bool ref;
    std::vector<int32_t> ids, vols;
  } cases[] = {
      {TamaKesaiNoDel, 1, false, {12, 13, 14, 0}, {200, 300, 400, 0}},
      {TamaKesaiNoDel, 3, false, {11, 12, 14, 0}, {100, 200, 400, 0}},
      {TamaKesaiNoDel, 4, false, {11, 12, 13, 0}, {100, 200, 300, 0}},
      {TamaRefDel, 2, true, {21, 23, 0, 0}, {1, 3, 0, 0}},
      {TamaKesaiNoClear, 2, false, {11, 0, 0, 0}, {100, 0, 0, 0}},
      {TamaKesaiNoClear, 1, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {TamaKesaiNoClear, 5, false, {11, 12, 13, 14}, {100, 200, 300, 400}},
      {TamaRefClear, 3, true, {21, 22, 0, 0}, {1, 2, 0, 0}},
  };
  // A copy, not a reference: each case alters the record in place and has to start again from the
  // full lists.
  const TamaRecordType orig = TamaRec(1);
  for (const auto& c : cases) {
    TamaRec(1) = orig;
    c.op(c.i, 1);
    const TamaRecordType& r = TamaRec(1);
    EXPECT_EQ(c.ids, c.ref ? Ids(r.Ref) : Ids(r.KesaiNo)) << c.i;
    EXPECT_EQ(c.vols, c.ref ? Ids(r.RefVol) : Ids(r.KesaiVol)) << c.i;
    // the other list is untouched
    EXPECT_EQ(c.ref ? Ids(orig.KesaiNo) : Ids(orig.Ref), c.ref ? Ids(r.KesaiNo) : Ids(r.Ref));
  }
}

// Works out the candidate table by brute force: one entry for each kind and day is offered to a W
// of each kind, and the accepted ones are collected as short labels. Price binds only some pairs.
// A W of kind 3 takes a later kind 5 at its own price (5a) but not at another (no 5ax), while kind
// 9 takes an earlier kind 3 at either price (3b and 3bx).
TEST(TamaLinkCandidates, EachKindListsItsPartnersByDateAndPrice) {
  // one entry of each kind before, on and after W's date, at W's price, and
  // the price-bound kinds once more at another price
  const uint8_t kinds[] = {0, 1, 2, 3, 5, 9, 11, 33, 128, 130, 132};
  const int32_t day = 45000;
  std::vector<E> es;
  int32_t id = 1;
  for (uint8_t k : kinds)
    for (int d : {-1, 0, 1}) es.push_back({.pstn = id++, .kind = k, .date = day + d, .kabuka = 50000, .kabusu = 100});
  for (uint8_t k : {1, 3, 5, 33})
    for (int d : {-1, 1}) es.push_back({.pstn = id++, .kind = k, .date = day + d, .kabuka = 51000, .kabusu = 100});
  es.push_back({.pstn = id++, .code = 1302, .kind = 2, .date = day, .kabuka = 50000, .kabusu = 100});  // other stock
  Book({});
  // The vector counts from 0 and the book from 1. The slots are written directly, so the record
  // count has to be set by hand afterwards or the loop over the book would see none of them.
  for (size_t k = 0; k < es.size(); ++k) TamaRec(static_cast<int>(k + 1)) = Make(es[k]);
  TamaRecCount = static_cast<int32_t>(es.size());

  // W's kind -> candidates as "kind@relation" with relation b(efore), o(n), a(fter), x = another price
  const std::map<int, std::set<std::string>> want = {
      {0, {"2o", "2a", "5o", "5a", "130o", "130a", "5ax"}},
      {1, {"11o", "11a", "33o", "33a"}},
      {2, {"0b", "0o", "33b", "33o", "128b", "128o", "132b", "132o", "33bx"}},
      {3, {"9o", "9a", "5o", "5a"}},
      {5, {"0b", "0o", "33b", "33o", "128b", "128o", "132b", "132o", "3b", "3o", "33bx"}},
      {9, {"3b", "3o", "3bx"}},
      {11, {"1b", "1o", "1bx"}},
      {33, {"1b", "1o", "2o", "2a", "5o", "5a", "130o", "130a", "5ax"}},
      {128, {"2o", "2a", "5o", "5a", "130o", "130a", "5ax"}},
      {130, {"0b", "0o", "33b", "33o", "128b", "128o", "132b", "132o", "33bx"}},
      {132, {"2o", "2a", "5o", "5a", "130o", "130a", "5ax"}},
      {129, {}},
  };
  for (const auto& [wk, expected] : want) {
    // Id 999 lies beyond the ids given out above, so W cannot be mistaken for one of the entries
    // it is compared with.
    TamaRecordType w = Make({.pstn = 999, .kind = static_cast<uint8_t>(wk), .date = day, .kabuka = 50000, .kabusu = 100});
    std::set<std::string> got;
    for (int32_t k = 1; k <= TamaRecCount; ++k) {
      const TamaRecordType& c = TamaRec(k);
      if (!AitaiIsCandidate(w, c)) continue;
      // The label is the kind, the day relation and an x for another price. A kind 33 of the day
      // before at 51000 becomes 33bx. Labels go into a set, so the order of the slots plays no
      // part.
      const char rel = c.YakujoDate < day ? 'b' : c.YakujoDate == day ? 'o' : 'a';
      got.insert(std::to_string(c.Kubun) + rel + (c.Kabuka != 50000 ? "x" : ""));
    }
    EXPECT_EQ(expected, got) << "W kind " << wk;
  }
}

// Follows the grid through its two list modes: 2 lists entries already linked to W, 4 the
// candidates not yet linked. Row 0 is the heading, so one listed entry makes a row count of 2, and
// RowSlot leads from a grid row back to the slot in the book.
TEST(TamaLinkGrid, ListModesSwitchWhenEmptyAndCellsShowTheLinks) {
  Book({{.pstn = 1, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 1000, .z = 40, .kesai = {3}, .kesaiVol = {600}},
        {.pstn = 2, .kind = 0, .date = 45001, .kabuka = 41000, .kabusu = 500},
        {.pstn = 3, .kind = 2, .date = 45010, .kabuka = 50000, .kabusu = 600, .kesai = {1}, .kesaiVol = {600}}});
  KityoWork() = TamaRec(3);
  TamaCurLine = 3;
  AitaiGridType g = AitaiGridBuild(2, false, false);
  ASSERT_EQ(2, g.Grid.RowCount());
  EXPECT_EQ(2, g.Mode);
  EXPECT_EQ(1, g.RowSlot[1]);
  EXPECT_EQ(DateToYymmdd(45000), g.Grid.Cell(2, 1));
  // The purchase has 1,000 shares and 600 of them linked to the sale, which leaves 400.
  EXPECT_EQ("(400)", g.Grid.Cell(8, 1));          // unsettled shares
  EXPECT_EQ("40", Trim(g.Grid.Cell(9, 1)));        // consumption tax
  EXPECT_EQ("3", g.Grid.Cell(11, 1));              // line of its link
  EXPECT_EQ("  －", g.Grid.Cell(12, 1));
  EXPECT_EQ(0, g.Grid.ColWidth(13));
  // unlinked candidates
  g = AitaiGridBuild(4, false, true);
  ASSERT_EQ(2, g.Grid.RowCount());
  EXPECT_EQ(2, g.RowSlot[1]);
  EXPECT_EQ("未設定", g.Grid.Cell(11, 1));
  EXPECT_EQ("2", g.Grid.Cell(13, 1));
  // The width is measured from the bytes of the text, not its characters. Where the literal is
  // UTF-8, the three characters take nine bytes and the column needs at least 6 × 9 + 7 = 61.
  EXPECT_GE(g.Grid.ColWidth(11), 6 * int(std::string("未設定").size()) + 7);
  // W's only candidate linked: mode 4 is empty and shows the linked list
  TamaRec(2).Code = 1302;
  // Entry 2 now belongs to another stock and entry 1 is already linked, so mode 4 has nothing to
  // list. The mode that comes back is the one really shown, and callers must read it instead of
  // assuming the one they asked for.
  g = AitaiGridBuild(4, false, false);
  EXPECT_EQ(2, g.Mode);
  EXPECT_EQ("相対銘柄", g.Caption);
  EXPECT_EQ(1, g.RowSlot[1]);
  // nothing at all: stays empty in the switched mode
  KityoWork().Code = 1400;
  // W's stock matches no entry, so mode 2 is empty and so is mode 4 after the switch. The switch
  // is made once and not back again, and RowSlot keeps just its heading element.
  g = AitaiGridBuild(2, false, false);
  EXPECT_EQ(4, g.Mode);
  EXPECT_EQ(1u, g.RowSlot.size());
}

// A click on an unlinked candidate asks for shares and links; a click on a linked one unlinks
// without asking. W's side is written to the work record and the partner's side straight to the
// book, so both places are checked after each click.
TEST(TamaLinkToggle, ClickLinksUnlinksAndLinksAgainOnBothSides) {
  Book({{.pstn = 1, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 1000},
        {.pstn = 2, .kind = 2, .date = 45010, .kabuka = 50000, .kabusu = 600}});
  Open(2);
  int32_t proposal = 0;
  EXPECT_EQ(AitaiAct::Refused, AitaiClick(1, Answer("", &proposal)).Act);
  // "" reads 0 and is refused; nothing written
  EXPECT_EQ(0, KityoWork().KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(1).KesaiNo[0]);
  // The smaller of the two remainders is proposed: 1,000 are free on the purchase, 600 on the
  // sale. The question was put even though its answer was then refused.
  EXPECT_EQ(600, proposal);
  // Full-width digits count as a number, just as the plain ones in the last click do.
  EXPECT_EQ(AitaiAct::Linked, AitaiClick(1, Answer("６００")).Act);
  EXPECT_EQ(std::vector<int32_t>({1, 0, 0, 0}), Ids(KityoWork().KesaiNo));
  EXPECT_EQ(600, KityoWork().KesaiVol[0]);
  EXPECT_EQ(2, TamaRec(1).KesaiNo[0]);
  EXPECT_EQ(600, TamaRec(1).KesaiVol[0]);
  EXPECT_EQ(AitaiAct::Unlinked, AitaiClick(1, Never()).Act);
  EXPECT_EQ(0, KityoWork().KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(1).KesaiVol[0]);
  EXPECT_EQ(AitaiAct::Linked, AitaiClick(1, Answer("500")).Act);
  EXPECT_EQ(500, TamaRec(1).KesaiVol[0]);
}

TEST(TamaLinkToggle, ShareAnswersThatDoNotFitChangeNothing) {
  Book({{.pstn = 1, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 1000, .kesai = {9}, .kesaiVol = {700}},
        {.pstn = 2, .kind = 2, .date = 45010, .kabuka = 50000, .kabusu = 600},
        {.pstn = 9, .kind = 2, .date = 45005, .kabuka = 50000, .kabusu = 700, .kesai = {1}, .kesaiVol = {700}}});
  Open(2);
  // Snapshots taken before the refused answers, so that the byte comparison below also catches a
  // change in a field no other check names.
  const TamaRecordType w0 = KityoWork(), p0 = TamaRec(1);
  // 300 left on the purchase, 600 on W
  for (const char* bad : {"abc", "0", "-5", "301", "600", "1.5"}) {
    const AitaiOutcome o = AitaiClick(1, Answer(bad));
    EXPECT_EQ(AitaiAct::Refused, o.Act) << bad;
    EXPECT_FALSE(o.Message.empty());
    EXPECT_EQ(0, std::memcmp(&w0, &KityoWork(), sizeof w0)) << bad;
    EXPECT_EQ(0, std::memcmp(&p0, &TamaRec(1), sizeof p0)) << bad;
  }
  EXPECT_EQ(AitaiAct::Linked, AitaiClick(1, Answer("300")).Act);
  // The new link goes behind the existing one. Entry 9 keeps slot 1 and its 700, which with the
  // new 300 uses up the 1,000 shares exactly.
  EXPECT_EQ(std::vector<int32_t>({9, 2, 0, 0}), Ids(TamaRec(1).KesaiNo));
}

TEST(TamaLinkToggle, TheFourthLinkMustTakeAllThatIsLeft) {
  // W: a sale of 1,000 with 700 linked in three slots
  Book({{.pstn = 1, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 300, .kesai = {10}, .kesaiVol = {300}},
        {.pstn = 2, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 200, .kesai = {10}, .kesaiVol = {200}},
        {.pstn = 3, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 200, .kesai = {10}, .kesaiVol = {200}},
        {.pstn = 4, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 200},
        {.pstn = 5, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 500},
        {.pstn = 10, .kind = 2, .date = 45010, .kabuka = 50000, .kabusu = 1000, .kesai = {1, 2, 3},
         .kesaiVol = {300, 200, 200}}});
  Open(10);
  // W has 1,000 − 700 = 300 shares left and one slot. Entry 4 can give only 200, which would leave
  // 100 that no slot could ever take, so it is turned away before any question.
  const AitaiOutcome refused = AitaiClick(Slot(4), Never());
  EXPECT_EQ(AitaiAct::Refused, refused.Act);
  EXPECT_EQ("相対候補は相対出来る株数が、300株又は以上を選んでください。", refused.Message);
  EXPECT_EQ(0, KityoWork().KesaiNo[3]);
  EXPECT_EQ(0, TamaRec(Slot(4)).KesaiNo[0]);
  int32_t proposal = 0;
  EXPECT_EQ(AitaiAct::Linked, AitaiClick(Slot(5), Answer("300", &proposal)).Act);
  // Entry 5 has 500 free, but W needs just 300 to be complete, and that is what is proposed.
  EXPECT_EQ(300, proposal);
  EXPECT_EQ(5, KityoWork().KesaiNo[3]);
  EXPECT_EQ(300, TamaRec(Slot(5)).KesaiVol[0]);
}

TEST(TamaLinkToggle, DeliveryPairsUseTheirDeliverySlots) {
  Book({{.pstn = 1, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 1000},
        {.pstn = 2, .kind = 3, .date = 45000, .kabuka = 50000, .kabusu = 1000},
        {.pstn = 3, .kind = 3, .date = 45000, .kabuka = 51000, .kabusu = 1000},
        {.pstn = 5, .kind = 5, .date = 45010, .kabuka = 50000, .kabusu = 1000}});
  // W is the delivery and has partners on two sides: the purchase being delivered goes into its
  // delivery list, the short sale into its settlement list. Each partner notes W in its own
  // settlement list.
  Open(5);
  EXPECT_EQ(AitaiAct::Linked, AitaiClick(Slot(1), Answer("1000")).Act);  // purchase: its settlement, W's delivery slot
  EXPECT_EQ(1, KityoWork().Ref[0]);
  EXPECT_EQ(5, TamaRec(Slot(1)).KesaiNo[0]);
  // The price is 51000 against W's 50000, so this is no candidate. The result is None, not
  // Refused: the click has no effect and no question is put.
  EXPECT_EQ(AitaiAct::None, AitaiClick(Slot(3), Never()).Act);  // short sale at another price
  EXPECT_EQ(AitaiAct::Linked, AitaiClick(Slot(2), Answer("1000")).Act);
  EXPECT_EQ(2, KityoWork().KesaiNo[0]);
  // Unlinking must find the purchase in W's delivery list and W in the purchase's settlement list.
  // Looking in the same list on both sides would leave half a link behind.
  EXPECT_EQ(AitaiAct::Unlinked, AitaiClick(Slot(1), Never()).Act);
  EXPECT_EQ(0, KityoWork().Ref[0]);
  EXPECT_EQ(0, TamaRec(Slot(1)).KesaiNo[0]);
}

// Entry 9 is taken out of the three entries that point to it, and the links that remain close up
// with their counts: 7, 9, 8 becomes 7, 8. Both lists of W are emptied as well.
TEST(TamaLinkRelease, ReleaseAllClearsEveryPointingLinkAndKeepsTheRestInOrder) {
  Book({{.pstn = 1, .kind = 2, .kabusu = 900, .kesai = {7, 9, 8}, .kesaiVol = {100, 100, 100}},
        {.pstn = 2, .kind = 2, .kabusu = 900, .kesai = {9, 7}, .kesaiVol = {200, 300}},
        {.pstn = 3, .kind = 5, .kabusu = 900, .ref = {8, 9}, .refVol = {10, 20}},
        {.pstn = 9, .kind = 0, .kabusu = 1000, .kesai = {1, 2}, .kesaiVol = {100, 200}, .ref = {3}, .refVol = {20}}});
  Open(9);
  EXPECT_TRUE(AitaiKaijo());
  EXPECT_EQ(std::vector<int32_t>({7, 8, 0, 0}), Ids(TamaRec(1).KesaiNo));
  EXPECT_EQ(std::vector<int32_t>({100, 100, 0, 0}), Ids(TamaRec(1).KesaiVol));
  EXPECT_EQ(std::vector<int32_t>({7, 0, 0, 0}), Ids(TamaRec(2).KesaiNo));
  EXPECT_EQ(std::vector<int32_t>({8, 0, 0, 0}), Ids(TamaRec(3).Ref));
  EXPECT_EQ(std::vector<int32_t>({0, 0, 0, 0}), Ids(KityoWork().KesaiNo));
  EXPECT_EQ(std::vector<int32_t>({0, 0, 0, 0}), Ids(KityoWork().Ref));
  // The return value tells whether there was anything to release. After the first call nothing is
  // left, so the second gives false.
  EXPECT_FALSE(AitaiKaijo());
}

// --- matched lines ------------------------------------------------------------------

TEST(TamaLinkDetail, WorkedFiguresOfASaleAndItsPurchases) {
  // Prices are in hundredths. First case: 50000 × 1,000 / 100 = 500,000, less the sale's fee 1,000
  // and tax 50, gives 498,950 of cash. Less the purchase's 400,000 the profit is 98,950, and less
  // its fee 800 and tax 40 the pure profit is 98,110. In the other two cases 1,000 of 3,000 shares
  // carry a third of the fee, rounded to the nearest: 3,001 gives 1,000 and 3,002 gives 1,001.
  const struct {
    const char* what;
    std::vector<E> book;
    int64_t cash, profit, pure;
    const char *fee, *settleFee;
    int64_t shikakeFee;
  } cases[] = {
      {"sale against purchase",
       {{.pstn = 1, .kind = 0, .kabuka = 40000, .kabusu = 1000, .t = 800, .z = 40, .kesai = {2}, .kesaiVol = {1000}},
        {.pstn = 2, .kind = 2, .kabuka = 50000, .kabusu = 1000, .t = 1000, .z = 50, .kesai = {1}, .kesaiVol = {1000}}},
       498950, 98950, 98110, "800", "1,000", 800},
      {"fee 3,001 over 3,000 shares",
       {{.pstn = 1, .kind = 0, .kabuka = 40000, .kabusu = 3000, .t = 3001, .kesai = {2}, .kesaiVol = {1000}},
        {.pstn = 2, .kind = 2, .kabuka = 50000, .kabusu = 1000, .kesai = {1}, .kesaiVol = {1000}}},
       500000, 100000, 99000, "1,000", "", 1000},
      {"fee 3,002 over 3,000 shares",
       {{.pstn = 1, .kind = 0, .kabuka = 40000, .kabusu = 3000, .t = 3002, .kesai = {2}, .kesaiVol = {1000}},
        {.pstn = 2, .kind = 2, .kabuka = 50000, .kabusu = 1000, .kesai = {1}, .kesaiVol = {1000}}},
       500000, 100000, 98999, "1,001", "", 1001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Book({});
    for (size_t k = 0; k < c.book.size(); ++k) TamaRec(int(k + 1)) = Make(c.book[k]);
    TamaRecCount = int32_t(c.book.size());
    Open(2);
    const AitaiDetailType d = AitaiDetailDisp();
    EXPECT_EQ(c.cash, d.ShikinIdouValue);
    EXPECT_EQ(c.profit, d.ProfitValue);
    EXPECT_EQ(c.pure, d.PureProfitValue);
    EXPECT_EQ(c.fee, Trim(d.Fee));
    EXPECT_EQ(c.settleFee, Trim(d.SettleFee));
    // AitaiTotals is shared state filled while the display is built, so it has to be read after
    // AitaiDetailDisp and before the next case overwrites it.
    EXPECT_EQ(c.shikakeFee, AitaiTotals.ShikakeHandleFeeTT);
    ASSERT_TRUE(d.Shikake.TotalsShown);
    EXPECT_EQ(" 仕掛合計", d.Shikake.TotalLabel);
    EXPECT_TRUE(d.Mismatch.empty());
  }
}

TEST(TamaLinkDetail, PartialLinksShowAnUnfinishedRow) {
  Book({{.pstn = 1, .kind = 0, .kabuka = 40000, .kabusu = 600, .kesai = {3}, .kesaiVol = {600}},
        {.pstn = 2, .kind = 0, .kabuka = 40000, .kabusu = 300, .kesai = {3}, .kesaiVol = {300}},
        {.pstn = 3, .kind = 2, .kabuka = 50000, .kabusu = 1000, .kesai = {1, 2}, .kesaiVol = {600, 300}}});
  Open(3);
  const AitaiDetailType d = AitaiDetailDisp();
  // Two partners with 600 and 300 shares, then one row more for what is open: 900 matched of
  // 1,000, shown as a difference of -100. As slots are still free this counts as unfinished work
  // and not as an error, and the totals are held back.
  ASSERT_EQ(3u, d.Shikake.Rows.size());
  EXPECT_EQ("記帳未了", d.Shikake.Rows[2].Kubun);
  EXPECT_EQ("900", Trim(d.Shikake.Rows[2].KabuSu));
  EXPECT_EQ("(-100)", Trim(d.Shikake.Rows[2].AitaiKabuSu));
  EXPECT_FALSE(d.Shikake.TotalsShown);
}

TEST(TamaLinkDetail, FourLinksThatDoNotAddUpAreAMismatch) {
  Book({{.pstn = 1, .kind = 0, .kabusu = 100, .kesai = {9}, .kesaiVol = {100}},
        {.pstn = 2, .kind = 0, .kabusu = 100, .kesai = {9}, .kesaiVol = {100}},
        {.pstn = 3, .kind = 0, .kabusu = 100, .kesai = {9}, .kesaiVol = {100}},
        {.pstn = 4, .kind = 0, .kabusu = 100, .kesai = {9}, .kesaiVol = {100}},
        {.pstn = 9, .kind = 2, .kabusu = 1000, .kesai = {1, 2, 3, 4}, .kesaiVol = {100, 100, 100, 100}}});
  // All four slots are taken and 4 × 100 = 400 falls short of 1,000. No further link can make up
  // the difference, so a mismatch text is given in place of the unfinished row.
  Open(9);
  const AitaiDetailType d = AitaiDetailDisp();
  EXPECT_EQ("株数不一致", d.Shikake.TotalLabel);
  EXPECT_EQ("(400)", Trim(d.Shikake.TTLAitaiKabuSu));
  EXPECT_EQ("相対決裁４件合計株数 400株が仕掛株数 1000株と一致しません。\r相対４件内で合計株数が一致するように変更して下さい。",
            d.Mismatch);
}

TEST(TamaLinkDetail, ADeliveryNetsTheDeliveredPurchase) {
  Book({{.pstn = 1, .kind = 0, .kabuka = 40000, .kabusu = 1000, .t = 800, .z = 80, .kesai = {5}, .kesaiVol = {1000}},
        {.pstn = 2, .kind = 3, .kabuka = 50000, .kabusu = 1000, .t = 1000, .z = 100, .kesai = {5}, .kesaiVol = {1000}},
        {.pstn = 5, .kind = 5, .kabuka = 50000, .kabusu = 1000, .kesai = {2}, .kesaiVol = {1000}, .ref = {1},
         .refVol = {1000}}});
  // The short sale in the settlement list brings in the cash, 500,000 less its fee 1,000 and tax
  // 100. The purchase in the delivery list supplies the cost, 400,000, and fees of 800 and 80.
  // Profit therefore depends on both lists being read.
  Open(5);
  const AitaiDetailType d = AitaiDetailDisp();
  EXPECT_TRUE(d.Kesai.Shown);
  EXPECT_EQ(" 決裁合計", d.Kesai.TotalLabel);
  EXPECT_EQ(498900, d.ShikinIdouValue);  // 500,000 − 1,100
  EXPECT_EQ(98900, d.ProfitValue);       // − the purchase's 400,000
  EXPECT_EQ(98020, d.PureProfitValue);   // − its 880 of fees
}

// --- mends of the display -------------------------------------------------------------

TEST(TamaLinkMend, ADroppedLinkClosesItsGap) {
  // partner 2 no longer points back: W's slot 1 goes, 3 moves up
  Book({{.pstn = 2, .kind = 0, .kabusu = 400},
        {.pstn = 3, .kind = 0, .kabusu = 600, .kesai = {9}, .kesaiVol = {600}},
        {.pstn = 9, .kind = 2, .kabusu = 1000, .kesai = {2, 3}, .kesaiVol = {400, 600}}});
  Open(9);
  // Building the display also changes W: a link its partner does not return is dropped, and the
  // one behind it moves up with its own 600 shares. The rows still follow the old places, which is
  // why the dropped partner is listed first.
  const AitaiDetailType d = AitaiDetailDisp();
  EXPECT_EQ(std::vector<int32_t>({3, 0, 0, 0}), Ids(KityoWork().KesaiNo));
  EXPECT_EQ(std::vector<int32_t>({600, 0, 0, 0}), Ids(KityoWork().KesaiVol));
  ASSERT_GE(d.Shikake.Rows.size(), 2u);
  EXPECT_EQ("", d.Shikake.Rows[0].AitaiKabuSu);  // still listed, without matched shares
  EXPECT_EQ("(600)", Trim(d.Shikake.Rows[1].AitaiKabuSu));
}

TEST(TamaLinkMend, ADeliveryPartnersSharesAreNeverWritten) {
  // a sale of a received delivery (33) whose margin purchase settles 600 of it
  Book({{.pstn = 1, .kind = 1, .kabuka = 40000, .kabusu = 1000, .t = 1000, .kesai = {2}, .kesaiVol = {600}},
        {.pstn = 2, .kind = 33, .kabuka = 40000, .kabusu = 1000, .kesai = {1}, .kesaiVol = {600}, .ref = {3},
         .refVol = {600}},
        {.pstn = 3, .kind = 5, .kabuka = 40000, .kabusu = 600, .ref = {2}, .refVol = {600}}});
  Open(3);
  // The display reaches the fee over two links: from W to the sale in its delivery list, and from
  // there to the margin purchase that sale settles. The record in the middle is only read, and
  // this copy proves it.
  const TamaRecordType partner = TamaRec(2);
  (void)AitaiDetailDisp();
  EXPECT_EQ(0, std::memcmp(&partner, &TamaRec(2), sizeof partner));
  EXPECT_EQ(600, AitaiTotals.TansakuHandleFeeTTL);  // 1,000 × 600 / 1,000
}

TEST(TamaLinkMend, DeliveryResultsStartEmpty) {
  // kind 33 with a partial link: the unfinished row does not stay in 損益
  Book({{.pstn = 1, .kind = 1, .kabuka = 40000, .kabusu = 1000, .kesai = {2}, .kesaiVol = {600}},
        {.pstn = 2, .kind = 33, .kabuka = 40000, .kabusu = 1000, .kesai = {1}, .kesaiVol = {600}}});
  Open(2);
  const AitaiDetailType d = AitaiDetailDisp();
  // One row for the 600 linked shares and one for the 400 still open. That text belongs to the
  // list alone, and the result fields must not pick it up.
  ASSERT_EQ(2u, d.Shikake.Rows.size());
  EXPECT_EQ("記帳未了", d.Shikake.Rows[1].Kubun);
  EXPECT_NE("記帳未了", d.Profit);
  EXPECT_EQ("", d.PureProfit);
  EXPECT_EQ("", d.Fee);
}

// --- split, copy, fix, delete ------------------------------------------------------------

TEST(KityoSplit, AmountsAddUpAndLinksAreDissolved) {
  LinkDesk desk({{.pstn = 1, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 800, .kesai = {3}, .kesaiVol = {800}},
                 {.pstn = 2, .kind = 0, .date = 45001, .kabuka = 40000, .kabusu = 700, .kesai = {3}, .kesaiVol = {700}},
                 {.pstn = 3, .kind = 2, .date = 45010, .kabuka = 50000, .kabusu = 1500, .t = 1000, .z = 99, .m = 7,
                  .i = 5, .r = 3, .j = 1001, .kesai = {1, 2}, .kesaiVol = {800, 700}}});
  // In these cases the proposal is the largest power of ten that fits into the shares. With no
  // shares there is nothing to propose and the text is empty.
  EXPECT_EQ("1000", KityoSplitProposal(1500));
  EXPECT_EQ("100", KityoSplitProposal(150));
  EXPECT_EQ("1", KityoSplitProposal(5));
  EXPECT_EQ("", KityoSplitProposal(0));
  Open(3);
  // The split count must lie between 1 and the shares less one. Taking all 1,500 would leave a
  // second entry without shares.
  EXPECT_FALSE(KityoSplitCheck(1500));
  EXPECT_FALSE(KityoSplitCheck(0));
  EXPECT_FALSE(KityoSplitCheck(-3));
  EXPECT_FALSE(KityoSplit(0, EntryShown()));
  EXPECT_EQ(3, TamaRecCount);
  ASSERT_TRUE(KityoSplit(1000, EntryShown()));
  ASSERT_EQ(4, TamaRecCount);
  const TamaRecordType& a = TamaRec(Slot(3));
  const TamaRecordType& b = TamaRec(Slot(4));
  EXPECT_EQ(1000, a.Kabusu);
  EXPECT_EQ(500, b.Kabusu);
  // The first part gets 1,000 × 1,000 / 1,500 = 666.67, cut to 666, and the second gets the
  // remainder, 334. Taking the rest instead of computing it separately keeps each sum exact, which
  // the lines below check for the other amounts.
  EXPECT_EQ(666, a.Tesuryo);
  EXPECT_EQ(334, b.Tesuryo);
  EXPECT_EQ(99, a.Shohizei + b.Shohizei);
  EXPECT_EQ(7, a.Kanrihi + b.Kanrihi);
  EXPECT_EQ(5, a.Kinri + b.Kinri);
  EXPECT_EQ(3, a.TorihikiTax + b.TorihikiTax);
  EXPECT_EQ(1001, a.JotoTax + b.JotoTax);
  EXPECT_EQ(2, b.Origin & 2);
  // Both parts and both former partners lose their links. A purchase still pointing at entry 3
  // with 800 shares would be a link that nobody returns.
  EXPECT_EQ(0, a.KesaiNo[0]);
  EXPECT_EQ(0, b.KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(Slot(1)).KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(Slot(2)).KesaiNo[0]);
  EXPECT_EQ(1, TamaKoteiPending);
  // saved
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(4, TamaRecCount);
}

TEST(KityoSplit, AFullBookRefusesTheSplit) {
  LinkDesk desk({{.pstn = 1, .kind = 0, .kabusu = 100}});
  // Fills each slot with an entry of its own id. A split needs one free slot, so it must be
  // refused before the shares of the entry are reduced: they stay 100 and do not become 50.
  TamaRecCount = TamaRecMax;
  for (int32_t k = 2; k <= TamaRecMax; ++k) TamaRec(k) = Make({.pstn = k, .kabusu = 1});
  Open(1);
  const platform::Status st = KityoSplit(50, EntryShown());
  EXPECT_FALSE(st);
  EXPECT_EQ(TamaRecMax, TamaRecCount);
  EXPECT_EQ(100, TamaRec(1).Kabusu);
}

TEST(KityoCopy, TheCopyIsNewUnlinkedAndUnfixed) {
  LinkDesk desk({{.pstn = 1, .kind = 0, .kabusu = 100},
                 {.pstn = 2, .kind = 2, .kabuka = 50000, .kabusu = 100, .t = 300, .kesai = {1}, .kesaiVol = {100}}});
  // Set after booking, so that the cleared mark in the copy is a real change and not just the
  // starting value.
  TamaRec(2).Kotei = 1;
  Open(2);
  KityoCopy();
  const TamaRecordType& w = KityoWork();
  EXPECT_TRUE(KityoIsNew());
  // The next free id after 1 and 2. The copy exists in W alone for now: the record count stays 2
  // until the entry is stored.
  EXPECT_EQ(3, w.Pstn);
  EXPECT_EQ(0, w.Kotei);
  EXPECT_EQ(1, w.Origin);
  EXPECT_EQ(0, w.KesaiNo[0]);
  EXPECT_EQ(300, w.Tesuryo);
  EXPECT_EQ(100, w.Kabusu);
  EXPECT_EQ(2, TamaRecCount);
}

TEST(KityoFix, PostingsReadBackFromTheTradeRecords) {
  // The weekdays matter: a Monday and a Tuesday can be posted, while the Saturday is there to be
  // refused.
  const int32_t mon = EncodeDay(2020, 6, 1), tue = EncodeDay(2020, 6, 2), sat = EncodeDay(2020, 6, 6);
  LinkDesk desk({{.pstn = 1, .kind = 0, .date = mon, .kabuka = 40000, .kabusu = 1000, .m = 5},
                 {.pstn = 2, .kind = 1, .date = tue, .kabuka = 41000, .kabusu = 200},
                 {.pstn = 3, .kind = 2, .date = tue, .kabuka = 50000, .kabusu = 300},
                 {.pstn = 4, .kind = 3, .date = tue, .kabuka = 52000, .kabusu = 400},
                 {.pstn = 5, .kind = 0, .date = sat, .kabuka = 40000, .kabusu = 100},
                 {.pstn = 6, .kind = 0, .date = tue, .kabuka = 40000, .kabusu = 70000}});
  for (int32_t id : {1, 2, 3, 4}) {
    Open(id);
    platform::Result<KityoFixAct> r = KityoFix(EntryShown());
    ASSERT_TRUE(r) << r.status().Text();
    EXPECT_EQ(KityoFixAct::Fixed, r.Value());
    EXPECT_EQ(1, TamaRec(Slot(id)).Kotei);
  }
  EXPECT_EQ(0, TamaRec(Slot(1)).Kanrihi);
  // Reads the stock's trade records into the shared BaibaiBlock. It is called again after later
  // fixes, since the checks must see what was stored and not what an earlier read left behind.
  ASSERT_TRUE(BaibaiRead(1301));
  // Looks through five places from the given one. Purchases of kinds 0 and 1 are expected in
  // places 1 to 5, sales of kinds 2 and 3 in 6 to 10, and a posting in the wrong half is not
  // found.
  auto find = [](int first, int32_t day, int32_t price) -> const BaibaiRecordType* {
    for (int k = first; k < first + 5; ++k)
      if (BaibaiBlock[k].Hizuke == day && BaibaiBlock[k].Kabuka == price) return &BaibaiBlock[k];
    return nullptr;
  };
  const struct { int first; int32_t day, price; int shares, kind; } want[] = {
      {1, mon, 40000, 1000, 0}, {1, tue, 41000, 200, 1}, {6, tue, 50000, 300, 2}, {6, tue, 52000, 400, 3}};
  for (const auto& w : want) {
    const BaibaiRecordType* r = find(w.first, w.day, w.price);
    ASSERT_NE(nullptr, r) << w.kind;
    EXPECT_EQ(w.shares, r->Kabusu);
    EXPECT_EQ(w.kind, r->Kubun);
    EXPECT_EQ(1, r->Koza);  // the account of the book shown
    EXPECT_EQ(1, r->Syukei);
  }
  // a repeated trade is not posted twice
  TamaRec(Slot(1)).Kotei = 0;
  // The mark was taken off in the book before opening, so W carries it off too. With the mark
  // still on, the press would unlock the entry and the second posting would never be tried.
  Open(1);
  ASSERT_TRUE(KityoFix(EntryShown()));
  ASSERT_TRUE(BaibaiRead(1301));
  int same = 0;
  for (int k = 1; k <= 5; ++k) same += BaibaiBlock[k].Hizuke == mon && BaibaiBlock[k].Kabuka == 40000;
  EXPECT_EQ(1, same);
  // a Saturday is refused and nothing changes
  Open(5);
  platform::Result<KityoFixAct> sat5 = KityoFix(EntryShown());
  EXPECT_FALSE(sat5);
  EXPECT_EQ("市場立会日では有りません。", sat5.status().Message());
  EXPECT_EQ(0, TamaRec(Slot(5)).Kotei);
  // shares past the record's field: refused by the trade records, the entry still fixed
  {
    // Collects the message raised by the refused posting. The fix itself still succeeds, so this
    // message is the only sign that the trade is missing from the records.
    ScriptedDialogs dialogs;
    Open(6);
    ASSERT_TRUE(KityoFix(EntryShown()));
    EXPECT_EQ(1, TamaRec(Slot(6)).Kotei);
    ASSERT_FALSE(dialogs.Shown().empty());
  }
  ASSERT_TRUE(BaibaiRead(1301));
  // The shares field has 16 bits. Stored without a check, 70,000 would turn into 70,000 − 65,536 =
  // 4,464, and that cut value must not appear.
  for (int k = 1; k <= 5; ++k) EXPECT_NE(static_cast<uint16_t>(70000), BaibaiBlock[k].Kabusu);
  // a fixed entry pressed again is only unlocked in W
  Open(1);
  // Unlocking touches W alone. The book keeps the mark until the entry is stored again, so leaving
  // the entry without storing loses nothing.
  EXPECT_EQ(KityoFixAct::Unlocked, KityoFix(EntryShown()).Value());
  EXPECT_EQ(0, KityoWork().Kotei);
  EXPECT_EQ(1, TamaRec(Slot(1)).Kotei);
}

TEST(KityoFix, ABookThatCannotBeSavedLeavesTheTradeRecordsUnposted) {
  const int32_t tue = EncodeDay(2020, 6, 2);
  LinkDesk desk({{.pstn = 1, .kind = 0, .date = tue, .kabuka = 40000, .kabusu = 1000, .m = 5}});
  // Makes the save fail on purpose. The block is lifted right after the attempt, before the
  // checks, so that the second fix further down can save.
  TamaSaveBlocked = 1;
  Open(1);
  const platform::Result<KityoFixAct> r = KityoFix(EntryShown());
  TamaSaveBlocked = 0;
  EXPECT_FALSE(r);
  // The failed fix is undone in the book and in W, including the 5 of Kanrihi, which a successful
  // fix sets to 0.
  EXPECT_EQ(0, TamaRec(Slot(1)).Kotei);
  EXPECT_EQ(0, KityoWork().Kotei);
  EXPECT_EQ(5, KityoWork().Kanrihi);
  // the posting went with the failed save: none is in the trade records
  if (BaibaiRead(1301)) {
    // Covers all ten places, purchases and sales. The read may also fail because nothing was ever
    // posted, which is just as good here.
    for (int k = 1; k <= 10; ++k) EXPECT_FALSE(BaibaiBlock[k].Hizuke == tue && BaibaiBlock[k].Kabuka == 40000) << k;
  }
  // and the fix made afterwards posts it once
  Open(1);
  ASSERT_TRUE(KityoFix(EntryShown()));
  ASSERT_TRUE(BaibaiRead(1301));
  int posted = 0;
  for (int k = 1; k <= 5; ++k) posted += BaibaiBlock[k].Hizuke == tue && BaibaiBlock[k].Kabuka == 40000;
  EXPECT_EQ(1, posted);
  EXPECT_EQ(1, TamaRec(Slot(1)).Kotei);
}

TEST(KityoFix, MoneyChecksAndLinkDateOrder) {
  LinkDesk desk({{.pstn = 1, .code = 300, .kind = 5, .kabuka = 0},
                 {.pstn = 2, .code = 100, .kabuka = 0},
                 {.pstn = 11, .kind = 0, .date = 45003, .kabusu = 100, .kesai = {20}, .kesaiVol = {100}},
                 {.pstn = 12, .kind = 0, .date = 45002, .kabusu = 100, .kesai = {20}, .kesaiVol = {100}},
                 {.pstn = 13, .kind = 0, .date = 45001, .kabusu = 100, .kesai = {20}, .kesaiVol = {100}},
                 {.pstn = 20, .code = 1301, .kind = 2, .date = 45010, .kabusu = 300, .kesai = {11, 12, 13},
                  .kesaiVol = {100, 100, 100}}});
  Open(1);
  platform::Result<KityoFixAct> r = KityoFix(EntryShown());
  EXPECT_FALSE(r);
  EXPECT_EQ("金額が有りません", r.status().Message());
  Open(2);
  // This entry has price 0 as well and is still accepted, so a missing price by itself is no
  // ground for refusal.
  EXPECT_TRUE(KityoFix(EntryShown()));
  TamaRecordType w = TamaRec(Slot(20));
  KityoLinkDateOrder(w);
  // The result of one pass of neighbour swaps by date. Entry 11 (45003) changes places with 12
  // (45002), then with 13 (45001), which brings the latest to the end. 12 and 13 are not compared
  // with each other afterwards.
  EXPECT_EQ(std::vector<int32_t>({12, 13, 11, 0}), Ids(w.KesaiNo));
}

TEST(KityoDelete, TheEntryGoesWithEveryLinkToIt) {
  LinkDesk desk({{.pstn = 1, .kind = 0, .kabusu = 100, .kesai = {2}, .kesaiVol = {100}},
                 {.pstn = 2, .kind = 2, .kabusu = 100, .kesai = {1}, .kesaiVol = {100}}});
  Open(2);
  // The partner's link has to go together with the entry, otherwise it would name an id that no
  // longer resolves.
  ASSERT_TRUE(KityoDelete(EntryShown()));
  EXPECT_EQ(1, TamaRecCount);
  EXPECT_EQ(0, TamaRec(1).KesaiNo[0]);
  EXPECT_EQ("3行  1301  名 の記帳データーを削除しますか？", KityoDeleteText("3", "1301", "名"));
}

// --- settle and deliver ----------------------------------------------------------------------

KityoShareAskFn ShareAnswer(std::string a, int32_t* proposal = nullptr, std::string* word = nullptr) {
  // Also passes on the word shown in the question, which can differ from the word the operation
  // was called with. Either pointer may be null.
  return [a, proposal, word](const std::string& w, int32_t p) {
    if (proposal) *proposal = p;
    if (word) *word = w;
    return a;
  };
}

TEST(KityoKesai, DeliveryAndSettlementLinkTheSource) {
  Book({{.pstn = 1, .kind = 1, .date = 45000, .kabuka = 40000, .kabusu = 1000},
        {.pstn = 2, .kind = 0, .date = 45000, .kabuka = 40000, .kabusu = 1000, .t = 500, .kesai = {9},
         .kesaiVol = {300}},
        {.pstn = 9, .kind = 2, .date = 45001, .kabuka = 40000, .kabusu = 300, .kesai = {2}, .kesaiVol = {300}}});
  // Set on the source so that the 0 expected in the prepared entry shows a reset and not a copied
  // value.
  TamaRec(1).KozaKubun = 1;
  // delivery of 1,000 answered 600
  Open(1);
  int32_t proposal = 0;
  std::string word;
  auto r = KityoGenbikiWatasi("現引", ShareAnswer("600", &proposal, &word));
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ("現引", word);
  EXPECT_EQ(1000, proposal);
  EXPECT_EQ(33, KityoWork().Kubun);
  EXPECT_EQ(600, KityoWork().Kabusu);
  EXPECT_EQ(0, KityoWork().KozaKubun);
  EXPECT_EQ(1, KityoWork().KesaiNo[0]);
  EXPECT_TRUE(KityoIsNew());
  // The source's side of the link is in the book at once, although the prepared entry exists only
  // in W. The source is also marked fixed by this.
  const TamaRecordType& s = TamaRec(Slot(1));
  EXPECT_EQ(KityoWork().Pstn, s.KesaiNo[0]);
  EXPECT_EQ(600, s.KesaiVol[0]);
  EXPECT_EQ(1, s.Kotei);
  // the prepared entry stored: the next delivery proposes 400 into slot 2
  TamaRec(++TamaRecCount) = KityoWork();
  // W holds the delivery just prepared, so the source must be opened again before the next one is
  // made from it.
  Open(1);
  // An empty answer accepts the proposal here, unlike the click in the matching grid, where it is
  // refused.
  ASSERT_TRUE(KityoGenbikiWatasi("現引", ShareAnswer("", &proposal)));
  EXPECT_EQ(400, proposal);
  EXPECT_EQ(KityoWork().Pstn, TamaRec(Slot(1)).KesaiNo[1]);
  // settling a purchase with 300 settled proposes 700
  Open(2);
  auto k = KityoKesai("現売", ShareAnswer("", &proposal, &word));
  ASSERT_TRUE(k);
  EXPECT_EQ(700, proposal);
  EXPECT_EQ("売決裁", word);
  EXPECT_EQ(2, KityoWork().Kubun);
  EXPECT_EQ(40000, KityoWork().Kabuka);
  // The source's fee of 500 is not carried over and the date starts at 0; both belong to the new
  // trade. The price is taken over.
  EXPECT_EQ(0, KityoWork().Tesuryo);
  EXPECT_EQ(0, KityoWork().YakujoDate);
  EXPECT_EQ(4, KityoWork().Origin);
}

TEST(KityoKesai, RefusalsChangeNothing) {
  Book({{.pstn = 1, .kind = 1, .kabuka = 40000, .kabusu = 1000, .kesai = {5, 6, 7, 8}, .kesaiVol = {100, 100, 100, 100}},
        {.pstn = 2, .kind = 0, .kabuka = 40000, .kabusu = 1000}});
  auto unchanged = [&](const char* what, platform::Status st) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(st);
  };
  std::vector<TamaRecordType> before;
  // Copies from before the first call. The lambda above checks just the failed status; that the
  // book stayed as it was is proved by the byte comparison at the end.
  for (int k = 0; k <= 4; ++k) before.push_back(TamaRec(k));
  Open(1);
  // Only 400 of the 1,000 shares are settled, so one more share would fit. It is the lack of a
  // fifth slot that refuses the delivery.
  unchanged("no free slot", KityoGenbikiWatasi("現引", ShareAnswer("1")).status());
  EXPECT_EQ("データーが不整合です。", KityoGenbikiWatasi("現引", ShareAnswer("1")).status().Message());
  Open(2);
  unchanged("answer too large", KityoKesai("現売", ShareAnswer("1001")).status());
  unchanged("answer zero", KityoKesai("現売", ShareAnswer("0")).status());
  // the source not found (W's id is nowhere in the book)
  KityoWork().Pstn = 77;
  unchanged("source missing", KityoKesai("現売", ShareAnswer("1")).status());
  // a new entry not yet stored
  KityoWork().Pstn = 2;
  // A current line one past the last record marks W as an entry not yet in the book. Its id alone
  // would not tell, as id 2 does exist there.
  TamaCurLine = TamaRecCount + 1;
  const platform::Status st = KityoKesai("現売", ShareAnswer("1")).status();
  EXPECT_EQ("この玉帳データーは未記帳の新規データーです。\r\r現売の元となる取引を先に記帳して下さい。", st.Message());
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(0, std::memcmp(&before[k], &TamaRec(k), sizeof(TamaRecordType))) << k;
}

TEST(KityoKesai, ASecondSaleOfAReceivedDeliveryTakesTheNextDeliverySlot) {
  Book({{.pstn = 1, .kind = 33, .kabuka = 40000, .kabusu = 1000, .ref = {7}, .refVol = {400}},
        {.pstn = 7, .kind = 2, .kabuka = 40000, .kabusu = 400, .kesai = {1}, .kesaiVol = {400}}});
  Open(1);
  int32_t proposal = 0;
  ASSERT_TRUE(KityoKesai("現売", ShareAnswer("", &proposal)));
  EXPECT_EQ(600, proposal);
  // Sales of a received delivery are noted in its delivery list, behind the earlier one: 1,000 −
  // 400 leaves 600 for the second. The new sale's id is read from W after the call.
  EXPECT_EQ(std::vector<int32_t>({7, KityoWork().Pstn, 0, 0}), Ids(TamaRec(1).Ref));
  EXPECT_EQ(600, TamaRec(1).RefVol[1]);
}

TEST(KityoZoom, PressedTwiceGivesTheWidthBack) {
  // The width to return to is kept in shared state, so it is reset first. The first press
  // remembers 1,000 and gives 350, and the second gives the 1,000 back. The caption names what the
  // next press will do.
  KityoState.TamaFormFullWidth = 0;
  std::string caption;
  EXPECT_EQ(350, TamaZoomWidth(300, 1000, caption));
  EXPECT_EQ("拡大", caption);
  EXPECT_EQ(1000, TamaZoomWidth(300, 350, caption));
  EXPECT_EQ("縮小", caption);
}

// --- random steps keep the links sound ------------------------------------------------------

TEST(TamaLinkProperty, RandomStepsKeepEveryLinkSound) {
  LinkDesk desk;
  // A constant seed makes a failing step come up again on the next run. The plain remainder is
  // used because the results of the standard distributions may differ between libraries.
  std::mt19937 rng(20261213);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const uint8_t kinds[] = {0, 1, 2, 3, 5, 9, 11, 33, 128, 130, 132};
  Book({});
  for (int k = 1; k <= 40; ++k)
    TamaRec(k) = Make({.pstn = k, .kind = kinds[pick(11)], .date = 45000 + pick(10), .kabuka = 40000 + 1000 * pick(2),
                       .kabusu = 100 * (1 + pick(10)), .t = pick(1000)});
  TamaRecCount = 40;
  for (int32_t k = 1; k <= TamaRecCount; ++k) TamaRec(k).LineNo = k;
  ASSERT_TRUE(BookSave());
  int linked = 0, unlinked = 0;
  for (int step = 0; step < 3000; ++step) {
    const int32_t w = 1 + pick(TamaRecCount);
    Open(TamaRec(w).Pstn);
    // Six of ten steps click, the others release, split, copy or delete. The bounds of 80 and 10
    // records keep the book from filling up or running empty.
    const int op = pick(10);
    if (op < 6) {
      // click a candidate (often one W is linked to) and answer anything
      // from nonsense to too many, often the proposal
      int32_t c = 1 + pick(TamaRecCount);
      const TamaRecordType& wk = KityoWork();
      // Picking among four slots can hit an empty one, whose id is 0. The test for c == 0 below
      // skips that step.
      if (pick(3) == 0 && (wk.KesaiNo[0] || wk.Ref[0])) c = Slot(wk.KesaiNo[0] ? wk.KesaiNo[pick(4)] : wk.Ref[0]);
      if (c == 0 || !AitaiIsCandidate(KityoWork(), TamaRec(c))) continue;  // the grid lists candidates only
      const int how = pick(7);
      const int32_t any = pick(1200);
      const AitaiAct act = AitaiClick(c, [&](int32_t proposal) {
        const std::string answers[] = {"", "x", "0", std::to_string(any), "99999"};
        // Choices 0 to 4 give the fixed texts, 5 the exact proposal and 6 something between 1 and
        // the proposal. The max keeps pick from dividing by zero when nothing is proposed.
        return how < 5 ? answers[how] : std::to_string(proposal - (how == 6 ? pick(std::max(proposal, 1)) : 0));
      }).Act;
      linked += act == AitaiAct::Linked;
      unlinked += act == AitaiAct::Unlinked;
      // The click has already written the partner's side into the book. W must be stored as well,
      // or the partner would point to a record that does not point back.
      TamaRec(w) = KityoWork();
    } else if (op == 6) {
      (void)AitaiKaijo();
      TamaRec(w) = KityoWork();
    } else if (op == 7 && KityoWork().Kabusu > 1 && TamaRecCount < 80) {
      // Gives 1 to Kabusu − 1, so both parts keep at least one share.
      ASSERT_TRUE(KityoSplit(1 + pick(KityoWork().Kabusu - 1), EntryShown()));
    } else if (op == 8 && TamaRecCount < 80) {
      KityoCopy();
      ASSERT_TRUE(KityoToTama(EntryShown()));
    } else if (op == 9 && TamaRecCount > 10) {
      ASSERT_TRUE(KityoDelete(EntryShown()));
    }
    TamaCurLine = 0;
    ExpectSound(("step " + std::to_string(step)).c_str());
    // Stops at the first unsound state, since later steps would only repeat the damage and hide
    // the step that caused it.
    if (HasFailure()) break;
  }
  // the steps did link and unlink
  EXPECT_GT(linked, 40);
  EXPECT_GT(unlinked, 5);
}
