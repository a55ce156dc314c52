/*
 * Exercises the child-process layer: run waits for a command up to a time limit and hands back
 * both output streams and the exit status, spawn reports why a program could not start, and
 * launchDetached returns without waiting. Every test starts /bin/sh with a script, and tests that
 * need files use a FakeWorld only for its temporary root. Processes are checked from outside
 * through /proc, so these tests assume Linux.
 */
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
using testing::readText;

// Going through sh -c makes each case a one-line script, and $$ in it is the pid of the very
// process that run started.
Command shellScript(const std::string& script) {
  Command command;
  command.program = "/bin/sh";
  command.args = {"-c", script};
  return command;
}

// Whether a process is gone (or only a zombie left to whoever adopted it).
bool processGone(pid_t pid) {
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  // An empty read is taken to mean the process is gone for good.
  if (stat.empty()) return true;
  // The state letter sits two characters after the last ')', because the command name in
  // parentheses may itself hold ')' or spaces; in "12 (sh) Z 1" it is the 'Z'.
  const auto close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
}

pid_t readPid(const std::filesystem::path& file) {
  // Polls for up to 100 × 20 ms, about two seconds, and parses only once a trailing newline shows
  // that the line was fully written; -1 means no pid ever appeared.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string text = readText(file);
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
  // kill -9 $$ kills the shell itself, so the run still yields an output, with empty streams and
  // no success.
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
    const auto output = run(shellScript(c.script), 5s);
    ASSERT_TRUE(output) << c.script;
    EXPECT_EQ(output->stdoutText, c.out) << c.script;
    EXPECT_EQ(output->stderrText, c.err) << c.script;
    EXPECT_EQ(output->success(), c.success) << c.script;
  }
}

TEST(RunnerProcess, ManyMegabytesOnBothStreamsNeverStall) {
  // Three million bytes per stream is far more than a pipe holds, so the child blocks unless both
  // pipes are drained while it runs.
  const auto output =
      run(shellScript("head -c 3000000 /dev/zero | tr '\\0' a; head -c 3000000 /dev/zero | tr "
                      "'\\0' b >&2"),
          30s);
  ASSERT_TRUE(output);
  EXPECT_EQ(output->stdoutText.size(), 3'000'000u);
  EXPECT_EQ(output->stderrText.size(), 3'000'000u);
}

TEST(RunnerProcess, AToolThatNeverEndsIsKilledAndReapedAtItsLimit) {
  FakeWorld world;
  const auto pids = world.root() / "pids";
  const auto started = std::chrono::steady_clock::now();
  // The helper in the background holds the pipes too; it must die with the tool.
  const auto output = run(shellScript("sleep 600 & echo $! > " + pids.string() + "; echo $$ >> " +
                                      pids.string() + "; echo begun; wait"),
                          1500ms);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(output);
  // run may not give up before its limit, so at least 1500 ms must have passed.
  EXPECT_GE(elapsed, 1500ms);
  // The first line is the background helper's pid and the second is the shell's own pid; wait
  // keeps the shell alive until it is killed.
  const std::string text = readText(pids);
  const auto newline = text.find('\n');
  ASSERT_NE(newline, std::string::npos);
  ASSERT_GT(text.size(), newline + 1);
  const pid_t helper = std::stoi(text.substr(0, newline));
  const pid_t tool = std::stoi(text.substr(newline + 1));
  // The tool must already be reaped when run returns, so it is checked at once; the helper is
  // polled for up to 50 × 20 ms, since its end shows only after the kill reaches it.
  EXPECT_TRUE(processGone(tool));
  for (int attempt = 0; attempt < 50 && !processGone(helper); ++attempt) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(processGone(helper));
}

TEST(RunnerProcess, NoFileDescriptorOfTheShellReachesTheChild) {
  // A descriptor opened without close-on-exec, as a careless library might.
  const int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  // Seeing 77 in the child's descriptor list could only mean it was inherited, because nothing
  // else in the child opens it.
  ASSERT_EQ(::dup2(fd, 77), 77);
  const auto output = run(shellScript("ls /proc/$$/fd"), 5s);
  ::close(77);
  ::close(fd);
  ASSERT_TRUE(output);
  EXPECT_EQ(output->stdoutText.find("77"), std::string::npos) << output->stdoutText;
  // A "2" in the listing shows that the listing itself worked.
  EXPECT_NE(output->stdoutText.find("2"), std::string::npos);
}

TEST(RunnerProcess, ASetEnvironmentVariableReplacesTheInheritedOne) {
  ::setenv("MURRA_TEST_INHERITED", "kept", 1);
  Command command = shellScript("echo \"$MURRA_TEST_INHERITED $PATH\"");
  command.env.emplace_back("PATH", "/only/here");
  const auto output = run(command, 5s);
  ASSERT_TRUE(output);
  EXPECT_EQ(output->stdoutText, "kept /only/here\n");
}

TEST(RunnerProcess, AProgramThatCannotStartYieldsNothing) {
  Command command;
  command.program = "/nonexistent/tool";
  // run answers with no output at all, while spawn carries the system's message for the failed
  // start.
  EXPECT_FALSE(run(command, 1s));
  const SpawnResult started = spawn(command);
  EXPECT_FALSE(started.child);
  EXPECT_EQ(started.error, "No such file or directory");
}

TEST(RunnerProcess, ADetachedLaunchAnswersAtOnceAndIsReapedLater) {
  FakeWorld world;
  const auto pidFile = world.root() / "pid";
  const auto release = world.root() / "release";
  Command command = shellScript("echo $$ > " + pidFile.string() + "; while [ ! -e " +
                                release.string() + " ]; do sleep 0.05; done");
  command.streams = Streams::nullDevice;
  EXPECT_FALSE(launchDetached(command));
  const pid_t pid = readPid(pidFile);
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(processGone(pid));  // still waiting for the release: nobody waited for it
  testing::writeText(release, "");
  bool gone = false;
  // Polls for up to 200 × 20 ms. An empty stat file is stricter than processGone, which also
  // accepts a zombie, so it shows the child was both finished and reaped.
  for (int attempt = 0; attempt < 200 && !gone; ++attempt) {
    std::this_thread::sleep_for(20ms);
    // Reaped by the waiting thread: no zombie remains.
    gone = readText("/proc/" + std::to_string(pid) + "/stat").empty();
  }
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace murra::runner
