#include "run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "../assets/asset_table.h"
#include "../assets/content_policy.h"
#include "../dispatch/dispatcher.h"
#include "../dispatch/opener_scope.h"
#include "../platform/paths.h"
#include "../platform/platform.h"
#include "app_config.h"

namespace murra {
namespace {

constexpr int kStartupFailure = 101;
constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct Options {
  bool automation = false;
};

// The only switch: --automation lets a WebDriver session drive the window (tests).
Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }
  return options;
}

ShellContext build_context(const Options& options) {
  ShellContext context;
  context.identity = {std::string(config::kProductName), std::string(config::kIdentifier),
                      std::string(config::kVersion)};
  context.window = {std::string(config::kWindowLabel),
                    std::string(config::kWindowTitle),
                    config::kWindowWidth,
                    config::kWindowHeight,
                    config::kWindowMinWidth,
                    config::kWindowMinHeight};
  context.app_origin = std::string(config::kAppOrigin);
  context.trusted_origins = {std::string(config::kAppOrigin)};
  if constexpr (config::kDevelopment) {
    context.start_url = std::string(config::kDevelopmentUrl);
    context.trusted_origins.emplace_back(config::kDevelopmentOrigin);
  } else {
    context.start_url = std::string(config::kStartUrl);
  }
  context.content_security_policy = content_security_policy(config::kServiceBaseUrl);
  context.assets = compiled_assets();
  context.opener_scope = opener_allows;
  context.link_handling = true;
  context.automation = options.automation;
  return context;
}

struct ContextJob {
  const Options* options;
  std::optional<ShellContext> context;
  std::string error;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = build_context(*job->options);
  } catch (const std::exception& error) {
    job->error = error.what();
  }
  return nullptr;
}

// Builds the application context on a thread with an 8 MiB stack and waits for it.
bool build_context_on_large_stack(ContextJob& job) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, kContextStack) == 0 &&
                       pthread_create(&thread, &attributes, build_context_thread, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return false;
  pthread_join(thread, nullptr);
  return true;
}

int fail(std::string_view reason) {
  std::cerr << reason << std::endl;
  return kStartupFailure;
}

}  // namespace

int run(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  const auto program = program_path(argc > 0 ? argv[0] : nullptr);

  // 1. The window shell with its defaults.
  std::unique_ptr<WindowShell> shell = make_window_shell();
  WindowShell* window_shell = shell.get();
  // 2. The URL opener and its link handling are part of the context below (opener scope).
  // 3. and 4. The update facility and the empty `Pending` it manages.
  std::shared_ptr<ManagedState> state = make_managed_state();
  // 5. The command dispatcher, on the asynchronous runtime.
  Runtime runtime;
  ShellServices services;
  services.emit = [window_shell](std::string_view event, const Json& payload) {
    window_shell->emit(event, payload);
  };
  services.bring_main_to_front = [window_shell] {
    window_shell->run_on_window_thread(
        [window_shell] { window_shell->focus_window(config::kWindowLabel); });
  };
  services.resource_dir = resource_dir(program);
  services.cache_dir = cache_dir(config::kIdentifier);
  Dispatcher dispatcher(std::move(services), state, runtime);
  // 6. The setup hook has nothing to do; once started, old update files are cleared away.
  start_housekeeping(runtime);

  // 7. The application context.
  ContextJob job{&options, std::nullopt, {}};
  if (!build_context_on_large_stack(job)) {
    return fail("unable to create thread with 8MiB stack");
  }
  if (!job.context) return fail("unable to build the application context: " + job.error);

  // 8. The window and its event loop.
  std::string error;
  const int status = shell->run(
      *job.context,
      [&dispatcher](std::string_view name, const Json& args,
                    std::function<void(CommandResult)> reply) {
        dispatcher.dispatch(name, args, std::move(reply));
      },
      error);
  if (!error.empty()) return fail(error);
  // Workers of the blocking pool may still be running (a long build, a hanging probe); they
  // end with the process, so nothing is torn down underneath them.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace murra
