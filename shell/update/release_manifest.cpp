#include "release_manifest.h"

#include <nlohmann/json.hpp>

namespace murra::update {

namespace {

using Answer = Result<std::optional<Release>, std::string>;

std::optional<std::string> optionalString(const nlohmann::json& object, const char* key,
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

Answer readManifest(std::string_view body, std::string_view platformKey,
                    const SemanticVersion& current) {
  const nlohmann::json manifest = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    return fail("the release manifest is not a JSON object");
  }
  bool malformed = false;
  const auto versionText = optionalString(manifest, "version", &malformed);
  if (!versionText) return fail("the release manifest has no version");
  const auto version = parseVersion(*versionText);
  if (!version) {
    return fail("the release manifest has an invalid version: " + *versionText);
  }
  if (compareVersions(*version, current) <= 0) return Answer::ok(std::nullopt);

  Release release;
  release.version = version->text;
  release.notes = optionalString(manifest, "notes", &malformed);
  release.pubDate = optionalString(manifest, "pub_date", &malformed);
  if (malformed) return fail("the release manifest has a member of the wrong type");

  const nlohmann::json* package = &manifest;
  const auto platforms = manifest.find("platforms");
  if (platforms != manifest.end() && !platforms->is_null()) {
    if (!platforms->is_object()) {
      return fail("the release manifest's platforms are not an object");
    }
    const auto entry = platforms->find(std::string(platformKey));
    if (entry == platforms->end() || !entry->is_object()) {
      return fail("the release manifest offers no package for " + std::string(platformKey));
    }
    package = &*entry;
  }
  const auto url = optionalString(*package, "url", &malformed);
  const auto signature = optionalString(*package, "signature", &malformed);
  if (malformed || !url || !signature || url->empty() || signature->empty()) {
    return fail("the release manifest has no package address and signature for " +
                std::string(platformKey));
  }
  release.url = *url;
  release.signature = *signature;
  return Answer::ok(std::move(release));
}

}  // namespace murra::update
