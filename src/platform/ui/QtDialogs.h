#pragma once
// Message boxes, input prompts and file dialogs with Qt, Japanese button texts.
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidgetList>

#include "platform/Dialogs.h"

class QAbstractProxyModel;
class QDialog;
class QObject;

namespace platform {

class QtDialogs : public DialogService {
 public:
  DialogResult ConfirmYesNo(const std::string& text, const std::string& caption, DialogPos pos) override;
  DialogResult ConfirmYesNoCancel(const std::string& text, const std::string& caption, DialogPos pos) override;
  void Information(const std::string& text, const std::string& caption, DialogPos pos) override;
  void Warning(const std::string& text, const std::string& caption, DialogPos pos) override;
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) override;
  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt, const std::string& def) override;
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& folder, const std::string& filter) override;
  std::optional<std::string> SaveFileName(const std::string& caption, const std::string& folder, const std::string& filter) override;
  std::optional<uint32_t> ChooseColor(uint32_t initial) override;
  DialogResult Choose(const std::string& text, const std::string& caption, DialogPos pos,
                      const std::vector<DialogResult>& buttons) override;
  std::optional<std::string> PasswordBox(const std::string& caption, const std::string& prompt) override;
};

// The window a box opens over: the active window; between two boxes, when no
// window is active, or when an always-on-top window would hide the box, the
// program's visible window that stays on top, else any visible window of it.
QWidget* DialogParentAmong(QWidget* active, const QWidgetList& tops);

// The width a box needs for its caption to show whole in its title bar.
int CaptionWidth(const QWidget& box);

// Where a box opens: its client bounds centred over the window it belongs to
// (`owner`, that window's outer bounds), then fitted inside `area` (nothing
// fitted when the area is empty). `box` is its client size, `frame` the
// frame around it.
QRect BoxBoundsOver(const QRect& owner, const QSize& box, const QMargins& frame, const QRect& area);

// The list of the program's file dialogs in Japanese whatever the machine's
// language: an entry's kind ("フォルダー", "CSV ファイル"), its size and its
// date ("2026/12/14 11:41"); over a QFileSystemModel (`parent` owns it).
QAbstractProxyModel* JapaneseFileListModel(QObject* parent);

// "Text files (*.txt)|*.txt|All|*.*" (the program's filter form) to Qt's "Text files (*.txt);;All (*.*)";
// a filter already in Qt's form passes through.
QString ToQtFileFilter(const std::string& filter);

// A dialog's own loop, run as one level of nested event handling (a
// PumpTurn): a save another window makes while the dialog waits is a save
// of its own, never held in a batch of the command that asked.
int Exec(QDialog& dialog);

}  // namespace platform
