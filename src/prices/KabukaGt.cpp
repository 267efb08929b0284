#include "prices/KabukaGt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartCal.h"
#include "frame/ArchiveAdm.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaDayFile.h"
#include "prices/KabukaImport.h"
#include "prices/KabukaPage.h"
#include "prices/KabukaUpload.h"
#include "prices/KakoKabuka.h"
#include "prices/NewsKabuka.h"
#include "prices/SaishinKabuka.h"
#include "store/HttpGet.h"
#include "store/IndexSlot.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {
// The collectors in use: a slot the state leaves empty runs the real one.
KabukaCollectorSet Collectors() {
  KabukaCollectorSet c = KabukaCollectors;
  if (!c.Latest) c.Latest = SaishinKabukaShutoku;
  if (!c.Past) c.Past = KakoKabukaShutoku;
  if (!c.News) c.News = NewsKabukaShutoku;
  return c;
}
}  // namespace

namespace {
// The first line of a file (bytes up to the first CR; a line feed byte may be
// part of an archive's header), looked for in the first 64 KiB only: the file
// may be anything a server sent. A file that cannot be read is a failure
// naming it, never a bad file.
platform::Result<std::string> FirstLine(const std::string& path) {
  platform::RecordFile f(1);
  if (platform::Status st = f.OpenRead(path); !st) return st;
  std::string bytes(64 * 1024, '\0');
  const platform::Result<int64_t> got = f.ReadUpTo(0, bytes.data(), int64_t(bytes.size()));
  if (!got) return got.status();
  bytes.resize(size_t(got.Value()));
  return bytes.substr(0, bytes.find('\r'));
}

// The read's end: what it could not take in shown, the list saved, what the
// read holds committed, the set closed, menus back.
platform::Status ReadEnd(platform::Transaction& batch) {
  KabukaReadReportDisp();
  if (platform::Status saved = MeigaraListSave(store::WholeListSubject(MeigaraListPath())); !saved) return saved;
  if (platform::Status committed = batch.Commit(); !committed) return committed;
  KabukaFileSetClose();
  KabukaRunningShow(false);
  return {};
}

// A day's import: a whole day counts as read; any other outcome but a stop
// is a day not read, with its reason.
platform::Status DayOutcome(int32_t D, const std::string& dayFile, KabukaImportResult r,
                            const KabukaImportNote& note, uint8_t pass) {
  if (r == KabukaImportResult::Complete) {
    KabukaReadDone |= pass;
    ++KabukaReadReport.DaysRead;
  } else if (r != KabukaImportResult::Interrupted) {
    return KabukaDayNotRead(D, platform::PathLeaf(dayFile), KabukaImportReason(r, note, pass));
  }
  return {};
}

void InterruptedText() {
  KabukaText(100, KabukaStatus.TextTop + 130, "株価読み込みが中断されました。", platform::clRed);
}

// Extracts a day archive into 株価/. False, with the reason on the window,
// when the day file could not be extracted through no damage of the archive
// (a read of the archive that failed, a full disk, a member over the size
// limit): the archive stays, and the caller ends the read so that the next
// read starts again at this day instead of passing it by. Only an archive
// read whole and found damaged is deleted, by the extraction.
// A failure when whether the day file came out cannot be told.
platform::Result<bool> DayArchiveExtract(const std::string& archive, const std::string& dayFile) {
  const platform::LzhExtractResult x = ArchiveExtract(archive, DataFolder + "株価/", DayFileMaxBytes);
  if (x.ok || x.damaged) return true;
  const platform::Result<std::string> there = ExistingFile(dayFile);
  if (!there) return there.status();
  if (!there.Value().empty()) return true;
  KabukaText(KabukaStatus.Left + 50, KabukaStatus.TextTop + 110,
             platform::PathLeaf(archive) + "を展開できません: " + x.error, platform::clRed);
  return false;
}

// Whether the day file is in the prices folder (by its name whatever its
// case); a failure when that cannot be told, which ends the read: a day is
// neither collected over a file that may be there nor passed by as one that
// could not be had.
platform::Result<bool> DayFileThere(const std::string& path) {
  const platform::Result<std::string> there = ExistingFile(path);
  if (!there) return there.status();
  return !there.Value().empty();
}
}  // namespace

platform::Status KabukaArchiveDownload(uint8_t source, int32_t, int32_t) {
  const auto& o = KabukaStatus;
  const int32_t low = source & 15;
  char letter;
  int32_t firstDate;
  if (low == 1) {
    letter = 'Y';
    firstDate = EncodeDay(2008, 1, 1);
  } else if (low == 8) {
    letter = 'N';
    firstDate = EncodeDay(2009, 11, 27);
    KabukaText(o.Left + 150, o.TextTop + 300, "日経マネー株価データのダウンロード　　　　　　　　　　　　　　　");
  } else {
    return {};
  }
  platform::Status looked;
  const int32_t D = KabukaYomikomiDate;
  const std::string name = std::string(1, letter) + DateToYymmdd(D);
  KabukaArchivePath = DataFolder + "株価/" + name + ".lzh";
  const std::string base = KabukaShareBaseUrl();
  if (D >= firstDate && !base.empty()) {
    std::string folder = base;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    folder += std::string("/Kabuka") + letter + "/" + DateToYyyy(D) + "/";
    std::string url = folder + name + ".lzh";
    // A 404 is the service's answer for that name: it is not asked again. A
    // fetch that failed on the way is. An archive that cannot be looked at
    // is not fetched over.
    bool notThere = false;
    auto missing = [&] {
      const platform::Result<std::string> there = ExistingFile(KabukaArchivePath);
      if (!there) looked.Keep(there.status());
      return looked && there.Value().empty();
    };
    auto fetch = [&] {
      if (!notThere && missing()) notThere = UrlFetch(url, KabukaArchivePath).outcome == UrlFetchOutcome::NotThere;
    };
    fetch();
    fetch();
    if (missing()) {
      if (letter == 'Y') {
        KabukaArchivePath = DataFolder + "株価/" + name + ".LZH";
        url = folder + name + ".LZH";
        notThere = false;
      }
      fetch();
    }
  }
  KabukaBlank(o.Left + 100, o.TextTop + 190, 100);
  KabukaBlank(o.Left + 50, o.TextTop + 200, 100);
  for (int32_t r = 210; r <= 260; r += 10) KabukaBlank(o.Left + 100, o.TextTop + r, 100);
  KabukaBlank(o.Left + 150, o.TextTop + 500, 100);
  KabukaBlank(o.Left + 150, o.TextTop + 520, 100);
  KabukaBlank(o.Left + 150, o.AreaTop + 535, 100);
  return looked;
}

platform::Result<bool> KabukaArchiveReject(uint8_t source, const std::string& path) {
  const platform::Result<std::string> there = ExistingFile(path);
  if (!there) return there.status();
  const std::string& p = there.Value();
  if (p.empty()) return false;
  const platform::Result<std::string> first = FirstLine(p);
  if (!first) return first.status();  // unread: neither kept as good nor deleted as bad
  const std::string& line = first.Value();
  bool bad;
  if ((source & 15) == 8)
    bad = line.empty() || line[0] == '<' || line.find("404 Not Found") != std::string::npos;
  else
    bad = line.empty() || line[0] == '<' || line == "$" || line.find("Not Found") != std::string::npos;
  if (bad) {
    if (platform::Status deleted = platform::DeleteFile(p); !deleted) return deleted;
  }
  return bad;
}

platform::Result<bool> DayFileCheck(int32_t firstCode, const std::string& path) {
  const platform::Result<std::string> there = ExistingFile(path);
  if (!there) return there.status();
  const std::string& p = there.Value();
  std::vector<std::string> lines;
  if (p.empty()) return false;
  const platform::Result<platform::FileLook> look = platform::LookAt(p);
  if (!look) return look.status();            // nothing deleted on a size not known
  if (look.Value().size > DayFileMaxBytes) {  // no day file is that long
    if (platform::Status deleted = platform::DeleteFile(p); !deleted) return deleted;
    return false;
  }
  // a file that cannot be read is neither whole nor to be deleted
  if (platform::Status read = platform::ReadTextLines(p, lines); !read) return read;
  int32_t first = 0, last = 0;
  for (const std::string& l : lines) {
    if (RunFlag == 0) return false;
    std::string rest = l;
    const size_t c1 = rest.find(',');
    std::string field = c1 == std::string::npos ? std::string() : rest.substr(c1 + 1);
    const size_t c2 = field.find(',');
    if (c2 != std::string::npos) field.resize(c2);
    int32_t code;
    // A line without a numeric code field counts as code 0.
    if (!TryStrToInt(Trim(field), code)) code = 0;
    last = code;
    if (code >= 1001 && code <= 9998 && first == 0) {
      first = code;
      if (first != firstCode) break;
    }
    KabukaPump();
  }
  if (first == firstCode && last == 9997) return true;
  if (platform::Status deleted = platform::DeleteFile(p); !deleted) return deleted;
  return false;
}

// ---- the read ---------------------------------------------------------------------

void KabukaReadStatusDisp(int32_t x, int32_t y) {
  platform::Canvas* c = KabukaCanvas();
  if (!c) return;
  KabukaText(x + 300, y + 20, "日足・週足・月足・年足株価データー読込作成　　　　");
  KabukaBlank(150, 270, 60);
  for (int32_t r : {40, 50, 70, 80, 120}) KabukaBlank(x + 50, y + r, 60);
  c->SetFontSize(10);
  const int32_t r = y + 60;
  // The row is drawn afresh; each text stands at its place or, when the one
  // before reaches further, right after it, so no number is cut by the next.
  KabukaFill({x + 50, r, c->Width(), r + c->TextHeight("0")});
  int32_t end = 0;
  auto put = [&](int32_t at, const std::string& text) {
    at = std::max(at, end);
    KabukaText(at, r, text);
    end = at + c->TextWidth(text);
  };
  put(x + 50, "読込済株価期日 ");
  put(x + 150, DateToYmd(HiashiLastDate) + " ");
  put(x + 220, "日足位置 " + IntToStrRight(HiashiRingPos, 4) + " ");
  put(x + 320, "週足位置 ");
  put(x + 390, IntToStrRight(ShuashiRingPos, 4) + " ");
  put(x + 420, "(" + DateToYmd(ShuashiLastDate) + ") ");
  put(x + 490, "月足位置 ");
  put(x + 560, IntToStrRight(TukiashiRingPos, 4) + " ");
  put(x + 590, "(" + DateToYmd(TukiashiLastDate) + ") ");
  put(x + 680, "年足位置 ");
  put(x + 750, IntToStrRight(NenashiRingPos, 4) + " ");
  put(x + 780, "(" + DateToYmd(NenashiLastDate) + ") ");
}

void KabukaTitleBack() {
  if (ChartKind == ChartKindType::Saya) nav::Call(nav::SayaTitleDisp);
  else nav::Call(nav::TitleDisp);
}

void KabukaNotice(const std::string& line) { KabukaText(KabukaStatus.Left + 50, KabukaStatus.AreaTop + 100, line); }

void KabukaLaterTodayInform(platform::Asker& ask, int32_t D) {
  // The day's close is not out yet, wherever the prices come from: the
  // message names no site.
  ask.Inform("本日(" + DateToYymmdd(D) + ")の\r終値ベース株価は未だ作成されていません。\r" +
             "１５時３０分以降に株価収集が可能となります。\r\r後程、もう一度株価読込をやり直して下さい。\r\r" +
             "昨日以前の株価の場合は、「F3特定日株価読込」で\r期日を指定して下さい。");
}

KabukaCollect KabukaSourceChoice(uint8_t pass, int32_t D, int32_t today, int32_t t) {
  if (D > today) return KabukaCollect::Future;
  if (pass == 8) return KabukaCollect::News;
  const int32_t prev = PrevTradingDay(today);
  if (!IsTradingDay(today)) return D == prev ? KabukaCollect::Latest : KabukaCollect::Past;
  if (D == today) return t >= 930 ? KabukaCollect::Latest : KabukaCollect::LaterToday;
  if (D == prev) return t < 480 ? KabukaCollect::Latest : KabukaCollect::Past;
  return KabukaCollect::Past;
}

bool KabukaDayDue(int32_t day, int32_t today, int32_t minutes) {
  if (!IsTradingDay(day)) return false;
  const KabukaCollect choice = KabukaSourceChoice(1, day, today, minutes);
  return choice != KabukaCollect::Future && choice != KabukaCollect::LaterToday;
}

platform::Status KabukaSourceSelect(platform::Asker& ask, uint8_t pass, uint8_t offerUpload, KabukaCollect* chosen) {
  const auto& o = KabukaStatus;
  KabukaStopFlag = 0;
  const int32_t D = KabukaYomikomiDate;
  const int32_t today = platform::Today();
  const int32_t t = platform::TimeOfDaySeconds() / 60;
  const char letter = pass == 8 ? 'N' : 'Y';
  KabukaDayFilePath = DataFolder + DayFileName(letter, D);
  KabukaArchivePath = DataFolder + DayArchiveName(letter, D);
  if (IsTradingDay(D)) {
    WorkDate = PrevTradingDay(today);
    const KabukaCollect choice = KabukaSourceChoice(pass, D, today, t);
    if (chosen) *chosen = choice;
    switch (choice) {
      case KabukaCollect::LaterToday:
        // Nothing to collect yet; the read tells the user at its end.
        return {};
      case KabukaCollect::Future:
        offerUpload = 0;
        break;
      case KabukaCollect::Latest:
        if (platform::Status got = Collectors().Latest(ask, KabukaStopFlag); !got) return got;
        break;
      case KabukaCollect::Past:
        if (platform::Status got = Collectors().Past(D, KabukaStopFlag); !got) return got;
        break;
      case KabukaCollect::News:
        if (platform::Status got = Collectors().News(D, KabukaStopFlag); !got) return got;
        break;
    }
    if (KabukaStopFlag == 1) return {};
    KabukaDayFilePath = DataFolder + DayFileName(letter, D);
    KabukaArchivePath = DataFolder + DayArchiveName(letter, D);
  }
  const platform::Result<std::string> collected = ExistingFile(KabukaDayFilePath);
  if (!collected) return collected.status();
  if (collected.Value().empty()) {
    if (pass == 8)
      KabukaText(o.Left + 100, o.TextTop + 260,
                 "本日の日経マネー株価ファイル「N" + DateToYymmdd(D) + ".csv」は作られていません。");
    else
      KabukaText(o.Left + 100, o.TextTop + 260, "本日の株価ファイル「Y" + DateToYymmdd(D) + ".csv」は作られていません。");
    return {};
  }
  const int32_t half = (o.AreaWidth + 2 * o.Left) / 2;  // the window's middle
  // An N file starts where the market-news collection starts.
  const int32_t firstCode = pass == 8 ? NewsFirstCode() : 1001;
  platform::Result<bool> checked = firstCode != 0 ? DayFileCheck(firstCode, KabukaDayFilePath) : false;
  if (!checked) return checked.status();
  if (checked.Value()) {
    if (platform::Status packed = ArchiveAdd(KabukaDayFilePath, KabukaArchivePath); !packed) return packed;
    if (offerUpload == 1) {
      // The day is read whatever becomes of the offer: an account that cannot
      // be read is told, and nothing is offered.
      if (platform::Status account = ShareAccountLoad(); !account)
        ask.Warn(account.Text());
      else if (!ShareUploadConfigured())
        KabukaText(o.Left + 50, o.TextTop + 40, "株価Corvalleへのアップロード先が設定されていません（株価読込設定）。");
      else if (VersionFileCheck(ask))
        KabukaUploadOffer(ask, pass, D, KabukaArchivePath);
    }
      KabukaBlank(half - 200, o.TextTop + 20, 30);
  }
  KabukaBlank(half - 200, o.TextTop + 20, 48);
  KabukaText(half - 100, o.TextTop + 20,
             "株価データー読込" + std::string(50, ' '));
  for (int32_t r : {70, 80, 90, 100, 150}) KabukaBlank(o.Left + 50, o.TextTop + r, 200);
  return {};
}

namespace {
platform::Status HiashiKabukaReadRun(platform::Asker& ask, uint8_t mode, int32_t startDate, int32_t endDate);

bool RunBusy = false;
struct BusyScope {
  bool& flag;
  explicit BusyScope(bool& f) : flag(f) { flag = true; }
  ~BusyScope() { flag = false; }
};
}  // namespace

platform::Status HiashiKabukaRead(platform::Asker& ask, uint8_t mode, int32_t startDate, int32_t endDate) {
  if (KabukaReadRunning()) return {};
  KabukaReadBusyScope busy;
  // A failure (or an exception from below) ends the read and the price files
  // are closed. The days it dropped are dropped from memory too: the list is
  // read again from its file, and the last day and ring positions again from
  // the store's headers, so the next read starts at the first day not stored
  // (should that fail as well, the first failure is the one the user is told
  // about, and the list is loaded anew by the next window).
  struct Unwind {
    bool done = false;
    ~Unwind() {
      if (done) return;
      KabukaFileSetClose();
      KabukaRunningShow(false);
      if (!MeigaraListLoad()) MeigaraCount = 0;
      try {
        if (KabukaFileSetOpen()) (void)KabukaRingPosRebuild();
      } catch (...) {
      }
      KabukaFileSetClose();
    }
  } unwind;
  platform::Status read = HiashiKabukaReadRun(ask, mode, startDate, endDate);
  unwind.done = read.Ok();
  return read;
}

namespace {
// A read's run over the days: its settings and the batch that holds the days.
struct ReadRun {
  ReadRun(platform::Asker& a, uint8_t m, int32_t start, int32_t end) : ask(a), mode(m), startDate(start), endDate(end) {}
  platform::Asker& ask;
  uint8_t mode;
  int32_t startDate;
  int32_t endDate;
  const KabukaStatusOriginType& o = KabukaStatus;
  int32_t today = 0;
  int32_t E = 0;  // the last day to read
  // The days are committed in batches of whole days: a day never reaches the
  // files in part, and the flushes of a commit are shared by the days of about
  // a second (a failure or the end of the process drops the open batch, whose
  // day files stay in place to be read again).
  platform::Transaction* batch = nullptr;
  // Today, passed over before its close (0: none): the user is told once the
  // window shows the read's end.
  int32_t laterToday = 0;
  // The store's newest day and ring position the status row shows.
  int32_t statusDate = -1;
  int32_t statusPos = -1;

  // How a day of the N pass went on.
  enum class Next { Day, Last, Stop };

  platform::Status Begin();
  platform::Result<bool> YPass();
  platform::Result<bool> YDay(int32_t D, int32_t& newListings);
  platform::Result<bool> NPass();
  platform::Result<Next> NDay(int32_t D, int32_t EN, int32_t& newListings);
  void StatusDisp();
  void BeforeTurn();
  void Finish();
  platform::Status Stopped() {
    InterruptedText();
    return ReadEnd(*batch);
  }
  // A failure ends the read. The whole days read before it reach the disk
  // before the failure is told (a batch that holds a day the failure cut
  // short commits nothing, and that day's file stays to be read again).
  platform::Status Failed(const platform::Status& failure) {
    (void)batch->Commit();  // the failure told is the first one
    return failure;
  }
};

// The window shown and cleared, the run's clock started, its title drawn.
platform::Status ReadRun::Begin() {
  if (platform::Status loaded = MeigaraListLoad(); !loaded) return loaded;
  if (platform::Status placed = IndexSlotCheck(); !placed) return placed;
  if (!KabuGetFormExists() && KabuGetWindow.Create) KabuGetWindow.Create();
  today = platform::Today();
  E = (endDate != 0 && today > endDate) ? endDate : today;
  if (platform::Status made = platform::ForceDirectories(DataFolder + "株価"); !made) return made;
  KabukaReadDone = 0;
  KabukaReadReport = KabukaReadReportType{};
  KabukaNews = KabukaNewsType{};
  RunFlag = 1;
  KabukaRunningShow(true);
  if (KabuGetFormExists()) {
    if (KabuGetWindow.Show) KabuGetWindow.Show();
    if (KabuGetWindow.HideAutoGet) KabuGetWindow.HideAutoGet();
  }
  if (platform::Canvas* c = KabukaCanvas()) KabukaFill({0, KabukaStatus.AreaTop - 10, c->Width(), c->Height()});
  KabukaJobStart();
  KabukaText(o.Left + 300, o.TextTop + 20,
             (TeisuRec.KabukaGetFlags & 128) == 0 ? "日足株価データーのみ連続読込　　　　"
                                                  : "日足・週足・月足・年足株価データー読込作成　　　　");
  return {};
}

// The status row of the store as it now stands.
void ReadRun::StatusDisp() {
  KabukaReadStatusDisp(1, o.AreaTop);
  statusDate = HiashiLastDate;
  statusPos = HiashiRingPos;
}

// Before each turn of the loop, which shows the window: the status row when
// a day was stored since it was drawn, and the time. Drawn for every day
// file they cost more than a tenth of the read on a display; drawn only at
// the end of a day when a turn was due then, the row fell weeks behind (the
// import turns the loop between its lines).
void ReadRun::BeforeTurn() {
  if (HiashiLastDate != statusDate || HiashiRingPos != statusPos) StatusDisp();
  KabukaText(o.Left + 700, o.TextTop + 15, "現在時刻：");
  KabukaText(o.Left + 780, o.TextTop + 15, TimeText(TimeOfDayNow()));
  KabukaElapsedDisp("所要時刻：", 30);
}

// The Y pass over the days; false when the read was stopped.
platform::Result<bool> ReadRun::YPass() {
  int32_t newListings = 0;
  KabukaText(o.Left + 50, o.TextTop + 5, "日足データ読込          ");
  int32_t D = mode == 1 ? startDate : HiashiLastDate + 1;
  // The files of days stored before a read ended short of keeping them are
  // kept now; the days are not read again.
  KabukaStoredDayFilesKeep(D);
  while (D <= E) {
    if (RunFlag == 0) return false;
    while (!IsTradingDay(D)) ++D;
    KabukaYomikomiDate = D;
    if (D > E) break;
    const platform::Result<bool> day = YDay(D, newListings);
    if (!day || !day.Value()) return day;
    if (RunFlag == 0) {
      StatusDisp();
      KabukaReadDone = 0;
      return false;
    }
    D = NextTradingDay(D);
    KabukaYomikomiDate = D;
    KabukaPump();  // the day's status row is drawn before the turn (BeforeTurn)
  }
  StatusDisp();  // the last day's, whether or not the loop turned after it
  KabukaText(o.Left + 50, o.TextTop + 130, "日足データ読込終了          ");
  for (int32_t r : {70, 90, 110}) KabukaBlank(o.Left + 50, o.TextTop + r, 37);
  ViewLastBar = 1000;
  return true;
}

// A day of the Y pass: its file had (a file or archive already in the prices
// folder, the service's archive, or a collection), imported; false when the
// read was stopped.
platform::Result<bool> ReadRun::YDay(int32_t D, int32_t& newListings) {
  const std::string dayFile = DataFolder + DayFileName('Y', D);
  KabukaDayFilePath = dayFile;
  KabukaArchivePath = DataFolder + DayArchiveName('Y', D);
  // A day file or archive already in the prices folder is imported as it is.
  platform::Result<std::string> found = ExistingFile(KabukaArchivePath);
  if (!found) return found.status();
  std::string archive = found.Value();
  platform::Result<bool> had = DayFileThere(dayFile);
  if (!had) return had.status();
  if (archive.empty() && !had.Value()) {
    if (TeisuRec.KabukaGetFlags & 8) {
      KabukaText(o.Left + 50, o.TextTop + 50, "株価データーを収集します。");
    } else {
      KabukaText(o.Left + 100, o.TextTop + 70, "株価データーを自動ダウンロードします。");
      if (platform::Status fetched = KabukaArchiveDownload(1); !fetched) return fetched;
      found = ExistingFile(KabukaArchivePath);
      if (!found) return found.status();
      archive = found.Value();
    }
  }
  if (!archive.empty()) {
    const platform::Result<bool> rejected = KabukaArchiveReject(1, archive);
    if (!rejected) return rejected.status();
    if (rejected.Value()) archive.clear();
  }
  KabukaCollect chosen = KabukaCollect::Latest;
  if (!archive.empty()) {
    if (!had.Value()) {
      const platform::Result<bool> extracted = DayArchiveExtract(archive, dayFile);
      if (!extracted) return extracted.status();
      if (!extracted.Value()) return false;
    }
  } else if (!had.Value()) {
    // The collection may ask or tell the user something and wait: the days
    // read so far are on the disk first, whatever becomes of the process.
    if (platform::Status committed = batch->CommitIfDue(std::chrono::milliseconds(0)); !committed) return committed;
    if (platform::Status selected = KabukaSourceSelect(ask, 1, 1, &chosen); !selected) return selected;
  }
  had = DayFileThere(dayFile);
  if (!had) return had.status();
  if (had.Value()) {
    KabukaImportNote note;
    const platform::Result<KabukaImportResult> r = KabukaDayFileImport(startDate, 1, dayFile, newListings, &note);
    if (!r) return r.status();
    if (platform::Status told = DayOutcome(D, dayFile, r.Value(), note, 1); !told) return told;
    if (platform::Status committed = batch->CommitIfDue(); !committed) return committed;
  } else if (chosen == KabukaCollect::LaterToday) {
    laterToday = D;
  } else if (KabukaStopFlag != 1 && RunFlag != 0) {
    // Today before the close is no day that could not be read: its prices do
    // not exist yet, and the next read takes it up.
    if (platform::Status told = KabukaDayNotRead(D, platform::PathLeaf(dayFile), "株価ファイルを取得できませんでした");
        !told)
      return told;
  }
  // A collector that was stopped, or a window that is gone, ends the read.
  const bool windowGone = KabuGetWindow.Exists && !KabuGetWindow.Exists();
  if (windowGone || KabukaStopFlag == 1) {
    if (KabukaStopFlag == 1) KabukaReadDone = 0;
    return false;
  }
  return true;
}

// N pass (re-read only): the service's N archive when it may have one, the
// market-news collection otherwise; a collected file is imported. False when
// the read was stopped.
platform::Result<bool> ReadRun::NPass() {
  int32_t newListings = 0;
  KabukaText(o.Left + 50, o.TextTop + 20, "日経マネーデータ読込                  ");
  const int32_t EN = std::min(E, today);
  int32_t D = NikeiLastReadDate + 1;
  while (D <= EN) {
    if (RunFlag == 0) return false;
    while (!IsTradingDay(D)) ++D;
    KabukaYomikomiDate = D;
    if (D > EN) break;
    const platform::Result<Next> day = NDay(D, EN, newListings);
    if (!day) return day.status();
    if (day.Value() == Next::Stop) return false;
    D = NextTradingDay(D);
    KabukaYomikomiDate = D;
    KabukaPump();
    if (day.Value() == Next::Last) break;  // today before 15:21: nothing later to read
  }
  StatusDisp();
  KabukaText(o.Left + 50, o.TextTop + 130, "日経マネーデータ読込終了                  ");
  return true;
}

platform::Result<ReadRun::Next> ReadRun::NDay(int32_t D, int32_t EN, int32_t& newListings) {
  const std::string dayFile = DataFolder + DayFileName('N', D);
  KabukaDayFilePath = dayFile;
  KabukaArchivePath = DataFolder + DayArchiveName('N', D);
  for (const std::string& f : {dayFile, KabukaArchivePath}) {
    const platform::Result<std::string> p = ExistingFile(f);
    if (!p) return p.status();
    if (!p.Value().empty())
      if (platform::Status deleted = platform::DeleteFile(p.Value()); !deleted) return deleted;
  }
  const int32_t t = platform::TimeOfDaySeconds() / 60;
  // Today's archive is on the service from 15:21 on.
  const bool fetch = D < EN || D != today || t > 920;
  if (fetch && (TeisuRec.KabukaGetFlags & 8) == 0) {
    KabukaText(o.Left + 100, o.TextTop + 70, "株価データーを自動ダウンロードします。");
    if (platform::Status fetched = KabukaArchiveDownload(8); !fetched) return fetched;
    if (const platform::Result<bool> rejected = KabukaArchiveReject(8, KabukaArchivePath); !rejected)
      return rejected.status();
    const platform::Result<std::string> archive = ExistingFile(KabukaArchivePath);
    if (!archive) return archive.status();
    if (!archive.Value().empty()) {
      const platform::Result<bool> extracted = DayArchiveExtract(archive.Value(), dayFile);
      if (!extracted) return extracted.status();
      if (!extracted.Value()) {
        KabukaReadDone = 0;
        return Next::Stop;
      }
    }
  }
  platform::Result<bool> had = DayFileThere(dayFile);
  if (!had) return had.status();
  if (!had.Value()) {
    if (platform::Status committed = batch->CommitIfDue(std::chrono::milliseconds(0)); !committed)
      return committed;  // as in YDay
    if (platform::Status selected = KabukaSourceSelect(ask, 8, 1); !selected) return selected;
    if (KabukaStopFlag == 1) {
      KabukaReadDone = 0;
      return Next::Stop;
    }
  }
  had = DayFileThere(dayFile);
  if (!had) return had.status();
  if (had.Value()) {
    KabukaImportNote note;
    const platform::Result<KabukaImportResult> read = KabukaDayFileImport(startDate, 8, dayFile, newListings, &note);
    if (!read) return read.status();
    const KabukaImportResult r = read.Value();
    if (RunFlag == 0 || r == KabukaImportResult::Interrupted) {
      KabukaReadDone = 0;
      return Next::Stop;
    }
    if (platform::Status told = DayOutcome(D, dayFile, r, note, 8); !told) return told;
    if (platform::Status committed = batch->CommitIfDue(); !committed) return committed;
  } else if (fetch) {
    if (platform::Status told = KabukaDayNotRead(D, platform::PathLeaf(dayFile), "株価ファイルを取得できませんでした");
        !told)
      return told;
  }
  return fetch ? Next::Day : Next::Last;
}

// The closing status lines.
void ReadRun::Finish() {
  for (int32_t r : {50, 70, 90, 110}) KabukaBlank(o.Left + 50, o.TextTop + r, 37);
  KabukaText(o.Left + 50, o.TextTop + 130, "株価読込終了                         ", platform::clRed);
  KabukaText(o.Left + 700, o.TextTop + 15, "終了時刻：");
  KabukaText(o.Left + 780, o.TextTop + 15, TimeText(TimeOfDayNow()));
  KabukaElapsedDisp("所要時刻：", 30);
  if (KabukaReadDone != 0 && KabukaReadReport.Days.empty() && KabukaReadReport.NotKept.empty()) {
    KabukaBlank(o.Left + 50, o.TextTop + 120, 37);
    KabukaBlank(o.Left + 50, o.TextTop + 140, 37);
    KabukaText(o.Left + 50, o.TextTop + 130, "株価データは取得・読込済みです。                 ");
    KabukaBlank(o.Left + 50, o.TextTop + 170, 37);
    KabukaBlank(o.Left + 50, o.TextTop + 190, 37);
  }
  // The read's splits and new listings, whatever the lines of later days erased of them.
  KabukaNewsDisp();
}

platform::Status HiashiKabukaReadRun(platform::Asker& ask, uint8_t mode, int32_t startDate, int32_t endDate) {
  // The read's first pump turns the loop; after it the loop turns by time
  // (each turn repaints the window, which a turn per day file made cost
  // more than the read on a display).
  KabukaPumpRestart();
  ReadRun run(ask, mode, startDate, endDate);
  if (platform::Status begun = run.Begin(); !begun) return begun;
  if (platform::Status opened = KabukaFileSetOpen(); !opened) return opened;
  platform::Transaction batch;
  run.batch = &batch;
  run.StatusDisp();
  struct TurnHook {
    explicit TurnHook(ReadRun& r) { KabukaGtState.KabukaBeforeTurn = [&r] { r.BeforeTurn(); }; }
    ~TurnHook() { KabukaGtState.KabukaBeforeTurn = nullptr; }
  } hook(run);
  if (TeisuRec.KabukaSource == 0) TeisuRec.KabukaSource = 1;
  if (TeisuRec.KabukaSource & 1) {
    const platform::Result<bool> y = run.YPass();
    if (!y) return run.Failed(y.status());
    if (!y.Value()) return run.Stopped();
  }
  if (mode == 1 && (TeisuRec.KabukaSource & 8)) {
    const platform::Result<bool> n = run.NPass();
    if (!n) return run.Failed(n.status());
    if (!n.Value()) return run.Stopped();
  }
  run.Finish();
  if (platform::Status ended = ReadEnd(batch); !ended) return ended;
  if (run.laterToday != 0) {
    // The window shows the read's end before the message about today covers it.
    platform::ProcessMessages();
    KabukaLaterTodayInform(ask, run.laterToday);
  }
  return {};
}
}  // namespace

// ---- window commands (core part) ----------------------------------------------------

void KabukaShutokuStop() { RunFlag = 0; }

platform::Status KabukaShutokuPrepare() {
  if (platform::Status opened = KabukaFileSetOpen(); !opened) return opened;
  struct Closer {
    ~Closer() { KabukaFileSetClose(); }
  } closer;
  if (platform::Status rebuilt = KabukaRingPosRebuild(); !rebuilt) return rebuilt;
  CurAshi = AshiType::Day;
  HiashiGeneration = -1;
  ShuashiGeneration = -1;
  return {};
}

platform::Status KabukaShutokuRun(platform::Asker& ask) {
  if (RunBusy || KabukaReadRunning()) return {};
  BusyScope busy(RunBusy);
  if (!KabuGetFormExists() && KabuGetWindow.Create) KabuGetWindow.Create();
  if (platform::Status read = KabukaAutoShutoku(ask); !read) return read;
  if (KabukaStopFlag != 1 && SplitAdjustOff != 1) {
    KabukaTitleBack();
    if (KabuGetFormExists() && KabuGetWindow.Release) KabuGetWindow.Release();
  }
  return {};
}

platform::Status KabukaAutoShutoku(platform::Asker& ask) {
  RunFlag = 1;
  auto& w = KabuGetWindow;
  bool released = false;
  if ((TeisuRec.KabukaAutoGet & 1) == 0) {
    if (KabuGetFormExists() && w.HideAutoGet) w.HideAutoGet();
    if (platform::Status read = HiashiKabukaRead(ask, KabukaSaiYomikomiMode, 0, 0); !read) return read;
  } else {
    if (TeisuRec.KabukaAutoGetTime == 0) {
      TeisuRec.KabukaAutoGet &= static_cast<uint8_t>(~1);
      return {};
    }
    const double setTime = TeisuRec.KabukaAutoGetTime;
    if (KabuGetFormExists()) {
      if (w.AutoGetButton) w.AutoGetButton(280, 200, 250, "株価自動ＤＬ取得");
      if (w.AutoGetLabels)
        w.AutoGetLabels("読込済最新株価期日：     " + DateToKanji(LatestDataDate),
                        "株価読込開始設定時刻：  " + TimeText(setTime));
      if (w.Show) w.Show();
    }
    const int32_t today = platform::Today();
    if (!IsTradingDay(today)) {
      if (KabuGetFormExists() && w.AutoGetButton) w.AutoGetButton(50, 200, 250, "本日は株式市場休日です。");
    } else {
      TeisuRec.KabukaAutoGet |= 2;
      const double target = NextTradingDay(LatestDataDate) + setTime;
      while (platform::Now() < target) {
        if (RunFlag == 0) return {};
        if (KabuGetFormExists() && w.AutoGetButton)
          w.AutoGetButton(280, 200, 250, "指定時刻株価読込実行：　未だよ　" + TimeText(TimeOfDayNow()));
        platform::ProcessMessages();
      }
      if (KabuGetFormExists() && w.AutoGetButton)
        w.AutoGetButton(280, 200, 250, "指定時刻株価読込実行：  時間だよ  " + TimeText(TimeOfDayNow()));
      KabukaSaiYomikomiMode = 0;
      if (platform::Status read = HiashiKabukaRead(ask, 0, 0, 0); !read) return read;
      if (KabuGetFormExists()) {
        if (w.Release) w.Release();
        released = true;
        KabukaTitleBack();
      }
    }
  }
  // The window is not touched once the scheduled read has released it.
  if (!released && KabuGetFormExists() && w.HideAutoGet) w.HideAutoGet();
  SplitAdjustOff = 1;
  KabukaChartHandOverCode = 0;
  KabukaSaiYomikomiMode = 0;
  const bool pbr = (TeisuRec.KabukaGetFlags & 4) != 0;
  TeisuRec.KabukaGetFlags &= static_cast<uint8_t>(~(1 | 2 | 4 | 8));
  if (!released) KabukaRunningShow(false);
  if ((KabukaReadDone & 1) && (TeisuRec.AfterLoadRunFlags & 1) && nav::Registered(nav::AfterReadScreens)) {
    RunFlag = 1;
    nav::Call(nav::AfterReadScreens);
  }
  if (pbr) nav::Call(nav::PbrScreen);
  return {};
}
