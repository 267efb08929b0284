#pragma once
// The whole-list runs on the demo data, with fixed parameters, and what each
// leaves behind: the files it wrote or changed in the data folder (their
// bytes), the rows of the grid it fills, its outcome and the list it makes
// current, as text. The same driver built on an older revision writes the
// expected bytes (tests/fixtures/golden); the test compares the current code
// with them byte for byte.
#include <string>
#include <vector>

namespace golden {

// One thing a run leaves: "files/<path in the data folder>" or a text of the
// run ("grid.txt", "outcome.txt", "list.txt", "deleted.txt").
struct Item {
  std::string name;
  std::string bytes;
};

struct CaseResult {
  std::string name;  // folder name under tests/fixtures/golden
  std::vector<Item> items;
};

// The demo data of the fixed day written into `folder` (made empty by the
// caller), taken over as at a first start, read into the price store, then
// every run of the table in order. The first case, "input", is the digest of
// every file of the data folder after the read: both revisions start from
// the same bytes.
std::vector<CaseResult> RunAll(const std::string& folder, std::string& failure);

// Writes the results under `root` (one folder per case), replacing what is there.
bool WriteExpected(const std::vector<CaseResult>& results, const std::string& root, std::string& failure);

}  // namespace golden
