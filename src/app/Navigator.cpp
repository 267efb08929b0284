#include "app/Navigator.h"

#include <map>

#include "app/State.h"

namespace nav {
namespace {

struct Entry {
  const std::type_info* sig = nullptr;
  std::shared_ptr<void> fn;
};

std::map<std::string, Entry, std::less<>>& Entries() {
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}

// Tests start with nothing registered; the program registers once at start.
const app::StateReset kNavigatorReset{"frame/Navigator", [] { Entries().clear(); }, app::AtFolderChange::KeepAll("the openers the areas registered: nothing of a folder")};

}  // namespace

namespace detail {

void Put(const char* name, const std::type_info& sig, std::shared_ptr<void> fn) {
  Entries()[name] = Entry{&sig, std::move(fn)};
}

std::shared_ptr<void> Get(const char* name, const std::type_info& sig) {
  auto it = Entries().find(std::string_view(name));
  if (it == Entries().end()) return nullptr;
  // Keys are declared once with their signature, so a mismatch can only come
  // from the by-name layer; it finds nothing rather than a wrongly typed opener.
  if (*it->second.sig != sig) return nullptr;
  // a copy: the opener may replace or remove registrations while it runs
  return it->second.fn;
}

}  // namespace detail

void detail::UnregisterName(const char* name) {
  auto it = Entries().find(std::string_view(name));
  if (it != Entries().end()) Entries().erase(it);
}

bool detail::RegisteredName(const char* name) { return Entries().find(std::string_view(name)) != Entries().end(); }

void ReturnTo(OpenerTag tag) {
  // the program's end closes every window: none closing then brings its opener back
  if (Ask(ProgramEnding).value_or(false)) return;
  switch (tag) {
    case OpenerTag::Chart:
      if (Call(ChartDisp)) return;
      break;
    case OpenerTag::SayaChart:
      if (Call(SayaChartListOpen)) return;
      break;
    case OpenerTag::TamaCho:
      if (Call(TamaChoOpen, 1)) return;
      break;
    case OpenerTag::OrderForm:
      if (Call(OrderDisp)) return;
      break;
    case OpenerTag::ListSelct:
    case OpenerTag::Liner:
      if (Call(ListMakeForm)) return;
      break;
    case OpenerTag::RtDaylyKabuka:
      return;  // the time-series window stays open behind the one closing
    case OpenerTag::None:
    case OpenerTag::Title:
    case OpenerTag::SayaTitle:
      break;
  }
  Call(TitleDisp);
}

}  // namespace nav
