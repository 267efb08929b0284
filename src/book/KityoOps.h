#pragma once
// What the entry window's buttons do to the entry shown (W) and the book:
// split, copy, fix and delete; the closing (決裁) and the delivery (現引,
// 現渡) prepared from it; and the book window's zoom. Questions to the user
// come back through the window; every refusal carries the text to show.
#include <cstdint>
#include <functional>
#include <string>

#include "book/TamaState.h"
#include "book/TamaStore.h"
#include "platform/Status.h"

// --- split ----------------------------------------------------------------------
// The size the split proposes for the shares shown: "1000", "100", "1" or "".
std::string KityoSplitProposal(int64_t shares);
// A size from 1 to W's shares − 1; else the text to show (ask again).
platform::Status KityoSplitCheck(int32_t a);
std::string KityoSplitConfirmText(int32_t a);
// For the window whose subject `shown` is (KityoSubjectCheck first): W split
// into a first half of `a` shares (W's entry, or a new one) and a second half
// of the rest (a new entry); fees and taxes divided so that the halves add
// up; W's links and the links to W dissolved. One save of the subject's
// book; on a failure the book in memory is as before. Refused when the book
// has no room for the entries it adds, and for a trade at price 0.
platform::Status KityoSplit(int32_t a, const store::WriteSubject& shown);

// --- copy ------------------------------------------------------------------------
// W becomes a new unlinked, unfixed copy of itself (not yet in the book).
void KityoCopy();

// --- fix -------------------------------------------------------------------------
enum class KityoFixAct { Unlocked, Fixed };
// The window's fix (KityoSubjectCheck first). On a fixed W: the mark cleared
// in W only. Else the checks (code, money amount, trading day), the trade
// posted into the stock's trade records for the account of the book shown
// (buys or sells, a repeated trade not posted twice), the links put in date
// order, W fixed and stored into the subject's book. A failed check is
// returned with its text and caption in the detail; nothing changes then.
platform::Result<KityoFixAct> KityoFix(const store::WriteSubject& shown);
// The trade-record posting of an entry alone (kinds 0, 1, 2, 3, 9, 11) of the
// book the window was filled for (`shown`, its account), into the trade
// records of the entry's own stock.
platform::Status KityoBaibaiPost(const store::WriteSubject& shown, const TamaRecordType& r);
// W's settlement and delivery links put in date order by one pass of
// neighbour swaps.
void KityoLinkDateOrder(TamaRecordType& r);

// --- delete ----------------------------------------------------------------------
std::string KityoDeleteText(const std::string& line, const std::string& code, const std::string& name);
// For the window whose subject `shown` is (KityoSubjectCheck first): the
// entry W came from removed from the book (by its id), links to it cleared,
// the subject's book saved.
platform::Status KityoDelete(const store::WriteSubject& shown);

// --- settle and deliver ------------------------------------------------------------
// The share question: the word the trade box shows and the proposal; gives
// the raw answer (a cancelled prompt gives the proposal).
using KityoShareAskFn = std::function<std::string(const std::string& word, int32_t proposal)>;
struct KityoPrepared {
  std::string Word;       // what the trade box shows ("売決裁", "売埋", "買埋", "現引", "品渡")
  bool GenbutsuGroup = false;  // the group box shows 現物
};
// 決裁 / 現引・現渡 from W, the source S being the book entry with W's id.
// Refused, with nothing changed, when W is not stored yet, S is not found,
// S has no free slot, or the share answer does not fit.
platform::Result<KityoPrepared> KityoKesai(const std::string& caption, const KityoShareAskFn& ask);
platform::Result<KityoPrepared> KityoGenbikiWatasi(const std::string& caption, const KityoShareAskFn& ask);

// --- the book window's zoom ----------------------------------------------------------
// The zoom button: narrows the window to the button's left + 50 (the full
// width remembered) or gives the remembered width back. `caption` gets the
// button's new caption.
int32_t TamaZoomWidth(int32_t buttonLeft, int32_t width, std::string& caption);
