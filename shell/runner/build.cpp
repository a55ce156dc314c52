/*
 * Builds a runner image with the container engine, streaming each output line to the page while
 * keeping the last ones for the failure detail. buildImage spawns the build with piped output,
 * starts one readLog thread per pipe, waits up to the build time limit, then joins both readers
 * and turns the exit status into success, build_timeout or build_failed. readLog splits raw bytes
 * into lines, cleans and caps each one, sends it and adds it to the shared OutputTail, whose mutex
 * lets both readers add at once.
 */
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
constexpr std::size_t maxLineBytes = maxLogLineChars * 4 + 8;
}  // namespace

// Keeps at most maxTailLines lines, dropping the oldest once the limit is passed.
void OutputTail::add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
  while (lines_.size() > maxTailLines) lines_.pop_front();
}

// Joins up to the last `count` lines with line feeds and no trailing one; e.g. five lines held and
// count 3 gives lines three to five.
std::string OutputTail::lastLines(std::size_t count) const {
  std::lock_guard lock(mutex_);
  const std::size_t first = lines_.size() > count ? lines_.size() - count : 0;
  std::string joined;
  for (std::size_t index = first; index < lines_.size(); ++index) {
    if (index > first) joined += '\n';
    joined += lines_[index];
  }
  return joined;
}

void readLog(int fd, OutputTail& tail, const std::function<void(const std::string&)>& send) {
  std::string line;
  bool lineStarted = false;
  const auto finishLine = [&] {
    // A trailing carriage return from CRLF output is dropped, but only when the line was not cut
    // at the byte cap, where the last byte is just where the cut fell.
    if (!line.empty() && line.back() == '\r' && line.size() < maxLineBytes) line.pop_back();
    // Each line is made valid UTF-8 and cut to maxLogLineChars characters before it is sent and
    // kept.
    std::string text = cutChars(utf8Lossy(line), maxLogLineChars);
    try {
      send(text);
    } catch (...) {
      // A line the page cannot receive is still kept for the failure detail.
    }
    tail.add(std::move(text));
    line.clear();
    lineStarted = false;
  };
  char buffer[8192];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried; end of file or any other error ends the loop.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (ssize_t index = 0; index < count; ++index) {
      const char c = buffer[index];
      if (c == '\n') {
        finishLine();
      } else {
        lineStarted = true;
        if (line.size() < maxLineBytes) line.push_back(c);
      }
    }
  }
  // Output that ends without a final line feed still yields its last line.
  if (lineStarted) finishLine();
}

Command buildCommand(const RunnerHost& host, const Engine& engine, const Staged& staged) {
  Command command = engineCommand(host, engine.path);
  command.arg("build");
  // Only Docker gets the flag asking its builder for plain text progress output.
  if (engine.kind == Kind::docker) command.arg("--progress=plain");
  command.arg("--label").arg("de.orvex.murra.runner=1").arg("-t").arg(staged.image);
  command.arg(staged.buildDir.string());
  return command;
}

Result<bool, Failure> buildImage(const RunnerHost& host, const Engine& engine, const Staged& staged,
                                 const std::string& computerId, const EventSink& emit) {
  Command command = buildCommand(host, engine, staged);
  command.streams = Streams::pipe;
  SpawnResult started = spawn(command);
  if (!started.child) return fail(Failure{"build_failed", started.error});
  Child& child = *started.child;

  OutputTail tail;
  const auto send = [&emit, &computerId](const std::string& line) {
    if (!emit) return;
    Json payload = Json::object();
    payload["computerId"] = computerId;
    payload["line"] = line;
    emit("murra://runner-log", payload);
  };
  UniqueFd out = child.takeStdout();
  UniqueFd err = child.takeStderr();
  // Both readers are joined before this function returns, on every path; they only touch
  // the tail, `send` and their own pipe.
  std::thread outReader;
  std::thread errReader;
  // If the second thread cannot start, the child is killed and reaped before the first reader is
  // joined, so that reader can reach the end of its pipe.
  try {
    outReader = std::thread([&tail, &send, fd = std::move(out)] { readLog(fd.get(), tail, send); });
    errReader = std::thread([&tail, &send, fd = std::move(err)] { readLog(fd.get(), tail, send); });
  } catch (const std::exception& error) {
    child.killAndReap();
    if (outReader.joinable()) outReader.join();
    return fail(Failure{"build_failed", error.what()});
  }
  // An empty status means the build did not finish within host.limits.build; the readers are
  // joined before the detail is taken, so it holds all output they read.
  const auto status = waitWithin(child, host.limits.build);
  outReader.join();
  errReader.join();
  const std::string detail = tail.lastLines(detailLines);
  if (!status) return fail(Failure{"build_timeout", detail});
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return true;
  return fail(Failure{"build_failed", detail});
}

}  // namespace murra::runner
