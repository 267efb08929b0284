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

  // Loads MemoFile into the text when the file exists. A file that is there but
  // cannot be read is told to the user and leaves the window unable to save.
  // The window then saves to that file (or the opening's target file) in
  // this data folder, whatever opens or moves later.
  void LoadMemoFile();
  // Caption of the exit item and Help / Ins by MemoTargetFile.
  void MenuFollowTarget();
  // Saves the text with the date stamp to the file the window was filled with;
  // false when it was refused or could not be written (the user is told).
  bool MemoSaveWithDate();
  // A change of data folder: the text typed and not saved yet, saved as
  // F2:Save saves it (refused when the file could not be read).
  platform::Status FolderSave();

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
  // Saves the text for `subject`; a refusal or failure is told. False then.
  bool SaveFor(const MemoSubject& subject);
  bool readFailed_ = false;  // MemoFile could not be read: no save over it
  std::string savedText_;    // the text as loaded or last saved
  MemoSubject subject_;      // what the window was filled with
};

extern QPointer<TMemoForm> MemoForm;

// Opens the memo window on `file` (MemoFile) with the caption; creates the
// window when absent.
void MemoFormOpen(const std::string& file, const std::string& caption);
