// murra-cloud: the local Murra Cloud. See app.h for the layout and how areas plug in.
#include <malloc.h>
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "app.h"
#include "http/server.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << murra::cloud::usageText();
      return 0;
    }
  }
  auto parsed = murra::cloud::parseSettings(args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "murra-cloud: " << *error << "\n" << murra::cloud::usageText();
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  // A large workspace's bootstrap builds answers of several MiB. Left to the defaults, each
  // such buffer is a fresh mapping whose pages fault in again on every request; keeping them
  // on the heap lets the next answer reuse the same memory.
  ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
  try {
    murra::cloud::App app(std::get<murra::cloud::Settings>(std::move(parsed)));
    return murra::cloud::runServer(app);
  } catch (const std::exception& e) {
    std::cerr << "murra-cloud: cannot start: " << e.what() << std::endl;
    return 1;
  }
}
