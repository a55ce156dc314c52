// Figures of the sign-in bridge: how long a callback takes to become the event, beside a bare
// loopback socket that only accepts and reads the same request (the floor), and what an idle
// listener costs. The event goes to an in-process sink.
#include <netinet/in.h>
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

#include "bench_row.h"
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

// The floor of one callback: a plain listening socket whose thread accepts and reads the same
// request up to its blank line, then signals; timed like `oneCallback`.
std::optional<double> bareCallback(bool settle, std::chrono::milliseconds delay) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server < 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(server, 16) != 0 ||
      ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(server);
    return std::nullopt;
  }
  auto arrival = std::make_shared<Arrival>();
  std::thread reader([server, arrival] {
    const int fd = ::accept(server, nullptr, nullptr);
    if (fd < 0) return;
    std::string received;
    char buffer[1024];
    while (received.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    std::lock_guard lock(arrival->mutex);
    arrival->at = Clock::now();
    arrival->done.notify_all();
    ::close(fd);
  });
  std::this_thread::sleep_for(delay);
  const int fd = connectTo(ntohs(address.sin_port));
  if (settle) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string request =
      "GET /callback?code=bench&state=s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const auto sent = Clock::now();
  if (fd >= 0) ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  bool arrived = false;
  {
    std::unique_lock lock(arrival->mutex);
    arrived = arrival->done.wait_for(lock, std::chrono::seconds(5),
                                     [&] { return arrival->at.has_value(); });
  }
  if (fd >= 0) ::close(fd);
  ::shutdown(server, SHUT_RDWR);
  reader.join();
  ::close(server);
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

  // The bridge and its floor take turns, so a busy moment of the machine falls on both.
  auto figure = [&](const std::string& name, bool settle, int idle) {
    std::vector<double> micros;
    std::vector<double> floor;
    for (int i = 0; i < runs; ++i) {
      // Arrivals spread over the listener's first 150 ms.
      const std::chrono::milliseconds delay(settle ? 0 : 5 + (i * 37) % 150);
      if (auto value = oneCallback(settle, delay, idle)) micros.push_back(*value);
      if (auto value = bareCallback(settle, delay)) floor.push_back(*value);
    }
    if (micros.empty() || floor.empty()) {
      std::printf("%s: no callback arrived\n", name.c_str());
      return false;
    }
    char note[96];
    std::snprintf(note, sizeof note, "[p90 %.3f ms, %zu runs; floor: a bare socket reading it]",
                  percentile(micros, 0.9) / 1000, micros.size());
    murra::bench::row(name, {percentile(micros, 0.5) / 1000, "ms", 3}, "",
                      murra::bench::Measure{percentile(floor, 0.5) / 1000, "ms", 3}, note);
    return true;
  };
  if (!figure("sign-in: callback to event, connection already accepted", true, 0)) return 1;
  if (!figure("sign-in: callback to event, fresh connection", false, 0)) return 1;
  if (!figure("sign-in: callback to event behind 300 idle connections", false, 300)) return 1;

  // Idle: one waiting listener and nothing else in this process.
  const murra::CommandResult idle = murra::startLoginListener(nullptr, nullptr);
  if (!idle.isOk()) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double cpuBefore = processCpuSeconds();
  const auto wallBefore = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const double cpu = processCpuSeconds() - cpuBefore;
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  char note[64];
  std::snprintf(note, sizeof note, "[over %.1f s, %.4f%% of one core]", wall, 100.0 * cpu / wall);
  murra::bench::row("sign-in: idle listener CPU", {cpu * 1000, "ms", 2}, "", std::nullopt, note);
  return 0;
}
