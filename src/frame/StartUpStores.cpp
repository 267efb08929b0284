// Start-up steps that read and write the data stores.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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
// Book paths of settings written in another place (a data folder copied or
// moved) are taken into this data folder, kept so (saved at `settingsPath`
// when one is given) and told once.
void BookPathsAdopt(StartUpAsker& ask, const std::string& settingsPath) {
  bool changed = false;
  const std::string told = KouzaFilesAdopt(changed);
  if (changed && !settingsPath.empty())
    if (platform::Status st = TeisuSave(settingsPath); !st) ask.StartWarn(st.Text(), "Velmora");
  if (!told.empty()) ask.StartInform(told, "Velmora");
}

// The settings file's place whose look cannot tell: the defaults in hand,
// saved nowhere (it may hold the user's settings), told by the cause.
void SettingsUnknown(StartUpAsker& ask, const platform::Status& why) {
  TeisuDefaultSet();
  TeisuSaveBlockedPath = platform::ResolvePath(TeisuFilePath);
  ask.StartWarn("設定ファイルを調べられないため、既定の設定で起動します。設定は保存されません。\n" + why.Text(), "Velmora");
}
}  // namespace

void SettingsLoadAtStart(StartUpAsker& ask) {
  const platform::Result<bool> there = store::AnythingAt(TeisuFilePath);
  if (!there) {
    SettingsUnknown(ask, there.status());
    return;
  }
  if (!there.Value()) {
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
  // is set aside; one read whole now (whose colour put right could not be
  // saved, or that could not be looked at or read a moment ago) goes on as
  // read: the settings in hand are its record, never what the load left
  // before it read one.
  std::string bytes;
  const platform::Status read = platform::ReadWholeFile(path, bytes);
  if (read && bytes.size() >= 2 * TeisuRecordSize) {
    std::memcpy(static_cast<void*>(&TeisuRec), bytes.data() + TeisuRecordSize, TeisuRecordSize);
    if (TeisuRec.GamenColor == 0) TeisuRec.GamenColor = TeisuBtnFaceColor;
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
    // set aside under a name nothing has: a name that cannot be looked at
    // stops the setting aside (nothing is renamed over it)
    std::string aside = path + ".破損";
    platform::Result<bool> taken = store::AnythingAt(aside);
    for (int n = 2; taken && taken.Value(); ++n) {
      aside = path + ".破損" + std::to_string(n);
      taken = store::AnythingAt(aside);
    }
    if (platform::Status st = taken ? platform::RenameFile(path, aside) : taken.status(); st) {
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
// Whether a list file's first record is a stock: false when there is no
// file or it holds no record; a failure naming it when it cannot be looked
// at, opened or read.
platform::Result<bool> ListHoldsStocks(const std::string& path) {
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there || !there.Value()) return there;
  platform::RecordFile f(sizeof(MeigaraRecordType));
  if (platform::Status st = f.OpenRead(platform::ResolvePath(path)); !st) return st;
  MeigaraRecordType rec;
  const platform::Result<bool> read = f.ReadOrEnd(1, &rec);
  if (!read || !read.Value()) return read;
  return rec.Code >= 1000 && rec.Code <= 9998;
}
}  // namespace

platform::Result<bool> DeliveredListTakeable(const std::string& df) {
  const platform::Result<bool> delivered = ListHoldsStocks(df + MeigaraNewFileName);
  if (!delivered || delivered.Value()) return delivered;
  const platform::Result<bool> master = ListHoldsStocks(MeigaraListPath());
  if (!master) return master.status();
  return !master.Value();
}

platform::Status TakeOverStores(const std::string& df, StartUpAsker& ask) {
  // Settings that cannot be saved (the file could not be read or looked at)
  // would stop the take-over half way: it waits for a start that can save them.
  if (!TeisuSaveBlockedPath.empty() && platform::ResolvePath(TeisuSaveBlockedPath) == platform::ResolvePath(TeisuFilePath))
    return platform::Status::Error("設定ファイルを保存できないため、配布されたデーターの引き継ぎは行いません。", TeisuFilePath);
  // The delivered files are looked at before anything is taken over: one that
  // cannot be looked at stops the take-over with nothing changed.
  const platform::Result<bool> settings = store::FileAt(df + "定数New.dat");
  if (!settings) return settings.status();
  const platform::Result<bool> pairSettings = store::FileAt(df + "鞘定数New.Dat");
  if (!pairSettings) return pairSettings.status();
  // The settings in hand become the delivered ones, saved once the master
  // list is taken over: a take-over stopped before leaves them as they were.
  const TeisuRecordType kept = TeisuRec;
  auto stopped = [&](const platform::Status& st) {
    TeisuRec = kept;
    return st;
  };
  if (settings.Value()) {
    // The delivered settings, read whole (the file stays as delivered): one
    // that cannot be read stops the take-over (the next start takes it up
    // again); one that holds no settings is told, and the settings stay as
    // they are.
    const std::string delivered = platform::ResolvePath(df + "定数New.dat");
    std::string bytes;
    if (platform::Status st = platform::ReadWholeFile(delivered, bytes); !st) return stopped(st);
    if (bytes.size() < 2 * TeisuRecordSize) {
      ask.StartWarn(platform::Status::Error("設定ファイルを読めませんでした。", delivered).Text(), "Velmora");
    } else {
      std::memcpy(static_cast<void*>(&TeisuRec), bytes.data() + TeisuRecordSize, TeisuRecordSize);
      if (TeisuRec.GamenColor == 0) TeisuRec.GamenColor = TeisuBtnFaceColor;
      BookPathsAdopt(ask, "");
    }
  }
  if (pairSettings.Value()) {
    SayaTeisuDefault();
    if (platform::Status st = SayaTeisuSave(); !st) return stopped(st);
    // Left in place it would reset the pair settings again at the next start.
    if (platform::Status st = platform::DeleteFile(platform::ResolvePath(df + "鞘定数New.Dat")); !st) return stopped(st);
  }
  TeisuRec.RosokuFlags |= 128;
  TeisuRec.KabukaSource = 1;
  TeisuRec.DayAsiCount = 242;
  TeisuRec.WeekAsiCount = 105;
  TeisuRec.NakanukiFlags = 1;
  TeisuRec.GraphType = 4;
  TeisuRec.TouhiBairitu[0] = 30.0f;
  TeisuRec.TouhiBairitu[1] = 25.0f;
  TeisuRec.TouhiBairitu[2] = 10.0f;
  if (platform::Status st = TeisuSave(TeisuFilePath); !st) return stopped(st);
  return {};
}

namespace {
// One file of the installation: where it stands, the size it is made at,
// and how its bytes are made at a name of their own (null: empty records).
struct InstallFile {
  std::string path;
  int64_t size = 0;
  std::function<platform::Status(const std::string& at)> make;
};

// A name of its own beside `path`: a name the start sweeps when the end of
// a run leaves it (a whole-file save's temporary file).
std::string BesideName(const std::string& path) { return platform::ResolvePath(path) + ".tmp~"; }

// Removes what stands at `path`, when anything does.
platform::Status RemoveIfThere(const std::string& path) {
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) return there.status();
  return there.Value() ? platform::DeleteFile(path) : platform::Status();
}

// The file whole: made where nothing stands, its bytes made under a name of
// its own and put at its name whole (a file that came there meanwhile is
// never replaced); finished where it is shorter than made, the bytes past
// its end written in one save (what it holds stays as it is). A file at its
// full size or more is left as it is, and so is one not there unless
// `absentToo`. The file's name is added to `made` when it was made or
// finished. The name of its own goes again with a
// failure (where it cannot, the next start sweeps it); one that cannot be
// removed once the file is whole is told as a failure of its own.
platform::Status InstallFileWhole(const InstallFile& f, bool absentToo, std::vector<std::string>& made) {
  const std::string beside = BesideName(f.path);
  const auto dropped = [&beside](const platform::Status& st) {
    (void)platform::DeleteFile(beside);
    return st;
  };
  // a name taken meanwhile is looked at again; a few times, then told
  for (int tries = 0; tries < 3; ++tries) {
    const platform::Result<platform::FileLook> look = platform::LookAt(f.path);
    if (!look) return look.status();
    const platform::FileLook& now = look.Value();
    if (!now.Absent() && !now.IsFile())
      return platform::Status::Error("インストールするファイルの名前に、ファイルではないものがあります。", f.path);
    const int64_t size = now.Absent() ? -1 : now.size;
    if (size >= f.size || (size < 0 && !absentToo)) return {};
    std::string bytes;
    if (f.make) {
      // made where the start's sweep finds it, should the run end before it is placed
      if (platform::Status st = RemoveIfThere(beside); !st) return st;
      if (platform::Status st = f.make(beside); !st) return dropped(st);
      const platform::Result<platform::FileLook> built = platform::LookAt(beside);
      if (!built) return dropped(built.status());
      if (!built.Value().IsFile() || built.Value().size < f.size)  // a make stopped before its last record
        return dropped(platform::Status::Error("インストールを中断しました。次回の起動時に続けます。", f.path));
      if (size < 0) {
        const platform::Result<bool> placed = platform::RenameFileNew(beside, f.path);
        if (!placed) return dropped(placed.status());
        if (!placed.Value()) {
          if (platform::Status st = platform::DeleteFile(beside); !st) return st;
          continue;
        }
        made.push_back(f.path);
        return {};
      }
      if (platform::Status read = platform::ReadWholeFile(beside, bytes); !read) return dropped(read);
      if (platform::Status st = platform::DeleteFile(beside); !st) return st;
      if (int64_t(bytes.size()) < f.size) return platform::Status::Error("ファイルを読み込めません。", beside);
    } else {
      bytes.assign(size_t(f.size), '\0');
    }
    if (size < 0) {
      const platform::Result<bool> written = platform::WriteFileNew(f.path, bytes);
      if (!written) return written.status();
      if (!written.Value()) continue;
      made.push_back(f.path);
      return {};
    }
    platform::RecordFile file(1);
    if (platform::Status st = file.Open(platform::ResolvePath(f.path)); !st) return st;
    if (platform::Status st = file.WriteMany(size, bytes.data() + size, f.size - size); !st) return st;
    made.push_back(f.path);
    return {};
  }
  return platform::Status::Error("インストールするファイルの名前が使われています。", f.path);
}

// Each of the files whole, in turn; the first that cannot be made stops it.
platform::Status InstallFilesWhole(const std::vector<InstallFile>& files, bool absentToo,
                                   std::vector<std::string>* made) {
  std::vector<std::string> mine;
  std::vector<std::string>& into = made ? *made : mine;
  for (const InstallFile& f : files)
    if (platform::Status st = InstallFileWhole(f, absentToo, into); !st) return st;
  return {};
}

// The records of every code 1001..9999 after record 0.
constexpr int64_t PerCodeFileSize(int64_t perCode, int64_t recordSize) {
  return (int64_t(9999 - 1000) * perCode + 1) * recordSize;
}
}  // namespace

platform::Status FirstInstallStores(const std::string& df, platform::Canvas* canvas, std::vector<std::string>* made,
                                    bool absentToo) {
  return InstallFilesWhole(
      {{TamaKirokuFolder + BaibaiFileName, PerCodeFileSize(BaibaiBlockSize, BaibaiRecordSize),
        [canvas](const std::string& at) { return BaibaiFileMakeAt(canvas, at); }},
       {df + FreeLineFileName, PerCodeFileSize(FreeLineMax, FreeLineRecordSize),
        [canvas](const std::string& at) { return FreeLineFileCreateAt(canvas, at); }}},
      absentToo, made);
}

platform::Status InstallFilesMake(std::vector<std::string>* made, bool absentToo) {
  // 1001 empty records each; "低位_1.Day", whose presence marks a finished
  // installation, last of all
  return InstallFilesWhole({{DataFolder + "低位_1.Wek", 1001 * 8, nullptr},
                            {DataFolder + "騰落.day", 1001 * 32, nullptr},
                            {DataFolder + "低位_1.Day", 1001 * 8, nullptr}},
                           absentToo, made);
}

platform::Status InstallFilesFinish(const std::string& df, platform::Canvas* canvas, std::vector<std::string>* made,
                                    bool absentToo) {
  if (platform::Status st = FirstInstallStores(df, canvas, made, absentToo); !st) return st;
  return InstallFilesMake(made, absentToo);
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
  // ring upkeep once the daily file holds more than its header (none when
  // its size cannot be told: that is told)
  const platform::Result<int64_t> daily = FileSizeOf(DataFolder + "株日_1.DAY");
  if (!daily) return st.Keep(daily.status());
  if (daily.Value() > 10000) {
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
