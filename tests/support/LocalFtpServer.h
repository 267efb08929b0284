#pragma once
// A real FTP server for tests: pyftpdlib (Debian's python3-pyftpdlib) started
// on a free loopback port, with an HTTP server over a folder of the same tree.
//
//   velmora_test::LocalFtpServer ftp({.root = dir / "ftp", .httpRoot = dir / "ftp/public_html"});
//   ftp.Url()      // "ftp://127.0.0.1:<port>"
//   ftp.HttpUrl()  // "http://127.0.0.1:<port>"
//
// The server ends when the object is destroyed.
#include <string>
#include <sys/types.h>

namespace velmora_test {

struct LocalFtpOptions {
  std::string root;              // FTP root (made when missing)
  std::string httpRoot{};        // served over HTTP when not empty
  std::string user = "velmora";
  std::string password = "s3cret-pass";
  std::string certFile{};        // explicit FTPS with this certificate and key
  std::string keyFile{};
  std::string dropOn{};          // the control connection closes on STOR of a name holding this
};

class LocalFtpServer {
 public:
  explicit LocalFtpServer(const LocalFtpOptions& options);  // throws std::runtime_error when it cannot start
  ~LocalFtpServer();
  LocalFtpServer(const LocalFtpServer&) = delete;
  LocalFtpServer& operator=(const LocalFtpServer&) = delete;

  std::string Url() const { return "ftp://127.0.0.1:" + std::to_string(ftpPort_); }
  std::string HttpUrl() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }
  int FtpPort() const { return ftpPort_; }

  // Whether this machine can run the server (python3 with pyftpdlib).
  static bool Available();

 private:
  void Stop();
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int ftpPort_ = 0;
  int httpPort_ = 0;
};

// A throwaway self-signed certificate for 127.0.0.1 made with openssl in
// `folder`; false when openssl is missing.
bool MakeTestCertificate(const std::string& folder, std::string& certFile, std::string& keyFile);

}  // namespace velmora_test
