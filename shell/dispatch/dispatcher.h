// The command table: compares an invocation's name with the twelve commands and starts the
// body where the table says it runs. Answers come back through a reply callback, exactly
// once per call, from whichever thread finished the work.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "../common/command.h"
#include "runtime.h"

namespace murra {

// What the command bodies may reach of the window shell.
struct ShellServices {
  EventSink emit;                             // any thread
  std::function<void()> bring_main_to_front;  // un-minimise and focus the window "main"
  std::filesystem::path resource_dir;
  std::filesystem::path cache_dir;
};

// The values that live for the whole process, created before the window opens: the update
// commands with their `Pending` state.
struct ManagedState;
std::shared_ptr<ManagedState> make_managed_state();

using Reply = std::function<void(CommandResult)>;

inline constexpr std::array<std::string_view, 12> kCommandNames = {
    "start_login_listener", "update_check",        "update_install",        "runner_status",
    "runner_local",         "runner_build",        "runner_start",          "runner_resume",
    "runner_remove",        "runner_start_engine", "runner_install_engine", "runner_node_script",
};

// The window shell's own error for a name outside the table.
std::string unknown_command_error(std::string_view name);

class Dispatcher {
 public:
  Dispatcher(ShellServices services, std::shared_ptr<ManagedState> state, Runtime& runtime);

  void dispatch(std::string_view name, const Json& args, Reply reply);

 private:
  // Runs `body` on the blocking pool and answers with its result, or with `abnormal(text)`
  // when the worker ends without one.
  void on_blocking_pool(std::function<CommandResult()> body,
                        std::function<CommandResult(const std::string&)> abnormal, Reply reply);

  ShellServices services_;
  std::shared_ptr<ManagedState> state_;
  Runtime& runtime_;
};

// Work the program does once after it has started, on the blocking pool: clearing away the
// version an installed update replaced.
void start_housekeeping(Runtime& runtime);

// The one command this build answers by itself.
CommandResult runner_install_engine();

}  // namespace murra
