/*
 * Screens a universe of stocks by balance-sheet tests and marks those that pass every enabled one.
 * The typed conditions stay text until PbrBoundsRead turns them into numbers; PbrRun then scores
 * each stock with PbrScore, fills the grid and writes the marks to the master list in one
 * transaction. PbrRun works through the application's globals (MeigaraList, MeigaraData,
 * HiashiGeneration, the current stock), so the order of its loads matters. Apart from the run,
 * AveragePbrFetch reads an average PBR from a web page, PbrFloorText derives the floor from such a
 * text, and PbrExtendedPreset takes that floor as its PBR maximum.
 */
#include "lists/PbrScreen.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <algorithm>
#include <map>
#include <set>

#include "app/AppState.h"
#include "app/ListState.h"
#include "chart/ChartCalParallel.h"
#include "lists/ListMake.h"
#include "lists/ScreenWriteBack.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/HttpGet.h"
#include "store/KabukaIO.h"
#include "store/WebHosts.h"
#include "util/TextAdm.h"
#include "util/jeuc.h"

namespace {

std::string Fmt2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%2.2f", v);
  return buf;
}

bool ReadInt(const std::string& text, int32_t& v) { return TryStrToInt(NumberInputText(Trim(text)), v); }
bool ReadNum(const std::string& text, double& v) {
  const std::string t = NumberInputText(Trim(text));
  return !t.empty() && TryStrToFloat(t, v) && std::isfinite(v);
}
// Empty, "0" and "9999" mean no bound.
bool NoBound(const std::string& text) {
  // The trimmed text is compared, not its value: "0.0" is no match and is read as the number 0,
  // which as a maximum is a real bound.
  const std::string t = Trim(text);
  return t.empty() || t == "0" || t == "9999";
}

// A decimal such as "12.7" is cut to 12. The 2e9 limit keeps the cast inside int32; a larger value
// or a text that is no number becomes 0.
int32_t StoredInt(const std::string& text) {
  int32_t v = 0;
  if (ReadInt(text, v)) return v;
  double d = 0;
  if (ReadNum(text, d) && std::fabs(d) < 2e9) return int32_t(std::trunc(d));
  return 0;
}
// "0.29" shows why the small correction is needed: 0.29 x 100 is 28.999999999999996 in binary,
// which trunc alone would make 28; with 1e-9 added it gives 29.
int32_t StoredHundredths(const std::string& text) {
  double d = 0;
  // 2e7 x 100 is 2e9, still inside int32; larger values are stored as 0.
  if (!ReadNum(text, d) || std::fabs(d) > 2e7) return 0;
  // trunc of the value x 100, with the binary error of the decimal taken off first
  return int32_t(std::trunc(d * 100 + (d >= 0 ? 1e-9 : -1e-9)));
}
std::string IntOrEmpty(int32_t v) { return v == 0 ? std::string() : std::to_string(v); }
std::string HundredthsOrEmpty(int32_t v) { return v == 0 ? std::string() : Fmt2(v * 0.01); }

}  // namespace

// ---- conditions ------------------------------------------------------------------------------

PbrConditions PbrConditionsLoad(const TeisuRecordType& t) {
  PbrConditions c;
  const int32_t f = t.PbrScreenFlags;
  c.jiko = f & kPbrFlagJiko;
  c.hito = f & kPbrFlagHito;
  c.safety = f & kPbrFlagSafety;
  c.pbr = f & kPbrFlagPbr;
  c.pncr = f & kPbrFlagPncr;
  // In each stored pair, element 0 is the maximum and element 1 the minimum. The equity ratio has
  // no form for "no bound", so a stored 0 comes back as "0" and not as an empty field.
  c.jikoMax = std::to_string(t.PbrScreenJikoShihon[0]);
  c.jikoMin = std::to_string(t.PbrScreenJikoShihon[1]);
  c.hitoMax = IntOrEmpty(t.PbrScreenHitoKabuShisan[0]);
  c.hitoMin = std::to_string(t.PbrScreenHitoKabuShisan[1]);
  c.safetyMax = IntOrEmpty(t.PbrScreenSafetyPoint[0]);
  c.safetyMin = IntOrEmpty(t.PbrScreenSafetyPoint[1]);
  // A stored 0 maximum is the empty field "終了" stored: no maximum.
  c.pbrMax = HundredthsOrEmpty(t.PbrScreenPbr[0]);
  // A stored 0 becomes "0.00", which NoBound does not recognise; PbrBoundsRead then reads it as
  // the number 0, the same minimum it would set for an empty field.
  c.pbrMin = Fmt2(t.PbrScreenPbr[1] * 0.01);
  c.pncrMax = HundredthsOrEmpty(t.PbrScreenPcr[0]);
  c.pncrMin = Fmt2(t.PbrScreenPcr[1] * 0.01);
  return c;
}

void PbrConditionsStore(const PbrConditions& c, TeisuRecordType& t) {
  // The flag word is built anew, so bits other than these five are not kept. The safety tick is
  // stored as set even while the other two tests keep it closed; PbrBoundsRead applies that rule.
  t.PbrScreenFlags = (c.jiko ? kPbrFlagJiko : 0) | (c.hito ? kPbrFlagHito : 0) | (c.safety ? kPbrFlagSafety : 0) |
                     (c.pbr ? kPbrFlagPbr : 0) | (c.pncr ? kPbrFlagPncr : 0);
  t.PbrScreenJikoShihon[0] = StoredInt(c.jikoMax);
  t.PbrScreenJikoShihon[1] = StoredInt(c.jikoMin);
  t.PbrScreenHitoKabuShisan[0] = StoredInt(c.hitoMax);
  t.PbrScreenHitoKabuShisan[1] = StoredInt(c.hitoMin);
  t.PbrScreenSafetyPoint[0] = StoredInt(c.safetyMax);
  t.PbrScreenSafetyPoint[1] = StoredInt(c.safetyMin);
  t.PbrScreenPbr[0] = StoredHundredths(c.pbrMax);
  t.PbrScreenPbr[1] = StoredHundredths(c.pbrMin);
  t.PbrScreenPcr[0] = StoredHundredths(c.pncrMax);
  t.PbrScreenPcr[1] = StoredHundredths(c.pncrMin);
}

// Sets every field of the conditions, so nothing the user typed before survives.
void PbrStandardPreset(PbrConditions& c) {
  c.jiko = true;
  c.jikoMin = "75";
  c.jikoMax = "100";
  c.hito = true;
  c.hitoMin = "1500";
  c.hitoMax.clear();
  c.safety = false;
  c.safetyMin.clear();
  c.safetyMax.clear();
  c.pbr = true;
  c.pbrMin = "0";
  c.pbrMax = "0.5";
  c.pncr = false;
  c.pncrMin = "0";
  c.pncrMax = "2.4";
}

// The PnCR bounds are set but its tick is left as it was. The safety minimum asks more than the
// two single minimums together: at an equity ratio of 60 % the scaled book value must exceed 1875
// (1875 x 0.60 = 1125), not just 1250.
void PbrExtendedPreset(PbrConditions& c, const std::string& floorPbr) {
  c.jiko = true;
  c.jikoMin = "60";
  c.jikoMax = "100";
  c.hito = true;
  c.hitoMin = "1250";
  c.hitoMax.clear();
  c.safety = true;
  c.safetyMin = "1125";
  c.safetyMax.clear();
  c.pbr = true;
  c.pbrMin = "0";
  c.pbrMax = Trim(floorPbr).empty() ? "0.5" : Trim(floorPbr);
  c.pncrMin = "0";
  c.pncrMax = "0.6";
}

// Only the boxes of enabled tests are read, so unreadable text beside an unticked test does not
// stop a run. The first bound that cannot be read ends the reading with its own message.
platform::Result<PbrBounds> PbrBoundsRead(const PbrConditions& c) {
  PbrBounds b;
  // the bounds as typed into the boxes, read by the one reader of typed numbers
  auto whole = [](const std::string& text, const char* what, int32_t& v) -> platform::Status {
    const platform::Result<int64_t> r = ReadNumber(text, what, -99999999, 99999999);
    if (!r) return r.status();
    v = static_cast<int32_t>(r.Value());
    return {};
  };
  auto decimal = [](const std::string& text, const char* what, double& v) -> platform::Status {
    const platform::Result<double> r = ReadDecimal(text, what, -100000000, 100000000);
    if (!r) return r.status();
    v = r.Value();
    return {};
  };
  if (c.hito) {
    b.tests |= kPbrTestHito;
    int32_t lo = 0, hi = 0;
    if (auto st = whole(c.hitoMin, "一株純資産の最小値", lo); !st) return st;
    b.hitoMin = lo;
    // Since "9999" stands for no maximum, a limit of exactly 9999 cannot be asked for; "9998" and
    // "10000" are ordinary bounds.
    if (NoBound(c.hitoMax)) b.hitoMax = 99999999;
    else if (auto st = whole(c.hitoMax, "一株純資産の最大値", hi); !st) return st;
    else b.hitoMax = hi;
  }
  if (c.jiko) {
    b.tests |= kPbrTestJiko;
    int32_t lo = 0, hi = 0;
    if (auto st = whole(c.jikoMin, "自己資本比率の最小値", lo); !st) return st;
    if (auto st = whole(c.jikoMax, "自己資本比率の最大値", hi); !st) return st;
    b.jikoMin = lo;
    b.jikoMax = hi;
  }
  // A ticked safety test is dropped without a message when either the equity ratio or the book
  // value is not tested. Its bit then stays out of b.tests, so no stock is asked to pass it.
  if (c.safety && PbrSafetyEnabled(c)) {
    b.tests |= kPbrTestSafety;
    int32_t lo = 0, hi = 0;
    if (!NoBound(c.safetyMin)) {
      if (auto st = whole(c.safetyMin, "安全ポイントの最小値", lo); !st) return st;
    }
    b.safetyMin = lo;
    if (NoBound(c.safetyMax)) b.safetyMax = 99999999;
    else if (auto st = whole(c.safetyMax, "安全ポイントの最大値", hi); !st) return st;
    else b.safetyMax = hi;
  }
  auto ratio = [&](bool on, int32_t bit, const std::string& lo, const std::string& hi, const char* loName,
                   const char* hiName, double& min, double& max) -> platform::Status {
    if (!on) return {};
    // The bit is set before the bounds are read; this does no harm on a failure, because the
    // half-filled b is then not returned.
    b.tests |= bit;
    min = 0;
    if (!NoBound(lo))
      if (auto st = decimal(lo, loName, min); !st) return st;
    max = 100000000;
    if (!NoBound(hi))
      if (auto st = decimal(hi, hiName, max); !st) return st;
    return {};
  };
  if (auto st = ratio(c.pbr, kPbrTestPbr, c.pbrMin, c.pbrMax, "ＰＢＲの最小値", "ＰＢＲの最大値", b.pbrMin, b.pbrMax);
      !st)
    return st;
  if (auto st = ratio(c.pncr, kPbrTestPncr, c.pncrMin, c.pncrMax, "ＰｎＣＲの最小値", "ＰｎＣＲの最大値", b.pncrMin,
                      b.pncrMax);
      !st)
    return st;
  return b;
}

// The fraction is cut, not rounded: 150050 with unit 1 gives 1500. Units such as 100 or 1000 leave
// the value unscaled.
int64_t PbrScaledBps(int32_t bps, uint16_t tani) {
  if (tani == 0 || tani == 1) return int64_t(std::trunc(bps * 0.01));
  if (tani == 10) return int64_t(std::trunc(bps * 0.1));
  if (tani == 50) return int64_t(std::trunc(bps * 0.5));
  return bps;
}

// Cash per share less liabilities per share. With e the equity ratio as a fraction, Bps / e is
// total assets per share and the share (1 - e) of it is debt. GenkinCur 3000, HakkoKabusu 1000,
// Bps 1000 and a ratio of 50 give 3000 - 1000 / 0.5 x 0.5 = 2000. The result may be negative; on
// the early return n is left untouched.
bool PbrNetCashPerShare(const MeigaraDataRecordType& d, double& n) {
  if (d.HakkoKabusu == 0 || d.JikoShihonHi == 0) return false;
  const double e = 0.01 * double(d.JikoShihonHi);
  n = double(d.GenkinCur) * 1000 / d.HakkoKabusu - double(d.Bps) / e * (1 - e);
  return std::isfinite(n);
}

// Each enabled test that passes adds its bit, and the caller compares the sum with b.tests. With
// bounds 75 and 100 a ratio of 75 fails and 100 passes. A Bps of 0 counts as unknown: the
// book-value and PBR tests fail, whatever their bounds.
int32_t PbrScore(const PbrBounds& b, const MeigaraRecordType& r, const MeigaraDataRecordType& d,
                 int32_t closeOnBase) {
  int32_t score = 0;
  auto within = [](double v, double lo, double hi) { return lo < v && v <= hi; };
  int64_t m = 0;
  if (d.Bps != 0) m = PbrScaledBps(d.Bps, r.Tani);
  if ((b.tests & kPbrTestHito) && d.Bps != 0 && b.hitoMin < m && m <= b.hitoMax) score |= kPbrTestHito;
  if ((b.tests & kPbrTestJiko) && within(d.JikoShihonHi, b.jikoMin, b.jikoMax)) score |= kPbrTestJiko;
  if (b.tests & kPbrTestSafety) {
    // Scaled book value times the equity ratio: 1600 at 75 % gives 1200, which passes a minimum of
    // 1125.
    const double safety = double(m) * d.JikoShihonHi * 0.01;
    if (within(safety, b.safetyMin, b.safetyMax)) score |= kPbrTestSafety;
  }
  // closeOnBase only decides whether the test can pass at all; the ratio compared is the list
  // record's own PBR and is not recomputed from that close.
  if ((b.tests & kPbrTestPbr) && d.Bps != 0 && closeOnBase != 0 && std::isfinite(r.PBR) &&
      within(r.PBR, b.pbrMin, b.pbrMax))
    score |= kPbrTestPbr;
  if (b.tests & kPbrTestPncr) {
    double n = 0;
    if (PbrNetCashPerShare(d, n) && n != 0) {
      // Negative net cash gives a negative ratio for a positive price, which a minimum of 0 turns
      // away. A price of 1000 over net cash of 2000 gives 0.5.
      const double pncr = r.Jika / n;
      if (std::isfinite(pncr) && within(pncr, b.pncrMin, b.pncrMax)) score |= kPbrTestPncr;
    }
  }
  return score;
}

// ---- average and floor PBR -------------------------------------------------------------------------

const char* const MarketPagePath = "/kokunai/japanidx.aspx";

std::string MarketPageFile() { return DataFolder + "株価/MarketNewsPage.txt"; }

// An average of "1.2" gives 1.2 x 0.3854 x 0.77 = 0.356, shown as "0.36".
std::string PbrFloorText(const std::string& average) {
  double a = 0;
  if (!ReadNum(average, a)) return "";
  const float f = float(a) * 0.3854f * 0.77f;
  return Fmt2(f);
}

namespace {

// Whether the bytes are well-formed UTF-8 (no over-long forms, no surrogates).
bool IsUtf8(const std::string& s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    uint32_t cp = 0;
    // The lead byte gives the sequence length and the top bits of the code point; each following
    // byte adds six more. E7 B4 94 starts with 7, then takes in 34 and 14 (hex) and ends as
    // U+7D14. A continuation byte in lead position matches no pattern and fails.
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return false;
    if (i + size_t(len) > n) return false;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // C0 80 would decode to 0, a value one byte can hold, so a two-byte form below 0x80 is
    // refused; the longer forms have their own lower limits.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += size_t(len);
  }
  return true;
}

// The page lines are searched as Shift-JIS, as the markers are written here.
std::string Sjis(const char* utf8) { return Utf8ToSjis(std::string(utf8)); }

}  // namespace

// Two nested scans share one line position. The outer one looks for the ratio heading, the inner
// one from there for the all-stocks row, whose third line "<td class="td3">1.23倍</td>" gives
// "1.23". A row whose cell does not fit is passed over and the search goes on below it. If the
// lines run out, the value stays empty, which is a normal result.
platform::Result<std::string> MarketPagePbrParse(const std::vector<std::string>& lines) {
  const std::string kRatio = Sjis("純資産倍率"), kAll = Sjis("東証1部全銘柄"), kFall = Sjis("値下がり銘柄数");
  const std::string kCell = "<td class=\"td3\">", kTimes = Sjis("倍</td>");
  std::string value;
  size_t i = 0;
  // Gives false at the end of the page and an error on a line that is not UTF-8. Lines are checked
  // as they are reached, so those after the value are not looked at.
  auto next = [&](std::string& line) -> platform::Result<bool> {
    if (i >= lines.size()) return false;
    const std::string& raw = lines[i++];
    if (!IsUtf8(raw)) return platform::Status::Error("UTF-8 Unknown code.");
    line = Utf8ToSjis(raw);
    return true;
  };
  std::string line;
  for (;;) {
    auto got = next(line);
    if (!got) return got.status();
    if (!got.Value()) break;
    if (line.find(kFall) != std::string::npos) {
      // The last row read from the page: its value cell two lines on.
      std::string a, b;
      auto g1 = next(a);
      if (!g1) return g1.status();
      auto g2 = g1.Value() ? next(b) : platform::Result<bool>(false);
      if (!g2) return g2.status();
      // A complete value cell here ends the whole search, with the value still empty if the ratio
      // section has not come up; otherwise the scan goes on after the two lines just read.
      if (g2.Value()) {
        const size_t at = b.find(kCell);
        if (at != std::string::npos && b.find("</td>", at + kCell.size()) != std::string::npos) break;
      }
      continue;
    }
    if (line.find(kRatio) == std::string::npos) continue;
    // The ratio section: each "東証1部全銘柄" row holds its value two lines on.
    bool found = false;
    for (;;) {
      auto g = next(line);
      if (!g) return g.status();
      if (!g.Value()) break;
      if (line.find(kAll) == std::string::npos) continue;
      std::string skip, cell;
      auto g1 = next(skip);
      if (!g1) return g1.status();
      if (!g1.Value()) break;
      auto g2 = next(cell);
      if (!g2) return g2.status();
      if (!g2.Value()) break;
      const size_t at = cell.find(kCell);
      if (at == std::string::npos) continue;
      cell = cell.substr(at + kCell.size());
      const size_t end = cell.find(kTimes);
      if (end == std::string::npos) continue;
      value = Trim(cell.substr(0, end));
      found = true;
      break;
    }
    if (found) break;
  }
  return platform::SjisToUtf8(value);
}

platform::Result<std::string> AveragePbrFetch() {
  const std::string url = WebUrl(webhost::MarketNews, MarketPagePath);
  if (url.empty())
    return platform::Status::Error("市況ページのアドレスが WebHosts.txt に設定されていません（MarketNews）。");
  const std::string file = MarketPageFile();
  if (platform::Status st = platform::ForceDirectories(platform::FolderOfPath(file)); !st) return st;
  // A page left from before must not be read as this one.
  const platform::Result<platform::FileLook> left = platform::LookAt(file);
  if (!left) return left.status();
  if (!left.Value().Absent())
    if (platform::Status st = platform::DeleteFile(file); !st) return st;
  UrlDownload(url, file);
  // Whether the download worked is judged by the file alone, which is why an older copy had to be
  // deleted first.
  const platform::Result<platform::FileLook> page = platform::LookAt(file);
  if (!page) return page.status();
  if (!page.Value().IsFile()) return std::string();  // no page: the fields keep theirs
  std::string bytes;
  // The status is kept and tested only after the deletion, so the file is removed even when
  // reading it failed.
  platform::Status read = platform::ReadWholeFile(file, bytes);
  (void)platform::DeleteFile(file);
  if (!read) return read;
  auto got = MarketPagePbrParse(platform::SplitLines(bytes));
  if (!got) return got.status();
  const std::string value = got.Value();
  if (value.empty()) return value;
  double v = 0;
  // Written as a negated range: "1.23" is accepted, while "0" and "12.3" are refused rather than
  // handed on as an average.
  if (!ReadNum(value, v) || !(v > 0 && v < 10))
    return platform::Status::Error("市況ページの平均ＰＢＲ「" + value + "」は使えません。");
  return value;
}

// ---- the run --------------------------------------------------------------------------------------

std::string PbrAutoMarksPath() { return DataFolder + "PbrAutoMarks.txt"; }

// A target outside 0 to 4, negative ones included, gets the last title.
std::string ScreenTargetTitle(int32_t target) {
  if (target >= 0 && target <= 2) return TeisuRec.MeigaraGroupName[target].Get();
  if (target == 3) return "注目銘柄";
  if (target == 4) return "表示銘柄";
  return "上昇銘柄";
}

void PbrGridSetup(TextGrid& grid) {
  static const int widths[] = {30, 30, 150, 65, 50, 75, 50, 50, 55, 60, 50, 45, 40, 40, 45, 60};
  static const char* titles[] = {"No.",      "Code",     "　　　　　銘柄", "自己資本比", "１株資産", "修正１株資産",
                                 "   時価",  "   ＰＢＲ", "配当性向",       "  ｎＣＰＳ", "  ＰｎＣＲ", " 市場",
                                 " 上場",    " 信用",    " 成績",          ""};
  // The grid is replaced as a whole, so rows and settings of an earlier screening do not remain.
  // The width and title tables need one entry for each of the 16 columns.
  grid = TextGrid(16, 7);
  grid.FixedRows = 1;
  grid.FixedCols = 3;
  for (int c = 0; c < 16; ++c) {
    grid.SetColWidth(c, widths[c]);
    grid.Set(c, 0, titles[c]);
  }
}

namespace {

// The codes the previous unattended run marked: none when it left no file; a
// failure when the file cannot be looked at or read (the run would clear
// none of them, and they would pass for the user's own marks).
platform::Result<std::set<int32_t>> ReadAutoMarks() {
  std::set<int32_t> codes;
  std::vector<std::string> lines;
  const platform::Result<platform::FileLook> look = platform::LookAt(PbrAutoMarksPath());
  if (!look) return look.status();
  if (!look.Value().IsFile()) return codes;
  if (platform::Status read = platform::ReadTextLines(PbrAutoMarksPath(), lines); !read) return read;
  for (const auto& l : lines) {
    int32_t c = 0;
    // Lines that are no number or lie outside 1 to 9999 are skipped without an error, and a
    // repeated code is held once.
    if (TryStrToInt(Trim(l), c) && c > 0 && c < 10000) codes.insert(c);
  }
  return codes;
}

// The close of the bar dated `date` (0 when none).
int32_t CloseOn(const BarArrayType& bars, int32_t loaded, int32_t date) {
  // Searches from the newest bar back. Dates rise with the index, so the first bar older than
  // `date` proves there is none, and slots with date 0 are passed over. The clamp keeps the index
  // within 1 to 1000 whatever `loaded` says.
  for (int32_t i = std::min(std::max(loaded, 1), 1000); i >= 1; --i) {
    if (bars[i].Date == date) return bars[i].Close;
    if (bars[i].Date != 0 && bars[i].Date < date) break;
  }
  return 0;
}

}  // namespace

platform::Result<PbrRunOutcome> PbrRun(const PbrRunOptions& o, TextGrid& grid,
                                       const std::function<void(const std::string&)>& progress) {
  PbrRunOutcome out;
  // The bounds come first: a refused bound returns before the globals, the grid or the master list
  // are touched.
  auto bounds = PbrBoundsRead(o.conditions);
  if (!bounds) return bounds.status();
  const PbrBounds b = bounds.Value();
  const int32_t target = std::clamp(o.target, 0, 4);
  ListMakeMode = "ＰＢＲ法";
  TempDatPath = DataFolder + TempListFileName;
  RunFlag = 1;
  PbrGridSetup(grid);
  grid.SetRowCount(2);

  // The target category emptied over the master list; the unattended run
  // empties only what its previous run marked.
  std::set<int32_t> autoMarks;
  // Read before anything is cleared, so a marks file that cannot be read stops the run with the
  // old marks still in place.
  if (o.unattended) {
    platform::Result<std::set<int32_t>> marks = ReadAutoMarks();
    if (!marks) return marks.status();
    autoMarks = std::move(marks).Value();
  }
  // Emptied also by a run by hand on the attention list: its own clearing took
  // those marks, and what the user marks afterwards is the user's.
  bool marksEmptied = o.unattended;
  if (!marksEmptied && target == 3) {
    const platform::Result<platform::FileLook> marks = platform::LookAt(PbrAutoMarksPath());
    if (!marks) return marks.status();
    marksEmptied = marks.Value().IsFile();
  }
  // The target emptied (and the file of the unattended run's marks with it)
  // in the save of the run's marks, or alone when the run ends before it
  // marks: a read that fails on the way leaves both as they were.
  auto targetEmpty = [&]() -> platform::Status {
    // A run by hand clears the target on every stock of the master list, the unattended run only
    // on the codes in autoMarks. Callers open a transaction first, so that the list and the marks
    // file change together.
    if (platform::Status st = MasterListEdit(store::WholeListSubject(MeigaraListPath()), [&](MeigaraRecordType& r) {
          if (!o.unattended || autoMarks.count(r.Code)) ScreenTargetClear(r, target);
        });
        !st)
      return st;
    if (marksEmptied) return platform::WriteTextLines(PbrAutoMarksPath(), {});
    return {};
  };

  UniverseChoice u = o.universe;
  if (!ScreenUniverseMake(u, TempDatPath)) {
    out.emptyUniverse = true;
    // An empty universe still empties the target, because the marks of an earlier run would
    // otherwise pass for hits of this one.
    platform::Transaction tx;
    if (platform::Status st = targetEmpty(); !st) return st;
    if (platform::Status st = tx.Commit(); !st) return st;
    return out;
  }
  ListTitle = "ＰＢＲ銘柄";
  CurAshi = AshiType::Day;
  HiashiGeneration = 0;
  int32_t slot1001 = 1;
  // The base date is looked up in the bars of stock 1001, which also settles the HiashiGeneration
  // used by the price loads below. A generation still 0 afterwards is reported as a bad date; a
  // found generation with index 0 lets the run go on without closes.
  const platform::Result<int32_t> base =
      o.baseDate > 0 ? KabukaGenerationLoad(1001, slot1001, o.baseDate, HiashiGeneration) : platform::Result<int32_t>(0);
  if (!base) {
    HiashiGeneration = -1;
    return base.status();
  }
  const int32_t baseIndex = base.Value();
  if (o.baseDate <= 0 || HiashiGeneration == 0) {
    HiashiGeneration = -1;
    out.badDate = true;
    platform::Transaction tx;
    if (platform::Status st = targetEmpty(); !st) return st;
    if (platform::Status st = tx.Commit(); !st) return st;
    return out;
  }
  CurBarIndex = baseIndex;
  // A date no folder holds: the PBR test finds no close; later loads read the live folder.
  if (baseIndex == 0) HiashiGeneration = -1;

  // The stocks screened, their data records, and the closes of the base date
  // for those the PBR test needs (their bars read on the calling thread and
  // searched on every core).
  std::vector<int32_t> screened;
  // `screened` holds list indexes, not codes. `codes`, `data` and `closes` run parallel to it, all
  // by the same k.
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const auto& r = MeigaraList[i];
    if (r.Jyotai & (8 | 16)) continue;
    if (r.Code <= 1300 || r.Code == 1319) continue;
    screened.push_back(i);
  }
  // The stock data file read once for the run's loads.
  MeigaraDataBatch stockData;
  std::vector<MeigaraDataRecordType> data(screened.size());
  {
    std::vector<int32_t> codes(screened.size());
    for (size_t k = 0; k < screened.size(); ++k) codes[k] = MeigaraList[screened[k]].Code;
    if (platform::Status st = stockData.Read(codes); !st) return st;
    // Each Load leaves its record in the global MeigaraData, so it is copied out before the next
    // Load replaces it.
    for (size_t k = 0; k < screened.size(); ++k) {
      if (platform::Status st = stockData.Load(codes[k]); !st) return st;
      data[k] = MeigaraData;
    }
  }
  std::vector<int32_t> closes(screened.size(), 0);
  if ((b.tests & kPbrTestPbr) && CurBarIndex != 0) {
    // `need` holds positions in `screened`. Stocks with Bps 0 are left out, since PbrScore fails
    // their PBR test with or without a close and loading their bars would be wasted.
    std::vector<int32_t> need;
    for (size_t k = 0; k < screened.size(); ++k)
      if (data[k].Bps != 0) need.push_back(int32_t(k));
    const int32_t date = o.baseDate;
    // A stock without bars finds no close: its 0 stays.
    auto run = ForEachStockBarsParallel(
        int32_t(need.size()),
        [&](int32_t j, KabukaStockRef& stock) -> platform::Result<bool> {
          const auto& r = MeigaraList[screened[size_t(need[size_t(j)])]];
          stock = {r.Code, r.Slot};
          return true;
        },
        [&](int32_t j, const BarArrayType& bars, int32_t loaded) {
          // Runs on several threads without a lock: the positions in `need` are all different, so
          // each call writes its own element of `closes`.
          closes[size_t(need[size_t(j)])] = CloseOn(bars, loaded, date);
        });
    if (!run) return run.status();
  }

  // Tests, rows and marks in list order.
  std::vector<int32_t> hits;
  int32_t h = 0;
  for (size_t k = 0; k < screened.size(); ++k) {
    const int32_t i = screened[k];
    const auto& r = MeigaraList[i];
    CurMeigaraIndex = i;
    CurMeigaraCode = r.Code;
    CurMeigaraSlot = r.Slot;
    CurMeigaraName = r.Name.Get();
    // The loading loop left MeigaraData at the last stock screened; the row and mark calls below
    // need it to agree with the current stock.
    MeigaraData = data[k];
    // The callback is optional, and calling an empty std::function would throw.
    if (progress) progress(std::to_string(i) + " " + std::to_string(r.Code) + " " + r.Name.Get());
    const int32_t score = PbrScore(b, r, data[k], closes[k]);
    // Every enabled test must pass. With book value, equity ratio and PBR enabled b.tests is 1 + 2
    // + 8 = 11; a stock that fails only the PBR scores 3 and is dropped. The test for 0 matters
    // when nothing is enabled, as 0 would then equal b.tests for every stock.
    if (score == 0 || score != b.tests) continue;
    ++h;
    // Row 0 holds the titles, so hit number h stands in row h.
    int32_t row = h;
    ScreenGridRowSet(grid, row, i, &stockData);
    ScreenTargetMark(i, target, 0);
    hits.push_back(i);
  }
  out.hits = h;

  // Only the target bit and the PnCR go back to the master list.
  std::map<int32_t, float> pncr;
  // Keyed by code because list indexes do not carry over to the master list, where the edit below
  // finds its records by code.
  for (int32_t i : hits) pncr[MeigaraList[i].Code] = MeigaraList[i].PnCR;
  {
    platform::Transaction tx;
    // The clearing must come before the new marks are set, or it would take them away again. It
    // may also write the marks file empty; the unattended run then fills it with this run's codes,
    // in rising order, while a run by hand leaves it empty.
    if (platform::Status st = targetEmpty(); !st) return st;
    if (platform::Status st = MasterListEdit(store::WholeListSubject(MeigaraListPath()), [&](MeigaraRecordType& r) {
          auto it = pncr.find(r.Code);
          if (it == pncr.end()) return;
          r.PnCR = it->second;
          ScreenTargetSet(r, target);
        });
        !st)
      return st;
    if (o.unattended) {
      std::vector<std::string> lines;
      for (const auto& [code, v] : pncr) lines.push_back(std::to_string(code));
      if (platform::Status st = platform::WriteTextLines(PbrAutoMarksPath(), lines); !st) return st;
    }
    if (platform::Status st = tx.Commit(); !st) return st;
  }

  // One title row, h hits and the summary row make h + 2. Without hits the summary "0銘柄検出" stands
  // in row 1.
  grid.SetRowCount(h + 2);
  grid.ClearRow(h + 1);
  grid.Set(2, h + 1, std::to_string(h) + "銘柄検出");
  ListTitle = ScreenTargetTitle(target);
  MeigaraListRerun();
  return out;
}
