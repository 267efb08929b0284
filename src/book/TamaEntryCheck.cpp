/*
 * Judges one record at a time against the rules of the book and words the refusal in Japanese.
 * TamaEntryFault holds the rules and answers with the first one broken, an empty string meaning no
 * fault. TamaEntryCheck turns that answer into a status for one entry, while TamaAddedEntriesCheck
 * runs it over a range of slots in the loaded book and passes the collected lines to
 * TamaEntriesRefused. Entries are only read here, so taking back refused ones is left to the
 * caller.
 */
#include "book/TamaEntryCheck.h"

#include <algorithm>

#include "book/TamaLine.h"
#include "book/TamaStore.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

const int32_t kDateMin = EncodeDay(1900, 1, 1);
const int32_t kDateMax = EncodeDay(2099, 12, 31);

bool KindKnown(uint8_t k) {
  switch (k) {
    case tama::GenbutsuKai: case tama::ShinyoKai: case tama::GenbutsuUri: case tama::ShinyoUri:
    case tama::TsunagiKesai: case tama::ShinaWatashi: case tama::TsunagiUri: case tama::KaraUriKaiUme:
    case tama::KaraKaiUriUme: case tama::GenbikiShinaUke: case tama::RiekiCharge: case tama::KabukenNyuko:
    case tama::Haitou: case tama::KabukenShukko: case tama::BunkatsuZoushi: case tama::HaitouChosei:
      return true;
    default:
      return false;
  }
}

bool SharesMove(uint8_t k) {
  return k == tama::KabukenNyuko || k == tama::KabukenShukko || k == tama::BunkatsuZoushi;
}

std::string Yen(int64_t v) { return AddComma(std::to_string(v)); }
// Prices are held in hundredths of a yen, so 12345 stands for 123.45 yen.
std::string Price(int64_t v) { return Trim(FormatNum2(v / 100.0, 0)); }

// TamaKubunNameGet has an empty name for kind 131, which would leave a message without its
// subject; the number is shown then, as 区分131.
std::string KindName(uint8_t k) {
  const std::string n = TamaKubunNameGet(k);
  return n.empty() ? "区分" + std::to_string(k) : n;
}

}  // namespace

// MoneyLine switches on the same codes. One added here without a case there would be accepted and
// then change no total.
bool TamaMoneyCodeKnown(int32_t code) {
  switch (code) {
    case 100: case 101: case 102: case 103: case 104: case 105: case 200: case 201: case 300:
    case 400: case 401: case 402: case 410: case 411: case 420: case 421: case 430: case 431:
    case 500: case 501: case 502: case 503: case 504: case 600: case 601: case 602: case 701:
    case 702: case 800:
      return true;
    default:
      return false;
  }
}

std::string TamaEntryFault(const TamaRecordType& r) {
  const bool stock = r.Code >= 1001 && r.Code <= 9998;
  if (!stock && !TamaMoneyCodeKnown(r.Code)) {
    if (r.Code == 0) return "銘柄コードがありません。";
    return "コード " + std::to_string(r.Code) + " は銘柄コード（1001〜9998）でも入出金のコードでもありません。";
  }
  if (r.YakujoDate == 0) return "約定日がありません。";
  if (r.YakujoDate < kDateMin || r.YakujoDate > kDateMax)
    return "約定日が正しくありません（1900/01/01〜2099/12/31 の日付にして下さい）。";
  // A settlement date of 0 means not set and passes; one equal to the trade date passes too.
  if (r.UkewatashiDate != 0) {
    if (r.UkewatashiDate < kDateMin || r.UkewatashiDate > kDateMax) return "受渡日が正しくありません。";
    if (r.UkewatashiDate < r.YakujoDate)
      return "受渡日 " + DateToYmdPad(r.UkewatashiDate) + " が約定日 " + DateToYmdPad(r.YakujoDate) + " より前です。";
  }
  if (stock) {
    if (!KindKnown(r.Kubun)) return "売買区分 " + std::to_string(r.Kubun) + " は玉帳の区分ではありません。";
    const std::string kind = KindName(r.Kubun);
    if (tama::IsStockTrade(r)) {
      if (r.Kabuka == 0) return kind + "の株価が 0 です。";
      if (r.Kabuka < 0) return kind + "の株価 " + Price(r.Kabuka) + " 円がマイナスです。";
      if (r.Kabusu == 0) return kind + "の株数が 0 です。";
    }
    // Only the share count is required for these moves, so a price of 0 passes.
    if (SharesMove(r.Kubun) && r.Kabusu == 0) return kind + "の株数が 0 です。";
    if (r.Kabusu < 0) return kind + "の株数 " + Yen(r.Kabusu) + " がマイナスです。";
    if (r.Kabuka < 0 && r.Kubun != tama::HaitouChosei && r.Kubun != tama::RiekiCharge)
      return kind + "の株価 " + Price(r.Kabuka) + " 円がマイナスです。";
  }
  // These fees are tested outside the stock branch, so money entries must keep to them as well.
  const struct {
    int32_t v;
    const char* name;
  } fees[] = {{r.Tesuryo, "手数料"}, {r.Shohizei, "消費税"}, {r.Kanrihi, "管理費"},
              {r.JotoTax, "譲渡税"}, {r.TorihikiTax, "取引税"}};
  for (const auto& f : fees)
    if (f.v < 0) return std::string(f.name) + " " + Yen(f.v) + " 円がマイナスです。";
  return {};
}

platform::Status TamaEntryCheck(const TamaRecordType& r) {
  const std::string fault = TamaEntryFault(r);
  if (fault.empty()) return {};
  return platform::Status::Error("記帳できません。" + fault + "記帳しませんでした。",
                                 std::to_string(r.Code) + " " + r.Name.Get() +
                                     (r.YakujoDate > 0 ? " " + DateToYmdPad(r.YakujoDate) : std::string()));
}

platform::Status TamaEntriesRefused(const std::string& head, const std::vector<std::string>& faults) {
  if (faults.empty()) return {};
  constexpr size_t kNamed = 20;
  std::string text = head;
  for (size_t k = 0; k < faults.size() && k < kNamed; ++k) text += "\n" + faults[k];
  // With 23 faults the first 20 are listed and the text ends with ほか 3 件.
  if (faults.size() > kNamed) text += "\nほか " + AddComma(std::to_string(faults.size() - kNamed)) + " 件";
  return platform::Status::Error(text);
}

platform::Status TamaAddedEntriesCheck(int32_t first, int32_t last, const std::string& head) {
  std::vector<std::string> faults;
  // The range is cut to 1..TamaSlotLast. An empty range, with first above last, collects no fault
  // and so gives success.
  for (int32_t k = std::max(first, 1); k <= last && k <= TamaSlotLast; ++k) {
    const TamaRecordType& r = TamaRec(k);
    const std::string fault = TamaEntryFault(r);
    if (fault.empty()) continue;
    faults.push_back(std::to_string(r.Code) + " " + r.Name.Get() +
                     (r.YakujoDate > 0 ? " " + DateToYmdPad(r.YakujoDate) : std::string()) + "：" + fault);
  }
  return TamaEntriesRefused(head, faults);
}
