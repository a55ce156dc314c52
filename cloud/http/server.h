// The HTTP server (Boost.Beast on one Asio thread): reads requests with size limits, hands them
// to the App and writes the answers; event streams stay open as chunked answers.
#pragma once

#include "app.h"

namespace murra::cloud {

// Binds, prints "murra-cloud listening on http://ADDR:PORT", serves until SIGTERM or SIGINT.
// Answers the process exit status.
int runServer(App& app);

}  // namespace murra::cloud
