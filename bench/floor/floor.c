/* The floor for the start-up benchmark: a bare WebKitGTK window that serves one small page
 * from a custom scheme and reports its first paint exactly as the app does
 * (MURRA_REPORT_FIRST_PAINT=1 prints "first-paint-epoch-ms <ms>" on stderr). */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char page[] =
    "<!doctype html><html><head><meta charset=utf-8><title>Floor</title></head>"
    "<body><main>Floor</main></body></html>";

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  GInputStream* stream = g_memory_input_stream_new_from_data(page, strlen(page), NULL);
  webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(page), "text/html");
  g_object_unref(stream);
}

static gboolean probe(gpointer view);

static void probed(GObject* source, GAsyncResult* result, gpointer data) {
  (void)data;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, NULL);
  char* text = value ? jsc_value_to_string(value) : NULL;
  if (value) g_object_unref(value);
  if (text && text[0]) {
    fprintf(stderr, "first-paint-epoch-ms %s\n", text);
    fflush(stderr);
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
  if (event == WEBKIT_LOAD_FINISHED) probe(view);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "floor", serve, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "floor");
  GtkWidget* view = webkit_web_view_new_with_context(context);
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
