#pragma once
// Pieces shared by the record stores: short strings inside records, arrays
// indexed from a lower bound other than 0, the in-memory image used to rewrite a whole file through a temporary file, and the run
// that builds a new file block by block for every stock code.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/FileLook.h"
#include "platform/Status.h"

namespace platform {
class Canvas;
class RecordFile;
}

namespace store {

// The failure of a write into a file of the price-file set while the set is closed.
platform::Status SetNotOpen(const platform::RecordFile& f);

// What stands at a path (named whatever the case of its steps, links
// followed), for the loads and saves that must tell a missing file from one
// that cannot be looked at: true or false, or a failure naming the path and
// the system's reason when that cannot be told (never a guess either way).
// AnythingAt: something is there (a folder at a file's name is there too, and
// fails as a file when it is read); FileAt: a regular file; FolderAt: a
// folder. An empty path names nothing: false.
platform::Result<bool> AnythingAt(const std::string& path);
platform::Result<bool> FileAt(const std::string& path);
platform::Result<bool> FolderAt(const std::string& path);

#pragma pack(push, 1)
// A length byte and up to N bytes of Shift-JIS text. Set() cuts on a
// character boundary and leaves the bytes beyond the new length as they were.
template <int N>
struct ShortStr {
  uint8_t Len;
  char Bytes[N];

  std::string_view Raw() const { return std::string_view(Bytes, Len <= N ? Len : N); }
  std::string Get() const;               // UTF-8
  void Set(std::string_view utf8);       // from UTF-8
  void SetRaw(std::string_view sjis);    // Shift-JIS bytes, cut to N
  void Clear() { Len = 0; }
};
#pragma pack(pop)

std::string SjisFieldToUtf8(std::string_view sjis);
std::string Utf8ToSjisField(std::string_view utf8, size_t maxBytes);
std::string CutSjisField(std::string_view sjis, size_t maxBytes);

template <int N>
std::string ShortStr<N>::Get() const { return SjisFieldToUtf8(Raw()); }
template <int N>
void ShortStr<N>::Set(std::string_view utf8) { SetRaw(Utf8ToSjisField(utf8, N)); }
template <int N>
void ShortStr<N>::SetRaw(std::string_view sjis) {
  std::string cut = CutSjisField(sjis, N);
  Len = static_cast<uint8_t>(cut.size());
  std::memcpy(Bytes, cut.data(), cut.size());
}

// Fixed array with indexes Lo..Hi.
template <class T, int Lo, int Hi>
struct OffsetArray {
  static constexpr int Low = Lo;
  static constexpr int High = Hi;
  T data[Hi - Lo + 1];
  T& operator[](int i) { return data[i - Lo]; }
  const T& operator[](int i) const { return data[i - Lo]; }
};

// The bytes of a file, changed record by record in memory and written back
// whole to a temporary file that replaces the old one (so a failed save
// leaves the previous file intact). Bytes not overwritten keep their values.
class FileImage {
 public:
  // An empty image of the file; Load() reads it.
  explicit FileImage(std::string path);
  // Reads the file when it exists (a missing file stays empty). A file that
  // cannot be looked at or read is a failure naming it: the image is then
  // no image of the file, and nothing is to be committed from it.
  platform::Status Load();
  void Put(int64_t recNo, size_t recSize, const void* rec);
  bool Get(int64_t recNo, size_t recSize, void* rec) const;  // false past the end
  int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }
  // Writes the image (held by an open transaction, else replacing the file
  // atomically).
  platform::Status Commit() const;

 private:
  std::string path_;
  std::string bytes_;
};

// One stock's block of records read whole: row i (i = 1..n, `size` bytes at
// rows + i * size) from record recNo(i) of the file at path, f opened for
// reading and closed after. A record past the end of the file is cleared
// (clear(i)) and then written as cleared, in one step, where the folder can
// be written (a read-only folder just reads it cleared); `repaired` tells
// how that write went. A record that cannot be read (an I/O error, not the
// end of the file) fails the read and writes nothing; the rows read before
// it are in rows then, for the caller to put back what it held.
platform::Status ReadBlockOrEnd(platform::RecordFile& f, const std::string& path, void* rows, size_t size,
                                int32_t n, const std::function<int64_t(int32_t)>& recNo,
                                const std::function<void(int32_t)>& clear, platform::Status& repaired);

// Builds a new file for codes 1001..9999: shows "ファイル構造を作成しています"
// and label on canvas (when given), sets RunFlag, calls open, then writeCode
// for each code with the code counting on screen and messages pumped after it.
// Stops early when RunFlag is cleared, and at the first failure of open or
// writeCode (nothing is written then). The writes are one transaction (the
// file changes at the end, all of it or nothing). The caller closes the file.
platform::Status BuildPerCodeFile(platform::Canvas* canvas, const std::string& label,
                                  const std::function<platform::Status()>& open,
                                  const std::function<platform::Status(int32_t code)>& writeCode);
// Clears on canvas (when given) what BuildPerCodeFile showed on it at its
// present size: the two lines and the counter, on the ground they were
// written on (the brush in force).
void PerCodeProgressClear(platform::Canvas* canvas);

}  // namespace store
