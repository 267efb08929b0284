/*
 * Shows one memo in a text editor window and saves it to its own file or to a target file.
 * MemoFormOpen builds a subject from the file names, creates the window if there is none, and lets
 * OpenFor decide whether to keep the typing, save it first or load at once. Fill loads the text,
 * and diskText_ remembers the editor's text as last loaded or saved, so a difference means unsaved
 * typing. A failed read locks the window against editing and saving. The globals MemoFile and
 * MemoTargetFile carry file names between openings.
 */
#include "frame/ui/Memo.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "frame/MemoCore.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/QtApplication.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/Shell.h"
#include "platform/ui/KeyGate.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/WebHosts.h"
#include "platform/ui/WindowPlace.h"

// A QPointer, so it turns null by itself when the window is destroyed.
QPointer<TMemoForm> MemoForm;

namespace {
// At a change of data folder. The text typed is saved as F2:Save saves it.
const platform::FolderWindowRule kFolderRule{
    platform::FolderWindowSaves(&TMemoForm::FolderSaveCheck, &TMemoForm::FolderSave, &TMemoForm::Unsaved).Named("メモ")};
}  // namespace

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// Publishes itself in MemoForm, which MemoFormOpen relies on after creating the window.
TMemoForm::TMemoForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  MemoForm = this;
  setObjectName("MemoForm");
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  MainMenu1->setNativeMenuBar(false);
  // An empty shortcut or a null handler is simply left out. Esc has no shortcut here because
  // FormKeyDown handles it.
  auto item = [&](const char* name, const char* caption, const char* shortcut, void (TMemoForm::*handler)()) {
    QAction* a = MainMenu1->addAction(Q(caption));
    a->setObjectName(name);
    if (shortcut && *shortcut) a->setShortcut(QKeySequence(Q(shortcut)));
    if (handler) connect(a, &QAction::triggered, this, handler);
    return a;
  };
  Exitmemo = item("Exitmemo", "Esc:終了", "", &TMemoForm::ExitmemoClick);
  MenuReadFile = item("MenuReadFile", "F1:ＦＩＬＥ読出", "F1", nullptr);
  Save = item("Save", "F2:Save", "F2", &TMemoForm::SaveClick);
  Help = item("Help", "F12:Help", "F12", &TMemoForm::HelpClick);
  Ins = item("Ins", "Ins:終了", "Ins", &TMemoForm::InsClick);
  Indiv = item("Indiv", "Shift+Ins個別銘柄", "Shift+Ins", &TMemoForm::IndivClick);
  MemoText = new QPlainTextEdit(this);
  MemoText->setObjectName("MemoText");
  MemoText->installEventFilter(this);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->setMenuBar(MainMenu1);
  lay->addWidget(MemoText);
  FormCreate();
  FormShow();  // its bounds before it shows, so the first showing keeps them
}

TMemoForm::~TMemoForm() {
  // the bounds are kept for the next opening
  const QRect kept = platform::KeptBounds(this);
  MemoFormHeight = kept.height();
  MemoFormWidth = kept.width();
  MemoFormTop = kept.y();
  MemoFormLeft = kept.x();
}

// Needs the menu actions and the editor to exist, so the constructor calls it after building them.
void TMemoForm::FormCreate() {
  MenuFollowTarget();
  for (QAction* a : {Save, Exitmemo, Help, Indiv, Ins}) a->setVisible(true);
  MenuReadFile->setVisible(false);
}

// Derives the menu state from subject_ and readFailed_, so it must run again whenever either
// changes, as Fill does.
void TMemoForm::MenuFollowTarget() {
  const bool target = subject_.Target.Filled();
  Exitmemo->setText(Q(target ? "Esc/F12:終了" : "Esc:終了"));
  Help->setEnabled(!target);
  // a file that could not be read is shown, never saved over
  Save->setEnabled(!readFailed_);
  Ins->setEnabled(!target && !readFailed_);
  MemoText->setReadOnly(readFailed_);
}

// Places the window at its first showing alone; later showings leave it where the user moved it.
void TMemoForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void TMemoForm::FormShow() {
  QSize scr = ScreenSize();
  FormBounds b = MemoFormShowBounds(scr.width(), scr.height());
  platform::PlaceKept(this, QRect(b.left, b.top, b.width, b.height));
}

void TMemoForm::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

// Replaces the subject and the text without asking, so unsaved typing must be dealt with before
// the call. filled_ is set even if the read fails; readFailed_ then tells the two cases apart.
void TMemoForm::Fill(const MemoSubject& asked) {
  subject_ = asked;
  filled_ = true;
  MemoText->clear();
  std::string text;
  platform::Result<bool> loaded = MemoSubjectLoad(subject_, text);
  readFailed_ = !loaded.Ok();
  MenuFollowTarget();
  if (!loaded) {
    diskText_.clear();
    platform::ShowWarning(loaded.status().Text() + "\r上書きしないよう、このメモは保存できません。");
    return;
  }
  if (loaded.Value()) MemoText->setPlainText(Q(text));
  // Read back from the editor and not taken from the loaded text, because the editor changes line
  // ends: "a\r\nb" comes back as "a\nb". Comparing with the raw text would make an untouched memo
  // look unsaved.
  diskText_ = MemoText->toPlainText().toStdString();
}

// Returns false when the held typing could not be saved; the window then still shows its old memo.
bool TMemoForm::OpenFor(const MemoSubject& asked, const std::string& caption) {
  switch (MemoOpeningFor(filled_, subject_, Unsaved(), asked)) {
    case MemoOpening::KeepTyping:
      break;
    case MemoOpening::SaveHeldThenFill:
      if (platform::Status st = FolderSave(); !st) {
        // the typing stays, in the window of its own file
        MemoFile = subject_.Shown.Subject().File();
        // Both globals go back to the memo still held, since the refused opening may have changed
        // them.
        MemoTargetFile = subject_.Target.Filled() ? subject_.Target.Subject().File() : std::string();
        platform::ShowWarning(st.Text() + "\r入力したメモを保存できなかったため、「" + caption +
                              "」は開きませんでした。");
        return false;
      }
      Fill(asked);
      break;
    case MemoOpening::Fill:
      Fill(asked);
      break;
  }
  MemoFile = subject_.Shown.Subject().File();
  return true;
}

// After a failed read nothing counts as unsaved, as there is no text that may be written.
bool TMemoForm::Unsaved() const {
  return filled_ && !readFailed_ && MemoText->toPlainText().toStdString() != diskText_;
}

// An empty text counts as success and writes nothing. The target is cleared on a copy, so subject_
// keeps its own.
bool TMemoForm::MemoSaveWithDate() {
  if (readFailed_) return false;
  std::string text = MemoText->toPlainText().toStdString();
  if (text.empty()) return true;
  // the file the window was filled with, dated, whatever target another opening set since
  MemoSubject dated = subject_;
  dated.Target.Clear();
  return SaveFor(dated);
}

// On success the editor takes over the text as it was written, which can differ from what was
// typed. A failure returns false, even when the user has the file read again.
bool TMemoForm::SaveFor(const MemoSubject& subject) {
  std::string saved;
  const platform::Status st =
      MemoSubjectSave(subject, MemoText->toPlainText().toStdString(), ShortDateText(platform::Today()), &saved);
  if (!st) {
    // a file changed since the window read it: read it again, the typing
    // given up, or keep the typing on the screen
    if (!MemoFileChanged(subject)) platform::ShowWarning(st.Text());
    else if (platform::AskYesNo(store::FileRereadAsk(st.Text()))) Fill(subject_);
    return false;
  }
  // Set just when different, because setPlainText resets the cursor and the undo history.
  if (saved != MemoText->toPlainText().toStdString()) MemoText->setPlainText(Q(saved));
  // Comes after the editor is updated, because MarkSaved captures the text on the screen.
  MarkSaved(subject, saved);
  return true;
}

// The screen text is captured now, not when the callback runs. Anything typed in between still
// differs from diskText_ and so stays unsaved.
void TMemoForm::MarkSaved(const MemoSubject& savedFor, const std::string& saved) {
  platform::ClearMarkWhenWritten(
      this, [shown = MemoText->toPlainText().toStdString(), savedFor, saved](TMemoForm& w) {
        w.diskText_ = shown;
        MemoSubjectWritten(w.subject_, savedFor, saved);
      });
}

// Unchanged text succeeds without a write, and so does an empty memo with no target. An emptied
// memo with a target is written. Errors are returned for the caller to show, unlike in SaveFor.
platform::Status TMemoForm::FolderSave() {
  const std::string text = MemoText->toPlainText().toStdString();
  if (!filled_ || text == diskText_) return {};
  if (platform::Status st = FolderSaveCheck(); !st) return st;
  // as F2:Save: to what the window was filled with, its target unchanged, else its file dated
  if (!subject_.Target.Filled() && text.empty()) return {};
  std::string saved;
  if (platform::Status st = MemoSubjectSave(subject_, text, ShortDateText(platform::Today()), &saved); !st) return st;
  MemoText->setPlainText(Q(saved));
  MarkSaved(subject_, saved);
  return {};
}

// Runs the checks without writing anything. The target, when filled, is the subject checked, since
// it is where the save would go.
platform::Status TMemoForm::FolderSaveCheck() const {
  if (!filled_ || MemoText->toPlainText().toStdString() == diskText_) return {};
  if (readFailed_)
    return platform::Status::Error("メモのファイルを読めなかったため、入力したメモは保存できません。",
                                   subject_.Shown.Subject().File());
  const store::WriteSubject& to = subject_.Target.Filled() ? subject_.Target.Subject() : subject_.Shown.Subject();
  if (platform::Status st = store::SubjectKindCheck(to, store::SubjectKind::Text); !st) return st;
  return store::SubjectFolderCheck(to);
}

// Leaves without a save; MemoFormRelease is the way out that saves first. deleteLater is needed
// because this runs inside the window's own key and menu handlers.
void TMemoForm::ExitmemoClick() {
  SayaEscSkip = 1;
  deleteLater();
}

void TMemoForm::SaveClick() {
  if (readFailed_) return;
  // to what the window was filled with: its target unchanged, else its file dated
  if (!subject_.Target.Filled() && MemoText->toPlainText().isEmpty()) return;
  // After a save to a target, MemoFile names the target's file.
  if (SaveFor(subject_) && subject_.Target.Filled()) MemoFile = subject_.Target.Subject().File();
}

// Works as F2 does, except that MenuFollowTarget switches it off while a target is set.
void TMemoForm::InsClick() {
  if (!Ins->isEnabled()) return;
  SaveClick();
}

void TMemoForm::HelpClick() {
  if (!Help->isEnabled()) return;
  platform::DialogAsker ask;
  (void)HelpPageOpen(ask, "index.php?go=7FUVv0");
}

void TMemoForm::IndivClick() {
  // The table is used from index 1 up to and including SayaListCount.
  if (CurSayaIndex < 1 || CurSayaIndex > SayaListCount) return;
  const int32_t pair = SayaListTable[CurSayaIndex].PairCode;
  // The pair code holds two four-digit codes: 12345678 gives 1234 and 5678.
  const int codeA = pair / 10000, codeB = pair % 10000;
  const int code = MemoIndivCode(ChartKind, subject_.Shown.Subject().File(), codeA, codeB);
  std::string name;
  int32_t i = MeigaraIndexSearch(code);
  // A code that is not found leaves the name empty, and the caption shows the number alone.
  if (i != MeigaraNotFound) name = MeigaraList[i].Name.Get();
  // a leg's memo, opened as any memo: the typing held is saved into its own
  // file first, and a leg without a memo starts empty
  MemoTargetFile.clear();
  MemoFormOpen(MemoPathOf(code), std::to_string(code) + " " + name);
}

// Takes Windows virtual key codes: 19 is Pause, which clears RunFlag, and 27 is Esc, which closes
// the window. True means the key is used up.
bool TMemoForm::FormKeyDown(int vk) {
  if (vk == 19) {
    RunFlag = 0;
    return true;
  }
  if (vk == 27) {
    ExitmemoClick();
    return true;
  }
  return false;
}

void TMemoForm::keyPressEvent(QKeyEvent* e) {
  int vk = e->key() == Qt::Key_Escape ? 27 : e->key() == Qt::Key_Pause ? 19 : 0;
  if (vk && FormKeyDown(vk)) return;
  QWidget::keyPressEvent(e);
}

// Catches Esc and Pause before the editor handles them. Returning true keeps the key from the
// editor; other keys pass through.
bool TMemoForm::eventFilter(QObject* obj, QEvent* e) {
  if (obj == MemoText && e->type() == QEvent::KeyPress && platform::KeyForWindow(obj, e)) {
    auto* k = static_cast<QKeyEvent*>(e);
    int vk = k->key() == Qt::Key_Escape ? 27 : k->key() == Qt::Key_Pause ? 19 : 0;
    // the window sees its keys first
    if (vk && FormKeyDown(vk)) return true;
  }
  return QWidget::eventFilter(obj, e);
}

// If the save fails, the window stays open so that the typing is not lost.
void MemoFormRelease() {
  if (!MemoForm) return;
  if (platform::Status st = MemoForm->FolderSave(); !st) {
    platform::ShowWarning(st.Text() + "\r入力したメモを保存できなかったため、メモの画面は閉じませんでした。");
    return;
  }
  MemoForm->deleteLater();
}

// MemoTargetFile is read at the start, so the caller must set or clear it beforehand. When OpenFor
// refuses, the window comes to the front with its old title, which still matches its text.
void MemoFormOpen(const std::string& file, const std::string& caption) {
  MemoSubject asked;
  MemoSubjectFill(asked, file, MemoTargetFile);
  // The result is not kept here because the constructor stores it in MemoForm. With no parent, the
  // window lives until deleteLater.
  if (!FormExists(MemoForm)) new TMemoForm;
  if (!MemoForm->OpenFor(asked, caption)) {
    MemoForm->show();
    MemoForm->raise();
    return;
  }
  MemoForm->setWindowTitle(Q(caption));
  MemoForm->show();
  platform::RefitWindow(MemoForm);  // its layout may have grown it past the screen's edge
  MemoForm->raise();
}
