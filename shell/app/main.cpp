// orvex-murra: the desktop client of Murra Cloud.
//
//   orvex-murra [--automation]
//
// --automation  lets a WebDriver session (WebKitWebDriver) drive the window; used by tests.
// Environment:  ORVEX_MURRA_RESOURCE_DIR overrides the resource directory (see paths.h).
#include "run.h"

int main(int argc, char** argv) { return murra::run(argc, argv); }
