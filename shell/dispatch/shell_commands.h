// The shell's command table: the entries every part contributes, gathered in one place.
#pragma once

#include "../common/command.h"

namespace murra {

// Sign-in, update and runner commands, twelve in all. The update entries share one `Pending`
// state that lives as long as the table.
CommandTable shellCommandTable();

}  // namespace murra
