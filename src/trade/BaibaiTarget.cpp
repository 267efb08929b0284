/*
 * Keeps two copies of the order targets in step: the texts in BaibaiTarget and the fields of
 * records 11 to 14. BaibaiTargetOpen fills the texts from the records and has to run first; the
 * click and by-hand handlers then change text and record together and write the block, mostly
 * drawing a chart line on the way. Kabuka holds hundredths of yen and Kabuka2 whole yen, and for
 * the target and the stop they are the buy and the sell price. Rules read chart values from a
 * BaibaiChartStops snapshot, and an answer equal to the prompt's default ends a handler without a
 * write.
 */
#include "trade/BaibaiTarget.h"

#include <cmath>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartBandMethod.h"
#include "chart/ChartCal.h"
#include "chart/ChartCalTables.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartStops.h"
#include "chart/ChartSystemLines.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

namespace {

auto& T() { return BaibaiTarget; }
constexpr const char* kBuy = "買仕掛";
constexpr const char* kSell = "売仕掛";
constexpr const char* kNA = "Ｎ／Ａ";

std::string Show(double yen) { return FormatNum2(yen, 6); }
std::string ShowNonZero(double yen) { return yen == 0 ? "" : Show(yen); }
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
int32_t Yen(double v) { return static_cast<int32_t>(std::lround(v)); }

// A price prompt's answer in hundredths of yen, read by the one reader of
// typed numbers: empty reads 0. Nothing when it is no price; NotAPrice then
// says why, naming the box and the text.
constexpr int64_t TargetPriceMax = 9999999;
platform::Result<int64_t> TypedPrice(const std::string& answer) {
  return ReadNumber(answer, "株価", 0, TargetPriceMax, 2);
}
// An empty answer is valid here and clears the price, so callers must tell 0 from nothing.
std::optional<int32_t> Price100(const std::string& answer) {
  if (Trim(answer).empty()) return 0;
  const platform::Result<int64_t> p = TypedPrice(answer);
  if (!p) return std::nullopt;
  return static_cast<int32_t>(p.Value());
}
// Reads the text a second time just to get the reason, so it is of use only after Price100 has
// refused the same answer.
platform::Status NotAPrice(const std::string& answer) { return TypedPrice(answer).status(); }

// The whole-yen part of a shown text (commas removed, before the point).
std::optional<int32_t> IntegerPart(const std::string& text) {
  // "1,234.5" gives 1234: the fraction is dropped, not rounded. An empty text or one such as Ｎ／Ａ
  // gives nothing.
  std::string t = Trim(DelComma(text));
  if (auto dot = t.find('.'); dot != std::string::npos) t = t.substr(0, dot);
  int32_t v = 0;
  if (t.empty() || !TryStrToInt(t, v)) return std::nullopt;
  return v;
}

std::string DefaultOf(const std::string& edit, int32_t viewClose) {
  return IsNumeric(Trim(edit)) ? edit : FormatNum2(viewClose, 8);
}
// Compares texts, not values: "1234" typed over "1,234" counts as a new answer.
bool SameAnswer(const std::string& answer, const std::string& def) { return Trim(answer) == Trim(def); }

platform::Status Write(const store::WriteSubject& shown) { return BaibaiWrite(shown); }

// Bit 8 of record 11 is what BaibaiTargetOpen reads the direction from. With no direction chosen
// it stays as it was.
void DirectionBitSet() {
  if (T().Direction == kBuy) BaibaiBlock[11].Kubun |= 8;
  else if (T().Direction == kSell) BaibaiBlock[11].Kubun &= uint8_t(~8);
}

// Restores the cut form of the rule name, since RuleEnabled and BaibaiStopCalc compare with the
// full one.
std::string StopRuleShown(const std::string& stored) { return stored == "セーフティゾ" ? "セーフティゾーン" : stored; }

// Any one of the masked bits is enough to offer a rule. Names not listed, the empty one included,
// count as switched off.
bool RuleEnabled(const std::string& rule) {
  const auto& t = TeisuRec;
  if (rule == "５日ＱＶＺ") return (t.Day5QvzFlags & 5) != 0;
  if (rule == "パラボリック") return (t.SystemLineFlags & 0x18) || (t.StopLossFlags & 0x10);
  if (rule == "セーフティゾーン") return (t.SystemLineFlags & 0x20) || (t.StopLossFlags & 0x20);
  if (rule == "シャンデリア") return (t.SystemLineFlags & 0x40) || (t.StopLossFlags & 0x40);
  if (rule == "ストップロス") return (t.StopLossFlags & 1) != 0;
  return false;
}

// The round is ５日ＱＶＺ, セーフティゾーン, シャンデリア, ストップロス, パラボリック and back. Matching a part of the name lets
// a rule with 到達済 appended still find its successor; an unlisted name such as 任意 gives the empty
// one, from which the round starts anew.
std::string NextRule(const std::string& rule) {
  if (rule.empty()) return "５日ＱＶＺ";
  if (Has(rule, "ストップロス")) return "パラボリック";
  if (Has(rule, "パラボリック")) return "５日ＱＶＺ";
  if (Has(rule, "５日ＱＶＺ") || Has(rule, "前回設定")) return "セーフティゾーン";
  if (Has(rule, "セーフティゾーン") || Has(rule, "セーフティゾ")) return "シャンデリア";
  if (Has(rule, "シャンデリア")) return "ストップロス";
  return "";
}

// The reference average of a side as whole yen; nothing when it is empty.
std::optional<int32_t> Average(const BaibaiView& view, bool buy) { return IntegerPart((buy ? view.Buy : view.Sell).Avg); }

}  // namespace

BaibaiChartStops BaibaiChartStopsNow() {
  BaibaiChartStops s;
  s.SafeZoneLower = SafeZoneLongStop;
  s.SafeZoneUpper = SafeZoneShortStop;
  s.ChandelierLong = ChandelierLongStop;
  s.ChandelierShort = ChandelierShortStop;
  s.YamaTaniBuy = YamaTaniBuyTarget;
  s.YamaTaniSell = YamaTaniSellTarget;
  s.Day5QvzBuy = Day5QvzBuyTarget;
  s.Day5QvzSell = Day5QvzSellTarget;
  // A last bar outside 1 to 1000 falls back to 1000. The parabolic value is taken from the row
  // after that bar, limited to the table's last row.
  const int32_t last = (ViewLastBar >= 1 && ViewLastBar <= 1000) ? ViewLastBar : 1000;
  s.Parabolic = IndicatorTable[std::min(last + 1, IndicatorLastRow)].ParabolicSar;
  s.Average2 = AverageTable[1000].Average2;
  s.Average3 = AverageTable[1000].Average3;
  const int32_t newest = (LoadedBarCount >= 1 && LoadedBarCount <= 1001) ? LoadedBarCount : 1000;
  s.NewestClose = BarArray[newest].Close;
  // Without a selected stock Linear and Hoyu stay 0, which the target rules take as no linear
  // target.
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) {
    s.Linear = MeigaraList[CurMeigaraIndex].Val108;
    s.Hoyu = MeigaraList[CurMeigaraIndex].Hoyu;
  }
  return s;
}

void BaibaiTargetLine(double yen, const std::string& label, int32_t labelOffset) {
  if (!ChartCanvas) return;
  // The flag is 0 while the canvas is being painted and must be 1 again before the refresh is
  // called.
  ChartDrawDone = 0;
  const int32_t x0 = ChartBarToX(1000);
  const int32_t y = PriceToY(Yen(yen));
  ChartCanvas->SetPenColor(TeisuRec.MojiColor);
  ChartCanvas->SetFontColor(TeisuRec.MojiColor);
  ChartLineDraw(x0 - 50, y, x0, y);
  if (!label.empty()) ChartTextOut(x0 - labelOffset, y - 6, label);
  ChartDrawDone = 1;
  nav::Call(nav::ChartRefresh);
}

void BaibaiTargetOpen() {
  auto& t = T();
  const BaibaiRecordType &r11 = BaibaiBlock[11], &r12 = BaibaiBlock[12], &r13 = BaibaiBlock[13], &r14 = BaibaiBlock[14];
  // Starts from the default texts, so nothing of the stock shown before survives and captions
  // without a stored price keep their defaults.
  t = BaibaiTargetTexts{};
  t.BtnOrder = (r11.Kubun & 1) ? "表示" : "非表示";
  // A clear bit reads as sell, so the direction is not empty after opening.
  t.Direction = (r11.Kubun & 8) ? kBuy : kSell;
  const bool buy = t.Direction == kBuy;
  if (r11.Kabuka != 0 || r11.Kabuka2 != 0) {
    t.OrderCaption = r11.SetteiMei.Get();
    // A buy target stored as 123450 shows as 1234.5 yen, while a sell target is already in whole
    // yen. Zero means unset and shows as empty.
    t.OrderSetei = buy ? ShowNonZero(r11.Kabuka / 100.0) : ShowNonZero(r11.Kabuka2);
  }
  t.StopRegist = StopRuleShown(r12.SetteiMei.Get());
  t.IjyoIka = r12.SetteiMei2.Get();
  t.StopSettei = buy ? ShowNonZero(r12.Kabuka / 100.0) : ShowNonZero(r12.Kabuka2);
  if (r13.Kabuka != 0) {
    t.Tuika = Show(r13.Kabuka / 100.0);
    const std::string c = r13.SetteiMei.Get();
    t.TuikaCaption = c.empty() ? "追加仕込" : c;
  }
  if (r14.Kabuka != 0) {
    t.Hanten = Show(r14.Kabuka / 100.0);
    // The reversal price is in record 14, but its rule name is the second name of record 13.
    if (std::string c = r13.SetteiMei2.Get(); !c.empty()) t.HantenCaption = c;
  }
  t.OrderTring = ShowNonZero(r13.Kabuka2);
  t.StopTring = ShowNonZero(r14.Kabuka2);
  // The date fields of records 12 and 11 carry prices here: the trailing sell target and the
  // current price, in whole yen.
  t.HantenTrng = ShowNonZero(r12.Hizuke);
  t.GenzaiJika = ShowNonZero(r11.Hizuke);
}

// ---- target price -------------------------------------------------------------------------

platform::Status BaibaiTargetRuleClick(const store::WriteSubject& shown, const BaibaiView& view, const BaibaiChartStops& s) {
  auto& t = T();
  std::optional<int32_t> a;
  // A chosen direction accepts only its own side's average. Without one the buy side is tried
  // first, and the side that has an average becomes the direction.
  if (t.Direction == kBuy) {
    a = Average(view, true);
    if (!a) return platform::Status::Error("買株価・クリックを設定してください。");
  } else if (t.Direction == kSell) {
    a = Average(view, false);
    if (!a) return platform::Status::Error("売株価・クリックを設定してください。");
  } else if ((a = Average(view, true))) {
    t.Direction = kBuy;
  } else if ((a = Average(view, false))) {
    t.Direction = kSell;
  } else {
    return platform::Status::Error("有効な売買データーを設定してください。");
  }
  const bool buy = t.Direction == kBuy;
  struct Step {
    const char* now;
    const char* next;
    double up;
  };
  static const Step steps[] = {{"リニア", "+　５ %", 0.05}, {"+　５ %", "+　８ %", 0.08}, {"+　８ %", "+１０ %", 0.10},
                               {"+１０ %", "+１５ %", 0.15}, {"+１５ %", "+２０ %", 0.20}};
  double target = 0;
  std::string next;
  for (const Step& st : steps)
    if (t.OrderCaption == st.now) {
      next = st.next;
      target = *a * (buy ? 1 + st.up : 1 - st.up);
    }
  // Reached from the last step and from captions outside the table, such as 任意 or the default. The
  // round restarts at the linear target, or at 5 % when the stock has none.
  if (next.empty()) {
    next = s.Linear != 0 ? "リニア" : "+　５ %";
    target = s.Linear != 0 ? s.Linear : *a * (buy ? 1.05 : 0.95);
  }
  t.OrderCaption = next;
  t.OrderSetei = Show(target);
  if (buy) {
    // The buy price is read back from the text just shown, so the record holds the price as
    // displayed; a text that cannot be read stores 0.
    auto p = PriceTextToInt100(DelComma(Trim(t.OrderSetei)));
    BaibaiBlock[11].Kabuka = p ? p.Value() : 0;
  } else {
    BaibaiBlock[11].Kabuka2 = Yen(target);
  }
  BaibaiBlock[11].SetteiMei.Set(next);
  BaibaiTargetLine(target, "目標株価" + FormatNum2(target, 5), 175);
  DirectionBitSet();
  return Write(shown);
}

std::string BaibaiTargetDefault(int32_t viewClose) { return DefaultOf(T().OrderSetei, viewClose); }

platform::Status BaibaiTargetByHand(const store::WriteSubject& shown, const std::string& answer, const BaibaiView& view, int32_t viewClose) {
  auto& t = T();
  if (SameAnswer(answer, BaibaiTargetDefault(viewClose))) return {};
  const auto p = Price100(answer);
  if (!p) return NotAPrice(answer);
  // The side is needed before storing, because it selects the field; the buy average is looked at
  // first, as in the rule click.
  if (t.Direction.empty()) {
    if (Average(view, true)) t.Direction = kBuy;
    else if (Average(view, false)) t.Direction = kSell;
    else return platform::Status::Error("有効な売買データーを設定してください。");
  }
  t.OrderCaption = "任意";
  t.OrderSetei = Show(*p / 100.0);
  BaibaiBlock[11].SetteiMei.Set("任意");
  BaibaiTargetLine(*p / 100.0, "目標株価" + FormatNum2(*p / 100.0, 5), 175);
  // A typed 1234.56 is kept as 123456 for a buy but rounded to 1235 for a sell.
  if (t.Direction == kBuy) BaibaiBlock[11].Kabuka = *p;
  else BaibaiBlock[11].Kabuka2 = Yen(*p / 100.0);
  DirectionBitSet();
  BaibaiBlock[11].SetteiMei2.Set("");
  return Write(shown);
}

// ---- add-on and reversal ----------------------------------------------------------------------

platform::Status BaibaiAddOnRuleClick(const store::WriteSubject& shown, const BaibaiChartStops& s) {
  auto& t = T();
  // Only the first record of each list is asked, and it counts only with a price, a share count
  // and Syukei equal to 1.
  auto qualifies = [](int k) {
    const auto& r = BaibaiBlock[k];
    return r.Kabuka != 0 && r.Kabusu != 0 && r.Syukei == 1;
  };
  bool sell = false;
  double a = 0;
  // With mark 2 set and mark 1 clear the sell list is asked first, otherwise the buy list. If
  // neither record qualifies, a stays 0 and the percentage steps below are skipped.
  if ((s.Hoyu & 2) && !(s.Hoyu & 1)) {
    if (qualifies(6)) {
      sell = true;
      a = BaibaiBlock[6].Kabuka / 100.0;
    } else if (qualifies(1)) {
      a = BaibaiBlock[1].Kabuka / 100.0;
    }
  } else if (qualifies(1)) {
    a = BaibaiBlock[1].Kabuka / 100.0;
  } else if (qualifies(6)) {
    sell = true;
    a = BaibaiBlock[6].Kabuka / 100.0;
  }
  const std::string now = t.TuikaCaption;
  std::string next;
  double v = 0;
  if (now == "短期ＱＶＺ") {
    next = "中期ＱＶＺ";
    v = s.Average2;
  } else if (now == "中期ＱＶＺ") {
    next = "長期ＱＶＺ";
    v = s.Average3;
  } else if (now == "長期ＱＶＺ" && a != 0) {
    // The add-on lies below a buy entry and above a sell entry: from 1000 yen this step gives 975
    // or 1025, and the next one 950 or 1050.
    next = "２.５%";
    v = sell ? a * 1.025 : a * 0.975;
  } else if (now == "２.５%" && a != 0) {
    next = "５%";
    v = sell ? a * 1.05 : a * 0.95;
  } else {
    // Restarts the round after ５%, for an unlisted caption, and where a percentage step has no
    // entry price to start from.
    next = "短期ＱＶＺ";
    v = s.Average2;
  }
  t.TuikaCaption = next;
  t.Tuika = Show(v);
  BaibaiBlock[13].SetteiMei.Set(next);
  auto p = PriceTextToInt100(DelComma(Trim(t.Tuika)));
  BaibaiBlock[13].Kabuka = p ? p.Value() : 0;
  BaibaiTargetLine(v, "追加仕込" + next + FormatNum2(v, 5), 175);
  return Write(shown);
}

platform::Status BaibaiAddOnByHand(const store::WriteSubject& shown, const std::string& answer, int32_t viewClose) {
  auto& t = T();
  if (SameAnswer(answer, DefaultOf(t.Tuika, viewClose))) return {};
  const auto p = Price100(answer);
  if (!p) return NotAPrice(answer);
  t.TuikaCaption = "任意";
  // The add-on price is in hundredths of yen for both directions; Kabuka2 of this record belongs
  // to the trailing buy target.
  BaibaiBlock[13].Kabuka = *p;
  t.Tuika = Show(*p / 100.0);
  BaibaiBlock[13].SetteiMei.Set("任意");
  BaibaiBlock[13].SetteiMei2.Set("");
  BaibaiTargetLine(*p / 100.0, "追加仕込" + FormatNum2(*p / 100.0, 5), 75);
  return Write(shown);
}

platform::Status BaibaiReversalRuleClick(const store::WriteSubject& shown, const std::string& jikaText) {
  auto& t = T();
  const std::string now = t.HantenCaption;
  // Clicks lead from 反転仕込 to 任意, then to 成行 at the current price, then to the price and rule name
  // of the stop.
  if (now == "任意") {
    const auto v = IntegerPart(jikaText);
    if (!v) return platform::Status::Error("時価が数字ではありません：" + jikaText, "成行の株価を読めませんでした。");
    t.HantenCaption = "成行";
    t.Hanten = std::to_string(*v);
    // Only whole yen are taken over: a current price of "1,234.5" is stored as 123400.
    BaibaiBlock[14].Kabuka = *v * 100;
    BaibaiBlock[13].SetteiMei2.Set("成行");
  } else if (now == "反転仕込" || now == "反転仕") {
    // Only the caption moves on; the price in record 14 stays until the next click or a typed
    // price.
    t.HantenCaption = "任意";
  } else if (now == "成行") {
    // A stop text that is no number, such as Ｎ／Ａ, leaves the reversal price shown before in place.
    if (!Trim(t.StopSettei).empty())
      if (const auto v = IntegerPart(t.StopSettei)) t.Hanten = std::to_string(*v);
    if (!Trim(t.StopRegist).empty()) t.HantenCaption = t.StopRegist;
    const auto v = IntegerPart(t.Hanten);
    // With no readable price the record gets 0, which BaibaiTargetOpen takes as no reversal.
    BaibaiBlock[14].Kabuka = v ? *v * 100 : 0;
    BaibaiBlock[13].SetteiMei2.Set(t.HantenCaption);
    if (v) BaibaiTargetLine(*v, "反転仕込" + FormatNum2(*v, 5), 175);
  }
  return Write(shown);
}

platform::Status BaibaiReversalByHand(const store::WriteSubject& shown, const std::string& answer, int32_t viewClose) {
  auto& t = T();
  if (SameAnswer(answer, DefaultOf(t.Hanten, viewClose))) return {};
  const auto p = Price100(answer);
  if (!p) return NotAPrice(answer);
  t.HantenCaption = "任意";
  BaibaiBlock[14].Kabuka = *p;
  t.Hanten = Show(*p / 100.0);
  // The name goes to record 13 although the price is in record 14, because BaibaiTargetOpen looks
  // for it there.
  BaibaiBlock[13].SetteiMei2.Set("任意");
  BaibaiTargetLine(*p / 100.0, "反転仕込" + FormatNum2(*p / 100.0, 5), 75);
  return Write(shown);
}

// ---- trailing prices and the current price ----------------------------------------------------

namespace {
// Returns a reference into BaibaiTarget, so that BaibaiTrailSet changes the shown text by
// assigning to it.
std::string& TrailText(BaibaiTrailKind kind) {
  switch (kind) {
    case BaibaiTrailKind::BuyTarget: return T().OrderTring;
    case BaibaiTrailKind::StopLoss: return T().StopTring;
    case BaibaiTrailKind::SellTarget: return T().HantenTrng;
    case BaibaiTrailKind::CurrentPrice: break;
  }
  return T().GenzaiJika;
}
}  // namespace

BaibaiTrailPrompt BaibaiTrailPromptOf(BaibaiTrailKind kind) {
  switch (kind) {
    case BaibaiTrailKind::BuyTarget: return {"買目標株価", "買目標株価を記入。", "買目標"};
    case BaibaiTrailKind::StopLoss: return {"ストップ株価トレーリング", "ストップ株価を記入。", "ＳｔｏｐＬｏｓｓ"};
    case BaibaiTrailKind::SellTarget: return {"売目標株価", "売目標株価を記入。", "売目標"};
    case BaibaiTrailKind::CurrentPrice: break;
  }
  return {"現在時価", "現在時価を記入。", "時価"};
}

std::string BaibaiTrailDefault(BaibaiTrailKind kind) {
  const std::string& e = TrailText(kind);
  // Unlike the other prompts this one does not fall back to the close: a text that is no number
  // offers an empty box.
  return IsNumeric(Trim(DelComma(e))) ? e : "";
}

platform::Status BaibaiTrailSet(const store::WriteSubject& shown, BaibaiTrailKind kind, const std::string& answer) {
  if (SameAnswer(answer, BaibaiTrailDefault(kind))) return {};
  std::string& edit = TrailText(kind);
  // Stays 0 for an empty answer, which clears both the stored price and the text and draws no
  // line.
  int32_t yen = 0;
  if (!Trim(answer).empty()) {
    const auto p = Price100(answer);
    if (!p) return NotAPrice(answer);
    yen = Yen(*p / 100.0);
  }
  switch (kind) {
    case BaibaiTrailKind::BuyTarget: BaibaiBlock[13].Kabuka2 = yen; break;
    case BaibaiTrailKind::StopLoss: BaibaiBlock[14].Kabuka2 = yen; break;
    // The date field has 16 bits, so 70000 is stored as 65535 instead of wrapping to 4464.
    case BaibaiTrailKind::SellTarget: BaibaiBlock[12].Hizuke = static_cast<uint16_t>(std::clamp(yen, 0, 65535)); break;
    case BaibaiTrailKind::CurrentPrice: BaibaiBlock[11].Hizuke = static_cast<uint16_t>(std::clamp(yen, 0, 65535)); break;
  }
  edit = ShowNonZero(yen);
  if (yen != 0) BaibaiTargetLine(yen, BaibaiTrailPromptOf(kind).Label + FormatNum2(yen, 5), 75);
  // A price typed by hand also becomes the header's current price.
  if (kind == BaibaiTrailKind::CurrentPrice) BaibaiViewState.JikaText = edit;
  return Write(shown);
}

// ---- direction and stop ----------------------------------------------------------------------

platform::Status BaibaiDirectionClick(const store::WriteSubject& shown, const BaibaiView& view, const BaibaiChartStops& s) {
  auto& t = T();
  if (t.Direction == kBuy) {
    // The old direction is remembered so that the next BaibaiStopRuleClick notices the change and
    // restarts its round.
    BaibaiPrevDirection = kBuy;
    t.Direction = kSell;
    t.IjyoIka = "以下";
  } else if (t.Direction == kSell) {
    BaibaiPrevDirection = kSell;
    t.Direction = kBuy;
    t.IjyoIka = "以上";
  } else {
    BaibaiPrevDirection.clear();
    t.Direction = kBuy;
    t.IjyoIka = "以上";
  }
  // Has to follow the flip, since it reads the new direction, and to precede the lines below,
  // which store its BaibaiStopValue. Its own write comes before the direction bit is set, so the
  // block is written again at the end.
  if (platform::Status st = BaibaiStopCalc(shown, view, s); !st) return st;
  const BaibaiRecordType &r11 = BaibaiBlock[11], &r12 = BaibaiBlock[12];
  if (t.Direction == kSell) {
    BaibaiBlock[12].Kabuka2 = BaibaiStopValue;
    BaibaiBlock[11].Kubun &= uint8_t(~8);
    // Each side has its own target field, so turning the direction back brings the earlier target
    // back as well.
    t.OrderSetei = ShowNonZero(r11.Kabuka2);
    t.StopSettei = ShowNonZero(r12.Kabuka2);
  } else {
    BaibaiBlock[12].Kabuka = BaibaiStopValue * 100;
    BaibaiBlock[11].Kubun |= 8;
    t.OrderSetei = ShowNonZero(r11.Kabuka / 100.0);
    t.StopSettei = ShowNonZero(r12.Kabuka / 100.0);
  }
  if (t.StopSettei.empty() && !Trim(t.StopRegist).empty()) t.StopSettei = kNA;
  return Write(shown);
}

platform::Status BaibaiStopRuleClick(const store::WriteSubject& shown, const BaibaiView& view, const BaibaiChartStops& s) {
  auto& t = T();
  // After a direction change the round is set to パラボリック, which makes ５日ＱＶＺ the first rule tried.
  // Recording the direction here makes this happen once for each change.
  if (!BaibaiPrevDirection.empty() && BaibaiPrevDirection != t.Direction) {
    BaibaiPrevDirection = t.Direction;
    t.StopRegist = "パラボリック";
  }
  // One round over the rules at most: with none switched on the rule is emptied.
  std::string rule = t.StopRegist;
  bool found = false;
  // A name outside the round takes one step to become empty and the five rules follow, so every
  // rule is tried, and a rule that is the only one switched on is found again.
  for (int step = 0; step < 7 && !found; ++step) {
    rule = NextRule(rule);
    found = RuleEnabled(rule);
  }
  if (!found) {
    t.StopRegist.clear();
    BaibaiBlock[12].SetteiMei.Set("");
    BaibaiStopValue = 0;
    t.StopSettei = kNA;
    // Only the shown side loses its stop; the other side's field keeps its price.
    if (t.Direction == kBuy) BaibaiBlock[12].Kabuka = 0;
    else if (t.Direction == kSell) BaibaiBlock[12].Kabuka2 = 0;
    return Write(shown);
  }
  t.StopRegist = rule;
  BaibaiBlock[12].SetteiMei.Set(rule);
  // BaibaiStopCalc writes the block itself, rule name included, so the success path below needs no
  // write of its own.
  if (platform::Status st = BaibaiStopCalc(shown, view, s); !st) return st;
  // The line is drawn only while the targets are shown on the chart and there is a stop to draw.
  if ((BaibaiBlock[11].Kubun & 1) && BaibaiStopValue != 0)
    BaibaiTargetLine(BaibaiStopValue, BaibaiBlock[12].SetteiMei.Get() + " " + FormatNum2(BaibaiStopValue, 5), 150);
  return {};
}

platform::Status BaibaiStopCalc(const store::WriteSubject& shown, const BaibaiView& view, const BaibaiChartStops& s) {
  auto& t = T();
  const bool buy = t.Direction == kBuy, sell = t.Direction == kSell;
  // Without a direction no stop is computed and the block is only written.
  if (buy || sell) {
    // Nothing means an unlisted rule, while 0 means a known rule without a stop at the moment.
    auto value = [&](const std::string& rule) -> std::optional<int32_t> {
      if (rule == "ストップロス") {
        const auto a = Average(view, buy);
        if (!a) return 0;
        const int32_t pct = TeisuRec.StopLossPercent;
        // With an average of 1000 and 8 percent the stop is 920 for a buy and 1080 for a sell. The
        // product is formed in 64 bits, and the division drops the fraction.
        return static_cast<int32_t>(int64_t(*a) * (buy ? 100 - pct : 100 + pct) / 100);
      }
      // A buy is closed by selling, so its stop is the sell-side value; ５日ＱＶＺ crosses over in the
      // same way.
      if (rule == "山谷") return buy ? s.YamaTaniSell : s.YamaTaniBuy;
      if (rule == "パラボリック") return static_cast<int32_t>(std::trunc(s.Parabolic));
      if (rule == "セーフティゾーン") return buy ? s.SafeZoneLower : s.SafeZoneUpper;
      if (rule == "シャンデリア") return buy ? s.ChandelierLong : s.ChandelierShort;
      if (rule == "５日ＱＶＺ") return buy ? s.Day5QvzSell : s.Day5QvzBuy;
      return std::nullopt;
    };
    std::optional<int32_t> v = value(t.StopRegist);
    // An empty or hand-set rule becomes ストップロス, which gives a number even without an average, so
    // the optional holds a value when it is read below.
    if (!v) {
      t.StopRegist = "ストップロス";
      BaibaiBlock[12].SetteiMei.Set(t.StopRegist);
      v = value(t.StopRegist);
    }
    BaibaiStopValue = *v;
    const int32_t stop = BaibaiStopValue;
    if (stop == 0) {
      (buy ? BaibaiBlock[12].Kabuka : BaibaiBlock[12].Kabuka2) = 0;
      t.StopSettei = kNA;
    } else {
      // The stop is in whole yen and only the buy field needs the factor of 100: 920 is stored as
      // 92000 for a buy and as 920 for a sell.
      if (buy) BaibaiBlock[12].Kabuka = stop * 100;
      else BaibaiBlock[12].Kabuka2 = stop;
      t.StopSettei = Show(stop);
      // A buy stop of 950 is open while the newest close is 1000 and reached at 950 or lower; for
      // a sell the comparison is reversed.
      const bool open = buy ? stop < s.NewestClose : s.NewestClose < stop;
      if (open) {
        t.IjyoIka = buy ? "以下" : "以上";
        BaibaiBlock[12].SetteiMei2.Set(t.IjyoIka);
      } else {
        // Only the shown text gets the suffix; record 12 keeps the plain rule name.
        t.StopRegist += "到達済";
      }
    }
  }
  return Write(shown);
}

std::string BaibaiStopDefault(const BaibaiChartStops& s) {
  const auto& t = T();
  // For a parabolic stop already reached the prompt offers the chart's value itself, not the text
  // cut to whole yen.
  if (Has(t.StopRegist, "到達済") && Has(t.StopRegist, "パラボリック")) return FormatNum2(s.Parabolic, 5);
  return t.StopSettei;
}

platform::Status BaibaiStopByHand(const store::WriteSubject& shown, const std::string& answer, const BaibaiChartStops& s) {
  auto& t = T();
  if (SameAnswer(answer, BaibaiStopDefault(s))) return {};
  const auto p = Price100(answer);
  if (!p) return NotAPrice(answer);
  t.StopRegist = "任意";
  t.StopSettei = Show(*p / 100.0);
  // The typed price goes to the chosen side only; with no direction neither field changes.
  if (t.Direction == kBuy) BaibaiBlock[12].Kabuka = *p;
  else if (t.Direction == kSell) BaibaiBlock[12].Kabuka2 = Yen(*p / 100.0);
  BaibaiTargetLine(*p / 100.0, t.Direction + "ＳｔｏｐＬｏｓｓ" + FormatNum2(*p / 100.0, 5), 75);
  BaibaiBlock[12].SetteiMei2.Set("");
  return Write(shown);
}

// ---- show, clear ------------------------------------------------------------------------------

platform::Status BaibaiShowToggle(const store::WriteSubject& shown) {
  auto& t = T();
  BaibaiRecordType& r11 = BaibaiBlock[11];
  if (r11.Kubun & 1) {
    // Hiding clears the bit and writes it; this call does not redraw the chart.
    r11.Kubun &= uint8_t(~1);
    t.BtnOrder = "非表示";
    return Write(shown);
  }
  t.BtnOrder = "表示";
  r11.Kubun |= 1;
  if (ChartCanvas) {
    const bool buy = t.Direction == kBuy;
    // Everything is brought to yen here: the Kabuka fields are divided by 100, the Kabuka2 and
    // date fields already hold whole yen.
    const double prices[] = {BaibaiBlock[11].Kabuka / 100.0,
                             buy ? BaibaiBlock[12].Kabuka / 100.0 : double(BaibaiBlock[12].Kabuka2),
                             BaibaiBlock[13].Kabuka / 100.0,
                             BaibaiBlock[14].Kabuka / 100.0,
                             double(BaibaiBlock[13].Kabuka2),
                             double(BaibaiBlock[14].Kabuka2),
                             double(BaibaiBlock[12].Hizuke),
                             double(BaibaiBlock[11].Hizuke)};
    for (double p : prices)
      if (p != 0) BaibaiTargetLine(p, "", 0);
    if (TeisuRec.StopLossFlags & 1) {
      ChartDrawDone = 0;
      for (int side = 0; side < 2; ++side) {
        int32_t entry = 0;
        // Counts down so that the last hit wins: the entry comes from the lowest qualifying
        // record, of 1 to 5 for a buy and 6 to 10 for a sell.
        for (int k = side * 5 + 5; k >= side * 5 + 1; --k) {
          const auto& r = BaibaiBlock[k];
          if (r.Syukei == 1 && r.Kabuka > 0 && r.Hizuke != 0 && r.Kabusu != 0) entry = r.Kabuka;
        }
        if (entry == 0) continue;
        const int32_t pct = TeisuRec.StopLossPercent;
        // The entry is in hundredths, so 10000 removes both the percent and the hundredths: 100000
        // with 8 percent gives 920 yen for a buy. The shared stop price is set in hundredths
        // again, 92000.
        const int32_t yen = static_cast<int32_t>(int64_t(entry) * (side == 0 ? 100 - pct : 100 + pct) / 10000);
        (side == 0 ? StopLossBuyPrice : StopLossSellPrice) = yen * 100;
        ChartCanvas->SetPenColor(TeisuRec.ClrBaiBaiLineSell);
        ChartCanvas->SetFontColor(TeisuRec.ClrBaiBaiLineSell);
        const int32_t y = PriceToY(yen);
        ChartLineDraw(ChartRight - 50, y, ChartRight, y);
        ChartTextOut(ChartRight - 70, y - 6, "S/O" + std::to_string(yen));
      }
      // The loss-cut color must not stay in force for text drawn later.
      ChartCanvas->SetFontColor(TeisuRec.MojiColor);
      ChartDrawDone = 1;
      nav::Call(nav::ChartRefresh);
    }
  }
  return Write(shown);
}

void BaibaiTargetClear() {
  auto& t = T();
  t.OrderSetei.clear();
  t.OrderTring.clear();
  t.Tuika.clear();
  t.Hanten.clear();
  t.HantenTrng.clear();
  t.GenzaiJika.clear();
  t.StopRegist.clear();
  t.StopSettei.clear();
  t.StopTring.clear();
  t.Direction.clear();
  t.IjyoIka.clear();
  // Rule names and flags stay, but the dates have to go with the prices because records 11 and 12
  // keep prices in them. Nothing is written here; that is left to the caller.
  for (int k = 11; k <= 14; ++k) {
    BaibaiBlock[k].Kabuka = 0;
    BaibaiBlock[k].Kabuka2 = 0;
    if (k != 14) BaibaiBlock[k].Hizuke = 0;  // record 14's date is the owner code
  }
}

void BaibaiSafetyStopsRecompute() {
  int32_t m = TeisuRec.SafetyZoneBairitu;
  // The stock's own multiplier takes precedence when it is at least 1; otherwise the general
  // setting applies.
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount && MeigaraList[CurMeigaraIndex].SafetyBairitu >= 1)
    m = MeigaraList[CurMeigaraIndex].SafetyBairitu;
  if (ChartCanvas) {
    ChartDrawDone = 0;
    // Renews both stop values, so it has to come before the text below is set from them. Without a
    // canvas the text shows the values of the last computation.
    SafeZoneLineDraw(m, SafeZoneShortStop, SafeZoneLongStop);
    ChartDrawDone = 1;
    nav::Call(nav::ChartRefresh);
  }
  auto& t = T();
  // Only the shown text follows the new multiplier; record 12 and BaibaiStopValue are not changed
  // here.
  if (t.StopRegist == "セーフティゾーン") {
    if (t.Direction == kBuy) t.StopSettei = ShowNonZero(SafeZoneLongStop);
    else if (t.Direction == kSell) t.StopSettei = ShowNonZero(SafeZoneShortStop);
  }
}
