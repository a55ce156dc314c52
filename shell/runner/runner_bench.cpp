// Figures for the runner manager, each beside its floor: the cost `run` adds around a program
// that exits at once, next to a bare spawn-and-wait, and `runner_status` with both tools
// installed and stopped, next to spawning and waiting for the two stopped tools themselves.
#include <fcntl.h>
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

#include "bench_row.h"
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

// Output to /dev/null: the floor neither reads nor shows what the program writes.
void spawnAndWait(const char* path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  std::string program = path;
  char* args[] = {program.data(), nullptr};
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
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

  const auto bare = measure(rounds, [] { spawnAndWait("/bin/true"); });
  Command command;
  command.program = "/bin/true";
  const auto timed = measure(rounds, [&] { run(command, std::chrono::seconds(8)); });
  murra::bench::row(
      "runner: run /bin/true", {medianMs(timed), "ms"}, "",
      murra::bench::Measure{medianMs(bare), "ms"},
      "[floor: bare posix_spawn and waitpid; median of " + std::to_string(rounds) + "]");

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
  const auto toolsAlone = measure(statusRounds, [&] {
    for (const char* tool : {"docker", "podman"}) spawnAndWait((root / tool).c_str());
  });
  murra::bench::row("runner: runner_status, docker and podman stopped",
                    {medianMs(statusSamples), "ms"}, "",
                    murra::bench::Measure{medianMs(toolsAlone), "ms"},
                    "[floor: the two stopped tools spawned and waited for; median of " +
                        std::to_string(statusRounds) + "; answer " + answer + "]");
  std::filesystem::remove_all(root);
  return 0;
}
