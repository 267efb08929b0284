#include "frame/StartUp.h"

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/WriteRefusal.h"
#include "store/DataPath.h"
#include "store/HttpGet.h"
#include "store/IndexSlot.h"
#include "store/ListIO.h"
#include "store/StoreCommon.h"
#include "store/WebHosts.h"

const char* const GuardText1 = "「Velmora」を一旦終了し、";
const char* const GuardText2 = "株価蓄積ファイルをインストールしてください。";
const char* const GuardReadText1 = "株価データーが未だ読み込まれていません。";
const char* const GuardReadText2 = "「F1株価読込」で株価データーを読み込んでください。";

platform::Status NewsletterFetchDefault(const std::string& url, const std::string& path) {
  if (UrlFetch(url, path).outcome != UrlFetchOutcome::Saved) return platform::Status::Error("QVZ通信を取得できませんでした。", url);
  const platform::Result<bool> saved = store::FileAt(path);
  if (!saved) return saved.status();
  if (!saved.Value()) return platform::Status::Error("QVZ通信を取得できませんでした。", url);
  return {};
}

FormBounds MainFormStartBounds(int screenWidth, int screenHeight) {
  FormBounds b;
  b.height = MainFormHeight != 0 ? MainFormHeight
                                 : (screenHeight >= 768 ? 748 : static_cast<int>(screenHeight * 0.975));
  b.width = MainFormWidth != 0 ? MainFormWidth : (screenHeight >= 768 ? 1024 : static_cast<int>(b.height * 1.3));
  b.top = MainFormTop != 0 ? MainFormTop : static_cast<int>((screenHeight - b.height) * 0.5 * 0.8);
  b.left = MainFormLeft != 0 ? MainFormLeft : static_cast<int>((screenWidth - b.width) * 0.5);
  return b;
}

bool MainFormRemember(const FormBounds& cur, int screenWidth, int screenHeight) {
  if (cur.height == 0 || cur.width == 0 || cur.left == 0) return false;
  MainFormHeight = cur.height;
  MainFormWidth = cur.width;
  if (cur.top < screenHeight && cur.left > 0) {
    MainFormTop = cur.top;
    MainFormLeft = cur.left;
  } else {
    MainFormTop = static_cast<int>((screenHeight - cur.height) * 0.5);
    MainFormLeft = static_cast<int>((screenWidth - cur.width) * 0.5);
  }
  return true;
}

FormBounds MainFormRestoreBounds(int screenWidth, int screenHeight) {
  FormBounds b;
  b.height = MainFormHeight != 0 ? MainFormHeight : 756;
  b.width = MainFormWidth != 0 ? MainFormWidth : 1032;
  b.top = MainFormTop != 0 ? MainFormTop : static_cast<int>((screenHeight - b.height) * 0.5 * 0.8);
  b.left = MainFormLeft != 0 ? MainFormLeft : static_cast<int>((screenWidth - b.width) * 0.5);
  return b;
}

std::vector<std::string> PriceGuardLines(const std::string& dataFolder) {
  // the installation writes "低位_1.Day" last: with it, only the read is
  // missing (what is shown only: a file that cannot be looked at shows the
  // installation's text)
  if (const platform::Result<bool> installed = store::FileAt(dataFolder + "低位_1.Day"); installed && installed.Value())
    return {GuardReadText1, GuardReadText2};
  return {GuardText1, GuardText2};
}

bool InstalledPricesReady(const std::string& dataFolder) {
  MenuCheckPath = dataFolder + "株日_9.DAY";
  // What the menu offers only: a file that cannot be looked at counts as not
  // installed, and the item refuses (nothing is written either way).
  const platform::Result<platform::FileLook> look = platform::LookAt(MenuCheckPath);
  return look && look.Value().IsFile() && look.Value().size != 0;
}

bool VerKeyFeed(std::string& scratch, int vk) {
  switch (vk) {
    case 'V': scratch = "V"; break;
    case 'E': if (scratch == "V") scratch = "Ve"; break;
    case 'R':
      if (scratch.empty()) scratch = "R";
      else if (scratch == "Ve") scratch = "Ver";
      break;
    default: return false;
  }
  if (scratch == "Ver") {
    scratch.clear();
    return true;
  }
  return false;
}

std::vector<std::string> VersionLines(uint8_t appMode, const std::string& versionText, int32_t buildDateNo) {
  return {"Ver          : " + versionText, appMode == 1 ? "鞘取法" : "Velmora法",
          "製作期日　： " + std::to_string(buildDateNo)};
}

std::string MakeVersionText(int32_t versionNo, int32_t subNo) {
  std::string t = "Ver" + std::to_string(versionNo);
  if (subNo > 0) t += "-" + std::to_string(subNo);
  return t;
}

std::string NewsletterText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "\r" + l;
  return text;
}

namespace {

std::string TrimCtl(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

}  // namespace

bool NewsletterChanged(const std::string& text, const std::string& previous) {
  return TrimCtl(text) != TrimCtl(previous);
}

std::string NewsletterUrl() { return WebUrl(webhost::Newsletter, "Kabuka/QVZTushin"); }

platform::Status NewsletterFetchInto(const std::string& path) {
  const std::string url = NewsletterUrl();
  if (url.empty() || !NewsletterFetch)
    return platform::Status::Error("QVZ通信の接続先が設定されていません。（" + std::string(WebHostsFileName) + "）");
  // an old copy that cannot be removed (or looked at) would pass for a fresh one
  const platform::Result<bool> old = store::FileAt(path);
  if (!old) return old.status();
  if (old.Value())
    if (platform::Status st = platform::DeleteFile(path); !st) return st;
  if (platform::Status st = NewsletterFetch(url, path); !st) {
    // an error page is no newsletter (what stays of it is never read: the
    // next fetch removes it first, or refuses while it cannot look at it)
    if (const platform::Result<bool> left = store::FileAt(path); left && left.Value()) (void)platform::DeleteFile(path);
    return st;
  }
  const platform::Result<bool> fetched = store::FileAt(path);
  if (!fetched) return fetched.status();
  if (!fetched.Value()) return platform::Status::Error("QVZ通信を取得できませんでした。", url);
  return {};
}

std::string NewsletterCheck(const std::string& dataFolder) {
  std::string former = dataFolder + "株価/QVZTushinFormer.txt";
  std::string fresh = dataFolder + "株価/QVZTushin.txt";
  std::string previous;
  bool hadPrevious = false;
  std::vector<std::string> lines;
  std::string formerPath = platform::ResolvePath(former);
  // A former issue that cannot be looked at passes the check over in silence
  // (nothing is fetched over it, nothing renamed onto it).
  const platform::Result<bool> formerThere = store::FileAt(formerPath);
  if (!formerThere) return "";
  if (formerThere.Value() && platform::ReadTextLines(formerPath, lines)) {
    previous = NewsletterText(lines);
    hadPrevious = true;
  }
  // At start-up a newsletter that cannot be fetched is passed over in silence.
  if (!NewsletterFetchInto(fresh)) return "";
  lines.clear();
  if (!platform::ReadTextLines(fresh, lines)) return "";
  std::string text = NewsletterText(lines);
  bool show = !hadPrevious || NewsletterChanged(text, previous);
  // The rename replaces the former copy. When it fails the text counts as
  // new again at the next start: it is shown once more, nothing is lost.
  if (formerThere.Value()) former = formerPath;
  (void)platform::RenameFile(fresh, former);
  return show ? text : "";
}

platform::Result<std::string> NewsletterFetchText(const std::string& dataFolder) {
  const std::string fresh = dataFolder + "株価/QVZTushin.txt";
  if (platform::Status st = NewsletterFetchInto(fresh); !st) return st;
  std::vector<std::string> lines;
  if (platform::Status st = platform::ReadTextLines(fresh, lines); !st)
    return platform::Status::Error("QVZ通信を取得できませんでした。", st.Text());
  return NewsletterText(lines);
}

std::string NewsletterButtonText(const std::string& dataFolder) {
  platform::Result<std::string> text = NewsletterFetchText(dataFolder);
  return text ? std::move(text).Value() : text.status().Message();
}

const std::vector<std::string>& InstallSubFolders() {
  static const std::vector<std::string> folders = {
      "玉帳記録", "玉帳原稿",   "メモ",       "株価",       "フリーライン保存", "ＳＩＭ成績",
      "ＳＩＭ成績Ｂ", "ＳＩＭ成績Ｄ", "ＳＩＭ成績Ｇ", "ＳＩＭ成績Ｗ", "鞘",               "鞘成績",
      "鞘成績Ｂ", "鞘成績Ｄ",   "鞘成績Ｇ",   "鞘成績Ｗ"};
  return folders;
}

const char* const UnfinishedTakeOverText = "配布されたデーターの引き継ぎが終わっていません。";
const char* const UnfinishedInstallText = "株式データーの格納領域の作成が終わっていません。";
const char* const UnfinishedAdvice =
    "Velmora を一旦終了し、もう一度起動すると続きを行います。\rそれまで、このデータフォルダーには書き込みません。";

platform::Status UnlessUnfinished(const platform::Status& st) {
  // the refusal names why (a save that tells it in words of its own keeps them)
  const std::string& why = StartUpState.Unfinished;
  if (!st && !why.empty() && (platform::IsFolderWriteRefusal(st) || st.Text().find(why) != std::string::npos))
    return {};
  return st;
}

namespace {
// The files of an installation made finished (those not there stay so),
// and what was made told.
platform::Status InstallationFinish(StartUpView& view) {
  std::vector<std::string> made;
  const platform::Status st = InstallFilesFinish(DataFolder, view.MainCanvas(), &made, false);
  if (made.empty()) return st;
  // the makers' progress lines go where they were drawn
  store::PerCodeProgressClear(view.MainCanvas());
  std::string names;
  for (const std::string& path : made)
    names += "\r" + (path.rfind(DataFolder, 0) == 0 ? path.substr(DataFolder.size()) : path);
  view.StartInform("前回のインストールが途中で終わっていたため、次のファイルを作り終えました。" + names, "");
  return st;
}
}  // namespace

platform::Status InstalledFilesFinish(StartUpView& view) {
  const platform::Result<bool> installed = store::AnythingAt(DataFolder + "低位_1.Day");
  if (!installed) return installed.status();
  return installed.Value() ? InstallationFinish(view) : platform::Status();
}

platform::Status DeliveredTakeOver(StartUpView& view) {
  const std::string& df = DataFolder;
  // The delivered list becomes the master list last of all: until then
  // "銘柄New.dat" stays, and a take-over stopped on the way (a failure, the
  // end of the process) is taken up again by the next start, each step
  // finding done what was done.
  // delivered settings and pair settings, forced values
  if (platform::Status st = TakeOverStores(df, view); !st) return st;
  ListTitle = "活動銘柄";
  // Each step is decided by a look at what it makes or replaces; one that
  // cannot tell stops the take-over there: the user's basic pair list and
  // installed files are never replaced or emptied on a guess.
  for (const std::string& sub : InstallSubFolders()) {
    const platform::Result<bool> there = store::FolderAt(df + sub);
    if (!there) return there.status();
    if (!there.Value())
      if (platform::Status st = platform::ForceDirectories(df + sub); !st) return st;
  }
  const std::string basicNew = platform::ResolvePath(df + "鞘基本New.dat");
  const platform::Result<bool> delivered = store::FileAt(basicNew);
  if (!delivered) return delivered.status();
  if (delivered.Value()) {
    const platform::Result<bool> basic = store::AnythingAt(SayaFolder + "鞘基本.TRY");
    if (!basic) return basic.status();
    if (!basic.Value())
      if (platform::Status st = platform::RenameFile(basicNew, SayaFolder + "鞘基本.TRY"); !st) return st;
  }
  // the installation asked for where none was made, finished where one was
  const platform::Result<bool> installed = store::AnythingAt(df + "低位_1.Day");
  if (!installed) return installed.status();
  if (!installed.Value()) {
    if (platform::Result<bool> made = FirstInstall(view); !made) return made.status();
  } else if (platform::Status st = InstallationFinish(view); !st) {
    return st;
  }
  return MeigaraListMigrate();
}

const char* const InstallPendingFileName = "インストール保留.txt";
const char* const InstallPendingText = "株式データーの格納領域は未だ作成されていません。次回の起動時に作成を確認します。";

platform::Result<bool> InstallPending(const std::string& dataFolder) {
  const platform::Result<bool> marked = store::FileAt(dataFolder + InstallPendingFileName);
  if (!marked || !marked.Value()) return marked;
  const platform::Result<bool> installed = store::AnythingAt(dataFolder + "低位_1.Day");
  if (!installed) return installed.status();
  return !installed.Value();
}

platform::Result<bool> FirstInstall(StartUpView& view) {
  const std::string& df = DataFolder;
  const std::string pending = platform::ResolvePath(df + InstallPendingFileName);
  if (!view.StartAsk(
          "新規に「Velmora」をインストールする時に、株式データーの格納領域を作成します。\r\r"
          "（作成は新規インストール時にのみ一回だけ実行します。）\r\r"
          "インストールが完了して、表紙画面が立ち上がるまで少し時間が掛かる場合があります。",
          "")) {
    // Nothing is created; the mark brings the question back at the next start
    // (made only where none is known to be). Without it the take-over stops
    // here, told: the delivered list stays, and the next start asks again.
    const platform::Result<bool> marked = store::AnythingAt(pending);
    if (!marked) return marked.status();
    if (!marked.Value())
      if (platform::Status st = platform::WriteTextLines(pending, {InstallPendingText}); !st) return st;
    return false;
  }
  const int x = static_cast<int>(view.FormWidth() * 0.5 - 100);
  const int y = static_cast<int>(view.FormHeight() * 0.07);
  int keep = view.CanvasFontSize();
  view.SetCanvasFontSize(16);
  view.CanvasTextOut(x, y, "「Fenwarp」新規インストール。");
  view.SetCanvasFontSize(keep);
  view.SetCanvasFontSize(12);
  // each file whole, "低位_1.Day" last: it tells the installation was made
  // (one stopped before it is asked for again at the next start, and what
  // was made whole stays)
  const platform::Status made = InstallFilesFinish(df, view.MainCanvas());
  // the files' progress lines and counters go where they were drawn
  store::PerCodeProgressClear(view.MainCanvas());
  if (!made) return made;
  view.SetCanvasFontSize(16);
  view.CanvasTextOut(x, y, "インストールが終了しました。" + std::string(50, ' '));
  const int x2 = static_cast<int>(view.FormWidth() * 0.5 - 50);
  const int h = view.FormHeight();
  view.CanvasTextOut(x2, static_cast<int>(h * 0.15), std::string(150, ' '));
  view.CanvasTextOut(x2, static_cast<int>(h * 0.15 + 20), std::string(50, ' '));
  view.CanvasTextOut(x2, static_cast<int>(h * 0.15 + 50), std::string(50, ' '));
  // a stale mark asks nothing (one that cannot be looked at stays, told: the
  // installed files are there, and a mark without them is all it asks by)
  if (const platform::Result<bool> marked = store::FileAt(pending); !marked)
    view.StartWarn(marked.status().Text(), "");
  else if (marked.Value())
    if (platform::Status st = platform::DeleteFile(pending); !st) view.StartWarn(st.Text(), "");
  std::string font = view.CanvasFontName();
  if (font != "HG正楷書体-PRO") {
    view.ShowFontHint(font);
    view.SetCanvasFontName("有澤楷書 標準");
  }
  return true;
}

platform::Status StartUpOnce(const std::string& currentDir, StartUpView& view) {
  if (StartupDone == 1) return {};
  SetDataFolder(currentDir);
  AppDrive.clear();  // no drive letters here
  const platform::Status st = DataFolderStart(view, true);
  // a folder that cannot be entered stops the start; one left unfinished is
  // started, to be read (the newsletter, which it would keep, waits)
  if (!st && StartUpState.Unfinished.empty()) return st;
  if (st) {
    std::string news = NewsletterCheck(DataFolder);
    if (!news.empty()) view.ShowNewsletter(news);
  }
  StartupDone = 1;
  return st;
}

namespace {
// A delivered distribution taken over, a first installation declined before
// asked again, or an installation made before finished. What cannot be
// looked at (the delivered list, the lists the take-over decides by) leaves
// the take-over for the next start: nothing is taken over or made on a
// guess. A failure of a take-over (or of whether one is due) or of an
// installation names in `unfinished` what it left unfinished.
platform::Status DeliveredOrPendingInstall(StartUpView& view, const char*& unfinished) {
  WorkFileName = DataFolder + "銘柄New.dat";
  unfinished = UnfinishedTakeOverText;
  const platform::Result<bool> delivered = store::FileAt(WorkFileName);
  if (!delivered) return delivered.status();
  if (delivered.Value()) {
    const platform::Result<bool> takeable = DeliveredListTakeable(DataFolder);
    if (!takeable) return takeable.status();
    if (takeable.Value()) return DeliveredTakeOver(view);
    view.StartWarn(WorkFileName + " に銘柄がありません。\r銘柄リストと設定は今のまま使います。", "");
    return {};
  }
  unfinished = UnfinishedInstallText;
  const platform::Result<bool> pending = InstallPending(DataFolder);
  if (!pending) {
    // whether to ask waits for a start that can tell; nothing is taken over meanwhile
    view.StartWarn(pending.status().Text() + "\rインストールの確認は次回の起動時に行います。", "");
    return {};
  }
  if (pending.Value()) return FirstInstall(view).status();
  return InstalledFilesFinish(view);
}
}  // namespace

platform::Status DataFolderStart(StartUpView& view, bool firstStart) {
  // what was left unfinished is decided afresh
  StartUpState.Unfinished.clear();
  platform::FolderLockWithholdWrites(DataFolder, "");
  platform::JournalHomeSet(DataFolder);  // saves touching the data folder keep their journals in it
  // A folder that cannot be listed is passed over by each sweep of the start and told once.
  const platform::ListingSkipsToldOnce tellOnce;
  // Saves that the end of the last run cut short are undone before any file is read, in
  // every folder of the data folder's own; the folder of a book kept outside it that such a
  // save wrote is taken first, beside the data folder (before the book is loaded).
  if (platform::Status st = platform::JournalRecoverWithSubfolders(DataFolder); !st) view.StartWarn(st.Text(), "");
  // Whole-file saves the end of the last run cut short left their temporary files, at any depth.
  if (platform::Status st = platform::RemoveAtomicSaveLeftovers(DataFolder); !st) view.StartWarn(st.Text(), "");
  SettingsLoadAtStart(view);
  // A take-over or an installation that stops leaves the folder to be read,
  // never written, until a start finishes it (a price read would register
  // its stocks into a list the take-over then sets aside, a setting saved
  // would be replaced by the delivered ones): the rest of the start goes on,
  // what it would write refused as a folder that refuses writes is (told
  // once, here).
  const char* what = nullptr;
  platform::Status unfinished = DeliveredOrPendingInstall(view, what);
  if (!unfinished) {
    StartUpState.Unfinished = what;
    std::string why = what, told = UnfinishedAdvice;
    why.append("\r").append(UnfinishedAdvice);
    told.append("\n").append(unfinished.Text());
    platform::FolderLockWithholdWrites(DataFolder, why);
    unfinished = platform::Status::Error(what, told);
  }
  const auto warn = [&view](const platform::Status& st) {
    if (platform::Status told = UnlessUnfinished(st); !told) view.StartWarn(told.Text(), "");
  };
  // a data folder that cannot be looked at stops the start here
  const platform::Result<bool> there = store::FolderAt(DataFolder);
  if (!there) return there.status();
  if (!there.Value())
    if (platform::Status st = platform::ForceDirectories(DataFolder); !st) return st;
  // The folder the trade records are read from, made when the folder came without it.
  warn(BookFolderMake());
  // The reference index back at its own slot before anything reads it there.
  if (platform::Result<std::string> moved = IndexSlotRepair(); !moved)
    warn(moved.status());
  else if (!moved.Value().empty())
    view.StartInform(moved.Value(), "");
  VersionText = MakeVersionText(VersionNo, VersionSubNo);
  TodayDate = platform::Today();
  // a change of folder keeps the bar kind the chart shows
  if (firstStart) CurAshi = AshiType::Day;
  // A start value that could not be saved is told; the run goes on.
  warn(StartValuesSet());
  // Without the file every web source counts as not configured.
  warn(WebHostsLoad(DataFolder));
  return unfinished;
}
