// Orders and trade records at start: the order window's openers and commands,
// and the date prompt the portfolio asks through.
#include "app/Navigator.h"
#include "trade/InputDateToBarIndex.h"
#include "trade/Order.h"
#include "trade/ui/BaibaiForm.h"
#include "trade/ui/OrderForm.h"
#include "trade/ui/SimRecordForm.h"

namespace {
// An order command another window hands on (opened and loaded first when it
// is not): for the stock that window shows.
void OrderCommand(const char* name) {
  if (!OrderForm || !OrderLoaded) OrderDisp();
  if (OrderForm) OrderForm->HandedAction(name);
}
}  // namespace

void RegisterTradeWindows() {
  RegisterBaibaiWindows();
  nav::Register(nav::OrderDisp, [] { OrderDisp(); });
  nav::Register(nav::OrderFormExists, [] { return !OrderForm.isNull(); });
  nav::Register(nav::OrderGenbutuBuy, [] { OrderCommand("GenbutuBuy"); });
  nav::Register(nav::OrderGenbutuSell, [] { OrderCommand("GenbutuSell"); });
  nav::Register(nav::OrderSinyoBuy, [] { OrderCommand("SinyoBuy"); });
  nav::Register(nav::OrderSinyoSell, [] { OrderCommand("SinyoSell"); });
  nav::Register(nav::OrderSinyoSettle, [] { OrderCommand("SinyoSettle"); });
  nav::Register(nav::InputDateToBarIndex, [](const std::string& caption, int32_t defaultBar, int32_t lastBar) {
    return InputDateToBarIndex(platform::CommandAsker(), caption, defaultBar, lastBar);
  });
  RegisterSimRecordWindows();
}
