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

using murra::signin::testing::connect_to;

using namespace std::chrono_literals;

// Collects what the listener hands to the page; shared with the detached listener thread.
struct Page {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, Json>> events;
  int fronted = 0;

  std::optional<Json> wait_event(std::size_t index, std::chrono::milliseconds limit = 3s) {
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

Started start(const ListenerTiming& timing = {}) {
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
  const CommandResult result = start_listener(timing, emit, front);
  EXPECT_TRUE(result.is_ok()) << result.value().dump();
  EXPECT_TRUE(result.value().is_number_integer());
  return {page, result.value().get<int>()};
}

// Everything the server writes until it closes the connection.
std::string read_to_close(int fd, std::chrono::milliseconds limit = 10s) {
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

std::string round_trip(int port, const std::string& request, bool half_close = false) {
  const int fd = connect_to(port);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  if (half_close) ::shutdown(fd, SHUT_WR);
  std::string answer = read_to_close(fd);
  ::close(fd);
  return answer;
}

bool refused_within(int port, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = connect_to(port);
    if (fd < 0) return true;
    ::close(fd);
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

const std::string kRequestTail = " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";

TEST(LoginListener, AnswersThePortAndServesOneCallback) {
  auto page = std::make_shared<Page>();
  int fronted_before_event = -1;
  const CommandResult result = start_login_listener(
      [page, &fronted_before_event](std::string_view name, const Json& payload) {
        std::lock_guard lock(page->mutex);
        fronted_before_event = page->fronted;
        page->events.emplace_back(std::string(name), payload);
        page->changed.notify_all();
      },
      [page] {
        std::lock_guard lock(page->mutex);
        ++page->fronted;
      });
  ASSERT_TRUE(result.is_ok());
  const int port = result.value().get<int>();
  ASSERT_GT(port, 0);

  const std::string answer = round_trip(port, "GET /callback?code=C1&state=S1" + kRequestTail);
  EXPECT_EQ(answer, success_header() + callback_page());
  const auto event = page->wait_event(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(page->events[0].first, "murra://login");
  EXPECT_EQ(event->dump(), R"({"code":"C1","state":"S1","error":null})");
  EXPECT_EQ(fronted_before_event, 0);  // the event goes out before the window is raised
  EXPECT_TRUE(refused_within(port, 2s));
  std::lock_guard lock(page->mutex);
  EXPECT_EQ(page->fronted, 1);
  EXPECT_EQ(page->events.size(), 1u);
}

TEST(LoginListener, RefusesOtherRequestsAndKeepsWaiting) {
  const Started listener = start();
  for (const char* line :
       {"GET /favicon.ico", "POST /callback", "get /callback", "GET /callback/"}) {
    EXPECT_EQ(round_trip(listener.port, line + kRequestTail), refusal_answer()) << line;
  }
  // Not UTF-8: closed without an answer.
  EXPECT_EQ(round_trip(listener.port, "GET /callback?state=\xFF" + kRequestTail), "");
  EXPECT_EQ(listener.page->count(), 0u);

  EXPECT_EQ(round_trip(listener.port, "GET /callback?error=denied&state=L1" + kRequestTail),
            success_header() + callback_page());
  const auto event = listener.page->wait_event(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->dump(), R"({"code":null,"state":"L1","error":"denied"})");
}

TEST(LoginListener, AcceptsACallbackWithoutParametersOrLineFeed) {
  const Started listener = start();
  EXPECT_EQ(round_trip(listener.port, "GET /callback HTTP/1.1", /*half_close=*/true),
            success_header() + callback_page());
  const auto event = listener.page->wait_event(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->dump(), R"({"code":null,"state":null,"error":null})");
}

TEST(LoginListener, ReadsALineLongerThanItsBuffer) {
  const Started listener = start();
  const std::string long_code(9000, 'k');
  EXPECT_EQ(round_trip(listener.port, "GET /callback?code=" + long_code +
                                          "&state=a%2Bb+c&code=%e2%82%ac" + kRequestTail),
            success_header() + callback_page());
  const auto event = listener.page->wait_event(0);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->dump(), R"({"code":"€","state":"a+b c","error":null})");
}

TEST(LoginListener, ClosesASilentClientAfterFiveSecondsAndKeepsWaiting) {
  const Started listener = start();
  const int silent = connect_to(listener.port);
  ASSERT_GE(silent, 0);
  const auto connected = std::chrono::steady_clock::now();
  const std::string received = read_to_close(silent, 15s);
  const auto held = std::chrono::steady_clock::now() - connected;
  ::close(silent);
  EXPECT_EQ(received, "");
  EXPECT_GE(held, 4500ms);
  EXPECT_LE(held, 10000ms);
  EXPECT_EQ(listener.page->count(), 0u);

  EXPECT_EQ(round_trip(listener.port, "GET /callback?code=late" + kRequestTail),
            success_header() + callback_page());
  const auto event = listener.page->wait_event(0);
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["code"], "late");
}

TEST(LoginListener, StopsAtTheEndOfItsLifetime) {
  ListenerTiming timing;
  timing.lifetime = 400ms;
  const Started listener = start(timing);
  EXPECT_TRUE(refused_within(listener.port, 2s));
  EXPECT_EQ(listener.page->count(), 0u);
}

TEST(LoginListener, TwoListenersRunIndependently) {
  const Started first = start();
  const Started second = start();
  ASSERT_NE(first.port, second.port);

  EXPECT_EQ(round_trip(second.port, "GET /callback?state=B" + kRequestTail),
            success_header() + callback_page());
  const auto second_event = second.page->wait_event(0);
  ASSERT_TRUE(second_event);
  EXPECT_EQ((*second_event)["state"], "B");
  EXPECT_EQ(first.page->count(), 0u);
  EXPECT_TRUE(refused_within(second.port, 2s));

  EXPECT_EQ(round_trip(first.port, "GET /callback?state=A" + kRequestTail),
            success_header() + callback_page());
  const auto first_event = first.page->wait_event(0);
  ASSERT_TRUE(first_event);
  EXPECT_EQ((*first_event)["state"], "A");
}

TEST(LoginListener, ABrowserThatLeavesEarlyStillGivesTheEvent) {
  const Started listener = start();
  const int fd = connect_to(listener.port);
  ASSERT_GE(fd, 0);
  const std::string request = "GET /callback?code=gone" + kRequestTail;
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  ::close(fd);
  const auto event = listener.page->wait_event(0);
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["code"], "gone");
}

}  // namespace
}  // namespace murra::signin
