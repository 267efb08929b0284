// Runs fuzz inputs through a target's LLVMFuzzerTestOneInput where libFuzzer
// is not linked in: every file named, and every file in a folder named.
//   fuzz_<target> FILE|FOLDER...             replays each input once
//   fuzz_<target> -mutate=N [-seed=S] ...    also runs N random variants of each
// A finding shows as a crash (or a sanitizer report in a sanitizer build).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Run(const std::string& bytes) {
  // A copy of exactly the input's size, so that a read past its end is caught.
  std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

// Small random edits: byte changes, insertions, deletions and copies.
std::string Mutate(std::string s, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 5) {
      case 0:
        if (at < s.size()) s[at] = static_cast<char>(rng());
        break;
      case 1:
        if (at < s.size()) s[at] = static_cast<char>(s[at] ^ (1u << (rng() % 8)));
        break;
      case 2:
        s.insert(at, 1 + rng() % 4, static_cast<char>(rng()));
        break;
      case 3:
        if (at < s.size()) s.erase(at, 1 + rng() % std::min<size_t>(16, s.size() - at));
        break;
      default:
        if (!s.empty()) {
          const size_t from = rng() % s.size();
          s.insert(at, s.substr(from, 1 + rng() % 32));
        }
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  long mutations = 0;
  unsigned seed = 1;
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-mutate=", 8) == 0) {
      mutations = std::atol(argv[i] + 8);
    } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
      seed = static_cast<unsigned>(std::strtoul(argv[i] + 6, nullptr, 10));
    } else if (std::filesystem::is_directory(argv[i])) {
      for (const auto& e : std::filesystem::directory_iterator(argv[i]))
        if (e.is_regular_file()) inputs.push_back(e.path());
    } else if (std::filesystem::is_regular_file(argv[i])) {
      inputs.emplace_back(argv[i]);
    } else {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: %s [-mutate=N] [-seed=S] FILE|FOLDER...\n", argv[0]);
    return 2;
  }
  std::sort(inputs.begin(), inputs.end());
  std::mt19937 rng(seed);
  long runs = 0;
  for (const auto& p : inputs) {
    const std::string bytes = ReadFile(p);
    Run(bytes);
    ++runs;
    for (long m = 0; m < mutations; ++m, ++runs) Run(Mutate(bytes, rng));
  }
  std::printf("%zu inputs, %ld runs\n", inputs.size(), runs);
  return 0;
}
