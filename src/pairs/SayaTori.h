#pragma once
// The spread launcher "鞘取": the grid beside the pair entry form where the
// two screenings show what they found, the eligible stocks (the current
// stock list) or the pair combinations (the loaded pair list). The core
// keeps the grid model, the texts of the window's canvas, the view (by the
// caption the last set-up wrote), and the commands: header clicks sort, a
// click on an eligible stock's category cell marks or unmarks it, F5 shows
// the last result again. The screenings themselves run through
// SayaTekikakuExecute / SayaKumiawaseExecute, which make the lists the runs
// take and fill the grid from what they found.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "app/State.h"
#include "pairs/SayaKumiawase.h"
#include "pairs/SayaTekikaku.h"
#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/WriteSubject.h"

namespace saya {

inline constexpr const char* kToriCaption = "鞘取";
inline constexpr const char* kToriTekikakuCaption = "鞘適格銘柄";
inline constexpr const char* kToriKumiawaseCaption = "鞘組合";
// The entry form's captions in its two screening layouts.
inline constexpr const char* kSentakuTekikakuCaption = "鞘銘柄選択";
inline constexpr const char* kSentakuKumiawaseCaption = "鞘組合";

// A text of the launcher's canvas.
struct ToriText {
  int32_t x = 0, y = 0;
  std::string text;
  int32_t size = 10;
  bool red = false;
};

struct SayaToriStateType {
  std::string Caption = kToriCaption;  // the view marker
  std::string FaceCaption;             // the entry form's caption ("" when it does not exist)
  TextGrid Grid;
  // The eligible view's rows: the stock each was filled for (row r at r - 1).
  std::vector<store::SubjectHolder> Rows;
  int32_t TopRow = 1;
  // Height, width, top, left recorded when the launcher was hidden.
  int32_t SayaToriBounds[4] = {0, 0, 0, 0};
  // The universe of the last eligibility run (1 東京１部, 2 日経２２５, 4 TOPIX１００, 8 銘柄リスト).
  int32_t SayaUniverseFlags = 0;
  // The canvas: fixed texts of the view and the run's lines (status, progress, end).
  std::vector<ToriText> Texts;
  bool Running = false;
  int32_t FaceMethod = 0;  // the combination method of the last set-up or run (2: 同業種組合)
};
inline SayaToriStateType SayaToriState;
inline const app::StateReset SayaToriStateReset{
    "pairs/SayaTori", [] { app::Renew(SayaToriState); },
    app::AtFolderChange::LetGoAllBut("the launcher's bounds in memory", [] {
      int32_t bounds[4];
      std::copy(std::begin(SayaToriState.SayaToriBounds), std::end(SayaToriState.SayaToriBounds), bounds);
      app::Renew(SayaToriState);
      std::copy(std::begin(bounds), std::end(bounds), SayaToriState.SayaToriBounds);
    })};

enum class ToriView : uint8_t { None, Tekikaku, Kumiawase };
// The view by the launcher's caption (or the entry form's, while it exists).
ToriView SayaToriView();

// Layouts written by the panel set-ups: caption, columns, widths, headers, title.
void SayaTekikakuGridLayout();
void SayaKumiawaseGridLayout();
// Sum of the grid's column widths, as the set-ups size the window by.
int32_t SayaToriGridWidth();
// The width the view's layout gives a column (its letters 13 pixels high).
int32_t SayaToriLayoutColWidth(int32_t col);

// The eligible view from the current stock list.
void SayaTekikakuGridDisp();
// The combination view from the loaded pair list.
void SayaKumiawaseGridDisp();

// Sets a canvas line (replaces the text at the same place).
void SayaToriTextSet(int32_t x, int32_t y, const std::string& text, int32_t size = 10, bool red = false);

// A click on a cell of the grid: header rows sort the view, the category
// cell of an eligible stock (column 3) marks or unmarks it in the master
// list. A failed save changes nothing and comes back.
platform::Status SayaToriGridClick(int32_t col, int32_t row);

// "F5 抽出再表示".
platform::Status SayaToriRedisp();

// ---- the runs ------------------------------------------------------------------------------------

// The universe list of an eligibility run: with 8 ("銘柄リスト") the named
// list of `listKind` ("銘柄区分" item 0..7), else 東京１部 / 日経２２５ / TOPIX１００.
bool SayaUniverseListMake(int32_t universe, int32_t listKind);

// The eligibility run as the panel starts it: refusals first (nothing is
// changed by a refused run), then the universe list, the run, and the grid.
platform::Result<TekikakuOutcome> SayaTekikakuExecute(const TekikakuParams& p, int32_t listKind,
                                                      const TekikakuBetween& between = {});

// The lists of a combination method (0..4) as the run pairs them.
KumiawaseLists SayaKumiawaseListsMake(int32_t method);
// The combination run as the panel starts it; the grid shows the run's pairs.
platform::Result<KumiawaseOutcome> SayaKumiawaseExecute(const KumiawaseParams& p,
                                                        const KumiawaseBetween& between = {});
// Grid rows from an eligibility run's stocks so far (rows 1 on).
void SayaTekikakuRowsShow(const TekikakuOutcome& soFar);
// Grid rows from a run's pairs so far (rows 2 on).
void SayaKumiawaseRowsShow(const KumiawaseOutcome& soFar);

}  // namespace saya
