#pragma once
// The program's application object. An exception that escapes an event
// handler ends that handler only: its message is shown as a warning and the
// program goes on: one failed command does not end the user's session.
#include <QApplication>

#include <functional>

namespace platform {

class VelmoraApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's own widgets and dialogs (date pickers, print, file, colour) in
// Japanese whatever the machine's locale: Japanese is made the widgets'
// locale (month and day names, dates, sizes) and Qt's Japanese catalogue is
// loaded from Qt's translations folder; false when it is not installed.
bool LoadQtJapanese(QCoreApplication& app);

// Runs one handler; an exception is reported with a warning and gives false.
bool RunGuarded(const std::function<bool()>& handler);

}  // namespace platform

// True when the window is one of the application's open windows.
bool FormExists(const QWidget* form);
// Size of the primary screen (1024 x 768 without one), for window bounds.
QSize ScreenSize();
// Tests: the screen size the windows lay out for (an empty size: the real screen).
void SetScreenSizeForTest(QSize size);
