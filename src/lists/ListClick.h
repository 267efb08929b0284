#pragma once
// What the stock list window's grid commands share, for the stock cells
// (lists/MeigaraListCmd.h) and the pair cells (lists/MeigaraSayaCmd.h) alike:
// how a command asks the user, the click it answers and what the window does
// after it, and the reading of a typed number.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/DialogTypes.h"
#include "platform/Status.h"
#include "store/MeigaraDataIO.h"

// What a command asks.
struct ListAsk {
  // Input box: Cancel gives back the default.
  std::function<std::string(const std::string& caption, const std::string& prompt, const std::string& def)> InputBox;
  // Input query: Cancel gives nothing.
  std::function<std::optional<std::string>(const std::string& caption, const std::string& prompt,
                                           const std::string& preset)>
      InputQuery;
  std::function<bool(const std::string& text)> YesNo;
  std::function<platform::DialogResult(const std::string& text)> YesNoCancel;
  std::function<std::optional<std::string>(const std::string& caption, const std::string& folder,
                                           const std::string& filter)>
      OpenFile;
  std::function<void(const std::string& text)> Tell;            // a message box
  std::function<void(const std::string& caption)> Caption;       // the window's caption
};

// Keys held with a click.
enum : uint8_t { ClickShift = 1, ClickCtrl = 2, ClickAlt = 4 };

// What the window does after a click.
enum class ListClickOutcome : uint8_t {
  None,          // nothing to show
  Repaint,       // cells changed
  OpenChart,     // release the window and show the stock at CurMeigaraIndex on the chart
  OpenChartFai,  // close the window, price axis back to automatic, then the chart
  OpenSpreadChart,  // release the window and show pair CurSayaIndex on the spread chart
  SayaChartDraw,    // cells changed; the spread chart drawn again
  SayaListShow,     // the pair list shown again (SayaListDisp)
};

struct ListClick {
  int col = 0, row = 0;
  uint8_t keys = 0;  // ClickShift | ClickCtrl | ClickAlt
  const ListAsk* ask = nullptr;
};

// An answer typed into a cell, read by the one reader of typed numbers
// (ReadNumber: full-width digits and separators in groups of three taken);
// a text that is no number within [lo, hi] is refused naming `box` and the text.
platform::Result<int32_t> ListAnswerInt(const std::string& answer, const std::string& box, int32_t lo, int32_t hi);

// The current stock (list position, code and slot, and its stock data record
// in memory), taken before a command of the list window moves the position.
// The chart shows that stock: a command that does not show another one puts
// it back, and a command that reorders or rebuilds the list finds it again.
struct ChartStockKeep {
  int32_t index = 0, code = 0, slot = 0;
  int32_t listCode = 0, listSlot = 0;  // the stock at the position (0: the position names none)
  MeigaraDataRecordType data{};
  static ChartStockKeep Take();
  // Position, code and slot as they were; the stock data record too when the
  // command left another stock's in memory.
  void Restore() const;
  // After the list was reordered or rebuilt: the position of the same stock
  // (none, 9999, when it left the list; the chart then shows it by its code).
  void Follow() const;
};
