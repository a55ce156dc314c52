#include "build.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "text.h"

namespace murra::runner {

namespace {
// Bytes kept of one line: enough for 400 characters of up to four bytes each, so an endless
// line without a line feed cannot grow memory.
constexpr std::size_t max_line_bytes = max_log_line_chars * 4 + 8;
}  // namespace

void OutputTail::add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
  while (lines_.size() > max_tail_lines) lines_.pop_front();
}

std::string OutputTail::last_lines(std::size_t count) const {
  std::lock_guard lock(mutex_);
  const std::size_t first = lines_.size() > count ? lines_.size() - count : 0;
  std::string joined;
  for (std::size_t index = first; index < lines_.size(); ++index) {
    if (index > first) joined += '\n';
    joined += lines_[index];
  }
  return joined;
}

void read_log(int fd, OutputTail& tail, const std::function<void(const std::string&)>& send) {
  std::string line;
  bool line_started = false;
  const auto finish_line = [&] {
    if (!line.empty() && line.back() == '\r' && line.size() < max_line_bytes) line.pop_back();
    std::string text = cut_chars(utf8_lossy(line), max_log_line_chars);
    try {
      send(text);
    } catch (...) {
      // A line the page cannot receive is still kept for the failure detail.
    }
    tail.add(std::move(text));
    line.clear();
    line_started = false;
  };
  char buffer[8192];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (ssize_t index = 0; index < count; ++index) {
      const char c = buffer[index];
      if (c == '\n') {
        finish_line();
      } else {
        line_started = true;
        if (line.size() < max_line_bytes) line.push_back(c);
      }
    }
  }
  if (line_started) finish_line();
}

Command build_command(const RunnerHost& host, const Engine& engine, const Staged& staged) {
  Command command = engine_command(host, engine.path);
  command.arg("build");
  if (engine.kind == Kind::docker) command.arg("--progress=plain");
  command.arg("--label").arg("de.orvex.murra.runner=1").arg("-t").arg(staged.image);
  command.arg(staged.build_dir.string());
  return command;
}

std::variant<bool, Failure> build_image(const RunnerHost& host, const Engine& engine,
                                        const Staged& staged, const std::string& computer_id,
                                        const EventSink& emit) {
  Command command = build_command(host, engine, staged);
  command.streams = Streams::pipe;
  SpawnResult started = spawn(command);
  if (!started.child) return Failure{"build_failed", started.error};
  Child& child = *started.child;

  OutputTail tail;
  const auto send = [&emit, &computer_id](const std::string& line) {
    if (!emit) return;
    Json payload = Json::object();
    payload["computerId"] = computer_id;
    payload["line"] = line;
    emit("murra://runner-log", payload);
  };
  UniqueFd out = child.take_stdout();
  UniqueFd err = child.take_stderr();
  // Both readers are joined before this function returns, on every path; they only touch
  // the tail, `send` and their own pipe.
  std::thread out_reader;
  std::thread err_reader;
  try {
    out_reader =
        std::thread([&tail, &send, fd = std::move(out)] { read_log(fd.get(), tail, send); });
    err_reader =
        std::thread([&tail, &send, fd = std::move(err)] { read_log(fd.get(), tail, send); });
  } catch (const std::exception& error) {
    child.kill_and_reap();
    if (out_reader.joinable()) out_reader.join();
    return Failure{"build_failed", error.what()};
  }
  const auto status = wait_within(child, host.limits.build);
  out_reader.join();
  err_reader.join();
  const std::string detail = tail.last_lines(detail_lines);
  if (!status) return Failure{"build_timeout", detail};
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return true;
  return Failure{"build_failed", detail};
}

}  // namespace murra::runner
