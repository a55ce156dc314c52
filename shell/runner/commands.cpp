/*
 * Implements each runner command's body and assembles them into the command table. Each body
 * decodes and validates its arguments first, then calls detect for an engine, and only then runs
 * engine command lines from container.cpp through run with the host's time limits. runnerEntry
 * wraps every body so each call builds a fresh RunnerHost from the process environment and a
 * RunnerContext from the dispatcher's services. It also pairs each body with the fixed answer
 * given when the body ends abnormally. Bodies that need the build files call stageRunner
 * themselves on every call.
 */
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

// Decodes a string argument; the argument error when it is missing or not a string.
std::optional<CommandResult> decode(std::string_view command, const Json& args,
                                    std::string_view key, std::string& value) {
  // Returns nullopt on success so callers can write `if (auto error = decode(...)) return
  // *error;`; the out-parameter is assigned only when the argument was a string.
  auto found = stringArgument(args, key);
  if (!found) return commandError(argumentError(command, key, "a string"));
  value = std::move(*found);
  return std::nullopt;
}

// Detection for commands that need a running engine.
Result<Engine, Failure> runningEngine(const RunnerHost& host) {
  // Two failures the page can tell apart: no tool found at all ("no_engine"), or a tool found
  // whose server gave no version ("engine_stopped"), since running() is just whether the version
  // probe answered.
  const auto detection = detect(host);
  if (!detection) return fail(Failure{"no_engine", ""});
  if (!detection->running()) return fail(Failure{"engine_stopped", ""});
  return detection->engine;
}

}  // namespace

// Every field at its nothing-found value. status fills it in, and the command table reuses it as
// the fixed answer when status ends abnormally; status never changes winget.
Json emptyStatus(const RunnerProfile& profile) {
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

// The bodies below let an abnormal end escape: the command table gives each its fixed answer.

CommandResult status(const RunnerHost& host, const RunnerContext&, const Json&) {
  // detect probes each found engine in turn, so one call can wait up to the probe limit (8 s by
  // default) per found engine.
  const auto detection = detect(host);
  Json answer = emptyStatus(host.profile);
  if (!detection) return answer;
  answer["engine"] = std::string(kindName(detection->engine.kind));
  answer["installed"] = true;
  answer["running"] = detection->running();
  answer["version"] = detection->version ? Json(*detection->version) : Json(nullptr);
  // True only when the engine answered; a stopped engine leaves virtualization null, not false.
  answer["virtualization"] = detection->running() ? Json(true) : Json(nullptr);
  return answer;
}

CommandResult local(const RunnerHost& host, const RunnerContext&, const Json&) {
  const auto detection = detect(host);
  // No engine, a stopped engine or no listing output all give an empty list rather than an error.
  // The exit status is not checked, so stdout is parsed even after a non-zero exit.
  if (!detection || !detection->running()) return Json::array();
  const auto output = run(listCommand(host, detection->engine), host.limits.probe);
  if (!output) return Json::array();
  Json list = Json::array();
  // Walks stdout line by line; substr(0, npos) takes the whole remainder, so a last line without a
  // newline is still parsed before the break. Example: "a\tb\nc\td" gives two candidate lines, and
  // lines parseLocal rejects are skipped.
  std::string_view rest = output->stdoutText;
  while (!rest.empty()) {
    const auto newline = rest.find('\n');
    if (auto pair = parseLocal(rest.substr(0, newline))) {
      // Each entry is a two-element array [computerId, state].
      list.push_back(Json::array({pair->first, pair->second}));
    }
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  return list;
}

CommandResult build(const RunnerHost& host, const RunnerContext& context, const Json& args) {
  std::string id;
  if (auto error = decode("runner_build", args, "computerId", id)) return *error;
  // The id is checked before any engine probe, so a malformed id answers "invalid_input" without
  // running a tool.
  if (!validComputerId(id)) return commandFailure("invalid_input");
  const auto engine = runningEngine(host);
  if (!engine) return commandFailure(engine.error());
  // Staging comes before the image check because the image name is taken from the staged result.
  const auto staged = stageRunner(context.resourceDir, context.cacheDir);
  if (!staged) return commandFailure(staged.error());
  // false means the image already existed and nothing was built; true means a build ran and
  // succeeded, and only then are log events sent.
  if (imageExists(host, engine.value(), staged.value().image)) return Json(false);
  const auto built = buildImage(host, engine.value(), staged.value(), id, context.emit);
  if (!built) return commandFailure(built.error());
  return Json(true);
}

namespace {
// The engine must answer, the address must pass containerUrl and the image must already exist;
// otherwise the call fails before anything is run.
CommandResult startContainer(const RunnerHost& host, const RunnerContext& context,
                             const std::string& id, const std::string& token,
                             const std::string& url) {
  const auto engine = runningEngine(host);
  if (!engine) return commandFailure(engine.error());
  const auto address = containerUrl(url, engine.value().kind, host.serviceBaseUrl);
  if (!address) return commandFailure(address.error());
  const auto staged = stageRunner(context.resourceDir, context.cacheDir);
  if (!staged) return commandFailure(staged.error());
  const Staged& files = staged.value();
  if (!imageExists(host, engine.value(), files.image)) return commandFailure("no_image");
  // A container left from an earlier set-up, in whatever state, must not block the name.
  run(removeCommand(host, engine.value(), id), host.limits.container);
  const auto output =
      run(runCommand(host, engine.value(), id, token, url, address.value(), files.image),
          host.limits.container);
  // An empty result from run is reported as "timeout"; a finished run with a non-zero exit reports
  // stderr with the token masked and cut to 600 characters.
  if (!output) return commandFailure("start_failed", "timeout");
  if (!output->success()) {
    return commandFailure("start_failed", errorDetail(output->stderrText, token));
  }
  return Json(nullptr);
}
}  // namespace

CommandResult start(const RunnerHost& host, const RunnerContext& context, const Json& args) {
  std::string id, token, url;
  if (auto error = decode("runner_start", args, "computerId", id)) return *error;
  if (auto error = decode("runner_start", args, "token", token)) return *error;
  if (auto error = decode("runner_start", args, "url", url)) return *error;
  // All three arguments must decode first; the url is checked later, by containerUrl.
  if (!validComputerId(id) || !validRunnerToken(token, host.tokenPrefix)) {
    return commandFailure("invalid_input");
  }
  // The one body that answers its own abnormal end: only here is the token known, and the
  // text, though it never carries the token, is masked all the same.
  try {
    return startContainer(host, context, id, token, url);
  } catch (const std::exception& error) {
    return commandFailure("start_failed", maskToken(error.what(), token));
  }
}

CommandResult resume(const RunnerHost& host, const RunnerContext&, const Json& args) {
  std::string id;
  if (auto error = decode("runner_resume", args, "computerId", id)) return *error;
  if (!validComputerId(id)) return commandFailure("invalid_input");
  const auto engine = runningEngine(host);
  if (!engine) return commandFailure(engine.error());
  // Restarts an existing container by its name. No token is involved, so errorDetail gets an empty
  // token and maskToken returns the text unchanged.
  const auto output = run(startCommand(host, engine.value(), id), host.limits.container);
  if (!output) return commandFailure("start_failed", "timeout");
  if (!output->success())
    return commandFailure("start_failed", errorDetail(output->stderrText, ""));
  return Json(nullptr);
}

CommandResult remove(const RunnerHost& host, const RunnerContext&, const Json& args) {
  std::string id;
  if (auto error = decode("runner_remove", args, "computerId", id)) return *error;
  if (!validComputerId(id)) return commandFailure("invalid_input");
  const auto detection = detect(host);
  if (!detection || !detection->running()) return Json(false);
  const auto output = run(removeCommand(host, detection->engine, id), host.limits.container);
  // false covers both "no running engine" and an rm that failed or gave no result; the table's
  // abnormal answer is false as well.
  return Json(output && output->success());
}

CommandResult startEngine(const RunnerHost& host, const RunnerContext&, const Json&) {
  const auto detection = detect(host);
  if (!detection) return commandFailure("no_engine");
  // Already running counts as success with nothing launched; only a found but stopped engine
  // reaches launchEngineStart.
  if (detection->running()) return Json(nullptr);
  const auto launched = launchEngineStart(host, detection->engine);
  if (!launched) return commandFailure(launched.error());
  return Json(nullptr);
}

CommandResult nodeScript(const RunnerHost&, const RunnerContext& context, const Json&) {
  const auto staged = stageRunner(context.resourceDir, context.cacheDir);
  if (!staged) return commandFailure(staged.error());
  // The path of runner.mjs in the staged build directory, passed through utf8Lossy so a path that
  // is not UTF-8 still gives a valid JSON string.
  return Json(utf8Lossy((staged.value().buildDir / "runner.mjs").string()));
}

}  // namespace murra::runner

namespace murra {

namespace {

using RunnerBody = CommandResult (*)(const runner::RunnerHost&, const RunnerContext&, const Json&);

// One runner entry: the body over this process's environment and this build's profile.
CommandSpec runnerEntry(std::string_view name, RunnerBody body,
                        std::function<CommandResult(const std::string&)> abnormal) {
  // The lambda captures only the function pointer. RunnerHost::fromProcess runs on every call, so
  // PATH, HOME, DOCKER_HOST and the test hook are read afresh each time.
  return {name, CommandSpec::Runs::onBlockingPool,
          [body](const CommandServices& services, const Json& args) {
            const RunnerContext context{services.resourceDir, services.cacheDir, services.emit};
            return body(runner::RunnerHost::fromProcess(), context, args);
          },
          std::move(abnormal)};
}

// `code` must outlive the table; every call below passes a string literal.
auto failWith(const char* code) {
  return [code](const std::string& text) { return commandFailure(code, text); };
}

// The lambda holds its own copy of the Json, so every abnormal end answers the same fixed value.
auto answer(Json value) {
  return [value](const std::string&) { return CommandResult::ok(value); };
}

}  // namespace

CommandTable runnerCommands() {
  // The status fallback is computed once, when the table is built, from buildRunnerProfile,
  // without the test hook's engine directory.
  return {
      runnerEntry("runner_status", runner::status,
                  answer(runner::emptyStatus(runner::buildRunnerProfile()))),
      runnerEntry("runner_local", runner::local, answer(Json::array())),
      runnerEntry("runner_build", runner::build, failWith("build_failed")),
      runnerEntry("runner_start", runner::start, failWith("start_failed")),
      runnerEntry("runner_resume", runner::resume, failWith("start_failed")),
      runnerEntry("runner_remove", runner::remove, answer(false)),
      runnerEntry("runner_start_engine", runner::startEngine, failWith("start_failed")),
      runnerEntry("runner_node_script", runner::nodeScript, failWith("no_files")),
      // This build installs no engine: the answer is fixed, and no work starts.
      {"runner_install_engine", CommandSpec::Runs::inDispatch,
       [](const CommandServices&, const Json&) { return commandFailure("no_installer"); },
       failWith("no_installer")},
  };
}

}  // namespace murra
