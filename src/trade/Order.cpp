// The order list: adding lines, the order actions, cell edits and the line
// operations.
#include "trade/Order.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartSubject.h"
#include "platform/Clock.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/StoreCommon.h"
#include "store/TeisuIO.h"
#include "store/WriteSubject.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace ordercol;

namespace {

std::string& CellAt(int col, int row) { return OrderGrid.Cell(col, row); }

// An integer cell (blanks and separators removed); the conversion error when it is none.
platform::Result<int32_t> CellInt(const std::string& text) { return StrToIntStrict(DelComma(Trim(text))); }

// A numeric prompt's answer: half-width when not numeric, empty when it still is not.
std::string NumericAnswer(std::string answer) {
  if (!IsNumeric(answer)) {
    answer = ToHankaku(answer);
    if (!IsNumeric(answer)) answer.clear();
  }
  return answer;
}

bool IsStockCode(int32_t code) { return code > 1000 && code < 9999; }

// While the chart shows a stock, an order for "the current stock" is for the
// stock the chart was filled for, found by its own code in the list in hand
// (never by the list position, which other windows move); false when no
// chart shows a stock.
platform::Result<bool> ChartStockSource(MeigaraRecordType& rec) {
  if (!nav::Ask(nav::ChartWindowExists).value_or(false) || ChartStockCode() == 0) return false;
  const MeigaraRecordType* e = MeigaraEntryOf(ChartStock());
  if (!e)
    return platform::Status::Error("チャートの銘柄 " + std::to_string(ChartStockCode()) +
                                   " は今の銘柄リストにないため、発注できません。");
  rec = *e;
  return true;
}

// While the spread chart draws a pair, an order for a leg of "the current
// pair" is for a leg of that pair: refused when another window has put
// another pair (or another list) under the current pair since.
platform::Status ShownPairCheck() {
  const std::optional<std::string> why = nav::Ask(nav::SayaDrawnPairRefusal);
  if (!why || why->empty()) return {};
  return platform::Status::Error(*why);
}

// The master list file's record of a code (its number in recNo); false when
// the file has none, the failure when it cannot be read.
platform::Result<bool> MasterRecordFind(int32_t code, MeigaraRecordType& rec, int64_t& recNo) {
  store::FileImage img(MeigaraListPath());
  if (platform::Status st = img.Load(); !st) return st;
  for (int64_t k = 1; img.Get(k, sizeof rec, &rec) && rec.Code >= 1000 && rec.Code <= 9998; ++k)
    if (rec.Code == code) {
      recNo = k;
      return true;
    }
  return false;
}

platform::Status MarketValueSet(int row) {
  auto shares = CellInt(CellAt(Kabusu, row));
  if (!shares) return shares.status();
  auto price = CellInt(CellAt(Jika, row));
  if (!price) return price.status();
  CellAt(JikaSogaku, row) = FormatNum0(double(int64_t(shares.Value()) * price.Value()), 10);
  return {};
}

}  // namespace

// ---- adding a line ------------------------------------------------------------------

int32_t OrderDateAt(int32_t today, int32_t seconds) {
  int32_t d = today;
  if (seconds >= 16 * 3600) ++d;
  for (int guard = 0; guard < 400 && !IsTradingDay(d); ++guard) ++d;
  return d;
}

void OrderTotalCalc() { OrderDate = OrderDateAt(platform::Today(), platform::TimeOfDaySeconds()); }

OrderKindTexts OrderKindText(uint8_t kind) {
  using namespace orderkind;
  OrderKindTexts t;
  const bool margin = kind & Margin, buy = kind & Buy;
  t.torihiki = (kind & Opening) ? "仕掛" : "決裁";
  t.kubun = margin ? "信用" : "現物";
  if (margin) {
    if (kind & CloseOut) t.baibai = buy ? "買埋決裁" : "売埋決裁";
    else if (kind & Delivery) t.baibai = "品渡";
    else if (kind & Receipt) t.baibai = "品受";
    else t.baibai = buy ? "買" : "売";
    t.stop = buy ? "以上　" : "以下　";
  } else {
    t.baibai = buy ? "買" : "売";
    t.stop = buy ? "以下　" : "以上　";
  }
  return t;
}

platform::Result<bool> OrderStockFind(int32_t code, MeigaraRecordType& rec, int32_t& listIndex) {
  listIndex = 0;
  if (code < 1000 || code > 9998) return false;
  for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i) {
    if (MeigaraList[i].Code == code) {
      rec = MeigaraList[i];
      listIndex = i;
      return true;
    }
  }
  int64_t recNo = 0;
  return MasterRecordFind(code, rec, recNo);
}

platform::Status OrderJikaStore(int32_t code, int32_t price) {
  // Written at the master record that holds the code, whatever number the
  // entry in hand carries; then the entry in hand.
  store::FileImage img(MeigaraListPath());
  if (platform::Status st = img.Load(); !st) return st;
  MeigaraRecordType rec{};
  for (int64_t k = 1; img.Get(k, sizeof rec, &rec) && rec.Code >= 1000 && rec.Code <= 9998; ++k) {
    if (rec.Code != code) continue;
    rec.Jika = price;
    img.Put(k, sizeof rec, &rec);
    if (platform::Status st = img.Commit(); !st) return st;
    break;
  }
  for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i)
    if (MeigaraList[i].Code == code) MeigaraList[i].Jika = price;
  return {};
}

namespace {

// What a new line is made of besides its kind: the stock's own record, and
// what the line takes from where the stock was shown.
struct LineSource {
  MeigaraRecordType rec{};
  std::string sayaNo;
  std::string shares;
  int32_t viewLastBar = 1000;
  int32_t stopPrice = 0;
};

// Appends the line of `src` with the kind in OrderKind; the close at the
// chart's last bar shown becomes the stock's latest close.
platform::Status LineAppend(const LineSource& src) {
  const MeigaraRecordType& rec = src.rec;
  const int32_t code = rec.Code;
  // The close at the chart's last bar shown, kept as the stock's latest close.
  // The live quote's bar is empty when no quote came in (no quote source):
  // the last close stands for it. With no close at all the price and value
  // stay empty, and the stock's latest close is not overwritten with 0. A
  // close that cannot be read adds no line: it is told, naming the file.
  CurMeigaraSlot = rec.Slot;
  platform::Result<std::optional<int32_t>> close = KabukaRingCloseRead(code, rec.Slot, src.viewLastBar);
  if (close && close.Value().value_or(0) == 0 && src.viewLastBar > 1000)
    close = KabukaRingCloseRead(code, rec.Slot, 1000);
  if (!close)
    return platform::Status::Error("株価を読めないため、発注行を加えませんでした。", close.status().Text());
  const int32_t price = close.Value().value_or(0);
  const int n = ++OrderLineCount;
  OrderGrid.SetRowCount(std::max(OrderGrid.RowCount(), n + 1));
  OrderGrid.ClearRow(n);
  CellAt(No, n) = std::to_string(n);
  CellAt(SayaNo, n) = src.sayaNo;
  CellAt(Name, n) = rec.Name.Get();
  CellAt(Code, n) = std::to_string(code);
  CellAt(Kabusu, n) = src.shares;
  CellAt(Syoken, n) = OrderBrokerName();
  CellAt(HattyuDate, n) = DateToYmdPad(OrderDate);
  CellAt(StopKabuka, n) = src.stopPrice != 0 ? FormatNum2(src.stopPrice, 6) : "";
  const OrderKindTexts kt = OrderKindText(OrderKind);
  CellAt(Torihiki, n) = kt.torihiki;
  CellAt(Kubun, n) = kt.kubun;
  CellAt(Baibai, n) = kt.baibai;
  if (src.stopPrice != 0) CellAt(StopHoukou, n) = kt.stop;
  if (price <= 0) return {};
  CellAt(Jika, n) = FormatNum2(price, 5);
  if (!Trim(CellAt(Kabusu, n)).empty()) {
    const int64_t v = int64_t(CommaTextToInt(DelComma(Trim(CellAt(Kabusu, n))))) * price;
    CellAt(JikaSogaku, n) = FormatNum2(double(v), 10);
  }
  return OrderJikaStore(code, price);
}

// The pair position number as a line shows it.
std::string SayaNoText(int32_t tamaNo) {
  return tamaNo == 0 ? "新番号" : PadLeft(std::to_string(tamaNo / 1000) + "-" + ZeroPad3(tamaNo % 1000), 5);
}

// The stock in hand as a line source (see OrderSubjectFill); `leg` tells a
// pair leg's line.
platform::Status CurrentSource(LineSource& src, bool& leg) {
  leg = false;
  const auto [viewLastBar, stopPrice] = nav::Ask(nav::ChartOrderValues).value_or(std::make_pair(1000, 0));
  src.viewLastBar = viewLastBar;
  src.stopPrice = stopPrice;
  int32_t listIndex = 0;
  if (IsSayaKind(ChartKind)) {
    if (ChartKind != ChartKindType::SayaChartA && ChartKind != ChartKindType::SayaChartB)
      return platform::Status::Error("銘柄Ａ・Bの個別チャートを開いてください");
    if (platform::Status st = ShownPairCheck(); !st) return st;
    const bool legA = ChartKind == ChartKindType::SayaChartA;
    int32_t tamaNo = 0, pairCode = 0;
    if (CurSayaIndex >= 1 && CurSayaIndex <= SayaListCount) {
      tamaNo = SayaListTable[CurSayaIndex].TamaNo;
      pairCode = SayaListTable[CurSayaIndex].PairCode;
    }
    const int32_t code = legA ? pairCode / 10000 : pairCode % 10000;
    const platform::Result<bool> f = OrderStockFind(code, src.rec, listIndex);
    if (!f) return f.status();
    if (!f.Value()) return platform::Status::Error("銘柄が見つかりません。", "コード " + std::to_string(code));
    leg = true;
    src.sayaNo = SayaNoText(tamaNo);
    src.shares =
        FormatNum2(double(legA ? int64_t(SayaTaniKabusuA) * SayaUnitA : int64_t(SayaTaniKabusuB) * SayaUnitB), 5);
    return {};
  }
  const platform::Result<bool> charted = ChartStockSource(src.rec);
  if (!charted) return charted.status();
  bool found = charted.Value();  // the chart's stock, else the one in hand without a chart
  if (!found && CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) {
    src.rec = MeigaraList[CurMeigaraIndex];
    found = true;
  } else if (!found) {
    const platform::Result<bool> f = OrderStockFind(CurMeigaraCode, src.rec, listIndex);
    if (!f) return f.status();
    found = f.Value();
  }
  if (!found) return platform::Status::Error("銘柄が選ばれていません。");
  src.shares = FormatNum2(src.rec.Tani, 5);
  return {};
}

}  // namespace

platform::Status OrderLineAdd() {
  LineSource src;
  bool leg = false;
  if (platform::Status st = CurrentSource(src, leg); !st) return st;
  if (leg) CurMeigaraCode = src.rec.Code;
  return LineAppend(src);
}

std::optional<OrderRefusal> OrderActionKind(OrderAction action, uint8_t torihiki, uint8_t hoyu, uint8_t& kind) {
  const bool taisyaku = torihiki & 2, sinyo = torihiki & 4;
  switch (action) {
    case OrderAction::GenbutuBuy:
      kind = 0x41;
      return std::nullopt;
    case OrderAction::GenbutuSell:
      if (!(hoyu & 1)) return OrderRefusal{"売買発注", "現物保有銘柄ではありません"};
      kind = 0;
      return std::nullopt;
    case OrderAction::SinyoBuy:
      if (!taisyaku && !sinyo) return OrderRefusal{"買発注", "信用銘柄ではありません"};
      kind = 0x61;
      return std::nullopt;
    case OrderAction::SinyoSell:
      if (!taisyaku) return OrderRefusal{"売発注", "貸借銘柄ではありません"};
      kind = 0x60;
      return std::nullopt;
    case OrderAction::SinyoSettle:
      if (!taisyaku && !sinyo) return OrderRefusal{"売買発注", "信用銘柄ではありません"};
      if (hoyu & 2) kind = 0x23;
      else if (hoyu & 4) kind = 0x26;
      else return OrderRefusal{"売買発注", "貸借取引実施銘柄ではありません"};
      return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// The stock an action is for, as a line source: its own record found by its
// code (the list in hand, else the master list), never by the list position;
// a stock deleted from the list since it was shown is refused by name.
platform::Status StockSource(const store::WriteSubject& stock, LineSource& src) {
  int32_t listIndex = 0;
  const platform::Result<bool> f = OrderStockFind(stock.Code(), src.rec, listIndex);
  if (!f) return f.status();
  if (!f.Value())
    return platform::Status::Error("銘柄 " + std::to_string(stock.Code()) +
                                   " が銘柄リストにありません。発注しませんでした。");
  if (platform::Status st = store::StockRecordCheck(stock, src.rec.Code); !st)
    return platform::Status::Error(st.Text() + "\n発注しませんでした。");
  src.shares = FormatNum2(src.rec.Tani, 5);
  return {};
}

// The chart's last bar shown and stop price, for a line of the stock the
// chart shows (another stock's line takes the last bar and no stop).
void ChartValuesFor(int32_t code, const ChartSubjectType& chart, LineSource& src) {
  src.viewLastBar = 1000;
  src.stopPrice = 0;
  if (!chart.Stock.Filled() || chart.Stock.Subject().Code() != code) return;
  const auto [viewLastBar, stopPrice] = nav::Ask(nav::ChartOrderValues).value_or(std::make_pair(1000, 0));
  src.viewLastBar = viewLastBar;
  src.stopPrice = stopPrice;
}

// A leg chart's stock as a line of its pair: the pair's position number and
// the leg's shares (its trading unit times the leg's units), from the pair's
// row of the list in hand, which must still hold that pair.
platform::Status LegSource(const ChartSubjectType& chart, LineSource& src) {
  const store::WriteSubject& pair = chart.Pair.Subject();
  const int32_t code = src.rec.Code;
  if (platform::Status st = SayaPairSubjectCheck(pair); !st)
    return platform::Status::Error("チャートの銘柄 " + std::to_string(code) +
                                   " の鞘が今の鞘リストで確かめられないため、発注しませんでした。\n" + st.Text());
  const SayaPairRecordType& p = SayaListTable[pair.Row()];
  const int32_t first = p.PairCode / 10000, second = p.PairCode % 10000;
  int32_t units = 0;
  if (code == first) units = p.UnitA == 0 ? 1 : p.UnitA;
  else if (code == second) units = p.UnitB == 0 ? 1 : p.UnitB;
  else
    return platform::Status::Error("チャートの銘柄 " + std::to_string(code) + " は鞘 " + std::to_string(first) + "-" +
                                   std::to_string(second) + " の銘柄ではありません。発注しませんでした。");
  src.sayaNo = SayaNoText(p.TamaNo);
  src.shares = FormatNum2(double(int64_t(src.rec.Tani) * units), 5);
  return {};
}

// The current stock now: the stock the chart shows, or on a leg chart that
// leg of its pair. `leg` tells a pair leg's line.
platform::Status CurrentStockSource(LineSource& src, bool& leg) {
  leg = false;
  const ChartSubjectType chart = nav::Ask(nav::ChartShownSubject).value_or(ChartSubjectType{});
  if (!chart.Stock.Filled()) {
    if (IsSayaKind(ChartKind)) return platform::Status::Error("銘柄Ａ・Bの個別チャートを開いてください");
    return platform::Status::Error(
        "チャートに銘柄が表示されていないため、発注する銘柄が決まりません。\n"
        "チャートで銘柄を表示してから発注してください。");
  }
  if (ChartKind == ChartKindType::SayaChartAB) return platform::Status::Error("銘柄Ａ・Bの個別チャートを開いてください");
  if (platform::Status st = StockSource(chart.Stock.Subject(), src); !st) return st;
  ChartValuesFor(src.rec.Code, chart, src);
  if (IsSayaLegKind(ChartKind) && chart.Pair.Filled()) {
    if (platform::Status st = LegSource(chart, src); !st) return st;
    leg = true;
  }
  return {};
}

// Checks the stock of `src` for the action, then adds its line and saves.
platform::Status ActionAdd(OrderAction action, LineSource& src, bool leg, std::optional<OrderRefusal>& refused) {
  uint8_t kind = 0;
  refused = OrderActionKind(action, src.rec.Torihiki, src.rec.Hoyu, kind);
  if (refused) {
    refused->stock = std::to_string(src.rec.Code) + " " + src.rec.Name.Get();
    return {};
  }
  OrderKind = kind;
  OrderTotalCalc();
  if (leg) CurMeigaraCode = src.rec.Code;
  if (platform::Status st = LineAppend(src); !st) return st;
  return OrderSave();
}

// A list that did not come from the file is never saved over it: a line
// added to it would be lost without a word.
platform::Status LoadedCheck() {
  if (OrderLoaded) return {};
  return platform::Status::Error("発注ファイルが読み込めていないので、発注を追加できません。", OrderFilePath());
}

}  // namespace

platform::Status OrderActionRun(OrderAction action, std::optional<OrderRefusal>& refused) {
  refused.reset();
  if (platform::Status st = LoadedCheck(); !st) return st;
  LineSource src;
  bool leg = false;
  if (platform::Status st = CurrentStockSource(src, leg); !st) return st;
  return ActionAdd(action, src, leg, refused);
}

platform::Status OrderActionRunFor(OrderAction action, const store::WriteSubject& stock,
                                   std::optional<OrderRefusal>& refused) {
  refused.reset();
  if (platform::Status st = LoadedCheck(); !st) return st;
  if (!stock.Filled() || stock.Kind() != store::SubjectKind::Stock)
    return platform::Status::Error("発注する銘柄が選ばれていません。");
  LineSource src;
  if (platform::Status st = StockSource(stock, src); !st) return st;
  ChartValuesFor(src.rec.Code, nav::Ask(nav::ChartShownSubject).value_or(ChartSubjectType{}), src);
  return ActionAdd(action, src, false, refused);
}

// ---- cell editing -----------------------------------------------------------------------

std::string OrderCycleNext(int col, const std::string& text, const std::string& kubun) {
  const std::string t = Trim(text);
  auto cycle = [&](std::initializer_list<const char*> ring, const std::string& other) -> std::string {
    std::vector<std::string> v(ring.begin(), ring.end());
    for (size_t i = 0; i < v.size(); ++i)
      if (t == Trim(v[i])) return v[(i + 1) % v.size()];
    return other;
  };
  switch (col) {
    case Torihiki: return cycle({"仕掛", "決裁"}, text);
    case Kubun: return cycle({"信用", "現物"}, "信用");
    case Baibai:
      if (Trim(kubun) == "信用") return cycle({"買", "売", "品受", "品渡", "買埋", "売埋"}, "買");
      if (Trim(kubun) == "現物") return cycle({"買", "売"}, "買");
      return "買";
    case HattyuKubun: return cycle({"逆指値", "指値", "成行", ""}, text);
    case StopHoukou:
      // The directions an added line writes end in a full-width blank and stay.
      if (text == "以上　" || text == "以下　") return text;
      return cycle({"以上", "以下", "成行", ""}, text);
    case ordercol::Status: return cycle({"", " ○", " △", " ×"}, "");
    default: return text;
  }
}

std::string OrderBrokerNext(const std::string& cell, bool topRow, int32_t curSyoken,
                            const std::array<std::string, 8>& names) {
  bool any = false;
  for (int i = 0; i < 6; ++i) any = any || !names[i].empty();
  if (!any) return "";
  std::string c = cell;
  for (int guard = 0; guard < 16; ++guard) {
    if (c.empty()) {
      c = topRow ? names[0] : (curSyoken >= 1 && curSyoken <= 6 ? names[curSyoken - 1] : "");
      if (!names[0].empty()) return c;
    }
    int idx = -1;
    for (int i = 0; i < 6 && idx < 0; ++i)
      if (c == names[i]) idx = i;
    if (idx == 5) return "";
    c = idx >= 0 ? names[idx + 1] : names[0];
    if (!c.empty()) return c;
  }
  return c;
}

platform::Result<std::string> OrderDateInput(platform::Asker& ask, const std::string& current) {
  const std::string def = current.empty() ? DateToYmdPad(platform::Today()) : current;
  const std::string typed = ask.Input("期日訂正", " YYMMDD,YY/MM/DDで記入。無年号は本年。", def);
  if (NumberInputText(typed).empty()) return std::string();
  // month and day alone ("MMDD", "M/D") are of this year, as the prompt says
  const platform::Result<int32_t> day = ReadDate(typed, "期日", YearOf(platform::Today()));
  if (!day) return day.status();
  return DateToYmdPad(day.Value());
}

namespace {

struct ValuePrompt {
  int col;
  const char* caption;
  const char* prompt;
  const char* field;  // the number's name in a refusal ("" for the pair number)
  int64_t hi;         // largest value taken
  int places;         // decimal places taken
};
constexpr ValuePrompt kPrompts[] = {
    {SayaNo, "鞘番号訂正", "鞘番号を記入", "", 0, 0},
    {Kabusu, "株数訂正", "約定株数を記入", "株数", 999999999, 0},
    {ShikakeKabuka, "株価訂正", "約定株価を記入", "株価", 9999999, 2},
    {Jika, "時価訂正", "株価を記入", "時価", 9999999, 2},
    {HattyuKabuka, "発注株価", "発注株価を記入", "発注株価", 9999999, 2},
    {StopKabuka, "ＳＴＯＰ株価", "ＳＴＯＰ株価を記入", "ＳＴＯＰ株価", 9999999, 2},
};

platform::Status ValueCell(platform::Asker& ask, const ValuePrompt& p, int row) {
  std::string answer = ask.Input(p.caption, p.prompt, Trim(CellAt(p.col, row)));
  if (p.col != SayaNo) {
    // an emptied box empties the cell; anything else must be a number in range
    if (!Trim(answer).empty()) {
      const platform::Result<int64_t> v = ReadNumber(answer, p.field, 0, p.hi, p.places);
      if (!v) return v.status();
    }
    answer = NumericAnswer(answer);
  }
  std::string& cell = CellAt(p.col, row);
  cell = answer.empty() ? std::string() : Trim(DelComma(answer));
  if (p.col == Kabusu) return MarketValueSet(row);
  if (p.col == Jika) {
    if (cell.empty()) {
      CellAt(JikaSogaku, row).clear();
      return {};
    }
    return MarketValueSet(row);
  }
  return {};
}

// The order date a line's fee is taxed on: its own, else today.
int32_t LineDate(int row) {
  const int32_t d = StrToDay(Trim(CellAt(HattyuDate, row)));
  return d != 0 ? d : platform::Today();
}

// Every line is asked, whatever its broker: the brokers are names the user
// types in the settings, and no name stands for a broker whose fees need no entry.
platform::Status FeeCell(platform::Asker& ask, int row) {
  const int32_t day = LineDate(row);
  std::string def;
  int32_t v = 0;
  if (TryStrToInt(DelComma(Trim(CellAt(Tesuryo, row))), v)) def = std::to_string(OrderFeeWithoutTax(v, day));
  const auto answer = ask.InputQuery("", "売買往復手数料(除く消費税)を記入", def);
  if (!answer) return {};  // cancelled: the fee stays
  const platform::Result<int64_t> f = ReadNumber(*answer, "手数料", 0, 99999999);
  if (!f) return f.status();
  CellAt(Tesuryo, row) = std::to_string(OrderFeeWithTax(f.Value(), day));
  return {};
}

}  // namespace

platform::Status OrderGridMouseUp(platform::Asker& ask, int col, int row, int topRow, OrderClickOutcome& out) {
  out = {};
  if (row < 1 || row > OrderLineCount || col < 0 || col >= Count) return {};
  if (col == No || (col >= JikaSogaku && col <= 18)) return {};
  if (col == SayaNo || col == Kabusu || col == Torihiki || col == Kubun || col == Baibai) nav::Call(nav::ChartDrawDoneClear);

  if (col == Name || col == Code) {
    auto code = CellInt(CellAt(Code, row));
    if (!code) return code.status();
    out.openChart = true;
    out.chartCode = code.Value();
    return {};
  }

  platform::Status st;
  bool handled = true;
  for (const ValuePrompt& p : kPrompts)
    if (p.col == col) st = ValueCell(ask, p, row);
  switch (col) {
    case SayaNo: case Kabusu: case ShikakeKabuka: case Jika: case HattyuKabuka: case StopKabuka: break;
    case Torihiki: case HattyuKubun:
      CellAt(col, row) = OrderCycleNext(col, CellAt(col, row), "");
      break;
    case Kubun: case Baibai:
      CellAt(col, row) = OrderCycleNext(col, CellAt(col, row), CellAt(Kubun, row));
      break;
    case StopHoukou: case ordercol::Status: {
      auto code = CellInt(CellAt(Code, row));
      if (!code) return code.status();
      if (!IsStockCode(code.Value())) break;
      CellAt(col, row) = OrderCycleNext(col, CellAt(col, row), "");
      if (col == ordercol::Status) {
        if (CellAt(col, row) == " △") {
          OrderNote1 = "「△」の行の銘柄発注は集計に含まれません。";
          OrderNote2.clear();
        } else if (CellAt(col, row) == " ×") {
          OrderNote1 = "「×」の行の銘柄発注は削除されます。";
          OrderNote2.clear();
        }
      }
      break;
    }
    case Syoken: {
      if (CellAt(Name, row).empty()) break;
      std::array<std::string, 8> names;
      for (int i = 0; i < 8; ++i) names[i] = TeisuRec.SyokenName[i].Get();
      CellAt(col, row) = OrderBrokerNext(CellAt(col, row), row == topRow, CurSyokenNo, names);
      break;
    }
    case Tesuryo: st = FeeCell(ask, row); break;
    case HattyuDate: {
      platform::Result<std::string> date = OrderDateInput(ask, CellAt(col, row));
      if (date) CellAt(col, row) = date.Value();
      else st = date.status();  // the cell keeps its date
      break;
    }
    default: handled = false;
  }
  if (!st) return st;
  if (!handled) return {};
  st = OrderSave();
  out.saved = st.Ok();
  return st;
}

platform::Result<bool> OrderChartStockSelect(int32_t code) {
  auto inList = [code] {
    for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i)
      if (MeigaraList[i].Code == code) return i;
    return int32_t(0);
  };
  int32_t i = inList();
  if (i == 0 && nav::Ask(nav::OrderMeigaraListMake).value_or(false)) i = inList();
  if (i == 0) {
    MeigaraRecordType rec{};
    int32_t idx = 0;
    const platform::Result<bool> f = OrderStockFind(code, rec, idx);
    if (!f) return f.status();
    if (!f.Value()) return false;
    // Only the master list has it: the master list becomes the list in hand.
    if (platform::Status st = MeigaraListLoad(); !st) return st;
    ListTitle = "総銘柄";
    i = inList();
  }
  if (i == 0) return false;
  CurMeigaraIndex = i;
  CurMeigaraCode = code;
  return true;
}

// ---- line operations ------------------------------------------------------------------

void OrderRenumber() {
  int32_t last = 0;
  for (int r = 1; r < OrderGrid.RowCount(); ++r) {
    if (CellAt(Code, r).empty()) continue;
    CellAt(No, r) = std::to_string(r);
    last = r;
  }
  if (last > 0) OrderLineCount = last;
}

namespace {
// Removes grid row r; the rows below move up.
void RowRemove(int r) {
  const int rows = OrderGrid.RowCount();
  for (int k = r; k + 1 < rows; ++k)
    for (int c = 0; c < Count; ++c) CellAt(c, k) = std::move(CellAt(c, k + 1));
  OrderGrid.SetRowCount(std::max(1, rows - 1));
}
}  // namespace

platform::Status OrderLineDelete(int row) {
  if (row < 1 || row > OrderLineCount) return {};
  RowRemove(row);
  --OrderLineCount;
  OrderRenumber();
  return OrderSave();
}

platform::Status OrderAllLineErase() {
  OrderGrid.SetRowCount(1);
  OrderLineCount = 0;
  return OrderSave();
}

platform::Status OrderLineCopy(int row) {
  if (row < 1 || row > OrderLineCount) return {};
  const int rows = OrderGrid.RowCount();
  OrderGrid.SetRowCount(rows + 1);
  for (int k = rows; k > row; --k)
    for (int c = 0; c < Count; ++c) CellAt(c, k) = CellAt(c, k - 1);
  ++OrderLineCount;
  OrderRenumber();
  return OrderSave();
}

void OrderDuplicateMark(std::string& first, std::string& second) {
  const std::string a = first, b = second;
  if (a == "×") return;
  if (a.empty()) {
    if (b == "×") return;
    first = "×";
    return;  // the later line keeps its mark
  }
  if (a == "○") {
    if (b.empty() || b == "○") {
      first = "×";
      second = "○";
    }
    return;
  }
  if (a == "△") {
    if (b == "△") {
      first.clear();
      return;
    }
    first = "×";
    second = "△";
  }
}

platform::Status OrderDuplicateRemove() {
  if (OrderLineCount < 1 || CellAt(Code, 1).empty()) return {};
  auto mark = [](int r) { return Trim(CellAt(ordercol::Status, r)); };
  auto shown = [](const std::string& m) { return m.empty() ? std::string() : " " + m; };
  for (int i = 1; i < OrderLineCount; ++i) {
    for (int j = i + 1; j <= OrderLineCount; ++j) {
      if (CellAt(Code, i) != CellAt(Code, j) || CellAt(Torihiki, i) != CellAt(Torihiki, j) ||
          CellAt(Kubun, i) != CellAt(Kubun, j))
        continue;
      std::string a = mark(i), b = mark(j);
      OrderDuplicateMark(a, b);
      if (a != mark(i)) CellAt(ordercol::Status, i) = shown(a);
      if (b != mark(j)) CellAt(ordercol::Status, j) = shown(b);
    }
  }
  // The "△" lines, then the "○" lines, go to the end in their order.
  for (const char* m : {"△", "○"}) {
    const int count = OrderLineCount;
    for (int r = 1; r <= count; ++r) {
      if (mark(r) != m) continue;
      const int n = ++OrderLineCount;
      OrderGrid.SetRowCount(std::max(OrderGrid.RowCount(), n + 1));
      for (int c = 1; c < Count; ++c) CellAt(c, n) = CellAt(c, r);
      CellAt(ordercol::Status, r) = " ×";
    }
  }
  // The "×" lines go, the others close up in one pass.
  int kept = 0;
  for (int r = 1; r <= OrderLineCount; ++r) {
    if (mark(r) == "×") continue;
    if (++kept != r)
      for (int c = 1; c < Count; ++c) CellAt(c, kept) = std::move(CellAt(c, r));
    CellAt(No, kept) = std::to_string(kept);
  }
  OrderLineCount = kept;
  OrderGrid.SetRowCount(OrderLineCount + 1);
  return OrderSave();
}
