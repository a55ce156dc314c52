// The script placed on every page of the main frame before any page script runs: the
// script bridge `window.__MURRA__` and the opener's link handling.
#pragma once

#include <string>
#include <string_view>

namespace murra {

// `channel` is the name of the script message handler; `token` a per-process secret that
// marks messages as coming from this script (frames of other origins never see it);
// `link_handling` lets the opener take over qualifying link clicks; a non-empty `serviceUrl`
// becomes the bridge's `serviceUrl` member, the service address the page then talks to.
std::string bridgeScript(std::string_view channel, std::string_view token, bool linkHandling,
                         std::string_view serviceUrl = {});

// The script that hands one event to the page's listeners.
std::string eventDeliveryScript(std::string_view event, std::string_view payloadJson);

// The JSON envelope a command's answer travels in: {"ok": bool, "value": ...}.
std::string replyEnvelope(bool ok, const std::string& valueJson);

}  // namespace murra
