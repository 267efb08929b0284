#pragma once
// The daily price read: state shared by the read driver, the day-file import
// and the price-acquisition window, the status drawing on that window's
// canvas, the day-archive download and the day-file checks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Canvas.h"
#include "platform/Status.h"

// Status origin of the price-acquisition window.
struct KabukaStatusOriginType {
  int32_t Left = 0;
  int32_t AreaTop = 0;
  int32_t AreaWidth = 0;
  int32_t AreaHeight = 0;
  int32_t TextTop = 300;
};
// Sets the origin from the window's outer width/height and client height.
void KabukaStatusOriginSet(int32_t windowWidth, int32_t windowHeight, int32_t clientHeight);

// What the read needs of the price-acquisition window. The window installs
// these; with nothing installed the read runs headless and draws nothing. The
// screens a read chains to are another area's (nav::AfterReadScreens).
struct KabuGetWindowLink {
  std::function<bool()> Exists;              // the window instance exists
  std::function<void()> Create;              // creates it when absent
  std::function<void()> Show;
  std::function<void()> Release;             // releases (destroys) it
  std::function<platform::Canvas*()> Canvas; // its canvas, nullptr when none
  std::function<void(bool running)> SetRunning;  // swaps "F1ESC:終了" / "ESC"
  std::function<void()> HideAutoGet;         // hides the scheduled-read button and labels
  // Scheduled read: the button at (top, left, width) with a caption, and the two labels.
  std::function<void(int32_t top, int32_t left, int32_t width, const std::string& caption)> AutoGetButton;
  std::function<void(const std::string& label1, const std::string& label2)> AutoGetLabels;
  // The upload panel: shown with its message and note, or hidden.
  std::function<void(bool show, const std::string& message, const std::string& note)> UploadPanel;
  std::function<void(const std::string& caption)> SetCaption;
};
bool KabuGetFormExists();

// The collectors of a day's prices from web pages (tests replace them).
// Each fails when the day file or the list could not be read or written.
struct KabukaCollectorSet {
  std::function<platform::Status(platform::Asker& ask, uint8_t& stop)> Latest;
  std::function<platform::Status(int32_t date, uint8_t& stop)> Past;
  std::function<platform::Status(int32_t date, uint8_t& stop)> News;
};
// Latest prices from quote pages, past prices from history pages, market news.
KabukaCollectorSet KabukaRealCollectors();

// Days not imported and lines refused, gathered from the start of a read and
// shown on the window at its end; the days also go to a report file.
struct KabukaReadReportType {
  struct Day {
    int32_t Date = 0;
    std::string File;    // the day file's name ("Y231213.csv")
    std::string Reason;
  };
  struct Line {
    int32_t Date = 0;
    int32_t Code = 0;
    std::string Reason;
  };
  std::vector<Day> Days;
  int32_t RefusedCount = 0;
  std::vector<Line> Refused;  // the first refused lines (the anomaly file holds them all)
  std::string RefusedLog;     // the anomaly file they went to
  std::string DaysLog;        // the report file of the days
  int32_t DaysRead = 0;       // days imported whole
};

// ---- process-wide state of the read (the shared scratch date WorkDate is in app/AppState.h)
struct KabukaGtStateType {
  int32_t KabukaYomikomiDate = 0;     // the trading day being read
  int32_t NikeiLastReadDate = 0;      // day before the first day of the N pass
  std::string KabukaArchivePath;      // archive of the day being read
  std::string KabukaDayFilePath;      // day file being collected or tested
  uint8_t KabukaStopFlag = 0;         // 1: a collector was stopped or failed
  int32_t KabukaReadDone = 0;         // 1: a Y day file imported, 8: an N day file
  uint8_t KabukaSaiYomikomiMode = 0;  // 1 while a re-read runs
  int32_t KabukaChartHandOverCode = 0;  // lines of this code are skipped while not 0
  float JobStartTime = 0;             // time of day (fraction) the run started
  KabukaStatusOriginType KabukaStatus;
  KabuGetWindowLink KabuGetWindow;
  KabukaCollectorSet KabukaCollectors = KabukaRealCollectors();
  // Replaces the price-sharing service's base URL (tests).
  std::string KabukaShareBaseUrlOverride;
  KabukaReadReportType KabukaReadReport;  // what the last read could not take in
};
inline KabukaGtStateType KabukaGtState;
inline const app::StateReset KabukaGtStateReset{"prices/KabukaGt", [] { app::Renew(KabukaGtState); }};
inline int32_t& KabukaYomikomiDate = KabukaGtState.KabukaYomikomiDate;
inline int32_t& NikeiLastReadDate = KabukaGtState.NikeiLastReadDate;
inline std::string& KabukaArchivePath = KabukaGtState.KabukaArchivePath;
inline std::string& KabukaDayFilePath = KabukaGtState.KabukaDayFilePath;
inline uint8_t& KabukaStopFlag = KabukaGtState.KabukaStopFlag;
inline int32_t& KabukaReadDone = KabukaGtState.KabukaReadDone;
inline uint8_t& KabukaSaiYomikomiMode = KabukaGtState.KabukaSaiYomikomiMode;
inline int32_t& KabukaChartHandOverCode = KabukaGtState.KabukaChartHandOverCode;
inline float& JobStartTime = KabukaGtState.JobStartTime;
inline KabukaStatusOriginType& KabukaStatus = KabukaGtState.KabukaStatus;
inline KabuGetWindowLink& KabuGetWindow = KabukaGtState.KabuGetWindow;
inline KabukaCollectorSet& KabukaCollectors = KabukaGtState.KabukaCollectors;
inline std::string& KabukaShareBaseUrlOverride = KabukaGtState.KabukaShareBaseUrlOverride;
inline KabukaReadReportType& KabukaReadReport = KabukaGtState.KabukaReadReport;

// ---- drawing on the window's canvas (no-ops without a window) ----------------
void KabukaText(int32_t x, int32_t y, const std::string& text,
                platform::Color color = platform::clBlack);
void KabukaBlank(int32_t x, int32_t y, int32_t count);  // count half-width blanks
std::string TimeText(double dayFraction);                // "H:MM:SS"
double TimeOfDayNow();                                   // fraction of a day
void KabukaElapsedDisp(const char* label, int32_t row);  // "所要時刻：" etc. at text top + row
// Starts the run's clock (JobStartTime) and writes the start/now/elapsed status lines.
void KabukaJobStart();

// ---- what a read could not take in ---------------------------------------------
// A day not imported: kept for the end of the read, written to the report
// file "株価ＩＲＥＧ/読込失敗" + today's YYMMDD + ".csv" and drawn on the window.
platform::Status KabukaDayNotRead(int32_t date, const std::string& file, const std::string& reason);
// A refused line (already in the anomaly file at `log`).
void KabukaLineRefused(int32_t date, int32_t code, const std::string& reason, const std::string& log);
// The end of the read: what could not be taken in, below the status lines.
void KabukaReadReportDisp();

// ---- the read ----------------------------------------------------------------
// The daily read: mode 1 = re-read over startDate..endDate (0 = today).
// Questions and messages of the read (the upload offer) go to `ask`.
platform::Status HiashiKabukaRead(platform::Asker& ask, uint8_t mode, int32_t startDate, int32_t endDate);
// True while a daily read runs (its clock and time lines are the read's own).
bool KabukaReadRunning();
// A path as the status lines show it: below the data folder, without it.
std::string KabukaShownPath(const std::string& path);
// Which collection the source choice makes for the day being read.
enum class KabukaCollect {
  Latest,      // latest prices from quote pages
  Past,        // past prices from history pages
  News,        // market-news pages (N pass)
  LaterToday,  // today before 15:30: the user is told to read again later
  Future,      // a day after today: nothing
};
// The choice by pass (1 Y, 8 N), the day being read, today and the minutes
// since midnight.
KabukaCollect KabukaSourceChoice(uint8_t pass, int32_t date, int32_t today, int32_t minutes);
// The source choice for the day being read: collects, checks, packs and
// offers the upload of the day file.
platform::Status KabukaSourceSelect(platform::Asker& ask, uint8_t pass, uint8_t offerUpload);
void KabukaReadStatusDisp(int32_t x, int32_t y);
// The main window's title screen again when the price window closes: of the
// pair mode when the read was started in pair context.
void KabukaTitleBack();
// One line in the status area: a command that is not available.
void KabukaNotice(const std::string& line);

// Window commands (core part).
// Ring-header upkeep before the window opens: set opened, header repaired and
// read into memory, set closed; daily bars of the live folder.
platform::Status KabukaShutokuPrepare();
platform::Status KabukaShutokuRun(platform::Asker& ask);
platform::Status KabukaAutoShutoku(platform::Asker& ask);
void KabukaShutokuStop();

// ---- archives and checks --------------------------------------------------------
// Base URL of the price-sharing service's web folder: the "PriceShare" web
// host, or the override when one is set (tests); "" = not configured, no fetch.
std::string KabukaShareBaseUrl();
void KabukaArchiveDownload(uint8_t source, int32_t unused1 = 0, int32_t unused2 = 0);
// The archive test: true when the file at path was deleted as no archive.
platform::Result<bool> KabukaArchiveReject(uint8_t source, const std::string& path);
platform::Result<bool> DayFileCheck(int32_t firstCode, const std::string& path);

// Path of an existing file whatever the case of its name, "" when missing.
std::string ExistingFile(const std::string& path);
