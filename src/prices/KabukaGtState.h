#pragma once
// The daily read's state and status lines: what the read driver, the
// collectors, the day-file import and the price-acquisition window share,
// the status drawing on that window's canvas and what a read could not take
// in. The collectors and the import stand on this; the read driver
// (prices/KabukaGt.h) stands on them.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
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
  std::function<void()> Open;                // opens it as the main menu's "F1株価読込" does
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
  // Its frame on the screen (left, top, right, bottom), for windows placed by it.
  std::function<platform::Rect()> Frame;
  // How often a read turns the message loop between the lines of a day file:
  // 0 at every line (no window: the loop costs nothing); the window sets
  // about 50 ms, since each turn polls the display.
  std::chrono::milliseconds PumpInterval{0};
};
bool KabuGetFormExists();
// The window's frame, nullopt without a window.
std::optional<platform::Rect> KabuGetFormFrame();

// The window's canvas, nullptr without a window.
platform::Canvas* KabukaCanvas();
// The window's menu while a read runs ("ESC") or not ("F1ESC:終了").
void KabukaRunningShow(bool running);

// The collectors of a day's prices from web pages. An empty slot runs the
// real collector (latest prices from quote pages, past prices from history
// pages, market news); tests replace them. Each fails when the day file or the list could not be read or written.
struct KabukaCollectorSet {
  std::function<platform::Status(platform::Asker& ask, uint8_t& stop)> Latest;
  std::function<platform::Status(int32_t date, uint8_t& stop)> Past;
  std::function<platform::Status(int32_t date, uint8_t& stop)> News;
};

// Days not imported, lines refused and read files not kept, gathered from
// the start of a read and shown on the window at its end; the days also go
// to a report file.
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
  // Read files that could not be kept (each the file and the cause): they
  // stay in the prices folder, where the next read keeps them.
  std::vector<std::string> NotKept;
  // Files of the prices folder of days already read, left there because the
  // record of the files the reads took in is another data folder's (a copy
  // of the folder, or a record put in from elsewhere): which of them were
  // read cannot be told, and no read moves them (their names).
  std::vector<std::string> LeftByOtherRecord;
};

// What the day files of a run brought that the user is to see at its end: the
// last split met and the new listings registered.
struct KabukaNewsType {
  std::string Split;  // the split line: code, name, date and factor
  struct Listing {
    int32_t Count = 0;  // its number among the run's new listings
    int32_t Code = 0;
    std::string Market;
    std::string Name;
  };
  std::vector<Listing> Listings;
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
  KabukaCollectorSet KabukaCollectors;
  // Replaces the price-sharing service's base URL (tests).
  std::string KabukaShareBaseUrlOverride;
  KabukaReadReportType KabukaReadReport;  // what the last read could not take in
  KabukaNewsType KabukaNews;              // the splits and new listings of the run
  // Run just before each turn of the loop by KabukaPump while a read runs:
  // what the read draws only when it is seen (its status row, the time).
  std::function<void()> KabukaBeforeTurn;
  // The status texts now on the window's canvas: the boxes of their visible
  // text (blanks before and after left out), for KabukaBlank.
  platform::Canvas* KabukaShownCanvas = nullptr;
  std::vector<platform::Rect> KabukaShownTexts;
};
inline KabukaGtStateType KabukaGtState;
inline const app::StateReset KabukaGtStateReset{
    "prices/KabukaGt", [] { app::Renew(KabukaGtState); },
    app::AtFolderChange::LetGoAllBut(
        "the price window's links and canvas, the collectors and the service address the tests set; the read's "
        "day, files, report and news go",
        [] {
          KabukaGtStateType& s = KabukaGtState;
          s.KabukaYomikomiDate = 0;
          s.NikeiLastReadDate = 0;
          s.KabukaArchivePath.clear();
          s.KabukaDayFilePath.clear();
          s.KabukaReadDone = 0;
          s.KabukaSaiYomikomiMode = 0;
          s.KabukaChartHandOverCode = 0;
          s.KabukaReadReport = {};
          s.KabukaNews = {};
        })};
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
inline KabukaNewsType& KabukaNews = KabukaGtState.KabukaNews;

// ---- drawing on the window's canvas (no-ops without a window) ----------------
// A status text is either shown whole or not at all: a blank that reaches
// into a text erases that text whole (and so any text that erasing reaches).
void KabukaText(int32_t x, int32_t y, const std::string& text,
                platform::Color color = platform::clBlack);
void KabukaBlank(int32_t x, int32_t y, int32_t count);  // count half-width blanks
// Fills a part of the status area with the window's colour; the texts inside
// it are gone (texts it only touches stay as they are).
void KabukaFill(const platform::Rect& r);
// The texts inside r are gone from the canvas (drawn over by other means).
void KabukaShownForget(const platform::Rect& r);
// Where `text` drawn at (x, y) shows ink: its box without the blanks before
// and after it; an empty box (right == left) for a text of blanks only.
platform::Rect KabukaTextBox(platform::Canvas& c, int32_t x, int32_t y, const std::string& text);
std::string TimeText(double dayFraction);                // "H:MM:SS"
double TimeOfDayNow();                                   // fraction of a day
void KabukaElapsedDisp(const char* label, int32_t row);  // "所要時刻：" etc. at text top + row
// Starts the run's clock (JobStartTime) and writes the start/now/elapsed status lines.
void KabukaJobStart();

// ---- the splits and new listings of a run ----------------------------------------
// A split met in a day file: its line (code, name, date, factor) is drawn.
void KabukaSplitShow(const std::string& line);
// A new listing registered: its row is drawn under the caption 「新規銘柄」.
void KabukaListingShow(int32_t count, int32_t code, const std::string& market, const std::string& name);
// Draws the last split line and the rows of the last ten new listings afresh,
// the split line on the left and the listings beside it, right of its end:
// neither is drawn over the other, and what other lines erased of them is
// back (the end of a read draws them again).
void KabukaNewsDisp();

// ---- what a read could not take in ---------------------------------------------
// A day not imported: kept for the end of the read, written to the report
// file "株価ＩＲＥＧ/読込失敗" + today's YYMMDD + ".csv" and drawn on the window.
platform::Status KabukaDayNotRead(int32_t date, const std::string& file, const std::string& reason);
// A refused line (already in the anomaly file at `log`).
void KabukaLineRefused(int32_t date, int32_t code, const std::string& reason, const std::string& log);
// The end of the read: what could not be taken in, below the status lines.
void KabukaReadReportDisp();
// What the report says of the files left by another data folder's record
// (KabukaReadReportType::LeftByOtherRecord), the names on the line after it.
extern const char* const KabukaLeftByOtherRecordText;

// ---- turning the message loop ---------------------------------------------------
// Between the lines of a day file: the pending events (a key that stops the
// read, the window's repaint) are handled at every call without a pump
// interval, else once the interval has passed since the last turn. Before a
// turn KabukaBeforeTurn draws what the window is then to show.
void KabukaPump();
// The next KabukaPump turns the loop whatever the time (a read begins).
void KabukaPumpRestart();

// ---- small helpers of the read -------------------------------------------------
// True while a daily read runs (its clock and time lines are the read's own).
bool KabukaReadRunning();
// Marks a daily read running for its scope (the read driver holds one).
struct KabukaReadBusyScope {
  KabukaReadBusyScope();
  ~KabukaReadBusyScope();
  KabukaReadBusyScope(const KabukaReadBusyScope&) = delete;
  KabukaReadBusyScope& operator=(const KabukaReadBusyScope&) = delete;
};
// A path as the status lines show it: below the data folder, without it.
std::string KabukaShownPath(const std::string& path);
// Base URL of the price-sharing service's web folder: the "PriceShare" web
// host, or the override when one is set (tests); "" = not configured, no fetch.
std::string KabukaShareBaseUrl();
// Path of the file at `path` whatever the case of its name; "" when no file
// is there; a failure naming it when that cannot be told (never taken for "").
platform::Result<std::string> ExistingFile(const std::string& path);
