#pragma once
// The memo window: a small text editor on a memo, help or list text file.
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <string>

#include "frame/MemoCore.h"

class QAction;

class TMemoForm : public QWidget {
  Q_OBJECT
 public:
  explicit TMemoForm(QWidget* parent = nullptr);
  ~TMemoForm() override;

  QMenuBar* MainMenu1;
  QAction *Exitmemo, *MenuReadFile, *Save, *Help, *Ins, *Indiv;
  QPlainTextEdit* MemoText;

  // An opening for `asked` (MemoFormOpen, Shift+Ins): the window keeps
  // typing not saved when `asked` is the file it holds; typing held for
  // another file is saved into that file first (as the folder change saves
  // it), then the file asked for is loaded (empty when there is none). A file
  // that is there but cannot be read is told and leaves the window unable to
  // save. False when the typing held could not be saved: the user is told,
  // and the window keeps its file and its typing. MemoFile and
  // MemoTargetFile name what the window holds afterwards.
  bool OpenFor(const MemoSubject& asked, const std::string& caption);
  // Caption of the exit item and Help / Ins by the file the window holds.
  void MenuFollowTarget();
  // Saves the text with the date stamp to the file the window was filled with;
  // false when it was refused or could not be written (the user is told).
  bool MemoSaveWithDate();
  // Typing not saved: what the window shows differs from what is on disk for
  // the file it holds (a file not there yet being empty). Never for a file
  // that could not be read (the window is read-only then).
  bool Unsaved() const;
  // A change of data folder: the text typed and not saved yet, saved as
  // F2:Save saves it (refused when the file could not be read).
  platform::Status FolderSave();
  // Whether FolderSave can save what the window holds, without writing.
  platform::Status FolderSaveCheck() const;

 public slots:
  void FormCreate();
  void ExitmemoClick();
  void SaveClick();
  void HelpClick();
  void InsClick();
  void IndivClick();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 public:
  // Keys of the window, which sees the text's keys first; true when handled.
  // Delete is not one of them: in the text it edits as usual.
  bool FormKeyDown(int vk);
  void FormShow();

 private:
  bool shownOnce_ = false;
  // Loads the file of `asked` into the text and makes it the window's subject.
  void Fill(const MemoSubject& asked);
  // Saves the text for `subject`; a refusal or failure is told (for a file
  // changed since the window read it, the user may read it again). False then.
  bool SaveFor(const MemoSubject& subject);
  // What the window shows is on disk, once the save just made is: the
  // window's mark is cleared then (a save undone leaves it), and its file
  // held as what it wrote (`saved`, the text saved for `savedFor`).
  void MarkSaved(const MemoSubject& savedFor, const std::string& saved);
  bool filled_ = false;      // the window holds a file (subject_)
  bool readFailed_ = false;  // the file could not be read: no save over it
  std::string diskText_;     // the file's text as loaded or last saved ("" when there is no file)
  MemoSubject subject_;      // what the window was filled with
};

extern QPointer<TMemoForm> MemoForm;

// Opens the memo window on `file` (saved to MemoTargetFile instead when that
// is set) with the caption; creates the window when absent. Typing the
// window holds for another file is saved into that file first; when that
// fails the user is told and the window stays on its file.
void MemoFormOpen(const std::string& file, const std::string& caption);
// Another window releases the memo window (the settings window's F1登録):
// the typing it holds is saved into its file first, as at a change of data
// folder; when that fails the user is told and the window stays.
void MemoFormRelease();
