/*
 * Resolves the program's own path, its resource directory and the per-user cache and data folders,
 * the latter from the XDG variables with home-based fallbacks.
 */
#include "paths.h"

#include <cstdlib>
#include <system_error>

namespace murra {

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path; otherwise $HOME, or /tmp when HOME
// is unset or empty, plus the fallback is used, e.g. XDG_DATA_HOME unset and HOME=/home/u gives
// /home/u/.local/share/<identifier>.
fs::path homeBased(const char* variable, const char* fallback, std::string_view identifier) {
  const char* base = std::getenv(variable);
  fs::path root;
  if (base != nullptr && base[0] == '/') {
    root = base;
  } else {
    const char* home = std::getenv("HOME");
    root = fs::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / fallback;
  }
  return root / identifier;
}

}  // namespace

fs::path resourceDir(const fs::path& program) {
  if (const char* override = std::getenv("ORVEX_MURRA_RESOURCE_DIR");
      override != nullptr && override[0] != '\0') {
    return override;
  }
  const fs::path folder = program.parent_path();
  std::error_code error;
  const fs::path installed = folder / ".." / "share" / "orvex-murra";
  // An error while checking counts as absent, so the build-tree layout is used.
  if (fs::is_directory(installed, error)) return installed.lexically_normal();
  return folder / "resources";
}

fs::path cacheDir(std::string_view identifier) {
  return homeBased("XDG_CACHE_HOME", ".cache", identifier);
}

fs::path dataDir(std::string_view identifier) {
  return homeBased("XDG_DATA_HOME", ".local/share", identifier);
}

fs::path programPath(const char* argv0) {
  std::error_code error;
  // /proc/self/exe names the running executable; when it cannot be read, argv0 is made absolute
  // against the working directory.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) return self;
  return fs::absolute(argv0 != nullptr ? argv0 : "orvex-murra", error);
}

}  // namespace murra
