#include "test_hooks.h"

#include <murra/build_settings.h>

#include <cstdlib>
#include <string_view>

namespace murra {

namespace {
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
      if (engineDir != nullptr && engineDir[0] == '/') next.engineDir = engineDir;
      const char* mockCapture = std::getenv("MURRA_TEST_MOCK_CAPTURE");
      next.mockCapture = mockCapture != nullptr && std::string_view(mockCapture) == "1";
    }
  }
  hooks() = next;
}

const TestHooks& testHooks() { return hooks(); }

}  // namespace murra
