// The listener over real loopback sockets: what the browser receives, which events reach
// the page and when the port stops answering.
#include "login_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "callback_request.h"
#include "listener_loop.h"
#include "tests/loopback_client.h"

namespace murra::signin {
namespace {

using murra::signin::testing::connectTo;

using namespace std::chrono_literals;

// Collects what the listener hands to the page; shared with the detached listener thread.
struct Page {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, Json>> events;
  int fronted = 0;

  std::optional<Json> waitEvent(std::size_t index, std::chrono::milliseconds limit = 3s) {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, limit, [&] { return events.size() > index; })) return std::nullopt;
    return events[index].second;
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return events.size();
  }
};

struct Started {
  std::shared_ptr<Page> page;
  int port;
};

Started start(const ListenerLimits& limits = {}) {
  auto page = std::make_shared<Page>();
  EventSink emit = [page](std::string_view name, const Json& payload) {
    std::lock_guard lock(page->mutex);
    page->events.emplace_back(std::string(name), payload);
    page->changed.notify_all();
  };
  auto front = [page] {
    std::lock_guard lock(page->mutex);
    ++page->fronted;
  };
  const CommandResult result = startListener(limits, emit, front);
  EXPECT_TRUE(result.isOk()) << result.value().dump();
  EXPECT_TRUE(result.value().is_number_integer());
  return {page, result.value().get<int>()};
}

// Everything the server writes until it closes the connection.
std::string readToClose(int fd, std::chrono::milliseconds limit = 10s) {
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

std::string roundTrip(int port, const std::string& request, bool halfClose = false) {
  const int fd = connectTo(port);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  if (halfClose) ::shutdown(fd, SHUT_WR);
  std::string answer = readToClose(fd);
  ::close(fd);
  return answer;
}

bool refusedWithin(int port, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = connectTo(port);
    if (fd < 0) return true;
    ::close(fd);
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

const std::string kRequestTail = " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";

TEST(LoginListener, AnswersThePortAndServesOneCallback) {
  auto page = std::make_shared<Page>();
  int frontedBeforeEvent = -1;
  const CommandResult result = startLoginListener(
      [page, &frontedBeforeEvent](std::string_view name, const Json& payload) {
        std::lock_guard lock(page->mutex);
        frontedBeforeEvent = page->fronted;
        page->events.emplace_back(std::string(name), payload);
        page->changed.notify_all();
      },
      [page] {
        std::lock_guard lock(page->mutex);
        ++page->fronted;
      });
  ASSERT_TRUE(result.isOk());
  const int port = result.value().get<int>();
  ASSERT_GT(port, 0);

  const std::string answer = roundTrip(port, "GET /callback?code=C1&state=S1" + kRequestTail);
  EXPECT_EQ(answer, successHeader() + callbackPage());
  const auto event = page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(page->events[0].first, "murra://login");
  EXPECT_EQ(event->dump(), R"({"code":"C1","state":"S1","error":null})");
  EXPECT_EQ(frontedBeforeEvent, 0);  // the event goes out before the window is raised
  EXPECT_TRUE(refusedWithin(port, 2s));
  std::lock_guard lock(page->mutex);
  EXPECT_EQ(page->fronted, 1);
  EXPECT_EQ(page->events.size(), 1u);
}

TEST(LoginListener, RefusesOtherRequestsAndKeepsWaiting) {
  const Started listener = start();
  for (const char* line :
       {"GET /favicon.ico", "POST /callback", "get /callback", "GET /callback/"}) {
    EXPECT_EQ(roundTrip(listener.port, line + kRequestTail), refusalAnswer()) << line;
  }
  // Not UTF-8: closed without an answer.
  EXPECT_EQ(roundTrip(listener.port, "GET /callback?state=\xFF" + kRequestTail), "");
  EXPECT_EQ(listener.page->count(), 0u);

  EXPECT_EQ(roundTrip(listener.port, "GET /callback?error=denied&state=L1" + kRequestTail),
            successHeader() + callbackPage());
  const auto event = listener.page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->dump(), R"({"code":null,"state":"L1","error":"denied"})");
}

TEST(LoginListener, AcceptsACallbackWithoutLineFeed) {
  const Started listener = start();
  EXPECT_EQ(roundTrip(listener.port, "GET /callback?state=S HTTP/1.1", /*halfClose=*/true),
            successHeader() + callbackPage());
  const auto event = listener.page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->dump(), R"({"code":null,"state":"S","error":null})");
}

// A stray local request for the callback path cannot end the sign-in: without a state it is
// refused, and the browser's real callback still finds the listener waiting.
TEST(LoginListener, RefusesACallbackWithoutStateAndKeepsWaiting) {
  const Started listener = start();
  for (const char* line :
       {"GET /callback", "GET /callback?", "GET /callback?code=C1", "GET /callback?error=denied",
        "GET /callback?state=&code=C1", "GET /callback?State=S1&code=C1"}) {
    EXPECT_EQ(roundTrip(listener.port, line + kRequestTail), refusalAnswer()) << line;
  }
  EXPECT_EQ(roundTrip(listener.port, "GET /callback", /*halfClose=*/true), refusalAnswer());
  EXPECT_EQ(listener.page->count(), 0u);

  EXPECT_EQ(roundTrip(listener.port, "GET /callback?code=C2&state=S2" + kRequestTail),
            successHeader() + callbackPage());
  const auto event = listener.page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->dump(), R"({"code":"C2","state":"S2","error":null})");
}

TEST(LoginListener, ReadsALineLongerThanItsBuffer) {
  const Started listener = start();
  const std::string longCode(9000, 'k');
  EXPECT_EQ(roundTrip(listener.port, "GET /callback?code=" + longCode +
                                         "&state=a%2Bb+c&code=%e2%82%ac" + kRequestTail),
            successHeader() + callbackPage());
  const auto event = listener.page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->dump(), R"({"code":"€","state":"a+b c","error":null})");
}

TEST(LoginListener, ClosesASilentClientAfterFiveSecondsAndKeepsWaiting) {
  const Started listener = start();
  const int silent = connectTo(listener.port);
  ASSERT_GE(silent, 0);
  const auto connected = std::chrono::steady_clock::now();
  const std::string received = readToClose(silent, 15s);
  const auto held = std::chrono::steady_clock::now() - connected;
  ::close(silent);
  EXPECT_EQ(received, "");
  EXPECT_GE(held, 4500ms);
  EXPECT_LE(held, 10000ms);
  EXPECT_EQ(listener.page->count(), 0u);

  EXPECT_EQ(roundTrip(listener.port, "GET /callback?code=late&state=S" + kRequestTail),
            successHeader() + callbackPage());
  const auto event = listener.page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["code"], "late");
}

TEST(LoginListener, StopsAtTheEndOfItsLifetime) {
  ListenerLimits limits;
  limits.lifetime = 400ms;
  const Started listener = start(limits);
  EXPECT_TRUE(refusedWithin(listener.port, 2s));
  EXPECT_EQ(listener.page->count(), 0u);
}

// Open connections do not keep the listener past its life: a silent one and one that is
// half-way through its request line are closed with it.
TEST(LoginListener, EndsAtItsLifetimeWhateverIsOpen) {
  ListenerLimits limits;
  limits.lifetime = 1s;
  limits.requestLineTime = 60s;
  const Started listener = start(limits);
  const int silent = connectTo(listener.port);
  const int started = connectTo(listener.port);
  ASSERT_GE(silent, 0);
  ASSERT_GE(started, 0);
  ::send(started, "GET /call", 9, MSG_NOSIGNAL);

  EXPECT_TRUE(refusedWithin(listener.port, 3s));
  EXPECT_EQ(readToClose(silent, 3s), "");
  EXPECT_EQ(readToClose(started, 3s), "");
  // Both were closed by the listener rather than left hanging until the read limit.
  for (const int fd : {silent, started}) {
    pollfd closed{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&closed, 1, 0), 1);
    ::close(fd);
  }
  EXPECT_EQ(listener.page->count(), 0u);
}

// The read limit counts from the connection's arrival: a client that sends a byte every four
// seconds is closed after five in all, and the real callback is served afterwards.
TEST(LoginListener, ClosesASlowSenderAfterFiveSecondsInAll) {
  const Started listener = start();
  const int slow = connectTo(listener.port);
  ASSERT_GE(slow, 0);
  const auto connected = std::chrono::steady_clock::now();
  const std::string request = "GET /callback?code=slow&state=S" + kRequestTail;
  std::size_t sent = 0;
  bool closed = false;
  while (!closed && sent < 4) {
    ::send(slow, request.data() + sent, 1, MSG_NOSIGNAL);
    ++sent;
    pollfd waiting{slow, POLLIN, 0};
    closed = ::poll(&waiting, 1, 4000) == 1;
  }
  const auto held = std::chrono::steady_clock::now() - connected;
  EXPECT_TRUE(closed);
  EXPECT_EQ(readToClose(slow, 1s), "");
  ::close(slow);
  EXPECT_EQ(sent, 2u);
  EXPECT_GE(held, 4500ms);
  EXPECT_EQ(listener.page->count(), 0u);

  EXPECT_EQ(roundTrip(listener.port, "GET /callback?code=real&state=S" + kRequestTail),
            successHeader() + callbackPage());
  const auto event = listener.page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["code"], "real");
}

// Connections are read side by side: one that stays silent, or trickles, does not hold up the
// browser's callback. The read limit is long here so a listener serving one connection at a
// time would keep the callback waiting past the client's patience.
TEST(LoginListener, ServesTheCallbackWhileOthersAreStillOpen) {
  ListenerLimits limits;
  limits.requestLineTime = 60s;
  const Started listener = start(limits);
  const int silent = connectTo(listener.port);
  const int trickling = connectTo(listener.port);
  ASSERT_GE(silent, 0);
  ASSERT_GE(trickling, 0);
  ::send(trickling, "GET /callback?code=", 19, MSG_NOSIGNAL);
  std::this_thread::sleep_for(200ms);

  EXPECT_EQ(roundTrip(listener.port, "GET /callback?code=real&state=S" + kRequestTail),
            successHeader() + callbackPage());
  const auto event = listener.page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["code"], "real");
  // The callback ends the listener, and with it the connections still open.
  EXPECT_EQ(readToClose(silent, 3s), "");
  EXPECT_EQ(readToClose(trickling, 3s), "");
  ::close(silent);
  ::close(trickling);
  EXPECT_TRUE(refusedWithin(listener.port, 2s));
}

// More idle connections than the listener reads at once: the oldest make way, and the
// browser's callback arriving last is served.
TEST(LoginListener, ServesTheCallbackBehindManyIdleConnections) {
  const Started listener = start();
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    const int fd = connectTo(listener.port);
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  EXPECT_EQ(roundTrip(listener.port, "GET /callback?code=real&state=S" + kRequestTail),
            successHeader() + callbackPage());
  const auto event = listener.page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["code"], "real");
  EXPECT_TRUE(refusedWithin(listener.port, 2s));
  for (const int fd : idle) {
    EXPECT_EQ(readToClose(fd, 3s), "");
    ::close(fd);
  }
  EXPECT_EQ(listener.page->count(), 1u);
}

TEST(LoginListener, TwoListenersRunIndependently) {
  const Started first = start();
  const Started second = start();
  ASSERT_NE(first.port, second.port);

  EXPECT_EQ(roundTrip(second.port, "GET /callback?state=B" + kRequestTail),
            successHeader() + callbackPage());
  const auto secondEvent = second.page->waitEvent(0);
  ASSERT_TRUE(secondEvent);
  EXPECT_EQ((*secondEvent)["state"], "B");
  EXPECT_EQ(first.page->count(), 0u);
  EXPECT_TRUE(refusedWithin(second.port, 2s));

  EXPECT_EQ(roundTrip(first.port, "GET /callback?state=A" + kRequestTail),
            successHeader() + callbackPage());
  const auto firstEvent = first.page->waitEvent(0);
  ASSERT_TRUE(firstEvent);
  EXPECT_EQ((*firstEvent)["state"], "A");
}

TEST(LoginListener, ABrowserThatLeavesEarlyStillGivesTheEvent) {
  const Started listener = start();
  const int fd = connectTo(listener.port);
  ASSERT_GE(fd, 0);
  const std::string request = "GET /callback?code=gone&state=S" + kRequestTail;
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  ::close(fd);
  const auto event = listener.page->waitEvent(0);
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["code"], "gone");
}

}  // namespace
}  // namespace murra::signin
