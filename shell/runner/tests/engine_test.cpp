/*
 * Checks engine detection and the status answer built from it. Each case installs the fake docker
 * and podman as links, optionally with a version for the probe to print. It then compares status's
 * answer, or the path and kind that detect chose. A tool on the search path wins over the
 * profile's fixed locations, and the location under the home directory counts only when home is
 * set and non-empty. A probe that prints a usable version marks the engine running, and docker is
 * probed before podman. engineCommand's PATH and the default limits are pinned too.
 */
#include "engine.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fake_engine.h"
#include "runner_commands.h"

namespace murra::runner {
namespace {

using testing::answerOf;

using namespace std::chrono_literals;
using testing::FakeWorld;

// An engine tool's state for one case: absent, or installed with a probe answer.
struct ToolSetup {
  bool installed = false;
  std::optional<std::string> version;  // written as the probe's output; absent: it fails
};

// One status case: each tool's setup, the expected answer members, and how often podman may be
// probed.
struct DetectionCase {
  std::string name;
  ToolSetup docker;
  ToolSetup podman;
  Json engine;
  bool installed;
  bool running;
  Json version;
  // Counted from podman's recorded calls; zero means podman was never asked.
  std::size_t podmanProbes;
};

void apply(FakeWorld& world, const std::string& tool, const ToolSetup& setup) {
  // A tool that is not installed gets no link, so it is not found; one installed without a version
  // has a failing probe, that is, a stopped engine.
  if (!setup.installed) return;
  world.install(tool);
  if (setup.version) world.setVersion(tool, *setup.version);
}

// Docker is probed first and wins when it runs. Podman is probed only when docker is not running,
// and a running podman beats a stopped docker. When both are stopped, docker is reported. Versions
// are trimmed and 63 characters is accepted. A 64-character or white-space-only version leaves the
// engine installed but not running.
TEST(RunnerDetection, StatusFollowsDockerFirstAndRunningWins) {
  const ToolSetup absent;
  const ToolSetup stopped{true, std::nullopt};
  const auto running = [](std::string version) { return ToolSetup{true, std::move(version)}; };
  const std::vector<DetectionCase> cases = {
      {"nothing installed", absent, absent, nullptr, false, false, nullptr, 0},
      {"docker stopped, podman running", stopped, running("4.9.3\n"), "podman", true, true, "4.9.3",
       1},
      {"both stopped", stopped, stopped, "docker", true, false, nullptr, 1},
      {"both running: podman never probed", running("27.1.1"), running("4.9.3"), "docker", true,
       true, "27.1.1", 0},
      {"version of 64 characters", running(std::string(64, '7')), absent, "docker", true, false,
       nullptr, 0},
      {"version of 63 characters", running(std::string(63, '7')), absent, "docker", true, true,
       std::string(63, '7'), 0},
      {"version only white space", running("  \n\t"), absent, "docker", true, false, nullptr, 0},
      {"version trimmed", running("  24.0.7 \r\n"), absent, "docker", true, true, "24.0.7", 0},
  };
  for (const auto& c : cases) {
    FakeWorld world;
    apply(world, "docker", c.docker);
    apply(world, "podman", c.podman);
    const auto result = status(world.host(linuxRunnerProfile()), world.context(), Json::object());
    ASSERT_TRUE(result.isOk()) << c.name;
    Json expected = Json::object();
    expected["engine"] = c.engine;
    expected["installed"] = c.installed;
    expected["running"] = c.running;
    expected["version"] = c.version;
    expected["os"] = "linux";
    expected["winget"] = false;
    // virtualization is true when an engine runs and null otherwise; winget is false for this
    // profile.
    expected["virtualization"] = c.running ? Json(true) : Json(nullptr);
    // Members and their order as the page receives them.
    EXPECT_EQ(answerOf(result).dump(), expected.dump()) << c.name;
    EXPECT_EQ(world.calls("podman").size(), c.podmanProbes) << c.name;
  }
}

TEST(RunnerDetection, TheProbeLineIsExactlyTheVersionTemplate) {
  FakeWorld world;
  world.install("docker");
  world.setVersion("docker", "27.0.3");
  detect(world.host(linuxRunnerProfile()));
  const auto calls = world.calls("docker");
  ASSERT_EQ(calls.size(), 1u);
  // One call asking for the server's version, not the client's.
  EXPECT_EQ(calls[0].args,
            (std::vector<std::string>{"version", "--format", "{{.Server.Version}}"}));
}

TEST(RunnerDetection, StatusReportsTheProfilesOperatingSystem) {
  FakeWorld world;
  const auto result = status(world.host(macosRunnerProfile()), world.context(), Json::object());
  EXPECT_EQ(answerOf(result)["os"], "macos");
  EXPECT_EQ(answerOf(result)["engine"], nullptr);
}

// With the fake on the search path, that link beats the fixed location; pointing the search path
// at an empty directory falls back to the fixed one.
TEST(RunnerDetection, AToolOnPathWinsOverAFixedLocation) {
  FakeWorld world;
  const auto fixed = world.install("docker", world.root() / "fixed" / "bin");
  const auto onSearchPath = world.install("docker");
  RunnerHost host = world.host(linuxRunnerProfile());
  host.profile.dockerLocations = {fixed.string()};
  auto found = detect(host);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->engine.path, onSearchPath.string());

  host.path = (world.root() / "empty").string();
  found = detect(host);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->engine.path, fixed.string());
}

// A dangling link still counts as found, so lookup does not follow it. Empty entries such as the
// leading "::" are skipped, and an unset or empty search path finds nothing.
TEST(RunnerDetection, PathLookupDoesNotFollowLinksAndSkipsEmptyEntries) {
  FakeWorld world;
  std::filesystem::create_symlink(world.root() / "missing-target", world.bin() / "podman");
  EXPECT_EQ(onPath(world.bin().string(), "podman"), (world.bin() / "podman").string());
  EXPECT_EQ(onPath(std::nullopt, "podman"), std::nullopt);
  EXPECT_EQ(onPath("::" + world.bin().string(), "podman"), (world.bin() / "podman").string());
  EXPECT_EQ(onPath("", "podman"), std::nullopt);
}

// The home-relative directory is ".docker/bin" for macOS and "bin" for Linux; both an unset and an
// empty home disable it.
TEST(RunnerDetection, DockerUnderHomeIsFoundOnlyWhenHomeIsSet) {
  struct Case {
    RunnerProfile profile;
    std::string underHome;
  };
  const Case cases[] = {{macosRunnerProfile(), ".docker/bin"}, {linuxRunnerProfile(), "bin"}};
  for (const auto& c : cases) {
    FakeWorld world;
    const auto home = world.root() / "home";
    const auto tool = world.install("docker", home / c.underHome);
    RunnerHost host = world.host(c.profile);
    host.home = home.string();
    auto found = detect(host);
    ASSERT_TRUE(found) << c.profile.os;
    EXPECT_EQ(found->engine.path, tool.string());
    EXPECT_EQ(found->engine.kind, Kind::docker);
    host.home = std::nullopt;
    EXPECT_FALSE(detect(host)) << c.profile.os;
    host.home = "";
    EXPECT_FALSE(detect(host)) << c.profile.os;
  }
}

// A directory named like the tool at the first fixed location is passed over for the regular file
// at the next.
TEST(RunnerDetection, FixedLocationsMustBeRegularFiles) {
  FakeWorld world;
  std::filesystem::create_directories(world.root() / "podman-dir" / "podman");
  const auto real = world.install("podman", world.root() / "later" / "bin");
  RunnerHost host = world.host(linuxRunnerProfile());
  host.profile.podmanLocations = {(world.root() / "podman-dir" / "podman").string(), real.string()};
  const auto found = detect(host);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->engine.path, real.string());
  EXPECT_EQ(found->engine.kind, Kind::podman);
}

TEST(RunnerDetection, TheMacProfileHoldsTheKnownLocations) {
  const RunnerProfile mac = macosRunnerProfile();
  EXPECT_EQ(mac.dockerLocations,
            (std::vector<std::string>{"/usr/local/bin/docker", "/opt/homebrew/bin/docker",
                                      "/Applications/Docker.app/Contents/Resources/bin/docker"}));
  EXPECT_EQ(mac.dockerHomeLocation, ".docker/bin/docker");
  EXPECT_EQ(mac.podmanLocations,
            (std::vector<std::string>{"/opt/podman/bin/podman", "/opt/homebrew/bin/podman",
                                      "/usr/local/bin/podman"}));
  EXPECT_EQ(mac.searchPrefix, (std::vector<std::string>{"/usr/local/bin", "/opt/homebrew/bin"}));
  // Default-constructed limits: probe 8 s, container commands 90 s, image build 1800 s.
  const Limits limits;
  EXPECT_EQ(limits.probe, 8s);
  EXPECT_EQ(limits.container, 90s);
  EXPECT_EQ(limits.build, 1800s);
}

// fromProcess reads DOCKER_HOST when it is called, so the variable is set only around that call.
// EXPECTED_SERVICE_BASE_URL is supplied by the build.
TEST(RunnerDetection, TheProcessHostCarriesThisBuildsSettings) {
  ::setenv("DOCKER_HOST", "unix:///run/user/1000/docker.sock", 1);
  const RunnerHost host = RunnerHost::fromProcess();
  ::unsetenv("DOCKER_HOST");
  EXPECT_EQ(host.serviceBaseUrl, EXPECTED_SERVICE_BASE_URL);
  EXPECT_EQ(host.tokenPrefix, "mrr_");
  EXPECT_EQ(host.dockerHost, "unix:///run/user/1000/docker.sock");
  EXPECT_EQ(host.profile.os, "linux");
  EXPECT_EQ(host.limits.probe, 8s);
}

// PATH is the tool's directory, then the profile's search prefix, then the host's PATH, even with
// repeats; "/opt/homebrew/bin" appears twice here. stdin comes from null.
TEST(RunnerDetection, EngineCommandPutsTheToolsDirectoryAndPrefixFirst) {
  FakeWorld world;
  RunnerHost host = world.host(macosRunnerProfile());
  host.path = "/app/bin:/usr/bin";
  const Command command = engineCommand(host, "/opt/homebrew/bin/docker");
  EXPECT_EQ(command.program, "/opt/homebrew/bin/docker");
  EXPECT_TRUE(command.stdinNull);
  EXPECT_EQ(command.envValue("PATH"),
            "/opt/homebrew/bin:/usr/local/bin:/opt/homebrew/bin:/app/bin:/usr/bin");

  host.path = std::nullopt;
  EXPECT_EQ(engineCommand(host, "/opt/homebrew/bin/docker").envValue("PATH"),
            "/opt/homebrew/bin:/usr/local/bin:/opt/homebrew/bin");
  // A directory that holds the separator cannot be joined: the child's PATH stays as it is.
  EXPECT_EQ(engineCommand(host, "/odd:dir/docker").envValue("PATH"), std::nullopt);
}

// On Linux the prefix after the tool's directory is the usual bin and sbin directories, followed
// by the host's PATH, which here is the world's bin.
TEST(RunnerDetection, TheToolSeesThePrefixedSearchPath) {
  FakeWorld world;
  world.install("podman");
  world.setVersion("podman", "5.0.0");
  const RunnerHost host = world.host(linuxRunnerProfile());
  ASSERT_TRUE(detect(host));
  const auto calls = world.calls("podman");
  ASSERT_EQ(calls.size(), 1u);
  // Rootful podman starts netavark and iptables from the sbin directories, which an app's own
  // PATH often lacks.
  EXPECT_EQ(
      calls[0].env.at("PATH"),
      world.bin().string() + ":/usr/local/bin:/usr/bin:/usr/sbin:/sbin:" + world.bin().string());
}

// The fake hangs on the version probe. With a 500 ms limit, detect returns well inside 8 s, still
// finding the tool but reporting it not running.
TEST(RunnerDetection, AProbeThatNeverAnswersIsKilledAtItsLimit) {
  FakeWorld world;
  world.install("docker");
  world.writeState("docker", "hang-version", "");
  RunnerHost host = world.host(linuxRunnerProfile());
  host.limits.probe = 500ms;
  const auto started = std::chrono::steady_clock::now();
  const auto found = detect(host);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->running());
}

// With the default limit, the answer comes only after the full eight-second probe and within
// twenty seconds, showing the engine installed but not running.
TEST(RunnerDetection, StatusWithAHangingEngineAnswersAfterTheEightSecondProbe) {
  FakeWorld world;
  world.install("docker");
  world.writeState("docker", "hang-version", "");
  const auto started = std::chrono::steady_clock::now();
  const auto result = status(world.host(linuxRunnerProfile()), world.context(), Json::object());
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_GE(elapsed, 8s);
  EXPECT_LT(elapsed, 20s);
  EXPECT_EQ(answerOf(result)["installed"], true);
  EXPECT_EQ(answerOf(result)["running"], false);
}

}  // namespace
}  // namespace murra::runner
