/*
 * Finds, on a shelf directory of version-named folders that each hold a manifest.json, the newest
 * release above the caller's version that has a package for a platform, and maps a requested
 * package file to its path. readShelf walks the folders, readRelease keeps only those whose
 * manifest is an object claiming the folder's own version, and packageEntry picks the platform's
 * entry or the whole manifest. newestRelease then keeps the highest version whose package file and
 * signature are present. releasePackage serves only files that a valid manifest names; rejected
 * folders are reported on stderr.
 */
#include "areas/releases/release_shelf.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

namespace murra::cloud {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// A folder that passed readRelease's checks; the version comes from the folder's name.
struct Release {
  update::SemanticVersion version;
  fs::path folder;
  Json manifest;
};

// A package's file name: one plain, visible name inside the version's folder.
bool plainFileName(const std::string& name) {
  // Rejecting a leading '.' rules out ".", ".." and hidden files, and with no '/' the name cannot
  // leave the version's folder.
  return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void skip(const fs::path& where, const std::string& why) {
  std::cerr << "murra-cloud: releases: skipping " << where.string() << ": " << why << std::endl;
}

std::optional<std::string> textMember(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The manifest of the release in `folder`, when the folder is named as a version and its
// manifest claims that same version.
std::optional<Release> readRelease(const fs::path& folder) {
  const auto version = update::parseVersion(folder.filename().string());
  // Folders not named exactly as a version are dropped silently, unlike the logged failures below.
  if (!version || version->text != folder.filename().string()) return std::nullopt;
  std::ifstream in(folder / "manifest.json", std::ios::binary);
  if (!in) {
    skip(folder, "no manifest.json");
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Without exceptions, bad JSON comes back as a discarded value, which the next check catches.
  Json manifest = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    skip(folder, "manifest.json is not a JSON object");
    return std::nullopt;
  }
  // A missing or non-string "version" gives nullopt, which never equals the folder's version.
  if (textMember(manifest, "version") != version->text) {
    skip(folder, "manifest.json names another version than its folder");
    return std::nullopt;
  }
  return Release{*version, folder, std::move(manifest)};
}

std::vector<Release> readShelf(const fs::path& dir) {
  std::vector<Release> releases;
  std::error_code error;
  // An error opening or advancing the directory ends the walk, so a missing shelf gives no
  // releases.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_directory(error)) continue;
    if (auto release = readRelease(it->path())) releases.push_back(std::move(*release));
  }
  return releases;
}

// The package entry for `platform`: its member of `platforms`, or the manifest itself when it
// has one package for every platform.
const Json* packageEntry(const Json& manifest, const std::string& platform) {
  const auto platforms = manifest.find("platforms");
  // Without "platforms" the manifest is a single package for every platform; a "platforms" value
  // that is not an object offers none.
  if (platforms == manifest.end()) return &manifest;
  if (!platforms->is_object()) return nullptr;
  const auto entry = platforms->find(platform);
  return entry != platforms->end() && entry->is_object() ? &*entry : nullptr;
}

// Every file name a manifest names as a package.
std::vector<std::string> packageFiles(const Json& manifest) {
  std::vector<std::string> files;
  // Both the top-level "url" and every platform's "url" count, so releasePackage accepts any of
  // them.
  if (auto url = textMember(manifest, "url")) files.push_back(*url);
  const auto platforms = manifest.find("platforms");
  if (platforms != manifest.end() && platforms->is_object()) {
    for (const auto& [platform, entry] : platforms->items()) {
      if (!entry.is_object()) continue;
      if (auto url = textMember(entry, "url")) files.push_back(*url);
    }
  }
  return files;
}

}  // namespace

std::optional<ReleaseOffer> newestRelease(const fs::path& dir, const std::string& platform,
                                          const update::SemanticVersion& current) {
  std::optional<ReleaseOffer> best;
  std::optional<update::SemanticVersion> bestVersion;
  for (const Release& release : readShelf(dir)) {
    // Only strictly newer versions count: with current 1.2.0 and folders 1.1.0, 1.3.0, 1.4.0, the
    // 1.1.0 folder is skipped, 1.3.0 is taken, and 1.4.0 replaces it. Among equal versions the
    // first one read wins.
    if (update::compareVersions(release.version, current) <= 0) continue;
    if (bestVersion && update::compareVersions(release.version, *bestVersion) <= 0) continue;
    const Json* entry = packageEntry(release.manifest, platform);
    if (entry == nullptr) continue;
    const auto file = textMember(*entry, "url");
    const auto signature = textMember(*entry, "signature");
    if (!file || !plainFileName(*file) || !signature || signature->empty()) {
      skip(release.folder, "the package for " + platform + " has no file name and signature");
      continue;
    }
    std::error_code error;
    // A filesystem error counts as a missing package.
    if (!fs::is_regular_file(release.folder / *file, error)) {
      skip(release.folder, "the package " + *file + " is missing");
      continue;
    }
    bestVersion = release.version;
    best = ReleaseOffer{release.version.text, textMember(release.manifest, "notes"),
                        textMember(release.manifest, "pub_date"), *file, *signature};
  }
  return best;
}

std::optional<fs::path> releasePackage(const fs::path& dir, const std::string& version,
                                       const std::string& file) {
  // The version is held to the same rule as a file name, so dir / version stays on the shelf.
  if (!plainFileName(version) || !plainFileName(file)) return std::nullopt;
  const auto release = readRelease(dir / version);
  if (!release) return std::nullopt;
  for (const std::string& named : packageFiles(release->manifest)) {
    std::error_code error;
    if (named == file && fs::is_regular_file(release->folder / file, error)) {
      return release->folder / file;
    }
  }
  return std::nullopt;
}

}  // namespace murra::cloud
