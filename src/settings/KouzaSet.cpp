#include "settings/KouzaSet.h"

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaBookFile.h"
#include "book/TamaStore.h"
#include "chart/ChartDraw.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "settings/TeisuSetCore.h"
#include "store/DataPath.h"
#include "store/StoreCommon.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

const char* const SyokenUrlNotice = "http:// か https:// で始まるアドレスだけがブラウザで開けます。";

namespace {

constexpr size_t kNameBytes = 20;      // account and group names
constexpr size_t kBareNameBytes = 20;  // a book file's name without folder and extension
constexpr size_t kFolderBytes = 80;    // its folder and extension

const char* const kLetters[8] = {"Ａ", "Ｂ", "Ｃ", "Ｄ", "Ｅ", "Ｆ", "Ｇ", "Ｈ"};

bool SameFile(const std::string& a, const std::string& b) {
  return platform::ResolvePath(a) == platform::ResolvePath(b);
}

// Whether a book path may become account k's book; says why not.
bool BookFree(platform::Asker& ask, const std::string& path, int k) {
  if (TamaAccountUsingFile(path, k) != 0) {
    ask.Inform(path + "は他の口座の玉帳です。別の名前を指定してください。");
    return false;
  }
  return true;
}

void WithTam(std::string& path) {
  if (path.find(".TAM") == std::string::npos) path += ".TAM";
}

}  // namespace

std::vector<KouzaBoxes> KouzaCreateFill() {
  std::vector<KouzaBoxes> rows;
  for (int k = 1; k <= TamaAccountCount; ++k) {
    CurAccountNo = static_cast<uint8_t>(k);
    const std::string file = platform::PathLeaf(TamaKozaFileGet(k));
    rows.push_back({file, BareFileName(file)});
  }
  CurAccountNo = 0;
  return rows;
}

std::string KouzaNameLoad(int k, platform::Status& status) {
  status = {};
  // Looking writes nothing: the book's file and the book in memory stay as
  // they are, and a missing book shows the name a new one would carry (its
  // file's own), without being made.
  const std::string path = TamaKozaFileGet(k);
  if (!IsTamaPath(path)) return std::string();
  // what is shown only: a book that cannot be looked at shows no name, and
  // the window tells why
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) {
    status = look.status();
    return std::string();
  }
  if (look.Value().Absent() || (look.Value().IsFile() && look.Value().size == 0)) return BareFileName(path);
  TamaHeaderRecordType h;
  if (!TamaHeaderRead(path, h)) return std::string();
  return h.FileName.Get();
}

std::vector<std::string> KouzaNamesLoad(platform::Status& status) {
  std::vector<std::string> names;
  status = {};
  for (int k = 1; k <= TamaAccountCount; ++k) {
    platform::Status st;
    names.push_back(KouzaNameLoad(k, st));
    status.Keep(st);
  }
  return names;
}

std::string KouzaFileSafeName(const std::string& name) {
  std::string s;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    s += (ch == '/' || ch == '\\' || ch == ':' || c < 0x20 || c == 0x7F) ? '_' : ch;
  }
  for (size_t p = s.find(".."); p != std::string::npos; p = s.find("..")) s.replace(p, 2, "__");
  return s;
}

std::string KouzaNameSet(platform::Asker& ask, uint8_t k, const std::string& current) {
  if (k < 1 || k > TamaAccountCount) k = 1;
  TeisuStr<100>& field = TeisuRec.Kouza[k - 1].KouzaFile;
  std::string proposed = current;
  if (proposed.empty()) {
    if (!field.Empty()) {
      proposed = BareFileName(field.Get());
    } else {
      if (platform::Status st = TamaKozaFileSet(k, TamaKirokuFolder + TamaDefaultFileName(k)); !st) {
        ask.Warn(st.Text());
        return current;
      }
      proposed = BareFileName(TamaDefaultFileName(k));
    }
  }
  const std::string answer = ask.Input("玉帳口座名記入", "口座名を記入(全角１０文字以内)", proposed);
  const std::string n = platform::CutToSjisBytes(answer, kNameBytes);
  const std::string shownBefore = current.empty() ? proposed : current;

  // The account's book afterwards ("" for its default book again). The book
  // in memory is never pointed anywhere: a rename of its file moves it with
  // the file (TamaBookRenamed), so a window showing it writes it there.
  std::string book;
  const std::string oldField = field.Get();
  if (n.empty()) {
    // back to the default book, unless another account has taken it
    if (!BookFree(ask, TamaKirokuFolder + TamaDefaultFileName(k), k)) {
      field.Set(oldField);
      return shownBefore;
    }
    field.Set("");
  } else {
    const std::string from = TamaKozaFileGet(k);
    const std::string to = platform::FolderPrefixOf(from) + KouzaFileSafeName(n) + ".TAM";
    book = from;
    // the settings keep the new name whole, or the book is not moved to it
    if (platform::Status st = TamaKozaFileFits(to); !st) {
      ask.Warn(st.Text() + "\n口座名を短くしてください。");
      return shownBefore;
    }
    if (!SameFile(from, to)) {
      // The book moves only where both names are known: a name taken, or
      // one that cannot be looked at, leaves the account as it was.
      const platform::Result<bool> taken = store::AnythingAt(to);
      const platform::Result<bool> held = taken ? store::FileAt(from) : taken;
      if (!held) {
        ask.Warn(held.status().Text());
        return shownBefore;
      }
      if (taken.Value()) {
        ask.Inform(to + "は存在します。口座名設定で指定してください。");
        return shownBefore;
      }
      if (!BookFree(ask, to, k)) return shownBefore;
      if (held.Value()) {
        if (platform::Status st = TamaBookRename(from, to); !st) {
          ask.Warn(st.Text());
          return shownBefore;
        }
        TamaBookRenamed(from, to);
      }
      book = to;
    }
    if (platform::Status st = TamaKozaFileSet(k, book); !st) {
      ask.Warn(st.Text());
      return shownBefore;
    }
  }
  if (platform::Status st = TeisuSave(TeisuFilePath); !st) ask.Warn(st.Text(), "Velmora");

  if (!book.empty()) {
    book = TamaKozaFileGet(k);
    platform::Status st = TamaBookFileEnsure(book);
    TamaHeaderRecordType h;
    if (st && TamaHeaderRead(book, h)) st = TamaHeaderNameWrite(book, n, kNameBytes);
    // the account is renamed all the same; the book keeps its old name inside
    if (!st) ask.Warn(st.Text());
  }
  return n;
}

std::string KouzaFileBoxText(const std::string& path) {
  if (!TamaKirokuFolder.empty() && path.rfind(TamaKirokuFolder, 0) == 0) return path.substr(TamaKirokuFolder.size());
  return path;
}

std::string KouzaFileSelect(platform::Asker& ask, const std::string& current) {
  if (TeisuDialogFolder.empty()) TeisuDialogFolder = TamaKirokuFolder;
  // a folder that cannot be made (or looked at: it is not made then) leaves
  // the dialog to start elsewhere
  if (const platform::Result<bool> there = store::FolderAt(TeisuDialogFolder); there && !there.Value())
    (void)platform::ForceDirectories(TeisuDialogFolder);
  auto chosen = ask.OpenFileName("玉帳ファイルの選択", TeisuDialogFolder,
                                "玉帳ファイル (*.TAM)|*.TAM|すべてのファイル (*.*)|*.*");
  if (!chosen || chosen->empty()) return current;
  TeisuDialogFolder = platform::FolderPrefixOf(*chosen);
  return *chosen;
}

bool KouzaFileNameCheck(platform::Asker& ask, std::string& path) {
  for (;;) {
    const std::string bare = BareFileName(path);
    const size_t bareLen = platform::SjisLength(bare);
    std::string question;
    if (bareLen > kBareNameBytes) {
      question = bare + "\nファイル名文字数: " + std::to_string(platform::SjisLength(platform::PathLeaf(path))) +
                 "\nファイル名：全角１０文字半角２０文字以内に変更して下さい。";
    } else {
      // what the settings record keeps: the path within the data folder, or the whole path
      const size_t rest = platform::SjisLength(TamaKozaFileKept(path)) - bareLen;
      if (rest <= kFolderBytes) return true;
      question = "フォルダー名の長さ: " + std::to_string(rest) + "\nフォルダー:全角１０文字半角８０文字以内に変更して下さい。";
    }
    if (!ask.YesNo(question)) return false;
    path = KouzaFileSelect(ask, path);
    WithTam(path);  // every choice names a book file
  }
}

std::optional<KouzaBoxes> KouzaFileChoose(platform::Asker& ask, int k) {
  if (k < 1 || k > TamaAccountCount) return std::nullopt;
  std::string path = KouzaFileSelect(ask, TamaKozaFileGet(k));
  WithTam(path);
  if (!KouzaFileNameCheck(ask, path)) return std::nullopt;
  const platform::Result<bool> other = KouzaFileOfOtherFolder(path);
  if (!other) {
    ask.Warn(other.status().Text());
    return std::nullopt;
  }
  if (other.Value()) {
    // its own folder's settings name it; work here would change that folder's book
    ask.Inform(path + "は別のデータフォルダーの玉帳です。このデータフォルダーの" + TamaKirokuFolder +
               "に複写してから指定してください。");
    return std::nullopt;
  }
  if (!BookFree(ask, path, k)) return std::nullopt;
  if (platform::Status st = TamaKozaFileSet(k, path); !st) {
    ask.Warn(st.Text());
    return std::nullopt;
  }
  if (platform::Status st = TeisuSave(TeisuFilePath); !st) ask.Warn(st.Text(), "Velmora");
  CurAccountNo = static_cast<uint8_t>(k);
  return KouzaBoxes{KouzaFileBoxText(path), BareFileName(path)};
}

// ---- brokers ---------------------------------------------------------------------------------

namespace {

// A broker's name is kept cut to its field; its web address is kept whole
// or not at all (cut, it would open another page): one too long for the
// field is refused, telling, and the box and the field stay as they were.
template <int N>
bool BrokerEdit(platform::Asker& ask, const std::string& caption, const std::string& prompt, std::string& box,
                TeisuStr<N>& field, bool whole) {
  const std::string answer = ask.Input(caption, prompt, box);
  if (answer == box) return false;
  if (!whole) {
    field.Set(platform::CutToSjisBytes(answer, N));
  } else if (!field.SetWhole(answer)) {
    ask.Warn((platform::SjisLength(answer) > static_cast<size_t>(N)
                  ? "ＵＲＬが長すぎます（" + std::to_string(N) + " バイトまで）。"
                  : std::string("ＵＲＬに、設定に記録できない文字があります。")) +
             "記録しませんでした。\n" + answer);
    return false;
  }
  box = answer;
  if (platform::Status st = TeisuSave(TeisuFilePath); !st) ask.Warn(st.Text(), "Velmora");
  return true;
}

}  // namespace

bool SyokenNameEdit(platform::Asker& ask, int i, std::string& box) {
  if (i < 0 || i > 7) return false;
  return BrokerEdit(ask, "証券会社名記入", std::string(kLetters[i]) + "証券を記入", box, TeisuRec.SyokenName[i], false);
}

bool SyokenUrlEdit(platform::Asker& ask, int i, std::string& box) {
  if (i < 0 || i > 7) return false;
  return BrokerEdit(ask, "証券会社ＵＲＬ名記入", std::string(kLetters[i]) + "証券ＵＲＬを記入", box,
                    TeisuRec.SyokenUrl[i], true);
}

bool SyokenUrlRefused(const std::string& url) {
  const std::string t = Trim(url);
  if (t.empty() || t == "http://" || t == "https://") return false;
  return !platform::IsWebAddress(t);
}

// ---- stock-list groups ---------------------------------------------------------------------

const std::vector<const char*>& MeigaraGroupMenuItems(int i) {
  static const std::vector<std::vector<const char*>> items = {
      {"GroupAChng", "GroupA", "SyoyuGroupA"}, {"GroupBChng", "GroupB", "SyoyuGroupB"},
      {"GroupCChng", "GroupC", "SyoyuGroupC"}, {"GroupLI"}, {"GroupLO"}, {"GroupLP"}, {"GroupLK"},
      {"GroupLre"}, {"GroupLne"}, {"GroupLru"}, {"GroupLme"}};
  static const std::vector<const char*> none;
  return i >= 0 && i < static_cast<int>(items.size()) ? items[i] : none;
}

MeigaraGroupEnd MeigaraGroupEdit(platform::Asker& ask, int i, std::string& box) {
  if (i < 0 || i > 10) return MeigaraGroupEnd::Front;
  const std::string answer = ask.Input("銘柄グループ名の変更", "銘柄グループ名を記入", box);
  TeisuRec.MeigaraGroupName[i].Set(platform::CutToSjisBytes(answer, kNameBytes));
  box = TeisuRec.MeigaraGroupName[i].Get();
  if (nav::Ask(nav::ChartWindowExists).value_or(false))
    for (const char* item : MeigaraGroupMenuItems(i)) nav::Call(nav::ChartMenuCaptionSet, item, box);
  if (platform::Status st = TeisuSave(TeisuFilePath); !st) ask.Warn(st.Text(), "Velmora");
  if (i == 9) return MeigaraGroupEnd::Release;
  if (i == 10) return MeigaraGroupEnd::ReleaseReload;
  return MeigaraGroupEnd::Front;
}
