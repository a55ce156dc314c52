#include "release_manifest.h"

#include <nlohmann/json.hpp>

namespace murra::update {

namespace {

using Result = Outcome<std::optional<Release>>;

std::optional<std::string> optional_string(const nlohmann::json& object, const char* key,
                                           bool* malformed) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) {
    *malformed = true;
    return std::nullopt;
  }
  return found->get<std::string>();
}

}  // namespace

Result read_manifest(std::string_view body, std::string_view platform_key,
                     const SemanticVersion& current) {
  const nlohmann::json manifest = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    return Result::failure("the release manifest is not a JSON object");
  }
  bool malformed = false;
  const auto version_text = optional_string(manifest, "version", &malformed);
  if (!version_text) return Result::failure("the release manifest has no version");
  const auto version = parse_version(*version_text);
  if (!version) {
    return Result::failure("the release manifest has an invalid version: " + *version_text);
  }
  if (compare_versions(*version, current) <= 0) return Result::success(std::nullopt);

  Release release;
  release.version = version->text;
  release.notes = optional_string(manifest, "notes", &malformed);
  release.pub_date = optional_string(manifest, "pub_date", &malformed);
  if (malformed) return Result::failure("the release manifest has a member of the wrong type");

  const nlohmann::json* package = &manifest;
  const auto platforms = manifest.find("platforms");
  if (platforms != manifest.end() && !platforms->is_null()) {
    if (!platforms->is_object()) {
      return Result::failure("the release manifest's platforms are not an object");
    }
    const auto entry = platforms->find(std::string(platform_key));
    if (entry == platforms->end() || !entry->is_object()) {
      return Result::failure("the release manifest offers no package for " +
                             std::string(platform_key));
    }
    package = &*entry;
  }
  const auto url = optional_string(*package, "url", &malformed);
  const auto signature = optional_string(*package, "signature", &malformed);
  if (malformed || !url || !signature || url->empty() || signature->empty()) {
    return Result::failure("the release manifest has no package address and signature for " +
                           std::string(platform_key));
  }
  release.url = *url;
  release.signature = *signature;
  return Result::success(std::move(release));
}

}  // namespace murra::update
