// The compiled-in configuration of the application: identity, the one window, where the
// page comes from. The service address and development mode are build settings; the version is
// a compile definition (../common/program_version.h).
#pragma once

#include <murra/build_settings.h>

#include <string_view>

namespace murra::config {

inline constexpr std::string_view kProductName = "Orvex Murra";
inline constexpr std::string_view kIdentifier = "de.orvex.murra";
inline constexpr std::string_view kServiceBaseUrl = build::kServiceBaseUrl;

inline constexpr std::string_view kWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "Orvex Murra";
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 820;
inline constexpr int kWindowMinWidth = 420;
inline constexpr int kWindowMinHeight = 600;

inline constexpr std::string_view kAppOrigin = "murra://localhost";
inline constexpr std::string_view kStartUrl = "murra://localhost/index.html";
// The front end's development server, loaded instead of the compiled-in files in a
// development build.
inline constexpr std::string_view kDevelopmentUrl = "http://localhost:5190/";
inline constexpr std::string_view kDevelopmentOrigin = "http://localhost:5190";
inline constexpr bool kDevelopment = build::kDevelopment;

}  // namespace murra::config
