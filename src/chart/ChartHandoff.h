#pragma once
// Hand-offs from the chart: the windows of other areas opened for the current
// stock (results, portfolio, orders, position book, trade records, the
// simulation results book), the legs of the current pair shown as stock
// charts beside the spread chart, and where the screen goes when the chart
// closes. Each sets the shared hand-off state (the stock, the list title and
// index to come back to, the opener tags) and calls the other window through
// the navigator; a window that is not registered says so on the chart.
#include <cstdint>

#include "chart/ChartCommand.h"       // RedrawByKind
#include "chart/ChartHandoffState.h"
#include "chart/ChartKeyBase.h"       // SayaChartResumed
#include "chart/ChartLegColour.h"     // SayaLegCodeOf

void GyosekiHyojiOpen();
void PortFolioClick();
void TamaChoClick();
void GenbutuBuyClick();
void GenbutuSellClick();
void SinyoBuyClick();
void SinyoSellClick();
void SinyoSeisanClick();
void OrderHyoujiClick();
void BaiBaiRecordClick();
void BaiBaiRecord2Click();
void SymRsltGridClick();

// The legs of the current pair (CurSayaIndex of the loaded pair list).
void SayaChartADisp();
void SayaChartBDisp();
void SayaChartABDisp();
// Leg colours of a pair record (exposed for the tests).
void SayaLegColorsSet(int32_t index, bool bothLegs);

// Closing a leg chart: the spread chart takes the screen again.
void SayaChartResume();
