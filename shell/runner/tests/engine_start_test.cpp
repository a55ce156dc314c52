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

using namespace std::chrono_literals;
using testing::FakeWorld;
using testing::read_text;

// A program standing in for `open` or `systemctl`: records its arguments, then waits until
// the test releases it, so the command's answer provably does not wait for it.
std::filesystem::path install_recorder(FakeWorld& world, const std::string& name) {
  const auto path = world.root() / "programs" / name;
  testing::write_text(path,
                      "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"
                      "while [ ! -e \"$0.release\" ]; do sleep 0.05; done\n"
                      "echo done > \"$0.done\"\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::string wait_for_file(const std::filesystem::path& path) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    const std::string text = read_text(path);
    if (!text.empty()) return text;
    std::this_thread::sleep_for(20ms);
  }
  return {};
}

// Lets a waiting stand-in end and waits until it did, so nothing outlives the test.
void release(const std::filesystem::path& program) {
  testing::write_text(program.string() + ".release", "");
  EXPECT_EQ(wait_for_file(program.string() + ".done"), "done\n");
}

// A listening Unix socket at `path` for as long as it lives.
class Listener {
 public:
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

TEST(RunnerEngineStart, ARunningEngineStartsNothing) {
  FakeWorld world;
  world.install("podman");
  world.set_version("podman", "5.0.0");
  const auto result =
      start_engine(world.host(macos_runner_profile()), world.context(), Json::object());
  EXPECT_EQ(result.value(), nullptr);
  const auto calls = world.calls("podman");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[0], "version");
}

TEST(RunnerEngineStart, NoEngineIsReported) {
  FakeWorld world;
  const auto result =
      start_engine(world.host(macos_runner_profile()), world.context(), Json::object());
  EXPECT_EQ(result.value().dump(), R"({"code":"no_engine","detail":""})");
}

TEST(RunnerEngineStart, MacPodmanStartsItsMachineWithThePrefixedPath) {
  FakeWorld world;
  world.install("podman");
  world.write_state("podman", "start-script",
                    "while [ ! -e \"$state/release\" ]; do sleep 0.05; done\n"
                    "echo done > \"$state/done\"\n");
  const auto result =
      start_engine(world.host(macos_runner_profile()), world.context(), Json::object());
  EXPECT_EQ(result.value(), nullptr);
  // Answered while the machine start is still running.
  std::vector<testing::Call> calls;
  for (int attempt = 0; attempt < 200 && calls.size() < 2; ++attempt) {
    std::this_thread::sleep_for(20ms);
    calls = world.calls("podman");
  }
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"machine", "start"}));
  EXPECT_TRUE(calls[1].env.at("PATH").starts_with(world.bin().string() +
                                                  ":/usr/local/bin:/opt/homebrew/bin:"));
  world.write_state("podman", "release", "");
  EXPECT_EQ(wait_for_file(world.state("podman") / "done"), "done\n");
}

TEST(RunnerEngineStart, MacDockerOpensDockerDesktopPlainly) {
  FakeWorld world;
  world.install("docker");
  RunnerHost host = world.host(macos_runner_profile());
  EXPECT_EQ(macos_runner_profile().docker_start.program, "/usr/bin/open");
  host.profile.docker_start.program = install_recorder(world, "open").string();
  const auto result = start_engine(host, world.context(), Json::object());
  EXPECT_EQ(result.value(), nullptr);
  EXPECT_EQ(wait_for_file(host.profile.docker_start.program + ".args"), "-a\nDocker\n");
  release(host.profile.docker_start.program);
}

TEST(RunnerEngineStart, LinuxDockerDesktopStartsThroughItsUserService) {
  FakeWorld world;
  world.install("docker");
  RunnerHost host = world.host(linux_runner_profile());
  testing::write_text(world.root() / "docker-desktop.service", "[Unit]\n");
  host.profile.docker_desktop_markers = {(world.root() / "docker-desktop.service").string()};
  host.profile.docker_start.program = install_recorder(world, "systemctl").string();
  const auto result = start_engine(host, world.context(), Json::object());
  EXPECT_EQ(result.value(), nullptr);
  EXPECT_EQ(wait_for_file(host.profile.docker_start.program + ".args"),
            "--user\nstart\ndocker-desktop\n");
  release(host.profile.docker_start.program);
}

TEST(RunnerEngineStart, LinuxSystemDaemonCannotBeStartedAndTheDetailSaysWhy) {
  FakeWorld world;
  world.install("docker");
  RunnerHost host = world.host(linux_runner_profile());
  const std::string socket_path = (world.root() / "docker.sock").string();
  host.profile.docker_socket = socket_path;

  auto result = start_engine(host, world.context(), Json::object());
  EXPECT_EQ(result.value()["code"], "start_failed");
  EXPECT_NE(result.value()["detail"].get<std::string>().find("administrator rights"),
            std::string::npos);

  {
    Listener daemon(socket_path);
    result = start_engine(host, world.context(), Json::object());
    EXPECT_NE(result.value()["detail"].get<std::string>().find("accepts connections"),
              std::string::npos);
  }

  host.docker_host = "tcp://10.0.0.5:2375";
  result = start_engine(host, world.context(), Json::object());
  EXPECT_NE(result.value()["detail"].get<std::string>().find("tcp://10.0.0.5:2375"),
            std::string::npos);
}

TEST(RunnerEngineStart, ASocketThisUserMayNotUseIsToldApartFromAStoppedDaemon) {
  FakeWorld world;
  const std::string socket_path = (world.root() / "docker.sock").string();
  Listener daemon(socket_path);
  ::chmod(socket_path.c_str(), 0600);
  ::chmod(world.root().c_str(), 0755);
  ASSERT_EQ(probe_daemon_socket(socket_path), DaemonSocket::answering);
  // As an ordinary user, the way a person outside the group docker meets the system daemon.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    const DaemonSocket seen = probe_daemon_socket(socket_path);
    ::_exit(seen == DaemonSocket::denied ? 0 : 10 + static_cast<int>(seen));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(probe_daemon_socket((world.root() / "absent.sock").string()), DaemonSocket::stopped);
}

TEST(RunnerEngineStart, StartersThatCannotLaunchFail) {
  struct Case {
    std::string name;
    RunnerProfile profile;
    std::string tool;
    std::string detail_part;
  };
  RunnerProfile mac = macos_runner_profile();
  mac.docker_start.program = "/nonexistent/open";
  const Case cases[] = {
      {"mac open missing", mac, "docker", "No such file or directory"},
      {"linux podman needs no machine", linux_runner_profile(), "podman", "needs no machine"},
  };
  for (const auto& c : cases) {
    FakeWorld world;
    world.install(c.tool);
    const auto result = start_engine(world.host(c.profile), world.context(), Json::object());
    EXPECT_EQ(result.value()["code"], "start_failed") << c.name;
    EXPECT_NE(result.value()["detail"].get<std::string>().find(c.detail_part), std::string::npos)
        << c.name << ": " << result.value().dump();
  }
}

}  // namespace
}  // namespace murra::runner
