// The results book's CSV export and the transfer of its last trade to the
// stock's plan and trade records.
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/BaibaiIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "trade/SimRecordCmd.h"
#include "util/TextAdm.h"

std::string SimCsvFolder() { return DataFolder + "SayaSim/"; }

std::vector<std::string> SimCsvLines() {
  const auto& st = SimRecordState;
  const TextGrid& g = st.SummaryShown ? st.SummaryGrid : st.Grid;
  std::vector<std::string> lines;
  for (int r = 0; r < g.RowCount(); ++r) {
    std::string line;
    for (int c = 0; c < g.ColCount(); ++c) line += (c ? "," : "") + Trim(DelComma(g.Cell(c, r)));
    lines.push_back(line);
  }
  return lines;
}

platform::Result<std::string> SimCsvExport() {
  const auto& st = SimRecordState;
  if (st.Mode == SimBookMode::None) return platform::Status::Error("書き出す集計表がありません。");
  const std::string folder = SimCsvFolder();
  if (platform::Status s = platform::ForceDirectories(folder); !s) return s;
  // The name follows the book's results file (or the pair list for the
  // summary); a name in use gets a number.
  std::string stem = st.SummaryShown ? "Summary-" + BareFileName(SayaListPath) : BareFileName(st.FilePath);
  if (Trim(stem).empty() || stem == "Summary-") stem = st.SummaryShown ? "Summary" : "SimRecord";
  // The file is created only under a name no file holds, in the same step
  // as the check, so a file made meanwhile is never written over.
  const std::vector<std::string> lines = SimCsvLines();
  for (int n = 0; n < 10000; ++n) {
    const std::string path = folder + stem + (n ? "-" + std::to_string(n) : std::string()) + ".csv";
    platform::Result<bool> made = platform::WriteTextLinesNew(path, lines);
    if (!made) return made.status();
    if (made.Value()) return path;
  }
  return platform::Status::Error("書き出すファイルの名前が見つかりません。", folder + stem);
}

platform::Result<bool> SimDataCopy() {
  if (SimRecordState.Mode != SimBookMode::Kabuka) return false;
  const int32_t n = std::min(SimRecordCount, SimRecordRowMax);
  if (n < 1) return false;
  // the stock the book was opened for, whatever the list position or the
  // records in memory are now
  const store::WriteSubject& stock = SimRecordState.Subject.Subject();
  if (platform::Status s = store::StockRecordCheck(stock, stock.Code()); !s) return s;
  const int32_t code = stock.Code();
  const SimRecordRowType L = SimRecordRows[n];
  if (L.Kabusu < 0 || uint32_t(L.Kabusu) > BaibaiMaxKabusu)
    return platform::Status::Error("株数は 0 から 65535 までです。", std::to_string(L.Kabusu) + " 株は記録できません。");
  // The stock's own records are read for the transfer; the records in memory
  // (another stock's, or its own) are given back as they were, or as written
  // when they are its own.
  const MeigaraDataRecordType dataBefore = MeigaraData;
  std::vector<BaibaiRecordType> baibaiBefore(std::begin(BaibaiBlock), std::end(BaibaiBlock));
  const int32_t readForBefore = BaibaiState.ReadFor;
  const bool dataOwn = dataBefore.Code == code, tradeOwn = BaibaiBlockCode() == code;
  auto giveBack = [&](bool all) {
    if (all || !dataOwn) MeigaraData = dataBefore;
    if (all || !tradeOwn) {
      std::copy(baibaiBefore.begin(), baibaiBefore.end(), std::begin(BaibaiBlock));
      BaibaiState.ReadFor = readForBefore;
    }
  };
  if (platform::Status s = MeigaraDataLoad(code); !s) {
    giveBack(true);
    return s;
  }
  MeigaraDataRecordType d = MeigaraData;
  if (d.Shikake1Date != L.ShikakeDate && d.Shikake1Kabuka != L.ShikakeKabuka) {
    d.Shikake2Date = d.Shikake1Date;
    d.Shikake2Kabuka = d.Shikake1Kabuka;
    d.Shikake2Kabusu = d.Shikake1Kabusu;
    d.Shikake2Baibai = d.Shikake1Baibai;
  }
  d.Shikake1Date = L.ShikakeDate;
  d.Shikake1Kabuka = L.ShikakeKabuka;
  d.Shikake1Kabusu = L.Kabusu;
  d.Shikake1Baibai = L.Baibai;
  const platform::Status saved = [&]() -> platform::Status {
    platform::Transaction tx;
    MeigaraData = d;
    if (platform::Status s = MeigaraDataSave(stock); !s) return s;
    platform::Result<uint16_t> owner = BaibaiRead(code);
    if (!owner) return owner.status();
    if (L.ShikakeDate != 0) {
      const bool buy = L.Baibai >= 1;
      const int first = buy ? 1 : 6, last = buy ? 5 : 10;
      const int k = (BaibaiBlock[first].Hizuke != 0 && BaibaiBlock[first].Kabusu == 0) ? first : last;
      BaibaiRecordType& rec = BaibaiBlock[k];
      rec.Hizuke = static_cast<uint16_t>(L.ShikakeDate);
      rec.Kabuka = L.ShikakeKabuka;
      rec.Kabusu = static_cast<uint16_t>(L.Kabusu);
      rec.Syukei = 1;
      rec.Senbiki &= uint8_t(~1);
    }
    BaibaiSort(1, 5);
    BaibaiSort(6, 10);
    if (platform::Status s = BaibaiWrite(stock); !s) return s;
    return tx.Commit();
  }();
  giveBack(!saved);
  if (!saved) return saved;
  return true;
}
