// Posting spread positions: numbering, renumbering with the lists and stock
// records following in one save, links, reversal, stamps and unsigned numbers.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "DialogsAsker.h"
#include "ScriptedDialogs.h"
#include "ShikakeFixture.h"
#include "FileHelpers.h"
#include "ReadSweep.h"
#include "TempDir.h"
#include "app/State.h"
#include "pairs/SayaPost.h"
#include "platform/FileLook.h"
#include "platform/FolderLock.h"

using namespace shikake_test;
using velmora_test::ScriptedDialogs;

namespace {
velmora_test::DialogsAsker postAsk;
}  // namespace

namespace {

TamaRecordType Entry(int32_t pstn, uint16_t code, uint8_t kind, int32_t sayaNo, int32_t shares = 100,
                     int32_t date = 0) {
  TamaRecordType r{};
  r.Pstn = pstn;
  r.Code = code;
  r.Kubun = kind;
  r.SayaNo = uint16_t(sayaNo);
  r.Kabusu = shares;
  r.YakujoDate = date ? date : EncodeDay(2024, 1, 10) + pstn;
  r.Kabuka = 100000;
  return r;
}

void PutBook(std::initializer_list<TamaRecordType> recs) {
  int32_t k = 0;
  for (const auto& r : recs) TamaRec(++k) = r;
  TamaRecCount = k;
  store::SubjectHolder book;
  TamaSubjectFill(book);
  ASSERT_TRUE(TamaSave(book.Subject()));
  BookWindowShows();
}

// The form on the entry tab of the current pair with both legs priced.
void EntryTab(const char* kindA, const char* kindB, int32_t date) {
  SayaListTable[CurSayaIndex].ShikakeDate = date;
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  ShikakeFace.Picker = date;
  ShikakeFace.A.Kabuka = "3,000";
  ShikakeFace.B.Kabuka = "8,000";
  ShikakeFace.A.Kubun = kindA;
  ShikakeFace.B.Kubun = kindB;
}

std::vector<int32_t> Numbers(const std::vector<TamaRecordType>& recs) {
  std::vector<int32_t> out;
  for (const auto& r : recs) out.push_back(r.SayaNo);
  return out;
}

}  // namespace

TEST(SayaTamaBangou, NumbersOfAYear) {
  ShikakeFixture f;
  std::map<int32_t, int32_t> ren;
  // none of the year: the first number
  EXPECT_EQ(24001, SayaTamaBangou(EncodeDay(2024, 5, 10), ren));
  // 001, 005: renumbered 001, 002; the next is 006
  PutBook({Entry(1, 7233, 0, 24001), Entry(2, 7233, 0, 24005), Entry(3, 9963, 3, 23007)});
  ren.clear();
  EXPECT_EQ(24006, SayaTamaBangou(EncodeDay(2024, 5, 10), ren));
  EXPECT_EQ((std::map<int32_t, int32_t>{{24005, 24002}}), ren);
  EXPECT_EQ((std::vector<int32_t>{23007, 24001, 24002}),
            Numbers({TamaRec(1), TamaRec(2), TamaRec(3)}));
  // 001, 001, 003, 003: next 004, the book 001, 001, 002, 002
  PutBook({Entry(1, 7233, 0, 24001), Entry(2, 9963, 3, 24001), Entry(3, 7233, 0, 24003), Entry(4, 9963, 3, 24003)});
  ren.clear();
  EXPECT_EQ(24004, SayaTamaBangou(EncodeDay(2024, 5, 10), ren));
  EXPECT_EQ((std::vector<int32_t>{24001, 24001, 24002, 24002}),
            Numbers({TamaRec(1), TamaRec(2), TamaRec(3), TamaRec(4)}));
}

TEST(SayaTamaPost, APostingRenumbersTheBookTheListsAndTheStocksInOneSave) {
  // the open list holds the pair to post; another list and a stock carry 24003
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
  ShikakeFixture::WriteList(SayaFolder + "鞘保有.TRY", {Pair(6771, 8317, 0, 24003), Pair(7233, 8317, 0, 23002)});
  MeigaraList[1].SayaNo = 24003;  // 6771
  ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 1));
  PutBook({Entry(1, 6771, 0, 24001), Entry(2, 8317, 3, 24001), Entry(3, 6771, 0, 24003), Entry(4, 8317, 3, 24003)});
  ScriptedDialogs d;
  EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
  ASSERT_TRUE(SayaTamaPost(postAsk, true));
  // the new number after the renumbering
  EXPECT_EQ(24004, SayaListTable[1].TamaNo);
  EXPECT_EQ("24", ShikakeFace.SayaYear);
  EXPECT_EQ("04", ShikakeFace.SayaNbr);
  const auto book = ShikakeFixture::BookOnDisk();
  ASSERT_EQ(5u, book.size());
  EXPECT_EQ((std::vector<int32_t>{24001, 24001, 24002, 24002, 24004}), Numbers(book));
  // the lists follow: the open one and the one in the pair folder
  EXPECT_EQ(24002, ShikakeFixture::ReadList(SayaListPath)[1].TamaNo);
  const auto held = ShikakeFixture::ReadList(SayaFolder + "鞘保有.TRY");
  EXPECT_EQ(24002, held[0].TamaNo);
  EXPECT_EQ(23002, held[1].TamaNo);
  // and so does the stock record
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(24002, MeigaraList[1].SayaNo);
}

TEST(SayaTamaPost, AFailedSaveLeavesEverythingAsItWas) {
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
  PutBook({Entry(1, 6771, 0, 24001), Entry(3, 6771, 0, 24003)});
  // a list of the pair folder that cannot be read: the renumbering cannot follow
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder + "壊れ.TRY"));
  const std::string before = [] {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(TamaFilePath, b));
    return b;
  }();
  ScriptedDialogs d;
  EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
  EXPECT_FALSE(SayaTamaPost(postAsk, true));
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(TamaFilePath, after));
  EXPECT_EQ(before, after);
  EXPECT_EQ(2, TamaRecCount);
  EXPECT_EQ(24003, TamaRec(2).SayaNo);
  EXPECT_EQ(0, SayaListTable[1].TamaNo);
  EXPECT_EQ(24003, SayaListTable[2].TamaNo);
}

namespace {
// Every file of a folder and below (journals included), by its path in the folder.
std::map<std::string, std::string> FolderBytes(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(e.path().string(), b));
    out[std::filesystem::relative(e.path(), root).string()] = b;
  }
  return out;
}
}  // namespace

// A posting killed inside its save (the book in the book folder first, then
// the pair lists and the stock records of the master list), then the data
// folder moved, or copied with the original used on: each folder's start
// rolls back its own files, whole, and never a file of another folder.
TEST(SayaTamaPost, APostingKilledInItsSaveIsRolledBackInTheFolderItIsIn) {
  ShikakeFixture f(velmora_test::kOnDisk, {Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
  MeigaraList[1].SayaNo = 24003;  // 6771: renumbered by the posting
  ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 1));
  PutBook({Entry(1, 6771, 0, 24001), Entry(2, 8317, 3, 24001), Entry(3, 6771, 0, 24003), Entry(4, 8317, 3, 24003)});
  const std::string root = DataFolder.substr(0, DataFolder.size() - 1);
  const auto before = FolderBytes(root);
  ASSERT_TRUE(before.count("銘柄List070615.dat"));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ScriptedDialogs d;
    d.AllowUnexpected(true);
    EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
    platform::CrashNextCommitAfterWrites();
    (void)SayaTamaPost(postAsk, true);
    ::raise(SIGKILL);  // killed with the save's journal on the disk
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto crashed = FolderBytes(root);
  EXPECT_NE(crashed.at("銘柄List070615.dat"), before.at("銘柄List070615.dat"));
  EXPECT_NE(crashed.at("玉帳記録/玉帳List.TAM"), before.at("玉帳記録/玉帳List.TAM"));
  // the journal stands in the data folder and names the files relative to it
  ASSERT_EQ(platform::FindFiles(root, "*.jnl").size(), 1u);
  EXPECT_TRUE(platform::FindFiles(root + "/玉帳記録", "*.jnl").empty());
  const std::string journal = crashed.at(platform::FindFiles(root, "*.jnl")[0]);
  EXPECT_EQ(journal.find(root + "/"), std::string::npos) << "no file by its absolute path";

  velmora_test::DiskTempDir places;
  const std::string moved = places / "moved", copy = places / "copy", spare = places / "spare";
  std::filesystem::copy(root, copy, std::filesystem::copy_options::recursive);
  std::filesystem::copy(root, spare, std::filesystem::copy_options::recursive);

  // moved: the start in the new place puts back the whole save there
  std::filesystem::rename(root, moved);
  platform::ResetJournalState();
  EXPECT_TRUE(platform::JournalRecoverWithSubfolders(moved));
  EXPECT_TRUE(FolderBytes(moved) == before);
  EXPECT_FALSE(std::filesystem::exists(root));  // nothing written where it came from

  // copied: the original, started at its place, is put back and saves twice;
  // the copy's start then puts back the copy and leaves the original alone
  std::filesystem::rename(spare, root);
  platform::ResetJournalState();
  EXPECT_TRUE(platform::JournalRecoverWithSubfolders(root));
  EXPECT_TRUE(FolderBytes(root) == before);
  ASSERT_TRUE(MeigaraListLoad());  // the program started there reads its list
  for (uint16_t no : {24101, 24102}) {
    MeigaraList[1].SayaNo = no;
    ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 1));
  }
  const auto used = FolderBytes(root);
  EXPECT_NE(used.at("銘柄List070615.dat"), before.at("銘柄List070615.dat"));
  platform::ResetJournalState();
  EXPECT_TRUE(platform::JournalRecoverWithSubfolders(copy));
  EXPECT_TRUE(FolderBytes(copy) == before);
  EXPECT_TRUE(FolderBytes(root) == used);
  std::filesystem::rename(moved, places / "gone");  // the fixture's folder is `root`
}

TEST(SayaTamaPost, StampsAreReplacedNumbersKept) {
  struct Case {
    int32_t tamaNo, posted;
  };
  const Case cases[] = {{510, 24001}, {20240510, 24001}, {0, 24001}, {24007, 24007}, {33001, 33001}};
  for (const Case& c : cases) {
    ShikakeFixture f({Pair(7233, 9963, 0, c.tamaNo)});
    ScriptedDialogs d;
    EntryTab("信用買", "信用売", EncodeDay(2024, 5, 9));
    ASSERT_TRUE(SayaTamaPost(postAsk, false));
    const auto book = ShikakeFixture::BookOnDisk();
    ASSERT_EQ(1u, book.size());
    // read back unsigned: numbers of 2033 on stay whole
    EXPECT_EQ(c.posted, int32_t(book[0].SayaNo)) << c.tamaNo;
    EXPECT_EQ(c.posted, SayaListTable[1].TamaNo);
  }
}

TEST(SayaTamaPost, EntryFields) {
  ShikakeFixture f;
  ScriptedDialogs d;
  const int32_t date = EncodeDay(2024, 5, 9);
  EntryTab("現物買", "信用売", date);
  ShikakeFace.A.Unit = "2";
  ASSERT_TRUE(SayaTamaPost(postAsk, true));
  ASSERT_TRUE(SayaTamaPost(postAsk, false));
  const auto book = ShikakeFixture::BookOnDisk();
  ASSERT_EQ(2u, book.size());
  const TamaRecordType& a = book[0];
  EXPECT_EQ(7233, a.Code);
  EXPECT_EQ(0, a.Kubun);
  EXPECT_EQ(date, a.YakujoDate);
  EXPECT_EQ(EncodeDay(2024, 5, 13), a.UkewatashiDate);  // Thursday: Friday and Monday
  EXPECT_EQ(300000, a.Kabuka);
  EXPECT_EQ(200, a.Kabusu);
  EXPECT_EQ(2, a.SayaUnit);
  EXPECT_EQ(60000, a.RironKabuka);
  EXPECT_EQ(0, a.Shohizei);
  EXPECT_EQ(9963, book[1].Code);
  EXPECT_EQ(3, book[1].Kubun);
  EXPECT_NE(a.Pstn, book[1].Pstn);
  EXPECT_EQ(book[1].Pstn, TamaFocusKey);
}

// The leg's code, units and unit shares are read as typed: full-width digits
// (the input method's default) are the same number; a text that is no whole
// number is refused naming the box and the text, and nothing is posted. A
// full-width code used to be posted as code 0, "1.5" units as 1.
TEST(SayaTamaPost, TheLegsNumberBoxesAreReadStrictly) {
  struct Case {
    const char* box;  // Code, Unit or Tani
    const char* typed;
    bool taken;
    uint16_t code;
    int32_t shares;
    const char* named;  // the box the refusal names
  };
  const Case cases[] = {
      {"Code", "７２３３", true, 7233, 100, ""},
      {"Unit", "２", true, 7233, 200, ""},
      {"Tani", "１，０００", true, 7233, 1000, ""},
      {"Code", "72O3", false, 0, 0, "銘柄ＡのＣｏｄｅ"},
      {"Code", "", false, 0, 0, "銘柄ＡのＣｏｄｅ"},
      {"Unit", "1.5", false, 0, 0, "銘柄Ａの仕掛数"},
      {"Unit", "0", false, 0, 0, "銘柄Ａの仕掛数"},
      {"Tani", "1,1OO", false, 0, 0, "銘柄Ａの単位株数"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed);
    ShikakeFixture f;
    ScriptedDialogs d;
    EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
    SayaLegBoxesType& l = ShikakeFace.A;
    (std::string(c.box) == "Code" ? l.Code : std::string(c.box) == "Unit" ? l.Unit : l.Tani) = c.typed;
    const platform::Status st = SayaTamaPost(postAsk, true);
    const auto book = ShikakeFixture::BookOnDisk();
    if (c.taken) {
      ASSERT_TRUE(st) << st.Text();
      ASSERT_EQ(1u, book.size());
      EXPECT_EQ(c.code, book[0].Code);
      EXPECT_EQ(c.shares, book[0].Kabusu);
    } else {
      ASSERT_FALSE(st);
      EXPECT_NE(st.Text().find(std::string("「") + c.typed + "」"), std::string::npos) << st.Text();
      EXPECT_NE(st.Text().find(c.named), std::string::npos) << st.Text();
      EXPECT_TRUE(book.empty());
      EXPECT_EQ(0, TamaRecCount);
      EXPECT_EQ(0, SayaListTable[1].TamaNo);
    }
  }
}

TEST(SayaTamaPost, RefusalsPostNothing) {
  ShikakeFixture f;
  ScriptedDialogs d;
  SayaShikakeTabSet(0);
  ASSERT_TRUE(SayaTamaPost(postAsk, true));
  EXPECT_TRUE(d.Saw("鞘玉記帳は、仕掛・決裁・増玉タブで行ないます。"));
  EntryTab("買保有", "信用売", EncodeDay(2024, 5, 9));
  ASSERT_TRUE(SayaTamaPost(postAsk, true));
  EXPECT_TRUE(d.Saw("銘柄Ａの売買区分を指定して下さい。"));
  ShikakeFace.B.Kabuka.clear();
  ASSERT_TRUE(SayaTamaPost(postAsk, false));
  EXPECT_TRUE(d.Saw("銘柄Ｂの株価を記入してください。"));
  // a leg priced 0, or below 0 (its price label turns the sign round), is no trade to book
  ShikakeFace.A.Kubun = "現物買";
  for (const char* price : {"0", "-3,000"}) {
    d.Clear();
    ShikakeFace.A.Kabuka = price;
    ASSERT_TRUE(SayaTamaPost(postAsk, true));
    EXPECT_TRUE(d.Saw("銘柄Ａの株価は 0 より大きくなければなりません。")) << price;
  }
  // nor a leg of no shares (no units, or none below 0): refused naming the box
  ShikakeFace.A.Kabuka = "3,000";
  for (const char* units : {"0", "", "-2"}) {
    ShikakeFace.A.Unit = units;
    const platform::Status st = SayaTamaPost(postAsk, true);
    ASSERT_FALSE(st) << units;
    EXPECT_NE(st.Text().find("銘柄Ａの仕掛数"), std::string::npos) << units << ": " << st.Text();
  }
  EXPECT_EQ(0, TamaRecCount);
  EXPECT_EQ(0, SayaListTable[1].TamaNo);
}

// A leg the book cannot hold (here: no trade date, the date box never set)
// is refused as every road into the book refuses it, and nothing is saved.
TEST(SayaTamaPost, ALegTheBookCannotHoldPostsNothing) {
  ShikakeFixture f;
  ScriptedDialogs d;
  EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
  ShikakeFace.Picker = 0;
  const platform::Status st = SayaTamaPost(postAsk, true);
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find("約定日がありません"), std::string::npos) << st.Text();
  EXPECT_TRUE(ShikakeFixture::BookOnDisk().empty());
  EXPECT_EQ(0, TamaRecCount);
  EXPECT_EQ(0, SayaListTable[1].TamaNo);
}

TEST(SayaTamaPost, DeliveryAndPartialSalesLinkTheHeldEntries) {
  ShikakeFixture f({Pair(7233, 9963, 0, 24001)});
  PutBook({Entry(1, 7233, 0, 24001, 300), Entry(2, 9963, 3, 24001, 100)});
  ScriptedDialogs d;
  SayaListTable[1].ShikakeDate = EncodeDay(2024, 4, 1);
  SayaListTable[1].KessaiDate = EncodeDay(2024, 5, 9);
  SayaShikakeTabSet(2);
  SayaShikakeFill();
  ShikakeFace.A.Kabuka = "3,100";
  ShikakeFace.B.Kabuka = "7,900";
  // two partial sales of 100 fill the held buy's slots 1 and 2
  ShikakeFace.A.Kubun = "現物売";
  ASSERT_TRUE(SayaTamaPost(postAsk, true));
  ASSERT_TRUE(SayaTamaPost(postAsk, true));
  TamaRecordType held = TamaRec(TamaPstnFind(1));
  EXPECT_EQ(100, held.KesaiVol[0]);
  EXPECT_EQ(100, held.KesaiVol[1]);
  EXPECT_NE(0, held.KesaiNo[0]);
  EXPECT_NE(held.KesaiNo[0], held.KesaiNo[1]);
  // the short leg's buy-back settles the held margin sell
  ShikakeFace.B.Kubun = "信用買埋";
  ASSERT_TRUE(SayaTamaPost(postAsk, false));
  const TamaRecordType& back = TamaRec(TamaRecCount);
  EXPECT_EQ(9, back.Kubun);
  EXPECT_EQ(2, back.KesaiNo[0]);
  EXPECT_EQ(back.Pstn, TamaRec(TamaPstnFind(2)).KesaiNo[0]);
}

TEST(SayaTamaPost, DeliveryOfAHeldBuy) {
  ShikakeFixture f({Pair(7233, 9963, 0, 24001)});
  PutBook({Entry(1, 7233, 0, 24001, 100)});
  ScriptedDialogs d;
  SayaListTable[1].ShikakeDate = EncodeDay(2024, 4, 1);
  SayaListTable[1].KessaiDate = EncodeDay(2024, 5, 9);
  SayaShikakeTabSet(2);
  SayaShikakeFill();
  ShikakeFace.A.Kabuka = "3,100";
  ShikakeFace.A.Kubun = "信売品渡";
  ASSERT_TRUE(SayaTamaPost(postAsk, true));
  const auto book = ShikakeFixture::BookOnDisk();
  ASSERT_EQ(3u, book.size());
  const TamaRecordType& sell = book[1];
  const TamaRecordType& dl = book[2];
  EXPECT_EQ(3, sell.Kubun);
  EXPECT_EQ(5, dl.Kubun);
  EXPECT_EQ(100, dl.Kabusu);
  EXPECT_EQ(dl.Pstn, sell.KesaiNo[0]);
  EXPECT_EQ(sell.Pstn, dl.KesaiNo[0]);
  EXPECT_EQ(1, dl.Ref[0]);
  EXPECT_EQ(dl.Pstn, book[0].KesaiNo[0]);
}

TEST(SayaDoten, AWholeReversal) {
  auto p = Pair(7233, 9963, 0, 24001);
  p.ShikakeDate = EncodeDay(2024, 4, 1);
  p.ShikakeKabukaA = 300000;
  p.ShikakeKabukaB = 800000;
  p.KessaiDate = EncodeDay(2024, 5, 9);
  p.KessaiKabukaA = 310000;
  p.KessaiKabukaB = 790000;
  p.UnitA = 2;
  ShikakeFixture f({p});
  ShikakeFixture::LegsFromPair();
  PutBook({Entry(1, 7233, 0, 24001, 200), Entry(2, 9963, 3, 24001, 100)});
  ScriptedDialogs d;
  SayaShikakeTabSet(2);
  SayaShikakeFill();
  ShikakeFace.Picker = p.KessaiDate;
  d.Yes();
  SayaDotenArm(postAsk);
  EXPECT_EQ("ドテン実行", ShikakeFace.DotenCaption);
  EXPECT_EQ("信売品渡", ShikakeFace.A.Kubun);
  EXPECT_EQ("信買受渡", ShikakeFace.B.Kubun);
  // long leg (A): a margin sell of twice the shares, a delivery under the current number
  ASSERT_TRUE(SayaTamaPost(postAsk, true));
  EXPECT_EQ(24002, SayaDotenNo);
  // a second press of the same leg is refused
  ASSERT_TRUE(SayaTamaPost(postAsk, true));
  EXPECT_TRUE(d.Saw("この銘柄のドテンは記帳済みです。"));
  EXPECT_EQ(4, TamaRecCount);
  // short leg (B): margin buy and receipt of twice the shares, a delivery under the current number
  ASSERT_TRUE(SayaTamaPost(postAsk, false));
  const auto book = ShikakeFixture::BookOnDisk();
  ASSERT_EQ(7u, book.size());
  auto byId = [&](int32_t id) {
    for (const auto& r : book)
      if (r.Pstn == id) return r;
    return TamaRecordType{};
  };
  const TamaRecordType& e1 = book[2];  // 信用売 x2 of 7233, new number
  const TamaRecordType& e2 = book[3];  // 信用品渡 of 7233, current number
  EXPECT_EQ(3, e1.Kubun);
  EXPECT_EQ(400, e1.Kabusu);
  EXPECT_EQ(24002, e1.SayaNo);
  EXPECT_EQ(5, e2.Kubun);
  EXPECT_EQ(200, e2.Kabusu);
  EXPECT_EQ(24001, e2.SayaNo);
  EXPECT_EQ(e2.Pstn, e1.KesaiNo[0]);
  EXPECT_EQ(e1.Pstn, e2.KesaiNo[0]);
  EXPECT_EQ(1, e2.Ref[0]);
  EXPECT_EQ(e2.Pstn, byId(1).KesaiNo[0]);
  const TamaRecordType& b1 = book[4];  // 信用買 x2 of 9963
  const TamaRecordType& b2 = book[5];  // 現引品受 x2
  const TamaRecordType& b3 = book[6];  // 信用品渡 under the current number
  EXPECT_EQ(1, b1.Kubun);
  EXPECT_EQ(200, b1.Kabusu);
  EXPECT_EQ(33, b2.Kubun);
  EXPECT_EQ(b2.Pstn, b1.KesaiNo[0]);
  EXPECT_EQ(b1.Pstn, b2.KesaiNo[0]);
  EXPECT_EQ(b3.Pstn, b2.Ref[0]);
  EXPECT_EQ(5, b3.Kubun);
  EXPECT_EQ(24001, b3.SayaNo);
  EXPECT_EQ(b2.Pstn, b3.Ref[0]);
  EXPECT_EQ(2, b3.KesaiNo[0]);
  EXPECT_EQ(b3.Pstn, byId(2).KesaiNo[0]);
  // the finished pair filed in the former holdings, the pair reversed and fixed
  const auto moto = ShikakeFixture::ReadList(SayaFolder + "鞘元保有.TRY");
  ASSERT_EQ(1u, moto.size());
  EXPECT_EQ(72339963, moto[0].PairCode);
  EXPECT_EQ(24001, moto[0].TamaNo);
  const auto list = ShikakeFixture::ReadList(SayaListPath);
  const SayaPairRecordType& r = list[0];
  EXPECT_EQ(99637233, r.PairCode);
  EXPECT_EQ(24002, r.TamaNo);
  EXPECT_EQ(EncodeDay(2024, 5, 9), r.ShikakeDate);
  EXPECT_EQ(790000, r.ShikakeKabukaA);
  EXPECT_EQ(310000, r.ShikakeKabukaB);
  EXPECT_EQ(1, r.UnitA);
  EXPECT_EQ(2, r.UnitB);
  EXPECT_EQ(0, r.KessaiDate);
  EXPECT_EQ(sayaflag::Fixed, r.Flags & sayaflag::Fixed);
  EXPECT_EQ(1, ShikakeFace.Tab);
  EXPECT_EQ("9963", ShikakeFace.A.Code);  // 9963 is now leg A, bought
}

namespace {
// A pair holding a position under `tamaNo` with its exit set, the book
// holding both legs, the form on the exit tab with the reversal armed.
void ArmedReversal(ScriptedDialogs& d, int32_t tamaNo) {
  auto& p = SayaListTable[1];
  p.TamaNo = tamaNo;
  p.ShikakeDate = EncodeDay(2024, 4, 1);
  p.ShikakeKabukaA = 300000;
  p.ShikakeKabukaB = 800000;
  p.KessaiDate = EncodeDay(2024, 5, 9);
  p.KessaiKabukaA = 310000;
  p.KessaiKabukaB = 790000;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  ShikakeFixture::LegsFromPair();
  PutBook({Entry(1, 7233, 0, 24001, 100), Entry(2, 9963, 3, 24001, 100)});
  SayaShikakeTabSet(2);
  SayaShikakeFill();
  ShikakeFace.Picker = p.KessaiDate;
  d.Yes();
  SayaDotenArm(postAsk);
  ASSERT_EQ("ドテン実行", ShikakeFace.DotenCaption);
}

std::string FileBytes(const std::string& path) {
  std::string b;
  EXPECT_TRUE(platform::ReadWholeFile(path, b));
  return b;
}
}  // namespace

TEST(SayaDoten, APairWithoutANumberIsNotReversed) {
  // a stamp or nothing is no position in the book: its closing entries would
  // go under the stamp, cut to 16 bits
  for (int32_t tamaNo : {0, 510, 20240510}) {
    ShikakeFixture f;
    ScriptedDialogs d;
    ArmedReversal(d, tamaNo);
    const std::string book = FileBytes(TamaFilePath);
    ASSERT_TRUE(SayaTamaPost(postAsk, true));
    EXPECT_TRUE(d.Saw("鞘玉番号が未設定の鞘取組みはドテンできません。")) << tamaNo;
    EXPECT_EQ(2, TamaRecCount);
    EXPECT_EQ(book, FileBytes(TamaFilePath));
    EXPECT_EQ(0, SayaDotenLongDone);
    EXPECT_EQ(tamaNo, SayaListTable[1].TamaNo);
  }
}

TEST(SayaDoten, TheEndOfAReversalIsSavedWithItsLastPostingOrNotAtAll) {
  ShikakeFixture f;
  ScriptedDialogs d;
  ArmedReversal(d, 24001);
  ASSERT_TRUE(SayaTamaPost(postAsk, true));  // the long leg
  ASSERT_EQ(1, SayaDotenLongDone);
  const std::string book = FileBytes(TamaFilePath);
  const std::string list = FileBytes(SayaListPath);
  // the list of former holdings cannot be made
  const std::string moto = SayaMotoHoyuPath();
  ASSERT_TRUE(platform::ForceDirectories(moto));
  EXPECT_FALSE(SayaTamaPost(postAsk, false));
  // nothing of the short leg nor of the end: the book, the list, the flags
  EXPECT_EQ(book, FileBytes(TamaFilePath));
  EXPECT_EQ(list, FileBytes(SayaListPath));
  EXPECT_EQ(4, TamaRecCount);
  EXPECT_EQ(1, SayaDotenLongDone);
  EXPECT_EQ(0, SayaDotenShortDone);
  EXPECT_EQ(72339963, SayaListTable[1].PairCode);
  EXPECT_EQ(24001, SayaListTable[1].TamaNo);
  EXPECT_EQ(0, SayaListTable[1].Flags & sayaflag::Fixed);
  EXPECT_EQ(7233, SayaCodeA);
  EXPECT_EQ("ドテン実行", ShikakeFace.DotenCaption);
  // once the way is clear the same press ends the reversal
  ASSERT_TRUE(std::filesystem::remove(moto));
  ASSERT_TRUE(SayaTamaPost(postAsk, false));
  EXPECT_EQ(7u, ShikakeFixture::BookOnDisk().size());
  const auto held = ShikakeFixture::ReadList(moto);
  ASSERT_EQ(1u, held.size());
  EXPECT_EQ(24001, held[0].TamaNo);
  EXPECT_EQ(99637233, ShikakeFixture::ReadList(SayaListPath)[0].PairCode);
  EXPECT_EQ(0, SayaDotenShortDone);
  EXPECT_EQ("仕掛ドテン", ShikakeFace.DotenCaption);
}

TEST(SayaTamaPost, AFailedPostingLeavesNoNumberForTheNextSave) {
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
  PutBook({Entry(1, 6771, 0, 24001), Entry(3, 6771, 0, 24003)});
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder + "壊れ.TRY"));
  ScriptedDialogs d;
  EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
  EXPECT_FALSE(SayaTamaPost(postAsk, true));
  EXPECT_EQ("", ShikakeFace.SayaYear);
  EXPECT_EQ("", ShikakeFace.SayaNbr);
  EXPECT_EQ("日付", ShikakeFace.NbrButton);
  // the update save that follows keeps the pair without a number
  ASSERT_TRUE(ShikakeKousinSave(postAsk));
  EXPECT_EQ(0, ShikakeFixture::ReadList(SayaListPath)[0].TamaNo);
  EXPECT_EQ(0, MeigaraList[2].SayaNo);  // 7233
}

TEST(SayaTamaPost, NumbersBeyondTheBooksSixteenBitsAreRefused) {
  struct Case {
    int32_t tamaNo, entryYear;
    bool posted;
  };
  const Case cases[] = {
      {0, 2065, true},       // 65001
      {65535, 2065, true},   // the highest the book holds
      {0, 2066, false},      // 66001 would wrap to 465
      {66001, 2066, false},  // a number of its own that does not fit
      {99999, 2099, false},
  };
  for (const Case& c : cases) {
    ShikakeFixture f({Pair(7233, 9963, 0, c.tamaNo)});
    ScriptedDialogs d;
    EntryTab("信用買", "信用売", EncodeDay(c.entryYear, 5, 9));
    ASSERT_TRUE(SayaTamaPost(postAsk, false));
    const auto book = ShikakeFixture::BookOnDisk();
    if (c.posted) {
      ASSERT_EQ(1u, book.size()) << c.tamaNo;
      EXPECT_EQ(SayaListTable[1].TamaNo, int32_t(book[0].SayaNo));
    } else {
      EXPECT_TRUE(d.Saw("65535")) << c.tamaNo;
      EXPECT_TRUE(book.empty());
      EXPECT_EQ(c.tamaNo, SayaListTable[1].TamaNo);
      EXPECT_EQ(0, TamaRecCount);
    }
  }
}

namespace {
// The bytes of every file the posting may write, by name: the data folder's
// files (below it too) and the book's.
std::map<std::string, std::string> PostedFiles(const std::string& root, const std::string& book) {
  std::map<std::string, std::string> out = FolderBytes(root);
  out["book"] = velmora_test::DiskBytes(book);
  return out;
}
}  // namespace

// The pair book kept in a folder outside the data folder: a posting cut
// short at every point of its save (the book outside, the pair lists and
// the master list inside: the journal stands in the data folder and names
// the book) is undone by the next start, whole.
TEST(SayaTamaPost, APostingCutShortWithTheBookOutsideIsUndoneAtTheNextStart) {
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
  velmora_test::TempDir elsewhere;
  const std::string root = DataFolder.substr(0, DataFolder.size() - 1);
  const std::string book = elsewhere / "鞘口座.TAM";
  ASSERT_TRUE(platform::CopyFile(TamaFilePath, book));
  ASSERT_TRUE(platform::FolderLockTake(root));
  platform::JournalHomeSet(root);  // as the start sets it
  TeisuRec.Kouza[0].KouzaFile.Set(book);
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(book, TamaFilePath);
  ShikakeFixture::WriteList(SayaFolder + "鞘保有.TRY", {Pair(6771, 8317, 0, 24003)});
  MeigaraList[1].SayaNo = 24003;  // 6771: renumbered by the posting
  ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 1));
  PutBook({Entry(1, 6771, 0, 24001), Entry(2, 8317, 3, 24001), Entry(3, 6771, 0, 24003), Entry(4, 8317, 3, 24003)});
  const auto before = PostedFiles(root, book);

  int points = 0;
  for (int64_t after = 1;; after *= 2) {
    SCOPED_TRACE(after);
    ScriptedDialogs d;
    d.AllowUnexpected(true);
    EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
    platform::FailNextCommitApplyAfter(after, true);  // as if the process died there
    if (SayaTamaPost(postAsk, true)) break;           // the save ran to its end
    ++points;
    ASSERT_EQ(1u, platform::FindFiles(root, "*.jnl").size());
    // the next start: nothing of the process is left but its files
    platform::ResetJournalState();
    platform::FolderLockSideRelease();
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(root));
    const platform::Status start = platform::JournalRecoverWithSubfolders(root);
    ASSERT_TRUE(start) << start.Text();
    ASSERT_TRUE(PostedFiles(root, book) == before);
    ASSERT_TRUE(TamaLoad());
    ASSERT_EQ(4, TamaRecCount);
    ASSERT_TRUE(MeigaraListLoad());
    ASSERT_TRUE(SayaListLoad());
  }
  EXPECT_GE(points, 8);
  EXPECT_EQ(5u, ShikakeFixture::BookOnDisk().size());
  platform::FolderLockSideRelease();
  platform::FolderLockRelease();
  platform::JournalHomeSet("");
}

// The pair folder cannot be listed (an I/O error, too many open files): the
// other pair lists could not follow the renumbering, so nothing is posted
// and the posting says so.
TEST(SayaTamaPost, APairFolderThatCannotBeListedPostsNothing) {
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
  ShikakeFixture::WriteList(SayaFolder + "鞘保有.TRY", {Pair(6771, 8317, 0, 24003)});
  MeigaraList[1].SayaNo = 24003;
  ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 1));
  PutBook({Entry(1, 6771, 0, 24001), Entry(3, 6771, 0, 24003)});
  const std::string root = DataFolder.substr(0, DataFolder.size() - 1);
  const auto before = FolderBytes(root);
  ScriptedDialogs d;
  EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
  platform::FailListingsOf(SayaFolder);
  const platform::Status st = SayaTamaPost(postAsk, true);
  platform::FailListingsOf("");
  ASSERT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find("鞘")) << st.Text();
  EXPECT_TRUE(FolderBytes(root) == before);
  EXPECT_EQ(24003, ShikakeFixture::ReadList(SayaFolder + "鞘保有.TRY")[0].TamaNo);
  EXPECT_EQ(0, SayaListTable[1].TamaNo);
}

// A pair list that could not be read (a read error; after F2Dir設定 the
// table in hand is the new folder's empty one) is never saved over: every
// save of the list in hand (a posting's among them) is refused and the
// list's thirty pairs stay.
TEST(SayaTamaPost, AListThatCouldNotBeReadIsNeverSavedOver) {
  std::vector<SayaPairRecordType> thirty;
  for (int32_t k = 0; k < 30; ++k) thirty.push_back(Pair(7233, 9963 - k));
  ShikakeFixture f(thirty);
  const std::string list = SayaListPath;
  const std::string before = velmora_test::DiskBytes(list);
  // the data folder changed: the pair state is the new folder's, empty
  app::LeaveDataFolder();
  SetDataFolder(f.dir.path());
  SayaListPath = list;
  platform::FailReadsFrom(list, 3 * int64_t(sizeof(SayaPairRecordType)));
  EXPECT_FALSE(SayaListLoad());
  platform::FailReadsFrom("", -1);
  EXPECT_EQ(0, SayaListCount);
  EXPECT_FALSE(SayaListSave(store::WholeListSubject(SayaListPath)));
  EXPECT_FALSE(SayaListSaveToEnd(store::WholeListSubject(SayaListPath)));
  EXPECT_TRUE(before == velmora_test::DiskBytes(list));
  // read whole again, it is saved as usual
  ASSERT_TRUE(SayaListLoad());
  EXPECT_EQ(30, SayaListCount);
  EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  EXPECT_TRUE(before == velmora_test::DiskBytes(list));
}

// ---- looks that cannot tell ------------------------------------------------------------------

namespace {

struct PostLookFaultsOff {
  ~PostLookFaultsOff() { platform::ResetLookFailures(); }
};

// A failure as the user reads it names a file of the data folder.
bool PostNamesAFile(const platform::Status& st, const std::string& root) {
  return st.Text().find(root) != std::string::npos;
}

// The folder of a posting that renumbers: the open list holds the pair to
// post, another list and a stock record carry 24003, the book both numbers.
void RenumberingFolder() {
  ShikakeFixture::WriteList(SayaFolder + "鞘保有.TRY", {Pair(6771, 8317, 0, 24003), Pair(7233, 8317, 0, 23002)});
  MeigaraList[1].SayaNo = 24003;  // 6771
  ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 1));
  PutBook({Entry(1, 6771, 0, 24001), Entry(2, 8317, 3, 24001), Entry(3, 6771, 0, 24003), Entry(4, 8317, 3, 24003)});
}

}  // namespace

// The list of former holdings, looked at while a reversal ends, cannot be
// told about: it is neither missing nor empty. The posting stops before it
// writes, names the list, and the list keeps its pairs; the book and the
// open list stay as they were. Whether the first look at the list fails or
// every one.
TEST(SayaDoten, AFormerHoldingsListThatCannotBeLookedAtIsNeverWrittenOver) {
  for (const int n : {1, 2, 100}) {
    for (const int err : {EIO, EACCES, ENOSPC}) {
      SCOPED_TRACE("looks failing: " + std::to_string(n) + ", error " + std::to_string(err));
      ShikakeFixture f;
      PostLookFaultsOff off;
      ScriptedDialogs d;
      ArmedReversal(d, 24001);
      const std::string moto = SayaMotoHoyuPath();
      ShikakeFixture::WriteList(moto, {Pair(6771, 8317, 0, 23001), Pair(8317, 9963, 0, 23002)});
      ASSERT_TRUE(SayaTamaPost(postAsk, true));  // the long leg
      const std::string root = DataFolder.substr(0, DataFolder.size() - 1);
      const auto before = FolderBytes(root);
      platform::FailLooksAt(moto, n, err);
      const platform::Status st = SayaTamaPost(postAsk, false);
      platform::ResetLookFailures();
      if (st) {
        // done only as a whole: the finished pair added to the two held before
        EXPECT_EQ(3u, ShikakeFixture::ReadList(moto).size()) << "the former holdings lost on a look that failed";
        EXPECT_EQ(7u, ShikakeFixture::BookOnDisk().size());
        continue;
      }
      EXPECT_NE(st.Text().find("鞘元保有.TRY"), std::string::npos) << st.Text();
      EXPECT_TRUE(FolderBytes(root) == before);
      EXPECT_EQ(2u, ShikakeFixture::ReadList(moto).size());
      EXPECT_EQ(0, SayaDotenShortDone);
      EXPECT_EQ(4, TamaRecCount);
    }
  }
}

// A posting that renumbers writes the stocks renumbered from the list in
// hand. When that list is not the master list on disk (its load failed at
// the start and the program went on; or it was read before the master list
// changed), the stocks on disk would keep the old number while the book and
// the pair lists take the new one: the posting refuses, naming the master
// list, and writes nothing. Read again, the same posting goes through.
TEST(SayaTamaPost, APostingRefusesWhenTheMasterListInHandIsNotTheOneOnDisk) {
  const struct {
    const char* name;
    std::function<void()> inHand;
  } cases[] = {
      {"the master list could not be read at the start",
       [] {
         app::Renew(ListState);  // a program started anew
         platform::FailReadsFrom(MeigaraListPath(), 0);
         EXPECT_FALSE(MeigaraListLoad());
         platform::FailReadsFrom("", -1);
       }},
      {"the master list changed after it was read", [] { MeigaraList[1].SayaNo = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
    RenumberingFolder();
    const std::string root = DataFolder.substr(0, DataFolder.size() - 1);
    c.inHand();
    ScriptedDialogs d;
    d.AllowUnexpected(true);
    EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
    const auto before = FolderBytes(root);
    const platform::Status st = SayaTamaPost(postAsk, true);
    ASSERT_FALSE(st) << "posted with the master list in hand not the one on disk";
    EXPECT_NE(st.Text().find(MeigaraListFileName), std::string::npos) << st.Text();
    EXPECT_TRUE(FolderBytes(root) == before);
    EXPECT_EQ(4, TamaRecCount);
    EXPECT_EQ(0, SayaListTable[1].TamaNo);

    ASSERT_TRUE(MeigaraListLoad());
    EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
    ASSERT_TRUE(SayaTamaPost(postAsk, true));
    EXPECT_EQ((std::vector<int32_t>{24001, 24001, 24002, 24002, 24004}), Numbers(ShikakeFixture::BookOnDisk()));
    EXPECT_EQ(24002, ShikakeFixture::ReadList(SayaFolder + "鞘保有.TRY")[0].TamaNo);
    ASSERT_TRUE(MeigaraListLoad());
    EXPECT_EQ(24002, MeigaraList[1].SayaNo);
  }
}

namespace {

// A press of the entry form swept look by look: the folder and the form set
// up to the press, and the press.
struct PostSweepRoad {
  const char* name;
  std::vector<SayaPairRecordType> pairs;
  std::function<void(ScriptedDialogs&)> setUp;
  std::function<platform::Status()> press;
};

// Whether the look failing in a row is also failed with EACCES and ENOSPC
// (every fifth: the errors behave alike, EIO is swept at every look).
bool PostSweepAllErrors(int64_t i) { return i % 5 == 0; }

// A posting that renumbers the book, the pair lists and a stock record; the
// press that ends a reversal (the list of former holdings with it).
std::vector<PostSweepRoad> PostSweepRoads() {
  return {
      {"a posting that renumbers",
       {Pair(7233, 9963), Pair(6771, 8317, 0, 24003)},
       [](ScriptedDialogs&) {
         RenumberingFolder();
         EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
       },
       [] { return SayaTamaPost(postAsk, true); }},
      {"the press that ends a reversal",
       {Pair(7233, 9963)},
       [](ScriptedDialogs& d) {
         ArmedReversal(d, 24001);
         ShikakeFixture::WriteList(SayaMotoHoyuPath(), {Pair(6771, 8317, 0, 23001), Pair(8317, 9963, 0, 23002)});
         ASSERT_TRUE(SayaTamaPost(postAsk, true));  // the long leg
       },
       [] { return SayaTamaPost(postAsk, false); }},
  };
}

}  // namespace

// Every look a posting makes, failing in turn, on a fresh copy of the folder
// each time: the files are either as before, byte for byte, or as the whole
// posting leaves them; a posting that fails says so naming a file and puts
// the book and the lists in memory back; nothing is reported posted that is
// not on the disk. A posting that renumbers the book, the pair lists and a
// stock record; the press that ends a reversal (the list of former holdings
// with it). Each posting makes a few hundred looks; the sweep takes some
// seconds.
TEST(SayaTamaPost, EveryLookOfAPostingFailingInTurnLosesNothing) {
  for (const PostSweepRoad& road : PostSweepRoads()) {
    SCOPED_TRACE(road.name);
    int64_t looks = 0;
    std::map<std::string, std::string> posted;
    {
      ShikakeFixture f(road.pairs);
      ScriptedDialogs d;
      road.setUp(d);
      const size_t shown = d.Shown().size();
      const int64_t from = platform::LooksMade();
      ASSERT_TRUE(road.press());
      looks = platform::LooksMade() - from;
      ASSERT_EQ(shown, d.Shown().size()) << d.Texts().back();
      posted = FolderBytes(DataFolder.substr(0, DataFolder.size() - 1));
    }
    ASSERT_GT(looks, 0);
    int failed = 0;
    for (int64_t i = 0; i < looks; ++i) {
      for (const int err : {EIO, EACCES, ENOSPC}) {
        if (err != EIO && !PostSweepAllErrors(i)) continue;
        SCOPED_TRACE("look " + std::to_string(i) + " of " + std::to_string(looks) + ", error " + std::to_string(err));
        ShikakeFixture f(road.pairs);
        PostLookFaultsOff off;
        ScriptedDialogs d;
        d.AllowUnexpected(true);
        road.setUp(d);
        const std::string root = DataFolder.substr(0, DataFolder.size() - 1);
        const auto before = FolderBytes(root);
        const size_t shown = d.Shown().size();
        const int32_t count = TamaRecCount;
        const SayaPairRecordType pair = SayaListTable[1];
        platform::FailLookAfter(i, err);
        const platform::Status st = road.press();
        const bool injected = platform::LookFailuresMade() > 0;
        platform::ResetLookFailures();
        ASSERT_TRUE(injected) << "the posting made fewer looks than counted";
        // the files as the next start finds them: a journal the save left
        // (one it could not remove is emptied) changes nothing there
        const bool posting = st && d.Shown().size() == shown;
        platform::ResetJournalState();
        const platform::Status next = platform::JournalRecoverWithSubfolders(root);
        ASSERT_TRUE(next) << next.Text();
        ASSERT_EQ(0u, platform::FindFiles(root, "*.jnl").size()) << "a journal the next start left";
        const auto after = FolderBytes(root);
        if (posting) {
          EXPECT_TRUE(after == posted) << "reported posted, but the files are not the posting's";
          continue;
        }
        ++failed;
        EXPECT_TRUE(after == before) << (st ? d.Texts().back() : st.Text());
        if (!st) {
          EXPECT_TRUE(PostNamesAFile(st, root)) << st.Text();
        }
        EXPECT_EQ(count, TamaRecCount);
        EXPECT_EQ(0, std::memcmp(&pair, &SayaListTable[1], sizeof pair))
            << "the pair in memory keeps the failed posting";
      }
    }
    EXPECT_GT(failed, 0);
  }
}

// Every read a posting makes failing in turn (at each record of the book,
// the pair lists and the master list, at the start of any other file it
// reads), on a fresh folder each time: the posting is told done with the
// files exactly as a posting without a failure leaves them, or it is told,
// naming a file, with every file byte for byte as before and the book and
// the pair in memory as they were.
TEST(SayaTamaPost, EveryReadOfAPostingFailingInTurnLosesNothing) {
  for (const PostSweepRoad& road : PostSweepRoads()) {
    SCOPED_TRACE(road.name);
    std::unique_ptr<ShikakeFixture> f;
    std::unique_ptr<ScriptedDialogs> d;
    size_t shown = 0;
    int32_t count = 0;
    SayaPairRecordType pair{};
    velmora_test::SweepRoad sweep;
    sweep.start = [&] {
      d.reset();
      f = std::make_unique<ShikakeFixture>(road.pairs);
      d = std::make_unique<ScriptedDialogs>();
      d->AllowUnexpected(true);
      road.setUp(*d);
      shown = d->Shown().size();
      count = TamaRecCount;
      pair = SayaListTable[1];
      return f->dir.path();
    };
    sweep.run = [&]() -> velmora_test::RoadOutcome {
      const platform::Status st = road.press();
      if (st && d->Shown().size() == shown) return {true, {}};
      EXPECT_EQ(count, TamaRecCount) << "the book in memory keeps the failed posting";
      EXPECT_EQ(0, std::memcmp(&pair, &SayaListTable[1], sizeof pair)) << "the pair in memory keeps the failed posting";
      return {false, st ? d->Texts().back() : st.Text()};
    };
    sweep.points = [](const std::string& folder) {
      std::vector<velmora_test::ReadPoint> points;
      for (const std::string& rel : velmora_test::FilesUnder(folder)) {
        const bool list = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".TRY") == 0;
        const bool book = rel.rfind("玉帳記録/", 0) == 0;
        const int64_t size = list ? sizeof(SayaPairRecordType)
                             : book ? sizeof(TamaRecordType)
                             : rel == MeigaraListFileName ? sizeof(MeigaraRecordType)
                                                          : 0;
        if (size == 0) {
          points.push_back({rel, 0});
          continue;
        }
        for (const auto& p : velmora_test::EveryRecord(folder, rel, size)) points.push_back(p);
      }
      return points;
    };
    velmora_test::SweepReads(sweep);
    d.reset();
  }
}

namespace {

// What a program started on a folder does before a posting: the save a
// killed process cut short undone, the master list, the pair list and the
// book read, the entry form filled for pair 1 and the book window for the
// book. A step that fails is told (kept in `told`) and the start goes on, as
// the program goes on.
// `started` runs once the process's state is as a new process has it (the
// moment a sweep counts its looks from, or makes one fail).
void StartAfterAKill(const std::string& root, std::vector<platform::Status>& told,
                     const std::function<void()>& started) {
  app::ResetAllState();
  platform::ResetJournalState();
  started();
  SetDataFolder(root);
  platform::SetFixedClock(EncodeDay(2024, 5, 10));
  auto tell = [&told](const platform::Status& st) {
    if (!st) told.push_back(st);
  };
  tell(platform::JournalRecoverWithSubfolders(root));
  tell(MeigaraListLoad());
  SayaListPath = SayaFolder + "鞘任意.TRY";
  tell(SayaListLoad());
  saya_test::ShowPair(1);
  ShikakeFixture::LegsFromPair();
  ShikakeSubjectTake();
  CurAccountNo = 1;
  tell(TamaLoad());
  BookWindowShows();
  LatestDataDate = EncodeDay(2024, 5, 10);
}

// The files a start and a posting may write, by their path in the folder:
// "Temp.Dat", where the list in hand is parked while a name is looked up in
// the master list, is a scratch copy and left out.
std::map<std::string, std::string> StartedFolderBytes(const std::string& root) {
  std::map<std::string, std::string> out = FolderBytes(root);
  out.erase(TempListFileName);
  return out;
}

}  // namespace

// A posting killed in its save, then the program started on the folder and
// the same posting made again, with every look of the start and the posting
// failing in turn (each time on a fresh copy of the killed folder): the
// files end either as before the killed posting, byte for byte (the next
// start undoing what is left), or as the whole posting leaves them; a
// posting reported done is on the disk; a failure told names a file.
TEST(SayaTamaPost, EveryLookOfAStartAndPostingAfterAKilledPostingFailingInTurnLosesNothing) {
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
  RenumberingFolder();
  const std::string root = DataFolder.substr(0, DataFolder.size() - 1);
  const auto before = StartedFolderBytes(root);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ScriptedDialogs d;
    d.AllowUnexpected(true);
    EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
    platform::CrashNextCommitAfterWrites();
    (void)SayaTamaPost(postAsk, true);
    ::raise(SIGKILL);  // killed with the save's journal on the disk
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(1u, platform::FindFiles(root, "*.jnl").size());

  velmora_test::TempDir places;
  int rows = 0;
  const auto copyOfTheKilled = [&] {
    const std::string to = places / ("row" + std::to_string(rows++));
    std::filesystem::copy(root, to, std::filesystem::copy_options::recursive);
    return to;
  };
  auto startAndPost = [](const std::string& at, ScriptedDialogs& d, std::vector<platform::Status>& told,
                         const std::function<void()>& started) {
    StartAfterAKill(at, told, started);
    EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
    d.Clear();
    return SayaTamaPost(postAsk, true);
  };
  int64_t looks = 0;
  std::map<std::string, std::string> posted;
  {
    const std::string at = copyOfTheKilled();
    ScriptedDialogs d;
    std::vector<platform::Status> told;
    int64_t from = 0;
    ASSERT_TRUE(startAndPost(at, d, told, [&from] { from = platform::LooksMade(); }));
    looks = platform::LooksMade() - from;
    ASSERT_TRUE(told.empty()) << told.front().Text();
    ASSERT_TRUE(d.Shown().empty()) << d.Texts().front();
    posted = StartedFolderBytes(at);
  }
  ASSERT_GT(looks, 0);
  for (int64_t i = 0; i < looks; ++i) {
    for (const int err : {EIO, EACCES, ENOSPC}) {
      if (err != EIO && !PostSweepAllErrors(i)) continue;
      SCOPED_TRACE("look " + std::to_string(i) + " of " + std::to_string(looks) + ", error " + std::to_string(err));
      PostLookFaultsOff off;
      const std::string at = copyOfTheKilled();
      struct Gone {
        const std::string& at;
        ~Gone() { std::filesystem::remove_all(at); }
      } gone{at};
      ScriptedDialogs d;
      d.AllowUnexpected(true);
      std::vector<platform::Status> told;
      const platform::Status st = startAndPost(at, d, told, [i, err] { platform::FailLookAfter(i, err); });
      const bool injected = platform::LookFailuresMade() > 0;
      platform::ResetLookFailures();
      ASSERT_TRUE(injected) << "the start and the posting made fewer looks than counted";
      for (const platform::Status& t : told) EXPECT_TRUE(PostNamesAFile(t, at)) << t.Text();
      // a refusal that follows from what the start told (a pair list not read) need not name it again
      if (!st && told.empty()) {
        EXPECT_TRUE(PostNamesAFile(st, at)) << st.Text();
      }
      // the next start undoes what is left: the folder as before the killed
      // posting, or as the posting reported done left it
      platform::ResetJournalState();
      const platform::Status next = platform::JournalRecoverWithSubfolders(at);
      ASSERT_TRUE(next) << next.Text();
      EXPECT_EQ(0u, platform::FindFiles(at, "*.jnl").size());
      if (st && d.Shown().empty()) {
        EXPECT_TRUE(StartedFolderBytes(at) == posted) << "reported posted, but the files are not the posting's";
        continue;
      }
      EXPECT_TRUE(StartedFolderBytes(at) == before) << (st ? d.Texts().back() : st.Text());
    }
  }
  app::ResetAllState();
  SetDataFolder(f.dir.path());
}

// A posting that renumbers writes the book, the open pair list and a stock's
// record of the master list in one save. Another program changes one of
// them where it stands after this program read it (a byte of an entry, of a
// pair, of another stock's name): the posting is refused, naming that file,
// and is all or nothing: every file of the data folder as the other program
// left it, the book, the lists and the stocks in memory as before the
// posting (a pair's typing too). Read again, the same posting goes and
// keeps the other's change.
TEST(SayaTamaPost, APostingOverAFileAnotherProgramChangedSinceItWasReadWritesNothing) {
  const struct {
    const char* name;
    std::function<std::string()> path;
    std::function<int64_t()> at;
    std::function<platform::Status()> reread;
  } cases[] = {
      {"the book", [] { return TamaFilePath; },
       [] { return int64_t(sizeof(TamaRecordType)) + int64_t(offsetof(TamaRecordType, Kabuka)) + 1; },
       [] {
         platform::Status st = TamaReload();
         BookWindowShows();
         return st;
       }},
      {"the open pair list", [] { return SayaListPath; },
       [] { return 2 * int64_t(sizeof(SayaPairRecordType)) + int64_t(offsetof(SayaPairRecordType, UnitB)); },
       [] { return SayaListLoad(); }},
      {"the master list", [] { return MeigaraListPath(); },
       [] { return 2 * int64_t(sizeof(MeigaraRecordType)) + int64_t(offsetof(MeigaraRecordType, Name)) + 3; },
       [] { return MeigaraListLoad(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
    RenumberingFolder();
    // the second pair holds typing (its file's record kept beside it), renumbered with the lists
    store::SubjectHolder second;
    SayaPairSubjectFill(second, 2);
    SayaListTable[2].ShikakeKabukaA = 123400;
    SayaPairTyped(second.Subject());
    ASSERT_EQ(1u, SayaPairsTyped.size());
    const std::string root = DataFolder.substr(0, DataFolder.size() - 1);
    const std::string path = c.path();
    const int64_t at = c.at();
    // the other program writes one byte where the file stands
    std::string was = velmora_test::DiskBytes(path);
    ASSERT_LT(at, int64_t(was.size()));
    const char other = char(was[size_t(at)] ^ 0x21);
    {
      std::FILE* out = std::fopen(path.c_str(), "r+b");
      ASSERT_TRUE(out);
      ASSERT_EQ(0, std::fseek(out, long(at), SEEK_SET));
      ASSERT_EQ(1u, std::fwrite(&other, 1, 1, out));
      ASSERT_EQ(0, std::fclose(out));
    }
    ScriptedDialogs d;
    d.AllowUnexpected(true);
    EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
    const auto before = FolderBytes(root);
    const platform::Status st = SayaTamaPost(postAsk, true);
    ASSERT_FALSE(st) << "posted over a file another program changed";
    EXPECT_NE(st.Text().find(platform::PathLeaf(path)), std::string::npos) << "the file is not named: " << st.Text();
    EXPECT_NE(st.Text().find("読み込んだ後で変わった"), std::string::npos) << st.Text();
    EXPECT_TRUE(FolderBytes(root) == before) << "a file was written";
    EXPECT_EQ(4, TamaRecCount);
    EXPECT_EQ(24003, TamaRec(3).SayaNo);
    EXPECT_EQ(0, SayaListTable[1].TamaNo);
    EXPECT_EQ(24003, SayaListTable[2].TamaNo);
    EXPECT_EQ(24003, MeigaraList[1].SayaNo);
    ASSERT_EQ(1u, SayaPairsTyped.size());
    EXPECT_EQ(24003, SayaPairsTyped[0].Disk.TamaNo) << "the typing's record of the file was renumbered";
    EXPECT_EQ(24003, SayaPairsTyped[0].Typed.TamaNo);

    ASSERT_TRUE(c.reread());
    EntryTab("現物買", "信用売", EncodeDay(2024, 5, 9));
    const platform::Status again = SayaTamaPost(postAsk, true);
    ASSERT_TRUE(again) << again.Text();
    EXPECT_EQ((std::vector<int32_t>{24001, 24001, 24002, 24002, 24004}), Numbers(ShikakeFixture::BookOnDisk()));
    EXPECT_EQ(other, velmora_test::DiskBytes(path)[size_t(at)]) << "the other program's change was lost";
  }
}
