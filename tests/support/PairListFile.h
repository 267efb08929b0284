#pragma once
// A pair list as its file holds it: the pairs after the header record, as
// many as the header counts and the file holds.
#include <cstring>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "store/Saya_IO.h"

namespace velmora_test {

inline std::vector<SayaPairRecordType> PairListOnDisk(const std::string& path) {
  std::string bytes;
  std::vector<SayaPairRecordType> out;
  if (!platform::ReadWholeFile(path, bytes) || bytes.size() < sizeof(SayaPairRecordType)) return out;
  SayaPairRecordType head{};
  std::memcpy(&head, bytes.data(), sizeof head);
  for (int32_t i = 1; i <= head.Number && (size_t(i) + 1) * sizeof head <= bytes.size(); ++i) {
    SayaPairRecordType r{};
    std::memcpy(&r, bytes.data() + size_t(i) * sizeof r, sizeof r);
    out.push_back(r);
  }
  return out;
}

}  // namespace velmora_test
