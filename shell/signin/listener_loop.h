// The listener's loop and limits, separate from the command so tests can run a listener with
// a short lifetime; the command uses the fixed values.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "../common/command.h"
#include "socket.h"

namespace murra::signin {

struct ListenerLimits {
  // The listener stops once this much time has passed since its thread started (600 s:
  // "more than 599 whole seconds"), whatever connections are open then.
  std::chrono::milliseconds lifetime{std::chrono::seconds(600)};
  // Each connection has this long in all for its request line, however it trickles in.
  std::chrono::milliseconds requestLineTime{std::chrono::seconds(5)};
  // Connections read at the same time. When full, the oldest is closed for a newcomer: a
  // browser sends its request line at once, so only idle or slow clients are pushed out.
  std::size_t maxConnections = 64;
  // After a failed accept (out of descriptors) the listener rests this long instead of spinning.
  std::chrono::milliseconds acceptPause{150};
};

// Serves connections on the non-blocking `listener` until a callback that carries a `state`
// (emitted as `murra://login`, then the window is brought to the front) or the end of the
// lifetime. Runs on the listener's own thread; all sockets close when it returns.
void runListener(Socket listener, const ListenerLimits& limits, const EventSink& emit,
                 const std::function<void()>& bringMainToFront);

CommandResult startListener(const ListenerLimits& limits, EventSink emit,
                            std::function<void()> bringMainToFront);

}  // namespace murra::signin
