#include "platform/Secrets.h"

namespace platform {
namespace {
struct NoKeyring : SecretStore {
  SecretStatus Read(const std::string&, std::string&) override { return SecretStatus::NoKeyring; }
  SecretStatus Write(const std::string&, const std::string&) override { return SecretStatus::NoKeyring; }
  SecretStatus Remove(const std::string&) override { return SecretStatus::NoKeyring; }
};
NoKeyring none;
SecretStore* current = &none;
}  // namespace

SecretStore& Secrets() { return *current; }
void SetSecretStore(SecretStore* store) { current = store ? store : &none; }

}  // namespace platform
