// The runner's two build files: staged into the cache directory and named by their content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "../common/command.h"
#include "engine.h"

namespace murra::runner {

struct Staged {
  std::filesystem::path buildDir;
  std::string image;  // localhost/orvex-murra-runner:{12 hex digits}
};

// 64-bit FNV-1a over the Dockerfile, a zero byte, runner.mjs, a zero byte; the first 12 of
// its 16 lower-case hex digits.
std::string contentTag(std::string_view dockerfile, std::string_view runnerScript);

// Copies `runner/Dockerfile` and `runner/runner.mjs` from the resource dir into
// `runner-build` in the cache dir; a Failure "no_files" when that is not possible.
Result<Staged, Failure> stageRunner(const std::filesystem::path& resourceDir,
                                    const std::filesystem::path& cacheDir);

// Whether the engine holds the image (the image probe finished and succeeded).
bool imageExists(const RunnerHost& host, const Engine& engine, const std::string& image);

}  // namespace murra::runner
