// The reset registry: every area's process state goes back to its start
// values, and no core header keeps process state outside a registered area.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"
#include "book/TamaBookFile.h"
#include "chart/ChartCal.h"
#include "chart/ChartCalSimd.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartPane.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartQuote.h"
#include "chart/ChartStops.h"
#include "frame/MemoCore.h"
#include "app/Navigator.h"
#include "frame/StartUp.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaJikeiretsu.h"
#include "prices/KabukaPage.h"
#include "prices/KabukaUpload.h"
#include "settings/TeisuSetCore.h"
#include "store/FormPosIO.h"
#include "store/FreeLineIO.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "store/BaibaiIO.h"
#include "util/DateCalc.h"

namespace {

// One value of each area: changed, then expected back at its start value.
struct AreaCase {
  std::string name;
  std::function<void()> change;
  std::function<bool()> atStart;
};

std::vector<AreaCase> Areas() {
  return {
      {"app", [] { DataFolder = "/x/"; CurAshi = AshiType::Year; RunFlag = 1; ChartKind = ChartKindType::Saya; },
       [] { return DataFolder.empty() && CurAshi == AshiType::Day && RunFlag == 0 && ChartKind == ChartKindType::None &&
                   AppMode == 1 && CurMeigaraIndex == 9999; }},
      {"book", [] { TamaFilePath = "x.TAM"; TamaRecCount = 3; TamaRec(1).Pstn = 5; TamaDispMode = 2; },
       [] { return TamaFilePath.empty() && TamaRecCount == 0 && TamaRec(1).Pstn == 0 && TamaDispMode == 1; }},
      {"chart/ChartCal", [] { ViewLastBar = 7; MacdShortPeriod = 3; },
       [] { return ViewLastBar == 1000 && MacdShortPeriod == 12; }},
      {"chart/ChartCalSimd", [] { chartcal::LimitKernelVectorWidth(0); },
       [] { return chartcal::KernelVectorWidthLimit() == 512; }},
      {"chart/ChartDraw", [] { ChartDrawDone = 1; PrevAshi = AshiType::Week; ChartClearOnDraw = 0; },
       [] { return ChartDrawDone == 0 && !PrevAshi && ChartClearOnDraw == 1; }},
      {"chart/ChartLin", [] { ChartLeft = 3; BarXTable[500] = 9; OverlayFlags = 0; },
       [] { return ChartLeft == 50 && BarXTable[500] == 0 && OverlayFlags == 1; }},
      {"chart/ChartPane", [] { SavedPenColor = 0xFF; }, [] { return SavedPenColor == 0; }},
      {"chart/ChartOverlay", [] { ChannelWidthPercent = 5; ParabolicPosition = 1; },
       [] { return ChannelWidthPercent == 0 && ParabolicPosition == 0; }},
      {"chart/ChartQuote", [] { MergeSavedClose = 5; QuoteNotice = "x"; },
       [] { return MergeSavedClose == 0 && QuoteNotice.empty(); }},
      {"chart/ChartStops", [] { ChandelierLongStop = 5; SafeZoneShortStop = 6; },
       [] { return ChandelierLongStop == 0 && SafeZoneShortStop == 0; }},
      {"frame/Navigator", [] { nav::Register(nav::TitleDisp, [] {}); }, [] { return !nav::Registered(nav::TitleDisp); }},
      {"frame/MemoCore", [] { MemoFile = "m"; SayaEscSkip = 1; }, [] { return MemoFile.empty() && SayaEscSkip == 0; }},
      {"frame/StartUp", [] { MainFormLeft = 4; NewsletterFetch = nullptr; },
       [] { return MainFormLeft == 0 && NewsletterFetch != nullptr; }},
      {"prices/KabukaGt", [] { KabukaStopFlag = 1; KabukaStatus.TextTop = 0; },
       [] { return KabukaStopFlag == 0 && KabukaStatus.TextTop == 300; }},
      {"prices/KabukaJikeiretsu", [] { JikeiretuBarArray[5].Close = 7; JikeiretuBusy = 1; },
       [] { return JikeiretuBarArray.Last() == 0 && JikeiretuBusy == 0; }},
      {"prices/KabukaPage", [] { DayFileOpened = 1; CollectWaitLink = nullptr; },
       [] { return DayFileOpened == 0 && CollectWaitLink != nullptr; }},
      {"prices/KabukaUpload", [] { ShareAccount.FtpUser = "u"; ShareFtpCaFile = "ca"; },
       [] { return ShareAccount.FtpUser.empty() && ShareFtpCaFile.empty(); }},
      {"settings/TeisuSetCore", [] { TeisuSetPage = 5; TeisuDialogFolder = "d/"; SavedNakanukiFlags = 7; },
       [] { return TeisuSetPage == 0 && TeisuDialogFolder.empty() && SavedNakanukiFlags == 0; }},
      {"store/FormPosIO", [] { ScreenWidth = 5; }, [] { return ScreenWidth == 1920; }},
      {"store/FreeLineIO", [] { FreeLineTable[3].DrawDate = 9; }, [] { return FreeLineTable[3].DrawDate == 0; }},
      {"store/GyosekIO", [] { GyosekiBuf[7].Kubun = 2; }, [] { return GyosekiBuf[7].Kubun == 0; }},
      {"store/KabukaIO", [] { BarArray[1000].Close = 5; LoadedBarCount = 3; HiashiGeneration = 5; },
       [] { return BarArray[1000].Close == 0 && LoadedBarCount == 1000 && HiashiGeneration == -1; }},
      {"store/ListIO", [] { MeigaraCount = 3; MeigaraList[2].Code = 1301; ListTitle = "x"; },
       [] { return MeigaraCount == 0 && MeigaraList[2].Code == 0 && ListTitle == "活動銘柄"; }},
      {"store/MeigaraDataIO", [] { MeigaraData.Code = 7203; }, [] { return MeigaraData.Code == 0; }},
      {"store/Saya_IO", [] { SayaListCount = 2; SayaListTable[1].PairCode = 13011332; },
       [] { return SayaListCount == 0 && SayaListTable[1].PairCode == 0; }},
      {"store/TeisuIO", [] { TeisuRec.StartScreen = 2; TeisuSaveBlockedPath = "p"; },
       [] { return TeisuRec.StartScreen == 0 && TeisuSaveBlockedPath.empty(); }},
      {"store/WebHosts", [] { WebHostsParse({"Help = http://h.example/"}); }, [] { return !WebHostConfigured("Help"); }},
      {"trade/BaibaiIO", [] { BaibaiBlock[2].Kabusu = 100; }, [] { return BaibaiBlock[2].Kabusu == 0; }},
      {"util/DateCalc", [] { ScratchYear = 2000; HolidayReason = "x"; },
       [] { return ScratchYear == 0 && HolidayReason.empty(); }},
  };
}

// A new area registers its reset and gets a case above.
TEST(StateRegistry, EveryAreaGoesBackToItsStartValues) {
  std::set<std::string> cased;
  for (const AreaCase& a : Areas()) cased.insert(a.name);
  const std::vector<std::string> names = app::ResetNames();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), cased);

  for (const AreaCase& a : Areas()) a.change();
  for (const AreaCase& a : Areas()) EXPECT_FALSE(a.atStart()) << a.name << " did not change";
  app::ResetAllState();
  for (const AreaCase& a : Areas()) EXPECT_TRUE(a.atStart()) << a.name;
}

// The values keep their names as references into their area's struct.
TEST(StateRegistry, NamesAreTheMembersOfTheAreaStruct) {
  EXPECT_EQ(&RunFlag, &AppState.RunFlag);
  EXPECT_EQ(&MeigaraCount, &ListState.MeigaraCount);
  EXPECT_EQ(&BarArray, &KabukaState.BarArray);
  MeigaraCount = 4;
  app::Renew(ListState);
  EXPECT_EQ(MeigaraCount, 0);
}

// Process state in a core header lives in an area whose reset is registered:
// a header that declares a variable other code can change also registers a
// reset (app::StateReset). Window headers (ui/) hold window instances only.
TEST(StateRegistry, CoreHeadersKeepStateInRegisteredAreas) {
  namespace fs = std::filesystem;
  // extern variables that are not const, and inline variables that are neither
  // const nor references (function declarations end with ")").
  const std::regex externVar(R"(^extern\s+(?!const\b)(?!"C")[^;]*[\w\]]\s*;)");
  const std::regex inlineVar(R"(^inline\s+(?!const\b)(?!constexpr\b)[^;=(&]*[\w\]}]\s*(=[^;]*)?;)");
  int headers = 0;
  const fs::path src = fs::path(VELMORA_SOURCE_DIR) / "src";
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    // within src/, so that a checkout folder named "ui" does not count
    const std::string path = "/" + fs::relative(e.path(), src).generic_string();
    if (e.path().extension() != ".h" || path.find("/ui/") != std::string::npos) continue;
    ++headers;
    std::ifstream in(e.path());
    std::string line, state;
    bool registers = false;
    while (std::getline(in, line)) {
      if (line.find("app::StateReset") != std::string::npos) registers = true;
      if (state.empty() && (std::regex_search(line, externVar) || std::regex_search(line, inlineVar))) state = line;
    }
    EXPECT_TRUE(state.empty() || registers) << path << " keeps state without a registered reset: " << state;
  }
  EXPECT_GT(headers, 30);
}

}  // namespace
