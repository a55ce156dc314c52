/*
 * Tests the runner command bodies against a FakeWorld of fake engine tools and staged files. It
 * also calls the shell's table entries as the dispatcher does. FakeWorld supplies the host and
 * context and records the calls each fake tool received.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_engine.h"
#include "runner_commands.h"

namespace murra::runner {
namespace {

using testing::answerOf;

using testing::FakeWorld;

TEST(RunnerCommands, MalformedIdsAreRefusedBeforeAnyWork) {
  const std::string token = "mrr_" + std::string(43, 'a');
  // The valid id in these tests has 20 characters after "pc_"; the second bad id is one short and
  // the third has the right length but ends with '.'.
  const std::string badIds[] = {"x", "pc_" + std::string(19, 'a'), "pc_abcdefghij012345678."};
  for (const auto& bad : badIds) {
    FakeWorld world;
    world.install("docker");
    world.setVersion("docker", "27.1.1");
    const RunnerHost host = world.host(linuxRunnerProfile());
    auto context = world.context();
    const Json idOnly = {{"computerId", bad}};
    const Json withToken = {
        {"computerId", bad}, {"token", token}, {"url", "http://127.0.0.1:8787"}};
    for (const auto& result : {build(host, context, idOnly), start(host, context, withToken),
                               resume(host, context, idOnly), remove(host, context, idOnly)}) {
      EXPECT_EQ(answerOf(result).dump(), R"({"code":"invalid_input","detail":""})") << bad;
    }
    // No recorded docker call shows the refusal comes before any tool runs.
    EXPECT_TRUE(world.calls("docker").empty()) << bad;
  }
}

TEST(RunnerCommands, MissingOrMistypedArgumentsAreArgumentErrors) {
  FakeWorld world;
  const RunnerHost host = world.host(linuxRunnerProfile());
  auto context = world.context();
  // A number where a string is needed fails with an error text naming the argument and the
  // command, not a code and detail.
  const auto result =
      start(host, context, {{"computerId", "pc_abcdefghij0123456789"}, {"token", 5}});
  ASSERT_FALSE(result.isOk());
  EXPECT_EQ(answerOf(result), "invalid args `token` for command `runner_start`: expected a string");
  EXPECT_EQ(resume(host, context, Json()).error(),
            "invalid args `computerId` for command `runner_resume`: expected a string");
}

TEST(RunnerCommands, NodeScriptAnswersTheStagedScriptAndRestagesIt) {
  FakeWorld world;
  world.writeBuildFiles("FROM x\n", "runner()\n");
  const RunnerHost host = world.host(linuxRunnerProfile());
  auto context = world.context();
  const auto first = nodeScript(host, context, Json::object());
  ASSERT_TRUE(first.isOk());
  const std::string expected = (world.root() / "cache" / "runner-build" / "runner.mjs").string();
  EXPECT_EQ(first.value(), expected);
  // Deleting the staged directory checks that each call stages again rather than relying on an
  // earlier copy.
  std::filesystem::remove_all(world.root() / "cache" / "runner-build");
  EXPECT_EQ(nodeScript(host, context, Json::object()).value(), expected);
  EXPECT_EQ(testing::readText(expected), "runner()\n");

  // With the source file gone, staging fails with no_files and the error text of the failed open.
  std::filesystem::remove(world.root() / "resources" / "runner" / "runner.mjs");
  EXPECT_EQ(answerOf(nodeScript(host, context, Json::object())).dump(),
            R"({"code":"no_files","detail":"runner.mjs: No such file or directory"})");
}

// The table's bodies as the dispatcher runs them, by name.
CommandResult callEntry(std::string_view name, const RunnerContext& context, const Json& args) {
  for (const CommandSpec& entry : runnerCommands()) {
    if (entry.name == name) {
      // The second CommandServices field is left empty.
      return entry.body(CommandServices{context.emit, {}, context.resourceDir, context.cacheDir},
                        args);
    }
  }
  ADD_FAILURE() << name << " is not in the runner's table";
  return Json(nullptr);
}

TEST(RunnerCommands, TheShellsEntryPointsReadThisProcesssEnvironment) {
  FakeWorld world;
  world.install("docker");
  world.setVersion("docker", "26.0.0");
  world.writeBuildFiles("FROM x\n", "x()\n");
  // getenv answers null when PATH is unset, so an empty string is saved in that case.
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", world.bin().c_str(), 1);
  RunnerContext context = world.context();
  const auto status = callEntry("runner_status", context, Json::object());
  const auto local = callEntry("runner_local", context, Json::object());
  const auto built =
      callEntry("runner_build", context, {{"computerId", "pc_abcdefghij0123456789"}});
  ::setenv("PATH", saved.c_str(), 1);
  // The version comes from the fake docker reached through PATH, which shows the entries search
  // this process's PATH.
  EXPECT_EQ(status.value()["engine"], "docker");
  EXPECT_EQ(status.value()["version"], "26.0.0");
  EXPECT_EQ(local.value(), Json::array());
  EXPECT_EQ(built.value(), true);
  EXPECT_FALSE(world.events().empty());
}

}  // namespace
}  // namespace murra::runner
