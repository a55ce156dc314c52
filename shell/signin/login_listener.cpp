#include "login_listener.h"

namespace murra {

CommandResult start_login_listener(EventSink, std::function<void()>) {
  return CommandResult::error(Json("the sign-in bridge is not available in this build yet"));
}

}  // namespace murra
