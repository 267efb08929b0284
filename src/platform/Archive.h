#pragma once
// LZH archives: extraction through liblhasa (-lh0-, -lh5-, -lh6-, -lh7-,
// header levels 0 to 2, every member's length and CRC-16 checked) and packing
// with our own -lh5- encoder writing level-2 headers.
//
// Member names inside an archive are Shift-JIS; on our side they are UTF-8
// with "/" between folders.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// CRC-16 as LZH uses it (polynomial 0x8005 reflected, start 0).
uint16_t LzhCrc16(const void* data, size_t size, uint16_t crc = 0);

// The raw -lh5- stream of `data` (8 KiB window, LZSS with per-block Huffman
// codes). Empty input gives an empty stream.
std::string Lh5Encode(std::string_view data);

// Huffman code lengths for symbol frequencies (0 for unused symbols), at most
// 16 bits and forming a complete code; needs two used symbols at least.
// Part of the encoder, open for tests.
std::vector<uint8_t> Lh5CodeLengths(const std::vector<uint32_t>& freq);

struct LzhSource {
  std::string path;        // file on disk
  std::string memberName;  // name in the archive, UTF-8, "/" between folders
};

struct LzhResult {
  bool ok = false;
  std::string error;     // what failed (for the user or a log), empty when ok
  bool damaged = false;  // the archive itself is broken: not an archive, a bad
                         // header, a wrong length or CRC, found in an archive
                         // read whole (never set for a failure on our side
                         // such as a full disk, nor for a read that failed)
  int readError = 0;     // the system's error of a read (or the open) of the
                         // archive that failed: it could not be read, and is
                         // neither whole nor damaged (0: none failed)
};

// Packs the files into `archive` with -lh5- and level-2 headers. A missing
// archive is created; the members of an existing one are kept, except those
// with the same name as a new member (case-insensitive), which are replaced.
// An existing archive that cannot be read whole (a read fails) or is broken
// fails the pack: it is never written again without members it holds.
// The archive is written beside the target and moved into place, so a failure
// leaves an existing archive as it was. Calls ProcessMessages() between files.
LzhResult LzhPack(const std::string& archive, const std::vector<LzhSource>& files);

struct LzhEntry {
  std::string name;    // UTF-8 path as stored ("/" between folders)
  std::string method;  // "-lh5-", "-lhd-" ...
  uint64_t length = 0;
  uint64_t packed = 0;
  uint16_t crc = 0;
  int headerLevel = 0;
};

// Reads the whole archive: its structure, every member's data, lengths and
// CRCs. ok is false for anything damaged, for a file that is no archive, and
// for an archive without members. Members declaring more than `maxBytes` in
// all are not decoded and make ok false. Every read of the archive, liblhasa's
// too, goes through a FileReader: a read that fails makes ok false with
// readError set, never damaged.
LzhResult LzhTest(const std::string& archive, std::vector<LzhEntry>* entries = nullptr,
                  uint64_t maxBytes = UINT64_MAX);

struct LzhExtractResult : LzhResult {
  std::vector<std::string> written;  // file names written into the folder
  std::vector<std::string> refused;  // member names refused (unsafe name or too large)
};

// Extracts every file member into `destFolder` (created when missing) under
// its plain file name: folders inside the archive are dropped. A member whose
// name is absolute, climbs with ".." ("/" or "\") or holds a control character
// is refused and skipped.
// Members are written up to `maxBytes` in all: a member whose declared length
// goes past what is left is refused (ok false, not damaged), and no member is
// written past its declared length.
// Each member goes to a new temporary file (never through a symbolic link) and
// replaces an existing file of its name only when its length and CRC are
// right. ok is false when the archive is damaged, could not be read (a read
// failed: readError, not damaged; the member it was in is not written) or a
// member could not be written (members extracted before stay).
LzhExtractResult LzhExtract(const std::string& archive, const std::string& destFolder,
                            uint64_t maxBytes = UINT64_MAX);

// The plain file name, UTF-8, under which a member of raw Shift-JIS path
// `sjisPath` is written; "" when the member is refused (absolute, a ".." step,
// a drive prefix, a control character, a name that is no plain file name once
// converted) or names no file.
std::string LzhSafeName(std::string_view sjisPath);

}  // namespace platform
