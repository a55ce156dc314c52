/*
 * Tests staging and building of the runner image against a FakeWorld, whose fake docker or podman
 * records each call and can be given state. stageRunner copies Dockerfile and runner.mjs from the
 * resource directory into cache/runner-build and names the image by a tag computed from both
 * files. build checks the computerId, finds a running engine, stages, probes for the image and
 * builds it only when the probe finds nothing. Lines the build prints reach the context's sink as
 * runner-log events, and a failed or timed-out build answers with a code and the tail of its
 * output.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "build.h"
#include "fake_engine.h"
#include "runner_commands.h"
#include "staging.h"

namespace murra::runner {
namespace {

using testing::answerOf;

using namespace std::chrono_literals;
using testing::FakeWorld;
using testing::readText;

// Shared by every build test; eventLines checks that each event carries this same id.
const Json buildArgs = {{"computerId", "pc_abcdefghij0123456789"}};

// A world with a running engine of the given kind and the default build files.
void runningEngine(FakeWorld& world, const std::string& tool) {
  // An installed tool without a version is what the engine-stopped case uses; setVersion is what
  // makes the fake engine count as running.
  world.install(tool);
  world.setVersion(tool, "27.1.1");
  world.writeBuildFiles("FROM node:22-alpine\n", "console.log(1)\n");
}

std::vector<std::string> eventLines(const FakeWorld& world) {
  std::vector<std::string> lines;
  // Every event must be a runner-log line for the one computerId, so only the line texts are
  // returned for comparison.
  for (const auto& [name, payload] : world.events()) {
    EXPECT_EQ(name, "murra://runner-log");
    EXPECT_EQ(payload["computerId"], "pc_abcdefghij0123456789");
    lines.push_back(payload["line"].get<std::string>());
  }
  return lines;
}

TEST(RunnerStaging, TagIsFnv1aOverBothFilesWithZeroBytes) {
  // Fixed expected tags pin the hash exactly; the first one reappears in the image names below,
  // because runningEngine writes these same two files.
  EXPECT_EQ(contentTag("FROM node:22-alpine\n", "console.log(1)\n"), "3f0612fd3fb7");
  EXPECT_EQ(contentTag("", ""), "08328807b4eb");
}

TEST(RunnerStaging, CopiesBothFilesAndNamesTheImageByContent) {
  FakeWorld world;
  world.writeBuildFiles("FROM node:22-alpine\n", "console.log(1)\n");
  auto context = world.context();
  const auto first = stageRunner(context.resourceDir, context.cacheDir);
  ASSERT_TRUE(first.isOk());
  const Staged& staged = first.value();
  // Staging goes under the cache directory that the context supplies, not under the resource
  // directory.
  EXPECT_EQ(staged.buildDir, world.root() / "cache" / "runner-build");
  EXPECT_EQ(staged.image, "localhost/orvex-murra-runner:3f0612fd3fb7");
  EXPECT_EQ(readText(staged.buildDir / "Dockerfile"), "FROM node:22-alpine\n");
  EXPECT_EQ(readText(staged.buildDir / "runner.mjs"), "console.log(1)\n");

  // One byte more in the script: a new tag, and the copy is replaced.
  world.writeBuildFiles("FROM node:22-alpine\n", "console.log(1);\n");
  const auto second = stageRunner(context.resourceDir, context.cacheDir);
  ASSERT_TRUE(second.isOk());
  // The new tag is checked only for its shape: twelve lowercase hex digits.
  EXPECT_TRUE(std::regex_match(second.value().image,
                               std::regex("localhost/orvex-murra-runner:[0-9a-f]{12}")));
  EXPECT_NE(second.value().image, staged.image);
  EXPECT_EQ(readText(staged.buildDir / "runner.mjs"), "console.log(1);\n");
}

TEST(RunnerStaging, FailuresNameTheFileThatCouldNotBeRead) {
  struct Case {
    std::string missing;
    std::string detailStart;
  };
  const Case cases[] = {{"Dockerfile", "Dockerfile: No such file or directory"},
                        {"runner.mjs", "runner.mjs: No such file or directory"}};
  for (const auto& c : cases) {
    FakeWorld world;
    world.writeBuildFiles("FROM fresh\n", "fresh()\n");
    // Only one file is removed, so the file name in the detail shows which read failed; the rest
    // of the detail is the system's error text.
    std::filesystem::remove(world.root() / "resources" / "runner" / c.missing);
    auto context = world.context();
    const auto result = stageRunner(context.resourceDir, context.cacheDir);
    ASSERT_TRUE(!result.isOk());
    EXPECT_EQ(result.error().code, "no_files");
    EXPECT_EQ(result.error().detail, c.detailStart);
    // When only runner.mjs is missing, the Dockerfile copy is already in place, so the Dockerfile
    // is copied before runner.mjs is read.
    if (c.missing == "runner.mjs") {
      EXPECT_EQ(readText(world.root() / "cache" / "runner-build" / "Dockerfile"), "FROM fresh\n");
    }
  }
}

TEST(RunnerStaging, AnUncreatableBuildDirectoryIsNoFiles) {
  FakeWorld world;
  world.writeBuildFiles("FROM x\n", "x()\n");
  // A regular file stands where the cache directory should be, so runner-build cannot be created
  // under it; the detail is system text and is checked only for being non-empty.
  testing::writeText(world.root() / "blocked", "a file where a directory should be");
  const auto result = stageRunner(world.root() / "resources", world.root() / "blocked");
  ASSERT_TRUE(!result.isOk());
  EXPECT_EQ(result.error().code, "no_files");
  EXPECT_FALSE(result.error().detail.empty());
}

TEST(RunnerBuild, BuildLineDiffersOnlyByProgressForDocker) {
  struct Case {
    std::string tool;
    bool progress;
  };
  // Only docker gets --progress=plain; every other argument is the same for both tools, and so is
  // the call order of version, probe and build.
  for (const Case& c : {Case{"docker", true}, Case{"podman", false}}) {
    FakeWorld world;
    runningEngine(world, c.tool);
    const auto result = build(world.host(linuxRunnerProfile()), world.context(), buildArgs);
    ASSERT_TRUE(result.isOk()) << answerOf(result).dump();
    // true means an image was built; a present image answers false, as the next test shows.
    EXPECT_EQ(answerOf(result), true);
    const auto calls = world.calls(c.tool);
    ASSERT_EQ(calls.size(), 3u);  // version, image probe, build
    const std::string image = "localhost/orvex-murra-runner:3f0612fd3fb7";
    EXPECT_EQ(calls[1].args,
              (std::vector<std::string>{"image", "inspect", "--format", "{{.Id}}", image}));
    std::vector<std::string> expected{"build"};
    if (c.progress) expected.push_back("--progress=plain");
    for (const char* arg : {"--label", "de.orvex.murra.runner=1", "-t"}) expected.push_back(arg);
    expected.push_back(image);
    // The staged directory is the build context and must be the last argument.
    expected.push_back((world.root() / "cache" / "runner-build").string());
    EXPECT_EQ(calls[2].args, expected) << c.tool;
    // Both streams' lines reached the page.
    const auto lines = eventLines(world);
    EXPECT_EQ(lines.size(), 2u);
  }
}

TEST(RunnerBuild, APresentImageIsNotBuiltAndSendsNothing) {
  FakeWorld world;
  runningEngine(world, "docker");
  // The fake lists this name in its images state, so the probe succeeds and neither a build call
  // nor any event follows.
  world.writeState("docker", "images", "localhost/orvex-murra-runner:3f0612fd3fb7\n");
  const auto result = build(world.host(linuxRunnerProfile()), world.context(), buildArgs);
  ASSERT_TRUE(result.isOk());
  EXPECT_EQ(answerOf(result), false);
  EXPECT_TRUE(world.events().empty());
  EXPECT_EQ(world.calls("docker").size(), 2u);
}

TEST(RunnerBuild, FailuresCarryTheLastTwelveLinesOfTheLastTwoHundred) {
  struct Case {
    std::string name;
    std::string script;
    std::size_t events;
    std::string detail;
  };
  // Builds "err 489" through "err 500" joined by line feeds, with none at the end: twelve lines,
  // the last of the 1,000 printed, because standard error is written only after all of standard
  // output.
  std::string lastTwelve;
  for (int line = 489; line <= 500; ++line) {
    lastTwelve += (line > 489 ? "\n" : "") + std::string("err ") + std::to_string(line);
  }
  const std::string longLine(1000, 'L');
  const std::vector<Case> cases = {
      {"500 lines on both streams",
       // Standard output first, so which lines are last does not depend on thread timing.
       "i=1; while [ $i -le 500 ]; do echo \"out $i\"; i=$((i+1)); done; sleep 0.3; "
       "i=1; while [ $i -le 500 ]; do echo \"err $i\" >&2; i=$((i+1)); done; exit 1",
       1000, lastTwelve},
      {"five lines then failure", "for i in 1 2 3 4 5; do echo \"step $i\"; done; exit 1", 5,
       "step 1\nstep 2\nstep 3\nstep 4\nstep 5"},
      {"a 1,000-character line", "echo " + longLine + "; exit 1", 1, std::string(400, 'L')},
      {"carriage returns are dropped", "printf 'one\\r\\ntwo\\r\\n'; exit 2", 2, "one\ntwo"},
      {"a last line without a line feed", "printf 'a\\nb'; exit 1", 2, "a\nb"},
  };
  // The build-script state replaces what the fake build prints, so each case's script decides both
  // the output and the exit status.
  for (const auto& c : cases) {
    FakeWorld world;
    runningEngine(world, "docker");
    world.writeState("docker", "build-script", c.script + "\n");
    const auto result = build(world.host(linuxRunnerProfile()), world.context(), buildArgs);
    ASSERT_FALSE(result.isOk()) << c.name;
    EXPECT_EQ(answerOf(result)["code"], "build_failed") << c.name;
    // For example, the 1,000-character line is cut to 400 characters in its event and in the
    // detail, and "one\r\ntwo\r\n" gives the two events one and two.
    EXPECT_EQ(answerOf(result)["detail"], c.detail) << c.name;
    const auto lines = eventLines(world);
    EXPECT_EQ(lines.size(), c.events) << c.name;
    // No event line may exceed 400; for these ASCII lines, bytes and characters coincide.
    for (const auto& line : lines) EXPECT_LE(line.size(), 400u) << c.name;
  }
}

TEST(RunnerBuild, EveryLineOfEachStreamArrivesInItsOrder) {
  FakeWorld world;
  runningEngine(world, "docker");
  world.writeState("docker", "build-script",
                   "i=1; while [ $i -le 500 ]; do echo \"out $i\"; echo \"err $i\" >&2; "
                   "i=$((i+1)); done; exit 1\n");
  // Only the events matter here, so the answer is discarded.
  static_cast<void>(build(world.host(linuxRunnerProfile()), world.context(), buildArgs));
  std::vector<std::string> out;
  // The two streams are read apart, so how they interleave depends on timing; only the order
  // within standard output is checked, and all 500 of its lines must arrive.
  for (const auto& line : eventLines(world)) {
    if (line.starts_with("out ")) out.push_back(line);
  }
  ASSERT_EQ(out.size(), 500u);
  for (std::size_t index = 0; index < out.size(); ++index) {
    EXPECT_EQ(out[index], "out " + std::to_string(index + 1));
  }
}

TEST(RunnerBuild, LinesThatAreNotUtf8AreSentWithReplacements) {
  FakeWorld world;
  runningEngine(world, "docker");
  world.writeState("docker", "build-script",
                   "printf 'bad \\377\\376 bytes\\n'; echo after; exit 1\n");
  // Each of the two bytes that are not valid UTF-8 becomes its own replacement character, in the
  // detail and in the event alike.
  const auto result = build(world.host(linuxRunnerProfile()), world.context(), buildArgs);
  EXPECT_EQ(answerOf(result)["detail"], "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes\nafter");
  EXPECT_EQ(eventLines(world),
            (std::vector<std::string>{"bad \xEF\xBF\xBD\xEF\xBF\xBD bytes", "after"}));
  // The detail is valid JSON text all the way to the page.
  EXPECT_NO_THROW(answerOf(result).dump());
}

TEST(RunnerBuild, ABuildPastItsLimitIsKilledAndTimesOut) {
  FakeWorld world;
  runningEngine(world, "podman");
  // exec makes sleep the tool's own process, so "compiling" is the only output before the limit
  // and becomes the detail.
  world.writeState("podman", "build-script", "echo compiling; exec sleep 600\n");
  RunnerHost host = world.host(linuxRunnerProfile());
  // Long enough for the tool to start and print even on a busy machine.
  host.limits.build = 3s;
  const auto started = std::chrono::steady_clock::now();
  const auto result = build(host, world.context(), buildArgs);
  // The 20 s bound only proves that the 600 s sleep was killed rather than waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  EXPECT_EQ(answerOf(result).dump(), R"({"code":"build_timeout","detail":"compiling"})");
}

TEST(RunnerBuild, NeedsAValidIdAndARunningEngine) {
  struct Case {
    std::string name;
    Json args;
    bool installed;
    bool running;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"malformed id",
       {{"computerId", "x"}},
       true,
       true,
       R"({"code":"invalid_input","detail":""})"},
      {"no engine", buildArgs, false, false, R"({"code":"no_engine","detail":""})"},
      {"engine stopped", buildArgs, true, false, R"({"code":"engine_stopped","detail":""})"},
      {"missing argument", Json::object(), true, true,
       R"("invalid args `computerId` for command `runner_build`: expected a string")"},
  };
  // Each case gets a fresh world, so the calls and cache of one case never reach the next.
  for (const auto& c : cases) {
    FakeWorld world;
    world.writeBuildFiles("FROM x\n", "x()\n");
    if (c.installed) world.install("docker");
    if (c.running) world.setVersion("docker", "27.1.1");
    const auto result = build(world.host(linuxRunnerProfile()), world.context(), c.args);
    ASSERT_FALSE(result.isOk()) << c.name;
    // The missing-argument answer is a bare JSON string, not an object with a code and a detail.
    EXPECT_EQ(answerOf(result).dump(), c.error) << c.name;
    // Both invalid cases must fail before any engine lookup, so the fake docker records no call.
    if (c.error.find("invalid") != std::string::npos) {
      EXPECT_TRUE(world.calls("docker").empty()) << c.name;  // no engine looked for
    }
    // No failing case reaches staging, so runner-build is never created.
    EXPECT_FALSE(std::filesystem::exists(world.root() / "cache" / "runner-build")) << c.name;
  }
}

TEST(RunnerBuild, AToolThatCannotStartIsBuildFailedWithTheReason) {
  FakeWorld world;
  runningEngine(world, "docker");
  // Staging is done directly, because buildImage takes an already staged build and an engine
  // rather than the command's arguments.
  auto staged = stageRunner(world.root() / "resources", world.root() / "cache");
  // The path points into a directory that does not exist, so the tool cannot start and the spawn
  // error text becomes the detail.
  const Engine missing{(world.root() / "gone" / "docker").string(), Kind::docker};
  const auto result = buildImage(world.host(linuxRunnerProfile()), missing, staged.value(),
                                 "pc_abcdefghij0123456789", {});
  ASSERT_TRUE(!result.isOk());
  EXPECT_EQ(result.error().code, "build_failed");
  EXPECT_EQ(result.error().detail, "No such file or directory");
}

}  // namespace
}  // namespace murra::runner
