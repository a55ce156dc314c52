/*
 * Runs a loopback HTTP server for tests on a port the kernel picks. The constructor binds the
 * socket and starts an accept thread; each accepted connection gets its own thread. That thread
 * reads the request head, records the method, target and lower-cased headers, looks up the route
 * by exact target, and writes one reply before the connection is closed. Routes and recorded
 * requests are shared with the test thread under mutex_. The destructor shuts the listener down to
 * end the accept loop, then joins every thread.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace murra::update::testing {

LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::listen(listener_, 16);
  // The value-initialised address left the port at 0, so the kernel chose a free one, which
  // getsockname reads back.
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

// shutdown makes the blocked accept4 fail, so serve() returns and thread_ can be joined.
// connections_ is only touched after that join, since serve() is its only writer.
LocalHttpServer::~LocalHttpServer() {
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  for (std::thread& connection : connections_) connection.join();
  ::close(listener_);
}

std::string LocalHttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LocalHttpServer::setRoute(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::vector<ReceivedRequest> LocalHttpServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpServer::serve() {
  for (;;) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;  // shut down
    connections_.emplace_back([this, connection] {
      answer(connection);
      ::close(connection);
    });
  }
}

void LocalHttpServer::answer(int connection) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd waiting{connection, POLLIN, 0};
    // Gives up after 5 seconds without data, or when the peer closes before the blank line; the
    // connection is then closed with no reply and no recorded request.
    if (::poll(&waiting, 1, 5000) <= 0) return;
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  ReceivedRequest request;
  // Only the head is parsed; any body bytes received after the blank line are ignored.
  std::istringstream lines(head.substr(0, head.find("\r\n\r\n")));
  std::string line;
  std::getline(lines, line);
  std::istringstream first(line);
  first >> request.method >> request.target;
  while (std::getline(lines, line)) {
    // getline drops the '\n' but keeps the '\r' of each CRLF. The first line keeps its '\r' too,
    // which operator>> skips as whitespace.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    // A repeated header name keeps only its last value.
    request.headers[name] = value == std::string::npos ? "" : line.substr(value);
  }
  // Unknown targets get a 404 with an empty body; the target is matched whole, including any query
  // string.
  Route route{404, "", "text/plain"};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const auto found = routes_.find(request.target);
    if (found != routes_.end()) route = found->second;
  }
  // The delay runs after the lock is released, so other connections and setRoute are not held up.
  std::this_thread::sleep_for(route.delay);
  std::string reply = "HTTP/1.1 " + std::to_string(route.status) + " Status\r\n";
  // A 204 reply carries no content headers and no body.
  if (route.status != 204) {
    reply += "Content-Type: " + route.contentType +
             "\r\nContent-Length: " + std::to_string(route.body.size()) + "\r\n";
  }
  reply += "Connection: close\r\n\r\n";
  if (route.status != 204) reply += route.body;
  std::string_view rest = reply;
  while (!rest.empty()) {
    const ssize_t sent = ::send(connection, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace murra::update::testing
