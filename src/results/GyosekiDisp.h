#pragma once
// The results window's texts as row models: the header line, the summary grid
// of company figures and the two results grids (non-consolidated rows 1..100,
// consolidated rows 101..200), built from GyosekiBuf, MeigaraData and the
// current list entry; and the window's commands that change them (new rows
// F5/F6/F7, capital and ratios F1, clicks on the summary and consolidated
// grids, the continuous browsing F9/F10). The window only draws the models
// and asks the user through the Prompt it passes in.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/ListIO.h"
#include "store/WriteSubject.h"

// A text drawn on the window surface at (x, y); kept until replaced, so a
// repaint draws it again.
struct OverlayText {
  int x = 0, y = 0;
  std::string text;
  bool white = false;  // on a white brush (messages), else the button face
};

struct GyosekiViewModel {
  TextGrid Kiho;   // summary grid, 15 x 10, no fixed rows
  TextGrid Gyoseki;   // non-consolidated rows, 17 x 101, titles in row 0
  TextGrid Renketu;   // consolidated rows, 17 x 101
  // The consolidated grid's row that holds the row a cell edit stored (the
  // rows are kept in period order, so a new one moves): the window shows it
  // and selects it. 0 when the last edit left no row to show.
  int RenketuEditedRow = 0;
  std::string Caption;
  std::vector<OverlayText> Header;  // header line, base date, legend, messages
  // What the panels were filled for: the data folder, the stock and its slot
  // (the rows in hand when the window was filled). Every save of the window
  // goes to that stock, or is refused.
  store::SubjectHolder Shown;  // the stock shown: its code and slot
  // The master list's record of the stock shown while the list in hand does
  // not hold it (read when needed; the entry in hand is used otherwise).
  MeigaraRecordType Outside{};
  GyosekiViewModel();
};

// Records the current stock (the one whose rows the opening read) as the one
// the window shows; called when the window is filled. Every command that
// saves first checks that what it would write is that stock's, in that data
// folder: the rows in hand, and its own entry in the list in hand (found by
// its code, whose grade and unit it saves), wherever the list position
// stands. When another window has moved the rows, or put a list without the
// stock in hand, the command asks nothing and refuses, naming the stock.
void GyosekiShownTake(GyosekiViewModel& v);

// Places an overlay text, replacing an earlier one at the same place.
void OverlayPut(std::vector<OverlayText>& texts, int x, int y, std::string text, bool white = false);

// The texts as drawn, in order of place: those of the header line (y 5)
// without their trailing blanks, each moved right where the text before it
// would run into it (`width` measures a text as drawn, `gap` pixels apart);
// the empty ones left out. The other texts stay where they are.
std::vector<OverlayText> OverlayLayout(const std::vector<OverlayText>& texts,
                                       const std::function<int(const std::string&)>& width, int gap = 6);

// "基準日" + date, or "基準日 未設定".
std::string KijunDateText();

// Caption and header line of the current stock; screenWidth gives the places.
void GyosekiHeaderDraw(GyosekiViewModel& v, int screenWidth);
// Summary grid of the current stock. Takes the newest EPS into MeigaraData
// when it has none and the list gives no PER, and the latest dividend.
void KihoGridFill(GyosekiViewModel& v);
// The summary with its header, the pseudo-codes' data cleared first, and the
// stock data and list entry saved (one transaction): those of the stock shown
// (the list entry only when the list in hand holds it).
platform::Status KihoGridShosaiDisp(GyosekiViewModel& v, int screenWidth);
// Results grids; they grade the rows (GyosekiSeisekiUpdate) on the way.
// windowHeight places the legend of the non-consolidated grid.
void GyosekiGridDisp(GyosekiViewModel& v, int windowHeight);
void RenketuGridDisp(GyosekiViewModel& v);
// The non-consolidated grid with every row, as the row entry shows it.
void GyosekiEditViewFill(GyosekiViewModel& v);

// Texts used by more than one panel.
std::string SharesText(int32_t thousands);              // 9,800千株 / 25,000万株 / 15億株, width 10
std::string OkuText(double millions, bool decimalUnder10, double compared);  // 億 format, width 10

// ---- commands ----------------------------------------------------------------------
// Asks the user: caption, prompt text, default. Empty when cancelled.
using Prompt = std::function<std::optional<std::string>(const std::string& caption, const std::string& prompt,
                                                        const std::string& def)>;

enum class RowEntryKind { Jiki, Touki, Zenki };  // F5 next term, F6 current term, F7 previous term
// The period and kind a new row gets; fails when the stock has no period yet.
// A period of 29 February steps to the 28th in a year without it.
platform::Result<std::pair<uint16_t, uint16_t>> RowEntryPeriod(RowEntryKind kind);
// F5/F6/F7: the rows move down, row 100 is prepared and its six values asked.
// Cancel or a refused answer leaves buffer, stock data and files as before
// (the result tells which); OK tidies, regrades, redraws and saves.
enum class EntryOutcome { Saved, Cancelled };
platform::Result<EntryOutcome> GyosekiRowEntry(GyosekiViewModel& v, RowEntryKind kind, const Prompt& ask,
                                                int screenWidth, int windowHeight);
// F1: capital, shares and three ratios; cancel keeps a value; saved at the end.
platform::Status ShihonInput(GyosekiViewModel& v, const Prompt& ask);
// A click on the summary grid's cell (col, row); cancel changes nothing.
platform::Status KihoCellEdit(GyosekiViewModel& v, int col, int row, const Prompt& ask, int screenWidth,
                                 int windowHeight);
// A click on the consolidated grid's cell (col, grid row); cancel changes nothing.
platform::Status RenketuCellEdit(GyosekiViewModel& v, int col, int gridRow, const Prompt& ask, int screenWidth,
                                 int windowHeight);

// F9/F10: walks the list from the stock after the current one to the first
// whose results input date is before the base date (or to the end).
enum class WalkEnd { Rearmed, StoppedOn, PastEnd };
WalkEnd GyosekiRenzokuWalk(const std::function<void()>& pump);
// Reads the current stock's results, tidies both halves and fills all panels
// (the window then shows that stock).
platform::Status GyosekiShowCurrent(GyosekiViewModel& v, int screenWidth, int windowHeight);

// F4: the code typed; the master list becomes the current list. Unknown code:
// the current stock stays (false, message set).
struct OtherCodeOutcome {
  bool show = false;       // the chart should show the new current stock
  std::string message;     // code + "はありません  " when not found
};
platform::Result<OtherCodeOutcome> TaMeigaraSelect(const std::string& answer);
