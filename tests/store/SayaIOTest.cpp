/*
 * Checks the pair list file and the pair settings file by writing them as raw bytes, loading them
 * into globals, saving them again and comparing. The state is shared: SayaListPath names the file
 * a load or save works on, SayaListCount and SayaListTable hold the list, and CurSayaIndex and
 * SayaDrawnRow point into it, so path, count and slots have to be set before the calls that use
 * them. Clearing the table between a save and a load makes sure that what is checked came from the
 * file. Other tests touch no file and check the sorts, and how the current row and the drawn row
 * follow their pair when the table changes.
 */
#include <cstring>
#include <functional>
#include <vector>

#include "FileHelpers.h"
#include "StoreFixture.h"

namespace {
// The whole record is zeroed first, so two records made alike compare byte for byte. The entry
// date follows the number: number 2 gives 45002, which is how two pairs of one code come to differ
// in more than their position.
SayaPairRecordType Pair(int32_t code, int32_t number = 0) {
  SayaPairRecordType p;
  std::memset(static_cast<void*>(&p), 0, sizeof(p));
  p.Number = number;
  p.PairCode = code;
  p.UnitA = 1;
  p.UnitB = 2;
  p.ShikakeDate = 45000 + number;
  p.ShikakeKabukaA = 123400;
  p.Soukan = 0.8f;
  return p;
}

// The file's header has the size of a pair record and is built from the same type here: Number
// carries the count and Flags of 128 is the mark. The same record closes the file after the last
// pair.
SayaPairRecordType Header(int32_t count) {
  SayaPairRecordType h;
  std::memset(static_cast<void*>(&h), 0, sizeof(h));
  h.Number = count;
  h.TamaNo = 44000;
  h.PairCode = SayaDeletedCode;
  h.Flags = 128;
  return h;
}

// A failed ASSERT returns from this helper alone; the calling test records the failure and goes
// on.
void WritePairFile(const std::string& path, const std::vector<SayaPairRecordType>& recs) {
  std::string b;
  for (const auto& r : recs) b.append(reinterpret_cast<const char*>(&r), sizeof(r));
  ASSERT_TRUE(platform::WriteWholeFile(path, b));
}

// Slot 0 belongs to the header, so the pairs run from 1 to SayaListCount inclusive.
std::vector<int32_t> LoadedCodes() {
  std::vector<int32_t> v;
  for (int i = 1; i <= SayaListCount; ++i) v.push_back(SayaListTable[i].PairCode);
  return v;
}
}  // namespace

TEST_F(StoreTest, PairListOfThreeIsFiveHundredBytes) {
  SayaListPath = SayaFolder + "鞘注目.TRY";
  SayaListCount = 3;
  SayaListTable[1] = Pair(13017203, 1);
  SayaListTable[2] = Pair(29146758, 2);
  SayaListTable[3] = Pair(72039984, 3);
  EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  // Records are 100 bytes: the header, three pairs and the closing copy of the header make 5 *
  // 100.
  EXPECT_EQ(platform::FileSize(SayaListPath), 500);
  std::string b = Bytes(SayaListPath);
  SayaListHeaderRecordType h0, h4;
  std::memcpy(&h0, b.data(), 100);
  // The closing copy follows the three pairs, at record 4, hence byte 400.
  std::memcpy(&h4, b.data() + 400, 100);
  EXPECT_EQ(h0.Count, 3);
  // The pairs' entry dates are 45001 to 45003, so this date cannot have been taken from one of
  // them.
  EXPECT_EQ(h0.SaveDate, 45000);
  EXPECT_EQ(h0.EndCode, 99999999);
  EXPECT_EQ(h0.Mark, 128);
  for (uint8_t c : h0.Rest) ASSERT_EQ(c, 0);
  // Both ends of the file must be equal in all 100 bytes, not just in the fields checked above.
  EXPECT_EQ(std::memcmp(&h0, &h4, 100), 0);
}

TEST_F(StoreTest, PairListSurvivesLoadAndSaveByteForByte) {
  SayaListPath = SayaFolder + "鞘保有.TRY";
  WritePairFile(SayaListPath, {Header(3), Pair(13017203, 1), Pair(29146758, 2), Pair(72039984, 3), Header(3)});
  EXPECT_TRUE(SayaListLoad());
  ASSERT_EQ(LoadedCodes(), (std::vector<int32_t>{13017203, 29146758, 72039984}));
  // A load makes the first pair the current one.
  EXPECT_EQ(CurSayaIndex, 1);
  EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  // The comparison is between two saves, not with the handmade file: that one's header has 44000
  // where a save puts its own date.
  std::string first = Bytes(SayaListPath);
  // Wipes slots 0 to 10, so the second save can write nothing but what the load brought back.
  SayaListClear(0, 10);
  EXPECT_TRUE(SayaListLoad());
  EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  EXPECT_EQ(Bytes(SayaListPath), first);
  EXPECT_EQ(SayaListTable[2].ShikakeDate, 45002);
  EXPECT_FLOAT_EQ(SayaListTable[3].Soukan, 0.8f);
}

// The header's count says how many records to look at, not how many pairs there are. With a header
// of 5 and the codes 13017203, deleted, 29146758, 0, 72039984, the deleted and the zero record are
// skipped, the rest close up and the count becomes 3. A file that ends early gives the pairs it
// holds.
TEST_F(StoreTest, PairListLoadCountsOnlyLivePairs) {
  struct Case { const char* what; std::vector<SayaPairRecordType> recs; std::vector<int32_t> want; };
  std::vector<Case> cases = {
      {"header says 0", {Header(0), Header(0)}, {}},
      {"deleted pair in the middle", {Header(5), Pair(13017203), Pair(SayaDeletedCode), Pair(29146758), Pair(0),
                                      Pair(72039984), Header(5)},
       {13017203, 29146758, 72039984}},
      {"deleted pairs last", {Header(3), Pair(13017203), Pair(29146758), Pair(SayaDeletedCode), Header(3)},
       {13017203, 29146758}},
      {"file shorter than its header", {Header(4), Pair(13017203), Pair(29146758)}, {13017203, 29146758}},
      {"header without its mark", {[] { auto h = Header(1); h.Flags = 0; return h; }(), Pair(13017203), Header(1)},
       {13017203}},
  };
  SayaListPath = SayaFolder + "鞘任意.TRY";
  for (const auto& c : cases) {
    WritePairFile(SayaListPath, c.recs);
    // Without this, pairs of the case before could still lie in the slots.
    SayaListClear(0, 10);
    EXPECT_TRUE(SayaListLoad());
    EXPECT_EQ(LoadedCodes(), c.want) << c.what;
    // The mark is in memory after every case, also the one whose header was written with Flags 0.
    EXPECT_EQ(SayaListTable[0].Flags, 128) << c.what;
    // Saved again, every live pair is still there.
    EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    // The second round shows that the closed-up list was saved with a matching count, so nothing
    // is lost or brought back.
    SayaListClear(0, 10);
    EXPECT_TRUE(SayaListLoad());
    EXPECT_EQ(LoadedCodes(), c.want) << c.what << " (after save)";
  }
}

// A pair list holding more pairs than a list takes is not read at all: read
// in part, its next save would drop the pairs past the limit. The file is
// never written from it, and stays byte for byte; a list of exactly the
// limit reads whole.
TEST_F(StoreTest, APairListPastTheLimitIsLeftUnreadAndNeverWritten) {
  SayaListPath = SayaFolder + "大量.TRY";
  // The two counts lie on either side of the limit: the first must load whole, the second must be
  // refused.
  for (const int32_t count : {SayaListMax, SayaListMax + 1}) {
    SCOPED_TRACE(count);
    std::vector<SayaPairRecordType> recs{Header(count)};
    // The last four digits of the code run from 1338 to 3337 and then start over, so codes may
    // repeat; the number k + 1 stays different for each pair.
    for (int32_t k = 0; k < count; ++k) recs.push_back(Pair(13011338 + k % 2000, k + 1));
    recs.push_back(Header(count));
    WritePairFile(SayaListPath, recs);
    std::string before;
    ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, before));
    const platform::Status read = SayaListLoad();
    if (count == SayaListMax) {
      EXPECT_TRUE(read) << read.Text();
      EXPECT_EQ(SayaListCount, SayaListMax);
      continue;
    }
    ASSERT_FALSE(read);
    // The message has to speak of the limit, so that the refusal is not mistaken for some other
    // read failure.
    EXPECT_NE(read.Text().find("上限"), std::string::npos) << read.Text();
    // After the refused load the table does not hold this file's list, so a save to the same path
    // must fail as well.
    EXPECT_FALSE(SayaListSave(store::WholeListSubject(SayaListPath)));
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, after));
    EXPECT_TRUE(before == after) << "the list past the limit was written over";
  }
}

TEST_F(StoreTest, MissingPairListLoadsEmpty) {
  SayaListPath = SayaFolder + "なし.TRY";
  // A count left over from another list: a load that found no file and simply returned would leave
  // the 4 standing.
  SayaListCount = 4;
  EXPECT_TRUE(SayaListLoad());
  EXPECT_EQ(SayaListCount, 0);
}

TEST_F(StoreTest, PairListSaveToEndStopsAtTheEndSlot) {
  SayaListPath = SayaFolder + "鞘基本.TRY";
  SayaListClear(0, 10);
  SayaListTable[1] = Pair(13017203);
  SayaListTable[2] = Pair(29146758);
  SayaListTable[3] = Pair(SayaDeletedCode);
  SayaListTable[4] = Pair(72039984);
  // This save finds the length from the table itself and sets SayaListCount. Slots 1 and 2 are
  // live and slot 3 holds the deleted code, so the count is 2; the live pair in slot 4 lies past
  // the end and is not written.
  EXPECT_TRUE(SayaListSaveToEnd(store::WholeListSubject(SayaListPath)));
  EXPECT_EQ(SayaListCount, 2);
  // Two pairs with the header and its closing copy: 4 * 100 bytes.
  EXPECT_EQ(platform::FileSize(SayaListPath), 400);
  SayaListClear(0, 10);
  EXPECT_TRUE(SayaListLoad());
  EXPECT_EQ(LoadedCodes(), (std::vector<int32_t>{13017203, 29146758}));

  // No end slot anywhere: the list ends at the table's capacity.
  for (int i = 1; i <= SayaListMax + 2; ++i) SayaListTable[i] = Pair(13017203);
  EXPECT_TRUE(SayaListSaveToEnd(store::WholeListSubject(SayaListPath)));
  EXPECT_EQ(SayaListCount, SayaListMax);
  // SayaListMax + 2 slots were filled, but SayaListMax pairs are written; the 2 in this size is
  // the header and its closing copy.
  EXPECT_EQ(platform::FileSize(SayaListPath), 100 * (SayaListMax + 2));
}

TEST_F(StoreTest, OldPairListIsMovedAsideAndConverted) {
  // Builds one record of the old layout: 408 bytes with fields at fixed offsets, zero wherever
  // nothing is put. The values differ from field to field, so a field copied from a wrong offset
  // shows up in the checks below.
  auto oldRecord = [](int32_t number, int32_t code) {
    std::string r(408, '\0');
    auto put = [&](size_t off, const void* v, size_t n) { std::memcpy(r.data() + off, v, n); };
    int32_t tama = 23001, ua = 3, ub = 4, sd = 44900, sa = 150000, sb = 98000, kd = 45010, ka = 160000, kb = 90000, key = 77;
    float soukan = 0.91f, tanri = 1.5f, fukuri = 1.7f, score = 12.5f;
    uint8_t flags = 2, gyoshu = 36;
    put(0, &number, 4); put(4, &tama, 4); put(8, &code, 4); put(16, &flags, 1);
    put(116, &soukan, 4); put(132, &ua, 4); put(136, &ub, 4);
    put(152, &sd, 4); put(156, &sa, 4); put(160, &sb, 4); put(164, &kd, 4); put(168, &ka, 4); put(172, &kb, 4);
    put(228, &gyoshu, 1); put(240, &tanri, 4); put(244, &fukuri, 4); put(248, &key, 4); put(252, &score, 4);
    return r;
  };
  const int n = 5;
  // Record 0 is the old header and carries the count in its number. The old file is 6 * 408 bytes,
  // with no closing record.
  std::string file = oldRecord(n, 0);
  for (int i = 1; i <= n; ++i) file += oldRecord(i, 13017203 + i);
  SayaListPath = SayaFolder + "鞘旧.TRY";
  ASSERT_TRUE(platform::WriteWholeFile(SayaListPath, file));
  ASSERT_TRUE(platform::WriteWholeFile(SayaFolder + "鞘旧-1.Try", "taken"));

  EXPECT_TRUE(SayaListLoad());
  // With the name ending in -1 occupied, the old file goes to the name ending in 2, unchanged, and
  // the occupant keeps its content.
  EXPECT_EQ(Bytes(SayaFolder + "鞘旧2.Try"), file);
  EXPECT_EQ(Bytes(SayaFolder + "鞘旧-1.Try"), "taken");
  EXPECT_EQ(SayaListPath, SayaFolder + "鞘旧.TRY");
  // The converted list takes over the old path in the new layout: n pairs, header and closing
  // copy, 700 bytes.
  EXPECT_EQ(platform::FileSize(SayaListPath), 100 * (n + 2));
  SayaListClear(0, 10);
  // The first load converted the file; this one reads the converted file, so the fields below have
  // been through the disk.
  EXPECT_TRUE(SayaListLoad());
  ASSERT_EQ(SayaListCount, n);
  const auto& p = SayaListTable[2];
  EXPECT_EQ(p.Number, 2);
  EXPECT_EQ(p.TamaNo, 23001);
  // Old record i was written with code 13017203 + i, so slot 2 holds 13017205.
  EXPECT_EQ(p.PairCode, 13017205);
  EXPECT_EQ(p.Flags, 2);
  EXPECT_EQ(p.UnitA, 3);
  EXPECT_EQ(p.UnitB, 4);
  EXPECT_EQ(p.ShikakeDate, 44900);
  EXPECT_EQ(p.ShikakeKabukaA, 150000);
  EXPECT_EQ(p.ShikakeKabukaB, 98000);
  EXPECT_EQ(p.KessaiDate, 45010);
  EXPECT_EQ(p.KessaiKabukaA, 160000);
  EXPECT_EQ(p.KessaiKabukaB, 90000);
  // The old record was given no value for this date or the next, so both come out as zero.
  EXPECT_EQ(p.KariShikakeDate, 0);
  EXPECT_EQ(p.SimDate, 0);
  EXPECT_FLOAT_EQ(p.TanriBairitsu, 1.5f);
  EXPECT_FLOAT_EQ(p.FukuriBairitsu, 1.7f);
  EXPECT_EQ(p.SortKey, 77);
  EXPECT_EQ(p.GyoshuCode, 36);
  EXPECT_FLOAT_EQ(p.Soukan, 0.91f);
  EXPECT_FLOAT_EQ(p.KumiawaseScore, 12.5f);
}

// Both bounds belong to the cleared range. A cleared slot is not all zero: each leg keeps one
// unit, also where the slot held 7 before.
TEST_F(StoreTest, PairListClearLeavesOneUnitPerLeg) {
  SayaListTable[3] = Pair(13017203);
  SayaListTable[3].UnitA = 7;
  SayaListClear(2, 3);
  for (int i : {2, 3}) {
    EXPECT_EQ(SayaListTable[i].PairCode, 0);
    EXPECT_EQ(SayaListTable[i].ShikakeDate, 0);
    EXPECT_EQ(SayaListTable[i].UnitA, 1);
    EXPECT_EQ(SayaListTable[i].UnitB, 1);
  }
}

TEST_F(StoreTest, PairListSortsOrderByTheirKeys) {
  std::vector<int32_t> codes = {72039984, SayaDeletedCode, 13017203, 29146758, 16052914};
  SayaListCount = static_cast<int32_t>(codes.size());
  for (int i = 1; i <= SayaListCount; ++i) {
    SayaListTable[i] = Pair(codes[static_cast<size_t>(i - 1)]);
    // Dates fall from 49 to 45 by starting slot while the sort keys rise from 10 to 50 and Soukan
    // from 0.1 to 0.5. Each expected order below can therefore be traced back to the starting
    // slots.
    SayaListTable[i].ShikakeDate = 50 - i;
    SayaListTable[i].SortKey = i * 10;
    SayaListTable[i].Soukan = 0.1f * static_cast<float>(i);
  }
  SayaListCodeSort();
  // The deleted code is higher than the live ones here, so sorting by code moves deleted pairs
  // behind them.
  EXPECT_EQ(LoadedCodes(), (std::vector<int32_t>{13017203, 16052914, 29146758, 72039984, SayaDeletedCode}));
  // Values are collected as double so that one helper serves fields of different types.
  auto field = [](auto get) {
    std::vector<double> v;
    for (int i = 1; i <= SayaListCount; ++i) v.push_back(get(SayaListTable[i]));
    return v;
  };
  SayaListDateSort(1, 5);
  EXPECT_EQ(field([](const auto& p) { return p.ShikakeDate; }), (std::vector<double>{45, 46, 47, 48, 49}));
  // A last argument of 0 sorts the keys downwards. The date sort has already left them at 50 to
  // 10, so this order must stay as it is.
  SayaListKeySort(1, 5, 0);
  EXPECT_EQ(field([](const auto& p) { return p.SortKey; }), (std::vector<double>{50, 40, 30, 20, 10}));
  SayaListKeySort(1, 5, 1);
  EXPECT_EQ(field([](const auto& p) { return p.SortKey; }), (std::vector<double>{10, 20, 30, 40, 50}));
  // The flag works the other way round from SayaListKeySort: 1 puts the highest Soukan first, 0
  // the lowest. Since Soukan is SortKey / 100, the keys show the order.
  SayaListSoukanSort(1);
  EXPECT_EQ(field([](const auto& p) { return p.SortKey; }), (std::vector<double>{50, 40, 30, 20, 10}));
  SayaListSoukanSort(0);
  EXPECT_EQ(field([](const auto& p) { return p.SortKey; }), (std::vector<double>{10, 20, 30, 40, 50}));
}

// The current pair followed through an order, and put back after a command
// that moved it: two pairs of one code are told apart by their records; a
// pair whose record changed is found by its code (its position number first);
// a pair gone from the list leaves the row within the list.
TEST_F(StoreTest, TheCurrentPairIsFollowedToItsNewRow) {
  auto list = [](std::vector<SayaPairRecordType> pairs) {
    SayaListCount = static_cast<int32_t>(pairs.size());
    for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i] = pairs[size_t(i - 1)];
  };
  // twins: the same code, the second with another entry date
  list({Pair(72039984, 1), Pair(13017203, 2), Pair(13017203, 3), Pair(29146758, 4)});
  CurSayaIndex = 3;
  SayaPairKeep kept = SayaPairKeep::Take();
  // The keys are rewritten after Take, so the pair must be found although its SortKey is no longer
  // the one it had then. Negated numbers sorted upwards reverse the list: -4, -3, -2, -1.
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].SortKey = -SayaListTable[i].Number;
  SayaListKeySort(1, SayaListCount, 1);  // 4 3 2 1
  kept.Follow();
  EXPECT_EQ(2, CurSayaIndex);
  // Row 3 has its twin at row 2; the number shows that the right one of the two was followed.
  EXPECT_EQ(3, SayaListTable[CurSayaIndex].Number);
  // a command that moved the row without reordering: the row comes back
  kept = SayaPairKeep::Take();
  CurSayaIndex = 4;
  kept.Restore();
  EXPECT_EQ(2, CurSayaIndex);

  // the record changed on the way (its flags turned): the same code, the same position number first
  list({Pair(72039984, 1), Pair(13017203, 2), Pair(13017203, 3)});
  SayaListTable[2].TamaNo = 24001;
  SayaListTable[3].TamaNo = 24002;
  CurSayaIndex = 3;
  kept = SayaPairKeep::Take();
  // Flags go from 0 to 7, so no record in the list equals the kept one any more and the search has
  // to fall back on the code.
  SayaListTable[3].Flags ^= 7;
  std::swap(SayaListTable[1], SayaListTable[3]);
  kept.Follow();
  // After the swap rows 1 and 2 both have code 13017203, with numbers 3 and 2; number 3 decides
  // for row 1.
  EXPECT_EQ(1, CurSayaIndex);

  // gone from the list: the row stays, within the list
  list({Pair(72039984, 1), Pair(13017203, 2), Pair(29146758, 3)});
  CurSayaIndex = 3;
  kept = SayaPairKeep::Take();
  // The pair still lies in slot 3 but is past the count, so it must not be found there; row 3 is
  // brought down to the last row, 2.
  SayaListCount = 2;
  kept.Follow();
  EXPECT_EQ(2, CurSayaIndex);

  // a slot outside the list (the typed pair, a new pair) is left as it was
  CurSayaIndex = -1;
  kept = SayaPairKeep::Take();
  CurSayaIndex = 1;
  kept.Follow();
  // Follow puts -1 back although the current row was set to 1 in between.
  EXPECT_EQ(-1, CurSayaIndex);
}

// The row of the pair the spread chart draws, through what the list's
// windows do under it: an order moves it with its record (whatever row is
// current); a deletion before it shifts it; its own deletion leaves no row,
// even where a pair of the same codes with an entry of its own closes up
// into it; an edit at its row before the order is the pair drawn; another
// list in hand leaves it alone.
TEST_F(StoreTest, TheRowDrawnFollowsThePairDrawn) {
  // The paths just tell one list from another; nothing is loaded or saved under them in this test.
  const std::string drawnList = "/p/鞘基本.TRY";
  auto list = [](std::vector<SayaPairRecordType> pairs) {
    SayaListCount = static_cast<int32_t>(pairs.size());
    for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i] = pairs[size_t(i - 1)];
  };
  // With four pairs numbered 1 to 4 this moves row r to row 5 - r, so a drawn row 3 becomes 2 and
  // a drawn row 2 becomes 3.
  auto reverse = [] {
    for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].SortKey = -SayaListTable[i].Number;
    SayaListKeySort(1, SayaListCount, 1);
  };
  // Removes row n by moving the later rows up, without any word to the drawn row: what happened
  // has to be worked out by Follow. For the last row the loop does not run and just the count
  // drops.
  auto closeUp = [](int32_t n) {
    for (int32_t i = n; i < SayaListCount; ++i) SayaListTable[i] = SayaListTable[i + 1];
    --SayaListCount;
  };
  struct Case {
    const char* what;
    int32_t drawn, current;
    std::string inHand;  // the list in hand
    std::function<void()> kept;  // run between SayaPairKeep::Take and Follow
    std::function<void()> plain;  // run without it
    // The drawn row expected afterwards: 0 when its pair is gone, -1 for the typed pair, which is
    // no row of the list.
    int32_t want;
  };
  // In the deletion at row 2, the twin with date 45003 moves into the place of the one with 45002;
  // the code alone would match, yet 0 is wanted. The slot removal cases change no record:
  // SayaDrawnRowRemoved is told the row and adjusts the drawn row by comparing numbers.
  const std::vector<Case> cases = {
      {"an order, the pair drawn current", 3, 3, drawnList, reverse, nullptr, 2},
      {"an order, the copy current", 3, 2, drawnList, reverse, nullptr, 2},
      {"an order, the other copy drawn", 2, 3, drawnList, reverse, nullptr, 3},
      {"its row deleted: the copy closes up into it", 2, 1, drawnList, [&] { closeUp(2); }, nullptr, 0},
      {"a row before it deleted", 3, 1, drawnList, [&] { closeUp(1); }, nullptr, 2},
      {"a row after it deleted", 2, 1, drawnList, [&] { closeUp(4); }, nullptr, 2},
      {"its entry edited at its row, then an order", 3, 1, drawnList, reverse,
       [] { SayaListTable[3].ShikakeDate = 46000; }, 2},
      {"another list in hand ordered", 3, 3, "/p/鞘注目.TRY", reverse, nullptr, 3},
      {"slot removal at its row", 2, 2, drawnList, nullptr, [] { SayaDrawnRowRemoved(2); }, 0},
      {"slot removal before it", 3, 3, drawnList, nullptr, [] { SayaDrawnRowRemoved(1); }, 2},
      {"slot removal after it", 2, 2, drawnList, nullptr, [] { SayaDrawnRowRemoved(3); }, 2},
      {"slot removal in another list", 3, 3, "/p/鞘注目.TRY", nullptr, [] { SayaDrawnRowRemoved(1); }, 3},
      {"the typed pair", -1, -1, drawnList, reverse, [] { SayaDrawnRowRemoved(1); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // twins at 2 and 3: the same code, the second with another entry date
    list({Pair(72039984, 1), Pair(13017203, 2), Pair(13017203, 3), Pair(29146758, 4)});
    // Path, rows and list are set anew for each case, because the case before has changed them.
    SayaDrawnListPath = drawnList;
    SayaListPath = c.inHand;
    SayaDrawnRow = c.drawn;
    CurSayaIndex = c.current;
    // This has to run before Take: the edited entry date is then part of the kept record, and the
    // pair is recognised by it after the order.
    if (c.plain) c.plain();
    if (c.kept) {
      const SayaPairKeep kept = SayaPairKeep::Take();
      c.kept();
      kept.Follow();
    }
    EXPECT_EQ(c.want, SayaDrawnRow);
  }
}

TEST_F(StoreTest, PairSettingsDefaultsKeepPresetNames) {
  // The filler shows which bytes the defaults leave alone: a field that is not set still reads as
  // 0xCC bytes.
  std::memset(static_cast<void*>(&SayaTeisu), 0xCC, sizeof(SayaTeisu));
  SayaTeisu.Preset1Name.Set("順張り");
  SayaTeisu.Preset2Name.Set("逆張り");
  SayaTeisuDefault();
  EXPECT_EQ(SayaTeisu.Preset1Name.Get(), "順張り");
  EXPECT_EQ(SayaTeisu.Preset2Name.Get(), "逆張り");
  // This field is not among the defaults and keeps the filler.
  EXPECT_EQ(SayaTeisu.Val316, static_cast<int32_t>(0xCCCCCCCC));
  struct Case { const char* name; double got, want; };
  // Fields of several types go into a braced list of doubles, where an int variable would be a
  // narrowing error; passing it through a parameter converts it.
  auto D = [](double v) { return v; };
  const auto& t = SayaTeisu;
  for (auto c : std::vector<Case>{{"RecordNo", D(t.RecordNo), 1}, {"DispFlags", D(t.DispFlags), 7}, {"HeikinSelect", D(t.HeikinSelect), 2},
                                  {"QvzUltraShort", D(t.QvzUltraShort), 5}, {"QvzUltraLong", D(t.QvzUltraLong), 250},
                                  {"StcasFlags", D(t.StcasFlags), 11}, {"StcasLong", D(t.StcasLong), 65},
                                  {"BollingerFactor", D(t.BollingerFactor), 1.0}, {"BollingerLong", D(t.BollingerLong), 104},
                                  {"MacdFlags", D(t.MacdFlags), 11}, {"MacdSignal", D(t.MacdSignal), 9},
                                  {"TorikumiDays", D(t.TorikumiDays), 65}, {"KotenKikan", D(t.KotenKikan), 260},
                                  {"Nenri1", D(t.Nenri1), 300}, {"SayaRangeRatioMax", D(t.SayaRangeRatioMax), 15},
                                  {"KumiawaseHou", D(t.KumiawaseHou), 1}, {"TekikakuUniverse", D(t.TekikakuUniverse), 1},
                                  {"Val272", D(t.Val272), 93}, {"TaniKingakuClass", D(t.TaniKingakuClass), 5},
                                  {"Val280", D(t.Val280), 2.0}, {"TouhiBairitsu", D(t.TouhiBairitsu), 100},
                                  {"Val308[0]", D(t.Val308[0]), 200}, {"Val308[1]", D(t.Val308[1]), 15},
                                  {"StopLossOrderRatio", D(t.StopLossOrderRatio), 10}, {"RciShort", D(t.RciShort), 7},
                                  {"RciLong", D(t.RciLong), 52}, {"Texts372[4]", D(t.Texts372[4].Len), 0},
                                  {"OutputFlags", D(t.OutputFlags), 0}, {"Gap5", D(t.Gap5[10]), 0}})
    EXPECT_EQ(c.got, c.want) << c.name;
}

TEST_F(StoreTest, PairSettingsLoadFallsBackToDefaultsAndSavesThem) {
  EXPECT_TRUE(SayaTeisuLoad());
  EXPECT_EQ(SayaTeisu.QvzMedium, 52);
  // The file is two records of 428 bytes. The settings are record 1; record 0 comes before them.
  EXPECT_EQ(platform::FileSize(SayaTeisuPath), 856);
  // A file too short for record 1 is replaced as well.
  ASSERT_TRUE(platform::WriteWholeFile(SayaTeisuPath, std::string(500, '\x01')));
  // A value other than the default of 52, so the check after the load proves that memory was set
  // again.
  SayaTeisu.QvzMedium = 77;
  EXPECT_TRUE(SayaTeisuLoad());
  EXPECT_EQ(SayaTeisu.QvzMedium, 52);
  EXPECT_EQ(platform::FileSize(SayaTeisuPath), 856);
  // The 500 bytes covered record 0 whole and 72 bytes of record 1. Record 0 is kept as it was and
  // record 1 alone is replaced.
  EXPECT_EQ(Bytes(SayaTeisuPath).substr(0, 428), std::string(428, '\x01'));
  // Cut inside the preset names: the names in memory stay as they were.
  ASSERT_TRUE(platform::WriteWholeFile(SayaTeisuPath, std::string(700, '\x01')));
  // 700 bytes leave 272 of record 1. If those were read straight into SayaTeisu, the bytes of 0x01
  // would spoil the names before the load turned to the defaults.
  SayaTeisu.Preset1Name.Set("順張り");
  SayaTeisu.Preset2Name.Set("逆張り");
  EXPECT_TRUE(SayaTeisuLoad());
  EXPECT_EQ(SayaTeisu.Preset1Name.Get(), "順張り");
  EXPECT_EQ(SayaTeisu.Preset2Name.Get(), "逆張り");
}

TEST_F(StoreTest, PairSettingsSurviveSaveAndLoadByteForByte) {
  SayaTeisuDefault();
  SayaTeisu.Preset1Name.Set("鞘ＱＶＺ基本");
  SayaTeisu.SimStartDate = 44000;
  SayaTeisu.Texts372[2].Set("メモ");
  EXPECT_TRUE(SayaTeisuSave());
  std::string first = Bytes(SayaTeisuPath);
  // Zeroed memory means that the second save can match the first only through what the load read.
  std::memset(static_cast<void*>(&SayaTeisu), 0, sizeof(SayaTeisu));
  EXPECT_TRUE(SayaTeisuLoad());
  EXPECT_EQ(SayaTeisu.Preset1Name.Get(), "鞘ＱＶＺ基本");
  EXPECT_EQ(SayaTeisu.Texts372[2].Get(), "メモ");
  EXPECT_TRUE(SayaTeisuSave());
  EXPECT_EQ(Bytes(SayaTeisuPath), first);
}

TEST_F(StoreTest, FailedPairSavesLeaveTheOldFilesReadable) {
  SayaTeisuDefault();
  EXPECT_TRUE(SayaTeisuSave());
  std::string settings = Bytes(SayaTeisuPath);
  SayaTeisu.QvzShort = 99;
  // The failure comes at byte 500, inside record 1, when part of the new content has already been
  // written.
  platform::FailNextAtomicWriteAfter(500);
  EXPECT_FALSE(SayaTeisuSave());
  EXPECT_EQ(Bytes(SayaTeisuPath), settings);
  EXPECT_TRUE(SayaTeisuLoad());
  // The old file still reads whole: 12 is the saved default, not the 99 whose save failed.
  EXPECT_EQ(SayaTeisu.QvzShort, 12);

  SayaListPath = SayaFolder + "鞘保有.TRY";
  SayaListCount = 2;
  SayaListTable[1] = Pair(13017203);
  SayaListTable[2] = Pair(29146758);
  EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  std::string list = Bytes(SayaListPath);
  SayaListCount = 3;
  SayaListTable[3] = Pair(72039984);
  // The new list would be 500 bytes, so the write breaks off in the middle of the second pair.
  platform::FailNextAtomicWriteAfter(250);
  EXPECT_FALSE(SayaListSave(store::WholeListSubject(SayaListPath)));
  EXPECT_EQ(Bytes(SayaListPath), list);
  // Clears the three pairs in memory, so the two found next come from the old file.
  SayaListClear(0, 5);
  EXPECT_TRUE(SayaListLoad());
  EXPECT_EQ(LoadedCodes(), (std::vector<int32_t>{13017203, 29146758}));
}
