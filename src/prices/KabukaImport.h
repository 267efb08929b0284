#pragma once
// Day-file import into the price store, past-year copies and the n-bars-back
// date arithmetic of the period-bar synthesis.
#include <cstdint>
#include <string>

#include "platform/Status.h"

// Ring positions of the day being read, from the header values in memory.
struct KabukaImportPositions {
  int32_t Day = 0;    // 0: too far from the stored day, no daily record
  int32_t Week = 0;
  int32_t Month = 0;
  int32_t Year = 0;
};
KabukaImportPositions KabukaImportPositionsGet(int32_t date);

// Outcome of one import.
enum class KabukaImportResult {
  Complete,     // last line 9997 or above: header moved, files kept
  Incomplete,   // every line written, header and files untouched
  Interrupted,  // RunFlag cleared
  Ended,        // a code missing in the N pass, or a new listing not found
};

// What one import met: the grounds of a file that was not taken in.
struct KabukaImportNote {
  int32_t Accepted = 0;  // stock lines stored
  int32_t Refused = 0;   // lines refused (in the anomaly file)
  int32_t LastCode = 0;  // code of the last line read (0: none had one)
  int32_t Unlisted = 0;  // the code that ended the import
};
// Why a file with this outcome was not taken in, for the user ("" when it was).
std::string KabukaImportReason(KabukaImportResult r, const KabukaImportNote& note, uint8_t pass);

// Imports one day file (path relative to the data folder or absolute).
// Expects the price-file set open, KabukaYomikomiDate = the file's day and the
// master list as the current list.
platform::Result<KabukaImportResult> KabukaDayFileImport(int32_t reReadStart, uint8_t pass, const std::string& dayFile,
                                       int32_t& newListings, KabukaImportNote* note = nullptr);

// The day files (and their archives) that a read took in and left in the
// prices folder, because it ended after the day's commit and before its files
// were kept: each goes where the import of its day keeps them, and is not
// read again. A file is known as read by what the day's commit recorded of
// it (its size and bytes), never by its name: any other file of a stored day
// (a corrected or re-issued one) stays in the prices folder, and the kept
// copy of the file read stays as it is. Only days before `firstRead`, the
// first day the read reads (a re-read reads its days again from their
// files), and within the daily ring. Expects the price-file set open. With
// no file of such a day there, nothing is looked at further, nor told. A
// record another data folder wrote (a copy of the folder) knows no file of
// this one: the files of such days stay where they are, named in the read's
// report (KabukaReadReportType::LeftByOtherRecord), and no read moves them.
void KabukaStoredDayFilesKeep(int32_t firstRead);

// Copies the live daily ("Day") or weekly ("Week") rings of every listed stock
// into the past-year folder, newest record at position 1000.
platform::Status KabukaKakoArchive(int32_t dayRingPos, int32_t weekRingPos, int32_t fromDate,
                       const std::string& folder, uint8_t pass, int32_t toDate);

// The date n bars back from date for the bar kind in CurAshi.
int32_t AshiWindowStart(int32_t date, int32_t n);

// Market flags of a market text: adds to torihiki / shijo.
void KabukaMarketFlags(const std::string& market, uint8_t& torihiki, uint8_t& shijo);
