#include "prices/KabukaGtState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/PacedPump.h"
#include "platform/Pump.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

void KabukaStatusOriginSet(int32_t windowWidth, int32_t windowHeight, int32_t clientHeight) {
  auto& o = KabukaStatus;
  o.AreaWidth = static_cast<int32_t>(std::trunc(windowWidth * 7 * 0.125));
  o.AreaHeight = static_cast<int32_t>(std::trunc(clientHeight * 7 * 0.125));
  o.Left = static_cast<int32_t>(std::trunc((windowWidth - o.AreaWidth) * 0.5));
  o.AreaTop = static_cast<int32_t>(std::trunc((windowHeight - o.AreaHeight) * 0.5 - 5));
}

bool KabuGetFormExists() { return KabuGetWindow.Exists && KabuGetWindow.Exists(); }

std::optional<platform::Rect> KabuGetFormFrame() {
  if (!KabuGetFormExists() || !KabuGetWindow.Frame) return std::nullopt;
  return KabuGetWindow.Frame();
}

platform::Canvas* KabukaCanvas() {
  if (!KabuGetFormExists() || !KabuGetWindow.Canvas) return nullptr;
  return KabuGetWindow.Canvas();
}

void KabukaRunningShow(bool running) {
  if (KabuGetFormExists() && KabuGetWindow.SetRunning) KabuGetWindow.SetRunning(running);
}

namespace {
bool Meets(const platform::Rect& a, const platform::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Holds(const platform::Rect& outer, const platform::Rect& inner) {
  return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
         inner.bottom <= outer.bottom;
}
// The texts shown on canvas c (none yet when the canvas is another than before).
std::vector<platform::Rect>& ShownOn(platform::Canvas* c) {
  auto& st = KabukaGtState;
  if (st.KabukaShownCanvas != c) {
    st.KabukaShownCanvas = c;
    st.KabukaShownTexts.clear();
  }
  return st.KabukaShownTexts;
}
bool BlankAt(const std::string& t, size_t i, size_t& n) {
  if (t.compare(i, 1, " ") == 0) n = 1;
  else if (t.compare(i, 3, "\xE3\x80\x80") == 0) n = 3;  // a full-width blank
  else return false;
  return true;
}
}  // namespace

platform::Rect KabukaTextBox(platform::Canvas& c, int32_t x, int32_t y, const std::string& text) {
  size_t b = 0, e = text.size(), n = 0;
  while (b < e && BlankAt(text, b, n)) b += n;
  // Trailing blanks: the last of the text's characters that is no blank ends it.
  size_t end = b;
  for (size_t i = b; i < e;) {
    if (BlankAt(text, i, n)) {
      i += n;
      continue;
    }
    do ++i;
    while (i < e && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80);
    end = i;
  }
  const int32_t left = x + (b == 0 ? 0 : c.TextWidth(text.substr(0, b)));
  const int32_t right = end == b ? left : x + c.TextWidth(text.substr(0, end));
  return {left, y, right, y + c.TextHeight(text)};
}

void KabukaText(int32_t x, int32_t y, const std::string& text, platform::Color color) {
  platform::Canvas* c = KabukaCanvas();
  if (!c) return;
  c->SetFontColor(color);
  c->SetBrushColor(platform::clBtnFace);
  c->SetBrushStyle(platform::BrushStyle::Solid);
  c->TextOut(x, y, text);
  if (color != platform::clBlack) c->SetFontColor(platform::clBlack);
  // A text drawn over the whole of another replaces it.
  std::vector<platform::Rect>& shown = ShownOn(c);
  const platform::Rect cell{x, y, x + c->TextWidth(text), y + c->TextHeight(text)};
  std::erase_if(shown, [&](const platform::Rect& r) { return Holds(cell, r); });
  const platform::Rect box = KabukaTextBox(*c, x, y, text);
  if (box.right > box.left) shown.push_back(box);
}

// Blanks are half-width cells: a blank in the window's proportional font is
// much narrower than a character, and a line of them would erase only the
// start of the text it is meant to clear. A text the blank reaches into is
// erased whole: a status line never shows the first characters of a path or
// a name that a later line cut off.
void KabukaBlank(int32_t x, int32_t y, int32_t count) {
  platform::Canvas* c = KabukaCanvas();
  if (!c || count <= 0) return;
  c->SetBrushColor(platform::clBtnFace);
  c->SetBrushStyle(platform::BrushStyle::Solid);
  std::vector<platform::Rect> erase{{x, y, x + count * c->TextWidth("0"), y + c->TextHeight("0")}};
  std::vector<platform::Rect>& shown = ShownOn(c);
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = shown.begin(); it != shown.end();) {
      const platform::Rect r = *it;
      if (std::any_of(erase.begin(), erase.end(), [&](const platform::Rect& e) { return Meets(e, r); })) {
        if (!Holds(erase.front(), r)) erase.push_back(r);
        it = shown.erase(it);
        grew = true;
      } else {
        ++it;
      }
    }
  }
  for (const platform::Rect& r : erase) c->FillRect(r);
}

void KabukaShownForget(const platform::Rect& r) {
  platform::Canvas* c = KabukaCanvas();
  if (!c) return;
  std::erase_if(ShownOn(c), [&](const platform::Rect& t) { return Holds(r, t); });
}

void KabukaFill(const platform::Rect& r) {
  platform::Canvas* c = KabukaCanvas();
  if (!c) return;
  c->SetBrushColor(platform::clBtnFace);
  c->SetBrushStyle(platform::BrushStyle::Solid);
  c->FillRect(r);
  KabukaShownForget(r);
}

double TimeOfDayNow() {
  const double n = platform::Now();
  return n - std::floor(n);
}

std::string TimeText(double t) {
  int32_t s = static_cast<int32_t>(std::lround(t * 86400.0)) % 86400;
  if (s < 0) s += 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

void KabukaJobStart() {
  auto& o = KabukaStatus;
  o.TextTop = 300;
  JobStartTime = static_cast<float>(TimeOfDayNow());
  KabukaText(o.Left + 700, o.TextTop, "開始時刻：");
  KabukaText(o.Left + 780, o.TextTop, TimeText(JobStartTime));
  KabukaText(o.Left + 700, o.TextTop + 15, "現在時刻：");
  KabukaText(o.Left + 700, o.TextTop + 30, "経過時間：");
}

void KabukaElapsedDisp(const char* label, int32_t row) {
  if (!KabukaCanvas()) return;
  const auto& o = KabukaStatus;
  double d = TimeOfDayNow() - JobStartTime;
  if (d <= 0) d += 1;
  KabukaText(o.Left + 700, o.TextTop + row, label);
  KabukaText(o.Left + 780, o.TextTop + row, TimeText(d) + " ");
}

platform::Result<std::string> ExistingFile(const std::string& path) {
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  if (!look.Value().IsFile()) return std::string();
  return platform::ResolvePath(path);
}

std::string KabukaShareBaseUrl() {
  if (!KabukaShareBaseUrlOverride.empty()) return KabukaShareBaseUrlOverride;
  return WebHost(webhost::PriceShare);
}

// ---- the splits and new listings of a run ------------------------------------------------

void KabukaSplitShow(const std::string& line) {
  KabukaNews.Split = line;
  KabukaNewsDisp();
}

void KabukaListingShow(int32_t count, int32_t code, const std::string& market, const std::string& name) {
  KabukaNews.Listings.push_back({count, code, market, name});
  KabukaNewsDisp();
}

// The split line at (left + 50, text top + 220); the caption 「新規銘柄」 at
// (left + 400, text top + 200) with the listings' rows below it, 13 pixels
// apart, row n mod 10 (the tenth at text top + 330). The split row lies
// between the first two listing rows: a split line that reaches the
// listings' column moves the column right of its end. No text carries
// trailing blanks: the rows are erased before they are drawn.
void KabukaNewsDisp() {
  platform::Canvas* c = KabukaCanvas();
  const KabukaNewsType& n = KabukaNews;
  if (!c || (n.Split.empty() && n.Listings.empty())) return;
  const auto& o = KabukaStatus;
  const int32_t zero = std::max(1, c->TextWidth("0"));
  const int32_t gap = c->TextWidth("  ");
  const int32_t splitRow = o.TextTop + 220;
  auto rowOf = [&](int32_t count) { return count % 10 == 0 ? o.TextTop + 330 : o.TextTop + 200 + count % 10 * 13; };
  // Whatever else lies on these rows goes whole (KabukaBlank), so that nothing
  // is left cut by the lines drawn here.
  auto erase = [&](int32_t x, int32_t y) { KabukaBlank(x, y, (c->Width() - x) / zero + 1); };
  int32_t column = o.Left + 400;
  if (!n.Split.empty()) erase(o.Left + 50, splitRow);
  if (!n.Listings.empty()) {
    erase(column, o.TextTop + 200);
    for (int32_t k = 1; k <= 10; ++k) erase(column, rowOf(k));
  }
  if (!n.Split.empty()) {
    const std::string label = "株式分割: ";
    KabukaText(o.Left + 50, splitRow, label);
    const int32_t at = std::max(o.Left + 150, o.Left + 50 + c->TextWidth(label));
    KabukaText(at, splitRow, n.Split);
    column = std::max(column, KabukaTextBox(*c, at, splitRow, n.Split).right + gap);
  }
  if (n.Listings.empty()) return;
  KabukaText(column, o.TextTop + 200, "新規銘柄");
  const size_t first = n.Listings.size() > 10 ? n.Listings.size() - 10 : 0;
  for (size_t i = first; i < n.Listings.size(); ++i) {
    const KabukaNewsType::Listing& l = n.Listings[i];
    const int32_t y = rowOf(l.Count);
    // Each text at its column, or a blank's width after the text before it
    // when that reaches further: a four-digit code is wider than its column.
    int32_t end = 0;
    auto put = [&](int32_t at, const std::string& text) {
      at = std::max(at, end);
      KabukaText(at, y, text);
      end = KabukaTextBox(*c, at, y, text).right + c->TextWidth(" ");
    };
    put(column, IntToStrRight(l.Count, 4));
    put(column + 30, std::to_string(l.Code));
    put(column + 60, l.Market);
    put(column + 150, l.Name);
  }
}

// ---- what the read could not take in -----------------------------------------------

namespace {
constexpr size_t kRefusedKept = 50;
}  // namespace

std::string KabukaShownPath(const std::string& path) {
  return !DataFolder.empty() && path.compare(0, DataFolder.size(), DataFolder) == 0 ? path.substr(DataFolder.size())
                                                                                   : path;
}

platform::Status KabukaDayNotRead(int32_t date, const std::string& file, const std::string& reason) {
  auto& r = KabukaReadReport;
  r.Days.push_back({date, file, reason});
  const auto& o = KabukaStatus;
  KabukaBlank(o.Left + 50, o.TextTop + 240, 120);
  KabukaText(o.Left + 50, o.TextTop + 240, "読み込めません：" + file + "　" + reason, platform::clRed);
  const std::string folder = DataFolder + "株価ＩＲＥＧ/";
  r.DaysLog = folder + "読込失敗" + DateToYymmdd(platform::Today()) + ".csv";
  if (platform::Status made = platform::ForceDirectories(folder); !made) return made;
  const platform::Result<platform::FileLook> log = platform::LookAt(r.DaysLog);
  if (!log) return log.status();  // no line written into a file not known
  if (log.Value().Absent())
    if (platform::Status begun = platform::AppendTextLine(r.DaysLog, "期日,ファイル,理由"); !begun) return begun;
  return platform::AppendTextLine(r.DaysLog, DateToYmdPad(date) + "," + file + "," + reason);
}

void KabukaLineRefused(int32_t date, int32_t code, const std::string& reason, const std::string& log) {
  auto& r = KabukaReadReport;
  ++r.RefusedCount;
  if (r.Refused.size() < kRefusedKept) r.Refused.push_back({date, code, reason});
  r.RefusedLog = log;
}

const char* const KabukaLeftByOtherRecordText =
    "株価読込記録.dat が別のデータフォルダーのもののため、読込済みの日のファイルは株価フォルダーに残します：";

void KabukaReadReportDisp() {
  const auto& r = KabukaReadReport;
  platform::Canvas* c = KabukaCanvas();
  if (!c || (r.Days.empty() && r.RefusedCount == 0 && r.NotKept.empty() && r.LeftByOtherRecord.empty())) return;
  const auto& o = KabukaStatus;
  if (!r.Days.empty()) {
    KabukaBlank(o.Left + 50, o.TextTop + 130, 60);
    KabukaText(o.Left + 50, o.TextTop + 130,
               r.DaysRead > 0 ? "株価データを読み込みました（" + std::to_string(r.DaysRead) +
                                    "日分）。読み込めなかった日があります。"
                              : "株価データを読み込めませんでした。",
               platform::clRed);
  } else if (!r.NotKept.empty()) {
    KabukaBlank(o.Left + 50, o.TextTop + 130, 60);
    KabukaText(
        o.Left + 50, o.TextTop + 130,
        "株価データを読み込みました（" + std::to_string(r.DaysRead) + "日分）。保管できなかったファイルがあります。",
        platform::clRed);
  }
  // The report takes the lower part of the status area.
  const int32_t top = o.TextTop + 145;
  KabukaFill({0, top, c->Width(), c->Height()});
  const int32_t step = std::max(16, c->TextHeight("日") + 3);
  int32_t rows = std::max(4, (c->Height() - (top + 5)) / step);
  int32_t y = top + 5;
  auto line = [&](const std::string& text, platform::Color color = platform::clBlack) {
    KabukaText(o.Left + 50, y, text, color);
    y += step;
    --rows;
  };
  // Headings and the closing hint take their rows first, then the files not
  // kept (two rows at most); the lists share the rest.
  const int32_t notKept = int32_t(r.NotKept.size());
  const int32_t keptRows = notKept == 0 ? 0 : std::min(notKept, 2);
  const int32_t leftRows = r.LeftByOtherRecord.empty() ? 0 : 2;
  const int32_t fixed =
      (r.Days.empty() ? 0 : 1) + (r.RefusedCount == 0 ? 0 : 1) + (notKept == 0 ? 0 : 1) + leftRows + 1;
  const int32_t free = std::max(0, rows - fixed - keptRows);
  const int32_t dayRows = r.Days.empty() ? 0 : r.RefusedCount == 0 ? free : std::max(1, free / 2);
  // n entries in at most `avail` rows, the last row saying how many more there are.
  auto list = [&](int32_t n, int32_t held, int32_t avail, const std::function<std::string(size_t)>& item,
                  const char* unit) {
    const int32_t shown = n <= avail ? std::min(n, held) : std::min(held, std::max(0, avail - 1));
    for (int32_t i = 0; i < shown; ++i) line("　" + item(size_t(i)));
    if (shown < n) line("　ほか " + std::to_string(n - shown) + unit);
  };
  if (!r.Days.empty()) {
    line("読み込めなかった日：" + std::to_string(r.Days.size()) + "日（記録：" + KabukaShownPath(r.DaysLog) + "）",
         platform::clRed);
    list(int32_t(r.Days.size()), int32_t(r.Days.size()), dayRows, [&](size_t i) {
      return DateToYmdPad(r.Days[i].Date) + "　" + r.Days[i].File + "　" + r.Days[i].Reason;
    }, "日");
  }
  if (r.RefusedCount > 0) {
    line("取り込まなかった行：" + std::to_string(r.RefusedCount) + "行（記録：" + KabukaShownPath(r.RefusedLog) + "）",
         platform::clRed);
    list(r.RefusedCount, int32_t(r.Refused.size()), free - dayRows, [&](size_t i) {
      return DateToYmdPad(r.Refused[i].Date) + "　" + std::to_string(r.Refused[i].Code) + "　" + r.Refused[i].Reason;
    }, "行");
  }
  if (notKept > 0) {
    line("保管できなかった読込済みファイル：" + std::to_string(notKept) + "件（次の株価読込で保管します）",
         platform::clRed);
    const auto item = [&](size_t i) { return r.NotKept[i]; };
    list(notKept, notKept, keptRows, item, "件");
  }
  if (!r.LeftByOtherRecord.empty()) {
    // what is done with them, and why: they stay, and no read moves them
    line(KabukaLeftByOtherRecordText);
    std::string names;
    for (size_t i = 0; i < r.LeftByOtherRecord.size() && i < 3; ++i)
      names += (i == 0 ? "" : "、") + r.LeftByOtherRecord[i];
    line("　" + names + (r.LeftByOtherRecord.size() > 3 ? " など" : ""));
  }
  if (!r.Days.empty() || r.RefusedCount > 0)
    line("ファイルを訂正して「F4株価データー再読込」でその日から読み直して下さい。");
}

// ---- the read's busy mark ---------------------------------------------------------

namespace {
// A read (or the command that waits for it) started again from the message
// loop of a running one is ignored: the running read holds the price files.
bool ReadBusy = false;
}  // namespace

bool KabukaReadRunning() { return ReadBusy; }
KabukaReadBusyScope::KabukaReadBusyScope() { ReadBusy = true; }
KabukaReadBusyScope::~KabukaReadBusyScope() { ReadBusy = false; }

// ---- turning the message loop --------------------------------------------------------

namespace {
std::chrono::steady_clock::time_point LastTurn{};
bool TurnDue = true;
}  // namespace

void KabukaPumpRestart() { TurnDue = true; }

void KabukaPump() {
  const std::chrono::milliseconds every = KabuGetWindow.PumpInterval;
  if (every.count() > 0) {
    const auto now = platform::PaceNow();
    if (!TurnDue && now - LastTurn < every) return;
    LastTurn = now;
    TurnDue = false;
  }
  if (KabukaGtState.KabukaBeforeTurn) KabukaGtState.KabukaBeforeTurn();
  platform::ProcessMessages();
}
