// The window shell on Linux: one GTK 3 window with a WebKitGTK web view, the app's pages
// served from memory under murra://localhost, and the script bridge carried by a script
// message handler that answers each message.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "../../assets/content_policy.h"
#include "../../common/test_hooks.h"
#include "../bridge_script.h"
#include "../paths.h"
#include "../platform.h"

namespace murra {
namespace {

// Name of the script message handler; the detail of the signal connected in run must be the same
// word, or messages reach no handler.
constexpr const char* kChannel = "murra";
// The scheme onSchemeRequest serves; run registers it as secure and CORS-enabled before any page
// loads.
constexpr const char* kScheme = "murra";

// Hands a std::function to a C callback API and takes it back exactly once.
gboolean runTask(gpointer data) {
  // Takes back ownership of the pointer released in runOnWindowThread, so the function is
  // destroyed right after its single run; G_SOURCE_REMOVE keeps GLib from calling it again.
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
  (*task)();
  return G_SOURCE_REMOVE;
}

// Compact output with no indentation, and non-ASCII characters kept as UTF-8 rather than escaped.
std::string dump(const Json& value) {
  // Invalid UTF-8 (e.g. from a tool's output) is replaced rather than failing the event.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// 32 lowercase hex digits, each from one std::random_device draw taken modulo 16.
std::string randomToken() {
  std::random_device device;
  std::string token;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += kDigits[device() % 16];
  return token;
}

// The single-window shell: run builds the web context, view and window and blocks in the GTK main
// loop, while the static callbacks reach the object through the user-data pointer given when they
// were connected.
class WebKitShell final : public WindowShell {
 public:
  int run(const ShellContext& context, CommandHandler onCommand, std::string& error) override;
  void emit(std::string_view event, const Json& payload) override;
  void runOnWindowThread(std::function<void()> task) override;
  bool focusWindow(std::string_view label) override;
  std::string openInBrowser(const std::string& url) override;

 private:
  bool isTrusted(std::string_view url) const;
  void answer(WebKitScriptMessageReply* reply, JSCContext* js, const CommandResult& result);

  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
  static gboolean onMessage(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session,
                                  gpointer self);
  static WebKitWebView* onAutomationCreateView(WebKitAutomationSession*, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer self);

  ShellContext context_;
  CommandHandler onCommand_;
  // Made once per shell object; run writes it into the bridge script and onMessage accepts only
  // messages carrying exactly this value.
  std::string token_ = randomToken();
  GtkWidget* window_ = nullptr;
  // Set in run and reset to null when the window is destroyed, so queued emits and later messages
  // stop using the view.
  WebKitWebView* view_ = nullptr;
  // Label to window, filled in run; std::less<> lets focusWindow look up a string_view without
  // building a string.
  std::map<std::string, GtkWindow*, std::less<>> windows_;
};

// An exact match of the address's origin against the trusted list; a blob address loses its
// "blob:" prefix first, so an object address made by a trusted page is trusted like that page.
bool WebKitShell::isTrusted(std::string_view url) const {
  // Object addresses made by the page carry the page's origin after "blob:".
  if (url.starts_with("blob:")) url.remove_prefix(5);
  const std::string origin = urlOrigin(url);
  return std::find(context_.trustedOrigins.begin(), context_.trustedOrigins.end(), origin) !=
         context_.trustedOrigins.end();
}

// Dictation records the microphone: the app's own pages (and the development server) may
// capture audio alone. Camera, screen and every other kind of permission are refused.
gboolean WebKitShell::onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                          gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  bool allow = false;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const char* uri = webkit_web_view_get_uri(view);
    // Audio only: a request that also wants camera or screen is refused as a whole, as is one from
    // a view with no current address or an untrusted one.
    allow = webkit_user_media_permission_is_for_audio_device(media) &&
            !webkit_user_media_permission_is_for_video_device(media) &&
            !webkit_user_media_permission_is_for_display_device(media) && uri != nullptr &&
            self->isTrusted(uri);
  }
  if (allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  // TRUE marks the request as decided here, so no other handler decides it.
  return TRUE;
}

void WebKitShell::runOnWindowThread(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  // A null context means the default main context, which run drives with gtk_main; the task runs
  // at once when the caller already owns that context and is queued otherwise. There is no destroy
  // notify: runTask frees the function.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, runTask, owned.release(), nullptr);
}

void WebKitShell::emit(std::string_view event, const Json& payload) {
  std::string script = eventDeliveryScript(event, dump(payload));
  // The script is built on the calling thread; only the view check and evaluation wait for the
  // window thread, where the destroy handler may already have cleared view_.
  runOnWindowThread([this, script = std::move(script)] {
    if (view_ == nullptr) return;
    // No cancellable and no callback: the result and any script error are ignored.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

bool WebKitShell::focusWindow(std::string_view label) {
  // windows_ is emptied when the window is destroyed, so from then on every label answers false.
  auto found = windows_.find(label);
  if (found == windows_.end()) return false;
  gtk_window_deiconify(found->second);
  gtk_window_present(found->second);
  return true;
}

std::string WebKitShell::openInBrowser(const std::string& url) {
  GError* failure = nullptr;
  // Opens with the desktop's default handler for the address; on failure the GError text is
  // returned, or a fixed text when no error was set, and the error is freed.
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &failure)) return {};
  std::string text = failure != nullptr ? failure->message : "unable to open the address";
  g_clear_error(&failure);
  return text;
}

void WebKitShell::answer(WebKitScriptMessageReply* reply, JSCContext* js,
                         const CommandResult& result) {
  // A failure's answer is its error value, never the (absent) success value.
  const std::string envelope =
      replyEnvelope(result.isOk(), dump(result.isOk() ? result.value() : result.error()));
  // The envelope goes back as a JS string in the message's own context; the local reference is
  // dropped once the reply holds the value.
  JSCValue* value = jsc_value_new_string(js, envelope.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// Refusals and open are answered before returning; invoke is answered later through respond.
// Returning TRUE tells WebKit the reply is taken care of.
gboolean WebKitShell::onMessage(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  JSCContext* js = jsc_value_get_context(message);
  // Answers with a failed result carrying the text and returns TRUE, so each refusal ends the
  // callback in one statement.
  auto refuse = [&](std::string text) {
    self->answer(reply, js, CommandResult::fail(Json(std::move(text))));
    return TRUE;
  };

  // Only the bridge script of the app's own page in the main frame knows the token.
  const char* page = self->view_ != nullptr ? webkit_web_view_get_uri(self->view_) : nullptr;
  // The sender is judged by the main view's current address: the message is refused when the view
  // is gone, shows an untrusted page, or the message is not a string.
  if (page == nullptr || !self->isTrusted(page) || !jsc_value_is_string(message)) {
    return refuse("command refused: not sent by the app's own page");
  }
  g_autofree char* text = jsc_value_to_string(message);
  // Parsing without exceptions turns bad JSON into a discarded value, which is not an object and
  // so gets the same refusal as a wrong token.
  Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("token") || parsed["token"] != self->token_) {
    return refuse("command refused: not sent by the app's own page");
  }

  // A missing kind reads as empty and ends at the malformed-message refusal below.
  const std::string kind = parsed.value("kind", "");
  if (kind == "open") {
    if (!parsed["url"].is_string()) return refuse("invalid args `url` for open: expected a string");
    // Only the default browser may be used; a present, non-null `with` is refused before the scope
    // check.
    if (parsed.contains("with") && !parsed["with"].is_null()) {
      return refuse("opening an address with a chosen application is not allowed");
    }
    const std::string url = parsed["url"].get<std::string>();
    // An unset scope refuses every address.
    if (!self->context_.openerScope || !self->context_.openerScope(url)) {
      return refuse("not allowed to open url " + url);
    }
    const std::string failure = self->openInBrowser(url);
    // The answer is a null success value, or the launcher's error text.
    self->answer(reply, js,
                 failure.empty() ? CommandResult::ok(nullptr) : CommandResult::fail(Json(failure)));
    return TRUE;
  }
  if (kind != "invoke" || !parsed["cmd"].is_string()) return refuse("malformed command message");

  // The answer may come from any thread; it is handed back to the page on this one.
  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  auto respond = [self, reply, js](CommandResult result) {
    auto shared = std::make_shared<CommandResult>(std::move(result));
    self->runOnWindowThread([self, reply, js, shared] {
      self->answer(reply, js, *shared);
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    });
  };
  // Missing args become an empty object; present args are passed as they are, null included.
  const Json args = parsed.contains("args") ? parsed["args"] : Json::object();
  // This may return before the command finishes; the page's reply stays pending until respond
  // runs.
  self->onCommand_(parsed["cmd"].get<std::string>(), args, std::move(respond));
  return TRUE;
}

// Serves only the app's own origin: any other host under the murra scheme fails with a not-found
// error before any asset is looked up.
void WebKitShell::onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (urlOrigin(uri) != self->context_.appOrigin) {
    GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null path becomes empty; serveAsset chooses the status, body, content type and policy header
  // from the asset table and the context's policy.
  ServedFile file = serveAsset(self->context_.assets, path != nullptr ? path : "",
                               self->context_.contentSecurityPolicy);

  // g_bytes_new copies the body, so the response does not depend on `file` outliving this
  // function.
  GBytes* bytes = g_bytes_new(file.body.data(), file.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(file.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(file.status), nullptr);
  // The MIME type drops any parameters, e.g. "text/html; charset=utf-8" becomes "text/html", while
  // the full value still goes out as the Content-Type header; without a semicolon find gives npos
  // and the whole value is kept.
  const std::string mime = file.contentType.substr(0, file.contentType.find(';'));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file.contentType.c_str());
  // The policy header is sent only when serveAsset produced one.
  if (!file.contentSecurityPolicy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                file.contentSecurityPolicy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Only the local references are released, after the request has been finished.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean WebKitShell::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  // Response decisions and any other kind keep WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri != nullptr ? uri : "";
  // The window stays on the app's own pages and never opens a second one.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (self->isTrusted(target) || target == "about:blank")) {
    return FALSE;
  }
  // From here every new-window request and every navigation away from trusted pages is blocked
  // inside the app.
  webkit_policy_decision_ignore(decision);
  // A link the person followed out of the app opens in the browser, within the opener's scope.
  const bool followed =
      webkit_navigation_action_is_user_gesture(action) ||
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  // Only a user-gesture navigation or link click that the opener scope accepts goes to the
  // browser; others are just dropped, and a launch failure is only logged.
  if (followed && self->context_.openerScope && self->context_.openerScope(target)) {
    const std::string failure = self->openInBrowser(target);
    if (!failure.empty()) g_warning("opening %s failed: %s", target.c_str(), failure.c_str());
  }
  return TRUE;
}

void WebKitShell::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer data) {
  auto* self = static_cast<WebKitShell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->context_.identity.productName.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // sscanf fills as many parts as match and leaves the rest at zero: "1.4.2" gives 1, 4, 2; "2.0"
  // gives 2, 0, 0; text with no leading number gives 0, 0, 0.
  std::sscanf(self->context_.identity.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major),
                                      static_cast<guint64>(minor), static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // WebDriver sessions get the existing view instead of a new one, so they drive the app's own
  // window.
  g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationCreateView), self);
}

WebKitWebView* WebKitShell::onAutomationCreateView(WebKitAutomationSession*, gpointer data) {
  return static_cast<WebKitShell*>(data)->view_;
}

// For the start-up benchmark only (MURRA_REPORT_FIRST_PAINT=1): once the page has loaded,
// print when it first painted, in milliseconds since the epoch, as the page's own paint
// timing reports it.
constexpr const char* kFirstPaintProbe =
    "(() => { const p = performance.getEntriesByType('paint'); "
    "return p.length ? String(performance.timeOrigin + p[0].startTime) : ''; })()";

// Declared first because it and onFirstPaintProbed schedule each other.
gboolean probeFirstPaint(gpointer data);

// Until a paint entry exists the probe yields an empty string, or the evaluation fails, and it is
// retried 10 ms later; the first non-empty time is printed and the loop stops.
void onFirstPaintProbed(GObject* source, GAsyncResult* result, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(source);
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, nullptr);
  g_autofree char* text = value != nullptr ? jsc_value_to_string(value) : nullptr;
  if (value != nullptr) g_object_unref(value);
  if (text != nullptr && text[0] != '\0') {
    std::fprintf(stderr, "first-paint-epoch-ms %s\n", text);
    std::fflush(stderr);
    return;
  }
  g_timeout_add(10, probeFirstPaint, view);
}

// G_SOURCE_REMOVE makes each timeout fire once; the next try is scheduled only from the result
// callback.
gboolean probeFirstPaint(gpointer data) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(data), kFirstPaintProbe, -1, nullptr, nullptr,
                                      nullptr, onFirstPaintProbed, nullptr);
  return G_SOURCE_REMOVE;
}

void WebKitShell::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // Process-wide: only the first finished load starts the probe, later loads and reloads are
  // ignored.
  static bool reported = false;
  if (event != WEBKIT_LOAD_FINISHED || reported) return;
  reported = true;
  probeFirstPaint(view);
}

// GTK is initialised before any widget, the scheme, automation hook and bridge script are in place
// before the view is created with them, and the first address loads before the window is shown and
// the loop starts.
int WebKitShell::run(const ShellContext& context, CommandHandler onCommand, std::string& error) {
  context_ = context;
  onCommand_ = std::move(onCommand);

  if (!gtk_init_check(nullptr, nullptr)) {
    error = "unable to open a display for the window";
    // Exit status 101 with an error text when no display can be opened.
    return 101;
  }
  g_set_application_name(context_.identity.productName.c_str());

  // WebKit's storage and cache live under the app's per-user data and cache folders, the cache in
  // a webkit subfolder.
  const std::string data = dataDir(context_.identity.identifier).string();
  const std::string cache = (cacheDir(context_.identity.identifier) / "webkit").string();
  WebKitWebsiteDataManager* storage = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* webContext = webkit_web_context_new_with_website_data_manager(storage);
  g_object_unref(storage);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext);
  // Registered as secure so murra pages are secure contexts, which media capture requires, and as
  // CORS-enabled so they may make cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_web_context_register_uri_scheme(webContext, kScheme, onSchemeRequest, this, nullptr);
  // Automation is allowed only when the context asks for it; the session callback then names the
  // app and hands over the view.
  if (context_.automation) {
    webkit_web_context_set_automation_allowed(webContext, TRUE);
    g_signal_connect(webContext, "automation-started", G_CALLBACK(onAutomationStarted), this);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string bridge =
      bridgeScript(kChannel, token_, context_.linkHandling, context_.pageServiceUrl);
  // Top frame only, at document start: the bridge and its token exist in the main frame before any
  // page script runs and are not injected into subframes.
  WebKitUserScript* script =
      webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The signal detail must match kChannel for messages to arrive here.
  g_signal_connect(content, "script-message-with-reply-received::murra", G_CALLBACK(onMessage),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel,
                                                                         nullptr);

  // The web context, content manager and automation flag are passed to g_object_new as
  // construct-time properties.
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "user-content-manager", content,
                   "is-controlled-by-automation", context_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(onPermissionRequest), this);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  // Needed for the microphone; onPermissionRequest still limits capture to audio for trusted
  // pages.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  // The pages are flat 2D screens without WebGL or 3D transforms: painting them on the CPU
  // spares the web process a GL context and its compositing buffers, about 60 MB on this kind
  // of machine, nearly half of its memory.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // A fake microphone for tests: only a build with test hooks, run with --automation, has it.
  if (testHooks().mockCapture) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  // Only the first character is checked: "1" and "10" both turn the report on, "0" or an empty
  // value leave it off.
  if (const char* report = g_getenv("MURRA_REPORT_FIRST_PAINT");
      report != nullptr && report[0] == '1') {
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  }

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, context_.window.title.c_str());
  // The role is the window label, the same key focusWindow looks up in windows_.
  gtk_window_set_role(window, context_.window.label.c_str());
  gtk_window_set_default_size(window, context_.window.width, context_.window.height);
  GdkGeometry limits{};
  limits.min_width = context_.window.minWidth;
  limits.min_height = context_.window.minHeight;
  // Only the minimum size is hinted; there is no maximum.
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  windows_.emplace(context_.window.label, window);
  // On destroy, clear the window table and the view so later tasks and lookups find nothing, then
  // end gtk_main so run can return.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* self = static_cast<WebKitShell*>(data);
                     self->windows_.clear();
                     self->view_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);

  // The first page is requested before the window is shown.
  webkit_web_view_load_uri(view_, context_.startUrl.c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  // Blocks until the destroy handler quits the loop; only then is the web context released and 0
  // returned.
  gtk_main();
  g_object_unref(webContext);
  return 0;
}

}  // namespace

// Each call makes a fresh shell with its own token.
std::unique_ptr<WindowShell> makeWindowShell() { return std::make_unique<WebKitShell>(); }

}  // namespace murra
