#pragma once
// The spread chart's print commands (F11印刷, the print settings and the new
// pair list) and the operations it lends the spread print (app/SayaPrintLink.h).
void RegisterSayaPrintCommands();
