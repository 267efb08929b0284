// Typing a pair window leaves in the list in memory (a price typed on the
// entry form, then the form moved on): it is the pair's own. Another pair's
// save and a save of the whole list write that pair as its file holds it,
// the pair's own save writes it, 中止 undoes it in memory, and the folder
// change's save writes it (its typed fields only) into the list file it was
// typed for. Every case reads the list files back from disk.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PairListFile.h"
#include "ScriptedDialogs.h"
#include "ShikakeFixture.h"
#include "pairs/SayaShikake.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/Saya_IO.h"

using namespace shikake_test;
using velmora_test::PairListOnDisk;
using velmora_test::ScriptedDialogs;

namespace {

velmora_test::DialogsAsker typedAsk;

std::vector<SayaPairRecordType> ThreePairs() {
  std::vector<SayaPairRecordType> pairs = {Pair(6771, 7233), Pair(7233, 9963), Pair(8317, 9963)};
  for (size_t i = 0; i < pairs.size(); ++i) {
    pairs[i].ShikakeDate = EncodeDay(2024, 4, int(1 + i));
    pairs[i].ShikakeKabukaA = int32_t(100000 * (i + 1));
    pairs[i].ShikakeKabukaB = int32_t(50000 * (i + 1));
  }
  return pairs;
}

bool SameBytes(const SayaPairRecordType& a, const SayaPairRecordType& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A price typed into leg A's box of the form on the entry tab: 999 yen.
void PriceTyped(ScriptedDialogs& d) {
  ShikakeFace.Tab = 1;
  d.Input("999");
  ShikakePriceEdit(typedAsk, true);
}

// The form filled for pair k of the list in hand, as the chart's ↓ leaves it.
void FormOn(int32_t k) {
  saya_test::ShowPair(k);
  ShikakeSubjectTake();
}

}  // namespace

// Pair 1 typed and left; then a save that is not pair 1's own: pair 1 goes to
// disk as the file had it, while memory keeps the typing (the pair list's
// rules keep it there); the save's own changes are written.
TEST(SayaPairTyped, AnotherPairsSaveAndTheWholeListsSavesWriteThePairAsItsFileHoldsIt) {
  const struct {
    const char* what;
    std::function<platform::Status()> save;
  } saves[] = {
      {"pair 2's save", [] { return SayaPairSave(ShikakeSubject.Subject()); }},
      {"the whole list's save", [] { return SayaListSave(store::WholeListSubject(SayaListPath)); }},
      {"the whole list's save to its end", [] { return SayaListSaveToEnd(store::WholeListSubject(SayaListPath)); }},
  };
  for (const auto& s : saves) {
    SCOPED_TRACE(s.what);
    ShikakeFixture f(ThreePairs());
    ScriptedDialogs d;
    const std::vector<SayaPairRecordType> atStart = PairListOnDisk(SayaListPath);
    ASSERT_EQ(3u, atStart.size());
    PriceTyped(d);
    ASSERT_EQ(99900, SayaListTable[1].ShikakeKabukaA);
    FormOn(2);
    SayaListTable[2].TamaNo = 24007;  // what the save is for
    ASSERT_TRUE(s.save());
    const std::vector<SayaPairRecordType> after = PairListOnDisk(SayaListPath);
    ASSERT_EQ(3u, after.size());
    EXPECT_TRUE(SameBytes(atStart[0], after[0])) << "pair 1 written with its typing: " << after[0].ShikakeKabukaA;
    EXPECT_EQ(24007, after[1].TamaNo);
    EXPECT_EQ(99900, SayaListTable[1].ShikakeKabukaA) << "the typing left memory";
    EXPECT_TRUE(SayaPairsTypedUnsaved());
  }
}

TEST(SayaPairTyped, ThePairsOwnSaveWritesItsTypingAndEndsIt) {
  ShikakeFixture f(ThreePairs());
  ScriptedDialogs d;
  PriceTyped(d);
  ASSERT_TRUE(SayaPairsTypedUnsaved());
  ASSERT_TRUE(SayaPairSave(ShikakeSubject.Subject()));
  EXPECT_EQ(99900, PairListOnDisk(SayaListPath)[0].ShikakeKabukaA);
  EXPECT_FALSE(SayaPairsTypedUnsaved());
  // nothing held back any more: pair 2's save keeps pair 1 as saved
  FormOn(2);
  ASSERT_TRUE(SayaPairSave(ShikakeSubject.Subject()));
  EXPECT_EQ(99900, PairListOnDisk(SayaListPath)[0].ShikakeKabukaA);
}

// The pair keeps its typing wherever a sort in memory moves it; the save of
// the pair now at its old row writes that pair, and the typed pair at its new
// row as its file holds it.
TEST(SayaPairTyped, ThePairsTypingFollowsItThroughASortInMemory) {
  ShikakeFixture f(ThreePairs());
  ScriptedDialogs d;
  const SayaPairRecordType first = PairListOnDisk(SayaListPath)[0];
  PriceTyped(d);
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].SortKey = -SayaListTable[i].PairCode;
  SayaListKeySort(1, SayaListCount, 1);
  ASSERT_EQ(first.PairCode, SayaListTable[3].PairCode);
  FormOn(1);
  ASSERT_TRUE(SayaPairSave(ShikakeSubject.Subject()));
  const std::vector<SayaPairRecordType> after = PairListOnDisk(SayaListPath);
  ASSERT_EQ(3u, after.size());
  EXPECT_EQ(first.PairCode, after[2].PairCode);
  EXPECT_EQ(first.ShikakeKabukaA, after[2].ShikakeKabukaA);
  EXPECT_EQ(99900, SayaListTable[3].ShikakeKabukaA);
}

// The typing is the fields typed, while they hold what was typed: a field
// another command changes in memory afterwards (a cell of the pair list
// window corrected) is that command's and goes with the list's save.
TEST(SayaPairTyped, AFieldChangedSinceByAnotherCommandIsWrittenByItsSave) {
  ShikakeFixture f(ThreePairs());
  ScriptedDialogs d;
  const SayaPairRecordType first = PairListOnDisk(SayaListPath)[0];
  PriceTyped(d);
  d.Input("777");
  ShikakePriceEdit(typedAsk, false);  // leg B typed too
  FormOn(2);
  SayaListTable[1].ShikakeDate = EncodeDay(2024, 3, 29);  // the entry date corrected elsewhere
  SayaListTable[1].ShikakeKabukaB = 55500;                // and leg B's price
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  const SayaPairRecordType after = PairListOnDisk(SayaListPath)[0];
  EXPECT_EQ(EncodeDay(2024, 3, 29), after.ShikakeDate);
  EXPECT_EQ(55500, after.ShikakeKabukaB);
  EXPECT_EQ(first.ShikakeKabukaA, after.ShikakeKabukaA) << "leg A's typed price was written";
  // leg A's price is still the typing; 中止 on pair 1 undoes that alone
  EXPECT_TRUE(SayaPairsTypedUnsaved());
  FormOn(1);
  ShikakeStop();
  EXPECT_EQ(first.ShikakeKabukaA, SayaListTable[1].ShikakeKabukaA);
  EXPECT_EQ(55500, SayaListTable[1].ShikakeKabukaB);
  EXPECT_EQ(EncodeDay(2024, 3, 29), SayaListTable[1].ShikakeDate);
  EXPECT_FALSE(SayaPairsTypedUnsaved());
}

// 中止: the typed fields back as the file holds them, in memory; a later save
// of the list has nothing of it to write.
TEST(SayaPairTyped, StopUndoesTheTypingInMemory) {
  ShikakeFixture f(ThreePairs());
  ScriptedDialogs d;
  const SayaPairRecordType first = PairListOnDisk(SayaListPath)[0];
  PriceTyped(d);
  ASSERT_FALSE(SameBytes(first, SayaListTable[1]));
  ShikakeStop();
  EXPECT_TRUE(SameBytes(first, SayaListTable[1]));
  EXPECT_FALSE(SayaPairsTypedUnsaved());
  EXPECT_FALSE(ShikakeUnsaved());
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  EXPECT_TRUE(SameBytes(first, PairListOnDisk(SayaListPath)[0]));
}

// Unsaved is judged against the file: the price typed back as it was is no
// typing; a pair deleted from its list has nothing left to save.
TEST(SayaPairTyped, UnsavedIsJudgedAgainstTheFile) {
  {
    ShikakeFixture f(ThreePairs());
    ScriptedDialogs d;
    PriceTyped(d);
    ASSERT_TRUE(SayaPairsTypedUnsaved());
    d.Input("1000");  // pair 1's entry price on disk: 1,000 yen
    ShikakePriceEdit(typedAsk, true);
    EXPECT_FALSE(SayaPairsTypedUnsaved());
    EXPECT_FALSE(ShikakeUnsaved());
  }
  {
    ShikakeFixture f(ThreePairs());
    ScriptedDialogs d;
    PriceTyped(d);
    // pair 1 deleted from the list and the list saved
    for (int32_t i = 1; i < SayaListCount; ++i) SayaListTable[i] = SayaListTable[i + 1];
    --SayaListCount;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    EXPECT_FALSE(SayaPairsTypedUnsaved());
    const std::string bytes = velmora_test::DiskBytes(SayaListPath);
    EXPECT_TRUE(SayaPairsTypedSave());
    EXPECT_EQ(bytes, velmora_test::DiskBytes(SayaListPath));
  }
}

// The folder change's save: every pair's typing into its own list file (also
// a list no longer in hand, whose typing shows again when it is opened
// again), its typed fields only; a change in memory that is no typing stays
// out of the file.
TEST(SayaPairTyped, TheSaveOfTheTypingWritesItIntoItsOwnFileAndNothingElse) {
  ShikakeFixture f(ThreePairs());
  ScriptedDialogs d;
  const std::string a = SayaListPath, b = SayaFolder + "鞘保有.TRY";
  ShikakeFixture::WriteList(b, {Pair(6771, 8317)});
  PriceTyped(d);
  SayaListTable[2].SortKey = 77;  // no typing: never saved by the typing's save
  const std::vector<SayaPairRecordType> aBefore = PairListOnDisk(a);
  // another list opened: the typing of the first stays with it
  SayaListPath = b;
  ASSERT_TRUE(SayaListLoad());
  FormOn(1);
  PriceTyped(d);
  ASSERT_TRUE(SayaPairsTypedUnsaved());
  // the first list opened again shows its typing again
  SayaListPath = a;
  ASSERT_TRUE(SayaListLoad());
  EXPECT_EQ(99900, SayaListTable[1].ShikakeKabukaA);
  SayaListPath = b;
  ASSERT_TRUE(SayaListLoad());
  ASSERT_TRUE(SayaPairsTypedSaveCheck());
  ASSERT_TRUE(SayaPairsTypedSave());
  const std::vector<SayaPairRecordType> aAfter = PairListOnDisk(a), bAfter = PairListOnDisk(b);
  ASSERT_EQ(3u, aAfter.size());
  ASSERT_EQ(1u, bAfter.size());
  EXPECT_EQ(99900, aAfter[0].ShikakeKabukaA);
  SayaPairRecordType expected = aBefore[0];
  expected.ShikakeKabukaA = 99900;
  EXPECT_TRUE(SameBytes(expected, aAfter[0]));
  EXPECT_TRUE(SameBytes(aBefore[1], aAfter[1])) << "a change that is no typing was written";
  EXPECT_TRUE(SameBytes(aBefore[2], aAfter[2]));
  EXPECT_EQ(99900, bAfter[0].ShikakeKabukaA);
  EXPECT_FALSE(SayaPairsTypedUnsaved());
}

// A list file that cannot be read: the typing cannot be saved, the check
// says so and the save writes nothing.
TEST(SayaPairTyped, TheSaveRefusesWhenTheListFileCannotBeRead) {
  ShikakeFixture f(ThreePairs());
  ScriptedDialogs d;
  PriceTyped(d);
  ASSERT_TRUE(platform::DeleteFile(SayaListPath));
  ASSERT_TRUE(platform::ForceDirectories(SayaListPath));  // a folder where the list was
  const platform::Status check = SayaPairsTypedSaveCheck();
  EXPECT_FALSE(check);
  EXPECT_NE(std::string::npos, check.Text().find("鞘リスト")) << check.Text();
  EXPECT_FALSE(SayaPairsTypedSave());
  EXPECT_TRUE(SayaPairsTypedUnsaved());
}

// The pair's typing saved by a write that a longer save holds (a run keeping
// its batch open, a save of several files) and typed again before that save
// commits: the later typing is still typing once the write lands, and the
// save of the typing writes it.
TEST(SayaPairTyped, TypingAfterASaveThatLandsLaterStaysTyping) {
  const struct {
    const char* what;
    std::function<platform::Status()> save;
  } saves[] = {
      {"the pair's own save", [] { return SayaPairSave(ShikakeSubject.Subject()); }},
      {"the save of the typing (a change of folder)", [] { return SayaPairsTypedSave(); }},
  };
  for (const auto& s : saves) {
    SCOPED_TRACE(s.what);
    ShikakeFixture f(ThreePairs());
    ScriptedDialogs d;
    PriceTyped(d);
    {
      platform::Transaction longer;
      ASSERT_TRUE(s.save());
      ShikakeFace.Tab = 1;
      d.Input("888");
      ShikakePriceEdit(typedAsk, true);
      ASSERT_EQ(88800, SayaListTable[1].ShikakeKabukaA);
      ASSERT_TRUE(longer.Commit());
    }
    EXPECT_EQ(99900, PairListOnDisk(SayaListPath)[0].ShikakeKabukaA) << "the save held";
    EXPECT_TRUE(SayaPairsTypedUnsaved()) << "888 typed after the save, on no disk, counts as saved";
    ASSERT_TRUE(SayaPairsTypedSave());
    EXPECT_EQ(88800, PairListOnDisk(SayaListPath)[0].ShikakeKabukaA);
    EXPECT_FALSE(SayaPairsTypedUnsaved());
  }
}
