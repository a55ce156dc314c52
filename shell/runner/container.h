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

inline constexpr std::string_view containerPrefix = "murra-runner-";
inline constexpr std::string_view computerLabel = "de.orvex.murra.computer";
inline constexpr std::string_view tokenVariable = "MURRA_RUNNER_TOKEN";

// "pc_" and 20 letters, digits, "-" or "_".
bool validComputerId(std::string_view text);
// The prefix (three lower-case letters and "_") and 43 letters, digits, "-" or "_".
bool validRunnerToken(std::string_view text, std::string_view prefix);
// Whether a prefix has the form every runner-token prefix has.
bool validTokenPrefix(std::string_view prefix);

// Whether the address begins with "http://127.0.0.1" or "http://localhost".
bool isLocal(std::string_view url);

// The allowed service address as the container sees it, or Failure "url_not_allowed".
Result<std::string, Failure> containerUrl(std::string_view url, Kind kind,
                                          std::string_view serviceBaseUrl);

// One line of the container listing: the computer id and its state, or nothing.
std::optional<std::pair<std::string, std::string>> parseLocal(std::string_view line);

// The token replaced by its first four characters and "…".
std::string maskToken(std::string_view text, std::string_view token);

// The engine's standard error made into a failure detail: masked, trimmed, 600 characters.
std::string errorDetail(std::string_view stderrText, std::string_view token);

Command removeCommand(const RunnerHost& host, const Engine& engine, const std::string& id);
Command runCommand(const RunnerHost& host, const Engine& engine, const std::string& id,
                   const std::string& token, const std::string& urlAsPassed,
                   const std::string& urlInContainer, const std::string& image);
Command startCommand(const RunnerHost& host, const Engine& engine, const std::string& id);
Command listCommand(const RunnerHost& host, const Engine& engine);

}  // namespace murra::runner
