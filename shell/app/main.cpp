// orvex-murra: the desktop client of Murra Cloud.
//
//   orvex-murra [--automation]
//
// --automation  lets a WebDriver session (WebKitWebDriver) drive the window; used by tests.
// Environment:  ORVEX_MURRA_RESOURCE_DIR overrides the resource directory (see paths.h).
//               In a build with MURRA_TEST_HOOKS=ON and only with --automation, the test
//               switches of common/test_hooks.h (MURRA_TEST_ENGINE_DIR,
//               MURRA_TEST_MOCK_CAPTURE, MURRA_TEST_SERVICE_URL) are read as well.
#include "run.h"

int main(int argc, char** argv) { return murra::run(argc, argv); }
