// Running engine tools as child processes: separate arguments, never a shell, standard
// input from the null device, no file descriptor of the shell leaked, a time limit on every
// wait, and output collected on reader threads so a chatty tool never stalls on a full pipe.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace murra::runner {

// Where a child's standard output and standard error go.
enum class Streams { pipe, nullDevice, inherit };

// A prepared, not yet started, process.
struct Command {
  std::string program;  // an absolute path; never looked up through a search path
  std::vector<std::string> args;
  // Set (or replaced) in the child's environment; the rest is inherited.
  std::vector<std::pair<std::string, std::string>> env;
  Streams streams = Streams::pipe;
  bool stdinNull = true;

  Command& arg(std::string value) {
    args.push_back(std::move(value));
    return *this;
  }
  // The value of `name` as the child will see it, if this command sets it.
  std::optional<std::string> envValue(const std::string& name) const;
};

// The result of a finished command.
struct Output {
  std::string stdoutText;
  std::string stderrText;
  int status = 0;  // the raw wait status
  bool success() const;
};

// A file descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A started child. Destroying one that was not reaped kills and reaps it, so no path out of
// a command leaves a process or a zombie behind.
class Child {
 public:
  Child(pid_t pid, UniqueFd out, UniqueFd err)
      : pid_(pid), out_(std::move(out)), err_(std::move(err)) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }
  UniqueFd takeStdout() { return std::move(out_); }
  UniqueFd takeStderr() { return std::move(err_); }
  // Asks without blocking whether the child ended; its wait status when it did.
  // Sets `failed` when asking is not possible.
  std::optional<int> tryWait(bool& failed);
  // Kills the child (and the process group it leads) and reaps it.
  void killAndReap();
  // Blocks until the child ends; its wait status.
  int wait();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  UniqueFd out_;
  UniqueFd err_;
};

struct SpawnResult {
  std::optional<Child> child;
  std::string error;  // why it could not be started
};

SpawnResult spawn(const Command& command);

// Reads a pipe to its end. The text is empty when the bytes are not valid UTF-8 as a whole;
// a read error keeps what was read before it.
std::string drain(int fd);

// Waits for the child at most `limit`, returning as soon as it ends. Its wait status, or
// nothing after killing and reaping it.
std::optional<int> waitWithin(Child& child, std::chrono::milliseconds limit);

// Starts the command, waits at most `limit` and returns its output; nothing when it cannot
// be started or does not finish in time.
std::optional<Output> run(const Command& command, std::chrono::milliseconds limit);

// Starts the command and hands the child to a thread of its own that reaps it; the caller
// does not wait. The error text when it cannot be started.
std::optional<std::string> launchDetached(const Command& command);

// How often a child is asked whether it ended when the kernel cannot tell (no pidfd).
inline constexpr std::chrono::milliseconds pollInterval{60};

}  // namespace murra::runner
