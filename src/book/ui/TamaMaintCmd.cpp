/*
 * Runs the book window's maintenance commands: text output and input, the year roll-over, merging
 * in another book, removing duplicates and writing the 採録 result. The functions here handle the
 * questions, paths and messages, and leave the work on the data to the book's core calls. The
 * commands that import, roll over, merge or remove duplicates first ask KityoBookChangeReady and
 * stop on a refusal, then call KityoBookChanged once the core call is done. A command can be
 * reached by its navigator key only after RegisterTamaMaintCommands has run.
 */
#include "book/ui/TamaMaintCmd.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaBookCmd.h"
#include "book/TamaCsv.h"
#include "book/TamaMerge.h"
#include "book/TamaNendo.h"
#include "book/TamaSairoku.h"
#include "book/ui/TamaRereadAsk.h"
#include "book/TamaStore.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaWindow.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ui/QtApplication.h"
#include "store/ListIO.h"
#include "util/TextAdm.h"

namespace {

const char* const kCaption = "玉帳";

void Tell(const std::string& s) { platform::ShowMessage(s, kCaption); }
// Callers go on only when this gives true, so successful statuses pass through here as well as
// failed ones.
bool Report(const platform::Status& st) { return TamaReport(st, kCaption); }

// The book the window shows (filled at its last build): what its commands write.
const store::WriteSubject& Shown() { return TamaViewState.Shown.Subject(); }

// An existing file is replaced only when the user says so.
bool MayReplace(const std::string& path) {
  // A failed look is reported here and comes back as false, so the caller stops without a second
  // message.
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return Report(there.status());
  if (there.Value().Absent()) return true;
  return platform::AskYesNo("「" + path + "」は既に存在します。\n置き換えますか？", kCaption);
}

void TextWrite() {
  // The ids are taken before a dialog opens, so the file gets the list as it stood when the
  // command began.
  const std::vector<int32_t> ids = TamaCsvGridIds();
  const std::string book = TamaSubjectBook(Shown());
  const std::string folder = platform::FolderPrefixOf(book);
  // A book path without a folder part gives an empty prefix, and then there is no folder to
  // create.
  if (!folder.empty() && !Report(platform::ForceDirectories(folder))) return;
  const std::optional<std::string> path =
      platform::Dialogs().SaveFileName("テキストファイル出力", folder + BareFileName(book) + ".csv", "*.csv");
  if (!path || path->empty()) return;
  if (!MayReplace(*path)) return;
  if (!Report(TamaCsvWrite(*path, ids))) return;
  Tell("ＴＥＸＴ出力が終わりました。");
}

void TextRead() {
  // the book is replaced: what the entry window holds goes into it first
  if (!KityoBookChangeReady(kCaption)) return;
  TamaCurLine = 0;
  if (TamaKoteiPending) {
    TamaKoteiAllSet();
    TamaKoteiPending = 0;
  }
  const std::string folder = DataFolder + "玉帳/";
  const std::optional<std::string> path =
      platform::Dialogs().OpenFileName("テキストファイル読込", folder, "玉帳テキスト (*.csv;*.txt)|*.csv;*.txt|すべてのファイル (*.*)|*.*");
  if (!path) return;
  const platform::Result<platform::FileLook> chosen = platform::LookAt(*path);
  if (!chosen) return (void)Report(chosen.status());
  if (!chosen.Value().IsFile()) return;
  const platform::DialogResult a = platform::Dialogs().ConfirmYesNoCancel(
      "Ｙｅｓ：新たな玉帳を新規作成して新規読込み\nＮｏ　：現在のデーターに追加して読込み", "テキストファイル読込", {});
  if (a == platform::DialogResult::No) {
    Tell("追加読込機能はＵＮＤＥＲ　ＣＯＮＳＴＲＵＣＴＩＯＮです。");
    return;
  }
  if (a != platform::DialogResult::Yes) return;  // dismissed: nothing changes
  int unlinked = 0;
  // The result is held back until KityoBookChanged has run, so the entry window is told even when
  // the import fails. The grid is rebuilt only after a success.
  const platform::Status imported = TamaCsvImport(*path, &unlinked);
  KityoBookChanged();
  if (!Report(imported)) return;
  TamaFocusKey = 0;
  TamaGridDisp();
  if (unlinked > 0)
    Tell("読み込みました。ただし、決済の相手を全株数分は復元できなかった取引が " + std::to_string(unlinked) +
         " 件あります。\n建玉との対応を玉帳で確認してください。");
}

void NendoKoshinRun() {
  // Sets bits 4 and 1 and clears 8 and 2, leaving the other bits alone: 10 becomes 15, then 5. The
  // grid must be built after this, because the steps below use the closing year, month and book it
  // shows.
  TamaDispMode = (TamaDispMode | 4 | 1) & ~(8 | 2);
  TamaGridDisp();
  if (TTamaWindow* w = TamaWindowGet()) w->Widget()->setWindowTitle(QString::fromUtf8("玉帳年度更新"));
  // Looks the window up again on each call, since it may be gone after a dialog. Each way out from
  // here on has to call this, or the roll-over title stays.
  auto titleBack = [] {
    if (TTamaWindow* w = TamaWindowGet()) w->Widget()->setWindowTitle(QString::fromUtf8("玉帳"));
  };
  const platform::DialogResult go = platform::Dialogs().Choose(
      "玉帳年度更新\n鞘玉帳ではなく玉帳を表示してください。）\n\n①前年度の１２月の決算を確定してください。\n"
      "②翌年度の１月の玉帳月次決算を表示してください。\n用意が出来たら［OK］ボタンを押して下さい。",
      "玉帳年度更新", {}, {platform::DialogResult::Ok, platform::DialogResult::Abort});
  if (go != platform::DialogResult::Ok) {
    Report(TamaReload());  // the book shown, read again
    TamaGridDisp();
    titleBack();
    return;
  }
  if (SayaTamaMode == 1) {
    Tell("鞘玉帳を標準玉帳に表示変更します。");
    SayaTamaMode = 0;
  }
  // the book shown by the closing just built
  const store::WriteSubject book = Shown();
  // For a closing month other than 1 no account name is asked and the core gets an empty path.
  // Only month 1 goes on to the naming below.
  if (TamaKessanMonth != 1) {
    Report(TamaNendoKoshin(book, TamaKessanYear, TamaKessanMonth, ""));
    titleBack();
    return;
  }
  // The suggestion is the book's bare name followed by the closing year: a bare name of A and the
  // year 2024 give A2024.
  const std::optional<std::string> name =
      platform::Dialogs().InputQuery("新年度玉帳口座名", "新年度口座名を確認（修正）して下さい。",
                                     BareFileName(TamaSubjectBook(book)) + std::to_string(TamaKessanYear));
  if (!name) {
    titleBack();
    return;
  }
  const platform::Result<std::string> path = TamaNendoPath(book, *name);
  if (!path) {
    Report(path.status());
    titleBack();
    return;
  }
  // The grid and title are restored before the status is looked at, so a failure leaves the window
  // in the same state as a success.
  const platform::Status st = TamaNendoKoshin(book, TamaKessanYear, TamaKessanMonth, path.Value());
  TamaGridDisp();
  titleBack();
  if (!Report(st)) return;
  Tell("玉帳年度更新が完了しました。\n\n玉帳メニューの「管理」を開き、「口座管理」タブで\n今作成した玉帳口座（" +
       path.Value() + "）を口座指定して\n玉帳を開いてください。");
}

void AddLoadRun() {
  SayaTamaMode = 0;
  if (!Report(platform::ForceDirectories(TamaKirokuFolder))) return;
  std::optional<std::string> chosen =
      platform::Dialogs().OpenFileName("玉帳追加読込", TamaKirokuFolder, "玉帳 (*.TAM)|*.TAM;*.tam");
  if (!chosen || chosen->empty()) return;
  if (!TamaPathOk(*chosen)) *chosen += ".TAM";
  const store::WriteSubject book = Shown();
  // The merge has its own output path, worked out from both books, and it is this path that
  // MayReplace asks about.
  const platform::Result<std::string> merged = TamaMergePath(book, *chosen);
  if (!merged) {
    Report(merged.status());
    return;
  }
  if (!MayReplace(merged.Value())) return;
  int32_t added = 0;
  const platform::Status st = TamaMerge(book, *chosen, merged.Value(), added);
  if (!Report(st)) return;
  TamaGridDisp();
  Tell(std::to_string(added) + " 件を追加し、統合した玉帳を「" + merged.Value() + "」に書き込みました。");
}

// The year roll-over reads the book again or writes a new one.
void NendoKoshin() {
  // The work sits in a separate function with several early returns, so KityoBookChanged follows
  // whichever of them is taken.
  if (!KityoBookChangeReady("玉帳年度更新")) return;
  NendoKoshinRun();
  KityoBookChanged();
}

// The other book is read in after this one's entries, where the entry
// window's working copy lies.
void AddLoad() {
  if (!KityoBookChangeReady("玉帳追加読込")) return;
  AddLoadRun();
  KityoBookChanged();
}

void DupRemove() {
  if (!KityoBookChangeReady("玉帳重複排除")) return;
  int32_t removed = 0;
  const platform::Status st = TamaDupRemove(Shown(), removed);
  KityoBookChanged();
  TamaGridDisp();
  if (!Report(st)) return;
  Tell("重複した記帳 " + std::to_string(removed) + " 件を削除しました。");
}

// 採録実行: the book window's code and 保有一括 decide what is written.
void SimSeisekiWrite() {
  TTamaWindow* f = TamaWindowGet();
  if (!f) return;
  // A window without this check box counts as not checked, so a code is then required.
  const bool allHeld = f->CheckBoxHoyuIkkatu && f->CheckBoxHoyuIkkatu->isChecked();
  int32_t code = 0;
  if (!allHeld) {
    const std::string text = Trim(f->EditYobidasiCode->text().toStdString());
    if (text.empty()) {
      Tell("銘柄を指定してください。");
      return;
    }
    const platform::Result<int64_t> typed = ReadNumber(text, "銘柄Ｃｏｄｅ", 0, 9999);
    if (typed) code = static_cast<int32_t>(typed.Value());
    // MeigaraIndexFind answers 9999 for an unknown code. Code 0 skips that lookup and is accepted,
    // while 12000 already fails the range in ReadNumber. Both kinds of refusal appear in the name
    // field, not in a dialog.
    if (!typed || (code != 0 && MeigaraIndexFind(code) == 9999)) {
      f->EditYobidasiConame->setText(QString::fromStdString(text + "は有りません。"));
      return;
    }
    CurMeigaraCode = code;
  }
  // With 保有一括 checked, code is still 0 here and CurMeigaraCode keeps its earlier value.
  const platform::Result<int32_t> written = TamaSimSeisekiWriteCore(code, allHeld);
  TamaGridDisp();
  if (!Report(written.status())) return;
  if (written.Value() == 0) {
    Tell("採録する取引がありませんでした。（書き込んだファイルは 0 件です）");
    return;
  }
  // both 採録実行 buttons say so only once something was written
  f->RebataraDoneShow(QString::fromUtf8("採録終了"));
}

}  // namespace

void RegisterTamaMaintCommands() {
  nav::Register(nav::TamaTextWrite, [] { platform::RunCommand(TextWrite); });
  nav::Register(nav::TamaTextRead, [] { platform::RunCommand(TextRead); });
  nav::Register(nav::TamaNendoKoshin, [] { platform::RunCommand(NendoKoshin); });
  nav::Register(nav::TamaAddLoad, [] { platform::RunCommand(AddLoad); });
  nav::Register(nav::TamaDupRemove, [] { platform::RunCommand(DupRemove); });
  nav::Register(nav::TamaSimSeisekiWrite, [] { platform::RunCommand(SimSeisekiWrite); });
}
