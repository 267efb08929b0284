/*
 * Edits one entry of the open book in a working copy, W, that lies two slots behind the last
 * entry, and puts it into the book on a store. The setters for dates, stock, kind, price and fees
 * write W, while dissolving links and changing pair numbers also reach into stored entries in
 * memory. TamaCurLine tells a new entry (one past the last) from a correction. A store checks a
 * copy of W, writes the backup, orders the book, saves it, and puts memory back if the save fails.
 * Stepping to another row or leaving reads the book again, which drops what was not stored.
 */
#include "book/Kityo.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "util/Shohizei.h"
#include "book/TamaEntryCheck.h"
#include "book/TamaLine.h"
#include "book/TamaPstn.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "book/TamaUkewatashi.h"
#include "book/TamaView.h"
#include "chart/ChartDraw.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

const char* const KityoGenbutsu = "現物";
const char* const KityoShinyo = "信用";

namespace {

// Bounds of a usable settlement date. A date outside them is treated as not set and is replaced by
// the rule's date.
const int32_t kDateMin = EncodeDay(1951, 1, 1);
const int32_t kDateMax = EncodeDay(2049, 12, 31);
// First day without the field: KityoLayoutOf shows the transaction tax for trades up to
// 1999-03-31.
const int32_t kTorihikiTaxEnd = EncodeDay(1999, 4, 1);
// Trades before this day carry no consumption tax, so KityoFeeAnswer stores 0 for them whatever
// tax is typed.
const int32_t kTaxStart = EncodeDay(1989, 4, 1);

struct Word {
  const char* text;
  bool shinyo;
  uint8_t kind;
};
// Several words may lead to one kind, but KityoBaiBaiWord gives back one word per kind. 現渡 picked
// from the list becomes kind 5 and is then shown as 信用品渡, so both spellings must stay here for a
// shown word to be understood again. The margin flags must agree with KityoShinyoGroup.
const Word kWords[] = {
    {"買仕掛", false, 0},   {"売決裁", false, 2},   {"株式分割", false, 132}, {"分割増資", false, 132},
    {"株券入庫", false, 128}, {"株券出庫", false, 130}, {"空買仕掛", true, 1},    {"空売仕掛", true, 3},
    {"空売買埋", true, 9},    {"空買売埋", true, 11},   {"信用品渡", true, 5},    {"現渡", true, 5},
    {"信用品受", true, 33},   {"現引", true, 33},       {"配当", true, 129},      {"配当調整", true, 133},
};

const Word* WordOf(const std::string& text) {
  for (const Word& w : kWords)
    if (text == w.text) return &w;
  return nullptr;
}

// An entry with listed false is left out of the pick list, yet KityoMoneyCode still understands
// it. The names KityoMoneyButton writes in full-width letters depend on that: ＦＵＮＤ預入 is not
// offered but still gives 400.
struct Money {
  const char* text;
  int32_t code;
  bool listed;
};
const Money kMoney[] = {
    {"元金元入", 100, true},   {"鞘取元金元入", 100, true},           {"元金引出", 101, true},
    {"資金移動（利益→元金）", 200, true}, {"資金移動（利益←元金）", 201, true}, {"金利", 300, true},
    {"FUND預入", 400, true},   {"FUND引出", 401, true},               {"ＦＵＮＤ預入", 400, false},
    {"ＦＵＮＤ引出", 401, false}, {"中国債預入", 410, false},          {"中国債引出", 411, false},
    {"ＭＭＦ預入", 420, false}, {"ＭＭＦ引出", 421, false},           {"ＭＲＦ預入", 430, false},
    {"ＭＲＦ引出", 431, false}, {"経費", 500, true},                   {"信用保証差入", 600, true},
    {"信用保証差戻", 601, true}, {"利益用途引当", 702, true},
};

// Slots 1..count whose entry holds the id.
int32_t EntrySlot(int32_t id) {
  // Id 0 stands for an empty link or an entry without an id. Searching for it would hit the first
  // old entry that has none.
  if (id == 0) return 0;
  const int32_t n = TamaCount();
  // The search ends at the last stored entry, so W, which carries the same id behind it, is not
  // found in place of the entry it came from.
  for (int32_t k = 1; k <= n; ++k)
    if (TamaRec(k).Pstn == id) return k;
  return 0;
}

// Takes W's id out of the partner's side of a link. The callers pass deliveryToo by the partner's
// kind, not W's, because the Ref slots are treated as links just for delivery kinds.
void RemoveLinksTo(TamaRecordType& partner, int32_t id, bool deliveryToo) {
  TamaLinkRemove(partner.KesaiNo, partner.KesaiVol, id);
  if (deliveryToo) TamaLinkRemove(partner.Ref, partner.RefVol, id);
}

// Pair order applies in pair mode when bit 1 of the display mode is set or its low four bits are
// all 0. Display mode 2 in pair mode therefore still sorts by stock, while 3 sorts by pair. Slots
// change here, so a caller must find its entry again by id.
void OrderAsShown() {
  const int32_t n = TamaCount();
  if (n <= 0) return;
  if (SayaTamaMode == 1 && (TamaDispMode & 1 || (TamaDispMode & 0xF) == 0))
    TamaSayaJunSort(1, n);
  else if (TamaDispMode & 2)
    TamaMeigaraJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  else
    TamaHizukeJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
}

}  // namespace

// --- the working copy ---------------------------------------------------------

TamaRecordType& KityoWork() { return TamaRec(TamaCount() + 2); }
// Code 0, an entry that has no code yet, is not money; such an entry is laid out like a stock
// until a code is set.
bool KityoIsMoney(const TamaRecordType& r) { return r.Code >= 1 && r.Code <= 999; }
bool KityoIsNew() { return TamaCurLine == TamaCount() + 1; }
bool KityoDividend(uint8_t kind) { return kind == tama::Haitou || kind == tama::HaitouChosei; }

// --- dates ---------------------------------------------------------------------

int32_t KityoSettleDateOf(const TamaRecordType& r, int32_t trade) { return TamaUkewatashiOf(r.Code, r.Kubun, trade); }

namespace {

bool SettleDateInRange(int32_t d) { return d >= kDateMin && d <= kDateMax; }

// After W's code or kind changed from `before`: a settlement date that
// followed the rule of what W was follows the rule of what W is now; a date
// the user set, or a stored entry's own, stays.
void SettleFollow(const TamaRecordType& before) {
  // The caller must copy W before changing it. The old date is compared with what the rule gave
  // for the old code and kind, and that can't be worked out once they are overwritten.
  TamaRecordType& w = KityoWork();
  if (w.YakujoDate == 0) return;
  if (!SettleDateInRange(w.UkewatashiDate) || w.UkewatashiDate == KityoSettleDateOf(before, w.YakujoDate))
    w.UkewatashiDate = KityoSettleDateOf(w, w.YakujoDate);
}

}  // namespace

void KityoDatesDefault(int32_t today) {
  TamaRecordType& w = KityoWork();
  if (w.YakujoDate == 0) {
    const int32_t n = TamaCount();
    // The trade date falls back in steps: the date of the entry last stored or left as new, then
    // the entry in the last slot, then today. The last slot follows the current ordering, so it
    // need not be the latest trade.
    int32_t d = KityoLastDate;
    if (d == 0 && n > 0) d = TamaRec(n).YakujoDate;
    if (d == 0) d = today;
    w.YakujoDate = d;
  }
  if (!SettleDateInRange(w.UkewatashiDate)) w.UkewatashiDate = KityoSettleDateOf(w, w.YakujoDate);
}

// A new trade date replaces the settlement date even if the user had set one. A settlement date
// typed by hand must therefore be set after the trade date.
void KityoTradeDateSet(int32_t day) {
  TamaRecordType& w = KityoWork();
  w.YakujoDate = day;
  w.UkewatashiDate = KityoSettleDateOf(w, day);
}

void KityoSettleDateSet(int32_t day) { KityoWork().UkewatashiDate = day; }

// --- answers ---------------------------------------------------------------------

std::string KityoAnswer(const std::string& raw) {
  std::string r = DelBlank(raw);
  if (!IsNumeric(r)) r = NumberInputText(ToHankaku(r));
  return r;
}

// An empty answer is 0 and an unreadable one is no value, so callers can tell the two apart. With
// commas set, "1,000" gives 1000.
std::optional<int32_t> KityoInt(const std::string& answer, bool commas) {
  std::string s = commas ? DelComma(answer) : answer;
  if (s.empty()) return 0;
  int32_t v = 0;
  if (!TryStrToInt(s, v)) return std::nullopt;
  return v;
}

// A blank answer is 0 and skips the range check. The result is narrowed to 32 bits, so lo and hi
// must themselves fit in 32 bits.
platform::Result<int32_t> KityoTyped(const std::string& answer, const std::string& box, int64_t lo, int64_t hi,
                                     int places) {
  if (Trim(answer).empty()) return 0;
  const platform::Result<int64_t> v = ReadNumber(answer, box, lo, hi, places);
  if (!v) return v.status();
  return static_cast<int32_t>(v.Value());
}

// --- stock code and name ----------------------------------------------------------

std::string KityoCodeDefault(const std::string& boxText) {
  std::string s = platform::Utf8ToSjis(DelComma(boxText));
  if (s.size() < 3) return "";
  if (s.size() > 10) {
    // Lengths count Shift-JIS bytes, where a kanji takes two. If the tenth byte would be an
    // opening parenthesis, the cut falls before it, so that the default does not end in a lone
    // "(".
    const size_t paren = s.find('(');
    s = platform::CutSjisBytes(s, paren == 9 ? 9 : 10);
  }
  return platform::SjisToUtf8(s);
}

platform::Result<std::optional<KityoStockInfo>> KityoMeigaraLookup(int32_t code) {
  using Found = std::optional<KityoStockInfo>;
  // 9999 marks the end of the list and codes below 1000 are not stocks, so neither is searched. An
  // empty result with a good status means not listed; an error means the list could not be read.
  if (code < 1001 || code > 9998) return Found();
  auto info = [](const MeigaraRecordType& m) {
    KityoStockInfo i;
    i.Code = m.Code;
    i.Name = m.Name.Get();
    i.Tani = m.Tani;
    i.Torihiki = m.Torihiki;
    return i;
  };
  for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i)
    if (MeigaraList[i].Code == code) return Found(info(MeigaraList[i]));
  // The master list, read by code; the list in memory stays as it is. A
  // missing list lists nothing; one that cannot be read is no list without the code.
  const platform::Result<platform::FileLook> there = platform::LookAt(MeigaraListPath());
  if (!there) return there.status();
  if (there.Value().Absent()) return Found();
  std::string bytes;
  if (platform::Status st = platform::ReadWholeFile(MeigaraListPath(), bytes); !st) return st;
  // The division drops an incomplete record at the end of the file: three and a half records give
  // 3. Record 0 is skipped by the loop, so the records at 1 and 2 are looked at.
  const size_t n = bytes.size() / sizeof(MeigaraRecordType);
  // The list ends at its end record, as its load reads it: records behind it
  // are stocks a shorter list left over, no longer listed.
  for (size_t k = 1; k < n && k <= size_t(MeigaraListMax); ++k) {
    MeigaraRecordType m;
    // The bytes are copied out because a position inside the string need not be aligned for the
    // record type.
    std::memcpy(&m, bytes.data() + k * sizeof m, sizeof m);
    if (m.Code >= 9999 || m.Code < 1000) break;
    if (m.Code == code) return Found(info(m));
  }
  return Found();
}

std::string KityoNameCut(const std::string& name) {
  std::string s = platform::Utf8ToSjis(DelComma(name));
  if (s.size() > 20) {
    s = platform::CutSjisBytes(s, 20);  // never inside a double-byte character
    // A parenthesis at byte 18 would leave at most one byte of its content. A name of 18 bytes
    // followed by "(株)" is first cut to 19 bytes, since 株 does not fit, and then to 18. The search
    // can't hit half of a kanji, as "(" is no second byte in Shift-JIS.
    if (s.find('(') == 18) s = s.substr(0, 18);
  }
  return platform::SjisToUtf8(s);
}

platform::Status KityoMeigaraSet(int32_t code, const std::string& volText, std::string* volShown) {
  // This is set before the lookup and so changes even when the code is not found, while W is left
  // untouched in that case.
  CurMeigaraCode = code;
  const platform::Result<std::optional<KityoStockInfo>> found = KityoMeigaraLookup(code);
  if (!found) return found.status();
  const std::optional<KityoStockInfo>& m = found.Value();
  if (!m) return platform::Status::Error("この銘柄コードはありません");
  TamaRecordType& w = KityoWork();
  const TamaRecordType before = w;
  w.Code = m->Code;
  w.Name.Set(KityoNameCut(m->Name));
  w.Tani = m->Tani;
  SettleFollow(before);
  std::string vol = DelComma(volText);
  // A typed share count wins over the stock's Tani. With an empty box and a Tani of 1000, W gets
  // 1000 and the box shows "1,000". Text that is no number gives 0 and an empty box, which
  // KityoSharesCheck refuses when a stock trade is stored.
  if (vol.empty()) vol = m->Tani ? std::to_string(m->Tani) : "";
  const std::optional<int32_t> shares = KityoInt(vol);
  w.Kabusu = shares.value_or(0);
  if (volShown) *volShown = w.Kabusu ? AddComma(std::to_string(w.Kabusu)) : "";
  return {};
}

// --- money entries ----------------------------------------------------------------

const std::vector<std::string>& KityoMoneyList() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> v;
    for (const Money& m : kMoney)
      if (m.listed) v.emplace_back(m.text);
    return v;
  }();
  return list;
}

int32_t KityoMoneyCode(const std::string& word) {
  for (const Money& m : kMoney)
    if (word == m.text) return m.code;
  return 0;
}

bool KityoNameChange(const std::string& name, std::string& codeText) {
  // A known money name overrides whatever code is in the box; another name keeps the code typed
  // there. With neither, W stays as it was. The result is true when the code now in W lies outside
  // 1000 to 9999.
  if (const int32_t c = KityoMoneyCode(name)) codeText = std::to_string(c);
  if (codeText.empty()) return false;
  const std::optional<int32_t> code = KityoInt(codeText);
  if (!code) return false;
  TamaRecordType& w = KityoWork();
  const TamaRecordType before = w;
  w.Code = static_cast<uint16_t>(*code);
  w.Name.Set(name);
  SettleFollow(before);
  return w.Code < 1000 || w.Code > 9999;
}

void KityoMoneyButton(int32_t code) {
  // The code is stored as given, but anything other than 400, 401 and 600 gets the last name.
  // Callers must pass one of these three or 601, or name and code will disagree.
  const char* name = code == 400 ? "ＦＵＮＤ預入" : code == 401 ? "ＦＵＮＤ引出" : code == 600 ? "信用保証差入" : "信用保証差戻";
  TamaRecordType& w = KityoWork();
  const TamaRecordType before = w;
  w.Code = static_cast<uint16_t>(code);
  w.Name.Set(name);
  SettleFollow(before);
}

std::string KityoNameToggle(const std::string& name) {
  if (name.empty()) return "信用保証差入";
  if (name == "信用保証差入") return "信用保証差戻";
  return name;
}

// --- kinds ----------------------------------------------------------------------

const std::vector<std::string>& KityoBaiBaiList(bool shinyo) {
  static const std::vector<std::string> genbutsu = {"買仕掛", "売決裁", "株式分割", "株券入庫", "株券出庫"};
  static const std::vector<std::string> sinyo = {"空売仕掛", "空売買埋", "現渡", "空買仕掛",
                                                 "空買売埋", "現引",     "配当", "配当調整"};
  return shinyo ? sinyo : genbutsu;
}

// The empty text for an unknown kind is relied on: KityoLayoutOf uses it to decide whether an old
// kind code can be converted.
std::string KityoBaiBaiWord(uint8_t kind) {
  switch (kind) {
    case 0: return "買仕掛";
    case 1: return "空買仕掛";
    case 2: return "売決裁";
    case 3: return "空売仕掛";
    case 5: return "信用品渡";
    case 9: return "空売買埋";
    case 11: return "空買売埋";
    case 33: return "信用品受";
    case 128: return "株券入庫";
    case 129: return "配当";
    case 130: return "株券出庫";
    case 132: return "株式分割";
    case 133: return "配当調整";
    default: return "";
  }
}

bool KityoShinyoGroup(uint8_t kind) {
  switch (kind) {
    case 1: case 3: case 5: case 9: case 11: case 33: case 129: case 133: return true;
    default: return false;
  }
}

// A word of the other group switches the group and leaves kind 0. 現物 with 空売仕掛 returns 信用 and 0;
// asking again with the returned group and the same word gives 3. An unknown word gives 3 under 信用
// and 0 under 現物.
KityoKindChoice KityoBaiBaiChoose(const std::string& group, const std::string& word) {
  KityoKindChoice c{0, group};
  const Word* w = WordOf(word);
  if (group == KityoGenbutsu) {
    if (w && !w->shinyo) c.Kind = w->kind;
    else if (w) c.Group = KityoShinyo;
  } else if (group == KityoShinyo) {
    if (w && w->shinyo) c.Kind = w->kind;
    else if (w) c.Group = KityoGenbutsu;
    else c.Kind = 3;
  }
  return c;
}

platform::Status KityoShinyoCheck() {
  const TamaRecordType& w = KityoWork();
  const platform::Result<std::optional<KityoStockInfo>> found = KityoMeigaraLookup(w.Code);
  if (!found) return found.status();
  const std::optional<KityoStockInfo>& m = found.Value();
  if (!m) return platform::Status::Error(w.Code != 0 ? "銘柄がありません" : "先に銘柄を指定して下さい");
  // Either bit is enough: a Torihiki of 2, 4 or 6 passes, and 1 is refused.
  if ((m->Torihiki & (2 | 4)) == 0) return platform::Status::Error("貸借・信用銘柄ではありません");
  return {};
}

void KityoKubunClear(TamaRecordType& r) {
  r.Kotei = 0;
  r.SortKey = 0;
  for (int i = 0; i < 4; ++i) r.KesaiNo[i] = r.KesaiVol[i] = r.Ref[i] = r.RefVol[i] = 0;
  r.Kanrihi = r.Kinri = r.JotoTax = r.TorihikiTax = 0;
  r.RironKabuka = r.SayaUnit = 0;
  // Yobiint11 up to KozaKubun and the four bytes after it
  auto* p = reinterpret_cast<uint8_t*>(&r);
  // The cleared range follows the order of the fields in TamaRecordType. A field added or moved
  // between Yobiint11 and the start of Reserved241 is wiped here too whenever the kind is changed
  // by button.
  std::memset(p + offsetof(TamaRecordType, Yobiint11), 0,
              offsetof(TamaRecordType, Reserved241) + 4 - offsetof(TamaRecordType, Yobiint11));
}

// Removes a link from both ends: first W's id from each partner found in the book, then W's own
// slots. W's kind decides whether its Ref slots count as links, so this must run before the kind
// changes. The partners are stored entries, changed in memory here without a save.
void KityoLinksDissolve() {
  TamaRecordType& w = KityoWork();
  if (w.Pstn != 0) {
    // Links are filled from the front, so the first empty slot ends the list. A partner no longer
    // in the book is passed over.
    for (int i = 0; i < 4 && w.KesaiNo[i] != 0; ++i)
      if (const int32_t k = EntrySlot(w.KesaiNo[i])) RemoveLinksTo(TamaRec(k), w.Pstn, tama::IsDeliveryKind(TamaRec(k).Kubun));
    if (tama::IsDeliveryKind(w.Kubun))
      for (int i = 0; i < 4 && w.Ref[i] != 0; ++i)
        if (const int32_t k = EntrySlot(w.Ref[i])) RemoveLinksTo(TamaRec(k), w.Pstn, tama::IsDeliveryKind(TamaRec(k).Kubun));
  }
  for (int i = 0; i < 4; ++i) w.KesaiNo[i] = w.KesaiVol[i] = 0;
  if (tama::IsDeliveryKind(w.Kubun))
    for (int i = 0; i < 4; ++i) w.Ref[i] = w.RefVol[i] = 0;
}

void KityoKindSet(uint8_t kind) {
  TamaRecordType& w = KityoWork();
  const TamaRecordType before = w;
  w.Kubun = kind;
  SettleFollow(before);
}

platform::Status KityoKindButton(uint8_t kind, const std::function<void(const std::string&)>& tell,
                                 const store::WriteSubject& shown) {
  if (platform::Status st = KityoSubjectCheck(shown); !st) return st;
  return KityoKindButton(kind, tell);
}

// The order matters. The links are dissolved while W still has its old kind and its partner ids;
// KityoKubunClear would otherwise erase those ids and leave the partners pointing at W.
platform::Status KityoKindButton(uint8_t kind, const std::function<void(const std::string&)>& tell) {
  TamaRecordType& w = KityoWork();
  // the partners first: a delivery kind's delivery links go with it
  KityoLinksDissolve();
  for (int i = 0; i < 4; ++i) w.Ref[i] = w.RefVol[i] = 0;
  KityoKindSet(kind);
  KityoKubunClear(w);
  // An entry already in the book is overwritten in memory at once, so that it agrees with its
  // partners, whose links are gone. A new entry has no slot yet and remains in W alone.
  if (const int32_t k = EntrySlot(w.Pstn)) TamaRec(k) = w;
  return PostnDupeCheck(tell);
}

// --- what the window shows ------------------------------------------------------------

bool KityoLinkedInFull(const TamaRecordType& r) {
  // A margin position taken into delivery keeps its volumes in Ref, the other kinds in KesaiVol.
  // For 1000 shares, links of 600 and 400 are full and 600 alone is partial. The sum is 64-bit so
  // that four large volumes can't overflow.
  const bool ref = r.Kubun == tama::GenbikiShinaUke;
  const int32_t first = ref ? r.Ref[0] : r.KesaiNo[0];
  const int32_t* vol = ref ? r.RefVol : r.KesaiVol;
  return first != 0 && int64_t(vol[0]) + vol[1] + vol[2] + vol[3] == r.Kabusu;
}

std::string KityoAmountText(int32_t v) { return v == 0 ? "" : FormatNum2(v, 8); }

// Builds the window's content from W, but is not a pure read: an unknown origin is reset to 0 and
// an old kind code is converted in W itself.
KityoLayoutType KityoLayoutOf() {
  TamaRecordType& w = KityoWork();
  KityoLayoutType l;
  switch (w.Origin & 0x1F) {
    case 0: l.OriginLabel = "銘柄"; break;
    case 1: l.OriginLabel = "銘柄（複製）"; break;
    case 2: l.OriginLabel = "銘柄（分割）"; break;
    case 4: l.OriginLabel = "銘柄（決裁）"; break;
    case 8: l.OriginLabel = "銘柄（現引）"; break;
    case 16: l.OriginLabel = "銘柄（品渡）"; break;
    default: w.Origin = 0; break;  // the label stays as it was
  }
  // A stock price is held in hundredths and a money amount as it is. A Kabuka of 12345 shows as
  // 123.45 for a stock and as 12345 for a money entry, apart from the number format.
  if (w.Kabuka == 0) l.PriceText = PadLeft("0", 15);
  else if (KityoIsMoney(w)) l.PriceText = FormatNum0(w.Kabuka, 18);
  else l.PriceText = FormatNum2(w.Kabuka / 100.0, 15);
  if (KityoIsMoney(w)) {
    l.Money = true;
    l.OriginLabel = "名称";
    l.PriceLabel = "金額";
    return l;
  }
  l.PriceLabel = "株価";
  l.TorihikiTax = w.YakujoDate < kTorihikiTaxEnd;
  l.VolText = w.Kabusu ? PadLeft(AddComma(std::to_string(w.Kabusu)), 10) : "";
  // Kinds 16 to 31 are converted by taking off 16, but only when the result has a word: 19 becomes
  // 3, while 20 would become 4, which has none, and so ends as an unknown kind. This must come
  // before the full-link test and the switch, which both go by the kind.
  if (w.Kubun >= 16 && w.Kubun <= 31 && !KityoBaiBaiWord(static_cast<uint8_t>(w.Kubun - 16)).empty()) {
    w.Kubun = static_cast<uint8_t>(w.Kubun - 16);
    w.KubunFlag |= 1;  // the kind flag byte: an old kind code was normalised
  }
  const bool full = KityoLinkedInFull(w);
  const uint8_t k = w.Kubun;
  l.KindKnown = true;
  l.FeePanels = true;
  // Closing and delivery captions are set only while shares remain unlinked. A margin buy of 1000
  // shares with 600 linked still offers 売埋 and 現引; with all 1000 linked it offers neither.
  switch (k) {
    case 0: l.HideGenKai = true; if (!full) l.Kesai = "現売"; break;
    case 1: l.HideSinKai = true; if (!full) { l.Kesai = "売埋"; l.Genbiki = "現引"; } break;
    case 2: l.HideGenUri = true; break;
    case 3: l.HideSinUri = true; if (!full) { l.Kesai = "買埋"; l.Genbiki = "現渡"; } break;
    case 5: case 9: case 11: break;
    case 33: if (!full) l.Kesai = "現売"; break;
    case 128: case 130: case 132: break;
    case 129: case 133: l.FeePanels = false; l.Dividend = true; break;
    default: l.KindKnown = false; l.FeePanels = false; break;
  }
  if (!l.KindKnown) return l;
  l.Group = KityoShinyoGroup(k) ? KityoShinyo : KityoGenbutsu;
  l.Word = KityoBaiBaiWord(k);
  if (k <= 33) {
    l.QuickRow = true;
    l.AitaiHyoji = true;
  } else {
    // For a split (132), no links show only AitaiHyoji, partial links show both flags, and full
    // links show only AitaiKaijo.
    const bool part = w.KesaiNo[0] != 0 && !full;
    if (k == 128) { if (!full) l.Kesai = "現売"; l.AitaiHyoji = true; l.AitaiKaijo = part; }
    if (k == 130) { l.AitaiKaijo = full; l.AitaiHyoji = !full; }
    if (k == 132) {
      if (!full) l.Kesai = "現売";
      l.AitaiKaijo = full || part;
      l.AitaiHyoji = !full;
    }
    if (l.Dividend) l.PriceLabel = k == tama::Haitou ? "配当額" : "配当調整額";
  }
  // A KityoAitaiShow of 1 overrides the flags worked out above. It is set when an entry without
  // links has its share count answered or its panel open; dividends are exempt.
  if (!l.Dividend && KityoAitaiShow == 1) {
    l.AitaiKaijo = true;
    l.AitaiHyoji = false;
  }
  return l;
}

// --- amounts, fees and taxes ---------------------------------------------------------

platform::Status KityoPriceCheck(const TamaRecordType& r) {
  if (r.Kabuka != 0 || !tama::IsStockTrade(r)) return {};
  return platform::Status::Error("株価が 0 です。記帳しませんでした。",
                                 TamaKubunNameGet(r.Kubun) + "の株価を記入してから記帳して下さい。");
}

platform::Status KityoSharesCheck(const TamaRecordType& r) {
  if (r.Kabusu > 0 || !tama::IsStockTrade(r)) return {};
  return platform::Status::Error("株数が 0 です。記帳しませんでした。",
                                 TamaKubunNameGet(r.Kubun) + "の株数を記入してから記帳して下さい。");
}

platform::Status KityoPriceAnswer(const std::string& answer) {
  TamaRecordType& w = KityoWork();
  // An empty answer clears a stock's price to 0, but leaves a money entry's amount as it was.
  if (w.Code > 1000) {
    if (Trim(answer).empty()) {
      w.Kabuka = 0;
      return {};
    }
    const platform::Result<int64_t> v = ReadNumber(answer, "株価", 0, KityoPriceMax, 2);
    if (!v) return v.status();
    w.Kabuka = static_cast<int32_t>(v.Value());
  } else if (!answer.empty()) {
    const platform::Result<int32_t> v = KityoTyped(answer, "金額", -KityoAmountMax, KityoAmountMax);
    if (!v) return v.status();
    w.Kabuka = v.Value();
  }
  return {};
}

platform::Status KityoVolAnswer(const std::string& answer) {
  if (answer.empty()) return {};
  const platform::Result<int64_t> v = ReadNumber(answer, "株数", 0, KityoSharesMax);
  if (!v) return v.status();
  TamaRecordType& w = KityoWork();
  w.Kabusu = static_cast<int32_t>(v.Value());
  // Tested before the links are dissolved. Afterwards an entry that has just lost its links would
  // look the same as one that never had any.
  if (w.KesaiNo[0] == 0 && w.Ref[0] == 0) KityoAitaiShow = 1;
  KityoLinksDissolve();
  return {};
}

// Opening kinds (0, 1, 3) take the opening fee and its tax, closing kinds (2, 9, 11) the closing
// ones. The delivery kinds 5 and 33 take the management fee and interest but no commission.
// KityoFeeAnswer ignores an answer that does not apply and reports success.
bool KityoFeeApplies(KityoFee f, uint8_t k) {
  switch (f) {
    case KityoFee::Fee:
    case KityoFee::Syohi: return k == 0 || k == 1 || k == 3;
    case KityoFee::SettleFee:
    case KityoFee::SettleSyohi: return k == 2 || k == 9 || k == 11;
    case KityoFee::Adm:
    case KityoFee::Kinri: return k == 5 || k == 9 || k == 11 || k == 33;
    case KityoFee::Joto:
    case KityoFee::Torihiki: return k == 2 || k == 5 || k == 9 || k == 11;
  }
  return false;
}

std::string KityoFeeCaption(KityoFee f) {
  switch (f) {
    case KityoFee::Fee: return "仕掛手数料記入";
    case KityoFee::SettleFee: return "決裁手数料記入";
    case KityoFee::Syohi: return "仕掛消費税記入";
    case KityoFee::SettleSyohi: return "決裁消費税記入";
    case KityoFee::Adm: return "管理費記入";
    case KityoFee::Kinri: return "金利逆日歩配当記入";
    case KityoFee::Joto: return "譲渡税記入";
    case KityoFee::Torihiki: return "取引税記入";
  }
  return "";
}

std::string KityoFeePrompt(KityoFee f) {
  switch (f) {
    case KityoFee::Fee: return "仕掛手数料を記入";
    case KityoFee::SettleFee: return "決裁手数料を記入";
    case KityoFee::Syohi: return "仕掛消費税を記入";
    case KityoFee::SettleSyohi: return "決裁消費税を記入";
    case KityoFee::Adm: return "管理費(除く消費税)を記入";
    case KityoFee::Kinri: return "金利逆日歩配当を記入";
    case KityoFee::Joto: return "譲渡税を記入";
    case KityoFee::Torihiki: return "取引税を記入";
  }
  return "";
}

std::string KityoFeeDefault(KityoFee f) {
  const TamaRecordType& w = KityoWork();
  auto text = [](int64_t v) { return v == 0 ? std::string() : std::to_string(v); };
  switch (f) {
    case KityoFee::Fee:
    case KityoFee::SettleFee: return text(w.Tesuryo);
    case KityoFee::Syohi: return text(w.Shohizei);
    // The default and the answer mirror each other. With a stored tax of 150, of which 50 belongs
    // to the management fee, the box shows 100, and answering 100 stores 150 again.
    case KityoFee::SettleSyohi:
      // the fee's own tax: the management fee's share is added again below
      return std::to_string(int64_t(w.Shohizei) - ShohizeiOf(w.Kanrihi, w.YakujoDate));
    case KityoFee::Adm: return text(w.Kanrihi);
    case KityoFee::Kinri: return text(w.Kinri);
    case KityoFee::Joto: return text(w.JotoTax);
    case KityoFee::Torihiki: return text(w.TorihikiTax);
  }
  return "";
}

platform::Status KityoFeeAnswer(KityoFee f, const std::string& answer) {
  TamaRecordType& w = KityoWork();
  if (!KityoFeeApplies(f, w.Kubun)) return {};
  std::string box = KityoFeeCaption(f);
  // Turns the caption into the box name used in error messages, 譲渡税記入 into 譲渡税. Each caption must
  // therefore end in 記入.
  box = box.substr(0, box.size() - std::string("記入").size());
  // fees and taxes are paid, never below 0; interest and reverse daily charges go either way
  const int64_t lo = f == KityoFee::Kinri ? -KityoAmountMax : 0;
  const platform::Result<int32_t> typed = KityoTyped(answer, box, lo, KityoAmountMax);
  if (!typed) return typed.status();
  const int32_t v = typed.Value();
  const int32_t d = w.YakujoDate;
  switch (f) {
    case KityoFee::Fee:
    case KityoFee::SettleFee:
      // A fee answer replaces the tax with that of the fee alone, and the management fee answer
      // works it out again from both. The answers therefore belong in the order fee, management
      // fee, then a tax typed by hand, since a later fee overwrites the typed tax.
      w.Tesuryo = v;
      w.Shohizei = ShohizeiOfFee(v, d);
      break;
    case KityoFee::Syohi: w.Shohizei = d < kTaxStart ? 0 : v; break;
    case KityoFee::SettleSyohi: w.Shohizei = d < kTaxStart ? 0 : v + ShohizeiOf(w.Kanrihi, d); break;
    case KityoFee::Adm:
      w.Kanrihi = v;
      w.Shohizei = ShohizeiOf(int64_t(w.Tesuryo) + w.Kanrihi, d);
      break;
    case KityoFee::Kinri: w.Kinri = v; break;
    case KityoFee::Joto: w.JotoTax = v; break;
    case KityoFee::Torihiki: w.TorihikiTax = v; break;
  }
  return {};
}

platform::Status KityoSayaUnitAnswer(const std::string& answer) {
  TamaRecordType& w = KityoWork();
  if (KityoIsMoney(w)) return {};
  const platform::Result<int32_t> v = KityoTyped(answer, "UNIT", 0, KityoSharesMax);
  if (!v) return v.status();
  w.SayaUnit = v.Value();
  return {};
}

platform::Status KityoRironAnswer(const std::string& answer) {
  TamaRecordType& w = KityoWork();
  if (KityoIsMoney(w)) return {};
  const platform::Result<int32_t> v = KityoTyped(answer, "理論株価", -KityoPriceMax, KityoPriceMax, 2);
  if (!v) return v.status();
  w.RironKabuka = v.Value();
  return {};
}

void KityoPanelRule(bool panelVisible) {
  const TamaRecordType& w = KityoWork();
  if (panelVisible && w.KesaiNo[0] == 0 && w.Ref[0] == 0) KityoAitaiShow = 1;
}

// --- pair number -------------------------------------------------------------------

platform::Result<uint16_t> KityoSayaNoCompose(const std::string& year, const std::string& no) {
  const platform::Result<int32_t> y = KityoTyped(year, "仕掛実行年", 0, 99);
  if (!y) return y.status();
  const platform::Result<int32_t> n = KityoTyped(no, "鞘番号", 0, 999);
  if (!n) return n.status();
  // Year and number share one 16-bit field: year 24 and number 15 give 24015. The field ends at
  // 65535, so 65 with 535 is accepted and 65 with 536 is refused, as is each year from 66 on.
  const int64_t v = int64_t(y.Value()) * 1000 + n.Value();
  if (v > std::numeric_limits<uint16_t>::max())
    return platform::Status::Error("この鞘玉番号は玉帳に記録できません（65535まで）。", std::to_string(v));
  return static_cast<uint16_t>(v);
}

std::string KityoSayaNoAskText(int32_t from, int32_t to) {
  return "同一の鞘玉番号" + std::to_string(from) + "の売買も" + std::to_string(to) + "に変更しますか？\r" +
         "「Ｙｅｓ」全実行、「Ｎｏ」一件のみ実行、";
}

std::string KityoSayaReleaseText(int32_t from) {
  return "この鞘玉番号" + std::to_string(from) + "を解除します\r関連相対取引の鞘玉番号も解除されます";
}

void KityoSayaNoApply(int32_t from, uint16_t to, bool all) {
  TamaRecordType& w = KityoWork();
  w.SayaNo = to;
  // From 0 there is no pair to follow; going on would put the new number on every entry without
  // one. W lies outside the loop and has been set above.
  if (!all || from == 0) return;
  const int32_t n = TamaCount();
  for (int32_t k = 1; k <= n; ++k)
    if (TamaRec(k).SayaNo == from) TamaRec(k).SayaNo = to;
}

void KityoSayaNoRelease(bool linked) {
  TamaRecordType& w = KityoWork();
  w.SayaNo = 0;
  if (!linked) return;
  // Clears the number of W's direct partners only; other entries with the same pair number keep
  // it. Empty slots need no test, as EntrySlot finds nothing for 0.
  for (int i = 0; i < 4; ++i) {
    if (const int32_t k = EntrySlot(w.KesaiNo[i])) TamaRec(k).SayaNo = 0;
    if (const int32_t k = EntrySlot(w.Ref[i])) TamaRec(k).SayaNo = 0;
  }
}

// --- what the window was filled for ---------------------------------------------------

void KityoSubjectFill(store::SubjectHolder& holder) { TamaSubjectFill(holder, {TamaLineKeyOf(KityoWork())}); }

platform::Status KityoSubjectCheck(const store::WriteSubject& shown) {
  if (platform::Status st = TamaSubjectCheck(shown); !st) return st;
  // A window filled without a stored line counts as id 0, which W must then have too. After a
  // reload W may hold something else, and storing it would write an entry the window does not
  // show.
  const int32_t id = shown.Lines().empty() ? 0 : shown.Lines().front().Pstn;
  if (KityoWork().Pstn != id)
    return platform::Status::Error("記帳画面の記帳（玉番号 " + std::to_string(id) +
                                   "）は、玉帳が読み直されたため画面にしかありません。書き込みませんでした。\n"
                                   "記帳画面を閉じて、玉帳から開き直してください。");
  return {};
}

// --- store, steps, leaving ----------------------------------------------------------

void KityoOrderAsShown() { OrderAsShown(); }

namespace {

// What a store of W checks before it writes anything, on `w` (a copy of W):
// the line it goes to and whether it is added; `w` gets the id it is stored
// with.
platform::Status StoreChecks(const store::WriteSubject& shown, TamaRecordType& w, int32_t& line, bool& adding) {
  if (platform::Status st = KityoSubjectCheck(shown); !st) return st;
  const int32_t count = TamaCount();
  if (TamaSaveBlocked)
    return platform::Status::Error("この玉帳は読み込みが不完全なため記帳できません。", TamaFilePath);
  // An entry without a code is none: the book's display drops such entries,
  // and the window would be left editing an entry that is gone.
  if (w.Code == 0)
    return platform::Status::Error("銘柄ＣＯＤＥが有りません。記帳しませんでした。", "銘柄Ｃｏｄｅを記入してから記帳して下さい。");

  // The entry W came from: by its id, wherever the orderings put it.
  line = 0;
  adding = KityoIsNew();
  if (adding) {
    if (platform::Status st = TamaRoomFor(1); !st) return st;
    // An id is kept only if no stored entry has it. Links name entries by id, so a duplicate would
    // lead them to the wrong entry.
    if (w.Pstn <= 0 || EntrySlot(w.Pstn) != 0) w.Pstn = TamaPstnNewGet();
    line = count + 1;
  } else {
    line = EntrySlot(w.Pstn);
    // An entry without an id can't be searched for, so the current line is used, but only if the
    // entry there has no id either.
    if (line == 0 && w.Pstn == 0 && TamaCurLine >= 1 && TamaCurLine <= count && TamaRec(TamaCurLine).Pstn == 0) {
      line = TamaCurLine;  // an old entry without an id gets one now
      w.Pstn = TamaPstnNewGet();
    }
    if (line == 0)
      return platform::Status::Error("訂正する記帳が玉帳に見つかりません。記帳しませんでした。",
                                     "玉番号 " + std::to_string(w.Pstn));
  }
  if (KityoDividend(w.Kubun)) w.Kabusu = 0;
  // Settlement on the trade day itself is accepted, and an unset date of 0 is not compared.
  if (w.UkewatashiDate != 0 && w.UkewatashiDate < w.YakujoDate)
    return platform::Status::Error("受渡期日が約定期日より前です。記帳しませんでした。",
                                   "約定期日 " + DateToYmdPad(w.YakujoDate) + "  受渡期日 " + DateToYmdPad(w.UkewatashiDate));
  if (platform::Status st = KityoPriceCheck(w); !st) return st;
  if (platform::Status st = KityoSharesCheck(w); !st) return st;
  // A money entry moves its amount: 0 is none (a name picked from the list,
  // its amount not typed yet). An entry the book already holds with 0 (an
  // older book) is stored again as it stands.
  if (KityoIsMoney(w) && w.Kabuka == 0) {
    const bool asStored = !adding && line >= 1 && TamaRec(line).Code == w.Code && TamaRec(line).Kabuka == 0;
    if (!asStored)
      return platform::Status::Error("金額が 0 です。記帳しませんでした。",
                                     (w.Name.Get().empty() ? std::string("入出金") : w.Name.Get()) +
                                         "の金額を記入してから記帳して下さい。");
  }
  // what every road into the book checks: code, kind, dates, amounts, fees
  if (platform::Status st = TamaEntryCheck(w); !st) return st;

  return {};
}

}  // namespace

// Runs the store's checks on a throwaway copy, so a new id or the zeroed share count of a dividend
// does not reach W.
platform::Status KityoStoreCheck(const store::WriteSubject& shown) {
  TamaRecordType w = KityoWork();
  int32_t line = 0;
  bool adding = false;
  return StoreChecks(shown, w, line, adding);
}

platform::Status KityoToTama(const store::WriteSubject& shown) {
  TamaRecordType w = KityoWork();
  int32_t line = 0;
  bool adding = false;
  if (platform::Status st = StoreChecks(shown, w, line, adding); !st) return st;
  const int32_t count = TamaCount();

  // Kept whole, so that a failed save leaves memory as the file is.
  std::vector<TamaRecordType> before(static_cast<size_t>(count + 3));
  for (int32_t k = 0; k <= count + 2; ++k) before[static_cast<size_t>(k)] = TamaRec(k);
  const int32_t curBefore = TamaCurLine;

  // Nothing in memory has changed yet, so a failed backup can return without restoring anything.
  if (platform::Status st = TamaBackupWrite(); !st) return st;
  TamaRec(line) = w;
  if (adding) {
    // Raising the count moves W's place one slot on, and its old slot becomes the blank one and is
    // cleared. With 10 entries W was in slot 12; now the entry is in 11, 12 is blank and W belongs
    // in 13. The local copy w carries the entry across.
    TamaRecCount = count + 1;
    TamaRecClear(count + 1 + 1);
  }
  OrderAsShown();
  // The ordering may have moved the entry, so the line it was written to no longer identifies it.
  const int32_t now = EntrySlot(w.Pstn);
  w.LineNo = now;
  platform::Status st = TamaSave(shown);
  if (!st) {
    for (int32_t k = 0; k <= count + 2; ++k) TamaRec(k) = before[static_cast<size_t>(k)];
    // This slot lies behind the saved range, but it is W's place once an entry has been added, so
    // it is emptied separately.
    TamaRecClear(count + 3);
    TamaRecCount = count;
    TamaCurLine = curBefore;
    return st;
  }
  // From here the entry counts as stored: the current line points at it and W is filled again at
  // its new place. Storing once more corrects this entry and does not add a second one.
  TamaCurLine = now;
  KityoWork() = w;
  KityoWork().LineNo = now;
  KityoLastDate = w.YakujoDate;
  TamaFocusKey = w.Pstn;
  TamaGridClickRow = 0;
  // The chart's bars and trade records in memory are still those it loaded
  // last: it reads the stock afresh at its next load, whichever it is.
  PrevMeigaraCode = 0;
  nav::Call(nav::TamaGridDisp);
  return {};
}

namespace {

// The book grid's row that shows the id (hidden column 29), else 0.
int32_t GridRowOf(int32_t id) {
  if (id == 0) return 0;
  const std::string key = std::to_string(id);
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (Trim(TamaGrid.Cell(tamacol::Pstn, r)) == key) return r;
  return 0;
}

}  // namespace

platform::Status KityoStep(int dir, bool* moved) {
  if (moved) *moved = false;
  const int32_t id = KityoWork().Pstn;
  int32_t row = TamaGridClickRow;
  // The clicked row is used only if it still shows W's id; otherwise the grid is searched for the
  // id.
  if (row < 1 || row >= TamaGrid.RowCount() || Trim(TamaGrid.Cell(tamacol::Pstn, row)) != std::to_string(id))
    row = GridRowOf(id);
  // An entry the grid does not show is entered from the edge: forward starts at row 1, backward at
  // the last row, which is 9 in a grid of 10 rows. Reaching either end is no error; moved stays
  // false.
  if (row == 0) row = dir > 0 ? 0 : TamaGrid.RowCount();
  // the next row that holds an entry
  int32_t next = row + dir;
  while (next >= 1 && next < TamaGrid.RowCount() && Trim(TamaGrid.Cell(tamacol::Pstn, next)).empty()) next += dir;
  if (next < 1 || next >= TamaGrid.RowCount()) return {};
  int32_t nextId = 0;
  if (!TryStrToInt(Trim(TamaGrid.Cell(tamacol::Pstn, next)), nextId)) return {};
  // unstored changes are dropped before the next entry is shown: the book
  // in memory (the one the book's grid shows) is read again, whatever the
  // account in hand says now
  if (platform::Status st = TamaReload(); !st) return st;
  // The reload may have changed both the count and the slots, so the entry is looked up by the id
  // read from the grid, and W's place is worked out anew.
  const int32_t line = EntrySlot(nextId);
  if (line == 0) return {};
  TamaCurLine = line;
  KityoWork() = TamaRec(line);
  TamaGridClickRow = next;
  if (moved) *moved = true;
  return {};
}

platform::Status KityoEscape() {
  // Must be read before TamaCurLine is reset, as the line is what marks an entry as new. The trade
  // date is likewise kept before the reload drops W, so the next new entry starts from it.
  const bool adding = KityoIsNew();
  if (adding) KityoLastDate = KityoWork().YakujoDate;
  TamaCurLine = 0;
  KityoAitaiShow = 0;
  TamaGridClickRow = 0;
  // The status is held until after the redraw, so the blank row of a new entry leaves the grid
  // even when the reload fails.
  platform::Status st = TamaReload();
  if (adding) nav::Call(nav::TamaGridDisp);  // its blank row goes
  return st;
}
