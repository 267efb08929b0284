#pragma once
// Secrets (passwords) in the desktop keyring. The UI installs the keyring
// service; without one nothing is stored and callers ask the user instead.
#include <string>

namespace platform {

enum class SecretStatus {
  Ok,         // read or written
  NotFound,   // the keyring holds no such entry
  NoKeyring,  // no keyring can be reached: nothing is kept
};

struct SecretStore {
  virtual ~SecretStore() = default;
  virtual SecretStatus Read(const std::string& key, std::string& value) = 0;
  virtual SecretStatus Write(const std::string& key, const std::string& value) = 0;
  virtual SecretStatus Remove(const std::string& key) = 0;
};

SecretStore& Secrets();
void SetSecretStore(SecretStore* store);  // nullptr: no keyring (InstallQtPlatform installs the desktop's)

}  // namespace platform
