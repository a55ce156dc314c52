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
#include "../common/program_version.h"
#include "../common/test_hooks.h"
#include "../dispatch/dispatcher.h"
#include "../dispatch/opener_scope.h"
#include "../dispatch/shell_commands.h"
#include "../platform/paths.h"
#include "../platform/platform.h"
#include "../update/update_commands.h"
#include "app_config.h"

namespace murra {
namespace {

constexpr int kStartupFailure = 101;
constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct Options {
  bool automation = false;
};

// The only switch: --automation lets a WebDriver session drive the window (tests).
Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }
  return options;
}

ShellContext buildContext(const Options& options) {
  ShellContext context;
  context.identity = {std::string(config::kProductName), std::string(config::kIdentifier),
                      std::string(kProgramVersion)};
  context.window = {std::string(config::kWindowLabel),
                    std::string(config::kWindowTitle),
                    config::kWindowWidth,
                    config::kWindowHeight,
                    config::kWindowMinWidth,
                    config::kWindowMinHeight};
  context.appOrigin = std::string(config::kAppOrigin);
  context.trustedOrigins = {std::string(config::kAppOrigin)};
  if constexpr (config::kDevelopment) {
    context.startUrl = std::string(config::kDevelopmentUrl);
    context.trustedOrigins.emplace_back(config::kDevelopmentOrigin);
  } else {
    context.startUrl = std::string(config::kStartUrl);
  }
  // The service address in force: compiled in, or a test build's switch under automation.
  const std::string service(serviceBaseUrl());
  context.contentSecurityPolicy = contentSecurityPolicy(service);
  context.assets = compiledAssets();
  context.openerScope = [service](std::string_view url) { return openerAllows(url, service); };
  // The page compiled its address in; only a switched address has to be handed to it.
  if (testHooks().serviceBaseUrl) context.pageServiceUrl = service;
  context.linkHandling = true;
  context.automation = options.automation;
  return context;
}

struct ContextJob {
  const Options* options;
  std::optional<ShellContext> context;
  std::string error;
};

void* buildContextThread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = buildContext(*job->options);
  } catch (const std::exception& error) {
    job->error = error.what();
  }
  return nullptr;
}

// Builds the application context on a thread with an 8 MiB stack and waits for it.
bool buildContextOnLargeStack(ContextJob& job) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, kContextStack) == 0 &&
                       pthread_create(&thread, &attributes, buildContextThread, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return false;
  pthread_join(thread, nullptr);
  return true;
}

int startupFailure(std::string_view reason) {
  std::cerr << reason << std::endl;
  return kStartupFailure;
}

}  // namespace

int run(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  // Before any command can run: test-only switches, in a build that has them, under automation.
  activateTestHooks(options.automation);
  const auto program = programPath(argc > 0 ? argv[0] : nullptr);

  // 1. The window shell with its defaults.
  std::unique_ptr<WindowShell> shell = makeWindowShell();
  WindowShell* windowShell = shell.get();
  // 2. The URL opener and its link handling are part of the context below (opener scope).
  // 3. to 5. The command table (the update facility and its empty `Pending` among it) and
  // the dispatcher over it, on the asynchronous runtime.
  Runtime runtime;
  CommandServices services;
  services.emit = [windowShell](std::string_view event, const Json& payload) {
    windowShell->emit(event, payload);
  };
  services.bringMainToFront = [windowShell] {
    windowShell->runOnWindowThread(
        [windowShell] { windowShell->focusWindow(config::kWindowLabel); });
  };
  services.resourceDir = resourceDir(program);
  services.cacheDir = cacheDir(config::kIdentifier);
  Dispatcher dispatcher(std::move(services), shellCommandTable(), runtime);
  // 6. The setup hook has nothing to do; once started, old update files are cleared away.
  runtime.blocking().submit([] { removeSupersededVersion(compiledUpdateSettings()); });

  // 7. The application context.
  ContextJob job{&options, std::nullopt, {}};
  if (!buildContextOnLargeStack(job)) {
    return startupFailure("unable to create thread with 8MiB stack");
  }
  if (!job.context) return startupFailure("unable to build the application context: " + job.error);

  // 8. The window and its event loop.
  std::string error;
  const int status = shell->run(
      *job.context,
      [&dispatcher](std::string_view name, const Json& args,
                    std::function<void(CommandResult)> reply) {
        dispatcher.dispatch(name, args, std::move(reply));
      },
      error);
  if (!error.empty()) return startupFailure(error);
  // Workers of the blocking pool may still be running (a long build, a hanging probe); they
  // end with the process, so nothing is torn down underneath them.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace murra
