#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "fake_engine.h"

namespace murra::runner {
namespace {

using namespace std::chrono_literals;
using testing::FakeWorld;
using testing::read_text;

Command shell_script(const std::string& script) {
  Command command;
  command.program = "/bin/sh";
  command.args = {"-c", script};
  return command;
}

// Whether a process is gone (or only a zombie left to whoever adopted it).
bool process_gone(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  const auto close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
}

pid_t read_pid(const std::filesystem::path& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string text = read_text(file);
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

TEST(RunnerProcess, RunCollectsBothStreamsAndTheStatus) {
  struct Case {
    std::string script;
    std::string out;
    std::string err;
    bool success;
  };
  const Case cases[] = {
      {"echo out; echo err >&2", "out\n", "err\n", true},
      {"printf 'partial'; exit 3", "partial", "", false},
      {"kill -9 $$", "", "", false},
      // Bytes that are not UTF-8 as a whole make the text empty.
      {"printf 'ok\\377'; echo fine >&2", "", "fine\n", true},
      // Standard input is the null device, so a reader of it ends at once.
      {"cat; echo done", "done\n", "", true},
  };
  for (const auto& c : cases) {
    const auto output = run(shell_script(c.script), 5s);
    ASSERT_TRUE(output) << c.script;
    EXPECT_EQ(output->stdout_text, c.out) << c.script;
    EXPECT_EQ(output->stderr_text, c.err) << c.script;
    EXPECT_EQ(output->success(), c.success) << c.script;
  }
}

TEST(RunnerProcess, ManyMegabytesOnBothStreamsNeverStall) {
  const auto output =
      run(shell_script("head -c 3000000 /dev/zero | tr '\\0' a; head -c 3000000 /dev/zero | tr "
                       "'\\0' b >&2"),
          30s);
  ASSERT_TRUE(output);
  EXPECT_EQ(output->stdout_text.size(), 3'000'000u);
  EXPECT_EQ(output->stderr_text.size(), 3'000'000u);
}

TEST(RunnerProcess, AToolThatNeverEndsIsKilledAndReapedAtItsLimit) {
  FakeWorld world;
  const auto pids = world.root() / "pids";
  const auto started = std::chrono::steady_clock::now();
  // The helper in the background holds the pipes too; it must die with the tool.
  const auto output = run(shell_script("sleep 600 & echo $! > " + pids.string() + "; echo $$ >> " +
                                       pids.string() + "; echo begun; wait"),
                          1500ms);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(output);
  EXPECT_GE(elapsed, 1500ms);
  const std::string text = read_text(pids);
  const auto newline = text.find('\n');
  ASSERT_NE(newline, std::string::npos);
  ASSERT_GT(text.size(), newline + 1);
  const pid_t helper = std::stoi(text.substr(0, newline));
  const pid_t tool = std::stoi(text.substr(newline + 1));
  EXPECT_TRUE(process_gone(tool));
  for (int attempt = 0; attempt < 50 && !process_gone(helper); ++attempt) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(process_gone(helper));
}

TEST(RunnerProcess, NoFileDescriptorOfTheShellReachesTheChild) {
  // A descriptor opened without close-on-exec, as a careless library might.
  const int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, 77), 77);
  const auto output = run(shell_script("ls /proc/$$/fd"), 5s);
  ::close(77);
  ::close(fd);
  ASSERT_TRUE(output);
  EXPECT_EQ(output->stdout_text.find("77"), std::string::npos) << output->stdout_text;
  EXPECT_NE(output->stdout_text.find("2"), std::string::npos);
}

TEST(RunnerProcess, ASetEnvironmentVariableReplacesTheInheritedOne) {
  ::setenv("MURRA_TEST_INHERITED", "kept", 1);
  Command command = shell_script("echo \"$MURRA_TEST_INHERITED $PATH\"");
  command.env.emplace_back("PATH", "/only/here");
  const auto output = run(command, 5s);
  ASSERT_TRUE(output);
  EXPECT_EQ(output->stdout_text, "kept /only/here\n");
}

TEST(RunnerProcess, AProgramThatCannotStartYieldsNothing) {
  Command command;
  command.program = "/nonexistent/tool";
  EXPECT_FALSE(run(command, 1s));
  const SpawnResult started = spawn(command);
  EXPECT_FALSE(started.child);
  EXPECT_EQ(started.error, "No such file or directory");
}

TEST(RunnerProcess, ADetachedLaunchAnswersAtOnceAndIsReapedLater) {
  FakeWorld world;
  const auto pid_file = world.root() / "pid";
  const auto release = world.root() / "release";
  Command command = shell_script("echo $$ > " + pid_file.string() + "; while [ ! -e " +
                                 release.string() + " ]; do sleep 0.05; done");
  command.streams = Streams::null_device;
  EXPECT_FALSE(launch_detached(command));
  const pid_t pid = read_pid(pid_file);
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(process_gone(pid));  // still waiting for the release: nobody waited for it
  testing::write_text(release, "");
  bool gone = false;
  for (int attempt = 0; attempt < 200 && !gone; ++attempt) {
    std::this_thread::sleep_for(20ms);
    // Reaped by the waiting thread: no zombie remains.
    gone = read_text("/proc/" + std::to_string(pid) + "/stat").empty();
  }
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace murra::runner
