/*
 * Parses MAJOR.MINOR.PATCH text with optional -prerelease and +build parts into a SemanticVersion,
 * and ranks two versions by precedence. parseVersion cuts off the build part first, then the
 * pre-release part, and then requires exactly three numeric fields. Small helpers check digit
 * runs, identifier characters and leading zeros. compareVersions orders by the three numbers
 * first, then ranks a release above its pre-releases, then compares pre-release identifiers pair
 * by pair. Build identifiers are only checked for their characters and survive only inside `text`.
 */
#include "semantic_version.h"

#include <algorithm>
#include <charconv>

namespace murra::update {

namespace {

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifierCharacters(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Rejects empty text, non-digits and leading zeros such as "01"; a lone "0" passes. from_chars
// reports out-of-range above 2^64-1, so "18446744073709551616" also gives nullopt.
std::optional<std::uint64_t> numeric(std::string_view text) {
  if (!allDigits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Always yields at least one part. Empty input gives one empty part, and "a..b" gives "a", "",
// "b", so empty identifiers reach the callers, which reject them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::optional<SemanticVersion> parseVersion(std::string_view text) {
  // The stored text keeps the build part but drops the leading "v": "v1.2.3+x" is stored as
  // "1.2.3+x".
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
  SemanticVersion version;
  version.text = std::string(text);

  std::string_view core = text;
  // The build part is cut first because it may itself hold '-'. For "1.0.0-rc.1+b-7", the dash
  // search below then sees only "1.0.0-rc.1".
  const std::size_t plus = core.find('+');
  if (plus != std::string_view::npos) {
    for (std::string_view part : split(core.substr(plus + 1), '.')) {
      if (!identifierCharacters(part)) return std::nullopt;
    }
    core = core.substr(0, plus);
  }
  // Only the first dash splits; later dashes belong to the pre-release, so "1.0.0-x-y" has the
  // single identifier "x-y".
  const std::size_t dash = core.find('-');
  if (dash != std::string_view::npos) {
    for (std::string_view part : split(core.substr(dash + 1), '.')) {
      if (!identifierCharacters(part)) return std::nullopt;
      if (allDigits(part) && !numeric(part)) return std::nullopt;  // leading zero
      version.prerelease.emplace_back(part);
    }
    core = core.substr(0, dash);
  }
  const std::vector<std::string_view> numbers = split(core, '.');
  if (numbers.size() != 3) return std::nullopt;
  const auto major = numeric(numbers[0]);
  const auto minor = numeric(numbers[1]);
  const auto patch = numeric(numbers[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

int compareVersions(const SemanticVersion& a, const SemanticVersion& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A release ranks above any of its pre-releases.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    if (a.prerelease.empty() == b.prerelease.empty()) return 0;
    return a.prerelease.empty() ? 1 : -1;
  }
  // Identifiers are compared in pairs up to the shorter list; if all pairs match, the longer list
  // ranks higher, so 1.0.0-alpha < 1.0.0-alpha.1.
  const std::size_t shared = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < shared; ++i) {
    const std::string& x = a.prerelease[i];
    const std::string& y = b.prerelease[i];
    const bool xNumber = allDigits(x);
    const bool yNumber = allDigits(y);
    if (xNumber && yNumber) {
      // Parsed numeric identifiers have no leading zeros, so a shorter digit string is the smaller
      // number and equal lengths compare as text: "9" < "10" by length, "12" < "19" by characters.
      // No conversion takes place, so long numbers cannot overflow.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
    } else if (xNumber != yNumber) {
      return xNumber ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    } else if (x != y) {
      // Alphanumeric identifiers compare by byte order, so "RC" sorts before "alpha".
      return x < y ? -1 : 1;
    }
  }
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

}  // namespace murra::update
