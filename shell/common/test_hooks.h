// Test-only switches. They exist only in builds configured with MURRA_TEST_HOOKS=ON (the
// build tree `make test` uses) and are honoured only when the program runs with --automation,
// the switch a WebDriver session starts it with; a release build ignores them entirely.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace murra {

struct TestHooks {
  // MURRA_TEST_UPDATE_PUBLIC_KEY: the key (base64 of a minisign public-key text) that updates
  // are verified against instead of the release key, so a test can sign releases that the app
  // installs. An installed update, started with the same environment, trusts the same key.
  std::optional<std::string> updatePublicKey;
  // MURRA_TEST_ENGINE_DIR: the folder that stands in for every fixed location of the
  // container engines' tools (/usr/bin/podman, /usr/local/bin/docker…), so a test's fake
  // engine is the only one found, whatever the machine has installed.
  std::optional<std::filesystem::path> engineDir;
  // MURRA_TEST_MOCK_CAPTURE=1: the web view's mock capture devices (a fake microphone).
  bool mockCapture = false;
  // MURRA_TEST_SERVICE_URL=http://127.0.0.1:PORT: the service address this run talks to
  // instead of the compiled-in one (the page, the content security policy, the opener's
  // scope, the update endpoint and the runner's address follow it), so a test's cloud can
  // run on a free port beside a cloud that holds the usual one.
  std::optional<std::string> serviceBaseUrl;
};

// Reads the switches from the environment when this build has them and `automation` is
// set; otherwise clears them. Called once at start, before any command runs.
void activateTestHooks(bool automation);

// The switches in force: all empty unless activated.
const TestHooks& testHooks();

// The service base URL in force: the test switch when active, else the compiled-in one.
std::string_view serviceBaseUrl();

}  // namespace murra
