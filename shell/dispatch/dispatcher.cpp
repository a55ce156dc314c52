#include "dispatcher.h"

#include <exception>
#include <optional>
#include <utility>

#include "../common/platform_profile.h"

#if MURRA_HAVE_SIGNIN
#include "../signin/login_listener.h"
#endif
#if MURRA_HAVE_UPDATE
#include "../update/update_commands.h"
#endif
#if MURRA_HAVE_RUNNER
#include "../runner/commands.h"
#endif

namespace murra {

struct ManagedState {
#if MURRA_HAVE_UPDATE
  UpdateCommands updates{compiled_update_settings()};
#endif
};

std::shared_ptr<ManagedState> make_managed_state() { return std::make_shared<ManagedState>(); }

std::string unknown_command_error(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

CommandResult runner_install_engine() { return CommandResult::error(Failure{"no_installer", ""}); }

void start_housekeeping([[maybe_unused]] Runtime& runtime) {
#if MURRA_HAVE_UPDATE
  runtime.blocking().submit([] { remove_superseded_version(compiled_update_settings()); });
#endif
}

namespace {

[[maybe_unused]] CommandResult not_in_build(std::string_view name) {
  return CommandResult::error(Json(std::string(name) + " is not available in this build"));
}

[[maybe_unused]] Json empty_engine_status() {
  Json status = Json::object();
  status["engine"] = nullptr;
  status["installed"] = false;
  status["running"] = false;
  status["version"] = nullptr;
  status["os"] = std::string(build_profile().os);
  status["winget"] = false;
  status["virtualization"] = nullptr;
  return status;
}

}  // namespace

Dispatcher::Dispatcher(ShellServices services, std::shared_ptr<ManagedState> state,
                       Runtime& runtime)
    : services_(std::move(services)), state_(std::move(state)), runtime_(runtime) {}

void Dispatcher::on_blocking_pool(std::function<CommandResult()> body,
                                  std::function<CommandResult(const std::string&)> abnormal,
                                  Reply reply) {
  // The task only hands the work over, so runtime threads never block.
  runtime_.spawn([this, body = std::move(body), abnormal, reply]() mutable {
    const bool started = runtime_.blocking().submit([body = std::move(body), abnormal, reply] {
      std::optional<CommandResult> result;
      try {
        result = body();
      } catch (const std::exception& error) {
        result = abnormal(error.what());
      } catch (...) {
        result = abnormal("the worker ended abnormally");
      }
      reply(std::move(*result));
    });
    if (!started) reply(abnormal("unable to start a worker thread"));
  });
}

void Dispatcher::dispatch(std::string_view name, [[maybe_unused]] const Json& args, Reply reply) {
  [[maybe_unused]] const auto failure_with = [](const char* code) {
    return [code](const std::string& text) { return CommandResult::error(Failure{code, text}); };
  };
  [[maybe_unused]] const auto neutral = [](Json value) {
    return [value](const std::string&) { return CommandResult::ok(value); };
  };

  if (name == "start_login_listener") {
#if MURRA_HAVE_SIGNIN
    // Runs inside the dispatch: it only binds a socket and starts a thread.
    try {
      reply(start_login_listener(services_.emit, services_.bring_main_to_front));
    } catch (const std::exception& error) {
      reply(CommandResult::error(Json(std::string(error.what()))));
    }
#else
    reply(not_in_build(name));
#endif
    return;
  }

  if (name == "update_check" || name == "update_install") {
#if MURRA_HAVE_UPDATE
    const bool check = name == "update_check";
    auto state = state_;
    on_blocking_pool(
        [state, check] { return check ? state->updates.check() : state->updates.install(); },
        [](const std::string& text) { return CommandResult::error(Json(text)); }, std::move(reply));
#else
    reply(not_in_build(name));
#endif
    return;
  }

  if (name == "runner_install_engine") {
    reply(runner_install_engine());
    return;
  }

  // The runner commands: each body decodes its own arguments, checks them and does its
  // blocking work; an abnormal end becomes the value the command table gives.
#if MURRA_HAVE_RUNNER
  using Body = CommandResult (*)(const RunnerContext&, const Json&);
  struct RunnerCommand {
    std::string_view name;
    Body body;
    std::function<CommandResult(const std::string&)> abnormal;
  };
  const RunnerCommand runner_commands[] = {
      {"runner_status", runner_status, neutral(empty_engine_status())},
      {"runner_local", runner_local, neutral(Json::array())},
      {"runner_build", runner_build, failure_with("build_failed")},
      {"runner_start", runner_start, failure_with("start_failed")},
      {"runner_resume", runner_resume, failure_with("start_failed")},
      {"runner_remove", runner_remove, neutral(false)},
      {"runner_start_engine", runner_start_engine, failure_with("start_failed")},
      {"runner_node_script", runner_node_script, failure_with("no_files")},
  };
  for (const auto& command : runner_commands) {
    if (command.name != name) continue;
    RunnerContext context{services_.resource_dir, services_.cache_dir, services_.emit};
    on_blocking_pool(
        [body = command.body, context = std::move(context), args]() { return body(context, args); },
        command.abnormal, std::move(reply));
    return;
  }
#else
  for (std::string_view runner_name : kCommandNames) {
    if (runner_name == name) {
      reply(not_in_build(name));
      return;
    }
  }
#endif

  // Outside the table: the window shell's error, and no work at all.
  reply(CommandResult::error(Json(unknown_command_error(name))));
}

}  // namespace murra
