#include "lists/MeigaraListCmd.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "app/AppState.h"
#include "lists/ListMake.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraSayaCmd.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/IndexCodes.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TaniText.h"
#include "store/TeisuIO.h"
#include "store/WriteSubject.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Result;
using platform::Status;
using Outcome = ListClickOutcome;

// A command on one row: the click, the stock the row shows (filled when the
// window drew it: every write of the command goes to it, or is refused naming
// it), its place in the list drawn and its entry in the list in hand.
struct RowCmd {
  const ListClick& k;
  const store::WriteSubject& stock;
  int32_t index;
  MeigaraRecordType& e;
};

// The entry, its stock data record and its row's cells, put back when a
// command fails, so that nothing of a refused or unsaved change stays.
class RowGuard {
 public:
  RowGuard(MeigaraRecordType& e, int row) : entry_(e), rec_(e), data_(MeigaraData), row_(row) {
    for (int c = 0; c < MeigaraGrid.ColCount(); ++c) cells_.push_back(MeigaraGrid.Cell(c, row));
  }
  void Restore() const {
    entry_ = rec_;
    MeigaraData = data_;
    for (int c = 0; c < static_cast<int>(cells_.size()); ++c) MeigaraGrid.Set(c, row_, cells_[c]);
  }

 private:
  MeigaraRecordType& entry_;
  MeigaraRecordType rec_;
  MeigaraDataRecordType data_;
  int row_;
  std::vector<std::string> cells_;
};

// The row's entry written over its stock's own record of the master list.
Status Save(const RowCmd& c) { return MeigaraRecSave(c.stock); }

// The stock data record of the row's stock, loaded (a stock without one
// starts from a cleared record of its code).
Status DataLoad(const RowCmd& c) {
  const int32_t code = c.stock.Code();
  CurMeigaraCode = code;
  if (Status st = MeigaraDataLoad(code); !st) return st;
  if (MeigaraData.Code != code) {
    MeigaraData = MeigaraDataRecordType{};
    MeigaraData.Code = static_cast<uint16_t>(code);
  }
  return {};
}

Status DataSave(const RowCmd& c) { return MeigaraDataSave(c.stock); }

// A text prompt: the word as the prompt, the word and the cell as the
// caption, the cell as the default.
std::string AskCell(const ListClick& k, const std::string& word) {
  const std::string cell = MeigaraGrid.Cell(k.col, k.row);
  return k.ask->InputBox(word + cell, word, cell);
}

// ---- corrections ----------------------------------------------------------------

// The stock's code changed in its own record of the master list. The record is
// found by the old code (the usual save would look for the new code and write
// nowhere, or over the stock that already has it); a code another stock has
// is refused.
Status CodeSave(MeigaraRecordType& e, uint16_t oldCode) {
  platform::RecordFile f(sizeof(MeigaraRecordType));
  if (Status st = f.Open(MeigaraListPath()); !st) return st;
  MeigaraRecordType at;
  int64_t target = -1;
  // a record that cannot be read is no end of the list: the scan for the new
  // code would stop short of a stock that has it
  for (int64_t k = 1;; ++k) {
    const Result<bool> read = f.ReadOrEnd(k, &at);
    if (!read) return read.status();
    if (!read.Value() || at.Code == 0 || at.Code > 9998) break;
    if (at.Code == e.Code) return Status::Error("銘柄コード " + std::to_string(e.Code) + " は既に登録されています。");
    if (at.Code == oldCode && (target < 0 || k == e.RecNo)) target = k;
  }
  if (target < 0) return Status::Error("銘柄コード " + std::to_string(oldCode) + " は銘柄リストに有りません。");
  e.RecNo = static_cast<uint16_t>(target);
  return f.Write(target, &e);
}

Result<Outcome> CodeFix(const RowCmd& c) {
  const std::string answer = AskCell(c.k, "Ｃｏｄｅ訂正：");
  if (Trim(answer).empty()) return Outcome::None;
  // A code outside the stock range would end the list at the next load.
  auto v = ListAnswerInt(answer, "銘柄コード", 1001, 9998);
  if (!v) return v.status();
  const uint16_t old = c.e.Code;
  if (v.Value() == old) return Outcome::None;
  // An index code stays with its record: changed away, the index would be
  // registered again at the next read; given to a stock, the stock's record
  // would be taken for the index.
  if (IsStandingIndexCode(old) || IsStandingIndexCode(v.Value()))
    return Status::Error("銘柄コード " + std::to_string(IsStandingIndexCode(old) ? old : v.Value()) +
                         " は指数・為替のコード（1001～1008）です。コードの訂正はできません。");
  c.e.Code = static_cast<uint16_t>(v.Value());
  MeigaraGrid.Set(c.k.col, c.k.row, std::to_string(c.e.Code));
  if (Status st = CodeSave(c.e, old); !st) return st;
  // The old code left the master list: a window filled for it before writes
  // nothing back. The row now shows the stock under its new code.
  store::StockDeletedMark(old);
  MeigaraListRowRecode(c.index, c.e.Code, c.e.Slot);
  return Outcome::Repaint;
}

Result<Outcome> SayaNoFix(const RowCmd& c) {
  const std::string answer = AskCell(c.k, "鞘番号訂正：");
  if (Trim(answer).empty()) return Outcome::None;
  auto v = ListAnswerInt(answer, "鞘番号", 0, 65535);
  if (!v) return v.status();
  c.e.SayaNo = static_cast<uint16_t>(v.Value());
  MeigaraGrid.Set(c.k.col, c.k.row, std::to_string(c.e.SayaNo));
  if (Status st = Save(c); !st) return st;
  return Outcome::Repaint;
}

Result<Outcome> NameFix(const RowCmd& c) {
  const std::string answer = AskCell(c.k, "銘柄の訂正：");
  if (answer.empty()) return Outcome::None;
  c.e.Name.Set(answer);  // its first 46 bytes
  MeigaraGrid.Set(c.k.col, c.k.row, c.e.Name.Get());
  if (Status st = Save(c); !st) return st;
  return Outcome::Repaint;
}

Status TaniSet(MeigaraRecordType& e, const std::string& answer) {
  auto v = ReadNumber(answer, "売買単位", 0, 65535);
  if (!v) return v.status();
  e.Tani = static_cast<uint16_t>(v.Value());
  return {};
}

// The basic list's unit cell, while its header reads "単位".
Result<Outcome> BasicTaniFix(const RowCmd& c) {
  if (Status st = DataLoad(c); !st) return st;
  const auto answer = c.k.ask->InputQuery("売買単位の訂正：" + std::to_string(c.e.Code) + " " + c.e.Name.Get(),
                                       "売買単位の訂正：", "100");
  if (!answer) return Outcome::None;
  if (Status st = TaniSet(c.e, *answer); !st) return st;
  MeigaraGrid.Set(c.k.col, c.k.row, PadLeft(TaniText(c.e.Tani), 3));
  if (Status st = Save(c); !st) return st;
  return Outcome::Repaint;
}

Result<Outcome> ShosaiTaniFix(const RowCmd& c) {
  if (Status st = DataLoad(c); !st) return st;
  const std::string answer = c.k.ask->InputBox("売買単位の訂正：" + c.e.Name.Get(), "１０００", "1000");
  if (Trim(answer).empty()) return Outcome::None;
  if (Status st = TaniSet(c.e, answer); !st) return st;
  MeigaraGrid.Set(c.k.col, c.k.row, c.e.Tani == 0 ? PadLeft(TaniUnknownText, 4) : IntToStrRight(c.e.Tani, 5));
  if (Status st = Save(c); !st) return st;
  return Outcome::Repaint;
}

// The basic list's simulation date: shown, not stored.
Result<Outcome> SimDateEdit(const RowCmd& c) {
  const std::string caption = "期日の訂正：" + MeigaraGrid.Cell(0, c.k.row) + " " + MeigaraGrid.Cell(1, c.k.row) + " " +
                              MeigaraGrid.Cell(2, c.k.row);
  const auto answer = c.k.ask->InputQuery(caption, "期日の訂正：", Trim(MeigaraGrid.Cell(c.k.col, c.k.row)));
  if (!answer) return Outcome::None;
  // a date the list sorts by: one in the form the other date boxes take, or none
  if (!NumberInputText(*answer).empty())
    if (const Result<int32_t> day = ReadDate(*answer, "期日"); !day) return day.status();
  MeigaraGrid.Set(c.k.col, c.k.row, *answer);
  return Outcome::Repaint;
}

Result<Outcome> GyosyuFix(const RowCmd& c) {
  if (Status st = DataLoad(c); !st) return st;
  // The cell shows the number with the industry's name; the number is asked.
  const std::string answer =
      c.k.ask->InputBox("業種の訂正：" + c.e.Name.Get(), "（業種Ｃｏｄｅを入力）", std::to_string(MeigaraData.Gyosyu));
  if (Trim(answer).empty()) return Outcome::None;
  auto v = ListAnswerInt(answer, "業種Ｃｏｄｅ", 0, 255);
  if (!v) return v.status();
  MeigaraData.Gyosyu = static_cast<uint8_t>(v.Value());
  MeigaraGrid.Set(c.k.col, c.k.row, std::to_string(MeigaraData.Gyosyu) + GyosyuName(MeigaraData.Gyosyu));
  if (Status st = DataSave(c); !st) return st;
  return Outcome::Repaint;
}

Result<Outcome> GakumenFix(const RowCmd& c) {
  if (Status st = DataLoad(c); !st) return st;
  const std::string answer = c.k.ask->InputBox("額面の訂正：" + c.e.Name.Get(), "５０", "50");
  if (Trim(answer).empty()) return Outcome::None;
  auto v = ListAnswerInt(answer, "額面", 0, 999999999);
  if (!v) return v.status();
  MeigaraData.Gakumen = v.Value();
  MeigaraGrid.Set(c.k.col, c.k.row, IntToStrRight(MeigaraData.Gakumen, 4));
  if (Status st = DataSave(c); !st) return st;
  return Outcome::Repaint;
}

// The detailed list's rank ("順位", the entry's sort key).
Result<Outcome> JuniFix(const RowCmd& c) {
  const std::string cell = MeigaraGrid.Cell(c.k.col, c.k.row);
  const std::string answer = c.k.ask->InputBox("Juni訂正：" + c.e.Name.Get(), cell, cell);
  if (Trim(answer).empty()) return Outcome::None;
  auto v = ListAnswerInt(answer, "順位", -999999999, 999999999);
  if (!v) return v.status();
  c.e.SortKey = v.Value();
  MeigaraGrid.Set(c.k.col, c.k.row, std::to_string(v.Value()));
  if (Status st = Save(c); !st) return st;
  return Outcome::Repaint;
}

// ---- cycles and marks -------------------------------------------------------------

Result<Outcome> Step(const RowCmd& c, uint8_t& field, ListCycleStep (*cycle)(uint8_t)) {
  const ListCycleStep s = cycle(field);
  field = s.value;
  if (s.word) MeigaraGrid.Set(c.k.col, c.k.row, *s.word);
  if (Status st = Save(c); !st) return st;
  return Outcome::Repaint;
}

Result<Outcome> BitWord(const RowCmd& c, uint8_t& field, uint8_t mask, const char* on, const char* off) {
  field ^= mask;
  MeigaraGrid.Set(c.k.col, c.k.row, (field & mask) ? on : off);
  if (Status st = Save(c); !st) return st;
  return Outcome::Repaint;
}

Result<Outcome> FaiToggle(const RowCmd& c, uint8_t& field, uint8_t mask) {
  if (Status st = FaiFlagToggle(c.stock, field, c.k.col, c.k.row, mask); !st) return st;
  return Outcome::Repaint;
}

// The "5連無配" cell: results class 1 ("５期無配") on, and off again to 0.
Result<Outcome> GoRenMuhai(const RowCmd& c) {
  uint8_t& kubun = c.e.GyosekiKubun;
  if (kubun > 1) kubun = 0;  // another class becomes "５期無配", never class ± 1
  if (Status st = FaiFlagToggle(c.stock, kubun, c.k.col, c.k.row, 1); !st) return st;
  return Outcome::Repaint;
}

// The Fai list's "記入" cell: the stamp cleared.
Result<Outcome> FaiDateClear(const RowCmd& c) {
  int32_t code = 0;
  if (!TryStrToInt(Trim(MeigaraGrid.Cell(1, c.k.row)), code) || code < 1000 || code >= 9999)
    return Status::Error("銘柄コードが読めません。", MeigaraGrid.Cell(1, c.k.row));
  // the row still shows the stock the command writes
  if (Status st = store::StockRecordCheck(c.stock, code); !st) return st;
  CurMeigaraCode = code;
  if (Status st = MeigaraDataLoad(code); !st) return st;
  MeigaraData.FaiKinyuDate = 0;
  MeigaraGrid.Set(c.k.col, c.k.row, "");
  if (Status st = DataSave(c); !st) return st;
  return Outcome::Repaint;
}

using CellFn = std::function<Result<Outcome>(const RowCmd&)>;

const std::map<std::string, CellFn>& CellCommands() {
  static const std::map<std::string, CellFn> table = [] {
    std::map<std::string, CellFn> t;
    t["OpenChart"] = [](const RowCmd&) -> Result<Outcome> { return Outcome::OpenChart; };
    t["OpenChartFai"] = [](const RowCmd&) -> Result<Outcome> { return Outcome::OpenChartFai; };
    t["CodeFix"] = CodeFix;
    t["SayaNoFix"] = SayaNoFix;
    t["NameFix"] = NameFix;
    t["BasicTaniFix"] = BasicTaniFix;
    t["ShosaiTaniFix"] = ShosaiTaniFix;
    t["SimDateEdit"] = SimDateEdit;
    t["GyosyuFix"] = GyosyuFix;
    t["GakumenFix"] = GakumenFix;
    t["JuniFix"] = JuniFix;
    t["ShijoCycle"] = [](const RowCmd& c) { return Step(c, c.e.Shijo, ShijoCycle); };
    t["TorihikiCycleBasic"] = [](const RowCmd& c) {
      return Step(c, c.e.Torihiki, [](uint8_t v) { return TorihikiCycle(v, true); });
    };
    t["TorihikiCycleShosai"] = [](const RowCmd& c) {
      return Step(c, c.e.Torihiki, [](uint8_t v) { return TorihikiCycle(v, false); });
    };
    t["HoyuCycle"] = [](const RowCmd& c) { return Step(c, c.e.Hoyu, HoyuCycle); };
    t["JyotaiCycle"] = [](const RowCmd& c) { return Step(c, c.e.Jyotai, JyotaiCycle); };
    t["IndexCycle"] = [](const RowCmd& c) { return Step(c, c.e.Torihiki, IndexCycle); };
    t["HoryuToggle"] = [](const RowCmd& c) { return BitWord(c, c.e.Jyotai, 64, "保留", "活動"); };
    t["TeishiToggle"] = [](const RowCmd& c) { return BitWord(c, c.e.Jyotai, 8, "上場停止", ""); };
    t["JyogaiToggle"] = [](const RowCmd& c) { return BitWord(c, c.e.Jyotai, 16, "除外", ""); };
    t["Flags75Cycle"] = [](const RowCmd& c) { return Step(c, c.e.Flags75, Flags75Cycle); };
    t["FaiCountCycle"] = [](const RowCmd& c) { return Step(c, c.e.FaiFlags3, FaiCountCycle); };
    t["FaiFlags1Cycle"] = [](const RowCmd& c) { return Step(c, c.e.FaiFlags1, FaiFlags1Cycle); };
    for (int b = 4; b <= 7; ++b)
      t["Fai1Bit" + std::to_string(b)] = [b](const RowCmd& c) {
        return FaiToggle(c, c.e.FaiFlags1, static_cast<uint8_t>(1 << b));
      };
    for (int b = 2; b <= 3; ++b)
      t["Fai1Bit" + std::to_string(b)] = [b](const RowCmd& c) {
        return FaiToggle(c, c.e.FaiFlags1, static_cast<uint8_t>(1 << b));
      };
    for (int b = 0; b <= 5; ++b)
      t["Fai2Bit" + std::to_string(b)] = [b](const RowCmd& c) {
        return FaiToggle(c, c.e.FaiFlags2, static_cast<uint8_t>(1 << b));
      };
    t["Fai3Bit0"] = [](const RowCmd& c) { return FaiToggle(c, c.e.FaiFlags3, 1); };
    // The two "×" marks show as the list shows them.
    for (int b : {4, 7})
      t["Fai3Bit" + std::to_string(b)] = [b](const RowCmd& c) -> Result<Outcome> {
        auto r = FaiToggle(c, c.e.FaiFlags3, static_cast<uint8_t>(1 << b));
        if (r) MeigaraGrid.Set(c.k.col, c.k.row, (c.e.FaiFlags3 >> b) & 1 ? "×" : "");
        return r;
      };
    t["GoRenMuhai"] = GoRenMuhai;
    t["FaiDateClear"] = FaiDateClear;
    return t;
  }();
  return table;
}

std::string BasicName(int col, bool open) {
  switch (col) {
    case 0: return open ? "" : "OpenChart";
    case 1: return open ? "CodeFix" : "OpenChart";
    case 2: return open ? "SayaNoFix" : "OpenChart";
    case 3: return open ? "NameFix" : "OpenChart";
    default: break;
  }
  if (!open) return "";
  switch (col) {
    case 5: return "ShijoCycle";
    case 6: return "TorihikiCycleBasic";
    case 7: return "HoyuCycle";
    case 9: return MeigaraGrid.Cell(9, 0) == "単位" ? "BasicTaniFix" : "";
    case 10: return "JyotaiCycle";
    case 11: return (TeisuRec.SimDispFlags & 1) ? "SimDateEdit" : "";
    default: return "";
  }
}

std::string ShosaiName(int col, bool open) {
  switch (col) {
    case 0: return open ? "" : "OpenChart";
    case 1: return open ? "CodeFix" : "OpenChart";
    case 2: return open ? "NameFix" : "OpenChart";
    case 23:
      // Whatever the lock, except under the point and equity-ratio orders.
      return MeigaraSortName == "ＰＯＩＮＴ順" || MeigaraSortName == "自己資本比順" ? "" : "IndexCycle";
    default: break;
  }
  if (!open) return "";
  switch (col) {
    case 4: return "ShijoCycle";
    case 5: return "TorihikiCycleShosai";
    case 6: return "HoyuCycle";
    case 9: return "HoryuToggle";
    case 10: return "TeishiToggle";
    case 11: return "JyogaiToggle";
    case 20: return "GyosyuFix";
    case 21: return "ShosaiTaniFix";
    case 22: return "GakumenFix";
    case 24: return "JuniFix";
    default: return "";
  }
}

std::string FaiName(int col, bool open) {
  if (col == 0 || col == 1) return "OpenChartFai";
  if (col == 2) return open ? "NameFix" : "";
  if (col == 12) return "Flags75Cycle";
  if (col >= 17 && col <= 20) return "Fai1Bit" + std::to_string(col - 13);
  if (col >= 21 && col <= 26) return "Fai2Bit" + std::to_string(col - 21);
  switch (col) {
    case 27: return "Fai3Bit0";
    case 28: return "FaiCountCycle";
    case 29: return "Fai3Bit4";
    case 30: return "FaiFlags1Cycle";
    case 31: return "Fai1Bit2";
    case 32: return "Fai1Bit3";
    case 33: return "GoRenMuhai";
    case 34: return "Fai3Bit7";
    case 35: return "FaiDateClear";
    default: return "";
  }
}

}  // namespace

// ---- cycles -------------------------------------------------------------------------

ListCycleStep ShijoCycle(uint8_t shijo) {
  static const std::pair<uint8_t, const char*> order[] = {{1, "プライム"}, {2, "スタンダード"}, {4, "グロース"},
                                                          {8, "ＥＴＦ"},   {16, "REIT"},        {32, "国内指数"},
                                                          {64, "外国"},    {128, "外国為替"}};
  if (shijo == 0) return {1, "プライム"};
  for (size_t i = 0; i < 8; ++i)
    if (order[i].first == shijo) return {order[(i + 1) % 8].first, order[(i + 1) % 8].second};
  return {static_cast<uint8_t>(shijo | 1), "プライム"};
}

ListCycleStep TorihikiCycle(uint8_t torihiki, bool basicForm) {
  const uint8_t rest = torihiki & uint8_t(~7);
  switch (torihiki & 7) {
    case 0: return {static_cast<uint8_t>(rest | 1), "現物"};
    case 1: return {static_cast<uint8_t>(rest | 2), "貸借"};
    case 2: return {static_cast<uint8_t>(rest | 4), "信用"};
    case 4: return {static_cast<uint8_t>(rest | 1), "現物"};
    default:
      if (basicForm) return {static_cast<uint8_t>(rest | 1), "現物"};
      return {torihiki, std::nullopt};
  }
}

ListCycleStep HoyuCycle(uint8_t hoyu) {
  const uint8_t rest = hoyu & uint8_t(~7);
  switch (hoyu & 7) {
    case 0: return {static_cast<uint8_t>(rest | 1), "保有"};
    case 1: return {static_cast<uint8_t>(rest | 2), "信売"};
    case 2: return {static_cast<uint8_t>(rest | 3), "両立"};
    case 3: return {static_cast<uint8_t>(rest | 4), "信買"};
    case 4: return {rest, ""};
    default: return {hoyu, std::nullopt};
  }
}

ListCycleStep JyotaiCycle(uint8_t jyotai) {
  if (jyotai & 64) return {static_cast<uint8_t>((jyotai & ~64) | 16), "銘柄除外"};
  if (jyotai & 16) return {static_cast<uint8_t>((jyotai & ~16) | 8), "上場停止"};
  if (jyotai & 8) return {static_cast<uint8_t>(jyotai & ~8), ""};
  return {static_cast<uint8_t>(jyotai | 64), "表示保留"};
}

ListCycleStep IndexCycle(uint8_t torihiki) {
  const uint8_t rest = torihiki & 0x3F;
  switch (torihiki & 0xC0) {
    case 0: return {static_cast<uint8_t>(rest | 0x80), "日経225"};
    case 0x80: return {static_cast<uint8_t>(rest | 0xC0), "日経・Topix"};
    case 0xC0: return {static_cast<uint8_t>(rest | 0x40), "Topix100"};
    default: return {rest, ""};
  }
}

ListCycleStep Flags75Cycle(uint8_t f) {
  const uint8_t rest = f & uint8_t(~0x18);
  switch (f & 0x18) {
    case 0x08: return {static_cast<uint8_t>(rest | 0x10), "○"};
    case 0x10: return {rest, ""};
    default: return {static_cast<uint8_t>(f | 0x08), "◎"};
  }
}

ListCycleStep FaiCountCycle(uint8_t f) {
  if (f & 8) return {static_cast<uint8_t>(f & ~0x0E), ""};
  if (f & 4) return {static_cast<uint8_t>((f & ~4) | 8), "６"};
  if (f & 2) return {static_cast<uint8_t>((f & ~2) | 4), "５"};
  return {static_cast<uint8_t>(f | 2), "３"};
}

ListCycleStep FaiFlags1Cycle(uint8_t f) {
  if (f & 2) return {static_cast<uint8_t>(f & ~3), ""};
  if (f & 1) return {static_cast<uint8_t>((f & ~1) | 2), "３"};
  return {static_cast<uint8_t>(f | 1), "○"};
}

// ---- dispatch -----------------------------------------------------------------------

std::string StockCellCommandName(int col) {
  const bool open = MeigaraEditEnabled == 1;
  switch (MeigaraListMode) {
    case ListModeBasic: return BasicName(col, open);
    case ListModeShosai: return ShosaiName(col, open);
    case ListModeFai: return FaiName(col, open);
    default: return "";
  }
}

platform::Result<ListClickOutcome> StockCellCommand(const std::string& name, const ListClick& click, int32_t index) {
  const auto& t = CellCommands();
  auto it = t.find(name);
  if (it == t.end()) return Outcome::None;
  const store::WriteSubject& stock = MeigaraListRowSubject(index);
  if (!stock.Filled()) return Outcome::None;
  MeigaraRecordType* e = MeigaraEntryOf(stock);
  if (!e)
    return Status::Error(store::SubjectText(stock) + " は今の銘柄リストにありません。何も変更していません。");
  // A correction asks nothing for a row whose stock it may not write (a
  // folder left, the stock deleted since the window drew it).
  if (name != "OpenChart" && name != "OpenChartFai")
    if (Status st = store::StockRecordCheck(stock, e->Code); !st) return st;
  const RowGuard guard(*e, click.row);
  Result<Outcome> r = it->second(RowCmd{click, stock, index, *e});
  if (!r) guard.Restore();
  return r;
}

platform::Result<ListClickOutcome> MeigaraGridMouseUp(const ListClick& click) {
  if (click.col < 0 || click.row < 1) return Outcome::None;
  if (IsSayaKind(ChartKind)) return SayaGridMouseUp(click);
  if (ChartKind != ChartKindType::Kabuka && ChartKind != ChartKindType::None) return Outcome::None;
  const int32_t index = MeigaraListMode == ListModeFai ? click.row - 1 : click.row;
  if (index < 1 || index > MeigaraCount) return Outcome::None;
  // The row acts on the stock drawn in it: on nothing when the list in hand
  // is no longer the one drawn (another window put another list in hand).
  if (StockCellCommandName(click.col).empty()) return Outcome::None;
  if (Status st = MeigaraListShownCheck(); !st) return st;
  // The clicked row's stock is current only for the chart that shows it: a
  // click that corrects a record, or does nothing, leaves the chart's stock current.
  const ChartStockKeep kept = ChartStockKeep::Take();
  CurMeigaraIndex = index;
  const Result<Outcome> r = StockCellCommand(StockCellCommandName(click.col), click, index);
  if (!r || (r.Value() != Outcome::OpenChart && r.Value() != Outcome::OpenChartFai)) kept.Restore();
  return r;
}

// ---- menu commands --------------------------------------------------------------

std::string CrrctnAuthToggle() {
  MeigaraEditEnabled = MeigaraEditEnabled == 1 ? 0 : 1;
  return MeigaraEditEnabled == 1 ? "F2登録修正可能" : "F2登録修正不可";
}

platform::Result<bool> MeigaraJyogai(const ListAsk& ask) {
  if (IsSayaKind(ChartKind) || MeigaraEditEnabled != 1) return false;
  // a window drawn from a data folder the program has left saves nothing
  if (Status st = MeigaraListSubjectCheck(MeigaraListShown.List.Subject()); !st) return st;
  const std::string answer = ask.InputBox("銘柄除外", "ＣＯＤＥを記入", std::to_string(CurMeigaraCode));
  auto code = ListAnswerInt(answer, "ＣＯＤＥ", 0, 9999);
  if (!code) return code.status();
  // The typed stock is not shown: the chart's stock stays current, at its
  // place in the list made again.
  const ChartStockKeep kept = ChartStockKeep::Take();
  PrevListTitle = ListTitle;
  Status st = MeigaraListLoad();
  if (st) {
    MeigaraSortByCode(1, MeigaraCount);
    const int32_t i = MeigaraIndexFind(code.Value());
    if (i >= 1 && i <= MeigaraCount) {
      MeigaraRecordType& r = MeigaraList[i];
      const bool excluded = (r.Jyotai & 16) != 0;
      const std::string text = std::to_string(r.Code) + ":" + r.Name.Get() +
                               (excluded ? "銘柄除外を解除します。" : "銘柄除外します。　　　");
      if (ask.Caption) ask.Caption(text);
      if (ask.YesNo(text)) {
        const uint8_t before = r.Jyotai;
        r.Jyotai = excluded ? uint8_t(r.Jyotai & ~16) : uint8_t(r.Jyotai | 16);
        // a command on the list the window shows: the master list it was drawn from
        st = MeigaraRecSave(MeigaraListShown.List.Subject(), i);
        if (!st) r.Jyotai = before;
      }
    }
  }
  // The list shown before is made again, found or not.
  ListTitle = PrevListTitle;
  MeigaraListRerun();
  kept.Follow();
  if (!st) return st;
  return true;
}

std::optional<ListBitRef> ListBitOf(const std::string& title) {
  auto at = [](size_t offset, int bit) {
    return ListBitRef{static_cast<uint8_t>(offset), static_cast<uint8_t>(1 << bit)};
  };
  static const struct {
    const char* title;
    size_t offset;
    int bit;
  } fixed[] = {{"保有候補", offsetof(MeigaraRecordType, Hoyu), 0},
               {"元保有候補", offsetof(MeigaraRecordType, Hoyu), 3},
               {"過去保有候補", offsetof(MeigaraRecordType, Hoyu), 4},
               {"上昇候補", offsetof(MeigaraRecordType, Trend), 0},
               {"下降候補", offsetof(MeigaraRecordType, Trend), 1},
               {"発注銘柄", offsetof(MeigaraRecordType, Jyotai), 0},
               {"買候補", offsetof(MeigaraRecordType, Kouho), 3},
               {"売候補", offsetof(MeigaraRecordType, Kouho), 2},
               {"注目銘柄", offsetof(MeigaraRecordType, Kouho), 6},
               {"表示銘柄", offsetof(MeigaraRecordType, Kouho), 7},
               {"信用売銘柄", offsetof(MeigaraRecordType, SinyoListFlags), 6},
               {"信用買銘柄", offsetof(MeigaraRecordType, SinyoListFlags), 7}};
  for (const auto& f : fixed)
    if (title == f.title) return at(f.offset, f.bit);
  for (int g = 0; g < 11; ++g) {
    const std::string name = TeisuRec.MeigaraGroupName[g].Get();
    if (name.empty() || name != title) continue;
    if (g < 3) return at(offsetof(MeigaraRecordType, Hoyu), 5 + g);
    return at(offsetof(MeigaraRecordType, UserList), g - 3);
  }
  return std::nullopt;
}

platform::Result<bool> RegistAllKaijyo(const ListAsk& ask) {
  if (MeigaraEditEnabled != 1) return false;
  // the list drawn, whose title names the mark cleared
  if (Status st = MeigaraListShownCheck(true); !st) return st;
  if (!ask.YesNo("銘柄リストの" + ListTitle + "指定を一括解除します。")) return false;
  if (MeigaraCount <= 0) return true;
  const std::optional<ListBitRef> bit = ListBitOf(ListTitle);
  if (!bit) return true;
  std::vector<std::pair<int32_t, uint8_t>> changed;  // entry, byte before
  auto byteOf = [&](int32_t i) -> uint8_t& {
    return reinterpret_cast<uint8_t*>(&MeigaraList[i])[bit->offset];
  };
  Status st;
  {
    platform::Transaction tx;
    for (int32_t i = 1; i <= MeigaraCount && st; ++i) {
      uint8_t& b = byteOf(i);
      if (!(b & bit->mask)) continue;
      changed.emplace_back(i, b);
      b = static_cast<uint8_t>(b & ~bit->mask);
      st = MeigaraRecSave(MeigaraListShown.List.Subject(), i);
    }
    if (st) st = tx.Commit();
  }
  if (!st) {
    for (const auto& [i, before] : changed) byteOf(i) = before;
    return st;
  }
  return true;
}
