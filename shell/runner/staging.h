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
  std::filesystem::path build_dir;
  std::string image;  // localhost/orvex-murra-runner:{12 hex digits}
};

// 64-bit FNV-1a over the Dockerfile, a zero byte, runner.mjs, a zero byte; the first 12 of
// its 16 lower-case hex digits.
std::string content_tag(std::string_view dockerfile, std::string_view runner_script);

// Copies `runner/Dockerfile` and `runner/runner.mjs` from the resource dir into
// `runner-build` in the cache dir; a Failure "no_files" when that is not possible.
std::variant<Staged, Failure> stage_runner(const std::filesystem::path& resource_dir,
                                           const std::filesystem::path& cache_dir);

// Whether the engine holds the image (the image probe finished and succeeded).
bool image_exists(const RunnerHost& host, const Engine& engine, const std::string& image);

}  // namespace murra::runner
