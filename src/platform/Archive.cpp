#include "platform/Archive.h"

extern "C" {
#include <lhasa.h>
}
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/CodePage.h"
#include "platform/FileReader.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/FolderReach.h"
#include "platform/Pump.h"

namespace platform {
namespace {

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One member as laid out in the file, read from its header only.
struct RawMember {
  long offset = 0;
  long size = 0;        // header and packed data
  std::string name;     // raw Shift-JIS, folders joined with "/" (level 0: as stored)
  std::string method;
};

// Every byte of an archive is read through a FileReader: a read that fails
// stays failed, and after a walk or a call of liblhasa over it the reader is
// asked whether one did (Error()) before anything it concluded counts: a
// failed read is never the end of the archive nor a sign of damage.
bool ReadAt(FileReader& f, long off, void* buf, size_t n) { return f.ReadWhole(off, buf, n); }

// Why an archive could not be read, for the user.
std::string ReadErrorText(const FileReader& f) {
  return "書庫を読めません（" + SystemReason(f.Error()) + "）: " + f.Path();
}

// Walks the extended headers starting at `off` with first size `size`;
// collects the file name (type 1) and folder (type 2). Returns false when
// they run past `limit`.
bool WalkExtended(FileReader& f, long off, uint16_t size, long limit, std::string* file, std::string* dir) {
  while (size != 0) {
    if (size < 3 || off + size > limit) return false;
    std::string ext(size, '\0');
    if (!ReadAt(f, off, ext.data(), size)) return false;
    unsigned char type = static_cast<unsigned char>(ext[0]);
    std::string data = ext.substr(1, size - 3);
    if (type == 0x01) *file = data;
    if (type == 0x02) {
      for (char& c : data)
        if (static_cast<unsigned char>(c) == 0xFF) c = '/';
      if (!data.empty() && data.back() != '/') data.push_back('/');
      *dir = data;
    }
    off += size;
    size = Get16(reinterpret_cast<const unsigned char*>(ext.data()) + size - 2);
  }
  return true;
}

// Lists the members of an archive from its headers. False with `error` when
// the layout is broken (truncated, unknown header level, not an archive).
bool WalkHeaders(FileReader& f, std::vector<RawMember>& out, std::string& error) {
  const long fileSize = static_cast<long>(f.Size());
  long pos = 0;
  while (pos < fileSize) {
    unsigned char h[26];
    unsigned char first;
    if (!ReadAt(f, pos, &first, 1)) break;
    if (first == 0) return true;  // end mark
    if (pos + 22 > fileSize || !ReadAt(f, pos, h, 22)) {
      error = "書庫のヘッダーが途中で切れています";
      return false;
    }
    if (h[2] != '-' || h[6] != '-') {
      error = "LZH書庫ではありません";
      return false;
    }
    RawMember m;
    m.offset = pos;
    m.method.assign(reinterpret_cast<char*>(h + 2), 5);
    const uint32_t packed = Get32(h + 7);
    const int level = h[20];
    if (level == 0 || level == 1) {
      const long headerSize = h[0] + 2L;
      // The fixed part, the name and its CRC lie inside the header; level 1
      // adds the OS byte and the size of the first extended header.
      const long fixed = level == 0 ? 24 : 27;
      if (headerSize < fixed) {
        error = "書庫のヘッダーが壊れています";
        return false;
      }
      if (pos + headerSize > fileSize) {
        error = "書庫のヘッダーが途中で切れています";
        return false;
      }
      std::string head(headerSize, '\0');
      if (!ReadAt(f, pos, head.data(), headerSize)) {
        error = "書庫のヘッダーが途中で切れています";
        return false;
      }
      const auto* p = reinterpret_cast<const unsigned char*>(head.data());
      const int nameLen = p[21];
      if (fixed + nameLen > headerSize) {
        error = "書庫のヘッダーが壊れています";
        return false;
      }
      std::string file = head.substr(22, nameLen), dir;
      m.size = headerSize + static_cast<long>(packed);
      if (level == 1 &&
          !WalkExtended(f, pos + headerSize, Get16(p + headerSize - 2), pos + m.size, &file, &dir)) {
        error = "書庫の拡張ヘッダーが壊れています";
        return false;
      }
      m.name = dir + file;
    } else if (level == 2) {
      if (!ReadAt(f, pos, h, 26)) {
        error = "書庫のヘッダーが途中で切れています";
        return false;
      }
      const long headerSize = Get16(h);
      if (headerSize < 26 || pos + headerSize > fileSize) {
        error = "書庫のヘッダーが途中で切れています";
        return false;
      }
      std::string file, dir;
      if (!WalkExtended(f, pos + 26, Get16(h + 24), pos + headerSize, &file, &dir)) {
        error = "書庫の拡張ヘッダーが壊れています";
        return false;
      }
      m.name = dir + file;
      m.size = headerSize + static_cast<long>(packed);
    } else {
      error = "未対応のヘッダーレベルです: " + std::to_string(level);
      return false;
    }
    if (pos + m.size > fileSize) {
      error = "書庫のデータが途中で切れています";
      return false;
    }
    out.push_back(m);
    pos += m.size;
  }
  return true;
}

// WalkHeaders, where a read that failed fails the walk, whatever the walk
// made of it (f.Error() then tells it from a broken layout).
bool WalkArchive(FileReader& f, std::vector<RawMember>& out, std::string& error) {
  const bool whole = WalkHeaders(f, out, error);
  if (f.Error() == 0) return whole;
  error = ReadErrorText(f);
  return false;
}

bool IsDirectoryMethod(const std::string& method) { return method == "-lhd-"; }
std::string NormalisedMemberName(const std::string& raw);

// Why a write failed, for the user.
std::string WriteErrorText(int err) {
  return err != 0 ? "書き込めません（" + SystemReason(err) + "）" : std::string("書き込めません");
}

// A file being written, made new at its temporary place: a file or a
// symbolic link left under that name is removed first, and the make neither
// follows a link nor reuses a file. Its bytes are flushed before it is put
// in place; a file not put in place goes.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() { Drop(); }
  // 0 or the system's error number.
  int Make(const disk::Place& temp) {
    Drop();
    temp_ = temp;
    (void)disk::Remove(temp_);
    return disk::Make(temp_, disk::Making::New, fd_);
  }
  bool Open() const { return fd_ >= 0; }
  int Write(const void* p, size_t n) { return fd_ < 0 ? EBADF : disk::WriteAll(fd_, p, static_cast<int64_t>(n)); }
  // Flushed and put at `target`, replacing what stands there.
  int PutAt(const disk::Place& target) {
    if (fd_ < 0) return EBADF;
    int err = disk::Flush(fd_);
    if (::close(std::exchange(fd_, -1)) != 0 && err == 0) err = errno;
    if (err == 0) err = disk::Replace(temp_, target);
    if (err != 0) (void)disk::Remove(temp_);
    else (void)disk::FlushFolder(target);
    return err;
  }
  // Closed and removed, not put in place.
  void Drop() {
    if (fd_ < 0) return;
    ::close(std::exchange(fd_, -1));
    (void)disk::Remove(temp_);
  }

 private:
  int fd_ = -1;
  disk::Place temp_;
};

// The place of the file `name` of the folder reached for the file `at`.
disk::Place PlaceIn(const FolderReach& at, const std::string& folder, const std::string& name) {
  if (at.Dir() == AT_FDCWD) return {AT_FDCWD, folder + name};
  return {at.Dir(), name, folder + name};
}

std::string MemberNames(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// Runs over an archive with liblhasa. For each member `begin` is asked whether
// to take its data; the data is decoded, counted and checked against the
// header's length and CRC, and handed to `chunk` never past the declared
// length. Members whose declared lengths pass what is left of `maxBytes` are
// not decoded: their names go to `oversize`. `chunk` sets errno when it fails.
struct MemberVisit {
  const RawMember* raw;
  LHAFileHeader* header;
};
// liblhasa reads the archive through the FileReader, from the start on.
struct LhaInput {
  FileReader* in;
  int64_t pos = 0;
};
int LhaRead(void* handle, void* buf, size_t n) {
  auto* s = static_cast<LhaInput*>(handle);
  const int64_t got = s->in->ReadAt(s->pos, buf, std::min<size_t>(n, INT32_MAX));
  if (got < 0) return -1;
  s->pos += got;
  return static_cast<int>(got);
}
int LhaSkip(void* handle, size_t n) {
  static_cast<LhaInput*>(handle)->pos += static_cast<int64_t>(n);
  return 1;
}
void LhaClose(void*) {}
const LHAInputStreamType LhaInputType = {LhaRead, LhaSkip, LhaClose};

template <class BeginFn, class ChunkFn, class EndFn>
LzhResult ReadMembers(const std::string& archive, uint64_t maxBytes, std::vector<std::string>& oversize,
                      BeginFn begin, ChunkFn chunk, EndFn end) {
  LzhResult r;
  // One open of the archive for its walk and for liblhasa: both read the same file.
  FileReader in;
  if (const int err = in.Open(archive); err != 0) {
    r.error = "書庫を開けません（" + SystemReason(err) + "）: " + archive;
    r.readError = err;
    return r;
  }
  const auto unread = [&] {
    r.ok = false;
    r.damaged = false;
    r.error = ReadErrorText(in);
    r.readError = in.Error();
    return r;
  };
  std::vector<RawMember> raws;
  if (!WalkArchive(in, raws, r.error)) {
    if (in.Error() != 0) return unread();
    r.damaged = true;
    return r;
  }
  if (raws.empty()) {
    r.error = "書庫にファイルがありません";
    r.damaged = true;
    return r;
  }
  LhaInput input{&in};
  LHAInputStream* stream = lha_input_stream_new(&LhaInputType, &input);
  LHAReader* reader = stream ? lha_reader_new(stream) : nullptr;
  if (!reader) {
    if (stream) lha_input_stream_free(stream);
    r.error = "書庫を読めません: " + archive;
    return r;
  }
  lha_reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);
  size_t index = 0;
  uint64_t left = maxBytes;
  std::vector<char> buf(16384);
  bool ok = true;
  // Each answer of liblhasa counts only when no read under it failed: it
  // takes a failed read for the end of the archive or of a member.
  for (;;) {
    LHAFileHeader* h = lha_reader_next_file(reader);
    if (in.Error() != 0) {
      ok = false;
      break;
    }
    if (!h) break;
    if (index >= raws.size()) {
      ok = false;
      r.damaged = true;
      r.error = "書庫のヘッダーが壊れています";
      break;
    }
    MemberVisit v{&raws[index++], h};
    const bool isFile = !IsDirectoryMethod(h->compress_method) && h->symlink_target == nullptr;
    if (isFile && h->length > left) {
      oversize.push_back(SjisToUtf8(NormalisedMemberName(v.raw->name)));
      continue;
    }
    if (!begin(v, isFile)) continue;
    if (isFile) left -= h->length;
    enum { Good, Broken, Unread, WriteFailed } state = Good;
    uint16_t crc = 0;
    uint64_t total = 0;
    for (;;) {
      const size_t n = lha_reader_read(reader, buf.data(), buf.size());
      if (in.Error() != 0) {  // none of what came with a failed read is written
        state = Unread;
        break;
      }
      if (n == 0) break;
      if (n > h->length - total) {  // more data than declared: none of it is written
        state = Broken;
        r.error = "データが長すぎます: " + SjisToUtf8(v.raw->name);
        break;
      }
      crc = LzhCrc16(buf.data(), n, crc);
      total += n;
      errno = 0;
      if (!chunk(buf.data(), n)) {
        state = WriteFailed;
        r.error = WriteErrorText(errno) + ": " + SjisToUtf8(v.raw->name);
        break;
      }
    }
    if (state == Good && total != h->length) {
      state = Broken;
      r.error = "データが足りません: " + SjisToUtf8(v.raw->name);
    } else if (state == Good && crc != h->crc) {
      state = Broken;
      r.error = "CRCエラー: " + SjisToUtf8(v.raw->name);
    }
    end(v, state == Good);
    if (state != Good) {
      ok = false;
      r.damaged = state == Broken;
      break;
    }
  }
  if (ok && index != raws.size()) {
    ok = false;
    r.damaged = true;
    r.error = "書庫のヘッダーが壊れています";
  }
  lha_reader_free(reader);
  lha_input_stream_free(stream);
  if (in.Error() != 0) return unread();
  if (ok && !oversize.empty()) {
    ok = false;
    r.error = "展開後の大きさが上限を超えるため展開しません: " + MemberNames(oversize);
  }
  r.ok = ok;
  return r;
}

// Level-2 header for one member; `name` is Shift-JIS with "/" between folders.
std::string Level2Header(const std::string& name, uint32_t packed, uint32_t length, uint32_t mtime, uint16_t crc) {
  std::string file = name, dir;
  if (size_t slash = name.find_last_of('/'); slash != std::string::npos) {
    file = name.substr(slash + 1);
    dir = name.substr(0, slash + 1);
    for (char& c : dir)
      if (c == '/') c = static_cast<char>(0xFF);
  }
  std::string h;
  Put16(h, 0);  // total size, filled below
  h += "-lh5-";
  Put32(h, packed);
  Put32(h, length);
  Put32(h, mtime);
  h.push_back(0x20);  // attribute
  h.push_back(2);     // header level
  Put16(h, crc);
  h.push_back('U');   // OS id
  // Extended headers, each: type, data, size of the next one.
  std::vector<std::pair<unsigned char, std::string>> ext;
  ext.push_back({0x00, std::string(2, '\0')});  // header CRC, filled below
  ext.push_back({0x01, file});
  if (!dir.empty()) ext.push_back({0x02, dir});
  Put16(h, static_cast<uint16_t>(ext[0].second.size() + 3));
  size_t crcAt = 0;
  for (size_t i = 0; i < ext.size(); ++i) {
    h.push_back(static_cast<char>(ext[i].first));
    if (ext[i].first == 0x00) crcAt = h.size();
    h += ext[i].second;
    Put16(h, i + 1 < ext.size() ? static_cast<uint16_t>(ext[i + 1].second.size() + 3) : 0);
  }
  // A header size whose low byte is 0 would read as the end mark.
  if ((h.size() & 0xFF) == 0) h.push_back('\0');
  h[0] = static_cast<char>(h.size() & 0xFF);
  h[1] = static_cast<char>(h.size() >> 8);
  uint16_t hcrc = LzhCrc16(h.data(), h.size());
  h[crcAt] = static_cast<char>(hcrc & 0xFF);
  h[crcAt + 1] = static_cast<char>(hcrc >> 8);
  return h;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (IsSjisLead(x) && i + 1 < a.size()) {  // compare double-byte characters exactly
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

std::string NormalisedMemberName(const std::string& raw) {
  // Level-0 names may use "\"; compare with "/".
  std::string s;
  for (size_t i = 0; i < raw.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (IsSjisLead(c) && i + 1 < raw.size()) {
      s += raw.substr(i, 2);
      ++i;
    } else {
      s.push_back(c == '\\' ? '/' : static_cast<char>(c));
    }
  }
  return s;
}

}  // namespace

uint16_t LzhCrc16(const void* data, size_t size, uint16_t crc) {
  static const auto table = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      unsigned r = i;
      for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xA001 : r >> 1;
      t[i] = static_cast<uint16_t>(r);
    }
    return t;
  }();
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) crc = static_cast<uint16_t>(table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8));
  return crc;
}

std::string LzhSafeName(std::string_view p) {
  if (p.empty()) return "";
  // No file system takes control characters in a name; a zero byte would
  // also cut the name short when it reaches the system.
  for (char c : p)
    if (static_cast<unsigned char>(c) < 0x20) return "";
  if (p[0] == '/' || p[0] == '\\') return "";
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') return "";
  // A lead byte takes the next byte only when that byte can end a character:
  // a lead byte before "/" is a broken character and the "/" still separates.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < p.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (IsSjisLead(c) && i + 1 < p.size() && IsSjisTrail(static_cast<unsigned char>(p[i + 1]))) {
      parts.back() += p.substr(i, 2);
      ++i;
    } else if (c == '/' || c == '\\' || c == 0xFF) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(c));
    }
  }
  for (const std::string& s : parts)
    if (s == "..") return "";
  // Checked again as it will be written: the conversion must leave one plain
  // name, with room for the temporary suffix within the system's name limit.
  const std::string name = SjisToUtf8(parts.back());
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return "";
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return "";
  return name;
}

LzhResult LzhPack(const std::string& archive, const std::vector<LzhSource>& files) {
  LzhResult r;
  // A member needs a file name: an empty one, or one that ends in a folder
  // separator, makes a header our own reader calls damaged.
  for (const LzhSource& s : files) {
    const std::string& n = s.memberName;
    if (n.empty() || n.back() == '/' || n.back() == '\\') {
      r.error = "書庫に入れるファイル名がありません: 「" + n + "」(" + s.path + ")";
      return r;
    }
  }
  // the archive's folder reached once: the archive is made where it is checked
  FolderReach at;
  if (Status st = FolderReachFile(archive, ReachFor::Write, at); !st) {
    r.error = st.Text();
    return r;
  }
  std::vector<std::string> names;
  for (const LzhSource& s : files) {
    Result<std::string> name = Utf8ToSjisStrict(s.memberName);
    if (!name) {
      r.error = name.status().Text();
      return r;
    }
    names.push_back(std::move(name).Value());
  }

  // Members of an existing archive that stay: one that cannot be looked at
  // is not taken for none (its members would be lost).
  // A read of it that fails is no end of its members: the archive is not
  // written without those it could not read.
  std::vector<RawMember> keep;
  Result<FileLook> there = LookAt(archive);
  if (!there) {
    r.error = there.status().Text();
    return r;
  }
  FileReader old;
  if (!there.Value().Absent()) {
    if (const int err = old.Open(archive); err != 0) {
      r.error = "書庫を開けません（" + SystemReason(err) + "）: " + archive;
      r.readError = err;
      return r;
    }
    std::vector<RawMember> raws;
    if (!WalkArchive(old, raws, r.error)) {
      r.readError = old.Error();
      if (old.Error() == 0) r.error = archive + ": " + r.error;
      return r;
    }
    for (const RawMember& m : raws) {
      bool replaced = false;
      for (const std::string& n : names) replaced = replaced || SameNameIgnoringCase(NormalisedMemberName(m.name), n);
      if (!replaced) keep.push_back(m);
    }
  }

  NewFile out;
  if (at.Error() != 0 || out.Make(at.At().Beside(".packing")) != 0) {
    r.error = "書庫を書き込めません: " + archive;
    return r;
  }
  auto fail = [&](const std::string& why) {
    out.Drop();
    r.error = why;
    return r;
  };
  // the members kept, from the file walked
  std::vector<char> buf;
  for (const RawMember& m : keep) {
    buf.resize(static_cast<size_t>(m.size));
    if (!ReadAt(old, m.offset, buf.data(), buf.size())) {
      r.readError = old.Error();
      return fail(old.Error() != 0 ? ReadErrorText(old) : "書庫のデータが途中で切れています: " + archive);
    }
    if (out.Write(buf.data(), buf.size()) != 0) return fail("書庫を書き込めません: " + archive);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    std::string data;
    if (!ReadWholeFile(files[i].path, data)) return fail("ファイルを読めません: " + files[i].path);
    // The encoder counts positions in an int.
    if (data.size() > static_cast<size_t>(INT32_MAX)) return fail("ファイルが大きすぎます: " + files[i].path);
    Result<FileLook> look = LookAtName(files[i].path);
    if (!look) return fail("ファイルを読めません: " + files[i].path);
    const uint32_t mtime = static_cast<uint32_t>(look.Value().modified);
    const std::string packed = Lh5Encode(data);
    const std::string head = Level2Header(names[i], static_cast<uint32_t>(packed.size()),
                                          static_cast<uint32_t>(data.size()), mtime,
                                          LzhCrc16(data.data(), data.size()));
    if (out.Write(head.data(), head.size()) != 0 || out.Write(packed.data(), packed.size()) != 0)
      return fail("書庫を書き込めません: " + archive);
    ProcessMessages();
  }
  if (out.Write("", 1) != 0) return fail("書庫を書き込めません: " + archive);
  // whole on the disk before it takes the place of the archive there
  if (const int err = out.PutAt(at.At()); err != 0) return fail(WriteErrorText(err) + ": " + archive);
  r.ok = true;
  return r;
}

LzhResult LzhTest(const std::string& archive, std::vector<LzhEntry>* entries, uint64_t maxBytes) {
  if (entries) entries->clear();
  std::vector<std::string> oversize;
  return ReadMembers(
      archive, maxBytes, oversize,
      [&](const MemberVisit& v, bool) {
        if (entries) {
          LzhEntry e;
          e.name = SjisToUtf8(NormalisedMemberName(v.raw->name));
          e.method = v.header->compress_method;
          e.length = v.header->length;
          e.packed = v.header->compressed_length;
          e.crc = v.header->crc;
          e.headerLevel = v.header->header_level;
          entries->push_back(e);
        }
        return !IsDirectoryMethod(v.header->compress_method);
      },
      [](const char*, size_t) { return true; }, [](const MemberVisit&, bool) {});
}

LzhExtractResult LzhExtract(const std::string& archive, const std::string& destFolder, uint64_t maxBytes) {
  LzhExtractResult r;
  const std::string dest = IncludeTrailingSlash(destFolder);
  if (Status st = FolderWriteCheck(dest + "x"); !st) {
    r.error = st.Text();
    return r;
  }
  if (Status st = ForceDirectories(dest); !st) {
    r.error = st.Text();
    return r;
  }
  // the folder reached once: every member is made where it was checked
  FolderReach at;
  if (Status st = FolderReachFile(dest + "x", ReachFor::Write, at); !st || at.Error() != 0) {
    r.error = st ? WriteErrorText(at.Error()) + ": " + dest : st.Text();
    return r;
  }
  NewFile out;
  std::string target;
  disk::Place place;
  std::string writeError;
  std::vector<std::string> oversize;
  LzhResult rr = ReadMembers(
      archive, maxBytes, oversize,
      [&](const MemberVisit& v, bool isFile) {
        if (!isFile) return false;
        const std::string name = LzhSafeName(v.raw->name);
        if (name.empty()) {
          r.refused.push_back(SjisToUtf8(v.raw->name));
          return false;
        }
        target = dest + name;
        place = PlaceIn(at, dest, name);
        if (const int err = out.Make(place.Beside(".extracting")); err != 0)
          writeError = WriteErrorText(err) + ": " + target + ".extracting";
        return true;  // without a file the first chunk fails and ends the run
      },
      [&](const char* p, size_t n) {
        const int err = out.Write(p, n);
        errno = err;
        return err == 0;
      },
      [&](const MemberVisit&, bool good) {
        if (!good || !out.Open()) {
          out.Drop();
          return;
        }
        if (const int err = out.PutAt(place); err != 0) {
          if (writeError.empty()) writeError = WriteErrorText(err) + ": " + target;
          return;
        }
        r.written.push_back(PathLeaf(target));
      });
  r.ok = rr.ok && writeError.empty();
  r.damaged = rr.damaged;
  r.readError = rr.readError;
  r.error = rr.damaged || rr.readError != 0 || writeError.empty() ? rr.error : writeError;
  r.refused.insert(r.refused.end(), oversize.begin(), oversize.end());
  return r;
}

}  // namespace platform
