#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/FileReader.h"
#include "platform/Files.h"

namespace fs = std::filesystem;
using velmora_test::FilesUnder;
using velmora_test::FixturePath;
using velmora_test::Slurp;
using velmora_test::Spit;
using velmora_test::TempDir;

namespace {

// The command-line extractor of the lhasa package, "" when missing.
std::string LhaCommand() {
  for (const char* p : {"/usr/bin/lha", "/usr/bin/lhasa"})
    if (fs::exists(p)) return p;
  return "";
}

}  // namespace

TEST(LzhCrc16, MatchesTheStandardCheckValue) {
  EXPECT_EQ(platform::LzhCrc16("123456789", 9), 0xBB3D);
  EXPECT_EQ(platform::LzhCrc16("", 0), 0);
}

TEST(LzhSafeName, GivesThePlainWrittenNameAndRefusesEscapes) {
  const std::string hyo = "\x95\x5C.csv";  // "表.csv": its trail byte is a backslash
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Y231215.csv", "Y231215.csv"},
      {"dir/N231215.csv", "N231215.csv"},
      {"a\\b\\c.csv", "c.csv"},
      {"a/./b.csv", "b.csv"},
      {"../../evil.csv", ""},
      {"..\\..\\evil.csv", ""},
      {"dir/../x.csv", ""},
      {"/tmp/velmora-evil.csv", ""},
      {"\\evil.csv", ""},
      {"C:evil.csv", ""},
      {"dir/", ""},
      {"..", ""},
      {"", ""},
      {hyo, "表.csv"},
      {"sub/" + hyo, "表.csv"},
      // A lead byte before "/" is no character: the "/" still separates, and
      // the broken byte alone becomes "?" in the written name.
      {"\x82/evil.csv", "evil.csv"},
      {"a\x82/", ""},
      {"\x82/../evil.csv", ""},
      {"x\x82", "x?"},
      {std::string(201, 'a'), ""},
      {std::string("a.csv\0x", 7), ""},
      {"a\tb.csv", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::LzhSafeName(c.in), c.out) << c.in;
}

// Archives made by another LHA implementation: every method and header level.
TEST(LzhExtract, ThirdPartyArchivesGiveTheDayFileByteForByte) {
  const std::string expected = Slurp(FixturePath("lzh/Y231215.csv"));
  struct Case {
    const char* file;
    const char* method;
    int level;
  } cases[] = {
      {"Y231215-lh0-h0.lzh", "-lh0-", 0}, {"Y231215-lh0-h1.lzh", "-lh0-", 1}, {"Y231215-lh0-h2.lzh", "-lh0-", 2},
      {"Y231215-lh5-h0.lzh", "-lh5-", 0}, {"Y231215-lh5-h1.lzh", "-lh5-", 1}, {"Y231215-lh5-h2.lzh", "-lh5-", 2},
      {"Y231215-lh6-h0.lzh", "-lh6-", 0}, {"Y231215-lh6-h1.lzh", "-lh6-", 1}, {"Y231215-lh6-h2.lzh", "-lh6-", 2},
      {"Y231215-lh7-h0.lzh", "-lh7-", 0}, {"Y231215-lh7-h1.lzh", "-lh7-", 1}, {"Y231215-lh7-h2.lzh", "-lh7-", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir tmp;
    const std::string archive = FixturePath(std::string("lzh/") + c.file);
    std::vector<platform::LzhEntry> entries;
    platform::LzhResult t = platform::LzhTest(archive, &entries);
    ASSERT_TRUE(t.ok) << t.error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Y231215.csv");
    EXPECT_EQ(entries[0].method, c.method);
    EXPECT_EQ(entries[0].headerLevel, c.level);

    platform::LzhExtractResult r = platform::LzhExtract(archive, tmp / "out");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.written, std::vector<std::string>{"Y231215.csv"});
    EXPECT_EQ(Slurp(tmp / "out/Y231215.csv"), expected);
    EXPECT_EQ(FilesUnder(tmp / "out"), std::vector<std::string>{"Y231215.csv"});
  }
}

TEST(LzhExtract, MemberInAFolderIsWrittenUnderItsPlainName) {
  TempDir tmp;
  platform::LzhExtractResult r = platform::LzhExtract(FixturePath("lzh/Y231215-folder-member.lzh"), tmp / "out");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(FilesUnder(tmp / "out"), (std::vector<std::string>{"N231215.csv", "Y231215.csv"}));
  EXPECT_EQ(Slurp(tmp / "out/Y231215.csv"), Slurp(FixturePath("lzh/Y231215.csv")));
}

TEST(LzhExtract, ClimbingAndAbsoluteMembersWriteNothingAnywhere) {
  const std::string absoluteTarget = "/tmp/velmora-evil.csv";
  ASSERT_FALSE(fs::exists(absoluteTarget)) << "left over from an earlier run; remove it";
  for (const char* file : {"Y231215-traversal.lzh", "Y231215-backslash.lzh", "Y231215-absolute.lzh"}) {
    SCOPED_TRACE(file);
    TempDir tmp;
    const std::string dest = tmp / "a/b/dest";
    platform::LzhExtractResult r = platform::LzhExtract(FixturePath(std::string("lzh/") + file), dest);
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.refused.size(), 1u);
    EXPECT_TRUE(FilesUnder(tmp.path()).empty()) << FilesUnder(tmp.path()).front();
    EXPECT_FALSE(fs::exists(absoluteTarget));
  }
}

namespace {

// One -lh0- member with a level-0 or level-1 header; the name, the declared
// length and the CRC as given (the CRC of the data by default).
struct StoredMember {
  std::string name;
  std::string data;
  int level = 0;
  int64_t declared = -1;  // -1: the data's length
  int32_t crc = -1;       // -1: the data's CRC
};
std::string StoredHeader(const StoredMember& m) {
  std::string h = "  -lh0-";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>(v >> (8 * i)));
  };
  const uint16_t crc = m.crc >= 0 ? static_cast<uint16_t>(m.crc) : platform::LzhCrc16(m.data.data(), m.data.size());
  put32(static_cast<uint32_t>(m.data.size()));  // packed: no extended headers follow
  put32(static_cast<uint32_t>(m.declared >= 0 ? m.declared : static_cast<int64_t>(m.data.size())));
  put32(0x57A10000u);  // DOS time stamp
  h.push_back(0x20);
  h.push_back(static_cast<char>(m.level));
  h.push_back(static_cast<char>(m.name.size()));
  h += m.name;
  h.push_back(static_cast<char>(crc & 0xFF));
  h.push_back(static_cast<char>(crc >> 8));
  if (m.level == 1) h += std::string("U\0\0", 3);  // OS id, no extended header
  h[0] = static_cast<char>(h.size() - 2);
  unsigned sum = 0;
  for (size_t i = 2; i < h.size(); ++i) sum += static_cast<unsigned char>(h[i]);
  h[1] = static_cast<char>(sum & 0xFF);
  return h;
}
std::string StoredArchive(const std::vector<StoredMember>& members) {
  std::string a;
  for (const StoredMember& m : members) a += StoredHeader(m) + m.data;
  return a + std::string(1, '\0');
}
std::string Level0Archive(const std::string& name, const std::string& data, uint16_t crc) {
  return StoredArchive({{name, data, 0, -1, crc}});
}

}  // namespace

// A zero byte in a member name must not turn "a.csv<0>x" into "a.csv": the
// member would skip its temporary file, and a bad one would delete the file.
TEST(LzhExtract, NameWithAZeroByteIsRefusedAndTouchesNoFile) {
  TempDir tmp;
  const std::string name("a.csv\0x", 7);
  const uint16_t goodCrc = platform::LzhCrc16("new", 3);
  for (uint16_t crc : {goodCrc, static_cast<uint16_t>(goodCrc ^ 1)}) {
    SCOPED_TRACE(crc == goodCrc ? "good CRC" : "bad CRC");
    Spit(tmp / "out/a.csv", "old");
    Spit(tmp / "zero.lzh", Level0Archive(name, "new", crc));
    platform::LzhExtractResult r = platform::LzhExtract(tmp / "zero.lzh", tmp / "out");
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(Slurp(tmp / "out/a.csv"), "old");
    EXPECT_EQ(FilesUnder(tmp / "out"), std::vector<std::string>{"a.csv"});
  }
  // The same archive with a plain name extracts.
  Spit(tmp / "plain.lzh", Level0Archive("b.csv", "new", goodCrc));
  EXPECT_TRUE(platform::LzhExtract(tmp / "plain.lzh", tmp / "out").ok);
  EXPECT_EQ(Slurp(tmp / "out/b.csv"), "new");
}

TEST(LzhExtract, DamagedArchivesFailAndLeaveNoMemberFile) {
  for (const char* file : {"Y231215-truncated.lzh", "Y231215-badcrc.lzh", "Y231216-errorpage.lzh"}) {
    SCOPED_TRACE(file);
    TempDir tmp;
    platform::LzhExtractResult r = platform::LzhExtract(FixturePath(std::string("lzh/") + file), tmp / "out");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(FilesUnder(tmp / "out").empty());
    EXPECT_FALSE(platform::LzhTest(FixturePath(std::string("lzh/") + file)).ok);
  }
}

TEST(LzhExtract, ExistingFileIsReplacedOnlyByAGoodMember) {
  TempDir tmp;
  Spit(tmp / "out/Y231215.csv", "old");
  EXPECT_FALSE(platform::LzhExtract(FixturePath("lzh/Y231215-badcrc.lzh"), tmp / "out").ok);
  EXPECT_EQ(Slurp(tmp / "out/Y231215.csv"), "old");
  EXPECT_TRUE(platform::LzhExtract(FixturePath("lzh/Y231215-lh5-h1.lzh"), tmp / "out").ok);
  EXPECT_EQ(Slurp(tmp / "out/Y231215.csv"), Slurp(FixturePath("lzh/Y231215.csv")));
}

// Every length in a header is checked before a field behind it is read (the
// sanitizer build catches a read past the header); each broken layout is
// reported as damage and writes nothing.
TEST(LzhExtract, HeaderLengthsAreCheckedAtEveryLevel) {
  TempDir tmp;
  const std::string data = "1301,a\r\n";
  const std::string l0 = StoredArchive({{"Y.csv", data, 0}});
  const std::string l1 = StoredArchive({{"Y.csv", data, 1}});
  Spit(tmp / "src.csv", data);
  ASSERT_TRUE(platform::LzhPack(tmp / "own.lzh", {{tmp / "src.csv", "Y.csv"}}).ok);
  const std::string l2 = Slurp(tmp / "own.lzh");
  auto patched = [](std::string a, size_t at, std::initializer_list<int> bytes) {
    for (int b : bytes) a[at++] = static_cast<char>(b);
    return a;
  };
  // Level 1 here: 32 header bytes, the first extended header's size at 30.
  // Level 2: the header's size at 0, the first extended header's size at 24.
  ASSERT_EQ(l1[0], 30);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"level 0, size byte below the fixed part", patched(l0, 0, {3})},
      {"level 0, size byte leaving no room for the CRC", patched(l0, 0, {21})},
      {"level 0, name running past the header", patched(l0, 21, {200})},
      {"level 1, size byte below the fixed part", patched(l1, 0, {10})},
      {"level 1, size byte leaving no room for the extension size", patched(l1, 0, {28})},
      {"level 1, extended header of two bytes", patched(l1, 30, {2, 0})},
      {"level 1, extended header past the member", patched(l1, 30, {0xFF, 0x7F})},
      {"level 2, header size below the fixed part", patched(l2, 0, {20, 0})},
      {"level 2, extended header of one byte", patched(l2, 24, {1, 0})},
      {"level 2, extended header past the header", patched(l2, 24, {0xF0, 0})},
      {"level 2, header past the end of the file", patched(l2, 0, {0xFF, 0xFF})},
      {"level 2, cut inside the fixed part", l2.substr(0, 24)},
      {"a lone size byte", std::string(1, '\x20')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Spit(tmp / "bad.lzh", c.bytes);
    const platform::LzhResult t = platform::LzhTest(tmp / "bad.lzh");
    EXPECT_FALSE(t.ok);
    EXPECT_TRUE(t.damaged) << t.error;
    const platform::LzhExtractResult r = platform::LzhExtract(tmp / "bad.lzh", tmp / "out");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.damaged);
    EXPECT_TRUE(FilesUnder(tmp / "out").empty());
  }
  // The unpatched archives are sound.
  for (const std::string* a : {&l0, &l1, &l2}) {
    Spit(tmp / "good.lzh", *a);
    const platform::LzhExtractResult r = platform::LzhExtract(tmp / "good.lzh", tmp / "good");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Slurp(tmp / "good/Y.csv"), data);
  }
}

// The name is checked as it is written: a Shift-JIS lead byte before "/"
// must not make the "/" part of a character and so a sub-folder of the
// destination, even when a folder of that converted name exists.
TEST(LzhExtract, LeadByteBeforeASlashCreatesNoSubFolder) {
  TempDir tmp;
  fs::create_directories(tmp / "out/?");
  Spit(tmp / "a.lzh", StoredArchive({{"\x82/x.csv", "data"}, {"a\x82/", "none"}, {"\x95\x5C.csv", "hyo"}}));
  const platform::LzhExtractResult r = platform::LzhExtract(tmp / "a.lzh", tmp / "out");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.written, (std::vector<std::string>{"x.csv", "表.csv"}));
  EXPECT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(FilesUnder(tmp / "out"), (std::vector<std::string>{"x.csv", "表.csv"}));
  EXPECT_EQ(Slurp(tmp / "out/x.csv"), "data");
}

// Files are created new: a symbolic link under the member's name (or under
// its temporary name) is replaced, never written through.
TEST(LzhExtract, SymbolicLinksAreNotFollowed) {
  TempDir tmp;
  Spit(tmp / "victim.txt", "keep");
  fs::create_directories(tmp / "out");
  fs::create_symlink(tmp / "victim.txt", tmp / "out/x.csv");
  fs::create_symlink(tmp / "victim.txt", tmp / "out/y.csv.extracting");
  Spit(tmp / "a.lzh", StoredArchive({{"x.csv", "new x"}, {"y.csv", "new y"}}));
  const platform::LzhExtractResult r = platform::LzhExtract(tmp / "a.lzh", tmp / "out");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Slurp(tmp / "victim.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(tmp / "out/x.csv"));
  EXPECT_EQ(Slurp(tmp / "out/x.csv"), "new x");
  EXPECT_EQ(Slurp(tmp / "out/y.csv"), "new y");
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "out/y.csv.extracting")));
}

// Extraction writes up to its byte limit in all: a member declaring more than
// is left is refused without being decoded (no damage: the archive may be
// kept); a member decoding more than it declares is damage. Nothing is
// written past the limit.
TEST(LzhExtract, SizeLimitRefusesMembersThatDeclareOrExpandTooFar) {
  TempDir tmp;
  const std::string k3(3000, 'k');
  Spit(tmp / "zeros.bin", std::string(256 * 1024, '\0'));
  ASSERT_TRUE(platform::LzhPack(tmp / "zeros.lzh", {{tmp / "zeros.bin", "zeros.bin"}}).ok);
  ASSERT_LT(fs::file_size(tmp / "zeros.lzh"), 2048u);
  using Names = std::vector<std::string>;
  const struct {
    const char* what;
    std::string archive;
    uint64_t limit;
    bool ok, damaged;
    Names written, refused;
  } cases[] = {
      {"declares 4 GiB", StoredArchive({{"Y.csv", "tiny", 0, 0xFFFFFFFF}}), 1 << 20, false, false, {}, {"Y.csv"}},
      {"256 KiB packed into a few bytes", Slurp(tmp / "zeros.lzh"), 64 * 1024, false, false, {}, {"zeros.bin"}},
      {"second member passes the total", StoredArchive({{"a.csv", k3}, {"b.csv", k3}}), 5000, false, false,
       {"a.csv"}, {"b.csv"}},
      {"both within the total", StoredArchive({{"a.csv", k3}, {"b.csv", k3}}), 6000, true, false,
       {"a.csv", "b.csv"}, {}},
      {"more data than declared", StoredArchive({{"Y.csv", k3, 0, 100}}), 1 << 20, false, true, {}, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = tmp / ("out" + std::to_string(++n));
    Spit(tmp / "x.lzh", c.archive);
    const platform::LzhExtractResult r = platform::LzhExtract(tmp / "x.lzh", out, c.limit);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(r.damaged, c.damaged);
    EXPECT_EQ(r.ok, r.error.empty());
    EXPECT_EQ(r.written, c.written);
    EXPECT_EQ(r.refused, c.refused);
    EXPECT_EQ(FilesUnder(out), c.written);
    for (const std::string& w : c.written) EXPECT_EQ(Slurp(out + "/" + w), k3);
  }
  // Without a limit the run of zeros comes out whole.
  ASSERT_TRUE(platform::LzhExtract(tmp / "zeros.lzh", tmp / "all").ok);
  EXPECT_EQ(fs::file_size(tmp / "all/zeros.bin"), 256u * 1024);
}

namespace {

std::string RandomDigitsCsv(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < size) {
    s += std::to_string(1301 + rng() % 8000) + "," + std::to_string(rng() % 100000) + "," +
         std::to_string(rng() % 5000000) + "\r\n";
  }
  s.resize(size);
  return s;
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

}  // namespace

// Our own -lh5- archives must read back with liblhasa and with the lha command.
TEST(LzhPack, OwnArchivesExtractWithLiblhasaAndTheLhaCommand) {
  const std::string jpName = "株価データ.csv";
  std::string repetitive;
  for (int i = 0; i < 40000; ++i) repetitive += "1301,極洋,3500,3550,3480,3520,12000\r\n";
  std::string longRuns(300000, 'A');
  longRuns += std::string(5000, 'B') + "AB" + std::string(70000, '\0');
  struct Case {
    std::string name;
    std::string data;
  } cases[] = {
      {"Y231215.csv", Slurp(FixturePath("lzh/Y231215.csv"))},
      {"empty.csv", ""},
      {"one.txt", "x"},
      {"digits.csv", RandomDigitsCsv(1 << 20, 7)},
      {"noise.bin", RandomBytes(1 << 20, 11)},
      {"repeat.csv", repetitive},
      {"runs.bin", longRuns},
      {jpName, "日本語のファイル名\r\n"},
  };
  const std::string lha = LhaCommand();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    Spit(tmp / ("src/" + c.name), c.data);
    const std::string archive = tmp / "a.lzh";
    platform::LzhResult p = platform::LzhPack(archive, {{tmp / ("src/" + c.name), c.name}});
    ASSERT_TRUE(p.ok) << p.error;
    if (c.name == "digits.csv" || c.name == "repeat.csv") {
      EXPECT_LT(fs::file_size(archive), c.data.size() * 3 / 5);
    }
    if (c.name == "noise.bin") {
      EXPECT_LT(fs::file_size(archive), c.data.size() + c.data.size() / 50);
    }

    std::vector<platform::LzhEntry> entries;
    platform::LzhResult t = platform::LzhTest(archive, &entries);
    ASSERT_TRUE(t.ok) << t.error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, c.name);
    EXPECT_EQ(entries[0].method, "-lh5-");
    EXPECT_EQ(entries[0].headerLevel, 2);
    EXPECT_EQ(entries[0].length, c.data.size());

    platform::LzhExtractResult r = platform::LzhExtract(archive, tmp / "lib");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(Slurp(tmp / ("lib/" + c.name)) == c.data);

    if (lha.empty()) {
      ADD_FAILURE() << "no lha command (package lhasa)";
      continue;
    }
    fs::create_directories(tmp / "cmd");
    const std::string cmd = lha + " xfq2w='" + tmp / "cmd" + "' '" + archive + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // The command writes the stored Shift-JIS bytes as the file name.
    const std::string onDisk = tmp / "cmd/" + platform::Utf8ToSjis(c.name);
    ASSERT_TRUE(fs::exists(onDisk));
    EXPECT_TRUE(Slurp(onDisk) == c.data);
    const std::string test = lha + " tq2 '" + archive + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(test.c_str()), 0);
  }
}

TEST(LzhPack, FoldersAreStoredAndMembersAddedOrReplaced) {
  TempDir tmp;
  Spit(tmp / "a.csv", "first a");
  Spit(tmp / "b.csv", "bee");
  Spit(tmp / "sub.csv", "in a folder");
  const std::string archive = tmp / "x.lzh";
  ASSERT_TRUE(platform::LzhPack(archive, {{tmp / "a.csv", "a.csv"}, {tmp / "sub.csv", "日足01/sub.csv"}}).ok);
  Spit(tmp / "a.csv", "second a");
  ASSERT_TRUE(platform::LzhPack(archive, {{tmp / "b.csv", "b.csv"}, {tmp / "a.csv", "A.CSV"}}).ok);

  std::vector<platform::LzhEntry> entries;
  ASSERT_TRUE(platform::LzhTest(archive, &entries).ok);
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"日足01/sub.csv", "b.csv", "A.CSV"}));

  const std::string lha = LhaCommand();
  ASSERT_FALSE(lha.empty());
  fs::create_directories(tmp / "cmd");
  const std::string cmd = lha + " xfq2w='" + tmp / "cmd" + "' '" + archive + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Slurp(tmp / "cmd/" + platform::Utf8ToSjis("日足01") + "/sub.csv"), "in a folder");
  EXPECT_EQ(Slurp(tmp / "cmd/A.CSV"), "second a");
}

TEST(LzhPack, FailureLeavesTheOldArchiveAsItWas) {
  TempDir tmp;
  Spit(tmp / "a.csv", "aaa");
  const std::string archive = tmp / "x.lzh";
  ASSERT_TRUE(platform::LzhPack(archive, {{tmp / "a.csv", "a.csv"}}).ok);
  const std::string before = Slurp(archive);
  platform::LzhResult r = platform::LzhPack(archive, {{tmp / "missing.csv", "missing.csv"}});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(Slurp(archive), before);
  EXPECT_EQ(FilesUnder(tmp.path()), (std::vector<std::string>{"a.csv", "x.lzh"}));
  // A damaged archive is not added to.
  fs::copy_file(FixturePath("lzh/Y231215-truncated.lzh"), tmp / "bad.lzh");
  EXPECT_FALSE(platform::LzhPack(tmp / "bad.lzh", {{tmp / "a.csv", "a.csv"}}).ok);
}

TEST(LzhPack, MemberWithoutAFileNameIsRefused) {
  TempDir tmp;
  Spit(tmp / "a.csv", "aaa");
  const std::string archive = tmp / "x.lzh";
  ASSERT_TRUE(platform::LzhPack(archive, {{tmp / "a.csv", "a.csv"}}).ok);
  const std::string before = Slurp(archive);
  for (const char* name : {"", "dir/", "dir\\", "/"}) {
    SCOPED_TRACE(name);
    platform::LzhResult r = platform::LzhPack(archive, {{tmp / "a.csv", "b.csv"}, {tmp / "a.csv", name}});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(Slurp(archive), before);
    EXPECT_TRUE(platform::LzhTest(archive).ok);
  }
  EXPECT_FALSE(platform::LzhPack(tmp / "new.lzh", {{tmp / "a.csv", ""}}).ok);
  EXPECT_FALSE(fs::exists(tmp / "new.lzh"));
}

TEST(Lh5CodeLengths, StaysWithinSixteenBitsAndComplete) {
  // Fibonacci frequencies push a plain Huffman code far past 16 bits.
  std::vector<uint32_t> fib(30, 0);
  uint32_t a = 1, b = 1;
  for (auto& f : fib) {
    f = a;
    uint32_t c = a + b;
    a = b;
    b = c;
  }
  std::vector<uint32_t> sparse(510, 0);
  sparse[3] = 1000;
  sparse[300] = 1;
  sparse[509] = 7;
  for (const auto& freq : {fib, sparse, std::vector<uint32_t>(510, 5)}) {
    std::vector<uint8_t> len = platform::Lh5CodeLengths(freq);
    ASSERT_EQ(len.size(), freq.size());
    uint64_t kraft = 0;
    for (size_t i = 0; i < len.size(); ++i) {
      EXPECT_EQ(len[i] == 0, freq[i] == 0) << i;
      EXPECT_LE(len[i], 16);
      if (len[i]) kraft += uint64_t{1} << (16 - len[i]);
      for (size_t j = 0; j < len.size(); ++j)
        if (freq[i] && freq[j] && freq[i] > freq[j]) {
          EXPECT_LE(len[i], len[j]);
        }
    }
    EXPECT_EQ(kraft, uint64_t{1} << 16);
  }
}

// Mixed data with copies at every distance up to past the 8 KiB window,
// long runs and noise, in sizes around the block boundaries.
TEST(LzhPack, RandomMixturesRoundTrip) {
  TempDir tmp;
  std::mt19937 rng(2024);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    std::string data;
    const size_t target = round < 4 ? round * 3 : rng() % 200000;
    while (data.size() < target) {
      switch (rng() % 4) {
        case 0:
          for (int i = rng() % 300; i > 0; --i) data.push_back(static_cast<char>(rng()));
          break;
        case 1:
          data.append(rng() % 600, static_cast<char>(rng() % 3));
          break;
        case 2:
          if (!data.empty()) {
            size_t dist = 1 + rng() % std::min<size_t>(data.size(), 8300);
            if (rng() % 4 == 0) dist = std::min<size_t>(data.size(), 8190 + rng() % 4);
            size_t len = 1 + rng() % 400;
            for (size_t i = 0; i < len; ++i) data.push_back(data[data.size() - dist]);
          }
          break;
        default:
          data += "1301,極洋," + std::to_string(rng() % 9999) + "\r\n";
      }
    }
    data.resize(target);
    ASSERT_TRUE(platform::WriteWholeFile(tmp / "in.bin", data));
    fs::remove(tmp / "r.lzh");
    ASSERT_TRUE(platform::LzhPack(tmp / "r.lzh", {{tmp / "in.bin", "in.bin"}}).ok);
    platform::LzhExtractResult r = platform::LzhExtract(tmp / "r.lzh", tmp / "out");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(Slurp(tmp / "out/in.bin") == data);
  }
}

// ---- reads of an archive that fail ------------------------------------------------------------

namespace {

// A read call of the archive failing as a disk makes it fail: once, or from
// there on (a place gone bad). A read cut short by a signal is asked again.
struct ReadFailure {
  const char* name;
  int err;
  bool onward;
};
const ReadFailure kReadFailures[] = {
    {"EIO once", EIO, false}, {"EIO from there on", EIO, true}, {"EINTR once", EINTR, false}, {"EAGAIN once", EAGAIN, false}};

// Bytes that do not pack small: an archive of them is read in several calls
// (small reads are served from a block read ahead), liblhasa's among them.
std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return s;
}

// The read calls a run of `fn` makes of the archive (through liblhasa too).
template <class Fn>
int64_t ReadCallsOf(const std::string& archive, Fn fn) {
  platform::FailFileReaderCall(archive, 0);
  fn();
  const int64_t n = platform::FileReaderCallsMade();
  platform::FailFileReaderCall("", 0);
  return n;
}

// `fn` run with the k-th read call of the archive failing; whether it was reached.
template <class Fn>
bool WithReadCallFailing(const std::string& archive, int64_t k, const ReadFailure& f, Fn fn) {
  platform::FailFileReaderCall(archive, k, f.err, f.onward);
  fn();
  const bool reached = platform::FileReaderCallsMade() >= k;
  platform::FailFileReaderCall("", 0);
  return reached;
}

}  // namespace

// Each read call of an archive failing in turn, liblhasa's own reads among
// them: the extraction gives every member byte for byte, or tells that the
// archive could not be read and why, never that it is damaged, and writes no
// member it did not read whole. An archive of ours with two members, and
// third-party ones of other header levels.
TEST(LzhExtract, AReadThatFailsIsAFailureNeverTheEndNorDamage) {
  TempDir tmp;
  const std::string a = Noise(100000, 1), b = Noise(100000, 2);
  Spit(tmp / "a.csv", a);
  Spit(tmp / "b.csv", b);
  ASSERT_TRUE(platform::LzhPack(tmp / "two.lzh", {{tmp / "a.csv", "a.csv"}, {tmp / "b.csv", "b.csv"}}).ok);
  const std::string day = Slurp(FixturePath("lzh/Y231215.csv"));
  const struct {
    std::string archive;
    std::map<std::string, std::string> members;
  } archives[] = {
      {tmp / "two.lzh", {{"a.csv", a}, {"b.csv", b}}},
      {FixturePath("lzh/Y231215-lh5-h0.lzh"), {{"Y231215.csv", day}}},
      {FixturePath("lzh/Y231215-lh6-h1.lzh"), {{"Y231215.csv", day}}},
  };
  for (const auto& x : archives) {
    const std::string out = tmp / "out";
    const int64_t calls = ReadCallsOf(x.archive, [&] { ASSERT_TRUE(platform::LzhExtract(x.archive, out).ok); });
    ASSERT_GT(calls, 1) << x.archive;
    for (const ReadFailure& f : kReadFailures) {
      int told = 0, midway = 0;
      for (int64_t k = 1; k <= calls; ++k) {
        SCOPED_TRACE(x.archive + ": read call " + std::to_string(k) + ", " + f.name);
        fs::remove_all(out);
        platform::LzhExtractResult r;
        ASSERT_TRUE(WithReadCallFailing(x.archive, k, f, [&] { r = platform::LzhExtract(x.archive, out); }));
        // what was written is whole: a member read whole, nothing half made
        for (const std::string& name : FilesUnder(out)) {
          ASSERT_EQ(x.members.count(name), 1u) << name;
          EXPECT_TRUE(Slurp(out + "/" + name) == x.members.at(name)) << name;
        }
        if (f.err == EINTR) {
          EXPECT_TRUE(r.ok) << r.error;
          EXPECT_EQ(FilesUnder(out).size(), x.members.size());
          continue;
        }
        ASSERT_FALSE(r.ok);
        ++told;
        if (!FilesUnder(out).empty()) ++midway;
        EXPECT_FALSE(r.damaged) << r.error;
        EXPECT_EQ(r.readError, f.err);
        EXPECT_NE(r.error.find("書庫を読めません（" + platform::SystemReason(f.err) + "）"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(x.archive), std::string::npos) << r.error;
        // the test reads it through the same road: never damaged, never whole
        const platform::LzhResult t = [&] {
          platform::LzhResult got;
          WithReadCallFailing(x.archive, k, f, [&] { got = platform::LzhTest(x.archive); });
          return got;
        }();
        EXPECT_FALSE(t.ok);
        EXPECT_FALSE(t.damaged) << t.error;
      }
      EXPECT_EQ(told, f.err == EINTR ? 0 : calls) << f.name;
      // liblhasa's own reads were reached: a failure came after a member was read whole
      if (x.members.size() > 1 && f.err != EINTR) {
        EXPECT_GT(midway, 0) << f.name;
      }
    }
  }
}

// An archive packed into, each read call of it failing in turn: the archive
// with its members and the new one, or a failure telling it could not be
// read and the archive byte for byte as it was. Never an archive put in place
// without members it could not read.
TEST(LzhPack, AReadOfTheArchiveThatFailsNeverDropsItsMembers) {
  TempDir tmp;
  Spit(tmp / "a.csv", Noise(100000, 3));
  Spit(tmp / "b.csv", Noise(100000, 4));
  Spit(tmp / "c.csv", "20231215,1301,,x,x,1,1,1,1,1\r\n");
  const std::string archive = tmp / "x.lzh";
  const auto start = [&] {
    fs::remove(archive);
    ASSERT_TRUE(platform::LzhPack(archive, {{tmp / "a.csv", "a.csv"}, {tmp / "b.csv", "b.csv"}}).ok);
  };
  const auto members = [&] {
    std::vector<platform::LzhEntry> entries;
    std::string names;
    if (platform::LzhTest(archive, &entries).ok)
      for (const auto& e : entries) names += e.name + " ";
    return names;
  };
  start();
  const int64_t calls =
      ReadCallsOf(archive, [&] { ASSERT_TRUE(platform::LzhPack(archive, {{tmp / "c.csv", "c.csv"}}).ok); });
  ASSERT_GT(calls, 2);
  for (const ReadFailure& f : kReadFailures) {
    for (int64_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("read call " + std::to_string(k) + ", " + f.name);
      start();
      const std::string before = Slurp(archive);
      platform::LzhResult r;
      ASSERT_TRUE(WithReadCallFailing(archive, k, f, [&] { r = platform::LzhPack(archive, {{tmp / "c.csv", "c.csv"}}); }));
      if (f.err == EINTR) {
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(members(), "a.csv b.csv c.csv ");
        continue;
      }
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.readError, f.err) << r.error;
      EXPECT_NE(r.error.find("書庫を読めません（" + platform::SystemReason(f.err) + "）"), std::string::npos) << r.error;
      EXPECT_TRUE(Slurp(archive) == before);
      EXPECT_EQ(FilesUnder(tmp.path()), (std::vector<std::string>{"a.csv", "b.csv", "c.csv", "x.lzh"}));
    }
  }
}

// The platform's own read failures (a bad place on the disk) reach the
// archive's reads too, liblhasa's among them: a bad place anywhere in the
// archive is told as a read that failed.
TEST(LzhExtract, ABadPlaceOnTheDiskIsAReadThatFailed) {
  TempDir tmp;
  const std::string archive = tmp / "Y231215.lzh";
  fs::copy_file(FixturePath("lzh/Y231215-lh5-h2.lzh"), archive);
  const int64_t size = static_cast<int64_t>(fs::file_size(archive));
  for (const int64_t at : {int64_t{0}, int64_t{1}, int64_t{30}, size / 2, size - 1}) {
    SCOPED_TRACE(at);
    fs::remove_all(tmp / "out");
    platform::FailReadsFrom(archive, at);
    const platform::LzhExtractResult r = platform::LzhExtract(archive, tmp / "out");
    platform::FailReadsFrom("", -1);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.damaged) << r.error;
    EXPECT_EQ(r.readError, EIO);
    EXPECT_TRUE(FilesUnder(tmp / "out").empty());
  }
}
