#include "container.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fake_engine.h"
#include "runner_commands.h"

namespace murra::runner {
namespace {

using namespace std::chrono_literals;
using testing::FakeWorld;

const std::string id = "pc_abcdefghij0123456789";
const std::string token = "mrr_" + std::string(40, 'k') + "Z-_";
const std::string image = "localhost/orvex-murra-runner:3f0612fd3fb7";
const std::string base = "https://cloud.murra.example";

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
  for (const auto& c : ids) EXPECT_EQ(valid_computer_id(c.text), c.valid) << c.text;

  const IdCase tokens[] = {
      {token, true},
      {"mrr_" + std::string(42, 'a') + "+", false},
      {"mrr_" + std::string(42, 'a'), false},
      {"mrx_" + std::string(43, 'a'), false},
      {"mrr_" + std::string(43, '9'), true},
  };
  for (const auto& c : tokens) EXPECT_EQ(valid_runner_token(c.text, "mrr_"), c.valid) << c.text;
  EXPECT_FALSE(valid_runner_token("MRR_" + std::string(43, 'a'), "MRR_"));
}

TEST(RunnerContainer, AllowedAddressesAndTheirContainerForm) {
  struct Case {
    std::string url;
    Kind kind;
    std::string result;  // the container URL, or the failure's detail
    bool allowed;
  };
  const std::string long_url = "https://evil.example/" + std::string(100, 'p');
  const Case cases[] = {
      {"http://127.0.0.1:8787///", Kind::docker, "http://host.docker.internal:8787", true},
      {"http://127.0.0.1:8787", Kind::podman, "http://host.containers.internal:8787", true},
      {"http://localhost:8787/", Kind::docker, "http://host.docker.internal:8787", true},
      {base + "/", Kind::docker, base, true},
      {base, Kind::podman, base, true},
      {"http://127.0.0.1:8788/", Kind::docker, "http://127.0.0.1:8788", false},
      {"https://127.0.0.1:8787", Kind::docker, "https://127.0.0.1:8787", false},
      {base + "/api", Kind::docker, base + "/api", false},
      {long_url, Kind::docker, long_url.substr(0, 80), false},
      {"", Kind::docker, "", false},
  };
  for (const auto& c : cases) {
    const auto result = container_url(c.url, c.kind, base);
    if (c.allowed) {
      ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.url;
      EXPECT_EQ(std::get<std::string>(result), c.result);
    } else {
      ASSERT_TRUE(std::holds_alternative<Failure>(result)) << c.url;
      EXPECT_EQ(std::get<Failure>(result).code, "url_not_allowed");
      EXPECT_EQ(std::get<Failure>(result).detail, c.result);
    }
  }
}

TEST(RunnerContainer, ListingLines) {
  struct Case {
    std::string line;
    std::optional<std::pair<std::string, std::string>> parsed;
  };
  const Case cases[] = {
      {"/murra-runner-" + id + "\tRunning", std::pair{id, std::string("running")}},
      {"  murra-runner-" + id + " \t exited \r", std::pair{id, std::string("exited")}},
      {"murra-runner-" + id + "\t" + std::string(30, 'S'), std::pair{id, std::string(20, 's')}},
      {"other-container\trunning", std::nullopt},
      {"murra-runner-pc_short\trunning", std::nullopt},
      {"murra-runner-" + id + " running", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_local(c.line), c.parsed) << c.line;
}

TEST(RunnerContainer, TheTokenIsMaskedInErrorDetails) {
  const std::string text = "  error: token " + token + " refused (" + token + ")\n";
  EXPECT_EQ(error_detail(text, token), "error: token mrr_\u2026 refused (mrr_\u2026)");
  EXPECT_EQ(error_detail(std::string(700, 'e'), token), std::string(600, 'e'));
}

// A world with a running engine, staged build files and the image present.
void ready(FakeWorld& world, const std::string& tool) {
  world.install(tool);
  world.set_version(tool, "27.1.1");
  world.write_build_files("FROM node:22-alpine\n", "console.log(1)\n");
  world.write_state(tool, "images", image + "\n");
}

Json start_args(const std::string& url) {
  return {{"computerId", id}, {"token", token}, {"url", url}};
}

TEST(RunnerStart, RunLineForEachEngineAndAddress) {
  struct Case {
    std::string tool;
    std::string url;
    bool add_host;
    std::string murra_url;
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
    const auto result =
        start(world.host(linux_runner_profile()), world.context(), start_args(c.url));
    ASSERT_TRUE(result.is_ok()) << result.value().dump();
    EXPECT_EQ(result.value(), nullptr);
    const auto calls = world.calls(c.tool);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].args[0], "version");
    EXPECT_EQ(calls[1].args[0], "image");
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{"rm", "-f", "murra-runner-" + id}));
    std::vector<std::string> expected{"run",       "-d",
                                      "--name",    "murra-runner-" + id,
                                      "--restart", "unless-stopped",
                                      "--label",   "de.orvex.murra.computer=" + id,
                                      "--label",   "com.centurylinklabs.watchtower.enable=false"};
    if (c.add_host) expected.push_back("--add-host=host.docker.internal:host-gateway");
    for (const std::string& arg : {std::string("-e"), "MURRA_URL=" + c.murra_url, std::string("-e"),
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
      {"no engine", [](FakeWorld&) {}, start_args(base), R"({"code":"no_engine","detail":""})", {}},
      {"address not allowed, nothing staged",
       [](FakeWorld& w) { ready(w, "docker"); },
       start_args("http://127.0.0.1:8788//"),
       R"({"code":"url_not_allowed","detail":"http://127.0.0.1:8788"})",
       {"version"}},
      {"no image",
       [](FakeWorld& w) {
         ready(w, "docker");
         w.write_state("docker", "images", "");
       },
       start_args(base),
       R"({"code":"no_image","detail":""})",
       {"version", "image"}},
      {"missing build files",
       [](FakeWorld& w) {
         ready(w, "docker");
         std::filesystem::remove(w.root() / "resources" / "runner" / "Dockerfile");
       },
       start_args(base),
       R"({"code":"no_files","detail":"Dockerfile: No such file or directory"})",
       {"version"}},
      {"the engine echoes the token",
       [](FakeWorld& w) {
         ready(w, "docker");
         w.write_state("docker", "run-script",
                       "echo \"  invalid token $MURRA_RUNNER_TOKEN for $name  \" >&2; exit 125\n");
       },
       start_args(base),
       R"({"code":"start_failed","detail":"invalid token mrr_… for murra-runner-)" + id + R"("})",
       {"version", "image", "rm", "run"}},
  };
  for (const auto& c : cases) {
    FakeWorld world;
    c.setup(world);
    const auto result = start(world.host(linux_runner_profile()), world.context(), c.args);
    ASSERT_FALSE(result.is_ok()) << c.name;
    EXPECT_EQ(result.value().dump(), c.error) << c.name;
    std::vector<std::string> seen;
    for (const auto& call : world.calls("docker")) seen.push_back(call.args.at(0));
    EXPECT_EQ(seen, c.calls) << c.name;
    if (c.name.starts_with("address")) {
      EXPECT_FALSE(std::filesystem::exists(world.root() / "cache" / "runner-build"));
    }
  }
}

TEST(RunnerStart, ARunThatDoesNotFinishIsATimeout) {
  FakeWorld world;
  ready(world, "docker");
  world.write_state("docker", "run-script", "exec sleep 600\n");
  RunnerHost host = world.host(linux_runner_profile());
  host.limits.container = 500ms;
  const auto result = start(host, world.context(), start_args(base));
  EXPECT_EQ(result.value().dump(), R"({"code":"start_failed","detail":"timeout"})");
}

TEST(RunnerStart, AnOldContainerIsReplaced) {
  FakeWorld world;
  ready(world, "docker");
  world.write_state("docker", "containers/murra-runner-" + id, "exited");
  const auto result = start(world.host(linux_runner_profile()), world.context(), start_args(base));
  EXPECT_TRUE(result.is_ok()) << result.value().dump();
  EXPECT_EQ(testing::read_text(world.state("docker") / "containers" / ("murra-runner-" + id)),
            "running\n");
}

TEST(RunnerResume, StartsTheExistingContainerOrSaysWhyNot) {
  struct Case {
    std::string name;
    std::string container_state;  // empty: no container
    std::string start_script;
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
    world.set_version("podman", "5.0.0");
    if (!c.container_state.empty()) {
      world.write_state("podman", "containers/murra-runner-" + id, c.container_state);
    }
    if (!c.start_script.empty()) world.write_state("podman", "start-script", c.start_script);
    const auto result =
        resume(world.host(linux_runner_profile()), world.context(), {{"computerId", id}});
    EXPECT_EQ(result.value().dump(), c.result) << c.name;
    const auto calls = world.calls("podman");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"start", "murra-runner-" + id}));
  }
}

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
    if (c.running) world.set_version("docker", "27.1.1");
    if (c.container) world.write_state("docker", "containers/murra-runner-" + id, "Exited");
    world.write_state("docker", "ps-extra", "some-other\trunning\nmurra-runner-pc_bad\trunning\n");
    const RunnerHost host = world.host(linux_runner_profile());
    EXPECT_EQ(local(host, world.context(), Json::object()).value().dump(), c.listed) << c.name;
    const auto removed = remove(host, world.context(), {{"computerId", id}});
    ASSERT_TRUE(removed.is_ok());
    EXPECT_EQ(removed.value(), c.removed) << c.name;
    for (const auto& call : world.calls("docker")) {
      if (!c.running) {
        EXPECT_EQ(call.args[0], "version") << c.name;
      }
    }
  }
  FakeWorld world;
  EXPECT_EQ(remove(world.host(linux_runner_profile()), world.context(), {{"computerId", "pc_"}})
                .value()
                .dump(),
            R"({"code":"invalid_input","detail":""})");
}

TEST(RunnerRemoveAndLocal, TheListingLineIsExact) {
  FakeWorld world;
  world.install("docker");
  world.set_version("docker", "27.1.1");
  local(world.host(linux_runner_profile()), world.context(), Json::object());
  const auto calls = world.calls("docker");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args,
            (std::vector<std::string>{"ps", "-a", "--filter", "label=de.orvex.murra.computer",
                                      "--format", "{{.Names}}\t{{.State}}"}));
}

}  // namespace
}  // namespace murra::runner
