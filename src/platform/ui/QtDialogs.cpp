#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QTreeView>

#include "platform/ui/QtDialogs.h"

#include "platform/Canvas.h"
#include "platform/Pump.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"

namespace platform {
namespace {

QString Caption(const std::string& caption) {
  if (!caption.empty()) return QString::fromStdString(caption);
  QString app = QGuiApplication::applicationDisplayName();
  return app.isEmpty() ? QStringLiteral("Velmora") : app;
}

}  // namespace

int CaptionWidth(const QWidget& box) {
  // the title's text and the title bar's icon and buttons
  return box.fontMetrics().horizontalAdvance(box.windowTitle()) + 140;
}

namespace {

QWidget* Parent() { return DialogParentAmong(QApplication::activeWindow(), QApplication::topLevelWidgets()); }

// One box and the window it belongs to: the window that has the keyboard when
// the box is asked for (else the one the box opens over). The box opens
// centred over that window, placed by the program itself so that no window
// manager puts it into a corner of the screen; when the box closes, that
// window is in front again with the keyboard, not whichever window the
// system would pick. A box with no window to open over opens centred on the
// screen.
class BoxOwner {
 public:
  BoxOwner() {
    QWidget* active = QApplication::activeWindow();
    // a box right after another (a refusal after its prompt) belongs where that one did:
    // the system may not have handed the keyboard back yet
    if (IsShownWindow(active)) owner_ = active;
    else if (IsShownWindow(lastOwner_)) owner_ = lastOwner_;
    else owner_ = Parent();
  }
  ~BoxOwner() {
    if (owner_ && IsShownWindow(owner_)) GiveKeyboard(owner_);
    lastOwner_ = owner_;
  }
  BoxOwner(const BoxOwner&) = delete;
  BoxOwner& operator=(const BoxOwner&) = delete;

  // Over its window; with no window shown yet (the questions of the first
  // start), in the middle of the screen.
  void Place(QWidget& box) const {
    const QRect area = AvailableArea();
    const bool owned = owner_ && IsShownWindow(owner_);
    if (!owned && area.isEmpty()) return;
    box.adjustSize();
    box.setGeometry(BoxBoundsOver(owned ? owner_->frameGeometry() : area, box.size(), FrameOf(&box), area));
  }

 private:
  QPointer<QWidget> owner_;
  static inline QPointer<QWidget> lastOwner_;
};

QString JapaneseKind(const QFileInfo& info) {
  if (info.isSymLink()) return QString::fromUtf8("ショートカット");
  if (info.isDir()) return QString::fromUtf8("フォルダー");
  const QString suffix = info.suffix();
  if (suffix.isEmpty()) return QString::fromUtf8("ファイル");
  return suffix.toUpper() + QString::fromUtf8(" ファイル");
}

// The file system model writes kinds, sizes and dates in the machine's own
// language (its locale, English on a machine set to C); these three columns
// are written here from the entry itself.
class JapaneseFileList : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    switch (index.column()) {
      case 1:
        return info.isDir() ? QString() : japanese.formattedDataSize(info.size());
      case 2:
        return JapaneseKind(info);
      default: {
        const QDateTime when = info.lastModified();
        return when.isValid() ? japanese.toString(when, QStringLiteral("yyyy/MM/dd HH:mm")) : QString();
      }
    }
  }
};

std::optional<std::string> FileDialog(QFileDialog::AcceptMode mode, const std::string& caption,
                                      const std::string& folder, const std::string& filter) {
  BoxOwner owner;
  QFileDialog dlg(Parent(), Caption(caption), QString::fromStdString(folder), ToQtFileFilter(filter));
  // the program's own dialog, so that its list can be written in Japanese
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(mode);
  dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dlg.setProxyModel(JapaneseFileListModel(&dlg));
  // the kind, size and date columns as wide as what they show (the dialog's
  // own widths fit English texts and cut "フォルダー" and the dates)
  if (auto* view = dlg.findChild<QTreeView*>("treeView"))
    for (int c = 1; c <= 3; ++c) view->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  owner.Place(dlg);
  if (Exec(dlg) != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dlg.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  return chosen.first().toStdString();
}

// A short prompt never cuts its caption: the prompt is as wide as its title
// bar needs (its layout sets the size, so the width goes into the layout).
void WidenToCaption(QInputDialog& dlg) {
  if (QLayout* l = dlg.layout())
    l->addItem(new QSpacerItem(CaptionWidth(dlg), 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  else
    dlg.setMinimumWidth(CaptionWidth(dlg));
}

// Runs a message box with the given buttons (in order) and returns the chosen one.
DialogResult RunBox(QMessageBox::Icon icon, const std::string& text, const std::string& caption, DialogPos pos,
                    const std::vector<DialogResult>& buttons, DialogResult escape) {
  BoxOwner owner;
  QMessageBox box(icon, Caption(caption), QString::fromStdString(text), QMessageBox::NoButton, Parent());
  QList<QPair<QAbstractButton*, DialogResult>> map;
  for (DialogResult r : buttons) {
    QString label;
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    switch (r) {
      case DialogResult::Yes: label = QStringLiteral("はい"); role = QMessageBox::YesRole; break;
      case DialogResult::No: label = QStringLiteral("いいえ"); role = QMessageBox::NoRole; break;
      case DialogResult::Cancel: label = QStringLiteral("キャンセル"); role = QMessageBox::RejectRole; break;
      case DialogResult::Ok: label = QStringLiteral("OK"); role = QMessageBox::AcceptRole; break;
      case DialogResult::Abort: label = QStringLiteral("中止"); role = QMessageBox::RejectRole; break;
    }
    QPushButton* b = box.addButton(label, role);
    map.append({b, r});
    if (r == escape) box.setEscapeButton(b);
  }
  if (!map.isEmpty()) box.setDefaultButton(static_cast<QPushButton*>(map.first().first));
  // a short text never cuts the caption: the box is as wide as its title bar needs
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(CaptionWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                  0, 1, grid->columnCount());
  if (pos.x >= 0 && pos.y >= 0) {
    box.adjustSize();
    box.move(pos.x, pos.y);
  } else {
    owner.Place(box);
  }
  Exec(box);
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [b, r] : map)
    if (b == clicked) return r;
  return escape;
}

}  // namespace

QRect BoxBoundsOver(const QRect& owner, const QSize& box, const QMargins& frame, const QRect& area) {
  const QSize outer(box.width() + frame.left() + frame.right(), box.height() + frame.top() + frame.bottom());
  const QPoint outerTopLeft(owner.x() + (owner.width() - outer.width()) / 2,
                            owner.y() + (owner.height() - outer.height()) / 2);
  const QRect wanted(outerTopLeft + QPoint(frame.left(), frame.top()), box);
  return FitToArea(wanted, area, frame);
}

QAbstractProxyModel* JapaneseFileListModel(QObject* parent) { return new JapaneseFileList(parent); }

QWidget* DialogParentAmong(QWidget* active, const QWidgetList& tops) {
  const auto shown = [](const QWidget* w) {
    if (!w || !w->isVisible() || w->isMinimized()) return false;
    const Qt::WindowType t = w->windowType();
    return t == Qt::Window || t == Qt::Dialog || t == Qt::Tool;
  };
  const auto onTop = [](const QWidget* w) { return (w->windowFlags() & Qt::WindowStaysOnTopHint) != 0; };
  QWidget* top = nullptr;    // a visible always-on-top window
  QWidget* plain = nullptr;  // any other visible window
  for (QWidget* w : tops) {
    if (!shown(w)) continue;
    if (onTop(w)) {
      if (!top || w == active) top = w;
    } else if (!plain || w == active) {
      plain = w;
    }
  }
  // The active window, unless an always-on-top window would cover the box.
  if (active && shown(active) && (onTop(active) || !top)) return active;
  return top ? top : plain;
}

QString ToQtFileFilter(const std::string& filter) {
  QString f = QString::fromStdString(filter);
  if (!f.contains('|')) return f;
  QStringList parts = f.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    QString pat = parts[i + 1].trimmed();
    pat.replace(';', ' ');
    out << (desc + " (" + pat + ")");
  }
  if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty()) out << parts.last().trimmed();
  return out.join(";;");
}

DialogResult QtDialogs::ConfirmYesNo(const std::string& text, const std::string& caption, DialogPos pos) {
  return RunBox(QMessageBox::Question, text, caption, pos, {DialogResult::Yes, DialogResult::No}, DialogResult::No);
}

DialogResult QtDialogs::ConfirmYesNoCancel(const std::string& text, const std::string& caption, DialogPos pos) {
  return RunBox(QMessageBox::Question, text, caption, pos,
                {DialogResult::Yes, DialogResult::No, DialogResult::Cancel}, DialogResult::Cancel);
}

void QtDialogs::Information(const std::string& text, const std::string& caption, DialogPos pos) {
  RunBox(QMessageBox::Information, text, caption, pos, {DialogResult::Ok}, DialogResult::Ok);
}

void QtDialogs::Warning(const std::string& text, const std::string& caption, DialogPos pos) {
  RunBox(QMessageBox::Warning, text, caption, pos, {DialogResult::Ok}, DialogResult::Ok);
}

DialogResult QtDialogs::Choose(const std::string& text, const std::string& caption, DialogPos pos,
                               const std::vector<DialogResult>& buttons) {
  if (buttons.empty()) return DialogResult::Cancel;
  return RunBox(QMessageBox::Question, text, caption, pos, buttons, buttons.back());
}

std::optional<std::string> QtDialogs::PasswordBox(const std::string& caption, const std::string& prompt) {
  BoxOwner owner;
  QInputDialog dlg(Parent());
  dlg.setWindowTitle(Caption(caption));
  dlg.setLabelText(QString::fromStdString(prompt));
  dlg.setTextEchoMode(QLineEdit::Password);
  dlg.setOkButtonText(QStringLiteral("OK"));
  dlg.setCancelButtonText(QStringLiteral("キャンセル"));
  WidenToCaption(dlg);
  owner.Place(dlg);
  if (Exec(dlg) != QDialog::Accepted) return std::nullopt;
  return dlg.textValue().toStdString();
}

std::string QtDialogs::InputBox(const std::string& caption, const std::string& prompt, const std::string& def) {
  return InputQuery(caption, prompt, def).value_or(def);
}

std::optional<std::string> QtDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                                 const std::string& def) {
  BoxOwner owner;
  QInputDialog dlg(Parent());
  dlg.setWindowTitle(Caption(caption));
  dlg.setLabelText(QString::fromStdString(prompt));
  dlg.setTextValue(QString::fromStdString(def));
  dlg.setOkButtonText(QStringLiteral("OK"));
  dlg.setCancelButtonText(QStringLiteral("キャンセル"));
  WidenToCaption(dlg);
  owner.Place(dlg);
  if (Exec(dlg) != QDialog::Accepted) return std::nullopt;
  return dlg.textValue().toStdString();
}

std::optional<std::string> QtDialogs::OpenFileName(const std::string& caption, const std::string& folder,
                                                   const std::string& filter) {
  return FileDialog(QFileDialog::AcceptOpen, caption, folder, filter);
}

std::optional<std::string> QtDialogs::SaveFileName(const std::string& caption, const std::string& folder,
                                                   const std::string& filter) {
  return FileDialog(QFileDialog::AcceptSave, caption, folder, filter);
}

std::optional<uint32_t> QtDialogs::ChooseColor(uint32_t initial) {
  BoxOwner owner;
  const QColor c = [&] {
    const PumpTurn turn;  // the dialog's own loop handles the windows' events
    return QColorDialog::getColor(ToQColor(initial), Parent(), QStringLiteral("色の設定"));
  }();
  if (!c.isValid()) return std::nullopt;
  return FromQColor(c);
}

int Exec(QDialog& dialog) {
  const PumpTurn turn;
  return dialog.exec();
}

}  // namespace platform
