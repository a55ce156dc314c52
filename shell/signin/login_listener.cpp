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

std::string errorText(int error) { return std::system_category().message(error); }

// Reads up to and including the first line feed, through a buffer of 8192 bytes. End of
// input before a line feed ends the line; a read error or timeout gives nothing.
std::optional<std::string> readRequestLine(int fd) {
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

void writeIgnoringErrors(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void prepareConnection(int fd, std::chrono::milliseconds readTimeout) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  timeval timeout{};
  timeout.tv_sec = static_cast<time_t>(readTimeout.count() / 1000);
  timeout.tv_usec = static_cast<suseconds_t>((readTimeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

// Serves one connection; answers the event payload when it was the callback.
std::optional<Json> serveConnection(const Socket& connection,
                                    std::chrono::milliseconds readTimeout) {
  prepareConnection(connection.fd(), readTimeout);
  const std::optional<std::string> line = readRequestLine(connection.fd());
  if (!line || !isValidUtf8(*line)) return std::nullopt;
  const std::optional<std::string_view> target = callbackTarget(*line);
  if (!target) {
    writeIgnoringErrors(connection.fd(), refusalAnswer());
    return std::nullopt;
  }
  writeIgnoringErrors(connection.fd(), successHeader());
  writeIgnoringErrors(connection.fd(), callbackPage());
  return loginReturn(queryOf(*target));
}

void runListener(Socket listener, ListenerTiming timing, EventSink emit,
                 std::function<void()> bringMainToFront) {
  const auto started = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - started < timing.lifetime) {
    Socket connection(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) {
      std::this_thread::sleep_for(timing.acceptPause);
      continue;
    }
    const std::optional<Json> payload = serveConnection(connection, timing.readTimeout);
    if (!payload) continue;
    try {
      if (emit) emit("murra://login", *payload);
    } catch (...) {
      // The page may be gone; the browser has its answer either way.
    }
    try {
      if (bringMainToFront) bringMainToFront();
    } catch (...) {
    }
    ::shutdown(connection.fd(), SHUT_WR);
    return;  // one callback per listener; closing the socket refuses later connections
  }
}

}  // namespace

CommandResult startListener(const ListenerTiming& timing, EventSink emit,
                            std::function<void()> bringMainToFront) {
  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return CommandResult::fail(Json(errorText(errno)));

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.fd(), SOMAXCONN) != 0) {
    return CommandResult::fail(Json(errorText(errno)));
  }

  sockaddr_in bound{};
  socklen_t boundSize = sizeof bound;
  if (::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&bound), &boundSize) != 0) {
    return CommandResult::fail(Json(errorText(errno)));
  }
  const int port = ntohs(bound.sin_port);

  const int flags = ::fcntl(listener.fd(), F_GETFL);
  if (flags < 0 || ::fcntl(listener.fd(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return CommandResult::fail(Json(errorText(errno)));
  }

  try {
    std::thread(runListener, std::move(listener), timing, std::move(emit),
                std::move(bringMainToFront))
        .detach();
  } catch (const std::system_error& failure) {
    return CommandResult::fail(
        Json(std::string("unable to start the sign-in listener: ") + failure.what()));
  }
  return CommandResult::ok(Json(port));
}

}  // namespace signin

CommandResult startLoginListener(EventSink emit, std::function<void()> bringMainToFront) {
  return signin::startListener(signin::ListenerTiming{}, std::move(emit),
                               std::move(bringMainToFront));
}

CommandTable signinCommands() {
  return {{"start_login_listener", CommandSpec::Runs::inDispatch,
           [](const CommandServices& services, const Json&) {
             return startLoginListener(services.emit, services.bringMainToFront);
           },
           [](const std::string& reason) { return commandError(reason); }}};
}

}  // namespace murra
