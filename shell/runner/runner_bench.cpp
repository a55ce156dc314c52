// Figures for the runner manager: the cost `run` adds around a program that exits at once,
// next to a bare spawn-and-wait, and `runner_status` with both tools installed and stopped.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine.h"
#include "process.h"
#include "runner_commands.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double medianMs(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

template <typename Body>
std::vector<double> measure(int rounds, Body&& body) {
  std::vector<double> samples;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    body();
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace murra::runner;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const int statusRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

  const auto bare = measure(rounds, [] {
    pid_t pid = -1;
    char program[] = "/bin/true";
    char* args[] = {program, nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, args, environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
    }
  });
  Command command;
  command.program = "/bin/true";
  const auto timed = measure(rounds, [&] { run(command, std::chrono::seconds(8)); });
  std::printf("run /bin/true, median of %d: %.2f ms (bare posix_spawn+waitpid: %.2f ms)\n", rounds,
              medianMs(timed), medianMs(bare));

  // Two stopped engines: each probe fails at once, as a tool does when its server is down.
  std::string pattern = (std::filesystem::temp_directory_path() / "murra-runner-bench-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path root = pattern;
  for (const char* tool : {"docker", "podman"}) {
    const auto path = root / tool;
    std::ofstream(path) << "#!/bin/sh\necho 'Cannot connect to the daemon' >&2\nexit 1\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  RunnerHost host;
  host.profile = linuxRunnerProfile();
  host.profile.dockerLocations.clear();
  host.profile.podmanLocations.clear();
  host.path = root.string();
  const murra::RunnerContext context{};
  std::string answer;
  const auto statusSamples = measure(
      statusRounds, [&] { answer = status(host, context, murra::Json::object()).value().dump(); });
  std::printf("runner_status, docker and podman stopped, median of %d: %.2f ms\n", statusRounds,
              medianMs(statusSamples));
  std::printf("  answer: %s\n", answer.c_str());
  std::filesystem::remove_all(root);
  return 0;
}
