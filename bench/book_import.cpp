// The broker's transaction CSV into a large book: 1,500 rows (margin
// openings and closings, cash buys and sales, deposits) into a book of
// 6,000 entries, from the file to the saved book with its links, backup and
// the CSV moved away. Target: under 2 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "book/BrokerCsv.h"
#include "book/TamaCho.h"
#include "book/TamaStore.h"
#include "platform/Asker.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "util/DateCalc.h"

namespace {

// Keeps the book and the CSV as bytes in memory, since the import changes one file and moves the
// other away; the constructor makes the book's folder but leaves writing both files to each pass
// of the benchmark.
struct Fixture {
  std::string folder, bookPath, bookBytes, csvBytes;
  Fixture() {
    char tmpl[] = "/tmp/velmora_bench_import_XXXXXX";
    folder = mkdtemp(tmpl);
    SetDataFolder(folder + "/");
    platform::SetFixedClock(EncodeDay(2024, 7, 1));
    CurAccountNo = 1;
    // 6,000 older entries: cash buys, half of each sold, and deposits
    TamaHeaderRecordType h{};
    const int n = 6000;
    h.Count = n;
    h.FormatDate = TamaBookFormatDate;
    h.SaveDate = EncodeDay(2024, 1, 1);
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    const int32_t first = EncodeDay(2020, 1, 6);
    for (int k = 1; k <= n; ++k) {
      TamaRecordType r{};
      r.Pstn = k;
      r.LineNo = k;
      // Five entries share a day and the dates never go back: entry 6000 falls 1,200 days after
      // the first day, on 2023-04-20, so the whole book is older than the first CSV row.
      r.YakujoDate = r.UkewatashiDate = first + k / 5;
      const int group = (k - 1) / 3;
      switch ((k - 1) % 3) {
        case 0:
          r.Code = 100;
          r.Kabuka = 100000;
          r.Name.Set("元金元入");
          break;
        // Half of the 200 shares are linked to the sale that follows, entry 2 to entry 3 for
        // instance, and the other 100 stay open for the import to close.
        case 1:
          r.Code = uint16_t(1301 + group % 300);
          r.Kubun = 0;
          r.Kabuka = 100000;
          r.Kabusu = 200;
          r.KesaiNo[0] = k + 1;
          r.KesaiVol[0] = 100;
          break;
        default:
          r.Code = uint16_t(1301 + group % 300);
          r.Kubun = 2;
          r.Kabuka = 110000;
          r.Kabusu = 100;
          r.KesaiNo[0] = k - 1;
          r.KesaiVol[0] = 100;
          break;
      }
      bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    bookBytes = bytes;
    bookPath = TamaKozaFileGet(1);
    if (!platform::ForceDirectories(platform::FolderOfPath(bookPath))) std::abort();
    // 1,500 rows from 2024-04-01 on
    std::string csv = "受渡日,約定日,商品,取引,銘柄名,銘柄コード,口座,数量,単価,支払金額,受取金額,残高,摘要\r\n";
    for (int i = 0; i < 1500; ++i) {
      const int32_t d = EncodeDay(2024, 4, 1) + i / 10;
      const std::string date = DateToIso(d);
      const std::string next = DateToIso(d + 2);
      // The codes run over 1301 to 1600, the same as in the book. As 300 is a multiple of five,
      // each kind of row keeps its own codes: cash sales get 1304, 1309 and so on, which no cash
      // buy row has, so the shares they sell can come only from the older entries.
      const int code = 1301 + i % 300;
      std::string row;
      switch (i % 5) {
        case 0: row = "信用,新規買い,銘柄," + std::to_string(code) + ",特定,100,\"1,000\",---,---,---,"; break;
        // The last column names the opening that is closed, by its date and price. Amounts with a
        // thousands comma are quoted, or they would split into two fields; 9,800 is the gain of
        // 100 x 100 less 200.
        case 1: row = "信用,返済売り,銘柄," + std::to_string(code) + ",特定,100,\"1,100\",---,\"9,800\",---,建日:" +
                      DateToYmdPad(d - 1) + " 建値:1000"; break;
        case 2: row = "国内株式,買付,銘柄," + std::to_string(code) + ",特定,100,\"1,000\",\"100,330\",---,---,"; break;
        case 3: row = "国内株式,売却,銘柄," + std::to_string(code) + ",特定,100,\"1,050\",---,\"104,670\",---,"; break;
        default: row = "入出金,入金,,-,,---,---,---,\"10,000\",---,"; break;
      }
      // The settlement date comes before the trade date, as in the header line; the eleven fields
      // of the row complete the thirteen columns.
      csv += next + "," + date + "," + row + "\r\n";
    }
    // Converted once here, so that a pass only has to write the finished Shift-JIS bytes.
    csvBytes = platform::Utf8ToSjis(csv);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

// The import's question (entries removed from the book) answered Yes.
struct YesAsker : platform::DecliningAsker {
  bool YesNo(const std::string&, const std::string& = "") override { return true; }
};

void BM_BrokerCsvImport(benchmark::State& state) {
  YesAsker ask;
  static Fixture f;
  const std::string csv = f.folder + "/trades.csv";
  for (auto _ : state) {
    // Untimed: both files are put back before TamaLoad, which would otherwise read the book the
    // previous pass had saved with its imported rows.
    state.PauseTiming();
    std::filesystem::remove_all(f.folder + "/玉帳原稿");
    if (!platform::WriteFileAtomic(f.bookPath, f.bookBytes) || !platform::WriteWholeFile(csv, f.csvBytes))
      std::abort();
    if (!TamaLoad()) state.SkipWithError("load failed");
    store::SubjectHolder book;  // the book loaded, as the book window fills for it
    TamaSubjectFill(book);
    state.ResumeTiming();
    platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(book.Subject(), csv, ask, {});
    if (!r) state.SkipWithError(r.status().Text().c_str());
    benchmark::DoNotOptimize(TamaRecCount);
  }
  // Counted after the last import, so it is the size of the book with the new rows and not the
  // 6,000 it starts from.
  state.counters["entries"] = TamaRecCount;
}
BENCHMARK(BM_BrokerCsvImport)->Unit(benchmark::kMillisecond);

}  // namespace
