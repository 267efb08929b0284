// Account books on disk: where they live, what a load takes and refuses,
// what a save writes, the append of another book, and the capacity.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "platform/CodePage.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include <utility>

using namespace book_test;

namespace {

std::vector<TamaRecordType> Entries(int n) {
  std::vector<TamaRecordType> v;
  for (int k = 1; k <= n; ++k) {
    // purchases, their sales and deposits, linked both ways
    const bool money = k % 3 == 0, sale = k % 3 == 2;
    TamaRecordType r = Make({.pstn = k, .code = uint16_t(money ? 100 : 1300 + k % 50), .kind = uint8_t(sale ? 2 : 0),
                             .date = 45000 + k, .kabuka = 10000 + k, .kabusu = money ? 0 : 100,
                             .t = k % 7, .z = k % 5, .kesai = {money ? 0 : (sale ? k - 1 : k + 1)},
                             .kesaiVol = {money ? 0 : 100}, .name = money ? "元金元入" : "テスト銘柄"});
    r.LineNo = k;
    r.SayaNo = uint16_t(k % 4 == 0 ? 33000 + k % 100 : 0);
    v.push_back(r);
  }
  return v;
}

TEST(BookStore, ANewAccountGetsItsBookFileWithAnEmptyHeader) {
  DataFolderFixture f;
  CurAccountNo = 4;
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(f.BookPath(4), TamaFilePath);
  EXPECT_EQ("玉帳List_C.TAM", platform::PathLeaf(TamaFilePath));
  EXPECT_EQ(0, TamaRecCount);
  const std::string bytes = ReadAll(TamaFilePath);
  ASSERT_EQ(TamaRecordSize, bytes.size());
  TamaHeaderRecordType h;
  std::memcpy(&h, bytes.data(), sizeof h);
  EXPECT_EQ(0, h.Count);
  EXPECT_EQ(41275, h.FormatDate);
  EXPECT_EQ(45300, h.SaveDate);
  EXPECT_EQ("玉帳List_C", h.FileName.Get());
}

// A book inside the data folder is kept relative to it; one the user chose
// elsewhere keeps its whole path; one in another data folder's book folder
// (settings of a folder copied or moved) becomes this folder's book.
TEST(BookStore, TheMainAccountsPathFromItsSetting) {
  DataFolderFixture f;
  velmora_test::TempDir other;
  const std::string elsewhere = other.path() + "/玉帳List.TAM";
  struct {
    std::string setting, path, kept;
  } cases[] = {{"", TamaKirokuFolder + "玉帳List.TAM", "玉帳記録/玉帳List.TAM"},
               {"玉帳記録/口座.TAM", TamaKirokuFolder + "口座.TAM", "玉帳記録/口座.TAM"},
               {"口座.TAM", DataFolder + "口座.TAM", "口座.TAM"},
               {TamaKirokuFolder + "口座.TAM", TamaKirokuFolder + "口座.TAM", "玉帳記録/口座.TAM"},
               {DataFolder + "帳簿/./../帳簿/口座.TAM", DataFolder + "帳簿/口座.TAM", "帳簿/口座.TAM"},
               {other.path() + "/", elsewhere, elsewhere},
               {elsewhere, elsewhere, elsewhere},
               {other.path() + "/株データ/玉帳記録/口座.TAM", TamaKirokuFolder + "口座.TAM", "玉帳記録/口座.TAM"},
               {other.path() + "/株データ/玉帳記録/", TamaKirokuFolder + "玉帳List.TAM", "玉帳記録/玉帳List.TAM"},
               {"../株データ/玉帳記録/口座.TAM", TamaKirokuFolder + "口座.TAM", "玉帳記録/口座.TAM"},
               {"C:\\株データ\\玉帳記録\\口座.TAM", TamaKirokuFolder + "口座.TAM", "玉帳記録/口座.TAM"},
               {"D:\\帳簿\\口座.TAM", "D:/帳簿/口座.TAM", "D:/帳簿/口座.TAM"}};
  for (const auto& c : cases) {
    TeisuRec.Kouza[0].KouzaFile.Set(c.setting);
    EXPECT_EQ(c.path, TamaKozaFileGet(1)) << c.setting;
    EXPECT_EQ(c.kept, TeisuRec.Kouza[0].KouzaFile.Get()) << c.setting;
  }
}

TEST(BookStore, AnotherWindowReadingAccountNamesLeavesTheLoadedBookAlone) {
  DataFolderFixture f;
  WriteBook(f.BookPath(1), Header(3, 41275, 45000, "玉帳List"), Entries(3));
  WriteBook(f.BookPath(7), Header(65535, 41275, 45000, "玉帳List_F"), Entries(5));
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  const store::WriteSubject shown = BookShown();  // a window filled now
  const std::string other = ReadAll(f.BookPath(7));
  // another window points the book path at account 7's book and the account
  // in hand elsewhere
  TamaFilePath = f.BookPath(7);
  platform::Status st = TamaBookFileEnsure(TamaFilePath);
  EXPECT_TRUE(st);
  CurAccountNo = 0;
  EXPECT_EQ(3, TamaRecCount);
  // the window's write goes into the book it shows, never into another account's
  TamaRec(1).Kabusu = 4321;
  EXPECT_TRUE(TamaSave(shown));
  EXPECT_EQ(other, ReadAll(f.BookPath(7)));
  const std::string one = ReadAll(f.BookPath(1));
  ASSERT_GE(one.size(), 2 * TamaRecordSize);
  TamaRecordType r;
  std::memcpy(&r, one.data() + TamaRecordSize, sizeof r);
  EXPECT_EQ(4321, r.Kabusu);
  // a count past the array is held to it by every loop
  TamaRecCount = 65535;
  EXPECT_EQ(TamaRecMax, TamaCount());
}

// A window's write names its book: the account and file of the entries it
// was filled from. It goes into that book whatever the account in hand says,
// follows the book's file through a rename, and is refused, naming both
// books, once the entries in memory are another book's. A reload reads the
// book in memory again, not the account in hand's.
TEST(BookStore, AWriteGoesIntoTheBookItsSubjectNames) {
  DataFolderFixture f;
  WriteBook(f.BookPath(1), Header(3, 41275, 45000, "玉帳List"), Entries(3));
  WriteBook(f.BookPath(2), Header(2, 41275, 45000, "玉帳List_A"), Entries(2));
  CurAccountNo = 2;
  ASSERT_TRUE(TamaLoad());
  const store::WriteSubject two = BookShown();
  EXPECT_EQ(2, two.Account());
  EXPECT_EQ(f.BookPath(2), two.File());
  // the account in hand moved away (the settings window's account page sets 0)
  CurAccountNo = 0;
  EXPECT_EQ(2, BookShown().Account()) << "a fill names the book in memory, not the account in hand";
  ASSERT_TRUE(TamaReload());
  EXPECT_EQ(2, TamaRecCount);
  EXPECT_EQ(2, CurAccountNo) << "the account of the book reloaded is in hand again";
  // the book's file renamed: the book in memory and the subject follow it
  const std::string renamed = TamaKirokuFolder + "信用.TAM";
  ASSERT_TRUE(TamaBookRename(f.BookPath(2), renamed));
  TamaBookRenamed(f.BookPath(2), renamed);
  ASSERT_TRUE(TamaKozaFileSet(2, renamed));
  EXPECT_EQ(renamed, TamaSubjectBook(two));
  TamaRec(1).Kabusu = 777;
  ASSERT_TRUE(TamaSave(two));
  EXPECT_FALSE(platform::FileExists(f.BookPath(2)));
  TamaRecordType r;
  std::memcpy(&r, ReadAll(renamed).data() + TamaRecordSize, sizeof r);
  EXPECT_EQ(777, r.Kabusu);
  // another account's book in memory: refused, naming both books
  const std::string one = ReadAll(f.BookPath(1));
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  const platform::Status st = TamaSave(two);
  ASSERT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find("口座2「信用」")) << st.Text();
  EXPECT_NE(std::string::npos, st.Text().find("口座1「玉帳List」")) << st.Text();
  EXPECT_EQ(one, ReadAll(f.BookPath(1)));
}

TEST(BookStore, AnAccountOutsideOneToSevenIsTheMainAccount) {
  DataFolderFixture f;
  for (int slot : {0, 9}) {
    CurAccountNo = slot;
    ASSERT_TRUE(TamaLoad());
    EXPECT_EQ(1, CurAccountNo);
    EXPECT_EQ(f.BookPath(1), TamaFilePath);
  }
}

// The entries end at code 9999 and at the end of the file; a book that
// holds counted entries after either is damaged: it loads as far as it
// reads, says so, and is never saved over (the entries after would be lost).
TEST(BookStore, EntriesEndAtCode9999AndAtTheEndOfTheFile) {
  DataFolderFixture f;
  auto recs = Entries(10);
  recs[5].Code = TamaEndCode;
  WriteBook(f.BookPath(1), Header(10, 41275, 45000, "玉帳List"), recs);
  CurAccountNo = 1;
  EXPECT_FALSE(TamaLoad());
  EXPECT_EQ(5, TamaRecCount);
  EXPECT_FALSE(BookSave());
  // a header that counts more records than the file holds: only those there
  WriteBook(f.BookPath(1), Header(12, 41275, 45000, "玉帳List"), Entries(3));
  EXPECT_FALSE(TamaLoad());
  EXPECT_EQ(3, TamaRecCount);
  EXPECT_EQ(3, TamaRec(3).Pstn);
  EXPECT_FALSE(BookSave());
  // the end mark as the last counted record leaves nothing after it
  recs = Entries(6);
  recs[5].Code = TamaEndCode;
  WriteBook(f.BookPath(1), Header(6, 41275, 45000, "玉帳List"), recs);
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(5, TamaRecCount);
}

TEST(BookStore, ASaveRenumbersStampsTheHeaderAndKeepsTheRecordsAfterTheCount) {
  DataFolderFixture f;
  auto recs = Entries(10);
  WriteBook(f.BookPath(1), Header(10, 41275, 45000, "古い名前"), recs);
  const std::string before = ReadAll(f.BookPath(1));
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(10, TamaRecCount);
  // shrink to 8 in a new order
  TamaRec(1) = TamaRec(9);
  TamaRec(2) = TamaRec(10);
  TamaRecCount = 8;
  ASSERT_TRUE(BookSave());
  const std::string after = ReadAll(f.BookPath(1));
  ASSERT_EQ(before.size(), after.size());
  TamaHeaderRecordType h;
  std::memcpy(&h, after.data(), sizeof h);
  EXPECT_EQ(8, h.Count);
  EXPECT_EQ(41275, h.FormatDate);
  EXPECT_EQ(45300, h.SaveDate);
  EXPECT_EQ("玉帳List", h.FileName.Get());
  EXPECT_EQ(before.substr(9 * TamaRecordSize), after.substr(9 * TamaRecordSize));  // records 9 and 10 stay
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(8, TamaRecCount);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(k, TamaRec(k).LineNo);
  EXPECT_EQ(9, TamaRec(1).Pstn);
}

TEST(BookStore, AGeneratedBookRoundTripsByteForByte) {
  DataFolderFixture f;
  platform::SetFixedClock(45123);
  WriteBook(f.BookPath(1), Header(300, 41275, 45123, "玉帳List"), Entries(300));
  const std::string before = ReadAll(f.BookPath(1));
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  ASSERT_TRUE(BookSave());
  EXPECT_EQ(before, ReadAll(f.BookPath(1)));
  ASSERT_TRUE(TamaLoad());
  ASSERT_TRUE(BookSave());
  EXPECT_EQ(before, ReadAll(f.BookPath(1)));
}

TEST(BookStore, ARefusedHeaderLoadsEmptyAndIsNeverSavedOver) {
  DataFolderFixture f;
  for (auto [format, count] : {std::pair{41274, 5}, {50001, 5}, {0, 5}, {40000, 0}}) {
    WriteBook(f.BookPath(1), Header(uint16_t(count), format, 41000, "玉帳List"), Entries(5));
    const std::string before = ReadAll(f.BookPath(1));
    CurAccountNo = 1;
    platform::Status st = TamaLoad();
    EXPECT_FALSE(st);
    EXPECT_NE(std::string::npos, st.Message().find("旧フオーマット"));
    EXPECT_EQ(0, TamaRecCount);
    EXPECT_FALSE(BookSave());
    EXPECT_EQ(before, ReadAll(f.BookPath(1)));
  }
}

TEST(BookStore, ABookLargerThanTheArrayIsToldAndNotSavedOver) {
  DataFolderFixture f;
  WriteBook(f.BookPath(1), Header(9000, 41275, 45000, "玉帳List"), Entries(9000));
  const std::string before = ReadAll(f.BookPath(1));
  CurAccountNo = 1;
  platform::Status st = TamaLoad();
  EXPECT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Message().find("7997"));
  EXPECT_EQ(TamaRecMax, TamaRecCount);
  EXPECT_FALSE(BookSave());
  EXPECT_EQ(before, ReadAll(f.BookPath(1)));
  EXPECT_FALSE(TamaRoomFor(1));
}

TEST(BookStore, OnlyTamFilesInAnyCaseAndNothingCreatedOutsideTheDataFolder) {
  DataFolderFixture f;
  velmora_test::TempDir other;
  CurAccountNo = 2;
  // lower case is a book file too
  TeisuRec.Kouza[1].KouzaFile.Set(TamaKirokuFolder + "口座.tam");
  ASSERT_TRUE(TamaLoad());
  EXPECT_TRUE(platform::FileExists(TamaKirokuFolder + "口座.tam"));
  // not a book file: refused, nothing made
  TeisuRec.Kouza[1].KouzaFile.Set(TamaKirokuFolder + "口座.txt");
  EXPECT_FALSE(TamaLoad());
  EXPECT_FALSE(platform::FileExists(TamaKirokuFolder + "口座.txt"));
  // a missing book outside the data folder is reported, not created
  const std::string outside = other / "よそ/口座.TAM";
  TeisuRec.Kouza[1].KouzaFile.Set(outside);
  EXPECT_FALSE(TamaLoad());
  EXPECT_FALSE(platform::FileExists(outside));
  EXPECT_FALSE(BookSave());
  // also not through ".." out of the data folder
  const std::string sneaky = TamaKirokuFolder + "../../" + platform::PathLeaf(other.path()) + "/x.TAM";
  TeisuRec.Kouza[1].KouzaFile.Set(sneaky);
  EXPECT_FALSE(TamaLoad());
}

// The book's file is opened one way whether the settings make sure of it or
// a load reads it: the same refusals, nothing made or changed; a look that
// cannot tell is told as a look for the one and as a read for the other.
TEST(BookStore, TheBookFileRefusesAlikeWhenMadeSureOfAndWhenRead) {
  DataFolderFixture f;
  velmora_test::TempDir other;
  const std::string folderAtName = TamaKirokuFolder + "箱.TAM", present = TamaKirokuFolder + "在る.TAM";
  ASSERT_TRUE(platform::ForceDirectories(folderAtName));
  WriteBook(present, Header(0, TamaBookFormatDate, 45000, "在る"), {});
  const std::string presentBytes = ReadAll(present);
  const struct {
    const char* what;
    std::string path;
    bool lookFails;
    std::string madeSure, read;  // what each says ("" for read: the same)
  } cases[] = {
      {"no book's name", TamaKirokuFolder + "口座.txt", false, "玉帳ファイルの名前ではありません（.TAM）。", ""},
      {"a folder at its name", folderAtName, false, "玉帳ファイルではありません。", ""},
      {"missing outside the data folder", other / "口座.TAM", false, "データフォルダーの外には作成しません。", ""},
      {"a look that cannot tell", present, true, "玉帳ファイルを調べられません。", "玉帳ファイルを読み込めません。"},
  };
  for (const auto& c : cases) {
    for (const bool read : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (read ? ", read by a load" : ", made sure of"));
      TeisuRec.Kouza[1].KouzaFile.Set(c.path);
      CurAccountNo = 2;
      if (c.lookFails) platform::FailLooksAt(c.path, 100, EIO);
      const platform::Status st = read ? TamaLoad() : TamaBookFileEnsure(c.path);
      platform::ResetLookFailures();
      ASSERT_FALSE(st);
      const std::string& said = read && !c.read.empty() ? c.read : c.madeSure;
      EXPECT_NE(std::string::npos, st.Text().find(said)) << st.Text();
      EXPECT_FALSE(platform::FileExists(c.path) && c.path != present) << "a file made";
      EXPECT_EQ(presentBytes, ReadAll(present));
    }
  }
  EXPECT_TRUE(platform::DirectoryExists(folderAtName));
  platform::FolderLockSideRelease();
}

TEST(BookStore, AppendingAnotherBook) {
  DataFolderFixture f;
  WriteBook(f.BookPath(1), Header(2, 41275, 45000, "玉帳List"), Entries(2));
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(2, TamaRecCount);
  std::vector<TamaRecordType> money = {Make({.pstn = 1, .code = 100, .kabuka = 123456}),
                                       Make({.pstn = 2, .code = 999, .kabuka = 123456}),
                                       Make({.pstn = 3, .code = 1301, .kabuka = 123456, .kabusu = 100})};
  struct Case {
    int32_t saveDate;
    int32_t money100;
  } cases[] = {{41332, 1234}, {41333, 123456}};  // saved 2013-02-27: amounts were × 100
  for (const Case& c : cases) {
    const std::string other = TamaKirokuFolder + "other.TAM";
    WriteBook(other, Header(3, 41275, c.saveDate, "other"), money);
    int32_t n = -1;
    ASSERT_TRUE(TamaAdtnlLoad(other, n));
    ASSERT_EQ(3, n);
    EXPECT_EQ(2, TamaRecCount);  // the merge adds n
    EXPECT_EQ(c.money100, TamaRec(3).Kabuka);
    EXPECT_EQ(123456, TamaRec(4).Kabuka);  // code 999 is left
    EXPECT_EQ(123456, TamaRec(5).Kabuka);  // stock entries are left
  }
  // an older format appends nothing and says so
  WriteBook(TamaKirokuFolder + "old.TAM", Header(3, 40000, 41000, "old"), money);
  int32_t n = -1;
  platform::Status st = TamaAdtnlLoad(TamaKirokuFolder + "old.TAM", n);
  EXPECT_EQ("旧フオーマットです。終了します", st.Message());
  EXPECT_EQ(0, n);
  // a book that would not fit appends nothing
  TamaRecCount = TamaRecMax - 2;
  n = -1;
  EXPECT_FALSE(TamaAdtnlLoad(TamaKirokuFolder + "other.TAM", n));
  EXPECT_EQ(0, n);
  // an empty current book takes the other book whole
  TamaRecCount = 0;
  n = -1;
  EXPECT_TRUE(TamaAdtnlLoad(TamaKirokuFolder + "other.TAM", n));
  EXPECT_EQ(3, n);
  EXPECT_EQ(1301, TamaRec(3).Code);
}

TEST(BookStore, FindsByIdOnlyInTheOrdersThatNumberLines) {
  Book({{.pstn = 7}, {.pstn = 3, .code = 1400}});
  TamaDispMode = 1;
  EXPECT_EQ(2, TamaPstnFind(3));
  TamaDispMode = 2;
  EXPECT_EQ(2, TamaPstnFind(3));
  TamaDispMode = 4;
  EXPECT_EQ(0, TamaPstnFind(3));
  EXPECT_EQ(0, TamaPstnFind(99));
  EXPECT_EQ(2, TamaCodeFind(1400));
  EXPECT_EQ(0, TamaCodeFind(1500));
  // a new entry being added is searched too
  TamaRec(3) = Make({.pstn = 11, .code = 1500});
  TamaCurLine = TamaRecCount + 1;
  TamaDispMode = 1;
  EXPECT_EQ(3, TamaPstnFind(11));
}

TEST(BookStore, CodeZeroEntriesGoBeforeAViewWithTheLinksNamingThem) {
  DataFolderFixture f;
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  Book({{.pstn = 1, .kind = 0, .kabuka = 10000, .kabusu = 100, .kesai = {3, 2}, .kesaiVol = {50, 50}},
        {.pstn = 2, .code = 0, .kind = 2, .kabusu = 50, .kesai = {1}, .kesaiVol = {50}},
        {.pstn = 3, .kind = 2, .kabuka = 12000, .kabusu = 50, .kesai = {1}, .kesaiVol = {50}}});
  TamaRec(TamaRecCount + 2) = Make({.pstn = 77, .code = 1777});  // the entry window's working copy
  int32_t removed = 0;
  ASSERT_TRUE(TamaCodeZeroPurge(BookShown(), removed));
  EXPECT_EQ(1, removed);
  ASSERT_EQ(2, TamaRecCount);
  EXPECT_EQ(3, TamaRec(1).KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(1).KesaiNo[1]);
  EXPECT_EQ(0, TamaRec(1).KesaiVol[1]);
  EXPECT_EQ(77, TamaRec(TamaRecCount + 2).Pstn);
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(2, TamaRecCount);

  // the links after a removed one move down; the entry being added moves with the count
  Book({{.pstn = 1, .kind = 2, .kabusu = 30, .kesai = {2, 3, 4}, .kesaiVol = {10, 10, 10}},
        {.pstn = 2, .code = 0}, {.pstn = 3}, {.pstn = 4}});
  TamaRec(5) = Make({.pstn = 99, .code = 1999});
  TamaCurLine = 5;
  ASSERT_TRUE(TamaCodeZeroPurge(BookShown(), removed));
  EXPECT_EQ(3, TamaRec(1).KesaiNo[0]);
  EXPECT_EQ(4, TamaRec(1).KesaiNo[1]);
  EXPECT_EQ(0, TamaRec(1).KesaiNo[2]);
  EXPECT_EQ(4, TamaCurLine);
  EXPECT_EQ(99, TamaRec(4).Pstn);
  // a line being edited follows its entry
  Book({{.pstn = 1}, {.pstn = 2, .code = 0}, {.pstn = 3}});
  TamaCurLine = 3;
  ASSERT_TRUE(TamaCodeZeroPurge(BookShown(), removed));
  EXPECT_EQ(2, TamaCurLine);
  EXPECT_EQ(3, TamaRec(TamaCurLine).Pstn);

  // a failed save leaves memory as the file is
  Book({{.pstn = 1, .kesai = {2}, .kesaiVol = {10}}, {.pstn = 2, .code = 0}});
  TamaCurLine = 0;
  platform::FailNextAtomicWriteAfter(0);
  EXPECT_FALSE(TamaCodeZeroPurge(BookShown(), removed));
  EXPECT_EQ(2, TamaRecCount);
  EXPECT_EQ(2, TamaRec(1).KesaiNo[0]);
}

}  // namespace

namespace {

TEST(BookStore, RemovingAnEntryTakesItsLinksOutWithoutHoles) {
  DataFolderFixture f;
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  // four sales name the removed purchase 2 in their second link
  Book({{.pstn = 1, .kind = 0, .date = 45000, .kabusu = 400},
        {.pstn = 2, .kind = 0, .date = 45001, .kabusu = 400},
        {.pstn = 3, .kind = 0, .date = 45002, .kabusu = 400},
        {.pstn = 10, .kind = 2, .date = 45010, .kabusu = 300, .kesai = {1, 2, 3}, .kesaiVol = {100, 100, 100}},
        {.pstn = 11, .kind = 2, .date = 45011, .kabusu = 200, .kesai = {1, 2}, .kesaiVol = {100, 100}},
        {.pstn = 12, .kind = 2, .date = 45012, .kabusu = 100, .kesai = {3, 2}, .kesaiVol = {50, 50}},
        {.pstn = 13, .kind = 5, .date = 45013, .kabusu = 100, .kesai = {2}, .kesaiVol = {100}, .ref = {3, 2, 1},
         .refVol = {10, 20, 70}}});
  ASSERT_TRUE(TamaRecDelete(BookShown(), 2));
  ASSERT_EQ(6, TamaRecCount);
  EXPECT_EQ(0, Slot(2));
  const TamaRecordType& a = TamaRec(Slot(10));
  EXPECT_EQ(1, a.KesaiNo[0]);
  EXPECT_EQ(3, a.KesaiNo[1]);  // link 3 moved down
  EXPECT_EQ(100, a.KesaiVol[1]);
  EXPECT_EQ(0, a.KesaiNo[2]);
  EXPECT_EQ(0, a.KesaiVol[2]);
  EXPECT_EQ(0, TamaRec(Slot(11)).KesaiNo[1]);
  EXPECT_EQ(0, TamaRec(Slot(11)).KesaiVol[1]);
  EXPECT_EQ(3, TamaRec(Slot(12)).KesaiNo[0]);
  const TamaRecordType& d = TamaRec(Slot(13));
  EXPECT_EQ(0, d.KesaiNo[0]);
  EXPECT_EQ(3, d.Ref[0]);
  EXPECT_EQ(1, d.Ref[1]);
  EXPECT_EQ(70, d.RefVol[1]);
  EXPECT_EQ(0, d.Ref[2]);
  EXPECT_EQ(0, TamaCurLine);
  // it is saved
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(6, TamaRecCount);
  // line 0 does nothing
  EXPECT_TRUE(TamaRecDelete(BookShown(), 0));
  EXPECT_EQ(6, TamaRecCount);
  // a failed save leaves the book as it was
  platform::FailNextAtomicWriteAfter(0);
  EXPECT_FALSE(TamaRecDelete(BookShown(), 1));
  EXPECT_EQ(6, TamaRecCount);
  EXPECT_EQ(1, TamaRec(1).Pstn);
}

}  // namespace

// ---- a book kept outside the data folder ----------------------------------------------------

namespace outside_book {

// Another program holding a folder: its own descriptor of the folder's lock
// file, locked as a program's start locks it.
struct OtherProgram {
  int fd = -1;
  explicit OtherProgram(const std::string& folder) {
    fd = ::open((folder + "/" + platform::FolderLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(0, ::flock(fd, LOCK_EX | LOCK_NB)) << "the other program could not take the folder";
  }
  ~OtherProgram() { End(); }
  void End() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Whether a program could take the folder now.
  static bool Free(const std::string& folder) {
    const int f = ::open((folder + "/" + platform::FolderLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const bool free = f >= 0 && ::flock(f, LOCK_EX | LOCK_NB) == 0;
    if (f >= 0) ::close(f);
    return free;
  }
};

class OutsideBook : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    f_ = std::make_unique<DataFolderFixture>();
    folder_ = elsewhere_.path() + "/帳簿";
    book_ = folder_ + "/外の口座.TAM";
    WriteBook(book_, Header(2, TamaBookFormatDate, 45000, "外の口座"),
              {Make({.pstn = 1, .code = 1301, .date = 45001, .kabuka = 10000, .kabusu = 100}),
               Make({.pstn = 2, .code = 7203, .date = 45002, .kabuka = 20000, .kabusu = 100})});
    TeisuRec.Kouza[1].KouzaFile.Set(book_);
    CurAccountNo = 2;
  }
  void TearDown() override {
    platform::ResetJournalState();
    app::ResetAllState();
  }
  // An entry added and saved in one transaction, as the entry window's fix saves.
  platform::Status AddAndSave(int32_t id) {
    platform::Transaction tx;
    TamaRec(++TamaRecCount) = Make({.pstn = id, .code = 6758, .date = 45003, .kabuka = 30000, .kabusu = 100});
    platform::Status st = BookSave();
    if (st) st = tx.Commit();
    return st;
  }
  velmora_test::TempDir elsewhere_;
  std::unique_ptr<DataFolderFixture> f_;
  std::string folder_, book_;
};

// Two programs on one book each save the book they read: the second save
// writes over the first one's entry. The book is this program's while it
// shows it; a program that finds it taken does not read it, and can take it
// once the other one has let it go.
TEST_F(OutsideBook, IsHeldAgainstASecondProgramWhileItIsUsed) {
  {
    OtherProgram other(folder_);
    const platform::Status st = TamaLoad();
    ASSERT_FALSE(st);
    EXPECT_NE(std::string::npos, st.Text().find("別に起動している Velmora が使用中です")) << st.Text();
    EXPECT_NE(std::string::npos, st.Text().find(folder_)) << st.Text();
    EXPECT_EQ(0, TamaRecCount);
    EXPECT_FALSE(BookSave());  // nothing of it is written over
    EXPECT_EQ(2, reinterpret_cast<const TamaHeaderRecordType*>(ReadAll(book_).data())->Count);
  }
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(2, TamaRecCount);
  EXPECT_FALSE(OtherProgram::Free(folder_)) << "a second program could take the book this one shows";
  // a book inside the data folder in use again lets it go
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  EXPECT_TRUE(OtherProgram::Free(folder_));
}

// Only a read of the book (a load, a save) takes its folder: the settings
// make sure of a book another program uses without reading it, and a read
// is refused until that program lets it go, then holds it.
TEST_F(OutsideBook, OnlyAReadOfTheBookTakesItsFolder) {
  OtherProgram other(folder_);
  EXPECT_TRUE(TamaBookFileEnsure(book_));
  std::string bytes;
  const platform::Status st = TamaBookFileEnsure(book_, &bytes);
  ASSERT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find("この玉帳は読み込みません")) << st.Text();
  EXPECT_TRUE(bytes.empty());
  other.End();
  ASSERT_TRUE(TamaBookFileEnsure(book_, &bytes));
  EXPECT_EQ(ReadAll(book_), bytes);
  EXPECT_FALSE(OtherProgram::Free(folder_)) << "a second program could take the book this one read";
}

// A save cut short leaves its journal beside the book. The next program that
// takes the book rolls the save back before it reads the book, and saves
// again as usual (before, the journal stayed: the book read torn and every
// later save refused).
TEST_F(OutsideBook, ASaveCutShortIsRolledBackWhenTheBookIsTakenAgain) {
  ASSERT_TRUE(TamaLoad());
  const std::string before = ReadAll(book_);
  platform::CrashNextCommitAfterWrites();
  ASSERT_FALSE(AddAndSave(3));
  ASSERT_FALSE(platform::FindFiles(folder_, "*.jnl").empty());
  // the process ends: its journal state and its hold on the folder go
  platform::ResetJournalState();
  app::ResetAllState();
  SetDataFolder(f_->dir.path());
  TeisuRec.Kouza[1].KouzaFile.Set(book_);
  CurAccountNo = 2;

  platform::Status st = TamaLoad();
  ASSERT_TRUE(st) << st.Text();
  EXPECT_EQ(2, TamaRecCount);
  EXPECT_EQ(before, ReadAll(book_));
  EXPECT_TRUE(platform::FindFiles(folder_, "*.jnl").empty());
  st = AddAndSave(3);
  ASSERT_TRUE(st) << st.Text();
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(3, TamaRecCount);
}

// A save of the book kept outside and of a file of the data folder in one
// transaction (as 記帳 saves the book with the trade records), cut short by
// the end of the process: the journal stands in the data folder and names
// the book outside. The next start takes the book's folder before it undoes
// the journals, so the save is undone there like any other. When another
// program holds that folder, the start says why and the journal stays; no
// save goes over the torn files meanwhile, and the journal is undone once
// the folder is this program's again, before anything new is written.
TEST_F(OutsideBook, ASaveCutShortWithTheDataFolderIsUndoneAtTheNextStart) {
  for (const bool otherHoldsTheBook : {false, true}) {
    SCOPED_TRACE(otherHoldsTheBook ? "another program holds the book's folder at the start" : "the start");
    TearDown();
    SetUp();
    const std::string data = f_->dir.path();
    ASSERT_TRUE(platform::FolderLockTake(data));
    platform::JournalHomeSet(data);  // as the start sets it: saves touching the data folder keep their journals there
    ASSERT_TRUE(platform::WriteWholeFile(f_->dir / "records.dat", std::string(64, 'r')));
    ASSERT_TRUE(TamaLoad());
    const std::string before = ReadAll(book_);
    auto saveBoth = [&](int32_t id) {
      platform::Transaction tx;
      TamaRec(++TamaRecCount) = Make({.pstn = id, .code = 6758, .date = 45003, .kabuka = 30000, .kabusu = 100});
      platform::Status st = BookSave();
      platform::RecordFile records(8);
      if (st) st = records.Open(f_->dir / "records.dat");
      if (st) st = records.Write(1, "RRRRRRRR");
      if (st) st = tx.Commit();
      return st;
    };
    platform::FailNextCommitApplyAfter(TamaRecordSize / 2, true);  // the process ends half way through the book
    ASSERT_FALSE(saveBoth(3));
    ASSERT_EQ(1u, platform::FindFiles(data, "*.jnl").size());
    // torn on the disk; no program reads it so (the save's mark beside it)
    ASSERT_NE(before, velmora_test::DiskBytes(book_));
    ASSERT_TRUE(platform::FileExists(book_ + ".jnlmark"));

    // the process ends: its journal state and its holds go
    platform::ResetJournalState();
    app::ResetAllState();
    platform::FolderLockRelease();
    // the next start, on the same data folder
    SetDataFolder(data);
    ASSERT_TRUE(platform::FolderLockTake(data));
    OtherProgram other(folder_);
    if (!otherHoldsTheBook) other.End();
    const platform::Status start = platform::JournalRecoverWithSubfolders(data);
    TeisuRec.Kouza[1].KouzaFile.Set(book_);
    CurAccountNo = 2;
    if (!otherHoldsTheBook) {
      ASSERT_TRUE(start) << start.Text();
      EXPECT_EQ(before, ReadAll(book_));
      EXPECT_EQ(std::string(64, 'r'), velmora_test::DiskBytes(f_->dir / "records.dat"));
      EXPECT_TRUE(platform::FindFiles(data, "*.jnl").empty());
    } else {
      ASSERT_FALSE(start);
      EXPECT_NE(std::string::npos, start.Text().find(folder_)) << start.Text();
      EXPECT_NE(std::string::npos, start.Text().find("使用中")) << start.Text();
      EXPECT_EQ(std::string::npos, start.Text().find("削除")) << "the journal is the only way back: " << start.Text();
      EXPECT_EQ(1u, platform::FindFiles(data, "*.jnl").size());
      // nothing is saved over the torn files, nor read from them
      std::string bytes;
      EXPECT_FALSE(platform::ReadWholeFile(f_->dir / "records.dat", bytes));
      platform::Transaction tx;
      platform::RecordFile records(8);
      EXPECT_FALSE(records.Open(f_->dir / "records.dat").Ok() && records.Write(2, "NNNNNNNN").Ok() && tx.Commit().Ok());
      // the other program ends; the book's load takes the folder and the save is undone first
      other.End();
    }
    const platform::Status load = TamaLoad();
    ASSERT_TRUE(load) << load.Text();
    EXPECT_EQ(2, TamaRecCount);
    EXPECT_EQ(std::string(64, 'r'), velmora_test::DiskBytes(f_->dir / "records.dat"));
    EXPECT_TRUE(platform::FindFiles(data, "*.jnl").empty());
    const platform::Status again = saveBoth(3);
    ASSERT_TRUE(again) << again.Text();
    ASSERT_TRUE(TamaLoad());
    EXPECT_EQ(3, TamaRecCount);
    EXPECT_EQ(std::string(8, 'r') + "RRRRRRRR" + std::string(48, 'r'), velmora_test::DiskBytes(f_->dir / "records.dat"));
    platform::FolderLockRelease();
    platform::JournalHomeSet("");
  }
}

}  // namespace outside_book
