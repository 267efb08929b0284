#pragma once
// The daily price read: the read driver over the days, the source choice
// that runs the collectors, the day-archive download and the day-file
// checks, and the core part of the price-acquisition window's commands.
// Its state and status lines are in prices/KabukaGtState.h.
#include <cstdint>
#include <string>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "prices/KabukaGtState.h"

// ---- the read ----------------------------------------------------------------
// The daily read: mode 1 = re-read over startDate..endDate (0 = today).
// Questions and messages of the read (the upload offer) go to `ask`.
platform::Status HiashiKabukaRead(platform::Asker& ask, uint8_t mode, int32_t startDate, int32_t endDate);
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
// Whether a daily read at `minutes` past midnight of `today` asks for the day
// file of `day`: a trading day up to today, today itself only once its close
// is out (before that the read passes it over without counting it as failed).
bool KabukaDayDue(int32_t day, int32_t today, int32_t minutes);
// The source choice for the day being read: collects, checks, packs and
// offers the upload of the day file. `chosen`, when given, receives the
// choice made (LaterToday: the day has not closed yet, nothing was collected;
// the caller tells the user with KabukaLaterTodayInform).
platform::Status KabukaSourceSelect(platform::Asker& ask, uint8_t pass, uint8_t offerUpload,
                                    KabukaCollect* chosen = nullptr);
// Tells the user that today's (D's) closing prices are not out yet.
void KabukaLaterTodayInform(platform::Asker& ask, int32_t D);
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
// Fetches the day archive of the day being read from the price-sharing
// service into the prices folder when it is not there; a failure when
// whether it is there cannot be told (nothing is fetched over it then).
platform::Status KabukaArchiveDownload(uint8_t source, int32_t unused1 = 0, int32_t unused2 = 0);
// The archive test: true when the file at path was deleted as no archive; a
// file that cannot be read is a failure naming it, and stays.
platform::Result<bool> KabukaArchiveReject(uint8_t source, const std::string& path);
platform::Result<bool> DayFileCheck(int32_t firstCode, const std::string& path);

