#include "dispatch/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

namespace murra {
namespace {

using namespace std::chrono_literals;

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest()
      : dispatcher_(ShellServices{[](std::string_view, const Json&) {}, [] {},
                                  std::filesystem::temp_directory_path() / "murra-no-resources",
                                  std::filesystem::temp_directory_path() / "murra-test-cache"},
                    make_managed_state(), runtime_) {}

  // Dispatches and waits for the one answer.
  CommandResult call(std::string_view name, const Json& args) {
    auto answer = std::make_shared<std::promise<CommandResult>>();
    auto result = answer->get_future();
    dispatcher_.dispatch(name, args,
                         [answer](CommandResult r) { answer->set_value(std::move(r)); });
    EXPECT_EQ(result.wait_for(30s), std::future_status::ready) << name;
    return result.get();
  }

  bool runner_in_build() {
    const auto probe = call("runner_remove", Json::object({{"computerId", "x"}}));
    return !(probe.value().is_string() &&
             probe.value().get<std::string>().find("not available") != std::string::npos);
  }

  Runtime runtime_;
  Dispatcher dispatcher_;
};

TEST_F(DispatcherTest, ANameOutsideTheTableFailsWithAStringAndStartsNothing) {
  bool answered_in_dispatch = false;
  CommandResult seen = CommandResult::ok(nullptr);
  dispatcher_.dispatch("format_disk", Json::object(), [&](CommandResult r) {
    answered_in_dispatch = true;
    seen = std::move(r);
  });
  EXPECT_TRUE(answered_in_dispatch);
  EXPECT_FALSE(seen.is_ok());
  ASSERT_TRUE(seen.value().is_string());
  EXPECT_NE(seen.value().get<std::string>().find("format_disk"), std::string::npos);
  EXPECT_EQ(runtime_.blocking().jobs_submitted(), 0u);
}

TEST_F(DispatcherTest, InstallEngineAlwaysFailsWithNoInstallerAndDoesNoWork) {
  const auto result = call("runner_install_engine", Json::object({{"anything", 1}}));
  EXPECT_FALSE(result.is_ok());
  EXPECT_EQ(result.value().dump(), R"({"code":"no_installer","detail":""})");
  EXPECT_EQ(runtime_.blocking().jobs_submitted(), 0u);
}

TEST_F(DispatcherTest, EveryCommandOfTheTableIsKnown) {
  for (std::string_view name : kCommandNames) {
    if (name == "update_install" || name == "start_login_listener" ||
        name == "runner_start_engine") {
      continue;  // these act on the machine; their names are covered by the table itself
    }
    const auto result = call(name, Json::object());
    if (result.value().is_string()) {
      EXPECT_EQ(result.value().get<std::string>().find("not found"), std::string::npos) << name;
    }
  }
}

TEST_F(DispatcherTest, RunnerArgumentsAreCheckedBeforeAnyWork) {
  if (!runner_in_build()) GTEST_SKIP() << "runner commands are not in this build";
  struct Case {
    const char* name;
    Json args;
    bool argument_error;  // else Failure "invalid_input"
  };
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
    EXPECT_FALSE(result.is_ok()) << entry.name << " " << entry.args.dump();
    if (entry.argument_error) {
      EXPECT_TRUE(result.value().is_string()) << entry.name << " " << result.value().dump();
    } else {
      EXPECT_EQ(result.value().dump(), R"({"code":"invalid_input","detail":""})")
          << entry.name << " " << entry.args.dump();
    }
  }
}

}  // namespace
}  // namespace murra
