#pragma once
// Kinds the windows hand each other: the bar kind, the chart context and the
// opener tags. Only the bar kind's text leaves the program (the anomaly list
// names it), so only it has a text.
#include <cstdint>

// Bar kind of the price store and the chart.
enum class AshiType : uint8_t { Day, Week, Month, Year };
// "Day", "Week", "Month", "Year".
const char* AshiText(AshiType ashi);

// The chart context in force, set by whoever opens the chart.
enum class ChartKindType : uint8_t {
  None,
  Kabuka,       // the stock chart (first use, chart and price windows)
  Saya,         // pair context: pair-mode title screen, pair lists, spread chart
  SayaChartA,   // the stock chart shows leg A of the current pair
  SayaChartB,   // ... leg B
  SayaChartAB,  // ... both legs
};
// Pair context (any of the Saya kinds).
constexpr bool IsSayaKind(ChartKindType k) { return k >= ChartKindType::Saya; }
// The stock chart shows a pair leg.
constexpr bool IsSayaLegKind(ChartKindType k) { return k >= ChartKindType::SayaChartA; }

// Opener tags: the window that opened another, so that its exit gives the
// screen back to it (nav::ReturnTo). None: the title screen.
enum class OpenerTag : uint8_t {
  None,
  Title,          // the main menu's title screen
  SayaTitle,      // the main menu in pair mode (the pair book)
  Chart,          // the stock chart
  SayaChart,      // the spread chart
  TamaCho,        // the position book
  OrderForm,      // the order window
  RtDaylyKabuka,  // the time-series window
  ListSelct,      // the list maker's list selection
  Liner,          // the list maker's linear-correlation screen
};
