#pragma once
// The book window's print and report commands: 全頁印刷, the range print of
// the assistant dialog's line-print panel, 印刷設定, the tax-filing and
// dividend reports and the dividend CSV. They run under navigator keys
// (RegisterTamaPrintCommands, called by RegisterBookWindows).
#include <string>

// The print job of the book window's grid: whole = from the first line, else
// the range of TamaState.Assist. nearai: started from 未決裁値洗印刷.
void TamaPrint(bool whole, bool nearai = false);

void RegisterTamaPrintCommands();
