#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

namespace fs = std::filesystem;
using velmora_test::FixturePath;
using velmora_test::TempDir;

namespace {

std::string Slurp(const std::string& path) {
  std::string s;
  EXPECT_TRUE(platform::ReadWholeFile(path, s)) << path;
  return s;
}

void Spit(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes)) << path;
}

std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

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

TEST(LzhSafeName, FlattensPlainNamesAndRefusesEscapes) {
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
      {hyo, hyo},
      {"sub/" + hyo, hyo},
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

// A one-member level-0 archive stored with -lh0-, its name and CRC as given.
std::string Level0Archive(const std::string& name, const std::string& data, uint16_t crc) {
  std::string h = "  -lh0-";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>(v >> (8 * i)));
  };
  put32(static_cast<uint32_t>(data.size()));
  put32(static_cast<uint32_t>(data.size()));
  put32(0x57A10000u);  // DOS time stamp
  h.push_back(0x20);
  h.push_back(0);  // header level
  h.push_back(static_cast<char>(name.size()));
  h += name;
  h.push_back(static_cast<char>(crc & 0xFF));
  h.push_back(static_cast<char>(crc >> 8));
  h[0] = static_cast<char>(h.size() - 2);
  unsigned sum = 0;
  for (size_t i = 2; i < h.size(); ++i) sum += static_cast<unsigned char>(h[i]);
  h[1] = static_cast<char>(sum & 0xFF);
  return h + data + std::string(1, '\0');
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
