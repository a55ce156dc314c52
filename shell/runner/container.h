// The rules runner containers rest on: ids, tokens, allowed service addresses, names and the
// engine command lines that manage containers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "../common/command.h"
#include "engine.h"

namespace murra::runner {

inline constexpr std::string_view container_prefix = "murra-runner-";
inline constexpr std::string_view computer_label = "de.orvex.murra.computer";
inline constexpr std::string_view token_variable = "MURRA_RUNNER_TOKEN";

// "pc_" and 20 letters, digits, "-" or "_".
bool valid_computer_id(std::string_view text);
// The prefix (three lower-case letters and "_") and 43 letters, digits, "-" or "_".
bool valid_runner_token(std::string_view text, std::string_view prefix);
// Whether a prefix has the form every runner-token prefix has.
bool valid_token_prefix(std::string_view prefix);

// Whether the address begins with "http://127.0.0.1" or "http://localhost".
bool is_local(std::string_view url);

// The allowed service address as the container sees it, or Failure "url_not_allowed".
std::variant<std::string, Failure> container_url(std::string_view url, Kind kind,
                                                 std::string_view service_base_url);

// One line of the container listing: the computer id and its state, or nothing.
std::optional<std::pair<std::string, std::string>> parse_local(std::string_view line);

// The token replaced by its first four characters and "…".
std::string mask_token(std::string_view text, std::string_view token);

// The engine's standard error made into a failure detail: masked, trimmed, 600 characters.
std::string error_detail(std::string_view stderr_text, std::string_view token);

Command remove_command(const RunnerHost& host, const Engine& engine, const std::string& id);
Command run_command(const RunnerHost& host, const Engine& engine, const std::string& id,
                    const std::string& token, const std::string& url_as_passed,
                    const std::string& url_in_container, const std::string& image);
Command start_command(const RunnerHost& host, const Engine& engine, const std::string& id);
Command list_command(const RunnerHost& host, const Engine& engine);

}  // namespace murra::runner
