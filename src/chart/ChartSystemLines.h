#pragma once
// Trade-system lines over the price area: PBR levels, the peak/trough swing
// analysis with its stop prices and statistics, the 5-day QVZ band method,
// parabolic, safe-zone, channel and chandelier lines, the order targets and
// loss-cut levels of the trade records, the trade lines and the what-if lines
// of the results file, the ratio lines and the computed-date mark.
#include <cstdint>
#include <string>
#include <vector>

#include "app/State.h"

struct SystemLinesStateType {
  // Peak/trough display: 1 marks, 2 excess marks, 4 decision levels, 8 statistics.
  uint8_t YamaTaniMode = 0;
  int32_t YamaTaniBairitu = 0;  // reversal percent; 0 is taken as 8
  int32_t StopOrderPrice = 0;   // stop price the peak/trough analysis leaves
  int32_t YamaTaniBuyTarget = 0, YamaTaniSellTarget = 0;
  // Loss-cut prices of the counted long and short trade records (hundredths).
  int32_t StopLossBuyPrice = 0, StopLossSellPrice = 0;
  int32_t SafeZoneMultiplier = 0;  // tenths, in force for the current stock
  int32_t LineWidthSaved = 1;
  // The what-if results file met by the last draw could not be read (its path).
  std::string WhatIfUnreadable;
};
inline SystemLinesStateType SystemLinesState;
inline const app::StateReset SystemLinesStateReset{
    "chart/ChartSystemLines", [] { app::Renew(SystemLinesState); },
    app::AtFolderChange::LetGoAllBut("the peak and trough display the user chose", [] {
      const uint8_t mode = SystemLinesState.YamaTaniMode;
      const int32_t rate = SystemLinesState.YamaTaniBairitu;
      app::Renew(SystemLinesState);
      SystemLinesState.YamaTaniMode = mode;
      SystemLinesState.YamaTaniBairitu = rate;
    })};
inline uint8_t& YamaTaniMode = SystemLinesState.YamaTaniMode;
inline int32_t& YamaTaniBairitu = SystemLinesState.YamaTaniBairitu;
inline int32_t& StopOrderPrice = SystemLinesState.StopOrderPrice;
inline int32_t& YamaTaniBuyTarget = SystemLinesState.YamaTaniBuyTarget;
inline int32_t& YamaTaniSellTarget = SystemLinesState.YamaTaniSellTarget;
inline int32_t& StopLossBuyPrice = SystemLinesState.StopLossBuyPrice;
inline int32_t& StopLossSellPrice = SystemLinesState.StopLossSellPrice;
inline int32_t& SafeZoneMultiplier = SystemLinesState.SafeZoneMultiplier;
inline int32_t& LineWidthSaved = SystemLinesState.LineWidthSaved;

// ---- peak/trough analysis ----------------------------------------------------------
// One confirmed turn: a peak (at bar Bar, price Price) confirmed at bar
// ConfirmBar by a close below Threshold, or a trough confirmed by a close above it.
struct YamaTaniTurn {
  bool Peak = false;
  int32_t Bar = 0, Price = 0, ConfirmBar = 0, Threshold = 0;
};
struct YamaTaniScanResult {
  std::vector<YamaTaniTurn> Turns;
  int32_t Count = 0;  // swings counted
  float ProfitSum = 0, RateSum = 0, ExcessSum = 0, ExcessRateSum = 0, DaysSum = 0, ExcessDaysSum = 0;
  int32_t PeakBar = 0, TroughBar = 0;  // bars of the last peak and trough met
  int32_t Direction = 0;               // <0 after a peak confirmation, else rising
  int32_t StopOrderPrice = 0;          // the body tracking after the last bar
  bool Scanned = false;                // some bar was scanned
};
// Scans bars first+1 .. last (bars without a date skipped) with reversal percent p.
YamaTaniScanResult YamaTaniScan(int32_t first, int32_t last, int32_t p);
// Swing analysis over the visible bars (bar 0, from at least bar 2 x span) or
// the single bar `bar`; draws what YamaTaniMode asks for and leaves the
// targets and StopOrderPrice. rate: average swing rate, count: swings.
void YamaTaniDraw(int32_t bar, int32_t span, float& rate, int32_t& count);

// ---- order targets of the trade records -----------------------------------------
enum class OrderTargetKind : uint8_t {
  BuyTargetPrice,   // 買目標株価
  SellTargetPrice,  // 売目標株価
  CurrentPrice,     // 現在時価
  BuyStop,          // 買ストップ株価
  SellStop,         // 売ストップ株価
  AddOn,            // 追加仕込
  Reversal,         // 反転仕込
  BuyTarget,        // 買目標
  StopLoss,         // ＳｔｏｐＬｏｓｓ
  SellTarget,       // 売目標
};
// The order in which the lines and the panel rows list the targets.
inline constexpr OrderTargetKind OrderTargetRowOrder[] = {
    OrderTargetKind::BuyTargetPrice, OrderTargetKind::SellTargetPrice, OrderTargetKind::BuyStop,
    OrderTargetKind::SellStop,       OrderTargetKind::AddOn,           OrderTargetKind::Reversal,
    OrderTargetKind::BuyTarget,      OrderTargetKind::StopLoss,        OrderTargetKind::SellTarget};
// True while the trade records show their targets (bit 1 of byte +10 of record 11).
bool OrderTargetsShown();
// A target in yen (those kept in hundredths rounded); 0 = not set.
int32_t OrderTargetYen(OrderTargetKind kind);
const char* OrderTargetLabel(OrderTargetKind kind);

// ---- the driver ------------------------------------------------------------------------
// Every switched-on system; x the right-hand panel's left edge, y its running
// text line (advanced by the rows written here). `panelRows` false: the
// column is the plan panel's, and the peak/trough figures and the computed
// date are not written into it.
void SystemLinesDraw(int32_t x, int32_t colWidth, int32_t lineHeight, int32_t& y, bool panelRows = true);

// The computed date of the current list entry when the computed-date mark is
// due (it differs from the current bar's period date; never for yearly bars);
// 0 otherwise.
int32_t CalcDateMarkDue();
