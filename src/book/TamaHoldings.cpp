/*
 * Works out from the book files on disk how many shares of one stock are still open on a given
 * day. Each file is read into a local list, the dates of its numbered entries are put into a map,
 * and each opening of the stock is then measured by OpenAt against its links. The map must be
 * complete before the first opening is measured, because a link may point to an entry further
 * down. An unreadable or older book ends the whole search with an error, not with a partial
 * answer.
 */
#include "book/TamaHoldings.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

#include "app/AppState.h"
#include "book/TamaBookFile.h"
#include "book/TamaLine.h"
#include "book/TamaStore.h"
#include "platform/Files.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

int32_t DateOf(const TamaRecordType& r) { return TamaUkewatashiMode == 1 ? r.UkewatashiDate : r.YakujoDate; }

// Shares of an opening still open on day D through one list of links: only
// the link that completes the settlement is dated, as in the valuation.
int64_t OpenAt(const int32_t (&ids)[4], const int32_t (&vols)[4], int64_t K, int32_t D,
               const std::unordered_map<int32_t, int32_t>& dates) {
  // Example with K 1000 and links of 300 and 700, the second dated day 10: on day 9 the result is
  // 700, from day 10 on it is 0. The 300 counts as settled whatever its date. With the 300 alone,
  // 700 stay open on any day.
  int64_t settled = 0;
  for (int i = 0; i < 4; ++i) {
    if (ids[i] == 0) return K - settled;
    if (settled + vols[i] == K) {
      const auto it = dates.find(ids[i]);
      return it != dates.end() && D < it->second ? K - settled : 0;
    }
    settled += vols[i];
  }
  return 0;
}

// Margin sells count as openings too, since a short position also needs the stock's prices.
bool Opening(uint8_t kind) {
  switch (kind) {
    case tama::GenbutsuKai: case tama::ShinyoKai: case tama::ShinyoUri: case tama::GenbikiShinaUke:
    case tama::KabukenNyuko: case tama::BunkatsuZoushi:
      return true;
    default: return false;
  }
}

}  // namespace

platform::Result<TamaStockHoldingsType> TamaStockHoldings(int32_t code, int32_t day) {
  TamaStockHoldingsType out;
  std::set<std::string> read;
  for (int a = 1; a <= TamaAccountCount; ++a) {
    // the account's file as the book resolves it, without changing the settings
    const TeisuStr<100> kept = TeisuRec.Kouza[a - 1].KouzaFile;
    const std::string path = TamaKozaFileGet(a);
    TeisuRec.Kouza[a - 1].KouzaFile = kept;
    if (!IsTamaPath(path)) continue;
    // a book that cannot be looked at may hold the stock: its positions are unknown
    const platform::Result<platform::FileLook> look = platform::LookAt(path);
    if (!look) return look.status();
    if (!look.Value().IsFile()) continue;
    if (!read.insert(platform::ResolvePath(path)).second) continue;
    std::string bytes;
    if (platform::Status st = platform::ReadWholeFile(path, bytes); !st)
      return platform::Status::Error("玉帳を読めません。", path + "：" + st.Text());
    if (bytes.empty()) continue;  // an empty file is an empty book
    if (bytes.size() < TamaRecordSize) return platform::Status::Error("玉帳ファイルに見出しがありません。", path);
    TamaHeaderRecordType h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (h.FormatDate < TamaBookFormatDate || h.FormatDate > TamaFormatDateMax)
      return platform::Status::Error("旧フオーマットの玉帳です。読み込めません。", path);
    std::vector<TamaRecordType> entries;
    for (int32_t k = 1; k <= h.Count; ++k) {
      // Record 0 is the header, so entry k starts k records into the file.
      const size_t off = size_t(k) * TamaRecordSize;
      if (off + TamaRecordSize > bytes.size()) break;
      TamaRecordType r;
      std::memcpy(&r, bytes.data() + off, sizeof r);
      if (r.Code == TamaEndCode) break;
      entries.push_back(r);
    }
    std::unordered_map<int32_t, int32_t> dates;
    // Number 0 marks an empty link and must not enter the map. If a number occurs twice, emplace
    // keeps the date of the first entry.
    for (const TamaRecordType& r : entries)
      if (r.Pstn != 0) dates.emplace(r.Pstn, DateOf(r));
    const std::string book = BareFileName(path);
    for (const TamaRecordType& r : entries) {
      if (r.Code != code) continue;
      // Sales and closes are counted as well, so Entries can be above 0 while Open is empty.
      ++out.Entries;
      if (!Opening(r.Kubun)) continue;
      const int32_t D = std::max(day, DateOf(r));
      const int64_t n = r.Kubun == tama::GenbikiShinaUke ? OpenAt(r.Ref, r.RefVol, r.Kabusu, D, dates)
                                                         : OpenAt(r.KesaiNo, r.KesaiVol, r.Kabusu, D, dates);
      if (n > 0) out.Open.push_back({a, book, DateOf(r), r.Kubun, n, r.KozaKubun});
    }
  }
  return out;
}

std::string TamaOpenPositionText(const TamaOpenPositionType& p) {
  return p.Book + "　" + DateToYmdPad(p.Date) + "　" + Trim(TamaKubunNameGet(p.Kind)) + "　" +
         ((p.KozaKubun & 1) ? "特" : "") + AddComma(std::to_string(p.Shares)) + "株";
}
