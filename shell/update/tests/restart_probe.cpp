// A test variant of the program: given the tests' public key instead of the release
// key, it checks for an update at the given base URL and installs it, which replaces this
// process with the installed program.
#include <cstdio>
#include <iostream>

#include "update_commands.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: update_restart_probe <service base URL> <applications dir> [args...]\n";
    return 2;
  }
  murra::UpdateSettings settings = murra::compiledUpdateSettings();
  settings.publicKey = MURRA_TEST_PUBLIC_KEY;
  settings.serviceBaseUrl = argv[1];
  settings.applicationsDir = argv[2];
  murra::UpdateCommands commands(settings);
  const murra::CommandResult check = commands.check();
  std::cout << "check " << check.value().dump() << std::endl;
  if (!check.isOk()) return 3;
  const murra::CommandResult install = commands.install();
  std::cout << "install " << install.value().dump() << std::endl;
  return 4;
}
