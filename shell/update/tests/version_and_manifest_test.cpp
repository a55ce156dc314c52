/*
 * Tests version parsing and precedence, and how readManifest picks the offer for one platform key
 * against the running version, using table-driven cases. A valid version has exactly three numeric
 * parts, an optional pre-release and optional build metadata. readManifest succeeds with a release
 * only for versions newer than the running one. It succeeds with no release for equal, older or
 * pre-release versions, and fails with an error text for malformed or incomplete bodies.
 */
#include <gtest/gtest.h>

#include "release_manifest.h"
#include "semantic_version.h"

namespace murra::update {
namespace {

// Adjacent pairs are checked both ways. The list puts pre-releases below their release, compares
// numeric parts as numbers (beta.2 < beta.11, 0.2.5 < 0.10.0) and ranks numeric identifiers below
// alphanumeric ones (alpha.1 < alpha.beta).
TEST(SemanticVersion, OrdersByPrecedence) {
  // Each version is lower than the next.
  const char* ascending[] = {"0.2.3",        "0.2.4-alpha",   "0.2.4-alpha.1", "0.2.4-alpha.beta",
                             "0.2.4-beta.2", "0.2.4-beta.11", "0.2.4-rc.1",    "0.2.4",
                             "0.2.5",        "0.10.0",        "1.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto lower = parseVersion(ascending[i]);
    const auto higher = parseVersion(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i] << " " << ascending[i + 1];
    EXPECT_LT(compareVersions(*lower, *higher), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compareVersions(*higher, *lower), 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // A leading v and build metadata after + do not affect precedence, so these compare equal.
  EXPECT_EQ(compareVersions(*parseVersion("v1.2.3+build.7"), *parseVersion("1.2.3")), 0);
}

TEST(SemanticVersion, RejectsMalformedVersions) {
  // Rejected forms: fewer or more than three parts, leading zeros in a number or in a numeric
  // pre-release part, empty pre-release, build or dot-separated parts, and surrounding path or
  // space characters.
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01",
                           "1.2.3+", "1.2.3-a..b", "../1.2.3", "1.2.3/x", " 1.2.3"}) {
    EXPECT_FALSE(parseVersion(text)) << text;
  }
}

struct ManifestCase {
  const char* name;
  const char* body;
  const char* expected;  // version offered, "" for none, or "!" + part of the error
};

// Every body is read for linux-x86_64 with 0.2.4 running. Both a platforms map and a top-level url
// and signature are accepted, and "v0.2.5" must come back as "0.2.5".
TEST(ReleaseManifest, ReadsTheOfferForThisPlatform) {
  const auto current = *parseVersion("0.2.4");
  const ManifestCase cases[] = {
      {"platforms", R"({"version":"0.3.0","notes":"n","pub_date":"2026-12-01T00:00:00Z",
         "platforms":{"linux-x86_64":{"url":"https://u/l","signature":"s"},
                      "darwin-x86_64":{"url":"https://u/d","signature":"t"}}})",
       "0.3.0"},
      {"single package", R"({"version":"v0.2.5","url":"https://u/p","signature":"s"})", "0.2.5"},
      {"running version", R"({"version":"0.2.4","url":"https://u/p","signature":"s"})", ""},
      {"older version", R"({"version":"0.2.3","url":"https://u/p","signature":"s"})", ""},
      {"pre-release of the running version",
       R"({"version":"0.2.4-rc.1","url":"u","signature":"s"})", ""},
      {"other platform only",
       R"({"version":"0.3.0","platforms":{"darwin-x86_64":{"url":"u","signature":"s"}}})",
       "!no package for linux-x86_64"},
      {"no signature", R"({"version":"0.3.0","url":"https://u/p"})", "!no package address"},
      {"no version", R"({"url":"https://u/p","signature":"s"})", "!no version"},
      {"bad version", R"({"version":"latest","url":"u","signature":"s"})", "!invalid version"},
      {"notes not text", R"({"version":"0.3.0","notes":3,"url":"u","signature":"s"})",
       "!wrong type"},
      {"not JSON", "<html>", "!not a JSON object"},
      {"array", "[]", "!not a JSON object"},
  };
  for (const ManifestCase& c : cases) {
    const auto result = readManifest(c.body, "linux-x86_64", current);
    const std::string expected = c.expected;
    // A leading "!" means readManifest must fail with the rest inside its error. Otherwise it must
    // succeed, and the offered version, or "" when no release is offered, must equal the
    // expectation.
    if (!expected.empty() && expected[0] == '!') {
      ASSERT_FALSE(result) << c.name;
      EXPECT_NE(result.error().find(expected.substr(1)), std::string::npos)
          << c.name << ": " << result.error();
    } else {
      ASSERT_TRUE(result) << c.name << ": " << result.error();
      EXPECT_EQ(result.value() ? result.value()->version : "", expected) << c.name;
    }
  }
}

// Only the asked platform's entry supplies url and signature. Notes given as null read as absent,
// not as a wrong type.
TEST(ReleaseManifest, KeepsNotesAndPackageOfThePlatform) {
  const auto result = readManifest(
      R"({"version":"0.3.0","notes":"Neu","platforms":{"linux-x86_64":{"url":"https://u/l","signature":"s"}}})",
      "linux-x86_64", *parseVersion("0.2.4"));
  ASSERT_TRUE(result && result.value());
  EXPECT_EQ(result.value()->notes, "Neu");
  EXPECT_EQ(result.value()->url, "https://u/l");
  EXPECT_EQ(result.value()->signature, "s");
  const auto withoutNotes =
      readManifest(R"({"version":"0.3.0","notes":null,"url":"u","signature":"s"})", "linux-x86_64",
                   *parseVersion("0.2.4"));
  ASSERT_TRUE(withoutNotes && withoutNotes.value());
  EXPECT_FALSE(withoutNotes.value()->notes);
}

}  // namespace
}  // namespace murra::update
