/*
 * Turns the program's argument list into a Settings value or an error text. parseSettings starts
 * from the defaults of Settings and maps each option that takes a value to a small handler that
 * checks and stores it. It walks the arguments and stops at the first unknown option, missing
 * value or refused value. Integer options pass through parseInt with bounds of their own, and the
 * data folder falls back to defaultDataDir when none was given.
 */
#include "core/settings.h"

#include "http/address_range.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

namespace murra::cloud {

namespace {

// Accepts only a whole decimal number within [min, max]. from_chars must use up every character,
// so "12x", "" or " 12" fail, and a number too large for long fails through ec. On failure `out`
// keeps its old value.
bool parseInt(const std::string& text, long min, long max, long& out) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max)
    return false;
  out = value;
  return true;
}

}  // namespace

std::string usageText() {
  return "usage: murra-cloud [--listen ADDR] [--port N] [--runner-listen ADDR/PREFIX]\n"
         "                   [--data-dir DIR] [--web-dir DIR] [--releases-dir DIR]\n"
         "                   [--allow-origin ORIGIN]... [--test-control] [--public-url URL]\n"
         "                   [--hub-url URL] [--max-body-bytes N] [--keep-alive-seconds N]\n"
         "                   [--limit-window-seconds N] [--limit-starts N] [--limit-mails N]\n"
         "                   [--limit-code-tries N] [--limit-code-tries-per-address N]\n"
         "                   [--limit-joins N] [--mail-code-seconds N] [--auth-code-seconds N]\n"
         "                   [--invite-days N] [--recent-messages-per-chat N]\n"
         "                   [--max-connections N] [--routine-late-seconds N]\n"
         "                   [--routine-catch-up-minutes N]\n";
}

// $XDG_DATA_HOME is tried first, then $HOME, each only when set and not empty; with neither, the
// folder is relative to the working directory.
std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/murra-cloud";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/murra-cloud";
  return "./murra-cloud-data";
}

std::variant<Settings, std::string> parseSettings(const std::vector<std::string>& args) {
  Settings s;
  // The handler captures the field by reference, so it writes straight into `s`. The cast narrows
  // the checked long to the field's own type (int or size_t), and the bounds keep it within that
  // type.
  auto intOption = [](auto& field, long min, long max) {
    return [&field, min, max](const std::string& v) {
      long n = 0;
      if (!parseInt(v, min, max, n)) return false;
      field = static_cast<std::remove_reference_t<decltype(field)>>(n);
      return true;
    };
  };
  // An empty value is still stored, but the handler reports it refused, so parsing fails.
  auto textOption = [](std::string& field) {
    return [&field](const std::string& v) {
      field = v;
      return !v.empty();
    };
  };
  std::map<std::string, std::function<bool(const std::string&)>> withValue = {
      {"--listen", textOption(s.listen)},
      {"--port", intOption(s.port, 0, 65535)},
      {"--runner-listen",
       [&s](const std::string& v) {
         // The text is kept as given, but only when AddressRange::parse accepts it.
         if (!AddressRange::parse(v)) return false;
         s.runnerListen = v;
         return true;
       }},
      {"--data-dir", textOption(s.dataDir)},
      {"--web-dir", textOption(s.webDir)},
      {"--releases-dir", textOption(s.releasesDir)},
      {"--public-url", textOption(s.publicUrl)},
      {"--hub-url", textOption(s.hubUrl)},
      {"--allow-origin",
       [&s](const std::string& v) {
         // Refuses an empty origin, the wildcard and any origin ending in a slash. Accepted
         // origins are appended, so the option may be repeated.
         if (v.empty() || v == "*" || v.back() == '/') return false;
         s.allowOrigins.push_back(v);
         return true;
       }},
      {"--max-body-bytes", intOption(s.maxBodyBytes, 1024, 64L << 20)},
      {"--max-connections", intOption(s.maxConnections, 8, 1000000)},
      {"--keep-alive-seconds", intOption(s.keepAliveSeconds, 1, 25)},
      {"--limit-window-seconds", intOption(s.limits.windowSeconds, 1, 86400)},
      {"--limit-starts", intOption(s.limits.startsPerAddress, 1, 1000000)},
      {"--limit-mails", intOption(s.limits.mailsPerEmail, 1, 1000000)},
      {"--limit-code-tries", intOption(s.limits.codeTriesPerEmail, 1, 1000000)},
      {"--limit-code-tries-per-address", intOption(s.limits.codeTriesPerAddress, 1, 1000000)},
      {"--limit-joins", intOption(s.limits.joinsPerPerson, 1, 1000000)},
      {"--mail-code-seconds", intOption(s.mailCodeSeconds, 10, 86400)},
      {"--auth-code-seconds", intOption(s.authCodeSeconds, 10, 3600)},
      {"--invite-days", intOption(s.inviteDays, 1, 365)},
      {"--recent-messages-per-chat", intOption(s.recentMessagesPerChat, 1, 10000)},
      {"--routine-late-seconds", intOption(s.routineLateSeconds, 1, 86400)},
      {"--routine-catch-up-minutes", intOption(s.routineCatchUpMinutes, 0, 10080)},
  };
  // Options may come in any order. A repeated option overwrites the earlier value, except
  // --allow-origin.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--test-control") {
      s.testControl = true;
      continue;
    }
    auto it = withValue.find(arg);
    if (it == withValue.end()) return "unknown option " + arg;
    if (i + 1 >= args.size()) return arg + " needs a value";
    // ++i moves past the value before the handler runs, so a later option never sees it. For
    // example, "--port 70000" fails the 65535 bound and answers "invalid value for --port: 70000".
    if (!it->second(args[++i])) return "invalid value for " + arg + ": " + args[i];
  }
  // This runs after the loop, so an explicit --data-dir wins.
  if (s.dataDir.empty()) s.dataDir = defaultDataDir();
  return s;
}

}  // namespace murra::cloud
