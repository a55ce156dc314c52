// The sign-in bridge: a one-shot HTTP listener on the loopback interface that receives the
// browser's sign-in callback and hands its values to the page as `murra://login`.
#pragma once

#include <functional>

#include "../common/command.h"

namespace murra {

// Binds 127.0.0.1:0, starts the listener thread and answers the port (a JSON integer), or
// fails with the operating system's error text (a JSON string). Runs inside the dispatch:
// it only binds a socket and starts a thread, never waits for the browser. Every call starts
// an independent listener that serves at most one callback and stops after 600 seconds.
// `emit` and `bring_main_to_front` are called from the listener's own thread.
CommandResult startLoginListener(EventSink emit, std::function<void()> bringMainToFront);

// The sign-in part of the command table: `start_login_listener`, answered in the dispatch.
CommandTable signinCommands();

}  // namespace murra
