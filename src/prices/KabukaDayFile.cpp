#include "prices/KabukaDayFile.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "prices/KabukaGtState.h"
#include "store/KabukaIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// Cuts the text up to the next "," (the whole text when there is none).
std::string Cut(std::string& s) {
  const size_t p = s.find(',');
  std::string t;
  if (p == std::string::npos) {
    t.swap(s);
    s.clear();
  } else {
    t = s.substr(0, p);
    s.erase(0, p + 1);
  }
  return t;
}

// A price text: "---", "-" or empty is 0; else a decimal number truncated.
bool PriceOf(const std::string& t, int64_t& v) {
  const std::string s = Trim(t);
  if (s.empty() || s == "-" || s == "---") {
    v = 0;
    return true;
  }
  double d;
  if (!TryStrToFloat(s, d) || !std::isfinite(d) || std::fabs(d) > 1e15) return false;
  v = static_cast<int64_t>(std::trunc(d));
  return true;
}

std::string FactorText(int32_t factor) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%5.3f", factor / 1000.0);
  return buf;
}

std::string ShortDate(int32_t d) {
  int y, m, dd;
  DecodeDay(d, y, m, dd);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, dd);
  return buf;
}

platform::Status SplitLogWrite(int32_t code, const std::string& name, int32_t date, int32_t factor) {
  const std::string folder = DataFolder + "株式分割/";
  if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  const std::string path = folder + "株式分割" + DateToYymmdd(date) + ".txt";
  const std::string text = std::to_string(code) + "," + name + "," + ShortDate(date) + "," + FactorText(factor);
  if (platform::Status st = platform::AppendTextLine(path, text); !st) return st;
  KabukaSplitShow(std::to_string(code) + ", " + name + ", " + ShortDate(date) + ", " + FactorText(factor));
  return {};
}

// The line parse proper; a split the line announces is left in `split` (its
// factor 0 when none) for the log.
struct SplitSeen {
  int32_t code = 0, date = 0, factor = 0;
};
void LineParse(int32_t readDate, std::string& line, std::string& name, int32_t& code, int32_t& status,
               std::string& dateText, std::string& market, std::string* refuseReason, std::string* rawPrices,
               SplitSeen& split);

}  // namespace

std::string DayFileName(char letter, int32_t date) {
  return std::string("株価/") + letter + DateToYymmdd(date) + ".csv";
}
std::string DayArchiveName(char letter, int32_t date) {
  return std::string("株価/") + letter + DateToYymmdd(date) + ".lzh";
}

platform::Status KabukaDayLineParse(int32_t readDate, std::string& line, std::string& name, int32_t& code,
                                    int32_t& status, std::string& dateText, std::string& market,
                                    std::string* refuseReason, std::string* rawPrices) {
  SplitSeen split;
  LineParse(readDate, line, name, code, status, dateText, market, refuseReason, rawPrices, split);
  if (split.factor == 0) return {};
  return SplitLogWrite(split.code, name, split.date, split.factor);
}

namespace {
void LineParse(int32_t readDate, std::string& line, std::string& name, int32_t& code, int32_t& status,
               std::string& dateText, std::string& market, std::string* refuseReason, std::string* rawPrices,
               SplitSeen& split) {
  KabukaBarRecordType& bar = BarArray[0];
  auto skip = [&]() {
    status = DayLineSkipped;
    line.clear();
  };
  status = DayLineAccepted;
  dateText = Cut(line);
  if (dateText.empty() || dateText == "\t") return skip();
  const int32_t date = StrToDay(Trim(dateText));

  // A line that ends after the code has no flag field and is skipped.
  const bool hadFlag = line.find(',') != std::string::npos;
  int32_t c;
  if (!TryStrToInt(Trim(Cut(line)), c)) return skip();
  code = c;
  const std::string flag = Cut(line);
  if (!hadFlag || flag == "n" || flag == "f" || flag == "s") return skip();
  name = Cut(line);
  market = Cut(line);
  if (market == "上場停止") return skip();
  if (KabukaChartHandOverCode != 0 && code == KabukaChartHandOverCode) return skip();

  if (!line.empty() && line[0] == '<') TrimHtmlHead(line);
  const std::string tOpen = Cut(line), tHigh = Cut(line), tLow = Cut(line), tClose = Cut(line);
  const std::string tVol = Cut(line);
  std::string tSplit = "1";
  if (line != ",") tSplit = line;
  line.clear();

  auto refuse = [&](const char* why) {
    status = DayLineRefused;
    if (refuseReason) *refuseReason = why;
    if (rawPrices) *rawPrices = tOpen + "," + tHigh + "," + tLow + "," + tClose;
  };
  // Lines that cannot be stored as they are.
  if (date <= 0 || date > 65535) return refuse("期日不正");
  if (code < 1001 || code > 9998) return refuse("コード範囲外");

  int64_t p[4];
  const std::string* texts[4] = {&tOpen, &tHigh, &tLow, &tClose};
  for (int i = 0; i < 4; ++i)
    if (!PriceOf(*texts[i], p[i])) return refuse("数値不正");
  for (int i = 0; i < 4; ++i)
    if (p[i] < 0) return refuse("負の株価");
  for (int i = 0; i < 4; ++i)
    if (p[i] > std::numeric_limits<int32_t>::max()) return refuse("上限超過");

  int32_t factor = 0;
  const std::string sp = Trim(tSplit);
  if (!sp.empty() && sp != "1") {
    double f;
    if (!TryStrToFloat(sp, f) || !std::isfinite(f)) return refuse("数値不正");
    const double a = std::trunc(std::fabs(static_cast<float>(f)));
    if (a > 32767) return refuse("分割比率超過");
    factor = static_cast<int32_t>(a);
  }

  double vol = 0;
  const std::string tv = Trim(tVol);
  if (!(tv.empty() || tv == "0")) {
    if (!TryStrToFloat(tv, vol) || !std::isfinite(vol)) return refuse("数値不正");
    if (readDate <= EncodeDay(2004, 9, 24) && code > 1002) vol *= 1000;
    if (!std::isfinite(static_cast<float>(vol))) return refuse("上限超過");
  }

  KabukaBarRecordType b = bar;
  b.Date = static_cast<uint16_t>(date);
  b.Open = static_cast<int32_t>(p[0]);
  b.High = static_cast<int32_t>(p[1]);
  b.Low = static_cast<int32_t>(p[2]);
  b.Close = static_cast<int32_t>(p[3]);
  b.Volume = static_cast<float>(vol);
  b.SplitFactor = static_cast<int16_t>(factor);
  // The low is the base of the stored deltas: a price under it has no
  // encoding. Open and volume 0 is a day without trading, filled by the import.
  if (!(b.Open == 0 && b.Volume == 0) && (b.Open < b.Low || b.High < b.Low || b.Close < b.Low))
    return refuse("安値不整合");
  // A move beyond what a record can hold is stored with the cap marker by
  // the import (and logged there); the line is not refused for it.
  bar = b;
  if (factor != 0) split = {code, date, factor};
}
}  // namespace
