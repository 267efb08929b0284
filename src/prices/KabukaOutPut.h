#pragma once
// Price output: the series of the current stock between two dates, or the bar
// of one date for every stock of the current list, to a text file in the
// folder "ＣＳＶ" of the data folder or to the printer as a paged table.
#include <cstdint>
#include <memory>
#include <string>

#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Printer.h"
#include "platform/Status.h"

// ---- state of the output window ----------------------------------------------
struct KabukaOutPutStateType {
  uint8_t OutPutToPrinter = 0;   // 1 print, 0 file
  int32_t OutPutLineCount = 75;  // data rows per printed page
  std::string OutPutFolder;      // DataFolder + "ＣＳＶ/"
  std::string OutPutFileName;    // the name last built
  int32_t OutPutStartDate = 0;
  int32_t OutPutEndDate = 0;
};
inline KabukaOutPutStateType KabukaOutPutState;
inline const app::StateReset KabukaOutPutStateReset{"prices/KabukaOutPut", [] { app::Renew(KabukaOutPutState); }, app::AtFolderChange::LetGoAll()};
inline uint8_t& OutPutToPrinter = KabukaOutPutState.OutPutToPrinter;
inline int32_t& OutPutLineCount = KabukaOutPutState.OutPutLineCount;
inline std::string& OutPutFolder = KabukaOutPutState.OutPutFolder;
inline std::string& OutPutFileName = KabukaOutPutState.OutPutFileName;
inline int32_t& OutPutStartDate = KabukaOutPutState.OutPutStartDate;
inline int32_t& OutPutEndDate = KabukaOutPutState.OutPutEndDate;

// What the run reads of the window's controls.
struct KabukaOutPutChoice {
  int32_t Kind = 0;         // 0 series of the current stock, 1 one date of the whole list
  int32_t StartDate = 0;    // start picker
  int32_t EndDate = 0;      // end picker
  bool Tab = false;         // tab separator (else comma)
  bool NewestFirst = true;  // print order 遡及 (else 時系列)
};

// Code and name of the current list entry ("" when there is none).
std::string KabukaOutPutCode();
std::string KabukaOutPutName();
// "日足", "週足", "月足", "年足" for the current bar kind.
std::string KabukaOutPutLabel();
// A piece of a file name made safe: path separators, "..", ":" and control
// characters (and the other characters no file name may hold) become "_".
std::string OutPutNamePart(const std::string& text);
// The output folder, created when missing; the failure says which folder
// could not be made ("フォルダー…を作成できません。") and why.
platform::Status KabukaOutPutFolderMake();
// The file name the window shows for the choice (picker dates).
std::string KabukaOutPutShownName(const KabukaOutPutChoice& c);
// The run of the window's button: its questions and messages go to `ask`; a
// file that cannot be written or a print that fails is its failure.
platform::Status KabukaOutPutRun(platform::Asker& ask, const KabukaOutPutChoice& c);

// ---- a printed table ------------------------------------------------------------
// A page of a price table: text placed at x = Trunc(N x width / 2878), in a
// fixed-pitch font sized to the line height.
class PriceTablePrint {
 public:
  PriceTablePrint(const std::string& title, platform::Orientation orientation, bool keepOrientation,
                  int32_t linesPerPage);
  bool Begun() const { return doc_.Begun(); }
  int32_t LineHeight() const { return h_; }
  void Text(int32_t n, int32_t y, const std::string& text);
  void NewPage() { doc_.NewPage(); }
  // Ends the document; fails with the printer's reason.
  platform::Status Finish();

 private:
  platform::PrintDocument doc_;
  double u_ = 0;
  int32_t h_ = 0;
};
