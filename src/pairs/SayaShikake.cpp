#include "pairs/SayaShikake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "pairs/SayaSeries.h"
#include "chart/ChartKeyCmds.h"
#include "platform/Clock.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Shell.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/SayaListCheck.h"
#include "store/WebHosts.h"
#include "trade/Order.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

const char* const kFixedAsk = "鞘データーが固定されています。\r\r実行しますか？";
const char* const kFixed = "鞘データーが固定されています。";

SayaLegBoxesType& Leg(bool legA) { return legA ? ShikakeFace.A : ShikakeFace.B; }

// A number box as typed, read strictly; 0 when empty or no whole number.
int64_t BoxInt(const std::string& s) {
  const platform::Result<int64_t> v = ReadNumber(s, "", INT32_MIN, INT32_MAX);
  return v ? v.Value() : 0;
}

// The price box as hundredths of yen (0 when empty or unreadable).
int32_t BoxPrice(const std::string& s) {
  const std::string t = DelComma(DelBlank(s));
  if (t.empty()) return 0;
  auto r = PriceTextToInt100(t);
  return r ? r.Value() : 0;
}

int64_t BoxUnits(const SayaLegBoxesType& l) {
  const int64_t u = BoxInt(l.Unit);
  return u;
}

void Draw() { nav::Call(nav::SayaChartDraw); }

// The form's pair changed in the list in memory and not saved: the pair's
// typing until its own save, 中止 or a change of data folder.
void Typed() { SayaPairTyped(ShikakeSubject.Subject()); }

bool RowOf(int32_t row, SayaRowType& out) {
  out = {};
  if (row < 1 || row > 1001) return false;
  if (PairsShikakeState.SayaRowLink) return PairsShikakeState.SayaRowLink(row, out);
  // the spread series drawn (leg A in shown order), when it is the form's
  // pair's: another pair's prices are no prices of the form's legs
  if (!ShikakeSeriesIsTheForms()) return false;
  const SayaBarRecordType& r = SayaBarTable[row];
  out = SayaRowType{r.Date, r.OpenA, r.OpenB, r.CloseA, r.CloseB};
  return r.Date != 0;
}

// The date of the spread series' newest row; today when it has none.
int32_t NewestRowDate() {
  SayaRowType r;
  if (RowOf(1000, r) && r.Date > 0) return r.Date;
  return platform::Today();
}

int32_t StockIndex(int32_t code) {
  if (code <= 1000 || code > 9998) return MeigaraNotFound;
  return MeigaraIndexFind(code);
}

std::string StockName(int32_t code) {
  const int32_t i = StockIndex(code);
  return i == MeigaraNotFound ? std::string() : MeigaraList[i].Name.Get();
}

void FillFigures(SayaLegBoxesType& l, int32_t price, int64_t tani, int64_t units) {
  if (price == 0 || units == 0) {
    l.Riron.clear();
    l.UnitKingaku.clear();
    l.ShikakeGaku.clear();
    return;
  }
  const SayaLegFiguresType v = SayaLegFigures(price, tani, units);
  l.Riron = SayaValueText(v.Value);
  l.UnitKingaku = SayaUnitAmountText(v.UnitAmount);
  l.ShikakeGaku = SayaAmountText(v.Amount);
}

void SpreadRecalc() {
  auto& f = ShikakeFace;
  if (f.A.Riron.empty() || f.B.Riron.empty()) return;
  const SayaLegFiguresType a = SayaLegFigures(BoxPrice(f.A.Kabuka), BoxInt(f.A.Tani), BoxUnits(f.A));
  const SayaLegFiguresType b = SayaLegFigures(BoxPrice(f.B.Kabuka), BoxInt(f.B.Tani), BoxUnits(f.B));
  f.Saya = SayaValueText(a.Value - b.Value);
}

bool ShownInCodeOrder(bool legA) {
  // The leg's code at its own place of the pair code: leg A first.
  const SayaPairRecordType& p = ShikakePair();
  (void)legA;
  return !ShikakeSwapped(p);
}

std::string ListBareName() { return BareFileName(SayaListPath); }

// A leg's entry of the stock list written as its own stock's (found by its
// code, not by a position): a stock of the pair the form was filled for.
platform::Status LegRecSave(int32_t code) {
  const platform::Result<store::WriteSubject> leg = store::PairLegSubject(ShikakeSubject.Subject(), code);
  if (!leg) return leg.status();
  return MeigaraRecSave(leg.Value());
}

}  // namespace

// --- the pair slot -------------------------------------------------------------------

SayaPairRecordType& ShikakePair() { return SayaPairOf(ShikakeSubject.Subject()); }

void ShikakeSubjectTake() { ShikakeSubject = SayaChartSubject; }

ShikakeLegsType ShikakeLegs() {
  ShikakeLegsType legs;
  const SayaPairRecordType& p = ShikakePair();
  if (!SayaPairLegs(p, legs.CodeA, legs.UnitA, legs.CodeB, legs.UnitB)) {
    // a new pair not saved yet: the legs typed into the form
    const auto& f = ShikakeFace;
    legs.CodeA = int32_t(BoxInt(f.A.Code));
    legs.CodeB = int32_t(BoxInt(f.B.Code));
    legs.UnitA = std::max<int32_t>(int32_t(BoxInt(f.A.Unit)), 1);
    legs.UnitB = std::max<int32_t>(int32_t(BoxInt(f.B.Unit)), 1);
  }
  for (auto [code, tani] : {std::pair{legs.CodeA, &legs.TaniA}, std::pair{legs.CodeB, &legs.TaniB}}) {
    MeigaraRecordType rec{};
    int32_t index = MeigaraNotFound;
    const platform::Result<bool> found = SayaLegRecordGet(code, rec, index);
    *tani = found && found.Value() ? rec.Tani : 0;
  }
  return legs;
}

bool ShikakeSeriesIsTheForms() {
  const ShikakeLegsType legs = ShikakeLegs();
  return legs.CodeA != 0 && SayaSeries.Legs.CodeA == legs.CodeA && SayaSeries.Legs.CodeB == legs.CodeB;
}

platform::Status ShikakePairCheck() {
  const store::WriteSubject& form = ShikakeSubject.Subject();
  // the store: the folder, the list and its row still hold the form's pair
  if (platform::Status st = SayaPairSubjectCheck(form); !st) return st;
  // a new pair is drawn only once it is saved
  if (form.Code() == 0 && ShikakeNewFlag == 1) return {};
  // the chart's commands the form runs act on the pair the chart draws: it
  // must be the form's own
  const store::WriteSubject& drawn = SayaChartSubject.Subject();
  if (drawn.Kind() != store::SubjectKind::Pair || drawn.Row() != form.Row() || drawn.Code() != form.Code() ||
      !SayaListPathSame(drawn.File(), form.File()))
    return store::SubjectRefused(
        "この画面", store::SubjectText(form),
        drawn.Kind() == store::SubjectKind::Pair ? "チャートの " + store::SubjectText(drawn) : std::string("チャート"));
  return SayaChartPairCheck();
}

void SayaShikakeFollow() {
  // the new pair being made stays on the form while it is the pair in hand
  if (ShikakeNewFlag == 1) {
    if (CurSayaIndex == ShikakeSubject.Subject().Row() && ShikakeSubject.Subject().Code() == 0) return;
    ShikakeNewFlag = 0;
    ShikakeFace.SaveCaption = "更新保存";
  }
  // the form shows the pair the chart draws from now on: its writes go there
  ShikakeSubjectTake();
  SayaShikakeFill();
}

int32_t& ShikakeDateField(SayaPairRecordType& p, int32_t tab) {
  if (tab == 0) return p.KariShikakeDate;
  if (tab == 2) return p.KessaiDate;
  return p.ShikakeDate;
}

int32_t& ShikakePriceField(SayaPairRecordType& p, int32_t tab, bool shownA) {
  const bool first = shownA != ShikakeSwapped(p);
  if (tab == 0) return first ? p.KariShikakeKabukaA : p.KariShikakeKabukaB;
  if (tab == 2) return first ? p.KessaiKabukaA : p.KessaiKabukaB;
  return first ? p.ShikakeKabukaA : p.ShikakeKabukaB;
}

uint8_t ShikakeAimBit(int32_t tab) { return tab == 0 ? sayaflag::KariFall : sayaflag::Fall; }

bool ShikakeLongIsA(const SayaPairRecordType& p, int32_t tab) { return (p.Flags & ShikakeAimBit(tab)) == 0; }

bool SayaIsTamaStamp(int32_t v) { return (v > 0 && v < 1232) || (v >= 19000101 && v <= 99991231); }

bool SayaIsTamaNumber(int32_t v) { return v >= 1232 && v <= 99999; }

// --- leg figures ---------------------------------------------------------------------

SayaLegFiguresType SayaLegFigures(int64_t price100, int64_t tani, int64_t units) {
  SayaLegFiguresType v;
  v.Shares = tani * units;
  v.Value = price100 * tani * units / 1000;
  v.UnitAmount = price100 * tani / 100;
  v.Amount = double(price100) * double(tani) * double(units) / 1000000.0;
  return v;
}

std::string SayaValueText(int64_t value) { return FormatNum2(double(value) / 100.0, 0); }
std::string SayaUnitAmountText(int64_t yen) { return FormatNum0(double(yen), 0); }
std::string SayaAmountText(double man) { return FormatFixed(man, 0, 1, true) + "万円"; }
std::string SayaPriceText(int32_t price100) { return FormatNum2(double(price100) / 100.0, 0); }

std::string MeigaraShijoText(const MeigaraRecordType& rec) {
  std::string s;
  if ((rec.Torihiki & 0x38) == 8) s += "東証";
  switch (rec.Shijo) {
    case 1: s += "PRIM"; break;
    case 2: s += "STNDRD"; break;
    case 4: s += "GRTH"; break;
    case 8: s += "ETF"; break;
    case 16: s += "REIT"; break;
    case 64: s += "外国"; break;
    default: break;
  }
  switch (rec.Torihiki & 7) {
    case 1: s += "現物"; break;
    case 2: s += "貸借"; break;
    case 4: s += "信用"; break;
    default: break;
  }
  return s;
}

// --- filling -------------------------------------------------------------------------

void SayaShikakeTabSet(int32_t tab) {
  if (tab < 0 || tab > 2) tab = 0;
  if (tab == 2 && ShikakePair().ShikakeDate == 0) tab = 1;
  auto& f = ShikakeFace;
  f.Tab = tab;
  f.Face = 0;
  static const char* const kDate[] = {"仮仕掛期日　　　　　　", "仕掛期日　　　　　　", "決裁期日"};
  static const char* const kKaijo[] = {"仮仕掛解除", "仕掛解除", "決裁解除"};
  static const char* const kSaya[] = {"仮仕掛鞘", "仕掛鞘", "決裁鞘"};
  f.DateLabel = kDate[tab];
  f.KaijoCaption = kKaijo[tab];
  f.SayaLabel = kSaya[tab];
  f.TaihiCaption = SayaTaihiFlag == 1 ? "退避復活" : "一時退避";
  SayaShikakeLinked = 1;
}

void SayaShikakeFill() {
  auto& f = ShikakeFace;
  // the pair the form was filled for, and its legs' own records
  SayaPairRecordType& p = ShikakePair();
  const ShikakeLegsType legs = ShikakeLegs();
  if (f.Tab == 2 && p.ShikakeDate == 0) SayaShikakeTabSet(1);
  const int32_t tab = f.Tab;
  // the position number
  if (SayaIsTamaNumber(p.TamaNo)) {
    f.SayaYear = std::to_string(p.TamaNo / 1000);
    f.SayaNbr = ZeroPad2(p.TamaNo % 1000);
    f.NbrButton = "解除";
  } else if (p.TamaNo != 0) {
    // a date stamp: no year, the month and day
    f.SayaYear.clear();
    f.SayaNbr = p.TamaNo >= 19000101 ? ZeroPad2(p.TamaNo % 10000) : ZeroPad2(p.TamaNo % 1000);
    f.NbrButton = "解除";
  } else {
    f.SayaYear.clear();
    f.SayaNbr.clear();
    f.NbrButton = "日付";
  }
  // the aim
  f.ConditionFall = (p.Flags & ShikakeAimBit(tab)) != 0;
  f.Condition = f.ConditionFall ? "下降狙い" : "上昇狙い";
  const bool longA = !f.ConditionFall;
  // dates and prices
  int32_t pa = 0, pb = 0;
  const int32_t date = ShikakeDateField(p, tab);
  f.IkkatsuShown = false;
  if (date != 0) {
    f.Picker = date;
    pa = ShikakePriceField(p, tab, true);
    pb = ShikakePriceField(p, tab, false);
  } else {
    f.Picker = NewestRowDate();
  }
  f.A.KubunButton = "売買区分";
  f.B.KubunButton = "売買区分";
  if (tab == 1) {
    (longA ? f.A : f.B).Kubun = "買保有";
    (longA ? f.B : f.A).Kubun = "信用売";
    f.IkkatsuShown = p.KessaiDate != 0 && p.ShikakeDate != 0;
  } else if (tab == 2) {
    (longA ? f.A : f.B).Kubun = "保有売却";
    (longA ? f.B : f.A).Kubun = "信用買埋";
    f.IkkatsuShown = p.KessaiDate != 0;
  } else {
    f.B.KubunButton = "相関係数";
    f.B.Kubun = p.Soukan == 0.0f ? "未算出" : FormatFixed(double(p.Soukan) * 100.0, 3, 1) + "%";
  }
  // both legs
  struct L {
    SayaLegBoxesType& box;
    int32_t code, tani, unit, price;
  };
  for (L l : {L{f.A, legs.CodeA, legs.TaniA, legs.UnitA, pa}, L{f.B, legs.CodeB, legs.TaniB, legs.UnitB, pb}}) {
    l.box.Code = l.code > 0 ? std::to_string(l.code) : std::string();
    l.box.Name = StockName(l.code);
    const int32_t i = StockIndex(l.code);
    if (i != MeigaraNotFound) l.box.Market = MeigaraShijoText(MeigaraList[i]);
    l.box.Unit = std::to_string(l.unit);
    l.box.Tani = std::to_string(l.tani);
    l.box.KabuSu = FormatNum0(double(int64_t(l.tani) * l.unit), 0);
    if (l.price != 0) {
      l.box.Kabuka = SayaPriceText(l.price);
      l.box.KabukaRed = l.price < 0;
      FillFigures(l.box, l.price, l.tani, l.unit);
    } else {
      l.box.Kabuka.clear();
      l.box.KabukaRed = false;
      FillFigures(l.box, 0, 0, 0);
    }
  }
  if (!f.A.Riron.empty() && !f.B.Riron.empty())
    SpreadRecalc();
  else
    f.Saya.clear();
  const bool fixed = (p.Flags & sayaflag::Fixed) != 0;
  f.KoteiButton = fixed ? "固定解除" : "記録固定";
  f.KoteiLabel = fixed ? "固定" : "否固定";
}

void ShikakeLegRecalc(bool legA) {
  SayaLegBoxesType& l = Leg(legA);
  FillFigures(l, BoxPrice(l.Kabuka), BoxInt(l.Tani), BoxUnits(l));
  SpreadRecalc();
}

bool ShikakeFixedAsk(platform::Asker& ask) {
  if ((ShikakePair().Flags & sayaflag::Fixed) == 0) return true;
  return ask.YesNo(kFixedAsk);
}

bool ShikakeFixedRefuse(platform::Asker& ask) {
  if ((ShikakePair().Flags & sayaflag::Fixed) == 0) return false;
  ask.Inform(kFixed);
  return true;
}

// --- leg edits -----------------------------------------------------------------------

namespace {
// The holding mark of the shown leg's stock changed by `next` (the bits
// 保有 1, 信売 2, 信買 4), the stock record written, the chart redrawn.
platform::Status LegMarkChange(bool legA, uint8_t (*next)(uint8_t)) {
  const SayaPairRecordType& p = ShikakePair();
  const int32_t first = p.PairCode / 10000, second = p.PairCode % 10000;
  const int32_t code = legA != ShikakeSwapped(p) ? first : second;
  (legA ? SayaCodeA : SayaCodeB) = code;
  const int32_t i = StockIndex(code);
  if (i == MeigaraNotFound) return {};
  uint8_t& h = MeigaraList[i].Hoyu;
  const uint8_t before = h;
  h = next(h);
  platform::Status st = LegRecSave(code);
  if (!st) h = before;
  Draw();
  return st;
}
}  // namespace

platform::Status ShikakeNameMarkCycle(bool legA) {
  return LegMarkChange(legA, [](uint8_t h) -> uint8_t {
    if (h & 2) return uint8_t(h & ~(1 | 2 | 4));   // 信売 -> none
    if (h & (1 | 4)) return uint8_t((h & ~(1 | 4)) | 2);  // 保有, 信買 -> 信売
    return uint8_t(h | 1);                          // none -> 保有
  });
}

platform::Status ShikakeCodeEdit(platform::Asker& ask, bool legA, bool ctrl) {
  if (!ShikakeFixedAsk(ask)) return {};
  SayaLegBoxesType& l = Leg(legA);
  if (ctrl) {
    // the holding mark of the shown leg's stock: 保有 or 信買 -> 信売, else 保有
    return LegMarkChange(legA, [](uint8_t h) -> uint8_t {
      if (h & 1) return uint8_t((h & ~1) | 2);
      if (h & 4) return uint8_t((h & ~4) | 2);
      return uint8_t((h | 1) & ~2);
    });
  }
  std::string def = DelComma(l.Code);
  if (def.size() < 4) def.clear();
  PairsShikakeState.ShikakeRestoreCode = l.Code;
  PairsShikakeState.ShikakeRestoreKabuka = l.Kabuka;
  PairsShikakeState.ShikakeRestoreUnit = l.Unit;
  PairsShikakeState.ShikakeRestoreTani = l.Tani;
  const std::string ans = ask.Input("銘柄Ｃｏｄｅ記入", "銘柄Ｃｏｄｅを変更した時は、「更新保存」して下さい。", def);
  if (Trim(ans).empty()) return {};
  const platform::Result<int64_t> typed = ReadNumber(ans, "銘柄Ｃｏｄｅ", 0, 9999);
  if (!typed) return typed.status();
  const int32_t code = static_cast<int32_t>(typed.Value());
  if (code <= 1000 || code > 9998) return {};
  const int32_t i = MeigaraIndexFind(code);
  if (i == MeigaraNotFound) {
    ask.Inform("銘柄Ｃｏｄｅ" + std::to_string(code) + "は銘柄リストにありません。");
    return {};
  }
  if (std::to_string(code) == DelComma(l.Code)) {
    ask.Inform(legA ? "銘柄Ａと同じです" : "銘柄Ｂと同じです");
    return {};
  }
  if (ShikakeSubject.Subject().Row() <= SayaListCount) {
    // the edited pair becomes a new pair, appended by the update save; its
    // slot starts clean (units 1) with the shown legs' aims kept; the form
    // shows that new pair from now on
    const SayaPairRecordType old = ShikakePair();
    const int32_t row = SayaListCount + 1;
    CurSayaIndex = row;
    SayaListClear(row, row);
    SayaPairRecordType& n = SayaListTable[row];
    n.Flags = uint8_t(old.Flags & (sayaflag::Fall | sayaflag::KariFall));
    SayaPairSubjectFill(ShikakeSubject, row);
    ShikakeNewFlag = 1;
    ShikakeFace.SaveCaption = "新規保存";
  }
  const MeigaraRecordType& rec = MeigaraList[i];
  l.Code = std::to_string(code);
  l.Name = rec.Name.Get();
  l.Unit = "1";
  l.Tani = std::to_string(rec.Tani);
  l.KabuSu = std::to_string(rec.Tani);
  (legA ? SayaTaniKabusuA : SayaTaniKabusuB) = rec.Tani;
  (legA ? SayaUnitA : SayaUnitB) = 1;
  l.Kabuka.clear();
  l.KabukaRed = false;
  l.Market = MeigaraShijoText(rec);
  l.Riron.clear();
  l.UnitKingaku.clear();
  l.ShikakeGaku.clear();
  ShikakeFace.Saya.clear();
  return {};
}

void ShikakePriceEdit(platform::Asker& ask, bool legA) {
  if (!ShikakeFixedAsk(ask)) return;
  auto& f = ShikakeFace;
  SayaLegBoxesType& l = Leg(legA);
  std::string ans = DelBlank(ask.Input("株価記入", "株価を記入", DelComma(l.Kabuka)));
  if (!ans.empty()) {
    // letters, a price too large or below 0: told, as 記帳 tells it, and the
    // box, the pair and the entry spread keep what they had
    const platform::Result<int64_t> v = ReadNumber(ans, "株価", 0, 9999999, 2);
    if (!v) return ask.Warn(v.status().Text(), "株価記入");
  }
  if (!IsNumeric(ans)) ans = NumberInputText(ans);
  int32_t c = 0;
  if (!ans.empty()) {
    auto r = PriceTextToInt100(DelComma(ans));
    if (r)
      c = r.Value();
    else
      ans.clear();
  }
  l.Kabuka = ans.empty() ? std::string() : SayaPriceText(c);
  l.KabukaRed = c < 0;
  SayaPairRecordType& p = ShikakePair();
  const bool store = f.Tab != 2 || p.ShikakeDate != 0;
  if (store) {
    ShikakePriceField(p, f.Tab, legA) = c;
    int32_t& d = ShikakeDateField(p, f.Tab);
    if (d == 0) d = f.Picker;
    Typed();
  }
  if (c != 0 && BoxUnits(l) != 0)
    FillFigures(l, c, BoxInt(l.Tani), BoxUnits(l));
  else
    FillFigures(l, 0, 0, 0);
  SpreadRecalc();
}

platform::Status ShikakePriceNegate(bool legA) {
  auto& f = ShikakeFace;
  SayaLegBoxesType& l = Leg(legA);
  const int32_t c = -BoxPrice(l.Kabuka);
  l.Kabuka = c == 0 ? l.Kabuka : SayaPriceText(c);
  l.KabukaRed = c < 0;
  SayaPairRecordType& p = ShikakePair();
  if (f.Tab == 1 && c != 0) ShikakePriceField(p, 1, legA) = c;
  ShikakeLegRecalc(legA);
  if (ShownInCodeOrder(legA)) {
    platform::Status st = SayaPairSave(ShikakeSubject.Subject());
    nav::Call(nav::SayaChartReload);
    return st;
  }
  Typed();
  return {};
}

platform::Status ShikakeTaniEdit(platform::Asker& ask, bool legA) {
  if (!ShikakeFixedAsk(ask)) return {};
  SayaLegBoxesType& l = Leg(legA);
  std::string def = DelComma(l.Tani);
  if (!legA && def.empty()) def = "100";
  const std::string ans = ask.Input("銘柄組合", "単位株数を記入", def);
  if (Trim(ans).empty()) return {};
  const platform::Result<int64_t> typed = ReadNumber(ans, "単位株数", 0, 999999999);
  if (!typed) return typed.status();
  int32_t v = static_cast<int32_t>(typed.Value());
  if (v <= 0) v = legA ? 1 : 100;
  l.Tani = std::to_string(v);
  l.KabuSu = FormatNum0(double(BoxUnits(l) * v), 0);
  ShikakeLegRecalc(legA);
  (legA ? SayaTaniKabusuA : SayaTaniKabusuB) = v;
  if (ShownInCodeOrder(legA)) {
    platform::Status st = SayaPairSave(ShikakeSubject.Subject());
    nav::Call(nav::SayaChartReload);
    return st;
  }
  return {};
}

void ShikakeRestore(bool legA) {
  SayaLegBoxesType& l = Leg(legA);
  l.Code = PairsShikakeState.ShikakeRestoreCode;
  l.Kabuka = PairsShikakeState.ShikakeRestoreKabuka;
  l.Unit = PairsShikakeState.ShikakeRestoreUnit;
  l.Tani = PairsShikakeState.ShikakeRestoreTani;
  ShikakeLegRecalc(legA);
}

namespace {
// The next text of a cycle; a status word starts the cycle, any other text
// outside it stays.
std::string CycleNext(const std::string& s, std::initializer_list<const char*> cycle) {
  std::vector<std::string> c(cycle.begin(), cycle.end());
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i] == s) return c[(i + 1) % c.size()];
  if (s.empty() || s == "買保有" || s == "保有売却" || s == "自動設定") return c[0];
  return s;
}
}  // namespace

void ShikakeKubunCycle(platform::Asker& ask, bool legA) {
  auto& f = ShikakeFace;
  if (f.Tab == 0 && !legA) {
    ShikakeSoukan();
    return;
  }
  if (!ShikakeFixedAsk(ask)) return;
  const bool isLong = ShikakeLongIsA(ShikakePair(), f.Tab) == legA;
  SayaLegBoxesType& l = Leg(legA);
  const bool armed = f.Tab == 2 && f.DotenCaption == "ドテン実行";
  if (f.Tab != 2) {
    l.Kubun = isLong ? CycleNext(l.Kubun, {"現物買", "信用買", "信買品受"}) : "信用売";
  } else if (!armed) {
    l.Kubun = isLong ? CycleNext(l.Kubun, {"現物売", "信売品渡", "信用売埋"}) : "信用買埋";
  } else if (isLong) {
    l.Kubun = "信売品渡";
  } else {
    l.Kubun = l.Kubun == "現買品渡" ? "信買受渡" : "現買品渡";
  }
}

void ShikakeSoukan() {
  SayaPairRecordType& p = ShikakePair();
  // the correlation of the series drawn, when it is the form's pair's
  if (!PairsShikakeState.SayaSoukanLink && !ShikakeSeriesIsTheForms()) return;
  const double s = PairsShikakeState.SayaSoukanLink ? PairsShikakeState.SayaSoukanLink(936, 1000)
                                                    : double(SayaSoukanCalc(936, 1000));
  p.Soukan = float(s);
  Typed();
  if (s != 0.0) ShikakeFace.B.Kubun = FormatFixed(s * 100.0, 5, 1) + "%";
}

// --- the command panel -----------------------------------------------------------

int32_t ShikakeDateClamp(int32_t picked) {
  const int32_t latest = NextTradingDay(LatestDataDate);
  if (picked > latest) return LatestDataDate;
  return picked;
}

platform::Status ShikakeDateChange(platform::Asker& ask, int32_t picked) {
  auto& f = ShikakeFace;
  f.Picker = picked;
  if (!ShikakeFixedAsk(ask)) return {};
  f.Picker = ShikakeDateClamp(picked);
  SayaPairRecordType& p = ShikakePair();
  if (f.Tab == 2 && p.ShikakeDate == 0) {
    p.KessaiDate = 0;
    Typed();
    return {};
  }
  ShikakeDateField(p, f.Tab) = f.Picker;
  platform::Status st = SayaPairSave(ShikakeSubject.Subject());
  Draw();
  return st;
}

void ShikakeHonjitu() {
  const int32_t today = platform::Today();
  SayaRowType r;
  const int32_t row = SayaDateToBarIndex(today);
  if (RowOf(row, r) && r.OpenA != 0)
    ShikakeFace.Picker = today;
  else
    ShikakeFace.Picker = PrevTradingDay(today);
}

platform::Status ShikakeKabukaSairoku(platform::Asker& ask) {
  if (ShikakeFixedRefuse(ask)) return {};
  auto& f = ShikakeFace;
  const int32_t row = SayaDateToBarIndex(f.Picker);
  SayaRowType r;
  if (row < 1 || row > 1001)
    return platform::Status::Error("売買期日の株価がありません。", DateToYmdPad(f.Picker));
  // the legs' prices of the form's own pair: the spread chart must draw it
  if (!PairsShikakeState.SayaRowLink && !ShikakeSeriesIsTheForms())
    return platform::Status::Error("チャートに表示中の鞘は、この画面の鞘ではありません。株価は採録しませんでした。",
                                   store::SubjectText(ShikakeSubject.Subject()));
  RowOf(row, r);
  const int32_t a = r.OpenA, b = r.OpenB;
  const ShikakeLegsType legs = ShikakeLegs();
  SayaPairRecordType& p = ShikakePair();
  ShikakeDateField(p, f.Tab) = f.Picker;
  ShikakePriceField(p, f.Tab, true) = a;
  ShikakePriceField(p, f.Tab, false) = b;
  Typed();
  f.A.Kabuka = SayaPriceText(a);
  f.B.Kabuka = SayaPriceText(b);
  f.A.KabukaRed = a < 0;
  f.B.KabukaRed = b < 0;
  FillFigures(f.A, a, legs.TaniA, legs.UnitA);
  FillFigures(f.B, b, legs.TaniB, legs.UnitB);
  const SayaLegFiguresType va = SayaLegFigures(a, legs.TaniA, legs.UnitA);
  const SayaLegFiguresType vb = SayaLegFigures(b, legs.TaniB, legs.UnitB);
  f.Saya = FormatFixed(double(va.Value - vb.Value) / 100.0, 0, 1, true);
  Draw();
  return {};
}

platform::Status ShikakeKaijo(platform::Asker& ask) {
  if (!ShikakeFixedAsk(ask)) return {};
  auto& f = ShikakeFace;
  f.Picker = NewestRowDate();
  SayaPairRecordType& p = ShikakePair();
  if (f.Tab == 1) {
    p.ShikakeDate = p.ShikakeKabukaA = p.ShikakeKabukaB = 0;
  } else if (f.Tab == 2) {
    p.KessaiDate = p.KessaiKabukaA = p.KessaiKabukaB = 0;
    SayaShikakeTabSet(1);
  } else {
    p.KariShikakeDate = p.KariShikakeKabukaA = p.KariShikakeKabukaB = 0;
    p.KariKessaiDate = p.KariKessaiKabukaA = p.KariKessaiKabukaB = 0;
  }
  platform::Status st = SayaPairSave(ShikakeSubject.Subject());
  const int32_t picker = f.Picker;
  SayaShikakeFill();
  if (ShikakeDateField(p, f.Tab) == 0) f.Picker = picker;
  Draw();
  return st;
}

platform::Status ShikakeKotei() {
  SayaPairRecordType& p = ShikakePair();
  if (p.Flags & sayaflag::Fixed) {
    p.Flags &= uint8_t(~sayaflag::Fixed);
  } else if (p.ShikakeDate != 0) {
    p.Flags |= sayaflag::Fixed;
  }
  SayaShikakeFill();
  platform::Status st = SayaPairSave(ShikakeSubject.Subject());
  Draw();
  return st;
}

platform::Status ShikakeKousinSave(platform::Asker& ask) {
  auto& f = ShikakeFace;
  const std::string name = ListBareName();
  if (DelBlank(f.A.Code).empty() || DelBlank(f.B.Code).empty()) {
    ask.Inform("保存データーが有りません。");
    return {};
  }
  if (platform::Status st = ShikakeKousinSaveCheck(); !st) return st;
  const int32_t codeA = int32_t(BoxInt(f.A.Code)), codeB = int32_t(BoxInt(f.B.Code));
  // what the save changes in memory, put back when it fails
  struct Kept {
    int32_t count = SayaListCount, cur = CurSayaIndex, codeA = SayaCodeA, codeB = SayaCodeB;
    store::SubjectHolder subject = ShikakeSubject;
    SayaPairRecordType curPair = ShikakePair(), added = SayaListTable[SayaListCount + 1],
                       after = SayaListTable[SayaListCount + 2];
    std::vector<std::pair<int32_t, MeigaraRecordType>> stocks;
  } kept;
  auto undo = [&] {
    SayaListTable[kept.count + 1] = kept.added;
    SayaListTable[kept.count + 2] = kept.after;
    SayaListCount = kept.count;
    CurSayaIndex = kept.cur;
    ShikakeSubject = kept.subject;
    ShikakePair() = kept.curPair;
    SayaCodeA = kept.codeA;
    SayaCodeB = kept.codeB;
    for (const auto& [i, rec] : kept.stocks) MeigaraList[i] = rec;
  };
  const bool adding = ShikakeNewFlag == 1 && ShikakeSubject.Subject().Code() == 0;
  if (adding) {
    if (!ask.YesNo("この鞘銘柄を現在の\r\r" + name + "銘柄リストに 「追加」 保存します。")) return {};
    if (SayaListCount + 1 > SayaListMax) return platform::Status::Error("鞘銘柄リストが一杯です。");
    SayaPairRecordType& p = SayaListTable[ShikakeSubject.Subject().Row()];
    int32_t ua = int32_t(BoxInt(f.A.Unit)), ub = int32_t(BoxInt(f.B.Unit));
    if (ua <= 0) ua = 1;
    if (ub <= 0) ub = 1;
    p.TamaNo = 0;
    if (codeA < codeB) {
      p.Flags &= uint8_t(~sayaflag::Swapped);
      p.PairCode = codeA * 10000 + codeB;
      p.UnitA = ua;
      p.UnitB = ub;
    } else {
      // the prices taken while the new pair was edited are in shown order:
      // with the legs swapped they go to the other code's fields
      if ((p.Flags & sayaflag::Swapped) == 0) {
        std::swap(p.ShikakeKabukaA, p.ShikakeKabukaB);
        std::swap(p.KessaiKabukaA, p.KessaiKabukaB);
        std::swap(p.KariShikakeKabukaA, p.KariShikakeKabukaB);
        std::swap(p.KariKessaiKabukaA, p.KariKessaiKabukaB);
      }
      p.Flags |= sayaflag::Swapped;
      p.PairCode = codeB * 10000 + codeA;
      p.UnitA = ub;
      p.UnitB = ua;
    }
    ++SayaListCount;
    p.Number = SayaListCount;
    SayaListTable[SayaListCount + 1] = SayaListTable[0];
    // the form's pair is the pair appended
    const int32_t row = ShikakeSubject.Subject().Row();
    CurSayaIndex = row;
    SayaPairSubjectFill(ShikakeSubject, row);
  }
  SayaCodeA = codeA;
  SayaCodeB = codeB;
  SayaPairRecordType& p = ShikakePair();
  if (!DelBlank(f.SayaYear).empty() && !DelBlank(f.SayaNbr).empty())
    p.TamaNo = int32_t(BoxInt(f.SayaYear) * 1000 + BoxInt(f.SayaNbr));
  // the legs' stock records and the list in one save
  std::vector<int32_t> touched;  // the codes of the legs found in the stock list
  const bool held = name == "鞘保有";
  for (int32_t code : {codeA, codeB}) {
    const int32_t i = StockIndex(code);
    if (i == MeigaraNotFound) continue;
    MeigaraRecordType& rec = MeigaraList[i];
    kept.stocks.emplace_back(i, rec);
    if (p.TamaNo >= 0 && p.TamaNo <= 65535) rec.SayaNo = uint16_t(p.TamaNo);
    if (held) rec.SayaFlag |= 2;
    touched.push_back(code);
  }
  platform::Status st;
  {
    platform::Transaction tx;
    for (int32_t code : touched)
      if (st) st = LegRecSave(code);
    if (st) st = SayaPairSave(ShikakeSubject.Subject());
    if (st) st = tx.Commit();
  }
  if (!st) {
    undo();
    return st;
  }
  if (ShikakeNewFlag == 1) {
    // the new pair is the current one now: the chart draws it, so that its
    // keys and clicks act on the pair it shows
    ShikakeNewFlag = 0;
    nav::Call(nav::SayaChartReload);
  }
  f.SaveCaption = "更新保存";
  f.Released = true;
  return {};
}

platform::Status ShikakeTaihi() {
  SayaPairRecordType& p = ShikakePair();
  if (SayaTaihiFlag == 0) {
    SayaTaihiFlag = 1;
    ShikakeFace.TaihiCaption = "退避復活";
    SayaTaihiPair = p;
    SayaTaihiListPath = SayaListPath;
    p.Flags = 0;
    p.ShikakeDate = p.ShikakeKabukaA = p.ShikakeKabukaB = 0;
    p.KessaiDate = p.KessaiKabukaA = p.KessaiKabukaB = 0;
    ShikakeFace.Released = true;
    Draw();
    return {};
  }
  platform::Status st = ShikakeTaihiRestore(false);
  if (st) ShikakeFace.TaihiCaption = "一時退避";
  return st;
}

namespace {

// The slot of the list in hand holding the stashed pair `s`: a pair of its
// code, the one of its number and position number first, then `current`;
// 0 when no slot holds that code.
int32_t TaihiOwnerIn(const SayaPairRecordType& s, int32_t current) {
  if (s.PairCode <= 0 || s.PairCode >= SayaDeletedCode) return 0;
  int32_t best = 0, bestScore = -1;
  auto weigh = [&](int32_t i) {
    const SayaPairRecordType& p = SayaListTable[i];
    if (p.PairCode != s.PairCode) return;
    const int score = (p.Number == s.Number ? 8 : 0) + (p.TamaNo == s.TamaNo ? 4 : 0) + (i == current ? 2 : 0) +
                      (p.ShikakeDate == 0 && p.KessaiDate == 0 ? 1 : 0);
    if (score > bestScore) best = i, bestScore = score;
  };
  if (current == -1) weigh(-1);
  for (int32_t i = 1; i <= SayaListCount; ++i) weigh(i);
  return best;
}

void TaihiPutBack(const SayaPairRecordType& s, bool fixed, SayaPairRecordType& p) {
  p.Flags = fixed ? uint8_t(s.Flags | sayaflag::Fixed) : s.Flags;
  p.ShikakeDate = s.ShikakeDate;
  p.ShikakeKabukaA = s.ShikakeKabukaA;
  p.ShikakeKabukaB = s.ShikakeKabukaB;
  p.KessaiDate = s.KessaiDate;
  p.KessaiKabukaA = s.KessaiKabukaA;
  p.KessaiKabukaB = s.KessaiKabukaB;
}

// The stash written back into its own list's file while another list is in
// hand; the list in hand stays as it was.
platform::Status TaihiRestoreInFile(const SayaPairRecordType& s, bool fixed, const std::string& path) {
  if (path.empty()) return {};
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();  // still held: written once the list can be looked at
  if (there.Value().Absent()) return {};
  using Table = std::remove_reference_t<decltype(SayaListTable)>;
  const auto kept = std::make_unique<Table>(SayaListTable);
  const int32_t keptCount = SayaListCount, keptIndex = CurSayaIndex;
  const std::string keptPath = SayaListPath;
  SayaListPath = path;
  SayaListClear(0, SayaListCount);
  platform::Status st = SayaListLoad();
  if (st) {
    if (const int32_t owner = TaihiOwnerIn(s, 0); owner != 0) {
      TaihiPutBack(s, fixed, SayaListTable[owner]);
      st = SayaListSave(store::WholeListSubject(path));
    }
  }
  SayaListTable = *kept;
  SayaListCount = keptCount;
  SayaListPath = keptPath;
  CurSayaIndex = keptIndex;
  return st;
}

}  // namespace

int32_t ShikakeTaihiOwner() {
  if (!SayaListPathSame(SayaTaihiListPath, SayaListPath)) return 0;
  const store::WriteSubject& form = ShikakeSubject.Subject();
  return TaihiOwnerIn(SayaTaihiPair, form.Kind() == store::SubjectKind::Pair ? form.Row() : 0);
}

platform::Status ShikakeTaihiRestore(bool fixed) {
  if (SayaTaihiFlag != 1) return {};
  const SayaPairRecordType s = SayaTaihiPair;
  // into the pair it was taken from, wherever the list or the current pair
  // has moved since (another pair's entry is never written over); into its
  // own list's file when another list is in hand now
  if (SayaListPathSame(SayaTaihiListPath, SayaListPath)) {
    if (const int32_t owner = ShikakeTaihiOwner(); owner != 0) TaihiPutBack(s, fixed, SayaListTable[owner]);
  } else if (platform::Status st = TaihiRestoreInFile(s, fixed, SayaTaihiListPath); !st) {
    return st;  // still held: nothing of it is lost
  }
  SayaTaihiFlag = 0;
  SayaTaihiPair = SayaPairRecordType{};
  SayaTaihiListPath.clear();
  return {};
}

std::string ShikakeCodeKensakuUrl(std::string& why) {
  std::string code = DelComma(DelBlank(ShikakeFace.A.Code));
  if (code.empty()) code = std::to_string(ShikakePair().PairCode / 10000);
  if (code.size() != 4 || code.find_first_not_of("0123456789") != std::string::npos) {
    why = "銘柄Ｃｏｄｅは４桁の数字です。";
    return {};
  }
  const std::string host = WebHost(webhost::QuotePortal);
  if (host.empty()) {
    why = "株価ページのアドレスが設定されていません（WebHosts.txt の QuotePortal）。";
    return {};
  }
  const std::string url = host + code + "&d=t";
  if (!platform::IsWebAddress(url)) {
    why = "株価ページのアドレスが正しくありません。";
    return {};
  }
  return url;
}

void ShikakeCodeKensaku(platform::Asker& ask) {
  std::string why;
  const std::string url = ShikakeCodeKensakuUrl(why);
  if (url.empty()) {
    ask.Inform(why);
    return;
  }
  platform::OpenWebPage(url);
}

platform::Status ShikakeOrder(platform::Asker& ask, bool legA) {
  if (!nav::Ask(nav::OrderFormExists).value_or(false)) {
    PrevListTitle = ListTitle;
    nav::Call(nav::OrderDisp);
    return {};
  }
  auto& f = ShikakeFace;
  SayaLegBoxesType& l = Leg(legA);
  // The order line takes its stock from the stock chart's kind by code
  // position (鞘ChartA the first code) and the shares from that position's
  // leg values: this leg is put there for the command.
  const bool first = legA != ShikakeSwapped(ShikakePair());
  const ChartKindType keptKind = ChartKind;
  const int32_t keptTaniA = SayaTaniKabusuA, keptTaniB = SayaTaniKabusuB, keptUnitA = SayaUnitA, keptUnitB = SayaUnitB;
  // the leg's trading unit and units: the form's pair's own
  const ShikakeLegsType legs = ShikakeLegs();
  const int32_t legTani = legA ? legs.TaniA : legs.TaniB;
  const int32_t legUnits = legA ? legs.UnitA : legs.UnitB;
  ChartKind = first ? ChartKindType::SayaChartA : ChartKindType::SayaChartB;
  (first ? SayaTaniKabusuA : SayaTaniKabusuB) = legTani;
  int32_t& units = first ? SayaUnitA : SayaUnitB;
  units = legUnits;
  auto restore = [&] {
    ChartKind = keptKind;
    SayaTaniKabusuA = keptTaniA;
    SayaTaniKabusuB = keptTaniB;
    SayaUnitA = keptUnitA;
    SayaUnitB = keptUnitB;
  };
  const uint8_t base = f.Tab == 1 ? orderkind::Opening : 0;
  // the lines of a command are added together and saved once: a failure
  // keeps the order list as it was, in memory and in its file
  const OrderStateType keptOrders = OrderState;
  platform::Status st;
  auto line = [&](uint8_t bits) {
    if (!st) return;
    OrderKind = uint8_t(base | bits | (legA ? 0x80 : 0));
    OrderTotalCalc();
    st.Keep(OrderLineAdd());
  };
  using namespace orderkind;
  const bool armed = f.Tab == 2 && f.DotenCaption == "ドテン実行";
  if (armed) {
    const bool isLong = ShikakeLongIsA(ShikakePair(), f.Tab) == legA;
    const int32_t kept = units;
    units = kept * 2;
    if (isLong) {
      line(Margin);
      units = kept;
      line(Margin | Delivery | 0x10);
    } else {
      line(Margin | Buy);
      line(Margin | Receipt);
      units = kept;
      line(Margin | Delivery | 0x10);
    }
    units = kept;
  } else {
    const std::string& k = l.Kubun;
    if (k == "現物買") line(Buy);
    else if (k == "現物売") line(0);
    else if (k == "信用売") line(Margin);
    else if (k == "信用買") line(Margin | Buy);
    else if (k == "信用売埋") line(Margin | CloseOut);
    else if (k == "信用買埋") line(Margin | Buy | CloseOut);
    else if (k == "信売品渡") { line(Margin); line(Margin | Delivery); }
    else if (k == "信買品受") { line(Margin | Buy); line(Margin | Receipt); }
    else {
      restore();
      ask.Inform(legA ? "銘柄Ａの売買区分を指定して下さい。" : "銘柄Ｂの売買区分を指定して下さい。");
      return {};
    }
  }
  restore();
  if (st) {
    platform::Transaction tx;
    st = OrderSave();
    if (st) st = tx.Commit();
  }
  if (!st) OrderState = keptOrders;
  return st;
}

namespace {
// The pair appended to the list in hand (the target, just loaded), the list
// ordered by code and cut at its end mark. Into 鞘保有 both legs found in the
// stock list are marked as legs of a held pair; the list and those records
// are written in one save. `before` gets the records as they were.
platform::Status OtherListWrite(const std::string& target, const SayaPairRecordType& pair, bool held,
                                std::vector<std::pair<int32_t, MeigaraRecordType>>& before) {
  if (SayaListCount + 1 > SayaListMax) return platform::Status::Error("鞘銘柄リストが一杯です。");
  SayaListTable[SayaListCount + 1] = pair;
  ++SayaListCount;
  SayaListTable[SayaListCount].Number = SayaListCount;
  SayaListCodeSort();
  for (int32_t i = 1; i <= SayaListCount; ++i)
    if (SayaListTable[i].PairCode == SayaDeletedCode) {
      SayaListCount = i - 1;
      break;
    }
  std::vector<int32_t> legs;
  if (held)
    for (int32_t code : {pair.PairCode / 10000, pair.PairCode % 10000}) {
      const int32_t i = StockIndex(code);
      if (i == MeigaraNotFound) continue;
      before.emplace_back(i, MeigaraList[i]);
      MeigaraList[i].SayaFlag |= 2;
      legs.push_back(code);
    }
  platform::Transaction tx;
  for (int32_t code : legs)
    if (platform::Status st = LegRecSave(code); !st) return st;
  // the target, loaded in hand: the list this command writes
  if (platform::Status st = SayaListSave(store::WholeListSubject(target)); !st) return st;
  return tx.Commit();
}
}  // namespace

platform::Status ShikakeOtherListSave(platform::Asker& ask, const std::string& target, std::string& told) {
  auto& f = ShikakeFace;
  told.clear();
  if (DelBlank(f.A.Code).empty() || DelBlank(f.B.Code).empty()) {
    ask.Inform("保存データーが有りません。");
    return {};
  }
  // the pair copied is the one the form shows
  if (platform::Status st = SayaPairSubjectCheck(ShikakeSubject.Subject()); !st) return st;
  const SayaPairRecordType pair = ShikakePair();
  if (SayaListPathSame(target, SayaListPath)) {
    for (int32_t i = 1; i <= SayaListCount; ++i)
      if (SayaListTable[i].PairCode == pair.PairCode) {
        told = "登録先が同じリストです。            ";
        return {};
      }
  }
  const platform::Result<platform::FileLook> there = platform::LookAt(target);
  if (!there) return there.status();
  if (!there.Value().IsFile()) {
    told = BareFileName(target) + "が有りません。　　　　　　　";
    return {};
  }
  SayaSaveListPath = target;
  SayaOtherListIndex = CurSayaIndex;
  // The list in hand is kept aside whole, edits not saved yet included, and
  // comes back as it was once the target is written.
  using Table = std::remove_reference_t<decltype(SayaListTable)>;
  const auto keptTable = std::make_unique<Table>(SayaListTable);
  const int32_t keptCount = SayaListCount;
  const std::string keptPath = SayaListPath;
  std::vector<std::pair<int32_t, MeigaraRecordType>> stocksBefore;
  SayaListPath = target;
  SayaListClear(1, SayaListCount + 2);
  platform::Status st = SayaListLoad();
  std::string empty;
  if (st && SayaListCount == 0) empty = BareFileName(target) + "リストには銘柄が有りません。　　　　　　　\n";
  if (st) st = OtherListWrite(target, pair, BareFileName(target) == "鞘保有", stocksBefore);
  if (!st)
    for (const auto& [i, rec] : stocksBefore) MeigaraList[i] = rec;
  SayaListTable = *keptTable;
  SayaListCount = keptCount;
  SayaListPath = keptPath;
  // Written into the list in hand itself (the pair typed on the chart, not
  // in it): the list comes back as written, or the next save of the list
  // would drop the pair again.
  if (st && SayaListPathSame(target, keptPath)) {
    SayaListClear(1, SayaListMax);
    st = SayaListLoad();
  }
  CurSayaIndex = SayaOtherListIndex;
  f.Released = true;
  if (!st) return st;
  nav::Call(nav::SayaChartDraw);
  told = empty + BareFileName(target) + "に記録しました。　　　　　 ";
  return {};
}

// --- keys and the number panel -----------------------------------------------------

platform::Status ShikakeMinusKey() {
  SayaPairRecordType& p = ShikakePair();
  if (SayaIsTamaStamp(p.TamaNo)) {
    p.TamaNo = 0;
  } else if (p.TamaNo == 0) {
    p.TamaNo = PairStampOf(platform::Today());
  } else {
    return {};  // a position number stays
  }
  platform::Status st = SayaPairSave(ShikakeSubject.Subject());
  Draw();
  ShikakeFace.Released = true;
  return st;
}

void ShikakeDKey() {
  auto& f = ShikakeFace;
  SayaPairRecordType& p = ShikakePair();
  if (!f.SayaNbr.empty()) {
    p.TamaNo = 0;
    f.SayaYear.clear();
    f.SayaNbr.clear();
  } else {
    const int32_t t = platform::Today();
    p.TamaNo = MonthOf(t) * 100 + DayOf(t);
    f.NbrButton = "解除";
    f.SayaYear.clear();
    f.SayaNbr = ZeroPad2(p.TamaNo % 1000);
  }
  Typed();
}

void ShikakeNbrButton(platform::Asker& ask) {
  auto& f = ShikakeFace;
  SayaPairRecordType& p = ShikakePair();
  if (ShikakeFixedRefuse(ask)) return;
  int32_t& stash = SayaListTable[-2].TamaNo;
  const int32_t m = MonthOf(f.Picker) * 100 + DayOf(f.Picker);
  const int32_t t = platform::Today();
  const int32_t mt = MonthOf(t) * 100 + DayOf(t);
  auto release = [&](const char* next) {
    f.SayaYear.clear();
    f.SayaNbr.clear();
    stash = p.TamaNo;
    p.TamaNo = 0;
    f.NbrButton = next;
  };
  auto revive = [&] {
    if (p.TamaNo == 0 && stash != 0) p.TamaNo = stash;
    if (p.TamaNo != 0) {
      const std::string caption = f.NbrButton;
      SayaShikakeFill();
      (void)caption;
    } else {
      f.SayaYear.clear();
      f.SayaNbr.clear();
    }
    f.NbrButton = "日付";
  };
  auto stamp = [&](bool boxHeld) {
    const bool tookToday = p.TamaNo == m;
    p.TamaNo = tookToday ? mt : m;
    f.SayaYear.clear();
    f.SayaNbr = ZeroPad2(p.TamaNo % 1000);
    f.NbrButton = (!boxHeld || tookToday) ? "解除" : "日付";
  };
  const bool held = !f.SayaNbr.empty();
  const std::string c = f.NbrButton;
  if (c == "解除") release("復活");
  else if (c == "日付") stamp(held);
  else if (c == "復活") revive();
  else if (held) {
    p.TamaNo = 0;
    f.SayaYear.clear();
    f.SayaNbr.clear();
    f.NbrButton = "日付";
  } else {
    release("日付");
  }
  Typed();
}

namespace {
// The number of the boxes: year x 1000 + number when both hold text, else 0.
int32_t NumberOfBoxes() {
  const auto& f = ShikakeFace;
  if (DelBlank(f.SayaYear).empty() || DelBlank(f.SayaNbr).empty()) return 0;
  return int32_t(BoxInt(f.SayaYear) * 1000 + BoxInt(f.SayaNbr));
}
const char* const kNoTooHigh = "鞘玉番号は65535までです（鞘玉帳に記帳できません）。";
}  // namespace

void ShikakeYearEdit(platform::Asker& ask) {
  auto& f = ShikakeFace;
  SayaPairRecordType& p = ShikakePair();
  if (p.Flags & sayaflag::Fixed) return;
  std::string ans = Trim(DelBlank(ask.Input("鞘番号", "仕掛実行年を記入", DelComma(f.SayaYear))));
  int32_t y = 0;
  if (!ans.empty()) {
    const platform::Result<int64_t> typed = ReadNumber(ans, "仕掛実行年", 0, 9999);
    if (!typed) return ask.Warn(typed.status().Text(), "鞘番号");  // the boxes keep the number
    y = static_cast<int32_t>(typed.Value());
  }
  const std::string keptYear = f.SayaYear;
  if (ans.empty())
    f.SayaYear.clear();
  else
    f.SayaYear = ZeroPad2(y % 100);
  const int32_t no = NumberOfBoxes();
  if (no > 65535) {
    f.SayaYear = keptYear;
    ask.Inform(kNoTooHigh);
    return;
  }
  p.TamaNo = no;
  Typed();
}

void ShikakeNbrEdit(platform::Asker& ask) {
  auto& f = ShikakeFace;
  SayaPairRecordType& p = ShikakePair();
  if (ShikakeFixedRefuse(ask)) return;
  const int32_t yy = YearOf2(platform::Today());
  const std::string keptYear = f.SayaYear, keptNbr = f.SayaNbr;
  f.SayaYear = ZeroPad2(yy);
  int32_t high = 0;
  for (int32_t i = 1; i <= SayaListCount; ++i)
    if (SayaIsTamaNumber(SayaListTable[i].TamaNo)) high = std::max(high, SayaListTable[i].TamaNo);
  const int32_t def = high / 1000 == yy && high != 0 ? (high + 1) % 1000 : 1;
  std::string ans = Trim(DelBlank(ask.Input("鞘番号", "鞘番号を記入", std::to_string(def))));
  if (!IsNumeric(ans)) ans = NumberInputText(ans);
  if (ans.empty() || ans == "0") {
    f.SayaYear.clear();
    f.SayaNbr.clear();
    return;
  }
  const platform::Result<int64_t> typed = ReadNumber(ans, "鞘番号", 1, 1231);
  if (!typed) {
    f.SayaNbr.clear();  // the pair keeps its number
    return ask.Warn(typed.status().Text(), "鞘番号");
  }
  const int32_t n = static_cast<int32_t>(typed.Value());
  const int32_t date = p.ShikakeDate != 0 ? p.ShikakeDate : f.Picker;
  const int32_t year = YearOf2(date);
  if (int64_t(year) * 1000 + n > 65535) {
    f.SayaYear = keptYear;
    f.SayaNbr = keptNbr;
    ask.Inform(kNoTooHigh);
    return;
  }
  f.SayaNbr = ZeroPad2(n);
  f.SayaYear = ZeroPad2(year);
  p.TamaNo = year * 1000 + n;
  Typed();
}

namespace {
// A new pair with both codes typed, not in the list yet.
bool NewPairTyped() {
  const auto& f = ShikakeFace;
  return ShikakeNewFlag == 1 && ShikakeSubject.Subject().Code() == 0 && !DelBlank(f.A.Code).empty() &&
         !DelBlank(f.B.Code).empty();
}
// The form's pair in memory unlike its row in the list file (the pair's
// update save then saves it, the legs' records with it).
bool FormPairUnsaved() {
  const store::WriteSubject& s = ShikakeSubject.Subject();
  if (!ShikakeSubject.Filled() || s.Kind() != store::SubjectKind::Pair || !SayaListPathSame(s.File(), SayaListPath) ||
      s.Row() < 1 || s.Row() > SayaListCount)
    return false;
  std::string bytes;
  if (!platform::ReadWholeFile(platform::ResolvePath(s.File()), bytes)) return true;
  const size_t at = static_cast<size_t>(s.Row()) * sizeof(SayaPairRecordType);
  if (at + sizeof(SayaPairRecordType) > bytes.size()) return true;
  return std::memcmp(bytes.data() + at, &ShikakePair(), sizeof(SayaPairRecordType)) != 0;
}
}  // namespace

bool ShikakeUnsaved() { return NewPairTyped() || FormPairUnsaved() || SayaPairsTypedUnsaved(); }

platform::Status ShikakeKousinSaveCheck() {
  const auto& f = ShikakeFace;
  if (DelBlank(f.A.Code).empty() || DelBlank(f.B.Code).empty()) return {};
  for (const auto& [box, name] : {std::pair{&f.A.Code, "銘柄ＡのＣｏｄｅ"}, std::pair{&f.B.Code, "銘柄ＢのＣｏｄｅ"}})
    if (const platform::Result<int64_t> v = ReadNumber(*box, name, 1001, 9998); !v) return v.status();
  for (const auto& [box, name] : {std::pair{&f.A.Unit, "銘柄Ａの仕掛数"}, std::pair{&f.B.Unit, "銘柄Ｂの仕掛数"}})
    if (const platform::Result<int64_t> v = ReadNumber(*box, name, 0, 9999); !Trim(*box).empty() && !v)
      return v.status();
  // the form's figures go into the pair it shows, or nowhere
  if (platform::Status st = SayaPairSubjectCheck(ShikakeSubject.Subject()); !st) return st;
  if (ShikakeNewFlag == 1 && ShikakeSubject.Subject().Code() == 0 && SayaListCount + 1 > SayaListMax)
    return platform::Status::Error("鞘銘柄リストが一杯です。");
  return {};
}

platform::Status ShikakeFolderSaveCheck() {
  if (NewPairTyped() || FormPairUnsaved())
    if (platform::Status st = ShikakeKousinSaveCheck(); !st) return st;
  return SayaPairsTypedSaveCheck();
}

platform::Status ShikakeFolderSave() {
  if (!ShikakeUnsaved()) return {};
  if (platform::Status st = ShikakeFolderSaveCheck(); !st) return st;
  struct GoAhead : platform::DecliningAsker {
    bool YesNo(const std::string&, const std::string&) override { return true; }
  } ask;
  platform::Transaction tx;
  // the pair on the form as its update save saves it; then every pair's
  // typing left in the list in memory, into its own list file
  if (NewPairTyped() || FormPairUnsaved())
    if (platform::Status st = ShikakeKousinSave(ask); !st) return st;
  if (platform::Status st = SayaPairsTypedSave(); !st) return st;
  return tx.Commit();
}

void ShikakeStop() {
  // what was typed into the form's pair goes, in memory too
  SayaPairTypingUndo(ShikakeSubject.Subject());
  ShikakeExit();
}

void ShikakeExit() {
  ShikakeNewFlag = 0;
  ShikakeFace.SaveCaption = "更新保存";
  SayaShikakeLinked = 0;
}

void SayaShikakeOpenPrepare() {
  ShikakeSubjectTake();
  const SayaPairRecordType& p = ShikakePair();
  const int32_t tab = (p.ShikakeDate != 0 || p.KariShikakeDate == 0) ? 1 : 0;
  SayaListTable[-2] = p;
  ShikakeFace = SayaShikakeFaceType{};
  SayaShikakeTabSet(tab);
  SayaShikakeFill();
}
