// The desktop keyring through QtKeychain. Jobs run on the GUI thread; a local
// event loop waits for each one.
#include <QEventLoop>
#include <QString>
#include <qt6keychain/keychain.h>

#include "platform/Secrets.h"
#include "platform/Pump.h"
#include "platform/ui/QtPlatform.h"

namespace platform {
namespace {

const QString kService = QStringLiteral("Velmora");

SecretStatus StatusOf(QKeychain::Error e) {
  switch (e) {
    case QKeychain::NoError: return SecretStatus::Ok;
    case QKeychain::EntryNotFound: return SecretStatus::NotFound;
    default: return SecretStatus::NoKeyring;
  }
}

template <typename Job>
SecretStatus Run(Job& job) {
  job.setAutoDelete(false);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  const PumpTurn turn;  // the wait handles the windows' events
  loop.exec();
  return StatusOf(job.error());
}

struct QtKeyring : SecretStore {
  SecretStatus Read(const std::string& key, std::string& value) override {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(QString::fromStdString(key));
    const SecretStatus s = Run(job);
    if (s == SecretStatus::Ok) value = job.textData().toStdString();
    return s;
  }
  SecretStatus Write(const std::string& key, const std::string& value) override {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(value));
    return Run(job);
  }
  SecretStatus Remove(const std::string& key) override {
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(QString::fromStdString(key));
    return Run(job);
  }
};

}  // namespace

void InstallQtSecrets() {
  static QtKeyring keyring;
  SetSecretStore(&keyring);
}

}  // namespace platform
