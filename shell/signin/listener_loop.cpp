#include "listener_loop.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "callback_request.h"

namespace murra::signin {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadBuffer = 8192;
// A request line longer than this is treated as unreadable, so a client cannot make the
// listener hold an unbounded line in memory.
constexpr std::size_t kMaxLineBytes = 64 * 1024;
// What is read of a request's remainder before closing, so the close does not reset the
// connection under the answer while the browser still reads it.
constexpr std::size_t kMaxDrainBytes = 64 * 1024;

struct Connection {
  Socket socket;
  Clock::time_point deadline;
  std::string line;
};

enum class Reading { pending, line, gone };

// Reads what has arrived, up to and including the first line feed. End of input before a
// line feed ends the line; a read error or an over-long line gives up on the connection.
Reading readSome(Connection& connection) {
  char buffer[kReadBuffer];
  for (;;) {
    const ssize_t got = ::recv(connection.socket.fd(), buffer, sizeof buffer, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? Reading::pending : Reading::gone;
    }
    if (got == 0) return Reading::line;
    const std::string_view chunk(buffer, static_cast<std::size_t>(got));
    const std::size_t feed = chunk.find('\n');
    if (feed != std::string_view::npos) {
      connection.line.append(chunk.substr(0, feed + 1));
      return Reading::line;
    }
    connection.line.append(chunk);
    if (connection.line.size() > kMaxLineBytes) return Reading::gone;
  }
}

// The answers are small and go to a fresh connection, so they fit its send buffer; a client
// that does not take them loses them.
void writeIgnoringErrors(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void finishAnswer(int fd) {
  ::shutdown(fd, SHUT_WR);
  char buffer[kReadBuffer];
  std::size_t drained = 0;
  while (drained < kMaxDrainBytes) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    drained += static_cast<std::size_t>(got);
  }
}

enum class Served { waiting, closed, callback };

// Moves one connection on with what it has sent. A whole line is answered: the page and the
// payload for the callback, the refusal for anything else; a line that is not UTF-8 is
// closed without an answer.
Served serve(Connection& connection, std::optional<Json>& payload) {
  const Reading reading = readSome(connection);
  if (reading == Reading::pending) return Served::waiting;
  if (reading == Reading::gone || !isValidUtf8(connection.line)) return Served::closed;
  const int fd = connection.socket.fd();
  payload = callbackPayload(connection.line);
  if (!payload) {
    writeIgnoringErrors(fd, refusalAnswer());
    finishAnswer(fd);
    return Served::closed;
  }
  writeIgnoringErrors(fd, successHeader());
  writeIgnoringErrors(fd, callbackPage());
  finishAnswer(fd);
  return Served::callback;
}

void deliver(const Json& payload, const EventSink& emit,
             const std::function<void()>& bringMainToFront) {
  try {
    if (emit) emit("murra://login", payload);
  } catch (...) {
    // The page may be gone; the browser has its answer either way.
  }
  try {
    if (bringMainToFront) bringMainToFront();
  } catch (...) {
  }
}

int pollTimeout(Clock::time_point now, Clock::time_point wake) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

class Loop {
 public:
  Loop(Socket listener, const ListenerLimits& limits)
      : listener_(std::move(listener)), limits_(limits) {}

  // The callback's payload, or nothing when the lifetime ran out first.
  std::optional<Json> run() {
    const Clock::time_point end = Clock::now() + limits_.lifetime;
    for (;;) {
      Clock::time_point now = Clock::now();
      if (now >= end) return std::nullopt;
      // Deadlines follow the order of arrival, so the expired ones are at the front.
      while (!open_.empty() && open_.front().deadline <= now) open_.pop_front();

      const bool accepting = now >= acceptAgain_;
      Clock::time_point wake = end;
      if (!open_.empty()) wake = std::min(wake, open_.front().deadline);
      if (!accepting) wake = std::min(wake, acceptAgain_);

      std::vector<pollfd> waiting;
      waiting.reserve(open_.size() + 1);
      for (const Connection& connection : open_)
        waiting.push_back({connection.socket.fd(), POLLIN, 0});
      if (accepting) waiting.push_back({listener_.fd(), POLLIN, 0});
      if (::poll(waiting.data(), waiting.size(), pollTimeout(now, wake)) < 0) {
        if (errno != EINTR) std::this_thread::sleep_for(limits_.acceptPause);
        continue;
      }

      // Connections with something to read first, so a request already here is served
      // before newcomers could push its connection out.
      std::vector<bool> done(open_.size(), false);
      for (std::size_t i = 0; i < open_.size(); ++i) {
        if (waiting[i].revents == 0) continue;
        std::optional<Json> payload;
        const Served served = serve(open_[i], payload);
        if (served == Served::callback) return payload;
        done[i] = served == Served::closed;
      }
      std::size_t index = 0;
      std::erase_if(open_, [&](const Connection&) { return done[index++]; });

      if (accepting && waiting.back().revents != 0) {
        if (std::optional<Json> payload = acceptWaiting(); payload) return payload;
      }
    }
  }

 private:
  // Takes the connections waiting to be accepted and reads what they already sent.
  std::optional<Json> acceptWaiting() {
    for (std::size_t taken = 0; taken < limits_.maxConnections; ++taken) {
      Socket accepted(::accept4(listener_.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!accepted.valid()) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
          acceptAgain_ = Clock::now() + limits_.acceptPause;
        return std::nullopt;
      }
      if (open_.size() >= std::max<std::size_t>(limits_.maxConnections, 1)) open_.pop_front();
      open_.push_back({std::move(accepted), Clock::now() + limits_.requestLineTime, {}});
      std::optional<Json> payload;
      const Served served = serve(open_.back(), payload);
      if (served == Served::callback) return payload;
      if (served == Served::closed) open_.pop_back();
    }
    return std::nullopt;
  }

  Socket listener_;
  const ListenerLimits limits_;
  std::deque<Connection> open_;
  Clock::time_point acceptAgain_{};
};

}  // namespace

void runListener(Socket listener, const ListenerLimits& limits, const EventSink& emit,
                 const std::function<void()>& bringMainToFront) {
  Loop loop(std::move(listener), limits);
  if (const std::optional<Json> payload = loop.run(); payload)
    deliver(*payload, emit, bringMainToFront);
  // Returning closes the listening socket and every open connection: one callback per
  // listener, and later connections to the port are refused.
}

}  // namespace murra::signin
