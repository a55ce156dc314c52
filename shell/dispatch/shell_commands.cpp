/*
 * Gathers the sign-in, update and runner entries, in that order, into one table.
 * updateCommandTable receives one shared UpdateCommands built from the compiled settings.
 */
#include "shell_commands.h"

#include <iterator>
#include <memory>

#include "../runner/commands.h"
#include "../signin/login_listener.h"
#include "../update/update_commands.h"

namespace murra {

CommandTable shellCommandTable() {
  CommandTable table;
  for (CommandTable part :
       {signinCommands(),
        updateCommandTable(std::make_shared<UpdateCommands>(compiledUpdateSettings())),
        runnerCommands()}) {
    table.insert(table.end(), std::make_move_iterator(part.begin()),
                 std::make_move_iterator(part.end()));
  }
  return table;
}

}  // namespace murra
