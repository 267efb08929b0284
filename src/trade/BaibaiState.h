#pragma once
// Process state of the trade record window and its order targets: the date a
// new entry gets, the stop the stop rules computed, the direction before the
// last change, the texts of the target controls, and the booking handed to
// the entry window that is waiting for the entry to be stored.
#include <cstdint>
#include <string>

#include "app/State.h"

// The target controls of the window as texts (the window shows them as they
// are; the handlers read them back as the user left them).
struct BaibaiTargetTexts {
  std::string OrderSetei, OrderCaption = "決裁目標";   // target price and its rule
  std::string OrderTring, HantenTrng;                  // trailing buy and sell targets
  std::string Tuika, TuikaCaption = "追加仕込";        // add-on price and rule
  std::string Hanten, HantenCaption = "反転仕込";      // reversal price and rule
  std::string Direction;                               // "買仕掛", "売仕掛" or empty
  std::string StopRegist, StopSettei, IjyoIka = "以下";
  std::string StopTring;                               // trailing stop loss
  std::string GenzaiJika;                              // current price by hand
  std::string BtnOrder = "非表示";                     // "表示" / "非表示"
};

// An entry handed to the entry window: marked booked once the book holds it.
struct BaibaiPendingBooking {
  int32_t Code = 0;
  int32_t Record = 0;  // 1..10
  int32_t Pstn = 0;    // the id the book entry got
  uint16_t Hizuke = 0;
  int32_t Kabuka = 0;
  uint16_t Kabusu = 0;
};

struct BaibaiViewStateType {
  int32_t BaibaiEntryDate = 0;         // trade date of a new entry; kept while the program runs
  std::string NextDayCaption = "翌立会日";  // "翌立会日" / "当日"
  std::string JikaText;                // the header's current price
  int32_t BaibaiStopValue = 0;         // whole yen
  std::string BaibaiPrevDirection;
  BaibaiTargetTexts Target;
  BaibaiPendingBooking Pending;
};
inline BaibaiViewStateType BaibaiViewState;
inline const app::StateReset BaibaiViewStateReset{"trade/BaibaiView", [] { app::Renew(BaibaiViewState); }, app::AtFolderChange::LetGoAllBut(
    "the entry date the trade-record window proposes next; its working copy goes",
    [] {
      const int32_t entryDate = BaibaiViewState.BaibaiEntryDate;
      app::Renew(BaibaiViewState);
      BaibaiViewState.BaibaiEntryDate = entryDate;
    })};
inline int32_t& BaibaiEntryDate = BaibaiViewState.BaibaiEntryDate;
inline int32_t& BaibaiStopValue = BaibaiViewState.BaibaiStopValue;
inline std::string& BaibaiPrevDirection = BaibaiViewState.BaibaiPrevDirection;
inline BaibaiTargetTexts& BaibaiTarget = BaibaiViewState.Target;
