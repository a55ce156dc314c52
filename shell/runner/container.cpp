/*
 * Validates the identifiers and addresses a runner container depends on, and builds the engine
 * command lines that create, start, list and remove containers. Container names are
 * containerPrefix plus the computer id, and each container carries computerLabel, so listCommand's
 * label filter and parseLocal's prefix and id checks select the same containers. The token reaches
 * the container only through the engine process's environment.
 */
#include "container.h"

#include "text.h"

namespace murra::runner {

namespace {
bool isIdChar(char c) {
  // ASCII letters, digits, '-' and '_' only; any other byte, including every non-ASCII byte,
  // fails.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

bool allIdChars(std::string_view text) {
  for (char c : text) {
    if (!isIdChar(c)) return false;
  }
  return true;
}

std::string_view withoutTrailingSlashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

// Accepted besides the configured service address, compared after trailing slashes are removed.
constexpr std::string_view loopbackUrls[] = {"http://127.0.0.1:8787", "http://localhost:8787"};
}  // namespace

bool validComputerId(std::string_view text) {
  // Example: "pc_" followed by 20 id characters is 23 in all; with 19 or 21 it fails on length
  // alone.
  return text.size() == 23 && text.starts_with("pc_") && allIdChars(text.substr(3));
}

bool validTokenPrefix(std::string_view prefix) {
  // Exactly three lower-case ASCII letters and then '_', for example "abc_"; any other prefix
  // makes every token invalid.
  if (prefix.size() != 4 || prefix[3] != '_') return false;
  for (char c : prefix.substr(0, 3)) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

bool validRunnerToken(std::string_view text, std::string_view prefix) {
  // 4 prefix characters plus 43 id characters give 47; substr(4) skips exactly the prefix that
  // starts_with matched.
  return validTokenPrefix(prefix) && text.size() == 47 && text.starts_with(prefix) &&
         allIdChars(text.substr(4));
}

bool isLocal(std::string_view url) {
  return url.starts_with("http://127.0.0.1") || url.starts_with("http://localhost");
}

Result<std::string, Failure> containerUrl(std::string_view url, Kind kind,
                                          std::string_view serviceBaseUrl) {
  const std::string_view trimmed = withoutTrailingSlashes(url);
  bool allowed = !trimmed.empty() && trimmed == serviceBaseUrl;
  for (std::string_view loopback : loopbackUrls) allowed = allowed || trimmed == loopback;
  if (!allowed) {
    return fail(Failure{"url_not_allowed", cutChars(utf8Lossy(trimmed), 80)});
  }
  const std::string hostName =
      kind == Kind::docker ? "//host.docker.internal" : "//host.containers.internal";
  // Loopback host names are rewritten to the engine's name for the host; an address without them
  // passes through unchanged.
  std::string result = replaceAll(trimmed, "//127.0.0.1", hostName);
  return replaceAll(result, "//localhost", hostName);
}

std::optional<std::pair<std::string, std::string>> parseLocal(std::string_view line) {
  line = trim(line);
  const auto tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  std::string_view name = trim(line.substr(0, tab));
  while (name.starts_with('/')) name.remove_prefix(1);
  if (!name.starts_with(containerPrefix)) return std::nullopt;
  const std::string_view id = name.substr(containerPrefix.size());
  // The rest of the name must itself be a valid computer id, so "murra-runner-pc_short" is
  // skipped.
  if (!validComputerId(id)) return std::nullopt;
  std::string state = toLowerAscii(trim(line.substr(tab + 1)));
  // podman 4 answers `{{.State}}` with its status sentence ("Up 5 seconds ago", "Exited (0) 2
  // minutes ago"); the page gets the state word docker gives.
  if (state == "up" || state.starts_with("up ")) state = "running";
  if (state.starts_with("exited (")) state = "exited";
  // Lower-cased, mapped, then cut to 20 characters: "Exited (0) 2 minutes ago" becomes "exited",
  // "Up 5 seconds ago" becomes "running".
  return std::pair{std::string(id), cutChars(utf8Lossy(state), 20)};
}

std::string maskToken(std::string_view text, std::string_view token) {
  if (token.empty()) return std::string(text);
  return replaceAll(text, token, std::string(token.substr(0, 4)) + "\u2026");
}

std::string errorDetail(std::string_view stderrText, std::string_view token) {
  const std::string masked = maskToken(stderrText, token);
  return cutChars(trim(masked), 600);
}

Command removeCommand(const RunnerHost& host, const Engine& engine, const std::string& id) {
  Command command = engineCommand(host, engine.path);
  // -f also removes a container that is running.
  command.arg("rm").arg("-f").arg(std::string(containerPrefix) + id);
  return command;
}

Command runCommand(const RunnerHost& host, const Engine& engine, const std::string& id,
                   const std::string& token, const std::string& urlAsPassed,
                   const std::string& urlInContainer, const std::string& image) {
  Command command = engineCommand(host, engine.path);
  command.arg("run").arg("-d").arg("--name").arg(std::string(containerPrefix) + id);
  // The engine restarts the container after it or the engine stops, unless it was stopped by hand.
  command.arg("--restart").arg("unless-stopped");
  command.arg("--label").arg(std::string(computerLabel) + "=" + id);
  command.arg("--label").arg("com.centurylinklabs.watchtower.enable=false");
  if (engine.kind == Kind::docker && isLocal(urlAsPassed)) {
    command.arg("--add-host=host.docker.internal:host-gateway");
  }
  command.arg("-e").arg("MURRA_URL=" + urlInContainer);
  // The name alone: the engine copies the value from its own environment, so the token never
  // appears among any process's arguments.
  command.arg("-e").arg(std::string(tokenVariable));
  // One named volume per computer at /work; rm -f without -v keeps it, so a later run with the
  // same id mounts the same data.
  command.arg("-v").arg("murra-work-" + id + ":/work");
  command.arg(image);
  command.env.emplace_back(std::string(tokenVariable), token);
  return command;
}

Command startCommand(const RunnerHost& host, const Engine& engine, const std::string& id) {
  Command command = engineCommand(host, engine.path);
  command.arg("start").arg(std::string(containerPrefix) + id);
  return command;
}

Command listCommand(const RunnerHost& host, const Engine& engine) {
  Command command = engineCommand(host, engine.path);
  command.arg("ps").arg("-a").arg("--filter").arg("label=" + std::string(computerLabel));
  // Tab-separated name and state, one container per line, the form parseLocal reads.
  command.arg("--format").arg("{{.Names}}\t{{.State}}");
  return command;
}

}  // namespace murra::runner
