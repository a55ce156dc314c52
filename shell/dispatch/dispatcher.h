// The dispatcher: finds an invocation's name in the command table and starts the body where
// its entry says it runs. Answers come back through a reply callback, exactly once per call,
// from whichever thread finished the work.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "../common/command.h"
#include "runtime.h"

namespace murra {

using Reply = std::function<void(CommandResult)>;

// The window shell's own error for a name outside the table.
std::string unknownCommandError(std::string_view name);

class Dispatcher {
 public:
  Dispatcher(CommandServices services, CommandTable table, Runtime& runtime);

  void dispatch(std::string_view name, const Json& args, Reply reply);

 private:
  // Runs `command` on the blocking pool and answers with its result, or with its abnormal
  // answer when the worker ends without one.
  void onBlockingPool(const CommandSpec& command, const Json& args, Reply reply);

  CommandServices services_;
  std::map<std::string, CommandSpec, std::less<>> table_;
  Runtime& runtime_;
};

}  // namespace murra
