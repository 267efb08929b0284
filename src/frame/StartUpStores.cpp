// Start-up steps that read and write the data stores.
#include <string>

#include "app/AppState.h"
#include "frame/StartUp.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "store/FreeLineIO.h"
#include "store/HttpGet.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/BaibaiIO.h"
#include "store/DataPath.h"
#include "util/DateCalc.h"

bool QuoteModeDecide(int32_t today, int minutes, int32_t latest, bool& warn) {
  warn = false;
  if (PrevTradingDay(today) > latest) {
    warn = true;
    return false;
  }
  return TradingDayOnOrBefore(today) > latest && minutes > 540;
}

bool QuoteModeCheck(platform::Asker& ask) {
  CurrentQuoteMode = 0;
  bool warn = false;
  bool live = QuoteModeDecide(platform::Today(), platform::TimeOfDaySeconds() / 60, LatestDataDate, warn);
  if (warn && PrevDayWarned == 0) {
    PrevDayWarned = 1;
    ask.Inform("前日株価が未だ読み込まれていません。");
  }
  if (live) CurrentQuoteMode = 1;
  return live;
}

namespace {
bool Exists(const std::string& path) { return platform::FileExists(platform::ResolvePath(path)); }

// Book paths of settings written in another place (a data folder copied or
// moved) are taken into this data folder, kept so and told once.
void BookPathsAdopt(StartUpAsker& ask, const std::string& settingsPath) {
  bool changed = false;
  const std::string told = KouzaFilesAdopt(changed);
  if (changed)
    if (platform::Status st = TeisuSave(settingsPath); !st) ask.StartWarn(st.Text(), "Velmora");
  if (!told.empty()) ask.StartInform(told, "Velmora");
}
}  // namespace

void SettingsLoadAtStart(StartUpAsker& ask) {
  if (!Exists(TeisuFilePath)) {
    // the record in hand goes on (after a change of folder: the folder
    // left's), its books those of this folder
    BookPathsAdopt(ask, TeisuFilePath);
    return;
  }
  const std::string path = platform::ResolvePath(TeisuFilePath);
  const platform::Status loaded = TeisuLoad(path);
  if (loaded) {
    BookPathsAdopt(ask, path);
    return;
  }
  // Only a file read whole that holds no settings is damaged. One that
  // cannot be read (refused, a read error) is told by its cause, and nothing
  // is set aside; one read whole whose colour put right could not be saved
  // goes on as read.
  std::string bytes;
  const platform::Status read = platform::ReadWholeFile(path, bytes);
  if (read && bytes.size() >= 2 * TeisuRecordSize) {
    ask.StartWarn(loaded.Text(), "Velmora");
    BookPathsAdopt(ask, path);
    return;
  }
  TeisuDefaultSet();
  if (!read) {
    TeisuSaveBlockedPath = path;
    ask.StartWarn("設定ファイルを読めないため、既定の設定で起動します。設定は保存されません。\n" + read.Text(), "Velmora");
    return;
  }
  // The damaged file is never deleted: the user may set it aside under a
  // free name and start afresh, or keep it where it is and save nothing.
  if (ask.StartAsk("設定ファイルを読めませんでした。\n" + path +
                       "\n\n壊れたファイルを別名で残し、既定の設定で始めますか？\n"
                       "（「いいえ」：既定の設定で起動し、設定は保存しません。次回も同じ確認をします。）",
                   "Velmora")) {
    std::string aside = path + ".破損";
    for (int n = 2; platform::FileExists(aside) || platform::DirectoryExists(aside); ++n)
      aside = path + ".破損" + std::to_string(n);
    if (platform::Status st = platform::RenameFile(path, aside); st) {
      ask.StartInform("壊れた設定ファイルを次の名前で残しました。既定の設定で始めます。\n" + aside, "Velmora");
      return;
    } else {
      ask.StartWarn(st.Text(), "Velmora");
    }
  }
  TeisuSaveBlockedPath = path;
  ask.StartWarn("既定の設定で起動します。設定は保存されません。\n" + path, "Velmora");
}

namespace {
// Whether a list file's first record is a stock.
bool ListHoldsStocks(const std::string& path) {
  platform::RecordFile f(sizeof(MeigaraRecordType));
  MeigaraRecordType rec;
  if (!f.OpenRead(platform::ResolvePath(path)) || !f.Read(1, &rec)) return false;
  return rec.Code >= 1000 && rec.Code <= 9998;
}
}  // namespace

bool DeliveredListTakeable(const std::string& df) {
  return ListHoldsStocks(df + MeigaraNewFileName) || !ListHoldsStocks(MeigaraListPath());
}

platform::Status TakeOverStores(const std::string& df, StartUpAsker& ask) {
  if (Exists(df + "定数New.dat")) {
    // A delivered settings file that cannot be read: the settings stay as they are.
    if (platform::Status st = TeisuLoad(platform::ResolvePath(df + "定数New.dat")); !st)
      ask.StartWarn(st.Text(), "Velmora");
    else
      BookPathsAdopt(ask, TeisuFilePath);
  }
  if (Exists(df + "鞘定数New.Dat")) {
    SayaTeisuDefault();
    if (platform::Status st = SayaTeisuSave(); !st) return st;
    // Left in place it would reset the pair settings again at the next start.
    if (platform::Status st = platform::DeleteFile(platform::ResolvePath(df + "鞘定数New.Dat")); !st) return st;
  }
  if (platform::Status st = MeigaraListMigrate(); !st) return st;
  TeisuRec.RosokuFlags |= 128;
  TeisuRec.KabukaSource = 1;
  TeisuRec.DayAsiCount = 242;
  TeisuRec.WeekAsiCount = 105;
  TeisuRec.NakanukiFlags = 1;
  TeisuRec.GraphType = 4;
  TeisuRec.TouhiBairitu[0] = 30.0f;
  TeisuRec.TouhiBairitu[1] = 25.0f;
  TeisuRec.TouhiBairitu[2] = 10.0f;
  return TeisuSave(TeisuFilePath);
}

platform::Status FirstInstallStores(const std::string& df, platform::Canvas* canvas) {
  if (!Exists(TamaKirokuFolder + "売買070920.dat"))
    if (platform::Status st = BaibaiFileMake(canvas); !st) return st;
  if (!Exists(df + "RegFreeLine.dat")) return FreeLineFileCreate(canvas);
  return {};
}

platform::Status StartValuesSet() {
  platform::Status st;
  TeisuRec.SimDispFlags &= static_cast<uint8_t>(~16);
  TeisuRec.KabukaSource = 1;
  HiashiGeneration = -1;
  ShuashiGeneration = -1;
  CurBarIndex = AshiCapacity();
  if (TeisuRec.GraphType == 0) TeisuRec.GraphType = 4;
  PrintScale = 1.0f;
  MemoTargetFile.clear();
  if (TeisuRec.StartScreen == 0) {
    TeisuRec.StartScreen = static_cast<uint8_t>(AppMode + 1);
    st = TeisuSave(TeisuFilePath);  // the value holds for this run either way
  }
  // ring upkeep once the daily file holds more than its header
  if (FileSizeOf(DataFolder + "株日_1.DAY") > 10000) {
    if (platform::Status open = KabukaFileSetOpen(); !open) return st.Keep(open);
    st.Keep(KabukaRingPosRebuild());
    KabukaFileSetClose();
  }
  return st;
}

platform::Status EveryRunStores() {
  CurMeigaraCode = 1001;
  CurMeigaraSlot = 1;
  return KabukaLoad(1001, 1, 1000, 1000);
}

platform::Status PairSettingsEveryRun() {
  if (platform::Status st = SayaTeisuLoad(); !st) return st;
  SayaTeisu.DispFlags = 7;
  return SayaTeisuSave();
}

platform::Status StartScreenSave(int screen) {
  TeisuRec.StartScreen = static_cast<uint8_t>(screen);
  return TeisuSave(TeisuFilePath);
}
