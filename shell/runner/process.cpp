/*
 * Starts tools with posix_spawn and collects their results. `spawn` builds the child's streams,
 * signal state, process group and environment from a Command. It hands back a Child that owns the
 * pid and the read ends of its pipes. `run` gives those pipes to detached reader threads, bounds
 * the wait with `waitWithin` and only then collects the text, while `launchDetached` gives the
 * child to a thread that reaps it. Child keeps `reaped_` so that kill, wait and destruction
 * together reap it at most once, and UniqueFd closes every descriptor it still owns.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <future>
#include <thread>

#include "text.h"

extern char** environ;

namespace murra::runner {

// Searches from the back, so when a name appears twice in `env` the later pair wins;
// childEnvironment relies on this to write each name once with that value.
std::optional<std::string> Command::envValue(const std::string& name) const {
  for (auto it = env.rbegin(); it != env.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return std::nullopt;
}

// A child ended by a signal, or one exiting with any nonzero code, is not a success.
bool Output::success() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // The self-check keeps `a = std::move(a)` from closing the descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

// The moved-from child is left with pid -1 and marked reaped, so its destructor neither kills nor
// waits for the process now owned here.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

Child::~Child() {
  if (pid_ > 0 && !reaped_) killAndReap();
}

std::optional<int> Child::tryWait(bool& failed) {
  failed = false;
  // An already reaped child counts as a failure to ask, which makes waitWithin stop waiting and
  // call killAndReap, where it returns at once.
  if (reaped_) {
    failed = true;
    return std::nullopt;
  }
  int status = 0;
  pid_t done = 0;
  do {
    done = ::waitpid(pid_, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  // waitpid answers 0 while the child still runs, which leaves `failed` false and yields nothing;
  // an error such as a pid that is not our child sets `failed`.
  if (done == pid_) {
    reaped_ = true;
    return status;
  }
  if (done < 0) failed = true;
  return std::nullopt;
}

void Child::killAndReap() {
  if (reaped_ || pid_ <= 0) return;
  // The child leads its own process group, so helpers it started die with it and cannot
  // keep its pipes open.
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  wait();
}

int Child::wait() {
  int status = 0;
  // Once reaped, the earlier status is not kept, so a later call answers 0.
  if (reaped_) return status;
  // Retries only on EINTR; any other error still marks the child reaped so nothing waits on it
  // again.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  return status;
}

namespace {

std::string errorText(int error) { return std::strerror(error); }

// The child's environment: ours, with the command's variables set or replaced.
std::vector<std::string> childEnvironment(const Command& command) {
  // Inherited entries whose name the command sets are dropped here; an entry with no '=' uses its
  // whole text as the name.
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    const auto equals = text.find('=');
    const std::string name(text.substr(0, equals));
    if (command.envValue(name)) continue;
    entries.emplace_back(text);
  }
  // Each name the command sets is added once, with its last value: for env {{"A","1"},{"A","2"}}
  // the first pair adds "A=2" and the second finds it already present.
  for (const auto& [name, value] : command.env) {
    bool already = false;
    for (const auto& entry : entries) {
      if (entry.starts_with(name + "=")) already = true;
    }
    if (!already) entries.push_back(name + "=" + *command.envValue(name));
  }
  return entries;
}

// Owns the two posix_spawn objects so every return from spawn destroys them.
struct SpawnActions {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  SpawnActions() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnActions() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int fds[2];
  // O_CLOEXEC keeps both ends out of the child except where dup2 places the write ends on
  // descriptors 1 and 2, which clears the flag on those copies.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd = UniqueFd(fds[0]);
  writeEnd = UniqueFd(fds[1]);
  return true;
}

// The thread owns the descriptor and closes it when it ends; the future carries drain's text or
// whatever it threw.
std::future<std::string> startReader(UniqueFd fd) {
  std::promise<std::string> promise;
  auto future = promise.get_future();
  std::thread([fd = std::move(fd), promise = std::move(promise)]() mutable {
    try {
      promise.set_value(drain(fd.get()));
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  }).detach();
  return future;
}

std::string readerText(std::future<std::string>& reader) {
  try {
    return reader.get();
  } catch (...) {
    return {};  // a reader that ended abnormally counts as empty text
  }
}

}  // namespace

SpawnResult spawn(const Command& command) {
  SpawnResult result;
  SpawnActions spawnActions;
  auto* actions = &spawnActions.actions;
  auto* attributes = &spawnActions.attributes;

  // outWrite and errWrite are destroyed when spawn returns, so afterwards only the child and what
  // it starts hold the write ends, and the readers see end of file once those close.
  UniqueFd outRead, outWrite, errRead, errWrite;
  if (command.stdinNull) {
    posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  // With Streams::inherit neither branch applies and the child writes to this process's own output
  // and error.
  if (command.streams == Streams::pipe) {
    if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)) {
      result.error = errorText(errno);
      return result;
    }
    posix_spawn_file_actions_adddup2(actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions, errWrite.get(), STDERR_FILENO);
  } else if (command.streams == Streams::nullDevice) {
    posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Nothing of the shell beyond the three standard streams reaches the tool, whether or not
  // whoever opened it remembered close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(actions, 3);

  // The child starts with no blocked signals and these six at their default action, whatever this
  // process blocks or ignores.
  sigset_t noSignals;
  sigemptyset(&noSignals);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signalNumber : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) {
    sigaddset(&defaults, signalNumber);
  }
  posix_spawnattr_setsigmask(attributes, &noSignals);
  posix_spawnattr_setsigdefault(attributes, &defaults);
  // Process group 0 makes the child lead a new group whose id is its pid, which is what kill(-pid)
  // in killAndReap addresses.
  posix_spawnattr_setpgroup(attributes, 0);
  posix_spawnattr_setflags(attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  // The argv and envp pointers point into argvText and envText, which stay alive until posix_spawn
  // returns.
  std::vector<std::string> argvText;
  argvText.push_back(command.program);
  argvText.insert(argvText.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  for (auto& text : argvText) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText = childEnvironment(command);
  std::vector<char*> envp;
  for (auto& text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, command.program.c_str(), actions, attributes, argv.data(), envp.data());
  // posix_spawn returns its error code instead of setting errno.
  if (error != 0) {
    result.error = errorText(error);
    return result;
  }
  // Only the read ends move into the Child; result.error stays empty on success.
  result.child.emplace(pid, std::move(outRead), std::move(errRead));
  return result;
}

std::string drain(int fd) {
  std::string bytes;
  char buffer[8192];
  // Reads in 8 KiB chunks and retries a read interrupted by a signal; end of file and any other
  // error both stop the loop.
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (!isValidUtf8(bytes)) return {};
  return bytes;
}

std::optional<int> waitWithin(Child& child, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A pidfd becomes readable the moment the child ends, so the wait returns at once instead of
  // at the next tick of a timer. Without one (an old kernel), the child is asked at intervals.
  UniqueFd exited(static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0)));
  while (true) {
    bool failed = false;
    if (auto status = child.tryWait(failed)) return status;
    // Rounding up makes 0.3 ms left count as 1 ms, so the loop polls once more instead of killing
    // a child that may end within that time.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (failed || left.count() <= 0) break;
    if (exited.valid()) {
      pollfd entry{exited.get(), POLLIN, 0};
      const int ready =
          ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
      // A poll error other than EINTR drops the pidfd, so later passes sleep pollInterval (60 ms)
      // at a time instead.
      if (ready < 0 && errno != EINTR) exited = UniqueFd();
    } else {
      std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(pollInterval, left));
    }
  }
  // Reached when the limit passed or waitpid failed.
  child.killAndReap();
  return std::nullopt;
}

std::optional<Output> run(const Command& command, std::chrono::milliseconds limit) {
  // Output is always collected through pipes, whatever streams the caller set.
  Command piped = command;
  piped.streams = Streams::pipe;
  SpawnResult started = spawn(piped);
  if (!started.child) return std::nullopt;
  Child& child = *started.child;
  std::future<std::string> outReader;
  std::future<std::string> errReader;
  try {
    // Each reader takes its pipe out of the Child, so if the second thread cannot start, the first
    // reader still owns its pipe and ends once the child's pipes close.
    outReader = startReader(child.takeStdout());
    errReader = startReader(child.takeStderr());
  } catch (...) {
    return std::nullopt;  // the child is killed and reaped on the way out
  }
  const auto status = waitWithin(child, limit);
  // A killed child's readers end by themselves once its pipes close; nobody waits for them.
  if (!status) return std::nullopt;
  Output output;
  // get blocks until each reader reaches end of file, which comes once the child and every process
  // still holding its pipe write ends have closed them.
  output.stdoutText = readerText(outReader);
  output.stderrText = readerText(errReader);
  output.status = *status;
  return output;
}

std::optional<std::string> launchDetached(const Command& command) {
  SpawnResult started = spawn(command);
  if (!started.child) return started.error;
  try {
    // The thread owns the moved Child and reaps it through wait, so the child does not stay a
    // zombie and its destructor finds it already reaped.
    std::thread([child = std::move(*started.child)]() mutable { child.wait(); }).detach();
  } catch (const std::exception& error) {
    // Without a waiting thread the child is reaped here instead, so it is killed first.
    return std::string(error.what());
  }
  return std::nullopt;
}

}  // namespace murra::runner
