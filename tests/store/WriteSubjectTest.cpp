// A window's write is checked against what the window was filled for: the
// folder it read and the stock it shows, not what is current at the write.
#include <functional>
#include <utility>

#include "FileHelpers.h"
#include "StoreFixture.h"
#include "platform/FolderLock.h"
#include "store/WriteSubject.h"

TEST_F(StoreTest, AWriteGoesOnlyToTheStockAndFolderTheWindowShows) {
  store::SubjectHolder holder, none;
  holder.FillStock(1338);
  const store::WriteSubject shown = holder.Subject();
  EXPECT_TRUE(store::StockRecordCheck(shown, 1338));
  EXPECT_FALSE(store::StockRecordCheck(shown, 1375));    // the record in memory moved on
  EXPECT_FALSE(store::StockRecordCheck(shown, 0));       // an empty record is not the stock's
  EXPECT_TRUE(store::StockRecordCheck(shown, 0, true));  // ... unless the store fills empty ones
  EXPECT_FALSE(store::StockRecordCheck(none.Subject(), 1338));

  const platform::Status other = store::StockRecordCheck(shown, 1375);
  EXPECT_NE(other.Message().find("1338"), std::string::npos);
  EXPECT_NE(other.Message().find("1375"), std::string::npos);

  // Another kind of subject is no stock's.
  store::SubjectHolder list;
  list.FillList(MeigaraListPath());
  EXPECT_FALSE(store::StockRecordCheck(list.Subject(), 1338));

  // The stock was deleted after the window was filled: nothing is written
  // back into its record, while a window filled after the deletion writes.
  store::StockDeletedMark(1338);
  const platform::Status gone = store::StockRecordCheck(shown, 1338);
  ASSERT_FALSE(gone);
  EXPECT_NE(gone.Message().find("削除"), std::string::npos) << gone.Message();
  store::SubjectHolder after;
  after.FillStock(1338);
  EXPECT_TRUE(store::StockRecordCheck(after.Subject(), 1338));
  EXPECT_TRUE(store::StockRecordCheck(holder.Subject(), 1375, false) ? false : true);

  // The data folder changed after the window was filled: its folder is not written.
  velmora_test::TempDir next;
  SetDataFolder(next.path());
  const platform::Status left = store::StockRecordCheck(after.Subject(), 1338);
  ASSERT_FALSE(left);
  EXPECT_NE(left.Message().find(after.Subject().Folder()), std::string::npos);
  store::SubjectHolder again;
  again.FillStock(1338);
  EXPECT_TRUE(store::StockRecordCheck(again.Subject(), 1338));
}

TEST_F(StoreTest, AFolderThisProgramDoesNotHoldIsNotASubjectToWrite) {
  velmora_test::TempDir held;
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  // The data folder named is not the one held (a folder left behind).
  EXPECT_FALSE(store::HeldFolderCheck(DataFolder));
  SetDataFolder(held.path());
  EXPECT_TRUE(store::HeldFolderCheck(DataFolder));
  store::SubjectHolder shown;
  shown.FillStock(1301);
  EXPECT_TRUE(store::SubjectFolderCheck(shown.Subject()));
  // the hold let go and another folder's taken (a change under way)
  platform::FolderLockRelease();
  velmora_test::TempDir next;
  ASSERT_TRUE(platform::FolderLockTake(next.path()));
  EXPECT_FALSE(store::SubjectFolderCheck(shown.Subject()));
  platform::FolderLockRelease();
  EXPECT_FALSE(store::HeldFolderCheck(""));
}

// A pair window's write goes to the list, row and pair it was filled for:
// a pair list whose rows moved under it, another list in hand, another data
// folder, or a new pair's row taken meanwhile refuse, naming the pair shown
// and what stands there now; the file stays as it was. A window showing the
// whole list (the spread chart's list commands, the pair list window) writes
// that list whatever its rows hold, and is refused only by another list in
// hand or another folder.
TEST_F(StoreTest, APairWriteGoesOnlyToThePairTheWindowShows) {
  auto pair = [](int32_t code) {
    SayaPairRecordType p{};
    p.PairCode = code;
    p.UnitA = p.UnitB = 1;
    return p;
  };
  const std::string kihon = SayaFolder + "鞘基本.TRY", chumoku = SayaFolder + "鞘注目.TRY";
  auto fill = [&] {
    SayaListPath = kihon;
    SayaListTable[1] = pair(13011338);
    SayaListTable[2] = pair(73017338);
    SayaListCount = 2;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  };
  struct Case {
    const char* what;
    std::function<void()> move;  // what happens after the window was filled for row 1
    bool writes;
    const char* named;  // what the refusal names besides the pair shown
    bool listWrites;    // a window filled for the whole list writes
    const char* listNamed;
  } cases[] = {
      {"nothing moved", [] {}, true, "", true, ""},
      {"the current pair moved", [] { CurSayaIndex = 2; }, true, "", true, ""},
      {"the rows swapped", [] { std::swap(SayaListTable[1], SayaListTable[2]); }, false, "7301-7338", true, ""},
      {"the row deleted", [] { SayaListCount = 0; }, false, "鞘基本 の1行目", true, ""},
      {"another list in hand", [&] { SayaListPath = chumoku; }, false, "鞘注目", false, "鞘注目"},
      {"another data folder", [] { SetDataFolder(velmora_test::TempDir().path()); }, false, "データフォルダー", false,
       "データフォルダー"},
  };
  for (const Case& c : cases)
    for (const bool whole : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (whole ? " / the list's window" : " / the pair's window"));
      SetDataFolder(dir.path());
      fill();
      CurSayaIndex = 1;
      store::SubjectHolder holder;
      if (whole)
        holder.FillList(kihon);
      else
        SayaPairSubjectFill(holder, 1);
      const store::WriteSubject shown = holder.Subject();
      if (!whole) {
        EXPECT_EQ(13011338, shown.Code());
      }
      c.move();
      const std::string before = Bytes(kihon);
      SayaListTable[1].TamaNo = 24001;
      const platform::Status st = whole ? SayaListSave(shown) : SayaPairSave(shown);
      const bool writes = whole ? c.listWrites : c.writes;
      EXPECT_EQ(writes, st.Ok()) << st.Text();
      if (writes) {
        EXPECT_NE(before, Bytes(kihon));
        continue;
      }
      EXPECT_EQ(before, Bytes(kihon));
      EXPECT_FALSE(platform::FileExists(chumoku));
      const std::string text = st.Text();
      EXPECT_NE(text.find(whole ? c.listNamed : c.named), std::string::npos) << text;
      if (std::string(c.what) != "another data folder") {
        EXPECT_NE(text.find(whole ? "鞘基本" : "1301-1338"), std::string::npos) << text;
      }
    }

  // The spread chart's pair moves with the pair it draws when the list is
  // reordered under it, and stays behind when that pair is deleted: its
  // write then goes to no other pair.
  SetDataFolder(dir.path());
  fill();
  CurSayaIndex = 1;
  SayaDrawnListPath = kihon;
  SayaDrawnRow = 1;
  SayaPairSubjectFill(SayaChartSubject, 1);
  const SayaPairKeep kept = SayaPairKeep::Take();
  std::swap(SayaListTable[1], SayaListTable[2]);
  kept.Follow();
  EXPECT_EQ(2, SayaDrawnRow);
  EXPECT_EQ(2, SayaChartSubject.Subject().Row());
  EXPECT_EQ(13011338, SayaChartSubject.Subject().Code());
  EXPECT_TRUE(SayaPairSave(SayaChartSubject.Subject()));
  SayaDrawnRowRemoved(1);  // the row before it goes
  EXPECT_EQ(1, SayaChartSubject.Subject().Row());
  SayaListTable[1] = SayaListTable[2];
  SayaListCount = 1;
  EXPECT_TRUE(SayaPairSave(SayaChartSubject.Subject()));
  SayaDrawnRowRemoved(1);  // the pair drawn itself goes; another takes its row
  SayaListTable[1] = pair(86018638);
  EXPECT_EQ(0, SayaDrawnRow);
  EXPECT_EQ(1, SayaChartSubject.Subject().Row());
  const std::string before = Bytes(kihon);
  const platform::Status gone = SayaPairSave(SayaChartSubject.Subject());
  EXPECT_FALSE(gone);
  EXPECT_NE(gone.Text().find("1301-1338"), std::string::npos) << gone.Text();
  EXPECT_EQ(before, Bytes(kihon));

  // A new pair is made in the row after the last: it passes while that row
  // is free, and is refused once something else took it.
  SetDataFolder(dir.path());
  fill();
  SayaListClear(3, 3);
  store::SubjectHolder holder;
  SayaPairSubjectFill(holder, 3);
  const store::WriteSubject made = holder.Subject();
  EXPECT_EQ(0, made.Code());
  EXPECT_TRUE(SayaPairSubjectCheck(made));
  SayaListTable[3] = pair(86018638);
  SayaListCount = 3;
  const platform::Status taken = SayaPairSubjectCheck(made);
  EXPECT_FALSE(taken);
  EXPECT_NE(taken.Text().find("新規の鞘"), std::string::npos) << taken.Text();
  EXPECT_FALSE(SayaPairSubjectCheck(store::SubjectHolder().Subject()));
}

// The subjects made from another one: a stock of the pair a window was filled
// for (its legs' list entries are written with the pair's), the stock of an
// entry of the book a window was filled for. Each is in the folder of the
// window's fill; a stock that is no leg of the pair is refused naming both,
// and a leg deleted since the pair's fill refuses every write.
TEST_F(StoreTest, SubjectsMadeFromAWindowsPairOrBookKeepItsFolderAndItsStocks) {
  store::SubjectHolder pair, book, stock;
  pair.FillPair(SayaFolder + "鞘基本.TRY", 2, 1301 * 10000 + 2001);
  book.FillAccount(1, TamaKirokuFolder + "玉帳List.TAM");
  stock.FillStock(1301);

  for (const int32_t leg : {1301, 2001}) {
    const platform::Result<store::WriteSubject> s = store::PairLegSubject(pair.Subject(), leg);
    ASSERT_TRUE(s) << s.status().Text();
    EXPECT_EQ(s.Value().Kind(), store::SubjectKind::Stock);
    EXPECT_EQ(s.Value().Code(), leg);
    EXPECT_EQ(s.Value().Folder(), pair.Subject().Folder());
    EXPECT_TRUE(store::StockRecordCheck(s.Value(), leg));
  }
  const platform::Result<store::WriteSubject> other = store::PairLegSubject(pair.Subject(), 3001);
  ASSERT_FALSE(other);
  EXPECT_NE(other.status().Message().find("1301-2001"), std::string::npos) << other.status().Message();
  EXPECT_NE(other.status().Message().find("3001"), std::string::npos) << other.status().Message();
  EXPECT_FALSE(store::PairLegSubject(stock.Subject(), 1301));  // a stock is no pair

  const store::WriteSubject entry = store::BookEntryStockSubject(book.Subject(), 7203);
  EXPECT_EQ(entry.Kind(), store::SubjectKind::Stock);
  EXPECT_EQ(entry.Code(), 7203);
  EXPECT_TRUE(store::StockRecordCheck(entry, 7203));
  EXPECT_FALSE(store::StockRecordCheck(store::BookEntryStockSubject(pair.Subject(), 7203), 7203));

  // a leg deleted after the pair's fill: its entry is not written back
  store::StockDeletedMark(2001);
  const platform::Result<store::WriteSubject> gone = store::PairLegSubject(pair.Subject(), 2001);
  ASSERT_TRUE(gone);
  EXPECT_FALSE(store::StockRecordCheck(gone.Value(), 2001));
  EXPECT_TRUE(store::StockRecordCheck(store::PairLegSubject(pair.Subject(), 1301).Value(), 1301));

  // the data folder changed after the fills: nothing made from them is written
  velmora_test::TempDir next;
  SetDataFolder(next.path());
  EXPECT_FALSE(store::StockRecordCheck(store::PairLegSubject(pair.Subject(), 1301).Value(), 1301));
  EXPECT_FALSE(store::StockRecordCheck(store::BookEntryStockSubject(book.Subject(), 7203), 7203));
  EXPECT_TRUE(store::StockRecordCheck(store::RunStockSubject(1301), 1301));  // a run's, in the folder in use
}

// What a fill made of the file it read goes with its subject: a file it left
// unread is refused to every write handed that subject, naming the file and
// why it was left; a file read whole, not there at the fill or not read, and
// another file, pass. A new fill starts holding no file.
TEST_F(StoreTest, AWriteNeverGoesOverAFileTheFillLeftUnread) {
  const std::string file = DataFolder + "ＳＩＭ成績/1338.CSV", other = DataFolder + "ＳＩＭ成績/1375.CSV";
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "ＳＩＭ成績"));
  const struct {
    const char* what;
    store::FileHold hold;
    bool refused;
    bool there = false;  // the file is there (and read whole, for a whole hold)
  } cases[] = {
      {"left", store::FileHold::Left, true, true},
      {"read whole", store::FileHold::Whole, false, true},
      {"not there", store::FileHold::Absent, false},
      {"not read", store::FileHold::NotRead, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)platform::DeleteFile(file);
    if (c.there) { ASSERT_TRUE(platform::WriteTextLines(file, {"ＳＩＭ,1338"})); }
    store::SubjectHolder book;
    book.FillStock(1338);
    if (c.hold == store::FileHold::Whole || c.hold == store::FileHold::Absent) {
      std::string bytes;
      const platform::Result<store::FileSeen> seen = store::HeldFileRead(file, bytes);
      ASSERT_TRUE(seen);
      book.FileRead(file, seen.Value());
    } else {
      book.FileRead(file, c.hold, "4行目：日付「26/02/30」は正しくありません。");
    }
    ASSERT_EQ(book.Subject().Hold(), c.hold);
    const platform::Status st = store::FileHeldCheck(book.Subject(), file);
    EXPECT_EQ(c.refused, !st);
    if (c.refused) {
      EXPECT_NE(st.Text().find(file), std::string::npos) << st.Text();
      EXPECT_NE(st.Text().find("26/02/30"), std::string::npos) << st.Text();
    }
    EXPECT_TRUE(store::FileHeldCheck(book.Subject(), other));
    // the same stock filled again holds no file, and is the same subject
    store::SubjectHolder again;
    again.FillStock(1338);
    EXPECT_TRUE(again.Subject() == book.Subject());
    book.FillStock(1338);
    EXPECT_TRUE(store::FileHeldCheck(book.Subject(), file));
  }
}

// A file a window's fill read whole, or found absent, is written by the
// window's save only while it is still what the fill saw: the same file
// with the same bytes, or still nothing. Anything else another writer did
// since (a file put where there was none, a folder, the file written over
// in place, replaced by a copy of the same bytes, removed) refuses the save,
// naming the file and saying it changed, and the disk stays as that writer
// left it. A file the window wrote itself is held as it wrote it, so its
// next save goes; a file the fill did not read is written as before.
TEST_F(StoreTest, AHeldFileIsWrittenOnlyWhileItIsStillWhatTheFillSaw) {
  namespace fs = std::filesystem;
  const std::string file = DataFolder + "メモ/1338.mem";
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "メモ"));
  const std::string read = "2026/03/02\r\n買い候補\r\n", other = "2026/03/03\r\nエディタで書いた\r\n";
  const std::string saved = "窓で書いた\r\n";
  const struct {
    const char* what;
    bool thereAtTheFill;
    std::function<void()> meanwhile;  // another writer, between the fill and the save
    bool refused;
  } rows[] = {
      {"absent at the fill, still absent", false, [] {}, false},
      {"absent at the fill, a file came", false, [&] { velmora_test::Spit(file, other); }, true},
      {"absent at the fill, a folder came", false, [&] { fs::create_directories(file); }, true},
      {"read whole, unchanged", true, [] {}, false},
      {"read whole, written over in place", true, [&] { velmora_test::Spit(file, other); }, true},
      {"read whole, cut to nothing", true, [&] { velmora_test::Spit(file, ""); }, true},
      {"read whole, replaced by a copy of its bytes", true,
       [&] {
         velmora_test::Spit(file + ".copy", read);
         fs::rename(file + ".copy", file);
       },
       true},
      {"read whole, removed", true, [&] { fs::remove(file); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(file);
    if (row.thereAtTheFill) velmora_test::Spit(file, read);
    store::SubjectHolder memo;
    memo.FillText(file);
    std::vector<std::string> lines;
    const platform::Result<store::FileSeen> seen = store::HeldTextRead(file, lines);
    ASSERT_TRUE(seen);
    memo.FileRead(file, seen.Value());
    EXPECT_EQ(memo.Subject().Hold(), row.thereAtTheFill ? store::FileHold::Whole : store::FileHold::Absent);
    row.meanwhile();
    const std::string before = velmora_test::DiskBytes(file);
    const bool folder = fs::is_directory(file);

    EXPECT_EQ(row.refused, !store::FileHeldCheck(memo.Subject(), file));
    EXPECT_EQ(row.refused, store::FileChangedSinceFill(memo.Subject(), file));
    const platform::Status st = store::HeldFileWrite(memo.Subject(), file, saved);
    EXPECT_EQ(row.refused, !st) << st.Text();
    if (row.refused) {
      EXPECT_NE(st.Message().find(file), std::string::npos) << st.Text();
      EXPECT_NE(st.Message().find("読み込んだ後で変わった"), std::string::npos) << st.Text();
      EXPECT_EQ(before, velmora_test::DiskBytes(file)) << "written over what another writer left";
      EXPECT_EQ(folder, fs::is_directory(file));
      continue;
    }
    EXPECT_EQ(saved, velmora_test::DiskBytes(file));
    // the window's own save is on disk: held as it wrote it, its next save goes
    memo.FileWritten(file, saved);
    EXPECT_FALSE(store::FileChangedSinceFill(memo.Subject(), file));
    EXPECT_TRUE(store::HeldFileWrite(memo.Subject(), file, saved + saved));
    memo.FileWritten(file, saved + saved);
    // ... while no one else writes there since
    velmora_test::Spit(file, other);
    EXPECT_FALSE(store::HeldFileWrite(memo.Subject(), file, saved));
    EXPECT_EQ(other, velmora_test::DiskBytes(file));
  }
  // a file the fill did not read (a run's) is written as it stands
  store::SubjectHolder run;
  run.FillText(file);
  EXPECT_TRUE(store::HeldFileWrite(run.Subject(), file, saved));
  EXPECT_EQ(saved, velmora_test::DiskBytes(file));
}
