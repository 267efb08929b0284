/*
 * Turns a write refused for a changed book into a question whether to read the book again, and
 * leaves other failures to the plain status report.
 */
#include "book/ui/TamaRereadAsk.h"

#include "app/Navigator.h"
#include "book/TamaReread.h"
#include "book/TamaStore.h"
#include "platform/Dialogs.h"
#include "store/WriteSubject.h"

bool TamaRereadOffered(const platform::Status& refused, const std::string& caption,
                       const std::function<void()>& reread) {
  if (!TamaChangedRefusal(refused)) return false;
  // A no also counts as told, so TamaReport does not report the refusal a second time.
  if (!platform::AskYesNo(store::FileRereadAsk(refused.Text()), caption)) return true;
  if (reread) {
    reread();
    return true;
  }
  const platform::Status st = TamaReload();
  nav::Call(nav::TamaGridDisp);
  platform::ReportStatus(st, caption);
  return true;
}

bool TamaReport(const platform::Status& st, const std::string& caption) {
  if (st) return true;
  if (!TamaRereadOffered(st, caption)) platform::ReportStatus(st, caption);
  return false;
}

void RegisterTamaRereadAsk() { nav::Register(nav::TamaReport, TamaReport); }
