#include "platform/Files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/CodePage.h"

namespace fs = std::filesystem;

namespace platform {

namespace {
int64_t failAfter = -1;

bool StatOk(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }
}  // namespace

std::string ResolvePath(const std::string& path) {
  struct stat st;
  if (path.empty() || StatOk(path, st)) return path;
  // Walk the components, matching each case-insensitively.
  std::string result;
  size_t pos = 0;
  if (path[0] == '/') { result = "/"; pos = 1; }
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string comp = path.substr(pos, next - pos);
    if (!comp.empty()) {
      std::string base = result.empty() ? "." : result;
      std::string candidate = result + comp;
      if (!StatOk(candidate, st) && comp != "." && comp != "..") {
        if (DIR* d = ::opendir(base.c_str())) {
          while (dirent* e = ::readdir(d)) {
            if (strcasecmp(e->d_name, comp.c_str()) == 0) { candidate = result + e->d_name; break; }
          }
          ::closedir(d);
        }
      }
      result = candidate;
    }
    if (next < path.size()) result += '/';
    pos = next + 1;
  }
  return StatOk(result, st) ? result : path;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return StatOk(ResolvePath(path), st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return StatOk(ResolvePath(path), st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  std::error_code ec;
  fs::create_directories(fs::path(path), ec);
  return DirectoryExists(path);
}

bool DeleteFile(const std::string& path) { return ::unlink(ResolvePath(path).c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return ::rename(ResolvePath(from).c_str(), to.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  return fs::copy_file(ResolvePath(from), ResolvePath(to), fs::copy_options::overwrite_existing, ec);
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (!StatOk(ResolvePath(path), st)) return -1;
  return st.st_size;
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  std::string dir = folder.empty() ? "." : ResolvePath(folder);
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      if (::fnmatch(pattern.c_str(), n.c_str(), FNM_CASEFOLD) == 0) names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string FirstMatch(const std::string& folder, const std::string& pattern) {
  auto v = FindFiles(folder, pattern);
  return v.empty() ? std::string() : v.front();
}

std::string ExtractFileName(const std::string& path) {
  size_t p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFileDir(const std::string& path) {
  size_t p = path.find_last_of('/');
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

std::string IncludeTrailingSlash(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* f = std::fopen(ResolvePath(path).c_str(), "rb");
  if (!f) return false;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  // A read error (or a folder) is a failure, not a short file.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return false;
  bytes = std::move(data);
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(ResolvePath(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();  // the last buffer reaches the disk only here
  return !out.fail();
}

void FailNextAtomicWriteAfter(int64_t n) { failAfter = n; }

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
  std::string target = ResolvePath(path);
  std::string tmp = target + ".tmp~";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  size_t toWrite = bytes.size();
  bool simulateFail = false;
  if (failAfter >= 0) {
    toWrite = std::min<size_t>(toWrite, static_cast<size_t>(failAfter));
    simulateFail = true;
    failAfter = -1;
  }
  bool ok = std::fwrite(bytes.data(), 1, toWrite, f) == toWrite && !simulateFail;
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(fileno(f)) == 0) && ok;
  std::fclose(f);
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// ---- RecordFile

RecordFile::~RecordFile() { Close(); }

RecordFile::RecordFile(RecordFile&& o) noexcept : f_(o.f_), recSize_(o.recSize_), path_(std::move(o.path_)) {
  o.f_ = nullptr;
}

RecordFile& RecordFile::operator=(RecordFile&& o) noexcept {
  if (this != &o) {
    Close();
    f_ = o.f_;
    recSize_ = o.recSize_;
    path_ = std::move(o.path_);
    o.f_ = nullptr;
  }
  return *this;
}

bool RecordFile::Open(const std::string& path) {
  Close();
  path_ = ResolvePath(path);
  f_ = std::fopen(path_.c_str(), "r+b");
  return f_ != nullptr;
}

bool RecordFile::OpenRead(const std::string& path) {
  Close();
  path_ = ResolvePath(path);
  f_ = std::fopen(path_.c_str(), "rb");
  return f_ != nullptr;
}

bool RecordFile::OpenOrCreate(const std::string& path) {
  if (FileExists(path)) return Open(path);
  return Create(path);
}

bool RecordFile::Create(const std::string& path) {
  Close();
  path_ = ResolvePath(path);
  f_ = std::fopen(path_.c_str(), "w+b");
  return f_ != nullptr;
}

void RecordFile::Close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

int64_t RecordFile::RecordCount() const {
  if (!f_ || recSize_ == 0) return 0;
  struct stat st;
  std::fflush(f_);
  if (::fstat(fileno(f_), &st) != 0) return 0;
  return st.st_size / static_cast<int64_t>(recSize_);
}

bool RecordFile::Read(int64_t n, void* buf) { return ReadMany(n, buf, 1) == 1; }

int64_t RecordFile::ReadMany(int64_t n, void* buf, int64_t count) {
  if (!f_ || n < 0 || count <= 0) return 0;
  if (std::fseek(f_, static_cast<long>(n * static_cast<int64_t>(recSize_)), SEEK_SET) != 0) return 0;
  size_t got = std::fread(buf, recSize_, static_cast<size_t>(count), f_);
  return static_cast<int64_t>(got);
}

bool RecordFile::Write(int64_t n, const void* buf) { return WriteMany(n, buf, 1); }

bool RecordFile::WriteMany(int64_t n, const void* buf, int64_t count) {
  if (!f_ || n < 0 || count <= 0) return false;
  if (std::fseek(f_, static_cast<long>(n * static_cast<int64_t>(recSize_)), SEEK_SET) != 0) return false;
  if (std::fwrite(buf, recSize_, static_cast<size_t>(count), f_) != static_cast<size_t>(count)) return false;
  // Hand the records to the system now (the next seek would anyway), so that a
  // failure is reported by this write and not lost at the close.
  return std::fflush(f_) == 0;
}

bool RecordFile::Truncate(int64_t records) {
  if (!f_) return false;
  std::fflush(f_);
  return ::ftruncate(fileno(f_), records * static_cast<int64_t>(recSize_)) == 0;
}

bool RecordFile::Flush() { return f_ && std::fflush(f_) == 0; }

// ---- text files

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  lines.clear();
  for (auto& l : SplitLines(bytes)) lines.push_back(SjisToUtf8(l));
  return true;
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (auto& l : lines) {
    bytes += Utf8ToSjis(l);
    bytes += "\r\n";
  }
  return WriteFileAtomic(path, bytes);
}

bool AppendTextLine(const std::string& path, const std::string& line) {
  std::ofstream out(ResolvePath(path), std::ios::binary | std::ios::app);
  if (!out) return false;
  std::string b = Utf8ToSjis(line) + "\r\n";
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
  out.close();
  return !out.fail();
}

}  // namespace platform
