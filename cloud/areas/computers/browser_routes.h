// The remote browser's endpoints: its state, taking and handing back control, a person's
// actions and the latest picture; and the runner's picture upload.
#pragma once

#include "core/area.h"

namespace murra::cloud {

void registerBrowserRoutes(Router& router, Services& s);

}  // namespace murra::cloud
