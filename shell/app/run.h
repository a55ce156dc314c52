// Start-up of the desktop program.
#pragma once

namespace murra {

// Runs the application until the person quits. Answers the process exit status: 0 after a
// normal end, 101 after a start-up failure (its reason is written to standard error).
int run(int argc, char** argv);

}  // namespace murra
