#include "dispatcher.h"

#include <exception>
#include <optional>
#include <utility>

namespace murra {

namespace {

// Runs a body; should it end abnormally, its end becomes the command's abnormal answer.
CommandResult guarded(const CommandSpec& command, const CommandServices& services,
                      const Json& args) {
  try {
    return command.body(services, args);
  } catch (const std::exception& error) {
    return command.abnormal(error.what());
  } catch (...) {
    return command.abnormal("the worker ended abnormally");
  }
}

}  // namespace

std::string unknownCommandError(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

Dispatcher::Dispatcher(CommandServices services, CommandTable table, Runtime& runtime)
    : services_(std::move(services)), runtime_(runtime) {
  for (auto& command : table) table_.emplace(std::string(command.name), std::move(command));
}

void Dispatcher::onBlockingPool(const CommandSpec& command, const Json& args, Reply reply) {
  // The task only hands the work over, so runtime threads never block.
  runtime_.spawn([this, &command, args, reply]() mutable {
    const bool started = runtime_.blocking().submit(
        [this, &command, args, reply] { reply(guarded(command, services_, args)); });
    if (!started) reply(command.abnormal("unable to start a worker thread"));
  });
}

void Dispatcher::dispatch(std::string_view name, const Json& args, Reply reply) {
  const auto found = table_.find(name);
  // Outside the table: the window shell's error, and no work at all.
  if (found == table_.end()) {
    reply(commandError(unknownCommandError(name)));
    return;
  }
  const CommandSpec& command = found->second;
  if (command.runs == CommandSpec::Runs::inDispatch) {
    reply(guarded(command, services_, args));
    return;
  }
  onBlockingPool(command, args, std::move(reply));
}

}  // namespace murra
