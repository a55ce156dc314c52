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

constexpr const char* kEndpoint = "/updates/linux/x86_64/0.2.4";

class UpdateCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = update::testing::make_key(folder_.path(), "release");
    root_ = folder_.path() / "install";
    update::testing::write_bytes(root_ / "versions" / "0.2.4" / "bin" / "orvex-murra",
                                 "#!/bin/sh\nexit 0\n", true);
    fs::create_directory_symlink("versions/0.2.4", root_ / "current");
  }

  UpdateSettings settings(PlatformProfile profile = linux_profile()) const {
    UpdateSettings s;
    s.service_base_url = server_.base_url() + "/";
    s.current_version = "0.2.4";
    s.profile = std::move(profile);
    s.public_key = key_.setting;
    s.user_agent = "OrvexMurraTest/0.2.4";
    s.program_path = root_ / "versions" / "0.2.4" / "bin" / "orvex-murra";
    s.applications_dir = folder_.path() / "applications";
    return s;
  }

  // A package of version `version`, served at /packages/<name>; answers its signature.
  std::string publish_package(const std::string& version, const std::string& name,
                              const update::testing::TestKey& key) {
    const fs::path source = folder_.path() / ("package-" + name);
    update::testing::write_bytes(source / "bin" / "orvex-murra",
                                 "#!/bin/sh\necho " + version + "\n", true);
    const std::string bytes = update::testing::pack_folder(source);
    const fs::path file = source.string() + ".tar.gz";
    const std::string signature = update::testing::sign(key, file);
    server_.set_route("/packages/" + name, {200, bytes, "application/octet-stream"});
    return signature;
  }

  void offer(const std::string& version, const std::optional<std::string>& notes,
             const std::string& package, const std::string& signature) {
    Json manifest = Json::object();
    manifest["version"] = version;
    if (notes) manifest["notes"] = *notes;
    manifest["pub_date"] = "2026-12-01T10:00:00Z";
    manifest["platforms"]["linux-x86_64"] = {{"url", server_.base_url() + "/packages/" + package},
                                             {"signature", signature}};
    server_.set_route(kEndpoint, {200, manifest.dump()});
  }

  // The running installation is exactly as set up: same link, one version, no leftovers.
  void expect_installation_untouched() const {
    EXPECT_EQ(fs::read_symlink(root_ / "current"), "versions/0.2.4");
    std::size_t versions = 0;
    for (const auto& entry : fs::directory_iterator(root_ / "versions")) {
      (void)entry;
      ++versions;
    }
    EXPECT_EQ(versions, 1u);
    for (const auto& entry : fs::directory_iterator(root_)) {
      EXPECT_NE(entry.path().filename().string().rfind(".update-", 0), 0u) << entry.path();
    }
  }

  static std::string error_of(const CommandResult& result) {
    EXPECT_FALSE(result.is_ok()) << result.value().dump();
    return result.value().is_string() ? result.value().get<std::string>() : result.value().dump();
  }

  ScratchFolder folder_;
  LocalHttpServer server_;
  update::testing::TestKey key_;
  fs::path root_;
};

TEST_F(UpdateCommandsTest, NoContentMeansNoUpdate) {
  server_.set_route(kEndpoint, {204, ""});
  UpdateCommands commands(settings());
  const CommandResult result = commands.check();
  ASSERT_TRUE(result.is_ok()) << result.value().dump();
  EXPECT_TRUE(result.value().is_null());
  EXPECT_EQ(error_of(commands.install()), "no update is waiting");

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/updates/linux/x86_64/0.2.4");
  EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
  EXPECT_EQ(requests[0].headers.at("user-agent"), "OrvexMurraTest/0.2.4");
}

TEST_F(UpdateCommandsTest, MacProfileAsksForDarwin) {
  server_.set_route("/updates/darwin/x86_64/0.2.4", {204, ""});
  UpdateCommands commands(settings(macos_profile()));
  ASSERT_TRUE(commands.check().is_ok());
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "/updates/darwin/x86_64/0.2.4");
}

TEST_F(UpdateCommandsTest, OffersOnlyNewerVersions) {
  UpdateCommands commands(settings());
  for (const char* version : {"0.2.4", "0.2.3", "0.1.9"}) {
    offer(version, "notes", "p", "sig");
    const CommandResult result = commands.check();
    ASSERT_TRUE(result.is_ok()) << version << ": " << result.value().dump();
    EXPECT_TRUE(result.value().is_null()) << version;
  }
  offer("0.3.0", std::nullopt, "p", "sig");
  const CommandResult newer = commands.check();
  ASSERT_TRUE(newer.is_ok());
  EXPECT_EQ(newer.value().dump(), R"({"version":"0.3.0","notes":null})");
  offer("0.3.1", "Schneller", "p", "sig");
  EXPECT_EQ(commands.check().value().dump(), R"({"version":"0.3.1","notes":"Schneller"})");
}

TEST_F(UpdateCommandsTest, InstallBeforeAnyCheckFindsNothing) {
  UpdateCommands commands(settings());
  EXPECT_EQ(error_of(commands.install()), "no update is waiting");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdateCommandsTest, ABadSignatureTakesTheUpdateUntilTheNextCheck) {
  const std::string good = publish_package("0.3.0", "good", key_);
  // Another package's signature: right key, wrong bytes.
  publish_package("0.3.0", "bad", key_);
  offer("0.3.0", "n", "bad", good);
  UpdateCommands commands(settings());
  ASSERT_TRUE(commands.check().is_ok());
  EXPECT_EQ(error_of(commands.install()), "the update package does not match its signature");
  EXPECT_EQ(error_of(commands.install()), "no update is waiting");
  expect_installation_untouched();

  const CommandResult again = commands.check();
  ASSERT_TRUE(again.is_ok());
  EXPECT_EQ(again.value().dump(), R"({"version":"0.3.0","notes":"n"})");
}

TEST_F(UpdateCommandsTest, ACheckFindingNothingForgetsTheEarlierUpdate) {
  offer("0.3.0", "n", "p", "sig");
  UpdateCommands commands(settings());
  ASSERT_FALSE(commands.check().value().is_null());
  server_.set_route(kEndpoint, {204, ""});
  ASSERT_TRUE(commands.check().value().is_null());
  EXPECT_EQ(error_of(commands.install()), "no update is waiting");
}

TEST_F(UpdateCommandsTest, AFailedCheckKeepsTheEarlierUpdate) {
  offer("0.3.0", "n", "missing", "sig");
  UpdateCommands commands(settings());
  ASSERT_FALSE(commands.check().value().is_null());
  server_.set_route(kEndpoint, {500, "broken"});
  EXPECT_EQ(error_of(commands.check()), "the update endpoint answered with status 500");
  // Still waiting: the install gets as far as the download.
  EXPECT_EQ(error_of(commands.install()), "the update download answered with status 404");
}

TEST_F(UpdateCommandsTest, RefusesTamperedAndForeignPackages) {
  update::testing::TestKey stranger = update::testing::make_key(folder_.path(), "stranger");
  struct Case {
    const char* name;
    std::string package;
    std::string signature;
    const char* error;
  };
  const std::string foreign = publish_package("0.3.0", "foreign", stranger);
  const std::string genuine = publish_package("0.3.0", "tampered", key_);
  Route route = {200, update::testing::read_bytes(folder_.path() / "package-tampered.tar.gz"),
                 "application/octet-stream"};
  route.body[route.body.size() / 2] ^= 0x20;
  server_.set_route("/packages/tampered", route);
  const Case cases[] = {
      {"tampered", "tampered", genuine, "the update package does not match its signature"},
      {"other key", "foreign", foreign, "the update was signed with a different key"},
      {"not a signature", "foreign", "bm90IGEgc2lnbmF0dXJl",
       "the update signature is not a minisign signature"},
  };
  UpdateCommands commands(settings());
  for (const Case& c : cases) {
    offer("0.3.0", std::nullopt, c.package, c.signature);
    ASSERT_TRUE(commands.check().is_ok()) << c.name;
    EXPECT_EQ(error_of(commands.install()), c.error) << c.name;
    expect_installation_untouched();
  }
  EXPECT_FALSE(fs::exists(folder_.path() / "applications"));
}

TEST_F(UpdateCommandsTest, RefusesAnOversizedManifest) {
  UpdateSettings limited = settings();
  limited.max_manifest_bytes = 64 * 1024;
  Json manifest = {{"version", "0.3.0"},
                   {"notes", std::string(70 * 1024, 'n')},
                   {"url", "u"},
                   {"signature", "s"}};
  server_.set_route(kEndpoint, {200, manifest.dump()});
  UpdateCommands commands(limited);
  const std::string error = error_of(commands.check());
  EXPECT_NE(error.find("is larger than 65536 bytes"), std::string::npos) << error;
}

TEST_F(UpdateCommandsTest, ReportsUnreachableEndpointsAndUnusableSettings) {
  UpdateSettings unreachable = settings();
  unreachable.service_base_url = "http://127.0.0.1:1";
  EXPECT_NE(error_of(UpdateCommands(unreachable).check()).find("failed"), std::string::npos);

  UpdateSettings no_key = settings();
  no_key.public_key = "";
  EXPECT_EQ(error_of(UpdateCommands(no_key).check()), "the update public key is not base64");

  UpdateSettings file_scheme = settings();
  file_scheme.service_base_url = "file:///etc";
  EXPECT_NE(error_of(UpdateCommands(file_scheme).check()).find("failed"), std::string::npos);
}

TEST_F(UpdateCommandsTest, AnInstallationItCannotUpdateSaysSo) {
  const std::string signature = publish_package("0.3.0", "good", key_);
  offer("0.3.0", std::nullopt, "good", signature);
  UpdateSettings system_copy = settings();
  system_copy.program_path = folder_.path() / "usr" / "bin" / "orvex-murra";
  update::testing::write_bytes(system_copy.program_path, "#!/bin/sh\n", true);
  UpdateCommands commands(system_copy);
  ASSERT_TRUE(commands.check().is_ok());
  const std::string error = error_of(commands.install());
  EXPECT_NE(error.find("updates come through the package manager"), std::string::npos) << error;
  // Nothing was downloaded.
  for (const auto& request : server_.requests()) EXPECT_NE(request.target, "/packages/good");
}

TEST_F(UpdateCommandsTest, ADownloadHoldsUpNeitherChecksNorASecondInstall) {
  update::testing::TestKey stranger = update::testing::make_key(folder_.path(), "stranger");
  const std::string signature = publish_package("0.3.0", "slow", stranger);
  Route slow = {200, update::testing::read_bytes(folder_.path() / "package-slow.tar.gz"),
                "application/octet-stream", std::chrono::milliseconds(1500)};
  server_.set_route("/packages/slow", slow);
  offer("0.3.0", std::nullopt, "slow", signature);
  UpdateCommands commands(settings());
  ASSERT_TRUE(commands.check().is_ok());

  std::atomic<bool> first_done = false;
  std::string first_error;
  std::thread first([&] {
    first_error = error_of(commands.install());
    first_done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The first install took the update: a second one finds nothing.
  EXPECT_EQ(error_of(commands.install()), "no update is waiting");
  // A check runs to its end while the download goes on, and stores what it found.
  const CommandResult during = commands.check();
  EXPECT_FALSE(first_done);
  EXPECT_EQ(during.value().dump(), R"({"version":"0.3.0","notes":null})");
  first.join();
  EXPECT_EQ(first_error, "the update was signed with a different key");
  EXPECT_EQ(error_of(commands.install()), "the update was signed with a different key");
  expect_installation_untouched();
}

}  // namespace
}  // namespace murra
