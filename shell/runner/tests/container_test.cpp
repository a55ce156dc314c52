/*
 * Checks the runner's container helpers and its start, resume, remove and local commands against a
 * fake engine. The pure helpers (identifier and token checks, address mapping, listing-line
 * parsing, error masking) run from case tables. Each command test gets a fresh FakeWorld and calls
 * the command through the host and context that world builds. It then checks the JSON answer and
 * the engine calls the fake recorded, in order. Several tests assert that order exactly, so they
 * also fix which checks a command makes before it touches the engine.
 */
#include "container.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fake_engine.h"
#include "runner_commands.h"

namespace murra::runner {
namespace {

using testing::answerOf;

using namespace std::chrono_literals;
using testing::FakeWorld;

// Shared fixtures: an identifier of the accepted shape, a token whose body after the prefix is 43
// characters including '-' and '_', the image name the fake lists as present, and the same service
// base that FakeWorld::host sets, so the remote-address cases match it.
const std::string id = "pc_abcdefghij0123456789";
const std::string token = "mrr_" + std::string(40, 'k') + "Z-_";
const std::string image = "localhost/orvex-murra-runner:3f0612fd3fb7";
const std::string base = "https://cloud.murra.example";

// The identifier cases require the exact "pc_" prefix followed by exactly twenty letters of either
// case, digits, '-' or '_'; 19 or 21 characters, a '.', or another prefix are refused.
TEST(RunnerContainer, ComputerIdsAndTokens) {
  struct IdCase {
    std::string text;
    bool valid;
  };
  const IdCase ids[] = {
      {id, true},
      {"pc_" + std::string(19, 'a'), false},
      {"pc_abcdefghij012345678.", false},
      {"pc_ABCDEFGHIJ-_-_-_-_-_", true},
      {"pd_abcdefghij0123456789", false},
      {"pc_abcdefghij0123456789a", false},
  };
  for (const auto& c : ids) EXPECT_EQ(validComputerId(c.text), c.valid) << c.text;

  // The token body after the prefix must be 43 characters: 42 is too short, and 43 that include a
  // '+' fail on the character set.
  const IdCase tokens[] = {
      {token, true},
      {"mrr_" + std::string(42, 'a') + "+", false},
      {"mrr_" + std::string(42, 'a'), false},
      {"mrx_" + std::string(43, 'a'), false},
      {"mrr_" + std::string(43, '9'), true},
  };
  for (const auto& c : tokens) EXPECT_EQ(validRunnerToken(c.text, "mrr_"), c.valid) << c.text;
  // An upper-case prefix is expected to fail even when it is the very prefix passed in.
  EXPECT_FALSE(validRunnerToken("MRR_" + std::string(43, 'a'), "MRR_"));
}

TEST(RunnerContainer, AllowedAddressesAndTheirContainerForm) {
  struct Case {
    std::string url;
    Kind kind;
    std::string result;  // the container URL, or the failure's detail
    bool allowed;
  };
  // A refused address comes back as the error detail with trailing slashes removed and cut to 80
  // characters; this address is 21 + 100 = 121 characters, so the cut shows.
  const std::string longUrl = "https://evil.example/" + std::string(100, 'p');
  const Case cases[] = {
      {"http://127.0.0.1:8787///", Kind::docker, "http://host.docker.internal:8787", true},
      {"http://127.0.0.1:8787", Kind::podman, "http://host.containers.internal:8787", true},
      {"http://localhost:8787/", Kind::docker, "http://host.docker.internal:8787", true},
      {base + "/", Kind::docker, base, true},
      {base, Kind::podman, base, true},
      {"http://127.0.0.1:8788/", Kind::docker, "http://127.0.0.1:8788", false},
      {"https://127.0.0.1:8787", Kind::docker, "https://127.0.0.1:8787", false},
      {base + "/api", Kind::docker, base + "/api", false},
      {longUrl, Kind::docker, longUrl.substr(0, 80), false},
      {"", Kind::docker, "", false},
  };
  for (const auto& c : cases) {
    const auto result = containerUrl(c.url, c.kind, base);
    // ASSERT rather than EXPECT, so value() or error() is never read from the wrong side of the
    // result.
    if (c.allowed) {
      ASSERT_TRUE(result.isOk()) << c.url;
      EXPECT_EQ(result.value(), c.result);
    } else {
      ASSERT_TRUE(!result.isOk()) << c.url;
      EXPECT_EQ(result.error().code, "url_not_allowed");
      EXPECT_EQ(result.error().detail, c.result);
    }
  }
}

// Lines are "name<TAB>state". A leading '/' and surrounding white space are dropped, and the state
// is lower-cased and cut to 20 characters. The phrases "Up …" and "Exited (…) …" become running
// and exited, and an unknown state passes through. Another container's name, a malformed
// identifier, a space instead of the tab, or an empty line yield nothing.
TEST(RunnerContainer, ListingLines) {
  struct Case {
    std::string line;
    std::optional<std::pair<std::string, std::string>> parsed;
  };
  const Case cases[] = {
      {"/murra-runner-" + id + "\tRunning", std::pair{id, std::string("running")}},
      {"  murra-runner-" + id + " \t exited \r", std::pair{id, std::string("exited")}},
      {"murra-runner-" + id + "\t" + std::string(30, 'S'), std::pair{id, std::string(20, 's')}},
      {"murra-runner-" + id + "\tUp 5 seconds ago", std::pair{id, std::string("running")}},
      {"murra-runner-" + id + "\tExited (0) 2 minutes ago", std::pair{id, std::string("exited")}},
      {"murra-runner-" + id + "\tupdating", std::pair{id, std::string("updating")}},
      {"other-container\trunning", std::nullopt},
      {"murra-runner-pc_short\trunning", std::nullopt},
      {"murra-runner-" + id + " running", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseLocal(c.line), c.parsed) << c.line;
}

// Surrounding white space is trimmed, every occurrence of the token becomes its prefix plus an
// ellipsis, and a 700-character detail is cut to 600.
TEST(RunnerContainer, TheTokenIsMaskedInErrorDetails) {
  const std::string text = "  error: token " + token + " refused (" + token + ")\n";
  EXPECT_EQ(errorDetail(text, token), "error: token mrr_\u2026 refused (mrr_\u2026)");
  EXPECT_EQ(errorDetail(std::string(700, 'e'), token), std::string(600, 'e'));
}

// A world with a running engine, staged build files and the image present.
void ready(FakeWorld& world, const std::string& tool) {
  world.install(tool);
  // A set version makes the fake's probe answer, which detection counts as a running engine.
  world.setVersion(tool, "27.1.1");
  world.writeBuildFiles("FROM node:22-alpine\n", "console.log(1)\n");
  // The images state lists exactly the expected image, so start's image check passes without a
  // build.
  world.writeState(tool, "images", image + "\n");
}

// The token goes in as command data and, as the run test checks, never onto an engine command
// line.
Json startArgs(const std::string& url) {
  return {{"computerId", id}, {"token", token}, {"url", url}};
}

// The --add-host mapping to host-gateway is expected only for docker with a local address, not for
// podman or for the remote base.
TEST(RunnerStart, RunLineForEachEngineAndAddress) {
  struct Case {
    std::string tool;
    std::string url;
    bool addHost;
    std::string murraUrl;
  };
  const Case cases[] = {
      {"docker", "http://127.0.0.1:8787///", true, "http://host.docker.internal:8787"},
      {"docker", "http://localhost:8787", true, "http://host.docker.internal:8787"},
      {"podman", "http://127.0.0.1:8787/", false, "http://host.containers.internal:8787"},
      {"docker", base, false, base},
  };
  for (const auto& c : cases) {
    FakeWorld world;
    ready(world, c.tool);
    const auto result = start(world.host(linuxRunnerProfile()), world.context(), startArgs(c.url));
    ASSERT_TRUE(result.isOk()) << answerOf(result).dump();
    EXPECT_EQ(answerOf(result), nullptr);
    const auto calls = world.calls(c.tool);
    // Four calls in this order: version probe, image check, forced removal of any old container of
    // that name, then run.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].args[0], "version");
    EXPECT_EQ(calls[1].args[0], "image");
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{"rm", "-f", "murra-runner-" + id}));
    std::vector<std::string> expected{"run",       "-d",
                                      "--name",    "murra-runner-" + id,
                                      "--restart", "unless-stopped",
                                      "--label",   "de.orvex.murra.computer=" + id,
                                      "--label",   "com.centurylinklabs.watchtower.enable=false"};
    if (c.addHost) expected.push_back("--add-host=host.docker.internal:host-gateway");
    // "-e MURRA_RUNNER_TOKEN" has no value, so docker takes it from its own environment; that
    // keeps the token off the argument list.
    for (const std::string& arg : {std::string("-e"), "MURRA_URL=" + c.murraUrl, std::string("-e"),
                                   std::string("MURRA_RUNNER_TOKEN"), std::string("-v"),
                                   "murra-work-" + id + ":/work", image}) {
      expected.push_back(arg);
    }
    EXPECT_EQ(calls[3].args, expected) << c.tool << " " << c.url;
    // The token travels only in the tool's environment.
    EXPECT_EQ(calls[3].env.at("TOKEN"), token);
    for (const auto& call : calls) {
      for (const auto& arg : call.args) EXPECT_EQ(arg.find(token), std::string::npos);
    }
    EXPECT_EQ(calls[2].env.at("TOKEN"), "<unset>");
  }
}

// The expected call lists fix the order of checks. The token is checked before anything is
// detected. Then the engine is probed and the address is checked before any build files are
// staged. Missing build files stop start before the image check, and a missing image stops it
// before removal and run. A refused address must also leave no build directory in the cache.
TEST(RunnerStart, FailuresInTheirOrder) {
  struct Case {
    std::string name;
    std::function<void(FakeWorld&)> setup;
    Json args;
    std::string error;
    std::vector<std::string> calls;  // first argument of each engine call
  };
  const std::vector<Case> cases = {
      {"malformed token",
       [](FakeWorld& w) { ready(w, "docker"); },
       {{"computerId", id}, {"token", token.substr(1)}, {"url", base}},
       R"({"code":"invalid_input","detail":""})",
       {}},
      {"no engine", [](FakeWorld&) {}, startArgs(base), R"({"code":"no_engine","detail":""})", {}},
      {"address not allowed, nothing staged",
       [](FakeWorld& w) { ready(w, "docker"); },
       startArgs("http://127.0.0.1:8788//"),
       R"({"code":"url_not_allowed","detail":"http://127.0.0.1:8788"})",
       {"version"}},
      {"no image",
       [](FakeWorld& w) {
         ready(w, "docker");
         // An empty images state means the image is absent.
         w.writeState("docker", "images", "");
       },
       startArgs(base),
       R"({"code":"no_image","detail":""})",
       {"version", "image"}},
      {"missing build files",
       [](FakeWorld& w) {
         ready(w, "docker");
         // Removing the Dockerfile alone is enough; the detail carries the file name and the
         // system's error text.
         std::filesystem::remove(w.root() / "resources" / "runner" / "Dockerfile");
       },
       startArgs(base),
       R"({"code":"no_files","detail":"Dockerfile: No such file or directory"})",
       {"version"}},
      {"the engine echoes the token",
       [](FakeWorld& w) {
         ready(w, "docker");
         // The run script prints the token through the environment and exits non-zero, so the
         // expected detail shows the engine's own error output masked and trimmed.
         w.writeState("docker", "run-script",
                      "echo \"  invalid token $MURRA_RUNNER_TOKEN for $name  \" >&2; exit 125\n");
       },
       startArgs(base),
       R"({"code":"start_failed","detail":"invalid token mrr_… for murra-runner-)" + id + R"("})",
       {"version", "image", "rm", "run"}},
  };
  for (const auto& c : cases) {
    FakeWorld world;
    c.setup(world);
    const auto result = start(world.host(linuxRunnerProfile()), world.context(), c.args);
    ASSERT_FALSE(result.isOk()) << c.name;
    EXPECT_EQ(answerOf(result).dump(), c.error) << c.name;
    std::vector<std::string> seen;
    // at() rather than [], so a call without arguments fails the test instead of reading out of
    // range.
    for (const auto& call : world.calls("docker")) seen.push_back(call.args.at(0));
    EXPECT_EQ(seen, c.calls) << c.name;
    if (c.name.starts_with("address")) {
      EXPECT_FALSE(std::filesystem::exists(world.root() / "cache" / "runner-build"));
    }
  }
}

// The run sleeps far past the 500 ms container limit, and the answer's detail is just "timeout".
TEST(RunnerStart, ARunThatDoesNotFinishIsATimeout) {
  FakeWorld world;
  ready(world, "docker");
  world.writeState("docker", "run-script", "exec sleep 600\n");
  RunnerHost host = world.host(linuxRunnerProfile());
  host.limits.container = 500ms;
  const auto result = start(host, world.context(), startArgs(base));
  EXPECT_EQ(answerOf(result).dump(), R"({"code":"start_failed","detail":"timeout"})");
}

// A same-named container in the exited state is removed and run again, so the fake's state for
// that name ends as running.
TEST(RunnerStart, AnOldContainerIsReplaced) {
  FakeWorld world;
  ready(world, "docker");
  world.writeState("docker", "containers/murra-runner-" + id, "exited");
  const auto result = start(world.host(linuxRunnerProfile()), world.context(), startArgs(base));
  EXPECT_TRUE(result.isOk()) << answerOf(result).dump();
  EXPECT_EQ(testing::readText(world.state("docker") / "containers" / ("murra-runner-" + id)),
            "running\n");
}

// resume makes only the version probe and a start of the existing container; it never creates one.
// A success dumps as null. The engine's error text, such as the daemon's no-such-container
// message, becomes the detail, cut to 600 characters.
TEST(RunnerResume, StartsTheExistingContainerOrSaysWhyNot) {
  struct Case {
    std::string name;
    std::string containerState;  // empty: no container
    std::string startScript;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"exited container", "exited", "", "null"},
      {"no container", "", "",
       R"({"code":"start_failed","detail":"Error response from daemon: No such container: murra-runner-)" +
           id + R"("})"},
      {"long error", "exited", "printf '%0700d' 0 >&2; exit 1",
       R"({"code":"start_failed","detail":")" + std::string(600, '0') + R"("})"},
  };
  for (const auto& c : cases) {
    FakeWorld world;
    world.install("podman");
    world.setVersion("podman", "5.0.0");
    // An empty state writes no container file at all.
    if (!c.containerState.empty()) {
      world.writeState("podman", "containers/murra-runner-" + id, c.containerState);
    }
    if (!c.startScript.empty()) world.writeState("podman", "start-script", c.startScript);
    const auto result =
        resume(world.host(linuxRunnerProfile()), world.context(), {{"computerId", id}});
    EXPECT_EQ(answerOf(result).dump(), c.result) << c.name;
    const auto calls = world.calls("podman");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"start", "murra-runner-" + id}));
  }
}

// local and remove both answer successfully whatever state the engine is in. With nothing
// installed or the engine stopped, local lists nothing and remove reports false. remove reports
// true only when a container existed. The listing keeps only lines with a valid identifier and
// lower-cases "Exited". With a stopped engine, every call made is a version probe.
TEST(RunnerRemoveAndLocal, NeverFailBecauseOfTheEngine) {
  struct Case {
    std::string name;
    bool installed;
    bool running;
    bool container;
    bool removed;
    std::string listed;
  };
  const Case cases[] = {
      {"nothing installed", false, false, false, false, "[]"},
      {"engine stopped", true, false, true, false, "[]"},
      {"container present", true, true, true, true, R"([["pc_abcdefghij0123456789","exited"]])"},
      {"no container", true, true, false, false, "[]"},
  };
  for (const auto& c : cases) {
    FakeWorld world;
    if (c.installed) world.install("docker");
    if (c.running) world.setVersion("docker", "27.1.1");
    if (c.container) world.writeState("docker", "containers/murra-runner-" + id, "Exited");
    // Extra ps output: one foreign container and one with an invalid identifier, both to be
    // filtered out.
    world.writeState("docker", "ps-extra", "some-other\trunning\nmurra-runner-pc_bad\trunning\n");
    const RunnerHost host = world.host(linuxRunnerProfile());
    EXPECT_EQ(answerOf(local(host, world.context(), Json::object())).dump(), c.listed) << c.name;
    const auto removed = remove(host, world.context(), {{"computerId", id}});
    ASSERT_TRUE(removed.isOk());
    EXPECT_EQ(removed.value(), c.removed) << c.name;
    for (const auto& call : world.calls("docker")) {
      if (!c.running) {
        EXPECT_EQ(call.args[0], "version") << c.name;
      }
    }
  }
  // An invalid identifier is the one input for which remove answers with an error.
  FakeWorld world;
  EXPECT_EQ(remove(world.host(linuxRunnerProfile()), world.context(), {{"computerId", "pc_"}})
                .error()
                .dump(),
            R"({"code":"invalid_input","detail":""})");
}

// local makes a version probe and then this exact ps line; the tab in the format is what
// parseLocal splits on.
TEST(RunnerRemoveAndLocal, TheListingLineIsExact) {
  FakeWorld world;
  world.install("docker");
  world.setVersion("docker", "27.1.1");
  static_cast<void>(local(world.host(linuxRunnerProfile()), world.context(), Json::object()));
  const auto calls = world.calls("docker");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args,
            (std::vector<std::string>{"ps", "-a", "--filter", "label=de.orvex.murra.computer",
                                      "--format", "{{.Names}}\t{{.State}}"}));
}

}  // namespace
}  // namespace murra::runner
