#include "store/StoreCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/Canvas.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/KnownFiles.h"
#include "platform/Journal.h"
#include "platform/PacedPump.h"
#include "platform/Pump.h"
#include "platform/WriteRefusal.h"

namespace store {

std::string SjisFieldToUtf8(std::string_view sjis) { return platform::SjisToUtf8(sjis); }

std::string Utf8ToSjisField(std::string_view utf8, size_t maxBytes) {
  return platform::Utf8ToSjis(platform::CutToSjisBytes(utf8, maxBytes));
}

std::string CutSjisField(std::string_view sjis, size_t maxBytes) { return platform::CutSjisBytes(sjis, maxBytes); }

platform::Result<bool> AnythingAt(const std::string& path) {
  platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  return !look.Value().Absent();
}

platform::Result<bool> FileAt(const std::string& path) {
  platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  return look.Value().IsFile();
}

platform::Result<bool> FolderAt(const std::string& path) {
  platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  return look.Value().IsFolder();
}

FileImage::FileImage(std::string path) : path_(std::move(path)) {}

platform::Status FileImage::Load() {
  bytes_.clear();
  const platform::Result<bool> there = AnythingAt(path_);
  if (!there) return there.status();
  if (!there.Value()) return {};
  platform::Status st = platform::ReadWholeFile(path_, bytes_);
  if (!st) bytes_.clear();
  return st;
}

void FileImage::Put(int64_t recNo, size_t recSize, const void* rec) {
  size_t off = static_cast<size_t>(recNo) * recSize;
  if (bytes_.size() < off + recSize) bytes_.resize(off + recSize, '\0');
  std::memcpy(bytes_.data() + off, rec, recSize);
}

bool FileImage::Get(int64_t recNo, size_t recSize, void* rec) const {
  size_t off = static_cast<size_t>(recNo) * recSize;
  if (recNo < 0 || off + recSize > bytes_.size()) return false;
  std::memcpy(rec, bytes_.data() + off, recSize);
  return true;
}

platform::Status FileImage::Commit() const { return platform::WriteFileAtomic(path_, bytes_); }

platform::Status SetNotOpen(const platform::RecordFile& f) {
  return platform::Status::Error("株価ファイル群が開かれていません。", f.Path());
}

namespace {

// Where the creation of a per-code file shows its progress on a canvas: the
// two lines at (x, y) and (x, y + 20), the code counter at (cx, cy).
struct ProgressPlace {
  int x, y, cx, cy;
  explicit ProgressPlace(const platform::Canvas& c) {
    auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    const double W = c.Width(), H = c.Height();
    x = round(0.5 * W - 50);
    y = round(0.15 * H);
    cx = round(0.5 * W);
    cy = round(0.15 * H + 50);
  }
};

}  // namespace

void PerCodeProgressClear(platform::Canvas* canvas) {
  if (!canvas) return;
  const ProgressPlace at(*canvas);
  // a little beyond the texts' cells, for glyphs that reach past them
  const int bottom = at.cy + canvas->TextHeight("0") + 4;
  canvas->SetBrushStyle(platform::BrushStyle::Solid);
  canvas->FillRect({std::min(at.x, at.cx) - 4, at.y - 4, canvas->Width(), bottom});
}

platform::Status BuildPerCodeFile(platform::Canvas* canvas, const std::string& label,
                                  const std::function<platform::Status()>& open,
                                  const std::function<platform::Status(int32_t code)>& writeCode) {
  int cx = 0, cy = 0;
  if (canvas) {
    const ProgressPlace at(*canvas);
    canvas->TextOut(at.x, at.y, "ファイル構造を作成しています");
    canvas->TextOut(at.x, at.y + 20, label);
    cx = at.cx;
    cy = at.cy;
  }
  RunFlag = 1;
  // One transaction for the whole file, the file made by the open with it:
  // a failure or the end of the process leaves it as it was (a file made
  // goes again); a stop keeps the codes written so far.
  platform::Transaction tx;
  if (platform::Status st = open(); !st) return st;
  // The counter is drawn when the loop is about to turn (and at the last code
  // written, and at a stop): only a turn shows it, and drawing its text for
  // each of nine thousand codes cost more than writing them. Whether the loop
  // turns is decided once per code, and that one answer both draws the
  // counter and turns the loop: a turn always shows the code written last.
  for (int32_t code = 1001; code <= 9999; ++code) {
    if (platform::Status st = writeCode(code); !st) return st;  // the transaction drops the writes
    const bool stop = RunFlag == 0;
    const bool turn = !stop && platform::PacedTurnTake();
    if (canvas && (code == 9999 || stop || turn)) {
      char buf[8];
      std::snprintf(buf, sizeof(buf), "%4d", code);
      canvas->TextOut(cx, cy, buf);
    }
    if (stop) break;
    if (turn) platform::ProcessMessages();
  }
  return tx.Commit();
}

platform::Status ReadBlockOrEnd(platform::RecordFile& f, const std::string& path, void* rows, size_t size,
                                int32_t n, const std::function<int64_t(int32_t)>& recNo,
                                const std::function<void(int32_t)>& clear, platform::Status& repaired) {
  repaired = {};
  f.Close();
  f.SetRecordSize(size);
  // a file that cannot be looked at is read as nothing (told by this look,
  // the load's first), and none of its records is written as cleared
  if (const platform::Result<bool> first = AnythingAt(path); !first) return first.status();
  // what the rows hold of the file is held as read (platform/KnownFiles.h):
  // a save of them goes while those records are still what was read; the
  // look the read goes by is made after
  for (int32_t i = 1; i <= n;) {
    int32_t j = i;
    while (j < n && recNo(j + 1) == recNo(j) + 1) ++j;
    platform::KnownPartRead(path, recNo(i) * static_cast<int64_t>(size), int64_t(j - i + 1) * static_cast<int64_t>(size));
    i = j + 1;
  }
  const platform::Result<bool> there = AnythingAt(path);
  if (!there) return there.status();
  if (there.Value())
    if (platform::Status st = f.OpenRead(path); !st) return st;
  char* const at = static_cast<char*>(rows);
  std::vector<int32_t> cleared;
  for (int32_t i = 1; i <= n; ++i) {
    const auto read = f.ReadOrEnd(recNo(i), at + size * i);
    if (!read) {
      f.Close();
      return read.status();
    }
    if (!read.Value()) {
      clear(i);
      cleared.push_back(i);
    }
  }
  f.Close();
  if (cleared.empty()) return {};
  platform::RecordFile w(size);
  if (platform::Status open = w.OpenOrCreate(path); !open) {
    if (!platform::IsFolderWriteRefusal(open)) repaired = open;
    return {};
  }
  platform::Transaction repair;
  for (const int32_t i : cleared)
    if (platform::Status st = w.Write(recNo(i), at + size * i); !st) {
      repaired = st;
      return {};
    }
  repaired = repair.Commit();
  return {};
}

}  // namespace store
