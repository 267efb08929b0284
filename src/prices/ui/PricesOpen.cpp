/*
 * Shows the same "not available yet" message whatever opener name is passed; opens no window.
 */
#include "prices/ui/PricesOpen.h"

#include "platform/Dialogs.h"

void PricesOpen(const std::string&) { platform::ShowMessage("この機能はまだ使えません。"); }
