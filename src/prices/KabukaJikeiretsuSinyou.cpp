// Margin-balance history download: each stock's weekly margin balances from
// the portal's older history pages, into a per-stock text file ("S.txt"),
// straight into the weekly margin-balance rings, or both.
#include <cmath>
#include <cstring>

#include "app/AppState.h"
#include "frame/MemoCore.h"
#include "platform/Clock.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaJikeiretsu.h"
#include "prices/KabukaPage.h"
#include "store/HttpGet.h"
#include "store/ListIO.h"
#include "store/StoreCommon.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

std::string JikeiretuSinyouZanFolder() {
  return DataFolder + "時系列信用残" + DateToYymmdd(platform::Today()) + "/";
}

namespace {

std::string MarginSymbol(int32_t code) {
  switch (code) {
    case 1308: return "1308.t";
    case 8642: return "8642.t";
    case 8678: return "8678.o";
    case 8681: return "8681.o";
    case 8682: return "8682.o";
    case 8683: return "8683.o";
    default: return std::to_string(code);
  }
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The page's first line, "" when no page came; fails when it cannot be read.
platform::Result<std::string> FirstLineOf(const std::string& pageFile) {
  auto loaded = PageLoad(pageFile);
  if (!loaded) return loaded.status();
  return loaded.Value() ? PageFirstLine(*loaded.Value()) : std::string();
}

std::string LogPath() {
  return DataFolder + "Ｙａｈｏｏ信用残Ｄ／Ｌ/時系列信用残イレギュラー" + DateToYymmdd(platform::Today()) + ".csv";
}

platform::Status LogLine(const std::string& rest) {
  const std::string line = DateToYmdPad(platform::Today()) + "," + TimeText(TimeOfDayNow()) + "," + rest;
  return platform::AppendTextLine(LogPath(), line);
}

// Downloads a page, up to three attempts; ok when a file was saved. A page
// that cannot be looked at fails (it is neither fetched again over nor read).
platform::Status Fetch(const std::string& url, const std::string& file) {
  for (int k = 0;; ++k) {
    const platform::Result<platform::FileLook> look = platform::LookAt(file);
    if (!look) return look.status();
    if (look.Value().IsFile()) return {};
    if (k == 3) return platform::Status::Error("信用残のページを取得できませんでした。", url);
    UrlDownload(url, file);
  }
}

// The text before the next "<", after the head of the text is cleared.
std::string NextCell(std::string& row) {
  TrimHtmlHead(row);
  const std::string v = PageBefore(row, "<");
  PageDropBefore(row, "<");
  return v;
}

// Sets the trading category (low three bits of Torihiki): 1 現物, 4 信用.
void Category(int32_t pos, uint8_t value) {
  uint8_t& t = MeigaraList[pos].Torihiki;
  t = static_cast<uint8_t>((t & ~7) | value);
}

// A stock's text file, written whole when the stock ends (also after a stop).
struct StockText {
  std::string path;
  std::vector<std::string> lines;
  bool open = false;
  platform::Status Flush() {
    if (!open) return {};
    open = false;
    return platform::WriteTextLines(path, lines);
  }
  // The file is written as the stock ends; a write that fails there does not stop the run.
  ~StockText() { (void)Flush(); }
};

// EndRunAfter: a page could not be fetched again midway; the run ends after
// the stock and says so.
enum class StockEnd { Next, StopRun, EndRunAfter };

}  // namespace

MarginTable MarginPageRows(std::string page) {
  MarginTable t;
  const size_t head = page.find("信用倍率");
  if (head == std::string::npos) return t;
  page.erase(0, head + std::string("信用倍率").size());
  if (const size_t tr = page.find("</tr>"); tr != std::string::npos) page.erase(0, tr + 5);
  TrimHtmlHead(page);
  for (;;) {
    const size_t tr = page.find("</tr>");
    if (tr == std::string::npos) break;
    std::string row = page.substr(0, tr + 5);
    page.erase(0, tr + 5);
    t.lastRow = row;
    if (Has(row, "<!--/ページング-->")) {
      t.last = true;
      break;
    }
    if (Has(row, "次へ") || Has(row, "前へ") || Has(row, "<td align=center>")) break;
    TrimHtmlHead(row);
    MarginRow r;
    r.date = KanjiToDay(PageBefore(row, "<"));
    if (Has(row, "</table>")) break;
    PageDropBefore(row, "<");
    r.sell = DelComma(NextCell(row));
    r.buy = DelComma(NextCell(row));
    t.rows.push_back(std::move(r));
  }
  return t;
}

bool MarginBalance(const std::string& text, float& value) {
  double x;
  if (!TryStrToFloat(Trim(text), x) || !std::isfinite(x) || x < 0 || x > 1e15) return false;
  value = static_cast<float>(x);
  return true;
}

namespace {

constexpr int32_t kPages = 50;

// How a page of a stock's history goes on: the page's rows (Go, inside a
// page's steps), the next page, or the stock is done (its end in Stock::end).
enum class PageFlow { Go, NextPage, StockDone };

// A run over the stocks: its pages' addresses and what the stocks share.
struct SinyouRun {
  explicit SinyouRun(const SinyouZanParams& p) : prm(p) {}
  const SinyouZanParams& prm;
  std::string base;      // the history host without its last "/"
  std::string keys;      // the period in the pages' addresses
  std::string folder;    // the run's folder of text files
  std::string pageFile;  // where each page is downloaded
  const JikeiretuFrameType& fr = JikeiretuFrame;
  std::string carried;           // date prefix of the last row read while text output was off
  platform::Status fetchFailed;  // the fetch that ended the run early

  // One stock's walk over its pages.
  struct Stock {
    int32_t pos = 0;
    int32_t code = 0;
    int32_t group = 0;
    std::string listName;
    std::string codeText;
    std::string symbol;
    bool dataSeen = false;
    StockText text;
    StockEnd end = StockEnd::Next;
  };

  std::string Address(const Stock& st, int32_t n) const {
    if (n == 1) return base + "/history/margin//?code=" + st.symbol + keys;
    return base + "/history/margin/?code=" + st.symbol + keys + "&tm=d&p=" + std::to_string(n);
  }
  platform::Result<StockEnd> StockRun(int32_t pos);
  platform::Result<PageFlow> Page(Stock& st, int32_t n);
  platform::Result<PageFlow> PageTexts(Stock& st, int32_t n, std::string& page);
  platform::Result<PageFlow> Refetch(Stock& st, int32_t n, std::string& page);
  platform::Result<PageFlow> Title(Stock& st, std::string& page);
  platform::Status RowStore(Stock& st, const MarginRow& row);
};

platform::Result<StockEnd> SinyouRun::StockRun(int32_t pos) {
  MeigaraRecordType& rec = MeigaraList[pos];
  if (((rec.Jyotai & 8) && !prm.includeSuspended) || rec.Code < 1012) return StockEnd::Next;
  Stock st;
  st.pos = pos;
  st.code = rec.Code;
  CurMeigaraCode = st.code;
  CurMeigaraSlot = rec.Slot;
  CurMeigaraIndex = pos;
  st.listName = rec.Name.Get();
  st.group = st.code / 1000;
  st.codeText = std::to_string(st.code);
  st.symbol = MarginSymbol(st.code);
  st.text.path = folder + st.codeText + "S.txt";
  for (int32_t n = 1; n <= kPages; ++n) {
    const platform::Result<PageFlow> flow = Page(st, n);
    if (!flow) return flow.status();
    if (flow.Value() == PageFlow::StockDone) return st.end;
  }
  return StockEnd::Next;
}

// The page downloaded again into the page file; when it does not come the
// run ends after this stock.
platform::Result<PageFlow> SinyouRun::Refetch(Stock& st, int32_t n, std::string& page) {
  (void)platform::DeleteFile(pageFile);  // a page that stays is replaced by the next download
  if (platform::Status got = Fetch(Address(st, n), pageFile); !got) {
    fetchFailed = got;
    st.end = StockEnd::EndRunAfter;
    return PageFlow::StockDone;
  }
  platform::Result<std::string> again = FirstLineOf(pageFile);
  if (!again) return again.status();
  page = again.Value();
  return PageFlow::Go;
}

// Page n of the stock: fetched, told by its texts, its rows stored.
platform::Result<PageFlow> SinyouRun::Page(Stock& st, int32_t n) {
  if (RunFlag == 0) {
    RunFlag = 1;
    st.end = StockEnd::StopRun;
    return PageFlow::StockDone;
  }
  (void)platform::DeleteFile(pageFile);  // a page that stays is replaced by the next download
  JText(fr.X0 + 70, fr.Y0 + 270,
        std::to_string(st.pos) + "-" + std::to_string(n) + "   " + st.codeText + "  " + st.listName +
            std::string(30, ' '));
  if (platform::Status got = Fetch(Address(st, n), pageFile); !got) {
    if (n < kPages) return PageFlow::NextPage;
    if (platform::Status logged =
            LogLine(st.codeText + "," + st.listName + ",ＤｏｗｎＬｏａｄファイル無し：Ｎｏ．" + std::to_string(n));
        !logged)
      return logged;
    return PageFlow::StockDone;
  }
  platform::Result<std::string> first = FirstLineOf(pageFile);
  if (!first) return first.status();
  std::string page = first.Value();
  if (const platform::Result<PageFlow> told = PageTexts(st, n, page); !told || told.Value() != PageFlow::Go)
    return told;
  if (!Has(page, "信用倍率")) {
    if (const platform::Result<PageFlow> again = Refetch(st, n, page); !again || again.Value() != PageFlow::Go)
      return again;
    if (!Has(page, "信用倍率")) return PageFlow::StockDone;
  }
  const MarginTable table = MarginPageRows(page);
  for (const MarginRow& row : table.rows)
    if (platform::Status stored = RowStore(st, row); !stored) return stored;
  if (table.last || table.rows.empty()) return PageFlow::StockDone;
  if (Has(table.lastRow, "次へ")) {
  } else if (Has(table.lastRow, "前へ") || Has(table.lastRow, "<td align=center>")) {
    return PageFlow::StockDone;
  }
  JikeiretuTimesDraw(780, 35, 50);
  return PageFlow::NextPage;
}

// What the page's texts say: a page of no stock, no data in the period, no
// margin data at all; the first page's title.
platform::Result<PageFlow> SinyouRun::PageTexts(Stock& st, int32_t n, std::string& page) {
  if (Has(page, "<title>【】：")) {
    st.symbol = st.codeText;
    if (const platform::Result<PageFlow> again = Refetch(st, n, page); !again || again.Value() != PageFlow::Go)
      return again;
  }
  if (Has(page, "一致する銘柄は見つかりませんでした。")) {
    (void)platform::DeleteFile(pageFile);  // a page that stays is replaced by the next download
    if (platform::Status logged =
            LogLine(carried + ",Ｄ／Ｌファイルに " + st.codeText + " 銘柄無し：Ｎｏ．" + std::to_string(n));
        !logged)
      return logged;
    return PageFlow::StockDone;
  }
  if (Has(page, "この検索期間の信用残データはありません。"))
    return st.dataSeen ? PageFlow::NextPage : PageFlow::StockDone;
  if (Has(page, "該当する期間のデータはありません。")) return PageFlow::StockDone;
  if (Has(page, "信用残データはありません。")) {
    if (platform::Status logged =
            LogLine(carried + "," + std::to_string(st.code) + " " + st.listName + " ：信用残データーは有りません。");
        !logged)
      return logged;
    Category(st.pos, 1);
    return PageFlow::StockDone;
  }
  if (n == 1) return Title(st, page);
  return PageFlow::Go;
}

// The first page's title: the stock's name, and the page checked to be the
// stock's own.
platform::Result<PageFlow> SinyouRun::Title(Stock& st, std::string& page) {
  st.dataSeen = true;
  Category(st.pos, 4);
  if (!PageDropBefore(page, "<title>")) return PageFlow::StockDone;
  TrimHtmlHead(page);
  std::string title = PageBefore(page, "<");
  const size_t open = title.find("【");
  if (open == std::string::npos) return PageFlow::NextPage;
  CurMeigaraName = HeadingText(title.substr(0, open));
  title.erase(0, open + std::string("【").size());
  title = HeadingText(PageBefore(title, "】"));
  if (const size_t colon = title.find(':'); colon != std::string::npos) title.erase(0, colon + 1);
  const std::string unmapped = Trim(PageBefore(title, "."));
  std::string pageCode;
  HistorySymbolMap(st.pos, unmapped, pageCode);
  if (pageCode != std::to_string(st.code)) {
    // The page is another stock's: nothing of it is taken.
    if (platform::Status logged = LogLine(carried + "," + std::to_string(st.code) + " " + st.listName +
                                          " ：ページの銘柄が違います（" + title + "）");
        !logged)
      return logged;
    return PageFlow::StockDone;
  }
  st.codeText = unmapped;
  if (prm.textOut && !st.text.open) {
    st.text.open = true;
    st.text.lines = {CurMeigaraName + " : " + title};
  }
  return PageFlow::Go;
}

// A row of the page: to the text file, into the weekly margin ring, on the window.
platform::Status SinyouRun::RowStore(Stock& st, const MarginRow& row) {
  const int32_t date = row.date;
  const std::string& first = row.sell;
  const std::string& second = row.buy;
  const std::string prefix = DateToYyyymmdd(date) + ",";
  if (!prm.textOut) carried = prefix;
  if (prm.textOut && st.text.open) st.text.lines.push_back(prefix + first + "," + second);
  if (prm.directRead) {
    float kai = 0, uri = 0;
    const bool numbers = MarginBalance(second, kai) && MarginBalance(first, uri);
    const int32_t idx = AshiRingPosCalc(date, ShuashiLastDate, ShuashiRingPos, 1000);
    if (!numbers) {
      if (platform::Status logged =
              LogLine(prefix + std::to_string(st.code) + " " + st.listName + " ：信用残が数値ではありません。");
          !logged)
        return logged;
    } else if (idx == NoRingPos || date <= 0 || CurMeigaraSlot < 1 || st.group < 1 || st.group > 9) {
      // A week the ring does not hold has no record of this stock.
      if (platform::Status logged =
              LogLine(prefix + std::to_string(st.code) + " " + st.listName + " ：週足の保持期間外です。");
          !logged)
        return logged;
    } else {
      platform::RecordFile& f = SinyouZanFileSet[st.group];
      const int64_t recNo = idx + int64_t(CurMeigaraSlot - 1) * 1001 + 2;
      // the week's record written whole: its date and both balances
      const SinyouZanRecordType r{date, kai, uri};
      if (platform::Status written = f.Write(recNo, &r); !written) return written;
    }
  }
  JText(fr.X0 + 70, fr.Y0 + 300, PadLeft(ShortDateText(date), 6));
  JText(fr.X0 + 150, fr.Y0 + 300, PadLeft(first, 10) + "   ");
  JText(fr.X0 + 230, fr.Y0 + 300, PadLeft(second, 10) + "   ");
  return {};
}

}  // namespace

platform::Result<JikeiretuRunResult> JikeiretuSinyouZanDownload(platform::Asker& ask, const SinyouZanParams& prm) {
  if (JikeiretuBusy == 1) {
    ask.Inform("信用残データー取得中です。\r中断は「終了ボタン」");
    return JikeiretuRunResult::Cancelled;
  }
  const std::string host = WebHost(webhost::QuoteHistory);
  if (host.empty()) {
    ask.Inform("株価ポータルの旧時系列ページの接続先が WebHosts.txt に設定されていません。");
    return JikeiretuRunResult::Cancelled;
  }
  JikeiretuBusy = 1;
  JikeiretuBusyScope busy;
  RunFlag = 1;
  LoadedBarCount = 1000;
  if (platform::Status st = platform::ForceDirectories(DataFolder + "Ｙａｈｏｏ信用残Ｄ／Ｌ"); !st) return st;
  SinyouRun run(prm);
  const auto& fr = run.fr;
  JikeiretuClockStart();

  const int32_t startCode = JikeiretuStartCode(prm.startCodeText);
  const int32_t endCode = JikeiretuEndCode(prm.endCodeText, startCode);
  const int32_t startPos = MeigaraIndexSearch(startCode), endPos = MeigaraIndexSearch(endCode);
  if (startPos == MeigaraNotFound || endPos == MeigaraNotFound || startPos > endPos) {
    ask.Inform("銘柄の指定順序が間違っています。");
    return JikeiretuRunResult::Cancelled;
  }
  int32_t first = prm.firstDate;
  if (const int32_t floor = EncodeDay(1999, 3, 5); first < floor) {
    first = floor;
    if (JikeiretuWindow.SetSinyouStartDate) JikeiretuWindow.SetSinyouStartDate(first);
  }
  int y1, m1, d1, y2, m2, d2;
  DecodeDay(first, y1, m1, d1);
  DecodeDay(prm.lastDate, y2, m2, d2);
  run.keys = "&sy=" + std::to_string(y1) + "&sm=" + std::to_string(m1) + "&sd=" + std::to_string(d1) +
             "&ey=" + std::to_string(y2) + "&em=" + std::to_string(m2) + "&ed=" + std::to_string(d2);
  run.base = host.back() == '/' ? host.substr(0, host.size() - 1) : host;
  run.folder = JikeiretuSinyouZanFolder();
  if (platform::Status st = platform::ForceDirectories(run.folder); !st) return st;
  run.pageFile = run.folder + "ZDayStock.txt";

  KabukaFileSetScope set;
  if (prm.directRead) {
    CurAshi = AshiType::Week;
    if (platform::Status opened = set.Open(); !opened) return opened;
    // The weeks are placed by the weekly ring position: a header that
    // cannot be read places none.
    KabukaHeaderRecordType h{};
    const platform::Result<bool> read = KabukaFileSet[1][1].ReadOrEnd(1, &h);
    if (!read) return read.status();
    if (read.Value()) {
      LatestDataDate = h.LastDate;
      HiashiRingPos = h.DayRingPos;
      ShuashiRingPos = h.RingPos;
      ShuashiLastDate = WeekLastTradingDay(h.PeriodDate);
    }
  }

  for (int32_t pos = startPos; pos <= endPos; ++pos) {
    const platform::Result<StockEnd> done = run.StockRun(pos);
    if (!done) return done.status();
    const StockEnd e = done.Value();
    if (platform::Status ticked = set.Tick(); !ticked) return ticked;
    platform::ProcessMessages();
    if (e == StockEnd::StopRun) {
      // Records already written stay: the held writes are committed.
      if (platform::Status closed = set.Close(); !closed) return closed;
      return JikeiretuRunResult::Stopped;
    }
    if (e == StockEnd::EndRunAfter) break;
  }
  if (platform::Status closed = set.Close(); !closed) return closed;
  (void)platform::DeleteFile(run.pageFile);  // a page that stays is replaced by the next download
  // A run cut short by a page that did not come is no finished run: the
  // records written so far stay, and the window says where it stopped.
  if (!run.fetchFailed)
    return platform::Status::Error(
        "信用残の取得を " + std::to_string(CurMeigaraCode) + " で打ち切りました。ページを取得できませんでした。",
        run.fetchFailed.Detail());
  JText(fr.X0 + 100, fr.Y0 + 120, "時系列信用残取得終了");
  JText(fr.X0 + 700, fr.Y0 + 35, "終了時刻：");
  ask.Inform("終わったよ！");
  return JikeiretuRunResult::Done;
}
