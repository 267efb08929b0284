#include <algorithm>
#include <cstring>
#include <vector>

#include "FileHelpers.h"
#include "StoreFixture.h"

namespace {

MeigaraRecordType Stock(int code, const std::string& name = "", int slot = 0, int recNo = 0) {
  MeigaraRecordType r;
  std::memset(static_cast<void*>(&r), 0, sizeof(r));
  r.Code = static_cast<uint16_t>(code);
  r.Name.Set(name.empty() ? "銘柄" + std::to_string(code) : name);
  r.Slot = static_cast<uint16_t>(slot);
  r.RecNo = static_cast<uint16_t>(recNo);
  return r;
}

MeigaraRecordType End() { return Stock(9999, "", 0, 0); }

// Writes records 1.. of a list file (record 0 zero) from the given records.
void WriteListFile(const std::string& path, const std::vector<MeigaraRecordType>& recs) {
  std::string bytes(sizeof(MeigaraRecordType), '\0');
  for (const auto& r : recs) bytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
}

std::vector<MeigaraRecordType> Master(const std::vector<int>& codes, bool withEnd = true) {
  std::vector<MeigaraRecordType> v;
  int n = 0;
  for (int c : codes) { ++n; v.push_back(Stock(c, "", n, n)); }
  if (withEnd) v.push_back(End());
  return v;
}

std::vector<int> Codes() {
  std::vector<int> v;
  for (int i = 1; i <= MeigaraCount; ++i) v.push_back(MeigaraList[i].Code);
  return v;
}

}  // namespace

TEST_F(StoreTest, StockListLoadStopsAtEndRecordBadCodeOrEndOfFile) {
  struct Case { const char* what; std::vector<MeigaraRecordType> recs; std::vector<int> want; };
  std::vector<Case> cases = {
      {"end record", Master({1001, 1301, 7203}), {1001, 1301, 7203}},
      {"no end record", Master({1001, 1301, 7203}, false), {1001, 1301, 7203}},
      {"code below 1000", {Stock(1301), Stock(999), Stock(7203)}, {1301}},
      {"first code 0", {Stock(0), Stock(1301)}, {}},
  };
  for (const auto& c : cases) {
    WriteListFile(MeigaraListPath(), c.recs);
    EXPECT_TRUE(MeigaraListLoad());
    EXPECT_EQ(Codes(), c.want) << c.what;
    EXPECT_TRUE(MeigaraListFileLoad(MeigaraListPath()));
    EXPECT_EQ(Codes(), c.want) << c.what << " (named list)";
  }
}

TEST_F(StoreTest, ListLoadedWithoutEndRecordSavesOnlyItsStocks) {
  // A file that ends without an end record, or inside a record, after a
  // longer list was in memory: saving the loaded list keeps only its stocks.
  WriteListFile(MeigaraListPath(), Master({1001, 1301, 7203}, false));
  std::string cut = dir / "cut.dat";
  WriteListFile(cut, Master({1001, 1301, 7203, 9984}, false));
  ASSERT_TRUE(platform::WriteWholeFile(cut, Bytes(cut).substr(0, 176 * 4 + 10)));
  struct Case { const char* what; void (*load)(const std::string&); std::string path; };
  std::vector<Case> cases = {
      {"master list", [](const std::string&) { EXPECT_TRUE(MeigaraListLoad()); }, MeigaraListPath()},
      {"named list cut short", [](const std::string& p) { EXPECT_TRUE(MeigaraListFileLoad(p)); }, cut},
  };
  for (const auto& c : cases) {
    WriteListFile(dir / "long.dat", Master({1001, 1301, 2914, 6758, 7203, 9984}));
    EXPECT_TRUE(MeigaraListFileLoad(dir / "long.dat"));
    c.load(c.path);
    ASSERT_EQ(Codes(), (std::vector<int>{1001, 1301, 7203})) << c.what;
    EXPECT_TRUE(MeigaraListFileSave(TempListPath()));
    EXPECT_EQ(MeigaraCount, 3) << c.what;
    EXPECT_TRUE(MeigaraListFileLoad(TempListPath()));
    EXPECT_EQ(Codes(), (std::vector<int>{1001, 1301, 7203})) << c.what;
  }
}

TEST_F(StoreTest, StockListLoadOfMissingFileCreatesItEmpty) {
  MeigaraCount = 7;
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraCount, 0);
  EXPECT_TRUE(platform::FileExists(MeigaraListPath()));
  EXPECT_TRUE(MeigaraListFileLoad(dir / "none.dat"));
  EXPECT_EQ(MeigaraCount, 0);
  EXPECT_TRUE(platform::FileExists(dir / "none.dat"));
}

TEST_F(StoreTest, StockListLoadStopsAtCapacity) {
  std::vector<int> codes;
  for (int i = 0; i < MeigaraListMax + 100; ++i) codes.push_back(1001 + i);
  WriteListFile(MeigaraListPath(), Master(codes));
  MeigaraCount = 0;
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraCount, MeigaraListMax);
  EXPECT_EQ(MeigaraList[MeigaraListMax].Code, 1001 + MeigaraListMax - 1);
  EXPECT_TRUE(MeigaraListFileLoad(MeigaraListPath()));
  EXPECT_EQ(MeigaraCount, MeigaraListMax);

  // Saving a full list without an end record ends the file at capacity.
  EXPECT_TRUE(MeigaraListFileSave(dir / "full.dat"));
  EXPECT_EQ(MeigaraCount, MeigaraListMax);
  EXPECT_EQ(platform::FileSize(dir / "full.dat"), static_cast<int64_t>(sizeof(MeigaraRecordType)) * (MeigaraListMax + 2));
  EXPECT_TRUE(MeigaraListFileLoad(dir / "full.dat"));
  EXPECT_EQ(MeigaraCount, MeigaraListMax);
}

TEST_F(StoreTest, StockListsSurviveSaveAndLoadByteForByte) {
  WriteListFile(MeigaraListPath(), Master({1001, 1301, 2914, 7203, 9984}));
  EXPECT_TRUE(MeigaraListLoad());
  MeigaraList[3].Hoyu = 1;
  MeigaraList[4].Jika = 2345;
  MeigaraList[4].PBR = 1.25f;
  MeigaraList[5].Name.Set("ハヤテネットグループ");
  MeigaraList[0] = MeigaraList[2];  // a stale swap slot is harmless
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  std::string first = Bytes(MeigaraListPath());
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraCount, 5);
  EXPECT_EQ(MeigaraList[5].Name.Get(), "ハヤテネットグループ");
  EXPECT_EQ(MeigaraList[4].Jika, 2345);
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  EXPECT_EQ(Bytes(MeigaraListPath()), first);

  ListTitle = "保有銘柄";
  MeigaraList[MeigaraCount + 1] = End();
  EXPECT_TRUE(MeigaraListFileSave(dir / "list.dat"));
  EXPECT_EQ(PrevListTitle, "保有銘柄");
  EXPECT_EQ(platform::FileSize(dir / "list.dat"), 176 * 7);
  std::string named = Bytes(dir / "list.dat");
  EXPECT_TRUE(MeigaraListFileLoad(dir / "list.dat"));
  MeigaraList[MeigaraCount + 1] = End();
  EXPECT_TRUE(MeigaraListFileSave(dir / "list.dat"));
  EXPECT_EQ(Bytes(dir / "list.dat"), named);
  EXPECT_EQ(Codes(), (std::vector<int>{1001, 1301, 2914, 7203, 9984}));
}

TEST_F(StoreTest, StockListSaveStopsAtAnEndEntry) {
  WriteListFile(MeigaraListPath(), Master({1001, 1301, 7203}));
  EXPECT_TRUE(MeigaraListLoad());
  MeigaraList[2].Code = 9999;
  MeigaraList[2].RecNo = 2;
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  EXPECT_EQ(MeigaraCount, 1);
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(Codes(), std::vector<int>{1001});
}

TEST_F(StoreTest, FailedWholeListSaveLeavesOldFileReadable) {
  WriteListFile(MeigaraListPath(), Master({1001, 1301, 7203}));
  EXPECT_TRUE(MeigaraListLoad());
  MeigaraList[1].Hoyu = 1;
  MeigaraList[4] = End();
  EXPECT_TRUE(MeigaraListFileSave(dir / "Temp.Dat"));
  std::string masterBefore = Bytes(MeigaraListPath());
  std::string tempBefore = Bytes(dir / "Temp.Dat");

  MeigaraList[2].Jika = 777;
  platform::FailNextAtomicWriteAfter(200);
  EXPECT_FALSE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  EXPECT_EQ(Bytes(MeigaraListPath()), masterBefore);
  platform::FailNextAtomicWriteAfter(10);
  EXPECT_FALSE(MeigaraListFileSave(dir / "Temp.Dat"));
  EXPECT_EQ(Bytes(dir / "Temp.Dat"), tempBefore);

  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(Codes(), (std::vector<int>{1001, 1301, 7203}));
  EXPECT_EQ(MeigaraList[2].Jika, 0);
}

TEST_F(StoreTest, SingleRecordSaveAndLoadUseTheRecordNumber) {
  WriteListFile(MeigaraListPath(), Master({1001, 1301, 7203}));
  EXPECT_TRUE(MeigaraListLoad());
  MeigaraSortByCode(1, 3);
  MeigaraList[2].Kouho = 8;
  EXPECT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 2));
  MeigaraList[2].Kouho = 0;
  EXPECT_TRUE(MeigaraRecLoad(2));
  EXPECT_EQ(MeigaraList[2].Kouho, 8);
  MeigaraList[3].RecNo = 40;  // beyond the end: the read fails and is ignored
  MeigaraList[3].Kouho = 4;
  std::string before = Bytes(MeigaraListPath());
  EXPECT_TRUE(MeigaraRecLoad(3));
  EXPECT_EQ(MeigaraList[3].Kouho, 4);
  EXPECT_EQ(Bytes(MeigaraListPath()), before);
}

TEST_F(StoreTest, IndexSearchFindsEveryCodeAndOnlyThose) {
  std::vector<int> codes = {1001, 1301, 2000, 2914, 6758, 7203, 9984};
  for (size_t n = 0; n <= codes.size(); ++n) {
    std::vector<int> sub(codes.begin(), codes.begin() + static_cast<long>(n));
    WriteListFile(MeigaraListPath(), Master(sub));
    EXPECT_TRUE(MeigaraListLoad());
    for (size_t i = 0; i < sub.size(); ++i) EXPECT_EQ(MeigaraIndexSearch(sub[i]), static_cast<int>(i) + 1) << n;
    for (int absent : {1000, 1002, 2500, 9985, 9999}) EXPECT_EQ(MeigaraIndexSearch(absent), 9999) << n << " " << absent;
  }
}

TEST_F(StoreTest, IndexFindAnswersForTheCurrentList) {
  WriteListFile(MeigaraListPath(), Master({1001, 1301, 2914, 7203}));
  // Out-of-range codes touch no file.
  EXPECT_EQ(MeigaraIndexFind(1000), 9999);
  EXPECT_EQ(MeigaraIndexFind(9999), 9999);
  EXPECT_FALSE(platform::FileExists(TempListPath()));

  // The current list is a narrower one.
  EXPECT_TRUE(MeigaraListLoad());
  MeigaraList[1] = MeigaraList[2];
  MeigaraList[2] = MeigaraList[4];
  MeigaraCount = 2;
  ListTitle = "注目";
  EXPECT_EQ(MeigaraIndexFind(7203), 2);
  EXPECT_FALSE(platform::FileExists(TempListPath()));

  // In the master list only: not an index of the current list.
  EXPECT_EQ(MeigaraIndexFind(2914), 9999);
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 7203}));
  EXPECT_TRUE(platform::FileExists(TempListPath()));
  EXPECT_EQ(PrevListTitle, "注目");

  // In neither list.
  EXPECT_EQ(MeigaraIndexFind(4444), 9999);
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 7203}));
}

TEST_F(StoreTest, NameFindMatchesTrimmedNamesAndKeepsCodeOrder) {
  WriteListFile(MeigaraListPath(), {Stock(1301, "潮見"), Stock(2914, "日本はまき産業　"), Stock(7203, "ミナト自動車  "),
                                     Stock(9984, "ハヤテネットＧ"), End()});
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraNameFind("ミナト自動車"), 7203);
  EXPECT_EQ(MeigaraNameFind("日本はまき産業"), 2914);
  EXPECT_EQ(MeigaraNameFind("潮見"), 1301);
  EXPECT_EQ(MeigaraNameFind("ハヤテネットＧ"), 9984);
  EXPECT_EQ(MeigaraNameFind("遊天堂"), 9999);
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 2914, 7203, 9984}));

  // "刀" ends in the byte 0x81: with "@" after it the name has no trailing blank.
  WriteListFile(MeigaraListPath(), {Stock(1301, "刀@"), Stock(2914, "吹@　"), End()});
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraNameFind("刀@"), 1301);
  EXPECT_EQ(MeigaraNameFind("吹@"), 2914);
}

TEST_F(StoreTest, ListSortsOrderByTheirKeys) {
  auto load = [](const std::vector<float>& vals, auto set) {
    MeigaraCount = static_cast<int32_t>(vals.size());
    for (int i = 1; i <= MeigaraCount; ++i) {
      MeigaraList[i] = Stock(1000 + i);
      set(MeigaraList[i], vals[static_cast<size_t>(i - 1)]);
    }
  };
  auto values = [](auto get) {
    std::vector<float> v;
    for (int i = 1; i <= MeigaraCount; ++i) v.push_back(get(MeigaraList[i]));
    return v;
  };
  auto setRecio = [](MeigaraRecordType& r, float v) { r.RecioValue = v; };
  auto getRecio = [](const MeigaraRecordType& r) { return r.RecioValue; };
  auto setSayaNo = [](MeigaraRecordType& r, float v) { r.SayaNo = static_cast<uint16_t>(v); };
  auto getSayaNo = [](const MeigaraRecordType& r) { return static_cast<float>(r.SayaNo); };
  auto setKey = [](MeigaraRecordType& r, float v) { r.SortKey = static_cast<int32_t>(v); };
  auto getKey = [](const MeigaraRecordType& r) { return static_cast<float>(r.SortKey); };
  auto setRim = [](MeigaraRecordType& r, float v) { r.HaitouRimawari = v; };
  auto getRim = [](const MeigaraRecordType& r) { return r.HaitouRimawari; };
  auto setSoutai = [](MeigaraRecordType& r, float v) { r.SoutaiValue = v; };
  auto getSoutai = [](const MeigaraRecordType& r) { return r.SoutaiValue; };

  load({0, 3, 1, 0, 2}, setRecio);
  MeigaraSortByRecio(1, 5, 0);
  EXPECT_EQ(values(getRecio), (std::vector<float>{1, 2, 3, 0, 0}));
  load({0, 0, 5}, setRecio);
  MeigaraSortByRecio(1, 3, 0);
  EXPECT_EQ(values(getRecio), (std::vector<float>{5, 0, 0}));
  load({0, 3, 1, 0, 2}, setRecio);
  MeigaraSortByRecio(1, 5, 1);
  EXPECT_EQ(values(getRecio), (std::vector<float>{3, 2, 1, 0, 0}));

  load({4, 9, 1, 7, 3, 3, 12, 0, 5, 6, 11, 2, 8}, setSayaNo);
  MeigaraSortBySayaNo(1, 13, 1);
  EXPECT_EQ(values(getSayaNo), (std::vector<float>{12, 11, 9, 8, 7, 6, 5, 4, 3, 3, 2, 1, 0}));
  MeigaraSortBySayaNo(1, 13, 0);
  EXPECT_EQ(values(getSayaNo), (std::vector<float>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 11, 12}));

  load({5, -2, 10000, 7}, setKey);
  MeigaraSortByKey(1, 4, 1);
  EXPECT_EQ(values(getKey), (std::vector<float>{-2, 5, 7, 10000}));
  MeigaraSortByKey(1, 4, 0);
  EXPECT_EQ(values(getKey), (std::vector<float>{10000, 7, 5, -2}));

  load({2.5f, 0.5f, 4.0f}, setRim);
  MeigaraSortByRimawari(1, 3, 1);
  EXPECT_EQ(values(getRim), (std::vector<float>{4.0f, 2.5f, 0.5f}));
  load({0.1f, -0.3f, 0.2f}, setSoutai);
  MeigaraSortBySoutai(1, 3, 0);
  EXPECT_EQ(values(getSoutai), (std::vector<float>{-0.3f, 0.1f, 0.2f}));

  // Only the given range moves.
  load({5, 4, 3, 2, 1}, setKey);
  MeigaraSortByKey(2, 4, 1);
  EXPECT_EQ(values(getKey), (std::vector<float>{5, 2, 3, 4, 1}));

  // Names sort as Shift-JIS byte strings.
  MeigaraCount = 3;
  MeigaraList[1] = Stock(1001, "ﾄﾖﾀ");
  MeigaraList[2] = Stock(1002, "ミナト");
  MeigaraList[3] = Stock(1003, "ABC");
  MeigaraSortByName(1, 3);
  EXPECT_EQ(Codes(), (std::vector<int>{1003, 1002, 1001}));
}

TEST_F(StoreTest, RecordClearKeepsSortKeyAndBenefitMonths) {
  MeigaraRecordType r;
  std::memset(static_cast<void*>(&r), 0xAB, sizeof(r));
  MeigaraList[1] = r;
  MeigaraRecClear(1);
  const auto* p = reinterpret_cast<const uint8_t*>(&MeigaraList[1]);
  std::vector<int> cleared;
  for (int i = 0; i < 176; ++i)
    if (p[i] == 0) cleared.push_back(i);
  std::vector<int> want;
  for (int i = 0; i <= 48; ++i) want.push_back(i);
  for (int i = 50; i <= 90; ++i) want.push_back(i);
  for (int i : {91, 92, 93, 95, 96, 98, 99, 100, 102, 103, 105}) want.push_back(i);
  for (int i = 108; i <= 119; ++i) want.push_back(i);
  want.push_back(121);
  for (int i = 128; i <= 133; ++i) want.push_back(i);
  want.push_back(141);
  for (int i = 152; i <= 175; ++i) want.push_back(i);
  EXPECT_EQ(cleared, want);
}

TEST_F(StoreTest, IndustryNames) {
  struct Case { int n; const char* name; };
  for (auto c : std::vector<Case>{{10, "国内指数"}, {13, "REIT"}, {21, "水産農林業"}, {31, "ガラス土石製品"},
                                  {40, "電気ガス業"}, {54, "倉庫運輸関連業"}, {74, "その他金融業"}, {81, "不動産"},
                                  {91, "サービス業"}, {0, ""}, {14, ""}, {92, ""}})
    EXPECT_EQ(GyosyuName(c.n), c.name) << c.n;
}

TEST_F(StoreTest, MigrationCarriesUserMarksIntoTheNewList) {
  auto old = Master({1301, 2914, 7203});
  old[0].Jyotai = 1 | 16 | 4;
  old[0].Hoyu = 5;
  old[0].Kouho = 64;
  old[0].SayaFlag = 1 | 2 | 8;
  old[0].Val98 = 12;
  old[0].UserList = 3;
  old[0].Flags59 = 8;
  old[0].CalcDate = 45000;
  old[0].YutaiMonths = 1 << 5;
  old[0].Val128 = 99;
  old[0].Val132 = 7;
  old[0].Jika = 500;
  WriteListFile(MeigaraListPath(), old);
  // The delivered list: another order, a new listing, 2914 gone.
  auto fresh = std::vector<MeigaraRecordType>{Stock(7203, "", 3, 3), Stock(1301, "", 1, 1), Stock(4385, "", 2, 2), End()};
  fresh[1].Jyotai = 8;
  fresh[1].Jika = 600;
  WriteListFile(DataFolder + "銘柄New.dat", fresh);
  std::string oldBytes = Bytes(MeigaraListPath());

  EXPECT_TRUE(MeigaraListMigrate());
  EXPECT_FALSE(platform::FileExists(DataFolder + "銘柄New.dat"));
  EXPECT_EQ(Bytes(DataFolder + "銘柄ListOld.dat"), oldBytes);
  EXPECT_TRUE(MeigaraListFileLoad(MeigaraListPath()));
  ASSERT_EQ(Codes(), (std::vector<int>{1301, 4385, 7203}));
  const auto& e = MeigaraList[1];
  EXPECT_EQ(e.Jyotai, 1 | 16 | 8);
  EXPECT_EQ(e.Hoyu, 5);
  EXPECT_EQ(e.Kouho, 64);
  EXPECT_EQ(e.SayaFlag, 3);
  EXPECT_EQ(e.Val98, 12);
  EXPECT_EQ(e.UserList, 3);
  EXPECT_EQ(e.Flags59, 8);
  EXPECT_EQ(e.CalcDate, 45000);
  EXPECT_EQ(e.YutaiMonths, 1 << 5);
  EXPECT_EQ(e.Val128, 99);
  EXPECT_EQ(e.Val132, 7);
  EXPECT_EQ(e.Jika, 600);  // delivered figures stay
  EXPECT_EQ(MeigaraList[2].Hoyu, 0);
}

TEST_F(StoreTest, FailedMigrationKeepsTheUserMarksForTheNextStart) {
  auto old = Master({1301, 7203});
  old[1].Hoyu = 1;
  old[1].UserList = 4;
  WriteListFile(MeigaraListPath(), old);
  WriteListFile(DataFolder + "銘柄New.dat", Master({1301, 4385, 7203}));
  std::string masterBefore = Bytes(MeigaraListPath());

  // Writing the merged list fails (disk full): the master list stays where it was.
  platform::FailNextAtomicWriteAfter(100);
  EXPECT_FALSE(MeigaraListMigrate());
  platform::FailNextAtomicWriteAfter(-1);
  EXPECT_EQ(Bytes(MeigaraListPath()), masterBefore);

  // The next start migrates again and still finds the marks.
  EXPECT_TRUE(MeigaraListMigrate());
  EXPECT_FALSE(platform::FileExists(DataFolder + "銘柄New.dat"));
  EXPECT_EQ(Bytes(DataFolder + "銘柄ListOld.dat"), masterBefore);
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_EQ(Codes(), (std::vector<int>{1301, 4385, 7203}));
  EXPECT_EQ(MeigaraList[3].Hoyu, 1);
  EXPECT_EQ(MeigaraList[3].UserList, 4);
}

TEST_F(StoreTest, MigrationWithoutMasterClearsMarksAndNumbersRecords) {
  auto fresh = std::vector<MeigaraRecordType>{Stock(7203, "", 3, 30), Stock(1301, "", 1, 10), End()};
  fresh[0].Hoyu = 1;
  fresh[0].Jyotai = 1 | 8;
  fresh[0].YutaiMonths = 6;
  WriteListFile(DataFolder + "銘柄New.dat", fresh);
  EXPECT_TRUE(MeigaraListMigrate());
  EXPECT_FALSE(platform::FileExists(DataFolder + "銘柄New.dat"));
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_EQ(Codes(), (std::vector<int>{1301, 7203}));
  EXPECT_EQ(MeigaraList[1].RecNo, 1);
  EXPECT_EQ(MeigaraList[2].RecNo, 2);
  EXPECT_EQ(MeigaraList[2].Hoyu, 0);
  EXPECT_EQ(MeigaraList[2].Jyotai, 8);
  EXPECT_EQ(MeigaraList[2].YutaiMonths, 6);
}

TEST_F(StoreTest, ShortStringsAreShiftJisCutOnACharacterBoundary) {
  MeigaraRecordType r{};
  std::string name(44, 'A');
  name.append("株価");  // 48 bytes: the second kanji does not fit
  r.Name.Set(name);
  EXPECT_EQ(r.Name.Len, 46);
  EXPECT_EQ(r.Name.Get(), name.substr(0, 47));  // 44 A and 株
  r.Name.Set("ミナト");
  EXPECT_EQ(r.Name.Len, 6);
  EXPECT_EQ(std::string(r.Name.Raw()), "\x83\x7e\x83\x69\x83\x67");
}

// Record numbers that disagree with the positions (a damaged or hand-made
// list) are renumbered by the load and the migration, and no save writes one
// stock over another.
TEST_F(StoreTest, RecordNumbersAreRenumberedAndNeverOverwriteAnotherStock) {
  struct Case {
    const char* what;
    std::vector<int> recNos;  // of 1301, 2914, 7203 in the file
  };
  for (const Case& c : std::vector<Case>{{"swapped", {2, 1, 3}},
                                         {"all zero", {0, 0, 0}},
                                         {"one past the end", {1, 2, 9}},
                                         {"all on one record", {2, 2, 2}}}) {
    SCOPED_TRACE(c.what);
    std::vector<MeigaraRecordType> recs = {Stock(1301, "", 1, c.recNos[0]), Stock(2914, "", 2, c.recNos[1]),
                                           Stock(7203, "", 3, c.recNos[2]), End()};
    WriteListFile(MeigaraListPath(), recs);
    EXPECT_TRUE(MeigaraListLoad());
    ASSERT_EQ(Codes(), (std::vector<int>{1301, 2914, 7203}));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(MeigaraList[i].RecNo, i);
    for (int i = 1; i <= 3; ++i) MeigaraList[i].Jika = 100 * i;
    EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    EXPECT_TRUE(MeigaraListLoad());
    ASSERT_EQ(Codes(), (std::vector<int>{1301, 2914, 7203}));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(MeigaraList[i].Jika, 100 * i);
  }
}

// A narrowed list read from a list file keeps the numbers it was saved with;
// when the master list has moved since, its save goes to each stock's own
// record, and a stock the master does not hold is not written at all.
TEST_F(StoreTest, StaleNumbersOfANamedListDoNotOverwriteTheMaster) {
  WriteListFile(MeigaraListPath(), Master({1301, 2914, 7203}));
  WriteListFile(DataFolder + "named.dat", {Stock(7203, "", 3, 1), Stock(4385, "", 4, 2), End()});
  EXPECT_TRUE(MeigaraListFileLoad(DataFolder + "named.dat"));
  MeigaraList[1].Jika = 777;
  MeigaraList[2].Jika = 888;
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  EXPECT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 2));
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_EQ(Codes(), (std::vector<int>{1301, 2914, 7203}));
  EXPECT_EQ(MeigaraList[1].Jika, 0);
  EXPECT_EQ(MeigaraList[2].Jika, 0);
  EXPECT_EQ(MeigaraList[3].Jika, 777);
}

TEST_F(StoreTest, MigrationNumbersTheMergedListByPosition) {
  WriteListFile(MeigaraListPath(), Master({1301, 7203}));
  // The delivered list carries numbers of its own maker.
  WriteListFile(DataFolder + "銘柄New.dat", {Stock(7203, "", 3, 1), Stock(1301, "", 1, 1), Stock(4385, "", 2, 7), End()});
  EXPECT_TRUE(MeigaraListMigrate());
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_EQ(Codes(), (std::vector<int>{1301, 4385, 7203}));
  std::string bytes = Bytes(MeigaraListPath());
  for (int i = 1; i <= 3; ++i) {
    MeigaraRecordType r;
    std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
    EXPECT_EQ(r.RecNo, i) << r.Code;
  }
}

// A list kept from before a stock was deleted (the records after it moved up
// one place) carries the old record numbers. Saved whole or entry by entry,
// every stock lands on its own record: none is written over its neighbour
// and the deleted stock does not come back.
TEST_F(StoreTest, AListKeptFromBeforeADeletionSavesEachStockOverItsOwnRecord) {
  const std::vector<int> before = {1301, 1332, 1333, 1376, 1377};
  const std::vector<int> after = {1301, 1333, 1376, 1377};
  struct Case {
    const char* what;
    std::vector<int> kept;  // codes of the list kept from before (numbered as then)
    bool whole;             // saved by MeigaraListSave, else entry by entry
  };
  for (const Case& c : std::vector<Case>{{"narrowed list, whole save", {1301, 1333, 1376}, true},
                                         {"narrowed list, entry saves", {1301, 1333, 1376}, false},
                                         {"the whole list, whole save", before, true},
                                         {"the whole list, entry saves", before, false},
                                         {"the last stock only", {1377}, false},
                                         {"the deleted stock only", {1332}, true}}) {
    SCOPED_TRACE(c.what);
    WriteListFile(MeigaraListPath(), Master(before));
    ASSERT_TRUE(MeigaraListLoad());
    std::vector<MeigaraRecordType> kept;
    for (int i = 1; i <= MeigaraCount; ++i)
      for (int code : c.kept)
        if (MeigaraList[i].Code == code) kept.push_back(MeigaraList[i]);
    // The deletion: the master list without 1332, the records after it moved
    // up and numbered by position.
    std::vector<MeigaraRecordType> moved = Master(before);
    moved.erase(moved.begin() + 1);
    for (size_t k = 0; k + 1 < moved.size(); ++k) moved[k].RecNo = uint16_t(k + 1);
    WriteListFile(MeigaraListPath(), moved);
    MeigaraCount = int32_t(kept.size());
    for (size_t k = 0; k < kept.size(); ++k) {
      MeigaraList[int32_t(k) + 1] = kept[k];
      MeigaraList[int32_t(k) + 1].Jika = MeigaraList[int32_t(k) + 1].Code;  // a change to save
    }
    MeigaraList[MeigaraCount + 1] = End();
    if (c.whole) {
      ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    } else {
      for (int i = 1; i <= MeigaraCount; ++i) ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), i));
    }
    ASSERT_TRUE(MeigaraListLoad());
    EXPECT_EQ(Codes(), after);
    for (int i = 1; i <= MeigaraCount; ++i) {
      const auto& r = MeigaraList[i];
      EXPECT_EQ(r.Name.Get(), "銘柄" + std::to_string(r.Code)) << r.Code;
      EXPECT_EQ(int(r.Slot), int(std::find(before.begin(), before.end(), r.Code) - before.begin()) + 1) << r.Code;
      const bool changed = std::find(c.kept.begin(), c.kept.end(), r.Code) != c.kept.end();
      EXPECT_EQ(r.Jika, changed ? r.Code : 0) << r.Code;
    }
    EXPECT_EQ(platform::FileSize(MeigaraListPath()), int64_t(sizeof(MeigaraRecordType)) * 6);
  }
}

// The kept list itself, taken from the master list as it now stands: the
// deleted stock leaves it, the others take their records (marks set since
// the list was kept included) and numbers, in the list's order. A kept file
// read back as the list in hand is taken the same way.
TEST_F(StoreTest, AKeptListTakesEachStocksRecordFromTheMasterList) {
  std::vector<MeigaraRecordType> master = Master({1301, 1333, 1376, 1377});
  master[2].Hoyu = 16;  // 1376: set since the list was kept
  master[3].Hoyu = 1;   // 1377
  WriteListFile(MeigaraListPath(), master);
  std::vector<MeigaraRecordType> kept = {Stock(1376, "", 4, 4), Stock(1332, "", 2, 2), Stock(1301, "", 1, 1),
                                         Stock(1377, "", 5, 5), End()};
  kept[0].Hoyu = 1;  // as it was when kept
  const std::vector<MeigaraRecordType> keptBefore = kept;
  ASSERT_TRUE(MeigaraListFromMaster(kept));
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].Code, 1376);
  EXPECT_EQ(kept[0].RecNo, 3);
  EXPECT_EQ(kept[0].Slot, 3);
  EXPECT_EQ(kept[0].Hoyu, 16);
  EXPECT_EQ(kept[1].Code, 1301);
  EXPECT_EQ(kept[1].RecNo, 1);
  EXPECT_EQ(kept[2].Code, 1377);
  EXPECT_EQ(kept[2].RecNo, 4);
  EXPECT_EQ(kept[2].Hoyu, 1);

  const std::string temp = TempListPath();
  WriteListFile(temp, keptBefore);
  MeigaraCount = 0;
  ASSERT_TRUE(MeigaraListKeptLoad(temp));
  EXPECT_EQ(Codes(), (std::vector<int>{1376, 1301, 1377}));
  EXPECT_EQ(MeigaraList[1].Hoyu, 16);
  EXPECT_EQ(MeigaraList[3].Hoyu, 1);
  EXPECT_EQ(MeigaraList[4].Code, 9999);
  // a save of it writes no older mark back
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[3].Hoyu, 16);
  EXPECT_EQ(MeigaraList[4].Hoyu, 1);

  // Without a master list nothing is known: the list stays.
  ASSERT_TRUE(platform::DeleteFile(MeigaraListPath()));
  std::vector<MeigaraRecordType> alone = {Stock(1332, "", 2, 2)};
  ASSERT_TRUE(MeigaraListFromMaster(alone));
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].RecNo, 2);
}

// A new listing: the master list read, the stock put in code order, and the
// list written whole; the records after it move down. A list that misses a
// stock of the file is refused and writes nothing.
TEST_F(StoreTest, AWholeSaveAddsAStockAndRefusesAListThatLacksOne) {
  WriteListFile(MeigaraListPath(), Master({1301, 1376, 1377}));
  ASSERT_TRUE(MeigaraListLoad());
  MeigaraList[1].Hoyu = 4;
  MeigaraList[4] = MeigaraList[3];
  MeigaraList[3] = MeigaraList[2];
  MeigaraList[2] = Stock(1333, "新規", 9, 0);
  MeigaraList[5] = End();
  MeigaraCount = 4;
  ASSERT_TRUE(MeigaraListSaveWhole(store::WholeListSubject(MeigaraListPath())));
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 1333, 1376, 1377}));
  EXPECT_EQ(MeigaraList[1].Hoyu, 4);
  EXPECT_EQ(MeigaraList[2].Name.Get(), "新規");
  const std::string bytes = Bytes(MeigaraListPath());
  for (int i = 1; i <= 4; ++i) {
    MeigaraRecordType r;
    std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
    EXPECT_EQ(r.RecNo, i) << r.Code;
  }

  // a list without 1376 (made before it was listed) would lose it
  MeigaraList[3] = MeigaraList[4];
  MeigaraList[4] = End();
  MeigaraCount = 3;
  EXPECT_FALSE(MeigaraListSaveWhole(store::WholeListSubject(MeigaraListPath())));
  EXPECT_EQ(Bytes(MeigaraListPath()), bytes);
}

// A single-record read by a number from before the records moved reads the
// code's own record, never another stock's.
TEST_F(StoreTest, ASingleRecordReadByAStaleNumberReadsTheStocksOwnRecord) {
  auto recs = Master({1301, 1333, 1376, 1377});
  recs[2].Hoyu = 1;  // 1376 held
  WriteListFile(MeigaraListPath(), recs);
  MeigaraCount = 1;
  MeigaraList[1] = Stock(1376, "", 4, 4);  // numbered before 1332 was deleted
  ASSERT_TRUE(MeigaraRecLoad(1));
  EXPECT_EQ(MeigaraList[1].Code, 1376);
  EXPECT_EQ(MeigaraList[1].RecNo, 3);
  EXPECT_EQ(MeigaraList[1].Hoyu, 1);
  MeigaraList[1] = Stock(1377, "", 5, 5);  // its old number is the end record now
  ASSERT_TRUE(MeigaraRecLoad(1));
  EXPECT_EQ(MeigaraList[1].Code, 1377);
  EXPECT_EQ(MeigaraList[1].RecNo, 4);
  MeigaraList[1] = Stock(1332, "", 2, 2);  // deleted: the entry stays as it is
  ASSERT_TRUE(MeigaraRecLoad(1));
  EXPECT_EQ(MeigaraList[1].Code, 1332);
}

// A window's stock is found in the list in hand by its code, however that
// list stands sorted (by rank, by a screen's figure, in reverse): its entry
// is the one read and written, and no other stock's record changes.
TEST_F(StoreTest, AWindowsStockIsFoundInAListSortedByAnotherKey) {
  WriteListFile(MeigaraListPath(), Master({1001, 1301, 2914, 7203, 9984}));
  ASSERT_TRUE(MeigaraListLoad());
  for (int32_t i = 1, j = MeigaraCount; i < j; ++i, --j) std::swap(MeigaraList[i], MeigaraList[j]);
  for (const int code : {1001, 1301, 2914, 7203, 9984}) {
    SCOPED_TRACE(code);
    store::SubjectHolder shown;
    shown.FillStock(code);
    MeigaraRecordType* e = MeigaraEntryOf(shown.Subject());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Code, code);
    const std::string before = Bytes(MeigaraListPath());
    e->Trend = 1;
    ASSERT_TRUE(MeigaraRecSave(shown.Subject()));
    e->Trend = 0;
    // one record changed on disk: the stock's own
    const std::string after = Bytes(MeigaraListPath());
    ASSERT_EQ(after.size(), before.size());
    std::vector<int> changed;
    for (size_t at = 0; at + sizeof(MeigaraRecordType) <= after.size(); at += sizeof(MeigaraRecordType))
      if (after.compare(at, sizeof(MeigaraRecordType), before, at, sizeof(MeigaraRecordType)) != 0) {
        MeigaraRecordType r;
        std::memcpy(static_cast<void*>(&r), after.data() + at, sizeof r);
        changed.push_back(r.Code);
      }
    EXPECT_EQ(changed, std::vector<int>{code});
  }
}
