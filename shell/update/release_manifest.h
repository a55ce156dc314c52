// The release manifest the update endpoint answers with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "../common/result.h"
#include "semantic_version.h"

namespace murra::update {

struct Release {
  std::string version;               // as offered, without a leading "v"
  std::optional<std::string> notes;  // release notes, when the manifest has them
  std::optional<std::string> pubDate;
  std::string url;        // the package's download address
  std::string signature;  // base64 of the package's minisign signature file
};

// Reads a manifest: `version`, `notes`, `pub_date`, and either `platforms` keyed by
// `platform_key` ("linux-x86_64") or one `url` and `signature` for every platform. Answers
// nothing when the offered version is not newer than `current`.
Result<std::optional<Release>, std::string> readManifest(std::string_view body,
                                                         std::string_view platformKey,
                                                         const SemanticVersion& current);

}  // namespace murra::update
