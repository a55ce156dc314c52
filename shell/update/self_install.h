// Installing a verified package on Linux: a per-user installation folder holds one folder
// per version under versions/, a `current` link to the running one, and a desktop entry that
// starts <root>/current/bin/orvex-murra.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "../common/result.h"

namespace murra::update {

struct Installation {
  std::filesystem::path root;            // holds versions/ and current
  std::filesystem::path runningVersion;  // the version folder of the running program
};

inline constexpr std::string_view kProgramName = "orvex-murra";
inline constexpr std::string_view kDesktopEntryName = "de.orvex.murra.desktop";

// Finds the installation of the program at `program` (resolved through links). Fails with a
// clear text when the program is not a per-user installation or the user cannot write it.
Result<Installation, std::string> locateInstallation(const std::filesystem::path& program);

// Unpacks `package` (a .tar.gz of a version folder) beside the running version, checks it,
// writes the desktop entry and switches `current` to it. Any failure leaves the running
// installation as it was. The replaced version stays until remove_superseded() runs in the
// new program.
Result<void, std::string> installPackage(const Installation& installation, std::string_view version,
                                         std::string_view package,
                                         const std::filesystem::path& applicationsDir);

// Replaces this process with <root>/current/bin/orvex-murra, given the same arguments. Only
// returns on failure: the link is switched back to `installation.running_version` and the
// reason is answered.
std::string restartIntoCurrent(const Installation& installation);

// Removes the version folder that the last install replaced, when the program at
// `installation` is the current version.
void removeSuperseded(const Installation& installation);

}  // namespace murra::update
