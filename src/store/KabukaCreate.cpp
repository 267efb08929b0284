// The data-store creation: empty trade-record and free-line files, and an empty
// price, margin and results block for every stock of the master list.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "app/AppState.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/PacedPump.h"
#include "platform/Pump.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/RecordWrites.h"
#include "store/StoreCommon.h"

namespace {

std::string TimeText(double t) {
  double frac = t - std::floor(t);
  int secs = static_cast<int>(std::lround(frac * 86400.0));
  if (secs >= 86400) secs = 86399;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

std::string ElapsedText(double from, double to) {
  double d = to - from;
  if (d < 0) d += 1;  // past midnight
  int secs = static_cast<int>(std::lround(d * 86400.0));
  char buf[24];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

struct Progress {
  platform::Canvas* c;
  int L = 0, T = 0, lineX = 0, lineY = 0;
  double start = 0;

  explicit Progress(platform::Canvas* canvas) : c(canvas) {
    start = platform::Now();
    if (!c) return;
    const int w = c->Width(), h = c->Height();
    const int rw = w * 7 / 8, rh = h * 7 / 8;
    L = (w - rw) / 2;
    T = (h - rh) / 2 - 15;
    lineX = (w - 400) / 2 + 20;
    lineY = (h - 150) / 2 + 120;
    c->SetBrushStyle(platform::BrushStyle::Solid);
    c->SetBrushColor(platform::clWhite);
    c->Rectangle(L, T, L + rw, T + rh);
    Text(L + 200, T + 20, "株式データー格納領域の作成。");
    Text(L + 550, T + 40, "開始時刻：" + TimeText(start));
  }
  void Text(int x, int y, const std::string& s) {
    if (c) c->TextOut(x, y, s);
  }
  void Times() {
    const double now = platform::Now();
    Text(L + 550, T + 55, "現在時刻：" + TimeText(now));
    Text(L + 550, T + 70, "所要時刻：" + ElapsedText(start, now) + " ");
  }
};

// True when the user asked the run to stop.
bool Stopped() {
  if (platform::EscapePressed()) RunFlag = 0;
  return RunFlag == 0;
}

// Writes an empty trade-record file (14 records per code, the code in the
// owning-code field of the 14th) to `path`, a new file. `stopped` tells a stop
// by the user from a failure.
platform::Status WriteEmptyTradeRecords(const std::string& path, bool& stopped) {
  platform::RecordFile f(BaibaiRecordSize);
  if (platform::Status st = f.Create(path); !st) return st;
  platform::Transaction tx;
  std::vector<uint8_t> block(size_t(14) * BaibaiRecordSize, 0);
  for (int32_t code = 1001; code <= 9999; ++code) {
    const uint16_t c = static_cast<uint16_t>(code);
    std::memcpy(&block[size_t(13) * BaibaiRecordSize], &c, 2);
    if (platform::Status st = f.WriteMany(int64_t(code - 1001) * 14 + 1, block.data(), 14); !st) return st;
    if ((stopped = Stopped())) return {};
  }
  return tx.Commit();
}

// Writes an empty free-line file (50 records per code) to `path`, a new file.
platform::Status WriteEmptyFreeLines(const std::string& path, Progress& prog, bool& stopped) {
  platform::RecordFile f(FreeLineRecordSize);
  if (platform::Status st = f.Create(path); !st) return st;
  platform::Transaction tx;
  std::vector<uint8_t> block(size_t(50) * FreeLineRecordSize, 0);
  for (int32_t code = 1001; code <= 9999; ++code) {
    if (platform::Status st = f.WriteMany(int64_t(code - 1001) * 50 + 1, block.data(), 50); !st) return st;
    if (code % 100 == 0) prog.Times();
    if ((stopped = Stopped())) return {};
  }
  return tx.Commit();
}

platform::Status WriteSetHeader(int32_t kind, int16_t at2, int16_t at4) {
  platform::RecordFile& f = KabukaFileSet[kind][1];
  KabukaHeaderRecordType h{};
  h.DayRingPos = at2;
  h.RingPos = at4;
  return f.Write(1, &h);
}

// Every block of the stocks of the list into the open price-file set, then
// the headers; the writes are held by the caller's transaction, committed in
// batches.
platform::Status WriteStoreBlocks(platform::Transaction& tx, Progress& prog) {
  BarArrayClear(0, 1000);
  SinyouZanTableClear(0, 1000);
  GyosekiClear(0, 200);
  prog.Text(prog.lineX, prog.lineY, std::string(100, ' '));
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    if (RunFlag == 0) break;
    const MeigaraRecordType& s = MeigaraList[i];
    CurMeigaraCode = s.Code;
    CurMeigaraSlot = s.Slot;
    prog.Text(prog.lineX + 60, prog.lineY, std::to_string(i));
    prog.Text(prog.lineX + 100, prog.lineY, std::to_string(s.Code));
    prog.Text(prog.lineX + 150, prog.lineY, std::to_string(s.Slot));
    prog.Text(prog.lineX + 200, prog.lineY, s.Name.Get());
    for (AshiType kind : {AshiType::Day, AshiType::Week, AshiType::Month, AshiType::Year}) {
      CurAshi = kind;
      if (platform::Status st = KabukaBlockWrite(s.Code, s.Slot); !st) return st;
    }
    CurAshi = AshiType::Week;
    if (platform::Status st = SinyouZanBlockWrite(s.Code, s.Slot); !st) return st;
    if (platform::Status st = GyosekiBlockWrite(s.Code, s.Slot); !st) return st;
    if (platform::Status st = tx.CommitIfDue(); !st) return st;
    if (Stopped()) break;
    prog.Times();
    platform::ProcessMessagesPaced();
  }
  // The headers go last: a stopped run leaves the old ring positions, which
  // still fit the stocks it did not reach (empty blocks fit any position).
  if (RunFlag == 1) {
    if (platform::Status st = WriteSetHeader(1, 1000, 1000); !st) return st;  // daily and weekly positions
    // Monthly and yearly: 1000 at +2, position 0 at +4 (taken like the ring's last).
    if (platform::Status st = WriteSetHeader(3, 1000, 0); !st) return st;
    if (platform::Status st = WriteSetHeader(4, 1000, 0); !st) return st;
  }
  return tx.Commit();
}

const char* const DoneText = "株式データー格納領域の作成が終了しました。メニューに戻ります。";
const char* const StopText = "株式データー格納領域の作成が中断されました。メニューに戻ります。";

}  // namespace

platform::Result<bool> KabukaStoreCreate(const KabukaCreateView& view) {
  auto ask = [&view](const std::string& q) { return view.Ask && view.Ask(q); };
  auto tell = [&view](const std::string& m) {
    if (view.Tell) view.Tell(m);
  };
  if (!ask("新規に株式データー格納領域を作成します。")) return false;
  RunFlag = 1;
  if (!ask(
          "全ての株価データは初期化されて無くなり,空白のデーターファイルが作成されます。\r\r"
          "データーのバックアップを取るなど、実行は十分確認の上行なってください。"))
    return false;
  if (view.HideWindows) view.HideWindows();
  Progress prog(view.canvas);
  HiashiGeneration = -1;
  ShuashiGeneration = -1;
  if (platform::Status st = platform::ForceDirectories(DataFolder); !st) return st;

  // The trade-record and free-line files are written beside the live ones and
  // replace them only when the whole creation has run, so a stop keeps them.
  std::vector<std::pair<std::string, std::string>> staged;  // (new file, target)
  auto dropStaged = [&] {
    // A copy that stays is emptied by the next creation before it is written.
    for (auto& s : staged) (void)platform::DeleteFile(s.first);
    staged.clear();
  };
  auto fail = [&](const platform::Status& st) -> platform::Result<bool> {
    dropStaged();
    return st;
  };
  auto stop = [&]() -> platform::Result<bool> {
    dropStaged();
    tell(StopText);
    return false;
  };

  // The two files the creation decides by are looked at before anything is
  // written: one that cannot be looked at stops it (a user's free-line file
  // is never replaced on a guess).
  const std::string oldTrade = DataFolder + "売買.dat";
  const std::string freeLines = DataFolder + "RegFreeLine.dat";
  const platform::Result<bool> oldTradeThere = store::FileAt(oldTrade);
  if (!oldTradeThere) return fail(oldTradeThere.status());
  const platform::Result<bool> freeLinesThere = store::FileAt(freeLines);
  if (!freeLinesThere) return fail(freeLinesThere.status());

  // Trade records.
  // An old file that cannot be deleted skips the step.
  if (!oldTradeThere.Value() || platform::DeleteFile(oldTrade)) {
    prog.Text(prog.L + 100, prog.T + 100, "売買データーＦｉｌｅの作成。");
    if (platform::Status st = platform::ForceDirectories(TamaKirokuFolder); !st) return fail(st);
    const std::string target = TamaKirokuFolder + "売買070920.dat";
    staged.emplace_back(target + ".new~", target);
    bool stopped = false;
    if (platform::Status st = WriteEmptyTradeRecords(staged.back().first, stopped); !st) return fail(st);
    if (stopped) return stop();
  }

  // Free lines, unless the user already has a free-line file.
  prog.Text(prog.L + 100, prog.T + 100, "任意線データーＦｉｌｅの作成。");
  if (!freeLinesThere.Value()) {
    staged.emplace_back(freeLines + ".new~", freeLines);
    bool stopped = false;
    if (platform::Status st = WriteEmptyFreeLines(staged.back().first, prog, stopped); !st) return fail(st);
    if (stopped) return stop();
  }

  prog.Text(prog.L + 100, prog.T + 100, "銘柄Ｆｉｌｅの作成。     　　　　 ");
  MeigaraDataClear();
  if (!ask("銘柄リストを指定\r\r読込銘柄リスト(銘柄List070615.dat)を「Velmora」\r"
              "フォルダーに入れてください。"))
    return stop();
  // No master list to build from ends the creation.
  if (platform::Status st = MeigaraListFileLoad(MeigaraListPath()); !st) return fail(st);
  MeigaraSortByCode(1, MeigaraCount);

  prog.Text(prog.L + 100, prog.T + 100, "株価データＦｉｌｅの作成。              ");
  {
    if (platform::Status st = KabukaFileSetOpen(); !st) return fail(st);
    // Each stock's blocks are written whole or not at all; the run commits in
    // batches so that the held writes stay small.
    platform::Transaction tx;
    const platform::Status st = WriteStoreBlocks(tx, prog);
    KabukaFileSetClose();
    if (!st) return fail(st);
  }
  const double end = platform::Now();
  prog.Text(prog.L + 550, prog.T + 40, "終了時刻：" + TimeText(end));
  prog.Text(prog.L + 550, prog.T + 70, "所要時刻：" + ElapsedText(prog.start, end) + " ");

  const bool done = RunFlag == 1;
  if (done) {
    for (auto& s : staged)
      if (platform::Status st = platform::RenameFile(s.first, platform::ResolvePath(s.second)); !st) return fail(st);
    staged.clear();
  } else {
    dropStaged();
  }
  if (view.ReopenPriceRead) view.ReopenPriceRead();
  tell(done ? DoneText : StopText);
  return done;
}
