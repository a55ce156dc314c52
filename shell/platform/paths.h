// Where the program finds its resources and keeps its per-user files.
#pragma once

#include <filesystem>
#include <string_view>

namespace murra {

// The resource directory (holding `runner/`), first that applies:
//   1. the environment variable ORVEX_MURRA_RESOURCE_DIR, when set and not empty;
//   2. `../share/orvex-murra` beside the program's folder, the installed layout;
//   3. `resources` next to the program, the layout of the build tree.
std::filesystem::path resourceDir(const std::filesystem::path& program);

// `<identifier>` under the user's cache home ($XDG_CACHE_HOME, else ~/.cache).
std::filesystem::path cacheDir(std::string_view identifier);

// `<identifier>` under the user's data home ($XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path dataDir(std::string_view identifier);

// The running program's own path.
std::filesystem::path programPath(const char* argv0);

}  // namespace murra
