#pragma once
// The bookkeeping entry: the rules of the entry window's fields, worked on
// the working copy W (slot TamaRecCount + 2 of the book's array), and the
// store of W into the book. The window only draws what these give and sends
// the user's answers here.
//
// A caller that hands an entry to the window fills W, sets TamaCurLine
// (TamaRecCount + 1 for a new entry) and opens nav::KityoDisp. W keeps its
// target by its id: a store, a kind button or a step acts on the entry W
// came from, wherever the book's orderings have moved it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "book/KityoState.h"
#include "book/TamaState.h"
#include "book/TamaStore.h"
#include "platform/Status.h"

// --- the working copy ---------------------------------------------------------
TamaRecordType& KityoWork();                         // W
bool KityoIsMoney(const TamaRecordType& r);          // codes 1..999
bool KityoIsNew();                                   // TamaCurLine is TamaRecCount + 1
bool KityoDividend(uint8_t kind);                    // 129, 133

// --- dates ---------------------------------------------------------------------
// The settlement date that follows from a trade date: the same day for money
// entries (codes up to 1001) and kinds 127 and above, else 2 trading days on
// (3 for trades before 2019-07-16). Whatever makes W a stock entry or another
// kind (its code, a money name or button, its kind) moves a settlement date
// that followed this rule along; one the user set, or a stored entry's own,
// stays.
int32_t KityoSettleDateOf(const TamaRecordType& r, int32_t trade);
// Fills what the window needs before it shows W: a trade date of 0 becomes
// KityoLastDate, else the trade date of the book's last entry, else `today`;
// a settlement date outside 1951-01-01..2049-12-31 is rebuilt from it.
void KityoDatesDefault(int32_t today);
// The trade date picker changed by the user: trade and settlement date.
void KityoTradeDateSet(int32_t day);
void KityoSettleDateSet(int32_t day);

// --- answers of the prompts -------------------------------------------------------
// Blanks removed; a text that is not numeric made half-width (a failed
// conversion empties it).
std::string KityoAnswer(const std::string& raw);
// A number the window itself shows in a box (commas removed when `commas`);
// nothing when it is no number. "" reads 0. Typed answers go through KityoTyped.
std::optional<int32_t> KityoInt(const std::string& answer, bool commas = true);
// A figure typed at one of the window's prompts, read by the one reader of
// typed numbers (ReadNumber: full width taken, a refusal names `box` and the
// text); "" reads 0.
platform::Result<int32_t> KityoTyped(const std::string& answer, const std::string& box, int64_t lo, int64_t hi,
                                     int places = 0);

// --- stock code and name ----------------------------------------------------------
// The code prompt's default text from the code box.
std::string KityoCodeDefault(const std::string& boxText);
// The stock list record of a code: the current list first, then the master
// list file (read only; nothing is written, no hand-off file is touched).
// None when neither lists it; a master list that cannot be read is the
// failure, naming it (never a code that is not listed).
struct KityoStockInfo {
  uint16_t Code = 0;
  std::string Name;   // as listed
  uint16_t Tani = 0;
  uint8_t Torihiki = 0;
};
platform::Result<std::optional<KityoStockInfo>> KityoMeigaraLookup(int32_t code);
// The entry's name for a listed name: commas removed, cut to 20 Shift-JIS
// bytes (on a character), to 18 when its first "(" is the 19th byte.
std::string KityoNameCut(const std::string& name);
// The code answered: sets CurMeigaraCode; for 1001..9998 fills W from the
// stock (code, name, trading unit; shares from `volText`, or the trading
// unit when it is empty). `shares` gets the text the share box shows. A
// code not listed: "この銘柄コードはありません" and W unchanged.
platform::Status KityoMeigaraSet(int32_t code, const std::string& volText, std::string* volShown = nullptr);

// --- money entries ----------------------------------------------------------------
const std::vector<std::string>& KityoMoneyList();   // the name box's twelve words
int32_t KityoMoneyCode(const std::string& word);     // 0: not a money word
// The name box changed by the user: a money word gives its code (`codeText`
// then shows it); with a code W takes code and name. True when W is now a
// money entry (the window takes the money layout).
bool KityoNameChange(const std::string& name, std::string& codeText);
// The money buttons: ＦＵＮＤ預入 400, ＦＵＮＤ引出 401, 信用保証差入 600, 信用保証差戻 601.
void KityoMoneyButton(int32_t code);
// The name box's double click: "" -> "信用保証差入" -> "信用保証差戻", others stay.
std::string KityoNameToggle(const std::string& name);

// --- kinds ----------------------------------------------------------------------
extern const char* const KityoGenbutsu;  // "現物"
extern const char* const KityoShinyo;    // "信用"
const std::vector<std::string>& KityoBaiBaiList(bool shinyo);
std::string KityoBaiBaiWord(uint8_t kind);  // "" for a kind without a word
bool KityoShinyoGroup(uint8_t kind);        // the kind lists start on 信用
// The group box and the trade word as the user left them: W's kind and the
// group the box shows afterwards.
struct KityoKindChoice {
  uint8_t Kind = 0;
  std::string Group;
};
KityoKindChoice KityoBaiBaiChoose(const std::string& group, const std::string& word);
// W's kind as the kind boxes leave it (the settlement date follows).
void KityoKindSet(uint8_t kind);
// The group 信用 chosen: W's stock must be listed for margin trading.
// Fails with the message to show ("銘柄がありません", "先に銘柄を指定して下さい",
// "貸借・信用銘柄ではありません"); the window then shows 現物 again.
platform::Status KityoShinyoCheck();
// Clears what follows from the kind and the links (not the fee and its tax).
void KityoKubunClear(TamaRecordType& r);
// Removes W's links, and the partners' links back to W with them.
void KityoLinksDissolve();
// A quick-kind button (0 現買, 2 現売, 1 信買, 3 信売): the kind set, links
// dissolved on both sides, W copied into its entry in memory (found by id),
// then the duplicate check (`tell` gets its message).
platform::Status KityoKindButton(uint8_t kind, const std::function<void(const std::string&)>& tell);
platform::Status KityoKindButton(uint8_t kind, const std::function<void(const std::string&)>& tell,
                                 const store::WriteSubject& shown);

// --- what the window shows for W ----------------------------------------------------
struct KityoLayoutType {
  bool Money = false;
  std::string Group, Word;           // the kind boxes ("" leaves them)
  bool KindKnown = false;            // the kind has a row in the tables
  bool HideGenKai = false, HideGenUri = false, HideSinKai = false, HideSinUri = false;
  bool QuickRow = false;             // the quick-kind row shown
  std::string Kesai, Genbiki;        // captions of 決裁 and 現引; "" hidden
  bool AitaiHyoji = false, AitaiKaijo = false;
  bool FeePanels = false;
  bool Dividend = false;             // 129 and 133
  bool TorihikiTax = false;          // the transaction-tax box (trades before 1999-04-01)
  std::string PriceLabel;            // "株価", "金額", "配当額", "配当調整額"
  std::string OriginLabel;           // "銘柄", "銘柄（複製）", ..., "名称"
  std::string PriceText;             // the price box
  std::string VolText;               // the share box
};
// Also normalises W: an old kind 16..31 loses its 16 (KubunFlag bit 0),
// an unknown Origin is cleared.
KityoLayoutType KityoLayoutOf();
// Linked in full: the links cover the shares.
bool KityoLinkedInFull(const TamaRecordType& r);
// The box texts of W's amounts (empty for 0).
std::string KityoAmountText(int32_t v);

// --- amounts, fees and taxes ---------------------------------------------------------
// A trade of shares (bought, sold, opened, closed, delivered) at price 0
// would book its whole amount as profit or loss: refused, with the kind
// named. Splits, deposits of shares, dividends and money entries may have none.
platform::Status KityoPriceCheck(const TamaRecordType& r);
// The same for a trade of shares with no shares (0 or below): refused, the kind named.
platform::Status KityoSharesCheck(const TamaRecordType& r);
// The price answer of a stock entry (yen, two places) within 0..KityoPriceMax;
// a refusal names the range and changes nothing.
inline constexpr int64_t KityoPriceMax = 9999999;
inline constexpr int64_t KityoSharesMax = 999999999;
// A money entry's amount and the fees and taxes: what the book's field holds.
inline constexpr int64_t KityoAmountMax = 2147483647;
platform::Status KityoPriceAnswer(const std::string& answer);
// The share answer: "" changes nothing; else W's shares and links dissolved.
// Letters or a count beyond 0..KityoSharesMax are refused, nothing changed.
platform::Status KityoVolAnswer(const std::string& answer);
enum class KityoFee { Fee, SettleFee, Syohi, SettleSyohi, Adm, Kinri, Joto, Torihiki };
bool KityoFeeApplies(KityoFee f, uint8_t kind);
std::string KityoFeeCaption(KityoFee f);
std::string KityoFeePrompt(KityoFee f);
// The text the prompt proposes: the field as it stands (for the settlement
// consumption tax the fee's own share of it, so that an unchanged answer
// leaves the tax as it was).
std::string KityoFeeDefault(KityoFee f);
// Fails for an answer that is no number, naming the box; W unchanged then.
platform::Status KityoFeeAnswer(KityoFee f, const std::string& answer);
// The pair-leg values (stock entries only): the units, and the theoretical
// price in yen with two places; a refusal names the box, W unchanged.
platform::Status KityoSayaUnitAnswer(const std::string& answer);
platform::Status KityoRironAnswer(const std::string& answer);
// The panel rule: with the matching panel open and W unlinked, it stays open.
void KityoPanelRule(bool panelVisible);

// --- pair number -------------------------------------------------------------------
// year × 1000 + n (year 0..99, n 0..999, each read by the one reader);
// refused beyond what the book's 16-bit field holds.
platform::Result<uint16_t> KityoSayaNoCompose(const std::string& year, const std::string& no);
std::string KityoSayaNoAskText(int32_t from, int32_t to);
std::string KityoSayaReleaseText(int32_t from);
// W gets `to`; with `all` every entry holding `from` too (never for from 0).
void KityoSayaNoApply(int32_t from, uint16_t to, bool all);
// W's number released, and with `linked` the numbers of its partners.
void KityoSayaNoRelease(bool linked);

// --- what the window was filled for ---------------------------------------------------
// The book in memory and W's id, recorded when the window is filled with W.
void KityoSubjectFill(store::SubjectHolder& holder);
// Fails, naming both, when the book in memory is not the one the window was
// filled from (口座 moved it on), or W is no longer the entry it was filled
// with (the book was read again under it). Every edit and write of the
// window asks this first: an edit of the entries in memory is written by
// the next save of whatever book they then belong to.
platform::Status KityoSubjectCheck(const store::WriteSubject& shown);

// --- store, steps, leaving ----------------------------------------------------------
// For the window whose subject `shown` is (KityoSubjectCheck first): stores W
// into its entry (a new one is counted in and gets an id when it has none),
// keeps a backup, orders the book as shown, saves it into the subject's book
// and redraws the book's grid. On a failure the book in memory is as before.
// Refuses an addition beyond the book's capacity, an edit whose entry is
// gone, a settlement date before the trade date, a trade at price 0 and a
// money entry of amount 0 (unless the book holds it so already).
platform::Status KityoToTama(const store::WriteSubject& shown);
// Every check KityoToTama makes before it writes, and nothing written: the
// refusal the store would give, or success when it would store W.
platform::Status KityoStoreCheck(const store::WriteSubject& shown);
// The book put back in the order shown (date, stock or pair order).
void KityoOrderAsShown();
// F5 (+1) and F6 (-1): the next or previous entry of the book grid. The book
// in memory is reloaded from its file first (unstored changes dropped; see
// TamaReload). `moved` is false at either end.
platform::Status KityoStep(int dir, bool* moved = nullptr);
// Esc: a new entry's date is remembered, the book in memory is reloaded from
// its file and, for a new entry, the grid drawn again without its blank row.
platform::Status KityoEscape();
