/* The floor for the start-up benchmark: a bare WebKitGTK window that serves pages from a custom
 * scheme and reports its first paint exactly as the app does (MURRA_REPORT_FIRST_PAINT=1 prints
 * "first-paint-epoch-ms <ms>" on stderr). Like the app, it paints on the CPU.
 *   floor [--gpu] [FOLDER]
 *   without FOLDER  serves one small page: WebKitGTK's own cost, with nothing to run.
 *   with FOLDER     serves the files of FOLDER (the built front end), the start page for any path
 *                   that names no file: the front end's cost in a window without the app's shell
 *                   (no script bridge, no command table, no security policy).
 *   --gpu           keeps WebKitGTK's default, compositing with OpenGL (software GL under Xvfb).
 *   --print-page    once the page has painted and settled, prints its document as it stands
 *                   (the markup the script built) on stdout and quits: served again without
 *                   its scripts, it is the same page at rest, what the page costs apart from
 *                   the script that made it. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char page[] =
    "<!doctype html><html><head><meta charset=utf-8><title>Floor</title></head>"
    "<body><main>Floor</main></body></html>";

static const char* folder = NULL;
static gboolean print_page = FALSE;

static const char* content_type(const char* path) {
  static const char* types[][2] = {
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".woff2", "font/woff2"},
  };
  const char* dot = strrchr(path, '.');
  for (size_t i = 0; dot && i < sizeof types / sizeof types[0]; i++) {
    if (strcmp(dot, types[i][0]) == 0) return types[i][1];
  }
  return "application/octet-stream";
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  if (!folder) {
    GInputStream* stream = g_memory_input_stream_new_from_data(page, strlen(page), NULL);
    webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(page), "text/html");
    g_object_unref(stream);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  char* file = g_build_filename(folder, path && strstr(path, "..") == NULL ? path : "", NULL);
  char* body = NULL;
  gsize size = 0;
  const char* type = content_type(file);
  if (!g_file_test(file, G_FILE_TEST_IS_REGULAR) ||
      !g_file_get_contents(file, &body, &size, NULL)) {
    g_free(file);
    file = g_build_filename(folder, "index.html", NULL);
    type = "text/html";
    if (!g_file_get_contents(file, &body, &size, NULL)) body = g_strdup(""), size = 0;
  }
  GBytes* bytes = g_bytes_new_take(body, size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, (gint64)size, type);
  g_object_unref(stream);
  g_bytes_unref(bytes);
  g_free(file);
}

static gboolean probe(gpointer view);

static void printed(GObject* source, GAsyncResult* result, gpointer data) {
  (void)data;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, NULL);
  char* text = value ? jsc_value_to_string(value) : NULL;
  if (value) g_object_unref(value);
  if (text) fputs(text, stdout);
  fflush(stdout);
  g_free(text);
  gtk_main_quit();
}

/* A second after the paint, once the fonts are in and two more frames have painted. */
static gboolean print_document(gpointer view) {
  static const char body[] =
      "await document.fonts.ready;"
      "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
      "return '<!doctype html>' + document.documentElement.outerHTML;";
  webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), body, -1, NULL, NULL, NULL,
                                                 NULL, printed, NULL);
  return G_SOURCE_REMOVE;
}

static void probed(GObject* source, GAsyncResult* result, gpointer data) {
  (void)data;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, NULL);
  char* text = value ? jsc_value_to_string(value) : NULL;
  if (value) g_object_unref(value);
  if (text && text[0]) {
    fprintf(stderr, "first-paint-epoch-ms %s\n", text);
    fflush(stderr);
    if (print_page) g_timeout_add(1000, print_document, source);
  } else {
    g_timeout_add(10, probe, source);
  }
  g_free(text);
}

static gboolean probe(gpointer view) {
  webkit_web_view_evaluate_javascript(
      WEBKIT_WEB_VIEW(view),
      "(() => { const p = performance.getEntriesByType('paint'); "
      "return p.length ? String(performance.timeOrigin + p[0].startTime) : ''; })()",
      -1, NULL, NULL, NULL, probed, NULL);
  return G_SOURCE_REMOVE;
}

static void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  static gboolean reported = FALSE;
  if (event != WEBKIT_LOAD_FINISHED || reported) return;
  reported = TRUE;
  probe(view);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  gboolean gpu = FALSE;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--gpu") == 0)
      gpu = TRUE;
    else if (strcmp(argv[i], "--print-page") == 0)
      print_page = TRUE;
    else
      folder = argv[i];
  }
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "floor", serve, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "floor");
  GtkWidget* view = webkit_web_view_new_with_context(context);
  if (!gpu) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
