#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace velmora_test {
namespace {

const char* ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection the client
// has closed into an error return instead of a SIGPIPE that would end the test program.
bool SendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket failed");
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one.
  a.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 16) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  if (::pipe(wakeFds_) != 0) throw std::runtime_error("pipe failed");
  // Started last, because Run uses the listening socket and the wake pipe at once.
  thread_ = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
  // The flag is set before the byte is written, so the woken thread finds it set. The descriptors
  // are closed only after the join, as the thread polls them until then.
  stop_ = true;
  char c = 'x';
  (void)!::write(wakeFds_[1], &c, 1);
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
  ::close(wakeFds_[0]);
  ::close(wakeFds_[1]);
}

// May be called while the server runs; a second response for the same path replaces the first.
void LoopbackServer::Serve(const std::string& path, CannedResponse response) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(response);
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy made under the lock, so the caller can walk it while further requests come in.
  return requests_;
}

int LoopbackServer::UnusedPort() {
  // Bind an ephemeral port and close it again without listening.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

void LoopbackServer::Run() {
  while (!stop_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // The stop is looked at before a waiting connection, so shutting down does not take on another
    // request.
    if (fds[1].revents) break;
    if (fds[0].revents & POLLIN) {
      int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd >= 0) {
        Handle(fd);
        ::close(fd);
      }
    }
  }
}

void LoopbackServer::Handle(int fd) {
  // Read the request head (and a body of Content-Length bytes).
  std::string data;
  char buf[4096];
  size_t headEnd = std::string::npos;
  // The whole head must arrive within ten seconds; the 200 ms polls below let the loop notice the
  // deadline and stop_ in between.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline || ::poll(&p, 1, 200) < 0) return;
    if (stop_) return;
    if (!(p.revents & POLLIN)) continue;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    data.append(buf, static_cast<size_t>(n));
  }
  RecordedRequest req;
  std::string head = data.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, giving the method "GET" and the six
  // characters "/a?x=1" as the target.
  size_t s1 = requestLine.find(' ');
  size_t s2 = requestLine.find(' ', s1 + 1);
  req.method = requestLine.substr(0, s1);
  req.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) req.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    pos = e + 2;
  }
  size_t want = 0;
  if (auto it = req.headers.find("content-length"); it != req.headers.end()) want = std::stoul(it->second);
  // The reads for the head may already have brought in part of the body; it begins after the four
  // characters of the blank line.
  req.body = data.substr(headEnd + 4);
  while (req.body.size() < want) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    req.body.append(buf, static_cast<size_t>(n));
  }

  CannedResponse resp;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the delay and the answer, so a client that has its response finds its
    // request in Requests().
    requests_.push_back(req);
    std::string path = req.target;
    // The full target is tried first, then the one without its query: "/a?x=1" can have a route of
    // its own and otherwise falls back to "/a".
    auto it = routes_.find(path);
    if (it == routes_.end()) {
      path = path.substr(0, path.find('?'));
      it = routes_.find(path);
    }
    if (it != routes_.end()) {
      resp = it->second;
    } else {
      resp.status = 404;
      resp.contentType = "text/html";
      resp.body = "<html><body><h1>404 Not Found</h1></body></html>";
    }
  }
  if (resp.delayMs > 0) {
    // The wake byte is not read here, so Run's next poll still sees it and ends the loop.
    pollfd p{wakeFds_[0], POLLIN, 0};
    ::poll(&p, 1, resp.delayMs);  // ends early when the server stops
  }
  std::string out = "HTTP/1.1 " + std::to_string(resp.status) + " " + ReasonOf(resp.status) + "\r\n";
  out += "Content-Type: " + resp.contentType + "\r\n";
  out += "Content-Length: " + std::to_string(resp.body.size()) + "\r\n";
  out += "Connection: close\r\n";
  for (auto& [k, v] : resp.headers) out += k + ": " + v + "\r\n";
  out += "\r\n";
  size_t bodyBytes = resp.body.size();
  // Content-Length above gives the full size, so a cut looks like a broken transfer: a body of 100
  // bytes with cutAfter 40 announces 100 and sends 40. A negative cutAfter sends everything.
  if (resp.cutAfter >= 0) bodyBytes = std::min(bodyBytes, static_cast<size_t>(resp.cutAfter));
  // HEAD gets the same headers, length included, but no body.
  if (req.method != "HEAD") out.append(resp.body, 0, bodyBytes);
  SendAll(fd, out.data(), out.size());
  ::shutdown(fd, SHUT_WR);
  // Drain briefly so the client sees an orderly close rather than a reset.
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 100) > 0) (void)::recv(fd, buf, sizeof buf, 0);
}

}  // namespace velmora_test
