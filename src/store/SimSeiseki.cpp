#include "store/SimSeiseki.h"

#include "app/AppState.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

std::string SimBaseLetter() {
  const uint8_t k = SayaTeisu.RecordKind;
  if (k & 1) return "G";
  if (k & 2) return "W";
  if (k & 4) return "B";
  if (k & 8) return "D";
  return "";
}

void SimSeisekiFileGet(int32_t index, std::string& path) {
  const std::string letter = SimBaseLetter();
  static const char* const folders[] = {"ＳＩＭ成績Ｇ/", "ＳＩＭ成績Ｗ/", "ＳＩＭ成績Ｂ/", "ＳＩＭ成績Ｄ/"};
  static const char* const letters[] = {"G", "W", "B", "D"};
  WorkFolder = DataFolder + "ＳＩＭ成績/";
  for (int k = 0; k < 4; ++k)
    if (letter == letters[k]) WorkFolder = DataFolder + folders[k];
  const int32_t code = (index >= 1 && index <= MeigaraCount) ? MeigaraList[index].Code : 0;
  path = WorkFolder + std::to_string(code) + letter + ".CSV";
}

std::vector<std::string> SimCsvFields(const std::string& line) {
  std::vector<std::string> f;
  size_t pos = 0;
  while (true) {
    const size_t c = line.find(',', pos);
    f.push_back(line.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
    if (c == std::string::npos) break;
    pos = c + 1;
  }
  return f;
}

bool SimHeaderMark(const std::string& field1) {
  return field1.find("ＳＩＭ") != std::string::npos || field1.find("ＳＹＭ") != std::string::npos;
}

SimFileRead SimSeisekiLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  if (!platform::FileExists(path)) return SimFileRead::Missing;
  if (!platform::ReadTextLines(path, lines)) {
    lines.clear();
    return SimFileRead::Unreadable;
  }
  return SimFileRead::Ok;
}

namespace {
std::string Field(const std::vector<std::string>& f, size_t n) { return n <= f.size() ? Trim(f[n - 1]) : ""; }

// A price text in hundredths; 0 for an empty text or one that is no number.
int32_t PriceOf(const std::string& text) {
  if (text.empty() || text == "日付不揃") return 0;
  const platform::Result<int32_t> v = PriceTextToInt100(text);
  return v ? v.Value() : 0;
}
}  // namespace

std::vector<SimTradeLine> SimSeisekiTrades(const std::vector<std::string>& lines, int32_t direction) {
  std::vector<SimTradeLine> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find("買") == std::string::npos && line.find("売") == std::string::npos) continue;
    const std::vector<std::string> f = SimCsvFields(line);
    SimTradeLine t;
    t.EntryDate = StrToDay(Field(f, 2));
    t.EntryPrice = PriceOf(Field(f, 3));
    const std::string arrow = Field(f, 6);
    if (arrow.find("↑") != std::string::npos) direction = 1;
    else if (arrow.find("↓") != std::string::npos) direction = -1;
    t.Direction = direction;
    t.ExitDate = StrToDay(Field(f, 7));
    const std::string exit = DelSubStr(DelSubStr(Field(f, 8), "("), ")");
    t.ExitPrice = PriceOf(exit);
    if (exit.empty()) t.ExitDate = 0;
    out.push_back(t);
  }
  return out;
}

int32_t SimBookCapital() {
  const std::string t = Trim(DelComma(SimSeisekiState.SimBookCapitalText));
  int32_t v = 0;
  if (t.empty() || !TryStrToInt(t, v)) return SimDefaultCapital;
  return v;
}

void SimTotalsReset() {
  auto& s = SimSeisekiState;
  s.SimSonekiRuikei = 0;
  s.SimRateTotal = 1.0;
  s.SimTotalA = s.SimTotalB = s.SimTotalC = s.SimTotalD = 0;
  s.SimKikanRuikei = s.SimLossTotal = s.SimMaxDrawDown = s.SimGridStep = 0;
  s.SimWinCount = s.SimLossCount = 0;
}
