#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "FileHelpers.h"
#include "LocalFtpServer.h"
#include "LoopbackServer.h"
#include "TempDir.h"
#include "platform/FileReader.h"
#include "platform/Files.h"
#include "platform/Http.h"

namespace fs = std::filesystem;
using velmora_test::LoopbackServer;
using velmora_test::TempDir;

TEST(HttpGetToFile, ReportsStatusAndCompleteness) {
  LoopbackServer server;
  server.Serve("/a", {200, "abc"});
  server.Serve("/cut", {.body = std::string(50000, 'z'), .cutAfter = 1000});
  TempDir tmp;

  auto ok = platform::HttpGetToFile(server.Url("/a"), tmp / "a");
  EXPECT_TRUE(ok.Ok());
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.bytes, 3);

  auto missing = platform::HttpGetToFile(server.Url("/nothing"), tmp / "b");
  EXPECT_TRUE(missing.responded);
  EXPECT_EQ(missing.status, 404);
  EXPECT_FALSE(missing.Ok());

  auto cut = platform::HttpGetToFile(server.Url("/cut"), tmp / "c");
  EXPECT_TRUE(cut.responded);
  EXPECT_FALSE(cut.complete);
  EXPECT_FALSE(cut.Ok());

  auto refused = platform::HttpGetToFile("http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()) + "/",
                                         tmp / "d");
  EXPECT_FALSE(refused.responded);
  EXPECT_FALSE(refused.error.empty());
  EXPECT_FALSE(fs::exists(tmp / "d"));
}

// An upload to a closed port fails cleanly.
TEST(FtpUpload, FailsCleanlyWithoutAServer) {
  TempDir tmp;
  ASSERT_TRUE(platform::WriteWholeFile(tmp / "up.txt", "data"));
  auto r = platform::FtpUpload(tmp / "up.txt",
                               "ftp://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()) + "/a/b/up.txt",
                               "user", "secret");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, platform::FtpFailure::NoConnection);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(r.error.find("secret"), std::string::npos);
  EXPECT_FALSE(platform::FtpUpload(tmp / "missing.txt", "ftp://127.0.0.1/x", "u", "p").ok);
}

// Against a real FTP server started here on a free loopback port.
class LocalFtp : public ::testing::Test {
 protected:
  TempDir tmp;
  void SetUp() override {
    if (!velmora_test::LocalFtpServer::Available()) GTEST_SKIP() << "python3-pyftpdlib is not installed";
    ASSERT_TRUE(platform::WriteWholeFile(tmp / "up.txt", "data"));
  }
  std::string Remote(const std::string& rel) const { return tmp.path() + "/ftp/" + rel; }
};

TEST_F(LocalFtp, PlainUploadFolderCreationAndRefusals) {
  velmora_test::LocalFtpServer ftp({.root = tmp / "ftp"});
  platform::FtpOptions plain;
  plain.tls = false;
  // A server without TLS: nothing goes out until plain FTP is asked for.
  auto noTls = platform::FtpUpload(tmp / "up.txt", ftp.Url() + "/a/up.txt", "velmora", "s3cret-pass");
  EXPECT_EQ(noTls.failure, platform::FtpFailure::NoTls);
  EXPECT_FALSE(fs::exists(Remote("a/up.txt")));

  auto up = platform::FtpUpload(tmp / "up.txt", ftp.Url() + "/a/b/up.txt", "velmora", "s3cret-pass", plain);
  EXPECT_TRUE(up.ok) << up.error;
  EXPECT_FALSE(up.tls);
  std::string got;
  ASSERT_TRUE(platform::ReadWholeFile(Remote("a/b/up.txt"), got));
  EXPECT_EQ(got, "data");

  plain.createDirs = false;
  EXPECT_EQ(platform::FtpUpload(tmp / "up.txt", ftp.Url() + "/x/up.txt", "velmora", "s3cret-pass", plain).failure,
            platform::FtpFailure::Refused);
  auto login = platform::FtpUpload(tmp / "up.txt", ftp.Url() + "/a/up2.txt", "velmora", "wrong", plain);
  EXPECT_EQ(login.failure, platform::FtpFailure::LoginRefused);
  EXPECT_EQ(login.error.find("wrong"), std::string::npos);

  EXPECT_TRUE(platform::FtpMakeDir(ftp.Url(), "/x", "velmora", "s3cret-pass", plain).ok);
  EXPECT_TRUE(fs::is_directory(Remote("x")));
  EXPECT_EQ(platform::FtpMakeDir(ftp.Url(), "/x", "velmora", "s3cret-pass", plain).failure,
            platform::FtpFailure::Refused);
}

TEST_F(LocalFtp, DroppedConnectionIsNoSuccess) {
  velmora_test::LocalFtpServer ftp({.root = tmp / "ftp", .dropOn = "cut"});
  platform::FtpOptions plain;
  plain.tls = false;
  ASSERT_TRUE(platform::WriteWholeFile(tmp / "cut.txt", std::string(200000, 'x')));
  auto r = platform::FtpUpload(tmp / "cut.txt", ftp.Url() + "/cut.txt", "velmora", "s3cret-pass", plain);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, platform::FtpFailure::Dropped) << r.error;
}

// The file uploaded, each read call of it failing in turn: libcurl reads it
// through the platform's read, and a read that fails fails the upload,
// naming the file and why (libcurl would take it for the file's end); one
// cut short by a signal is asked again, and the upload goes through whole.
TEST_F(LocalFtp, AReadOfTheFileThatFailsFailsTheUpload) {
  velmora_test::LocalFtpServer ftp({.root = tmp / "ftp"});
  platform::FtpOptions plain;
  plain.tls = false;
  const std::string file = tmp / "Y231215.lzh", body = std::string(300000, 'y');
  ASSERT_TRUE(platform::WriteWholeFile(file, body));
  platform::FailFileReaderCall(file, 0);
  ASSERT_TRUE(platform::FtpUpload(file, ftp.Url() + "/up/Y231215.lzh", "velmora", "s3cret-pass", plain).ok);
  const int64_t calls = platform::FileReaderCallsMade();
  ASSERT_GT(calls, 1);
  for (const int err : {EIO, EAGAIN, EINTR}) {
    for (int64_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("read call " + std::to_string(k) + ", " + platform::SystemReason(err));
      fs::remove_all(Remote("up"));
      platform::FailFileReaderCall(file, k, err);
      const platform::FtpUploadResult r =
          platform::FtpUpload(file, ftp.Url() + "/up/Y231215.lzh", "velmora", "s3cret-pass", plain);
      platform::FailFileReaderCall("", 0);
      if (err == EINTR) {
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(velmora_test::Slurp(Remote("up/Y231215.lzh")) == body);
        continue;
      }
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.failure, platform::FtpFailure::LocalFile) << r.error;
      EXPECT_NE(r.error.find(platform::SystemReason(err)), std::string::npos) << r.error;
      EXPECT_NE(r.error.find(file), std::string::npos) << r.error;
    }
  }
}

TEST_F(LocalFtp, ExplicitTlsWithACheckedCertificate) {
  std::string cert, key;
  if (!velmora_test::MakeTestCertificate(tmp / "tls", cert, key)) GTEST_SKIP() << "openssl is not installed";
  velmora_test::LocalFtpServer ftp({.root = tmp / "ftp", .certFile = cert, .keyFile = key});
  platform::FtpOptions tls;
  tls.caFile = cert;
  auto up = platform::FtpUpload(tmp / "up.txt", ftp.Url() + "/s/up.txt", "velmora", "s3cret-pass", tls);
  EXPECT_TRUE(up.ok) << up.error;
  EXPECT_TRUE(up.tls);
  EXPECT_TRUE(fs::exists(Remote("s/up.txt")));
  // An untrusted certificate is refused before the password is sent.
  auto untrusted = platform::FtpUpload(tmp / "up.txt", ftp.Url() + "/s/up2.txt", "velmora", "s3cret-pass");
  EXPECT_EQ(untrusted.failure, platform::FtpFailure::TlsPeer) << untrusted.error;
  EXPECT_FALSE(fs::exists(Remote("s/up2.txt")));
}

// Proxies named in the environment are not used for FTP: an HTTP proxy would
// get the login in the clear and the TLS asked for would not happen. A proxy
// the user configures is used only as a tunnel, so the login never goes to it.
TEST_F(LocalFtp, NoProxyFromTheEnvironmentAndTheTlsActuallyNegotiated) {
  std::string cert, key;
  if (!velmora_test::MakeTestCertificate(tmp / "tls", cert, key)) GTEST_SKIP() << "openssl is not installed";
  LoopbackServer proxy;
  struct EnvProxy {
    explicit EnvProxy(const std::string& url) {
      for (const char* n : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"}) setenv(n, url.c_str(), 1);
    }
    ~EnvProxy() {
      for (const char* n : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(n);
    }
  } env(proxy.Url(""));
  auto sawPassword = [&] {
    for (const auto& r : proxy.Requests()) {
      std::string all = r.method + " " + r.target + "\n" + r.body;
      for (const auto& [k, v] : r.headers) all += k + ": " + v + "\n";
      if (all.find("s3cret-pass") != std::string::npos || all.find("Authorization") != std::string::npos ||
          all.find("authorization") != std::string::npos)
        return true;
    }
    return false;
  };

  // A host outside the loopback: the environment's proxy would have been asked
  // to PUT it, with the password in the address.
  auto away = platform::FtpUpload(tmp / "up.txt", "ftp://ftp.invalid/up.txt", "velmora", "s3cret-pass");
  EXPECT_FALSE(away.ok);
  EXPECT_FALSE(away.tls);
  EXPECT_TRUE(proxy.Requests().empty());
  EXPECT_FALSE(sawPassword());

  velmora_test::LocalFtpServer tlsFtp({.root = tmp / "ftp", .certFile = cert, .keyFile = key});
  platform::FtpOptions tls;
  tls.caFile = cert;
  auto up = platform::FtpUpload(tmp / "up.txt", tlsFtp.Url() + "/up.txt", "velmora", "s3cret-pass", tls);
  EXPECT_TRUE(up.ok) << up.error;
  EXPECT_TRUE(up.tls);
  EXPECT_TRUE(fs::exists(Remote("up.txt")));
  EXPECT_TRUE(proxy.Requests().empty());

  // Plain FTP (agreed to) is reported as such.
  velmora_test::LocalFtpServer plainFtp({.root = tmp / "plain"});
  platform::FtpOptions plain;
  plain.tls = false;
  auto p = platform::FtpUpload(tmp / "up.txt", plainFtp.Url() + "/up.txt", "velmora", "s3cret-pass", plain);
  EXPECT_TRUE(p.ok) << p.error;
  EXPECT_FALSE(p.tls);
  // TLS asked of a server without it: nothing is sent, and no TLS is reported.
  auto refused = platform::FtpUpload(tmp / "up.txt", plainFtp.Url() + "/up2.txt", "velmora", "s3cret-pass");
  EXPECT_EQ(refused.failure, platform::FtpFailure::NoTls) << refused.error;
  EXPECT_FALSE(refused.tls);
  EXPECT_TRUE(proxy.Requests().empty());

  // A configured proxy is asked for a tunnel only (here it refuses one).
  tls.proxy = proxy.Url("");
  auto viaProxy = platform::FtpUpload(tmp / "up.txt", tlsFtp.Url() + "/up3.txt", "velmora", "s3cret-pass", tls);
  EXPECT_FALSE(viaProxy.ok);
  EXPECT_FALSE(viaProxy.tls);
  ASSERT_FALSE(proxy.Requests().empty());
  EXPECT_EQ(proxy.Requests().front().method, "CONNECT");
  EXPECT_FALSE(sawPassword());
  EXPECT_FALSE(fs::exists(Remote("up3.txt")));
}
