#include <gtest/gtest.h>

#include <filesystem>

#include "LoopbackServer.h"
#include "TempDir.h"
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

// No FTP server runs here: an upload to a closed port fails cleanly.
TEST(FtpUpload, FailsCleanlyWithoutAServer) {
  TempDir tmp;
  ASSERT_TRUE(platform::WriteWholeFile(tmp / "up.txt", "data"));
  auto r = platform::FtpUpload(tmp / "up.txt",
                               "ftp://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()) + "/a/b/up.txt",
                               "user", "secret");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(r.error.find("secret"), std::string::npos);
  EXPECT_FALSE(platform::FtpUpload(tmp / "missing.txt", "ftp://127.0.0.1/x", "u", "p").ok);
}

// Tried only when VELMORA_TEST_FTP_URL names a writable FTP location.
TEST(FtpUpload, CreatesMissingFoldersOnALocalServer) {
  TempDir tmp;
  ASSERT_TRUE(platform::WriteWholeFile(tmp / "up.txt", "data"));
  const char* url = std::getenv("VELMORA_TEST_FTP_URL");
  if (!url) GTEST_SKIP() << "no local FTP server (set VELMORA_TEST_FTP_URL to try one)";
  auto up = platform::FtpUpload(tmp / "up.txt", std::string(url) + "/velmora-test/sub/up.txt",
                                std::getenv("VELMORA_TEST_FTP_USER") ? std::getenv("VELMORA_TEST_FTP_USER") : "anonymous",
                                std::getenv("VELMORA_TEST_FTP_PASS") ? std::getenv("VELMORA_TEST_FTP_PASS") : "");
  EXPECT_TRUE(up.ok) << up.error;
}
