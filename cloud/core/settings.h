// Command-line settings of murra-cloud.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace murra::cloud {

struct RateLimits {
  int windowSeconds = 600;
  int startsPerAddress = 60;     // sign-in starts per client address
  int mailsPerEmail = 5;         // sign-in codes mailed per e-mail address
  int codeTriesPerEmail = 10;    // code entries per e-mail address
  int codeTriesPerAddress = 60;  // code entries and exchanges per client address
  int joinsPerPerson = 10;       // invite redemptions per person
};

struct Settings {
  std::string listen = "127.0.0.1";
  int port = 8787;
  // "ADDR/PREFIX": also listen on ADDR (the container engine's bridge) at `port`, for runners
  // only, answering peers inside the prefix. Empty: runners use the API's own address.
  std::string runnerListen;
  std::string dataDir;  // empty: ~/.local/share/murra-cloud (or $XDG_DATA_HOME/murra-cloud)
  std::string webDir;   // empty: no front end is served
  // Signed releases of the desktop app, one folder per version (see areas/releases); empty:
  // every update check answers that there is none.
  std::string releasesDir;
  std::vector<std::string> allowOrigins;
  bool testControl = false;
  std::string publicUrl;  // empty: http://{listen}:{port}
  std::string hubUrl;     // empty: {publicUrl}/hub
  RateLimits limits;
  std::size_t maxBodyBytes = 1 << 20;
  // Open connections (requests and event streams) at most; also held below the open-file
  // limit. The excess is answered 503.
  int maxConnections = 4096;
  int keepAliveSeconds = 20;
  int mailCodeSeconds = 600;  // a mailed sign-in code stays valid this long
  int authCodeSeconds = 300;  // the code handed back to the app stays valid this long
  int loginSeconds = 1800;    // a started sign-in can be finished this long
  int inviteDays = 7;
  int recentMessagesPerChat = 100;  // messages per chat in the bootstrap
  // A routine's time noticed at most this late runs; a later one counts as missed.
  int routineLateSeconds = 60;
  // A missed routine time is caught up at once unless the next planned one is this close.
  int routineCatchUpMinutes = 60;
};

// Parses argv (without the program name); answers the settings or an error text.
std::variant<Settings, std::string> parseSettings(const std::vector<std::string>& args);
std::string usageText();
// Fills dataDir from the environment when it was not given.
std::string defaultDataDir();

}  // namespace murra::cloud
