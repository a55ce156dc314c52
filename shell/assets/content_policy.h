// The content security policy that every HTML page of the app carries.
#pragma once

#include <string>
#include <string_view>

namespace murra {

// The local service instance every build may talk to.
inline constexpr std::string_view kLocalServiceOrigin = "http://127.0.0.1:8787";

// The origin ("scheme://host[:port]") of an absolute URL, or empty when it has none.
std::string urlOrigin(std::string_view url);

// Built from the compiled-in service base URL. There is no script-src: scripts fall back to
// default-src, so only files of the app's own origin run and inline scripts are refused.
// The command channel is a script message handler, which needs no source of its own.
std::string contentSecurityPolicy(std::string_view serviceBaseUrl);

}  // namespace murra
