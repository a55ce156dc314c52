// The releases folder (--releases-dir) as the update endpoint reads it: one folder per
// version, named exactly as the version, holding the manifest that `make release` writes and
// the packages it names:
//
//   <dir>/0.3.0/manifest.json
//     {"version": "0.3.0", "notes": "…", "pub_date": "…",
//      "platforms": {"linux-x86_64": {"url": "orvex-murra-0.3.0-linux-x86_64.tar.gz",
//                                     "signature": "<base64 of the minisign signature>"}}}
//   <dir>/0.3.0/orvex-murra-0.3.0-linux-x86_64.tar.gz
//
// A package address in the manifest is a file name in the version's folder (or, instead of
// `platforms`, one `url` and `signature` for every platform). The folder is read on every
// request, so a release copied in is offered at once and one taken out is gone at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "update/semantic_version.h"

namespace murra::cloud {

struct ReleaseOffer {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pubDate;
  std::string file;       // the package's file name in the version's folder
  std::string signature;  // as the manifest has it
};

// The newest release in `dir` with a package for `platform` ("linux-x86_64") that is newer
// than `current`; nullopt when there is none (or no folder). Folders and manifests that do
// not follow the layout are skipped, each with a line on standard error.
std::optional<ReleaseOffer> newestRelease(const std::filesystem::path& dir,
                                          const std::string& platform,
                                          const update::SemanticVersion& current);

// The package `file` of release `version`, when that release's manifest names it for some
// platform and the file is there.
std::optional<std::filesystem::path> releasePackage(const std::filesystem::path& dir,
                                                    const std::string& version,
                                                    const std::string& file);

}  // namespace murra::cloud
