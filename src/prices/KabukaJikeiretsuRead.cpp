// Per-stock price file import: one "K.txt" file per stock into the live daily
// ring and every daily past generation the history reaches.
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaJikeiretsu.h"
#include "prices/KabukaPage.h"
#include "store/HttpGet.h"
#include "store/IndexSlot.h"
#include "store/ListIO.h"
#include "store/StoreCommon.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// A 24-byte header record as raw fields.
struct RawHeader {
  uint8_t b[KabukaRecordSize];
  void Put16(int off, int32_t v) {
    const int16_t x = static_cast<int16_t>(v);
    std::memcpy(b + off, &x, 2);
  }
  void Put32(int off, int32_t v) { std::memcpy(b + off, &v, 4); }
  int32_t U16(int off) const {
    uint16_t x;
    std::memcpy(&x, b + off, 2);
    return x;
  }
  int32_t I16(int off) const {
    int16_t x;
    std::memcpy(&x, b + off, 2);
    return x;
  }
  int32_t I32(int off) const {
    int32_t x;
    std::memcpy(&x, b + off, 4);
    return x;
  }
};

// Record 1 of the kind's group-1 file: zeros where the file is too short to
// hold it; a record that cannot be read is the failure (a header taken as
// zeros would be written afresh over the one on the disk).
platform::Result<RawHeader> HeaderRead(int32_t kind) {
  platform::RecordFile& f = KabukaFileSet[kind][1];
  if (!f.IsOpen()) return store::SetNotOpen(f);
  RawHeader h;
  const platform::Result<bool> read = f.ReadOrEnd(1, h.b);
  if (!read) return read.status();
  if (!read.Value()) std::memset(h.b, 0, sizeof h.b);
  return h;
}

platform::Status HeaderWrite(int32_t kind, const RawHeader& h) {
  platform::RecordFile& f = KabukaFileSet[kind][1];
  if (!f.IsOpen()) return store::SetNotOpen(f);
  return f.Write(1, h.b);
}

}  // namespace

platform::Result<int32_t> KabukaFileHeaderInit(int32_t d, int32_t& ringPos) {
  platform::Result<RawHeader> dayRead = HeaderRead(1);
  if (!dayRead) return dayRead.status();
  RawHeader& day = dayRead.Value();
  if (day.U16(0) == 0) {
    day.Put16(0, d);
    day.Put16(2, 1000);
    day.Put16(4, 1000);
    day.Put32(8, WeekLastTradingDay(d));
    day.Put16(12, 0);
    day.Put32(16, 0);
    day.Put16(20, 0);
    if (platform::Status written = HeaderWrite(1, day); !written) return written;
    const struct {
      int32_t kind, pos4, date8;
    } rest[] = {{2, 1000, d}, {3, 1000, MonthLastTradingDay(d)}, {4, 100, MonthLastTradingDay(d)}};
    for (const auto& r : rest) {
      platform::Result<RawHeader> read = HeaderRead(r.kind);
      if (!read) return read.status();
      RawHeader& h = read.Value();
      h.Put16(0, d);
      h.Put16(2, 1000);
      h.Put16(4, r.pos4);
      h.Put32(8, r.date8);
      h.Put16(12, 0);
      if (platform::Status written = HeaderWrite(r.kind, h); !written) return written;
    }
  }
  if (CurAshi == AshiType::Day) {
    ringPos = HiashiRingPos = day.I16(2);
    return day.U16(0);
  }
  if (CurAshi == AshiType::Week) {
    ringPos = ShuashiRingPos = day.I16(4);
    ShuashiLastDate = day.I32(8);
    return WeekFriday(ShuashiLastDate);
  }
  if (CurAshi == AshiType::Month || CurAshi == AshiType::Year) {
    const bool month = CurAshi == AshiType::Month;
    const platform::Result<RawHeader> read = HeaderRead(month ? 3 : 4);
    if (!read) return read.status();
    const RawHeader& h = read.Value();
    ringPos = h.I16(4);
    (month ? TukiashiRingPos : NenashiRingPos) = ringPos;
    (month ? TukiashiLastDate : NenashiLastDate) = h.I32(8);
    return MonthLastDay(h.I32(8));
  }
  return 0;
}

// ---- line parser ---------------------------------------------------------------------------

namespace {

std::vector<std::string> SplitFields(const std::string& line, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t p = line.find(sep, from);
    out.push_back(Trim(line.substr(from, p == std::string::npos ? std::string::npos : p - from)));
    if (p == std::string::npos) break;
    from = p + 1;
  }
  return out;
}

platform::Status NotANumber(const std::string& text) {
  return platform::Status::Error("「" + text + "」は数値ではありません。");
}

bool Decimal(const std::string& s, double& v) { return TryStrToFloat(s, v) && std::isfinite(v); }


}  // namespace

platform::Result<bool> JikeiretuLineParse(const std::string& line, std::string& sep, KabukaBarRecordType& bar,
                                          std::string* dateText) {
  if (line.find(',') != std::string::npos) sep = ",";
  else if (line.find('\t') != std::string::npos) sep = "\t";
  const std::vector<std::string> f = SplitFields(line, sep.empty() ? ',' : sep[0]);
  if (dateText) *dateText = f[0];
  const int32_t date = StrToDay(f[0]);
  // A date written as one that names no day is told by the caller with the
  // file and line: the line is not passed over as a line without a date.
  if (date <= 0 && DateTextImpossible(f[0])) return platform::Status::Error(BadDateMessage(Trim(f[0])));
  if (date > 65535) return platform::Status::Error("日付「" + Trim(f[0]) + "」は記録できる範囲を超えています。");
  if (date <= 0) return false;
  auto field = [&](size_t i) -> const std::string& {
    static const std::string none;
    return i < f.size() ? f[i] : none;
  };
  bar = KabukaBarRecordType{};
  bar.Date = static_cast<uint16_t>(date);
  int32_t yen[4];
  for (size_t k = 0; k < 4; ++k)
    if (!TryStrToInt(field(k + 1), yen[k])) return NotANumber(field(k + 1));
  bar.Open = yen[0];
  bar.High = yen[1];
  bar.Low = yen[2];
  bar.Close = yen[3];
  double volume = 0;
  if (!Decimal(field(5), volume)) return NotANumber(field(5));
  // single precision, as the record keeps it: a value beyond its range is
  // refused rather than stored as infinity
  if (std::fabs(volume) > std::numeric_limits<float>::max())
    return platform::Status::Error("出来高「" + field(5) + "」は記録できる範囲を超えています。");
  bar.Volume = static_cast<float>(volume);
  // Per mille, or a plain ratio above 32 written negative; empty is none.
  const std::string& split = field(6);
  if (!split.empty()) {
    double s = 0;
    if (!Decimal(split, s)) return NotANumber(split);
    s = std::trunc(s);
    if (s < -32767 || s > 32767) return NotANumber(split);
    bar.SplitFactor = static_cast<int16_t>(s);
  }
  return true;
}

platform::Result<int32_t> JikeiretuLastFileCode(const std::string& folder, int32_t from) {
  const platform::Result<std::vector<int32_t>> codes = JikeiretuFileCodes(folder);
  if (!codes) return codes.status();
  return codes.Value().empty() || codes.Value().back() < from ? 0 : codes.Value().back();
}

// ---- the run ----------------------------------------------------------------------------------

namespace {

// Copies a file into a folder of the import folder, then removes it; it stays
// when the copy failed.
platform::Status MoveInto(const std::string& file, const std::string& folder) {
  if (platform::Status made = platform::ForceDirectories(folder); !made) return made;
  // The file leaves only once its copy is in place.
  if (platform::Status copied = CopyFileToFolder(file, folder); !copied) return copied;
  return platform::DeleteFile(file);
}

std::string NameOf(int32_t code) {
  const int32_t i = MeigaraIndexSearch(code);
  return i == MeigaraNotFound ? std::string() : MeigaraList[i].Name.Get();
}

}  // namespace

platform::Result<JikeiretuRunResult> JikeiretuKabukaRead(platform::Asker& ask, const JikeiretuReadParams& p) {
  CurAshi = AshiType::Day;
  HiashiGeneration = -1;
  if (platform::Status loaded = MeigaraListLoad(); !loaded) return loaded;
  if (platform::Status placed = IndexSlotCheck(); !placed) return placed;
  if (p.folder.empty()) {
    ask.YesNo("時系列株価フォルダー指定してください。");
    return JikeiretuRunResult::Cancelled;
  }
  RunFlag = 1;
  auto& fr = JikeiretuFrame;
  fr.Y0 = 40;
  SplitAdjustOff = 1;
  JText(fr.X0 + 600, fr.Y0 + 30, "開始時刻：" + TimeText(TimeOfDayNow()));
  std::string caption = std::to_string(p.startCode) + ":" + NameOf(p.startCode) + "から" + std::to_string(p.endCode);
  if (MeigaraIndexSearch(p.endCode) != MeigaraNotFound) caption += ":" + NameOf(p.endCode);
  caption += "までのＹＡＨＯＯ株価ファイルを読み込みます。";
  if (JikeiretuWindow.SetCaption) JikeiretuWindow.SetCaption(caption);
  if (!ask.YesNo(caption)) return JikeiretuRunResult::Cancelled;

  KabukaFileSetScope set;
  if (platform::Status opened = set.Open(); !opened) return opened;
  int32_t pos = 0;
  const platform::Result<int32_t> newest = KabukaFileHeaderInit(LatestDataDate != 0 ? 0 : WorkDate, pos);
  if (!newest) return newest.status();
  LatestDataDate = newest.Value();
  int32_t counter = 0;
  std::string sep = ",";
  const platform::Result<std::vector<int32_t>> files = JikeiretuFileCodes(p.folder);
  if (!files) {
    if (platform::Status closed = set.Close(); !closed) return closed;
    return files.status();
  }
  for (int32_t c : files.Value()) {
    if (c < p.startCode || c > p.endCode) continue;
    CurMeigaraCode = c;
    if (RunFlag == 0) {
      RunFlag = 1;
      if (platform::Status closed = set.Close(); !closed) return closed;
      return JikeiretuRunResult::Stopped;
    }
    const platform::Result<platform::FileLook> look = platform::LookAt(p.folder + std::to_string(c) + "K.txt");
    if (!look) return look.status();  // a stock's file is not passed by on a guess
    if (!look.Value().IsFile()) continue;
    const std::string file = platform::ResolvePath(p.folder + std::to_string(c) + "K.txt");
    JText(100, fr.Y0 + 250, file);
    const int32_t idx = MeigaraIndexSearch(c);
    if (idx == MeigaraNotFound) {
      if (platform::Status moved = MoveInto(file, p.folder + "新規上場銘柄/"); !moved) return moved;
      continue;
    }
    std::vector<std::string> lines;
    if (platform::Status read = platform::ReadTextLines(file, lines); !read) return read;
    const MeigaraRecordType& rec = MeigaraList[idx];
    CurMeigaraIndex = idx;
    CurMeigaraSlot = rec.Slot;
    CurMeigaraName = rec.Name.Get();
    const int32_t group = c / 1000;
    ++counter;
    JText(fr.X0 + 100, fr.Y0 + 270, std::to_string(counter) + std::string(180, ' '));
    JText(fr.X0 + 130, fr.Y0 + 270, std::to_string(c) + std::string(180, ' '));
    JText(fr.X0 + 200, fr.Y0 + 270, CurMeigaraName + std::string(16, ' '));

    KabukaSeriesClear(0, JikeiretuBarArray.Used());
    JikeiretuBarArray.Forget();
    int32_t n = 0;
    for (size_t li = 1; li < lines.size(); ++li) {
      if (RunFlag == 0) {
        RunFlag = 1;
        if (platform::Status closed = set.Close(); !closed) return closed;
        return JikeiretuRunResult::Stopped;
      }
      const std::string& line = lines[li];
      if (Trim(line).empty()) continue;
      KabukaBarRecordType bar;
      std::string dateText;
      const platform::Result<bool> parsed = JikeiretuLineParse(line, sep, bar, &dateText);
      if (!parsed) {
        // The file stays in the folder; what was imported before stays imported.
        if (platform::Status closed = set.Close(); !closed) return closed;
        ask.Warn(platform::PathLeaf(file) + " " + std::to_string(li + 1) + "行目：" + parsed.status().Text() + "\n" +
                 line);
        return JikeiretuRunResult::Failed;
      }
      const bool ok = parsed.Value();
      JText(fr.X0 + 200, fr.Y0 + 300, dateText + std::string(16, ' '));
      if (!ok) continue;
      // A file can list more lines than a series can hold (one date many
      // times): it is refused as a whole, like a line that is no bar.
      if (n >= JikeiretuSeries::kMaxBars ||
          (n >= 1 && TradingDayDiff(bar.Date, JikeiretuBarArray[n].Date) > JikeiretuSeries::kMaxBars - n)) {
        if (platform::Status closed = set.Close(); !closed) return closed;
        ask.Warn(platform::PathLeaf(file) + " " + std::to_string(li + 1) +
                 "行目：株価の行が多すぎるため読み込みません。");
        return JikeiretuRunResult::Failed;
      }
      if (n >= 1) {
        const KabukaBarRecordType prev = JikeiretuBarArray[n];
        for (int32_t t = NextTradingDay(prev.Date); t < bar.Date; t = NextTradingDay(t)) {
          KabukaBarRecordType& gap = JikeiretuBarArray[++n];
          gap = KabukaBarRecordType{};
          gap.Date = static_cast<uint16_t>(t);
          gap.Open = gap.High = gap.Low = gap.Close = prev.Close;
        }
      }
      JikeiretuBarArray[++n] = bar;
      if (platform::Status ticked = set.Tick(); !ticked) return ticked;
      platform::ProcessMessages();
    }
    KabukaSortByDate(1, n, 1);

    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    // the bars are placed by the store's ring position: one that cannot be
    // read places nothing
    const platform::Result<int32_t> pos = KabukaRingPosRead(0);
    if (!pos) return pos.status();
    int32_t dayPos = pos.Value();
    if (platform::Status written = AshiRingWrite(n, group, LatestDataDate, p.clearFlag, dayPos); !written)
      return written;
    if (platform::Status written = AshiKakoWrite(c, n, p.clearFlag, group, rec.Slot); !written) return written;
    HiashiGeneration = -1;
    JikeiretuTimesDraw(600, 45, 60, "現在時刻：", "所要時刻：");
    // The file leaves the import folder only once its bars are committed: a
    // later failure drops uncommitted writes, and a rerun must import it again.
    // A file that cannot be moved then stays and is told; importing it again
    // writes the same bars.
    set.tx->AfterCommit([&ask, file, done = p.folder + ((rec.Jyotai & 8) ? "読込終了(上場停止)銘柄/" : "読込終了銘柄/")] {
      if (platform::Status moved = MoveInto(file, done); !moved) ask.Warn(moved.Text());
    });
  }
  if (platform::Status closed = set.Close(); !closed) return closed;
  ask.Inform("終わったよ！");
  return JikeiretuRunResult::Done;
}
