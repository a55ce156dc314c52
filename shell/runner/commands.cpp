#include "commands.h"

#include <exception>

#include "build.h"
#include "container.h"
#include "engine_start.h"
#include "runner_commands.h"
#include "staging.h"
#include "text.h"

namespace murra::runner {

namespace {

// Runs a body; should it end abnormally, its end becomes the command's fixed value.
template <typename Body, typename OnAbnormal>
CommandResult guarded(Body&& body, OnAbnormal&& on_abnormal) {
  try {
    return body();
  } catch (const std::exception& error) {
    return on_abnormal(std::string(error.what()));
  } catch (...) {
    return on_abnormal(std::string("the command's work ended abnormally"));
  }
}

auto fail_with(std::string code) {
  return [code = std::move(code)](const std::string& text) {
    return CommandResult::error(Failure{code, text});
  };
}

CommandResult failure(std::string code, std::string detail = {}) {
  return CommandResult::error(Failure{std::move(code), std::move(detail)});
}

// Decodes a string argument; the argument error when it is missing or not a string.
std::optional<CommandResult> decode(std::string_view command, const Json& args,
                                    std::string_view key, std::string& value) {
  auto found = string_argument(args, key);
  if (!found) return CommandResult::error(Json(argument_error(command, key, "a string")));
  value = std::move(*found);
  return std::nullopt;
}

// Detection for commands that need a running engine.
std::variant<Engine, Failure> running_engine(const RunnerHost& host) {
  const auto detection = detect(host);
  if (!detection) return Failure{"no_engine", ""};
  if (!detection->running()) return Failure{"engine_stopped", ""};
  return detection->engine;
}

}  // namespace

Json empty_status(const RunnerProfile& profile) {
  Json answer = Json::object();
  answer["engine"] = nullptr;
  answer["installed"] = false;
  answer["running"] = false;
  answer["version"] = nullptr;
  answer["os"] = profile.os;
  answer["winget"] = false;
  answer["virtualization"] = nullptr;
  return answer;
}

CommandResult status(const RunnerHost& host, const RunnerContext&, const Json&) {
  return guarded(
      [&] {
        const auto detection = detect(host);
        Json answer = empty_status(host.profile);
        if (!detection) return CommandResult::ok(answer);
        answer["engine"] = std::string(kind_name(detection->engine.kind));
        answer["installed"] = true;
        answer["running"] = detection->running();
        answer["version"] = detection->version ? Json(*detection->version) : Json(nullptr);
        answer["virtualization"] = detection->running() ? Json(true) : Json(nullptr);
        return CommandResult::ok(answer);
      },
      [&](const std::string&) { return CommandResult::ok(empty_status(host.profile)); });
}

CommandResult local(const RunnerHost& host, const RunnerContext&, const Json&) {
  const auto empty = [](const std::string& = {}) { return CommandResult::ok(Json::array()); };
  return guarded(
      [&] {
        const auto detection = detect(host);
        if (!detection || !detection->running()) return empty();
        const auto output = run(list_command(host, detection->engine), host.limits.probe);
        if (!output) return empty();
        Json list = Json::array();
        std::string_view rest = output->stdout_text;
        while (!rest.empty()) {
          const auto newline = rest.find('\n');
          if (auto pair = parse_local(rest.substr(0, newline))) {
            list.push_back(Json::array({pair->first, pair->second}));
          }
          if (newline == std::string_view::npos) break;
          rest.remove_prefix(newline + 1);
        }
        return CommandResult::ok(list);
      },
      empty);
}

CommandResult build(const RunnerHost& host, const RunnerContext& context, const Json& args) {
  std::string id;
  if (auto error = decode("runner_build", args, "computerId", id)) return *error;
  if (!valid_computer_id(id)) return failure("invalid_input");
  return guarded(
      [&] {
        auto engine = running_engine(host);
        if (auto* stopped = std::get_if<Failure>(&engine)) return CommandResult::error(*stopped);
        const Engine& found = std::get<Engine>(engine);
        auto staged = stage_runner(context.resource_dir, context.cache_dir);
        if (auto* failed = std::get_if<Failure>(&staged)) return CommandResult::error(*failed);
        const Staged& files = std::get<Staged>(staged);
        if (image_exists(host, found, files.image)) return CommandResult::ok(false);
        auto built = build_image(host, found, files, id, context.emit);
        if (auto* failed = std::get_if<Failure>(&built)) return CommandResult::error(*failed);
        return CommandResult::ok(true);
      },
      fail_with("build_failed"));
}

CommandResult start(const RunnerHost& host, const RunnerContext& context, const Json& args) {
  std::string id, token, url;
  if (auto error = decode("runner_start", args, "computerId", id)) return *error;
  if (auto error = decode("runner_start", args, "token", token)) return *error;
  if (auto error = decode("runner_start", args, "url", url)) return *error;
  if (!valid_computer_id(id) || !valid_runner_token(token, host.token_prefix)) {
    return failure("invalid_input");
  }
  return guarded(
      [&] {
        auto engine = running_engine(host);
        if (auto* stopped = std::get_if<Failure>(&engine)) return CommandResult::error(*stopped);
        const Engine& found = std::get<Engine>(engine);
        auto address = container_url(url, found.kind, host.service_base_url);
        if (auto* refused = std::get_if<Failure>(&address)) return CommandResult::error(*refused);
        auto staged = stage_runner(context.resource_dir, context.cache_dir);
        if (auto* failed = std::get_if<Failure>(&staged)) return CommandResult::error(*failed);
        const Staged& files = std::get<Staged>(staged);
        if (!image_exists(host, found, files.image)) return failure("no_image");
        // A container left from an earlier set-up, in whatever state, must not block the name.
        run(remove_command(host, found, id), host.limits.container);
        const auto output = run(
            run_command(host, found, id, token, url, std::get<std::string>(address), files.image),
            host.limits.container);
        if (!output) return failure("start_failed", "timeout");
        if (!output->success()) {
          return failure("start_failed", error_detail(output->stderr_text, token));
        }
        return CommandResult::ok(nullptr);
      },
      // The worker's error text never carries the token, but mask it all the same.
      [&](const std::string& text) { return failure("start_failed", mask_token(text, token)); });
}

CommandResult resume(const RunnerHost& host, const RunnerContext&, const Json& args) {
  std::string id;
  if (auto error = decode("runner_resume", args, "computerId", id)) return *error;
  if (!valid_computer_id(id)) return failure("invalid_input");
  return guarded(
      [&] {
        auto engine = running_engine(host);
        if (auto* stopped = std::get_if<Failure>(&engine)) return CommandResult::error(*stopped);
        const auto output =
            run(start_command(host, std::get<Engine>(engine), id), host.limits.container);
        if (!output) return failure("start_failed", "timeout");
        if (!output->success())
          return failure("start_failed", error_detail(output->stderr_text, ""));
        return CommandResult::ok(nullptr);
      },
      fail_with("start_failed"));
}

CommandResult remove(const RunnerHost& host, const RunnerContext&, const Json& args) {
  std::string id;
  if (auto error = decode("runner_remove", args, "computerId", id)) return *error;
  if (!valid_computer_id(id)) return failure("invalid_input");
  return guarded(
      [&] {
        const auto detection = detect(host);
        if (!detection || !detection->running()) return CommandResult::ok(false);
        const auto output = run(remove_command(host, detection->engine, id), host.limits.container);
        return CommandResult::ok(output && output->success());
      },
      [](const std::string&) { return CommandResult::ok(false); });
}

CommandResult start_engine(const RunnerHost& host, const RunnerContext&, const Json&) {
  return guarded(
      [&] {
        const auto detection = detect(host);
        if (!detection) return failure("no_engine");
        if (detection->running()) return CommandResult::ok(nullptr);
        if (auto failed = launch_engine_start(host, detection->engine)) {
          return CommandResult::error(*failed);
        }
        return CommandResult::ok(nullptr);
      },
      fail_with("start_failed"));
}

CommandResult node_script(const RunnerHost&, const RunnerContext& context, const Json&) {
  return guarded(
      [&] {
        auto staged = stage_runner(context.resource_dir, context.cache_dir);
        if (auto* failed = std::get_if<Failure>(&staged)) return CommandResult::error(*failed);
        const auto script = std::get<Staged>(staged).build_dir / "runner.mjs";
        return CommandResult::ok(utf8_lossy(script.string()));
      },
      fail_with("no_files"));
}

}  // namespace murra::runner

namespace murra {

// The command surface: this process's environment and this build's profile. Nothing may
// escape to the dispatcher, whatever happens while the host is read.
namespace {
template <typename Body, typename Fallback>
CommandResult with_host(Body&& body, Fallback&& fallback) {
  try {
    return body(runner::RunnerHost::from_process());
  } catch (const std::exception& error) {
    return fallback(std::string(error.what()));
  } catch (...) {
    return fallback(std::string("the command's work ended abnormally"));
  }
}

auto fail_with(const char* code) {
  return [code](const std::string& text) { return CommandResult::error(Failure{code, text}); };
}
}  // namespace

CommandResult runner_status(const RunnerContext& context, const Json& args) {
  return with_host([&](const auto& host) { return runner::status(host, context, args); },
                   [](const std::string&) {
                     return CommandResult::ok(runner::empty_status(runner::build_runner_profile()));
                   });
}
CommandResult runner_local(const RunnerContext& context, const Json& args) {
  return with_host([&](const auto& host) { return runner::local(host, context, args); },
                   [](const std::string&) { return CommandResult::ok(Json::array()); });
}
CommandResult runner_build(const RunnerContext& context, const Json& args) {
  return with_host([&](const auto& host) { return runner::build(host, context, args); },
                   fail_with("build_failed"));
}
CommandResult runner_start(const RunnerContext& context, const Json& args) {
  return with_host([&](const auto& host) { return runner::start(host, context, args); },
                   fail_with("start_failed"));
}
CommandResult runner_resume(const RunnerContext& context, const Json& args) {
  return with_host([&](const auto& host) { return runner::resume(host, context, args); },
                   fail_with("start_failed"));
}
CommandResult runner_remove(const RunnerContext& context, const Json& args) {
  return with_host([&](const auto& host) { return runner::remove(host, context, args); },
                   [](const std::string&) { return CommandResult::ok(false); });
}
CommandResult runner_start_engine(const RunnerContext& context, const Json& args) {
  return with_host([&](const auto& host) { return runner::start_engine(host, context, args); },
                   fail_with("start_failed"));
}
CommandResult runner_node_script(const RunnerContext& context, const Json& args) {
  return with_host([&](const auto& host) { return runner::node_script(host, context, args); },
                   fail_with("no_files"));
}

}  // namespace murra
