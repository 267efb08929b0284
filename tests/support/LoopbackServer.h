#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests. It listens on an ephemeral
// port from construction until destruction and answers, one connection at a
// time on its own thread, from a table of canned responses:
//
//   velmora_test::LoopbackServer server;
//   server.Serve("/a.lzh", {200, archiveBytes});
//   server.Serve("/gone", {404, "<html>not found</html>"});
//   server.Serve("/slow", {.body = "abc", .delayMs = 500});
//   server.Serve("/cut", {.body = big, .cutAfter = 1000});  // closes midway
//   server.Serve("/old", {.status = 302, .headers = {{"Location", "/new"}}});
//   UrlDownload(server.Url("/a.lzh"), path);
//   server.Requests()  // what arrived, in order
//
// A path not in the table answers 404 with a short HTML body. Every response
// carries Content-Length (of the whole body, also when cut off) and
// "Connection: close". Matching ignores the query string unless the table
// holds the full path with its query.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora_test {

struct CannedResponse {
  int status = 200;
  std::string body{};
  std::vector<std::pair<std::string, std::string>> headers{};  // extra headers
  int delayMs = 0;      // wait before answering
  long cutAfter = -1;   // >= 0: send only this many body bytes, then close
  std::string contentType = "application/octet-stream";
};

struct RecordedRequest {
  std::string method;   // "GET"
  std::string target;   // "/path?query" as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body{};
  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

class LoopbackServer {
 public:
  LoopbackServer();   // starts listening; throws std::runtime_error on failure
  ~LoopbackServer();  // stops the thread and closes the socket
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Sets (or replaces) the response for a path such as "/x/y.csv".
  void Serve(const std::string& path, CannedResponse response);
  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path) const;
  // Requests received so far (copy; safe while the server runs).
  std::vector<RecordedRequest> Requests() const;

  // A loopback port on which nothing listens (for "connection refused").
  static int UnusedPort();

 private:
  void Run();
  void Handle(int fd);
  int listenFd_ = -1;
  int port_ = 0;
  int wakeFds_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, CannedResponse> routes_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

}  // namespace velmora_test
