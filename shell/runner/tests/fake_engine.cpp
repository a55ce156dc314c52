/*
 * Builds the scratch world the runner tests run in: a fresh temporary directory with a bin folder,
 * staged resources and a cache, all removed with the world. Each tool is a symlink to one shell
 * script, which keeps that tool's state and call log under the world's state directory. Tests
 * write state files to script the fake's behaviour. They read calls back as .args files of
 * arguments with sibling .env files. host and context point the code under test at this directory,
 * and context's emit gathers events under a mutex.
 */
#include "fake_engine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace murra::runner::testing {

namespace fs = std::filesystem;

// A missing or unreadable file yields "", which waitForFile counts as not there yet.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parent directories are created first and the file is truncated, so writing "" leaves an empty
// marker such as a release file.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

FakeWorld::FakeWorld() {
  std::string pattern = (fs::temp_directory_path() / "murra-runner-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, hence the mutable copy; if it fails, the constructor
  // throws.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  fs::create_directories(bin());
  fs::create_directories(root_ / "resources" / "runner");
  fs::create_directories(root_ / "cache");
}

FakeWorld::~FakeWorld() {
  std::error_code ignored;
  // Errors are ignored, so the destructor does not throw even if removal fails.
  fs::remove_all(root_, ignored);
}

fs::path FakeWorld::install(const std::string& name, fs::path directory) {
  if (directory.empty()) directory = bin();
  fs::create_directories(directory);
  const fs::path link = directory / name;
  fs::create_symlink(FAKE_ENGINE_SCRIPT, link);
  // The script finds its state beside the folder it was called from; tools installed
  // elsewhere get a link to this world's state.
  if (directory != bin()) {
    std::error_code ignored;
    // Errors are ignored, so a second install under the same parent keeps the existing link.
    fs::create_directory_symlink(root_ / "state", directory.parent_path() / "state", ignored);
  }
  return link;
}

void FakeWorld::setVersion(const std::string& tool, const std::string& version) {
  writeState(tool, "version", version);
}

void FakeWorld::writeState(const std::string& tool, const std::string& file,
                           const std::string& text) {
  writeText(state(tool) / file, text);
}

bool FakeWorld::stateExists(const std::string& tool, const std::string& file) const {
  return fs::exists(state(tool) / file);
}

std::vector<Call> FakeWorld::calls(const std::string& tool) const {
  std::vector<fs::path> files;
  std::error_code error;
  // A missing calls directory sets the error code and yields no calls.
  for (const auto& entry : fs::directory_iterator(state(tool) / "calls", error)) {
    if (entry.path().extension() == ".args") files.push_back(entry.path());
  }
  // Calls come back in file-name order, so the log's order depends on how the script names its
  // files.
  std::sort(files.begin(), files.end());
  std::vector<Call> calls;
  for (const auto& file : files) {
    Call call;
    std::istringstream args(readText(file));
    for (std::string line; std::getline(args, line);) call.args.push_back(line);
    fs::path envFile = file;
    envFile.replace_extension(".env");
    std::istringstream env(readText(envFile));
    for (std::string line; std::getline(env, line);) {
      const auto equals = line.find('=');
      // Lines without '=' are skipped; a value keeps any further '=' characters.
      if (equals != std::string::npos) call.env[line.substr(0, equals)] = line.substr(equals + 1);
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

void FakeWorld::writeBuildFiles(const std::string& dockerfile, const std::string& script) {
  writeText(root_ / "resources" / "runner" / "Dockerfile", dockerfile);
  writeText(root_ / "resources" / "runner" / "runner.mjs", script);
}

RunnerHost FakeWorld::host(const RunnerProfile& profile) const {
  RunnerHost host;
  host.profile = withEngineDir(profile, root_ / "nowhere");
  // Only the fixture's own folder: a machine's podman or docker is never found.
  host.path = bin().string();
  // Equal to the tests' base constant, so that address counts as the configured service.
  host.serviceBaseUrl = "https://cloud.murra.example";
  host.tokenPrefix = "mrr_";
  return host;
}

RunnerContext FakeWorld::context() {
  RunnerContext context;
  context.resourceDir = root_ / "resources";
  context.cacheDir = root_ / "cache";
  // The lambda keeps this world's address, so the context must not outlive the world; the lock
  // serialises emits arriving from any thread.
  context.emit = [this](std::string_view event, const Json& payload) {
    std::lock_guard lock(eventsMutex_);
    events_.emplace_back(std::string(event), payload);
  };
  return context;
}

std::vector<std::pair<std::string, Json>> FakeWorld::events() const {
  // Returns a copy taken under the lock, so callers never see events_ while an emit changes it.
  std::lock_guard lock(eventsMutex_);
  return events_;
}

}  // namespace murra::runner::testing
