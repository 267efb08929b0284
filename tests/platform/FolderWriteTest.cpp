// Every road of the file helpers that writes refuses a data folder this
// program does not hold (another program's, one nested in the folder held,
// one this program has left, one by the name the folder held had before it
// was renamed, one a symbolic link leads to from a name of the folder held),
// naming it, and leaves its files as they were;
// the folder held, a folder the user linked into it, and plain folders (an
// export the user chose) are written as ever. Text that could not be
// converted to Shift-JIS is written nowhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/SideFolderLock.h"

namespace {

using velmora_test::DiskBytes;

// A write into `folder` that has "old.dat" (8 bytes "oooooooo") and
// "text.txt" there; true when it reports success.
struct Road {
  const char* what;
  std::function<bool(const std::string& folder, const std::string& elsewhere)> write;
};

const std::vector<Road>& Roads() {
  static const std::vector<Road> roads = {
      {"RecordFile::Write into an existing file",
       [](const std::string& f, const std::string&) {
         platform::RecordFile r(4);
         return r.Open(f + "/old.dat").Ok() && r.Write(0, "wwww").Ok();
       }},
      {"records of two files in one transaction",
       [](const std::string& f, const std::string& elsewhere) {
         platform::RecordFile a(4), b(4);
         if (!a.OpenOrCreate(elsewhere + "/other.dat") || !b.Open(f + "/old.dat")) return false;
         platform::Transaction tx;
         return a.Write(0, "aaaa").Ok() && b.Write(1, "bbbb").Ok() && tx.Commit().Ok();
       }},
      {"RecordFile::Create", [](const std::string& f, const std::string&) {
         platform::RecordFile r(4);
         return r.Create(f + "/new.dat").Ok();
       }},
      {"WriteFileAtomic", [](const std::string& f, const std::string&) {
         return platform::WriteFileAtomic(f + "/old.dat", "atomic").Ok();
       }},
      {"WriteFileAtomic in a transaction", [](const std::string& f, const std::string&) {
         platform::Transaction tx;
         return platform::WriteFileAtomic(f + "/old.dat", "held").Ok() && tx.Commit().Ok();
       }},
      {"WriteWholeFile", [](const std::string& f, const std::string&) {
         return platform::WriteWholeFile(f + "/old.dat", "whole").Ok();
       }},
      {"WriteTextLines", [](const std::string& f, const std::string&) {
         return platform::WriteTextLines(f + "/text.txt", {"株価"}).Ok();
       }},
      {"WriteTextLinesNew", [](const std::string& f, const std::string&) {
         const platform::Result<bool> r = platform::WriteTextLinesNew(f + "/new.txt", {"株価"});
         return r.Ok() && r.Value();
       }},
      {"AppendTextLine", [](const std::string& f, const std::string&) {
         return platform::AppendTextLine(f + "/text.txt", "株価").Ok();
       }},
      {"DeleteFile", [](const std::string& f, const std::string&) { return platform::DeleteFile(f + "/old.dat").Ok(); }},
      {"RenameFile out of it", [](const std::string& f, const std::string& elsewhere) {
         return platform::RenameFile(f + "/old.dat", elsewhere + "/moved.dat").Ok();
       }},
      {"RenameFile into it", [](const std::string& f, const std::string& elsewhere) {
         return platform::WriteWholeFile(elsewhere + "/in.dat", "in").Ok() &&
                platform::RenameFile(elsewhere + "/in.dat", f + "/old.dat").Ok();
       }},
      {"CopyFile into it", [](const std::string& f, const std::string& elsewhere) {
         return platform::WriteWholeFile(elsewhere + "/in.dat", "in").Ok() &&
                platform::CopyFile(elsewhere + "/in.dat", f + "/old.dat").Ok();
       }},
      {"LzhPack", [](const std::string& f, const std::string& elsewhere) {
         if (!platform::WriteWholeFile(elsewhere + "/in.dat", "in")) return false;
         const platform::LzhResult packed = platform::LzhPack(f + "/new.lzh", {{elsewhere + "/in.dat", "in.dat"}});
         return packed.ok;
       }},
      {"LzhExtract", [](const std::string& f, const std::string& elsewhere) {
         if (!platform::WriteWholeFile(elsewhere + "/old.dat", "packed")) return false;
         const platform::LzhResult packed = platform::LzhPack(elsewhere + "/a.lzh", {{elsewhere + "/old.dat", "old.dat"}});
         if (!packed.ok) return false;
         const platform::LzhExtractResult extracted = platform::LzhExtract(elsewhere + "/a.lzh", f);
         return extracted.ok;
       }},
  };
  return roads;
}

// What "folder" holds, file by file.
std::string Contents(const std::string& folder) {
  std::string all;
  for (const char* name : {"old.dat", "text.txt", "new.dat", "new.txt", "new.lzh"})
    all += std::string(name) + "=" + DiskBytes(folder + "/" + name) + ";";
  return all;
}

class FolderWrite : public testing::Test {
 protected:
  void SetUp() override {
    platform::FolderLockRelease();
    platform::ResetJournalState();
  }
  void TearDown() override {
    platform::FolderLockRelease();
    platform::FolderLockSideRelease();
    platform::ResetJournalState();
    platform::FailCodePageConverters(false);
  }
  // `folder` made, with the two files.
  // (written as another program would write them, past this one's checks)
  static std::string Fill(const std::string& folder) {
    std::filesystem::create_directories(folder);
    Put(folder + "/old.dat", "oooooooo");
    Put(folder + "/text.txt", "t\r\n");
    return folder;
  }
  static void Put(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  velmora_test::DiskTempDir held, other, plain, elsewhere;
};

TEST_F(FolderWrite, NoRoadWritesIntoADataFolderThisProgramDoesNotHold) {
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  Put(other / platform::FolderLockFileName, "");
  int n = 0;
  for (const Road& r : Roads()) {
    SCOPED_TRACE(r.what);
    const std::string tag = std::to_string(n++);
    // another program's data folder, and one inside the folder held
    for (const std::string& refused : {Fill(other / tag), Fill(held / ("nested" + tag))}) {
      Put(refused + "/" + platform::FolderLockFileName, "");
      const std::string before = Contents(refused);
      EXPECT_FALSE(r.write(refused, elsewhere.path())) << refused;
      EXPECT_EQ(before, Contents(refused)) << refused;
    }
    // the folder held (a folder of it too) and a plain folder are written
    for (const std::string& written : {Fill(held / ("own" + tag)), Fill(plain / tag)}) {
      const std::string before = Contents(written);
      EXPECT_TRUE(r.write(written, elsewhere.path())) << written;
      EXPECT_NE(before, Contents(written)) << written;
    }
  }
}

// The data folder held, renamed while it is held, and a folder of its old
// name made again (another program's, a backup restored): no road writes
// by the old name; the folder held is written where it is now.
TEST_F(FolderWrite, NoRoadWritesByTheOldNameOfTheFolderHeld) {
  int n = 0;
  for (const Road& r : Roads()) {
    SCOPED_TRACE(r.what);
    const std::string folder = Fill(held / ("data" + std::to_string(n++))), moved = folder + ".moved";
    ASSERT_TRUE(platform::FolderLockTake(folder));
    std::filesystem::rename(folder, moved);
    Fill(folder);
    const std::string before = Contents(folder);
    EXPECT_FALSE(r.write(folder, elsewhere.path())) << folder;
    EXPECT_EQ(before, Contents(folder)) << folder;
    const std::string mine = Contents(moved);
    EXPECT_TRUE(r.write(moved, elsewhere.path())) << moved;
    EXPECT_NE(mine, Contents(moved)) << moved;
    platform::FolderLockRelease();
  }
}

// A name of a file of the folder held that leads through a symbolic link
// this program did not make. The links below the folder held are the user's
// own (a price folder moved to another disk and linked back): every road
// writes through them, into a plain folder elsewhere as into another folder
// of the folder held, and the nearest data folder above the folder they lead
// to decides, so a link into another data folder (or a folder of one) is
// refused, and the folder pointed to keeps its files. The old name of the
// folder held (renamed) linked to a plain folder is no name of it: refused.
TEST_F(FolderWrite, EveryRoadWritesThroughALinkBelowTheFolderHeldUnlessItLeadsIntoAnotherDataFolder) {
  enum class To { Plain, Inside, OtherData, InOtherData };
  const struct {
    const char* what;
    bool renamed;  // the folder held is renamed and its name linked out
    To to;
    bool written;
  } cases[] = {
      {"the old name of the folder held, linked to a plain folder", true, To::Plain, false},
      // (refused before: a link out of the folder held was refused whatever it led to)
      {"a folder of the folder held linked to a plain folder elsewhere", false, To::Plain, true},
      {"a folder of the folder held linked to another of its folders", false, To::Inside, true},
      {"a folder of the folder held linked to another data folder", false, To::OtherData, false},
      {"a folder of the folder held linked to a folder inside another data folder", false, To::InOtherData, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int n = 0;
    for (const Road& r : Roads()) {
      SCOPED_TRACE(r.what);
      const std::string tag = std::to_string(n++);
      const std::string data = held / (std::string(c.renamed ? "r" : "l") + std::to_string(int(c.to)) + "-" + tag);
      std::filesystem::create_directories(data);
      ASSERT_TRUE(platform::FolderLockTake(data));
      std::string target;
      switch (c.to) {
        case To::Plain: target = Fill(plain / (data.substr(held.path().size() + 1))); break;
        case To::Inside: target = Fill(data + "/real"); break;
        case To::OtherData:
          target = Fill(other / (data.substr(held.path().size() + 1)));
          Put(target + "/" + platform::FolderLockFileName, "");
          break;
        case To::InOtherData: {
          const std::string theirs = other / ("d" + data.substr(held.path().size() + 1));
          Fill(theirs);
          Put(theirs + "/" + platform::FolderLockFileName, "");
          target = Fill(theirs + "/株価");
          break;
        }
      }
      std::string named;  // the folder written by its name
      if (c.renamed) {
        std::filesystem::rename(data, data + ".moved");
        std::filesystem::create_directory_symlink(target, data);
        named = data;
      } else {
        named = data + "/linked";
        std::filesystem::create_directory_symlink(target, named);
      }
      const std::string before = Contents(target);
      const bool written = r.write(named, elsewhere.path());
      EXPECT_EQ(c.written, written) << named;
      if (c.written) {
        EXPECT_NE(before, Contents(target)) << target;
      } else {
        EXPECT_EQ(before, Contents(target)) << target;
      }
      platform::FolderLockRelease();
    }
  }
  // the refusals name the data folder written into, and the link that leads there
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  const std::string theirs = Fill(other / "theirs");
  Put(theirs + "/" + platform::FolderLockFileName, "");
  std::filesystem::create_directories(theirs + "/memo");
  std::filesystem::create_directory_symlink(theirs + "/memo", held / "memo");
  platform::Status st = platform::WriteFileAtomic(held / "memo/1301.mem", "memo");
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find(platform::FolderPathKey(theirs) + " は、この Velmora が使用中のフォルダーではない"),
            std::string::npos)
      << st.Text();
  EXPECT_NE(st.Text().find(held / "memo"), std::string::npos) << st.Text();
  EXPECT_NE(st.Text().find("シンボリックリンク"), std::string::npos) << st.Text();
  EXPECT_EQ("<missing>", DiskBytes(theirs + "/memo/1301.mem"));
  // the folder held renamed, a link to a plain folder at its old name: the
  // refusal says where the folder held is now
  platform::FolderLockRelease();
  const std::string data = Fill(held / "renamed");
  ASSERT_TRUE(platform::FolderLockTake(data));
  std::filesystem::rename(data, data + ".now");
  std::filesystem::create_directory_symlink(Fill(plain / "out"), data);
  st = platform::WriteFileAtomic(data + "/1301.mem", "memo");
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find("今 " + platform::FolderPathKey(data + ".now") + " にあります"), std::string::npos)
      << st.Text();
  EXPECT_EQ("<missing>", DiskBytes(plain / "out/1301.mem"));
}

// A file of the folder held that is a symbolic link (the user's own) is
// written where it leads, the link kept: a file of a plain folder elsewhere,
// one a dangling link names (made there), a file of the folder held. One that
// leads into another data folder is refused, and its file keeps its bytes.
// (A link out of the folder held was refused before whatever it led to.)
TEST_F(FolderWrite, AFileLinkedFromTheFolderHeldIsWrittenWhereItLeadsUnlessThatIsAnotherDataFolder) {
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  Fill(held / "own");
  Fill(plain.path());
  const std::string theirs = Fill(other / "theirs");
  Put(theirs + "/" + platform::FolderLockFileName, "");
  const struct {
    const char* link;
    std::string target;
    bool written;
  } cases[] = {
      {"out.dat", plain / "old.dat", true},
      {"dangling.dat", plain / "none.dat", true},
      {"in.dat", held / "own/old.dat", true},
      {"theirs.dat", theirs + "/old.dat", false},
      {"theirs-dangling.dat", theirs + "/none.dat", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    std::filesystem::create_symlink(c.target, held / c.link);
    const std::string before = DiskBytes(c.target);
    {
      platform::RecordFile f(4);
      EXPECT_EQ(c.written, f.OpenOrCreate(held / c.link).Ok() && f.Write(0, "wwww").Ok());
    }
    if (c.written) {
      EXPECT_EQ("wwww", DiskBytes(c.target).substr(0, 4));
    }
    EXPECT_EQ(c.written, platform::WriteWholeFile(held / c.link, "whole").Ok());
    EXPECT_EQ(c.written, platform::AppendTextLine(held / c.link, "line").Ok());
    if (c.written) {
      EXPECT_EQ("wholeline\r\n", DiskBytes(c.target));
    }
    EXPECT_EQ(c.written, platform::WriteFileAtomic(held / c.link, "atomic").Ok());
    EXPECT_EQ(c.written ? "atomic" : before, DiskBytes(c.target));
    EXPECT_TRUE(std::filesystem::is_symlink(held / c.link)) << "the link stays";
  }
}

TEST_F(FolderWrite, TheRefusalNamesTheFolder) {
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  Put(other / platform::FolderLockFileName, "");
  const platform::Status st = platform::WriteFileAtomic(other / "a.dat", "x");
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find(other.path()), std::string::npos) << st.Text();
  EXPECT_NE(st.Text().find("書き込みませんでした"), std::string::npos) << st.Text();
}

// A converter that cannot be opened: the text that needs it is written
// nowhere, not passed through in UTF-8; what needs no conversion is written.
TEST_F(FolderWrite, TextTheConverterCannotTurnIntoShiftJisIsNeverWritten) {
  ASSERT_TRUE(platform::WriteTextLines(held / "sjis.txt", {"株価"}));
  const std::string sjis = DiskBytes(held / "sjis.txt");
  platform::FailCodePageConverters(true);
  // the roads that convert text themselves
  EXPECT_FALSE(platform::WriteTextLines(held / "sjis.txt", {"銘柄"}));
  EXPECT_FALSE(platform::AppendTextLine(held / "sjis.txt", "銘柄"));
  EXPECT_FALSE(platform::WriteTextLinesNew(held / "new.txt", {"銘柄"}).Ok());
  EXPECT_EQ(sjis, DiskBytes(held / "sjis.txt"));
  EXPECT_EQ("<missing>", DiskBytes(held / "new.txt"));
  std::vector<std::string> lines;
  const platform::Status read = platform::ReadTextLines(held / "sjis.txt", lines);
  EXPECT_FALSE(read);
  EXPECT_NE(read.Text().find("Shift-JIS"), std::string::npos) << read.Text();
  // a record whose name was converted before the write: the commit refuses
  {
    ASSERT_TRUE(platform::WriteWholeFile(held / "rec.dat", std::string(8, '\0')));
    const std::string name = platform::Utf8ToSjis("株価");
    platform::RecordFile f(8);
    ASSERT_TRUE(f.Open(held / "rec.dat"));
    EXPECT_FALSE(f.Write(0, (name + std::string(8, ' ')).data()));
    EXPECT_EQ(std::string(8, '\0'), DiskBytes(held / "rec.dat"));
  }
  // bytes converted before a whole-file save: refused
  const std::string bytes = platform::Utf8ToSjis("銘柄,1301\r\n");
  EXPECT_FALSE(platform::WriteFileAtomic(held / "out.csv", bytes));
  EXPECT_EQ("<missing>", DiskBytes(held / "out.csv"));
  // plain ASCII needs no converter
  EXPECT_TRUE(platform::WriteTextLines(held / "ascii.txt", {"1301,100"}));
  EXPECT_TRUE(platform::ReadTextLines(held / "ascii.txt", lines));
  platform::FailCodePageConverters(false);
  EXPECT_TRUE(platform::WriteTextLines(held / "sjis.txt", {"銘柄"}));
  ASSERT_TRUE(platform::ReadTextLines(held / "sjis.txt", lines));
  EXPECT_EQ(std::vector<std::string>{"銘柄"}, lines);
}

// A folder outside the data folder that this program holds beside it (a book
// kept elsewhere) is this program's while it is held: every road writes it,
// and a save cut short there is rolled back when it is taken again. Let go,
// it is the plain folder it was: the lock file the hold made goes with it,
// and an export there is written as anywhere else. A data folder of its own
// inside it stays another program's while it is held.
TEST_F(FolderWrite, TheOutsideFolderHeldBesideTheDataFolderIsWrittenWhileItIsHeld) {
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  int n = 0;
  for (const Road& r : Roads()) {
    SCOPED_TRACE(r.what);
    const std::string side = Fill(other / std::to_string(n++));
    const std::string inner = Fill(side + "/inner");
    Put(inner + "/" + platform::FolderLockFileName, "");
    ASSERT_TRUE(platform::SideFolderLockTake(side, ""));
    std::string before = Contents(side), innerBefore = Contents(inner);
    EXPECT_TRUE(r.write(side, elsewhere.path())) << side;
    EXPECT_NE(before, Contents(side)) << side;
    EXPECT_FALSE(r.write(inner, elsewhere.path())) << inner;
    EXPECT_EQ(innerBefore, Contents(inner)) << inner;
    platform::FolderLockSideRelease();
    EXPECT_FALSE(std::filesystem::exists(side + "/" + platform::FolderLockFileName));
    for (const char* made : {"new.dat", "new.txt", "new.lzh"}) std::filesystem::remove(side + "/" + made);
    Fill(side);
    before = Contents(side);
    EXPECT_TRUE(r.write(side, elsewhere.path())) << side;
    EXPECT_NE(before, Contents(side)) << side;
  }

  const std::string side = Fill(other / "torn");
  ASSERT_TRUE(platform::SideFolderLockTake(side, ""));
  platform::CrashNextCommitAfterWrites();
  {
    platform::RecordFile f(4);
    ASSERT_TRUE(f.Open(side + "/old.dat"));
    platform::Transaction tx;
    ASSERT_TRUE(f.Write(0, "wwww"));
    ASSERT_TRUE(f.Write(1, "wwww"));
    EXPECT_FALSE(tx.Commit());
  }
  ASSERT_FALSE(platform::FindFiles(side, "*.jnl").empty());
  // the process ends; the next one takes the data folder, then the outside one
  platform::ResetJournalState();
  platform::FolderLockSideRelease();
  platform::FolderLockRelease();
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  const platform::Status st = platform::SideFolderLockTake(side, "");
  EXPECT_TRUE(st) << st.Text();
  EXPECT_EQ("oooooooo", DiskBytes(side + "/old.dat"));
  EXPECT_TRUE(platform::FindFiles(side, "*.jnl").empty());
}

}  // namespace
