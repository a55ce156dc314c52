/*
 * Tests Dispatcher, which looks a command name up in a CommandTable and runs the entry either
 * inside dispatch or on the Runtime's blocking pool. It answers through a callback, and a thrown
 * exception becomes the entry's abnormal answer. The fixture uses the shell's real table with a
 * silent event sink, a no-op window raise and two paths under the temporary directory. Its call
 * helper turns the callback into a blocking result.
 */
#include "dispatch/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>

#include "dispatch/shell_commands.h"

namespace murra {
namespace {

using namespace std::chrono_literals;

class DispatcherTest : public ::testing::Test {
 protected:
  // runtime_ is declared before dispatcher_, so it is built first and is live when the dispatcher
  // is handed it.
  DispatcherTest() : dispatcher_(services(), shellCommandTable(), runtime_) {}

  static CommandServices services() {
    return {[](std::string_view, const Json&) {}, [] {},
            std::filesystem::temp_directory_path() / "murra-no-resources",
            std::filesystem::temp_directory_path() / "murra-test-cache"};
  }

  // Dispatches and waits for the one answer.
  CommandResult call(std::string_view name, const Json& args) {
    // The promise sits behind a shared pointer so the callback stays copyable and the promise
    // outlives call() if the answer comes from a pool thread.
    auto answer = std::make_shared<std::promise<CommandResult>>();
    auto result = answer->get_future();
    dispatcher_.dispatch(name, args,
                         [answer](CommandResult r) { answer->set_value(std::move(r)); });
    EXPECT_EQ(result.wait_for(30s), std::future_status::ready) << name;
    return result.get();
  }

  Runtime runtime_;
  Dispatcher dispatcher_;
};

TEST_F(DispatcherTest, ANameOutsideTheTableFailsWithAStringAndStartsNothing) {
  bool answeredInDispatch = false;
  CommandResult seen = CommandResult::ok(nullptr);
  // An unknown name is answered before dispatch returns, with a string naming the command. No pool
  // job is submitted.
  dispatcher_.dispatch("format_disk", Json::object(), [&](CommandResult r) {
    answeredInDispatch = true;
    seen = std::move(r);
  });
  EXPECT_TRUE(answeredInDispatch);
  EXPECT_FALSE(seen.isOk());
  ASSERT_TRUE(seen.error().is_string());
  EXPECT_NE(seen.error().get<std::string>().find("format_disk"), std::string::npos);
  EXPECT_EQ(runtime_.blocking().jobsSubmitted(), 0u);
}

TEST_F(DispatcherTest, InstallEngineAlwaysFailsWithNoInstallerAndDoesNoWork) {
  // The answer is the same no_installer failure for any arguments, and it uses no pool job.
  const auto result = call("runner_install_engine", Json::object({{"anything", 1}}));
  EXPECT_FALSE(result.isOk());
  EXPECT_EQ(result.error().dump(), R"({"code":"no_installer","detail":""})");
  EXPECT_EQ(runtime_.blocking().jobsSubmitted(), 0u);
}

TEST_F(DispatcherTest, EveryCommandOfTheTableIsKnown) {
  std::set<std::string_view> names;
  for (const CommandSpec& entry : shellCommandTable()) names.insert(entry.name);
  const std::set<std::string_view> expected = {
      "start_login_listener", "update_check",        "update_install",        "runner_status",
      "runner_local",         "runner_build",        "runner_start",          "runner_resume",
      "runner_remove",        "runner_start_engine", "runner_install_engine", "runner_node_script",
  };
  // Comparing sets requires exactly these twelve names in the table.
  EXPECT_EQ(names, expected);
  for (std::string_view name : expected) {
    if (name == "update_install" || name == "start_login_listener" ||
        name == "runner_start_engine") {
      continue;  // these act on the machine; their names are covered by the table itself
    }
    const auto result = call(name, Json::object());
    // The other commands run with empty arguments and may fail. A string error mentioning "not
    // found" would mean the name lookup itself failed.
    if (!result.isOk() && result.error().is_string()) {
      EXPECT_EQ(result.error().get<std::string>().find("not found"), std::string::npos) << name;
    }
  }
}

// A part's entry is all the dispatcher needs: where it runs, its body and its abnormal answer.
TEST(DispatcherTable, RunsEachEntryWhereItSaysAndAnswersAnAbnormalEndWithItsValue) {
  Runtime runtime;
  // The quick entry echoes its arguments inside dispatch. The slow entry throws on the pool, and
  // its abnormal handler turns the exception's message into a failure with code "slow_failed".
  CommandTable table = {
      {"quick", CommandSpec::Runs::inDispatch,
       [](const CommandServices&, const Json& args) { return CommandResult::ok(args); },
       [](const std::string&) { return CommandResult::ok(nullptr); }},
      {"slow", CommandSpec::Runs::onBlockingPool,
       [](const CommandServices&, const Json&) -> CommandResult {
         throw std::runtime_error("disk on fire");
       },
       [](const std::string& reason) { return commandFailure("slow_failed", reason); }},
  };
  // Empty services suffice because neither body uses them.
  Dispatcher dispatcher({}, std::move(table), runtime);

  std::optional<CommandResult> quick;
  dispatcher.dispatch("quick", Json(7), [&](CommandResult r) { quick = std::move(r); });
  ASSERT_TRUE(quick.has_value());  // answered inside the dispatch
  EXPECT_EQ(quick->value(), Json(7));
  EXPECT_EQ(runtime.blocking().jobsSubmitted(), 0u);

  auto answer = std::make_shared<std::promise<CommandResult>>();
  auto slow = answer->get_future();
  dispatcher.dispatch("slow", Json::object(),
                      [answer](CommandResult r) { answer->set_value(std::move(r)); });
  ASSERT_EQ(slow.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(slow.get().error().dump(), R"({"code":"slow_failed","detail":"disk on fire"})");
  // Only the slow entry went through the pool, so exactly one job was submitted.
  EXPECT_EQ(runtime.blocking().jobsSubmitted(), 1u);
}

TEST_F(DispatcherTest, RunnerArgumentsAreCheckedBeforeAnyWork) {
  struct Case {
    const char* name;
    Json args;
    bool argumentError;  // else Failure "invalid_input"
  };
  // A missing argument or one of the wrong type gives a plain string error. A string that is
  // present but rejected, such as a short id, "../../etc" or a bad token, gives the invalid_input
  // failure object.
  const Case cases[] = {
      {"runner_build", Json::object(), true},
      {"runner_build", Json::object({{"computerId", 5}}), true},
      {"runner_build", Json::object({{"computerId", "x"}}), false},
      {"runner_resume", Json::object({{"computerId", "pc_short"}}), false},
      {"runner_remove", Json::object({{"computerId", "../../etc"}}), false},
      {"runner_start",
       Json::object({{"computerId", "pc_abcdefghij0123456789"}, {"token", "nope"}, {"url", "x"}}),
       false},
      {"runner_start", Json::object({{"computerId", "pc_abcdefghij0123456789"}}), true},
  };
  for (const auto& entry : cases) {
    const auto result = call(entry.name, entry.args);
    EXPECT_FALSE(result.isOk()) << entry.name << " " << entry.args.dump();
    if (entry.argumentError) {
      EXPECT_TRUE(result.error().is_string()) << entry.name << " " << result.error().dump();
    } else {
      EXPECT_EQ(result.error().dump(), R"({"code":"invalid_input","detail":""})")
          << entry.name << " " << entry.args.dump();
    }
  }
}

}  // namespace
}  // namespace murra
