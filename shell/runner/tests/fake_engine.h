// A temporary world for runner tests: a bin/ with fake engine tools, their state, resource
// and cache directories, and a RunnerHost that sees only this world.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "commands.h"
#include "engine.h"

namespace murra::runner::testing {

// A command's answer as the page sees it: its value, or its error value.
inline const Json& answerOf(const CommandResult& result) {
  return result.isOk() ? result.value() : result.error();
}

struct Call {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // PATH, TOKEN, FDS as the tool saw them
};

class FakeWorld {
 public:
  FakeWorld();
  ~FakeWorld();
  FakeWorld(const FakeWorld&) = delete;
  FakeWorld& operator=(const FakeWorld&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path bin() const { return root_ / "bin"; }
  std::filesystem::path state(const std::string& tool) const { return root_ / "state" / tool; }

  // Links the fake tool into `directory` (default bin/) under `name`.
  std::filesystem::path install(const std::string& name, std::filesystem::path directory = {});
  void setVersion(const std::string& tool, const std::string& version);
  void writeState(const std::string& tool, const std::string& file, const std::string& text);
  bool stateExists(const std::string& tool, const std::string& file) const;
  std::vector<Call> calls(const std::string& tool) const;
  // Writes the two build files into the resource directory.
  void writeBuildFiles(const std::string& dockerfile, const std::string& script);

  // A host that finds tools only through bin/ (plus /usr/bin:/bin for the tools' helpers),
  // with no fixed locations and HOME unset.
  RunnerHost host(const RunnerProfile& profile) const;
  RunnerContext context();
  // Events the context's sink received, in order.
  std::vector<std::pair<std::string, Json>> events() const;

 private:
  std::filesystem::path root_;
  mutable std::mutex eventsMutex_;
  std::vector<std::pair<std::string, Json>> events_;
};

std::string readText(const std::filesystem::path& path);
void writeText(const std::filesystem::path& path, const std::string& text);

}  // namespace murra::runner::testing
