// F7/F8: the two exchanges' margin-lending lists into the master list, and
// F9: the per-stock equity-ratio files into the stock data.
#include <cmath>
#include <memory>
#include <type_traits>

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "results/GyosekiCalc.h"
#include "results/ImportText.h"
#include "results/ResultsImports.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/TextAdm.h"

using namespace resimport;

namespace {

// The line that closes a block of figures in an equity-ratio file.
const char* const kSourceMark = "東洋経済新報社";

// A line with n commas gives n + 1 fields, so even an empty line yields one empty field. Quotes
// have no meaning here, unlike in RowFields.
std::vector<std::string> CommaFields(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    const size_t c = line.find(',', i);
    out.push_back(line.substr(i, c == std::string::npos ? std::string::npos : c - i));
    if (c == std::string::npos) break;
    i = c + 1;
  }
  return out;
}

// Fields of a labelled row after the label's comma and the byte after it; a
// field that opens with a double quote runs to the closing one (commas
// inside it belong to it).
std::vector<std::string> RowFields(const std::string& rest) {
  std::vector<std::string> out;
  size_t i = 0;
  // The bound includes rest.size() so that a trailing comma still gives its last, empty field:
  // "5," yields "5" and "".
  while (i <= rest.size()) {
    if (i < rest.size() && rest[i] == '"') {
      const size_t q = rest.find('"', i + 1);
      out.push_back(rest.substr(i + 1, q == std::string::npos ? std::string::npos : q - i - 1));
      i = q == std::string::npos ? rest.size() : q + 1;
      const size_t c = rest.find(',', i);
      if (c == std::string::npos) break;
      i = c + 1;
    } else {
      const size_t c = rest.find(',', i);
      out.push_back(rest.substr(i, c == std::string::npos ? std::string::npos : c - i));
      if (c == std::string::npos) break;
      i = c + 1;
    }
  }
  return out;
}

// The list in hand saved into `list`, the master list the run read.
platform::Status ListCommit(const store::WriteSubject& list) {
  // The transaction is opened before the save and committed only when the save succeeded;
  // otherwise the save's own status goes back.
  platform::Transaction tx;
  platform::Status s = MeigaraListSave(list);
  if (s) s = tx.Commit();
  return s;
}

using LineFn = platform::Status (*)(const std::string&, const std::string&);

// Runs one file through `each`, passing over the first `headings` non-empty lines, and saves the
// list once at the end. A file that is not there is no failure: the outcome comes back with Read
// at 0 and nothing is saved.
platform::Result<ImportOutcome> LendingRead(const std::string& path, int headings, LineFn each, const KihoUi& ui) {
  ImportOutcome out;
  if (auto s = MeigaraListLoad(); !s) return s;
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  RunFlag = 1;
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  if (!look.Value().IsFile()) return out;
  std::vector<std::string> lines;
  if (auto s = platform::ReadTextLines(path, lines); !s) return s;
  // The text sits in a centred frame of 80% of the window: a width of 1000 gives w = 800 and x0 =
  // 100, so lines are drawn at x = 110.
  const int w = static_cast<int>(0.8 * ui.Width), h = static_cast<int>(0.8 * ui.Height);
  const int x0 = static_cast<int>((ui.Width - w) * 0.5), y0 = static_cast<int>((ui.Height - h) * 0.5);
  int n = 0;
  // The lines change the list in memory; a run that does not save the whole
  // file puts the list back, so that no later save writes half of it.
  const auto listBefore = std::make_unique<std::remove_reference_t<decltype(MeigaraList)>>(MeigaraList);
  for (const std::string& line : lines) {
    if (RunFlag == 0) {
      MeigaraList = *listBefore;
      out.Stopped = true;
      return out;  // nothing saved
    }
    // Empty lines are dropped before the count, so `headings` counts non-empty lines only; with 2,
    // the third non-empty line is the first one handed on.
    if (line.empty()) continue;
    ++n;
    if (ui.Draw) ui.Draw(x0 + 10, y0 + 30, line + Spaces(60));
    if (n > headings) {
      if (auto s = each(line, path); !s) {
        MeigaraList = *listBefore;
        return s;
      }
      ++out.Read;
    }
    resimport::PumpWindow(ui.Pump);
  }
  if (auto s = ListCommit(list); !s) {
    MeigaraList = *listBefore;
    return s;
  }
  return out;
}

}  // namespace

std::string Exchange1ListPath() { return ResultsListFolder() + "取引所１貸借銘柄.csv"; }
std::string Exchange2ListPath() { return ResultsListFolder() + "取引所２貸借銘柄.csv"; }
std::string EquityRatioPath(int32_t code) { return EquityRatioFolder() + std::to_string(code) + "JikoHi.CSV"; }

// Fields are counted from 1 by `at`, and one that is missing reads as empty. A code that is not in
// the master list is passed over as a success, so it still counts in the run's Read.
platform::Status Exchange1LendingLine(const std::string& line, const std::string& file) {
  const std::vector<std::string> f = CommaFields(line);
  auto at = [&](size_t n) { return n <= f.size() ? f[n - 1] : std::string(); };
  auto fail = [&](const std::string& text) { return NumberMessage(file, CommaTextToInt(FirstChars(at(1), 4)), "", text); };
  const auto code = IntOf(FirstChars(at(1), 4));
  if (!code) return fail(FirstChars(at(1), 4));
  const int32_t idx = MeigaraIndexSearch(code.Value());
  if (idx == MeigaraNotFound) return {};
  MeigaraRecordType& e = MeigaraList[idx];
  const auto read = IntOf(at(4));
  // The unit is checked before the entry is touched, so a refused line leaves it as it was. The
  // range is that of the 16-bit Tani.
  if (!read || read.Value() < 0 || read.Value() > 65535) return fail(at(4));
  const int32_t unit = read.Value();
  const std::string market = at(3);
  // Sets bit 8 and clears bit 16, leaving the other bits: 17 becomes 9.
  auto tokyo = [&] { e.Torihiki = static_cast<uint8_t>((e.Torihiki | 8) & ~16); };
  // 市場第一部 claims the entry whatever its flags. Any other segment does so only when bit 32 is
  // clear; with it set, the exchange bits and Shijo stay, while the unit and margin kind below are
  // still updated.
  if (market == "市場第一部") {
    tokyo();
    e.Shijo = 1;
  } else if (!(e.Torihiki & 32)) {
    tokyo();
    if (market == "市場第二部") e.Shijo = 2;
    else if (market == "マザーズ") e.Shijo = 4;  // the growth segment (8 is ETF)
    else e.Shijo = static_cast<uint8_t>(e.Shijo & ~(1 | 2 | 4 | 8));
  }
  e.Tani = static_cast<uint16_t>(unit);
  const std::string margin = at(5);
  e.Torihiki = MarginSet(e.Torihiki, margin == "貸借銘柄" ? 2 : margin == "制度信用銘柄" ? 4 : 1);
  return {};
}

platform::Status Exchange2LendingLine(const std::string& line, const std::string& file) {
  const std::vector<std::string> f = CommaFields(line);
  const std::string field = f.size() >= 3 ? f[2] : std::string();
  const auto code = IntOf(FirstChars(field, 4));
  if (!code) return NumberMessage(file, 0, "", FirstChars(field, 4));
  const int32_t idx = MeigaraIndexSearch(code.Value());
  if (idx == MeigaraNotFound) return {};
  MeigaraRecordType& e = MeigaraList[idx];
  // Only an entry with bit 8 clear and bit 16 or 32 set takes margin kind 2: 16 qualifies, 24 (8 +
  // 16) does not. Entries that Exchange1LendingLine marked with bit 8 are therefore left to that
  // list.
  if (!(e.Torihiki & 8) && (e.Torihiki & (16 | 32))) e.Torihiki = MarginSet(e.Torihiki, 2);
  return {};
}

platform::Result<ImportOutcome> Exchange1LendingRead(const KihoUi& ui) {
  return LendingRead(Exchange1ListPath(), 2, &Exchange1LendingLine, ui);
}
platform::Result<ImportOutcome> Exchange2LendingRead(const KihoUi& ui) {
  return LendingRead(Exchange2ListPath(), 3, &Exchange2LendingLine, ui);
}

// Works on MeigaraData and, when index is not 0, on the list entry, in memory only; the caller
// stores the result or undoes it. A null ui means no drawing and no event pumping.
platform::Result<EquityRatioValues> EquityRatioApply(const std::vector<std::string>& lines, const std::string& file,
                                                     int32_t index, const KihoUi* ui) {
  EquityRatioValues out;
  double ratio = 0, bps = 0;
  int sources = 0;
  bool ratioStored = false, bpsStored = false;
  int n = 0;
  std::string name;
  MeigaraDataRecordType& d = MeigaraData;
  NumberReader num;
  for (const std::string& line : lines) {
    if (RunFlag == 0) {
      out.Stopped = true;
      return out;
    }
    if (line.empty() || line == ",,,,,,,,," || line == ",,,,,,,,,," || line == ",,,,,,,") continue;
    ++n;
    if (ui && ui->Draw) ui->Draw(10, 30, std::to_string(n) + ": " + line + Spaces(40));
    // The first line that counts carries the code and the name: "1301 ABC（x" gives 1301 and ABC.
    if (n == 1) {
      if (Holds(line, " ")) CurMeigaraCode = num.Int(Before(line, " "));
      if (num.Failed()) break;
      name = DelSubStr(DelSubStr(Before(AfterOr(line, " "), "（"), "("), ")");
      CurMeigaraName = name;
      continue;
    }
    const std::string label = Before(line, ",");
    std::string rest = After(line, ",");
    rest = DropSjisBytes(rest, 1);
    if (Holds(label, "決算年月")) continue;
    if (Holds(label, "株主資本比率")) {
      const std::vector<std::string> f = RowFields(rest);
      ratio = num.Float(f.empty() ? std::string() : f[0]);
      if (num.Failed()) break;
    } else if (Holds(label, "株当たり株主資本") && !Holds(label, "比率")) {
      const std::vector<std::string> f = RowFields(rest);
      bps = num.Float(f.empty() ? std::string() : f[0]);
      if (num.Failed()) break;
      // A figure of zero or less clears the stored ratio at once and marks the list entry with bit
      // 16, without waiting for the block to close.
      if (bps <= 0) {
        d.JikoShihonHi = 0;
        if (index) MeigaraList[index].Jyotai |= 16;
      }
    } else if (Holds(label, kSourceMark)) {
      // The closing line is counted, and its number decides what is stored. The first stores
      // nothing, the second stores the figures read so far, and the third only fills in what the
      // second could not. With a ratio of 45 at the second and 47 at the third, 45 stays.
      ++sources;
      if (sources == 1) {
        ratioStored = bpsStored = false;
      } else if (sources == 2 || sources == 3) {
        if (ratio != 0 && !(sources == 3 && ratioStored)) {
          d.JikoShihonHi = static_cast<float>(ratio);
          ratioStored = true;
          out.Ratio = d.JikoShihonHi;
        }
        if (bps != 0 && !(sources == 3 && bpsStored)) {
          d.Bps = Trunc32(bps);
          bpsStored = true;
          out.Bps = d.Bps;
        }
      }
    }
    if (ui) resimport::PumpWindow(ui->Pump);
  }
  // The breaks above all lead here, so a text that is no number becomes one message with the code
  // and name read so far.
  if (num.Failed()) return NumberMessage(file, CurMeigaraCode, name, num.Text());
  return out;
}

// Takes the codes s to e, both included. Each stock is committed by itself, so those before a
// failure or a stop remain stored, while the master list is saved only after a run that reached
// its end.
platform::Result<ImportOutcome> EquityRatioRead(int32_t s, int32_t e, const KihoUi& ui) {
  ImportOutcome out;
  if (auto st = MeigaraListLoad(); !st) return st;
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  RunFlag = 1;
  platform::Status failure;
  for (int32_t c = s; c <= e; ++c) {
    if (RunFlag == 0) {
      out.Stopped = true;
      break;
    }
    const int32_t idx = MeigaraIndexSearch(c);
    if (idx == MeigaraNotFound) continue;
    MeigaraRecordType& entry = MeigaraList[idx];
    if (entry.Jyotai & 8) continue;  // 上場停止: nothing of it is touched
    const std::string path = EquityRatioPath(entry.Code);
    const platform::Result<platform::FileLook> look = platform::LookAt(path);
    if (!look) {
      failure = look.status();
      break;
    }
    if (!look.Value().IsFile()) continue;
    CurMeigaraIndex = idx;
    CurMeigaraCode = entry.Code;
    CurMeigaraSlot = entry.Slot;
    if (auto st = MeigaraDataLoad(entry.Code); !st) {
      failure = st;
      break;
    }
    // The whole row buffer is emptied before the read, so no row of the previous stock can remain
    // among this one's.
    GyosekiClear(0, 200);
    uint8_t flags = 0;
    if (auto st = GyosekiRead(entry.Code, entry.Slot, flags); !st) {
      failure = st;
      break;
    }
    SortTidyBoth();
    if (ui.Draw) ui.Draw(10, 10, path + Spaces(20));
    std::vector<std::string> lines;
    if (auto st = platform::ReadTextLines(path, lines); !st) {
      failure = st;
      break;
    }
    // EquityRatioApply can set a flag in the entry, so a copy is kept to put back when the read
    // fails, is stopped or cannot be committed.
    const MeigaraRecordType before = entry;
    auto v = EquityRatioApply(lines, platform::PathLeaf(path), idx, &ui);
    if (!v || v.Value().Stopped) {
      entry = before;
      if (!v) failure = v.status();
      else out.Stopped = true;
      break;
    }
    SortTidyBoth();
    YosouKabukaCalc(GyosekiSubjectAt(idx));
    if (auto st = StockCommit(entry.Code, entry.Slot, idx, true); !st) {
      entry = before;
      failure = st;
      break;
    }
    ++out.Read;
  }
  if (!failure) return failure;
  if (!out.Stopped) {
    if (auto st = ListCommit(list); !st) return st;
  }
  return out;
}
