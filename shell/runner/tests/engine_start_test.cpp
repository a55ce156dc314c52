/*
 * Checks startEngine, which asks a detected but stopped engine to start and answers without
 * waiting for it. Launches are replaced by recorder scripts, or by the fake engine's start script,
 * and each blocks until the test writes a release file. An answer that arrives first therefore
 * proves startEngine did not wait. release then waits for the script to finish, so nothing
 * outlives the world's directory. For a Linux system daemon, startEngine only explains why it
 * can't start it, and probeDaemonSocket tells an absent socket from one that answers or refuses
 * this user.
 */
#include "engine_start.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "fake_engine.h"
#include "runner_commands.h"

namespace murra::runner {
namespace {

using testing::answerOf;

using namespace std::chrono_literals;
using testing::FakeWorld;
using testing::readText;

// A program standing in for `open` or `systemctl`: records its arguments, then waits until
// the test releases it, so the command's answer provably does not wait for it.
std::filesystem::path installRecorder(FakeWorld& world, const std::string& name) {
  // The script writes each argument on its own line to "<program>.args", polls every 50 ms for
  // "<program>.release", and then writes "done" to "<program>.done"; owner_all makes it
  // executable.
  const auto path = world.root() / "programs" / name;
  testing::writeText(path,
                     "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"
                     "while [ ! -e \"$0.release\" ]; do sleep 0.05; done\n"
                     "echo done > \"$0.done\"\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::string waitForFile(const std::filesystem::path& path) {
  // Up to 500 polls at 20 ms, about ten seconds. readText gives "" for a missing file, so absence
  // and emptiness both mean not yet, and a timeout returns "".
  for (int attempt = 0; attempt < 500; ++attempt) {
    const std::string text = readText(path);
    if (!text.empty()) return text;
    std::this_thread::sleep_for(20ms);
  }
  return {};
}

// Lets a waiting stand-in end and waits until it did, so nothing outlives the test.
void release(const std::filesystem::path& program) {
  testing::writeText(program.string() + ".release", "");
  EXPECT_EQ(waitForFile(program.string() + ".done"), "done\n");
}

// A listening Unix socket at `path` for as long as it lives.
class Listener {
 public:
  // bind creates the socket file at the path. The address is zeroed and strncpy copies at most one
  // byte less than sun_path, so the name stays terminated.
  explicit Listener(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
  }
  ~Listener() { ::close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

 private:
  int fd_;
};

// A probe that answers means the engine runs, so nothing but the version call is made and the
// answer is null.
TEST(RunnerEngineStart, ARunningEngineStartsNothing) {
  FakeWorld world;
  world.install("podman");
  world.setVersion("podman", "5.0.0");
  const auto result =
      startEngine(world.host(macosRunnerProfile()), world.context(), Json::object());
  EXPECT_EQ(answerOf(result), nullptr);
  const auto calls = world.calls("podman");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[0], "version");
}

TEST(RunnerEngineStart, NoEngineIsReported) {
  FakeWorld world;
  const auto result =
      startEngine(world.host(macosRunnerProfile()), world.context(), Json::object());
  EXPECT_EQ(answerOf(result).dump(), R"({"code":"no_engine","detail":""})");
}

// No version is set, so the probe fails and podman counts as stopped. The second call is polled
// for up to 200 × 20 ms, and it appears while the machine start is still blocked.
TEST(RunnerEngineStart, MacPodmanStartsItsMachineWithThePrefixedPath) {
  FakeWorld world;
  world.install("podman");
  world.writeState("podman", "start-script",
                   "while [ ! -e \"$state/release\" ]; do sleep 0.05; done\n"
                   "echo done > \"$state/done\"\n");
  const auto result =
      startEngine(world.host(macosRunnerProfile()), world.context(), Json::object());
  EXPECT_EQ(answerOf(result), nullptr);
  // Answered while the machine start is still running.
  std::vector<testing::Call> calls;
  for (int attempt = 0; attempt < 200 && calls.size() < 2; ++attempt) {
    std::this_thread::sleep_for(20ms);
    calls = world.calls("podman");
  }
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"machine", "start"}));
  // The child's PATH starts with the tool's directory and then the macOS search prefix.
  EXPECT_TRUE(calls[1].env.at("PATH").starts_with(world.bin().string() +
                                                  ":/usr/local/bin:/opt/homebrew/bin:"));
  world.writeState("podman", "release", "");
  EXPECT_EQ(waitForFile(world.state("podman") / "done"), "done\n");
}

// The real profile starts docker with /usr/bin/open; a recorder takes its place so the arguments
// "-a Docker" can be read back.
TEST(RunnerEngineStart, MacDockerOpensDockerDesktopPlainly) {
  FakeWorld world;
  world.install("docker");
  RunnerHost host = world.host(macosRunnerProfile());
  EXPECT_EQ(macosRunnerProfile().dockerStart.program, "/usr/bin/open");
  host.profile.dockerStart.program = installRecorder(world, "open").string();
  const auto result = startEngine(host, world.context(), Json::object());
  EXPECT_EQ(answerOf(result), nullptr);
  EXPECT_EQ(waitForFile(host.profile.dockerStart.program + ".args"), "-a\nDocker\n");
  release(host.profile.dockerStart.program);
}

// A marker file listed in dockerDesktopMarkers is what selects the user-service start.
TEST(RunnerEngineStart, LinuxDockerDesktopStartsThroughItsUserService) {
  FakeWorld world;
  world.install("docker");
  RunnerHost host = world.host(linuxRunnerProfile());
  testing::writeText(world.root() / "docker-desktop.service", "[Unit]\n");
  host.profile.dockerDesktopMarkers = {(world.root() / "docker-desktop.service").string()};
  host.profile.dockerStart.program = installRecorder(world, "systemctl").string();
  const auto result = startEngine(host, world.context(), Json::object());
  EXPECT_EQ(answerOf(result), nullptr);
  EXPECT_EQ(waitForFile(host.profile.dockerStart.program + ".args"),
            "--user\nstart\ndocker-desktop\n");
  release(host.profile.dockerStart.program);
}

// Without a marker, a Linux docker is treated as a system daemon this process cannot start. An
// absent socket gives a detail about administrator rights. A listening socket gives one saying it
// accepts connections. A set dockerHost is quoted in the detail.
TEST(RunnerEngineStart, LinuxSystemDaemonCannotBeStartedAndTheDetailSaysWhy) {
  FakeWorld world;
  world.install("docker");
  RunnerHost host = world.host(linuxRunnerProfile());
  const std::string socketPath = (world.root() / "docker.sock").string();
  host.profile.dockerSocket = socketPath;

  auto result = startEngine(host, world.context(), Json::object());
  EXPECT_EQ(answerOf(result)["code"], "start_failed");
  EXPECT_NE(answerOf(result)["detail"].get<std::string>().find("administrator rights"),
            std::string::npos);

  {
    Listener daemon(socketPath);
    result = startEngine(host, world.context(), Json::object());
    EXPECT_NE(answerOf(result)["detail"].get<std::string>().find("accepts connections"),
              std::string::npos);
  }

  host.dockerHost = "tcp://10.0.0.5:2375";
  result = startEngine(host, world.context(), Json::object());
  EXPECT_NE(answerOf(result)["detail"].get<std::string>().find("tcp://10.0.0.5:2375"),
            std::string::npos);
}

// Mode 0600 lets only the socket's owner connect, and 0755 on the root lets others reach the path.
// The forked child drops to user and group 65534, which needs the privilege to change ids, and
// exits 90 if it cannot. Exit 0 means it saw denied; 10 plus the enum value reports what it saw
// instead.
TEST(RunnerEngineStart, ASocketThisUserMayNotUseIsToldApartFromAStoppedDaemon) {
  FakeWorld world;
  const std::string socketPath = (world.root() / "docker.sock").string();
  Listener daemon(socketPath);
  ::chmod(socketPath.c_str(), 0600);
  ::chmod(world.root().c_str(), 0755);
  // For the owner, the listening socket answers.
  ASSERT_EQ(probeDaemonSocket(socketPath), DaemonSocket::answering);
  // As an ordinary user, the way a person outside the group docker meets the system daemon.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    const DaemonSocket seen = probeDaemonSocket(socketPath);
    ::_exit(seen == DaemonSocket::denied ? 0 : 10 + static_cast<int>(seen));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A socket file that does not exist reads as stopped.
  EXPECT_EQ(probeDaemonSocket((world.root() / "absent.sock").string()), DaemonSocket::stopped);
}

// A missing starter program surfaces the system's launch error; podman on Linux has no machine to
// start, and the detail says so.
TEST(RunnerEngineStart, StartersThatCannotLaunchFail) {
  struct Case {
    std::string name;
    RunnerProfile profile;
    std::string tool;
    std::string detailPart;
  };
  RunnerProfile mac = macosRunnerProfile();
  mac.dockerStart.program = "/nonexistent/open";
  const Case cases[] = {
      {"mac open missing", mac, "docker", "No such file or directory"},
      {"linux podman needs no machine", linuxRunnerProfile(), "podman", "needs no machine"},
  };
  for (const auto& c : cases) {
    FakeWorld world;
    world.install(c.tool);
    const auto result = startEngine(world.host(c.profile), world.context(), Json::object());
    EXPECT_EQ(answerOf(result)["code"], "start_failed") << c.name;
    EXPECT_NE(answerOf(result)["detail"].get<std::string>().find(c.detailPart), std::string::npos)
        << c.name << ": " << answerOf(result).dump();
  }
}

}  // namespace
}  // namespace murra::runner
