#pragma once
// The stock categories: one flag bit of a stock's list record each (holdings,
// candidates, groups, user lists, activity states, index membership). The
// registry grid shows the current list with one column per category; a click
// toggles one stock's category, the bulk commands register or release the
// checked categories for a list, and small CSV files carry a category out of
// the program and back in. The exchange's market-segment list sets the market.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/ListIO.h"
#include "platform/TextGrid.h"

struct MeigaraCategory {
  int col;                   // grid column
  const char* header;        // grid title
  const char* checkBox;      // component name of its check box
  const char* caption;       // check box caption ("" for the groups: from the group names)
  const char* word;          // the category's word in the confirmations ("日経", "保有銘柄", ...)
  const char* fillMark;      // mark of the grid fill
  const char* clickMark;     // mark written by a click
  const char* bulkMark;      // mark written by a bulk registration
  const char* msgRegister;   // "一括登録" confirmation
  const char* msgRelease;    // "一括解除"
  const char* msgClearAll;   // "全該当解除"
  const char* fileWord;      // CSV file word; nullptr: not exported
  const char* promptCaption;
  const char* keyword;       // first line of the CSV file
  std::vector<std::string> keywords;  // accepted on import
};

// The 30 categories in the order of the bulk commands and the export.
const std::vector<MeigaraCategory>& MeigaraCategories();
const MeigaraCategory* CategoryByCol(int col);
const MeigaraCategory* CategoryByKeyword(const std::string& keyword);
constexpr int KubunActiveCol = 30;
constexpr int KubunNikkeiCol = 34;
constexpr int KubunTopixCol = 35;

bool CategoryHas(const MeigaraCategory& c, const MeigaraRecordType& r);
void CategorySet(const MeigaraCategory& c, MeigaraRecordType& r);     // 活動: bits 3, 4, 6 cleared
void CategoryClear(const MeigaraCategory& c, MeigaraRecordType& r);   // 活動: put on hold

// The captions of the group and user-list check boxes ("Ａ：" + name, ...), 11.
std::vector<std::string> KubunGroupCaptions();
// Column widths of the registry grid (36).
std::vector<int> KubunColWidths();
// Fills the grid from the current list (each stock's data record is read, and repaired).
void MeigaraKubunGridDisp(TextGrid& grid);
// What the registry grid was filled for, recorded by its window where it
// fills the grid (after MeigaraKubunGridDisp or an import): the master list
// of the data folder in use, whose records its clicks write.
void KubunListFill(store::SubjectHolder& list);
// A click on cell (col, row) of the registry grid: toggles the category of the
// stock whose code the row shows and saves its record into `list`, the master
// list the grid was filled from (refused, naming it, when that is not the
// master list of the data folder in use). True when a record changed.
platform::Result<bool> KubunGridClick(TextGrid& grid, const store::WriteSubject& list, int col, int row);

enum class KubunBulk { Register, Release, ClearAll };
// Runs the bulk command over the checked category columns, one confirmation
// per category (No skips it). Register and Release act on the current list and
// save each changed record; ClearAll works on the master list and saves it whole.
// The confirmations go through `ask`, the window's.
platform::Status KubunBulkRun(platform::Asker& ask, KubunBulk kind, const std::set<int>& checkedCols,
                              TextGrid& grid);

// ---- CSV files --------------------------------------------------------------------------------
// The folder of the category files: DataFolder + "ＣＳＶ/".
std::string KubunCsvFolder();
// One CSV line per member of the current list: "code,name".
std::vector<std::string> KubunCsvLines(const MeigaraCategory& c);
// Whether a path answered at the prompt lies directly in the CSV folder.
bool KubunCsvPathAllowed(const std::string& path);
// Writes one file per checked category (a prompt per file through `ask`,
// Cancel skips it); ends with "終了したよ！！". A category without members
// leaves no file at its path.
platform::Status KubunCsvExport(platform::Asker& ask, const std::set<int>& checkedCols, int32_t today);
// Reads one category file into its category (path: the answer of the open
// dialog, nothing when cancelled): the imported rows fill the grid.
platform::Status KubunCsvImport(const std::optional<std::string>& path, TextGrid& grid);

// ---- market segments ---------------------------------------------------------------------------
// The exchange's market-segment list: DataFolder + "株価/東証新区分銘柄.csv".
std::string SegmentListPath();
// Imports the list into the current list and saves it; a missing file is created empty.
platform::Status SegmentImport();
