#pragma once
// The book window's broker imports (管理 menu), registered under their
// navigator keys by RegisterBrokerImportCommands (called by RegisterBookWindows).

// 売買報告資金移動読込記帳: a saved trade-report text into the open book.
void BaibaiReportReadClick();
// 証券会社CSV売買読込: a transaction-history CSV into the open book.
void BrokerCsvReadClick();

void RegisterBrokerImportCommands();
