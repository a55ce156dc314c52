#include "login_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "callback_request.h"
#include "listener_loop.h"

namespace murra {

namespace signin {

namespace {

constexpr std::size_t kReadBuffer = 8192;
// A request line longer than this is treated as unreadable, so a client cannot make the
// listener hold an unbounded line in memory.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string error_text(int error) { return std::system_category().message(error); }

// Reads up to and including the first line feed, through a buffer of 8192 bytes. End of
// input before a line feed ends the line; a read error or timeout gives nothing.
std::optional<std::string> read_request_line(int fd) {
  std::string line;
  char buffer[kReadBuffer];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return line;
    const std::string_view chunk(buffer, static_cast<std::size_t>(got));
    const std::size_t feed = chunk.find('\n');
    if (feed != std::string_view::npos) {
      line.append(chunk.substr(0, feed + 1));
      return line;
    }
    line.append(chunk);
    if (line.size() > kMaxLineBytes) return std::nullopt;
  }
}

void write_ignoring_errors(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void prepare_connection(int fd, std::chrono::milliseconds read_timeout) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  timeval timeout{};
  timeout.tv_sec = static_cast<time_t>(read_timeout.count() / 1000);
  timeout.tv_usec = static_cast<suseconds_t>((read_timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

// Serves one connection; answers the event payload when it was the callback.
std::optional<Json> serve_connection(const Socket& connection,
                                     std::chrono::milliseconds read_timeout) {
  prepare_connection(connection.fd(), read_timeout);
  const std::optional<std::string> line = read_request_line(connection.fd());
  if (!line || !is_valid_utf8(*line)) return std::nullopt;
  const std::optional<std::string_view> target = callback_target(*line);
  if (!target) {
    write_ignoring_errors(connection.fd(), refusal_answer());
    return std::nullopt;
  }
  write_ignoring_errors(connection.fd(), success_header());
  write_ignoring_errors(connection.fd(), callback_page());
  return login_return(query_of(*target));
}

void run_listener(Socket listener, ListenerTiming timing, EventSink emit,
                  std::function<void()> bring_main_to_front) {
  const auto started = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - started < timing.lifetime) {
    Socket connection(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) {
      std::this_thread::sleep_for(timing.accept_pause);
      continue;
    }
    const std::optional<Json> payload = serve_connection(connection, timing.read_timeout);
    if (!payload) continue;
    try {
      if (emit) emit("murra://login", *payload);
    } catch (...) {
      // The page may be gone; the browser has its answer either way.
    }
    try {
      if (bring_main_to_front) bring_main_to_front();
    } catch (...) {
    }
    ::shutdown(connection.fd(), SHUT_WR);
    return;  // one callback per listener; closing the socket refuses later connections
  }
}

}  // namespace

CommandResult start_listener(const ListenerTiming& timing, EventSink emit,
                             std::function<void()> bring_main_to_front) {
  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return CommandResult::error(Json(error_text(errno)));

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.fd(), SOMAXCONN) != 0) {
    return CommandResult::error(Json(error_text(errno)));
  }

  sockaddr_in bound{};
  socklen_t bound_size = sizeof bound;
  if (::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&bound), &bound_size) != 0) {
    return CommandResult::error(Json(error_text(errno)));
  }
  const int port = ntohs(bound.sin_port);

  const int flags = ::fcntl(listener.fd(), F_GETFL);
  if (flags < 0 || ::fcntl(listener.fd(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return CommandResult::error(Json(error_text(errno)));
  }

  try {
    std::thread(run_listener, std::move(listener), timing, std::move(emit),
                std::move(bring_main_to_front))
        .detach();
  } catch (const std::system_error& failure) {
    return CommandResult::error(
        Json(std::string("unable to start the sign-in listener: ") + failure.what()));
  }
  return CommandResult::ok(Json(port));
}

}  // namespace signin

CommandResult start_login_listener(EventSink emit, std::function<void()> bring_main_to_front) {
  return signin::start_listener(signin::ListenerTiming{}, std::move(emit),
                                std::move(bring_main_to_front));
}

}  // namespace murra
