// The reset registry: every area's process state goes back to its start
// values, and no core header keeps process state outside a registered area.
// What each area does at a change of data folder: it lets go what it holds of
// the folder left, or says what it keeps and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/ListState.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "app/PrintState.h"
#include "app/ResultsState.h"
#include "app/SayaPrintState.h"
#include "app/State.h"
#include "book/KityoState.h"
#include "book/TamaBookFile.h"
#include "book/TamaPair.h"
#include "chart/ChartBandMethod.h"
#include "chart/ChartCaption.h"
#include "chart/ChartCommands.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartKey.h"
#include "chart/ChartPlan.h"
#include "chart/ChartPointer.h"
#include "chart/ChartSystemLines.h"
#include "lists/KeyBdNb.h"
#include "lists/MeigaraList.h"
#include "pairs/SayaChartKey.h"
#include "pairs/SayaDispSwitch.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaKeyMap.h"
#include "pairs/SayaMenu.h"
#include "pairs/SayaMouse.h"
#include "pairs/SayaTori.h"
#include "platform/Asker.h"
#include "platform/KnownFiles.h"
#include "prices/Kabudisp.h"
#include "prices/KabukaOutPut.h"
#include "store/SimSeiseki.h"
#include "store/WriteSubject.h"
#include "trade/BaibaiState.h"
#include "trade/OrderState.h"
#include "trade/Portfolio.h"
#include "trade/Sikake.h"
#include "trade/SimRecord.h"
#include "trade/SimRecordSaya.h"
#include "chart/ChartCal.h"
#include "chart/ChartCalSimd.h"
#include "chart/ChartDraw.h"
#include "chart/ChartDrawnRecord.h"
#include "chart/ChartLin.h"
#include "chart/ChartPane.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartQuote.h"
#include "chart/ChartStops.h"
#include "chart/ChartSubject.h"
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
  // The name under which the area registered its reset. It is compared letter for letter with
  // app::ResetNames() and looked up in the folder change rules, so a case whose name is spelled
  // otherwise fails the tests.
  std::string name;
  // Takes no arguments and works straight on the process-wide values, so what it sets stays set
  // until a reset or a change of folder puts it back.
  std::function<void()> change;
  // Joins its conditions with &&, so one value off its start is enough to make it false, while
  // true needs all of them back. In the cases of PartHolders the same member answers another
  // question: whether the folder's values are gone and the kept ones still there.
  std::function<bool()> atStart;
};

// The cases for the reset, used again for the folder change rules. Each call builds the list anew,
// but the lambdas capture nothing and reach the same process-wide values, so a change made through
// one copy is seen by the atStart of the next.
std::vector<AreaCase> Areas() {
  // A start value need not be zero or empty, and the change has to differ from it: CurMeigaraIndex
  // starts at 9999 and is set to 4, LoadedBarCount starts at 1000 and is set to 3, and
  // NewsletterFetch starts out installed, so there nullptr is the change. A condition may also
  // look at a value its change leaves alone, as "app" does with AppMode.
  return {
      {"app", [] { DataFolder = "/x/"; CurAshi = AshiType::Year; RunFlag = 1; ChartKind = ChartKindType::Saya; },
       [] { return DataFolder.empty() && CurAshi == AshiType::Day && RunFlag == 0 && ChartKind == ChartKindType::None &&
                   AppMode == 1; }},
      {"app/ListPosition", [] { CurMeigaraIndex = 4; ReturnMeigaraIndex = 3; },
       [] { return CurMeigaraIndex == 9999 && ReturnMeigaraIndex == 0; }},
      {"book", [] { TamaFilePath = "x.TAM"; TamaRecCount = 3; TamaRec(1).Pstn = 5; TamaDispMode = 2; },
       [] { return TamaFilePath.empty() && TamaRecCount == 0 && TamaRec(1).Pstn == 0 && TamaDispMode == 1; }},
      {"book/Kityo", [] { KityoLastDate = 5; KityoAitaiShow = 1; }, [] { return KityoLastDate == 0 && KityoAitaiShow == 0; }},
      {"book/TamaPair", [] { SayaPairBookResult.Principal = 5; SayaPairBookResult.ValuationDate = 9; },
       [] { return SayaPairBookResult.Principal == 0 && SayaPairBookResult.ValuationDate == 0; }},
      {"chart/ChartBandMethod", [] { Day5QvzBuyTarget = 7; Day5QvzSellTarget = 8; },
       [] { return Day5QvzBuyTarget == 0 && Day5QvzSellTarget == 0; }},
      {"chart/ChartCal", [] { ViewLastBar = 7; MacdShortPeriod = 3; },
       [] { return ViewLastBar == 1000 && MacdShortPeriod == 12; }},
      {"chart/ChartCalSimd", [] { chartcal::LimitKernelVectorWidth(0); },
       [] { return chartcal::KernelVectorWidthLimit() == 512; }},
      {"chart/ChartCaption", [] { TradeSign = -1; YearHighBar = 3; }, [] { return TradeSign == 1 && YearHighBar == 0; }},
      {"chart/ChartCommands", [] { ChartCommandRegister("x", [] {}); }, [] { return !ChartCommandRegistered("x"); }},
      {"chart/ChartDraw", [] { ChartDrawDone = 1; PrevAshi = AshiType::Week; ChartClearOnDraw = 0; },
       [] { return ChartDrawDone == 0 && !PrevAshi && ChartClearOnDraw == 1; }},
      {"chart/ChartDrawnRecord", [] { ChartDrawn.Taken = true; ChartDrawn.Code = 1301; },
       [] { return !ChartDrawn.Taken && ChartDrawn.Code == 0; }},
      {"chart/ChartHandoff", [] { LegAColor = 1; SayaLegCode = 1301; },
       [] { return LegAColor == 0xFF0000 && SayaLegCode == 0; }},
      {"chart/ChartKey", [] { PlanPanelFlagsSaved = 2; SayaEscHandled = 1; },
       [] { return PlanPanelFlagsSaved == 0 && SayaEscHandled == 0; }},
      {"chart/ChartLin", [] { ChartLeft = 3; BarXTable[500] = 9; OverlayFlags = 0x21; },
       [] { return ChartLeft == 50 && BarXTable[500] == 0 && OverlayFlags == 0; }},
      {"chart/ChartPane", [] { SavedPenColor = 0xFF; }, [] { return SavedPenColor == 0; }},
      {"chart/ChartOverlay", [] { ChannelWidthPercent = 5; ParabolicPosition = 1; },
       [] { return ChannelWidthPercent == 0 && ParabolicPosition == 0; }},
      {"chart/ChartPlan", [] { PlanEntryDay = 5; PlanExitDay = 2.5f; }, [] { return PlanEntryDay == 0 && PlanExitDay == 0; }},
      {"chart/ChartPointer", [] { PointerLabelY = 4; MouseDownX = 9; }, [] { return PointerLabelY == 0 && MouseDownX == 0; }},
      {"chart/ChartQuote", [] { MergeSavedClose = 5; QuoteNotice = "x"; },
       [] { return MergeSavedClose == 0 && QuoteNotice.empty(); }},
      {"chart/ChartStops", [] { ChandelierLongStop = 5; SafeZoneShortStop = 6; },
       [] { return ChandelierLongStop == 0 && SafeZoneShortStop == 0; }},
      {"chart/ChartSubject", [] { ChartSubject.Stock.FillStock(1301, 1); },
       [] { return ChartStock().Kind() == store::SubjectKind::None; }},
      {"chart/ChartSystemLines", [] { YamaTaniBairitu = 8; StopLossSellPrice = 5; },
       [] { return YamaTaniBairitu == 0 && StopLossSellPrice == 0; }},
      {"frame/Navigator", [] { nav::Register(nav::TitleDisp, [] {}); }, [] { return !nav::Registered(nav::TitleDisp); }},
      {"frame/MemoCore", [] { MemoFile = "m"; SayaEscSkip = 1; }, [] { return MemoFile.empty() && SayaEscSkip == 0; }},
      {"frame/StartUp", [] { MainFormLeft = 4; NewsletterFetch = nullptr; },
       [] { return MainFormLeft == 0 && NewsletterFetch != nullptr; }},
      {"lists/KeyBdNb", [] { CodeInputBuffer = 13; }, [] { return CodeInputBuffer == 0; }},
      {"lists/KeyPrefix", [] { ShiftHeld = 1; CtrlHeld = 1; }, [] { return ShiftHeld == 0 && CtrlHeld == 0; }},
      {"lists/ListMake", [] { TrendListMode = 2; }, [] { return TrendListMode == 0; }},
      {"lists/ListMaker", [] { ListMakeMode = "有効法"; }, [] { return ListMakeMode.empty(); }},
      {"lists/MeigaraList", [] { MeigaraListMode = 2; MeigaraSortName = "年利益率順"; },
       [] { return MeigaraListMode == 0 && MeigaraSortName.empty(); }},
      {"platform/KnownFiles", [] { platform::KnownFileRead("/nonexistent/held.dat"); },
       [] { return platform::KnownFilesCount() == 0; }},
      {"pairs", [] { SayaNeedBars = 5; SayaHeikinKikan = 3; }, [] { return SayaNeedBars == 0 && SayaHeikinKikan == 0; }},
      {"pairs/SayaChartKey", [] { SayaKeyState.AskInHand = &platform::CommandAsker(); },
       [] { return SayaKeyState.AskInHand == nullptr; }},
      {"pairs/SayaDispSwitch", [] { SayaJikaState.QuoteFetch = [](int32_t, SayaQuote&) { return true; }; },
       [] { return !SayaJikaState.QuoteFetch; }},
      {"pairs/SayaDraw", [] { SayaChartLink.Exists = [] { return true; }; }, [] { return !SayaChartLink.Exists; }},
      {"pairs/SayaGeometry", [] { SayaPanelState.LegPanelTop[0] = 7; SayaSpreadTop = 3; },
       [] { return SayaPanelState.LegPanelTop[0] == 0 && SayaSpreadTop == 0; }},
      {"pairs/SayaKeyMap", [] { SayaKBRState.Page = SayaKBRPage::Cntrl; },
       [] { return SayaKBRState.Page == SayaKBRPage::Normal; }},
      {"pairs/SayaMenu", [] { SayaMenuLinkState.Asker = &platform::CommandAsker(); },
       [] { return SayaMenuLinkState.Asker == nullptr; }},
      {"pairs/SayaMouse", [] { SayaMouseState.StockCrossX = 5; }, [] { return SayaMouseState.StockCrossX == -1; }},
      {"pairs/SayaTori", [] { saya::SayaToriState.TopRow = 5; saya::SayaToriState.SayaUniverseFlags = 7; },
       [] { return saya::SayaToriState.TopRow == 1 && saya::SayaToriState.SayaUniverseFlags == 0; }},
      {"pairs/Shikake", [] { ShikakeNewFlag = 3; SayaTaihiFlag = 1; },
       [] { return ShikakeNewFlag == 0 && SayaTaihiFlag == 0; }},
      {"prices/Kabudisp", [] { KakudaiRow = 5; KabukaCrrctnAllowed = 1; },
       [] { return KakudaiRow == 1 && KabukaCrrctnAllowed == 0; }},
      {"prices/KabukaGt", [] { KabukaStopFlag = 1; KabukaStatus.TextTop = 0; },
       [] { return KabukaStopFlag == 0 && KabukaStatus.TextTop == 300; }},
      {"prices/KabukaJikeiretsu", [] { JikeiretuBarArray[5].Close = 7; JikeiretuBusy = 1; },
       [] { return JikeiretuBarArray.Last() == 0 && JikeiretuBusy == 0; }},
      {"prices/KabukaOutPut", [] { OutPutLineCount = 3; OutPutStartDate = 4; },
       [] { return OutPutLineCount == 75 && OutPutStartDate == 0; }},
      {"prices/KabukaPage", [] { DayFileOpened = 1; CollectWaitLink = nullptr; },
       [] { return DayFileOpened == 0 && CollectWaitLink != nullptr; }},
      {"prices/KabukaUpload", [] { ShareAccount.FtpUser = "u"; ShareFtpCaFile = "ca"; },
       [] { return ShareAccount.FtpUser.empty() && ShareFtpCaFile.empty(); }},
      {"print", [] { PageWidth = 5; PrintChartLeft = 6; }, [] { return PageWidth == 0 && PrintChartLeft == 0; }},
      {"print/saya", [] { SpreadPrintRowHeight = 3; SayaPrintNarrow = 1; },
       [] { return SpreadPrintRowHeight == 70 && SayaPrintNarrow == 0; }},
      {"results", [] { GyosekiKijunDate = 5; KihoStartCodeText = "7203"; },
       [] { return GyosekiKijunDate == 0 && KihoStartCodeText.empty(); }},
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
      {"store/WriteSubject", [] { store::StockDeletedMark(1301); },
       [] { return store::SubjectState.StockDeletions.empty(); }},
      {"trade/BaibaiIO", [] { BaibaiBlock[2].Kabusu = 100; }, [] { return BaibaiBlock[2].Kabusu == 0; }},
      {"trade/BaibaiView", [] { BaibaiEntryDate = 5; BaibaiStopValue = 6; },
       [] { return BaibaiEntryDate == 0 && BaibaiStopValue == 0; }},
      {"trade/Order", [] { OrderLineCount = 3; OrderKind = 1; OrderGrid.Set(1, 0, "x"); },
       [] { return OrderLineCount == 0 && OrderKind == 0 && OrderGrid.Cell(1, 0).empty(); }},
      {"trade/Portfolio", [] { PortFolioRowCount = 3; }, [] { return PortFolioRowCount == 0; }},
      {"trade/Sikake", [] { SikakeState.Code = 1301; }, [] { return SikakeState.Code == 0; }},
      {"trade/SimRecord", [] { SimRecordState.Caption = "x"; },
       [] { return SimRecordState.Caption == "値洗いシミュレーション"; }},
      {"trade/SimRecordSaya", [] { SayaSimLinkState.SayaSimUnitA = 5; },
       [] { return SayaSimLinkState.SayaSimUnitA == 1; }},
      {"trade/SimSeiseki", [] { SimRecordCount = 3; SimShikin = 5; }, [] { return SimRecordCount == 0 && SimShikin == 0; }},
      {"util/DateCalc", [] { HolidayReason = "x"; }, [] { return HolidayReason.empty(); }},
  };
}

// A new area registers its reset and gets a case above.
TEST(StateRegistry, EveryAreaGoesBackToItsStartValues) {
  // The names are collected in a set because the order of registration is of no interest here,
  // only which names there are.
  std::set<std::string> cased;
  for (const AreaCase& a : Areas()) cased.insert(a.name);
  const std::vector<std::string> names = app::ResetNames();
  // Equality works both ways: an area registered without a case fails, and so does a case whose
  // area is not registered.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), cased);

  // All areas are changed before the first look, so that a single reset has to put back all of
  // them together.
  for (const AreaCase& a : Areas()) a.change();
  // Shows that each case can fail at all. A change that did nothing, or was undone by the change
  // of a later area, would otherwise pass the check after the reset without proving anything.
  for (const AreaCase& a : Areas()) EXPECT_FALSE(a.atStart()) << a.name << " did not change";
  app::ResetAllState();
  for (const AreaCase& a : Areas()) EXPECT_TRUE(a.atStart()) << a.name;
}

// Every area says what it does at a change of data folder (its registration
// does not build without it); one that keeps something says what and why.
TEST(FolderChangeRules, AnAreaThatKeepsSomethingSaysWhatAndWhy) {
  // Pairs of area name and rule. A rule answers LetsGoAll() or KeepsAll(), and an area for which
  // both are false keeps part of its values.
  const auto rules = app::FolderChangeRules();
  // Compares the counts only. That the names agree as well comes out in the next test, which looks
  // up each case's name among the rules.
  EXPECT_EQ(app::ResetNames().size(), rules.size());
  for (const auto& [name, rule] : rules)
    if (!rule.LetsGoAll()) {
      // Holds for areas that keep all as well as for those that keep part. The length is counted
      // in bytes, so 21 is the shortest text that passes, and a Japanese character in UTF-8 counts
      // for three.
      EXPECT_GT(std::string(rule.Kept()).size(), 20u) << name << " keeps something without why";
    }
}

// By what each area says: one that lets go of all is at its start values
// after a change, one that keeps all is as it was. The cases are the
// reset's, so an area is held to what it says without a list of its own.
TEST(FolderChangeRules, AreasThatLetGoAllStartAgainAndAreasThatKeepAllStayAsTheyWere) {
  // The rules are fetched before anything is changed, and the values are then judged by what was
  // said at that point.
  const auto rules = app::FolderChangeRules();
  for (const AreaCase& a : Areas()) a.change();
  app::LeaveDataFolder();
  for (const AreaCase& a : Areas()) {
    // at() throws for a name without a rule, so an area missing from the rules ends the test
    // instead of being passed over.
    const app::AtFolderChange& rule = rules.at(a.name);
    if (rule.LetsGoAll()) {
      // Every condition of the case must hold again, so one value left over from the old folder is
      // enough to fail.
      EXPECT_TRUE(a.atStart()) << a.name << " lets go of all, yet holds what it held";
    } else if (rule.KeepsAll()) {
      // Proves that something was kept, not that everything was: in a case with two values,
      // atStart is already false when one of them is still changed. An area that keeps part meets
      // neither branch and is left to PartHolders.
      EXPECT_FALSE(a.atStart()) << a.name << " keeps all, yet was put back";
    }
  }
  // The areas that keep their values still hold the test's changes here, and the tests that run
  // later in this process would start from them.
  app::ResetAllState();
}

// What each area that lets go of part holds: set as if read from the folder
// in use (with what it keeps), then expected gone (and kept) once the folder
// is left. An area that keeps part gets a case here (the check below names
// one that has none).
std::vector<AreaCase> PartHolders() {
  // Here change sets values that must go and, in many cases, values that must stay. Before the
  // folder is left, atStart is false because of the former; afterwards it is true only if those
  // are gone and the latter are untouched.
  return {
      {"app",
       [] {
         // The two paths lie below the folder set as DataFolder a few lines on, as they would
         // after reading from it.
         SayaListPathPrev = "/x/鞘/a.TRY";
         MemoTargetFile = "/x/m";
         CurAccountNo = 3;
         // The stock code is meant to outlive the folder, unlike the account number above it,
         // which has to go back to 0.
         CurMeigaraCode = 1301;
         DataFolder = "/x/";
       },
       [] {
         // DataFolder itself is expected unchanged: leaving a folder drops what was held of it but
         // does not clear the path. Both kinds of value stand in one condition, so clearing too
         // much fails just as clearing too little does.
         return SayaListPathPrev.empty() && MemoTargetFile.empty() && CurAccountNo == 0 && CurMeigaraCode == 1301 &&
                DataFolder == "/x/";
       }},
      {"book", [] { TamaFilePath = "/x/玉帳記録/a.TAM"; TamaRecCount = 3; TamaRec(1).Pstn = 5; },
       [] { return TamaFilePath.empty() && TamaRecCount == 0 && TamaRec(1).Pstn == 0; }},
      {"chart/ChartCal", [] { IndicatorTable[5].Vr = 7; MacdShortPeriod = 3; },
       [] { return IndicatorTable[5].Vr == 0 && MacdShortPeriod == 3; }},
      // the stock drawn is carried by its code, whichever area lets go first
      {"chart/ChartDraw",
       [] {
         // Deliberately another code than the 1338 put into ChartDrawn below. FolderChangeCode
         // must come out as 1338, which shows that it was taken from the record of the drawn chart
         // and not from PrevMeigaraCode.
         PrevMeigaraCode = 1301;
         // ChartDrawn belongs to the area chart/ChartDrawnRecord, which has a reset of its own.
         // This case therefore depends on two areas, and the order in which they let go could
         // matter to it; the test runs both orders.
         ChartDrawn.Taken = true;
         ChartDrawn.Code = 1338;
         // Kept over the change: it must still be 1 afterwards, although PrevMeigaraCode next to
         // it goes back to 0.
         ChartDrawDone = 1;
       },
       [] { return PrevMeigaraCode == 0 && ChartDrawState.FolderChangeCode == 1338 && ChartDrawDone == 1; }},
      {"chart/ChartHandoff", [] { LegAColor = 1; SayaLegCode = 1301; },
       [] { return LegAColor == 1 && SayaLegCode == 0; }},
      {"chart/ChartKey", [] { PlanPanelFlagsSaved = 2; }, [] { return PlanPanelFlagsSaved == 0; }},
      {"chart/ChartSystemLines", [] { YamaTaniMode = 2; StopLossSellPrice = 5; SystemLinesState.WhatIfUnreadable = "/x/a.txt"; },
       [] { return YamaTaniMode == 2 && StopLossSellPrice == 0 && SystemLinesState.WhatIfUnreadable.empty(); }},
      {"frame/MemoCore", [] { MemoFile = "/x/メモ/1301.mem"; MemoFormLeft = 4; },
       [] { return MemoFile.empty() && MemoFormLeft == 4; }},
      {"frame/StartUp", [] { MenuCheckPath = "/x/株日_9.DAY"; MainFormLeft = 4; },
       [] { return MenuCheckPath.empty() && MainFormLeft == 4; }},
      {"pairs/SayaMouse", [] { SayaMouseState.StockCrossX = 5; }, [] { return SayaMouseState.StockCrossX == -1; }},
      {"pairs/SayaTori", [] { saya::SayaToriState.TopRow = 5; saya::SayaToriState.SayaToriBounds[2] = 300; },
       [] { return saya::SayaToriState.TopRow == 1 && saya::SayaToriState.SayaToriBounds[2] == 300; }},
      {"pairs/Shikake", [] { SayaSaveListPath = "/x/鞘/a.TRY"; }, [] { return SayaSaveListPath.empty(); }},
      {"prices/KabukaGt",
       [] {
         // The archive, the day file and the date read go with the folder.
         KabukaArchivePath = "/x/a.lzh";
         KabukaDayFilePath = "/x/株価/a.csv";
         KabukaYomikomiDate = 5;
         // Not a path in the folder, so it has to come through the change as it was set.
         KabukaShareBaseUrlOverride = "http://127.0.0.1:1/";
       },
       [] {
         // Three values gone and one kept. An area that simply went back to its start values would
         // fail on the last condition.
         return KabukaArchivePath.empty() && KabukaDayFilePath.empty() && KabukaYomikomiDate == 0 &&
                KabukaShareBaseUrlOverride == "http://127.0.0.1:1/";
       }},
      {"prices/KabukaJikeiretsu", [] { JikeiretuUniqueSymbol = "1301"; JikeiretsuState.JikeiretuFrame.W = 5; },
       [] { return JikeiretuUniqueSymbol.empty() && JikeiretsuState.JikeiretuFrame.W == 5; }},
      {"prices/KabukaPage", [] { DayFileOpened = 1; }, [] { return DayFileOpened == 0; }},
      {"store/KabukaIO", [] { BarArray.Owner.Code = 1301; HiashiLastDate = 5; HiashiGeneration = 2; },
       [] { return BarArray.Owner.Code == 0 && HiashiLastDate == 0 && HiashiGeneration == -1; }},
      // the settings record goes on into the new folder: only the block on the folder left's file goes
      {"store/TeisuIO", [] { TeisuRec.StartScreen = 2; TeisuSaveBlockedPath = "/x/定数List141129.Dat"; },
       [] { return TeisuRec.StartScreen == 2 && TeisuSaveBlockedPath.empty(); }},
      {"trade/BaibaiView", [] { BaibaiStopValue = 6; BaibaiEntryDate = 5; },
       [] { return BaibaiStopValue == 0 && BaibaiEntryDate == 5; }},
      {"trade/SimRecordSaya", [] { SayaSimLinkState.SayaSimPairCode = 13011338; },
       [] { return SayaSimLinkState.SayaSimPairCode == 0; }},
  };
}

// Each area that lets go of part lets go of the folder left and keeps what
// it says (the links its windows installed among them), in either order of
// the areas.
TEST(FolderChangeRules, AreasThatKeepPartLetGoOfTheFolderLeftInEitherOrder) {
  // cased holds the areas that have a case in PartHolders, part those whose rule says they keep
  // some and let go of some. The two must come out the same.
  std::set<std::string> cased, part;
  for (const AreaCase& a : PartHolders()) cased.insert(a.name);
  // Neither all gone nor all kept is what makes an area one that keeps part; the rules have no
  // separate question for it here.
  for (const auto& [name, rule] : app::FolderChangeRules())
    if (!rule.LetsGoAll() && !rule.KeepsAll()) part.insert(name);
  // Two loops rather than one comparison of the sets, so that a failure names the area and says on
  // which side it is missing.
  for (const std::string& name : part) {
    EXPECT_TRUE(cased.count(name)) << name << " keeps part and has no case";
  }
  // The other direction catches a case left behind when an area's rule is altered to let go of all
  // or to keep all.
  for (const std::string& name : cased) {
    EXPECT_TRUE(part.count(name)) << name << " is cased but does not keep part";
  }

  // The second pass lets the areas go in the opposite order. An area that takes a value from
  // another while letting go, as chart/ChartDraw does with ChartDrawn, must get the same result
  // whether it comes before or after that other one.
  for (const bool reversed : {false, true}) {
    // Each pass begins from start values; otherwise the values kept in the first pass would still
    // be there in the second, whatever that pass did.
    app::ResetAllState();
    for (const AreaCase& a : PartHolders()) a.change();
    // With all changes in place, each case must read as not yet let go. This also catches a case
    // whose values were overwritten by a later one.
    for (const AreaCase& a : PartHolders()) EXPECT_FALSE(a.atStart()) << a.name << " did not change";
    // the links windows and tests install stay
    int links = 0;
    // The links are installed after the changes and before the folder is left, so they go through
    // the same LeaveDataFolder as the values. Each adds one to links when called. They hold a
    // reference to this pass's counter and must not be called once the pass is over.
    SayaBarDateLink = [&](int32_t) { return ++links; };
    // The comparison only turns the count into the bool this link returns; as links starts at 0,
    // the result is true on every call here.
    TamaState.View.QuoteFetch = [&](int32_t, int32_t&) { return ++links > 0; };
    SayaSimLinkState.SayaSimWindowLink.Open = [&] { ++links; };
    PairsShikakeState.SayaRowLink = [&](int32_t, SayaRowType&) { return ++links > 0; };
    ChartKeyState.KeyWait = [&](int) { ++links; };
    SayaMouseState.SayaMouseLink.MoveCursor = [&](int32_t, int32_t) { ++links; };
    CollectWaitLink = [&](int) { ++links; };
    // The flag picks the order in which the areas are asked to let go.
    app::LeaveDataFolder(reversed);
    for (const AreaCase& a : PartHolders()) EXPECT_TRUE(a.atStart()) << a.name << (reversed ? " (reversed)" : "");
    // close and row are there only to fill the reference parameters; the lambdas installed above
    // leave them alone.
    int32_t close = 0;
    SayaRowType row;
    // ASSERT and not EXPECT, because the lines below call the links, and calling an empty one
    // would throw instead of giving a readable failure.
    ASSERT_TRUE(SayaBarDateLink && TamaState.View.QuoteFetch && SayaSimLinkState.SayaSimWindowLink.Open &&
                PairsShikakeState.SayaRowLink && ChartKeyState.KeyWait && SayaMouseState.SayaMouseLink.MoveCursor &&
                CollectWaitLink);
    // Being set is not enough, so each link is called once to find out whether it is still the one
    // installed above.
    SayaBarDateLink(1);
    TamaState.View.QuoteFetch(1301, close);
    SayaSimLinkState.SayaSimWindowLink.Open();
    PairsShikakeState.SayaRowLink(1, row);
    ChartKeyState.KeyWait(1);
    SayaMouseState.SayaMouseLink.MoveCursor(1, 1);
    CollectWaitLink(1);
    // Seven links, one call each. CollectWaitLink is why the count is needed: its start value is
    // not null, so had it been put back it would still pass the ASSERT, but the count would end at
    // 6.
    EXPECT_EQ(7, links);
  }
  // The second pass leaves the kept values and its links behind, and the counter those links refer
  // to ended with the pass.
  app::ResetAllState();
}

// Every reset written in the core's sources is registered in this program,
// whatever the build type and linker: the registry above is checked against
// the sources, not only against what happens to be linked.
TEST(StateRegistry, EveryResetInTheSourcesIsRegistered) {
  namespace fs = std::filesystem;
  // Takes the quoted name that follows the opening brace: StateReset r{"book", ...} gives book.
  // The gaps match line breaks too, so a declaration may run over several lines. The name has to
  // stand there as a literal in braces; one passed in parentheses or through a constant is not
  // found.
  const std::regex reset(R"re(\bStateReset\s+\w+\s*\{\s*"([^"]+)")re");
  std::set<std::string> written;
  // The sources are read while the test runs, so the tree the program was built from must still be
  // at this place. The directory iterator throws when the folder does not exist.
  const fs::path src = fs::path(VELMORA_SOURCE_DIR) / "src";
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    // The leading slash lets a folder directly below src match "/ui/": ui/Main.h becomes
    // /ui/Main.h. generic_string() gives forward slashes on Windows as well.
    const std::string path = "/" + fs::relative(e.path(), src).generic_string();
    // Window code is left out, so a reset registered there would appear in the program's names but
    // not in written, and the comparison at the end would fail.
    if ((e.path().extension() != ".h" && e.path().extension() != ".cpp") || path.find("/ui/") != std::string::npos)
      continue;
    std::ifstream in(e.path());
    // The file is read whole, as the pattern may span lines. The extra parentheses around the
    // first iterator keep this from being parsed as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterator refers to text and reset without copying them, so both must live as long as the
    // loop. Group 1 is the name without its quotes.
    for (std::sregex_iterator m(text.begin(), text.end(), reset), end; m != end; ++m) written.insert((*m)[1]);
  }
  // Few names point to a wrong folder or to resets now written in another form, which is easier to
  // see from this count than from the comparison of two long sets.
  EXPECT_GT(written.size(), 50u);
  const std::vector<std::string> names = app::ResetNames();
  // A reset in the sources that the linker dropped from this program is missing on the left; one
  // registered from outside the files scanned is missing on the right.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), written);
}

// The values keep their names as references into their area's struct.
TEST(StateRegistry, NamesAreTheMembersOfTheAreaStruct) {
  // Equal addresses mean that the short name is bound to the member itself. A copy would compare
  // equal in value and still drift apart at the first write.
  EXPECT_EQ(&RunFlag, &AppState.RunFlag);
  EXPECT_EQ(&MeigaraCount, &ListState.MeigaraCount);
  EXPECT_EQ(&BarArray, &KabukaState.BarArray);
  // Written through the short name and renewed through the struct: the 4 must be gone when read
  // through the name again. As a reference cannot be bound anew, Renew has to put the start values
  // into the existing object.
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
  // The excluded characters do the sorting: "(" rules out functions and "&" rules out references.
  // So inline int32_t Count = 4; and inline Area State{}; match, while inline int32_t& Count =
  // State.Count; does not. The ^ limits it to declarations that begin at the left margin.
  const std::regex inlineVar(R"(^inline\s+(?!const\b)(?!constexpr\b)[^;=(&]*[\w\]}]\s*(=[^;]*)?;)");
  int headers = 0;
  const fs::path src = fs::path(VELMORA_SOURCE_DIR) / "src";
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    // within src/, so that a checkout folder named "ui" does not count
    const std::string path = "/" + fs::relative(e.path(), src).generic_string();
    // Only headers are looked at, so a variable private to a .cpp file is not this test's concern.
    if (e.path().extension() != ".h" || path.find("/ui/") != std::string::npos) continue;
    ++headers;
    std::ifstream in(e.path());
    // state keeps the first declaration found in the header, both as the sign that there is one
    // and as the text for the failure message.
    std::string line, state;
    // Set by a registration anywhere in the header, before or after the variable, which is why the
    // verdict waits until the whole file is read.
    bool registers = false;
    while (std::getline(in, line)) {
      // A plain search for the qualified name; one registration answers for all variables of the
      // header.
      if (line.find("app::StateReset") != std::string::npos) registers = true;
      // Once a declaration is found the patterns are no longer tried, so the message shows the
      // first one and not the last.
      if (state.empty() && (std::regex_search(line, externVar) || std::regex_search(line, inlineVar))) state = line;
    }
    // A header passes when it has no such variable or when it registers a reset; a registration
    // without a variable is fine too.
    EXPECT_TRUE(state.empty() || registers) << path << " keeps state without a registered reset: " << state;
  }
  // Without this a scan that met no headers would pass, as the check in the loop would not have
  // run once.
  EXPECT_GT(headers, 30);
}

}  // namespace
