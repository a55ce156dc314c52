// The listener's timing, separate from the command so tests can run a listener with a short
// lifetime; the command uses the fixed values.
#pragma once

#include <chrono>
#include <functional>

#include "../common/command.h"

namespace murra::signin {

struct ListenerTiming {
  // The listener stops once this much time has passed since its thread started (600 s:
  // "more than 599 whole seconds").
  std::chrono::milliseconds lifetime{std::chrono::seconds(600)};
  std::chrono::milliseconds acceptPause{150};
  std::chrono::milliseconds readTimeout{std::chrono::seconds(5)};
};

CommandResult startListener(const ListenerTiming& timing, EventSink emit,
                            std::function<void()> bringMainToFront);

}  // namespace murra::signin
