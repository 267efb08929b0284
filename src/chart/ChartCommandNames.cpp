// The chart's commands by name: the key windows' buttons and the list menus
// call them through the chart's command table. A command that is a key of the
// chart presses that key, so that it does what the key does. The stock-list
// commands the keys reach by name are bound here to the list code.
#include "chart/ChartCommands.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartKey.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ChartModeCmds.h"
#include "chart/ChartPointer.h"
#include "chart/ChartQuote.h"
#include "chart/ChartViewKeys.h"
#include "chart/KeyBdNb.h"
#include "chart/KeyPrefix.h"
#include "lists/ListMake.h"
#include "lists/MeigaraMark.h"
#include "app/Navigator.h"
#include "platform/VirtualKeys.h"

#include <string>

namespace {
void Press(int key, uint8_t shift) { ChartKeyCommand(key, shift); }
}  // namespace

void RegisterChartCommands() {
  using Void = nav::Key<void()>;
  nav::Register(nav::Key<bool(int, uint8_t)>{"KeyPrefixKey"}, KeyPrefixKey);
  nav::Register(nav::Key<void(int, uint8_t, int32_t)>{"NumberKeyCommand"}, NumberKeyCommand);
  nav::Register(Void{"KeyRefWindowToggle"}, KeyRefWindowToggle);
  nav::Register(Void{"HoldingCycle"}, HoldingCycle);
  const struct {
    const char* name;
    bool (*make)();
  } makers[] = {
      {"KakoSyoyuListMake", KakoSyoyuListMake},
      {"KariokiListMake", KariokiListMake},
      {"OrderMeigaraListMake", OrderMeigaraListMake},
      {"UpMeigaraListMake", UpMeigaraListMake},
      {"QvzSignalListFilter", QvzSignalListFilter},
  };
  for (const auto& m : makers) nav::Register(nav::Key<bool()>{m.name}, m.make);
  const struct {
    const char* name;
    void (*run)();
  } commands[] = {
      {"AshiStepLeft", AshiStepLeft},
      {"AshiStepRight", AshiStepRight},
      {"AshiCycle", AshiCycle},
      {"CandleStyleCycle", CandleStyleCycle},
      {"ChannelLineToggle", ChannelLineToggle},
      {"Day5QvzLineToggle", Day5QvzLineToggle},
      {"Day5QvzToggle", Day5QvzToggle},
      {"DayCountModeToggle", DayCountModeToggle},
      {"DekidakaChartToggle", DekidakaChartToggle},
      {"DisplayPresetNext", DisplayPresetNext},
      {"DisplayPresetPrev", DisplayPresetPrev},
      {"FiveMonthBoldToggle", FiveMonthBoldToggle},
      {"FreeLineModeCycle", FreeLineModeCycle},
      {"GraphTypeCycle", GraphTypeCycle},
      {"HighLowLineToggle", HighLowLineToggle},
      {"HitomeKinkoToggle", HitomeKinkoToggle},
      {"JogeLineToggle", JogeLineToggle},
      {"LogMultiplierInput", LogMultiplierInput},
      {"OlderGenerationBack", OlderGenerationBack},
      {"OlderGenerationForward", OlderGenerationForward},
      {"OwarineChartToggle", OwarineChartToggle},
      {"PairHoldingStockList", PairHoldingStockList},
      {"QuotePageOpen", QuotePageOpen},
      {"QvzLinesToggle", QvzLinesToggle},
      {"SantenChargeListCycle", SantenChargeListCycle},
      {"SantenSignToggle", SantenSignToggle},
      {"SeisekiListCycle", SeisekiListCycle},
      {"SettingsWindowOpen", SettingsWindowOpen},
      {"SplitAdjustToggle", SplitAdjustToggle},
      {"ThickCandleToggle", ThickCandleToggle},
      {"ThickChannelLineToggle", ThickChannelLineToggle},
      {"ThickJogeLineToggle", ThickJogeLineToggle},
      {"ThickQvzLineToggle", ThickQvzLineToggle},
      {"ThickVolumeToggle", ThickVolumeToggle},
      {"TimeAxisToggle", TimeAxisToggle},
      {"TrendListCycle", TrendListCycle},
      {"TrendMarkCycle", [] { ChartCommandDo(TrendMarkCycle); }},
      {"VolDispCycle", VolDispCycle},
      {"WatariModeToggle", WatariModeToggle},
      {"WhatIfToggle", WhatIfToggle},
      {"YamaTaniModeCycle", YamaTaniModeCycle},
      {"ZenGamenCycle", ZenGamenCycle},
  };
  for (const auto& c : commands) ChartCommandRegister(c.name, c.run);
  // Commands that are a key of the chart in a given state.
  const struct {
    const char* name;
    int key;
    uint8_t shift;
  } keys[] = {
      {"BrickChartToggle", platform::VK_NEXT, 0},
      {"PlanPanelSwap", platform::VK_PRIOR, 0},
      {"HalfYearForward", platform::VK_PRIOR, platform::ssShift},
      {"HalfYearBack", platform::VK_NEXT, platform::ssShift},
      {"TradeLineModeStep", 'U', 0},
      {"YamaTaniLevelsToggle", 'Y', 0},
      {"WhatIfNextOpenToggle", 'T', platform::ssShift},
      {"WhatIfSpaceCycle", platform::VK_SPACE, 0},
      {"WhatIfSpaceBack", platform::VK_SPACE, platform::ssShift},
      {"SayaChartLineBoldStep", platform::VK_OEM_7, platform::ssShift},
  };
  for (const auto& k : keys) ChartCommandRegister(k.name, [key = k.key, shift = k.shift] { Press(key, shift); });
  for (const char* list : {"鞘基本", "鞘任意", "鞘注目", "鞘買候補", "鞘仕掛"}) {
    // named as the menu item calls it: "PairListStockList(鞘基本)"
    const std::string name = std::string("PairListStockList(") + list + ")";
    ChartCommandRegister(name, [list] { PairListStockList(list); });
  }
}
