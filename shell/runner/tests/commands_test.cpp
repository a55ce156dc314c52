#include "commands.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_engine.h"
#include "runner_commands.h"

namespace murra::runner {
namespace {

using testing::FakeWorld;

TEST(RunnerCommands, MalformedIdsAreRefusedBeforeAnyWork) {
  const std::string token = "mrr_" + std::string(43, 'a');
  const std::string bad_ids[] = {"x", "pc_" + std::string(19, 'a'), "pc_abcdefghij012345678."};
  for (const auto& bad : bad_ids) {
    FakeWorld world;
    world.install("docker");
    world.set_version("docker", "27.1.1");
    const RunnerHost host = world.host(linux_runner_profile());
    auto context = world.context();
    const Json id_only = {{"computerId", bad}};
    const Json with_token = {
        {"computerId", bad}, {"token", token}, {"url", "http://127.0.0.1:8787"}};
    for (const auto& result : {build(host, context, id_only), start(host, context, with_token),
                               resume(host, context, id_only), remove(host, context, id_only)}) {
      EXPECT_EQ(result.value().dump(), R"({"code":"invalid_input","detail":""})") << bad;
    }
    EXPECT_TRUE(world.calls("docker").empty()) << bad;
  }
}

TEST(RunnerCommands, MissingOrMistypedArgumentsAreArgumentErrors) {
  FakeWorld world;
  const RunnerHost host = world.host(linux_runner_profile());
  auto context = world.context();
  const auto result =
      start(host, context, {{"computerId", "pc_abcdefghij0123456789"}, {"token", 5}});
  ASSERT_FALSE(result.is_ok());
  EXPECT_EQ(result.value(), "invalid args `token` for command `runner_start`: expected a string");
  EXPECT_EQ(resume(host, context, Json()).value(),
            "invalid args `computerId` for command `runner_resume`: expected a string");
}

TEST(RunnerCommands, NodeScriptAnswersTheStagedScriptAndRestagesIt) {
  FakeWorld world;
  world.write_build_files("FROM x\n", "runner()\n");
  const RunnerHost host = world.host(linux_runner_profile());
  auto context = world.context();
  const auto first = node_script(host, context, Json::object());
  ASSERT_TRUE(first.is_ok());
  const std::string expected = (world.root() / "cache" / "runner-build" / "runner.mjs").string();
  EXPECT_EQ(first.value(), expected);
  std::filesystem::remove_all(world.root() / "cache" / "runner-build");
  EXPECT_EQ(node_script(host, context, Json::object()).value(), expected);
  EXPECT_EQ(testing::read_text(expected), "runner()\n");

  std::filesystem::remove(world.root() / "resources" / "runner" / "runner.mjs");
  EXPECT_EQ(node_script(host, context, Json::object()).value().dump(),
            R"({"code":"no_files","detail":"runner.mjs: No such file or directory"})");
}

TEST(RunnerCommands, TheShellsEntryPointsReadThisProcesssEnvironment) {
  FakeWorld world;
  world.install("docker");
  world.set_version("docker", "26.0.0");
  world.write_build_files("FROM x\n", "x()\n");
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (world.bin().string() + ":/usr/bin:/bin").c_str(), 1);
  RunnerContext context = world.context();
  const auto status = murra::runner_status(context, Json::object());
  const auto local = murra::runner_local(context, Json::object());
  const auto built = murra::runner_build(context, {{"computerId", "pc_abcdefghij0123456789"}});
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(status.value()["engine"], "docker");
  EXPECT_EQ(status.value()["version"], "26.0.0");
  EXPECT_EQ(local.value(), Json::array());
  EXPECT_EQ(built.value(), true);
  EXPECT_FALSE(world.events().empty());
}

}  // namespace
}  // namespace murra::runner
