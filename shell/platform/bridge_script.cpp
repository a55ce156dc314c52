/*
 * Produces the JavaScript the web view runs. bridgeScript fills the page bridge template that
 * installs window.__MURRA__, and eventDeliveryScript hands one event to its __deliver function.
 * replyEnvelope wraps a command's answer in the {ok, value} shape that the bridge's call function
 * parses. Every message the page posts carries the token baked into the template.
 */
#include "bridge_script.h"

#include "../common/command.h"

namespace murra {

namespace {

// bridgeScript fills the four @NAME@ placeholders. The script does nothing when the message
// handler is missing or __MURRA__ already exists. A reply with ok false becomes a rejected promise
// carrying its value. listen keeps handlers per event name under increasing ids and resolves to an
// unsubscribe function. deliver walks a copy of the handlers, so a handler may unsubscribe while
// it is being called.
constexpr std::string_view kBridge = R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[@CHANNEL@];
  if (!channel || window.__MURRA__) return;
  // Captured now, so later changes to the page's globals cannot redirect the channel.
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const token = @TOKEN@;

  const call = (message) =>
    post(stringify({ ...message, token })).then((text) => {
      const reply = parse(text);
      if (reply.ok) return reply.value;
      throw reply.value;
    });

  const listeners = new Map();
  let nextListener = 1;

  const invoke = (cmd, args) =>
    call({ kind: 'invoke', cmd: String(cmd), args: args === undefined ? {} : args });

  const listen = (event, handler) => {
    const name = String(event);
    const id = nextListener++;
    if (!listeners.has(name)) listeners.set(name, new Map());
    listeners.get(name).set(id, handler);
    return Promise.resolve(() => {
      const forEvent = listeners.get(name);
      if (forEvent) forEvent.delete(id);
    });
  };

  const openUrl = (url, withApp) =>
    call({ kind: 'open', url: String(url), with: withApp === undefined ? null : withApp });

  const deliver = (event, payload) => {
    const forEvent = listeners.get(event);
    if (!forEvent) return;
    for (const [id, handler] of [...forEvent]) {
      try {
        handler({ event, id, payload });
      } catch (error) {
        console.error(error);
      }
    }
  };

  Object.defineProperty(window, '__MURRA__', {
    value: Object.freeze({
      invoke,
      listen,
      openUrl,
      __deliver: deliver,
      ...(@SERVICE@ ? { serviceUrl: @SERVICE@ } : {}),
    }),
    enumerable: false,
    configurable: false,
    writable: false,
  });

  // Link handling: a primary-button click without Meta or Alt on an http(s), mailto or tel
  // link that targets a new window (or is made with Ctrl or Shift) opens in the browser.
  // Registered on window, so handlers of the page run first and may claim the click.
  if (@LINKS@) window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event
      .composedPath()
      .find((node) => node instanceof Element && node.localName === 'a' && node.hasAttribute('href'));
    if (!link) return;
    const base = document.querySelector('base[target]');
    const target = link.getAttribute('target') || (base ? base.getAttribute('target') : '');
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    const href = typeof link.href === 'string' ? link.href : link.href && link.href.baseVal;
    let url;
    try {
      url = new URL(href, document.baseURI);
    } catch {
      return;
    }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    openUrl(url.href).catch((error) => console.warn('open refused:', error));
  });
})();
)JS";

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  // The search resumes after the inserted text, so a replacement that itself contains `what` is
  // not expanded again.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

std::string bridgeScript(std::string_view channel, std::string_view token, bool linkHandling,
                         std::string_view serviceUrl) {
  std::string script(kBridge);
  // Each string goes in as a JSON-quoted literal, which JavaScript reads as the same string. An
  // empty service URL becomes "", which is falsy, so serviceUrl is left out of the bridge object.
  replaceAll(script, "@SERVICE@", Json(std::string(serviceUrl)).dump());
  // Inserted as a bare literal, so the click listener is registered only when this is true.
  replaceAll(script, "@LINKS@", linkHandling ? "true" : "false");
  replaceAll(script, "@CHANNEL@", Json(std::string(channel)).dump());
  replaceAll(script, "@TOKEN@", Json(std::string(token)).dump());
  return script;
}

std::string eventDeliveryScript(std::string_view event, std::string_view payloadJson) {
  // payloadJson is spliced in raw and must already be valid JSON. The __MURRA__ test makes the
  // script a no-op on a page without the bridge.
  return "window.__MURRA__ && window.__MURRA__.__deliver(" + Json(std::string(event)).dump() +
         ", " + std::string(payloadJson) + ");";
}

std::string replyEnvelope(bool ok, const std::string& valueJson) {
  // valueJson is spliced in raw; e.g. (false, "\"boom\"") gives {"ok":false,"value":"boom"}, which
  // the bridge turns into a rejection with "boom".
  return std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"value\":" + valueJson + "}";
}

}  // namespace murra
