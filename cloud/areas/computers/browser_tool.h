// The bots' "browser" tool: the computer's Chromium, one action per call.
#pragma once

#include "areas/replies/tools.h"

namespace murra::cloud {

Tool browserTool();

}  // namespace murra::cloud
