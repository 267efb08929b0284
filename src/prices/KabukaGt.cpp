#include "prices/KabukaGt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartCal.h"
#include "frame/ArchiveAdm.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaDayFile.h"
#include "prices/KabukaImport.h"
#include "prices/KabukaPage.h"
#include "prices/KabukaUpload.h"
#include "prices/KakoKabuka.h"
#include "prices/NewsKabuka.h"
#include "prices/SaishinKabuka.h"
#include "store/HttpGet.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

KabukaCollectorSet KabukaRealCollectors() { return {SaishinKabukaShutoku, KakoKabukaShutoku, NewsKabukaShutoku}; }

void KabukaStatusOriginSet(int32_t windowWidth, int32_t windowHeight, int32_t clientHeight) {
  auto& o = KabukaStatus;
  o.AreaWidth = static_cast<int32_t>(std::trunc(windowWidth * 7 * 0.125));
  o.AreaHeight = static_cast<int32_t>(std::trunc(clientHeight * 7 * 0.125));
  o.Left = static_cast<int32_t>(std::trunc((windowWidth - o.AreaWidth) * 0.5));
  o.AreaTop = static_cast<int32_t>(std::trunc((windowHeight - o.AreaHeight) * 0.5 - 5));
}

bool KabuGetFormExists() { return KabuGetWindow.Exists && KabuGetWindow.Exists(); }

namespace {
platform::Canvas* Cv() {
  if (!KabuGetFormExists() || !KabuGetWindow.Canvas) return nullptr;
  return KabuGetWindow.Canvas();
}
void Running(bool on) {
  if (KabuGetFormExists() && KabuGetWindow.SetRunning) KabuGetWindow.SetRunning(on);
}
}  // namespace

void KabukaText(int32_t x, int32_t y, const std::string& text, platform::Color color) {
  platform::Canvas* c = Cv();
  if (!c) return;
  c->SetFontColor(color);
  c->SetBrushColor(platform::clBtnFace);
  c->SetBrushStyle(platform::BrushStyle::Solid);
  c->TextOut(x, y, text);
  if (color != platform::clBlack) c->SetFontColor(platform::clBlack);
}

// Blanks are half-width cells: a blank in the window's proportional font is
// much narrower than a character, and a line of them would erase only the
// start of the text it is meant to clear.
void KabukaBlank(int32_t x, int32_t y, int32_t count) {
  platform::Canvas* c = Cv();
  if (!c || count <= 0) return;
  c->SetBrushColor(platform::clBtnFace);
  c->SetBrushStyle(platform::BrushStyle::Solid);
  c->FillRect({x, y, x + count * c->TextWidth("0"), y + c->TextHeight("0")});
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
  if (!Cv()) return;
  const auto& o = KabukaStatus;
  double d = TimeOfDayNow() - JobStartTime;
  if (d <= 0) d += 1;
  KabukaText(o.Left + 700, o.TextTop + row, label);
  KabukaText(o.Left + 780, o.TextTop + row, TimeText(d) + " ");
}

std::string ExistingFile(const std::string& path) {
  if (!platform::FileExists(path)) return {};
  return platform::ResolvePath(path);
}

namespace {
// The first line of a file (bytes up to the first CR; a line feed byte may be
// part of an archive's header), looked for in the first 64 KiB only: the file
// may be anything a server sent; false when unreadable.
bool FirstLine(const std::string& path, std::string& line) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string bytes(64 * 1024, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return false;
  line = bytes.substr(0, bytes.find('\r'));
  return true;
}

// The read's end: what it could not take in shown, the list saved, what the
// read holds committed, the set closed, menus back.
platform::Status ReadEnd(platform::Transaction& batch) {
  KabukaReadReportDisp();
  if (platform::Status saved = MeigaraListSave(); !saved) return saved;
  if (platform::Status committed = batch.Commit(); !committed) return committed;
  KabukaFileSetClose();
  Running(false);
  return {};
}

// A day's import: a whole day counts as read; any other outcome but a stop
// is a day not read, with its reason.
platform::Status DayOutcome(int32_t D, const std::string& dayFile, KabukaImportResult r,
                            const KabukaImportNote& note, uint8_t pass) {
  if (r == KabukaImportResult::Complete) {
    KabukaReadDone |= pass;
    ++KabukaReadReport.DaysRead;
  } else if (r != KabukaImportResult::Interrupted) {
    return KabukaDayNotRead(D, platform::ExtractFileName(dayFile), KabukaImportReason(r, note, pass));
  }
  return {};
}

void InterruptedText() {
  KabukaText(100, KabukaStatus.TextTop + 130, "株価読み込みが中断されました。", platform::clRed);
}

// Extracts a day archive into 株価/. Fails, with the reason on the window,
// when the day file could not be extracted through no damage of the archive
// (a full disk, a member over the size limit): the archive stays, and the
// caller ends the read so that the next read starts again at this day
// instead of passing it by. A damaged archive is deleted by the extraction.
platform::Status DayArchiveExtract(const std::string& archive, const std::string& dayFile) {
  const platform::LzhExtractResult x = ArchiveExtract(archive, DataFolder + "株価/", DayFileMaxBytes);
  if (x.ok || x.damaged || !ExistingFile(dayFile).empty()) return {};
  const platform::Status st =
      platform::Status::Error(platform::ExtractFileName(archive) + "を展開できません。", x.error);
  KabukaText(KabukaStatus.Left + 50, KabukaStatus.TextTop + 110,
             platform::ExtractFileName(archive) + "を展開できません: " + x.error, platform::clRed);
  return st;
}
}  // namespace

// ---- price-sharing service ------------------------------------------------------

std::string KabukaShareBaseUrl() {
  if (!KabukaShareBaseUrlOverride.empty()) return KabukaShareBaseUrlOverride;
  return WebHost(webhost::PriceShare);
}

void KabukaArchiveDownload(uint8_t source, int32_t, int32_t) {
  const auto& o = KabukaStatus;
  const int32_t low = source & 15;
  char letter;
  int32_t firstDate;
  if (low == 1) {
    letter = 'Y';
    firstDate = EncodeDay(2008, 1, 1);
  } else if (low == 8) {
    letter = 'N';
    firstDate = EncodeDay(2009, 11, 27);
    KabukaText(o.Left + 150, o.TextTop + 300, "日経マネー株価データのダウンロード　　　　　　　　　　　　　　　");
  } else {
    return;
  }
  const int32_t D = KabukaYomikomiDate;
  const std::string name = std::string(1, letter) + DateToYymmdd(D);
  KabukaArchivePath = DataFolder + "株価/" + name + ".lzh";
  const std::string base = KabukaShareBaseUrl();
  if (D >= firstDate && !base.empty()) {
    std::string folder = base;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    folder += std::string("/Kabuka") + letter + "/" + DateToYyyy(D) + "/";
    std::string url = folder + name + ".lzh";
    // A 404 is the service's answer for that name: it is not asked again. A
    // fetch that failed on the way is.
    bool notThere = false;
    auto fetch = [&] {
      if (!notThere && ExistingFile(KabukaArchivePath).empty())
        notThere = UrlFetch(url, KabukaArchivePath).outcome == UrlFetchOutcome::NotThere;
    };
    fetch();
    fetch();
    if (ExistingFile(KabukaArchivePath).empty()) {
      if (letter == 'Y') {
        KabukaArchivePath = DataFolder + "株価/" + name + ".LZH";
        url = folder + name + ".LZH";
        notThere = false;
      }
      fetch();
    }
  }
  KabukaBlank(o.Left + 100, o.TextTop + 190, 100);
  KabukaBlank(o.Left + 50, o.TextTop + 200, 100);
  for (int32_t r = 210; r <= 260; r += 10) KabukaBlank(o.Left + 100, o.TextTop + r, 100);
  KabukaBlank(o.Left + 150, o.TextTop + 500, 100);
  KabukaBlank(o.Left + 150, o.TextTop + 520, 100);
  KabukaBlank(o.Left + 150, o.AreaTop + 535, 100);
}

platform::Result<bool> KabukaArchiveReject(uint8_t source, const std::string& path) {
  const std::string p = ExistingFile(path);
  if (p.empty()) return false;
  std::string line;
  const bool ok = FirstLine(p, line);
  bool bad;
  if ((source & 15) == 8)
    bad = !ok || line.empty() || line[0] == '<' || line.find("404 Not Found") != std::string::npos;
  else
    bad = !ok || line.empty() || line[0] == '<' || line == "$" || line.find("Not Found") != std::string::npos;
  if (bad) {
    if (platform::Status deleted = platform::DeleteFile(p); !deleted) return deleted;
  }
  return bad;
}

platform::Result<bool> DayFileCheck(int32_t firstCode, const std::string& path) {
  const std::string p = ExistingFile(path);
  std::vector<std::string> lines;
  if (p.empty()) return false;
  if (platform::FileSize(p) > DayFileMaxBytes) {  // no day file is that long
    if (platform::Status deleted = platform::DeleteFile(p); !deleted) return deleted;
    return false;
  }
  if (!platform::ReadTextLines(p, lines)) return false;
  int32_t first = 0, last = 0;
  for (const std::string& l : lines) {
    if (RunFlag == 0) return false;
    std::string rest = l;
    const size_t c1 = rest.find(',');
    std::string field = c1 == std::string::npos ? std::string() : rest.substr(c1 + 1);
    const size_t c2 = field.find(',');
    if (c2 != std::string::npos) field.resize(c2);
    int32_t code;
    // A line without a numeric code field counts as code 0.
    if (!TryStrToInt(Trim(field), code)) code = 0;
    last = code;
    if (code >= 1001 && code <= 9998 && first == 0) {
      first = code;
      if (first != firstCode) break;
    }
    platform::ProcessMessages();
  }
  if (first == firstCode && last == 9997) return true;
  if (platform::Status deleted = platform::DeleteFile(p); !deleted) return deleted;
  return false;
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
  if (!platform::FileExists(r.DaysLog))
    if (platform::Status begun = platform::AppendTextLine(r.DaysLog, "期日,ファイル,理由"); !begun) return begun;
  return platform::AppendTextLine(r.DaysLog, DateToYmdPad(date) + "," + file + "," + reason);
}

void KabukaLineRefused(int32_t date, int32_t code, const std::string& reason, const std::string& log) {
  auto& r = KabukaReadReport;
  ++r.RefusedCount;
  if (r.Refused.size() < kRefusedKept) r.Refused.push_back({date, code, reason});
  r.RefusedLog = log;
}

void KabukaReadReportDisp() {
  const auto& r = KabukaReadReport;
  platform::Canvas* c = Cv();
  if (!c || (r.Days.empty() && r.RefusedCount == 0)) return;
  const auto& o = KabukaStatus;
  if (!r.Days.empty()) {
    KabukaBlank(o.Left + 50, o.TextTop + 130, 60);
    KabukaText(o.Left + 50, o.TextTop + 130,
               r.DaysRead > 0 ? "株価データを読み込みました（" + std::to_string(r.DaysRead) +
                                    "日分）。読み込めなかった日があります。"
                              : "株価データを読み込めませんでした。",
               platform::clRed);
  }
  // The report takes the lower part of the status area.
  const int32_t top = o.TextTop + 145;
  c->SetBrushColor(platform::clBtnFace);
  c->SetBrushStyle(platform::BrushStyle::Solid);
  c->FillRect({0, top, c->Width(), c->Height()});
  const int32_t step = std::max(16, c->TextHeight("日") + 3);
  int32_t rows = std::max(4, (c->Height() - (top + 5)) / step);
  int32_t y = top + 5;
  auto line = [&](const std::string& text, platform::Color color = platform::clBlack) {
    KabukaText(o.Left + 50, y, text, color);
    y += step;
    --rows;
  };
  // Headings and the closing hint take their rows first; the lists share the rest.
  const int32_t fixed = (r.Days.empty() ? 0 : 1) + (r.RefusedCount == 0 ? 0 : 1) + 1;
  const int32_t free = std::max(0, rows - fixed);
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
  line("ファイルを訂正して「F4株価データー再読込」でその日から読み直して下さい。");
}

// ---- the read ---------------------------------------------------------------------

void KabukaReadStatusDisp(int32_t x, int32_t y) {
  platform::Canvas* c = Cv();
  if (!c) return;
  KabukaText(x + 300, y + 20, "日足・週足・月足・年足株価データー読込作成　　　　");
  KabukaBlank(150, 270, 60);
  for (int32_t r : {40, 50, 70, 80, 120}) KabukaBlank(x + 50, y + r, 60);
  c->SetFontSize(10);
  const int32_t r = y + 60;
  // The row is drawn afresh; each text stands at its place or, when the one
  // before reaches further, right after it, so no number is cut by the next.
  c->SetBrushColor(platform::clBtnFace);
  c->SetBrushStyle(platform::BrushStyle::Solid);
  c->FillRect({x + 50, r, c->Width(), r + c->TextHeight("0")});
  int32_t end = 0;
  auto put = [&](int32_t at, const std::string& text) {
    at = std::max(at, end);
    KabukaText(at, r, text);
    end = at + c->TextWidth(text);
  };
  put(x + 50, "読込済株価期日 ");
  put(x + 150, DateToYmd(HiashiLastDate) + " ");
  put(x + 220, "日足位置 " + IntToStrRight(HiashiRingPos, 4) + " ");
  put(x + 320, "週足位置 ");
  put(x + 390, IntToStrRight(ShuashiRingPos, 4) + " ");
  put(x + 420, "(" + DateToYmd(ShuashiLastDate) + ") ");
  put(x + 490, "月足位置 ");
  put(x + 560, IntToStrRight(TukiashiRingPos, 4) + " ");
  put(x + 590, "(" + DateToYmd(TukiashiLastDate) + ") ");
  put(x + 680, "年足位置 ");
  put(x + 750, IntToStrRight(NenashiRingPos, 4) + " ");
  put(x + 780, "(" + DateToYmd(NenashiLastDate) + ") ");
}

void KabukaTitleBack() {
  if (ChartKind == ChartKindType::Saya) nav::Call(nav::SayaTitleDisp);
  else nav::Call(nav::TitleDisp);
}

void KabukaNotice(const std::string& line) { KabukaText(KabukaStatus.Left + 50, KabukaStatus.AreaTop + 100, line); }

KabukaCollect KabukaSourceChoice(uint8_t pass, int32_t D, int32_t today, int32_t t) {
  if (D > today) return KabukaCollect::Future;
  if (pass == 8) return KabukaCollect::News;
  const int32_t prev = PrevTradingDay(today);
  if (!IsTradingDay(today)) return D == prev ? KabukaCollect::Latest : KabukaCollect::Past;
  if (D == today) return t >= 930 ? KabukaCollect::Latest : KabukaCollect::LaterToday;
  if (D == prev) return t < 480 ? KabukaCollect::Latest : KabukaCollect::Past;
  return KabukaCollect::Past;
}

platform::Status KabukaSourceSelect(platform::Asker& ask, uint8_t pass, uint8_t offerUpload) {
  const auto& o = KabukaStatus;
  KabukaStopFlag = 0;
  const int32_t D = KabukaYomikomiDate;
  const int32_t today = platform::Today();
  const int32_t t = platform::TimeOfDaySeconds() / 60;
  const char letter = pass == 8 ? 'N' : 'Y';
  KabukaDayFilePath = DataFolder + DayFileName(letter, D);
  KabukaArchivePath = DataFolder + DayArchiveName(letter, D);
  if (IsTradingDay(D)) {
    WorkDate = PrevTradingDay(today);
    switch (KabukaSourceChoice(pass, D, today, t)) {
      case KabukaCollect::LaterToday:
        ask.Inform("ＹＡＨＯＯファイナンスの本日(" + DateToYymmdd(D) +
                   ")の\r終値ベース株価は未だ作成されていません。\r" +
                   "１５時３０分以降に株価収集が可能となります。\r\r後程、もう一度株価読込をやり直して下さい。\r\r" +
                   "昨日以前の株/価の場合は、過去株価を選んで\r期日指定をして下さい。");
        return {};
      case KabukaCollect::Future:
        offerUpload = 0;
        break;
      case KabukaCollect::Latest:
        if (KabukaCollectors.Latest)
          if (platform::Status got = KabukaCollectors.Latest(ask, KabukaStopFlag); !got) return got;
        break;
      case KabukaCollect::Past:
        if (KabukaCollectors.Past)
          if (platform::Status got = KabukaCollectors.Past(D, KabukaStopFlag); !got) return got;
        break;
      case KabukaCollect::News:
        if (KabukaCollectors.News)
          if (platform::Status got = KabukaCollectors.News(D, KabukaStopFlag); !got) return got;
        break;
    }
    if (KabukaStopFlag == 1) return {};
    KabukaDayFilePath = DataFolder + DayFileName(letter, D);
    KabukaArchivePath = DataFolder + DayArchiveName(letter, D);
  }
  if (ExistingFile(KabukaDayFilePath).empty()) {
    if (pass == 8)
      KabukaText(o.Left + 100, o.TextTop + 260,
                 "本日の日経マネー株価ファイル「N" + DateToYymmdd(D) + ".csv」は作られていません。");
    else
      KabukaText(o.Left + 100, o.TextTop + 260,
                 "本日のＹＡＨＯＯ株価ファイル「Y" + DateToYymmdd(D) + ".csv」は作られていません。");
    return {};
  }
  const int32_t half = (o.AreaWidth + 2 * o.Left) / 2;  // the window's middle
  // An N file starts where the market-news collection starts.
  const int32_t firstCode = pass == 8 ? NewsFirstCode() : 1001;
  platform::Result<bool> checked = firstCode != 0 ? DayFileCheck(firstCode, KabukaDayFilePath) : false;
  if (!checked) return checked.status();
  if (checked.Value()) {
    if (platform::Status packed = ArchiveAdd(KabukaDayFilePath, KabukaArchivePath); !packed) return packed;
    if (offerUpload == 1) {
      // The day is read whatever becomes of the offer: an account that cannot
      // be read is told, and nothing is offered.
      if (platform::Status account = ShareAccountLoad(); !account)
        ask.Warn(account.Text());
      else if (!ShareUploadConfigured())
        KabukaText(o.Left + 50, o.TextTop + 40, "株価Corvalleへのアップロード先が設定されていません（株価読込設定）。");
      else if (VersionFileCheck(ask))
        KabukaUploadOffer(ask, pass, D, KabukaArchivePath);
    }
      KabukaBlank(half - 200, o.TextTop + 20, 30);
  }
  KabukaBlank(half - 200, o.TextTop + 20, 48);
  KabukaText(half - 100, o.TextTop + 20,
             "株価データー読込" + std::string(50, ' '));
  for (int32_t r : {70, 80, 90, 100, 150}) KabukaBlank(o.Left + 50, o.TextTop + r, 200);
  return {};
}

namespace {
platform::Status HiashiKabukaReadRun(platform::Asker& ask, uint8_t mode, int32_t startDate, int32_t endDate);

// A read (or the command that waits for it) started again from the message
// loop of a running one is ignored: the running read holds the price files.
bool ReadBusy = false;
}  // namespace

bool KabukaReadRunning() { return ReadBusy; }

namespace {
bool RunBusy = false;
struct BusyScope {
  bool& flag;
  explicit BusyScope(bool& f) : flag(f) { flag = true; }
  ~BusyScope() { flag = false; }
};
}  // namespace

platform::Status HiashiKabukaRead(platform::Asker& ask, uint8_t mode, int32_t startDate, int32_t endDate) {
  if (ReadBusy) return {};
  BusyScope busy(ReadBusy);
  // A failure (or an exception from below) ends the read and the price files
  // are closed. The days it dropped are dropped from memory too: the list is
  // read again from its file, and the last day and ring positions again from
  // the store's headers, so the next read starts at the first day not stored
  // (should that fail as well, the first failure is the one the user is told
  // about, and the list is loaded anew by the next window).
  struct Unwind {
    bool done = false;
    ~Unwind() {
      if (done) return;
      KabukaFileSetClose();
      Running(false);
      if (!MeigaraListLoad()) MeigaraCount = 0;
      try {
        if (KabukaFileSetOpen()) (void)KabukaRingPosRebuild();
      } catch (...) {
      }
      KabukaFileSetClose();
    }
  } unwind;
  platform::Status read = HiashiKabukaReadRun(ask, mode, startDate, endDate);
  unwind.done = read.Ok();
  return read;
}

namespace {
platform::Status HiashiKabukaReadRun(platform::Asker& ask, uint8_t mode, int32_t startDate, int32_t endDate) {
  if (platform::Status loaded = MeigaraListLoad(); !loaded) return loaded;
  if (!KabuGetFormExists() && KabuGetWindow.Create) KabuGetWindow.Create();
  const int32_t today = platform::Today();
  const int32_t E = (endDate != 0 && today > endDate) ? endDate : today;
  if (platform::Status made = platform::ForceDirectories(DataFolder + "株価"); !made) return made;
  KabukaReadDone = 0;
  KabukaReadReport = KabukaReadReportType{};
  RunFlag = 1;
  Running(true);
  if (KabuGetFormExists()) {
    if (KabuGetWindow.Show) KabuGetWindow.Show();
    if (KabuGetWindow.HideAutoGet) KabuGetWindow.HideAutoGet();
  }
  if (platform::Canvas* c = Cv()) {
    c->SetBrushColor(platform::clBtnFace);
    c->FillRect({0, KabukaStatus.AreaTop - 10, c->Width(), c->Height()});
  }
  auto& o = KabukaStatus;
  KabukaJobStart();
  KabukaText(o.Left + 300, o.TextTop + 20,
             (TeisuRec.KabukaGetFlags & 128) == 0 ? "日足株価データーのみ連続読込　　　　"
                                                  : "日足・週足・月足・年足株価データー読込作成　　　　");
  if (platform::Status opened = KabukaFileSetOpen(); !opened) return opened;
  // The days are committed in batches of whole days: a day never reaches the
  // files in part, and the flushes of a commit are shared by the days of about
  // a second (a failure or the end of the process drops the open batch, whose
  // day files stay in place to be read again).
  platform::Transaction batch;
  KabukaReadStatusDisp(1, o.AreaTop);
  if (TeisuRec.KabukaSource == 0) TeisuRec.KabukaSource = 1;

  if (TeisuRec.KabukaSource & 1) {
    int32_t newListings = 0;
    KabukaText(o.Left + 50, o.TextTop + 5, "日足データ読込          ");
    int32_t D = mode == 1 ? startDate : HiashiLastDate + 1;
    while (D <= E) {
      if (RunFlag == 0) {
        InterruptedText();
        return ReadEnd(batch);
      }
      while (!IsTradingDay(D)) ++D;
      KabukaYomikomiDate = D;
      if (D > E) break;
      const std::string dayFile = DataFolder + DayFileName('Y', D);
      KabukaDayFilePath = dayFile;
      KabukaArchivePath = DataFolder + DayArchiveName('Y', D);
      // A day file or archive already in the prices folder is imported as it is.
      std::string archive = ExistingFile(KabukaArchivePath);
      if (archive.empty() && ExistingFile(dayFile).empty()) {
        if (TeisuRec.KabukaGetFlags & 8) {
          KabukaText(o.Left + 50, o.TextTop + 50, "Ｙａｈｏｏファイナンス株価データーを収集します。");
        } else {
          KabukaText(o.Left + 100, o.TextTop + 70, "株価データーを自動ダウンロードします。");
          KabukaArchiveDownload(1);
          archive = ExistingFile(KabukaArchivePath);
        }
      }
      if (!archive.empty()) {
        const platform::Result<bool> rejected = KabukaArchiveReject(1, archive);
        if (!rejected) return rejected.status();
        if (rejected.Value()) archive.clear();
      }
      if (!archive.empty()) {
        if (ExistingFile(dayFile).empty() && !DayArchiveExtract(archive, dayFile)) {
          InterruptedText();
          return ReadEnd(batch);
        }
      } else if (ExistingFile(dayFile).empty()) {
        if (platform::Status selected = KabukaSourceSelect(ask, 1, 1); !selected) return selected;
      }
      if (!ExistingFile(dayFile).empty()) {
        KabukaImportNote note;
        const platform::Result<KabukaImportResult> r = KabukaDayFileImport(startDate, 1, dayFile, newListings, &note);
        if (!r) return r.status();
        if (platform::Status told = DayOutcome(D, dayFile, r.Value(), note, 1); !told) return told;
        if (platform::Status committed = batch.CommitIfDue(); !committed) return committed;
      } else if (KabukaStopFlag != 1 && RunFlag != 0) {
        if (platform::Status told =
                KabukaDayNotRead(D, platform::ExtractFileName(dayFile), "株価ファイルを取得できませんでした");
            !told)
          return told;
      }
      // A collector that was stopped, or a window that is gone, ends the read.
      const bool windowGone = KabuGetWindow.Exists && !KabuGetWindow.Exists();
      if (windowGone || KabukaStopFlag == 1) {
        if (KabukaStopFlag == 1) KabukaReadDone = 0;
        InterruptedText();
        return ReadEnd(batch);
      }
      KabukaReadStatusDisp(1, o.AreaTop);
      if (RunFlag == 0) {
        KabukaReadDone = 0;
        InterruptedText();
        return ReadEnd(batch);
      }
      D = NextTradingDay(D);
      KabukaYomikomiDate = D;
      KabukaText(o.Left + 700, o.TextTop + 15, "現在時刻：");
      KabukaText(o.Left + 780, o.TextTop + 15, TimeText(TimeOfDayNow()));
      KabukaElapsedDisp("所要時刻：", 30);
      platform::ProcessMessages();
    }
    KabukaText(o.Left + 50, o.TextTop + 130, "日足データ読込終了          ");
    for (int32_t r : {70, 90, 110}) KabukaBlank(o.Left + 50, o.TextTop + r, 37);
    ViewLastBar = 1000;
  }

  // N pass (re-read only): the service's N archive when it may have one, the
  // market-news collection otherwise; a collected file is imported.
  if (mode == 1 && (TeisuRec.KabukaSource & 8)) {
    int32_t newListings = 0;
    KabukaText(o.Left + 50, o.TextTop + 20, "日経マネーデータ読込                  ");
    const int32_t EN = std::min(E, today);
    int32_t D = NikeiLastReadDate + 1;
    while (D <= EN) {
      if (RunFlag == 0) {
        InterruptedText();
        return ReadEnd(batch);
      }
      while (!IsTradingDay(D)) ++D;
      KabukaYomikomiDate = D;
      if (D > EN) break;
      const std::string dayFile = DataFolder + DayFileName('N', D);
      KabukaDayFilePath = dayFile;
      KabukaArchivePath = DataFolder + DayArchiveName('N', D);
      for (const std::string& f : {dayFile, KabukaArchivePath}) {
        const std::string p = ExistingFile(f);
        if (!p.empty())
          if (platform::Status deleted = platform::DeleteFile(p); !deleted) return deleted;
      }
      const int32_t t = platform::TimeOfDaySeconds() / 60;
      // Today's archive is on the service from 15:21 on.
      const bool fetch = D < EN || D != today || t > 920;
      if (fetch && (TeisuRec.KabukaGetFlags & 8) == 0) {
        KabukaText(o.Left + 100, o.TextTop + 70, "株価データーを自動ダウンロードします。");
        KabukaArchiveDownload(8);
        if (const platform::Result<bool> rejected = KabukaArchiveReject(8, KabukaArchivePath); !rejected)
          return rejected.status();
        const std::string archive = ExistingFile(KabukaArchivePath);
        if (!archive.empty() && !DayArchiveExtract(archive, dayFile)) {
          KabukaReadDone = 0;
          InterruptedText();
          return ReadEnd(batch);
        }
      }
      if (ExistingFile(dayFile).empty()) {
        if (platform::Status selected = KabukaSourceSelect(ask, 8, 1); !selected) return selected;
        if (KabukaStopFlag == 1) {
          KabukaReadDone = 0;
          InterruptedText();
          return ReadEnd(batch);
        }
      }
      if (!ExistingFile(dayFile).empty()) {
        KabukaImportNote note;
        const platform::Result<KabukaImportResult> read =
            KabukaDayFileImport(startDate, 8, dayFile, newListings, &note);
        if (!read) return read.status();
        const KabukaImportResult r = read.Value();
        if (RunFlag == 0 || r == KabukaImportResult::Interrupted) {
          KabukaReadDone = 0;
          InterruptedText();
          return ReadEnd(batch);
        }
        if (platform::Status told = DayOutcome(D, dayFile, r, note, 8); !told) return told;
        if (platform::Status committed = batch.CommitIfDue(); !committed) return committed;
      } else if (fetch) {
        if (platform::Status told =
                KabukaDayNotRead(D, platform::ExtractFileName(dayFile), "株価ファイルを取得できませんでした");
            !told)
          return told;
      }
      KabukaReadStatusDisp(1, o.AreaTop);
      D = NextTradingDay(D);
      KabukaYomikomiDate = D;
      platform::ProcessMessages();
      if (!fetch) break;  // today before 15:21: nothing later to read
    }
    KabukaText(o.Left + 50, o.TextTop + 130, "日経マネーデータ読込終了                  ");
  }

  for (int32_t r : {50, 70, 90, 110}) KabukaBlank(o.Left + 50, o.TextTop + r, 37);
  KabukaText(o.Left + 50, o.TextTop + 130, "株価読込終了                         ", platform::clRed);
  KabukaText(o.Left + 700, o.TextTop + 15, "終了時刻：");
  KabukaText(o.Left + 780, o.TextTop + 15, TimeText(TimeOfDayNow()));
  KabukaElapsedDisp("所要時刻：", 30);
  if (KabukaReadDone != 0 && KabukaReadReport.Days.empty()) {
    KabukaBlank(o.Left + 50, o.TextTop + 120, 37);
    KabukaBlank(o.Left + 50, o.TextTop + 140, 37);
    KabukaText(o.Left + 50, o.TextTop + 130, "株価データは取得・読込済みです。                 ");
    KabukaBlank(o.Left + 50, o.TextTop + 170, 37);
    KabukaBlank(o.Left + 50, o.TextTop + 190, 37);
  }
  return ReadEnd(batch);
}
}  // namespace

// ---- window commands (core part) ----------------------------------------------------

void KabukaShutokuStop() { RunFlag = 0; }

platform::Status KabukaShutokuPrepare() {
  if (platform::Status opened = KabukaFileSetOpen(); !opened) return opened;
  struct Closer {
    ~Closer() { KabukaFileSetClose(); }
  } closer;
  if (platform::Status rebuilt = KabukaRingPosRebuild(); !rebuilt) return rebuilt;
  CurAshi = AshiType::Day;
  HiashiGeneration = -1;
  ShuashiGeneration = -1;
  return {};
}

platform::Status KabukaShutokuRun(platform::Asker& ask) {
  if (RunBusy || ReadBusy) return {};
  BusyScope busy(RunBusy);
  if (!KabuGetFormExists() && KabuGetWindow.Create) KabuGetWindow.Create();
  if (platform::Status read = KabukaAutoShutoku(ask); !read) return read;
  if (KabukaStopFlag != 1 && SplitAdjustOff != 1) {
    KabukaTitleBack();
    if (KabuGetFormExists() && KabuGetWindow.Release) KabuGetWindow.Release();
  }
  return {};
}

platform::Status KabukaAutoShutoku(platform::Asker& ask) {
  RunFlag = 1;
  auto& w = KabuGetWindow;
  bool released = false;
  if ((TeisuRec.KabukaAutoGet & 1) == 0) {
    if (KabuGetFormExists() && w.HideAutoGet) w.HideAutoGet();
    if (platform::Status read = HiashiKabukaRead(ask, KabukaSaiYomikomiMode, 0, 0); !read) return read;
  } else {
    if (TeisuRec.KabukaAutoGetTime == 0) {
      TeisuRec.KabukaAutoGet &= static_cast<uint8_t>(~1);
      return {};
    }
    const double setTime = TeisuRec.KabukaAutoGetTime;
    if (KabuGetFormExists()) {
      if (w.AutoGetButton) w.AutoGetButton(280, 200, 250, "株価自動ＤＬ取得");
      if (w.AutoGetLabels)
        w.AutoGetLabels("読込済最新株価期日：     " + DateToKanji(LatestDataDate),
                        "株価読込開始設定時刻：  " + TimeText(setTime));
      if (w.Show) w.Show();
    }
    const int32_t today = platform::Today();
    if (!IsTradingDay(today)) {
      if (KabuGetFormExists() && w.AutoGetButton) w.AutoGetButton(50, 200, 250, "本日は株式市場休日です。");
    } else {
      TeisuRec.KabukaAutoGet |= 2;
      const double target = NextTradingDay(LatestDataDate) + setTime;
      while (platform::Now() < target) {
        if (RunFlag == 0) return {};
        if (KabuGetFormExists() && w.AutoGetButton)
          w.AutoGetButton(280, 200, 250, "指定時刻株価読込実行：　未だよ　" + TimeText(TimeOfDayNow()));
        platform::ProcessMessages();
      }
      if (KabuGetFormExists() && w.AutoGetButton)
        w.AutoGetButton(280, 200, 250, "指定時刻株価読込実行：  時間だよ  " + TimeText(TimeOfDayNow()));
      KabukaSaiYomikomiMode = 0;
      if (platform::Status read = HiashiKabukaRead(ask, 0, 0, 0); !read) return read;
      if (KabuGetFormExists()) {
        if (w.Release) w.Release();
        released = true;
        KabukaTitleBack();
      }
    }
  }
  // The window is not touched once the scheduled read has released it.
  if (!released && KabuGetFormExists() && w.HideAutoGet) w.HideAutoGet();
  SplitAdjustOff = 1;
  KabukaChartHandOverCode = 0;
  KabukaSaiYomikomiMode = 0;
  const bool pbr = (TeisuRec.KabukaGetFlags & 4) != 0;
  TeisuRec.KabukaGetFlags &= static_cast<uint8_t>(~(1 | 2 | 4 | 8));
  if (!released) Running(false);
  if ((KabukaReadDone & 1) && (TeisuRec.AfterLoadRunFlags & 1) && nav::Registered(nav::AfterReadScreens)) {
    RunFlag = 1;
    nav::Call(nav::AfterReadScreens);
  }
  if (pbr) nav::Call(nav::PbrScreen);
  return {};
}
