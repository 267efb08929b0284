#pragma once
// The day price file: one CSV line per stock and trading day, and its parser.
#include <cstdint>
#include <string>

#include "platform/Status.h"

// A day file holds one line per listed stock, well under 1 MB; a file longer
// than this is no day file and is not read into memory.
constexpr int64_t DayFileMaxBytes = int64_t{16} << 20;

// Status of a parsed line.
constexpr int32_t DayLineAccepted = 0;
constexpr int32_t DayLineSkipped = 9999;   // a line the file may hold (flagged, suspended, blank date)
constexpr int32_t DayLineRefused = 9998;   // a line that cannot be stored faithfully

// Parses one line into bar 0 of BarArray (the caller clears it first).
// The line is consumed. `code` receives the code as soon as it is read (the
// import passes CurMeigaraCode). A refused line leaves its reason in
// `refuseReason` and the raw price texts in `rawPrices` ("open,high,low,close").
// A split the line announces is logged; fails only when the log cannot be written.
platform::Status KabukaDayLineParse(int32_t readDate, std::string& line, std::string& name, int32_t& code,
                                    int32_t& status, std::string& dateText, std::string& market,
                                    std::string* refuseReason = nullptr, std::string* rawPrices = nullptr);

// Day-file names relative to the data folder.
std::string DayFileName(char letter, int32_t date);     // "株価/Y231215.csv"
std::string DayArchiveName(char letter, int32_t date);  // "株価/Y231215.lzh"

