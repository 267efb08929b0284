#include "lists/MeigaraSakujyo.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "app/AppState.h"
#include "book/TamaCho.h"
#include "lists/MeigaraList.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "store/IndexCodes.h"
#include "store/MeigaraDataIO.h"
#include "store/WriteSubject.h"
#include "util/TextAdm.h"

namespace {

using platform::Status;

constexpr const char* kCaption = "銘柄削除";
constexpr size_t kRec = sizeof(MeigaraRecordType);

bool IsStock(uint16_t code) { return code >= 1000 && code <= 9998; }

// The master list without `code`, written with the cleared stock data record
// in one transaction. `master` gets the records as now written (1..n).
Status DeleteFromFiles(uint16_t code, std::vector<MeigaraRecordType>& master) {
  store::FileImage list(MeigaraListPath());
  if (Status st = list.Load(); !st) return st;
  master.assign(1, MeigaraRecordType{});
  MeigaraRecordType r{};
  MeigaraRecordType end{};
  end.Code = 9999;
  int64_t k = 1;
  for (; k <= MeigaraListMax && list.Get(k, kRec, &r); ++k) {
    if (!IsStock(r.Code)) {
      end = r;  // the file's own end record, kept as it is
      break;
    }
    master.push_back(r);
  }
  const auto at = std::find_if(master.begin() + 1, master.end(), [code](const auto& m) { return m.Code == code; });
  if (at == master.end()) return Status::Error("銘柄ＣＯＤＥ (" + std::to_string(code) + ") は銘柄リストにありません。");
  master.erase(at);
  // The records after it move up: record number = position, end record after the last.
  const int64_t n = int64_t(master.size()) - 1;
  for (int64_t i = 1; i <= n; ++i) {
    master[size_t(i)].RecNo = static_cast<uint16_t>(i);
    list.Put(i, kRec, &master[size_t(i)]);
  }
  list.Put(n + 1, kRec, &end);

  // The stock data record is cleared where the file has one.
  store::FileImage data(MeigaraDataPath());
  if (Status st = data.Load(); !st) return st;
  MeigaraDataRecordType rec{};
  const bool hasData = data.Get(int64_t(code) - 1000, sizeof rec, &rec);

  // The list parked for later ("Temp.Dat", read back when a narrowed list
  // ends) loses the stock too, and its records take their new numbers: read
  // back with the old numbers, a save of it would write over other stocks.
  const std::string parkedPath = DataFolder + TempListFileName;
  store::FileImage parked(parkedPath);
  // One that cannot be looked at stops the deletion before anything is
  // written: left as it is, it would come back with the stock in it.
  const platform::Result<platform::FileLook> parkedLook = platform::LookAt(parkedPath);
  if (!parkedLook) return parkedLook.status();
  const bool hasParked = parkedLook.Value().IsFile();
  if (hasParked) {
    if (Status st = parked.Load(); !st) return st;
    std::unordered_map<uint16_t, uint16_t> recNo;
    for (size_t i = 1; i < master.size(); ++i) recNo.emplace(master[i].Code, master[i].RecNo);
    std::vector<MeigaraRecordType> kept;
    MeigaraRecordType e{}, tail{};
    tail.Code = 9999;
    for (int64_t i = 1; i <= MeigaraListMax + 1 && parked.Get(i, kRec, &e); ++i) {
      if (!IsStock(e.Code)) {
        tail = e;
        break;
      }
      if (e.Code == code) continue;
      if (auto it = recNo.find(e.Code); it != recNo.end()) e.RecNo = it->second;
      kept.push_back(e);
    }
    for (size_t i = 0; i < kept.size(); ++i) parked.Put(int64_t(i) + 1, kRec, &kept[i]);
    parked.Put(int64_t(kept.size()) + 1, kRec, &tail);
  }

  platform::Transaction tx;
  if (Status st = list.Commit(); !st) return st;
  if (hasParked) {
    if (Status st = parked.Commit(); !st) return st;
  }
  if (hasData) {
    const MeigaraDataRecordType cleared{};
    data.Put(int64_t(code) - 1000, sizeof cleared, &cleared);
    if (Status st = data.Commit(); !st) return st;
  }
  return tx.Commit();
}

}  // namespace

namespace {

// The current stock as it was before a command moved it.
struct CurrentStock {
  int32_t index = CurMeigaraIndex, code = CurMeigaraCode, slot = CurMeigaraSlot;
  void Restore() const {
    CurMeigaraIndex = index;
    CurMeigaraCode = code;
    CurMeigaraSlot = slot;
  }
};

// What keeps the stock in the list: an index code, or a position the books
// still hold (the valuation finds its prices through the list and would
// value it at 0). Empty when it may go; `entries` gets its book entries.
platform::Result<std::string> Refusal(uint16_t code, const std::string& head, int32_t& entries) {
  entries = 0;
  if (IsStandingIndexCode(code))
    return head + "\r\r" + std::to_string(code) +
           " は指数・為替のコード（1001～1008）です。株価の基準に使うため、銘柄リストから削除できません。";
  platform::Result<TamaStockHoldingsType> held = TamaStockHoldings(code, platform::Today());
  if (!held) return platform::Status::Error("玉帳を確かめられないため、銘柄を削除しません。\r" + held.status().Text());
  entries = held.Value().Entries;
  if (held.Value().Open.empty()) return std::string();
  std::string text = head + "\r\rこの銘柄は玉帳に未決済の建玉があります。";
  for (const TamaOpenPositionType& p : held.Value().Open) text += "\r　" + TamaOpenPositionText(p);
  return text +
         "\r\r銘柄リストから削除すると、玉帳の値洗いでこの銘柄の時価が 0 になります。"
         "\r決済を記帳してから削除してください。";
}

}  // namespace

platform::Result<bool> MeigaraSakujyo(platform::Asker& ask) {
  const int32_t i = CurMeigaraIndex;
  if (i < 1 || i > MeigaraCount || !IsStock(MeigaraList[i].Code)) {
    // a stock shown outside the list in hand (another window narrowed it) is named, not denied
    const bool outside = (i < 1 || i > MeigaraCount) && CurMeigaraCode >= 1000 && CurMeigaraCode <= 9998;
    ask.Inform(outside ? "銘柄 " + std::to_string(CurMeigaraCode) + " は今の銘柄リスト（" + ListTitle +
                             "）にないため、削除できません。\rリストを表示し直してから実行してください。"
                       : std::string("削除する銘柄がありません。"),
               kCaption);
    return false;
  }
  const uint16_t code = MeigaraList[i].Code;
  const std::string name = Trim(MeigaraList[i].Name.Get());
  const std::string head = std::to_string(code) + " " + name;
  int32_t entries = 0;
  platform::Result<std::string> refused = Refusal(code, head, entries);
  if (!refused) return refused.status();
  if (!refused.Value().empty()) {
    ask.Inform(refused.Value(), kCaption);
    return false;
  }
  const std::string book =
      entries > 0 ? "\r玉帳の記帳（" + std::to_string(entries) + " 件）はそのまま残ります。" : std::string();
  if (!ask.YesNo(head + "\r\rこの銘柄を銘柄リストから削除します。\r銘柄リストの記録（マーク・リストの指定・売買単位）と銘柄データを消去します。" +
                     book,
                 kCaption))
    return false;
  if (!ask.YesNo(head +
                     "\r\r削除した銘柄は元に戻せません。銘柄データも消去されます。"
                     "\r日々の株価ファイルにまだ載っている銘柄は、次の株価読込で新規銘柄として登録し直されますが、"
                     "これまでの株価・マーク・売買単位は引き継がれません。"
                     "\r本当に削除しますか？",
                 kCaption))
    return false;

  std::vector<MeigaraRecordType> master;
  if (Status st = DeleteFromFiles(code, master); !st)
    return Status::Error("銘柄を削除できませんでした。銘柄リストと銘柄データは元のままです。\r" + st.Text());
  // the windows filled for the stock before write nothing of it back
  store::StockDeletedMark(code);

  // The list in hand loses the stock; its records take their new numbers.
  std::unordered_map<uint16_t, uint16_t> recNo;
  for (size_t k = 1; k < master.size(); ++k) recNo.emplace(master[k].Code, master[k].RecNo);
  const MeigaraRecordType end = MeigaraList[MeigaraCount + 1];
  int32_t n = 0;
  for (int32_t k = 1; k <= MeigaraCount; ++k) {
    MeigaraRecordType e = MeigaraList[k];
    if (e.Code == code) continue;
    if (auto it = recNo.find(e.Code); it != recNo.end()) e.RecNo = it->second;
    MeigaraList[++n] = e;
  }
  MeigaraList[n + 1] = end;
  if (!IsStock(end.Code) && end.Code == 0) MeigaraList[n + 1].Code = 9999;
  MeigaraCount = n;
  if (MeigaraData.Code == code) MeigaraData = MeigaraDataRecordType{};
  if (n >= 1) {
    CurMeigaraIndex = std::min(i, n);
    CurMeigaraCode = MeigaraList[CurMeigaraIndex].Code;
    CurMeigaraSlot = MeigaraList[CurMeigaraIndex].Slot;
    return true;
  }
  // It was the only stock of the list in hand: no stock is current now (not
  // the end record after the empty list).
  CurMeigaraIndex = 0;
  CurMeigaraCode = 0;
  CurMeigaraSlot = 0;
  ask.Inform(head + " を削除しました。\r\r表示中のリスト「" + ListTitle +
                 "」に銘柄がなくなりました。現在の銘柄はありません。",
             kCaption);
  return true;
}

platform::Result<bool> MeigaraSakujyoAsk(platform::Asker& ask) {
  if (MeigaraEditEnabled != 1) {
    ask.Inform("「Ｆ２登録修正不可」を解除してください。");
    return false;
  }
  const std::optional<std::string> answer = ask.InputQuery("削除銘柄", "ＣＯＤＥを記入", std::to_string(CurMeigaraCode));
  if (!answer) return false;
  int32_t code = 0;
  const std::string t = Trim(*answer);
  const platform::Result<int64_t> typed = ReadNumber(t, "削除銘柄", 1001, 9998);
  if (typed) code = static_cast<int32_t>(typed.Value());
  if (!typed) {
    ask.Inform("'" + t + "' は銘柄ＣＯＤＥではありません。", kCaption);
    return false;
  }
  int32_t found = 0;
  for (int32_t k = 1; k <= MeigaraCount && found == 0; ++k)
    if (MeigaraList[k].Code == code) found = k;
  if (found == 0) {
    ask.Inform("銘柄ＣＯＤＥ (" + std::to_string(code) + ") は銘柄リストにありません。", kCaption);
    return false;
  }
  // The typed stock is current only once it is deleted: a No, a refusal or a
  // failed save leaves the current stock as it was.
  const CurrentStock before;
  CurMeigaraIndex = found;
  CurMeigaraCode = code;
  CurMeigaraSlot = MeigaraList[found].Slot;
  platform::Result<bool> done = MeigaraSakujyo(ask);
  if (!done || !done.Value()) {
    before.Restore();
  } else if (code != before.code && before.code != 0) {
    // another stock than the current one went: the current stock stays
    // current, at its place in the shortened list
    before.Restore();
    for (int32_t k = 1; k <= MeigaraCount; ++k)
      if (MeigaraList[k].Code == before.code) {
        CurMeigaraIndex = k;
        break;
      }
  }
  return done;
}
