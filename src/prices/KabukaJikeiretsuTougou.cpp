// Downloaded-folder merge (two downloads of per-stock files joined stock by
// stock) and purification (each file sorted, repeated dates removed, files
// with remarks or without data set aside).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/AppState.h"
#include "frame/MemoCore.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaJikeiretsu.h"
#include "store/HttpGet.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

std::string CodeFile(const std::string& folder, int32_t code) { return folder + std::to_string(code) + "K.txt"; }

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Reads the data lines of a per-stock file one by one (TougouMainLineRead /
// TougouSubLineRead): remarks, headings, repeats and lines without a date
// are passed over; TAB lines come out in comma form. A date that names no
// day ends the file's reading with `error` naming the file and the line.
struct LineReader {
  std::string path;
  std::vector<std::string> lines;
  size_t next = 0;
  std::string heading, remainder;  // remainder: the heading after its first "."
  std::string current, previous;
  int32_t date = 0;
  platform::Status error;

  platform::Status Open(const std::string& file) {
    path = file;
    if (platform::Status st = platform::ReadTextLines(path, lines); !st) return st;
    next = 0;
    if (!lines.empty()) heading = lines[next++];
    const size_t dot = heading.find('.');
    remainder = dot == std::string::npos ? std::string() : heading.substr(dot + 1);
    return {};
  }

  static std::string CommaForm(const std::string& line, std::string& dateText) {
    if (line.find('\t') == std::string::npos) {
      dateText = Trim(line.substr(0, line.find(',')));
      return line;
    }
    std::string rest = line;
    auto cut = [&rest]() {
      const size_t t = rest.find('\t');
      std::string f = rest.substr(0, t);
      rest = t == std::string::npos ? std::string() : rest.substr(t + 1);
      return Trim(f);
    };
    dateText = cut();
    std::string out = dateText;
    for (int k = 0; k < 6; ++k) out += "," + cut();
    if (const std::string seventh = Trim(rest); !seventh.empty()) out += "," + seventh;
    return out;
  }

  bool Read() {
    while (error.Ok() && next < lines.size()) {
      const std::string& line = lines[next++];
      if (line.empty()) continue;
      std::string dateText;
      const std::string comma = CommaForm(line, dateText);
      if (comma == previous) continue;
      if (Has(line, "分割") || Has(line, "日付") || Has(line, "?")) continue;
      const int32_t d = dateText.empty() ? 0 : StrToDay(dateText);
      if (d <= 0 && DateTextImpossible(dateText)) {
        error = platform::Status::Error(platform::PathLeaf(path) + " " + std::to_string(next) + "行目：" +
                                        BadDateMessage(dateText) + "\n" + line);
        return false;
      }
      if (d <= 0) continue;
      previous = current = comma;
      date = d;
      return true;
    }
    return false;
  }
};

// Copies a file into a folder under its own name, whole or not at all: a
// copy cut short (a full disk) leaves nothing behind.
platform::Status CopyWhole(const std::string& file, const std::string& folder) {
  if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  std::string bytes;
  if (platform::Status st = platform::ReadWholeFile(file, bytes); !st) return st;
  return platform::WriteFileAtomic(folder + platform::PathLeaf(file), bytes);
}

// The source is removed only once its copy is in place; a failure ends the run.
platform::Status MoveInto(const std::string& file, const std::string& folder) {
  if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  if (platform::Status st = CopyFileToFolder(file, folder); !st) return st;
  return platform::DeleteFile(file);
}

std::string WithSlash(const std::string& dir) {
  return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

}  // namespace

platform::Result<JikeiretuRunResult> KabukaTougou(platform::Asker& ask, const TougouParams& p) {
  RunFlag = 1;
  const std::string mainDir = WithSlash(p.mainDir), subDir = WithSlash(p.subDir), saveDir = WithSlash(p.saveDir);
  const std::string mainDone = mainDir + "株価合成済み主銘柄/", subDone = subDir + "株価合成済み従銘柄/";
  for (const std::string& d : {saveDir, mainDone, subDone})
    if (platform::Status st = platform::ForceDirectories(d); !st) return st;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  platform::Result<std::vector<int32_t>> mainCodes = JikeiretuFileCodes(mainDir);
  if (!mainCodes) return mainCodes.status();
  const platform::Result<std::vector<int32_t>> subCodes = JikeiretuFileCodes(subDir);
  if (!subCodes) return subCodes.status();
  std::vector<int32_t> codes = std::move(mainCodes).Value();
  for (int32_t c : subCodes.Value()) codes.push_back(c);
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  for (int32_t code : codes) {
    if (RunFlag == 0) {
      RunFlag = 1;
      return JikeiretuRunResult::Stopped;
    }
    // A file that cannot be looked at is not taken for one the other folder lacks.
    const platform::Result<platform::FileLook> lookM = platform::LookAt(CodeFile(mainDir, code));
    if (!lookM) return lookM.status();
    const platform::Result<platform::FileLook> lookS = platform::LookAt(CodeFile(subDir, code));
    if (!lookS) return lookS.status();
    const std::string M = platform::ResolvePath(CodeFile(mainDir, code));
    const std::string S = platform::ResolvePath(CodeFile(subDir, code));
    const bool hasM = lookM.Value().IsFile(), hasS = lookS.Value().IsFile();
    if (!hasM && !hasS) continue;
    const std::string R = CodeFile(saveDir, code);
    JText(250, 260, R);
    if (hasM && hasS) {
      LineReader m, s;
      if (platform::Status st = m.Open(M); !st) return st;
      if (platform::Status st = s.Open(S); !st) return st;
      const bool mData = m.Read(), sData = s.Read();
      // A date that names no day stops the run: both files stay where they are.
      auto badDate = [&]() -> const platform::Status* {
        return !m.error.Ok() ? &m.error : !s.error.Ok() ? &s.error : nullptr;
      };
      if (const platform::Status* bad = badDate()) {
        ask.Warn(bad->Text());
        return JikeiretuRunResult::Failed;
      }
      if (!mData && !sData) {
        JikeiretuTimesDraw(600, 45, 60, "現在時刻：", "所要時刻：");
        continue;
      }
      if (!mData || !sData) {
        if (platform::Status st = platform::CopyFile(mData ? M : S, R); !st) return st;
      } else {
        std::vector<std::string> out{m.heading};
        int32_t lastDate = 0;
        auto put = [&](LineReader& r) {
          out.push_back(r.current);
          lastDate = r.date;
        };
        LineReader* rest = nullptr;
        for (;;) {
          if (m.date < s.date) {
            put(m);
            if (!m.Read()) {
              rest = &s;
              break;
            }
          } else if (s.date < m.date) {
            put(s);
            if (!s.Read()) {
              rest = &m;
              break;
            }
          } else {
            put(m);
            if (m.remainder != s.remainder) {
              // Another listing behind the sub file: only the main file goes on.
              rest = m.Read() ? &m : nullptr;
              break;
            }
            const bool moreM = m.Read(), moreS = s.Read();
            if (!moreM || !moreS) {
              rest = moreM ? &m : moreS ? &s : nullptr;
              break;
            }
          }
        }
        if (rest) {
          const int32_t between = NextTradingDay(lastDate);
          if (between < rest->date && NextTradingDay(between) == rest->date)
            out.push_back(ShortDateText(between) + ",0,0,0,0,0,0,0");
          do out.push_back(rest->current);
          while (rest->Read());
        }
        if (const platform::Status* bad = badDate()) {
          ask.Warn(bad->Text());
          return JikeiretuRunResult::Failed;
        }
        if (platform::Status st = platform::WriteTextLines(R, out); !st) return st;
      }
      if (platform::Status st = MoveInto(M, mainDone); !st) return st;
      if (platform::Status st = MoveInto(S, subDone); !st) return st;
    } else {
      const std::string& only = hasM ? M : S;
      if (platform::Status st = platform::CopyFile(only, R); !st) return st;
      if (platform::Status st = MoveInto(only, hasM ? mainDone : subDone); !st) return st;
    }
    JikeiretuTimesDraw(600, 45, 60, "現在時刻：", "所要時刻：");
  }
  ask.Inform("終わったよ！！");
  return JikeiretuRunResult::Done;
}

// ---- purification ---------------------------------------------------------------------------

namespace {

std::string VolumeText(float v) {
  char buf[64];
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) std::snprintf(buf, sizeof buf, "%.0f", double(v));
  else std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return buf;
}

}  // namespace

platform::Result<JikeiretuRunResult> KabukaPurize(platform::Asker& ask, const std::string& mainEdit) {
  RunFlag = 1;
  const std::string mainDir = WithSlash(mainEdit);
  if (mainDir.empty() || platform::ResolvePath(mainDir) == platform::ResolvePath(DataFolder)) {
    ask.Inform("対象フォルダーを指定して下さい。");
    return JikeiretuRunResult::Cancelled;
  }
  const std::string saveDir = mainDir + "株価純正銘柄/", doneDir = mainDir + "株価純正済正銘柄/",
                    badDir = mainDir + "株価不正銘柄/";
  if (JikeiretuWindow.SetSaveFolder) JikeiretuWindow.SetSaveFolder(saveDir);
  for (const std::string& d : {saveDir, doneDir, badDir})
    if (platform::Status st = platform::ForceDirectories(d); !st) return st;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  // Files met, and files of which a write or a copy failed (their sources stay).
  int32_t files = 0, failed = 0;
  platform::Status firstFailure;
  auto failure = [&](const platform::Status& st) {
    if (firstFailure) firstFailure = st;
    return false;
  };
  const platform::Result<std::vector<int32_t>> mainCodes = JikeiretuFileCodes(mainDir);
  if (!mainCodes) return mainCodes.status();
  for (int32_t code : mainCodes.Value()) {
    KabukaSeriesClear(0, JikeiretuBarArray.Used());
    JikeiretuBarArray.Forget();
    int32_t count = 0;
    bool invalid = false;
    if (RunFlag == 0) {
      RunFlag = 1;
      return JikeiretuRunResult::Stopped;
    }
    const platform::Result<platform::FileLook> look = platform::LookAt(CodeFile(mainDir, code));
    const std::string F = platform::ResolvePath(CodeFile(mainDir, code));
    if (look && !look.Value().IsFile()) continue;
    ++files;
    if (!look) {  // counted with the files that could not be read
      failure(look.status());
      ++failed;
      continue;
    }
    std::vector<std::string> lines;
    if (const platform::Status read = platform::ReadTextLines(F, lines); !read) {
      failure(read);
      ++failed;
      continue;
    }
    const std::string heading = lines.empty() ? std::string() : lines[0];
    JText(250, 240, heading + std::string(60, ' '));
    bool written = true;
    std::vector<KabukaBarRecordType> bars;
    if (lines.size() <= 1) {
      invalid = true;
    } else {
      const std::string P = CodeFile(saveDir, code);
      JText(100, 260, P);
      std::string sep = ",";
      for (size_t li = 1; li < lines.size(); ++li) {
        const std::string& line = lines[li];
        if (Has(line, "分割") || Has(line, "?") || Has(line, "日付")) {
          invalid = true;
          continue;
        }
        // A blank line is no bar (a file may end with one).
        if (Trim(line).empty()) continue;
        sep = line.find(',') != std::string::npos ? "," : "\t";
        KabukaBarRecordType bar;
        std::string s = sep;
        const platform::Result<bool> parsed = JikeiretuLineParse(line, s, bar);
        if (!parsed) {
          // The source stays in the folder; the purified file holds the heading only.
          const platform::Status headed = platform::WriteTextLines(P, {heading});
          ask.Warn(platform::PathLeaf(F) + " " + std::to_string(li + 1) + "行目：" + parsed.status().Text() + "\n" +
                   line + (headed ? "" : "\n" + headed.Text()));
          return JikeiretuRunResult::Failed;
        }
        const bool dated = parsed.Value();
        if (!dated) bar = KabukaBarRecordType{};
        // A date the purified file could not name again (a bare number read
        // as a day before any price) is a bad line, not a bar.
        if (dated && StrToDay(ShortDateText(bar.Date)) != bar.Date) {
          invalid = true;
          continue;
        }
        JikeiretuBarArray[++count] = bar;
        bars.push_back(bar);
      }
      if (count == 0) {
        invalid = true;
      } else {
        // In date order; of one date twice, the line further down the file wins.
        std::stable_sort(bars.begin(), bars.end(),
                         [](const KabukaBarRecordType& a, const KabukaBarRecordType& b) { return a.Date < b.Date; });
        std::vector<std::string> out{heading};
        for (size_t i = 0; i < bars.size(); ++i) {
          const KabukaBarRecordType& b = bars[i];
          if (b.Date == 0) continue;
          if (i + 1 < bars.size() && bars[i + 1].Date == b.Date) continue;
          out.push_back(ShortDateText(b.Date) + "," + std::to_string(b.Open) + "," + std::to_string(b.High) + "," +
                        std::to_string(b.Low) + "," + std::to_string(b.Close) + "," + VolumeText(b.Volume) + "," +
                        std::to_string(b.SplitFactor));
        }
        // Written whole or not at all: a failed write leaves no cut file.
        const platform::Status st = platform::WriteTextLines(P, out);
        written = st ? true : failure(st);
      }
    }
    // The source leaves the folder only when every copy of it is in place.
    bool kept = written;
    if (kept) {
      const platform::Status st = CopyWhole(F, doneDir);
      kept = st ? true : failure(st);
    }
    if (kept && invalid) {
      const platform::Status st = CopyWhole(F, badDir);
      kept = st ? true : failure(st);
    }
    if (kept) {
      const platform::Status st = platform::DeleteFile(F);
      kept = st ? true : failure(st);
    }
    if (!kept) ++failed;
    JikeiretuTimesDraw(600, 45, 60, "現在時刻：", "所要時刻：");
  }
  if (failed > 0) {
    ask.Warn("データー純正化：" + std::to_string(files) + "ファイル中" + std::to_string(failed) +
                          "ファイルを書き込めませんでした。元のファイルは主フォルダーに残しています。\n" +
                          firstFailure.Text());
    return JikeiretuRunResult::Failed;
  }
  ask.Inform("終わったよ！！");
  return JikeiretuRunResult::Done;
}
