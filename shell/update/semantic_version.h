// Semantic versions and their precedence, to decide whether an offered release is newer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murra::update {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers after "-"
  std::string text;                     // the version as written, without a leading "v"
};

// MAJOR.MINOR.PATCH with optional -prerelease and +build; a leading "v" is allowed.
std::optional<SemanticVersion> parseVersion(std::string_view text);

// Negative, zero or positive as `a` has lower, equal or higher precedence than `b`
// (build metadata is ignored).
int compareVersions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace murra::update
