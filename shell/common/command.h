// Values shared by every command body of the shell: the JSON type, the runner error value,
// a body's result, the way events reach the page and the table entry each part contributes.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.h"

namespace murra {

// Ordered, so objects reach the page with their members in the order they were set.
using Json = nlohmann::ordered_json;

// The error value of the runner commands: exactly `code`, then `detail`.
struct Failure {
  std::string code;
  std::string detail;

  Json toJson() const {
    Json value = Json::object();
    value["code"] = code;
    value["detail"] = detail;
    return value;
  }
};

// What a command body gives back: its answer, or its error value (a Failure object or a string).
using CommandResult = Result<Json, Json>;

inline CommandResult commandFailure(const Failure& failure) { return fail(failure.toJson()); }
inline CommandResult commandFailure(std::string code, std::string detail = {}) {
  return commandFailure(Failure{std::move(code), std::move(detail)});
}
inline CommandResult commandError(std::string text) { return fail(Json(std::move(text))); }

// Pushes one event with its JSON payload to the page. Safe to call from any thread;
// delivery happens on the window's thread.
using EventSink = std::function<void(std::string_view event, const Json& payload)>;

// Argument decoding shared by the bodies: a missing member or one of the wrong JSON type
// ends the call with an argument error (a string) before any work starts.
inline std::string argumentError(std::string_view command, std::string_view key,
                                 std::string_view expected) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: expected " + std::string(expected);
}

inline std::optional<std::string> stringArgument(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto found = args.find(std::string(key));
  if (found == args.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// What the command bodies may reach of the window shell.
struct CommandServices {
  EventSink emit;                          // any thread
  std::function<void()> bringMainToFront;  // un-minimise and focus the window "main"
  std::filesystem::path resourceDir;
  std::filesystem::path cacheDir;
};

// One entry of the command table. Each part (sign-in, update, runner) contributes its
// entries; the dispatcher is built from the table and knows no command by name.
struct CommandSpec {
  enum class Runs {
    inDispatch,     // quick work (binding a socket): answered inside the dispatch
    onBlockingPool  // network, file or process work: answered from a worker
  };
  std::string_view name;
  Runs runs = Runs::onBlockingPool;
  std::function<CommandResult(const CommandServices&, const Json& args)> body;
  // The command's answer when its body ends abnormally, given the reason's text.
  std::function<CommandResult(const std::string& reason)> abnormal;
};
using CommandTable = std::vector<CommandSpec>;

}  // namespace murra
