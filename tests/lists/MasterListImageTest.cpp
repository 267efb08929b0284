// The master list image's look-up by code: the first record of a code among
// the stock records from the start, whatever was put or changed before.
#include <gtest/gtest.h>

#include "ListFixture.h"
#include "lists/MasterList.h"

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
