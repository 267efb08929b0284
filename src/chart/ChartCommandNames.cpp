// The chart's commands by name: the key windows' buttons and the list menus
// call them through the chart's command table. A command that is a key of the
// chart presses that key, so that it does what the key does. The stock-list
// commands the keys reach through the navigator are bound by the lists
// (RegisterListsCommands).
#include "chart/ChartCommands.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartKey.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ChartModeCmds.h"
#include "chart/ChartPointer.h"
#include "chart/ChartQuote.h"
#include "chart/ChartViewKeys.h"
#include "chart/ChartDraw.h"
#include "chart/ChartSubject.h"
#include "app/Navigator.h"
#include "platform/VirtualKeys.h"

#include <string>

namespace {
void Press(int key, uint8_t shift) { ChartKeyCommand(key, shift); }
}  // namespace

void RegisterChartCommands() {
  // What the other areas may ask of the chart window (nothing while it is not open).
  nav::Register(nav::ChartWindowExists, [] { return ChartWindowLink.Exists && ChartWindowLink.Exists(); });
  nav::Register(nav::ChartShownSubject, [] {
    return ChartWindowLink.Exists && ChartWindowLink.Exists() ? ChartSubject : ChartSubjectType{};
  });
  nav::Register(nav::ChartRefresh, [] {
    if (ChartWindowLink.Refresh) ChartWindowLink.Refresh();
  });
  nav::Register(nav::ChartBarsReload, ChartBarsReload);
  nav::Register(nav::ChartToLeftEdge, [] {
    if (!ChartWindowLink.GetBounds || !ChartWindowLink.SetBounds) return;
    int32_t l = 0, t = 0, w = 0, h = 0;
    ChartWindowLink.GetBounds(l, t, w, h);
    if (w > 0 && h > 0 && l != 0) ChartWindowLink.SetBounds(0, t, w, h);
  });
  nav::Register(nav::ChartCaptionSet, [](const std::string& caption) {
    if (ChartWindowLink.SetCaption) ChartWindowLink.SetCaption(caption);
  });
  nav::Register(nav::ChartMenuCaptionSet, [](const std::string& item, const std::string& caption) {
    if (ChartWindowLink.SetMenuCaption) ChartWindowLink.SetMenuCaption(item, caption);
  });
  nav::Register(nav::ChartMenuVisibleSet, [](const std::string& item, bool visible) {
    if (ChartWindowLink.SetMenuVisible) ChartWindowLink.SetMenuVisible(item, visible);
  });
  nav::Register(nav::SayaLegChartEnd, [] { SayaLegChartMode = 0; });
  nav::Register(nav::DisplayPresetApply, DisplayPresetApply);
  nav::Register(nav::ChartPrevAshiSet, [](AshiType ashi) { PrevAshi = ashi; });
  // What the draw hands up: the memo that pops up by itself after a load.
  ChartDrawHooks.MemoPopup = ChartMemoDisp;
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
      {"QuotePageOpen", ChartQuotePageOpen},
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
