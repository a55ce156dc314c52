/*
 * Tests newestRelease and releasePackage against release folders written to disk for each test.
 * Shelf owns a fresh temporary directory and deletes it with its contents when it goes out of
 * scope. add writes one version folder with a manifest and package files. manifestFor builds a
 * one-platform manifest whose signature is "sig-" plus the version, so an offer shows which
 * manifest it came from.
 */
#include "areas/releases/release_shelf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

namespace murra::cloud {

namespace fs = std::filesystem;

namespace {

class Shelf {
 public:
  Shelf() {
    std::string pattern = (fs::temp_directory_path() / "murra-shelf-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer with a unique suffix and creates the
    // directory, so each Shelf starts empty; pattern.data() is writable because pattern is a
    // non-const std::string.
    dir_ = ::mkdtemp(pattern.data());
  }
  ~Shelf() {
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Copying is deleted so that only one destructor removes the folder.
  Shelf(const Shelf&) = delete;
  Shelf& operator=(const Shelf&) = delete;

  // A release folder `folder` whose manifest is `manifest`, with the package files `files`.
  void add(const std::string& folder, const nlohmann::json& manifest,
           const std::vector<std::string>& files) {
    fs::create_directories(dir_ / folder);
    // Each std::ofstream here is a temporary that is flushed and closed at the end of its
    // statement, so the files are complete before newestRelease reads them.
    std::ofstream(dir_ / folder / "manifest.json") << manifest.dump();
    // Package contents are never checked, only that the named file exists.
    for (const auto& file : files) std::ofstream(dir_ / folder / file) << "package " << file;
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

nlohmann::json manifestFor(const std::string& version, const std::string& platform,
                           const std::string& file) {
  return {{"version", version},
          {"platforms", {{platform, {{"url", file}, {"signature", "sig-" + version}}}}}};
}

// The result is dereferenced without a check, so every version text in these tests must parse.
update::SemanticVersion version(const std::string& text) { return *update::parseVersion(text); }

}  // namespace

TEST(ReleaseShelf, OffersTheNewestReleaseWithAPackageForThePlatform) {
  Shelf shelf;
  shelf.add("0.2.4", manifestFor("0.2.4", "linux-x86_64", "a.tar.gz"), {"a.tar.gz"});
  shelf.add("0.3.0-rc.1", manifestFor("0.3.0-rc.1", "linux-x86_64", "rc.tar.gz"), {"rc.tar.gz"});
  shelf.add("0.3.0", manifestFor("0.3.0", "linux-x86_64", "b.tar.gz"), {"b.tar.gz"});
  // Newer, but each unusable for linux-x86_64.
  shelf.add("0.4.0", manifestFor("0.4.0", "linux-aarch64", "c.tar.gz"), {"c.tar.gz"});
  // The manifest names gone.tar.gz, but no such file is written.
  shelf.add("0.5.0", manifestFor("0.5.0", "linux-x86_64", "gone.tar.gz"), {});
  // The folder is named 0.6.0 while its manifest says 0.6.1.
  shelf.add("0.6.0", manifestFor("0.6.1", "linux-x86_64", "d.tar.gz"), {"d.tar.gz"});
  // The package address points outside the version's folder.
  shelf.add("0.7.0", manifestFor("0.7.0", "linux-x86_64", "../a.tar.gz"), {});
  // Folder and version both start with v; no case below expects 0.8.0 to be offered.
  shelf.add("v0.8.0", manifestFor("v0.8.0", "linux-x86_64", "e.tar.gz"), {"e.tar.gz"});

  struct Case {
    std::string platform, current;
    std::optional<std::string> offered;
  };
  // Two examples: at 0.3.0-rc.0, the rc.1 release is also newer, but 0.3.0 ranks above it.
  // linux-aarch64 gets 0.4.0 because that is the only release with an aarch64 package.
  for (const Case& c : std::vector<Case>{{"linux-x86_64", "0.2.4", "0.3.0"},
                                         {"linux-x86_64", "0.3.0-rc.0", "0.3.0"},
                                         {"linux-x86_64", "0.3.0", std::nullopt},
                                         {"linux-x86_64", "9.0.0", std::nullopt},
                                         {"linux-aarch64", "0.2.4", "0.4.0"},
                                         {"darwin-x86_64", "0.2.4", std::nullopt}}) {
    const auto offer = newestRelease(shelf.dir(), c.platform, version(c.current));
    // Comparing the two optionals checks in one step both whether an offer exists and which
    // version it is.
    EXPECT_EQ(offer ? std::optional(offer->version) : std::nullopt, c.offered)
        << c.platform << " at " << c.current;
  }
  const auto offer = newestRelease(shelf.dir(), "linux-x86_64", version("0.2.4"));
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->file, "b.tar.gz");
  EXPECT_EQ(offer->signature, "sig-0.3.0");
  // manifestFor writes no notes, so none may appear in the offer.
  EXPECT_FALSE(offer->notes);
}

TEST(ReleaseShelf, ReadsOnePackageForEveryPlatformAndTheNotes) {
  Shelf shelf;
  shelf.add("1.0.0",
            {{"version", "1.0.0"},
             {"notes", "Neu"},
             {"pub_date", "2026-12-01T10:00:00Z"},
             {"url", "all.tar.gz"},
             {"signature", "sig"}},
            {"all.tar.gz"});
  // The top-level url and signature serve every platform, so linux-aarch64 gets the package as
  // well.
  const auto offer = newestRelease(shelf.dir(), "linux-aarch64", version("0.2.4"));
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->file, "all.tar.gz");
  EXPECT_EQ(offer->notes, "Neu");
  EXPECT_EQ(offer->pubDate, "2026-12-01T10:00:00Z");
}

TEST(ReleaseShelf, NothingWithoutAFolder) {
  // A missing folder gives an empty result rather than an exception.
  EXPECT_FALSE(newestRelease("/nonexistent/murra-releases", "linux-x86_64", version("0.1.0")));
  EXPECT_FALSE(releasePackage("/nonexistent/murra-releases", "0.3.0", "b.tar.gz"));
}

TEST(ReleaseShelf, HandsOutOnlyPackagesAManifestNames) {
  Shelf shelf;
  // The file "other" lies in the folder, but the manifest does not name it.
  shelf.add("0.3.0", manifestFor("0.3.0", "linux-x86_64", "b.tar.gz"), {"b.tar.gz", "other"});
  const auto package = releasePackage(shelf.dir(), "0.3.0", "b.tar.gz");
  ASSERT_TRUE(package);
  EXPECT_EQ(package->string(), (shelf.dir() / "0.3.0/b.tar.gz").string());
  // Each of these must be refused: an unnamed file, the manifest itself, a path that climbs out
  // and back in, a folder outside the shelf, and a version that has no folder.
  for (const auto& [folder, file] :
       std::vector<std::pair<std::string, std::string>>{{"0.3.0", "other"},
                                                        {"0.3.0", "manifest.json"},
                                                        {"0.3.0", "../0.3.0/b.tar.gz"},
                                                        {"..", "b.tar.gz"},
                                                        {"0.2.0", "b.tar.gz"}}) {
    EXPECT_FALSE(releasePackage(shelf.dir(), folder, file)) << folder << "/" << file;
  }
}

}  // namespace murra::cloud
