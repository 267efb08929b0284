#pragma once
// The stock list window's outputs: the current list printed as a compact
// index of codes and names (or of pairs), and the detailed list written as a
// CSV file into the data folder's "ＣＳＶ" folder.
#include <cstdint>
#include <functional>
#include <string>

#include "lists/MeigaraListCmd.h"
#include "platform/Asker.h"
#include "platform/Status.h"

// ---- printing -----------------------------------------------------------------
// Positions are in units of 2.95 / 2878 of the page width. A stock page holds
// 540 entries in 6 columns of 90 lines (entry lines at y = 15 n + 5, columns
// 160 apart from x = 30); a pair page 90 pairs under a header line (pair
// lines at y = 15 n + 20). Each page is one print job. Gives the pages printed;
// an empty list prints nothing and fails. A print dialog the user cancels is
// told through `ask` and ends the print without a failure (the pages before
// it stay printed).
inline constexpr int ListPrintPerPage = 540;
inline constexpr int ListPrintLines = 90;
platform::Result<int32_t> MeigaraListPrint(platform::Asker& ask);
// The heading of the printed list: the list's own title, without the note
// for new users that the chart's caption carries after it.
std::string ListPrintTitle(const std::string& title);

// ---- CSV ----------------------------------------------------------------------------
std::string MeigaraCsvFolder();  // DataFolder + "ＣＳＶ/"
// A list title as part of a file name: path separators, "..", ":", the
// characters no file name may hold and control characters become "_".
std::string CsvSafeTitle(const std::string& title);
// Folder + the title + the date of bar CurBarIndex as "YYMMDD" + ".csv".
std::string MeigaraCsvDefaultName();
// The answered file name as a path in the CSV folder (a bare name is put
// there); fails for a path outside it.
platform::Result<std::string> MeigaraCsvPathOf(const std::string& answer);
// The CSV text of the detailed list in MeigaraGrid (Shift-JIS, CR LF): the
// header of columns 0 to 23 and one line of 24 fields per stock; a field
// holding "," or '"' is quoted.
std::string MeigaraCsvText();
// Writes it, replacing an existing file in one step.
platform::Status MeigaraCsvWrite(const std::string& path);
// "銘柄CSV File作成": asks the name (the default above) and a Yes/No; then
// showDetailed builds the detailed list in the grid and the file is written.
// False when the user said No.
platform::Result<bool> CSVMeigaraMake(const ListAsk& ask, const std::function<void()>& showDetailed);
