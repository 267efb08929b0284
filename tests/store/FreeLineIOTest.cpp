/*
 * Checks the file of hand-drawn chart lines, in which each stock code from 1001 owns a block of 50
 * records of 28 bytes after record 0. Lines go from FreeLineTable or FreeLineTable2 into the block
 * of the code saved, and FreeLineLoad brings a block back into FreeLineTable. Sorting and creating
 * the whole file are checked too.
 */
#include <cstring>
#include <vector>

#include "FileHelpers.h"
#include "StoreFixture.h"
#include "StockSubject.h"

namespace {
FreeLineRecordType Line(int32_t drawn, int32_t d1, int32_t p1, int32_t d2, int32_t p2) {
  return FreeLineRecordType{drawn, d1, p1, d2, p2, 0x0000FF, 2};
}
}  // namespace

TEST_F(StoreTest, FreeLinesOfACodeSurviveSaveAndLoad) {
  FreeLineClear(0, 50);
  FreeLineTable[1] = Line(45000, 44900, 1500, 44950, 1620);
  FreeLineTable[50] = Line(45001, 44800, 900, 44700, 950);
  EXPECT_TRUE(FreeLineSave(velmora_test::StockSubject(7203)));
  // The file reaches to the end of this code's block: 6202 earlier blocks of 50, then record 0 and
  // its own 50 records.
  EXPECT_EQ(platform::FileSize(FreeLinePath()), 28 * ((7203 - 1001) * 50 + 51));
  FreeLineTable2[3] = Line(45002, 1, 2, 3, 4);
  EXPECT_TRUE(FreeLineTable2Save(velmora_test::StockSubject(1001)));
  FreeLineClear(0, 50);
  EXPECT_TRUE(FreeLineLoad(7203));
  EXPECT_EQ(FreeLineTable[1].EndPrice, 1620);
  EXPECT_EQ(FreeLineTable[50].DrawDate, 45001);
  EXPECT_EQ(FreeLineTable[2].DrawDate, 0);
  EXPECT_TRUE(FreeLineLoad(1001));
  EXPECT_EQ(FreeLineTable[3].DrawDate, 45002);
  EXPECT_EQ(FreeLineTable[1].DrawDate, 0);  // the table is cleared before a load
}

TEST_F(StoreTest, FreeLinesBeyondTheFileAreWrittenEmpty) {
  FreeLineTable[1] = Line(45000, 1, 2, 3, 4);
  EXPECT_TRUE(FreeLineSave(velmora_test::StockSubject(1001)));
  // Left in memory only, to show that loading a code without stored lines empties the table.
  FreeLineTable[5] = Line(45000, 1, 2, 3, 4);
  EXPECT_TRUE(FreeLineLoad(1003));
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(FreeLineTable[i].DrawDate, 0);
  EXPECT_EQ(platform::FileSize(FreeLinePath()), 28 * (2 * 50 + 51));
}

TEST_F(StoreTest, FreeLineSortPutsNewestFirstAndDropsPointLines) {
  FreeLineClear(0, 50);
  FreeLineTable[1] = Line(45001, 100, 500, 120, 600);
  FreeLineTable[2] = Line(45005, 110, 700, 110, 700);  // start equals end
  FreeLineTable[3] = Line(45003, 130, 800, 100, 750);
  FreeLineTable[4] = Line(45002, 110, 700, 110, 710);  // same date, other price: kept
  FreeLineTable[40] = Line(45009, 90, 100, 95, 110);
  FreeLineSort(1, 50);
  std::vector<int32_t> drawn;
  for (int i = 1; i <= 6; ++i) drawn.push_back(FreeLineTable[i].DrawDate);
  // The line of 45005 is dropped because its start equals its end; the four others move up and
  // empty entries follow.
  EXPECT_EQ(drawn, (std::vector<int32_t>{45009, 45003, 45002, 45001, 0, 0}));
}

TEST_F(StoreTest, FreeLineFileCreationCoversEveryCodeOrStopsWhenAsked) {
  EXPECT_TRUE(FreeLineFileCreate(nullptr));
  // Codes 1001 to 9999 are 8999 blocks of 50, or 449950 records, plus record 0.
  EXPECT_EQ(platform::FileSize(FreeLinePath()), 28LL * (449950 + 1));

  EXPECT_TRUE(platform::DeleteFile(FreeLinePath()));
  StopAfter pump(10);
  platform::SetEventPump(&pump);
  EXPECT_TRUE(FreeLineFileCreate(nullptr));
  EXPECT_EQ(RunFlag, 0);
  // The stopped run still reports success and leaves 11 whole blocks after record 0.
  EXPECT_EQ(platform::FileSize(FreeLinePath()), 28LL * (11 * 50 + 1));
}
