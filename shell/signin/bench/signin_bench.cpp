// Figures of the sign-in bridge: how long a callback takes to become the event, and what an
// idle listener costs. The event goes to an in-process sink.
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "login_listener.h"
#include "tests/loopback_client.h"

namespace {

using murra::signin::testing::connectTo;

using Clock = std::chrono::steady_clock;

struct Arrival {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<Clock::time_point> at;
};

// One listener, one callback: microseconds from sending the request line to the event.
// With `settle`, the client connects first and waits until the listener has accepted, so
// only the reading and the event are timed. Without it the client arrives `delay` after the
// listener started and the accept is included. `idle` connections that never send anything
// are opened before the callback.
std::optional<double> oneCallback(bool settle, std::chrono::milliseconds delay, int idle = 0) {
  auto arrival = std::make_shared<Arrival>();
  const murra::CommandResult started = murra::startLoginListener(
      [arrival](std::string_view, const murra::Json&) {
        std::lock_guard lock(arrival->mutex);
        arrival->at = Clock::now();
        arrival->done.notify_all();
      },
      [] {});
  if (!started.isOk()) return std::nullopt;
  std::this_thread::sleep_for(delay);
  std::vector<int> held;
  for (int i = 0; i < idle; ++i) held.push_back(connectTo(started.value().get<int>()));
  const int fd = connectTo(started.value().get<int>());
  if (fd < 0) return std::nullopt;
  if (settle) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string request =
      "GET /callback?code=bench&state=s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const auto sent = Clock::now();
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::unique_lock lock(arrival->mutex);
  const bool arrived = arrival->done.wait_for(lock, std::chrono::seconds(5),
                                              [&] { return arrival->at.has_value(); });
  ::close(fd);
  for (const int other : held)
    if (other >= 0) ::close(other);
  if (!arrived) return std::nullopt;
  return std::chrono::duration<double, std::micro>(*arrival->at - sent).count();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

double processCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

  for (bool settle : {true, false}) {
    std::vector<double> micros;
    for (int i = 0; i < runs; ++i) {
      // Arrivals spread over the listener's first 150 ms.
      const std::chrono::milliseconds delay(settle ? 0 : 5 + (i * 37) % 150);
      if (auto value = oneCallback(settle, delay)) micros.push_back(*value);
    }
    if (micros.empty()) {
      std::printf("callback to event: no callback arrived\n");
      return 1;
    }
    std::printf("callback to event, %s: median %.3f ms, p90 %.3f ms (%zu runs)\n",
                settle ? "connection already accepted" : "fresh connection",
                percentile(micros, 0.5) / 1000, percentile(micros, 0.9) / 1000, micros.size());
  }

  {
    std::vector<double> micros;
    for (int i = 0; i < runs; ++i)
      if (auto value = oneCallback(false, std::chrono::milliseconds(5), 300))
        micros.push_back(*value);
    if (micros.empty()) {
      std::printf("callback behind 300 idle connections: no callback arrived\n");
      return 1;
    }
    std::printf(
        "callback to event behind 300 idle connections: median %.3f ms, p90 %.3f ms (%zu runs)\n",
        percentile(micros, 0.5) / 1000, percentile(micros, 0.9) / 1000, micros.size());
  }

  // Idle: one waiting listener and nothing else in this process.
  const murra::CommandResult idle = murra::startLoginListener(nullptr, nullptr);
  if (!idle.isOk()) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double cpuBefore = processCpuSeconds();
  const auto wallBefore = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const double cpu = processCpuSeconds() - cpuBefore;
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  std::printf("idle listener over %.1f s: %.2f ms CPU (%.4f%% of one core)\n", wall, cpu * 1000,
              100.0 * cpu / wall);
  return 0;
}
