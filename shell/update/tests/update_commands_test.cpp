// update_check and update_install against a real local HTTP server, with packages signed by
// minisign and a per-user installation in a temporary folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "local_http_server.h"
#include "test_files.h"
#include "update_commands.h"

namespace murra {
namespace {

namespace fs = std::filesystem;
using update::testing::LocalHttpServer;
using update::testing::Route;
using update::testing::ScratchFolder;

// The address check() is expected to request for this fixture: the server's base URL, /updates,
// the Linux target and arch, and the running version 0.2.4 from settings(). Tests that serve a
// manifest or a 204 put their route here.
constexpr const char* kEndpoint = "/updates/linux/x86_64/0.2.4";

// Each test gets its own scratch folder, a fresh key pair named release, a local HTTP server and a
// per-user installation under install/. UpdateCommands objects are built per test from settings().
class UpdateCommandsTest : public ::testing::Test {
 protected:
  // Builds the self-updating layout that install looks for: the program under versions/0.2.4/bin
  // and current as a link to that version folder. expectInstallationUntouched compares against
  // exactly this state.
  void SetUp() override {
    key_ = update::testing::makeKey(folder_.path(), "release");
    root_ = folder_.path() / "install";
    update::testing::writeBytes(root_ / "versions" / "0.2.4" / "bin" / "orvex-murra",
                                "#!/bin/sh\nexit 0\n", true);
    // The link target is relative, so expectInstallationUntouched compares read_symlink against
    // the same relative text "versions/0.2.4".
    fs::create_directory_symlink("versions/0.2.4", root_ / "current");
  }

  // programPath inside the installation lets install treat it as self-updating. applicationsDir
  // keeps the desktop entry inside the scratch folder, so a test can check that it was never
  // written.
  UpdateSettings settings(PlatformProfile profile = linuxProfile()) const {
    UpdateSettings s;
    s.serviceBaseUrl = server_.baseUrl();
    s.currentVersion = "0.2.4";
    s.profile = std::move(profile);
    s.publicKey = key_.setting;
    s.userAgent = "OrvexMurraTest/0.2.4";
    s.programPath = root_ / "versions" / "0.2.4" / "bin" / "orvex-murra";
    s.applicationsDir = folder_.path() / "applications";
    return s;
  }

  // A package of version `version`, served at /packages/<name>; answers its signature,
  // made by the release step.
  std::string publishPackage(const std::string& version, const std::string& name,
                             const update::testing::TestKey& key) {
    // Each package gets its own source folder, package-<name>, so several packages in one test do
    // not share files.
    const fs::path source = folder_.path() / ("package-" + name);
    update::testing::writeBytes(source / "bin" / "orvex-murra", "#!/bin/sh\necho " + version + "\n",
                                true);
    const std::string bytes = update::testing::packFolder(source);
    // release() signs the archive at <folder>.tar.gz, the same file later tests read back with
    // readBytes to serve altered copies.
    const fs::path file = source.string() + ".tar.gz";
    const std::string signature = update::testing::release(key, file, version);
    // A later setRoute with the same path replaces this answer, as
    // RefusesTamperedAndForeignPackages does with flipped bytes.
    server_.setRoute("/packages/" + name, {200, bytes, "application/octet-stream"});
    return signature;
  }

  // Serves a manifest in the platforms form at kEndpoint. It points at /packages/<package> with
  // `signature`, and leaves notes out entirely when there are none. check() reads only the
  // manifest, so tests that never install pass placeholders such as "p" and "sig".
  void offer(const std::string& version, const std::optional<std::string>& notes,
             const std::string& package, const std::string& signature) {
    Json manifest = Json::object();
    manifest["version"] = version;
    if (notes) manifest["notes"] = *notes;
    manifest["pub_date"] = "2026-12-01T10:00:00Z";
    // The Linux profile's target and arch join to linux-x86_64. An entry under any other key would
    // leave readManifest without a package for this platform.
    manifest["platforms"]["linux-x86_64"] = {{"url", server_.baseUrl() + "/packages/" + package},
                                             {"signature", signature}};
    server_.setRoute(kEndpoint, {200, manifest.dump()});
  }

  // The running installation is exactly as set up: same link, one version, no leftovers.
  void expectInstallationUntouched() const {
    EXPECT_EQ(fs::read_symlink(root_ / "current"), "versions/0.2.4");
    std::size_t versions = 0;
    // Counts the entries instead of naming them, so any extra version folder left by a refused
    // install fails the test.
    for (const auto& entry : fs::directory_iterator(root_ / "versions")) {
      (void)entry;
      ++versions;
    }
    EXPECT_EQ(versions, 1u);
    // rfind(prefix, 0) answers 0 only when the name starts with .update-, so every such entry in
    // the root counts as a leftover.
    for (const auto& entry : fs::directory_iterator(root_)) {
      EXPECT_NE(entry.path().filename().string().rfind(".update-", 0), 0u) << entry.path();
    }
  }

  // Answers the error text, or its JSON dump when it isn't a string. On success it records a
  // failure and answers an empty string, so the caller's comparison fails as well.
  static std::string errorOf(const CommandResult& result) {
    if (result.isOk()) {
      ADD_FAILURE() << "succeeded with " << result.value().dump();
      return {};
    }
    return result.error().is_string() ? result.error().get<std::string>() : result.error().dump();
  }

  // Declared first, so the folder exists before the key files and installation are made in it and
  // outlives them.
  ScratchFolder folder_;
  LocalHttpServer server_;
  update::testing::TestKey key_;
  fs::path root_;
};

// A 204 answer means no update: check answers null, and install fails without any request, so
// exactly one request reaches the server.
TEST_F(UpdateCommandsTest, NoContentMeansNoUpdate) {
  server_.setRoute(kEndpoint, {204, ""});
  UpdateCommands commands(settings());
  const CommandResult result = commands.check();
  ASSERT_TRUE(result.isOk()) << result.value().dump();
  EXPECT_TRUE(result.value().is_null());
  EXPECT_EQ(errorOf(commands.install()), "no update is waiting");

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/updates/linux/x86_64/0.2.4");
  EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
  EXPECT_EQ(requests[0].headers.at("user-agent"), "OrvexMurraTest/0.2.4");
}

TEST_F(UpdateCommandsTest, MacProfileAsksForDarwin) {
  server_.setRoute("/updates/darwin/x86_64/0.2.4", {204, ""});
  UpdateCommands commands(settings(macosProfile()));
  ASSERT_TRUE(commands.check().isOk());
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "/updates/darwin/x86_64/0.2.4");
}

// One commands object serves every check, so each check replaces what the previous one stored.
// Equal and older versions answer null, while absent notes come back as JSON null.
TEST_F(UpdateCommandsTest, OffersOnlyNewerVersions) {
  UpdateCommands commands(settings());
  for (const char* version : {"0.2.4", "0.2.3", "0.1.9"}) {
    offer(version, "notes", "p", "sig");
    const CommandResult result = commands.check();
    ASSERT_TRUE(result.isOk()) << version << ": " << result.value().dump();
    EXPECT_TRUE(result.value().is_null()) << version;
  }
  offer("0.3.0", std::nullopt, "p", "sig");
  const CommandResult newer = commands.check();
  ASSERT_TRUE(newer.isOk());
  EXPECT_EQ(newer.value().dump(), R"({"version":"0.3.0","notes":null})");
  offer("0.3.1", "Schneller", "p", "sig");
  EXPECT_EQ(commands.check().value().dump(), R"({"version":"0.3.1","notes":"Schneller"})");
}

// install looks only at the stored update, so with nothing stored it fails before building a
// facility or making a request.
TEST_F(UpdateCommandsTest, InstallBeforeAnyCheckFindsNothing) {
  UpdateCommands commands(settings());
  EXPECT_EQ(errorOf(commands.install()), "no update is waiting");
  EXPECT_TRUE(server_.requests().empty());
}

// install takes the update out of the pending state before downloading, so a failed verification
// leaves nothing waiting until check stores it again.
TEST_F(UpdateCommandsTest, ABadSignatureTakesTheUpdateUntilTheNextCheck) {
  const std::string good = publishPackage("0.3.0", "good", key_);
  // Another package's signature: right key, wrong bytes.
  publishPackage("0.3.0", "bad", key_);
  // The "bad" package is served with the "good" package's signature: same key and signed version,
  // different bytes.
  offer("0.3.0", "n", "bad", good);
  UpdateCommands commands(settings());
  ASSERT_TRUE(commands.check().isOk());
  EXPECT_EQ(errorOf(commands.install()), "the update package does not match its signature");
  EXPECT_EQ(errorOf(commands.install()), "no update is waiting");
  expectInstallationUntouched();

  const CommandResult again = commands.check();
  ASSERT_TRUE(again.isOk());
  EXPECT_EQ(again.value().dump(), R"({"version":"0.3.0","notes":"n"})");
}

// A successful check that finds nothing resets the stored update, so install has nothing to take.
TEST_F(UpdateCommandsTest, ACheckFindingNothingForgetsTheEarlierUpdate) {
  offer("0.3.0", "n", "p", "sig");
  UpdateCommands commands(settings());
  ASSERT_FALSE(commands.check().value().is_null());
  server_.setRoute(kEndpoint, {204, ""});
  ASSERT_TRUE(commands.check().value().is_null());
  EXPECT_EQ(errorOf(commands.install()), "no update is waiting");
}

// A failed check returns before storing, so the 0.3.0 found earlier stays pending. The offered
// package "missing" has no route, and reaching that 404 shows install still had an update to take.
TEST_F(UpdateCommandsTest, AFailedCheckKeepsTheEarlierUpdate) {
  offer("0.3.0", "n", "missing", "sig");
  UpdateCommands commands(settings());
  ASSERT_FALSE(commands.check().value().is_null());
  server_.setRoute(kEndpoint, {500, "broken"});
  EXPECT_EQ(errorOf(commands.check()), "the update endpoint answered with status 500");
  // Still waiting: the install gets as far as the download.
  EXPECT_EQ(errorOf(commands.install()), "the update download answered with status 404");
}

// Three refusals at verification. Each case checks again so that an update is waiting, and after
// every refusal the installation is as set up and no desktop entry was written.
TEST_F(UpdateCommandsTest, RefusesTamperedAndForeignPackages) {
  update::testing::TestKey stranger = update::testing::makeKey(folder_.path(), "stranger");
  struct Case {
    const char* name;
    std::string package;
    std::string signature;
    const char* error;
  };
  const std::string foreign = publishPackage("0.3.0", "foreign", stranger);
  const std::string genuine = publishPackage("0.3.0", "tampered", key_);
  Route route = {200, update::testing::readBytes(folder_.path() / "package-tampered.tar.gz"),
                 "application/octet-stream"};
  // Flips one bit in the middle of the archive after it was signed, so the genuine signature no
  // longer matches the served bytes.
  route.body[route.body.size() / 2] ^= 0x20;
  server_.setRoute("/packages/tampered", route);
  const Case cases[] = {
      {"tampered", "tampered", genuine, "the update package does not match its signature"},
      {"other key", "foreign", foreign, "the update was signed with a different key"},
      {"not a signature", "foreign", "bm90IGEgc2lnbmF0dXJl",
       "the update signature is not a minisign signature"},
  };
  UpdateCommands commands(settings());
  for (const Case& c : cases) {
    offer("0.3.0", std::nullopt, c.package, c.signature);
    ASSERT_TRUE(commands.check().isOk()) << c.name;
    EXPECT_EQ(errorOf(commands.install()), c.error) << c.name;
    expectInstallationUntouched();
  }
  EXPECT_FALSE(fs::exists(folder_.path() / "applications"));
}

// The version to install comes from the signature's trusted comment, not the manifest. Each case
// offers a version its signature does not vouch for, and no folder for the offered version may
// appear.
TEST_F(UpdateCommandsTest, InstallsOnlyTheVersionItsSignatureVouchesFor) {
  struct Case {
    const char* name;
    const char* signedAs;  // nullptr: minisign's own trusted comment, without a version
    const char* offered;
  };
  const Case cases[] = {
      {"an old package offered as a new version", "0.1.0", "9.9.9"},
      {"a newer package offered as another version", "9.9.9", "0.3.0"},
      {"a package signed without a version", nullptr, "0.3.0"},
  };
  UpdateCommands commands(settings());
  for (const Case& c : cases) {
    const std::string name = c.signedAs ? c.signedAs : "unversioned";
    // Packages are named after their signed version, so each case gets its own route and folder.
    // The unversioned one is built as 0.3.0, then signed again with sign(), whose trusted comment
    // carries no version.
    std::string signature = publishPackage(c.signedAs ? c.signedAs : "0.3.0", name, key_);
    if (!c.signedAs) {
      signature = update::testing::sign(key_, folder_.path() / ("package-" + name + ".tar.gz"));
    }
    offer(c.offered, std::nullopt, name, signature);
    ASSERT_TRUE(commands.check().isOk()) << c.name;
    EXPECT_EQ(errorOf(commands.install()), "invalid_version") << c.name;
    expectInstallationUntouched();
    EXPECT_FALSE(fs::exists(root_ / "versions" / c.offered)) << c.name;
  }
}

// With the limit at 64 × 1024 = 65536 bytes, a manifest carrying 70 KiB of notes must be refused
// by check, and the error names the limit.
TEST_F(UpdateCommandsTest, RefusesAnOversizedManifest) {
  UpdateSettings limited = settings();
  limited.maxManifestBytes = 64 * 1024;
  Json manifest = {{"version", "0.3.0"},
                   {"notes", std::string(70 * 1024, 'n')},
                   {"url", "u"},
                   {"signature", "s"}};
  server_.setRoute(kEndpoint, {200, manifest.dump()});
  UpdateCommands commands(limited);
  const std::string error = errorOf(commands.check());
  EXPECT_NE(error.find("is larger than 65536 bytes"), std::string::npos) << error;
}

// Port 1 on loopback is expected to refuse the connection. An empty key fails in
// UpdateFacility::create before any request. A file: base URL must also end in an error containing
// "failed".
TEST_F(UpdateCommandsTest, ReportsUnreachableEndpointsAndUnusableSettings) {
  UpdateSettings unreachable = settings();
  unreachable.serviceBaseUrl = "http://127.0.0.1:1";
  EXPECT_NE(errorOf(UpdateCommands(unreachable).check()).find("failed"), std::string::npos);

  UpdateSettings noKey = settings();
  noKey.publicKey = "";
  EXPECT_EQ(errorOf(UpdateCommands(noKey).check()), "the update public key is not base64");

  UpdateSettings fileScheme = settings();
  fileScheme.serviceBaseUrl = "file:///etc";
  EXPECT_NE(errorOf(UpdateCommands(fileScheme).check()).find("failed"), std::string::npos);
}

// A program outside the versions/<version>/bin layout is refused by install before the download,
// so /packages/good is never requested.
TEST_F(UpdateCommandsTest, AnInstallationItCannotUpdateSaysSo) {
  const std::string signature = publishPackage("0.3.0", "good", key_);
  offer("0.3.0", std::nullopt, "good", signature);
  UpdateSettings systemCopy = settings();
  systemCopy.programPath = folder_.path() / "usr" / "bin" / "orvex-murra";
  update::testing::writeBytes(systemCopy.programPath, "#!/bin/sh\n", true);
  UpdateCommands commands(systemCopy);
  ASSERT_TRUE(commands.check().isOk());
  const std::string error = errorOf(commands.install());
  EXPECT_NE(error.find("updates come through the package manager"), std::string::npos) << error;
  // Nothing was downloaded.
  for (const auto& request : server_.requests()) EXPECT_NE(request.target, "/packages/good");
}

// The package route holds its answer for 3 s, and the package is signed by a stranger, so the
// first install ends in a key error instead of restarting the test process. Meanwhile a second
// install finds nothing, and a check completes and stores a fresh update, which a third install
// takes and refuses the same way.
TEST_F(UpdateCommandsTest, ADownloadHoldsUpNeitherChecksNorASecondInstall) {
  update::testing::TestKey stranger = update::testing::makeKey(folder_.path(), "stranger");
  const std::string signature = publishPackage("0.3.0", "slow", stranger);
  Route slow = {200, update::testing::readBytes(folder_.path() / "package-slow.tar.gz"),
                "application/octet-stream", std::chrono::milliseconds(3000)};
  server_.setRoute("/packages/slow", slow);
  offer("0.3.0", std::nullopt, "slow", signature);
  UpdateCommands commands(settings());
  ASSERT_TRUE(commands.check().isOk());

  std::atomic<bool> firstDone = false;
  std::string firstError;
  std::thread first([&] {
    firstError = errorOf(commands.install());
    firstDone = true;
  });
  // Once the download has reached the server, the first install has taken the update.
  const auto downloading = [&] {
    for (const auto& request : server_.requests()) {
      if (request.target == "/packages/slow") return true;
    }
    return false;
  };
  // Polls up to 500 × 20 ms = 10 s for the download to reach the server; only from then on has the
  // first install emptied the pending state.
  for (int attempt = 0; attempt < 500 && !downloading(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(downloading());
  // A second install finds nothing waiting.
  EXPECT_EQ(errorOf(commands.install()), "no update is waiting");
  // A check runs to its end while the download goes on, and stores what it found.
  const CommandResult during = commands.check();
  // The check finished while the download was still held back, so the pending state is not locked
  // during the first install's network work.
  EXPECT_FALSE(firstDone);
  EXPECT_EQ(during.value().dump(), R"({"version":"0.3.0","notes":null})");
  first.join();
  EXPECT_EQ(firstError, "the update was signed with a different key");
  EXPECT_EQ(errorOf(commands.install()), "the update was signed with a different key");
  expectInstallationUntouched();
}

}  // namespace
}  // namespace murra
