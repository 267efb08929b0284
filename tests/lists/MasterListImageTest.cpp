// The master list image's look-up by code: the first record of a code among
// the stock records from the start, whatever was put or changed before; and
// the master list's writes, each for the subject it is handed.
#include <gtest/gtest.h>

#include "FileHelpers.h"
#include "ListFixture.h"
#include "lists/MasterList.h"
#include "lists/ScreenWriteBack.h"

namespace {

using lists_test::ListTest;
using lists_test::Rec;

class MasterListImageTest : public ListTest {};

TEST_F(MasterListImageTest, FindFollowsTheRecordsAsTheyArePutAndChanged) {
  // Records 1..3 (1301 twice), the end record at 4.
  lists_test::WriteMaster({Rec(1301), Rec(2001), Rec(1301)});
  MasterListImage img;
  ASSERT_TRUE(img.Load());
  MeigaraRecordType r;
  int64_t at = 0;
  ASSERT_TRUE(img.Find(1301, r, at));
  EXPECT_EQ(at, 1);
  EXPECT_EQ(r.Code, 1301);
  EXPECT_FALSE(img.Find(4001, r, at));

  // A stock the file does not hold is not put, not even on the end record (a
  // stock deleted since a list was made must not come back).
  MeigaraRecordType added = Rec(4001);
  added.RecNo = 4;
  EXPECT_FALSE(img.Put(added));
  EXPECT_FALSE(img.Find(4001, r, at));
  // A stock the file holds, by a number that now leads to the end record
  // (the records moved up since), goes to its own record: no second copy.
  MeigaraRecordType stale = Rec(2001);
  stale.RecNo = 4;
  stale.Jika = 555;
  ASSERT_TRUE(img.Put(stale));
  ASSERT_TRUE(img.Find(2001, r, at));
  EXPECT_EQ(at, 2);
  EXPECT_EQ(r.Jika, 555);
  ASSERT_TRUE(img.Commit());
  ASSERT_TRUE(MeigaraListLoad());
  ASSERT_EQ(MeigaraCount, 3);
  EXPECT_EQ(MeigaraList[2].Jika, 555);

  // A code changed in place is found under its new code only.
  img.ForEach([](MeigaraRecordType& e) {
    if (e.Code == 2001) e.Code = 2002;
  });
  EXPECT_FALSE(img.Find(2001, r, at));
  ASSERT_TRUE(img.Find(2002, r, at));
  EXPECT_EQ(at, 2);

  // Put by a stale record number: the code's own first record takes it.
  MeigaraRecordType moved = Rec(1301);
  moved.RecNo = 2;
  moved.Jika = 777;
  ASSERT_TRUE(img.Put(moved));
  ASSERT_TRUE(img.Find(1301, r, at));
  EXPECT_EQ(at, 1);
  EXPECT_EQ(r.Jika, 777);
  ASSERT_TRUE(img.Find(2002, r, at));
  EXPECT_EQ(at, 2);

  // Loaded again: the file's records, not the image's changes.
  ASSERT_TRUE(img.Load());
  EXPECT_FALSE(img.Find(2002, r, at));
  ASSERT_TRUE(img.Find(2001, r, at));
  EXPECT_EQ(at, 2);
}

}  // namespace

namespace {

// Every write of the master list takes its subject and writes it or nothing:
// a window's stock (filled in this folder, not deleted since, in the list in
// hand) or a run's master list. Each refusal leaves the file as it was.
TEST_F(MasterListImageTest, TheMasterListWritesRefuseASubjectOfAnotherStockListOrFolder) {
  const std::string master = MeigaraListPath();
  auto bytes = [&] { return velmora_test::DiskBytes(master); };
  auto stock = [](uint16_t code) {
    store::SubjectHolder h;
    h.FillStock(code);
    return h.Subject();
  };
  ASSERT_TRUE(MeigaraListLoad());
  ASSERT_NE(MeigaraIndexSearch(1301), MeigaraNotFound);
  const store::WriteSubject whole = store::WholeListSubject(master);
  const store::WriteSubject otherList = store::WholeListSubject(TempListPath());
  const store::WriteSubject shown1301 = stock(1301);
  const store::WriteSubject notListed = stock(4999);
  store::SubjectHolder deleted;
  deleted.FillStock(5001);
  store::StockDeletedMark(5001);  // deleted (and listed again) since that window was filled
  store::SubjectHolder leftHolder;
  velmora_test::TempDir left;
  {
    const std::string df = DataFolder;
    SetDataFolder(left.path());
    leftHolder.FillStock(1301);  // a window filled in the folder left
    SetDataFolder(df);
  }

  const auto mark = [](MeigaraRecordType& r) { r.Jika = 4242; };
  const auto put = [&](MasterListImage& img) {
    img.ForEach(mark);
    return platform::Status();
  };
  const struct {
    const char* what;
    std::function<platform::Status()> write;
  } refused[] = {
      {"an entry of another folder's window", [&] { return MasterEntrySave(leftHolder.Subject()); }},
      {"an entry of a stock deleted since", [&] { return MasterEntrySave(deleted.Subject()); }},
      {"an entry the list in hand does not hold", [&] { return MasterEntrySave(notListed); }},
      {"an entry by a run's subject", [&] { return MasterEntrySave(whole); }},
      {"a record change of another folder's window", [&] { return MasterEntryChange(leftHolder.Subject(), mark); }},
      {"entries of a run of another list", [&] { return MasterEntriesSave(otherList, {1}); }},
      {"entries by a window's stock", [&] { return MasterEntriesSave(shown1301, {1}); }},
      {"a change by a window's stock", [&] { return MasterListApply(shown1301, put); }},
      {"a change of another list", [&] { return MasterListChange(otherList, [&](MasterListImage& i) { i.ForEach(mark); }); }},
      {"an edit of another list", [&] { return MasterListEdit(otherList, mark); }},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const std::string before = bytes();
    const platform::Status st = c.write();
    EXPECT_FALSE(st);
    EXPECT_NE(st.Text().find("書き込みませんでした"), std::string::npos) << st.Text();
    EXPECT_TRUE(bytes() == before);
  }

  // The window's stock: its own record, whatever the list position stands on.
  ASSERT_TRUE(MeigaraListLoad());
  CurMeigaraIndex = MeigaraIndexSearch(2001);
  MeigaraList[MeigaraIndexSearch(1301)].Jika = 1111;
  MeigaraList[MeigaraIndexSearch(2001)].Jika = 2222;  // in hand, not saved
  ASSERT_TRUE(MasterEntrySave(shown1301));
  EXPECT_EQ(lists_test::MasterRec(1301).Jika, 1111);
  EXPECT_NE(lists_test::MasterRec(2001).Jika, 2222);
  ASSERT_TRUE(MasterEntryChange(shown1301, mark));
  EXPECT_EQ(lists_test::MasterRec(1301).Jika, 4242);
  // A run over the master list writes it.
  ASSERT_TRUE(MasterListEdit(whole, mark));
  EXPECT_EQ(lists_test::MasterRec(2001).Jika, 4242);
}

}  // namespace
