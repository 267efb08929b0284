#include "platform/SharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace platform {

namespace {

// The mount number in a look through a descriptor (Linux 5.8 and later).
#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x00001000U
#endif

// A name of the table with its escapes (\040 for a blank, \011, \012, \134) undone.
std::string Unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
        s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::optional<std::vector<MountEntry>> ReadMounts() {
  const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[16384];
  ssize_t n = 0;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  if (n < 0) return std::nullopt;
  return MountsFromText(text);
}

}  // namespace

std::optional<std::vector<MountEntry>> MountsFromText(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point)) return std::nullopt;
    MountEntry m;
    try {
      size_t used = 0;
      m.id = std::stoull(id, &used);
      if (used != id.size()) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
    m.device = device;
    m.root = Unescaped(root);
    m.point = Unescaped(point);
    if (m.root.empty() || m.root[0] != '/' || m.point.empty() || m.point[0] != '/') return std::nullopt;
    mounts.push_back(std::move(m));
  }
  return mounts;
}

bool ShownByAnotherMount(const std::vector<MountEntry>& mounts, uint64_t mount, const std::string& place) {
  const MountEntry* by = nullptr;
  if (mount != 0)
    for (const MountEntry& m : mounts)
      if (m.id == mount) by = &m;
  if (!by)
    // the deepest mount point above the place; of two at one point the later, mounted over the other
    for (const MountEntry& m : mounts)
      if (PathWithin(place, m.point) && (!by || m.point.size() >= by->point.size())) by = &m;
  if (!by || !PathWithin(place, by->point)) return true;
  // the place within its file system
  const std::string below = by->point == "/" ? place : place.substr(by->point.size());
  std::string inFs = by->root == "/" ? std::string() : by->root;
  inFs.append(below.empty() ? std::string(1, '/') : below);
  for (const MountEntry& m : mounts)
    if (&m != by && m.device == by->device && PathWithin(inFs, m.root)) return true;
  return false;
}

bool SharedFiles::Shared(int fd, const FileLook& look, const std::string& place) {
  if (!home_.empty() && !PathWithin(place, home_)) return true;
  if (look.links > 1) return true;
  struct statx sx{};
  uint64_t mount = 0;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID) != 0)
    mount = sx.stx_mnt_id;
  if (!read_) {
    mounts_ = ReadMounts();
    read_ = true;
  }
  return !mounts_ || ShownByAnotherMount(*mounts_, mount, place);
}

}  // namespace platform
