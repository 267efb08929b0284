/*
 * Checks the web host settings through a real file in a temporary folder: loading fills state
 * shared by the whole process, which the key and URL queries then read, so each test resets it
 * before loading.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/Files.h"
#include "store/WebHosts.h"

namespace {

using velmora_test::TempDir;

TEST(WebHosts, MissingFileGetsATemplateWithEveryKeyEmpty) {
  WebHostsReset();
  TempDir dir;
  ASSERT_TRUE(WebHostsLoad(dir.path()));
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dir / "WebHosts.txt", lines));
  for (const std::string& key : WebHostKeys()) {
    bool found = false;
    // The whole line must match, so a template line ends right after the equals sign.
    for (const std::string& l : lines) found |= l == key + " =";
    EXPECT_TRUE(found) << key;
    EXPECT_FALSE(WebHostConfigured(key)) << key;
  }
  // Without a host the result is empty, not the bare path.
  EXPECT_EQ("", WebUrl(webhost::Newsletter, "Kabuka/QVZTushin"));
}

TEST(WebHosts, ReadsKeysValuesAndComments) {
  WebHostsReset();
  TempDir dir;
  ASSERT_TRUE(platform::WriteTextLines(dir / "WebHosts.txt",
                                       {"# 接続先", "  Help =  https://help.example/manual/  ", "Broker=http://b.example",
                                        "Archive = ftp://files.example/", "QuotePortal = file:///etc/passwd",
                                        "broken line", "Newsletter ="}));
  ASSERT_TRUE(WebHostsLoad(dir.path()));
  EXPECT_EQ("https://help.example/manual/", WebHost(webhost::Help));
  // The join leaves one slash: here both sides bring one, while for Broker below neither does.
  EXPECT_EQ("https://help.example/manual/qvz/index.html", WebUrl(webhost::Help, "/qvz/index.html"));
  EXPECT_EQ("http://b.example/x", WebUrl(webhost::Broker, "x"));
  // only web addresses count
  EXPECT_FALSE(WebHostConfigured(webhost::Archive));
  EXPECT_FALSE(WebHostConfigured(webhost::QuotePortal));
  EXPECT_FALSE(WebHostConfigured(webhost::Newsletter));
  EXPECT_FALSE(WebHostConfigured(webhost::PriceShare));
  // the file is left as the user wrote it
  std::vector<std::string> lines;
  EXPECT_TRUE(platform::ReadTextLines(dir / "WebHosts.txt", lines));
  // PriceShare has no line here, and loading does not append one to an existing file.
  EXPECT_EQ(7u, lines.size());
}

}  // namespace
