#include "container.h"

#include "text.h"

namespace murra::runner {

namespace {
bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

bool all_id_chars(std::string_view text) {
  for (char c : text) {
    if (!is_id_char(c)) return false;
  }
  return true;
}

std::string_view without_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

constexpr std::string_view loopback_urls[] = {"http://127.0.0.1:8787", "http://localhost:8787"};
}  // namespace

bool valid_computer_id(std::string_view text) {
  return text.size() == 23 && text.starts_with("pc_") && all_id_chars(text.substr(3));
}

bool valid_token_prefix(std::string_view prefix) {
  if (prefix.size() != 4 || prefix[3] != '_') return false;
  for (char c : prefix.substr(0, 3)) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

bool valid_runner_token(std::string_view text, std::string_view prefix) {
  return valid_token_prefix(prefix) && text.size() == 47 && text.starts_with(prefix) &&
         all_id_chars(text.substr(4));
}

bool is_local(std::string_view url) {
  return url.starts_with("http://127.0.0.1") || url.starts_with("http://localhost");
}

std::variant<std::string, Failure> container_url(std::string_view url, Kind kind,
                                                 std::string_view service_base_url) {
  const std::string_view trimmed = without_trailing_slashes(url);
  bool allowed = !trimmed.empty() && trimmed == without_trailing_slashes(service_base_url);
  for (std::string_view loopback : loopback_urls) allowed = allowed || trimmed == loopback;
  if (!allowed) {
    return Failure{"url_not_allowed", cut_chars(utf8_lossy(trimmed), 80)};
  }
  const std::string host_name =
      kind == Kind::docker ? "//host.docker.internal" : "//host.containers.internal";
  std::string result = replace_all(trimmed, "//127.0.0.1", host_name);
  return replace_all(result, "//localhost", host_name);
}

std::optional<std::pair<std::string, std::string>> parse_local(std::string_view line) {
  line = trim(line);
  const auto tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  std::string_view name = trim(line.substr(0, tab));
  while (name.starts_with('/')) name.remove_prefix(1);
  if (!name.starts_with(container_prefix)) return std::nullopt;
  const std::string_view id = name.substr(container_prefix.size());
  if (!valid_computer_id(id)) return std::nullopt;
  const std::string state = to_lower_ascii(trim(line.substr(tab + 1)));
  return std::pair{std::string(id), cut_chars(utf8_lossy(state), 20)};
}

std::string mask_token(std::string_view text, std::string_view token) {
  if (token.empty()) return std::string(text);
  return replace_all(text, token, std::string(token.substr(0, 4)) + "\u2026");
}

std::string error_detail(std::string_view stderr_text, std::string_view token) {
  const std::string masked = mask_token(stderr_text, token);
  return cut_chars(trim(masked), 600);
}

Command remove_command(const RunnerHost& host, const Engine& engine, const std::string& id) {
  Command command = engine_command(host, engine.path);
  command.arg("rm").arg("-f").arg(std::string(container_prefix) + id);
  return command;
}

Command run_command(const RunnerHost& host, const Engine& engine, const std::string& id,
                    const std::string& token, const std::string& url_as_passed,
                    const std::string& url_in_container, const std::string& image) {
  Command command = engine_command(host, engine.path);
  command.arg("run").arg("-d").arg("--name").arg(std::string(container_prefix) + id);
  command.arg("--restart").arg("unless-stopped");
  command.arg("--label").arg(std::string(computer_label) + "=" + id);
  command.arg("--label").arg("com.centurylinklabs.watchtower.enable=false");
  if (engine.kind == Kind::docker && is_local(url_as_passed)) {
    command.arg("--add-host=host.docker.internal:host-gateway");
  }
  command.arg("-e").arg("MURRA_URL=" + url_in_container);
  // The name alone: the engine copies the value from its own environment, so the token never
  // appears among any process's arguments.
  command.arg("-e").arg(std::string(token_variable));
  command.arg("-v").arg("murra-work-" + id + ":/work");
  command.arg(image);
  command.env.emplace_back(std::string(token_variable), token);
  return command;
}

Command start_command(const RunnerHost& host, const Engine& engine, const std::string& id) {
  Command command = engine_command(host, engine.path);
  command.arg("start").arg(std::string(container_prefix) + id);
  return command;
}

Command list_command(const RunnerHost& host, const Engine& engine) {
  Command command = engine_command(host, engine.path);
  command.arg("ps").arg("-a").arg("--filter").arg("label=" + std::string(computer_label));
  command.arg("--format").arg("{{.Names}}\t{{.State}}");
  return command;
}

}  // namespace murra::runner
