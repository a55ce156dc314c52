/*
 * Keeps the test switches in one function-local instance. activateTestHooks replaces it wholesale
 * at start, and testHooks and serviceBaseUrl read it afterwards. Values come from environment
 * variables only when both the build flag and the automation switch allow it; otherwise a default,
 * empty set is stored.
 */
#include "test_hooks.h"

#include <murra/build_settings.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace murra {

namespace {
// Only a plain origin of a loopback address is taken: the switch moves the app to a test's
// own cloud, never to another host.
std::optional<std::string> testServiceUrl(const char* value) {
  if (value == nullptr) return std::nullopt;
  std::string url(value);
  while (!url.empty() && url.back() == '/') url.pop_back();
  constexpr std::string_view kPrefix = "http://127.0.0.1:";
  if (!url.starts_with(kPrefix)) return std::nullopt;
  const std::string_view port = std::string_view(url).substr(kPrefix.size());
  if (port.empty() || port.size() > 5 || port.front() == '0') return std::nullopt;
  for (char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  if (std::stoi(std::string(port)) > 65535) return std::nullopt;
  return url;
}

TestHooks& hooks() {
  static TestHooks active;
  return active;
}
}  // namespace

void activateTestHooks(bool automation) {
  TestHooks next;
  if constexpr (build::kTestHooks) {
    if (automation) {
      const char* updateKey = std::getenv("MURRA_TEST_UPDATE_PUBLIC_KEY");
      if (updateKey != nullptr && updateKey[0] != '\0') next.updatePublicKey = updateKey;
      const char* engineDir = std::getenv("MURRA_TEST_ENGINE_DIR");
      // Only an absolute path starting with '/' is taken, just as an empty update key above is
      // ignored.
      if (engineDir != nullptr && engineDir[0] == '/') next.engineDir = engineDir;
      const char* mockCapture = std::getenv("MURRA_TEST_MOCK_CAPTURE");
      next.mockCapture = mockCapture != nullptr && std::string_view(mockCapture) == "1";
      next.serviceBaseUrl = testServiceUrl(std::getenv("MURRA_TEST_SERVICE_URL"));
    }
  }
  hooks() = next;
}

const TestHooks& testHooks() { return hooks(); }

std::string_view serviceBaseUrl() {
  if (const auto& url = hooks().serviceBaseUrl) return *url;
  return build::kServiceBaseUrl;
}

}  // namespace murra
