#pragma once
// The event pump of long runs, over the Qt event loop. An application-wide
// event filter keeps the state of the Esc key for EscapePressed().
#include <QObject>

#include "platform/Pump.h"

class QWidget;

namespace platform {

class QtPump : public QObject, public EventPump {
  Q_OBJECT
 public:
  QtPump();
  ~QtPump() override;
  void ProcessMessages() override;
  // True while Esc is down, or when it was pressed since the last call.
  bool EscapePressed() override;

  // Installs the filter on the application (needs a QCoreApplication).
  void InstallFilter();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool escDown_ = false;
  bool escLatched_ = false;
  bool installed_ = false;
};

// Clears RunFlag on Esc and Pause pressed in the widget's window or any of its
// children (see RunFlagKeyCheck); the keys still reach their handlers. The
// watch ends with the window.
void WatchRunFlagKeys(QWidget* widget);

}  // namespace platform
