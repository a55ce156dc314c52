/*
 * Opens a loopback TCP socket on a port the system picks, reads that port back and hands the
 * socket to a detached thread running runListener. Each failing step returns the operating
 * system's error text at once, and the Socket's destructor closes the descriptor. signinCommands
 * exposes this as the start_login_listener command with the default limits.
 */
#include "login_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "listener_loop.h"

namespace murra {

namespace signin {

namespace {

std::string errorText(int error) { return std::system_category().message(error); }

}  // namespace

CommandResult startListener(const ListenerLimits& limits, EventSink emit,
                            std::function<void()> bringMainToFront) {
  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return CommandResult::fail(Json(errorText(errno)));

  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the kernel choose a free port, read back with getsockname below.
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.fd(), SOMAXCONN) != 0) {
    return CommandResult::fail(Json(errorText(errno)));
  }

  sockaddr_in bound{};
  socklen_t boundSize = sizeof bound;
  if (::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&bound), &boundSize) != 0) {
    return CommandResult::fail(Json(errorText(errno)));
  }
  // The port is taken before the thread starts, because the socket then moves into the thread and
  // is no longer available here.
  const int port = ntohs(bound.sin_port);

  const int flags = ::fcntl(listener.fd(), F_GETFL);
  // Only the listening socket is made non-blocking here; accepted connections get SOCK_NONBLOCK in
  // accept4.
  if (flags < 0 || ::fcntl(listener.fd(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return CommandResult::fail(Json(errorText(errno)));
  }

  try {
    std::thread(
        [limits](Socket socket, EventSink sink, std::function<void()> front) {
          runListener(std::move(socket), limits, sink, front);
        },
        std::move(listener), std::move(emit), std::move(bringMainToFront))
        .detach();
  } catch (const std::system_error& failure) {
    return CommandResult::fail(
        Json(std::string("unable to start the sign-in listener: ") + failure.what()));
  }
  return CommandResult::ok(Json(port));
}

}  // namespace signin

CommandResult startLoginListener(EventSink emit, std::function<void()> bringMainToFront) {
  return signin::startListener(signin::ListenerLimits{}, std::move(emit),
                               std::move(bringMainToFront));
}

CommandTable signinCommands() {
  return {{"start_login_listener", CommandSpec::Runs::inDispatch,
           [](const CommandServices& services, const Json&) {
             return startLoginListener(services.emit, services.bringMainToFront);
           },
           [](const std::string& reason) { return commandError(reason); }}};
}

}  // namespace murra
