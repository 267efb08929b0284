/*
 * Opens a broker's yearly pages of stock events in the browser, or downloads one and brings the
 * master list MeigaraList up to date from it. A download reloads the list, fetches the page to a
 * temporary file, cuts the category's table for the year into rows and hands each row to the
 * handler of its category; a changed stock is saved at once, so a later failure loses only the
 * rows after it. The row handlers work on the list in memory and undo their change when saving
 * fails. The last functions complete stock codes and dates for range and period inputs.
 */
#include "prices/KabuBunkatsu.h"

#include <cmath>
#include <vector>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "platform/Shell.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaGtCommands.h"
#include "store/HttpGet.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"
#include "util/jeuc.h"

namespace {

// The position is the item number the rest of the code tests (2, 3 and 4 pick the row handler), so
// entries must keep their order. The second text has to equal the page's heading exactly, the year
// is appended to the path, and the last flag says whether the download reads the category; the
// first two can only be shown in the browser.
const KabuBunkatsuKubunType kKubun[KabuBunkatsuKubunCount] = {
    {"株式分割　(～２００６)", "株式分割等", "/mst/servlet/ITS/info/StockSplit?searchYear=", false},
    {"合併併合　(～２００６)", "合併、株式移転、株式交換、株式併合",
     "/mst/servlet/ITS/info/CorporateAction?searchYear=", false},
    {"上場市場変更（過去3年）", "上場市場変更", "/mst/servlet/ITS/info/CaRelocation?searchYear=", true},
    {"売買単位変更（過去3年）", "売買単位変更", "/mst/servlet/ITS/info/CaChangeUnit?searchYear=", true},
    {"上場廃止（過去3年）", "上場廃止", "/mst/servlet/ITS/info/CaDelisting?searchYear=", true},
};

const char* const kNoPage = "区分、対象年を正しく選んで下さい。";
const char* const kUnreadable = "ページの数値が読めないため、読込を中止しました。";

// One to four digits and nothing else, since the text becomes the end of the page's address.
bool IsYear(const std::string& y) {
  if (y.empty() || y.size() > 4) return false;
  for (char ch : y)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// Text without its tags.
std::string Untagged(const std::string& s) {
  // Everything between '<' and '>' is dropped, so "<a href=x>ABC</a>" gives "ABC"; a '<' that is
  // never closed swallows the rest.
  std::string out;
  bool tag = false;
  for (char ch : s) {
    if (ch == '<')
      tag = true;
    else if (ch == '>')
      tag = false;
    else if (!tag)
      out += ch;
  }
  return Trim(out);
}

// The next cell of a row: leading tags and blanks dropped, the text before
// "</td>" taken and cut off with it.
std::string CutCell(std::string& row) {
  TrimHtmlHead(row);
  const size_t p = row.find("</td>");
  std::string cell = row.substr(0, p);
  // Without "</td>" the rest of the row is the cell and the row ends up empty. Otherwise 5, the
  // length of "</td>", goes too: "12</td><td>7</td>" gives "12" and leaves "<td>7</td>".
  row.erase(0, p == std::string::npos ? row.size() : p + 5);
  return Untagged(cell);
}

// The text after `tag` up to "</td>"; the row loses everything through it.
std::string CellAfter(std::string& row, const std::string& tag) {
  const size_t p = row.find(tag);
  if (p == std::string::npos) {
    // A missing tag empties the row, so later calls on it also give "". The returned text may
    // still hold inner tags; callers strip them with Untagged.
    row.clear();
    return "";
  }
  row.erase(0, p + tag.size());
  const size_t e = row.find("</td>");
  std::string cell = row.substr(0, e);
  row.erase(0, e == std::string::npos ? row.size() : e + 5);
  return cell;
}

// A whole number of the page; the failure of one that is not marks the page unreadable.
platform::Result<int32_t> WholeNumber(const std::string& text) {
  const platform::Result<int32_t> v = StrToIntStrict(Trim(DelComma(text)));
  if (!v) return platform::Status::Error(kUnreadable, v.status().Message());
  return v;
}

// Lines of a downloaded page: decoded by the charset it declares (in the
// answer's Content-Type or its head; Shift-JIS when none), broken at CR (a LF
// after it skipped). A failure when the page cannot be read.
platform::Result<std::vector<std::string>> PageLines(const std::string& path, const std::string& contentType) {
  std::string bytes;
  std::vector<std::string> lines;
  if (platform::Status st = platform::ReadWholeFile(path, bytes); !st)
    return platform::Status::Error("ダウンロードしたページを読めないため、読込を中止しました。", st.Text());
  for (const std::string& l : platform::SplitLines(PageToSjis(bytes, contentType)))
    lines.push_back(platform::SjisToUtf8(l));
  return lines;
}

void StatusText(int32_t dx, int32_t dy, const std::string& text) {
  KabukaText(KabukaStatus.Left + dx, KabukaStatus.AreaTop + dy, text);
}

}  // namespace

const KabuBunkatsuKubunType& KabuBunkatsuKubun(int32_t item) {
  // An item out of range falls back to the first category, which is not a download category, so a
  // bad item never fetches a page.
  if (item < 0 || item >= KabuBunkatsuKubunCount) item = 0;
  return kKubun[item];
}

// An empty result means the year was not usable; both callers then show kNoPage.
std::string KabuBunkatsuUrl(int32_t item, const std::string& year) {
  const std::string y = Trim(NumberInputText(year));  // typed in full width too
  if (!IsYear(y)) return "";
  return WebUrl(webhost::Broker, std::string(KabuBunkatsuKubun(item).Path) + y);
}

std::string KabuBunkatsuTempPath() { return DataFolder + "株式分割/株式分割Data.txt"; }

void KabuBunkatsuSiteShow(platform::Asker& ask, int32_t item, const std::string& yearText) {
  if (!WebHostConfigured(webhost::Broker))
    return ask.Inform("証券会社のページの接続先が設定されていません。（" + std::string(WebHostsFileName) + "）");
  const std::string url = KabuBunkatsuUrl(item, yearText);
  if (url.empty()) return ask.Inform(kNoPage);
  platform::OpenWebPage(url);
}

void KabuBunkatsuMarketRow(std::string row) {
  for (int32_t k = 1; k <= 5; ++k) CutCell(row);
}

// True when the stock's unit was changed and saved, false when the row does not concern the list;
// a failure means an unreadable number or a failed save. Cells count from 1: 2 is the code, 3 the
// text shown to the user, 4 the old unit and 5 the new one.
platform::Result<bool> KabuBunkatsuUnitRow(platform::Asker& ask, const store::WriteSubject& list, std::string row) {
  std::string cell[6];
  for (int32_t k = 1; k <= 5; ++k) cell[k] = CutCell(row);
  int32_t num[6] = {};
  for (int32_t k : {2, 4, 5}) {
    const platform::Result<int32_t> v = WholeNumber(cell[k]);
    if (!v) return v.status();
    num[k] = v.Value();
  }
  const int32_t code = num[2], oldUnit = num[4], newUnit = num[5];
  // Tani holds 16 bits: 65536 would be stored as 0 without this check.
  if (newUnit < 0 || newUnit > 65535)
    return platform::Status::Error(kUnreadable, "「" + cell[5] + "」は売買単位として正しい値ではありません。");
  const int32_t i = MeigaraIndexSearch(code);
  if (i == MeigaraNotFound) return false;
  MeigaraRecordType& r = MeigaraList[i];
  // Only a stock still at the page's old unit is changed. With a row 1000 -> 100, a second reading
  // finds 100 in the list, differs from 1000 and leaves it alone.
  if (oldUnit != r.Tani) return false;
  const uint16_t before = r.Tani;
  r.Tani = static_cast<uint16_t>(newUnit);
  if (platform::Status st = MeigaraRecSave(list, i); !st) {
    // Memory must not show a unit the file does not hold.
    r.Tani = before;
    return st;
  }
  ask.Inform(std::to_string(code) + "  " + cell[3] + " : " + cell[4] + "  -> " + cell[5]);
  return true;
}

platform::Result<bool> KabuBunkatsuDelistRow(platform::Asker& ask, const store::WriteSubject& list, std::string row) {
  const std::string tagA = "<td class=\"al-c\">", tagB = "<td class=\"al-l\">";
  CellAfter(row, tagA);  // the date
  const std::string codeCell = CellAfter(row, tagA);
  const std::string name = Untagged(CellAfter(row, tagB));
  // A row whose name cell mentions one of these three exchanges is passed over before its code is
  // even read.
  if (name.find("名証") != std::string::npos || name.find("福証") != std::string::npos ||
      name.find("札証") != std::string::npos)
    return false;
  const platform::Result<int32_t> number = WholeNumber(Untagged(codeCell));
  if (!number) return number.status();
  const int32_t code = number.Value();
  const int32_t i = MeigaraIndexSearch(code);
  // Bit 8 of Jyotai marks a stopped listing. A stock that already has it is skipped, so reading
  // the page again reports nothing twice.
  if (i == MeigaraNotFound || (MeigaraList[i].Jyotai & 8) != 0) return false;
  // Stored first: the user is told only what the list file holds.
  MeigaraList[i].Jyotai |= 8;
  if (platform::Status st = MeigaraRecSave(list, i); !st) {
    // The bit was clear before, as checked above, so clearing it restores the old value: 1 became
    // 9 and is 1 again.
    MeigaraList[i].Jyotai &= static_cast<uint8_t>(~8);
    return platform::Status::Error(std::to_string(code) + "  " + name + " の上場停止を記録できませんでした。",
                                   st.Text());
  }
  // the windows filled for the stock before write nothing of it back
  store::StockDeletedMark(code);
  ask.Inform(std::to_string(code) + "  " + name + " : 上場停止");
  return true;
}

// Returns a failure only for errors of files, list or page contents. A missing host, a bad year or
// an absent page is told to the user here and ends without one.
platform::Status KabuBunkatsuDownload(platform::Asker& ask, int32_t item, const std::string& yearText) {
  if (SplitAdjustOff == 0) SplitAdjustOff = 1;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  // the rows change the master list just read
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  KabukaStatusAreaClear();
  JobStartTime = static_cast<float>(TimeOfDayNow());
  StatusText(700, 0, "開始時刻：");
  StatusText(780, 0, TimeText(JobStartTime));
  StatusText(700, 15, "現在時刻：");
  StatusText(700, 30, "経過時間：");
  RunFlag = 1;
  const std::string folder = DataFolder + "株式分割/";
  const std::string temp = KabuBunkatsuTempPath();
  platform::Status ready = platform::ForceDirectories(folder);
  // A page left from an earlier download must not be read as this one.
  if (ready) {
    const platform::Result<platform::FileLook> left = platform::LookAt(temp);
    if (!left) {
      ready = left.status();
    } else if (!left.Value().Absent()) {
      ready = platform::DeleteFile(temp);
    }
  }
  if (!ready) return ready;
  const KabuBunkatsuKubunType& kubun = KabuBunkatsuKubun(item);
  if (!kubun.Download) return {};
  if (!WebHostConfigured(webhost::Broker)) {
    ask.Inform("証券会社のページの接続先が設定されていません。（" + std::string(WebHostsFileName) + "）");
    return {};
  }
  const std::string year = Trim(yearText);
  const std::string url = KabuBunkatsuUrl(item, year);
  if (url.empty()) {
    ask.Inform(kNoPage);
    return {};
  }
  UrlFetchResult fetched = UrlFetch(url, temp);
  platform::Result<platform::FileLook> got = platform::LookAt(temp);
  // Success is judged by whether the file exists, which works because any older one was removed
  // above. One more fetch is tried before giving up.
  if (got && !got.Value().IsFile()) {
    fetched = UrlFetch(url, temp);
    got = platform::LookAt(temp);
  }
  if (!got) return got.status();
  if (!got.Value().IsFile()) {
    ask.Inform(kNoPage);
    return {};
  }

  StatusText(20, 40, temp);
  const platform::Result<std::vector<std::string>> lines = PageLines(temp, fetched.contentType);
  if (!lines) return lines.status();  // the page stays: the next download removes it first
  const KabuBunkatsuPageRows page = KabuBunkatsuPageRead(lines.Value(), item, year);
  const bool found = page.found;  // the category's table of that year was on the page
  platform::Status rows;
  {
    for (const std::string& row : page.rows) {
      // Messages are pumped between rows, so RunFlag can be cleared during the loop. The row in
      // hand is still finished, and rows already saved stay saved.
      if (RunFlag == 0) return {};
      platform::ProcessMessages();
      if (item == 2)
        KabuBunkatsuMarketRow(row);
      else if (item == 3)
        rows = KabuBunkatsuUnitRow(ask, list, row).status();
      else
        rows = KabuBunkatsuDelistRow(ask, list, row).status();
      if (!rows) break;
    }
  }
  if (!rows) {
    (void)platform::DeleteFile(temp);  // a page that stays is removed before the next download
    // What was written before stays; the list in memory is the file's again.
    return rows.Keep(MeigaraListLoad());
  }
  StatusText(780, 15, TimeText(TimeOfDayNow()));
  (void)platform::DeleteFile(temp);  // a page that stays is removed before the next download
  double elapsed = TimeOfDayNow() - JobStartTime;
  // The time of day starts again at midnight, counted in days: from 0.999 to 0.001 gives -0.998,
  // and adding 1 makes it 0.002.
  if (elapsed <= 0) elapsed += 1;
  StatusText(780, 30, TimeText(elapsed));
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  if (!found) {
    ask.Inform("ページに" + year + "年の「" + kubun.Heading + "」の表がありませんでした。何も読んでいません。");
    return {};
  }
  ask.Inform("終わったよ！");
  return {};
}

// Expects a table to stand whole on one line: heading in the first <strong>, year at the second,
// then the body. Lines failing any of these are skipped. `found` is set once heading and year
// match, even if no rows follow, so an empty table differs from a missing one.
KabuBunkatsuPageRows KabuBunkatsuPageRead(const std::vector<std::string>& lines, int32_t item,
                                          const std::string& year) {
  KabuBunkatsuPageRows out;
  const KabuBunkatsuKubunType& kubun = KabuBunkatsuKubun(item);
  for (std::string line : lines) {
    if (line.empty()) continue;
    // Looked for before the line is cut, since the cuts below may remove the notice.
    const bool noDelisting = line.find("上場廃止銘柄情報がありません") != std::string::npos;
    size_t p = line.find("<strong>");
    if (p == std::string::npos) continue;
    line.erase(0, p + 8);
    if (line.substr(0, line.find("</strong>")) != kubun.Heading) continue;
    p = line.find("<strong>");
    line.erase(0, p == std::string::npos ? line.size() : p);
    TrimHtmlHead(line);
    if (line.substr(0, line.find("年")) != year) continue;
    out.found = true;
    p = line.find("<tbody>");
    line.erase(0, p == std::string::npos ? line.size() : p);
    p = line.find("</tr>");
    if (p == std::string::npos) {
      if (item == 4 && !noDelisting) break;
      continue;
    }
    // The first row of the body is dropped and not returned: three "</tr>" give two rows.
    line.erase(0, p + 5);
    while ((p = line.find("</tr>")) != std::string::npos) {
      out.rows.push_back(line.substr(0, p + 5));
      line.erase(0, p + 5);
    }
  }
  return out;
}

// Takes the exact code if listed, otherwise the nearest one inside the range; this relies on the
// list being in ascending code order. With 1301, 1332 and 1605 listed, 1400 becomes 1605 as a
// start and 1332 as an end.
KabuCodeName KabuBunkatsuRangeStock(int32_t code, bool start) {
  KabuCodeName r;
  int32_t idx = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) idx = i;
  // The list counts from 1, so 0 means nothing was found.
  if (idx == 0) {
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      const int32_t c = MeigaraList[i].Code;
      if (start && c >= code) {
        idx = i;
        break;
      }
      if (!start && c <= code) idx = i;
    }
  }
  if (idx == 0) {
    // No stock on that side of the code: it is returned as given, without a name being set.
    r.Code = code;
    return r;
  }
  r.Code = MeigaraList[idx].Code;
  r.Name = MeigaraList[idx].Name.Get();
  return r;
}

int32_t PeriodThisMonth(int32_t today) { return MonthFirstDay(today); }
// From 15 March 2024 this gives 1 March 2023.
int32_t PeriodYearBack(int32_t date) { return MonthFirstDay(AddMonths(-12, date)); }
// Goes to January, not to the same month: 15 March 2024 gives 1 January 2025.
int32_t PeriodYearOn(int32_t date) { return EncodeDay(YearOf(date) + 1, 1, 1); }
