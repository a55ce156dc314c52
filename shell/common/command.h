// Values shared by every command body of the shell: the JSON type, the runner
// error value, a body's result and the way events reach the page.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace murra {

// Ordered, so objects reach the page with their members in the order they were set.
using Json = nlohmann::ordered_json;

// The error value of the runner commands: exactly `code`, then `detail`.
struct Failure {
  std::string code;
  std::string detail;

  Json to_json() const {
    Json value = Json::object();
    value["code"] = code;
    value["detail"] = detail;
    return value;
  }
};

// What a command body gives back: its answer, or its error value (a Failure object or a string).
class CommandResult {
 public:
  static CommandResult ok(Json answer) { return CommandResult(true, std::move(answer)); }
  static CommandResult error(Json error_value) {
    return CommandResult(false, std::move(error_value));
  }
  static CommandResult error(const Failure& failure) {
    return CommandResult(false, failure.to_json());
  }

  bool is_ok() const { return ok_; }
  const Json& value() const { return value_; }

 private:
  CommandResult(bool ok, Json value) : ok_(ok), value_(std::move(value)) {}
  bool ok_;
  Json value_;
};

// Pushes one event with its JSON payload to the page. Safe to call from any thread;
// delivery happens on the window's thread.
using EventSink = std::function<void(std::string_view event, const Json& payload)>;

// Argument decoding shared by the bodies: a missing member or one of the wrong JSON type
// ends the call with an argument error (a string) before any work starts.
inline std::string argument_error(std::string_view command, std::string_view key,
                                  std::string_view expected) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: expected " + std::string(expected);
}

inline std::optional<std::string> string_argument(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto found = args.find(std::string(key));
  if (found == args.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace murra
