// Every whole-list run leaves byte for byte what it left before the price
// files were read on every core.
//
// The expected bytes in tests/fixtures/golden/ were written by this same
// driver (GoldenRuns.cpp) built on commit 404a736, the last one whose
// whole-list runs loaded the bars one stock after another on the calling
// thread:
//
//   git worktree add --detach ../golden-old 404a736
//   cp tests/golden/*.cpp tests/golden/*.h ../golden-old/tests/golden/
//   (cd ../golden-old && cmake -S . -B build && cmake --build build --target test_golden)
//   VELMORA_GOLDEN_WRITE=$PWD/tests/fixtures/golden ../golden-old/build/test_golden
//
// With VELMORA_GOLDEN_WRITE set the test writes what the code in hand leaves
// into that folder instead of comparing. tests/golden/regenerate.sh does the
// above, and keeps the two differences as the new code has them: the old
// loads padded some weekly, monthly and yearly price files with empty records,
// and the ratiocator's saved list showed its stocks as they were when saved
// (the reasons are in the script).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "GoldenRuns.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where two byte strings part: the offset, and the line there in each.
std::string FirstDifference(const std::string& want, const std::string& got) {
  size_t k = 0;
  while (k < want.size() && k < got.size() && want[k] == got[k]) ++k;
  auto lineAt = [k](const std::string& s) {
    const size_t from = s.rfind('\n', k == 0 ? 0 : k - 1);
    const size_t start = from == std::string::npos || k == 0 ? 0 : from + 1;
    const size_t end = s.find('\n', k);
    return s.substr(start, std::min<size_t>(end == std::string::npos ? s.size() : end, start + 200) - start);
  };
  const size_t line = size_t(std::count(want.begin(), want.begin() + std::ptrdiff_t(k), '\n')) + 1;
  std::ostringstream o;
  o << "sizes " << want.size() << " expected, " << got.size() << " now; first difference at byte " << k
    << " (line " << line << ")\n  expected: " << lineAt(want) << "\n  now:      " << lineAt(got);
  return o.str();
}

TEST(WholeListGolden, EveryRunLeavesTheBytesItLeftBeforeTheParallelReader) {
  velmora_test::TempDir dir;
  std::string failure;
  const std::vector<golden::CaseResult> results = golden::RunAll(dir.path(), failure);
  ASSERT_EQ("", failure);

  if (const char* out = std::getenv("VELMORA_GOLDEN_WRITE"); out && *out) {
    ASSERT_TRUE(golden::WriteExpected(results, out, failure)) << failure;
    GTEST_SKIP() << "expected bytes written to " << out;
  }

  const fs::path root = velmora_test::FixturePath("golden");
  std::set<std::string> cases;
  for (const golden::CaseResult& c : results) {
    cases.insert(c.name);
    const fs::path dirOf = root / c.name;
    std::set<std::string> expected;
    if (fs::is_directory(dirOf))
      for (const auto& e : fs::recursive_directory_iterator(dirOf))
        if (e.is_regular_file()) expected.insert(fs::relative(e.path(), dirOf).generic_string());
    for (const golden::Item& i : c.items) {
      if (!expected.erase(i.name)) {
        ADD_FAILURE() << "run " << c.name << ": leaves " << i.name << ", which it did not leave before";
        continue;
      }
      const std::string want = ReadFile(dirOf / i.name);
      if (want != i.bytes) ADD_FAILURE() << "run " << c.name << ", " << i.name << ": " << FirstDifference(want, i.bytes);
    }
    for (const std::string& name : expected)
      ADD_FAILURE() << "run " << c.name << ": no longer leaves " << name;
  }
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory() && !cases.count(e.path().filename().string()))
      ADD_FAILURE() << "run " << e.path().filename().string() << " has expected bytes but did not run";
}

}  // namespace
