// The small surface of the window shell that the rest of the program uses. One
// implementation per desktop platform; everything outside platform/ stays portable.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../assets/asset_table.h"
#include "../common/command.h"

namespace murra {

struct AppIdentity {
  std::string productName;
  std::string identifier;
  std::string version;
};

struct WindowSettings {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
};

// Called on the window's thread for every accepted command message. `reply` may be called
// later from any thread, exactly once.
using CommandHandler = std::function<void(std::string_view name, const Json& args,
                                          std::function<void(CommandResult)> reply)>;

// The permission set of the page: which addresses the opener may open.
using OpenerScope = std::function<bool(std::string_view url)>;

// Everything the window shell needs to open the window, built before the event loop starts.
struct ShellContext {
  AppIdentity identity;
  WindowSettings window;
  std::string appOrigin;                    // "murra://localhost"
  std::string startUrl;                     // the page the window loads first
  std::vector<std::string> trustedOrigins;  // origins whose main frame may send commands
  std::string contentSecurityPolicy;
  std::span<const CompressedAsset> assets;
  OpenerScope openerScope;
  // When set, the page's script bridge carries it as `serviceUrl`, and the page talks to it
  // instead of its compiled-in service address (the test switch of common/test_hooks.h).
  std::string pageServiceUrl;
  bool linkHandling = true;  // the opener takes over qualifying link clicks
  bool automation = false;   // let WebDriver drive the window
};

class WindowShell {
 public:
  virtual ~WindowShell() = default;

  // Creates the window from `context` and runs the event loop until the application quits.
  // Answers the process exit status, or an error text when the window cannot be created.
  virtual int run(const ShellContext& context, CommandHandler onCommand, std::string& error) = 0;

  // Pushes an event to the page. Any thread; delivery happens on the window's thread.
  virtual void emit(std::string_view event, const Json& payload) = 0;

  // Runs `task` on the window's thread. Any thread.
  virtual void runOnWindowThread(std::function<void()> task) = 0;

  // Un-minimises and focuses the window with this label. Window thread only; false when no
  // such window exists.
  virtual bool focusWindow(std::string_view label) = 0;

  // Opens an address in the person's default browser. Empty on success, else the error text.
  virtual std::string openInBrowser(const std::string& url) = 0;
};

// The implementation for the platform this program was built for.
std::unique_ptr<WindowShell> makeWindowShell();

}  // namespace murra
